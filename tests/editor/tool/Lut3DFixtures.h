#pragma once

// Table files of every format written at test time, each holding a table given as
// a function of the grid point. The default table turns the channels round
// (output red = input blue, green = red, blue = green), so that a reader that mixes
// up the entry order or the channels gives other colours.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>

namespace Lut3DFixtures {

struct Rgb
{
    float r, g, b;
};
using Table = std::function<Rgb(int r, int g, int b, int n)>;

inline Rgb rotated(int r, int g, int b, int n)
{
    const float d = float(n - 1);
    return {b / d, r / d, g / d};
}

inline Rgb identity(int r, int g, int b, int n)
{
    const float d = float(n - 1);
    return {r / d, g / d, b / d};
}

inline QByteArray number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return QByteArray(buf);
}

inline QByteArray triple(const Rgb &c)
{
    return number(c.r) + ' ' + number(c.g) + ' ' + number(c.b) + '\n';
}

// Entries with red slowest and blue fastest (dat, 3dl, m3d, look) or red fastest (cube).
inline QByteArray entries(int n, const Table &table, bool redFastest,
                          const std::function<QByteArray(const Rgb &)> &line = triple)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k)
                out += redFastest ? line(table(k, j, i, n)) : line(table(i, j, k, n));
        }
    }
    return out;
}

inline QByteArray cube(int n, const Table &table = rotated, const QByteArray &size = QByteArray())
{
    return "TITLE \"fixture\"\n# comment\n\nLUT_3D_SIZE " + (size.isEmpty() ? QByteArray::number(n) : size) + "\n"
           + entries(n, table, true);
}

// A cube file with a one-dimensional table (rows given) before the three-dimensional
// one, each with its input range.
inline QByteArray cubeWithShaper(const QList<Rgb> &shaper, const QByteArray &range1D, int n, const QByteArray &range3D,
                                 const Table &table = rotated)
{
    QByteArray out = "TITLE \"shaper\"\nLUT_1D_SIZE " + QByteArray::number(shaper.size()) + "\nLUT_1D_INPUT_RANGE "
                     + range1D + "\nLUT_3D_SIZE " + QByteArray::number(n) + "\nLUT_3D_INPUT_RANGE " + range3D + "\n\n";
    for (const Rgb &c : shaper)
        out += triple(c);
    return out + entries(n, table, true);
}

inline QByteArray dat(int n, const Table &table = rotated, bool sizeLine = true)
{
    return (sizeLine ? "# dat\n3DLUTSIZE " + QByteArray::number(n) + "\n" : QByteArray("# dat\n"))
           + entries(n, table, false);
}

// Integer entries scaled by divisor, after a mesh line ending in meshLast.
inline QByteArray threeDl(int n, int meshLast, int divisor, const Table &table = rotated)
{
    QByteArray mesh;
    for (int i = 0; i < n; ++i)
        mesh += (i ? " " : "") + QByteArray::number(i == n - 1 ? meshLast : i * 64);
    auto line = [divisor](const Rgb &c) {
        return QByteArray::number(qRound(c.r * divisor)) + ' ' + QByteArray::number(qRound(c.g * divisor)) + ' '
               + QByteArray::number(qRound(c.b * divisor)) + '\n';
    };
    return "# 3dl\nMesh 4 12\n" + mesh + "\n" + entries(n, table, false, line);
}

// The form without a line of input levels: "3DMESH", "Mesh bits outputBits" (a mesh
// of 2^bits + 1 points), then the entries scaled to outputBits bits.
inline QByteArray threeDlMesh(int bits, int outputBits, const Table &table = rotated)
{
    const int n = (1 << bits) + 1;
    const int divisor = (1 << outputBits) - 1;
    auto line = [divisor](const Rgb &c) {
        return QByteArray::number(qRound(c.r * divisor)) + ' ' + QByteArray::number(qRound(c.g * divisor)) + ' '
               + QByteArray::number(qRound(c.b * divisor)) + '\n';
    };
    return "3DMESH\nMesh " + QByteArray::number(bits) + ' ' + QByteArray::number(outputBits) + "\n"
           + entries(n, table, false, line);
}

// Entries scaled to 0..range-1 in the column order given by the "values" words.
inline QByteArray m3d(int n, int count, int range, const QByteArray &values = "values r g b",
                      const Table &table = rotated)
{
    const bool swapped = values.startsWith("values b");
    auto line = [range, swapped](const Rgb &c) {
        const Rgb v = swapped ? Rgb{c.b, c.g, c.r} : c;
        return number(v.r * (range - 1)) + ' ' + number(v.g * (range - 1)) + ' ' + number(v.b * (range - 1)) + '\n';
    };
    return "# m3d\nin " + QByteArray::number(count) + "\nout " + QByteArray::number(range) + "\n" + values + "\n"
           + entries(n, table, false, line);
}

// A float as the look format writes it: its four bytes, least significant first.
inline QByteArray lookWord(float v)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &v, 4);
    QByteArray out;
    for (unsigned char c : bytes)
        out += QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    return out;
}

inline QByteArray look(int n, const Table &table = rotated, const QByteArray &size = QByteArray())
{
    auto line = [](const Rgb &c) { return "\"" + lookWord(c.b) + lookWord(c.g) + lookWord(c.r) + "\"\n"; };
    return "<?xml version=\"1.0\"?>\n<look>\n  <LUT>\n    <size>" + (size.isEmpty() ? QByteArray::number(n) : size)
           + "</size>\n    <data>\n" + entries(n, table, false, line) + "    </data>\n  </LUT>\n</look>\n";
}

} // namespace Lut3DFixtures
