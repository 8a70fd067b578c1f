// The bilateral-filter operator: its percentile range, its bilateral blur
// against OpenCV's, its spatial taps, and the whole operator against a plain
// double-precision rendering of it; degenerate sources and cancellation.
#include "LvTest.h"

#include "TonemapCancelAfter.h"
#include "TonemapEngineRuns.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace TonemapEngineRuns;

namespace {

QImage durandPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bright = x > w / 2 && y < h / 2;
            image.setPixel(x, y, qRgb(bright ? 250 : (x * 11 + seed * 7) % 200 + 1, (y * 23 + x * 3 + seed) % 255 + 1,
                                      bright ? 240 : (x * y * 3 + 20) % 180 + 1));
        }
    return image;
}

// The percentile of the histogram walk, written as i + (m - prev) / counter[i].
void durandPercentileReference(const std::vector<float> &v, double lowF, double highF, double &low, double &high)
{
    const double mn = *std::min_element(v.begin(), v.end()), mx = *std::max_element(v.begin(), v.end());
    const size_t n = v.size();
    const size_t nb = std::min<size_t>(n, 65536);
    const double scale = double(float(nb - 1) / float(mx - mn));
    std::vector<double> hist(nb, 0.0);
    for (float x : v)
        hist[size_t((double(x) - mn) * scale)] += 1.0;
    auto position = [&](double target) {
        double count = 0.0;
        for (size_t i = 0; i < nb; ++i) {
            if (count + hist[i] >= target)
                return double(i) + (target - count) / hist[i];
            count += hist[i];
        }
        return double(nb);
    };
    low = position(lowF * double(n)) / scale + mn;
    high = position(highF * double(n)) / scale + mn;
}

double durandSrgb(double x)
{
    return x <= std::log(0.0031308) ? 12.92 * std::exp(x) : 1.055 * std::exp(x / 2.4) - 0.055;
}

// The operator written out: colours expanded by gamma, intensity (20 R + 40 G +
// B) / 61, log intensity, its base by OpenCV's bilateral filter (range sigma
// sigmas, spatial sigma sigmar), the base's 1 % .. 99 % range compressed to
// contrast, detail and colour ratios put back, the sRGB curve, 8 bits.
QImage durandReference(const QImage &in, float gamma, float sigmas, float sigmar, float contrast)
{
    const int w = in.width(), h = in.height();
    std::vector<float> r(size_t(w) * h), g(r.size()), b(r.size());
    cv::Mat logI(h, w, CV_32FC1);
    double minpos = 1e10;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = in.pixel(x, y);
            const size_t i = size_t(y) * w + x;
            r[i] = std::pow(qRed(p) / 255.0, 1.0 / gamma);
            g[i] = std::pow(qGreen(p) / 255.0, 1.0 / gamma);
            b[i] = std::pow(qBlue(p) / 255.0, 1.0 / gamma);
            const double intensity = (20.0 * r[i] + 40.0 * g[i] + b[i]) / 61.0;
            if (intensity > 0.0)
                minpos = std::min(minpos, intensity);
            logI.at<float>(y, x) = float(intensity);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const double intensity = std::max(minpos, double(logI.at<float>(y, x)));
            r[i] = float(r[i] / intensity);
            g[i] = float(g[i] / intensity);
            b[i] = float(b[i] / intensity);
            logI.at<float>(y, x) = float(std::log(intensity));
        }
    cv::Mat base;
    cv::bilateralFilter(logI, base, 0, sigmas, sigmar, cv::BORDER_REFLECT_101);
    std::vector<float> baseValues(base.begin<float>(), base.end<float>());
    double minb = 0.0, maxb = 0.0;
    durandPercentileReference(baseValues, 0.01, 0.99, minb, maxb);
    const double cf = contrast / (maxb - minb);
    const double gg = std::pow(cf, 0.82);
    const double s = 2.48 * gg / (1.48 * gg + 1.0);
    QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const double bv = base.at<float>(y, x);
            const double lout = cf * (bv - minb) + (logI.at<float>(y, x) - bv) - 4.3;
            int c[3];
            const float q[3] = {r[i], g[i], b[i]};
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(int(durandSrgb(s * std::log(double(q[k])) + lout) * 255.0), 0, 255);
            out.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return out;
}

