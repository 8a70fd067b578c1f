#pragma once

#include "ActionProperty.h"
#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"

#include <QImage>
#include <QList>
#include <QSize>

class FilterBatchParameter;
class FilterWorkerController;
class FilterWorkerPreset;
class QAction;
class QObject;

// Base of every image operation. A client hands a worker, an image and an
// ActionProperty to a FilterProcessor; the controller thread calls processImage,
// which names registered kernels in FilterThreadWorkerReq requests and runs them
// in bands through the splitters below.
//
// A worker whose parameters come from outside declares them in parameterSpec():
// the controller bounds the action's parameters with it before processImage.
//
// createBatchParameterList() returns every parameter the worker made, members of
// a FilterBatchGroupParameter included (a group does not own its members), so that
// the caller releases the whole list with qDeleteAll.
class FilterWorker
{
public:
    FilterWorker();
    virtual ~FilterWorker();

    FilterWorker(const FilterWorker &) = delete;
    FilterWorker &operator=(const FilterWorker &) = delete;

    // The image itself when already premultiplied ARGB32, else a converted copy.
    virtual QImage prepareSourceImage(const QImage &image);
    virtual QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                int progressEnd) = 0;
    // The size of the premultiplied ARGB32 image that processImage answers for a
    // source of size source, where the worker knows it before the run; an invalid
    // size (the default) where it does not.
    virtual QSize resultSize(const QSize &source) const;
    virtual void reset(const QVariant &value);
    virtual QSize presetImageSize() const;
    virtual void setPresetImageSize(const QSize &size);
    virtual ActionProperty presetActionProperty() const;
    virtual QList<FilterBatchParameter *> createBatchParameterList() const;
    virtual ActionProperty actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &parameters) const;
    // The keys of the action's parameters with their bounds; empty: nothing bounded.
    virtual FilterParamSpec parameterSpec() const;

    FilterWorkerPreset *preset() const { return mPreset; }
    // Deletes the current preset and owns the given one.
    void setPreset(FilterWorkerPreset *preset);
    void resetPreset();

    FilterWorkerController *controller() const { return mController; }
    void setController(FilterWorkerController *controller) { mController = controller; }

    // Progress the worker computes itself, passed on unchanged.
    void progressChanged(int value);
    // Cancelled, or an OpenCL kernel of this run failed.
    bool isAborted() const;
    // Filter threads of the controller; 1 without one.
    int threadCount() const;

    // For a request whose bands the worker filled itself.
    void runThreadWorker(FilterThreadWorkerReq *req);
    // Band splitters: one band per filter thread over source or destination
    // columns (X), rows (Y), rows then columns (YX, "pass" 1 and 2) or count
    // items (N). They block until every band is done. A kernel that works on
    // lineBlock lines at once (its SIMD lanes) gets bands of whole blocks from YX,
    // as many as there are blocks up to the thread count, so that no band ends in a
    // block of few lines.
    void runThreadWorkerX(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                          int progressStart, int progressEnd);
    void runThreadWorkerY(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                          int progressStart, int progressEnd);
    void runThreadWorkerYX(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                           int progressStart, int progressEnd, int lineBlock = 1);
    void runThreadWorkerN(FilterThreadWorkerReq *req, const QVariantMap &common, int count, int progressStart,
                          int progressEnd);

    // The preset levels as menu actions carrying their ActionProperty; bit 0 of
    // flags picks the long level names. Leaves the preset at its last level.
    QList<QAction *> createPresetQActionList(QObject *parent, const QString &action, const QString &actionName,
                                             int flags) const;
    static ActionProperty presetActionPropertyFromQAction(QAction *qaction);

private:
    // Fills req->bands for units 0..length, each but the last a multiple of
    // lineBlock units when lineBlock is above 1; false when there is no band.
    bool _splitBands(FilterThreadWorkerReq *req, const QVariantMap &common, int length, const QString &startKey,
                     const QString &endKey, int pass, int lineBlock = 1) const;

    FilterWorkerPreset *mPreset = nullptr;
    FilterWorkerController *mController = nullptr;
};
