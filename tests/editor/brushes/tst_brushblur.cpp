// The mask softener of the brushes: its tone table, what it passes through, and
// that it softens a hard edge into a steep ramp.
#include "FilterBrushBlurWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"
#include "PatchKernelSpy.h"

#include <QTest>

#include <cstring>

#include <memory>

namespace {

QImage hardEdge()
{
    QImage mask(64, 16, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 0; y < mask.height(); ++y)
        std::memset(mask.scanLine(y) + 32, 255, 32);
    return mask;
}

QImage runBlur(const QImage &image, const QVariantMap &parameters)
{
    FilterWorkerController controller(2);
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterBrushBlurWorker")));
    if (!worker)
        return QImage();
    worker->setController(&controller);
    const QImage prepared = worker->prepareSourceImage(image);
    const QImage out = worker->processImage(prepared, parameters, 0, 100);
    worker->setController(nullptr);
    return out;
}

QImage runBlur(const QImage &image, double radius)
{
    return runBlur(image, {{"radius", radius}});
}

} // namespace

class TstBrushBlur : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneTableIsAnSCurve()
    {
        const std::array<uchar, 256> table = FilterBrushBlurWorker::toneTable();
        const QList<QPair<int, int>> entries{{0, 0}, {64, 16}, {127, 126}, {128, 129}, {192, 240}, {255, 255}};
        for (const auto &entry : entries)
            QCOMPARE(int(table[size_t(entry.first)]), entry.second);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(table[size_t(255 - i)]), 255 - int(table[size_t(i)]));
    }

    void otherFormatsAndRadiusZeroPassThrough()
    {
        QImage colour(20, 10, QImage::Format_ARGB32);
        colour.fill(qRgba(10, 200, 30, 128));
        const QImage back = runBlur(colour, 6);
        QCOMPARE(back.format(), QImage::Format_ARGB32);
        QCOMPARE(back, colour);

        const QImage edge = hardEdge();
        const QImage same = runBlur(edge, 0);
        QCOMPARE(same.format(), QImage::Format_Alpha8);
        QCOMPARE(same, edge);
    }

    // No radius still runs the blur kernel, with radius 0 and the tone table,
    // which hands the mask back as it was.
    void noRadiusRunsTheKernelWithTheTable_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("radius 0") << QVariantMap{{"radius", 0.0}};
        QTest::newRow("negative") << QVariantMap{{"radius", -2.5}};
        QTest::newRow("missing") << QVariantMap{};
    }
    void noRadiusRunsTheKernelWithTheTable()
    {
        QFETCH(QVariantMap, parameters);
        int bands = 0;
        bool radiusZero = true;
        bool toneTable = true;
        const std::array<uchar, 256> table = FilterBrushBlurWorker::toneTable();
        BrushTest::KernelSpy spy(QStringLiteral("BlurAlpha8"), [&](const QVariantMap &band) {
            ++bands;
            radiusZero = radiusZero && band.value("radius").toDouble() <= 0.0;
            const auto *lut = static_cast<const uchar *>(band.value("lut").value<void *>());
            toneTable = toneTable && lut && std::memcmp(lut, table.data(), table.size()) == 0;
        });
        const QImage edge = hardEdge();
        const QImage same = runBlur(edge, parameters);
        QVERIFY(bands > 0);
        QVERIFY(radiusZero);
        QVERIFY(toneTable);
        QCOMPARE(same.format(), QImage::Format_Alpha8);
        QCOMPARE(same, edge);
    }

    void hardEdgeBecomesASteepRamp()
    {
        const QImage soft = runBlur(hardEdge(), 6);
        QCOMPARE(soft.format(), QImage::Format_Alpha8);
        QCOMPARE(soft.size(), QSize(64, 16));
        const uchar *row = soft.constScanLine(8);
        // Far from the edge the mask keeps its values; across it values rise steadily.
        QCOMPARE(int(row[2]), 0);
        QCOMPARE(int(row[61]), 255);
        QVERIFY(row[29] > 0 && row[29] < 128);
        QVERIFY(row[34] > 128 && row[34] < 255);
        for (int x = 1; x < 64; ++x)
            QVERIFY(row[x] >= row[x - 1]);
    }
};

LV_TEST_CLASS(TstBrushBlur)
#include "tst_brushblur.moc"
