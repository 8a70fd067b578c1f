// The recipe panel's collapsible group and its six-slot list of film and light
// effects: opening and closing by the title only, and the saved list read back
// slot by slot.
#include "BatchControlFilmListFrame.h"
#include "BatchControlGroupFrame.h"
#include "CoIconButton.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Builds one entry in the form that restoreState reads, with the same keys that saveState writes.
QVariantMap filmEntry(const QString &name, const QVariantMap &parameters, bool enabled)
{
    return {{"action", "film"}, {"actionName", name}, {"parameters", parameters}, {"enabled", enabled}};
}

} // namespace

// Slots are counted from 0 to 5. The tests fill them through restoreState or setActionProperty,
// which stay silent, and use clicks where a signal is expected.
class TstBatchGroupFrame : public QObject
{
    Q_OBJECT

    static bool isFilled(BatchControlFilmListFrame &list, int slot)
    {
        // Page 1 of the slot's stack is the filled one and page 0 the empty one. Both signs must
        // agree for true, so a false result alone does not say which of them failed.
        return list.slotBox(slot)->currentIndex() == 1 && list.slotDeleteButton(slot)->isEnabled();
    }

private Q_SLOTS:
    void titleTogglesTheMarkDoesNot()
    {
        QWidget window;
        auto *content = new QFrame;
        // Declared after the window that is its parent, so it is destroyed first and takes itself
        // out of the window's children. In the reverse order the window would delete an object
        // that lives on the stack.
        BatchControlGroupFrame group("Crop", content, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&group);
        layout->addStretch();
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(&group, &BatchControlGroupFrame::clicked);
        // isHidden looks at the content's own state, so the check does not depend on whether the
        // window around it is shown.
        QVERIFY(content->isHidden());

        QTest::mouseClick(group.titleButton(), Qt::LeftButton);
        QVERIFY(!content->isHidden());
        // Comparing with a QVariant that holds a bool also fails when the property was never set,
        // as that gives an invalid QVariant.
        QCOMPARE(group.titleFrame()->property("_expanded"), QVariant(true));
        QVERIFY(group.markButton()->isChecked());
        QCOMPARE(clicks.count(), 1);

        // The mark is only a display: even enabled, a click on it changes nothing of its own.
        group.setModified(true);
        QVERIFY(group.isModified());
        QTest::mouseClick(group.markButton(), Qt::LeftButton);
        QVERIFY(group.markButton()->isChecked());
        QVERIFY(!content->isHidden());
        QCOMPARE(clicks.count(), 1);

        QTest::mouseClick(group.titleButton(), Qt::LeftButton);
        QVERIFY(content->isHidden());
        QCOMPARE(group.titleFrame()->property("_expanded"), QVariant(false));
        QVERIFY(!group.markButton()->isChecked());
    }

    void restoreKeepsSixSlots()
    {
        BatchControlFilmListFrame list(nullptr);
        QVariantList seven;
        // Seven entries for six slots: effects 0 to 5 are kept and effect 6 is dropped. Effect 0
        // has mode 0 and still counts as applied, since what matters is that its parameter map is
        // not empty.
        for (int i = 0; i < 7; ++i)
            seven << filmEntry(QString("effect %1").arg(i), {{"mode", i}}, true);
        list.restoreState(seven);
        const QVariantList saved = list.saveState().toList();
        QCOMPARE(saved.size(), 6);
        QCOMPARE(saved.last().toMap().value("actionName").toString(), QString("effect 5"));
        QCOMPARE(list.actionPropertyList().size(), 6);

        // The second list is shorter than the first, so slots 2 to 5 must be cleared; otherwise
        // effects 2 to 5 would remain behind "a" and "b".
        list.restoreState(QVariantList{filmEntry("a", {{"mode", 1}}, true), filmEntry("b", {{"mode", 2}}, true)});
        QVERIFY(isFilled(list, 0));
        QVERIFY(isFilled(list, 1));
        for (int slot = 2; slot < 6; ++slot) {
            QVERIFY(!isFilled(list, slot));
            QVERIFY(list.slotDeleteButton(slot)->isHidden());
            QVERIFY(list.actionProperty(slot).parameters().isEmpty());
        }
        QCOMPARE(list.actionPropertyList().size(), 2);
    }

