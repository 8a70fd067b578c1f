// The dehaze worker (its two cached stages, the shadow step, the testing views,
// the preset) and its panel in an editor tab.
#include "EditorTabDoubles.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyDehaze.h"
#include "EditorPropertyFactory.h"
#include "FilterDehazeWorker.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace EditorTest;

namespace {

// A hazy photo: a coloured scene lifted toward a light grey that thickens upwards.
QImage dehazePhoto(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // The haze runs from 160 in the top row down to just above 40 in the bottom one: with 90
        // rows the last gets 40 + 120 * 1 / 90 = 41 in whole numbers.
        const int haze = 40 + 120 * (h - y) / h;
        for (int x = 0; x < w; ++x) {
            // The remainders keep the scene colours below 200, 180 and 160. The seed shifts all
            // three patterns, so two seeds give different photos of the same size.
            const int r = (x * 7 + seed * 31) % 200, g = (y * 5 + x + seed) % 180, b = (x * y + seed * 3) % 160;
            // Moves a colour value toward 215 by haze / 255 of the distance. In the top row, 0
            // becomes 215 * 160 / 255 = 134. No value passes 215, so nothing overflows.
            auto lift = [haze](int c) { return c + (215 - c) * haze / 255; };
            KernelHarness::setAt(image, x, y, qRgb(lift(r), lift(g), lift(b)));
        }
    }
    return image;
}

// Kernels take their buffers as void pointers inside a parameter map, both those they read and
// those they fill. The map does not own the memory, so the buffer has to outlive the run.
QVariant dehazePointerTo(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// The registered "Dehaze" kernel, counted: one count per request (band 0).
std::atomic<int> dehazeRequests{0};
// Kernels are registered as plain functions that cannot carry state, so the wrapped one is kept in
// a global.
FilterKernelFunction dehazeRealKernel = nullptr;

// Runs once per band, on the filter threads, which is why the counter is atomic. A request split
// into three bands still counts once, because only one of them has index 0.
void dehazeCountingKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (band.value("threadIndex").toInt() == 0)
        ++dehazeRequests;
    dehazeRealKernel(req, band, runner);
}

// Swaps the counting kernel in for its own lifetime. It has to exist before the controller whose
// requests are counted, since filter threads take their copy of the registry when they are made.
struct DehazeRequestCount
{
    FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("Dehaze");
    DehazeRequestCount()
    {
        // The real function is stored before the wrapper is registered, so the wrapper has a
        // target from its first call.
        dehazeRealKernel = real.function;
        dehazeRequests = 0;
        FilterKernelRegistry::add("Dehaze", dehazeCountingKernel, real.openCl, real.spec);
    }
    ~DehazeRequestCount() { FilterKernelRegistry::add("Dehaze", real.function, real.openCl, real.spec); }
};

// The smoothing fails in its second pass once: the run ends as cancelled.
std::atomic<bool> dehazeFailSmoothing{false};
FilterKernelFunction dehazeRealNogpu = nullptr;

void dehazeFailingNogpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The flag is touched only by a band of the second smoothing pass, because the earlier
    // conditions stop the evaluation. exchange() reads and clears it in one step, so of several
    // bands running at once exactly one throws.
    if (band.value("type").toInt() == 3 && band.value("pass").toInt() == 2 && dehazeFailSmoothing.exchange(false))
        throw std::runtime_error("stopped");
    dehazeRealNogpu(req, band, runner);
}

// A stand-in for the shadow worker: records what it is given and marks pixel 0.
struct DehazeShadowCalls
{
    int calls = 0;
    QVariantMap parameters;
    bool hadController = false;
};
// Points at a local of the running test, or is null when nothing is to be recorded. It has to be
// cleared before that local goes away.
DehazeShadowCalls *dehazeShadowCalls = nullptr;

class DehazeStandInShadow : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        if (dehazeShadowCalls) {
            ++dehazeShadowCalls->calls;
            dehazeShadowCalls->parameters = parameters;
            dehazeShadowCalls->hadController = controller() != nullptr;
        }
        // The input is copied, so the mark goes into the result only and the caller's image keeps
        // its pixel 0.
        QImage out = image.copy();
        KernelHarness::setAt(out, 0, 0, qRgb(1, 2, 3));
        return out;
    }
};

// Puts the stand-in (or nothing) under the shadow worker's name for its life.
struct DehazeShadowAs
{
    const QString name = QStringLiteral("FilterHighlightShadowWorker");
    // Members are set before the constructor body runs, so the real constructor is fetched before
    // its entry is removed.
    FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(name);
    explicit DehazeShadowAs(bool standIn)
    {
        // The entry is removed in both cases. With standIn false the name stays unregistered, as
        // if there were no shadow worker.
        FilterWorkerRegistry::remove(name);
        if (standIn)
            FilterWorkerRegistry::add(name, [](const QVariant &) { return new DehazeStandInShadow; });
    }
    ~DehazeShadowAs()
    {
        FilterWorkerRegistry::remove(name);
        FilterWorkerRegistry::add(name, real);
    }
};

