#include "BatchRotateWorker.h"

#include "IMGTransform.h"
#include "SaveOptionConfig.h"

#include <QFile>

#include <cerrno>

namespace {
// The largest photo turned into a copy under another name, read back whole.
constexpr qint64 kMaxCopyBytes = qint64(1) << 30;
} // namespace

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
    FS::clearWriteFailure();
    // Turned in a copy of the user's own beside the destination, then written there
    // as any file is replaced or made; the source stays as it is.
    const QString copy = SaveOptionConfig::makeTempFilename(dst);
    if (copy.isEmpty()) {
        // Nothing can be made in the destination's folder: said as the writers say it.
        FS::_noteWriteFailure(QFile::encodeName(dst), errno);
        emitWriteFailed(src, dst);
        return;
    }
    FS::CopyOptions options;
    options.replace = true;
    int done = 0;
    bool read = false;
    QByteArray bytes;
    if (FS::copyFile(src, copy, options) == FS::CopyResult::Done) {
        done = _turn(code, copy, false);
        if (done > 0)
            bytes = FS::readWholeFile(copy, kMaxCopyBytes, &read);
    }
    QFile::remove(copy);
    if (done < 0) {
        emitProcessed(src, dst, Failed, UnsupportedFormat, upperExtension(src));
        return;
    }
    // A failure of the copy or the turn is the copy's, not the destination's.
    FS::clearWriteFailure();
    const bool written =
        read && (FS::itemExists(dst) ? FS::replaceFile(dst, bytes) : FS::writeNewFile(dst, bytes));
    if (written)
        emitProcessed(src, dst, Written, NoError);
    else
        emitWriteFailed(src, dst, read ? Write : OperationFailed);
}