    void disabledAndEmptyEntries()
    {
        BatchControlFilmListFrame list(nullptr);
        QSignalSpy changes(&list, &BatchControlFilmListFrame::changed);
        list.restoreState(QVariantList{filmEntry("off", {{"mode", 3}}, false), filmEntry("hollow", {}, true)});
        // Filled but switched off: kept, saved again, not applied.
        QVERIFY(isFilled(list, 0));
        QVERIFY(!list.slotCheckBox(0)->isChecked());
        QVERIFY(!list.slotTitleButton(0)->isEnabled());
        QCOMPARE(list.slotTitleButton(0)->text(), QString("off"));
        QVERIFY(list.actionPropertyList().isEmpty());
        // No parameters: an empty slot that still knows its action and name.
        QVERIFY(!isFilled(list, 1));
        // Checks the page by itself, because isFilled would also be false for a filled page with a
        // disabled delete button.
        QCOMPARE(list.slotBox(1)->currentIndex(), 0);
        QCOMPARE(list.actionProperty(1).action(), QString("film"));
        QCOMPARE(list.actionProperty(1).actionName(), QString("hollow"));
        const QVariantMap second = list.saveState().toList().at(1).toMap();
        QCOMPARE(second.value("actionName").toString(), QString("hollow"));
        // The entry came in enabled, but a slot without parameters is saved as switched off.
        QCOMPARE(second.value("enabled").toBool(), false);
        QVERIFY(second.value("parameters").toMap().isEmpty());
        // Restoring is not an edit by the user, so it must not report a change.
        QCOMPARE(changes.count(), 0);
        // Index 6 is one past the last slot: reading it gives an empty property and writing to it
        // is refused.
        QCOMPARE(list.actionProperty(6).action(), QString());
        QVERIFY(!list.setActionProperty(6, ActionProperty("film", {{"mode", 1}})));
    }

    void userSwitchesAndDeletes()
    {
        BatchControlFilmListFrame list(nullptr);
        list.show();
        QSignalSpy changes(&list, &BatchControlFilmListFrame::changed);
        QSignalSpy adds(&list, &BatchControlFilmListFrame::addRequested);
        QTest::mouseClick(list.slotAddButton(2), Qt::LeftButton);
        QCOMPARE(adds.count(), 1);
        QCOMPARE(adds.first().first().toInt(), 2);

        // Filling a slot from code returns true and emits nothing; the changes counted below come
        // from the clicks alone.
        QVERIFY(list.setActionProperty(2, ActionProperty("film", "Warm", {{"mode", 4}})));
        QVERIFY(list.setActionProperty(4, ActionProperty("film", "Cold", {{"mode", 5}})));
        QCOMPARE(changes.count(), 0);
        QVERIFY(list.slotTitleButton(2)->isEnabled());
        list.slotCheckBox(2)->click();
        QCOMPARE(changes.count(), 1);
        QVERIFY(!list.slotTitleButton(2)->isEnabled());
        // Slot 2 is switched off and slot 4 is still on, so one effect is applied.
        QCOMPARE(list.actionPropertyList().size(), 1);
        list.slotDeleteButton(4)->click();
        QCOMPARE(changes.count(), 2);
        QVERIFY(!isFilled(list, 4));
        // Switching off is not deleting: slot 2 keeps its effect although it is no longer applied.
        QVERIFY(isFilled(list, 2));
    }

    void listsBeforeIndex()
    {
        BatchControlFilmListFrame list(nullptr);
        list.setActionProperty(0, ActionProperty("film", "A", {{"mode", 1}}));
        list.setActionProperty(3, ActionProperty("film", "B", {{"mode", 2}}));
        QVERIFY(list.actionPropertyListBeforeIndex(0).isEmpty());
        // The given index is left out and empty slots add nothing, so of slots 0 to 2 only "A" is
        // returned.
        QCOMPARE(list.actionPropertyListBeforeIndex(3).size(), 1);
        // An index past the last slot is allowed and gives the whole list, in the same order as
        // actionPropertyList.
        const QList<ActionProperty> all = list.actionPropertyListBeforeIndex(9);
        const QList<ActionProperty> applied = list.actionPropertyList();
        QCOMPARE(all.size(), 2);
        QCOMPARE(applied.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(all[i].actionName(), applied[i].actionName());
    }
};

LV_TEST_CLASS(TstBatchGroupFrame)
#include "tst_batchgroupframe.moc"
