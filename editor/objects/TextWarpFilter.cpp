#include "TextWarpFilter.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextWarpPi = 3.14159265358979323846;

// The side from which a one-sided effect grows: the left for a positive amount,
// the right for a negative one.
double textWarpSide(double x, int amount)
{
    return amount >= 0 ? x : 1.0 - x;
}

// The vertical scale of ArcLower, ArcUpper and Bulge: 1 everywhere at amount 0,
// down to 0.1 at the ends of the bent edge at amount 100.
double textWarpArcScale(double x, int amount)
{
    const double d = 0.9 * amount / 100.0;
    return d * (1.0 - 4.0 * (x - 0.5) * (x - 0.5)) + 1.0 - std::max(d, 0.0);
}

} // namespace

QString TextWarpFilter::amountName() const
{
    return QObject::tr("amount");
}

QString TextWarpFilter::optionName() const
{
    return QString();
}

int TextWarpFilter::amountDefaultValue() const
{
    return 50;
}

int TextWarpFilter::optionDefaultValue() const
{
    return 50;
}

// The top edge rises by e·f and the bottom edge follows by the option's share
// (p·e·f); a negative amount sinks the bottom edge and lets the top follow.
class TextWarpArchFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Arch"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.arch"); }
    QString optionName() const override { return QObject::tr("filteroption/innerradius"); }
    int optionDefaultValue() const override { return 100; }
    QPointF map(float x, float y, int amount, int option) const override
    {
        if (amount == 0)
            return QPointF(x, y);
        const double e = amount / 100.0;
        const double p = option / 100.0;
        const double f = 2.0 - 8.0 * (x - 0.5) * (x - 0.5);
        const double g = p * e * f;
        if (amount > 0)
            return QPointF(x, y - (g * y + (1.0 - y) * e * f));
        return QPointF(x, y - ((1.0 - y) * g + e * f * y));
    }
};

// Every row of the text on an arc around (½, −R₁), the middle row on the circle of
// radius R₂, spanning the angle 2φ.
class TextWarpArcFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Arc"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.arc"); }
    QString optionName() const override { return QObject::tr("filteroption/innerradius"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        if (amount == 0)
            return QPointF(x, y);
        const double o = option;
        const double h = (std::min(std::max(o * o / 500.0, 0.0), 20.0) + 1.0) / 2.0;
        const double phi = -(amount / 101.0) * kTextWarpPi / 2.0;
        const double r1 = h / std::tan(phi);
        const double r2 = h / std::sin(phi);
        const double theta = 2.0 * (x - 0.5) * phi;
        const double r = y + r2 - 0.5;
        return QPointF(r * std::sin(theta) + 0.5, r * std::cos(theta) - r1);
    }
};

// The top edge stays straight, the bottom edge bends.
class TextWarpArcLowerFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("ArcLower"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.arclower"); }
    QPointF map(float x, float y, int amount, int) const override
    {
        return QPointF(x, textWarpArcScale(x, amount) * y);
    }
};

// The bottom edge stays straight, the top edge bends.
class TextWarpArcUpperFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("ArcUpper"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.arcupper"); }
    QPointF map(float x, float y, int amount, int) const override
    {
        return QPointF(x, 1.0 - textWarpArcScale(x, amount) * (1.0 - y));
    }
};

// The text runs clockwise around a circle from the left: the top edge on radius 1,
// the bottom edge on radius option/110; the amount shortens the turn by |a|/200.
class TextWarpCircularFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Circular"); }
    QString displayName() const override { return QObject::tr("object/circle"); }
    QString amountName() const override { return QObject::tr("angle"); }
    QString optionName() const override { return QObject::tr("filteroption/innerradius"); }
    int amountDefaultValue() const override { return 10; }
    QPointF map(float x, float y, int amount, int option) const override
    {
        const double t = textWarpSide(x, amount);
        const double alpha = 2.0 * kTextWarpPi * (x - amount * t / 200.0 - 0.25);
        const double rho = 1.0 - (110.0 - option) * y / 110.0;
        return QPointF(rho * std::sin(alpha), -rho * std::cos(alpha));
    }
};

// Both edges bend symmetrically about the middle row.
class TextWarpBulgeFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Bulge"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.bulge"); }
    QPointF map(float x, float y, int amount, int) const override
    {
        return QPointF(x, textWarpArcScale(x, amount) * (y - 0.5) + 0.5);
    }
};

// Inflate and Squeeze scale about the centre: vertically by the distance from the
// middle column (the option's share of the amount), horizontally by the distance
// from the middle row; they differ only in the horizontal profile, which Squeeze
// turns inside out.
namespace {

QPointF textWarpRound(float x, float y, int amount, int option, bool squeeze)
{
    const double g = 0.4 * amount / 100.0;
    const double k = 0.4 * (option / 100.0) * (amount / 100.0);
    const double dy = 4.0 * (y - 0.5) * (y - 0.5);
    const double dx = 4.0 * (x - 0.5) * (x - 0.5);
    return QPointF((g * (squeeze ? dy : 1.0 - dy) + 1.0 - std::max(g, 0.0)) * (x - 0.5) + 0.5,
                   (k * (1.0 - dx) + 1.0 - std::max(k, 0.0)) * (y - 0.5) + 0.5);
}

} // namespace

class TextWarpInflateFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Inflate"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.inflate"); }
    QString optionName() const override { return QObject::tr("round"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        return textWarpRound(x, y, amount, option, false);
    }
};

class TextWarpSqueezeFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Squeeze"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.squeeze"); }
    QString optionName() const override { return QObject::tr("round"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        return textWarpRound(x, y, amount, option, true);
    }
};

// One full sine wave along the text.
class TextWarpFlagFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Flag"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.flag"); }
    QPointF map(float x, float y, int amount, int) const override
    {
        return QPointF(x, y + amount * std::sin(2.0 * kTextWarpPi * x) / 100.0);
    }
};

// The height swells and narrows about the middle row along a sine of 1.2 waves.
class TextWarpFishFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Fish"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.fish"); }
    QPointF map(float x, float y, int amount, int) const override
    {
        const double k = amount * (-0.8 * std::sin(2.4 * kTextWarpPi * x - kTextWarpPi / 5.0)) / 100.0;
        return QPointF(x, y + k * (0.5 - y));
    }
};

// A smooth step of height 4a/100 along the text; the option is its steepness.
class TextWarpRiseFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Rise"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.rise"); }
    QString optionName() const override { return QObject::tr("level"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        const double sigma = 1.0 / (1.0 + std::exp(-(2.0 * option / 100.0) * (12.0 * x - 6.0)));
        return QPointF(x, y - sigma * 4.0 * amount / 100.0);
    }
};

// The text beyond the offset (seen from the side the amount's sign names) is
// stretched about its middle row in proportion to the distance from the offset.
class TextWarpPrismFilter : public TextWarpFilter
{
public:
    QString id() const override { return QStringLiteral("Prism"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.prism"); }
    QString optionName() const override { return QObject::tr("offset"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        const double t = textWarpSide(x, amount);
        const double f = std::min(std::max(option / 100.0, 0.0), 1.0);
        if (f > t)
            return QPointF(x, y);
        const double k = std::abs(double(amount)) * (-7.0 * (t - f)) / 100.0;
        return QPointF(x, y + k * (0.5 - y));
    }
};

// The Amplify styles magnify each point's distance from the row at option/100 by
// 1 + k, k growing along the text from 0 to |a|/10 by the profile of each.
class TextWarpDivergeFilter : public TextWarpFilter
{
public:
    QString optionName() const override { return QObject::tr("offset"); }
    QPointF map(float x, float y, int amount, int option) const override
    {
        const double k = std::abs(double(amount)) * 10.0 * profile(textWarpSide(x, amount)) / 100.0;
        return QPointF(x, y - k * (option / 100.0 - y));
    }

protected:
    // Rises from (about) 0 at t = 0 to 1 at t = 1.
    virtual double profile(double t) const = 0;
};

class TextWarpDivergeAFilter : public TextWarpDivergeFilter
{
public:
    QString id() const override { return QStringLiteral("Amplify1"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.amplify1"); }

protected:
    double profile(double t) const override { return t; }
};

class TextWarpDivergeBFilter : public TextWarpDivergeFilter
{
public:
    QString id() const override { return QStringLiteral("Amplify2"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.amplify2"); }

protected:
    double profile(double t) const override { return std::exp(6.0 * t) / 403.4287934927351; }
};

class TextWarpDivergeCFilter : public TextWarpDivergeFilter
{
public:
    QString id() const override { return QStringLiteral("Amplify3"); }
    QString displayName() const override { return QObject::tr("filteroption/warp.amplify3"); }

protected:
    double profile(double t) const override { return std::atan(4.0 * t) / 1.3258176636680326; }
};

TextWarpFilterFactory *TextWarpFilterFactory::instance()
{
    // Never destroyed: distortion values all over the program point at its styles.
    static TextWarpFilterFactory *factory = new TextWarpFilterFactory;
    return factory;
}

TextWarpFilterFactory::TextWarpFilterFactory()
{
    mFilters = {new TextWarpArchFilter,    new TextWarpArcFilter,      new TextWarpArcLowerFilter,
                new TextWarpArcUpperFilter, new TextWarpCircularFilter, new TextWarpBulgeFilter,
                new TextWarpInflateFilter, new TextWarpSqueezeFilter,  new TextWarpFlagFilter,
                new TextWarpFishFilter,    new TextWarpRiseFilter,     new TextWarpPrismFilter,
                new TextWarpDivergeAFilter, new TextWarpDivergeBFilter, new TextWarpDivergeCFilter};
}

TextWarpFilter *TextWarpFilterFactory::filter(const QString &id) const
{
    for (TextWarpFilter *style : mFilters) {
        if (style->id() == id)
            return style;
    }
    return nullptr;
}
