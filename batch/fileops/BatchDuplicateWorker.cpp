#include "BatchDuplicateWorker.h"

#include "CoParallel.h"

#include <QFileInfo>

BatchDuplicateWorker::BatchDuplicateWorker() = default;

void BatchDuplicateWorker::process(const QString &src, const QVariantMap &parameters)
{
    FS::StagedCopy copy;
    if (mAhead.isCopyOf(src))
        copy = std::move(mAhead);
    mAhead.discard();
    if (!copy.isStaged() && copy.stage(src, QFileInfo(src).absolutePath(), FS::CopyOptions()) != FS::CopyResult::Done) {
        emitProcessed(src, Failed, OperationFailed);
        return;
    }
    // The sync on this thread, the next file's copy on a helper; a next copy that
    // fails is made again (and answered) by its own request.
    const QString next = parameters.value(QStringLiteral("nextSource")).toString();
    FS::CopyResult synced = FS::CopyResult::Done;
    CoParallel::inBands(next.isEmpty() ? 1 : 2, 2, [&](int first, int) {
        if (first == 0)
            synced = copy.finish(true);
        else
            mAhead.stage(next, QFileInfo(next).absolutePath(), FS::CopyOptions());
    });
    const QString dst = synced == FS::CopyResult::Done ? copy.commitNumbered() : QString();
    if (dst.isEmpty())
        emitProcessed(src, Failed, OperationFailed);
    else
        emitProcessed(src, dst, Written, NoError);
}

void BatchDuplicateWorker::finish()
{
    mAhead.discard();
    BatchWorker::finish();
}
