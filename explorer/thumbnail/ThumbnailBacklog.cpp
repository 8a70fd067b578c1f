/*
 * Keeps the set of scans that still have files waiting and emits drained() when the last one
 * leaves it.
 */
#include "ThumbnailBacklog.h"

#include <QMutexLocker>

ThumbnailBacklog *ThumbnailBacklog::instance()
{
    // Lives for the whole process: scan threads may report until they end.
    static ThumbnailBacklog *backlog = new ThumbnailBacklog;
    return backlog;
}

bool ThumbnailBacklog::isPending() const
{
    QMutexLocker lock(&mMutex);
    return !mOwners.isEmpty();
}

void ThumbnailBacklog::setPending(const void *owner, bool pending)
{
    bool drained = false;
    {
        QMutexLocker lock(&mMutex);
        if (pending) {
            mOwners.insert(owner);
        } else if (mOwners.remove(owner)) {
            // An owner that was not in the set changes nothing, so a repeated end emits no second
            // signal.
            drained = mOwners.isEmpty();
        }
    }
    // The mutex is released by now, so a directly connected slot can call isPending().
    if (drained)
        Q_EMIT this->drained();
}
