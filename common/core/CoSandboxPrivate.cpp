/*
 * Decides which folders count as accessible while the simulated sandbox is on, keeping the grants
 * as a tree of path components. loadDirAll() fills the tree with bookmark texts, and a walk
 * resolves one when it first asks that node for its token. addDir() makes a bookmark, resolves it,
 * writes the row and then hands the token to the node. The private helpers leave locking to the
 * public operations, since mMutex is not recursive. gReachMutex guards the two test lists and may
 * be taken while mMutex is held.
 */
#include "CoSandboxPrivate.h"

#include "CoSandboxPrompt.h"
#include "CoStandardPaths.h"
#include "FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

const QString kTable = QStringLiteral("DIR2");
const QString kOldTable = QStringLiteral("DIR");
const QString kConnection = QStringLiteral("CoSandbox");

// Our bookmark: a tag and the folder's path in UTF-8. Stored texts are bounded
// before they are decoded.
const QByteArray kBookmarkTag = QByteArrayLiteral("LVBM1:");
// Leaves ample room: 6 bytes of tag and 4096 of path make 5472 characters of Base64.
const int kMaxBookmarkText = 16 * 1024;
const int kMaxPathBytes = 4096;

std::atomic<bool> gSandboxed{false};

QMutex gReachMutex;
QStringList gDenied;
QStringList gPicked;

// Fills the lowest-numbered marker only, so a statement with %2 keeps it for a second arg(), as
// the copy from the older table needs.
QString sql(const char *statement)
{
    return QString::fromLatin1(statement).arg(kTable);
}

// Both paths must be clean, without a trailing slash. The character after the prefix has to be a
// slash, so /a/bc is not under /a/b; at() stays in range because equal paths were answered first.
bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || folder == QLatin1String("/") ||
           (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

bool isUnderAny(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (isUnder(path, folder))
            return true;
    }
    return false;
}

// Whether the simulated sandbox lets the process reach a folder right now.
bool isReachable(const QString &cleanPath)
{
    const QFileInfo info(cleanPath);
    if (!info.isDir() || !info.isReadable())
        return false;
    QMutexLocker locker(&gReachMutex);
    // A pick outweighs a denial: with /a denied and /a/b picked, /a/b/c is reachable and /a/c is
    // not.
    return !isUnderAny(cleanPath, gDenied) || isUnderAny(cleanPath, gPicked);
}

QString absoluteClean(const QString &dir)
{
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

// The components of a store path, or false when it is not absolute. "/" gives none.
bool splitPath(const QString &path, QString &clean, QStringList &components)
{
    clean = QDir::cleanPath(path);
    if (clean.isEmpty() || !clean.startsWith(QLatin1Char('/')))
        return false;
    components.clear();
    // "/a//b/../c/" is now "/a/c" and gives "a" and "c". The root skips the split, which would
    // yield one empty component.
    if (clean != QLatin1String("/"))
        components = clean.mid(1).split(QLatin1Char('/'));
    return true;
}

} // namespace

// ------------------------------------------------------------ CoSandboxSecurityToken

CoSandboxSecurityToken::CoSandboxSecurityToken(const QString &path, const QString &resolvedPath)
    : mPath(path), mResolvedPath(resolvedPath)
{
}

// Nothing to stop on Linux: the access is only the record that the folder is granted.
CoSandboxSecurityToken::~CoSandboxSecurityToken() = default;

// ------------------------------------------------------------ CoSandboxItem

CoSandboxItem::CoSandboxItem(const QString &name, const QString &path, CoSandboxSecurityToken *token)
    : mName(name), mPath(path), mToken(token)
{
}

CoSandboxItem::~CoSandboxItem()
{
    deleteToken();
    deleteChildren();
}

CoSandboxSecurityToken *CoSandboxItem::token()
{
    if (!mToken && !mPendingBookmark.isEmpty()) {
        const QString bookmark = mPendingBookmark;
        // Cleared before resolving, so a failure is final until setToken() brings another
        // bookmark.
        mPendingBookmark.clear();
        mToken = CoSandboxPrivate::resolveBookmark(mPath, bookmark);
    }
    return mToken;
}

// Takes ownership of token. A null token with an empty bookmark leaves a plain component without a
// grant, as loadDirAll() does for home and the presets.
void CoSandboxItem::setToken(CoSandboxSecurityToken *token, const QString &bookmark)
{
    deleteToken();
    mToken = token;
    mPendingBookmark = token ? QString() : bookmark;
    deleteChildren();
}

