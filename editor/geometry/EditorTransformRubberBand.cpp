/*
 * Lets the user reshape a quadrilateral and a 12-point warp mesh with the mouse, and paints both
 * over a dimmed canvas. A press in mouseEvent() picks a handle and copies the current points to
 * mSnapshot; each later move goes through dragStep(), which changes mCorners, mOffsets or the item
 * position according to the mode. After a change updateWarpEngine() hands the points to the warp
 * and perspective engines, and painting and warp hit tests read them back through getWarpPoint()
 * and then getPerspectivePoint(). A point therefore meets the warp first and the perspective
 * second, and changed points show up there only once the engines have been updated. setRect()
 * gives the engines their size and lays out the starting corners.
 */
#include "EditorTransformRubberBand.h"

#include "CoResource.h"
#include "EditorStretchRubberBand.h"
#include "FilterPerspectiveEngine.h"
#include "FilterTransformWarpEngine.h"
#include "GraphicsView.h"
#include "HandleDrawer.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves upward.
double bandRound(double v)
{
    return std::floor(v + 0.5);
}

// The z part of the cross product. With y pointing down, a positive value means that b lies
// clockwise from a on screen: (1, 0) and (0, 1) give 1.
double bandCross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool bandSame(const QPointF &a, const QPointF &b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// The corner index of a corner handle code.
int bandCornerOf(int code)
{
    // The codes can't be turned into indices by subtracting 9: BottomLeft is 11 and BottomRight
    // 12, while BR is 2 and BL is 3, so the two bottom corners would be swapped. Edges, warp
    // handles and the move codes give -1.
    switch (code) {
    case EditorTransformRubberBand::TopLeft:
        return EditorTransformRubberBand::TL;
    case EditorTransformRubberBand::TopRight:
        return EditorTransformRubberBand::TR;
    case EditorTransformRubberBand::BottomRight:
        return EditorTransformRubberBand::BR;
    case EditorTransformRubberBand::BottomLeft:
        return EditorTransformRubberBand::BL;
    default:
        return -1;
    }
}

// The order is that of restPoint() and mOffsets: 0 to 3 the corners clockwise from the top left,
// then two points each for left, right, top and bottom. Moving a key would attach a saved offset
// to another point.
const char *const kBandMeshKeys[EditorTransformRubberBand::kMeshPoints] = {
    "warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1", "warpleft2",
    "warpright1",  "warpright2",   "warptop1",        "warptop2",       "warpbottom1", "warpbottom2",
};

} // namespace

