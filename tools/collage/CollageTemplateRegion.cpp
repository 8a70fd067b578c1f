/*
 * Turns a template polygon into the visible cell of a collage and fits a photo into it. The nodes
 * supply the corners; updateVertices insets them by the spacing and updatePath then rounds them
 * into mPath, so the two have to run in that order. The path's bounds and the inset corners drive
 * updateScale, which chooses the part of the photo that shows, and paint draws that part with the
 * path as its clip. Zooming, turning and scrolling alter the image holder and keep the visible
 * part within the photo. During a photo change a second holder slides in while the first slides
 * out.
 */
#include "CollageTemplateRegion.h"

#include "CollageTemplateHelper.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CoResource.h"
#include "MathUtil.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Halves upward, in double precision so that far-out points cannot overflow.
QPointF regionRoundedPoint(const QPointF &p)
{
    return QPointF(std::floor(p.x() + 0.5), std::floor(p.y() + 0.5));
}

// Zero for parallel vectors, otherwise growing with both lengths. insetPoints and handlePoint
// compare it with 1e-5 before they ask for a crossing of two edges.
double regionCross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The movement (dx, dy) of the collage turned into the frame of a photo drawn at
// the angle.
QPointF regionTurnedIntoPhoto(const QPointF &d, int angle)
{
    // The turn is by minus the angle: at 90 degrees a movement of (10, 0) becomes (0, -10) along
    // the photo's own axes.
    const double theta = MathUtil::degree2radian(static_cast<float>(angle));
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return QPointF(d.x() * c + d.y() * s, d.y() * c - d.x() * s);
}

// Scales a direction until its longer component is 1 or -1: (30, -60) gives (0.5, -1). A slide
// amount of 1 then carries the photo fully out of view along that axis. No movement stays (0, 0).
QPointF regionUnitSlide(const QPointF &d)
{
    const double m = std::max(std::abs(d.x()), std::abs(d.y()));
    if (!(m > 0))
        return QPointF(0, 0);
    return d / m;
}

// The tolerance is relative, one part in 10^12, with no floor near zero: once either value is 0,
// only an exact match passes.
bool regionNearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The points at the given fractions of a path's length, measured along its
// flattened outline: one flattening for all samples instead of a length pass per
// sample, which the irregular edge needs a hundred of on every layout.
void regionPointsAtPercents(const QPainterPath &path, const double *fractions, QPointF *out, int count)
{
    QPolygonF line;
    for (const QPolygonF &polygon : path.toSubpathPolygons())
        line += polygon;
    const int n = line.size();
    if (n == 0) {
        for (int i = 0; i < count; ++i)
            out[i] = QPointF();
        return;
    }
    QVector<double> lengths(n);
    lengths[0] = 0;
    for (int i = 1; i < n; ++i)
        lengths[i] = lengths[i - 1] + CollageTemplateNode::distance(line.at(i - 1), line.at(i));
    const double total = lengths.last();
    for (int s = 0; s < count; ++s) {
        const double wanted = fractions[s] * total;
        // Finds the first point at or beyond the wanted length. With lengths 0, 10, 30 and a
        // fraction of 0.5, wanted is 15, upper is 2 and t is 5 / 20 = 0.25 along the second
        // segment. The neighbouring branches keep upper - 1 and upper within the list.
        const int upper = int(std::lower_bound(lengths.cbegin(), lengths.cend(), wanted) - lengths.cbegin());
        if (upper <= 0) {
            out[s] = line.first();
        } else if (upper >= n) {
            out[s] = line.last();
        } else {
            const double span = lengths[upper] - lengths[upper - 1];
            const double t = span > 0 ? (wanted - lengths[upper - 1]) / span : 0;
            out[s] = line.at(upper - 1) + (line.at(upper) - line.at(upper - 1)) * t;
        }
    }
}

// Holds one darkened tile at a time, keyed by its file path, and is shared by all regions.
struct CollagePatternCache
{
    QString path;
    QPixmap pixmap;
};

CollagePatternCache &collagePatternCache()
{
    static CollagePatternCache cache;
    return cache;
}

} // namespace

