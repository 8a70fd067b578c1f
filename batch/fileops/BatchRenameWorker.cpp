#include "BatchRenameWorker.h"

#include "FS.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between a replaced file's name and the random letters of the name it is kept
// under, after a leading dot.
const char kKeptMark[] = ".replaced-";
constexpr int kKeptMarkLength = sizeof(kKeptMark) - 1;
constexpr int kRandomLength = 6;

// The files that live workers of this process keep aside: never swept.
QMutex gKeptMutex;
QSet<QString> &keptByWorkers()
{
    static QSet<QString> kept;
    return kept;
}

void holdKept(const QString &path)
{
    QMutexLocker lock(&gKeptMutex);
    keptByWorkers().insert(path);
}

void releaseKept(const QString &path)
{
    QMutexLocker lock(&gKeptMutex);
    keptByWorkers().remove(path);
}

bool isHeld(const QString &path)
{
    QMutexLocker lock(&gKeptMutex);
    return keptByWorkers().contains(path);
}

// The name a file kept aside had: ".<name>.replaced-" and six letters or digits, as
// _moveAside makes them; empty for any other name.
QByteArray keptFileOriginal(const char *entry)
{
    const QByteArray name(entry);
    const int stem = name.size() - kKeptMarkLength - kRandomLength;
    if (stem < 2 || name.at(0) != '.' || name.mid(stem, kKeptMarkLength) != kKeptMark)
        return QByteArray();
    for (int i = name.size() - kRandomLength; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z'))
            return QByteArray();
    }
    return name.mid(1, stem - 1);
}

bool before(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Times of the same clock tick count as the same moment.
bool notAfter(const struct timespec &a, const struct timespec &b)
{
    return !before(b, a);
}

// The destination as an absolute clean path when it is a plain name in the
// source's own folder; otherwise empty.
QString renameTargetInOwnFolder(const QString &src, const QString &dst)
{
    if (dst.isEmpty())
        return QString();
    const QString target = BatchWorker::absoluteCleanPath(dst);
    QString folder, name, sourceFolder, sourceName;
    BatchWorker::splitPath(target, &folder, &name);
    if (!BatchWorker::isPlainFileName(name))
        return QString();
    // The folder QFileInfo gives is clean already.
    BatchWorker::splitPath(src, &sourceFolder, &sourceName);
    if (folder != sourceFolder)
        return QString();
    return target;
}

} // namespace

BatchRenameWorker::BatchRenameWorker()
{
    ::clock_gettime(CLOCK_REALTIME, &mStarted);
}

BatchRenameWorker::~BatchRenameWorker()
{
    // The replaced files of renames that were not undone: the overwrite the user
    // chose is complete only now.
    for (const QString &kept : qAsConst(mKeptFiles)) {
        if (FS::itemExists(kept))
            QFile::remove(kept);
        releaseKept(kept);
    }
}

void BatchRenameWorker::_sweepOnce(const QString &folder)
{
    if (mSweptFolders.contains(folder))
        return;
    mSweptFolders.insert(folder);
    _sweep(folder, mStarted);
}

void BatchRenameWorker::_sweep(const QString &folder, const struct timespec &started)
{
    struct Kept
    {
        QString path;
        struct timespec changed;
        FS::FileIdentity identity; // as it was found
    };
    QHash<QByteArray, QList<Kept>> byOriginal;
    const QByteArray folderName = QFile::encodeName(folder);
    DIR *dir = ::opendir(folderName.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray original = keptFileOriginal(entry->d_name);
        if (original.isEmpty())
            continue;
        // Only a plain file of this user's moved aside before this run began (the
        // rename that moved it set its change time) and kept by no live worker.
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || !notAfter(st.st_ctim, started))
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        if (!isHeld(path))
            byOriginal[original].append({path, st.st_ctim, FS::fileIdentity(st)});
    }
    ::closedir(dir);
    for (auto it = byOriginal.begin(); it != byOriginal.end(); ++it) {
        QList<Kept> &kept = it.value();
        const QString original = folder + QLatin1Char('/') + QFile::decodeName(it.key());
        // The run was killed between moving the file aside and renaming another onto
        // its name: the newest one aside was the file there, and goes back.
        if (!FS::itemExists(original)) {
            std::sort(kept.begin(), kept.end(),
                      [](const Kept &a, const Kept &b) { return before(a.changed, b.changed); });
            if (!FS::renameNoReplace(kept.last().path, original))
                continue;
            kept.removeLast();
        }
        // The rest were replaced as the user chose: the overwrite is complete. Only
        // the file found goes: another put at its name meanwhile, or the folder
        // swapped for another user's link, stays.
        for (const Kept &file : qAsConst(kept))
            FS::removeFile(file.path, file.identity);
    }
}

bool BatchRenameWorker::canRestore() const
{
    return true;
}

bool BatchRenameWorker::shouldUpdateThumbnail() const
{
    return mReplacedLast;
}

