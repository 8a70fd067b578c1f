// Line painters: spike balls, star filters, stripes, random fans and sparkles.
// Each streak is a segment whose pen is a linear gradient along it.
#include "LensflareRenderers.h"

#include "LensflareEngine.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <vector>

namespace LensflareEngine {

namespace {

// Bounds on the loops of a stored or generated description.
constexpr int kMaxSpikeRounds = 4096;
// Caps the star filter's total, arms times lines per arm, not either factor alone.
constexpr int kMaxStarLines = 100000;
// Counted before the factor of 40 in drawSparkle, so at most 100000 sparkles of two segments each
// are drawn.
constexpr int kMaxSparkleCount = 2500;
constexpr int kMaxFans = 4096;
// Also the size of the stack arrays in drawRandomfan, so the line count there must never exceed
// it.
constexpr int kMaxFanLines = 80;

// A map without the key yields 0, not 1, and every pen width below is a multiple of this value.
double streaksImageScale(const QVariantMap &map)
{
    return map.value(QStringLiteral("imageScale")).toDouble();
}

// The gradient shares the segment's end points: stop 0 lies on a and stop 1 on b, so swapping the
// points mirrors the fade.
void streaksLine(QPainter &painter, const QPointF &a, const QPointF &b, const QGradientStops &stops, double width)
{
    QLinearGradient gradient(a, b);
    gradient.setStops(stops);
    painter.setPen(streakPen(gradient, width));
    painter.drawLine(a, b);
}

// Without a "random" entry the generator simply carries on from its current state, and the picture
// then depends on what was drawn before.
void streaksReseed(const QVariantMap &map)
{
    const auto it = map.constFind(QStringLiteral("random"));
    if (it != map.constEnd())
        seedRandom(unsigned(it->toInt()));
}

} // namespace

// Draws four streaks per round, each running through the centre to both sides. It never seeds the
// generator itself, so the result follows from the state the caller left.
void drawSpikeball(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double width = streaksImageScale(map);
    const int count = boundedInteger(QStringLiteral("count"), map, 1, kMaxSpikeRounds);
    const bool anamorphic = getDrawBool(QStringLiteral("anamorphic"), map, false);
    const double b = getDrawDouble(QStringLiteral("brightness"), map, 1) / 5.0;
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    const double h = size.height();
    // The odd offsets are the even ones turned by 36 degrees (18 becomes 54, 81 becomes 117).
    static const double kEven[] = {0, 18, 81, 99};
    static const double kOdd[] = {36, 54, 117, 135};
    double base = 0;
    for (int g = 0; g < count; ++g) {
        // Rounds work in pairs: an even round picks a new base angle and the odd round after it
        // reuses that base.
        if (g % 2 == 0)
            base = randomFraction() * 180.0;
        for (double offset : (g % 2 == 0 ? kEven : kOdd)) {
            double o = base + offset;
            // One number sets the length and the next the alpha. Both are drawn for every streak,
            // in this order, or the same seed would give another picture.
            const double u = randomFraction();
            const double v = randomFraction();
            if (anamorphic) {
                // Pulls angles towards 90 and 270 degrees, which is horizontal because p starts
                // above the centre. For o = 45 the curve gives about 87, and the mean with o is
                // about 66. The second branch serves the odd offsets, which can push o past 180.
                const double t = (o >= 0 && o <= 180) ? 180.0 * easeValue(QEasingCurve::OutInQuint, o / 180.0)
                                                      : 180.0 + 180.0 * easeValue(QEasingCurve::OutInQuint,
                                                                                  (o - 180.0) / 180.0);
                o = (o + t) / 2.0;
            }
            const QPointF p(centre.x(), centre.y() - (1.0 - u) * h / 2.0);
            const QPointF a = rotatedAbout(p, centre, o);
            const QPointF e = rotatedAbout(p, centre, o + 180.0);
            // With brightness 1, b is 0.2, so alpha runs from 4 to 51.
            const double alpha = (v * 235.0 + 20.0) * b;
            // The ends are opposite each other, so 0.5 falls on the centre, where all streaks
            // cross; half alpha there lowers the build-up of overlapping lines.
            const QGradientStops stops{{0.0, withAlpha(color, 0)},
                                       {0.45, withAlpha(color, alpha)},
                                       {0.5, withAlpha(color, alpha / 2.0)},
                                       {0.55, withAlpha(color, alpha)},
                                       {1.0, withAlpha(color, 0)}};
            streaksLine(painter, a, e, stops, width);
        }
    }
}

// Spaces the arms evenly round the circle and builds each from neighbouring lines that open to one
// side of its base angle.
void drawStarfilter(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double width = streaksImageScale(map);
    const int count = boundedInteger(QStringLiteral("count"), map, 1, kMaxStarLines);
    // Must come before the division by count that follows.
    if (count <= 0)
        return;
    // Keeps arms times lines within the cap: 6 arms allow up to 16666 lines each.
    const int lines = boundedInteger(QStringLiteral("width"), map, 1, kMaxStarLines / count);
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    // Only the 235 is scaled by brightness: 1 gives 67, and 0 still leaves 20.
    const int alpha = truncatedInt(getDrawDouble(QStringLiteral("brightness"), map, 1) / 5.0 * 235.0 + 20.0);
    // Lines run from the outer end to the centre, so the outer three quarters stay transparent and
    // the visible part reaches an eighth of the height from the centre.
    const QGradientStops stops{{0.0, withAlpha(color, 0)},
                               {0.75, withAlpha(color, 0)},
                               {0.95, withAlpha(color, alpha)},
                               {1.0, withAlpha(color, alpha)}};
    const QPointF p(centre.x(), centre.y() + size.height() / 2.0);
    for (int k = 0; k < count; ++k) {
        const double base = k * 360.0 / count;
        for (int j = 0; j < lines; ++j)
            streaksLine(painter, rotatedAbout(p, centre, base + j * 1.153125), centre, stops, width);
    }
}

void drawStripe(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double width = streaksImageScale(map) * 0.4;
    const double softness = getDrawDouble(QStringLiteral("softness"), map, 20);
    const double length = getDrawDouble(QStringLiteral("length"), map, 1);
    const QColor centerColor = getDrawColor(QStringLiteral("centercolor"), map);
    const QColor outerColor = getDrawColor(QStringLiteral("outercolor"), map);
    const double half = size.width() / 2.0;

    // The last call acts first on a point: move the centre to the origin, scale, move back. With
    // softness 20 the circle keeps 20/750 of its height, so a radius of 300 becomes 8 pixels.
    QTransform squeeze;
    squeeze.translate(centre.x(), centre.y());
    squeeze.scale(length, softness / 750.0);
    squeeze.translate(-centre.x(), -centre.y());
    // Replaces the painter's transform instead of adding to it, and the reset below leaves the
    // identity, so a transform set by the caller does not last.
    painter.setTransform(squeeze);
    QRadialGradient glow(centre, half);
    addStop(glow, 0, outerColor);
    addStop(glow, 1, withAlpha(outerColor, 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, half, half);
    // The line must be drawn unsqueezed: e already contains length, and the scaling would also act
    // on the pen.
    painter.resetTransform();

    // The line spans 60 percent of the glow: width 1000 and length 1 give 300 pixels to each side.
    const double e = length * half * 0.6;
    const QPointF a(centre.x() - e, centre.y());
    const QPointF b(centre.x() + e, centre.y());
    const QGradientStops stops{{0.2, withAlpha(centerColor, 2)}, {0.5, centerColor}, {0.8, withAlpha(centerColor, 2)}};
    painter.setBrush(Qt::NoBrush);
    // Repeated passes over the same line strengthen its half-transparent parts; one pass would
    // look fainter.
    for (int i = 0; i < 8; ++i)
        streaksLine(painter, a, b, stops, width);
}

void drawRandomfan(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    streaksReseed(map);
    const double width = streaksImageScale(map) * 1.8;
    const int n = boundedInteger(QStringLiteral("count"), map, 1, kMaxFans);
    const double density = getDrawDouble(QStringLiteral("density"), map, 0);
    const double brightness = getDrawDouble(QStringLiteral("brightness"), map, 1);
    const double spread25 = getDrawDouble(QStringLiteral("spread"), map, 1) * 25.0;
    QColor color = getDrawColor(QStringLiteral("color"), map);
    if (n <= 0)
        return;
    // All fan seeds are drawn before any fan reseeds the generator, so a fan's shape depends on
    // its own seed alone.
    std::vector<unsigned> seeds(static_cast<size_t>(n));
    for (unsigned &s : seeds)
        s = unsigned(nextRandom());
    const int m = truncatedInt(std::isfinite(density) ? density * 60.0 : 0.0);
    // The count is even, as the pairing below requires: density 0 gives 20 lines and density 1
    // gives 80. The 64-bit sum keeps a huge m from overflowing.
    const int lines = std::clamp(2 * ((qint64(m) + 20) / 2), qint64(0), qint64(kMaxFanLines));
    const double h = size.height();
    for (unsigned seed : seeds) {
        seedRandom(seed);
        const double base = randomFraction() * 180.0;
        const double reach = randomFraction() * h / 2.0;
        const double opening = randomFraction() * spread25 + 10.0;
        double x[kMaxFanLines], y[kMaxFanLines], z[20];
        // Draws the full set whatever the line count, so a change of density does not shift the
        // random sequence.
        for (int j = 0; j < kMaxFanLines; ++j) {
            x[j] = randomFraction();
            y[j] = randomFraction();
            if (j < 20)
                z[j] = randomFraction();
        }
        // Exactly the values of m for which lines is 0.
        if (m < -18)
            continue;
        std::sort(x, x + lines);
        std::sort(y, y + lines);
        double len[kMaxFanLines];
        // Deals the sorted lengths out from both ends inwards, so the shortest lines sit at the
        // fan's borders and the two longest in its middle: with 20 lines, x[18] goes to len[9] and
        // x[19] to len[10].
        for (int i = 0; i < lines / 2; ++i) {
            len[i] = x[2 * i];
            len[lines - 1 - i] = x[2 * i + 1];
        }
        for (int i = 0; i < lines; ++i) {
            const double angle = y[i] * opening + base;
            const QPointF p(centre.x(), centre.y() - len[i] * reach);
            const int a = clampedAlpha((z[i % 20] * 235.0 + 20.0) * brightness);
            const QGradientStops stops{{0.0, withAlpha(color, 0)},
                                       {0.45, withAlpha(color, a)},
                                       {0.5, withAlpha(color, a / 3)},
                                       {0.55, withAlpha(color, a)},
                                       {1.0, withAlpha(color, 0)}};
            streaksLine(painter, rotatedAbout(p, centre, angle), rotatedAbout(p, centre, angle + 180.0), stops, width);
        }
    }
}

// Scatters short radial dashes round the centre, each with a twin on the opposite side.
void drawSparkle(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    streaksReseed(map);
    const int n = boundedInteger(QStringLiteral("count"), map, 1, kMaxSparkleCount) * 40;
    const double length = getDrawDouble(QStringLiteral("length"), map, 1);
    const double widthFactor = getDrawDouble(QStringLiteral("width"), map, 1);
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    if (n <= 0)
        return;
    // Three numbers per sparkle, in the order angle, distance, alpha.
    std::vector<double> values(static_cast<size_t>(n) * 3);
    for (double &v : values)
        v = randomFraction();
    const double R = std::min(size.width(), size.height()) / 2.0;
    const double width = streaksImageScale(map) * 1.4 * widthFactor;
    const double f = length * 0.2;
    QGradientStops stops{{0.0, withAlpha(color, 0)}, {0.5, withAlpha(color, 0)}, {1.0, withAlpha(color, 0)}};
    for (int i = 0; i < n; ++i) {
        // The curve crowds sparkles towards the centre: a value of 0.5 lands at about 0.03 of R.
        const double d = R * easeValue(QEasingCurve::InQuint, values[size_t(i) * 3 + 1]);
        // Only the middle stop changes between sparkles, with alpha from 63 to 255; both ends stay
        // transparent.
        stops[1].second = withAlpha(color, 63.0 + 192.0 * values[size_t(i) * 3 + 2]);
        const double angle = values[size_t(i) * 3] * 360.0;
        for (double turn : {angle, angle + 180.0}) {
            const QPointF q = QTransform().rotate(turn).map(QPointF(0, d));
            // A dash grows with its distance: length 1 gives f = 0.2, so it runs from 0.8 to 1.2
            // times q.
            streaksLine(painter, centre + q * (1.0 - f), centre + q * (1.0 + f), stops, width);
        }
    }
}

} // namespace LensflareEngine
