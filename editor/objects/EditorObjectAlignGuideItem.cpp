/*
 * Snaps an object to the picture and to other objects while it is moved or resized, and draws the
 * lines it snapped to. start() sets the object and the picture's rectangle, and finish() ends the
 * session. In between, adjustPosition() or adjustRect() corrects a proposed place, and
 * updateLines() shows the guides the object then sits on. Both makeGuideList() variants collect
 * candidates within the snap distance, one list per axis, and the smallest offset wins.
 * updateLines() reads the object itself, so the corrected place has to be applied to the object
 * first.
 */
#include "EditorObjectAlignGuideItem.h"

#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// Line ends are whole units; a coordinate beyond any picture is held where an int
// still holds it.
int alignGuideUnit(double value)
{
    // Converting a NaN or an out-of-range double to int is undefined, so both are dealt with
    // first. The conversion cuts off the fraction: 10.7 becomes 10.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, -1.0e9, 1.0e9));
}

// Appends a candidate when it lies within the snap distance t.
void addAlignGuide(QList<EditorObjectAlignGuideItem::GuideInfo> &list, double t, double position,
    double coordinate, double from, double to, bool vertical)
{
    // The offset is what must be added to the object to reach the guide: a guide at 100 and an
    // edge at 97 give 3. A NaN fails the comparison below and adds nothing.
    const double offset = position - coordinate;
    if (std::abs(offset) <= t)
        list.append(EditorObjectAlignGuideItem::GuideInfo(position, offset, from, to, vertical));
}

// The smallest offset of the list; of equal ones the first. 0 for an empty list.
double bestAlignOffset(const QList<EditorObjectAlignGuideItem::GuideInfo> &list)
{
    // Because only a strictly smaller offset replaces the best one, the order in which candidates
    // were added settles ties: the picture comes before other objects.
    const EditorObjectAlignGuideItem::GuideInfo *best = nullptr;
    for (const EditorObjectAlignGuideItem::GuideInfo &guide : list) {
        if (!best || std::abs(guide.offset) < std::abs(best->offset))
            best = &guide;
    }
    return best ? best->offset : 0.0;
}

// The handle as a position clockwise from the top: 0 top, 1 top-right, 2 right,
// 3 bottom-right, 4 bottom, 5 bottom-left, 6 left, 7 top-left; -1 for none.
int alignHandleIndex(Qt::Alignment handle)
{
    const bool top = handle & Qt::AlignTop;
    const bool bottom = handle & Qt::AlignBottom;
    const bool left = handle & Qt::AlignLeft;
    const bool right = handle & Qt::AlignRight;
    // Corners are tested before sides, since a corner handle carries two flags and would otherwise
    // be taken for a side.
    if (top && left)
        return 7;
    if (top && right)
        return 1;
    if (bottom && right)
        return 3;
    if (bottom && left)
        return 5;
    if (top)
        return 0;
    if (right)
        return 2;
    if (bottom)
        return 4;
    if (left)
        return 6;
    return -1;
}

} // namespace

// For a vertical guide position is an x and from and to are y values; for a horizontal one it is
// the other way round.
EditorObjectAlignGuideItem::GuideInfo::GuideInfo(
    double position, double offset, double from, double to, bool vertical)
    : position(position)
    , offset(offset)
    , vertical(vertical)
    , line(vertical ? Line(QPoint(alignGuideUnit(position), alignGuideUnit(from)),
                          QPoint(alignGuideUnit(position), alignGuideUnit(to)))
                    : Line(QPoint(alignGuideUnit(from), alignGuideUnit(position)),
                          QPoint(alignGuideUnit(to), alignGuideUnit(position))))
{
}

EditorObjectAlignGuideItem::EditorObjectAlignGuideItem(EditorObjectControlItem *layer, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , mLayer(layer)
{
    hide();
}

EditorObjectAlignGuideItem::~EditorObjectAlignGuideItem() = default;

QRectF EditorObjectAlignGuideItem::boundingRect() const
{
    // Half the one-pixel pen lies beside a line.
    const double pen = 1.0 / mZoom;
    return mBoundingRect.adjusted(-pen, -pen, pen, pen);
}

void EditorObjectAlignGuideItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (mLines.isEmpty())
        return;
    // The width is divided by the zoom so that the line stays one pixel wide on screen: 0.25 units
    // at zoom 4.
    painter->setPen(QPen(QColor(0, 204, 255), 1.0 / mZoom));
    painter->setBrush(Qt::NoBrush);
    for (const Line &line : mLines)
        painter->drawLine(QLine(line.first, line.second));
}

