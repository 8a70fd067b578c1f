/*
 * Holds what the editor's objects have in common: a rectangle in local coordinates, a cached
 * shadow, an anchor tied to a reference rectangle, a distortion and a state map. Setters change a
 * field, tell the scene, and call an empty hook such as onRectChanged() that a subclass can fill.
 * paint() lets the subclass draw first and then slips the shadow bitmap behind it. Negative width
 * or height in mRect means mirrored, so code that needs real extents works on the normalized
 * rectangle. Anchor placement puts the item position at the object's centre and so relies on a
 * rectangle centred on the local origin, as adjustCenter() leaves it.
 */
#include "EditorObjectItem.h"

#include "ColorUtil.h"
#include "ImageUtil.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{

// Anchor ids by value; value 0 (no anchor) has the empty id. Built during static
// initialisation, before the first object, and only read afterwards.
const QString kObjectAnchorIds[] = {
    QString(),
    QStringLiteral("top-left"),
    QStringLiteral("top-center"),
    QStringLiteral("top-right"),
    QStringLiteral("middle-left"),
    QStringLiteral("middle-center"),
    QStringLiteral("middle-right"),
    QStringLiteral("bottom-left"),
    QStringLiteral("bottom-center"),
    QStringLiteral("bottom-right"),
};
// Counts the empty id too, so the valid values run from 0 to 9.
constexpr int kObjectAnchorIdCount = int(sizeof(kObjectAnchorIds) / sizeof(kObjectAnchorIds[0]));

// The tolerance is relative to the numbers compared: 0 equals 0, but 0 and a tiny rest such as
// 1e-15 count as different. _setRect() then takes the value as a change, which costs one more
// notification and no lost update.
bool objectRectsFuzzyEqual(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
        && qFuzzyCompare(a.height(), b.height());
}

bool objectOffsetsEqual(const QPointF &a, const QPointF &b)
{
    // An absolute tolerance, because offsets are often exactly 0 and a relative comparison would
    // accept nothing but 0 there.
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

// ---- reading numbers from state maps that come from outside ----

double objectStateCoordinate(double value, double fallback)
{
    // Tested before the clamp: std::clamp hands NaN back unchanged and would turn an infinity into
    // the limit instead of the fallback.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, -EditorObjectItem::kMaxStateCoordinate, EditorObjectItem::kMaxStateCoordinate);
}

double objectStateNumber(const QVariantMap &map, const QString &key, double fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const double value = it->toDouble();
    return std::isfinite(value) ? value : fallback;
}

// The editor turns objects by whole degrees held in an int, far below this; a
// stored rotation beyond it (only from outside) is reduced by whole turns, exactly
// and with the same look, so that angle() and the int steps of the rubber band
// stay within the int range.
constexpr double kObjectStateRotationLimit = double(1 << 30);

double objectStateRotation(const QVariantMap &map, const QString &key)
{
    const double value = objectStateNumber(map, key, 0);
    // fmod keeps the sign and the position within the turn: 3600000090 is ten million turns and 90
    // degrees, so it becomes 90.
    return std::abs(value) <= kObjectStateRotationLimit ? value : std::fmod(value, 360.0);
}

// Each number of a rectangle, point or size on its own: not finite gives 0.
QRectF objectStateRect(const QVariantMap &map, const QString &key)
{
    // Negative widths and heights pass through, since they carry the mirroring. A missing key
    // gives an empty rectangle at the origin.
    const QRectF r = map.value(key).toRectF();
    return QRectF(objectStateCoordinate(r.x(), 0), objectStateCoordinate(r.y(), 0),
        objectStateCoordinate(r.width(), 0), objectStateCoordinate(r.height(), 0));
}

QPointF objectStatePoint(const QVariantMap &map, const QString &key)
{
    const QPointF p = map.value(key).toPointF();
    return QPointF(objectStateCoordinate(p.x(), 0), objectStateCoordinate(p.y(), 0));
}

QSizeF objectStateSize(const QVariantMap &map, const QString &key)
{
    // The explicit default matters: a default-constructed QSizeF is (-1, -1), not (0, 0).
    const QSizeF s = map.value(key, QSizeF(0, 0)).toSizeF();
    return QSizeF(objectStateCoordinate(s.width(), 0), objectStateCoordinate(s.height(), 0));
}

} // namespace

