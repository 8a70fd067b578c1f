#pragma once

// The procedural element painters of a light-effect description and the small
// helper set they share. Every painter takes the painter of a prepared canvas
// (premultiplied ARGB filled with opaque black, antialiased, Screen composition,
// no pen and no brush), the element's draw map, the element box and the canvas
// centre, and only paints. Painters hold no state; random draws come from the
// calling thread's generator (seedRandom / nextRandom).

#include <QColor>
#include <QEasingCurve>
#include <QGradient>
#include <QImage>
#include <QRect>
#include <QPen>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <vector>

class QPainter;

namespace LensflareEngine {

// Helpers shared by the painters.

// The height at x of the Bezier easing of shape c: from (0, 0) to (1, 1) with
// control points (2c, 0), (1, 1) for c >= 0 and (0, 0), (2c + 1, 1) below 0.
// x is clamped to 0 .. 1.
double bezierEase(double c, double x);
// A toolkit easing of progress x clamped to 0 .. 1.
double easeValue(QEasingCurve::Type type, double x);
// A computed alpha truncated toward zero and clamped to 0 .. 255.
int clampedAlpha(double alpha);
// The colour with a computed alpha (truncated and clamped).
QColor withAlpha(QColor color, double alpha);
// Adds a stop unless its position lies outside 0 .. 1 (or is not a number); a
// stop at a position already held replaces it.
void addStop(QGradient &gradient, double position, const QColor &color);
// The pen of streaks and rays: solid, square cap, bevel join.
QPen streakPen(const QBrush &brush, double width);
// A random fraction in 0 .. 1 from the thread's generator.
double randomFraction();
// A count read as a number: non-finite values give the default, the result is
// truncated toward zero and kept inside 0 .. maximum.
int boundedCount(const QString &key, const QVariantMap &map, double fallback, int maximum);
// The same for a count read as an integer (a text must be a base-10 integer).
int boundedInteger(const QString &key, const QVariantMap &map, int fallback, int maximum);
// A point turned about the centre by degrees, clockwise on screen.
QPointF rotatedAbout(const QPointF &point, const QPointF &centre, double degrees);

// True when an element box has no area; painters then draw nothing.
bool elementBoxEmpty(QSize size);
// The painter state every painter starts from: antialiasing, smooth pixmap
// transform and high-quality antialiasing on, Screen composition, no pen, no brush.
void prepareElementPainter(QPainter &painter);

// A colour key: a text of exactly three comma-separated integers (alpha 255), or a
// colour value; anything else, or an absent key, gives the default.
QColor getDrawColor(const QString &key, const QVariantMap &map, const QColor &fallback = QColor(Qt::white));

// Glow helpers with explicit arguments.
void drawBall(QPainter &painter, const QPointF &centre, double radius, const QColor &color, int ramp,
              double scale, double curve);
void drawGlowCenter(QPainter &painter, const QPointF &centre, double radius, QColor color, double curve);
void drawGlowringColor(QPainter &painter, QColor color, const QPointF &centre, double inner, double outer,
                       int taper, double strength);

// Glows, rings and discs.
void drawGlowball(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawGlow(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawGlowring(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawDisc(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawFadering(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);

// Streaks, rays and fans.
void drawSpikeball(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawStarfilter(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawStripe(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawRandomfan(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawSparkle(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);

// Polygons.
void drawSinglepoly(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawIris(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
// The centre of the circle through the origin, (a, b) and (c, d).
QPointF center_from(double a, double b, double c, double d);

// Spectra, rings and shimmers.
void drawChromafan(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawChromahoop(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawRing(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
void drawShimmer(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
// The red, green and blue triangles of a dispersion value, opaque, sorted by
// position; a negative value runs the spectrum the other way.
QGradientStops makeChromaStops(double chroma);
// The channel value at x of the triangle peaking at c (0 .. 255).
int getChromaColorValue(double x, double c);

// Gradients of a ".grd" file ("rootPath" + "/" + "gradient", below the resource
// root) painted over the element box.
void drawGradient(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);
// Sorts the stops and clips them to 0 .. 1, mixing the colours at the cuts.
void adjustGradientStops(QVector<QPair<double, QColor>> &stops);
// 301 stops at i / 300, each channel a monotone cubic through the stops.
QVector<QPair<double, QColor>> curveGradientStops(const QVector<QPair<double, QColor>> &stops);
bool gradientLetssThan(const QPair<double, QColor> &a, const QPair<double, QColor> &b);
// The stops squeezed by x (at least 0.01; 1 and more leave them) towards the
// middle, or towards 0 for the radius form.
QVector<QPair<double, QColor>> makeScale(const QVector<QPair<double, QColor>> &stops, double x);
QVector<QPair<double, QColor>> makeScaleRadius(const QVector<QPair<double, QColor>> &stops, double x);
// A number of a gradient entry: a number as it is, an empty text the default, a
// "%key" text the draw map's key (the default when absent), another text parsed.
double getItemDouble(const QVariantMap &map, const QVariantMap &item, const QString &key, double fallback);

// Monotone cubic (Fritsch-Carlson) interpolation over strictly rising knots.
class MonotoneCI
{
public:
    MonotoneCI(const std::vector<double> &x, const std::vector<double> &y);
    // The end values outside the knots.
    double evaluate(double x) const;
    double linearvalue(double x) const;

private:
    std::vector<double> xs, ys, c1, c2, c3;
};

// The photometric light of an IES file ("file", or "rootPath" + "/" + "file",
// below the resource root) as it lights a wall, in "color".
void drawIES(QPainter &painter, const QVariantMap &map, QSize size, const QPointF &centre);

// ---- Element dispatch: the bitmap of one procedural element for a photo.
// The bitmap of the element's draw map; null when its canvas cannot be made.
QImage drawResourceImage(const QVariantMap &element, const QSize &pictureSize);
// min(photo sides) / 960 for "scaletype" "scale", else 1.
double getResourceScale(const QVariantMap &element, const QSize &pictureSize);
// The box the renderer fills.
QSize getResourceSize(const QVariantMap &element, const QSize &pictureSize);
// The canvas: the box enlarged for types whose light reaches beyond it.
QSize getResourceImageSize(const QVariantMap &element, const QSize &elementSize);
// The bounding box of the pixels that are neither transparent nor opaque black;
// the whole image when there is none.
QRect trimRect(const QImage &image);
// The canvas scaled by (sx, sy) and turned by degrees about its centre onto a
// canvas at least as large (never shrunk); null when it cannot be made.
QImage transformResourceCanvas(const QImage &canvas, double sx, double sy, double degrees);
// The canvas less equal margins on opposite sides, down to its content; only the
// sides when sidesOnly.
QImage trimResourceCanvas(const QImage &canvas, bool sidesOnly);
// A canvas size held to 16384 a side and 64 M pixels, never below minimum (which
// is held to the same bounds first).
QSize boundedCanvasSize(QSize size, QSize minimum = QSize(0, 0));

} // namespace LensflareEngine
