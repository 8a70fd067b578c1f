// The shape object's construction, settings, pen and geometry: the outline of every
// type, the lines with their bends and the arrows with their heads.
#include "EditorObjectShapeItem.h"

#include "EditorObjectKindRegistry.h"
#include "HandleDrawer.h"
#include "LinePatternComboBox.h"

#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{

// Runs while the program's static objects are initialised, which enters the kind without a call
// from elsewhere. The variable exists only to make that happen.
[[maybe_unused]] const bool registeredShapeObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("shape"),
        [](const QVariantMap &entry, IMG::Holder *) { return EditorObjectShapeItem::createFromState(entry); });
    return true;
}();

// Height of an equilateral triangle of side 1; it sets the depth of the 60 degree arrow heads.
constexpr double kSinSixty = 0.8660254037844386;
constexpr double kShapeMaxDashPeriods = 100000;

bool shapeSamePoint(const QPointF &a, const QPointF &b)
{
    // An absolute tolerance on each axis. makeLinePath uses it to tell an end that is not trimmed
    // from one that is.
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

double shapeDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The pen's stroke of a path: cap, join, width and miter limit, and the dashes of a
// custom dash pen. A pen without width strokes nothing (Qt would take it as 1).
QPainterPath shapeStroke(const QPainterPath &path, const QPen &pen, double width, Qt::PenJoinStyle join)
{
    if (!(width > 0) || path.isEmpty())
        return QPainterPath();
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(join);
    stroker.setMiterLimit(pen.miterLimit());
    stroker.setWidth(width);
    if (pen.style() == Qt::CustomDashLine) {
        // Patterns come from states: one without length, or one that would cut the
        // path into more dashes than anyone can see, strokes it solid.
        double period = 0;
        // Dash lengths count in pen widths: a pattern of 2, 2 at width 5 has a period of 20, so a
        // path 1000 long holds 50 periods. Negative entries count as 0.
        for (const qreal dash : pen.dashPattern())
            period += std::max(0.0, double(dash)) * width;
        if (period > 0 && path.length() / period < kShapeMaxDashPeriods) {
            stroker.setDashPattern(pen.dashPattern());
            stroker.setDashOffset(pen.dashOffset());
        }
    }
    return stroker.createStroke(path);
}

QPainterPath shapePenStroke(const QPainterPath &path, const QPen &pen)
{
    return shapeStroke(path, pen, pen.widthF(), pen.joinStyle());
}

QPainterPath shapePolygon(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    auto it = points.begin();
    // The first point is read without a check, so the list must hold at least one.
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
    return path;
}

// The point at parameter t of a cubic, and the two halves of the cubic there
// (de Casteljau).
struct ShapeCubic {
    // The curve runs from p0 to p1, with c1 and c2 as its control points.
    QPointF p0, c1, c2, p1;

    // The first part ends and the second begins at the point for t, and together they retrace the
    // curve. With x values 0, 10, 20, 30 and t = 0.5 the parts are 0, 5, 10, 15 and 15, 20, 25,
    // 30. Neither output may be this cubic itself, since p1 is read after the first has been
    // written.
    void split(double t, ShapeCubic *first, ShapeCubic *second) const
    {
        const QPointF a = p0 + (c1 - p0) * t;
        const QPointF b = c1 + (c2 - c1) * t;
        const QPointF c = c2 + (p1 - c2) * t;
        const QPointF ab = a + (b - a) * t;
        const QPointF bc = b + (c - b) * t;
        const QPointF m = ab + (bc - ab) * t;
        *first = { p0, a, ab, m };
        *second = { m, bc, c, p1 };
    }

    QPainterPath path() const
    {
        QPainterPath path(p0);
        path.cubicTo(c1, c2, p1);
        return path;
    }
};

// The parameter of a cubic at an arc length from its start, at least 0.
double shapeParameterAtLength(const ShapeCubic &cubic, double length)
{
    // On a path of a single cubic, percentAtLength gives the curve's own parameter, which is what
    // split() needs and is not the same as the share of the length. A length beyond the end gives
    // 1.
    const QPainterPath path = cubic.path();
    return path.percentAtLength(std::max(0.0, length));
}

} // namespace

