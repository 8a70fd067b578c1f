#pragma once

#include "BatchWorker.h"

// Edits the metadata of each file where it is. "operation": 1 deletes all
// metadata, 2 the GPS position, 3 sets the tags of the map "data" (tag id to
// value), 4 sets both capture times to the entry's date-time "_data", 5 sets the
// rating "data". The file times are kept.
class BatchExifWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchExifWorker();

    // Whether the operation can write the metadata of files with the extension.
    static bool isSupportedExtension(int operation, const QString &extension);

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
};
