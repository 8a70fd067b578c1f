/*
 * Holds the settings of the three gradient kinds and turns the one in use into a brush. Setters
 * and restore() change settings and raise mDirty; createBrush() rebuilds the stops of the current
 * kind when the flag is up, lowers it, and then fits the gradient to the rectangle with a
 * transform. The duo kind computes its own 256 stops from two colours and a curve table, while
 * mono and poly join a colour and an opacity gradient through GradientButton. save() and restore()
 * carry all settings through a map, whichever kind is in use.
 */
#include "EditorGradient.h"

#include "CoResource.h"
#include "Curve.h"
#include "GradientButton.h"
#include "JsonConverter.h"
#include "Lut.h"

#include <QBrush>
#include <QLinearGradient>
#include <QRectF>
#include <QTransform>
#include <QVariantMap>

#include <cmath>
#include <cstring>

namespace {

// The comma expression registers the type by name while the program's statics are initialised; the
// bool exists just to give the call a place.
const bool editorGradientRegistered = (qRegisterMetaType<EditorGradient>("EditorGradient"), true);

// These keys are the saved format: after renaming one, restore() finds nothing under it in older
// maps and falls back to the default.
const QString kGradientEnabledKey = QStringLiteral("enabled");
const QString kGradientTypeKey = QStringLiteral("type");
const QString kGradientDuoColor0Key = QStringLiteral("duoColor0");
const QString kGradientDuoColor1Key = QStringLiteral("duoColor1");
const QString kGradientDuoCurveKey = QStringLiteral("duoCurve");
const QString kGradientMonoColorKey = QStringLiteral("monoColor");
const QString kGradientMonoColorGradientKey = QStringLiteral("monoColorGradient");
const QString kGradientMonoOpacityGradientKey = QStringLiteral("monoOpacityGradient");
const QString kGradientPolyColorGradientKey = QStringLiteral("polyColorGradient");
const QString kGradientPolyOpacityGradientKey = QStringLiteral("polyOpacityGradient");
const QString kGradientAngleKey = QStringLiteral("angle");

// How a map keeps the straight course of a value whose curve was never set. An empty
// or missing "duoCurve" has always meant the default curve, so the straight course
// needs a text of its own; readers that do not know it take it as a path outside
// the content, that is the default curve.
const QString kGradientStraightCurve = QStringLiteral("straight");

// Shared by the constructor and restore(), so that a missing colour key gives the same colour as a
// new object.
const QRgb kGradientDefaultDuoColor0 = qRgb(255, 0, 102);
const QRgb kGradientDefaultDuoColor1 = qRgb(255, 153, 0);
const QRgb kGradientDefaultMonoColor = qRgb(255, 255, 255);

// The result is a plain carrier of stops without direction; createBrush() supplies the line.
QGradient gradientOfStops(const QGradientStops &stops)
{
    QGradient gradient;
    gradient.setStops(stops);
    return gradient;
}

QGradient gradientDefaultMonoColor()
{
    return gradientOfStops({ { 0.0, QColor(87, 87, 87) }, { 0.49585, QColor(193, 192, 192) },
        { 1.0, QColor(117, 117, 117) } });
}

QGradient gradientDefaultPolyColor()
{
    return gradientOfStops({ { 0.0, QColor(255, 0, 0) }, { 1.0, QColor(255, 203, 0) } });
}

QGradient gradientDefaultOpacity()
{
    return gradientOfStops({ { 0.0, QColor(255, 255, 255) }, { 1.0, QColor(255, 255, 255) } });
}

// Takes a gradient held directly or anything that converts to one. The conversion runs on a copy
// because QVariant::convert() changes its object. On failure the gradient has no stops set, which
// Qt treats as black to white.
QGradient gradientOfVariant(const QVariant &value)
{
    const int id = JsonConverter::gradientMetaTypeId();
    if (value.userType() == id)
        return value.value<QGradient>();
    QVariant converted = value;
    if (converted.convert(id))
        return converted.value<QGradient>();
    return QGradient();
}

// Premultiplies the colour channels of an ARGB value by its alpha.
void gradientPremultiplied(QRgb rgba, int channels[4])
{
    // The result order is alpha, red, green, blue. The shift formula is a rounded division by 255
    // without dividing: colour 255 at alpha 128 gives t = 32640, then (32640 + 127 + 128) >> 8 =
    // 128.
    const int alpha = qAlpha(rgba);
    channels[0] = alpha;
    const int colour[3] = { qRed(rgba), qGreen(rgba), qBlue(rgba) };
    for (int i = 0; i < 3; ++i) {
        const int t = colour[i] * alpha;
        channels[i + 1] = (t + (t >> 8) + 128) >> 8;
    }
}

// The way back from gradientPremultiplied(), with the same channel order. Alpha 255 needs no
// division, and alpha 0 must leave early because the division below would be by zero.
QColor gradientStraightColor(const int channels[4])
{
    const int alpha = channels[0];
    if (alpha == 255)
        return QColor(channels[1], channels[2], channels[3], 255);
    if (alpha == 0)
        return QColor(0, 0, 0, 0);
    // 16711935 is 255 * 65537, so inverse is about 255 / alpha in 16-bit fixed point. Alpha 128
    // gives 130561, and a channel of 64 becomes (64 * 130561 + 32768) >> 16 = 128. The product can
    // reach 255 * 16711935, which fits 32 unsigned bits but not a signed int.
    const unsigned inverse = 16711935u / unsigned(alpha);
    int colour[3];
    for (int i = 0; i < 3; ++i)
        colour[i] = qMin(255, int((unsigned(channels[i + 1]) * inverse + 32768u) >> 16));
    return QColor(colour[0], colour[1], colour[2], alpha);
}

} // namespace

