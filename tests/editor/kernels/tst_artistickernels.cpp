#include "LvTest.h"

#include "KernelFixtures.h"
#include "KernelHarness.h"
#include "ImageMath.h"
#include "KernelShortcuts.h"
#include "kernelGlass.h"
#include <QScopeGuard>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace KernelHarness;
using KernelFixtures::pointer;
using KernelFixtures::filledImage;
using KernelFixtures::greyPixel;
using KernelFixtures::runMosaic;

// Glass, under water, kaleidoscope, crayon, texture and paper, mosaic and dither.
namespace {

// Opaque pixels that name their position: red x, green y.
QImage positionsArtistic(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(x, y, (x * 7 + y * 3) & 255, 255);
    }
    return image;
}

// Crayon one pixel at a time: the maxima of each channel over the 5 x 5 window
// cut at the image's edges, the shares and the YIQ step in plain order.
QImage crayonReference(const QImage &src, int amount)
{
    const float power = float(amount / 50);
    QImage out(src.size(), src.format());
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            int mR = 0, mG = 0, mB = 0;
            for (int yy = qMax(y - 2, 0); yy <= qMin(y + 2, src.height() - 1); ++yy) {
                for (int xx = qMax(x - 2, 0); xx <= qMin(x + 2, src.width() - 1); ++xx) {
                    const QRgb q = at(src, xx, yy);
                    mR = qMax(mR, qRed(q));
                    mG = qMax(mG, qGreen(q));
                    mB = qMax(mB, qBlue(q));
                }
            }
            const QRgb p = at(src, x, y);
            const int R = qRed(p), G = qGreen(p), B = qBlue(p), A = qAlpha(p);
            const float r = mR ? float(R) / float(mR) : 0.0f;
            const float g = mG ? float(G) / float(mG) : 0.0f;
            const float b = mB ? float(B) / float(mB) : 0.0f;
            const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
            const float d = qMin(luma, 0.223529f) / 0.223529f;
            const float r2 = r * (1.0f - d) + (float(R) / 255.0f) * d;
            const float g2 = g * (1.0f - d) + (float(G) / 255.0f) * d;
            const float b2 = b * (1.0f - d) + (float(B) / 255.0f) * d;
            const float i = 0.596f * r2 - 0.275f * g2 - 0.321f * b2;
            const float q = 0.212f * r2 - 0.523f * g2 + 0.311f * b2;
            const float lum = qBound(0.0f, std::pow(luma, power), 1.0f);
            const auto byte = [A](float v) { return qMin(qBound(0, int(std::floor(v * 255.0f + 0.5f)), 255), A); };
            setAt(out, x, y, qRgba(byte(lum + 0.956f * i + 0.621f * q), byte(lum - 0.272f * i - 0.647f * q),
                                   byte(lum - 1.106f * i + 1.703f * q), A));
        }
    }
    return out;
}

// Opaque pixels that name their position within the first 2^24 pixels: the
// colour channels hold y * w + x.
QImage indexedPixels(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = 0xff000000u | QRgb(y * w + x);
    }
    return image;
}

bool allOpaque(const QImage &image)
{
    for (QRgb p : pixelsOf(image)) {
        if (qAlpha(p) != 255)
            return false;
    }
    return true;
}


