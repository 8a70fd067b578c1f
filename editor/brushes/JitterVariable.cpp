/*
 * Turns the saved jitter texts of a brush into value lists and draws from them the varied colour,
 * angle, scale, position and count of a dab. setJitterParams has to run first, because the getters
 * read the lists it fills, and an empty list makes them fall back to a default. The draws go
 * through _random, and the random source is their shared state: a query that takes a number shifts
 * the results of the later ones. applyJitter joins position, angle and scale into one painter
 * transform, while calcPad works from the extremes of the lists and takes no number.
 */
#include "JitterVariable.h"

#include "BrushDrawRandom.h"
#include "ColorUtil.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by JitterType, so the order here must follow the enum: entry 9 is "jitter-scale" because
// JitterScale is 9. A new kind needs its key at the same place in both.
const char *const kJitterKeys[JitterVariable::JitterTypeCount] = {
    "jitter-color",      "jitter-angletype", "jitter-angle",      "jitter-opacity",    "jitter-colortype",
    "jitter-userhue",    "jitter-hue",       "jitter-saturation", "jitter-lightness",  "jitter-scale",
    "jitter-position",   "jitter-position-x", "jitter-position-y", "jitter-count",     "jitter-imageorder"};

QStringList jitterSplitParts(const QVariantMap &params, const QString &key)
{
    // The separator is a comma with a blank; "1,2" stays one part, which toInt reads as 0. Empty
    // parts are kept so that later values hold their place: "1, , 3" gives three parts and reads
    // as 1, 0, 3.
    QStringList parts = params.value(key).toString().split(QStringLiteral(", "), Qt::KeepEmptyParts);
    return parts;
}

// Bounds of the kinds whose values size allocations or loops: dabs per position,
// scale and position offsets.
void jitterClampList(QList<QVariant> &values, double low, double high)
{
    for (QVariant &value : values)
        value = std::clamp(value.toDouble(), low, high);
}

void jitterClampIntList(QList<QVariant> &values, int low, int high)
{
    for (QVariant &value : values)
        value = std::clamp(value.toInt(), low, high);
}

} // namespace

// The random source is neither owned nor checked here. It is dereferenced by each draw, so it must
// be valid and outlive this object.
JitterVariable::JitterVariable(BrushDrawRandom *random, QObject *parent) : QObject(parent), mJitterRandom(random) {}

QString JitterVariable::keyOf(JitterType type)
{
    return QString::fromLatin1(kJitterKeys[type]);
}

QList<QVariant> JitterVariable::getJitterIntParams(const QVariantMap &params, const QString &key)
{
    QList<QVariant> values;
    if (!params.contains(key))
        return values;
    const QStringList parts = jitterSplitParts(params, key);
    // A part that is no whole number, such as "2.5", fails to convert and is stored as 0 rather
    // than dropped.
    for (int i = 0; i < parts.size() && i < kMaxValues; ++i)
        values.append(parts.at(i).toInt(nullptr, 10));
    return values;
}

QList<QVariant> JitterVariable::getJitterRealParams(const QVariantMap &params, const QString &key)
{
    QList<QVariant> values;
    if (!params.contains(key))
        return values;
    const QStringList parts = jitterSplitParts(params, key);
    for (int i = 0; i < parts.size() && i < kMaxValues; ++i) {
        const double value = parts.at(i).toDouble();
        values.append(std::isfinite(value) ? value : 0.0);
    }
    return values;
}

QList<QVariant> JitterVariable::getJitterStringParams(const QVariantMap &params, const QString &key)
{
    QList<QVariant> values;
    if (!params.contains(key))
        return values;
    const QStringList parts = jitterSplitParts(params, key);
    for (int i = 0; i < parts.size() && i < kMaxValues; ++i)
        values.append(parts.at(i));
    return values;
}

