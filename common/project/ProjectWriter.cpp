/*
 * Gathers entries either as finished bytes or as producers that run later, then writes them all
 * through libzip or a data stream. Adding a name in one form withdraws it from the other, so each
 * name has a single source. Both ways of writing first turn the producers into bytes and then read
 * only the finished entries. A producer that fails stays pending while those before it are kept as
 * bytes, so the next attempt resumes there.
 */
#include "ProjectWriter.h"

#include "CoSandbox.h"
#include "FS.h"
#include "IMGLVQ.h"
#include "ProjectFormat.h"
#include "ZipUtil.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <new>

using ProjectFormat::errorText;

ProjectWriter::ProjectWriter(QObject *parent) : QObject(parent)
{
}

ProjectWriter::~ProjectWriter()
{
    // A save still running works on this writer's members, so it is waited for before any of them
    // is destroyed.
    deleteThread();
}

void ProjectWriter::setOptions(qint64 flags, bool on)
{
    if (on)
        mOptions |= flags;
    else
        mOptions &= ~flags;
}

void ProjectWriter::add(const QString &name, const QImage &image)
{
    // A null image is an empty entry, as its encoding is.
    if (image.isNull()) {
        add(name, QByteArray());
        return;
    }
    // The option is read now and held by the producer, so changing it later does not affect images
    // already added. PNG bytes are marked compressed, raw blocks are not.
    const bool raw = mOptions & RawImageBlocks;
    add(name, [image, raw] { return IMG::LVQ::encodeImage(image, raw); }, !raw);
}

void ProjectWriter::add(const QString &name, const QByteArray &data)
{
    // A producer left under this name would overwrite these bytes in _produce(), and a leftover
    // stored mark would keep them from being deflated.
    mPending.remove(name);
    mStored.remove(name);
    mEntries.insert(name, data);
}

void ProjectWriter::add(const QString &name, const QVariantMap &map)
{
    // Passing this as the handler lets the conversion call convertToJson(), which adds the map's
    // images and byte arrays as entries of their own.
    const QJsonDocument doc(JsonConverter::mapToJson(map, this));
    add(name, doc.toJson((mOptions & CompactJson) ? QJsonDocument::Compact : QJsonDocument::Indented));
}

// The producer runs on whichever thread writes the container, perhaps long after this call, so it
// has to own or share whatever it captures.
void ProjectWriter::add(const QString &name, const Producer &produce, bool compressed)
{
    mEntries.remove(name);
    mStored.remove(name);
    mPending.insert(name, Pending{produce, compressed});
}

bool ProjectWriter::_produce(QString &error)
{
    // One at a time: each encoder spreads itself over the cores, and only one
    // picture's working memory is held at once.
    for (auto it = mPending.begin(); it != mPending.end(); it = mPending.erase(it)) {
        QByteArray bytes;
        try {
            bytes = it.value().produce();
        } catch (const std::bad_alloc &) {
            // Running out of memory is treated like an encoder that returned nothing: both end in
            // the same error, with the entry still pending.
            bytes.clear();
        }
        if (bytes.isEmpty()) {
            error = errorText(16, 0, 0);
            return false;
        }
        mEntries.insert(it.key(), bytes);
        if (it.value().compressed)
            mStored.insert(it.key());
    }
    return true;
}

// Images and byte arrays share one counter, which keeps names apart even when both end in ".bin":
// with RawImageBlocks an image and then a byte array become embed0.bin and embed1.bin. It is not
// reset between maps, so a second map does not replace the first one's entries.
bool ProjectWriter::convertToJson(const QVariant &value, QString &typeName, QVariant &replacement)
{
    QString name;
    if (value.userType() == QMetaType::QImage) {
        name = QStringLiteral("embed%1.%2").arg(mEmbedCounter).arg((mOptions & RawImageBlocks) ? "bin" : "png");
        add(name, value.value<QImage>());
        typeName = QStringLiteral("image");
    } else if (value.userType() == QMetaType::QByteArray) {
        name = QStringLiteral("embed%1.bin").arg(mEmbedCounter);
        add(name, value.toByteArray());
        typeName = QStringLiteral("bytearray");
    } else {
        return false;
    }
    ++mEmbedCounter;
    replacement = name;
    return true;
}

bool ProjectWriter::convertFromJson(const QVariant &, const QString &, QVariant &)
{
    return false;
}

