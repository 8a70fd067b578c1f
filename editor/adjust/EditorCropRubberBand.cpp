/*
 * Lets the user mark out a crop area over a photo, as a rectangle, an ellipse inside one or a quad
 * of four points, and paints it with a veil, thirds lines, handles and a size label. Mouse
 * positions are converted to photo pixels; a press records the starting shape, moves are computed
 * from that start, and changed() reports a new shape. mRect holds inclusive pixel corners and may
 * be flipped while a drag lasts, until the release normalizes it. setMaxSize has to supply the
 * photo size first, because clamping, painting and the scene-to-photo offset depend on it.
 */
#include "EditorCropRubberBand.h"

#include "CoConfig.h"
#include "EditorPropertyWidget.h"
#include "GraphicsView.h"
#include "HandleDrawer.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

const QString kConfigKey = QStringLiteral("Editor/Crop");
const QString kModeKey = QStringLiteral("mode");
const QString kBrushKey = QStringLiteral("backgroundBrush");
const QString kTransparentKey = QStringLiteral("backgroundTransparent");

const QColor kVeil(255, 255, 255, 128);
const QColor kWhite(255, 255, 255, 255);
const QColor kBlack(0, 0, 0, 255);
const QColor kRed(255, 0, 0, 255);

// The lower bound is applied last and wins when the bounds cross: clampTo(5, 0, -1) gives 0, which
// covers a photo of width 0 with its maxX of -1.
int clampTo(int v, int a, int b)
{
    v = qMin(v, b);
    return qMax(v, a);
}

double clampTo(double v, double a, double b)
{
    v = qMin(v, b);
    return qMax(v, a);
}

// A cosmetic pen of one screen pixel with a flat cap; the second pass of a frame
// is dashed.
QPen framePen(const QColor &color, bool dashed)
{
    QPen pen(color, 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed)
        pen.setDashPattern({2.0, 2.0});
    return pen;
}

// The opacity of 0 reaches the painter through setOpacity in _paintRect, so the corners outside
// the ellipse show no fill.
CoBrush transparentBrush()
{
    CoBrush brush;
    brush.setOpacity(0);
    return brush;
}

} // namespace

