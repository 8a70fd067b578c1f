#include "CleanUpManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

CleanUpManager::CleanUpManager(QObject *parent)
    : QObject(parent)
{
}

CleanUpManager::~CleanUpManager()
{
    // Each object comes off the list before it is settled: deleting it removes its
    // other entries through onDestroyed, and the next one is still taken in turn.
    while (!mObjects.isEmpty()) {
        QObject *object = mObjects.takeLast();
        if (auto *thread = qobject_cast<QThread *>(object))
            thread->wait();
        else
            delete object;
    }
}

CleanUpManager *CleanUpManager::instance()
{
    static QPointer<CleanUpManager> manager;
    if (!manager)
        manager = new CleanUpManager(QCoreApplication::instance());
    return manager;
}

void CleanUpManager::add(QObject *object)
{
    if (!object)
        return;
    mObjects.append(object);
    connect(object, &QObject::destroyed, this, &CleanUpManager::onDestroyed, Qt::UniqueConnection);
}

void CleanUpManager::onDestroyed(QObject *obj)
{
    mObjects.removeAll(obj);
}
