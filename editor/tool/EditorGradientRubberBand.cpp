/*
 * Lets the user edit a circular, linear or reflected gradient shape on the view, and turns a
 * stored shape into a brush whose alpha ramps between 0 and 255. A press picks a handle code
 * through findHandle, and later moves go to adjustLines, which changes boundaries, rotation or
 * position. parameters() writes the shape as a map; setParameters and the static createBrush read
 * such a map through one checking reader and scale it to another size. Boundaries are distances
 * from the item's origin in item units, whereas grab and minimum distances are screen pixels
 * divided by the zoom.
 */
#include "EditorGradientRubberBand.h"

#include "CoResource.h"
#include "CoSys.h"
#include "EditorGradientRubberBandAngleItem.h"
#include "EditorMaskContext.h"
#include "EditorStretchRubberBand.h"
#include "GraphicsView.h"
#include "HandleDrawer.h"

#include <QBrush>
#include <QEasingCurve>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace {

constexpr int kShapeShowMs = 2000;
// Screen pixels. Divided by the zoom it is the smallest inner boundary and the smallest gap kept
// between the boundaries in the line modes, and the reach of a rotate spot in findHandle.
constexpr double kShapeMinDistance = 16.0;
// Screen pixels from the centre along the item's x axis to the two rotate spots of the line modes.
constexpr double kShapeRotateReach = 120.0;
// Degrees in one radian, 180 / pi.
constexpr double kShapeDegrees = 57.29577951308232;

const QString kShapeMode = QStringLiteral("mode");
const QString kShapeInverted = QStringLiteral("inverted");
const QString kShapeRect = QStringLiteral("rect");
const QString kShapeInner = QStringLiteral("innerPoint");
const QString kShapeOuter = QStringLiteral("outerPoint");
const QString kShapeCenter = QStringLiteral("center");
const QString kShapeAngle = QStringLiteral("angle");

bool finiteShapeNumber(double v)
{
    return std::isfinite(v);
}

bool finiteShapePoint(const QPointF &p)
{
    return finiteShapeNumber(p.x()) && finiteShapeNumber(p.y());
}

// Whether a stored value reads as a finite number (a text or a bool reads as one
// too; anything that does not read as a number counts as 0).
bool finiteShapeValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QPointF:
    case QMetaType::QPoint:
        return finiteShapePoint(value.toPointF());
    default:
        return finiteShapeNumber(value.toDouble());
    }
}

// A shape map read and checked: what createBrush and setParameters trust.
struct GradientShape
{
    int mode = 0;
    bool inverted = false;
    QRectF rect;
    QPointF innerPoint; // circular radii, or (distance, 0)
    QPointF outerPoint;
    QPointF center;
    double angle = 0;
};

// False for a map that cannot describe a shape: an unknown mode, a rectangle that
// is empty or not finite, a number that is not finite, or an outer boundary at 0 or
// less (the brush divides by it). A stored angle that is no finite number counts as
// 0. With needBoundaries false a mode without boundaries passes.
bool readGradientShape(const QVariantMap &map, GradientShape *shape, bool needBoundaries)
{
    if (map.isEmpty())
        return false;
    const QVariant mode = map.value(kShapeMode);
    if (!finiteShapeValue(mode))
        return false;
    shape->mode = mode.toInt();
    shape->inverted = map.value(kShapeInverted).toBool();
    const QVariant rect = map.value(kShapeRect);
    shape->rect = rect.toRectF();
    if (!finiteShapeNumber(shape->rect.x()) || !finiteShapeNumber(shape->rect.y())
        || !finiteShapeNumber(shape->rect.width()) || !finiteShapeNumber(shape->rect.height())
        || shape->rect.width() <= 0 || shape->rect.height() <= 0)
        return false;
    const QVariant center = map.value(kShapeCenter);
    if (!finiteShapeValue(center))
        return false;
    shape->center = center.toPointF();
    const double angle = map.value(kShapeAngle).toDouble();
    shape->angle = finiteShapeNumber(angle) ? angle : 0.0;

    const bool known = shape->mode >= EditorGradientRubberBand::Circular
                       && shape->mode <= EditorGradientRubberBand::Reflected;
    // An unknown mode leaves both boundaries at 0. setParameters accepts that and still takes over
    // mode, position and angle, while createBrush refuses it.
    if (!known)
        return !needBoundaries;
    const QVariant inner = map.value(kShapeInner);
    const QVariant outer = map.value(kShapeOuter);
    if (!finiteShapeValue(inner) || !finiteShapeValue(outer))
        return false;
    if (shape->mode == EditorGradientRubberBand::Circular) {
        shape->innerPoint = inner.toPointF();
        shape->outerPoint = outer.toPointF();
        // A missing outer point reads as (0, 0) and is refused here.
        return shape->outerPoint.x() > 0 && shape->outerPoint.y() > 0;
    }
    // The line modes store plain numbers; putting them into x lets the callers scale radii and
    // distances with the same code.
    shape->innerPoint = QPointF(inner.toDouble(), 0);
    shape->outerPoint = QPointF(outer.toDouble(), 0);
    return shape->outerPoint.x() > 0;
}

