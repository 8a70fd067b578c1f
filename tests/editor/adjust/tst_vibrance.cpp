// The vibrance worker: its levels, and the kernel run with the amount alone.
#include "../kernels/KernelHarness.h"
#include "FilterVibranceWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "LvTest.h"

#include <memory>

class TstVibrance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levels()
    {
        FilterVibranceWorker worker;
        FilterWorkerPreset *preset = worker.preset();
        QVERIFY(preset);
        QCOMPARE(preset->count(), 10);
        for (int i = 0; i < 10; ++i) {
            // The flag adds the percent sign: level 0 reads 10 or 10%, and level 9 reads 100 or
            // 100%.
            QCOMPARE(preset->levelName(i, false), QString::number(10 * (i + 1)));
            QCOMPARE(preset->levelName(i, true), QStringLiteral("%1%").arg(10 * (i + 1)));
            QVERIFY(!preset->hasSeparator(i));
        }
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(worker.presetActionProperty().parameters(), (QVariantMap{{"amount", 60}}));
    }

    // The quick menu's worker is found by its class name.
    void registered()
    {
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterVibranceWorker")));
        // The cast gives null both for a missing worker and for one of another class, so one check
        // covers both.
        QVERIFY(dynamic_cast<FilterVibranceWorker *>(worker.get()));
    }

    void amounts()
    {
        const QImage photo = KernelHarness::randomPremultiplied(40, 30, 12);
        FilterVibranceWorker worker;
        const QImage unchanged = KernelHarness::runWorker(worker, photo, {});
        QCOMPARE(KernelHarness::firstDifference(unchanged, photo), QString());
        // Without an amount the pixels stay equal, yet the result is a separate image and not the
        // input handed back.
        QVERIFY(unchanged.cacheKey() != photo.cacheKey());

        FilterWorkerController controller(3);
        const QImage expected = KernelHarness::run(controller, "Vibrance", FilterParamSpec::Bands::Rows, photo,
                                                   {{"amount", 60}});
        // Makes sure that 60 has a visible effect; otherwise a worker that ignores the amount
        // would pass the comparison below.
        QVERIFY(expected != photo);
        const QImage out = KernelHarness::runWorker(worker, photo, {{"amount", 60}});
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }
};

LV_TEST_CLASS(TstVibrance)
#include "tst_vibrance.moc"
