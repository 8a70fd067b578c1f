#include "FileCopyThread.h"

#include "CoSys.h"
#include "FS.h"
#include "ThumbnailDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <unistd.h>

FileCopyThread::FileCopyThread(QObject *parent)
    : QThread(parent)
{
    CoSys::initThreadStackSize(this);
}

FileCopyThread::~FileCopyThread()
{
    {
        QMutexLocker lock(&mMutex);
        mRequests.clear();
        mCancelRequested = true;
        mQuitRequested = true;
        mRequestCondition.wakeAll();
        mAnswerCondition.wakeAll();
    }
    wait();
}

void FileCopyThread::copyFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _queue(false, srcFilePaths, dstPath);
}

void FileCopyThread::moveFiles(const QList<QString> &srcFilePaths, const QString &dstPath)
{
    _queue(true, srcFilePaths, dstPath);
}

void FileCopyThread::_queue(bool isMove, const QList<QString> &srcFilePaths, const QString &dstPath)
{
    QMutexLocker lock(&mMutex);
    mRequests.append(Request{isMove, srcFilePaths, dstPath});
    if (isRunning()) {
        mRequestPending = true;
        mRequestCondition.wakeAll();
    } else {
        start();
    }
}

// ---------------------------------------------------------------- answers

void FileCopyThread::skip()
{
    QMutexLocker lock(&mMutex);
    mAnswerSkip = true;
    mAnswered = true;
    mAnswerCondition.wakeAll();
}

void FileCopyThread::skipAll()
{
    QMutexLocker lock(&mMutex);
    mAnswerSkipAll = true;
    mAnswered = true;
    mAnswerCondition.wakeAll();
}

void FileCopyThread::overwrite()
{
    QMutexLocker lock(&mMutex);
    mAnswerOverwrite = true;
    mAnswered = true;
    mAnswerCondition.wakeAll();
}

void FileCopyThread::overwriteAll()
{
    QMutexLocker lock(&mMutex);
    mAnswerOverwriteAll = true;
    mAnswered = true;
    mAnswerCondition.wakeAll();
}

void FileCopyThread::cancel()
{
    QMutexLocker lock(&mMutex);
    mRequests.clear();
    mCancelRequested = true;
    mAnswerCondition.wakeAll();
}

// ---------------------------------------------------------------- the thread

void FileCopyThread::run()
{
    while (!mQuitRequested) {
        void *env = CoSys::initThreadEnv();
        for (;;) {
            Request request;
            bool taken = false;
            {
                QMutexLocker lock(&mMutex);
                mCancelRequested = false;
                if (!mRequests.isEmpty()) {
                    request = mRequests.takeFirst();
                    taken = true;
                }
            }
            if (!taken || mQuitRequested)
                break;
            if (mCancelRequested)
                continue;
            _processRequest(request);
        }
        CoSys::finishThreadEnv(env);
        QMutexLocker lock(&mMutex);
        if (!mQuitRequested && !mRequestPending)
            mRequestCondition.wait(&mMutex);
        mRequestPending = false;
    }
}