const char EditorGradient::kDefaultDuoCurve[] = ":/res/object/gradient/curve-17-s.acv";

// mDuoCurve stays empty and the table straight; the default curve file comes in only through
// setDuoCurve() or restore().
EditorGradient::EditorGradient()
    : mDuoColor0(QColor::fromRgba(kGradientDefaultDuoColor0))
    , mDuoColor1(QColor::fromRgba(kGradientDefaultDuoColor1))
    , mMonoColor(QColor::fromRgba(kGradientDefaultMonoColor))
    , mMonoColorGradient(gradientDefaultMonoColor())
    , mMonoOpacityGradient(gradientDefaultOpacity())
    , mPolyColorGradient(gradientDefaultPolyColor())
    , mPolyOpacityGradient(gradientDefaultOpacity())
{
    std::memcpy(mCurveTable, Lut::mDefaultData, sizeof mCurveTable);
}

void EditorGradient::setEnabled(bool enabled)
{
    mEnabled = enabled;
    mDirty = true;
}

// The flag has to go up here because createBrush() builds the stops of one kind and then lowers it
// for all three. Without it, a change from a painted duo to mono would use a mono cache that was
// never filled or is out of date.
void EditorGradient::setType(int type)
{
    mType = type;
    mDirty = true;
}

void EditorGradient::setMonoColor(const QColor &color)
{
    mMonoColor = color;
    mDirty = true;
}

void EditorGradient::setDuoColor0(const QColor &color)
{
    if (color == mDuoColor0)
        return;
    mDuoColor0 = color;
    mDirty = true;
}

void EditorGradient::setDuoColor1(const QColor &color)
{
    if (color == mDuoColor1)
        return;
    mDuoColor1 = color;
    mDirty = true;
}

void EditorGradient::setAngle(int angle)
{
    if (angle == mAngle)
        return;
    mAngle = angle;
    mDirty = true;
}

void EditorGradient::setDuoCurve(const QString &path)
{
    const QString curvePath = path.isEmpty() ? CoResource::path(QLatin1String(kDefaultDuoCurve)) : path;
    if (curvePath == mDuoCurve)
        return;
    // The path is kept even if the file turns out unreadable, so setting it again does not retry
    // the read.
    mDuoCurve = curvePath;
    // The straight table goes in first and stays when the curve cannot be read.
    std::memcpy(mCurveTable, Lut::mDefaultData, sizeof mCurveTable);
    if (!curvePath.isEmpty()) {
        Curve curve;
        // table(0) points into a temporary that lives until the end of this statement, so the
        // bytes must be copied within it.
        if (curve.fromAcvFile(curvePath))
            std::memcpy(mCurveTable, curve.toLut(1.0).table(0), sizeof mCurveTable);
    }
    mDirty = true;
}

