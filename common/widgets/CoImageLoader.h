#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

// Produces the picture for a path, a requested size and an aspect mode in place
// of the built-in reading; called on the loader's worker thread.
class CoImageLoaderDelegate
{
public:
    virtual ~CoImageLoaderDelegate();
    virtual QImage process(const QString &path, const QSize &size, int aspectMode) = 0;
};

struct CoImageLoaderRequest {
    QString path;
    QSize size;
    int aspectMode = Qt::IgnoreAspectRatio;
};

struct CoImageLoaderCacheEntry {
    QString path;
    QImage image;
    QSize size;
    int aspectMode = Qt::IgnoreAspectRatio;
};

class CoImageLoaderPrivate;
class QSvgRenderer;

// Loads and scales images for item views without blocking the GUI thread: answers
// from its cache of scaled images or queues the request (newest first) for its one
// worker thread, and tells the view through loaded(path) when to ask again.
class CoImageLoader : public QObject
{
    Q_OBJECT

public:
    explicit CoImageLoader(QObject *parent = nullptr);
    ~CoImageLoader() override;

    int cacheSize() const;
    void setCacheSize(int size);
    // Call before the first request; the loader's worker owns the delegate.
    void setDelegate(CoImageLoaderDelegate *delegate);

    QImage image(const QString &path, const QSize &size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio,
                 bool load = true);

    // The state, for views that want to know and for tests.
    bool isBusy() const;
    QList<CoImageLoaderRequest> pendingRequests() const;
    int cachedCount() const;

    // The built-in reading and scaling of one file (what the worker does without a
    // delegate); a null image when the file cannot be read or is too large.
    static QImage readScaled(const QString &path, const QSize &size, int aspectMode);
    // A drawing stretched over a transparent image of size (left transparent when
    // the drawing is invalid); null when the image cannot be allocated.
    static QImage renderSvg(QSvgRenderer &renderer, const QSize &size);
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxSourcePixels = 120 * 1000 * 1000;

Q_SIGNALS:
    void loaded(QString path);
    void requested(QString path, QSize size, int aspectMode);

private Q_SLOTS:
    void onLoaded(QString path, QImage image, QSize reqSize, int aspectMode);

private:
    void _sendNext();
    CoImageLoaderPrivate *d;
};
