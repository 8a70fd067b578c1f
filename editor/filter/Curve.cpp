#include "Curve.h"

#include "FS.h"
#include "FilterValueType.h"
#include "MathUtil.h"
#include "SplineInterpolator.h"

#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include <cmath>

namespace {
// One program-wide map that every default channel shares until it is written.
const QMap<int, int> &defaultPoints()
{
    static const QMap<int, int> points{{0, 0}, {255, 255}};
    return points;
}

// Registered when this library loads.
const bool curveRegistered = registerFilterValueType<Curve>(QStringLiteral("curve"), "Curve");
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

bool Curve::fromAcvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reset();
        return false;
    }
    if (file.size() > kMaxAcvFileSize)
        return fromAcvData(QByteArray());
    // The size may change between the test and the read.
    const QByteArray data = file.read(kMaxAcvFileSize + 1);
    file.close();
    if (data.size() > kMaxAcvFileSize)
        return fromAcvData(QByteArray());
    return fromAcvData(data);
}

bool Curve::fromAcvData(const QByteArray &data)
{
    if (channelCount() == 4)
        reset();
    else
        setChannelCount(4);
    // Four curves of two points at least, whole words.
    if (data.size() < 44 || data.size() % 2 != 0)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const int words = data.size() / 2;
    auto word = [bytes](int i) { return int(bytes[2 * i]) << 8 | int(bytes[2 * i + 1]); };
    const int version = word(0);
    if ((version != 1 && version != 4) || word(1) < 4)
        return false;
    // The index of each curve's point count; every curve holds two points at least
    // and the fourth ends within the data.
    int countAt[4] = {2, 0, 0, 0};
    if (word(2) < 2)
        return false;
    for (int c = 1; c < 4; ++c) {
        countAt[c] = countAt[c - 1] + 1 + 2 * word(countAt[c - 1]);
        if (countAt[c] >= words || word(countAt[c]) < 2)
            return false;
    }
    if (countAt[3] + 1 + 2 * word(countAt[3]) > words)
        return false;
    for (int c = 0; c < 4; ++c) {
        QMap<int, int> &points = channel(c)->points;
        points.clear();
        const int count = word(countAt[c]);
        for (int k = 0; k < count; ++k) {
            const int output = word(countAt[c] + 1 + 2 * k);
            const int input = word(countAt[c] + 2 + 2 * k);
            points.insert(qMin(input, 255), qMin(output, 255));
        }
    }
    return true;
}

QByteArray Curve::toAcvData() const
{
    QByteArray data;
    auto put = [&data](int v) {
        data.append(char((v >> 8) & 255));
        data.append(char(v & 255));
    };
    put(4);
    put(4);
    const Channel fallback;
    for (int c = 0; c < 4; ++c) {
        const Channel *ch = channel(c);
        const QMap<int, int> &points = ch ? ch->points : fallback.points;
        put(points.size());
        for (auto it = points.cbegin(); it != points.cend(); ++it) {
            put(it.value());
            put(it.key());
        }
    }
    return data;
}

bool Curve::toAcvFile(const QString &path) const
{
    return FS::replaceFile(path, toAcvData());
}

bool Curve::curveToLut(const QMap<int, int> &points, unsigned char *table, double strength) const
{
    if (points.size() < 2)
        return false;
    SplineInterpolator spline;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        spline.add(it.key(), it.value());
    for (int i = 0; i < 256; ++i) {
        double y = spline.interpolate(i);
        if (strength != 1.0)
            y = (y - i) * strength + i;
        // Limited (NaN to 0) before the conversion; in range this changes nothing.
        y = std::isnan(y) ? 0.0 : qBound(-1.0, y, 256.0);
        table[i] = static_cast<unsigned char>(qBound(0, MathUtil::neari(y), 255));
    }
    return true;
}

Lut Curve::toLut(double strength) const
{
    unsigned char tables[4][256];
    bool have[4] = {false, false, false, false};
    for (int c = 0; c < 4; ++c) {
        const Channel *ch = channel(c);
        have[c] = ch && curveToLut(ch->points, tables[c], strength);
    }
    const unsigned char *composite = have[0] ? tables[0] : nullptr;
    if (!have[1] && !have[2] && !have[3])
        return composite ? Lut(composite, composite, composite) : Lut();
    const unsigned char *colours[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < 3; ++c) {
        if (!have[c + 1])
            continue;
        if (composite) {
            for (int i = 0; i < 256; ++i)
                tables[c + 1][i] = composite[tables[c + 1][i]];
        }
        colours[c] = tables[c + 1];
    }
    return Lut(colours[0], colours[1], colours[2]);
}
