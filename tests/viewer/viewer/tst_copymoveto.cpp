// The copy-to and move-to menus: the shared history of target folders and its
// rules, the favourites, shortened names, the folder chooser and where it opens,
// and what a copy or a move reports.
#include "LvTest.h"

#include "ViewerActionsDoubles.h"

#include "CoConfig.h"
#include "CoStandardPaths.h"
#include "CopyMoveToHelper.h"
#include "DirFavManager.h"
#include "FileCopyDialog.h"

#include <QDir>
#include <QPushButton>
#include <QWidget>

namespace {

// The entry with the text, null when none.
QAction *entryNamed(const QMenu &menu, const QString &text)
{
    // The first match wins when two entries carry the same text. Callers check the result with
    // QVERIFY before they dereference it, since a missing entry gives null.
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Reads the history anew at each call, so a test can write the stored value through CoConfig and
// see the effect here. Only the last display name of each location is kept, which is why the
// expected lists hold bare folder names in menu order.
QStringList historyNames()
{
    QStringList names;
    for (const FS::PathInfo &location : AbstractCopyMoveToHelper::history())
        names << location.displayNames().last();
    return names;
}

} // namespace

// The history, the last chosen folder, the favourites and the folder chooser are reached through
// static functions or CoConfig, not through a helper object. Tests would therefore see each
// other's entries; init() empties this state before each of them, while the folders on disk stay
// until the class is done.
class TstCopyMoveTo : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mRoot;
    // Records the start folder of each chooser call in order. The answer below is what the
    // replaced chooser returns; an empty one stands for a cancelled dialog.
    QStringList mChooserStarts;
    QString mChooserAnswer;

    // May be called twice for the same name, as historyRules() does with "three" and "one": mkpath
    // also succeeds when the folder exists.
    QString folder(const QString &name)
    {
        const QString path = mRoot + "/" + name;
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        mRoot = LvTest::newTempDir(mTemp);
        // Replaces the folder dialog, which would otherwise wait for a user. The lambda captures
        // this, so cleanupTestCase() has to take it out again before the test object goes away.
        AbstractCopyMoveToHelper::setFolderChooser([this](const QString &start) {
            mChooserStarts << start;
            return mChooserAnswer;
        });
    }
    void cleanupTestCase() { AbstractCopyMoveToHelper::setFolderChooser({}); }
    // Qt Test runs this before every test function, so each starts without history, remembered
    // folder or favourites and with a chooser that cancels.
    void init()
    {
        CoConfig::setValue("Viewer/CopyToPathHistory", QByteArray());
        CoConfig::setValue("Viewer/CopyToPath", QString());
        for (const DirFavManager::Link &link : DirFavManager::instance()->list())
            DirFavManager::instance()->removeLink(link.path);
        mChooserStarts.clear();
        mChooserAnswer.clear();
    }

    void emptyMenu()
    {
        QWidget owner;
        CopyToHelper helper(&owner);
        QMenu menu;
        helper.setMenu({"/p/a.jpg"}, &menu);
        // With neither history nor favourites there are no headings, just a separator ("-") and
        // the chooser entry. The source files travel with the menu in its "_source" property.
        QCOMPARE(menuEntries(&menu), (QStringList{"-", "Choose Folder..."}));
        QCOMPARE(menu.property("_source").toStringList(), QStringList{"/p/a.jpg"});
    }

