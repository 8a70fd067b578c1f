// The rod-and-cone operator of 2000: its adaptation state and display mapping
// against the formulas written out, the multiplier, local and autolum, the
// photo's statistics and degenerate sources through the worker.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "Lut3D.h"
#include "TonemapEngineRuns.h"

#include <cmath>

using namespace TonemapEngineRuns;

namespace {

// Fills an opaque test pattern that depends only on size, seed and scale. Each channel is reduced
// to 0 .. 255 first and divided afterwards, so the same seed with scale 5 gives the same layout
// with channels of at most 51: a dark twin of the scale 1 photo.
QImage patPhoto(int w, int h, int seed, int scale = 1)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(((x * 31 + seed * 9) % 256) / scale, ((y * 47 + x * 3 + seed) % 256) / scale,
                                      ((x * y * 7 + 20) % 256) / scale));
    return image;
}

// What one run leaves behind. The planes are copied out as lists because the engine is a local of
// the run's lambda and is gone when patRun returns.
struct PatRun
{
    QImage image;
    int stages = 0;
    QList<float> gray;
    QList<float> red;
};

// Calls the operator directly, without the worker, on an engine made for this run. The lambda
// fills r by reference, so stages and planes are read after the operator has finished and before
// the engine is destroyed.
PatRun patRun(const QImage &photo, float multiplier, bool local, bool autolum, float acon = 0.25f,
              float brod = 0.3f, const QVariantMap &stats = {})
{
    PatRun r;
    r.image = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
                  FilterTonemappingEngine engine(&caller);
                  engine.setProgress(0, 100);
                  QImage out = image.copy();
                  engine.run_hdr_pattanaik00(image, out, 0.4f, local, multiplier, acon, brod, autolum, stats);
                  r.stages = engine.progress.stageCount();
                  r.gray = planeValues(engine.gray);
                  r.red = planeValues(engine.red);
                  return out;
              }).image;
    return r;
}

