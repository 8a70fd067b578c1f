/*
 * Checks wavelet denoising at two levels: waveletDenoise and waveletNoiseWindow are called
 * directly on float planes, and FilterDenoiseWorker is run on whole images through runDenoise.
 * Inputs are synthetic pictures and ramps with seeded noise, and parameters for the worker come
 * from one map builder. Expected results come from an independent colour round trip, from the
 * untouched input, or from the one-thread function run on a copy of the same data. The tests share
 * no state, as each builds its own worker, controller holder and buffers.
 */
#include "LvTest.h"

#include "DenoiseFixtures.h"
#include "FilterDenoiseWorker.h"
#include "kernelDenoiseYCC.h"

#include <cmath>
#include <vector>

using namespace DenoiseFixtures;

namespace {

QVariantMap yccMap(int lum, int lumSoft, int colour, int colourSoft)
{
    return {{QStringLiteral("type"), 9},
            {QStringLiteral("lumThreshold"), lum},
            {QStringLiteral("lumSoftness"), lumSoft},
            {QStringLiteral("CbThreshold"), colour},
            {QStringLiteral("CrThreshold"), colour},
            {QStringLiteral("CbSoftness"), colourSoft},
            {QStringLiteral("CrSoftness"), colourSoft}};
}

// The source through YCbCr and back, from the conversion's definition.
QImage yccRoundTrip(const QImage &source)
{
    QImage out = source.copy();
    // Rounds half up, clamps to a byte, then caps at alpha so that no channel exceeds it. For
    // example, 0.5 gives floor(128.0) = 128, which becomes 100 in a pixel whose alpha is 100.
    auto byteOf = [](float v, int a) { return qMin(qBound(0, int(std::floor(double(v) * 255.0 + 0.5)), 255), a); };
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const uint32_t p = row[x];
            // Each channel is narrowed to float before the double arithmetic. The precision
            // matters, because the "thresholds 0" row of passThrough allows no byte to differ.
            const double r = float(((p >> 16) & 0xff) / 255.0), g = float(((p >> 8) & 0xff) / 255.0),
                         b = float((p & 0xff) / 255.0);
            const float Y = float(0.299 * r + 0.587 * g + 0.114 * b);
            // The 0.5 offset is added before the narrowing to float and removed after it, so the
            // rounding happens on the shifted value. Cancelling the two would change the low bits.
            const float cb = float(-0.1687 * r - 0.3313 * g + 0.5 * b + 0.5) - 0.5f;
            const float cr = float(0.5 * r - 0.4187 * g - 0.0813 * b + 0.5) - 0.5f;
            const int a = int(p >> 24);
            row[x] = uint32_t(a) << 24 | uint32_t(byteOf(float(Y + 1.402 * cr), a)) << 16
                     | uint32_t(byteOf(float(Y - 0.34414 * cb - 0.71414 * cr), a)) << 8
                     | uint32_t(byteOf(float(Y + 1.772 * cb), a));
        }
    }
    return out;
}

// Three planes of w x h, the first a noisy ramp.
std::vector<float> noisyPlanes(int w, int h, unsigned seed)
{
    // Planes lie one after another, so plane k starts at k * w * h. The second and third stay
    // zero.
    std::vector<float> planes(size_t(3) * w * h, 0.0f);
    unsigned state = seed;
    for (int i = 0; i < w * h; ++i) {
        // The unsigned state wraps on overflow, which is well defined, so a seed gives the same
        // noise on each run.
        state = state * 1103515245u + 12345u;
        // The ramp climbs from 0.3 to 0.7 along each row, with noise from -0.05 to 0.0495 on top.
        // qMax keeps the divisor at 1 for a picture one pixel wide.
        planes[size_t(i)] = float(0.3 + 0.4 * (i % w) / double(qMax(1, w - 1)) + (int((state >> 16) % 200) - 100) / 2000.0);
    }
    return planes;
}

double largestDifference(const float *a, const float *b, int n)
{
    double m = 0;
    for (int i = 0; i < n; ++i)
        m = qMax(m, double(std::fabs(a[i] - b[i])));
    return m;
}

} // namespace