EditorObjectItem::EditorObjectItem(QGraphicsItem *parent)
    : GraphicsObject(parent)
{
    // An object's look is its own state: repainted unchanged, it shows what it kept.
    setDeviceCacheEnabled(true);
}

EditorObjectItem::~EditorObjectItem() = default;

// ---- painting and bounds ----

void EditorObjectItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    QRectF exposed = exposedRect;
    // Flips the painter about the rectangle's centre, so the normalized rectangle lands on itself
    // with its content reversed. With mRect (100, 0, -100, 50) the centre is x = 50, and a point
    // at x = 10 is drawn at x = 90.
    const bool mirrorX = mRect.width() < 0;
    const bool mirrorY = mRect.height() < 0;
    if (mirrorX || mirrorY) {
        const QPointF m = mRect.center();
        painter->translate(m);
        painter->scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        painter->translate(-m);
        // The content draws in flipped coordinates, so the exposed area has to be flipped as well.
        // In the example above an exposed strip from 0 to 20 becomes 80 to 100; without this the
        // content could skip the part that needs repainting.
        QTransform mirror;
        mirror.translate(m.x(), m.y());
        mirror.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        mirror.translate(-m.x(), -m.y());
        exposed = mirror.mapRect(exposed);
    }
    // Undoes whatever painter settings the content leaves behind, but keeps the mirroring, which
    // the shadow needs too.
    painter->save();
    onPaint(painter, mRect.normalized(), exposed);
    painter->restore();
    // Behind what the content painted, inside the object's own buffer.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    paintShadowImage(painter);
}

// Must cover everything paint() draws, shadow included, and depends on the shadow mode and values.
// Code that changes one of these therefore calls prepareGeometryChange() first.
QRectF EditorObjectItem::boundingRect() const
{
    const QRectF b = onBoundingRect(mRect.normalized());
    switch (mShadowMode) {
    case DropShadow: {
        const double grow = 2 * mDropShadowRadius;
        // The shadow is painted mirrored with the content, its offset too.
        const QPointF offset(mRect.width() < 0 ? -mDropShadowOffset.x() : mDropShadowOffset.x(),
            mRect.height() < 0 ? -mDropShadowOffset.y() : mDropShadowOffset.y());
        // With content bounds (0, 0, 100, 50), radius 5 and offset (3, 4), the shadow covers (-7,
        // -6) to (113, 64), and the union with the content is the same area.
        return b | b.adjusted(-grow, -grow, grow, grow).translated(offset);
    }
    case OuterShadow: {
        // The subclass can ask for extra room around its content; the base adds none. Length and
        // twice the radius are added on all four sides, as this shadow has no offset.
        const QPointF padding = outerShadowPadding();
        const double reach = mOuterShadowLength + 2 * mOuterShadowRadius;
        const double dx = padding.x() + reach;
        const double dy = padding.y() + reach;
        return b | b.adjusted(-dx, -dy, dx, dy);
    }
    default:
        return b;
    }
}

