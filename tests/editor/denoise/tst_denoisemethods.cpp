/*
 * Holds the denoise worker's methods to exact numbers and to a slow reference. Each image check
 * makes a source picture, mostly with the shared fixtures, sends a map from methodMap to a worker
 * together with a controller, and compares the returned image byte for byte or by rmse. The table
 * checks call static functions directly and need no picture. The plane median is checked against
 * planeMedian, which therefore has to stay independent of the worker's own code.
 */
#include "LvTest.h"

#include "DenoiseFixtures.h"
#include "FilterDenoiseFastLBFEngine.h"
#include "FilterDenoiseWorker.h"
#include "FilterWeightedMedianEngine.h"

#include <algorithm>
#include <vector>

using namespace DenoiseFixtures;

namespace {

using DW = FilterDenoiseWorker;

// "type" picks the method for one run, whatever the worker was constructed with: alphaRules builds
// one with DW::YCC and runs types 4 and 6 on it.
QVariantMap methodMap(int type, double amount)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("amount"), amount}};
}

// The plain median of each colour plane over the (2r + 1)^2 window clipped to
// the picture (the lower middle of an even count), with the source alpha.
QImage planeMedian(const QImage &source, int r)
{
    QImage out = source.copy();
    const int w = source.width(), h = source.height();
    std::vector<int> values;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                values.clear();
                // The shift is 16, 8 and 0 for c = 0, 1 and 2, which takes red, green and blue.
                // With r = 3 at x = 0 the window spans u = 0 .. 3, four columns instead of seven.
                for (int v = qMax(0, y - r); v <= qMin(h - 1, y + r); ++v)
                    for (int u = qMax(0, x - r); u <= qMin(w - 1, x + r); ++u)
                        values.push_back(int(source.pixel(u, v) >> (16 - 8 * c)) & 0xff);
                std::sort(values.begin(), values.end());
                channel[c] = values[(values.size() - 1) / 2];
            }
            const int a = qAlpha(source.pixel(x, y));
            // A median taken from more opaque neighbours can exceed this pixel's alpha, which a
            // premultiplied colour must not: a median of 200 at alpha 120 is stored as 120.
            out.setPixel(x, y, qRgba(qMin(channel[0], a), qMin(channel[1], a), qMin(channel[2], a), a));
        }
    }
    return out;
}

} // namespace

