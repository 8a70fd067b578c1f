/*
 * Runs the tone-mapping worker on small generated pictures and checks its pixels, its stage list,
 * its progress values and how often operators and table passes ran. tmwProcess carries out a call:
 * it starts an engine run, lends the worker that run's controller and brings back the picture and
 * the progress. A worker keeps its pure result between calls, so several tests make a series of
 * calls on one worker and tell hits from misses by the counters. These counters are shared by the
 * tests and are reset before each test function and data row. Expected pictures are worked out
 * pixel by pixel and compared as raw premultiplied values.
 */
#include "LvTest.h"

#include "FilterTonemapWorker.h"
#include "FilterWorkerRegistry.h"
#include "Lut3D.h"
#include "TonemapEngineRuns.h"
#include "TonemapWorkerStandIns.h"

#include <memory>

using namespace TonemapEngineRuns;
using namespace TonemapWorkerStandIns;

namespace {

// A colourful picture, translucent in its right half when asked.
QImage tmwPhoto(int w, int h, int seed, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha in the right half runs from 60 to 249, so no pixel there is opaque or fully
            // transparent. With w = 37, h = 23, the pixel x = 20, y = 0 gets 60 + 740 % 190 = 230.
            const int a = translucent && x >= w / 2 ? 60 + (x * 37 + y * 11) % 190 : 255;
            // setPixel stores the 32-bit value unchanged in this format, so the colour has to be
            // premultiplied first; otherwise a channel could exceed its alpha.
            image.setPixel(x, y,
                           qPremultiply(qRgba((x * 41 + seed * 13) % 256, (y * 67 + x * 7 + seed) % 256,
                                              (x * y * 5 + 90 + seed * 3) % 256, a)));
        }
    }
    return image;
}

// The worker's result of one call, made on a controller thread of two filter
// threads; the call's own return value even when the run was cancelled.
struct TmwCall
{
    QImage image;
    QList<int> progress;
};

// Makes one call of processImage and returns its picture with the progress values of the run. The
// worker belongs to the test and outlives the call, which is how its cache carries over to the
// next one. The optional during function gets the caller while an operator runs, for instance to
// cancel from inside.
TmwCall tmwProcess(FilterTonemapWorker &worker, const QImage &photo, const QVariantMap &parameters, int from = 0,
                   int to = 100, const std::function<void(EngineCaller &)> &during = {})
{
    TmwCall call;
    const EngineRun run = runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
        worker.setController(caller.controller());
        // The hook holds references to during and caller, which are valid only within this run. It
        // is therefore cleared again right after the call, before either goes out of scope.
        standInLog().during = during ? std::function<void()>([&] { during(caller); }) : std::function<void()>();
        call.image = worker.processImage(image, parameters, from, to);
        standInLog().during = nullptr;
        // The controller comes from the caller of this run, so the worker must let go of it before
        // the callback ends.
        worker.setController(nullptr);
        return call.image;
    });
    call.progress = run.progress;
    return call;
}

// The type's default parameters with "type" set. A negative amount removes the "amount" key
// altogether, which keeps "no amount given" apart from an amount of 0, where the result has no
// share in the blend.
QVariantMap tmwParameters(const QString &type, int amount)
{
    QVariantMap p = FilterTonemappingEngine::tonemapDefaultParams(type);
    p.insert(QStringLiteral("type"), type);
    if (amount < 0)
        p.remove(QStringLiteral("amount"));
    else
        p.insert(QStringLiteral("amount"), amount);
    return p;
}