// Draws the shadow from a blurred silhouette kept at half resolution. The bitmap is rebuilt when
// it is marked dirty or when the content size or the padding changes; moving the rectangle alone
// reuses it, because the target position is worked out at each paint.
void EditorObjectItem::paintShadowImage(QPainter *painter)
{
    double extra = 0;
    QPointF offset;
    double radius = 0;
    switch (mShadowMode) {
    case NoShadow:
        // Frees the bitmap, which is of no use until a shadow is switched on again.
        mShadowImage = QImage();
        return;
    case DropShadow:
        offset = mDropShadowOffset;
        radius = mDropShadowRadius;
        break;
    case OuterShadow:
        extra = mOuterShadowLength;
        radius = mOuterShadowRadius;
        break;
    default:
        return;
    }
    const QRectF n = mRect.normalized();
    const QRectF b = boundingRect();
    // Fast mode leaves the shadow out but keeps the cached bitmap, so leaving fast mode need not
    // build it again.
    if (mFastMode)
        return;
    // How far the bounds stick out of the rectangle, taking the wider side of each axis so that
    // the canvas stays symmetrical. Radius 5 with offset (3, 4) on a 100 x 50 rectangle gives 13
    // and 14.
    const double px = std::max(b.right() - n.right(), n.left() - b.left());
    const double py = std::max(b.bottom() - n.bottom(), n.top() - b.top());

    // A null image does not count as cached, so after a refused size or a failed allocation the
    // next paint tries again.
    const bool cached = !mShadowDirty && !mShadowImage.isNull()
        && qFuzzyCompare(mShadowContentSize.width(), n.width())
        && qFuzzyCompare(mShadowContentSize.height(), n.height()) && qFuzzyCompare(mShadowPaddingX, px)
        && qFuzzyCompare(mShadowPaddingY, py);
    if (!cached) {
        mShadowDirty = false;
        mShadowContentSize = n.size();
        mShadowPaddingX = px;
        mShadowPaddingY = py;
        // Continuing that example: w = 2 * 13 + 100 + 20 = 146 and h = 2 * 14 + 50 + 20 = 98,
        // which makes a bitmap of 73 x 49 pixels.
        const double w = 2 * (extra + px) + n.width() + 4 * radius;
        const double h = 2 * (extra + py) + n.height() + 4 * radius;
        // Sized from the object, which may come from a project: refuse what would
        // take gigabytes rather than ask for it.
        if (!std::isfinite(w) || !std::isfinite(h)
            || std::max(w, 1.0) / 2 * (std::max(h, 1.0) / 2) > double(kMaxShadowPixels)) {
            mShadowImage = QImage();
            mShadowCanvasWidth = mShadowCanvasHeight = -1;
            return;
        }
        // Rounded only after the check above, which has ruled out values that do not fit an int.
        // The full canvas size is kept because the bitmap's own size has lost the odd unit of an
        // uneven canvas.
        mShadowCanvasWidth = qRound(w);
        mShadowCanvasHeight = qRound(h);
        const QSize size(std::max(1, mShadowCanvasWidth / 2), std::max(1, mShadowCanvasHeight / 2));
        // A bitmap of the right size is used again, which is why it has to be cleared below before
        // drawing.
        if (mShadowImage.size() != size)
            mShadowImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // QImage is null when the memory could not be had; the shadow is then left out and the
        // content still shows.
        if (mShadowImage.isNull())
            return;
        mShadowImage.fill(Qt::transparent);
        QPainter silhouette(&mShadowImage);
        silhouette.setRenderHints(
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Scaling comes first, so the translation and the subclass's drawing use full canvas
        // units. In the example the content starts at (23, 24) on the canvas, which is pixel
        // (11.5, 12) of the bitmap.
        silhouette.scale(0.5, 0.5);
        silhouette.translate((mShadowCanvasWidth - n.width()) / 2, (mShadowCanvasHeight - n.height()) / 2);
        onPaintShadow(&silhouette, QRectF(0, 0, n.width(), n.height()));
        // The painter has to let go of the bitmap before the blur changes its pixels.
        silhouette.end();
        if (radius > 0)
            ImageUtil::blurShadowImage(mShadowImage, float(radius));
    }
    if (mShadowImage.isNull())
        return;
    const double cw = mShadowCanvasWidth;
    const double ch = mShadowCanvasHeight;
    // Centres the canvas on the rectangle, then adds the offset. The example gives x = 0 - 23 + 3
    // = -20 and y = 0 - 24 + 4 = -20, at 146 x 98. The offset is not part of the bitmap itself; a
    // mirrored painter flips it along with the content.
    const QRectF target(n.x() - (cw - n.width()) / 2 + offset.x(), n.y() - (ch - n.height()) / 2 + offset.y(), cw, ch);
    // Zoomed out on screen, a scaled, blended draw of the shadow costs more than the
    // content: a copy at the screen's size, made once per zoom, is drawn unscaled.
    const QTransform device = painter->deviceTransform();
    // Applies below half size, where even the half-resolution bitmap would have to be shrunk.
    // Rotated, sheared or mirrored painters are excluded, because the copy is drawn without a
    // transform and would lose that part.
    if (device.type() <= QTransform::TxScale && device.m11() > 0 && device.m11() < 0.5 && device.m22() > 0
        && device.m22() < 0.5) {
        const QRectF onScreen = device.mapRect(target);
        const QSize size(qRound(onScreen.width()), qRound(onScreen.height()));
        if (size.width() <= 0 || size.height() <= 0)
            return;
        // cacheKey() changes whenever the bitmap is redrawn, so a rebuilt shadow of the same
        // screen size still replaces the old copy.
        if (mShadowScaled.size() != size || mShadowScaledKey != mShadowImage.cacheKey()) {
            mShadowScaled = mShadowImage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            mShadowScaledKey = mShadowImage.cacheKey();
        }
        painter->save();
        // The copy is already in device pixels; whole-pixel positions keep it from being
        // resampled.
        painter->resetTransform();
        painter->drawImage(QPoint(qRound(onScreen.x()), qRound(onScreen.y())), mShadowScaled);
        painter->restore();
        return;
    }
    // Outside that zoom range the copy is not needed, so its memory is given back.
    mShadowScaled = QImage();
    painter->drawImage(target, mShadowImage);
}

// ---- fast mode and shadow ----

bool EditorObjectItem::fastMode() const
{
    return mFastMode;
}

void EditorObjectItem::setFastMode(bool fast)
{
    // Sets the flag without asking for a repaint. The bounds do not depend on it, so no geometry
    // change is announced either.
    mFastMode = fast;
}

EditorObjectItem::ShadowMode EditorObjectItem::shadowMode() const
{
    return mShadowMode;
}

void EditorObjectItem::setShadowMode(ShadowMode mode)
{
    if (mode == mShadowMode)
        return;
    // Has to come before the new mode is stored: the scene needs the old bounds to clear the area
    // the old shadow covered.
    prepareGeometryChange();
    mShadowMode = mode;
    mShadowDirty = true;
    update();
}

void EditorObjectItem::invalidateShadow()
{
    // For a subclass whose silhouette changes while its size stays the same, which the size check
    // in paintShadowImage() cannot notice.
    mShadowDirty = true;
    update();
}

// Called before a shadow value of mode changes: only the active mode's values touch
// the bounds and the cached bitmap.
void EditorObjectItem::_shadowValueChanging(ShadowMode mode)
{
    if (mode == mShadowMode) {
        prepareGeometryChange();
        mShadowDirty = true;
    }
}

double EditorObjectItem::shadowRadius(ShadowMode mode) const
{
    switch (mode) {
    case DropShadow:
        return mDropShadowRadius;
    case OuterShadow:
        return mOuterShadowRadius;
    default:
        return 0;
    }
}

void EditorObjectItem::setShadowRadius(ShadowMode mode, double radius)
{
    // Each mode keeps its own radius, so switching modes and back loses nothing. Modes without a
    // radius are ignored.
    double *value = mode == DropShadow ? &mDropShadowRadius : mode == OuterShadow ? &mOuterShadowRadius : nullptr;
    if (!value || *value == radius)
        return;
    _shadowValueChanging(mode);
    *value = radius;
}

QPointF EditorObjectItem::shadowOffset(ShadowMode mode) const
{
    return mode == DropShadow ? mDropShadowOffset : QPointF();
}

void EditorObjectItem::setShadowOffset(ShadowMode mode, const QPointF &offset)
{
    if (mode != DropShadow || offset == mDropShadowOffset)
        return;
    _shadowValueChanging(mode);
    mDropShadowOffset = offset;
}

double EditorObjectItem::shadowLength(ShadowMode mode) const
{
    return mode == OuterShadow ? mOuterShadowLength : 0;
}

void EditorObjectItem::setShadowLength(ShadowMode mode, double length)
{
    if (mode != OuterShadow || length == mOuterShadowLength)
        return;
    _shadowValueChanging(mode);
    mOuterShadowLength = length;
}

QString EditorObjectItem::convertShadowModeToString(ShadowMode mode)
{
    switch (mode) {
    case DropShadow:
        return QStringLiteral("DropShadow");
    case OuterShadow:
        return QStringLiteral("OuterShadow");
    default:
        return QString();
    }
}

EditorObjectItem::ShadowMode EditorObjectItem::convertStringToShadowMode(const QString &id)
{
    if (id == QLatin1String("DropShadow"))
        return DropShadow;
    if (id == QLatin1String("OuterShadow"))
        return OuterShadow;
    // Unknown and empty ids mean no shadow, so the empty id that convertShadowModeToString() gives
    // for NoShadow reads back as NoShadow.
    return NoShadow;
}

// ---- the kinds' defaults ----

bool EditorObjectItem::isDiagonalShape() const
{
    return false;
}

bool EditorObjectItem::isValid() const
{
    return true;
}

bool EditorObjectItem::isValidSize() const
{
    // A diagonal shape such as a line may be flat in one direction: 100 x 0 is valid for it but
    // not for other shapes, which need at least 3 on both sides. Normalizing first lets mirrored
    // rectangles pass.
    const QRectF n = mRect.normalized();
    if (isDiagonalShape())
        return n.width() >= 3 || n.height() >= 3;
    return n.width() >= 3 && n.height() >= 3;
}

HandleDrawer *EditorObjectItem::innerHandleDrawer(int) const
{
    return nullptr;
}

bool EditorObjectItem::innerHandleLine(int, QPointF &) const
{
    return false;
}

QPointF EditorObjectItem::innerHandlePos(int) const
{
    return QPointF();
}

void EditorObjectItem::setInnerHandlePos(int, const QPointF &, double, bool) { }

bool EditorObjectItem::sizeGuideEnabled() const
{
    return true;
}

QSizeF EditorObjectItem::referenceSize() const
{
    return mReferenceSize;
}

// Returns whether the size really changed, so an override or a caller can skip work that depends
// on it.
bool EditorObjectItem::setReferenceSize(const QSizeF &size)
{
    if (qFuzzyCompare(size.width(), mReferenceSize.width())
        && qFuzzyCompare(size.height(), mReferenceSize.height()))
        return false;
    mReferenceSize = size;
    return true;
}

bool EditorObjectItem::isFlipContentSupported() const
{
    return false;
}

void EditorObjectItem::flipContent(bool) { }

void EditorObjectItem::resetFlipContent() { }

void EditorObjectItem::sync() { }

QPointF EditorObjectItem::outerShadowPadding() const
{
    return QPointF();
}

QPainterPath EditorObjectItem::boundingPath(const QSizeF &minSize) const
{
    // Widens a small object about its centre so that it can still be hit. A 100 x 0 line with
    // minSize 10 x 10 gives a rectangle 100 wide and 10 high around the line. Unless both minimum
    // sides are positive, the plain rectangle is used.
    QRectF n = mRect.normalized();
    if (minSize.width() > 0 && minSize.height() > 0) {
        const QPointF c = n.center();
        if (n.width() < minSize.width())
            n = QRectF(c.x() - minSize.width() / 2, n.y(), minSize.width(), n.height());
        if (n.height() < minSize.height())
            n = QRectF(n.x(), c.y() - minSize.height() / 2, n.width(), minSize.height());
    }
    QPainterPath path;
    path.addRect(n);
    return path;
}

bool EditorObjectItem::inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const
{
    return boundingPath(minSize).contains(itemPos);
}

void EditorObjectItem::onRectChanged(const QRectF &) { }

void EditorObjectItem::onAngleChanged(int) { }

void EditorObjectItem::onDistortionChanged(bool) { }

void EditorObjectItem::onPaintShadow(QPainter *, const QRectF &) { }

// ---- rectangle and placement ----

QRectF EditorObjectItem::rect() const
{
    return mRect;
}

void EditorObjectItem::setRect(const QRectF &rect, Qt::Alignment)
{
    // The alignment has no effect here, and the rectangle is taken as given; setRectByAnchor() is
    // the way to keep the anchor's side in place.
    _setRect(rect, NoAnchor);
}

void EditorObjectItem::_setRect(const QRectF &rect, Anchor anchor)
{
    const QRectF r = anchor != NoAnchor ? adjustRectByAnchor(rect, anchor) : rect;
    if (objectRectsFuzzyEqual(r, mRect))
        return;
    // Announced before mRect changes, as boundingRect() is built from it. The hook and the signal
    // come afterwards, so both see the new rectangle through rect().
    prepareGeometryChange();
    mRect = r;
    update();
    onRectChanged(r);
    Q_EMIT rectChanged(r);
}

// Takes only the size from rect and the position from the current rectangle. Shrinking (0, 0, 100,
// 50) to 60 x 30 gives (40, 20, 60, 30) for bottom-right and (20, 10, 60, 30) for the centre.
QRectF EditorObjectItem::adjustRectByAnchor(const QRectF &rect, Anchor anchor) const
{
    const double x = mRect.x();
    const double y = mRect.y();
    const double w = mRect.width();
    const double h = mRect.height();
    const double nw = rect.width();
    const double nh = rect.height();
    // Column and row of the anchor: 0 keeps the near edge, 1 the centre, 2 the far edge.
    if (anchor < TopLeft || anchor > BottomRight)
        return rect;
    const int column = (anchor - 1) % 3;
    const int row = (anchor - 1) / 3;
    const double nx = column == 0 ? x : column == 1 ? x + w / 2 - nw / 2 : x + w - nw;
    const double ny = row == 0 ? y : row == 1 ? y + h / 2 - nh / 2 : y + h - nh;
    return QRectF(nx, ny, nw, nh);
}

void EditorObjectItem::adjustCenter()
{
    // Moves the local origin to the rectangle's centre without moving the object on screen. At pos
    // (10, 10), unrotated, (0, 0, 100, 50) becomes (-50, -25, 100, 50) at pos (60, 35). The centre
    // is read first, since both following calls need the old value.
    const QPointF m = mRect.center();
    setPos(mapToParent(m));
    setRect(mRect.translated(-m));
}

void EditorObjectItem::setRectByAnchor(const QRectF &rect)
{
    _setRect(rect, mAnchor);
    adjustCenter();
}

void EditorObjectItem::scaleTo(double factor)
{
    // Set before the rectangle, so that onRectChanged() already finds the new reference size. The
    // position is scaled too, which scales the object about its parent's origin.
    setReferenceSize(referenceSize() * factor);
    const QRectF r = rect();
    setRect(QRectF(r.x() * factor, r.y() * factor, r.width() * factor, r.height() * factor));
    setPos(pos() * factor);
}

QRectF EditorObjectItem::sceneRectForGuide(const QRectF &rect) const
{
    // The perspective works in local coordinates and so comes before the mapping to the scene; the
    // result is the upright box around the mapped shape.
    const QRectF r = hasPerspectiveTransform() ? perspectiveTransform(rect).mapRect(rect) : rect;
    return mapToScene(r).boundingRect();
}

double EditorObjectItem::fixAngle(double degrees)
{
    // Truncated as a whole count of turns; in double so that a huge angle stays defined.
    double a = degrees - std::trunc(degrees / 360) * 360;
    // Brings the rest into -180 to 180, both ends included: 270 becomes -90, -270 becomes 90, and
    // 540 stays at 180.
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    return a;
}

QRectF EditorObjectItem::adjustSizeWithAspectRatio(
    const QRectF &rect, Qt::Alignment align, double aspectWidth, double aspectHeight)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sides.
    if (!(aspectWidth > 0) || !(aspectHeight > 0))
        return rect;
    // Dragging just the top or bottom edge keeps the height and derives the width; the other
    // alignments keep the width. For a 100 x 50 rectangle at the origin and a ratio of 4 to 1, the
    // top edge gives 200 x 50 starting at x = -50.
    if ((align & (Qt::AlignTop | Qt::AlignBottom)) && !(align & (Qt::AlignLeft | Qt::AlignRight))) {
        const double w = aspectWidth * rect.height() / aspectHeight;
        return QRectF(rect.center().x() - w / 2, rect.y(), w, rect.height());
    }
    const double h = aspectHeight * rect.width() / aspectWidth;
    // Without a top or bottom edge the new height is centred: the right edge of the same example
    // gives height 25 at y = 12.5. A corner keeps the opposite or named edge as computed below: y
    // = 0 for the top, y = 25 for the bottom.
    double y = rect.center().y() - h / 2;
    if (align & Qt::AlignTop)
        y = rect.y();
    else if (align & Qt::AlignBottom)
        y = rect.bottom() - h;
    return QRectF(rect.x(), y, rect.width(), h);
}

