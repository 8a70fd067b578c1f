#pragma once

// Counting stand-ins for the HDR filter tests: while a counter set is alive, the
// kernels it names are entered in the kernel registry as wrappers that count each
// request (the band that starts at unit 0), may call a hook, and run the real
// kernel. They are entered by a batch function, which runs after every other
// entry (the tone-mapping set among them) and wraps only while a set is alive, so
// the registry is as before once it is gone. The runners copy the table when a
// controller is made: a set is made before the controller of the runs it counts.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace HdrStageCounters {

struct Counter
{
    std::atomic<int> requests{0};
    FilterKernelFunction real = nullptr;
    // Called on the filter thread before the real kernel, for every band.
    std::function<void()> hook;
};

inline std::map<std::string, Counter> &counters()
{
    static std::map<std::string, Counter> table;
    return table;
}

inline std::atomic<bool> &countersActive()
{
    static std::atomic<bool> active{false};
    return active;
}

template <int Index>
void countingKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);

// The kernels a set can stand in for, each with a wrapper of its own.
inline const QStringList &countedNames()
{
    static const QStringList names{QStringLiteral("HDRMean"), QStringLiteral("DragoLevel"), QStringLiteral("Lut"),
                                   QStringLiteral("HDRBlur")};
    return names;
}

template <int Index>
void countingKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Counter &c = counters()[countedNames().at(Index).toStdString()];
    const bool first = band.value(QStringLiteral("startN"), -1).toInt() == 0
                       || band.value(QStringLiteral("startY"), -1).toInt() == 0;
    if (first)
        ++c.requests;
    if (c.hook)
        c.hook();
    c.real(req, band, runner);
}

inline void wrapCounted(FilterThreadWorker::Table &table)
{
    if (!countersActive())
        return;
    const FilterKernelFunction wrappers[] = {countingKernel<0>, countingKernel<1>, countingKernel<2>,
                                             countingKernel<3>};
    for (int i = 0; i < countedNames().size(); ++i) {
        const QString &name = countedNames().at(i);
        auto it = table.find(name);
        if (it == table.end())
            continue;
        counters()[name.toStdString()].real = it->function;
        it->function = wrappers[i];
    }
}

// The counters for the life of the object.
class CounterSet
{
public:
    CounterSet()
    {
        static const bool entered = FilterKernelRegistry::addBatch(wrapCounted);
        Q_UNUSED(entered)
        for (const QString &name : countedNames()) {
            Counter &c = counters()[name.toStdString()];
            c.requests = 0;
            c.hook = nullptr;
        }
        countersActive() = true;
    }
    ~CounterSet()
    {
        countersActive() = false;
        for (const QString &name : countedNames())
            counters()[name.toStdString()].hook = nullptr;
    }
    int requests(const char *name) const { return counters()[name].requests; }
    void setHook(const char *name, std::function<void()> hook) { counters()[name].hook = std::move(hook); }
};

} // namespace HdrStageCounters
