// The operator of Ashikhmin: the capacity function, the simple table, the
// adaptation pyramid and search, the colour conversions, both forms and
// degenerate sources through the worker.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "TonemapEngineRuns.h"

#include <cmath>

using namespace TonemapEngineRuns;

namespace {

// Gives the same picture for the same size and seed, so separate runs can be compared pixel by
// pixel. The seed moves red by 9 and green by 1 per step and leaves blue alone: ashPhoto(1, 1, 7)
// is the single colour (63, 7, 40).
QImage ashPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 19 + seed * 9) % 256, (y * 37 + x * 3 + seed) % 256, (x * y * 5 + 40) % 256));
    return image;
}

// The engine is made inside the callback, where the caller it reports to is at hand, and gets its
// progress range before the run. out begins as a copy of the input, so a run that writes nothing
// returns the source, which constantPassesThrough accepts.
QImage ashOn(const QImage &photo, bool simple, float lc, int eq)
{
    return runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
               FilterTonemappingEngine engine(&caller);
               engine.setProgress(0, 100);
               QImage out = image.copy();
               engine.run_hdr_ashikhmin(image, out, 0.45f, simple, lc, eq);
               return out;
           }).image;
}

void ashFill(Array2D<float> &plane, int w, int h, const std::function<float(int, int)> &f)
{
    plane.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane(x, y) = f(x, y);
}

