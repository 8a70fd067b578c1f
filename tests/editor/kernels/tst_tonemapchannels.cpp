/*
 * Runs the tone-mapping kernels that turn pixels into float planes, transform or measure those
 * planes and write them back to pixels, and compares the results with plain scalar calculations.
 * The helpers at the top are the reference side: they rebuild blending, hue weights and final
 * pixels one at a time. TonemapPlanes owns the input planes and passes their addresses in a key
 * map, so kernels that change planes do so in place and tests copy them first where they need the
 * old values. Most checks repeat over several thread counts, because splitting the work must not
 * change the result.
 */
#include "LvTest.h"

#include "KernelHarness.h"
#include "TonemapRuns.h"

#include <cfloat>
#include <cmath>

using namespace TonemapRuns;

namespace {

// QRgb is laid out as 0xAARRGGBB. Alpha needs no mask, since shifting the unsigned value by 24
// leaves just its eight bits. The int results let later differences go negative.
int chR(QRgb p) { return int((p >> 16) & 255); }
int chG(QRgb p) { return int((p >> 8) & 255); }
int chB(QRgb p) { return int(p & 255); }
int chA(QRgb p) { return int(p >> 24); }

// A pixel written by the blend and result kernels: colours at most the alpha.
QRgb tonemapWritten(int a, int r, int g, int b)
{
    // Premultiplied pixels need every colour to be no larger than alpha, but the blend takes alpha
    // from the source alone, so a computed colour can exceed it and is cut here.
    return QRgb(a) << 24 | QRgb(std::min(r, a)) << 16 | QRgb(std::min(g, a)) << 8 | QRgb(std::min(b, a));
}

// source × (1 − amount) + tone-mapped × amount, per channel, truncated.
QRgb tonemapAmountRef(QRgb s, QRgb d, int amount)
{
    // The cast drops the fraction instead of rounding: 0 and 255 at amount 50 give 127.5, which
    // becomes 127. Alpha is not mixed.
    const double a = amount / 100.0;
    auto mix = [&](int sc, int dc) { return int(sc * (1.0 - a) + dc * a); };
    return tonemapWritten(chA(s), mix(chR(s), chR(d)), mix(chG(s), chG(d)), mix(chB(s), chB(d)));
}

// Integer hue (−1 for greys) and saturation of a colour, rounded as the
// colour utilities round them.
void tonemapHueSat(int r, int g, int b, int &hue, int &sat)
{
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), diff = mx - mn;
    // Greys leave early because diff divides the hue below; this also keeps den above zero, as
    // black and white are both greys.
    if (diff == 0) {
        hue = -1;
        sat = 0;
        return;
    }
    const int sum = mx + mn;
    // The divisor is the largest diff possible at this lightness, and adding half of it rounds the
    // quotient. For (255, 85, 0), sum is 255, den is 255 and sat comes out as 255.
    const int den = sum < 255 ? sum : 510 - sum;
    sat = (diff * 255 + den / 2) / den;
    // Ties go to red first, then green. Integer division truncates toward zero, which matters when
    // the numerator is negative: (255, 0, 62) gives (-3720 + 127) / 255 = -14, and the wrap below
    // makes it 346.
    int h;
    if (r == mx)
        h = ((g - b) * 60 + diff / 2) / diff;
    else if (g == mx)
        h = 120 + ((b - r) * 60 + diff / 2) / diff;
    else
        h = 240 + ((r - g) * 60 + diff / 2) / diff;
    hue = h < 0 ? h + 360 : h;
}