void CoSandboxItem::addChild(CoSandboxItem *child)
{
    mChildren.append(child);
}

CoSandboxItem *CoSandboxItem::findChild(const QString &name) const
{
    for (CoSandboxItem *child : mChildren) {
        if (child->mName == name)
            return child;
    }
    return nullptr;
}

void CoSandboxItem::deleteChild(CoSandboxItem *child)
{
    if (mChildren.removeOne(child))
        delete child;
}

void CoSandboxItem::deleteChildren()
{
    const QList<CoSandboxItem *> children = mChildren;
    mChildren.clear();
    qDeleteAll(children);
}

void CoSandboxItem::deleteToken()
{
    delete mToken;
    mToken = nullptr;
}

void CoSandboxItem::clear()
{
    setToken(nullptr, QString());
}

// Asking each child for its token resolves pending bookmarks on the way; a folder whose bookmark
// no longer resolves is left out.
void CoSandboxItem::childrenPathList(QStringList &list)
{
    for (CoSandboxItem *child : qAsConst(mChildren)) {
        if (child->token())
            list.append(child->mPath);
        child->childrenPathList(list);
    }
}

// Resolves nothing, so the number can fall once a walk finds a pending bookmark that leads
// nowhere.
int CoSandboxItem::count() const
{
    int n = (mToken || !mPendingBookmark.isEmpty()) ? 1 : 0;
    for (const CoSandboxItem *child : mChildren)
        n += child->count();
    return n;
}

// ------------------------------------------------------------ CoSandboxPrivate

bool CoSandboxPrivate::isEnabled()
{
    // No platform sandbox exists here; the switch stands in for the check.
    return gSandboxed.load(std::memory_order_relaxed);
}

void CoSandboxPrivate::setEnabledForTesting(bool enabled)
{
    gSandboxed.store(enabled, std::memory_order_relaxed);
}

void CoSandboxPrivate::setDeniedDirsForTesting(const QStringList &dirs)
{
    QMutexLocker locker(&gReachMutex);
    gDenied.clear();
    // Earlier picks would otherwise outweigh the new denials.
    gPicked.clear();
    for (const QString &dir : dirs)
        gDenied.append(absoluteClean(dir));
}

CoSandboxPrivate::CoSandboxPrivate(const QStringList &presetDirs)
    : mDatabase(kConnection, CoStandardPaths::data() + QStringLiteral("/sandbox.sqlite"),
                {QStringLiteral("PRAGMA synchronous = EXTRA;")})
    , mPresetDirs(presetDirs)
{
    // Must precede database(): SQLite creates the file but not its folder, and constructing
    // mDatabase has opened nothing yet.
    FS::makePrivateFolder(CoStandardPaths::data());
    const QSqlDatabase db = mDatabase.database();
    if (db.isOpen() && !db.tables(QSql::Tables).contains(kTable)) {
        _exec(sql("CREATE TABLE %1 (_ID      INTEGER NOT NULL,PATH     VARCHAR NOT NULL,BOOKMARK VARCHAR,"
                  "PRIMARY KEY(_ID),UNIQUE(PATH))"));
        // Rows of the older table move over, except the pictures folder, which no
        // longer needs a grant of its own.
        QSqlQuery copy(db);
        // Preparing fails when there is no older table, and the new one then simply starts empty.
        if (copy.prepare(sql("INSERT INTO %1(PATH,BOOKMARK) SELECT PATH,BOOKMARK FROM %2 WHERE PATH !=?")
                             .arg(kOldTable))) {
            copy.addBindValue(CoStandardPaths::pictures());
            copy.exec();
        }
    }
    mRoot = new CoSandboxItem;
    loadDirAll();
}

CoSandboxPrivate::~CoSandboxPrivate()
{
    delete mRoot;
}

bool CoSandboxPrivate::_exec(const QString &statement)
{
    QSqlQuery q(mDatabase.database());
    return q.exec(statement);
}

