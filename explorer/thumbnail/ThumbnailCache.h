#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class ThumbnailDatabase;

// Decoded, display-sized thumbnails in memory, keyed by the media database's image
// id. A miss queues a decode of the stored thumbnail file and answers a null image
// at once; the cache's own thread decodes, scales and keeps the picture and
// announces it with cached(), so the next paint hits. Both the queued work and the
// kept pictures are bounded by pixels, not by count: the oldest requests and the
// least recently used pictures go first. One cache per process.
class ThumbnailCache : public QThread
{
    Q_OBJECT

public:
    // The bound of both the request and the cache list, in pixels.
    static constexpr qint64 PixelLimit = 20 * 1024 * 1024;
    // What the cache thread agrees to decode: thumbnail files are written by us, but
    // anything may have been put in their place.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    static constexpr int MaxFileSide = 4096;

    // Created on first use (on the GUI thread) with the application object as
    // parent; its thread starts on the first queued request.
    static ThumbnailCache *instance();

    // The cached picture of the id for the box; a larger cached picture serves a
    // smaller box. On a miss, a null image, and with request a decode is queued.
    // A negative id (a file without a row) is always a miss and queues nothing.
    QImage image(qint64 imageId, const QString &filePath, const QSize &size, bool fill, bool request);
    // Drops every picture of the id (after its thumbnail changed).
    void removeCache(qint64 imageId);
    // Adds a picture at the front and trims the list to the pixel bound.
    void insertCache(qint64 imageId, const QSize &fullSize, const QSize &requestedSize, bool fill,
                     const QImage &image);
    // Empties both lists.
    void reset();

    // The size of a picture of fullSize scaled into box: to cover it with fill,
    // else to fit inside; never enlarged.
    static QSize calculateThumbnailSize(const QSize &fullSize, const QSize &box, bool fill);

    // A stored thumbnail file (a JPEG or PNG written by the media database), read by
    // the image layer's reader of its content within the bounds above; null for
    // anything else and for one that decodes damaged.
    static QImage decodeFile(const QString &path);

    // The ids of the queued decodes, newest first, and their pixels.
    QList<qint64> pendingRequests() const;
    qint64 pendingPixels() const;
    qint64 cachedPixels() const;
    // While held, the thread takes no request (so that tests can look at the queue).
    void holdRequests(bool hold);

    ~ThumbnailCache() override;

Q_SIGNALS:
    void cached(qlonglong imageId, QString filePath);

protected:
    void run() override;

private:
    explicit ThumbnailCache(QObject *parent);

    struct Request
    {
        qint64 imageId;
        QString filePath;
        QSize size;
        bool fill;
    };
    struct Entry
    {
        qint64 imageId;
        QSize fullSize;
        QSize requestedSize;
        bool fill;
        QImage image;
    };

    // Both with the mutex held.
    void purgeReqList();
    void purgeCacheList();
    void _stop();
    static void _onApplicationEnd();

    ThumbnailDatabase *mDatabase; // file paths only
    mutable QMutex mMutex;
    QWaitCondition mCondition;
    bool mWakeRequested = false;
    bool mQuitRequested = false;
    bool mHeld = false;
    QList<Request> mRequests; // newest first
    QList<Entry> mEntries;    // most recently used first
    qint64 mPendingPixels = 0;
    qint64 mCachedPixels = 0;

    static ThumbnailCache *mInstance;
    static QMutex mInstanceMutex;
};
