// The CLAHE and local Laplacian panels in an editor tab, opened by their tool
// ids: what their first runs send, "more", presets, cancelled previews, values
// typed into the spin boxes, a run without an image, and apply.
#include "EditorTabDoubles.h"

#include "HdrPanelRuns.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLocalContrast.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "HistoryManager.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

#include <memory>

using namespace EditorTest;

namespace {

// Types a value into a slider box's spin box as a user does; the box takes it
// after a pause.
void lappType(CoSliderBox *box, int value)
{
    // Selecting all first makes the typed digits replace the old number instead of joining it. The
    // keys arrive one at a time, so 30 passes through 3; callers therefore wait for a run that
    // carries the full number before they check anything.
    QAbstractSpinBox *spin = box->spinBoxWidget();
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

// The histogram equalisation's kernel, held while the gate is closed.
HdrPanelRuns::KernelGate *&lappGate()
{
    // Returned by reference so that a test can set it. Null means no gate, and the kernel then
    // runs straight through. The gate belongs to the test that sets it, which must put null back
    // before the gate is destroyed.
    static HdrPanelRuns::KernelGate *gate = nullptr;
    return gate;
}

// The kernel as it was registered before the tests replaced it. initTestCase fills it,
// lappGatedHist forwards to it and cleanupTestCase registers it again, so it has to be filled
// before the replacement goes in.
FilterThreadWorker::WorkerFunction &lappRealHist()
{
    static FilterThreadWorker::WorkerFunction f;
    return f;
}

void lappGatedHist(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The pointer is read on each call, so one registered wrapper serves the tests with a gate and
    // those without. The request, band and runner go on unchanged, and the result is the real
    // kernel's.
    if (HdrPanelRuns::KernelGate *gate = lappGate())
        gate->pass();
    lappRealHist().function(req, band, runner);
}

// An editor whose panels are opened and applied the way these tests need. Both helpers report
// failure through their return value, because a QVERIFY inside them would only leave the helper
// and not the test.
struct LappEditor : HdrPanelRuns::Editor
{
    // Opens a tool by its id, as preset files and filter chains do.
    template <class Panel>
    Panel *open(const QString &id)
    {
        box()->showPropertyWidget(id);
        // The cast gives null when the box shows no widget or one of another class. A panel that
        // is there but not active counts as not opened too, so callers must check the pointer
        // before using it.
        auto *panel = qobject_cast<Panel *>(box()->currentWidget());
        if (!panel || !panel->isActive())
            return nullptr;
        HdrPanelRuns::watch(panel);
        return panel;
    }

    // Apply: one history step with the preview.
    bool applies(EditorPropertyWidget *panel)
    {
        // The preview and the undo count are read before the click, since applying closes the
        // panel and adds the history step that is measured.
        const QImage preview = panel->currentImage();
        const int before = undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        // The image is compared only after the wait has succeeded, because && stops at the first
        // false. QImage's equality also compares formats, so the area's image is converted to the
        // preview's premultiplied format first.
        return LvTest::waitFor([&] { return undoCount() == before + 1 && !panel->isActive(); })
               && area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == preview;
    }
};

// The local Laplacian panel with its finish callback open to the test.
class LappLaplacian : public EditorPropertyLocalLaplacian
{
public:
    using EditorPropertyLocalLaplacian::EditorPropertyLocalLaplacian;
    using EditorPropertyLocalLaplacian::makeProperty;
    using EditorPropertyLocalLaplacian::onFilterFinished;
};

// All cases share one kernel table, in which the gated wrapper stays registered from initTestCase
// to cleanupTestCase. It acts as the plain kernel except in claheCancelledRuns, which sets the
// gate pointer.
class TstLaplacianPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        // Before any controller copies the kernel table.
        lappRealHist() = FilterKernelRegistry::table().value(QStringLiteral("HistEqualization"));
        // A name absent from the table would give a default value here, and the wrapper would then
        // have nothing to forward to. The check comes before the wrapper is registered.
        QVERIFY(lappRealHist().function);
        // The saved spec is passed along with the wrapper, so the entry differs from the old one
        // in its function alone.
        FilterKernelRegistry::add(QStringLiteral("HistEqualization"), lappGatedHist, false, lappRealHist().spec);
    }
    void cleanupTestCase()
    {
        FilterKernelRegistry::add(QStringLiteral("HistEqualization"), lappRealHist().function, false,
                                  lappRealHist().spec);
    }