// Replaces all fifteen lists, so a key that is absent from the map leaves its list empty and
// nothing of the previous brush survives.
void JitterVariable::setJitterParams(const QVariantMap &params)
{
    mJitterLists[JitterColor].clear();
    const QString colorKey = keyOf(JitterColor);
    if (params.contains(colorKey)) {
        const QStringList parts = jitterSplitParts(params, colorKey);
        // Colours come as triples of red, green and blue, and at least two are required: six parts
        // give two colours, seven also give two because the odd part is ignored, and three give
        // none.
        const int count = std::min<int>(int(parts.size() / 3), kMaxValues);
        if (parts.size() >= 6) {
            for (int k = 0; k < count; ++k)
                mJitterLists[JitterColor].append(QColor(std::clamp(parts.at(3 * k).toInt(), 0, 255),
                                                        std::clamp(parts.at(3 * k + 1).toInt(), 0, 255),
                                                        std::clamp(parts.at(3 * k + 2).toInt(), 0, 255), 255));
        }
    }
    for (int type = JitterAngleType; type < JitterTypeCount; ++type) {
        const QString key = keyOf(JitterType(type));
        switch (type) {
        case JitterAngleType:
        case JitterColorType:
            mJitterLists[type] = getJitterStringParams(params, key);
            break;
        case JitterScale:
        case JitterPosition:
        case JitterPositionX:
        case JitterPositionY:
            mJitterLists[type] = getJitterRealParams(params, key);
            break;
        default:
            mJitterLists[type] = getJitterIntParams(params, key);
            break;
        }
    }
    // The bounds follow the parsing because the loop above assigns the lists anew. Saturation,
    // hue, angle and opacity are not bounded here; getJitterColor limits its results itself.
    jitterClampIntList(mJitterLists[JitterCount], 0, 16);
    jitterClampList(mJitterLists[JitterScale], 0.0, 10.0);
    jitterClampList(mJitterLists[JitterPosition], -10.0, 10.0);
    jitterClampList(mJitterLists[JitterPositionX], -10.0, 10.0);
    jitterClampList(mJitterLists[JitterPositionY], -10.0, 10.0);
}

double JitterVariable::getMaxValue(JitterType type) const
{
    // An empty list returns this start value, so callers test containsValue first, as calcPad
    // does.
    double result = -10000000.0;
    for (const QVariant &value : mJitterLists[type])
        result = std::max(result, value.toDouble());
    return result;
}

double JitterVariable::getMinValue(JitterType type) const
{
    double result = 10000000.0;
    for (const QVariant &value : mJitterLists[type])
        result = std::min(result, value.toDouble());
    return result;
}

double JitterVariable::_random()
{
    // The divisor is 2^31 - 1, so a number from 0 to 2147483647 maps to 0 to 1 with both ends
    // included.
    return double(mJitterRandom->getRandom()) / 2147483647.0;
}

// Splits [0, 1] into n - 1 equal segments and blends the two entries of the one that holds u. For
// 10, 20, 40 and u = 0.1 the segment is 0 to 0.5, t is 0.2 and the result is 10 * 0.2 + 20 * 0.8 =
// 18. The left entry has weight t, so a segment runs from its right entry to its left one.
double JitterVariable::valueAt(JitterType type, double u, double defaultValue, bool asInt) const
{
    const QList<QVariant> &values = mJitterLists[type];
    const int n = int(values.size());
    auto entry = [&](int i) { return asInt ? double(values.at(i).toInt()) : values.at(i).toDouble(); };
    for (int i = 0; i < n - 1; ++i) {
        const double lo = double(i) / double(n - 1);
        const double hi = double(i + 1) / double(n - 1);
        if (lo <= u && u <= hi) {
            const double t = (u - lo) / (hi - lo);
            return entry(i) * t + entry(i + 1) * (1.0 - t);
        }
    }
    return defaultValue;
}

double JitterVariable::_value(JitterType type, double defaultValue, bool asInt)
{
    const QList<QVariant> &values = mJitterLists[type];
    // A single value costs no random number, but an empty list does: the draw below comes before
    // the empty test. Moving either test would shift the sequence for everything drawn afterwards.
    if (values.size() == 1)
        return asInt ? double(values.first().toInt()) : values.first().toDouble();
    const double u = _random();
    if (values.isEmpty())
        return defaultValue;
    return valueAt(type, u, defaultValue, asInt);
}

double JitterVariable::getJitterValueInt(JitterType type, double defaultValue)
{
    return _value(type, defaultValue, true);
}

double JitterVariable::getJitterValueReal(JitterType type, double defaultValue)
{
    return _value(type, defaultValue, false);
}

