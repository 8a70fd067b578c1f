/*
 * Gathers kernels from static initialisers into one shared store behind a mutex and builds lookup
 * tables from it. Single entries are stored at once, while batch functions are only remembered and
 * run again each time a whole table is built. Lookups answer from the single entries where those
 * settle the question and build a table otherwise.
 */
#include "FilterKernelRegistry.h"

#include <QMutex>
#include <QVector>

namespace {

struct Registry
{
    QMutex mutex;
    FilterThreadWorker::Table singles;
    QVector<FilterKernelRegistry::BatchFunction> batches;
};

// Made on first use, so that registrations from any library's static
// initialisers find it whatever the order of initialisation.
Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

bool FilterKernelRegistry::add(const QString &name, FilterKernelFunction function, bool openCl,
                               const FilterParamSpec &spec)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.singles.insert(name, FilterThreadWorker::WorkerFunction{function, openCl, spec});
    return true;
}

bool FilterKernelRegistry::addBatch(BatchFunction function)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Null is ignored, and a function added twice still runs once per table.
    if (function && !r.batches.contains(function))
        r.batches.append(function);
    return true;
}

void FilterKernelRegistry::remove(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.singles.remove(name);
}

FilterThreadWorker::Table FilterKernelRegistry::table()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    FilterThreadWorker::Table table = r.singles;
    // Batch functions run with the lock held, and a QMutex is not recursive by default: they must
    // write to the table they are given and not call the registry.
    for (BatchFunction batch : qAsConst(r.batches))
        batch(table);
    return table;
}

bool FilterKernelRegistry::contains(const QString &name)
{
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        if (r.singles.contains(name))
            return true;
        if (r.batches.isEmpty())
            return false;
    }
    // The block above has let the lock go, since table() takes the same mutex.
    return table().contains(name);
}

FilterParamSpec FilterKernelRegistry::spec(const QString &name)
{
    {
        // Batch functions run after the single entries and may replace them.
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        if (r.batches.isEmpty())
            return r.singles.value(name).spec;
    }
    return table().value(name).spec;
}
