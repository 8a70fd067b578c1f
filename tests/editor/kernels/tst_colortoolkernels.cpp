/*
 * Checks colour kernels against independent answers: luminosity and the wide rows against scalar
 * arithmetic over whole ranges of bytes, and SelectiveColor, BlendColor and BWAdjust against
 * single pixels with known results. The wide rows are reached through small wrappers compiled for
 * particular instruction sets, so a test has to ask the processor for those sets before it calls
 * one. The other kernel tests build a parameter map with the helpers, pass it to runColorTool with
 * a source image and inspect the image that comes back. No test hands state on to another.
 */
#include "LvTest.h"

#include "ColorUtil.h"
#include "KernelHarness.h"
#include "KernelLuminosity.h"

#include <cstring>
#include <vector>

using namespace KernelHarness;

namespace {

#if defined(LV_LUMINOSITY_WIDE)
// KernelLuminosity::unitsOfBytes of 0..255, sixteen at a time.
LV_LUMINOSITY_TARGET void unitsOfEveryByte(float out[256])
{
    // Sixteen rounds fill out without gap or overlap, the last writing out[240] to out[255]. The
    // copy goes through memcpy, so out needs no vector alignment.
    for (int c = 0; c < 256; c += 16) {
        KernelLuminosity::v16i v;
        for (int j = 0; j < 16; ++j)
            v[j] = c + j;
        const KernelLuminosity::v16f u = KernelLuminosity::unitsOfBytes(v);
        std::memcpy(out + c, &u, sizeof u);
    }
}
#endif

#if defined(LV_LUMINOSITY_WIDE)
// KernelLuminosity::luminosityRow8 on width opaque grey pixels of luminosity l,
// the colours of pixel x being (first + step x) mod 2^24.
LV_LUMINOSITY_AVX2 void movedToLuminosity(int l, uint32_t first, uint32_t step, int width, uint32_t *out)
{
    // Every source pixel is the same grey, so results can differ from pixel to pixel only through
    // the colours the callback writes into c.
    const std::vector<uint32_t> src(size_t(width), qRgb(l, l, l));
    KernelLuminosity::luminosityRow8(src.data(), out, width, false,
                                     [first, step](int x, __m256i, __m256i &c)
                                         __attribute__((target("avx2,fma"), always_inline)) {
                                             // The lanes add 0 to 7 to the index of the batch's
                                             // first pixel: at x = 16 they stand for pixels 16 to
                                             // 23.
                                             const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
                                             const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
                                             // These 32-bit sums may wrap without harm: 2^24
                                             // divides 2^32, so the 24 bits kept by the mask match
                                             // the unsigned expression that movedColoursAreSetLs
                                             // uses for the same pixel.
                                             c = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(int(first)),
                                                                                   _mm256_mullo_epi32(at, _mm256_set1_epi32(int(step)))),
                                                                  _mm256_set1_epi32(0xffffff));
                                         });
}
#endif

// Each call has its own controller, so one run cannot influence the next. The destination is
// handed over with uninitialised pixels, as QImage's size constructor leaves them, so even an edit
// that changes nothing has to write its result.
QImage runColorTool(const QString &kernel, const QImage &src, const QVariantMap &band)
{
    FilterWorkerController controller(3);
    return run(controller, kernel, FilterParamSpec::Bands::Rows, src, band,
               QImage(src.size(), QImage::Format_ARGB32_Premultiplied));
}

// The value is taken as premultiplied. A case may put a channel above its alpha on purpose, as the
// first row of onePixel_data does with 150 over 100.
QImage colorToolPixel(QRgb p)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    setAt(image, 0, 0, p);
    return image;
}

// Nine classes at 0 with the given changes ("cyan0" ...), at opacity 100 unless set.
QVariantMap selectiveClasses(const QVariantMap &changes, bool relative, int opacity = 100)
{
    QVariantMap band{{"channel", 9}, {"relative", relative}, {"opacity", opacity}};
    for (int i = 0; i < 9; ++i) {
        for (const char *name : {"cyan", "magenta", "yellow", "black"})
            band.insert(QLatin1String(name) + QString::number(i), 0);
    }
    // The changes go in last so that they replace the zeros of the same name. A name outside the
    // nine classes becomes a new key, which is how classesBeyondTheSlots adds yellow9 to yellow11.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        band.insert(it.key(), it.value());
    return band;
}

