/*
 * Gives access by name to the entries of a project, taken from an archive file or from a block of
 * memory. A load comes first and drops what an earlier one left; file entries are then inflated at
 * their first request and cached, while the memory form fills the cache at once. For a variant
 * map, the pictures it refers to are decoded beforehand, in parallel and within a pixel budget,
 * and the JSON conversion then calls back into this object to fetch them.
 */
#include "ProjectReader.h"

#include "CoParallel.h"
#include "IMGLVQ.h"
#include "IMGLVQArchive.h"
#include "ProjectFormat.h"
#include "ZipUtil.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using ProjectFormat::errorText;

namespace {
// The pixels a picture entry decodes to, from its header alone; 0 for what does not
// decode.
qint64 declaredPixels(const QByteArray &bytes)
{
    // The width is widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit
    // int holds.
    const QSize size = IMG::LVQ::imageSize(bytes);
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}
} // namespace

ProjectReader::ProjectReader(QObject *parent) : QObject(parent)
{
}

ProjectReader::~ProjectReader()
{
    // The worker is started with a pointer to this object, so it is stopped before the members go
    // away.
    deleteThread();
}

// The old contents go first, so a failed load leaves an empty reader and not the previous project.
// The new archive stays local until it has opened. error is empty on success; otherwise its first
// code is 1 when the archive did not open and 2 when it was too large or damaged.
bool ProjectReader::loadSync(const QString &filePath, QString &error)
{
    error.clear();
    mFilePath = filePath;
    mEntries.clear();
    mUnread.clear();
    mArchive.reset();
    mSourceSize = 0;

    auto archive = std::make_unique<IMG::LVQ::Archive>();
    switch (archive->open(filePath)) {
    case IMG::LVQ::Archive::Opened:
        break;
    case IMG::LVQ::Archive::NotOpened:
        error = errorText(1, 0, archive->openError());
        return false;
    case IMG::LVQ::Archive::TooLarge:
        error = tr("error/projecttoolarge") + QLatin1Char(' ') + errorText(2, 0, ZIP_ER_MEMORY);
        return false;
    case IMG::LVQ::Archive::Damaged:
        error = errorText(2, archive->systemError(), archive->zipError());
        return false;
    }
    // Only the names now: an entry is inflated when it is asked for.
    for (auto it = archive->entries().cbegin(); it != archive->entries().cend(); ++it)
        mUnread.insert(it.key());
    mSourceSize = archive->fileSize();
    mArchive = std::move(archive);
    return true;
}

// The lock is held through the read as well, so two threads asking at once neither use the archive
// together nor inflate an entry twice. *bytes is left alone on failure.
bool ProjectReader::_entry(const QString &name, QByteArray *bytes) const
{
    QMutexLocker lock(&mArchiveLock);
    const auto read = mEntries.constFind(name);
    if (read != mEntries.constEnd()) {
        *bytes = read.value();
        return true;
    }
    const auto unread = mUnread.constFind(name);
    if (unread == mUnread.constEnd() || !mArchive)
        return false;
    // The name goes before the read is tried, so an entry that fails once is not tried again and
    // disappears from names().
    mUnread.erase(unread);
    QByteArray data;
    if (!mArchive->read(name, &data))
        return false;
    mEntries.insert(name, data);
    *bytes = data;
    return true;
}

QStringList ProjectReader::names() const
{
    QMutexLocker lock(&mArchiveLock);
    QStringList all = mEntries.keys();
    for (const QString &name : mUnread)
        if (!mEntries.contains(name))
            all.append(name);
    return all;
}

void ProjectReader::load(const QString &filePath)
{
    mThread.run(this, &ProjectReaderWriter_Worker::processRead, filePath);
}

// A wrong magic number or version leaves the reader empty, and no error is reported. When a name
// occurs twice, the later pair replaces the earlier one.
void ProjectReader::loadFromMemory(const QByteArray &data)
{
    mEntries.clear();
    mUnread.clear();
    mArchive.reset();
    // The pixel budget is worked out from this size, so it must be set for the memory form too.
    mSourceSize = data.size();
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
    return _entry(name, &data);
}

// Returns false for a missing entry, for text that is not JSON and for pictures over the budget;
// mLastError is set for the last case alone. map changes on success only.
bool ProjectReader::get(const QString &name, QVariantMap &map)
{
    mLastError.clear();
    QByteArray text;
    if (!_entry(name, &text))
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return false;
    // Decoding goes before the conversion, which asks for pictures one at a time through
    // convertFromJson and would otherwise decode them one after another.
    const bool decoded = _decodeImages(doc.object());
    if (decoded)
        map = JsonConverter::jsonToMap(doc.object(), this);
    // The decoded pictures serve this one conversion; clearing them on both outcomes frees their
    // memory and keeps them out of the next call.
    mDecoded.clear();
    return decoded;
}

