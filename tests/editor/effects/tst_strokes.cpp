// Brush strokes: the grid's size, the seeded shape list, what one line, square or
// disc covers, pixels no stroke reaches, and the panel's shape buttons.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterStrokesEngine.h"
#include "FilterStrokesWorker.h"

#include <algorithm>
#include <cmath>

namespace {

// The cells whose point is no longer their own position.
QList<QPoint> strokesMoved(const FilterStrokesEngine &engine)
{
    // Exact comparison works here because grid coordinates stay within 1024, which float holds
    // exactly. A cell that receives its own position, such as the one at a stroke's centre, isn't
    // listed.
    QList<QPoint> moved;
    for (int y = 0; y < engine.gridHeight(); ++y)
        for (int x = 0; x < engine.gridWidth(); ++x) {
            float px;
            float py;
            engine.cellPoint(x, y, px, py);
            if (px != float(x) || py != float(y))
                moved << QPoint(x, y);
        }
    return moved;
}

bool strokesSameShapes(const FilterStrokesEngine &a, const FilterStrokesEngine &b)
{
    if (a.shapes().size() != b.shapes().size())
        return false;
    for (size_t i = 0; i < a.shapes().size(); ++i) {
        const FilterStrokesEngine::Shape &p = a.shapes()[i];
        const FilterStrokesEngine::Shape &q = b.shapes()[i];
        if (p.x != q.x || p.y != q.y || p.size != q.size)
            return false;
    }
    return true;
}

} // namespace

