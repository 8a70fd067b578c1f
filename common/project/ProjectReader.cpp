#include "ProjectReader.h"

#include "IMGLVQ.h"
#include "ProjectFormat.h"
#include "ZipUtil.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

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
    _decodeImages(doc.object());
    map = JsonConverter::jsonToMap(doc.object(), this);
    mDecoded.clear();
    return true;
}

void ProjectReader::_decodeImages(const QJsonValue &document)
{
    // The typed values {"_t": "image", "_v": entry} anywhere in the document, the
    // entry's name itself a typed string.
    QStringList names;
    std::vector<QJsonValue> pending{document};
    while (!pending.empty()) {
        const QJsonValue value = pending.back();
        pending.pop_back();
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                pending.push_back(item);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            const QJsonValue inner = object.value(QLatin1String("_v"));
            const QString entry = inner.isObject() ? inner.toObject().value(QLatin1String("_v")).toString()
                                                   : inner.toString();
            if (object.value(QLatin1String("_t")).toString() == QLatin1String("image") && mEntries.contains(entry)) {
                if (!names.contains(entry))
                    names.append(entry);
            } else {
                for (const QJsonValue &item : object)
                    pending.push_back(item);
            }
        }
    }
    if (names.size() < 2)
        return;
    // Several photos (a collage's) decode on as many threads as the machine has.
    std::vector<QImage> images(size_t(names.size()));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < names.size(); i = next++)
            images[size_t(i)] = IMG::LVQ::decodeImage(mEntries.value(names.at(i)));
    };
    const int count = std::min<int>(names.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < names.size(); ++i)
        mDecoded.insert(names.at(i), images[size_t(i)]);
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
        const auto decoded = mDecoded.constFind(value.toString());
        result = decoded != mDecoded.constEnd() ? decoded.value() : IMG::LVQ::decodeImage(it.value());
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
