// The IES photometric profile reader on small fixture texts: what it accepts and
// refuses with which message, the token rules, the fractional angle index, the
// one-dimensional profile and the wall preview.
#include "LvTest.h"

#include "FilterIESLightEngine.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

using namespace FilterIESLightEngine;

namespace {

// The defaults form a valid profile. A test changes one part to provoke one message, and a test
// that changes the angle counts must keep the lists in step with them, unless the mismatch is what
// it tests.
struct IesParts
{
    std::string version = "IESNA:LM-63-1995";
    std::string tilt = "TILT=NONE";
    // Number of lamps, lumens, candela multiplier, number of vertical angles and number of
    // horizontal angles, in this order.
    std::string counts = "1 1000 1 3 1";
    std::string vAngles = "0 45 90";
    std::string hAngles = "0";
    std::string values = "100 50 10";
    // Follows the last value directly, so it has to bring its own separator.
    std::string tail = "\n";
};

// The fixed numbers complete the header: the 1 right after the counts is read as the photometric
// type and the final 100 as the input watts.
std::string iesText(const IesParts &p)
{
    return p.version + "\n[TEST] fixture\n[MANUFAC] none\n" + p.tilt + "\n" + p.counts + " 1 2 0 0 0\n1 1 100\n"
           + p.vAngles + "\n" + p.hAngles + "\n" + p.values + p.tail;
}

// The load's error text, empty on success.
std::string iesLoad(const std::string &text, IESFileInfo *out = nullptr)
{
    IESFileInfo info;
    // A new helper and record for each text, because a second load into the same pair is refused.
    IESLoadHelper helper;
    const bool ok = helper.load(text, info);
    // Checks on each load that the return value and the record's state agree. The text returned
    // here matches no expected message, so a disagreement fails whichever test called.
    if (ok != info.valid())
        return "result and record disagree";
    // Copied after a failed load too, so a record reused by a test does not keep values from the
    // text before.
    if (out)
        *out = info;
    return info.error();
}

// A profile over five vertical angles in one horizontal plane.
std::string iesProfile(const std::string &vAngles, const std::string &values, int count)
{
    IesParts p;
    // count must equal the number of entries in both lists, or the load fails or reads angles as
    // values.
    p.counts = "1 1000 1 " + std::to_string(count) + " 1";
    p.vAngles = vAngles;
    p.values = values;
    return iesText(p);
}

// A lamp over 37 vertical angles (every 5 degrees) in three planes, bright
// below and fading to dark above, unevenly enough to use the whole profile.
std::string iesLamp()
{
    IesParts p;
    // 37 angles in 3 planes make 111 values.
    p.counts = "1 1000 1 37 3";
    p.vAngles.clear();
    for (int v = 0; v <= 180; v += 5)
        p.vAngles += std::to_string(v) + " ";
    p.hAngles = "0 90 180";
    p.values.clear();
    // All vertical angles of one plane come before the next plane, which is the order the reader
    // stores them in.
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v <= 180; v += 5)
            p.values += std::to_string(std::max(0, 1000 - v * 6 + (v % 15) * 7 - h * 40)) + " ";
    return iesText(p);
}

struct PreviewFactors
{
    // Percentages around a neutral 0. Brightness 100 doubles the light, positive zoom enlarges the
    // picture and positive distance moves the lamp away.
    int brightness, zoom, distance;
    // A fraction of the preview's height, which may be negative.
    float offset;
};

