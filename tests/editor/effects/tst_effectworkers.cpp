/*
 * Checks the crystallize worker and the two pencil workers on synthetic images whose right result
 * can be worked out without them. Crystallize is checked by replaying its random draws: the helper
 * and the worker share the process-wide rand sequence, so the expected seeds must be drawn just
 * before the worker runs. The pencil results are compared with a flat colour, or with the same
 * kernels run one after the other over the whole photo. A last test records which kernels a pencil
 * worker runs and what share of the progress each one gets.
 */
#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"
#include "ColorUtil.h"
#include "FilterColorPencilWorker.h"
#include "FilterCrystallizeWorker.h"
#include "FilterWatercolorPencilWorker.h"
#include "FilterWorkerRegistry.h"
#include "Lut.h"

#include <QSet>
#include <cstdlib>
#include <memory>

namespace {

// Every pixel names its own position: red x, green y.
QImage positionImage(const QSize &size)
{
    // A channel holds 0 to 255, so a position is unique only on images of at most 256 pixels a
    // side. Alpha 255 keeps premultiplying from changing the stored numbers, and the constant blue
    // 7 gives the tests a channel that must never move.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            KernelHarness::setAt(image, x, y, qRgba(x, y, 7, 255));
    }
    return image;
}

// The seed points the crystallize worker draws for cells of d pixels after
// srand(seed): x then y per cell, row by row.
QList<QPoint> crystalSeeds(const QSize &size, int d, unsigned seed)
{
    // The draws have to repeat the worker's exactly, in number and in order; one call more or less
    // would shift every later seed.
    std::srand(seed);
    QList<QPoint> seeds;
    // Rounding up gives the partly covered cells at the right and bottom a seed too: 100 x 30 at
    // 42 has 141 / 42 = 3 columns and 71 / 42 = 1 row. The third column starts at 84, so its seed
    // can lie as far out as 125, beyond the image.
    for (int i = 0; i < (size.height() + d - 1) / d; ++i) {
        for (int j = 0; j < (size.width() + d - 1) / d; ++j) {
            const int x = j * d + std::rand() % d;
            const int y = i * d + std::rand() % d;
            seeds << QPoint(x, y);
        }
    }
    // Seeding again rewinds the sequence, so that the worker's first draw equals the first one
    // made here. No other call of rand may come between this and the worker's run.
    std::srand(seed);
    return seeds;
}

// Packs a point into one number for the sets: (3, 5) becomes 3 x 65536 + 5 = 196613. Both
// coordinates must lie in 0 to 65535, so seeds are clamped, or known to be inside the image,
// before they come here.
quint32 crystalKey(int x, int y)
{
    return quint32(x) << 16 | quint32(y);
}

} // namespace

class TstEffectWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workersAreEnteredByClassName()
    {
        for (const char *name : {"FilterCrystallizeWorker", "FilterWatercolorPencilWorker", "FilterColorPencilWorker",
                                 "FilterNewsprintWorker", "FilterCannyEdgeWorker", "FilterEdgeWorker"}) {
            // pencilProgress creates its workers through the same names, so a name that yields
            // null here breaks that test as well.
            std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QString::fromLatin1(name)));
            QVERIFY2(worker, name);
        }
    }

    // The colours of the result are exactly the source colours at the seed points
    // of a grid of d-pixel cells (clamped into the image); every seed that lies in
    // the image shows, since its own pixel is nearest to it.
    void crystallizeCells_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVariant>("cellSize"); // invalid: absent
        QTest::addColumn<int>("d");
        // Values below 4 and an absent one all expect cells of 4 pixels, which makes 6 x 4 = 24
        // seeds on this size.
        QTest::newRow("0") << QSize(24, 16) << QVariant(0) << 4;
        QTest::newRow("-3") << QSize(24, 16) << QVariant(-3) << 4;
        QTest::newRow("3") << QSize(24, 16) << QVariant(3) << 4;
        QTest::newRow("absent") << QSize(24, 16) << QVariant() << 4;
        // A fractional size must become 42, not be cut to 41: 84 pixels hold two cells of 42, but
        // would need three of 41, and the draws would no longer match.
        QTest::newRow("41.67") << QSize(84, 84) << QVariant(41.67) << 42;
        QTest::newRow("100 x 30 at 42") << QSize(100, 30) << QVariant(42) << 42;
        // A single cell covers the image, and its seed may fall outside. The result is then one
        // colour, that of the clamped point.
        QTest::newRow("above both sides") << QSize(30, 20) << QVariant(100) << 100;
        QTest::newRow("7 on 1 x 1") << QSize(1, 1) << QVariant(7) << 7;
    }
    void crystallizeCells()
    {
        QFETCH(QSize, size);
        QFETCH(QVariant, cellSize);
        QFETCH(int, d);
        QVariantMap parameters;
        if (cellSize.isValid())
            parameters.insert("cellSize", cellSize);
        // Must stay ahead of the worker's run, since it leaves the sequence rewound for it.
        const QList<QPoint> seeds = crystalSeeds(size, d, 4711);
        FilterWorkerControllerHolder holder(3);
        FilterCrystallizeWorker worker;
        const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, positionImage(size), parameters);
        QCOMPARE(f.image.size(), size);
        QSet<quint32> shown;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = KernelHarness::at(f.image, x, y);
                QCOMPARE(qBlue(p), 7);
                shown.insert(crystalKey(qRed(p), qGreen(p)));
            }
        }
        QSet<quint32> clamped;
        for (const QPoint &s : seeds) {
            // A seed outside the image takes its colour from the nearest border pixel: on 100 x
            // 30, a seed at (110, 35) reads (99, 29).
            const QPoint c(qBound(0, s.x(), size.width() - 1), qBound(0, s.y(), size.height() - 1));
            clamped.insert(crystalKey(c.x(), c.y()));
            // Only seeds inside the image are required to show. One outside can be farther from
            // every pixel than its neighbours are and so own none.
            if (c == s)
                QVERIFY2(shown.contains(crystalKey(s.x(), s.y())), qPrintable(QStringLiteral("seed %1,%2").arg(s.x()).arg(s.y())));
        }
        // For sets, contains asks whether shown is a subset: no colour may appear that belongs to
        // no seed. Equality would be too strict because of the hidden outside seeds.
        QVERIFY(clamped.contains(shown));
        if (d >= size.width() && d >= size.height())
            QCOMPARE(shown.size(), 1);
    }

    // There is no srand between the two runs, so the second goes on in the sequence and draws
    // other points for its 48 cells. A worker that seeded itself with a constant would fail here.
    void crystallizeRunsDiffer()
    {
        FilterWorkerControllerHolder holder(2);
        FilterCrystallizeWorker worker;
        const QImage src = positionImage(QSize(64, 48));
        const QImage a = WorkerHarness::process(holder, &worker, src, {{"cellSize", 8}}).image;
        const QImage b = WorkerHarness::process(holder, &worker, src, {{"cellSize", 8}}).image;
        QVERIFY(!a.isNull());
        QVERIFY(a != b);
    }

    // On one opaque grey the edge image is white, so the result is the overlay of
    // white at 60 + amount x 40 / 100 percent.
    void watercolorPencilOnFlatGrey_data()
    {
        QTest::addColumn<int>("grey");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("expected");
        // Overlaying white doubles a dark base, 100 to about 200, and takes a light one, 200, to
        // 255. At amount 0 only 60 percent of that step is made: about 160, and 200 + 0.6 x 55 =
        // 233. The comparison is exact, so 199 and 159 pin the rounding as well.
        QTest::newRow("100 at 100") << 100 << 100 << 199;
        QTest::newRow("100 at 0") << 100 << 0 << 159;
        QTest::newRow("200 at 100") << 200 << 100 << 255;
        QTest::newRow("200 at 0") << 200 << 0 << 233;
    }
    void watercolorPencilOnFlatGrey()
    {
        QFETCH(int, grey);
        QFETCH(int, amount);
        QFETCH(int, expected);
        FilterWorkerControllerHolder holder(3);
        FilterWatercolorPencilWorker worker;
        const QImage out = WorkerHarness::process(holder, &worker, WorkerHarness::grey(13, 9, grey),
                                                  {{"amount", amount}}).image;
        // Compares the border pixels too, so the edge kernel must not see an edge where the image
        // ends.
        QCOMPARE(out, WorkerHarness::grey(13, 9, expected));
    }

    // Without an amount the erosion keeps the negative as it is, and an opaque
    // colour dodged by its own negative is white.
    void colorPencilWithoutAmountIsWhite()
    {
        // Raising alpha to 255 keeps the pixels valid, as a premultiplied channel never exceeds
        // its alpha. For a channel of 80 the negative is 175, and the dodge gives 80 x 255 / (255
        // - 175) = 255.
        QImage src = KernelHarness::randomPremultiplied(29, 17, 5);
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x)
                KernelHarness::setAt(src, x, y, KernelHarness::at(src, x, y) | 0xff000000u);
        }
        FilterWorkerControllerHolder holder(3);
        FilterColorPencilWorker worker;
        QCOMPARE(WorkerHarness::process(holder, &worker, src, {}).image, WorkerHarness::grey(29, 17, 255));
        // A wider stroke leaves colour where the photo is not flat.
        QVERIFY(WorkerHarness::process(holder, &worker, src, {{"amount", 30}}).image != WorkerHarness::grey(29, 17, 255));
    }

    // The colour pencil goes through the photo in strips of rows: on sizes of one
    // and of several strips, at every window (the copy of amount 0, the widest of
    // 100) and thread count, its pixels are those of the negative, the erosion and
    // the dodge each run over the whole photo.
    void colorPencilMatchesTheWholePhotoChain_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("threads");
        QTest::newRow("23 x 777, amount 30, 3 threads") << QSize(23, 777) << true << 30 << 3;
        QTest::newRow("23 x 777 translucent, amount 30, 8 threads") << QSize(23, 777) << false << 30 << 8;
        QTest::newRow("23 x 777, amount 100, 1 thread") << QSize(23, 777) << true << 100 << 1;
        // The window is (amount + 10) / 10, here 6.5, so this row covers a fractional kernel size;
        // amounts 0, 30 and 100 give 1, 4 and 11.
        QTest::newRow("23 x 777, amount 55, 8 threads") << QSize(23, 777) << true << 55 << 8;
        QTest::newRow("31 x 513, amount 0, 3 threads") << QSize(31, 513) << true << 0 << 3;
        QTest::newRow("1 x 600, amount 30, 3 threads") << QSize(1, 600) << true << 30 << 3;
        QTest::newRow("300 x 1025, amount 100, 8 threads") << QSize(300, 1025) << false << 100 << 8;
        QTest::newRow("41 x 255, amount 30, 3 threads") << QSize(41, 255) << true << 30 << 3;
        // The window of 11 is taller than the photo, and there are more threads than rows.
        QTest::newRow("17 x 3, amount 100, 8 threads") << QSize(17, 3) << true << 100 << 8;
    }
    void colorPencilMatchesTheWholePhotoChain()
    {
        QFETCH(QSize, size);
        QFETCH(bool, opaque);
        QFETCH(int, amount);
        QFETCH(int, threads);
        QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 17);
        if (opaque) {
            for (int y = 0; y < src.height(); ++y) {
                for (int x = 0; x < src.width(); ++x)
                    KernelHarness::setAt(src, x, y, KernelHarness::at(src, x, y) | 0xff000000u);
            }
        }
        FilterWorkerController controller(threads);
        // The kernels receive the table, and later the eroded image, by address, so both must
        // outlive the runs that read them.
        Lut negative;
        negative.setNegative();
        const QImage inverted = KernelHarness::run(controller, "Lut", KernelHarness::Bands::Rows, src,
                                                   {{"lutRgb", bandAddress(&negative)}});
        const QImage eroded = KernelHarness::run(controller, "ErodeFloat", KernelHarness::Bands::Rows, inverted,
                                                 {{"kernelSize", (amount + 10) / 10.0}});
        // The photo is the base and the eroded negative the layer on top; swapping them would give
        // another picture, since dodge is not symmetric.
        const QImage whole = KernelHarness::run(
            controller, "Blend", KernelHarness::Bands::Rows, src,
            {{"pattern", bandAddress(&eroded)},
             {"blendMode", ColorUtil::idOfBlendMode(ColorUtil::BlendColorDodge)},
             {"alpha", 100}});
        FilterColorPencilWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, {{"amount", amount}}, threads);
        QCOMPARE(out.size(), size);
        QCOMPARE(KernelHarness::firstDifference(out, whole), QString());
    }

    void pencilProgress_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QStringList>("ranges");
        // The ranges are listed in running order, each starting where the one before ends, so
        // progress rises to 100 without a gap or a step back.
        QTest::newRow("watercolour") << "FilterWatercolorPencilWorker"
                                     << QStringList{"SobelEdge 0-50", "Blend 50-100"};
        QTest::newRow("colour") << "FilterColorPencilWorker"
                                << QStringList{"Lut 0-20", "ErodeFloat 20-80", "Blend 80-100"};
    }
    void pencilProgress()
    {
        QFETCH(QString, worker);
        QFETCH(QStringList, ranges);
        // Declared before the worker, so it is in place both when the worker is created and when
        // it runs, and is destroyed after it.
        ColorFixtures::KernelRecorder recorder({"SobelEdge", "Blend", "Lut", "ErodeFloat"});
        std::unique_ptr<FilterWorker> w(FilterWorkerRegistry::create(worker));
        FilterWorkerControllerHolder holder(2);
        const WorkerHarness::Finished f =
            WorkerHarness::process(holder, w.get(), KernelHarness::randomPremultiplied(20, 12, 9), {{"amount", 50}});
        QVERIFY(!f.image.isNull());
        QCOMPARE(recorder.ranges(), ranges);
    }
};

LV_TEST_CLASS(TstEffectWorkers)
#include "tst_effectworkers.moc"