// The weight is a triangle over the shifted hue, scaled by saturation to 0 .. 1. It climbs from
// 1/35 at q = 1 to 1 at q = 35, then falls to 1/30 at q = 64.
float tonemapWeightRef(int r, int g, int b, int offset)
{
    int hue, sat;
    tonemapHueSat(r, g, b, hue, sat);
    // Offset 15 carries hue 346 round to q = 1, so the skin range runs from 346 through 0 to 49.
    // Offset -205 puts blue at 206 to 269; lower hues leave a negative remainder, which the test
    // below rejects. A grey with offset 15 lands on q = 14, inside the range, and gets weight 0
    // only through its zero saturation.
    const int q = (hue + offset) % 360;
    if (q < 1 || q > 64)
        return 0.0f;
    const float x = q <= 35 ? float(q) / 35.0f : float(65 - q) / 30.0f;
    return float(sat) * x / 255.0f;
}

QRgb tonemapResultRef(QRgb s, float red, float green, float blue, int amount, bool skin, bool blueTones)
{
    // Scaling truncates, then clamps: 1.7 becomes 433 and then 255, and -0.3 becomes -76 and then
    // 0. The clamp has to come before the cast to int, which is undefined for values that int
    // cannot hold.
    auto level = [](float v) { return int(std::min(255.0, std::max(0.0, std::trunc(double(v) * 255.0)))); };
    const int r0 = chR(s), g0 = chG(s), b0 = chB(s);
    int c[3] = {level(red), level(green), level(blue)};
    const int c0[3] = {r0, g0, b0};
    if (amount != 100) {
        const double a = amount / 100.0;
        for (int i = 0; i < 3; ++i)
            c[i] = int(c0[i] * (1.0 - a) + c[i] * a);
    }
    // Both weights are taken before either pull-back. The blue one sees the colour after blending
    // by amount, but not the change that skin protection makes to it.
    const float ws = skin ? tonemapWeightRef(r0, g0, b0, 15) : 0.0f;
    const float wb = blueTones ? tonemapWeightRef(c[0], c[1], c[2], -205) : 0.0f;
    for (float w : {ws, wb}) {
        if (w <= 0.0f)
            continue;
        // The factor 200 with the cap means that a weight of 0.5 already restores the source
        // colour in full. Pure red has weight 15/35, so k is 85 and 15 percent of the change
        // remains. When both weights apply, the second pulls back what the first left.
        const int k = std::min(100, int(w * 200.0f));
        for (int i = 0; i < 3; ++i)
            c[i] = c0[i] + (c[i] - c0[i]) * (100 - k) / 100;
    }
    return tonemapWritten(chA(s), c[0], c[1], c[2]);
}

// The seven plane keys of a request over planes of n elements.
struct TonemapPlanes
{
    // Consecutive seeds give the four planes different contents, so a kernel that mixes up two
    // channels is noticed.
    explicit TonemapPlanes(size_t n, quint32 seed)
        : red(randomPlane(n, seed)), green(randomPlane(n, seed + 1)), blue(randomPlane(n, seed + 2)),
          gray(randomPlane(n, seed + 3))
    {
    }
    Plane red, green, blue, gray;
    QVariantMap keys() const
    {
        // These are pointers into the planes' own storage. The object must outlive the run, and
        // its planes must not be resized while the map is in use.
        return {{"red", tmPtr(red.data())}, {"green", tmPtr(green.data())}, {"blue", tmPtr(blue.data())},
                {"gray", tmPtr(gray.data())}};
    }
};

// The widths are all odd, so a loop that handles pixels in groups is left with a remainder in each
// row. The list also covers a single pixel and a single column.
const QList<QSize> kTonemapChannelSizes = {QSize(1, 1), QSize(7, 3), QSize(1, 9), QSize(33, 17)};

} // namespace