EditorTransformRubberBand::EditorTransformRubberBand(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , mHandleDrawer(std::make_unique<HandleDrawer>(0))
    , mWarp(std::make_unique<FilterTransformWarpEngine::TransformWarp>())
    , mPerspective(std::make_unique<FilterPerspectiveEngine>())
    , mTimer(new QTimer(this))
{
    updateCursors();
    mTimer->setSingleShot(true);
    mTimer->setInterval(kShowShortlyMs);
    connect(mTimer, &QTimer::timeout, this, &EditorTransformRubberBand::onTimeout);
}

// Defined here, where HandleDrawer and the engines are complete types; the header only declares
// them, and the unique_ptr members can't delete an incomplete type.
EditorTransformRubberBand::~EditorTransformRubberBand() = default;

// i must lie in 0 to 11; it is not checked.
QString EditorTransformRubberBand::meshKey(int i)
{
    return QString::fromLatin1(kBandMeshKeys[i]);
}

void EditorTransformRubberBand::updateCursors()
{
    const QPixmap resize(CoResource::themePath(QStringLiteral("cursor_resize.png")));
    // Without the picture mCursors stays empty, and setGraphicsViewCursor() falls back to the
    // system shapes.
    if (resize.isNull())
        return;
    mCursors.insert(Qt::SizeVerCursor, centredCursor(rotatedPixmap(resize, 0)));
    mCursors.insert(Qt::SizeBDiagCursor, centredCursor(rotatedPixmap(resize, 45)));
    mCursors.insert(Qt::SizeHorCursor, centredCursor(rotatedPixmap(resize, 90)));
    mCursors.insert(Qt::SizeFDiagCursor, centredCursor(rotatedPixmap(resize, 135)));
}

// ---- layout ----

void EditorTransformRubberBand::setMode(int mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    // Entering warp mode copies the rest points from the current mRect, which the node and handle
    // positions are computed from.
    if (mMode == Warp)
        initWarpControl();
    update();
    Q_EMIT changed();
}

// Computes mesh point i of the undeformed rectangle; side points sit at one and two thirds. With x
// = -150 and a width of 300, point 8 is at x = -50 and point 9 at x = 50. Any index not listed
// gives point 11.
QPointF EditorTransformRubberBand::restPoint(int i) const
{
    const double x = mRect.x(), y = mRect.y(), w = mRect.width(), h = mRect.height();
    switch (i) {
    case 0:
        return QPointF(x, y);
    case 1:
        return QPointF(x + w, y);
    case 2:
        return QPointF(x + w, y + h);
    case 3:
        return QPointF(x, y + h);
    case 4:
        return QPointF(x, y + h / 3);
    case 5:
        return QPointF(x, y + 2 * h / 3);
    case 6:
        return QPointF(x + w, y + h / 3);
    case 7:
        return QPointF(x + w, y + 2 * h / 3);
    case 8:
        return QPointF(x + w / 3, y);
    case 9:
        return QPointF(x + 2 * w / 3, y);
    case 10:
        return QPointF(x + w / 3, y + h);
    default:
        return QPointF(x + 2 * w / 3, y + h);
    }
}

void EditorTransformRubberBand::initWarpControl()
{
    for (int i = 0; i < kMeshPoints; ++i)
        mRest[i] = restPoint(i);
}

void EditorTransformRubberBand::layCorners()
{
    mCorners[TL] = mRect.topLeft();
    mCorners[TR] = QPointF(mRect.x() + mRect.width(), mRect.y());
    mCorners[BR] = QPointF(mRect.x() + mRect.width(), mRect.y() + mRect.height());
    mCorners[BL] = QPointF(mRect.x(), mRect.y() + mRect.height());
}

// Lays the shape out once and then leaves it alone, so a later setRect() keeps corners and offsets
// the user has dragged. setDefault() is the way to force the layout.
void EditorTransformRubberBand::resetNodes()
{
    // A top-left corner at exactly the origin marks a shape not laid out yet.
    if (mCorners[TL].x() != 0 || mCorners[TL].y() != 0)
        return;
    layCorners();
    std::fill(std::begin(mOffsets), std::end(mOffsets), QPointF());
    setPos(0, 0);
}

void EditorTransformRubberBand::setRect(const QRectF &rect)
{
    // Must come before mRect changes, because boundingRect() depends on it and the scene has to
    // drop the old area first.
    prepareGeometryChange();
    mRect = rect;
    resetNodes();
    setRotation(0);
    const int gw = int(bandRound(rect.width()));
    const int gh = int(bandRound(rect.height()));
    // Only the grid size matters here (the curves give the displacements), so an
    // unchanged size keeps the field the engine has.
    if (mWarp->gridSize != QSize(gw, gh))
        mWarp->setSize(QSize(gw, gh));
    const int rx = int(bandRound(rect.x()));
    const int ry = int(bandRound(rect.y()));
    // This QRect constructor takes the last pixel as inclusive, hence the -1: x = -50 and a width
    // of 100 give -50 to 49, which is again 100 wide.
    mPerspective->setRect(QRect(QPoint(rx, ry), QPoint(rx + gw - 1, ry + gh - 1)));
    checkTransform();
    updateWarpEngine();
    // getBoundary() samples both engines, so it has to follow updateWarpEngine().
    mBoundary = getBoundary();
}

// To be called after every change of mCorners or mOffsets, or the mappings go on using the old
// shape. The first four offsets belong to the corners, the eight from index 4 on to the control
// handles.
void EditorTransformRubberBand::updateWarpEngine()
{
    mWarp->setEdge(mOffsets[0], mOffsets[1], mOffsets[2], mOffsets[3]);
    mWarp->setControlPoint(mOffsets + 4);
    mWarp->updateWarpPath();
    mPerspective->setCorners(mCorners[TL], mCorners[TR], mCorners[BR], mCorners[BL], false);
}

// Ends any drag and puts the item back at the origin; the argument is ignored, and corners and
// offsets keep their values.
void EditorTransformRubberBand::setBand(const QVariantMap &)
{
    mActive = NoHandle;
    mPressed = false;
    mPressPoint = QPointF();
    mPressScene = QPointF();
    mGrabOffset = QPointF();
    mMoveOffset = QPointF();
    setPos(0, 0);
    update();
}

// Drops the user's deformation without the check in resetNodes(). It emits no changed(), so a
// caller that needs the signal has to see to it.
void EditorTransformRubberBand::setDefault()
{
    layCorners();
    std::fill(std::begin(mOffsets), std::end(mOffsets), QPointF());
    setPos(0, 0);
    updateWarpEngine();
    update();
}

void EditorTransformRubberBand::setKeepOriginal(bool keep)
{
    mKeepOriginal = keep;
    update();
}

void EditorTransformRubberBand::setGraphicsView(GraphicsView *view)
{
    mView = view;
}

double EditorTransformRubberBand::zoom() const
{
    return mView ? mView->zoom() : 1.0;
}

// Starting a running timer restarts it, so a second call after 1.5 s keeps the handles up for 2 s
// more. The repaint is only scheduled by update(), so it already finds the timer active.
void EditorTransformRubberBand::showShortly()
{
    update();
    mTimer->start();
}

// The single-shot timer is no longer active when this runs, so the repaint drops lines and handles
// unless the pointer is hovering.
void EditorTransformRubberBand::onTimeout()
{
    update();
}

bool EditorTransformRubberBand::handlesShown() const
{
    return mHover || mTimer->isActive();
}

void EditorTransformRubberBand::reset()
{
    mActive = NoHandle;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
}

// Not an override of a Qt handler: it has to be called explicitly, and paired with leaveEvent(),
// or the handles stay visible.
void EditorTransformRubberBand::enterEvent()
{
    mHover = true;
    update();
}

void EditorTransformRubberBand::leaveEvent()
{
    mHover = false;
    update();
}

// ---- mappings ----

QPointF EditorTransformRubberBand::getPerspectivePoint(const QPointF &p) const
{
    return mPerspective->getPerspectivePoint(p);
}

// Looks up the displacement on the whole-pixel grid of the engine but adds it to the exact p. With
// x = -50 and a width of 100, p.x = 50 gives 100, which is clamped to the last column 99. The
// inner max keeps the clamp bounds in order when a side rounds to 0.
QPointF EditorTransformRubberBand::getWarpPoint(const QPointF &p) const
{
    const double gw = bandRound(mRect.width());
    const double gh = bandRound(mRect.height());
    const double px = std::clamp(std::trunc(p.x() - mRect.x()), 0.0, std::max(0.0, gw - 1));
    const double py = std::clamp(std::trunc(p.y() - mRect.y()), 0.0, std::max(0.0, gh - 1));
    return p + mWarp->getWarpPoint(QPointF(px, py));
}

// Takes a point from the perspective image back to the space in which the warp offsets are
// measured. It uses an engine of its own, so that mPerspective keeps its forward setup.
QPointF EditorTransformRubberBand::getReversePerspectivePoint(const QPointF &p) const
{
    FilterPerspectiveEngine engine;
    engine.setRect(QRect(int(bandRound(mRect.x())), int(bandRound(mRect.y())), int(bandRound(mRect.width())),
                         int(bandRound(mRect.height()))));
    engine.setCorners(mCorners[TL], mCorners[TR], mCorners[BR], mCorners[BL], true);
    float out[2];
    // Converting a double outside the range of int is undefined, so far-off pointers are clamped
    // first. The conversion also cuts the fraction, which makes the result exact only to a whole
    // input pixel.
    const double limit = 1 << 30;
    engine.transformInverse(int(std::clamp(p.x(), -limit, limit)), int(std::clamp(p.y(), -limit, limit)), out);
    // The result is relative to the rectangle's corner; adding that corner returns it to item
    // coordinates.
    return QPointF(out[0] + mRect.x(), out[1] + mRect.y());
}

// A node is drawn where the warp field takes its rest point, so it depends on updateWarpEngine()
// having run.
QPointF EditorTransformRubberBand::getWarpNodePoint(int i) const
{
    return getPerspectivePoint(getWarpPoint(mRest[i]));
}

// A control handle uses its own offset directly instead of the field, since the bent surface need
// not pass through it.
QPointF EditorTransformRubberBand::getWarpControlPoint(int i) const
{
    return getPerspectivePoint(mRest[i] + mOffsets[i]);
}

// A code that is not a corner gives the origin, so callers can't tell it from a corner lying
// there.
QPointF EditorTransformRubberBand::nodePointFromHandle(int code) const
{
    const int c = bandCornerOf(code);
    return c < 0 ? QPointF() : mCorners[c];
}

// Tests an open square around the handle, with r as half its side in item units; a point exactly r
// away misses.
bool EditorTransformRubberBand::containsWarpControl(const QPointF &p, int i, const double &r) const
{
    const QPointF c = getWarpControlPoint(i);
    return std::abs(p.x() - c.x()) < r && std::abs(p.y() - c.y()) < r;
}

bool EditorTransformRubberBand::containsWarpCorner(const QPointF &p, int i, const double &r) const
{
    const QPointF c = getWarpNodePoint(i);
    return std::abs(p.x() - c.x()) < r && std::abs(p.y() - c.y()) < r;
}

// The slope dy/dx of the side from i to j as it was at the press: (0, 0) to (100, 50) gives 0.5,
// and getRateY() gives 2. A vertical side would divide by zero and gets 1. It needs mSnapshot to
// hold corners, so it is only for the modes other than warp.
double EditorTransformRubberBand::getRateX(int i, int j) const
{
    const QPointF d = mSnapshot[j] - mSnapshot[i];
    return d.x() == 0 ? 1.0 : d.y() / d.x();
}

double EditorTransformRubberBand::getRateY(int i, int j) const
{
    const QPointF d = mSnapshot[j] - mSnapshot[i];
    return d.y() == 0 ? 1.0 : d.x() / d.y();
}

// Gives the sign of the sine of the angle at a, from the next corner b to the previous one e.
// Sides of length zero, and lengths that are not a number, fail the negated test and count as
// invalid.
bool EditorTransformRubberBand::checkTransformPoint(const QPointF &a, const QPointF &b, const QPointF &e) const
{
    const QPointF u = b - a;
    const QPointF v = e - a;
    const double lengths = std::hypot(u.x(), u.y()) * std::hypot(v.x(), v.y());
    if (!(lengths > 0))
        return false;
    return bandCross(u, v) / lengths > 0;
}

// Accepts the shape only if all four corners turn the same way, clockwise on screen. A
// quadrilateral that is folded, crossed, dented or mirrored has at least one corner failing this.
void EditorTransformRubberBand::checkTransform()
{
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k)
        ok = checkTransformPoint(mCorners[k], mCorners[(k + 1) % 4], mCorners[(k + 3) % 4]);
    mCanTransform = ok;
}

