// The Reinhard operators of 2005 and 2002: their statistics maps, the photographic
// operator against its formula written out, supplied statistics, the settings that
// do nothing, cancellation and degenerate sources through the worker.
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "TonemapEngineRuns.h"

#include <cmath>

using namespace TonemapEngineRuns;

namespace {

// Gray on a 0 .. 1 scale in double. The weights add up to 1, so an equal-channel pixel of value v
// gives v / 255.
double reinGray(QRgb p)
{
    return (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0;
}

// A repeatable pattern in which the seed shifts red and green but not blue. Blue is 30 along the
// first row and column, so pixel (0, 0) is never black; degeneratePhotos relies on that to
// recognise its black row.
QImage reinPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 29 + seed * 7) % 256, (y * 61 + x * 5 + seed) % 256, (x * y * 11 + 30) % 256));
    return image;
}

// The largest difference of a single colour channel at any pixel; alpha is not compared. It walks
// a's size, so b must be at least as large.
int reinDistance(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The photographic operator in double: the log average over trunc(gray x 255)
// with the offset 0.00001, the level gray x key / logavg, its largest value m,
// L (1 + L / m²) / (1 + L), colours expanded by gamma and scaled by level / gray.
QImage reinhard02Reference(const QImage &in, double gamma, double key)
{
    double logSum = 0.0, maxLevel = 0.0;
    const int n = in.width() * in.height();
    // The floor mirrors a table indexed by whole gray steps. The 1e-9 stops a product that lands
    // just under an integer, such as 127.9999999999 for a gray of 128, from dropping a whole step.
    // Black contributes ln(0.00001), about -11.5.
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            logSum += std::log(std::floor(reinGray(in.pixel(x, y)) * 255.0 + 1e-9) / 255.0 + 0.00001);
    const double logavg = std::exp(logSum / n);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            maxLevel = std::max(maxLevel, reinGray(in.pixel(x, y)) * key / logavg);
    // The formula needs the square of the largest level, and that level is known only after a full
    // pass over the image, hence the separate loop.
    const double lmax = maxLevel * maxLevel;
    QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = in.pixel(x, y);
            const double g = reinGray(p);
            const double l = g * key / logavg;
            // The largest level maps to 1: with m = 3, 3 x (1 + 3 / 9) / 4 = 1. A level of 1 in
            // the same image gives (1 + 1 / 9) / 2, about 0.56.
            const double mapped = l * (1.0 + l / lmax) / (1.0 + l);
            // A black pixel has no gray to divide by and gets scale 0. On an all-black image
            // mapped is 0 / 0 as well, but this choice never reads it there.
            const double scale = g > 0.0 ? mapped / g : 0.0;
            // Each channel is raised to 1 / gamma before scaling: with gamma 0.7, 128 becomes
            // about 0.374. The result is clamped and then truncated, so a tiny deviation near an
            // integer can shift it by one step.
            const int c8[3] = {qRed(p), qGreen(p), qBlue(p)};
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = int(std::min(255.0, std::max(0.0, std::pow(c8[i] / 255.0, 1.0 / gamma) * scale * 255.0)));
            out.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return out;
}

// Builds a new engine for each call, so several calls within one run share the caller but no
// planes or statistics. The defaulted arguments are the settings reinhard02UnusedSettings varies.
QImage reinhard02On(EngineCaller &caller, const QImage &image, float gamma, float key, const QVariantMap &stats,
                    float phi = 33.0f, int num = 30, int low = 30, int high = 30, bool usescale = false)
{
    FilterTonemappingEngine engine(&caller);
    engine.setProgress(0, 100);
    QImage out = image.copy();
    engine.run_hdr_reinhard02(image, out, gamma, key, phi, num, low, high, usescale, stats);
    return out;
}

// Takes the way through the worker: the defaults of the given type, with amount and skintones
// fixed, processed on two threads. The controller comes from the run, so it is set inside the
// lambda before processImage.
QImage reinWorker(const QImage &photo, const QString &type)
{
    FilterTonemapWorker worker;
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert("amount", 100);
    p.insert("skintones", false);
    const EngineRun run = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
        worker.setController(caller.controller());
        return worker.processImage(image, p, 0, 100);
    });
    return run.image;
}

