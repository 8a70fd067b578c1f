#include "LvTest.h"

#include "FilterFourier.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"
#include "TonemapRuns.h"

#include <fftw3.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace TonemapRuns;

namespace {

// The DCT-I of a line by its definition, in double:
// y(k) = x(0) + (−1)^k x(n−1) + 2 Σ_{j=1}^{n−2} x(j) cos(π j k / (n − 1)).
std::vector<double> dctLineRef(const std::vector<double> &x)
{
    const size_t n = x.size();
    std::vector<double> y(n);
    for (size_t k = 0; k < n; ++k) {
        double s = x[0] + (k % 2 ? -x[n - 1] : x[n - 1]);
        for (size_t j = 1; j + 1 < n; ++j)
            s += 2.0 * x[j] * std::cos(M_PI * double(j) * double(k) / double(n - 1));
        y[k] = s;
    }
    return y;
}

// Rows (alongRows) or columns of a w x h plane through dctLineRef.
std::vector<double> dctPlaneRef(const std::vector<double> &p, int w, int h, bool alongRows)
{
    std::vector<double> out(p.size());
    const int lines = alongRows ? h : w, len = alongRows ? w : h;
    for (int l = 0; l < lines; ++l) {
        std::vector<double> line(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i)
            line[size_t(i)] = p[alongRows ? size_t(l * w + i) : size_t(i * w + l)];
        const std::vector<double> t = dctLineRef(line);
        for (int i = 0; i < len; ++i)
            out[alongRows ? size_t(l * w + i) : size_t(i * w + l)] = t[size_t(i)];
    }
    return out;
}

std::vector<double> dctWide(const Plane &p)
{
    return std::vector<double>(p.begin(), p.end());
}

float dctWorst(const Plane &got, const std::vector<double> &want)
{
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::fabs(got[i] - want[i]) / std::max(1.0, std::fabs(want[i])));
    return float(worst);
}

QVariantMap dctKeys(int pass, int w, int h, const float *src, float *dst)
{
    return {{"pass", pass}, {"width", w}, {"height", h}, {"src", tmPtr(src)}, {"dst", tmPtr(dst)}};
}

// Rows then columns of a w x h plane, in place or into dst.
void dct2d(Plane &src, Plane &dst, int w, int h, int threads)
{
    runPlanes("TonemapDct2d", w, h, h, dctKeys(0, w, h, src.data(), dst.data()), threads);
    runPlanes("TonemapDct2d", w, h, w, dctKeys(1, w, h, dst.data(), dst.data()), threads);
}

// The progress values a processor on threads filter threads reports for one
// pass over a w x h plane.
QList<int> dctProgressOf(int pass, int w, int h, int threads)
{
    FilterWorkerControllerHolder holder(threads);
    FilterProcessor processor(&holder);
    QList<int> progress;
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&progress](int v) { progress.append(v); });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { done = true; });
    Plane plane = randomPlane(size_t(w * h), 4);
    PlaneWorker worker;
    worker.kernel = "TonemapDct2d";
    worker.keys = dctKeys(pass, w, h, plane.data(), plane.data());
    worker.width = w;
    worker.height = h;
    worker.count = pass == 0 ? h : w;
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    processor.processImage(&worker, one, ActionProperty("TonemapDct2d", {}), 0, 0, 100);
    LvTest::waitFor([&] { return done; });
    return progress;
}

QImage dctPixels(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

} // namespace