// ---- hit tests ----

int EditorTransformRubberBand::findHandle(const QPointF &p) const
{
    // Dividing by the zoom keeps the grab area the same size on screen: at zoom 2 the reach halves
    // in item units.
    const double r = mHandleDrawer->radius() / zoom();
    auto hits = [&](const QPointF &h) { return std::abs(p.x() - h.x()) < r && std::abs(p.y() - h.y()) < r; };
    if (mMode != Warp) {
        const struct
        {
            int code;
            QPointF at;
        } order[] = {
            {TopLeft, mCorners[TL]},
            {TopRight, mCorners[TR]},
            {BottomRight, mCorners[BR]},
            {BottomLeft, mCorners[BL]},
            {TopEdge, (mCorners[TL] + mCorners[TR]) / 2},
            {RightEdge, (mCorners[TR] + mCorners[BR]) / 2},
            {BottomEdge, (mCorners[BR] + mCorners[BL]) / 2},
            {LeftEdge, (mCorners[BL] + mCorners[TL]) / 2},
        };
        // The first hit wins, so corners come before edge middles when a small shape makes them
        // overlap.
        for (const auto &h : order)
            if (hits(h.at))
                return h.code;
        return NoHandle;
    }
    // Nodes are tested before control handles, so a corner stays reachable when a handle lies on
    // top of it.
    const int nodes[][2] = {{TopLeft, 0}, {TopRight, 1}, {BottomRight, 2}, {BottomLeft, 3}};
    for (const auto &n : nodes)
        if (containsWarpCorner(p, n[1], r))
            return n[0];
    for (const int code : {WarpTop1, WarpTop2, WarpBottom1, WarpBottom2, WarpLeft1, WarpLeft2, WarpRight1,
                           WarpRight2})
        if (containsWarpControl(p, code - 13, r))
            return code;
    // Inside the shape warp mode returns InsideHandle instead of NoHandle. The press then never
    // asks for MoveHandle, so a drag there does not shift the item.
    return findMoveHandle(p) == MoveHandle ? InsideHandle : NoHandle;
}