bool ProjectReader::_decodeImages(const QJsonValue &document)
{
    // The typed values {"_t": "image", "_v": entry} anywhere in the document, the
    // entry's name itself a typed string.
    QStringList names;
    // An explicit stack takes the place of recursion. The order of the visits does not matter,
    // since the results are stored by name.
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
            // An image whose entry does not exist is searched like any other object and adds no
            // name.
            if (object.value(QLatin1String("_t")).toString() == QLatin1String("image") && _contains(entry)) {
                if (!names.contains(entry))
                    names.append(entry);
            } else {
                for (const QJsonValue &item : object)
                    pending.push_back(item);
            }
        }
    }
    std::vector<QImage> images;
    if (!_decodePictures(names, &images))
        return false;
    for (int i = 0; i < names.size(); ++i)
        mDecoded.insert(names.at(i), images[size_t(i)]);
    return true;
}

// Works in two passes. The first fetches the bytes and adds up the sizes on the calling thread,
// stopping at the picture that passes the budget. The second decodes, and its threads touch no
// members: each writes the image at its own index, so the vector needs no lock.
bool ProjectReader::_decodePictures(const QStringList &names, std::vector<QImage> *images)
{
    // What each picture decodes to, from its header, before any pixel is made.
    std::vector<QByteArray> bytes(size_t(names.size()));
    std::vector<qint64> pixels(size_t(names.size()));
    const qint64 budget = pixelBudget();
    qint64 total = 0;
    for (int i = 0; i < names.size(); ++i) {
        _entry(names.at(i), &bytes[size_t(i)]);
        pixels[size_t(i)] = declaredPixels(bytes[size_t(i)]);
        total += pixels[size_t(i)];
        if (total > budget) {
            // The message gives the budget in whole millions of pixels: 250,000,000 shows as 250.
            mLastError = tr("error/projectpixels").arg(budget / 1000000);
            return false;
        }
    }
    // Several photos (a collage's, the editor's states) decode on as many threads as
    // the machine has, as long as the pictures being decoded at once stay within
    // kParallelPixels; a picture that would pass it waits until the others are done.
    images->assign(size_t(names.size()), QImage());
    std::mutex lock;
    std::condition_variable freed;
    qint64 inFlight = 0;
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < names.size(); i = next++) {
            const qint64 need = pixels[size_t(i)];
            {
                std::unique_lock<std::mutex> guard(lock);
                // The first condition lets a picture larger than the whole limit run alone;
                // without it, it would wait forever. If the limit were 100 with 70 in flight, a
                // need of 40 would wait and a need of 30 would start.
                freed.wait(guard, [&] { return inFlight == 0 || inFlight + need <= kParallelPixels; });
                inFlight += need;
            }
            (*images)[size_t(i)] = IMG::LVQ::decodeImage(bytes[size_t(i)]);
            {
                std::lock_guard<std::mutex> guard(lock);
                inFlight -= need;
            }
            // All waiters are woken because their needs differ: the room just freed may suit one
            // and not another.
            freed.notify_all();
        }
    };
    // The calling thread works too, so 5 pictures on 4 cores start 3 threads. With no names, none
    // is started and work() returns at once.
    const int count = std::min<int>(names.size(), CoParallel::usableCores());
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must all end before it returns.
    for (std::thread &thread : threads)
        thread.join();
    return true;
}

bool ProjectReader::get(const QStringList &names, QVector<QImage> &images)
{
    mLastError.clear();
    // Each entry once, however often it is named.
    QStringList unique;
    for (const QString &name : names)
        if (!unique.contains(name))
            unique.append(name);
    std::vector<QImage> decoded;
    if (!_decodePictures(unique, &decoded))
        return false;
    images.clear();
    images.reserve(names.size());
    // Restores the caller's order and repeats: for a, b, a the two decoded pictures are taken as
    // 0, 1, 0.
    for (const QString &name : names)
        images.append(decoded[size_t(unique.indexOf(name))]);
    return true;
}

qint64 ProjectReader::pixelBudget() const
{
    return IMG::LVQ::pixelBudget(mSourceSize);
}

// True means that the entry's bytes were found; the outcome of the decoding is not checked here.
// The budget applies to this one picture.
bool ProjectReader::get(const QString &name, QImage &image) const
{
    QByteArray bytes;
    if (!_entry(name, &bytes))
        return false;
    image = IMG::LVQ::decodeImage(bytes, pixelBudget());
    return true;
}

// This class only reads, so it declines every value offered for writing.
bool ProjectReader::convertToJson(const QVariant &, QString &, QVariant &)
{
    return false;
}

// Called by JsonConverter for type names it does not know; value is the entry's name. On false the
// converter logs a warning and puts an invalid variant in the map.
bool ProjectReader::convertFromJson(const QVariant &value, const QString &typeName, QVariant &result)
{
    if (typeName != QLatin1String("image") && typeName != QLatin1String("bytearray"))
        return false;
    QByteArray bytes;
    if (!_entry(value.toString(), &bytes))
        return false;
    if (typeName == QLatin1String("image")) {
        const auto decoded = mDecoded.constFind(value.toString());
        // A picture that was not decoded beforehand is decoded here, with the budget applied to it
        // alone.
        result = decoded != mDecoded.constEnd() ? decoded.value() : IMG::LVQ::decodeImage(bytes, pixelBudget());
        return true;
    }
    result = bytes;
    return true;
}

void ProjectReader::deleteThread()
{
    mThread.stop();
}