void FileCopyThread::_processRequest(const Request &request)
{
    {
        QMutexLocker lock(&mMutex);
        mAnswerSkip = mAnswerOverwrite = mAnswerSkipAll = mAnswerOverwriteAll = false;
        mSkippedErrors.clear();
    }
    QList<RequestItem> items;
    qint64 totalBytes = 0;
    for (const QString &path : request.srcFilePaths) {
        RequestItem item;
        item.isMove = request.isMove;
        item.srcFilePath = path;
        item.dstPath = request.dstPath;
        const QFileInfo info(path);
        item.srcFileName = info.fileName();
        // Only files are copied: a folder fails and adds nothing to the bar.
        item.srcFileSize = info.isFile() ? info.size() : 0;
        totalBytes += item.srcFileSize;
        items.append(item);
    }
    mLastProgressTime = QDateTime::currentMSecsSinceEpoch();
    emit processStarted(request.isMove, items.size(), totalBytes);

    int successCount = 0;
    int skippedCount = 0;
    qint64 successBytes = 0;
    qint64 skippedBytes = 0;
    for (RequestItem &item : items) {
        if (mQuitRequested)
            break;
        emit processItemStarted(item.srcFilePath, item.srcFileName, item.srcFileSize, item.dstPath);
        _handleItem(item);
        emit processItemFinished(item.error == NoError, item.srcFilePath, item.dstFilePath, item.bytes, item.msecs,
                                 item.error == Skipped ? item.reason : QString());
        if (item.error == NoError) {
            ++successCount;
            successBytes += item.srcFileSize;
        } else if (item.error == Skipped) {
            ++skippedCount;
            skippedBytes += item.srcFileSize;
        } else if (item.error == Canceled) {
            emit canceled();
            break;
        }
    }
    emit processFinished(successCount, successBytes, skippedCount, skippedBytes);
}

int FileCopyThread::checkItem(RequestItem &item)
{
    const QFileInfo source(item.srcFilePath);
    if (!source.exists())
        return NoSource;
    if (!source.isFile())
        return OpenSource;
    const QFileInfo folder(item.dstPath);
    if (!folder.exists())
        return NoDestinationPath;
    if (!folder.isDir())
        return InvalidDestinationPath;
    item.dstFilePath = item.dstPath.endsWith(QLatin1Char('/')) ? item.dstPath + item.srcFileName
                                                                : item.dstPath + QLatin1Char('/') + item.srcFileName;
    const QFileInfo target(item.dstFilePath);
    if (target.exists()) {
        if (target.canonicalFilePath() == source.canonicalFilePath())
            return SameFile;
        return target.isFile() ? DestinationExists : WriteDestination;
    }
    return NoError;
}

void FileCopyThread::_handleItem(RequestItem &item)
{
    bool overwrite = false;
    // A code that stops the item unless the user (or an earlier "all" answer) lets a
    // name conflict go on as an overwrite.
    auto decide = [&](int code) {
        {
            QMutexLocker lock(&mMutex);
            if (mSkippedErrors.contains(code))
                return int(Skipped);
            if (code == DestinationExists && mAnswerOverwriteAll) {
                overwrite = true;
                return int(NoError);
            }
        }
        const int answer = _ask(code, item.reason);
        if (answer == NoError)
            overwrite = true;
        return answer;
    };

    int code = checkItem(item);
    if (code != NoError)
        code = decide(code);
    while (code == NoError) {
        code = _copyOrMove(item, overwrite);
        if (code == NoError || code == Canceled)
            break;
        // The name was taken after the check: asked as a conflict, and copied again
        // when the answer is overwrite.
        if (code == DestinationExists && !overwrite) {
            code = decide(code);
            continue;
        }
        code = decide(code);
        if (code == NoError) // overwrite answers do not mend other failures
            code = Skipped;
        break;
    }
    item.error = code;
}

int FileCopyThread::_ask(int code, const QString &reason)
{
    QMutexLocker lock(&mMutex);
    mAnswerSkip = false;
    mAnswerOverwrite = false;
    mAnswered = false;
    if (mCancelRequested || mQuitRequested)
        return Canceled;
    // The mutex is held from the question until the answer is read, so an answer
    // given at once cannot be lost. A failure after Replace All (a file that may not
    // be replaced) waits for its answer as any other question does.
    emit error(code, reason);
    while (!mAnswered && !mCancelRequested && !mQuitRequested)
        mAnswerCondition.wait(&mMutex);
    int result = Skipped;
    if (mCancelRequested || mQuitRequested)
        result = Canceled;
    else if (code == DestinationExists && (mAnswerOverwrite || mAnswerOverwriteAll))
        result = NoError;
    if (mAnswerSkipAll) {
        mAnswerSkipAll = false;
        mSkippedErrors.insert(code);
    }
    return result;
}