int EditorTransformRubberBand::findMoveHandle(const QPointF &p) const
{
    // Barycentric signs in the triangles TL, TR, BR and TL, BR, BL.
    auto inside = [&p](const QPointF &a, const QPointF &b, const QPointF &c) {
        // s and t are the weights of c and b scaled by area. A flat or mirrored triangle has an
        // area of 0 or less and can't hold a point, since s + t is above 0.
        const double area = bandCross(b - a, c - a);
        const double s = bandCross(b - a, p - a);
        const double t = bandCross(p - a, c - a);
        return s > 0 && t > 0 && s + t <= area;
    };
    if (inside(mCorners[TL], mCorners[TR], mCorners[BR]) || inside(mCorners[TL], mCorners[BR], mCorners[BL]))
        return MoveHandle;
    return NoHandle;
}

// ---- mouse ----

bool EditorTransformRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mView)
        return false;
    const QPointF s = event->scenePos();
    // Both coordinates are needed: shape drags work in item coordinates, while a move drag needs
    // scene coordinates, because the item shifts under the pointer as it goes.
    const QPointF p = mapFromScene(s);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        mPressPoint = p;
        mPressScene = s;
        mGrabOffset = QPointF();
        mActive = findHandle(p);
        // The snapshot follows the mode: twelve offsets in warp mode, four corners otherwise. Edge
        // and slide drags count from these corners, so steps don't pile up rounding errors.
        if (mMode == Warp)
            std::copy(std::begin(mOffsets), std::end(mOffsets), std::begin(mSnapshot));
        else
            std::copy(std::begin(mCorners), std::end(mCorners), std::begin(mSnapshot));
        if (mActive != NoHandle) {
            mGrabOffset = nodePointFromHandle(mActive) - p;
        } else {
            mActive = findMoveHandle(p);
            if (mActive == MoveHandle) {
                // Keeps the pointer's distance from the item position. With pos (10, 0) and a
                // press at (30, 5) it is (20, 5), and a pointer at (50, 5) then puts the item at
                // (30, 0).
                mMoveOffset = s - pos();
                setGraphicsViewCursor(Qt::ClosedHandCursor);
            }
        }
        mPressed = true;
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() != Qt::NoButton) {
            const bool changedNow = mPressed && dragStep(p, s);
            // Asked for on each step of a move drag, even one that leaves the position unchanged.
            if (mPressed && mActive == MoveHandle)
                mView->startAutoScroll(s);
            if (!changedNow)
                return false;
            Q_EMIT changed();
            return true;
        }
        // With no button down the move only picks a cursor, and false is returned.
        const int hit = findHandle(p);
        Qt::CursorShape shape = Qt::ArrowCursor;
        switch (hit) {
        case LeftEdge:
        case RightEdge:
            shape = Qt::SizeHorCursor;
            break;
        case TopEdge:
        case BottomEdge:
            shape = Qt::SizeVerCursor;
            break;
        case TopLeft:
        case BottomRight:
            shape = Qt::SizeFDiagCursor;
            break;
        case TopRight:
        case BottomLeft:
            shape = Qt::SizeBDiagCursor;
            break;
        case InsideHandle:
            shape = Qt::OpenHandCursor;
            break;
        case NoHandle:
            if (findMoveHandle(p) == MoveHandle)
                shape = Qt::OpenHandCursor;
            break;
        // What remains are the eight warp control handles.
        default:
            shape = Qt::CrossCursor;
            break;
        }
        setGraphicsViewCursor(shape);
        return false;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // A distort drag does not refresh mCanTransform on the way, so it is settled here, before
        // the slots of commit() read it. The signal goes out for every release, whether or not the
        // shape changed.
        checkTransform();
        Q_EMIT commit();
        mActive = NoHandle;
        mPressed = false;
        mGrabOffset = QPointF();
        mMoveOffset = QPointF();
        mView->stopAutoScroll();
        update();
        setGraphicsViewCursor(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

// Applies one move to the shape and reports whether anything changed, which decides on the
// changed() signal. d is the whole way since the press, not since the last step.
bool EditorTransformRubberBand::dragStep(const QPointF &p, const QPointF &scenePoint)
{
    const QPointF d = p - mPressPoint;
    bool changedNow = false;
    if (mActive == MoveHandle && mMode != Warp) {
        const QPointF next = scenePoint - mMoveOffset;
        changedNow = !bandSame(next, pos());
        if (changedNow)
            setPos(next);
    } else if (mMode == Distort) {
        changedNow = dragDistort(p, d);
    } else if (mMode == Perspective || mMode == Skew) {
        changedNow = dragSlide(d);
        checkTransform();
    } else if (mMode == Warp) {
        changedNow = dragWarp(p);
    }
    if (changedNow) {
        updateWarpEngine();
        update();
    }
    return changedNow;
}

bool EditorTransformRubberBand::dragDistort(const QPointF &p, const QPointF &d)
{
    QPointF *c = mCorners;
    const QPointF *S = mSnapshot;
    const int corner = bandCornerOf(mActive);
    if (corner >= 0) {
        // The pointer less the offset taken at the press: a press off the corner's
        // centre lands the corner on the far side of the pointer.
        const QPointF next = p - mGrabOffset;
        if (std::abs(next.x() - c[corner].x()) <= 1e-12 && std::abs(next.y() - c[corner].y()) <= 1e-12)
            return false;
        c[corner] = next;
        return true;
    }
    const QPointF before[4] = {c[0], c[1], c[2], c[3]};
    switch (mActive) {
    case TopEdge:
    case BottomEdge: {
        // Top and bottom edges follow only the vertical part of the drag, side edges only the
        // horizontal part: with both top corners at y = -50, a drag of (7, 10) puts them at y =
        // -40 and leaves x alone.
        if (d.y() == 0)
            return false;
        const int a = mActive == TopEdge ? TL : BL;
        const int b = mActive == TopEdge ? TR : BR;
        c[a].setY(S[a].y() + d.y());
        c[b].setY(S[b].y() + d.y());
        break;
    }
    case LeftEdge:
    case RightEdge: {
        if (d.x() == 0)
            return false;
        const int a = mActive == LeftEdge ? TL : TR;
        const int b = mActive == LeftEdge ? BL : BR;
        c[a].setX(S[a].x() + d.x());
        c[b].setX(S[b].x() + d.x());
        break;
    }
    default:
        return false;
    }
    for (int i = 0; i < 4; ++i)
        if (!bandSame(before[i], c[i]))
            return true;
    return false;
}

bool EditorTransformRubberBand::dragSlide(const QPointF &d)
{
    // Starting from the snapshot puts back a neighbour moved by an earlier step. When the drag
    // swings from one axis to the other, only the side now in use stays changed.
    QPointF next[4] = {mSnapshot[0], mSnapshot[1], mSnapshot[2], mSnapshot[3]};
    const QPointF *S = mSnapshot;
    switch (mActive) {
    case LeftEdge:
    case RightEdge: {
        // The edge slides along its own line.
        const int a = mActive == LeftEdge ? TL : TR;
        const int b = mActive == LeftEdge ? BL : BR;
        // Only the vertical part of the drag counts. For an edge from (-50, -50) to (-40, 50) the
        // rate is 0.1, so a drag of 20 down moves both ends by (2, 20).
        const QPointF v(d.y() * getRateY(a, b), d.y());
        next[a] = S[a] + v;
        next[b] = S[b] + v;
        break;
    }
    case TopEdge:
    case BottomEdge: {
        const int a = mActive == TopEdge ? TL : BL;
        const int b = mActive == TopEdge ? TR : BR;
        const QPointF v(d.x(), d.x() * getRateX(a, b));
        next[a] = S[a] + v;
        next[b] = S[b] + v;
        break;
    }
    case TopLeft:
    case TopRight:
    case BottomRight:
    case BottomLeft: {
        const int k = bandCornerOf(mActive);
        // The neighbour on the top or bottom edge and the one on the left or right.
        static const int horizontal[4] = {TR, TL, BL, BR};
        static const int vertical[4] = {BL, BR, TR, TL};
        const int h = horizontal[k];
        const int v = vertical[k];
        const double m0 = getRateX(k, h);
        const double m1 = getRateY(k, v);
        const QPointF u(d.x(), d.x() * m0);
        const QPointF w(d.y() * m1, d.y());
        // Compares the squared lengths of u and w and follows the longer one; a tie goes to the
        // vertical side. In a plain rectangle a drag of (30, -10) gives 900 against 100, so the
        // top left corner moves 30 to the right. In perspective mode the top right moves 30 to the
        // left, in skew mode it stays.
        const bool alongHorizontal = d.x() * d.x() * (1 + m0 * m0) > d.y() * d.y() * (1 + m1 * m1);
        if (alongHorizontal) {
            next[k] = S[k] + u;
            if (mMode == Perspective)
                next[h] = S[h] - u;
        } else {
            next[k] = S[k] + w;
            if (mMode == Perspective)
                next[v] = S[v] - w;
        }
        break;
    }
    default:
        return false;
    }
    bool changedNow = false;
    // Compares with the current corners, not the snapshot, so a pointer event that leads to the
    // same shape reports no change.
    for (int i = 0; i < 4; ++i) {
        if (!bandSame(next[i], mCorners[i])) {
            mCorners[i] = next[i];
            changedNow = true;
        }
    }
    return changedNow;
}

// Stores the offset as it is before the perspective mapping, so the pointer is mapped back first.
// If it maps to (-40, -90) and the rest point is (-50, -100), the offset becomes (10, 10).
bool EditorTransformRubberBand::dragWarp(const QPointF &p)
{
    int index = bandCornerOf(mActive);
    if (index < 0 && mActive >= WarpLeft1 && mActive <= WarpBottom2)
        index = mActive - 13;
    // A press inside the shape or beside it has no mesh point and changes nothing.
    if (index < 0)
        return false;
    // No grab offset: the handle jumps under the pointer.
    const QPointF next = getReversePerspectivePoint(p) - restPoint(index);
    if (bandSame(next, mOffsets[index]))
        return false;
    mOffsets[index] = next;
    return true;
}

// ---- what the canvas and the worker read ----

QVariantMap EditorTransformRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), mMode);
    map.insert(QStringLiteral("rect"), mRect);
    map.insert(QStringLiteral("topLeft"), mCorners[TL]);
    map.insert(QStringLiteral("topRight"), mCorners[TR]);
    map.insert(QStringLiteral("bottomLeft"), mCorners[BL]);
    map.insert(QStringLiteral("bottomRight"), mCorners[BR]);
    for (int i = 0; i < kMeshPoints; ++i)
        map.insert(meshKey(i), mOffsets[i]);
    map.insert(QStringLiteral("warpList"), QVariant::fromValue(mWarpList));
    // The item origin as seen from the rectangle's top left corner: a rectangle at (-150, -100)
    // and an item at (10, 0) give (160, 100). setParameters() adds the corner back.
    map.insert(QStringLiteral("center"), pos() - mRect.topLeft());
    map.insert(QStringLiteral("angle"), rotation());
    map.insert(QStringLiteral("canTransform"), mCanTransform);
    return map;
}

