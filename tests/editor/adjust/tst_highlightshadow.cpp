// The highlights and shadows worker (mask radius, presets, the cached mask, the
// white and black step) and its panel in an editor tab.
#include "EditorTabDoubles.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyHighlightShadow.h"
#include "FilterHighlightShadowWorker.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <atomic>
#include <memory>

using namespace EditorTest;

namespace {

// A photo with dark and bright areas, so that both amounts change pixels.
QImage tonalPhoto(int w, int h, int seed)
{
    // The red ramp wraps at 256 and shifts by 19 every eight rows and by 37 per seed. At x 0, y 0
    // with seed 1, v is 37 and the pixel is 37, 28, 218; at y 8, v is 56. All pixels are opaque,
    // so they are valid premultiplied values. qMax keeps a one-pixel-wide photo from dividing by
    // zero.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * 255 / qMax(1, w - 1) + seed * 37 + (y / 8) * 19) % 256;
            KernelHarness::setAt(image, x, y, qRgb(v, (v * 3 / 4 + seed) % 256, 255 - v));
        }
    return image;
}

// Atomic, because kernels may be called from several worker threads at the same time.
std::atomic<int> whiteBlackRuns{0};

// Takes the place of the WhiteBlack kernel in the registry and needs its exact signature. It
// counts the call and leaves the pixels alone.
void countWhiteBlack(FilterThreadWorkerReq *, const QVariantMap &, FilterThreadWorker *)
{
    ++whiteBlackRuns;
}

// The holder and worker come from the caller, so a test can run the same worker again with
// whatever it has cached. The whole outcome is returned, since the cache test also reads the
// result code and the progress values.
WorkerHarness::Finished runOn(FilterWorkerControllerHolder &holder, FilterWorker &worker, const QImage &image,
                              const QVariantMap &parameters)
{
    return WorkerHarness::process(holder, &worker, image, parameters);
}

} // namespace

