// The spectral painters of light-effect elements: spectrum stops, the chromatic
// fan and hoop, the rainbow ring and its arc window, and the shimmer's sectors,
// checked through a recording paint device and on painted pixels.
#include "LvTest.h"

#include "ElementCanvas.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QRadialGradient>

#include <cmath>

using namespace LensflareEngine;

namespace {

QColor spectraStopAt(const QGradientStops &stops, double position)
{
    for (const auto &s : stops)
        if (std::abs(s.first - position) < 1e-9)
            return s.second;
    return QColor();
}

double spectraDistance(const QPointF &p, const QPointF &c)
{
    return std::hypot(p.x() - c.x(), p.y() - c.y());
}

// Degrees of a point from straight up, clockwise on screen.
double spectraFromUp(const QPointF &p, const QPointF &c)
{
    return std::atan2(p.x() - c.x(), c.y() - p.y()) * 180 / M_PI;
}

// Runs of samples above the middle of their range, around a closed circle.
int spectraBrightRuns(const QVector<int> &samples)
{
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const double mid = (*lo + *hi) / 2.0;
    int runs = 0;
    for (int i = 0; i < samples.size(); ++i) {
        const bool above = samples[i] > mid;
        const bool before = samples[(i + samples.size() - 1) % samples.size()] > mid;
        if (above && !before)
            ++runs;
    }
    return runs;
}

} // namespace

