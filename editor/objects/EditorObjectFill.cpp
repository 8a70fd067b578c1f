/*
 * Converts a CoBrush to a QBrush whose own pixels or colour carry the opacity.
 */
#include "EditorObjectFill.h"

#include "CoBrush.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

QBrush EditorObjectFill::brush(CoBrush &fill, const QSizeF &area, const QSizeF &reference, const QTransform &placement)
{
    QBrush q = fill.qBrush(area, reference);
    const int opacity = std::clamp(fill.opacity(), 0, 255);
    if (q.style() == Qt::SolidPattern) {
        QColor c = q.color();
        c.setAlpha(opacity);
        q.setColor(c);
    } else if (opacity < 255 && !q.textureImage().isNull()) {
        // The format has an alpha channel, which DestinationIn scales by opacity / 255: an opaque
        // pixel at opacity 128 ends with alpha 128.
        QImage tile = q.textureImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter fade(&tile);
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fade.fillRect(tile.rect(), QColor(0, 0, 0, opacity));
        fade.end();
        // A brush built from the tile starts with an identity transform, so the old one is carried
        // over.
        const QTransform own = q.transform();
        q = QBrush(tile);
        q.setTransform(own);
    }
    q.setTransform(q.transform() * placement);
    return q;
}
