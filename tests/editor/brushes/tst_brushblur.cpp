// The mask softener of the brushes: its tone table, what it passes through, and
// that it softens a hard edge into a steep ramp.
#include "FilterBrushBlurWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"
#include "PatchKernelSpy.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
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

QImage runBlur(const QImage &image, const QVariantMap &parameters, int threads = 2)
{
    FilterWorkerController controller(threads);
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterBrushBlurWorker")));
    if (!worker)
        return QImage();
    worker->setController(&controller);
    const QImage prepared = worker->prepareSourceImage(image);
    const QImage out = worker->processImage(prepared, parameters, 0, 100);
    worker->setController(nullptr);
    return out;
}

QImage runBlur(const QImage &image, double radius, int threads = 2)
{
    return runBlur(image, {{"radius", radius}}, threads);
}

// A mask of soft blobs and hard strokes over zero, the same for the same seed.
QImage strokedMask(const QSize &size, quint32 seed)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    QRandomGenerator random(seed);
    for (int i = 0; i < 12; ++i) {
        const int x0 = random.bounded(size.width());
        const int y0 = random.bounded(size.height());
        const int w = 1 + random.bounded(qMax(1, size.width() / 3));
        const int h = 1 + random.bounded(qMax(1, size.height() / 3));
        for (int y = y0; y < qMin(size.height(), y0 + h); ++y)
            for (int x = x0; x < qMin(size.width(), x0 + w); ++x)
                mask.scanLine(y)[x] = uchar(i % 2 ? 255 : random.bounded(256));
    }
    return mask;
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

    // The soft mask on three and eight threads is the one thread's, byte for byte,
    // at odd sizes: masks a few blocks of lanes high or wide and one of a single
    // line, with a radius beyond and within the tiled reach. Each pass's bands are
    // whole blocks of the kernel's lanes but the last, tile the lines, and are as
    // many as the blocks up to the thread count.
    void softMaskIsTheSameOnAnyThreadCount_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("radius");
        QTest::newRow("stroke piece, radius 60") << QSize(1307, 301) << 60.0;
        QTest::newRow("tall, radius 60") << QSize(133, 1021) << 60.0;
        QTest::newRow("few lines, radius 7.5") << QSize(517, 37) << 7.5;
        QTest::newRow("one line, radius 3") << QSize(203, 1) << 3.0;
    }
    void softMaskIsTheSameOnAnyThreadCount()
    {
        QFETCH(QSize, size);
        QFETCH(double, radius);
        const QImage mask = strokedMask(size, quint32(size.width() * 7 + size.height()));
        const QImage one = runBlur(mask, radius, 1);
        QCOMPARE(one.size(), size);
        for (int threads : {3, 8}) {
            QList<QPair<int, int>> rows;
            QList<QPair<int, int>> columns;
            std::unique_ptr<BrushTest::KernelSpy> spy = std::make_unique<BrushTest::KernelSpy>(
                QStringLiteral("BlurAlpha8"), [&](const QVariantMap &band) {
                    if (band.value("pass").toInt() == 1)
                        rows.append({band.value("startY").toInt(), band.value("endY").toInt()});
                    else
                        columns.append({band.value("startX").toInt(), band.value("endX").toInt()});
                });
            const QImage many = runBlur(mask, radius, threads);
            spy.reset();
            QCOMPARE(many, one);
            constexpr int lanes = 64;
            for (auto *pass : {&rows, &columns}) {
                if (pass->isEmpty())
                    continue;
                std::sort(pass->begin(), pass->end());
                // The lines of the mask, or of the atlas of its mixed tiles.
                const int lines = pass->last().second;
                QCOMPARE(pass->size(), qMin(threads, (lines + lanes - 1) / lanes));
                QCOMPARE(pass->first().first, 0);
                for (int i = 0; i + 1 < pass->size(); ++i) {
                    QCOMPARE(pass->at(i).second, pass->at(i + 1).first);
                    QCOMPARE((pass->at(i).second - pass->at(i).first) % lanes, 0);
                }
            }
        }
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
