#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class FilterWorker;

// Workers by the name of the tool they serve; owns them.
class FilterWorkerSet
{
public:
    FilterWorkerSet() = default;
    virtual ~FilterWorkerSet();

    FilterWorkerSet(const FilterWorkerSet &) = delete;
    FilterWorkerSet &operator=(const FilterWorkerSet &) = delete;

    // Takes ownership; a worker already stored under the name is deleted.
    void addWorker(const QString &name, FilterWorker *worker);
    int count() const { return mWorkers.size(); }
    FilterWorker *worker(const QString &name) const { return mWorkers.value(name); }
    QList<FilterWorker *> workerList() const { return mWorkers.values(); }
    void clear();
    // setPresetImageSize on every worker.
    void setImageSize(const QSize &size);
    // reset with an invalid QVariant on every worker.
    void resetFilters();

private:
    QHash<QString, FilterWorker *> mWorkers;
};