// 21 black stops from alpha a at position s to alpha b at position e, eased in and out.
void addShapeRamp(QGradient &gradient, int a, double s, int b, double e)
{
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    gradient.setColorAt(s, QColor(0, 0, 0, a));
    // QGradient blends linearly between stops, so the curve is approximated by 19 stops in
    // between. From alpha 255 at 0 to alpha 0 at 0.5, step 5 sits at 0.125 with alpha 223 and step
    // 10 at 0.25 with alpha 127.
    for (int i = 1; i < 20; ++i) {
        const double t = i / 20.0;
        gradient.setColorAt(s + i * (e - s) / 20, QColor(0, 0, 0, int(a + (b - a) * curve.valueForProgress(t))));
    }
    gradient.setColorAt(e, QColor(0, 0, 0, b));
}

// One axis of the default shape: inner and outer distance for a half size h.
void defaultShapeAxis(int h, double *inner, double *outer)
{
    // Big halves get 10 and 95 percent: h = 400 gives 40 and 380. When 10 percent is below 16, the
    // inner distance is 16 or half of h, whichever is smaller, and the outer one is h itself: h =
    // 100 gives 16 and 100, h = 20 gives 10 and 20.
    const double t = 0.1 * h;
    if (t >= 16) {
        *inner = int(t);
        *outer = int(h * 0.95);
    } else {
        *inner = qMin(int(0.5 * h), 16);
        *outer = h;
    }
}

QPixmap shapeThemePixmap(const QString &name, QSize *logical)
{
    QPixmap pixmap(CoResource::themePath(name));
    // An image 48 pixels wide with a pixel ratio of 2 has a logical width of 24. A null pixmap
    // ends up with size 0 and is skipped when drawn.
    const double ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    *logical = QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
    return pixmap;
}

// Draws a marker image centred on the origin at its logical size, whatever the zoom.
void drawShapeMarker(QPainter *painter, const QPixmap &pixmap, const QSize &size, double zoom)
{
    if (pixmap.isNull())
        return;
    painter->save();
    painter->scale(1 / zoom, 1 / zoom);
    painter->drawPixmap(QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()), pixmap,
                        QRectF(pixmap.rect()));
    painter->restore();
}

} // namespace

EditorGradientRubberBand::EditorGradientRubberBand(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , mAngleItem(new EditorGradientRubberBandAngleItem(this))
    , mHandleDrawer(std::make_unique<HandleDrawer>(HandleDrawer::Small))
    , mShowTimer(new QTimer(this))
{
    // Without the image the map gets no entry, and setGraphicsViewCursor falls back to the
    // system's cross cursor.
    const QPixmap rotate(CoResource::themePath(QStringLiteral("cursor_rotate.png")));
    if (!rotate.isNull())
        mCursors.insert(Qt::CrossCursor, centredCursor(rotate));
    mResizePixmap = QPixmap(CoResource::themePath(QStringLiteral("cursor_resize.png")));
    mEmptyMarker = shapeThemePixmap(QStringLiteral("common_handle_empty.png"), &mEmptyMarkerSize);
    mLinearMarker = shapeThemePixmap(QStringLiteral("common_handle_linear.png"), &mLinearMarkerSize);
    updateCursors(0);
    mShowTimer->setSingleShot(true);
    mShowTimer->setInterval(kShapeShowMs);
    connect(mShowTimer, &QTimer::timeout, this, &EditorGradientRubberBand::onTimeout);
}

EditorGradientRubberBand::~EditorGradientRubberBand() = default;

void EditorGradientRubberBand::setMode(int mode)
{
    if (mode == mMode)
        return;
    // The modes have separate boundary fields, so switching away and back finds the distances as
    // they were left.
    mMode = mode;
    update();
    Q_EMIT changed();
}

void EditorGradientRubberBand::setInverted(bool inverted)
{
    if (inverted == mInverted)
        return;
    mInverted = inverted;
    update();
    Q_EMIT changed();
}

// Sets the boundaries of all three modes from half the rectangle's size, cut to whole units. The
// line modes take the vertical pair because their ramp runs along the y axis. A rectangle of 800 x
// 200 gives the circular radii (40, 16) and (380, 100), and 16 and 100 for both line modes. It
// neither repaints nor emits changed().
void EditorGradientRubberBand::resetNodes()
{
    double innerX = 0, outerX = 0, innerY = 0, outerY = 0;
    defaultShapeAxis(int(mRect.width() * 0.5), &innerX, &outerX);
    defaultShapeAxis(int(mRect.height() * 0.5), &innerY, &outerY);
    mCircularInner = QPointF(innerX, innerY);
    mCircularOuter = QPointF(outerX, outerY);
    mLinearInner = mReflectedInner = innerY;
    mLinearOuter = mReflectedOuter = outerY;
}

void EditorGradientRubberBand::setRect(const QRectF &rect)
{
    // Has to come before mRect changes, because boundingRect() depends on mRect and the scene must
    // still see the old bounds. Mode and inversion survive a new rectangle; boundaries, position
    // and rotation do not.
    prepareGeometryChange();
    mRect = rect;
    resetNodes();
    setPos(0, 0);
    setRotation(0);
}

QVariantMap EditorGradientRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(kShapeMode, mMode);
    map.insert(kShapeInverted, mInverted);
    map.insert(kShapeRect, mRect);
    switch (mMode) {
    case Circular:
        map.insert(kShapeInner, mCircularInner);
        map.insert(kShapeOuter, mCircularOuter);
        break;
    case Linear:
        map.insert(kShapeInner, mLinearInner);
        map.insert(kShapeOuter, mLinearOuter);
        break;
    case Reflected:
        map.insert(kShapeInner, mReflectedInner);
        map.insert(kShapeOuter, mReflectedOuter);
        break;
    default:
        break;
    }
    // Stored relative to the rectangle's corner, so that createBrush can scale it as a place
    // inside the image: a position of (0, 0) on a rectangle starting at (-400, -300) is stored as
    // (400, 300).
    map.insert(kShapeCenter, pos() - mRect.topLeft());
    map.insert(kShapeAngle, rotation());
    return map;
}

