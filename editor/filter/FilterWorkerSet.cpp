/*
 * Stores workers in a hash and deletes them on replacement, on clear and on destruction.
 */
#include "FilterWorkerSet.h"

#include "FilterWorker.h"

FilterWorkerSet::~FilterWorkerSet()
{
    clear();
}

void FilterWorkerSet::addWorker(const QString &name, FilterWorker *worker)
{
    FilterWorker *old = mWorkers.value(name);
    // Storing the same worker again must not delete it, or the entry would dangle.
    if (old == worker)
        return;
    delete old;
    mWorkers.insert(name, worker);
}

void FilterWorkerSet::clear()
{
    qDeleteAll(mWorkers);
    mWorkers.clear();
}

void FilterWorkerSet::setImageSize(const QSize &size)
{
    for (FilterWorker *w : qAsConst(mWorkers))
        w->setPresetImageSize(size);
}

void FilterWorkerSet::resetFilters()
{
    for (FilterWorker *w : qAsConst(mWorkers))
        w->reset(QVariant());
}