// The snap distance is fixed in screen pixels, so in scene units it halves when the zoom doubles.
double EditorObjectAlignGuideItem::_threshold() const
{
    return kSnapPixels / mZoom;
}

void EditorObjectAlignGuideItem::setZoom(double zoom)
{
    // Pen width and snap distance divide by the zoom, so zero, negative and infinite values are
    // refused. The negated comparison catches NaN as well.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    // boundingRect() depends on the zoom, and Qt requires this call before the rectangle changes;
    // otherwise the scene keeps a stale index and may leave traces of old lines.
    prepareGeometryChange();
    mZoom = zoom;
    update();
}

void EditorObjectAlignGuideItem::setRect(const QRectF &rect)
{
    prepareGeometryChange();
    mImageRect = rect;
    // Lines already set are not counted here; start() follows up with an empty list, which settles
    // the rectangle again.
    mBoundingRect = rect;
    update();
}

void EditorObjectAlignGuideItem::setLineList(const QList<Line> &lines)
{
    prepareGeometryChange();
    mLines = lines;
    // Grown end by end, so that a line of no length counts too.
    double left = mImageRect.left();
    double top = mImageRect.top();
    double right = mImageRect.right();
    double bottom = mImageRect.bottom();
    for (const Line &line : lines) {
        for (const QPoint &end : { line.first, line.second }) {
            left = std::min(left, double(end.x()));
            top = std::min(top, double(end.y()));
            right = std::max(right, double(end.x()));
            bottom = std::max(bottom, double(end.y()));
        }
    }
    // Guides can reach past the picture: with the picture starting at x = 0, a line end at -20
    // moves the left side to -20. An empty list brings back the picture's rectangle.
    mBoundingRect = QRectF(QPointF(left, top), QPointF(right, bottom));
    update();
}

void EditorObjectAlignGuideItem::start(EditorObjectItem *item, bool enabled)
{
    mItem = item;
    mEnabled = enabled;
    // Cleared so that edges of an earlier resize draw no guides in this one before adjustRect()
    // has chosen its own.
    mSnappedEdges = Qt::Alignment();
    // The picture's rectangle is read once here and used until the next start().
    setRect(mLayer->imageRect());
    setLineList({});
    setVisible(item && enabled);
}

void EditorObjectAlignGuideItem::setGuideEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    // Switching either way clears the lines and hides the item; once enabled, the next
    // updateLines() brings it back.
    setLineList({});
    hide();
}

void EditorObjectAlignGuideItem::finish()
{
    mItem = nullptr;
    // Undoes a switch-off made during the session.
    mEnabled = true;
    setLineList({});
    hide();
}

// ---- candidates ----

