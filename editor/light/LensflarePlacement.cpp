// Where an instance of a light-effect element lands on the photo: on the line
// from the centre point through the header point, turned, scaled and anchored,
// and the hard or soft clip of its element.
#include "LensflareEngine.h"

#include <QRegion>
#include <QTransform>

#include <cmath>

namespace LensflareEngine {

namespace {

// Degrees in one radian: dividing by it gives radians, multiplying gives degrees.
constexpr double kPlacementDegrees = 57.29577951308232;

// The plane rotation by degrees; y points down, so positive angles turn clockwise.
QPointF placementTurned(const QPointF &p, double degrees)
{
    const double a = degrees / kPlacementDegrees;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

// Header and centre are fractions of the photo's width and height, not pixels; the angle is in
// degrees and stays 0 when the parameters have none.
struct PlacementPoints {
    QPointF header;
    QPointF centre;
    double anchorAngle = 0;
};

PlacementPoints placementPoints(const QVariantMap &parameters)
{
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    PlacementPoints out;
    out.header = points.value(QStringLiteral("headerpos")).toPointF();
    out.centre = points.value(QStringLiteral("centerpos")).toPointF();
    const auto anchor = parameters.constFind(QStringLiteral("anchorAngle"));
    if (anchor != parameters.constEnd())
        out.anchorAngle = anchor->toDouble();
    return out;
}

} // namespace

// The factor from element units to photo pixels. "gradient" is tested first, so it wins for every
// element type: a 4096 x 2048 photo gives 4096 * 2 / 2048 = 4. Resource types stay at 1 unless
// "fix" is asked for; the rest follow the shorter side, so 1920 x 1080 gives 1.125.
double LensflareObjVar::imageScale(const QSize &photoSize, const QString &scaleType) const
{
    const double w = photoSize.width();
    const double h = photoSize.height();
    if (scaleType == QLatin1String("gradient"))
        return qMax(w, h) * 2 * 0.00048828125;
    if (typeResource() && scaleType != QLatin1String("fix"))
        return 1.0;
    return qMin(w, h) / 960.0;
}

QPointF LensflareObjVar::getTransformTranslate(const QSize &photoSize, const QVariantMap &parameters,
                                               const QString &scaleType) const
{
    const double w = photoSize.width();
    const double h = photoSize.height();
    const double s = imageScale(photoSize, scaleType);
    const PlacementPoints points = placementPoints(parameters);
    const QPointF cp = points.centre;
    QPointF d = points.header - cp;
    const double u = seqRate();

    // Each valid range takes one number from the thread's generator, so the order of the getRange
    // calls is part of the result: moving this one below the fixedPos return would shift every
    // later draw for the same seed.
    const double turn = posangleRange.getRange(u, 0);
    // With the centre at (0.5, 0.5), a fixedPosition of (1, 1) lands on the top left corner and
    // (-1, -1) on the bottom right; the header plays no part.
    if (fixedPos)
        return QPointF(cp.x() * w - w * fixedPosition.x() * 0.5, cp.y() * h - h * fixedPosition.y() * 0.5);

    // The shared and the per-axis position add up, less 1, to a factor along the line from centre
    // to header: a sum of 1 is the centre, 2 the header, 0 the header mirrored through the centre.
    const double p = pos[0] + posRange.getRange(u, 0);
    const double px = pos[1] + posxRange.getRange(u, 0);
    const double py = pos[2] + posyRange.getRange(u, 0);

    // An anchor angle turns the whole line; an anchor speed other than 1 turns it
    // faster or slower than the header moves around the centre.
    if (points.anchorAngle != 0 || anchorSpeed != 1) {
        // Theta is 0 for a header straight above the centre and grows clockwise. A header to the
        // right has theta 90; with anchorSpeed 0.5 the line turns by 45 - 90 = -45 and so points
        // 45 degrees from the top.
        const double theta = std::atan2(d.y(), d.x()) * kPlacementDegrees + 90;
        d = placementTurned(d, points.anchorAngle + (anchorSpeed * theta - theta));
    }
    // Normally the turn is made in fractions of the photo, so lengths change with its shape: on
    // 2000 x 1000, (0.2, 0) turned by 90 goes from 400 to 200 pixels. With "ignore" the finished
    // pixel point turns about the centre instead, which keeps the distance and turns the offset
    // too.
    const bool turnsFinished = posangleRange.valid && posangleRange.option == QLatin1String("ignore");
    if (posangleRange.valid && !turnsFinished && turn != 0)
        d = placementTurned(d, turn);

    const double ox = offset.x() + offsetxRange.getRange(u, 0) * 960;
    const double oy = offset.y() + offsetyRange.getRange(u, 0) * 960;

    QPointF out(w * (cp.x() + (p + px - 1) * d.x()) + s * ox, h * (cp.y() + (p + py - 1) * d.y()) + s * oy);
    if (turnsFinished && turn != 0) {
        const QPointF q(cp.x() * w, cp.y() * h);
        out = q + placementTurned(out - q, turn);
    }
    return out;
}

double LensflareObjVar::getTransformAngle(const QSize &photoSize, const QVariantMap &parameters) const
{
    const PlacementPoints points = placementPoints(parameters);
    double angle = rotate + rotateRange.getRange(seqRate(), 0) + angleHead;
    // b is the counter-clockwise angle from straight up to the header, measured in pixels, hence
    // the w / h factor. On a square photo a header up and to the right gives atan(-1) = -45, so
    // the element turns 45 clockwise at rotateSpeed 1.
    if (rotateType == QLatin1String("rotate")) {
        const double w = photoSize.width();
        const double h = photoSize.height();
        const double dx = points.header.x() - points.centre.x();
        const double dy = points.header.y() - points.centre.y();
        double b = 0;
        if (dy != 0 && h != 0)
            b = std::atan(dx * (w / h) / dy) * kPlacementDegrees;
        else if (dx < 0)
            b = 90;
        else if (dx > 0)
            b = -90;
        // atan covers only half a turn; headers below the centre need the other half.
        if (dy > 0)
            b += 180;
        angle -= b * rotateSpeed;
    }
    return points.anchorAngle + angle;
}

QTransform LensflareObjVar::getTransform(const QSize &photoSize, const QVariantMap &parameters,
                                         const QString &scaleType) const
{
    // For scale and aspectratio 100 means unchanged, and a missing key reads 0, which flattens the
    // element, so callers have to supply both.
    const int userAngle = parameters.value(QStringLiteral("angle")).toInt();
    const double userScale = parameters.value(QStringLiteral("scale")).toInt() / 100.0;
    const int aspect = parameters.value(QStringLiteral("aspectratio")).toInt();
    const double s = imageScale(photoSize, scaleType);

    // Each QTransform call acts before the earlier ones on a point, so the image is first shifted
    // to its own centre, then scaled, rotated and moved into place. The translate, angle and scale
    // steps also draw random numbers in this order.
    QTransform m;
    const QPointF at = getTransformTranslate(photoSize, parameters, scaleType);
    m.translate(at.x(), at.y());
    double angle = getTransformAngle(photoSize, parameters);
    if (userAngle != 0 && (rotateType == QLatin1String("fixuser") || rotateType == QLatin1String("rotate")))
        angle += userAngle;
    if (angle != 0)
        m.rotate(angle);
    const double r = scaleRange.getRange(seqRate(), 1.0);
    if (stretch)
        m.scale(scale[0] * s * r, s * scale[1] * r);
    else
        m.scale(scale[0] * userScale * s * r, userScale * scale[1] * s * r);
    if (aspect != 100)
        m.scale(aspect / 100.0, 1);
    // A center of (0, 0) puts the image's middle on the target point; (0.5, 0) puts the middle of
    // its right edge there.
    m.translate(imageSize.width() * (-0.5 - center.x()), imageSize.height() * (-0.5 - center.y()));
    return m;
}

QRegion LensflareObjVar::clipRegion(const QSize &photoSize) const
{
    if (!clip)
        return QRegion();
    const int w = photoSize.width();
    const int h = photoSize.height();
    // Margins beyond the photo on either side clip as the photo's edge does.
    const int mx = qBound(-w, truncatedInt((w - clipSize[0] * w) * 0.5), w);
    // A clipSize of 0.5 on a height of 1000 leaves a margin of 250 and a region 500 high; a size
    // of 5 would give -2000 and is held at -1000.
    const int my = qBound(-h, truncatedInt((h - clipSize[1] * h) * 0.5), h);
    const QRect rect(mx, my, w - 2 * mx, h - 2 * my);
    if (rect.width() <= 0 || rect.height() <= 0)
        return QRegion();
    return QRegion(rect, clipShape == ClipEllipse ? QRegion::Ellipse : QRegion::Rectangle);
}

void LensflareObjVar::clipImage(QImage &layer) const
{
    clipImagePart(layer, QPoint(0, 0), layer.size());
}

// The ellipse is measured in the full picture, with origin as the layer's top left corner in it,
// so a picture clipped in pieces gets the same edge as one clipped whole.
void LensflareObjVar::clipImagePart(QImage &layer, const QPoint &origin, const QSize &fullSize) const
{
    const double pad = clipPadding();
    if (pad == 0 || layer.isNull())
        return;
    const double ra = clipSize[0] * fullSize.width() * 0.5;
    const double rb = clipSize[1] * fullSize.height() * 0.5;
    if (ra == 0 || rb == 0)
        return;
    // The loop changes alpha alone, which is right only for colours not premultiplied by it.
    if (layer.format() != QImage::Format_ARGB32)
        layer = layer.convertToFormat(QImage::Format_ARGB32);
    const int cx = fullSize.width() / 2;
    const int cy = fullSize.height() / 2;
    const double raSquared = ra * ra;
    const double rbSquared = rb * rb;
    for (int j = 0; j < layer.height(); ++j) {
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(j));
        const double dy = origin.y() + j - cy;
        for (int i = 0; i < layer.width(); ++i) {
            const QRgb px = line[i];
            if (qAlpha(px) == 0 || (px & 0x00ffffffu) == 0)
                continue;
            const double dx = origin.x() + i - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The ellipse's radius toward the pixel, ra rb / sqrt((rb cos)^2 + (ra sin)^2),
            // with cos and sin as dx / d and dy / d (the x axis at the centre itself).
            const double e = d > 0 ? ra * rb * d / std::sqrt(rbSquared * dx * dx + raSquared * dy * dy)
                                   : ra * rb / std::abs(rb);
            int alpha = qAlpha(px);
            // With e = 100 and pad = 0.2, pixels up to 80 from the centre stay as they are, one at
            // 90 keeps half its alpha, and from 100 on it is 0.
            if (d >= e)
                alpha = 0;
            else if (d > e - pad * e)
                alpha = truncatedInt(alpha * (e - d) / (pad * e));
            else
                continue;
            line[i] = (px & 0x00ffffffu) | (uint(qBound(0, alpha, 255)) << 24);
        }
    }
}

} // namespace LensflareEngine
