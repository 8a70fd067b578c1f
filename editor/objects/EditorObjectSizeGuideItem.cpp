/*
 * Draws side-length markers on a square object and snaps nearly square rectangles to exact
 * squares. start() takes the object, updateRect() follows it, adjustRect() corrects a proposed
 * rectangle and finish() lets go. The object is held as a plain pointer that boundingRect() and
 * paint() read, so it has to stay alive until finish() or another start() replaces it.
 */
#include "EditorObjectSizeGuideItem.h"

#include "EditorObjectItem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

const QColor kSizeGuideColor(0, 204, 255);

// The tolerance is relative: 100 and 100 + 1e-11 count as equal, 0 and 1e-15 do not. The plain
// comparison in front also covers equal infinities, whose difference is NaN.
bool sizeGuideValuesEqual(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// One dimension marker along the segment from (x, y) to (x + w, y): end ticks 16
// screen pixels long below it (or above), the measuring line halfway along them with
// an arrowhead at each end, and the label text in box.
void paintSizeMarker(QPainter *painter, double x, double y, double w, double u, bool below, const QRectF &box,
    Qt::Alignment textAlign, const QString &text)
{
    // u is one screen pixel in item units: at zoom 2 it is 0.5, and the tick of 16 pixels is 8
    // units long.
    const double tick = below ? 16 * u : -16 * u;
    const double line = below ? 8 * u : -8 * u;
    painter->setPen(QPen(kSizeGuideColor, u));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(QLineF(x, y, x, y + tick));
    painter->drawLine(QLineF(x + w, y, x + w, y + tick));
    painter->drawLine(QLineF(x, y + line, x + w, y + line));

    const double length = 8 * u;
    const double half = 16 * u / 3;
    const double my = y + line;
    painter->setPen(Qt::NoPen);
    painter->setBrush(kSizeGuideColor);
    const QPointF start[] = { QPointF(x, my), QPointF(x + length, my - half), QPointF(x + length, my + half) };
    const QPointF end[]
        = { QPointF(x + w, my), QPointF(x + w - length, my - half), QPointF(x + w - length, my + half) };
    painter->drawPolygon(start, 3);
    painter->drawPolygon(end, 3);

    // 16 screen pixels high at any zoom: drawn at screen scale about the box's centre.
    painter->save();
    // Text is drawn with the pen, which was switched off for the arrowheads.
    painter->setPen(kSizeGuideColor);
    const QPointF c = box.center();
    painter->translate(c);
    painter->scale(u, u);
    painter->drawText(
        QRectF(-box.width() / (2 * u), -box.height() / (2 * u), box.width() / u, box.height() / u),
        Qt::AlignHCenter | textAlign, text);
    painter->restore();
}

} // namespace

EditorObjectSizeGuideItem::EditorObjectSizeGuideItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    hide();
}

EditorObjectSizeGuideItem::~EditorObjectSizeGuideItem() = default;

QRectF EditorObjectSizeGuideItem::boundingRect() const
{
    if (!mItem)
        return QRectF();
    const QRectF n = mItem->rect().normalized();
    // Room on the right and below for the ticks (16 screen pixels) and the label box (32); at zoom
    // 2 that is 24 units plus the margin of 2.
    const double grow = 48 / mZoom + 2;
    return QRectF(n.x(), n.y(), n.width() + grow, n.height() + grow);
}

void EditorObjectSizeGuideItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!mItem || !mEnabled)
        return;
    const QRectF n = mItem->rect().normalized();
    // The exact comparison suits adjustRect(), which writes one number to both sides. At zoom 0.5
    // a side of 50 is 25 screen pixels and gets no markers; 64 gives 32 and does.
    if (n.width() != n.height() || n.width() * mZoom < kMinMarkedSide)
        return;
    const double u = 1 / mZoom;
    const double x = n.x();
    const double y = n.y();
    const double w = n.width();
    const double h = n.height();
    // The label drops the fraction, so 99.9 reads "99". The cap keeps the value within qint64, as
    // converting a double beyond its range is undefined.
    const QString text = QStringLiteral("%1").arg(qint64(std::min(w, 1.0e15)));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = painter->font();
    font.setPixelSize(16);
    painter->setFont(font);
    paintSizeMarker(painter, x, y + h, w, u, true, QRectF(x, y + h + 16 * u, w, 32 * u), Qt::AlignTop, text);
    // The same marker along the top edge turned a quarter clockwise about the centre
    // runs along the right side.
    const QPointF c = n.center();
    painter->translate(c);
    painter->rotate(90);
    painter->translate(-c);
    // The quarter turn maps the rectangle onto itself only because its sides are equal. Ticks
    // pointing up from the top edge then point outwards from the right side.
    paintSizeMarker(painter, x, y, w, u, false, QRectF(x, y - 48 * u, w, 32 * u), Qt::AlignBottom, text);
    painter->restore();
}

