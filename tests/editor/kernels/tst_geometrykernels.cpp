#include "LvTest.h"

#include "FilterFisheyeWorker.h"
#include "FilterPerspectiveEngine.h"
#include "KernelBilinear.h"
#include "KernelFixtures.h"
#include "KernelShortcuts.h"

#include <QPointF>
#include <cmath>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

QImage opaque(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage filled(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A mapping that moves every destination pixel by a fixed shift; its transformed
// rectangle starts at origin.
class ShiftEngine : public FilterTransformEngine
{
public:
    QPoint origin;
    QPointF shift;
    QRect transformedRect() const override { return QRect(origin, QSize(100, 100)); }
    void transformInverse(int x, int y, float *out) const override
    {
        out[0] = float(x + shift.x());
        out[1] = float(y + shift.y());
    }
};

// The pixel that the transform writes for a sample S over the background B.
QRgb over(QRgb S, QRgb B)
{
    const int a = qAlpha(S);
    const int r = qMin(qRed(S), a), g = qMin(qGreen(S), a), b = qMin(qBlue(S), a);
    if (a == 255)
        return qRgba(r, g, b, a);
    const int k = 255 - a;
    const int na = a + k * qAlpha(B) / 255;
    return qRgba(qMin(r + k * qRed(B) / 255, na), qMin(g + k * qGreen(B) / 255, na), qMin(b + k * qBlue(B) / 255, na),
                 na);
}

} // namespace

class TstGeometryKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ Circle

    void circleAtAmountZeroResamplesInPlace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("type");
        QTest::newRow("odd, fisheye") << QSize(13, 9) << "fisheye";
        QTest::newRow("even, fisheye") << QSize(12, 8) << "fisheye";
        QTest::newRow("pinch") << QSize(11, 10) << "pinch";
        QTest::newRow("unknown type") << QSize(7, 7) << "Fisheye";
    }
    void circleAtAmountZeroResamplesInPlace()
    {
        QFETCH(QSize, size);
        QFETCH(QString, type);
        const QImage src = randomPremultiplied(size.width(), size.height(), 12);
        const QImage out = runRows("Circle", src, {{"type", type}, {"amount", 0}});
        QVERIFY2(firstDifference(out, src).isEmpty(), qPrintable(firstDifference(out, src)));
    }

    void circleCornersAndBorder()
    {
        // Even sides and the default centre: the top-left pixel lies exactly at R and
        // samples (0, 0), itself; with "border" it is left as it was.
        const QImage src = opaque(randomPremultiplied(12, 8, 13));
        const QImage out = runRows("Circle", src, {{"type", "fisheye"}, {"amount", 60}});
        QCOMPARE(at(out, 0, 0), at(src, 0, 0));
        QVERIFY(at(out, 1, 1) != at(src, 1, 1) || at(out, 2, 1) != at(src, 2, 1));
        const QImage start = filled(src.size(), 0x01020304);
        const QImage bordered = runRows("Circle", src, {{"type", "fisheye"}, {"amount", 60}, {"border", 1}}, 3, start);
        QCOMPARE(at(bordered, 0, 0), 0x01020304u);
        QCOMPARE(at(bordered, 1, 0), at(out, 1, 0));
    }

    void cylinderSamplesColumnZeroLeftOfTheCentre()
    {
        // Column 0 is a red ramp down the rows, every other column black: left of
        // the centre (angle 0) the sample row is r x H / R.
        QImage src = filled(QSize(16, 10), qRgb(0, 0, 0));
        for (int y = 0; y < 10; ++y)
            setAt(src, 0, y, qRgb(20 * y, 0, 0));
        const QImage out = runRows("Circle", src, {{"type", "cilinderMirror"}});
        const double R = std::sqrt(8.0 * 8 + 5 * 5);
        int checked = 0;
        for (int x = 0; x < 8; ++x) {
            const double row = (8 - x) * 10 / R;
            if (row < 1.0 || row > 7.0)
                continue;
            QVERIFY2(std::abs(qRed(at(out, x, 5)) - 20 * row) <= 2.0, qPrintable(QString::number(x)));
            QCOMPARE(qGreen(at(out, x, 5)), 0);
            ++checked;
        }
        QVERIFY(checked >= 4);
    }

    void borderLeavesExactlyThePixelsSampledOutside()
    {
        // Cylinder mapping with "border": the sample row r x H / R passes H - 1 where r
        // exceeds (H - 1) x R / H; those pixels (and the corner at R) stay.
        const QImage src = opaque(randomPremultiplied(20, 14, 14));
        const QImage start = filled(src.size(), 0x01020304);
        const QImage out = runRows("Circle", src, {{"type", "cilinderMirror"}, {"border", 1}}, 3, start);
        const double R = std::sqrt(10.0 * 10 + 7 * 7);
        int kept = 0;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 20; ++x) {
                const double r = std::hypot(10.0 - x, 7.0 - y);
                const bool outside = r > 13.0 * R / 14.0;
                QCOMPARE(at(out, x, y) == 0x01020304u, outside);
                kept += outside;
            }
        }
        QVERIFY(kept > 0);
    }

    void circleCentreFromThePointParameters()
    {
        // Centre (0, 0): R is the diagonal, so every pixel lies inside; the pixel
        // at the centre samples itself.
        const QImage src = opaque(randomPremultiplied(9, 6, 15));
        const QVariantMap centre{{"centerpos", QPointF(0.0, 0.0)}};
        const QImage out = runRows("Circle", src, {{"type", "fisheye"}, {"amount", 100}, {"pointparameters", centre}});
        QCOMPARE(at(out, 0, 0), at(src, 0, 0));
        // s = 1: pixel (4, 0) at r = 4 samples at r^2 / R along its ray, (1.48, 0).
        const double R = std::sqrt(9.0 * 9 + 6 * 6);
        const QRgb expected = ImageMath::bicubicInterpolate(reinterpret_cast<const unsigned *>(src.constBits()), 9, 6,
                                                            float(16.0 / R), 0.0f, ImageMath::OverflowNone, 0);
        const QRgb got = at(out, 4, 0);
        QVERIFY(got != at(src, 4, 0));
        for (int shift : {0, 8, 16, 24})
            QVERIFY(std::abs(int((got >> shift) & 255) - int((expected >> shift) & 255)) <= 1);
    }

    void circleShortcutMatchesThePortableLoop_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QPointF>("centre"); // negative: the middle
        QTest::addColumn<QSize>("size");
        QTest::newRow("fisheye 50") << "fisheye" << 50 << QPointF(-1, -1) << QSize(517, 150);
        QTest::newRow("fisheye 100 (plain square)") << "fisheye" << 100 << QPointF(-1, -1) << QSize(203, 131);
        QTest::newRow("punch -60, off the middle") << "punch" << -60 << QPointF(0.3, 0.8) << QSize(301, 170);
        QTest::newRow("fisheye 37, corner centre") << "fisheye" << 37 << QPointF(0.0, 0.0) << QSize(129, 97);
        QTest::newRow("fisheye -100, far corner") << "fisheye" << -100 << QPointF(1.0, 1.0) << QSize(140, 90);
        QTest::newRow("pinch 80") << "pinch" << 80 << QPointF(-1, -1) << QSize(250, 163);
        QTest::newRow("reverse fisheye -45") << "reverseFisheye" << -45 << QPointF(0.7, 0.2) << QSize(187, 120);
        QTest::newRow("narrower than eight") << "fisheye" << 50 << QPointF(-1, -1) << QSize(7, 40);
        QTest::newRow("eight and a tail") << "pinch" << 30 << QPointF(-1, -1) << QSize(11, 9);
    }
    void circleShortcutMatchesThePortableLoop()
    {
        // Noise with transparent patches, so that rounding, the clamp to 0 .. 255
        // and the clamp to the alpha all show; with and without "border".
        QFETCH(QString, type);
        QFETCH(int, amount);
        QFETCH(QPointF, centre);
        QFETCH(QSize, size);
        QImage src = randomPremultiplied(size.width(), size.height(), quint32(amount + 300));
        for (int y = 0; y < size.height(); y += 3) {
            for (int x = (y / 3) % 5; x < size.width(); x += 5)
                setAt(src, x, y, 0);
        }
        for (int border : {0, 1}) {
            QVariantMap keys{{"type", type}, {"amount", amount}, {"border", border}};
            if (centre.x() >= 0)
                keys.insert("pointparameters", QVariantMap{{"centerpos", centre}});
            const QImage start = filled(size, 0x01020304);
            const QImage fast = runRows("Circle", src, keys, 3, start);
            KernelShortcuts::setAvx512(false);
            const QImage avx2 = runRows("Circle", src, keys, 3, start);
            KernelShortcuts::setAvx512(true);
            KernelShortcuts::setAvx2(false);
            const QImage portable = runRows("Circle", src, keys, 3, start);
            KernelShortcuts::setAvx2(true);
            QVERIFY2(firstDifference(fast, portable).isEmpty(),
                     qPrintable(QString("border %1: %2").arg(border).arg(firstDifference(fast, portable))));
            QVERIFY2(firstDifference(avx2, portable).isEmpty(),
                     qPrintable(QString("AVX2, border %1: %2").arg(border).arg(firstDifference(avx2, portable))));
        }
    }

    // The fisheye worker shares the rows out among the filter threads as they come
    // free (a thread may take rows of another's band): the pixels stay those of
    // one band over the whole image.
    void circleRowsSharedOutKeepThePixels()
    {
        const QImage src = randomPremultiplied(333, 250, 31);
        const QVariantMap keys{{"type", "pinch"}, {"amount", 45}, {"border", 1}};
        const QImage expected = runRows("Circle", src, keys, 1, filled(src.size(), 0));
        FilterFisheyeWorker worker;
        for (int threads : {2, 5, 8}) {
            for (int round = 0; round < 4; ++round) {
                const QString difference = firstDifference(runWorker(worker, src, keys, threads), expected);
                QVERIFY2(difference.isEmpty(), qPrintable(QString("%1 threads: %2").arg(threads).arg(difference)));
            }
        }
    }

    // ------------------------------------------------------------ Illusion

    void illusionPullsAlongTheSectorMiddle()
    {
        // 40 x 30: R = 25, M = 12. Four sectors: the corner (0, 0) has V = 1 and
        // lies in sector -2, whose middle points to -135 degrees, so it takes the
        // pixel 12 cos 45 = 8.49 further in: (8, 8).
        const QImage src = opaque(randomPremultiplied(40, 30, 16));
        const QImage out = runRows("Illusion", src, {{"amount", 4}});
        QCOMPARE(at(out, 0, 0), at(src, 8, 8));
        // The middle of an even-sized image keeps its colour.
        QCOMPARE(at(out, 20, 15), at(src, 20, 15));
        // One sector points left: the right edge's middle pixel pulls 12 columns to
        // its right, limited to the last column (row 15 - sin(pi) x 12 truncates to 14).
        const QImage one = runRows("Illusion", src, {{"amount", 1}});
        const double V = 19.0 / 25.0;
        auto mix = [V](int q, int p) { return int(q * V + p * (1.0 - V)); };
        const QRgb P = at(src, 39, 15), Q = at(src, 39, 14);
        QCOMPARE(at(one, 39, 15), qRgb(mix(qRed(Q), qRed(P)), mix(qGreen(Q), qGreen(P)), mix(qBlue(Q), qBlue(P))));
    }

    void illusionWithoutSectorsCopies()
    {
        const QImage src = randomPremultiplied(11, 7, 17);
        QCOMPARE(pixelsOf(runRows("Illusion", src, {{"amount", 0}}, 3, filled(src.size(), 0))), pixelsOf(src));
    }

    void illusionKeepsAlpha()
    {
        const QImage src = randomPremultiplied(17, 12, 18);
        const QImage out = runRows("Illusion", src, {{"amount", 7}});
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(out, x, y);
                QCOMPARE(qAlpha(p), qAlpha(at(src, x, y)));
                QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
            }
        }
    }

    // ------------------------------------------------------------ Transform

    void transformWithoutAnEngineWritesNothing()
    {
        const QImage src = randomPremultiplied(6, 5, 19);
        const QImage start = filled(src.size(), 0x01020304);
        QCOMPARE(pixelsOf(runRows("Transform", src, {{"offsetX", 2}}, 3, start)), pixelsOf(start));
    }

    void transformSamplesAndLaysOverTheBackground_data()
    {
        QTest::addColumn<QRgb>("sample");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("opaque sample as it is") << qRgb(10, 200, 30) << qRgb(0, 0, 200) << QPointF(0, 0)
                                                << qRgb(10, 200, 30);
        QTest::newRow("outside: the background") << qRgb(10, 200, 30) << qRgba(10, 20, 30, 128) << QPointF(-50, 0)
                                                 << qRgba(10, 20, 30, 128);
        // Alpha 128 + 127, blue 127 x 200 / 255 = 99.
        QTest::newRow("half transparent over opaque") << qRgba(64, 0, 0, 128) << qRgb(0, 0, 200) << QPointF(0, 0)
                                                      << qRgb(64, 0, 99);
        QTest::newRow("transparent over transparent") << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0) << QPointF(0, 0)
                                                      << qRgba(0, 0, 0, 0);
    }
    void transformSamplesAndLaysOverTheBackground()
    {
        QFETCH(QRgb, sample);
        QFETCH(QRgb, background);
        QFETCH(QPointF, shift);
        QFETCH(QRgb, expected);
        const QImage src = filled(QSize(5, 4), sample);
        ShiftEngine engine;
        engine.shift = shift;
        engine.setOverflowMethod(ImageMath::OverflowNone);
        engine.setBackgroundColor(background);
        const QImage out = runRows("Transform", src, {{"engine", pointer(&engine)}}, 3, filled(src.size(), 0x01020304));
        for (QRgb p : pixelsOf(out))
            QCOMPARE(p, expected);
    }

    void transformOriginAndOffsets()
    {
        // Destination (x, y) asks for (x + 1 + 2, y + 0 + 1): the origin of the
        // transformed rectangle plus the offsets. The destination is smaller than the
        // source; clamping reads the last column beyond the edge.
        const QImage src = opaque(randomPremultiplied(10, 8, 20));
        ShiftEngine engine;
        engine.origin = QPoint(2, 1);
        engine.setOverflowMethod(ImageMath::OverflowClamp);
        const QImage out = runRows("Transform", src, {{"engine", pointer(&engine)}, {"offsetX", 1}}, 3,
                                   filled(QSize(9, 6), 0));
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(at(out, x, y), at(src, qMin(x + 3, 9), y + 1));
        }
    }

