#include "BatchRotateWorker.h"

#include "FS.h"
#include "IMGTransform.h"
#include "SaveOptionConfig.h"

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
    const QString destination = parameters.value(QStringLiteral("_data")).toString();
    if (!destination.isEmpty()) {
        _turnCopy(code, src, destination);
        return;
    }
    FS::clearWriteFailure();
    const int done = _turn(code, src, true);
    if (done > 0)
        emitProcessed(src, Written, NoError);
    else if (done < 0)
        emitProcessed(src, Failed, UnsupportedFormat, upperExtension(src));
    else
        emitWriteFailed(src, QString(), OperationFailed);
}

int BatchRotateWorker::_turn(int code, const QString &path, bool keepFileTime)
{
    const QString temp = SaveOptionConfig::makeTempFilename(path);
    if (temp.isEmpty())
        return 0;
    return IMG::Transform::lossless(code, path, temp, keepFileTime);
}

void BatchRotateWorker::_turnCopy(int code, const QString &src, const QString &dst)
{
    // Turned in memory from the one read of the source, then written to the
    // destination as any file is replaced or made: nothing is put beside the
    // destination under a name of its own, and the source stays as it is.
    QByteArray bytes;
    const int done = IMG::Transform::transformed(code, src, &bytes);
    if (done < 0) {
        emitProcessed(src, dst, Failed, UnsupportedFormat, upperExtension(src));
        return;
    }
    FS::clearWriteFailure();
    const bool written =
        done > 0 && (FS::itemExists(dst) ? FS::replaceFile(dst, bytes) : FS::writeNewFile(dst, bytes));
    if (written)
        emitProcessed(src, dst, Written, NoError);
    else
        emitWriteFailed(src, dst, done > 0 ? Write : OperationFailed);
}