// The kernels between pixels and the tone-mapping planes, and the statistics of
// the planes, against their per-pixel definitions on several thread counts.
class TstTonemapChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountBlendsWithTheSource()
    {
        // Amount 0 copies the source; 50 makes 200 and 100 into 150; a computed
        // 200 under alpha 128 is written as 128.
        const QImage src = KernelHarness::randomPremultiplied(13, 5, 3);
        const QImage mapped = KernelHarness::randomPremultiplied(13, 5, 4);
        QCOMPARE(runPixels("TonemapAmount", src, mapped, {{"amount", 0}}, 3), src);
        QImage s(1, 1, QImage::Format_ARGB32_Premultiplied), d = s;
        s.fill(qRgba(200, 10, 0, 255));
        d.fill(qRgba(100, 30, 255, 255));
        // Red and green come out whole, (200 + 100) / 2 and (10 + 30) / 2, while blue is 127.5 and
        // shows the truncation.
        QCOMPARE(runPixels("TonemapAmount", s, d, {{"amount", 50}}, 1).pixel(0, 0), qRgba(150, 20, 127, 255));
        // The mapped pixel is opaque, yet the result keeps the source's alpha of 128, and that is
        // the limit applied to red.
        s.fill(qRgba(100, 0, 0, 128));
        d.fill(qRgba(200, 0, 0, 255));
        QCOMPARE(runPixels("TonemapAmount", s, d, {{"amount", 100}}, 1).pixel(0, 0), qRgba(128, 0, 0, 128));
        for (int amount : {0, 37, 50, 99, 100}) {
            for (int threads : threadCounts()) {
                const QImage out = runPixels("TonemapAmount", src, mapped, {{"amount", amount}}, threads);
                for (int i = 0; i < src.width() * src.height(); ++i) {
                    const int x = i % src.width(), y = i / src.width();
                    QCOMPARE(out.pixel(x, y), tonemapAmountRef(src.pixel(x, y), mapped.pixel(x, y), amount));
                }
            }
        }
    }

    void channelsAndGrayFromPixels()
    {
        const Plane div255 = div255Table(), powbuf = powTable(2.2);
        for (const QSize &size : kTonemapChannelSizes) {
            QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 7);
            // Random pixels need not include pure white, so the first one is set to it for the
            // exact checks after the loop.
            KernelHarness::setAt(src, 0, 0, 0xffffffff);
            const size_t n = size_t(size.width() * size.height());
            for (int threads : threadCounts()) {
                // The planes hold random values before the kernel fills them, and fresh ones are
                // made for each thread count, so results of an earlier run cannot hide an element
                // left unwritten.
                TonemapPlanes p(n, 1);
                Plane gray2 = randomPlane(n, 9);
                QVariantMap keys = p.keys();
                keys.insert("div255", tmPtr(div255.data()));
                keys.insert("powbuf", tmPtr(powbuf.data()));
                runPixels("TonemapChannels", src, src, keys, threads);
                runPixels("TonemapTransformGRAY", src, src, {{"gray", tmPtr(gray2.data())}}, threads);
                for (size_t i = 0; i < n; ++i) {
                    const QRgb px = KernelHarness::at(src, int(i) % size.width(), int(i) / size.width());
                    QCOMPARE(p.red[i], powbuf[chR(px)]);
                    QCOMPARE(p.green[i], powbuf[chG(px)]);
                    QCOMPARE(p.blue[i], powbuf[chB(px)]);
                    // The two kernels weight the channels alike but scale differently: this one
                    // divides each level by 255 first, while the gray-only kernel multiplies by
                    // weights already divided by 255. Their floats can differ in the last bits, so
                    // each has its own reference.
                    const float gray = float(chB(px)) / 255.0f * 0.114f
                                       + (float(chG(px)) / 255.0f * 0.587f + float(chR(px)) / 255.0f * 0.299f);
                    QCOMPARE(p.gray[i], gray);
                    const float gray2Ref = float(chB(px)) * float(0.114 / 255)
                                           + (float(chG(px)) * float(0.587 / 255) + float(chR(px)) * float(0.299 / 255));
                    QCOMPARE(gray2[i], gray2Ref);
                }
                // Opaque white: gray exactly 1 and the table's last entry.
                QCOMPARE(p.gray[0], 1.0f);
                QCOMPARE(p.red[0], powbuf[255]);
            }
        }
    }

    // Sums of values that add exactly, so that any split into bands agrees.
    void averageSumsAgreeOverBands()
    {
        const int w = 5, h = 16;
        Plane red(w * h), green(w * h), blue(w * h);
        // Steps of 1/8 and 1/4 add without rounding at this size, whatever the order. Red sums to
        // 10 * 3.5 = 35, green to 19.75 and blue to 80.
        for (int i = 0; i < w * h; ++i) {
            red[i] = float(i % 8) / 8.0f;
            green[i] = float(i % 3) * 0.25f;
            blue[i] = 1.0f;
        }
        for (int threads : {1, 2, 16}) {
            // Red starts at 1 to show that the kernel adds to the caller's value and adds it once,
            // not once per band: the expected total is 36 for each thread count.
            float avg[3] = {1.0f, 0.0f, 0.0f};
            runPlanes("TonemapAverage", w, h, h,
                      {{"avg", tmPtr(avg)}, {"red", tmPtr(red.data())}, {"green", tmPtr(green.data())},
                       {"blue", tmPtr(blue.data())}, {"width", w}},
                      threads);
            float sr = 1.0f, sg = 0.0f, sb = 0.0f;
            for (int i = 0; i < w * h; ++i) {
                sr += red[i];
                sg += green[i];
                sb += blue[i];
            }
            QCOMPARE(avg[0], sr);
            QCOMPARE(avg[1], sg);
            QCOMPARE(avg[2], sb);
        }
    }

    void transformChannelsAndTheirExtremes()
    {
        const int n = 7 * 5;
        for (int threads : threadCounts()) {
            TonemapPlanes p(n, 11);
            p.red[3] = 0.0f;  // a zero channel stays and counts as the minimum
            p.gray[4] = 0.0f; // a zero gray keeps the element's channels
            // A channel far above 1 still maps below 1, since v / (x + v) is less than 1 for
            // positive x.
            p.green[5] = 5.0f;
            // The kernel overwrites its inputs, so the reference needs this copy of the channels
            // and the gray.
            const TonemapPlanes before = p;
            const float avg[3] = {0.4f, 0.5f, 0.6f};
            // FLT_MIN is the smallest positive normal float, not the most negative one. It works
            // as the start of the maximum here because the outputs include larger positive values.
            float minSample = FLT_MAX, maxSample = FLT_MIN;
            const float chadapt = 0.3f, liadapt = 0.7f, brightness = 1.3f, contrast = 0.8f, propAvg = 0.45f;
            QVariantMap keys = p.keys();
            keys.insert("avg", tmPtr(avg));
            keys.insert("minSample", tmPtr(&minSample));
            keys.insert("maxSample", tmPtr(&maxSample));
            keys.insert("chadapt", chadapt);
            keys.insert("liadapt", liadapt);
            keys.insert("brightness", brightness);
            keys.insert("contrast", contrast);
            keys.insert("prop_avg", propAvg);
            // The last size is n rather than the height 1, so the bands divide the elements and
            // not the rows. A single row can thus still be shared between threads.
            runPlanes("TonemapTransformCh", n, 1, n, keys, threads);
            float lo = FLT_MAX, hi = -FLT_MAX;
            for (int i = 0; i < n; ++i) {
                const Plane *in[3] = {&before.red, &before.green, &before.blue};
                const Plane *out[3] = {&p.red, &p.green, &p.blue};
                for (int c = 0; c < 3; ++c) {
                    const float v = (*in[c])[i], L = before.gray[i];
                    float want = v;
                    if (v != 0.0f && L != 0.0f) {
                        // liadapt mixes a global level with one from the element itself, and in
                        // both chadapt mixes the channel's value with the gray one. For red with v
                        // = 0.2 and L = 0.5: 0.435 * 0.3 + 0.41 * 0.7 = 0.4175, then 0.4175 * 1.3
                        // to the power 0.8 is about 0.613, and 0.2 / 0.813 gives about 0.246.
                        const float adapted = (avg[c] * chadapt + propAvg * (1.0f - chadapt)) * (1.0f - liadapt)
                                              + (L * (1.0f - chadapt) + chadapt * v) * liadapt;
                        want = v / (std::pow(adapted * brightness, contrast) + v);
                    }
                    // The tolerance is absolute up to 1 and relative above it, which leaves room
                    // for small differences in how the power is computed.
                    QVERIFY2(std::fabs((*out[c])[i] - want) <= 1e-6f * std::max(1.0f, std::fabs(want)),
                             qPrintable(QStringLiteral("%1/%2: %3 vs %4").arg(i).arg(c).arg((*out[c])[i]).arg(want)));
                    // The extremes come from the kernel's own output rather than from want, so
                    // they can be compared without the power's tolerance. Elements that were
                    // passed through unchanged count as well.
                    lo = std::min(lo, (*out[c])[i]);
                    hi = std::max(hi, (*out[c])[i]);
                }
            }
            QCOMPARE(p.red[3], 0.0f);
            QCOMPARE(p.red[4], before.red[4]);
            QCOMPARE(p.green[4], before.green[4]);
            QCOMPARE(minSample, 0.0f);
            QCOMPARE(minSample, lo);
            QCOMPARE(maxSample, hi);
        }
    }

    void resultWritesPlanesBack()
    {
        for (const QSize &size : kTonemapChannelSizes) {
            const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 21);
            const size_t n = size_t(size.width() * size.height());
            TonemapPlanes p(n, 31);
            // Too large, negative and undefined values each go into a different plane, so they do
            // not overwrite one another in the 1 x 1 image, where all three indices are 0.
            p.red[0] = 1.7f;
            p.blue[n - 1] = -0.3f;
            p.green[n / 2] = std::numeric_limits<float>::quiet_NaN();
            for (int amount : {100, 60}) {
                // The two bits of flags run through all four combinations of skin and blue
                // protection.
                for (int flags = 0; flags < 4; ++flags) {
                    for (int threads : {1, 3}) {
                        QVariantMap keys = p.keys();
                        keys.insert("amount", amount);
                        keys.insert("skintones", bool(flags & 1));
                        keys.insert("bluetones", bool(flags & 2));
                        const QImage out = runPixels("TonemapResult", src, src, keys, threads);
                        for (size_t i = 0; i < n; ++i) {
                            const int x = int(i) % size.width(), y = int(i) / size.width();
                            // An undefined plane value has to be written as level 0, so the
                            // reference is given 0 in its place.
                            const QRgb want = tonemapResultRef(src.pixel(x, y), p.red[i],
                                                               std::isnan(p.green[i]) ? 0.0f : p.green[i], p.blue[i],
                                                               amount, flags & 1, flags & 2);
                            QCOMPARE(out.pixel(x, y), want);
                        }
                    }
                }
            }
        }
    }

    // The protections' weights at the ends and peaks of their hue ranges: the
    // skin weight from the source colour (the planes black), the blue weight from
    // the new colour (the source black).
    void toneProtectionWeights_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("skin");
        QTest::addColumn<int>("k"); // the pull-back in percent
        // At either end of the range the weight is small: q = 1 gives 200 / 35 = 5.7, cut to 5,
        // and q = 64 gives 200 / 30 = 6.7, cut to 6. One degree further out gives 0.
        QTest::newRow("hue 346") << qRgb(255, 0, 62) << true << 5;
        QTest::newRow("hue 0") << qRgb(255, 0, 0) << true << 85;
        QTest::newRow("hue 20") << qRgb(255, 85, 0) << true << 100;
        QTest::newRow("hue 49") << qRgb(255, 207, 0) << true << 6;
        QTest::newRow("hue 50") << qRgb(255, 212, 0) << true << 0;
        QTest::newRow("grey") << qRgb(128, 128, 128) << true << 0;
        QTest::newRow("hue 206") << qRgb(0, 147, 255) << false << 5;
        QTest::newRow("hue 240") << qRgb(0, 0, 255) << false << 100;
        QTest::newRow("hue 269") << qRgb(122, 0, 255) << false << 6;
        QTest::newRow("hue 205") << qRgb(0, 151, 255) << false << 0;
    }
    void toneProtectionWeights()
    {
        QFETCH(QRgb, colour);
        QFETCH(bool, skin);
        QFETCH(int, k);
        int hue, sat;
        tonemapHueSat(chR(colour), chG(colour), chB(colour), hue, sat);
        QImage src(1, 1, QImage::Format_ARGB32_Premultiplied);
        src.fill(skin ? colour : qRgb(0, 0, 0));
        const QRgb mapped = skin ? qRgb(0, 0, 0) : colour;
        // The extra half level keeps truncation from losing a step: 85 / 255 * 255 could land just
        // under 85 and become 84, while 85.5 stays clear of both neighbours.
        float red = (chR(mapped) + 0.5f) / 255.0f, green = (chG(mapped) + 0.5f) / 255.0f,
              blue = (chB(mapped) + 0.5f) / 255.0f;
        // Both protections can be on in each row, because the side not under test is black, which
        // has no saturation and so no weight.
        const QVariantMap keys = {{"red", tmPtr(&red)}, {"green", tmPtr(&green)}, {"blue", tmPtr(&blue)},
                                  {"amount", 100}, {"skintones", true}, {"bluetones", true}};
        const QRgb out = runPixels("TonemapResult", src, src, keys, 1).pixel(0, 0);
        const QRgb from = src.pixel(0, 0);
        // For pure red with k = 85 the new level is 0, so the result is 255 + (-255 * 15) / 100 =
        // 255 - 38 = 217.
        auto pulled = [&](int c0, int c) { return c0 + (c - c0) * (100 - k) / 100; };
        QCOMPARE(out, qRgb(pulled(chR(from), chR(mapped)), pulled(chG(from), chG(mapped)),
                           pulled(chB(from), chB(mapped))));
        // Under alpha 128 a computed 200 is written as 128.
        QImage half(1, 1, QImage::Format_ARGB32_Premultiplied);
        half.fill(qRgba(100, 0, 0, 128));
        // The map below leaves both protection keys out, so only the alpha limit acts on red. The
        // expected value is unsigned because QCOMPARE wants both sides of the same type.
        red = 200.5f / 255.0f;
        QCOMPARE(runPixels("TonemapResult", half, half, {{"red", tmPtr(&red)}, {"green", tmPtr(&green)},
                                                         {"blue", tmPtr(&blue)}, {"amount", 100}}, 1)
                     .pixel(0, 0) >> 16 & 255, 128u);
    }

    void normalizeStretchesToTheUnitRange()
    {
        const int n = 23;
        for (int threads : {1, 3}) {
            TonemapPlanes p(n, 41);
            const TonemapPlanes before = p;
            QVariantMap keys = p.keys();
            // Equal limits would mean dividing by a zero range; the kernel has to leave the planes
            // as they are, and the second run relies on that to start from the same values.
            keys.insert("min", 0.25f);
            keys.insert("max", 0.25f);
            runPlanes("TonemapNormalize", n, 1, n, keys, threads);
            QVERIFY(p.red == before.red && p.green == before.green && p.blue == before.blue);
            keys.insert("max", 0.75f);
            runPlanes("TonemapNormalize", n, 1, n, keys, threads);
            for (int i = 0; i < n; ++i) {
                // The stretch does not clamp: a value of 1 becomes 1.5 and a value of 0 becomes
                // -0.5.
                QCOMPARE(p.red[i], (before.red[i] - 0.25f) / 0.5f);
                QCOMPARE(p.blue[i], (before.blue[i] - 0.25f) / 0.5f);
            }
        }
    }

    // Extremes, sums and log sums of the gray plane; values outside 0 .. 1 read
    // the table's ends.
    void luminanceStatistics()
    {
        const Plane logbuf = logTable(1e-4);
        const int w = 6, h = 16;
        Plane gray(w * h);
        // The values are eighths from 0 to 1 and both ends occur, at i = 0 and i = 5. They add
        // exactly, so the plain sum is the same for any split into bands.
        for (int i = 0; i < w * h; ++i)
            gray[i] = float((i * 7) % 9) / 8.0f;
        for (int threads : {1, 2, 16}) {
            float mn = FLT_MAX, mx = FLT_MIN, avg = 0.0f, adapted = 0.0f;
            runPlanes("TonemapLuminanceEq", w, h, h,
                      {{"gray", tmPtr(gray.data())}, {"min", tmPtr(&mn)}, {"max", tmPtr(&mx)}, {"avg", tmPtr(&avg)},
                       {"adapted", tmPtr(&adapted)}, {"logbuf", tmPtr(logbuf.data())}, {"width", w}},
                      threads);
            float sum = 0.0f;
            double logSum = 0.0;
            for (float v : gray) {
                sum += v;
                // The table index is truncated, so 0.5 reads entry 127.
                logSum += logbuf[int(double(v) * 255.0)];
            }
            QCOMPARE(mn, 0.0f);
            QCOMPARE(mx, 1.0f);
            QCOMPARE(avg, sum);
            // Table entries, unlike the eighths, round when added, and the rounding depends on the
            // bands, hence a tolerance.
            QVERIFY2(std::fabs(adapted - logSum) < 1e-3, qPrintable(QString::number(adapted - logSum)));

            float maxlum = 0.0f, minlum = FLT_MAX, avlum = 0.0f;
            Plane half(w * h, 0.5f);
            runPlanes("TonemapLuminance", w, h, h,
                      {{"gray", tmPtr(half.data())}, {"maxlum", tmPtr(&maxlum)}, {"minlum", tmPtr(&minlum)},
                       {"avlum", tmPtr(&avlum)}, {"logbuf", tmPtr(logbuf.data())}, {"width", w}},
                      threads);
            QCOMPARE(maxlum, 0.5f);
            QCOMPARE(minlum, 0.0f);
            // The plane is constant, so the log sum is 96 times one table entry.
            QVERIFY(std::fabs(avlum - w * h * logbuf[127]) < 1e-3f);
        }
        // Above 1, below 0 and undefined values read entries 255, 0 and 0.
        Plane odd = {1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
        // One thread over one row fixes the order of the additions, which the expected sums below
        // repeat.
        float maxlum = 0.0f, minlum = 0.0f, avlum = 0.0f;
        runPlanes("TonemapLuminance", 4, 1, 1,
                  {{"gray", tmPtr(odd.data())}, {"maxlum", tmPtr(&maxlum)}, {"minlum", tmPtr(&minlum)},
                   {"avlum", tmPtr(&avlum)}, {"logbuf", tmPtr(logbuf.data())}, {"width", 4}},
                  1);
        // The lookups are 1.5 to entry 255, -0.2 and the undefined value to entry 0, and 1e30 to
        // entry 255. The limit has to act before the conversion to an index, since int cannot hold
        // 1e30.
        QCOMPARE(avlum, ((0.0f + logbuf[255]) + logbuf[0]) + logbuf[0] + logbuf[255]);
        float mn = 0, mx = 0, avg = 0, adapted = 0;
        runPlanes("TonemapLuminanceEq", 4, 1, 1,
                  {{"gray", tmPtr(odd.data())}, {"min", tmPtr(&mn)}, {"max", tmPtr(&mx)}, {"avg", tmPtr(&avg)},
                   {"adapted", tmPtr(&adapted)}, {"logbuf", tmPtr(logbuf.data())}, {"width", 4}},
                  1);
        // The second statistics kernel has to follow the same lookup rule. Its minimum, maximum
        // and sum are not checked here, as the input holds an undefined value.
        QCOMPARE(adapted, ((0.0f + logbuf[255]) + logbuf[0]) + logbuf[0] + logbuf[255]);
    }
};

LV_TEST_CLASS(TstTonemapChannels)
#include "tst_tonemapchannels.moc"