CollageTemplateRegion::CollageTemplateRegion() = default;

CollageTemplateRegion::~CollageTemplateRegion() = default;

CollageTemplateNode *CollageTemplateRegion::nodeAt(int index) const
{
    return index >= 0 && index < mNodes.size() ? mNodes.at(index) : nullptr;
}

QList<QPointF> CollageTemplateRegion::_points(bool scaled) const
{
    QList<QPointF> points;
    points.reserve(mNodes.size());
    for (const CollageTemplateNode *node : mNodes)
        points.append(scaled ? node->scaledPoint() : node->point());
    return points;
}

QRectF CollageTemplateRegion::boundingRect() const
{
    return CollageTemplateNode::boundingRect(mNodes);
}

// Signed shoelace sum: the corners (0,0), (10,0), (10,10), (0,10) give +100, the reverse order
// -100. The sign is opposite to the sense of isClockwise. Without nodes the loop does not run and
// the result is 0.
double CollageTemplateRegion::area(bool scaled) const
{
    const QList<QPointF> p = _points(scaled);
    const int n = p.size();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF &a = p.at(i);
        const QPointF &b = p.at((i + 1) % n);
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

QPointF CollageTemplateRegion::centroid(bool scaled) const
{
    const QList<QPointF> p = _points(scaled);
    const int n = p.size();
    if (n == 0)
        return QPointF();
    double sum = 0;
    QPointF weighted;
    QPointF mean;
    for (int i = 0; i < n; ++i) {
        const QPointF &a = p.at(i);
        const QPointF &b = p.at((i + 1) % n);
        const double c = a.x() * b.y() - b.x() * a.y();
        sum += c;
        weighted += (a + b) * c;
        mean += a;
    }
    // A polygon without area (corners on one line) has no centroid: its corners' mean stands in.
    if (sum == 0)
        return mean / n;
    // sum is twice the signed area, so 3 * sum is the usual six areas. The sign cancels against
    // weighted, which makes the result independent of the corner order.
    return weighted / (3 * sum);
}

// Counts the edges crossed by a ray running from p towards larger x; an odd count means inside,
// for concave shapes too. The comparison of the two y tests skips horizontal edges, so yj - yi is
// never zero in the division, and counts a corner shared by two edges consistently.
bool CollageTemplateRegion::contains(const QPointF &p, bool scaled) const
{
    const QList<QPointF> v = _points(scaled);
    const int n = v.size();
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = v.at(i).x(), yi = v.at(i).y();
        const double xj = v.at(j).x(), yj = v.at(j).y();
        if ((p.y() < yi) != (p.y() < yj) && p.x() < (p.y() - yi) * (xj - xi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The sense is that of axes with y pointing up: (0,0), (10,0), (10,10), (0,10) sums to -200 and
// gives false, although it runs clockwise on a screen with y down. insetPoints and handlePoint
// derive the inward side from this sense, so changing it would push their edges outward. A sum of
// 0 counts as clockwise.
bool CollageTemplateRegion::isClockwise(const QList<QPointF> &points)
{
    const int n = points.size();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF &a = points.at(i);
        const QPointF &b = points.at((i + 1) % n);
        sum += (b.x() - a.x()) * (b.y() + a.y());
    }
    return sum >= 0;
}

bool CollageTemplateRegion::isClockwiseOrder() const
{
    return isClockwise(_points(false));
}

// Finds the centre for a w by h handle in scaled coordinates. The centroid serves if all four
// handle corners lie inside the polygon; otherwise the handle is tucked into the polygon corner
// nearest the centroid. The answer is cached for the last size, and updatePath and copyData drop
// it by setting the size to (-1, -1), so moved nodes show up only after one of those calls.
QPointF CollageTemplateRegion::handlePoint(double w, double h)
{
    if (w == mHandleSize.width() && h == mHandleSize.height())
        return mHandlePoint;
    mHandleSize = QSizeF(w, h);
    const QPointF c = centroid(true);
    const QPointF corners[4] = {c + QPointF(-w / 2, -h / 2), c + QPointF(w / 2, -h / 2), c + QPointF(w / 2, h / 2),
                                c + QPointF(-w / 2, h / 2)};
    bool fits = !mNodes.isEmpty();
    for (const QPointF &corner : corners)
        fits = fits && contains(corner, true);
    if (fits || mNodes.isEmpty()) {
        mHandlePoint = c;
        return mHandlePoint;
    }
    const QList<QPointF> p = _points(true);
    const int n = p.size();
    int nearest = 0;
    double best = CollageTemplateNode::distance(p.at(0), c);
    for (int i = 1; i < n; ++i) {
        const double d = CollageTemplateNode::distance(p.at(i), c);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const QPointF prev = p.at((nearest + n - 1) % n);
    const QPointF corner = p.at(nearest);
    const QPointF next = p.at((nearest + 1) % n);
    const double e = isClockwiseOrder() ? 1.0 : -1.0;
    // Moves an edge inward by half the handle's extent across it: a vertical edge by w / 2, a
    // horizontal one by h / 2. For a 20 by 10 handle in a right-angled corner at (0, 0) opening
    // towards positive x and y, the moved edges cross at (10, 5).
    auto offset = [&](const QPointF &from, const QPointF &to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 0))
            return QPointF(0, 0);
        const QPointF normal = QPointF(d.y(), -d.x()) * (e / length);
        return QPointF(normal.x() * w / 2, normal.y() * h / 2);
    };
    const QPointF o1 = offset(prev, corner);
    const QPointF o2 = offset(corner, next);
    QPointF out;
    if (std::abs(regionCross(corner - prev, next - corner)) <= 1e-5
        || !CollageTemplateLine::intersected(prev + o1, corner + o1, corner + o2, next + o2, out))
        out = corner;
    mHandlePoint = out;
    return mHandlePoint;
}

QPainterPath CollageTemplateRegion::framePath() const
{
    QPainterPath path;
    if (mNodes.isEmpty())
        return path;
    path.moveTo(mNodes.first()->scaledPoint());
    for (int i = 1; i < mNodes.size(); ++i)
        path.lineTo(mNodes.at(i)->scaledPoint());
    path.closeSubpath();
    return path;
}

// Shifts each edge inward by the spacing and takes the crossings of neighbouring edges as the new
// corners. Fewer than three points give false and leave the list untouched. A true result can
// still hold fewer points than went in, even under three, so users of mVertices check its size
// again.
bool CollageTemplateRegion::insetPoints(QList<QPointF> &points, int spacing, bool clockwise)
{
    const int n = points.size();
    if (n < 3)
        return false;
    const double sigma = clockwise ? 1.0 : -1.0;
    QVector<QPointF> from(n);
    QVector<QPointF> to(n);
    for (int k = 0; k < n; ++k) {
        const QPointF a = points.at(k);
        const QPointF b = points.at((k + 1) % n);
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        const QPointF shift = length > 0 ? QPointF(d.y(), -d.x()) * (sigma * spacing / length) : QPointF(0, 0);
        from[k] = a + shift;
        to[k] = b + shift;
    }
    QList<QPointF> result;
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int before = (i + n - 1) % n;
        const QPointF d1 = to[before] - from[before];
        const QPointF d2 = to[i] - from[i];
        // Nearly parallel neighbours have no usable crossing, so a corner in the middle of a
        // straight run drops out; the corners at the ends of the run still define the line.
        if (std::abs(regionCross(d1, d2)) <= 1e-5)
            continue;
        QPointF crossing;
        if (CollageTemplateLine::intersected(from[before], to[before], from[i], to[i], crossing))
            result.append(crossing);
    }
    points = result;
    return true;
}

void CollageTemplateRegion::updateVertices(int width, int height, double spacing, int unused)
{
    updateVertices2(width, height, spacing, _points(true), unused);
}

void CollageTemplateRegion::updateVertices2(int, int, double spacing, const QList<QPointF> &points, int)
{
    mVertices = points;
    // The bound comes before the cast because converting a double outside the int range is
    // undefined. The cast cuts the fraction off: 7.9 insets by 7. The winding is read from the
    // nodes, so the given points have to run in the same order as those.
    const int s = static_cast<int>(qBound(-1e9, spacing, 1e9));
    if (!insetPoints(mVertices, s, isClockwiseOrder()))
        mVertices.clear();
}

// Widens the caller's running minimum and maximum, so one pair can gather the edges of several
// regions. The caller supplies the starting values, which stay as they are for a region with fewer
// than three inset corners.
void CollageTemplateRegion::updateMinMaxLength(double &minLength, double &maxLength) const
{
    const int n = mVertices.size();
    if (n < 3)
        return;
    for (int i = 0; i < n; ++i) {
        const double length = CollageTemplateNode::distance(mVertices.at(i), mVertices.at((i + 1) % n));
        minLength = std::min(minLength, length);
        maxLength = std::max(maxLength, length);
    }
}

void CollageTemplateRegion::updatePath(int width, int height, double radius, bool noisy)
{
    QPainterPath path;
    const int n = mVertices.size();
    if (n >= 3) {
        for (int i = 0; i < n; ++i) {
            const QPointF p = mVertices.at(i);
            const QPointF prev = mVertices.at((i + n - 1) % n);
            const QPointF next = mVertices.at((i + 1) % n);
            // Steps from the corner towards a neighbour by the radius, at most to the middle of
            // the edge, so that the roundings at both ends cannot overlap. On an edge of 100, a
            // radius of 10 gives t = 0.2 and a step of 10; a radius of 80 stops at 50.
            auto cut = [&](const QPointF &neighbour) {
                const QPointF middle = (p + neighbour) / 2;
                const double half = CollageTemplateNode::distance(p, middle);
                const double t = half > 0 ? qBound(0.0, radius / half, 1.0) : 0.0;
                return p - (p - middle) * t;
            };
            const QPointF a = regionRoundedPoint(cut(prev));
            const QPointF b = regionRoundedPoint(cut(next));
            if (i == 0)
                path.moveTo(a);
            else
                path.lineTo(a);
            path.quadTo(regionRoundedPoint(p), b);
        }
        path.closeSubpath();
    }
    if (noisy && !path.isEmpty()) {
        const int m = std::max(width, height);
        const int k = static_cast<int>(std::max(2.0, m / 100.0)) + 1;
        const double half = (k - 1) / 2.0;
        double fractions[100];
        // The jitter is at most 0.001 either way for a spacing of 0.01 between samples, so the
        // samples keep their order along the outline. The bound holds the first one at 0 or above.
        for (int i = 0; i < 100; ++i)
            fractions[i] = qBound(0.0, i / 100.0 + (CollageTemplateHelper::random() % 101 - 50) * 0.001 / 50, 1.0);
        QPointF samples[100];
        regionPointsAtPercents(path, fractions, samples, 100);
        QPainterPath irregular;
        irregular.moveTo(samples[0]);
        for (int i = 1; i < 100; ++i) {
            const QPointF middle = (samples[i - 1] + samples[i]) / 2;
            QPointF controls[2];
            for (QPointF &control : controls) {
                const double rx = CollageTemplateHelper::random() % k - half;
                const double ry = CollageTemplateHelper::random() % k - half;
                control = middle + QPointF(rx / 1.8, ry / 1.8);
            }
            irregular.quadTo(controls[0], middle);
            irregular.quadTo(controls[1], samples[i]);
        }
        irregular.closeSubpath();
        path = irregular;
    }
    // The bounds have to be stored before updateScale, which reads them together with mVertices.
    // An empty path gets null bounds, which makes paint draw nothing.
    mPath = path;
    mPathBounds = path.isEmpty() ? QRectF() : path.boundingRect();
    mHandleSize = QSizeF(-1, -1);
    updateScale(mImageHolder);
}

void CollageTemplateRegion::paint(QPainter *painter, bool pattern)
{
    if (mPathBounds.width() <= 0 || mPathBounds.height() <= 0)
        return;
    if (mImageHolder.mImage.isNull()) {
        if (pattern)
            drawPattern(painter);
    } else {
        // While the photo slides away it uncovers part of the cell, and drawImage skips a holder
        // marked mIsSource, so the pattern has to be there in both cases.
        if ((mImageHolder.mSlideAmount != 0 || mImageHolder.mIsSource) && pattern)
            drawPattern(painter);
        drawImage(painter, mImageHolder);
    }
    if (!mChangeHolder.mImage.isNull())
        drawImage(painter, mChangeHolder);
}

void CollageTemplateRegion::drawImage(QPainter *painter, CollageTemplateImageHolder &holder)
{
    if (holder.mIsSource || holder.mImage.isNull())
        return;
    painter->save();
    painter->setClipPath(mPath, Qt::ReplaceClip);
    const bool fast = !painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // This call can rebuild the display image and its mDisplayScale, so k is read only afterwards.
    // In fast mode a stale display image comes back null, and the full photo is drawn with k = 1
    // instead.
    QImage image = _scaledImage(holder, fast);
    double k = holder.mDisplayScale;
    if (image.isNull()) {
        image = holder.mImage;
        k = 1;
    }
    const QRectF &source = holder.mSourceRect;
    // The transforms apply to the image from the last to the first: the source rectangle's centre
    // goes to the origin, photo pixels shrink to output pixels, the offset for the rotated bounds
    // is taken off, then the turn and the move to the cell's centre follow. With mScale 4 and k 4
    // the display image is drawn at its own size.
    painter->translate(mPathBounds.center());
    painter->rotate(holder.mAngle);
    painter->translate(-holder.mSourceRectOffset);
    painter->scale(k / holder.mScale, k / holder.mScale);
    painter->translate(-source.center() / k);
    const QPointF d = holder.mSlideDirection;
    if (d != QPointF(0, 0)) {
        // The full slide distance just clears the visible part. For a photo 1000 wide with a
        // source x of 200 and width of 500, sliding right takes 700, putting the left edge on the
        // source's right edge; sliding left takes 800.
        const double ex = d.x() > 0 ? source.x() + source.width() : holder.mImage.width() - source.x();
        const double ey = d.y() > 0 ? source.y() + source.height() : holder.mImage.height() - source.y();
        painter->translate(holder.mSlideAmount * d.x() * ex / k, holder.mSlideAmount * d.y() * ey / k);
    }
    if (holder.mFlipX || holder.mFlipY) {
        const double w = image.width();
        const double h = image.height();
        painter->translate(w / 2, h / 2);
        painter->scale(holder.mFlipX ? -1 : 1, holder.mFlipY ? -1 : 1);
        painter->translate(-w / 2, -h / 2);
    }
    painter->drawImage(QPointF(0, 0), image);
    painter->restore();
}

// Darkens light values less than dark ones: 54 becomes 51, 55 becomes 53, 154 becomes 152 and 155
// becomes 154. The result stops at 0.
int CollageTemplateRegion::darkenedChannel(int value)
{
    if (value <= 54)
        return std::max(0, value - 3);
    if (value <= 154)
        return value - 2;
    return value - 1;
}

void CollageTemplateRegion::drawPattern(QPainter *painter)
{
    painter->save();
    bool invertible = false;
    // Giving the brush the inverse of the painter's transform cancels that transform for the tile,
    // which keeps its size and position in device pixels however the collage is scaled. A
    // transform without an inverse paints no pattern.
    const QTransform inverse = painter->transform().inverted(&invertible);
    if (!invertible) {
        painter->restore();
        return;
    }
    const QString name = CollageTemplateHelper::backgroundPattern() ? QStringLiteral("css_bg_pattern0_20.png")
                                                                     : QStringLiteral("css_bg_pattern0.png");
    const QString path = CoResource::themePath(name);
    CollagePatternCache &cache = collagePatternCache();
    // A failed load leaves the pixmap null, so the next call tries the file again.
    if (cache.pixmap.isNull() || cache.path != path) {
        cache.pixmap = QPixmap();
        cache.path = path;
        QImage image(path);
        if (!image.isNull()) {
            if (image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = line[x];
                    line[x] = qRgba(darkenedChannel(qRed(c)), darkenedChannel(qGreen(c)), darkenedChannel(qBlue(c)),
                                    qAlpha(c));
                }
            }
            cache.pixmap = QPixmap::fromImage(image);
        }
    }
    QBrush brush(cache.pixmap);
    brush.setTransform(inverse);
    painter->setPen(Qt::NoPen);
    painter->fillPath(mPath, brush);
    painter->restore();
}