int durandDistance(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QImage durandRun(const QImage &photo, float gamma, float sigmas, float sigmar, float contrast, int threads = 4)
{
    return runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
               FilterTonemappingEngine engine(&caller);
               QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
               out.fill(0xff102030u);
               engine.run_hdr_durand(image, out, gamma, sigmas, sigmar, contrast);
               return out;
           }).image;
}

// The 64 x 48 fixture: noise over a ramp with a step, a few NaNs inside rows,
// and one deep value below every NaN patch the tests make (so that patching
// leaves the value span, and with it the range table, as it was).
std::vector<float> durandBilateralFixture()
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> v(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            v[size_t(y) * 64 + x] = noise(rng) + float(x) / 100.0f + (x >= 30 ? 1.5f : 0.0f) - 1.0f;
    for (int i : {5 * 64 + 9, 20 * 64 + 33, 47 * 64 + 62})
        v[size_t(i)] = std::numeric_limits<float>::quiet_NaN();
    v[size_t(30 * 64 + 40)] = -12.0f;
    return v;
}

// bilateralFilter of plane on an engine of a run with threads filter threads.
std::vector<float> durandBilateral(const std::vector<float> &values, int w, int h, float range, float spatial,
                                   int threads, bool *ok = nullptr)
{
    std::vector<float> result;
    runEngine(threads, QImage(1, 1, QImage::Format_ARGB32_Premultiplied),
              [&](EngineCaller &caller, const QImage &image) {
                  FilterTonemappingEngine engine(&caller);
                  Array2D<float> src(w, h), dst(w, h);
                  std::copy(values.begin(), values.end(), src.data());
                  std::fill(dst.data(), dst.data() + dst.size(), -7.0f);
                  const bool done = engine.bilateralFilter(&src, &dst, range, spatial, 0, 100);
                  if (ok)
                      *ok = done;
                  result.assign(dst.data(), dst.data() + dst.size());
                  return image;
              });
    return result;
}

} // namespace

