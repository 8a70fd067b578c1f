#include "LvTest.h"

#include "ImageMath.h"
#include "KernelFixtures.h"
#include "kernelLensDistortion.h"

#include <cmath>

using namespace KernelFixtures;
using namespace KernelHarness;

namespace {

constexpr QRgb kUnwritten = 0x11223344;

bool premultipliedValid(const QImage &image)
{
    for (QRgb p : pixelsOf(image)) {
        if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
            return false;
    }
    return true;
}

// The lens mapping written out: destination offset (dx, dy) from the centre
// samples the source at the centre plus the offset times atan(f) / f times the
// zoom, with f = rn·k (barrel) or (1 - rn)·k / 2 + 1, rn the radius over the half
// diagonal; nothing beyond the half diagonal or outside the source. Fringes: 1
// takes blue from the sample, 2 green and blue, 0 everything.
QImage lensByHand(const QImage &src, const QImage &start, double k, bool barrel, double zx, double zy,
                  bool integerCentre, int fringe)
{
    const int W = src.width(), H = src.height();
    const double cx = integerCentre ? W / 2 : W / 2.0, cy = integerCentre ? H / 2 : H / 2.0;
    const double R = std::hypot(cx, cy);
    QImage out = start.copy();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
            const double f = barrel ? r / R * k : (1 - r / R) * k * 0.5 + 1;
            const double a = f == 0 ? 1 : std::atan(f) / f;
            const double sx = cx + dx * a * zx, sy = cy + dy * a * zy;
            const bool inside = r <= R && sx > -1e-9 && sy > -1e-9 && sx < W - 1 + 1e-9 && sy < H - 1 + 1e-9;
            const QRgb p = KernelHarness::at(src, x, y);
            if (!inside) {
                if (fringe)
                    setAt(out, x, y, p);
                continue;
            }
            const QRgb s = ImageMath::bicubicInterpolate(reinterpret_cast<const uint *>(src.constBits()), W, H,
                                                         float(qBound(0.0, sx, W - 1.0)), float(qBound(0.0, sy, H - 1.0)),
                                                         ImageMath::OverflowNone, 0);
            const QRgb base = fringe ? p : s;
            const int A = qAlpha(base);
            const int g = fringe == 2 ? qGreen(s) : qGreen(base);
            setAt(out, x, y, qRgba(qMin(qRed(base), A), qMin(g, A), qMin(qBlue(s), A), A));
        }
    }
    return out;
}

QImage markedLike(const QImage &src)
{
    QImage m(src.size(), src.format());
    m.fill(kUnwritten);
    return m;
}

} // namespace

class TstLensDistortionKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomFactors_data()
    {
        QTest::addColumn<bool>("crop");
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("zoomX");
        QTest::addColumn<double>("zoomY");
        // Corners kept: the corner's scale atan(f) / f is pi / 4 either way.
        QTest::newRow("pincushion, crop") << true << 1.0 << 4 / M_PI << 4 / M_PI;
        QTest::newRow("barrel, no crop") << false << -1.0 << 4 / M_PI << 4 / M_PI;
        // Edge midpoints, one pixel in: no distortion leaves W / (W + 2).
        QTest::newRow("none") << false << 0.0 << 40.0 / 42 << 30.0 / 32;
        QTest::newRow("none, crop") << true << 0.0 << 40.0 / 42 << 30.0 / 32;
    }
    void zoomFactors()
    {
        QFETCH(bool, crop);
        QFETCH(double, k);
        QFETCH(double, zoomX);
        QFETCH(double, zoomY);
        double zx = 0, zy = 0;
        distortionZoomFactors(40, 30, zx, zy, crop, k);
        QVERIFY2(qAbs(zx - zoomX) < 1e-9 && qAbs(zy - zoomY) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(zx).arg(zy)));
    }

    // Every pixel as the mapping says, unwritten ones keeping the destination's
    // value; "multiply" 0 counts as 1, so amount 25 alone is k = 1.
    void distortionFollowsTheProfile_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<double>("k");
        QTest::addColumn<bool>("crop");
        QTest::newRow("amount 25") << QVariantMap{{"amount", 25}} << 1.0 << false;
        QTest::newRow("multiply 0") << QVariantMap{{"amount", 25}, {"multiply", 0.0}} << 1.0 << false;
        QTest::newRow("multiply 0.5") << QVariantMap{{"amount", 75}, {"multiply", 0.5}} << 1.5 << false;
        QTest::newRow("pincushion, crop") << QVariantMap{{"amount", 25}, {"crop", true}} << 1.0 << true;
        QTest::newRow("barrel") << QVariantMap{{"amount", -50}} << -2.0 << false;
        QTest::newRow("barrel, crop") << QVariantMap{{"amount", -50}, {"crop", true}} << -2.0 << true;
    }
    void distortionFollowsTheProfile()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(double, k);
        QFETCH(bool, crop);
        const QImage src = randomPremultiplied(40, 30, 3);
        const QImage out = runRows("Distortion", src, keys, 4, markedLike(src));
        double zx, zy;
        distortionZoomFactors(40, 30, zx, zy, crop, k);
        const QImage expected = lensByHand(src, markedLike(src), k, k < 0, zx, zy, false, 0);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
        // Barrel without crop keeps the corners, so the edges' middles fall outside.
        if (k < 0 && !crop)
            QVERIFY(pixelsOf(out).contains(kUnwritten));
        QImage written = out;
        for (int i = 0; i < written.width() * written.height(); ++i) {
            if (KernelHarness::at(written, i % 40, i / 40) == kUnwritten)
                setAt(written, i % 40, i / 40, 0);
        }
        QVERIFY(premultipliedValid(written));
    }

    // Where the zoom keeps the corners, the corner pixel is the source's.
    void cornersStayCorners()
    {
        const QImage src = randomPremultiplied(40, 30, 8);
        for (const QVariantMap &keys : {QVariantMap{{"amount", 25}, {"crop", true}}, QVariantMap{{"amount", -25}}}) {
            const QImage out = runRows("Distortion", src, keys, 3, markedLike(src));
            QCOMPARE(KernelHarness::at(out, 0, 0), KernelHarness::at(src, 0, 0));
        }
    }

    // Red-cyan -100 is k = -0.25 in the profile and zooms as 0.75 would; a
    // request with both fringes applies only red-cyan.
    void aberrationFringes_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<double>("k");
        QTest::addColumn<int>("fringe");
        QTest::newRow("red-cyan -100") << QVariantMap{{"redcyan", -100}} << -0.25 << 1;
        QTest::newRow("red-cyan 60") << QVariantMap{{"redcyan", 60}} << 0.15 << 1;
        QTest::newRow("both") << QVariantMap{{"redcyan", -100}, {"blueyellow", 80}} << -0.25 << 1;
        QTest::newRow("blue-yellow 80") << QVariantMap{{"blueyellow", 80}} << 0.2 << 2;
        QTest::newRow("blue-yellow -100") << QVariantMap{{"blueyellow", -100}} << -0.25 << 2;
    }
    void aberrationFringes()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(double, k);
        QFETCH(int, fringe);
        const QImage src = randomPremultiplied(41, 27, 6);
        const QImage out = runRows("ColorAberration", src, keys, 4, markedLike(src));
        double zx, zy;
        distortionZoomFactors(41, 27, zx, zy, true, k < 0 ? k + 1 : k);
        const QImage expected = lensByHand(src, markedLike(src), k, false, zx, zy, true, fringe);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
        QVERIFY(premultipliedValid(out));
    }

    // Larger images of odd and even sizes, where most pixels go eight at a time and
    // the rest (near the edges, at the starts and ends of rows) one by one: every
    // pixel as the mapping written out says, on one, three and eight threads.
    void lensKernelsFollowTheMapping_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("k");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<int>("fringe");
        QTest::newRow("pincushion, odd width") << "Distortion" << QVariantMap{{"amount", 75}} << QSize(97, 61) << 3.0
                                              << false << 0;
        QTest::newRow("barrel, crop, odd height")
            << "Distortion" << QVariantMap{{"amount", -50}, {"crop", true}} << QSize(130, 77) << -2.0 << true << 0;
        QTest::newRow("barrel") << "Distortion" << QVariantMap{{"amount", -25}} << QSize(83, 90) << -1.0 << false << 0;
        QTest::newRow("narrow") << "Distortion" << QVariantMap{{"amount", 50}} << QSize(11, 9) << 2.0 << false << 0;
        QTest::newRow("red-cyan, odd") << "ColorAberration" << QVariantMap{{"redcyan", 70}} << QSize(99, 65) << 0.175
                                       << true << 1;
        QTest::newRow("red-cyan -45") << "ColorAberration" << QVariantMap{{"redcyan", -45}} << QSize(128, 48)
                                      << -0.1125 << true << 1;
        QTest::newRow("blue-yellow 40") << "ColorAberration" << QVariantMap{{"blueyellow", 40}} << QSize(121, 80)
                                        << 0.1 << true << 2;
        // Wide enough that groups of eight windows reach across two source rows.
        QTest::newRow("blue-yellow 100, wide") << "ColorAberration" << QVariantMap{{"blueyellow", 100}}
                                               << QSize(301, 120) << 0.25 << true << 2;
        QTest::newRow("blue-yellow -90, odd height") << "ColorAberration" << QVariantMap{{"blueyellow", -90}}
                                                     << QSize(76, 101) << -0.225 << true << 2;
    }
    void lensKernelsFollowTheMapping()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        QFETCH(QSize, size);
        QFETCH(double, k);
        QFETCH(bool, crop);
        QFETCH(int, fringe);
        const QImage src = randomPremultiplied(size.width(), size.height(), 17);
        double zx, zy;
        distortionZoomFactors(size.width(), size.height(), zx, zy, crop, fringe && k < 0 ? k + 1 : k);
        const QImage expected = lensByHand(src, markedLike(src), k, !fringe && k < 0, zx, zy, fringe != 0, fringe);
        for (int threads : {1, 3, 8}) {
            const QImage out = runRows(kernel, src, keys, threads, markedLike(src));
            QVERIFY2(firstDifference(out, expected).isEmpty(),
                     qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(firstDifference(out, expected))));
        }
    }

    void aberrationWithoutAmountWritesNothing()
    {
        const QImage src = randomPremultiplied(9, 7, 2);
        QCOMPARE(pixelsOf(runRows("ColorAberration", src, {}, 2, markedLike(src))), pixelsOf(markedLike(src)));
    }
};

LV_TEST_CLASS(TstLensDistortionKernels)
#include "tst_lensdistortionkernels.moc"
