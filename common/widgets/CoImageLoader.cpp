/*
 * Keeps two newest-first lists, finished images and waiting requests, and hands the worker one
 * request at a time. A miss in image() queues the request; _sendNext() makes it current and emits
 * requested, which reaches process() on the worker thread. The worker's loaded signal comes back
 * to onLoaded(), which stores the result and sends the next request. Requests and images cross
 * threads through queued signals, so the lists need no lock.
 */
#include "CoImageLoader.h"

#include "CoSys.h"

#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

// Reads and scales the requested images on the loader's thread.
class CoImageLoaderWorker : public QObject
{
    Q_OBJECT
public:
    ~CoImageLoaderWorker() override { delete mDelegate; }
    void setDelegate(CoImageLoaderDelegate *delegate)
    {
        delete mDelegate;
        mDelegate = delegate;
    }

public Q_SLOTS:
    void process(QString path, QSize size, int aspectMode)
    {
        QImage image;
        if (mDelegate)
            image = mDelegate->process(path, size, aspectMode);
        else
            image = CoImageLoader::readScaled(path, size, aspectMode);
        Q_EMIT loaded(path, image, size, aspectMode);
    }

Q_SIGNALS:
    void loaded(QString path, QImage image, QSize reqSize, int aspectMode);

private:
    CoImageLoaderDelegate *mDelegate = nullptr;
};

namespace {

bool keepsAspect(int mode)
{
    return mode == Qt::KeepAspectRatio || mode == Qt::KeepAspectRatioByExpanding;
}

// Fits from into to: 200x100 into 64x64 gives 64x32 with KeepAspectRatio and 128x64 with
// KeepAspectRatioByExpanding, so the result can exceed the requested size.
QSize roundedScaled(const QSizeF &from, const QSize &to, int mode)
{
    const QSizeF s = from.scaled(QSizeF(to), Qt::AspectRatioMode(mode));
    return QSize(qRound(s.width()), qRound(s.height()));
}

bool tooLarge(const QSize &s)
{
    return s.width() > CoImageLoader::kMaxSide || s.height() > CoImageLoader::kMaxSide;
}

} // namespace

CoImageLoaderDelegate::~CoImageLoaderDelegate() = default;

class CoImageLoaderPrivate
{
public:
    // Bounds the queue and the cache separately; zero or less means no bound.
    int limit = -1;
    // An empty path means the worker is idle; size and mode may still hold the last request's
    // values.
    CoImageLoaderRequest current{QString(), QSize(-1, -1), Qt::IgnoreAspectRatio};
    QList<CoImageLoaderRequest> queue;
    QList<CoImageLoaderCacheEntry> cache;
    QThread *thread = nullptr;
    CoImageLoaderWorker *worker = nullptr;
};