EditorObjectShapeItem::EditorObjectShapeItem(const QString &shapeType, QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mHandleDrawer(new HandleDrawer(HandleDrawer::Small))
    , mBrush(QColor(255, 255, 255), QString(), 255)
    , mOutlineBrush(QColor(0, 0, 0), QString(), 255)
    , mDropShadowColor(0, 0, 0)
    , mOuterShadowColor(235, 101, 160)
{
    setOffScreenBufferEnabled(true);
    // The type tests compare lower-case names, so "Rect-Fill" has to become "rect-fill" before the
    // calls below read it. An unknown name is accepted here and gives an empty path in makePath().
    mShapeType = shapeType.toLower();
    _setStrokedDefaults();
    mKeepAspectRatio = isVector();
    updateBrushAndPen();
}

// Defined where HandleDrawer.h is included, so that the smart pointer deletes a complete type.
EditorObjectShapeItem::~EditorObjectShapeItem() = default;

// Writes the fields directly, without any update or signal, and replaces values set before.
void EditorObjectShapeItem::_setStrokedDefaults()
{
    const bool stroke = isStroke();
    mOutlineWidth = stroke ? 50 : 5;
    mDropShadowLength = stroke ? 7 : 15;
    mOuterShadowLength = stroke ? 30 : 10;
}

// ---- type ----

bool EditorObjectShapeItem::isStroke() const
{
    // Whatever lacks the suffix counts as stroked, lines and arrows included.
    return !mShapeType.endsWith(QLatin1String("-fill"));
}

bool EditorObjectShapeItem::isVector() const
{
    return mShapeType == QLatin1String("vector") || mShapeType == QLatin1String("vector-fill");
}

bool EditorObjectShapeItem::hasRound() const
{
    return mShapeType.startsWith(QLatin1String("roundedrect"));
}

// These types run from corner to corner of the rect instead of filling it, and they alone have
// inner handles.
bool EditorObjectShapeItem::isDiagonalShape() const
{
    return mShapeType == QLatin1String("line") || mShapeType == QLatin1String("arrow");
}

// ---- pen ----

double EditorObjectShapeItem::calculatePenWidth(int width) const
{
    // Without a usable reference size the width is 0, and shapeStroke() then yields an empty path.
    const QSizeF ref = referenceSize();
    if (!(ref.width() > 0) || !(ref.height() > 0))
        return 0;
    // The setting is a percentage of a tenth of the shorter reference side: 50 with 800 by 600
    // gives 30. Settings outside 1 to 100 are clamped. The result is kept in mPen, so a new
    // reference size takes effect only once it is computed again.
    return std::clamp(width, 1, 100) * (0.1 * std::min(ref.width(), ref.height())) / 100;
}

void EditorObjectShapeItem::updateBrushAndPen()
{
    QPen pen;
    // Any cap name other than "square" gives round caps and joins.
    if (mStrokeCap == QLatin1String("square")) {
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // Counted in pen widths; it keeps sharp corners from growing long spikes.
        pen.setMiterLimit(2);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    pen.setBrush(Qt::white);
    pen.setWidthF(calculatePenWidth(mStrokeWidth));
    LinePatternComboBox::setDashPattern(pen, mStrokePattern);
    mPen = pen;
}

// ---- settings ----

void EditorObjectShapeItem::_geometryChanged(bool emitState)
{
    // Shared end of the changes to a line's bends. setInnerHandlePos() passes false, so dragging a
    // handle sends no stateChanged from here.
    prepareGeometryChange();
    clearPathCache();
    invalidateShadow();
    update();
    if (emitState)
        Q_EMIT stateChanged();
}

void EditorObjectShapeItem::setArrowType(const QString &type)
{
    if (type == mArrowType)
        return;
    prepareGeometryChange();
    // Stored unchecked: a name that makeArrowPath() does not know gets its default head.
    mArrowType = type;
    clearPathCache();
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setStrokeWidth(int width)
{
    if (width == mStrokeWidth)
        return;
    mStrokeWidth = width;
    prepareGeometryChange();
    // Qt counts dashes in pen widths, so the pattern already in mPen grows with the line.
    mPen.setWidthF(calculatePenWidth(width));
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setStrokePattern(const QString &pattern)
{
    if (pattern == mStrokePattern)
        return;
    mStrokePattern = pattern;
    LinePatternComboBox::setDashPattern(mPen, pattern);
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setStrokeCap(const QString &cap)
{
    if (cap == mStrokeCap)
        return;
    mStrokeCap = cap;
    prepareGeometryChange();
    updateBrushAndPen();
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setRound(int round)
{
    mRound = round;
    // The built outline contains the old corner radius. The corners change inside the same rect,
    // so the item's area is not announced as changed.
    clearPathCache();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setLineSegmentCount(int count)
{
    // At most three segments: mHandleOffset is used for two bends, and makeLinePath() has room for
    // four knots and three curves.
    count = std::clamp(count, 1, 3);
    if (count == mLineSegmentCount)
        return;
    mLineSegmentCount = count;
    // Offsets count from base points that depend on the number of segments, at 1/2 for two and at
    // 1/3 and 2/3 for three, so old ones would bend the line somewhere else.
    mHandleOffset[0] = mHandleOffset[1] = QPointF(0, 0);
    _geometryChanged(true);
}

void EditorObjectShapeItem::setLineSegmentCurve(bool curve)
{
    if (curve == mLineSegmentCurve)
        return;
    mLineSegmentCurve = curve;
    _geometryChanged(true);
}

QString EditorObjectShapeItem::lineSegmentType() const
{
    if (mLineSegmentCount == 3)
        return mLineSegmentCurve ? QStringLiteral("segment3_curve") : QStringLiteral("segment3");
    if (mLineSegmentCount == 2)
        return mLineSegmentCurve ? QStringLiteral("segment2_curve") : QStringLiteral("segment2");
    // The curve flag is not part of the name for a single segment, so it does not survive a trip
    // through this text.
    return QStringLiteral("segment1");
}

void EditorObjectShapeItem::setLineSegmentType(const QString &type)
{
    // An unknown name gives one straight segment.
    int count = 1;
    if (type == QLatin1String("segment2") || type == QLatin1String("segment2_curve"))
        count = 2;
    else if (type == QLatin1String("segment3") || type == QLatin1String("segment3_curve"))
        count = 3;
    // The count goes first because a new count clears the bends. From "segment2" to
    // "segment2_curve" the count stays the same and the bends are kept. If count and curve both
    // change, stateChanged is sent twice.
    setLineSegmentCount(count);
    if (count > 1)
        setLineSegmentCurve(type.endsWith(QLatin1String("_curve")));
}

// The offset is a fraction of the diagonal's length, x along the line and y across it. Only the
// array's range is checked here, not whether the current segment count uses the handle.
QPointF EditorObjectShapeItem::innerHandleOffset(int index) const
{
    return index == 0 || index == 1 ? mHandleOffset[index] : QPointF();
}

void EditorObjectShapeItem::setBrush(const CoBrush &brush)
{
    mBrush = brush;
    updateBrushAndPen();
    update();
}

void EditorObjectShapeItem::setGradient(const EditorGradient &gradient)
{
    mGradient = gradient;
    update();
}

void EditorObjectShapeItem::setOutlineBrush(const CoBrush &brush)
{
    mOutlineBrush = brush;
    update();
}

void EditorObjectShapeItem::setOutlineEnabled(bool enabled)
{
    if (enabled == mOutlineEnabled)
        return;
    // Announced before the flag changes, so that the scene still sees the old area.
    prepareGeometryChange();
    mOutlineEnabled = enabled;
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setOutlineWidth(int width)
{
    // A lower limit only; large widths pass as given.
    width = std::max(width, 1);
    if (width == mOutlineWidth)
        return;
    prepareGeometryChange();
    mOutlineWidth = width;
    invalidateShadow();
    update();
}

// The angle is stored without bringing it into one turn, so 360 after 0 counts as a change. Angle,
// length and radius go through updateShadow(), while the shadow colours only call
// invalidateShadow().
void EditorObjectShapeItem::setDropShadowAngle(int degrees)
{
    if (degrees == mDropShadowAngle)
        return;
    mDropShadowAngle = degrees;
    updateShadow();
    update();
}

void EditorObjectShapeItem::setDropShadowLength(int percent)
{
    if (percent == mDropShadowLength)
        return;
    mDropShadowLength = percent;
    updateShadow();
    update();
}

void EditorObjectShapeItem::setDropShadowRadius(int percent)
{
    if (percent == mDropShadowRadius)
        return;
    mDropShadowRadius = percent;
    updateShadow();
    update();
}

void EditorObjectShapeItem::setDropShadowColor(const QColor &color)
{
    if (color == mDropShadowColor)
        return;
    mDropShadowColor = color;
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::setOuterShadowLength(int percent)
{
    if (percent == mOuterShadowLength)
        return;
    mOuterShadowLength = percent;
    updateShadow();
    update();
}

void EditorObjectShapeItem::setOuterShadowRadius(int percent)
{
    if (percent == mOuterShadowRadius)
        return;
    mOuterShadowRadius = percent;
    updateShadow();
    update();
}

void EditorObjectShapeItem::setOuterShadowColor(const QColor &color)
{
    if (color == mOuterShadowColor)
        return;
    mOuterShadowColor = color;
    invalidateShadow();
    update();
}

// ---- inner handles ----

bool EditorObjectShapeItem::_validHandle(int index) const
{
    // There is one handle fewer than segments: none for one, index 0 for two, 0 and 1 for three.
    return isDiagonalShape() && index >= 0 && index < mLineSegmentCount - 1;
}

// The handle's place on the unbent diagonal: with three segments and a rect of 300 by 150, index 1
// lies at (200, 100) from the rect's origin. Width and height keep their signs here, so the points
// follow a flipped rect.
QPointF EditorObjectShapeItem::_handleBase(int index) const
{
    const QRectF r = rect();
    const double f = double(index + 1) / mLineSegmentCount;
    return QPointF(r.x() + f * r.width(), r.y() + f * r.height());
}

HandleDrawer *EditorObjectShapeItem::innerHandleDrawer(int index) const
{
    // A null result tells the selection frame's handle item to hide. The drawer still belongs to
    // this object.
    return _validHandle(index) ? mHandleDrawer.get() : nullptr;
}

// Turns the stored fractions into a place by scaling them with the diagonal and rotating them to
// its direction, so bends follow when the rect is resized. Two segments in a rect of 300 by 400
// with offset (0, 0.1): length 500, bend (-40, 30), handle at (110, 230) from the rect's origin.
QPointF EditorObjectShapeItem::innerHandlePos(int index) const
{
    if (!_validHandle(index))
        return QPointF();
    const QRectF r = rect();
    const double len = std::hypot(r.width(), r.height());
    const double theta = std::atan2(r.height(), r.width());
    const QPointF o = mHandleOffset[index];
    const QPointF bend(len * (o.x() * std::cos(theta) - o.y() * std::sin(theta)),
        len * (o.x() * std::sin(theta) + o.y() * std::cos(theta)));
    return mapToScene(_handleBase(index) + bend);
}

// The inverse of innerHandlePos(): a shift of (-40, 30) in a rect of 300 by 400 gives u = 0 and v
// = 50, stored as (0, 0.1).
void EditorObjectShapeItem::setInnerHandlePos(int index, const QPointF &scenePos, double snap, bool)
{
    const QRectF r = rect();
    const double len = std::hypot(r.width(), r.height());
    // The offset is divided by the length, so a rect with a diagonal under 1 keeps its old bends.
    if (!_validHandle(index) || !(len >= 1))
        return;
    const double theta = std::atan2(r.height(), r.width());
    const QPointF dv = mapFromScene(scenePos) - _handleBase(index);
    const double u = dv.x() * std::cos(theta) + dv.y() * std::sin(theta);
    double v = -dv.x() * std::sin(theta) + dv.y() * std::cos(theta);
    // Only the distance across the line snaps, which makes it easy to straighten; the place along
    // the line stays as dragged.
    if (std::abs(v) <= snap)
        v = 0;
    if (!std::isfinite(u) || !std::isfinite(v))
        return;
    // The selection frame puts a handle back where it is whenever it refreshes: that
    // changes nothing and keeps the built paths.
    const QPointF offset(u / len, v / len);
    // QPointF compares with a small tolerance, so rounding on the way to the scene and back does
    // not count as a move.
    if (offset == mHandleOffset[index])
        return;
    mHandleOffset[index] = offset;
    _geometryChanged(false);
}

// ---- paths ----

QPainterPath EditorObjectShapeItem::makePath(QRectF rect, const QPen &pen, double *scale, QPainterPath *guidePath) const
{
    // The path is built for the upright rect, with lines going from top left to bottom right. A
    // flip of the object's own rect enters only through the sign in makeLinePath().
    rect = rect.normalized();
    *scale = 1.0;
    if (mShapeType == QLatin1String("line")) {
        QPointF end;
        double endAngle;
        bool bent;
        const QPainterPath centre
            = makeLinePath(rect.topLeft(), rect.bottomRight(), rect.topLeft(), rect.bottomRight(), &end, &endAngle, &bent);
        const QPainterPath stroke = shapePenStroke(centre, pen);
        // The guide is the same stroke turned level about the rect's centre: for 300 by 400 it is
        // turned back by about 53 degrees.
        if (guidePath) {
            const QPointF c = rect.center();
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(-qRadiansToDegrees(std::atan2(rect.height(), rect.width())));
            t.translate(-c.x(), -c.y());
            *guidePath = t.map(stroke);
        }
        return stroke;
    }
    if (mShapeType == QLatin1String("arrow")) {
        const QSizeF ref = referenceSize();
        // The width calculatePenWidth() gives for a setting of 3, such as 1.8 for a shorter side
        // of 600. A tapering stem does not get thinner than this at its tail.
        const double minStem = ref.width() > 0 && ref.height() > 0
            ? 0.1 * std::min(ref.width(), ref.height()) * 3 / 100
            : 0;
        QPainterPath guide;
        const QPainterPath arrow = makeArrowPath(mArrowType, rect, pen, minStem, scale, &guide);
        if (guidePath)
            *guidePath = guide;
        return arrow;
    }
    QPainterPath figure;
    if (mShapeType == QLatin1String("rect") || mShapeType == QLatin1String("rect-fill")) {
        figure.addRect(rect);
    } else if (mShapeType == QLatin1String("roundedrect") || mShapeType == QLatin1String("roundedrect-fill")) {
        // The setting is a percentage of half the shorter side, cut to a whole unit: 25 in a rect
        // of 200 by 100 gives 12.5 and so 12.
        const double radius = std::trunc(mRound * std::min(rect.width(), rect.height()) / 200);
        figure.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    } else if (mShapeType == QLatin1String("ellipse") || mShapeType == QLatin1String("ellipse-fill")) {
        figure.addEllipse(rect);
    } else if (isVector()) {
        figure = mVector.path(rect);
    } else {
        // An unknown type gives an empty path with scale 1. As with the closed figures, guidePath
        // is not written.
        return QPainterPath();
    }
    // A stroked type returns the band its pen covers, a filled one the figure itself, so the
    // caller can fill either.
    return isStroke() ? shapePenStroke(figure, pen) : figure;
}

// Gives the centre line from a to b, where p and q are the ends after trimming. The bends are
// computed on the full line and the trimming comes afterwards, so an arrow head does not shift
// them.
QPainterPath EditorObjectShapeItem::makeLinePath(const QPointF &a, const QPointF &b, const QPointF &p, const QPointF &q,
    QPointF *end, double *endAngle, bool *bent) const
{
    *end = q;
    *endAngle = 0;
    *bent = false;
    const int n = mLineSegmentCount;
    bool straight = true;
    for (int i = 0; i < n - 1; ++i) {
        // Only the offset across the line counts, since a shift along it cannot be seen. Below 1%
        // of the length, 5 units on a line of 500, the line is drawn straight and the caller has
        // no head to turn.
        if (std::abs(mHandleOffset[i].y()) >= 0.01)
            straight = false;
    }
    if (n < 2 || straight) {
        QPainterPath path(p);
        path.lineTo(q);
        return path;
    }

    const double len = shapeDistance(a, b);
    const double theta = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QRectF r = rect();
    // If exactly one side is negative the object is mirrored, which swaps the two sides of the
    // line, so the bend changes sign. Two negative sides make a half turn and need no change.
    const double s = (r.width() < 0) != (r.height() < 0) ? -1 : 1;
    QPointF K[4];
    K[0] = a;
    K[n] = b;
    for (int i = 1; i < n; ++i) {
        // The same rotation and scaling as in innerHandlePos(), so the line passes through the
        // handles the user sees.
        const QPointF o(mHandleOffset[i - 1].x(), s * mHandleOffset[i - 1].y());
        K[i] = a + (b - a) * (double(i) / n)
            + len * QPointF(o.x() * std::cos(theta) - o.y() * std::sin(theta), o.x() * std::sin(theta) + o.y() * std::cos(theta));
    }
    // Kept as distances, because on a bent line p and q themselves need not lie on the path.
    const double startTrim = shapeSamePoint(p, a) ? 0 : shapeDistance(p, a);
    const double endTrim = shapeSamePoint(q, b) ? 0 : shapeDistance(q, b);

    QPainterPath path;
    if (mLineSegmentCurve) {
        // The open spline whose first and second derivatives are continuous at the
        // inner knots: one tridiagonal system per coordinate for the first control
        // points, the second ones from them.
        QPointF P1[3];
        QPointF P2[3];
        QPointF rhs[3];
        rhs[0] = K[0] + 2 * K[1];
        for (int i = 1; i < n - 1; ++i)
            rhs[i] = 4 * K[i] + 2 * K[i + 1];
        rhs[n - 1] = (8 * K[n - 1] + K[n]) / 2;
        double tmp[3] = { 0, 0, 0 };
        // Forward elimination with 2, 4 and 3.5 on the diagonal, then back substitution. Knots at
        // 0, 30 and 60 give right sides 60 and 150, first control points 10 and 40 and second ones
        // 20 and 50: even thirds, as a straight run should have. There are at least two segments
        // here, so knot n - 1 is an inner one.
        double diagonal = 2;
        P1[0] = rhs[0] / diagonal;
        for (int i = 1; i < n; ++i) {
            tmp[i] = 1 / diagonal;
            diagonal = (i < n - 1 ? 4.0 : 3.5) - tmp[i];
            P1[i] = (rhs[i] - P1[i - 1]) / diagonal;
        }
        for (int i = 1; i < n; ++i)
            P1[n - i - 1] -= tmp[n - i] * P1[n - i];
        for (int i = 0; i < n - 1; ++i)
            P2[i] = 2 * K[i + 1] - P1[i + 1];
        P2[n - 1] = (K[n] + P1[n - 1]) / 2;

        ShapeCubic segments[3];
        for (int i = 0; i < n; ++i)
            segments[i] = { K[i], P1[i], P2[i], K[i + 1] };
        *endAngle = -segments[n - 1].path().angleAtPercent(1);

        if (startTrim > 0) {
            // Measured from K1 back towards K0, so that the cut lies that far from a.
            const ShapeCubic reversed { segments[0].p1, segments[0].c2, segments[0].c1, segments[0].p0 };
            const double length = reversed.path().length();
            // With a segment 100 long and a trim of 10 this finds the point 90 from K1. A trim
            // longer than the segment gives parameter 0, which shrinks the segment to K1 and
            // leaves the next one whole.
            const double t = shapeParameterAtLength(reversed, length - startTrim);
            ShapeCubic kept;
            ShapeCubic dropped;
            reversed.split(t, &kept, &dropped);
            // Swapped back, so that the segment starts at the cut and still ends at K1.
            segments[0] = { kept.p1, kept.c2, kept.c1, kept.p0 };
        }
        if (endTrim > 0) {
            ShapeCubic &last = segments[n - 1];
            const double length = last.path().length();
            const double t = shapeParameterAtLength(last, length - endTrim);
            ShapeCubic kept;
            ShapeCubic dropped;
            last.split(t, &kept, &dropped);
            // After a cut the angle is taken from the cut to b instead of from the curve's
            // tangent, so that a head placed there points at b.
            last = kept;
            *endAngle = qRadiansToDegrees(std::atan2(b.y() - last.p1.y(), b.x() - last.p1.x()));
        }
        path.moveTo(segments[0].p0);
        for (int i = 0; i < n; ++i)
            path.cubicTo(segments[i].c1, segments[i].c2, segments[i].p1);
        path.lineTo(segments[n - 1].p1);
    } else {
        if (startTrim > 0) {
            const double span = shapeDistance(K[0], K[1]);
            // The test guards the division when a handle lies on the line's end. The limit of 1
            // stops the cut at the next knot: a trim of 10 on a span of 100 moves the end by a
            // tenth.
            if (span > 0)
                K[0] = K[0] + (K[1] - K[0]) * std::min(1.0, startTrim / span);
        }
        if (endTrim > 0) {
            const double span = shapeDistance(K[n], K[n - 1]);
            if (span > 0)
                K[n] = K[n] + (K[n - 1] - K[n]) * std::min(1.0, endTrim / span);
        }
        path.moveTo(K[0]);
        for (int i = 1; i <= n; ++i)
            path.lineTo(K[i]);
        *endAngle = endTrim > 0 ? qRadiansToDegrees(std::atan2(b.y() - K[n].y(), b.x() - K[n].x()))
                                : -path.angleAtPercent(1);
    }
    *end = path.currentPosition();
    *bent = true;
    return path;
}

// Builds the arrow level, as long as the rect's diagonal and centred on the rect, with its tip at
// T and its tail at S. The head is made first because it decides where the stem ends; both are
// then joined and turned onto the diagonal.
QPainterPath EditorObjectShapeItem::makeArrowPath(const QString &type, const QRectF &rect, const QPen &pen,
    double minStem, double *scale, QPainterPath *guidePath) const
{
    *scale = 1.0;
    if (guidePath)
        *guidePath = QPainterPath();
    const double L = std::hypot(rect.width(), rect.height());
    const double penWidth = pen.widthF();
    // Without a pen or a length there is no arrow: the scale stays 1 rather than
    // dividing by nothing.
    if (!(L > 0) || !(penWidth > 0) || !std::isfinite(L))
        return QPainterPath();
    const double phi = qRadiansToDegrees(std::atan2(rect.height(), rect.width()));
    const double cx = rect.center().x();
    const double cy = rect.center().y();
    const double T = cx + L / 2;
    const double S = cx - L / 2;
    const double k = type.contains(QLatin1String("_big")) ? 1.8 : 1.0;
    const bool open = type.contains(QLatin1String("_open"));
    // A short arrow gets a thinner pen so that its head still fits: with length 140 and pen width
    // 30, w becomes 20 and the scale 2/3. All sizes of the head are multiples of w.
    const double w = 7 * penWidth > L ? L / 7 : penWidth;
    *scale = w / penWidth;

    QPen headPen = pen;
    headPen.setWidthF(w);
    // The head stays solid even when the stem is dashed.
    headPen.setStyle(Qt::SolidLine);
    auto outlined = [&](const QPainterPath &figure, double width, bool filled) {
        const QPainterPath stroke = shapeStroke(figure, headPen, width, pen.joinStyle());
        // An open head keeps only its outline band; a filled one also gets the area inside.
        return filled ? stroke.united(figure) : stroke;
    };

    QPainterPath head;
    // The x where the stem stops, set by each head so that the two meet without the stem showing
    // at the tip. Heads that clear taper keep a stem of even width.
    double E;
    bool taper = true;
    if (type == QLatin1String("stealth")) {
        const double v = 2.7 * k * w;
        // Moved back from the tip to leave room for the outline. With w = 10 the notch lies at T -
        // 33, the figure's point at T - 6 and the stem's end at T - 35.5.
        const QPointF N(T - v - 0.6 * w, cy);
        const QPainterPath figure = shapePolygon({ N, QPointF(N.x() - 0.7 * k * w, cy - 1.5 * k * w),
                                                    QPointF(T - 0.6 * w, cy), QPointF(N.x() - 0.7 * k * w, cy + 1.5 * k * w) },
            true);
        head = outlined(figure, 0.5 * w, true);
        E = N.x() - 0.25 * w;
    } else if (type == QLatin1String("stealth_big") || type == QLatin1String("stealth_open_big")) {
        const double v = 2.7 * k * w;
        const QPointF N(T - v - 0.15 * w, cy);
        // Half of the outline's width is taken off, since the stroke adds it again outside the
        // figure.
        const double spread = 1.5 * k * w - 0.5 * w;
        const QPainterPath figure = shapePolygon(
            { N, QPointF(N.x() - 0.6 * k * w, cy - spread), QPointF(T - 1.15 * w, cy), QPointF(N.x() - 0.6 * k * w, cy + spread) },
            true);
        head = outlined(figure, w, !open);
        E = T - v - 0.5 * w;
    } else if (type == QLatin1String("angle60") || type == QLatin1String("angle60_big")) {
        const double a = 4 * k * w;
        const double bx = T - a * kSinSixty;
        // Left unclosed, so only the two arms are stroked. The stem therefore runs on between them
        // to 1.5 w before the tip.
        const QPainterPath figure = shapePolygon(
            { QPointF(bx, cy - a / 2 + w / 2), QPointF(T - w, cy), QPointF(bx, cy + a / 2 - w / 2) }, false);
        head = outlined(figure, w, false);
        E = T - 1.5 * w;
        taper = false;
    } else if (type == QLatin1String("triangle60") || type == QLatin1String("triangle60_big")
        || type == QLatin1String("triangle60_open_big")) {
        const double a = 3 * k * w;
        const double bx = T - a * kSinSixty;
        // The extra first point is the middle of the base, where the stem ends.
        const QPainterPath figure = shapePolygon({ QPointF(bx, cy), QPointF(bx, cy - a / 2 + w / 2), QPointF(T - w, cy),
                                                    QPointF(bx, cy + a / 2 - w / 2) },
            true);
        head = outlined(figure, w, !open);
        E = bx;
    } else if (type == QLatin1String("square") || type == QLatin1String("square_big")
        || type == QLatin1String("square_open_big")) {
        const double e = 1.3 * k * w;
        QPainterPath figure;
        // Half the outline lies outside the figure, so its right edge falls on T and its left edge
        // on E. With w = 10 and k = 1 the side is 13 and E is T - 23.
        figure.addRect(QRectF(T - w / 2 - e, cy - e / 2, e, e));
        head = outlined(figure, w, !open);
        E = T - w - e;
        taper = false;
    } else if (type == QLatin1String("diamond") || type == QLatin1String("diamond_big")
        || type == QLatin1String("diamond_open_big")) {
        const double s = 1.3 * k * w * std::sqrt(2.0);
        // The outline of a right-angled corner reaches up to about 0.7 w past the point, which
        // brings the tip to T.
        const double x0 = T - s - 0.7 * w;
        const QPainterPath figure = shapePolygon(
            { QPointF(x0, cy), QPointF(x0 + s / 2, cy - s / 2), QPointF(x0 + s, cy), QPointF(x0 + s / 2, cy + s / 2) },
            true);
        head = outlined(figure, w, !open);
        E = x0;
        taper = false;
    } else if (type == QLatin1String("o") || type == QLatin1String("o_big") || type == QLatin1String("o_open_big")) {
        const double e = 1.3 * k * w;
        QPainterPath figure;
        figure.addEllipse(QRectF(T - w / 2 - e, cy - e / 2, e, e));
        head = outlined(figure, w, !open);
        E = T - w - e;
        taper = false;
    } else {
        // Used for every other name, unknown ones included. It is a plain filled figure without an
        // outline, so its point can lie on T itself: with w = 10 and k = 1 the notch is 35 and the
        // back corners are 45 behind it.
        head = shapePolygon({ QPointF(T - 3.5 * k * w, cy), QPointF(T - 4.5 * k * w, cy - 2 * k * w), QPointF(T, cy),
                                QPointF(T - 4.5 * k * w, cy + 2 * k * w) },
            true);
        E = T - 3.5 * k * w;
    }

    QPointF end;
    double endAngle;
    bool bent;
    const QPainterPath centre
        = makeLinePath(QPointF(S, cy), QPointF(T, cy), QPointF(S + w / 2, cy), QPointF(E, cy), &end, &endAngle, &bent);
    if (bent) {
        QTransform t;
        // QTransform applies the step written last first: the head moves from (E, cy) to the end
        // of the bent line, then turns about that end.
        t.translate(end.x(), end.y());
        t.rotate(endAngle);
        t.translate(-end.x(), -end.y());
        t.translate(end.x() - E, end.y() - cy);
        head = t.map(head);
    }
    QPainterPath stem = shapeStroke(centre, pen, w, Qt::RoundJoin);
    // Tapering distorts the whole stem as one quadrilateral, which suits only a straight, solid
    // one that is thicker than the minimum.
    if (taper && !bent && w > minStem && pen.style() == Qt::SolidLine && !stem.isEmpty()) {
        QRectF box = stem.boundingRect();
        // Cuts off the cap that reaches into the head and keeps half a unit of overlap, so that no
        // seam shows.
        box.setRight(std::min(box.right(), E + 0.5));
        QPainterPath clip;
        clip.addRect(box);
        stem = stem.intersected(clip);
        const double gx = box.x();
        const double gy = box.y();
        const double gw = box.width();
        const double gh = box.height();
        // The tail gets a tenth of the stem's height but at least minStem: 30 with a minimum of
        // 1.8 leaves 3, so 13.5 is taken off above and below. The end at the head keeps its full
        // height.
        const double t = std::max(0.1 * gh, minStem);
        const double m = std::max(0.0, gh - t) / 2;
        QTransform toQuad;
        // Both quadrilaterals list their corners in the same order, from top left round to bottom
        // left. If no mapping exists the stem keeps its even width.
        if (gw > 0 && gh > 0
            && QTransform::quadToQuad(QPolygonF({ QPointF(gx, gy), QPointF(gx + gw, gy), QPointF(gx + gw, gy + gh),
                                          QPointF(gx, gy + gh) }),
                QPolygonF({ QPointF(gx, gy + m), QPointF(gx + gw, gy), QPointF(gx + gw, gy + gh), QPointF(gx, gy + gh - m) }),
                toQuad))
            stem = toQuad.map(stem);
    }
    const QPainterPath arrow = stem.united(head);
    // The guide is taken before the turn and so stays level.
    if (guidePath)
        *guidePath = arrow;
    QTransform turn;
    turn.translate(cx, cy);
    // For a rect of 300 by 400 at the origin, the level tip at (400, 200) turns to (300, 400), the
    // bottom right corner.
    turn.rotate(phi);
    turn.translate(-cx, -cy);
    return turn.map(arrow);
}