#if defined(__x86_64__)
    // Four pixels laid over four others at once: every alpha of the upper pixel
    // against every value of the lower one's channels, upper colours below, at and
    // above the alpha.
    void overFourIsTheChannelRule()
    {
        if (!KernelShortcuts::avx2())
            QSKIP("no AVX2 shortcuts here");
        for (int pa = 0; pa < 256; ++pa) {
            for (int d = 0; d < 256; ++d) {
                const quint32 p[4] = {quint32(pa) << 24 | quint32(pa / 2) << 16 | quint32(pa) << 8 | 255u,
                                      quint32(pa) << 24, quint32(pa) << 24 | 0x00ffffffu,
                                      quint32(pa) << 24 | quint32(255 - pa) << 16 | quint32(d) << 8 | quint32(pa)};
                const quint32 q[4] = {quint32(d) * 0x01010101u, quint32(d) << 24 | quint32(255 - d),
                                      quint32(255 - d) << 24 | quint32(d) << 16, quint32(d) << 8 | 0xff000000u};
                alignas(16) quint32 out[4];
                _mm_store_si128(reinterpret_cast<__m128i *>(out),
                                KernelBilinear::overFour(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
                                                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(q))));
                for (int k = 0; k < 4; ++k) {
                    const int rest = 255 - pa;
                    const int A = int(q[k] >> 24) * rest / 255 + pa;
                    quint32 expected = quint32(A) << 24;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int c = int((q[k] >> shift) & 255) * rest / 255 + int((p[k] >> shift) & 255);
                        expected |= quint32(qMin(c, A)) << shift;
                    }
                    if (out[k] != expected)
                        QFAIL(qPrintable(QString("%1 over %2: %3, expected %4")
                                             .arg(p[k], 8, 16, QChar('0'))
                                             .arg(q[k], 8, 16, QChar('0'))
                                             .arg(out[k], 8, 16, QChar('0'))
                                             .arg(expected, 8, 16, QChar('0'))));
                }
            }
        }
    }