int EditorObjectItem::alpha() const
{
    return int(opacity() * 100);
}

void EditorObjectItem::setAlpha(int alpha)
{
    setOpacity(alpha / 100.0);
}

int EditorObjectItem::angle() const
{
    return int(rotation());
}

void EditorObjectItem::setAngle(int angle)
{
    // The hook runs only on a real change. restoreState() sets the rotation directly and calls the
    // hook itself.
    if (rotation() == angle)
        return;
    setRotation(angle);
    onAngleChanged(angle);
}

// ---- anchor ----

QPointF EditorObjectItem::_anchorPoint() const
{
    // The position at which the object touches the anchor's side of the reference rectangle from
    // inside. For bottom-right, a 100 x 50 object in (0, 0, 800, 600) goes to (750, 575). Callers
    // check the anchor first, since NoAnchor would fall into the far-edge branches.
    const double rx = mAnchorRefRect.x();
    const double ry = mAnchorRefRect.y();
    const double rw = mAnchorRefRect.width();
    const double rh = mAnchorRefRect.height();
    const double w = mRect.width();
    const double h = mRect.height();
    const int column = (mAnchor - 1) % 3;
    const int row = (mAnchor - 1) / 3;
    const double x = column == 0 ? rx + w / 2 : column == 1 ? rx + rw / 2 : rx + rw - w / 2;
    const double y = row == 0 ? ry + h / 2 : row == 1 ? ry + rh / 2 : ry + rh - h / 2;
    return QPointF(x, y);
}

