// The per-render layout and the per-element variables of a light effect.
#include "LensflareEngine.h"

#include <QtMath>

#include <cmath>

namespace LensflareEngine {

namespace {

// A list with fewer than two entries leaves *out as it was, so the field keeps its earlier value;
// the result tells whether it was written.
bool lensflarePair(const QVariantList &list, QPointF *out, double factor = 1.0)
{
    if (list.size() < 2)
        return false;
    *out = QPointF(list.at(0).toDouble() * factor, list.at(1).toDouble() * factor);
    return true;
}

// A colour shift that may be "background": taken from the photo when drawn.
void lensflareShift(const QVariantMap &element, const QVariantMap &defines, const QString &key, int *value,
                    bool *fromBackground)
{
    *value = 0;
    *fromBackground = false;
    // A shift has one source: with "background" the flag is set and the value stays 0, otherwise
    // the value holds the number and the flag stays false.
    if (getObjectString(element, defines, key, QString()) == QLatin1String("background"))
        *fromBackground = true;
    else
        *value = truncatedInt(getObjectDouble(element, defines, key, 0));
}

} // namespace

// Fills the values that LensflareObjVar::load later takes as fallbacks, so it has to run before
// any element is loaded. Missing maps read as empty and missing points as (0, 0).
void LensflareVar::load(const QSize &imageSize, const QVariantMap &description, const QVariantMap &parameters)
{
    const QVariantMap defines = description.value(QStringLiteral("defines")).toMap();
    const QVariantMap defaults = description.value(QStringLiteral("defaults")).toMap();
    const QVariantMap points = parameters.value(QStringLiteral("pointparameters")).toMap();
    const QPointF hp = points.value(QStringLiteral("headerpos")).toPointF();
    const QPointF cp = points.value(QStringLiteral("centerpos")).toPointF();

    rotateType = getObjectString(defaults, defines, QStringLiteral("rotate-type"), QStringLiteral("fix"));
    opacity = getObjectDouble(defaults, defines, QStringLiteral("opacity"), 1.0);
    angleHead = getObjectDouble(defaults, defines, QStringLiteral("angle-head"), 0);
    rotate = getObjectDouble(defaults, defines, QStringLiteral("rotate"), 0);
    getScaleValue(defaults, defines, scale);

    calcFlareRadius(hp, cp, imageSize);
    calcReflectRadius(hp);
}

// The points are fractions of the image, so each axis is scaled to pixels before measuring. The
// result is in half diagonals: in an 800 by 600 image, points 0.4 apart in x are 320 pixels apart,
// and 320 / 500 gives 0.64.
void LensflareVar::calcFlareRadius(const QPointF &a, const QPointF &b, const QSize &imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double dy = (a.y() - b.y()) * h;
    const double dx = (a.x() - b.x()) * w;
    const double halfDiagonal = std::sqrt((h / 2) * (h / 2) + (w / 2) * (w / 2));
    // An empty image has no diagonal and gets radius 0 instead of a division by zero.
    flareRadius = halfDiagonal > 0 ? std::sqrt(dy * dy + dx * dx) / halfDiagonal : 0.0;
}

// Distance from the point to the nearest edge line, as a fraction of the image, negative when the
// coordinate on that axis lies outside 0..1. For (0.9, 0.5) it is 0.1; for (1.2, 0.5) it is -0.2.
void LensflareVar::calcReflectRadius(const QPointF &p)
{
    const double dx = qMin(std::abs(p.x()), std::abs(1 - p.x()));
    const double dy = qMin(std::abs(p.y()), std::abs(1 - p.y()));
    const double r = qMin(dx, dy);
    const double m = dx < dy ? p.x() : p.y();
    reflectRadius = (m < 0 || m > 1) ? -r : r;
}

LensflareObjVar::LensflareObjVar(FilterWorker *worker)
    : worker(worker)
{
}

// Reads one element, falling back to the layout for rotate type, scale, opacity and rotation.
// Expects a freshly built object: reflect, hasTint, stretch and fixedPos are only ever switched on
// here, so a second load would keep them from the first.
bool LensflareObjVar::load(const QVariantMap &element, const QVariantMap &defines, const LensflareVar &layout)
{
    // Keys are literals held as static text, so that a lookup allocates nothing.
    const auto has = [&element](const QString &key) { return element.contains(key); };
    // These helpers resolve values through defines. The switches "view", "edgeglare" and "stretch"
    // are read straight from the element instead.
    const auto text = [&](const QString &key, const QString &fallback) {
        return getObjectString(element, defines, key, fallback);
    };
    const auto real = [&](const QString &key, double fallback) {
        return getObjectDouble(element, defines, key, fallback);
    };
    const auto list = [&](const QString &key) { return getObjectList(element, defines, key); };
    const auto range = [&](const QString &key, LensflareRange &r) { getRangeValue(element, defines, key, r); };

    // A hidden element returns before any field is set, so the caller must drop it on false.
    if (has(QStringLiteral("view")) && !element.value(QStringLiteral("view")).toBool())
        return false;

    // The position that drives every "-ani" value below. It must be settled before the first call
    // of ani, which reads t by reference.
    double t = layout.flareRadius;
    if (text(QStringLiteral("coordinate"), QString()) == QLatin1String("reflect")) {
        reflect = true;
        t = layout.reflectRadius;
    }
    const auto ani = [&](const QString &key, double fallback) {
        return getAniValue(element, defines, key, t, fallback);
    };

    if (has(QStringLiteral("edgeglare")))
        edgeGlare = element.value(QStringLiteral("edgeglare")).toBool();
    lensflarePair(list(QStringLiteral("center")), &center);
    // Offsets are stored as fractions of 960: 0.5 becomes 480.
    lensflarePair(list(QStringLiteral("offset")), &offset, 960.0);
    lensflarePair(list(QStringLiteral("drawoffset")), &drawOffset, 960.0);

    clip = false;
    const QVariantList clipList = list(QStringLiteral("clip"));
    // Two sizes are required; padding and shape may follow. A fourth entry other than "rect"
    // selects the ellipse, and a shorter list leaves the shape unchanged.
    if (clipList.size() >= 2) {
        clip = true;
        clipSize[0] = clipList.at(0).toDouble();
        clipSize[1] = clipList.at(1).toDouble();
        clipPaddingValue = clipList.size() > 2 ? clipList.at(2).toDouble() : 0.0;
        if (clipList.size() > 3 && clipList.at(3).toString() != QLatin1String("rect"))
            clipShape = ClipEllipse;
    }

    if (has(QStringLiteral("tint"))) {
        hasTint = true;
        tintColor = getObjectColor(element, defines, QStringLiteral("tint"), QColor(Qt::white));
    }

    // The instance count comes from the file: bounded, so that a description
    // cannot make the seed array or the render loop arbitrarily large.
    number = qMin(truncatedInt(real(QStringLiteral("number"), 1)), kMaxInstances);

    lensflareShift(element, defines, QStringLiteral("hue"), &hue, &hueFromBackground);
    lensflareShift(element, defines, QStringLiteral("saturation"), &saturation, &saturationFromBackground);
    lensflareShift(element, defines, QStringLiteral("lightness"), &lightness, &lightnessFromBackground);

    brightness = real(QStringLiteral("brightness"), 0);
    opacityAni = ani(QStringLiteral("opacity-ani"), 1.0);

    // Uses the flare radius even for an element with "reflect" coordinates. It must come before
    // the scale is worked out below, which multiplies by stretchFactor.
    if (has(QStringLiteral("stretch")) && element.value(QStringLiteral("stretch")).toBool()) {
        stretchFactor = std::abs(layout.flareRadius);
        stretch = true;
    }

    file = text(QStringLiteral("file"), QString());
    rotateType = text(QStringLiteral("rotate-type"), layout.rotateType);
    rotateSpeed = real(QStringLiteral("rotate-speed"), 1.0);
    anchorSpeed = real(QStringLiteral("anchor-speed"), 1.0);
    blend = text(QStringLiteral("blend"), QString());

    const QVariantList posList = list(QStringLiteral("pos"));
    // Takes up to three entries; those missing from a shorter list keep their earlier values.
    for (int i = 0; i < qMin(3, int(posList.size())); ++i)
        pos[i] = posList.at(i).toDouble();

    if (lensflarePair(list(QStringLiteral("fixedpos")), &fixedPosition))
        fixedPos = true;

    // The layout's scale goes in first as the starting value, then the factors multiply it. With
    // scale 2, stretch 0.5 and "scalex" 3, x becomes 3 and y becomes 1.
    scale[0] = layout.scale[0];
    scale[1] = layout.scale[1];
    getScaleValue(element, defines, scale);
    const double scaleAni = ani(QStringLiteral("scale-ani"), 1.0);
    scale[0] *= stretchFactor * scaleAni;
    scale[1] *= stretchFactor * scaleAni;
    scale[0] *= real(QStringLiteral("scalex"), 1.0);
    scale[1] *= real(QStringLiteral("scaley"), 1.0);
    scale[0] *= ani(QStringLiteral("scalex-ani"), 1.0);
    scale[1] *= ani(QStringLiteral("scaley-ani"), 1.0);

    // The element's opacity replaces the layout's and is not multiplied with it.
    opacityValue = real(QStringLiteral("opacity"), layout.opacity);
    // The animated part is added to the angle, hence its fallback of 0 where the scale factors use
    // 1.
    rotate = real(QStringLiteral("rotate"), layout.rotate) + ani(QStringLiteral("rotate-ani"), 0);
    angleHead = layout.angleHead;

    range(QStringLiteral("scale-range"), scaleRange);
    range(QStringLiteral("opacity-range"), opacityRange);
    range(QStringLiteral("pos-range"), posRange);
    range(QStringLiteral("posx-range"), posxRange);
    range(QStringLiteral("posy-range"), posyRange);
    range(QStringLiteral("posangle-range"), posangleRange);
    range(QStringLiteral("hue-range"), hueRange);
    range(QStringLiteral("saturation-range"), saturationRange);
    range(QStringLiteral("lightness-range"), lightnessRange);
    range(QStringLiteral("rotate-range"), rotateRange);
    range(QStringLiteral("offsetx-range"), offsetxRange);
    range(QStringLiteral("offsety-range"), offsetyRange);
    return true;
}

// Derives one seed per instance from a single seed, so equal input gives equal lists. A count
// below 1 means number, which load must have set by then. Reseeds the generator that the painters
// also draw from.
void LensflareObjVar::initSeed(unsigned int seed, int count)
{
    if (count < 1)
        count = number;
    auto filled = std::make_shared<std::vector<unsigned int>>();
    if (count >= 1) {
        seedRandom(seed);
        filled->resize(size_t(count));
        for (unsigned int &s : *filled)
            s = unsigned(nextRandom());
    }
    // Swaps in a new array instead of refilling the old one, so another holder of the old pointer
    // keeps its seeds.
    seeds = std::move(filled);
}

// Any index outside the list, or a call before initSeed, gives 0. A drawn seed may be 0 as well,
// so 0 does not prove an error.
unsigned int LensflareObjVar::getSeed(int i) const
{
    if (!seeds || i < 0 || size_t(i) >= seeds->size())
        return 0;
    return (*seeds)[size_t(i)];
}

int LensflareObjVar::seedCount() const
{
    return seeds ? int(seeds->size()) : 0;
}

// Position of the current instance in the sequence, from 0 to 1: of five instances, index 2 gives
// 0.5. A single instance gives 1, which also avoids dividing by zero.
double LensflareObjVar::seqRate() const
{
    return number >= 2 ? double(index) / (number - 1) : 1.0;
}

// Multiplies the instance's place in the opacity range by the fixed and the animated opacity: 1,
// 0.8 and 0.5 give 0.4.
double LensflareObjVar::opacity() const
{
    return opacityRange.getRange(seqRate(), 1.0) * opacityValue * opacityAni;
}

} // namespace LensflareEngine