void EditorGradientRubberBand::setParameters(const QVariantMap &parameters)
{
    // Done before the map is read, so a refused map leaves default boundaries, with mode,
    // inversion, position and rotation as they were. changed() is not emitted on either path.
    resetNodes();
    GradientShape shape;
    if (!readGradientShape(parameters, &shape, false))
        return;
    const QSizeF stored = shape.rect.size();
    // One factor for both axes keeps the shape's proportions: a shape stored on 400 x 300 and
    // loaded into 800 x 900 has ratios 2 and 3 and grows by 2.
    const double k = qMin(mRect.width() / stored.width(), mRect.height() / stored.height());
    const QPointF inner = shape.innerPoint * k;
    const QPointF outer = shape.outerPoint * k;
    // Adds back the corner that parameters() subtracted, then scales around the parent's origin. A
    // centre of (200, 150) on a rectangle starting at (-200, -150) gives (0, 0) at any factor.
    const QPointF position = (shape.center + shape.rect.topLeft()) * k;
    // A shape stored on a far smaller rectangle can scale beyond any number.
    if (!std::isfinite(k) || !finiteShapePoint(inner) || !finiteShapePoint(outer) || !finiteShapePoint(position))
        return;
    mMode = shape.mode;
    mInverted = shape.inverted;
    switch (mMode) {
    case Circular:
        mCircularInner = inner;
        mCircularOuter = outer;
        break;
    case Linear:
        mLinearInner = inner.x();
        mLinearOuter = outer.x();
        break;
    case Reflected:
        mReflectedInner = inner.x();
        mReflectedOuter = outer.x();
        break;
    default:
        break;
    }
    setPos(position);
    setRotation(shape.angle);
}