#endif

    // A perspective engine's rows of positions are its positions one by one.
    void perspectiveRowsAreItsPositions()
    {
        for (bool inverse : {true, false}) {
            FilterPerspectiveEngine engine;
            engine.setRect(QRect(0, 0, 37, 23));
            engine.setCorners(QPointF(3.5, 1), QPointF(30, -2), QPointF(40, 25), QPointF(-4, 20), inverse);
            for (int y : {-3, 0, 11, 30}) {
                std::vector<float> row(2 * 45);
                engine.transformInverseRow(-5, y, 45, row.data());
                for (int i = 0; i < 45; ++i) {
                    float one[2];
                    engine.transformInverse(-5 + i, y, one);
                    QCOMPARE(row[size_t(2 * i)], one[0]);
                    QCOMPARE(row[size_t(2 * i + 1)], one[1]);
                }
            }
        }
    }

    // Through a perspective engine every destination pixel is the bilinear sample at
    // its engine position laid over the background, on the four-pixel path and the
    // portable one, under every overflow method; with the corners drawn in, whole
    // runs of the destination lie beyond the source. A quarter of the source and
    // one background hold colours above their alpha.
    void transformThroughAPerspectiveEngine_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("inset");
        QTest::addColumn<QRgb>("background");
        const QRgb translucent = qRgba(0, 40, 80, 128);
        QTest::newRow("none") << 0 << QSize(41, 29) << 0.0 << translucent;
        QTest::newRow("clamp") << 1 << QSize(41, 29) << 0.0 << translucent;
        QTest::newRow("wrap") << 2 << QSize(16, 9) << 0.0 << translucent;
        QTest::newRow("mirror") << 3 << QSize(23, 31) << 0.0 << translucent;
        QTest::newRow("none, drawn in, no background") << 0 << QSize(67, 45) << 0.3 << QRgb(0);
        QTest::newRow("none, drawn in, background") << 0 << QSize(67, 45) << 0.3 << translucent;
        QTest::newRow("none, drawn in, colours above alpha") << 0 << QSize(53, 38) << 0.25 << QRgb(0x80ff4020u);
        QTest::newRow("clamp, drawn in") << 1 << QSize(53, 38) << 0.25 << translucent;
    }
    void transformThroughAPerspectiveEngine()
    {
        QFETCH(int, method);
        QFETCH(QSize, size);
        QFETCH(double, inset);
        QFETCH(QRgb, background);
        QImage src = randomPremultiplied(size.width(), size.height(), 21);
        // Opaque on the left half, so that whole runs of four take the shortcut;
        // alpha 64 under random colours on the right quarter.
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width() / 2; ++x)
                setAt(src, x, y, at(src, x, y) | 0xff000000u);
            for (int x = src.width() * 3 / 4; x < src.width(); ++x)
                setAt(src, x, y, (at(src, x, y) & 0x00ffffffu) | 0x40000000u
                                    | (quint32(x * 37 + y * 11) & 255) << 16);
        }
        const double w = size.width(), h = size.height();
        FilterPerspectiveEngine engine;
        engine.setRect(QRect(QPoint(0, 0), size));
        engine.setOverflowMethod(ImageMath::OverflowMethod(method));
        engine.setBackgroundColor(background);
        const double dx = inset * w, dy = inset * h;
        engine.setCorners(QPointF(0.1 * w + dx, -2 + dy), QPointF(0.95 * w - dx, 1 + dy), QPointF(w + 3, h),
                          QPointF(-1.5, 0.9 * h), true);
        const QVariantMap keys{{"engine", pointer(&engine)}, {"offsetX", 1}};
        const QImage fast = runRows("Transform", src, keys, 3, filled(size, 0));
        KernelShortcuts::setAvx2(false);
        const QImage portable = runRows("Transform", src, keys, 3, filled(size, 0));
        KernelShortcuts::setAvx2(true);
        QVERIFY2(firstDifference(fast, portable).isEmpty(), qPrintable(firstDifference(fast, portable)));
        const QRect rect = engine.transformedRect();
        const auto *pixels = reinterpret_cast<const unsigned *>(src.constBits());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                float p[2];
                engine.transformInverse(x + 1 + rect.left(), y + rect.top(), p);
                const QRgb S = ImageMath::bilinearInterpolate(pixels, size.width(), size.height(), p[0], p[1],
                                                              ImageMath::OverflowMethod(method), 0);
                QCOMPARE(at(fast, x, y), over(S, engine.backgroundColor()));
            }
        }
    }
};

LV_TEST_CLASS(TstGeometryKernels)
#include "tst_geometrykernels.moc"