class TstDenoiseMethods : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nonLocalMeans()
    {
        const QImage noisy = withGaussianNoise(cleanPicture(40, 30), 20, 1);
        DW worker(DW::NLM);
        FilterWorkerControllerHolder one(1), many(16);
        // Sigma 0 gives every candidate weight 0: nothing is estimated.
        QCOMPARE(runDenoise(many, &worker, noisy, methodMap(0, 0)).image, noisy);
        QImage uniform(30, 20, QImage::Format_ARGB32_Premultiplied);
        uniform.fill(qRgba(90, 140, 30, 255));
        QCOMPARE(runDenoise(many, &worker, uniform, methodMap(0, 60)).image, uniform);
        const QImage a = runDenoise(one, &worker, noisy, methodMap(0, 30)).image;
        QCOMPARE(runDenoise(many, &worker, noisy, methodMap(0, 30)).image, a);
    }

    void gridSigmas()
    {
        using E = FilterDenoiseFastLBFEngine;
        QCOMPARE(E::getRangeSigma(0), 5);
        QCOMPARE(E::getRangeSigma(1), 5);
        QCOMPARE(E::getRangeSigma(2), 6);
        QCOMPARE(E::getRangeSigma(3), 6);
        QCOMPARE(E::getRangeSigma(10), 10);
        QCOMPARE(E::getRangeSigma(50), 34);
        QCOMPARE(E::getRangeSigma(100), 64);
        // The neighbours 7 and 8, like 70 and 71 below, stand on the two sides of a step, so a
        // comparison that is off by one shows here.
        QCOMPARE(E::getSpaceSigma(7), 2);
        QCOMPARE(E::getSpaceSigma(8), 3);
        QCOMPARE(E::getSpaceSigma(19), 4);
        QCOMPARE(E::getSpaceSigma(47), 5);
        QCOMPARE(E::getSpaceSigma(70), 6);
        QCOMPARE(E::getSpaceSigma(71), 7);
        // A small picture keeps the table's sigma; a 24-megapixel one at strength 5
        // (full value range, range sigma 0.075) is raised until both grids fit in 1 GiB.
        QCOMPARE(DW::gridSpaceSigma(5, 640, 480, 1.0, 0.075), 2);
        const int s = DW::gridSpaceSigma(5, 6000, 4000, 1.0, 0.075);
        QVERIFY(s > 2);
        // The depth is 13 + 5 = 18 cells. At s = 4 the grids take 2 * 1504 * 1004 * 18 * 16 =
        // 869,769,216 bytes, under the 1,073,741,824 of 1 GiB; at s = 3 they take 2 * 2004 * 1338
        // * 18 * 16 = 1,544,458,752. The two checks together pin s to 4, the smallest sigma that
        // fits.
        const qint64 bytes = 2 * qint64((6000 - 1) / s + 5) * ((4000 - 1) / s + 5) * (qint64(1.0 / 0.075) + 5) * 16;
        QVERIFY(bytes <= qint64(1) << 30);
        const qint64 smaller = 2 * qint64((6000 - 1) / (s - 1) + 5) * ((4000 - 1) / (s - 1) + 5) * (qint64(1.0 / 0.075) + 5) * 16;
        QVERIFY(smaller > qint64(1) << 30);
    }

    void gridEdges()
    {
        DW worker(DW::FastLBF);
        FilterWorkerControllerHolder holder(3);
        QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
        dot.fill(qRgba(10, 200, 77, 255));
        // Values come back through the grid's doubles: within one step.
        QVERIFY(rmse(runDenoise(holder, &worker, dot, methodMap(1, 40)).image, dot) <= 1.0);
        // One value everywhere: each channel comes back as it was.
        QImage flat(17, 9, QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgba(128, 64, 250, 255));
        QVERIFY(rmse(runDenoise(holder, &worker, flat, methodMap(1, 60)).image, flat) <= 1.0);
        // An empty picture gives an empty result.
        worker.setController(holder.controller());
        QVERIFY(worker.processImage(QImage(0, 5, QImage::Format_ARGB32_Premultiplied), methodMap(1, 40), 0, 100)
                    .isNull());
        worker.setController(nullptr);
        // A cancel between channels drops the result.
        const QImage big = withGaussianNoise(cleanPicture(900, 700), 15, 3);
        bool cancelled = false;
        // With three channels sharing the progress range, 34 lies just past the first third. The
        // comparison is >= because reports may skip a value, and the flag keeps cancel() to a
        // single call.
        const DenoiseRun run = runDenoise(holder, &worker, big, methodMap(1, 40), 1, [&](FilterProcessor &p, int v) {
            if (!cancelled && v >= 34) {
                cancelled = true;
                p.cancel();
            }
        });
        QVERIFY(cancelled);
        QCOMPARE(run.result, 1);
        QVERIFY(run.image.isNull());
    }

    void medianDerivedValues()
    {
        QCOMPARE(DW::weightSigma(0), 5.f);
        QCOMPARE(DW::weightSigma(50), 45.f);
        QCOMPARE(DW::weightSigma(100), 100.f);
        // The amount goes through weightSigma and then GetRadius: 50 gives sigma 45 and radius 3,
        // while 100 gives sigma 100 and radius 11.
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(DW::weightSigma(0)), 1);
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(DW::weightSigma(50)), 3);
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(DW::weightSigma(100)), 11);
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(7.5), 1);
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(81.5), 9);
        QCOMPARE(FilterWeightedMedianEngine::GetRadius(std::nan("")), 11);
        QCOMPARE(DW::medianRadius(0), 1);
        QCOMPARE(DW::medianRadius(1.9), 1);
        QCOMPARE(DW::medianRadius(7), 3);
        QCOMPARE(DW::bilateralRadius(1), 1.f);
        // The radius does not grow evenly with the amount: a straight line from 1 at amount 1 to
        // 11 at amount 100 would give about 5.95 here.
        QCOMPARE(DW::bilateralRadius(50), 2.96f);
        QCOMPARE(DW::bilateralRadius(100), 11.f);
    }

    void filterCoreKeepsConstantPlanes_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("200") << 200;
        QTest::newRow("255") << 255;
    }
    void filterCoreKeepsConstantPlanes()
    {
        QFETCH(int, value);
        // The output starts at 77, a value that no row uses, so a pixel left unwritten fails the
        // comparison.
        std::vector<unsigned char> plane(size_t(13 * 7), uchar(value)), out(plane.size(), 77);
        std::vector<float> wMap(256 * 256, 0.f);
        FilterWeightedMedianEngine::featureIndexing(wMap.data(), 256, 20.f, 1);
        FilterWeightedMedianEngine::filterCore(plane.data(), out.data(), 13, 7, wMap.data(), 3, 256, 256);
        QCOMPARE(out, plane);
    }

    // The plane median, with windows larger than the picture clipped to it.
    void planeMedianMethod_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QSize>("size");
        QTest::newRow("amount 1, radius 1") << 1.0 << QSize(23, 17);
        QTest::newRow("amount 7, radius 3") << 7.0 << QSize(23, 17);
        QTest::newRow("window past the picture") << 40.0 << QSize(9, 6);
    }
    void planeMedianMethod()
    {
        QFETCH(double, amount);
        QFETCH(QSize, size);
        QImage noisy = withImpulseNoise(withGaussianNoise(cleanPicture(size.width(), size.height()), 20, 4), 0.1, 4);
        // One pixel at alpha 120 brings in the rule that colour stays within alpha, which
        // planeMedian applies as well.
        noisy.setPixel(2, 2, qRgba(40, 40, 40, 120));
        DW worker(DW::Median);
        FilterWorkerControllerHolder holder(3);
        const DenoiseRun run = runDenoise(holder, &worker, noisy, methodMap(3, amount));
        QCOMPARE(run.image, planeMedian(noisy, DW::medianRadius(amount)));
        QCOMPARE(run.progress.last(), 99);
        // A report in 31 .. 33 shows that progress moves near the end of the first of three planes
        // instead of jumping over it.
        QVERIFY(run.progress.contains(33) || std::any_of(run.progress.begin(), run.progress.end(),
                                                         [](int v) { return v > 30 && v <= 33; }));
    }

    // Type 4 takes the whole chosen pixel, type 6 the window's median alpha.
    void alphaRules()
    {
        QImage source(9, 9, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgba(100, 100, 100, 255));
        // Each full 3 x 3 window holds three transparent and six opaque pixels, so the median
        // alpha around (4, 4) is 255.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                if ((x + y) % 3 == 0)
                    source.setPixel(x, y, qRgba(0, 0, 0, 0));
        DW worker(DW::YCC);
        FilterWorkerControllerHolder holder(2);
        const QImage lum = runDenoise(holder, &worker, source, methodMap(4, 6)).image;
        const QImage hist = runDenoise(holder, &worker, source, methodMap(6, 1)).image;
        QCOMPARE(lum.size(), source.size());
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const QRgb p = lum.pixel(x, y);
                // Only the two source colours may appear. A method that took colour and alpha from
                // different pixels could give a mix such as opaque black.
                QVERIFY(p == qRgba(0, 0, 0, 0) || p == qRgba(100, 100, 100, 255));
                QCOMPARE(qAlpha(hist.pixel(4, 4)), 255);
            }
        }
    }
};

LV_TEST_CLASS(TstDenoiseMethods)
#include "tst_denoisemethods.moc"
