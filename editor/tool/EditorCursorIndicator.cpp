/*
 * Draws a theme picture at a fixed logical size settled once in the constructor; boundingRect()
 * derives its rectangle from that size and paint() scales the pixmap into it.
 */
#include "EditorCursorIndicator.h"

#include "CoResource.h"

#include <QImageReader>
#include <QPainter>

EditorCursorIndicator::EditorCursorIndicator(const QString &iconName, QGraphicsItem *parent) : QGraphicsItem(parent)
{
    const QString file = iconName + QStringLiteral(".png");
    // The single-resolution picture gives the size; the dense one, when there is
    // one, is drawn into it.
    mSize = QSizeF(QImageReader(CoResource::themePath1x(file)).size());
    mPixmap = QPixmap(CoResource::themePath(file));
    // An unreadable file gives the invalid size (-1, -1), which counts as empty.
    if (mSize.isEmpty())
        mSize = QSizeF(mPixmap.size());
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
}

QRectF EditorCursorIndicator::boundingRect() const
{
    // Item y grows downwards, so a 16 x 20 picture spans y from -20 to 0.
    return QRectF(0, -mSize.height(), mSize.width(), mSize.height());
}

void EditorCursorIndicator::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (mPixmap.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(boundingRect(), mPixmap, QRectF(mPixmap.rect()));
}
