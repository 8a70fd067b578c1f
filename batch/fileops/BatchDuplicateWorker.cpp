#include "BatchDuplicateWorker.h"

#include "FS.h"

BatchDuplicateWorker::BatchDuplicateWorker() = default;

void BatchDuplicateWorker::process(const QString &src, const QVariantMap &)
{
    const QString copy = FS::duplicate(src);
    if (copy.isEmpty())
        emitProcessed(src, Failed, OperationFailed);
    else
        emitProcessed(src, copy, Written, NoError);
}