bool EditorGradientRubberBand::createBrush(const QVariantMap &parameters, const QSizeF &size, QBrush &brush)
{
    GradientShape shape;
    if (!readGradientShape(parameters, &shape, true))
        return false;
    // Written as a negated comparison so that a NaN size, for which every comparison is false, is
    // refused too. brush is assigned only at the very end and stays untouched on each failure.
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width())
        || !std::isfinite(size.height()))
        return false;
    const double sx = size.width() / shape.rect.width();
    const double sy = size.height() / shape.rect.height();
    // Alpha values: normally the area beyond the outer boundary is opaque and the core
    // transparent; inverted swaps the two.
    int outside = 255;
    int inside = 0;
    if (shape.inverted)
        std::swap(outside, inside);
    double cx = shape.center.x();
    double cy = shape.center.y();
    QPointF inner = shape.innerPoint;
    QPointF outer = shape.outerPoint;
    if (sx != 1 || sy != 1) {
        cx *= sx;
        cy *= sy;
        // The centre scales along each axis by itself to stay at the same place in the image, but
        // the boundaries use the smaller factor so that an ellipse keeps its aspect. From 400 x
        // 300 to 200 x 300, a centre of (200, 150) becomes (100, 150) and radii of (100, 80)
        // become (50, 40).
        const double f = qMin(sx, sy);
        inner *= f;
        outer *= f;
    }
    // Scaling to the target can carry a stored shape beyond any number, or its
    // outer boundary down to 0, and a boundary next to 0 makes ramp positions and
    // the ellipse's aspect that are no numbers: no brush then.
    auto finite = [](std::initializer_list<double> values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    if (!finite({cx, cy, inner.x(), inner.y(), outer.x(), outer.y()}))
        return false;

    QBrush made;
    QTransform transform;
    if (shape.mode == Reflected) {
        const double ri = inner.x();
        const double ro = outer.x();
        // The gradient runs from -ro to ro, so these are the positions of -ri and ri. With ri = 40
        // and ro = 100 they are 0.3 and 0.7, and the stretch between the two ramps keeps the
        // inside alpha.
        const double first = (ro - ri) / (2 * ro);
        const double second = (ro + ri) / (2 * ro);
        if (!(ro > 0) || !finite({first, second}))
            return false;
        QLinearGradient gradient(0, -ro, 0, ro);
        addShapeRamp(gradient, outside, 0, inside, first);
        addShapeRamp(gradient, inside, second, outside, 1);
        made = QBrush(gradient);
    } else if (shape.mode == Linear) {
        const double ri = inner.x();
        const double ro = outer.x();
        // This gradient ends at the centre line, so ri = 40 and ro = 100 put the end of the ramp
        // at 0.6, which is y = -40. The default pad spread continues the end colours: outside
        // alpha above -ro, inside alpha everywhere below the ramp.
        const double end = (ro - ri) / ro;
        if (!(ro > 0) || !finite({end}))
            return false;
        QLinearGradient gradient(0, -ro, 0, 0);
        addShapeRamp(gradient, outside, 0, inside, end);
        made = QBrush(gradient);
    } else {
        // Built as a circle of radius ry and then stretched along x. The inner x radius is not
        // used, so the inner ellipse takes the outer one's aspect. With ri = 30, ry = 60 and rx =
        // 90 the ramp starts at 0.5 and the stretch is 1.5.
        const double ri = inner.y();
        const double rx = outer.x();
        const double ry = outer.y();
        if (!(rx > 0) || !(ry > 0) || !finite({ri / ry, rx / ry}))
            return false;
        QRadialGradient gradient(QPointF(0, 0), ry, QPointF(0, 0));
        addShapeRamp(gradient, inside, ri / ry, outside, 1);
        made = QBrush(gradient);
        transform.scale(rx / ry, 1);
    }
    // In QTransform the left factor applies first, so the shape is stretched, turned about its own
    // centre and only then moved. Translating earlier would swing it around the image corner.
    transform *= QTransform().rotate(shape.angle);
    transform *= QTransform::fromTranslate(cx, cy);
    made.setTransform(transform);
    brush = made;
    return true;
}

double EditorGradientRubberBand::zoom() const
{
    const double z = mView ? mView->zoom() : 1.0;
    // Callers divide by the result, so a missing view or a zoom of 0 or less counts as 1.
    return z > 0 ? z : 1.0;
}

void EditorGradientRubberBand::showShortly()
{
    // update() merely schedules the painting, so the timer is already running when paint() asks
    // isShownFully(). A repeated call restarts the full two seconds.
    update();
    mShowTimer->start();
}

bool EditorGradientRubberBand::isShownFully() const
{
    return mHovered || mShowTimer->isActive();
}

void EditorGradientRubberBand::onTimeout()
{
    update();
}

void EditorGradientRubberBand::reset()
{
    mHandle = 0;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
}

GraphicsView *EditorGradientRubberBand::graphicsView() const
{
    return mView;
}

void EditorGradientRubberBand::setGraphicsView(GraphicsView *view)
{
    mView = view;
}

double EditorGradientRubberBand::_handleRadius() const
{
    return mHandleDrawer->radius();
}

// ---- cursors ----

void EditorGradientRubberBand::updateCursors(double angle)
{
    // Noted even when there is no image to rotate, so that setGraphicsViewCursor compares against
    // the last requested angle.
    mCursorAngle = std::trunc(angle);
    if (mResizePixmap.isNull())
        return;
    mCursors.insert(Qt::SizeVerCursor, centredCursor(rotatedPixmap(mResizePixmap, angle)));
}

void EditorGradientRubberBand::setGraphicsViewCursor(Qt::CursorShape shape)
{
    if (!mView)
        return;
    QWidget *target = mView->viewport();
    bool rebuilt = false;
    if (shape == Qt::SizeVerCursor) {
        // The resize arrow follows the direction from the centre to the pointer on an ellipse, and
        // the item's rotation on straight lines. It is redrawn only after a turn of 5 degrees or
        // more, to avoid a new pixmap on every move: built at 10, it stays at 14 and is replaced
        // at 15.
        const double angle = mMode == Circular ? mHoverAngle : rotation();
        if (std::abs(std::trunc(angle) - mCursorAngle) >= 5) {
            updateCursors(angle);
            rebuilt = true;
        }
    }
    const auto own = mCursors.constFind(shape);
    if (own != mCursors.constEnd()) {
        // The last test catches a viewport whose cursor was replaced elsewhere, which mCursorShape
        // cannot tell.
        if (rebuilt || mCursorShape != shape || target->cursor().shape() != Qt::BitmapCursor)
            target->setCursor(*own);
    } else if (target->cursor().shape() != shape) {
        target->setCursor(QCursor(shape));
    }
    mCursorShape = shape;
}

