/*
 * Shifts a channel value by combining a full-strength curve with a table of what mid-grey becomes
 * at each strength. The constructor expands the strength points into tables held by the object and
 * makes sure the shared curves exist; after that both are only read. One getValue overload applies
 * a single range and direction, and the other chains it over the three ranges, each result being
 * the input of the next step.
 */
#include "FilterColorBalanceEngine.h"

#include "Curve.h"
#include "Lut.h"

#include <QByteArray>
#include <QVector>
#include <QtGlobal>
#include <cmath>
#include <cstring>

namespace {

// Output of mid-grey at strengths 0, 10, ..., 100 for each (range, direction).
constexpr int kStrengthPoints[6][11] = {
    {128, 120, 110, 101, 91, 81, 70, 58, 47, 34, 23},      {128, 131, 134, 137, 140, 143, 146, 148, 151, 154, 156},
    {128, 122, 115, 109, 103, 97, 90, 84, 76, 71, 64},     {128, 134, 140, 146, 151, 156, 162, 167, 172, 176, 181},
    {128, 125, 122, 119, 115, 112, 109, 105, 103, 99, 97}, {128, 136, 145, 153, 163, 171, 181, 190, 202, 212, 223},
};

// Sampled rows of the full-strength curves 1 .. 5; curve 5 reaches white at 155.
struct Knot
{
    double x;
    double y;
};
// Entry i holds curve i + 1, as curve 0 comes from shadowCurveRecord. The output at 128 equals the
// last strength point of the same curve (156, 64, 181, 97, 223), which makes mid-grey follow its
// strength table exactly in getValue. Neighbouring knots need different x values, because the
// secants divide by their distance.
const QVector<Knot> kCurveKnots[5] = {
    {{0, 0}, {16, 36}, {32, 59}, {64, 96}, {96, 128}, {128, 156}, {160, 183}, {192, 209}, {224, 233}, {255, 255}},
    {{0, 0}, {16, 1}, {32, 4}, {64, 16}, {96, 36}, {128, 64}, {160, 100}, {192, 145}, {224, 197}, {255, 255}},
    {{0, 0}, {16, 55}, {32, 90}, {64, 128}, {96, 156}, {128, 181}, {160, 202}, {192, 221}, {224, 239}, {255, 255}},
    {{0, 0}, {16, 5}, {32, 14}, {64, 36}, {96, 64}, {128, 97}, {160, 132}, {192, 171}, {224, 212}, {255, 255}},
    {{0, 0}, {16, 51}, {32, 84}, {64, 136}, {96, 182}, {128, 223}, {155, 255}, {160, 255}, {192, 255}, {224, 255},
     {255, 255}},
};

// A 256-entry table through rising knots by a monotone cubic (each segment stays
// between its ends, flat where neighbouring knots are equal).
void monotoneTable(const QVector<Knot> &k, unsigned char *table)
{
    const int n = k.size();
    QVector<double> secant(n - 1), slope(n);
    for (int i = 0; i + 1 < n; ++i)
        secant[i] = (k[i + 1].y - k[i].y) / (k[i + 1].x - k[i].x);
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    // An inner knot takes the mean of its two secants, or 0 where the curve turns or runs flat, so
    // that it does not overshoot there.
    for (int i = 1; i + 1 < n; ++i)
        slope[i] = secant[i - 1] * secant[i] <= 0 ? 0.0 : (secant[i - 1] + secant[i]) / 2;
    for (int i = 0; i + 1 < n; ++i) {
        // Both ends of a flat segment get slope 0, which keeps it flat and also avoids the
        // division by a zero secant below.
        if (secant[i] == 0) {
            slope[i] = slope[i + 1] = 0;
            continue;
        }
        const double a = slope[i] / secant[i];
        const double b = slope[i + 1] / secant[i];
        const double s = a * a + b * b;
        // Slopes too steep for their secant would make the cubic leave the range between its
        // knots. Scaling the pair (a, b) back to length 3 keeps the segment monotone.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            slope[i] = t * a * secant[i];
            slope[i + 1] = t * b * secant[i];
        }
    }
    int seg = 0;
    for (int v = 0; v < 256; ++v) {
        // A value equal to a knot stays in the segment to its left, where t = 1 returns the knot's
        // own output.
        while (seg + 2 < n && v > k[seg + 1].x)
            ++seg;
        const double h = k[seg + 1].x - k[seg].x;
        const double t = (v - k[seg].x) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double y = (2 * t3 - 3 * t2 + 1) * k[seg].y + (t3 - 2 * t2 + t) * h * slope[seg]
                         + (-2 * t3 + 3 * t2) * k[seg + 1].y + (t3 - t2) * h * slope[seg + 1];
        // Truncated, so a curve that reaches a level at a knot stays below it before.
        table[v] = uchar(qBound(0, int(std::floor(y + 1e-9)), 255));
    }
}