EditorCropRubberBand::EditorCropRubberBand(EditorPropertyWidget *widget, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mHandleDrawer(new HandleDrawer(HandleDrawer::Small))
    , mPropertyWidget(widget)
{
    // _paintPerspective reads points 0 to 3 without a size check, so the list holds four points
    // from the start.
    for (int i = 0; i < 4; ++i)
        mPointList << QPoint(0, 0);
    restoreConfig();
}

EditorCropRubberBand::~EditorCropRubberBand()
{
    delete mHandleDrawer;
}

// ---------------------------------------------------------------- state

void EditorCropRubberBand::setMode(CropMode mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    if (mode == PerspectiveMode) {
        // Entering perspective mode replaces earlier points with a trapezoid, in the order top
        // left, top right, bottom right, bottom left that checkTransformPoint relies on. A 300 x
        // 300 photo gives (100,100), (200,100), (230,200), (70,200).
        const int W = mMaxSize.width(), H = mMaxSize.height();
        mPointList = {QPoint(W / 3, H / 3), QPoint((2 * W) / 3, H / 3), QPoint((2 * W) / 3 + W / 10, (2 * H) / 3),
                      QPoint(W / 3 - W / 10, (2 * H) / 3)};
        checkTransform();
    }
    update();
    Q_EMIT changed();
    saveConfig();
}

void EditorCropRubberBand::setBackgroundBrush(const CoBrush &brush)
{
    // An equal brush still counts as a change while the background is transparent, because this
    // call also switches transparency off.
    if (!mBackgroundTransparent && brush == mBackgroundBrush)
        return;
    mBackgroundTransparent = false;
    mBackgroundBrush = brush;
    mDrawBrush = brush;
    update();
    saveConfig();
}

void EditorCropRubberBand::setBackgroundTransparent()
{
    if (mBackgroundTransparent)
        return;
    mBackgroundTransparent = true;
    // Only the brush used for drawing changes; mBackgroundBrush keeps the last chosen one, so
    // saveConfig still stores it.
    mDrawBrush = transparentBrush();
    update();
    saveConfig();
}

void EditorCropRubberBand::setRect(const QRect &rect)
{
    if (rect == mRect)
        return;
    mRect = rect;
    update();
    Q_EMIT changed();
}

bool EditorCropRubberBand::isEmpty() const
{
    // With inclusive corners left == right is one pixel wide, so only left > right or top > bottom
    // counts as empty.
    const QRect r = rect();
    return r.left() > r.right() || r.top() > r.bottom();
}

void EditorCropRubberBand::setPointList(const QList<QPoint> &points)
{
    // Exactly four points remain: missing ones become (0,0) and surplus ones are dropped from the
    // end. A list of two leaves two equal neighbours, which checkTransform rejects.
    mPointList = points;
    while (mPointList.size() < 4)
        mPointList << QPoint(0, 0);
    while (mPointList.size() > 4)
        mPointList.removeLast();
    checkTransform();
}

QSize EditorCropRubberBand::ratio() const
{
    // The result can be the reverse of what setRatio received, because a locked corner drag in
    // adjustRect may swap the two numbers.
    return QSize(int(std::floor(mRatioWidth + 0.5)), int(std::floor(mRatioHeight + 0.5)));
}

void EditorCropRubberBand::setRatio(QSize ratio)
{
    // adjustRect locks the ratio only when both numbers are above zero, so a zero in either one
    // means free resizing. The present rectangle keeps its shape until the next drag.
    mRatioWidth = ratio.width();
    mRatioHeight = ratio.height();
}

void EditorCropRubberBand::setMaxSize(const QSize &size)
{
    // Qt requires this call before the bounding rectangle changes; otherwise the scene's index
    // would still hold the old area.
    prepareGeometryChange();
    mMaxSize = size;
    updateBoundingRect();
}

// The argument is not used: updateBoundingRect reads the zoom from the view, which must therefore
// already have its new value.
void EditorCropRubberBand::setZoom(double)
{
    prepareGeometryChange();
    updateBoundingRect();
}

void EditorCropRubberBand::updateBoundingRect()
{
    const double z = zoom();
    // The margin leaves room for handles sitting on the photo's border. It is a screen length
    // turned into scene units: a radius of 4 at zoom 2 gives (4 + 1) / 2 = 2.5.
    const double m = (mHandleDrawer->radius() + 1) / z;
    const int W = mMaxSize.width(), H = mMaxSize.height();
    QRectF r(-(W / 2), -(H / 2), W, H);
    if (m > 0)
        r.adjust(-m, -m, m, m);
    mBoundingRect = r;
}

double EditorCropRubberBand::zoom() const
{
    GraphicsView *view = mPropertyWidget ? mPropertyWidget->graphicsView() : nullptr;
    // The fallback to 1.0 covers a missing view and a zoom of zero, so callers can divide by the
    // result.
    return view && view->zoom() > 0 ? view->zoom() : 1.0;
}

void EditorCropRubberBand::reset()
{
    // A default QRect has its right and bottom at -1, so it passes the same left > right test as
    // an empty selection. The mode and the four perspective points are left alone.
    mRect = QRect();
    mPressPos = QPoint(0, 0);
    mActiveHandle = HandleNone;
    update();
    setGraphicsViewCursor(mDefaultCursorShape);
    Q_EMIT changed();
}

void EditorCropRubberBand::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mPropertyWidget || !mPropertyWidget->graphicsView())
        return;
    if (mPropertyWidget->graphicsViewCursor().shape() != shape)
        mPropertyWidget->setGraphicsViewCursor(QCursor(shape));
}

void EditorCropRubberBand::restoreConfig()
{
    const QVariantMap map = CoConfig::mapValue(kConfigKey);
    const QString white = CoBrush(QColor(Qt::white), QString(), 255).save();
    // With nothing stored, the background starts as transparent, with a white brush in reserve.
    mBackgroundBrush.restore(map.value(kBrushKey, white).toString());
    mBackgroundTransparent = map.value(kTransparentKey, true).toBool();
    mDrawBrush = mBackgroundTransparent ? transparentBrush() : mBackgroundBrush;
}

void EditorCropRubberBand::saveConfig() const
{
    QVariantMap map;
    map.insert(kModeKey, QStringLiteral("rectangle"));
    map.insert(kBrushKey, mBackgroundBrush.save());
    map.insert(kTransparentKey, mBackgroundTransparent);
    CoConfig::setValue(kConfigKey, map);
}

// ---------------------------------------------------------------- geometry

double EditorCropRubberBand::_hitRadius() const
{
    // Dividing by the zoom keeps the grab distance constant on screen: a radius of 4 at zoom 0.5
    // covers 8 photo pixels.
    return mHandleDrawer->radius() / zoom();
}

