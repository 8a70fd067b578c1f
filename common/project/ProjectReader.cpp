#include "ProjectReader.h"

#include "IMGLVQ.h"
#include "ProjectFormat.h"
#include "ZipUtil.h"

#include <QDataStream>
#include <QJsonDocument>

#include <new>

using ProjectFormat::errorText;

namespace {
// Checks the sizes the archive announces before any entry is read.
bool withinLimits(zip_t *archive, zip_int64_t count)
{
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue; // the read reports it
        if (st.size > zip_uint64_t(ProjectReader::kMaxEntrySize))
            return false;
        total += qint64(st.size);
        if (total > ProjectReader::kMaxTotalSize)
            return false;
    }
    return true;
}
} // namespace

ProjectReader::ProjectReader(QObject *parent) : QObject(parent)
{
}

ProjectReader::~ProjectReader()
{
    deleteThread();
}

bool ProjectReader::loadSync(const QString &filePath, QString &error)
{
    error.clear();
    mFilePath = filePath;
    mEntries.clear();

    int code = 0;
    ZipArchive zip(zip_open_qt(filePath, ZIP_RDONLY, &code));
    if (!zip) {
        error = errorText(1, 0, code);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (!withinLimits(zip.get(), count)) {
        error = errorText(2, 0, ZIP_ER_MEMORY);
        return false;
    }
    try {
        for (zip_int64_t i = 0; i < count; ++i) {
            QString name;
            QByteArray bytes;
            if (!zip_fread_index_qt(zip.get(), zip_uint64_t(i), &name, &bytes)) {
                error = errorText(2, zip.systemError(), zip.zipError());
                mEntries.clear();
                return false;
            }
            mEntries.insert(name, bytes);
        }
    } catch (const std::bad_alloc &) {
        mEntries.clear();
        error = errorText(2, 0, ZIP_ER_MEMORY);
        return false;
    }
    return true;
}

void ProjectReader::load(const QString &filePath)
{
    mThread.run(this, &ProjectReaderWriter_Worker::processRead, filePath);
}

void ProjectReader::loadFromMemory(const QByteArray &data)
{
    mEntries.clear();
    QDataStream stream(data);
    qint32 magic = 0, version = 0, count = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != ProjectFormat::kMemoryMagic ||
        version != ProjectFormat::kMemoryVersion)
        return;
    stream >> count;
    // Every pair must be complete: the first stream error ends the reading, so a
    // forged count cannot spin, and a damaged form gives nothing rather than a part.
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        QByteArray bytes;
        stream >> name >> bytes;
        if (stream.status() != QDataStream::Ok) {
            mEntries.clear();
            return;
        }
        mEntries.insert(name, bytes);
    }
}

bool ProjectReader::get(const QString &name, QByteArray &data) const
{
    const auto it = mEntries.constFind(name);
    if (it == mEntries.constEnd())
        return false;
    data = it.value();
    return true;
}

bool ProjectReader::get(const QString &name, QVariantMap &map)
{
    const auto it = mEntries.constFind(name);
    if (it == mEntries.constEnd())
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(it.value(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return false;
    map = JsonConverter::jsonToMap(doc.object(), this);
    return true;
}

bool ProjectReader::get(const QString &name, QImage &image) const
{
    const auto it = mEntries.constFind(name);
    if (it == mEntries.constEnd())
        return false;
    image = IMG::LVQ::decodeImage(it.value());
    return true;
}

bool ProjectReader::convertToJson(const QVariant &, QString &, QVariant &)
{
    return false;
}

bool ProjectReader::convertFromJson(const QVariant &value, const QString &typeName, QVariant &result)
{
    const auto it = mEntries.constFind(value.toString());
    if (it == mEntries.constEnd())
        return false;
    if (typeName == QLatin1String("image")) {
        result = IMG::LVQ::decodeImage(it.value());
        return true;
    }
    if (typeName == QLatin1String("bytearray")) {
        result = it.value();
        return true;
    }
    return false;
}

void ProjectReader::deleteThread()
{
    mThread.stop();
}
