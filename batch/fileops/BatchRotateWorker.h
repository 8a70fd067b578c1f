#pragma once

#include "BatchWorker.h"

// Turns or mirrors each file where it is, losslessly where the format allows.
// "operation": "rotate90", "rotate180", "rotate270", "flipHorizontal" or
// "flipVertical". A file's value, when it is a path, is where its turned copy goes
// instead (a save under another name of a file that could not be turned where it
// is): the file itself stays as it is, and an existing file there is replaced.
class BatchRotateWorker : public BatchWorker
{
    Q_OBJECT

public:
    BatchRotateWorker();

public Q_SLOTS:
    void process(const QString &srcFilePath, const QVariantMap &parameters) override;

private:
    // The transform of the file in place (IMG::Transform::lossless's answer).
    static int _turn(int code, const QString &path, bool keepFileTime);
    void _turnCopy(int code, const QString &src, const QString &dst);
};
