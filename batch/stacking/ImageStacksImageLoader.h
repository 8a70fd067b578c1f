#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Decodes the stacking picker's files on a thread of its own, one at a time, the
// newest request first, and keeps every decoded image (a file that cannot be
// decoded as a null image) for the loader's lifetime. Lives on the GUI thread.
class ImageStacksImageLoader : public QObject
{
    Q_OBJECT

public:
    explicit ImageStacksImageLoader(QObject *parent = nullptr);
    // Waits for the decode in progress; queued requests are dropped unannounced.
    ~ImageStacksImageLoader() override;

    // The cached image of path (which becomes the most recent), else a null image;
    // with request, an uncached path is queued for decoding.
    QImage image(const QString &path, bool request);

    class Worker;

Q_SIGNALS:
    // The path's image (null when it could not be decoded) is in the cache.
    void loaded(const QString &path);
    // The path the worker decodes next.
    void requested(const QString &path);

private Q_SLOTS:
    void onLoaded(const QString &path, const QImage &image);

private:
    struct Private;
    Private *d;
};

// Decodes one file at a time on the loader's thread.
class ImageStacksImageLoader::Worker : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void process(const QString &path);

Q_SIGNALS:
    void loaded(const QString &path, const QImage &image);
};
