#include "BatchRotateWorker.h"

#include "IMGTransform.h"
#include "SaveOptionConfig.h"

#include <QFile>

BatchRotateWorker::BatchRotateWorker() = default;

void BatchRotateWorker::process(const QString &src, const QVariantMap &parameters)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("rotate90"), 4},       {QStringLiteral("rotate180"), 5},
        {QStringLiteral("rotate270"), 6},      {QStringLiteral("flipHorizontal"), 2},
        {QStringLiteral("flipVertical"), 3},
    };
    const int code = codes.value(parameters.value(QStringLiteral("operation")).toString(), 0);
    if (code == 0) {
        emitProcessed(src, Failed, InvalidParameters);
        return;
    }
    const QString temp = SaveOptionConfig::makeTempFilename(src);
    if (temp.isEmpty()) {
        emitProcessed(src, Failed, Write);
        return;
    }
    const int done = IMG::Transform::lossless(code, src, temp, true);
    // A refused or failed transform leaves the empty temporary file behind.
    if (done != 1)
        QFile::remove(temp);
    if (done > 0)
        emitProcessed(src, Written, NoError);
    else if (done < 0)
        emitProcessed(src, Failed, UnsupportedFormat, upperExtension(src));
    else
        emitProcessed(src, Failed, OperationFailed);
}