// Rebuilds the tree and returns the rows read, which can exceed the grants kept. With the switch
// off the tree is left as it is, so a store constructed before setEnabledForTesting(true) needs
// this call again to see its rows.
int CoSandboxPrivate::loadDirAll()
{
    if (!isEnabled())
        return 0;
    QMutexLocker locker(&mMutex);
    mRoot->clear();
    // Folders on the way to home and the presets stay visible in the listings.
    addToken(CoStandardPaths::home(), nullptr, false, QString());
    for (const QString &dir : qAsConst(mPresetDirs))
        addToken(dir, nullptr, false, QString());
    int rows = 0;
    const QSqlDatabase db = mDatabase.database();
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (q.exec(sql("SELECT PATH,BOOKMARK FROM %1"))) {
            while (q.next()) {
                // Rows come in no fixed order. With /a first, /a/b is skipped if /a resolves; with
                // /a/b first, setToken() on /a discards it.
                addToken(q.value(0).toString(), nullptr, false, q.value(1).toString());
                ++rows;
            }
        }
    }
    return rows;
}

int CoSandboxPrivate::count()
{
    QMutexLocker locker(&mMutex);
    return mRoot->count();
}

bool CoSandboxPrivate::checkDir(const QString &path)
{
    if (!isEnabled())
        return true;
    QMutexLocker locker(&mMutex);
    QString clean;
    QStringList components;
    if (!splitPath(path, clean, components))
        return false;
    CoSandboxItem *node = findNode(components);
    return node && node->token();
}

bool CoSandboxPrivate::addDir(const QString &path)
{
    if (!isEnabled())
        return true;
    QMutexLocker locker(&mMutex);
    QString clean;
    QStringList components;
    if (!splitPath(path, clean, components))
        return false;
    // An unreachable folder gives an empty bookmark, which resolves to null and ends the call
    // below.
    const QString bookmark = createBookmark(clean);
    CoSandboxSecurityToken *token = resolveBookmark(clean, bookmark);
    if (!token)
        return false;
    return addToken(clean, token, true, bookmark);
}

bool CoSandboxPrivate::removeDir(const QString &path, int *dropped)
{
    if (dropped)
        *dropped = 0;
    if (!isEnabled())
        return true;
    QMutexLocker locker(&mMutex);
    return removeToken(path, dropped);
}

bool CoSandboxPrivate::listDir(const QString &path, QStringList &names)
{
    names.clear();
    if (!isEnabled())
        return false;
    QMutexLocker locker(&mMutex);
    QString clean;
    QStringList components;
    if (!splitPath(path, clean, components))
        return false;
    CoSandboxItem *node = findNode(components);
    // A path outside the tree is answered with an empty list. A covered folder gets false instead,
    // because the tree holds no names below a grant.
    if (!node)
        return true;
    if (node->token())
        return false;
    const QList<CoSandboxItem *> children = node->children();
    for (const CoSandboxItem *child : children) {
        // Mounted volumes are listed by the volume layer, never under "/".
        if (node == mRoot && child->name() == QLatin1String("Volumes"))
            continue;
        names.append(child->name());
    }
    return true;
}

// Empties the tree alone, including the nodes of home and the presets; the rows stay for the next
// loadDirAll().
int CoSandboxPrivate::removeDirAll()
{
    if (!isEnabled())
        return 0;
    QMutexLocker locker(&mMutex);
    const int n = mRoot->count();
    mRoot->clear();
    return n;
}

