#pragma once

#include "BatchWorker.h"

// Sets the pick/reject flag ("flag": 0 none, 1 picked, 2 rejected) that the
// thumbnail database keeps for each file; the file itself is not touched.
class BatchFlagWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchFlagWorker();

    bool shouldUpdateThumbnail() const override;

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;
};