bool BatchRenameWorker::_isSameEntry(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    struct stat first;
    struct stat second;
    if (::lstat(QFile::encodeName(a).constData(), &first) != 0
        || ::lstat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void BatchRenameWorker::process(const QString &src, const QVariantMap &parameters)
{
    mReplacedLast = false;
    QString sourceFolder, sourceName;
    splitPath(absoluteCleanPath(src), &sourceFolder, &sourceName);
    _sweepOnce(sourceFolder);
    const QString requested = parameters.value(QStringLiteral("dstpath")).toString();
    // Most renames find the source there and the name free: the rename, which never
    // replaces, is the one look at both. Any other outcome is sorted out below.
    const QString dst = renameTargetInOwnFolder(src, requested);
    if (!dst.isEmpty() && dst != src && FS::renameNoReplace(src, dst)) {
        emitProcessed(src, dst, Written, NoError);
        return;
    }
    if (!FS::itemExists(src)) {
        emitProcessed(src, requested, Failed, NoSource);
        return;
    }
    if (dst.isEmpty()) {
        emitProcessed(src, requested, Failed, InvalidParameters);
        return;
    }
    const QString overwriteMode = parameters.value(QStringLiteral("overwriteMode")).toString();
    if (FS::itemExists(dst)) {
        _answerExisting(src, dst, overwriteMode);
        return;
    }
    // Never over a file that appeared meanwhile.
    if (FS::renameNoReplace(src, dst))
        emitProcessed(src, dst, Written, NoError);
    else if (FS::itemExists(dst))
        _answerExisting(src, dst, overwriteMode);
    else
        emitProcessed(src, dst, Failed, Write);
}

void BatchRenameWorker::_answerExisting(const QString &src, const QString &dst, const QString &overwriteMode)
{
    if (QFileInfo(dst).absoluteFilePath() == QFileInfo(src).absoluteFilePath())
        emitProcessed(src, dst, Skipped, NoError);
    else if (overwriteMode == QLatin1String("skip"))
        emitProcessed(src, dst, Skipped, NoError);
    else if (overwriteMode == QLatin1String("overwrite"))
        _overwrite(src, dst);
    else
        emitProcessed(src, dst, Failed, DestinationExists);
}

void BatchRenameWorker::_overwrite(const QString &src, const QString &dst)
{
    // Only the letter case changes, on a folder that ignores it: the "existing" file
    // is the source itself and must not be moved aside.
    if (_isSameEntry(src, dst)) {
        if (FS::atomicRename(src, dst))
            emitProcessed(src, dst, Overwritten, NoError);
        else
            emitProcessed(src, dst, Failed, Write);
        return;
    }
    const QString kept = _moveAside(dst);
    if (kept.isEmpty()) {
        emitProcessed(src, dst, Failed, Write);
        return;
    }
    if (!FS::renameNoReplace(src, dst)) {
        if (FS::renameNoReplace(kept, dst))
            releaseKept(kept);
        emitProcessed(src, dst, Failed, Write);
        return;
    }
    mKeptFiles.insert({src, dst}, kept);
    mReplacedLast = true;
    emitProcessed(src, dst, Overwritten, NoError);
}

QString BatchRenameWorker::_moveAside(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1String(kKeptMark);
    // The fresh name is made exclusively, then given up for the rename, which takes it
    // only while it is still free.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = FS::makeTempFilename(info.absolutePath(), prefix);
        if (name.isEmpty() || !QFile::remove(name))
            return QString();
        // Held before it is there, so that no sweep of another run takes it.
        holdKept(name);
        if (FS::renameNoReplace(path, name))
            return name;
        releaseKept(name);
        if (!FS::itemExists(name))
            return QString();
    }
    return QString();
}

void BatchRenameWorker::restore(const QString &src, const QString &dst)
{
    const QPair<QString, QString> key(src, dst);
    const QString kept = mKeptFiles.value(key);
    const bool sameEntry = _isSameEntry(src, dst);
    // The old name taken again, by a new file or another's rename: nothing changes.
    if (FS::itemExists(src) && !sameEntry) {
        emitRestored(src, dst, false);
        return;
    }
    const bool back = sameEntry ? FS::atomicRename(dst, src) : FS::renameNoReplace(dst, src);
    if (!back) {
        emitRestored(src, dst, false);
        return;
    }
    if (kept.isEmpty()) {
        emitRestored(src, dst, true);
        return;
    }
    // The replaced file is never removed once undo was asked for: when its own name
    // was taken again meanwhile it shows beside the newcomer under the first free
    // numbered name (and, should none be free, stays aside, held from sweeps).
    mKeptFiles.remove(key);
    const bool keptBack = FS::renameNoReplace(kept, dst);
    bool shown = keptBack;
    QString folder, name;
    splitPath(dst, &folder, &name);
    for (int i = 0; i < 100 && !shown; ++i)
        shown = FS::renameNoReplace(kept, folder + QLatin1Char('/') + FS::numberedCopyName(name, i));
    if (shown)
        releaseKept(kept);
    emitRestored(src, dst, keptBack);
}
