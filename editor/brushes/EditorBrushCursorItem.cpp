/*
 * Draws the brush outline at the item's origin and, for the clone stamp, a second circle at the
 * source offset from it. State changes go through the setters, which announce a geometry change
 * where the bounds depend on the value and then re-place the badges at the bounds' corner.
 * Painting reads that state and divides line widths by the view's zoom.
 */
#include "EditorBrushCursorItem.h"

#include "EditorCursorIndicator.h"
#include "GraphicsView.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// Solid black under a white [2, 2] dash, so the outline shows on any picture.
void drawBrushCursorTwice(QPainter *painter, double width, const std::function<void()> &draw)
{
    QPen pen(Qt::black, width, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    draw();
    pen.setColor(Qt::white);
    // Qt measures dashes in pen widths, so they shrink and grow together with the outline.
    pen.setDashPattern({2, 2});
    painter->setPen(pen);
    draw();
}

} // namespace

EditorBrushCursorItem::EditorBrushCursorItem(GraphicsView *view, QGraphicsItem *parent)
    : QGraphicsItem(parent), mView(view)
{
    mPlus = new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_plus"), this);
    mMinus = new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_minus"), this);
    updateIndicator();
}

EditorBrushCursorItem::~EditorBrushCursorItem() = default;

double EditorBrushCursorItem::_zoom() const
{
    // A missing view or a zoom of 0 or less counts as 1, so the divisions by zoom stay defined.
    const double zoom = mView ? mView->zoom() : 1.0;
    return zoom > 0 ? zoom : 1.0;
}

bool EditorBrushCursorItem::setMode(Mode mode, const QPoint &point)
{
    // Needed even when the mode stays the same: in TargetMovingMode a new point alone changes the
    // offset that boundingRect() reads.
    prepareGeometryChange();
    const bool changed = mode != mMode;
    mMode = mode;
    if (mode == SourceChosenMode) {
        mSource = point;
        mTarget = point;
    } else if (mode == TargetMovingMode) {
        mTarget = point;
    }
    updateIndicator();
    return changed;
}

void EditorBrushCursorItem::setBrushRadius(int radius)
{
    if (radius == mRadius)
        return;
    prepareGeometryChange();
    mRadius = radius;
    updateIndicator();
    update();
}

void EditorBrushCursorItem::setBrushHardness(int hardness)
{
    if (hardness == mHardness)
        return;
    mHardness = hardness;
    update();
}

void EditorBrushCursorItem::setCursorEmphasis(bool on)
{
    if (on == mEmphasis)
        return;
    mEmphasis = on;
    update();
}

void EditorBrushCursorItem::setCursorStyle(CusorStyle style)
{
    if (style == mStyle)
        return;
    mStyle = style;
    updateIndicator();
}

double EditorBrushCursorItem::outlineWidth() const
{
    // At zoom 2 an emphasised outline is 0.75 scene units wide, which is 1.5 pixels on the screen.
    return (mEmphasis ? 1.5 : 1.0) / _zoom();
}

int EditorBrushCursorItem::hardnessRingRadius() const
{
    if (mMode != NormalMode || mStyle == HiddenStyle || mHardness > 99)
        return 0;
    // Radius 30 at hardness 50 gives 15. Integer division can reach 0 for small brushes, and
    // paint() then draws no ring.
    return mHardness * mRadius / 100;
}

bool EditorBrushCursorItem::hasSourceLine() const
{
    if (mMode < SourceChosenMode)
        return false;
    const QPoint d = sourceOffset();
    // Up to two radii apart the circles touch or overlap, leaving no gap for a line. Passing this
    // test also means a non-zero distance for the division in paint().
    return std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y()) > 2.0 * mRadius;
}

bool EditorBrushCursorItem::isMinusBadgeVisible() const
{
    return mMinus->isVisible();
}

void EditorBrushCursorItem::updateIndicator()
{
    const QPointF corner = boundingRect().topRight();
    mPlus->setPos(corner);
    mMinus->setPos(corner);
    mPlus->setVisible(false);
    mMinus->setVisible(mMode == NormalMode && mStyle == MinusStyle);
    update();
}

QRectF EditorBrushCursorItem::boundingRect() const
{
    const int r = mRadius;
    if (mMode >= SourceChosenMode) {
        const QPoint d = sourceOffset();
        // Spans both circles plus one unit on each side. Offset (40, -10) with radius 30 gives x
        // -31, y -41, width 102, height 72.
        return QRectF(qMin(d.x(), 0) - r - 1, qMin(d.y(), 0) - r - 1, std::abs(d.x()) + 2 * r + 2,
                      std::abs(d.y()) + 2 * r + 2);
    }
    return QRectF(-r - 1, -r - 1, 2 * r + 2, 2 * r + 2);
}

void EditorBrushCursorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const double width = outlineWidth();
    const int r = mRadius;
    const auto circle = [painter, width](int x, int y, int radius) {
        drawBrushCursorTwice(painter, width,
                             [painter, x, y, radius] { painter->drawEllipse(QRect(x - radius, y - radius, 2 * radius, 2 * radius)); });
    };
    if (mMode >= SourceChosenMode) {
        const QPoint d = sourceOffset();
        circle(d.x(), d.y(), r);
        circle(0, 0, r);
        if (hasSourceLine()) {
            const double distance = std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
            // The share of the offset that one radius covers, cut from both ends so the line runs
            // rim to rim. Offset (60, 80) with radius 25 gives 0.25, so the line goes from (45,
            // 60) to (15, 20).
            const double o = r / distance;
            const QPointF from(int(d.x() - o * d.x()), int(d.y() - o * d.y()));
            const QPointF to(int(o * d.x()), int(o * d.y()));
            drawBrushCursorTwice(painter, 1.0 / _zoom(), [painter, from, to] { painter->drawLine(from, to); });
        }
        return;
    }
    if (mMode == ChooseSourceMode) {
        circle(0, 0, r);
        return;
    }
    if (mStyle == HiddenStyle)
        return;
    circle(0, 0, r);
    if (const int ring = hardnessRingRadius())
        circle(0, 0, ring);
}
