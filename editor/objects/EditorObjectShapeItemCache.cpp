// The shape object's path caches and what it answers from them (bounds, hit path,
// guide rectangle, shadow padding), the sizing of vector figures, the reaction to a
// new reference size and distortion, and the figure's flips.
#include "EditorObjectShapeItem.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace
{

// Corners are compared in order with an absolute tolerance of 1e-12, so rounding noise in the quad
// does not force a rebuild. Two empty quads count as equal.
bool shapeCacheSameQuad(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i).x() - b.at(i).x()) > 1e-12 || std::abs(a.at(i).y() - b.at(i).y()) > 1e-12)
            return false;
    }
    return true;
}

// The path mirrored about the centre of rect on each axis whose extent is negative.
QTransform shapeCacheMirror(const QRectF &rect)
{
    const bool mx = rect.width() < 0;
    const bool my = rect.height() < 0;
    QTransform t;
    if (!mx && !my)
        return t;
    const QPointF c = rect.center();
    // The call written last acts on a point first: with mx set and a centre at x = 10, x = 2 goes
    // to -8, then 8, then 18.
    t.translate(c.x(), c.y());
    t.scale(mx ? -1 : 1, my ? -1 : 1);
    t.translate(-c.x(), -c.y());
    return t;
}

} // namespace

// Returns at once while the key matches; otherwise stores the new key and rebuilds path, guide and
// outline together. The key holds no shape type, rounding, handle offset or vector transform, so a
// change to one of those has to go through clearPathCache() or the old path stays in use.
void EditorObjectShapeItem::updatePathCache(PathCache *cache, const QRectF &rect, const QPen &pen) const
{
    const bool distortion = distortionEnabled();
    const QPolygonF quad = perspectiveQuad();
    // Dash pattern and offset take part in the comparison only for a custom dash pen.
    const bool dashed = pen.style() == Qt::CustomDashLine;
    if (cache->valid && cache->rect == rect && cache->penWidth == pen.widthF() && cache->penStyle == int(pen.style())
        && (!dashed || (cache->dashPattern == pen.dashPattern() && cache->dashOffset == int(pen.dashOffset())))
        && cache->capStyle == int(pen.capStyle()) && cache->joinStyle == int(pen.joinStyle())
        && cache->outlineEnabled == mOutlineEnabled && cache->outlineWidth == mOutlineWidth
        && cache->distortionEnabled == distortion && shapeCacheSameQuad(cache->perspectiveQuad, quad))
        return;

    cache->valid = true;
    cache->rect = rect;
    cache->penWidth = pen.widthF();
    cache->penStyle = int(pen.style());
    cache->dashOffset = int(pen.dashOffset());
    cache->dashPattern = dashed ? pen.dashPattern() : QVector<qreal>();
    cache->capStyle = int(pen.capStyle());
    cache->joinStyle = int(pen.joinStyle());
    cache->outlineEnabled = mOutlineEnabled;
    cache->outlineWidth = mOutlineWidth;
    cache->distortionEnabled = distortion;
    cache->perspectiveQuad = quad;
    ++mPathBuilds;

    double scale = 1;
    QPainterPath guide;
    QPainterPath path = makePath(rect, pen, &scale, &guide);
    // Lines and arrows are never warped. For the others the path and the guide are each mapped
    // from their own bounding rectangle, and an empty one is skipped because it has no rectangle
    // to map from.
    if (!isDiagonalShape() && hasPerspectiveTransform()) {
        if (!path.isEmpty())
            path = perspectiveTransform(path.boundingRect()).map(path);
        if (!guide.isEmpty())
            guide = perspectiveTransform(guide.boundingRect()).map(guide);
    }
    cache->path = path;
    cache->scale = scale;
    cache->pathRect = path.boundingRect();
    // onPaint() lays the gradient out on this rectangle, so a shape without a guide falls back to
    // the bounds of its path.
    cache->guideRect = guide.isEmpty() ? cache->pathRect : guide.boundingRect();
    // Starts as the plain path, so outlineRect and sceneRectForGuide() also work with the outline
    // off.
    cache->outlinePath = path;
    cache->outlineStroke = QPainterPath();
    cache->outlineStrokeWidth = 0;
    if (mOutlineEnabled) {
        cache->outlineStrokeWidth = computeOutlineWidth(scale);
        if (cache->outlineStrokeWidth > 0 && !path.isEmpty()) {
            QPainterPathStroker stroker;
            stroker.setCapStyle(pen.capStyle());
            // Round joins whatever the pen uses; onPaintShadow() strokes with the same cap and
            // join, so the silhouette follows the outline.
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setWidth(cache->outlineStrokeWidth);
            stroker.setMiterLimit(pen.miterLimit());
            cache->outlineStroke = stroker.createStroke(path);
            cache->outlinePath.addPath(cache->outlineStroke);
            // The stroke overlaps the inner edge of the path. Under the odd-even rule that overlap
            // would become a hole; winding fill keeps it solid.
            cache->outlinePath.setFillRule(Qt::WindingFill);
        }
    }
    cache->outlineRect = cache->outlinePath.boundingRect();
}

