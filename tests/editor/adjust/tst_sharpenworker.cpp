/*
 * Checks the sharpen worker in two ways: the parameters its preset and batch combo derive from a
 * level and an image size, and the pixels it returns when a processor runs it. The parameter tests
 * call the worker directly, with the image size set before the values are read. The pixel tests
 * share one path: a controller holder, a worker and process(), which hands back the result code,
 * the image and the progress values. Expected pixels come either from running the "Blur" kernel
 * directly or from small images worked out by hand.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "WorkerHarness.h"
#include "FilterBatchParameter.h"
#include "FilterProcessor.h"
#include "FilterSharpenWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "FilterWorkerPreset.h"

#include <QSemaphore>
#include <QSignalSpy>

namespace {

using WorkerHarness::Finished;
using WorkerHarness::process;

// Waits at the start of processImage until the test lets it go.
class GatedSharpenWorker : public FilterSharpenWorker
{
public:
    // Both semaphores start at 0. This one tells the test that processing has begun, and the next
    // holds the worker until the test answers.
    QSemaphore started;
    QSemaphore go;
    // Blocks until go is released, so a test using this class must release it once per run or the
    // run never ends. The wait has to happen on another thread than the one that releases.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        started.release();
        go.acquire();
        return FilterSharpenWorker::processImage(image, parameters, progressStart, progressEnd);
    }
};

class TstSharpenWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The radius grows with the shorter side: factor x side / 960, truncated to one
    // decimal, at least 0.1 below 960 pixels.
    void presetLevels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("amount");
        // The level -2 is a marker for this table and is not passed to the preset. The row expects
        // the same values as level 2 on the turned photo below, which pins the starting level.
        QTest::newRow("default level on 4000 x 3000") << QSize(4000, 3000) << -2 << 9.3f << 0 << 42;
        QTest::newRow("level 2 on 3000 x 4000") << QSize(3000, 4000) << 2 << 9.3f << 0 << 42;
        // The shorter side counts: 960 gives 1.0, where the longer side of 2000 would give about
        // 2.
        QTest::newRow("level 0 on 960 x 2000") << QSize(960, 2000) << 0 << 1.0f << 0 << 42;
        // 50 / 960 is 0.05, which truncates to 0.0 and is then raised to the minimum of 0.1.
        QTest::newRow("level 0 on 50 x 50") << QSize(50, 50) << 0 << 0.1f << 0 << 42;
        QTest::newRow("level 1 on 50 x 50") << QSize(50, 50) << 1 << 0.1f << 0 << 42;
        QTest::newRow("level 2 on 50 x 50") << QSize(50, 50) << 2 << 0.1f << 0 << 42;
        QTest::newRow("level 3 on 50 x 50") << QSize(50, 50) << 3 << 0.2f << 0 << 68;
        // With the factor 4.5, 500 x 4.5 / 960 = 2.34, cut to 2.3.
        QTest::newRow("level 4 on 500 x 800") << QSize(500, 800) << 4 << 2.3f << 0 << 73;
        QTest::newRow("level 5 on 1200 x 1200") << QSize(1200, 1200) << 5 << 6.8f << 6 << 83;
        QTest::newRow("level 6 on 1920 x 1080") << QSize(1920, 1080) << 6 << 7.8f << 10 << 100;
        QTest::newRow("level -1 reads as level 0") << QSize(1920, 1080) << -1 << 1.1f << 0 << 42;
        QTest::newRow("level 9 reads as level 0") << QSize(1920, 1080) << 9 << 1.1f << 0 << 42;
    }
    void presetLevels()
    {
        QFETCH(QSize, size);
        QFETCH(int, level);
        QFETCH(float, radius);
        QFETCH(int, threshold);
        QFETCH(int, amount);
        FilterSharpenWorker worker;
        QVERIFY(worker.preset());
        QCOMPARE(worker.preset()->count(), 7);
        // Levels count from 0 but their names count from 1, so level 6 is shown as "7".
        QCOMPARE(worker.preset()->levelName(0, false), QStringLiteral("1"));
        QCOMPARE(worker.preset()->levelName(6, true), QStringLiteral("7"));
        worker.setPresetImageSize(size);
        // Leaves the preset untouched for the default row. The marker can't be -1, because that
        // value is itself tested as an out of range level.
        if (level != -2)
            worker.preset()->setLevel(level);
        const ActionProperty p = worker.presetActionProperty();
        // The stored type is checked on its own because toFloat() would also convert a double and
        // hide a change of type.
        QCOMPARE(p.parameters().value("radius").userType(), int(QMetaType::Float));
        QCOMPARE(p.parameters().value("radius").toFloat(), radius);
        QCOMPARE(p.parameters().value("threshold").toInt(), threshold);
        QCOMPARE(p.parameters().value("amount").toInt(), amount);
        QVERIFY(p.actionName().isEmpty());
    }

    void batchComboSelectsALevel()
    {
        FilterSharpenWorker worker;
        const QList<FilterBatchParameter *> list = worker.createBatchParameterList();
        QCOMPARE(list.size(), 1);
        auto *combo = dynamic_cast<FilterBatchComboParameter *>(list.first());
        QVERIFY(combo);
        QCOMPARE(combo->name(), QStringLiteral("amount"));
        const QList<FilterBatchComboParameter::Entry> entries = combo->valueList();
        // One unnamed entry with value 0 comes before the seven levels, so a level's combo value
        // is one higher than its index.
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries[0], FilterBatchComboParameter::Entry(QString(), 0));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(entries[i + 1], FilterBatchComboParameter::Entry(QString::number(i + 1), i + 1));
        QCOMPARE(combo->index(), 0);

        worker.setPresetImageSize(QSize(1920, 1080));
        // Value 5 means level 4, hence the amount 73 as in the level table. The radius 5.06
        // becomes 5.0; rounding instead of truncating would give 5.1.
        combo->setValue(5);
        ActionProperty p = worker.actionPropertyFromBatchParameter(list);
        QCOMPARE(p.parameters().value("radius").toFloat(), 5.0f); // 1080 x 4.5 / 960 = 5.06
        QCOMPARE(p.parameters().value("amount").toInt(), 73);
        // Entry 0 gives level 0's values.
        combo->setValue(0);
        p = worker.actionPropertyFromBatchParameter(list);
        QCOMPARE(p.parameters().value("radius").toFloat(), 1.1f);
        QCOMPARE(p.parameters().value("amount").toInt(), 42);
        // The list holds plain pointers that the test deletes itself, after the last use of combo,
        // which points into it.
        qDeleteAll(list);
    }

    // Processor, controller, two band passes of "Blur" with "sharpen", result.
    void sharpensThroughAProcessor()
    {
        const QImage src = KernelHarness::randomPremultiplied(301, 211, 42);
        const QVariantMap parameters{{"radius", 2.5f}, {"threshold", 4}, {"amount", 120}};
        FilterWorkerControllerHolder holder(4);
        FilterSharpenWorker worker;
        const Finished f = process(holder, &worker, src, parameters, 0, 10, 90);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.image.size(), src.size());
        QCOMPARE(f.image.format(), QImage::Format_ARGB32_Premultiplied);

        // The reference run uses a controller built with 2 while the holder is built with 4, so a
        // result that depends on that number would show up as a difference.
        FilterWorkerController direct(2);
        const QImage expected =
            KernelHarness::run(direct, "Blur", FilterParamSpec::Bands::RowsThenColumns, src,
                               {{"radius", 2.5f}, {"sharpen", true}, {"threshold", 4}, {"amount", 120}});
        QVERIFY2(KernelHarness::firstDifference(f.image, expected).isEmpty(),
                 qPrintable(KernelHarness::firstDifference(f.image, expected)));
        // Guards against both runs agreeing only because neither changed the image.
        QVERIFY(f.image != src);

        // Rows over 10..50, then columns over 50..90.
        QVERIFY(!f.progress.isEmpty());
        bool inColumns = false;
        bool sawRows = false;
        // Once a value above 50 is seen, any later value of 50 or less fails: 10, 30, 50, 70, 90
        // passes, while 10, 70, 40 stops at 40. The value 50 still counts as rows, and 10 alone
        // does not prove that the row pass reported anything.
        for (int v : f.progress) {
            QVERIFY2(v >= 10 && v <= 90, qPrintable(QString::number(v)));
            if (v > 50)
                inColumns = true;
            else if (inColumns)
                QFAIL(qPrintable(QStringLiteral("row progress %1 after column progress").arg(v)));
            else if (v > 10)
                sawRows = true;
        }
        QVERIFY(sawRows);
        QVERIFY(inColumns);
    }

    void otherSourceFormatsAndBoundedParameters()
    {
        FilterWorkerControllerHolder holder(2);
        FilterSharpenWorker worker;
        QImage rgb(40, 30, QImage::Format_RGB888);
        rgb.fill(qRgb(90, 140, 30));
        // A flat image stays flat whatever the amount; parameters from a damaged
        // file are bounded, not trusted.
        const Finished flat = process(holder, &worker, rgb, {{"radius", 1e9}, {"threshold", -5}, {"amount", 200}}, 0, 0,
                                      100);
        QCOMPARE(flat.result, 0);
        QCOMPARE(flat.image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(flat.image, rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Only the size is checked here: a radius that is not a number and an amount that is not
        // numeric must still yield a whole image.
        const Finished nan = process(holder, &worker, rgb, {{"radius", qQNaN()}, {"amount", "lots"}}, 0, 0, 100);
        QCOMPARE(nan.image.size(), rgb.size());
    }

    // A fully transparent pixel among opaque ones keeps alpha and colour 0.
    void transparentPixelStaysTransparent()
    {
        QImage src = KernelHarness::randomPremultiplied(21, 17, 5);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                // Halving keeps the channels at 127 or less, and alpha 255 makes every pixel
                // opaque before one is cleared.
                const QRgb p = src.pixel(x, y);
                src.setPixel(x, y, qRgba(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2, 255));
            }
        // The centre of the 21 x 17 image, so opaque neighbours surround it and a plain blur would
        // give it some alpha.
        src.setPixel(10, 8, 0);
        FilterWorkerControllerHolder holder(2);
        FilterSharpenWorker worker;
        const Finished f = process(holder, &worker, src, {{"radius", 3.0f}, {"threshold", 0}, {"amount", 200}});
        QCOMPARE(f.image.pixel(10, 8), 0u);
        QVERIFY(f.image != src);
    }

    // Columns 30 and 225 meeting at x = 8 with radius 2 (weights 3, 2, 1): the two
    // columns at the seam are 65 from their blur, the next ones 21.7. Threshold 128
    // sharpens only the seam; threshold 0 sharpens both.
    void thresholdSharpensOnlyFarChannels_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QVector<int>>("row");
        // x = 5 .. 10
        QTest::newRow("threshold 128") << 128 << QVector<int>{30, 30, 0, 255, 225, 225};
        // At x = 7 the blur is 30 + 195 x 3 / 9 = 95, so 30 - 65 is clamped to 0, and at x = 8 225
        // + 65 is clamped to 255. At x = 6 the blur is 51.7, giving 30 - 21.7 = 8. x = 5 and x =
        // 10 are out of reach of the seam.
        QTest::newRow("threshold 0") << 0 << QVector<int>{30, 8, 0, 255, 246, 225};
    }
    // Threshold 128 still lets a distance of 65 through, so it is not compared with the plain
    // distance. Doubling fits the expected rows: 130 passes and 43 does not.
    void thresholdSharpensOnlyFarChannels()
    {
        QFETCH(int, threshold);
        QFETCH(QVector<int>, row);
        QImage src(16, 6, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const int v = x < 8 ? 30 : 225;
                src.setPixel(x, y, qRgba(v, v, v, 255));
            }
        FilterWorkerControllerHolder holder(2);
        FilterSharpenWorker worker;
        const Finished f =
            process(holder, &worker, src, {{"radius", 2.0f}, {"threshold", threshold}, {"amount", 100}});
        for (int y = 0; y < src.height(); ++y)
            for (int i = 0; i < row.size(); ++i) {
                const QRgb p = f.image.pixel(5 + i, y);
                // One step of tolerance covers rounding, as 225 + 21.7 may end as 246 or 247.
                QVERIFY2(qAbs(qRed(p) - row[i]) <= 1 && qAlpha(p) == 255,
                         qPrintable(QStringLiteral("x %1 y %2: %3").arg(5 + i).arg(y).arg(qRed(p))));
            }
    }

    void cancelGivesANullImage()
    {
        FilterWorkerControllerHolder holder(2);
        GatedSharpenWorker worker;
        const QImage src = KernelHarness::randomPremultiplied(200, 150, 7);
        const Finished f = process(holder, &worker, src, {{"radius", 3.0f}, {"amount", 100}}, 1, 0, 100,
                                   [&](FilterProcessor &processor) {
                                       // The order matters: wait until processing has begun,
                                       // cancel, then open the gate. Opening it before the cancel
                                       // could let the worker finish first and return a normal
                                       // image.
                                       worker.started.acquire();
                                       processor.cancel();
                                       worker.go.release();
                                   });
        QCOMPARE(f.result, 1);
        QVERIFY(f.image.isNull());
    }
};

} // namespace

// The class with Q_OBJECT is declared in this source file, so its moc output is included below,
// after the full declaration; without it the meta-object code would be undefined at link time.
LV_TEST_CLASS(TstSharpenWorker)
#include "tst_sharpenworker.moc"
