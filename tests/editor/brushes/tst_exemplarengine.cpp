// The exemplar healing engine: marks, front, search box, mask range, scale choice,
// priorities on hand-worked fixtures, and the fills themselves.
#include "BrushInpaintExemplarEngine.h"
#include "FilterInpaintWorker.h"
#include "FilterWorker.h"
#include "FilterProcessor.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "KernelHarness.h"
#include "LvTest.h"

#include <cstring>

namespace {

const QRgb kExemplarHoleRed = qRgb(255, 0, 0);

// The colours come from qRgb with full alpha, so the premultiplied format stores them unchanged
// and the tests can compare pixels exactly.
QImage exemplarImage(int w, int h, const std::function<QRgb(int, int)> &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

// A hash of the coordinates, not a random generator: the same pixel has the same colour on each
// run, and unsigned overflow simply wraps. Neighbouring windows look unlike each other, which
// gives the matching a clear winner. Pixel (0, 0) hashes to 0 and is black.
QRgb exemplarNoise(int x, int y)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return qRgb(int(h & 255), int((h >> 8) & 255), int((h >> 16) & 255));
}

QImage exemplarMask(int w, int h, const QRect &hole)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    // A new QImage has undefined content, so it is cleared first. QRect::contains includes the
    // last row and column, and is false for each point of an empty rectangle, which then gives a
    // mask without a hole.
    mask.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (hole.contains(x, y))
                mask.scanLine(y)[x] = 255;
    return mask;
}

// The hole's pixels painted red, so that a pixel left unfilled shows.
QImage exemplarReddened(QImage image, const QImage &mask)
{
    // The image came in by value, and setPixel detaches it from the caller's copy, so the picture
    // kept as the truth does not turn red.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (mask.constScanLine(y)[x])
                image.setPixel(x, y, kExemplarHoleRed);
    return image;
}

// The caller's order of steps up to the source maps (computed on this thread).
void exemplarPrepare(BrushInpaintExemplarEngine &engine, const QImage &src, const QImage &mask, int radius = 0)
{
    // The margin has to be set before the first drawBoundary, which works out the search box from
    // it.
    engine.setMarginRate(0.5f);
    engine.brushRadius = radius;
    engine.prePare(src, &mask);
    engine.drawBoundary(false);
    // The mask range is laid out in cells counted from the search box, so it can only follow the
    // boundary step. Without a radius it is left out.
    if (radius > 0)
        engine.makeMaskRange();
    engine.drawBoundaryMark(false);
    // The scale is judged from the box and the number of hole pixels, so both must be known by
    // now. An engine built with 0 may leave this step with scale 4, which is why scale() is read
    // again below.
    engine.checkScale();
    engine.drawBoundary(true);
    if (engine.scale() > 1)
        engine.drawBoundaryMark(true);
    engine.drawSource();
    // The request gives progress 0 to 5 to the source map, so the fill starts counting at 5.
    engine.progressStart = 5;
}

QImage exemplarFill(const QImage &src, const QImage &mask, int scale = 1, int radius = 0,
                    FilterWorker *worker = nullptr)
{
    BrushInpaintExemplarEngine engine(scale);
    exemplarPrepare(engine, src, mask, radius);
    // The result starts as a copy of the source. If the engine gives up or has nothing to fill,
    // the caller gets the source picture back, which several tests rely on.
    QImage result = src.copy();
    engine.run(worker, src, result);
    return result;
}

// Pixels outside the mask that differ between a and b, and red pixels left inside.
int exemplarOutsideChanges(const QImage &a, const QImage &b, const QImage &mask)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!mask.constScanLine(y)[x] && a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

int exemplarRedLeft(const QImage &image, const QImage &mask)
{
    // Only the exact hole colour counts. A test picture must not hold that red outside the mask,
    // or a correct fill could copy it and be counted as a gap.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (mask.constScanLine(y)[x] && image.pixel(x, y) == kExemplarHoleRed)
                ++n;
    return n;
}

