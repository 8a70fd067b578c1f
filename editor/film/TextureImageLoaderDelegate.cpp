/*
 * Cuts a cell-sized piece from the corner of a texture file without scaling it, and gives a null
 * image when a size limit or the read fails.
 */
#include "TextureImageLoaderDelegate.h"

#include <QImageReader>

QImage TextureImageLoaderDelegate::process(const QString &path, const QSize &size, int aspectMode)
{
    if (size.isEmpty() || size.width() > CoImageLoader::kMaxSide || size.height() > CoImageLoader::kMaxSide)
        return QImage();
    QImageReader reader(path);
    // The size is asked for before decoding, so an oversized file is refused before its pixels are
    // read; a format that reports no size is refused too.
    const QSize source = reader.size();
    if (!source.isValid() || qint64(source.width()) * source.height() > CoImageLoader::kMaxSourcePixels)
        return QImage();
    const QImage picture = reader.read();
    if (picture.isNull())
        return picture;
    QSize cut = size;
    if (aspectMode == Qt::KeepAspectRatio || aspectMode == Qt::KeepAspectRatioByExpanding) {
        // For a 400x200 texture and a 100x100 cell, fitting gives 100x50 and expanding 200x100,
        // which is why the limits are checked again.
        const QSizeF scaled = QSizeF(picture.size()).scaled(QSizeF(size), Qt::AspectRatioMode(aspectMode));
        cut = QSize(qRound(scaled.width()), qRound(scaled.height()));
        if (cut.isEmpty() || cut.width() > CoImageLoader::kMaxSide || cut.height() > CoImageLoader::kMaxSide)
            return QImage();
    }
    // Converted first, so that the part beyond the picture is transparent whatever the file's format.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(QRect(QPoint(0, 0), cut));
}