void EditorObjectItem::setAnchor(Anchor anchor)
{
    if (anchor == mAnchor)
        return;
    mAnchor = anchor;
    // A new anchor starts with no offset, so the object jumps to the anchor point. Changing to
    // NoAnchor leaves it where it is.
    setAnchorOffset(QPointF(0, 0));
}

void EditorObjectItem::setAnchorOffset(const QPointF &offset)
{
    // Stored even without an anchor, but then the object is not moved and no signal is sent.
    mAnchorOffset = offset;
    if (mAnchor < TopLeft || mAnchor > BottomRight)
        return;
    setPos(_anchorPoint() + offset);
    Q_EMIT anchorChanged();
}

void EditorObjectItem::setAnchorAndOffset(Anchor anchor, const QPointF &offset)
{
    if (anchor == mAnchor && objectOffsetsEqual(offset, mAnchorOffset))
        return;
    mAnchor = anchor;
    setAnchorOffset(offset);
}

void EditorObjectItem::updateAnchorOffset()
{
    // The reverse of setAnchorOffset(): the position stands and the offset is derived from it, so
    // call this after the object was moved freely.
    mAnchorOffset = mAnchor >= TopLeft && mAnchor <= BottomRight ? pos() - _anchorPoint() : QPointF(0, 0);
    Q_EMIT anchorChanged();
}