void EditorObjectAlignGuideItem::makeGuideList(
    const QPointF &pos, QList<GuideInfo> &xList, QList<GuideInfo> &yList) const
{
    // Candidates for moving the object to pos. The lists are emptied first, so without an object
    // they come back empty.
    xList.clear();
    yList.clear();
    if (!mItem)
        return;
    const double t = _threshold();
    // The object is not moved: its present scene rectangle is shifted by the distance to the
    // proposed position.
    const QRectF r = mItem->sceneRectForGuide(mItem->rect()).translated(pos - mItem->pos());
    const QRectF &i = mImageRect;
    const QRectF u = i.united(r);

    // Against the picture: the origin line and both edges.
    const double xs[] = { pos.x(), r.left(), r.left(), r.left(), r.right(), r.right(), r.right() };
    // Read in pairs, guide xg[k] against object coordinate xs[k]: k = 5 tests the object's right
    // edge against the picture's left. The first pair tests the position itself against the
    // origin, and the y arrays follow the same scheme.
    const double xg[] = { 0, 0, i.left(), i.right(), 0, i.left(), i.right() };
    const double ys[] = { pos.y(), r.top(), r.top(), r.top(), r.bottom(), r.bottom(), r.bottom() };
    const double yg[] = { 0, 0, i.top(), i.bottom(), 0, i.top(), i.bottom() };
    for (int k = 0; k < 7; ++k)
        addAlignGuide(xList, t, xg[k], xs[k], u.top(), u.bottom(), true);
    for (int k = 0; k < 7; ++k)
        addAlignGuide(yList, t, yg[k], ys[k], u.left(), u.right(), false);

    // Against the other visible objects, in stacking order.
    const QPointF p = r.center();
    for (EditorObjectItem *other : mLayer->activeItemList(true)) {
        // The object's own rectangle is still at the old place and would hold back every small
        // move.
        if (other == mItem)
            continue;
        const QRectF o = other->sceneRectForGuide(other->rect());
        const QPointF c = o.center();
        const double top = std::min(o.top(), r.top());
        const double bottom = std::max(o.bottom(), r.bottom());
        // The object's centre is tried against the other's centre and edges, its edges only
        // against the other's edges. Centre guides run between the two objects, edge guides along
        // the full extent of both.
        addAlignGuide(xList, t, c.x(), p.x(), c.y(), p.y(), true);
        addAlignGuide(xList, t, o.left(), p.x(), o.top(), p.y(), true);
        addAlignGuide(xList, t, o.right(), p.x(), o.top(), p.y(), true);
        addAlignGuide(xList, t, o.left(), r.left(), top, bottom, true);
        addAlignGuide(xList, t, o.right(), r.left(), top, bottom, true);
        addAlignGuide(xList, t, o.left(), r.right(), top, bottom, true);
        addAlignGuide(xList, t, o.right(), r.right(), top, bottom, true);

        const double left = std::min(o.left(), r.left());
        const double right = std::max(o.right(), r.right());
        addAlignGuide(yList, t, c.y(), p.y(), c.x(), p.x(), false);
        addAlignGuide(yList, t, o.top(), p.y(), o.left(), p.x(), false);
        addAlignGuide(yList, t, o.bottom(), p.y(), o.left(), p.x(), false);
        addAlignGuide(yList, t, o.top(), r.top(), left, right, false);
        addAlignGuide(yList, t, o.bottom(), r.top(), left, right, false);
        addAlignGuide(yList, t, o.top(), r.bottom(), left, right, false);
        addAlignGuide(yList, t, o.bottom(), r.bottom(), left, right, false);
    }
}

// Candidates for a resize. The rectangle is in the object's own coordinates and is mapped to the
// scene first; only the sides named in edges are tested, and centres play no part, because the
// opposite side is meant to stay put.
void EditorObjectAlignGuideItem::makeGuideList(
    const QRectF &rect, Qt::Alignment edges, QList<GuideInfo> &xList, QList<GuideInfo> &yList) const
{
    xList.clear();
    yList.clear();
    if (!mItem)
        return;
    const double t = _threshold();
    const QRectF r = mItem->sceneRectForGuide(rect);
    const QRectF &i = mImageRect;
    const QRectF u = i.united(r);
    // Sides are visited in this fixed order, which also decides between equal offsets.
    const Qt::AlignmentFlag order[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom };

    for (const Qt::AlignmentFlag edge : order) {
        if (!(edges & edge))
            continue;
        switch (edge) {
        case Qt::AlignLeft:
        case Qt::AlignRight: {
            const double x = edge == Qt::AlignLeft ? r.left() : r.right();
            addAlignGuide(xList, t, 0, x, u.top(), u.bottom(), true);
            addAlignGuide(xList, t, i.left(), x, u.top(), u.bottom(), true);
            addAlignGuide(xList, t, i.right(), x, u.top(), u.bottom(), true);
            break;
        }
        default: {
            const double y = edge == Qt::AlignTop ? r.top() : r.bottom();
            addAlignGuide(yList, t, 0, y, u.left(), u.right(), false);
            addAlignGuide(yList, t, i.top(), y, u.left(), u.right(), false);
            addAlignGuide(yList, t, i.bottom(), y, u.left(), u.right(), false);
            break;
        }
        }
    }

    for (EditorObjectItem *other : mLayer->activeItemList(true)) {
        if (other == mItem)
            continue;
        const QRectF o = other->sceneRectForGuide(other->rect());
        const double top = std::min(o.top(), r.top());
        const double bottom = std::max(o.bottom(), r.bottom());
        const double left = std::min(o.left(), r.left());
        const double right = std::max(o.right(), r.right());
        for (const Qt::AlignmentFlag edge : order) {
            if (!(edges & edge))
                continue;
            if (edge == Qt::AlignLeft || edge == Qt::AlignRight) {
                const double x = edge == Qt::AlignLeft ? r.left() : r.right();
                addAlignGuide(xList, t, o.left(), x, top, bottom, true);
                addAlignGuide(xList, t, o.right(), x, top, bottom, true);
            } else {
                const double y = edge == Qt::AlignTop ? r.top() : r.bottom();
                addAlignGuide(yList, t, o.top(), y, left, right, false);
                addAlignGuide(yList, t, o.bottom(), y, left, right, false);
            }
        }
    }
}

