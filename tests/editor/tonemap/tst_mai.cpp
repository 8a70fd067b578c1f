// The global curve of Mai et al.: the logarithm table, the histogram and curve
// nodes, the resampled table, the photo's statistics and degenerate sources.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "Lut3D.h"
#include "TonemapEngineRuns.h"

#include <cmath>

using namespace TonemapEngineRuns;

namespace {

QImage maiPhoto(int w, int h, int seed, int scale = 1)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(((x * 23 + seed * 9) % 256) / scale, ((y * 41 + x * 3 + seed) % 256) / scale,
                                      ((x * y * 5 + 10) % 256) / scale));
    return image;
}

QImage maiOn(const QImage &image, const QVariantMap &stats)
{
    return runEngine(2, image, [&](EngineCaller &caller, const QImage &in) {
               FilterTonemappingEngine engine(&caller);
               engine.setProgress(0, 100);
               QImage out = in.copy();
               engine.run_hdr_mai(in, out, 0.55f, stats);
               return out;
           }).image;
}

QVariantMap maiStats(const QImage &photo)
{
    QVariantMap stats;
    runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
        FilterTonemappingEngine engine(&caller);
        stats = engine.run_hdr_mai_param(image);
        return image;
    });
    return stats;
}

std::vector<int> maiBins(const QVariantMap &stats)
{
    std::vector<int> bins;
    for (const QVariant &v : stats.value("histogram").toList())
        bins.push_back(v.toInt());
    return bins;
}

bool maiConstant(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

class TstMai : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // T[i] = log10(max(i / 255, 1e-5)): gray 0 gives -5, gray 1 gives 0.
    void logTable()
    {
        const std::vector<float> t = FilterTonemappingEngine::maiLogTable();
        QCOMPARE(int(t.size()), 256);
        QCOMPARE(t[0], -5.0f);
        QCOMPARE(t[255], 0.0f);
        QVERIFY(std::fabs(t[128] - std::log10(128.0 / 255.0)) < 1e-6);
    }

    // A photo's log luminances fill only bins 10 .. 60; the curve rises to 1.
    void histogramAndNodes()
    {
        const std::vector<int> bins = maiBins(maiStats(maiPhoto(30, 20, 1)));
        QCOMPARE(int(bins.size()), 150);
        int total = 0;
        for (int b = 0; b < 150; ++b) {
            if (b < 10 || b > 60)
                QCOMPARE(bins[size_t(b)], 0);
            total += bins[size_t(b)];
        }
        QCOMPARE(total, 30 * 20);
        const std::vector<double> c = FilterTonemappingEngine::maiCurveNodes(bins);
        QCOMPARE(int(c.size()), 150);
        QCOMPARE(c[0], 0.0);
        QVERIFY(std::fabs(c[149] - 1.0) < 1e-6);
        for (int b = 1; b < 150; ++b)
            QVERIFY(c[size_t(b)] >= c[size_t(b - 1)]);
        // An empty histogram has no curve.
        QVERIFY(FilterTonemappingEngine::maiCurveNodes(std::vector<int>(150, 0)).empty());
    }

    // Entries on a node take its value; between nodes they interpolate; below
    // the first node C[0], past the last C[149].
    void resampling()
    {
        std::vector<double> c(150);
        for (int b = 0; b < 150; ++b)
            c[size_t(b)] = b / 149.0;
        std::vector<float> t{-5.0f, 0.0f, -2.55f, -7.0f, 9.5f};
        FilterTonemappingEngine::maiResample(c, t);
        QCOMPARE(t[0], float(c[10]));
        QCOMPARE(t[1], float(c[60]));
        QVERIFY(std::fabs(t[2] - (c[34] + 0.5 * (c[35] - c[34]))) < 1e-5);
        QCOMPARE(t[3], float(c[0]));
        QCOMPARE(t[4], float(c[149]));
    }

    // One gray value: all probability in its bin, a step from 0 to 1 there.
    void constantImageStep()
    {
        std::vector<int> bins(150, 0);
        bins[40] = 77;
        const std::vector<double> c = FilterTonemappingEngine::maiCurveNodes(bins);
        for (int b = 0; b < 150; ++b)
            QVERIFY(std::fabs(c[size_t(b)] - (b >= 40 ? 1.0 : 0.0)) < 1e-9);
        std::vector<float> t = FilterTonemappingEngine::maiLogTable();
        const std::vector<float> logs = t;
        FilterTonemappingEngine::maiResample(c, t);
        for (int i = 0; i < 256; ++i) {
            const double x = (logs[size_t(i)] + 6.0) / 0.1;
            if (x <= 39.0)
                QCOMPARE(t[size_t(i)], 0.0f);
            else if (x >= 40.0)
                QCOMPARE(t[size_t(i)], 1.0f);
        }
    }

    // The photo's histogram steers the curve: a dark and a bright photo give two
    // tables; an empty map gives the lookup image's own curve.
    void statisticsFromThePhoto()
    {
        const QImage hald = Lut3D::generateHaldImage();
        const QImage dark = maiOn(hald, maiStats(maiPhoto(40, 30, 2, 6)));
        const QImage bright = maiOn(hald, maiStats(maiPhoto(40, 30, 2, 1)));
        QVERIFY(dark != bright);
        // The statistics pass makes its gray plane alone, summed in another order:
        // a value on a table step may land one entry over.
        const QImage own = maiOn(hald, {}), measured = maiOn(hald, maiStats(hald));
        int worst = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = measured.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QVERIFY(own != dark && own != bright);
    }

    // Degenerate photos through the worker: a constant photo stays constant.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::newRow("black") << filledImage(9, 7, qRgb(0, 0, 0));
        QTest::newRow("constant 128") << filledImage(9, 7, qRgb(128, 128, 128));
        QTest::newRow("white") << filledImage(9, 7, qRgb(255, 255, 255));
        QTest::newRow("1 x 1") << maiPhoto(1, 1, 7);
        QTest::newRow("1 x 7") << maiPhoto(1, 7, 8);
        QTest::newRow("2 x 2") << maiPhoto(2, 2, 9);
    }
    void degeneratePhotos()
    {
        QFETCH(QImage, photo);
        FilterTonemapWorker worker;
        QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("mai"));
        p.insert("amount", 100);
        p.insert("skintones", false);
        const QImage out = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
                               worker.setController(caller.controller());
                               return worker.processImage(image, p, 0, 100);
                           }).image;
        QCOMPARE(out.size(), photo.size());
        if (maiConstant(photo))
            QVERIFY(maiConstant(out));
    }
};

LV_TEST_CLASS(TstMai)
#include "tst_mai.moc"
