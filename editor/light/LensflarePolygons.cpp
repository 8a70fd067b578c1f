// Polygon painters: the single polygon with rounded corners and the iris, whose
// blade edges may bulge or cave in and whose rim may be soft.
#include "LensflareRenderers.h"

#include "LensflareEngine.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace LensflareEngine {

namespace {

// Corners beyond this come only from broken or hostile descriptions.
constexpr int kMaxSides = 1024;

// Corners start at the top and lie 360 / n degrees apart, plus turn. n must not be negative, since
// it becomes the vector's size.
std::vector<QPointF> polygonCorners(const QPointF &centre, double radius, int n, double turn)
{
    std::vector<QPointF> corners(static_cast<size_t>(n));
    const QPointF top(centre.x(), centre.y() - radius);
    for (int i = 0; i < n; ++i)
        corners[size_t(i)] = rotatedAbout(top, centre, i * 360.0 / n + turn);
    return corners;
}

// Scales the roundness by the number of sides: a hexagon with roundness 50 ends at 0.5 * 0.5 =
// 0.25. Only the triangle treats inward and outward curves differently.
double irisRoundnessFactor(int n, double roundness)
{
    switch (n) {
    case 3: return roundness < 0 ? 0.5 : 1.0;
    case 4: return 0.85;
    case 5: return 0.65;
    case 6: return 0.5;
    case 7: return 0.45;
    case 8: return 0.4;
    default: return 1.0;
    }
}

// The fallback covers a missing key and a value that is not finite; text that is no number reads
// 0.
double irisNumber(const QVariantMap &map, const QString &key, double fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const double v = it->toDouble();
    return std::isfinite(v) ? v : fallback;
}

double polygonsLength(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

// The centre of the circle through the origin, (a, b) and (c, d): for (2, 0) and (0, 2) it is (1,
// 1). The three points must not lie on one line, as D is then 0.
QPointF center_from(double a, double b, double c, double d)
{
    const double D = 2.0 * (a * d - b * c);
    return QPointF((d * (a * a + b * b) - b * (c * c + d * d)) / D, (a * (c * c + d * d) - c * (a * a + b * b)) / D);
}

void drawSinglepoly(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double s = getDrawDouble(QStringLiteral("softness"), map, 0) / 100.0;
    const int n = boundedInteger(QStringLiteral("sides"), map, 5, kMaxSides);
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    if (n <= 0)
        return;
    // A quarter of the height as radius makes the shape span about half its box: a height of 400
    // gives a radius of 100.
    const std::vector<QPointF> v = polygonCorners(centre, size.height() / 4.0, n, 0);
    QPainterPath path;
    for (int j = 1; j <= n; ++j) {
        const QPointF &prev = v[size_t(j - 1)];
        const QPointF &corner = v[size_t(j % n)];
        const QPointF &next = v[size_t((j + 1) % n)];
        // The curve leaves the edge a fraction s before the corner and joins the next edge the
        // same fraction after it. Softness 0 gives sharp corners; at 50 the curves meet in the
        // edge middles. The path needs no closing call, since filling joins its end to its start
        // along the first edge.
        const QPointF a = prev + (corner - prev) * (1.0 - s);
        const QPointF b = corner + (next - corner) * s;
        if (j == 1)
            path.moveTo(a);
        else
            path.lineTo(a);
        path.quadTo(corner, b);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

void drawIris(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    const double angle = irisNumber(map, QStringLiteral("angle"), 0);
    const double s = irisNumber(map, QStringLiteral("softness"), 25) / 100.0;
    const int n = std::clamp(truncatedInt(irisNumber(map, QStringLiteral("sides"), 3)), 0, kMaxSides);
    const double roundness = truncatedInt(irisNumber(map, QStringLiteral("roundness"), 0)) / 100.0;
    const QColor color = getDrawColor(QStringLiteral("color"), map);
    if (n <= 0)
        return;
    const double r = roundness * irisRoundnessFactor(n, roundness);
    // An even number of sides turns by half a step, so at angle 0 a square (45 degrees) rests on a
    // flat side; odd numbers keep a corner at the top.
    const std::vector<QPointF> v =
        polygonCorners(centre, size.height() / 4.0, n, angle + (n % 2 == 0 ? 180.0 / n : 0.0));

    QTransform transform;
    if (map.contains(QStringLiteral("lengthx"))) {
        transform.translate(centre.x(), centre.y());
        transform.scale(irisNumber(map, QStringLiteral("lengthx"), 1), 1);
        transform.translate(-centre.x(), -centre.y());
    }
    if (map.contains(QStringLiteral("lengthy"))) {
        transform.translate(centre.x(), centre.y());
        transform.scale(1, irisNumber(map, QStringLiteral("lengthy"), 1));
        transform.translate(-centre.x(), -centre.y());
    }
    // This replaces the transform the painter had, even when neither length is given and the new
    // one is the identity.
    painter.setTransform(transform);

    // The edge from a to b curves through ctrl; the apex lies half an edge
    // length outside the edge's midpoint.
    const QTransform apexTurn = QTransform().rotate(-45).scale(std::sqrt(2.0), std::sqrt(2.0));
    struct Edge
    {
        QPointF a, b, mid, ctrl;
    };
    std::vector<Edge> edges(static_cast<size_t>(n));
    QPainterPath outline;
    outline.moveTo(v[0]);
    for (int j = 0; j < n; ++j) {
        Edge &e = edges[size_t(j)];
        e.a = v[size_t(j)];
        e.b = v[size_t((j + 1) % n)];
        e.mid = (e.a + e.b) / 2.0;
        // For an edge from (0, 0) to (2, 0) the apex is (1, -1). With r = 0.5 the control point is
        // (1, -0.5) and the curve peaks at (1, -0.25); r = 0 leaves the edge straight and a
        // negative r bends it inward.
        const QPointF apex = e.a + apexTurn.map(e.mid - e.a);
        e.ctrl = e.mid + r * (apex - e.mid);
        outline.quadTo(e.ctrl, e.b);
    }

    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (s == 0) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        painter.drawPath(outline);
        return;
    }
    // Each edge has its own fade direction, so a soft iris is painted as one wedge per edge, from
    // the centre outward.
    for (const Edge &e : edges) {
        QPainterPath wedge;
        wedge.moveTo(centre);
        wedge.lineTo(e.a);
        wedge.quadTo(r == 0 ? e.mid : e.ctrl, e.b);
        wedge.setFillRule(Qt::WindingFill);
        QBrush brush;
        if (r == 0) {
            // Softness 25 keeps the colour opaque for 75% of the way to the edge's middle, then
            // fades it to clear at the edge.
            QLinearGradient gradient(centre, e.mid);
            addStop(gradient, 1.0 - s, withAlpha(color, 255));
            addStop(gradient, 1.0, withAlpha(color, 0));
            brush = QBrush(gradient);
        } else {
            // q is the curve's own midpoint. The circle through e.a, q and e.b stands in for the
            // curve, so that a radial gradient can follow the rim.
            const QPointF q = (e.ctrl + e.mid) / 2.0;
            const QPointF qa = q - e.a;
            const QPointF ba = e.b - e.a;
            const QPointF c = center_from(qa.x(), qa.y(), ba.x(), ba.y()) + e.a;
            const double rc = polygonsLength(e.a - c);
            // The depth of the fade, a fraction s of the way from the iris's centre to the rim.
            const double d = polygonsLength(q - centre) * s;
            // A bulging edge has its circle's centre on the inner side, so the colour runs out
            // toward the radius: rc = 100 and d = 25 fade from 0.75 to 1. The clamp covers a fade
            // deeper than the radius.
            if (r > 0) {
                QRadialGradient gradient(c, rc);
                addStop(gradient, std::clamp(1.0 - d / rc, 0.0, 1.0), withAlpha(color, 255));
                addStop(gradient, 1.0, withAlpha(color, 0));
                brush = QBrush(gradient);
            } else {
                // A caved-in edge has its circle's centre outside the iris, so the order flips:
                // clear up to the rim at rc, opaque from rc + d inward. With rc = 100 and d = 25
                // the fade starts at 1 - 25 / 125 = 0.8.
                const double R = rc + d;
                QRadialGradient gradient(c, R);
                addStop(gradient, std::clamp(1.0 - d / R, 0.0, 1.0), withAlpha(color, 0));
                addStop(gradient, 1.0, withAlpha(color, 255));
                brush = QBrush(gradient);
            }
        }
        painter.setPen(streakPen(brush, 3));
        painter.setBrush(brush);
        painter.drawPath(wedge.simplified());
    }
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
}

} // namespace LensflareEngine
