#include "BatchRenameWorker.h"

#include "FS.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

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

BatchRenameWorker::BatchRenameWorker() = default;

BatchRenameWorker::~BatchRenameWorker()
{
    // The replaced files of renames that were not undone: the overwrite the user
    // chose is complete only now.
    for (const QString &kept : qAsConst(mKeptFiles)) {
        if (FS::itemExists(kept))
            QFile::remove(kept);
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
        FS::renameNoReplace(kept, dst);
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
    const QString prefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".replaced-");
    // The fresh name is made exclusively, then given up for the rename, which takes it
    // only while it is still free.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = FS::makeTempFilename(info.absolutePath(), prefix);
        if (name.isEmpty() || !QFile::remove(name))
            return QString();
        if (FS::renameNoReplace(path, name))
            return name;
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
    // The replaced file is never removed once undo was asked for: left under its
    // fresh name when its own name cannot be given back.
    mKeptFiles.remove(key);
    emitRestored(src, dst, FS::renameNoReplace(kept, dst));
}
