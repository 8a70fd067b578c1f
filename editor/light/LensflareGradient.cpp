// The gradient element: gradients of a ".grd" preset file painted over the whole
// element as radial, conical or linear fills, their stops clipped to 0 .. 1 and
// resampled smoothly through monotone cubic interpolation.
#include "LensflareRenderers.h"

#include "ColorUtil.h"
#include "CoResource.h"
#include "GradientEngine.h"
#include "GrdParser.h"
#include "LensflareEngine.h"

#include <QConicalGradient>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace LensflareEngine {

namespace {

// Bound on the entries of a stored or generated description.
constexpr int kMaxGradientEntries = 64;

// Mixes each channel, alpha included, in a straight line: t = 0 gives a and t = 1 gives b.
// adjustGradientStops uses it to find the colour where a gradient crosses 0 or 1. The clamp keeps
// rounding from pushing a channel out of range.
QColor gradientMix(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](double x, double y) { return std::clamp((1 - t) * x + t * y, 0.0, 1.0); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

// Prepares a smooth curve through the points that does not overshoot between them. Each segment is
// a cubic with coefficients c1, c2 and c3. The x values must rise strictly, because the slopes
// divide by their differences. If the lists differ in length the longer one is cut; with fewer
// than two points no coefficients exist and evaluate has to return before using them.
MonotoneCI::MonotoneCI(const std::vector<double> &x, const std::vector<double> &y)
    : xs(x)
    , ys(y)
{
    const size_t n = std::min(xs.size(), ys.size());
    xs.resize(n);
    ys.resize(n);
    if (n < 2)
        return;
    std::vector<double> dx(n - 1), m(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        dx[i] = xs[i + 1] - xs[i];
        m[i] = (ys[i + 1] - ys[i]) / dx[i];
    }
    c1.resize(n);
    c1[0] = m[0];
    for (size_t i = 0; i + 2 < n; ++i) {
        // Where the slope changes sign or is flat, the point is a peak, a dip or a plateau. A
        // level tangent there stops the curve from swinging past it.
        if (m[i] * m[i + 1] <= 0) {
            c1[i + 1] = 0;
        } else {
            const double s = dx[i] + dx[i + 1];
            // A harmonic mean of the two neighbouring slopes, weighted by segment lengths. With
            // equal spacing and slopes 1 and 3 it is 6 / (3 + 1) = 1.5, nearer the gentler slope,
            // which keeps the curve monotone.
            c1[i + 1] = 3 * s / ((s + dx[i + 1]) / m[i] + (s + dx[i]) / m[i + 1]);
        }
    }
    c1[n - 1] = m[n - 2];
    c2.resize(n - 1);
    c3.resize(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double v = 1 / dx[i];
        const double e = c1[i] + c1[i + 1] - 2 * m[i];
        // Chosen so that at d = dx the terms add up to m * dx and the segment ends exactly on the
        // next point, with that point's tangent.
        c2[i] = (m[i] - c1[i] - e) * v;
        c3[i] = e * v * v;
    }
}

// Outside the points the nearest end value is held, so the curve never extrapolates.
double MonotoneCI::evaluate(double x) const
{
    const int n = int(xs.size());
    if (n == 0)
        return 0;
    if (n == 1 || x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];
    int low = 0;
    // The search covers segment starts only, so the last point is excluded. When it ends without a
    // match, high is the last start below x: for points 0, 1, 2 and x = 1.5 it ends at 1, and d is
    // 0.5.
    int high = n - 2;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (xs[mid] < x)
            low = mid + 1;
        else if (xs[mid] > x)
            high = mid - 1;
        else
            return ys[mid];
    }
    const int i = std::max(0, high);
    const double d = x - xs[i];
    return ys[i] + c1[i] * d + c2[i] * d * d + c3[i] * d * d * d;
}

// The straight-line counterpart of evaluate, with the same handling outside the points. It needs
// none of the cubic coefficients.
double MonotoneCI::linearvalue(double x) const
{
    const size_t n = xs.size();
    if (n == 0)
        return 0;
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];
    // upper_bound finds the first point beyond x, and the one before it starts the segment. The
    // two tests above ensure that both ends of the segment exist.
    const size_t i = size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) - 1;
    if (xs[i] == x)
        return ys[i];
    return ys[i] + (ys[i + 1] - ys[i]) * (x - xs[i]) / (xs[i + 1] - xs[i]);
}

// Orders by position alone; colours play no part.
bool gradientLetssThan(const QPair<double, QColor> &a, const QPair<double, QColor> &b)
{
    return a.first < b.first;
}

