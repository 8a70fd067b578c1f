// The per-render layout and the per-element variables of a light effect.
#include "LensflareEngine.h"

#include <QtMath>

#include <climits>
#include <cmath>

namespace LensflareEngine {

namespace {

// A number of a description truncated toward zero, kept inside int (files can
// hold any double).
int lensflareTruncated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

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
    if (getObjectString(element, defines, key, QString()) == QLatin1String("background"))
        *fromBackground = true;
    else
        *value = lensflareTruncated(getObjectDouble(element, defines, key, 0));
}

} // namespace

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

void LensflareVar::calcFlareRadius(const QPointF &a, const QPointF &b, const QSize &imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double dy = (a.y() - b.y()) * h;
    const double dx = (a.x() - b.x()) * w;
    const double halfDiagonal = std::sqrt((h / 2) * (h / 2) + (w / 2) * (w / 2));
    flareRadius = halfDiagonal > 0 ? std::sqrt(dy * dy + dx * dx) / halfDiagonal : 0.0;
}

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

bool LensflareObjVar::load(const QVariantMap &element, const QVariantMap &defines, const LensflareVar &layout)
{
    const auto has = [&element](const char *key) { return element.contains(QLatin1String(key)); };
    const auto text = [&](const char *key, const QString &fallback) {
        return getObjectString(element, defines, QLatin1String(key), fallback);
    };
    const auto real = [&](const char *key, double fallback) {
        return getObjectDouble(element, defines, QLatin1String(key), fallback);
    };
    const auto list = [&](const char *key) { return getObjectList(element, defines, QLatin1String(key)); };
    const auto range = [&](const char *key, LensflareRange &r) {
        getRangeValue(element, defines, QLatin1String(key), r);
    };

    if (has("view") && !element.value(QStringLiteral("view")).toBool())
        return false;

    double t = layout.flareRadius;
    if (text("coordinate", QString()) == QLatin1String("reflect")) {
        reflect = true;
        t = layout.reflectRadius;
    }
    const auto ani = [&](const char *key, double fallback) {
        return getAniValue(element, defines, QLatin1String(key), t, fallback);
    };

    if (has("edgeglare"))
        edgeGlare = element.value(QStringLiteral("edgeglare")).toBool();
    lensflarePair(list("center"), &center);
    lensflarePair(list("offset"), &offset, 960.0);
    lensflarePair(list("drawoffset"), &drawOffset, 960.0);

    clip = false;
    const QVariantList clipList = list("clip");
    if (clipList.size() >= 2) {
        clip = true;
        clipSize[0] = clipList.at(0).toDouble();
        clipSize[1] = clipList.at(1).toDouble();
        clipPadding = clipList.size() > 2 ? clipList.at(2).toDouble() : 0.0;
        if (clipList.size() > 3 && clipList.at(3).toString() != QLatin1String("rect"))
            clipShape = ClipEllipse;
    }

    if (has("tint")) {
        hasTint = true;
        tintColor = getObjectColor(element, defines, QStringLiteral("tint"), QColor(Qt::white));
    }

    // The instance count comes from the file: bounded, so that a description
    // cannot make the seed array or the render loop arbitrarily large.
    number = qMin(lensflareTruncated(real("number", 1)), kMaxInstances);

    lensflareShift(element, defines, QStringLiteral("hue"), &hue, &hueFromBackground);
    lensflareShift(element, defines, QStringLiteral("saturation"), &saturation, &saturationFromBackground);
    lensflareShift(element, defines, QStringLiteral("lightness"), &lightness, &lightnessFromBackground);

    brightness = real("brightness", 0);
    opacityAni = ani("opacity-ani", 1.0);

    if (has("stretch") && element.value(QStringLiteral("stretch")).toBool()) {
        stretchFactor = std::abs(layout.flareRadius);
        stretch = true;
    }

    file = text("file", QString());
    rotateType = text("rotate-type", layout.rotateType);
    rotateSpeed = real("rotate-speed", 1.0);
    anchorSpeed = real("anchor-speed", 1.0);
    blend = text("blend", QString());

    const QVariantList posList = list("pos");
    for (int i = 0; i < qMin(3, int(posList.size())); ++i)
        pos[i] = posList.at(i).toDouble();

    if (lensflarePair(list("fixedpos"), &fixedPosition))
        fixedPos = true;

    scale[0] = layout.scale[0];
    scale[1] = layout.scale[1];
    getScaleValue(element, defines, scale);
    const double scaleAni = ani("scale-ani", 1.0);
    scale[0] *= stretchFactor * scaleAni;
    scale[1] *= stretchFactor * scaleAni;
    scale[0] *= real("scalex", 1.0);
    scale[1] *= real("scaley", 1.0);
    scale[0] *= ani("scalex-ani", 1.0);
    scale[1] *= ani("scaley-ani", 1.0);

    opacityValue = real("opacity", layout.opacity);
    rotate = real("rotate", layout.rotate) + ani("rotate-ani", 0);
    angleHead = layout.angleHead;

    range("scale-range", scaleRange);
    range("opacity-range", opacityRange);
    range("pos-range", posRange);
    range("posx-range", posxRange);
    range("posy-range", posyRange);
    range("posangle-range", posangleRange);
    range("hue-range", hueRange);
    range("saturation-range", saturationRange);
    range("lightness-range", lightnessRange);
    range("rotate-range", rotateRange);
    range("offsetx-range", offsetxRange);
    range("offsety-range", offsetyRange);
    return true;
}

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
    seeds = std::move(filled);
}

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

double LensflareObjVar::seqRate() const
{
    return number >= 2 ? double(index) / (number - 1) : 1.0;
}

double LensflareObjVar::opacity() const
{
    return opacityRange.getRange(seqRate(), 1.0) * opacityValue * opacityAni;
}

} // namespace LensflareEngine
