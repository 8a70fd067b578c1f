// The gradient fill and gradient map workers: the map's table, reverse, the
// opacity stops, unknown styles, one-pixel-wide photos and out-of-range scales
// from preset files.
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "FilterGradientFillWorker.h"
#include "FilterGradientMapWorker.h"
#include "JsonConverter.h"

#include <QGradient>
#include <cmath>

namespace {

// The linear gradient is cut down to its QGradient base on return. Nothing is lost, since Qt keeps
// the stops in the base class.
QGradient stopsOf(const QGradientStops &stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

// The variant has to hold a QGradient and not a QLinearGradient, because QVariant tells the two
// types apart when the value is read back.
QVariant gradientValue(const QGradientStops &stops)
{
    return QVariant::fromValue(stopsOf(stops));
}

// Through a processor, as the panels and the preset chain run it: the parameters
// are bounded first.
QImage processed(FilterWorker *worker, const QImage &image, const QVariantMap &parameters)
{
    // Each call has its own holder, while the worker belongs to the caller and may be used for
    // several runs. Only the image is handed on; the result code is dropped, so a failed run has
    // to show up in the pixel checks.
    FilterWorkerControllerHolder holder(3);
    return WorkerHarness::process(holder, worker, image, parameters).image;
}

// A full set of fill values, of which a test varies style, scale and angle. The opacity falls from
// 255 to 120, and at alpha 100 with normal blending the gradient is applied at full strength. The
// centre at 0.4, 0.6 lies off the middle, so shapes placed around it are not symmetric.
QVariantMap fillParameters(const QString &style, double scale = 100, double angle = 30)
{
    return {{"style", style},
            {"gradientColor", gradientValue({{0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1, QColor(0, 0, 255)}})},
            {"gradientOpacity", gradientValue({{0, QColor(0, 0, 0, 255)}, {1, QColor(0, 0, 0, 120)}})},
            {"smoothness", 50.0},
            {"reverse", false},
            {"angle", angle},
            {"scale", scale},
            {"blend", "normal"},
            {"alpha", 100.0},
            {"pointparameters", QVariantMap{{"centerpos", QPointF(0.4, 0.6)}}}};
}

// In a premultiplied picture no colour channel may exceed alpha: with alpha 120 a red of 120 is
// valid and 121 is not.
bool validPremultiplied(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image)) {
        if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
            return false;
    }
    return true;
}

// Alpha counts as part of a colour, so two pixels that differ only in alpha are two colours. A
// result of 1 means a flat picture.
int distinctColors(const QImage &image)
{
    const QList<QRgb> pixels = KernelHarness::pixelsOf(image);
    return QSet<QRgb>(pixels.begin(), pixels.end()).size();
}

} // namespace

class TstGradientWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without colour stops the table is the straight grey ramp, opaque.
    void emptyGradientGivesTheGreyRamp()
    {
        unsigned int table[256];
        // The caller provides all 256 entries. Entry i belongs to level i, so with an empty map
        // entry 128 has to be the grey 128, 128, 128.
        FilterGradientMapWorker::makeTable(table, {});
        for (int i = 0; i < 256; ++i)
            QVERIFY2(table[i] == qRgba(i, i, i, 255), qPrintable(QString::number(i)));
    }

    // Reversed, black takes the last stop's colour and white the first's.
    void reverseRunsFromLightToDark()
    {
        const QVariant colors = gradientValue({{0, QColor(250, 20, 10)}, {1, QColor(30, 40, 200)}});
        // Two pixels are enough: black reads the first entry of the table and white the last. With
        // normal blending at alpha 100 the output is the table's colour itself, so it can be
        // compared exactly.
        QImage photo(2, 1, QImage::Format_ARGB32_Premultiplied);
        KernelHarness::setAt(photo, 0, 0, qRgba(0, 0, 0, 255));
        KernelHarness::setAt(photo, 1, 0, qRgba(255, 255, 255, 255));
        // Without reverse, black becomes 250, 20, 10 and white 30, 40, 200. With reverse the two
        // swap, while the stops passed in stay the same.
        for (bool reverse : {false, true}) {
            FilterGradientMapWorker worker;
            const QImage out = processed(&worker, photo,
                                         {{"gradientColor", colors}, {"reverse", reverse}, {"blend", "normal"},
                                          {"alpha", 100.0}});
            QCOMPARE(KernelHarness::at(out, 0, 0), reverse ? qRgba(30, 40, 200, 255) : qRgba(250, 20, 10, 255));
            QCOMPARE(KernelHarness::at(out, 1, 0), reverse ? qRgba(250, 20, 10, 255) : qRgba(30, 40, 200, 255));
        }
    }

    // The opacity stops reach only the table's alpha, never the picture.
    void opacityStopsChangeNothingInTheMap()
    {
        const QImage photo = KernelHarness::randomPremultiplied(37, 23, 8);
        QVariantMap parameters{{"gradientColor", gradientValue({{0, QColor(10, 60, 0)}, {1, QColor(255, 200, 90)}})},
                               {"smoothness", 100.0},
                               {"blend", "screen"},
                               {"alpha", 70.0}};
        FilterGradientMapWorker worker;
        const QImage plain = processed(&worker, photo, parameters);
        // These stops run from transparent to opaque and back to nearly transparent. Had they any
        // effect on the picture, it would differ clearly from the run without them.
        parameters.insert("gradientOpacity", gradientValue({{0, QColor(0, 0, 0, 0)}, {0.3, QColor(0, 0, 0, 255)},
                                                            {1, QColor(0, 0, 0, 10)}}));
        // firstDifference gives an empty string for equal pictures; otherwise its text appears in
        // the failure message.
        QCOMPARE(KernelHarness::firstDifference(processed(&worker, photo, parameters), plain), QString());
    }

    // A style id that names no shape is the linear one.
    void unknownStyleIsLinear()
    {
        const QImage photo = KernelHarness::randomPremultiplied(41, 29, 3);
        FilterGradientFillWorker worker;
        const QImage linear = processed(&worker, photo, fillParameters("lineargradient"));
        // The capital R makes this an unknown id, so the match is case-sensitive.
        QCOMPARE(KernelHarness::firstDifference(processed(&worker, photo, fillParameters("Radialgradient")), linear),
                 QString());
        // The real radial id must give another picture. Without this check the test would also
        // pass if the style were ignored altogether.
        QVERIFY(!KernelHarness::firstDifference(processed(&worker, photo, fillParameters("radialgradient")), linear)
                     .isEmpty());
    }

    // A photo one pixel wide or high still gets its gradient along the long side,
    // with valid pixels.
    void onePixelWidePhotos_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("angle");
        // The linear and reflected rows run along the long side: 90 degrees goes down the 1 x 5
        // photo and 0 degrees across the 5 x 1 one. Across the short side there would be a single
        // pixel and no gradient to see.
        QTest::newRow("1x5 linear down") << QSize(1, 5) << "lineargradient" << 90.0;
        QTest::newRow("1x5 reflected down") << QSize(1, 5) << "reflectedgradient" << 90.0;
        QTest::newRow("1x5 radial") << QSize(1, 5) << "radialgradient" << 0.0;
        QTest::newRow("5x1 radial") << QSize(5, 1) << "radialgradient" << 0.0;
        QTest::newRow("5x1 linear across") << QSize(5, 1) << "lineargradient" << 0.0;
    }
    void onePixelWidePhotos()
    {
        QFETCH(QSize, size);
        QFETCH(QString, style);
        QFETCH(double, angle);
        QImage photo(size, QImage::Format_ARGB32_Premultiplied);
        // The photo is one flat, opaque grey, so more than one colour in the output can come only
        // from the gradient.
        photo.fill(qRgba(128, 128, 128, 255));
        FilterGradientFillWorker worker;
        const QImage out = processed(&worker, photo, fillParameters(style, 100, angle));
        QCOMPARE(out.size(), size);
        QVERIFY(validPremultiplied(out));
        QVERIFY(distinctColors(out) > 1);
    }

    // A scale of 0 from a preset file runs as the smallest scale.
    void scaleZeroActsAsTheSmallest()
    {
        const QImage photo = KernelHarness::randomPremultiplied(40, 30, 21);
        FilterGradientFillWorker worker;
        for (const char *style : {"radialgradient", "lineargradient"}) {
            // 10 is the smallest scale, and the run with 0 has to match it pixel by pixel. Both go
            // through processed(), because the raising of 0 to 10 happens where the parameters are
            // bounded.
            const QImage smallest = processed(&worker, photo, fillParameters(style, 10));
            QCOMPARE(KernelHarness::firstDifference(processed(&worker, photo, fillParameters(style, 0)), smallest),
                     QString());
            // Rules out that the two pictures match merely because both are flat.
            QVERIFY(distinctColors(smallest) > 1);
        }
    }
};

LV_TEST_CLASS(TstGradientWorkers)
#include "tst_gradientworkers.moc"
