// Counts the band maps of one registered kernel while forwarding every band to it:
// entered before the controller that runs the requests is made (the filter threads
// copy the kernel table when they start), put back on destruction.
#pragma once

#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"

#include <QMutex>
#include <QVariantMap>

#include <functional>

namespace BrushTest {

class KernelSpy
{
public:
    using Watch = std::function<void(const QVariantMap &band)>;

    KernelSpy(const QString &name, Watch watch) : mName(name), mEntry(FilterKernelRegistry::table().value(name))
    {
        current() = this;
        mWatch = std::move(watch);
        FilterKernelRegistry::add(mName, &KernelSpy::forward, mEntry.openCl, mEntry.spec);
    }
    ~KernelSpy()
    {
        FilterKernelRegistry::add(mName, mEntry.function, mEntry.openCl, mEntry.spec);
        current() = nullptr;
    }
    KernelSpy(const KernelSpy &) = delete;
    KernelSpy &operator=(const KernelSpy &) = delete;

private:
    static KernelSpy *&current()
    {
        static KernelSpy *spy = nullptr;
        return spy;
    }
    static void forward(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
    {
        KernelSpy *spy = current();
        {
            QMutexLocker lock(&spy->mMutex);
            spy->mWatch(band);
        }
        spy->mEntry.function(req, band, runner);
    }

    QString mName;
    FilterThreadWorker::WorkerFunction mEntry;
    Watch mWatch;
    QMutex mMutex;
};

} // namespace BrushTest