// ---- hit test and drags ----

int EditorGradientRubberBand::findHandle(const QPointF &point) const
{
    // Turns screen distances into item units, so the grab areas look equally large at any zoom: at
    // zoom 2, 16 pixels are 8 units. The order of the tests below decides overlaps: boundaries
    // come before rotation, and rotation before moving.
    const double s = 1.0 / zoom();
    const double d = _handleRadius() * s;
    const double e = kShapeMinDistance * s;
    const double c = kShapeRotateReach * s;
    const double x = point.x();
    const double y = point.y();
    const bool onRotate = std::abs(y) < e && (std::abs(x - c) < e || std::abs(x + c) < e);
    switch (mMode) {
    case Reflected: {
        // Using the absolute value makes the lines on both sides of the centre answer alike;
        // _press later tells the sides apart by the sign of y.
        const double v = std::abs(y);
        if (std::abs(v - mReflectedInner) < d)
            return HandleInner;
        if (std::abs(v - mReflectedOuter) < d)
            return HandleOuter;
        if (onRotate)
            return HandleRotate;
        if (v < mReflectedOuter)
            return HandleMove;
        return 0;
    }
    case Linear: {
        // The boundaries of this mode lie above the centre, at negative y. Below the centre v is
        // negative and thus under the outer distance, so that whole half moves the shape unless a
        // rotate spot is hit.
        const double v = -y;
        if (std::abs(v - mLinearInner) < d)
            return HandleInner;
        if (std::abs(v - mLinearOuter) < d)
            return HandleOuter;
        if (onRotate)
            return HandleRotate;
        if (v < mLinearOuter)
            return HandleMove;
        return 0;
    }
    case Circular: {
        const QPointF ri = mCircularInner;
        const QPointF ro = mCircularOuter;
        // The four handles on the axes go first, those of the inner ellipse before those of the
        // outer, so the inner one wins where they overlap.
        for (const auto &pair : {std::make_pair(ri, int(HandleInner)), std::make_pair(ro, int(HandleOuter))}) {
            const QPointF r = pair.first;
            if (std::abs(y) < d) {
                if (std::abs(x - r.x()) < d)
                    return pair.second | HandleRight;
                if (std::abs(x + r.x()) < d)
                    return pair.second | HandleLeft;
            }
            if (std::abs(x) < d) {
                if (std::abs(y - r.y()) < d)
                    return pair.second | HandleBottom;
                if (std::abs(y + r.y()) < d)
                    return pair.second | HandleTop;
            }
        }
        if (d > 0) {
            QPainterPathStroker stroker;
            // A stroke of width d reaches half of d to either side of the outline, so the outline
            // is a thinner target than the handles.
            stroker.setWidth(d);
            for (const auto &pair : {std::make_pair(ri, int(HandleInner)), std::make_pair(ro, int(HandleOuter))}) {
                QPainterPath ellipse;
                ellipse.addEllipse(QPointF(0, 0), pair.first.x(), pair.first.y());
                if (stroker.createStroke(ellipse).contains(point))
                    return pair.second | HandleOutline;
            }
        }
        // Either axis line rotates, at any distance from the centre beyond e. This has to follow
        // the handle tests, since the handles sit on the same lines.
        if (std::abs(x) < d && std::abs(y) > e)
            return HandleRotate;
        if (std::abs(x) > e && std::abs(y) < d)
            return HandleRotate;
        // Inside the outer ellipse when the sum of the squared, normalised distances is at most 1;
        // the checks for positive radii prevent a division by 0.
        if (ro.x() > 0 && ro.y() > 0 && (x * x) / (ro.x() * ro.x()) + (y * y) / (ro.y() * ro.y()) <= 1)
            return HandleMove;
        return 0;
    }
    default:
        return 0;
    }
}

QPointF EditorGradientRubberBand::_parentPos(const QPointF &scenePos) const
{
    // pos() is in the parent's coordinates, so drag positions have to be brought there before they
    // are compared with it.
    return parentItem() ? parentItem()->mapFromScene(scenePos) : scenePos;
}