// Reads mode, rect, center and angle from the map. The mode is set directly, so no changed() is
// emitted; a missing mode keeps the current one, and a missing angle becomes 0.
void EditorTransformRubberBand::setParameters(const QVariantMap &parameters)
{
    resetNodes();
    mMode = parameters.value(QStringLiteral("mode"), mMode).toInt();
    if (mMode == Warp)
        initWarpControl();
    const QRectF saved = parameters.value(QStringLiteral("rect")).toRectF();
    double f = 1;
    // A missing or empty rectangle leaves the factor at 1 and avoids a division by zero.
    if (!saved.isEmpty()) {
        const QSizeF fitted = saved.size().scaled(mRect.size(), Qt::KeepAspectRatio);
        f = std::min(fitted.width() / saved.width(), fitted.height() / saved.height());
    }
    // Undoes the sum in parameters() and scales the position to the present rectangle. A center of
    // (160, 100) with a corner of (-150, -100) gives (10, 0), or (5, 0) when the rectangle is now
    // half as large.
    setPos((parameters.value(QStringLiteral("center")).toPointF() + saved.topLeft()) * f);
    setRotation(parameters.value(QStringLiteral("angle")).toDouble());
    update();
}

void EditorTransformRubberBand::adJustControlRect(const QPointF &p)
{
    // Grows on both sides of an axis, so that the centre stays where it is.
    QRectF &r = mControlRect;
    // With -50 to 50 and p.x = 70, d is 20 and the range becomes -70 to 70.
    if (p.x() < r.left()) {
        const double d = r.left() - p.x();
        r.adjust(-d, 0, d, 0);
    } else if (p.x() > r.right()) {
        const double d = p.x() - r.right();
        r.adjust(-d, 0, d, 0);
    }
    if (p.y() < r.top()) {
        const double d = r.top() - p.y();
        r.adjust(0, -d, 0, d);
    } else if (p.y() > r.bottom()) {
        const double d = p.y() - r.bottom();
        r.adjust(0, -d, 0, d);
    }
}