class TstElementSpectra : public QObject
{
    Q_OBJECT

private slots:
    void spectrumStops()
    {
        // Hand values of the channel triangles: the rise and fall 1020 per unit.
        QCOMPARE(getChromaColorValue(0.5, 0.5), 255);
        QCOMPARE(getChromaColorValue(0.4, 0.5), 153);
        QCOMPARE(getChromaColorValue(0.6, 0.5), 153);
        QCOMPARE(getChromaColorValue(0.25, 0.5), 0);
        QCOMPARE(getChromaColorValue(0.75, 0.5), 0);
        QCOMPARE(getChromaColorValue(0.1, 0.5), 0);

        const QGradientStops none = makeChromaStops(0);
        QCOMPARE(none.size(), 5);
        const double positions[] = {0, 0.25, 0.5, 0.75, 1};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(none[i].first, positions[i]);
            QCOMPARE(none[i].second, i == 2 ? QColor(255, 255, 255) : QColor(0, 0, 0));
        }
        const QGradientStops wide = makeChromaStops(1);
        QCOMPARE(spectraStopAt(wide, 0.25), QColor(255, 0, 0));
        QCOMPARE(spectraStopAt(wide, 0.5), QColor(0, 255, 0));
        QCOMPARE(spectraStopAt(wide, 0.75), QColor(0, 0, 255));
        const QGradientStops reversed = makeChromaStops(-1);
        QCOMPARE(spectraStopAt(reversed, 0.25), QColor(0, 0, 255));
        QCOMPARE(spectraStopAt(reversed, 0.75), QColor(255, 0, 0));
        for (const QGradientStops &stops : {none, wide, reversed})
            for (int i = 1; i < stops.size(); ++i)
                QVERIFY(stops[i - 1].first < stops[i].first);
    }

    void chromafanDefaults()
    {
        const QSize box(400, 400);
        const QPointF c(200, 200);
        const auto rec = ElementCanvas::record(drawChromafan, ElementCanvas::map({{"imageScale", 2.0}}), box);
        // 56 rays, each drawn above and below the centre from 0.25 r to 0.75 r.
        QCOMPARE(rec.lines.size(), 112);
        double lowest = 360, highest = -360;
        for (int i = 0; i < rec.lines.size(); ++i) {
            const QLineF &l = rec.lines[i];
            QVERIFY2(std::abs(spectraDistance(l.p1(), c) - 50) < 1e-6, qPrintable(QString::number(i)));
            QVERIFY(std::abs(spectraDistance(l.p2(), c) - 150) < 1e-6);
            QCOMPARE(rec.linePens[i].widthF(), 2.0);
            double angle = spectraFromUp(l.p2(), c);
            if (i % 2 == 1) // the lower segment points the other way
                angle = std::remainder(angle + 180, 360);
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        // 90 degrees about the vertical, and the jitter of 3 x 0.5 steps on top.
        const double jitter = 90.0 / 56 * 1.5;
        QVERIFY(lowest >= -45 - 1e-6 && lowest < -45 + jitter);
        QVERIFY(highest <= 45 - 90.0 / 56 + jitter + 1e-6 && highest > 40);
    }

    void chromafanCycles()
    {
        const QPointF c(200, 200);
        const auto rec = ElementCanvas::record(
            drawChromafan, ElementCanvas::map({{"imageScale", 1.0}, {"cycles", 3}, {"spread", 0.0}, {"noise", 0.0}}),
            QSize(400, 400));
        QCOMPARE(rec.lines.size(), 56 * 6);
        // Pieces of 100 / 3 pixels, overlapping by a quarter piece at inner joints.
        const double piece = 100.0 / 3, quarter = piece / 4;
        const double starts[] = {50, 50 + piece - quarter, 50 + 2 * piece - quarter};
        const double ends[] = {50 + piece + quarter, 50 + 2 * piece + quarter, 150};
        const int alphas[] = {255, 191, 127};
        for (int j = 0; j < 3; ++j) {
            const QLineF &upper = rec.lines[j * 2];
            QVERIFY(std::abs(spectraDistance(upper.p1(), c) - starts[j]) < 1e-6);
            QVERIFY(std::abs(spectraDistance(upper.p2(), c) - ends[j]) < 1e-6);
            const QGradient *g = rec.linePens[j * 2].brush().gradient();
            QVERIFY(g && g->type() == QGradient::LinearGradient);
            for (const auto &stop : g->stops())
                QCOMPARE(stop.second.alpha(), alphas[j]);
        }
    }

    void countsAreBounded()
    {
        const auto rays = ElementCanvas::record(drawChromafan, ElementCanvas::map({{"density", 1e9}}), QSize(64, 64));
        QCOMPARE(rays.lines.size(), 100000 * 2);
        const auto cycles = ElementCanvas::record(drawChromafan, ElementCanvas::map({{"cycles", 1e6}}), QSize(64, 64));
        QCOMPARE(cycles.lines.size(), 56 * 2 * 64);
        const auto strokes = ElementCanvas::record(drawChromahoop, ElementCanvas::map({{"density", 1e12}}), QSize(64, 64));
        QCOMPARE(strokes.lines.size(), 100000);
    }

    void chromahoopSoftnessOne()
    {
        const QVariantMap one = ElementCanvas::map({{"imageScale", 3.0}, {"softness", 1}, {"apogee", 0.3}});
        QVariantMap almost = one;
        almost.insert(QStringLiteral("softness"), 1.01);
        seedRandom(9);
        const QImage a = ElementCanvas::paint(drawChromahoop, one, QSize(300, 300));
        seedRandom(9);
        const QImage b = ElementCanvas::paint(drawChromahoop, almost, QSize(300, 300));
        QCOMPARE(a, b);
        QVERIFY(!ElementCanvas::allBlack(a));
        // 60 strokes without a density, 900 with density 1.
        QCOMPARE(ElementCanvas::record(drawChromahoop, one, QSize(300, 300)).lines.size(), 60);
        almost.insert(QStringLiteral("density"), 1);
        QCOMPARE(ElementCanvas::record(drawChromahoop, almost, QSize(300, 300)).lines.size(), 900);
    }

    void ringSpectrum()
    {
        for (bool reverse : {false, true}) {
            const auto rec = ElementCanvas::record(drawRing, ElementCanvas::map({{"reverse", reverse}}), QSize(400, 400));
            QCOMPARE(rec.ellipseBrushes.size(), 1);
            const QGradient *g = rec.ellipseBrushes[0].gradient();
            QVERIFY(g && g->type() == QGradient::RadialGradient);
            // r 200, R = 200 x (1 + 0.5 x 0.5 x 0.25); the band runs from 0.5 q to q.
            const double R = 200 * 1.0625, q = 200 / R;
            QCOMPARE(static_cast<const QRadialGradient *>(g)->radius(), R);
            const QColor inner = spectraStopAt(g->stops(), 0.5 * q);
            const QColor outer = spectraStopAt(g->stops(), q);
            const QColor magenta(189, 0, 183), violet(163, 0, 206);
            QCOMPARE(inner.rgb() & 0xffffff, (reverse ? violet : magenta).rgb() & 0xffffff);
            QCOMPARE(outer.rgb() & 0xffffff, (reverse ? magenta : violet).rgb() & 0xffffff);
        }
        // Painted: redder inside, bluer outside, nothing at the centre.
        const QImage ring = ElementCanvas::paint(drawRing, {}, QSize(400, 400));
        const QRgb in = ElementCanvas::at(ring, QPointF(200, 200), 0.56 * 212.5, 30);
        const QRgb out = ElementCanvas::at(ring, QPointF(200, 200), 0.8 * 212.5, 30);
        QVERIFY(qRed(in) > qBlue(in));
        QVERIFY(qBlue(out) > qRed(out));
        QVERIFY(ElementCanvas::dark(ring.pixel(200, 200)));
    }

    void ringArcWindow()
    {
        const QImage ring = ElementCanvas::paint(drawRing, ElementCanvas::map({{"arc", 0.25}, {"padding", 0}}),
                                                 QSize(400, 400));
        const QPointF c(200, 200);
        const double band = 0.7 * 212.5;
        // A quarter centred on nine o'clock is erased to transparency, edges hard.
        for (double degrees : {180.0, 180.0 - 40, 180.0 + 40, 180.0 - 44, 180.0 + 44})
            QCOMPARE(qAlpha(ElementCanvas::at(ring, c, band, degrees)), 0);
        for (double degrees : {0.0, 90.0, 270.0, 180.0 - 46, 180.0 + 46})
            QVERIFY2(ElementCanvas::brightness(ElementCanvas::at(ring, c, band, degrees)) > 100,
                     qPrintable(QString::number(degrees)));
        // In the hole the black background is erased only inside the window.
        QCOMPARE(qAlpha(ElementCanvas::at(ring, c, 50, 0)), 255);
        QVERIFY(ElementCanvas::dark(ElementCanvas::at(ring, c, 50, 0)));
        QCOMPARE(qAlpha(ElementCanvas::at(ring, c, 50, 180)), 0);
    }

    void shimmerSectors()
    {
        const QVariantMap seeded = ElementCanvas::map({{"random", 41}, {"detail", 0}, {"complexity", 0}, {"curve", -0.9}});
        seedRandom(1);
        const QImage a = ElementCanvas::paint(drawShimmer, seeded, QSize(600, 600));
        seedRandom(2);
        const QImage b = ElementCanvas::paint(drawShimmer, seeded, QSize(600, 600));
        QCOMPARE(a, b);
        // Without "random" the thread's sequence decides.
        QVariantMap free = seeded;
        free.remove(QStringLiteral("random"));
        seedRandom(1);
        const QImage c = ElementCanvas::paint(drawShimmer, free, QSize(600, 600));
        seedRandom(2);
        QVERIFY(ElementCanvas::paint(drawShimmer, free, QSize(600, 600)) != c);
        // One group: eight borders, the brightest places around a circle (a broad
        // glow keeps the circle bright enough to show them).
        QVector<int> around;
        for (int i = 0; i < 720; ++i)
            around << ElementCanvas::brightness(ElementCanvas::at(a, QPointF(300, 300), 180, i * 0.5));
        QCOMPARE(spectraBrightRuns(around), 8);
        // The very centre is not darkened.
        const QImage glowOnly = ElementCanvas::paint(
            [](QPainter &p, const QVariantMap &, QSize s, const QPointF &centre) {
                drawGlowCenter(p, centre, s.width() / 2.0, Qt::white, 0.5);
            },
            {}, QSize(600, 600));
        QVERIFY(ElementCanvas::brightness(a.pixel(300, 302)) >= ElementCanvas::brightness(glowOnly.pixel(300, 302)));
    }
};

LV_TEST_CLASS(TstElementSpectra)
#include "tst_elementspectra.moc"
