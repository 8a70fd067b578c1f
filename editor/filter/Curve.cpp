#include "Curve.h"

#include "FilterChannels.h"
#include "JsonConverter.h"

#include <QStringList>
#include <QVariantMap>

namespace {
// One program-wide map that every default channel shares until it is written.
const QMap<int, int> &defaultPoints()
{
    static const QMap<int, int> points{{0, 0}, {255, 255}};
    return points;
}

// Registered when this library loads: the common converter cannot include editor
// headers, so it learns of curves and levels through its hook.
const bool registered = [] {
    JsonConverter::registerValueType({QStringLiteral("curve"), QStringLiteral("Curve"), qRegisterMetaType<Curve>("Curve"),
                                      FilterChannels::toForm<Curve>, FilterChannels::fromForm<Curve>});
    return true;
}();
} // namespace

Curve::Channel::Channel() : points(defaultPoints())
{
}

bool Curve::Channel::reset()
{
    if (isIdentity())
        return false;
    points = defaultPoints();
    return true;
}

bool Curve::Channel::isIdentity() const
{
    return points == defaultPoints();
}

bool Curve::Channel::findMovableRange(int x, int &low, int &high) const
{
    const auto it = points.constFind(x);
    if (it == points.constEnd()) {
        low = high = x;
        return false;
    }
    low = it == points.constBegin() ? 0 : std::prev(it).key() + 1;
    const auto next = std::next(it);
    high = next == points.constEnd() ? 255 : next.key() - 1;
    return true;
}

QVariant Curve::Channel::toVariant() const
{
    QStringList pairs;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        pairs << QStringLiteral("%1,%2").arg(it.key()).arg(it.value());
    return pairs.join(QLatin1Char(','));
}

void Curve::Channel::fromVariant(const QVariant &value)
{
    const QStringList parts = value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 4 || parts.size() % 2 != 0) {
        points = defaultPoints();
        return;
    }
    points.clear();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const int x = parts.at(i).toInt();
        const int y = parts.at(i + 1).toInt();
        if (x >= 0 && x <= 255 && y >= 0 && y <= 255)
            points.insert(x, y);
    }
}

Curve::Curve()
{
    setChannelCount(4);
}

void Curve::setChannelCount(int n)
{
    FilterChannels::setCount(mChannels, n);
}

Curve::Channel *Curve::channel(int index)
{
    return FilterChannels::at(mChannels, index);
}

void Curve::reset()
{
    for (Channel &c : mChannels)
        c.reset();
}

bool Curve::isIdentity() const
{
    return FilterChannels::isIdentity(mChannels);
}

QVariant Curve::toVariant() const
{
    return FilterChannels::toVariant(mChannels);
}

void Curve::fromVariant(const QVariant &value)
{
    FilterChannels::fromVariant(mChannels, value);
}
