/*
 * Runs a colour worker on small generated images and checks the pixels, the property maps and the
 * kernels that were run. Sub-workers are swapped in a shared registry by a guard object, and their
 * doubles write to one shared log that the cache tests read after a pass. The guard is created
 * before the worker under test, so it is destroyed after it and the real entries come back last.
 * One test holds a pass on a second thread with two semaphores while the main thread resets the
 * worker. Elsewhere, calling a single pass directly gives the reference image for the full route.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "ColorFixtures.h"
#include "FilterBatchParameter.h"
#include "FilterColorWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <QHash>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

using namespace ColorFixtures;

namespace {

// What the sub-worker doubles were asked, in order: "<class> run" or "<class> reset".
QStringList &subLog()
{
    // One list for all doubles keeps the order of calls across different classes, which separate
    // logs per object would lose.
    static QStringList log;
    return log;
}

// A sub-worker of the real-image pass that logs its calls and brightens pixel (0, 0).
class CountingWorker : public FilterWorker
{
public:
    // The name is the full registry key, so one class can stand in for several sub-workers and the
    // log still tells them apart.
    explicit CountingWorker(const QString &name) : mName(name) {}
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        subLog() << mName + " run";
        // The write goes to a deep copy, so the image handed in stays as it was for the caller and
        // for a stage that may still hold it.
        QImage out = image.copy();
        const QRgb p = pixelAt(out, 0, 0);
        // Red goes up by one and stops at 255: 200 becomes 201, while 255 stays 255. The other
        // channels and alpha are kept, so the effect of a run can be seen in the pixels.
        KernelHarness::setAt(out, 0, 0, qRgba(qMin(255, qRed(p) + 1), qGreen(p), qBlue(p), qAlpha(p)));
        return out;
    }
    void reset(const QVariant &) override { subLog() << mName + " reset"; }

private:
    QString mName;
};

// Holds the next run of a HoldingWorker, once armed, until released.
struct PassHold
{
    // Released by the held pass once it is inside the sub-worker; the test thread waits on it.
    QSemaphore held;
    // The opposite direction: the held pass blocks here until the test thread gives a permit.
    QSemaphore release;
    // Set by the test thread and cleared by the pass thread, hence atomic.
    std::atomic<bool> armed{false};
};

// The registry builds the sub-worker itself and the test gets no pointer to it, so both threads
// meet through this static object. Its first use is thread-safe under the language rules for local
// statics.
PassHold &passHold()
{
    static PassHold hold;
    return hold;
}

class HoldingWorker : public CountingWorker
{
public:
    using CountingWorker::CountingWorker;
    // The hold comes before the base class call, so while a pass is held its "run" entry is not
    // yet in the log and no output image exists.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        // exchange reads and clears the flag in one step, so one arming holds one run. A later run
        // finds false and goes straight through.
        if (passHold().armed.exchange(false)) {
            passHold().held.release();
            passHold().release.acquire();
        }
        return CountingWorker::processImage(image, parameters, from, to);
    }
};

// Registry keys as well as log prefixes. take() strips "Filter" and "Worker" from them, so
// "FilterHDRWorker run" is compared as "HDR run".
const QStringList kSubClasses{"FilterMagicColorWorker", "FilterHDRWorker", "FilterHighlightShadowWorker"};

// Registers the doubles for one test (or, withDoubles false, takes the
// sub-workers out for it).
struct SubDoubles
{
    // The log is cleared first because it outlives the single test and may still hold entries of
    // an earlier one.
    explicit SubDoubles(bool withDoubles = true)
    {
        subLog().clear();
        for (const QString &name : kSubClasses) {
            // The constructor has to be read before the entry is removed. For a name that was not
            // registered an empty constructor is stored, and the destructor then skips it.
            real.insert(name, FilterWorkerRegistry::constructor(name));
            FilterWorkerRegistry::remove(name);
            if (withDoubles)
                FilterWorkerRegistry::add(name, [name](const QVariant &) { return new CountingWorker(name); });
        }
    }
    // Restoring in the destructor also covers a failed check, since the QtTest macros leave the
    // test function with a return.
    ~SubDoubles()
    {
        for (const QString &name : kSubClasses) {
            // Removes whatever is entered now, which may be a double that the test put in later
            // itself, such as the holding one.
            FilterWorkerRegistry::remove(name);
            if (real.value(name))
                FilterWorkerRegistry::add(name, real.value(name));
        }
    }
    // The workers entered before the doubles, put back afterwards.
    QHash<QString, FilterWorkerRegistry::Constructor> real;
    // The log since the last call, the class names shortened.
    static QStringList take()
    {
        // The copy shares its data with the log until clear() detaches the log, so the entries
        // stay in the returned list.
        QStringList out = subLog();
        subLog().clear();
        for (QString &s : out)
            s.remove("Filter").remove("Worker");
        return out;
    }
};

QVariantMap colorMap(const QVariantMap &extra)
{
    // The extra keys are inserted after the mode, so a "mode" among them would replace "Color".
    QVariantMap map{{"mode", "Color"}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

// The tests build their own workers, so no cached stage passes from one to the next. What they do
// share is the registry, the log and the hold.
class TstColorWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetProperties_data()
    {
        // The mode travels as a plain int, which lets the last row pass 9, a value outside the
        // named presets.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level"); // -1: the default level
        QTest::addColumn<QVariantMap>("expected");
        using W = FilterColorWorker;
        // QSize() is an invalid size and stands for none given. The expected -7 is the value of
        // level 0 in decolorLevelNames, and -78 in the next row is that of level 9.
        QTest::newRow("decolor default") << int(W::PresetDecolor) << QSize() << -1
                                         << QVariantMap{{"mode", "Saturation"}, {"saturation", -7}};
        QTest::newRow("decolor last") << int(W::PresetDecolor) << QSize() << 9
                                      << QVariantMap{{"mode", "Saturation"}, {"saturation", -78}};
        QTest::newRow("auto level default") << int(W::PresetAutoLevel) << QSize() << -1
                                            << QVariantMap{{"mode", "AutoLevel"}, {"threshold", 0.1}};
        QTest::newRow("auto contrast high") << int(W::PresetAutoContrast) << QSize() << 2
                                            << QVariantMap{{"mode", "AutoContrast"}, {"threshold", 0.5}};
        QTest::newRow("brighten default")
            << int(W::PresetBrighten) << QSize() << -1
            << QVariantMap{{"mode", "Blend"}, {"blendMode", "screen"}, {"grayMask", false}, {"alpha", 40}};
        QTest::newRow("deepen high")
            << int(W::PresetDeepen) << QSize() << 2
            << QVariantMap{{"mode", "Blend"}, {"blendMode", "overlay"}, {"grayMask", false}, {"alpha", 60}};
        QTest::newRow("clarity without a size") << int(W::PresetClarity) << QSize() << -1
                                                << QVariantMap{{"mode", "Clarity"}, {"radius", 0.1},
                                                               {"threshold", 0}, {"amount", 20}};
        // The radius follows the short side and the level value: 1080 x 60 / 960 = 67.5. The rows
        // of clarityRadius fit the same ratio, with 1080 x 50 / 960 = 56.25.
        QTest::newRow("clarity 1920 x 1080 at 60") << int(W::PresetClarity) << QSize(1920, 1080) << -1
                                                   << QVariantMap{{"mode", "Clarity"}, {"radius", 67.5},
                                                                  {"threshold", 0}, {"amount", 20}};
        // The ratio of the row above would give 8000 x 100 / 960, about 833; the expected 300 is
        // an upper bound on the radius.
        QTest::newRow("clarity short side 8000 at 100") << int(W::PresetClarity) << QSize(9000, 8000) << 9
                                                        << QVariantMap{{"mode", "Clarity"}, {"radius", 300.0},
                                                                       {"threshold", 0}, {"amount", 20}};
        QTest::newRow("outside the modes") << 9 << QSize() << -1 << QVariantMap();
    }
    void presetProperties()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(int, level);
        QFETCH(QVariantMap, expected);
        FilterColorWorker worker;
        // A first preset is set so that each row replaces an existing one. For mode 9 this checks
        // that the old preset is dropped and not left in place.
        worker.setPresetMode(FilterColorWorker::PresetDarken);
        worker.setPresetMode(FilterColorWorker::PresetMode(mode));
        // An empty expected map marks the row without a preset, where preset() has to be null.
        QCOMPARE(worker.preset() != nullptr, !expected.isEmpty());
        worker.setPresetImageSize(size);
        // The row without a preset has level -1, so the null pointer is not followed here.
        if (level >= 0)
            worker.preset()->setLevel(level);
        const QVariantMap got = worker.presetActionProperty().parameters();
        // QVariantMap keeps its keys sorted, so the lists can be compared whatever the order of
        // insertion. A missing or extra key fails here, before the values are read.
        QCOMPARE(got.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            // The type of the expected value decides. Doubles get a tolerance, the rest are
            // compared as text, so an expected int 0 also matches a double 0.
            if (it.value().userType() == QMetaType::Double)
                QVERIFY2(std::abs(got.value(it.key()).toDouble() - it.value().toDouble()) < 1e-9, qPrintable(it.key()));
            else
                QCOMPARE(got.value(it.key()).toString(), it.value().toString());
        }
    }

    void decolorLevelNames()
    {
        FilterColorWorker worker;
        worker.setPresetMode(FilterColorWorker::PresetDecolor);
        QCOMPARE(worker.preset()->count(), 10);
        QStringList names;
        QList<int> values;
        for (int i = 0; i < 10; ++i) {
            names << worker.preset()->levelName(i, false);
            values << worker.preset()->levelValue(i);
        }
        QCOMPARE(names.first(), QStringLiteral("-1"));
        QCOMPARE(names.last(), QStringLiteral("-10"));
        // The steps are 8 apart from one of 7, between -47 and -54, so the whole list is written
        // out. The names count evenly from -1 to -10 and do not show the value.
        QCOMPARE(values, (QList<int>{-7, -15, -23, -31, -39, -47, -54, -62, -70, -78}));
    }

    // A list left at its defaults gives every key (34) plus the mode; temperature
    // 6500 then changes nothing.
    void batchDefaults()
    {
        FilterColorWorker worker;
        const QList<FilterBatchParameter *> list = worker.createBatchParameterList();
        const QVariantMap map = worker.actionPropertyFromBatchParameter(list).parameters();
        // The caller owns the parameters. They are deleted after the map has been taken from them.
        qDeleteAll(list);
        QCOMPARE(map.size(), 35);
        QCOMPARE(map.value("mode").toString(), QStringLiteral("Color"));
        QCOMPARE(map.value("temperature").toInt(), 6500);
        QCOMPARE(map.value("colorFilter").toString(), QString());
        // This default and the tone map's 50 are not zero, and still the pass below has to leave
        // the picture unchanged.
        QCOMPARE(map.value("skintones").toBool(), true);
        QCOMPARE(map.value("hdr/ldrtonemap").toInt(), 50);
        for (const char *key : {"autoLevel", "clarity", "contrast", "exposure", "vivid", "red", "bw/whiteAmount"})
            QCOMPARE(map.value(key).toInt(), 0);

        // The recorder has to exist before the pass whose kernels it is to list.
        KernelRecorder recorder(colourKernels());
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(20, 10, 3);
        const QImage out = worker.processImage(image, map, 0, 100);
        QVERIFY(KernelHarness::firstDifference(out, image).isEmpty());
        // Equal pixels could also come from a table that changes nothing, so the absence of the
        // table kernel is checked separately.
        QVERIFY2(!recorder.kernels().contains("Lut3D"), qPrintable(recorder.kernels().join(',')));
    }

    void unknownModesGiveNoImage()
    {
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = filled(4, 4, qRgba(10, 20, 30, 255));
        // No mode, a mode in the wrong case and a number are all refused with a null image, so the
        // match is case-sensitive. "Negative" below is known and needs no further key.
        for (const QVariantMap &p : {QVariantMap(), QVariantMap{{"mode", "color"}}, QVariantMap{{"mode", 3}}})
            QVERIFY(worker.processImage(image, p, 0, 100).isNull());
        QVERIFY(!worker.processImage(image, {{"mode", "Negative"}}, 0, 100).isNull());
    }

    // Tone tables against their formulas, on a grey ramp through the Hald pass.
    void toneTables_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("levels");   // input levels
        QTest::addColumn<QList<int>>("expected"); // their results
        // For 128 the exponent is -5.9 x 128 / 255, about -2.96, which gives 241. Level 255 gives
        // 254, since the curve approaches white without reaching it.
        QTest::newRow("exposure 100") << "exposure" << 100 << QList<int>{0, 128, 255}
                                      << QList<int>{0, int(float(255 * (1 - std::exp(-5.9 * 128 / 255)))), 254};
        // An exponent of 10 pushes the dark half to black: 128 gives about 0.26, cut to 0, while
        // 200 gives 22.
        QTest::newRow("gamma -100") << "gamma" << -100 << QList<int>{0, 128, 200, 255}
                                    << QList<int>{0, 0, int(std::pow(200 / 255.0, 10.0) * 255), 255};
        QTest::newRow("gamma -200 stays in range") << "gamma" << -200 << QList<int>{0, 128, 255}
                                                   << QList<int>{255, 255, 255};
        // The exponent 1 / 5.9 lifts dark levels: 64 becomes 201.
        QTest::newRow("gamma 100") << "gamma" << 100 << QList<int>{0, 64, 255}
                                   << QList<int>{0, int(std::pow(64 / 255.0, 1 / 5.9) * 255), 255};
    }
    void toneTables()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, expected);
        FilterColorWorker worker;
        Host host(worker);
        const QImage ramp = greyRamp();
        // Calling the Hald pass directly keeps the real-image stages out of the result.
        const QImage out = worker.colorHald(ramp, {{key, value}}, 0, 100);
        for (int i = 0; i < levels.size(); ++i) {
            // The column of the ramp is its input level, so the result for level 128 is read at x
            // = 128.
            const QRgb p = pixelAt(out, levels[i], 0);
            // One level of difference is allowed for rounding. Comparing red with blue checks that
            // grey has not taken on a colour.
            QVERIFY2(std::abs(qRed(p) - expected[i]) <= 1 && qRed(p) == qBlue(p),
                     qPrintable(QStringLiteral("%1 -> %2, wanted %3").arg(levels[i]).arg(qRed(p)).arg(expected[i])));
        }
    }

    // Which kernels the Hald pass runs for a setting.
    void haldPassRuns_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("kernels");
        // 6500 is the neutral temperature, and this filter name is expected to add no step.
        QTest::newRow("nothing") << QVariantMap{{"temperature", 6500}, {"colorFilter", "sepia"}} << QStringList{};
        QTest::newRow("temperature 6501") << QVariantMap{{"temperature", 6501}} << QStringList{"ColorMatrix"};
        // A missing key means neutral, but a present 0 is a setting of its own and runs the
        // matrix.
        QTest::newRow("temperature 0 counts when present") << QVariantMap{{"temperature", 0}}
                                                           << QStringList{"ColorMatrix"};
        // Eight settings give six runs in this fixed order, so a setting does not imply a kernel
        // of its own.
        QTest::newRow("all point steps")
            << QVariantMap{{"colorFilter", "GrayScale"}, {"negative", true}, {"bw/whiteAmount", 10}, {"screen", 20},
                           {"gamma", 5}, {"vibrance", 30}, {"brightness", 10}, {"tint", 5}}
            << QStringList{"Lut", "Lut", "WhiteBlack", "Lut", "Vibrance", "ColorMatrix"};
    }
    void haldPassRuns()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QStringList, kernels);
        KernelRecorder recorder(colourKernels());
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(9, 7, 1);
        // A deep copy, so it does not share pixels with the image it is later compared with.
        const QImage copy = image.copy();
        const QImage out = worker.colorHald(image, parameters, 0, 100);
        QCOMPARE(recorder.kernels(), kernels);
        // With nothing to run, the very same image is handed back. The cache key shows this, where
        // equal pixels would also pass for a copy.
        if (kernels.isEmpty())
            QCOMPARE(out.cacheKey(), image.cacheKey());
        // The caller's image is never written.
        QVERIFY(KernelHarness::firstDifference(image, copy).isEmpty());
    }

    // "Real" is no route name: the real-image pass and then the table.
    void routes()
    {
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(30, 20, 8);
        // The base has one setting for each pass: auto level for the real-image one, saturation
        // for the table. Leaving out either pass therefore shows in the result.
        const QVariantMap base{{"mode", "Color"}, {"saturation", 40}, {"autoLevel", 1}};
        QVariantMap real = base, other = base, hald = base;
        real["lut3dmode"] = "real";
        other["lut3dmode"] = "Real";
        hald["lut3dmode"] = "hald";
        const QImage byDefault = worker.processImage(image, base, 0, 100);
        QVERIFY(KernelHarness::firstDifference(worker.processImage(image, other, 0, 100), byDefault).isEmpty());
        const QImage realOnly = worker.processImage(image, real, 0, 100);
        QVERIFY(KernelHarness::firstDifference(realOnly, worker.colorReal(image, base, 0, 100)).isEmpty());
        // Guards the checks around it: if the table changed nothing here, the routes could not be
        // told apart.
        QVERIFY(!KernelHarness::firstDifference(realOnly, byDefault).isEmpty());
        QVERIFY(KernelHarness::firstDifference(worker.processImage(image, hald, 0, 100),
                                               worker.colorHald(image, base, 0, 100))
                    .isEmpty());
    }

    // The clarity radius from the image or the base size.
    void clarityRadius_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("amount");
        // A negative clarity gives the same positive radius; the sign moves to the amount, -20 in
        // place of 20.
        QTest::newRow("-50 on 1920 x 1080") << QVariantMap{{"clarity", -50}} << QSize(1920, 1080) << 56.25 << -20;
        // The radius is worked out on the base, 2160 x 50 / 960 = 112.5, and then scaled by the
        // widths: 112.5 x 960 / 3840 = 28.125.
        QTest::newRow("base size scales") << QVariantMap{{"clarity", 50}, {"baseImageSize", QSize(3840, 2160)}}
                                          << QSize(960, 540) << 112.5 * 960 / 3840 << 20;
        // One side of 0 is enough to discard the whole base size, so the radius comes from the
        // image again.
        QTest::newRow("base side 0 is absent") << QVariantMap{{"clarity", 50}, {"baseImageSize", QSize(0, 2160)}}
                                               << QSize(1920, 1080) << 56.25 << 20;
    }
    void clarityRadius()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSize, size);
        QFETCH(double, radius);
        QFETCH(int, amount);
        KernelRecorder recorder({"Blur"});
        FilterColorWorker worker;
        Host host(worker, 8);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(30, 60, 90, 255));
        worker.colorReal(image, parameters, 0, 100);
        const QList<KernelRun> runs = recorder.runs();
        // Checked before first(), which must not be called on an empty list.
        QVERIFY(!runs.isEmpty());
        QVERIFY2(std::abs(runs.first().band.value("radius").toDouble() - radius) < 1e-9,
                 qPrintable(runs.first().band.value("radius").toString()));
        QCOMPARE(runs.first().band.value("amount").toInt(), amount);
        // Sharpen stays set for the negative amount too.
        QCOMPARE(runs.first().band.value("sharpen").toBool(), true);
    }

    // The stage cache: a later change re-runs only the stages from it on.
    void stageCache()
    {
        // Has to come before the worker, which gets its sub-workers from the registry.
        SubDoubles doubles;
        KernelRecorder recorder(colourKernels());
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(24, 16, 6);
        QVariantMap p = colorMap({{"magiccolor", true}, {"autoLevel", 7}, {"shadow", 20}, {"clarity", 30}});
        const QImage first = worker.processImage(image, p, 0, 100);
        // No "hdr" key is set, so no HDR run is expected. The filter leaves out reset entries,
        // which are not the subject here.
        QCOMPARE(SubDoubles::take().filter("run"), (QStringList{"MagicColor run", "HighlightShadow run"}));
        QVERIFY(recorder.kernels().contains("Blur"));

        // Shadows: only that stage and clarity.
        recorder.clear();
        p["shadow"] = 40;
        worker.processImage(image, p, 0, 100);
        QCOMPARE(SubDoubles::take().filter("run"), QStringList{"HighlightShadow run"});
        // The exact list shows that auto level, which comes before the shadows, was taken from the
        // cache and that no table was applied.
        QCOMPARE(recorder.kernels(), QStringList{"Blur"});

        // A Hald setting: no image stage.
        recorder.clear();
        p["saturation"] = 30;
        worker.processImage(image, p, 0, 100);
        // Compared without the filter, so a needless reset would fail here as well.
        QCOMPARE(SubDoubles::take(), QStringList());
        QVERIFY(!recorder.kernels().contains("Blur"));
        QVERIFY(recorder.kernels().contains("Lut3D"));

        // Magic colour off: the later stages are dropped and recomputed; the
        // highlights and HDR workers are reset in that order.
        p["magiccolor"] = false;
        worker.processImage(image, p, 0, 100);
        const QStringList offLog = SubDoubles::take();
        // The resets come before any run, so the later stages start without their old state.
        QCOMPARE(offLog.mid(0, 2), (QStringList{"HighlightShadow reset", "HDR reset"}));
        QCOMPARE(offLog.filter("run"), QStringList{"HighlightShadow run"});
        // Off again: nothing new.
        worker.processImage(image, p, 0, 100);
        QCOMPARE(SubDoubles::take(), QStringList());

        // reset drops everything: the first settings run their stages again and
        // give the first result.
        p = colorMap({{"magiccolor", true}, {"autoLevel", 7}, {"shadow", 20}, {"clarity", 30}});
        // p is back to the first settings, without the saturation. Only the reset can make the
        // stages run again from the start.
        worker.reset(QVariant());
        // No HDR entry is expected here, unlike when magic colour was switched off.
        QCOMPARE(SubDoubles::take(), (QStringList{"MagicColor reset", "HighlightShadow reset"}));
        const QImage again = worker.processImage(image, p, 0, 100);
        QCOMPARE(SubDoubles::take().filter("run"), (QStringList{"MagicColor run", "HighlightShadow run"}));
        QVERIFY(KernelHarness::firstDifference(again, first).isEmpty());
    }

    // A reset from another thread while the real-image pass runs (a panel's new
    // source): what that pass still stores is of the old picture, and the next
    // pass, on the new one, makes its stages anew.
    void resetDuringThePassIsCarriedOutByTheNext()
    {
        SubDoubles doubles;
        const QString magic = QStringLiteral("FilterMagicColorWorker");
        FilterWorkerRegistry::remove(magic);
        // Replaces the double that SubDoubles has just entered for this name; its destructor still
        // puts the real one back.
        FilterWorkerRegistry::add(magic, [magic](const QVariant &) { return new HoldingWorker(magic); });
        // Same size but another seed below, so a stage kept from the old picture would fit the new
        // one and show up only in its pixels.
        const QImage before = KernelHarness::randomPremultiplied(24, 16, 6);
        const QImage after = KernelHarness::randomPremultiplied(24, 16, 7);
        const QVariantMap p = colorMap({{"magiccolor", true}, {"autoLevel", 7}, {"clarity", 30}});
        FilterColorWorker fresh;
        Host freshHost(fresh);
        // The reference is made before arming. An armed hold would block this thread, with nobody
        // left to release it.
        const QImage expected = fresh.processImage(after, p, 0, 100);

        FilterColorWorker worker;
        Host host(worker);
        passHold().armed = true;
        // The lambda uses the test's locals by reference, so the thread has to be finished before
        // they go out of scope.
        std::unique_ptr<QThread> pass(QThread::create([&] { worker.processImage(before, p, 0, 100); }));
        pass->start();
        // The outcome is kept and checked after the thread has ended. A failing check here would
        // return with the thread still running.
        const bool held = passHold().held.tryAcquire(1, 20000);
        worker.reset(QVariant());
        // If the pass was not held in time, clearing the flag lets it, and the later pass on this
        // thread, go through unheld.
        passHold().armed = false;
        // A permit is given only when someone waits for it. A spare one would stay in the static
        // semaphore and let a later hold pass at once.
        passHold().release.release(held ? 1 : 0);
        QVERIFY(pass->wait(20000));
        QVERIFY(held);
        QVERIFY(KernelHarness::firstDifference(worker.processImage(after, p, 0, 100), expected).isEmpty());
    }

    // Without registered sub-workers their stages count as off.
    void unregisteredStagesAreOff()
    {
        SubDoubles none(false);
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(10, 10, 2);
        // The three settings belong to the sub-workers, so with those absent the input has to come
        // back pixel for pixel.
        const QImage out = worker.colorReal(image, {{"magiccolor", true}, {"hdr", true}, {"shadow", 50}}, 0, 100);
        QVERIFY(KernelHarness::firstDifference(out, image).isEmpty());
    }

    // Auto level 7 is level 3 (0.5 %); the cached stage keeps 7, so 3 afterwards
    // is a new stage with the same result.
    void autoLevelAboveThree()
    {
        FilterColorWorker worker;
        Host host(worker);
        const QImage image = KernelHarness::randomPremultiplied(40, 30, 12);
        const QImage seven = worker.colorReal(image, {{"autoLevel", 7}}, 0, 100);
        QVERIFY(KernelHarness::firstDifference(seven, worker.autoLevel(image, 0.5f, 0, 100)).isEmpty());
        // These two checks give the first one its weight: the picture has to react to auto level,
        // and differently for 0.1 and 0.5.
        QVERIFY(!KernelHarness::firstDifference(seven, worker.autoLevel(image, 0.1f, 0, 100)).isEmpty());
        QVERIFY(!KernelHarness::firstDifference(seven, image).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included at the end of
// the same file.
LV_TEST_CLASS(TstColorWorker)
#include "tst_colorworker.moc"
