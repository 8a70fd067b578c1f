#include "LvTest.h"

#include "ColorUtil.h"
#include "FilterDespeckleEngine.h"
#include "KernelBoxMuller.h"
#include "KernelRandom.h"
#include "KernelFixtures.h"
#include "KernelHarness.h"

#include <QRandomGenerator>
#include <QSet>

#include <cmath>
#include <memory>
#include <vector>

using namespace KernelHarness;
using KernelFixtures::pointer;
using KernelFixtures::filledImage;
using KernelFixtures::greyPixel;

// Noise, despeckle, scan enhancement, opacity, level test and type mask.
namespace {

// A flat grey image with a vertical stripe of another grey, width columns wide
// from column left.
QImage stripe(int w, int h, int left, int width)
{
    QImage image = filledImage(w, h, greyPixel(100));
    for (int y = 0; y < h; ++y) {
        for (int x = left; x < left + width; ++x)
            setAt(image, x, y, greyPixel(200));
    }
    return image;
}

// Flat blocks of 3 x 2 pixels, each one of five colours: three of luminance level
// 114 and two of level 60, so that most windows hold several different pixels of
// their median level.
QImage flatTies(int w, int h, quint32 seed)
{
    const QRgb palette[] = {qRgb(100, 120, 100), qRgb(101, 120, 97), qRgb(102, 120, 94), qRgb(60, 61, 60),
                            qRgb(61, 61, 56)};
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int by = 0; by < h; by += 2) {
        for (int bx = 0; bx < w; bx += 3) {
            const QRgb p = palette[rng.bounded(5)];
            for (int y = by; y < qMin(h, by + 2); ++y)
                for (int x = bx; x < qMin(w, bx + 3); ++x)
                    setAt(image, x, y, p);
        }
    }
    return image;
}

// Black and white specks, each a twentieth of the pixels, on greys of levels 120 to
// 135, from a fixed sequence: the adaptive window then grows and shrinks in the
// middle of its range, and in rows a few pixels wide where it ends a row depends on
// where it started for many rows.
QImage specks(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    quint32 s = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const double u = double(s >> 8) / double(1 << 24);
            const int grey = 120 + int(s & 15);
            setAt(image, x, y, u < 0.05 ? qRgb(0, 0, 0) : u > 0.95 ? qRgb(255, 255, 255) : qRgb(grey, grey, grey));
        }
    return image;
}

// The Gaussian noise's sum for the level c and the pair u1, u2 at the factor f
// (amount / 4), in float as Box-Muller takes it, before it is truncated.
double gaussianSum(int c, float u1, float u2, float f)
{
    const float rho = std::sqrt(-2.0f * std::log(u1 == 0.0f ? 1.0f : u1));
    const float a = f * rho * std::cos(float(2.0 * M_PI) * u2) * 0.00078125f;
    const float b = f * rho * std::sin(float(2.0 * M_PI) * u2) * 0.99609375f;
    return double(c) + double(a) * std::sqrt(double(c)) + double(b);
}

int gaussianLevel(int c, int alpha, float u1, float u2, float f)
{
    return qBound(0, int(gaussianSum(c, u1, u2, f)), alpha);
}

// The level of 0 .. 255 whose sum for the pair lies nearest to a whole level
// from 1 to 255, where the truncated level steps: the hardest level to get right.
int levelNearAStep(float u1, float u2, float f)
{
    int best = 0;
    double nearest = 1.0;
    for (int c = 0; c < 256; ++c) {
        const double sum = gaussianSum(c, u1, u2, f);
        const double step = std::round(sum);
        if (step >= 1.0 && step <= 255.0 && std::abs(sum - step) < nearest) {
            nearest = std::abs(sum - step);
            best = c;
        }
    }
    return best;
}

// A draw as the kernels' generators give them: r / 2^31 in float.
float unitOf(quint32 r)
{
    return float(r >> 1) * (1.0f / 2147483648.0f);
}

// An opaque image for the Gaussian noise with a recorded seed whose every level
// is the one nearest a step for the pair it draws (the draws of noiseSerial).
QImage nearStepImage(QSize size, int amount, bool mono, int seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const float f = float(amount * 0.25);
    for (int y = 0; y < size.height(); ++y) {
        KernelRandom::seedRow(seed, y);
        for (int x = 0; x < size.width(); ++x) {
            int levels[3];
            float u1 = 0, u2 = 0;
            for (int c = 0; c < 3; ++c) {
                if (c == 0 || !mono) {
                    u1 = KernelRandom::unit();
                    u2 = KernelRandom::unit();
                }
                levels[c] = levelNearAStep(u1, u2, f);
            }
            setAt(image, x, y, qRgb(levels[0], levels[1], levels[2]));
        }
    }
    return image;
}

// Noise of the whole image on one thread, draw by draw from the thread's
// generator after each row's seed: red, green and blue of a pixel in turn (one
// draw for the three with mono); Gaussian by Box-Muller.
QImage noiseSerial(const QImage &src, int amount, int type, bool mono, int seed)
{
    QImage out(src.size(), src.format());
    const float f = float(amount * 0.25);
    const float p = type == 2 ? f * 0.005f * 0.5f : f * 0.0390625f * 0.1f * 0.5f;
    for (int y = 0; y < src.height(); ++y) {
        KernelRandom::seedRow(seed, y);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb px = at(src, x, y);
            const int alpha = qAlpha(px);
            int moved[3] = {qRed(px), qGreen(px), qBlue(px)};
            float a = 0, u = 0, u1 = 0, u2 = 0;
            for (int c = 0; c < 3; ++c) {
                if (c == 0 || !mono) {
                    if (type == 0) {
                        a = f * 3.984375f * (KernelRandom::unit() - 0.5f);
                    } else if (type == 1) {
                        u1 = KernelRandom::unit();
                        u2 = KernelRandom::unit();
                    } else {
                        u = KernelRandom::unit();
                    }
                }
                const int v = moved[c];
                const int w = type == 0   ? v + int(a)
                              : type == 1 ? gaussianLevel(v, alpha, u1, u2, f)
                              : u < p     ? 0
                              : u >= 1.0f - p ? 255
                                              : v;
                moved[c] = qBound(0, w, alpha);
            }
            setAt(out, x, y, qRgba(moved[0], moved[1], moved[2], alpha));
        }
    }
    return out;
}

