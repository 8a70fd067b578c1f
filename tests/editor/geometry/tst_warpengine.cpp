// The mesh warp engine and its "Warp" kernel: what counts as a displacement, the
// edge lists and single-point displacements of the bent edges, the order map of the
// region that maps without folding, splatting, the kernel's passes and their
// multi-band runs, and engines whose buffers cannot be had.
#include "AddressSpaceLimit.h"
#include "FilterTransformWarpEngine.h"
#include "ImageUtil.h"
#include "KernelShortcuts.h"
#include "../kernels/KernelHarness.h"
#include "LvTest.h"
#include "WarpPasses.h"


#include <algorithm>
#include <cmath>
#include <vector>

using FilterTransformWarpEngine::TransformWarp;

namespace WarpEngineTest {

// The order map as text, one line of digits per row.
QString orderText(const TransformWarp &e)
{
    QStringList rows;
    for (int y = 0; y < e.gridSize.height(); ++y) {
        QString row;
        for (int x = 0; x < e.gridSize.width(); ++x)
            row += QString::number(e.outOrder[y * e.gridSize.width() + x]);
        rows << row;
    }
    return rows.join('/');
}

// The order map as the engine is specified to make it, one scan after another on
// one thread: the rows from the centre row up and down while the centre column
// runs in order there, each scanned from the centre column while its pixels run
// left to right; then the columns from the centre column left and right while the
// centre row runs in order there, each scanned from the centre row while it runs
// top to bottom, turning the pixels the row scans reached into 2; what stays 1
// becomes 0.
QString serialOrderText(const TransformWarp &e)
{
    const int W = e.gridSize.width(), H = e.gridSize.height();
    auto X = [&](int x, int y) { return x + e.warpMapX[y * W + x]; };
    auto Y = [&](int x, int y) { return y + e.warpMapY[y * W + x]; };
    std::vector<unsigned char> map(size_t(W) * H, 0);
    const int cx = W / 2, cy = H / 2;
    auto scanRow = [&](int y, int d) {
        for (int x = cx; x >= 1; --x) {
            map[size_t(y * W + x)] = 1;
            if (X(x - 1, y) >= X(x, y) || (X(x - 1, y + d) >= X(x, y) && std::abs(Y(x - 1, y) - Y(x, y)) > 0.25))
                break;
        }
        for (int x = cx; x <= W - 2; ++x) {
            map[size_t(y * W + x)] = 1;
            if (X(x, y) >= X(x + 1, y) || (X(x, y) >= X(x + 1, y + d) && std::abs(Y(x + 1, y) - Y(x, y)) > 0.25))
                break;
        }
    };
    for (int y = cy; y >= 1 && !(Y(cx, y - 1) >= Y(cx, y)); --y)
        scanRow(y, -1);
    for (int y = cy; y <= H - 2 && !(Y(cx, y) >= Y(cx, y + 1)); ++y)
        scanRow(y, 1);
    auto mark = [&](int x, int y) {
        if (map[size_t(y * W + x)] != 0)
            map[size_t(y * W + x)] = 2;
    };
    for (int x = cx; x >= 1 && !(X(x - 1, cy) >= X(x, cy)); --x) {
        for (int y = cy; y >= 1; --y) {
            mark(x, y);
            if (Y(x, y - 1) >= Y(x, y) || (Y(x - 1, y - 1) >= Y(x, y) && std::abs(X(x, y - 1) - X(x, y)) > 0.25))
                break;
        }
        for (int y = cy; y <= H - 2; ++y) {
            mark(x, y);
            if (Y(x, y) >= Y(x, y + 1) || (Y(x, y) >= Y(x - 1, y + 1) && std::abs(X(x, y + 1) - X(x, y)) > 0.25))
                break;
        }
    }
    for (int x = cx; x <= W - 2 && cy + 1 < H && !(X(x, cy) >= X(x + 1, cy + 1)); ++x) {
        for (int y = cy; y >= 1; --y) {
            mark(x, y);
            if (Y(x, y - 1) >= Y(x, y) || Y(x + 1, y - 1) >= Y(x, y))
                break;
        }
        for (int y = cy; y <= H - 2; ++y) {
            mark(x, y);
            if (Y(x, y) >= Y(x, y + 1) || (Y(x, y) >= Y(x + 1, y + 1) && std::abs(X(x, y + 1) - X(x, y)) > 0.25))
                break;
        }
    }
    QStringList rows;
    for (int y = 0; y < H; ++y) {
        QString row;
        for (int x = 0; x < W; ++x)
            row += QString::number(map[size_t(y * W + x)] == 2 ? 2 : 0);
        rows << row;
    }
    return rows.join('/');
}

bool nearPoint(const QPointF &a, const QPointF &b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

// One pass of the kernel over the whole source.
void runPass(FilterWorkerController &controller, TransformWarp &e, const QImage &src, QImage &dst,
             const QVariantMap &keys)
{
    QVariantMap all = keys;
    all.insert(QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&e)));
    dst = KernelHarness::run(controller, QStringLiteral("Warp"), FilterParamSpec::Bands::Rows, src, all, dst);
}

// The planes of the splats as the engine is specified to make them, one source
// pixel at a time in the given order: the serial form that the engine's own
// splats must reproduce.
struct SerialPlanes
{
    int outW = 0;
    int outH = 0;
    std::vector<float> red, green, blue, alpha, weight;
    std::vector<unsigned char> owner;

    explicit SerialPlanes(const QSize &size)
        : outW(size.width())
        , outH(size.height())
    {
        const size_t n = size_t(outW) * size_t(outH);
        for (std::vector<float> *p : {&red, &green, &blue, &alpha, &weight})
            p->assign(n, 0.0f);
        owner.assign(n, 0);
    }

