#pragma once

#include "BatchWorker.h"

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QWaitCondition>
#include <atomic>

class FilterScaleWorker;

// The batch worker that resizes photos: the pipeline of the base reads, names and
// writes each file; processImage computes the target size and has the filter
// framework scale the pixels, waiting on the batch thread for the answer that the
// progress dialog hands on from the GUI thread (filterProcessorFinished).
//
// Parameters: "axis" ("ratio", "size", "longer", "shorter", "width", "height"; any
// other value keeps the size), "ratio" (1..100), "width" and "height" (the box of
// "size"), "length" (the side of the four single-length rules), "enlargement" and
// "interpolation" (handed to the scale worker as it is).
class BatchResizeWorker : public BatchWorker
{
    Q_OBJECT

public:
    explicit BatchResizeWorker(QObject *parent = nullptr);
    ~BatchResizeWorker() override;

    // The one size rule of resizing, shared by the worker, the resize dialog's list
    // and the batch editor. fill (may be null) tells whether the photo is to be cut
    // to the target's proportions, which only the box rule "size" asks for.
    static QSize calculateSize(const QVariantMap &parameters, const QSize &sourceSize, bool *fill);

    // Also makes a worker that waits for a filter answer give up: the answer may
    // never come (the request dropped, the controller gone).
    void cancelFilterProcessor() override;

public Q_SLOTS:
    void start() override;
    void filterProcessorFinished(const QImage &image, bool canceled) override;

protected:
    int processImage(IMG::Image &image, const QVariantMap &parameters) override;

private:
    FilterScaleWorker *mScaleWorker;
    QMutex mMutex;
    QWaitCondition mCondition;
    // Guarded by mMutex: the answer of the running request.
    QImage mResult;
    bool mAnswered = false;
    std::atomic<bool> mStopRequested{false};
};
