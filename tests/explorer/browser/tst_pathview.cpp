// The path history and the path bar: steps back and forth, the saved form, the
// breadcrumb that gives way to "..." when it does not fit, clicks on it, the
// buttons and the favourite toggle.
#include "LvTest.h"

#include "TestModal.h"

#include "CoIconButton.h"
#include "DirFavManager.h"
#include "FS.h"
#include "PathHistory.h"
#include "PathView.h"
#include "PathViewTextWidget.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

namespace {

// A location of made-up components under "/", never looked up on disk.
FS::PathInfo place(const QStringList &names)
{
    // Ids and display names run in parallel and must stay equally long. The root is always first,
    // so two names give three components and an empty list gives "/" alone.
    QList<FS::PathId> ids{FS::PathId("/")};
    QList<QString> shown{QStringLiteral("Disk")};
    for (const QString &name : names) {
        ids << FS::PathId(name);
        shown << name;
    }
    return FS::PathInfo(ids, shown);
}

FS::PathInfo step(int i)
{
    return place({QStringLiteral("step%1").arg(i)});
}

// Turns locations into strings, so that a failed comparison of two lists can print the paths that
// differ.
QStringList paths(const QList<FS::PathInfo> &list)
{
    QStringList result;
    for (const FS::PathInfo &info : list)
        result << info.path();
    return result;
}

} // namespace

class TstPathView : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;

