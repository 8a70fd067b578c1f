#include "Curve.h"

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

QVariant curveToForm(const QVariant &value)
{
    return value.value<Curve>().toVariant();
}

QVariant curveFromForm(const QVariant &form)
{
    Curve curve;
    curve.fromVariant(form);
    return QVariant::fromValue(curve);
}

const bool registered = [] {
    JsonConverter::registerValueType(
        {QStringLiteral("curve"), QStringLiteral("Curve"), qRegisterMetaType<Curve>("Curve"), curveToForm, curveFromForm});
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
    mChannels.clear();
    for (int i = 0; i < n; ++i)
        mChannels.append(Channel());
}

Curve::Channel *Curve::channel(int index)
{
    if (index < 0 || index >= mChannels.size())
        return nullptr;
    return &mChannels[index];
}

void Curve::reset()
{
    for (Channel &c : mChannels)
        c.reset();
}

bool Curve::isIdentity() const
{
    for (const Channel &c : mChannels) {
        if (!c.isIdentity())
            return false;
    }
    return true;
}

QVariant Curve::toVariant() const
{
    QVariantList channels;
    for (const Channel &c : mChannels)
        channels.append(c.toVariant());
    QVariantMap map;
    map.insert(QStringLiteral("n"), mChannels.size());
    map.insert(QStringLiteral("c"), channels);
    return map;
}

void Curve::fromVariant(const QVariant &value)
{
    reset();
    const QVariantMap map = value.toMap();
    const int n = map.value(QStringLiteral("n")).toInt();
    if (n < 0 || n > 4)
        return;
    setChannelCount(n);
    const QVariant c = map.value(QStringLiteral("c"));
    if (n > 0 && c.type() == QVariant::List) {
        const QVariantList list = c.toList();
        if (list.size() == n) {
            for (int i = 0; i < n; ++i)
                mChannels[i].fromVariant(list.at(i));
        }
    }
}