// The blend written out: source × (1 − a) + result × a per colour, truncated,
// at most the source alpha, which it keeps.
QImage tmwBlend(const QImage &source, const QImage &result, int amount)
{
    const double a = amount / 100.0;
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = source.pixel(x, y), r = result.pixel(x, y);
            const int alpha = qAlpha(s);
            // For source 201, result 100 and amount 30 this is int(140.7 + 30) = 170. With alpha
            // 100, source 90 and result 250 the mix is 63 + 75 = 138, which is held to 100 so that
            // the pixel stays a valid premultiplied one.
            auto mix = [&](int sc, int rc) { return qMin(alpha, qMax(0, int(sc * (1.0 - a) + rc * a))); };
            out.setPixel(x, y, qRgba(mix(qRed(s), qRed(r)), mix(qGreen(s), qGreen(r)), mix(qBlue(s), qBlue(r)),
                                     alpha));
        }
    }
    return out;
}

// Reads the stored premultiplied word without conversion, so comparisons see exactly what was
// written. The image must have a 32-bit format; constScanLine does not detach it.
QRgb tmwRawPixel(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// The largest difference in any channel of any pixel, alpha included: (10, 20, 30, 255) against
// (12, 20, 25, 255) gives 5. When f is given, it is applied to the pixels of a only, so a can be
// the untouched photo and f the operator expected to have produced b.
int tmwDistance(const QImage &a, const QImage &b, QRgb (*f)(QRgb) = nullptr)
{
    // Two channels differ by at most 255, so 256 marks unequal sizes and fails both a check for 0
    // and a check for at most one level.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = f ? f(tmwRawPixel(a, x, y)) : tmwRawPixel(a, x, y);
            const QRgb q = tmwRawPixel(b, x, y);
            worst = qMax(worst, qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                     qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q)))));
        }
    }
    return worst;
}

// The stand-ins of this test: "ashikhmin" global (colours rotated), "durand"
// local (colours inverted), "laplacian" recording its iteration count.
struct TmwStandIns
{
    StandInOperator global{"ashikhmin", true, standInRotate};
    StandInOperator local{"durand", false, standInInvert};
    StandInOperator laplacian{"laplacian", false, standInIteration};
};

// The tone-mapping worker with the engine's Drago operator and stand-in
// operators: the stage plan, the cache of the pure result, the blend, the 3-D
// table path, cancellation and ids that run nothing.
class TstTonemapWorker : public QObject
{
    Q_OBJECT

    std::unique_ptr<TmwStandIns> mStandIns;

    // The iteration starts at -1, which no row of laplacianIteration expects. A recorded 0
    // therefore proves that the operator ran and was given 0.
    void resetCounts()
    {
        lutPasses() = 0;
        standInLog().runs = 0;
        standInLog().iteration = -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        enterCountingKernel();
        mStandIns = std::make_unique<TmwStandIns>();
    }

    void cleanupTestCase()
    {
        mStandIns.reset();
        restoreKernel();
    }

    // Qt Test calls this before every test function and every data row, so the expected counts
    // start from zero in each row, whatever ran before.
    void init() { resetCounts(); }

    void isRegistered()
    {
        // The worker is created by its name alone, and the cast then checks the concrete type. An
        // unknown name that yielded null would fail the same check.
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterTonemapWorker")));
        QVERIFY(dynamic_cast<FilterTonemapWorker *>(worker.get()));
    }

    // Stages and passes of a first call and of the same call again (a hit).
    void planAndPasses_data()
    {
        // The "amount" stage is expected for amounts from 0 to 99, and neither for 100 nor without
        // the key. It is expected on a hit too, since only the pure result is cached. tablePasses
        // is the total over both calls: 1 for a global operator, 0 for a local one, which works on
        // the photo directly.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("amount"); // -1: no "amount" key
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("again");
        QTest::addColumn<int>("tablePasses");
        const QStringList global = {"prepare", "tonemap", "lut3d"};
        QTest::newRow("drago, no amount") << "drago" << -1 << global << QStringList() << 1;
        QTest::newRow("drago, 100") << "drago" << 100 << global << QStringList() << 1;
        QTest::newRow("drago, 30") << "drago" << 30 << (global + QStringList{"amount"}) << QStringList{"amount"}
                                   << 1;
        QTest::newRow("ashikhmin, no amount") << "ashikhmin" << -1 << QStringList{"tonemap", "lut3d"}
                                              << QStringList() << 1;
        QTest::newRow("ashikhmin, 50") << "ashikhmin" << 50 << QStringList{"tonemap", "lut3d", "amount"}
                                       << QStringList{"amount"} << 1;
        QTest::newRow("durand, no amount") << "durand" << -1 << QStringList{"tonemap"} << QStringList() << 0;
        QTest::newRow("durand, 0") << "durand" << 0 << QStringList{"tonemap", "amount"} << QStringList{"amount"}
                                   << 0;
    }