void EditorObjectItem::setAnchorRefRect(const QRectF &rect)
{
    mAnchorRefRect = rect;
    // Applies the kept offset to the new rectangle, so the object follows its side: widening the
    // reference from 800 to 1000 moves a right-anchored object 200 to the right.
    setAnchorOffset(mAnchorOffset);
}

QString EditorObjectItem::idOfAnchor(Anchor anchor)
{
    return anchor >= 0 && anchor < kObjectAnchorIdCount ? kObjectAnchorIds[anchor] : QString();
}

EditorObjectItem::Anchor EditorObjectItem::anchorFromId(const QString &id)
{
    // Index 0 holds the empty id, so it is answered here and the search starts at 1. Unknown ids
    // give NoAnchor as well.
    if (id.isEmpty())
        return NoAnchor;
    for (int value = 1; value < kObjectAnchorIdCount; ++value) {
        if (kObjectAnchorIds[value] == id)
            return Anchor(value);
    }
    return NoAnchor;
}

void EditorObjectItem::savePosAndAngle()
{
    mSavedPos = pos();
    mSavedAngle = int(rotation());
}

// ---- distortion ----

void EditorObjectItem::setDistortionEnabled(bool enabled)
{
    if (enabled == mDistortion.enabled())
        return;
    mDistortion.setEnabled(enabled);
    // The hook gets true when the distortion is switched on or off, and false when its shape
    // changes or is restored.
    onDistortionChanged(true);
    Q_EMIT distortionChanged();
    update();
}