// Sorts the stops and cuts them to 0 .. 1, adding a mixed colour where the gradient crosses a
// limit so that the visible part looks the same. Stops at -0.5 and 1.5 become stops at 0 and 1,
// mixed at 0.25 and 0.75.
void adjustGradientStops(QVector<QPair<double, QColor>> &stops)
{
    if (stops.isEmpty())
        return;
    std::sort(stops.begin(), stops.end(), gradientLetssThan);
    QVector<QPair<double, QColor>> out;
    const int n = stops.size();
    for (int i = 0; i < n; ++i) {
        const double p = stops[i].first;
        const QColor &c = stops[i].second;
        if (p < 0) {
            // Every stop lies below 0, so the whole visible range takes the colour of the last
            // one.
            if (i == n - 1) {
                out = {{0.0, c}, {1.0, c}};
                break;
            }
            const double next = stops[i + 1].first;
            // Only the last stop before 0 contributes. For stops at -0.2 and 0.3 the mix is 0.2 /
            // 0.5 = 0.4. If the next stop sits exactly at 0 it serves as the edge itself.
            if (next > 0)
                out.append({0.0, gradientMix(c, stops[i + 1].second, -p / (next - p))});
        } else if (p <= 1) {
            out.append(stops[i]);
        } else {
            // The first stop is already beyond 1, so all are, and its colour fills the whole
            // range.
            if (i == 0) {
                out = {{0.0, c}, {1.0, c}};
                break;
            }
            const double before = stops[i - 1].first;
            // For stops at 0.8 and 1.2 the mix is 0.2 / 0.4 = 0.5. The loop can end here because
            // the sorted stops that follow lie even further out.
            out.append({1.0, gradientMix(stops[i - 1].second, c, (1 - before) / (p - before))});
            break;
        }
    }
    stops = out;
}

// Resamples the stops into 301 evenly spaced ones, running a separate monotone curve through each
// colour channel and alpha. It expects sorted stops within 0 .. 1, as adjustGradientStops leaves
// them. A single stop is returned unchanged.
QVector<QPair<double, QColor>> curveGradientStops(const QVector<QPair<double, QColor>> &stops)
{
    if (stops.size() <= 1)
        return stops;
    // The knots must rise strictly: of stops at one position the last one counts.
    QVector<QPair<double, QColor>> knots;
    for (const auto &stop : stops) {
        if (!std::isfinite(stop.first))
            continue;
        if (!knots.isEmpty() && stop.first <= knots.last().first)
            knots.last() = stop;
        else
            knots.append(stop);
    }
    if (knots.isEmpty())
        return stops;
    // Extra knots at -0.1 and 1.1 repeat the first and last colours. They make the curve level at
    // both ends and hold the end colour out to 0 and 1. Stops must lie strictly between them, or
    // the knots would no longer rise.
    std::vector<double> x{-0.1};
    std::vector<double> channel[4];
    const auto push = [&](const QColor &c) {
        channel[0].push_back(c.redF());
        channel[1].push_back(c.greenF());
        channel[2].push_back(c.blueF());
        channel[3].push_back(c.alphaF());
    };
    push(knots.first().second);
    for (const auto &k : knots) {
        x.push_back(k.first);
        push(k.second);
    }
    x.push_back(1.1);
    push(knots.last().second);
    const MonotoneCI curves[4] = {{x, channel[0]}, {x, channel[1]}, {x, channel[2]}, {x, channel[3]}};
    QVector<QPair<double, QColor>> out;
    out.reserve(301);
    for (int i = 0; i <= 300; ++i) {
        const double p = i / 300.0;
        const auto at = [&](int c) { return std::clamp(curves[c].evaluate(p), 0.0, 1.0); };
        out.append({p, QColor::fromRgbF(at(0), at(1), at(2), at(3))});
    }
    return out;
}

namespace {

// Positions p become p x s + offset(s) for a squeeze s = max(x, 0.01) below 1.
QVector<QPair<double, QColor>> gradientSqueezed(const QVector<QPair<double, QColor>> &stops, double x, bool centred)
{
    // The floor of 0.01 keeps a zero or negative factor from folding all stops onto one position.
    const double s = std::max(x, 0.01);
    // A factor of 1 or more leaves the stops alone, and so does NaN, which fails the comparison.
    if (!(s < 1))
        return stops;
    QVector<QPair<double, QColor>> out = stops;
    for (auto &stop : out)
        stop.first = stop.first * s + (centred ? 0.5 - s / 2 : 0.0);
    return out;
}

} // namespace

// Squeezes towards the middle: with x = 0.5, positions 0 and 1 become 0.25 and 0.75.
QVector<QPair<double, QColor>> makeScale(const QVector<QPair<double, QColor>> &stops, double x)
{
    return gradientSqueezed(stops, x, true);
}

// Squeezes towards position 0, the centre of a radial gradient: with x = 0.5, positions 0 and 1
// become 0 and 0.5.
QVector<QPair<double, QColor>> makeScaleRadius(const QVector<QPair<double, QColor>> &stops, double x)
{
    return gradientSqueezed(stops, x, false);
}