QPoint EditorCropRubberBand::_photoPoint(const QPointF &scenePos) const
{
    // The scene's origin is the middle of the photo, so half the size is added. Rounding with
    // floor treats negative positions like positive ones: in a photo 101 wide, scene x = -50.4
    // rounds to -50 and becomes pixel 0. The integer halves must match those in paint and
    // updateBoundingRect, or odd sizes would be off by one.
    return QPoint(int(std::floor(scenePos.x() + 0.5)) + mMaxSize.width() / 2,
                  int(std::floor(scenePos.y() + 0.5)) + mMaxSize.height() / 2);
}

int EditorCropRubberBand::findHandleIndex(const QPoint &p) const
{
    const double r = _hitRadius();
    // The grab zone is a square around the point, and where zones overlap the point with the
    // lowest index wins.
    for (int i = 0; i < mPointList.size(); ++i) {
        if (std::abs(mPointList.at(i).x() - p.x()) < r && std::abs(mPointList.at(i).y() - p.y()) < r)
            return i;
    }
    return -1;
}

int EditorCropRubberBand::findHandle(const QPoint &p) const
{
    const double r = _hitRadius();
    const int left = mRect.left(), top = mRect.top(), right = mRect.right(), bottom = mRect.bottom();
    const bool nearLeft = std::abs(left - p.x()) < r;
    const bool nearRight = std::abs(right - p.x()) < r;
    const bool withinX = left <= p.x() && p.x() <= right;
    const bool withinY = top <= p.y() && p.y() <= bottom;
    // Corners are tested before edges, and an edge can be grabbed along its whole length. With
    // left = top = 10, bottom = 50 and r = 4, the point (12,12) gives top and left together, while
    // (12,30) gives left only. In a very small rectangle top wins over bottom and left over right.
    if (std::abs(top - p.y()) < r) {
        if (nearLeft)
            return HandleTop | HandleLeft;
        if (nearRight)
            return HandleTop | HandleRight;
        if (withinX)
            return HandleTop;
    } else if (std::abs(bottom - p.y()) < r) {
        if (nearLeft)
            return HandleBottom | HandleLeft;
        if (nearRight)
            return HandleBottom | HandleRight;
        if (withinX)
            return HandleBottom;
    } else if (nearLeft) {
        if (withinY)
            return HandleLeft;
    } else if (withinY && nearRight) {
        return HandleRight;
    }
    return mRect.contains(p) ? HandleMove : HandleNone;
}