// Holds for an image of one pixel, so the 1 x 1 photo of degeneratePhotos counts as constant too.
bool ashConstant(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

class TstAshikhmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capacity()
    {
        using E = FilterTonemappingEngine;
        QCOMPARE(E::perceptualCapacity(0.0f), 0.0f);
        QVERIFY(std::fabs(E::perceptualCapacity(0.0014f) - 1.0f) < 1e-5f);
        QVERIFY(std::fabs(E::perceptualCapacity(1.0f) - 16.563f) < 1e-4f);
        QVERIFY(std::fabs(E::perceptualCapacity(7.2444f) - 32.069f) < 1e-3f);
        // These two inputs lie on either side of a branch: below it the capacity is 0.0033999 /
        // 0.0014 = 2.4285, and at 0.0034 it is 2.4483. The step of about 0.02 is far wider than
        // the tolerances, so a moved branch point shows.
        QVERIFY(std::fabs(E::perceptualCapacity(0.0033999f) - 2.4285f) < 1e-3f);
        QVERIFY(std::fabs(E::perceptualCapacity(0.0034f) - 2.4483f) < 1e-4f);
        // Largest luminance 0: no range, D = 0.00001.
        QCOMPARE(E::ashikhminCapRange(0.0f, 0.0f), 0.00001f);
    }

    // minLum 0, maxLum 1: T[i] = Cap(i / 255) x 500 / 16.563.
    void simpleTable()
    {
        // Traced for i = 1: the capacity of 1 / 255 is about 2.8028, and 2.8028 x 500 / 16.563 =
        // 84.61. The divisor is the capacity of 1, so the last entry reaches the full 500.
        const std::vector<float> t = FilterTonemappingEngine::ashikhminSimpleTable(0.0f, 1.0f);
        QCOMPARE(t[0], 0.0f);
        QVERIFY(std::fabs(t[1] - 84.61f) < 0.01f);
        QVERIFY(std::fabs(t[64] - 396.37f) < 0.01f);
        QVERIFY(std::fabs(t[128] - 448.33f) < 0.01f);
        QVERIFY(std::fabs(t[255] - 500.0f) < 1e-3f);
    }

    // Factors 1, 0.875 .. 0.125; sizes from the made neighbours.
    void pyramid()
    {
        Array2D<float> y;
        ashFill(y, 64, 40, [](int x, int yy) { return float((x * 3 + yy) % 17) / 17.0f; });
        const std::vector<FilterTonemappingEngine::AdaptationLevel> levels = FilterTonemappingEngine::ashikhminPyramid(y);
        QCOMPARE(int(levels.size()), 20);
        const double factors[20] = {1,     0.875,  0.75,  0.625,  0.5,   0.45,   0.4,   0.35,  0.3,    0.25,
                                    0.2375, 0.225, 0.2125, 0.2, 0.1875, 0.175, 0.1625, 0.15, 0.1375, 0.125};
        // scaleNumber counts from 1 but the vector from 0, so levels[4] below is scale 5. The
        // factors fall by 0.125 down to scale 5, by 0.05 down to scale 10 and by 0.0125 down to
        // scale 20.
        for (int s = 1; s <= 20; ++s) {
            const auto &l = levels[size_t(s - 1)];
            QCOMPARE(l.scaleNumber, s);
            QVERIFY(std::fabs(l.factor - factors[s - 1]) < 1e-12);
            QCOMPARE(l.built, 1);
            QCOMPARE(l.size, l.width * l.height);
        }
        QCOMPARE(levels[4].width, 32);
        QCOMPARE(levels[9].width, 16);
        QCOMPARE(levels[19].width, 8);
        QCOMPARE(levels[19].height, 5);
        // Level 7 from level 5 (32 x 20) and K = 1 - 0.5 x 2 / 5 = 0.8.
        QCOMPARE(levels[6].width, 25);
        // 32 x 0.8 = 25.6 becomes the width 25, so a fraction is cut off and not rounded; 20 x 0.8
        // = 16 needs no cut.
        QCOMPARE(levels[6].height, 16);
        // Level 12 from level 10 (16 x 10), K = 0.9.
        QCOMPARE(levels[11].width, 14);
        QCOMPARE(levels[11].height, 9);
        // The 5 x 5 blur at every second pixel: level 5's (3, 2) from level 1.
        double sum = 0.0;
        // The taps add up to 1, so a flat area keeps its value. The sum is centred on (6, 4) and
        // reads columns 4 to 8 and rows 2 to 6, well inside the 64 x 40 plane, so the treatment of
        // the border plays no part.
        const double taps[5] = {0.05, 0.25, 0.4, 0.25, 0.05};
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 5; ++j)
                sum += taps[j] * taps[k] * y(2 * 3 - 2 + j, 2 * 2 - 2 + k);
        QVERIFY(std::fabs((*levels[4].plane)(3, 2) - sum) < 1e-6);
    }

    // lc 0 stops at s = 1 wherever the value is not 0; a huge lc runs to 10; an
    // adaptation of 0 becomes 0.00001.
    void adaptationSearch()
    {
        // Pixel (7, 9) has the sum 16 and so the value 0.1, with 0.9 right above it at (7, 8): the
        // blurred scales differ there, which gives the search a contrast to weigh against lc.
        Array2D<float> y;
        ashFill(y, 48, 48, [](int x, int yy) { return (x + yy) % 5 == 0 ? 0.9f : 0.1f; });
        const auto levels = FilterTonemappingEngine::ashikhminPyramid(y);
        int scale = 0;
        FilterTonemappingEngine::ashikhminAdaptation(levels, 7, 9, 0.0f, &scale);
        QCOMPARE(scale, 1);
        FilterTonemappingEngine::ashikhminAdaptation(levels, 7, 9, 1e9f, &scale);
        QCOMPARE(scale, 10);
        Array2D<float> zero;
        ashFill(zero, 16, 16, [](int, int) { return 0.0f; });
        const auto flat = FilterTonemappingEngine::ashikhminPyramid(zero);
        QCOMPARE(FilterTonemappingEngine::ashikhminAdaptation(flat, 3, 3, 0.3f, nullptr), 0.00001f);
    }

    // RGB to XYZ and back gives the colour within 1e-5.
    void colourRoundTrip()
    {
        // The names do not tell the contents: r0 is the red plane before, r1 the luminance of the
        // white pixel, g1 the red plane and b1 the blue plane after the way back.
        QList<float> r0, r1, g1, b1;
        runEngine(2, filledImage(4, 3, 0), [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine engine(&caller);
            fillPlane(engine.red, 4, 3, {0.1f, 0.9f, 0.5f, 0.0f, 1.0f, 0.33f});
            fillPlane(engine.green, 4, 3, {0.7f, 0.2f, 0.5f, 0.0f, 1.0f, 0.66f});
            fillPlane(engine.blue, 4, 3, {0.3f, 0.4f, 0.5f, 0.0f, 1.0f, 0.99f});
            r0 = planeValues(engine.red);
            // Input and output are the same planes, so the conversion must read a pixel's three
            // values before it overwrites the first.
            engine.transformRGB2XYZ(&engine.red, &engine.green, &engine.blue, &engine.red, &engine.green,
                                    &engine.blue, 0, 50);
            // White goes to the D65 white point.
            QList<float> y = planeValues(engine.green);
            // Pixel 4 is (1, 1, 1). The green plane holds Y until the conversion back replaces it,
            // and Y of the white point is 1.
            r1 << y.at(4);
            engine.transformXYZ2RGB(&engine.red, &engine.green, &engine.blue, &engine.red, &engine.green,
                                    &engine.blue, 50, 100);
            g1 = planeValues(engine.red);
            b1 = planeValues(engine.blue);
            return image;
        });
        QVERIFY(std::fabs(r1.at(0) - 1.0f) < 1e-5f);
        for (int i = 0; i < r0.size(); ++i)
            QVERIFY(std::fabs(g1.at(i) - r0.at(i)) < 1e-5f);
        QVERIFY(std::fabs(b1.at(5) - 0.99f) < 1e-5f);
    }

    // The simple form ignores eq; the full form runs on a 5 x 5 input with every
    // level filled; an eq other than 2 acts as 4.
    void forms()
    {
        const QImage photo = ashPhoto(12, 10, 1);
        const QImage simple = ashOn(photo, true, 0.3f, 4);
        QCOMPARE(ashOn(photo, true, 0.3f, 2), simple);
        QCOMPARE(ashOn(photo, true, 0.3f, 3), simple);
        const QImage full4 = ashOn(photo, false, 0.3f, 4);
        QVERIFY(full4 != simple);
        QVERIFY(ashOn(photo, false, 0.3f, 2) != full4);
        QCOMPARE(ashOn(photo, false, 0.3f, 3), full4);

        Array2D<float> y;
        // Five pixels at the factor 0.125 come to 0.625, less than one pixel, yet the level must
        // still hold a plane. The input runs from 0 to 8 / 8 = 1, so its blurred averages must
        // stay within 0 .. 1.
        ashFill(y, 5, 5, [](int x, int yy) { return float(x + yy) / 8.0f; });
        for (const auto &l : FilterTonemappingEngine::ashikhminPyramid(y)) {
            QVERIFY(l.plane && !l.plane->isEmpty());
            QCOMPARE(l.built, 1);
            for (qint64 i = 0; i < l.plane->size(); ++i)
                QVERIFY(std::isfinite((*l.plane)(i)) && (*l.plane)(i) >= 0.0f && (*l.plane)(i) <= 1.0f);
        }
        const QImage small = ashPhoto(5, 5, 2);
        QCOMPARE(ashOn(small, false, 0.3f, 4).size(), small.size());
    }

    // Values from outside: "eq" within 2 .. 4, "lc" within 0 .. 1.
    void bounds()
    {
        // An eq of 3 lies inside the range, so the bounds alone do not rule it out; forms checks
        // how the operator takes it.
        const FilterParamSpec spec = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("ashikhmin"));
        const QVariantMap b = spec.bounded({{"eq", 9}, {"lc", 3.0}});
        QCOMPARE(b.value("eq").toInt(), 4);
        QCOMPARE(spec.bounded({{"eq", -1}}).value("eq").toInt(), 2);
        QCOMPARE(b.value("lc").toDouble(), 1.0);
    }

    // A constant luminance has nothing to normalise by: the source passes.
    void constantPassesThrough()
    {
        // Smallest and largest luminance are equal here, so normalising would divide by 0.
        const QImage grey = filledImage(6, 5, qRgb(128, 128, 128));
        QCOMPARE(ashOn(grey, true, 0.3f, 4), grey);
        QCOMPARE(ashOn(grey, false, 0.3f, 4), grey);
    }

    // Qt Test runs degeneratePhotos once per row of this table. The thin and tiny photos shrink
    // below one pixel at the smaller pyramid scales, and the plain ones have no luminance range.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::newRow("black") << filledImage(9, 7, qRgb(0, 0, 0));
        QTest::newRow("constant 128") << filledImage(9, 7, qRgb(128, 128, 128));
        QTest::newRow("white") << filledImage(9, 7, qRgb(255, 255, 255));
        QTest::newRow("1 x 1") << ashPhoto(1, 1, 7);
        QTest::newRow("1 x 7") << ashPhoto(1, 7, 8);
        QTest::newRow("2 x 2") << ashPhoto(2, 2, 9);
    }
    void degeneratePhotos()
    {
        QFETCH(QImage, photo);
        for (bool simple : {true, false}) {
            FilterTonemapWorker worker;
            QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("ashikhmin"));
            p.insert("amount", 100);
            p.insert("simple", simple);
            const QImage out = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
                                   // The caller exists inside the callback, so the worker gets its
                                   // controller here, before processImage runs.
                                   worker.setController(caller.controller());
                                   return worker.processImage(image, p, 0, 100);
                               }).image;
            QCOMPARE(out.size(), photo.size());
            if (ashConstant(photo))
                QVERIFY(ashConstant(out));
        }
    }
};

LV_TEST_CLASS(TstAshikhmin)
#include "tst_ashikhmin.moc"
