/*
 * Compares the flag stored for a file with the wanted one and writes only when they differ,
 * answering each request with one emitProcessed.
 */
#include "BatchFlagWorker.h"

#include "ThumbnailDatabase.h"

BatchFlagWorker::BatchFlagWorker() = default;

bool BatchFlagWorker::shouldUpdateThumbnail() const
{
    // A flag lives in the database; the picture and its thumbnail stay as they are.
    return false;
}

void BatchFlagWorker::process(const QString &src, const QVariantMap &parameters)
{
    const int flag = parameters.value(QStringLiteral("flag")).toInt();
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    bool found = false;
    const int current = database->flag(src, &found);
    // A file for which no flag is found fails here, before setFlag is tried.
    if (!found) {
        emitProcessed(src, Failed, OperationFailed);
        return;
    }
    if (current == flag) {
        emitProcessed(src, Skipped, NoError);
        return;
    }
    const bool stored = database->setFlag(src, flag, false);
    emitProcessed(src, stored ? Written : Failed, stored ? NoError : OperationFailed);
}
