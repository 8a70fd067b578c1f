/*
 * Computes the outline, shadow, margins and extent of a decorated picture from plain values and
 * keeps no state. The results build on each other: the image rectangle gives the clip, stroke and
 * outer rectangle through paths(), the outer rectangle gives the shadow, and boundingRect() joins
 * them into the extent. Percentages are measured on a shorter side and lengths are cut to whole
 * pixels, so the same input gives the same layout for the view and for a render.
 */
#include "EditorImageGeometry.h"

#include <QtMath>

#include <cmath>

namespace EditorImageGeometry {

QRectF imageRect(const QSize &size)
{
    // Integer division keeps the edges on whole pixels: a width of 5 runs from -2 to 3, where
    // centredRect() gives -2.5 to 2.5.
    return QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
}

QRectF centredRect(const QSizeF &size)
{
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

int shorterSide(const QRectF &rect)
{
    return int(std::trunc(qMin(rect.width(), rect.height())));
}

QRectF centredSquare(const QRectF &rect)
{
    // One coordinate serves as both x and y, which is right only for a rectangle centred on the
    // origin: (-100, -50, 200, 100) gives (-50, -50, 100, 100).
    if (rect.width() > rect.height())
        return QRectF(rect.y(), rect.y(), rect.height(), rect.height());
    return QRectF(rect.x(), rect.x(), rect.width(), rect.width());
}

QMargins margins(const QMargins &values, const QString &unit, const QRectF &rect, double pixelScale)
{
    if (unit == QLatin1String("%")) {
        // The 64-bit type keeps the product with the percentage from overflowing. 10 % of a
        // shorter side of 999 gives 99.
        const qint64 m = shorterSide(rect);
        auto side = [m](int v) { return int(qBound(0, v, 100) * m / 100); };
        return QMargins(side(values.left()), side(values.top()), side(values.right()), side(values.bottom()));
    }
    if (pixelScale == 1.0)
        return values;
    auto side = [pixelScale](int v) { return int(std::trunc(v * pixelScale)); };
    return QMargins(side(values.left()), side(values.top()), side(values.right()), side(values.bottom()));
}

QPainterPath roundedRectPath(const QRectF &rect, int type, int corners, double radius)
{
    QPainterPath path;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // Amounts of 0..100 % never exceed half the shorter side; corner amounts from
    // stored maps are kept there too, so that the outline never leaves rect.
    const double r = std::isfinite(radius) ? qBound(0.0, radius, qMax(0.0, qMin(w, h) / 2)) : 0.0;
    if (type == 0) {
        path.addRoundedRect(rect, r, r, Qt::AbsoluteSize);
    } else if (type == 1) {
        path.moveTo(x + r, y);
        path.lineTo(x + w - r, y);
        path.lineTo(x + w, y + r);
        path.lineTo(x + w, y + h - r);
        path.lineTo(x + w - r, y + h);
        path.lineTo(x + r, y + h);
        path.lineTo(x, y + h - r);
        path.lineTo(x, y + r);
        path.closeSubpath();
    }
    if (path.isEmpty())
        return path;
    // A corner whose bit is clear gets an r by r square laid over it, which fills up what the
    // rounding or cut took away. With corners 14 only the top-left corner becomes square.
    if (!(corners & 1))
        path.addRect(x, y, r, r);
    if (!(corners & 2))
        path.addRect(x + w - r, y, r, r);
    if (!(corners & 4))
        path.addRect(x, y + h - r, r, r);
    if (!(corners & 8))
        path.addRect(x + w - r, y + h - r, r, r);
    // The corner squares overlap the outline. Under the default odd-even rule the overlaps would
    // turn into holes.
    path.setFillRule(Qt::WindingFill);
    return path;
}

int strokeWidth(const QRectF &rect, int strokeAmount)
{
    if (strokeAmount <= 0)
        return 0;
    // A 1000 x 800 rectangle with amount 50 gives 800 x 0.25 x 0.5 = 100 pixels.
    return int(std::trunc(shorterSide(rect) * 0.25 * qMin(strokeAmount, 100) / 100));
}

namespace {

// The clip is the ellipse in square; the stroke, when there is one, the ellipse of
// square grown by s.
void ellipsePaths(const QRectF &square, int s, QPainterPath &clip, QPainterPath &stroke, QRectF &pathRect)
{
    clip.addEllipse(square);
    if (s > 0) {
        stroke.addEllipse(square.adjusted(-s, -s, s, s));
        pathRect = stroke.boundingRect();
    } else {
        pathRect = clip.boundingRect();
    }
}

} // namespace

void paths(const Outline &outline, const QRectF &rect, QPainterPath &clip, QPainterPath &stroke, QRectF &pathRect)
{
    // An empty clip means that the picture is not cut, and an empty stroke that there is none. The
    // stroke is a full area, not a ring: the picture painted over it leaves only the border
    // visible.
    clip = QPainterPath();
    stroke = QPainterPath();
    pathRect = rect;
    if (outline.mode == Shape) {
        if (outline.shapeStretch == 2)
            pathRect = centredSquare(rect);
        return;
    }
    if (outline.mode != Border)
        return;
    const int s = strokeWidth(rect, outline.strokeAmount);
    if (outline.strokeType == 1) {
        ellipsePaths(rect, s, clip, stroke, pathRect);
        return;
    }
    if (outline.strokeType == 2) {
        const int m = shorterSide(rect);
        ellipsePaths(QRectF(-(m / 2), -(m / 2), m, m), s, clip, stroke, pathRect);
        return;
    }
    if (outline.roundAmount > 0) {
        // Amount 100 gives half the shorter side. Amount 20 on a shorter side of 800 gives a
        // radius of 80.
        const float r = float(outline.roundAmount) * float(qMin(rect.width(), rect.height())) / 200.0f;
        clip = roundedRectPath(rect, outline.roundType, outline.roundCorners, r);
        if (s > 0) {
            // The outer corner must grow less than the stroke width to keep the border even. For
            // cut corners tan(pi / 8) is about 0.414, so the outer cut is r + 0.586 s and the
            // diagonals lie s apart. For rounded corners the angle shrinks to 0 at amount 100,
            // where both arcs share a centre and the outer radius is r + s.
            const double theta =
                outline.roundType != 0 ? M_PI / 8 : (1.0 - outline.roundAmount / 100.0) * M_PI / 8;
            const double outer = r + s - std::tan(theta) * s;
            stroke = roundedRectPath(rect.adjusted(-s, -s, s, s), outline.roundType, outline.roundCorners, outer);
            pathRect = stroke.boundingRect();
        } else {
            pathRect = clip.boundingRect();
        }
        return;
    }
    if (s > 0) {
        stroke.addRect(rect.adjusted(-s, -s, s, s));
        pathRect = stroke.boundingRect();
    }
}

namespace {

int shadowLength(int value, const QString &unit, const QRectF &pathRect, double pixelScale, double share)
{
    // Only percentages are clamped to 0..100; pixel values pass through as given.
    if (unit == QLatin1String("%"))
        return int(std::trunc(shorterSide(pathRect) * share * qBound(0, value, 100) / 100));
    if (pixelScale == 1.0)
        return value;
    return int(std::trunc(value * pixelScale));
}

} // namespace

int shadowDistance(int value, const QString &unit, const QRectF &pathRect, double pixelScale)
{
    return shadowLength(value, unit, pathRect, pixelScale, 0.25);
}

int shadowBlurRadius(int value, const QString &unit, const QRectF &pathRect, double pixelScale)
{
    return shadowLength(value, unit, pathRect, pixelScale, 0.3);
}

QRectF shadowRect(const QRectF &pathRect, int angle, int distance, int blurRadius)
{
    // Item y grows downwards, so angle 0 becomes 90 degrees here and moves the shadow down by the
    // full distance, and angle 90 becomes 0 and moves it right.
    const double theta = (90 - double(angle)) * M_PI / 180;
    return QRectF(pathRect.x() + distance * std::cos(theta) - blurRadius,
                  pathRect.y() + distance * std::sin(theta) - blurRadius, pathRect.width() + 2.0 * blurRadius,
                  pathRect.height() + 2.0 * blurRadius);
}

QRectF boundingRect(bool enabled, int mode, const QRectF &imageRect, const QRectF &pathRect,
                    const QRectF &shadowRect, const QRectF &frameRect, const QMargins &m)
{
    if (!enabled)
        return imageRect;
    if (mode == Frame)
        return frameRect.width() > 0 && frameRect.height() > 0 ? frameRect : pathRect;
    if (mode == Border) {
        // The margins grow the outline, not the shadow. With the outline ending at 50 and a margin
        // of 20, a shadow reaching 60 adds nothing, while one reaching 80 extends the area.
        QRectF rect = pathRect.adjusted(-m.left(), -m.top(), m.right(), m.bottom());
        if (shadowRect.width() > 0 && shadowRect.height() > 0)
            rect = rect.united(shadowRect);
        return rect;
    }
    return pathRect;
}

QRectF shapeArea(const QRectF &imageRect, int stretch, int margin)
{
    QRectF a = stretch == 1 ? imageRect : centredSquare(imageRect);
    // The divisor 400 makes margin 100 take a quarter from each side: a side of 400 keeps its
    // middle 200.
    const double ex = std::trunc(a.width() * margin / 400);
    const double ey = std::trunc(a.height() * margin / 400);
    return QRectF(a.x() + ex, a.y() + ey, a.width() - 2 * ex, a.height() - 2 * ey);
}

QRectF overlayArea(const QRectF &imageRect, int mode, double position)
{
    const double w = imageRect.width() * position;
    if (mode > 0)
        return QRectF(imageRect.x(), imageRect.y(), w, imageRect.height());
    return QRectF(imageRect.right() - w, imageRect.y(), w, imageRect.height());
}

bool fitsPixels(const QRectF &rect, qint64 maxPixels)
{
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return false;
    // Rounding goes outwards, as toAlignedRect() does: 0.5 to 10.2 counts as 11 pixels. The
    // product is formed in double, so huge sides cannot overflow it. A zero area passes, so a
    // caller must reject empty extents itself.
    const double w = std::ceil(rect.right()) - std::floor(rect.left());
    const double h = std::ceil(rect.bottom()) - std::floor(rect.top());
    return w >= 0 && h >= 0 && w * h <= double(maxPixels) && w <= INT_MAX && h <= INT_MAX;
}

} // namespace EditorImageGeometry
