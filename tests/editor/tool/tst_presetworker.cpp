// The worker that runs a filter chain entry by entry with its optional cache of
// stage images, the bounds put on chains from files, and the chain manager's
// reset of its steps that the preset panel asks for.
#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../kernels/KernelHarness.h"
#include "Filter3DlutWorker.h"
#include "FilterPresetWorker.h"
#include "FilterWorkerRegistry.h"

#include <memory>

using namespace KernelHarness;

namespace {

QVariantMap entry(const QString &id, const QVariantMap &parameters)
{
    return {{"id", id}, {"parameters", parameters}};
}

const QVariantMap kVignette = entry("Vignette", {{"amount", 60}, {"size", 0}, {"blendType", 0}});
const QVariantMap kSharpen = entry("Sharpen", {{"radius", 2.0}, {"threshold", 0}, {"amount", 150}});
const QVariantMap kBalance = entry("ColorBalance", {{"red1", 40}, {"blue2", -30}, {"preserve_luminosity", false}});

QVariant addressPresetworker(QImage &image)
{
    return QVariant::fromValue(static_cast<void *>(&image));
}

QImage seededPhoto(quint32 seed = 9)
{
    return randomPremultiplied(48, 32, seed)
        .convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One entry's worker, made fresh, on image.
QImage step(const QVariantMap &e, const QImage &image)
{
    QString cls;
    for (const FilterPresetTool &tool : FilterPresetWorker::tools()) {
        if (tool.id == e.value("id").toString())
            cls = tool.workerClass;
    }
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(cls));
    return runWorker(*worker, image, e.value("parameters").toMap());
}

QImage solid(QRgb pixel)
{
    return ColorFixtures::filled(48, 32, pixel);
}

} // namespace

class TstPresetWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a pointer list every entry runs in order from the input; an unknown
    // id and a step answering a null image (a colour entry without a mode) pass the
    // image on.
    void uncachedRunsTheWholeChain()
    {
        const QImage input = seededPhoto();
        const QVariantList chain{kVignette, entry("Blur", {{"radius", 9}}), kSharpen,
                                 entry("Color", {{"no", "mode"}}), kBalance};
        FilterPresetWorker worker;
        const QImage out = runWorker(worker, input, {{"filterList", chain}});
        const QImage expected = step(kBalance, step(kSharpen, step(kVignette, input)));
        QVERIFY2(firstDifference(out, expected).isEmpty(), qPrintable(firstDifference(out, expected)));
    }

    // The start index with a full pointer list: from the stage before it, else from
    // the input; each entry run rewrites its own stage image.
    void startIndex_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("firstRun");
        QTest::newRow("start 2 resumes from stage 1") << 2 << 2;
        QTest::newRow("start 1 resumes from stage 0") << 1 << 1;
        QTest::newRow("start 0 runs everything") << 0 << 0;
        QTest::newRow("start at the chain's length runs everything") << 3 << 0;
        QTest::newRow("negative start runs everything") << -1 << 0;
    }
    void startIndex()
    {
        QFETCH(int, start);
        QFETCH(int, firstRun);
        const QImage input = seededPhoto();
        const QVariantList chain{kVignette, kSharpen, kBalance};
        // Stage images that no run of this input could produce.
        const QList<QImage> markers{solid(qRgba(200, 10, 10, 255)), solid(qRgba(10, 200, 10, 255)),
                                    solid(qRgba(10, 10, 200, 255))};
        QList<QImage> stages{markers[0].copy(), markers[1].copy(), markers[2].copy()};
        FilterPresetWorker worker;
        const QImage out = runWorker(worker, input,
                                     {{"filterList", chain},
                                      {"_presetStartIndex", start},
                                      {"_presetImagePtrList", QVariantList{addressPresetworker(stages[0]), addressPresetworker(stages[1]),
                                                                           addressPresetworker(stages[2])}}});
        QImage expected = firstRun == 0 ? input : markers[firstRun - 1];
        for (int i = 0; i < 3; ++i) {
            if (i < firstRun) {
                QVERIFY2(firstDifference(stages[i], markers[i]).isEmpty(), "a stage before the start was written");
                continue;
            }
            expected = step(chain[i].toMap(), expected);
            QVERIFY2(firstDifference(stages[i], expected).isEmpty(), qPrintable(QString::number(i)));
        }
        QVERIFY(firstDifference(out, expected).isEmpty());
    }

    // A pointer list shorter than the chain, or with a null address, is not used:
    // the chain runs from the input and no stage image is touched.
    void unusablePointerListRunsUncached_data()
    {
        QTest::addColumn<bool>("withNull");
        QTest::newRow("short list") << false;
        QTest::newRow("null entry") << true;
    }
    void unusablePointerListRunsUncached()
    {
        QFETCH(bool, withNull);
        const QImage input = seededPhoto();
        const QVariantList chain{kVignette, kSharpen, kBalance};
        const QImage marker = solid(qRgba(1, 2, 3, 255));
        QImage a = marker.copy(), b = marker.copy();
        QVariantList pointers{addressPresetworker(a), addressPresetworker(b)};
        if (withNull)
            pointers << QVariant::fromValue(static_cast<void *>(nullptr));
        FilterPresetWorker worker;
        const QImage out = runWorker(worker, input,
                                     {{"filterList", chain}, {"_presetStartIndex", 2}, {"_presetImagePtrList", pointers}});
        QVERIFY(firstDifference(out, step(kBalance, step(kSharpen, step(kVignette, input)))).isEmpty());
        QVERIFY(firstDifference(a, marker).isEmpty());
        QVERIFY(firstDifference(b, marker).isEmpty());
    }

    // [Sharpen, Color with clarity]: after the sharpen entry changes (same image
    // size), the colour entry works on the new sharpened image, for this worker and
    // for the chain manager the preset panel runs.
    void cachedStagesFollowEarlierEntries()
    {
        if (!FilterWorkerRegistry::contains("FilterColorWorker"))
            QSKIP("no colour worker");
        const QImage input = seededPhoto(4);
        const QVariantMap color = entry("Color", {{"mode", "Color"}, {"clarity", 60}});
        const QVariantMap sharpenA = entry("Sharpen", {{"radius", 1.0}, {"threshold", 0}, {"amount", 80}});
        const QVariantMap sharpenB = entry("Sharpen", {{"radius", 4.0}, {"threshold", 0}, {"amount", 300}});
        const QVariantMap first{{"filterList", QVariantList{sharpenA, color}}};
        const QVariantMap second{{"filterList", QVariantList{sharpenB, color}}};

        FilterPresetWorker worker;
        runWorker(worker, input, first);
        const QImage rerun = runWorker(worker, input, second);
        FilterPresetWorker fresh;
        const QImage clean = runWorker(fresh, input, second);
        QVERIFY2(firstDifference(rerun, clean).isEmpty(), qPrintable(firstDifference(rerun, clean)));

        // The manager as the panel sets it up; the photo changing under the same
        // size is the same case.
        auto manager = [] {
            auto m = std::make_unique<Filter3DlutManagerWorker>();
            m->setResetWorkersOnRun(true);
            FilterPresetWorker::addToolWorkers(*m);
            return m;
        };
        auto used = manager();
        runWorker(*used, input, first);
        const QImage managerRerun = runWorker(*used, input, second);
        const QImage otherPhoto = runWorker(*used, seededPhoto(5), second);
        auto clean2 = manager();
        QVERIFY(firstDifference(managerRerun, runWorker(*clean2, input, second)).isEmpty());
        auto clean3 = manager();
        QVERIFY(firstDifference(otherPhoto, runWorker(*clean3, seededPhoto(5), second)).isEmpty());
    }

    // Chains from files: more than 256 entries are refused; known keys are held to
    // their tool's range, unknown ids, unknown keys and odd elements kept.
    void boundedChain()
    {
        QVariantList tooLong;
        for (int i = 0; i < 257; ++i)
            tooLong << kSharpen;
        QVariantList out{1};
        QVERIFY(!FilterPresetWorker::boundedChain(tooLong, out));
        tooLong.removeLast();
        QVERIFY(FilterPresetWorker::boundedChain(tooLong, out));
        QCOMPARE(out.size(), 256);

        const QVariantMap wild = entry("Sharpen", {{"radius", 1e12}, {"amount", -5000}, {"extra", "kept"}});
        const QVariantMap unknown = entry("Blur", {{"radius", 1e12}});
        QVERIFY(FilterPresetWorker::boundedChain({wild, unknown, QString("odd")}, out));
        QCOMPARE(out.size(), 3);
        const QVariantMap p = out[0].toMap().value("parameters").toMap();
        QVERIFY(p.value("radius").toDouble() <= 1000.0);
        QVERIFY(p.value("amount").toInt() >= -1000);
        QCOMPARE(p.value("extra").toString(), QString("kept"));
        QCOMPARE(out[1].toMap(), unknown);
        QCOMPARE(out[2].toString(), QString("odd"));
    }

    // Each tool's known keys are held to the range its panel offers.
    void toolRanges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("bounded");
        QTest::newRow("vignette amount") << "Vignette" << "amount" << QVariant(1000) << QVariant(100);
        QTest::newRow("vignette size") << "Vignette" << "size" << QVariant(-1000) << QVariant(-100);
        QTest::newRow("vignette blend type") << "Vignette" << "blendType" << QVariant(17) << QVariant(3);
        QTest::newRow("mixer") << "ChannelMixer" << "rg" << QVariant(99999) << QVariant(200);
        QTest::newRow("mixer constant") << "ChannelMixer" << "cm" << QVariant(-99999) << QVariant(-200);
        QTest::newRow("balance") << "ColorBalance" << "blue2" << QVariant(300) << QVariant(100);
        QTest::newRow("colour clarity") << "Color" << "clarity" << QVariant(500) << QVariant(100);
        QTest::newRow("colour hue") << "Color" << "hue" << QVariant(-999) << QVariant(-180);
        QTest::newRow("colour temperature") << "Color" << "temperature" << QVariant(1e9) << QVariant(15000);
        QTest::newRow("colour auto level") << "Color" << "autoLevel" << QVariant(9) << QVariant(3);
        QTest::newRow("colour in range") << "Color" << "contrast" << QVariant(-40) << QVariant(-40);
        QTest::newRow("colour mode kept") << "Color" << "mode" << QVariant("Color") << QVariant("Color");
    }
    void toolRanges()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, bounded);
        QVariantList out;
        QVERIFY(FilterPresetWorker::boundedChain({entry(id, {{key, value}})}, out));
        const QVariant got = out.value(0).toMap().value("parameters").toMap().value(key);
        QCOMPARE(got.toString(), bounded.toString());
    }
};

LV_TEST_CLASS(TstPresetWorker)
#include "tst_presetworker.moc"
