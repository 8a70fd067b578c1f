#pragma once

#include <QObject>

class FilterThreadWorker;
class FilterWorkerController;
class QMutex;
struct FilterThreadWorkerReq;

// Lives on one filter thread and runs that thread's band of each dispatch through
// its FilterThreadWorker, then reports finished to the owning controller.
class FilterThreadWorkerController : public QObject
{
    Q_OBJECT

public:
    FilterThreadWorkerController(int threadIndex, FilterWorkerController *owner);
    ~FilterThreadWorkerController() override;

    // On the filter thread: runs its band of req, then reports finished to the owner.
    void runWorker(FilterThreadWorkerReq *req);

    int threadIndex() const { return mThreadIndex; }
    FilterThreadWorker *worker() const { return mWorker; }
    bool isCanceled() const;
    void setOpenClError(int error);
    QMutex *userMutex() const;
    void emitProgressChanged(int progress);
    // Ends the running request as cancelled, with the reason in the log.
    void abortRequest(const QString &reason);

private:
    int mThreadIndex;
    FilterWorkerController *mOwner;
    FilterThreadWorker *mWorker;
};
