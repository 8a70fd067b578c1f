#pragma once

#include "FilterWorker.h"

#include <QMap>
#include <QMutex>
#include <atomic>

// Applies a lookup-table file ("lutpath": cube, 3dl, dat, m3d, mga or look) to the
// image, or with "hald" true to the identity Hald image instead, through the
// "Lut3D" kernel. A file that cannot be read gives the source unchanged; the worker
// only records the failure, and its client (on the GUI thread) tells the user.
class Filter3DlutWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // True when the last run had a path whose file could not be read.
    bool lastLoadFailed() const { return mLoadFailed.load(); }
    // The reader's reason for that failure, where it gave one.
    QString lastLoadError() const;

private:
    std::atomic<bool> mLoadFailed{false};
    mutable QMutex mErrorLock;
    QString mLoadError;
};

// A step worker of a chain and its role: LutOnly steps are pure colour mappings
// applied only to the Hald image (baked into the table), RealOnly steps are
// applied only to the photo, LutAndReal steps run in both passes and are told
// which by "lut3dmode" ("hald", then "real").
struct Filter3DLutWorkerItem
{
    enum LutWorkerType {
        LutOnly = 0,
        RealOnly = 1,
        LutAndReal = 2,
    };
    FilterWorker *worker = nullptr;
    LutWorkerType type = LutOnly;
};

// Runs the filter chain under "filterList" (a list of {"id", "parameters"} maps)
// with the workers registered under those ids: first every colour step on one
// identity Hald image, then the photo steps on the photo, then the baked table on
// the photo in one pass. Elements with an unknown id or empty parameters have no
// effect; a step answering a null image leaves its image as it was.
class Filter3DlutManagerWorker : public FilterWorker
{
public:
    Filter3DlutManagerWorker() = default;
    ~Filter3DlutManagerWorker() override;

    // Owns worker from now on; a second worker under one name replaces the first.
    void addWorker(const QString &name, FilterWorker *worker, Filter3DLutWorkerItem::LutWorkerType type);
    FilterWorker *getWorker(const QString &name) const;
    // With on, every run starts by resetting the step workers (on the thread that
    // runs it), so that a step's caches never answer for another source image or
    // for another output of the steps before it.
    void setResetWorkersOnRun(bool on) { mResetWorkersOnRun = on; }

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

private:
    QMap<QString, Filter3DLutWorkerItem> mWorkers;
    bool mResetWorkersOnRun = false;
};
