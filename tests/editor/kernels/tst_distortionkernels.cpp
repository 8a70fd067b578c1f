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

// The swirl and the waves pixel by pixel, each offset from its own angle and
// distance: what the kernels give, within one level for the rounding of positions
// taken another way.
QImage turnedPerPixel(const QImage &src, const QString &kernel, double cxRel, double cyRel, double p1, double p2)
{
    const int W = src.width(), H = src.height();
    const auto *pixels = reinterpret_cast<const unsigned int *>(src.constBits());
    const int cx = int(W * cxRel), cy = int(H * cyRel);
    const int R = qMin(W / 4, H / 4);
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            double sx = x, sy = y;
            if (kernel == QLatin1String("Swirl")) {
                const double theta = std::atan2(dy, dx) + p1 * 0.017453292519943295 * d / R;
                sx = std::cos(theta) * d + cx;
                sy = std::sin(theta) * d + cy;
            } else if (d > 0) {
                const double k = std::cos(d / H * p1) * p2;
                sx = x + k * dx / d;
                sy = y + k * dy / d;
            }
            row[x] = KernelBand::clampedPixel(ImageMath::bicubicInterpolate(pixels, W, H, float(sx), float(sy),
                                                                            ImageMath::OverflowMirror, 0));
        }
    }
    return out;
}

// The swirl and the waves one pixel at a time, each pixel's turn or push taken
// from its own distance, and its bicubic sample: what the kernels give exactly.
QImage samplesPerPixel(const QImage &src, const QString &kernel, QPoint c, double p1, double p2)
{
    const int W = src.width(), H = src.height();
    const auto *pixels = reinterpret_cast<const unsigned int *>(src.constBits());
    const int R = qMin(W / 4, H / 4);
    const double turn = p1 * 0.017453292519943295;
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int dx = x - c.x(), dy = y - c.y();
            const int ax = std::abs(dx);
            const double d = std::sqrt(double(ax) * ax + double(dy) * dy);
            float sx = float(x), sy = float(y);
            if (kernel == QLatin1String("Swirl")) {
                const double phi = turn * d / R;
                sx = float(dx * std::cos(phi) - dy * std::sin(phi) + c.x());
                sy = float(dy * std::cos(phi) + dx * std::sin(phi) + c.y());
            } else if (d > 0) {
                const double k = std::cos(d / H * p1) * p2;
                const double along = k * (ax / d);
                sx = float(x + (dx < 0 ? -along : along));
                sy = float(y + k * (dy / d));
            }
            row[x] = KernelBand::clampedPixel(
                ImageMath::bicubicInterpolate(pixels, W, H, sx, sy, ImageMath::OverflowMirror, 0));
        }
    }
    return out;
}

// The largest difference of one channel between two images of one size.
int channelGapDistortion(const QImage &a, const QImage &b)
{
    int gap = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                gap = qMax(gap, qAbs(int(a.pixel(x, y) >> shift & 255) - int(b.pixel(x, y) >> shift & 255)));
    return gap;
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

    // Centres inside, on the edge and off the image (the kernels take each
    // distance's turn or push once per column distance from the centre).
    void turnsMatchPerPixel_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("p1");
        QTest::addColumn<double>("p2");
        QTest::newRow("swirl, inside") << "Swirl" << QPointF(0.4, 0.6) << 150.0 << 0.0;
        QTest::newRow("swirl, right edge") << "Swirl" << QPointF(1.0, 0.5) << -80.0 << 0.0;
        QTest::newRow("swirl, off left and below") << "Swirl" << QPointF(-0.7, 1.6) << 300.0 << 0.0;
        QTest::newRow("wave, inside") << "Wave" << QPointF(0.4, 0.6) << 40.0 << 6.0;
        QTest::newRow("wave, off right") << "Wave" << QPointF(1.8, 0.2) << 60.0 << -4.0;
    }
    void turnsMatchPerPixel()
    {
        QFETCH(QString, kernel);
        QFETCH(QPointF, centre);
        QFETCH(double, p1);
        QFETCH(double, p2);
        const QImage src = randomPremultiplied(41, 30, 21);
        const QVariantMap where = centreDistortionkernels(centre.x(), centre.y());
        const QVariantMap keys = kernel == QLatin1String("Swirl")
                                     ? QVariantMap{{"amount", p1}, {"pointparameters", where}}
                                     : QVariantMap{{"wavelength", p1}, {"amplitude", p2}, {"pointparameters", where}};
        const QImage out = run(kernel, src, keys);
        QVERIFY(out != src);
        QVERIFY(channelGapDistortion(out, turnedPerPixel(src, kernel, centre.x(), centre.y(), p1, p2)) <= 1);
    }

    // Every pixel the one-pixel sampler's, at 1, 3 and 8 threads on odd sizes:
    // centres inside, near a corner and off the image, so that rows mix windows
    // inside the image (sampled eight at a time) with windows across its edges.
    void turnsAreThePerPixelSamples_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("p1");
        QTest::addColumn<double>("p2");
        QTest::newRow("swirl, inside") << "Swirl" << QPointF(0.45, 0.55) << 100.0 << 0.0;
        QTest::newRow("swirl, near a corner, reversed") << "Swirl" << QPointF(0.9, 0.1) << -240.0 << 0.0;
        QTest::newRow("swirl, off below") << "Swirl" << QPointF(0.3, 1.4) << 35.0 << 0.0;
        QTest::newRow("wave, inside") << "Wave" << QPointF(0.5, 0.5) << 100.0 << 3.5;
        QTest::newRow("wave, near a corner") << "Wave" << QPointF(0.1, 0.85) << 37.0 << -9.0;
        QTest::newRow("wave, off left") << "Wave" << QPointF(-0.6, 0.3) << 220.0 << 1.25;
    }
    void turnsAreThePerPixelSamples()
    {
        QFETCH(QString, kernel);
        QFETCH(QPointF, centre);
        QFETCH(double, p1);
        QFETCH(double, p2);
        const QVariantMap where = centreDistortionkernels(centre.x(), centre.y());
        const QVariantMap keys = kernel == QLatin1String("Swirl")
                                     ? QVariantMap{{"amount", p1}, {"pointparameters", where}}
                                     : QVariantMap{{"wavelength", p1}, {"amplitude", p2}, {"pointparameters", where}};
        quint32 seed = 60;
        for (const QSize size : {QSize(53, 37), QSize(13, 61), QSize(67, 9)}) {
            const QImage src = randomPremultiplied(size.width(), size.height(), seed++);
            const QPoint c(int(size.width() * centre.x()), int(size.height() * centre.y()));
            const QImage expected = samplesPerPixel(src, kernel, c, p1, p2);
            for (int threads : {1, 3, 8}) {
                FilterWorkerController controller(threads);
                const QImage out = KernelHarness::run(controller, kernel, Bands::Rows, src, keys);
                const QString diff = firstDifference(out, expected);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 x %2, %3 threads: %4")
                                                        .arg(size.width()).arg(size.height()).arg(threads).arg(diff)));
            }
        }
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