// Renders the cell alone, without the pattern, so uncovered parts stay transparent. The bounds
// grow outward to whole pixels to keep the edge intact. The point is moved from scaled coordinates
// into the image's own, but stays unchanged when the cell is empty and a null image is returned.
QImage CollageTemplateRegion::capture(QPointF &point)
{
    const QRect r = mPathBounds.toAlignedRect();
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-r.topLeft());
    paint(&painter, false);
    painter.end();
    point -= r.topLeft();
    return image;
}

// Takes over the outline and the photo but not the nodes. The cached handle position is dropped,
// since it was computed for the former state, and so is a running photo change.
void CollageTemplateRegion::copyData(CollageTemplateRegion *other)
{
    mVertices = other->mVertices;
    mPath = other->mPath;
    mPathBounds = other->mPathBounds;
    mHandleSize = QSizeF(-1, -1);
    mImageHolder = other->mImageHolder;
    mChangeHolder.clear();
}

void CollageTemplateRegion::setImageHolder(const CollageTemplateImageHolder &holder)
{
    mImageHolder = holder;
    updateScale(mImageHolder);
}

// Trims the size first and shifts afterwards; only a rectangle no larger than the photo can
// satisfy both edges. In a photo 1000 wide, a rectangle of width 400 at x 700 moves back to 600.
void CollageTemplateRegion::_keepInside(CollageTemplateImageHolder &holder) const
{
    const double w = holder.mImage.width();
    const double h = holder.mImage.height();
    QRectF &r = holder.mSourceRect;
    if (r.width() > w) {
        r.setX(0);
        r.setWidth(w);
    }
    if (r.height() > h) {
        r.setY(0);
        r.setHeight(h);
    }
    if (r.x() < 0)
        r.moveLeft(0);
    if (r.y() < 0)
        r.moveTop(0);
    if (r.x() + r.width() > w)
        r.moveLeft(w - r.width());
    if (r.y() + r.height() > h)
        r.moveTop(h - r.height());
}

