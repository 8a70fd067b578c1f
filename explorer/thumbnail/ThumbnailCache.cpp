/*
 * Serves scaled thumbnails from memory and decodes missing ones on its own thread. image() either
 * finds a picture that is large enough or puts a request at the front of the queue; run() takes
 * it, decodes the stored file, scales it, stores it through insertCache() and emits cached().
 * mMutex guards both lists, their pixel counters and the wake, quit and hold flags. A counter has
 * to change together with its list, since the purge methods go by the counters alone.
 */
#include "ThumbnailCache.h"

#include "CoSys.h"
#include "IMGImage.h"
#include "ThumbnailDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

ThumbnailCache *ThumbnailCache::mInstance = nullptr;
QMutex ThumbnailCache::mInstanceMutex;

namespace {

qint64 pixelsOf(const QSize &size)
{
    // An invalid size such as -1 x -1 counts as 0 pixels. A 256 x 256 picture counts 65536, so 320
    // of them fill PixelLimit exactly.
    return qint64(qMax(0, size.width())) * qint64(qMax(0, size.height()));
}

} // namespace

ThumbnailCache *ThumbnailCache::instance()
{
    QMutexLocker lock(&mInstanceMutex);
    if (!mInstance) {
        // The constructor fetches the database first. Qt runs post routines in reverse order of
        // registration, so this thread is stopped before the database closes.
        mInstance = new ThumbnailCache(QCoreApplication::instance());
        // The thread ends before the application object starts taking Qt down.
        if (QCoreApplication::instance())
            qAddPostRoutine(&ThumbnailCache::_onApplicationEnd);
    }
    return mInstance;
}

void ThumbnailCache::_onApplicationEnd()
{
    if (mInstance)
        mInstance->_stop();
}

ThumbnailCache::ThumbnailCache(QObject *parent)
    : QThread(parent)
    , mDatabase(ThumbnailDatabase::instance())
{
    CoSys::initThreadStackSize(this);
}

ThumbnailCache::~ThumbnailCache()
{
    // A QThread must not be destroyed while it runs.
    _stop();
    QMutexLocker lock(&mInstanceMutex);
    if (mInstance == this)
        mInstance = nullptr;
}

void ThumbnailCache::_stop()
{
    {
        // The flag is set under the mutex, so run() sees it either at the top of its loop or when
        // it wakes. It is not cleared again, which keeps image() from restarting the thread.
        QMutexLocker lock(&mMutex);
        mQuitRequested = true;
        mCondition.wakeAll();
    }
    // Waited for without the mutex, because run() needs it to see the flag and leave. The lists
    // are emptied afterwards, as a decode under way may still add its picture.
    wait();
    QMutexLocker lock(&mMutex);
    mRequests.clear();
    mEntries.clear();
    mPendingPixels = 0;
    mCachedPixels = 0;
}

QSize ThumbnailCache::calculateThumbnailSize(const QSize &fullSize, const QSize &box, bool fill)
{
    if (fullSize.width() <= 0 || fullSize.height() <= 0)
        return QSize(0, 0);
    const double rx = double(box.width()) / double(fullSize.width());
    const double ry = double(box.height()) / double(fullSize.height());
    // 400 x 200 into 100 x 100 has the ratios 0.25 and 0.5: fitting takes 0.25 and gives 100 x 50,
    // fill takes 0.5 and gives 200 x 100. The cap of 1.0 leaves an 80 x 60 picture as it is.
    const double f = qMin(fill ? qMax(rx, ry) : qMin(rx, ry), 1.0);
    return QSize(int(std::floor(fullSize.width() * f)), int(std::floor(fullSize.height() * f)));
}

QImage ThumbnailCache::image(qint64 imageId, const QString &filePath, const QSize &size, bool fill, bool request)
{
    if (imageId < 0)
        return QImage();
    QMutexLocker lock(&mMutex);
    for (int i = 0; i < mEntries.size(); ++i) {
        const Entry &entry = mEntries.at(i);
        if (entry.imageId != imageId)
            continue;
        bool serves = entry.requestedSize == size && entry.fill == fill;
        if (!serves) {
            // Measured against the full size of the stored thumbnail, not the box alone. A 256 x
            // 192 thumbnail kept whole also serves a 512 x 512 box, since no decode could give
            // more.
            const QSize needed = calculateThumbnailSize(entry.fullSize, size, fill);
            serves = entry.image.width() >= needed.width() && entry.image.height() >= needed.height();
        }
        if (serves) {
            mEntries.move(i, 0);
            return mEntries.first().image;
        }
        // Too small for this box, so it makes room for the larger picture.
        mCachedPixels -= pixelsOf(entry.image.size());
        mEntries.removeAt(i);
        break;
    }
    if (!request)
        return QImage();

    // An id is queued once at most: a further request takes over the new box and moves to the
    // front, and the pixel count swaps the old size for the new.
    for (int i = 0; i < mRequests.size(); ++i) {
        Request &queued = mRequests[i];
        if (queued.imageId != imageId)
            continue;
        mPendingPixels -= pixelsOf(queued.size);
        queued.size = size;
        queued.fill = fill;
        queued.filePath = filePath;
        mPendingPixels += pixelsOf(size);
        mRequests.move(i, 0);
        return QImage();
    }
    mRequests.prepend(Request{imageId, filePath, size, fill});
    mPendingPixels += pixelsOf(size);
    purgeReqList();
    if (isRunning()) {
        // The flag keeps a wake-up that comes while the thread is not waiting; the condition alone
        // would lose it.
        mWakeRequested = true;
        mCondition.wakeOne();
    } else if (!mQuitRequested) {
        start(QThread::InheritPriority);
    }
    return QImage();
}

