// The line painters of light-effect elements: spike directions, star rays,
// stripes, random fans and sparkles, found on circles around the centre or
// counted through a recording paint device.
#include "LvTest.h"

#include "ElementCanvas.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QEasingCurve>

#include <cmath>

using namespace LensflareEngine;

namespace {

// Each call takes one number from the engine's shared generator and scales it to about 0 .. 1. The
// expectations below rely on the number and order of these calls matching the painter's own draws.
double streaksFraction()
{
    return nextRandom() / 2147483647.0;
}

// Screen directions (degrees, 0 .. 360) of both ends of the spikes of a round
// set drawn by the generator as seeded, spikes shorter than minLength left out.
QVector<double> streaksSpikeDirections(unsigned seed, int rounds, bool anamorphic, double halfHeight,
                                       double minLength, QVector<double> *turns = nullptr,
                                       QVector<double> *every = nullptr)
{
    seedRandom(seed);
    QVector<double> directions;
    double base = 0;
    for (int g = 0; g < rounds; ++g) {
        // A new base angle is drawn in even rounds only. The odd round after it keeps that base
        // and fills other angles, so two rounds take 1 + 2 * 8 = 17 draws, not 18.
        if (g % 2 == 0)
            base = streaksFraction() * 180;
        const double even[] = {0, 18, 81, 99}, odd[] = {36, 54, 117, 135};
        for (int s = 0; s < 4; ++s) {
            double o = base + (g % 2 == 0 ? even[s] : odd[s]);
            const double u = streaksFraction();
            // The value is not needed here, but the draw is: without it the next spike would read
            // the wrong number as its length.
            streaksFraction();
            if (anamorphic) {
                const QEasingCurve ease(QEasingCurve::OutInQuint);
                // Each half turn is eased on its own and the spike moves half way to the eased
                // angle, which pulls it towards 90 or 270. For o = 45 the curve gives 0.484, so t
                // is about 87.2 and the spike ends near 66.1, a turn of 21.1 degrees.
                const double t = o <= 180 ? 180 * ease.valueForProgress(o / 180)
                                          : 180 + 180 * ease.valueForProgress((o - 180) / 180);
                // The turn has to be taken before o is overwritten below.
                if (turns)
                    turns->append(std::abs((o + t) / 2 - o));
                o = (o + t) / 2;
            }
            // Short spikes are listed here as well. They may or may not reach the circle that is
            // examined, so their directions are neither required to be lit nor required to be
            // dark.
            if (every)
                *every << std::fmod(o - 90 + 720, 360) << std::fmod(o + 90 + 720, 360);
            // With a half height of 240 and a minimum of 60, spikes with u above 0.75 are left
            // out.
            if ((1 - u) * halfHeight < minLength)
                continue;
            // A spike runs through the centre, hence two directions half a turn apart. Adding 720
            // keeps fmod's argument positive: o = 18 gives 288 and 108.
            directions << std::fmod(o - 90 + 720, 360) << std::fmod(o + 90 + 720, 360);
        }
    }
    return directions;
}

double streaksAngleGap(double a, double b)
{
    // The shorter way round the circle: 350 and 10 differ by 340, which becomes 20.
    const double d = std::fmod(std::abs(a - b), 360);
    return std::min(d, 360 - d);
}

int streaksBrightestNear(const QImage &image, QPointF c, double radius, double degrees)
{
    // Takes the brightest of 13 samples within 1.5 degrees, about one pixel of arc at radius 40,
    // so that a thin line falling between sample points is still found.
    int best = 0;
    for (double a = degrees - 1.5; a <= degrees + 1.5; a += 0.25)
        best = std::max(best, ElementCanvas::brightness(ElementCanvas::at(image, c, radius, a)));
    return best;
}

// Every direction on the circle is lit exactly when a spike points there.
void streaksCheckDirections(const QImage &image, QPointF c, double radius, const QVector<double> &expected,
                            const QVector<double> &every)
{
    for (double e : expected)
        QVERIFY2(streaksBrightestNear(image, c, radius, e) > 40, qPrintable(QString::number(e)));
    for (double a = 0; a < 360; a += 1) {
        // Starts above the largest possible gap of 180, so with no spikes at all the whole circle
        // would have to be dark.
        double gap = 360;
        for (double e : every)
            gap = std::min(gap, streaksAngleGap(a, e));
        // Six degrees are about 4 pixels at radius 40, which leaves room for the width and soft
        // edges of a spike.
        if (gap > 6)
            QVERIFY2(ElementCanvas::dark(ElementCanvas::at(image, c, radius, a)),
                     qPrintable(QString::number(a)));
    }
}

} // namespace