private Q_SLOTS:
    void backAndForth()
    {
        PathHistory history;
        QSignalSpy changed(&history, &PathHistory::changed);
        for (int i : {1, 2, 3})
            QVERIFY(history.changePath(step(i)));
        // After three changes the current step is 3. Two steps back lead to 1, with 2 and 3 ahead,
        // the nearest first in the list.
        QVERIFY(history.backward());
        QVERIFY(history.backward());
        QCOMPARE(history.currentPath(), step(1));
        QCOMPARE(paths(history.forwardList()), paths({step(2), step(3)}));
        QVERIFY(!history.backward());
        QVERIFY(history.forward());
        QCOMPARE(history.currentPath(), step(2));
        // From step 2, with 1 behind and 3 ahead, a new location pushes 2 onto the way back and
        // drops 3. The way back therefore reads 2, 1.
        QVERIFY(history.changePath(step(4)));
        QCOMPARE(paths(history.backwardList()), paths({step(2), step(1)}));
        QCOMPARE(history.forwardCount(), 0);
        QVERIFY(!history.forward());

        // The current location again: nothing happens.
        changed.clear();
        // False tells the caller that nothing moved. The spy was cleared just before, so one stray
        // signal would be noticed.
        QVERIFY(!history.changePath(step(4)));
        QVERIFY(changed.isEmpty());
    }

    void savedFormKeepsTen()
    {
        PathHistory history;
        // Steps 0 to 18 make 18 entries behind the current one. Three steps back leave 15 current,
        // 14 to 0 behind it (15 entries) and 16 to 18 ahead.
        for (int i = 0; i < 19; ++i)
            history.changePath(step(i));
        for (int i = 0; i < 3; ++i)
            history.backward();
        QCOMPARE(history.backwardCount(), 15);
        QCOMPARE(history.forwardCount(), 3);
        const QByteArray saved = history.save();
        const QList<FS::PathInfo> stored = FS::PathInfo::restoreList(saved);
        // The saved order is the current location, then those ahead, then those behind from the
        // nearest on, until ten are reached: 1 + 3 + 6, so step 9 is the last kept and 8 to 0 are
        // lost.
        QCOMPARE(paths(stored), paths({step(15), step(16), step(17), step(18), step(14), step(13), step(12), step(11),
                                       step(10), step(9)}));

        PathHistory restored;
        QSignalSpy signal(&restored, &PathHistory::restored);
        QCOMPARE(restored.restore(saved), step(15));
        QCOMPARE(signal.size(), 1);
        QCOMPARE(restored.currentPath(), step(15));
        // The saved form doesn't mark a direction. The first entry becomes current and the other
        // nine all go behind it, even step 16, which was ahead before.
        QCOMPARE(restored.backwardCount(), 9);
        QCOMPARE(restored.backwardList().first(), step(16));
        QCOMPARE(restored.forwardCount(), 0);

        // Written elsewhere with more entries: no more than a saved history holds.
        QList<FS::PathInfo> many;
        for (int i = 0; i < 30; ++i)
            many << step(i);
        restored.restore(FS::PathInfo::saveList(many));
        // Of 30 entries ten are taken: step 0 as the current one and nine behind it.
        QCOMPARE(restored.backwardCount(), 9);

        // Nothing saved: an empty location, still announced.
        QVERIFY(PathHistory().save().isEmpty());
        QVERIFY(restored.restore(QByteArray("junk")).isEmpty());
        // The count is three because each restore on this object announces itself: the saved
        // history, the long list and the unreadable bytes. The earlier location must not survive
        // the last one.
        QCOMPARE(signal.size(), 3);
        QVERIFY(restored.currentPath().isEmpty());
    }

    void breadcrumbGivesWayAtTheLeft()
    {
        PathViewTextWidget text;
        const FS::PathInfo location = place({"Photographs", "Summer holidays at the sea", "Day one"});
        // Far wider than the text, so the first measurements are taken with nothing cut off.
        text.resize(2000, text.sizeHint().height());
        text.show();
        text.setPathInfo(location);
        QVERIFY(!text.isElided());
        const int full = text.sizeHint().width();
        QCOMPARE(text.items().size(), 4);
        // QRect::right() is inclusive, so a text of width w that starts at 0 ends at w - 1.
        QCOMPARE(text.items().last().rect.right(), full - 1);

        // Narrow enough to cover "Disk", "Photographs" and part of the long name.
        const QFontMetrics metrics(text.font());
        // The cut falls ten characters into the third item. The new width is what remains of the
        // text to the right of that point plus the room for "...", so the items before it have to
        // disappear.
        const int covered = text.items().at(2).rect.left() + metrics.horizontalAdvance("Summer hol");
        text.resize(full - covered + text.ellipsisWidth(), text.height());
        QVERIFY(text.isElided());
        const QList<PathViewTextWidget::Item> items = text.items();
        QVERIFY(!items.at(0).visible);
        QVERIFY(!items.at(1).visible);
        QVERIFY(items.at(2).visible);
        QVERIFY(QStringLiteral("Summer holidays at the sea").endsWith(items.at(2).text));
        // The whole name has 26 characters and about ten are covered, so roughly 16 remain. The
        // bounds are loose because the exact cut depends on the font.
        QVERIFY(items.at(2).text.size() < 26);
        QVERIFY(items.at(2).text.size() > 10);
        QCOMPARE(items.at(2).rect.left(), text.ellipsisWidth());
        QCOMPARE(items.at(3).text, QStringLiteral("Day one"));
        QVERIFY(items.at(3).rect.right() < text.width());
        QCOMPARE(text.indexFromPosition(1, 2), -1); // under "..."

        // Room for the whole text and "...": everything comes back.
        text.resize(full + text.ellipsisWidth(), text.height());
        QVERIFY(!text.isElided());
        QVERIFY(text.items().at(0).visible);
    }

    void clickOnTheSecondCrumb()
    {
        PathViewTextWidget text;
        const FS::PathInfo location = place({"Photographs", "Summer", "Day one"});
        text.resize(2000, text.sizeHint().height());
        text.show();
        text.setPathInfo(location);
        QSignalSpy selected(&text, &PathViewTextWidget::pathSelected);
        // Item 0 is the root, so the second crumb is index 1, "Photographs".
        const QPoint second = text.items().at(1).rect.center();
        QCOMPARE(text.indexFromPosition(second.x(), second.y()), 1);
        QTest::mouseClick(&text, Qt::LeftButton, Qt::NoModifier, second);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().value<FS::PathInfo>(), location.subPathInfo(1));
        // The index given to subPathInfo is included: 1 means the root and "Photographs", two
        // components.
        QCOMPARE(selected.first().first().value<FS::PathInfo>().count(), 2);

        // Pressed on one crumb, released on another: nothing.
        QTest::mousePress(&text, Qt::LeftButton, Qt::NoModifier, second);
        QTest::mouseRelease(&text, Qt::LeftButton, Qt::NoModifier, text.items().at(3).rect.center());
        // Still the one signal of the complete click before; press and release have to fall on the
        // same crumb.
        QCOMPARE(selected.size(), 1);
    }

    void buttonsFollowTheHistory()
    {
        PathHistory history;
        PathView view;
        view.setPathHistory(&history);
        QVERIFY(!view.backButton()->isEnabled());
        QVERIFY(!view.favoriteButton()->isEnabled());
        QVERIFY(view.reloadButton()->isEnabled());

        // Seventy characters of which the first ten are digits. The tooltip keeps the last 60, all
        // "n", so a cut at the wrong end would show the digits.
        const QString longName = QString(70, QLatin1Char('n')).replace(0, 10, QStringLiteral("0123456789"));
        const FS::PathInfo deep = place({longName, "Day one"});
        history.changePath(place({"Photographs"}));
        history.changePath(deep);
        QCOMPARE(view.currentPath(), deep);
        QVERIFY(view.backButton()->isEnabled());
        QVERIFY(!view.forwardButton()->isEnabled());
        QVERIFY(view.parentButton()->isEnabled());
        QCOMPARE(view.parentButton()->toolTip(),
                 QObject::tr("folder/gotoparentfolder") + ": ..." + longName.right(60));

        QSignalSpy reload(&view, &PathView::reloadRequeted);
        view.reloadButton()->click();
        QCOMPARE(reload.size(), 1);
        QCOMPARE(reload.first().first().value<FS::PathInfo>(), deep);

        view.parentButton()->click();
        // Going to the parent is a new step in the history and not a step back, which is why the
        // back button then returns to the deep folder and forward becomes available.
        QCOMPARE(history.currentPath(), deep.parent());
        view.backButton()->click();
        QCOMPARE(history.currentPath(), deep);
        QVERIFY(view.forwardButton()->isEnabled());
        view.forwardButton()->click();
        QCOMPARE(view.currentPath(), deep.parent());

        // At "/" there is no parent to go to.
        history.changePath(place({}));
        QVERIFY(!view.parentButton()->isEnabled());
        QCOMPARE(view.parentButton()->toolTip(), QObject::tr("folder/gotoparentfolder"));

        // A breadcrumb click goes into the history.
        history.changePath(place({"Photographs", "Summer"}));
        // The bar is shown and its text widget given a size, because the click position comes from
        // the crumb's laid-out rectangle.
        view.resize(800, 30);
        view.show();
        view.textWidget()->resize(600, view.textWidget()->sizeHint().height());
        QTest::mouseClick(view.textWidget(), Qt::LeftButton, Qt::NoModifier,
                          view.textWidget()->items().at(1).rect.center());
        QCOMPARE(history.currentPath(), place({"Photographs"}));
    }

    void favouriteToggle()
    {
        QVERIFY(mTemp.isValid());
        const QString folder = FS::resolvePath(mTemp.path()) + "/Holidays";
        QVERIFY(QDir().mkpath(folder));
        DirFavManager *store = DirFavManager::instance();
        // The store is a shared instance and may already hold the folder, so the link is removed
        // first to make the star start unchecked.
        store->removeLink(FS::PathInfo::fromPath(folder));

        PathHistory history;
        PathView view;
        view.setPathHistory(&history);
        history.changePath(FS::PathInfo::fromPath(folder));
        CoIconButton *star = view.favoriteButton();
        QVERIFY(star->isEnabled());
        QVERIFY(!star->isChecked());
        QCOMPARE(star->toolTip(), QObject::tr("addtofavorites"));

        {
            // The reader must exist before the click, because the click opens the menu and the
            // reader has to answer it. The block ends its life before the next one is created.
            MenuReader menu(QObject::tr("addtofavorites"));
            star->click();
            QCOMPARE(menu.entries, QStringList({QObject::tr("addtofavorites"),
                                                QObject::tr("removefromfavorites") + " (off)"}));
        }
        QVERIFY(store->isFavLink(FS::PathInfo::fromPath(folder)));
        // A new favourite goes to the end of the store's list.
        QCOMPARE(store->list().last().path, FS::PathInfo::fromPath(folder));
        QVERIFY(star->isChecked());
        QCOMPARE(star->toolTip(), QObject::tr("removefromfavorites"));

        {
            // Clicking toggles nothing by itself: the menu decides.
            MenuReader menu;
            star->click();
            QCOMPARE(menu.entries, QStringList({QObject::tr("addtofavorites") + " (off)",
                                                QObject::tr("removefromfavorites")}));
            // The reader was given no entry to choose, so the folder remains a favourite and the
            // star must not flip merely because it was clicked.
            QVERIFY(star->isChecked());
        }
        // Removed elsewhere: the button follows the store.
        store->removeLink(FS::PathInfo::fromPath(folder));
        // Read straight after the removal with no event loop in between, so the button has to be
        // updated within the store's call.
        QVERIFY(!star->isChecked());
    }
};

LV_TEST_CLASS(TstPathView)
#include "tst_pathview.moc"