// Computes mScale, the photo pixels per output pixel, and the source rectangle. The inset polygon
// is turned by minus the angle into the photo's frame, and its bounding rectangle there is what
// the photo has to cover. Without a photo or a cell with area, the scale returns to 1 and the
// rectangles are cleared.
void CollageTemplateRegion::updateScale(CollageTemplateImageHolder &holder)
{
    const QRectF &b = mPathBounds;
    if (holder.mImage.isNull() || b.width() <= 0 || b.height() <= 0) {
        holder.mScale = 1.0;
        holder.mSourceRect = QRectF();
        holder.mSourceRectOffset = QPointF();
        holder.mRotatedBounds = QRectF();
        return;
    }
    const double w = holder.mImage.width();
    const double h = holder.mImage.height();
    const QPointF c = b.center();
    const QRectF r = MathUtil::boundingRectAfterRotation(-holder.mAngle, mVertices, c);
    holder.mSourceRectOffset = c - r.center();
    holder.mRotatedBounds = r;
    double f = std::min(w / r.width(), h / r.height());
    // Zoom 100 leaves the fit as it is. Zoom 200 divides it by the larger of 2 and f: f = 4 ends
    // at 1, one photo pixel per output pixel, while f = 1.5 ends at 0.75, a twofold enlargement.
    f = f / (1 + (holder.mZoom - 100) * (std::max(2.0, f) - 1) / 100);
    holder.mScale = f;
    const QSizeF size(f * r.width(), f * r.height());
    QRectF &s = holder.mSourceRect;
    // A fresh holder starts centred on the photo; later calls keep the centre already chosen, so
    // zooming and turning do not throw away a scrolled position unless _keepInside has to shift
    // it.
    if (s.width() <= 0 || s.height() <= 0)
        s = QRectF(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size);
    else
        s = QRectF(s.center() - QPointF(size.width() / 2, size.height() / 2), size);
    _keepInside(holder);
}