// Finds the size, centred on mRect, that takes in the shifted shape. The mesh points count only
// while the corners form a valid shape; the corners themselves count in either case.
QSizeF EditorTransformRubberBand::getSize()
{
    mControlRect = mRect;
    if (mCanTransform) {
        for (int i = 0; i < 4; ++i)
            adJustControlRect(getWarpNodePoint(i) + pos());
        for (int i = 4; i < kMeshPoints; ++i)
            adJustControlRect(getWarpControlPoint(i) + pos());
    }
    for (const QPointF &c : mCorners)
        adJustControlRect(c + pos());
    return mControlRect.size();
}

// Samples 51 by 51 points through warp and perspective. That is 2601 mappings a call, so
// boundary() hands out the result stored by setRect() instead.
QRectF EditorTransformRubberBand::getBoundary() const
{
    const double x = mRect.x(), y = mRect.y(), w = mRect.width(), h = mRect.height();
    double minX = w, minY = h, maxX = 0, maxY = 0;
    for (int i = 0; i <= 50; ++i) {
        for (int j = 0; j <= 50; ++j) {
            const QPointF grid(w * j / 50, h * i / 50);
            const QPointF q = getPerspectivePoint(QPointF(x, y) + grid + mWarp->getWarpPoint(grid));
            minX = std::min(minX, q.x());
            minY = std::min(minY, q.y());
            maxX = std::max(maxX, q.x());
            maxY = std::max(maxY, q.y());
        }
    }
    // The shape's extent, at most twice the rectangle around the centre.
    return QRectF(QPointF(std::max(2 * x, minX), std::max(2 * y, minY)),
                  QPointF(std::min(2 * (x + w), maxX), std::min(2 * (y + h), maxY)));
}

