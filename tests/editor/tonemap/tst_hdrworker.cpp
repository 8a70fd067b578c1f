// The HDR filter worker: which stages a run computes and which it takes from its
// cache, the nested operator map, the brightness curve, presets and batch levels,
// cancelled stages and a failing equalization.
#include "LvTest.h"

#include "FilterBatchParameter.h"
#include "FilterHDR.h"
#include "FilterHDRWorker.h"
#include "FilterTonemapWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "HdrStageCounters.h"
#include "TonemapEngineRuns.h"

#include <array>
#include <memory>

using namespace HdrStageCounters;
using namespace TonemapEngineRuns;

namespace {

// An opaque photo with smooth gradients and some texture.
QImage hdrwPhoto(int w, int h, int seed)
{
    // The seed shifts all three channels, so photos of one size but different seeds differ: pixel
    // (0,0) is (29, 1, 51) for seed 1. qRgb sets alpha to 255, so the premultiplied format stores
    // the colours unchanged.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255 / w + seed * 29) % 256, (y * 200 / h + (x * 7) % 40 + seed) % 256,
                                      (x * y * 3 + 40 + seed * 11) % 256));
    return image;
}

// The worker's own return value of one run on a controller thread of two filter
// threads; hook (when given) may cancel the run from inside.
QImage hdrwRun(FilterWorker &worker, const QImage &photo, const QVariantMap &parameters,
               const std::function<void(EngineCaller &)> &inside = {})
{
    // The answer leaves through this captured variable and not through what runEngine returns, so
    // a null image reaches the test as the worker gave it.
    QImage out;
    runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
        // The controller belongs to this run's caller. It is attached before processing and
        // detached after it, so the same worker, with its cached stages, can be handed to a later
        // run that has another controller.
        worker.setController(caller.controller());
        // Runs after the controller is attached and before processing starts, which lets
        // cancelledStage install a hook that refers to this run's caller.
        if (inside)
            inside(caller);
        out = worker.processImage(image, parameters, 0, 100);
        worker.setController(nullptr);
        return out;
    });
    return out;
}

// Parameters of a run that takes the look ("type" 1) instead of the equalization. There is no
// "tonemap" entry; tests that want the nested operator insert one themselves.
QVariantMap hdrwLook(int amount, int radius, int vibrance, int brightness = 0)
{
    return {{"type", 1},          {"amount", amount},         {"radius", radius},
            {"vibrance", vibrance}, {"brightness", brightness}, {"skintones", true}};
}

QVariantMap hdrwDrago(double bias)
{
    // Starting from the operator's own defaults gives the map its other values and the operator id
    // too: stageCache inserts this map without setting a "type" and still expects the "tonemap"
    // stage to run.
    QVariantMap t = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("drago"));
    t.insert("bias", bias);
    return t;
}

// A stand-in equalization whose every run fails.
class FailingEqualization : public FilterWorker
{
public:
    // A null image with no cancellation behind it is what tells a failure from a cancelled stage,
    // which answers a copy of the input instead.
    QImage processImage(const QImage &, const QVariantMap &, int, int) override { return QImage(); }
};

// Largest difference of any colour channel over all pixels; alpha is left out. The loops take
// their bounds from a, so b must be at least as large.
int hdrwChannelMax(const QImage &a, const QImage &b)
{
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = qMax(d, qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return d;
}

} // namespace

