// Glow painters: soft balls, glow cores, the glowing ring and its coloured
// layers, the disc and the fading ring.
#include "LensflareRenderers.h"

#include "LensflareEngine.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace LensflareEngine {

namespace {

// The ellipse has the same centre and radius as the gradients its callers build, so gradient
// position 1 falls on the edge. The pen is switched off to avoid an outline; pen and brush stay
// changed on the painter afterwards.
void fillCircle(QPainter &painter, const QPointF &centre, double radius, const QGradient &gradient)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// Fills a circle whose opacity eases outwards from 255, whatever alpha the colour carries. ramp
// sets how far the easing runs by the edge: at 500 its input falls from 1 to 0, at 250 only to
// 0.5, which leaves a visible rim.
void drawBall(QPainter &painter, const QPointF &centre, double radius, const QColor &color, int ramp,
              double scale, double curve)
{
    const double r = radius * scale;
    // Written as a negated test so that a NaN radius is turned away along with zero and negative
    // ones.
    if (!(r > 0))
        return;
    const double k = ramp / 500.0;
    QRadialGradient gradient(centre, r);
    for (int i = 0; i <= 100; ++i) {
        const double p = i / 100.0;
        addStop(gradient, p, withAlpha(color, 255.0 * bezierEase(curve, 1.0 - k * p)));
    }
    fillCircle(painter, centre, r, gradient);
}

// Differs from drawBall in that the colour's own alpha is the peak and the easing input always
// reaches 0 at the edge, so there is no ramp to choose.
void drawGlowCenter(QPainter &painter, const QPointF &centre, double radius, QColor color, double curve)
{
    if (!(radius > 0))
        return;
    const double a0 = color.alpha();
    QRadialGradient gradient(centre, radius);
    for (int i = 0; i <= 100; ++i) {
        const double p = i / 100.0;
        addStop(gradient, p, withAlpha(color, a0 * bezierEase(curve, 1.0 - p)));
    }
    fillCircle(painter, centre, radius, gradient);
}

// Paints one coloured ring between inner and outer. Opacity rises from low at the inner edge to
// peak halfway across, then falls back to low at the outer edge. With inner 95 and outer 100, t is
// 0.95, the peak lies at 0.975 and each half is 0.025 wide.
void drawGlowringColor(QPainter &painter, QColor color, const QPointF &centre, double inner, double outer,
                       int taper, double strength)
{
    if (!(outer > 0))
        return;
    QRadialGradient gradient(centre, outer);
    color.setAlpha(0);
    const double t = inner / outer;
    if (inner >= 0)
        addStop(gradient, 0, color);
    // A clear stop just inside the ring gives it a sharp inner edge. Without it the gradient would
    // blend gradually from the centre and fill the hole.
    addStop(gradient, t - 0.0001, color);
    // strength 5 gives full opacity and strength 1 gives 51. A taper of 0 makes low equal to peak,
    // a flat band; 500 gives 0.75 to the fourth power, so low is about 32% of peak.
    const double peak = 255.0 * strength / 5.0;
    const double low = peak * easeValue(QEasingCurve::InQuart, 1.0 - taper / 2000.0);
    const double mid = (1.0 + t) / 2.0;
    const double half = mid - t;
    for (int i = 0; i <= 50; ++i)
        addStop(gradient, t + i * half / 50.0,
                withAlpha(color, low + (peak - low) * easeValue(QEasingCurve::InQuart, i / 50.0)));
    for (int j = 0; j <= 50; ++j)
        addStop(gradient, mid + j * half / 50.0,
                withAlpha(color, low + (peak - low) * (1.0 - easeValue(QEasingCurve::OutQuart, j / 50.0))));
    fillCircle(painter, centre, outer, gradient);
}

// Three balls are stacked, largest first, so that the smaller ones stay visible on top. For a 200
// x 100 box the unscaled radii are 50, 28.125 and 25. rampscale and curve shape only the outer
// ball, glowscale only the two inner ones, while ramp applies to all three.
void drawGlowball(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const int ramp = getDrawInt(QStringLiteral("ramp"), map, 500);
    const double rampScale = getDrawDouble(QStringLiteral("rampscale"), map, 1);
    const double glowScale = getDrawDouble(QStringLiteral("glowscale"), map, 1);
    const double curve = getDrawDouble(QStringLiteral("curve"), map, 0.5);
    const QColor innerColor = getDrawColor(QStringLiteral("innercolor"), map);
    const QColor outerColor = getDrawColor(QStringLiteral("outercolor"), map);
    const double m = std::min(size.width(), size.height());
    painter.setPen(Qt::NoPen);
    drawBall(painter, centre, 0.5 * m, outerColor, ramp, rampScale, curve);
    drawBall(painter, centre, 0.28125 * m, innerColor, ramp, glowScale, 0.5);
    drawBall(painter, centre, 0.25 * m, QColor(Qt::white), ramp, glowScale, 0.5);
}

// One wide glow plus two small cores in the same colour, which build up opacity at the centre. A
// 400 pixel box gives radii 200, 10 and 5; only the wide one follows the curve setting.
void drawGlow(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    const double curve = getDrawDouble(QStringLiteral("curve"), map, 0.5);
    const double r = std::min(size.width() / 2.0, size.height() / 2.0);
    drawGlowCenter(painter, centre, r, color, curve);
    drawGlowCenter(painter, centre, r / 20.0, color, 0.5);
    drawGlowCenter(painter, centre, r / 40.0, color, 0.5);
}

void drawGlowring(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const int ramp = getDrawInt(QStringLiteral("ramp"), map, 500);
    const double taper = getDrawDouble(QStringLiteral("ringtaper"), map, 20);
    const double ring = getDrawDouble(QStringLiteral("ring"), map, 1);
    const double rc = getDrawDouble(QStringLiteral("ringcolor"), map, 1);
    // ringtaper is a percentage of half the shorter side: 20 in a 400 pixel box puts the outer
    // radius at 40. A ring value of 1 then makes the band 40 / 40 = 1 wide, from 39 to 40.
    const double R = std::min(size.width(), size.height()) * 0.5 * taper / 100.0;
    if (!(R != 0) || !(rc >= 0.05))
        return;
    painter.setPen(Qt::NoPen);
    const double inner = R - ring * R / 40.0;
    const double W = R - inner;
    // f is the share of the band that red covers. It grows from 0.5 at rc 0.05 to 0.96 at 0.34,
    // then slowly to 1 at 5; both pieces meet at 0.96, so the width does not jump.
    const double f = rc >= 0.34 ? (rc - 0.34) * 0.04 / 4.66 + 0.96 : (rc - 0.05) * 0.46 / 0.29 + 0.5;
    // Half of the unused width is taken off each side, which keeps every layer centred in the
    // band.
    double d = W * (1.0 - f) / 2.0;
    drawGlowringColor(painter, QColor(255, 0, 0), centre, inner + d, R - d, ramp, rc);
    if (rc < 0.34)
        return;
    // Yellow is sized relative to red: 0.5 f at rc 0.34, 0.9 f at 2 and 0.94 f at 5. It is painted
    // after red and is narrower, so red remains at both edges.
    const double g = rc >= 2 ? 0.9 * f + (rc - 2) * 0.04 * f / 3.0 : 0.5 * f + (rc - 0.34) * 0.4 * f / 1.66;
    d = W * (1.0 - g) / 2.0;
    drawGlowringColor(painter, QColor(255, 255, 0), centre, inner + d, R - d, ramp, rc);
    if (rc < 2)
        return;
    // White appears from rc 2 and is sized relative to yellow, from 0.5 g up to 0.85 g at rc 5.
    const double e = (rc - 2) * 0.35 * g / 3.0 + 0.5 * g;
    d = W * (1.0 - e) / 2.0;
    drawGlowringColor(painter, QColor(255, 255, 255), centre, inner + d, R - d, ramp, rc);
}

// Builds the disc from radii that add up outwards: clear hole r0, full colour from r1 to r2,
// fade-out to R. With the defaults and r = 100 these are 0, 1, 1 and 51. Changing one setting
// therefore moves everything outside it.
void drawDisc(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double o = (std::max(getDrawInt(QStringLiteral("centeroffset"), map, 1), 1) - 1) / 100.0;
    const double insideRamp = getDrawDouble(QStringLiteral("insideramp"), map, 0);
    const double outside = getDrawDouble(QStringLiteral("outside"), map, 0.5);
    const double middleRamp = getDrawDouble(QStringLiteral("middleramp"), map, 0);
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    const double r = std::min(size.width(), size.height()) / 2.0;
    const double r0 = r * o;
    const double r1 = (0.01 + insideRamp) * r + r0;
    const double r2 = r * middleRamp + r1;
    const double R = r * outside + r2;
    if (!(R > 0))
        return;
    QRadialGradient gradient(centre, R);
    // With neither a hole nor an inner ramp this stop is left out, and the full colour reaches the
    // centre.
    if (o != 0 || insideRamp != 0)
        addStop(gradient, r0 / R, withAlpha(color, 0));
    addStop(gradient, r1 / R, withAlpha(color, 255));
    if (middleRamp != 0)
        addStop(gradient, r2 / R, withAlpha(color, 255));
    // When outside is 0, R equals r2 and the full-colour stop already sits at position 1, so a
    // clear stop there would compete with it.
    if (outside != 0)
        addStop(gradient, 1, withAlpha(color, 0));
    fillCircle(painter, centre, R, gradient);
}

void drawFadering(QPainter &painter, const QVariantMap &, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    // Positions are fractions of the radius. The first stop is fully clear and Qt extends it
    // inwards, so in a 200 pixel box only the band from 86 to 100 shows. Nothing is read from the
    // parameter map.
    static const struct
    {
        double position;
        int r, g, b, a;
    } kStops[] = {
        {0.86, 0, 0, 242, 0},      {0.89, 0, 0, 242, 33},     {0.92, 133, 133, 242, 109},
        {0.93, 242, 170, 131, 132}, {0.97, 242, 159, 11, 247}, {0.99, 242, 41, 0, 198},
        {1.00, 242, 41, 0, 0},
    };
    const double r = std::min(size.width(), size.height()) / 2.0;
    QRadialGradient gradient(centre, r);
    for (const auto &s : kStops)
        addStop(gradient, s.position, QColor(s.r, s.g, s.b, s.a));
    fillCircle(painter, centre, r, gradient);
}

} // namespace LensflareEngine
