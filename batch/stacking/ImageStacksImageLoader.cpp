/*
 * Hands out images from a cache and decodes misses on a second thread, with one request in flight
 * at a time. A miss goes to the front of the queue; while current is empty, the front path moves
 * there and travels by signal to the worker, whose reply returns to onLoaded. Queue, cache and
 * current are touched on the loader's own thread alone, so they need no lock.
 */
#include "ImageStacksImageLoader.h"

#include "CoSys.h"
#include "IMGImage.h"

#include <QList>
#include <QPair>
#include <QThread>

struct ImageStacksImageLoader::Private
{
    QString current;
    // Newest first.
    QList<QString> queue;
    // Most recently used first.
    QList<QPair<QString, QImage>> cache;
    QThread thread;
    Worker *worker = nullptr;
};

ImageStacksImageLoader::ImageStacksImageLoader(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    CoSys::initThreadStackSize(&d->thread);
    d->worker = new Worker;
    d->worker->moveToThread(&d->thread);
    connect(&d->thread, &QThread::finished, d->worker, &QObject::deleteLater);
    connect(d->worker, &Worker::loaded, this, &ImageStacksImageLoader::onLoaded);
    connect(this, &ImageStacksImageLoader::requested, d->worker, &Worker::process);
}

ImageStacksImageLoader::~ImageStacksImageLoader()
{
    disconnect(d->worker, nullptr, this, nullptr);
    if (d->thread.isRunning()) {
        d->thread.quit();
        d->thread.wait();
    } else {
        // A thread that never ran emits no finished signal, so the deleteLater connection cannot
        // free the worker here.
        delete d->worker;
    }
    delete d;
}

QImage ImageStacksImageLoader::image(const QString &path, bool request)
{
    if (path.isEmpty())
        return QImage();
    for (int i = 0; i < d->cache.size(); ++i) {
        if (d->cache.at(i).first == path) {
            d->cache.move(i, 0);
            return d->cache.first().second;
        }
    }
    if (!request || path == d->current)
        return QImage();
    const int queued = d->queue.indexOf(path);
    if (queued >= 0) {
        d->queue.move(queued, 0);
        return QImage();
    }
    d->queue.prepend(path);
    if (!d->thread.isRunning())
        d->thread.start(QThread::InheritPriority);
    if (d->current.isEmpty()) {
        d->current = d->queue.takeFirst();
        Q_EMIT requested(d->current);
    }
    return QImage();
}

void ImageStacksImageLoader::onLoaded(const QString &path, const QImage &image)
{
    d->current.clear();
    d->cache.prepend({path, image});
    Q_EMIT loaded(path);
    // A slot on loaded may call image() and start a decode at once, since current is already
    // empty; the second test keeps another path from being sent on top of it.
    if (!d->queue.isEmpty() && d->current.isEmpty()) {
        d->current = d->queue.takeFirst();
        Q_EMIT requested(d->current);
    }
}

void ImageStacksImageLoader::Worker::process(const QString &path)
{
    IMG::Image image;
    image.readFile(path, 0u, 0);
    Q_EMIT loaded(path, image.qImage());
}
