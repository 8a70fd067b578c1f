#include "LvTest.h"

#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelHarness.h"

#include <algorithm>
#include <cmath>

using namespace KernelHarness;

// The swirl, the waves and the tiny-planet projection.
namespace {

QVariantMap centreDistortionkernels(double x, double y)
{
    return {{"centerpos", QPointF(x, y)}};
}

// Rows of one colour each: the first red, the last blue, the others green.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), w,
                    y == 0 ? 0xffff0000u : y == h - 1 ? 0xff0000ffu : 0xff00ff00u);
    }
    return image;
}

// The tiny planet pixel by pixel, each pixel's distance and angle computed on its
// own: what the kernel gives for a source of w x h into a destination d wide, with
// the kernel's defaults for the reference row (h / 2) and the sampler's overflow.
QImage tinyPlanetPerPixel(const QImage &src, int d, double zoom, int angle, int twist, bool mirror, bool flip)
{
    const int W = src.width(), H = src.height();
    const auto *pixels = reinterpret_cast<const unsigned int *>(src.constBits());
    const double tau = twist * 0.017453292519943295 / H;
    const double c0 = double(H / 2);
    const int R = mirror ? qMin(2 * W, H) : qMin(W, H);
    const double alpha = mirror ? (flip ? angle : -angle) * 0.017453292519943295
                                : ((flip ? -angle : angle) + 90 - double(d - W) / W * 180) * 0.017453292519943295;
    const double kappa = mirror ? -2 : -1.5;
    const int count = mirror ? W : d;
    const double factor = mirror ? 2.0 * W : W;
    const auto overflow = mirror ? ImageMath::OverflowMirror : ImageMath::OverflowClamp;
    QImage out(d, H, QImage::Format_ARGB32_Premultiplied);
    out.fill(0u);
    for (int y = 0; y < H; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        const double dy = (flip ? H - 1 - y : y) - c0;
        for (int k = 0; k < count; ++k) {
            const double dx = mirror ? double((W - 1 - W / 2) - k) : double(k - d / 2);
            double rho = std::sqrt(dx * dx + dy * dy) / (2 * zoom);
            if (rho > 0)
                rho = (1 - std::exp(kappa * rho / R)) * R;
            const double rr = flip ? rho : R - rho;
            const double theta =
                std::fmod(std::atan2(dy, dx) + 25.132741228718345 - alpha - tau * rr, 6.283185307179586);
            row[k] = KernelBand::clampedPixel(ImageMath::bilinearInterpolate(
                pixels, W, H, float(theta / 6.283185307179586 * factor), float(rr), overflow, 0));
        }
    }
    return out;
}

} // namespace

class TstDistortionKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController {3};

    QImage run(const QString &kernel, const QImage &src, const QVariantMap &keys, int dstWidth = 0)
    {
        const QImage start = dstWidth > 0 ? QImage(dstWidth, src.height(), src.format()) : QImage();
        return KernelHarness::run(mController, kernel, Bands::Rows, src, keys, start);
    }