QVariantMap despeckleKeys(int radius, bool adaptive, int black = 0, int white = 255)
{
    return {{"radius", radius}, {"adaptive", adaptive}, {"black", black}, {"white", white}};
}

// Despeckle of the whole image on one thread, the plain way: every level computed
// from its pixel where it is counted, and the median level found by summing the
// counts from level 0 at each pixel.
QImage despeckleSerial(const QImage &src, int radius, bool adaptive, int black, int white, int seed)
{
    using namespace FilterDespeckleEngine;
    QImage out(src.size(), src.format());
    const auto *pixels = reinterpret_cast<const uint32_t *>(src.constBits());
    const int W = src.width(), H = src.height();
    Engine engine(black, white);
    std::unique_ptr<Histogram> h(new Histogram());
    int r = radius;
    for (int y = 0; y < H; ++y) {
        KernelRandom::seedRow(seed, y);
        despeckleFillWindow(engine, h.get(), pixels, W, 0, qMax(y - r, 0), qMin(r, W - 1), qMin(y + r, H - 1));
        for (int x = 0; x < W; ++x) {
            despeckleSlideWindow(engine, h.get(), pixels, W, qMax(x - r, 0), qMax(y - r, 0), qMin(x + r, W - 1),
                                 qMin(y + r, H - 1));
            const int n = engine.inRangeCount;
            QRgb p = pixels[size_t(y) * W + x];
            if (n > 0) {
                int v = 0;
                for (int sum = h->counts[0]; sum < (n + 1) / 2 && v < 255;)
                    sum += h->counts[++v];
                const Ring &ring = h->rings[v];
                const int z = KernelRandom::draw();
                if (ring.count > 0)
                    p = *ring.refs[(ring.start + z % ring.count) % kRingSize];
            }
            setAt(out, x, y, p);
            if (adaptive)
                r = engine.darkCount < r && engine.lightCount < r ? qMax(r - 1, 1) : qMin(r + 1, radius);
        }
    }
    return out;
}

// Noise over a smooth ramp, so that windows hold both near and far levels.
QImage rampedNoise(int w, int h)
{
    QImage src = randomPremultiplied(w, h, 17);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = at(src, x, y);
            const int ramp = 4 * x + 3 * y;
            setAt(src, x, y,
                  qRgb((ramp + qRed(p) / 8) & 255, (ramp + qGreen(p) / 8) & 255, (ramp + qBlue(p) / 8) & 255));
        }
    }
    return src;
}

// Any 32-bit words, colours above the alpha included.
QImage enhanceScansWords(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            setAt(image, x, y, rng.generate());
    }
    return image;
}

// The scan enhancement of one pixel p whose target is the red of target, mixed
// with the red of light (when given) by the shadow share: the luminance of
// ColorUtil::RgbToYuv moved toward the target, back through ColorUtil::YuvToRgb,
// the colours lowered to the alpha.
QRgb enhanceScansReference(QRgb p, QRgb target, const QRgb *light, int strength, int shadow)
{
    const double s = shadow / 100.0;
    const double w = strength / 100.0;
    int Y, U, V;
    ColorUtil::RgbToYuv(qRed(p), qGreen(p), qBlue(p), Y, U, V);
    int T = qRed(target);
    if (light && 1.0 - s != 0.0)
        T = int((T * s + qRed(*light) * (1.0 - s)) / (s + (1.0 - s)));
    int r, g, b;
    ColorUtil::YuvToRgb(int(Y * (1.0 - w) + T * w), U, V, r, g, b);
    const int a = qAlpha(p);
    return qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a);
}

// The first pixel of out that is not the reference of src, targets and light.
QString enhanceScansMismatch(const QImage &out, const QImage &src, const QImage &targets, const QImage *light,
                             int strength, int shadow)
{
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb l = light ? at(*light, x, y) : 0;
            const QRgb want =
                enhanceScansReference(at(src, x, y), at(targets, x, y), light ? &l : nullptr, strength, shadow);
            if (at(out, x, y) != want)
                return QStringLiteral("%1,%2: %3 for %4").arg(x).arg(y).arg(at(out, x, y), 8, 16).arg(want, 8, 16);
        }
    }
    return QString();
}

} // namespace

class TstNoiseKernels : public QObject
{
    Q_OBJECT

    FilterWorkerController mController{3};

    QImage runRows(const QString &kernel, const QImage &src, const QVariantMap &keys, const QImage &start = QImage())
    {
        return run(mController, kernel, Bands::Rows, src, keys, start);
    }

private Q_SLOTS:
    // Impulse noise at amount 400 sets a channel to 0 or to 255 with a chance of a
    // quarter each.
    void impulseNoiseShares()
    {
        const QImage out = runRows("Noise", filledImage(100, 100, greyPixel(128)), {{"amount", 400}, {"type", 2}});
        int zeros = 0, full = 0, channels = 0;
        for (QRgb p : pixelsOf(out)) {
            for (int c : {qRed(p), qGreen(p), qBlue(p)}) {
                zeros += c == 0;
                full += c == 255;
                ++channels;
            }
            QCOMPARE(qAlpha(p), 255);
        }
        QVERIFY2(qAbs(100.0 * zeros / channels - 25.0) <= 4.0, qPrintable(QString::number(zeros)));
        QVERIFY2(qAbs(100.0 * full / channels - 25.0) <= 4.0, qPrintable(QString::number(full)));
    }