// Each node is tested before the step down, so with /a granted, /a/b/c stops at /a. The last node
// is not tested, so callers ask it for token() themselves. No components give the root.
CoSandboxItem *CoSandboxPrivate::findNode(const QStringList &components) const
{
    CoSandboxItem *node = mRoot;
    for (const QString &name : components) {
        if (node->token())
            return node;
        node = node->findChild(name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Owns token from the start: it is deleted when path is not absolute or is already covered, and
// otherwise goes to the node. The target itself is not tested, so granting the same folder again
// replaces its access.
bool CoSandboxPrivate::addToken(const QString &path, CoSandboxSecurityToken *token, bool writeDb,
                                const QString &bookmark)
{
    QString clean;
    QStringList components;
    if (!splitPath(path, clean, components)) {
        delete token;
        return false;
    }
    CoSandboxItem *node = mRoot;
    for (const QString &name : qAsConst(components)) {
        if (node->token()) {
            // Already covered by a grant above.
            delete token;
            return true;
        }
        CoSandboxItem *child = node->findChild(name);
        if (!child) {
            // The root's path is empty, so its children become "/home", not "//home".
            child = new CoSandboxItem(name, node->path() + QLatin1Char('/') + name, nullptr);
            node->addChild(child);
        }
        node = child;
    }
    // Has to come before setToken(), which deletes the children whose rows are to be removed. The
    // grant in memory does not depend on the write succeeding.
    if (writeDb)
        updateBookmarkDB(clean, bookmark, node);
    node->setToken(token, bookmark);
    return true;
}

// Writes the new row and removes those it covers in one transaction: granting /a after /a/b leaves
// only the row of /a, provided the bookmark of /a/b still resolved.
bool CoSandboxPrivate::updateBookmarkDB(const QString &path, const QString &bookmark, CoSandboxItem *item)
{
    const QSqlDatabase db = mDatabase.database();
    if (bookmark.isEmpty() || !db.isOpen())
        return false;
    QStringList covered;
    item->childrenPathList(covered);
    if (!_exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery insert(db);
    bool ok = insert.prepare(sql("INSERT OR REPLACE INTO %1(PATH,BOOKMARK) VALUES(?,?)"));
    if (ok) {
        insert.addBindValue(path);
        insert.addBindValue(bookmark);
        ok = insert.exec();
    }
    for (int i = 0; ok && i < covered.size(); ++i) {
        QSqlQuery remove(db);
        ok = remove.prepare(sql("DELETE FROM %1 WHERE PATH=?"));
        if (ok) {
            remove.addBindValue(covered.at(i));
            ok = remove.exec();
        }
    }
    // A failed step skips the rest and reaches ROLLBACK, as a failed COMMIT does, so that the
    // connection does not stay inside a transaction.
    if (ok && _exec(QStringLiteral("COMMIT")))
        return true;
    _exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Changes the tree only; the table keeps its row. Nodes above the removed one stay, even when
// nothing is left below them. A path under a grant is not found, because granted nodes have no
// children.
bool CoSandboxPrivate::removeToken(const QString &path, int *dropped)
{
    QString clean;
    QStringList components;
    if (!splitPath(path, clean, components))
        return false;
    if (components.isEmpty()) {
        if (dropped)
            *dropped = mRoot->count();
        mRoot->clear();
        return true;
    }
    CoSandboxItem *parent = nullptr;
    CoSandboxItem *node = mRoot;
    for (const QString &name : qAsConst(components)) {
        parent = node;
        node = node->findChild(name);
        if (!node)
            return false;
    }
    if (dropped)
        *dropped = node->count();
    parent->deleteChild(node);
    return true;
}

QString CoSandboxPrivate::createBookmark(const QString &cleanPath)
{
    if (!isReachable(cleanPath))
        return QString();
    const QByteArray data = kBookmarkTag + cleanPath.toUtf8();
    return QString::fromLatin1(data.toBase64());
}

// Tests that the folder exists, not the denied list, so a bookmark made while the folder was
// reachable still resolves after a denial.
CoSandboxSecurityToken *CoSandboxPrivate::resolveBookmark(const QString &nodePath, const QString &bookmark)
{
    if (bookmark.isEmpty() || bookmark.size() > kMaxBookmarkText)
        return nullptr;
    const QByteArray data = QByteArray::fromBase64(bookmark.toLatin1());
    if (!data.startsWith(kBookmarkTag) || data.size() - kBookmarkTag.size() > kMaxPathBytes)
        return nullptr;
    const QString target = QString::fromUtf8(data.mid(kBookmarkTag.size()));
    if (!target.startsWith(QLatin1Char('/')) || !QFileInfo(target).isDir())
        return nullptr;
    return new CoSandboxSecurityToken(nodePath, target);
}

// Makes the choice reachable but grants nothing; that takes a call to addDir(). mMutex is not held
// here, so handlers run by processEvents() can use the store without a deadlock.
QString CoSandboxPrivate::getDirectory(const QString &title, const QString &message, const QString &initialDir)
{
    QCoreApplication::processEvents();
    const QString chosen = CoSandboxPrompt::instance()->choose(title, message, initialDir);
    QCoreApplication::processEvents();
    if (!chosen.isEmpty()) {
        // What the user picks in the panel is reachable from now on, as the system's
        // own panel extends a real sandbox.
        QMutexLocker locker(&gReachMutex);
        gPicked.append(absoluteClean(chosen));
    }
    return chosen;
}
