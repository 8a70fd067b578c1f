/*
 * Checks the adaptive logarithmic operator against a second calculation of the same mapping in
 * double precision. A made photo goes through runEngine, whose callback builds a new engine, sets
 * its progress range and runs the operator; the result may differ from dragoReference, fed by
 * dragoStatsOf, by one step per channel. The operator measures the statistics itself when the map
 * it gets is empty, or takes them from an earlier run_hdr_drago_param call. Engines live for one
 * callback, so the tests share no engine state. Cancellation, progress, NormalizeLuminance and
 * photos with little or no range have tests of their own.
 */
#include "LvTest.h"

#include "TonemapEngineRuns.h"

#include <cmath>

using namespace TonemapEngineRuns;

namespace {

// The luminance the planes are made with, in double.
double dragoGray(QRgb p)
{
    return (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0;
}

// For an all-black photo av is about 0.0001, not 0, while max is 0, so max / av stays defined.
struct DragoStats
{
    double av = 0.0;
    double max = 0.0;
};

// The log average over the 256-entry table (offset 0.0001) and the largest gray.
DragoStats dragoStatsOf(const QImage &image)
{
    DragoStats s;
    double logSum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double g = dragoGray(image.pixel(x, y));
            // The gray is cut to a table step: 137.08 counts as 137. The 1e-9 keeps a gray that
            // comes out a hair below a whole number in double from dropping to the entry below.
            // The 0.0001 keeps the logarithm of black finite. The maximum is taken from the uncut
            // gray.
            logSum += std::log(std::floor(g * 255.0 + 1e-9) / 255.0 + 0.0001);
            s.max = std::max(s.max, g);
        }
    }
    // Turning the mean of the logarithms back gives a geometric mean, which a few bright pixels
    // lift less than an arithmetic one. The image needs at least one pixel.
    s.av = std::exp(logSum / (image.width() * image.height()));
    return s;
}

// The adaptive logarithmic mapping written out in double: colours expanded by
// gamma, the level ln(Lw + 1) / (log10(1 + d) ln(2 + 8 (Lw / d)^biasp)), colours
// scaled by level / gray, truncated to 8 bits.
QImage dragoReference(const QImage &in, double gamma, double biasp, const DragoStats &s)
{
    QImage out(in.size(), QImage::Format_ARGB32_Premultiplied);
    // With the photo's own statistics the brightest pixel has lw = d, so the power is 1, the base
    // is 2 + 8 = 10, and log10(1 + d) x ln(10) = ln(1 + d) cancels the numerator: its level is 1
    // whatever the bias. Statistics of another photo move that point.
    const double d = s.max / s.av;
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = in.pixel(x, y);
            const double g = dragoGray(p);
            const double lw = g / s.av;
            const double level =
                g > 0.0 ? std::log(lw + 1.0) / (std::log10(1.0 + d) * std::log(2.0 + 8.0 * std::pow(lw / d, biasp)))
                        : 0.0;
            // Black would divide 0 by 0, so its scale is set to 0. The gray is that of the source,
            // before the gamma expansion.
            const double scale = g > 0.0 ? level / g : 0.0;
            int c[3];
            const int in8[3] = {qRed(p), qGreen(p), qBlue(p)};
            // Channels are expanded first, scaled next and clamped before the cast cuts the
            // fraction. With gamma 0.7 a channel of 128 becomes 0.502^(1 / 0.7) = 0.374 before
            // scaling.
            for (int i = 0; i < 3; ++i)
                c[i] = int(std::min(255.0, std::max(0.0, std::pow(in8[i] / 255.0, 1.0 / gamma) * scale * 255.0)));
            out.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    }
    return out;
}

// The largest channel difference of two images of one size.
int dragoDistance(const QImage &a, const QImage &b)
{
    // Alpha counts as well, so an output that lost its opacity fails against the opaque reference.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// A colourful picture with dark and bright parts and one black pixel.
QImage dragoPhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + seed * 11) % 256, (y * 53 + x * 7 + seed) % 256, (x * y * 13 + seed * 5) % 256));
    }
    // Without this line pixel (0, 0) would be (33, 3, 15) for seed 3. Black takes the branch for
    // gray 0 and makes the smallest luminance exactly 0, which the statistics test expects.
    image.setPixel(0, 0, qRgb(0, 0, 0));
    return image;
}

// The operator on a fresh engine over 0 .. 100.
QImage dragoOn(EngineCaller &caller, const QImage &image, float gamma, float bias, const QVariantMap &stats = {})
{
    FilterTonemappingEngine engine(&caller);
    engine.setProgress(0, 100);
    QImage out = image.copy();
    engine.run_hdr_drago(image, out, gamma, bias, stats);
    return out;
}

double dragoLuma(QRgb p)
{
    return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
}

} // namespace

