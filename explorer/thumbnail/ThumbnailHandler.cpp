/*
 * Each load looks up the file's row first and answers from the stored preview when the row is
 * current; otherwise it extracts a picture. For video and audio that takes up to two stages, the
 * base class reader and then a frame grab, and the outcome is written to the database only when
 * the row is in StateMediaLater. Their output pointers may be null, so extracted values are
 * gathered in locals and copied out last.
 */
#include "ThumbnailHandler.h"

#include "FileItem.h"
#include "IMGVideo.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailImage.h"

#include <QFileInfo>

namespace {

// The file's row (found), whether it is current (usable), and its stored preview
// file (empty when the row is not usable or the file has gone).
struct StoredPreview
{
    FileItem item;
    bool found = false;
    bool usable = false;
    QString file;

    // The row waits for the picture of a file of that kind.
    bool isPending(int fileType) const
    {
        // Tests found, not usable: a row that needs an update can still be waiting for its
        // picture.
        return found && item.fileType == fileType && item.thumbnailFlag == ThumbnailImage::StateMediaLater;
    }
};

StoredPreview lookUp(const QString &path)
{
    StoredPreview stored;
    stored.item = FileItem(path);
    ThumbnailDatabase *db = ThumbnailDatabase::instance();
    // A negative imageId counts as no row. A row that needs an update is found but not usable, so
    // its stored preview is not offered.
    stored.found = db->selectDB(stored.item) && stored.item.imageId >= 0;
    stored.usable = stored.found && !stored.item.needsUpdate;
    if (stored.usable) {
        const QString file = db->thumbnailFilePath(stored.item.imageId);
        if (QFileInfo::exists(file))
            stored.file = file;
    }
    return stored;
}

QImage readPreview(const QString &file)
{
    return ThumbnailCache::decodeFile(file);
}

// StateMediaNone passes, being a finished answer that is served as the placeholder. A broken clip
// fails and is extracted again at each load, but isPending() is false for it, so that result is
// not written back.
bool isServed(const StoredPreview &stored)
{
    return stored.usable && stored.item.thumbnailFlag != ThumbnailImage::StateBroken
           && stored.item.thumbnailFlag != ThumbnailImage::StateMediaLater;
}

} // namespace

// The budget is 0x40000 = 262144 pixels, for example 512 x 512 or 1024 x 256.
ThumbnailHandler::ThumbnailHandler() : IMG::ThumbnailHandler(ThumbnailImage::maxPixels())
{
}

QImage ThumbnailHandler::placeholder()
{
    // One pixel rather than a null image, so that callers can tell a clip without a picture from a
    // failed load.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

QImage ThumbnailHandler::loadRaw(const QString &path, QSize *size) const
{
    const StoredPreview stored = lookUp(path);
    if (stored.usable && stored.item.thumbnailFlag != ThumbnailImage::StateBroken && !stored.file.isEmpty()) {
        // The size is the one kept in the row, not that of the preview, which may be smaller.
        if (size)
            *size = QSize(stored.item.width, stored.item.height);
        return readPreview(stored.file);
    }
    return IMG::ThumbnailHandler::loadRaw(path, size);
}

QImage ThumbnailHandler::loadVideo(const QString &path, QSize *size, qint64 *duration) const
{
    const StoredPreview stored = lookUp(path);
    if (isServed(stored)) {
        const bool none = stored.item.thumbnailFlag == ThumbnailImage::StateMediaNone;
        // A clip known to have no picture needs no preview file. A ready row whose file has gone
        // falls through to extraction.
        if (none || !stored.file.isEmpty()) {
            if (size)
                *size = QSize(stored.item.width, stored.item.height);
            if (duration)
                *duration = stored.item.duration;
            return none ? placeholder() : readPreview(stored.file);
        }
    }

    QSize found(-1, -1);
    qint64 length = 0;
    QImage picture = IMG::ThumbnailHandler::loadVideo(path, &found, &length);
    if (picture.isNull()) {
        // The frame grab reads within the budget and reports only what it found.
        found = QSize(-1, -1);
        // Cleared as well, because the length decides below between a broken clip and one that
        // merely has no picture.
        length = 0;
        picture = IMG::Video::grabFrame(path, maxPixels, &found, &length);
    }

    // A picture makes the row ready, whatever the length. Without one, length 0 marks it broken
    // and the null image is returned, while length 12000 is kept with StateMediaNone and the
    // placeholder is returned.
    if (stored.isPending(ThumbnailImage::FileVideo)) {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        if (!picture.isNull()) {
            db->setVideoThumbnail(path, picture, found.width(), found.height(), length, ThumbnailImage::StateReady);
        } else if (length <= 0) {
            db->setVideoThumbnail(path, QImage(), 0, 0, 0, ThumbnailImage::StateBroken);
        } else {
            db->setVideoThumbnail(path, QImage(), 0, 0, length, ThumbnailImage::StateMediaNone);
            picture = placeholder();
        }
    }
    if (size)
        *size = found;
    if (duration)
        *duration = length;
    return picture;
}

QImage ThumbnailHandler::loadAudio(const QString &path, qint64 *duration, bool *ok) const
{
    const StoredPreview stored = lookUp(path);
    if (isServed(stored)) {
        const bool none = stored.item.thumbnailFlag == ThumbnailImage::StateMediaNone;
        if (none || !stored.file.isEmpty()) {
            if (duration)
                *duration = stored.item.duration;
            if (ok)
                *ok = true;
            return none ? placeholder() : readPreview(stored.file);
        }
    }

    qint64 length = 0;
    bool valid = false;
    QImage picture = IMG::ThumbnailHandler::loadAudio(path, &length, &valid);
    // The reader's verdict decides, not its picture: a valid file without a cover skips the grab.
    // After a grab, a positive length alone makes the file valid.
    if (!valid) {
        picture = IMG::Video::grabFrame(path, maxPixels, nullptr, &length);
        valid = length > 0;
    }

    if (stored.isPending(ThumbnailImage::FileAudio)) {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        // The length is tested before the picture, unlike for video: a waiting file with length 0
        // is stored as broken and a cover found for it is dropped. Length 180000 without a cover
        // gives StateMediaNone and the placeholder.
        if (length <= 0) {
            db->setAudioThumbnail(path, QImage(), 0, ThumbnailImage::StateBroken);
            picture = QImage();
        } else if (picture.isNull()) {
            db->setAudioThumbnail(path, QImage(), length, ThumbnailImage::StateMediaNone);
            picture = placeholder();
        } else {
            db->setAudioThumbnail(path, picture, length, ThumbnailImage::StateReady);
        }
    }
    if (duration)
        *duration = length;
    if (ok)
        *ok = valid;
    return picture;
}