// The kaleidoscope one pixel at a time: the angle of each vector after the turn
// by rho tells its wedge s (by atan2), which turns back by s x 60 degrees, or in
// odd wedges mirrors; three folds with the zoom k between them, then the bilinear
// sample with mirrored edges.
QImage kaleidoscopeByPixel(const QImage &src, int amount, int angle, QPointF centre)
{
    const int W = src.width(), H = src.height();
    const double rho = (angle + 0.01) * M_PI / 180.0;
    const double wedge = M_PI / 3.0;
    const double k = amount / 100.0 + 1.0;
    const double mx = float(W * 0.5), my = float(H * 0.5);
    const double cr = std::cos(rho), sr = std::sin(rho);
    auto fold = [&](double &vx, double &vy) {
        if (vx == 0.0 && vy == 0.0)
            return;
        double a = std::atan2(vy * cr - vx * sr, vx * cr + vy * sr);
        if (a <= 0.0)
            a += 2.0 * M_PI;
        const int s = qBound(-1, int(std::ceil(a / wedge)) - 1, 5);
        const bool mirror = s % 2 == 1;
        const double phi = mirror ? (s + 1) * wedge + rho : -(rho + s * wedge);
        const double c = std::cos(phi), sn = std::sin(phi);
        const double x = vx, y = vy;
        vx = mirror ? x * c + y * sn : x * c - y * sn;
        vy = mirror ? x * sn - y * c : x * sn + y * c;
    };
    const int q = W / 4;
    const int ox = int(qBound(-1.0, centre.x(), 2.0) * W - q), oy = int(qBound(-1.0, centre.y(), 2.0) * H - q);
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto *pixels = reinterpret_cast<const unsigned int *>(in.constBits());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            double vx = float(x - mx), vy = float(y - my);
            fold(vx, vy);
            for (int pass = 0; pass < 2; ++pass) {
                vx = vx * k - mx;
                vy = vy * k - my;
                fold(vx, vy);
            }
            reinterpret_cast<QRgb *>(out.scanLine(y))[x] = ImageMath::bilinearInterpolate(
                pixels, W, H, float(vx + ox), float(vy + oy), ImageMath::OverflowMirror, 0);
        }
    }
    return out;
}

} // namespace

class TstArtisticKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController{3};

    QImage runRows(const QString &kernel, const QImage &src, const QVariantMap &keys)
    {
        return run(mController, kernel, Bands::Rows, src, keys);
    }