// ---- snapping ----

bool EditorObjectAlignGuideItem::adjustPosition(QPointF &pos)
{
    // Both axes snap independently. True means that a guide is in reach, even one at offset 0 that
    // leaves pos as it was.
    if (!mItem || !mEnabled)
        return false;
    QList<GuideInfo> xList;
    QList<GuideInfo> yList;
    makeGuideList(pos, xList, yList);
    // With guides at 100 and 95 in reach of an edge at 97, the offsets are 3 and -2, and pos moves
    // by -2.
    pos += QPointF(bestAlignOffset(xList), bestAlignOffset(yList));
    return !xList.isEmpty() || !yList.isEmpty();
}

// Straightens a nearly vertical or horizontal line. The rectangle runs from the start point to the
// end point, so width and height may be negative and are compared by size. Width comes first: a
// line short in both directions becomes vertical.
bool EditorObjectAlignGuideItem::adjustDiagonalShape(QRectF &rect, Qt::Alignment handle)
{
    if (!mItem || !mEnabled || !mItem->isDiagonalShape())
        return false;
    const double t = _threshold();
    // Dragging the start point keeps the end point, so the start takes the end's
    // coordinate on the straightened axis.
    const bool start = handle & Qt::AlignTop;
    if (std::abs(rect.width()) < t) {
        if (rect.width() == 0)
            return false;
        // setX() keeps the right side: x 10 and width 3 become x 13 and width 0. When the end
        // point is dragged, x stays 10 instead.
        if (start)
            rect.setX(rect.x() + rect.width());
        rect.setWidth(0);
        return true;
    }
    if (std::abs(rect.height()) < t) {
        if (rect.height() == 0)
            return false;
        if (start)
            rect.setY(rect.y() + rect.height());
        rect.setHeight(0);
        return true;
    }
    return false;
}

