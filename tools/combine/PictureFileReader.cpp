#include "PictureFileReader.h"

#include "CoSys.h"
#include "IMGImage.h"

#include <QImageReader>

QList<QImage> PictureFileReader::read(const QString &path, bool *isGif)
{
    const bool gif =
        !IMG::Image::isRawFormat(path) && IMG::Image::formatFromFilePath(path) == QLatin1String("gif");
    if (isGif)
        *isGif = gif;
    if (gif)
        return readGifFrames(path, kMaxFrames, kMaxFrameBytes);
    const QImage image = IMG::Image(path).qImage();
    if (image.isNull())
        return {};
    return {image};
}

QList<QImage> PictureFileReader::readGifFrames(const QString &path, int maxFrames, qint64 maxBytes)
{
    QList<QImage> frames;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setQuality(100);
    const int count = reader.imageCount();
    qint64 bytes = 0;
    for (int i = 0; i < count && frames.size() < maxFrames; ++i) {
        // The next frame is as large as the screen; one that would pass the budget is
        // not decoded at all.
        const QSize size = reader.size();
        if (size.isValid() && bytes + qint64(size.width()) * size.height() * 4 > maxBytes)
            break;
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        bytes += frame.sizeInBytes();
        if (bytes > maxBytes)
            break;
        frames << frame;
    }
    return frames;
}

QImage PictureFileReader::thumbnail(const QImage &image)
{
    return thumbnail(image, CoSys::scaleFactor(nullptr));
}

QImage PictureFileReader::thumbnail(const QImage &image, qreal scaleFactor)
{
    if (image.isNull())
        return QImage();
    const qreal s = qMax<qreal>(1.0, scaleFactor);
    return image.scaled(qRound(120 * s), qRound(90 * s), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
