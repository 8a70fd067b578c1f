#pragma once

#include "FSPathInfo.h"

#include <QList>
#include <QObject>
#include <QRegExp>
#include <QStringList>
#include <QVariant>

namespace FS {

// Tells its owner what changed in one watched folder. Flags: 1 folder events,
// 2 file events whose names match the patterns, 4 any depth (the folder itself and
// everything below it, not only its direct children). A watcher is silent until
// enabled. Events arrive on the watcher's thread.
//
// A watcher without a location hears volume mounts and unmounts, rescan requests,
// and folder events in the folders given to setFolders (the folder tree gives the
// folders it shows).
class Watcher : public QObject
{
    Q_OBJECT

public:
    explicit Watcher(QObject *parent = nullptr);
    ~Watcher() override;

    bool isEnabled() const;
    void setEnabled(bool enabled);
    void setPath(const FS::PathInfo &pathInfo, const QStringList &nameFilters, unsigned int flags);
    void setFolders(const QStringList &folders);

    PathInfo path() const { return mPath; }
    unsigned int flags() const { return mFlags; }

Q_SIGNALS:
    void pathRemoved();
    void rescanRequired();
    void itemChanged(int eventFlag, FS::PathInfo pathInfo);

private Q_SLOTS:
    void onItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);

private:
    void _register();

    bool mEnabled = false;
    PathInfo mPath;
    QList<QRegExp> mPatterns;
    unsigned int mFlags = 0;
    QStringList mFolders;
};

} // namespace FS
