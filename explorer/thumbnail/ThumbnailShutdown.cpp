/*
 * Keeps one stop callback per owner in a mutex-guarded table and, when the application object goes
 * down, empties the table and runs whatever was left in it.
 */
#include "ThumbnailShutdown.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

namespace {

QMutex gMutex;
QHash<const void *, std::function<void()>> gStops;
bool gRoutineAdded = false;

} // namespace

void ThumbnailShutdown::add(const void *owner, const std::function<void()> &stop)
{
    QMutexLocker lock(&gMutex);
    gStops.insert(owner, stop);
    // Registered after the database, cache and expunger exist, so it runs before
    // their own routines.
    if (!gRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(&ThumbnailShutdown::_stopAll);
        gRoutineAdded = true;
    }
}

void ThumbnailShutdown::remove(const void *owner)
{
    QMutexLocker lock(&gMutex);
    gStops.remove(owner);
}

void ThumbnailShutdown::_stopAll()
{
    QList<std::function<void()>> stops;
    {
        QMutexLocker lock(&gMutex);
        stops = gStops.values();
        gStops.clear();
        gRoutineAdded = false;
    }
    // Called with gMutex released: the mutex is not recursive, so a callback that reached add or
    // remove would otherwise deadlock.
    for (const std::function<void()> &stop : stops)
        stop();
}