// Compares each pixel with the first one, so a 1 x 1 image counts as constant. degeneratePhotos
// applies it to the source and then to the result.
bool patConstant(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name fetches.
class TstPattanaik : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The state from the formulas: bleaching, half-saturation constants with the
    // real cube root, and the display mapping of the scene range.
    void adaptationState()
    {
        // Both adaptation luminances get the same value, so one l serves the cone and the rod
        // formulas.
        for (float lum : {0.25f, 0.3f, 1.0f, 60.0f}) {
            const FilterTonemappingEngine::PattanaikState s =
                FilterTonemappingEngine::pattanaik00State(false, lum, lum, false, 0.0f);
            QVERIFY(s.valid);
            const double l = lum;
            // The value 60 is what tells this factor from 1: 2e6 / 2000060 is about 0.99997, while
            // at 1.0 the gap is only 5e-7, below the tolerance.
            QVERIFY(std::fabs(s.coneBleach - 2e6 / (l + 2e6)) < 1e-6);
            QVERIFY(std::fabs(s.rodBleach - 0.04 / (l + 0.04)) < 1e-6);
            const double k = 1.0 / (5.0 * l + 1.0), k4 = std::pow(k, 4);
            const double fc = k4 * l + 0.171 * std::pow(1.0 - k4, 2) * std::cbrt(l);
            // The bound is relative because the constant is large. At l = 1, k4 is 1 / 1296, fc is
            // about 0.1715 and the expected value about 75.35.
            QVERIFY(std::fabs(s.sigmaCone - 12.9223 * l / fc) < 1e-4 * (12.9223 * l / fc));
            const double j = 1.0 / (50000.0 * l + 1.0), j2 = j * j;
            // The square root of the cube root is the sixth root. At l = 1 the first term nearly
            // vanishes, fr is about 0.2615 and the expected value about 9.89.
            const double fr = 19000.0 * j2 * l + 0.2615 * std::pow(1.0 - j2, 4) * std::sqrt(std::cbrt(l));
            QVERIFY(std::fabs(s.sigmaRod - 2.5874 * l / fr) < 1e-4 * (2.5874 * l / fr));
        }
        // The initial bleaching factors are the formula's at 60.
        const FilterTonemappingEngine::PattanaikState local =
            FilterTonemappingEngine::pattanaik00State(true, 0.1f, 0.9f, true, -3.0f);
        // With local on, neither 0.1, 0.9 nor the autolum statistic gets through: both luminances
        // are 60.
        QCOMPARE(local.coneLum, 60.0f);
        QCOMPARE(local.rodLum, 60.0f);
        QVERIFY(std::fabs(local.coneBleach - 2e6 / 2000060.0) < 1e-7);
        QVERIFY(std::fabs(local.rodBleach - 0.04 / 60.04) < 1e-9);
        // autolum: both luminances 5 (G - 0.0001).
        const FilterTonemappingEngine::PattanaikState au =
            FilterTonemappingEngine::pattanaik00State(false, 0.1f, 0.9f, true, std::log(0.2f));
        QCOMPARE(au.coneLum, au.rodLum);
        // The last argument is a mean logarithm, so G = e^ln(0.2) = 0.2 and the expected luminance
        // is 5 x 0.1999 = 0.9995, far from the 0.1 and 0.9 passed in.
        QVERIFY(std::fabs(au.coneLum - 5.0 * (0.2 - 0.0001)) < 1e-5);
        // No adaptation luminance above 0: not valid.
        QVERIFY(!FilterTonemappingEngine::pattanaik00State(false, 0.0f, 0.3f, false, 0.0f).valid);
        // ln(0.0001) is the statistic of an all-black photo: G less 0.0001 leaves nothing. At
        // -200, G is practically 0 and the luminance falls below 0.
        QVERIFY(!FilterTonemappingEngine::pattanaik00State(false, 0.1f, 0.1f, true, std::log(1e-4f)).valid);
        QVERIFY(!FilterTonemappingEngine::pattanaik00State(false, 0.1f, 0.1f, true, -200.0f).valid);
    }

    void displayMapping_data()
    {
        QTest::addColumn<float>("xhi");
        QTest::addColumn<float>("xlo");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("z");
        // The display range's width, which is also the distance between the two z values below:
        // 0.23162928 - 0.023450779. A wider scene range is compressed by w / (xhi - xlo), for
        // instance 0.2081785 / 0.5 = 0.416; a narrower one keeps factor 1 and is at most shifted.
        const float w = 0.2081785f;
        QTest::newRow("same width") << w << 0.0f << 0.0f << 1.0f << 0.0f;
        QTest::newRow("wider, above") << 0.6f << 0.1f << 0.6f << w / 0.5f << 0.23162928f;
        QTest::newRow("wider, below") << 0.2f << -0.4f << -0.4f << w / 0.6f << 0.023450779f;
        QTest::newRow("narrower, above") << 0.3f << 0.25f << 0.3f << 1.0f << 0.23162928f;
        QTest::newRow("narrower, below") << 0.05f << 0.01f << 0.01f << 1.0f << 0.023450779f;
        QTest::newRow("narrower, inside") << 0.2f << 0.1f << 0.0f << 1.0f << 0.0f;
        // The range has width 0, so the factor must stay 1 instead of coming from a division by
        // xhi - xlo.
        QTest::newRow("no range") << 0.2f << 0.2f << 0.0f << 1.0f << 0.0f;
    }
    void displayMapping()
    {
        QFETCH(float, xhi);
        QFETCH(float, xlo);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(float, z);
        // No row expects -1, so an output the mapping leaves unwritten fails the comparison.
        float gx = -1, gy = -1, gz = -1;
        FilterTonemappingEngine::pattanaikDisplayMapping(xhi, xlo, gx, gy, gz);
        QCOMPARE(gx, x);
        QVERIFY(std::fabs(gy - y) < 1e-6f);
        QCOMPARE(gz, z);
    }

    // Multiplier 1 runs no pass and no stage; 0 runs it; the gray plane keeps
    // its values either way.
    void multiplier()
    {
        const QImage photo = patPhoto(12, 9, 1);
        const PatRun one = patRun(photo, 1.0f, false, false);
        const PatRun zero = patRun(photo, 0.0f, false, false);
        const PatRun three = patRun(photo, 3.0f, false, false);
        // Stages are counted after the run, so the difference between 3 and 4 is the multiplier's
        // own stage.
        QCOMPARE(one.stages, 3);
        QCOMPARE(zero.stages, 4);
        QCOMPARE(three.gray, one.gray);
        QVERIFY(three.image != one.image);
        QVERIFY(zero.image != one.image);
    }

    // local ignores acon, brod and autolum.
    void localIgnoresTheRest()
    {
        const QImage photo = patPhoto(10, 10, 2);
        const QImage a = patRun(photo, 1.0f, true, false, 0.25f, 0.3f).image;
        QCOMPARE(patRun(photo, 1.0f, true, true, 0.9f, 0.01f).image, a);
        // The same values with local off must give another image; otherwise the equality above
        // would not show that local made the difference.
        QVERIFY(patRun(photo, 1.0f, false, false, 0.9f, 0.01f).image != a);
    }

    // A pixel of gray 0 comes out black.
    void grayZeroIsBlack()
    {
        QImage photo = patPhoto(5, 4, 3);
        photo.setPixel(2, 1, qRgb(0, 0, 0));
        const PatRun r = patRun(photo, 1.0f, false, false);
        // Planes are stored row by row, so pixel (2, 1) of a 5 wide image is entry 7. The plane is
        // checked too, because a small nonzero red would also end as 0 in 8 bits.
        QCOMPARE(r.red.at(1 * 5 + 2), 0.0f);
        QCOMPARE(r.image.pixel(2, 1), qRgb(0, 0, 0));
    }

    // autolum takes the photo's statistic: two photos give two tables; without a
    // map the lookup image's own.
    void autolumFromThePhoto()
    {
        const QImage hald = Lut3D::generateHaldImage();
        QVariantMap dark, bright;
        runEngine(2, hald, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine a(&caller), b(&caller);
            // The photos are measured here, not the lambda's image; the run only lends its caller
            // to the engines. Both share seed 4, so brightness is what separates them.
            dark = a.run_hdr_pattanaik00_param(patPhoto(40, 30, 4, 5));
            bright = b.run_hdr_pattanaik00_param(patPhoto(40, 30, 4, 1));
            return image;
        });
        QVERIFY(dark.value("logmean").toFloat() < bright.value("logmean").toFloat());
        // The mean of ln(gray + 0.0001), gray of the 8-bit values.
        const QImage photo = patPhoto(40, 30, 4, 1);
        double sum = 0.0;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const QRgb p = photo.pixel(x, y);
                // The offset keeps the logarithm finite: a black pixel contributes ln(0.0001),
                // about -9.21.
                sum += std::log((0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0 + 1e-4);
            }
        QVERIFY(std::fabs(bright.value("logmean").toDouble() - sum / (40 * 30)) < 1e-3);
        // Source and settings are the same in both runs, so a difference can only come from the
        // supplied map.
        const QImage withDark = patRun(hald, 1.0f, false, true, 0.25f, 0.3f, dark).image;
        const QImage withBright = patRun(hald, 1.0f, false, true, 0.25f, 0.3f, bright).image;
        QVERIFY(withDark != withBright);
        QVariantMap own;
        // Measured on one thread while patRun uses two, so the equality below also needs a
        // statistic that does not depend on how the rows are split.
        runEngine(1, hald, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine e(&caller);
            own = e.run_hdr_pattanaik00_param(image);
            return image;
        });
        QCOMPARE(patRun(hald, 1.0f, false, true, 0.25f, 0.3f).image,
                 patRun(hald, 1.0f, false, true, 0.25f, 0.3f, own).image);
    }

    // Degenerate photos through the worker; autolum on black passes it through.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::newRow("black") << filledImage(9, 7, qRgb(0, 0, 0));
        QTest::newRow("constant 128") << filledImage(9, 7, qRgb(128, 128, 128));
        QTest::newRow("white") << filledImage(9, 7, qRgb(255, 255, 255));
        QTest::newRow("1 x 1") << patPhoto(1, 1, 7);
        QTest::newRow("1 x 7") << patPhoto(1, 7, 8);
        QTest::newRow("2 x 2") << patPhoto(2, 2, 9);
    }
    void degeneratePhotos()
    {
        QFETCH(QImage, photo);
        for (bool autolum : {false, true}) {
            FilterTonemapWorker worker;
            // Starts from the operator's defaults and fixes the three values the test relies on,
            // so later changes to those defaults do not alter it.
            QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("pattanaik00"));
            p.insert("amount", 100);
            p.insert("skintones", false);
            p.insert("autolum", autolum);
            const QImage out = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
                                   // The controller belongs to this run, so it has to be set
                                   // inside the lambda and before processing starts.
                                   worker.setController(caller.controller());
                                   return worker.processImage(image, p, 0, 100);
                               }).image;
            QCOMPARE(out.size(), photo.size());
            if (patConstant(photo))
                QVERIFY(patConstant(out));
            // Only the black row gets here. Its statistic gives no valid adaptation state, so the
            // result must equal the source exactly; with autolum off only constancy is required.
            if (autolum && photo.pixel(0, 0) == qRgb(0, 0, 0))
                QCOMPARE(out, photo);
        }
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, or its
// meta-object symbols are missing at link time.
LV_TEST_CLASS(TstPattanaik)
#include "tst_pattanaik.moc"
