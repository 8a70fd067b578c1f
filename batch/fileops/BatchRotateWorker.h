#pragma once

#include "BatchWorker.h"

// Turns or mirrors each file where it is, losslessly where the format allows.
// "operation": "rotate90", "rotate180", "rotate270", "flipHorizontal" or
// "flipVertical".
class BatchRotateWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchRotateWorker();

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
};
