/*
 * Runs a blocking load or save on a thread of its own and brings the result back to the owner's
 * thread. The slots call the synchronous methods there, and a job number tells whether a result
 * still counts when it arrives.
 */
#include "ProjectReaderWriter_Worker.h"

#include "CoSys.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QThread>

void ProjectReaderWriter_Worker::processRead(ProjectReader *reader, QString filePath)
{
    QString error;
    const bool ok = reader->loadSync(filePath, error);
    emit finished(ok, error);
}

void ProjectReaderWriter_Worker::processWrite(ProjectWriter *writer, QString filePath)
{
    QString error;
    const bool ok = writer->saveSync(filePath, error);
    emit finished(ok, error);
}

ProjectReaderWriter_Worker *ProjectJobThread::start(QObject *owner, std::function<void(bool, QString)> onFinished)
{
    stop();
    mThread = new QThread;
    CoSys::initThreadStackSize(mThread);
    auto *worker = new ProjectReaderWriter_Worker;
    worker->moveToThread(mThread);
    QObject::connect(mThread, &QThread::finished, worker, &QObject::deleteLater);
    const quint64 job = ++mJob;
    // The lambda holds the number its job was given. Say job 1 has finished but its result is
    // still queued: a new start() stops it (mJob 2) and takes number 3, so 1 no longer matches and
    // is dropped.
    QObject::connect(worker, &ProjectReaderWriter_Worker::finished, owner,
                     [this, job, onFinished](bool success, QString error) {
                         if (job == mJob)
                             onFinished(success, error);
                     });
    mThread->start(QThread::InheritPriority);
    return worker;
}

void ProjectJobThread::stop()
{
    if (!mThread)
        return;
    // quit() only ends the event loop, which a running slot has to return to first, so wait()
    // blocks until the current load or save is through.
    mThread->quit();
    mThread->wait();
    delete mThread;
    mThread = nullptr;
    // Results of the stopped job may still be queued: they no longer count.
    ++mJob;
}