// Sends one run through the given worker. Passing the same worker again keeps its cached stages
// between runs, while a new worker starts without them.
WorkerHarness::Finished dehazeRun(FilterWorkerControllerHolder &holder, FilterWorker &worker, const QImage &image,
                              const QVariantMap &parameters)
{
    return WorkerHarness::process(holder, &worker, image, parameters);
}

// The values the panel sends when it is opened outside testing mode. The panel test compares
// against this whole map, so a change here has to match the panel's own defaults.
const QVariantMap kDehazeStart{{"amount", 50.0}, {"dehaze_shadow", 0.0}, {"tolerance", 40.0}};

} // namespace

class TstDehaze : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }
    // Runs after each test, also after a failed check, so testing mode never leaks into the next
    // test.
    void cleanup() { CoSettings::setTesting(false); }

    // The worker's stages are its kernels run one after another: the dark channel,
    // its smoothing at the cutoff, the airlight, the haze removal. The "Dark" view
    // shows the smoothed dark channel as grey; "Trans" the result.
    void resultIsTheChainOfKernels()
    {
        using KernelHarness::Bands;
        const QImage photo = dehazePhoto(130, 90, 1);
        const int w = photo.width(), h = photo.height();
        FilterWorkerController controller(3);
        // One byte per pixel without row padding, so pixel (x, y) is at y * w + x. The third
        // buffer holds the half-finished result between the row pass and the column pass.
        std::vector<unsigned char> dark(size_t(w * h)), smoothed(size_t(w * h)), between(size_t(w * h));
        KernelHarness::run(controller, "DehazeDarkest", Bands::Rows, photo, {{"dst", dehazePointerTo(dark.data())}});
        // The cutoff of 90 here, and the amount of 70 and tolerance of 25 below, have to equal the
        // worker's parameters further down, or the two results could not match.
        KernelHarness::run(controller, "DehazeNogpu", Bands::RowsThenColumns, photo,
                           {{"type", 3}, {"cutoff", 90}, {"src", dehazePointerTo(dark.data())},
                            {"dst", dehazePointerTo(smoothed.data())}, {"buf", dehazePointerTo(between.data())}});
        // The airlight is the brightest value of the smoothed dark channel, not of the raw one, so
        // it can only be taken once the smoothing has finished.
        const int airlight = *std::max_element(smoothed.begin(), smoothed.end());
        const QImage expected = KernelHarness::run(
            controller, "DehazeNogpu", Bands::Rows, photo,
            {{"type", 8}, {"dark", dehazePointerTo(smoothed.data())}, {"airlight", airlight}, {"amount", 70},
             {"tolerance", 25}},
            QImage(photo.size(), photo.format()));
        // Makes sure the chain changes this photo at all; otherwise a worker that returned its
        // input would pass.
        QVERIFY(expected != photo);

        FilterDehazeWorker worker;
        QVariantMap parameters{{"amount", 70.0}, {"tolerance", 25.0}, {"cutoff", 90.0}};
        // firstDifference() gives an empty text when the images are equal and otherwise says where
        // they part, which reads better in a failure than a bare mismatch.
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, photo, parameters), expected),
                 QString());
        QCOMPARE(worker.airlight(), airlight);

        CoSettings::setTesting(true);
        parameters.insert("test_mode", 1);
        const QImage darkView = KernelHarness::runWorker(worker, photo, parameters);
        for (int i = 0; i < w * h; ++i)
            QCOMPARE(KernelHarness::at(darkView, i % w, i / w), qRgb(smoothed[size_t(i)], smoothed[size_t(i)], smoothed[size_t(i)]));
        parameters.insert("test_mode", 2);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, photo, parameters), expected),
                 QString());
    }

    void presetLevels()
    {
        FilterDehazeWorker worker;
        FilterWorkerPreset *preset = worker.preset();
        QVERIFY(preset);
        QCOMPARE(preset->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(preset->levelName(i, false), QStringLiteral("%1%").arg(10 * (i + 1)));
            preset->setLevel(i);
            // The name shows the upper end of a step and the amount is its middle: index 0 is
            // "10%" with 5, index 8 is "90%" with 85. Comparing the whole map also shows that a
            // preset sets nothing but the amount.
            QCOMPARE(worker.presetActionProperty().parameters(), (QVariantMap{{"amount", 10 * i + 5}}));
        }
        // The loop left the preset at its last index, 9, so the reset has to move it back to index
        // 8.
        worker.resetPreset();
        QCOMPARE(preset->levelName(preset->level(), false), QStringLiteral("90%"));
        QCOMPARE(worker.presetActionProperty().value("amount").toInt(), 85);
    }

    // Only the shadow step reruns when only the shadows change; at 0 it does not
    // run at all. The shadow worker gets this worker's controller.
    void shadowsReuseTheDehazedImage()
    {
        DehazeShadowAs standIn(true);
        DehazeShadowCalls calls;
        dehazeShadowCalls = &calls;
        DehazeRequestCount counting;
        const QImage photo = dehazePhoto(120, 80, 2);
        FilterWorkerControllerHolder holder(3);
        FilterDehazeWorker worker;
        QVERIFY(worker.shadowWorker());

        const WorkerHarness::Finished first = dehazeRun(holder, worker, photo, kDehazeStart);
        QCOMPARE(first.result, 0);
        QCOMPARE(dehazeRequests.load(), 1);
        QCOMPARE(calls.calls, 0);

        QVariantMap shadows = kDehazeStart;
        shadows.insert("dehaze_shadow", 30.0);
        const WorkerHarness::Finished second = dehazeRun(holder, worker, photo, shadows);
        // Recording ends here. The last run below has its shadows at 0, and the record is a local
        // that must not stay reachable after the test.
        dehazeShadowCalls = nullptr;
        QCOMPARE(dehazeRequests.load(), 1);
        QCOMPARE(calls.calls, 1);
        QVERIFY(calls.hadController);
        // The shadow value goes through as shadowAlpha, with the highlights held at 0.
        QCOMPARE(calls.parameters, (QVariantMap{{"highlightAlpha", 0}, {"shadowAlpha", 30}}));
        QCOMPARE(KernelHarness::at(second.image, 0, 0), qRgb(1, 2, 3));
        QCOMPARE(second.image.copy(1, 0, 119, 80), first.image.copy(1, 0, 119, 80));

        QVariantMap stronger = kDehazeStart;
        stronger.insert("amount", 80.0);
        // A new amount needs a new haze removal, so the request count rises to 2.
        QVERIFY(dehazeRun(holder, worker, photo, stronger).image != first.image);
        QCOMPARE(dehazeRequests.load(), 2);
    }

    // Two photos of one size, one after the other without a reset (as the history
    // replays them), each get their own result.
    void eachPhotoGetsItsOwnStages()
    {
        // Size and parameters are the same for both photos, so a worker that compared only those
        // would hand photo b the stages of photo a.
        const QImage a = dehazePhoto(100, 70, 3);
        const QImage b = dehazePhoto(100, 70, 9);
        FilterWorkerControllerHolder holder(3);
        FilterDehazeWorker kept;
        const QImage onA = dehazeRun(holder, kept, a, kDehazeStart).image;
        const QImage onB = dehazeRun(holder, kept, b, kDehazeStart).image;
        FilterDehazeWorker fresh;
        QCOMPARE(KernelHarness::firstDifference(onB, dehazeRun(holder, fresh, b, kDehazeStart).image), QString());
        // The two results have to differ, or a wrongly reused stage would go unnoticed by the
        // comparison above.
        QVERIFY(onA != onB);
    }

    // A run that ends inside its first stage stores nothing: the next run computes
    // the stage afresh.
    void cancelledRunLeavesNoStage()
    {
        const QImage photo = dehazePhoto(90, 60, 4);
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("DehazeNogpu");
        dehazeRealNogpu = real.function;
        dehazeFailSmoothing = true;
        FilterKernelRegistry::add("DehazeNogpu", dehazeFailingNogpu, real.openCl, real.spec);
        // The filter threads copy the registry when they are made.
        FilterWorkerControllerHolder holder(2);
        // The real kernel goes back into the registry at once. The threads made above keep their
        // copy with the failing one, and a failed check further down cannot leave it registered
        // for other tests.
        FilterKernelRegistry::add("DehazeNogpu", real.function, real.openCl, real.spec);
        FilterDehazeWorker worker;
        const WorkerHarness::Finished failed = dehazeRun(holder, worker, photo, kDehazeStart);
        // The cleared flag proves that the smoothing really reached its second pass and threw
        // there.
        QVERIFY(!dehazeFailSmoothing);
        QCOMPARE(failed.result, 1);
        QVERIFY(failed.image.isNull());

        // The same threads still call the failing wrapper, but its flag is spent, so it passes
        // everything on to the real kernel.
        const QImage later = dehazeRun(holder, worker, photo, kDehazeStart).image;
        FilterDehazeWorker fresh;
        QCOMPARE(KernelHarness::firstDifference(later, dehazeRun(holder, fresh, photo, kDehazeStart).image), QString());
    }

    // Opening shows the starting values with the tolerance behind "more" and runs
    // once; amount 0 disables Apply.
    void panelAsAUserDrivesIt()
    {
        // Comes before the window, so that filter threads made from here on pick up the counting
        // kernel.
        DehazeRequestCount counting;
        ModeSlots modes;
        Window window;
        window.open(dehazePhoto(240, 160, 5));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("Dehaze"));
        auto *panel = qobject_cast<EditorPropertyDehaze *>(box->currentWidget());
        QVERIFY(panel);
        // Drops the parameters whose names start with an underscore, so the rest can be compared
        // exactly. keys() returns a separate list, so removing entries does not disturb the loop.
        auto sent = [&] {
            QVariantMap p = panel->lastActionProperty().parameters();
            for (const QString &key : p.keys())
                if (key.startsWith(QLatin1Char('_')))
                    p.remove(key);
            return p;
        };
        QVERIFY(LvTest::waitFor([&] { return sent() == kDehazeStart && !panel->currentImage().isNull(); }));
        QCOMPARE(panel->amountBox()->value(), 50.0);
        QCOMPARE(panel->shadowBox()->value(), 0.0);
        QCOMPARE(panel->toleranceBox()->value(), 40.0);
        QVERIFY(panel->shadowBox()->isVisible());
        QVERIFY(!panel->toleranceBox()->isVisible());
        QVERIFY(!panel->cutoffBox()->isVisible());
        // Leaves time for a surplus second run to show up in the count before it is checked.
        QTest::qWait(100);
        QCOMPARE(dehazeRequests.load(), 1);
        QVERIFY(panel->currentImage() != window.area()->qImage());

        QAbstractButton *more = panel->findChild<QAbstractButton *>(QStringLiteral("moreToggle"));
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(panel->toleranceBox()->isVisible());

        QVERIFY(panel->applyButton()->isEnabled());
        // Changing the value sends a new request a little later, so the test waits for the
        // parameters to arrive before it looks at Apply.
        panel->amountBox()->setValue(0);
        QVERIFY(LvTest::waitFor([&] { return sent().value("amount").toInt() == 0; }));
        QVERIFY(!panel->applyButton()->isEnabled());
        panel->amountBox()->setValue(20);
        QVERIFY(LvTest::waitFor([&] { return sent().value("amount").toInt() == 20; }));
        QVERIFY(panel->applyButton()->isEnabled());
        box->hidePropertyWidget();
    }

    // In testing mode the cutoff and the views appear; "Dark" shows grey.
    void panelTestingViews()
    {
        CoSettings::setTesting(true);
        ModeSlots modes;
        Window window;
        window.open(dehazePhoto(200, 120, 6));
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget(QStringLiteral("Dehaze"));
        auto *panel = qobject_cast<EditorPropertyDehaze *>(box->currentWidget());
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull(); }));
        QVERIFY(panel->cutoffBox()->isVisible());
        // The cutoff is sent in testing mode, with 100 as its start. The starting map compared in
        // the test above has no such entry.
        QCOMPARE(panel->lastActionProperty().value("cutoff").toInt(), 100);
        // The button's id is also the test_mode value it sends, so button 1 leads to test_mode 1
        // below.
        QAbstractButton *darkView = panel->testViews()->button(1);
        QVERIFY(darkView && darkView->isVisible());
        QCOMPARE(darkView->text(), QStringLiteral("Dark"));
        QTest::mouseClick(darkView, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("test_mode").toInt() == 1; }));
        QVERIFY(LvTest::waitFor([&] {
            const QImage shown = panel->currentImage();
            // Without an image the pixel is 0, whose alpha fails the check, so the wait goes on.
            // Requiring a value above 0 keeps a black picture from passing as grey.
            const QRgb p = shown.isNull() ? 0 : shown.pixel(50, 50);
            return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qAlpha(p) == 255 && qRed(p) > 0;
        }));
        box->hidePropertyWidget();
    }

    void shadowRowFollowsTheShadowWorker()
    {
        Window window;
        for (bool standIn : {false, true}) {
            // Made before the panel and destroyed after it within each pass, so the panel is
            // created with the shadow worker either missing or replaced, and the real one is back
            // before the next pass.
            DehazeShadowAs worker(standIn);
            std::unique_ptr<EditorPropertyWidget> widget(
                EditorPropertyFactory::createPropertyWidget(QStringLiteral("Dehaze"), window.area()));
            auto *panel = qobject_cast<EditorPropertyDehaze *>(widget.get());
            QVERIFY(panel);
            // The panel is never shown here, so isVisible() would be false in both passes.
            // isHidden() tells whether the row itself was hidden.
            QCOMPARE(panel->shadowBox()->isHidden(), !standIn);
        }
    }
};

LV_TEST_CLASS(TstDehaze)
#include "tst_dehaze.moc"