void EditorObjectSizeGuideItem::setZoom(double zoom)
{
    // Written as a negation so that NaN is refused too; the old zoom then stays in use.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    prepareGeometryChange();
    mZoom = zoom;
    update();
}

void EditorObjectSizeGuideItem::_follow()
{
    prepareGeometryChange();
    const QGraphicsItem *holder = parentItem();
    setPos(holder ? holder->mapFromScene(mItem->scenePos()) : mItem->scenePos());
    setRotation(mItem->rotation());
    update();
}

// With enabled false the object is still kept and the item shown, but paint() draws nothing until
// setGuideEnabled(true).
bool EditorObjectSizeGuideItem::start(EditorObjectItem *item, bool enabled)
{
    mEnabled = enabled;
    if (!item || !item->sizeGuideEnabled()) {
        prepareGeometryChange();
        mItem = nullptr;
        hide();
        return false;
    }
    prepareGeometryChange();
    mItem = item;
    _follow();
    show();
    return true;
}

void EditorObjectSizeGuideItem::setGuideEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    // updateRect() does nothing while disabled, so the object's moves in the meantime are caught
    // up here.
    if (mItem && enabled) {
        show();
        updateRect();
    } else {
        hide();
    }
}

void EditorObjectSizeGuideItem::updateRect()
{
    if (mItem && mEnabled)
        _follow();
}

bool EditorObjectSizeGuideItem::adjustRect(QRectF &rect, Qt::Alignment handle)
{
    if (!mItem || !mEnabled)
        return false;
    const QRectF n = rect.normalized();
    const bool mirrorX = rect.width() < 0;
    const bool mirrorY = rect.height() < 0;
    bool left = handle & Qt::AlignLeft;
    bool right = handle & Qt::AlignRight;
    bool top = handle & Qt::AlignTop;
    bool bottom = handle & Qt::AlignBottom;
    // A mirrored rectangle's stored left edge is its right one on the canvas.
    if (mirrorX)
        std::swap(left, right);
    if (mirrorY)
        std::swap(top, bottom);
    // At zoom 2 the limit is 1.5 units: 100 x 101.4 goes on, 100 x 101.5 does not.
    if (!(std::abs(n.width() - n.height()) < kSnapPixels / mZoom))
        return false;

    QRectF result = n;
    const bool horizontal = left || right;
    const bool vertical = top || bottom;
    if (horizontal && vertical) {
        // A corner shares the difference: 100 x 102 dragged at the bottom right becomes 101 x 101
        // with the top left corner fixed. A side handle instead takes the length of the other
        // dimension.
        const double s = (n.width() + n.height()) / 2;
        result = QRectF(left ? n.right() - s : n.left(), top ? n.bottom() - s : n.top(), s, s);
    } else if (vertical) {
        const double s = n.width();
        result = QRectF(n.left(), top ? n.bottom() - s : n.top(), s, s);
    } else if (horizontal) {
        const double s = n.height();
        result = QRectF(left ? n.right() - s : n.left(), n.top(), s, s);
    }
    // Restores the caller's orientation: x = 100 with width -50 was normalized to x = 50 with
    // width 50 and is turned back here.
    if (mirrorX)
        result = QRectF(result.right(), result.y(), -result.width(), result.height());
    if (mirrorY)
        result = QRectF(result.x(), result.bottom(), result.width(), -result.height());

    // A rectangle that was already square, or a call without a handle flag, ends here; the
    // tolerance absorbs rounding in the edge arithmetic.
    if (sizeGuideValuesEqual(result.x(), rect.x()) && sizeGuideValuesEqual(result.y(), rect.y())
        && sizeGuideValuesEqual(result.width(), rect.width())
        && sizeGuideValuesEqual(result.height(), rect.height()))
        return false;
    rect = result;
    return true;
}

void EditorObjectSizeGuideItem::finish()
{
    prepareGeometryChange();
    mItem = nullptr;
    mEnabled = true;
    hide();
}