// Each slot builds its own workers, so no cached stage carries over from one test to the next.
// Tests watch the work done in two ways: lastStages() names the stages of the latest run, and
// CounterSet counts the kernel requests made while it exists.
class TstHdrWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without "type" the equalization runs and vibrance is ignored; its result is
    // the equalization worker's own.
    void noTypeRunsTheEqualization()
    {
        const QImage photo = hdrwPhoto(64, 48, 1);
        CounterSet counters;
        FilterHDRWorker worker;
        // The vibrance of 60 is there to be ignored: if it were used, a "vibrance" stage and
        // DragoLevel requests would show up in the checks below.
        const QVariantMap p{{"amount", 40}, {"radius", 50}, {"vibrance", 60}, {"skintones", true}};
        const QImage out = hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), QStringList{"hist"});
        QCOMPARE(counters.requests("HDRMean"), 0);
        QCOMPARE(counters.requests("DragoLevel"), 0);
        // The reference comes out of the registry under the name that failingEqualization
        // replaces, so both sides of the comparison use the same registered class.
        std::unique_ptr<FilterWorker> equalization(
            FilterWorkerRegistry::create(QStringLiteral("FilterHistogramEqualizationWorker")));
        QVERIFY(equalization);
        const QImage expected =
            hdrwRun(*equalization, photo, {{"amount", 40}, {"radius", 50}, {"saturation", 0}});
        QVERIFY(!out.isNull());
        QCOMPARE(out, expected);
        // Without this check the equality above would also hold if both workers merely returned
        // their input.
        QVERIFY(out != photo);
    }

    // "type" 1 with vibrance 0 and no operator: the look alone, with the look's
    // pass power amount x 60 / 100 and blur min(w, h) x radius / 1024.
    void lookAlone()
    {
        // The shorter side is 40, which is the value that enters the blur below.
        const QImage photo = hdrwPhoto(80, 40, 2);
        CounterSet counters;
        FilterHDRWorker worker;
        const QImage out = hdrwRun(worker, photo, hdrwLook(70, 60, 0));
        QCOMPARE(worker.lastStages(), QStringList{"hdr"});
        QCOMPARE(counters.requests("HDRMean"), 1);
        QCOMPARE(counters.requests("DragoLevel"), 0);
        QCOMPARE(counters.requests("Lut"), 0);

        // The look writes into the bits it is given, so it needs its own deep copy; photo must
        // stay intact as the worker's input.
        QImage expected = photo.copy();
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &) {
            FilterHDR look(&caller);
            ToneMappingParameters settings;
            // For amount 70 the power is 70 x 60 / 100 = 42, and for radius 60 on a shorter side
            // of 40 the blur is 40 x 60 / 1024 = 2.34375.
            settings.passes[0].power = 42.0f;
            settings.passes[0].blur = 40.0f * 60.0f / 1024.0f;
            look.apply_parameters(settings);
            look.process_8bit_rgb_image(expected.bits(), expected.width(), expected.height(), 0, 100);
            return expected;
        });
        QCOMPARE(out, expected);

        // The count is read again here because the reference run above went through the look as
        // well; what follows compares against this value instead of a fixed number.
        const int means = counters.requests("HDRMean");
        // Brightness is the sole change from the first run, so the look comes from the cache and
        // one Lut request is all that is added.
        hdrwRun(worker, photo, hdrwLook(70, 60, 0, 30));
        QCOMPARE(worker.lastStages(), QStringList{"brightness"});
        QCOMPARE(counters.requests("HDRMean"), means);
        QCOMPARE(counters.requests("Lut"), 1);
    }

    // The chain: an identical run reuses every stage; "amount" recomputes all,
    // a change inside "tonemap" only that stage, vibrance back to 0 drops the
    // operator's result; another photo of the same size recomputes everything.
    void stageCache()
    {
        const QImage photo = hdrwPhoto(64, 64, 3);
        CounterSet counters;
        FilterHDRWorker worker;
        QVariantMap p = hdrwLook(50, 100, 50, 20);
        p.insert("tonemap", hdrwDrago(0.85));
        const QImage first = hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), (QStringList{"hdr", "vibrance", "tonemap", "brightness"}));
        QCOMPARE(counters.requests("HDRMean"), 1);
        // Two requests in one run: one from the vibrance stage, which is Drago too, and one from
        // the nested operator.
        QCOMPARE(counters.requests("DragoLevel"), 2);
        QCOMPARE(counters.requests("Lut"), 1);

        QCOMPARE(hdrwRun(worker, photo, p), first);
        // Brightness is not cached. It runs again even for identical parameters, which is why the
        // Lut count rises to 2 while the other counts stand still.
        QCOMPARE(worker.lastStages(), QStringList{"brightness"});
        QCOMPARE(counters.requests("HDRMean"), 1);
        QCOMPARE(counters.requests("DragoLevel"), 2);
        QCOMPARE(counters.requests("Lut"), 2);

        // The amount feeds the first stage, so everything behind it is stale as well: HDRMean goes
        // from 1 to 2 and DragoLevel from 2 to 4.
        p.insert("amount", 60);
        hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), (QStringList{"hdr", "vibrance", "tonemap", "brightness"}));
        QCOMPARE(counters.requests("HDRMean"), 2);
        QCOMPARE(counters.requests("DragoLevel"), 4);

        // Only the bias changes, from 0.85 to 0.5. The look and the vibrance result still fit, so
        // DragoLevel rises by one, from 4 to 5.
        p.insert("tonemap", hdrwDrago(0.5));
        hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), (QStringList{"tonemap", "brightness"}));
        QCOMPARE(counters.requests("HDRMean"), 2);
        QCOMPARE(counters.requests("DragoLevel"), 5);

        // With no vibrance stage the nested operator now works on the look itself. Its stored
        // result was made from the vibrance output and has to be redone, while the look stays
        // cached.
        p.insert("vibrance", 0);
        hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), (QStringList{"tonemap", "brightness"}));
        // A second run with the same map shows that the operator's new result was stored after
        // vibrance was dropped.
        hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), QStringList{"brightness"});

        // The same parameters on another photo of the same size.
        const QImage other = hdrwPhoto(64, 64, 9);
        // Size and parameters are equal to the run before, so the cache has to notice the change
        // of image by something other than these.
        const QImage second = hdrwRun(worker, other, p);
        QCOMPARE(worker.lastStages(), (QStringList{"hdr", "tonemap", "brightness"}));
        // A worker with an empty cache gives the reference; equal bytes mean that no stage of the
        // earlier photo was mixed into the result.
        FilterHDRWorker fresh;
        QCOMPARE(second, hdrwRun(fresh, other, p));
    }

    // The vibrance stage is the tone-mapping worker's Drago at its table defaults,
    // "amount" the vibrance and "skintones" the action's, over the look.
    void vibranceIsDragoOverTheLook()
    {
        const QImage photo = hdrwPhoto(48, 40, 4);
        FilterHDRWorker worker;
        // This run yields the look by itself, which is later fed to the tone-mapping worker as its
        // input.
        const QImage look = hdrwRun(worker, photo, hdrwLook(50, 100, 0));
        const QImage out = hdrwRun(worker, photo, hdrwLook(50, 100, 35));
        QVariantMap drago = FilterTonemappingEngine::tonemapDefaultParams(QStringLiteral("drago"));
        drago.insert("amount", 35);
        drago.insert("skintones", true);
        FilterTonemapWorker tonemap;
        // The standalone operator applied to the finished look must give the same bytes as the
        // worker's own chain of look and vibrance.
        QCOMPARE(out, hdrwRun(tonemap, look, drago));
        // Guards against a vibrance of 35 that changes nothing, where the comparison above would
        // say little.
        QVERIFY(out != look);
    }

    // Only an offered, built operator id runs; others skip the stage.
    void nestedOperatorIds_data()
    {
        // The "Drago" row differs from the accepted id in its capital letter alone, so the id has
        // to match exactly. An empty id counts as no operator.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("runs");
        QTest::newRow("drago") << "drago" << true;
        QTest::newRow("display key") << "Drago" << false;
        QTest::newRow("not offered") << "ferradans11" << false;
        QTest::newRow("laplacian") << "laplacian" << false;
        QTest::newRow("unknown") << "nothing" << false;
        QTest::newRow("none") << "" << false;
    }
    void nestedOperatorIds()
    {
        QFETCH(QString, type);
        QFETCH(bool, runs);
        const QImage photo = hdrwPhoto(32, 32, 5);
        FilterHDRWorker worker;
        // Vibrance and brightness are both 0, so any difference from the plain look further down
        // can come from the nested operator alone.
        QVariantMap p = hdrwLook(50, 100, 0);
        QVariantMap t = hdrwDrago(0.85);
        // Replaces just the id; the remaining values stay those of Drago, so the id alone decides
        // whether the stage runs.
        t.insert("type", type);
        p.insert("tonemap", t);
        const QImage out = hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages().contains("tonemap"), runs);
        FilterHDRWorker plain;
        // One comparison serves both outcomes: for "drago" the images must differ, and for a
        // skipped id they must be equal.
        QCOMPARE(out == hdrwRun(plain, photo, hdrwLook(50, 100, 0)), !runs);
    }

    // Values of the nested map are bounded by the operator's table.
    void nestedValuesBounded()
    {
        const QImage photo = hdrwPhoto(32, 32, 6);
        // Two workers, so that the second image is computed and cannot be answered from the cache
        // of the first.
        FilterHDRWorker a, b;
        QVariantMap p = hdrwLook(50, 100, 0);
        // A bias of 7.0 has to end up with the same bytes as 1.0, so it is limited before the
        // operator uses it.
        p.insert("tonemap", hdrwDrago(7.0));
        QVariantMap q = hdrwLook(50, 100, 0);
        q.insert("tonemap", hdrwDrago(1.0));
        QCOMPARE(hdrwRun(a, photo, p), hdrwRun(b, photo, q));
    }

    // Brightness: screen or multiply of each colour with itself, written into a
    // new image; the cached stage stays as it was.
    void brightnessCurve()
    {
        const QImage photo = hdrwPhoto(40, 30, 7);
        FilterHDRWorker worker;
        // The look without brightness is the input of every case below. It stays cached in this
        // worker, so each case runs the brightness stage alone.
        const QImage base = hdrwRun(worker, photo, hdrwLook(50, 100, 0));
        // Integer arithmetic with a divisor of 256, not 255: 100 becomes 255 - 24025 / 256 = 162
        // under screen and 10000 / 256 = 39 under multiply. The ends shift by one: screen turns 0
        // into 1, and multiply turns 255 into 254.
        auto screen = [](int v) { return 255 - (255 - v) * (255 - v) / 256; };
        auto multiply = [](int v) { return v * v / 256; };
        // The sign picks the curve and the size is the share of it. For a channel of 100,
        // brightness 50 gives 100 + 62 x 50 / 100 = 131 and -50 gives 100 - 61 x 50 / 100 = 70, as
        // the division truncates towards zero.
        const QList<QPair<int, std::function<int(int)>>> cases{
            {100, screen},
            {-100, multiply},
            {50, [&](int v) { return v + (screen(v) - v) * 50 / 100; }},
            {-50, [&](int v) { return v + (multiply(v) - v) * 50 / 100; }},
        };
        for (const auto &c : cases) {
            const QImage out = hdrwRun(worker, photo, hdrwLook(50, 100, 0, c.first));
            QCOMPARE(worker.lastStages(), QStringList{"brightness"});
            for (int y = 0; y < base.height(); ++y)
                for (int x = 0; x < base.width(); ++x) {
                    const QRgb s = base.pixel(x, y), o = out.pixel(x, y);
                    if (qRed(o) != c.second(qRed(s)) || qGreen(o) != c.second(qGreen(s))
                        || qBlue(o) != c.second(qBlue(s)))
                        QFAIL(qPrintable(QStringLiteral("brightness %1 at %2,%3").arg(c.first).arg(x).arg(y)));
                }
        }
        QCOMPARE(hdrwRun(worker, photo, hdrwLook(50, 100, 0)), base);
        // With brightness 0 there is no final stage, and the look is cached, so the run computes
        // nothing and the list is empty.
        QVERIFY(worker.lastStages().isEmpty());
    }

    // Radius 0 runs no blur; any other radius does.
    void radiusZeroRunsNoBlur()
    {
        const QImage photo = hdrwPhoto(40, 40, 8);
        CounterSet counters;
        FilterHDRWorker worker;
        hdrwRun(worker, photo, hdrwLook(50, 0, 0));
        QCOMPARE(counters.requests("HDRBlur"), 0);
        // Leaving out the blur does not leave out the look: its mean is still requested.
        QCOMPARE(counters.requests("HDRMean"), 1);
        hdrwRun(worker, photo, hdrwLook(50, 100, 0));
        QCOMPARE(counters.requests("HDRBlur"), 1);
    }

    // A stage cancelled inside stores nothing; the earlier stage stays cached and
    // the run answers a copy of its input.
    void cancelledStage()
    {
        const QImage photo = hdrwPhoto(48, 48, 10);
        CounterSet counters;
        FilterHDRWorker worker;
        const QVariantMap p = hdrwLook(50, 100, 40);
        // The hook is set from inside the run because it needs this run's caller. It fires when
        // the vibrance stage requests DragoLevel, by which time the look is complete and stored.
        const QImage out = hdrwRun(worker, photo, p, [&](EngineCaller &caller) {
            counters.setHook("DragoLevel", [&caller] { caller.cancelRun(); });
        });
        // The hook holds a reference to a caller that ended with the run, so it must go before the
        // next run requests DragoLevel.
        counters.setHook("DragoLevel", nullptr);
        // The answer is the input photo and not the finished look, so a cancelled run hands out no
        // half-processed image.
        QCOMPARE(out, photo);
        // The cancelled stage is listed too: lastStages() names the stages that were started, not
        // those that finished.
        QCOMPARE(worker.lastStages(), (QStringList{"hdr", "vibrance"}));
        hdrwRun(worker, photo, p);
        QCOMPARE(worker.lastStages(), QStringList{"vibrance"});
        QCOMPARE(counters.requests("HDRMean"), 1);
    }

    // An equalization that fails (a null image, no cancellation) fails the run
    // and caches nothing.
    void failingEqualization()
    {
        const QString name = QStringLiteral("FilterHistogramEqualizationWorker");
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(name);
        FilterWorkerRegistry::remove(name);
        FilterWorkerRegistry::add(name, [](const QVariant &) -> FilterWorker * { return new FailingEqualization; });
        // The worker has to be built while the failing class is registered. The real one is back
        // before the first run, yet both runs fail, so the equalization is taken when the worker
        // is constructed.
        FilterHDRWorker worker;
        // Restored before the first check: a failing check returns from the slot at once and would
        // leave the failing class registered for other tests.
        FilterWorkerRegistry::remove(name);
        FilterWorkerRegistry::add(name, real);
        const QImage photo = hdrwPhoto(32, 32, 11);
        const QVariantMap p{{"amount", 40}, {"radius", 50}, {"brightness", 30}};
        QVERIFY(hdrwRun(worker, photo, p).isNull());
        QVERIFY(hdrwRun(worker, photo, p).isNull());
        // After the second run "hist" is listed again, as the failed result was not kept.
        // "brightness" is listed as well, so the chain still reaches that stage with a null image,
        // and the answer stays null.
        QCOMPARE(worker.lastStages(), (QStringList{"hist", "brightness"}));
    }

    // Twelve levels in three groups; labels, default, presets and batch values.
    void presetsAndBatchLevels()
    {
        FilterHDRWorker worker;
        FilterWorkerPreset *preset = worker.preset();
        QVERIFY(preset);
        QCOMPARE(preset->count(), 12);
        // Names are compared with their trailing spaces. The first level of a group also carries
        // the group's radius; the levels are 0 to 3, 4 to 7 and 8 to 11.
        const QStringList group0{"100% (radius=100)", "80% ", "50% *", "30% "};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(preset->levelName(i, false), group0.at(i));
        QCOMPARE(preset->levelName(4, false), QStringLiteral("100% (radius=30)"));
        QCOMPARE(preset->levelName(5, false), QStringLiteral("80% *"));
        QCOMPARE(preset->levelName(10, false), QStringLiteral("50% "));
        QCOMPARE(preset->defaultLevel(), 2);
        QVERIFY(!preset->hasSeparator(0) && preset->hasSeparator(4) && preset->hasSeparator(8));
        const QVariantMap def = worker.presetActionProperty().parameters();
        QCOMPARE(def.value("amount").toInt(), 50);
        QCOMPARE(def.value("radius").toInt(), 100);
        // With no "type" in its map, the default preset leads to the equalization and not to the
        // look.
        QVERIFY(!def.contains("type"));

        QList<FilterBatchParameter *> list = worker.createBatchParameterList();
        QCOMPARE(list.size(), 1);
        auto *combo = dynamic_cast<FilterBatchComboParameter *>(list.first());
        QVERIFY(combo);
        QCOMPARE(combo->name(), QStringLiteral("amount"));
        const QList<FilterBatchComboParameter::Entry> entries = combo->valueList();
        // 15 entries are the 12 levels, one unlabelled entry in front with the value 0, and two
        // separators between the three groups.
        QCOMPARE(entries.size(), 15);
        QCOMPARE(entries.first(), FilterBatchComboParameter::Entry(QString(), 0));
        int separators = 0;
        // The entry in front has an empty label as well, so a separator is recognised by its
        // missing value in addition.
        for (const auto &e : entries)
            separators += e.first.isEmpty() && !e.second.isValid();
        QCOMPARE(separators, 2);
        // Each row is combo value, amount, radius. Value n above 0 stands for level n - 1: 6 is
        // level 5, with amount 80 and radius 30. Value 0 gives amount 0.
        const QList<std::array<int, 3>> values{{0, 0, 100}, {3, 50, 100}, {6, 80, 30}, {12, 30, 10}};
        for (const auto &v : values) {
            // combo points at the object inside list, so the change is seen by the call that reads
            // the list.
            combo->setValue(v[0]);
            const QVariantMap a = worker.actionPropertyFromBatchParameter(list).parameters();
            QCOMPARE(a.value("amount").toInt(), v[1]);
            QCOMPARE(a.value("radius").toInt(), v[2]);
        }
        // The parameters made by createBatchParameterList() are the caller's to delete.
        qDeleteAll(list);
    }

    // Bounds of values from outside.
    void parameterBounds()
    {
        FilterHDRWorker worker;
        const QVariantMap b = worker.parameterSpec().bounded({{"amount", 300},
                                                              {"radius", -4},
                                                              {"saturation", -400},
                                                              {"vibrance", 101},
                                                              {"brightness", 250},
                                                              {"type", 7}});
        QCOMPARE(b.value("amount").toInt(), 100);
        QCOMPARE(b.value("radius").toInt(), 0);
        QCOMPARE(b.value("saturation").toInt(), -100);
        QCOMPARE(b.value("vibrance").toInt(), 100);
        QCOMPARE(b.value("brightness").toInt(), 100);
        // "type" passes through unchanged, unlike the other five values, which are pulled to the
        // nearer end of their range.
        QCOMPARE(b.value("type").toInt(), 7);
    }

    // The look with a saturation: towards the colours before it at -100.
    void lookSaturation()
    {
        const QImage photo = hdrwPhoto(40, 30, 12);
        FilterHDRWorker worker;
        QImage out, plain;
        // processHdrImage() is called directly, so hdrwRun cannot serve here; the controller is
        // attached and detached by hand around both calls.
        runEngine(2, photo, [&](EngineCaller &caller, const QImage &image) {
            worker.setController(caller.controller());
            out = worker.processHdrImage(image, {{"amount", 80}, {"radius", 50}, {"saturation", -100}}, 0, 100);
            plain = worker.processHdrImage(image, {{"amount", 80}, {"radius", 50}}, 0, 100);
            worker.setController(nullptr);
            return out;
        });
        QCOMPARE(out.size(), photo.size());
        // The value (largest channel) of the look is kept; the saturation moves.
        for (int y = 0; y < out.height(); y += 3)
            for (int x = 0; x < out.width(); x += 3) {
                const QRgb a = out.pixel(x, y), b = plain.pixel(x, y);
                // Every third pixel in each direction is sampled. A difference of 1 in the largest
                // channel is allowed for rounding.
                QVERIFY(qAbs(qMax(qRed(a), qMax(qGreen(a), qBlue(a))) - qMax(qRed(b), qMax(qGreen(b), qBlue(b)))) <= 1);
            }
        // At least one channel must differ somewhere, or a saturation of -100 that had no effect
        // would pass the check above.
        QVERIFY(hdrwChannelMax(out, plain) > 0);
    }
};

LV_TEST_CLASS(TstHdrWorker)
#include "tst_hdrworker.moc"
