// The context and metadata menus: which entries each selection enables and checks
// (looked at while the menu is open), the group entries with their counts, the
// submenus that live only as long as one menu, and every action enabled again
// afterwards.
#include "LvTest.h"

#include "ViewerActionsDoubles.h"

#include "CommTabRegistry.h"
#include "MimeUtils.h"

#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The codes whose command can run here (hidden actions are disabled as well).
QList<int> availableCodes(const ViewerActions &table)
{
    QList<int> codes;
    // Hidden actions count as unavailable here, so comparing this list with the enabled codes
    // after a menu has closed does not demand that a hidden entry comes back.
    for (int c : tableCodes(table))
        if (table.isAvailable(c))
            codes << c;
    return codes;
}

// A snapshot by code rather than by action pointer: the tests take it while the popup is open and
// compare it once the popup is gone, when the live actions may have another state.
struct MenuState
{
    QSet<int> enabled;
    QSet<int> checked;
};

MenuState stateOf(const ViewerActions &table)
{
    MenuState state;
    // No null check is made, so tableCodes() has to list codes that have an action. Walking a
    // plain number range needs a check of its own, as metadataPopup does.
    for (int code : tableCodes(table)) {
        if (table.action(code)->isEnabled())
            state.enabled << code;
        if (table.action(code)->isChecked())
            state.checked << code;
    }
    return state;
}

QSet<int> setOf(const QList<int> &codes)
{
    return QSet<int>(codes.begin(), codes.end());
}

// The iteration order of a QSet is not fixed, so the codes are sorted as numbers before they are
// joined: {46, 42} gives "42 46". An empty set gives an empty string, which compares equal to
// QString(), and a failing comparison prints readable codes.
QString sorted(const QSet<int> &codes)
{
    QList<int> list(codes.begin(), codes.end());
    std::sort(list.begin(), list.end());
    QStringList parts;
    for (int c : list)
        parts << QString::number(c);
    return parts.join(' ');
}

void putFilesOnClipboard(bool files)
{
    // Not deleted here, because QClipboard::setMimeData() takes ownership. The plain text case
    // replaces the contents as well, so files or metadata left by an earlier row cannot leak into
    // the next one.
    auto *data = new QMimeData;
    if (files)
        data->setUrls({QUrl::fromLocalFile("/tmp/somewhere.jpg")});
    else
        data->setText("plain");
    QApplication::clipboard()->setMimeData(data);
}

void putExifOnClipboard()
{
    auto *data = new QMimeData;
    // The payload is a single byte and no real metadata block. Rows using this clipboard expect
    // code 36 on for a JPEG or for several files, and still off for a BMP.
    data->setData(MimeUtils::ExifMimeType, "x");
    QApplication::clipboard()->setMimeData(data);
}

