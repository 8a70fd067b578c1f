// The action table: which entries each view's exclusions leave, their keys and
// their order in the context menu, the twins of Return and rename, the factory the
// module registers; the way a triggered code travels (the view first, the table
// with the selection of that moment second); commands whose service is missing.
#include "LvTest.h"

#include "ViewerActionsDoubles.h"

#include "CommTabRegistry.h"
#include "CoConfig.h"
#include "ViewerModule.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The context menu as codes: "|" a separator, "stack" the image-stacking entry.
QString menuLayout(const ViewerActions &table)
{
    // One part per top-level entry, joined by blanks at the end, so a row can state the whole menu
    // as one string such as "0 3 | 5 6" and a wrong order shows up in the failure text.
    QStringList parts;
    for (QAction *action : table.contextMenuActions()) {
        if (action->isSeparator()) {
            parts << "|";
            continue;
        }
        // An action does not tell its own code here, so the code is found by asking the table for
        // 0 to 80 in turn and comparing pointers. It stays -1 when no code matches; the loop ends
        // at the first match.
        int code = -1;
        for (int c = 0; c <= 80 && code < 0; ++c)
            if (table.action(c) == action)
                code = c;
        // The stacking entry has no code of its own and is known by its submenu, which holds the
        // action of code 23. An entry that is neither becomes "?", which no expected layout
        // contains, so a stray entry fails the comparison.
        if (code >= 0)
            parts << QString::number(code);
        else if (action->menu() && action->menu()->actions().contains(table.action(23)))
            parts << "stack";
        else
            parts << "?";
    }
    return parts.join(' ');
}

// Both ends are included: range(64, 68) gives 64, 65, 66, 67 and 68. A last below first gives an
// empty list.
QList<int> range(int first, int last)
{
    QList<int> list;
    for (int c = first; c <= last; ++c)
        list << c;
    return list;
}

// The owner's action with this key, null when none.
QAction *ownerActionWithKey(QWidget *owner, const QKeySequence &key)
{
    // Looks only at actions added to the widget itself, not at those of its children, and returns
    // the first match. An empty key would match the first action without a shortcut, so callers
    // pass real keys.
    for (QAction *action : owner->actions())
        if (action->shortcut() == key)
            return action;
    return nullptr;
}

} // namespace