class TstDurand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<float>("tolerance");
        QTest::newRow("0 .. 9") << 10 << 0.1f << 9.9f << 1e-5f;
        QTest::newRow("0 .. 99") << 100 << 1.0f << 99.0f << 1e-4f;
        // More values than bins: 65536 bins over 0 .. 89999, within a bin.
        QTest::newRow("0 .. 89999") << 90000 << 900.0f << 89100.0f << 1.5f;
    }
    void percentile()
    {
        QFETCH(int, count);
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(float, tolerance);
        std::vector<float> values{std::vector<float>(size_t(count))};
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = float((i * 7919) % count); // every value once, out of order
        float lo = -1.0f, hi = -1.0f;
        runEngine(3, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
            FilterTonemappingEngine engine(&caller);
            engine.findMinMaxPercentile(values.data(), count, 1, 0.01f, lo, 0.99f, hi, 0, 100);
            return im;
        });
        QVERIFY2(std::fabs(lo - low) <= tolerance, qPrintable(QString::number(lo)));
        QVERIFY2(std::fabs(hi - high) <= tolerance, qPrintable(QString::number(hi)));
    }

    // No values leave the outputs; equal values give both that value.
    void percentileWithoutSpread()
    {
        const std::vector<float> equal(30, 2.5f);
        float lo = -1.0f, hi = -2.0f, lo0 = -3.0f, hi0 = -4.0f;
        runEngine(2, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
            FilterTonemappingEngine engine(&caller);
            engine.findMinMaxPercentile(equal.data(), 6, 5, 0.01f, lo, 0.99f, hi, 0, 100);
            engine.findMinMaxPercentile(equal.data(), 0, 5, 0.01f, lo0, 0.99f, hi0, 0, 100);
            return im;
        });
        QCOMPARE(lo, 2.5f);
        QCOMPARE(hi, 2.5f);
        QCOMPARE(lo0, -3.0f);
        QCOMPARE(hi0, -4.0f);
    }

    // Defaults (spatial sigma 0.2): radius 1, the centre and four neighbours at
    // e^-12.5; a spatial sigma <= 0 acts as 1, radius 2 and the 13 taps within it.
    void spatialTaps()
    {
        std::vector<float> weights;
        std::vector<int> offsets;
        QCOMPARE(FilterTonemappingEngine::bilateralTaps(0.2f, 10, weights, offsets), 1);
        QCOMPARE(offsets, (std::vector<int>{-10, -1, 0, 1, 10}));
        QCOMPARE(int(weights.size()), 5);
        QCOMPARE(weights.at(2), 1.0f);
        for (int i : {0, 1, 3, 4}) // e^-12.5, up to the float of the sigma 0.2
            QVERIFY2(std::fabs(weights.at(size_t(i)) / std::exp(-12.5) - 1.0) < 1e-6,
                     qPrintable(QString::number(weights.at(size_t(i)))));
        QCOMPARE(FilterTonemappingEngine::bilateralTaps(0.0f, 20, weights, offsets), 2);
        QCOMPARE(int(offsets.size()), 13);
        QCOMPARE(weights.at(6), 1.0f);
        QCOMPARE(weights.front(), float(std::exp(-2.0)));
        QCOMPARE(offsets.front(), -40);
    }

    // The blur equals OpenCV's float bilateral filter (d = 0, reflected border,
    // NaNs patched to -5 x the range sigma), on one band and on eight.
    void bilateralMatchesOpenCv_data()
    {
        QTest::addColumn<float>("range");
        QTest::addColumn<float>("spatial");
        QTest::newRow("defaults") << 2.0f << 0.2f;
        QTest::newRow("radius 3") << 0.4f << 2.0f;
        QTest::newRow("radius 8") << 0.15f << 5.3f;
    }
    void bilateralMatchesOpenCv()
    {
        QFETCH(float, range);
        QFETCH(float, spatial);
        const std::vector<float> fixture = durandBilateralFixture();
        cv::Mat src(48, 64, CV_32FC1, const_cast<float *>(fixture.data())), patched = src.clone(), want;
        cv::patchNaNs(patched, -5.0 * range);
        cv::bilateralFilter(patched, want, 0, range, spatial, cv::BORDER_REFLECT_101);
        for (int threads : {1, 8}) {
            const std::vector<float> out = durandBilateral(fixture, 64, 48, range, spatial, threads);
            float worst = 0.0f;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(out[i] - want.at<float>(int(i / 64), int(i % 64))));
            QVERIFY2(worst <= 1e-5f, qPrintable(QString("%1 threads: %2").arg(threads).arg(worst)));
        }
    }

    // Sigmas <= 0 act as 1; a plane of less spread than the float epsilon is copied.
    void bilateralEdges()
    {
        const std::vector<float> fixture = durandBilateralFixture();
        QCOMPARE(durandBilateral(fixture, 64, 48, 0.0f, 1.7f, 2), durandBilateral(fixture, 64, 48, 1.0f, 1.7f, 2));
        QCOMPARE(durandBilateral(fixture, 64, 48, 0.3f, -1.0f, 2), durandBilateral(fixture, 64, 48, 0.3f, 1.0f, 2));
        std::vector<float> flat(35, 0.5f);
        flat[17] = std::nextafter(0.5f, 1.0f);
        bool ok = false;
        QCOMPARE(durandBilateral(flat, 7, 5, 2.0f, 3.0f, 2, &ok), flat);
        QVERIFY(ok);
    }

    // The operator against its plain rendering: the pairing of range sigma
    // ("sigmas") and spatial sigma ("sigmar") included.
    void operatorMatchesReference_data()
    {
        QTest::addColumn<float>("gamma");
        QTest::addColumn<float>("sigmas");
        QTest::addColumn<float>("sigmar");
        QTest::addColumn<float>("contrast");
        QTest::newRow("defaults") << 0.35f << 2.0f << 0.2f << 5.0f;
        QTest::newRow("narrow range, wide space") << 0.5f << 0.3f << 2.0f << 3.0f;
    }
    void operatorMatchesReference()
    {
        QFETCH(float, gamma);
        QFETCH(float, sigmas);
        QFETCH(float, sigmar);
        QFETCH(float, contrast);
        const QImage photo = durandPhoto(48, 40, 3);
        const QImage want = durandReference(photo, gamma, sigmas, sigmar, contrast);
        for (int threads : {1, 4}) {
            const QImage out = durandRun(photo, gamma, sigmas, sigmar, contrast, threads);
            QVERIFY2(durandDistance(out, want) <= 2, qPrintable(QString::number(durandDistance(out, want))));
        }
        // The swapped pairing gives another picture.
        if (sigmas != sigmar)
            QVERIFY(durandDistance(durandRun(photo, gamma, sigmar, sigmas, contrast), want) > 2);
    }

    // contrast 0: cf and the saturation exponent are 0, so every colour of a
    // pixel maps to one value.
    void contrastZeroGreys()
    {
        const QImage photo = durandPhoto(20, 16, 5);
        const QImage out = durandRun(photo, 0.35f, 2.0f, 0.2f, 0.0f);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            }
    }

    // After the log step the colour planes hold ratios: 1 for grey pixels, 0 for
    // black ones (no positive intensity keeps the floor at 1e10).
    void ratiosAfterTheLogStep()
    {
        QImage greys(8, 3, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 3; ++y)
                greys.setPixel(x, y, qRgb(30 * x + 10 + y, 30 * x + 10 + y, 30 * x + 10 + y));
        for (const QImage &photo : {greys, filledImage(6, 4, qRgb(0, 0, 0))}) {
            TonemapCancelAfter::CancelAfter cancel("DurandLog");
            QList<float> ratios;
            // One band: the whole step is done when the run is cancelled.
            runEngine(1, photo, [&](EngineCaller &caller, const QImage &image) {
                cancel.bind(caller.controller(), caller.processor);
                FilterTonemappingEngine engine(&caller);
                QImage out = image;
                engine.run_hdr_durand(image, out, 0.35f, 2.0f, 0.2f, 5.0f);
                ratios = planeValues(engine.red) + planeValues(engine.green) + planeValues(engine.blue);
                return out;
            });
            QCOMPARE(cancel.cancels(), 1);
            const float want = qGray(photo.pixel(0, 0)) > 0 ? 1.0f : 0.0f;
            for (float ratio : ratios)
                QVERIFY2(std::fabs(ratio - want) <= 1e-6f, qPrintable(QString::number(ratio)));
        }
    }

    // A cancel after any stage leaves the output as it was.
    void cancelLeavesTheOutput_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("skip");
        QTest::newRow("prepare") << "TonemapChannels" << 0;
        QTest::newRow("intensity") << "DurandIntensity" << 0;
        QTest::newRow("log") << "DurandLog" << 0;
        QTest::newRow("blur range") << "TonemapMinmax" << 0;
        QTest::newRow("blur") << "TonemapBilateral" << 0;
        QTest::newRow("base range") << "TonemapMinmax" << 1;
        QTest::newRow("apply") << "DurandApply" << 0;
    }
    void cancelLeavesTheOutput()
    {
        QFETCH(QString, kernel);
        QFETCH(int, skip);
        QVERIFY(TonemapCancelAfter::cancelLeavesOutput(
            kernel, skip, durandPhoto(24, 18, 1), [](FilterTonemappingEngine &engine, const QImage &image, QImage &out) {
                engine.run_hdr_durand(image, out, 0.35f, 2.0f, 0.2f, 5.0f);
            }));
    }
};

LV_TEST_CLASS(TstDurand)
#include "tst_durand.moc"
