/*
 * Narrows the engine's stream of changes to what one listener asked for. The setters store the
 * wishes and hand them to the engine as one whole list, replacing the former one; the engine's
 * signals come back through a queued connection to onItemChanged, which drops them, turns them
 * into a signal of their own or passes them on.
 */
#include "FSWatcher.h"

#include "CoStringUtil.h"
#include "FSWatcherEngine.h"

namespace FS {

Watcher::Watcher(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    if (WatcherEngine *engine = WatcherEngine::instance())
        connect(engine, &WatcherEngine::itemChanged, this, &Watcher::onItemChanged, Qt::QueuedConnection);
}

Watcher::~Watcher()
{
    // existing() and not instance(), so that a late teardown does not start a new engine. The
    // empty list drops the entry kept under this address.
    if (WatcherEngine *engine = WatcherEngine::existing())
        engine->setRequests(this, {});
}

bool Watcher::isEnabled() const
{
    return mEnabled;
}

void Watcher::setEnabled(bool enabled)
{
    mEnabled = enabled;
}

void Watcher::setPath(const PathInfo &pathInfo, const QStringList &nameFilters, unsigned int flags)
{
    mPath = pathInfo;
    mPatterns = CoStringUtil::wildcardFilters(nameFilters, Qt::CaseInsensitive);
    mFlags = flags;
    _register();
}

void Watcher::setFolders(const QStringList &folders)
{
    mFolders = folders;
    _register();
}

void Watcher::_register()
{
    WatcherEngine *engine = WatcherEngine::instance();
    if (!engine)
        return;
    QList<WatcherEngine::Request> requests;
    if (!mPath.isEmpty())
        requests.append({mPath.path(), (mFlags & 4) != 0});
    for (const QString &folder : qAsConst(mFolders))
        requests.append({folder, false});
    engine->setRequests(this, requests);
}

void Watcher::onItemChanged(int eventFlag, PathInfo pathInfo, QVariant param)
{
    if (!mEnabled || pathInfo.isEmpty())
        return;
    // The high 16 bits of param carry the rescan mark: 0x20000 matches, while the empty QVariant
    // of an ordinary event gives 0.
    if (((param.toInt() >> 16) & 0xffff) == 0x0002) {
        Q_EMIT rescanRequired();
        return;
    }
    if (mPath.isEmpty()) {
        if (eventFlag & 2)
            Q_EMIT itemChanged(eventFlag, pathInfo);
        return;
    }
    // 2 is a folder and 16 is gone: with /a/b watched, losing /a/b or /a itself is told as
    // pathRemoved.
    if ((eventFlag & 2) && (eventFlag & 16) && (pathInfo == mPath || mPath.isChildOf(pathInfo, true))) {
        Q_EMIT pathRemoved();
        return;
    }
    if (eventFlag & 2) {
        if (!(mFlags & 1))
            return;
    } else if (eventFlag & 1) {
        if (!(mFlags & 2) || !CoStringUtil::checkNameFilters(pathInfo.lastPathComponent(), mPatterns))
            return;
    }
    if (pathInfo.isChildOf(mPath, (mFlags & 4) != 0))
        Q_EMIT itemChanged(eventFlag, pathInfo);
}

} // namespace FS
