/*
 * Fills a cell with its entry's thumbnail, read through the item's pointer at each paint, so a new
 * thumbnail needs only a repaint to show.
 */
#include "EditorFilmCurveItemDelegate.h"

#include "EditorFilmCurveWidget.h"

#include <QPainter>

#include <algorithm>

void EditorFilmCurveItemDelegate::drawImage(QPainter *painter, const QString &, const QVariant &data, const QSize &,
                                            const QRect &rect, bool)
{
    if (data.userType() != QMetaType::VoidStar)
        return;
    const auto *info = static_cast<const EditorFilmCurveInfo *>(data.value<void *>());
    if (!info || info->thumbnail.isNull())
        return;
    const QImage &thumbnail = info->thumbnail;
    // The larger ratio wins: a 200 x 100 thumbnail in a 100 x 100 cell gets scale 1 and starts 50
    // pixels left of the cell, so the clip cuts 50 off either side.
    const double scale = std::max(double(rect.width()) / thumbnail.width(), double(rect.height()) / thumbnail.height());
    const QSizeF scaled(std::max(1.0, thumbnail.width() * scale), std::max(1.0, thumbnail.height() * scale));
    const QRectF target(rect.x() + (rect.width() - scaled.width()) * 0.5,
                        rect.y() + (rect.height() - scaled.height()) * 0.5, scaled.width(), scaled.height());
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, thumbnail);
    painter->restore();
}
