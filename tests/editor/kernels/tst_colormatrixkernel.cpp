/*
 * Checks the ColorMatrix kernel against fullProduct, a plain per-pixel reference that multiplies
 * out the whole matrix. colorMatrixMode sorts a matrix into a mode, and the tests require the same
 * pixels whichever mode is chosen. The kernel also caps colours at alpha, which clampToAlpha adds
 * to the reference. Random and hand-picked matrices are run over several thread counts, with AVX2
 * and portable rows. KernelShortcuts::setAvx2 is a switch shared by the tests, so those that
 * change it put it back on exit.
 */
#include "LvTest.h"

#include "ColorMatrix.h"
#include "FilterThreadWorker.h"
#include "KernelHarness.h"
#include "KernelShortcuts.h"
#include "kernelColorMatrix.h"

#include <QScopeGuard>

#include <limits>

using namespace KernelHarness;

namespace {

// The full product in the defined order, channels truncated and clamped.
quint32 fullProduct(const ColorMatrix &matrix, quint32 pixel)
{
    // Each matrix row has five floats: the weights of red, green, blue and alpha, then an offset.
    // Channels are used as stored, without undoing the premultiplication.
    const float *m = matrix.data();
    const float in[4] = {float((pixel >> 16) & 255), float((pixel >> 8) & 255), float(pixel & 255),
                         float(pixel >> 24)};
    int out[4];
    for (int k = 0; k < 4; ++k) {
        // The brackets fix the order of the additions, because float addition is not associative
        // and a sum just under a whole number truncates to one less.
        const float v = (((in[0] * m[5 * k] + in[1] * m[5 * k + 1]) + in[2] * m[5 * k + 2]) + in[3] * m[5 * k + 3])
                        + m[5 * k + 4];
        // NaN is tested first since it fails both comparisons and would reach int(v), where the
        // conversion is undefined. The limits come before the cast for the same reason: infinity
        // or 1e30 does not fit an int.
        out[k] = std::isnan(v) ? 0 : v >= 255.0f ? 255 : v <= 0.0f ? 0 : int(v);
    }
    return quint32(out[3]) << 24 | quint32(out[0]) << 16 | quint32(out[1]) << 8 | quint32(out[2]);
}

// Keeps the pixel valid as premultiplied, with no colour above alpha: 0x80ff4020 becomes
// 0x80804020.
quint32 clampToAlpha(quint32 p)
{
    const quint32 a = p >> 24;
    quint32 r = std::min((p >> 16) & 255, a), g = std::min((p >> 8) & 255, a), b = std::min(p & 255, a);
    return a << 24 | r << 16 | g << 8 | b;
}

// Takes at most 20 values, row by row; values left out at the end are 0.
ColorMatrix matrixOf(std::initializer_list<float> values)
{
    float m[20] = {};
    int i = 0;
    for (float v : values)
        m[i++] = v;
    ColorMatrix c;
    c.set(m);
    return c;
}

QImage onePixel(quint32 p)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores the value unconverted in this format, so a pixel whose colour exceeds its
    // alpha reaches the kernel as given.
    image.setPixel(0, 0, p);
    return image;
}

} // namespace

