/*
 * Runs image kernels by name on small images and compares the resulting pixels with values worked
 * out by hand, with ColorUtil's own conversions, or with plain reference loops written here. A
 * slot with a matching _data function is run once per row and fetches its columns with QFETCH, so
 * column names and types have to agree in both. The slots pass their kernels through one shared
 * controller, mostly by way of the class's run helper. Masks and tables travel in the key map as
 * bare pointers, so the objects behind them must stay alive until the call returns. Where a start
 * image is passed, its pixels either show that a kernel wrote nothing or serve as a second input.
 */
#include "LvTest.h"

#include "ColorUtil.h"
#include "FilterThreadWorker.h"
#include "KernelFixtures.h"
#include "KernelHarness.h"

using namespace KernelHarness;
using KernelFixtures::pointer;

// The highlight-and-shadow chain (mask, highlights and shadows, white and black
// points) and the fixed, luminance and adaptive thresholds.
namespace {

QImage filledThresholdkernels(int w, int h, QRgb p)
{
    // A QRgb picks the fill overload that stores the raw pixel value. Nothing is premultiplied on
    // the way, so p must already be in the form the test wants, and values such as 0x12345678
    // arrive bit for bit.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(p);
    return image;
}

// An opaque grey mask of one value.
QImage maskOf(int w, int h, int m)
{
    // The multiplication copies the byte into red, green and blue: 128 (0x80) becomes 0x808080.
    // Above 255 it would carry into the neighbouring channel, so m must stay within 0 to 255.
    return filledThresholdkernels(w, h, 0xff000000u | quint32(m) * 0x010101u);
}

QRgb greyThresholdkernels(int a, int v)
{
    // v is not scaled by a: for a proper premultiplied pixel the caller keeps v at or below a.
    return quint32(a) << 24 | quint32(v) * 0x010101u;
}

// Coordinates outside 0 .. size - 1 mirrored until inside: below 0 without the
// edge pixel, at size and beyond with it.
int mirroredThresholdkernels(int v, int size)
{
    // One fold may not be enough when the window is larger than the image, hence the loop. With
    // size 4, 8 becomes 2 * 4 - 1 - 8 = -1 and then 1. With size 1, -1 becomes 1 and then 0. The
    // size must be at least 1, as no value lies inside a size of 0 and the loop would not end.
    while (v < 0 || v >= size) {
        if (v < 0)
            v = -v;
        if (v >= size)
            v = 2 * size - 1 - v;
    }
    return v;
}

// The grey adaptive threshold from its definition: the integer sum of the folded
// window (single-precision running sums of bytes stay exact integers), divided in
// single precision.
QImage adaptiveGreyReference(const QImage &src, int n, int offset)
{
    QImage out(src.size(), src.format());
    // An even window reaches one further to the left and up than to the right and down: n = 4
    // covers x - 2 to x + 1.
    const int o = n / 2;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            int sum = 0;
            for (int j = 0; j < n; ++j) {
                // Only red is read, both here and for the pixel itself, so green and blue of a
                // coloured source have no influence on the result.
                for (int i = 0; i < n; ++i)
                    sum += qRed(at(src, mirroredThresholdkernels(x - o + i, src.width()), mirroredThresholdkernels(y - o + j, src.height())));
            }
            const float mean = float(sum) / float(n * n);
            // Equality gives black. With n = 1 and offset 0 the mean is the pixel itself, so the
            // whole image turns black. The result is opaque whatever the alpha of the source.
            setAt(out, x, y, mean + float(offset) >= float(qRed(at(src, x, y))) ? 0xff000000u : 0xffffffffu);
        }
    }
    return out;
}

// The colour form: the window below and right of the pixel, every channel.
QImage adaptiveColourReference(const QImage &src, int n, int offset)
{
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // Indexed by byte position in the pixel: blue, green, red, alpha.
            int sum[4] = {};
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const QRgb p = at(src, mirroredThresholdkernels(x + i, src.width()), mirroredThresholdkernels(y + j, src.height()));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += int((p >> (8 * c)) & 255);
                }
            }
            const QRgb p = at(src, x, y);
            QRgb result = 0;
            for (int c = 0; c < 4; ++c) {
                // Here equality leaves the channel at 0, the opposite of an "on" result, so a flat
                // area with offset 0 comes out empty.
                if (float(int((p >> (8 * c)) & 255)) > float(sum[c]) / float(n * n) + float(offset))
                    result |= 0xffu << (8 * c);
            }
            // Alpha is thresholded like a colour. If it fails, the colour bits are dropped too,
            // since a premultiplied pixel with alpha 0 must not carry colour.
            setAt(out, x, y, (result >> 24) ? result : 0);
        }
    }
    return out;
}

} // namespace

class TstThresholdKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController { 3 };

    // Binds the shared controller and the row bands, so that a test names just the kernel, its
    // source and its keys.
    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys, const QImage &start = QImage())
    {
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys, start);
    }

private Q_SLOTS:
    // With both amounts 0 every pixel goes through HSL and back unchanged in
    // lightness, and is clamped to its alpha; "Test" as well.
    void highlightShadowWithoutAmountsIsTheHslRoundTrip_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::newRow("HighlightShadow") << "HighlightShadow";
        QTest::newRow("Test") << "Test";
    }
    void highlightShadowWithoutAmountsIsTheHslRoundTrip()
    {
        QFETCH(QString, kernel);
        QImage src = randomPremultiplied(41, 13, 7);
        // Colours above the alpha, so that the clamp shows.
        setAt(src, 0, 0, qRgba(250, 120, 30, 90));
        // With alpha 0 the clamp has to bring all three channels down to 0.
        setAt(src, 1, 0, qRgba(10, 200, 255, 0));
        // The mask is random and the gammas below differ from 1 on purpose of the check: with both
        // amounts 0 neither may show in the result. Its size equals that of the source, which
        // "HighlightShadow" requires.
        const QImage mask = randomPremultiplied(41, 13, 8);
        const QImage out = run(kernel, src,
            { { "pattern", pointer(&mask) }, { "shadowAlpha", 0 }, { "highlightAlpha", 0 }, { "shadowGamma", 2.0 },
                { "highlightGamma", 3.0 } });
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(src, x, y);
                int h, s, l, r, g, b;
                // The expected value takes the same integer conversion there and back, so its
                // rounding losses are part of what is expected and the result need not equal the
                // source pixel.
                ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
                ColorUtil::HslToRgb(h, s, l, r, g, b);
                const int a = qAlpha(p);
                QCOMPARE(at(out, x, y), qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a));
            }
        }
    }

    // Single grey pixels (hue -1, so the lightness is the channel value) worked
    // out by hand.
    void highlightShadowPasses_data()
    {
        // The expected values follow one step rule. The shadow target is v * 255 >> 7, held at
        // 255: 64 gives 127, 127 gives 253. The pixel moves toward it by k percent of the
        // distance, with k the amount weighted by the mask. Highlights do the same on 255 - v,
        // downwards. Amounts above 100 are spent in passes of at most 100, each starting from the
        // last result. Divisions truncate.
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("shadow");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<double>("shadowGamma");
        QTest::addColumn<double>("highlightGamma");
        QTest::addColumn<QRgb>("expected");
        // SH[255] = 255: the full amount. 250 runs passes of 250 and 150 (both reach
        // their target: 64 -> 127 -> 253) and 50 (253 + 50 * 2 / 100).
        QTest::newRow("shadow 250, three passes") << greyThresholdkernels(255, 64) << 255 << 250 << 0 << 1.0 << 1.0 << greyThresholdkernels(255, 254);
        QTest::newRow("shadow 150, two passes") << greyThresholdkernels(255, 64) << 255 << 150 << 0 << 1.0 << 1.0 << greyThresholdkernels(255, 190);
        // SH[m] = 255 gives the full amount whatever the alpha: 64 + 50 * 63 / 100.
        QTest::newRow("full amount at alpha 128") << greyThresholdkernels(128, 64) << 255 << 50 << 0 << 1.0 << 1.0 << greyThresholdkernels(128, 95);
        // Otherwise the weight divides by the alpha: 50 * 128 / 128.
        QTest::newRow("weight by alpha") << greyThresholdkernels(128, 64) << 128 << 50 << 0 << 1.0 << 1.0 << greyThresholdkernels(128, 95);
        // 50 * 128 / 255 = 25, then 64 + 25 * 63 / 100 = 79. The same mask at alpha 128 gives 95
        // in the row above.
        QTest::newRow("weight opaque") << greyThresholdkernels(255, 64) << 128 << 50 << 0 << 1.0 << 1.0 << greyThresholdkernels(255, 79);
        // The mask of 40 is neither of the values that grant the full amount, so the weight would
        // be divided by an alpha of 0. The pixel has to come out as 0 all the same.
        QTest::newRow("transparent") << greyThresholdkernels(0, 0) << 40 << 100 << 100 << 1.0 << 1.0 << greyThresholdkernels(0, 0);
        // HL[0] = 0: the full highlight amount toward 255 - (55 * 255 >> 7) = 146.
        QTest::newRow("highlight 50") << greyThresholdkernels(255, 200) << 0 << 0 << 50 << 1.0 << 1.0 << greyThresholdkernels(255, 173);
        // Shadows first (100 -> 149), then highlights (149 -> 98).
        QTest::newRow("shadows before highlights") << greyThresholdkernels(255, 100) << 128 << 100 << 100 << 1.0 << 1.0
                                                   << greyThresholdkernels(255, 98);
        // SH[128] = 64 for gamma 2: k = 25, 100 + 25 * 99 / 100.
        QTest::newRow("shadow gamma 2") << greyThresholdkernels(255, 100) << 128 << 100 << 0 << 2.0 << 1.0 << greyThresholdkernels(255, 124);
        // HL[128] = 202 for gamma 3: k = 100 * 53 / 255 = 20, 200 - 20 * 54 / 100.
        QTest::newRow("highlight gamma 3") << greyThresholdkernels(255, 200) << 128 << 0 << 100 << 1.0 << 3.0 << greyThresholdkernels(255, 190);
    }
    void highlightShadowPasses()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, mask);
        QFETCH(int, shadow);
        QFETCH(int, highlight);
        QFETCH(double, shadowGamma);
        QFETCH(double, highlightGamma);
        QFETCH(QRgb, expected);
        // Wide enough for whole groups of eight and a rest.
        const QImage src = filledThresholdkernels(19, 2, pixel);
        const QImage m = maskOf(19, 2, mask);
        const QImage out = run("HighlightShadow", src,
            { { "pattern", pointer(&m) }, { "shadowAlpha", shadow }, { "highlightAlpha", highlight },
                { "shadowGamma", shadowGamma }, { "highlightGamma", highlightGamma } });
        // Column 2 lies in the first group of eight; column 18 is the last of the three left over
        // from 19 = 2 * 8 + 3. Both must give the same value.
        QCOMPARE(at(out, 2, 1), expected);
        QCOMPARE(at(out, 18, 1), expected);
    }

    // Without a mask, or with one of another size, nothing is written.
    void highlightShadowWithoutItsMaskWritesNothing()
    {
        const QImage src = randomPremultiplied(9, 4, 3);
        // The start image is what the destination holds beforehand, so an unchanged pattern shows
        // that no pixel was written.
        const QImage start = filledThresholdkernels(9, 4, 0x12345678);
        const QImage small = maskOf(8, 4, 0);
        QCOMPARE(run("HighlightShadow", src, { { "shadowAlpha", 50 } }, start), start);
        QCOMPARE(run("HighlightShadow", src, { { "pattern", pointer(&small) }, { "shadowAlpha", 50 } }, start), start);
    }

    // "Test": the mask tiled over the image, each step once (a strength of 100 or
    // more reaches the step's target and stops there).
    void highlightShadowTiled()
    {
        const QImage src = randomPremultiplied(9, 4, 5);
        // Both amounts stay below 100, so "HighlightShadow" also takes a single pass per step and
        // can serve as the reference for "Test".
        const QVariantMap keys{{"shadowAlpha", 80}, {"highlightAlpha", 40}, {"shadowGamma", 2.0}, {"highlightGamma", 3.0}};
        // The map keeps the address of the mask, not its pixels. The masks below are therefore
        // named images that live until the end of the test, and a temporary must not be passed.
        auto withMask = [&](const QImage &mask) {
            QVariantMap k = keys;
            k.insert("pattern", pointer(&mask));
            return k;
        };
        const QImage one = maskOf(1, 1, 255), full = maskOf(9, 4, 255), none = maskOf(9, 4, 0);
        // The two pixels are opposite in red and in the other channels, so the comparison with
        // masks of 255 and 0 holds only if red is what the kernel reads.
        QImage stripes(2, 1, QImage::Format_ARGB32_Premultiplied);
        setAt(stripes, 0, 0, qRgb(255, 0, 0));
        setAt(stripes, 1, 0, qRgb(0, 255, 255));
        const QImage uniform = run("HighlightShadow", src, withMask(full));
        const QImage uniform0 = run("HighlightShadow", src, withMask(none));
        QCOMPARE(pixelsOf(run("Test", src, withMask(one))), pixelsOf(uniform));
        // The tile is two wide and the image nine, so the last column ends in the middle of a
        // tile. Even columns must match the mask of 255, odd ones the mask of 0.
        const QImage striped = run("Test", src, withMask(stripes));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 9; ++x)
                QCOMPARE(at(striped, x, y), at(x % 2 ? uniform0 : uniform, x, y));
        }
    }

    // One step at most: 250 brightens as 100 does (64 -> 127), where
    // "HighlightShadow" runs three passes (254).
    void highlightShadowTiledStepsOnce()
    {
        const QImage src = filledThresholdkernels(3, 2, greyThresholdkernels(255, 64));
        const QImage m = maskOf(1, 1, 255);
        for (int shadow : {100, 250}) {
            const QImage out = run("Test", src, {{"pattern", pointer(&m)}, {"shadowAlpha", shadow}, {"highlightAlpha", 0},
                                                 {"shadowGamma", 1.0}, {"highlightGamma", 1.0}});
            QCOMPARE(at(out, 2, 1), greyThresholdkernels(255, 127));
        }
        // An empty mask writes nothing.
        const QImage empty;
        const QImage start = filledThresholdkernels(3, 2, 0x12345678);
        QCOMPARE(run("Test", src, {{"pattern", pointer(&empty)}, {"shadowAlpha", 50}}, start), start);
    }

    void highlightShadowMask()
    {
        // The mask is 255 minus the luminance (11 r + 16 g + 5 b) >> 5. The weights add up to 32,
        // so white gives exactly 255 and a mask of 0. The last pixel has alpha 0x80 and still
        // yields an opaque grey: 255 - 40 = 215.
        QImage src(4, 1, QImage::Format_ARGB32_Premultiplied);
        setAt(src, 0, 0, 0xffffffff);
        setAt(src, 1, 0, 0xff000000);
        setAt(src, 2, 0, 0xffff0000); // lum (11 * 255) >> 5 = 87
        setAt(src, 3, 0, 0x80402010); // (11 * 64 + 16 * 32 + 5 * 16) >> 5 = 40
        const QImage out = run("HighlightShadowMask", src, {});
        QCOMPARE(at(out, 0, 0), 0xff000000u);
        QCOMPARE(at(out, 1, 0), 0xffffffffu);
        QCOMPARE(at(out, 2, 0), greyThresholdkernels(255, 168));
        QCOMPARE(at(out, 3, 0), greyThresholdkernels(255, 215));
    }

    void whiteBlack_data()
    {
        // White scales from 0, black scales the distance from 255, and white comes first. The last
        // but one row depends on that order: 200 goes to 160 and then 128, whereas black first
        // would give about 181.7 and then 145.
        QTest::addColumn<int>("white");
        QTest::addColumn<int>("black");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        // A = 1000 / 750: 200 -> 266 -> 255, 150 -> 200.
        QTest::newRow("white 100") << 100 << 0 << qRgba(200, 150, 0, 255) << qRgba(255, 200, 0, 255);
        // B = 1000 / 1250: 255 - (255 - v) * 0.8; 0 -> 51, clamped to the alpha 40.
        QTest::newRow("black 100") << 0 << 100 << qRgba(100, 0, 0, 255) << qRgba(131, 51, 51, 255);
        // The channels reach 51 and 255 - 215 * 0.8 = 83 before both are cut to the alpha of 40.
        QTest::newRow("black 100 clamped") << 0 << 100 << qRgba(0, 40, 0, 40) << qRgba(40, 40, 40, 40);
        // White -100: A = 1000 / 1250, 200 -> 160, 10 -> 8; then black -100:
        // B = 1000 / 750, 255 - 95 * 1.333 = 128.3, 255 - 247 * 1.333 < 0.
        QTest::newRow("both -100") << -100 << -100 << qRgba(200, 0, 10, 255) << qRgba(128, 0, 0, 255);
        QTest::newRow("off") << 0 << 0 << qRgba(17, 34, 51, 68) << qRgba(17, 34, 51, 68);
    }
    void whiteBlack()
    {
        QFETCH(int, white);
        QFETCH(int, black);
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        const QImage src = filledThresholdkernels(5, 3, pixel);
        const QVariantMap keys { { "whiteAmount", white }, { "blackAmount", black } };
        // The last column of the last row, so the kernel has to reach the end of the image.
        QCOMPARE(at(run("WhiteBlack", src, keys), 4, 2), expected);

        // In place: the source is the destination.
        class InPlace : public FilterWorker
        {
        public:
            // A local class cannot use the variables of the function around it, so the keys are
            // handed over through this member. processImage ignores the map it is given, and the
            // ActionProperty below stays empty.
            QVariantMap keys;
            QImage out;
            QImage processImage(const QImage &image, const QVariantMap &, int from, int to) override
            {
                // copy() makes a deep copy, so the kernel overwrites pixels of the worker's own
                // and src stays as it was. The result is kept in a member because the test reads
                // it after the call.
                out = image.copy();
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("WhiteBlack");
                req.setImages(out, out);
                runThreadWorkerY(&req, keys, true, from, to);
                return out;
            }
        } worker;
        worker.keys = keys;
        mController.processImage(nullptr, &worker, src, ActionProperty("WhiteBlack", {}), 0, 0, 100);
        QCOMPARE(at(worker.out, 4, 2), expected);
    }

    void threshold()
    {
        // The index is 255 + source red - reference red, from 0 to 510. With i / 3 in the table
        // the result tells which entry was read, to within three: 10 against 200 reads entry 65
        // and gives 21.
        unsigned char table[768];
        for (int i = 0; i < 768; ++i)
            table[i] = uchar(i / 3);
        QImage src(3, 1, QImage::Format_ARGB32_Premultiplied);
        QImage reference(3, 1, QImage::Format_ARGB32_Premultiplied);
        // Green and blue differ between the two images while red is equal, so entry 255 is reached
        // only if red alone is compared.
        setAt(src, 0, 0, qRgba(77, 1, 2, 255));
        setAt(reference, 0, 0, qRgba(77, 9, 9, 255)); // equal reds: entry 255 = 85
        setAt(src, 1, 0, qRgba(10, 0, 0, 255));
        setAt(reference, 1, 0, qRgba(200, 0, 0, 255)); // entry 65 = 21
        setAt(src, 2, 0, qRgba(250, 0, 0, 60));
        setAt(reference, 2, 0, qRgba(0, 0, 0, 255)); // entry 505 = 168, clamped to 60
        // The reference is passed as the start image: the kernel compares the source with what the
        // destination holds and then overwrites it.
        const QImage out = run("Threshold", src, { { "table", pointer(table) } }, reference);
        QCOMPARE(at(out, 0, 0), greyThresholdkernels(255, 85));
        QCOMPARE(at(out, 1, 0), greyThresholdkernels(255, 21));
        // The alpha is that of the source, 60, not the 255 of the reference.
        QCOMPARE(at(out, 2, 0), greyThresholdkernels(60, 60));
        // Without its table the kernel writes nothing.
        QCOMPARE(run("Threshold", src, {}, reference), reference);
    }

    void thresholdOtsu_data()
    {
        // A luminance at or above the amount gives white, below it black. White means every
        // channel equal to the alpha, which is why the transparent pixel stays 0 and alpha 90
        // gives grey 90.
        QTest::addColumn<int>("amount");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        // lum of (100, 50, 20) = (1100 + 800 + 100) >> 5 = 62.
        QTest::newRow("at the threshold") << 62 << qRgba(100, 50, 20, 255) << 0xffffffffu;
        QTest::newRow("below it") << 63 << qRgba(100, 50, 20, 255) << 0xff000000u;
        QTest::newRow("0 whitens") << 0 << 0x00000000u << 0x00000000u;
        QTest::newRow("0 whitens premultiplied") << 0 << qRgba(3, 2, 1, 90) << greyThresholdkernels(90, 90);
        // No luminance reaches 256, so even white turns black; 0 is the other end, where each
        // pixel passes.
        QTest::newRow("256 blackens") << 256 << 0xffffffffu << 0xff000000u;
        QTest::newRow("256 keeps alpha") << 256 << qRgba(80, 80, 80, 80) << 0x50000000u;
    }
    void thresholdOtsu()
    {
        QFETCH(int, amount);
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        QCOMPARE(at(run("ThresholdOtsu", filledThresholdkernels(11, 3, pixel), { { "amount", amount } }), 10, 2), expected);
    }

    // At the top-left corner with n = 3 the window reads rows and columns 1, 0, 1:
    // the pixel (1, 1) counts four times.
    void adaptiveCornerMirrorsWithoutTheEdge()
    {
        QImage src = filledThresholdkernels(4, 4, greyThresholdkernels(255, 0));
        setAt(src, 1, 1, greyThresholdkernels(255, 90));
        setAt(src, 0, 0, greyThresholdkernels(255, 20));
        // (4 * 90 + 20) / 9 = 42.2 reaches 20: black. Repeating the edge would give
        // (90 + 4 * 20) / 9 = 18.9: white.
        const QImage out = run("AdaptiveThresholdGray", src, { { "radius", 3 }, { "offset", 0 } });
        QCOMPARE(at(out, 0, 0), 0xff000000u);
    }

    void adaptiveGrey_data()
    {
        // The sizes and windows are chosen together, since the width left between the mirrored
        // edges decides how a row is worked through.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("offset");
        QTest::newRow("3") << QSize(37, 23) << 3 << 0;
        QTest::newRow("4, even") << QSize(37, 23) << 4 << 5;
        QTest::newRow("12, the scans' window") << QSize(61, 29) << 12 << 7;
        QTest::newRow("13") << QSize(40, 19) << 13 << -9;
        // The window reaches five pixels past the image on the left and folds more than once at
        // the bottom: row 8 of 4 goes to -1 and then to 1.
        QTest::newRow("larger than the image") << QSize(5, 4) << 11 << 2;
        QTest::newRow("one pixel") << QSize(1, 1) << 3 << 0;
        QTest::newRow("one column") << QSize(1, 9) << 5 << 1;
        QTest::newRow("16 on 203, shifted runs and a rest") << QSize(203, 11) << 16 << 3;
        QTest::newRow("17 on 203, running sums") << QSize(203, 9) << 17 << -2;
        QTest::newRow("12 on 100") << QSize(100, 15) << 12 << 7;
        QTest::newRow("5 on 12, inner part under eight") << QSize(12, 8) << 5 << 0;
        QTest::newRow("8 on 15") << QSize(15, 8) << 8 << 1;
        // The window is the pixel itself, so with offset 0 the mean equals it and the image must
        // turn entirely black.
        QTest::newRow("1 on 33") << QSize(33, 4) << 1 << 0;
        QTest::newRow("2 on 33") << QSize(33, 4) << 2 << 4;
    }
    void adaptiveGrey()
    {
        QFETCH(QSize, size);
        QFETCH(int, n);
        QFETCH(int, offset);
        const QImage src = randomPremultiplied(size.width(), size.height(), quint32(n * 31 + size.width()));
        // The "radius" key carries the full side n of the window, not half of it.
        const QImage out = run("AdaptiveThresholdGray", src, { { "radius", n }, { "offset", offset } });
        const QImage expected = adaptiveGreyReference(src, n, offset);
        // An empty string means that the images agree; otherwise the text becomes the failure
        // message.
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    void adaptiveColour_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("offset");
        QTest::newRow("3") << QSize(29, 17) << 3 << 0;
        QTest::newRow("6") << QSize(29, 17) << 6 << -4;
        // This window extends only to the right and down, so at x = 2 it reads up to column 10 of
        // 3, which folds to -5, then 5, then 0.
        QTest::newRow("larger than the image") << QSize(3, 5) << 9 << 3;
        // The four samples are all the same pixel, so no channel exceeds the mean and the result
        // is 0.
        QTest::newRow("one pixel") << QSize(1, 1) << 2 << 0;
    }
    void adaptiveColour()
    {
        QFETCH(QSize, size);
        QFETCH(int, n);
        QFETCH(int, offset);
        const QImage src = randomPremultiplied(size.width(), size.height(), quint32(n * 17 + size.height()));
        const QImage out = run("AdaptiveThreshold", src, { { "radius", n }, { "offset", offset } });
        const QImage expected = adaptiveColourReference(src, n, offset);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so the moc output must be included after it;
// without it the meta-object through which the slots are found would be undefined.
LV_TEST_CLASS(TstThresholdKernels)
#include "tst_thresholdkernels.moc"
