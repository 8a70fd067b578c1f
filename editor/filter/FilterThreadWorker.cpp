/*
 * Runs one band of a request: the kernel is looked up by the request's name, the band's parameters
 * pass through its spec, and it is called with this object as its link back. Cancellation, the
 * OpenCL error, the mutex and progress are forwarded to the controller; without one, nothing
 * counts as cancelled and progress is dropped. An init method has to come before stepProgress,
 * because it sets the rate and range the steps use.
 */
#include "FilterThreadWorker.h"

#include "CoSettings.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerController.h"
#include "FilterThreadWorkerReq.h"

#include <QMutex>
#include <QSet>
#include <cmath>
#include <exception>

namespace {

// Each unregistered name is logged once per process.
void logUnknownKernel(const QString &name)
{
    static QMutex mutex;
    static QSet<QString> logged;
    QMutexLocker lock(&mutex);
    if (logged.contains(name))
        return;
    logged.insert(name);
    const QString text = QStringLiteral("no kernel registered as \"%1\"").arg(name);
    CoSettings::addLog(QStringLiteral("Filter"), text);
    qWarning("Filter: %s", qUtf8Printable(text));
}

} // namespace

FilterThreadWorker::FilterThreadWorker(FilterThreadWorkerController *controller)
    : mController(controller), mTable(FilterKernelRegistry::table())
{
}

FilterThreadWorker::~FilterThreadWorker() = default;

void FilterThreadWorker::run(FilterThreadWorkerReq *req, int threadIndex)
{
    const auto it = mTable.constFind(req->name);
    if (it == mTable.constEnd()) {
        logUnknownKernel(req->name);
        return;
    }
    // An index outside the bands, or an entry without a function, ends the run silently: nothing
    // is logged or aborted.
    if (!it->function || threadIndex < 0 || threadIndex >= req->bands.size())
        return;
    // A copy, so the spec changes this call's map and leaves the request's bands as they are.
    QVariantMap band = req->bands.at(threadIndex);
    it->spec.apply(band);
    try {
        it->function(req, band, this);
    } catch (const std::exception &e) {
        // Without a controller the exception is swallowed here.
        if (mController)
            mController->abortRequest(
                QStringLiteral("kernel \"%1\" failed: %2").arg(req->name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (mController)
            mController->abortRequest(QStringLiteral("kernel \"%1\" failed").arg(req->name));
    }
}

QHash<QString, bool> FilterThreadWorker::openClSupportMap() const
{
    QHash<QString, bool> map;
    for (auto it = mTable.constBegin(); it != mTable.constEnd(); ++it)
        map.insert(it.key(), it->openCl);
    return map;
}

bool FilterThreadWorker::isCanceled() const
{
    return mController && mController->isCanceled();
}

void FilterThreadWorker::setOpenClError(int error)
{
    if (mController)
        mController->setOpenClError(error);
}

QMutex *FilterThreadWorker::userMutex() const
{
    // Static, so all workers without a controller share one lock.
    static QMutex standalone;
    return mController ? mController->userMutex() : &standalone;
}

void FilterThreadWorker::progressChanged(int value)
{
    if (mController)
        mController->emitProgressChanged(value);
}

void FilterThreadWorker::_initProgress(const FilterThreadWorkerReq *req, int pos, int divisor)
{
    progressPos = pos;
    progressDone = 0;
    // From 20 to 60 with divisor 8 each step adds 5; a reversed range gives rate 0 and stays at
    // its start.
    progressRate = qMax(0, req->progressEnd - req->progressStart) / double(divisor);
    progressValue = req->progressStart;
    progressReported = req->progressStart;
    progressFrom = req->progressStart;
    progressTo = req->progressEnd;
}

void FilterThreadWorker::initProgress(const FilterThreadWorkerReq *req, int first, int last)
{
    // An empty range divides by 1 instead of 0.
    _initProgress(req, first, first < last ? last - first : 1);
}

void FilterThreadWorker::initProgressSteps(const FilterThreadWorkerReq *req, int steps)
{
    _initProgress(req, 0, steps < 1 ? 1 : steps);
}

void FilterThreadWorker::stepProgress()
{
    ++progressPos;
    ++progressDone;
    // Computed from the step count, so rounding errors do not accumulate.
    progressValue = progressDone * progressRate + progressFrom;
    reportProgress(int(std::round(progressValue)));
}

void FilterThreadWorker::reportProgress(int value)
{
    // Over 0 to 10 in 100 steps, only 10 changes are forwarded.
    if (value == progressReported)
        return;
    progressReported = value;
    progressChanged(value);
}
