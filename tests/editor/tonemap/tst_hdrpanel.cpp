// The HDR panel in an editor tab with the basic mode: opened from the tool
// catalogue, what its previews send outside and inside the testing mode, the
// controls made from operator tables, presets, cancelled previews and apply; and
// the colour panel's HDR switch, which runs the same worker.
#include "EditorTabDoubles.h"

#include "HdrPanelRuns.h"
#include "HdrStageCounters.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColor.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyHDR.h"
#include "EditorSideFrame.h"
#include "FilterProcessor.h"
#include "FilterTonemappingEngine.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>

#include <memory>

using namespace EditorTest;

namespace {

// Sets the testing mode for one scope and puts the earlier state back, also when a failing check
// leaves the test early. Declared before the editor, it outlives it, so the editor is built and
// torn down under the same mode.
struct HdrTestingMode
{
    // The member is initialised before the constructor body runs, so it holds the state from
    // before the switch.
    explicit HdrTestingMode(bool on) : was(CoSettings::isTesting()) { CoSettings::setTesting(on); }
    ~HdrTestingMode() { CoSettings::setTesting(was); }
    bool was;
};

struct HdrEditor : HdrPanelRuns::Editor
{
    // Opens the tool from its catalogue row, as the user does.
    EditorPropertyHDR *open()
    {
        // Failures come back as a null pointer, because QVERIFY returns without a value and cannot
        // stand in a function that returns one. Callers check the pointer.
        CoIconButton *button = area()->sideFrame()->toolButton(QStringLiteral("Hdr"));
        if (!button || !button->isVisible())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *panel = qobject_cast<EditorPropertyHDR *>(box()->currentWidget());
        if (!panel || !panel->isActive())
            return nullptr;
        // Tests that use settled() or sent() get their panel from here, so it is being watched by
        // then. Reopening yields the same panel in some tests, which means watch() is called more
        // than once on one object.
        HdrPanelRuns::watch(panel);
        return panel;
    }
};

// Names follow the order of the rows, not of the layout, and rows without a control drop out. One
// comparison thus shows which rows got a control and which did not.
QStringList hdrpControlNames(EditorPropertyHDR *panel, const QList<QVariant> &rows)
{
    QStringList names;
    for (const QVariant &row : rows) {
        const QString name = row.toMap().value("name").toString();
        if (panel->tonemapControl(name))
            names << name;
    }
    return names;
}

// Builds one parameter row in the form of the engine's tables, with every field as text, numbers
// and truth values included. The name also serves as the displayed name.
QVariantMap hdrpRow(const char *name, const char *type, const char *range, const char *def, const char *related)
{
    return {{"name", name}, {"dispname", name}, {"type", type}, {"range", range}, {"def", def}, {"related", related}};
}

// Each test builds its own editor under a stated testing mode, so no panel state passes from one
// to the next. The kernel counters are the one thing they share.
class TstHdrPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // If this fails the counters are never made, but Qt Test then skips the test functions, so
        // none of them meets the null pointer.
        QVERIFY(loadTexts());
        // Before any controller copies the kernel table.
        mCounters = std::make_unique<HdrStageCounters::CounterSet>();
    }
    void cleanupTestCase() { mCounters.reset(); }

    // Outside the testing mode: three sliders and the skin-tone box; the first run
    // sends the look's defaults; vibrance 0 disables the box, whose state is still
    // sent; apply is one step and undo brings the photo back.
    void ordinaryUse()
    {
        HdrTestingMode testing(false);
        HdrEditor e;
        EditorPropertyHDR *panel = e.open();
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        QVERIFY(!panel->tonemapCombo());
        QVERIFY(panel->brightnessBox()->isHidden());
        QCOMPARE(panel->moreButtonCount(), 0);
        QVariantMap sent = HdrPanelRuns::sent(panel);
        QCOMPARE(sent.value("type").toInt(), 1);
        QCOMPARE(sent.value("amount").toDouble(), 50.0);
        QCOMPARE(sent.value("radius").toDouble(), 100.0);
        QCOMPARE(sent.value("vibrance").toDouble(), 50.0);
        QCOMPARE(sent.value("brightness").toDouble(), 0.0);
        QCOMPARE(sent.value("skintones"), QVariant(true));
        QVERIFY(!sent.contains("tonemap"));
        QVERIFY(panel->skinTonesBox()->isEnabled());
        // The defaults must visibly change the photo; otherwise the later comparisons after apply
        // and undo would hold without any work done.
        QVERIFY(panel->currentImage() != e.photo);

        panel->vibranceBox()->setValue(0);
        // The condition looks at the parameters that were sent, so a run still under way from an
        // earlier setting does not end the wait.
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("vibrance").toDouble() == 0; }));
        QVERIFY(!panel->skinTonesBox()->isEnabled());
        QCOMPARE(HdrPanelRuns::sent(panel).value("skintones"), QVariant(true));
        // The box has to be enabled again before the click below, since a disabled widget ignores
        // mouse events.
        panel->vibranceBox()->setValue(30);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("vibrance").toDouble() == 30; }));
        QVERIFY(panel->skinTonesBox()->isEnabled());
        QTest::mouseClick(panel->skinTonesBox(), Qt::LeftButton);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("skintones") == QVariant(false); }));

        // Both are taken before the click, because apply closes the panel and adds to the history.
        const QImage preview = panel->currentImage();
        const int before = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        // The step and the closing are awaited, not checked at once, as they need not happen
        // inside the click.
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1; }));
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        // Images in different formats do not compare equal, so the editor's image is converted
        // before it is held against the preview.
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
        e.area()->historyManager()->undo(nullptr);
        QVERIFY(LvTest::waitFor([&] {
            return e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == e.photo;
        }));
    }

    // The testing mode: the operators the engine has built, "drago" with its
    // controls and nested map, "none" without; "more" shows the brightness.
    void testingOperators()
    {
        HdrTestingMode testing(true);
        HdrEditor e;
        EditorPropertyHDR *panel = e.open();
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        QComboBox *combo = panel->tonemapCombo();
        QVERIFY(combo && combo->isVisible());
        QStringList expected;
        const char *const *defines = FilterTonemappingEngine::getTonemapDefines();
        // The table is flat, two strings to an entry with the id second, and ends at an entry
        // whose first string is empty. An id is expected if it is empty, meaning no operator, or
        // if the engine finds an operator for it, so the list adapts to what is built in.
        for (int i = 0; defines[i][0]; i += 2) {
            const QString id = QString::fromLatin1(defines[i + 1]);
            if (id.isEmpty() || FilterTonemappingEngine::findOperator(id))
                expected << id;
        }
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemData(i).toString();
        QCOMPARE(listed, expected);
        QCOMPARE(listed.first(), QString());
        QVERIFY(listed.contains("drago"));
        QCOMPARE(combo->itemText(0), QStringLiteral("None"));
        // The popup is tall enough for the whole list, without scrolling.
        QCOMPARE(combo->maxVisibleItems(), combo->count());
        QVERIFY(!HdrPanelRuns::sent(panel).contains("tonemap"));

        // The entry is looked up by its id, which does not depend on the displayed text. That it
        // exists was checked above; otherwise findData would give −1 and clear the selection.
        combo->setCurrentIndex(combo->findData(QStringLiteral("drago")));
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.contains("tonemap"); }));
        const QList<QVariant> rows = FilterTonemappingEngine::tonemapParams("drago");
        QCOMPARE(hdrpControlNames(panel, rows),
                 (QStringList{"amount", "skintones", "bluetones", "gamma", "bias"}));
        QVERIFY(panel->tonemapControl("gamma")->isVisible());
        // The operator's settings travel as a map inside the panel's map, so its amount is
        // separate from the panel's own amount.
        const QVariantMap nested = HdrPanelRuns::sent(panel).value("tonemap").toMap();
        QCOMPARE(nested.value("type").toString(), QStringLiteral("drago"));
        QCOMPARE(nested.value("amount").toDouble(), 50.0);
        QCOMPARE(nested.value("bias").toDouble(), 0.85);
        QCOMPARE(nested.value("skintones"), QVariant(false));
        const QImage withDrago = panel->currentImage();

        auto *bias = qobject_cast<CoSliderBox *>(panel->tonemapControl("bias"));
        QVERIFY(bias);
        bias->setValue(0.4);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) {
            // The tolerance allows for rounding in double but not for a detour through float: 0.4
            // as a float is off by about 6e-9.
            return qAbs(p.value("tonemap").toMap().value("bias").toDouble() - 0.4) < 1e-9;
        }));
        // Shows that the slider reaches the operator's result and not just the parameter map.
        QVERIFY(panel->currentImage() != withDrago);

        QVERIFY(panel->brightnessBox()->isHidden());
        auto *more = panel->findChild<CoIconButton *>(QStringLiteral("moreToggle"));
        QVERIFY(more);
        // The brightness box was checked as hidden just before, so its appearing is due to this
        // click.
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(panel->brightnessBox()->isVisible());
        panel->brightnessBox()->setValue(40);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("brightness").toDouble() == 40; }));

        // Choosing no operator removes the generated controls, so the bias pointer from above must
        // not be used after this line.
        combo->setCurrentIndex(0);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return !p.contains("tonemap"); }));
        QVERIFY(!panel->tonemapControl("gamma"));
        // findChildren also returns hidden widgets, so a size of 0 means the controls are gone and
        // not merely out of sight.
        QCOMPARE(panel->tonemapContainer()->findChildren<QWidget *>().size(), 0);
    }

    // Applying with an operator's controls shown, undoing and opening the panel
    // again starts over without them, and the panel keeps working: amount moves
    // preview again.
    void reentryAfterApplyWithOperator()
    {
        HdrTestingMode testing(true);
        HdrEditor e;
        EditorPropertyHDR *panel = e.open();
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        // The pointer stays good across closing and reopening, because the second open() below has
        // to return the same panel.
        QComboBox *combo = panel->tonemapCombo();
        combo->setCurrentIndex(combo->findData(QStringLiteral("drago")));
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.contains("tonemap"); }));
        QVERIFY(panel->tonemapControl("bias"));

        const int before = e.undoCount();
        // The key is sent to the panel itself, not to a number box in it, and the window is made
        // active first so that key handling works as it does for a user.
        e.window->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e.window->window));
        QTest::keyClick(panel, Qt::Key_Return);
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1 && !panel->isActive(); }));
        e.area()->historyManager()->undo(nullptr);
        QVERIFY(LvTest::waitFor([&] {
            return e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == e.photo;
        }));

        // The same object comes back, so whatever was not reset on closing would still show: the
        // checks that follow cover the combo, the generated controls, their container and the sent
        // parameters.
        QCOMPARE(e.open(), panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(!panel->tonemapControl("bias"));
        QCOMPARE(panel->tonemapContainer()->findChildren<QWidget *>().size(), 0);
        QVERIFY(!HdrPanelRuns::sent(panel).contains("tonemap"));
        // A changed value has to start a new run. Finding the defaults in place would not prove
        // that the reopened panel still reacts.
        panel->amountBox()->setValue(80);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("amount").toDouble() == 80; }));
    }

    // Return in a generated number box takes the typed value at once, previews it
    // and applies that preview, never the one from before the typing.
    void returnInNumberBoxTakesTheTypedValue()
    {
        HdrTestingMode testing(true);
        HdrEditor e;
        EditorPropertyHDR *panel = e.open();
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        QComboBox *combo = panel->tonemapCombo();
        combo->setCurrentIndex(combo->findData(QStringLiteral("drago")));
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.contains("tonemap"); }));
        // Kept to prove below that the applied result is not the preview from before the typing.
        const QImage at50 = panel->currentImage();
        auto *amount = qobject_cast<CoSliderBox *>(panel->tonemapControl("amount"));
        QVERIFY(amount);
        QCOMPARE(amount->value(), 50.0);
        QImage at100;
        // Catches the image of the run that carried the typed amount, as it finishes. Asking the
        // panel afterwards would be too late, since Return also applies and closes it.
        connect(panel->filterProcessor(), &FilterProcessor::processFinished, panel,
                [&at100](const QImage &image, const ActionProperty &property, int) {
                    if (property.value("tonemap").toMap().value("amount").toDouble() == 100)
                        at100 = image;
                });

        e.window->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e.window->window));
        QAbstractSpinBox *spin = amount->spinBoxWidget();
        spin->setFocus(Qt::MouseFocusReason);
        // Selects the old text so that the typed digits replace it instead of being added to it.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("100"));
        const int before = e.undoCount();
        // Nothing between the typing and this key waits for a preview, so Return itself has to
        // take the value, wait for its run and then apply.
        QTest::keyClick(spin, Qt::Key_Return);
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1 && !panel->isActive(); }, 30000));
        // A null image means that no run with the amount 100 ever finished. Together with the next
        // check it gives the final comparison its force, as the two candidates are known to
        // differ.
        QVERIFY(!at100.isNull());
        QVERIFY(at100 != at50);
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), at100);
    }

    // Controls from parameter rows: which kinds get one, what rows without one
    // pass, range texts, and the enabled states by "related".
    void controlsFromRows()
    {
        HdrTestingMode testing(true);
        HdrEditor e;
        // The panel is made by the factory but never opened, so the tests below work on its
        // controls without a preview. The test owns it, and as it is declared after the editor it
        // is destroyed first.
        std::unique_ptr<EditorPropertyWidget> built(
            EditorPropertyFactory::createPropertyWidget(QStringLiteral("Hdr"), e.area()));
        auto *panel = qobject_cast<EditorPropertyHDR *>(built.get());
        QVERIFY(panel);
        QCOMPARE(panel->title(), QStringLiteral("HDR Tone Mapping"));

        const QList<QVariant> reinhard = FilterTonemappingEngine::tonemapParams("reinhard02");
        panel->buildTonemapControls(reinhard);
        QCOMPARE(hdrpControlNames(panel, reinhard), (QStringList{"amount", "skintones", "bluetones", "gamma", "key"}));
        const QVariantMap p = panel->makeTonemapParams();
        // The stored type matters here, not just the number: the value must be a float. Qt 5 has
        // no name for that in QVariant::Type, hence the cast.
        QCOMPARE(p.value("phi").type(), QVariant::Type(QMetaType::Float));
        QCOMPARE(p.value("phi").toFloat(), 33.0f);
        QCOMPARE(p.value("usescale"), QVariant(false));
        for (const char *k : {"num", "low", "high"})
            QCOMPARE(p.value(k), QVariant(30));
        QCOMPARE(p.value("skintones"), QVariant(true));
        QCOMPARE(p.value("key").toDouble(), 0.9);
        // The rows of "usescale" have no control: nothing to enable.
        auto *key = qobject_cast<CoSliderBox *>(panel->tonemapControl("key"));
        QCOMPARE(key->minimum(), 0.0);
        QCOMPARE(key->maximum(), 20.0);

        const QList<QVariant> pattanaik = FilterTonemappingEngine::tonemapParams("pattanaik00");
        // Building again replaces the earlier controls, so the key pointer from the previous table
        // is not to be used any more.
        panel->buildTonemapControls(pattanaik);
        QVERIFY(panel->tonemapControl("acon") && panel->tonemapControl("acon")->isEnabled());
        QVERIFY(panel->tonemapControl("brod") && panel->tonemapControl("brod")->isEnabled());
        QVERIFY(!panel->tonemapControl("reinhard"));

        // "related" names the row that switches another one on, and a leading minus turns the
        // condition round. Blanks and a trailing comma, as in " on ,", must not matter. A range
        // gives its first number as minimum and its last as maximum, so "-20, 0, 20" runs from −20
        // to 20, and an empty one means 0 to 100.
        const QList<QVariant> rows{hdrpRow("on", "checkbox", "", "false", ""),
                                   hdrpRow("plain", "slider", "-20, 0, 20", "2.5", "on"),
                                   hdrpRow("negated", "sliderint", "", "7", "-on"),
                                   hdrpRow("spaced", "sliderint", "0,   100", "3", " on ,"),
                                   hdrpRow("fixed", "bool", "", "true", ""),
                                   hdrpRow("byfixed", "checkbox", "", "true", "-fixed"),
                                   hdrpRow("odd", "text", "", "x", "")};
        panel->buildTonemapControls(rows);
        // The "bool" row and the row of an unknown type get no control, though the first one still
        // has a part to play in the states and the parameters.
        QCOMPARE(hdrpControlNames(panel, rows), (QStringList{"on", "plain", "negated", "spaced", "byfixed"}));
        auto *plain = qobject_cast<CoSliderBox *>(panel->tonemapControl("plain"));
        QCOMPARE(plain->minimum(), -20.0);
        QCOMPARE(plain->maximum(), 20.0);
        QCOMPARE(plain->value(), 2.5);
        auto *negated = qobject_cast<CoSliderBox *>(panel->tonemapControl("negated"));
        QCOMPARE(negated->minimum(), 0.0);
        QCOMPARE(negated->maximum(), 100.0);
        QVERIFY(!plain->isEnabled());
        QVERIFY(negated->isEnabled());
        QVERIFY(!panel->tonemapControl("spaced")->isEnabled());
        // The switch may be a row without a control: "fixed" is true by its default, so "-fixed"
        // disables this box.
        QVERIFY(!panel->tonemapControl("byfixed")->isEnabled());
        auto *on = qobject_cast<QCheckBox *>(panel->tonemapControl("on"));
        on->setChecked(true);
        // The states are recomputed by a direct call, so the checks below test the rule itself.
        panel->updateTonmapControls();
        QVERIFY(plain->isEnabled());
        QVERIFY(!negated->isEnabled());
        QVERIFY(panel->tonemapControl("spaced")->isEnabled());
        const QVariantMap q = panel->makeTonemapParams();
        QCOMPARE(q.value("on"), QVariant(true));
        QCOMPARE(q.value("fixed"), QVariant(true));
        // A disabled control still sends its value, as "negated" does here. "fixed" passes its
        // default without a control, while "odd" is left out altogether.
        QCOMPARE(q.value("negated").toDouble(), 7.0);
        QVERIFY(!q.contains("odd"));
    }

    // The preset menu ticks the level of the sliders; a pick sets amount and
    // radius only and previews them.
    void presets()
    {
        HdrTestingMode testing(false);
        HdrEditor e;
        EditorPropertyHDR *panel = e.open();
        QVERIFY(panel);
        QVERIFY(HdrPanelRuns::settled(panel));
        // Moves vibrance off its default of 50, so that the last checks can tell a preset that
        // leaves it alone from one that resets it.
        panel->vibranceBox()->setValue(20);
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("vibrance").toDouble() == 20; }));
        QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return panel->presetMenu() && panel->presetMenu()->isVisible(); }));
        QMenu *menu = panel->presetMenu();
        QStringList checked;
        QAction *pick = nullptr;
        // Collects the ticked entries and finds the one to pick in a single pass. The pick is
        // recognised by the start and end of its text, because the words between them are
        // translated.
        for (QAction *a : menu->actions()) {
            if (a->isChecked())
                checked << a->text();
            // The group's first level names its radius, in the user's language.
            if (a->text().startsWith(QStringLiteral("100% (")) && a->text().endsWith(QStringLiteral("=30)")))
                pick = a;
        }
        // The sliders still stand at amount 50 and radius 100, so exactly one level may be ticked.
        QCOMPARE(checked, QStringList{"50% *"});
        QVERIFY(pick);
        pick->trigger();
        // Triggering an action from code does not close its menu, so it is hidden by hand.
        menu->hide();
        QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("amount").toDouble() == 100; }));
        QCOMPARE(panel->amountBox()->value(), 100.0);
        QCOMPARE(panel->radiusBox()->value(), 30.0);
        QCOMPARE(panel->vibranceBox()->value(), 20.0);
        QCOMPARE(HdrPanelRuns::sent(panel).value("radius").toDouble(), 30.0);
    }

    // Cancelling the first run closes the panel; a later cancel puts back the
    // values of the last finished run.
    void cancelledRuns()
    {
        HdrTestingMode testing(false);
        // The HDR look's first kernel.
        HdrPanelRuns::KernelGate gate;
        mCounters->setHook("HDRMean", [&gate] { gate.pass(); });
        auto unhook = qScopeGuard([this] { mCounters->setHook("HDRMean", nullptr); });
        {
            HdrEditor e;
            // When a check fails early, this guard goes first and lets held kernels go on. After
            // it the editor is destroyed, then the hook is removed, then the gate. Without it the
            // editor would be torn down with a kernel still waiting.
            auto opened = qScopeGuard([&gate] { gate.open(); });
            // Closed before the panel opens, so that its first run cannot slip through.
            gate.close();
            EditorPropertyHDR *panel = e.open();
            QVERIFY(panel);
            QVERIFY(LvTest::waitFor([&] { return gate.held() > 0; }));
            // The cancel comes while the kernel is held and the gate opens afterwards; the other
            // way round the run could finish before it was cancelled.
            panel->cancelProcessing();
            gate.open();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));

            panel = e.open();
            QVERIFY(panel);
            QVERIFY(HdrPanelRuns::settled(panel));
            // This finished run sets the values that the second cancel has to restore. They differ
            // from the defaults, so a plain reset to 50 would fail.
            panel->amountBox()->setValue(70);
            QVERIFY(HdrPanelRuns::settled(panel, [](const QVariantMap &p) { return p.value("amount").toDouble() == 70; }));
            const QImage kept = panel->currentImage();
            gate.close();
            // The count keeps growing and is above 0 since the first run, so the next wait
            // compares with the present figure instead of with 0.
            const int held = gate.held();
            panel->amountBox()->setValue(20);
            QVERIFY(LvTest::waitFor([&] { return gate.held() > held; }));
            panel->cancelProcessing();
            gate.open();
            QVERIFY(LvTest::waitFor([&] { return panel->amountBox()->value() == 70; }, 20000));
            // Unlike the cancelled first run, this one leaves the panel open, because there is a
            // finished preview to fall back on.
            QVERIFY(panel->isActive());
            QCOMPARE(panel->currentImage(), kept);
        }
    }

    // The colour panel's HDR switch shows with the worker registered, and its
    // stage changes the photo; the catalogue offers the tool.
    void reachability()
    {
        HdrTestingMode testing(false);
        QVERIFY(FilterWorkerRegistry::contains(QStringLiteral("FilterHDRWorker")));
        QVERIFY(EditorPropertyFactory::contains(QStringLiteral("Hdr")));
        HdrEditor e;
        CoIconButton *button = e.area()->sideFrame()->toolButton(QStringLiteral("Hdr"));
        QVERIFY(button && button->isVisible());

        e.box()->showPropertyWidget(QStringLiteral("Color"));
        auto *color = qobject_cast<EditorPropertyColor *>(e.box()->currentWidget());
        QVERIFY(color);
        QVERIFY(LvTest::waitFor([&] { return !color->currentImage().isNull(); }));
        QVERIFY(color->hdrBox()->isVisible());
        const QImage before = color->currentImage();
        // The click lands near the left edge at half height, where a checkbox has its indicator.
        // The default position, the centre, may lie beside the label in a wide box and would then
        // do nothing.
        QTest::mouseClick(color->hdrBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, color->hdrBox()->height() / 2));
        QVERIFY(color->hdrBox()->isChecked());
        QVERIFY(LvTest::waitFor(
            [&] {
                // All three conditions are needed: a task may still be running while the old
                // picture is shown, and the picture may be null for a moment, which would also
                // differ from the earlier one.
                return !color->isTaskRunning() && !color->currentImage().isNull() && color->currentImage() != before;
            },
            30000));
        e.box()->hidePropertyWidget();
    }

private:
    // A pointer and not a plain member, because the set has to be created in initTestCase, at a
    // chosen moment, and not with the test object.
    std::unique_ptr<HdrStageCounters::CounterSet> mCounters;
};

} // namespace

LV_TEST_CLASS(TstHdrPanel)
#include "tst_hdrpanel.moc"