QVariantMap bwWeights(int red, int yellow, int green, int cyan, int blue, int magenta)
{
    return {{"red", red}, {"yellow", yellow}, {"green", green}, {"cyan", cyan}, {"blue", blue}, {"magenta", magenta}};
}

QVariantMap bwDefaultWeights()
{
    return bwWeights(40, 60, 40, 60, 20, 80);
}

// The map is taken by value, so a base map shared by several rows keeps its own entries.
QVariantMap mapWith(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

} // namespace

class TstColorToolKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kernels' eight-lane luminosity is getL's on every triple of bytes.
    void luminosityOfEveryByteTripleIsGetL()
    {
        for (int r = 0; r < 256; ++r) {
            for (int g = 0; g < 256; ++g) {
                for (int b = 0; b < 256; b += 8) {
                    // Adding a scalar to a zero vector spreads it over all eight lanes. Red and
                    // green stay fixed while blue takes eight neighbouring values, so 2^21 batches
                    // cover all 2^24 triples.
                    const KernelSimd::v8i R = KernelSimd::v8i{} + r, G = KernelSimd::v8i{} + g;
                    const KernelSimd::v8i B = {b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7};
                    const KernelSimd::v8i l = KernelLuminosity::luminosity(R, G, B);
                    for (int j = 0; j < 8; ++j) {
                        if (l[j] != ColorUtil::getL(r, g, b + j))
                            QFAIL(qPrintable(QString("%1 %2 %3: %4").arg(r).arg(g).arg(b + j).arg(l[j])));
                    }
                }
            }
        }
    }

    // The eight-lane rows that move colours to a luminosity give ColorUtil::setL's
    // bytes at every luminosity, for a spread of every 61st colour (all pushed
    // below 0, above 255, both, and inside; half-way values among them) in an
    // odd-sized row.
    void movedColoursAreSetLs()
    {
#if defined(LV_LUMINOSITY_WIDE)
        // This has to come before the first call of movedToLuminosity, whose AVX2 and FMA
        // instructions would stop the program on a processor without them.
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
            QSKIP("no AVX2 with FMA on this processor");
        // 2^24 / 61 + 1 is 275037 pixels. The last lies 275036 * 61 = 16777196 above the first,
        // just short of 2^24, so no colour repeats within a row. The width leaves 5 pixels over
        // after the batches of eight, so the row's tail is tested too.
        const int width = (1 << 24) / 61 + 1;
        std::vector<uint32_t> out(static_cast<size_t>(width));
        for (int l = 0; l < 256; ++l) {
            // Each luminosity starts 7919 further on. As 61 does not divide 7919, neighbouring
            // luminosities do not simply sample the same colours again.
            const uint32_t first = uint32_t(l) * 7919u;
            movedToLuminosity(l, first, 61, width, out.data());
            for (int x = 0; x < width; ++x) {
                const uint32_t c = (first + 61u * uint32_t(x)) & 0xffffffu;
                int r = int(c >> 16), g = int(c >> 8 & 255), b = int(c & 255);
                // setL replaces r, g and b in place, which is why the failure message prints the
                // untouched c.
                ColorUtil::setL(r, g, b, l);
                if (out[size_t(x)] != qRgba(r, g, b, 255))
                    QFAIL(qPrintable(QString("colour %1 at %2: %3 against %4").arg(c, 6, 16, QChar('0')).arg(l)
                                         .arg(out[size_t(x)], 8, 16, QChar('0')).arg(qRgba(r, g, b, 255), 8, 16, QChar('0'))));
            }
        }
#else
        QSKIP("no eight-lane rows on this processor");
#endif
    }

    // The sixteen-lane division by 255 without a divide gives the quotient's bits
    // for every byte (and for no wrong constant: 1/255 alone misses 126 of them).
    void unitsOfEveryByteAreQuotients()
    {
#if defined(LV_LUMINOSITY_WIDE)
        if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512dq")
            || !__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vl"))
            QSKIP("no AVX-512 on this processor");
        float units[256];
        unitsOfEveryByte(units);
        for (int c = 0; c < 256; ++c) {
            // The volatile read makes the divisor's operand a run-time value, so the reference
            // quotient comes from a real division and not from a constant folded beforehand.
            volatile float byte = float(c);
            const float quotient = byte / 255.0f;
            // Comparing bits lets no rounding difference pass, not even one in the last place. The
            // message prints nine significant digits, enough to tell any two floats apart.
            if (std::memcmp(&units[c], &quotient, sizeof quotient) != 0)
                QFAIL(qPrintable(QString("%1: %2 against %3").arg(c).arg(double(units[c]), 0, 'g', 9).arg(double(quotient), 0, 'g', 9)));
        }
#else
        QSKIP("no sixteen-lane rows on this processor");
#endif
    }

    void onePixel_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("band");
        QTest::addColumn<QRgb>("source");
        QTest::addColumn<QRgb>("expected");
        const QString sc = QStringLiteral("SelectiveColor");
        // Stored colours above the alpha come out lowered to it.
        QTest::newRow("selective, all 0") << sc << selectiveClasses({}, true) << qRgba(150, 80, 30, 100) << qRgba(100, 80, 30, 100);
        // The reds' amount here is max - mid = 150. Relative takes off 150 * (255 - 200) / 255 =
        // 32.4 and leaves 167; absolute takes off 150 * 200 / 255 = 117.6 and leaves 82.
        QTest::newRow("reds cyan relative") << sc << selectiveClasses({{"cyan0", 100}}, true) << qRgb(200, 50, 50) << qRgb(167, 50, 50);
        QTest::newRow("reds cyan absolute") << sc << selectiveClasses({{"cyan0", 100}}, false) << qRgb(200, 50, 50) << qRgb(82, 50, 50);
        QTest::newRow("reds black absolute") << sc << selectiveClasses({{"black0", 100}}, false) << qRgb(255, 0, 0) << qRgb(0, 0, 0);
        // The magentas' amount is mid - min = 100 there.
        QTest::newRow("magentas cyan relative") << sc << selectiveClasses({{"cyan5", 100}}, true) << qRgb(200, 0, 100) << qRgb(178, 0, 100);
        QTest::newRow("magentas cyan absolute") << sc << selectiveClasses({{"cyan5", 100}}, false) << qRgb(200, 0, 100) << qRgb(121, 0, 100);
        QTest::newRow("grey, reds") << sc << selectiveClasses({{"cyan0", 100}}, true) << qRgb(128, 128, 128) << qRgb(128, 128, 128);
        QTest::newRow("grey, neutrals") << sc << selectiveClasses({{"cyan7", 100}}, true) << qRgb(128, 128, 128) << qRgb(1, 128, 128);
        // At full opacity this edit would bring 255 down to 0; half of the way is 127.5, expected
        // as 128.
        QTest::newRow("reds at opacity 50") << sc << selectiveClasses({{"cyan0", 100}}, false, 50) << qRgb(255, 0, 0) << qRgb(128, 0, 0);

        const QString bc = QStringLiteral("BlendColor");
        const QVariantMap multiply{{"blend", "multiply"}, {"color", 0xFFFF0000u}, {"alpha", 100}};
        QTest::newRow("fill at 0") << bc << mapWith(multiply, "alpha", 0) << qRgba(60, 20, 90, 128) << qRgba(60, 20, 90, 128);
        QTest::newRow("fill, unknown mode")
            << bc << QVariantMap{{"blend", "nosuchmode"}, {"color", 0xFF0000FFu}, {"alpha", 100}} << qRgba(60, 20, 90, 128)
            << qRgba(0, 0, 128, 128);
        // Exact bytes are pinned: the red channel is expected at 199, one below the source,
        // although it is multiplied by a full 255.
        QTest::newRow("fill, multiply") << bc << multiply << qRgb(200, 100, 50) << qRgb(199, 0, 0);
        // A half-transparent colour counts half.
        QTest::newRow("fill, translucent colour")
            << bc << QVariantMap{{"blend", "normal"}, {"color", 0x80FF0000u}, {"alpha", 100}} << qRgb(0, 0, 0)
            << qRgb(127, 0, 0);

        const QString bw = QStringLiteral("BWAdjust");
        // The weights act as percentages on pure colours: 255 at red 40 gives 102, at yellow 60
        // gives 153 and at blue 20 gives 51. A grey has no colour part for them to act on, so it
        // stays at 90 even with all weights at 300 or -200.
        QTest::newRow("red") << bw << bwDefaultWeights() << qRgb(255, 0, 0) << qRgb(102, 102, 102);
        QTest::newRow("yellow") << bw << bwDefaultWeights() << qRgb(255, 255, 0) << qRgb(153, 153, 153);
        QTest::newRow("blue") << bw << bwDefaultWeights() << qRgb(0, 0, 255) << qRgb(51, 51, 51);
        QTest::newRow("grey, default") << bw << bwDefaultWeights() << qRgb(90, 90, 90) << qRgb(90, 90, 90);
        QTest::newRow("grey, all 300") << bw << bwWeights(300, 300, 300, 300, 300, 300) << qRgb(90, 90, 90) << qRgb(90, 90, 90);
        QTest::newRow("grey, all -200") << bw << bwWeights(-200, -200, -200, -200, -200, -200) << qRgb(90, 90, 90)
                                        << qRgb(90, 90, 90);
        QTest::newRow("red 300") << bw << mapWith(bwDefaultWeights(), "red", 300) << qRgb(255, 0, 0) << qRgb(255, 255, 255);
        QTest::newRow("red -200") << bw << mapWith(bwDefaultWeights(), "red", -200) << qRgb(255, 0, 0) << qRgb(0, 0, 0);
        // Weight 300 would bring 128 to 384; the limit is the pixel's alpha of 128, not 255, or
        // the result would not be valid premultiplied data.
        QTest::newRow("grey above alpha") << bw << mapWith(bwDefaultWeights(), "red", 300) << qRgba(128, 0, 0, 128)
                                          << qRgba(128, 128, 128, 128);
    }
    void onePixel()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, band);
        QFETCH(QRgb, source);
        QFETCH(QRgb, expected);
        const QImage out = runColorTool(kernel, colorToolPixel(source), band);
        // Comparing as hexadecimal text makes a failure show the alpha and colour bytes directly.
        QCOMPARE(QString::number(at(out, 0, 0), 16), QString::number(expected, 16));
    }

    // A tinted grey keeps its luminosity; a translucent tint over a half-transparent
    // pixel stays within the alpha.
    void tintKeepsLuminosity()
    {
        QVariantMap band = bwDefaultWeights();
        band.insert("tint", true);
        band.insert("color", 0xFF483D2Eu);
        const QRgb out = at(runColorTool("BWAdjust", colorToolPixel(qRgb(128, 128, 128)), band), 0, 0);
        // Without this check a kernel that ignored the tint would pass, since an unchanged grey of
        // 128 has exactly the luminosity asked for below. The tolerance of 1.0 there leaves room
        // for rounding to bytes.
        QVERIFY2(out != qRgb(128, 128, 128), qPrintable(QString::number(out, 16)));
        QVERIFY(qAbs(0.3 * qRed(out) + 0.59 * qGreen(out) + 0.11 * qBlue(out) - 128) <= 1.0);
        band.insert("color", 0x80483D2Eu);
        const QRgb half = at(runColorTool("BWAdjust", colorToolPixel(qRgba(60, 60, 60, 128)), band), 0, 0);
        QCOMPARE(qAlpha(half), 128);
        QVERIFY(qRed(half) <= 128 && qGreen(half) <= 128 && qBlue(half) <= 128);
    }

    // A stored map of more classes than the kernel has room for reads the first ten.
    void classesBeyondTheSlots()
    {
        const QImage src = randomPremultiplied(48, 24, 5);
        QVariantMap changes;
        // The yellows run from 40 down to -37, so the two classes past the tenth carry the
        // non-zero values -30 and -37. Both maps hold the same keys and differ in "channel" alone.
        for (int i = 0; i < 12; ++i)
            changes.insert(QStringLiteral("yellow%1").arg(i), 40 - 7 * i);
        QVariantMap twelve = selectiveClasses(changes, true);
        twelve.insert("channel", 12);
        QVariantMap ten = twelve;
        ten.insert("channel", 10);
        const QImage bounded = runColorTool("SelectiveColor", src, ten);
        QCOMPARE(firstDifference(runColorTool("SelectiveColor", src, twelve), bounded), QString());
        // Guards against a hollow match: two runs that both left the source untouched would agree
        // as well.
        QVERIFY(firstDifference(bounded, src) != QString());
    }
};

// The moc output is included after the class because the Q_OBJECT class is defined in a source
// file, and the generated code needs its full definition.
LV_TEST_CLASS(TstColorToolKernels)
#include "tst_colortoolkernels.moc"
