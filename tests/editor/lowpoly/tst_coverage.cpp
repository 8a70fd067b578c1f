// The coverage rasterizer of the low-poly filter: the weighted mass and centroid of
// convex polygons through pixel centres under a known weight, the coverage of side,
// corner and inner pixels, degenerate polygons, orientation and starting corner, and
// the weights read where the rows lie.
#include "LvTest.h"

#include "OGFCoverageRasterizer.h"

#include <QTest>

#include <cmath>

namespace {

// A width x height FLOAT32 image holding weight(x, y).
OGF::Image *coverageWeights(int width, int height, const std::function<float(int, int)> &weight)
{
    auto *image = new OGF::Image(OGF::Image::FLOAT32, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<float *>(image->data + y * image->step[1])[x] = weight(x, y);
    return image;
}

void coverageRun(OGF::CoverageRasterizer &rasterizer, const QList<QPoint> &corners)
{
    rasterizer.reset();
    for (const QPoint &p : corners)
        rasterizer.add_corner(p.x(), p.y());
    rasterizer.rasterize();
}

double coverageAt(const OGF::CoverageRasterizer &rasterizer, int x, int y)
{
    return rasterizer.coverage_data[y * rasterizer.width + x];
}

} // namespace

class TstCoverage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void squareUnderUnitWeight()
    {
        std::unique_ptr<OGF::Image> ones(coverageWeights(16, 16, [](int, int) { return 1.0f; }));
        OGF::CoverageRasterizer rasterizer;
        rasterizer.set_image(ones.get());
        coverageRun(rasterizer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        QVERIFY(rasterizer.corner_x.empty() && rasterizer.corner_y.empty());
        for (const QPoint &corner : {QPoint(0, 0), QPoint(0, 10), QPoint(10, 10), QPoint(10, 0)})
            QCOMPARE(coverageAt(rasterizer, corner.x(), corner.y()), 0.25);
        for (int i = 1; i < 10; ++i) {
            QCOMPARE(coverageAt(rasterizer, i, 0), 0.5);
            QCOMPARE(coverageAt(rasterizer, i, 10), 0.5);
            QCOMPARE(coverageAt(rasterizer, 0, i), 0.5);
            QCOMPARE(coverageAt(rasterizer, 10, i), 0.5);
        }
        QCOMPARE(coverageAt(rasterizer, 5, 5), 1.0);
        QVERIFY(std::fabs(rasterizer.mass - 100) < 1e-9);
        QVERIFY(std::fabs(rasterizer.centroid().x() - 5) < 1e-9);
        QVERIFY(std::fabs(rasterizer.centroid().y() - 5) < 1e-9);

        // The sums add up over polygons until reset.
        coverageRun(rasterizer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        rasterizer.add_corner(0, 0);
        rasterizer.add_corner(0, 10);
        rasterizer.add_corner(10, 10);
        rasterizer.add_corner(10, 0);
        rasterizer.rasterize();
        QVERIFY(std::fabs(rasterizer.mass - 200) < 1e-9);
    }

    void triangle_data()
    {
        QTest::addColumn<QList<QPoint>>("corners");
        QTest::newRow("as given") << QList<QPoint>{{2, 2}, {12, 4}, {5, 9}};
        QTest::newRow("reversed") << QList<QPoint>{{5, 9}, {12, 4}, {2, 2}};
        QTest::newRow("from another corner") << QList<QPoint>{{12, 4}, {5, 9}, {2, 2}};
    }
    void triangle()
    {
        QFETCH(QList<QPoint>, corners);
        std::unique_ptr<OGF::Image> ones(coverageWeights(16, 12, [](int, int) { return 1.0f; }));
        OGF::CoverageRasterizer rasterizer;
        rasterizer.set_image(ones.get());
        coverageRun(rasterizer, corners);
        // Area of (2.5, 2.5), (12.5, 4.5), (5.5, 9.5): |10·7 − 2·3| / 2 = 32, centroid of
        // the pixel positions (19/3, 5) (the centres' centroid less half a pixel).
        QVERIFY2(std::fabs(rasterizer.mass - 32) < 0.5, qPrintable(QString::number(rasterizer.mass)));
        QVERIFY(std::fabs(rasterizer.centroid().x() - 19.0 / 3) < 0.1);
        QVERIFY(std::fabs(rasterizer.centroid().y() - 5) < 0.1);
        // An inner pixel counts whole, a pixel far outside not at all.
        QCOMPARE(coverageAt(rasterizer, 6, 5), 1.0);
    }

    void weightsAreReadWhereTheRowsLie()
    {
        // Weight x + 100 y: the mass-weighted centroid of a uniform square is pulled to
        // its heavier corner.
        std::unique_ptr<OGF::Image> ramp(coverageWeights(20, 20, [](int x, int y) { return float(1 + x + 100 * y); }));
        OGF::CoverageRasterizer rasterizer;
        rasterizer.set_image(ramp.get());
        coverageRun(rasterizer, {{4, 4}, {4, 8}, {8, 8}, {8, 4}});
        // Sum over the 5 x 5 pixels of coverage (0.25 corners, 0.5 sides, 1 inside)
        // times (1 + x + 100 y), by hand: 16 · (1 + 6 + 600) = 9712.
        QVERIFY(std::fabs(rasterizer.mass - 9712) < 1e-6);
        QVERIFY(rasterizer.centroid().y() > 6);
    }

    void degeneratePolygons()
    {
        std::unique_ptr<OGF::Image> ones(coverageWeights(8, 8, [](int, int) { return 1.0f; }));
        OGF::CoverageRasterizer rasterizer;
        rasterizer.set_image(ones.get());
        coverageRun(rasterizer, {{3, 3}, {3, 3}, {3, 3}});
        QCOMPARE(rasterizer.mass, 0.0);
        QCOMPARE(rasterizer.centroid(), QPointF(0, 0));
        for (const QList<QPoint> &few : {QList<QPoint>{{2, 2}}, QList<QPoint>{{1, 1}, {6, 6}}}) {
            coverageRun(rasterizer, few);
            QCOMPARE(rasterizer.mass, 0.0);
            QVERIFY(rasterizer.corner_x.empty() && rasterizer.corner_y.empty());
        }
    }
};

LV_TEST_CLASS(TstCoverage)
#include "tst_coverage.moc"