// The tests build their table on the stack, after the owner and the handler it points to. Locals
// go in reverse order, so the table is destroyed while both are still alive; keep that order of
// declaration in new tests.
class TstViewerActions : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // The desktop's name decides whether codes 64 to 68 exist, so the tests fix it rather than
        // depend on the session they run in.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    }
    void cleanup()
    {
        // QtTest calls this after each test function and each data row, also after a failed one.
        // The KDE row of the menu test changes the variable, and the tests that follow count on
        // GNOME.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        CommTabRegistry::unregisterTab("editor");
        // The factory is global and moduleRegistersTheFactory() starts by checking that there is
        // none, so a registered one must not survive its test.
        ViewerActionTable::setFactory({});
    }

    void everyCodeAndTheMenuOrder_data()
    {
        // "excluded" goes into the constructor, "absent" is what must be missing from the table
        // afterwards. They are separate because they can differ: on KDE nothing is excluded yet
        // five codes are missing, and an excluded 77 is still there.
        QTest::addColumn<QList<int>>("excluded");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QList<int>>("absent");

        // Top-level entries only. Commands that sit in submenus, such as 22, 23 or 27, have
        // actions in the table but do not appear in this string.
        const QString all = "0 1 2 3 | 5 6 7 8 9 | 11 13 14 15 | 16 17 18 19 20 21 stack | 25 26 24 | 30 45 | 64 70 4";
        QTest::newRow("nothing excluded") << QList<int>{} << "GNOME" << all << QList<int>{};
        // The whole first group (0 to 3) is gone here, yet the separator after it stays, so the
        // expected layout begins with "|".
        QTest::newRow("explorer") << QList<int>{0, 1, 2, 3, 5, 6, 9} << "GNOME"
                                  << "| 7 8 | 11 13 14 15 | 16 17 18 19 20 21 stack | 25 26 24 | 30 45 | 64 70 4"
                                  << QList<int>{0, 1, 2, 3, 5, 6, 9};
        QTest::newRow("loupe") << QList<int>{1, 2, 13} << "GNOME"
                               << "0 3 | 5 6 7 8 9 | 11 14 15 | 16 17 18 19 20 21 stack | 25 26 24 | 30 45 | 64 70 4"
                               << QList<int>{1, 2, 13};
        // Nothing is excluded by the caller; the desktop alone removes 64 to 68. Only 64 is a
        // top-level entry, so the layout loses one number while the table loses five codes.
        QTest::newRow("no desktop picture here")
            << QList<int>{} << "KDE"
            << "0 1 2 3 | 5 6 7 8 9 | 11 13 14 15 | 16 17 18 19 20 21 stack | 25 26 24 | 30 45 | 70 4"
            << range(64, 68);
        // The stacking and rotate entries both go; their submenus' commands stay.
        QTest::newRow("24 excluded") << QList<int>{24} << "GNOME"
                                     << "0 1 2 3 | 5 6 7 8 9 | 11 13 14 15 | 16 17 18 19 20 21 | 25 26 | 30 45 | 64 70 4"
                                     << QList<int>{24};
        // With both 30 and 45 gone their group is empty and one separator goes with it: "24 | 64",
        // not two bars in a row. The next row keeps 45, and with it both separators.
        QTest::newRow("30 and 45 excluded") << QList<int>{30, 45} << "GNOME"
                                            << "0 1 2 3 | 5 6 7 8 9 | 11 13 14 15 | 16 17 18 19 20 21 stack | 25 26 "
                                               "24 | 64 70 4"
                                            << QList<int>{30, 45};
        QTest::newRow("30 excluded") << QList<int>{30} << "GNOME"
                                     << "0 1 2 3 | 5 6 7 8 9 | 11 13 14 15 | 16 17 18 19 20 21 stack | 25 26 24 | 45 "
                                        "| 64 70 4"
                                     << QList<int>{30};
        // 77 is never excluded: the share buttons reach it.
        QTest::newRow("77 excluded") << QList<int>{77} << "GNOME" << all << QList<int>{};
    }
    void everyCodeAndTheMenuOrder()
    {
        QFETCH(QList<int>, excluded);
        QFETCH(QString, desktop);
        QFETCH(QString, layout);
        QFETCH(QList<int>, absent);
        // Must come before the table is constructed, so that the row's desktop is the one in force
        // when the entries are chosen.
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        QWidget owner;
        ViewerActions table(excluded, true, &owner);
        QCOMPARE(menuLayout(table), layout);

        // Of the 78 codes from 0 to 77, ten never have an action, which leaves 68 when nothing is
        // absent and 63 in the KDE row. The list is built in ascending order, and the comparison
        // below is sensitive to order.
        QList<int> expected;
        for (int c : range(0, 77))
            if (!QList<int>{10, 12, 38, 69, 71, 72, 73, 74, 75, 76}.contains(c) && !absent.contains(c))
                expected << c;
        QCOMPARE(tableCodes(table), expected);
        // Submenu commands stay even when their entry is gone.
        for (int c : {22, 23, 27, 28, 29})
            QVERIFY(table.action(c));
    }

    void textsAndCheckableEntries()
    {
        QWidget owner;
        ViewerActions table({}, true, &owner);
        QCOMPARE(table.action(24)->text(), QStringLiteral("Angle"));
        QCOMPARE(table.action(18)->text(), QStringLiteral("Rename"));
        // Ratings run from 39 (no stars) to 44 (five), so a code's stars are the code less 39: 42
        // gives three.
        QCOMPARE(table.action(42)->text(), QStringLiteral("   ★★★"));
        QCOMPARE(table.action(46)->text(), QStringLiteral("   Picked"));
        QVERIFY(table.action(49)->text().isEmpty());
        // 45 lies between the ratings and the flags in number but only opens the flag submenu, so
        // it is the one code from 39 to 48 that cannot be checked.
        for (int c : range(39, 48))
            QCOMPARE(table.action(c)->isCheckable(), c != 45);
        // The labels above the ratings and the flags, disabled.
        QMenu *meta = table.metaMenu();
        // The position is part of the check: three entries come before the label in the metadata
        // menu, so adding or removing one above it means changing the index here.
        QCOMPARE(meta->actions().at(3)->text(), QStringLiteral("Rating:"));
        QVERIFY(!meta->actions().at(3)->isEnabled());
        QCOMPARE(table.action(45)->menu()->actions().first()->text(), QStringLiteral("Set Flag:"));
        // Group submenus: select, delete, copy to, move to.
        for (int group : {51, 49, 50}) {
            // Each group owns four consecutive codes: 51 has 52 to 55, 49 has 56 to 59, 50 has 60
            // to 63. The group codes themselves do not follow that order, hence the explicit
            // mapping.
            const int first = group == 51 ? 52 : group == 49 ? 56 : 60;
            QCOMPARE(table.action(group)->menu()->actions(),
                     (QList<QAction *>{table.action(first), table.action(first + 1), table.action(first + 2),
                                       table.action(first + 3)}));
        }
        // The same menu object, not a copy with equal entries: what is shown through metaMenu()
        // and through entry 30 cannot drift apart.
        QCOMPARE(table.metaMenu(), table.action(30)->menu());
    }

    // "onOwner" says whether the action is also added to the owner widget, which Qt needs before a
    // shortcut limited to that widget can fire. In these rows it goes with having a key; Escape is
    // the exception, with a key but not on the owner.
    void keysAndOwner_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("onOwner");
        QTest::newRow("close") << 0 << QKeySequence(Qt::Key_Escape) << false;
        QTest::newRow("loupe") << 1 << QKeySequence(Qt::Key_Space) << true;
        QTest::newRow("full screen") << 2 << QKeySequence(Qt::Key_Return) << true;
        QTest::newRow("slideshow") << 3 << QKeySequence("Ctrl+S") << true;
        QTest::newRow("settings") << 4 << QKeySequence() << false;
        QTest::newRow("edit") << 5 << QKeySequence("Shift+Return") << true;
        QTest::newRow("play") << 6 << QKeySequence("Ctrl+O") << true;
        QTest::newRow("open with") << 7 << QKeySequence() << false;
        QTest::newRow("info") << 9 << QKeySequence("Ctrl+I") << true;
        QTest::newRow("copy") << 11 << QKeySequence("Ctrl+C") << true;
        QTest::newRow("paste") << 13 << QKeySequence("Ctrl+V") << true;
        QTest::newRow("delete") << 16 << QKeySequence("Ctrl+Backspace") << true;
        QTest::newRow("rename") << 18 << QKeySequence("Ctrl+E") << true;
        QTest::newRow("rotate right") << 25 << QKeySequence("Ctrl+]") << true;
        QTest::newRow("rotate left") << 26 << QKeySequence("Ctrl+[") << true;
        QTest::newRow("rotate 180") << 27 << QKeySequence() << false;
        QTest::newRow("no stars") << 39 << QKeySequence("Ctrl+0") << true;
        QTest::newRow("five stars") << 44 << QKeySequence("Ctrl+5") << true;
        QTest::newRow("picked") << 46 << QKeySequence("Ctrl+P") << true;
        QTest::newRow("rejected") << 47 << QKeySequence("Ctrl+J") << true;
        QTest::newRow("unflagged") << 48 << QKeySequence("Ctrl+U") << true;
        QTest::newRow("select picked") << 56 << QKeySequence() << false;
    }
    void keysAndOwner()
    {
        QFETCH(int, code);
        QFETCH(QKeySequence, key);
        QFETCH(bool, onOwner);
        // Both settings are run for each code. Turning shortcuts off takes away the key only: the
        // action must still be on the owner, or absent from it, exactly as before.
        for (bool shortcuts : {true, false}) {
            QWidget owner;
            ViewerActions table({}, shortcuts, &owner);
            QAction *action = table.action(code);
            QCOMPARE(action->shortcut(), shortcuts ? key : QKeySequence());
            // Escape acts only where the views route it; the others within the view.
            if (shortcuts && !key.isEmpty())
                QCOMPARE(action->shortcutContext(),
                         code == 0 ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
            QCOMPARE(owner.actions().contains(action), onOwner);
            // Being added to the owner does not change ownership. The actions belong to the table
            // and are deleted with it, whichever widgets list them.
            QCOMPARE(action->parent(), &table);
        }
    }

    // A twin is a second action with another key for the same command, since Return and the
    // keypad's Enter are different keys to Qt. It is found by its key on the owner, as it has no
    // code of its own to ask the table for.
    void enterAndF2Twins()
    {
        RecordingHandler handler;
        // The handler takes both codes, so the test sees which code a twin sends without the table
        // carrying the command out.
        handler.takes = {2, 18};
        {
            QWidget owner;
            ViewerActions table({}, true, &owner);
            table.setHandler(&handler);
            QAction *enter = ownerActionWithKey(&owner, QKeySequence(Qt::Key_Enter));
            QAction *f2 = ownerActionWithKey(&owner, QKeySequence(Qt::Key_F2));
            QVERIFY(enter && f2);
            QVERIFY(!table.contextMenuActions().contains(enter));
            enter->trigger();
            f2->trigger();
            QCOMPARE(handler.handled, (QList<int>{2, 18}));
        }
        // A twin must go with its command: excluding 2 removes Enter and excluding 18 removes F2,
        // otherwise the key would still send a code the view had ruled out.
        for (int excluded : {2, 18}) {
            QWidget owner;
            ViewerActions table({excluded}, true, &owner);
            QVERIFY(!ownerActionWithKey(&owner, QKeySequence(excluded == 2 ? Qt::Key_Enter : Qt::Key_F2)));
        }
        // Without shortcuts the twins exist but carry no key: no owner action has one.
        QWidget owner;
        ViewerActions table({0, 1, 2, 3, 5, 6, 9}, false, &owner);
        QVERIFY(!owner.actions().isEmpty());
        for (QAction *action : owner.actions())
            QVERIFY(action->shortcut().isEmpty());
    }

    void moduleRegistersTheFactory()
    {
        // Holds only because cleanup() empties the factory after the earlier tests; without this
        // check a leftover factory could hide a registration that does nothing.
        QVERIFY(!ViewerActionTable::hasFactory());
        ViewerModule::registerModule();
        QWidget owner;
        ViewerActionTable *table = ViewerActionTable::create({0, 1, 2, 3, 5, 6, 9}, false, &owner);
        auto *actions = qobject_cast<ViewerActions *>(table);
        QVERIFY(actions);
        // The caller gets a plain pointer and does not delete it: the owner is the parent and
        // takes the table along when it goes out of scope.
        QCOMPARE(actions->parent(), &owner);
        // These three checks show that the factory passes its arguments on: 1 was excluded, 8 was
        // not, and shortcuts were switched off, so 18 has no key.
        QVERIFY(!actions->action(1));
        QVERIFY(actions->action(8));
        QVERIFY(actions->action(18)->shortcut().isEmpty());
        // The module brings its metadata dialogs too; the tests after this one
        // register their own services.
        QVERIFY(ViewerServices::metadataService());
        // cleanup() does not touch the services, so this one is withdrawn by hand; otherwise
        // missingServicesHideTheirCommands() would find dialogs where it expects none.
        ViewerServices::setMetadataService(nullptr);
    }

    void viewDecidesFirst()
    {
        ServiceDoubles services;
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg"};
        // Only duplicate (17) and delete (16) are taken by the view. The rotate codes used further
        // down are declined and so go on to the table.
        handler.takes = {16, 17};
        QWidget owner;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);

        // Taken by the view: the table never asks for the files, runs nothing.
        table.triggerAction(17);
        table.triggerAction(16);
        QCOMPARE(handler.handled, (QList<int>{17, 16}));
        // Zero even after two commands: the table may ask for the selection only once the view has
        // declined, not beforehand.
        QCOMPARE(handler.selectionAsked, 0);
        QVERIFY(services.batch.processors.isEmpty());

        // Declined: the table asks for the selection of this moment.
        handler.selection = {"/p/b.jpg", "/p/c.jpg"};
        table.triggerAction(25);
        QCOMPARE(handler.selectionAsked, 1);
        QVERIFY(services.batch.last());
        QCOMPARE(services.batch.last()->files, (QList<QString>{"/p/b.jpg", "/p/c.jpg"}));
        handler.selection = {"/p/d.jpg"};
        table.triggerAction(26);
        // The selection changed between the two commands and the second run has the new file
        // alone, so a selection remembered from the first would fail here.
        QCOMPARE(services.batch.last()->files, QList<QString>{"/p/d.jpg"});
        // An empty selection starts nothing.
        handler.selection.clear();
        table.triggerAction(25);
        // Still the two runs of 25 and 26; the last command found no files and added none.
        QCOMPARE(services.batch.processors.size(), 2);
    }

    void codesWithoutCommandsDoNothing()
    {
        ServiceDoubles services;
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg"};
        QWidget owner;
        ViewerActions table({17}, true, &owner);
        table.setHandler(&handler);
        // Three kinds of code without an action: the ten gaps in the numbering, 17 because this
        // table excludes it, and 99 and -1 outside the range. None may reach even the view.
        for (int code : {10, 12, 38, 69, 71, 72, 73, 74, 75, 76, 17, 99, -1})
            table.triggerAction(code);
        QVERIFY(handler.handled.isEmpty());
        QVERIFY(services.batch.processors.isEmpty());

        // Submenu entries and the copy-to and move-to entries reach the view but the
        // table does nothing with them.
        for (int code : {7, 14, 15, 54, 55, 58, 59, 62, 63, 51})
            table.triggerAction(code);
        QCOMPARE(handler.handled, (QList<int>{7, 14, 15, 54, 55, 58, 59, 62, 63, 51}));
        QVERIFY(services.batch.processors.isEmpty());

        // Without a handler nothing is asked and nothing runs.
        ViewerActions lonely({}, true, &owner);
        lonely.triggerAction(25);
        QVERIFY(services.batch.processors.isEmpty());
    }

    void groupCommandsUseTheFlaggedFiles()
    {
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        for (const char *name : {"u1.jpg", "u2.jpg", "p1.jpg"})
            QVERIFY(LvTest::writeFile(root + "/" + name, "x"));
        ServiceDoubles services;
        RecordingHandler handler;
        handler.selection = {root + "/p1.jpg"};
        // Keys are flag values: 0 unflagged, 1 picked, 2 rejected. The rejected list is left empty
        // on purpose, to see what selecting an empty group does.
        handler.flagged = {{0, {root + "/u1.jpg", root + "/u2.jpg"}}, {1, {root + "/p1.jpg"}}, {2, {}}};
        QWidget owner;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        QSignalSpy selections(&table, &ViewerActionTable::fileSelectionRequested);
        QSignalSpy changed(&table, &ViewerActionTable::fileChanged);

        table.triggerAction(56);
        table.triggerAction(60);
        table.triggerAction(52);
        // Three requests, the one for the empty rejected group included: its signal carries an
        // empty list rather than being left out, so a receiver must accept one.
        QCOMPARE(selections.count(), 3);
        QCOMPARE(selections.at(0).at(0).value<QList<QString>>(), QList<QString>{root + "/p1.jpg"});
        QVERIFY(selections.at(1).at(0).value<QList<QString>>().isEmpty());
        QCOMPARE(selections.at(2).at(0).value<QList<QString>>().size(), 2);

        // Deleting the unflagged files (no question asked) leaves the selection alone.
        CoConfig::setValue("Common/DeleteConfirmation", false);
        table.triggerAction(53);
        QCOMPARE(changed.count(), 2);
        // A deleted file is reported with its own path as both source and destination, one signal
        // per file.
        QCOMPARE(changed.at(0), (QList<QVariant>{root + "/u1.jpg", root + "/u1.jpg"}));
        QVERIFY(!QFileInfo::exists(root + "/u1.jpg") && !QFileInfo::exists(root + "/u2.jpg"));
        QVERIFY(QFileInfo::exists(root + "/p1.jpg"));
        // The setting outlives the test and cleanup() does not restore it, so the question is
        // switched on again here.
        CoConfig::setValue("Common/DeleteConfirmation", true);
    }

    void shortcutReachesTheTable()
    {
        ServiceDoubles services;
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg", "/p/b.jpg"};
        QWidget owner;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        owner.show();
        owner.activateWindow();
        // The shortcut is limited to the owner and its children, so it fires only while the focus
        // is within them and the window is active. Sending the key before that would do nothing.
        owner.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QTest::keyClick(&owner, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(services.batch.last());
        // Ctrl+2 means two stars and arrives at the batch run as the number 2, so this covers the
        // way from key to code to parameter.
        QCOMPARE(services.batch.last()->parameters.value("data").toInt(), 2);
        QCOMPARE(services.batch.last()->files, handler.selection);
    }

    void missingServicesHideTheirCommands()
    {
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg"};
        QWidget owner;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        // The codes that need a batch service. Those added in the loop below need something else:
        // 22 and 23 the stacking, 5 an editor tab, 70 and 77 a share picker.
        const QList<int> batchCodes = QList<int>{17, 19, 20, 21, 24, 25, 26, 27, 28, 29, 31, 32, 34, 36, 37} +
                                      range(39, 44) + QList<int>{46, 47, 48};
        for (int code : batchCodes + QList<int>{22, 23, 5, 70, 77}) {
            QVERIFY2(!table.action(code)->isVisible(), qPrintable(QString::number(code)));
            QVERIFY(!table.isAvailable(code));
            table.triggerAction(code);
        }
        // The loop triggered each hidden command as well. None reached the view, so hiding a
        // command also blocks it when it is called by code.
        QVERIFY(handler.handled.isEmpty());
        for (int code : {1, 7, 8, 11, 14, 15, 16, 18, 30, 33, 35, 45, 52, 4})
            QVERIFY2(table.action(code)->isVisible() && table.isAvailable(code), qPrintable(QString::number(code)));

        // Registered services bring them back at the next menu.
        {
            ServiceDoubles services;
            // Only the registration counts for showing the command; the creator returns null, and
            // no editor is needed to see the entry come back.
            CommTabRegistry::registerTab("editor", [](QWidget *) -> CommWidget * { return nullptr; });
            FileItem item = fileItem("a.jpg");
            // Set up before the menu is opened, because the checks have to run while it is
            // showing.
            whenPopup([&](QMenu *) {
                for (int code : batchCodes + QList<int>{22, 23, 5})
                    QVERIFY2(table.action(code)->isVisible(), qPrintable(QString::number(code)));
            });
            table.showContextMenu(QPoint(10, 10), 1, &item, true);
            // Share stays hidden: there is no share picker on this desktop.
            QVERIFY(!table.action(70)->isVisible());
            table.triggerAction(5);
            QCOMPARE(handler.handled, QList<int>{5});
        }
        // Without them the metadata edits need both the batch and the dialogs.
        FakeBatchService batchOnly;
        ViewerServices::setBatchService(&batchOnly);
        // Deleting all metadata (32) asks a plain question and needs the batch alone. Editing,
        // pasting and changing the date (31, 36, 37) also need the metadata dialogs, which went
        // with the doubles above.
        QVERIFY(table.isAvailable(32) && !table.isAvailable(31) && !table.isAvailable(36) && !table.isAvailable(37));
        // The service is a local object, so the global pointer to it is cleared before the
        // function ends.
        ViewerServices::setBatchService(nullptr);
    }
};

LV_TEST_CLASS(TstViewerActions)
#include "tst_vieweractions.moc"
