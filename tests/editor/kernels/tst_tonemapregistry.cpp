/*
 * Pins down the tone-mapping kernels from two sides: how they are registered and how they behave
 * when run by name. The first tests look only at function tables and compare them with
 * kTonemapSetNames, which therefore has to change together with the registered set. The others run
 * kernels, several of them with float planes and result variables passed as raw addresses inside
 * the key map. Those buffers belong to the test function and must outlive the run; the effect of a
 * kernel is read back from them afterwards.
 */
#include "LvTest.h"

#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterThreadTonemap.h"
#include "FilterThreadWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "TonemapRuns.h"

#include <cfloat>

using namespace TonemapRuns;

namespace {

// 46 distinct names. The list is compared as a whole with the keys AddThreadFilter adds, so a name
// left out, misspelt or entered twice here fails the test just as a missing kernel does.
const QStringList kTonemapSetNames = {
    "TonemapAmount",      "TonemapChannels",      "TonemapTransformGRAY", "TonemapAverage",   "TonemapTransformCh",
    "TonemapResult",      "TonemapNormalize",     "TonemapLuminanceEq",   "TonemapLuminance", "DragoLevel",
    "TonemapScale",       "ReinhardLogavg",       "ReinhardScalemid",     "TonemapMaxvalue",  "ReinhardTonemap",
    "FattalLogluminance", "FattalGaussblur",      "TonemapDownsample",    "TonemapUpsample",  "FattalGradients",
    "FattalApplyGradients", "FattalAttenuate",    "FattalDivergence",     "FattalExponentiate", "FattalSaturation",
    "DurandIntensity",    "DurandLog",            "DurandApply",          "TonemapRGB2XYZ",   "TonemapXYZ2RGB",
    "TonemapMinmax",      "TonemapNormalizeLum",  "AshikhminScale",       "AshikhminSimple",
    "MantiukNormalizeRGBL", "MantiukGradient",    "MantiukMultiply",      "MantiukDivergence", "PattanaikTonemap",
    "TonemapMultiply",    "MaiLogLuminance",      "MaiTonemap",           "TonemapBilateral", "TonemapDct2d",
    "TonemapMinmaxRGB",   "TonemapNormalizeRGB"};

// Does nothing when run; its address is a marker that shows whether a table entry was replaced.
void tonemapRegistryProbe(FilterThreadWorkerReq *, const QVariantMap &, FilterThreadWorker *) {}

// The progress values a processor reports for one index-band request.
QList<int> tonemapProgressOf(int units, int from, int to)
{
    FilterWorkerControllerHolder holder(1);
    FilterProcessor processor(&holder);
    QList<int> progress;
    bool done = false;
    // Connected without a context object, so both lambdas run directly in the thread that emits
    // the signal.
    QObject::connect(&processor, &FilterProcessor::progressChanged, [&progress](int v) { progress.append(v); });
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { done = true; });
    Plane level(units, 0.5f);
    float maxval = 0.0f;
    // Width 1 makes each unit a row of one float, so there are exactly as many progress steps as
    // units.
    PlaneWorker worker;
    worker.kernel = "TonemapMaxvalue";
    worker.keys = {{"level", tmPtr(level.data())}, {"maxval", tmPtr(&maxval)}, {"width", 1}};
    worker.width = 1;
    worker.height = units;
    worker.count = units;
    // The image is only a carrier here; the data travels as addresses in the keys above.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    processor.processImage(&worker, one, ActionProperty("TonemapMaxvalue", {}), 0, from, to);
    // processFinished, not the return from processImage, marks the end of the work.
    LvTest::waitFor([&] { return done; });
    return progress;
}

} // namespace

