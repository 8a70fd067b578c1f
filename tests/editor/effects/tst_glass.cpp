// Frosted and stained glass: the point-count table, the grid types and their
// jitter, the lattice cells and leading on a photo, sizes and alpha.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterGlassWorker.h"
#include "FilterStainedGlassEngine.h"
#include "FilterWorkerController.h"

#include <cmath>

namespace {

QImage glassOpaque(int w, int h, quint32 seed)
{
    QImage image = KernelHarness::randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, image.pixel(x, y) | 0xff000000u);
    return image;
}

QVariantMap glassStained(int number, bool random, double radius)
{
    return {{"type", 1}, {"number", number}, {"random", random}, {"border", true}, {"radius", radius}};
}

bool glassPremultiplied(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image)) {
        const int a = qAlpha(p);
        if (qRed(p) > a || qGreen(p) > a || qBlue(p) > a)
            return false;
    }
    return true;
}

} // namespace

class TstGlass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Point counts as a Poisson law of mean 2.5: e^-2.5 of the table holds 0, and
    // the counts rise to 7.
    void probabilityTable()
    {
        FilterStainedGlassEngine engine;
        const unsigned char *table = engine.probabilities();
        int zeros = 0;
        while (table[zeros] == 0)
            ++zeros;
        QCOMPARE(zeros, 672);
        QVector<int> counts(8, 0);
        for (int i = 0; i < FilterStainedGlassEngine::kProbabilityCount; ++i) {
            QVERIFY(table[i] <= 7);
            if (i > 0)
                QVERIFY(table[i] >= table[i - 1]);
            ++counts[table[i]];
        }
        double poisson = std::exp(-2.5);
        double below7 = poisson;
        for (int k = 1; k < 7; ++k) {
            poisson *= 2.5 / k;
            below7 += poisson;
            QVERIFY2(qAbs(counts[k] - poisson * 8192) <= 1.5, qPrintable(QString::number(k)));
        }
        // 7 and the tail past it (about 34 entries) hold 7.
        QVERIFY2(qAbs(counts[7] - (1 - below7) * 8192) <= 3, qPrintable(QString::number(counts[7])));
        QCOMPARE(int(table[FilterStainedGlassEngine::kProbabilityCount - 1]), 7);
    }

    void gridTypesAndJitter_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("randomness");
        QTest::newRow("3") << 3 << int(FilterStainedGlassEngine::Triangular) << 0.3f;
        QTest::newRow("4") << 4 << int(FilterStainedGlassEngine::Square) << 0.4f;
        QTest::newRow("6") << 6 << int(FilterStainedGlassEngine::Hexagonal) << 0.4f;
        QTest::newRow("8") << 8 << int(FilterStainedGlassEngine::Octagonal) << 0.3f;
        QTest::newRow("5") << 5 << int(FilterStainedGlassEngine::Random) << 0.3f;
        QTest::newRow("0") << 0 << int(FilterStainedGlassEngine::Random) << 0.3f;
    }
    void gridTypesAndJitter()
    {
        QFETCH(int, number);
        QFETCH(int, type);
        QFETCH(float, randomness);
        FilterStainedGlassEngine engine;
        engine.setGridNum(number);
        QCOMPARE(int(engine.gridType()), type);
        engine.setRandom(true);
        QCOMPARE(engine.randomness(), randomness);
        engine.setRandom(false);
        QCOMPARE(engine.randomness(), 0.0f);
    }

    // Randomize off, grid "4", radius 16 on a 960-pixel photo: square cells of 16
    // pixels in the colour under their centre, one dark line between neighbours.
    void squareGrid()
    {
        const QImage src = glassOpaque(960, 960, 21);
        FilterGlassWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, glassStained(4, false, 16));
        for (int cy = 0; cy < 6; ++cy)
            for (int cx = 0; cx < 60; cx += 7) {
                const QRgb colour = src.pixel(16 * cx + 8, 16 * cy + 8);
                for (int y = 2; y <= 14; ++y)
                    for (int x = 2; x <= 14; ++x)
                        QCOMPARE(out.pixel(16 * cx + x, 16 * cy + y), colour);
                // The line between this cell and the one to its left.
                if (cx > 0)
                    QCOMPARE(out.pixel(16 * cx, 16 * cy + 8), 0xff000000u);
            }
        QCOMPARE(KernelHarness::firstDifference(out, KernelHarness::runWorker(worker, src, glassStained(4, false, 16))),
                 QString());
    }

    // Grid "6": even columns have their points on the cell rows' edges, odd
    // columns half a cell lower.
    void hexagonalColumns()
    {
        const QImage src = glassOpaque(960, 960, 22);
        FilterGlassWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, glassStained(6, false, 16));
        for (int cx = 0; cx < 58; ++cx)
            for (int cy = 1; cy < 9; ++cy) {
                const int px = 16 * cx + 12;
                const int py = 16 * cy + (cx % 2 ? 8 : 0);
                QCOMPARE(out.pixel(px, py), src.pixel(px, py));
            }
        QCOMPARE(KernelHarness::firstDifference(out, KernelHarness::runWorker(worker, src, glassStained(6, false, 16))),
                 QString());
    }

    // Radius 1 on 100 x 100 still gives cells of 5 pixels; an image smaller than
    // a cell still has one lattice row and column.
    void smallestCells()
    {
        QCOMPARE(FilterGlassWorker::cellSize(1, QSize(100, 100)), 5.0f);
        QCOMPARE(FilterGlassWorker::cellSize(50, QSize(1920, 3000)), 100.0f);
        const QImage src = glassOpaque(100, 100, 23);
        FilterGlassWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, glassStained(4, false, 1));
        for (int cell = 0; cell < 20; ++cell) {
            // Centre 5c + 2.5: the source pixel 5c + 2 of both axes.
            QCOMPARE(out.pixel(5 * cell + 2, 5 * cell + 2), src.pixel(5 * cell + 2, 5 * cell + 2));
            if (cell > 0)
                QCOMPARE(out.pixel(5 * cell, 5 * cell + 2), 0xff000000u);
        }

        FilterStainedGlassEngine engine;
        engine.setCellSize(16);
        engine.initRandomTable(10, 6);
        QCOMPARE(engine.columns(), 1);
        QCOMPARE(engine.rows(), 1);
        const QImage tiny = glassOpaque(10, 6, 24);
        const QImage small = KernelHarness::runWorker(worker, tiny, glassStained(8, true, 100));
        QCOMPARE(small.size(), tiny.size());
        QVERIFY(glassPremultiplied(small));
    }

    // The result keeps the cells' alpha and no channel exceeds it, with leading
    // and with cells fading into their neighbours, on every grid.
    void alphaKept()
    {
        QImage half(200, 120, QImage::Format_ARGB32_Premultiplied);
        const QImage random = KernelHarness::randomPremultiplied(200, 120, 25);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb p = random.pixel(x, y);
                half.setPixel(x, y, qRgba(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2, 128));
            }
        FilterGlassWorker worker;
        for (int number : {3, 4, 6, 8, 7})
            for (bool border : {true, false}) {
                QVariantMap action = glassStained(number, true, 20);
                action["border"] = border;
                const QImage out = KernelHarness::runWorker(worker, half, action);
                for (QRgb p : KernelHarness::pixelsOf(out))
                    QCOMPARE(qAlpha(p), 128);
                QVERIFY(glassPremultiplied(out));
                QVERIFY(glassPremultiplied(KernelHarness::runWorker(worker, random, action)));
            }
    }

    // Frosted glass: the "Glass" kernel with the noise cell and radius scaled by
    // the shorter side over 960.
    void frostedScale()
    {
        const QImage src = KernelHarness::randomPremultiplied(480, 300, 26);
        FilterGlassWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, {{"type", 0}, {"radius", 40.0}});
        FilterWorkerController controller(3);
        const double scale = 300 / 960.0;
        const QImage expected = KernelHarness::run(controller, "Glass", KernelHarness::Bands::Rows, src,
                                                   {{"factor", scale}, {"radius", scale * 40}});
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
        QVERIFY(!KernelHarness::firstDifference(out, src).isEmpty());
    }

    void storedValuesAreBounded()
    {
        FilterGlassWorker worker;
        const QVariantMap bounded =
            worker.parameterSpec().bounded({{"type", 5}, {"radius", 0.0}, {"number", 12345}});
        QCOMPARE(bounded.value("type").toInt(), 1);
        QCOMPARE(bounded.value("radius").toDouble(), 1.0);
        QCOMPARE(bounded.value("number").toInt(), 12345);
        QCOMPARE(worker.parameterSpec().bounded({{"radius", 1e6}}).value("radius").toDouble(), 100.0);
    }
};

LV_TEST_CLASS(TstGlass)
#include "tst_glass.moc"