    void factoryMakesBothTools()
    {
        LappEditor e;
        // The test owns both widgets. They are declared after the editor and so are destroyed
        // before it, while the area they were given still exists.
        std::unique_ptr<EditorPropertyWidget> clahe(
            EditorPropertyFactory::createPropertyWidget(QStringLiteral("CLAHE"), e.area()));
        QVERIFY(qobject_cast<EditorPropertyCLAHE *>(clahe.get()));
        QCOMPARE(clahe->title(), QStringLiteral("CLAHE"));
        std::unique_ptr<EditorPropertyWidget> laplacian(
            EditorPropertyFactory::createPropertyWidget(QStringLiteral("LocalLaplacian"), e.area()));
        QVERIFY(qobject_cast<EditorPropertyLocalLaplacian *>(laplacian.get()));
        QCOMPARE(laplacian->title(), QStringLiteral("Local Laplacian"));
        // The worker is looked up by tool id without a panel. The two tools need different
        // workers, although their panels are tested together here.
        QCOMPARE(EditorPropertyFactory::requiredWorker(QStringLiteral("CLAHE")), QStringLiteral("FilterHDRWorker"));
        QCOMPARE(EditorPropertyFactory::requiredWorker(QStringLiteral("LocalLaplacian")),
                 QStringLiteral("FilterTonemapWorker"));
    }