// Moves the dragged sides of rect onto the nearest guides: it works out which scene sides the
// handle controls, finds the offsets there, and turns them back into the object's coordinates.
// False means that no guide was applied; a diagonal shape may still have been straightened.
bool EditorObjectAlignGuideItem::adjustRect(QRectF &rect, Qt::Alignment handle)
{
    if (!mItem || !mEnabled)
        return false;
    adjustDiagonalShape(rect, handle);

    int index = alignHandleIndex(handle);
    if (index < 0)
        return false;
    // Mirrored rectangles: the dragged handle sits on the other side.
    if (rect.width() < 0) {
        // Exchanges left and right positions, so top-right 1 becomes top-left 7 while top and
        // bottom stay. swapY does the same for top and bottom, and a rectangle mirrored both ways
        // passes through both tables: 1, 7, 5.
        static const int swapX[] = { 0, 7, 6, 5, 4, 3, 2, 1 };
        index = swapX[index];
    }
    if (rect.height() < 0) {
        static const int swapY[] = { 4, 3, 2, 1, 0, 7, 6, 5 };
        index = swapY[index];
    }
    // The handle's place on screen: each quarter turn moves it two places on.
    double angle = mItem->rotation();
    if (!std::isfinite(angle))
        angle = 0;
    // Brings any number of turns into the range from 0 to 360: -450 becomes -90 and then 270.
    angle -= std::trunc(angle / 360) * 360;
    if (angle < 0)
        angle += 360;
    // At 200 degrees two passes leave 20, and the top handle 0 becomes 4, the bottom one.
    while (angle > 90) {
        angle -= 90;
        index = (index + 2) % 8;
    }
    // A quarter turn keeps 90 and so counts as turned.
    const bool upright = angle == 0;

    Qt::Alignment edges;
    // An upright corner controls two sides. Once turned, a corner is the outermost point on just
    // one side of the scene rectangle, for example the right for position 1, so only that side is
    // tested.
    switch (index) {
    case 1:
        edges = upright ? Qt::AlignRight | Qt::AlignTop : Qt::Alignment(Qt::AlignRight);
        break;
    case 3:
        edges = upright ? Qt::AlignRight | Qt::AlignBottom : Qt::Alignment(Qt::AlignBottom);
        break;
    case 5:
        edges = upright ? Qt::AlignLeft | Qt::AlignBottom : Qt::Alignment(Qt::AlignLeft);
        break;
    case 7:
        edges = upright ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment(Qt::AlignTop);
        break;
    default:
        // Side handles of a turned object do not snap.
        if (!upright)
            return false;
        edges = index == 0 ? Qt::AlignTop : index == 2 ? Qt::AlignRight : index == 4 ? Qt::AlignBottom : Qt::AlignLeft;
        break;
    }
    // Kept for updateLines(), which has no handle to work from.
    mSnappedEdges = edges;

    QList<GuideInfo> xList;
    QList<GuideInfo> yList;
    makeGuideList(rect, edges, xList, yList);
    if (xList.isEmpty() && yList.isEmpty())
        return false;
    // Subtracting the mapped origin leaves a pure direction without the object's position. For an
    // object turned by 90 degrees, a scene offset of (5, 0) becomes (0, -5).
    const QPointF d = mItem->mapFromScene(QPointF(bestAlignOffset(xList), bestAlignOffset(yList)))
        - mItem->mapFromScene(QPointF(0, 0));
    const double dx = d.x();
    const double dy = d.y();

    // Applied for the handle as dragged, in the object's own coordinates.
    const bool top = handle & Qt::AlignTop;
    const bool bottom = handle & Qt::AlignBottom;
    const bool left = handle & Qt::AlignLeft;
    const bool right = handle & Qt::AlignRight;
    double x = rect.x();
    double y = rect.y();
    double w = rect.width();
    double h = rect.height();
    // The opposite side must not move, so a left handle changes x and width together: x 10 and
    // width 50 with dx 3 become 13 and 47, and the right side stays at 60.
    if (left) {
        x += dx;
        w -= dx;
    } else if (right) {
        w += dx;
    }
    if (top) {
        y += dy;
        h -= dy;
    } else if (bottom) {
        h += dy;
    }
    rect = QRectF(x, y, w, h);
    return true;
}

// Rebuilds the candidates from the object's present place instead of reusing those of the snap, so
// the lines match what was really applied.
void EditorObjectAlignGuideItem::updateLines(bool resizing)
{
    if (!mItem || !mEnabled) {
        hide();
        return;
    }
    QList<GuideInfo> xList;
    QList<GuideInfo> yList;
    if (resizing)
        makeGuideList(mItem->rect(), mSnappedEdges, xList, yList);
    else
        makeGuideList(mItem->pos(), xList, yList);
    QList<Line> lines;
    for (const QList<GuideInfo> *list : { &xList, &yList }) {
        for (const GuideInfo &guide : *list) {
            // A candidate within snap distance is not yet a hit: of offsets 0 and 3, only the
            // first is drawn. The margin of one unit absorbs rounding.
            if (std::abs(guide.offset) < 1)
                lines.append(guide.line);
        }
    }
    if (resizing && mItem->isDiagonalShape()) {
        const QRectF r = mItem->rect();
        const QPointF a = r.topLeft();
        const QPointF b = r.bottomRight();
        // A straightened line gets a guide along itself, from its start to its end in the scene.
        if (std::round(a.x()) == std::round(b.x()) || std::round(a.y()) == std::round(b.y())) {
            const QPointF sa = mItem->mapToScene(a);
            const QPointF sb = mItem->mapToScene(b);
            // Rounded beforehand because alignGuideUnit() cuts off fractions: 10.7 gives 11 here.
            lines.append(Line(QPoint(alignGuideUnit(std::round(sa.x())), alignGuideUnit(std::round(sa.y()))),
                QPoint(alignGuideUnit(std::round(sb.x())), alignGuideUnit(std::round(sb.y())))));
        }
    }
    // Hiding is enough here: the old lines stay in the list, but setLineList() replaces them
    // before the item is shown again by this method.
    if (lines.isEmpty()) {
        hide();
        return;
    }
    setLineList(lines);
    show();
}
