// The two-stage operator of 2011: the adaptation curve and level, the kernel's
// quadrant swap, the sweeps with their stopping rule, bound and cancel, the
// output span and runs on two controllers at once.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "TonemapCancelAfter.h"
#include "TonemapEngineRuns.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace TonemapEngineRuns;

namespace {

void ferradansNoise(Array2D<float> &plane, int w, int h, unsigned seed, float lo = 0.0f, float hi = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    plane.resize(w, h);
    for (qint64 i = 0; i < plane.size(); ++i)
        plane(i) = d(rng);
}

QImage ferradansPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 13 + seed) % 200 + 20, (y * 11 + x * 2) % 180 + 30, (x * y + 7) % 150 + 10));
    return image;
}

} // namespace

class TstFerradans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both pieces give NT / (Nmu + NT) at T = 100 mu; the logarithmic piece has
    // the slope 11.494253 (blue) or 54.054054 (red, green) per decade.
    void adaptationCurve()
    {
        for (float mu : {0.002f, 0.05f, 0.3f}) {
            const float t = float(std::pow(10.0, double(log10f(mu)) + 2.0));
            const double nmu = std::pow(mu, 0.74), nt = std::pow(t, 0.74);
            const double meet = nt / (nmu + nt);
            for (bool blue : {false, true}) {
                QVERIFY(std::fabs(FilterTonemappingEngine::ferradansAdapt(t, mu, blue) - meet) < 1e-4);
                QVERIFY(std::fabs(FilterTonemappingEngine::ferradansAdapt(t * 1.0001f, mu, blue) - meet) < 1e-4);
                const double m1 = mu / 15.848931924611133;
                const float x1 = mu * 0.5f, x2 = mu * 3.0f;
                const double slope = (FilterTonemappingEngine::ferradansAdapt(x2, mu, blue)
                                      - FilterTonemappingEngine::ferradansAdapt(x1, mu, blue))
                                     / (std::log10(x2 + m1) - std::log10(x1 + m1));
                QVERIFY2(std::fabs(slope - (blue ? 11.494253 : 54.054054)) < 1e-2 * slope, qPrintable(QString::number(slope)));
            }
        }
    }

    // log10 mu + 4 = rho: the level is multiplied by 10^1.9.
    void adaptationLevel()
    {
        QVERIFY(std::fabs(FilterTonemappingEngine::ferradansAdaptationLevel(0.01f, 2.0f) / 0.01 - std::pow(10.0, 1.9))
                < 1e-3);
        QVERIFY(std::fabs(FilterTonemappingEngine::ferradansAdaptationLevel(0.1f, 3.0f) / 0.1 - std::pow(10.0, 1.9))
                < 1e-3);
        // Every decade of rho above that adds 0.37 decades.
        QVERIFY(std::fabs(FilterTonemappingEngine::ferradansAdaptationLevel(0.01f, 3.0f) / 0.01
                          - std::pow(10.0, 1.9 + 0.37))
                < 1e-2);
    }

    // The kernel stretched, its quadrants swapped (an odd last row or column
    // stays), summing to 1.
    void kernelQuadrants()
    {
        const int rows = 5, cols = 4;
        std::vector<float> k(size_t(rows * cols)), want(k.size());
        for (int i = 0; i < rows * cols; ++i)
            k[size_t(i)] = float(i);
        // Stretched to 0 .. 1 by 19, swapped by hand, then divided by the sum.
        const int h = rows / 2, w = cols / 2;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                int si = i, sj = j;
                if (i < 2 * h) {
                    si = (i + h) % (2 * h);
                    sj = (j + w) % (2 * w);
                }
                want[size_t(i * cols + j)] = float(si * cols + sj) / 19.0f;
            }
        double sum = 0.0;
        for (float v : want)
            sum += v;
        FilterTonemappingEngine::ferradansKernelFinish(k.data(), rows, cols);
        for (int i = 0; i < rows * cols; ++i)
            QVERIFY2(std::fabs(k[size_t(i)] - want[size_t(i)] / sum) < 1e-6,
                     qPrintable(QString("%1: %2 against %3").arg(i).arg(k[size_t(i)]).arg(want[size_t(i)] / sum)));
        // The last row kept its place.
        QVERIFY(std::fabs(k[size_t(4 * cols + 1)] - (17.0 / 19.0) / sum) < 1e-6);
    }

    // Negative values and NaNs count as 0; every channel ends spanning exactly
    // 0 .. 1; at least one sweep runs; the bound ends a run that does not settle.
    void sweeps()
    {
        Array2D<float> r, g, b, r2, g2, b2;
        ferradansNoise(r, 24, 18, 1);
        ferradansNoise(g, 24, 18, 2);
        ferradansNoise(b, 24, 18, 3);
        ferradansNoise(r2, 24, 18, 1);
        ferradansNoise(g2, 24, 18, 2);
        ferradansNoise(b2, 24, 18, 3);
        for (int i : {5, 40, 99}) {
            r(i) = 0.0f;
            r2(i) = i == 40 ? std::numeric_limits<float>::quiet_NaN() : -3.0f;
        }
        const int sweeps = FilterTonemappingEngine::tmo_ferradans11(r, g, b, -2.0f, 5.0f);
        QVERIFY(sweeps >= 1 && sweeps < 100);
        QCOMPARE(FilterTonemappingEngine::tmo_ferradans11(r2, g2, b2, -2.0f, 5.0f), sweeps);
        QCOMPARE(planeValues(r2), planeValues(r));
        for (Array2D<float> *p : {&r, &g, &b}) {
            const QList<float> v = planeValues(*p);
            QCOMPARE(*std::min_element(v.begin(), v.end()), 0.0f);
            QCOMPARE(*std::max_element(v.begin(), v.end()), 1.0f);
        }
        // A wide spread of values with a strong push keeps changing: the bound.
        Array2D<float> wr, wg, wb;
        ferradansNoise(wr, 32, 32, 4);
        ferradansNoise(wg, 32, 32, 5);
        ferradansNoise(wb, 32, 32, 6);
        float change = 0.0f;
        QCOMPARE(FilterTonemappingEngine::tmo_ferradans11(wr, wg, wb, -2.0f, 5.0f, {}, 1, &change), 1);
        QVERIFY2(change > 0.01f, qPrintable(QString::number(change)));
    }

    // The loops and transforms on eight filter threads give the values of the
    // calling thread's.
    void threadsGiveTheSameValues()
    {
        Array2D<float> planes[2][3];
        for (auto &set : planes)
            for (int c = 0; c < 3; ++c)
                ferradansNoise(set[c], 300, 240, unsigned(11 + c));
        int alone = FilterTonemappingEngine::tmo_ferradans11(planes[0][0], planes[0][1], planes[0][2], -2.0f, 5.0f);
        int banded = -3;
        runEngine(8, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), [&](EngineCaller &caller, const QImage &im) {
            banded = FilterTonemappingEngine::tmo_ferradans11(planes[1][0], planes[1][1], planes[1][2], -2.0f, 5.0f, {},
                                                              100, nullptr, &caller);
            return im;
        });
        QCOMPARE(banded, alone);
        for (int c = 0; c < 3; ++c)
            QVERIFY(planeValues(planes[0][c]) == planeValues(planes[1][c]));
    }

    // A cancel during the sweeps ends the run within one channel update and
    // leaves the planes; through the engine, the output is left.
    void cancel()
    {
        Array2D<float> r, g, b;
        ferradansNoise(r, 20, 16, 7);
        ferradansNoise(g, 20, 16, 8);
        ferradansNoise(b, 20, 16, 9);
        const QList<float> before = planeValues(r);
        int asked = 0;
        QCOMPARE(FilterTonemappingEngine::tmo_ferradans11(r, g, b, -2.0f, 5.0f, [&asked] { return ++asked == 3; }),
                 FilterTonemappingEngine::kFerradansAborted);
        QCOMPARE(asked, 3);
        QCOMPARE(planeValues(r), before);

        QVERIFY(TonemapCancelAfter::cancelLeavesOutput(
            "TonemapChannels", 0, ferradansPhoto(20, 16, 1),
            [](FilterTonemappingEngine &engine, const QImage &image, QImage &out) {
                engine.run_hdr_ferradans11(image, out, 0.3f, -2.0f, 5.0f);
            }));
    }

    // Two runs at once on two controllers: the planner is used under its lock.
    void parallelRuns()
    {
        const QImage photo = ferradansPhoto(48, 36, 3);
        QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("ferradans11"));
        p.insert("amount", 100);
        QImage results[2];
        std::thread runs[2];
        // Each thread runs a request to its end on a controller of its own.
        struct Caller : public FilterWorker
        {
            QVariantMap parameters;
            QImage result;
            QImage processImage(const QImage &image, const QVariantMap &, int, int) override
            {
                FilterTonemapWorker worker;
                worker.setController(controller());
                result = worker.processImage(image, parameters, 0, 100);
                return result;
            }
        };
        Caller callers[2];
        FilterWorkerControllerHolder first(2), second(2);
        FilterWorkerControllerHolder *holders[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            callers[i].parameters = p;
            runs[i] = std::thread([&, i] {
                holders[i]->controller()->processImage(nullptr, &callers[i], photo,
                                                      ActionProperty(QStringLiteral("tonemap"), {}), 0, 0, 100);
                results[i] = callers[i].result;
            });
        }
        for (std::thread &t : runs)
            t.join();
        QCOMPARE(results[0].size(), photo.size());
        QCOMPARE(results[0], results[1]);
        QVERIFY(results[0] != photo);
    }

    // A single pixel passes through; 1 x 2 maps.
    void degenerate()
    {
        for (const QImage &photo : {ferradansPhoto(1, 1, 2), filledImage(6, 4, qRgb(90, 90, 90)), ferradansPhoto(1, 2, 3)}) {
            const QImage out = workerAtDefaults("ferradans11", photo, 2);
            QCOMPARE(out.size(), photo.size());
            if (photo.width() * photo.height() == 1)
                QCOMPARE(out, photo);
        }
    }
};

LV_TEST_CLASS(TstFerradans)
#include "tst_ferradans.moc"
