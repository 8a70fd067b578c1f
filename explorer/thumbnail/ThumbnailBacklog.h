#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>

// Whether some folder scan still has files that no worker has taken: from its
// request, through the listing, until its last entry is handed out (or the scan is
// abandoned). Work nobody has asked to see yet, such as decoding the photos beside
// the one on screen, waits while there is a backlog, so that it never holds up the
// thumbnails of the folder shown; once the last entries are in the workers' hands
// the cores they leave free take it. Process-wide; any thread may call it.
class ThumbnailBacklog : public QObject
{
    Q_OBJECT

public:
    static ThumbnailBacklog *instance();

    bool isPending() const;
    // A scan (owner) has files waiting, or has none any more.
    void setPending(const void *owner, bool pending);

Q_SIGNALS:
    // The last owner's backlog ended; emitted on the thread that ended it.
    void drained();

private:
    ThumbnailBacklog() = default;

    mutable QMutex mMutex;
    QSet<const void *> mOwners;
};