// The engine tests keep one order: angle and jitter radius if needed, init for the grid,
// generateShapes for the list, then draw calls by shape index, and cellPoint or updateBuff to read
// the result. A draw call changes the points of cells and is given no pixels; updateBuff is the
// step that writes colours.
class TstStrokes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("grid");
        QTest::newRow("1000 x 700") << QSize(1000, 700) << QSize(1000, 700);
        QTest::newRow("1024 x 1024") << QSize(1024, 1024) << QSize(1024, 1024);
        // The longer side is brought down to 1024 and the other follows: 3000 * 1024 / 4000 = 768.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(1024, 768);
        QTest::newRow("3000 x 4000") << QSize(3000, 4000) << QSize(768, 1024);
        QTest::newRow("1025 square") << QSize(1025, 1025) << QSize(1024, 1024);
        // 2 * 1024 / 5000 is 0 in whole numbers, which would leave no rows, so the height is held
        // at 1.
        QTest::newRow("5000 x 2") << QSize(5000, 2) << QSize(1024, 1);
    }
    void gridSize()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, grid);
        FilterStrokesEngine engine;
        engine.init(image.width(), image.height());
        QCOMPARE(QSize(engine.gridWidth(), engine.gridHeight()), grid);
        QCOMPARE(engine.horizontalScale(), double(image.width()) / grid.width());
        QCOMPARE(engine.verticalScale(), double(image.height()) / grid.height());
        // At these sizes a cell is one pixel, which untouchedPixels needs in order to expect exact
        // colours.
        if (image.width() <= 1024 && image.height() <= 1024) {
            QCOMPARE(engine.horizontalScale(), 1.0);
            QCOMPARE(engine.verticalScale(), 1.0);
        }
        QVERIFY(strokesMoved(engine).isEmpty());
    }

    // The list depends on the grid and the amount only, not on the angle or the
    // thickness; amount 1 gives one shape of size 0 per cell.
    void seededShapes()
    {
        FilterStrokesEngine a;
        a.setAngle(10);
        a.setJitterRadius(0.0f);
        a.init(300, 200);
        a.generateShapes(20, 0);
        FilterStrokesEngine b;
        b.setAngle(250);
        b.setJitterRadius(1.0f);
        b.init(300, 200);
        b.generateShapes(20, 1);
        QVERIFY(strokesSameShapes(a, b));
        // 120000 / 21 rounds down to 5714, so a larger amount means fewer shapes. With amount 1
        // the same formula gives 120000 / 2, the one per cell checked further down.
        QCOMPARE(int(a.shapes().size()), int(300 * 200 * 2 / 21));
        for (const FilterStrokesEngine::Shape &s : a.shapes())
            QVERIFY(s.x >= 0 && s.x < 300 && s.y >= 0 && s.y < 200 && s.size < 20);
        b.generateShapes(30, 1);
        QVERIFY(!strokesSameShapes(a, b));

        a.generateShapes(1, 0);
        // Exactly one per cell also shows that a new call replaces the former list instead of
        // adding to it.
        QCOMPARE(int(a.shapes().size()), 300 * 200);
        for (const FilterStrokesEngine::Shape &s : a.shapes())
            QCOMPARE(int(s.size), 0);
        // Zero would divide by zero: it counts as 1.
        a.generateShapes(0, 0);
        QCOMPARE(a.amount(), 1);
    }

    // Thickness 0: a line writes its centre into the cells of its own points and
    // no others, at most one cell a point.
    void thinLines()
    {
        for (int angle : {0, 30, 90, 135, 200}) {
            FilterStrokesEngine engine;
            engine.setAngle(angle);
            engine.setJitterRadius(0.0f);
            engine.init(120, 100);
            engine.generateShapes(60, 0);
            int index = 0;
            // Looks for a shape whose line can't leave the grid, because a clipped line would fail
            // the cell counts below. With size up to 25, x stays between 30 - 25 = 5 and 90 + 25 =
            // 115 of 120, and y between 5 and 95 of 100.
            while (engine.shapes()[size_t(index)].size < 10 || engine.shapes()[size_t(index)].size > 25 || engine.shapes()[size_t(index)].x < 30
                   || engine.shapes()[size_t(index)].x > 90 || engine.shapes()[size_t(index)].y < 30
                   || engine.shapes()[size_t(index)].y > 70)
                ++index;
            const FilterStrokesEngine::Shape shape = engine.shapes()[size_t(index)];
            engine.drawShapeLineBuff(index, false);
            const QList<QPoint> moved = strokesMoved(engine);
            const double a = angle * M_PI / 180;
            // The cosine and sine go through float before the multiplication, then the cast cuts
            // toward zero. For angle 30 and size 20, dx is int(17.32) = 17 and dy is 10; in double
            // the sine lies just below 0.5 and dy would be 9.
            const int dx = int(float(std::cos(a)) * shape.size);
            const int dy = int(float(std::sin(a)) * shape.size);
            // The line runs both ways from its centre. With dx = 17 that is 35 points, but the
            // centre's cell gets its own position and doesn't count as moved, hence 34 as the
            // lower limit.
            QVERIFY(moved.size() <= 2 * qMax(qAbs(dx), qAbs(dy)) + 1);
            QVERIFY(moved.size() >= 2 * qMax(qAbs(dx), qAbs(dy)));
            for (const QPoint &cell : moved) {
                float px;
                float py;
                engine.cellPoint(cell.x(), cell.y(), px, py);
                QCOMPARE(QPointF(px, py), QPointF(shape.x, shape.y));
                // On the segment between the two ends, within half a cell.
                const double t = (dx || dy) ? ((cell.x() - shape.x) * dx + (cell.y() - shape.y) * dy)
                                                  / double(dx * dx + dy * dy)
                                            : 0;
                // t is the cell's place along the line, -1 and 1 at its ends; ex and ey lead from
                // the cell to that place. For dx = 17, dy = 10 and a cell 8, 5 from the centre, t
                // = 186 / 389 = 0.478 and the distance is about 0.25.
                const double ex = shape.x + t * dx - cell.x();
                const double ey = shape.y + t * dy - cell.y();
                QVERIFY(qAbs(t) <= 1.0 + 1e-9);
                QVERIFY(std::sqrt(ex * ex + ey * ey) <= 1.0);
            }
        }
    }

    // A disc of amount 1 reaches its centre's four neighbours at most; a square
    // of amount below 10 a 3 x 3 box.
    void squaresAndDiscs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("reach"); // Chebyshev box
        QTest::addColumn<bool>("diamond");
        QTest::newRow("disc 1") << 3 << 1 << 1 << true;
        QTest::newRow("square 1") << 2 << 1 << 1 << false;
        QTest::newRow("square 9") << 2 << 9 << 1 << false;
        QTest::newRow("square 10") << 2 << 10 << 2 << false;
    }
    void squaresAndDiscs()
    {
        QFETCH(int, type);
        QFETCH(int, amount);
        QFETCH(int, reach);
        QFETCH(bool, diamond);
        QList<QPoint> all;
        for (int index = 0; index < 60; ++index) {
            // A new engine for each index, since draws add up on the grid and the offsets below
            // must belong to one shape. The seeded list is the same each time, so index picks the
            // next shape from it.
            FilterStrokesEngine engine;
            engine.init(64, 48);
            engine.generateShapes(amount, type);
            const FilterStrokesEngine::Shape shape = engine.shapes()[size_t(index)];
            if (type == 3)
                engine.drawShapeCircleBuff(index);
            else
                engine.drawShapeSquareBuff(index);
            for (const QPoint &cell : strokesMoved(engine)) {
                const QPoint d = cell - QPoint(shape.x, shape.y);
                QVERIFY(qAbs(d.x()) <= reach && qAbs(d.y()) <= reach);
                if (diamond)
                    QVERIFY(qAbs(d.x()) + qAbs(d.y()) <= 1);
                all << d;
            }
        }
        // Two thirds of the covered cells are taken: the reach is used.
        QVERIFY(std::any_of(all.begin(), all.end(), [&](const QPoint &d) { return qMax(qAbs(d.x()), qAbs(d.y())) == reach; }));
    }

    // Pixels of cells no stroke reached keep their colour exactly for lines; with
    // amount 1 and no thickness every line is a point on its own cell.
    void untouchedPixels()
    {
        const QImage src = KernelHarness::randomPremultiplied(900, 300, 41);
        FilterStrokesEngine engine;
        engine.setAngle(45);
        engine.setJitterRadius(0.3f);
        engine.init(src.width(), src.height());
        engine.generateShapes(40, 0);
        // Drawing only one shape in three helps to leave cells that no line reached, without which
        // kept would stay 0.
        for (int i = 0; i < int(engine.shapes().size()); i += 3)
            engine.drawShapeLineBuff(i, false);
        QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(0);
        const auto *in = reinterpret_cast<const unsigned *>(src.constBits());
        auto *dst = reinterpret_cast<unsigned *>(out.bits());
        int kept = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                engine.updateBuff(x, y, in, dst, src.width(), src.height());
                // Nearest grid cell. The limit matters for scaled grids: with 4000 pixels on 1024
                // cells, x = 3999 gives 1023.74, rounds to 1024 and is held at 1023. Here the
                // scale is 1 and cx equals x.
                const int cx = qMin(int(std::floor(x / engine.horizontalScale() + 0.5)), engine.gridWidth() - 1);
                const int cy = qMin(int(std::floor(y / engine.verticalScale() + 0.5)), engine.gridHeight() - 1);
                float px;
                float py;
                engine.cellPoint(cx, cy, px, py);
                if (px == float(cx) && py == float(cy) && engine.horizontalScale() == 1.0) {
                    QCOMPARE(out.pixel(x, y), src.pixel(x, y));
                    ++kept;
                }
            }
        QVERIFY(kept > 0);

        FilterStrokesWorker worker;
        const QImage small = KernelHarness::randomPremultiplied(400, 300, 42);
        QCOMPARE(KernelHarness::firstDifference(
                     KernelHarness::runWorker(worker, small, {{"type", 0}, {"amount", 1}, {"angle", 135.0}, {"radius", 0.0}}),
                     small),
                 QString());
        // The comparison above would also pass for a worker that merely copied its input, so this
        // run must change the picture.
        const QImage stroked =
            KernelHarness::runWorker(worker, small, {{"type", 1}, {"amount", 10}, {"angle", 135.0}, {"radius", 20.0}});
        QVERIFY(!KernelHarness::firstDifference(stroked, small).isEmpty());
    }

    void storedValuesAreBounded()
    {
        FilterStrokesWorker worker;
        // Values are cut off at the ends of their range, not wrapped: an angle of -40 becomes 0,
        // not 320.
        const QVariantMap bounded = worker.parameterSpec().bounded(
            {{"type", 7}, {"amount", 0}, {"angle", -40.0}, {"radius", 500.0}});
        QCOMPARE(bounded.value("type").toInt(), 3);
        QCOMPARE(bounded.value("amount").toInt(), 1);
        QCOMPARE(bounded.value("angle").toDouble(), 0.0);
        QCOMPARE(bounded.value("radius").toDouble(), 100.0);
        // Amount 0 reaching the worker directly still draws.
        const QImage src = KernelHarness::randomPremultiplied(60, 40, 43);
        for (int type = 0; type < 4; ++type)
            QCOMPARE(KernelHarness::runWorker(worker, src, {{"type", type}, {"amount", 0}}).size(), src.size());
    }
};

LV_TEST_CLASS(TstStrokes)
#include "tst_strokes.moc"
