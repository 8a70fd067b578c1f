#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class FilterWorker;
class FilterWorkerControllerHolder;

// A client's handle on the filter controller: queues a worker run on an image and
// reports its progress and its one result, on the client's thread. Bit 0 of
// options makes the request cancellable. Bit 1 makes it replaceable: a later
// replaceable request of the same processor and worker, made before this one
// started, takes its place, and this one is dropped without a result (a preview
// the newer one supersedes): processDropped tells the client instead.
// filterResult is 0 when the image is the result, 1 when the run was cancelled or
// failed (the image is then null).
//
// Destroying a processor drops its queued requests and cancels and waits for its
// running one; nothing is delivered to it afterwards. A client therefore destroys
// its processor before the workers and images its requests name.
class FilterProcessor : public QObject
{
    Q_OBJECT

public:
    // Served by the process-wide controller, created on first use.
    explicit FilterProcessor(QObject *parent = nullptr);
    // Served by the given holder's controller.
    explicit FilterProcessor(FilterWorkerControllerHolder *holder, QObject *parent = nullptr);
    ~FilterProcessor() override;

    // Returns at once; processFinished follows exactly once, unless a later request
    // replaced this replaceable one before it started: then processDropped does.
    void processImage(FilterWorker *worker, const QImage &srcImage, const ActionProperty &actionProperty,
                      int options = 0, int progressStart = 0, int progressEnd = 100);
    // Queues worker->reset(QVariant()) behind this processor's requests: it runs on
    // the controller thread once they are done, with no worker running beside it,
    // so a run still in flight cannot fill a cache again after it. Nothing is
    // reported; a processor destroyed first drops it with its other requests.
    void resetWorker(FilterWorker *worker);
    // Cancels this processor's running request when it was started cancellable.
    void cancel();
    void setProgressEnabled(bool enabled) { mProgressEnabled = enabled; }
    bool isProgressEnabled() const { return mProgressEnabled; }

Q_SIGNALS:
    void processRequested(FilterProcessor *processor, FilterWorker *worker, QImage srcImage,
                          ActionProperty actionProperty, int options, int progressStart, int progressEnd);
    void progressChanged(int progress);
    void processFinished(QImage image, ActionProperty actionProperty, int filterResult);
    // A replaceable request that a later one replaced before it started, with its property.
    void processDropped(ActionProperty actionProperty);

private Q_SLOTS:
    void onProgressChanged(int value);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onProcessDropped(ActionProperty actionProperty);

private:
    friend class FilterWorkerController;

    QPointer<FilterWorkerControllerHolder> mHolder;
    bool mProgressEnabled = true;
};