    void planAndPasses()
    {
        QFETCH(QString, type);
        QFETCH(int, amount);
        QFETCH(QStringList, first);
        QFETCH(QStringList, again);
        QFETCH(int, tablePasses);
        const QImage photo = tmwPhoto(37, 23, 1, true);
        FilterTonemapWorker worker;
        const QVariantMap p = tmwParameters(type, amount);
        const TmwCall one = tmwProcess(worker, photo, p);
        QCOMPARE(worker.lastStages(), first);
        const TmwCall two = tmwProcess(worker, photo, p);
        QCOMPARE(worker.lastStages(), again);
        QCOMPARE(lutPasses().load(), tablePasses);
        // Without a blend a hit hands out the cached image itself.
        const bool blends = amount >= 0 && amount != 100;
        // Shared copies of a QImage have the same cacheKey. Equal keys thus show that the second
        // call returned the very image of the first, while a blend has to build a new picture each
        // time.
        QCOMPARE(two.image.cacheKey() == one.image.cacheKey(), !blends);
        QCOMPARE(one.image.size(), photo.size());
        QCOMPARE(one.image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(tmwDistance(one.image, two.image), 0);
        if (type != QLatin1String("drago"))
            QCOMPARE(standInLog().runs.load(), 1);
    }

    // The local operator's output is the result; a blend of 0 gives the photo.
    void directOperatorRunsOnThePhoto()
    {
        const QImage photo = tmwPhoto(19, 11, 2, true);
        FilterTonemapWorker worker;
        // The photo is inverted pixel by pixel during the comparison and must match the worker's
        // output exactly, in the translucent half as well.
        QCOMPARE(tmwDistance(photo, tmwProcess(worker, photo, tmwParameters("durand", -1)).image, invertedPixel), 0);
        QCOMPARE(tmwDistance(photo, tmwProcess(worker, photo, tmwParameters("durand", 0)).image), 0);
        // The call with amount 0 was a hit: it blended the cached result of the first call, and
        // the count stays at 1.
        QCOMPARE(standInLog().runs.load(), 1);
    }

    // Two calls that differ in "amount" alone run the operator and the table once;
    // the blend is source × 0.7 + result × 0.3 of the pure result, which the cache
    // keeps unblended.
    void amountAloneReusesThePureResult_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("drago") << "drago";
        QTest::newRow("global stand-in") << "ashikhmin";
    }

    void amountAloneReusesThePureResult()
    {
        QFETCH(QString, type);
        const QImage photo = tmwPhoto(41, 29, 3, true);
        FilterTonemapWorker worker;
        const QImage pure = tmwProcess(worker, photo, tmwParameters(type, 100)).image;
        const QImage blended = tmwProcess(worker, photo, tmwParameters(type, 30)).image;
        QCOMPARE(worker.lastStages(), QStringList{"amount"});
        QCOMPARE(lutPasses().load(), 1);
        QCOMPARE(tmwDistance(blended, tmwBlend(photo, pure, 30)), 0);
        // Guards the blend check above: if the operator left the photo unchanged, any amount would
        // give the same picture and the check would prove nothing.
        QVERIFY(tmwDistance(blended, pure) > 0);
        // Back at 100 the cached image comes out as it is, so a blend written into the cache
        // instead of into a copy would show up here.
        const QImage pureAgain = tmwProcess(worker, photo, tmwParameters(type, 100)).image;
        QCOMPARE(tmwDistance(pureAgain, pure), 0);
        QCOMPARE(lutPasses().load(), 1);
        if (type != QLatin1String("drago"))
            QCOMPARE(standInLog().runs.load(), 1);
    }

