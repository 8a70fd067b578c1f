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
    for (BatchFunction batch : qAsConst(r.batches))
        batch(table);
    return table;
}
