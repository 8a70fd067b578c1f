/*
 * Relays between a client and the controller's holder: run requests leave as a signal carrying
 * this processor, resets and cancels are direct calls on the holder, and the private slots pass on
 * what comes back as public signals.
 */
#include "FilterProcessor.h"

#include "FilterWorkerControllerHolder.h"

FilterProcessor::FilterProcessor(QObject *parent) : FilterProcessor(FilterWorkerControllerHolder::instance(), parent)
{
}

FilterProcessor::FilterProcessor(FilterWorkerControllerHolder *holder, QObject *parent)
    : QObject(parent), mHolder(holder)
{
    if (mHolder)
        mHolder->connectFilterProcessor(this);
}

FilterProcessor::~FilterProcessor()
{
    // mHolder is a QPointer and reads null once the holder is destroyed, so a processor that
    // outlives it skips this call.
    if (mHolder)
        mHolder->disconnectFilterProcessor(this);
}

void FilterProcessor::processImage(FilterWorker *worker, const QImage &srcImage, const ActionProperty &actionProperty,
                                   int options, int progressStart, int progressEnd)
{
    emit processRequested(this, worker, srcImage, actionProperty, options, progressStart, progressEnd);
}

void FilterProcessor::resetWorker(FilterWorker *worker)
{
    if (mHolder)
        mHolder->resetWorker(this, worker);
}

void FilterProcessor::cancel()
{
    if (mHolder)
        mHolder->cancel(this);
}

void FilterProcessor::onProgressChanged(int value)
{
    // The flag mutes progress alone; finished and dropped notices are passed on regardless.
    if (mProgressEnabled)
        emit progressChanged(value);
}

void FilterProcessor::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    emit processFinished(image, actionProperty, filterResult);
}

void FilterProcessor::onProcessDropped(ActionProperty actionProperty)
{
    emit processDropped(actionProperty);
}