// Computes the rectangle from the one at the press and the whole distance dragged since, not from
// the last step, so clamping and rounding do not add up over many moves. The result may be flipped
// when an edge is pulled past its opposite, and a locked corner drag may swap mRatioWidth and
// mRatioHeight.
QRect EditorCropRubberBand::adjustRect(const QRect &r, int k, int dx, int dy)
{
    const int maxX = mMaxSize.width() - 1, maxY = mMaxSize.height() - 1;
    int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    if (k & HandleMove) {
        // The distance is clamped, not the edges, so the size survives at the border. With x1 =
        // 10, x2 = 59 and a photo 100 wide, dx stays within -10 and 40.
        const int mx = clampTo(dx, -x1, maxX - x2);
        const int my = clampTo(dy, -y1, maxY - y2);
        return r.translated(mx, my);
    }
    const bool locked = mRatioWidth > 0 && mRatioHeight > 0;
    const bool corner = (k & (HandleLeft | HandleRight)) && (k & (HandleTop | HandleBottom));
    if (locked && corner) {
        const int nw = (x2 - x1 + 1) + ((k & HandleLeft) ? -dx : dx);
        const int nh = (y2 - y1 + 1) + ((k & HandleTop) ? -dy : dy);
        // A locked ratio follows the orientation of the drag. For 3:2 and a drag of 100 x 200, q
        // is 0.5, which is nearer to 2/3 than to 3/2, so the ratio becomes 2:3. qMax avoids a
        // division by zero.
        const double q = double(std::abs(nw)) / qMax(std::abs(nh), 1);
        if (std::fabs(mRatioWidth / mRatioHeight - q) > std::fabs(mRatioHeight / mRatioWidth - q))
            std::swap(mRatioWidth, mRatioHeight);
        if (mRatioWidth > mRatioHeight) {
            // With a wide ratio the height follows the width. For 3:2, nw = 150 and nh = 80 give c
            // = 100 - 80 = 20, so a bottom handle moves 20 further down and a top handle 20
            // further up. Otherwise, squares included, the width follows the height.
            const int c = int(mRatioHeight * std::abs(nw) / mRatioWidth - std::abs(nh));
            const int s = nh > 0 ? c : -c;
            dy += (k & HandleTop) ? -s : s;
        } else {
            const int c = int(mRatioWidth * std::abs(nh) / mRatioHeight - std::abs(nw));
            const int s = nw > 0 ? c : -c;
            dx += (k & HandleLeft) ? -s : s;
        }
    }
    // Each edge is clamped to the photo on its own, which can break the ratio again; the locked
    // part further down restores it.
    if (k & HandleLeft)
        x1 = clampTo(x1 + dx, 0, maxX);
    else if (k & HandleRight)
        x2 = clampTo(x2 + dx, 0, maxX);
    if (k & HandleTop)
        y1 = clampTo(y1 + dy, 0, maxY);
    else if (k & HandleBottom)
        y2 = clampTo(y2 + dy, 0, maxY);
    if (!locked)
        return QRect(QPoint(x1, y1), QPoint(x2, y2));

    const double RW = mRatioWidth, RH = mRatioHeight;
    const QRect n = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
    const int w = n.width(), h = n.height();
    if (k == HandleLeft || k == HandleRight) {
        if (w * RH == RW * h)
            return QRect(QPoint(x1, y1), QPoint(x2, y2));
        // A side drag changes the height equally above and below. For 2:1 with w = 200 and h = 60,
        // dh is 40, so y1 moves up by 20 and y2 down by 20 if the nearer border leaves more than
        // 20 pixels.
        const int dh = int(w * RH / RW - h);
        const int room = qMin(y1, maxY - y2);
        const int half = dh / 2;
        if (half < room) {
            y1 -= half;
            y2 += dh - half;
        } else {
            // Too little room: the height grows only as far as the nearer border allows, and the
            // dragged side is pulled back to fit. With 2:1, y1 = 10 and y2 = 69 near the top, the
            // height becomes 80 and len 159, a width of 160. The opposite side stays fixed, and
            // the comparison handles a side dragged past it.
            y1 -= room;
            y2 += room;
            const int len = int(RW * (y2 - y1 + 1) / RH - 1);
            if (k == HandleLeft)
                x1 = x1 < x2 ? x2 - len : x2 + len;
            else
                x2 = x2 > x1 ? x1 + len : x1 - len;
        }
    } else if (k == HandleTop || k == HandleBottom) {
        if (h * RW == RH * w)
            return QRect(QPoint(x1, y1), QPoint(x2, y2));
        // The same rule with the axes exchanged: 2:1 with h = 60 and w = 100 gives dw = 20, so 10
        // on each side.
        const int dw = int(h * RW / RH - w);
        const int room = qMin(x1, maxX - x2);
        const int half = dw / 2;
        if (half < room) {
            x1 -= half;
            x2 += dw - half;
        } else {
            x1 -= room;
            x2 += room;
            const int len = int(RH * (x2 - x1 + 1) / RW - 1);
            if (k == HandleTop)
                y1 = y1 < y2 ? y2 - len : y2 + len;
            else
                y2 = y2 > y1 ? y1 + len : y1 - len;
        }
    } else if (corner) {
        const int sw = x1 <= x2 ? w : -w;
        const int sh = y1 <= y2 ? h : -h;
        // After clamping, the side that is too long is shortened. For 2:1 with w = 100 and h = 80,
        // c = 50 - 80 = -30 and the height drops to 50. c is not positive in either branch, so the
        // correction does not push an edge out of the photo.
        if (RW * h > RH * w) {
            const int c = int(RH * w / RW - h);
            int ddy = sh > 0 ? c : -c;
            if (k & HandleTop) {
                ddy = -ddy;
                y1 = clampTo(y1 + ddy, 0, maxY);
            } else {
                y2 = clampTo(y2 + ddy, 0, maxY);
            }
        } else {
            const int c = int(RW * h / RH - w);
            int ddx = sw > 0 ? c : -c;
            if (k & HandleLeft) {
                ddx = -ddx;
                x1 = clampTo(x1 + ddx, 0, maxX);
            } else {
                x2 = clampTo(x2 + ddx, 0, maxX);
            }
        }
    }
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

bool EditorCropRubberBand::checkTransformPoint(const QPoint &p, const QPoint &a, const QPoint &b) const
{
    const double ux = a.x() - p.x(), uy = a.y() - p.y();
    const double vx = b.x() - p.x(), vy = b.y() - p.y();
    const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    // Two coinciding points have no angle between them, and the division below would be by zero.
    if (lengths == 0.0)
        return false;
    // The cross product over the lengths is the sine of the corner's angle. As y grows downwards,
    // p = (0,0), a = (10,0), b = (0,10) gives 1 and passes; with a and b exchanged it gives -1 and
    // fails. The clamp keeps a rounding error just above 1 from turning asin into NaN.
    const double s = (ux * vy - uy * vx) / lengths;
    return std::asin(clampTo(s, -1.0, 1.0)) > 0.0;
}

void EditorCropRubberBand::checkTransform()
{
    bool valid = mPointList.size() == 4;
    // Each corner is tested against its next and previous neighbour. Four passes mean a convex
    // quad in clockwise order on screen, which rules out crossed, dented and mirrored shapes. Code
    // that changes mPointList has to call this again, since painting relies on quadValid.
    for (int i = 0; valid && i < 4; ++i)
        valid = checkTransformPoint(mPointList.at(i), mPointList.at((i + 1) % 4), mPointList.at((i + 3) % 4));
    quadValid = valid;
}

void EditorCropRubberBand::moveRect(int dx, int dy)
{
    if (mRect.left() > mRect.right() || mRect.top() > mRect.bottom())
        return;
    const double z = zoom();
    // dx and dy are screen pixels: a step of 10 at zoom 2 moves the rectangle by 5 photo pixels.
    const int ddx = int(dx / z), ddy = int(dy / z);
    const int maxX = mMaxSize.width() - 1, maxY = mMaxSize.height() - 1;
    int left = mRect.left(), right = mRect.right(), top = mRect.top(), bottom = mRect.bottom();
    if (ddx < 0) {
        // The leading edge stops at the border and the other follows by the same amount, so the
        // size is kept: left = 3, right = 52 and a step of -5 give 0 and 49.
        const int l = qMax(0, left + ddx);
        right = right - left + l;
        left = l;
    } else if (ddx > 0) {
        const int r = qMin(maxX, right + ddx);
        left = left - right + r;
        right = r;
    }
    if (ddy < 0) {
        const int t = qMax(0, top + ddy);
        bottom = bottom - top + t;
        top = t;
    } else {
        const int b = qMin(maxY, bottom + ddy);
        top = top - bottom + b;
        bottom = b;
    }
    const QRect moved(QPoint(left, top), QPoint(right, bottom));
    if (moved != mRect) {
        mRect = moved;
        update();
        Q_EMIT changed();
    }
}

// ---------------------------------------------------------------- mouse

bool EditorCropRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPoint p = _photoPoint(event->scenePos());
    const int maxX = mMaxSize.width() - 1, maxY = mMaxSize.height() - 1;
    const bool flipped = mRect.left() > mRect.right() || mRect.top() > mRect.bottom();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        mPressed = true;
        mPressPos = mLastPos = p;
        mActiveHandle = HandleNone;
        mActivePoint = -1;
        if (mMode == PerspectiveMode) {
            mActivePoint = findHandleIndex(p);
            if (mActivePoint >= 0)
                mPressPoint = mPointList.at(mActivePoint);
        } else {
            // An empty or flipped rectangle has no handles to grab, so the press starts a new one.
            const int handle = flipped ? int(HandleNone) : findHandle(p);
            if (handle != HandleNone) {
                mActiveHandle = handle;
                mPressRect = mRect;
                if (handle == HandleMove)
                    setGraphicsViewCursor(Qt::ClosedHandCursor);
            } else {
                const int cx = clampTo(p.x(), 0, maxX), cy = clampTo(p.y(), 0, maxY);
                // Corners are inclusive, so a right edge one pixel before the left one means a
                // width of zero.
                const QRect start(QPoint(cx, cy), QPoint(cx - 1, cy - 1));
                if (start != mRect) {
                    mRect = start;
                    update();
                    Q_EMIT changed();
                }
                mActiveHandle = HandleRight | HandleBottom;
                // The reference point is the new rectangle's bottom right corner, so that corner
                // lands exactly on the pointer. A press at x = 100 and a move to 149 give dx = 149
                // - 99 = 50 and a rectangle from 100 to 149.
                mPressPos = QPoint(cx - 1, cy - 1);
                mPressRect = mRect;
            }
        }
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        // Without a button held, a move only picks the cursor and is reported as not used.
        if (event->buttons() == Qt::NoButton) {
            _setHoverCursor(p);
            return false;
        }
        bool used = false;
        if (mMode == PerspectiveMode) {
            if (mActivePoint >= 0) {
                const QPoint moved = mPressPoint + (p - mPressPos);
                // Points may reach the width and height themselves: a photo 100 wide allows x =
                // 100, while rectangle edges stop at 99.
                mPointList[mActivePoint] = QPoint(clampTo(moved.x(), 0, mMaxSize.width()),
                                                  clampTo(moved.y(), 0, mMaxSize.height()));
                checkTransform();
                update();
                Q_EMIT changed();
                used = true;
            }
        } else {
            mLastPos = p;
            const QRect next = adjustRect(mPressRect, mActiveHandle, p.x() - mPressPos.x(), p.y() - mPressPos.y());
            if (next != mRect) {
                mRect = next;
                update();
                Q_EMIT changed();
                used = true;
            }
        }
        if (mPropertyWidget && mPropertyWidget->graphicsView())
            mPropertyWidget->graphicsView()->startAutoScroll(event->scenePos());
        return used;
    }
    case QEvent::GraphicsSceneMouseRelease:
        mActiveHandle = HandleNone;
        mActivePoint = -1;
        mPressed = false;
        mPressPos = mLastPos = QPoint(0, 0);
        // A drag past the opposite edge leaves mRect flipped, and the next press would find no
        // handles on it without this step.
        mRect = mRect.normalized();
        if (mPropertyWidget && mPropertyWidget->graphicsView())
            mPropertyWidget->graphicsView()->stopAutoScroll();
        update();
        setGraphicsViewCursor(mDefaultCursorShape);
        return true;
    default:
        return false;
    }
}