bool ProjectWriter::saveSync(const QString &filePath, QString &error)
{
    mFilePath = filePath;
    error.clear();
    if (!_produce(error))
        return false;
    // The detour is taken only if the option is set, the sandbox is on and the target's folder is
    // not accessible; otherwise the archive is written directly.
    if ((mOptions & CopyThroughTemp) && CoSandbox::isEnabled() &&
        !CoSandbox::instance()->canAccessDir(QFileInfo(filePath).absolutePath()))
        return _copyThroughTemp(filePath, error);
    return _writeArchive(filePath, error);
}

bool ProjectWriter::_writeArchive(const QString &path, QString &error) const
{
    error.clear();
    // An archive without entries would remove the target: refused instead.
    if (mEntries.isEmpty()) {
        error = errorText(14, 0, ZIP_ER_INVAL);
        return false;
    }
    // The sources refer to the bytes until the archive is written; this copy keeps
    // them alive and unchanged.
    const QHash<QString, QByteArray> entries = mEntries;
    const ZipWriteResult result = zip_write_qt(path, [&](zip_t *zip) {
        // Reads the code from the archive at the moment a step fails and returns false, which ends
        // the filling.
        const auto failed = [&](int code) {
            const zip_error_t *zipError = zip_get_error(zip);
            error = errorText(code, zip_error_code_system(zipError), zip_error_code_zip(zipError));
            return false;
        };
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // The final 0 tells libzip not to free the buffer, which belongs to the entries copy.
            zip_source_t *source = zip_source_buffer(zip, it.value().constData(), zip_uint64_t(it.value().size()), 0);
            if (!source)
                return failed(12);
            const zip_int64_t index = zip_file_add(zip, it.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // libzip takes over the source only when the add succeeds; after a failure it is
                // still ours to free.
                zip_source_free(source);
                return failed(13);
            }
            if (mStored.contains(it.key()) && zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
                return failed(13);
        }
        return true;
    }, mOptions & PrivateStore);
    switch (result.step) {
    case ZipWriteResult::Done:
        return true;
    case ZipWriteResult::Open:
        error = errorText(11, 0, result.zipError);
        return false;
    case ZipWriteResult::Fill:
        // The callback has already filled in error.
        return false;
    case ZipWriteResult::Close: {
        error = errorText(14, result.systemError, result.zipError);
        // Where the file itself was refused or could not be made or put in place, the
        // user is told why.
        const FS::WriteFailure failure = FS::lastWriteFailure();
        if (failure.reason != FS::WriteFailure::None)
            error = FS::writeFailureText(failure) + QLatin1Char(' ') + error;
        return false;
    }
    }
    return false;
}

bool ProjectWriter::_copyThroughTemp(const QString &filePath, QString &error) const
{
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/Lumivandra-XXXXXX.tmp"));
    if (!temp.open()) {
        error = errorText(15, 0, 0);
        return false;
    }
    // Closing keeps the file on disk under its name, so the archive can be written to that path;
    // it is removed when temp goes out of scope.
    temp.close();
    if (!_writeArchive(temp.fileName(), error))
        return false;

    // Then in place of the target as every file is replaced: a new file beside it,
    // renamed over it, so a failure on the way leaves the old project whole.
    error.clear();
    QFile in(temp.fileName());
    if (!in.open(QIODevice::ReadOnly)) {
        error = errorText(15, 1, 0);
        return false;
    }
    const qint64 size = in.size();
    const QByteArray bytes = in.readAll();
    in.close();
    // readAll() has no error result of its own, so a short read shows only as a size that differs.
    if (bytes.size() != size) {
        error = errorText(15, 4, 0);
        return false;
    }
    if (!FS::replaceFile(filePath, bytes)) {
        error = FS::writeFailureText(FS::lastWriteFailure()) + QLatin1Char(' ') + errorText(15, 2, 0);
        return false;
    }
    return true;
}

// The worker uses the entries without a lock, so nothing may be added or changed until finished()
// arrives.
void ProjectWriter::save(const QString &filePath)
{
    mThread.run(this, &ProjectReaderWriter_Worker::processWrite, filePath);
}

QByteArray ProjectWriter::saveToMemory()
{
    QString error;
    if (!_produce(error))
        return QByteArray();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The order of these writes is the memory format: magic, version, a 32-bit count, then name
    // and bytes for each entry. A writer without entries still yields this header with count 0, so
    // an empty result means failure.
    stream << ProjectFormat::kMemoryMagic << ProjectFormat::kMemoryVersion << qint32(mEntries.size());
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it)
        stream << it.key() << it.value();
    return bytes;
}

void ProjectWriter::deleteThread()
{
    mThread.stop();
}
