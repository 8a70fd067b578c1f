#pragma once

#include "CoSqlConnection.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// The active access to one granted folder. Held by the node of that folder; deleting
// it ends the access.
class CoSandboxSecurityToken
{
public:
    CoSandboxSecurityToken(const QString &path, const QString &resolvedPath);
    ~CoSandboxSecurityToken();

    QString path() const { return mPath; }
    // Where the bookmark led when it was resolved.
    QString resolvedPath() const { return mResolvedPath; }

private:
    QString mPath;
    QString mResolvedPath;
};

// One path component of the grant tree. A node with a token covers its subtree.
class CoSandboxItem
{
public:
    CoSandboxItem() = default;
    CoSandboxItem(const QString &name, const QString &path, CoSandboxSecurityToken *token);
    virtual ~CoSandboxItem();

    CoSandboxItem(const CoSandboxItem &) = delete;
    CoSandboxItem &operator=(const CoSandboxItem &) = delete;

    QString name() const { return mName; }
    QString path() const { return mPath; }
    // The access, resolving a pending bookmark on first use (tried once per run).
    CoSandboxSecurityToken *token();
    // Replaces the access; a null token keeps bookmark as pending text. The node now
    // covers everything below it, so its children go.
    void setToken(CoSandboxSecurityToken *token, const QString &bookmark);
    void addChild(CoSandboxItem *child);
    QList<CoSandboxItem *> children() const { return mChildren; }
    CoSandboxItem *findChild(const QString &name) const;
    void deleteChild(CoSandboxItem *child);
    void deleteChildren();
    void deleteToken();
    // Drops the access, a pending bookmark and every child.
    void clear();
    // Paths of every descendant that holds an access, depth first.
    void childrenPathList(QStringList &list);
    // Grants in this subtree: nodes with a token or a pending bookmark.
    int count() const;

private:
    QString mName;
    QString mPath;
    CoSandboxSecurityToken *mToken = nullptr;
    QString mPendingBookmark;
    QList<CoSandboxItem *> mChildren;
};

// The folder-access store: the grants as a tree in memory, their bookmarks in
// "sandbox.sqlite". Every public operation is serialised by one mutex and may be
// called from any thread; getDirectory belongs to the GUI thread.
//
// A Linux process is never sandboxed, so at run time the unsandboxed answers hold.
// The sandboxed branches run under setEnabledForTesting: a bookmark is then our own
// record of the folder's path, made only while the folder is reachable (an existing,
// readable folder outside the folders denied for the test, or one the user picked in
// the access panel) and resolved while the folder still exists.
class CoSandboxPrivate
{
public:
    explicit CoSandboxPrivate(const QStringList &presetDirs);
    ~CoSandboxPrivate();

    CoSandboxPrivate(const CoSandboxPrivate &) = delete;
    CoSandboxPrivate &operator=(const CoSandboxPrivate &) = delete;

    static bool isEnabled();
    static void setEnabledForTesting(bool enabled);
    // Tests only: folders (with everything below them) that the simulated sandbox
    // keeps out of reach until the user picks them in the access panel.
    static void setDeniedDirsForTesting(const QStringList &dirs);

    int loadDirAll();
    int count();
    bool checkDir(const QString &path);
    bool addDir(const QString &path);
    // dropped receives the number of grants that went with the node (0 when not
    // sandboxed, or when the path only lay below a grant).
    bool removeDir(const QString &path, int *dropped = nullptr);
    bool listDir(const QString &path, QStringList &names);
    int removeDirAll();

    // The access panel: a folder chooser with a banner; the chosen folder or empty.
    QString getDirectory(const QString &title, const QString &message, const QString &initialDir);

    // Bookmark text of a folder, empty when the folder cannot be reached.
    static QString createBookmark(const QString &cleanPath);
    // A new token for a node, or null when the text does not resolve to a folder.
    static CoSandboxSecurityToken *resolveBookmark(const QString &nodePath, const QString &bookmark);

private:
    bool addToken(const QString &path, CoSandboxSecurityToken *token, bool writeDb, const QString &bookmark);
    bool updateBookmarkDB(const QString &path, const QString &bookmark, CoSandboxItem *item);
    bool removeToken(const QString &path, int *dropped);
    // The node of a path, or the first node on the way that holds a grant (which
    // covers the path); null when the path leaves the tree.
    CoSandboxItem *findNode(const QStringList &components) const;
    bool _exec(const QString &statement);

    QMutex mMutex;
    // Opened on each thread that works in the store, readable by its owner alone.
    CoSqlConnection mDatabase;
    CoSandboxItem *mRoot = nullptr;
    QStringList mPresetDirs;
};