// The shadows' negative curve: a curve record of version 4 with four curves, the
// composite through (input 192, output 122), the colour curves straight.
QByteArray shadowCurveRecord()
{
    // After version and curve count, each curve is a point count followed by pairs with the output
    // before the input, hence 122 ahead of 192.
    const quint16 words[] = {4, 4, 3, 0, 0, 122, 192, 255, 255, 2, 0, 0, 255, 255,
                             2, 0, 0, 255, 255, 2, 0, 0, 255, 255};
    QByteArray data;
    for (quint16 w : words) {
        // Each word is stored high byte first.
        data.append(char(w >> 8));
        data.append(char(w & 255));
    }
    return data;
}

struct Curves
{
    unsigned char table[6][256];

    Curves()
    {
        Curve curve;
        curve.fromAcvData(shadowCurveRecord());
        std::memcpy(table[0], curve.toLut(1.0).table(0), 256);
        // Table index d and knot index d - 1 must stay in step, since table 0 is already filled
        // from the record.
        for (int d = 1; d < 6; ++d)
            monotoneTable(kCurveKnots[d - 1], table[d]);
    }
};

const Curves &curves()
{
    static const Curves c; // built once, before any reader sees it
    return c;
}

} // namespace

FilterColorBalanceEngine::FilterColorBalanceEngine()
{
    for (int d = 0; d < 6; ++d) {
        _ColorValue points[11];
        for (int i = 0; i < 11; ++i)
            points[i] = {i * 10, kStrengthPoints[d][i]};
        makeBuf(points, mStrength[d], 100);
    }
    curves();
}

const unsigned char *FilterColorBalanceEngine::curve(int d)
{
    return curves().table[qBound(0, d, 5)];
}

void FilterColorBalanceEngine::makeBuf(const _ColorValue *points, unsigned char *buf, int len)
{
    int seg = 0;
    double slope = double(points[1].y - points[0].y) / (points[1].x - points[0].x);
    for (int s = 0; s <= len; ++s) {
        // One step per s is enough because the x values are rising integers. For the first row, s
        // = 5 gives 128 - 4 = 124, and s = 11 moves to the second segment and gives 120 - 1 = 119.
        if (s > points[seg + 1].x) {
            ++seg;
            slope = double(points[seg + 1].y - points[seg].y) / (points[seg + 1].x - points[seg].x);
        }
        buf[s] = uchar(qBound(0, points[seg].y + qRound((s - points[seg].x) * slope), 255));
    }
}

int FilterColorBalanceEngine::getValue(int shift, int value, int range) const
{
    range = qBound(0, range, 2);
    value = qBound(0, value, 255);
    shift = qBound(-100, shift, 100);
    // Even rows are negative shifts and odd rows positive ones. Shift 0 picks the odd row, but
    // with T[0] = 128 it returns the value unchanged.
    const int d = 2 * range + (shift >= 0 ? 1 : 0);
    const int n = shift < 0 ? -shift : shift;
    const unsigned char *P = curves().table[d];
    const unsigned char *T = mStrength[d];
    // At n = 100 the strength terms cancel and leave P[value]. Example: shift 50, value 64,
    // midtones gives d = 3, P[64] = 128, T[100] = 181 and T[50] = 156, so 50 x 11 / 100 + 92 =
    // 97.5, truncated to 97.
    const int out = int((n * (P[value] - value - T[100] + 128)) / 100.0 + (value + T[n] - 128));
    return qBound(0, out, 255);
}

int FilterColorBalanceEngine::getValue(const int *shifts, int value) const
{
    // Shifts of 30, -20 and 10 run as midtones -20, highlights 10, shadows 30. The steps work on
    // each other's results, so changing their order changes the output.
    int v = value;
    if (shifts[0] < 0)
        v = getValue(shifts[0], v, 0);
    if (shifts[1] < 0)
        v = getValue(shifts[1], v, 1);
    if (shifts[2] != 0)
        v = getValue(shifts[2], v, 2);
    if (shifts[1] > 0)
        v = getValue(shifts[1], v, 1);
    if (shifts[0] > 0)
        v = getValue(shifts[0], v, 0);
    return v;
}
