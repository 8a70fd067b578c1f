// The recipe steps edited in the editor's panels, with test panels in the
// registry: which steps the panel offers, the curve row's check box, edit and
// clear, film slots filled from the film panel, the decoration row, and the
// editors closed when the tab is hidden.
#include "BatchEditorFixture.h"

#include "BatchControlFilmListFrame.h"
#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "CoIconButton.h"
#include "EditorImageItem.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"
#include "FilterWorkerRegistry.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <memory>

using namespace BatchEditorFixture;

namespace {

const QStringList kRecipePanelIds{"Film", "Light", "CurvePanel", "Decoration"};

// A panel that shows nothing; its apply and cancel buttons accept and reject,
// and it keeps what the batch handed it.
class RecipeTestPanel : public EditorPanel
{
public:
    RecipeTestPanel(QWidget *parent, const QMargins &margins, int type)
        : EditorPanel(parent, margins, type)
    {
        connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
        connect(addApplyButton(), &CoIconButton::clicked, this, &EditorPanel::accept);
    }

    int shows = 0;
    ActionProperty current;
    QList<ActionProperty> before;
    QVariantMap curve;
    QVariantMap restoredCurve;
    QVariant decoration;
    QList<bool> mergeCalls;

protected:
    void onShow() override { ++shows; }
    void onProcessFinished(QImage, ActionProperty, int) override {}
};

RecipeTestPanel *asTest(EditorPanel *panel)
{
    return static_cast<RecipeTestPanel *>(panel);
}

// Enters test panels under the four ids for the life of the object (with or
// without the hooks the batch needs) and puts back what was there.
class RecipePanels
{
public:
    explicit RecipePanels(bool register_, bool hooks = true)
    {
        for (const QString &id : kRecipePanelIds) {
            mSaved << EditorPanelRegistry::entry(id);
            EditorPanelRegistry::Entry entry;
            if (register_) {
                entry.create = [](QWidget *parent, const QMargins &margins, int type) -> EditorPanel * {
                    return new RecipeTestPanel(parent, margins, type);
                };
            }
            if (hooks) {
                entry.restoreSelected = [](EditorPanel *panel, const ActionProperty &current,
                                           const QList<ActionProperty> &before) {
                    asTest(panel)->current = current;
                    asTest(panel)->before = before;
                };
                entry.saveState = [](EditorPanel *panel) { return asTest(panel)->curve; };
                entry.restoreState = [](EditorPanel *panel, const QVariantMap &state) {
                    asTest(panel)->restoredCurve = state;
                };
                entry.setMergeEnabled = [](EditorPanel *panel, bool on) { asTest(panel)->mergeCalls << on; };
                entry.resultState = [](EditorPanel *panel) { return asTest(panel)->decoration; };
            }
            EditorPanelRegistry::add(id, entry);
        }
    }
    ~RecipePanels()
    {
        for (int i = 0; i < kRecipePanelIds.size(); ++i)
            EditorPanelRegistry::add(kRecipePanelIds[i], mSaved[i]);
    }

private:
    QList<EditorPanelRegistry::Entry> mSaved;
};

// A tab built while a film worker exists (a pass-through stand-in when the tree
// has none), shown, with the panel taking edits without a photo: nothing runs.
class RecipeTab
{
public:
    explicit RecipeTab(bool filmWorker = true)
    {
        const QString film = "FilterFilmWorker";
        const bool standIn = filmWorker && !FilterWorkerRegistry::contains(film);
        if (standIn)
            FilterWorkerRegistry::add(film, [](const QVariant &) { return new PassWorker; });
        tab.reset(new BatchWidget);
        if (standIn)
            FilterWorkerRegistry::remove(film);
        tab->resize(1000, 700);
        tab->show();
        panel()->setEnabled(true);
    }
    BatchControlFrame *panel() const { return tab->controlFrame(); }
    std::unique_ptr<BatchWidget> tab;
};

void clickOn(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
}

ActionProperty filmAction(const QString &mode)
{
    return ActionProperty("Film", "Film", {{"mode", mode}});
}

} // namespace

class TstBatchPanelEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A step is offered only while its panel (with the batch's hooks) and, for
    // the chain's steps, its worker exist.
    void stepsOfferedByRegistrations_data()
    {
        QTest::addColumn<bool>("panels");
        QTest::addColumn<bool>("hooks");
        QTest::addColumn<bool>("filmWorker");
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("others");
        QTest::newRow("nothing registered") << false << false << false << false << false;
        QTest::newRow("panels without the hooks") << true << false << true << false << false;
        QTest::newRow("no film worker") << true << true << false << false << true;
        QTest::newRow("panels and workers") << true << true << true << true << true;
    }

    void stepsOfferedByRegistrations()
    {
        QFETCH(bool, panels);
        QFETCH(bool, hooks);
        QFETCH(bool, filmWorker);
        QFETCH(bool, film);
        QFETCH(bool, others);
        RecipePanels registered(panels, hooks);
        // Without the film worker of the tree, if it has one.
        if (!filmWorker && FilterWorkerRegistry::contains("FilterFilmWorker"))
            QSKIP("the tree has a film worker");
        RecipeTab t(filmWorker);
        BatchControlFrame *panel = t.panel();
        QCOMPARE(panel->filmGroup()->isVisible(), film);
        QCOMPARE(panel->lightGroup()->isVisible(), film);
        QCOMPARE(panel->curveRow()->isVisible(), others);
        QCOMPARE(panel->decorationRow()->isVisible(), others);
    }

    // Ticking curves without a curve opens the editor; cancelling leaves them off.
    void curveTickOpensEditorAndCancelLeavesOff()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        auto *check = LvTest::child<QCheckBox>(panel, "curveCheck");
        auto *clear = LvTest::child<CoIconButton>(panel, "curveClearButton");
        QVERIFY(!clear->isVisible());
        QSignalSpy changed(panel, &BatchControlFrame::curveChanged);
        clickOn(check);
        EditorPanel *editor = panel->curvePanel();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(asTest(editor)->shows, 1);
        QVERIFY(editor->property("_fromCheckBox").toBool());
        clickOn(editor->cancelButton());
        QVERIFY(editor->isHidden());
        QVERIFY(!check->isChecked());
        QVERIFY(!clear->isVisible());
        QCOMPARE(changed.count(), 0);
        QVERIFY(panel->curveList().isEmpty());
    }

    // An accepted curve is stored and ticked; unticking keeps it out of the recipe
    // without losing it, ticking brings it back at once, and clear removes it.
    void storedCurveTickUntickAndClear()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        auto *check = LvTest::child<QCheckBox>(panel, "curveCheck");
        auto *clear = LvTest::child<CoIconButton>(panel, "curveClearButton");
        QSignalSpy changed(panel, &BatchControlFrame::curveChanged);
        clickOn(LvTest::child<CoIconButton>(panel, "curveEditButton"));
        EditorPanel *editor = panel->curvePanel();
        QVERIFY(!editor->property("_fromCheckBox").toBool());
        const QVariantMap curve{{"points", "0,0;128,160;255,255"}};
        asTest(editor)->curve = curve;
        clickOn(editor->applyButton());
        QCOMPARE(changed.count(), 1);
        QVERIFY(check->isChecked());
        QVERIFY(clear->isVisible());
        QCOMPARE(panel->curveList(), QList<QVariantMap>{curve});
        QVERIFY(panel->isModified());

        clickOn(check);
        QCOMPARE(changed.count(), 2);
        QVERIFY(panel->curveList().isEmpty());
        QCOMPARE(panel->curveParameters(), curve);
        clickOn(check);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(asTest(editor)->shows, 1);
        QVERIFY(editor->isHidden());
        QCOMPARE(panel->curveList().size(), 1);

        // The editor reopens on the stored curve.
        clickOn(LvTest::child<CoIconButton>(panel, "curveEditButton"));
        QCOMPARE(asTest(editor)->restoredCurve, curve);
        clickOn(editor->cancelButton());
        QVERIFY(check->isChecked());
        QCOMPARE(changed.count(), 3);

        clickOn(clear);
        QCOMPARE(changed.count(), 4);
        QVERIFY(!check->isChecked());
        QVERIFY(!clear->isVisible());
        QVERIFY(panel->curveList().isEmpty());
        QVERIFY(panel->curveParameters().isEmpty());
    }

    // The film panel fills the slot it was opened for, with the checked effects
    // before that slot handed to it; the recipe holds the effect while its slot
    // is ticked. A slot index outside the list stores nothing.
    void filmPanelFillsItsSlot()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        panel->filmGroup()->titleButton()->click();
        BatchControlFilmListFrame *list = panel->filmList();
        QSignalSpy changed(panel, &BatchControlFrame::filmChanged);

        clickOn(list->slotAddButton(0));
        EditorPanel *editor = panel->initializeFilmPanel();
        QVERIFY(editor->isVisible());
        editor->setActionProperty(filmAction("sepia"));
        clickOn(editor->applyButton());
        QCOMPARE(changed.count(), 1);

        clickOn(list->slotAddButton(2));
        QVERIFY(asTest(editor)->current.parameters().isEmpty());
        QCOMPARE(asTest(editor)->before.size(), 1);
        QCOMPARE(asTest(editor)->before.first().parameters().value("mode").toString(), QString("sepia"));
        editor->setActionProperty(filmAction("fade"));
        clickOn(editor->applyButton());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(list->actionProperty(2).parameters().value("mode").toString(), QString("fade"));
        QVERIFY(list->actionProperty(1).parameters().isEmpty());
        QCOMPARE(panel->filmPropertyList().size(), 2);
        QVERIFY(panel->filmGroup()->isModified());

        clickOn(list->slotCheckBox(2));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(panel->filmPropertyList().size(), 1);
        QCOMPARE(panel->filmPropertyList().first().parameters().value("mode").toString(), QString("sepia"));

        // A cancelled edit changes nothing.
        clickOn(list->slotTitleButton(0));
        QCOMPARE(asTest(editor)->current.parameters().value("mode").toString(), QString("sepia"));
        editor->setActionProperty(filmAction("other"));
        clickOn(editor->cancelButton());
        QCOMPARE(changed.count(), 3);
        QCOMPARE(list->actionProperty(0).parameters().value("mode").toString(), QString("sepia"));

        Q_EMIT list->addRequested(9);
        QVERIFY(editor->isVisible());
        editor->setActionProperty(filmAction("lost"));
        clickOn(editor->applyButton());
        QCOMPARE(changed.count(), 3);
        QCOMPARE(panel->filmPropertyList().size(), 1);
    }

    // The light list has its own panel and signal.
    void lightPanelIsItsOwn()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        panel->lightGroup()->titleButton()->click();
        QSignalSpy films(panel, &BatchControlFrame::filmChanged);
        QSignalSpy lights(panel, &BatchControlFrame::lightChanged);
        clickOn(panel->lightList()->slotAddButton(1));
        EditorPanel *editor = panel->initializeLightPanel();
        QVERIFY(editor != panel->initializeFilmPanel());
        QVERIFY(editor->isVisible());
        editor->setActionProperty(filmAction("flare"));
        clickOn(editor->applyButton());
        QCOMPARE(lights.count(), 1);
        QCOMPARE(films.count(), 0);
        QCOMPARE(panel->lightPropertyList().size(), 1);
        QVERIFY(panel->filmPropertyList().isEmpty());
    }

    // Ticking the decoration without one opens its editor (merging off);
    // cancelling leaves it unticked, applying puts it on the preview.
    void decorationTickOpensEditor()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        auto *check = LvTest::child<QCheckBox>(panel, "decorationCheck");
        auto *clear = LvTest::child<CoIconButton>(panel, "decorationClearButton");
        clickOn(check);
        EditorPanel *editor = panel->decorationPanel();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(asTest(editor)->mergeCalls, QList<bool>{false});
        QCOMPARE(editor->imageItem(), t.tab->imageItem());
        clickOn(editor->cancelButton());
        QVERIFY(!check->isChecked());
        QVERIFY(!clear->isVisible());

        clickOn(check);
        QVariantMap border{{"type", "solid"}, {"margins", "10,10,10,10"}};
        asTest(editor)->decoration = QVariantMap{{"decoration", QVariantMap{{"mode", "border"}, {"border", border}}}};
        clickOn(editor->applyButton());
        QVERIFY(check->isChecked());
        QVERIFY(clear->isVisible());
        QVERIFY(t.tab->imageItem()->decorationMode() != 0);
        QCOMPARE(panel->decorationState().toMap().value("mode").toString(), QString("border"));

        // Unticking hides the decoration and keeps it; ticking puts it back.
        clickOn(check);
        QCOMPARE(t.tab->imageItem()->decorationMode(), 0);
        clickOn(check);
        QVERIFY(t.tab->imageItem()->decorationMode() != 0);
        QCOMPARE(asTest(editor)->shows, 2);

        clickOn(clear);
        QVERIFY(!check->isChecked());
        QVERIFY(!clear->isVisible());
        QCOMPARE(t.tab->imageItem()->decorationMode(), 0);
    }

    // Hiding the tab rejects an open editor: the stored curve stays.
    void hidingTheTabRejectsEditors()
    {
        RecipePanels registered(true);
        RecipeTab t;
        BatchControlFrame *panel = t.panel();
        clickOn(LvTest::child<CoIconButton>(panel, "curveEditButton"));
        EditorPanel *editor = panel->curvePanel();
        const QVariantMap stored{{"points", "0,0;255,200"}};
        asTest(editor)->curve = stored;
        clickOn(editor->applyButton());
        clickOn(LvTest::child<CoIconButton>(panel, "curveEditButton"));
        asTest(editor)->curve = QVariantMap{{"points", "0,40;255,255"}};
        QSignalSpy changed(panel, &BatchControlFrame::curveChanged);
        QVERIFY(editor->isVisible());
        t.tab->visibilityChanged(false);
        QVERIFY(editor->isHidden());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(panel->curveParameters(), stored);
    }
};

LV_TEST_CLASS(TstBatchPanelEditors)
#include "tst_batchpaneleditors.moc"