int FileCopyThread::_copyOrMove(RequestItem &item, bool overwrite)
{
    item.bytes = 0;
    item.msecs = 0;
    item.reason.clear();
    if (item.isMove) {
        // A file written over cannot be brought back: the source that is to go must be
        // one that can go, before that.
        if (overwrite && !FS::mayRemove(item.srcFilePath)) {
            item.reason = tr("error/sourcestays").arg(item.srcFileName);
            return RemoveSource;
        }
        // The same file system: one rename, which replaces a file only when the user
        // chose to overwrite it, and only one a rename may replace; another's file is
        // copied into.
        const bool renamed = overwrite ? FS::atomicRename(item.srcFilePath, item.dstFilePath)
                                       : FS::renameNoReplace(item.srcFilePath, item.dstFilePath);
        if (renamed) {
            ThumbnailDatabase::instance()->setModifiedWithCopyFlag(item.dstFilePath, item.srcFilePath, true);
            return NoError;
        }
        if (!overwrite && FS::itemExists(item.dstFilePath))
            return DestinationExists;
    }

    QElapsedTimer timer;
    timer.start();
    FS::CopyOptions options;
    options.replace = overwrite;
    // A replaced file and a moved source are gone afterwards: their copy must be on
    // the disk first.
    options.syncToDisk = overwrite || item.isMove;
    options.blockSize = BlockSize;
    options.step = [&](qint64 bytes) {
        if (mCancelRequested || mQuitRequested)
            return false;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (bytes > 0 && now - mLastProgressTime >= ProgressIntervalMs) {
            mLastProgressTime = now;
            emit progress(bytes, int(timer.elapsed()));
        }
        return true;
    };
    qint64 bytes = 0;
    FS::FileIdentity copied;
    const FS::CopyResult result = FS::copyFile(item.srcFilePath, item.dstFilePath, options, &bytes, &copied);
    const FS::FileIdentity made = FS::lastWrittenFile();
    item.bytes = bytes;
    item.msecs = int(timer.elapsed());
    // Why the file there was not replaced, as a save over it would be told.
    if (result != FS::CopyResult::Done && overwrite) {
        const FS::WriteFailure failure = FS::writeFailureOf(item.dstFilePath);
        if (failure.reason != FS::WriteFailure::None)
            item.reason = FS::replaceFailureText(failure);
    }
    switch (result) {
    case FS::CopyResult::Done:
        break;
    case FS::CopyResult::OpenSource:
        return OpenSource;
    case FS::CopyResult::CreateTarget:
        return OpenDestination;
    case FS::CopyResult::ReadSource:
        return ReadSource;
    case FS::CopyResult::Canceled:
        return Canceled;
    case FS::CopyResult::TargetExists:
        return DestinationExists;
    case FS::CopyResult::WriteTarget:
    case FS::CopyResult::RenameTarget:
        return WriteDestination;
    }
    mLastProgressTime = QDateTime::currentMSecsSinceEpoch();
    emit progress(bytes, item.msecs);

    if (item.isMove) {
        // Only the file that was copied goes, as it was copied: another file put at
        // its name meanwhile, or the name's folder swapped for another's link, stays.
        if (!FS::removeFile(item.srcFilePath, copied)) {
            // The copy goes again, unless the source itself went meanwhile: then the
            // copy is all that is left of the file. A file it was written over stays:
            // removing it would not bring back what it held. Only the copy goes, as
            // it was made.
            if (overwrite)
                item.reason = tr("error/sourcecopied").arg(item.srcFileName);
            else if (FS::itemExists(item.srcFilePath))
                FS::removeFile(item.dstFilePath, made);
            return RemoveSource;
        }
    }
    ThumbnailDatabase::instance()->setModifiedWithCopyFlag(item.dstFilePath, item.srcFilePath, item.isMove);
    return NoError;
}