    // The key holds the photo's size and identity besides the parameters.
    void cacheKnowsThePhoto_data()
    {
        QTest::addColumn<int>("change"); // 0 shared copy, 1 other size, 2 other pixels, 3 other parameter
        QTest::addColumn<bool>("hit");
        QTest::newRow("shared copy") << 0 << true;
        QTest::newRow("other size") << 1 << false;
        QTest::newRow("other pixels, same size") << 2 << false;
        QTest::newRow("other gamma") << 3 << false;
    }

    void cacheKnowsThePhoto()
    {
        QFETCH(int, change);
        QFETCH(bool, hit);
        const QImage photo = tmwPhoto(30, 20, 4, false);
        FilterTonemapWorker worker;
        QVariantMap p = tmwParameters("drago", 100);
        const QImage first = tmwProcess(worker, photo, p).image;
        QImage second = photo;
        // 20 × 30 has as many pixels as 30 × 20, so a key holding only the pixel count would not
        // tell the two apart.
        if (change == 1)
            second = tmwPhoto(20, 30, 4, false);
        // Writing a pixel detaches second from photo and gives it a new cacheKey. The single
        // changed pixel must be enough for a miss, while the plain assignment above keeps the key
        // and hits.
        if (change == 2)
            second.setPixel(3, 3, qRgb(250, 1, 1));
        if (change == 3)
            p.insert(QStringLiteral("gamma"), 0.9);
        const QImage out = tmwProcess(worker, second, p).image;
        QCOMPARE(out.size(), second.size());
        QCOMPARE(lutPasses().load(), hit ? 1 : 2);
        QCOMPARE(worker.lastStages().isEmpty(), hit);
        if (hit)
            QCOMPARE(out.cacheKey(), first.cacheKey());
        // After the reset even the identical call has to run the table again, so the total grows
        // by one: from 1 to 2 after a hit, from 2 to 3 after a miss.
        worker.reset(QVariant());
        tmwProcess(worker, second, p);
        QCOMPARE(lutPasses().load(), hit ? 2 : 3);
    }