void EditorGradientRubberBand::_press(QGraphicsSceneMouseEvent *event, const QPointF &p)
{
    mPressed = true;
    mPressPos = p;
    mOffset = 0;
    mHandle = findHandle(p);
    const bool boundary = mHandle & (HandleInner | HandleOuter);
    if (boundary && mMode == Reflected) {
        // The gap between the press and the boundary; adjustLines subtracts it so the boundary
        // does not jump to the pointer. An inner line at 40 grabbed at 43 gives 3, and a drag to
        // 53 then puts it at 50.
        mOffset = std::abs(p.y()) - ((mHandle & HandleInner) ? mReflectedInner : mReflectedOuter);
    } else if (boundary && mMode == Linear) {
        mOffset = -p.y() - ((mHandle & HandleInner) ? mLinearInner : mLinearOuter);
    } else if (boundary && mMode == Circular) {
        const QPointF r = (mHandle & HandleInner) ? mCircularInner : mCircularOuter;
        // Outline drags scale these radii by a factor relative to the press, so rounding does not
        // build up from one move to the next.
        mPressRadii = r;
        if (mHandle & HandleLeft)
            mOffset = p.x() + r.x();
        else if (mHandle & HandleRight)
            mOffset = p.x() - r.x();
        else if (mHandle & HandleTop)
            mOffset = p.y() + r.y();
        else if (mHandle & HandleBottom)
            mOffset = p.y() - r.y();
    } else if (mHandle & HandleRotate) {
        // Kept in scene coordinates because the item's own axes turn during the drag.
        mPressScenePos = event->scenePos();
        mPressRotation = rotation();
        mAngleItem->setAngle(int(rotation()));
        mAngleItem->setPos(p);
        mAngleItem->show();
    } else if (mHandle & HandleMove) {
        // The distance from the item's origin to the grabbed spot; subtracting it during the drag
        // keeps that spot under the pointer.
        mMoveOffset = _parentPos(event->scenePos()) - pos();
        setGraphicsViewCursor(Qt::ClosedHandCursor);
    }
    update();
}

bool EditorGradientRubberBand::_adjustCircular(const QPointF &p)
{
    const double m = kShapeMinDistance / zoom();
    QPointF inner = mCircularInner;
    QPointF outer = mCircularOuter;
    if (mHandle & HandleInner) {
        if (mHandle & (HandleLeft | HandleRight)) {
            const double v = (mHandle & HandleLeft) ? -(p.x() - mOffset) : p.x() - mOffset;
            const double rx = qMax(m, v);
            // The outer x radius follows so that both ellipses keep a common aspect. With inner
            // (20, 30) and outer (60, 90), dragging the inner side to 30 gives inner (30, 30) and
            // outer (90, 90).
            if (inner.y() > 0)
                outer.setX(rx * outer.y() / inner.y());
            inner.setX(rx);
        } else if (mHandle & (HandleTop | HandleBottom)) {
            const double v = (mHandle & HandleTop) ? -(p.y() - mOffset) : p.y() - mOffset;
            const double ry = qMax(m, v);
            if (inner.x() > 0)
                outer.setY(ry * outer.x() / inner.x());
            inner.setY(ry);
        } else if (mHandle & HandleOutline) {
            // The larger relative change of the two coordinates: a press at (50, 50) dragged to
            // (60, 40) gives 1.2. A press coordinate of 0 can make the factor infinite or NaN, and
            // that move is then ignored.
            const double f = qMax(p.x() / mPressPos.x(), p.y() / mPressPos.y());
            if (!std::isfinite(f))
                return false;
            inner = mPressRadii * f;
            // The smaller axis of the outer ellipse bounds the inner one.
            if (outer.y() > outer.x()) {
                // With a minimum of 16 and outer radii (60, 90), x is held between 16 and 44 and y
                // becomes 1.5 times x. If the outer ellipse leaves no such range, the lower limit
                // wins.
                const double x = qMax(m, qMin(inner.x(), outer.x() - m));
                inner = QPointF(x, x * outer.y() / outer.x());
            } else {
                const double y = qMax(m, qMin(inner.y(), outer.y() - m));
                inner = QPointF(y * outer.x() / outer.y(), y);
            }
        }
    } else if (mHandle & HandleOuter) {
        if (mHandle & (HandleLeft | HandleRight)) {
            const double v = (mHandle & HandleLeft) ? -(p.x() - mOffset) : p.x() - mOffset;
            double rx = qMax(m, v);
            if (inner.y() > 0) {
                // The inner radius shrinks in proportion but must not fall below the minimum, so
                // the outer one stops early. With y radii of 30 and 90 and a minimum of 16, a drag
                // to 30 would make the inner radius 10; rx becomes 48 instead, which gives exactly
                // 16.
                if (rx * inner.y() / outer.y() < m)
                    rx = m * outer.y() / inner.y();
                inner.setX(inner.y() * rx / outer.y());
            }
            outer.setX(rx);
        } else if (mHandle & (HandleTop | HandleBottom)) {
            const double v = (mHandle & HandleTop) ? -(p.y() - mOffset) : p.y() - mOffset;
            double ry = qMax(m, v);
            if (inner.x() > 0) {
                if (ry * inner.x() / outer.x() < m)
                    ry = m * outer.x() / inner.x();
                inner.setY(inner.x() * ry / outer.x());
            }
            outer.setY(ry);
        } else if (mHandle & HandleOutline) {
            const double f = qMax(p.x() / mPressPos.x(), p.y() / mPressPos.y());
            if (!std::isfinite(f))
                return false;
            outer = mPressRadii * f;
            if (inner.y() > inner.x()) {
                // Keeps the minimum gap along the inner ellipse's smaller axis and derives the
                // other radius from its aspect: with inner (20, 30) and a minimum of 16, the outer
                // ellipse stops at (36, 54).
                if (outer.x() < inner.x() + m && inner.x() > 0)
                    outer = QPointF(inner.x() + m, (inner.x() + m) * inner.y() / inner.x());
            } else if (outer.y() < inner.y() + m && inner.y() > 0) {
                outer = QPointF((inner.y() + m) * inner.x() / inner.y(), inner.y() + m);
            }
        }
    }
    // Reporting false for an unchanged shape spares a repaint and a changed() signal, for example
    // while the pointer moves beyond a limit.
    if (inner == mCircularInner && outer == mCircularOuter)
        return false;
    mCircularInner = inner;
    mCircularOuter = outer;
    return true;
}