void EditorObjectShapeItem::clearPathCache()
{
    // Only the flags drop; the old paths stay in memory until the next updatePathCache() replaces
    // them.
    mPaintCache.valid = false;
    mHitCache.valid = false;
}

double EditorObjectShapeItem::computeOutlineWidth(double scale) const
{
    if (!mOutlineEnabled)
        return 0;
    double base;
    if (isDiagonalShape() || isStroke()) {
        // Stroked types measure the outline against the pen: pen 8, scale 1 and setting 50 give a
        // base of 12 and a width of 6.
        base = mPen.widthF() * 1.5 * scale;
    } else {
        const QSizeF ref = referenceSize();
        // Filled types use a tenth of the shorter reference side: 4000 x 3000 gives 300, and
        // setting 50 a width of 150. Without a reference size the width is 0 and no outline is
        // built.
        base = ref.width() > 0 && ref.height() > 0 ? 0.1 * std::min(ref.width(), ref.height()) : 0;
    }
    return mOutlineWidth * base / 100;
}

const EditorObjectShapeItem::PathCache &EditorObjectShapeItem::paintCache() const
{
    // The returned reference is to the shared paint cache, so a later call for another rectangle,
    // such as sceneRectForGuide(), overwrites what the caller still holds.
    updatePathCache(&mPaintCache, rect().normalized(), mPen);
    return mPaintCache;
}

// ---- answers to the base ----

QRectF EditorObjectShapeItem::onBoundingRect(const QRectF &content) const
{
    updatePathCache(&mPaintCache, content, mPen);
    // Cached paths belong to the unmirrored content, so the bounds are mirrored here to match the
    // signed rectangle. One unit is then added on each side.
    const QRectF outline = shapeCacheMirror(rect()).mapRect(mPaintCache.outlineRect);
    return outline.normalized().adjusted(-1, -1, 1, 1);
}

QPainterPath EditorObjectShapeItem::_mirrored(const QPainterPath &path, const QRectF &rect) const
{
    if (rect.width() >= 0 && rect.height() >= 0)
        return path;
    return shapeCacheMirror(rect).map(path);
}

QPainterPath EditorObjectShapeItem::boundingPath(const QSizeF &minSize) const
{
    QPen pen = mPen;
    // A solid pen lets the gaps of a dash pattern count as hits. The width is the largest of the
    // three values: pen 3 with a minimum of 12 x 10 gives 12. The separate cache keeps this pen
    // from evicting the paint paths.
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(std::max({ minSize.width(), minSize.height(), mPen.widthF() }));
    const QRectF r = rect();
    updatePathCache(&mHitCache, r.normalized(), pen);
    return _mirrored(mHitCache.path, r);
}

QPointF EditorObjectShapeItem::outerShadowPadding() const
{
    // A mitred corner can reach well past the stroke: pen 10 with a miter limit of 2 pads by 20.
    // Other joins and filled types need none.
    const double padding = isStroke() && mPen.joinStyle() == Qt::MiterJoin ? mPen.widthF() * mPen.miterLimit() : 0;
    return QPointF(padding, padding);
}

QRectF EditorObjectShapeItem::sceneRectForGuide(const QRectF &rect) const
{
    // The rectangle may differ from the object's own; the paint cache is then rebuilt for it, and
    // again at the next paint.
    updatePathCache(&mPaintCache, rect.normalized(), mPen);
    return mapToScene(_mirrored(mPaintCache.outlinePath, rect)).boundingRect();
}