// Not a pure query: with two or more tip order values it draws one, so calling it again advances
// the sequence. The earlier tests return before that draw. The drawn value is cut to an int, so
// 0.6 counts as 0.
bool JitterVariable::useJitter()
{
    if (containsValue(JitterUserHue) || containsValue(JitterColor) || containsValue(JitterHue)
        || containsValue(JitterAngle) || containsValue(JitterScale))
        return true;
    if (containsValue(JitterImageOrder) && int(getJitterValueInt(JitterImageOrder, 0)) != 0)
        return true;
    return followAngle() || containsValue(JitterOpacity);
}

bool JitterVariable::useJitterColor() const
{
    return containsValue(JitterUserHue) || containsValue(JitterColor) || containsValue(JitterHue);
}

bool JitterVariable::useJitterOpacity() const
{
    return containsValue(JitterOpacity);
}

int JitterVariable::imageOrder()
{
    if (!containsValue(JitterImageOrder))
        return 0;
    return int(getJitterValueInt(JitterImageOrder, 0));
}

bool JitterVariable::followAngle() const
{
    return containsValue(JitterAngleType)
           && mJitterLists[JitterAngleType].first().toString() == QLatin1String("follow");
}

QString JitterVariable::getColortype() const
{
    // Anything other than a first entry of "absolute", including no entry, means relative.
    if (containsValue(JitterColorType)
        && mJitterLists[JitterColorType].first().toString() == QLatin1String("absolute"))
        return QStringLiteral("absolute");
    return QStringLiteral("relative");
}

double JitterVariable::getOpacity()
{
    return getJitterValueInt(JitterOpacity, 255.0);
}

double JitterVariable::getUserHueVlaue()
{
    const double u = _random();
    // Runs from +mHueRange at u = 0 to -mHueRange at u = 1; a range of 30 with u = 0.25 gives 22.5
    // - 7.5 = 15.
    return (1.0 - u) * mHueRange + (-mHueRange) * u;
}

QColor JitterVariable::getJitterColor(const QColor &base)
{
    // Drawn before the branch, although the hue path does not use it. The hue path then draws hue,
    // saturation, lightness and opacity in this order, the list path just opacity; reordering
    // these changes the colours for a given seed.
    const double u = _random();
    const bool userHue = containsValue(JitterUserHue) && mJitterLists[JitterUserHue].first().toInt() == 1;
    if (!userHue && !containsValue(JitterHue)) {
        const QList<QVariant> &colors = mJitterLists[JitterColor];
        const int n = int(colors.size());
        for (int i = 0; i < n - 1; ++i) {
            const double lo = double(i) / double(n - 1);
            const double hi = double(i + 1) / double(n - 1);
            if (lo <= u && u <= hi) {
                const double t = (u - lo) / (hi - lo);
                const QColor c1 = colors.at(i).value<QColor>();
                const QColor c2 = colors.at(i + 1).value<QColor>();
                const int red = int(c1.red() * t + c2.red() * (1.0 - t));
                const int green = int(c1.green() * t + c2.green() * (1.0 - t));
                const int blue = int(c1.blue() * t + c2.blue() * (1.0 - t));
                const int alpha = std::clamp(int(getJitterValueInt(JitterOpacity, 255.0)), 0, 255);
                return QColor(red, green, blue, alpha);
            }
        }
        // Reached with fewer than two colours, or when no segment holds u: the result is fully
        // transparent.
        return QColor(0, 0, 0, 0);
    }
    const double delta = userHue ? getUserHueVlaue() : getJitterValueInt(JitterHue, 0);
    const double sat = getJitterValueInt(JitterSaturation, 0);
    const double light = getJitterValueInt(JitterLightness, 0);
    const double alpha = getJitterValueInt(JitterOpacity, 255.0);
    double H;
    double S;
    double L;
    if (getColortype() == QLatin1String("relative")) {
        int h = 0;
        int s = 0;
        int l = 0;
        ColorUtil::RgbToHsl(base.red(), base.green(), base.blue(), h, s, l);
        // The shift is added to the hue of the base colour and corrected by one turn: 350 with a
        // shift of 20 gives 370, then 10. Saturation and lightness are cut to 0 to 255 instead of
        // wrapping.
        H = delta + h;
        if (H < 0)
            H += 360;
        if (H >= 360)
            H -= 360;
        S = std::clamp(sat + s, 0.0, 255.0);
        L = std::clamp(light + l, 0.0, 255.0);
    } else {
        H = delta;
        S = sat;
        L = light;
    }
    int r = 0;
    int g = 0;
    int b = 0;
    // Bounded before the conversion to int: the values come from saved settings.
    ColorUtil::HslToRgb(int(std::clamp(H, -100000.0, 100000.0)), int(std::clamp(S, -100000.0, 100000.0)),
                        int(std::clamp(L, -100000.0, 100000.0)), r, g, b);
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255),
                  std::clamp(int(alpha), 0, 255));
}

