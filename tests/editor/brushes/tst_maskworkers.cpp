// The cut-out brush worker (re-softening a stroke's area of a soft mask), the soft
// copy of a whole mask, and the patch worker (one "InpaintPatch" step over a
// number of items).
#include "BrushMaskSoftening.h"
#include "ColorUtil.h"
#include "FilterCutoutBrushWorker.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterInpaintPatchWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QImage maskOf(const QSize &size, int value)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(uint(value));
    return mask;
}

// A sharp mask: 0 left of column edge, 255 from it on.
QImage sharpEdge(const QSize &size, int edge)
{
    QImage mask = maskOf(size, 255);
    for (int y = 0; y < size.height(); ++y)
        memset(mask.scanLine(y), 0, size_t(qBound(0, edge, size.width())));
    return mask;
}

template <typename Worker>
struct MaskRun
{
    FilterWorkerController controller{2};
    std::unique_ptr<FilterWorker> worker;
    explicit MaskRun(const char *name) : worker(FilterWorkerRegistry::create(QLatin1String(name)))
    {
        if (worker)
            worker->setController(&controller);
    }
    ~MaskRun()
    {
        if (worker)
            worker->setController(nullptr);
    }
};

// The rectangle of pixels where two masks differ; null when none does.
QRect changedArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.constScanLine(y)[x] != b.constScanLine(y)[x])
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class TstMaskWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The soft mask starts as the sharp one: what changes is the blurred edge, only
    // inside the stroke's rectangle grown by the radius, clipped to the mask.
    void cutoutStroke_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("stroke");
        QTest::addColumn<int>("radius");
        QTest::newRow("400 x 300") << QSize(400, 300) << QRect(150, 100, 30, 20) << 1;
        QTest::newRow("2000 x 1500") << QSize(2000, 1500) << QRect(150, 100, 30, 20) << 4;
        QTest::newRow("at the corner") << QSize(400, 300) << QRect(-10, -10, 25, 25) << 1;
    }
    void cutoutStroke()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, stroke);
        QFETCH(int, radius);
        QCOMPARE(FilterCutoutFloodfillWorker::maskBlurRadius(size), radius);
        MaskRun<FilterCutoutBrushWorker> run("FilterCutoutBrushWorker");
        QVERIFY(run.worker);
        // A vertical edge through the stroke's middle, and one far right of it.
        const int edge = qMax(stroke.center().x(), 2);
        QImage mask = sharpEdge(size, edge);
        for (int y = 0; y < size.height(); ++y)
            mask.scanLine(y)[size.width() - 20] = 0;
        QImage soft = mask.copy();
        const QImage before = soft.copy();
        const QImage none = run.worker->processImage(
            run.worker->prepareSourceImage(mask),
            {{"maskRect", stroke}, {"blurImage", QVariant::fromValue(static_cast<void *>(&soft))}}, 0, 100);
        QVERIFY(none.isNull());
        const QRect inner = stroke.adjusted(-radius, -radius, radius, radius) & mask.rect();
        const QRect changed = changedArea(before, soft);
        QVERIFY(!changed.isNull());
        QVERIFY2(inner.contains(changed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())));
        // The whole height of the inner rectangle is re-softened: the blur saw the
        // rows above and below it (from the outer margin), so its top and bottom
        // rows change like the middle ones.
        QCOMPARE(changed.top(), inner.top());
        QCOMPARE(changed.bottom(), inner.bottom());
        // Right of the edge the ramp is about a radius wide; left of it stays 0.
        const int y = inner.center().y();
        QCOMPARE(int(soft.constScanLine(y)[edge - 1]), 0);
        QVERIFY(soft.constScanLine(y)[edge] < 255);
        QCOMPARE(int(soft.constScanLine(y)[edge + radius + 1]), 255);
    }

    void cutoutNothingToDo()
    {
        MaskRun<FilterCutoutBrushWorker> run("FilterCutoutBrushWorker");
        QVERIFY(run.worker);
        const QImage mask = sharpEdge(QSize(50, 40), 20);
        QImage soft = maskOf(mask.size(), 99);
        const QVariant softPointer = QVariant::fromValue(static_cast<void *>(&soft));
        // Null mask, no soft mask, and a stroke off the mask.
        run.worker->processImage(QImage(), {{"maskRect", QRect(10, 10, 10, 10)}, {"blurImage", softPointer}}, 0, 100);
        run.worker->processImage(mask, {{"maskRect", QRect(10, 10, 10, 10)}}, 0, 100);
        run.worker->processImage(mask, {{"maskRect", QRect(80, 10, 10, 10)}, {"blurImage", softPointer}}, 0, 100);
        QCOMPARE(soft, maskOf(mask.size(), 99));
    }

    // The soft copy of a mask is the kernel's blur of the whole mask, byte for
    // byte, whether tiles are filled from their one value or blurred in cells of
    // their own: odd sizes with partial tiles at the right and bottom, mixed tiles
    // at the mask's corners (edges repeated), edges just beyond a tile (inside its
    // margin), uniform areas of 0, 255 and a middle value, a noisy tile, and noise
    // over most tiles (the whole mask to the kernel).
    void softCopyIsTheWholeBlur_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("noisy");
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("table");
        // Large enough that most tiles are uniform.
        for (const QSize &size : {QSize(1031, 617), QSize(643, 1029)}) {
            for (float radius : {1.0f, 2.5f, 4.0f}) {
                for (int table : {0, 1, 2}) {
                    const QString name =
                        QStringLiteral("%1 x %2, R %3, table %4").arg(size.width()).arg(size.height()).arg(radius).arg(table);
                    QTest::newRow(qPrintable(name)) << size << false << radius << table;
                }
            }
        }
        QTest::newRow("noise everywhere, R 3") << QSize(331, 203) << true << 3.0f << 1;
        QTest::newRow("R 20: beyond the tiles' margins") << QSize(643, 1029) << false << 20.0f << 1;
    }
    void softCopyIsTheWholeBlur()
    {
        QFETCH(QSize, size);
        QFETCH(bool, noisy);
        QFETCH(float, radius);
        QFETCH(int, table);
        uchar inverted[256];
        for (int i = 0; i < 256; ++i)
            inverted[i] = uchar(255 - i);
        const uchar *lut = table == 0 ? nullptr : table == 1 ? FilterCutoutFloodfillWorker::maskBlurLut() : inverted;
        QImage mask = maskOf(size, 255);
        quint32 random = 5;
        auto next = [&random] {
            random = random * 1664525u + 1013904223u;
            return int(random >> 24);
        };
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = mask.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                if (noisy && next() < 200)
                    line[x] = uchar(next());
                else if (x < 70 && y < 66)
                    line[x] = 0; // the top-left tile and a little beyond it
                else if (y >= 128 && y < 400 && x >= 200 && x < 330)
                    line[x] = 77; // from a tile boundary on
                else if ((x == 129 && y < 300) || (x == size.width() - 1 && y > size.height() - 5))
                    line[x] = 0; // one column right of a tile boundary; the last pixels
            }
        }
        // A noisy tile, and a dot in the bottom-right partial tile.
        for (int y = 70; y < 120; ++y)
            for (int x = 10; x < 60; ++x)
                mask.scanLine(y)[x] = uchar(next());
        mask.scanLine(size.height() - 3)[size.width() - 3] = 9;

        MaskRun<FilterCutoutBrushWorker> run("FilterCutoutBrushWorker");
        QVERIFY(run.worker);
        const QImage soft = BrushMaskSoftening::soften(*run.worker, mask, radius, lut, 0, 100);
        QImage whole(size, QImage::Format_Alpha8);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BlurAlpha8");
        req.setImages(mask, whole);
        run.worker->runThreadWorkerYX(&req, {{"radius", double(radius)}, {"lut", bandAddress(lut)}}, true, 0, 100);
        QCOMPARE(soft.size(), size);
        QCOMPARE(soft.format(), QImage::Format_Alpha8);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (soft.constScanLine(y)[x] != whole.constScanLine(y)[x])
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3 not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(soft.constScanLine(y)[x])
                                         .arg(whole.constScanLine(y)[x])));
    }

    // The patch worker hands its parameters to the kernel: the "rgb2lab" step over
    // the rows of a photo gives the L*a*b* planes of its pixels.
    void patchStep()
    {
        MaskRun<FilterInpaintPatchWorker> run("FilterInpaintPatchWorker");
        QVERIFY(run.worker);
        QImage photo(7, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                photo.setPixel(x, y, qRgb(30 * x, 40 * y, 200 - 20 * x));
        const int plane = 7 * 5;
        std::vector<float> lab(size_t(3 * plane), -1.0f);
        const QVariantMap keys{{"func", "rgb2lab"},
                               {"dst", QVariant::fromValue(static_cast<void *>(lab.data()))},
                               {"num", 4}};
        const QImage out = run.worker->processImage(run.worker->prepareSourceImage(photo), keys, 0, 100);
        QVERIFY(out.isNull());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                float L, a, b;
                const QRgb p = photo.pixel(x, y);
                ColorUtil::RgbToLab(qRed(p), qGreen(p), qBlue(p), L, a, b);
                const int i = y * 7 + x;
                // Four items: the first four rows only.
                if (y < 4) {
                    QVERIFY(qAbs(lab[size_t(i)] - L) < 1e-3f);
                    QVERIFY(qAbs(lab[size_t(plane + i)] - a) < 1e-3f);
                    QVERIFY(qAbs(lab[size_t(2 * plane + i)] - b) < 1e-3f);
                } else {
                    QCOMPARE(lab[size_t(i)], -1.0f);
                }
            }
        // No items, no work.
        std::fill(lab.begin(), lab.end(), -1.0f);
        QVariantMap none = keys;
        none.remove("num");
        run.worker->processImage(photo, none, 0, 100);
        QCOMPARE(lab[0], -1.0f);
    }
};

LV_TEST_CLASS(TstMaskWorkers)
#include "tst_maskworkers.moc"
