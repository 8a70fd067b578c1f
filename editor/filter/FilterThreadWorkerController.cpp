/*
 * Runs one filter thread's band of a dispatch and passes the kernel's cancel query, OpenCL error,
 * progress and abort calls on to the owning controller, adding the thread index where the owner
 * needs it.
 */
#include "FilterThreadWorkerController.h"

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerController.h"

FilterThreadWorkerController::FilterThreadWorkerController(int threadIndex, FilterWorkerController *owner)
    : mThreadIndex(threadIndex), mOwner(owner), mWorker(new FilterThreadWorker(this))
{
}

FilterThreadWorkerController::~FilterThreadWorkerController()
{
    delete mWorker;
}

void FilterThreadWorkerController::runWorker(FilterThreadWorkerReq *req)
{
    mWorker->run(req, mThreadIndex);
    // Comes last because it may let the dispatching thread go on, and req lives on that thread's
    // stack.
    mOwner->onThreadWorkerFinished(mThreadIndex);
}

bool FilterThreadWorkerController::isCanceled() const
{
    return mOwner->isCanceled();
}

void FilterThreadWorkerController::setOpenClError(int error)
{
    mOwner->setOpenClError(error);
}

QMutex *FilterThreadWorkerController::userMutex() const
{
    return mOwner->userMutex();
}

void FilterThreadWorkerController::emitProgressChanged(int progress)
{
    mOwner->onThreadWorkerProgressChanged(mThreadIndex, progress);
}

void FilterThreadWorkerController::abortRequest(const QString &reason)
{
    mOwner->abortRequest(reason);
}