// Resolves an entry's value that may refer to a parameter of the whole element. A number is used
// directly, "%zoom" looks up "zoom" in map, and other text is read from the entry through
// getDrawDouble. An absent key, an empty string or any other type gives the fallback.
double getItemDouble(const QVariantMap &map, const QVariantMap &item, const QString &key, double fallback)
{
    const auto it = item.constFind(key);
    if (it == item.constEnd())
        return fallback;
    if (isNumber(*it))
        return it->toDouble();
    if (it->userType() != QMetaType::QString)
        return fallback;
    const QString text = it->toString();
    if (text.isEmpty())
        return fallback;
    if (text.startsWith(QLatin1Char('%')))
        return getDrawDouble(text.mid(1), map, fallback);
    return getDrawDouble(key, item, fallback);
}

void drawGradient(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre)
{
    if (elementBoxEmpty(size))
        return;
    // Only files below the resource root are read; the reader bounds the rest.
    const QString path = CoResource::contentFile(map.value(QStringLiteral("rootPath")).toString() + QLatin1Char('/')
                                                     + map.value(QStringLiteral("gradient")).toString(),
                                                 resourceRoot());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    GradientEngine::GrdParser parser(path);
    if (!parser.headerParse() || parser.numGradient() <= 0)
        return;
    // Kept so that an entry with neither mask nor blend can return to the caller's mode instead of
    // inheriting that of the entry before it.
    const QPainter::CompositionMode mode0 = painter.compositionMode();
    const double w = size.width(), h = size.height();
    // Half the diagonal, so a radial gradient reaches the corners when centred: 300 x 400 gives
    // 250.
    const double R = std::sqrt(w * w / 4 + h * h / 4);
    const QVariantList list = map.value(QStringLiteral("list")).toList().mid(0, kMaxGradientEntries);
    for (const QVariant &value : list) {
        const QVariantMap entry = value.toMap();
        const int index = getDrawInt(QStringLiteral("index"), entry, 0);
        if (index < 0 || index >= parser.numGradient())
            continue;
        const QString type = entry.value(QStringLiteral("type")).toString();
        const double scale = getItemDouble(map, entry, QStringLiteral("scale"), 1);
        const double angle = getItemDouble(map, entry, QStringLiteral("angle"), 0);
        QString name;
        QVector<GradientEngine::pvtSliderHandle> colourHandles, opacityHandles;
        if (!parser.getStops(index, name, colourHandles, opacityHandles))
            continue;
        QVector<QPair<double, QColor>> stops =
            GradientEngine::concatGradient(GradientEngine::handlesToGradient(colourHandles),
                                           GradientEngine::handlesToGradient(opacityHandles))
                .stops();
        // Clipping has to come before resampling, because curveGradientStops relies on sorted
        // positions within 0 .. 1.
        adjustGradientStops(stops);
        stops = curveGradientStops(stops);

        // Assigning a subclass to a plain QGradient loses nothing, since Qt keeps the type and
        // geometry in the base class.
        QGradient shape;
        if (type == QLatin1String("radial")) {
            shape = QRadialGradient(centre, R);
        } else if (type == QLatin1String("conical")) {
            shape = QConicalGradient(centre, angle);
        } else if (type == QLatin1String("linear")) {
            // The start point is turned by the angle and then limited to the box; the end point is
            // its opposite. In a 400 x 300 box, angle 0 moves (-250, 0) to (-200, 0) and runs left
            // to right, while angle 90 starts at (0, -150) and runs top to bottom.
            QPointF p = QTransform().rotate(angle).map(QPointF(-R, 0));
            p.setX(std::clamp(p.x(), -w / 2, w / 2));
            p.setY(std::clamp(p.y(), -h / 2, h / 2));
            shape = QLinearGradient(centre + p, centre - p);
        } else {
            continue; // not a gradient shape: the entry paints nothing
        }
        shape.setStops(stops);
        // A mask adds no colour: it keeps what is already painted in proportion to the gradient's
        // alpha. It therefore depends on the entries before it, and it takes precedence over a
        // blend setting.
        if (entry.value(QStringLiteral("mask")).toBool())
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        else if (entry.contains(QStringLiteral("blend")))
            painter.setCompositionMode(ColorUtil::compositionModeFromId(entry.value(QStringLiteral("blend")).toString()));
        else
            painter.setCompositionMode(mode0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shape);
        const QTransform saved = painter.transform();
        // Scales about centre, so that point stays put while the rest moves. A scale of 0 would
        // collapse the fill to nothing and is treated as no scaling.
        if (scale != 0 && scale != 1) {
            QTransform scaled;
            scaled.translate(centre.x(), centre.y());
            scaled.scale(scale, scale);
            scaled.translate(-centre.x(), -centre.y());
            painter.setTransform(scaled);
        }
        // The rectangle reaches eight box sizes from centre in each direction, so a fill scaled
        // down to 1/8 still covers the box from any centre inside it.
        painter.drawRect(QRect(truncatedInt(centre.x() - 8 * w), truncatedInt(centre.y() - 8 * h),
                               truncatedInt(16 * w), truncatedInt(16 * h)));
        // Undone for each entry so that scales do not carry over to the next one.
        painter.setTransform(saved);
    }
}

} // namespace LensflareEngine