// The cosine transform passes against the transform's definition, their
// planning under the process's planner lock, and the 8-bit channel range and
// stretch.
class TstTonemapDct : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsThenColumnsAreTheDefinition_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("8 x 5") << 8 << 5 << false;
        QTest::newRow("8 x 5 in place") << 8 << 5 << true;
        QTest::newRow("2 x 2") << 2 << 2 << false;
        QTest::newRow("37 x 19 in place") << 37 << 19 << true;
        // Lines whose even extensions (214 and 22 points) have the prime factors
        // 107 and 11.
        QTest::newRow("108 x 12") << 108 << 12 << false;
    }
    void rowsThenColumnsAreTheDefinition()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, inPlace);
        const Plane src0 = randomPlane(size_t(w * h), 3, -1.0f, 1.0f);
        const std::vector<double> want = dctPlaneRef(dctPlaneRef(dctWide(src0), w, h, true), w, h, false);
        for (int threads : threadCounts()) {
            Plane src = src0, dst(src0.size(), 0.0f);
            dct2d(src, inPlace ? src : dst, w, h, threads);
            const Plane &got = inPlace ? src : dst;
            QVERIFY2(dctWorst(got, want) < 1e-4f, qPrintable(QString::number(dctWorst(got, want))));
            if (!inPlace)
                QVERIFY(src == src0);
        }
    }

    // Pass 1 over columns 2 .. 4 of an 8 x 5 plane writes those columns only.
    void columnBandWritesItsColumns()
    {
        const Plane src = randomPlane(40, 5);
        Plane dst(40, -7.0f);
        QVariantMap band = dctKeys(1, 8, 5, src.data(), dst.data());
        band.insert("startN", 2);
        band.insert("endN", 5);
        runOneBand("TonemapDct2d", 8, 5, band, false);
        const std::vector<double> want = dctPlaneRef(dctWide(src), 8, 5, false);
        for (int i = 0; i < 40; ++i) {
            if (i % 8 >= 2 && i % 8 < 5)
                QVERIFY(std::fabs(dst[i] - want[size_t(i)]) < 1e-5);
            else
                QCOMPARE(dst[i], -7.0f);
        }
    }

    // Pass 2 executes the plans of its band, here plans of three lines.
    void passTwoExecutesPreparedPlans()
    {
        std::vector<Plane> lines = {randomPlane(6, 1), randomPlane(9, 2), randomPlane(4, 3)};
        std::vector<Plane> outs = {Plane(6), Plane(9), Plane(4)};
        std::vector<fftwf_plan> plans;
        {
            QMutexLocker planner(&FilterFourier::plannerMutex());
            for (size_t i = 0; i < lines.size(); ++i)
                plans.push_back(fftwf_plan_r2r_1d(int(lines[i].size()), lines[i].data(), outs[i].data(), FFTW_REDFT00,
                                                  FFTW_ESTIMATE));
        }
        // Plans 1 and 2 only.
        QVariantMap band = {{"pass", 2}, {"plan", tmPtr(plans.data())}, {"startN", 1}, {"endN", 3}};
        runOneBand("TonemapDct2d", 1, 1, band, false);
        QVERIFY(outs[0] == Plane(6, 0.0f));
        for (size_t i = 1; i < 3; ++i) {
            const std::vector<double> want = dctLineRef(dctWide(lines[i]));
            for (size_t k = 0; k < want.size(); ++k)
                QVERIFY(std::fabs(outs[i][k] - want[k]) < 1e-5);
        }
        QMutexLocker planner(&FilterFourier::plannerMutex());
        for (fftwf_plan plan : plans)
            fftwf_destroy_plan(plan);
    }

    // Two controllers transform at once, every band planning under the process's
    // lock: each result is the definition.
    void twoControllersAtOnce()
    {
        const int w = 96, h = 64;
        const Plane a0 = randomPlane(size_t(w * h), 11, -1.0f, 1.0f), b0 = randomPlane(size_t(w * h), 12, -1.0f, 1.0f);
        const std::vector<double> wantA = dctPlaneRef(dctPlaneRef(dctWide(a0), w, h, true), w, h, false);
        const std::vector<double> wantB = dctPlaneRef(dctPlaneRef(dctWide(b0), w, h, true), w, h, false);
        float worstA = 0.0f, worstB = 0.0f;
        auto transform = [&](const Plane &src, const std::vector<double> &want, float &worst) {
            for (int round = 0; round < 20; ++round) {
                Plane p = src;
                dct2d(p, p, w, h, 8);
                worst = std::max(worst, dctWorst(p, want));
            }
        };
        std::thread first([&] { transform(a0, wantA, worstA); });
        std::thread second([&] { transform(b0, wantB, worstB); });
        first.join();
        second.join();
        QVERIFY2(worstA < 1e-4f && worstB < 1e-4f, qPrintable(QString("%1 %2").arg(worstA).arg(worstB)));
    }

    // Bands that take over rows or columns of others still count their own:
    // the progress climbs to the end of its range and no further.
    void progressReachesTheEnd_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<int>("threads");
        QTest::newRow("rows, 1 thread") << 0 << 1;
        QTest::newRow("rows, 4 threads") << 0 << 4;
        QTest::newRow("columns, 1 thread") << 1 << 1;
        QTest::newRow("columns, 4 threads") << 1 << 4;
    }
    void progressReachesTheEnd()
    {
        QFETCH(int, pass);
        QFETCH(int, threads);
        const QList<int> progress = dctProgressOf(pass, 150, 90, threads);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        for (int v : progress)
            QVERIFY2(v >= 0 && v <= 100, qPrintable(QString::number(v)));
    }

    // Planning waits for the process's planner lock (which the bokeh engine and
    // every other controller share): a transform started while it is held
    // finishes only after it is released.
    void planningWaitsForThePlannerLock()
    {
        const int w = 8, h = 5;
        const Plane src0 = randomPlane(size_t(w * h), 13);
        Plane p = src0;
        std::atomic<bool> done(false);
        FilterFourier::plannerMutex().lock();
        std::thread transform([&] {
            dct2d(p, p, w, h, 2);
            done = true;
        });
        QTest::qWait(200);
        const bool finishedWhileHeld = done;
        FilterFourier::plannerMutex().unlock();
        transform.join();
        QVERIFY(!finishedWhileHeld);
        QVERIFY(done);
        const std::vector<double> want = dctPlaneRef(dctPlaneRef(dctWide(src0), w, h, true), w, h, false);
        QVERIFY(dctWorst(p, want) < 1e-4f);
    }

    // A cancelled band transforms its current row or column and stops, its plan
    // destroyed and the planner lock free.
    void cancelledBandStops_data()
    {
        QTest::addColumn<int>("pass");
        QTest::newRow("rows") << 0;
        QTest::newRow("columns") << 1;
    }
    void cancelledBandStops()
    {
        QFETCH(int, pass);
        const Plane src = randomPlane(40, 9);
        Plane dst(40, -7.0f);
        QVariantMap band = dctKeys(pass, 8, 5, src.data(), dst.data());
        band.insert("startN", 1);
        band.insert("endN", pass == 0 ? 5 : 8);
        runOneBand("TonemapDct2d", 8, 5, band, true);
        const std::vector<double> want = dctPlaneRef(dctWide(src), 8, 5, pass == 0);
        for (int i = 0; i < 40; ++i) {
            const int line = pass == 0 ? i / 8 : i % 8;
            if (line == 1)
                QVERIFY(std::fabs(dst[i] - want[size_t(i)]) < 1e-5);
            else
                QCOMPARE(dst[i], -7.0f);
        }
        QVERIFY(FilterFourier::plannerMutex().tryLock());
        FilterFourier::plannerMutex().unlock();
    }

    // Planes of one row or column have no DCT-I; sides past the declared plane
    // and other passes write nothing.
    void untransformableRequestsWriteNothing_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("count");
        QTest::newRow("rows of one element") << 0 << 1 << 5 << 5;
        QTest::newRow("columns of one element") << 1 << 8 << 1 << 8;
        QTest::newRow("rows past the height") << 0 << 8 << 5 << 6;
        QTest::newRow("columns past the width") << 1 << 8 << 5 << 9;
        QTest::newRow("larger than declared") << 0 << 8 << 6 << 6;
        QTest::newRow("pass 3") << 3 << 8 << 5 << 5;
    }
    void untransformableRequestsWriteNothing()
    {
        QFETCH(int, pass);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, count);
        const Plane src = randomPlane(48, 9);
        Plane dst(48, -7.0f);
        // Declared as 8 x 5; one band, which checks its own bounds.
        runPlanes("TonemapDct2d", 8, 5, count, dctKeys(pass, w, h, src.data(), dst.data()), 1);
        QVERIFY(dst == Plane(48, -7.0f));
    }

    void normalizeRgb_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QRgb>("want");
        // 100 / 200 × 255 = 127.5, truncated.
        QTest::newRow("110 in 10 .. 210") << qRgba(110, 10, 210, 255) << 10 << 210 << qRgba(127, 0, 255, 255);
        QTest::newRow("capped at alpha") << qRgba(110, 10, 100, 100) << 10 << 210 << qRgba(100, 0, 100, 100);
        QTest::newRow("below min held at 0") << qRgba(5, 60, 210, 255) << 10 << 210 << qRgba(0, 63, 255, 255);
        QTest::newRow("above max held at alpha") << qRgba(230, 60, 40, 200) << 10 << 210 << qRgba(200, 63, 38, 200);
        QTest::newRow("min equal to max") << qRgba(110, 10, 210, 255) << 50 << 50 << qRgba(110, 10, 210, 255);
        QTest::newRow("min above max") << qRgba(110, 10, 210, 255) << 90 << 50 << qRgba(110, 10, 210, 255);
        QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << 0 << 255 << qRgba(0, 0, 0, 0);
    }
    void normalizeRgb()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QRgb, want);
        const QImage start = dctPixels(5, 7, pixel);
        for (int threads : threadCounts()) {
            const QImage out = runPixels("TonemapNormalizeRGB", start, start, {{"min", min}, {"max", max}}, threads);
            QCOMPARE(out, dctPixels(5, 7, want));
        }
    }

    // Every level of every colour through ranges of many sizes (the full one and
    // ranges of one and two levels among them), on an odd width, at alphas from
    // 0 to 255: each channel the single-precision quotient times 255 in double,
    // truncated and held within 0 .. 255 and at the alpha; at 1, 3 and 8 threads
    // for a few of them.
    void normalizeRgbEveryLevel()
    {
        const int w = 259, h = 5;
        const int alphas[h] = {255, 254, 200, 77, 0};
        QImage start(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                start.setPixel(x, y, qRgba(x % 256, (x * 7 + 3) % 256, (x * 13 + y) % 256, alphas[y]));
        }
        const auto stretched = [](int level, int min, int max, int a) {
            const double v = double(float(level - min) / (float(max) - float(min))) * 255.0;
            return std::min(v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v), a);
        };
        for (int min : {0, 1, 3, 10, 64, 127, 200, 253}) {
            for (int max = min + 1; max < 256; ++max) {
                const bool threaded = max == 255 || max == min + 1 || max == 131;
                for (int threads : threaded ? QList<int>{1, 3, 8} : QList<int>{1}) {
                    const QImage out = runPixels("TonemapNormalizeRGB", start, start, {{"min", min}, {"max", max}}, threads);
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) {
                            const QRgb p = start.pixel(x, y);
                            const QRgb want = qRgba(stretched(qRed(p), min, max, qAlpha(p)),
                                                    stretched(qGreen(p), min, max, qAlpha(p)),
                                                    stretched(qBlue(p), min, max, qAlpha(p)), qAlpha(p));
                            if (out.pixel(x, y) != want)
                                QFAIL(qPrintable(QStringLiteral("range %1 .. %2, %3 threads, (%4, %5): %6, not %7")
                                                     .arg(min)
                                                     .arg(max)
                                                     .arg(threads)
                                                     .arg(x)
                                                     .arg(y)
                                                     .arg(out.pixel(x, y), 8, 16)
                                                     .arg(want, 8, 16)));
                        }
                    }
                }
            }
        }
    }

    void minmaxRgb()
    {
        // A grey picture: its level twice, whatever its alpha.
        int min = 255, max = 0;
        runPixels("TonemapMinmaxRGB", dctPixels(6, 9, qRgba(77, 77, 77, 255)), dctPixels(6, 9, 0),
                  {{"min", tmPtr(&min)}, {"max", tmPtr(&max)}}, 3);
        QCOMPARE(min, 77);
        QCOMPARE(max, 77);
        // Smallest and largest colour byte over all bands; alpha left out.
        QImage image = dctPixels(6, 9, qRgba(40, 90, 120, 255));
        image.setPixel(5, 8, qRgba(12, 90, 120, 255));
        image.setPixel(0, 4, qRgba(40, 201, 120, 255));
        image.setPixel(3, 0, qRgba(40, 90, 120, 3));
        for (int threads : threadCounts()) {
            min = 255;
            max = 0;
            runPixels("TonemapMinmaxRGB", image, dctPixels(6, 9, 0), {{"min", tmPtr(&min)}, {"max", tmPtr(&max)}},
                      threads);
            QCOMPARE(min, 12);
            QCOMPARE(max, 201);
        }
    }
};

LV_TEST_CLASS(TstTonemapDct)
#include "tst_tonemapdct.moc"
