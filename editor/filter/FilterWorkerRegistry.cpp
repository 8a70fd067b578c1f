/*
 * Keeps one process-wide table from class name to constructor and takes the table's mutex for each
 * access. Static initialisers can fill it through add; create later looks a name up and calls what
 * it finds.
 */
#include "FilterWorkerRegistry.h"

#include "FilterWorker.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Table
{
    QMutex mutex;
    QHash<QString, FilterWorkerRegistry::Constructor> constructors;
};

Table &table()
{
    // Built on first use, so a static initialiser in another source file can call add whatever
    // order the files are initialised in.
    static Table t;
    return t;
}

} // namespace

bool FilterWorkerRegistry::add(const QString &className, Constructor constructor)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    // Tested under the same lock as the insert, so two threads cannot both enter a name. Replacing
    // an entry takes a remove first.
    if (className.isEmpty() || !constructor || t.constructors.contains(className)) {
        qWarning("FilterWorkerRegistry: refused a second or empty entry \"%s\"", qUtf8Printable(className));
        return false;
    }
    t.constructors.insert(className, std::move(constructor));
    return true;
}

bool FilterWorkerRegistry::contains(const QString &className)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    return t.constructors.contains(className);
}

FilterWorker *FilterWorkerRegistry::create(const QString &className, const QVariant &argument)
{
    Constructor constructor;
    {
        Table &t = table();
        QMutexLocker lock(&t.mutex);
        // Copied out so that the constructor runs unlocked; it may then use the registry itself,
        // which would deadlock on this non-recursive mutex.
        constructor = t.constructors.value(className);
    }
    return constructor ? constructor(argument) : nullptr;
}

FilterWorkerRegistry::Constructor FilterWorkerRegistry::constructor(const QString &className)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    return t.constructors.value(className);
}

QStringList FilterWorkerRegistry::classNames()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    QStringList names = t.constructors.keys();
    names.sort();
    return names;
}

void FilterWorkerRegistry::remove(const QString &className)
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.constructors.remove(className);
}
