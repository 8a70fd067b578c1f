#pragma once

#include "IMGImage.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace IMG {

// Hook through which a loader turns camera raw, video and audio files into preview
// pictures. The defaults read the raw file's stored preview and a still of the
// video within the pixel budget; audio has no picture. Overrides run on the
// loader's thread.
class ThumbnailHandler
{
public:
    explicit ThumbnailHandler(unsigned int maxPixels);
    virtual ~ThumbnailHandler();

    virtual QImage loadRaw(const QString &path, QSize *size) const;
    virtual QImage loadVideo(const QString &path, QSize *size, qint64 *duration) const;
    virtual QImage loadAudio(const QString &path, qint64 *duration, bool *valid) const;

    unsigned int maxPixels;
};

// One queued request.
struct LoaderRequest
{
    QString path;
    Image image;
    QSize size;
    QImage::Format format = QImage::Format_Invalid; // Format_Invalid keeps the decoded format
    int flags = 0;
    bool cancelled = false;
};

// Decodes images on one worker thread for one owner: requests are queued, may be
// cancelled, and each finished image that was not cancelled arrives through
// loaded() (queued to receivers on other threads). The thread starts with the
// first request and lives until the loader is destroyed. A request with a box reads
// the picture reduced while it decodes (Image::_readImage), as every reduced
// picture of the program is read, within their one budget
// (DecodeBudget::previews()): one that no decode of fits it comes back refused
// (Image::isTooLargeToPreview()).
class Loader : public QThread
{
    Q_OBJECT

public:
    // Stills whose whole read holds more than this, a picture of 64 megapixels, are
    // read fitted under Image::LoaderFitLarge.
    static constexpr qint64 kLargeBytes = qint64(4) << 26;

    explicit Loader(QObject *parent = nullptr);
    ~Loader() override;

    // Queues a request. A path already waiting behind the one being decoded is not
    // queued again: that request is revived instead (keeping its size, format and
    // flags). The request being decoded is never matched.
    void requestImage(const QString &path, const QSize &size, QImage::Format format, int flags);
    void cancelRequest(const QString &path);
    void cancelRequestAll();
    // Not owned; set once, before the first request.
    void setThumbnailHandler(ThumbnailHandler *handler);

Q_SIGNALS:
    void loaded(QString filePath, IMG::Image image, QSize size);

protected:
    void run() override;

private:
    Image _decode(const LoaderRequest &request) const;

    QMutex mMutex;
    QWaitCondition mWake;
    bool mWakePending = false;
    std::atomic<bool> mQuit{false};
    QList<LoaderRequest *> mQueue;
    ThumbnailHandler *mHandler = nullptr;
};

} // namespace IMG