bool CollageTemplateRegion::setZoom(int zoom)
{
    // Bounding comes before the comparison, so asking for 250 at zoom 200 reports no change.
    zoom = qBound(100, zoom, 200);
    if (zoom == mImageHolder.mZoom)
        return false;
    mImageHolder.mZoom = zoom;
    updateScale(mImageHolder);
    return true;
}

bool CollageTemplateRegion::setAngle(int angle)
{
    if (angle == mImageHolder.mAngle)
        return false;
    mImageHolder.mAngle = angle;
    updateScale(mImageHolder);
    return true;
}

// Moves the source rectangle, not the photo: at angle 0 a positive dx shows parts further right.
// With mScale 3, a dx of 10 moves it by 30 photo pixels. The result is false if the limits of the
// photo left the rectangle where it was.
bool CollageTemplateRegion::scroll(double dx, double dy)
{
    CollageTemplateImageHolder &h = mImageHolder;
    if (h.mImage.isNull())
        return false;
    const QRectF before = h.mSourceRect;
    const QPointF step = regionTurnedIntoPhoto(QPointF(dx, dy), h.mAngle) * h.mScale;
    h.mSourceRect.translate(step);
    _keepInside(h);
    const QRectF &after = h.mSourceRect;
    return !(regionNearlyEqual(before.x(), after.x()) && regionNearlyEqual(before.y(), after.y())
             && regionNearlyEqual(before.width(), after.width()) && regionNearlyEqual(before.height(), after.height()));
}

