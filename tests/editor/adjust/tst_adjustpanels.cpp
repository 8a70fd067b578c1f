// The sharpen, blur, bloom and vignette panels in an editor tab, opened by their
// tool ids through the property box: starting values, previews, presets, cancel
// and apply.
#include "EditorTabDoubles.h"
#include "WorkerHarness.h"

#include "CoSliderBox.h"
#include "EditorPropertyBloom.h"
#include "EditorPropertyBlur.h"
#include "EditorPropertyBox.h"
#include "EditorPropertySharpen.h"
#include "EditorPropertyVignette.h"
#include "FilterBlurWorker.h"
#include "FilterProcessor.h"
#include "FilterSharpenWorker.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"
#include "../kernels/KernelHarness.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QRadioButton>
#include <QSemaphore>

#include <atomic>

using namespace EditorTest;

namespace {

// Runs of the blur and denoise stand-ins, held at the gate while it is closed.
struct Gate
{
    // Starts with no permits, so a held run waits for a release() from the test; each release()
    // lets one held call through.
    QSemaphore open;
    // Atomic, like the two counters, because a held run blocks inside the worker while the test
    // goes on polling and switching these values.
    std::atomic<bool> closed{false};
    std::atomic<int> blurRuns{0};
    std::atomic<int> denoiseRuns{0};
    // Parameters of the latest denoise call. The map has no lock, so read it only after the run
    // has shown its result, as lastRunHas makes sure.
    QVariantMap denoiseParameters;

    void wait()
    {
        // The flag is read once on entry, so clearing it later does not free a call that already
        // waits: that takes a permit. After ten seconds the call goes on without one, so a test
        // that failed before its release cannot hang.
        if (closed)
            open.tryAcquire(1, 10000);
    }
};
// The registry creates the workers through plain functions that know nothing of the test, so they
// find the gate through this pointer. GatedWorkers must have set it before either of them runs.
Gate *gate = nullptr;

// Gives the real blur result, so previews stay true, but lets the test count the runs and hold
// them midway.
class GatedBlurWorker : public FilterBlurWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        // Counted before the wait: a test that sees the count rise knows that the run is inside
        // the worker and can be cancelled there.
        ++gate->blurRuns;
        gate->wait();
        return FilterBlurWorker::processImage(image, parameters, from, to);
    }
};

// Stands in for the noise-reduction worker of the median and bilateral modes.
class DenoiseStandIn : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++gate->denoiseRuns;
        gate->denoiseParameters = parameters;
        gate->wait();
        // Inverts a copy, so the input stays untouched and the result is easy to tell from a blur.
        // The row range is ignored.
        QImage out = image.copy();
        out.invertPixels();
        return out;
    }
};

// Replaces the blur worker by its gated form and enters the denoise stand-in, for
// the life of the object.
struct GatedWorkers
{
    explicit GatedWorkers(bool withDenoise)
    {
        // Comes before the registrations, since both replacement workers use the pointer without a
        // check.
        gate = &state;
        // The real noise-reduction worker is out of the registry meanwhile.
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        FilterWorkerRegistry::remove(QStringLiteral("FilterBlurWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterBlurWorker"),
                                  [](const QVariant &) -> FilterWorker * { return new GatedBlurWorker; });
        if (withDenoise)
            FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"),
                                      [](const QVariant &) -> FilterWorker * { return new DenoiseStandIn; });
    }
    ~GatedWorkers()
    {
        // Both steps are needed: the flag lets later calls pass, the permits free those already
        // waiting.
        state.closed = false;
        state.open.release(100);
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        // Empty if no denoise worker was registered at the start; then the registry is left
        // without one again.
        if (realDenoise)
            FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"), realDenoise);
        FilterWorkerRegistry::remove(QStringLiteral("FilterBlurWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterBlurWorker"),
                                  [](const QVariant &) -> FilterWorker * { return new FilterBlurWorker; });
    }
    // Member initialisers run before the constructor's body, so this fetches the real constructor
    // before the body removes its entry. Moved into the body after the removal, it would find
    // nothing to restore.
    const FilterWorkerRegistry::Constructor realDenoise =
        FilterWorkerRegistry::constructor(QStringLiteral("FilterDenoiseWorker"));
    Gate state;
};

