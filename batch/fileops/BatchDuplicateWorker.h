#pragma once

#include "BatchWorker.h"

// Copies each file beside itself under the first free numbered name.
class BatchDuplicateWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchDuplicateWorker();

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
};