void EditorGradient::monoGradients(QGradient &color, QGradient &opacity) const
{
    color = mMonoColorGradient;
    opacity = mMonoOpacityGradient;
}

void EditorGradient::setMonoGradients(const QGradient &color, const QGradient &opacity)
{
    mMonoColorGradient = color;
    mMonoOpacityGradient = opacity;
    mDirty = true;
}

void EditorGradient::polyGradients(QGradient &color, QGradient &opacity) const
{
    color = mPolyColorGradient;
    opacity = mPolyOpacityGradient;
}

void EditorGradient::setPolyGradients(const QGradient &color, const QGradient &opacity)
{
    mPolyColorGradient = color;
    mPolyOpacityGradient = opacity;
    mDirty = true;
}

QVariant EditorGradient::save() const
{
    QVariantMap map;
    map.insert(kGradientEnabledKey, mEnabled);
    map.insert(kGradientTypeKey, mType == Mono ? QStringLiteral("mono") : mType == Poly ? QStringLiteral("poly")
                                                                                 : QStringLiteral("duo"));
    // Colours are stored as whole ARGB numbers, which keeps their alpha.
    map.insert(kGradientDuoColor0Key, uint(mDuoColor0.rgba()));
    map.insert(kGradientDuoColor1Key, uint(mDuoColor1.rgba()));
    map.insert(kGradientDuoCurveKey, mDuoCurve.isEmpty() ? kGradientStraightCurve : mDuoCurve);
    map.insert(kGradientMonoColorKey, uint(mMonoColor.rgba()));
    map.insert(kGradientMonoColorGradientKey, QVariant::fromValue(mMonoColorGradient));
    map.insert(kGradientMonoOpacityGradientKey, QVariant::fromValue(mMonoOpacityGradient));
    map.insert(kGradientPolyColorGradientKey, QVariant::fromValue(mPolyColorGradient));
    map.insert(kGradientPolyOpacityGradientKey, QVariant::fromValue(mPolyOpacityGradient));
    map.insert(kGradientAngleKey, mAngle);
    return map;
}

void EditorGradient::restore(const QVariant &state)
{
    const QVariantMap map = state.toMap();
    mEnabled = map.value(kGradientEnabledKey, false).toBool();

    // The fallback text matches neither name below, so a missing or unknown type becomes duo.
    const QString type = map.value(kGradientTypeKey, QStringLiteral("0")).toString();
    mType = type == QLatin1String("mono") ? Mono : type == QLatin1String("poly") ? Poly : Duo;

    mDuoColor0 = QColor::fromRgba(map.value(kGradientDuoColor0Key, uint(kGradientDefaultDuoColor0)).toUInt());
    mDuoColor1 = QColor::fromRgba(map.value(kGradientDuoColor1Key, uint(kGradientDefaultDuoColor1)).toUInt());
    mMonoColor = QColor::fromRgba(map.value(kGradientMonoColorKey, uint(kGradientDefaultMonoColor)).toUInt());

    // The curve path comes from a project or the clipboard: only a curve of the
    // resource content is read, anything else is the default one.
    const QString curve = map.value(kGradientDuoCurveKey).toString();
    if (curve == kGradientStraightCurve) {
        // setDuoCurve() cannot be used for this case: it reads an empty path as the default curve.
        mDuoCurve.clear();
        std::memcpy(mCurveTable, Lut::mDefaultData, sizeof mCurveTable);
    } else {
        setDuoCurve(CoResource::contentFile(curve, QStringLiteral(":/res")).isEmpty() ? QString() : curve);
    }

    // Colour and opacity belong together: if either key is missing, both take their defaults.
    if (map.contains(kGradientMonoColorGradientKey) && map.contains(kGradientMonoOpacityGradientKey))
        setMonoGradients(gradientOfVariant(map.value(kGradientMonoColorGradientKey)),
                         gradientOfVariant(map.value(kGradientMonoOpacityGradientKey)));
    else
        setMonoGradients(gradientDefaultMonoColor(), gradientDefaultOpacity());
    if (map.contains(kGradientPolyColorGradientKey) && map.contains(kGradientPolyOpacityGradientKey))
        setPolyGradients(gradientOfVariant(map.value(kGradientPolyColorGradientKey)),
                         gradientOfVariant(map.value(kGradientPolyOpacityGradientKey)));
    else
        setPolyGradients(gradientDefaultPolyColor(), gradientDefaultOpacity());

    mAngle = map.value(kGradientAngleKey, 0).toInt();
    mDirty = true;
}

