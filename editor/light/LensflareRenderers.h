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
#include <QPen>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantMap>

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

} // namespace LensflareEngine
