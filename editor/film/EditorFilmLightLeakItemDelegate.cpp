/*
 * Recovers a light-leak entry from an item's data and draws its thumbnail centred over the cell,
 * doing nothing unless the data is a non-null void pointer to an entry that has a thumbnail.
 */
#include "EditorFilmLightLeakItemDelegate.h"

#include "EditorFilmLightLeakWidget.h"

#include <QPainter>

#include <algorithm>

void EditorFilmLightLeakItemDelegate::drawImage(QPainter *painter, const QString &, const QVariant &data,
                                                const QSize &, const QRect &rect, bool)
{
    if (data.userType() != QMetaType::VoidStar)
        return;
    const auto *info = static_cast<const EditorFilmLightLeakInfo *>(data.value<void *>());
    if (!info || info->thumbnail.isNull())
        return;
    const QImage &thumbnail = info->thumbnail;
    const double cellWidth = rect.right() - rect.left() + 1;
    const double cellHeight = rect.bottom() - rect.top() + 1;
    // The larger ratio covers the cell: a 200x100 thumbnail in a 100x100 cell gives max(0.5, 1.0)
    // = 1.0 and is drawn 200 wide, starting 50 pixels left of the cell.
    const double scale = std::max(cellWidth / thumbnail.width(), cellHeight / thumbnail.height());
    const double drawnWidth = std::max(1.0, thumbnail.width() * scale);
    const double drawnHeight = std::max(1.0, thumbnail.height() * scale);
    const QRectF target(rect.left() + (cellWidth - drawnWidth) * 0.5, rect.top() + (cellHeight - drawnHeight) * 0.5,
                        drawnWidth, drawnHeight);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, thumbnail);
    painter->restore();
}
