#pragma once

#include "BatchWorker.h"

// The batch worker that writes files in another format: the base's pipeline with
// the format of the parameter "format" and its extension. A destination that is its
// own source (same format, same folder, same name) is skipped, not rewritten.
class BatchFormatWorker : public BatchWorker
{
    Q_OBJECT

public:
    explicit BatchFormatWorker(QObject *parent = nullptr);

protected:
    bool skipIfSameFile() const override;
    int processFormat(const QVariantMap &parameters, const QString &srcFormat, QString &format,
        QString &extension) override;
};
