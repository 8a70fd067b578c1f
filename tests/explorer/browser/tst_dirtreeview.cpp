// The folder navigator over folders made in the test's home: its tabs and their
// saved state, the two context menus by what a folder allows, navigation by click
// and by Return, drops of folders on the favourites and on their tab, drops of
// files on folders and favourites, and the navigation under the folder-access
// switch.
#include "LvTest.h"

#include "BrowserFixture.h"
#include "TestModal.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoSandboxPanel.h"
#include "DirFavManager.h"
#include "DirFavModel.h"
#include "DirTreeModel.h"
#include "DirTreeView.h"
#include "FS.h"
#include "FSWatcher.h"
#include "FSWatcherEngine.h"
#include "FileDragDropHandler.h"

#include <QDragEnterEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>

namespace {

// The caller owns the result and must keep it alive for the whole drag, since the events carry
// only the pointer. Files and folders are given alike as local URLs.
QMimeData *urlsOf(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// A whole drag over a widget: enter and move at pos, then the drop when asked.
// The enter's and the move's answers, and the drop's.
struct DragResult
{
    // All start as false, so a step that was never reached reads like a refused one.
    bool entered = false;
    bool moved = false;
    bool dropped = false;
};

// Sends the events directly to the widget, with the left button held and no modifier key. pos is
// in the target's own coordinates, so for a list or tree the target must be the viewport.
DragResult dragTo(QWidget *target, const QPoint &pos, const QMimeData *data, bool drop = true,
                  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    DragResult result;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    // A refused enter ends the drag here: no move, drop or leave follows it.
    if (!result.entered)
        return result;
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    result.moved = move.isAccepted();
    if (drop) {
        // Sent even when the move was refused, so that a test can check both answers, as the one
        // over empty favourites space does.
        QDropEvent dropEvent(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        result.dropped = dropEvent.isAccepted();
    } else {
        // A hover without a drop must end with a leave, or the widget would still be in the middle
        // of a drag when the next one enters.
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    return result;
}

} // namespace

class TstDirTreeView : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Set once in initTestCase(). The folders the tests create lie below it, and expected paths
    // are built from it.
    QString mRoot;
    // Raised before use, so the folders are nav1, nav2 and so on, and no test sees what another
    // left on disk.
    int mSerial = 0;
    // What the replaced drop question returns. init() does not reset it, so a test that drops
    // files must set it first.
    Qt::DropAction mAnswer = Qt::CopyAction;
    int mQuestions = 0;
    QStringList mQuestionTexts;

    // mkpath() also makes the parents, so "Fav/beta" alone creates Fav too. Returns the path
    // without a slash at the end.
    QString makeFolder(const QStringList &subfolders)
    {
        const QString dir = QStringLiteral("%1/nav%2").arg(mRoot).arg(++mSerial);
        QDir().mkpath(dir);
        for (const QString &name : subfolders)
            QDir().mkpath(dir + "/" + name);
        return dir;
    }

    // Only the given folders are favourites, in that order.
    static void setFavorites(const QStringList &folders)
    {
        // The store is shared by the whole process, so the favourites of an earlier test are
        // removed first. An empty list just clears it.
        DirFavManager *store = DirFavManager::instance();
        for (const DirFavManager::Link &link : store->list())
            store->removeLink(link.path);
        for (const QString &folder : folders)
            store->createLink(FS::PathInfo::fromPath(folder), DirFavManager::AtLast, FS::PathInfo());
    }

    // Reads the store rather than the view, so a comparison with it proves that a change was
    // really recorded.
    static QStringList favoritePaths()
    {
        QStringList paths;
        for (const DirFavManager::Link &link : DirFavManager::instance()->list())
            paths << link.path.path();
        return paths;
    }

    // A navigator shown at a size, in the tab given.
    static void show(DirTreeView &view, const QString &tab = QString())
    {
        // The size and the showing come before restore(), and the events are processed at the end,
        // because the tests take row rectangles from the view straight afterwards.
        view.resize(300, 500);
        view.show();
        view.restore({{"tab", tab}});
        QApplication::processEvents();
    }

    // The tree's row of a folder, made current as a right press would.
    static QModelIndex select(DirTreeView &view, const QString &path)
    {
        // A folder the model does not have gives an invalid index here. treeMenu() would then
        // click on empty space, so a wrong path shows up as a menu with nothing but refresh.
        const QModelIndex index = view.model()->index(FS::PathInfo::fromPath(path), true);
        view.setCurrentIndex(index);
        return index;
    }

    // Opens the tree's context menu and returns its entries, with " (off)" after a disabled one.
    // The text in choose, if given, is the entry to trigger. The row should have been made current
    // by select() before.
    static QStringList treeMenu(DirTreeView &view, const QModelIndex &index, const QString &choose = QString())
    {
        MenuReader menu(choose);
        // An invalid index stands for empty space, taken 5 pixels above the viewport's bottom.
        // That holds only while the rows do not reach down there.
        const QPoint pos = index.isValid() ? view.dirView()->visualRect(index).center()
                                           : QPoint(5, view.dirView()->viewport()->height() - 5);
        // The reader has to exist before this signal: the menu opens and closes during the
        // emission, and its entries are read right after it.
        Q_EMIT view.dirView()->customContextMenuRequested(pos);
        return menu.entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        // Has to come before the volume folders below, whose path is built from it.
        mRoot = FS::resolvePath(mTemp.path());
        QVERIFY(BrowserFixture::loadEnglishTexts());
        FS::WatcherEngine::instance()->setLatency(40);
        FS::setVolumeFoldersForTesting({{mRoot + "/media/", true}});
        FS::setMountInfoForTesting("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
        // The engine reads the replaced mount table now. The cast ties the tests to the inotify
        // engine, and so to Linux.
        static_cast<FS::WatcherEngine_Inotify *>(FS::WatcherEngine::instance())->checkMounts();
        FS::setSoundHandlerForTesting([](const QString &) {});
        // Answers in place of the question dialog and records its text. It captures this object,
        // so cleanupTestCase() has to take it out again.
        FileDragDropHandler::setDropQuestionForTesting([this](QWidget *, const QString &text) {
            mQuestionTexts << text;
            ++mQuestions;
            return mAnswer;
        });
    }

    void cleanupTestCase()
    {
        // The handlers and tables replaced here belong to the process, not to this object. The
        // mounts are checked once more after the table is cleared, so that the engine does not
        // keep the made-up ones.
        FileDragDropHandler::setDropQuestionForTesting(nullptr);
        FS::setSoundHandlerForTesting({});
        FS::setVolumeFoldersForTesting({});
        FS::setMountInfoForTesting(QByteArray());
        static_cast<FS::WatcherEngine_Inotify *>(FS::WatcherEngine::instance())->checkMounts();
        // Also set back here because a failed check in treeActions() leaves that test before its
        // own last line.
        CoConfig::setValue("Common/DeleteConfirmation", true);
    }

    void init()
    {
        // Counts and texts start afresh, so each test can compare them with exact values.
        mQuestions = 0;
        mQuestionTexts.clear();
    }

    void tabsAndTheirSavedState()
    {
        DirTreeView view;
        // No tab is chosen until restore() has run, even with an empty map.
        QCOMPARE(view.currentTab(), -1);
        view.resize(300, 500);
        view.show();
        view.restore({});
        QCOMPARE(view.currentTab(), int(DirTreeView::FoldersTab));
        QCOMPARE(view.favoritesHeight(), 100);
        QVERIFY(view.dirView()->isVisible());
        QVERIFY(!view.favView()->isVisible());
        QCOMPARE(view.save().value("tab").toString(), QString(""));
        // Reading an absent entry as a string would raise no error, so this proves that save()
        // really writes the tab.
        QVERIFY(view.save().value("tab").isValid());

        view.restore({{"tab", "favorites"}, {"favoritesHeight", -4}});
        QCOMPARE(view.currentTab(), int(DirTreeView::FavoritesTab));
        // A negative height is not taken; the default of 100 stays.
        QCOMPARE(view.favoritesHeight(), 100);
        QVERIFY(!view.dirView()->isVisible());
        QVERIFY(view.favView()->isVisible());
        // Handle 1 is the one between the two panes. With a single pane showing there is nothing
        // to drag.
        QVERIFY(!view.splitter()->handle(1)->isEnabled());

        view.restore({{"tab", "both"}, {"favoritesHeight", 140}});
        QCOMPARE(view.currentTab(), int(DirTreeView::BothTab));
        QVERIFY(view.dirView()->isVisible() && view.favView()->isVisible());
        QVERIFY(view.splitter()->handle(1)->isEnabled());
        QCOMPARE(view.splitter()->sizes().value(0), 140);

        // The height the user dragged survives a visit to another tab.
        view.splitter()->setSizes({180, view.splitter()->height() - 180 - view.splitter()->handleWidth()});
        // Leaving the tab is what is tested: the height must be taken from the splitter before one
        // pane is hidden.
        view.tabButton(DirTreeView::FoldersTab)->click();
        QCOMPARE(view.favoritesHeight(), 180);
        view.tabButton(DirTreeView::BothTab)->click();
        QCOMPARE(view.splitter()->sizes().value(0), 180);
        // The two sizes and the handle add up to the full height; otherwise the splitter would
        // spread the difference and 120 would not be exact. No tab change follows, so save() has
        // to read the splitter itself and not the 180 remembered before.
        view.splitter()->setSizes({120, view.splitter()->height() - 120 - view.splitter()->handleWidth()});
        const QVariantMap saved = view.save();
        QCOMPARE(saved.value("tab").toString(), QStringLiteral("both"));
        QCOMPARE(saved.value("favoritesHeight").toInt(), 120);

        // A second navigator proves that the saved map alone carries the height over.
        DirTreeView other;
        other.resize(300, 500);
        other.show();
        other.restore(saved);
        QCOMPARE(other.splitter()->sizes().value(0), 120);
    }

    void treeMenuByWhatAFolderAllows()
    {
        const QString media = mRoot + "/media/";
        QVERIFY(QDir().mkpath(media + "Card/DCIM"));
        // Nothing is really mounted: an ordinary folder below the volume folder and a line naming
        // it in the table are enough to make it a volume.
        FS::setMountInfoForTesting(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                  "2 1 250:1 / %1Card rw - vfat /dev/sdz1 rw\n")
                                       .arg(media)
                                       .toUtf8());
        const QString dir = makeFolder({"Open"});
        setFavorites({dir + "/Open"});
        DirTreeView view;
        show(view);
        // The folder is a favourite already, so adding is off and removing is on.
        const QStringList writable{tr("folder/newfolder"), tr("delete"), tr("cmd/rename"),
                                   tr("addtofavorites") + " (off)", tr("removefromfavorites"), tr("refresh"),
                                   tr("showinfinder")};
        QCOMPARE(treeMenu(view, select(view, dir + "/Open")), writable);

        // A removable volume: eject comes last.
        const QModelIndex card = view.model()->index(FS::PathInfo::fromPath(media + "Card"), true);
        QVERIFY(card.isValid());
        view.setCurrentIndex(card);
        QCOMPARE(treeMenu(view, card).last(), tr("eject"));

        // A folder without write permission: nothing may be made, deleted or renamed in it.
        const QString locked = makeFolder({"Locked"}) + "/Locked";
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString readOnly = locked;
        // Permission bits do not bind root, so the folder may still accept new files after the
        // call above.
        if (FS::PathId(locked).attributes().canCreate)
            readOnly = QStringLiteral("/proc/1"); // the test runs as root
        if (FS::PathId(readOnly).attributes().canCreate)
            QSKIP("no folder without write permission here");
        // Only the first three entries are compared, since the fallback folder need not agree in
        // the others.
        const QStringList entries = treeMenu(view, select(view, readOnly));
        QCOMPARE(entries.mid(0, 3), (QStringList{tr("folder/newfolder") + " (off)", tr("delete") + " (off)",
                                                 tr("cmd/rename") + " (off)"}));
        QVERIFY(!entries.contains(tr("eject")));

        // Empty space: only refresh, which reads the root again. The folders read
        // on the way (the temporary folder's parent among them) are watched, and
        // other programs' folders may come and go there meanwhile: only the root's
        // removals count.
        view.dirView()->collapseAll();
        // Counted before the refresh, because the rows to be removed are the old ones. With three
        // rows, the signal must name 0 to 2.
        const int rootRows = view.model()->rowCount();
        QSignalSpy removed(view.model(), &QAbstractItemModel::rowsRemoved);
        QCOMPARE(treeMenu(view, QModelIndex(), tr("refresh")), QStringList({tr("refresh")}));
        QList<QList<QVariant>> reset;
        for (const QList<QVariant> &args : removed) {
            // The first argument is the parent of the removed rows; an invalid one means the root.
            if (!args.at(0).value<QModelIndex>().isValid())
                reset << args;
        }
        // Exactly one removal for the whole root, so the refresh does not take the rows out one by
        // one.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(reset.first().at(1).toInt(), 0);
        QCOMPARE(reset.first().at(2).toInt(), rootRows - 1);
        FS::setMountInfoForTesting("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
        // Write permission is given back so that the temporary folder can be cleaned up.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void treeActions()
    {
        const QString dir = makeFolder({"Work", "Work/Old", "Gone"});
        setFavorites({});
        DirTreeView view;
        show(view);

        // The handler has to be in place before the menu is used: the dialog blocks inside
        // treeMenu() until someone closes it.
        whenModal<QInputDialog>([](QInputDialog *dialog) {
            QVERIFY(dialog->width() >= 320);
            QVERIFY(dialog->textValue().isEmpty());
            dialog->setTextValue("Made");
            dialog->accept();
        });
        const QModelIndex work = select(view, dir + "/Work");
        treeMenu(view, work, tr("folder/newfolder"));
        QVERIFY(QFileInfo(dir + "/Work/Made").isDir());
        // The parent opens by itself to show the new folder, and its two rows are "Old" and
        // "Made".
        QVERIFY(view.dirView()->isExpanded(work));
        QCOMPARE(view.model()->rowCount(work), 2);

        // The dialog must offer the present name, whereas the one for a new folder starts empty.
        whenModal<QInputDialog>([](QInputDialog *dialog) {
            QCOMPARE(dialog->textValue(), QStringLiteral("Old"));
            dialog->setTextValue("New");
            dialog->accept();
        });
        treeMenu(view, select(view, dir + "/Work/Old"), tr("cmd/rename"));
        QVERIFY(QFileInfo(dir + "/Work/New").isDir());

        treeMenu(view, select(view, dir + "/Work"), tr("addtofavorites"));
        QCOMPARE(favoritePaths(), QStringList({dir + "/Work"}));
        // The tree's current folder is now a favourite, so the favourites list marks it as well.
        QCOMPARE(view.favView()->currentIndex().row(), 0);
        treeMenu(view, select(view, dir + "/Work"), tr("removefromfavorites"));
        QVERIFY(favoritePaths().isEmpty());

        // Without the confirmation, delete goes straight to the Trash.
        CoConfig::setValue("Common/DeleteConfirmation", false);
        // No dialog handler is set this time, so a confirmation would find nobody to answer it.
        // The folder must be gone from disk and from the model as soon as the call returns.
        treeMenu(view, select(view, dir + "/Gone"), tr("delete"));
        QVERIFY(!QFileInfo::exists(dir + "/Gone"));
        QVERIFY(!view.model()->index(FS::PathInfo::fromPath(dir + "/Gone"), true).isValid());
        CoConfig::setValue("Common/DeleteConfirmation", true);
    }

    void navigation()
    {
        const QString dir = makeFolder({"One", "Two"});
        setFavorites({dir + "/Two"});
        DirTreeView view;
        show(view, "both");
        QSignalSpy changed(&view, &DirTreeView::pathChanged);

        // Return in the tree opens the current folder.
        select(view, dir + "/One");
        view.dirView()->setFocus();
        QTest::keyClick(view.dirView(), Qt::Key_Return);
        // The spy was there before select(), so a count of 1 also proves that making a row current
        // announces nothing.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().value<FS::PathInfo>().path(), dir + "/One");
        // "One" is not a favourite, so no row may stay marked in that list.
        QVERIFY(!view.favView()->currentIndex().isValid());

        // A click on a favourite opens it and finds it in the tree.
        const QModelIndex favorite = view.favModel()->index(0, 0);
        QTest::mouseClick(view.favView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.favView()->visualRect(favorite).center());
        // One signal, although the tree moves to the folder too: following the favourite must not
        // announce the path a second time.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().value<FS::PathInfo>().path(), dir + "/Two");
        QCOMPARE(view.currentPath().path(), dir + "/Two");
        QCOMPARE(view.favView()->currentIndex().row(), 0);

        // Return in the favourites too.
        view.favView()->setFocus();
        QTest::keyClick(view.favView(), Qt::Key_Return);
        // Return on the folder already open is announced again.
        QCOMPARE(changed.size(), 3);

        // A location below a hidden folder: the tree shows the nearest folder it lists.
        QVERIFY(QDir().mkpath(dir + "/One/.hidden/inner"));
        // With true, only the folder itself counts, and the call fails because a hidden folder is
        // not listed. With false, the nearest listed parent, "One", is opened and the call
        // succeeds.
        QVERIFY(!view.setCurrentPath(FS::PathInfo::fromPath(dir + "/One/.hidden/inner"), true));
        QVERIFY(view.setCurrentPath(FS::PathInfo::fromPath(dir + "/One/.hidden/inner"), false));
        QCOMPARE(changed.last().first().value<FS::PathInfo>().path(), dir + "/One");
    }

    void favouritesMenu()
    {
        // 30 + 10 + 30 characters. The menu keeps the first and the last 30 and puts "..." for the
        // middle ten, which makes 63.
        const QString longName = QStringLiteral("A").repeated(30) + QStringLiteral("m").repeated(10)
                                 + QStringLiteral("Z").repeated(30);
        QCOMPARE(longName.size(), 70);
        const QString dir = makeFolder({"Fav/beta", "Fav/Alpha", "Fav/" + longName, "Fav/.hidden", "Empty"});
        setFavorites({dir + "/Fav", dir + "/Empty"});
        DirTreeView view;
        show(view, "favorites");
        QSignalSpy changed(&view, &DirTreeView::pathChanged);

        const QString shortened = QStringLiteral("A").repeated(30) + "..." + QStringLiteral("Z").repeated(30);
        MenuReader reader(shortened);
        const QModelIndex first = view.favModel()->index(0, 0);
        view.favView()->setCurrentIndex(first);
        Q_EMIT view.favView()->customContextMenuRequested(view.favView()->visualRect(first).center());
        // The hidden subfolder is left out, and the heading above the subfolders cannot be chosen.
        QCOMPARE(reader.entries, (QStringList{tr("cmd/rename"), tr("addtofavorites") + " (off)",
                                              tr("removefromfavorites"), tr("refresh"), tr("showinfinder"), "-",
                                              tr("folder/subfolders") + " (off)", shortened, "Alpha", "beta"}));
        QCOMPARE(changed.size(), 1);
        // The shortened text is only a label: the path opened has the full name.
        QCOMPARE(changed.first().first().value<FS::PathInfo>().path(), dir + "/Fav/" + longName);
        QCOMPARE(view.currentPath().path(), dir + "/Fav/" + longName);

        MenuReader empty;
        const QModelIndex second = view.favModel()->index(1, 0);
        // The second favourite was never made current, so the menu has to go by the position of
        // the click.
        Q_EMIT view.favView()->customContextMenuRequested(view.favView()->visualRect(second).center());
        QCOMPARE(empty.entries.last(), tr("folder/nosubfolders") + " (off)");

        // Below the last favourite: only refresh works.
        MenuReader nothing;
        Q_EMIT view.favView()->customContextMenuRequested(QPoint(5, view.favView()->viewport()->height() - 3));
        QCOMPARE(nothing.entries.mid(0, 5), (QStringList{tr("cmd/rename") + " (off)", tr("addtofavorites") + " (off)",
                                                         tr("removefromfavorites") + " (off)", tr("refresh"),
                                                         tr("showinfinder") + " (off)"}));

        whenModal<QInputDialog>([](QInputDialog *dialog) {
            // Proves that the rename reaches the clicked favourite, whose name the dialog offers.
            QCOMPARE(dialog->textValue(), QStringLiteral("Fav"));
            dialog->setTextValue("Best");
            dialog->accept();
        });
        view.favView()->setCurrentIndex(first);
        MenuReader rename(tr("cmd/rename"));
        Q_EMIT view.favView()->customContextMenuRequested(view.favView()->visualRect(first).center());
        QCOMPARE(view.favModel()->index(0, 0).data().toString(), QStringLiteral("Best"));
    }

    void foldersDroppedOnTheFavourites_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("order");
        // Rows count from 0, so row 2 is "c": its top edge inserts before it, its bottom edge
        // after it. Empty space appends.
        QTest::newRow("top edge of row 2") << "top" << QStringList({"a", "b", "new", "c", "d"});
        QTest::newRow("bottom edge of row 2") << "bottom" << QStringList({"a", "b", "c", "new", "d"});
        QTest::newRow("empty space") << "empty" << QStringList({"a", "b", "c", "d", "new"});
    }

    void foldersDroppedOnTheFavourites()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, order);
        const QString dir = makeFolder({"a", "b", "c", "d", "new"});
        setFavorites({dir + "/a", dir + "/b", dir + "/c", dir + "/d"});
        DirTreeView view;
        show(view, "favorites");
        DirTreeView_FavView *list = view.favView();
        const QRect row = list->visualRect(view.favModel()->index(2, 0));
        const QPoint pos = where == "top"      ? QPoint(row.center().x(), row.top() + 1)
                           : where == "bottom" ? QPoint(row.center().x(), row.bottom() - 1)
                                               : QPoint(row.center().x(), list->viewport()->height() - 2);
        QScopedPointer<QMimeData> data(urlsOf({dir + "/new"}));

        // A hover first, ended by a leave; it must not disturb the real drop that follows.
        const DragResult hover = dragTo(list->viewport(), pos, data.data(), false);
        QVERIFY(hover.entered && hover.moved);
        // A dragged folder goes between the rows, so the list must not treat them as places to
        // drop files into.
        QVERIFY(!list->isFileDropMode());
        const DragResult drop = dragTo(list->viewport(), pos, data.data());
        QVERIFY(drop.dropped);
        QStringList names;
        for (const QString &path : favoritePaths())
            names << QFileInfo(path).fileName();
        QCOMPARE(names, order);
        // The drop only adds a link to the favourites and copies nothing, so there is nothing to
        // ask.
        QCOMPARE(mQuestions, 0);
    }

    void dropIndicatorOfAFolderDrag()
    {
        const QString dir = makeFolder({"a", "b", "new"});
        setFavorites({dir + "/a", dir + "/b"});
        DirTreeView view;
        show(view, "favorites");
        DirTreeView_FavView *list = view.favView();
        const QRect row = list->visualRect(view.favModel()->index(1, 0));
        QScopedPointer<QMimeData> data(urlsOf({dir + "/new"}));
        // The events are sent by hand, because dragTo() ends with a drop or a leave, while the
        // indicator has to be read during the hover.
        QDragEnterEvent enter(row.center(), Qt::LinkAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(QPoint(row.center().x(), row.bottom()), Qt::LinkAction, data.data(), Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QCOMPARE(list->dropIndicatorRect().top(), row.bottom());
        // Height 0 means a line between rows, not a frame around one.
        QCOMPARE(list->dropIndicatorRect().height(), 0);
        QVERIFY(move.isAccepted());
        // Between the rows' middle and the edges the line goes to the nearer edge.
        QDragMoveEvent upper(QPoint(row.center().x(), row.top() + 3), Qt::LinkAction, data.data(), Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &upper);
        QCOMPARE(list->dropIndicatorRect().top(), row.top());
        // Ends the hover while the dragged data still exists.
        QDragLeaveEvent leave;
        QApplication::sendEvent(list->viewport(), &leave);
    }

    void filesDroppedOnFoldersAndFavourites()
    {
        const QString dir = makeFolder({"Into", "Fav"});
        QVERIFY(LvTest::writeFile(dir + "/photo.jpg", "jpeg"));
        QVERIFY(LvTest::writeFile(dir + "/other.jpg", "jpeg"));
        setFavorites({dir + "/Fav"});
        DirTreeView view;
        show(view, "both");
        const QModelIndex into = view.model()->index(FS::PathInfo::fromPath(dir + "/Into"), true);
        // Made current so that the tree opens its parents and the row has a rectangle to drop on.
        view.setCurrentIndex(into);
        QScopedPointer<QMimeData> file(urlsOf({dir + "/photo.jpg"}));

        // Files on a folder of the tree: asked, then copied into it.
        mAnswer = Qt::CopyAction;
        QWidget *tree = view.dirView()->viewport();
        const DragResult onFolder = dragTo(tree, view.dirView()->visualRect(into).center(), file.data());
        QVERIFY(onFolder.entered && onFolder.moved);
        // The question is asked during the drop itself, while the copying goes on after it
        // returned. That is why the file below is waited for.
        QCOMPARE(mQuestions, 1);
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(dir + "/Into/photo.jpg"); }, 10000));
        QVERIFY(QFileInfo::exists(dir + "/photo.jpg"));

        // A folder dragged onto the tree is refused.
        QScopedPointer<QMimeData> folder(urlsOf({dir + "/Fav"}));
        // Refused already on entering. The favourites do take folders, as links.
        QVERIFY(!dragTo(tree, view.dirView()->visualRect(into).center(), folder.data()).entered);

        // Files on a favourite: moved into its folder when the user says so.
        mAnswer = Qt::MoveAction;
        QScopedPointer<QMimeData> other(urlsOf({dir + "/other.jpg"}));
        const QRect favorite = view.favView()->visualRect(view.favModel()->index(0, 0));
        const DragResult onFavorite = dragTo(view.favView()->viewport(), favorite.center(), other.data());
        QVERIFY(onFavorite.moved);
        // Dragged files switch the list to dropping onto rows, the opposite of a dragged folder.
        QVERIFY(view.favView()->isFileDropMode());
        QCOMPARE(mQuestions, 2);
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(dir + "/Fav/other.jpg"); }, 10000));
        // Waited for separately, since the source may disappear a little after the copy has
        // appeared.
        QVERIFY(LvTest::waitFor([&] { return !QFileInfo::exists(dir + "/other.jpg"); }, 10000));

        // Files on empty favourites space: nothing happens.
        const DragResult onNothing = dragTo(view.favView()->viewport(),
                                            QPoint(5, view.favView()->viewport()->height() - 3), file.data());
        // Whether the enter was accepted is left open; what counts is that this position takes
        // neither the move nor the drop.
        QVERIFY(!onNothing.moved && !onNothing.dropped);
        QCOMPARE(mQuestions, 2);
    }

    // A folder appears above the target while the pointer rests: the rows move
    // under the pointer, and the drop still goes to the folder shown as the target,
    // which the question names.
    void dropLandsOnTheFolderShownAsTheTarget()
    {
        const QString dir = makeFolder({"m", "t"});
        QVERIFY(LvTest::writeFile(dir + "/photo.jpg", "jpeg"));
        DirTreeView view;
        show(view);
        QTreeView *tree = view.dirView();
        const QModelIndex t = view.model()->index(FS::PathInfo::fromPath(dir + "/t"), true);
        view.setCurrentIndex(t);
        QTest::qWait(50);
        // Kept fixed from here on, like a resting pointer, while the rows move under it.
        const QPoint pointer = tree->visualRect(t).center();
        QCOMPARE(tree->indexAt(pointer).data().toString(), QString("t"));
        QScopedPointer<QMimeData> data(urlsOf({dir + "/photo.jpg"}));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Sent one by one, because the new folder has to appear between the move and the drop,
        // which dragTo() leaves no room for.
        QDragEnterEvent enter(pointer, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(pointer, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QVERIFY(move.isAccepted());

        // "a" sorts before "m" and "t" and pushes both down one row, so the pointer ends up over
        // "m".
        QVERIFY(QDir().mkdir(dir + "/a"));
        // The change is reported by hand, so the test does not depend on the file system's own
        // notice arriving.
        Q_EMIT view.model()->findChild<FS::Watcher *>()->itemChanged(10, FS::PathInfo::fromPath(dir + "/a"));
        // The new folder is listed once its parent has been read again, off this thread.
        QVERIFY(LvTest::waitFor([&] { return tree->indexAt(pointer).data().toString() != QString("t"); }));
        // The target was fixed by the last move event and must not follow the rows.
        QCOMPARE(view.dirView()->dropTarget().data().toString(), QString("t"));

        mAnswer = Qt::CopyAction;
        QDropEvent drop(pointer, actions, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        // Comparing the whole list also proves that there was just one question.
        QCOMPARE(mQuestionTexts, QStringList{"Move the dropped files into \"t\", or copy them?"});
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(dir + "/t/photo.jpg"); }, 10000));
        // "m" lies under the pointer at the drop, so the file would land there if the position
        // were looked up again.
        QVERIFY(!QFileInfo::exists(dir + "/m/photo.jpg"));
    }

    void foldersDroppedOnTheFavouritesTab()
    {
        const QString dir = makeFolder({"Kept", "Added", "Also"});
        QVERIFY(LvTest::writeFile(dir + "/photo.jpg", "jpeg"));
        setFavorites({dir + "/Kept"});
        DirTreeView view;
        show(view);
        // Two new folders, one that is already a favourite, and a file. The new ones are appended
        // in the order of the drag, "Kept" is neither doubled nor moved, and the file is passed
        // over.
        QScopedPointer<QMimeData> data(urlsOf({dir + "/Added", dir + "/Kept", dir + "/photo.jpg", dir + "/Also"}));
        CoIconButton *tab = view.tabButton(DirTreeView::FavoritesTab);
        const DragResult result = dragTo(tab, tab->rect().center(), data.data());
        QVERIFY(result.entered && result.dropped);
        QCOMPARE(favoritePaths(), QStringList({dir + "/Kept", dir + "/Added", dir + "/Also"}));
        // The navigator started in the folders tab, so the drag has switched it.
        QCOMPARE(view.currentTab(), int(DirTreeView::FavoritesTab));

        QMimeData nothing;
        nothing.setText("not a file");
        // Data without URLs is refused on entering.
        QVERIFY(!dragTo(tab, tab->rect().center(), &nothing).entered);
    }

    void navigationUnderTheAccessSwitch()
    {
        const QString dir = makeFolder({"Private", "Public"});
        setFavorites({dir + "/Private"});
        CoSandbox::setEnabledForTesting(true);
        // Makes "Private" unreadable for the access switch without touching its permissions on
        // disk.
        CoSandbox::setDeniedDirsForTesting({dir + "/Private"});
        QVERIFY(CoSandbox::instance()->addDir(dir + "/Public"));
        QStringList answers;
        int asked = 0;
        // Replaces the panel that asks for a folder. An empty reply means the user refused, and
        // each prepared answer is used once. The lambda refers to local variables, so the handlers
        // must be removed before this method ends.
        CoSandboxPanel::setHandlersForTesting(
            [&](const QString &, const QString &, const QString &) {
                ++asked;
                return answers.isEmpty() ? QString() : answers.takeFirst();
            },
            [](const QString &, const QString &) { return false; });
        {
            // The inner block destroys the view before the grants and the switch are taken back.
            DirTreeView view;
            show(view, "both");
            QSignalSpy changed(&view, &DirTreeView::pathChanged);
            // Only the way to what is granted is listed.
            const QModelIndex parent = view.model()->index(FS::PathInfo::fromPath(dir), true);
            QVERIFY(parent.isValid());
            view.model()->fetchMore(parent);
            // Both folders exist on disk, but only "Public" has been granted.
            QCOMPARE(view.model()->rowCount(parent), 1);
            QCOMPARE(view.model()->index(0, 0, parent).data().toString(), QStringLiteral("Public"));
            Q_EMIT view.dirView()->clicked(view.model()->index(0, 0, parent));
            QCOMPARE(changed.size(), 1);
            QCOMPARE(asked, 0);

            // A favourite out of reach: asked, refused, nothing happens.
            const QModelIndex favorite = view.favModel()->index(0, 0);
            Q_EMIT view.favView()->clicked(favorite);
            QCOMPARE(asked, 1);
            QCOMPARE(changed.size(), 1);
            // Granted: the tree lists it now and the folder opens.
            answers << dir + "/Private";
            // The same click as before: the refusal was not remembered, so the question comes a
            // second time.
            Q_EMIT view.favView()->clicked(favorite);
            QCOMPARE(asked, 2);
            QCOMPARE(changed.size(), 2);
            QCOMPARE(changed.last().first().value<FS::PathInfo>().path(), dir + "/Private");
            QCOMPARE(view.currentPath().path(), dir + "/Private");
        }
        CoSandboxPanel::setHandlersForTesting(nullptr, nullptr);
        // "Private" was granted through the panel's answer and has to be removed as well as
        // "Public"; the grants would otherwise reach into later tests.
        CoSandbox::instance()->removeDir(dir + "/Public");
        CoSandbox::instance()->removeDir(dir + "/Private");
        CoSandbox::setDeniedDirsForTesting({});
        CoSandbox::setEnabledForTesting(false);
    }
};

LV_TEST_CLASS(TstDirTreeView)
#include "tst_dirtreeview.moc"