// The tone-mapping set in every runner's table, its calling convention and what
// its kernels do with keys that do not fit their declarations.
class TstTonemapRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRunnerHoldsTheSetWithoutOpenCl()
    {
        FilterThreadWorker runner(nullptr);
        const QHash<QString, bool> flags = runner.openClSupportMap();
        for (const QString &name : kTonemapSetNames) {
            QVERIFY2(runner.table().contains(name), qPrintable(name));
            QVERIFY2(runner.table().value(name).function, qPrintable(name));
            QVERIFY2(!runner.table().value(name).openCl, qPrintable(name));
            // contains() is asked first because value() also returns false for a name that is
            // absent.
            QVERIFY2(flags.contains(name) && !flags.value(name), qPrintable(name));
            QVERIFY2(!runner.table().value(name).spec.isEmpty(), qPrintable(name));
        }
    }

    void addThreadFilterInsertsAndReplaces()
    {
        QHash<QString, FilterThreadWorker::WorkerFunction> empty;
        FilterThreadTonemap::AddThreadFilter(empty);
        QStringList names = empty.keys();
        // QHash gives its keys in no fixed order, so both lists are sorted before they are
        // compared.
        names.sort();
        QStringList expected = kTonemapSetNames;
        expected.sort();
        QCOMPARE(names, expected);

        QHash<QString, FilterThreadWorker::WorkerFunction> table;
        // Both entries start with the probe and openCl true, so a replaced entry differs in both
        // fields and an untouched one can be recognised.
        table.insert("DragoLevel", {tonemapRegistryProbe, true, FilterParamSpec()});
        table.insert("Other", {tonemapRegistryProbe, true, FilterParamSpec()});
        FilterThreadTonemap::AddThreadFilter(table);
        // DragoLevel is overwritten in place and Other is kept, hence 46 + 1 = 47 entries.
        QCOMPARE(table.size(), kTonemapSetNames.size() + 1);
        QVERIFY(table.value("DragoLevel").function == empty.value("DragoLevel").function);
        QVERIFY(table.value("DragoLevel").function != &tonemapRegistryProbe);
        QVERIFY(!table.value("DragoLevel").openCl);
        QVERIFY(table.value("Other").function == &tonemapRegistryProbe);
    }

    // Names are exact: another letter case runs nothing.
    void otherLetterCaseRunsNothing()
    {
        QImage src(3, 2, QImage::Format_ARGB32_Premultiplied);
        src.fill(0xff808080);
        QImage dst(3, 2, QImage::Format_ARGB32_Premultiplied);
        dst.fill(0xff102030);
        // dst comes back untouched. The same request under the exact name yields src, which shows
        // that the spelling alone made the difference.
        QCOMPARE(runPixels("tonemapamount", src, dst, {{"amount", 0}}, 2), dst);
        QCOMPARE(runPixels("TonemapAmount", src, dst, {{"amount", 0}}, 2), src);
    }

    void bandProgressRoundsHalvesUp()
    {
        // The range is shared out over the units: after one, two and three of 3 units it stands at
        // 33.3, 66.7 and 100.
        QCOMPARE(tonemapProgressOf(3, 0, 100), (QList<int>{33, 67, 100}));
        // Eight units over a range of 4 advance by 0.5: 0.5 becomes 1, 1.0 is 1 again, 1.5 becomes
        // 2, and so on up to 4. A value equal to the previous one is not reported again, so eight
        // steps leave four values.
        QCOMPARE(tonemapProgressOf(8, 0, 4), (QList<int>{1, 2, 3, 4}));
        // A range that runs downwards reports nothing.
        QVERIFY(tonemapProgressOf(3, 100, 0).isEmpty());
    }

    // A reduction band that is cancelled still folds in what it has gathered: the
    // first row (the band ends after the unit at which it sees the cancel).
    void cancelledReductionAddsItsPartialResult()
    {
        FilterWorkerController controller(1);
        // The worker is taken from the controller so that the abortRequest below concerns it.
        FilterThreadWorker *runner = controller.threadController(0)->worker();
        Plane red(8, 1.0f), green(8, 2.0f), blue(8, 0.5f);
        float avg[3] = {0, 0, 0};
        FilterThreadWorkerReq req;
        req.name = "TonemapAverage";
        req.srcWidth = 2;
        req.srcHeight = 4;
        req.bands = {QVariantMap{{"startN", 0}, {"endN", 4}, {"width", 2}, {"avg", tmPtr(avg)},
                                 {"red", tmPtr(red.data())}, {"green", tmPtr(green.data())}, {"blue", tmPtr(blue.data())}}};
        req.bandCount = req.runCount = 1;
        // Cancelled before the run starts, so the band meets the cancel at its very first unit.
        controller.abortRequest("test cancel");
        runner->run(&req, 0);
        // The first row has two pixels: 1 + 1, 2 + 2 and 0.5 + 0.5. All four rows would give 8, 16
        // and 4.
        QCOMPARE(avg[0], 2.0f);
        QCOMPARE(avg[1], 4.0f);
        QCOMPARE(avg[2], 1.0f);

        // The gradient sum likewise: one row of the ramp x with divider 2.
        Plane ramp(12), out(12, -1.0f);
        // Each row is 0 1 2 3, equal to the rows above and below, so only differences along x can
        // add to the sum.
        for (int i = 0; i < 12; ++i)
            ramp[i] = float(i % 4);
        double grad = 0.0;
        // The request is reused: bandCount and runCount stay 1, and the cancel is still in force.
        req.name = "FattalGradients";
        req.srcWidth = 4;
        req.srcHeight = 3;
        req.bands = {QVariantMap{{"startN", 0}, {"endN", 3}, {"width", 4}, {"height", 3}, {"divider", 2.0f},
                                 {"grad", tmPtr(&grad)}, {"dst", tmPtr(out.data())}, {"src", tmPtr(ramp.data())}}};
        runner->run(&req, 0);
        // Right minus left neighbour, clamped at the edges, is 1, 2, 2, 1; divided by 2 these add
        // up to 3. Three rows would give 9.
        QCOMPARE(grad, 3.0);
        // Index 4 begins the second row, which keeps its initial -1 because the band ended before
        // it.
        QCOMPARE(out[4], -1.0f);
    }

    // A missing pointer, or keys that reach past the declared planes (one float
    // per source pixel), leave every plane as it was.
    void keysBeyondTheDeclaredPlanesWriteNothing_data()
    {
        // Apart from "no width", which lacks a needed key, each row asks for more than the 12
        // declared floats but at most the 16 that exist. A kernel that overruns its declaration
        // thus changes a value the test can see instead of memory outside the planes.
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unread"); // a declared pointer this request does not read
        // Planes of 4 x 4 elements, declared as 4 x 3 by the request.
        QTest::newRow("rows past the planes") << QString("DragoLevel") << QVariantMap{{"width", 4}, {"avlum", 0.5f}, {"biasp", 1.0f}, {"divider", 1.0f}} << 4 << QString();
        QTest::newRow("wider than declared") << QString("TonemapScale") << QVariantMap{{"width", 13}} << 1 << QString();
        QTest::newRow("elements past the planes") << QString("FattalLogluminance") << QVariantMap{{"maxlum", 1.0f}} << 16 << QString();
        // The 2 x 2 destination fits; the 4 x 4 source does not.
        QTest::newRow("source past the planes") << QString("TonemapUpsample") << QVariantMap{{"width", 2}, {"swidth", 4}, {"sheight", 4}} << 2 << QString();
        // Two destination rows need four source rows of 4 floats, 16 in all.
        QTest::newRow("downsample source rows") << QString("TonemapDownsample") << QVariantMap{{"width", 2}, {"swidth", 4}} << 2 << QString();
        QTest::newRow("blur height") << QString("FattalGaussblur") << QVariantMap{{"pass", 0}, {"width", 4}, {"height", 4}} << 4 << QString("dest");
        // The three rows of the band fit, but height 4 lays claim to 16 floats.
        QTest::newRow("gradients height") << QString("FattalGradients") << QVariantMap{{"width", 4}, {"height", 4}, {"divider", 2.0f}} << 3 << QString();
        QTest::newRow("attenuate height") << QString("FattalAttenuate") << QVariantMap{{"width", 4}, {"height", 4}} << 3 << QString();
        QTest::newRow("no width") << QString("FattalExponentiate") << QVariantMap{{"gamma", 1.0f}} << 3 << QString();
        QTest::newRow("log rows past the planes") << QString("DurandLog") << QVariantMap{{"width", 4}, {"minpos", 0.5f}} << 4 << QString();
        // Three rows of 5 floats are 15, again past the 12 declared.
        QTest::newRow("apply wider than declared") << QString("DurandApply") << QVariantMap{{"width", 5}, {"cf", 0.5f}} << 3 << QString();
        QTest::newRow("conversion rows past the planes") << QString("TonemapXYZ2RGB") << QVariantMap{{"width", 4}} << 4 << QString();
    }
    void keysBeyondTheDeclaredPlanesWriteNothing()
    {
        QFETCH(QString, kernel);
        QFETCH(QVariantMap, keys);
        QFETCH(int, count);
        QFETCH(QString, unread);
        const QStringList planeKeys = {"gray", "level", "red", "green", "blue", "input", "temp", "dest", "dst",
                                       "src", "fi", "dstx", "dsty", "calc", "base", "in1", "in2", "in3",
                                       "out1", "out2", "out3"};
        std::vector<Plane> planes;
        for (const QString &key : planeKeys) {
            // Seeds 1 to 21 give each key its own content. The address is taken while the outer
            // vector still grows, so it relies on a moved Plane keeping its buffer.
            planes.push_back(randomPlane(16, quint32(planes.size() + 1)));
            keys.insert(key, tmPtr(planes.back().data()));
        }
        double grad = 0.0;
        keys.insert("grad", tmPtr(&grad));
        const std::vector<Plane> before = planes;
        // One band: a kernel checks its own band, and a smaller one may fit.
        runPlanes(kernel, 4, 3, count, keys, 1);
        for (size_t i = 0; i < planes.size(); ++i)
            QVERIFY2(planes[i] == before[i], qPrintable(planeKeys[int(i)]));
        QCOMPARE(grad, 0.0);

        // Fitting keys without one of the kernel's pointers write nothing either.
        const FilterParamSpec spec = FilterKernelRegistry::spec(kernel);
        for (const FilterParamSpec::Key &k : spec.keys()) {
            // Without a pointer it does not read, the kernel could still run and rightly write, so
            // that key is not tried.
            if (k.type != FilterParamSpec::Type::Pointer || k.name == unread)
                continue;
            // A fresh copy each time, so that exactly one pointer is missing per run.
            QVariantMap without = keys;
            without.remove(k.name);
            // Declared as 4 x 4 now, so the sizes that were too large above fit and the absent
            // pointer has to stop the kernel.
            runPlanes(kernel, 4, 4, count, without, 2);
            for (size_t i = 0; i < planes.size(); ++i)
                QVERIFY2(planes[i] == before[i], qPrintable(k.name + " " + planeKeys[int(i)]));
        }
    }
};

// A Q_OBJECT class defined in a source file needs its moc output included after it, as the last
// line does.
LV_TEST_CLASS(TstTonemapRegistry)
#include "tst_tonemapregistry.moc"
