/*
 * Recolours the dirt pictures while painting, by the tab's flag as it stands at that moment, so a
 * colour change needs only a repaint.
 */
#include "EditorFilmDirtItemDelegate.h"

#include <QPainter>

EditorFilmDirtItemDelegate::EditorFilmDirtItemDelegate()
    : CoImageListFileItemDelegate(QList<QString>())
{
}

QImage EditorFilmDirtItemDelegate::lighten(const QImage &picture, bool black)
{
    if (picture.isNull())
        return picture;
    // The loop below reads and writes whole QRgb values, which needs 32-bit pixels with colours
    // not premultiplied by alpha.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Channel 0 becomes 128 and 255 stays 255; inverted for black dirt, these turn into
            // 127 and 0.
            line[x] = qRgba(int(qRed(p) / 255.0 * 127 + 128), int(qGreen(p) / 255.0 * 127 + 128),
                            int(qBlue(p) / 255.0 * 127 + 128), 255);
        }
    }
    if (black)
        image.invertPixels(QImage::InvertRgb);
    return image;
}

void EditorFilmDirtItemDelegate::drawImage(QPainter *painter, const QString &path, const QVariant &userData,
                                           const QSize &size, const QRect &rect, bool)
{
    // Data of another type or a null pointer counts as not black.
    const bool *flag = userData.userType() == QMetaType::VoidStar ? static_cast<const bool *>(userData.value<void *>())
                                                                   : nullptr;
    const bool black = flag && *flag;
    const QImage picture = path.isEmpty() ? noneImage() : lighten(loadImage(path, size), black);
    if (picture.isNull())
        return;
    painter->drawImage(QRectF(rect), picture, QRectF(picture.rect()));
}
