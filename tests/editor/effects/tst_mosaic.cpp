// Mosaic: cell sizes from the shorter side, edge cells, transparency, the lean
// of the two diagonal patterns and bounded stored values.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterMosaicWorker.h"
#include "FilterWorkerController.h"

namespace {

bool mosaicPremultiplied(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image)) {
        const int a = qAlpha(p);
        if (qRed(p) > a || qGreen(p) > a || qBlue(p) > a)
            return false;
    }
    return true;
}

// The columns of row y where the colour changes from the pixel before.
QList<int> mosaicSteps(const QImage &image, int y)
{
    QList<int> steps;
    for (int x = 1; x < image.width(); ++x)
        if (image.pixel(x, y) != image.pixel(x - 1, y))
            steps << x;
    return steps;
}

// A horizontal ramp: every column its own colour, every row alike.
QImage mosaicRamp(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x % 256, (x * 7) % 256, 255 - x % 256, 255));
    return image;
}

} // namespace

class TstMosaic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("cell");
        QTest::newRow("4000 x 3000 at 50") << QSize(4000, 3000) << 50 << 120;
        QTest::newRow("4000 x 3000 at 1") << QSize(4000, 3000) << 1 << 2;
        QTest::newRow("4000 x 3000 at 100") << QSize(4000, 3000) << 100 << 240;
        QTest::newRow("960 x 1280 at 50") << QSize(960, 1280) << 50 << 38;
        QTest::newRow("shorter side 24") << QSize(24, 5000) << 100 << 1;
    }
    void cellSizes()
    {
        QFETCH(QSize, size);
        QFETCH(int, amount);
        QFETCH(int, cell);
        QCOMPARE(FilterMosaicWorker::cellSize(amount, size), cell);
    }

    // Cells of one pixel give the photo back.
    void tinyPhotoUnchanged()
    {
        const QImage src = KernelHarness::randomPremultiplied(24, 40, 31);
        FilterMosaicWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, {{"type", 0}, {"amount", 50.0}});
        QCOMPARE(KernelHarness::firstDifference(out, src), QString());
    }

    // Every cell is the integer average of its pixels inside the photo, colours
    // held within the average alpha; the last column and row are smaller cells.
    void cellAverages()
    {
        const QImage src = KernelHarness::randomPremultiplied(10, 7, 32);
        FilterMosaicWorker worker;
        FilterWorkerController controller(3);
        worker.setController(&controller);
        const QImage out = worker.mosaicImage(src, {}, 4, 0, 0, 100);
        worker.setController(nullptr);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) {
                const int x0 = x / 4 * 4;
                const int y0 = y / 4 * 4;
                int n = 0, a = 0, r = 0, g = 0, b = 0;
                for (int v = y0; v < qMin(y0 + 4, 7); ++v)
                    for (int u = x0; u < qMin(x0 + 4, 10); ++u) {
                        const QRgb p = src.pixel(u, v);
                        a += qAlpha(p);
                        r += qRed(p);
                        g += qGreen(p);
                        b += qBlue(p);
                        ++n;
                    }
                const int alpha = a / n;
                QCOMPARE(out.pixel(x, y), qRgba(qMin(r / n, alpha), qMin(g / n, alpha), qMin(b / n, alpha), alpha));
            }
    }

    // A half-transparent photo keeps every colour within its alpha, in all four
    // patterns, and the same action gives the same picture.
    void transparencyKept()
    {
        const QImage src = KernelHarness::randomPremultiplied(230, 170, 33);
        FilterMosaicWorker worker;
        for (int type = 0; type < 4; ++type) {
            const QVariantMap action{{"type", type}, {"amount", 60.0}};
            const QImage out = KernelHarness::runWorker(worker, src, action);
            QVERIFY(mosaicPremultiplied(out));
            QCOMPARE(KernelHarness::firstDifference(out, KernelHarness::runWorker(worker, src, action)), QString());
        }
    }

    // Pattern #2 leans one pixel a row and repeats every c rows; #3 leans half as
    // steeply and repeats every 2c rows.
    void leanPeriods()
    {
        const QImage src = mosaicRamp(400, 200);
        FilterMosaicWorker worker;
        const int c = FilterMosaicWorker::cellSize(50, src.size());
        QCOMPARE(c, 8);
        const QImage steep = KernelHarness::runWorker(worker, src, {{"type", 1}, {"amount", 50.0}});
        const QImage flat = KernelHarness::runWorker(worker, src, {{"type", 2}, {"amount", 50.0}});
        int flatDiffersAfterC = 0;
        for (int y = 3; y < 100; y += 5) {
            QCOMPARE(mosaicSteps(steep, y), mosaicSteps(steep, y + c));
            QVERIFY(mosaicSteps(steep, y) != mosaicSteps(steep, y + 1));
            QCOMPARE(mosaicSteps(flat, y), mosaicSteps(flat, y + 2 * c));
            // The two leans mirror each other, so a few rows look alike c apart.
            flatDiffersAfterC += mosaicSteps(flat, y) != mosaicSteps(flat, y + c);
        }
        QVERIFY(flatDiffersAfterC > 10);
        // The square pattern does not lean at all.
        const QImage square = KernelHarness::runWorker(worker, src, {{"type", 0}, {"amount", 50.0}});
        for (int y = 1; y < 100; ++y)
            QCOMPARE(mosaicSteps(square, y), mosaicSteps(square, 0));
    }

    void storedValuesAreBounded()
    {
        FilterMosaicWorker worker;
        const QVariantMap bounded = worker.parameterSpec().bounded({{"type", 9}, {"amount", 0.0}});
        QCOMPARE(bounded.value("type").toInt(), 3);
        QCOMPARE(bounded.value("amount").toDouble(), 1.0);
        QCOMPARE(worker.parameterSpec().bounded({{"type", -2}}).value("type").toInt(), 0);
        // A type no panel sends leaves the photo as it was.
        const QImage src = KernelHarness::randomPremultiplied(50, 40, 34);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, src, {{"type", 9}, {"amount", 50.0}}), src),
                 QString());
    }
};

LV_TEST_CLASS(TstMosaic)
#include "tst_mosaic.moc"
