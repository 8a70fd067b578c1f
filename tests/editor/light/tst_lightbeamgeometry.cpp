// The light beam's ellipse geometry beside the rendering: the quartic root, the
// exact and the stepped distances to an ellipse, and the line crossings.
#include "LvTest.h"

#include "FilterLightbeamEngine.h"

#include <cmath>

namespace {

// The distance from p to the ellipse x²/a² + y²/b² = 1 by a dense walk round it,
// refined by golden-section search around the best sample.
double lightbeamBruteDistance(double a, double b, const QPointF &p)
{
    auto at = [&](double t) { return std::hypot(a * std::cos(t) - p.x(), b * std::sin(t) - p.y()); };
    const int n = 20000;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (at(2 * M_PI * i / n) < at(2 * M_PI * best / n))
            best = i;
    double lo = 2 * M_PI * (best - 1) / n, hi = 2 * M_PI * (best + 1) / n;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 200; ++i) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
    }
    return at((lo + hi) / 2);
}

} // namespace

class TstLightbeamGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quarticRoot_data()
    {
        QTest::addColumn<QList<double>>("roots");
        QTest::addColumn<double>("lead");
        QTest::newRow("1, 2, 3, 4") << QList<double>{1, 2, 3, 4} << 1.0;
        QTest::newRow("-3, -1, 0.5, 2, scaled") << QList<double>{-3, -1, 0.5, 2} << 2.5;
        QTest::newRow("double root") << QList<double>{1, 1, -2, 5} << -1.0;
        QTest::newRow("symmetric") << QList<double>{-2, -1, 1, 2} << 1.0;
    }
    void quarticRoot()
    {
        QFETCH(QList<double>, roots);
        QFETCH(double, lead);
        // lead · (x − r0)(x − r1)(x − r2)(x − r3) expanded.
        QList<double> c{lead};
        for (double r : roots) {
            QList<double> next;
            for (int i = 0; i <= c.size(); ++i)
                next << 0.0;
            for (int i = 0; i < c.size(); ++i) {
                next[i] += c[i];
                next[i + 1] -= c[i] * r;
            }
            c = next;
        }
        const double x = FilterLightbeamEngine::getQuadratic(c[0], c[1], c[2], c[3], c[4]);
        double nearest = 1e9;
        for (double r : roots)
            nearest = qMin(nearest, std::abs(x - r));
        QVERIFY2(nearest < 1e-6, qPrintable(QString::number(x, 'g', 17)));
    }

    void exactDistance()
    {
        // Twenty points inside, outside and near both ellipses, off the axes.
        const double a = 7, b = 3;
        const QPointF points[] = {{1, 1},    {6, 0.5},  {-6.5, 2},  {0.3, -2.9}, {8, 4},     {-10, -1},
                                  {2, 5},    {-0.2, 6}, {6.9, -0.1}, {-3, 2.5},  {4, -2.2},  {0.01, 0.02},
                                  {12, 9},   {-5, -4},  {3.3, 0.7}, {-1.5, -1.5}, {6.2, 1.2}, {0.5, -3.5},
                                  {-7.5, 0.3}, {2.2, -2.8}};
        for (const QPointF &p : points) {
            const double exact = FilterLightbeamEngine::DistanceEllipse0(a, b, p);
            const double brute = lightbeamBruteDistance(a, b, p);
            QVERIFY2(std::abs(exact - brute) < 1e-6,
                     qPrintable(QString("(%1, %2): %3 against %4").arg(p.x()).arg(p.y()).arg(exact).arg(brute)));
            // A tall ellipse (b > a) gives the mirrored answer.
            QVERIFY(std::abs(FilterLightbeamEngine::DistanceEllipse0(b, a, QPointF(p.y(), p.x())) - exact) < 1e-9);
        }
        // On the axes the distance is taken along them.
        QCOMPARE(FilterLightbeamEngine::DistanceEllipse0(a, b, QPointF(9, 0)), 2.0);
        QCOMPARE(FilterLightbeamEngine::DistanceEllipse0(a, b, QPointF(0, -1)), 2.0);
    }

    void steppedDistances()
    {
        const double a = 5, b = 4;
        const QPointF points[] = {{1, 4.5}, {2, 6}, {-0.5, 3}, {3, 3.5}, {4, 1}, {6, -2}};
        for (const QPointF &p : points) {
            const double exact = lightbeamBruteDistance(a, b, p);
            // Six steps come close; each answer is a distance to a point of the
            // ellipse, so it is never below the exact one.
            const double six = FilterLightbeamEngine::DistanceEllipse2(a, b, p);
            QVERIFY2(std::abs(six - exact) < 1e-3, qPrintable(QString::number(six - exact)));
            QVERIFY(FilterLightbeamEngine::DistanceEllipse1(a, b, p) >= exact - 1e-9);
            const bool flat = std::atan2(std::abs(p.y()), std::abs(p.x())) <= M_PI / 4;
            const double chosen = FilterLightbeamEngine::DistanceEllipse(a, b, p);
            QCOMPARE(chosen, flat ? FilterLightbeamEngine::DistanceEllipse0(a, b, p)
                                  : FilterLightbeamEngine::DistanceEllipse1(a, b, p));
        }
        // From above the top the first step from 90° already lands on the top.
        QVERIFY(std::abs(FilterLightbeamEngine::DistanceEllipse1(a, b, QPointF(0, 7)) - 3.0) < 1e-9);
    }

    void crossings_data()
    {
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("p2");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        // Ellipse a = 4, b = 2.
        QTest::newRow("the major axis") << QPointF(-1, 0) << QPointF(1, 0) << QPointF(4, 0) << QPointF(-4, 0);
        QTest::newRow("the diagonal y = x")
            << QPointF(0, 0) << QPointF(1, 1) << QPointF(4 / std::sqrt(5.0), 4 / std::sqrt(5.0))
            << QPointF(-4 / std::sqrt(5.0), -4 / std::sqrt(5.0));
        QTest::newRow("a vertical line, top first")
            << QPointF(2, -7) << QPointF(2, 9) << QPointF(2, std::sqrt(3.0)) << QPointF(2, -std::sqrt(3.0));
        QTest::newRow("a line through (0, 2)") << QPointF(0, 2) << QPointF(4, 0) << QPointF(4, 0) << QPointF(0, 2);
    }
    void crossings()
    {
        QFETCH(QPointF, p1);
        QFETCH(QPointF, p2);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QPointF out[2];
        QVERIFY(FilterLightbeamEngine::getEllipseIntersected(p1, p2, 4, 2, out));
        QVERIFY2(std::hypot(out[0].x() - first.x(), out[0].y() - first.y()) < 1e-12,
                 qPrintable(QString("%1, %2").arg(out[0].x()).arg(out[0].y())));
        QVERIFY(std::hypot(out[1].x() - second.x(), out[1].y() - second.y()) < 1e-12);
        // A line that misses the ellipse has no crossings.
        QVERIFY(!FilterLightbeamEngine::getEllipseIntersected(QPointF(0, 5), QPointF(1, 5), 4, 2, out));
        QVERIFY(!FilterLightbeamEngine::getEllipseIntersected(QPointF(5, 0), QPointF(5, 1), 4, 2, out));
    }
};

LV_TEST_CLASS(TstLightbeamGeometry)
#include "tst_lightbeamgeometry.moc"