void EditorCropRubberBand::_setHoverCursor(const QPoint &p)
{
    if (mMode == PerspectiveMode) {
        setGraphicsViewCursor(findHandleIndex(p) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    if (mRect.left() > mRect.right() || mRect.top() > mRect.bottom())
        return;
    switch (findHandle(p)) {
    case HandleTop | HandleLeft:
    case HandleBottom | HandleRight:
        setGraphicsViewCursor(Qt::SizeFDiagCursor);
        break;
    case HandleTop | HandleRight:
    case HandleBottom | HandleLeft:
        setGraphicsViewCursor(Qt::SizeBDiagCursor);
        break;
    case HandleTop:
    case HandleBottom:
        setGraphicsViewCursor(Qt::SizeVerCursor);
        break;
    case HandleLeft:
    case HandleRight:
        setGraphicsViewCursor(Qt::SizeHorCursor);
        break;
    case HandleMove:
        setGraphicsViewCursor(Qt::OpenHandCursor);
        break;
    default:
        setGraphicsViewCursor(mDefaultCursorShape);
        break;
    }
}

// ---------------------------------------------------------------- painting

void EditorCropRubberBand::paint(QPainter *painter, const QRectF &)
{
    // Moves the origin from the photo's centre to its top left corner, the reverse of _photoPoint,
    // so the painting code can use mRect and mPointList directly.
    painter->translate(-(mMaxSize.width() / 2), -(mMaxSize.height() / 2));
    if (mMode == PerspectiveMode)
        _paintPerspective(painter);
    else
        _paintRect(painter);
}

void EditorCropRubberBand::_paintPerspective(QPainter *painter)
{
    const QRectF photo(0, 0, mMaxSize.width(), mMaxSize.height());
    const QPoint p0 = mPointList.at(0), p1 = mPointList.at(1), p2 = mPointList.at(2), p3 = mPointList.at(3);
    QPainterPath veil;
    veil.addRect(photo);
    QPainterPath quad;
    quad.addPolygon(QPolygonF(QVector<QPointF>{p0, p1, p2, p3}));
    quad.closeSubpath();
    painter->save();
    // The clip is the photo minus the quad, so the veil covers only what will be cut away. save
    // and restore bring back the clip replaced here.
    painter->setClipPath(veil.subtracted(quad), Qt::ReplaceClip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kVeil);
    painter->drawRect(photo);
    painter->restore();

    painter->setBrush(Qt::NoBrush);
    for (int pass = 0; pass < 2; ++pass) {
        // Dashes over a solid white line keep the frame visible on both dark and bright photos. An
        // invalid quad gets red dashes and no thirds lines.
        painter->setPen(pass == 0 ? framePen(kWhite, false) : framePen(quadValid ? kBlack : kRed, true));
        painter->drawLine(p0, p1);
        painter->drawLine(p1, p2);
        painter->drawLine(p2, p3);
        painter->drawLine(p3, p0);
        if (!quadValid)
            continue;
        const auto along = [](const QPoint &a, const QPoint &b, int k) {
            // Multiplying before dividing loses less to integer division: for a distance of 11 the
            // steps are 3 and 7, not 3 and 6.
            return QPoint(a.x() + k * (b.x() - a.x()) / 3, a.y() + k * (b.y() - a.y()) / 3);
        };
        for (int k = 1; k <= 2; ++k) {
            painter->drawLine(along(p0, p1, k), along(p3, p2, k));
            painter->drawLine(along(p0, p3, k), along(p1, p2, k));
        }
    }
    const double scale = 1.0 / zoom();
    for (const QPoint &p : mPointList)
        mHandleDrawer->paint(painter, p.x(), p.y(), scale);
}

void EditorCropRubberBand::_paintRect(QPainter *painter)
{
    const QRect R = mRect.normalized();
    const int w = R.right() - R.left() + 1, h = R.bottom() - R.top() + 1;
    // At rest an empty selection draws nothing. While the button is held painting goes on, so the
    // veil and the active handle appear as soon as the press starts a rectangle.
    if (!mPressed && (w <= 0 || h <= 0))
        return;
    const QRectF rf(R.left(), R.top(), w, h);
    const QRectF photo(0, 0, mMaxSize.width(), mMaxSize.height());
    QPainterPath shape;
    if (mMode == CircularMode)
        shape.addEllipse(rf);
    else
        shape.addRect(rf);

    painter->save();
    QPainterPath veil;
    veil.addRect(photo);
    painter->setClipPath(veil.subtracted(shape), Qt::ReplaceClip);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kVeil);
    painter->drawRect(photo);
    painter->restore();

    if (mMode == CircularMode && w > 0 && h > 0) {
        painter->save();
        QPainterPath corners;
        corners.addRect(rf);
        // Only the area between the ellipse and its bounding rectangle is filled with the
        // background. The clip is set before the translate below, because it is taken in the
        // coordinates valid at that moment.
        painter->setClipPath(corners.subtracted(shape), Qt::ReplaceClip);
        painter->setPen(Qt::NoPen);
        painter->setBrush(mDrawBrush.qBrush(QSizeF(mMaxSize), QSizeF(-1, -1)));
        painter->setOpacity(mDrawBrush.opacity() / 255.0);
        painter->translate(rf.left() + rf.width() / 2, rf.top() + rf.height() / 2);
        painter->drawRect(QRectF(-rf.width() / 2, -rf.height() / 2, rf.width(), rf.height()));
        painter->restore();
    }

    const double left = R.left(), top = R.top();
    if (w > 0 && h > 0) {
        painter->setBrush(Qt::NoBrush);
        for (int pass = 0; pass < 2; ++pass) {
            painter->setPen(pass == 0 ? framePen(kWhite, false) : framePen(kBlack, true));
            painter->drawRect(rf);
            for (int k = 1; k <= 2; ++k) {
                // Thirds are truncated to whole pixels: left = 30 and w = 100 give lines at 63 and
                // 96.
                const int x = int(left + k * w / 3.0);
                const int y = int(top + k * h / 3.0);
                painter->drawLine(x, int(top), x, int(top + h));
                painter->drawLine(int(left), y, int(left + w), y);
            }
        }
    }

    const double scale = 1.0 / zoom();
    if (!mPressed) {
        const QPointF handles[8] = {{left, top},         {left + w / 2.0, top}, {left + w, top},
                                    {left + w, top + h / 2.0}, {left + w, top + h}, {left + w / 2.0, top + h},
                                    {left, top + h},     {left, top + h / 2.0}};
        for (const QPointF &p : handles)
            mHandleDrawer->paint(painter, p, scale);
    } else {
        // Taken from mRect as it is, not from the normalized copy, so the handle stays with the
        // dragged edge after a flip: left = 50 and right = 29 give rw = -20 and a right handle at
        // x = 30.
        const int rw = mRect.right() - mRect.left() + 1, rh = mRect.bottom() - mRect.top() + 1;
        const bool hasX = mActiveHandle & (HandleLeft | HandleRight);
        const bool hasY = mActiveHandle & (HandleTop | HandleBottom);
        if (hasX || hasY) {
            const double x = (mActiveHandle & HandleLeft) ? mRect.left()
                             : (mActiveHandle & HandleRight) ? mRect.left() + rw
                                                             : mRect.left() + rw / 2.0;
            const double y = (mActiveHandle & HandleTop) ? mRect.top()
                             : (mActiveHandle & HandleBottom) ? mRect.top() + rh
                                                              : mRect.top() + rh / 2.0;
            mHandleDrawer->paint(painter, x, y, scale);
        }
    }
    if (w > 0 && h > 0)
        _paintLabel(painter, rf);
}

void EditorCropRubberBand::_paintLabel(QPainter *painter, const QRectF &rf)
{
    const double z = zoom();
    QFont font = painter->font();
    // The size is divided by the zoom to stay near 9 pixels on screen. Above zoom 9 the integer
    // would be 0, which is not a valid font size, so 1 is the minimum.
    font.setPixelSize(qMax(1, int(9 / z)));
    painter->setFont(font);
    const double w = rf.width(), h = rf.height();
    const QString text = QStringLiteral("%1 x %2").arg(w, 0, 'g', 6).arg(h, 0, 'g', 6);
    const double pad = 6 / z;
    const QRectF textRect = QFontMetricsF(font).boundingRect(text);
    const double lw = textRect.width() + 2 * pad, lh = textRect.height() + 2 * pad;
    double x, y;
    const bool edgeDrag = mPressed && mActiveHandle != HandleNone && !(mActiveHandle & HandleMove);
    if (!edgeDrag) {
        // A centred label appears only if it takes less than half of each dimension: one of 40 x
        // 12 needs a rectangle wider than 80 and higher than 24.
        if (!(2 * lw < w && 2 * lh < h))
            return;
        x = rf.left() + w / 2 - lw / 2;
        y = rf.top() + h / 2 - lh / 2;
    } else {
        QRectF view;
        // The view's rectangle is in scene units and is shifted into photo coordinates, so the
        // label can be kept within the visible part of the photo. Without a view the whole photo
        // is used.
        if (mPropertyWidget && mPropertyWidget->graphicsView())
            view = mPropertyWidget->graphicsView()->visualRect().translated(mMaxSize.width() / 2,
                                                                             mMaxSize.height() / 2);
        const QRectF photo(0, 0, mMaxSize.width(), mMaxSize.height());
        const QRectF V = view.isEmpty() ? photo : view.intersected(photo);
        const bool flippedY = mRect.top() > mRect.bottom();
        const bool flippedX = mRect.left() > mRect.right();
        // A top handle dragged below the bottom edge acts as the lower edge, and the other three
        // sides work likewise, so the label stays outside the rectangle.
        const bool upper = ((mActiveHandle & HandleTop) && !flippedY) || ((mActiveHandle & HandleBottom) && flippedY);
        const bool lower = ((mActiveHandle & HandleBottom) && !flippedY) || ((mActiveHandle & HandleTop) && flippedY);
        const bool leftEdge = ((mActiveHandle & HandleLeft) && !flippedX) || ((mActiveHandle & HandleRight) && flippedX);
        const bool rightEdge = ((mActiveHandle & HandleRight) && !flippedX) || ((mActiveHandle & HandleLeft) && flippedX);
        const QPointF at = mLastPos;
        if (upper) {
            y = at.y() - lh - pad;
            // A label that would leave the visible area moves to the other side of the pointer:
            // at.y() = 10, lh = 20 and pad = 6 give -16, so with V.top() at 0 it goes to 16.
            if (y < V.top())
                y = at.y() + pad;
        } else if (lower) {
            y = at.y() + pad;
            if (y + lh > V.bottom())
                y = at.y() - pad - lh;
        } else {
            y = at.y() - lh / 2;
        }
        if (leftEdge) {
            x = at.x() - lw - pad;
            if (x < V.left())
                x = at.x() + pad;
        } else if (rightEdge) {
            x = at.x() + pad;
            if (x + lw > V.right())
                x = at.x() - pad - lw;
        } else {
            x = at.x() - lw / 2;
        }
        // Last correction for positions still outside after the choice of side. The bottom and
        // right tests come second, so they win when the label does not fit at all.
        if (y < V.top())
            y = V.top() + pad;
        if (y + lh > V.bottom())
            y = V.bottom() - pad - lh;
        if (x < V.left())
            x = V.left() + pad;
        if (x + lw > V.right())
            x = V.right() - pad - lw;
    }
    const QRectF box(x, y, lw, lh);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kVeil);
    painter->drawRect(box);
    painter->setPen(kBlack);
    painter->setBrush(Qt::NoBrush);
    painter->drawText(box, Qt::AlignCenter, text);
}
