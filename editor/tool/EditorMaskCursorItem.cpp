/*
 * Paints the brush ring in view pixels around the item's own origin, so whoever follows the
 * pointer has just the item's position to set. The setters store a value and ask for a repaint or
 * a new badge position. paint() then derives both ring sizes again from the stored radius and
 * hardness.
 */
#include "EditorMaskCursorItem.h"

#include "EditorCursorIndicator.h"

#include <QPainter>

namespace {
// The smallest ring drawn: a smaller one would vanish under its own cross.
constexpr int kMinRing = 5;
} // namespace

EditorMaskCursorItem::EditorMaskCursorItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mMinus(new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_minus"), this))
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    updateIndicator();
}

void EditorMaskCursorItem::setRadius(int radius)
{
    if (radius == mRadius)
        return;
    prepareGeometryChange();
    mRadius = radius;
    updateIndicator();
}

void EditorMaskCursorItem::setHardness(int hardness)
{
    if (hardness == mHardness)
        return;
    mHardness = hardness;
    update();
}

void EditorMaskCursorItem::setEmphasis(bool emphasis)
{
    if (emphasis == mEmphasis)
        return;
    mEmphasis = emphasis;
    update();
}

void EditorMaskCursorItem::setIndicator(int indicator)
{
    if (indicator == mIndicator)
        return;
    mIndicator = indicator;
    updateIndicator();
}

void EditorMaskCursorItem::updateIndicator()
{
    // The badge sits on a corner of the bounding rectangle, so it has to be placed again after a
    // radius change.
    mMinus->setPos(boundingRect().topRight());
    mMinus->setVisible(mIndicator < 0);
}

bool EditorMaskCursorItem::isMinusBadgeVisible() const
{
    return mMinus->isVisible();
}

int EditorMaskCursorItem::ringRadius() const
{
    return qMax(mRadius, kMinRing);
}

int EditorMaskCursorItem::innerRingRadius() const
{
    // An integer share of the drawn radius, not of the set one: a ring of 20 at hardness 50 gives
    // 20 * 50 / 100 = 10.
    return mHardness < 100 ? ringRadius() * qMax(0, mHardness) / 100 : -1;
}

QRectF EditorMaskCursorItem::boundingRect() const
{
    const int a = ringRadius();
    // The one-pixel margin holds half of the widest pen (0.75), so a change of emphasis needs no
    // geometry change.
    return QRectF(-(a + 1), -(a + 1), 2 * a + 2, 2 * a + 2);
}

void EditorMaskCursorItem::_drawRing(QPainter *painter, int r, bool cross) const
{
    const double width = mEmphasis ? 1.5 : 1.0;
    QPen pen(Qt::black, width, Qt::SolidLine, Qt::FlatCap);
    // Solid black goes first and white dashes over it, so the ring shows on dark and light
    // pictures. Dash lengths count in pen widths: 2 means 3 pixels with the 1.5 pen.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            pen.setColor(Qt::white);
            pen.setDashPattern({2, 2});
        }
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // With r at 0 the rectangle below would have no size, so the core of a fully soft brush is
        // drawn as a point.
        if (r == 0)
            painter->drawPoint(QPointF(0, 0));
        else
            painter->drawEllipse(QRect(QPoint(-r, -r), QPoint(r - 1, r - 1)));
        if (cross) {
            const int h = r / 2;
            painter->drawLine(QPoint(0, 0), QPoint(0, -h));
            painter->drawLine(QPoint(0, 0), QPoint(0, h));
            painter->drawLine(QPoint(0, 0), QPoint(-h, 0));
            painter->drawLine(QPoint(0, 0), QPoint(h, 0));
        }
    }
}

void EditorMaskCursorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    _drawRing(painter, ringRadius(), true);
    const int inner = innerRingRadius();
    if (inner >= 0)
        _drawRing(painter, inner, false);
    painter->restore();
}
