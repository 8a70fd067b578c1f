/*
 * Computes gradient values pixel by pixel for five styles: linear, reflected, radial, conical and
 * a plain map along x. setPosition stores the box, init derives the geometry a style needs from
 * it, calcRate turns a pixel into a position t, and valueForColor or valueForAlpha turns t into a
 * value between two stops. init reads what the setters stored, so they have to run before it.
 */
#include "FilterGradient.h"

#include <cmath>

namespace GradientEngine {

namespace {

constexpr double kPi = 3.14159265358979323846;

double squaredLength(const QPointF &p)
{
    return p.x() * p.x() + p.y() * p.y();
}

} // namespace

FilterGradient::FilterGradient(const QGradient &gradient)
    : curve(QEasingCurve::InOutQuad)
    , gradient(gradient)
{
    // Qt reads a gradient without stops as opaque black to white.
    stops = this->gradient.stops();
    stopCount = stops.size();
    firstPosition = stops.first().first;
    firstColor = stops.first().second;
    lastPosition = stops.last().first;
    lastColor = stops.last().second;
}

FilterGradient::~FilterGradient() = default;

// Also resets the radius to the shorter side, 100 for a 200 by 100 box, so a setRadius call counts
// only after this one. origin keeps the first corner because the linear init rewrites start and
// end.
void FilterGradient::setPosition(const QPointF &start, const QPointF &end)
{
    this->start = start;
    this->end = end;
    origin = start;
    delta = end - start;
    lengthSquared = squaredLength(delta);
    length = std::sqrt(lengthSquared);
    middle = start + delta / 2;
    radius = qMin(delta.x(), delta.y());
}

QPointF FilterGradient::centerOffsetFor() const
{
    return QPointF((center.x() - 0.5) * delta.x(), (center.y() - 0.5) * delta.y());
}

// Two stops at the same position enclose no t, so callers never divide by a zero width. A NaN also
// ends at -1.
int FilterGradient::segmentOf(double t) const
{
    for (int i = 0; i + 1 < stopCount; ++i) {
        if (stops.at(i).first < t && t <= stops.at(i + 1).first)
            return i;
    }
    return -1;
}

QColor FilterGradient::valueForColor(double t) const
{
    if (stopCount == 0)
        return QColor(255, 255, 255, 255);
    if (stopCount == 1 || t <= firstPosition)
        return firstColor;
    if (t >= lastPosition)
        return lastColor;
    const int i = segmentOf(t);
    if (i < 0)
        return QColor(255, 255, 255, 255);
    const QGradientStop &a = stops.at(i);
    const QGradientStop &b = stops.at(i + 1);
    const double u = (t - a.first) / (b.first - a.first);
    const double e = curve.valueForProgress(u);
    // With stops at 0 and 1, t = 0.25 eases to 0.125: a red going from 0 to 200 becomes 25 at
    // smoothness 1 and 50 at smoothness 0.
    const double w = u * (1 - smoothness) + e * smoothness;
    // Equal ends keep their value: x (1 - w) + x w can fall just below x.
    const auto mix = [w](int x, int y) { return x == y ? x : int(x * (1 - w) + y * w); };
    return QColor(mix(a.second.red(), b.second.red()), mix(a.second.green(), b.second.green()),
                  mix(a.second.blue(), b.second.blue()), 255);
}

int FilterGradient::valueForAlpha(double t) const
{
    if (stopCount == 0)
        return 255;
    if (stopCount == 1 || t <= firstPosition)
        return firstColor.alpha();
    if (t >= lastPosition)
        return lastColor.alpha();
    const int i = segmentOf(t);
    if (i < 0)
        return 255;
    const int a = stops.at(i).second.alpha();
    const int b = stops.at(i + 1).second.alpha();
    const double u = (t - stops.at(i).first) / (stops.at(i + 1).first - stops.at(i).first);
    const double e = curve.valueForProgress(u);
    // Opacity takes only a third of the easing: fully eased ramps look banded.
    const double w = u * (1 - smoothness) + (u + (e - u) / 3) * smoothness;
    // At u = 0.25 with smoothness 1, e is 0.125 and w about 0.208, so alpha 0 to 255 gives 53; the
    // colour weight would give 31.
    return a == b ? a : int(a * (1 - w) + b * w);
}

// Lays the line through the middle at the given angle. For a 200 by 100 box at 90 degrees and
// scale 100, k is 0.5, so the line reaches 50 pixels up and down from the middle.
void FilterLinearGradient::init()
{
    centerOffset = centerOffsetFor();
    const float theta = float(angle * kPi / 180);
    const double s = std::sin(double(theta));
    const double c = std::cos(double(theta));
    // Along the width for a horizontal line, along the height for a vertical one.
    const double k = float((1 + (delta.y() - delta.x()) * std::abs(s) / delta.x()) * scale / 100);
    const QPointF direction(c, s);
    const QPointF a = middle + ((origin.x() - middle.x()) * k) * direction;
    const QPointF b = middle + ((origin.x() + delta.x() - middle.x()) * k) * direction;
    start = QPointF(float(a.x()), float(a.y()));
    end = QPointF(float(b.x()), float(b.y()));
    lengthSquared = squaredLength(end - start);
    length = std::sqrt(lengthSquared);
}

double FilterLinearGradient::calcRate(int x, int y) const
{
    // A one-pixel line, or one made of NaN by a zero width.
    if (!(lengthSquared > 0 && lengthSquared < HUGE_VAL))
        return degenerateRate();
    // Projects the pixel on the line using squared distances only. For a line from (0, 0) to (100,
    // 0) and the pixel (25, 40) this is (2225 + 10000 - 7225) / 20000 = 0.25. Pixels beyond the
    // ends give values outside 0..1.
    const QPointF p(x, y);
    const QPointF a = start + centerOffset;
    const QPointF b = end + centerOffset;
    double r = 0;
    if (p != a)
        r = (squaredLength(p - a) + lengthSquared - squaredLength(p - b)) / (2 * lengthSquared);
    return reverse ? 1 - r : r;
}

// Folding gives r and 1 - r the same value (0.2 and 0.8 both give 0.4), so the reversal done by
// the base class cancels out and the last line applies it once.
double FilterReflectGradient::calcRate(int x, int y) const
{
    double r = FilterLinearGradient::calcRate(x, y);
    r = std::isnan(r) ? 0 : qBound(0.0, r, 1.0);
    r = r <= 0.5 ? 2 * r : 2 * (1 - r);
    return reverse ? 1 - r : r;
}

// A second call would shift the centre and scale the radius again.
void FilterRadialGradient::init()
{
    centerOffset = centerOffsetFor();
    middle += centerOffset;
    radius = radius * scale / 100;
}

double FilterRadialGradient::calcRate(int x, int y) const
{
    if (radius == 0 || std::isnan(radius))
        return degenerateRate();
    const double r = qMin(std::sqrt(squaredLength(QPointF(x, y) - middle)) / radius, 1.0);
    return reverse ? 1 - r : r;
}

void FilterAngleGradient::init()
{
    centerOffset = centerOffsetFor();
    middle += centerOffset;
}

double FilterAngleGradient::calcRate(int x, int y) const
{
    const double dx = x - middle.x();
    const double dy = y - middle.y();
    // Clockwise from straight up (y grows downwards); 0 at the centre itself.
    double phi = (dx == 0 && dy == 0) ? 0 : std::atan2(dx, -dy);
    if (phi < 0)
        phi += 2 * kPi;
    // Straight up with an angle of 90 gives -90 degrees, wrapped to 270, so 0.75. Only one turn is
    // added, which suffices for angles from 0 to 360.
    double r = phi - angle * kPi / 180;
    if (r < 0)
        r += 2 * kPi;
    r = r / (2 * kPi) * scale / 100;
    if (std::isnan(r))
        return degenerateRate();
    return reverse ? 1 - r : r;
}

void FilterGradientMap::init()
{
    length = delta.x();
}

// Ignores y, centre, angle and scale: with start.x 0 and length 255, x = 51 gives 0.2.
double FilterGradientMap::calcRate(int x, int) const
{
    if (length == 0 || std::isnan(length))
        return degenerateRate();
    const double r = (x - start.x()) / length;
    return reverse ? 1 - r : r;
}

} // namespace GradientEngine