// Keeps a smoothly reduced copy for the current scale, so repeated paints need not resample the
// full photo. Fast mode never builds one and returns a null image on a mismatch. At scales up to 1
// the photo itself serves, with a display scale of 1; otherwise qMax keeps very thin photos at
// least one pixel wide and high.
QImage CollageTemplateRegion::_scaledImage(CollageTemplateImageHolder &holder, bool fastMode)
{
    if (holder.mScale == holder.mDisplayScale)
        return holder.mDisplayImage;
    if (fastMode)
        return QImage();
    holder.mDisplayScale = holder.mScale;
    if (holder.mScale <= 1) {
        holder.mDisplayScale = 1;
        holder.mDisplayImage = holder.mImage;
    } else {
        const int w = qMax(1, qRound(holder.mImage.width() / holder.mScale));
        const int h = qMax(1, qRound(holder.mImage.height() / holder.mScale));
        holder.mDisplayImage = holder.mImage.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return holder.mDisplayImage;
}

// Puts the new photo fully out of view at amount 1 and the present one at 0. Each direction is
// turned by its own photo's angle, so both follow the same line on the canvas. updateScale fits
// the new photo to this cell, and clearing mIsSource lets drawImage show it.
void CollageTemplateRegion::startChangeImageHolder(const CollageTemplateImageHolder &holder, const QPointF &direction)
{
    mChangeHolder = holder;
    mChangeHolder.mSlideDirection = regionUnitSlide(regionTurnedIntoPhoto(direction, holder.mAngle));
    mChangeHolder.mSlideAmount = 1;
    mChangeHolder.mIsSource = false;
    updateScale(mChangeHolder);
    mImageHolder.mSlideDirection = regionUnitSlide(regionTurnedIntoPhoto(direction, mImageHolder.mAngle));
    mImageHolder.mSlideAmount = 0;
}

// The two amounts add up to 1: at 0.25 the old photo has gone a quarter of its way and the new one
// has three quarters left.
void CollageTemplateRegion::setChangeImageHolderAmount(double amount)
{
    amount = qBound(0.0, amount, 1.0);
    mImageHolder.mSlideAmount = amount;
    mChangeHolder.mSlideAmount = 1 - amount;
}

// Makes the incoming holder the region's own and ends the slide. The copy has to come before the
// clear, and it replaces the present photo whatever mChangeHolder holds, so a change has to be
// started first.
void CollageTemplateRegion::finishChangeImageHolder()
{
    mImageHolder = mChangeHolder;
    mImageHolder.mSlideDirection = QPointF(0, 0);
    mImageHolder.mSlideAmount = 0;
    mImageHolder.mIsSource = false;
    updateScale(mImageHolder);
    mChangeHolder.clear();
}