// Qt Test calls init() and cleanup() around each test function and each data row, so mServices is
// fresh for every row. The tests build their own table and handler on the stack and share nothing
// else but the process-wide clipboard, environment and tab registry.
class TstViewerMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceDoubles> mServices;

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // Set once, before any table is built, so the tables see the same desktop name whatever
        // session the tests run in.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    }
    // Every service, and an editor tab to hand photos to.
    void init()
    {
        mServices.reset(new ServiceDoubles);
        // The factory returns null: the tab exists by name only, and no editor widget is ever
        // built by it.
        CommTabRegistry::registerTab("editor", [](QWidget *) -> CommWidget * { return nullptr; });
    }
    void cleanup()
    {
        // Resetting an already empty pointer does nothing, so a test may drop the services itself,
        // as menuWorksWithoutBatchServices does.
        mServices.reset();
        // The registry outlives the test object's rows, so the name is taken out again before
        // init() registers it for the next one.
        CommTabRegistry::unregisterTab("editor");
    }

    // The entries whose state the rules set, for one selection, while the menu is
    // open. Codes not listed under "on" are expected off.
    void contextMenuStates_data()
    {
        // The count is the size of the selection, while name, fileType, imageCount, exif and gps
        // describe the one item under the menu. An empty name stands for no item. In the clipboard
        // column "files" and "exif" are special and other words mean plain text.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("imageCount");
        QTest::addColumn<bool>("exif");
        QTest::addColumn<bool>("gps");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QList<int>>("off");

        // Codes that keep their state whatever the selection.
        const QList<int> always = {0, 3, 4, 22, 23, 45};
        // Codes 51 and 50 are on and 49 is off because of the handler's groups in
        // contextMenuStates: group 0 holds two files, group 2 one, and group 1 none. Code 13 is on
        // for the files on the clipboard; the video row, with text there, expects it off.
        QTest::newRow("nothing selected, files on the clipboard")
            << 0 << "" << 0 << 1 << false << false << "files" << (always + QList<int>{1, 13, 51, 50})
            << QList<int>{2, 5, 6, 7, 8, 9, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31,
                          32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 64, 70};
        // The item claims metadata and a position, yet 31 to 37 are expected off: being a video
        // outweighs both flags.
        QTest::newRow("one video") << 1 << "clip.mp4" << 2 << 1 << true << true << "text"
                                   << (always + QList<int>{1, 2, 6, 7, 8, 9, 11, 14, 15, 16, 17, 18, 46, 47, 48, 51, 50})
                                   << QList<int>{5, 13, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                                 36, 37, 39, 44, 64, 70};
        QTest::newRow("one audio file") << 1 << "song.mp3" << 3 << 1 << false << false << "text"
                                        << QList<int>{6, 7} << QList<int>{5, 19, 24, 30, 64};
        // This row and the next differ in the image count: with 2 images code 6 is on, with 1 it
        // is off. The upper-case ending of the next name also checks that the extension is matched
        // without regard to case, since 24 stays on there but is off for an unknown extension.
        QTest::newRow("animated gif") << 1 << "anim.gif" << 0 << 2 << false << false << "text"
                                      << QList<int>{5, 6, 19, 24, 25, 64} << QList<int>{};
        QTest::newRow("still gif") << 1 << "still.GIF" << 0 << 1 << false << false << "text"
                                   << QList<int>{5, 19, 24, 64} << QList<int>{6};
        // A still file whose format cannot be written: no rotation, but resizing.
        QTest::newRow("camera raw") << 1 << "IMG_1.CR2" << 1 << 1 << true << false << "text"
                                    << QList<int>{5, 19, 20, 21, 30, 35, 64}
                                    << QList<int>{24, 25, 26, 27, 28, 29, 6, 31, 32, 37, 39, 44};
        QTest::newRow("unknown extension") << 1 << "notes.xyz" << 0 << 1 << false << false << "text"
                                           << QList<int>{19, 20} << QList<int>{24, 25, 26};
        // Several files: the item does not count.
        QTest::newRow("two files, a video under the menu")
            << 2 << "clip.mp4" << 2 << 1 << false << false << "exif"
            << QList<int>{2, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36, 37, 39, 44, 46}
            << QList<int>{5, 6, 7, 33, 35, 64};
        // The item has metadata and a position, but with two files 33 and 35 stay off, although
        // the same flags turn them on for a single JPEG below. Code 32 is on for several files
        // even when the item has no metadata, as the row above shows.
        QTest::newRow("two files, no metadata on the clipboard") << 2 << "a.jpg" << 0 << 1 << true << true << "text"
                                                                  << QList<int>{30, 32} << QList<int>{33, 35, 36};
        QTest::newRow("jpeg without metadata") << 1 << "a.jpg" << 0 << 1 << false << false << "exif"
                                               << QList<int>{30, 31, 35, 36, 37, 39, 44}
                                               << QList<int>{32, 33, 34};
        // Counterpart of the row above: the item's flags turn 32, 33 and 34 on, and the text on
        // the clipboard turns 36 off.
        QTest::newRow("jpeg with metadata and position")
            << 1 << "b.JPEG" << 0 << 1 << true << true << "text" << QList<int>{31, 32, 33, 34, 35}
            << QList<int>{36};
        // Everything but the format speaks for the entries here: metadata, position and a metadata
        // clipboard are all present, and still 31, 32, 34 and 36 must be off.
        QTest::newRow("bmp") << 1 << "c.bmp" << 0 << 1 << true << true << "exif" << QList<int>{33, 35}
                             << QList<int>{31, 32, 34, 36, 37, 39};
        // Positions of a TIFF can be deleted, its metadata not erased.
        QTest::newRow("tiff") << 1 << "d.tiff" << 0 << 1 << true << true << "text" << QList<int>{31, 34, 37, 39}
                              << QList<int>{32};
    }
    void contextMenuStates()
    {
        QFETCH(int, count);
        QFETCH(QString, name);
        QFETCH(int, fileType);
        QFETCH(int, imageCount);
        QFETCH(bool, exif);
        QFETCH(bool, gps);
        QFETCH(QString, clipboard);
        QFETCH(QList<int>, on);
        QFETCH(QList<int>, off);
        if (clipboard == "exif")
            putExifOnClipboard();
        else
            putFilesOnClipboard(clipboard == "files");

        RecordingHandler handler;
        handler.flagged = {{0, {"/p/u1", "/p/u2"}}, {1, {}}, {2, {"/p/r"}}};
        QWidget owner;
        // Declared after the handler and the owner, so it is destroyed before both and never holds
        // a pointer to a dead one. The other tests keep this order too.
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem item = name.isEmpty() ? FileItem() : fileItem(name, fileType, imageCount);
        item.hasExif = exif;
        item.hasGps = gps;

        MenuState state;
        // Without this flag a menu that never opened would leave the state empty, and the check of
        // the "off" codes would pass for nothing.
        bool shown = false;
        // The callback is registered before the menu is opened, because it has to run while
        // showContextMenu() is still busy: its results are read straight after that call returns.
        whenPopup([&](QMenu *) {
            shown = true;
            state = stateOf(table);
        });
        table.showContextMenu(QPoint(20, 20), count, &item, true);
        QVERIFY(shown);
        const QSet<int> expectedOn = setOf(on);
        // Cutting the enabled set down to the listed codes means that a code in neither list may
        // have any state. With "on" {6, 7} and enabled {6, 20}, the comparison is "6" against "6
        // 7" and fails, while 20 goes unnoticed.
        QCOMPARE(sorted(state.enabled & expectedOn), sorted(expectedOn));
        QCOMPARE(sorted(state.enabled & setOf(off)), QString());

        // Afterwards every action is enabled again.
        QCOMPARE(sorted(stateOf(table).enabled), sorted(setOf(availableCodes(table))));
    }

    // The image-stacking submenu entry (the one whose submenu holds focus stacking)
    // needs a selection.
    void stackingEntryNeedsSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing selected") << 0 << false;
        QTest::newRow("one photo") << 1 << true;
        QTest::newRow("three photos") << 3 << true;
    }
    void stackingEntryNeedsSelection()
    {
        QFETCH(int, count);
        QFETCH(bool, enabled);
        RecordingHandler handler;
        QWidget owner;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem item = count > 0 ? fileItem("a.jpg", 0, 1) : FileItem();
        QAction *stacking = nullptr;
        whenPopup([&](QMenu *menu) {
            // The entry is recognised by its submenu containing the focus stacking action, not by
            // its text. Entries without a submenu are skipped by the first test, which also keeps
            // the second from following a null pointer.
            for (QAction *entry : menu->actions())
                if (entry->menu() && entry->menu()->actions().contains(table.action(ViewerActions::FocusStacking)))
                    stacking = entry;
            if (stacking)
                stacking->setProperty("_shownEnabled", stacking->isEnabled());
        });
        table.showContextMenu(QPoint(20, 20), count, &item, true);
        // Stays null if no entry matched, so it is checked before the property is read.
        QVERIFY(stacking);
        QCOMPARE(stacking->property("_shownEnabled").toBool(), enabled);
    }

    void checkedRatingAndFlag()
    {
        QWidget owner;
        RecordingHandler handler;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem item = fileItem("a.jpg");
        item.rating = 3;
        item.flag = 1;
        MenuState state;
        whenPopup([&](QMenu *) { state = stateOf(table); });
        table.showContextMenu(QPoint(20, 20), 1, &item, true);
        // Rating 3 checks code 42 and flag 1 checks code 46. Further down, rating 0 checks 39 and
        // flag 0 checks 48: zero is a value with its own entry, not the absence of one.
        QCOMPARE(sorted(state.checked), QStringLiteral("42 46"));
        // Checked states stay once the menu is gone.
        QCOMPARE(sorted(stateOf(table).checked), QStringLiteral("42 46"));

        // Several files: nothing checked, flags enabled.
        whenPopup([&](QMenu *) { state = stateOf(table); });
        // The item still carries rating 3 and flag 1, so an empty result shows that the count
        // decides and that the marks of the previous menu were cleared.
        table.showContextMenu(QPoint(20, 20), 3, &item, true);
        QCOMPARE(sorted(state.checked), QString());
        QVERIFY(state.enabled.contains(46) && state.enabled.contains(47) && state.enabled.contains(48));

        item.flag = 0;
        item.rating = 0;
        whenPopup([&](QMenu *) { state = stateOf(table); });
        table.showContextMenu(QPoint(20, 20), 1, &item, true);
        QCOMPARE(sorted(state.checked), QStringLiteral("39 48"));
    }

    void flagGroupTexts()
    {
        QWidget owner;
        RecordingHandler handler;
        handler.flagged = {{0, {"/p/a", "/p/b", "/p/c"}}, {1, {"/p/d"}}, {2, {}}};
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem empty;
        QStringList texts;
        QList<bool> enabled;
        // Used for two menus in a row, hence the clearing first. The codes 51, 49, 50 are in the
        // order of groups 0, 1, 2, so the texts line up with the handler's lists of three, one and
        // no files.
        auto look = [&](QMenu *) {
            texts.clear();
            enabled.clear();
            for (int code : {51, 49, 50}) {
                texts << table.action(code)->text();
                enabled << table.action(code)->isEnabled();
            }
        };
        whenPopup(look);
        table.showContextMenu(QPoint(20, 20), 0, &empty, true);
        QCOMPARE(texts, (QStringList{"Unflagged (3 files)", "Picked (1 files)", "Rejected (0 files)"}));
        QCOMPARE(enabled, (QList<bool>{true, true, false}));
        // The loupe and full screen pass no groups: no counts, nothing enabled.
        whenPopup(look);
        // The handler still has its groups and the actions are the same objects, so the counts
        // written for the first menu must be taken off again.
        table.showContextMenu(QPoint(20, 20), 1, &empty, false);
        QCOMPARE(texts, (QStringList{"Unflagged", "Picked", "Rejected"}));
        QCOMPARE(enabled, (QList<bool>{false, false, false}));
    }

    void submenusLiveForOneMenu()
    {
        QWidget owner;
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg"};
        handler.flagged = {{1, {"/p/p1.jpg", "/p/p2.jpg"}}};
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        // Pairs of copy and move: 14 and 15 for the selection, then 54 and 55, 58 and 59, 62 and
        // 63 for groups 0, 1 and 2. The two property lists below depend on this order.
        const QList<int> copyMove = {14, 15, 54, 55, 58, 59, 62, 63};
        for (int code : copyMove + QList<int>{7})
            QVERIFY(!table.action(code)->menu());

        // QPointer turns null when its menu is deleted, which lets the end of the test ask about
        // menus that are already gone.
        QList<QPointer<QMenu>> seen;
        QVariantList copies, flags;
        QStringList picked;
        FileItem item = fileItem("a.jpg");
        whenPopup([&](QMenu *) {
            for (int code : copyMove + QList<int>{7}) {
                QMenu *menu = table.action(code)->menu();
                // A failing QVERIFY leaves only the lambda, not the test. The menus have no parent
                // that would delete them, so their end depends on whoever made them.
                QVERIFY(menu && menu->actions().isEmpty() && !menu->parent());
                seen << menu;
            }
            for (int code : copyMove) {
                copies << table.action(code)->menu()->property("_copy");
                flags << table.action(code)->menu()->property("_flag");
            }
            // The picked files' copy-to menu fills itself with the files of this moment.
            handler.flagged[1] << "/p/p3.jpg";
            QMenu *pickedCopy = table.action(58)->menu();
            // Emitting the signal by hand fills the submenu without opening it. The second
            // emission must not add the entries again, so the size is compared before and after.
            emit pickedCopy->aboutToShow();
            picked = pickedCopy->property("_source").toStringList();
            const int entries = pickedCopy->actions().size();
            emit pickedCopy->aboutToShow();
            QCOMPARE(pickedCopy->actions().size(), entries);
        });
        table.showContextMenu(QPoint(20, 20), 1, &item, true);
        QCOMPARE(copies, (QVariantList{true, false, true, false, true, false, true, false}));
        // The value -1 marks the menus that work on the selection instead of a flag group.
        QCOMPARE(flags, (QVariantList{-1, -1, 0, 0, 1, 1, 2, 2}));
        QCOMPARE(picked, (QStringList{"/p/p1.jpg", "/p/p2.jpg", "/p/p3.jpg"}));
        // Eight copy and move menus plus the one of code 7. A smaller number reveals that the
        // lambda stopped early, in which case the loop below would have too little to check.
        QCOMPARE(seen.size(), 9);
        for (const QPointer<QMenu> &menu : seen)
            QVERIFY(menu.isNull());
        for (int code : copyMove + QList<int>{7})
            QVERIFY(!table.action(code)->menu());
    }

    void chosenEntryRunsInsideTheMenu()
    {
        QWidget owner;
        RecordingHandler handler;
        handler.selection = {"/p/a.jpg", "/p/b.jpg"};
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem item;
        whenPopup([&](QMenu *) { table.action(41)->trigger(); });
        table.showContextMenu(QPoint(20, 20), 2, &item, true);
        // Guards the next line, which follows the pointer. The batch must exist already when
        // showContextMenu() returns, as nothing here waits for it.
        QVERIFY(mServices->batch.last());
        QCOMPARE(mServices->batch.last()->parameters.value("data").toInt(), 2);
    }

    void metadataPopup()
    {
        QWidget owner;
        RecordingHandler handler;
        // Code 30 is in the list of hidden codes, so the context menu leaves out the metadata
        // entry; showMetaMenu() must work regardless.
        ViewerActions table({30}, true, &owner);
        table.setHandler(&handler);
        FileItem video = fileItem("clip.mov", 2);
        MenuState state;
        QList<QAction *> shown;
        whenPopup([&](QMenu *menu) {
            state = stateOf(table);
            shown = menu->actions();
        });
        table.showMetaMenu(QPoint(30, 30), 1, &video);
        // Shown alone even though the context menu does not offer it.
        QCOMPARE(shown, table.metaMenu()->actions());
        for (int code = 31; code <= 44; ++code)
            if (table.action(code))
                QVERIFY2(!state.enabled.contains(code), qPrintable(QString::number(code)));
        // Every action enabled again: Ctrl+3 works for the next photo.
        QCOMPARE(sorted(stateOf(table).enabled), sorted(setOf(availableCodes(table))));
    }

    void menuWorksWithoutBatchServices()
    {
        // Dropped before the table is built, so neither its construction nor its menus find a
        // batch service.
        mServices.reset();
        QWidget owner;
        RecordingHandler handler;
        ViewerActions table({}, true, &owner);
        table.setHandler(&handler);
        FileItem item = fileItem("a.jpg");
        QStringList visible;
        whenPopup([&](QMenu *menu) {
            // Looks at the top level only and does not descend into submenus. The list is compared
            // with its order, so moving an entry fails the test as much as losing one.
            for (QAction *action : menu->actions())
                if (action->isVisible() && !action->isSeparator())
                    visible << action->text();
        });
        table.showContextMenu(QPoint(20, 20), 1, &item, true);
        QCOMPARE(visible, (QStringList{"Close", "Loupe View", "Full Screen", "Slideshow", "Edit", "Play", "Open With",
                                       "Show in File Manager", "Information", "Copy", "Paste", "Copy To", "Move To",
                                       "Delete", "Rename", "Metadata", "Flag", "Set as Desktop Picture",
                                       "Settings…"}));
        // Several files cannot be renamed without the batch rename dialog.
        MenuState state;
        whenPopup([&](QMenu *) { state = stateOf(table); });
        table.showContextMenu(QPoint(20, 20), 2, &item, true);
        QVERIFY(!state.enabled.contains(18));
        // Shows that the count of two does not switch off everything: 16 stays on, while 18, which
        // is on for two files in contextMenuStates when the services exist, is off.
        QVERIFY(state.enabled.contains(16));
    }
};

} // namespace

LV_TEST_CLASS(TstViewerMenus)
#include "tst_viewermenus.moc"