bool EditorGradientRubberBand::adjustLines(const QPointF &p, const QPointF &scenePos)
{
    const double m = kShapeMinDistance / zoom();
    bool changed = false;
    auto moveLines = [&](double v, double &inner, double &outer) {
        if (mHandle & HandleInner) {
            // The inner line stays between m and outer - m, with m winning if both cannot hold:
            // for m = 16 and outer = 100 that is 16 to 84. The outer line has a lower limit alone,
            // inner + m.
            const double value = qMax(qMin(v, outer - m), m);
            changed = value != inner;
            inner = value;
        } else if (mHandle & HandleOuter) {
            const double value = qMax(inner + m, v);
            changed = value != outer;
            outer = value;
        }
    };
    if (mHandle & (HandleInner | HandleOuter)) {
        // The side of the press fixes the sign for the whole drag. Pulling a line across the
        // centre therefore runs into the lower limit instead of growing the distance again on the
        // other side.
        if (mMode == Reflected)
            moveLines((mPressPos.y() > 0 ? p.y() : -p.y()) - mOffset, mReflectedInner, mReflectedOuter);
        else if (mMode == Linear)
            moveLines(-p.y() - mOffset, mLinearInner, mLinearOuter);
        else if (mMode == Circular)
            changed = _adjustCircular(p);
    } else if (mHandle & HandleRotate) {
        const QPointF centre = mapToScene(QPointF(0, 0));
        const QPointF now = scenePos - centre;
        const QPointF then = mPressScenePos - centre;
        // The angle between the press and the pointer as seen from the centre, added to the
        // rotation at the press and rounded to whole degrees. A press at 10 degrees, a pointer at
        // 35.4 and an initial rotation of 5 give 30.4, so 30.
        const double turned = (std::atan2(now.y(), now.x()) - std::atan2(then.y(), then.x())) * kShapeDegrees;
        const double angle = std::floor(turned + mPressRotation + 0.5);
        changed = angle != rotation();
        if (changed)
            setRotation(angle);
        mAngleItem->setAngle(int(angle));
        // Mapped after setRotation, because the label is a child of the item and the turn changes
        // which item position lies under the pointer.
        mAngleItem->setPos(mapFromScene(scenePos));
    } else if (mHandle & HandleMove) {
        const QPointF to = _parentPos(scenePos) - mMoveOffset;
        changed = to != pos();
        if (changed)
            setPos(to);
    }
    if (changed)
        update();
    return changed;
}

void EditorGradientRubberBand::_release()
{
    mHandle = 0;
    mPressed = false;
    mOffset = 0;
    mMoveOffset = QPointF();
    mAngleItem->hide();
    if (mView)
        mView->stopAutoScroll();
    update();
    // Shows the arrow until the next hover move picks the cursor for whatever lies under the
    // pointer.
    setGraphicsViewCursor(Qt::ArrowCursor);
}