class TstHighlightShadow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void maskRadius_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        // At amount 50 these radii agree with the shorter side divided by 144 and rounded down:
        // 4000 / 144 is 27.8 and gives 27, 144 gives 1 and 143 gives 0. The longer side plays no
        // part, whichever of width and height it is.
        QTest::newRow("6000 x 4000") << QSize(6000, 4000) << 27;
        QTest::newRow("shorter side 144") << QSize(144, 900) << 1;
        QTest::newRow("shorter side 143") << QSize(500, 143) << 0;
    }
    void maskRadius()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QCOMPARE(FilterHighlightShadowWorker::maskRadius(size, 50), radius);
    }

    // The worker's result is its kernels run one after another, each into an
    // image of its own: the mask, its blur rows then columns at the mask radius,
    // the lightness step over the blurred mask, then the white and black step.
    void resultIsTheChainOfKernels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("blurAmount");
        // The sizes are chosen by their shorter side: 500 at amount 70 gives radius 4, 150 at 50
        // gives 1, and 100 at 50 gives 0, where the blur has nothing to spread.
        QTest::newRow("radius 4") << QSize(720, 500) << 70;
        QTest::newRow("radius 1") << QSize(230, 150) << 50;
        QTest::newRow("radius 0") << QSize(200, 100) << 50;
    }
    void resultIsTheChainOfKernels()
    {
        using KernelHarness::Bands;
        QFETCH(QSize, size);
        QFETCH(int, blurAmount);
        QImage photo = tonalPhoto(size.width(), size.height(), 5);
        // Some pixels not opaque, which take the lightness step's own path.
        for (int x = 0; x < size.width(); x += 7)
            KernelHarness::setAt(photo, x, 3, qPremultiply(qRgba(200, 120, 40, 90 + x % 150)));
        const QVariantMap parameters{{"shadowAlpha", 90},   {"highlightAlpha", 40}, {"blurAmount", blurAmount},
                                     {"whiteAmount", 15},   {"blackAmount", -10},   {"shadowGamma", 1.7},
                                     {"highlightGamma", 2.4}};
        FilterWorkerController controller(3);
        const QImage mask = KernelHarness::run(controller, "HighlightShadowMask", Bands::Rows, photo, {});
        // The radius comes from the worker's own function, so this test checks the order and
        // wiring of the steps, while maskRadius() checks the numbers.
        const int radius = FilterHighlightShadowWorker::maskRadius(size, blurAmount);
        // The blur writes into an image with the size and format of the mask, and leaves the mask
        // itself unchanged.
        const QImage blurred = KernelHarness::run(controller, "BlurGray", Bands::RowsThenColumns, mask,
                                                  {{"radius", radius}}, QImage(size, mask.format()));
        const QImage lightness = KernelHarness::run(
            controller, "HighlightShadow", Bands::Rows, photo,
            {{"pattern", QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&blurred)))},
             {"shadowAlpha", 90}, {"highlightAlpha", 40}, {"shadowGamma", 1.7}, {"highlightGamma", 2.4}});
        // The white and black step works on the result of the lightness step, not on the photo.
        // Swapping the two would give other pixels.
        const QImage expected = KernelHarness::run(controller, "WhiteBlack", Bands::Rows, lightness,
                                                   {{"whiteAmount", 15}, {"blackAmount", -10}});
        // A chain that changes nothing would make the comparison below worthless, so it is ruled
        // out first.
        QVERIFY(expected != photo);
        FilterHighlightShadowWorker worker;
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, photo, parameters), expected),
                 QString());
    }

    // The basic mode asks the registry with the preset mode as argument; the
    // preset sets only the amount of its mode.
    void presetModes_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<int>("shadow");
        QTest::newRow("highlight") << QVariant(2) << 50 << 0;
        QTest::newRow("shadow") << QVariant(1) << 0 << 50;
        // An invalid variant converts to 0, so the worker has to report mode 0. That mode behaves
        // like the shadow preset: highlight 0 and shadow 50.
        QTest::newRow("no argument") << QVariant() << 0 << 50;
    }
    void presetModes()
    {
        QFETCH(QVariant, argument);
        QFETCH(int, highlight);
        QFETCH(int, shadow);
        // The caller owns what the registry creates, hence the unique_ptr. The dynamic_cast then
        // checks that the name leads to the right class.
        std::unique_ptr<FilterWorker> made(
            FilterWorkerRegistry::create(QStringLiteral("FilterHighlightShadowWorker"), argument));
        auto *worker = dynamic_cast<FilterHighlightShadowWorker *>(made.get());
        QVERIFY(worker);
        QCOMPARE(int(worker->presetMode()), argument.toInt());
        const QVariantMap p = worker->presetActionProperty().parameters();
        // The whole map is compared, so an extra key in the preset fails the test just as a wrong
        // amount does.
        QCOMPARE(p, (QVariantMap{{"highlightAlpha", highlight}, {"shadowAlpha", shadow}}));
    }

    // The top preset level keeps its second pass through the bounds every action
    // passes.
    void topPresetKeepsItsSecondPass()
    {
        const QImage photo = tonalPhoto(160, 120, 1);
        FilterWorkerControllerHolder holder(3);
        FilterHighlightShadowWorker worker;
        worker.setPresetMode(FilterHighlightShadowWorker::PresetShadow);
        // Level 5 gives a shadow amount of 150, which is above 100 and therefore needs the second
        // pass.
        worker.preset()->setLevel(5);
        const QVariantMap top = worker.presetActionProperty().parameters();
        QCOMPARE(top.value("shadowAlpha").toInt(), 150);
        // The same values run twice, once through the processor with its bounds and once on the
        // worker directly. If the bounds cut 150 down to 100, the two pictures would differ.
        const QImage bounded = runOn(holder, worker, photo, top).image;
        const QImage direct = KernelHarness::runWorker(worker, photo, top);
        QCOMPARE(KernelHarness::firstDifference(bounded, direct), QString());
        // 150 must also look different from 100, otherwise a lost second pass could go unnoticed.
        QVERIFY(bounded != runOn(holder, worker, photo, {{"highlightAlpha", 0}, {"shadowAlpha", 100}}).image);
    }

    // A second run that changes only the whites starts after the mask and its blur
    // and gives what a fresh worker gives; a second picture of the same size gets
    // its own mask.
    void cachedMaskFollowsThePicture()
    {
        // Both pictures have the same size and differ only in their seed, so a cache that went by
        // size alone would hand the first picture's mask to the second.
        const QImage first = tonalPhoto(300, 200, 2);
        const QImage second = tonalPhoto(300, 200, 9);
        const QVariantMap plain{{"shadowAlpha", 80}, {"highlightAlpha", 60}};
        QVariantMap whites = plain;
        whites.insert("whiteAmount", 40);
        FilterWorkerControllerHolder holder(3);
        FilterHighlightShadowWorker kept;

        const WorkerHarness::Finished run1 = runOn(holder, kept, first, plain);
        QCOMPARE(run1.result, 0);
        QVERIFY(!run1.progress.isEmpty());
        // Progress of 66 marks the end of the mask and its blur. A full run reports a first value
        // below it, while a run that reuses the mask starts at 66 or above.
        QVERIFY(run1.progress.first() < 66);
        const WorkerHarness::Finished run2 = runOn(holder, kept, first, whites);
        QVERIFY(!run2.progress.isEmpty());
        QVERIFY2(run2.progress.first() >= 66, qPrintable(QString::number(run2.progress.first())));
        FilterHighlightShadowWorker fresh;
        // Starting late must not change the result, so the picture is compared with that of a
        // worker that has nothing cached.
        QCOMPARE(KernelHarness::firstDifference(run2.image, runOn(holder, fresh, first, whites).image), QString());
        QVERIFY(run2.image != run1.image);

        // The kept worker still holds the first picture's mask here. If it reused that mask, the
        // result would differ from fresh2's.
        const QImage other = runOn(holder, kept, second, plain).image;
        FilterHighlightShadowWorker fresh2;
        QCOMPARE(KernelHarness::firstDifference(other, runOn(holder, fresh2, second, plain).image), QString());
    }

    // Whites and blacks at 0 leave the white and black step out.
    void whiteBlackOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("whites");
        QTest::addColumn<int>("blacks");
        QTest::addColumn<bool>("runs");
        QTest::newRow("both 0") << 0 << 0 << false;
        QTest::newRow("whites") << 30 << 0 << true;
        QTest::newRow("blacks") << 0 << -20 << true;
    }
    void whiteBlackOnlyWhenAsked()
    {
        QFETCH(int, whites);
        QFETCH(int, blacks);
        QFETCH(bool, runs);
        // The real entry is copied before it is replaced, as its function, OpenCL setting and spec
        // are all needed to put it back.
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("WhiteBlack");
        QVERIFY(real.function);
        // The same name and spec are kept, with OpenCL off, so that the step goes through the
        // counting function.
        FilterKernelRegistry::add("WhiteBlack", countWhiteBlack, false, real.spec);
        // The counter is shared by all rows of the test and has to start at 0 for each.
        whiteBlackRuns = 0;
        {
            // The block ends the holder and the worker before the real kernel is put back, so no
            // run of theirs overlaps the change.
            FilterWorkerControllerHolder holder(2);
            FilterHighlightShadowWorker worker;
            runOn(holder, worker, tonalPhoto(64, 48, 3), {{"whiteAmount", whites}, {"blackAmount", blacks}});
        }
        // The kernel is restored before the result is checked. A failing QCOMPARE returns at once,
        // and the counting function would then stay in the registry for later tests.
        FilterKernelRegistry::add("WhiteBlack", real.function, real.openCl, real.spec);
        // The check is for more than 0 and not for an exact count, since a kernel may be called
        // several times for one picture.
        QCOMPARE(whiteBlackRuns > 0, runs);
    }

    // The panel opens with its values, shows the radius behind "more" and the
    // gammas only in testing mode, yet sends the gammas every time.
    void panelHidesTheGammas()
    {
        ModeSlots modes;
        Window window;
        window.open(tonalPhoto(240, 160, 4));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("HighlightShadow"));
        auto *panel = qobject_cast<EditorPropertyHighlightShadow *>(box->currentWidget());
        QVERIFY(panel);
        using P = EditorPropertyHighlightShadow;
        // These are the values the panel must send on opening. The map includes the radius and
        // both gammas although their boxes are hidden.
        const QVariantMap start{{"shadowAlpha", 50}, {"highlightAlpha", 50}, {"blackAmount", 0}, {"whiteAmount", 0},
                                {"shadowGamma", 2}, {"highlightGamma", 3}, {"blurAmount", 50}};
        // Keys that begin with an underscore are dropped before comparing. keys() returns a list
        // of its own, so removing entries from the map inside the loop does not disturb it.
        auto sentParameters = [&] {
            QVariantMap p = panel->lastActionProperty().parameters();
            for (const QString &key : p.keys())
                if (key.startsWith(QLatin1Char('_')))
                    p.remove(key);
            return p;
        };
        QVERIFY(LvTest::waitFor([&] { return sentParameters() == start && !panel->currentImage().isNull(); }));
        for (P::Box b : {P::Radius, P::ShadowGamma, P::HighlightGamma})
            QVERIFY(!panel->box(b)->isVisible());

        // The first half of the test needs testing mode off. If another test had left it on, the
        // gamma checks below would fail for the wrong reason.
        QVERIFY(!CoSettings::isTesting());
        QAbstractButton *more = panel->findChild<QAbstractButton *>(QStringLiteral("moreToggle"));
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(panel->box(P::Radius)->isVisible());
        QVERIFY(!panel->box(P::ShadowGamma)->isVisible());
        QVERIFY(!panel->box(P::HighlightGamma)->isVisible());

        // One changed value must leave the rest as it was: the comparison is with the full start
        // map where only whiteAmount becomes 25, so the hidden gammas are checked again.
        panel->box(P::Whites)->setValue(25);
        QVariantMap changed = start;
        changed.insert("whiteAmount", 25);
        QVERIFY(LvTest::waitFor([&] { return sentParameters() == changed; }));

        CoSettings::setTesting(true);
        // The section is open at this point. The first click closes it and the second opens it
        // again, which makes the panel decide anew which boxes to show, now with testing mode on.
        QTest::mouseClick(more, Qt::LeftButton);
        QTest::mouseClick(more, Qt::LeftButton);
        // The visibility is stored first and checked only after testing mode is off again. A
        // failing QVERIFY returns at once, and this class has no cleanup() to switch the mode
        // back.
        const bool gammasShown = panel->box(P::ShadowGamma)->isVisible() && panel->box(P::HighlightGamma)->isVisible();
        CoSettings::setTesting(false);
        QVERIFY(gammasShown);
        box->hidePropertyWidget();
    }
};

LV_TEST_CLASS(TstHighlightShadow)
#include "tst_highlightshadow.moc"