void EditorObjectItem::setPerspectiveQuad(const QPolygonF &quad)
{
    // Kept even while the distortion is off, but then nothing visible changes, so the hook and the
    // signal are skipped.
    mDistortion.setPerspectiveQuad(quad);
    if (!mDistortion.enabled())
        return;
    onDistortionChanged(false);
    Q_EMIT distortionChanged();
    update();
}

void EditorObjectItem::updateDistortion()
{
    // Announces a distortion that was changed elsewhere; unlike the setters it does not ask for a
    // repaint.
    onDistortionChanged(false);
    Q_EMIT distortionChanged();
}

// ---- state ----

double EditorObjectItem::stateNumber(const QVariantMap &map, const QString &key, double fallback)
{
    return objectStateNumber(map, key, fallback);
}

QPointF EditorObjectItem::statePoint(const QVariantMap &map, const QString &key)
{
    return objectStatePoint(map, key);
}

QVariantMap EditorObjectItem::state(StateType type) const
{
    QVariantMap map;
    // A style holds no geometry or anchor, just opacity and visibility plus what the subclass
    // adds.
    if (type == StateType::Style) {
        map.insert(QStringLiteral("opacity"), opacity());
        map.insert(QStringLiteral("visible"), isVisible());
    } else {
        map.insert(QStringLiteral("rect"), mRect);
        map.insert(QStringLiteral("pos"), pos());
        map.insert(QStringLiteral("rotation"), rotation());
        map.insert(QStringLiteral("opacity"), opacity());
        map.insert(QStringLiteral("visible"), isVisible());
        map.insert(QStringLiteral("refSize"), mReferenceSize);
        map.insert(QStringLiteral("anchor"), idOfAnchor(mAnchor));
        const bool anchored = mAnchor != NoAnchor;
        map.insert(QStringLiteral("anchorX"), anchored ? mAnchorOffset.x() : 0.0);
        map.insert(QStringLiteral("anchorY"), anchored ? mAnchorOffset.y() : 0.0);
        // A project state leaves the reference rectangle out. restoreState() then reads it as
        // zero, and the object gets its anchored place once setAnchorRefRect() supplies a real
        // one.
        if (type != StateType::Project)
            map.insert(QStringLiteral("anchorRefRect"), mAnchorRefRect);
        map.insert(QStringLiteral("compositionMode"), ColorUtil::idOfCompositiondMode(compositionMode()));
        map.insert(QStringLiteral("distortion"), mDistortion.save());
    }
    // Runs last, so a subclass can add its own keys or replace the ones above.
    onState(map, type);
    return map;
}

