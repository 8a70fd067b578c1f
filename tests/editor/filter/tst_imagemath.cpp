#include "LvTest.h"

#include "FilterMath.h"
#include "FilterPerspectiveEngine.h"
#include "ImageMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr unsigned kBackground = 0x80402010u;

// A W x H image whose pixel (x, y) is opaque with red x and green y.
std::vector<unsigned> grid(int W, int H)
{
    std::vector<unsigned> p(size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            p[size_t(y) * W + x] = 0xff000000u | unsigned(x) << 16 | unsigned(y) << 8;
    }
    return p;
}

unsigned at(int x, int y)
{
    return 0xff000000u | unsigned(x) << 16 | unsigned(y) << 8;
}

using Sampler = unsigned (*)(const unsigned *, int, int, float, float, ImageMath::OverflowMethod, unsigned);

// The bits of a double, so that -0 and 0 differ and equal NaNs compare equal.
uint64_t bitsOfDouble(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

class TstImageMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The remainder after whole turns is std::fmod's number, bit for bit: next to
    // every multiple of the turn up to the range's end (where the quotient's guess
    // is one off), for random angles of either sign, zeros, and the values left to
    // std::fmod.
    void remainderOfTurnIsFmod()
    {
        constexpr double turn = 6.283185307179586;
        std::vector<double> values{0.0, -0.0, 1e-300, -1e-300, turn, -turn, 1048575.0, 1048576.0, -1048576.0,
                                   1e300, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
        for (int k = 1; k < 170000; k += (k < 64 ? 1 : 997)) {
            double v = k * turn;
            for (int step = 0; step < 4; ++step)
                v = std::nextafter(v, 0.0);
            for (int step = 0; step < 9; ++step) {
                values.push_back(v);
                values.push_back(-v);
                v = std::nextafter(v, 2e6);
            }
        }
        std::mt19937_64 random(131);
        std::uniform_real_distribution<double> near(-200.0, 200.0), far(-2.1e6, 2.1e6);
        for (int i = 0; i < 200000; ++i) {
            values.push_back(near(random));
            values.push_back(far(random));
        }
        for (double v : values) {
            const double expected = std::fmod(v, turn);
            const double got = FilterMath::remainderOfTurn(v);
            if (std::isnan(expected)) {
                QVERIFY2(std::isnan(got), qPrintable(QString::number(v, 'g', 17)));
                continue;
            }
            QVERIFY2(bitsOfDouble(got) == bitsOfDouble(expected),
                     qPrintable(QStringLiteral("%1: %2 instead of %3")
                                    .arg(v, 0, 'g', 17)
                                    .arg(got, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }

    // What a position outside a 10 x 4 image reads under each method.
    void sampling_data()
    {
        QTest::addColumn<int>("sampler"); // 0 nearest, 1 bilinear, 2 bicubic
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("method");
        QTest::addColumn<uint>("expected");
        const int none = ImageMath::OverflowNone, clamp = ImageMath::OverflowClamp;
        const int wrap = ImageMath::OverflowWrap, mirror = ImageMath::OverflowMirror;
        QTest::newRow("nearest -0.6 none") << 0 << -0.6f << 0.0f << none << kBackground;
        QTest::newRow("nearest -0.6 clamp") << 0 << -0.6f << 0.0f << clamp << at(0, 0);
        QTest::newRow("nearest -0.6 wrap") << 0 << -0.6f << 0.0f << wrap << at(9, 0);
        QTest::newRow("nearest -0.6 mirror") << 0 << -0.6f << 0.0f << mirror << at(1, 0);
        QTest::newRow("nearest unknown method") << 0 << -0.6f << 0.0f << 7 << kBackground;
        for (int m : {none, clamp, wrap, mirror})
            QTest::newRow(qPrintable(QString("nearest -0.5 method %1").arg(m))) << 0 << -0.5f << 0.0f << m << at(0, 0);
        QTest::newRow("nearest 10 mirror") << 0 << 10.0f << 2.0f << mirror << at(9, 2);
        QTest::newRow("nearest 12 mirror") << 0 << 12.0f << 2.0f << mirror << at(7, 2);
        QTest::newRow("nearest -3 mirror") << 0 << -3.0f << 1.0f << mirror << at(3, 1);
        QTest::newRow("nearest 13 wrap") << 0 << 13.0f << -1.0f << wrap << at(3, 3);
        QTest::newRow("nearest far clamp") << 0 << 1e20f << -1e20f << clamp << at(9, 0);
        QTest::newRow("bilinear inner centre") << 1 << 3.0f << 2.0f << none << at(3, 2);
        QTest::newRow("bilinear halfway") << 1 << 3.5f << 2.0f << none << (0xff000000u | 3u << 16 | 2u << 8);
        QTest::newRow("bilinear far none") << 1 << -1.0f << 2.0f << none << kBackground;
        QTest::newRow("bilinear far clamp") << 1 << 25.0f << 2.0f << clamp << at(9, 2);
        QTest::newRow("bicubic far none") << 2 << -5.0f << 1.0f << none << kBackground;
        QTest::newRow("bicubic inner centre") << 2 << 4.0f << 1.0f << none << at(4, 1);
        QTest::newRow("bicubic far clamp") << 2 << -5.0f << 1.0f << clamp << at(0, 1);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int s = 0; s < 3; ++s)
            QTest::newRow(qPrintable(QString("not a number, sampler %1").arg(s))) << s << nan << 1.0f << clamp << kBackground;
    }
    void sampling()
    {
        QFETCH(int, sampler);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(int, method);
        QFETCH(uint, expected);
        const std::vector<unsigned> p = grid(10, 4);
        const Sampler samplers[] = {ImageMath::nearestInterpolate, ImageMath::bilinearInterpolate,
                                    ImageMath::bicubicInterpolate};
        const unsigned got = samplers[sampler](p.data(), 10, 4, x, y, ImageMath::OverflowMethod(method), kBackground);
        QCOMPARE(QString::number(got, 16), QString::number(expected, 16));
    }

    // At x = -0.5 with method none the border weights are reals: column 0 and the
    // background mix half and half, each channel rounded half up.
    void bilinearBorderMixesBackground()
    {
        std::vector<unsigned> p(10 * 3, 0xff804020u);
        const unsigned got = ImageMath::bilinearInterpolate(p.data(), 10, 3, -0.5f, 1.0f, ImageMath::OverflowNone,
                                                            0x00000000u);
        QCOMPARE(QString::number(got, 16), QString::number(0x80402010u, 16));
        // With clamp both columns read column 0.
        QCOMPARE(ImageMath::bilinearInterpolate(p.data(), 10, 3, -0.5f, 1.0f, ImageMath::OverflowClamp, 0), 0xff804020u);
    }

    // The integer and real folds in place.
    void overflowCoordinates()
    {
        int x = -1, y = 4;
        ImageMath::overflowCoordinates(x, y, 10, 4, ImageMath::OverflowMirror);
        QCOMPARE(QPoint(x, y), QPoint(1, 3));
        x = -11;
        y = -1;
        ImageMath::overflowCoordinates(x, y, 10, 4, ImageMath::OverflowWrap);
        QCOMPARE(QPoint(x, y), QPoint(9, 3));
        x = -5;
        y = 2;
        ImageMath::overflowCoordinates(x, y, 10, 4, ImageMath::OverflowNone);
        QCOMPARE(QPoint(x, y), QPoint(-5, 2));

        float fx = -2.5f, fy = 4.25f;
        ImageMath::overflowCoordinates(fx, fy, 10, 4, ImageMath::OverflowMirror);
        QCOMPARE(fx, 2.5f);
        QCOMPARE(fy, 4.0f - (0.25f + 1.0f));
        fx = -0.25f;
        fy = 9.0f;
        ImageMath::overflowCoordinates(fx, fy, 10, 4, ImageMath::OverflowWrap);
        QCOMPARE(fx, 9.75f);
        QCOMPARE(fy, 1.0f);
        fx = -3.0f;
        fy = 7.5f;
        ImageMath::overflowCoordinates(fx, fy, 10, 4, ImageMath::OverflowClamp);
        QCOMPARE(fx, 0.0f);
        QCOMPARE(fy, 3.0f);
    }

    void bezier()
    {
        // A cubic curve through its end points, a straight line halfway along.
        double points[] = {0, 0, 1, 1, 2, 2, 3, 3};
        double out[6] = {};
        ImageMath::bezierCubicInterpolate(points, out, 3);
        QCOMPARE(out[0], 0.0);
        QCOMPARE(out[2], 1.5);
        QCOMPARE(out[3], 1.5);
        QCOMPARE(out[4], 3.0);
        QCOMPARE(out[5], 3.0);
        // The last parameter is 1 even when the steps do not add up to it exactly.
        double quadratic[] = {0, 0, 5, 10, 10, 0};
        double curve[14] = {};
        ImageMath::bezierInterpolate(quadratic, 3, curve, 7);
        QCOMPARE(curve[12], 10.0);
        QCOMPARE(curve[13], 0.0);
        QVERIFY(std::fabs(curve[6] - 5.0) < 1e-12);
        QVERIFY(std::fabs(curve[7] - 5.0) < 1e-12);
    }

    void transformEngineDefaults()
    {
        FilterPerspectiveEngine engine;
        QCOMPARE(engine.overflowMethod(), ImageMath::OverflowNone);
        QCOMPARE(engine.backgroundColor(), 0u);
        QVERIFY(engine.rect().isNull());
        engine.setOverflowMethod(ImageMath::OverflowMirror);
        engine.setBackgroundColor(0xff00ff00u);
        engine.setRect(QRect(0, 0, 40, 30));
        QCOMPARE(engine.overflowMethod(), ImageMath::OverflowMirror);
        QCOMPARE(engine.backgroundColor(), 0xff00ff00u);
        QCOMPARE(engine.rect(), QRect(0, 0, 40, 30));
    }

    void unitSquareIsTheIdentity()
    {
        FilterPerspectiveEngine engine;
        engine.setCorners(QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), false);
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(engine.matrix()[i], identity[i]);
        QVERIFY(!engine.isInverse());
        // Forward: rect pixels scale onto the unit square.
        engine.setRect(QRect(0, 0, 100, 50));
        float out[2];
        engine.transformInverse(50, 25, out);
        QCOMPARE(out[0], 0.5f);
        QCOMPARE(out[1], 0.5f);
    }

    // The inverse map takes the quadrilateral's corners back to the corners of a
    // source of the rect's size, and its results are limited.
    void transformInverse()
    {
        const QPointF p1(10, 20), p2(210, 5), p3(190, 160), p4(30, 140);
        FilterPerspectiveEngine engine;
        engine.setRect(QRect(0, 0, 400, 300));
        engine.setCorners(p1, p2, p3, p4, true);
        QVERIFY(engine.isInverse());
        const QPointF expected[] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
        const QPointF corners[] = {p1, p2, p3, p4};
        for (int i = 0; i < 4; ++i) {
            float out[2];
            engine.transformInverse(int(corners[i].x()), int(corners[i].y()), out);
            QVERIFY2(std::fabs(out[0] - expected[i].x()) < 1e-3 && std::fabs(out[1] - expected[i].y()) < 1e-3,
                     qPrintable(QString("corner %1: %2, %3").arg(i).arg(out[0]).arg(out[1])));
        }
        QCOMPARE(engine.transformedRect(), QRect(QPoint(10, 5), QPoint(209, 159)));

        // Where the projective denominator vanishes the position is limited:
        // these corners give g = 1, h = 0, so u = -1 divides by zero.
        FilterPerspectiveEngine far;
        far.setRect(QRect(0, 0, 1, 1));
        far.setCorners(QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 2), false);
        QCOMPARE(far.matrix()[6], 1.0);
        QCOMPARE(far.matrix()[7], 0.0);
        float out[2];
        far.transformInverse(-1, 0, out);
        QCOMPARE(out[0], -65536.0f);
        QCOMPARE(out[1], -65536.0f); // 0 / 0 reads as far outside
        far.transformInverse(-2, 0, out);
        QCOMPARE(out[0], 4.0f);
    }

    // The rect's corners land on the quadrilateral's, exactly for a general
    // quadrilateral and to within a fraction of a pixel where parallel edges make
    // the guards step in.
    void perspectivePointCorners_data()
    {
        QTest::addColumn<QPolygonF>("quad");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("general") << QPolygonF({{12, 30}, {250, 8}, {230, 190}, {25, 160}}) << 1e-6;
        QTest::newRow("trapezoid") << QPolygonF({{40, 0}, {160, 0}, {200, 100}, {0, 100}}) << 0.5;
        QTest::newRow("rectangle") << QPolygonF({{0, 0}, {200, 0}, {200, 100}, {0, 100}}) << 0.5;
    }
    void perspectivePointCorners()
    {
        QFETCH(QPolygonF, quad);
        QFETCH(double, tolerance);
        FilterPerspectiveEngine engine;
        engine.setRect(QRect(0, 0, 101, 81));
        engine.setCorners(quad[0], quad[1], quad[2], quad[3], false);
        const QRect r = engine.rect();
        const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            const QPointF got = engine.getPerspectivePoint(corners[i]);
            QVERIFY2(std::fabs(got.x() - quad[i].x()) < tolerance && std::fabs(got.y() - quad[i].y()) < tolerance,
                     qPrintable(QString("corner %1: %2, %3").arg(i).arg(got.x()).arg(got.y())));
        }
        // The rect's centre lands inside the quadrilateral.
        QVERIFY(quad.containsPoint(engine.getPerspectivePoint(QPointF(50, 40)), Qt::OddEvenFill));
    }
};

LV_TEST_CLASS(TstImageMath)
#include "tst_imagemath.moc"