private Q_SLOTS:
    void valueNoise()
    {
        QVERIFY(qAbs(latticeNoise(0) - -0.281791f) < 1e-6f);
        QVERIFY(qAbs(latticeNoise(1) - -0.226373f) < 1e-6f);
        QVERIFY(qAbs(smoothValueNoise(0, 0) - 0.00743f) < 1e-5f);
    }

    // The row form gives each cell's noise to the bit, at the origin, far out, on
    // negative cells and where the lattice index wraps.
    void valueNoiseRow_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("y");
        QTest::newRow("origin") << -3 << 1500 << 0;
        QTest::newRow("far rows") << 1000 << 777 << 99999;
        QTest::newRow("negative") << -5000 << 333 << -41;
        QTest::newRow("wrapping") << INT_MAX - 400 << 399 << INT_MIN + 2;
        QTest::newRow("one cell") << 12 << 1 << 7;
    }
    void valueNoiseRow()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, y);
        std::vector<float> row(static_cast<size_t>(count));
        smoothValueNoiseRow(first, count, y, row.data());
        for (int i = 0; i < count; ++i) {
            const float one = smoothValueNoise(first + i, y);
            if (std::memcmp(&row[size_t(i)], &one, sizeof one) != 0)
                QFAIL(qPrintable(QStringLiteral("cell %1: %2 instead of %3")
                                     .arg(first + i).arg(double(row[size_t(i)]), 0, 'g', 9).arg(double(one), 0, 'g', 9)));
        }
    }

    // Up to a factor of 2 the displacement is that of one noise octave; above it
    // a second one moves some pixels elsewhere. Every read stays in the image, even
    // at a radius far beyond it.
    void glassOctavesAndBounds_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("oneOctave");
        QTest::newRow("factor 1") << 1.0 << 12.0 << true;
        QTest::newRow("factor 2") << 2.0 << 12.0 << true;
        QTest::newRow("factor 3") << 3.0 << 12.0 << false;
        QTest::newRow("radius 5000") << 1.5 << 5000.0 << true;
    }
    void glassOctavesAndBounds()
    {
        QFETCH(double, factor);
        QFETCH(double, radius);
        QFETCH(bool, oneOctave);
        const int W = 40, H = 30;
        const QImage out = runRows("Glass", positionsArtistic(W, H), {{"factor", factor}, {"radius", radius}});
        const float f = float(factor), r = float(radius);
        int sameAsOneOctave = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb p = at(out, x, y);
                QVERIFY(qRed(p) < W && qGreen(p) < H && qAlpha(p) == 255);
                const float n0 = smoothValueNoise(int(x / f), int(y / f));
                const float n1 = smoothValueNoise(int(x / f + 1), int(y / f));
                const float n2 = smoothValueNoise(int(x / f), int(y / f + 1));
                const int sx = qBound(0, x + int(std::floor((n1 - n0) * r + 0.5f)), W - 1);
                const int sy = qBound(0, y + int(std::floor((n2 - n0) * r + 0.5f)), H - 1);
                sameAsOneOctave += qRed(p) == sx && qGreen(p) == sy;
            }
        }
        if (oneOctave)
            QCOMPARE(sameAsOneOctave, W * H);
        else
            QVERIFY(sameAsOneOctave < W * H);
    }

    // Both octaves in plain per-pixel form, on odd sizes at several thread counts,
    // factors (cells far smaller than a pixel, under a pixel, one octave, two) and
    // radii (one moving reads past the edges), with and without the vector
    // shortcuts: the same source pixel everywhere. The wide sizes take several
    // tiles of columns and blocks of rows, and end in columns short of a vector.
    void glassMatchesPlainForm_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("shortcuts");
        QTest::newRow("61 x 43, factor 4.17, 1 thread") << 61 << 43 << 4.1666 << 41.666 << 1 << true;
        QTest::newRow("61 x 43, factor 4.17, 3 threads") << 61 << 43 << 4.1666 << 41.666 << 3 << true;
        QTest::newRow("97 x 13, factor 2.5, 7 threads") << 97 << 13 << 2.5 << 25.0 << 7 << true;
        QTest::newRow("33 x 29, factor 1.3, 2 threads") << 33 << 29 << 1.3 << 13.0 << 2 << true;
        QTest::newRow("45 x 31, factor 0.37, 5 threads") << 45 << 31 << 0.37 << 3.7 << 5 << true;
        QTest::newRow("29 x 23, factor 0.1, 3 threads") << 29 << 23 << 0.1 << 1.0 << 3 << true;
        QTest::newRow("83 x 37, factor 1, 3 threads") << 83 << 37 << 1.0 << 10.0 << 3 << true;
        QTest::newRow("613 x 101, factor 4.17, 1 thread") << 613 << 101 << 4.1666 << 41.666 << 1 << true;
        QTest::newRow("613 x 101, factor 4.17, 3 threads") << 613 << 101 << 4.1666 << 41.666 << 3 << true;
        QTest::newRow("613 x 101, factor 4.17, 8 threads") << 613 << 101 << 4.1666 << 41.666 << 8 << true;
        QTest::newRow("613 x 101, factor 4.17, 8 threads, portable") << 613 << 101 << 4.1666 << 41.666 << 8 << false;
        QTest::newRow("523 x 77, factor 1.7, radius 300, 3 threads") << 523 << 77 << 1.7 << 300.0 << 3 << true;
        QTest::newRow("523 x 77, factor 1.7, radius -40, 8 threads") << 523 << 77 << 1.7 << -40.0 << 8 << true;
        QTest::newRow("301 x 67, factor 6.3, 1 thread, portable") << 301 << 67 << 6.3 << 63.0 << 1 << false;
        QTest::newRow("45 x 31, factor 0.37, 3 threads, portable") << 45 << 31 << 0.37 << 3.7 << 3 << false;
    }
    void glassMatchesPlainForm()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, factor);
        QFETCH(double, radius);
        QFETCH(int, threads);
        QFETCH(bool, shortcuts);
        KernelShortcuts::setAvx2(shortcuts);
        const auto restore = qScopeGuard([] { KernelShortcuts::setAvx2(true); });
        const float f = float(factor), r = float(radius);
        FilterWorkerController controller(threads);
        const QImage out = run(controller, QStringLiteral("Glass"), Bands::Rows, indexedPixels(width, height),
                               {{"factor", factor}, {"radius", radius}});
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float fx = float(x) / f, fy = float(y) / f;
                const int gx = int((float(x) - fx) / f), gy = int((float(y) - fy) / f);
                float n0 = smoothValueNoise(int(fx), int(fy));
                float n1 = smoothValueNoise(int(fx + 1.0f), int(fy));
                float n2 = smoothValueNoise(int(fx), int(fy + 1.0f));
                if (f > 2.0f) {
                    n0 += smoothValueNoise(gx, gy);
                    n1 += smoothValueNoise(gx + 1, gy);
                    n2 += smoothValueNoise(gx, gy + 1);
                }
                const int sx = qBound(0, x + int(std::floor((n1 - n0) * r + 0.5f)), width - 1);
                const int sy = qBound(0, y + int(std::floor((n2 - n0) * r + 0.5f)), height - 1);
                const int read = int(at(out, x, y) & 0xffffffu);
                if (read != sy * width + sx)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 reads %3, %4 instead of %5, %6")
                                         .arg(x).arg(y).arg(read % width).arg(read / width).arg(sx).arg(sy)));
            }
        }
    }

    // Sampling outside the image mirrors, so no transparent background enters an
    // opaque image; the same keys give the same image.
    void displacementsMirrorAndRepeat_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        const QVariantMap centre{{"centerpos", QPointF(0.8, 0.3)}};
        QTest::newRow("underwater") << "Underwater"
                                    << QVariantMap{{"amount", 100}, {"turbulence", 37.0}, {"rate", 4.0}};
        QTest::newRow("kaleidoscope") << "Kaleidoscope"
                                      << QVariantMap{{"amount", 100}, {"angle", 45}, {"pointparameters", centre}};
        QTest::newRow("kaleidoscope, centre far off")
            << "Kaleidoscope" << QVariantMap{{"amount", 60}, {"angle", -170},
                                             {"pointparameters", QVariantMap{{"centerpos", QPointF(-5, 9)}}}};
    }
    void displacementsMirrorAndRepeat()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        const QImage src = positionsArtistic(45, 31);
        const QImage a = runRows(kernel, src, keys);
        QVERIFY(allOpaque(a));
        QVERIFY(a != src);
        FilterWorkerController single(1);
        const QImage b = run(single, kernel, Bands::Rows, src, keys);
        QVERIFY2(firstDifference(a, b).isEmpty(), qPrintable(firstDifference(a, b)));
    }

    // Every pixel as the one-pixel form computes it, on sizes that leave columns
    // past the last full group and tile, with samples inside the source and
    // mirrored at its edges, on one thread and several.
    void kaleidoscopeMatchesPixelByPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("131 x 19, angle 30") << QSize(131, 19) << 50 << 30 << QPointF(0.5, 0.5);
        QTest::newRow("45 x 31, angle -170, off centre") << QSize(45, 31) << 60 << -170 << QPointF(0.8, 0.3);
        QTest::newRow("7 x 67, at rest") << QSize(7, 67) << 0 << 0 << QPointF(0.5, 0.5);
        QTest::newRow("66 x 5, angle 179") << QSize(66, 5) << 100 << 179 << QPointF(-0.4, 1.7);
        // Most samples read inside the source, whole groups of them at once.
        QTest::newRow("203 x 97, amount 10, centred") << QSize(203, 97) << 10 << 45 << QPointF(0.5, 0.5);
        // The middle pixel is the zero vector, and the samples are not moved.
        QTest::newRow("48 x 36, angle 60, no offset") << QSize(48, 36) << 0 << 60 << QPointF(0.25, 1.0 / 3.0);
        // Rows enough for the threads to take blocks of each other's bands.
        QTest::newRow("77 x 141, angle -90") << QSize(77, 141) << 30 << -90 << QPointF(0.5, 0.5);
        // Rows wide enough for long stretches of one wedge per fold between the
        // columns where a fold changes wedge, at the largest zoom.
        QTest::newRow("517 x 43, amount 100, angle -60") << QSize(517, 43) << 100 << -60 << QPointF(0.6, 0.45);
        QTest::newRow("1001 x 23, amount 20, angle 30") << QSize(1001, 23) << 20 << 30 << QPointF(0.5, 0.5);
    }
    void kaleidoscopeMatchesPixelByPixel()
    {
        QFETCH(QSize, size);
        QFETCH(int, amount);
        QFETCH(int, angle);
        QFETCH(QPointF, centre);
        const QImage src = positionsArtistic(size.width(), size.height());
        const QImage expected = kaleidoscopeByPixel(src, amount, angle, centre);
        const QVariantMap keys{{"amount", amount}, {"angle", angle},
                               {"pointparameters", QVariantMap{{"centerpos", centre}}}};
        for (int threads : {1, 3, 8}) {
            const QImage out = KernelFixtures::runRows("Kaleidoscope", src, keys, threads);
            QVERIFY2(firstDifference(out, expected).isEmpty(),
                     qPrintable(QString::number(threads) + " threads: " + firstDifference(out, expected)));
        }
    }

    // Amount 0 and angle 0 still turn by a hundredth of a degree and fold three
    // times: the image is not the source.
    void kaleidoscopeAtRestStillFolds()
    {
        const QImage src = positionsArtistic(32, 24);
        const QImage out = runRows("Kaleidoscope", src,
                                   {{"amount", 0}, {"angle", 0},
                                    {"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}});
        QVERIFY(out != src);
        QVERIFY(allOpaque(out));
    }

    // Amount 0 raises the luma to the power 0: Y = 1, so grey becomes white even in
    // black areas; at amount 50 a black neighbourhood (maxima 0) stays black and a
    // grey one is divided by its own level: white. Alpha stays, colours within it.
    void crayon_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("grey, amount 0") << greyPixel(90) << 0 << greyPixel(255);
        QTest::newRow("black, amount 0") << greyPixel(0) << 0 << greyPixel(255);
        QTest::newRow("black, amount 50") << greyPixel(0) << 50 << greyPixel(0);
        QTest::newRow("black, amount 100") << greyPixel(0) << 100 << greyPixel(0);
        QTest::newRow("grey, amount 50") << greyPixel(90) << 50 << greyPixel(255);
        QTest::newRow("half transparent, amount 0") << greyPixel(60, 128) << 0 << greyPixel(128, 128);
    }
    void crayon()
    {
        QFETCH(QRgb, colour);
        QFETCH(int, amount);
        QFETCH(QRgb, expected);
        const QImage out = runRows("Crayon", filledImage(9, 7, colour), {{"amount", amount}});
        for (QRgb p : pixelsOf(out))
            QCOMPARE(p, expected);
    }

    // The maxima are taken over the 5 x 5 window: a bright pixel darkens the
    // normalised colour of its neighbours two pixels away, not three.
    void crayonWindowIsFiveWide()
    {
        QImage src = filledImage(11, 11, greyPixel(120));
        setAt(src, 5, 5, greyPixel(240));
        const QImage out = runRows("Crayon", src, {{"amount", 50}});
        QCOMPARE(at(out, 2, 2), greyPixel(255));
        QVERIFY(qRed(at(out, 3, 3)) < 255);
        QVERIFY(qRed(at(out, 7, 5)) < 255);
        QCOMPARE(at(out, 5, 8), greyPixel(255));
    }

    // Random premultiplied pixels of odd sizes, every amount step, at several
    // thread counts: each pixel as the plain one-pixel-at-a-time form gives it.
    void crayonMatchesPlainForm_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("threads");
        QTest::newRow("37 x 23, amount 50, 1 thread") << 37 << 23 << 50 << 1;
        QTest::newRow("37 x 23, amount 50, 2 threads") << 37 << 23 << 50 << 2;
        QTest::newRow("101 x 9, amount 75, 5 threads") << 101 << 9 << 75 << 5;
        QTest::newRow("3 x 17, amount 50, 3 threads") << 3 << 17 << 50 << 3;
        QTest::newRow("45 x 31, amount 0, 2 threads") << 45 << 31 << 0 << 2;
        QTest::newRow("45 x 31, amount 100, 7 threads") << 45 << 31 << 100 << 7;
    }
    void crayonMatchesPlainForm()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, amount);
        QFETCH(int, threads);
        const QImage src = randomPremultiplied(width, height, quint32(width * 131 + height));
        FilterWorkerController controller(threads);
        const QImage out = run(controller, QStringLiteral("Crayon"), Bands::Rows, src, {{"amount", amount}});
        const QImage expected = crayonReference(src, amount);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(out, x, y) != at(expected, x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3 instead of %4")
                                         .arg(x).arg(y).arg(at(out, x, y), 8, 16).arg(at(expected, x, y), 8, 16)));
            }
        }
    }

    // L = ((T - base) f / base) lum + lum, rounded, through setL; T = base keeps
    // the pixel (alpha included); base 0 divides by 1, so the lightness stays in
    // range (a black pixel stays black instead of taking a NaN).
    void textureAndPaper_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("level");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("texture, lighter") << "Texture" << 50 << 128 << 192 << greyPixel(100) << greyPixel(125);
        QTest::newRow("paper, lighter") << "Paper" << 10 << 128 << 192 << greyPixel(100) << greyPixel(125);
        QTest::newRow("texture, darker") << "Texture" << 100 << 128 << 64 << greyPixel(100) << greyPixel(50);
        QTest::newRow("texture, base 0") << "Texture" << 100 << 0 << 1 << greyPixel(100) << greyPixel(200);
        QTest::newRow("paper, base 0") << "Paper" << 20 << 0 << 1 << greyPixel(100) << greyPixel(200);
        QTest::newRow("paper, base 0, black") << "Paper" << 100 << 0 << 255 << greyPixel(0) << greyPixel(0);
        QTest::newRow("paper, base 0, bright") << "Paper" << 100 << 0 << 255 << greyPixel(30) << greyPixel(255);
        QTest::newRow("level is base, half alpha") << "Paper" << 100 << 77 << 77 << qRgba(9, 40, 3, 60)
                                                   << qRgba(9, 40, 3, 60);
        QTest::newRow("colours within alpha") << "Texture" << 100 << 10 << 255 << greyPixel(60, 120) << greyPixel(120, 120);
    }
    void textureAndPaper()
    {
        QFETCH(QString, kernel);
        QFETCH(int, amount);
        QFETCH(int, base);
        QFETCH(int, level);
        QFETCH(QRgb, colour);
        QFETCH(QRgb, expected);
        const QImage texture = filledImage(3, 2, qRgb(level, 255 - level, 17));
        const QImage out = runRows(kernel, filledImage(11, 9, colour),
                                   {{"amount", amount}, {"base", base}, {"image", pointer(&texture)}});
        for (QRgb p : pixelsOf(out))
            QCOMPARE(p, expected);
    }

    // A paper of half the size is read tiled, as a texture is, instead of past its
    // end.
    void paperOfAnotherSizeIsTiled()
    {
        const QImage src = randomPremultiplied(16, 12, 5);
        QImage half(8, 6, QImage::Format_ARGB32_Premultiplied);
        QImage whole(16, 12, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb p = qRgb((x % 8) * 29 + (y % 6) * 5, 0, 0);
                setAt(whole, x, y, p);
                if (x < 8 && y < 6)
                    setAt(half, x, y, p);
            }
        }
        const QVariantMap keys{{"amount", 60}, {"base", 100}};
        QVariantMap withHalf = keys, withWhole = keys;
        withHalf.insert("image", pointer(&half));
        withWhole.insert("image", pointer(&whole));
        const QImage a = runRows("Paper", src, withHalf);
        const QImage b = runRows("Paper", src, withWhole);
        QVERIFY(a != src);
        QVERIFY2(firstDifference(a, b).isEmpty(), qPrintable(firstDifference(a, b)));
    }

    // Cells of 4 on a 12 x 8 image of six flat squares: each entry is its square's
    // colour (colours lowered to the averaged alpha), the column of cells past the
    // right edge keeps what the table held, and the painting repeats the squares.
    void mosaicAveragesCells()
    {
        const QRgb colours[6] = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200),
                                 greyPixel(50),          qRgba(80, 90, 100, 128), greyPixel(255)};
        QImage src(12, 8, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 12; ++x)
                setAt(src, x, y, colours[(y / 4) * 3 + x / 4]);
        }
        // Half-transparent and opaque halves of one square: alpha 191 (truncated),
        // colours above it lowered.
        for (int y = 4; y < 8; ++y) {
            for (int x = 4; x < 6; ++x)
                setAt(src, x, y, qRgba(0, 0, 0, 128));
            for (int x = 6; x < 8; ++x)
                setAt(src, x, y, qRgba(255, 255, 255, 255));
        }
        const QRgb marker = qRgba(1, 2, 3, 4);
        QImage table(4, 3, QImage::Format_ARGB32_Premultiplied);
        table.fill(marker);
        const QImage out = runMosaic(mController, "Mosaic", src, table, {{"cellwidth", 4}, {"offsetX", 0}});
        QCOMPARE(at(table, 0, 0), colours[0]);
        QCOMPARE(at(table, 2, 0), colours[2]);
        QCOMPARE(at(table, 1, 1), qRgba(127, 127, 127, 191));
        for (int y = 0; y < 3; ++y)
            QCOMPARE(at(table, 3, y), marker);
        QCOMPARE(at(table, 0, 2), marker);
        QCOMPARE(at(out, 11, 7), colours[5]);
        QCOMPARE(at(out, 5, 6), qRgba(127, 127, 127, 191));
    }

    // The grid moves by offsetX modulo the cell size.
    void mosaicOffsetByWholeCells_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("S") << 5;
        QTest::newRow("3 S") << 15;
        QTest::newRow("-2 S") << -10;
    }
    void mosaicOffsetByWholeCells()
    {
        QFETCH(int, offset);
        const QImage src = randomPremultiplied(23, 17, 11);
        QImage t0(23 / 5 + 1, 17 / 5 + 1, QImage::Format_ARGB32_Premultiplied);
        t0.fill(0);
        QImage t1 = t0.copy();
        QImage t2 = t0.copy();
        const QImage a = runMosaic(mController, "Mosaic", src, t0, {{"cellwidth", 5}, {"offsetX", 0}});
        const QImage b = runMosaic(mController, "Mosaic", src, t1, {{"cellwidth", 5}, {"offsetX", offset}});
        QVERIFY2(firstDifference(a, b).isEmpty(), qPrintable(firstDifference(a, b)));
        const QImage c = runMosaic(mController, "Mosaic", src, t2, {{"cellwidth", 5}, {"offsetX", offset + 2}});
        QVERIFY(c != a);
    }

    // A slant per row above the cell size would make the period 0: it is one row,
    // no shear, and the triangles fall back to plain cells.
    void mosaicTriangleSteeperThanACell()
    {
        const QImage src = randomPremultiplied(21, 14, 3);
        QImage plain(21 / 4 + 2, 14 / 4 + 2, QImage::Format_ARGB32_Premultiplied);
        plain.fill(0);
        QImage slanted = plain.copy();
        const QImage a = runMosaic(mController, "Mosaic", src, plain, {{"cellwidth", 4}, {"offsetX", 0}});
        const QImage b = runMosaic(mController, "MosaicTriangle", src, slanted,
                                {{"cellwidth", 4}, {"rate", 10.0}, {"direction", -1}});
        QVERIFY2(firstDifference(a, b).isEmpty(), qPrintable(firstDifference(a, b)));
        QImage t = plain.copy();
        t.fill(0);
        const QImage c = runMosaic(mController, "MosaicTriangle", src, t,
                                {{"cellwidth", 4}, {"rate", 1.0}, {"direction", -1}});
        QVERIFY(c != a);
    }

    // Black with the pixel's alpha below the threshold, white premultiplied
    // (alpha in every channel) at or above it; the ordered tables are read by row
    // y mod height and column x mod width.
    void dither_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pattern"); // columns 0 .. 9: B black, W white
        QTest::newRow("0: grey at threshold") << 0 << 0 << greyPixel(0) << 0 << "WWWWWWWWWW";
        QTest::newRow("0: grey below") << 0 << 1 << greyPixel(0) << 0 << "BBBBBBBBBB";
        QTest::newRow("0: light grey") << 0 << 100 << greyPixel(101) << 0 << "WWWWWWWWWW";
        QTest::newRow("0: dark grey") << 0 << 100 << greyPixel(99) << 0 << "BBBBBBBBBB";
        QTest::newRow("0: half alpha") << 0 << 10 << greyPixel(50, 128) << 0 << "WWWWWWWWWW";
        // Row 0 of the 4 x 4 table: 15, 207, 63, 255.
        QTest::newRow("1: row 0") << 1 << 100 << greyPixel(0) << 0 << "BWBWBWBWBW";
        QTest::newRow("1: row 4 repeats row 0") << 1 << 100 << greyPixel(0) << 4 << "BWBWBWBWBW";
        QTest::newRow("1: grey lifts") << 1 << 100 << greyPixel(40) << 0 << "BWWWBWWWBW";
        // Rows 0 and 1 of the 8 x 8 table: 3, 131, 35, 163, 11, 139, 43, 171 and
        // 195, 67, 227, 99, 203, 75, 235, 107.
        QTest::newRow("2: row 0") << 2 << 100 << greyPixel(0) << 0 << "BWBWBWBWBW";
        QTest::newRow("2: row 1") << 2 << 100 << greyPixel(0) << 1 << "WBWBWBWWWB";
        QTest::newRow("2: row 9 repeats row 1") << 2 << 100 << greyPixel(0) << 9 << "WBWBWBWWWB";
    }
    void dither()
    {
        QFETCH(int, type);
        QFETCH(int, threshold);
        QFETCH(QRgb, colour);
        QFETCH(int, row);
        QFETCH(QString, pattern);
        const QVector<int> table = type == 2 ? KernelFixtures::bayer8Table() : KernelFixtures::bayer4Table();
        const int size = type == 2 ? 8 : 4;
        const QImage out =
            runRows("Dither", filledImage(10, 10, colour),
                    {{"ditherType", type}, {"threshold", threshold}, {"table", pointer(table.constData())},
                     {"tableWidth", size}, {"tableHeight", size}});
        const int a = qAlpha(colour);
        for (int x = 0; x < 10; ++x)
            QCOMPARE(at(out, x, row), pattern[x] == 'W' ? qRgba(a, a, a, a) : qRgba(0, 0, 0, a));
    }

    void ditherTablesOfTheWorker()
    {
        QCOMPARE(KernelFixtures::bayer4Table().mid(0, 4), QVector<int>({15, 207, 63, 255}));
        QCOMPARE(KernelFixtures::bayer8Table().mid(0, 8), QVector<int>({3, 131, 35, 163, 11, 139, 43, 171}));
    }

    // A transparent pixel is transparent black whichever side it falls on.
    void ditherOfTransparent()
    {
        const QVector<int> table = KernelFixtures::bayer4Table();
        for (int type : {0, 1, 2}) {
            for (int threshold : {-1000, 0, 1000}) {
                const QImage out = runRows("Dither", filledImage(5, 5, 0),
                                           {{"ditherType", type}, {"threshold", threshold},
                                            {"table", pointer(table.constData())}, {"tableWidth", 4},
                                            {"tableHeight", 4}});
                for (QRgb p : pixelsOf(out))
                    QCOMPARE(p, QRgb(0));
            }
        }
    }
};

LV_TEST_CLASS(TstArtisticKernels)
#include "tst_artistickernels.moc"