void EditorObjectItem::restoreState(const QVariantMap &map, StateType type)
{
    // Fields are written directly and the hooks run near the end, so a subclass is not called for
    // each half-restored value. The base reads the same keys whatever the type, and a missing key
    // takes its default: opacity 1, visible, zero geometry.
    prepareGeometryChange();
    mRect = objectStateRect(map, QStringLiteral("rect"));
    setPos(objectStatePoint(map, QStringLiteral("pos")));
    setRotation(objectStateRotation(map, QStringLiteral("rotation")));
    setOpacity(std::clamp(objectStateNumber(map, QStringLiteral("opacity"), 1.0), 0.0, 1.0));
    setVisible(map.value(QStringLiteral("visible"), true).toBool());
    mReferenceSize = objectStateSize(map, QStringLiteral("refSize"));
    const Anchor anchor = anchorFromId(map.value(QStringLiteral("anchor")).toString());
    const QPointF offset = anchor != NoAnchor
        ? QPointF(objectStateCoordinate(objectStateNumber(map, QStringLiteral("anchorX"), 0), 0),
            objectStateCoordinate(objectStateNumber(map, QStringLiteral("anchorY"), 0), 0))
        : QPointF(0, 0);
    mAnchorRefRect = objectStateRect(map, QStringLiteral("anchorRefRect"));
    mFastMode = false;
    setCompositionMode(
        ColorUtil::compositionModeFromId(map.value(QStringLiteral("compositionMode")).toString()));
    // Shadow and fast mode are not in the base's map. They are reset before onRestoreState(), so
    // an override can switch a shadow on and keep it.
    mShadowMode = NoShadow;

    onRestoreState(map, type);

    mDistortion.restore(map.value(QStringLiteral("distortion")));
    onDistortionChanged(false);
    Q_EMIT distortionChanged();

    // Done after the rectangle and the reference rectangle are in place, since the anchor point is
    // computed from both. A changed anchor or offset overrides the restored position; otherwise
    // the position from the map stands.
    if (anchor != mAnchor || !objectOffsetsEqual(offset, mAnchorOffset)) {
        mAnchor = anchor;
        setAnchorOffset(offset);
    }
    // Called even if the values are the same as before, so a subclass can rebuild what it derives
    // from them.
    onRectChanged(mRect);
    onAngleChanged(int(rotation()));
    // The cached bitmap may show the old content at the same size, so the size check alone would
    // keep it.
    invalidateShadow();
    update();
}