bool EditorGradientRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    // Without a view the event is left unhandled, whatever its type.
    if (!mView)
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        _press(event, p);
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton || !mPressed) {
            // Taken in scene coordinates so that the angle includes the item's rotation.
            // Subtracting a quarter turn makes it 0 for a pointer straight below the centre, where
            // an upright resize arrow fits.
            const QPointF d = event->scenePos() - mapToScene(QPointF(0, 0));
            mHoverAngle = (std::atan2(d.y(), d.x()) - M_PI / 2) * kShapeDegrees;
            const int code = findHandle(p);
            Qt::CursorShape shape = Qt::ArrowCursor;
            if (code & (HandleInner | HandleOuter))
                shape = Qt::SizeVerCursor;
            else if (code & HandleRotate)
                shape = Qt::CrossCursor;
            else if (code & HandleMove)
                shape = Qt::OpenHandCursor;
            setGraphicsViewCursor(shape);
            return false;
        }
        mView->startAutoScroll(event->scenePos());
        // A drag that changes nothing, such as one held at a limit, emits no signal and returns
        // false.
        if (!adjustLines(p, event->scenePos()))
            return false;
        Q_EMIT changed();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        _release();
        return true;
    default:
        return false;
    }
}

void EditorGradientRubberBand::enterEvent()
{
    mHovered = true;
    update();
}

void EditorGradientRubberBand::leaveEvent()
{
    mHovered = false;
    update();
}

// ---- painting ----

QRectF EditorGradientRubberBand::boundingRect() const
{
    // Very large because the guide lines are drawn from one edge of these bounds to the other and
    // have to look endless; big images widen it further.
    const QRectF square(-13600, -13600, 27200, 27200);
    const QRectF image(4 * mRect.x(), 4 * mRect.y(), 8 * mRect.width(), 8 * mRect.height());
    // One more pixel than the handle radius, converted to item units at a zoom of 0.01, where a
    // pixel covers 100 units.
    const double grow = (_handleRadius() + 1) / 0.01;
    return square.united(image).adjusted(-grow, -grow, grow, grow);
}

void EditorGradientRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF bounds = boundingRect();
    const double z = zoom();
    painter->save();
    painter->setClipRect(bounds);
    // Away from the pointer and after the timer has run out, a small marker at the centre is all
    // that is drawn.
    if (!isShownFully()) {
        drawShapeMarker(painter, mEmptyMarker, mEmptyMarkerSize, z);
        painter->restore();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen solid(QColor(170, 170, 170), 1.0 / z);
    // White dashes over a solid grey line stay visible on bright and dark images alike. Pen widths
    // of 1 / z keep the lines one screen pixel thick, and the dash lengths count in pen widths, so
    // they do not change with the zoom either.
    QPen dashed(Qt::white, 1.0 / z, Qt::SolidLine, Qt::FlatCap);
    dashed.setDashPattern({2, 2});
    painter->setBrush(Qt::NoBrush);
    const double left = std::trunc(bounds.left());
    const double right = std::trunc(bounds.right());
    if (mMode == Linear || mMode == Reflected) {
        QVector<double> lines;
        // Negative because findHandle measures this mode's distances upwards from the centre.
        if (mMode == Linear)
            lines = {-mLinearOuter, -mLinearInner};
        else
            lines = {-mReflectedOuter, mReflectedOuter, -mReflectedInner, mReflectedInner};
        for (const QPen &pen : {solid, dashed}) {
            painter->setPen(pen);
            for (double y : qAsConst(lines))
                painter->drawLine(QPointF(left, std::trunc(y)), QPointF(right, std::trunc(y)));
        }
        drawShapeMarker(painter, mLinearMarker, mLinearMarkerSize, z);
    } else if (mMode == Circular) {
        const double top = std::trunc(bounds.top());
        const double bottom = std::trunc(bounds.bottom());
        for (const QPen &pen : {solid, dashed}) {
            painter->setPen(pen);
            painter->drawEllipse(QPointF(0, 0), mCircularInner.x(), mCircularInner.y());
            painter->drawEllipse(QPointF(0, 0), mCircularOuter.x(), mCircularOuter.y());
            painter->drawLine(QPointF(left, 0), QPointF(right, 0));
            painter->drawLine(QPointF(0, top), QPointF(0, bottom));
        }
        for (const QPointF &r : {mCircularInner, mCircularOuter}) {
            // The last argument undoes the view's zoom, matching the handle radius that findHandle
            // converts in the same way.
            mHandleDrawer->paint(painter, r.x(), 0, 1.0 / z);
            mHandleDrawer->paint(painter, -r.x(), 0, 1.0 / z);
            mHandleDrawer->paint(painter, 0, r.y(), 1.0 / z);
            mHandleDrawer->paint(painter, 0, -r.y(), 1.0 / z);
        }
    }
    painter->restore();
}

namespace {

// Shape masks of every adjustment mask draw through this brush.
[[maybe_unused]] const bool gradientShapeBrushHooked = [] {
    // Runs while static objects are being initialised, so setShapeBrushMaker must not depend on
    // other globals or on an existing application object. createBrush is static, so masks can be
    // drawn without any rubber band item.
    EditorMaskContext::setShapeBrushMaker(&EditorGradientRubberBand::createBrush);
    return true;
}();

} // namespace