    void historyRules()
    {
        for (const char *name : {"one", "two", "three", "four", "five"})
            AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder(name)));
        // The fifth drops the oldest.
        QCOMPARE(historyNames(), (QStringList{"five", "four", "three", "two"}));
        // Chosen again: to the top, once.
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder("three")));
        QCOMPARE(historyNames(), (QStringList{"three", "five", "four", "two"}));
        // "one" was dropped earlier, so it counts as new: it goes on top and pushes out "two", the
        // last of the four.
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder("one")));
        QCOMPARE(historyNames(), (QStringList{"one", "three", "five", "four"}));

        // A stored history of another version that holds more is cut on reading.
        QList<FS::PathInfo> six;
        // Saved in list order, a first. Reading keeps the front of the list, so e and f are lost,
        // not a and b.
        for (const char *name : {"a", "b", "c", "d", "e", "f"})
            six << FS::PathInfo::fromPath(folder(name));
        CoConfig::setValue("Viewer/CopyToPathHistory", FS::PathInfo::saveList(six));
        QCOMPARE(historyNames(), (QStringList{"a", "b", "c", "d"}));
        // Bytes that are no list give an empty history.
        CoConfig::setValue("Viewer/CopyToPathHistory", QByteArray("\x00\xab\xcd\xef garbage", 14));
        QVERIFY(AbstractCopyMoveToHelper::history().isEmpty());
    }

    void recentAndFavouriteFolders()
    {
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder("older")));
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder("Rock & Roll")));
        // Created B before A so that the expected menu tells creation order from alphabetical
        // order.
        QVERIFY(DirFavManager::instance()->createLink(FS::PathInfo::fromPath(folder("fav B")),
                                                      DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(DirFavManager::instance()->createLink(FS::PathInfo::fromPath(folder("fav A")),
                                                      DirFavManager::AtLast, FS::PathInfo()));
        QWidget owner;
        MoveToHelper helper(&owner);
        QMenu menu;
        helper.setMenu({"/p/a.jpg"}, &menu);
        // The headings are disabled entries, shown as "(off)". The ampersand of "Rock & Roll" is
        // doubled because a single one in a menu text marks the shortcut letter. Recent folders
        // come newest first.
        QCOMPARE(menuEntries(&menu), (QStringList{"Recent Folders: (off)", "Rock && Roll", "older", "-", "Favorites: (off)",
                                             "fav B", "fav A", "-", "Choose Folder..."}));
        QVERIFY(entryNamed(menu, "older"));
        // The entry carries its full location, because its text can be escaped or shortened and
        // does not identify the folder.
        QCOMPARE(entryNamed(menu, "older")->property("_pathInfo").value<FS::PathInfo>().path(), mRoot + "/older");
        // As a child of the menu, the action is deleted together with it.
        QCOMPARE(entryNamed(menu, "older")->parent(), &menu);
    }

    void longNames()
    {
        // Both sides of the limit: 30 + 4 + 30 = 64 characters stay whole, while 65 are cut to the
        // first 30, three dots and the last 30, 63 in all.
        const QString name64 = QString(30, 'a') + QString(4, 'm') + QString(30, 'z');
        const QString name65 = QString(30, 'a') + QString(5, 'm') + QString(30, 'z');
        QCOMPARE(AbstractCopyMoveToHelper::shortName(name64), name64);
        QCOMPARE(AbstractCopyMoveToHelper::shortName(name65), QString(30, 'a') + "..." + QString(30, 'z'));
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder(name65)));
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(folder(name64)));
        QWidget owner;
        CopyToHelper helper(&owner);
        QMenu menu;
        helper.setMenu({"/p/a.jpg"}, &menu);
        // mid(1, 2) skips the heading. name64 was added last and so comes first.
        QCOMPARE(menuEntries(&menu).mid(1, 2), (QStringList{name64, QString(30, 'a') + "..." + QString(30, 'z')}));
    }

    void chooserAndSharedHistory()
    {
        const QString source = mRoot + "/source/photo.jpg";
        QVERIFY(LvTest::writeFile(source, "photo"));
        const QString target = folder("target");
        RecordingHandler handler;
        handler.selection = {source};
        QWidget owner;
        ViewerActions table({}, false, &owner);
        table.setHandler(&handler);
        // Action 14 gets the copy menu and action 15 the move menu; the flag tells them apart.
        table.setCopyOrMoveToMenu(14, true, -1);
        table.setCopyOrMoveToMenu(15, false, -1);

        // Cancelled: nothing changes.
        QMenu *copyMenu = table.action(14)->menu();
        // Emitted by hand to have the menu prepared as on opening, without showing a popup that
        // would block or need a display position.
        emit copyMenu->aboutToShow();
        QVERIFY(entryNamed(*copyMenu, "Choose Folder..."));
        entryNamed(*copyMenu, "Choose Folder...")->trigger();
        // Nothing is remembered yet, so the chooser starts in the pictures folder.
        QCOMPARE(mChooserStarts, QStringList{CoStandardPaths::pictures()});
        QVERIFY(AbstractCopyMoveToHelper::history().isEmpty());
        QVERIFY(CoConfig::stringValue("Viewer/CopyToPath", QString()).isEmpty());

        // Chosen: copied there, remembered, listed first in the move-to menu too.
        mChooserAnswer = target;
        QVERIFY(entryNamed(*copyMenu, "Choose Folder..."));
        entryNamed(*copyMenu, "Choose Folder...")->trigger();
        // The copy may finish after trigger() has returned, so the test waits for the file, at
        // most 10 seconds.
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(target + "/photo.jpg"); }, 10000));
        QCOMPARE(CoConfig::stringValue("Viewer/CopyToPath", QString()), target);
        QMenu *moveMenu = table.action(15)->menu();
        emit moveMenu->aboutToShow();
        // The target was chosen in the copy menu and appears here, which shows that both menus use
        // one history.
        QCOMPARE(menuEntries(moveMenu).mid(0, 2), (QStringList{"Recent Folders: (off)", "target"}));
        // Next time the chooser opens in the last chosen folder.
        mChooserAnswer.clear();
        QVERIFY(entryNamed(*moveMenu, "Choose Folder..."));
        entryNamed(*moveMenu, "Choose Folder...")->trigger();
        // The chooser was opened from the move menu this time, yet it starts in the folder chosen
        // for the copy: the remembered folder is shared as well.
        QCOMPARE(mChooserStarts.last(), target);
        // The source must still be there: the first action copied it and the cancelled move left
        // it alone.
        QVERIFY(QFileInfo::exists(source));
    }

    void movesReportEachFileMoved()
    {
        const QString target = folder("moved");
        QList<QString> files;
        for (const char *name : {"m1.jpg", "m2.jpg", "m3.jpg"}) {
            files << mRoot + "/from/" + name;
            QVERIFY(LvTest::writeFile(files.last(), name));
        }
        // Removed after its path went into the list, so the selection still names a file that no
        // longer exists.
        QVERIFY(QFile::remove(files.at(1)));
        QWidget owner;
        ViewerActions table({}, false, &owner);
        // Attached before the move starts, so that no report is missed.
        QSignalSpy changed(&table, &ViewerActionTable::fileChanged);

        // Through the move-to entry of a history folder.
        RecordingHandler handler;
        handler.selection = files;
        table.setHandler(&handler);
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(target));
        table.setCopyOrMoveToMenu(15, false, -1);
        QMenu *menu = table.action(15)->menu();
        emit menu->aboutToShow();
        QVERIFY(entryNamed(*menu, "moved"));
        entryNamed(*menu, "moved")->trigger();

        // The vanished file is asked about; skipping it leaves two moves.
        FileCopyDialog *dialog = nullptr;
        // The dialog is created while the move runs, so each round looks it up again under owner.
        // Waiting until the button is visible makes sure that the question is really being asked
        // before it is answered.
        QVERIFY(LvTest::waitFor([&] {
            dialog = owner.findChild<FileCopyDialog *>();
            return dialog && dialog->findChild<QPushButton *>("skipButton") &&
                   dialog->findChild<QPushButton *>("skipButton")->isVisible();
        }, 10000));
        dialog->findChild<QPushButton *>("skipButton")->click();
        QVERIFY(LvTest::waitFor([&] { return changed.count() == 2 && QFileInfo::exists(target + "/m3.jpg"); }, 10000));
        // Leaves time for a surplus report to arrive; without the pause, a third signal just after
        // the second would go unnoticed.
        QTest::qWait(100);
        QCOMPARE(changed.count(), 2);
        // Each report holds the old path and then the new one. The skipped m2.jpg has none, so
        // m3.jpg follows m1.jpg directly.
        QCOMPARE(changed.at(0), (QList<QVariant>{files.at(0), target + "/m1.jpg"}));
        QCOMPARE(changed.at(1), (QList<QVariant>{files.at(2), target + "/m3.jpg"}));

        // Copies report nothing.
        CopyToHelper copier(&owner);
        QSignalSpy copied(&copier, &AbstractCopyMoveToHelper::fileChanged);
        // Calls the helper directly, without a menu, on the file that the move has just brought to
        // the target folder.
        copier.process({target + "/m1.jpg"}, folder("copies"));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(mRoot + "/copies/m1.jpg"); }, 10000));
        QTest::qWait(100);
        QCOMPARE(copied.count(), 0);
        // The table's count is checked too, so the copy has not been reported there either.
        QCOMPARE(changed.count(), 2);
    }
};

LV_TEST_CLASS(TstCopyMoveTo)
#include "tst_copymoveto.moc"