CoImageLoader::CoImageLoader(QObject *parent)
    : QObject(parent)
    , d(new CoImageLoaderPrivate)
{
    qRegisterMetaType<QImage>("QImage");
    qRegisterMetaType<QSize>("QSize");
    d->thread = new QThread;
    CoSys::initThreadStackSize(d->thread);
    d->worker = new CoImageLoaderWorker;
    d->worker->moveToThread(d->thread);
    connect(d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    connect(d->worker, &CoImageLoaderWorker::loaded, this, &CoImageLoader::onLoaded);
    connect(this, &CoImageLoader::requested, d->worker, &CoImageLoaderWorker::process);
}

CoImageLoader::~CoImageLoader()
{
    // wait() blocks until an image in progress is done. The finished connection has the worker
    // deleted on its own thread.
    if (d->thread->isRunning()) {
        d->thread->quit();
        d->thread->wait();
    } else {
        // The thread never ran, so nothing will delete the worker for us.
        delete d->worker;
    }
    delete d->thread;
    delete d;
}

int CoImageLoader::cacheSize() const { return d->limit; }
// Takes effect at the next insertion; lists that are already longer are not cut here.
void CoImageLoader::setCacheSize(int size) { d->limit = size; }

void CoImageLoader::setDelegate(CoImageLoaderDelegate *delegate)
{
    d->worker->setDelegate(delegate);
}

bool CoImageLoader::isBusy() const { return !d->current.path.isEmpty(); }
QList<CoImageLoaderRequest> CoImageLoader::pendingRequests() const { return d->queue; }
int CoImageLoader::cachedCount() const { return d->cache.size(); }

QImage CoImageLoader::image(const QString &path, const QSize &size, Qt::AspectRatioMode mode, bool load)
{
    if (path.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    for (int i = 0; i < d->cache.size(); ++i) {
        const CoImageLoaderCacheEntry &e = d->cache.at(i);
        if (e.path == path && e.size == size && e.aspectMode == mode) {
            // Marks the entry as most recently used. After the move e may no longer refer to it,
            // so the image is read from first().
            d->cache.move(i, 0);
            return d->cache.first().image;
        }
    }
    if (!load)
        return QImage();
    // This very picture is already being made; onLoaded() will announce it.
    if (d->current.path == path && d->current.size == size && d->current.aspectMode == mode)
        return QImage();
    bool queued = false;
    for (int i = 0; i < d->queue.size(); ++i) {
        // One waiting request per path: a new size or mode replaces the old one, and the request
        // moves to the front.
        if (d->queue.at(i).path == path) {
            d->queue[i].size = size;
            d->queue[i].aspectMode = mode;
            d->queue.move(i, 0);
            queued = true;
            break;
        }
    }
    if (!queued) {
        // With a limit of 2 and B, A waiting, adding C leaves C, B. A is dropped without a signal
        // and is loaded only if it is asked for again.
        d->queue.prepend(CoImageLoaderRequest{path, size, mode});
        if (d->limit > 0)
            while (d->queue.size() > d->limit)
                d->queue.removeLast();
    }
    if (!d->thread->isRunning())
        d->thread->start(QThread::InheritPriority);
    if (d->current.path.isEmpty())
        _sendNext();
    return QImage();
}

void CoImageLoader::_sendNext()
{
    if (d->queue.isEmpty())
        return;
    d->current = d->queue.takeFirst();
    Q_EMIT requested(d->current.path, d->current.size, d->current.aspectMode);
}

void CoImageLoader::onLoaded(QString path, QImage image, QSize reqSize, int aspectMode)
{
    d->current.path.clear();
    // A null image is stored too, so a file that failed is not read again while its entry lasts.
    d->cache.prepend(CoImageLoaderCacheEntry{path, image, reqSize, aspectMode});
    if (d->limit > 0)
        while (d->cache.size() > d->limit)
            d->cache.removeLast();
    Q_EMIT loaded(path);
    _sendNext();
}

QImage CoImageLoader::renderSvg(QSvgRenderer &renderer, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(0);
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setClipRect(QRect(QPoint(0, 0), size));
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

QImage CoImageLoader::readScaled(const QString &path, const QSize &size, int aspectMode)
{
    if (path.isEmpty() || size.isEmpty() || tooLarge(size))
        return QImage();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        QSize out = size;
        if (keepsAspect(aspectMode))
            out = roundedScaled(renderer.viewBoxF().size(), size, aspectMode);
        // Expanding can push a side past the limit although the request was within it: a 100x1
        // drawing covering 200x200 needs 20000x200.
        if (out.isEmpty() || tooLarge(out))
            return QImage();
        return renderSvg(renderer, out);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Asked before the pixels are decoded, so a huge picture is refused early; 12000x10000 is just
    // allowed. The 64-bit product keeps long sides from overflowing. When no size is reported, the
    // test is skipped.
    const QSize source = reader.size();
    if (source.isValid() && qint64(source.width()) * source.height() > kMaxSourcePixels)
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (keepsAspect(aspectMode)) {
        const QSize target = roundedScaled(QSizeF(image.size()), size, aspectMode);
        if (tooLarge(target))
            return QImage();
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

#include "CoImageLoader.moc"
