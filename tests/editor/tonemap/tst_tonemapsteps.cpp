/*
 * Checks the building blocks of the tone-mapping operators against expectations worked out here in
 * double precision. A case usually fills the engine's planes by hand, calls one step inside
 * runEngine and copies the planes out through captured variables, because the engine is gone once
 * the callback returns. The assertions follow after the run, as QtTest's macros cannot return from
 * a lambda that yields an image. Repeating a case for the values of engineThreadCounts() shows
 * that splitting the rows into bands does not change the result. Steps find their progress range
 * by stage name, so the stage table has to be analysed before a step that should report progress.
 */
#include "LvTest.h"

#include "TonemapEngineRuns.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace TonemapEngineRuns;

namespace {

using Stages = FilterTonemappingEngine::Stages;

// A step's work on a fresh engine bound to the run's caller, its stage table
// (Reinhard 2005: every shared stage but "scale" and "maxval") analysed over 0 .. 100.
QImage onStepEngine(EngineCaller &caller, const QImage &image, const std::function<void(FilterTonemappingEngine &)> &step)
{
    // The engine lives for this one step, so a step must copy out what it wants to keep.
    FilterTonemappingEngine engine(&caller);
    // The range has to be set before the table is analysed, since analysing divides that range
    // among the stages.
    engine.setProgress(0, 100);
    engine.progress.analyze(FilterTonemappingEngine::stageTable(Stages::Reinhard05));
    step(engine);
    return image;
}

QImage stepImage()
{
    // Stands in as the run's input where a case fills the planes itself and the picture does not
    // matter.
    return filledImage(1, 1, qRgb(0, 0, 0));
}

// A plane of cols × rows values lo .. hi in index order.
QList<float> stepRamp(int count, float lo, float hi)
{
    // Needs a count of at least 2, because the step is divided by count - 1. Five values from 0 to
    // 1 give 0, 0.25, 0.5, 0.75 and 1.
    QList<float> values;
    for (int i = 0; i < count; ++i)
        values << lo + (hi - lo) * float(i) / float(count - 1);
    return values;
}

bool stepClose(double a, double b, double tolerance)
{
    // The tolerance is absolute while the expected value b is at most 1 in size and relative above
    // that. A NaN on either side makes the comparison false, so it cannot pass as close.
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

double stepLogTableMean(const QList<float> &values, double offset)
{
    double sum = 0.0;
    // Follows a logarithm looked up in steps of 1/255: the value is rounded down to such a step
    // before the offset is added. 0.5 becomes 127/255, about 0.498. The offset keeps the logarithm
    // of black finite.
    for (float v : values)
        sum += std::log(std::floor(double(v) * 255.0) / 255.0 + offset);
    return sum / values.size();
}

} // namespace

// The steps the operators share, on small planes and images, each with one band
// and with several.
class TstTonemapSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepareExpandsColoursAndKeepsGrayLinear_data()
    {
        QTest::addColumn<float>("gamma");
        QTest::newRow("gamma 1") << 1.0f;
        QTest::newRow("gamma 0.5") << 0.5f;
        QTest::newRow("gamma 0.7") << 0.7f;
    }
    void prepareExpandsColoursAndKeepsGrayLinear()
    {
        QFETCH(float, gamma);
        const QList<QRgb> pixels = {qRgb(255, 255, 255), qRgb(128, 64, 0), qRgb(0, 0, 0),
                                    qRgb(10, 200, 77),  qRgb(1, 254, 128), qRgb(77, 77, 77)};
        for (int threads : engineThreadCounts()) {
            QList<float> r, g, b, y;
            // Starts as false, so a callback that did not run fails the check below instead of
            // passing unnoticed.
            bool prepared = false;
            runEngine(threads, rgbImage(3, pixels), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    prepared = e.run_prepare(image, gamma);
                    r = planeValues(e.red);
                    g = planeValues(e.green);
                    b = planeValues(e.blue);
                    y = planeValues(e.gray);
                });
            });
            QVERIFY(prepared);
            QCOMPARE(r.size(), pixels.size());
            for (int i = 0; i < pixels.size(); ++i) {
                const QRgb p = pixels.at(i);
                // The colour planes are raised to 1 / gamma, so gamma 0.5 squares them; gray is
                // weighted from the original channels and ignores gamma.
                const double expand = 1.0 / gamma;
                QVERIFY(stepClose(r.at(i), std::pow(qRed(p) / 255.0, expand), 1e-5));
                QVERIFY(stepClose(g.at(i), std::pow(qGreen(p) / 255.0, expand), 1e-5));
                QVERIFY(stepClose(b.at(i), std::pow(qBlue(p) / 255.0, expand), 1e-5));
                QVERIFY(stepClose(y.at(i), (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0, 1e-5));
            }
            // White: 1, 1, 1 and gray 1.
            QCOMPARE(r.at(0), 1.0f);
            QCOMPARE(b.at(0), 1.0f);
            QVERIFY(std::fabs(y.at(0) - 1.0f) < 1e-6f);
            // 128 / 255 is about 0.502 and its square about 0.252.
            if (gamma == 0.5f)
                QVERIFY(stepClose(r.at(1), (128.0 / 255.0) * (128.0 / 255.0), 1e-6));
        }
    }

    void prepareGrayLeavesTheColourPlanes()
    {
        const QImage colours = rgbImage(2, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
        const QImage other = rgbImage(2, {qRgb(40, 80, 120), qRgb(250, 5, 60)});
        for (int threads : engineThreadCounts()) {
            QList<float> r, y;
            runEngine(threads, colours, [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    // The order matters: the first call fills the colour planes, the second must
                    // replace gray alone, using a different picture.
                    e.run_prepare(image, 1.0f);
                    e.run_prepare_gray(other);
                    r = planeValues(e.red);
                    y = planeValues(e.gray);
                });
            });
            // Red still comes from the first picture (255 and 0), while gray below comes from the
            // second: 72.6 / 255, about 0.285, for its first pixel.
            QCOMPARE(r, (QList<float>{1.0f, 0.0f}));
            QVERIFY(stepClose(y.at(0), (0.299 * 40 + 0.587 * 80 + 0.114 * 120) / 255.0, 1e-5));
            QVERIFY(stepClose(y.at(1), (0.299 * 250 + 0.587 * 5 + 0.114 * 60) / 255.0, 1e-5));
        }
    }

    void averageIsThePlaneMean()
    {
        const QList<float> ramp = stepRamp(35, 0.0f, 1.0f);
        // Summed in double, so that the reference carries less rounding error than the float
        // planes being tested.
        double rampMean = 0.0;
        for (float v : ramp)
            rampMean += v;
        rampMean /= ramp.size();
        for (int threads : engineThreadCounts()) {
            float halves[3] = {0, 0, 0}, mixed[3] = {0, 0, 0};
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.red, 7, 5, {0.5f});
                    fillPlane(e.green, 7, 5, {0.5f});
                    fillPlane(e.blue, 7, 5, {0.5f});
                    e.computeAverage(e.red, e.green, e.blue, halves);
                    // Red keeps its constant 0.5, while green and blue get different contents, so
                    // channels mixed up in the averaging would show.
                    fillPlane(e.green, 7, 5, ramp);
                    // These five values add up to 2.5 and fill the 35 cells seven times, which
                    // gives a mean of 0.5.
                    fillPlane(e.blue, 7, 5, {0.25f, 0.75f, 0.0f, 1.0f, 0.5f});
                    e.computeAverage(e.red, e.green, e.blue, mixed);
                });
            });
            QCOMPARE(halves[0], 0.5f);
            QCOMPARE(halves[1], 0.5f);
            QCOMPARE(halves[2], 0.5f);
            QVERIFY(stepClose(mixed[1], rampMean, 1e-6));
            QVERIFY(stepClose(mixed[2], 0.5, 1e-6));
        }
    }

    // The log average and the extremes; the minimum merges with the kernel's
    // band minimum, which starts at 0.
    void luminanceMeasure_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<double>("average");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("min");
        // Black shows the offset alone: exp(log(0 + 0.0001)) = 0.0001.
        QTest::newRow("black") << QList<float>{0.0f} << 0.0001 << 0.0f << 0.0f;
        const QList<float> ramp = stepRamp(15, 0.2f, 0.8f);
        // The average is geometric, the exponential of the mean logarithm, which is why it is not
        // simply 0.5.
        QTest::newRow("0.2 .. 0.8") << ramp << std::exp(stepLogTableMean(ramp, 0.0001)) << 0.8f << 0.0f;
        // Even for a white plane the minimum is 0, because the band minimum starts there.
        QTest::newRow("white") << QList<float>{1.0f} << 1.0001 << 1.0f << 0.0f;
    }
    void luminanceMeasure()
    {
        QFETCH(QList<float>, values);
        QFETCH(double, average);
        QFETCH(float, max);
        QFETCH(float, min);
        for (int threads : engineThreadCounts()) {
            // -1 cannot be a correct answer in these cases, so an output that was not written is
            // noticed.
            float av = -1, mx = -1, mn = -1, returned = -1;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.gray, 5, 3, values);
                    returned = e.calculateLuminance(av, mx, mn);
                });
            });
            QVERIFY2(stepClose(av, average, 1e-5), qPrintable(QString::number(av)));
            // The average comes back twice, as return value and through the first argument, and
            // the two must agree.
            QCOMPARE(returned, av);
            QVERIFY(stepClose(mx, max, 1e-6));
            QCOMPARE(mn, min);
        }
    }

    void luminanceProperties_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::newRow("0.2 .. 0.8") << stepRamp(15, 0.2f, 0.8f);
        QTest::newRow("with a black pixel") << QList<float>{0.0f, 0.3f, 0.9f, 0.6f, 0.1f};
        QTest::newRow("constant 0.5") << QList<float>{0.5f};
    }
    void luminanceProperties()
    {
        QFETCH(QList<float>, values);
        QList<float> plane;
        // Repeats short lists over the 15 cells here, so that the reference sums run over the same
        // plane the engine gets.
        for (int i = 0; i < 15; ++i)
            plane << values.at(i % values.size());
        double lo = plane.first(), hi = plane.first(), sum = 0.0;
        for (float v : plane) {
            lo = std::min(lo, double(v));
            hi = std::max(hi, double(v));
            sum += v;
        }
        // For a plane with a black pixel lnMin is minus infinity, which is expected and checked
        // separately below.
        const double lnMax = std::log(hi), lnMin = std::log(lo);
        const double adapted = stepLogTableMean(plane, 0.000023);
        // The key says where the mean logarithm lies between the extremes: 0 at the maximum, 1 at
        // the minimum, so a darker picture has a higher key. A constant plane makes the divisor 0,
        // and the next lines replace that quotient.
        double key = (lnMax - adapted) / (lnMax - lnMin);
        if (!(lo > 0.0) || !(hi > lo))
            key = 0.0; // no spread, or a black pixel: the key 0
        for (int threads : engineThreadCounts()) {
            LuminanceProperties p;
            float returned = 0;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.gray, 5, 3, plane);
                    returned = e.computeLuminanceProperties(&p, 2.4f);
                });
            });
            // The brightness argument enters as exp(-brightness): 2.4 gives about 0.091, whatever
            // the plane holds.
            QVERIFY(stepClose(returned, std::exp(-2.4), 1e-6));
            QCOMPARE(p.imageBrightness, returned);
            QVERIFY(stepClose(p.max, lnMax, 1e-5));
            // Two infinities of the same sign differ by NaN, which stepClose rejects, so minus
            // infinity needs its own check.
            if (lo > 0.0)
                QVERIFY(stepClose(p.min, lnMin, 1e-5));
            else
                QVERIFY(std::isinf(p.min) && p.min < 0);
            QVERIFY(stepClose(p.adaptedAverage, adapted, 1e-5));
            // This average is the plain mean of the values, unlike adaptedAverage above, which is
            // a mean of logarithms.
            QVERIFY(stepClose(p.average, sum / plane.size(), 1e-5));
            QVERIFY(stepClose(p.imageKey, key, 1e-4));
            // The contrast rises with the key from 0.3 to 1; a constant plane, with key 0, gets
            // exactly the lower end.
            QVERIFY(stepClose(p.imageContrast, 0.3 + 0.7 * std::pow(key, 1.4), 1e-4));
        }
    }

    void transformChannelFollowsThePhotoreceptorCurve()
    {
        // Pixel 1 has a red of 0, pixel 2 a gray of 0: both keep their values.
        const QList<float> r = {0.6f, 0.0f, 0.3f, 0.9f, 0.2f, 0.5f};
        const QList<float> g = {0.4f, 0.7f, 0.1f, 0.8f, 0.6f, 0.5f};
        const QList<float> b = {0.2f, 0.5f, 0.9f, 0.1f, 0.4f, 0.5f};
        const QList<float> y = {0.45f, 0.5f, 0.0f, 0.7f, 0.45f, 0.5f};
        const float means[3] = {0.45f, 0.516f, 0.433f};
        const float chadapt = 0.1f, liadapt = 0.9f, brightness = 0.35f, contrast = 0.6f, average = 0.43f;
        QList<double> expected;
        // Start at the opposite ends, so that the first sample replaces both.
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (int c = 0; c < 3; ++c) {
            const QList<float> &plane = c == 0 ? r : c == 1 ? g : b;
            for (int i = 0; i < plane.size(); ++i) {
                const double v = plane.at(i), L = y.at(i);
                double out = v;
                // A zero sample or a zero gray skips the curve, but the value still counts for the
                // extremes. Here those are even set by kept values: 0 from red pixel 1 and 0.9
                // from blue pixel 2.
                if (v != 0.0 && L != 0.0) {
                    // chadapt blends the channel with gray, liadapt the pixel with the whole
                    // picture. Red pixel 0: il = 0.06 + 0.405 = 0.465, ig = 0.045 + 0.387 = 0.432,
                    // I = 0.4185 + 0.0432 = 0.4617. The curve then gives 0.6 / (0.6 + (0.35 *
                    // 0.4617)^0.6), about 0.642.
                    const double il = chadapt * v + (1 - chadapt) * L;
                    const double ig = chadapt * means[c] + (1 - chadapt) * average;
                    const double I = liadapt * il + (1 - liadapt) * ig;
                    out = v / (v + std::pow(brightness * I, contrast));
                }
                expected << out;
                lo = std::min(lo, out);
                hi = std::max(hi, out);
            }
        }
        for (int threads : engineThreadCounts()) {
            QList<float> got;
            // The caller seeds the extremes with values far outside the data, so that real samples
            // replace them.
            float minSample = 1e30f, maxSample = -1e30f;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.red, 3, 2, r);
                    fillPlane(e.green, 3, 2, g);
                    fillPlane(e.blue, 3, 2, b);
                    fillPlane(e.gray, 3, 2, y);
                    float avg[3] = {means[0], means[1], means[2]};
                    // The expectation does not use this 2.4: brightness and contrast are taken
                    // from the luminance properties set by hand below.
                    Reinhard05Params params{2.4f, chadapt, liadapt};
                    LuminanceProperties p;
                    p.imageBrightness = brightness;
                    p.imageContrast = contrast;
                    p.average = average;
                    e.transformChannel(avg, minSample, maxSample, &params, &p);
                    // The planes are joined in the order of the expected list, six values for each
                    // channel: index 8 is green pixel 2 and index 14 is blue pixel 2.
                    got = planeValues(e.red) + planeValues(e.green) + planeValues(e.blue);
                });
            });
            QCOMPARE(got.size(), expected.size());
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(stepClose(got.at(i), expected.at(i), 1e-5), qPrintable(QString::number(i)));
            QCOMPARE(got.at(1), 0.0f);  // red 0
            QCOMPARE(got.at(2), 0.3f);  // gray 0: red, green and blue as they were
            QCOMPARE(got.at(8), 0.1f);
            QCOMPARE(got.at(14), 0.9f);
            QVERIFY(stepClose(minSample, lo, 1e-5));
            QVERIFY(stepClose(maxSample, hi, 1e-5));
        }
    }

    void normalizeChannel_data()
    {
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("offset");
        // Factor 1 and offset 0 mean that the planes stay as they are. This covers a range that is
        // empty, reversed or not a number, where dividing by max - min would give unusable values.
        QTest::newRow("no spread") << 0.2f << 0.2f << 1.0f << 0.0f;
        QTest::newRow("max below min") << 0.5f << 0.1f << 1.0f << 0.0f;
        QTest::newRow("no number") << std::numeric_limits<float>::quiet_NaN() << 0.5f << 1.0f << 0.0f;
        QTest::newRow("0 .. 0.5 doubles") << 0.0f << 0.5f << 2.0f << 0.0f;
        // The factor is 1 / (0.6 - 0.1) = 2 and the offset -0.1 * 2 = -0.2.
        QTest::newRow("0.1 .. 0.6") << 0.1f << 0.6f << 2.0f << -0.2f;
    }
    void normalizeChannel()
    {
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(float, factor);
        QFETCH(float, offset);
        // Reaches outside the tested ranges on purpose, as the step does not clamp: with 0.1 ..
        // 0.6 the value 0 becomes -0.2, and with 0 .. 0.5 the value 0.55 becomes 1.1.
        const QList<float> values = stepRamp(12, 0.0f, 0.55f);
        for (int threads : engineThreadCounts()) {
            QList<float> r, b;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.red, 4, 3, values);
                    fillPlane(e.green, 4, 3, values);
                    fillPlane(e.blue, 4, 3, values);
                    e.normalizeChannel(min, max);
                    r = planeValues(e.red);
                    b = planeValues(e.blue);
                });
            });
            for (int i = 0; i < values.size(); ++i) {
                QVERIFY(stepClose(r.at(i), values.at(i) * factor + offset, 1e-5));
                QVERIFY(stepClose(b.at(i), values.at(i) * factor + offset, 1e-5));
            }
        }
    }

    void maxValueSeedsWithTheFirstElement_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<float>("expected");
        // With 0 as the starting value the answer would be 0, which is not in the plane.
        QTest::newRow("all negative") << QList<float>{-3.0f, -0.5f, -7.0f, -2.0f, -0.75f} << -0.5f;
        // The maximum sits at the very end, so the last band has to be read and merged.
        QTest::newRow("largest last") << QList<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f} << 0.7f;
        QTest::newRow("one") << QList<float>{-4.0f} << -4.0f;
    }
    void maxValueSeedsWithTheFirstElement()
    {
        QFETCH(QList<float>, values);
        QFETCH(float, expected);
        for (int threads : engineThreadCounts()) {
            float got = 0;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    Array2D<float> level;
                    // One column with a row for each value, so that the rows can be divided among
                    // the bands.
                    fillPlane(level, 1, values.size(), values);
                    got = e.getMaxValue(level);
                });
            });
            QCOMPARE(got, expected);
        }
    }

    void minMaxOfAPlane()
    {
        const QList<float> values = {0.5f, -3.0f, 2.5f, 0.0f, 7.25f, -0.5f, 1.0f, 6.0f, -2.0f, 0.75f, 3.0f, -1.0f,
                                     4.0f, 0.25f, -2.5f};
        for (int threads : engineThreadCounts()) {
            // Both start outside the values of the plane, on the wrong side, so an untouched
            // result fails.
            float lo = 99.0f, hi = -99.0f;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                // No stage table is needed here: getMinMax takes its progress range as the last
                // two arguments instead of looking it up by name.
                FilterTonemappingEngine e(&caller);
                Array2D<float> plane;
                fillPlane(plane, 3, 5, values);
                e.getMinMax(plane.data(), 3, 5, lo, hi, 0, 100);
                return image;
            });
            QCOMPARE(lo, -3.0f);
            QCOMPARE(hi, 7.25f);
        }
    }

    void scaleMultipliesByLevelOverGray()
    {
        for (int threads : engineThreadCounts()) {
            QList<float> r, g;
            runEngine(threads, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                return onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.red, 2, 2, {0.5f, 0.4f, 0.8f, 0.3f});
                    fillPlane(e.green, 2, 2, {0.25f, 0.2f, 0.6f, 0.9f});
                    fillPlane(e.blue, 2, 2, {0.1f});
                    // A colour is multiplied by level / gray. Red pixel 2 gives 0.8 * 0.1 / 0.2 =
                    // 0.4 and green pixel 3 gives 0.9 * 0.5 / 1 = 0.45.
                    fillPlane(e.gray, 2, 2, {0.5f, 0.0f, 0.2f, 1.0f});
                    Array2D<float> level;
                    fillPlane(level, 2, 2, {1.0f, 0.7f, 0.1f, 0.5f});
                    // The table analysed by onStepEngine has no "scale" stage, so one is set up
                    // here with the whole range to itself.
                    e.progress.analyze({{"scale", 1.0}});
                    e.scaleProcess(level);
                    r = planeValues(e.red);
                    g = planeValues(e.green);
                });
            });
            QVERIFY(stepClose(r.at(0), 1.0, 1e-6));
            QCOMPARE(r.at(1), 0.0f); // gray 0: the colour becomes 0
            QCOMPARE(g.at(1), 0.0f);
            QVERIFY(stepClose(r.at(2), 0.4, 1e-6));
            QVERIFY(stepClose(g.at(3), 0.45, 1e-6));
        }
    }

    // A step looks its range up by name: without its stage it reports nothing.
    void stepWithoutItsStageReportsNoProgress()
    {
        const QList<float> big = stepRamp(64, 0.0f, 1.0f);
        // Runs the same step under a chosen stage table, so the table is the one difference
        // between the two runs below.
        const auto averageUnder = [&](Stages stages) {
            return runEngine(4, stepImage(), [&](EngineCaller &caller, const QImage &image) {
                FilterTonemappingEngine e(&caller);
                e.setProgress(0, 100);
                e.progress.analyze(FilterTonemappingEngine::stageTable(stages));
                fillPlane(e.red, 64, 64, big);
                fillPlane(e.green, 64, 64, big);
                fillPlane(e.blue, 64, 64, big);
                float avg[3] = {0, 0, 0};
                e.computeAverage(e.red, e.green, e.blue, avg);
                return image;
            });
        };
        const EngineRun without = averageUnder(Stages::Drago);
        // The missing stage silences the progress but is no error: the run still ends with result
        // 0.
        QCOMPARE(without.result, 0);
        QVERIFY2(without.progress.isEmpty(), qPrintable(QString::number(without.progress.size())));
        // Reinhard 2005's table has "average" (30 .. 45 of 302 over 0 .. 100: 9 .. 14).
        const EngineRun with = averageUnder(Stages::Reinhard05);
        // 30 / 302 of the range is 9.9 and 45 / 302 is 14.9; both are cut to whole percentages,
        // hence 9 and 14.
        QVERIFY(!with.progress.isEmpty());
        QCOMPARE(with.progress.last(), 14);
        for (int v : with.progress)
            QVERIFY(v >= 9 && v <= 14);
    }

    void resultWritesChannels_data()
    {
        // The columns are the planes' values for red, green and blue, the raw source pixel, the
        // engine settings and the raw pixel expected.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::addColumn<QList<float>>("planes");
        QTest::addColumn<uint>("source");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("skin");
        QTest::addColumn<bool>("blue");
        QTest::addColumn<uint>("expected");
        // Channels are cut, not rounded: 0.999 * 255 = 254.7 becomes 254. Values beyond 0 .. 1 are
        // clamped first, and at amount 100 the source colour plays no part.
        QTest::newRow("0.999, 1.2, negative") << QList<float>{0.999f, 1.2f, -0.1f} << uint(qRgb(50, 50, 50)) << 100
                                              << false << false << uint(qRgb(254, 255, 0));
        QTest::newRow("no number is 0") << QList<float>{nan, 0.5f, 1.0f} << uint(qRgb(9, 9, 9)) << 100 << false << false
                                        << uint(qRgb(0, 127, 255));
        // The alpha comes from the source, and a premultiplied channel may not exceed it: red
        // would be 255 and is held at 128, while green, 0.4 * 255 = 102, fits.
        QTest::newRow("alpha 128 caps") << QList<float>{1.0f, 0.4f, 0.0f} << uint(qRgba(100, 60, 20, 128)) << 100
                                        << false << false << uint(qRgba(128, 102, 0, 128));
        // Half source, half result, cut again: 101 / 2 = 50.5 becomes 50 and 255 / 2 = 127.5
        // becomes 127.
        QTest::newRow("amount 50") << QList<float>{0.0f, 0.0f, 1.0f} << uint(qRgb(200, 101, 0)) << 50 << false
                                   << false << uint(qRgb(100, 50, 127));
        // Skin protection judges the hue of the source, here 20 degrees; the computed colour is a
        // grey and has no hue. At this hue the source returns completely.
        QTest::newRow("skin: orange gives the source") << QList<float>{0.2f, 0.2f, 0.2f} << uint(qRgb(255, 85, 0))
                                                       << 100 << true << false << uint(qRgb(255, 85, 0));
        // Hue 0 gets partial protection: 217 of 255 is about 0.85 of the source over a black
        // result.
        QTest::newRow("skin: red, part way") << QList<float>{0.0f, 0.0f, 0.0f} << uint(qRgb(255, 0, 0)) << 100
                                             << true << false << uint(qRgb(217, 0, 0));
        QTest::newRow("skin: blue untouched") << QList<float>{0.2f, 0.4f, 0.6f} << uint(qRgb(0, 0, 255)) << 100
                                              << true << false << uint(qRgb(51, 102, 153));
        // Blue protection judges the computed colour instead: the source is grey, yet the pixel
        // goes back to it because the result has hue 240.
        QTest::newRow("blue: hue 240 restored") << QList<float>{0.0f, 0.0f, 1.0f} << uint(qRgb(100, 100, 100))
                                                << 100 << false << true << uint(qRgb(100, 100, 100));
        // The half step in 173.5 keeps the cut value at 173 despite float rounding. The resulting
        // hue is about 199, outside the protected blues.
        QTest::newRow("blue: hue 200 ignored") << QList<float>{0.0f, 173.5f / 255.0f, 1.0f}
                                               << uint(qRgb(100, 100, 100)) << 100 << false << true
                                               << uint(qRgb(0, 173, 255));
        // Source and result are both grey, so neither switch finds a hue to protect and the result
        // stands.
        QTest::newRow("both switches, grey") << QList<float>{0.5f, 0.5f, 0.5f} << uint(qRgb(30, 30, 30)) << 100
                                             << true << true << uint(qRgb(127, 127, 127));
    }
    void resultWritesChannels()
    {
        QFETCH(QList<float>, planes);
        QFETCH(uint, source);
        QFETCH(int, amount);
        QFETCH(bool, skin);
        QFETCH(bool, blue);
        QFETCH(uint, expected);
        // The same pixel three times, so that several bands write it.
        QImage src(3, 2, QImage::Format_ARGB32_Premultiplied);
        // fill() stores the number as the raw pixel, so the source values in the table are already
        // premultiplied.
        src.fill(source);
        for (int threads : engineThreadCounts()) {
            const EngineRun run = runEngine(threads, src, [&](EngineCaller &caller, const QImage &image) {
                QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
                // A pattern that matches no expected pixel, so a pixel the step does not write is
                // noticed.
                out.fill(0x12345678u);
                // The returned input image is ignored here; the picture of interest is the one the
                // step writes to.
                onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                    fillPlane(e.red, 3, 2, {planes.at(0)});
                    fillPlane(e.green, 3, 2, {planes.at(1)});
                    fillPlane(e.blue, 3, 2, {planes.at(2)});
                    // These settings are read by run_result, so they have to be in place before
                    // the call.
                    e.amount = amount;
                    e.skintones = skin;
                    e.bluetones = blue;
                    e.run_result(image, out);
                });
                return out;
            });
            QCOMPARE(run.image.size(), src.size());
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x)
                    QCOMPARE(QString::number(run.image.pixel(x, y), 16), QString::number(expected, 16));
            }
        }
    }

    void resultNeedsPlanesOfTheSourceSize()
    {
        const EngineRun run = runEngine(1, filledImage(3, 2, qRgb(1, 2, 3)), [](EngineCaller &caller, const QImage &image) {
            // The output starts as a copy of the source, so a step that writes nothing leaves the
            // source colour.
            QImage out = image.copy();
            onStepEngine(caller, image, [&](FilterTonemappingEngine &e) {
                // 2 × 2 planes for a 3 × 2 picture: the step has no values for the third column
                // and must not read past the planes.
                fillPlane(e.red, 2, 2, {1.0f});
                fillPlane(e.green, 2, 2, {1.0f});
                fillPlane(e.blue, 2, 2, {1.0f});
                e.run_result(image, out);
            });
            return out;
        });
        // Pixel (2, 1) lies outside the planes and keeps the colour of the copy.
        QCOMPARE(run.image.pixel(2, 1), qRgb(1, 2, 3));
    }
};

LV_TEST_CLASS(TstTonemapSteps)
#include "tst_tonemapsteps.moc"