// Qt Test runs each private slot as a test, and calls a slot with the _data suffix first to supply
// the rows for its namesake.
class TstWaveletDenoise : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noiseWindows()
    {
        const float expected[5] = {0.0625156f, 0.0212948f, 0.0093193f, 0.0046433f, 0.0025134f};
        for (int level = 0; level < 5; ++level)
            QVERIFY2(std::fabs(waveletNoiseWindow(level) - expected[level]) < 5e-7f, qPrintable(QString::number(level)));
    }

    // With every threshold at 0 only the colour conversion is left; with
    // softness 0 (keep everything) the decomposition gives the picture back.
    void passThrough_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("thresholds 0") << yccMap(0, 70, 0, 90);
        QTest::newRow("softness 0") << yccMap(60, 0, 60, 0);
    }
    void passThrough()
    {
        QFETCH(QVariantMap, parameters);
        const QImage noisy = withGaussianNoise(cleanPicture(40, 36), 20, 11);
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(3);
        const DenoiseRun run = runDenoise(holder, &worker, noisy, parameters);
        QCOMPARE(run.result, 0);
        const QImage expected = yccRoundTrip(noisy);
        // Softness 0 adds the levels back up in floats: a byte may round the other way.
        const double tolerance = parameters.value("lumSoftness").toInt() == 0 ? 0.6 : 0.0;
        QVERIFY2(rmse(run.image, expected) <= tolerance, qPrintable(QString::number(rmse(run.image, expected))));
    }

    // Luminance alone: the progress of the two colour channels is skipped.
    void luminanceOnlyProgress()
    {
        const QImage noisy = withGaussianNoise(cleanPicture(200, 160), 20, 4);
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(2);
        const DenoiseRun lum = runDenoise(holder, &worker, noisy, yccMap(50, 70, 0, 90));
        QCOMPARE(lum.result, 0);
        QVERIFY(!lum.progress.isEmpty());
        // The colour softness of 90 has no effect on progress here, since a colour threshold of 0
        // is enough to skip both channels.
        for (int v : lum.progress)
            QVERIFY2(v <= 37 || v >= 90, qPrintable(QString::number(v)));
        // Proves that luminance work was reported at all; the loop above would also accept a run
        // that jumped straight to 90.
        QVERIFY(std::any_of(lum.progress.begin(), lum.progress.end(), [](int v) { return v > 30 && v <= 37; }));
        // The same worker and holder now run with colour switched on, and the range that had to
        // stay empty before must be visited.
        const DenoiseRun all = runDenoise(holder, &worker, noisy, yccMap(50, 70, 50, 90));
        QVERIFY(std::any_of(all.progress.begin(), all.progress.end(), [](int v) { return v > 60 && v < 90; }));
    }

    // Keep 0 is soft thresholding: with a threshold beyond every detail only the
    // smooth remainder is left, which is flatter than the noisy plane.
    void softThresholding()
    {
        const int w = 48, h = 40;
        std::vector<float> keepAll = noisyPlanes(w, h, 3), drop = keepAll;
        const std::vector<float> original = keepAll;
        float *a[3] = {keepAll.data(), keepAll.data() + w * h, keepAll.data() + 2 * w * h};
        float *b[3] = {drop.data(), drop.data() + w * h, drop.data() + 2 * w * h};
        // Keep 1.0 retains details in full, so even a threshold of 5 must return the input to
        // within float error.
        waveletDenoise(a, w, h, 5.0f, 1.0);
        QVERIFY2(largestDifference(a[0], original.data(), w * h) < 1e-5, qPrintable(QString::number(largestDifference(a[0], original.data(), w * h))));
        waveletDenoise(b, w, h, 1e6f, 0.0);
        // Only the last low-pass level remains: neighbours differ little.
        double roughBefore = 0, roughAfter = 0;
        // Only the first row is measured. Its noise gives a mean step of about 0.033, so roughly
        // 1.6 over 47 steps, while the bare ramp adds up to 0.4. The 0.35 factor therefore leaves
        // room for the ramp but not for the noise.
        for (int i = 1; i < w; ++i) {
            roughBefore += std::fabs(original[size_t(i)] - original[size_t(i - 1)]);
            roughAfter += std::fabs(b[0][i] - b[0][i - 1]);
        }
        QVERIFY2(roughAfter < 0.35 * roughBefore, qPrintable(QStringLiteral("%1 %2").arg(roughBefore).arg(roughAfter)));
    }

    // The staged run on the filter threads computes what the one-thread form does.
    void stagedMatchesOneThread()
    {
        const QImage noisy = withGaussianNoise(cleanPicture(70, 45), 25, 8);
        const int w = noisy.width(), h = noisy.height(), n = w * h;
        std::vector<float> staged(size_t(3) * n);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = noisy.pixel(x, y);
                // Grey, red and blue merely fill the three planes with differing data; non-zero
                // colour planes make an unwanted write to them visible.
                staged[size_t(y * w + x)] = qGray(p) / 255.0f;
                staged[size_t(n + y * w + x)] = qRed(p) / 255.0f;
                staged[size_t(2 * n + y * w + x)] = qBlue(p) / 255.0f;
            }
        }
        // Both copies must be taken before denoiseYCC, which works in place on staged.
        const std::vector<float> colour(staged.begin() + n, staged.end());
        std::vector<float> single = staged;
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(4);
        // denoiseYCC is called directly here, without runDenoise, so the test attaches the
        // controller itself. It is detached afterwards because holder, declared later, is
        // destroyed before worker.
        worker.setController(holder.controller());
        QVERIFY(worker.denoiseYCC(staged.data(), noisy, yccMap(35, 60, 0, 0), 0, 100));
        worker.setController(nullptr);
        float *planes[3] = {single.data(), single.data() + n, single.data() + 2 * n};
        waveletDenoise(planes, unsigned(w), unsigned(h), 3.5f, 1.0 - 0.6);
        QVERIFY(largestDifference(staged.data(), single.data(), n) < 1e-5);
        // Luminance alone leaves the colour planes as they were.
        QVERIFY(std::equal(colour.begin(), colour.end(), staged.begin() + n));
    }

    void alphaKept()
    {
        QImage source = withGaussianNoise(cleanPicture(40, 30), 30, 2);
        for (int y = 0; y < 15; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(source.scanLine(y));
            for (int x = 0; x < 40; ++x) {
                const QRgb p = row[x];
                // Alpha runs from 0 at x = 0 to 252 at x = 36, then wraps to 3 at x = 37. The
                // lower 15 rows keep their alpha of 255.
                const int a = (x * 7) % 256;
                // Colours are scaled by alpha, and the integer division rounds down, so they never
                // exceed it: red 200 at alpha 70 becomes 54.
                row[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
            }
        }
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(2);
        const QImage out = runDenoise(holder, &worker, source, yccMap(100, 100, 100, 100)).image;
        QVERIFY(!out.isNull());
        QVERIFY(colourWithinAlpha(out));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(qAlpha(out.pixel(x, y)), y < 15 ? (x * 7) % 256 : 255);
    }

    void cancelDuringDecomposition()
    {
        const QImage noisy = withGaussianNoise(cleanPicture(900, 700), 20, 5);
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(2);
        bool cancelled = false;
        const DenoiseRun run = runDenoise(holder, &worker, noisy, yccMap(50, 70, 50, 90), 1,
                                          [&](FilterProcessor &processor, int v) {
                                              // The flag limits the callback to one cancel, issued
                                              // while progress is strictly between 15 and 80. If
                                              // no such value arrives, the check on cancelled
                                              // fails instead of the test passing without having
                                              // cancelled anything.
                                              if (!cancelled && v > 15 && v < 80) {
                                                  cancelled = true;
                                                  processor.cancel();
                                              }
                                          });
        QVERIFY(cancelled);
        // A cancelled run reports 1, where the completed runs in the other tests report 0, and it
        // delivers no image.
        QCOMPARE(run.result, 1);
        QVERIFY(run.image.isNull());
    }

    // Pictures narrower than the coarsest scale run all five levels and stay finite.
    void smallPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("7x5") << QSize(7, 5);
        QTest::newRow("31x31") << QSize(31, 31);
        QTest::newRow("33x2") << QSize(33, 2);
    }
    void smallPictures()
    {
        QFETCH(QSize, size);
        const QImage noisy = withGaussianNoise(cleanPicture(size.width(), size.height()), 20, 6);
        FilterDenoiseWorker worker;
        FilterWorkerControllerHolder holder(3);
        const DenoiseRun run = runDenoise(holder, &worker, noisy, yccMap(80, 70, 80, 90));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.image.size(), size);
        const int n = size.width() * size.height();
        // The function is also called directly on floats, because the bytes of an image cannot
        // show a NaN or an infinity.
        std::vector<float> planes = noisyPlanes(size.width(), size.height(), 1);
        float *p[3] = {planes.data(), planes.data() + n, planes.data() + 2 * n};
        waveletDenoise(p, unsigned(size.width()), unsigned(size.height()), 8.0f, 0.3);
        for (int i = 0; i < n; ++i)
            QVERIFY(std::isfinite(p[0][i]));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included here,
// after the class definition.
LV_TEST_CLASS(TstWaveletDenoise)
#include "tst_waveletdenoise.moc"
