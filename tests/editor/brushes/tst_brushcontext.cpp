// The working context of a brush: brush size, blocks, the blend through the mask,
// stroke rasterisation and merging, and replays of the stroke list.
#include "BrushDoubles.h"

#include "EditorBrushEngineContext.h"
#include "EditorBrushStroke.h"
#include "KernelShortcuts.h"
#include "LvTest.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <memory>

using namespace BrushTest;

namespace {

struct ContextFixture
{
    explicit ContextFixture(const QSize &size = QSize(300, 200), const QSize &block = QSize())
        : brush(0x0b, block)
    {
        context.setBrush(&brush);
        context.setSourceImage(photo(size));
    }
    // Rasterises and merges one stroke along path, as the engine does.
    void paintStroke(const QPainterPath &path, double radius, int hardness, bool isPlus = true)
    {
        context.setBrushRadius(radius);
        context.setBrushHardness(hardness);
        context.startStroke();
        const QRect rect = context.updatePathImage(path, &controller, 0, 100).toAlignedRect();
        context.addStrokeSegment(path, rect);
        context.updateStrokeImage(rect);
        context.updateImage(isPlus);
        context.endStroke(isPlus);
    }
    FilterBrush brush;
    EditorBrushEngineContext context;
    FilterWorkerController controller{2};
};

QPainterPath line(const QPointF &from, const QPointF &to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// Rows of column x whose mask value is at least min.
int coveredRows(const QImage &mask, int x, int min)
{
    int rows = 0;
    for (int y = 0; y < mask.height(); ++y)
        rows += mask.constScanLine(y)[x] >= min ? 1 : 0;
    return rows;
}

// A premultiplied picture of random pixels, the same for the same seed.
QImage randomPremultiplied(const QSize &size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = random.bounded(256);
            line[x] = qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    }
    return image;
}

// The blend of one pixel as written down: each channel src x (1 - w) + flt x w,
// halves up, at most 255, the colour at most the new alpha.
QRgb referenceBlend(QRgb src, QRgb flt, int mask, int opacity, bool adaptive)
{
    const double a = adaptive ? qAlpha(flt) / 255.0 : 1.0;
    const double w = double(mask * opacity) * a / 255.0 / 100.0;
    if (w == 0.0)
        return src;
    if (w >= 1.0)
        return flt;
    auto mix = [w](int s, int f) { return qMin(255, int(std::floor(s * (1.0 - w) + f * w + 0.5))); };
    const int alpha = mix(qAlpha(src), qAlpha(flt));
    return qRgba(qMin(alpha, mix(qRed(src), qRed(flt))), qMin(alpha, mix(qGreen(src), qGreen(flt))),
                 qMin(alpha, mix(qBlue(src), qBlue(flt))), alpha);
}

} // namespace

class TstBrushContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brushSizeFollowsRadiusAndHardness_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("hardness");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<double>("softness");
        QTest::newRow("hard") << 10.0 << 100 << 20 << 0.0;
        QTest::newRow("soft") << 10.0 << 0 << 10 << 10.0;
        QTest::newRow("half") << 10.0 << 50 << 15 << 5.0;
        QTest::newRow("no radius") << 0.0 << 100 << 1 << 0.0;
    }
    void brushSizeFollowsRadiusAndHardness()
    {
        QFETCH(double, radius);
        QFETCH(int, hardness);
        QFETCH(int, penWidth);
        QFETCH(double, softness);
        ContextFixture f;
        f.context.setBrushRadius(radius);
        f.context.setBrushHardness(hardness);
        double pen = -1;
        double soft = -1;
        f.context.calcBrushSize(&pen, &soft);
        QCOMPARE(int(2 * pen), penWidth);
        QCOMPARE(soft, softness);
    }

    void hardStrokeCoversItsWidthAndSoftStrokeSpreads()
    {
        ContextFixture hard;
        hard.paintStroke(line(QPointF(50, 100), QPointF(250, 100)), 10, 100);
        const QImage hardMask = hard.context.maskImage();
        // A pen 20 wide: about 20 rows full, nothing a few rows further out.
        QVERIFY(qAbs(coveredRows(hardMask, 150, 200) - 20) <= 1);
        QVERIFY(coveredRows(hardMask, 150, 1) <= coveredRows(hardMask, 150, 200) + 2);

        ContextFixture soft;
        soft.paintStroke(line(QPointF(50, 100), QPointF(250, 100)), 10, 0);
        const QImage softMask = soft.context.maskImage();
        // Half the width, blurred by the radius: a ramp wider than the hard pen.
        QVERIFY(coveredRows(softMask, 150, 1) > 20);
        QVERIFY(coveredRows(softMask, 150, 250) < 12);
        QCOMPARE(int(softMask.constScanLine(160)[150]), 0);
        QCOMPARE(soft.context.strokeCount(), 1);
        QVERIFY(soft.context.strokeRect().contains(QRect(50, 95, 200, 10)));
    }

    void subtractingErasesOnlyWhereItCovers()
    {
        ContextFixture f;
        f.paintStroke(line(QPointF(40, 40), QPointF(40, 41)), 5, 100, false);
        QCOMPARE(coveredRows(f.context.maskImage(), 40, 1), 0);
        f.paintStroke(line(QPointF(20, 100), QPointF(280, 100)), 8, 100, true);
        f.paintStroke(line(QPointF(150, 60), QPointF(150, 140)), 4, 100, false);
        const QImage mask = f.context.maskImage();
        QCOMPARE(int(mask.constScanLine(100)[150]), 0);
        QCOMPARE(int(mask.constScanLine(100)[100]), 255);
    }

    // The merge of a soft stroke into a mask of any values, in one, three and eight
    // bands of rows at odd sizes, adding and subtracting, against the pixel rule:
    // uncovered pixels keep their value, covered ones keep m x (255 - s) / 255
    // halves up, plus s when adding; outside the stroke's rectangle nothing moves.
    void mergeMatchesThePixelRule_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("isPlus");
        const QList<QPair<const char *, QSize>> sizes{{"one band", QSize(301, 257)},
                                                      {"three bands", QSize(971, 887)},
                                                      {"eight bands", QSize(1451, 1483)}};
        for (const auto &size : sizes) {
            QTest::addRow("%s, adding", size.first) << size.second << true;
            QTest::addRow("%s, subtracting", size.first) << size.second << false;
        }
    }
    void mergeMatchesThePixelRule()
    {
        QFETCH(QSize, size);
        QFETCH(bool, isPlus);
        ContextFixture f(size);
        QImage &mask = *f.context.maskImagePtr();
        QRandomGenerator random(23);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int kind = random.bounded(4);
                mask.scanLine(y)[x] = uchar(kind == 0 ? 0 : kind == 1 ? 255 : random.bounded(256));
            }
        const QImage before = mask.copy();
        f.context.setBrushRadius(size.height() / 9.0);
        f.context.setBrushHardness(30);
        f.context.startStroke();
        // Corner to corner and across: the stroke's rectangle takes nearly the whole
        // picture, its soft edges every coverage.
        const QList<QPainterPath> segments{line(QPointF(2, 3), QPointF(size.width() - 3, size.height() - 2)),
                                           line(QPointF(size.width() - 5, 4), QPointF(6, size.height() - 7)),
                                           line(QPointF(0, size.height() / 2.0), QPointF(size.width(), size.height() / 2.0))};
        for (const QPainterPath &segment : segments) {
            const QRect rect = f.context.updatePathImage(segment, &f.controller, 0, 100).toAlignedRect();
            f.context.addStrokeSegment(segment, rect);
            f.context.updateStrokeImage(rect);
        }
        const QImage stroke = f.context.strokeImage();
        const QRect area = f.context.currentStrokeRect();
        QVERIFY(area.width() * area.height() > size.width() * size.height() * 9 / 10);
        f.context.updateImage(isPlus);
        int wrong = 0;
        int covered = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int m = before.constScanLine(y)[x];
                const int sv = area.contains(x, y) ? stroke.constScanLine(y)[x] : 0;
                int want = m;
                if (sv != 0) {
                    const int kept = (m * (255 - sv) + 127) / 255;
                    want = isPlus ? sv + kept : kept;
                    ++covered;
                }
                wrong += mask.constScanLine(y)[x] != want ? 1 : 0;
            }
        QVERIFY(covered > size.width() * size.height() / 20);
        QCOMPARE(wrong, 0);
    }

    void blocksTileTheImage_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("block");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("2 x 2") << QSize(1000, 600) << QSize(512, 512)
                               << QList<QRect>{QRect(0, 0, 512, 512), QRect(512, 0, 488, 512), QRect(0, 512, 512, 88),
                                               QRect(512, 512, 488, 88)};
        QTest::newRow("larger than the image") << QSize(300, 200) << QSize(512, 512)
                                               << QList<QRect>{QRect(0, 0, 300, 200)};
        QTest::newRow("no blocks") << QSize(300, 200) << QSize(0, 0) << QList<QRect>{};
    }
    void blocksTileTheImage()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, block);
        QFETCH(QList<QRect>, rects);
        ContextFixture f(image, block);
        QCOMPARE(f.context.blockCount(), rects.size());
        for (int i = 0; i < rects.size(); ++i)
            QCOMPARE(f.context.blockRect(i), rects.at(i));
    }

    void blockListHoldsCoveredUnfilteredBlocksInsideTheImage()
    {
        ContextFixture f(QSize(1000, 600), QSize(512, 512));
        f.paintStroke(line(QPointF(400, 300), QPointF(700, 300)), 6, 100);
        // The rectangle reaches beyond the image; the bottom blocks have no coverage.
        QCOMPARE(f.context.blockIndexList(QRect(-50, -50, 2000, 2000)), (QList<int>{0, 1}));
        f.context.updateFilterImageBlock(0, QImage(), QRect());
        QVERIFY(f.context.blockFiltered(0));
        QCOMPARE(f.context.blockIndexList(QRect(0, 0, 1000, 600)), (QList<int>{1}));
        f.context.prepareRefresh();
        QCOMPARE(f.context.blockIndexList(QRect(0, 0, 1000, 600)), (QList<int>{0, 1}));
    }

    // The block list against every block tested byte by byte: odd image and block
    // sizes, a few covered pixels each alone in its block, on a block's first or
    // last byte, inside the asked rectangle or only in the part of its block
    // outside it, and a filtered block left out.
    void blockListMatchesAByteByByteSearch_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("block");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("odd blocks") << QSize(1031, 777) << QSize(251, 193) << QRect(100, 150, 700, 400);
        QTest::newRow("one column of blocks") << QSize(333, 1001) << QSize(512, 97) << QRect(-20, 90, 400, 613);
        QTest::newRow("rectangle past the image") << QSize(517, 389) << QSize(64, 64) << QRect(-100, -7, 1000, 1000);
    }
    void blockListMatchesAByteByByteSearch()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, block);
        QFETCH(QRect, rect);
        ContextFixture f(size, block);
        QImage &mask = *f.context.maskImagePtr();
        QRandomGenerator random(17);
        QList<QPoint> covered;
        for (int i = 0; i < f.context.blockCount(); ++i) {
            const QRect b = f.context.blockRect(i);
            const int kind = random.bounded(5);
            if (kind == 0)
                covered << b.topLeft();
            else if (kind == 1)
                covered << b.bottomRight();
            else if (kind == 2)
                covered << QPoint(b.x() + random.bounded(b.width()), b.y() + random.bounded(b.height()));
        }
        for (const QPoint &p : covered)
            mask.scanLine(p.y())[p.x()] = uchar(1 + random.bounded(255));
        // One block filtered already: covered, yet not listed.
        const int filtered = f.context.blockCount() / 2;
        mask.scanLine(f.context.blockRect(filtered).y())[f.context.blockRect(filtered).x()] = 9;
        f.context.updateFilterImageBlock(filtered, QImage(), QRect());
        QList<int> expected;
        const QRect area = rect & QRect(QPoint(0, 0), size);
        for (int i = 0; i < f.context.blockCount(); ++i) {
            const QRect b = f.context.blockRect(i);
            if (i == filtered || !b.intersects(area))
                continue;
            bool any = false;
            for (int y = b.top(); y <= b.bottom() && !any; ++y)
                for (int x = b.left(); x <= b.right() && !any; ++x)
                    any = mask.constScanLine(y)[x] != 0;
            if (any)
                expected << i;
        }
        // The case holds a listed block covered only outside the rectangle, unless
        // the rectangle takes the whole image.
        bool outsideOnly = false;
        for (int i : expected) {
            bool inside = false;
            for (const QPoint &p : covered)
                inside = inside || (f.context.blockRect(i).contains(p) && area.contains(p));
            outsideOnly = outsideOnly || !inside;
        }
        QVERIFY(outsideOnly || area == QRect(QPoint(0, 0), size));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(f.context.blockIndexList(rect), expected);
    }

    void blendMixesSourceAndFilterByTheMask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<QRgb>("filter");
        QTest::addColumn<QRgb>("result");
        QTest::newRow("full cover") << 255 << 100 << false << QRgb(0xffffffff) << QRgb(0xffffffff);
        QTest::newRow("no cover") << 0 << 100 << false << QRgb(0xffffffff) << QRgb(0xff000000);
        QTest::newRow("half cover") << 128 << 100 << false << QRgb(0xffffffff) << QRgb(0xff808080);
        QTest::newRow("half opacity") << 255 << 50 << false << QRgb(0xffffffff) << QRgb(0xff808080);
        QTest::newRow("transparent filter, adaptive") << 255 << 100 << true << QRgb(0) << QRgb(0xff000000);
        QTest::newRow("transparent filter") << 255 << 100 << false << QRgb(0) << QRgb(0);
        // A filter pixel whose red lies above its alpha: the mix's red is held at its alpha.
        QTest::newRow("filter colour above its alpha") << 128 << 100 << false << QRgb(0x00ff0000) << QRgb(0x7f7f0000);
    }
    void blendMixesSourceAndFilterByTheMask()
    {
        QFETCH(int, mask);
        QFETCH(int, opacity);
        QFETCH(bool, adaptive);
        QFETCH(QRgb, filter);
        QFETCH(QRgb, result);
        FilterBrush brush(0x0b, QSize());
        EditorBrushEngineContext context;
        context.setBrush(&brush);
        context.setSourceImage(photo(QSize(4, 4), 0xff000000u));
        context.maskImagePtr()->fill(mask);
        context.filterImagePtr()->fill(filter);
        // The AVX2 rows and the portable ones.
        for (bool avx2 : {true, false}) {
            KernelShortcuts::setAvx2(avx2);
            context.updateResultImage(QRect(1, 1, 2, 2), opacity, adaptive);
            KernelShortcuts::setAvx2(true);
            QCOMPARE(context.resultImage().pixel(1, 1), result);
            QCOMPARE(context.resultImage().pixel(2, 2), result);
            // Outside the rectangle the result stays the source.
            QCOMPARE(context.resultImage().pixel(0, 0), QRgb(0xff000000));
            QCOMPARE(context.resultImage().pixel(3, 3), QRgb(0xff000000));
        }
    }

    // The blend of pictures split into one, three, four and eight bands of rows, at
    // odd sizes and offsets, in AVX2 rows and portable ones, against the pixel rule
    // row by row, with an opacity
    // below and at full (where a full mask takes the filter as it is); the caller's
    // picture and the source stay as they were, and so does the result outside the
    // rectangle.
    void bandedBlendMatchesThePixelRule_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<bool>("adaptive");
        const QList<QPair<const char *, QSize>> sizes{{"one band", QSize(301, 257)},
                                                      {"three bands", QSize(971, 887)},
                                                      {"four bands", QSize(1031, 1237)},
                                                      {"eight bands", QSize(1451, 1483)}};
        for (const auto &size : sizes) {
            for (int opacity : {73, 100}) {
                QTest::addRow("%s, opacity %d, mask alone", size.first, opacity) << size.second << opacity << false;
                QTest::addRow("%s, opacity %d, filter alpha", size.first, opacity) << size.second << opacity << true;
            }
        }
    }
    void bandedBlendMatchesThePixelRule()
    {
        QFETCH(QSize, size);
        QFETCH(int, opacity);
        QFETCH(bool, adaptive);
        const QImage picture = randomPremultiplied(size, 7);
        const QImage before = picture.copy();
        FilterBrush brush(0x0b, QSize(509, 253));
        EditorBrushEngineContext context;
        context.setBrush(&brush);
        context.setSourceImage(picture);
        const QImage filter = randomPremultiplied(size, 11);
        // The filter image written block by block, as filter jobs place theirs.
        for (int i = 0; i < context.blockCount(); ++i) {
            const QRect block = context.blockRect(i);
            context.updateFilterImageBlock(i, filter.copy(block), block);
        }
        QRandomGenerator random(13);
        QImage &mask = *context.maskImagePtr();
        // A quarter uncovered, a quarter fully covered, the rest anywhere between.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int kind = random.bounded(4);
                mask.scanLine(y)[x] = uchar(kind == 0 ? 0 : kind == 1 ? 255 : random.bounded(256));
            }
        const QRect rect(3, 5, size.width() - 10, size.height() - 8);
        // The AVX2 rows and the portable ones, each blending the same rectangle again.
        for (bool avx2 : {true, false}) {
            KernelShortcuts::setAvx2(avx2);
            context.updateResultImage(rect, opacity, adaptive);
            KernelShortcuts::setAvx2(true);

            QCOMPARE(context.filterImage(), filter);
            const QImage result = context.resultImage();
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb src = picture.pixel(x, y);
                    const QRgb want = rect.contains(x, y) ? referenceBlend(src, filter.pixel(x, y),
                                                                           mask.constScanLine(y)[x], opacity, adaptive)
                                                          : src;
                    wrong += result.pixel(x, y) != want ? 1 : 0;
                }
            }
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 wrong, AVX2 %2").arg(wrong).arg(avx2)));
        }
        QCOMPARE(picture, before);
        QCOMPARE(context.sourceImage(), before);
    }

    // Blocks placed one by one, and one placed without pixels (a filter job that
    // gave none), leave the filter image the source elsewhere: the blend reads
    // that wherever the mask reaches, also into blocks never placed; the whole
    // image reads back so, after another brush's block map too; a reset gives the
    // source again.
    void filterImageOfPlacedBlocksIsTheSourceElsewhere_data()
    {
        QTest::addColumn<QList<int>>("placed");
        QTest::addColumn<int>("withoutPixels");
        QTest::addColumn<bool>("readFirst");
        // Each its own pictures: a buffer an earlier case left holds none of them.
        QTest::addColumn<quint32>("seed");
        QTest::newRow("one block") << QList<int>{4} << -1 << false << 21u;
        QTest::newRow("scattered, one without pixels") << QList<int>{0, 7, 9, 14} << 7 << false << 31u;
        QTest::newRow("read back between blocks") << QList<int>{2, 3, 10} << 3 << true << 41u;
        QTest::newRow("none placed, one without pixels") << QList<int>{} << 5 << false << 51u;
    }
    void filterImageOfPlacedBlocksIsTheSourceElsewhere()
    {
        QFETCH(QList<int>, placed);
        QFETCH(int, withoutPixels);
        QFETCH(bool, readFirst);
        QFETCH(quint32, seed);
        const QSize size(1031, 1237);
        const QImage picture = randomPremultiplied(size, seed);
        const QImage filter = randomPremultiplied(size, seed + 2);
        FilterBrush brush(0x0b, QSize(509, 253));
        EditorBrushEngineContext context;
        context.setBrush(&brush);
        context.setSourceImage(picture);
        QImage expected = picture.copy();
        auto place = [&](int i, bool pixels) {
            const QRect block = context.blockRect(i);
            context.updateFilterImageBlock(i, pixels ? filter.copy(block) : QImage(), block);
            if (pixels)
                for (int y = block.top(); y <= block.bottom(); ++y)
                    std::memcpy(expected.scanLine(y) + block.x() * 4, filter.constScanLine(y) + block.x() * 4,
                                size_t(block.width()) * 4);
            QVERIFY(context.blockFiltered(i));
        };
        for (int k = 0; k < placed.size(); ++k) {
            place(placed.at(k), placed.at(k) != withoutPixels);
            if (readFirst && k == 0)
                QCOMPARE(context.filterImage(), expected);
        }
        if (withoutPixels >= 0 && !placed.contains(withoutPixels))
            place(withoutPixels, false);
        // Mask everywhere, placed or not.
        QRandomGenerator random(seed + 4);
        QImage &mask = *context.maskImagePtr();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mask.scanLine(y)[x] = uchar(random.bounded(256));
        const QRect rect(1, 300, 1029, 700);
        context.updateResultImage(rect, 81, true);
        const QImage result = context.resultImage();
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb src = picture.pixel(x, y);
                const QRgb want = rect.contains(x, y)
                                      ? referenceBlend(src, expected.pixel(x, y), mask.constScanLine(y)[x], 81, true)
                                      : src;
                wrong += result.pixel(x, y) != want ? 1 : 0;
            }
        QCOMPARE(wrong, 0);
        QCOMPARE(context.filterImage(), expected);
        // Another brush's blocks: the filter image stays what it was.
        FilterBrush other(0x0b, QSize(300, 300));
        EditorBrushEngineContext second;
        second.setBrush(&brush);
        second.setSourceImage(picture);
        for (int i : placed)
            if (i != withoutPixels)
                second.updateFilterImageBlock(i, filter.copy(second.blockRect(i)), second.blockRect(i));
        second.setBrush(&other);
        QCOMPARE(second.filterImage(), expected);
        context.reset();
        QCOMPARE(context.filterImage(), picture);
        QCOMPARE(context.sourceImage(), picture);
    }

    // A stroke on a new source of the same size (the masks of the one before kept,
    // its own strokes on them) gives the mask and stroke image of a fresh context,
    // and its result, its copy of the source taken beside the filtering or at the
    // blend, is the source with the blend inside the stroke: at sizes whose copy and
    // blend run in one, three and eight bands of rows, and a different size after.
    // A pixel written to the result while the copy runs stays.
    void strokeOnANewSourceMatchesAFreshContext_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("firstSize");
        QTest::addColumn<bool>("copyBeside");
        QTest::addColumn<bool>("writeBetween");
        QTest::newRow("one band") << QSize(301, 257) << QSize(301, 257) << false << false;
        QTest::newRow("one band, copy beside") << QSize(301, 257) << QSize(301, 257) << true << false;
        QTest::newRow("three bands, copy beside") << QSize(971, 887) << QSize(971, 887) << true << false;
        QTest::newRow("eight bands") << QSize(1451, 1483) << QSize(1451, 1483) << false << false;
        QTest::newRow("eight bands, copy beside") << QSize(1451, 1483) << QSize(1451, 1483) << true << false;
        QTest::newRow("after another size") << QSize(971, 887) << QSize(301, 257) << true << false;
        QTest::newRow("result written during the copy") << QSize(971, 887) << QSize(971, 887) << true << true;
    }
    void strokeOnANewSourceMatchesAFreshContext()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, firstSize);
        QFETCH(bool, copyBeside);
        QFETCH(bool, writeBetween);
        const QImage picture = randomPremultiplied(size, 61);
        // Far from the last stroke.
        const QPoint corner(size.width() - 1, size.height() - 1);
        const QRgb written = 0x80402010u;
        const QImage before = picture.copy();
        const QImage filter = randomPremultiplied(size, 67);
        const QSize blocks(size.width() / 3 + 1, size.height() / 2 + 1);
        FilterWorkerController controller{2};
        auto stroke = [&](EditorBrushEngineContext &context, const QPainterPath &path, double radius, int hardness,
                          const QImage &flt, bool beside, bool write = false) {
            context.setBrushRadius(radius);
            context.setBrushHardness(hardness);
            context.startStroke();
            const QRect drawn = context.updatePathImage(path, &controller, 0, 100).toAlignedRect();
            context.addStrokeSegment(path, drawn);
            context.updateStrokeImage(drawn);
            context.updateImage(true);
            const QRect rect = context.endStroke(true);
            if (beside)
                context.beginResultCopy();
            if (write)
                context.resultImagePtr()->setPixel(corner, written);
            for (int i : context.blockIndexList(rect))
                context.updateFilterImageBlock(i, flt.copy(context.blockRect(i)), context.blockRect(i));
            context.updateResultImage(rect, 87, false);
            return rect;
        };
        const QPainterPath second = line(QPointF(size.width() * 0.1, size.height() * 0.7),
                                         QPointF(size.width() * 0.9, size.height() * 0.2));

        FilterBrush brush(0x0b, blocks);
        EditorBrushEngineContext used;
        used.setBrush(&brush);
        used.setSourceImage(randomPremultiplied(firstSize, 71));
        // Strokes over most of the first picture, the later one reaching its corners.
        stroke(used, line(QPointF(0, firstSize.height() / 2), QPointF(firstSize.width(), firstSize.height() / 2)),
               firstSize.height() / 3.0, 40, randomPremultiplied(firstSize, 73), copyBeside);
        stroke(used, line(QPointF(0, 0), QPointF(firstSize.width(), firstSize.height())), 30, 0,
               randomPremultiplied(firstSize, 79), !copyBeside);
        // The masks of a picture of the same size are cleared where they are, not
        // copied. (Of a picture of another size they are new: the allocator may give
        // them the freed masks' addresses, so nothing is asserted of those.)
        const uchar *maskBits = used.maskImage().constBits();
        const uchar *strokeBits = used.strokeImage().constBits();
        used.setSourceImage(picture);
        if (size == firstSize) {
            QCOMPARE(used.maskImage().constBits(), maskBits);
            QCOMPARE(used.strokeImage().constBits(), strokeBits);
        }
        const QRect rect = stroke(used, second, 25, 20, filter, copyBeside, writeBetween);

        EditorBrushEngineContext fresh;
        fresh.setBrush(&brush);
        fresh.setSourceImage(picture);
        stroke(fresh, second, 25, 20, filter, false, writeBetween);

        QCOMPARE(used.maskImage(), fresh.maskImage());
        QCOMPARE(used.strokeImage(), fresh.strokeImage());
        const QImage mask = used.maskImage();
        const QImage result = used.resultImage();
        QVERIFY(result.constBits() != picture.constBits());
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb src = writeBetween && QPoint(x, y) == corner ? written : picture.pixel(x, y);
                const QRgb want = rect.contains(x, y)
                                      ? referenceBlend(src, filter.pixel(x, y), mask.constScanLine(y)[x], 87, false)
                                      : src;
                wrong += result.pixel(x, y) != want ? 1 : 0;
            }
        QCOMPARE(wrong, 0);
        QVERIFY(!rect.contains(corner));
        QCOMPARE(result, fresh.resultImage());
        QCOMPARE(picture, before);
    }

    // Strokes clear what earlier ones wrote to the stroke and path images: a stroke
    // drawn after others, soft edges reaching into their area, gives the stroke
    // image it gives on a fresh context, and a reset leaves nothing behind.
    void aStrokeStartsFromEmptyStrokeImages()
    {
        ContextFixture fresh;
        ContextFixture used;
        used.paintStroke(line(QPointF(20, 50), QPointF(120, 50)), 20, 0);
        used.paintStroke(line(QPointF(100, 150), QPointF(250, 150)), 12, 30, false);
        const QPainterPath next = line(QPointF(160, 0), QPointF(160, 199));
        for (ContextFixture *f : {&fresh, &used}) {
            f->context.setBrushRadius(20);
            f->context.setBrushHardness(0);
            f->context.startStroke();
            const QRect rect = f->context.updatePathImage(next, &f->controller, 0, 100).toAlignedRect();
            f->context.addStrokeSegment(next, rect);
            f->context.updateStrokeImage(rect);
        }
        QCOMPARE(used.context.strokeImage(), fresh.context.strokeImage());
        used.context.reset();
        QImage empty(used.context.strokeImage().size(), QImage::Format_Alpha8);
        empty.fill(0);
        QCOMPARE(used.context.strokeImage(), empty);
    }

    void sourceIsKeptPremultiplied()
    {
        FilterBrush brush(0x0b, QSize());
        EditorBrushEngineContext context;
        context.setBrush(&brush);
        QImage straight(2, 2, QImage::Format_ARGB32);
        straight.fill(qRgba(200, 100, 50, 128));
        context.setSourceImage(straight);
        QCOMPARE(context.sourceImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(context.resultImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(context.maskImage().format(), QImage::Format_Alpha8);
    }

    void replaysRebuildTheMaskAndMoveStrokes()
    {
        ContextFixture f;
        const QList<QPainterPath> paths{line(QPointF(30, 30), QPointF(100, 30)), line(QPointF(30, 100), QPointF(100, 100)),
                                        line(QPointF(30, 170), QPointF(100, 170))};
        for (const QPainterPath &path : paths)
            f.paintStroke(path, 5, 100);

        // A full replay hands the strokes out oldest first, with their progress ranges.
        f.context.replayBeginAll();
        QCOMPARE(coveredRows(f.context.maskImage(), 60, 1), 0);
        QPainterPath path;
        bool isPlus = false;
        QVERIFY(f.context.replay(path, isPlus));
        QCOMPARE(path, paths.at(0));
        QVERIFY(f.context.replay(path, isPlus));
        QCOMPARE(path, paths.at(1));
        int start = -1;
        int end = -1;
        f.context.replayProgressRange(start, end);
        QCOMPARE(start, 33);
        QCOMPARE(end, 66);
        QVERIFY(f.context.replay(path, isPlus));
        QVERIFY(!f.context.replay(path, isPlus));
        f.context.replayEnd();

        // Undo-all moves every stroke to the redo list; redo brings the first back first.
        QVERIFY(f.context.replayBeginUndoAll());
        QCOMPARE(f.context.strokeCount(), 0);
        QCOMPARE(f.context.redoStrokeCount(), 3);
        QVERIFY(f.context.replayBeginRedo());
        QCOMPARE(EditorBrushStroke::fromVariant(f.context.brushStrokeList().first()).path, paths.at(0));
        QCOMPARE(f.context.strokeCount(), 1);
        QCOMPARE(f.context.redoStrokeCount(), 2);
        f.context.removeLastStroke();
        f.context.removeLastStroke();
        QCOMPARE(f.context.strokeCount(), 0);
        QCOMPARE(f.context.redoStrokeCount(), 2);
    }
};

LV_TEST_CLASS(TstBrushContext)
#include "tst_brushcontext.moc"