// Geometry is tested on painted images and line counts on recordings. The painters draw from one
// shared generator, so a slot that depends on the random values seeds it right before painting.
class TstElementStreaks : public QObject
{
    Q_OBJECT

private slots:
    void spikeDirections_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("anamorphic");
        QTest::newRow("one round") << 1 << false;
        QTest::newRow("two rounds") << 2 << false;
        QTest::newRow("anamorphic") << 1 << true;
    }
    void spikeDirections()
    {
        QFETCH(int, rounds);
        QFETCH(bool, anamorphic);
        const QSize size(480, 480);
        const QPointF c(240, 240);
        for (unsigned seed : {11u, 4242u, 987654u}) {
            QVector<double> turns, every;
            // 240 is half the canvas height. The minimum length of 60 lies well beyond the circle
            // of radius 40 that is examined, so a spike listed as expected has to cross it.
            const QVector<double> expected =
                streaksSpikeDirections(seed, rounds, anamorphic, 240, 60, &turns, &every);
            // At least one spike with its two ends must remain, otherwise the check for lit
            // directions would pass without testing anything.
            QVERIFY(expected.size() >= 2);
            // One spike must turn by more than the 6 degree margin of the dark check, or a painter
            // ignoring the flag could pass.
            if (anamorphic)
                QVERIFY(*std::max_element(turns.begin(), turns.end()) > 6);
            // Working out the expectation has used up numbers, so the painter needs the sequence
            // from its start again.
            seedRandom(seed);
            const QImage image = ElementCanvas::paint(
                drawSpikeball,
                ElementCanvas::map({{"count", rounds}, {"brightness", 25}, {"imageScale", 2}, {"anamorphic", anamorphic}}),
                size);
            streaksCheckDirections(image, c, 40, expected, every);
        }
        const ElementCanvas::Recording rec =
            ElementCanvas::record(drawSpikeball, ElementCanvas::map({{"count", rounds}}), QSize(100, 100));
        // Short spikes are recorded too, so the count does not depend on the seed: 4 lines for one
        // round, 8 for two.
        QCOMPARE(rec.lines.size(), 4 * rounds);
        QVERIFY(ElementCanvas::record(drawSpikeball, ElementCanvas::map({{"count", 0}}), QSize(100, 100)).lines.isEmpty());
    }

    void starRays()
    {
        const QPointF c(120, 120);
        const QImage image = ElementCanvas::paint(
            drawStarfilter, ElementCanvas::map({{"count", 4}, {"width", 1}, {"imageScale", 2}}), QSize(240, 240));
        for (double a : {0.0, 90.0, 180.0, 270.0}) {
            // Radius 12 lies within the inner quarter of the ray, which ends 30 pixels from the
            // centre.
            QVERIFY(streaksBrightestNear(image, c, 12, a) > 20);
            // The outer three quarters of the 120-pixel ray are transparent.
            QVERIFY(streaksBrightestNear(image, c, 60, a) <= 3);
            QVERIFY(streaksBrightestNear(image, c, 100, a) <= 3);
            QVERIFY(ElementCanvas::dark(ElementCanvas::at(image, c, 12, a + 45)));
        }
        // Width 3 fans each ray into lines 1.153125 degrees apart on one side.
        const ElementCanvas::Recording rec = ElementCanvas::record(
            drawStarfilter, ElementCanvas::map({{"count", 2}, {"width", 3}}), QSize(240, 240));
        QCOMPARE(rec.lines.size(), 6);
        for (const QLineF &l : rec.lines)
            QCOMPARE(l.p2(), c);
        // angleTo measures in one sense of rotation, 0 .. 360, so one order gives 1.153125 and the
        // other 358.846875. Accepting either leaves open to which side the ray fans out.
        QVERIFY(qAbs(rec.lines.at(0).angleTo(rec.lines.at(1)) - 1.153125) < 1e-6
                || qAbs(rec.lines.at(1).angleTo(rec.lines.at(0)) - 1.153125) < 1e-6);
    }

    void stripeStreak()
    {
        const QSize size(240, 240);
        const QVariantMap flat = ElementCanvas::map({{"softness", 0}, {"imageScale", 10},
                                             {"centercolor", QColor(255, 255, 255, 40)},
                                             {"outercolor", QColor(255, 255, 255)}});
        const ElementCanvas::Recording rec = ElementCanvas::record(drawStripe, flat, size);
        QCOMPARE(rec.lines.size(), 8);
        for (const QLineF &l : rec.lines)
            QCOMPARE(l, QLineF(120 - 72, 120, 120 + 72, 120));
        // Eight layers of alpha 40 screened: 255 (1 - (215 / 255)^8), about 190.
        QVariantMap dark = flat;
        // A black outer colour leaves only the centre streak to be measured. The tolerance of 6
        // below covers rounding over eight blended layers.
        dark.insert(QStringLiteral("outercolor"), QColor(0, 0, 0));
        const int streak = qRed(ElementCanvas::paint(drawStripe, dark, size).pixel(120, 119));
        QVERIFY2(qAbs(streak - 190) <= 6, qPrintable(QString::number(streak)));
        // No glow above the streak without softness; a soft stripe lights it.
        QCOMPARE(qRed(ElementCanvas::paint(drawStripe, flat, size).pixel(120, 100)), 0);
        QVariantMap soft = flat;
        soft.insert(QStringLiteral("softness"), 375);
        QVERIFY(qRed(ElementCanvas::paint(drawStripe, soft, size).pixel(120, 100)) > 20);
    }

    // The rows fit 20 + 60 * density lines per fan: 0.5 gives 50 and 1 gives 80, where larger
    // densities stay. At -0.35 the result is -1, which must mean no lines rather than a negative
    // count.
    void fanLines_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("lines");
        QTest::newRow("defaults") << QVariantMap() << 20;
        QTest::newRow("three fans") << ElementCanvas::map({{"count", 3}}) << 60;
        QTest::newRow("density half") << ElementCanvas::map({{"density", 0.5}}) << 50;
        QTest::newRow("density one") << ElementCanvas::map({{"density", 1}}) << 80;
        QTest::newRow("density above one") << ElementCanvas::map({{"density", 7}}) << 80;
        QTest::newRow("no fans") << ElementCanvas::map({{"count", 0}}) << 0;
        QTest::newRow("too thin") << ElementCanvas::map({{"density", -0.35}}) << 0;
        // The number of fans stops at 4096, whereas a count that is not a number falls back to a
        // single fan.
        QTest::newRow("stored huge count") << ElementCanvas::map({{"count", 1e9}}) << 4096 * 20;
        QTest::newRow("not a number") << ElementCanvas::map({{"count", std::nan("")}}) << 20;
    }
    void fanLines()
    {
        QFETCH(QVariantMap, map);
        QFETCH(int, lines);
        seedRandom(5);
        const ElementCanvas::Recording rec = ElementCanvas::record(drawRandomfan, map, QSize(200, 200));
        QCOMPARE(rec.lines.size(), lines);
        for (const QLineF &l : rec.lines)
            QVERIFY(QLineF(l.center(), QPointF(100, 100)).length() < 1e-6);
    }

    // A stored "random" value must fix the picture whatever state the shared generator is in.
    // Without it the picture has to follow the generator.
    void fanSeeds()
    {
        const QVariantMap given = ElementCanvas::map({{"random", 31337}, {"count", 3}, {"imageScale", 2}});
        seedRandom(1);
        const QImage first = ElementCanvas::paint(drawRandomfan, given, QSize(200, 200));
        seedRandom(2);
        const QImage second = ElementCanvas::paint(drawRandomfan, given, QSize(200, 200));
        // Two blank images would also compare equal, so the first must show something.
        QVERIFY(!ElementCanvas::allBlack(first));
        QCOMPARE(first, second);
        const QVariantMap unseeded = ElementCanvas::map({{"count", 3}, {"imageScale", 2}});
        seedRandom(1);
        const QImage third = ElementCanvas::paint(drawRandomfan, unseeded, QSize(200, 200));
        seedRandom(2);
        QVERIFY(third != ElementCanvas::paint(drawRandomfan, unseeded, QSize(200, 200)));
    }

    void sparkles_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<int>("streaks");
        QTest::newRow("two") << QVariant(2) << 160;
        QTest::newRow("default") << QVariant() << 80;
        QTest::newRow("none") << QVariant(0) << 0;
        QTest::newRow("stored huge count") << QVariant(1e9) << 2500 * 80;
    }
    void sparkles()
    {
        QFETCH(QVariant, count);
        QFETCH(int, streaks);
        QVariantMap map;
        // An invalid variant leaves the key out and so tests the painter's default of one sparkle,
        // which differs from a stored 0 that draws none.
        if (count.isValid())
            map.insert(QStringLiteral("count"), count);
        seedRandom(9);
        const ElementCanvas::Recording rec = ElementCanvas::record(drawSparkle, map, QSize(200, 200));
        QCOMPARE(rec.lines.size(), streaks);
        // Streaks come in pairs mirrored through the centre, within the radius
        // and 0.4 of their distance long.
        for (int i = 0; i + 1 < rec.lines.size() && i < 400; i += 2) {
            // Only the first 200 pairs are examined, as the huge row records 200000 lines.
            const QLineF a = rec.lines.at(i), b = rec.lines.at(i + 1);
            // Mirrored centres add up to twice the canvas centre: (130, 60) and (70, 140) give
            // (200, 200).
            QVERIFY(QLineF(a.center() + b.center(), QPointF(200, 200)).length() < 1e-6);
            const double d = QLineF(a.center(), QPointF(100, 100)).length();
            QVERIFY(d <= 100 + 1e-9);
            QVERIFY(qAbs(a.length() - 0.4 * d) < 1e-6);
        }
    }

    void storedHugeCounts()
    {
        // Counts from stored actions are bounded before the loops.
        QCOMPARE(ElementCanvas::record(drawSpikeball, ElementCanvas::map({{"count", 1e9}}), QSize(100, 100))
                     .lines.size(),
                 4096 * 4);
        // The star filter limits rays times width to 100000 lines in total. The next case shows
        // that ten rays with a huge width meet the same limit, so bounding the count alone would
        // not do.
        QCOMPARE(ElementCanvas::record(drawStarfilter, ElementCanvas::map({{"count", 1e9}, {"width", 1e9}}),
                                       QSize(100, 100))
                     .lines.size(),
                 100000);
        QCOMPARE(ElementCanvas::record(drawStarfilter, ElementCanvas::map({{"count", 10}, {"width", 1e9}}),
                                       QSize(100, 100))
                     .lines.size(),
                 100000);
        // Infinity is treated as an unusable count and gives one round, unlike 1e9, which is cut
        // to 4096.
        QCOMPARE(ElementCanvas::record(drawSpikeball, ElementCanvas::map({{"count", qInf()}}), QSize(100, 100))
                     .lines.size(),
                 4);
    }

    // An empty canvas must record no lines. On a real one, equal seeds must give equal pictures,
    // and these must not be black, or the comparison would prove nothing.
    void emptySizes()
    {
        const ElementCanvas::Painter painters[] = {drawSpikeball, drawStarfilter, drawStripe, drawRandomfan,
                                                   drawSparkle};
        for (const auto &draw : painters) {
            QVERIFY(ElementCanvas::record(draw, {}, QSize(0, 0)).lines.isEmpty());
            seedRandom(3);
            const QImage first = ElementCanvas::paint(draw, ElementCanvas::map({{"imageScale", 2}}), QSize(240, 240));
            seedRandom(3);
            QCOMPARE(first, ElementCanvas::paint(draw, ElementCanvas::map({{"imageScale", 2}}), QSize(240, 240)));
            QVERIFY(!ElementCanvas::allBlack(first));
        }
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included at the end.
LV_TEST_CLASS(TstElementStreaks)
#include "tst_elementstreaks.moc"