    // Progress stays within the caller's range and ends at its end.
    void progressWithinTheRange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("amount");
        QTest::newRow("drago") << "drago" << -1;
        QTest::newRow("drago, blended") << "drago" << 40;
        QTest::newRow("global stand-in, blended") << "ashikhmin" << 60;
        QTest::newRow("local stand-in, blended") << "durand" << 60;
    }

    void progressWithinTheRange()
    {
        QFETCH(QString, type);
        QFETCH(int, amount);
        const QImage photo = tmwPhoto(33, 47, 5, false);
        FilterTonemapWorker worker;
        // The first pass computes and the second is a hit. For drago without an amount the hit
        // runs no stage at all, yet it must still report progress and end at 70. The range 20 to
        // 70 exposes values that were left on a scale of 0 to 100.
        for (int pass = 0; pass < 2; ++pass) {
            const TmwCall call = tmwProcess(worker, photo, tmwParameters(type, amount), 20, 70);
            QVERIFY(!call.progress.isEmpty());
            for (int v : call.progress)
                QVERIFY2(v >= 20 && v <= 70, qPrintable(QString::number(v)));
            QCOMPARE(call.progress.last(), 70);
        }
    }

    // A run cancelled inside the operator gives a copy of the photo, caches
    // nothing and keeps the entry before it; the next identical call runs again.
    void cancelDuringTheOperator_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("global") << "ashikhmin";
        QTest::newRow("local") << "durand";
    }

    void cancelDuringTheOperator()
    {
        QFETCH(QString, type);
        const QImage photo = tmwPhoto(26, 18, 6, true);
        FilterTonemapWorker worker;
        const QVariantMap kept = tmwParameters(type, 100);
        tmwProcess(worker, photo, kept);
        QVariantMap p = tmwParameters(type, 30);
        // The other gamma gives p a key different from that of kept. With only the amount changed
        // the call would be a hit, and the operator, with the cancelling hook in it, would not
        // run.
        p.insert(QStringLiteral("gamma"), 0.8);
        const TmwCall cancelled = tmwProcess(worker, photo, p, 0, 100, [](EngineCaller &c) { c.cancelRun(); });
        QCOMPARE(cancelled.image.size(), photo.size());
        // Although the amount is 30, the cancelled call returns the photo itself, not a blend with
        // a partial result.
        QCOMPARE(tmwDistance(cancelled.image, photo), 0);
        // The operator's runs so far are one for kept and one for the cancelled call, which counts
        // although it was given up. Repeating p makes it 3, because the cancelled run left nothing
        // in the cache.
        QCOMPARE(standInLog().runs.load(), 2);
        tmwProcess(worker, photo, p);
        QCOMPARE(standInLog().runs.load(), 3);
        tmwProcess(worker, photo, p);
        // The second p in a row is a hit, so the count stays at 3. The cache holds a single entry,
        // which is now that of p, and kept has to run again: 4.
        tmwProcess(worker, photo, kept); // replaced by the completed run
        QCOMPARE(standInLog().runs.load(), 4);
    }

    // "iteration" reaches the operator as given, bounded, or 0 when missing.
    void laplacianIteration_data()
    {
        QTest::addColumn<QVariant>("iteration");
        QTest::addColumn<int>("seen");
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("40") << QVariant(40) << 40;
        QTest::newRow("too many") << QVariant(1000000) << 200;
        QTest::newRow("few") << QVariant(3) << 3;
        QTest::newRow("negative") << QVariant(-5) << 0;
    }

    void laplacianIteration()
    {
        QFETCH(QVariant, iteration);
        QFETCH(int, seen);
        QVariantMap p = tmwParameters("laplacian", 100);
        // An invalid QVariant means that the test inserts no value of its own. The bounds seen by
        // the operator are 0 and 200, so -5 arrives as 0 and 1000000 as 200.
        if (iteration.isValid())
            p.insert(QStringLiteral("iteration"), iteration);
        FilterTonemapWorker worker;
        tmwProcess(worker, tmwPhoto(9, 7, 7, false), p);
        QCOMPARE(standInLog().iteration.load(), seen);
    }

    // Ids that run nothing: a copy of the photo, no pass, nothing cached, the
    // entry before kept.
    void idsThatRunNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "sepia";
        QTest::newRow("display key") << "reinhard";
        // Ids are compared with regard to case: "Drago" is not "drago".
        QTest::newRow("other case") << "Drago";
        QTest::newRow("operator not built") << "pattanaik00";
    }

    void idsThatRunNothing()
    {
        QFETCH(QString, type);
        // Lives until the end of the row, so the operator counts as absent for each call made
        // below.
        AbsentOperator absent("pattanaik00");
        const QImage photo = tmwPhoto(21, 13, 8, true);
        FilterTonemapWorker worker;
        const QVariantMap drago = tmwParameters("drago", 100);
        tmwProcess(worker, photo, drago);
        // Drago's own parameters with only the type replaced, so the type alone decides that
        // nothing runs. The amount of 40 would call for a blend, but the stage list must be empty
        // all the same.
        QVariantMap p = tmwParameters("drago", 40);
        p.insert(QStringLiteral("type"), type);
        const QImage out = tmwProcess(worker, photo, p).image;
        QCOMPARE(out.size(), photo.size());
        QCOMPARE(tmwDistance(out, photo), 0);
        QVERIFY(worker.lastStages().isEmpty());
        // The drago call from the start is still a hit. Had the ignored id replaced or dropped the
        // entry, the table would have been passed a second time.
        tmwProcess(worker, photo, drago);
        QCOMPARE(lutPasses().load(), 1);
    }

    // A global operator's result is the photo mapped through the table read
    // from the operator's mapped Hald image.
    void globalOperatorThroughTheHaldTable()
    {
        const QImage photo = tmwPhoto(45, 31, 9, true);
        const QVariantMap p = tmwParameters("drago", 100);
        FilterTonemapWorker worker;
        const QImage out = tmwProcess(worker, photo, p).image;

        // Declared outside the callback because the table is read from it after the run has ended.
        QImage mapped;
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            FilterTonemappingEngine statsEngine(&caller);
            // The statistics come from the photo, not from the Hald image. The Hald image holds a
            // regular grid of colours, and its own statistics would give a curve that does not
            // suit the photo.
            const QVariantMap stats = statsEngine.run_hdr_drago_param(image);
            FilterTonemappingEngine engine(&caller);
            const QImage hald = Lut3D::generateHaldImage();
            // A deep copy, so the operator writes to pixels of its own with the same size and
            // format while hald stays intact as its input.
            mapped = hald.copy();
            engine.run_hdr_drago(hald, mapped, p.value("gamma").toFloat(), p.value("bias").toFloat(), stats);
            return image;
        });
        Lut3D table;
        QVERIFY(table.loadFromHaldimage(mapped));
        QImage expected(photo.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x) {
                const uint32_t pixel = tmwRawPixel(photo, x, y);
                reinterpret_cast<QRgb *>(expected.scanLine(y))[x] = table.getValue(pixel);
            }
        }
        // The difference must be 0, not merely small: the worker has to use the same statistics,
        // parameters and table lookup as the steps above.
        QCOMPARE(tmwDistance(out, expected), 0);

        // A colour rotation survives the table on opaque pixels within a level.
        const QImage opaque = tmwPhoto(45, 31, 9, false);
        const QImage rotated = tmwProcess(worker, opaque, tmwParameters("ashikhmin", 100)).image;
        // One level is allowed here because the colours pass through an interpolated table rather
        // than through the operator itself. The photo is opaque, so premultiplied values are the
        // plain colours.
        QVERIFY(tmwDistance(opaque, rotated, rotatedPixel) <= 1);
    }

    // The declaration holds every table key at its widest range; the run holds
    // each operator to its own.
    void parameterBounds_data()
    {
        // Each row gives one value outside the declared range and the limit it must be brought
        // back to. "widest" marks keys whose range differs between operators, where the
        // declaration has to admit the largest.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("declared");
        QTest::newRow("amount high") << "amount" << QVariant(500) << 100.0;
        QTest::newRow("amount low") << "amount" << QVariant(-5) << 0.0;
        QTest::newRow("alpha, widest") << "alpha" << QVariant(50.0) << 10.0;
        QTest::newRow("detail, widest") << "detail" << QVariant(1000.0) << 99.0;
        QTest::newRow("sigmas") << "sigmas" << QVariant(1e4) << 100.0;
        QTest::newRow("num") << "num" << QVariant(1000000) << 32.0;
        QTest::newRow("iteration") << "iteration" << QVariant(1000000) << 200.0;
        QTest::newRow("gamma, widest") << "gamma" << QVariant(9.0) << 5.0;
    }

    void parameterBounds()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(double, declared);
        // Only the one key is passed in, so its limit cannot depend on the type or on another
        // parameter.
        const QVariantMap bounded = FilterTonemapWorker().parameterSpec().bounded({{key, value}});
        QCOMPARE(bounded.value(key).toDouble(), declared);
        const QString longType(40, QLatin1Char('x'));
        // Text is bounded as well: a type of 40 characters is cut to 16.
        QCOMPARE(FilterTonemapWorker().parameterSpec().bounded({{"type", longType}}).value("type").toString().size(),
                 16);
    }
};

} // namespace

// The test class is declared in a source file, not in a header, so the moc output has to be
// included after it for its meta-object code to be compiled.
LV_TEST_CLASS(TstTonemapWorker)
#include "tst_tonemapworker.moc"