void ThumbnailCache::removeCache(qint64 imageId)
{
    if (imageId < 0)
        return;
    QMutexLocker lock(&mMutex);
    // Backwards, so that a removal does not shift entries still to be visited.
    for (int i = mEntries.size() - 1; i >= 0; --i) {
        if (mEntries.at(i).imageId == imageId) {
            mCachedPixels -= pixelsOf(mEntries.at(i).image.size());
            mEntries.removeAt(i);
        }
    }
}

void ThumbnailCache::insertCache(qint64 imageId, const QSize &fullSize, const QSize &requestedSize, bool fill,
                                 const QImage &image)
{
    QMutexLocker lock(&mMutex);
    mEntries.prepend(Entry{imageId, fullSize, requestedSize, fill, image});
    mCachedPixels += pixelsOf(image.size());
    purgeCacheList();
}

void ThumbnailCache::reset()
{
    QMutexLocker lock(&mMutex);
    mRequests.clear();
    mEntries.clear();
    mPendingPixels = 0;
    mCachedPixels = 0;
}

void ThumbnailCache::purgeReqList()
{
    // Trims from the old end. A single request above the limit goes as well, leaving the queue
    // empty.
    while (!mRequests.isEmpty() && mPendingPixels > PixelLimit) {
        mPendingPixels -= pixelsOf(mRequests.last().size);
        mRequests.removeLast();
    }
}

void ThumbnailCache::purgeCacheList()
{
    while (!mEntries.isEmpty() && mCachedPixels > PixelLimit) {
        mCachedPixels -= pixelsOf(mEntries.last().image.size());
        mEntries.removeLast();
    }
}

QList<qint64> ThumbnailCache::pendingRequests() const
{
    QMutexLocker lock(&mMutex);
    QList<qint64> ids;
    for (const Request &request : mRequests)
        ids.append(request.imageId);
    return ids;
}

qint64 ThumbnailCache::pendingPixels() const
{
    QMutexLocker lock(&mMutex);
    return mPendingPixels;
}

qint64 ThumbnailCache::cachedPixels() const
{
    QMutexLocker lock(&mMutex);
    return mCachedPixels;
}

void ThumbnailCache::holdRequests(bool hold)
{
    QMutexLocker lock(&mMutex);
    mHeld = hold;
    if (!hold) {
        mWakeRequested = true;
        mCondition.wakeOne();
    }
}

QImage ThumbnailCache::decodeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return QImage();
    // The dimensions are checked before the pixels are decoded. At the limit a picture has 4096 x
    // 4096 pixels, 64 MiB at four bytes each.
    const QSize size = IMG::Image::_streamSize(&file);
    if (!size.isValid() || size.width() > MaxFileSide || size.height() > MaxFileSide)
        return QImage();
    QString format;
    QSize stored;
    IMG::Image::ImageType type = IMG::Image::Normal;
    int count = 1;
    QImage image;
    bool damaged = false;
    IMG::Image::_readImage(&file, QSize(), 0, &format, &stored, &type, &count, &image, IMG::Image::KeepJpegColors,
                           &damaged);
    return damaged ? QImage() : image;
}

void ThumbnailCache::run()
{
    for (;;) {
        Request request{-1, QString(), QSize(), false};
        {
            QMutexLocker lock(&mMutex);
            if (mQuitRequested)
                return;
            if (mHeld || mRequests.isEmpty()) {
                // A wake-up noted earlier skips the wait; either way the loop starts over and
                // tests all conditions again.
                if (!mWakeRequested)
                    mCondition.wait(&mMutex);
                mWakeRequested = false;
                continue;
            }
            // Newest first: the rows painted now before those scrolled away.
            request = mRequests.takeFirst();
            mPendingPixels -= pixelsOf(request.size);
        }
        // Decoding and scaling run without the mutex, so image() does not have to wait for them.
        QImage picture = decodeFile(mDatabase->thumbnailFilePath(request.imageId));
        // No signal for a failed decode; the request is gone, and a later image() call may queue
        // it again.
        if (picture.isNull())
            continue;
        const QSize fullSize = picture.size();
        const QSize scaled = calculateThumbnailSize(fullSize, request.size, request.fill);
        // A very flat picture can round down to nothing: 5000 x 10 into 100 x 100 gives 100 x 0.
        // It is kept unscaled then.
        if (scaled != fullSize && !scaled.isEmpty())
            picture = picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        insertCache(request.imageId, fullSize, request.size, request.fill, picture);
        // Emitted after the insert and without the mutex, so a receiver that calls image() finds
        // the picture.
        emit cached(request.imageId, request.filePath);
    }
}
