/*
 * Starts a controller thread with a FilterWorkerController living on it, and forwards requests,
 * cancels and settings to that controller by direct calls on the caller's thread. Work crosses
 * over to the controller thread through the controller's own queue. The constructor sets
 * everything up; onQuit takes it down, at aboutToQuit or from the destructor, whichever comes
 * first.
 */
#include "FilterWorkerControllerHolder.h"

#include "CoConfig.h"
#include "CoSys.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "OpenCL.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {
// Turns null by itself when the application object deletes the holder as its child, so no dangling
// pointer stays behind.
QPointer<FilterWorkerControllerHolder> gInstance;
}

FilterWorkerControllerHolder *FilterWorkerControllerHolder::instance()
{
    if (!gInstance)
        gInstance = new FilterWorkerControllerHolder(FilterWorkerController::defaultThreadCount(),
                                                     QCoreApplication::instance());
    return gInstance;
}

FilterWorkerControllerHolder::FilterWorkerControllerHolder(int threadCount, QObject *parent) : QObject(parent)
{
    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("filter controller"));
    CoSys::initThreadStackSize(mThread);
    // Made without a parent, since moveToThread refuses an object that has one; the destructor
    // therefore deletes it.
    mController = new FilterWorkerController(threadCount);
    mController->moveToThread(mThread);
    mThread->start(QThread::InheritPriority);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FilterWorkerControllerHolder::onQuit);
    reloadConfig();
}

FilterWorkerControllerHolder::~FilterWorkerControllerHolder()
{
    // Does nothing if aboutToQuit has already run it. A QThread must have finished before it is
    // deleted.
    onQuit();
    delete mController;
    delete mThread;
}

void FilterWorkerControllerHolder::reloadConfig()
{
    mController->setOpenClEnabled(CoConfig::value(QStringLiteral("System/GpuAccelerationOn"), false).toBool());
    mController->setOpenClFallbackEnabled(true);
}

void FilterWorkerControllerHolder::connectFilterProcessor(FilterProcessor *processor)
{
    ActionProperty::registerMetaType();
    // Also the context object of the connection, which therefore ends with the controller.
    FilterWorkerController *controller = mController;
    // The controller keeps its own queue so that a processor can take its requests
    // back; the request signal therefore only appends to it, on the caller's thread.
    connect(processor, &FilterProcessor::processRequested, controller,
            [controller](FilterProcessor *p, FilterWorker *worker, QImage srcImage, ActionProperty property,
                         int options, int progressStart, int progressEnd) {
                controller->enqueue(p, worker, srcImage, property, options, progressStart, progressEnd);
            },
            Qt::DirectConnection);
}

void FilterWorkerControllerHolder::disconnectFilterProcessor(FilterProcessor *processor)
{
    mController->detachProcessor(processor);
}

void FilterWorkerControllerHolder::cancel(FilterProcessor *processor)
{
    mController->cancel(processor);
}

void FilterWorkerControllerHolder::resetWorker(FilterProcessor *processor, FilterWorker *worker)
{
    mController->enqueueReset(processor, worker);
}

void FilterWorkerControllerHolder::setOpenClEnabled(bool enabled)
{
    mController->setOpenClEnabled(enabled);
}

void FilterWorkerControllerHolder::setOpenClFallbackEnabled(bool enabled)
{
    mController->setOpenClFallbackEnabled(enabled);
}

void FilterWorkerControllerHolder::onQuit()
{
    if (mStopped)
        return;
    mStopped = true;
    // Cancelling first keeps the wait below short. The filter threads go last: a running dispatch
    // blocks the controller thread until each of them has reported finished, so without them
    // wait() might not return.
    mController->shutdown();
    mThread->quit();
    mThread->wait();
    mController->stopThreads();
    // No kernel runs any more: the OpenCL objects kept between runs go before the
    // loader unloads.
    OpenCL::releaseCache();
}