class TstColorMatrixKernel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modes_data()
    {
        QTest::addColumn<ColorMatrix>("matrix");
        QTest::addColumn<int>("mode");
        ColorMatrix m;
        QTest::newRow("identity") << m << 0;
        m.setGrayscale();
        QTest::newRow("greyscale") << m << 2;
        m.setNegative();
        QTest::newRow("negative") << m << 1;
        m.setHue(40);
        QTest::newRow("hue") << m << 3;
        m.setScale(0.5f, 2, 1, 0.5f);
        QTest::newRow("scale") << m << 0;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // NaN is unequal to 0, so it counts as a used entry: as a weight of green in the red row
        // it forces the full product, as an offset only mode 1.
        QTest::newRow("nan cross term") << matrixOf({1, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}) << 3;
        QTest::newRow("nan offset") << matrixOf({1, 0, 0, 0, nan, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}) << 1;
        // Equal colour rows are not enough for mode 2; the alpha row must leave alpha as it is.
        QTest::newRow("grey with alpha change") << matrixOf({.3f, .3f, .3f, 0, 0, .3f, .3f, .3f, 0, 0, .3f, .3f, .3f, 0, 0, 0, 0, 0, .5f, 0}) << 3;
    }
    void modes()
    {
        QFETCH(ColorMatrix, matrix);
        QFETCH(int, mode);
        QCOMPARE(colorMatrixMode(matrix), mode);
    }

    // Every matrix on random pixels whose first ones hold the channel edges (0, 1,
    // 254, 255, all combinations, opaque and transparent), at 1, 3 and 8 threads,
    // with the AVX2 rows and with the portable ones.
    void pixelsFollowTheFullProductInEveryMode_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("avx2");
        for (bool avx2 : {true, false}) {
            for (int threads : {1, 3, 8})
                QTest::newRow(qPrintable(QStringLiteral("%1 threads%2").arg(threads).arg(QLatin1String(avx2 ? "" : ", portable rows"))))
                    << threads << avx2;
        }
    }
    void pixelsFollowTheFullProductInEveryMode()
    {
        QFETCH(int, threads);
        QFETCH(bool, avx2);
        KernelShortcuts::setAvx2(avx2);
        // A failed check returns from the test function at once, so a guard is needed to switch
        // AVX2 back on for the tests that follow.
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        QRandomGenerator rng(3);
        const float inf = std::numeric_limits<float>::infinity();
        QList<ColorMatrix> matrices;
        ColorMatrix m;
        for (int i = 0; i < 6; ++i) {
            // Appended before the switch changes m, so the list gets identity, greyscale,
            // negative, brightness, temperature and hue, and the sixth pass only appends.
            matrices.append(m);
            switch (i) {
            case 0: m.setGrayscale(); break;
            case 1: m.setNegative(); break;
            case 2: m.setBrightness(-0.3f); break;
            case 3: m.setTemperature(2500); break;
            case 4: m.setHue(123); break;
            default: break;
            }
        }
        for (int i = 0; i < 20; ++i) {
            float values[20];
            for (float &v : values)
                v = float(rng.generateDouble() * 4 - 2);
            // One entry becomes infinite or huge. Infinity times a channel of 0 is NaN, which has
            // to come out as 0, while sums beyond the byte range have to clamp.
            values[rng.bounded(20)] = i % 3 == 0 ? inf : i % 3 == 1 ? -inf : 1e30f;
            ColorMatrix r;
            r.set(values);
            matrices.append(r);
        }
        // Weights in tenths: the exact sums are often whole, so the order of the
        // float additions shows in the truncated channels.
        matrices.append(matrixOf({.1f, .2f, .3f, .4f, 0, .4f, .3f, .2f, .1f, 0, .3f, .1f, .4f, .2f, 0, .2f, .4f, .1f, .3f, 0}));
        matrices.append(matrixOf({.7f, .1f, .1f, .1f, .1f, .1f, .6f, .2f, .1f, .2f, .2f, .3f, .4f, .1f, .3f, .1f, .1f, .1f, .7f, 0}));
        // Grey-mode matrices of any weights and offset take the kernel's one-channel path.
        for (int i = 0; i < 8; ++i) {
            // w holds three weights and the common offset. The first four matrices stay within
            // about 1.18 either way, the last four within 300 before one weight is made infinite;
            // bounded(3) keeps the infinity off the offset.
            float w[4];
            for (float &v : w)
                v = float(rng.generateDouble() * 600 - 300) / (i < 4 ? 255 : 1);
            if (i == 6)
                w[rng.bounded(3)] = inf;
            const ColorMatrix grey = matrixOf({w[0], w[1], w[2], 0, w[3], w[0], w[1], w[2], 0, w[3], w[0], w[1], w[2], 0,
                                               w[3], 0, 0, 0, 1, 0});
            QCOMPARE(colorMatrixMode(grey), 2);
            matrices.append(grey);
        }
        FilterWorkerController controller(threads);
        // A width of 31 is no multiple of 8, the number of pixels in an AVX2 register: 7 are left
        // over in each row.
        QImage src = randomPremultiplied(31, 7, 11);
        setEdgeColours(src);
        for (const ColorMatrix &matrix : matrices) {
            const int mode = colorMatrixMode(matrix);
            const QImage got = run(controller, "ColorMatrix", FilterParamSpec::Bands::Rows, src,
                                   {{"matrix", QVariant::fromValue(matrix)}});
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x) {
                    const quint32 p = src.pixel(x, y);
                    const quint32 expected = clampToAlpha(fullProduct(matrix, p));
                    // The single-pixel function is compared without the cap at alpha, which
                    // belongs to the kernel's result only.
                    QCOMPARE(applyColorMatrixPixel(matrix, mode, p), fullProduct(matrix, p));
                    QVERIFY2(got.pixel(x, y) == expected, qPrintable(matrix.toString()));
                }
            }
        }
    }

    // Past the size whose results go around the caches, on a width whose rows do not
    // all begin on a 16- or 32-byte boundary: the grey rows and the full product's,
    // with the AVX2 rows and the portable ones.
    void largeGreyFollowsTheFullProduct_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("avx2");
        QTest::newRow("grey") << true << true;
        QTest::newRow("full product") << false << true;
        QTest::newRow("full product, portable rows") << false << false;
    }
    void largeGreyFollowsTheFullProduct()
    {
        QFETCH(bool, grey);
        QFETCH(bool, avx2);
        KernelShortcuts::setAvx2(avx2);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        ColorMatrix m;
        if (grey) {
            m.setGrayscale();
        } else {
            m.setHue(40);
            ColorMatrix t;
            t.setTemperature(4000);
            m.postConcat(t);
        }
        FilterWorkerController controller(4);
        // A row is 3001 x 4 = 12004 bytes, 4 more than a multiple of 32, so row starts move by 4
        // bytes and return to the same alignment after eight rows. The image takes about 36 MB.
        const QImage src = randomPremultiplied(3001, 3000, 5);
        const QImage got = run(controller, "ColorMatrix", FilterParamSpec::Bands::Rows, src, {{"matrix", QVariant::fromValue(m)}});
        for (int y = 0; y < src.height(); ++y) {
            const quint32 *in = reinterpret_cast<const quint32 *>(src.constScanLine(y));
            const quint32 *out = reinterpret_cast<const quint32 *>(got.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                if (out[x] != clampToAlpha(fullProduct(m, in[x])))
                    QFAIL(qPrintable(QString("pixel %1, %2").arg(x).arg(y)));
            }
        }
    }

    void truncationAndClamps_data()
    {
        QTest::addColumn<ColorMatrix>("matrix");
        QTest::addColumn<quint32>("in");
        QTest::addColumn<quint32>("out");
        ColorMatrix m;
        QTest::newRow("identity lowers colour to alpha") << m << 0x80ff4020u << 0x80804020u;
        m.setNegative();
        QTest::newRow("negative on half alpha") << m << 0x80000000u << 0x80808080u;
        // 255 x 254.9 / 255 is 254.9 and becomes 0xfe; rounding would give 0xff.
        QTest::newRow("254.9 truncates") << matrixOf({254.9f / 255, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})
                                         << 0xffff0000u << 0xfffe0000u;
        QTest::newRow("300 clamps") << matrixOf({0, 0, 0, 0, 300, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})
                                    << 0xff000000u << 0xffff0000u;
        QTest::newRow("-0.5 gives 0") << matrixOf({0, 0, 0, 0, -0.5f, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})
                                      << 0xff100000u << 0xff000000u;
        // Alpha 200 halves to 100, and the new alpha is the cap: red 200 drops to 100, green 100
        // and blue 50 stay.
        QTest::newRow("alpha row halves, colours follow")
            << matrixOf({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}) << 0xc8c86432u << 0x64646432u;
        m.setGrayscale();
        QTest::newRow("grey keeps alpha") << m << 0x80804020u << 0x804f4f4fu;
        QTest::newRow("wrong type is identity") << ColorMatrix() << 0x80ff4020u << 0x80804020u;
    }
    void truncationAndClamps()
    {
        QFETCH(ColorMatrix, matrix);
        QFETCH(quint32, in);
        QFETCH(quint32, out);
        FilterWorkerController controller(1);
        // The row's name picks the string value, so a name that no longer starts with "wrong"
        // would pass a real matrix.
        const QVariant value = QString(QTest::currentDataTag()).startsWith("wrong") ? QVariant("no matrix")
                                                                                   : QVariant::fromValue(matrix);
        const QImage got = run(controller, "ColorMatrix", FilterParamSpec::Bands::Rows, onePixel(in), {{"matrix", value}});
        QCOMPARE(QString::number(got.pixel(0, 0), 16), QString::number(out, 16));
    }

    void emptyBandWritesNothing()
    {
        FilterThreadWorker runner(nullptr);
        const QImage src = randomPremultiplied(4, 4, 2);
        QImage dst(4, 4, src.format());
        dst.fill(0x01020304);
        FilterThreadWorkerReq req;
        req.name = "ColorMatrix";
        req.setImages(src, dst);
        req.bands = {QVariantMap{{"startY", 3}, {"endY", 1}}};
        runner.run(&req, 0);
        // Row 2 lies between the two bounds, so a kernel that swapped 3 and 1 would overwrite it.
        QCOMPARE(dst.pixel(2, 2), 0x01020304u);
    }
};

LV_TEST_CLASS(TstColorMatrixKernel)
#include "tst_colormatrixkernel.moc"
