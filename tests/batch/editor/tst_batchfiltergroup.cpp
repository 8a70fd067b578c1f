// The generated filter categories of the recipe panel as the user meets them: the
// controls built from the workers' parameters, which filters the chain receives,
// the category switch and reset, the hdr and magic colour rules with the linked
// magic colour sliders, and the stage the chain restarts from after a change.
#include "BatchEditorFixture.h"

#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "FilterBatchParameter.h"
#include "FilterWorkerRegistry.h"
#include "FilterWorkerSet.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <algorithm>

using namespace BatchEditorFixture;

namespace {

// A film grain worker with one slider, for a tree whose film grain is not built.
class GrainStandIn : public PassWorker
{
public:
    // Each call returns a newly allocated parameter, so two panels built from this worker would
    // not share a value.
    QList<FilterBatchParameter *> createBatchParameterList() const override
    {
        return {new FilterBatchSliderParameter("amount", "Grain", 0, -1, 100, 0)};
    }
};

// The panel stores the parameter's address in a dynamic property of the control, as a plain void
// pointer. The cast back is unchecked, and a widget without the property gives null, so pass only
// widgets taken from a record's widgets list.
FilterBatchParameter *parameterOf(const QWidget *control)
{
    return static_cast<FilterBatchParameter *>(control->property("_paramPtr").value<void *>());
}

// Returns the first record with that name, or null when the panel has no such filter.
const BatchFilterRecord *recordNamed(const BatchControlFrame *panel, const QString &name)
{
    for (const BatchFilterRecord *record : panel->filterRecords()) {
        if (record->name == name)
            return record;
    }
    return nullptr;
}

// The control of a filter's parameter.
template <class T> T *controlOf(const BatchControlFrame *panel, const QString &filter, const QString &parameter)
{
    // Null covers three cases: no filter of that name, no parameter of that name, or a control of
    // another class than T. A single QVERIFY on the result therefore also checks the kind of
    // control.
    const BatchFilterRecord *record = recordNamed(panel, filter);
    if (!record)
        return nullptr;
    for (QWidget *widget : record->widgets) {
        if (parameterOf(widget)->name() == parameter)
            return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// The order of the entries is kept, so comparing the result with a string list checks the running
// order as well as which filters are present.
QStringList namesOf(const QList<BatchControlFrame::FilterEntry> &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names << entry.first;
    return names;
}

// Changes the first control of a filter as a user would.
void changeFirstControl(const BatchFilterRecord *record)
{
    // The edit depends on the kind of control. The key press goes through the combo's own
    // handling, which also emits activated, unlike setCurrentIndex. The slider jumps to whichever
    // end it is not at, so its value really changes. The click lands 4 pixels from the left edge,
    // on the indicator, because the middle of a wide check box can lie beside its label and miss.
    QWidget *widget = record->widgets.first();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        QTest::keyClick(combo, Qt::Key_Down);
    else if (auto *slider = qobject_cast<CoSliderBox *>(widget))
        slider->setValue(slider->value() == slider->maximum() ? slider->minimum() : slider->maximum());
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
}

} // namespace

// The tests build their own tab or panel, so edits do not carry over from one to the next. What
// they do share is the worker registry: a test that changes it has to put it back, or tabs built
// later would offer other filters.
class TstBatchFilterGroup : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Set once in initTestCase. The tests write their photos here under different names, so none
    // replaces another's file.
    QString mDir;

    // A shown tab with a small photo loaded, so that the panel takes edits.
    bool openTab(BatchWidget *tab, const char *name)
    {
        // The result is that of the load, so callers wrap the call in QVERIFY and stop when no
        // photo arrives.
        tab->resize(1000, 700);
        tab->show();
        return loadAndWait(tab, {writePhoto(mDir, QLatin1String(name), QSize(80, 60))});
    }

private Q_SLOTS:
    // Qt Test runs this slot once before the first test, so mDir is filled before openTab uses it.
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    // A worker without batch parameters adds neither controls nor a record; a
    // separator entry of a combo is never chosen.
    void emptyWorkerAndSeparators()
    {
        BatchWidget tab;
        BatchControlFrame *panel = tab.controlFrame();
        const int records = panel->filterRecords().size();
        // Counting every descendant widget also catches a stray label or an empty row that belongs
        // to no record.
        const int controls = panel->findChildren<QWidget *>().size();
        tab.processing()->addFilterWorker("Nothing", new PassWorker, 0, 9, 1);
        QCOMPARE(panel->filterRecords().size(), records);
        QCOMPARE(panel->findChildren<QWidget *>().size(), controls);

        BatchControlFrame plain(nullptr, nullptr);
        // Entries 0 and 2 both lack a label, but only entry 2 has an invalid QVariant as its
        // value, and that is what makes it a separator.
        auto *choice = new FilterBatchComboParameter(
            "level", "Level", {{QString(), 0}, {"A", 1}, {QString(), QVariant()}, {"B", 2}});
        plain.addFilter(1, 0, 0, "Levels", {choice});
        plain.addFilterDone();
        auto *combo = controlOf<QComboBox>(&plain, "Levels", "level");
        QVERIFY(combo);
        // Qt marks separator items of a combo with this text under the accessible description
        // role.
        QCOMPARE(combo->itemData(2, Qt::AccessibleDescriptionRole).toString(), QString("separator"));
        // From entry 0 the first press reaches entry 1, and the second skips the separator at 2
        // and lands on 3, whose value is 2.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 3);
        QCOMPARE(choice->value().toInt(), 2);
    }

    // The members a worker lists beside their group are built once, under the
    // group's box, and shown while it is checked.
    void groupMembersBuiltUnderTheirBox()
    {
        BatchControlFrame panel(nullptr, nullptr);
        panel.show();
        auto *member = new FilterBatchSliderParameter("g/amount", "Amount", 0, -1, 100, 10);
        // The member reaches the panel twice, inside the group here and beside it in the list
        // given to addFilter. The counts below show that this makes two controls and a single
        // slider, not a second slider for the same parameter.
        auto *group = new FilterBatchGroupParameter("g", "Group", {member});
        member->setGroupParameter(group);
        panel.addFilter(1, 1, 0, "Grouped", {group, member});
        panel.addFilterDone();
        const BatchFilterRecord *record = recordNamed(&panel, "Grouped");
        QVERIFY(record);
        QCOMPARE(record->parameters, (QList<FilterBatchParameter *>{group, member}));
        QCOMPARE(record->widgets.size(), 2);
        QCOMPARE(panel.findChildren<CoSliderBox *>().size(), 1);
        auto *box = qobject_cast<QCheckBox *>(record->widgets[0]);
        auto *slider = qobject_cast<CoSliderBox *>(record->widgets[1]);
        QVERIFY(box && slider);
        QVERIFY(!slider->isVisibleTo(&panel));
        // The category has to be opened first, since isVisible is true only when the ancestors are
        // shown too, and the slider would fail the check below however the box is set.
        panel.categoryGroup(1)->titleButton()->click();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QVERIFY(slider->isVisible());
        QVERIFY(group->value());
        QCOMPARE(namesOf(panel.filterList(1)), QStringList{"Grouped"});
    }

    // Nothing runs at the defaults; one changed sharpen level gives one entry; a
    // category switched off is left out with its values kept.
    void filterListFollowsChangesAndSwitch()
    {
        BatchWidget tab;
        QVERIFY(openTab(&tab, "list.png"));
        BatchControlFrame *panel = tab.controlFrame();
        QVERIFY(panel->filterList(0).isEmpty());
        QVERIFY(panel->filterList(1).isEmpty());

        auto *sharpen = controlOf<QComboBox>(panel, "Sharpen", "amount");
        QVERIFY(sharpen);
        // The spy starts after loading, so the count below holds the signals of this one key
        // press.
        QSignalSpy changed(panel, &BatchControlFrame::filterChanged);
        QTest::keyClick(sharpen, Qt::Key_Down);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 0);
        const QList<BatchControlFrame::FilterEntry> entries = panel->filterList(0);
        QCOMPARE(namesOf(entries), QStringList{"Sharpen"});
        // An entry carries the filter's whole parameter list, the unchanged ones included, in the
        // order of the record.
        QCOMPARE(entries.first().second, recordNamed(panel, "Sharpen")->parameters);
        // The chain's groups and the panel's categories are numbered separately. Sharpen runs in
        // group 0, yet its controls belong to category 1, which is why switching category 0 off
        // below removes Color and leaves Sharpen in the same list.
        QVERIFY(panel->categoryGroup(1)->isModified());

        // Color is changed after Sharpen but is listed before it: the list follows the chain's
        // order, not the order of the edits.
        controlOf<CoSliderBox>(panel, "Color", "contrast")->setValue(20);
        QCOMPARE(namesOf(panel->filterList(0)), (QStringList{"Color", "Sharpen"}));
        QVERIFY(waitIdle(&tab));
        auto *colorSwitch = LvTest::child<CoIconButton>(panel, "categorySwitch0");
        QSignalSpy refreshed(panel, &BatchControlFrame::filterRefreshed);
        panel->categoryGroup(0)->titleButton()->click();
        QTest::mouseClick(colorSwitch, Qt::LeftButton);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(namesOf(panel->filterList(0)), QStringList{"Sharpen"});
        // A category that is switched off counts as unmodified even though its contrast is still
        // 20, as the check after switching it on again shows.
        QVERIFY(!panel->categoryGroup(0)->isModified());
        QVERIFY(waitIdle(&tab));
        QTest::mouseClick(colorSwitch, Qt::LeftButton);
        QCOMPARE(namesOf(panel->filterList(0)), (QStringList{"Color", "Sharpen"}));
        QCOMPARE(static_cast<FilterBatchSliderParameter *>(
                     parameterOf(controlOf<CoSliderBox>(panel, "Color", "contrast")))->value(),
                 20);
        // Waits for the run started by the last click, so that it is over before the tab is
        // destroyed at the end of the test.
        QVERIFY(waitIdle(&tab));
    }