private Q_SLOTS:
    // The centre pixel samples itself, whatever the twist or the ripples.
    void centresStay_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::newRow("Swirl") << "Swirl" << QVariantMap{{"amount", 150.0}, {"pointparameters", centreDistortionkernels(0.4, 0.6)}};
        QTest::newRow("Wave") << "Wave"
                              << QVariantMap{{"wavelength", 40.0}, {"amplitude", 6.0}, {"pointparameters", centreDistortionkernels(0.4, 0.6)}};
    }
    void centresStay()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        const QImage src = randomPremultiplied(40, 30, 12);
        const QImage out = run(kernel, src, keys);
        QCOMPARE(at(out, 16, 18), at(src, 16, 18));
        QVERIFY(out != src);
    }

    // Turning the other way is turning by the negative amount.
    void swirlReverse()
    {
        const QImage src = randomPremultiplied(40, 30, 13);
        QCOMPARE(run("Swirl", src, {{"amount", 70.0}, {"reverse", true}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}),
                 run("Swirl", src, {{"amount", -70.0}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}));
    }

    // Below 4 pixels on a side R is 0: the source is copied.
    void swirlOfATinyImageCopies()
    {
        const QImage src = randomPremultiplied(3, 20, 14);
        QCOMPARE(run("Swirl", src, {{"amount", 90.0}, {"pointparameters", centreDistortionkernels(0.5, 0.5)}}), src);
    }

    // At the reference point the distance is 0: the sample row is R (past the last
    // row, brought back to it) when not flipped, row 0 when flipped.
    void tinyPlanetReferencePoint_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("normal") << false << false << QRgb(0xff0000ff);
        QTest::newRow("normal, flipped") << false << true << QRgb(0xffff0000);
        QTest::newRow("mirror") << true << false << QRgb(0xff0000ff);
        QTest::newRow("mirror, flipped") << true << true << QRgb(0xffff0000);
    }
    void tinyPlanetReferencePoint()
    {
        QFETCH(bool, mirror);
        QFETCH(bool, flip);
        QFETCH(QRgb, expected);
        const int W = 60, H = 20;
        const QImage src = bands(W, H);
        const QImage out = run("TinyPlanet", src,
                               {{"zoom", 1.0}, {"angle", 30}, {"twist", 10}, {"mirror", mirror}, {"flip", flip}});
        const int x = mirror ? W - 1 - W / 2 : W / 2;
        const int y = flip ? H - 1 - H / 2 : H / 2;
        QCOMPARE(at(out, x, y), expected);
    }

    // Rows share each distance between the columns left and right of the
    // reference point: the pixels are those of the distance computed per pixel,
    // for even and odd widths, wider destinations, mirror, flip and twist.
    void tinyPlanetMatchesPerPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dstWidth");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("twist");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("flip");
        QTest::newRow("even") << QSize(96, 40) << 96 << 0.2 << 0 << 0 << false << false;
        QTest::newRow("odd, turned") << QSize(97, 41) << 97 << 0.7 << 45 << 0 << false << false;
        QTest::newRow("wider destination") << QSize(90, 50) << 121 << 1.0 << -30 << 20 << false << true;
        QTest::newRow("mirror") << QSize(75, 64) << 75 << 0.3 << 10 << 0 << true << false;
        QTest::newRow("mirror, flipped, twisted") << QSize(64, 33) << 64 << 2.5 << -300 << 90 << true << true;
        QTest::newRow("one column") << QSize(1, 9) << 1 << 0.5 << 0 << 0 << false << false;
    }
    void tinyPlanetMatchesPerPixel()
    {
        QFETCH(QSize, size);
        QFETCH(int, dstWidth);
        QFETCH(double, zoom);
        QFETCH(int, angle);
        QFETCH(int, twist);
        QFETCH(bool, mirror);
        QFETCH(bool, flip);
        const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 17);
        QImage start(dstWidth, size.height(), QImage::Format_ARGB32_Premultiplied);
        start.fill(0u);
        const QImage out = KernelHarness::run(mController, "TinyPlanet", Bands::Rows, src,
                                              {{"zoom", zoom}, {"angle", angle}, {"twist", twist},
                                               {"mirror", mirror}, {"flip", flip}},
                                              start);
        const QImage expected = tinyPlanetPerPixel(src, dstWidth, zoom, angle, twist, mirror, flip);
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }

    // A destination wider than the source is filled whole; a zoom of 0 copies.
    void tinyPlanetWideAndZoomZero()
    {
        const QImage src = bands(40, 20);
        const QImage wide = run("TinyPlanet", src, {{"zoom", 2.0}}, 50);
        QCOMPARE(wide.width(), 50);
        QCOMPARE(at(wide, 25, 10), 0xff0000ffu);
        QVERIFY(qAlpha(at(wide, 49, 19)) == 255);
        QCOMPARE(run("TinyPlanet", src, {{"zoom", 0.0}}), src);
    }
};

LV_TEST_CLASS(TstDistortionKernels)
#include "tst_distortionkernels.moc"
