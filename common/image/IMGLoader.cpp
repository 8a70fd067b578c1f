#include "IMGLoader.h"

#include "CoSys.h"
#include "IMGDecodeBudget.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGVideo.h"

namespace IMG {

// ---- thumbnail handler

ThumbnailHandler::ThumbnailHandler(unsigned int maxPixels) : maxPixels(maxPixels)
{
}

ThumbnailHandler::~ThumbnailHandler() = default;

QImage ThumbnailHandler::loadRaw(const QString &path, QSize *size) const
{
    // A damaged file gives no preview, as in the thumbnails.
    bool damaged = false;
    const QImage preview = Raw::readThumbnail(path, maxPixels, nullptr, size, nullptr, nullptr, &damaged);
    return damaged ? QImage() : preview;
}

QImage ThumbnailHandler::loadVideo(const QString &path, QSize *size, qint64 *duration) const
{
    return Video::readThumbnail(path, maxPixels, size, duration);
}

QImage ThumbnailHandler::loadAudio(const QString &path, qint64 *duration, bool *valid) const
{
    Q_UNUSED(path)
    Q_UNUSED(duration)
    if (valid)
        *valid = false;
    return QImage();
}

// ---- loader

Loader::Loader(QObject *parent) : QThread(parent)
{
    CoSys::initThreadStackSize(this);
    qRegisterMetaType<IMG::Image>("IMG::Image");
}

Loader::~Loader()
{
    {
        QMutexLocker lock(&mMutex);
        for (LoaderRequest *request : qAsConst(mQueue))
            request->cancelled = true;
        mQuit = true;
        mWake.wakeAll();
    }
    wait();
    qDeleteAll(mQueue);
    mQueue.clear();
}

void Loader::requestImage(const QString &path, const QSize &size, QImage::Format format, int flags)
{
    QMutexLocker lock(&mMutex);
    bool revived = false;
    // The head is being decoded (or is next): a second request for its path is a
    // new decode, so the search starts behind it. A waiting request is taken again
    // only when it asks for the same: the path at another size or with other flags
    // (a fitted copy, then the full size) is a request of its own.
    for (int i = 1; i < mQueue.size(); ++i) {
        const LoaderRequest *waiting = mQueue.at(i);
        if (waiting->path == path && waiting->size == size && waiting->format == format && waiting->flags == flags) {
            mQueue.at(i)->cancelled = false;
            revived = true;
            break;
        }
    }
    if (!revived) {
        auto *request = new LoaderRequest;
        request->path = path;
        request->size = size;
        request->format = format;
        request->flags = flags;
        mQueue.append(request);
    }
    if (isRunning()) {
        mWakePending = true;
        mWake.wakeAll();
    } else {
        start(InheritPriority);
    }
}

void Loader::cancelRequest(const QString &path)
{
    QMutexLocker lock(&mMutex);
    for (LoaderRequest *request : qAsConst(mQueue)) {
        if (request->path == path)
            request->cancelled = true;
    }
}

void Loader::cancelRequestAll()
{
    QMutexLocker lock(&mMutex);
    for (LoaderRequest *request : qAsConst(mQueue))
        request->cancelled = true;
}

void Loader::setThumbnailHandler(ThumbnailHandler *handler)
{
    mHandler = handler;
}

Image Loader::_decode(const LoaderRequest &request) const
{
    Image image = request.image;
    const QString &path = request.path;
    const int flags = request.flags;
    if (Image::isVideoFormat(path)) {
        if ((flags & Image::LoaderVideoPreview) && mHandler) {
            QSize size(-1, -1);
            qint64 duration = 0;
            const QImage picture = mHandler->loadVideo(path, &size, &duration);
            image.readQImage(picture, size);
            image.setDuration(duration);
        }
    } else if (Image::isAudioFormat(path)) {
        if ((flags & Image::LoaderAudioPreview) && mHandler) {
            qint64 duration = 0;
            bool valid = false;
            const QImage picture = mHandler->loadAudio(path, &duration, &valid);
            image.readQImage(picture, QSize(0, 0));
            image.setDuration(duration);
        }
    } else {
        // A large still fitted to the box, any other whole: its header decides.
        QSize box = request.size;
        bool wholePreview = false;
        if ((flags & Image::LoaderFitLarge) && box.isValid() && Image::wholeReadBytes(path) <= kLargeBytes) {
            box = QSize(-1, -1);
            wholePreview = true;
        }
        // What is read to a box is a preview, read within the budget of all of them;
        // so is a HEIF read whole in its place, whose decoder's planes stand beside
        // its picture while it is made, as large as those of the previews it would
        // otherwise be decoded beside (its thumbnail's, the neighbours').
        const bool boxed = box.width() > 0 && box.height() > 0;
        DecodeBudget *budget = boxed || (wholePreview && Sys::format(path) == QLatin1String("raw.heif"))
                                   ? &DecodeBudget::previews()
                                   : nullptr;
        if (((flags & Image::RawByContent) && Raw::isRawFile(path)) || Image::isRawFormat(path)) {
            // The content check comes after the clip checks: it opens the file.
            if (flags & Image::LoaderRawPreview) {
                if (mHandler) {
                    QSize size(-1, -1);
                    const QImage picture = mHandler->loadRaw(path, &size);
                    image.readQImage(picture, size);
                }
            } else {
                image.readFile(path, box, flags, budget);
            }
        } else if ((flags & Image::FitPixelBound) && !box.isValid()) {
            image.readFile(path, unsigned(Image::pixelBound()), flags);
        } else {
            image.readFile(path, box, flags, budget);
        }
    }
    return image;
}

void Loader::run()
{
    while (!mQuit) {
        LoaderRequest job;
        bool have = false;
        {
            QMutexLocker lock(&mMutex);
            while (!mQueue.isEmpty() && mQueue.constFirst()->cancelled)
                delete mQueue.takeFirst();
            if (!mQueue.isEmpty()) {
                job = *mQueue.constFirst();
                have = true;
            }
        }

        if (have && !mQuit) {
            Image image = _decode(job);
            if (!mQuit && job.format != QImage::Format_Invalid && !image.isNull()
                && image.qImage().format() != job.format)
                image.setQImage(image.qImage().convertToFormat(job.format));
            if (!mQuit) {
                bool cancelled = true;
                {
                    QMutexLocker lock(&mMutex);
                    // Only this thread removes requests and new ones go to the tail,
                    // so the head is the request just decoded.
                    if (!mQueue.isEmpty()) {
                        LoaderRequest *head = mQueue.takeFirst();
                        cancelled = head->cancelled;
                        delete head;
                    }
                }
                if (!cancelled)
                    Q_EMIT loaded(job.path, image, image.originalSize());
                continue;
            }
        }

        QMutexLocker lock(&mMutex);
        if (!mQuit && !mWakePending)
            mWake.wait(&mMutex);
        mWakePending = false;
    }
}

} // namespace IMG