    // While the panel is being restored, a slider changes no parameter, starts no
    // run and reports nothing.
    void updatingFlagSilencesSliders()
    {
        BatchWidget tab;
        QVERIFY(openTab(&tab, "quiet.png"));
        BatchControlFrame *panel = tab.controlFrame();
        const QImage before = tab.previewImage();
        auto *contrast = controlOf<CoSliderBox>(panel, "Color", "contrast");
        QSignalSpy changed(panel, &BatchControlFrame::filterChanged);
        // The flag has to be raised before the value is set and lowered after it, because the
        // slider reports its move during setValue.
        panel->setUpdating(true);
        contrast->setValue(60);
        panel->setUpdating(false);
        // Gives a run that was only scheduled the time to start. Without the wait the idle check
        // could pass before the event loop had reached it.
        QTest::qWait(50);
        QCOMPARE(static_cast<FilterBatchSliderParameter *>(parameterOf(contrast))->value(), 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(isIdle(&tab));
        QCOMPARE(tab.previewImage(), before);
        QVERIFY(!panel->isModified());
    }

    // Moving the dark magic colour slider drags the bright one at the distance
    // last set on the bright one, within 0 to 100.
    void linkedMagicColorSliders_data()
    {
        QTest::addColumn<int>("dark");
        QTest::addColumn<int>("bright");
        QTest::addColumn<int>("expected");
        // The distance is dark minus bright, here 50 - 30 = 20. The test then moves dark to 80, so
        // bright lands on 80 - 20 = 60.
        QTest::newRow("distance 20") << 50 << 30 << 60;
        // Bright lies above dark: 50 - 90 = -40, so 80 + 40 = 120, which is cut to 100.
        QTest::newRow("distance -40") << 50 << 90 << 100;
        // A distance of 90 needs a dark value of at least 90, hence the 100. Then 80 - 90 = -10 is
        // raised to 0.
        QTest::newRow("distance 90") << 100 << 10 << 0;
    }

    void linkedMagicColorSliders()
    {
        QFETCH(int, dark);
        QFETCH(int, bright);
        QFETCH(int, expected);
        BatchWidget tab;
        BatchControlFrame *panel = tab.controlFrame();
        auto *darkBox = controlOf<CoSliderBox>(panel, "Color", "magiccolor/amountDrk");
        auto *brightBox = controlOf<CoSliderBox>(panel, "Color", "magiccolor/amountBrt");
        QVERIFY(darkBox && brightBox);
        // Dark has to be set before bright, because moving dark drags bright along. In the third
        // row the other order would set bright to 10 at a distance of 50 - 10 = 40, and dark at
        // 100 would then pull it to 60.
        darkBox->setValue(dark);
        brightBox->setValue(bright);
        QSignalSpy changed(panel, &BatchControlFrame::filterChanged);
        darkBox->setValue(80);
        QCOMPARE(brightBox->value(), double(expected));
        // The dragged slider must write its parameter too, or the chain would run with the old
        // bright value while the panel shows the new one.
        QCOMPARE(static_cast<FilterBatchSliderParameter *>(parameterOf(brightBox))->value(), expected);
        QCOMPARE(static_cast<FilterBatchSliderParameter *>(parameterOf(darkBox))->value(), 80);
        // Two sliders and two parameters changed, but the move is reported once, so one drag does
        // not ask for two runs.
        QCOMPARE(changed.count(), 1);
    }

    // hdr and magic colour each show their own sliders; protecting skin tones is
    // offered while either is on.
    void hdrAndMagicColorShowTheirRows()
    {
        const QString hdrWorker = "FilterHDRWorker";
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(hdrWorker);
        // Registered before the tab is made, because the panel decides whether to offer hdr from
        // the workers known at that time. A real worker is left in place.
        if (!real)
            FilterWorkerRegistry::add(hdrWorker, [](const QVariant &) { return new PassWorker; });
        // A failing QVERIFY returns from the function at once, so the clean-up sits in a guard. It
        // is declared before the tab and therefore runs after the tab is gone.
        auto restore = qScopeGuard([&] {
            if (!real)
                FilterWorkerRegistry::remove(hdrWorker);
        });
        BatchWidget tab;
        QVERIFY(openTab(&tab, "rules.png"));
        BatchControlFrame *panel = tab.controlFrame();
        panel->categoryGroup(0)->titleButton()->click();
        auto *hdr = controlOf<QCheckBox>(panel, "Color", "hdr");
        auto *magic = controlOf<QCheckBox>(panel, "Color", "magiccolor");
        auto *skin = controlOf<QCheckBox>(panel, "Color", "skintones");
        QVERIFY(hdr && magic && skin);
        QVERIFY(hdr->property("_highlight").toBool());
        QList<QWidget *> hdrRows;
        QList<QWidget *> magicRows;
        for (QWidget *widget : recordNamed(panel, "Color")->widgets) {
            const QString name = parameterOf(widget)->name();
            // The slash matters: it leaves out the boxes themselves, which are named "hdr" and
            // "magiccolor" and stay visible throughout.
            if (name.startsWith("hdr/"))
                hdrRows << widget;
            else if (name.startsWith("magiccolor/"))
                magicRows << widget;
        }
        // The sizes are checked first because all_of is true for an empty list, so with no rows
        // found the visibility checks below would prove nothing.
        QCOMPARE(hdrRows.size(), 2);
        QCOMPARE(magicRows.size(), 2);
        auto shown = [](const QList<QWidget *> &rows, bool visible) {
            return std::all_of(rows.begin(), rows.end(), [visible](QWidget *w) { return w->isVisible() == visible; });
        };
        QVERIFY(!skin->isVisible() && shown(hdrRows, false) && shown(magicRows, false));

        const struct
        {
            QCheckBox *box;
            bool hdrOn;
            // Each step toggles one box and builds on the step before: hdr alone, both, magic
            // colour alone, neither. The third step shows that the skin tone box stays while one
            // of the two is still on.
            bool magicOn;
        } steps[] = {{hdr, true, false}, {magic, true, true}, {hdr, false, true}, {magic, false, false}};
        for (const auto &step : steps) {
            QTest::mouseClick(step.box, Qt::LeftButton, {}, QPoint(4, step.box->height() / 2));
            // Retries while events are processed, since the rows need not have changed by the time
            // the click returns.
            QTRY_VERIFY(shown(hdrRows, step.hdrOn) && shown(magicRows, step.magicOn));
            QCOMPARE(skin->isVisible(), step.hdrOn || step.magicOn);
            QCOMPARE(static_cast<FilterBatchCheckParameter *>(parameterOf(hdr))->value(), step.hdrOn);
            QCOMPARE(static_cast<FilterBatchCheckParameter *>(parameterOf(magic))->value(), step.magicOn);
        }
        QVERIFY(waitIdle(&tab));
    }

    // Without an hdr worker the box and its sliders are not offered (the magic colour
    // rows still are); a registered worker brings them back in the next tab.
    void hdrAbsentWithoutItsWorker()
    {
        const QString hdrWorker = "FilterHDRWorker";
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor(hdrWorker);
        // Removed even if a real worker exists, so that the first pass below sees none. The
        // constructor saved above is what the guard puts back.
        FilterWorkerRegistry::remove(hdrWorker);
        auto restore = qScopeGuard([&] {
            FilterWorkerRegistry::remove(hdrWorker);
            if (real)
                FilterWorkerRegistry::add(hdrWorker, real);
        });
        // The pass without the worker has to come first, as the registration made in the second
        // pass lasts until the guard runs.
        for (const bool registered : {false, true}) {
            if (registered)
                FilterWorkerRegistry::add(hdrWorker, [](const QVariant &) { return new PassWorker; });
            BatchWidget tab;
            QVERIFY(openTab(&tab, registered ? "hdr-on.png" : "hdr-off.png"));
            BatchControlFrame *panel = tab.controlFrame();
            panel->categoryGroup(0)->titleButton()->click();
            auto *hdr = controlOf<QCheckBox>(panel, "Color", "hdr");
            auto *magic = controlOf<QCheckBox>(panel, "Color", "magiccolor");
            auto *skin = controlOf<QCheckBox>(panel, "Color", "skintones");
            QVERIFY(hdr && magic && skin);
            // The box is built in both passes, so finding it says nothing; only its visibility
            // tells whether hdr is offered.
            QCOMPARE(hdr->isVisible(), registered);
            QVERIFY(magic->isVisible());
            QTest::mouseClick(magic, Qt::LeftButton, {}, QPoint(4, magic->height() / 2));
            QTRY_VERIFY(skin->isVisible());
            // Magic colour is on and hdr is off in both passes, so the hdr sliders have to stay
            // hidden even when the worker is registered.
            for (QWidget *widget : recordNamed(panel, "Color")->widgets) {
                if (parameterOf(widget)->name().startsWith("hdr/"))
                    QVERIFY(!widget->isVisible());
            }
            if (registered) {
                QTest::mouseClick(hdr, Qt::LeftButton, {}, QPoint(4, hdr->height() / 2));
                QTRY_VERIFY(std::any_of(recordNamed(panel, "Color")->widgets.begin(),
                                        recordNamed(panel, "Color")->widgets.end(), [](QWidget *w) {
                                            return parameterOf(w)->name().startsWith("hdr/") && w->isVisible();
                                        }));
            }
            QVERIFY(waitIdle(&tab));
        }
    }

    // The groups run in their orders whatever the order of registration; film
    // grain joins group 1 when its worker exists.
    void groupsRunInOrder()
    {
        const QString grain = "FilterFilmGrainWorker";
        // Asked before anything is added, so that a real film grain worker is neither replaced
        // here nor removed below.
        const bool standIn = !FilterWorkerRegistry::contains(grain);
        if (standIn)
            FilterWorkerRegistry::add(grain, [](const QVariant &) { return new GrainStandIn; });
        BatchWidget tab;
        // The tab took the worker when it was built, so the registry can be restored at once,
        // ahead of the first QVERIFY that might leave the function early.
        if (standIn)
            FilterWorkerRegistry::remove(grain);
        QVERIFY(openTab(&tab, "order.png"));
        BatchControlFrame *panel = tab.controlFrame();
        for (const BatchFilterRecord *record : panel->filterRecords())
            changeFirstControl(record);
        // Every filter now differs from its defaults, so both lists are complete and a filter
        // missing from its group, or out of order, fails here.
        QCOMPARE(namesOf(panel->filterList(0)), (QStringList{"Color", "Sharpen", "Blur", "Bloom"}));
        QCOMPARE(namesOf(panel->filterList(1)), (QStringList{"Vignette", "FilmGrain"}));
        QVERIFY(waitIdle(&tab, 60000));
    }

    // A reset brings the category's parameters and controls back to their
    // defaults in one refresh, and the linked sliders keep the reset distance.
    void resetRestoresDefaults()
    {
        BatchWidget tab;
        QVERIFY(openTab(&tab, "reset.png"));
        BatchControlFrame *panel = tab.controlFrame();
        panel->categoryGroup(0)->titleButton()->click();
        auto *contrast = controlOf<CoSliderBox>(panel, "Color", "contrast");
        auto *look = controlOf<QComboBox>(panel, "Color", "colorFilter");
        auto *darkBox = controlOf<CoSliderBox>(panel, "Color", "magiccolor/amountDrk");
        auto *brightBox = controlOf<CoSliderBox>(panel, "Color", "magiccolor/amountBrt");
        contrast->setValue(35);
        QTest::keyClick(look, Qt::Key_Down);
        // Sets the linked distance to 50 - 30 = 20, which the reset has to forget.
        brightBox->setValue(30);
        QVERIFY(waitIdle(&tab));
        auto *reset = LvTest::child<CoIconButton>(panel, "categoryReset0");
        QVERIFY(reset->isEnabled());

        QSignalSpy refreshed(panel, &BatchControlFrame::filterRefreshed);
        QSignalSpy changed(panel, &BatchControlFrame::filterChanged);
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(refreshed.count(), 1);
        // Several controls go back to their defaults, yet none reports a change of its own; the
        // single refresh stands for them all.
        QCOMPARE(changed.count(), 0);
        for (const FilterBatchParameter *parameter : recordNamed(panel, "Color")->parameters)
            QVERIFY2(!parameter->isChanged(), qPrintable(parameter->name()));
        QCOMPARE(contrast->value(), 0.0);
        QCOMPARE(look->currentIndex(), 0);
        QCOMPARE(brightBox->value(), 50.0);
        QVERIFY(!reset->isEnabled());
        QVERIFY(!panel->categoryGroup(0)->isModified());
        darkBox->setValue(80);
        // Both sliders are at 50 after the reset, a distance of 0, so bright follows dark to 80.
        // Had the old distance of 20 survived, it would stop at 60.
        QCOMPARE(brightBox->value(), 80.0);
        QVERIFY(waitIdle(&tab));
    }

    // A group 0 change starts from the geometry image, a group 1 change from the
    // stored input of the curve stage; the earlier steps are not run again.
    void changesRestartAtTheirStage()
    {
        BatchWidget tab;
        QVERIFY(openTab(&tab, "stage.png"));
        BatchControlFrame *panel = tab.controlFrame();
        panel->setRefreshInterval(0);
        LvTest::child<QSpinBox>(panel, "marginLeft")->setValue(10);
        // Both conditions are needed: the tab can still be idle before the margin's run has begun.
        // The photo is 80 pixels wide, so a left margin of 10 leaves 70.
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.previewImage().width() == 70; }));

        // The counting workers go in only after the margin has been applied, so their counters
        // start at 0 and crop->runs shows whether a later change runs the crop again.
        auto *crop = new PassWorker;
        auto *sharpen = new PassWorker;
        auto *vignette = new PassWorker;
        FilterWorkerSet *workers = tab.processing()->workerSet();
        workers->addWorker("Crop", crop);
        workers->addWorker("Sharpen", sharpen);
        workers->addWorker("Vignette", vignette);

        QTest::keyClick(controlOf<QComboBox>(panel, "Sharpen", "amount"), Qt::Key_Down);
        QVERIFY(LvTest::waitFor([&] { return sharpen->runs == 1 && isIdle(&tab); }));
        QCOMPARE(crop->runs.load(), 0);
        QVERIFY(samePixels(sharpen->lastInput, tab.processing()->geometryImage()));
        // A width of 70 shows that the input was already cropped; the loaded photo would give 80.
        QCOMPARE(sharpen->lastInput.width(), 70);

        QTest::keyClick(controlOf<QComboBox>(panel, "Vignette", "amount"), Qt::Key_Down);
        QVERIFY(LvTest::waitFor([&] { return vignette->runs == 1 && isIdle(&tab); }));
        QCOMPARE(crop->runs.load(), 0);
        // Sharpen is still changed and part of the chain, but its count stays at 1: the later
        // stage starts from the stored image instead of running group 0 again.
        QCOMPARE(sharpen->runs.load(), 1);
        QVERIFY(samePixels(vignette->lastInput, tab.processing()->curveSourceImage()));
    }
};

LV_TEST_CLASS(TstBatchFilterGroup)
#include "tst_batchfiltergroup.moc"
