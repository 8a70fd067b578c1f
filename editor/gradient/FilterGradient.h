#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QGradient>
#include <QPointF>

namespace GradientEngine {

// Turns one gradient (the colour or the opacity gradient of a pair) into a value per
// pixel: calcRate gives a pixel's position along the gradient, valueForColor and
// valueForAlpha the colour or alpha at a position. Used in pairs: the colour
// renderer's positions feed both. Set up with setPosition, the other setters and the
// public fields, then init() once; after that every call is const, allocates
// nothing and keeps no cache, so one renderer serves many threads at once.
class FilterGradient
{
public:
    explicit FilterGradient(const QGradient &gradient);
    virtual ~FilterGradient();

    void setPosition(const QPointF &start, const QPointF &end);
    void setCenter(const QPointF &center) { this->center = center; }
    void setRadius(const double &radius) { this->radius = radius; }
    void setAngle(double angle) { this->angle = angle; }
    void setScale(double scale) { this->scale = scale; }

    // Not idempotent: call once, after the setters.
    virtual void init() = 0;
    // 0..1 inside the gradient; outside it where the style does not clamp. Never NaN:
    // a degenerate geometry (a zero-length line, a zero radius) gives 0, or 1 reversed.
    virtual double calcRate(int x, int y) const = 0;

    QColor valueForColor(double t) const;
    int valueForAlpha(double t) const;
    QColor colorAt(int x, int y) const { return valueForColor(calcRate(x, y)); }
    int alphaAt(int x, int y) const { return valueForAlpha(calcRate(x, y)); }

    // How far the in-out easing replaces straight interpolation between stops, 0..1.
    double smoothness = 1.0;
    bool reverse = false;

protected:
    double degenerateRate() const { return reverse ? 1.0 : 0.0; }
    // The translation of the centre from the middle of the box, in pixels.
    QPointF centerOffsetFor() const;

    QEasingCurve curve;
    QPointF start;
    QPointF end;
    QPointF origin;
    QPointF delta;
    double lengthSquared = 0;
    double length = 0;
    QPointF middle;
    QPointF center{0.5, 0.5};
    QPointF centerOffset;
    double radius = 0;
    double angle = 0;
    double scale = 100;
    QGradient gradient;
    QGradientStops stops;
    int stopCount = 0;
    double firstPosition = 0;
    QColor firstColor;
    double lastPosition = 0;
    QColor lastColor;

private:
    // Index i of the segment with pos_i < t <= pos_(i+1), -1 when there is none.
    int segmentOf(double t) const;
};

class FilterLinearGradient : public FilterGradient
{
public:
    using FilterGradient::FilterGradient;
    void init() override;
    double calcRate(int x, int y) const override;
};

// The linear line folded at its middle: the first stop at both ends, the last in
// the middle.
class FilterReflectGradient : public FilterLinearGradient
{
public:
    using FilterLinearGradient::FilterLinearGradient;
    double calcRate(int x, int y) const override;
};

class FilterRadialGradient : public FilterGradient
{
public:
    using FilterGradient::FilterGradient;
    void init() override;
    double calcRate(int x, int y) const override;
};

// Conical: the position runs clockwise from straight up around the centre.
class FilterAngleGradient : public FilterGradient
{
public:
    using FilterGradient::FilterGradient;
    void init() override;
    double calcRate(int x, int y) const override;
};

// A position straight from x along start..end (a value 0..255 for a 256-entry map).
class FilterGradientMap : public FilterGradient
{
public:
    using FilterGradient::FilterGradient;
    void init() override;
    double calcRate(int x, int y) const override;
};

} // namespace GradientEngine