// Stops at the first pixel that differs from pixel (0, 0). It decides whether a source counts as
// constant and then checks the result.
bool reinConstant(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

// The degenerate photos go through the worker; the other slots drive the engine directly within a
// run and carry results out through variables captured by reference.
class TstReinhard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The 2005 statistics hold ten values, whatever happens to the run.
    void reinhard05StatisticsMap()
    {
        const QImage photo = reinPhoto(20, 14, 1);
        for (bool cancel : {false, true}) {
            QVariantMap stats;
            runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
                // The cancel comes before the engine exists, so the whole measurement runs in a
                // cancelled state.
                if (cancel)
                    caller.cancelRun();
                FilterTonemappingEngine engine(&caller);
                stats = engine.run_hdr_reinhard05_params(image, 0.6f, 2.4f);
                return image;
            });
            // QVariantMap keeps its keys sorted, so the expected lists must be alphabetical. The
            // ten values are the three here and the seven inside prop.
            QCOMPARE(stats.keys(), (QStringList{"cav0", "cav1", "cav2", "prop"}));
            const QVariantMap prop = stats.value("prop").toMap();
            QCOMPARE(prop.keys(), (QStringList{"adaptedAverage", "average", "imageBrightness", "imageContrast",
                                               "imageKey", "max", "min"}));
            // After a cancel only the keys are promised, not the numbers. For the full run e^-2.4
            // is about 0.0907.
            if (!cancel) {
                // The brightness acts as e^-brightness; the means are of the gamma-expanded planes.
                QVERIFY(std::fabs(prop.value("imageBrightness").toDouble() - std::exp(-2.4)) < 1e-6);
                // The channel mean is rebuilt from the 8-bit values with exponent 1 / 0.6, about
                // 1.67; a red of 128 contributes about 0.317.
                double red = 0.0;
                for (int y = 0; y < photo.height(); ++y)
                    for (int x = 0; x < photo.width(); ++x)
                        red += std::pow(qRed(photo.pixel(x, y)) / 255.0, 1.0 / 0.6);
                QVERIFY(std::fabs(stats.value("cav0").toDouble() - red / (20 * 14)) < 1e-4);
            }
        }
    }

    // Without statistics the operator measures its input and leaves its planes as
    // the transform made them; with a map it normalises them by the transform's
    // extremes onto 0 .. 1.
    void reinhard05Normalisation()
    {
        const QImage photo = reinPhoto(24, 10, 2);
        QList<float> plain, normalised;
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine measure(&caller);
            const QVariantMap stats = measure.run_hdr_reinhard05_params(image, 0.6f, 2.4f);
            FilterTonemappingEngine a(&caller);
            QImage out = image.copy();
            a.run_hdr_reinhard05(image, out, 0.6f, 2.4f, 0.1f, 0.9f, QVariantMap());
            // The three planes are joined into one list because the extremes are shared: one
            // lowest and one highest value normalise all channels, not a pair for each.
            plain = planeValues(a.red) + planeValues(a.green) + planeValues(a.blue);
            FilterTonemappingEngine b(&caller);
            // The map was measured on this same image with the same two settings, so the operator
            // works from matching statistics and only the presence of the map differs. The output
            // image is reused, as just the planes are compared.
            b.run_hdr_reinhard05(image, out, 0.6f, 2.4f, 0.1f, 0.9f, stats);
            normalised = planeValues(b.red) + planeValues(b.green) + planeValues(b.blue);
            return out;
        });
        QCOMPARE(plain.size(), normalised.size());
        const float lo = *std::min_element(plain.begin(), plain.end());
        const float hi = *std::max_element(plain.begin(), plain.end());
        // Guards the comparison below. If the planes already spanned 0 .. 1, normalising would
        // change nothing and the test could not tell the two paths apart; equal extremes would
        // divide by 0.
        QVERIFY(hi < 0.999f && hi > lo);
        // With extremes 0.2 and 0.7, for example, a plain 0.45 must come out as 0.5.
        for (int i = 0; i < plain.size(); ++i)
            QVERIFY(std::fabs(normalised.at(i) - (plain.at(i) - lo) / (hi - lo)) < 1e-5f);
    }

    // A channel of 0 stays 0; a pixel of gray 0 keeps its channels.
    void reinhard05Zeros()
    {
        QList<float> red, green, blue;
        runEngine(1, filledImage(2, 1, 0), [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine engine(&caller);
            engine.setProgress(0, 100);
            // The planes are filled by hand because the second pixel, gray 0 with nonzero
            // channels, cannot come from a photo. The first pairs a red of 0 with a gray above 0.
            fillPlane(engine.red, 2, 1, {0.0f, 0.4f});
            fillPlane(engine.green, 2, 1, {0.5f, 0.6f});
            fillPlane(engine.blue, 2, 1, {0.2f, 0.3f});
            fillPlane(engine.gray, 2, 1, {0.3f, 0.0f});
            float avg[3] = {0.3f, 0.4f, 0.2f};
            // The extremes start inverted, the minimum at the largest float and the maximum at the
            // smallest normal positive one, so that ordinary values replace both.
            float min = 3.4028235e38f, max = 1.1754944e-38f;
            Reinhard05Params params;
            params.chadapt = 0.1f;
            params.liadapt = 0.9f;
            LuminanceProperties p;
            p.imageBrightness = 0.09f;
            p.imageContrast = 0.6f;
            p.average = 0.3f;
            // Here the channel pass is called on its own, so the test registers the operator's
            // stage table itself, before the call.
            engine.progress.analyze(FilterTonemappingEngine::stageTable(FilterTonemappingEngine::Stages::Reinhard05));
            engine.transformChannel(avg, min, max, &params, &p);
            red = planeValues(engine.red);
            green = planeValues(engine.green);
            blue = planeValues(engine.blue);
            return image;
        });
        QCOMPARE(red.at(0), 0.0f);
        // Shows that the first pixel really was transformed; without it, the red of 0 would also
        // pass if the pass did nothing.
        QVERIFY(green.at(0) != 0.5f);
        QCOMPARE(red.at(1), 0.4f);
        QCOMPARE(green.at(1), 0.6f);
        QCOMPARE(blue.at(1), 0.3f);
    }

    // The photographic operator against its formula, on one band and several.
    void reinhard02MapsAsTheFormulaSays()
    {
        const QImage photo = reinPhoto(21, 11, 3);
        for (float key : {0.18f, 0.9f, 4.0f}) {
            const QImage expected = reinhard02Reference(photo, 0.7, key);
            // The reference does not depend on threads, so one image serves every count, and a
            // seam between bands would show as a distance above 1.
            for (int threads : engineThreadCounts()) {
                const EngineRun run = runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
                    return reinhard02On(caller, image, 0.7f, key, {});
                });
                QVERIFY2(reinDistance(run.image, expected) <= 1, qPrintable(QString::number(key)));
            }
        }
    }

    // phi, num, low, high and usescale change nothing.
    void reinhard02UnusedSettings()
    {
        const QImage photo = reinPhoto(16, 16, 4);
        QImage a, b;
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            a = reinhard02On(caller, image, 0.7f, 0.9f, {});
            // All five settings differ from the defaults used for a, and the comparison is exact.
            b = reinhard02On(caller, image, 0.7f, 0.9f, {}, 90.0f, 2, 1, 100, true);
            return a;
        });
        QCOMPARE(a, b);
    }

    // A supplied map's values are used though the pass still runs on the input;
    // the photo's own map gives the measured result.
    void reinhard02SuppliedStatistics()
    {
        const QImage photo = reinPhoto(18, 12, 5);
        QVariantMap own;
        QImage measured, withOwn, otherLogavg, otherMaxval;
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine measure(&caller);
            // The key must be the one the operator gets later, because the largest level is gray x
            // key / logavg and would not fit another key.
            own = measure.run_hdr_reinhard02_param(image, 0.9f);
            measured = reinhard02On(caller, image, 0.7f, 0.9f, {});
            withOwn = reinhard02On(caller, image, 0.7f, 0.9f, own);
            QVariantMap s = own;
            // By the formula, a log average three times as large divides each level by 3, while
            // the supplied largest level stays as it was.
            s.insert("logavg", own.value("logavg").toFloat() * 3.0f);
            otherLogavg = reinhard02On(caller, image, 0.7f, 0.9f, s);
            // Starts again from the photo's own map, so this second variant changes the largest
            // level alone.
            s = own;
            // A smaller largest level brightens the result. In the reference formula, a level of 3
            // with m = 0.75 gives 3 x (1 + 3 / 0.5625) / 4 = 4.75, which clips, where m = 3 gives
            // 1.
            s.insert("maxval", own.value("maxval").toFloat() * 0.25f);
            otherMaxval = reinhard02On(caller, image, 0.7f, 0.9f, s);
            return measured;
        });
        QCOMPARE(own.keys(), (QStringList{"logavg", "maxval"}));
        QVERIFY(reinDistance(withOwn, measured) <= 1);
        QVERIFY(reinDistance(otherLogavg, measured) > 10);
        QVERIFY(reinDistance(otherMaxval, measured) > 10);
    }

    // Black: the log average is the table's offset, the largest level 0, and the
    // operator passes the source through; an aborted measure gives no map.
    void reinhard02BlackAndAborted()
    {
        const QImage black = filledImage(8, 6, qRgb(0, 0, 0));
        QVariantMap stats, aborted;
        QImage out;
        runEngine(2, black, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine measure(&caller);
            stats = measure.run_hdr_reinhard02_param(image, 0.9f);
            out = reinhard02On(caller, image, 0.7f, 0.9f, {});
            // Comes after the uncancelled measurement and the operator, whose results are checked
            // below; only the last measurement is to see the cancel.
            caller.cancelRun();
            FilterTonemappingEngine cancelled(&caller);
            aborted = cancelled.run_hdr_reinhard02_param(image, 0.9f);
            return out;
        });
        QVERIFY(std::fabs(stats.value("logavg").toDouble() - 0.00001) < 1e-9);
        QCOMPARE(stats.value("maxval").toFloat(), 0.0f);
        QCOMPARE(out, black);
        // Unlike the 2005 statistics, which keep their keys after a cancel, this map has to be
        // empty.
        QVERIFY(aborted.isEmpty());

        // A supplied largest level of 0 passes a colourful source through too.
        const QImage photo = reinPhoto(6, 6, 6);
        // The log average is usable, so only the largest level of 0, whose square the formula
        // divides by, can cause the pass-through. The source must come back exactly.
        const EngineRun run = runEngine(1, photo, [&](EngineCaller &caller, const QImage &image) {
            return reinhard02On(caller, image, 0.7f, 0.9f, {{"logavg", 0.3f}, {"maxval", 0.0f}});
        });
        QCOMPARE(run.image, photo);
    }

    // Degenerate photos through the worker: statistics on the photo, the operator
    // on the lookup image; a constant photo stays constant, black stays black.
    void degeneratePhotos_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::newRow("black") << filledImage(9, 7, qRgb(0, 0, 0));
        QTest::newRow("constant 128") << filledImage(9, 7, qRgb(128, 128, 128));
        QTest::newRow("white") << filledImage(9, 7, qRgb(255, 255, 255));
        QTest::newRow("1 x 1") << reinPhoto(1, 1, 7);
        QTest::newRow("1 x 7") << reinPhoto(1, 7, 8);
        QTest::newRow("2 x 2") << reinPhoto(2, 2, 9);
    }
    void degeneratePhotos()
    {
        QFETCH(QImage, photo);
        for (const char *type : {"reinhard05", "reinhard02"}) {
            const QImage out = reinWorker(photo, QString::fromLatin1(type));
            QCOMPARE(out.size(), photo.size());
            // The operator's name is the failure message, since both types run within one data
            // row.
            if (reinConstant(photo))
                QVERIFY2(reinConstant(out), type);
            // Constancy was checked just above, so one black pixel proves the whole result black.
            if (photo.pixel(0, 0) == qRgb(0, 0, 0) && reinConstant(photo))
                QCOMPARE(out.pixel(0, 0), qRgb(0, 0, 0));
        }
    }
};

LV_TEST_CLASS(TstReinhard)
#include "tst_reinhard.moc"