// Its one purpose is to carry a controller into run(), so that the engine can see a cancelled
// request. The abort test does not use its processImage.
class ExemplarIdleWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
};

} // namespace

// The first tests stop the engine after a few steps and read its state; the later ones prepare it
// in full and check the filled picture. The engine's arrays are row-major, so pixel (x, y) is at y
// * width + x.
class TstExemplarEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksAndFrontTouchingBorder()
    {
        // Hole columns 0..3, rows 2..5 of a 10 × 8 image: the left column lies on the border.
        const QImage src = exemplarImage(10, 8, exemplarNoise);
        const QImage mask = exemplarMask(10, 8, QRect(0, 2, 4, 4));
        BrushInpaintExemplarEngine engine(1);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        engine.drawBoundaryMark(false);
        const ExemplarVar &v = engine.fullVar();
        // Marks are 0 for known pixels, 254 for the front of the hole and 255 for its interior. A
        // hole pixel on the image border belongs to the front even where its neighbours inside the
        // image are hole pixels too.
        auto mark = [&](int x, int y) { return int(v.marks[size_t(y * 10 + x)]); };
        QCOMPARE(v.holeTotal, 16);
        QCOMPARE(mark(5, 5), 0);
        QCOMPARE(mark(0, 3), 254); // border pixel of the hole
        QCOMPARE(mark(3, 3), 254); // next to a known pixel
        QCOMPARE(mark(1, 2), 254);
        QCOMPARE(mark(1, 3), 255); // interior
        QCOMPARE(mark(2, 4), 255);
        // Confidence starts at 0 in the hole and 1 on known pixels.
        QCOMPARE(v.confidence[size_t(3 * 10 + 1)], 0.f);
        QCOMPARE(v.confidence[size_t(0)], 1.f);
        QCOMPARE(v.left, 0);
        QCOMPARE(v.right, 3);
        QCOMPARE(v.top, 2);
        QCOMPARE(v.bottom, 5);
    }

    void searchBoxOfWideHole()
    {
        const QImage src = exemplarImage(300, 40, exemplarNoise);
        const QImage mask = exemplarMask(300, 40, QRect(100, 10, 100, 10));
        BrushInpaintExemplarEngine engine(1);
        engine.setMarginRate(0.5f);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        const ExemplarVar &v = engine.fullVar();
        // Across, the hole spans 199 - 100 = 99: 100 - 49.5 - 7 = 43.5 gives 43, and a span of 206
        // ends at 43 + 206 - 1 = 248. The span is laid from the left or top edge after that edge
        // is clamped, so the box is not symmetrical around the hole.
        QCOMPARE(v.boxLeft, 43);
        QCOMPARE(v.boxRight, 248);
        QCOMPARE(v.boxTop, 0); // 10 - 4.5 - 7 is negative
        QCOMPARE(v.boxBottom, 25); // 0 + span 26 - 1
        QCOMPARE(v.searchRect, v.searchBox());
    }

    void maskRangeGrowsOneCellPerPass()
    {
        // Box 94..398 (m = 1): cells of 4 pixels from 94, hole cells 26..51 each way.
        const QImage src = exemplarImage(600, 600, [](int, int) { return qRgb(90, 90, 90); });
        const QImage mask = exemplarMask(600, 600, QRect(200, 200, 100, 100));
        BrushInpaintExemplarEngine engine(1);
        engine.setMarginRate(1.0f);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        // The range grows 20 passes out from the hole's cells. Cell 26 minus 20 is cell 6, which
        // starts at 94 + 6 * 4 = 118, so column 117 is already out. On the right, cell 51 + 20 =
        // 71 ends at column 381.
        engine.makeMaskRange();
        const ExemplarVar &v = engine.fullVar();
        QCOMPARE(v.boxLeft, 94);
        QVERIFY(!v.maskRange.empty());
        auto range = [&](int x, int y) { return int(v.maskRange[size_t(y * 600 + x)]); };
        QCOMPARE(range(250, 250), 255);
        QCOMPARE(range(118, 250), 255); // cell 6: 20 cells left of the hole
        QCOMPARE(range(117, 250), 0);
        QCOMPARE(range(381, 250), 255); // cell 71
        QCOMPARE(range(382, 250), 0);
        // Growth goes through cell sides, not corners, so a diagonal distance is the sum of both
        // directions. If corners counted, cell (15, 16) would be only 11 passes away and would be
        // set.
        QCOMPARE(range(158, 158), 255); // cell (16, 16): 10 + 10 steps from the hole
        QCOMPARE(range(154, 158), 0); // cell (15, 16): 21 steps
        QCOMPARE(range(50, 250), 0); // outside the box
    }

    void scaleChoice_data()
    {
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<int>("scale");
        // Both limits belong to the higher step: exactly 50 million gives 4 and exactly 30
        // thousand million gives 8. The cost needs 64 bits, since the upper limit does not fit in
        // an int.
        QTest::newRow("below") << qint64(49999999) << 0;
        QTest::newRow("at 50M") << qint64(50000000) << 4;
        QTest::newRow("just below 30G") << qint64(29999999999LL) << 4;
        QTest::newRow("30G") << qint64(30000000000LL) << 8;
    }
    void scaleChoice()
    {
        QFETCH(qint64, cost);
        QFETCH(int, scale);
        QCOMPARE(BrushInpaintExemplarEngine::scaleForCost(cost), scale);
    }

    void automaticScaleOnLargeHole()
    {
        // Box about 400 × 400 and 200 × 200 hole pixels: 6.4e9 chooses 4.
        const QImage src = exemplarImage(420, 420, exemplarNoise);
        const QImage mask = exemplarMask(420, 420, QRect(110, 110, 200, 200));
        // Scale 0 leaves the choice to the engine; the other tests that fill a hole pass 1 or 4 to
        // pin it.
        BrushInpaintExemplarEngine engine(0);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        QCOMPARE(engine.judgeScale(), 4);
        engine.checkScale();
        QCOMPARE(engine.scale(), 4);
        QCOMPARE(engine.getScaledImage().size(), QSize(105, 105));
        QMap<QString, QVariant> keys;
        QVERIFY(engine.getScaleDrawSourceParam(keys));
        // makeMaskRange was not called, so the key is left out rather than sent empty.
        QVERIFY(!keys.contains("maskRange"));
    }

    void brushRadius_data()
    {
        QTest::addColumn<int>("levelScale");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("expected");
        // The radius is divided by the level's scale and then held between 6 and 60. In the last
        // row 100 / 4 = 25 comes through whole; capping first would have given 60 / 4 = 15.
        QTest::newRow("small") << 1 << 3 << 6;
        QTest::newRow("large") << 1 << 500 << 60;
        QTest::newRow("scaled") << 4 << 100 << 25;
    }
    void brushRadius()
    {
        QFETCH(int, levelScale);
        QFETCH(int, radius);
        QFETCH(int, expected);
        ExemplarVar v;
        v.scale = levelScale;
        v.setBrushRadius(radius);
        QCOMPARE(v.brushRadius, expected);
    }

    void greyWeighsBlue()
    {
        const QImage src = exemplarImage(20, 20, [](int, int) { return qRgb(0, 0, 255); });
        const QImage mask = exemplarMask(20, 20, QRect(10, 10, 1, 1));
        BrushInpaintExemplarEngine engine(1);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        engine.fullVar().convert2Gray();
        // Pure blue keeps 9765 / 32767 of its value, about 76 of 255. Pixel (5, 5) must lie in the
        // search box, as the grey plane is filled only there.
        QCOMPARE(engine.fullVar().grey[size_t(5 * 20 + 5)], 9765.f * 255.f / 32767.f);
    }

    void onePixelHoleConfidenceAndDirection()
    {
        const QImage src = exemplarImage(20, 20, exemplarNoise);
        const QImage mask = exemplarMask(20, 20, QRect(10, 10, 1, 1));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        ExemplarVar &v = engine.fullVar();
        QCOMPARE(int(v.marks[size_t(10 * 20 + 10)]), 254);
        // Of the 49 pixels in the 7 × 7 window only the hole pixel itself has confidence 0.
        QCOMPARE(v.computeConfidence(10, 10), 48.f / 49.f);
        float ny = 0, nx = 0;
        v.getNorm(10, 10, ny, nx);
        // A lone front pixel has no front neighbours to take a direction from, so getNorm falls
        // back to the fixed unit vector (0.6, 0.8). The hand-worked priority below uses the same
        // pair.
        QCOMPARE(ny, 0.6f);
        QCOMPARE(nx, 0.8f);
    }

    void frontDirectionFromNeighbours()
    {
        // Front pixels (3, 2) and (5, 2) around (4, 3): (dy, dx) = (0, 2) -> (0, 1).
        const QImage src = exemplarImage(12, 12, exemplarNoise);
        const QImage mask = exemplarMask(12, 12, QRect(3, 2, 3, 1));
        BrushInpaintExemplarEngine engine(1);
        engine.prePare(src, &mask);
        engine.drawBoundary(false);
        engine.drawBoundaryMark(false);
        float ny = 0, nx = 0;
        engine.fullVar().getNorm(4, 3, ny, nx);
        QCOMPARE(ny, 0.f);
        QCOMPARE(nx, 1.f);
    }

    void priorityOfHandWorkedEdge()
    {
        // 9 × 9, black columns 0..4, white 5..8, hole (4, 4). Box columns and rows 0..6:
        // grey reads 0 from row and column 7 on. The largest gradient of the window is
        // at (5, 6): (gx, gy) = (127.5, -127.5); front direction (0.6, 0.8);
        // D = |-127.5 * 0.6 - 127.5 * 0.8| / 255 = 0.7, C = 48 / 49.
        const QImage src = exemplarImage(9, 9, [](int x, int) { return x <= 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); });
        const QImage mask = exemplarMask(9, 9, QRect(4, 4, 1, 1));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        ExemplarVar &v = engine.fullVar();
        // The left edge, 4 - 7, is clamped to 0, and a span of 8 ends at 7. The right and bottom
        // edges are exclusive when the box is walked, hence columns and rows 0..6.
        QCOMPARE(v.boxRight, 7);
        QCOMPARE(v.boxBottom, 7);
        v.convert2Gray();
        // The picture is white here, yet grey stays 0 because row 7 is outside the walked box.
        // This step from 255 to 0 is what gives gy = (0 - 255) / 2 = -127.5 at (5, 6).
        QCOMPARE(v.grey[size_t(7 * 9 + 5)], 0.f);
        QVERIFY(qAbs(v.computeData(4, 4) - 0.7f) < 1e-5f);
        // The priority is the product of confidence and data term, about 0.686 here. It needs the
        // grey plane, so convert2Gray has to come first.
        v.initPriority();
        QVERIFY(qAbs(v.priorities[size_t(4 * 9 + 4)] - 0.7f * 48.f / 49.f) < 1e-5f);
    }

    void sourceMapMatchesKernel_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one band") << 1;
        QTest::newRow("eight bands") << 8;
    }
    void sourceMapMatchesKernel()
    {
        QFETCH(int, threads);
        const QImage src = exemplarImage(60, 45, exemplarNoise);
        const QImage mask = exemplarMask(60, 45, QRect(22, 15, 12, 9));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        ExemplarVar &v = engine.fullVar();
        // This must be a copy, because the kernel writes into the engine's own array through the
        // addresses in keys.
        const std::vector<uchar> own = v.source;
        // Guards against a hollow match in which neither map marks a single usable source.
        QVERIFY(std::count(own.begin(), own.end(), 1) > 0);
        // Overwrites the engine's answer with a value unlike the 1 of a usable source, so a usable
        // pixel that a band fails to write shows up in the comparison.
        std::fill(v.source.begin(), v.source.end(), 7);
        QMap<QString, QVariant> keys;
        QVERIFY(engine.getDrawSourceParam(keys));
        keys.insert("func", "drawsource");
        FilterWorkerController controller(threads);
        KernelHarness::run(controller, QStringLiteral("Inpaint"), KernelHarness::Bands::Rows, src, keys);
        QVERIFY(std::equal(own.begin(), own.end() - 1, v.source.begin()));
    }

    void onePixelHoleFilledFromBestWindow()
    {
        const int w = 30, h = 30, cx = 15, cy = 15;
        const QImage src = exemplarImage(w, h, exemplarNoise);
        const QImage mask = exemplarMask(w, h, QRect(cx, cy, 1, 1));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        QImage result = src.copy();
        engine.run(nullptr, src, result);
        QCOMPARE(engine.fullVar().filledCount, 1);
        // The box is columns and rows cx - 7 .. cx - 1; the best window by brute force.
        qint64 best = -1;
        QRgb expected = 0;
        // The reference search repeats the engine's rules by hand. Of the 49 centres in the box,
        // the 9 in columns and rows 12..14 are skipped because their windows would contain the
        // hole pixel, which leaves 40. The windows reach no further than column and row 5, so no
        // bounds check is needed.
        for (int y = cy - 7; y <= cy - 1; ++y) {
            for (int x = cx - 7; x <= cx - 1; ++x) {
                if (qAbs(x - cx) <= 3 && qAbs(y - cy) <= 3)
                    continue;
                qint64 sum = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        // The centre is the unknown pixel, so it has no part in the sum.
                        if (!dx && !dy)
                            continue;
                        const QRgb a = src.pixel(cx + dx, cy + dy), b = src.pixel(x + dx, y + dy);
                        sum += (qRed(a) - qRed(b)) * (qRed(a) - qRed(b)) + (qGreen(a) - qGreen(b)) * (qGreen(a) - qGreen(b))
                               + (qBlue(a) - qBlue(b)) * (qBlue(a) - qBlue(b));
                    }
                // The strict comparison keeps the first of equal windows in row order, as the
                // engine does.
                if (best < 0 || sum < best) {
                    best = sum;
                    expected = src.pixel(x, y);
                }
            }
        }
        QCOMPARE(result.pixel(cx, cy), expected);
        QCOMPARE(exemplarOutsideChanges(result, src, mask), 0);
    }

    void requestReportsProgressToTheEnd()
    {
        const QImage src = exemplarImage(30, 30, exemplarNoise);
        FilterWorkerControllerHolder holder(3);
        FilterProcessor processor(&holder);
        QList<int> progress;
        QImage filled;
        bool done = false;
        QObject::connect(&processor, &FilterProcessor::progressChanged, [&](int v) { progress.append(v); });
        QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage image, ActionProperty, int) {
            filled = image;
            done = true;
        });
        // The whole request as the healing brush sends it: the source map through the
        // "Inpaint" kernel on the filter threads (progress 0 to 5), then the fill.
        FilterInpaintWorker worker;
        // The mask travels as an address inside the request's parameters, so it must stay alive
        // until the wait below has seen the request finish.
        const QImage mask = exemplarMask(30, 30, QRect(15, 15, 1, 1));
        processor.processImage(&worker, src,
                               ActionProperty(QStringLiteral("Inpaint"),
                                              {{QStringLiteral("type"), 0},
                                               {QStringLiteral("scale"), 1},
                                               {QStringLiteral("maskImage"), bandAddress(&mask)}}),
                               0, 0, 100);
        LvTest::waitFor([&] { return done; });
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        QCOMPARE(progress.count(100), 1); // one fill step
        // With one hole pixel there is one fill step, so progress jumps from the source map's
        // share, at most 5, straight to 100.
        for (int v : progress)
            QVERIFY(v <= 5 || v == 100);
        QCOMPARE(filled.size(), src.size());
        QCOMPARE(exemplarOutsideChanges(filled, src, mask), 0);
    }

    void tiesGoToTheFirstInScanOrder()
    {
        // Flat image: every window matches with sum 0, so the first centre of the box
        // (8, 8) wins; two front pixels of equal priority: the earlier row-major one.
        const QImage src = exemplarImage(30, 30, [](int, int) { return qRgb(70, 80, 90); });
        const QImage mask = exemplarMask(30, 30, QRect(15, 15, 1, 1));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        ExemplarVar &v = engine.fullVar();
        int sx = -1, sy = -1;
        QVERIFY(v.patchTextureA(15, 15, sx, sy));
        QCOMPARE(QPoint(sx, sy), QPoint(8, 8));

        const QImage two = exemplarMask(30, 30, QRect(12, 15, 6, 1));
        BrushInpaintExemplarEngine pair(1);
        exemplarPrepare(pair, src, two);
        ExemplarVar &w = pair.fullVar();
        // Priorities are set by hand, the later column first, so the order of writing cannot
        // explain the result. The hole is one row high, which puts its pixels on the front.
        w.priorities[size_t(15 * 30 + 16)] = 0.5f;
        w.priorities[size_t(15 * 30 + 13)] = 0.5f;
        int x = -1, y = -1;
        QVERIFY(w.getPriorityPos(x, y));
        QCOMPARE(QPoint(x, y), QPoint(13, 15));
    }

    void stripesContinueAcrossHole()
    {
        auto stripes = [](int x, int) { return x % 4 < 2 ? qRgb(20, 20, 20) : qRgb(230, 230, 230); };
        const QImage truth = exemplarImage(48, 40, stripes);
        const QImage mask = exemplarMask(48, 40, QRect(20, 16, 8, 8));
        const QImage src = exemplarReddened(truth, mask);
        const QImage result = exemplarFill(src, mask);
        QCOMPARE(exemplarOutsideChanges(result, src, mask), 0);
        QCOMPARE(exemplarRedLeft(result, mask), 0);
        int wrong = 0;
        for (int y = 16; y < 24; ++y)
            for (int x = 20; x < 28; ++x)
                wrong += result.pixel(x, y) != truth.pixel(x, y);
        // The hole is two stripe periods wide and has 64 pixels; up to 3 may differ from the true
        // pattern.
        QVERIFY2(wrong <= 3, qPrintable(QString::number(wrong)));
    }

    void flatImageFillsFlat()
    {
        const QImage truth = exemplarImage(60, 60, [](int, int) { return qRgb(128, 128, 128); });
        const QImage mask = exemplarMask(60, 60, QRect(10, 10, 40, 40));
        const QImage src = exemplarReddened(truth, mask);
        const QImage result = exemplarFill(src, mask);
        // Any window taken from known pixels is the same grey, so the whole picture must come out
        // exact. A red pixel copied or left behind would break the equality.
        QCOMPARE(result, truth);
    }

    void emptyMaskLeavesImage()
    {
        const QImage src = exemplarImage(30, 20, exemplarNoise);
        const QImage mask = exemplarMask(30, 20, QRect());
        BrushInpaintExemplarEngine engine(0);
        // The full order of steps has to get through a mask without a hole. No parameters are then
        // offered for the kernel, and run() leaves the result as it was.
        exemplarPrepare(engine, src, mask);
        QMap<QString, QVariant> keys;
        QVERIFY(!engine.getDrawSourceParam(keys));
        QVERIFY(keys.isEmpty());
        QImage result = src.copy();
        engine.run(nullptr, src, result);
        QCOMPARE(result, src);
    }

    void holeCoveringImageLeavesSource()
    {
        const QImage src = exemplarImage(24, 24, exemplarNoise);
        const QImage mask = exemplarMask(24, 24, QRect(0, 0, 24, 24));
        // With no known pixel there is nothing to copy from, so the fill ends without writing to
        // the result.
        QCOMPARE(exemplarFill(src, mask), src);
    }

    void abortKeepsCallersResult()
    {
        const QImage truth = exemplarImage(40, 40, exemplarNoise);
        const QImage mask = exemplarMask(40, 40, QRect(15, 15, 8, 8));
        const QImage src = exemplarReddened(truth, mask);
        FilterWorkerController controller(1);
        ExemplarIdleWorker worker;
        worker.setController(&controller);
        // The abort comes before run() starts, but the engine looks at it only after a step. Some
        // of the 64 hole pixels are therefore filled in its own buffers, while the caller's result
        // is written only by a completed fill.
        controller.abortRequest(QStringLiteral("cancelled by the test"));
        BrushInpaintExemplarEngine engine(1);
        exemplarPrepare(engine, src, mask);
        QImage result = src.copy();
        engine.run(&worker, src, result);
        QVERIFY(engine.fullVar().filledCount > 0); // one step ran
        QVERIFY(engine.fullVar().filledCount < engine.fullVar().holeTotal);
        QCOMPARE(result, src);
    }

    void holeTouchingBorderFills_data()
    {
        QTest::addColumn<QRect>("hole");
        QTest::addColumn<int>("scale");
        QTest::newRow("top left corner") << QRect(0, 0, 6, 5) << 1;
        QTest::newRow("right edge") << QRect(34, 12, 6, 8) << 1;
        // The -1 is no scale: it tells the test to use scale 1 with a brush radius of 8.
        QTest::newRow("bottom edge, radius") << QRect(10, 26, 9, 4) << -1;
    }
    void holeTouchingBorderFills()
    {
        QFETCH(QRect, hole);
        QFETCH(int, scale);
        const QImage truth = exemplarImage(40, 30, exemplarNoise);
        const QImage mask = exemplarMask(40, 30, hole);
        const QImage src = exemplarReddened(truth, mask);
        const QImage result = scale < 0 ? exemplarFill(src, mask, 1, 8) : exemplarFill(src, mask, scale);
        QCOMPARE(exemplarOutsideChanges(result, src, mask), 0);
        QCOMPARE(exemplarRedLeft(result, mask), 0);
    }

    void scaledFillCompletesLargeHole_data()
    {
        QTest::addColumn<int>("radius");
        QTest::newRow("plain") << 0;
        QTest::newRow("radius 40") << 40;
    }
    void scaledFillCompletesLargeHole()
    {
        QFETCH(int, radius);
        // Ramps across and down with noise of at most 255 / 8 = 31 on top, so windows differ from
        // place to place but neighbours stay similar. The remainder keeps each channel below 256.
        auto photo = [](int x, int y) {
            const QRgb n = exemplarNoise(x, y);
            return qRgb((x + qRed(n) / 8) % 256, (y + qGreen(n) / 8) % 256, (x + y) / 3 % 256);
        };
        const QImage truth = exemplarImage(320, 320, photo);
        const QImage mask = exemplarMask(320, 320, QRect(60, 60, 200, 200));
        const QImage src = exemplarReddened(truth, mask);
        BrushInpaintExemplarEngine engine(4);
        exemplarPrepare(engine, src, mask, radius);
        QImage result = src.copy();
        engine.run(nullptr, src, result);
        // Both counts are for the full-size level: although the engine works at scale 4, the 40000
        // pixels of the original hole must be filled, not just their reduced counterparts.
        QCOMPARE(engine.fullVar().holeTotal, 200 * 200);
        QCOMPARE(engine.fullVar().filledCount, engine.fullVar().holeTotal);
        QCOMPARE(exemplarRedLeft(result, mask), 0);
        QCOMPARE(exemplarOutsideChanges(result, src, mask), 0);
    }
};

LV_TEST_CLASS(TstExemplarEngine)
#include "tst_exemplarengine.moc"