QPointF JitterVariable::positionJitter()
{
    double dx = 0;
    double dy = 0;
    // The common list takes precedence over the separate x and y lists. It is asked twice, so with
    // two or more entries dx and dy differ, while a single entry moves both by the same amount.
    if (containsValue(JitterPosition)) {
        dx = getJitterValueReal(JitterPosition, 0);
        dy = getJitterValueReal(JitterPosition, 0);
    } else {
        if (containsValue(JitterPositionX))
            dx = getJitterValueReal(JitterPositionX, 0);
        if (containsValue(JitterPositionY))
            dy = getJitterValueReal(JitterPositionY, 0);
    }
    return QPointF(dx, dy);
}

double JitterVariable::getAngle(double angle)
{
    if (containsValue(JitterAngle))
        return angle + getJitterValueInt(JitterAngle, 0);
    return angle;
}

QPointF JitterVariable::getPosition(const QPointF &point, const QSize &size)
{
    const QPointF d = positionJitter();
    // Offsets are in units of half the dab size: 0.5 on a dab 40 wide moves it by 10.
    return QPointF(point.x() + d.x() * size.width() * 0.5, point.y() + d.y() * size.height() * 0.5);
}

double JitterVariable::getScale()
{
    if (!containsValue(JitterScale))
        return 1.0;
    return getJitterValueReal(JitterScale, 1.0);
}

// Draws position, then angle, then scale, and replaces the transform the painter had. QTransform
// applies the last call first, so a tip drawn from (0, 0) is centred, scaled, rotated about its
// centre and then moved to the returned point.
QPointF JitterVariable::applyJitter(QPainter *painter, const QPointF &point, const QSize &size, double angle)
{
    const QPointF p = getPosition(point, size);
    QTransform transform;
    transform.translate(p.x(), p.y());
    double a = angle;
    if (containsValue(JitterAngle))
        a += getJitterValueInt(JitterAngle, 0);
    if (a != 0)
        transform.rotate(a);
    if (containsValue(JitterScale)) {
        const double s = getJitterValueReal(JitterScale, 1.0);
        if (s != 1)
            transform.scale(s, s);
    }
    transform.translate(-size.width() * 0.5, -size.height() * 0.5);
    painter->setTransform(transform);
    return p;
}

int JitterVariable::calcPad(int radius) const
{
    // A largest scale below 1 does not shrink the padding. Radius 30 gives 20 without jitter and
    // 30 with a largest scale of 1.5; position offsets up to 0.5 either way add 15 more.
    const double m = containsValue(JitterScale) ? std::max(1.0, getMaxValue(JitterScale)) : 1.0;
    int pad = int(2.0 * radius * m / 3.0 + 0.5);
    double D = 0;
    if (containsValue(JitterPosition)) {
        D = std::max(std::fabs(getMaxValue(JitterPosition)), std::fabs(getMinValue(JitterPosition)));
    } else {
        if (containsValue(JitterPositionX))
            D = std::max({D, std::fabs(getMaxValue(JitterPositionX)), std::fabs(getMinValue(JitterPositionX))});
        if (containsValue(JitterPositionY))
            D = std::max({D, std::fabs(getMaxValue(JitterPositionY)), std::fabs(getMinValue(JitterPositionY))});
    }
    if (D > 0)
        pad += int(D * radius + 0.5);
    return pad;
}

int JitterVariable::jitterCount()
{
    // Without a list this is 1, yet it still takes a random number. The fraction is cut off, so
    // the list "1, 4" reaches 4 just at u = 0 and otherwise gives 1 to 3.
    return int(getJitterValueInt(JitterCount, 1.0));
}