    // Source pixel (col, row) splatted under pass id: its radius reaches the
    // farthest displaced neighbour inside the grid; the box spans the pixel and its
    // neighbours, truncated at its start and rounded up at its end.
    void splat(const TransformWarp &e, const quint32 *pixels, int col, int row, int id)
    {
        const int W = e.gridSize.width(), H = e.gridSize.height();
        auto at = [&](int c, int r) {
            const int i = r * W + c;
            return QPointF(c + e.warpMapX[i] + e.offsetX, r + e.warpMapY[i] + e.offsetY);
        };
        const QPointF p = at(col, row);
        double m = 0, minX = p.x(), maxX = p.x(), minY = p.y(), maxY = p.y();
        for (int r = row - 1; r <= row + 1; ++r) {
            for (int c = col - 1; c <= col + 1; ++c) {
                if ((c == col && r == row) || c < 0 || r < 0 || c >= W || r >= H)
                    continue;
                const QPointF q = at(c, r);
                const double dx = q.x() - p.x(), dy = q.y() - p.y();
                m = std::max(m, dx * dx + dy * dy);
                minX = std::min(minX, q.x());
                maxX = std::max(maxX, q.x());
                minY = std::min(minY, q.y());
                maxY = std::max(maxY, q.y());
            }
        }
        if (!(m > 0))
            return;
        auto up = [](double v) { return int(std::trunc(v)) + (v != std::trunc(v) ? 1 : 0); };
        const quint32 v = pixels[row * W + col];
        const double channel[4] = {double((v >> 16) & 255), double((v >> 8) & 255), double(v & 255),
                                   double(v >> 24)};
        for (int y = std::max(0, int(std::trunc(minY))); y <= std::min(outH - 1, up(maxY)); ++y) {
            for (int x = std::max(0, int(std::trunc(minX))); x <= std::min(outW - 1, up(maxX)); ++x) {
                const double d2 = (x - p.x()) * (x - p.x()) + (y - p.y()) * (y - p.y());
                if (!(d2 < m))
                    continue;
                const double w = ((m - d2) / m) * ((m - d2) / m);
                const size_t i = size_t(y) * outW + x;
                const bool replace = owner[i] != 0 && owner[i] != id;
                float *sums[5] = {&red[i], &green[i], &blue[i], &alpha[i], &weight[i]};
                for (int k = 0; k < 5; ++k) {
                    const double add = k < 4 ? w * channel[k] : w;
                    *sums[k] = float((replace ? 0.0 : double(*sums[k])) + add);
                }
                owner[i] = static_cast<unsigned char>(id);
            }
        }
    }

    // The passes of the warp worker over the engine's field, offsets and order
    // map: every pixel at once, or the central region then the four quadrants.
    void warp(const TransformWarp &e, const quint32 *pixels, bool transparent)
    {
        const int W = e.gridSize.width(), H = e.gridSize.height();
        auto pass = [&](int order, int id, int x0, int x1, int y0, int y1) {
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    if (order < 0 || e.outOrder[y * W + x] == order)
                        splat(e, pixels, x, y, id);
                }
            }
        };
        if (transparent) {
            pass(-1, 1, 0, W - 1, 0, H - 1);
            return;
        }
        pass(2, 1, 0, W - 1, 0, H - 1);
        pass(0, 2, 0, W / 2 - 1, 0, H / 2 - 1);
        pass(0, 3, W / 2, W - 1, H / 2, H - 1);
        pass(0, 4, 0, W / 2 - 1, H / 2, H - 1);
        pass(0, 5, W / 2, W - 1, 0, H / 2 - 1);
    }

    // The pixel of output index i: each sum over the weight, truncated, the colours
    // at most the alpha; 0 where nothing reached.
    QRgb pixel(size_t i) const
    {
        if (weight[i] == 0.0f)
            return 0;
        auto channel = [this, i](float sum) {
            const float q = sum / weight[i];
            return !(q > 0.0f) ? 0 : q >= 256.0f ? 255 : int(q);
        };
        const int a = channel(alpha[i]);
        return qRgba(std::min(channel(red[i]), a), std::min(channel(green[i]), a), std::min(channel(blue[i]), a),
                     a);
    }
};

} // namespace WarpEngineTest

using namespace WarpEngineTest;

class TstWarpEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A field or planes that cannot be had leave the engine without a size or
    // planes, and everything after that does nothing, instead of the process
    // ending. First in the class: no filter thread has a malloc arena yet.
    void buffersThatCannotBeHad()
    {
        TransformWarp e;
        {
            const LvTest::AddressSpaceLimit limit(quint64(64) << 20);
            QVERIFY(limit.isSet());
            QVERIFY(!e.setSize(QSize(8000, 6000)));
            QCOMPARE(e.gridSize, QSize(-1, -1));
            QVERIFY(!e.warpMap);
            QVERIFY(e.setSize(QSize(40, 30)));
            QVERIFY(!e.makeOutBuffer(8000, 6000));
            QCOMPARE(e.outSize, QSize(-1, -1));
            QVERIFY(!e.outBuffer);
        }
        const quint32 pixels[40 * 30] = {};
        e.drawWarp(pixels, 5, 5, 1);
        QVERIFY(e.makeOutBuffer(40, 30));
        QVERIFY(!e.setSize(QSize(0, 30)));
        QVERIFY(!e.warpMap && !e.outBuffer);
        QCOMPARE(e.outSize, QSize(-1, -1));
    }

    // Coordinates up to 1e-12 in size are no displacement; the left and right test
    // sees the corners and control points 0 to 3, the top and bottom one the corners
    // and control points 4 to 7.
    void changeTests_data()
    {
        QTest::addColumn<int>("corner");  // -1: none
        QTest::addColumn<int>("control"); // -1: none
        QTest::addColumn<QPointF>("value");
        QTest::addColumn<bool>("leftRight");
        QTest::addColumn<bool>("topBottom");
        QTest::newRow("all zero") << -1 << -1 << QPointF() << false << false;
        QTest::newRow("1e-12 is zero") << 0 << -1 << QPointF(1e-12, -1e-12) << false << false;
        QTest::newRow("1.1e-12 corner") << 3 << -1 << QPointF(0, 1.1e-12) << true << true;
        QTest::newRow("control 0") << -1 << 0 << QPointF(-1.1e-12, 0) << true << false;
        QTest::newRow("control 3") << -1 << 3 << QPointF(0, 2) << true << false;
        QTest::newRow("control 4") << -1 << 4 << QPointF(0, 30) << false << true;
        QTest::newRow("control 7") << -1 << 7 << QPointF(-5, 0) << false << true;
    }
    void changeTests()
    {
        QFETCH(int, corner);
        QFETCH(int, control);
        QFETCH(QPointF, value);
        QFETCH(bool, leftRight);
        QFETCH(bool, topBottom);
        TransformWarp e;
        QVERIFY(e.setSize(QSize(21, 11)));
        QPointF corners[4], controls[8];
        if (corner >= 0)
            corners[corner] = value;
        if (control >= 0)
            controls[control] = value;
        e.setEdge(corners[0], corners[1], corners[2], corners[3]);
        e.setControlPoint(controls);
        QCOMPARE(e.leftRightChanged(), leftRight);
        QCOMPARE(e.topBottomChanged(), topBottom);
        // transform() builds only the lists of a changed pair.
        QVERIFY(e.transform() == e.warpMap);
        QCOMPARE(e.leftList.size(), size_t(leftRight ? 11 : 0));
        QCOMPARE(e.rightList.size(), size_t(leftRight ? 11 : 0));
        QCOMPARE(e.topList.size(), size_t(topBottom ? 21 : 0));
        QCOMPARE(e.bottomList.size(), size_t(topBottom ? 21 : 0));
    }

    // setEdge takes its corners clockwise and keeps them as top-left, top-right,
    // bottom-left, bottom-right.
    void edgeArgumentOrder()
    {
        TransformWarp e;
        e.setEdge(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8));
        QCOMPARE(e.edge[0], QPointF(1, 2));
        QCOMPARE(e.edge[1], QPointF(3, 4));
        QCOMPARE(e.edge[2], QPointF(7, 8));
        QCOMPARE(e.edge[3], QPointF(5, 6));
    }

    // The top list of a 101-column grid bent by control point 4 alone: at the middle
    // the curve lies 0.375 right of the straight line (x = 0.5 W - 0.125 with the
    // controls at W/3 and 2W/3) and 3 * 0.25 * 0.5 * 30 below it; the ends do not
    // move. The scale multiplies the displacement, and a one-column or one-row grid
    // samples its curves at their start.
    void edgeLists_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPointF>("scale");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QPointF>("top");
        QTest::newRow("middle") << QSize(101, 40) << QPointF(1, 1) << 50 << QPointF(0.375, 11.25);
        QTest::newRow("first") << QSize(101, 40) << QPointF(1, 1) << 0 << QPointF(0, 0);
        QTest::newRow("last") << QSize(101, 40) << QPointF(1, 1) << 100 << QPointF(0, 0);
        QTest::newRow("scaled") << QSize(101, 40) << QPointF(2, 2) << 50 << QPointF(0.375, 22.5);
        QTest::newRow("one column") << QSize(1, 40) << QPointF(1, 1) << 0 << QPointF(0, 0);
    }
    void edgeLists()
    {
        QFETCH(QSize, size);
        QFETCH(QPointF, scale);
        QFETCH(int, entry);
        QFETCH(QPointF, top);
        TransformWarp e;
        QVERIFY(e.setSize(size));
        e.setScale(scale.x(), scale.y());
        QPointF controls[8];
        controls[4] = QPointF(0, 30);
        e.setControlPoint(controls);
        e.transform();
        QVERIFY2(nearPoint(e.topList[size_t(entry)], top), qPrintable(text(e.topList[size_t(entry)])));
        // The straight bottom edge has the same spacing along x and no bend.
        QVERIFY2(nearPoint(e.bottomList[size_t(entry)], QPointF(top.x(), 0)), qPrintable(text(e.bottomList[size_t(entry)])));
    }

    // Single grid points: the top-left corner moves by the scaled corner
    // displacement; a point of the top edge lands on the top curve (the top line
    // spans W); on the bottom edge the straight line spans W - 1.
    void warpPoints_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<int>("control");
        QTest::addColumn<QPointF>("value");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("displacement");
        QTest::newRow("top-left corner") << 0 << -1 << QPointF(1.5, -2) << QPointF(0, 0) << QPointF(3, -6);
        // Top curve of W = 100 (controls (33.33, 30) with the scale 3, (66.67, 0),
        // end (99, 0)) at t = 0.25: x = 0.421875 * 33.33 + 0.140625 * 66.67
        // + 0.015625 * 99 = 24.984375, y = 0.421875 * 30.
        QTest::newRow("top edge") << -1 << 4 << QPointF(0, 10) << QPointF(25, 0)
                                  << QPointF(24.984375 - 25, 12.65625);
        // Bottom-right corner moved 10 right (times 2): the bottom curve at 0.5 is
        // 0.375 * 100 + 0.125 * 119 = 52.375 against 0.5 * (99 + 20) on the line;
        // half of the right edge's 20 is added, and the sides lie 1 above.
        QTest::newRow("bottom edge") << 3 << -1 << QPointF(10, 0) << QPointF(50, 50)
                                     << QPointF(10 + 52.375 - 59.5, -1);
    }
    void warpPoints()
    {
        QFETCH(int, corner);
        QFETCH(int, control);
        QFETCH(QPointF, value);
        QFETCH(QPointF, point);
        QFETCH(QPointF, displacement);
        TransformWarp e;
        QVERIFY(e.setSize(QSize(100, 50)));
        e.setScale(2, 3);
        QPointF corners[4], controls[8];
        if (corner >= 0)
            corners[corner] = value;
        if (control >= 0)
            controls[control] = value;
        e.setEdge(corners[0], corners[1], corners[3], corners[2]);
        e.setControlPoint(controls);
        e.updateWarpPath();
        const QPointF got = e.getWarpPoint(point);
        QVERIFY2(nearPoint(got, displacement, 1e-9), qPrintable(text(got)));
    }

    // Pair displacements: the horizontal share grows from 0 at the left edge to the
    // full move at the pair's column and falls toward the right edge, by column only.
    void pairDisplacements()
    {
        TransformWarp e;
        e.setScale(2, 1);
        e.setWarpList({QPointF(1, 1), QPointF(2, 1), QPointF(7, 7)}, QPointF(1, 0));
        QCOMPARE(e.warpList.size(), 3);
        QCOMPARE(e.warpList[1], QPointF(6, 1));
        std::vector<double> field(2 * 6 * 2, 0.5);
        e.makeWarpList(field.data(), 6, 2);
        // P = (4, 1), Q = (6, 1): x / 4 left of column 4, 1 - (x - 4) / 2 from there,
        // times the move of 2.
        const double expected[6] = {0, 0.5, 1, 1.5, 2, 1};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 6; ++x) {
                QCOMPARE(field[size_t(y * 6 + x)], 0.5 + expected[x]);
                QCOMPARE(field[size_t(12 + y * 6 + x)], 0.5);
            }
        }
    }

    // The order map is 2 where the rows and the columns run in order from the
    // centre, 0 elsewhere: the border always, and beyond a fold. A two-row grid
    // has no row below its centre row to compare with, so its rightward column
    // sweep ends at once; one row or column gives no 2 at all.
    void orderMap_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("foldColumn"); // moved 1.5 left, or -1
        QTest::addColumn<QString>("expected");
        QTest::newRow("5 x 4") << QSize(5, 4) << -1 << "00000/02220/02220/00000";
        QTest::newRow("5 x 2") << QSize(5, 2) << -1 << "00000/02200";
        QTest::newRow("5 x 1") << QSize(5, 1) << -1 << "00000";
        QTest::newRow("1 x 4") << QSize(1, 4) << -1 << "0/0/0/0";
        QTest::newRow("fold") << QSize(7, 5) << 5 << "0000000/0222000/0222000/0222000/0000000";
    }
    void orderMap()
    {
        QFETCH(QSize, size);
        QFETCH(int, foldColumn);
        QFETCH(QString, expected);
        TransformWarp e;
        QVERIFY(e.setSize(size));
        if (foldColumn >= 0) {
            for (int y = 0; y < size.height(); ++y)
                e.warpMapX[y * size.width() + foldColumn] = -1.5;
        }
        QVERIFY(e.makeOutOrder());
        QCOMPARE(orderText(e), expected);
    }

    // The sweeps split over threads (rows and columns in bands of odd sizes) give
    // the map of one thread, on a rippled grid whose scans stop at different
    // places in different rows and columns.
    void orderMapBands()
    {
        const QSize size(37, 23);
        TransformWarp e;
        QVERIFY(e.setSize(size));
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int i = y * size.width() + x;
                e.warpMapX[i] = 1.3 * std::sin(0.9 * y + 0.35 * x) - (x == 30 ? 1.5 : 0.0);
                e.warpMapY[i] = 1.1 * std::cos(0.8 * x - 0.3 * y) - (y == 3 ? 1.5 : 0.0);
            }
        }
        QVERIFY(e.makeOutOrder(1));
        const QString one = orderText(e);
        QVERIFY(one.count('2') > 50);
        QVERIFY(one.count('0') > 2 * (size.width() + size.height()));
        for (int threads : {2, 3, 5, 16, 64})
            QCOMPARE(e.makeOutOrder(threads) ? orderText(e) : QString(), one);
    }

    // The order map on odd sizes, split over 1, 3 and 8 threads, on rippled grids
    // whose row and column scans stop at different places (folds across a row and
    // down a column, ripples in steps of a half, so that positions meet exactly,
    // and not-a-number positions, which compare false), against the serial scans,
    // byte for byte.
    void orderMapAgreesWithSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("ripple");
        QTest::addColumn<bool>("halves");
        QTest::addColumn<bool>("notANumber");
        QTest::newRow("37 x 23") << QSize(37, 23) << 1.3 << false << false;
        QTest::newRow("101 x 67, gentle") << QSize(101, 67) << 0.45 << false << false;
        QTest::newRow("259 x 97") << QSize(259, 97) << 0.8 << false << false;
        QTest::newRow("259 x 97, halves") << QSize(259, 97) << 0.8 << true << false;
        QTest::newRow("77 x 41, halves") << QSize(77, 41) << 1.2 << true << false;
        QTest::newRow("131 x 51, not a number") << QSize(131, 51) << 0.6 << false << true;
        QTest::newRow("6 x 9") << QSize(6, 9) << 0.7 << false << false;
    }
    void orderMapAgreesWithSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(double, ripple);
        QFETCH(bool, halves);
        QFETCH(bool, notANumber);
        auto step = [halves](double v) { return halves ? std::round(2 * v) / 2 : v; };
        const int W = size.width(), H = size.height();
        TransformWarp e;
        QVERIFY(e.setSize(size));
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const int i = y * W + x;
                e.warpMapX[i] = step(ripple * std::sin(0.9 * y + 0.35 * x)) - (x == W * 4 / 5 ? 1.5 : 0.0);
                e.warpMapY[i] = step(ripple * std::cos(0.8 * x - 0.3 * y)) - (y == H / 5 ? 1.5 : 0.0);
                if (notANumber && (x * 7 + y * 11) % 97 == 0)
                    (i % 2 ? e.warpMapX : e.warpMapY)[i] = std::nan("");
            }
        }
        const QString serial = serialOrderText(e);
        QVERIFY(serial.count('2') > W * H / 20);
        for (int threads : {1, 3, 8}) {
            QVERIFY(e.makeOutOrder(threads));
            QCOMPARE(orderText(e), serial);
        }
    }

    // Two passes splatted output rows at a time, in pieces of odd heights taken
    // bottom first, leave exactly the planes of one drawWarp call per pixel in
    // source order over the whole grid: with and without the index of the rows'
    // reach, on a rippled, shifted grid wider than a piece of the index, with a
    // pixel carried far down, one that is not a number, runs of every length
    // filtered by their order byte and a pass limited to a rectangle.
    void rowsSplatLikeEachPixel_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("index of the rows' reach") << true;
        QTest::newRow("every row looked at") << false;
    }
    void rowsSplatLikeEachPixel()
    {
        QFETCH(bool, indexed);
        const QSize size(203, 37);
        const int W = size.width(), H = size.height();
        const QImage src = KernelHarness::randomPremultiplied(W, H, 21);
        const auto *pixels = reinterpret_cast<const quint32 *>(src.constBits());
        std::vector<unsigned char> order(size_t(W) * H);
        for (int i = 0; i < W * H; ++i) {
            const int x = i % W;
            order[size_t(i)] = (x >= 3 && x < 20) || x == 24 || (x >= 27 && x < 136) || (i / W) % 7 == 3 ? 2 : 0;
        }
        TransformWarp rows, single;
        for (TransformWarp *e : {&rows, &single}) {
            QVERIFY(e->setSize(size));
            for (int i = 0; i < W * H; ++i) {
                e->warpMapX[i] = 0.7 * std::sin(0.5 * i) + 0.02 * (i % W);
                e->warpMapY[i] = 2.6 * std::cos(0.05 * (i % W)) + 0.6 * std::cos(0.3 * i);
            }
            e->warpMapY[17 * W + 150] += 25;
            e->warpMapX[30 * W + 77] = std::nan("");
            e->offsetX = 1.25;
            e->offsetY = 3.5;
            QVERIFY(e->makeOutBuffer(W + 3, H + 9));
        }
        TransformWarp::SplatPass first, second;
        first.order = order.data();
        first.wanted = 2;
        first.minX = -4;
        first.maxX = 300;
        first.minY = -1;
        first.maxY = 99;
        second.order = order.data();
        second.wanted = 0;
        second.minX = 10;
        second.maxX = 180;
        second.minY = 5;
        second.maxY = 33;
        second.id = 2;
        if (indexed)
            QVERIFY(rows.indexSplats(3));
        const int outH = H + 9;
        for (const TransformWarp::SplatPass &pass : {first, second}) {
            const int cuts[] = {outH, 40, 33, 32, 26, 25, 19, 12, 5, 4, 1, 0};
            for (size_t k = 0; k + 1 < std::size(cuts); ++k)
                rows.drawWarpRows(pixels, cuts[k + 1], cuts[k], pass);
            for (int y = std::max(pass.minY, 0); y <= std::min(pass.maxY, H - 1); ++y) {
                for (int x = std::max(pass.minX, 0); x <= std::min(pass.maxX, W - 1); ++x) {
                    if (order[size_t(y) * W + x] == pass.wanted)
                        single.drawWarp(pixels, x, y, pass.id);
                }
            }
        }
        const int planes = (W + 3) * outH;
        int reached = 0, replaced = 0;
        for (int i = 0; i < planes; ++i) {
            QCOMPARE(rows.outWeight[i], single.outWeight[i]);
            QCOMPARE(rows.outRed[i], single.outRed[i]);
            QCOMPARE(rows.outGreen[i], single.outGreen[i]);
            QCOMPARE(rows.outBlue[i], single.outBlue[i]);
            QCOMPARE(rows.outAlpha[i], single.outAlpha[i]);
            QCOMPARE(int(rows.outOwner[i]), int(single.outOwner[i]));
            reached += single.outWeight[i] > 0 ? 1 : 0;
            replaced += single.outOwner[i] == 2 ? 1 : 0;
        }
        QVERIFY(reached > planes / 2);
        QVERIFY(replaced > planes / 10);
    }

    // An undisplaced interior pixel adds weight 1 at its own place, 0.25 at its four
    // neighbours and nothing at the diagonals; splats of one pass add up, a later
    // pass replaces the sums where it reaches and leaves the rest; the offsets move
    // the splat; a 1 x 1 grid has no neighbour and draws nothing.
    void splatting()
    {
        TransformWarp e;
        QVERIFY(e.setSize(QSize(6, 5)));
        QVERIFY(e.makeOutBuffer(6, 5));
        quint32 pixels[30];
        std::fill(pixels, pixels + 30, 0x80402010u);
        auto weight = [&e](int x, int y) { return e.outWeight[y * 6 + x]; };
        e.drawWarp(pixels, 2, 2, 1);
        QCOMPARE(weight(2, 2), 1.0f);
        for (const QPoint &n : {QPoint(1, 2), QPoint(3, 2), QPoint(2, 1), QPoint(2, 3)})
            QCOMPARE(weight(n.x(), n.y()), 0.25f);
        for (const QPoint &d : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3), QPoint(4, 2)})
            QCOMPARE(weight(d.x(), d.y()), 0.0f);
        QCOMPARE(e.outRed[2 * 6 + 2], 64.0f);
        QCOMPARE(e.outAlpha[2 * 6 + 3], 32.0f);
        QCOMPARE(int(e.outOwner[2 * 6 + 3]), 1);

        e.drawWarp(pixels, 2, 2, 1);
        QCOMPARE(weight(2, 2), 2.0f);
        e.drawWarp(pixels, 3, 2, 2);
        QCOMPARE(weight(3, 2), 1.0f);   // replaced
        QCOMPARE(weight(2, 2), 0.25f);  // replaced
        QCOMPARE(weight(2, 1), 0.5f);   // out of pass 2's reach
        QCOMPARE(int(e.outOwner[2 * 6 + 2]), 2);

        e.transformOutBufferClear(6, 5);
        QCOMPARE(weight(3, 2), 0.0f);
        e.offsetX = 2;
        e.offsetY = 1;
        e.drawWarp(pixels, 1, 1, 3);
        QCOMPARE(weight(3, 2), 1.0f);
        QCOMPARE(weight(4, 2), 0.25f);

        TransformWarp single;
        QVERIFY(single.setSize(QSize(1, 1)));
        QVERIFY(single.makeOutBuffer(3, 3));
        single.offsetX = single.offsetY = 1;
        single.drawWarp(pixels, 0, 0, 1);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(single.outWeight[i], 0.0f);
    }

    // "calc" adds the edge lists into the field (left and right by column, top and
    // bottom by row) and raises the offsets to the farthest overflow; a pixel moved
    // 10 past the left border gives an x offset of 10.
    void kernelCalc_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<int>("control");
        QTest::addColumn<QPointF>("value");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPointF>("field");
        QTest::addColumn<QPointF>("offsets");
        QTest::newRow("top bent, middle") << -1 << 4 << QPointF(0, 30) << QPoint(50, 0) << QPointF(0.375, 11.25)
                                          << QPointF(0, 0);
        QTest::newRow("top bent, half way") << -1 << 4 << QPointF(0, 30) << QPoint(50, 25)
                                            << QPointF(0.375, 5.625) << QPointF(0, 0);
        QTest::newRow("top bent, bottom row") << -1 << 4 << QPointF(0, 30) << QPoint(50, 50)
                                              << QPointF(0.375, 0) << QPointF(0, 0);
        QTest::newRow("corner out left") << 0 << -1 << QPointF(-10, 0) << QPoint(0, 0) << QPointF(-10, 0)
                                         << QPointF(10, 0);
        QTest::newRow("corner out below") << 2 << -1 << QPointF(0, 7.5) << QPoint(0, 50) << QPointF(0, 7.5)
                                          << QPointF(0, 6);
    }
    void kernelCalc()
    {
        QFETCH(int, corner);
        QFETCH(int, control);
        QFETCH(QPointF, value);
        QFETCH(QPoint, at);
        QFETCH(QPointF, field);
        QFETCH(QPointF, offsets);
        const QImage src = KernelHarness::randomPremultiplied(101, 51, 3);
        TransformWarp e;
        QVERIFY(e.setSize(src.size()));
        QPointF corners[4], controls[8];
        if (corner >= 0)
            corners[corner] = value;
        if (control >= 0)
            controls[control] = value;
        e.setEdge(corners[0], corners[1], corners[3], corners[2]);
        e.setControlPoint(controls);
        e.transform();
        FilterWorkerController controller(4);
        QImage dst = src;
        runPass(controller, e, src, dst, {{"func", "calc"}});
        const int i = at.y() * 101 + at.x();
        QVERIFY2(nearPoint(QPointF(e.warpMapX[i], e.warpMapY[i]), field),
                 qPrintable(text(QPointF(e.warpMapX[i], e.warpMapY[i]))));
        QCOMPARE(QPointF(e.offsetX, e.offsetY), offsets);
        QCOMPARE(dst, src);
    }

    // "calc" over every row band adds the edge lists into a field that already
    // holds values, exactly as one column at a time would (the sides' pair of
    // products first, then the ends' pair), and raises the offsets to the farthest
    // truncated position outside the grid, on odd sizes whose rows end between
    // groups of columns; positions beyond a billion pixels count as a billion and
    // a position that is not a number as 0.
    void calcAgreesWithSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("wild");
        QTest::newRow("37 x 23, 1 thread") << QSize(37, 23) << 1 << false;
        QTest::newRow("101 x 67, 3 threads") << QSize(101, 67) << 3 << false;
        QTest::newRow("259 x 97, 8 threads") << QSize(259, 97) << 8 << false;
        QTest::newRow("333 x 211, 3 threads, far and not-a-number values") << QSize(333, 211) << 3 << true;
    }
    void calcAgreesWithSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(bool, wild);
        const int W = size.width(), H = size.height();
        const QImage src = KernelHarness::randomPremultiplied(W, H, 13);
        TransformWarp e;
        QVERIFY(e.setSize(size));
        const WarpPasses::Handles handles = WarpPasses::allMoved(size);
        e.setEdge(handles.corners[0], handles.corners[1], handles.corners[2], handles.corners[3]);
        e.setControlPoint(handles.controls);
        e.transform();
        QCOMPARE(int(e.leftList.size()), H);
        QCOMPARE(int(e.topList.size()), W);
        std::vector<double> fieldX(size_t(W) * H), fieldY(fieldX.size());
        for (size_t i = 0; i < fieldX.size(); ++i) {
            fieldX[i] = e.warpMapX[i] = 0.3 * std::sin(0.7 * double(i));
            fieldY[i] = e.warpMapY[i] = -0.2 * std::cos(0.4 * double(i));
        }
        if (wild) {
            const size_t far = size_t(5) * W + 7, below = size_t(9) * W + 100, nan = size_t(20) * W + 3;
            fieldX[far] = e.warpMapX[far] = 4e12;
            fieldY[below] = e.warpMapY[below] = -3e9;
            fieldX[nan] = e.warpMapX[nan] = std::nan("");
        }
        auto whole = [](double v) {
            if (!(v > -1e9))
                return std::isnan(v) ? 0 : -1000000000;
            return v < 1e9 ? int(v) : 1000000000;
        };
        int overX = 0, overY = 0;
        for (int y = 0; y < H; ++y) {
            const double v = double(y) / (H - 1);
            for (int x = 0; x < W; ++x) {
                const double u = double(x) / (W - 1);
                const size_t i = size_t(y) * W + x;
                double dx = fieldX[i], dy = fieldY[i];
                dx += e.leftList[size_t(y)].x() * (1 - u) + e.rightList[size_t(y)].x() * u;
                dy += e.leftList[size_t(y)].y() * (1 - u) + e.rightList[size_t(y)].y() * u;
                dx += e.topList[size_t(x)].x() * (1 - v) + e.bottomList[size_t(x)].x() * v;
                dy += e.topList[size_t(x)].y() * (1 - v) + e.bottomList[size_t(x)].y() * v;
                fieldX[i] = dx;
                fieldY[i] = dy;
                const int X = whole(x + dx), Y = whole(y + dy);
                overX = std::max({overX, X - W, -X});
                overY = std::max({overY, Y - H, -Y});
            }
        }
        FilterWorkerController controller(threads);
        QImage dst = src;
        runPass(controller, e, src, dst, {{"func", "calc"}});
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                const bool same = ((std::isnan(fieldX[i]) && std::isnan(e.warpMapX[i])) || e.warpMapX[i] == fieldX[i])
                                  && e.warpMapY[i] == fieldY[i];
                QVERIFY2(same, qPrintable(QStringLiteral("(%1, %2): %3, serial %4")
                                              .arg(x).arg(y)
                                              .arg(text(QPointF(e.warpMapX[i], e.warpMapY[i])))
                                              .arg(text(QPointF(fieldX[i], fieldY[i])))));
            }
        }
        QCOMPARE(e.offsetX, double(overX));
        QCOMPARE(e.offsetY, double(overY));
        QVERIFY(overX > 0 && overY > 0);
        if (wild)
            QVERIFY(overX >= 1000000000 - W && overY >= 1000000000 - H);
    }

    // "calcImage" with an order splats exactly the pixels of the rectangle whose
    // order byte matches (as the engine's own splats of those pixels would);
    // "apply" writes only pixels that some splat reached; an unknown "func" does
    // nothing.
    void kernelOrderPassAndApply()
    {
        const QImage src = KernelHarness::randomPremultiplied(40, 30, 7);
        TransformWarp e, reference;
        for (TransformWarp *engine : {&e, &reference}) {
            QVERIFY(engine->setSize(src.size()));
            QVERIFY(engine->makeOutBuffer(40, 30));
            QVERIFY(engine->makeOutOrder());
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x)
                    engine->outOrder[y * 40 + x] = (x * 7 + y * 3) % 5 == 0 ? 2 : 0;
            }
        }
        const auto *pixels = reinterpret_cast<const quint32 *>(src.constBits());
        for (int y = 4; y <= 20; ++y) {
            for (int x = 10; x <= 25; ++x) {
                if (reference.outOrder[y * 40 + x] == 2)
                    reference.drawWarp(pixels, x, y, 6);
            }
        }
        FilterWorkerController controller(4);
        QImage dst(40, 30, QImage::Format_ARGB32_Premultiplied);
        dst.fill(0x44332211);
        const QImage before = dst.copy();
        runPass(controller, e, src, dst,
                {{"func", "calcImage"}, {"order", 2}, {"maptype", 6}, {"minX", 10}, {"maxX", 25}, {"minY", 4},
                 {"maxY", 20}});
        for (int i = 0; i < 40 * 30; ++i) {
            QCOMPARE(e.outWeight[i], reference.outWeight[i]);
            QCOMPARE(e.outGreen[i], reference.outGreen[i]);
            QCOMPARE(int(e.outOwner[i]), int(reference.outOwner[i]));
        }
        QCOMPARE(dst, before);
        runPass(controller, e, src, dst, {{"func", "Apply"}});
        QCOMPARE(dst, before);
        runPass(controller, e, src, dst, {{"func", "apply"}});
        int written = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QRgb p = KernelHarness::at(dst, x, y);
                if (e.outWeight[y * 40 + x] == 0) {
                    QCOMPARE(p, QRgb(0x44332211));
                    continue;
                }
                ++written;
                const int i = y * 40 + x;
                const int a = qBound(0, int(e.outAlpha[i] / e.outWeight[i]), 255);
                QCOMPARE(int(qAlpha(p)), a);
                QVERIFY(qRed(p) <= a && qGreen(p) <= a && qBlue(p) <= a);
                QCOMPARE(int(qGreen(p)), qMin(a, int(e.outGreen[i] / e.outWeight[i])));
            }
        }
        QVERIFY(written > 0);
    }

    // The whole warp on odd sizes (rows whose runs end at the output's right edge,
    // splats of every pass overlapping the border) against the serial splats of the
    // same field, with the processor's vector shortcuts and with the portable loops:
    // at every thread count, and run twice, the pixels are the serial ones exactly,
    // and the same passes into the engine's planes leave the serial sums.
    void splatsAgreeWithSerialForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("portable");
        QTest::newRow("37 x 23, 1 thread") << QSize(37, 23) << 1 << false << false;
        QTest::newRow("101 x 67, 1 thread") << QSize(101, 67) << 1 << false << false;
        QTest::newRow("101 x 67, 1 thread, one pass") << QSize(101, 67) << 1 << true << false;
        QTest::newRow("333 x 211, 1 thread") << QSize(333, 211) << 1 << false << false;
        QTest::newRow("333 x 211, 3 threads") << QSize(333, 211) << 3 << false << false;
        QTest::newRow("333 x 211, 7 threads, one pass") << QSize(333, 211) << 7 << true << false;
        QTest::newRow("259 x 97, 8 threads") << QSize(259, 97) << 8 << false << false;
        QTest::newRow("613 x 389, 8 threads") << QSize(613, 389) << 8 << false << false;
        QTest::newRow("portable, 101 x 67, 1 thread, one pass") << QSize(101, 67) << 1 << true << true;
        QTest::newRow("portable, 333 x 211, 1 thread") << QSize(333, 211) << 1 << false << true;
        QTest::newRow("portable, 333 x 211, 3 threads") << QSize(333, 211) << 3 << false << true;
        QTest::newRow("portable, 259 x 97, 8 threads") << QSize(259, 97) << 8 << false << true;
    }
    void splatsAgreeWithSerialForm()
    {
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QFETCH(bool, transparent);
        QFETCH(bool, portable);
        if (!portable && !KernelShortcuts::avx2())
            QSKIP("no vector shortcuts here");
        // The shortcuts are on again however the case ends.
        struct Shortcuts
        {
            explicit Shortcuts(bool on) { KernelShortcuts::setAvx2(on); }
            ~Shortcuts() { KernelShortcuts::setAvx2(true); }
        } shortcuts(!portable);
        const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 5 + size.width());
        TransformWarp e;
        WarpPasses::Worker worker(e);
        worker.handles = WarpPasses::allMoved(size);
        worker.transparent = transparent;
        FilterWorkerController controller(threads);
        controller.processImage(nullptr, &worker, src, ActionProperty(QStringLiteral("Warp"), {}), 0, 0, 100);
        const QImage out = worker.result;
        QVERIFY(!out.isNull());
        QCOMPARE(out.size(), e.outSize);
        QVERIFY(transparent || e.outOrder);

        SerialPlanes serial(e.outSize);
        serial.warp(e, reinterpret_cast<const quint32 *>(src.constBits()), transparent);
        int reached = 0, replaced = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const size_t i = size_t(y) * out.width() + x;
                QCOMPARE(KernelHarness::at(out, x, y), serial.pixel(i));
                reached += serial.weight[i] > 0 ? 1 : 0;
                replaced += serial.owner[i] > 1 ? 1 : 0;
            }
        }
        // The same passes through the kernel into the engine's own planes leave the
        // serial sums and pass ids, and "apply" makes the same pixels of them.
        QVERIFY(e.makeOutBuffer(out.width(), out.height(), threads));
        QVERIFY(e.indexSplats(threads));
        const QVariantMap keys{{"engine", QVariant::fromValue(static_cast<void *>(&e))},
                               {"func", "calcImage"},
                               {"passes", FilterTransformWorker::warpPasses(size, transparent)}};
        QImage planesOut(out.size(), QImage::Format_ARGB32_Premultiplied);
        planesOut.fill(0);
        planesOut = KernelHarness::run(controller, QStringLiteral("Warp"), FilterParamSpec::Bands::Rows, src, keys,
                                       planesOut, false);
        const float *planes[5] = {e.outRed, e.outGreen, e.outBlue, e.outAlpha, e.outWeight};
        const std::vector<float> *expected[5] = {&serial.red, &serial.green, &serial.blue, &serial.alpha,
                                                 &serial.weight};
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const size_t i = size_t(y) * out.width() + x;
                QCOMPARE(int(e.outOwner[i]), int(serial.owner[i]));
                for (int k = 0; k < 5; ++k) {
                    const float want = (*expected[k])[i];
                    const float got = planes[k][i];
                    if (got != want)
                        QFAIL(qPrintable(QStringLiteral("plane %1 at (%2, %3): %4, serial %5")
                                             .arg(k).arg(x).arg(y).arg(double(got), 0, 'g', 9)
                                             .arg(double(want), 0, 'g', 9)));
                }
            }
        }
        planesOut = KernelHarness::run(controller, QStringLiteral("Warp"), FilterParamSpec::Bands::Rows, planesOut,
                                       {{"engine", QVariant::fromValue(static_cast<void *>(&e))}, {"func", "apply"}},
                                       planesOut, false);
        QCOMPARE(planesOut, out);
        // The fixture reaches most of the result, and later passes replace sums.
        QVERIFY(reached > out.width() * out.height() / 2);
        QVERIFY(transparent || replaced > 0);
        // A second run on the same controller gives the same pixels.
        TransformWarp again;
        WarpPasses::Worker second(again);
        second.handles = worker.handles;
        second.transparent = transparent;
        controller.processImage(nullptr, &second, src, ActionProperty(QStringLiteral("Warp"), {}), 0, 0, 100);
        QCOMPARE(second.result, out);
    }

    // The result comes from the image pool uninitialised, and the splats' blocks
    // write every pixel: one that held other pixels before gives the same warp, the
    // corners no splat reaches transparent.
    void resultFromARecycledBuffer()
    {
        const QImage src = KernelHarness::randomPremultiplied(1100, 1000, 5);
        const WarpPasses::Handles handles = WarpPasses::allMoved(src.size());
        FilterWorkerController controller(3);
        const QImage first = WarpPasses::run(controller, src, handles);
        QVERIFY(!first.isNull());
        QCOMPARE(qAlpha(KernelHarness::at(first, 0, 0)), 0);
        QVERIFY(qint64(first.sizeInBytes()) >= qint64(4) << 20);
        {
            QImage stale = ImageUtil::newImage(first.size(), QImage::Format_ARGB32_Premultiplied);
            stale.fill(0xff336699);
        }
        const QImage again = WarpPasses::run(controller, src, handles);
        QCOMPARE(KernelHarness::firstDifference(again, first), QString());
    }

    // The whole warp of a 640 x 480 image with every handle moved, in row bands on
    // three and on eight filter threads, equals the one-band run exactly, in both
    // renderings; the result grows by the overflow and is no plain copy.
    void bandsAgreeWithOneBand_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("order map and quadrants") << false;
        QTest::newRow("one pass") << true;
    }
    void bandsAgreeWithOneBand()
    {
        QFETCH(bool, transparent);
        const QImage src = KernelHarness::randomPremultiplied(640, 480, 11);
        const WarpPasses::Handles handles = WarpPasses::allMoved(src.size());
        FilterWorkerController eight(8), three(3), one(1);
        const QImage banded = WarpPasses::run(eight, src, handles, transparent);
        const QImage whole = WarpPasses::run(one, src, handles, transparent);
        QVERIFY(!banded.isNull());
        QCOMPARE(banded.size(), whole.size());
        QVERIFY(banded.width() > src.width() && banded.height() > src.height());
        QVERIFY(banded == whole);
        QVERIFY(WarpPasses::run(three, src, handles, transparent) == whole);
        // The middle of the result is covered, not left transparent.
        int covered = 0, sampled = 0;
        for (int y = banded.height() / 3; y < 2 * banded.height() / 3; y += 7) {
            for (int x = banded.width() / 3; x < 2 * banded.width() / 3; x += 7, ++sampled)
                covered += qAlpha(KernelHarness::at(banded, x, y)) > 0 ? 1 : 0;
        }
        QVERIFY2(covered * 10 >= sampled * 9, qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(sampled)));
    }
};

LV_TEST_CLASS(TstWarpEngine)
#include "tst_warpengine.moc"