QRect EditorTransformRubberBand::clearWindow() const
{
    if (!mKeepOriginal && mCanTransform)
        return mBoundary.toRect();
    // The image's own rectangle, which stays in place while the item moves.
    const int w = int(bandRound(mRect.width()));
    const int h = int(bandRound(mRect.height()));
    // Subtracting the item position cancels the move. A width of 100 and an item at x = 10 give a
    // left side of -49 - 10 = -59.
    return QRect(-((w - 1) / 2) - int(bandRound(pos().x())), -((h - 1) / 2) - int(bandRound(pos().y())), w, h);
}

// ---- painting ----

QRectF EditorTransformRubberBand::boundingRect() const
{
    return QRectF(-13600, -13600, 27200, 27200).united(mRect.adjusted(-700, -700, 700, 700));
}

// A straight line in the rest rectangle comes out bent, so it is drawn as 30 short pieces. The
// painter must have no brush, or drawPath() would fill the open curve.
void EditorTransformRubberBand::drawWarpLine(QPainter *painter, const QPointF &a, const QPointF &b) const
{
    QPainterPath path;
    for (int i = 0; i <= 30; ++i) {
        const QPointF q = getPerspectivePoint(getWarpPoint(a + (b - a) * (i / 30.0)));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    painter->drawPath(path);
}

void EditorTransformRubberBand::drawWarpGridLine(QPainter *painter, int i, int j) const
{
    drawWarpLine(painter, mRest[i], mRest[j]);
}

void EditorTransformRubberBand::drawWarpControl(QPainter *painter, int node, int control, double z) const
{
    const QPointF at = getWarpControlPoint(control);
    painter->drawLine(getWarpNodePoint(node), at);
    // The pen is put back after the handle is drawn, so that the lines which follow keep the
    // colour and dashes of the current pass.
    const QPen pen = painter->pen();
    mHandleDrawer->paint(painter, at.x(), at.y(), 1.0 / z);
    painter->setPen(pen);
}

void EditorTransformRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double z = zoom() > 0 ? zoom() : 1.0;
    const QRectF bounds = boundingRect();
    painter->save();
    QPainterPath dim;
    // The clear window lies inside both rectangles, and the odd-even rule leaves such an area
    // unfilled.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(bounds);
    dim.addRect(clearWindow());
    painter->fillPath(dim, QColor(0, 0, 0, 90));
    painter->setClipRect(bounds);

    if (handlesShown()) {
        painter->setBrush(Qt::NoBrush);
        // Widths and handle scales of 1 / z cancel the view's zoom, so they look the same at any
        // magnification.
        QPen pen(QColor(170, 170, 170), 1.0 / z);
        // Qt's default square caps would lengthen each dash by half a pen width at both ends and
        // eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
        const QColor dashes = mCanTransform ? QColor(Qt::white) : QColor(255, 0, 0);
        // Solid grey first, then dashes on top, so the line stands out on light and dark images
        // alike; the dashes turn red when the corners form no valid shape.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                pen.setColor(dashes);
                pen.setDashPattern({2, 2});
            }
            painter->setPen(pen);
            if (mMode != Warp) {
                const QPointF *c = mCorners;
                painter->drawLine(c[TL], c[TR]);
                painter->drawLine(c[TR], c[BR]);
                painter->drawLine(c[BR], c[BL]);
                painter->drawLine(c[BL], c[TL]);
            } else {
                drawWarpLine(painter, restPoint(0), restPoint(1));
                drawWarpLine(painter, restPoint(1), restPoint(2));
                drawWarpLine(painter, restPoint(2), restPoint(3));
                drawWarpLine(painter, restPoint(3), restPoint(0));
                // Each grid line joins facing handles, here 8 on the top and 10 on the bottom.
                // Each handle is tied to the nearer corner of its side, so 8 hangs on node 0 and
                // 10 on node 3.
                drawWarpGridLine(painter, 8, 10);
                drawWarpControl(painter, 0, 8, z);
                drawWarpControl(painter, 3, 10, z);
                drawWarpGridLine(painter, 9, 11);
                drawWarpControl(painter, 1, 9, z);
                drawWarpControl(painter, 2, 11, z);
                drawWarpGridLine(painter, 4, 6);
                drawWarpControl(painter, 0, 4, z);
                drawWarpControl(painter, 1, 6, z);
                drawWarpGridLine(painter, 5, 7);
                drawWarpControl(painter, 3, 5, z);
                drawWarpControl(painter, 2, 7, z);
            }
        }
        if (mMode != Warp) {
            const QPointF *c = mCorners;
            for (const QPointF &at : {c[TL], (c[TL] + c[TR]) / 2, c[TR], (c[TR] + c[BR]) / 2, c[BR],
                                      (c[BR] + c[BL]) / 2, c[BL], (c[BL] + c[TL]) / 2})
                mHandleDrawer->paint(painter, at.x(), at.y(), 1.0 / z);
        } else {
            // Nodes come after both line passes, so no line crosses them.
            for (int i = 0; i < 4; ++i) {
                const QPointF at = getWarpNodePoint(i);
                mHandleDrawer->paint(painter, at.x(), at.y(), 1.0 / z);
            }
        }
    }
    painter->restore();
}

// ---- cursors ----

void EditorTransformRubberBand::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mView)
        return;
    QWidget *target = mView->viewport();
    const auto custom = mCursors.constFind(shape);
    if (custom != mCursors.constEnd()) {
        // A custom cursor reports only BitmapCursor, so mCursorShape remembers which one was set.
        // Any other shape on the viewport means the cursor was replaced meanwhile and has to be
        // set again.
        if (mCursorShape != shape || target->cursor().shape() != Qt::BitmapCursor)
            target->setCursor(*custom);
        mCursorShape = shape;
        return;
    }
    if (target->cursor().shape() != shape)
        target->setCursor(QCursor(shape));
    // Marks that no custom cursor is in place, so that the next one is set even if it is the same
    // as the last.
    mCursorShape = 0;
}
