/*
 * Tests 3D colour tables from file text to mapped pixels. Fixture functions build the table texts,
 * loadText writes them into the temporary folder that initTestCase prepares, and Lut3D picks its
 * reader by the file name. Loaded tables are checked entry by entry through Probe values, refused
 * ones through errorText. The lookups are then held against hand-worked weights, a
 * double-precision version and each other, and the row and kernel forms against the single lookup.
 * The random tables use fixed seeds, so a failure repeats.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "KernelShortcuts.h"
#include "Lut3D.h"
#include "Lut3DFixtures.h"
#include "Lut3DText.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lut3DFixtures;

namespace {

// One table entry and the colour expected there. The indices count grid points per input axis from
// 0 to N - 1; the colour is on the 0..1 scale and may lie outside it.
struct Probe
{
    int r, g, b;
    Rgb c;
};
using Probes = QVector<Probe>;

// The rotated table takes its red output from the blue input, green from red and blue from green,
// so a reader that mixes up axes or channels fails. Example: at(4, 0, 1, 5) expects (0.25, 1, 0).
Probe at(int r, int g, int b, int n, const Table &table = rotated)
{
    return {r, g, b, table(r, g, b, n)};
}

// The rotated table as a 3dl file stores it: quantised by the divisor.
Probe quantised(int r, int g, int b, int n, int divisor)
{
    // Example: rotated(3, 9, 12, 17) has red 12 / 16 = 0.75. With divisor 4095 that is 3071.25,
    // stored as 3071 and read back as about 0.74994.
    const Rgb c = rotated(r, g, b, n);
    auto q = [divisor](float v) { return float(qRound(v * divisor)) / float(divisor); };
    return {r, g, b, {q(c.r), q(c.g), q(c.b)}};
}

QByteArray withoutLastLine(const QByteArray &text)
{
    // The search starts one byte before the final newline and so finds the end of the line before
    // the last, which is kept. With a single line nothing is found, -1 + 1 is 0, and the result is
    // empty.
    return text.left(text.lastIndexOf('\n', text.size() - 2) + 1);
}

// The text with its n-th line (from 0) replaced.
QByteArray replaceLine(const QByteArray &text, int index, const QByteArray &line)
{
    // The index must exist. The new line may itself contain a newline and then adds lines, which
    // shifts the indices of those after it.
    QList<QByteArray> lines = text.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

// Gives the index of the first line with this beginning, or -1. Callers add 1 to reach the first
// data row, so the keyword has to be in the text.
int lineOf(const QByteArray &text, const QByteArray &start)
{
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(start))
            return i;
    }
    return -1;
}

// Alpha is 255, so the result is the same pixel premultiplied or not, and clamping to alpha means
// clamping to 255. Arguments must be 0..255; larger ones would spill into the next channel.
quint32 opaque(int r, int g, int b)
{
    return 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// Channels of a 0xAARRGGBB pixel, red first.
int channel(quint32 p, int k)
{
    // Shifts by 16, 8 and 0 for k = 0, 1 and 2; the mask removes alpha and the higher channels.
    return int(p >> (16 - 8 * k)) & 255;
}

// A table whose output is an affine function of the input: both interpolations
// reproduce it, whatever the cell, up to the final rounding.
Rgb affine(float r, float g, float b)
{
    // For inputs in 0..1 red stays within 0.1..1, green within 0.1..0.9 and blue within
    // 0.05..0.95. No output is clamped, which would break the affine form.
    return {0.1f + 0.6f * r + 0.2f * g + 0.1f * b, 0.5f + 0.3f * r - 0.4f * g + 0.1f * b, 0.05f + 0.9f * b};
}

// The tetrahedral lookup worked out in double precision straight from the table's
// entries: each input byte v sits at v x (N - 1) / 255 on its axis; the path runs
// from the lower corner along the axes in order of falling fraction. The result is
// in levels (0..255 scale, not rounded or clamped), red first.
void exactTetrahedral(const Lut3D &lut, quint32 p, double out[3])
{
    // Example with 2 points and pixel (204, 102, 51): the fractions are 0.8, 0.4 and 0.2, the path
    // is (0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 1), and the weights are 0.2, 0.4, 0.2 and 0.2.
    const int n = lut.getLutsize();
    int corner[3];
    std::pair<double, int> f[3];
    for (int k = 0; k < 3; ++k) {
        const double x = channel(p, k) * double(n - 1) / 255.0;
        // Byte 255 lands exactly on the last point, N - 1, with fraction 0.
        corner[k] = std::min(int(std::floor(x)), n - 1);
        f[k] = {x - corner[k], k};
    }
    // Each fraction travels with its axis number, which the walk below needs after the sorting.
    // Axes with equal fractions may come in either order: the corner between them has weight 0.
    std::sort(f, f + 3, [](const std::pair<double, int> &a, const std::pair<double, int> &b) { return a.first > b.first; });
    // The weights add up to 1, so a table of one constant colour gives back that colour.
    const double weights[4] = {1 - f[0].first, f[0].first - f[1].first, f[1].first - f[2].first, f[2].first};
    for (int k = 0; k < 3; ++k)
        out[k] = 0;
    for (int step = 0; step < 4; ++step) {
        // Moves one step along the next axis. On the last grid point there is no further point;
        // the step is held back, and it carries no weight because the fraction there is 0.
        if (step > 0)
            corner[f[step - 1].second] = std::min(corner[f[step - 1].second] + 1, n - 1);
        const float *e = lut.entry(corner[0], corner[1], corner[2]);
        for (int k = 0; k < 3; ++k)
            out[k] += weights[step] * double(e[k]) * 255.0;
    }
}

} // namespace

// The macro specialises a Qt template and has to stand outside the unnamed namespace. It lets the
// data tables carry this type through QFETCH.
Q_DECLARE_METATYPE(Probes)
using ColourPairs = QVector<QPair<quint32, quint32>>;
// The alias is needed for the macro: the comma inside QPair would split its argument in two.
Q_DECLARE_METATYPE(ColourPairs)

class TstLut3D : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set by initTestCase from mHolder, which owns the folder, and used by the tests as the place
    // for their files.
    QString mDir;

    // Writes a table file under the name and loads it into lut.
    bool loadText(Lut3D &lut, const QString &name, const QByteArray &text)
    {
        // Names are reused from row to row, so a later file replaces the earlier one. The name may
        // hold a folder part, as "a.cube/table" does.
        const QString path = mDir + QLatin1Char('/') + name;
        if (!LvTest::writeFile(path, text))
            qFatal("cannot write %s", qPrintable(path));
        // A file that could not be written has already ended the program, so false here means that
        // the loader refused the table.
        return lut.load(path);
    }

    void verifyEntry(const Lut3D &lut, const Probe &p, float tolerance)
    {
        const float *e = lut.entry(p.r, p.g, p.b);
        const float want[3] = {p.c.r, p.c.g, p.c.b};
        for (int k = 0; k < 3; ++k) {
            // Written as "not within" rather than "greater than", so that a NaN entry fails too:
            // every comparison with NaN is false.
            if (!(std::fabs(e[k] - want[k]) <= tolerance))
                QFAIL(qPrintable(QStringLiteral("entry (%1, %2, %3)[%4] = %5, expected %6")
                                     .arg(p.r).arg(p.g).arg(p.b).arg(k).arg(double(e[k]), 0, 'g', 9).arg(double(want[k]))));
        }
    }

    void verifyIdentity(const Lut3D &lut, int n, float tolerance)
    {
        QCOMPARE(lut.getLutsize(), n);
        for (int r = 0; r < n; ++r) {
            for (int g = 0; g < n; ++g) {
                for (int b = 0; b < n; ++b) {
                    verifyEntry(lut, at(r, g, b, n, identity), tolerance);
                    // QFAIL leaves only verifyEntry. Without this check a wrong 64-point table
                    // would report up to 262144 entries.
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        // The fuzz target's seeds are these fixtures: LV_LUT3D_SEEDS names a folder to write them to.
        const QString seeds = qEnvironmentVariable("LV_LUT3D_SEEDS");
        // Unset or empty, as in a normal run, nothing is written. The folder takes one small
        // sample per form, among them a cube with a domain and one with a shaper.
        if (!seeds.isEmpty()) {
            QVERIFY(LvTest::writeFile(seeds + "/rotated-3.cube", cube(3)));
            QVERIFY(LvTest::writeFile(seeds + "/rotated-2.dat", dat(2)));
            QVERIFY(LvTest::writeFile(seeds + "/rotated-3.3dl", threeDl(3, 4095, 4095)));
            QVERIFY(LvTest::writeFile(seeds + "/rotated-2.m3d", m3d(2, 8, 256, "values b g r")));
            QVERIFY(LvTest::writeFile(seeds + "/rotated-2.look", look(2)));
            QVERIFY(LvTest::writeFile(seeds + "/mesh-5.3dl", threeDlMesh(2, 12)));
            QVERIFY(LvTest::writeFile(seeds + "/domain-2.cube",
                                      cube(2).replace("LUT_3D_SIZE 2\n", "LUT_3D_SIZE 2\nDOMAIN_MIN 0 1 0\nDOMAIN_MAX 2 2 1\n")));
            QVERIFY(LvTest::writeFile(seeds + "/shaper-2.cube",
                                      cubeWithShaper({{0, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 1, 1}}, "0 1", 2, "0 1")));
        }
    }

    // Each row gives a file name, whose extension selects the reader, the text, whether it must
    // load, the resulting size and some entries to compare. For a refused text, size and probes
    // are not looked at.
    void readers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("size");
        QTest::addColumn<Probes>("probes");
        QTest::addColumn<float>("tolerance");
        const float t = 1e-6f;

        // dat
        QTest::newRow("dat without size line is 33 points")
            << "t.dat" << dat(33, rotated, false) << true << 33 << Probes{at(1, 2, 3, 33), at(32, 0, 31, 33)} << t;
        // The size may be hexadecimal, 0x11 = 16 + 1 = 17, but a leading zero does not make it
        // octal: 017 in the next row is 17, not 15.
        QTest::newRow("dat size 0x11 is 17") << "t.dat" << dat(17).replace("3DLUTSIZE 17", "3DLUTSIZE 0x11") << true
                                             << 17 << Probes{at(16, 0, 5, 17), at(3, 9, 12, 17)} << t;
        QTest::newRow("dat size 017 is decimal") << "t.dat" << dat(17).replace("3DLUTSIZE 17", "3DLUTSIZE 017")
                                                 << true << 17 << Probes{at(16, 0, 5, 17)} << t;
        // 68 points per axis is the limit throughout, so 69 is the first size refused.
        QTest::newRow("dat size 69 fails") << "t.dat" << QByteArray("3DLUTSIZE 69\n0 0 0\n") << false << 0 << Probes{} << t;
        // A dat table may have a single point, while the cube and look readers start at 2.
        QTest::newRow("dat size 1") << "t.dat" << QByteArray("3DLUTSIZE 1\n\n0.2 0.4 0.6\n") << true << 1
                                    << Probes{{0, 0, 0, {0.2f, 0.4f, 0.6f}}} << t;
        // The second entry, (0, 0, 1), gives only its red: green and blue stay the identity's.
        QTest::newRow("dat missing numbers keep the identity")
            << "t.dat" << replaceLine(dat(2), 3, "0.5") << true << 2
            << Probes{{0, 0, 1, {0.5f, 0, 1}}, at(1, 1, 0, 2)} << t;
        // A row with numbers missing is filled from the identity, but a whole row missing refuses
        // the file.
        QTest::newRow("dat short file fails") << "t.dat" << withoutLastLine(dat(3)) << false << 0 << Probes{} << t;
        QTest::newRow("dat nan fails") << "t.dat" << replaceLine(dat(2), 4, "0 nan 0") << false << 0 << Probes{} << t;

        // cube
        QTest::newRow("cube") << "t.cube" << cube(5) << true << 5 << Probes{at(4, 0, 1, 5), at(1, 3, 2, 5)} << t;
        // The domain maps the inputs onto the grid, before or after the size: inputs
        // below 1 all meet the first grid point; a domain of 0.5..2 puts input 1 at a
        // third of the way. The table is resampled onto the full grid.
        QTest::newRow("cube domain before the size applies")
            << "t.cube" << "DOMAIN_MIN 1 1 1\nDOMAIN_MAX 2 2 2\n" + cube(3) << true << 68
            << Probes{{67, 67, 67, {0, 0, 0}}, {30, 5, 67, {0, 0, 0}}} << t;
        // An input x meets the table at (x - 0.5) / 1.5. Input 1 gives 1/3, and the two-point
        // table turns that into 1/3 in the rotated channel. Index 20 of 67 is input 0.299, below
        // the domain, and gets the first entry.
        QTest::newRow("cube domain after the size maps the inputs")
            << "t.cube" << cube(2).replace("LUT_3D_SIZE 2\n", "LUT_3D_SIZE 2\nDOMAIN_MIN 0.5 0.5 0.5\nDOMAIN_MAX 2 2 2\n")
            << true << 68 << Probes{{67, 67, 0, {0, 1 / 3.0f, 1 / 3.0f}}, {0, 0, 67, {1 / 3.0f, 0, 0}}, {20, 0, 0, {0, 0, 0}}}
            << 1e-6f;
        // A tab is accepted as indentation before data but not between this keyword and its
        // numbers.
        QTest::newRow("cube tab after MIN fails")
            << "t.cube" << cube(2).replace("LUT_3D_SIZE 2\n", "LUT_3D_SIZE 2\nDOMAIN_MIN\t0 0 0\n") << false << 0
            << Probes{} << t;
        QTest::newRow("cube size 017 is 17") << "t.cube" << cube(17, rotated, "017") << true << 17
                                             << Probes{at(16, 0, 5, 17), at(2, 15, 9, 17)} << t;
        {
            // Signed, pointed and indented lines are data; keywords between entries are not.
            QByteArray text = cube(2);
            // In a cube file red runs fastest, so the three replaced rows are the entries (0, 0,
            // 0), (1, 0, 0) and (0, 1, 0).
            const int first = lineOf(text, "LUT_3D_SIZE") + 1;
            text = replaceLine(text, first, "-0.01 0.5 0.5");
            text = replaceLine(text, first + 1, "  +0.25 .5 -1e-3");
            // Comes last because it adds a line: the title takes the third row's place and the
            // data moves down by one. The two probes further on show that the later entries did
            // not shift.
            text = replaceLine(text, first + 2, "TITLE \"late\"\n\t0.75 0 0");
            QTest::newRow("cube signed and indented lines are data")
                << "t.cube" << text << true << 2
                << Probes{{0, 0, 0, {-0.01f, 0.5f, 0.5f}}, {1, 0, 0, {0.25f, 0.5f, -0.001f}},
                          {0, 1, 0, {0.75f, 0, 0}}, at(1, 1, 0, 2), at(1, 1, 1, 2)}
                << t;
        }
        // The carriage return after the third number must neither spoil the number nor count as a
        // fourth field.
        QTest::newRow("cube with CRLF lines") << "t.cube" << QByteArray(cube(3)).replace("\n", "\r\n") << true << 3
                                              << Probes{at(2, 0, 1, 3)} << t;
        QTest::newRow("cube size 1 fails") << "t.cube" << cube(2, rotated, "1") << false << 0 << Probes{} << t;
        QTest::newRow("cube size 69 fails") << "t.cube" << cube(2, rotated, "69") << false << 0 << Probes{} << t;
        QTest::newRow("cube without size fails") << "t.cube" << QByteArray("0 0 0\n1 1 1\n") << false << 0 << Probes{} << t;
        QTest::newRow("cube short file fails") << "t.cube" << withoutLastLine(cube(2)) << false << 0 << Probes{} << t;
        // The second data row is replaced: the keyword's line is followed by the first row, so + 2
        // is the second. Unlike dat, cube does not fill in missing numbers.
        QTest::newRow("cube two numbers fail")
            << "t.cube" << replaceLine(cube(2), lineOf(cube(2), "LUT_3D_SIZE") + 2, "0.5 0.5") << false << 0 << Probes{} << t;
        QTest::newRow("cube nan fails")
            << "t.cube" << replaceLine(cube(2), lineOf(cube(2), "LUT_3D_SIZE") + 2, "-nan 0 0") << false << 0 << Probes{} << t;
        // Both limits fit a float, but their distance, 6e38, is beyond the largest float, about
        // 3.4e38.
        QTest::newRow("cube domain too wide fails")
            << "t.cube" << cube(2).replace("LUT_3D_SIZE 2\n", "LUT_3D_SIZE 2\nDOMAIN_MIN -3e38 0 0\nDOMAIN_MAX 3e38 1 1\n")
            << false << 0 << Probes{} << t;
        // 1e39 is an ordinary number in the text and becomes infinite only as a float.
        QTest::newRow("cube overflow fails")
            << "t.cube" << replaceLine(cube(2), lineOf(cube(2), "LUT_3D_SIZE") + 2, "1e39 0 0") << false << 0 << Probes{} << t;

        // 3dl
        const float q = 1e-6f;
        // The mesh line describes the inputs in 10 bits while the entries use 12. The divisor must
        // therefore not be taken from the mesh's last value here.
        QTest::newRow("3dl mesh ending in 1023 divides by 4095")
            << "t.3dl" << threeDl(17, 1023, 4095) << true << 17
            << Probes{quantised(16, 0, 5, 17, 4095), quantised(3, 9, 12, 17, 4095)} << q;
        QTest::newRow("3dl mesh ending in 4095") << "t.3dl" << threeDl(5, 4095, 4095) << true << 5
                                                 << Probes{quantised(4, 1, 0, 5, 4095)} << q;
        // Here the entries use the same range as the mesh, up to 65535.
        QTest::newRow("3dl mesh ending in 65535 divides by it")
            << "t.3dl" << threeDl(5, 65535, 65535) << true << 5 << Probes{quantised(4, 1, 0, 5, 65535)} << q;
        {
            // Without a mesh line the first data line is taken as one.
            QByteArray text = threeDl(3, 4095, 4095);
            // Drops everything up to the end of the line that holds "Mesh" and puts a row of zeros
            // in front.
            text = "0 0 0\n" + text.mid(text.indexOf('\n', text.indexOf("Mesh")) + 1);
            // The new first row is 6 bytes long with its newline; this cuts out the line after it.
            // The three numbers of the first row then count as three input levels, giving a
            // 3-point table.
            text = text.mid(0, 6) + text.mid(text.indexOf('\n', 6) + 1);
            QTest::newRow("3dl without mesh line") << "t.3dl" << text << true << 3
                                                   << Probes{quantised(2, 1, 0, 3, 4095), quantised(0, 2, 2, 3, 4095)} << q;
        }
        // "Mesh 2" stands for 2^2 + 1 = 5 points per axis. Entries of 10 bits are off by at most
        // 0.5 / 1023, about 0.0005, hence the wider tolerance.
        QTest::newRow("3dl mesh line without levels line")
            << "t.3dl" << threeDlMesh(2, 10) << true << 5 << Probes{{4, 1, 0, {0, 1, 0.25f}}, {2, 3, 4, {1, 0.5f, 0.75f}}}
            << 1e-3f;
        // Text after the last row is accepted when it is not data; the next case shows that one
        // more row of numbers is not.
        QTest::newRow("3dl mesh line with the bit-depth and gamma trailer")
            << "t.3dl" << threeDlMesh(2, 10) + "\nLUT8\ngamma 1.0\n" << true << 5
            << Probes{{4, 1, 0, {0, 1, 0.25f}}, {2, 3, 4, {1, 0.5f, 0.75f}}} << 1e-3f;
        QTest::newRow("3dl mesh line with a row too many fails") << "t.3dl" << threeDlMesh(2, 10) + "0 0 0\n" << false << 0
                                                                 << Probes{} << t;
        QTest::newRow("3dl mesh line with a row too few fails") << "t.3dl" << withoutLastLine(threeDlMesh(2, 10)) << false
                                                                << 0 << Probes{} << t;
        // "Mesh 7" would be 2^7 + 1 = 129 points, above the limit of 68. Only the header changes,
        // so the row count does not fit it either.
        QTest::newRow("3dl mesh of 129 points fails") << "t.3dl" << threeDlMesh(2, 10).replace("Mesh 2", "Mesh 7") << false
                                                      << 0 << Probes{} << t;
        QTest::newRow("3dl mesh of one word fails") << "t.3dl" << QByteArray("1023\n0 0 0\n") << false << 0 << Probes{} << t;
        // Entries of a 3dl file are whole numbers, unlike those of the other forms.
        QTest::newRow("3dl fractions fail")
            << "t.3dl" << replaceLine(threeDl(2, 4095, 4095), 4, "0.5 0.5 0.5") << false << 0 << Probes{} << t;
        QTest::newRow("3dl short file fails") << "t.3dl" << withoutLastLine(threeDl(3, 4095, 4095)) << false << 0
                                              << Probes{} << t;

        // m3d
        const float m = 1e-5f;
        QTest::newRow("m3d 35937 entries are 33 points") << "t.m3d" << m3d(33, 35937, 256) << true << 33
                                                         << Probes{at(32, 1, 7, 33)} << m;
        // One entry more than 33^3 = 35937 no longer fits 33 points, so the size is the cube root
        // rounded up.
        QTest::newRow("m3d 35938 entries are 34 points") << "t.m3d" << m3d(34, 35938, 256) << true << 34
                                                         << Probes{at(33, 1, 7, 34)} << m;
        // The order named on the "values" line decides which column is which; the probes expect
        // the same colours as from a file in the usual order.
        QTest::newRow("m3d values b g r swaps the columns") << "t.m3d" << m3d(3, 27, 1024, "values b g r") << true << 3
                                                            << Probes{at(2, 0, 1, 3), at(0, 1, 2, 3)} << m;
        {
            // Four numbers: the first is an index.
            QByteArray text = m3d(2, 8, 256);
            // Data starts on the line after "values". With "out 256" numbers are divided by 255:
            // behind the index 0, the columns 255, 0 and 127.5 become 1, 0 and 0.5.
            const int first = lineOf(text, "values") + 1;
            text = replaceLine(text, first, "0 255 0 127.5");
            QTest::newRow("m3d four columns") << "t.mga" << text << true << 2 << Probes{{0, 0, 0, {1, 0, 0.5f}}} << m;
        }
        // The blank line takes the place of the third data row and must not be skipped.
        QTest::newRow("m3d blank data line fails")
            << "t.m3d" << replaceLine(m3d(2, 8, 256), lineOf(m3d(2, 8, 256), "values") + 3, "") << false << 0
            << Probes{} << t;
        QTest::newRow("m3d without out fails") << "t.m3d" << m3d(2, 8, 256).replace("out 256", "") << false << 0
                                               << Probes{} << t;
        QTest::newRow("m3d count 1 fails") << "t.m3d" << m3d(2, 8, 256).replace("in 8", "in 1") << false << 0
                                           << Probes{} << t;
        // 68^3 = 314432, so this is the first count that would need 69 points.
        QTest::newRow("m3d count 314433 fails") << "t.m3d" << m3d(2, 8, 256).replace("in 8", "in 314433") << false
                                                << 0 << Probes{} << t;
        QTest::newRow("m3d without values fails") << "t.m3d" << QByteArray("in 8\nout 256\n") << false << 0 << Probes{} << t;

        // look
        QTest::newRow("look") << "t.look" << look(5) << true << 5 << Probes{at(4, 0, 1, 5), at(1, 3, 2, 5)} << t;
        QTest::newRow("look quoted size") << "t.look" << look(3, rotated, "\"3\"") << true << 3 << Probes{at(2, 1, 0, 3)}
                                          << t;
        {
            // Cut after five entries: the rest keep the identity.
            QByteArray text = look(3);
            // 7 is the length of "<data>" with its newline, so data is where the first entry
            // starts.
            const int data = text.indexOf("<data>\n") + 7;
            // Each round moves past one more entry. Blue runs fastest in a look file, so the fifth
            // is (0, 1, 1); the next one, (0, 1, 2), already has to be the identity's.
            int cut = data;
            for (int i = 0; i < 5; ++i)
                cut = text.indexOf('\n', cut) + 1;
            QTest::newRow("look truncated data loads") << "t.look" << text.left(cut) << true << 3
                                                       << Probes{at(0, 1, 1, 3), at(0, 1, 2, 3, identity), at(2, 2, 2, 3, identity)}
                                                       << t;
        }
        // Only this form limits its entries on loading: 2 becomes 1 and -1 becomes 0. A cube keeps
        // such values and the lookup clamps them.
        QTest::newRow("look values are limited to 0..1")
            << "t.look" << look(2, [](int, int, int, int) { return Rgb{2.0f, -1.0f, 0.5f}; }) << true << 2
            << Probes{{1, 0, 1, {1, 0, 0.5f}}} << t;
        // Limiting to 0..1 must not swallow a NaN; the file is refused.
        QTest::newRow("look nan fails") << "t.look" << look(2, [](int, int, int, int) { return Rgb{NAN, 0, 0}; })
                                        << false << 0 << Probes{} << t;
        QTest::newRow("look size 69 fails") << "t.look" << look(2, rotated, "69") << false << 0 << Probes{} << t;
        QTest::newRow("look without data fails") << "t.look" << look(2).replace("<data>", "<info>") << false << 0
                                                 << Probes{} << t;
    }
    void readers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, size);
        QFETCH(Probes, probes);
        QFETCH(float, tolerance);
        Lut3D lut;
        // One comparison covers both kinds of row: a text that should fail but loads is reported
        // as well.
        QCOMPARE(loadText(lut, name, text), ok);
        // Every refusal says why; a table taken says nothing.
        QVERIFY2(lut.errorText().isEmpty() == ok, qPrintable(lut.errorText()));
        if (!ok)
            return;
        QCOMPARE(lut.getLutsize(), size);
        // The scale turns a byte into a grid position: with 33 points it is 32 / 255, so byte 255
        // lands on point 32.
        QCOMPARE(lut.getScale(), (size - 1) / 255.0);
        for (const Probe &p : probes)
            verifyEntry(lut, p, tolerance);
    }

    // Forms other programs write, through the lookup: a pixel in, the pixel out
    // within one level; a refused file says why.
    void formsOfOtherPrograms_data()
    {
        // Rows with no pairs are those that must be refused; "explained" is true for exactly
        // these.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ColourPairs>("pairs");
        QTest::addColumn<bool>("explained");
        // Red and blue outputs run up to 2. With the domains 0..2 for red, 1..2 for green and 0..1
        // for blue, input 129 gives red 129 again, green 0, being below its domain, and blue 258,
        // clamped to 255.
        auto doubled = [](int r, int g, int b, int n) {
            const float d = float(n - 1);
            return Rgb{2 * r / d, g / d, 2 * b / d};
        };
        QTest::newRow("cube domain maps the input, outputs as written")
            << "d.cube"
            << "DOMAIN_MIN 0 1 0\nDOMAIN_MAX 2 2 1\nLUT_3D_SIZE 2\n" + entries(2, doubled, true)
            << ColourPairs{{opaque(129, 129, 129), opaque(129, 0, 255)}, {opaque(0, 255, 0), opaque(0, 0, 0)},
                           {opaque(255, 255, 255), opaque(255, 0, 255)}}
            << false;
        // The shaper bends the input before the table sees it: 0.5 becomes 0.25. Input (128, 0,
        // 255) is shaped to about (0.25, 0, 1), and the rotated table makes (255, 64, 0) of it.
        const QList<Rgb> bend{{0, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 1, 1}};
        QTest::newRow("cube shaper before the table")
            << "s.cube" << cubeWithShaper(bend, "0 1", 2, "0 1")
            << ColourPairs{{opaque(0, 0, 0), opaque(0, 0, 0)}, {opaque(128, 0, 255), opaque(255, 64, 0)},
                           {opaque(255, 255, 255), opaque(255, 255, 255)}}
            << false;
        // Red 1 lies halfway in the shaper's range 0..2 and becomes 0.25; that is halfway in the
        // table's range 0..0.5, so it meets the table at 0.5 and comes out as green 128.
        QTest::newRow("cube shaper and both input ranges")
            << "r.cube" << cubeWithShaper(bend, "0 2", 2, "0 0.5")
            << ColourPairs{{opaque(255, 0, 0), opaque(0, 128, 0)}, {opaque(0, 0, 0), opaque(0, 0, 0)}} << false;
        // Without a 3D part each channel follows its own column: red falls from 1 to 0, green
        // stays 1 and blue rises from 0 to 1.
        QTest::newRow("cube one-dimensional table alone")
            << "o.cube" << QByteArray("LUT_1D_SIZE 2\n1 1 0\n0 1 1\n")
            << ColourPairs{{opaque(0, 0, 0), opaque(255, 255, 0)}, {opaque(255, 64, 255), opaque(0, 255, 255)}} << false;
        // The range 1..1 has no width, and scaling an input to it would divide by zero.
        QTest::newRow("cube empty input range is refused")
            << "e.cube" << cubeWithShaper(bend, "0 1", 2, "1 1") << ColourPairs{} << true;
        QTest::newRow("cube shaper of one row is refused")
            << "e.cube" << cubeWithShaper({{0, 0, 0}}, "0 1", 2, "0 1") << ColourPairs{} << true;
        // "Mesh 3" asks for 9 points, which is 729 rows, but the text has the 125 rows of a
        // 5-point mesh.
        QTest::newRow("3dl mesh rows short of the mesh are refused")
            << "m.3dl" << threeDlMesh(2, 12).replace("Mesh 2", "Mesh 3") << ColourPairs{} << true;
    }
    void formsOfOtherPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(ColourPairs, pairs);
        QFETCH(bool, explained);
        Lut3D lut;
        // A row without pairs must fail to load, one with pairs must load.
        QCOMPARE(loadText(lut, name, text), !pairs.isEmpty());
        QCOMPARE(!lut.errorText().isEmpty(), explained);
        for (const auto &pair : pairs) {
            const quint32 got = lut.getValue(pair.first);
            for (int k = 0; k < 3; ++k) {
                // One level of difference is allowed, as inputs such as 128 / 255 are not exactly
                // one half.
                if (std::abs(channel(got, k) - channel(pair.second, k)) > 1)
                    QFAIL(qPrintable(QStringLiteral("%1 gives %2, expected %3")
                                         .arg(pair.first, 8, 16, QLatin1Char('0'))
                                         .arg(got, 8, 16, QLatin1Char('0'))
                                         .arg(pair.second, 8, 16, QLatin1Char('0'))));
            }
        }
    }

    // A 33-point identity mesh of 12 bits without a line of input levels maps
    // every colour to itself.
    void identityMeshWithoutLevelsLine()
    {
        Lut3D lut;
        // "Mesh 5" gives 2^5 + 1 = 33 points.
        QVERIFY(loadText(lut, "identity.3dl", threeDlMesh(5, 12, identity)));
        QCOMPARE(lut.getLutsize(), 33);
        // One row holds all green and blue values for one red, green in the high byte of the
        // index. 256 such rows cover all 16.7 million colours through the row lookup.
        QVector<quint32> row(256 * 256);
        QVector<quint32> out(row.size());
        int worst = 0;
        for (int r = 0; r < 256; ++r) {
            for (int i = 0; i < row.size(); ++i)
                row[i] = opaque(r, i >> 8, i & 255);
            lut.getValues(row.constData(), out.data(), row.size());
            for (int i = 0; i < row.size(); ++i) {
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(channel(out[i], k) - channel(row[i], k)));
            }
        }
        // Storing the entries in 12 bits shifts them by up to 0.5 / 4095, about 0.03 of a level.
        // That can tip a rounding by one level but not by two.
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }

    void loadChoosesByExtension()
    {
        Lut3D lut;
        // The extension is compared without regard to case.
        QVERIFY(loadText(lut, "TABLE.CUBE", cube(3)));
        QCOMPARE(lut.getLutsize(), 3);
        // The extension is taken from the whole path: here "cube/table". Each refusal
        // names what is wrong; a table taken after them leaves no reason behind.
        QVERIFY(!loadText(lut, "a.cube/table", cube(3)));
        QVERIFY2(lut.errorText().contains("\"cube/table\""), qPrintable(lut.errorText()));
        QVERIFY(!loadText(lut, "noextension", cube(3)));
        QVERIFY2(lut.errorText().contains("extension"), qPrintable(lut.errorText()));
        QVERIFY(!loadText(lut, "t.txt", cube(3)));
        QVERIFY2(lut.errorText().contains("\"txt\""), qPrintable(lut.errorText()));
        QVERIFY(!lut.load(QString()));
        QVERIFY(!lut.errorText().isEmpty());
        QVERIFY(!lut.load(mDir + "/missing.cube"));
        // A file that cannot be opened is explained in the system's own words for the error.
        QVERIFY2(lut.errorText().contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(lut.errorText()));
        // The same object is used again after several refusals, and its error text must be empty
        // once more.
        QVERIFY(loadText(lut, "again.cube", cube(2)));
        QCOMPARE(lut.errorText(), QString());
    }

    // A refused table says where it goes wrong, in every form.
    void refusalsSayWhy_data()
    {
        // The reasons are compared word for word, so a change to a message in the loader needs the
        // same change here.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cube of no size") << "t.cube" << QByteArray("not a table\n")
                                         << "the file names no LUT_3D_SIZE or LUT_1D_SIZE";
        QTest::newRow("cube size 69") << "t.cube" << cube(2, rotated, "69") << "LUT_3D_SIZE 69 is outside 2..68";
        const QByteArray rows = entries(2, rotated, true);
        // Finds the end of the fifth row: each round moves to just behind the next newline.
        int fifth = 0;
        for (int i = 0; i < 5; ++i)
            fifth = rows.indexOf('\n', fifth) + 1;
        QTest::newRow("cube cut after five rows") << "t.cube" << "LUT_3D_SIZE 2\n" + rows.left(fifth)
                                                  << "the file ends after 5 of the 8 rows";
        QTest::newRow("cube row of two numbers") << "t.cube" << QByteArray("LUT_3D_SIZE 2\n0 0\n")
                                                 << "row 1 is not three numbers";
        // The lower limit in the message is 1 for dat and 2 for cube.
        QTest::newRow("dat size 69") << "t.dat" << QByteArray("3DLUTSIZE 69\n0 0 0\n") << "3DLUTSIZE 69 is outside 1..68";
        QTest::newRow("dat cut after three entries")
            << "t.dat" << QByteArray("3DLUTSIZE 2\n0 0 0\n1 0 0\n0 1 0\n") << "the file ends after 3 of the 8 entries";
        QTest::newRow("3dl levels line of one") << "t.3dl" << QByteArray("0\n0 0 0\n")
                                                << "the line of input levels holds 1 of them; a table takes 2..68";
        // Two input levels mean 2 points per axis and 8 rows, of which the text has 2.
        QTest::newRow("3dl cut after two rows") << "t.3dl" << QByteArray("0 4095\n0 0 0\n0 0 4095\n")
                                                << "the file ends after 2 of the 8 rows";
        QTest::newRow("m3d without values") << "t.m3d" << QByteArray("in 8\nout 256\n")
                                            << "the file has no \"values\" line";
        QTest::newRow("m3d count 1") << "t.m3d" << m3d(2, 8, 256).replace("in 8", "in 1")
                                     << "\"in\" 1 is outside 2..314432";
        QTest::newRow("look size 69") << "t.look" << look(2, rotated, "69") << "<size> 69 is outside 2..68";
        QTest::newRow("look without data") << "t.look" << look(2).replace("<data>", "<info>") << "the file has no <data>";
    }
    void refusalsSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        Lut3D lut;
        QVERIFY(!loadText(lut, name, text));
        QCOMPARE(lut.errorText(), reason);
    }

    void loadReadsOnlyRegularFilesWithinTheCap()
    {
        Lut3D lut;
        QVERIFY(QDir(mDir).mkpath("folder.cube"));
        // The folder has a valid extension, so the refusal must come from the kind of file and not
        // from its name.
        QVERIFY(!lut.load(mDir + "/folder.cube"));
        QCOMPARE(lut.errorText(), QString("it is not a regular file"));
        // A named pipe with no writer would block the reading thread.
        const QString fifo = mDir + "/pipe.cube";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The kind of file has to be found out before any read that waits for data; otherwise this
        // call would hang the test.
        QVERIFY(!lut.load(fifo));
        QCOMPARE(lut.errorText(), QString("it is not a regular file"));
        // A valid table padded past 64 MiB (a sparse file) is not read.
        const QString large = mDir + "/large.cube";
        QVERIFY(LvTest::writeFile(large, cube(2)));
        {
            QFile file(large);
            // The table itself is valid and only its size is wrong. Growing the file appends zero
            // bytes, which a sparse file need not store.
            QVERIFY(file.resize(Lut3D::kMaxFileBytes + 1));
        }
        QVERIFY(!lut.load(large));
        QCOMPARE(lut.errorText(), QString("the file is larger than 64 MiB"));
        // Exactly at the cap the file is still read, and the zero bytes behind the last row must
        // not spoil it.
        QVERIFY(QFile(large).resize(Lut3D::kMaxFileBytes));
        QVERIFY(lut.load(large));
    }

    void writeCubeRoundTrip()
    {
        Lut3D lut;
        lut.reset(64);
        const QString path = mDir + "/identity.cube";
        // The table has 64 points and the file 32, so writing resamples it. The object itself need
        // not be resized first.
        QVERIFY(lut.writeCube(path, 32));
        const QList<QByteArray> lines = LvTest::readFile(path).split('\n');
        // Four header lines, 32^3 = 32768 rows, and the empty piece that split leaves behind the
        // final newline.
        QCOMPARE(lines.size(), 4 + 32768 + 1);
        QCOMPARE(lines.at(0), QByteArray("# Created by LumivandraX"));
        QCOMPARE(lines.at(1), QByteArray("DOMAIN_MIN 0.0"));
        QCOMPARE(lines.at(2), QByteArray("DOMAIN_MAX 1.0"));
        QCOMPARE(lines.at(3), QByteArray("LUT_3D_SIZE 32"));
        // The second row has red at point 1 of 31, 1 / 31 = 0.0322581, which also shows that red
        // runs fastest.
        QCOMPARE(lines.at(4 + 1), QByteArray("0.0322581 0 0"));
        QVERIFY(lines.last().isEmpty());
        Lut3D back;
        QVERIFY(back.load(path));
        // The size read back is 32 and not 68: the written domain 0..1 changes nothing, so the
        // loader does not resample. Six printed digits keep the values within 1e-6.
        verifyIdentity(back, 32, 1e-6f);
    }

    void writeCubeText()
    {
        // Every value printed as %g prints it, red fastest.
        Lut3D lut;
        // The first and last rows carry the special values: a small exponent form, a rounded
        // fraction and 1.2, above the usual range. The other rows are plain corners that show the
        // order.
        QVERIFY(loadText(lut, "in.cube", "LUT_3D_SIZE 2\n1e-05 0.5 0.0322581\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n"
                                         "1 1 1.2\n"));
        const QString path = mDir + "/out.cube";
        QVERIFY(lut.writeCube(path, 2));
        QCOMPARE(LvTest::readFile(path),
                 QByteArray("# Created by LumivandraX\nDOMAIN_MIN 0.0\nDOMAIN_MAX 1.0\nLUT_3D_SIZE 2\n"
                            "1e-05 0.5 0.0322581\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1.2\n"));
        // Values are not limited in a 3dl file either, and red is slowest there.
        QVERIFY(lut.write3dl(path, 2));
        QCOMPARE(LvTest::readFile(path), QByteArray("# Created by LumivandraX\n0 1023\n0 2048 132\n0 0 4095\n"
                                                    "0 4095 0\n0 4095 4095\n4095 0 0\n4095 0 4095\n4095 4095 0\n"
                                                    "4095 4095 4914\n"));
    }

    void write3dlRoundTrip()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "in.cube", cube(33)));
        const QString path = mDir + "/out.3dl";
        // From 33 to 17 points, every second point is taken over, so no interpolation error is
        // added to the rounding.
        QVERIFY(lut.write3dl(path, 17));
        const QList<QByteArray> lines = LvTest::readFile(path).split('\n');
        QCOMPARE(lines.size(), 2 + 17 * 17 * 17 + 1);
        // The input levels are i x 1023 / 16, rounded with halves up: level 8 is 511.5 and written
        // as 512, level 9 is 575.4 and written as 575.
        QCOMPARE(lines.at(1), QByteArray("0 64 128 192 256 320 384 448 512 575 639 703 767 831 895 959 1023"));
        Lut3D back;
        QVERIFY(back.load(path));
        QCOMPARE(back.getLutsize(), 17);
        for (int r = 0; r < 17; ++r) {
            for (int g = 0; g < 17; ++g) {
                for (int b = 0; b < 17; ++b)
                    verifyEntry(back, at(r, g, b, 17), 0.5f / 4095 + 1e-6f);
            }
        }
    }

    void writeFailures()
    {
        Lut3D lut;
        lut.reset(5);
        // Sizes 1 and 69 lie just outside 2..68. They must be refused before a file is created.
        QVERIFY(!lut.writeCube(mDir + "/small.cube", 1));
        QVERIFY(!lut.write3dl(mDir + "/big.3dl", 69));
        QVERIFY(!QFile::exists(mDir + "/small.cube"));
        QVERIFY(!QFile::exists(mDir + "/big.3dl"));
        // A folder nobody may write into: a read-only one, or for the super-user the
        // root of /proc.
        QString folder = "/proc";
        // File permissions do not stop the super-user, so the read-only folder would accept the
        // file there.
        if (::geteuid() != 0) {
            folder = mDir + "/readonly";
            QVERIFY(QDir(mDir).mkpath("readonly"));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        for (const QString &name : {QStringLiteral("t.cube"), QStringLiteral("t.3dl")}) {
            const QString path = folder + QLatin1Char('/') + name;
            QVERIFY(name.endsWith("cube") ? !lut.writeCube(path, 5) : !lut.write3dl(path, 5));
            QVERIFY(!QFile::exists(path));
            // Besides the target, names with a further suffix are searched, so a temporary file
            // left behind by a failed write is found too.
            QCOMPARE(QDir(folder).entryList({"*.cube", "*.3dl", "*.cube.*", "*.3dl.*"}, QDir::Files), QStringList());
        }
    }

    void identityKeepsOpaquePixels_data()
    {
        QTest::addColumn<int>("size");
        for (int n : {2, 3, 17, 33, 64, 68})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void identityKeepsOpaquePixels()
    {
        QFETCH(int, size);
        Lut3D lut;
        // reset makes an identity table, for which both interpolations must return the pixel
        // unchanged, without even one level of rounding error.
        lut.reset(size);
        // The first pixel that changes, as text; empty when none does.
        auto firstChange = [&lut](const QVector<quint32> &pixels) {
            for (quint32 p : pixels) {
                if (lut.getValue(p) != p || lut.getLinearValue(p) != p)
                    return QStringLiteral("%1 gives %2 and %3")
                        .arg(p, 0, 16).arg(lut.getValue(p), 0, 16).arg(lut.getLinearValue(p), 0, 16);
            }
            return QString();
        };
        QVector<quint32> pixels;
        // The steps 3 and 5 both divide 255, so the sample includes the highest red and green.
        // Blue takes all its values: 86 x 52 x 256 pixels.
        for (int r = 0; r < 256; r += 3) {
            for (int g = 0; g < 256; g += 5) {
                for (int b = 0; b < 256; ++b)
                    pixels.append(opaque(r, g, b));
            }
        }
        // Adds all red and green bytes, which the steps above leave out, along one line through
        // the cube.
        for (int v = 0; v < 256; ++v)
            pixels.append(opaque(v, 255 - v, v));
        const QString change = firstChange(pixels);
        QVERIFY2(change.isEmpty(), qPrintable(change));
    }

    void channelsStayWithinZeroAndAlpha()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "high.cube", cube(2, [](int, int, int, int) { return Rgb{1.2f, 1.2f, 1.2f}; })));
        // 1.2 x 255 is 306, above any byte, and must be clamped, not wrapped round.
        QCOMPARE(lut.getValue(0xff123456u), 0xffffffffu);
        QCOMPARE(lut.getLinearValue(0xff123456u), 0xffffffffu);
        QCOMPARE(lut.getNearestValue(0xff123456u), 0xffffffffu);
        // The pixel is premultiplied, so the upper limit is its alpha, 0x80, and not 255. With
        // alpha 0 below, the colour must be 0 whatever the table holds.
        QCOMPARE(lut.getValue(0x80402010u), 0x80808080u);
        QCOMPARE(lut.getValue(0x00000000u), 0x00000000u);
        QVERIFY(loadText(lut, "low.cube", cube(2, [](int, int, int, int) { return Rgb{-0.3f, -0.3f, 0.5f}; })));
        // -0.3 is clamped to 0; 0.5 x 255 = 127.5 is rounded up to 128, hex 80.
        QCOMPARE(lut.getValue(0xff123456u), 0xff000080u);
        QCOMPARE(lut.getLinearValue(0xff123456u), 0xff000080u);
        QCOMPARE(lut.getNearestValue(0xff123456u), 0xff000080u);
        // Any table, any premultiplied pixel: no colour above its alpha.
        QVERIFY(loadText(lut, "rotated.cube", cube(9)));
        const QImage pixels = KernelHarness::randomPremultiplied(200, 50, 7);
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const quint32 p = pixels.pixel(x, y);
                for (quint32 out : {lut.getValue(p), lut.getLinearValue(p), lut.getNearestValue(p)}) {
                    QCOMPARE(out >> 24, p >> 24);
                    for (int k = 0; k < 3; ++k)
                        QVERIFY(quint32(channel(out, k)) <= (p >> 24));
                }
            }
        }
    }

    void interpolationReproducesAffineTables_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
        QTest::newRow("17") << 17;
    }
    void interpolationReproducesAffineTables()
    {
        QFETCH(int, size);
        Lut3D lut;
        auto table = [](int r, int g, int b, int n) {
            // Converts the index to its 0..1 position, so that all sizes sample the same function.
            const float d = float(n - 1);
            return affine(r / d, g / d, b / d);
        };
        QVERIFY(loadText(lut, "affine.cube", cube(size, table)));
        QRandomGenerator rng(size);
        for (int i = 0; i < 20000; ++i) {
            const quint32 p = 0xff000000u | (rng.generate() & 0xffffffu);
            // Evaluates the function directly at the pixel, without a table, as the value to
            // expect.
            const Rgb want = affine(channel(p, 0) / 255.0f, channel(p, 1) / 255.0f, channel(p, 2) / 255.0f);
            const float w[3] = {want.r, want.g, want.b};
            for (quint32 out : {lut.getValue(p), lut.getLinearValue(p)}) {
                for (int k = 0; k < 3; ++k)
                    QVERIFY2(std::abs(channel(out, k) - w[k] * 255.0f) <= 0.51f,
                             qPrintable(QStringLiteral("%1 -> %2").arg(p, 0, 16).arg(out, 0, 16)));
            }
        }
    }

    // A 2-point table whose red output is 1 at one corner and 0 at the others gives
    // that corner's weight: tetrahedral weights follow the path from (0, 0, 0) to
    // (1, 1, 1) along the axes in order of falling fraction, trilinear weights are
    // the products of the fractions.
    void cornerWeights_data()
    {
        // Example: 4 + 2 = 6 stands for the point with red 1, green 1 and blue 0.
        QTest::addColumn<int>("corner"); // bits: red 4, green 2, blue 1
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<int>("tetrahedral");
        QTest::addColumn<int>("trilinear");
        // Fractions 0.8, 0.4, 0.2: path red, green, blue.
        const quint32 a = opaque(204, 102, 51);
        // For pixel A, corner 100 has the tetrahedral weight 0.8 - 0.4 = 0.4, level 102, and the
        // trilinear weight 0.8 x 0.6 x 0.8 = 0.384, level 98. Corners off the path, such as 010,
        // get 0 from the tetrahedral lookup but not from the trilinear one.
        QTest::newRow("A 000") << 0 << a << 51 << 24;
        QTest::newRow("A 100") << 4 << a << 102 << 98;
        QTest::newRow("A 110") << 6 << a << 51 << 65;
        QTest::newRow("A 111") << 7 << a << 51 << 16;
        QTest::newRow("A 010") << 2 << a << 0 << 16;
        QTest::newRow("A 001") << 1 << a << 0 << 6;
        QTest::newRow("A 101") << 5 << a << 0 << 24;
        QTest::newRow("A 011") << 3 << a << 0 << 4;
        // Fractions 0.2, 0.8, 0.4: path green, blue, red.
        const quint32 b = opaque(51, 204, 102);
        QTest::newRow("B 010") << 2 << b << 102 << 98;
        QTest::newRow("B 011") << 3 << b << 51 << 65;
        QTest::newRow("B 100") << 4 << b << 0 << 6;
        QTest::newRow("B 110") << 6 << b << 0 << 24;
        // Fractions 0.4, 0.2, 0.8: path blue, red, green.
        const quint32 c = opaque(102, 51, 204);
        QTest::newRow("C 001") << 1 << c << 102 << 98;
        QTest::newRow("C 101") << 5 << c << 51 << 65;
        QTest::newRow("C 011") << 3 << c << 0 << 24;
    }
    void cornerWeights()
    {
        QFETCH(int, corner);
        QFETCH(quint32, pixel);
        QFETCH(int, tetrahedral);
        QFETCH(int, trilinear);
        Lut3D lut;
        auto table = [corner](int r, int g, int b, int) {
            // Uses the same bit order as the corner column, so exactly one of the 8 entries is 1.
            return Rgb{(r * 4 + g * 2 + b) == corner ? 1.0f : 0.0f, 0, 0};
        };
        QVERIFY(loadText(lut, "corner.cube", cube(2, table)));
        QCOMPARE(channel(lut.getValue(pixel), 0), tetrahedral);
        QCOMPARE(channel(lut.getLinearValue(pixel), 0), trilinear);
    }

    void lookupsAgreeOnGridPoints()
    {
        // 18 points: every 15th byte lies on the grid. Values in 1024ths round the
        // same way in single and double precision.
        QRandomGenerator rng(18);
        // The colours are drawn beforehand and looked up by index, so an entry keeps its colour
        // whatever order the fixture asks in.
        QVector<Rgb> values;
        auto value = [&rng] { return float(rng.bounded(1025)) / 1024; };
        for (int i = 0; i < 18 * 18 * 18; ++i)
            values.append({value(), value(), value()});
        Lut3D lut;
        QVERIFY(loadText(lut, "random.cube",
                         cube(18, [&values](int r, int g, int b, int) { return values[(r * 18 + g) * 18 + b]; })));
        // 18 points have 17 intervals, and 255 / 17 = 15. On the points themselves there is
        // nothing to interpolate, so all three lookups must return the same entry with the same
        // rounding.
        for (int r = 0; r < 256; r += 15) {
            for (int g = 0; g < 256; g += 15) {
                for (int b = 0; b < 256; b += 15) {
                    const quint32 p = opaque(r, g, b);
                    QCOMPARE(lut.getValue(p), lut.getLinearValue(p));
                    QCOMPARE(lut.getNearestValue(p), lut.getLinearValue(p));
                }
            }
        }
    }

    void nearestTakesTheClosestPoint()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "rotated.cube", cube(2)));
        // Red 127 lies just below the middle, 128 just above it.
        QCOMPARE(lut.getNearestValue(opaque(127, 0, 0)), 0xff000000u);
        // The nearest point is red 1, and the rotated table sends red to green. In the next line
        // green 200 goes up to 1 and blue 60 down to 0, and green comes out as blue.
        QCOMPARE(lut.getNearestValue(opaque(128, 0, 0)), 0xff00ff00u);
        QCOMPARE(lut.getNearestValue(opaque(0, 200, 60)), 0xff0000ffu);
    }

    void haldImages()
    {
        const QImage hald = Lut3D::generateHaldImage();
        QCOMPARE(hald.size(), QSize(512, 512));
        QCOMPARE(hald.format(), QImage::Format_ARGB32_Premultiplied);
        // 512 x 512 pixels are exactly the 64^3 = 262144 entries of a 64-point table. One row less
        // is refused.
        QVERIFY(Lut3D::isHaldImageSize(hald));
        QVERIFY(!Lut3D::isHaldImageSize(QImage(512, 511, QImage::Format_RGB32)));
        // Grid point (10, 20, 30) is pixel 30 * 4096 + 20 * 64 + 10 = (266, 242).
        QCOMPARE(hald.pixel(266, 242), 0xff285179u);
        QCOMPARE(hald.pixel(0, 0), 0xff000000u);
        QCOMPARE(hald.pixel(511, 511), 0xffffffffu);

        Lut3D lut;
        // False means that the image equals the plain Hald image; the 64-point table is set all
        // the same, as the next check shows.
        QVERIFY(!lut.loadFromHaldimage(hald));
        verifyIdentity(lut, 64, 1.0f / 255);
        QCOMPARE(lut.getScale(), 63 / 255.0);
        // Any other 32-bit layout gives the same table.
        QVERIFY(!lut.loadFromHaldimage(hald.convertToFormat(QImage::Format_RGB888)));

        QImage edited = hald;
        // Blue drops by one level, from 121 to 120. The smallest possible edit of one pixel must
        // already count as a change and reach its entry.
        edited.setPixel(266, 242, 0xff285178u);
        QVERIFY(lut.loadFromHaldimage(edited));
        verifyEntry(lut, {10, 20, 30, {40 / 255.0f, 81 / 255.0f, 120 / 255.0f}}, 1e-7f);
        // Alpha is not compared.
        edited = hald;
        edited.setPixel(266, 242, 0x80285179u);
        QVERIFY(!lut.loadFromHaldimage(edited));

        // A processed Hald image carries its processing to every pixel.
        edited = hald;
        // Turns each colour into 255 minus itself. That is an affine function, so pixels between
        // the grid points are inverted too, up to rounding.
        edited.invertPixels();
        QVERIFY(lut.loadFromHaldimage(edited));
        for (quint32 p : {opaque(0, 0, 0), opaque(13, 200, 77), opaque(255, 128, 1)}) {
            const quint32 out = lut.getValue(p);
            for (int k = 0; k < 3; ++k)
                QVERIFY(std::abs(channel(out, k) - (255 - channel(p, k))) <= 1);
        }

        // An image of the wrong size returns false and also replaces the inverted table with the
        // identity.
        QVERIFY(!lut.loadFromHaldimage(QImage(64, 64, QImage::Format_ARGB32_Premultiplied)));
        verifyIdentity(lut, 64, 1e-6f);
    }

    void sizesAreLimited()
    {
        Lut3D lut;
        // A new object has no points until it is loaded or sized.
        QCOMPARE(lut.getLutsize(), 0);
        lut.reset(1);
        // reset brings a size into 2..68, while setLutsize below goes down to 1.
        QCOMPARE(lut.getLutsize(), 2);
        lut.reset(1000);
        QCOMPARE(lut.getLutsize(), 68);
        lut.setLutsize(0);
        QCOMPARE(lut.getLutsize(), 1);
        lut.setLutsize(500);
        QCOMPARE(lut.getLutsize(), 68);
        QCOMPARE(lut.getScale(), 67 / 255.0);
        QCOMPARE(lut.getValue(0xffffffffu), 0xffffffffu);
    }

    void resizeResamples()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "rotated.cube", cube(3)));
        // From 3 to 5 points, new index i lies at i / 2 on the old axis: (2, 0, 4) is the old
        // point (1, 0, 2).
        lut.resize(5);
        QCOMPARE(lut.getLutsize(), 5);
        // Old grid points stay where they were; those between are their means.
        verifyEntry(lut, {2, 0, 4, rotated(1, 0, 2, 3)}, 1e-7f);
        verifyEntry(lut, {4, 4, 4, rotated(2, 2, 2, 3)}, 1e-7f);
        // Index 1 is halfway between old points 0 and 1, whose green values are 0 and 0.5, so
        // green is 0.25.
        verifyEntry(lut, {1, 0, 0, {0, 0.25f, 0}}, 1e-7f);
        // Unlike reset, resize ignores a size out of range and keeps the table as it is.
        lut.resize(69);
        lut.resize(1);
        QCOMPARE(lut.getLutsize(), 5);

        lut.reset(33);
        lut.resize(68);
        verifyIdentity(lut, 68, 1e-6f);
    }

    void negativeInverts()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "rotated.cube", cube(3)));
        lut.negative();
        const Rgb c = rotated(1, 2, 0, 3);
        verifyEntry(lut, {1, 2, 0, {1 - c.r, 1 - c.g, 1 - c.b}}, 1e-7f);
        QVERIFY(loadText(lut, "one.dat", "3DLUTSIZE 1\n0.25 0.5 0.75\n"));
        // A table of a single point is left as it is, hence the tolerance of 0 against the loaded
        // values.
        lut.negative();
        verifyEntry(lut, {0, 0, 0, {0.25f, 0.5f, 0.75f}}, 0);
    }

    void hexDigits()
    {
        char v = 99;
        QVERIFY(hexasciitoint(v, '0') && v == 0);
        QVERIFY(hexasciitoint(v, '9') && v == 9);
        QVERIFY(hexasciitoint(v, 'A') && v == 10);
        QVERIFY(hexasciitoint(v, 'f') && v == 15);
        // A character that is not a digit sets the value to 0 and returns false. hexasciitofloat,
        // further down, leaves its target untouched when it fails.
        QVERIFY(!hexasciitoint(v, 'g') && v == 0);
        QVERIFY(!hexasciitoint(v, ' ') && v == 0);
        float f = 7;
        // The eight digits are the float's four bytes, lowest first: "0000803F" is the bit pattern
        // 3F800000, which is 1.
        QVERIFY(hexasciitofloat(f, "0000803F") && f == 1.0f);
        QVERIFY(hexasciitofloat(f, "000000bf") && f == -0.5f);
        QVERIFY(!hexasciitofloat(f, "0000803G") && f == -0.5f);
        QVERIFY(!hexasciitofloat(f, "0000") && f == -0.5f);
    }

    void numbersReadAsTheCLibraryReadsThem()
    {
        // Whatever form a number takes, it reads as the C library reads it (the tests run
        // in the C locale).
        QRandomGenerator rng(11);
        // Chosen edge cases: 16777217 is 2^24 + 1, the first whole number a float cannot hold; -0
        // must keep its sign; 123456789012 needs more than 32 bits; and a hexadecimal float is
        // accepted too.
        QVector<QByteArray> texts = {"0",      "-0",        "1.",       ".5",           "0.0322581", "1e-05",
                                     "16777216", "16777217", "0.1234567", "0.12345678", "3.4e38",    "0x1p-3",
                                     "+7.25",  "0.00000000001", "123456789012"};
        for (int i = 0; i < 3000; ++i) {
            QByteArray t = rng.bounded(4) == 0 ? "-" : "";
            // The random shift spreads the lengths: numbers below 10^8 have at most 27 bits, so
            // shifting by up to 26 gives one to eight digits.
            t += QByteArray::number(rng.bounded(100000000u) >> rng.bounded(27));
            if (rng.bounded(3))
                t += "." + QByteArray::number(rng.bounded(100000000u) >> rng.bounded(27)).rightJustified(int(rng.bounded(12)), '0');
            texts.append(t);
        }
        for (const QByteArray &t : texts) {
            float v = -1;
            // Starts as true to show that scanFloats clears it when nothing infinite or NaN was
            // met.
            bool nonFinite = true;
            QCOMPARE(Lut3DText::scanFloats(t.constData(), &v, 1, &nonFinite), 1);
            QVERIFY(!nonFinite);
            const float want = std::strtof(t.constData(), nullptr);
            // Compares the bits, not the values, since 0 == -0 would hide a lost sign and the last
            // bit has to match too.
            QVERIFY2(std::memcmp(&v, &want, sizeof v) == 0, t.constData());
        }
        // Three numbers at most, stopping at the first that does not read.
        float v[3] = {9, 9, 9};
        bool nonFinite = false;
        // Spaces and tabs separate numbers but a comma does not, so the 3 is not read and v[2]
        // keeps its 9.
        QCOMPARE(Lut3DText::scanFloats(" 1 \t-2.5,3", v, 3, &nonFinite), 2);
        QCOMPARE(v[1], -2.5f);
        QCOMPARE(v[2], 9.0f);
        // Reading stops at "inf", which is not counted; nonFinite tells this apart from a number
        // that is merely malformed.
        QCOMPARE(Lut3DText::scanFloats("1 inf 2", v, 3, &nonFinite), 1);
        QVERIFY(nonFinite);

        int n[3] = {};
        QCOMPARE(Lut3DText::scanInts("4095 -12 +7", n, 3), 3);
        QCOMPARE(n[1], -12);
        // A number too large for int ends the scan instead of being cut to fit.
        QCOMPARE(Lut3DText::scanInts("1 99999999999 2", n, 3), 1);
        // The 2 of "2.5" is read as a whole number and the scan stops at the point, which makes
        // two.
        QCOMPARE(Lut3DText::scanInts("1 2.5 3", n, 3), 2);

        // Leading zeros stay decimal, 0x is hexadecimal, text after the digits is ignored, and
        // values out of range are held at the limits of int.
        const QVector<QPair<const char *, int>> literals = {
            {"017", 17}, {" 0x11", 17}, {"0X1f", 31}, {"-5", -5}, {"+12abc", 12}, {"abc", 0},
            {"0x", 0},   {"99999999999", INT_MAX},   {"-99999999999", INT_MIN}};
        for (const auto &l : literals)
            QCOMPARE(Lut3DText::integerLiteral(l.first), l.second);
    }

    // The row form gives getValue's pixels, eight at a time or one by one, in
    // place or not, for every kind of table.
    void rowLookupsMatchSingleLookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        // No name means that nothing is loaded: the row and single lookups must also agree on a
        // table without points.
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("one point") << "one.dat" << QByteArray("3DLUTSIZE 1\n0.3 0.6 0.9\n");
        QTest::newRow("rotated 2") << "r.cube" << cube(2);
        QRandomGenerator rng(68);
        // Ignores the indices and draws three new numbers per call, from -0.5 to 1.5. The test
        // compares two lookups in one table, so it need not know the entries.
        auto wild = [&rng](int, int, int, int) {
            auto v = [&rng] { return float(rng.generateDouble() * 2 - 0.5); };
            return Rgb{v(), v(), v()};
        };
        QTest::newRow("random 68, beyond 0..1") << "w.cube" << cube(68, wild);
        QTest::newRow("huge values") << "h.cube"
                                     << cube(3, [](int r, int g, int b, int) {
                                            // Green runs from -3e38 to 3e38, each a valid float,
                                            // but the difference of the two is not. Both forms
                                            // must still give the same pixel.
                                            return Rgb{(r - 1) * 1e30f, (g - 1) * 3e38f, (b - 1) * -1e30f};
                                        });
    }
    void rowLookupsMatchSingleLookups()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        Lut3D lut;
        if (!name.isEmpty())
            QVERIFY(loadText(lut, name, text));
        const QImage image = KernelHarness::randomPremultiplied(1003, 1, 5);
        const auto *src = reinterpret_cast<const quint32 *>(image.constBits());
        QVector<quint32> want(image.width());
        for (int i = 0; i < image.width(); ++i)
            want[i] = lut.getValue(src[i]);
        // 1003 is 125 groups of eight and 3 left over; 7 has no full group, and 8 and 16 leave no
        // rest.
        for (int count : {1003, 7, 8, 16}) {
            QVector<quint32> out(count);
            lut.getValues(src, out.data(), count);
            QCOMPARE(out, want.mid(0, count));
        }
        QVector<quint32> inPlace(src, src + image.width());
        // Source and target are the same memory, so a pixel must be read before its place is
        // written.
        lut.getValues(inPlace.data(), inPlace.data(), inPlace.size());
        QCOMPARE(inPlace, want);
    }

    // The kernel against the tetrahedral lookup in double precision, with the AVX2
    // rows and with the portable ones: every channel within one level of the exact
    // result rounded half up and clamped to 0..alpha, and equal to it wherever the
    // exact level is not within 0.01 of a rounding boundary.
    void kernelStaysWithinOneLevelOfTheExactLookup_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("avx2");
        for (int n : {2, 5, 17, 33}) {
            for (bool avx2 : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(n).arg(avx2 ? "avx2" : "portable"))) << n << avx2;
        }
    }
    void kernelStaysWithinOneLevelOfTheExactLookup()
    {
        QFETCH(int, size);
        QFETCH(bool, avx2);
        QRandomGenerator rng{quint32(size)};
        // Drawn in advance, so that the table function below can return an entry by its index in
        // any order.
        QVector<Rgb> values;
        // Outputs a little beyond 0..1, so that clamping is crossed too.
        auto value = [&rng] { return float(rng.generateDouble() * 1.5 - 0.25); };
        for (int i = 0; i < size * size * size; ++i)
            values.append({value(), value(), value()});
        Lut3D lut;
        QVERIFY(loadText(lut, "exact.cube", cube(size, [&values, size](int r, int g, int b, int) {
                             return values[(r * size + g) * size + b];
                         })));
        // Random premultiplied pixels; the first 256 (over the first rows) take every
        // byte on each axis. The odd width ends rows part way through a group of eight.
        QImage src = KernelHarness::randomPremultiplied(37, 29, quint32(size) + 1);
        // 37 x 7 = 259, so 256 pixels fit in the first seven rows. Writing on past a row's end
        // reaches the next row, because 32-bit pixels leave no padding between rows.
        auto *line = reinterpret_cast<quint32 *>(src.scanLine(0));
        // Red rises and green falls through all bytes; blue steps by 7, which is odd, so it also
        // meets all 256 values.
        for (int v = 0; v < 256 && v < src.width() * 7; ++v)
            line[v] = opaque(v, 255 - v, (v * 7) & 255);
        FilterWorkerController controller(3);
        // A setting for the whole program. It is put back right after the run and before the
        // checks, because a failed check returns at once and would leave later tests on the
        // portable rows.
        KernelShortcuts::setAvx2(avx2);
        // The kernel receives a bare pointer to the table, so lut must live until run returns.
        const QImage out = KernelHarness::run(controller, "Lut3D", FilterParamSpec::Bands::Rows, src,
                                              {{"lut", QVariant::fromValue(static_cast<void *>(&lut))}});
        KernelShortcuts::setAvx2(true);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const quint32 p = src.pixel(x, y);
                const quint32 got = out.pixel(x, y);
                QCOMPARE(got >> 24, p >> 24);
                double exact[3];
                exactTetrahedral(lut, p, exact);
                for (int k = 0; k < 3; ++k) {
                    // Rounds half up first and clamps to 0..alpha afterwards, the order the kernel
                    // is measured against.
                    const double level = std::floor(exact[k] + 0.5);
                    const int want = int(qBound(0.0, level, double(p >> 24)));
                    const int diff = std::abs(channel(got, k) - want);
                    // Example: an exact level of 100.497 rounds to 100 but is 0.003 from the
                    // boundary, so 101 is accepted as well. At 100.3 only 100 is.
                    const bool nearHalf = std::abs(exact[k] - std::floor(exact[k]) - 0.5) < 0.01;
                    QVERIFY2(diff == 0 || (diff == 1 && nearHalf),
                             qPrintable(QStringLiteral("%1 -> %2, channel %3: exact %4")
                                            .arg(p, 0, 16).arg(got, 0, 16).arg(k).arg(exact[k], 0, 'f', 6)));
                }
            }
        }
    }

    void kernelMapsEveryPixel()
    {
        Lut3D lut;
        QVERIFY(loadText(lut, "rotated.cube", cube(9)));
        const QImage src = KernelHarness::randomPremultiplied(37, 23, 3);
        FilterWorkerController controller(3);
        const QVariantMap band{{"lut", QVariant::fromValue(static_cast<void *>(&lut))}};
        // The kernel must give exactly getValue's pixels here; the tolerance near a half applies
        // only against the exact lookup.
        const QImage out = KernelHarness::run(controller, "Lut3D", FilterParamSpec::Bands::Rows, src, band);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                QCOMPARE(out.pixel(x, y), lut.getValue(src.pixel(x, y)));
        }
        // Without a table nothing is written.
        const QImage start = KernelHarness::randomPremultiplied(37, 23, 4);
        // Without the "lut" parameter the kernel has no table. The target starts as a different
        // random image, so a mere copy of the source would be noticed too.
        const QImage untouched = KernelHarness::run(controller, "Lut3D", FilterParamSpec::Bands::Rows, src, {}, start);
        QCOMPARE(untouched, start);
    }
};

// Runs through the same registration as the other test classes; the moc output included below has
// to come after the class.
LV_TEST_CLASS(TstLut3D)
#include "tst_lut3d.moc"