// The adaptive logarithmic operator against its formula written out, with its
// statistics pass, cancellation, progress and degenerate sources.
class TstDrago : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapsAsTheFormulaSays_data()
    {
        QTest::addColumn<float>("gamma");
        QTest::addColumn<float>("bias");
        QTest::addColumn<double>("biasp");
        // Bias 0.5 gives the exponent 1: the base runs linearly from 2 to 10.
        QTest::newRow("bias 0.5") << 0.7f << 0.5f << 1.0;
        QTest::newRow("bias 0.85") << 0.7f << 0.85f << std::log(0.85) / std::log(0.5);
        // The exponent 0 makes the power 1 for a gray above 0, so the base is 10 throughout, and
        // gamma 1 leaves the colours unexpanded.
        QTest::newRow("bias 1, gamma 1") << 1.0f << 1.0f << 0.0;
        QTest::newRow("bias 0.2, gamma 0.4") << 0.4f << 0.2f << std::log(0.2) / std::log(0.5);
        // Below 0.01 the bias acts as 0.01, so that its exponent stays finite.
        QTest::newRow("bias 0") << 0.7f << 0.0f << std::log(0.01) / std::log(0.5);
        QTest::newRow("bias 0.001") << 0.7f << 0.001f << std::log(0.01) / std::log(0.5);
    }
    void mapsAsTheFormulaSays()
    {
        QFETCH(float, gamma);
        QFETCH(float, bias);
        QFETCH(double, biasp);
        const QImage photo = dragoPhoto(23, 9, 3);
        const QImage expected = dragoReference(photo, gamma, biasp, dragoStatsOf(photo));
        QList<QImage> results;
        for (int threads : engineThreadCounts()) {
            const EngineRun run = runEngine(threads, photo, [&](EngineCaller &caller, const QImage &image) {
                return dragoOn(caller, image, gamma, bias);
            });
            QCOMPARE(run.result, 0);
            // One step is allowed because float and double results can fall on different sides of
            // a whole number before the cut to 8 bits.
            QVERIFY2(dragoDistance(run.image, expected) <= 1, qPrintable(QString::number(dragoDistance(run.image, expected))));
            results << run.image;
        }
        // Two results within 1 of the reference could still lie 2 apart, so they are compared with
        // one another too. This needs engineThreadCounts to give at least two counts.
        QVERIFY(dragoDistance(results.at(0), results.at(1)) <= 1);
    }

    void suppliedStatisticsReplaceTheMeasure()
    {
        const QImage photo = dragoPhoto(16, 12, 1);
        // A darker photo: its log average is far below the mapped image's.
        QImage dark = photo.copy();
        for (int y = 0; y < dark.height(); ++y) {
            for (int x = 0; x < dark.width(); ++x) {
                const QRgb p = dark.pixel(x, y);
                dark.setPixel(x, y, qRgb(qRed(p) / 4, qGreen(p) / 4, qBlue(p) / 4));
            }
        }
        const DragoStats darkStats = dragoStatsOf(dark);
        QVariantMap stats;
        int stages = -1;
        QPair<double, double> luminance(-1, -1);
        const EngineRun run = runEngine(4, photo, [&](EngineCaller &caller, const QImage &image) {
            // Measured on an engine of its own, so that its progress stages stay out of the count
            // read from the second engine.
            FilterTonemappingEngine measure(&caller);
            stats = measure.run_hdr_drago_param(dark);
            FilterTonemappingEngine engine(&caller);
            engine.setProgress(0, 100);
            QImage out = image.copy();
            engine.run_hdr_drago(image, out, 0.7f, 0.85f, stats);
            stages = engine.progress.stageCount();
            luminance = engine.progress.range("luminance");
            return out;
        });
        QCOMPARE(stats.keys(), (QStringList{"av", "max", "min"}));
        QCOMPARE(stats.value("av").userType(), int(QMetaType::Float));
        QVERIFY(std::fabs(stats.value("av").toDouble() - darkStats.av) < 1e-3 * darkStats.av);
        QVERIFY(std::fabs(stats.value("max").toDouble() - darkStats.max) < 1e-5);
        QCOMPARE(stats.value("min").toFloat(), 0.0f);
        // The count is 4 even with statistics supplied; the luminance stage then has the empty
        // range 0 .. 0.
        QCOMPARE(stages, 4);
        QCOMPARE(luminance, qMakePair(0.0, 0.0));
        const double biasp = std::log(0.85) / std::log(0.5);
        const QImage withDark = dragoReference(photo, 0.7, biasp, darkStats);
        QVERIFY(dragoDistance(run.image, withDark) <= 1);
        // Shows that the supplied values were used: if the photo's own statistics gave nearly the
        // same picture, the check before could pass without them.
        QVERIFY(dragoDistance(run.image, dragoReference(photo, 0.7, biasp, dragoStatsOf(photo))) > 10);
    }

    void brightestPixelGetsLevelOne()
    {
        // The brightest pixel (gray 137.08 / 255) is coloured; with gamma 1 its
        // channels become channel / gray times the level 1.
        const QImage photo = rgbImage(3, {qRgb(200, 120, 60), qRgb(40, 30, 20), qRgb(90, 60, 80),
                                          qRgb(10, 10, 10), qRgb(0, 0, 0), qRgb(120, 100, 90)});
        // At level 1 red is 200 / 137.08, over 1, and clips to 255; green is 120 / 137.08 x 255 =
        // 223.2, cut to 223; blue is 111.6, cut to 111. The bias drops out because this pixel's
        // power has the base 1.
        const double gray = dragoGray(qRgb(200, 120, 60));
        for (float bias : {0.3f, 0.85f, 1.0f}) {
            const EngineRun run = runEngine(1, photo, [&](EngineCaller &caller, const QImage &image) {
                return dragoOn(caller, image, 1.0f, bias);
            });
            const QRgb top = run.image.pixel(0, 0);
            QCOMPARE(qRed(top), 255);
            QVERIFY(std::abs(qGreen(top) - int(120 / 255.0 / gray * 255)) <= 1);
            QVERIFY(std::abs(qBlue(top) - int(60 / 255.0 / gray * 255)) <= 1);
            // Gray 0 gives the level 0.
            QCOMPARE(run.image.pixel(1, 1), qRgb(0, 0, 0));
        }
    }

    void cancelledRunLeavesTheOutput()
    {
        const QImage photo = dragoPhoto(8, 8, 2);
        QImage out;
        // The marker makes the later isEmpty check meaningful: it holds only if the cancelled
        // measure returned an empty map in its place.
        QVariantMap stats{{"marker", 1}};
        const EngineRun run = runEngine(4, photo, [&](EngineCaller &caller, const QImage &image) {
            // Cancelled before either engine is made, so both start in a run that is already
            // stopped.
            caller.cancelRun();
            FilterTonemappingEngine measure(&caller);
            stats = measure.run_hdr_drago_param(image);
            FilterTonemappingEngine engine(&caller);
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            // A known fill makes a partial write visible. out is declared outside the callback so
            // that it can be compared apart from the image runEngine returns.
            out.fill(0xff102030u);
            engine.run_hdr_drago(image, out, 0.7f, 0.85f, {});
            return out;
        });
        QCOMPARE(run.result, 1);
        QVERIFY(stats.isEmpty());
        QImage untouched(photo.size(), QImage::Format_ARGB32_Premultiplied);
        untouched.fill(0xff102030u);
        QCOMPARE(out, untouched);
    }

    void progressRisesInsideItsRange()
    {
        const QImage photo = dragoPhoto(64, 48, 4);
        // With supplied statistics the measure reports in 0 .. 20 and the mapping in 20 .. 70,
        // both into one list that must not fall. Without them the operator has to fit its own
        // measuring into 20 .. 70, so no value may lie under 20.
        for (bool supplied : {false, true}) {
            const EngineRun run = runEngine(4, photo, [&](EngineCaller &caller, const QImage &image) {
                QVariantMap stats;
                if (supplied) {
                    FilterTonemappingEngine measure(&caller);
                    measure.setProgress(0, 20);
                    stats = measure.run_hdr_drago_param(image);
                }
                FilterTonemappingEngine engine(&caller);
                engine.setProgress(20, 70);
                QImage out = image.copy();
                engine.run_hdr_drago(image, out, 0.7f, 0.85f, stats);
                return out;
            });
            QVERIFY(!run.progress.isEmpty());
            QCOMPARE(run.progress.last(), 70);
            for (int i = 0; i < run.progress.size(); ++i) {
                QVERIFY(run.progress.at(i) >= 0 && run.progress.at(i) <= 70);
                if (i > 0)
                    QVERIFY2(run.progress.at(i) >= run.progress.at(i - 1), qPrintable(QString::number(i)));
                if (!supplied)
                    QVERIFY(run.progress.at(i) >= 20);
            }
        }
    }

    void normalizeLuminanceSpansZeroToOne()
    {
        // The smallest value is -0.2 and the largest 1.3, a spread of 1.5: 0.55 becomes 0.75 / 1.5
        // = 0.5.
        const QList<float> values = {0.4f, -0.2f, 1.3f, 0.55f, 0.9f, 0.0f, 1.1f, 0.25f, 0.7f, -0.1f, 0.6f, 1.0f};
        for (int threads : engineThreadCounts()) {
            QList<float> own, given, flat;
            const EngineRun run = runEngine(threads, filledImage(1, 1, 0), [&](EngineCaller &caller, const QImage &image) {
                FilterTonemappingEngine engine(&caller);
                Array2D<float> plane;
                fillPlane(plane, 4, 3, values);
                engine.NormalizeLuminance(&plane, 30, 60);
                own = planeValues(plane);
                fillPlane(plane, 4, 3, values);
                // With the given ends 0 and 0.5 the values are doubled and not clamped: 1.3
                // becomes 2.6 and -0.2 becomes -0.4.
                engine.NormalizeLuminance(&plane, 0.0f, 0.5f, 60, 70);
                given = planeValues(plane);
                // A plane without spread stays as it is.
                fillPlane(plane, 4, 3, {0.3f});
                // Both forms meet equal ends, one by measuring and the other as arguments; scaling
                // by that spread would divide by 0.
                engine.NormalizeLuminance(&plane, 70, 80);
                engine.NormalizeLuminance(&plane, 0.3f, 0.3f, 70, 80);
                flat = planeValues(plane);
                return image;
            });
            for (int i = 0; i < values.size(); ++i) {
                QVERIFY(std::fabs(own.at(i) - (values.at(i) + 0.2f) / 1.5f) < 1e-6f);
                QVERIFY(std::fabs(given.at(i) - values.at(i) * 2.0f) < 1e-6f);
                QCOMPARE(flat.at(i), 0.3f);
            }
            QCOMPARE(own.at(1), 0.0f);
            QCOMPARE(own.at(2), 1.0f);
            QVERIFY(!run.progress.isEmpty());
            for (int v : run.progress)
                QVERIFY2(v >= 30 && v <= 80, qPrintable(QString::number(v)));
        }
    }

    // Degenerate sources at the ends of the bias range: a finite picture whose
    // brightest pixel is not black; a black source comes back as it was.
    void degenerateSources_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<float>("bias");
        const QList<QPair<const char *, QImage>> sources = {
            {"all black", filledImage(3, 3, qRgb(0, 0, 0))},
            {"constant 128", filledImage(4, 4, qRgb(128, 128, 128))},
            {"white", filledImage(2, 2, qRgb(255, 255, 255))},
            {"1 x 1", filledImage(1, 1, qRgb(150, 90, 30))},
            {"1 x 7", rgbImage(1, {qRgb(0, 0, 0), qRgb(20, 20, 20), qRgb(60, 40, 30), qRgb(128, 128, 128),
                                   qRgb(200, 10, 10), qRgb(230, 230, 230), qRgb(255, 255, 255)})},
            {"2 x 2", rgbImage(2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)})},
        };
        for (const auto &source : sources) {
            for (float bias : {0.0f, 0.5f, 1.0f})
                QTest::newRow(qPrintable(QStringLiteral("%1, bias %2").arg(source.first).arg(bias)))
                    << source.second << bias;
        }
    }
    void degenerateSources()
    {
        QFETCH(QImage, source);
        QFETCH(float, bias);
        for (int threads : engineThreadCounts()) {
            const EngineRun run = runEngine(threads, source, [&](EngineCaller &caller, const QImage &image) {
                return dragoOn(caller, image, 0.7f, bias);
            });
            QCOMPARE(run.result, 0);
            QCOMPARE(run.image.size(), source.size());
            int brightest = 0;
            // Starts below the gray of black, so that a black first pixel is taken too. The strict
            // comparison keeps the first of equal pixels; in the 2 x 2 source yellow wins with
            // 0.886.
            double sourceTop = -1.0;
            for (int i = 0; i < source.width() * source.height(); ++i) {
                const double g = dragoGray(source.pixel(i % source.width(), i / source.width()));
                if (g > sourceTop) {
                    sourceTop = g;
                    brightest = i;
                }
            }
            if (sourceTop == 0.0) {
                // Both go to one format because comparing QImages also compares their formats. A
                // black source stops here, as the next check asks for a brightest pixel above
                // black.
                QCOMPARE(run.image.convertToFormat(QImage::Format_ARGB32), source.convertToFormat(QImage::Format_ARGB32));
                continue;
            }
            const QRgb top = run.image.pixel(brightest % source.width(), brightest / source.width());
            QVERIFY2(dragoLuma(top) > 0.0, "the brightest pixel turned black");
            if (bias == 0.0f) {
                // At the lowest bias no pixel may come out brighter than the source's brightest
                // one, give or take one unit on the 0 .. 255 scale.
                for (int i = 0; i < source.width() * source.height(); ++i)
                    QVERIFY(dragoLuma(run.image.pixel(i % source.width(), i / source.width())) <= dragoLuma(top) + 1.0);
            }
        }
    }
};

LV_TEST_CLASS(TstDrago)
#include "tst_drago.moc"
