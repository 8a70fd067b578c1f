/*
 * Runs a worker object on a thread of its own and settles who deletes the thread and who the
 * worker.
 */
#include "DecorationThread.h"

#include "CoSys.h"

#include <QThread>

DecorationThread::DecorationThread(QObject *worker)
    : mThread(new QThread)
    , mWorker(worker)
{
    CoSys::initThreadStackSize(mThread);
    mWorker->moveToThread(mThread);
    QObject::connect(mThread, &QThread::finished, mThread, &QObject::deleteLater);
}

DecorationThread::~DecorationThread()
{
    if (mThread->isRunning())
        mThread->wait();
    else if (!mThread->isFinished())
        delete mThread; // never started: no finished() comes to delete it
    // By here the thread has ended or never ran, so no slot of the worker can be executing.
    delete mWorker;
}

bool DecorationThread::isRunning() const
{
    return mThread->isRunning();
}

void DecorationThread::start()
{
    if (!mThread->isRunning())
        mThread->start();
}