// One editor window with a photo opened in it, built anew by each test, so history steps and panel
// values do not carry over from one to the next.
struct Editor
{
    explicit Editor(const QImage &photo = picture(120))
    {
        window.open(photo);
    }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // Returns null when the box shows no widget of the type asked for. The panel may still lack
    // its first preview, so wait with previewed or lastRunHas before relying on its values.
    template <class Tool>
    Tool *open(const QString &id)
    {
        box()->showPropertyWidget(id);
        return qobject_cast<Tool *>(box()->currentWidget());
    }
    // Declared before the window, so it is built first and destroyed last.
    ModeSlots modes;
    Window window;
};

// Good for the first preview only: later the image is already there and this returns at once. Use
// lastRunHas after a change.
bool previewed(EditorPropertyWidget *widget)
{
    return LvTest::waitFor([&] { return !widget->currentImage().isNull(); });
}

// Waits for the result of the run whose parameter key has value.
bool lastRunHas(EditorPropertyWidget *widget, const QString &key, const QVariant &value)
{
    // Returns at once if the last run already had this value, so wait for a key that the change
    // has really altered.
    return LvTest::waitFor([&] { return widget->lastActionProperty().parameters().value(key) == value; });
}

// The preset button's menu: its level entries and which are ticked.
QList<QAction *> presetEntries(EditorAdjustWidget *widget)
{
    // The click leaves the menu open, so each caller ends with closeMenu. Fetch the entries again
    // after a change of values, to read the new ticks.
    widget->presetButton()->click();
    QMenu *menu = widget->presetMenu();
    if (!menu)
        return {};
    QList<QAction *> entries;
    // Separators are skipped so that positions count levels alone: at(0) is the first level
    // wherever the lines are drawn.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a;
    return entries;
}

QStringList ticked(const QList<QAction *> &entries)
{
    QStringList names;
    for (QAction *a : entries)
        if (a->isChecked())
            names << a->text();
    return names;
}

void closeMenu(EditorAdjustWidget *widget)
{
    if (QMenu *menu = widget->presetMenu())
        menu->hide();
    // Handles the events still pending from the hidden menu before the test goes on.
    QCoreApplication::processEvents();
}

class TstAdjustPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests compare menu entries and action names with translated texts, so these must be
    // loaded first; if that fails, no test runs.
    void initTestCase() { QVERIFY(loadTexts()); }

    // Opens at preset level "3" for the photo, previews on the full-size photo,
    // offers the seven levels and applies the preview as one history step.
    void sharpenPanel()
    {
        const QImage photo = KernelHarness::randomPremultiplied(1920, 1080, 17);
        Editor e(photo);
        auto *sharpen = e.open<EditorPropertySharpen>(QStringLiteral("Sharpen"));
        QVERIFY(sharpen);
        QVERIFY(previewed(sharpen));
        // The radius is cut to one decimal, not rounded: 3.375 gives 3.3, and further down 5.0625
        // gives 5.0.
        QCOMPARE(sharpen->radiusBox()->value(), 3.3); // 1080 x 3 / 960 = 3.375
        QCOMPARE(sharpen->thresholdBox()->value(), 0.0);
        QCOMPARE(sharpen->amountBox()->value(), 42.0);
        FilterWorkerControllerHolder holder(4);
        FilterSharpenWorker reference;
        // The reference uses the 3.3 shown in the box, not the exact 3.375, and the whole photo,
        // so equality proves that the preview is neither scaled down nor computed from hidden
        // digits.
        const QImage expected =
            WorkerHarness::process(holder, &reference, photo, {{"radius", 3.3f}, {"threshold", 0}, {"amount", 42}})
                .image;
        QCOMPARE(sharpen->currentImage(), expected);
        QCOMPARE(sharpen->lastActionProperty().actionName(), tr("filter/sharpen"));

        QList<QAction *> entries = presetEntries(sharpen);
        QCOMPARE(entries.size(), 7);
        QCOMPARE(ticked(entries), QStringList{QStringLiteral("3")});
        closeMenu(sharpen);
        // One step away from the preset's 42 is enough to match no level, so the menu must show no
        // tick.
        sharpen->amountBox()->setValue(43);
        QVERIFY(lastRunHas(sharpen, QStringLiteral("amount"), 43));
        entries = presetEntries(sharpen);
        QVERIFY(ticked(entries).isEmpty());
        entries.at(4)->trigger(); // "5": 1080 x 4.5 / 960 = 5.06, amount 73
        closeMenu(sharpen);
        QCOMPARE(sharpen->radiusBox()->value(), 5.0);
        QCOMPARE(sharpen->amountBox()->value(), 73.0);
        QVERIFY(lastRunHas(sharpen, QStringLiteral("amount"), 73));

        const int steps = e.window.area()->historyManager()->undoCount();
        // Kept before the click, because the panel closes on apply and the comparison below needs
        // the image that was on show.
        const QImage preview = sharpen->currentImage();
        sharpen->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !sharpen->isActive(); }));
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps + 1);
        // Converted first, since images of different formats do not compare as equal even with the
        // same colours.
        QCOMPARE(e.window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);

        // Reopening starts from the preset again.
        sharpen = e.open<EditorPropertySharpen>(QStringLiteral("Sharpen"));
        // The panel became inactive on apply, so the wait shows that it has started again; its
        // amount must then be the preset's 42, not the 73 just applied.
        QVERIFY(LvTest::waitFor([&] { return sharpen->isActive(); }));
        QCOMPARE(sharpen->amountBox()->value(), 42.0);
        sharpen->cancelButton()->click();
        QVERIFY(!sharpen->isActive());
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps + 1);
    }

    // The blur column fits height x 3 / 960 cut to one decimal: 50 gives 0.156, shown as 0.1, and
    // 3000 gives 9.375, shown as 9.3.
    void blurOpeningValues_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("blur");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("lens");
        QTest::newRow("50 x 50") << QSize(50, 50) << 0.1 << 5 << 5;
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << 9.3 << 15 << 15;
    }
    void blurOpeningValues()
    {
        QFETCH(QSize, size);
        QFETCH(double, blur);
        QFETCH(int, box);
        QFETCH(int, lens);
        Editor e(picture(90, size));
        auto *panel = e.open<EditorPropertyBlur>(QStringLiteral("Blur"));
        QVERIFY(panel);
        QVERIFY(previewed(panel));
        QCOMPARE(panel->radiusBox(0)->value(), blur);
        // The boxes of the modes not chosen are hidden but must already hold their own starting
        // values.
        QCOMPARE(panel->radiusBox(1)->value(), double(box));
        QCOMPARE(panel->radiusBox(2)->value(), double(lens));
        QCOMPARE(panel->currentIndex(), 0);
        QVERIFY(panel->modeButton(0)->isChecked());
        QVERIFY(!panel->radiusBox(0)->isHidden());
        QVERIFY(panel->radiusBox(1)->isHidden());
    }

    // Median and bilateral are offered only while the denoise worker exists; the
    // sixth mode never is.
    void blurModesFollowTheWorkers()
    {
        for (bool withDenoise : {false, true}) {
            GatedWorkers workers(withDenoise);
            Editor e;
            auto *panel = e.open<EditorPropertyBlur>(QStringLiteral("Blur"));
            QVERIFY(previewed(panel));
            // Without the worker buttons 3, 4 and 5 are hidden, with it only 5. isHidden asks for
            // the button's own state, so it does not depend on whether its parents are on screen.
            for (int i = 0; i < EditorPropertyBlur::kModeCount; ++i)
                QCOMPARE(panel->modeButton(i)->isHidden(), i == 5 || (i >= 3 && !withDenoise));
            if (!withDenoise)
                continue;
            panel->modeButton(3)->click();
            QVERIFY(lastRunHas(panel, QStringLiteral("index"), 3));
            // Mode 3 reaches the worker as type 6, with the radius of its own box as the amount.
            QCOMPARE(workers.state.denoiseParameters.value("type").toInt(), 6);
            QCOMPARE(workers.state.denoiseParameters.value("amount").toDouble(), panel->radiusBox(3)->value());
            // Each mode keeps its radius across switches.
            panel->radiusBox(3)->setValue(7);
            QVERIFY(lastRunHas(panel, QStringLiteral("amount"), 7.0));
            panel->modeButton(1)->click();
            QVERIFY(lastRunHas(panel, QStringLiteral("index"), 1));
            panel->modeButton(3)->click();
            QVERIFY(lastRunHas(panel, QStringLiteral("index"), 3));
            QCOMPARE(panel->radiusBox(3)->value(), 7.0);
        }
    }

    void blurCancelFirstPreviewCloses()
    {
        GatedWorkers workers(false);
        // Closed before the panel opens, so that its very first run is held.
        workers.state.closed = true;
        Editor e;
        auto *panel = e.open<EditorPropertyBlur>(QStringLiteral("Blur"));
        QVERIFY(panel);
        // Waits until the run is inside the worker; a cancel sent earlier might come before there
        // is a run to stop.
        QVERIFY(LvTest::waitFor([&] { return workers.state.blurRuns == 1; }));
        e.box()->cancelProcessing();
        workers.state.open.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        // The released run still finishes its blur, but its result must be dropped. With no
        // earlier preview to return to, the panel closes.
        QVERIFY(panel->currentImage().isNull());
    }

    // A cancelled preview puts the mode and radius of the last finished one back;
    // the checked button runs nothing.
    void blurCancelRestoresTheLastPreview()
    {
        GatedWorkers workers(true);
        Editor e;
        auto *panel = e.open<EditorPropertyBlur>(QStringLiteral("Blur"));
        QVERIFY(previewed(panel));
        // Radius 2.0 in mode 0 is the finished state to which both cancels below must return.
        panel->radiusBox(0)->setValue(2.0);
        QVERIFY(lastRunHas(panel, QStringLiteral("radius"), 2.0f));
        const QImage shown = panel->currentImage();

        const int runs = workers.state.blurRuns;
        panel->modeButton(0)->click();
        QCoreApplication::processEvents();
        // Gives a run started by mistake time to reach the counter.
        QTest::qWait(50);
        QCOMPARE(int(workers.state.blurRuns), runs);

        workers.state.closed = true;
        panel->modeButton(3)->click();
        QVERIFY(LvTest::waitFor([&] { return workers.state.denoiseRuns == 1; }));
        // The panel changes mode at once, while the run is still held, so the return to mode 0
        // below is a real change.
        QCOMPARE(panel->currentIndex(), 3);
        e.box()->cancelProcessing();
        workers.state.open.release();
        QVERIFY(LvTest::waitFor([&] { return panel->currentIndex() == 0; }));
        QVERIFY(panel->isActive());
        QVERIFY(panel->modeButton(0)->isChecked());
        QVERIFY(!panel->modeButton(3)->isChecked());
        QVERIFY(!panel->radiusBox(0)->isHidden());
        QVERIFY(panel->radiusBox(3)->isHidden());
        QCOMPARE(panel->currentImage(), shown);

        // The gate is still closed and the denoise run used up the one permit, so this run is held
        // too.
        panel->radiusBox(0)->setValue(6.0);
        // Exactly one more than before the mode switch: putting mode 0 back after the first cancel
        // must not have started a blur of its own.
        QVERIFY(LvTest::waitFor([&] { return workers.state.blurRuns == runs + 1; }));
        e.box()->cancelProcessing();
        workers.state.open.release();
        QVERIFY(LvTest::waitFor([&] { return panel->radiusBox(0)->value() == 2.0; }));
        QVERIFY(panel->isActive());
    }

    // Opens at 50, 50, 50; the menu ticks the level whose three values the sliders
    // show; a choice sets them and previews.
    void bloomPanel()
    {
        Editor e(KernelHarness::randomPremultiplied(300, 200, 5));
        auto *bloom = e.open<EditorPropertyBloom>(QStringLiteral("Bloom"));
        QVERIFY(bloom);
        QVERIFY(previewed(bloom));
        QCOMPARE(bloom->sliderBoxes().size(), 3);
        for (CoSliderBox *box : bloom->sliderBoxes())
            QCOMPARE(box->value(), 50.0);
        QCOMPARE(bloom->lastActionProperty().parameters().value("blendMode").toString(), QStringLiteral("screen"));
        QList<QAction *> entries = presetEntries(bloom);
        QCOMPARE(ticked(entries), QStringList{tr("filter/mid")});
        closeMenu(bloom);
        // The sliders now stand at 60, 50, 50, which is no level. Moving the second to 75
        // completes the high level's 60, 75, 50, although the values were set by hand.
        bloom->sliderBoxes().at(0)->setValue(60);
        QVERIFY(lastRunHas(bloom, QStringLiteral("alpha"), 60));
        QVERIFY(ticked(presetEntries(bloom)).isEmpty());
        closeMenu(bloom);
        bloom->sliderBoxes().at(1)->setValue(75);
        QVERIFY(lastRunHas(bloom, QStringLiteral("radius"), 75));
        entries = presetEntries(bloom);
        QCOMPARE(ticked(entries), QStringList{tr("filter/high")});
        // The first level sets 40, 25, 50. Waiting for radius 25 is enough, as alpha is then read
        // from the same run.
        entries.at(0)->trigger();
        closeMenu(bloom);
        QVERIFY(lastRunHas(bloom, QStringLiteral("radius"), 25));
        QCOMPARE(bloom->lastActionProperty().parameters().value("alpha").toInt(), 40);
        QCOMPARE(bloom->sliderBoxes().at(2)->value(), 50.0);

        bloom->cancelButton()->click();
        bloom = e.open<EditorPropertyBloom>(QStringLiteral("Bloom"));
        // The opening values may arrive after the panel is shown, hence the wait; the 40 of the
        // cancelled session must be gone.
        QVERIFY(LvTest::waitFor([&] { return bloom->sliderBoxes().at(0)->value() == 50.0; }));
    }

    // Opens at amount 50, size 0, black; the menu ignores the blend type; amount 0
    // shows the photo and cannot be applied.
    // Return in a number box previews the typed value first and applies that
    // preview, never the one from before the typing.
    void returnInNumberBoxTakesTheTypedValue()
    {
        Editor e(picture(128, QSize(300, 200)));
        auto *vignette = e.open<EditorPropertyVignette>(QStringLiteral("Vignette"));
        QVERIFY(vignette);
        QVERIFY(lastRunHas(vignette, QStringLiteral("amount"), 50.0));
        const QImage before = vignette->currentImage();
        QImage at90;
        // Catches the result for 90 as it is produced, because Return applies and closes the panel
        // before the test could read it there.
        connect(vignette->filterProcessor(), &FilterProcessor::processFinished, vignette,
                [&at90](const QImage &image, const ActionProperty &property, int) {
                    if (property.value("amount").toDouble() == 90)
                        at90 = image;
                });
        // A widget gets the keyboard focus only in an active window.
        e.window.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e.window.window));
        QAbstractSpinBox *spin = vignette->amountBox()->spinBoxWidget();
        spin->setFocus(Qt::MouseFocusReason);
        // Selects the old number, so that the typed digits replace it instead of being added to
        // it.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("90"));
        const int steps = e.window.area()->historyManager()->undoCount();
        QTest::keyClick(spin, Qt::Key_Return);
        QVERIFY(LvTest::waitFor([&] { return !vignette->isActive(); }));
        QCOMPARE(e.window.area()->historyManager()->undoCount(), steps + 1);
        // An image here proves that a run with 90 took place; being unlike the first preview, it
        // also shows that the applied picture is not the old one.
        QVERIFY(!at90.isNull());
        QVERIFY(at90 != before);
        QCOMPARE(e.window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), at90);
    }

    void vignettePanel()
    {
        const QImage photo = picture(128, QSize(300, 200));
        Editor e(photo);
        auto *vignette = e.open<EditorPropertyVignette>(QStringLiteral("Vignette"));
        QVERIFY(vignette);
        QVERIFY(previewed(vignette));
        QCOMPARE(vignette->amountBox()->value(), 50.0);
        QCOMPARE(vignette->sizeBox()->value(), 0.0);
        QCOMPARE(vignette->blendTypeGroup()->checkedId(), 0);
        QVERIFY(vignette->currentImage() != photo);

        // The values still match the middle level, so its tick must stay although the blend type
        // differs. Choosing the third level then changes the amount to 80 and leaves the type at
        // 1.
        vignette->blendTypeGroup()->button(1)->click();
        QVERIFY(lastRunHas(vignette, QStringLiteral("blendType"), 1));
        QList<QAction *> entries = presetEntries(vignette);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(ticked(entries), QStringList{tr("filter/mid")});
        entries.at(2)->trigger();
        closeMenu(vignette);
        QVERIFY(lastRunHas(vignette, QStringLiteral("amount"), 80.0));
        QCOMPARE(vignette->blendType(), 1);
        QCOMPARE(vignette->lastActionProperty().parameters().value("blendType").toInt(), 1);

        const ActionProperty last = vignette->lastActionProperty();
        // Takes effect without a run: the button and the image are checked at once, and after a
        // short wait the last run's parameters must still be those with amount 80.
        vignette->amountBox()->setValue(0);
        QVERIFY(!vignette->applyButton()->isEnabled());
        QCOMPARE(vignette->currentImage(), vignette->sourceImage());
        QTest::qWait(50);
        QCOMPARE(vignette->lastActionProperty().parameters(), last.parameters());
        vignette->amountBox()->setValue(10);
        QVERIFY(vignette->applyButton()->isEnabled());
        QVERIFY(lastRunHas(vignette, QStringLiteral("amount"), 10.0));

        vignette->cancelButton()->click();
        vignette = e.open<EditorPropertyVignette>(QStringLiteral("Vignette"));
        // A cancelled session leaves nothing behind: the amount is 50 again, not 10, and the blend
        // type 0, not 1.
        QVERIFY(LvTest::waitFor([&] { return vignette->amountBox()->value() == 50.0; }));
        QCOMPARE(vignette->blendTypeGroup()->checkedId(), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstAdjustPanels)
#include "tst_adjustpanels.moc"
