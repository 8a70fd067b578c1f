#include "BatchDuplicateWorker.h"

#include <QFileInfo>

BatchDuplicateWorker::BatchDuplicateWorker() = default;

FS::CopyResult BatchDuplicateWorker::syncedCopy(const QString &src)
{
    if (mSyncing && mCopySource == src) {
        mSyncing = false;
        // A copy whose sync failed is gone already: the disk failed this file.
        if (mSyncResult != FS::CopyResult::Done)
            return mSyncResult;
        if (mCopy.isCopyOf(src))
            return FS::CopyResult::Done;
    }
    mSyncing = false;
    mCopySource = src;
    FS::CopyResult result = mCopy.stage(src, QFileInfo(src).absolutePath(), FS::CopyOptions());
    if (result == FS::CopyResult::Done)
        result = mCopy.finish(true);
    return result;
}

void BatchDuplicateWorker::process(const QString &src, const QVariantMap &parameters)
{
    // This file's copy on the disk on the helper (after the sync under way there),
    // the next file's copy made here meanwhile; a next copy that fails is made
    // again (and answered) by its own request.
    mHelper.run([this, src] { mResult = syncedCopy(src); });
    const QString next = parameters.value(QStringLiteral("nextSource")).toString();
    FS::StagedCopy ahead;
    if (!next.isEmpty())
        ahead.stage(next, QFileInfo(next).absolutePath(), FS::CopyOptions());
    mHelper.wait();
    const QString dst = mResult == FS::CopyResult::Done ? mCopy.commitNumbered() : QString();
    mCopy.discard();
    // The next copy goes to the disk on the helper while this answer goes out and
    // the next request comes in.
    if (ahead.isStaged()) {
        mCopy = std::move(ahead);
        mCopySource = next;
        mSyncing = true;
        mHelper.run([this] { mSyncResult = mCopy.finish(true); });
    }
    if (dst.isEmpty())
        emitProcessed(src, Failed, OperationFailed);
    else
        emitProcessed(src, dst, Written, NoError);
}

void BatchDuplicateWorker::finish()
{
    mHelper.wait();
    mCopy.discard();
    BatchWorker::finish();
}