    // The first run's values; "more" shows saturation and brightness; a typed
    // value is sent; a preset changes amount and radius only; apply.
    void claheUse()
    {
        LappEditor e;
        auto *panel = e.open<EditorPropertyCLAHE>(QStringLiteral("CLAHE"));
        QVERIFY(panel);
        // The first run has to finish before the sent values and the preview are read.
        QVERIFY(HdrPanelRuns::settled(panel));
        // isHidden is true only for a widget that is itself hidden, while isVisible also needs
        // visible parents. So this shows that the panel hides the box, and the later isVisible
        // check shows that it is really on screen.
        QVERIFY(panel->saturationBox()->isHidden());
        QVERIFY(panel->brightnessBox()->isHidden());
        QCOMPARE(panel->moreButtonCount(), 1);
        const QVariantMap sent = HdrPanelRuns::sent(panel);
        QCOMPARE(panel->lastActionProperty().actionName(), QStringLiteral("CLAHE"));
        QCOMPARE(sent.value("type"), QVariant(0));
        QCOMPARE(sent.value("amount").toDouble(), 50.0);
        QCOMPARE(sent.value("radius").toDouble(), 100.0);
        QCOMPARE(sent.value("brightness").toDouble(), 0.0);
        QCOMPARE(sent.value("saturation").toDouble(), 0.0);
        QVERIFY(panel->currentImage() != e.photo);

        auto *more = panel->findChild<CoIconButton *>(QStringLiteral("moreToggle"));
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(panel->saturationBox()->isVisible());
        QVERIFY(panel->brightnessBox()->isVisible());
        // The value stays set on purpose: brightness 30 and saturation -40 must still be there
        // after the preset is picked further down.
        lappType(panel->brightnessBox(), 30);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("brightness").toDouble() == 30; }));
        lappType(panel->saturationBox(), -40);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("saturation").toDouble() == -40; }));

        QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
        // The wait accepts a null menu, so the test also works if the menu does not exist until
        // the button is pressed.
        QVERIFY(LvTest::waitFor([&] { return panel->presetMenu() && panel->presetMenu()->isVisible(); }));
        QMenu *menu = panel->presetMenu();
        QAction *pick = nullptr;
        QStringList checked;
        for (QAction *a : menu->actions()) {
            // Each menu action carries its own parameters, so presets are found by their numbers
            // and not by their texts.
            const QVariantMap p = FilterWorker::presetActionPropertyFromQAction(a).parameters();
            if (a->isChecked()) {
                checked << a->text();
                QCOMPARE(p.value("amount").toInt(), 50);
                QCOMPARE(p.value("radius").toInt(), 100);
            }
            // The first action with radius 30 and amount 80 is taken. Both differ from the current
            // 100 and 50, so picking it has to move both sliders.
            if (!pick && p.value("radius").toInt() == 30 && p.value("amount").toInt() == 80)
                pick = a;
        }
        // The level of the sliders' amount 50 and radius 100 is ticked.
        QCOMPARE(checked.size(), 1);
        QVERIFY(pick);
        // trigger() runs the action without a click in the menu, which would stay open; hence the
        // hide that follows.
        pick->trigger();
        menu->hide();
        // Earlier runs all had amount 50, so waiting for 80 cannot be met by one of them.
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("amount").toDouble() == 80; }));
        QCOMPARE(panel->amountBox()->value(), 80.0);
        QCOMPARE(panel->radiusBox()->value(), 30.0);
        QCOMPARE(panel->brightnessBox()->value(), 30.0);
        QCOMPARE(panel->saturationBox()->value(), -40.0);
        QCOMPARE(HdrPanelRuns::sent(panel).value("radius").toDouble(), 30.0);
        QCOMPARE(HdrPanelRuns::sent(panel).value("brightness").toDouble(), 30.0);
        QVERIFY(e.applies(panel));
    }

    // A cancelled first run closes the panel; a later cancel puts the values of
    // the last finished run back and keeps its preview.
    void claheCancelledRuns()
    {
        HdrPanelRuns::KernelGate gate;
        lappGate() = &gate;
        // Declared after the gate, this guard runs before the gate is destroyed, so the wrapper
        // cannot find a pointer to a dead gate. The inner block ends the editor earlier still,
        // while gate and pointer are both valid.
        auto unhook = qScopeGuard([] { lappGate() = nullptr; });
        {
            LappEditor e;
            // A failed QVERIFY returns at once, perhaps with a kernel still waiting. This guard is
            // declared after the editor and so runs before its destruction, letting the kernel go
            // on instead of blocking the teardown.
            auto opened = qScopeGuard([&gate] { gate.open(); });
            // Opening the panel starts its first run, so the gate must already be closed by then.
            gate.close();
            auto *panel = e.open<EditorPropertyCLAHE>(QStringLiteral("CLAHE"));
            QVERIFY(panel);
            // Once the kernel is at the gate, the run has begun and cannot finish. Cancelling now
            // and opening the gate afterwards makes sure that the cancel comes before the result.
            QVERIFY(LvTest::waitFor([&] { return gate.held() > 0; }));
            panel->cancelProcessing();
            gate.open();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));

            panel = e.open<EditorPropertyCLAHE>(QStringLiteral("CLAHE"));
            QVERIFY(panel);
            QVERIFY(HdrPanelRuns::settled(panel));
            // This makes a finished run with amount 70 and radius 100. Neither the defaults (50
            // and 100) nor the cancelled values (70 and 20) match it, so the checks below can tell
            // which set was put back.
            lappType(panel->amountBox(), 70);
            QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("amount").toDouble() == 70; }));
            const QImage kept = panel->currentImage();
            gate.close();
            // The count is noted before the radius changes, so that only a newly held kernel ends
            // the wait, not one held during the first part.
            const int held = gate.held();
            lappType(panel->radiusBox(), 20);
            QVERIFY(LvTest::waitFor([&] { return gate.held() > held; }));
            panel->cancelProcessing();
            gate.open();
            // The typed radius 20 must go back to 100, while amount stays at 70 and does not fall
            // to its default 50. The panel stays open this time because it has a finished run to
            // return to.
            QVERIFY(LvTest::waitFor([&] { return panel->radiusBox()->value() == 100; }, 20000));
            QCOMPARE(panel->amountBox()->value(), 70.0);
            QVERIFY(panel->isActive());
            QCOMPARE(panel->currentImage(), kept);
        }
    }

    // The first run's values (no protection keys); alpha at 200 sends 2.0 and
    // gamma at 1 sends 0.01; apply.
    void laplacianUse()
    {
        LappEditor e;
        auto *panel = e.open<EditorPropertyLocalLaplacian>(QStringLiteral("LocalLaplacian"));
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        QCOMPARE(panel->lastActionProperty().actionName(), QStringLiteral("Local Laplacian"));
        const QVariantMap sent = HdrPanelRuns::sent(panel);
        QCOMPARE(sent.value("type").toString(), QStringLiteral("laplacian"));
        const QList<QPair<const char *, double>> first = {{"amount", 100.0}, {"gamma", 0.5},  {"alpha", 1.0},
                                                          {"beta", 0.1},     {"sigma", 0.25}, {"iteration", 40.0}};
        for (const auto &f : first) {
            QCOMPARE(sent.value(f.first).type(), QVariant::Double);
            QCOMPARE(sent.value(f.first).toDouble(), f.second);
        }
        QVERIFY(!sent.contains("skintones") && !sent.contains("bluetones"));
        QVERIFY(!panel->presetButton());
        QVERIFY(panel->compareButton());
        QCOMPARE(panel->moreButtonCount(), 0);
        // Kept for the comparison after both edits, which shows that the new values reach the
        // picture and not just the parameters.
        const QImage firstPreview = panel->currentImage();
        QVERIFY(firstPreview != e.photo);

        lappType(panel->alphaBox(), 200);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("alpha").toDouble() == 2.0; }));
        lappType(panel->gammaBox(), 1);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("gamma").toDouble() == 0.01; }));
        QVERIFY(panel->currentImage() != firstPreview);
        QVERIFY(e.applies(panel));
    }

    // A run that gives no image keeps the last preview.
    void laplacianKeepsPreviewWithoutImage()
    {
        LappEditor e;
        // A stack object declared after the editor, so it is destroyed first, while the area it
        // was given is still there.
        LappLaplacian panel(e.area());
        QImage preview(4, 4, QImage::Format_ARGB32_Premultiplied);
        preview.fill(qRgb(10, 20, 30));
        ActionProperty property = panel.makeProperty(false);
        // The finish callback is called directly, with no filter run. The first call gives the
        // panel a known preview, and the second passes a null image with the same property, so the
        // image is the only difference.
        panel.onFilterFinished(preview, property, 0);
        QCOMPARE(panel.currentImage(), preview);
        panel.onFilterFinished(QImage(), property, 0);
        QCOMPARE(panel.currentImage(), preview);
    }
};

} // namespace

LV_TEST_CLASS(TstLaplacianPanels)
#include "tst_laplacianpanels.moc"
