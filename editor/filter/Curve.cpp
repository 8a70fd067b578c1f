#include "Curve.h"

#include "FilterValueType.h"

#include <QStringList>
#include <QVariantMap>

namespace {
// One program-wide map that every default channel shares until it is written.
const QMap<int, int> &defaultPoints()
{
    static const QMap<int, int> points{{0, 0}, {255, 255}};
    return points;
}

// Registered when this library loads.
const bool registered = registerFilterValueType<Curve>(QStringLiteral("curve"), "Curve");
} // namespace

CurveChannel::CurveChannel() : points(defaultPoints())
{
}

bool CurveChannel::reset()
{
    if (isIdentity())
        return false;
    points = defaultPoints();
    return true;
}

bool CurveChannel::isIdentity() const
{
    return points == defaultPoints();
}

bool CurveChannel::findMovableRange(int x, int &low, int &high) const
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

QVariant CurveChannel::toVariant() const
{
    QStringList pairs;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        pairs << QStringLiteral("%1,%2").arg(it.key()).arg(it.value());
    return pairs.join(QLatin1Char(','));
}

void CurveChannel::fromVariant(const QVariant &value)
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