// Blends in premultiplied form, so that a fully transparent end lends no colour of its own to the
// steps between.
void EditorGradient::updateDuoGradientStops()
{
    int p0[4];
    int p1[4];
    gradientPremultiplied(mDuoColor0.rgba(), p0);
    gradientPremultiplied(mDuoColor1.rgba(), p1);

    QColor ramp[256];
    // The ends are taken as they are: they avoid the rounding of the round trip, and the blend
    // below counts in 256ths, so k = 255 would stop short of the second colour. From 0 to 255, k =
    // 128 gives (128 * 255 * 256 + 32768) >> 16 = 128.
    ramp[0] = mDuoColor0;
    ramp[255] = mDuoColor1;
    for (int k = 1; k < 255; ++k) {
        int channels[4];
        // Never negative: p0 * 65536 outweighs k * p0 * 256 for k below 256.
        for (int c = 0; c < 4; ++c)
            channels[c] = (p0[c] * 65536 + k * (p1[c] - p0[c]) * 256 + 32768) >> 16;
        ramp[k] = gradientStraightColor(channels);
    }

    mDuoStops.clear();
    mDuoStops.reserve(256);
    // The curve picks a place on the ramp and leaves the colours alone: a table value of 200 at i
    // = 128 puts ramp[200] at 128 / 255.
    for (int i = 0; i < 256; ++i)
        mDuoStops.append({ i / 255.0, ramp[mCurveTable[i]] });
}

QBrush EditorGradient::createBrush(const QRectF &rect)
{
    if (!mEnabled)
        return QBrush(mDuoColor0);

    // Unturned, the line runs straight down; angle and stretch come from the transform at the end.
    QLinearGradient gradient(rect.topLeft(), QPointF(rect.x(), rect.y() + rect.height()));
    if (mType == Mono) {
        if (mDirty) {
            mMonoCache = GradientButton::concatGradient(mMonoColorGradient, mMonoOpacityGradient, mMonoColor);
            mDirty = false;
        }
        gradient.setStops(mMonoCache.stops());
    } else if (mType == Poly) {
        if (mDirty) {
            mPolyCache = GradientButton::concatGradient(mPolyColorGradient, mPolyOpacityGradient);
            mDirty = false;
        }
        gradient.setStops(mPolyCache.stops());
    } else {
        if (mDirty) {
            updateDuoGradientStops();
            mDirty = false;
        }
        gradient.setStops(mDuoStops);
    }

    // The half-diagonal projected onto the turned axis, relative to the half-height.
    // A rectangle without height (a horizontal line) keeps the gradient unscaled.
    const double w = rect.width();
    const double h = rect.height();
    double scale = 1.0;
    if (h != 0.0) {
        // Folds the angle to 0 to 90, since the reach is the same for mirrored and opposite
        // directions: 135 becomes 45, and 270 becomes 90.
        const double a = std::fmod(std::abs(double(mAngle)), 180.0);
        const double turned = a <= 90.0 ? a : 180.0 - a;
        // For 200 by 100 at 90 degrees, atan(2) is 63.4 degrees and f = cos(-26.6) = 0.894. The
        // half-diagonal 111.8 times f is 100, and divided by the half-height 50 gives scale 2, so
        // the line spans the full width.
        const double f = std::cos(std::atan((w / 2) / (h / 2)) - turned * M_PI / 180.0);
        scale = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2)) * f / (h / 2);
    }

    const QPointF centre = rect.center();
    QTransform transform;
    // Points pass through these calls from the last to the first: centre to the origin, turn,
    // stretch, and back. Leaving out either translation would turn the gradient about the wrong
    // point.
    transform.translate(centre.x(), centre.y());
    transform.scale(scale, scale);
    transform.rotate(mAngle);
    transform.translate(-centre.x(), -centre.y());
    QBrush brush(gradient);
    brush.setTransform(transform);
    return brush;
}