// The preview's byte at (i, j) as the wall formula states it, one pixel at a time.
unsigned char iesFormulaByte(const std::vector<float> &profile, const PreviewFactors &f, unsigned W, unsigned H,
                             unsigned i, unsigned j)
{
    // The scale is 10 at zoom 0, 2.5 at 100 and 40 at -100. The result is compared byte for byte,
    // so the places where double is cut to float belong to the formula and must not be moved.
    const float zf = f.zoom >= 0 ? float((f.zoom / -100.0 * 0.75 + 1.0) * 10.0)
                                 : float(((-f.zoom) / 100.0 * 3.0 + 1.0) * 10.0);
    // Distance 100 gives 0.1, -80 gives 1.72 and -150 gives 2.35. The factor weights the light
    // directly and the scale through its square root.
    const float df = f.distance != 0 ? float(f.distance / -100.0 * 0.9 + 1.0) : 1.0f;
    const float s = f.distance != 0 ? zf * std::sqrt(df) : zf;
    const float bf = float(f.brightness / 100.0 + 1.0);
    // The offset is cut to whole rows towards zero: -0.2 of 203 rows is -40.6 and becomes -40.
    const double r0 = std::trunc(double(f.offset) * H);
    const float u = float((double(i) - r0) * s / H);
    // Without an offset the top row has u = 0 and therefore y = 0; y grows down the picture.
    const float y = ((1.0f - 2.0f * u) - 1.0f) * -2.4f;
    const float x = (2.0f * float((double(j) - W * 0.5) * s + W * 0.5) / float(W) - 1.0f) * -2.2f;
    // The constant 0.25 keeps r at 0.5 or more, so the divisions by r below cannot meet zero.
    const float r = std::sqrt(x * x + y * y + 0.25f);
    const float theta = std::acos(-y / r);
    // Sample 0 of the profile stands for 0 degrees. With y = 0 theta is a right angle and k is
    // int(511.5) = 511; lower rows turn theta towards pi and so read smaller angles.
    const int k = std::clamp(int((1.0f - theta / 3.141592654f) * 1023.0f), 0, 1023);
    // Inverse square falloff, so the light is strongest where r is smallest.
    const float I = ((profile[size_t(k)] * df) / (r * r)) / 0.1f;
    const QEasingCurve curve(QEasingCurve::OutExpo);
    const float eased = float(curve.valueForProgress(I));
    // At the neutral df = 1 the second branch reduces to eased. A nearer lamp mixes in the uneased
    // light: df = 1.72 gives 0.28 * eased + 2.88 * I. Beyond df = 2 the weight of eased turns
    // negative.
    const float B = df < 1.0f ? eased : eased * (2.0f - df) + I * 4.0f * (df - 1.0f);
    // Levels up to 5 become black and 5 .. 255 is stretched over the full range: 130 becomes
    // 127.5, stored as 127.
    const float byte = (std::max(5.0f, B * bf * 255.0f) - 5.0f) / 250.0f * 255.0f;
    // NaN is unequal to itself and yields 0. The limit of 1e6 comes before the conversion, since
    // turning a float too large for an int into one is undefined.
    return byte == byte ? (unsigned char)std::clamp(int(std::min(byte, 1e6f)), 0, 255) : 0;
}

} // namespace

class TstIesReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others. Without the environment variable it writes
    // nothing, so ordinary runs leave no files behind.
    void initTestCase()
    {
        // The fuzz target's seeds are these fixtures: LV_IES_SEEDS names a folder to write them to.
        const QString seeds = qEnvironmentVariable("LV_IES_SEEDS");
        if (seeds.isEmpty())
            return;
        IesParts commas;
        commas.values = "100, 50,10";
        const std::pair<const char *, std::string> files[] = {
            {"plain.ies", iesText(IesParts())},
            {"commas.ies", iesText(commas)},
            {"wall.ies", iesProfile("0 80 100 180", "1000 2 2 0", 4)},
        };
        for (const auto &f : files)
            QVERIFY(LvTest::writeFile(seeds + QLatin1Char('/') + QLatin1String(f.first), QByteArray::fromStdString(f.second)));
    }

    void headerLines()
    {
        IESFileInfo info;
        QCOMPARE(iesLoad(iesText(IesParts()), &info), std::string());
        QCOMPARE(info.version, std::string("IESNA:LM-63-1995"));
        QCOMPARE(info.vAnglesNum, 3);
        QCOMPARE(info.hAnglesNum, 1);
        QCOMPARE(info.photometricType, 1);
        QCOMPARE(info.inputWatts, 100.0f);
        QCOMPARE(info.candalaValues, (std::vector<float>{100, 50, 10}));

        const struct {
            const char *version;
            const char *tilt;
            const char *error;
        } cases[] = {
            {"", "TILT=NONE", "Unknown IES version"},
            {"some lamp maker's text", "TILT=NONE", ""},
            {"IESNA91", "TILT = NONE", ""},
            {"IESNA:LM-63-2002", "TILT= NONE", ""},
            {"IESNA:LM-63-2002", "TILT =NONE", ""},
            {"IESNA:LM-63-2002", "TILT=INCLUDE", "Not supported yet."},
            {"IESNA:LM-63-2002", "TILT = lamp.tlt", "Not supported yet."},
        };
        for (const auto &c : cases) {
            IesParts p;
            p.version = c.version;
            p.tilt = c.tilt;
            IESFileInfo read;
            QCOMPARE(iesLoad(iesText(p), &read), std::string(c.error));
            if (!*c.error)
                QCOMPARE(read.version, std::string(c.version));
        }
        // A leading blank line counts as an empty version; the reader does not skip ahead to the
        // next line.
        QCOMPARE(iesLoad("\nIESNA91\nTILT=NONE\n"), std::string("Unknown IES version"));
    }

    void counts()
    {
        const struct {
            const char *counts;
            const char *error;
        } cases[] = {
            {"-1 1000 1 3 1", "Light Count is not valid"},
            {"40000 1000 1 3 1", "Light Count is not valid"},
            {"1 0 1 3 1", ""},
            {"1 1000 0 3 1", ""},
            {"1 -1 1 3 1", "TotalLumens is not positive number"},
            {"1 1000 -2 3 1", "CandalaMult is not positive number"},
            {"1 1000 1 0 1", "VAnglesNum is not valid"},
            {"1 1000 1 3 0", "HAnglesNum is not valid"},
            {"1 1000 1 -3 1", "VAnglesNum is not valid"},
            {"1 1000 1 40000 1", "VAnglesNum is not valid"},
            // Far more values announced than the text left could hold.
            {"1 1000 1 32767 32767", "VAnglesNum is not valid"},
            {"1 1000 1 3 32767", "HAnglesNum is not valid"},
        };
        for (const auto &c : cases) {
            IesParts p;
            p.counts = c.counts;
            QVERIFY2(iesLoad(iesText(p)) == c.error, c.counts);
        }
        // A header announcing 32767 x 32767 values in about 200 bytes of text that
        // could hold the angle lists.
        std::string longer = "IESNA91\nTILT=NONE\n1 1000 1 32767 32767 1 2 0 0 0 1 1 100\n";
        // 32767 numbers need at least 65533 bytes with their separators, so 200 bytes cannot hold
        // them. The count has to be refused from the text's length, before room for about a
        // billion values is asked for.
        longer += std::string(200 - longer.size(), ' ');
        QCOMPARE(iesLoad(longer), std::string("VAnglesNum is not valid"));
        std::string angles = "IESNA91\nTILT=NONE\n1 1000 1 2 32767 1 2 0 0 0 1 1 100\n0 90\n";
        // 70000 bytes could hold 32767 one-digit angles, but not the 2 * 32767 values as well. The
        // refusal therefore names the horizontal count this time.
        angles += std::string(70000, ' ');
        QCOMPARE(iesLoad(angles), std::string("HAnglesNum is not valid"));
    }

    void anglesAndValues()
    {
        const struct {
            const char *v;
            const char *h;
            const char *error;
        } cases[] = {
            {"0 0 90", "0", ""},
            {"0 90 45", "0", "V Values is not valid"},
            {"0 45 nothing", "0", "V Values is not valid"}, // a token that is no number reads 0
        };
        for (const auto &c : cases) {
            IesParts p;
            p.vAngles = c.v;
            p.hAngles = c.h;
            QVERIFY2(iesLoad(iesText(p)) == c.error, c.v);
        }
        IesParts two;
        two.counts = "1 1000 1 3 2";
        two.hAngles = "90 0";
        two.values = "1 2 3 4 5 6";
        QCOMPARE(iesLoad(iesText(two)), std::string("H Values is not valid"));
        two.hAngles = "0 90";
        IESFileInfo info;
        QCOMPARE(iesLoad(iesText(two), &info), std::string());
        // The values keep the order of the text: 1 2 3 belong to the plane at 0 degrees and 4 5 6
        // to the one at 90.
        QCOMPARE(info.candalaValues, (std::vector<float>{1, 2, 3, 4, 5, 6}));

        // Separators read alike.
        for (const char *values : {"100 50 10", "100,50,10", "100, 50, 10", "100 ,50 , 10", "100\n50\t10"}) {
            IesParts p;
            p.values = values;
            IESFileInfo read;
            QVERIFY2(iesLoad(iesText(p), &read).empty(), values);
            QCOMPARE(read.candalaValues, (std::vector<float>{100, 50, 10}));
        }
        IesParts doubled;
        // The multiplier is applied while loading, so later code finds final candela values: 100
        // becomes 200.
        doubled.counts = "1 1000 2 3 1";
        QCOMPARE(iesLoad(iesText(doubled), &info), std::string());
        QCOMPARE(info.candalaValues, (std::vector<float>{200, 100, 20}));
        IesParts exponent;
        exponent.values = "1e2 +5.0e1 .1e2";
        QCOMPARE(iesLoad(iesText(exponent), &info), std::string());
        QCOMPARE(info.candalaValues, (std::vector<float>{100, 50, 10}));
    }

    void endOfData()
    {
        const struct {
            const char *tail;
            const char *error;
        } cases[] = {
            {"\nEND\n\n\n", ""},
            {"\nEND", ""},
            {"\nEND\nmore\n", "Unexpected content after END."},
            {"\nstray\n", ""},
            {"\nstray tokens\n", "Unexpected content after END."},
            {",\n", ""},
        };
        for (const auto &c : cases) {
            IesParts p;
            p.tail = c.tail;
            QVERIFY2(iesLoad(iesText(p)) == c.error, c.tail);
        }
        // Cut short: the table, the angles, the header, or no tilt line at all.
        IesParts cut;
        cut.values = "100 50";
        cut.tail = "";
        QCOMPARE(iesLoad(iesText(cut)), std::string("Unexpected end of data."));
        const std::string whole = iesText(IesParts());
        // The three cuts leave two of three values, stop four characters into the counts line, and
        // end inside the [MANUFAC] line before any tilt line.
        for (size_t n : {whole.size() - 4, whole.find("TILT=NONE\n") + 14, size_t(40)})
            QCOMPARE(iesLoad(whole.substr(0, n)), std::string("Unexpected end of data."));
        QCOMPARE(iesLoad("IESNA91\n[TEST] no tilt\n"), std::string("Unexpected end of data."));
        IesParts empty;
        // Two commas with only a blank between them are no single separator. The test asks for
        // some error and leaves its wording open.
        empty.values = "100, ,50 10";
        QVERIFY(!iesLoad(iesText(empty)).empty());

        // A record is loaded once.
        IESFileInfo info;
        IESLoadHelper helper;
        QVERIFY(helper.load(iesText(IesParts()), info));
        // The refused second load must leave the record from the first one usable.
        QVERIFY(!helper.load(iesText(IesParts()), info));
        QVERIFY(info.valid());
        QCOMPARE(IESFileInfo().error(), std::string("No data loaded"));
    }

    void tokenReaders()
    {
        std::string text = "  12.5e1,, 7\nnext";
        std::string token;
        // The same string is source and remainder, so the reader must cope with writing its result
        // over its input. Both commas are consumed with the token, but not the blank after them.
        IESLoadHelper::getLineContent(text, text, token, true, true);
        QCOMPARE(token, std::string("12.5e1"));
        QCOMPARE(text, std::string(" 7\nnext"));
        int value = 0;
        IESLoadHelper::getInt(text, text, value, true, true);
        QCOMPARE(value, 7);
        QCOMPARE(text, std::string("next"));
        // The version line starts at the file's first byte.
        const std::string file = "  lamp\nTILT=NONE";
        std::string rest;
        // With both flags off, leading blanks stay in the token and the line break ends it, so a
        // whole line comes back.
        IESLoadHelper::getLineContent(file, rest, token, false, false);
        QCOMPARE(token, std::string("  lamp"));
        QCOMPARE(rest, std::string("TILT=NONE"));
        // Starts at 1 so that the 0 expected below shows that the reader wrote a value.
        float f = 1;
        std::string number = "abc 2";
        IESLoadHelper::getFloat(number, number, f, true, false);
        QCOMPARE(f, 0.0f);
        // Control bytes and bytes above 127 are skipped like blanks. 0x80 is negative where char
        // is signed, so a plain comparison with the space character depends on the platform.
        std::string bytes = "\x80\x01 ,x";
        IESLoadHelper::skipSpaceAndLineEnd(bytes, bytes, true);
        QCOMPARE(bytes, std::string("x"));
    }

    void filterPositions()
    {
        const IESLoadHelper helper;
        const struct {
            float angle;
            std::vector<float> angles;
            float expected;
        } cases[] = {
            {30, {0, 45, 90}, 2.0f / 3}, {-5, {0, 45, 90}, 0}, {100, {0, 45, 90}, 2},
            {45, {0, 45, 45, 90}, 2},    {90, {0, 45, 90}, 2}, {0, {0, 45, 90}, 0},
        };
        for (const auto &c : cases)
            QVERIFY2(std::abs(helper.computeFilterPos(c.angle, c.angles) - c.expected) < 1e-4,
                     qPrintable(QString::number(c.angle)));
        std::vector<float> ramp{0, 0, 0, 3, 3, 7};
        // A run of equal values becomes a straight line to the next different one: the zeros rise
        // 0, 1, 2 towards 3, and the second 3 becomes 5, half way to 7.
        sampleInterpolate(ramp);
        QCOMPARE(ramp, (std::vector<float>{0, 1, 2, 3, 5, 7}));
    }

    void profiles()
    {
        IESFileInfo info;
        QCOMPARE(iesLoad(iesProfile("0 45 90 135 180", "10 20 30 40 50", 5), &info), std::string());
        const IESLoadHelper helper;
        float one[4];
        QVERIFY(helper.saveAs1D(info, one, 4, 1));
        // The samples lie at 0, 45, 90 and 135 degrees, so 180 itself is not reached. They are
        // divided by the brightest value, 50.
        const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f};
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::abs(one[i] - expected[i]) < 1e-6);
        float four[16];
        QVERIFY(helper.saveAs1D(info, four, 4, 4));
        // Index 4 is the first channel of the second sample. The value is repeated in three
        // channels and the fourth is a constant 1.
        QCOMPARE(four[4], four[5]);
        QCOMPARE(four[6], four[4]);
        QCOMPARE(four[7], 1.0f);
        QVERIFY(std::abs(four[4] - 0.4f) < 1e-6);
        // Two planes are averaged.
        IesParts planes;
        planes.counts = "1 1000 1 2 2";
        planes.vAngles = "0 90";
        planes.hAngles = "0 90";
        planes.values = "10 0 30 0";
        QCOMPARE(iesLoad(iesText(planes), &info), std::string());
        QCOMPARE(helper.interpolate1D(info, 0), 20.0f);
        // Each plane is interpolated to 45 degrees first, giving 5 and 15, and their average is
        // 10.
        QCOMPARE(helper.interpolate1D(info, 45), 10.0f);
        QCOMPARE(helper.interpolate2D(info, 0, 90), 30.0f);
        // Both indices lie outside the 2 x 2 table. Taken modulo 2 they point to plane 1, angle 0,
        // where the 30 is stored.
        QCOMPARE(helper.interpolatePoint(info, 3, 2), 30.0f);
        float table[4];
        QVERIFY(helper.saveAs2D(info, table, 2, 2, 1));
        QVERIFY(std::abs(table[0] - 10.0f / 30) < 1e-6);
        // All dark: zeros, not NaN.
        QCOMPARE(iesLoad(iesProfile("0 90 180", "0 0 0", 3), &info), std::string());
        QVERIFY(helper.saveAs1D(info, one, 4, 1));
        for (float v : one)
            QCOMPARE(v, 0.0f);
        // Preconditions refuse instead of stopping the program.
        QVERIFY(!helper.saveAs1D(info, nullptr, 4, 1));
        // The refusals cover a null buffer, a zero size, an unsupported channel count and a record
        // that was not loaded. Each returns false.
        QVERIFY(!helper.saveAs1D(info, one, 0, 1));
        QVERIFY(!helper.saveAs1D(info, one, 4, 2));
        QVERIFY(!helper.saveAs1D(IESFileInfo(), one, 4, 1));
        unsigned char byte;
        QVERIFY(!helper.saveAsPreview(info, &byte, 1, 0, 1));
    }

    void wallPreview()
    {
        // Dim (2 of 1000) from 80 to 100 degrees: the top row sees that level.
        IESFileInfo info;
        QCOMPARE(iesLoad(iesProfile("0 80 100 180", "1000 2 2 0", 4), &info), std::string());
        const unsigned W = 64, H = 48;
        const QEasingCurve curve(QEasingCurve::OutExpo);
        // Works out the expected byte apart from the engine. The eased value of 0.08 is about
        // 0.426, which gives 105 at normal brightness and 216 when doubled.
        const auto byteOf = [&](double brightnessFactor) {
            // Centre column: x 0, so r = 0.5 and I = 0.002 / 0.25 / 0.1.
            const double q = curve.valueForProgress(0.08) * brightnessFactor * 255;
            return int((std::max(5.0, q) - 5) / 250 * 255);
        };
        for (int brightness : {0, 100}) {
            IESLoadHelper helper;
            helper.setFactor(brightness, 0, 0);
            std::vector<unsigned char> preview(W * H);
            QVERIFY(helper.saveAsPreview(info, preview.data(), W, H, 1));
            QCOMPARE(int(preview[W / 2]), byteOf(brightness ? 2.0 : 1.0));
            // Left and right mirror each other about the lamp.
            QCOMPARE(preview[10 * W + 5], preview[10 * W + (W - 5)]);
            std::vector<unsigned char> rgba(W * H * 4);
            QVERIFY(helper.saveAsPreview(info, rgba.data(), W, H, 4));
            QCOMPARE(rgba[(W / 2) * 4], preview[W / 2]);
            QCOMPARE(rgba[(W / 2) * 4 + 3], (unsigned char)255);
        }
        // Only angles near 90 degrees reach the top row; smaller angles, lower rows.
        const auto previewOf = [&](const char *values) {
            // A failed load leaves the picture all zero, which the check of base against byteOf
            // below would reveal.
            IESFileInfo read;
            IESLoadHelper helper;
            std::vector<unsigned char> out(W * H);
            if (iesLoad(iesProfile("0 40 80 100 180", values, 5), &read).empty())
                helper.saveAsPreview(read, out.data(), W, H, 1);
            return out;
        };
        const std::vector<unsigned char> base = previewOf("1000 1000 2 2 0");
        const std::vector<unsigned char> lowAngles = previewOf("1000 10 2 2 0");
        const std::vector<unsigned char> nearNinety = previewOf("1000 1000 20 20 0");
        QCOMPARE(int(base[W / 2]), byteOf(1.0));
        // In row 0 y is 0, so theta is 90 degrees in each column. Changing the value at 40 degrees
        // must leave that row alone and show further down.
        QVERIFY(std::equal(base.begin(), base.begin() + W, lowAngles.begin()));
        QVERIFY(base != lowAngles);
        // Raising the values at 80 and 100 degrees also raises the one between them, which the top
        // row reads.
        QVERIFY(nearNinety[W / 2] > base[W / 2]);
    }

    void wallPreviewBytes()
    {
        // Every byte of the left half and the lamp's column is the formula's,
        // whatever the factors: each branch of the brightness (distance nearer,
        // farther and far beyond, brightness down to negative), zoom both ways and
        // an offset; the right half mirrors the left. Odd sizes, and bands of
        // uneven heights, which must join into the serial picture.
        IESFileInfo info;
        QCOMPARE(iesLoad(iesLamp(), &info), std::string());
        std::vector<float> profile(1024);
        // The preview is compared with a formula that reads this table, so it must have the 1024
        // entries which the formula's index of 0 .. 1023 expects.
        QVERIFY(IESLoadHelper().saveAs1D(info, profile.data(), 1024, 1));
        const PreviewFactors table[] = {
            {0, 0, 0, 0.0f},      {100, 0, 0, 0.0f},   {-50, 40, 0, 0.1f},    {30, -60, 50, -0.2f},
            {0, 0, -80, 0.0f},    {60, 20, -150, 0.3f}, {-150, 0, 0, 0.0f},   {200, -100, 100, 0.05f},
            {0, 0, -100, -0.5f},  {50, 90, 30, 0.45f},
        };
        // The small sizes have fewer rows than the seven bands used below, and a single column has
        // no right half at all.
        const QSize sizes[] = {QSize(301, 203), QSize(1, 5), QSize(2, 3), QSize(64, 1)};
        for (const PreviewFactors &f : table) {
            for (const QSize &size : sizes) {
                const unsigned W = unsigned(size.width()), H = unsigned(size.height());
                IESLoadHelper helper;
                helper.setFactor(f.brightness, f.zoom, f.distance);
                helper.setOffset(f.offset);
                std::vector<unsigned char> serial(W * H);
                QVERIFY(helper.saveAsPreview(info, serial.data(), W, H, 1));
                // Differences are counted instead of failing at the first, so the message shows
                // how far a picture is off and for which factors.
                int wrong = 0;
                for (unsigned i = 0; i < H; ++i) {
                    for (unsigned j = 0; j <= W / 2 && j < W; ++j)
                        wrong += serial[i * W + j] != iesFormulaByte(profile, f, W, H, i, j);
                    // For 301 columns, 151 pairs with 150 and 300 with 1. Column 0 has no partner
                    // and is checked by the formula alone.
                    for (unsigned j = W / 2 + 1; j < W; ++j)
                        wrong += serial[i * W + j] != serial[i * W + (W - j)];
                }
                const QString where = QStringLiteral("%1 bytes differ at brightness %2, zoom %3, distance %4, %5 x %6")
                                          .arg(wrong)
                                          .arg(f.brightness)
                                          .arg(f.zoom)
                                          .arg(f.distance)
                                          .arg(W)
                                          .arg(H);
                QVERIFY2(wrong == 0, qPrintable(where));
                // 203 rows do not divide evenly by 2 or 3, so bands differ in height. A row
                // skipped or computed from the wrong start at a join shows up against the serial
                // picture.
                for (int threads : {2, 3, 7}) {
                    // Three channels are used here, so pixel p starts at byte 3 * p. Its first and
                    // last channel must both equal the single-channel byte.
                    std::vector<unsigned char> banded(W * H * 3, 0);
                    QVERIFY(helper.saveAsPreview(info, banded.data(), W, H, 3, threads));
                    for (size_t p = 0; p < serial.size() && !QTest::currentTestFailed(); ++p)
                        QVERIFY2(banded[3 * p] == serial[p] && banded[3 * p + 2] == serial[p],
                                 qPrintable(QStringLiteral("pixel %1 of %2 bands").arg(p).arg(threads)));
                }
            }
        }
    }
};

LV_TEST_CLASS(TstIesReader)
#include "tst_iesreader.moc"