bool EditorObjectShapeItem::sizeGuideEnabled() const
{
    if (isVector())
        return keepAspectRatio() ? distortionEnabled() : true;
    return !isDiagonalShape();
}

bool EditorObjectShapeItem::setReferenceSize(const QSizeF &size)
{
    const bool changed = EditorObjectItem::setReferenceSize(size);
    if (changed) {
        prepareGeometryChange();
        // The pen comes before the shadow because updateShadow() reads its width.
        updateBrushAndPen();
        updateShadow();
        update();
    }
    return changed;
}

// ---- vector figures ----

bool EditorObjectShapeItem::keepAspectRatio() const
{
    return isVector() && mKeepAspectRatio;
}

void EditorObjectShapeItem::setKeepAspectRatio(bool keep)
{
    if (!isVector() || keep == mKeepAspectRatio)
        return;
    mKeepAspectRatio = keep;
    // Locking refits the rectangle at once, without the ratio test. Under distortion it stays as
    // it is.
    if (keep && !distortionEnabled())
        updateSize(false);
    update();
}

bool EditorObjectShapeItem::checkKeepAspectRatio() const
{
    // A figure without a natural width or height has no proportions to keep.
    const QSizeF natural = mVector.size();
    return keepAspectRatio() && !distortionEnabled() && natural.width() > 0 && natural.height() > 0;
}

void EditorObjectShapeItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    if (isVector() && checkKeepAspectRatio()) {
        const QSizeF natural = mVector.size();
        EditorObjectItem::setRect(adjustSizeWithAspectRatio(rect, align, natural.width(), natural.height()), align);
    } else {
        EditorObjectItem::setRect(rect, align);
    }
}

void EditorObjectShapeItem::updateSize(bool check)
{
    const QSizeF natural = mVector.size();
    if (!isVector() || !(natural.width() > 0) || !(natural.height() > 0))
        return;
    const QRectF r = rect();
    const double rw = std::abs(r.width());
    const double rh = std::abs(r.height());
    if (check) {
        // Relative deviation from the natural ratio. For a 200 x 100 figure, 300 x 140 deviates by
        // about 0.07 and keeps the lock; 300 x 100 deviates by 0.5 and drops it. A zero height
        // gives infinity and drops it too.
        const double d = std::abs(1 - (rh > 0 ? rw / rh : qInf()) / (natural.width() / natural.height()));
        if (!(d < 0.1)) {
            mKeepAspectRatio = false;
            return;
        }
    }
    // The smaller factor fits the figure inside the old rectangle: 200 x 100 in 300 x 140 takes
    // 1.4 and becomes 280 x 140 about the same centre.
    const double f = std::min(rw / natural.width(), rh / natural.height());
    // The mirror of the rectangle stays as it was.
    const double w = std::copysign(natural.width() * f, r.width());
    const double h = std::copysign(natural.height() * f, r.height());
    const QPointF c = r.center();
    setRectByAnchor(QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
}

void EditorObjectShapeItem::setShapeVectorFile(const QString &path)
{
    mVector.setFilePath(path);
    // A compound figure loses a lock that was set before its file.
    if (isVector() && mVector.isCompoundVector())
        mKeepAspectRatio = false;
}

bool EditorObjectShapeItem::isCompoundVector() const
{
    return isVector() && mVector.isCompoundVector();
}

bool EditorObjectShapeItem::isVectorSupportStroke() const
{
    return isVector() && mVector.supportStroke();
}

bool EditorObjectShapeItem::isFlipContentSupported() const
{
    return isVector();
}

void EditorObjectShapeItem::flipContent(bool horizontal)
{
    if (!isVector())
        return;
    mVector.transform(QTransform::fromScale(horizontal ? -1 : 1, horizontal ? 1 : -1));
    // The flip changes the figure and not the rectangle, so the key would still match and the
    // unflipped path would be painted.
    clearPathCache();
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::resetFlipContent()
{
    if (!isVector())
        return;
    mVector.resetTransform();
    clearPathCache();
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectShapeItem::onDistortionChanged(bool enabledChanged)
{
    prepareGeometryChange();
    clearPathCache();
    // With distortion gone the lock takes effect again: updateSize(true) refits a rectangle close
    // to the natural ratio and otherwise gives up the lock.
    if (enabledChanged && !distortionEnabled() && keepAspectRatio())
        updateSize(true);
    updateShadow();
    invalidateShadow();
}