    // Uniform noise is centred: the mean stays, the pixels spread.
    void uniformNoiseKeepsTheMean_data()
    {
        QTest::addColumn<bool>("mono");
        QTest::newRow("colour") << false;
        QTest::newRow("mono") << true;
    }
    void uniformNoiseKeepsTheMean()
    {
        QFETCH(bool, mono);
        const QImage out =
            runRows("Noise", filledImage(100, 100, greyPixel(128)), {{"amount", 100}, {"type", 0}, {"mono", mono}});
        double sum = 0;
        int changed = 0, greys = 0;
        const QList<QRgb> pixels = pixelsOf(out);
        for (QRgb p : pixels) {
            sum += qRed(p) + qGreen(p) + qBlue(p);
            changed += qRed(p) != 128;
            greys += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
        }
        QVERIFY(qAbs(sum / (3.0 * pixels.size()) - 128.0) <= 2.0);
        QVERIFY(changed > pixels.size() / 2);
        // One draw serves the three colours of a pixel only with "mono".
        if (mono)
            QCOMPARE(greys, pixels.size());
        else
            QVERIFY(greys < pixels.size() / 2);
    }

    // Every type keeps alpha and the colours within it; types outside 0 .. 3 write
    // nothing.
    void noiseTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("uniform") << 0;
        QTest::newRow("gaussian") << 1;
        QTest::newRow("impulse") << 2;
        QTest::newRow("fine impulse") << 3;
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }
    void noiseTypes()
    {
        QFETCH(int, type);
        const QImage src = randomPremultiplied(60, 40, 9);
        const QImage start = filledImage(60, 40, qRgba(1, 2, 3, 4));
        const QImage out = runRows("Noise", src, {{"amount", 400}, {"type", type}}, start);
        if (type < 0 || type > 3) {
            QVERIFY(firstDifference(out, start).isEmpty());
            return;
        }
        QVERIFY(out != src);
        const QList<QRgb> in = pixelsOf(src), pixels = pixelsOf(out);
        for (int i = 0; i < pixels.size(); ++i) {
            const QRgb p = pixels[i];
            QCOMPARE(qAlpha(p), qAlpha(in[i]));
            QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
        }
    }

    // With a recorded seed every type gives the serial form's pixels, however the
    // rows are split between threads.
    void noiseIsTheSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("mono");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("nearSteps");
        QTest::newRow("gaussian 100, 301 x 7, 1 thread") << QSize(301, 7) << 100 << 1 << false << 1 << false;
        QTest::newRow("gaussian 100, 301 x 7, 3 threads") << QSize(301, 7) << 100 << 1 << false << 3 << false;
        QTest::newRow("gaussian 400, 67 x 23, 8 threads") << QSize(67, 23) << 400 << 1 << false << 8 << false;
        QTest::newRow("gaussian 50 mono, 131 x 9, 3 threads") << QSize(131, 9) << 50 << 1 << true << 3 << false;
        QTest::newRow("gaussian 100, 1 x 13, 8 threads") << QSize(1, 13) << 100 << 1 << false << 8 << false;
        // Levels whose sums lie next to a step, where the roundings of the
        // float form decide the level.
        QTest::newRow("gaussian 400 near steps, 301 x 40, 3 threads") << QSize(301, 40) << 400 << 1 << false << 3
                                                                       << true;
        QTest::newRow("gaussian 100 mono near steps, 97 x 61, 8 threads") << QSize(97, 61) << 100 << 1 << true << 8
                                                                           << true;
        QTest::newRow("uniform 100, 67 x 23, 3 threads") << QSize(67, 23) << 100 << 0 << false << 3 << false;
        QTest::newRow("uniform 100 mono, 67 x 23, 8 threads") << QSize(67, 23) << 100 << 0 << true << 8 << false;
        QTest::newRow("impulse 400, 97 x 11, 3 threads") << QSize(97, 11) << 400 << 2 << false << 3 << false;
        QTest::newRow("fine impulse 400, 97 x 11, 1 thread") << QSize(97, 11) << 400 << 3 << false << 1 << false;
    }
    void noiseIsTheSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, amount);
        QFETCH(int, type);
        QFETCH(bool, mono);
        QFETCH(int, threads);
        QFETCH(bool, nearSteps);
        const int seed = 4321;
        const QImage src = nearSteps ? nearStepImage(size, amount, mono, seed)
                                     : randomPremultiplied(size.width(), size.height(), 23);
        const QImage out = KernelFixtures::runRows(
            "Noise", src, {{"amount", amount}, {"type", type}, {"mono", mono}, {"seed", seed}}, threads);
        const QImage expected = noiseSerial(src, amount, type, mono, seed);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
        QVERIFY(out != src);
    }

    // The Gaussian noise's pixels four at a time are the float form's, for
    // the edges of the draws (0, which counts as 1, the least, next to a
    // quarter turn, 1) against every level, for random draws and pixels, and
    // for levels next to a step.
    void gaussianPixelsAreTheFloatForm_data()
    {
        QTest::addColumn<QString>("draws");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("mono");
        for (const char *draws : {"edges", "random", "near steps"}) {
            for (int amount : {1, 100, 400, 100000}) {
                for (bool mono : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1, amount %2%3")
                                                 .arg(QLatin1String(draws))
                                                 .arg(amount)
                                                 .arg(mono ? QStringLiteral(", mono") : QString())))
                        << QString::fromLatin1(draws) << amount << mono;
                }
            }
        }
    }
    void gaussianPixelsAreTheFloatForm()
    {
        QFETCH(QString, draws);
        QFETCH(int, amount);
        QFETCH(bool, mono);
        const float f = float(amount * 0.25);
        const int perPixel = mono ? 1 : 3;
        QRandomGenerator rng(77);
        std::vector<float> u;
        QImage src;
        if (draws == QLatin1String("edges")) {
            // Every pair of the edges against every level: sample s takes pair
            // s % 256 and level s / 256.
            const float quarter = 0.25f, half = 0.5f, threeQuarters = 0.75f;
            const float edges[] = {0.0f,
                                   unitOf(2u),
                                   unitOf(4u),
                                   unitOf(1u << 8),
                                   std::nextafter(quarter, 0.0f),
                                   quarter,
                                   std::nextafter(quarter, 1.0f),
                                   std::nextafter(half, 0.0f),
                                   half,
                                   std::nextafter(half, 1.0f),
                                   std::nextafter(threeQuarters, 0.0f),
                                   threeQuarters,
                                   std::nextafter(threeQuarters, 1.0f),
                                   unitOf(0x55555555u),
                                   std::nextafter(1.0f, 0.0f),
                                   1.0f};
            const int samples = 256 * 256, n = (samples + perPixel - 1) / perPixel;
            src = QImage(n, 1, QImage::Format_ARGB32_Premultiplied);
            for (int s = 0; s < n * perPixel; ++s) {
                u.push_back(edges[s % 16]);
                u.push_back(edges[s / 16 % 16]);
            }
            for (int i = 0; i < n; ++i) {
                int levels[3];
                for (int c = 0; c < 3; ++c)
                    levels[c] = (mono ? i / 256 + 85 * c : (3 * i + c) / 256) % 256;
                setAt(src, i, 0, qRgb(levels[0], levels[1], levels[2]));
            }
        } else {
            const int n = draws == QLatin1String("random") ? 100003 : 20011;
            for (int s = 0; s < 2 * perPixel * n; ++s)
                u.push_back(unitOf(rng.generate()));
            src = randomPremultiplied(n, 1, 5);
            if (draws == QLatin1String("near steps")) {
                for (int i = 0; i < n; ++i) {
                    int levels[3];
                    for (int c = 0; c < 3; ++c) {
                        const int s = mono ? i : 3 * i + c;
                        levels[c] = levelNearAStep(u[2 * s], u[2 * s + 1], f);
                    }
                    setAt(src, i, 0, qRgb(levels[0], levels[1], levels[2]));
                }
            }
        }
        const int n = src.width();
        QImage out(n, 1, src.format()), expected(n, 1, src.format());
        KernelBoxMuller::movePixels(u.data(), reinterpret_cast<const uint32_t *>(src.constBits()),
                                    reinterpret_cast<uint32_t *>(out.bits()), n, mono, f);
        for (int i = 0; i < n; ++i) {
            const QRgb p = at(src, i, 0);
            const int a = qAlpha(p), levels[3] = {qRed(p), qGreen(p), qBlue(p)};
            int moved[3];
            for (int c = 0; c < 3; ++c) {
                const int s = mono ? i : 3 * i + c;
                moved[c] = gaussianLevel(levels[c], a, u[2 * s], u[2 * s + 1], f);
            }
            setAt(expected, i, 0, qRgba(moved[0], moved[1], moved[2], a));
        }
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // Without a pixel strictly between black and white there is no median to take:
    // every pixel stays.
    void despeckleWithNothingInRange_data()
    {
        QTest::addColumn<int>("black");
        QTest::addColumn<int>("white");
        QTest::newRow("adjacent levels") << 128 << 129;
        QTest::newRow("white below black") << 200 << 20;
    }
    void despeckleWithNothingInRange()
    {
        QFETCH(int, black);
        QFETCH(int, white);
        const QImage src = randomPremultiplied(31, 23, 4);
        const QImage out = runRows("Despeckle", src, despeckleKeys(3, true, black, white));
        QVERIFY2(firstDifference(out, src).isEmpty(), qPrintable(firstDifference(out, src)));
    }

    // The kernel on odd sizes and on several thread counts gives each pixel what
    // the serial despeckle gives it, for a fixed seed.
    void despeckleIsTheSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<int>("black");
        QTest::addColumn<int>("white");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("fixture"); // 0 ramped noise, 1 flat ties, 2 specks
        QTest::newRow("37 x 29, radius 2, 1 thread") << QSize(37, 29) << 2 << false << 0 << 255 << 1 << 0;
        QTest::newRow("37 x 29, radius 2, 3 threads") << QSize(37, 29) << 2 << false << 0 << 255 << 3 << 0;
        QTest::newRow("flat ties, 41 x 23, radius 2, 1 thread") << QSize(41, 23) << 2 << false << 0 << 255 << 1 << 1;
        QTest::newRow("flat ties, 41 x 23, radius 2, 3 threads") << QSize(41, 23) << 2 << false << 0 << 255 << 3
                                                                 << 1;
        QTest::newRow("flat ties, 45 x 31, radius 3, 8 threads") << QSize(45, 31) << 3 << false << 0 << 255 << 8
                                                                 << 1;
        QTest::newRow("flat ties, 103 x 13, radius 2, 3 threads") << QSize(103, 13) << 2 << false << 0 << 255 << 3
                                                                  << 1;
        QTest::newRow("flat ties, 83 x 21, radius 7, 1 thread") << QSize(83, 21) << 7 << false << 0 << 255 << 1
                                                                << 1;
        QTest::newRow("75 x 19, radius 5, levels 30 .. 220, 8 threads")
            << QSize(75, 19) << 5 << false << 30 << 220 << 8 << 0;
        QTest::newRow("flat ties, 35 x 37, radius 8, 3 threads") << QSize(35, 37) << 8 << false << 0 << 255 << 3
                                                                 << 1;
        QTest::newRow("53 x 41, radius 3, levels 40 .. 200, 4 threads")
            << QSize(53, 41) << 3 << false << 40 << 200 << 4 << 0;
        QTest::newRow("33 x 47, radius 4, adaptive, 2 threads")
            << QSize(33, 47) << 4 << true << 60 << 180 << 2 << 0;
        QTest::newRow("5 x 61, radius 7, 5 threads") << QSize(5, 61) << 7 << false << 0 << 255 << 5 << 0;
        QTest::newRow("71 x 3, radius 1, adaptive, 7 threads")
            << QSize(71, 3) << 1 << true << 20 << 230 << 7 << 0;
        QTest::newRow("39 x 27, radius 2, 8 threads") << QSize(39, 27) << 2 << false << 0 << 255 << 8 << 0;
        QTest::newRow("43 x 21, radius 1, levels 60 .. 190, 3 threads")
            << QSize(43, 21) << 1 << false << 60 << 190 << 3 << 0;
        QTest::newRow("3 x 19, radius 5, wider than the row, 8 threads")
            << QSize(3, 19) << 5 << false << 0 << 255 << 8 << 0;
        // The adaptive radius carried from each band into the next, where bands start
        // with another radius than the rows above left them: windows that shrink to 1
        // early in a row, narrow rows whose last radius follows from their first for
        // many rows (a band done again whole), flat ties.
        for (int threads : {1, 3, 8}) {
            const QString on = QStringLiteral(", adaptive, %1 threads").arg(threads);
            QTest::newRow(qPrintable(QStringLiteral("61 x 43, radius 5") + on))
                << QSize(61, 43) << 5 << true << 0 << 255 << threads << 0;
            QTest::newRow(qPrintable(QStringLiteral("101 x 67, radius 30") + on))
                << QSize(101, 67) << 30 << true << 0 << 255 << threads << 0;
            QTest::newRow(qPrintable(QStringLiteral("specks, 5 x 61, radius 9") + on))
                << QSize(5, 61) << 9 << true << 0 << 255 << threads << 2;
            QTest::newRow(qPrintable(QStringLiteral("specks, 7 x 67, radius 12") + on))
                << QSize(7, 67) << 12 << true << 0 << 255 << threads << 2;
            QTest::newRow(qPrintable(QStringLiteral("flat ties, 45 x 37, radius 3") + on))
                << QSize(45, 37) << 3 << true << 0 << 255 << threads << 1;
        }
    }
    void despeckleIsTheSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(bool, adaptive);
        QFETCH(int, black);
        QFETCH(int, white);
        QFETCH(int, threads);
        QFETCH(int, fixture);
        const QImage src = fixture == 1   ? flatTies(size.width(), size.height(), 17)
                           : fixture == 2 ? specks(size.width(), size.height())
                                          : rampedNoise(size.width(), size.height());
        const int seed = 1234;
        QVariantMap keys = despeckleKeys(radius, adaptive, black, white);
        keys.insert("seed", seed);
        const QImage expected = despeckleSerial(src, radius, adaptive, black, white, seed);
        for (int run = 0; run < 2; ++run) {
            const QImage out = KernelFixtures::runRows("Despeckle", src, keys, threads);
            QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
        }
    }

    // Rows whose windows hold nothing in range here and there (patches of varied
    // dark and light colours, wider than the window, at the row's start, middle and
    // end, the middle one half dark, half light), between rows where every window
    // holds some: each pixel is what the serial despeckle gives it, for a fixed seed.
    void despeckleOutOfRangePatchesIsTheSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("black");
        QTest::addColumn<int>("white");
        QTest::addColumn<int>("threads");
        QTest::newRow("61 x 23, radius 2, levels 16 .. 239, 1 thread") << QSize(61, 23) << 2 << 16 << 239 << 1;
        QTest::newRow("61 x 23, radius 2, levels 20 .. 235, 3 threads") << QSize(61, 23) << 2 << 20 << 235 << 3;
        QTest::newRow("67 x 29, radius 3, levels 16 .. 239, 8 threads") << QSize(67, 29) << 3 << 16 << 239 << 8;
        QTest::newRow("97 x 33, radius 7, levels 20 .. 235, 3 threads") << QSize(97, 33) << 7 << 20 << 235 << 3;
        QTest::newRow("45 x 17, radius 1, levels 30 .. 225, 8 threads") << QSize(45, 17) << 1 << 30 << 225 << 8;
    }
    void despeckleOutOfRangePatchesIsTheSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(int, black);
        QFETCH(int, white);
        QFETCH(int, threads);
        QImage src = rampedNoise(size.width(), size.height());
        const int side = 2 * radius + 5, top = size.height() / 3;
        for (const int left : {0, size.width() / 2 - side / 2, size.width() - side}) {
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x) {
                    const bool light = left > 0 && (left + side >= size.width() || x >= left + side / 2);
                    // Every channel below 16 or above 239, each pixel its own colour.
                    const int r = x % 16, g = y % 16, b = (x + 3 * y) % 16;
                    setAt(src, x, y, light ? qRgb(255 - r, 255 - g, 255 - b) : qRgb(r, g, b));
                }
        }
        const int seed = 1234;
        QVariantMap keys = despeckleKeys(radius, false, black, white);
        keys.insert("seed", seed);
        const QImage out = KernelFixtures::runRows("Despeckle", src, keys, threads);
        const QImage expected = despeckleSerial(src, radius, false, black, white, seed);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // Near-greys at random around levels at the ends of the range and on either side
    // of 64 and 128, each pixel's blue a little off its grey (pixels of one level
    // differ): windows whose medians sit beside the dark or light ends or on a run
    // of set low bits, and whose median level comes more than once. Each pixel is
    // what the serial despeckle gives it, for a fixed seed.
    void despeckleLevelsAtTheEndsIsTheSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("black");
        QTest::addColumn<int>("white");
        QTest::addColumn<int>("threads");
        QTest::newRow("47 x 19, radius 2, 1 thread") << QSize(47, 19) << 2 << 0 << 255 << 1;
        QTest::newRow("59 x 25, radius 2, 3 threads") << QSize(59, 25) << 2 << 0 << 255 << 3;
        QTest::newRow("71 x 21, radius 2, levels 2 .. 253, 8 threads") << QSize(71, 21) << 2 << 2 << 253 << 8;
        QTest::newRow("45 x 15, radius 1, 3 threads") << QSize(45, 15) << 1 << 0 << 255 << 3;
        QTest::newRow("63 x 17, radius 3, 8 threads") << QSize(63, 17) << 3 << 0 << 255 << 8;
        QTest::newRow("53 x 19, radius 2, levels 0 .. 253, 3 threads") << QSize(53, 19) << 2 << 0 << 253 << 3;
        QTest::newRow("49 x 23, radius 2, levels 2 .. 255, 1 thread") << QSize(49, 23) << 2 << 2 << 255 << 1;
    }
    void despeckleLevelsAtTheEndsIsTheSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(int, black);
        QFETCH(int, white);
        QFETCH(int, threads);
        const int greys[] = {0, 1, 2, 3, 63, 64, 65, 127, 128, 129, 252, 253, 254, 255};
        QRandomGenerator rng(29);
        QImage src(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int v = greys[rng.bounded(int(sizeof greys / sizeof *greys))];
                setAt(src, x, y, qRgb(v, v, qBound(0, v + rng.bounded(5) - 2, 255)));
            }
        const int seed = 1234;
        QVariantMap keys = despeckleKeys(radius, false, black, white);
        keys.insert("seed", seed);
        const QImage out = KernelFixtures::runRows("Despeckle", src, keys, threads);
        const QImage expected = despeckleSerial(src, radius, false, black, white, seed);
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // The levels of a row, taken several at a time, are luminanceOf of each pixel,
    // for every colour (rows of odd lengths, so that the last few go one by one).
    void luminanceRowIsLuminanceOf()
    {
        const QImage all = everyColour();
        std::vector<uint8_t> levels(size_t(all.width()));
        for (int y = 0; y < all.height(); ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(all.constScanLine(y));
            const int count = all.width() - (y & 7);
            FilterDespeckleEngine::luminanceRow(row, count, levels.data());
            for (int x = 0; x < count; ++x) {
                if (levels[size_t(x)] != FilterDespeckleEngine::luminanceOf(row[x]))
                    QFAIL(qPrintable(QStringLiteral("%1 gives %2").arg(row[x], 8, 16).arg(levels[size_t(x)])));
            }
        }
    }

    // The five colours of flatTies hold two luminance levels.
    void flatTiesShareLevels()
    {
        const QImage src = flatTies(15, 8, 3);
        QSet<QRgb> colours[256];
        for (QRgb p : pixelsOf(src))
            colours[FilterDespeckleEngine::luminanceOf(p)].insert(p);
        QCOMPARE(colours[114].size(), 3);
        QCOMPARE(colours[60].size(), 2);
    }

    // A row's draws are those of the thread's generator after seedRow, and after
    // finish() the thread's generator goes on as if they had come from it; without
    // a recorded seed they are the thread generator's own.
    void rowDrawsAreTheThreadGenerators_data()
    {
        QTest::addColumn<QVariant>("recorded");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("draws");
        QTest::newRow("seed 1234, row 0, 100 draws") << QVariant(1234) << 0 << 100;
        QTest::newRow("seed 7, row 3999, 1 draw") << QVariant(7) << 3999 << 1;
        QTest::newRow("largest seed, row 17, 5000 draws") << QVariant(INT_MAX) << 17 << 5000;
        QTest::newRow("seed 99, no draws") << QVariant(99) << 5 << 0;
        QTest::newRow("no recorded seed") << QVariant() << 2 << 50;
    }
    void rowDrawsAreTheThreadGenerators()
    {
        QFETCH(QVariant, recorded);
        QFETCH(int, row);
        QFETCH(int, draws);
        KernelRandom::seed(555);
        KernelRandom::seedRow(recorded, row);
        QList<int> expected;
        for (int i = 0; i < draws + 3; ++i)
            expected.append(KernelRandom::draw());
        KernelRandom::seed(555);
        QList<int> got;
        {
            KernelRandom::RowDraws rowDraws(recorded, row);
            for (int i = 0; i < draws; ++i)
                got.append(rowDraws.draw());
            rowDraws.finish();
        }
        for (int i = 0; i < 3; ++i)
            got.append(KernelRandom::draw());
        QCOMPARE(got, expected);
    }

    // The same draws as fractions and as they are, taken in runs of every length up
    // to beyond a block, between single ones.
    void rowUnitsInRunsAreTheDraws_data() { rowDrawsAreTheThreadGenerators_data(); }
    void rowUnitsInRunsAreTheDraws()
    {
        QFETCH(QVariant, recorded);
        QFETCH(int, row);
        QFETCH(int, draws);
        KernelRandom::seed(555);
        KernelRandom::seedRow(recorded, row);
        QVector<float> expected;
        for (int i = 0; i < draws + 3; ++i)
            expected.append(KernelRandom::unit());
        KernelRandom::seed(555);
        QVector<float> got(draws);
        {
            KernelRandom::RowDraws rowDraws(recorded, row);
            for (int at = 0, run = 0; at < draws; run = (run * 7 + 3) % 700) {
                const int n = std::min(run, draws - at);
                rowDraws.units(got.data() + at, n);
                at += n;
                if (at < draws)
                    got[at++] = rowDraws.unit();
            }
            rowDraws.finish();
        }
        for (int i = 0; i < 3; ++i)
            got.append(KernelRandom::unit());
        QCOMPARE(got, expected);

        KernelRandom::seed(555);
        KernelRandom::seedRow(recorded, row);
        QVector<int> expectedDraws;
        for (int i = 0; i < draws + 3; ++i)
            expectedDraws.append(KernelRandom::draw());
        KernelRandom::seed(555);
        QVector<int> gotDraws(draws);
        {
            KernelRandom::RowDraws rowDraws(recorded, row);
            for (int at = 0, run = 0; at < draws; run = (run * 7 + 3) % 700) {
                const int n = std::min(run, draws - at);
                rowDraws.draws(gotDraws.data() + at, n);
                at += n;
                if (at < draws)
                    gotDraws[at++] = rowDraws.draw();
            }
            rowDraws.finish();
        }
        for (int i = 0; i < 3; ++i)
            gotDraws.append(KernelRandom::draw());
        QCOMPARE(gotDraws, expectedDraws);
    }

    // A one-pixel speck in a flat area goes at radius 1; a stripe two columns wide
    // goes at radius 2 unless the adaptive window shrinks to radius 1 (no dark or
    // light pixels around), where the stripe holds the majority. A radius of 40 acts
    // as 30: a stripe of 31 columns holds the majority of a 61-wide window and
    // stays.
    void despeckleRemovesSpecks_data()
    {
        QTest::addColumn<QImage>("src");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<int>("expected");
        QImage speck = filledImage(9, 9, greyPixel(100));
        setAt(speck, 4, 4, greyPixel(200));
        QTest::newRow("speck, radius 1") << speck << despeckleKeys(1, false) << QPoint(4, 4) << 100;
        QTest::newRow("speck at the corner") << speck << despeckleKeys(1, false) << QPoint(0, 0) << 100;
        QTest::newRow("stripe, fixed radius 2") << stripe(15, 9, 6, 2) << despeckleKeys(2, false) << QPoint(6, 4)
                                                << 100;
        QTest::newRow("stripe, adaptive") << stripe(15, 9, 6, 2) << despeckleKeys(2, true) << QPoint(6, 4) << 200;
        QTest::newRow("wide stripe, radius 40") << stripe(101, 63, 35, 31) << despeckleKeys(40, false)
                                                << QPoint(50, 31) << 200;
        QTest::newRow("stripe of 30, radius 40") << stripe(101, 63, 35, 30) << despeckleKeys(40, false)
                                                 << QPoint(50, 31) << 100;
    }
    void despeckleRemovesSpecks()
    {
        QFETCH(QImage, src);
        QFETCH(QVariantMap, keys);
        QFETCH(QPoint, probe);
        QFETCH(int, expected);
        const QImage out = runRows("Despeckle", src, keys);
        QCOMPARE(at(out, probe.x(), probe.y()), greyPixel(expected));
        // Every pixel is one of the source's.
        const QList<QRgb> in = pixelsOf(src);
        for (QRgb p : pixelsOf(out))
            QVERIFY(in.contains(p));
    }

    // Strength 100 gives each pixel the target's luminance (the destination's red,
    // mixed with "brighten" by the shadow share when given), its chroma kept.
    void enhanceScansReachesTheTarget_data()
    {
        QTest::addColumn<int>("shadow");
        QTest::addColumn<bool>("withBrighten");
        QTest::addColumn<int>("target"); // of target 150 and brighten 90
        QTest::newRow("target only") << 0 << false << 150;
        QTest::newRow("brighten, shadow 0") << 0 << true << 90;
        QTest::newRow("brighten, shadow 50") << 50 << true << 120;
        QTest::newRow("brighten, shadow 100") << 100 << true << 150;
    }
    void enhanceScansReachesTheTarget()
    {
        QFETCH(int, shadow);
        QFETCH(bool, withBrighten);
        QFETCH(int, target);
        const QList<QRgb> colours = {qRgb(120, 100, 90), qRgb(90, 110, 130), qRgb(140, 140, 140), qRgb(100, 130, 100)};
        QImage src(colours.size(), 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < colours.size(); ++x)
            setAt(src, x, 0, colours[x]);
        const QImage targets = filledImage(src.width(), 1, qRgb(150, 0, 0));
        const QImage brighten = filledImage(src.width(), 1, qRgb(90, 7, 7));
        QVariantMap keys{{"strength", 100}, {"shadow", shadow}};
        if (withBrighten)
            keys.insert("brighten", pointer(brighten.constBits()));
        const QImage out = runRows("EnhanceScans", src, keys, targets);
        for (QRgb p : pixelsOf(out)) {
            int y, u, v;
            ColorUtil::RgbToYuv(qRed(p), qGreen(p), qBlue(p), y, u, v);
            QVERIFY2(qAbs(y - target) <= 2, qPrintable(QString::number(y)));
            QCOMPARE(qAlpha(p), 255);
        }
    }

    // Random pixels (colours above the alpha among them) with random targets, with
    // and without "brighten", over rows of 53 pixels (the last few left over by
    // the runs of eight): every pixel is the reference's.
    void enhanceScansIsThePixelFormula_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("shadow");
        QTest::addColumn<bool>("withBrighten");
        QTest::newRow("50, no brighten") << 50 << 100 << false;
        QTest::newRow("37, shadow 60") << 37 << 60 << true;
        QTest::newRow("100, shadow 0") << 100 << 0 << true;
        QTest::newRow("0, shadow 30") << 0 << 30 << true;
        QTest::newRow("73, shadow 100 with brighten") << 73 << 100 << true;
        QTest::newRow("9, shadow 7") << 9 << 7 << true;
    }
    void enhanceScansIsThePixelFormula()
    {
        QFETCH(int, strength);
        QFETCH(int, shadow);
        QFETCH(bool, withBrighten);
        const QImage src = enhanceScansWords(53, 41, 21);
        const QImage targets = enhanceScansWords(53, 41, 22);
        const QImage brighten = enhanceScansWords(53, 41, 23);
        QVariantMap keys{{"strength", strength}, {"shadow", shadow}};
        if (withBrighten)
            keys.insert("brighten", pointer(brighten.constBits()));
        const QImage out = runRows("EnhanceScans", src, keys, targets);
        const QString mismatch = enhanceScansMismatch(out, src, targets, withBrighten ? &brighten : nullptr, strength, shadow);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Every colour once, opaque, in strips of 4096 x 256, with random targets and
    // a brightened image: every pixel is the reference's.
    void enhanceScansOverEveryColour()
    {
        for (int red = 0; red < 256; red += 16) {
            QImage src(4096, 256, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x)
                    setAt(src, x, y, qRgb(red + y / 16, (y % 16) * 16 + x / 256, x % 256));
            }
            const QImage targets = enhanceScansWords(src.width(), src.height(), quint32(100 + red));
            const QImage brighten = enhanceScansWords(src.width(), src.height(), quint32(400 + red));
            const QImage out = runRows("EnhanceScans", src,
                                       {{"strength", 43}, {"shadow", 65}, {"brighten", pointer(brighten.constBits())}},
                                       targets);
            const QString mismatch = enhanceScansMismatch(out, src, targets, &brighten, 43, 65);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }

    void opacityAndLevels_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("expected"); // 0xdeadbeef: the source itself
        QTest::newRow("opacity 100 copies") << "Opacity" << QVariantMap{{"opacity", 100}} << qRgba(10, 200, 30, 220)
                                            << QRgb(0xdeadbeef);
        QTest::newRow("opacity 0") << "Opacity" << QVariantMap{{"opacity", 0}} << qRgba(10, 200, 30, 220) << QRgb(0);
        QTest::newRow("opacity 50") << "Opacity" << QVariantMap{{"opacity", 50}} << qRgba(11, 200, 31, 221)
                                    << qRgba(5, 100, 15, 110);
        QTest::newRow("level -200") << "Leveltest" << QVariantMap{{"amount", -200}} << qRgba(255, 210, 201, 255)
                                    << qRgba(55, 10, 1, 255);
        QTest::newRow("level -200, darker") << "Leveltest" << QVariantMap{{"amount", -200}}
                                            << qRgba(150, 199, 20, 255) << qRgba(0, 0, 0, 255);
        QTest::newRow("level +100 within alpha") << "Leveltest" << QVariantMap{{"amount", 100}}
                                                 << qRgba(10, 100, 0, 150) << qRgba(110, 150, 100, 150);
    }
    void opacityAndLevels()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        QFETCH(QRgb, colour);
        QFETCH(QRgb, expected);
        const QImage out = runRows(kernel, filledImage(5, 4, colour), keys);
        for (QRgb p : pixelsOf(out))
            QCOMPARE(p, expected == 0xdeadbeef ? colour : expected);
    }

    // Opacity 100 and level 0 leave any premultiplied image as it was.
    void identities()
    {
        const QImage src = randomPremultiplied(37, 11, 2);
        QVERIFY(firstDifference(runRows("Opacity", src, {{"opacity", 100}}), src).isEmpty());
        QVERIFY(firstDifference(runRows("Leveltest", src, {{"amount", 0}}), src).isEmpty());
    }

    // Where the text mask is 0 the fill covers the image; with "transparent" and no
    // shadow the fill is see-through (transparent black), and where the mask is full
    // the source shows; "invert" swaps the two.
    void typeMask_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("maskLevel");
        QTest::addColumn<QRgb>("expected"); // 0xdeadbeef: the source itself
        QTest::newRow("transparent, outside") << true << false << 0 << QRgb(0);
        QTest::newRow("transparent, inside") << true << false << 255 << QRgb(0xdeadbeef);
        QTest::newRow("transparent, inverted") << true << true << 255 << QRgb(0);
        QTest::newRow("colour fill, outside") << false << false << 0 << qRgb(0, 0, 255);
        QTest::newRow("colour fill, inside") << false << false << 255 << QRgb(0xdeadbeef);
    }
    void typeMask()
    {
        QFETCH(bool, transparent);
        QFETCH(bool, invert);
        QFETCH(int, maskLevel);
        QFETCH(QRgb, expected);
        const QImage src = filledImage(8, 6, qRgb(200, 120, 40));
        QImage mask(8, 6, QImage::Format_Alpha8);
        mask.fill(uint(maskLevel));
        const QImage noPattern;
        const QImage out = runRows("TypeMask", src,
                                   {{"transparent", transparent}, {"invert", invert}, {"alpha", 255},
                                    {"color", QColor(0, 0, 255)}, {"mask", pointer(&mask)},
                                    {"patternImage", pointer(&noPattern)}});
        for (QRgb p : pixelsOf(out))
            QCOMPARE(p, expected == 0xdeadbeef ? qRgb(200, 120, 40) : expected);
    }

    // A pattern tiles the fill; "alpha" mixes it into the source; without a
    // pattern image the kernel writes nothing.
    void typeMaskPattern()
    {
        const QImage src = filledImage(6, 4, qRgb(200, 100, 0));
        QImage mask(6, 4, QImage::Format_Alpha8);
        mask.fill(0u);
        QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(qRgb(0, 0, 0));
        setAt(pattern, 1, 0, qRgb(100, 100, 100));
        const QImage out = runRows("TypeMask", src,
                                   {{"alpha", 128}, {"mask", pointer(&mask)}, {"patternImage", pointer(&pattern)}});
        // 200 + (0 - 200) x 128 / 255 = 99.6, truncated.
        QCOMPARE(at(out, 0, 0), qRgb(99, 49, 0));
        QCOMPARE(at(out, 1, 0), qRgb(149, 100, 50));
        QCOMPARE(at(out, 3, 2), qRgb(149, 100, 50));
        const QImage start = filledImage(6, 4, qRgba(1, 2, 3, 4));
        const QImage untouched = runRows("TypeMask", src, {{"alpha", 128}, {"mask", pointer(&mask)}}, start);
        QVERIFY(firstDifference(untouched, start).isEmpty());
    }
};

LV_TEST_CLASS(TstNoiseKernels)
#include "tst_noisekernels.moc"
