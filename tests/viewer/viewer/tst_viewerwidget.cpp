// The viewer tab on the real explorer panel and generated folders: loading and
// following the explorer, files opened from outside, the view modes and toggles,
// the selection with the information pane and the command buttons, sorting,
// filters with their counts and dialogs, the empty-folder message, the scroll
// memory, the commands it answers and the options popup.
#include "LvTest.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CopyMoveToHelper.h"
#include "DirListFrame.h"
#include "FSWatcherEngine.h"
#include "GifPlayerWidget.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "ListCustomFilterDialog.h"
#include "ListRatingFrame.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MimeUtils.h"
#include "Shortcut.h"
#include "TestModal.h"
#include "ViewerActions.h"
#include "ViewerActionsDoubles.h"
#include "ViewerTabFixture.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace ViewerTabFixture;

namespace {

// The photos folder: three rated JPEGs, a PNG, a two-frame and a one-frame GIF and a clip.
const QStringList kPhotos{"a1.jpg", "a2.jpg", "a3.jpg", "b.png", "c_anim.gif", "d_still.gif", "e_clip.mp4"};

// Entries without item data are left out, so the positions in the returned list are not the box's
// own indexes. Callers look texts up by content or count from the end, as filterItemTexts does for
// its last two entries.
QStringList filterTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).isValid())
            texts << box->itemText(i);
    return texts;
}

} // namespace

// The folders photos, empty, one and other are made once and shared by the tests, so a test that
// deletes or moves files builds a folder of its own, and one that writes into a shared folder or
// sets a flag undoes it. Settings go back to known values in init() before each test function and
// data row; the clock mNow is not set back and runs on from test to test.
class TstViewerWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set in initTestCase(); dir() gives no usable path before that.
    QString mRoot;
    // The prompts answered by the handler from initTestCase(), in order. init() empties the list,
    // so its size is the number of prompts in the current test.
    QList<FS::Prompt> mPrompts;
    // The time in milliseconds that stage() hands to the tab. It moves when a test changes it,
    // never with real time, so tests choose exactly how far apart two actions seem. It is only
    // ever moved forward.
    qint64 mNow = 1000000;

    // The name may hold a subfolder or a file, as in "photos/a1.jpg" or "mem/f0".
    QString dir(const QString &name) const { return mRoot + '/' + name; }

    // The folder is emptied first, so files from an earlier test or data row can't enter the
    // counts. The first write that fails ends it with false and leaves the folder partly filled,
    // which is why callers wrap it in QVERIFY.
    bool makeFolder(const QString &name, const QList<QPair<QString, QByteArray>> &files)
    {
        QDir(dir(name)).removeRecursively();
        if (!QDir().mkpath(dir(name)))
            return false;
        for (const auto &file : files)
            if (!LvTest::writeFile(dir(name) + '/' + file.first, file.second))
                return false;
        return true;
    }

    // The number is padded to three digits, p000.png, p001.png and so on, so that up to 1000 files
    // the order by name is the order by number, and row 40 of an ascending list is p040.png.
    bool makePngs(const QString &name, int count)
    {
        QList<QPair<QString, QByteArray>> files;
        const QByteArray bytes = MB::png(8, 8);
        for (int i = 0; i < count; ++i)
            files.append({QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), bytes});
        return makeFolder(name, files);
    }

    // The clock is a lambda over this object and not a copied number, so a later change of mNow
    // reaches a tab that already exists. The stage belongs to the caller and goes at the end of
    // the test; a null result is caught by the caller's QVERIFY.
    std::unique_ptr<Stage> stage(const QString &folder)
    {
        return shownStage(dir(folder), [this] { return mNow; });
    }

    // Selects the rows as clicks in the grid would: the cells of column 0 alone, the
    // first one current.
    static void select(ViewerWidget *tab, const QList<int> &rows)
    {
        // The current index is set before the selection and with NoUpdate, so it selects nothing
        // itself and is already right when the selection change is announced. ClearAndSelect then
        // replaces the old selection in one step. With no rows the selection is cleared and the
        // current index stays as it was.
        QItemSelection selection;
        for (int row : rows)
            selection.select(tab->fileModel()->index(row, 0), tab->fileModel()->index(row, 0));
        if (!rows.isEmpty())
            tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(rows.first(), 0),
                                                   QItemSelectionModel::NoUpdate);
        tab->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // The middle of the row's cell in the visible view, in viewport coordinates.
    static QPoint cellPoint(QAbstractItemView *view, int row)
    {
        // Scrolling comes before the rectangle is read: visualRect() is relative to the viewport,
        // so for a row out of sight the centre would lie outside it and a click there would miss
        // the cell.
        QAbstractItemModel *model = view->model();
        view->scrollTo(model->index(row, 0));
        return view->visualRect(model->index(row, 0)).center();
    }

    // A right-click as the platform delivers it: the press and release, then the
    // context menu event; returns the menu's entries.
    static QStringList rightClick(QAbstractItemView *view, const QPoint &at)
    {
        // The reader exists before the events are sent, since it collects the entries of the menu
        // they open. QTest::mouseClick makes no context menu event of its own, so one is sent by
        // hand with both the local and the global position. If no menu comes, the wait runs out
        // and the list returned is empty.
        MenuReader reader;
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        LvTest::waitFor([&] { return !reader.entries.isEmpty(); });
        return reader.entries;
    }

    // Compares the bare file name and gives -1 when no row has it. A row number holds for the
    // present sort and filter alone, so it is looked up again after either changes.
    static int row(ViewerWidget *tab, const QString &name)
    {
        for (int r = 0; r < tab->fileModel()->rowCount(); ++r)
            if (QFileInfo(rowPath(tab, r)).fileName() == name)
                return r;
        return -1;
    }

private Q_SLOTS:
    // The order matters: the language, the resource bundle and the thumbnail database are in place
    // before a test builds a tab, and mRoot is set before makeFolder() is used.
    void initTestCase()
    {
        qRegisterMetaType<Qt::SortOrder>();
        useEnglishQuietly();
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        // Questions are answered Yes and all other prompts Ok, so a deletion that asks goes ahead
        // without anyone at the screen, and the test can read afterwards what was asked.
        FS::setPromptHandlerForTesting([this](const FS::Prompt &prompt) {
            mPrompts << prompt;
            return prompt.kind == FS::Prompt::Question ? int(QMessageBox::Yes) : int(QMessageBox::Ok);
        });
        mRoot = LvTest::newTempDir(mHolder);
        // Later tests count on these contents: ratings 0, 3 and 5 for the three JPEGs, one GIF
        // with two frames and one with a single frame. The clip holds plain text, so it is counted
        // as a video by its name and not by its contents.
        QVERIFY(makeFolder("photos", {{"a1.jpg", ratedJpeg(0)},
                                      {"a2.jpg", ratedJpeg(3)},
                                      {"a3.jpg", ratedJpeg(5, 48, 64)},
                                      {"b.png", MB::png(30, 30)},
                                      {"c_anim.gif", gif(2)},
                                      {"d_still.gif", gif(1)},
                                      {"e_clip.mp4", QByteArray("not really a clip")}}));
        QVERIFY(makeFolder("empty", {}));
        QVERIFY(makeFolder("one", {{"only.png", MB::png(10, 10)}}));
        QVERIFY(makeFolder("other", {}));
    }
    // The handler captures this object, so it is taken out before the object is destroyed.
    void cleanupTestCase() { FS::setPromptHandlerForTesting({}); }

    // Runs before each test function and each data row. The tab reads these settings when it is
    // built, so they are written here, ahead of the stage, and a test that wants another start
    // value overwrites them before it makes its own.
    void init()
    {
        mPrompts.clear();
        for (const char *key : {"Viewer/ListMode", "Viewer/Sort", "ExplorerWidget/List.Sort"})
            CoConfig::setValue(QLatin1String(key), QString());
        CoConfig::setValue(QStringLiteral("Viewer/Scale"), 80);
        CoConfig::setValue(QStringLiteral("Viewer/ShowDirList"), true);
        CoConfig::setValue(QStringLiteral("Viewer/ShowInfoView"), true);
        CoConfig::setValue(QStringLiteral("Viewer/IconStyle"), QVariantMap());
        CoConfig::setValue(QStringLiteral("Viewer/BackgroundStyle"), QVariantMap());
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
    }

    // ---- loading, settings, opening from outside, modes

    // Without a stored choice the grids take the theme's background scheme: the
    // dark theme's, not the light one's white.
    void gridBackgroundFollowsTheTheme_data()
    {
        // The first column is the theme to set, the second the id of the background scheme the
        // grid is expected to pick under it.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("light") << "basic" << "white";
        QTest::newRow("dark") << "darkgray" << "darkgray";
    }
    void gridBackgroundFollowsTheTheme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, scheme);
        QVERIFY(CoResource::setTheme(theme));
        // A failing QCOMPARE returns from the function at once; the guard puts the basic theme
        // back in that case too, so the tests that follow don't run in the dark one.
        const auto restore = qScopeGuard([] { CoResource::setTheme(QStringLiteral("basic")); });
        CoConfig::setValue(QStringLiteral("ExplorerWidget/List.BackgroundStyle"), QVariantMap());
        auto s = shownStage(dir("photos"), [] { return qint64(1000000); });
        QVERIFY(s);
        QCOMPARE(s->tab->listView()->backgroundStyle().id, scheme);
        // The id alone would pass even if the style were stored and never applied, so the view's
        // style sheet must also contain the scheme's CSS.
        QVERIFY2(s->tab->listView()->styleSheet().contains(StyleResource::BackgroundStyle(scheme).css),
                 qPrintable(s->tab->listView()->styleSheet()));
    }

    void loadAndReload()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QCOMPARE(tab->fileModel()->rowCount(), kPhotos.size());
        // Loading the folder already shown, or an empty path, must not start a listing, so the
        // count stays 0 after both calls. The loadListed() call with true lists the same folder
        // again and brings it to exactly 1.
        QSignalSpy started(tab->fileModel(), &ImageFileModel::started);
        tab->load(FS::PathInfo::fromPath(dir("photos")), false, true);
        tab->load(FS::PathInfo(), false, true);
        QCOMPARE(started.size(), 0);
        QVERIFY(loadListed(tab, dir("photos"), true));
        QCOMPARE(started.size(), 1);
        QCOMPARE(tab->fileModel()->rowCount(), kPhotos.size());
        // The explorer's move reaches the tab while it is shown, with the filter reset.
        tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(7));
        // QSignalSpy::wait() counts signals that arrive while it waits, so this relies on the
        // listing ending after setCurrentPath() has returned.
        QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
        s->explorer->setCurrentPath(FS::PathInfo::fromPath(dir("one")));
        QVERIFY(finished.wait(20000));
        QCOMPARE(tab->requestedPath().path(), dir("one"));
        // The filter chosen above was set for the old folder. Both the model and the box must be
        // back at 0, or the box would show a filter that the list doesn't use.
        QCOMPARE(tab->fileModel()->filter(), 0);
        QCOMPARE(tab->filterBox()->currentIndex(), 0);
    }

    // The expected text is built by the test below. For the mode it is the view in use and the
    // value then stored; for the sort it is the box index, the model column and the order, so
    // "sort 8 3 1" means box index 8, column 3, descending.
    void storedSettingsAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("List with a capital") << "Viewer/ListMode" << QVariant("List") << "grid icon";
        QTest::newRow("list") << "Viewer/ListMode" << QVariant("list") << "list list";
        QTest::newRow("scale above") << "Viewer/Scale" << QVariant(500) << "scale 100";
        QTest::newRow("scale below") << "Viewer/Scale" << QVariant(3) << "scale 35";
        QTest::newRow("scale") << "Viewer/Scale" << QVariant(60) << "scale 60";
        QTest::newRow("unknown sort") << "Viewer/Sort" << QVariant("colour.asc") << "sort 0 0 0";
        QTest::newRow("name.desc") << "Viewer/Sort" << QVariant("name.desc") << "sort 1 0 1";
        QTest::newRow("size.desc") << "Viewer/Sort" << QVariant("size.desc") << "sort 8 3 1";
    }
    void storedSettingsAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        // Stored before the stage is made, since the tab takes its settings while it is built. The
        // stage needs no showing here.
        CoConfig::setValue(key, stored);
        auto s = newStage(dir("photos"));
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QString got;
        // A mode that isn't recognised, such as "List", gives the grid and is replaced in the
        // settings by "icon". A scale outside the range goes to the nearer bound: 500 becomes 100
        // and 3 becomes 35.
        if (key == "Viewer/ListMode")
            got = QString("%1 %2").arg(tab->isIconMode() ? "grid" : "list",
                                       CoConfig::stringValue(key, QString()));
        else if (key == "Viewer/Scale")
            got = QString("scale %1").arg(tab->listView()->scale());
        else
            got = QString("sort %1 %2 %3").arg(tab->sortBox()->currentIndex()).arg(tab->fileModel()->sortColumn())
                      .arg(int(tab->fileModel()->sortOrder()));
        QCOMPARE(got, expected);
        // Holds for the unknown value as well: "colour.asc" gives the default sort 0 0 0, yet the
        // stored text stays "colour.asc".
        if (key == "Viewer/Sort")
            QCOMPARE(CoConfig::stringValue(key, QString()), stored.toString()); // restored, not rewritten
    }

    // A burst of opens less than a second apart opens only the first; a call while
    // one is pending is dropped without moving the window.
    void openFileTiming()
    {
        auto s = stage("other");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        struct Call
        {
            qint64 at;
            QString file;
            bool opens;
        };
        // A call dropped while nothing is pending does move the window. The call at 500 comes 500
        // ms after the first and is dropped; the one at 1100 is 1100 ms after the opened one but
        // just 600 ms after the dropped one, so it is dropped too. The call at 2200 is 1100 ms
        // after that and opens.
        const QList<Call> calls{{0, "a1.jpg", true},
                                {500, "a2.jpg", false},
                                {1100, "a3.jpg", false},
                                {2200, "b.png", true}};
        // Starting 10 seconds past the time the tab was built with keeps the first call from
        // counting as a repeat of anything before it.
        const qint64 base = mNow + 10000;
        for (const Call &call : calls) {
            mNow = base + call.at;
            tab->openFile(dir("photos/") + call.file, true);
            // Read straight after the call, before events run: an accepted open is pending at this
            // point, a dropped one leaves the state idle.
            QCOMPARE(tab->pendingOpenState() != ViewerWidget::OpenIdle, call.opens);
            if (call.opens) {
                QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
                QCOMPARE(selectedNames(tab), QStringList{call.file});
                QCOMPARE(tab->selectionModel()->currentIndex().data(ImageFileModel::FilePathRole).toString(),
                         dir("photos/") + call.file);
            } else {
                // Both dropped calls come before the second accepted one, so the selected file is
                // still the first of the list.
                QCOMPARE(selectedNames(tab), QStringList{QFileInfo(calls.first().file).fileName()});
            }
        }
        // While one open waits for its listing, another call is dropped and the
        // window stays where the first call put it.
        mNow = base + 10000;
        tab->openFile(dir("one/only.png"), true);
        QVERIFY(tab->pendingOpenState() != ViewerWidget::OpenIdle);
        // No events are processed since the call above, so that open is still pending. This call
        // at 10900 is dropped and leaves the window at 10000.
        mNow = base + 10900;
        tab->openFile(dir("photos/a3.jpg"), true);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        QCOMPARE(selectedNames(tab), QStringList{"only.png"});
        // 1100 ms after the accepted call but 200 ms after the dropped one. It opens, which shows
        // that the dropped call did not move the window.
        mNow = base + 11100;
        tab->openFile(dir("photos/a3.jpg"), true);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        QCOMPARE(selectedNames(tab), QStringList{"a3.jpg"});
    }

    // An open of its own (one that waited behind a question) is not taken for a
    // repeat however soon it comes; an open whose folder the explorer left for
    // another before it was listed is given up, and says so, so that the next one
    // can come.
    void separateOpensAndGivenUpOnes()
    {
        auto s = stage("other");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        int settled = 0;
        // Counts how often the tab reports that an open has come to its end, by success or by
        // being given up.
        connect(tab, &CommWidget::fileOpenSettled, this, [&] { ++settled; });
        struct Call
        {
            qint64 after; // ms after the call before
            QString file;
            bool separate;
            QString selected; // afterwards
        };
        // With the calls 100 ms apart, a1.jpg, b.png and only.png open because they are marked
        // separate. The a2.jpg call is not, so it is dropped as a repeat and b.png stays selected.
        const QList<Call> calls{{10000, "photos/a1.jpg", true, "a1.jpg"},
                                {100, "photos/b.png", true, "b.png"},
                                {100, "photos/a2.jpg", false, "b.png"},
                                {100, "one/only.png", true, "only.png"}};
        int opened = 0;
        for (const Call &call : calls) {
            mNow += call.after;
            tab->openFile(dir(call.file), true, call.separate);
            // Whether a call is expected to open follows from the table: it does when the file
            // selected afterwards is the one asked for. An accepted open must settle exactly once
            // and a dropped one not at all, so settled equals opened after each step and both end
            // at 3.
            const bool opens = call.selected == QFileInfo(call.file).fileName();
            QCOMPARE(tab->isOpeningFile(), opens);
            QVERIFY(LvTest::waitFor([tab] { return !tab->isOpeningFile(); }, 20000));
            opened += opens ? 1 : 0;
            QCOMPARE(settled, opened);
            QCOMPARE(selectedNames(tab), QStringList{call.selected});
        }

        // The explorer moves to another folder before events could list photos. The open is given
        // up inside setCurrentPath() itself, so isOpeningFile() is false at once and the count
        // goes up by one without waiting.
        mNow += 10000;
        tab->openFile(dir("photos/a3.jpg"), true);
        QVERIFY(tab->isOpeningFile());
        s->explorer->setCurrentPath(FS::PathInfo::fromPath(dir("one")));
        QVERIFY(!tab->isOpeningFile());
        QCOMPARE(settled, opened + 1);
        // The listing of the new folder has to finish first, so that the next open starts from a
        // settled tab.
        QVERIFY(LvTest::waitFor(
            [&] { return tab->requestedPath().path() == dir("one") && tab->fileModel()->rowCount() == 1; }, 20000));
        // 100 ms after the open that was given up. It is marked separate, so neither the short gap
        // nor the abandoned open may hold it back.
        mNow += 100;
        tab->openFile(dir("photos/a3.jpg"), true, true);
        QVERIFY(LvTest::waitFor([tab] { return !tab->isOpeningFile(); }, 20000));
        QCOMPARE(selectedNames(tab), QStringList{"a3.jpg"});
    }

    void modeSwitchKeepsTheFirstVisibleFile()
    {
        QVERIFY(makePngs("many", 200));
        // Starting in the list gives an exact first row to compare with, since a list line holds
        // one file while a grid line holds several.
        CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("list"));
        auto s = stage("many");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(!tab->isIconMode());
        QVERIFY(!tab->scaleSlider()->isEnabled());
        tab->treeView()->scrollTo(tab->fileModel()->index(40, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(tab->treeView()->firstVisibleIndex().row(), 40);

        tab->gridModeButton()->click();
        QVERIFY(tab->isIconMode());
        QCOMPARE(tab->viewStack()->currentIndex(), 0);
        QCOMPARE(CoConfig::stringValue("Viewer/ListMode", QString()), QString("icon"));
        QVERIFY(tab->scaleSlider()->isEnabled());
        // The view that is not in use must let go of the file model, either by having no model or
        // by having a different one.
        QVERIFY(!tab->treeView()->model() || tab->treeView()->model() != tab->fileModel());
        // The grid is laid out and scrolled when events run, so its first visible row is read
        // after that.
        QApplication::processEvents();
        const int gridFirst = tab->listView()->firstVisibleIndex().row();
        // The grid shows the line that holds the file on top.
        QVERIFY2(gridFirst <= 40 && gridFirst > 40 - 20, qPrintable(QString::number(gridFirst)));

        tab->listModeButton()->click();
        QCOMPARE(CoConfig::stringValue("Viewer/ListMode", QString()), QString("list"));
        QApplication::processEvents();
        // The way back starts from what the grid showed and not from row 40. With seven cells in a
        // line, row 40 would sit in the line starting at 35, so the list would then open at 35.
        QCOMPARE(tab->treeView()->firstVisibleIndex().row(), gridFirst);
        // Setting a model on a Qt view gives it a fresh selection model, so the shared one has to
        // be set again at a switch. Otherwise the selection in the view and the tab's would part.
        QCOMPARE(tab->treeView()->selectionModel(), tab->selectionModel());
        QDir(dir("many")).removeRecursively();
    }

    void togglesWriteTheirKeys()
    {
        auto s = stage("one");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(tab->dirListFrame()->isVisible());
        tab->dirListToggle()->click();
        QVERIFY(!tab->dirListFrame()->isVisible());
        // The fallback passed is true, so false can come only from a stored value. The same goes
        // for the information toggle below.
        QCOMPARE(CoConfig::value("Viewer/ShowDirList", true).toBool(), false);
        QVERIFY(!tab->dirListToggle()->toolTip().isEmpty());

        QVERIFY(tab->infoView()->isVisible());
        tab->infoToggle()->click();
        QCOMPARE(CoConfig::value("Viewer/ShowInfoView", true).toBool(), false);
        // The folder list is gone at once after its click, while the pane is given time to
        // disappear, hence the retrying check here and in the hover steps.
        QTRY_VERIFY(!tab->infoView()->isVisible());
        // With the toggle off the pane shows while the mouse is over the toggle.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(tab->infoToggle(), &enter);
        QTRY_VERIFY(tab->infoView()->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tab->infoToggle(), &leave);
        QTRY_VERIFY(!tab->infoView()->isVisible());

        // A new tab restores both as stored.
        auto again = newStage(dir("one"));
        // This stage is not shown, so the toggles' checked states are compared and not the
        // visibility of the panes.
        QVERIFY(again);
        QVERIFY(!again->tab->dirListToggle()->isChecked());
        QVERIFY(!again->tab->infoToggle()->isChecked());
    }

    // ---- selection and information

    void paneFollowsRunsOfChanges()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The flag is written straight to the database, and the wait that follows lets it reach
        // the model. Without it the button checks for a2.jpg could run against the old flag.
        QVERIFY(ThumbnailDatabase::instance()->setFlag(dir("photos/a2.jpg"), 1, true));
        QTRY_COMPARE(tab->fileModel()->index(dir("photos/a2.jpg")).data(ImageFileModel::FileItemRole)
                         .value<FileItem>().flag, qint64(1));
        // A gap of 10 seconds makes the next selection the start of a new run, which the pane
        // follows at once. The selections 100 ms later belong to the same run and are held back.
        mNow += 10000;
        select(tab, {row(tab, "a1.jpg")});
        QCOMPARE(s->explorer->previewPath(), dir("photos/a1.jpg"));
        QVERIFY(tab->commandButton(ViewerActions::FlagPicked)->isEnabled());
        mNow += 100;
        select(tab, {row(tab, "a2.jpg")});
        // The pane waits for the end of the run; the buttons follow at once.
        QCOMPARE(s->explorer->previewPath(), dir("photos/a1.jpg"));
        // The file already carries this flag, so its button is disabled and shown as checked.
        QVERIFY(!tab->commandButton(ViewerActions::FlagPicked)->isEnabled());
        QVERIFY(tab->commandButton(ViewerActions::FlagPicked)->isChecked());
        mNow += 100;
        select(tab, {row(tab, "b.png")});
        QCOMPARE(s->explorer->previewPath(), dir("photos/a1.jpg"));
        // mNow stands still while this waits, so the late update doesn't depend on that clock
        // moving. The pane goes from a1.jpg to the last file of the run, b.png.
        QTRY_COMPARE(s->explorer->previewPath(), dir("photos/b.png"));
        QCOMPARE(tab->infoView()->nameLabel()->text(), QString("b.png"));
        // The database outlives the test, and buttonsFollowTheSelection expects files without a
        // flag.
        QVERIFY(ThumbnailDatabase::instance()->setFlag(dir("photos/a2.jpg"), 0, true));
    }

    // A bare name means the button is enabled; "-checked" means disabled but checked, as with
    // unflag on a single file that has no flag. With two files all three flag buttons are enabled
    // and none is tied to a present flag. Rotate needs at least one photo in the selection here,
    // edit a single photo.
    void buttonsFollowTheSelection_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one photo") << QStringList{"a1.jpg"} << "delete rotate info edit pick reject unflag-checked";
        QTest::newRow("one video") << QStringList{"e_clip.mp4"} << "delete info pick reject unflag-checked";
        QTest::newRow("two") << QStringList{"a1.jpg", "e_clip.mp4"} << "delete rotate info pick reject unflag";
    }
    void buttonsFollowTheSelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, enabled);
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QList<int> rows;
        for (const QString &name : files)
            rows << row(tab, name);
        select(tab, rows);
        QStringList got;
        // The names are joined in this order, so it must match the order used in the expected
        // strings.
        const QList<QPair<QString, int>> buttons{{"delete", ViewerActions::Delete},
                                                 {"rotate", ViewerActions::RotateRight},
                                                 {"info", ViewerActions::ShowInfo},
                                                 {"edit", ViewerActions::Edit},
                                                 {"pick", ViewerActions::FlagPicked},
                                                 {"reject", ViewerActions::FlagRejected},
                                                 {"unflag", ViewerActions::FlagNone}};
        for (const auto &button : buttons) {
            CoIconButton *b = tab->commandButton(button.second);
            // The checked state is looked at for disabled buttons alone; a button that is both
            // enabled and checked appears under its bare name.
            if (b->isEnabled())
                got << button.first;
            else if (b->isChecked())
                got << button.first + "-checked";
        }
        QCOMPARE(got.join(' '), enabled);
        QCOMPARE(tab->commandButton(ViewerActions::RotateLeft)->isEnabled(),
                 tab->commandButton(ViewerActions::RotateRight)->isEnabled());
    }

    // What the user does in the grid (the default view) and in the details list:
    // clicks, arrow keys and right-clicks make the file the tab's selected one, with
    // its information, its buttons and its context menu.
    void viewsDrivenAsAUserDoes()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QAbstractItemView *grid = tab->listView();
        QVERIFY(grid->isVisible());
        const QString a2 = QStringLiteral("a2.jpg");
        // Taken from the row after a2.jpg in the present order, so the arrow key step below holds
        // whatever file follows it.
        const QString next = QFileInfo(rowPath(tab, row(tab, a2) + 1)).fileName();

        // Moves past the run of changes that the pane would wait out, so the label and the preview
        // can be compared straight after the click.
        mNow += 10000;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(grid, row(tab, a2)));
        QCOMPARE(selectedNames(tab), QStringList{a2});
        QCOMPARE(tab->infoView()->nameLabel()->text(), a2);
        QCOMPARE(s->explorer->previewPath(), dir("photos/a2.jpg"));
        for (int code : {ViewerActions::Delete, ViewerActions::Edit, ViewerActions::ShowInfo,
                         ViewerActions::RotateLeft, ViewerActions::FlagPicked})
            QVERIFY2(tab->commandButton(code)->isEnabled(), qPrintable(QString::number(code)));

        mNow += 10000;
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(selectedNames(tab), QStringList{next});
        QCOMPARE(tab->infoView()->nameLabel()->text(), next);

        // The menu of one photo from the grid is the one the details list gives.
        const QStringList fromGrid = rightClick(grid, cellPoint(grid, row(tab, "a1.jpg")));
        QCOMPARE(selectedNames(tab), QStringList{"a1.jpg"});
        QVERIFY(tab->commandButton(ViewerActions::Edit)->isEnabled());
        tab->listModeButton()->click();
        QAbstractItemView *list = tab->treeView();
        QVERIFY(list->isVisible());
        const QStringList fromList = rightClick(list, cellPoint(list, row(tab, "a1.jpg")));
        QCOMPARE(selectedNames(tab), QStringList{"a1.jpg"});
        QCOMPARE(fromGrid, fromList);
        // More than half of the entries must be usable. This also catches two empty menus, which
        // would pass the comparison above: 0 < 0 is false.
        QVERIFY(fromGrid.filter(QStringLiteral("(off)")).size() * 2 < fromGrid.size());

        // Two cells, the second with Ctrl: both count.
        tab->gridModeButton()->click();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(grid, row(tab, "b.png")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(grid, row(tab, a2)));
        // b.png was clicked first, yet a2.jpg leads the list: the names don't come in the order of
        // the clicks.
        QCOMPARE(selectedNames(tab), (QStringList{a2, "b.png"}));
        QVERIFY(!tab->commandButton(ViewerActions::Edit)->isEnabled());
        QVERIFY(tab->commandButton(ViewerActions::Delete)->isEnabled());
    }

    // Move To from the grid: the moved files leave the list as soon as each has
    // moved, not when the folder watcher tells (held back here for an hour).
    void moveToDropsTheMovedFilesAtOnce()
    {
        QVERIFY(makePngs("moving", 3));
        QVERIFY(makeFolder("moved", {}));
        auto s = stage("moving");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The engine is shared by the whole process, so its old latency is kept and put back.
        FS::WatcherEngine *engine = FS::WatcherEngine::instance();
        const int latency = engine->latency();
        engine->setLatency(3600 * 1000);
        // Used as a scope guard: a shared_ptr built with a deleter runs it even when it holds
        // null. It is declared after the stage and so goes first, which means the latency is
        // restored and the held-back changes are delivered while the tab still exists.
        const std::shared_ptr<void> restore(nullptr, [engine, latency](void *) {
            engine->setLatency(latency);
            engine->deliverNow();
        });
        QAbstractItemView *grid = tab->listView();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(grid, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(grid, 2));
        QCOMPARE(selectedNames(tab), (QStringList{"p000.png", "p002.png"}));

        // The menu offers folders from the history, so the target is put there before the menu is
        // built.
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(dir("moved")));
        ViewerActions *table = tab->viewerActions();
        table->setCopyOrMoveToMenu(15, false, -1);
        QMenu *menu = table->action(15)->menu();
        QVERIFY(menu);
        // The entries are looked for after this signal, which stands for opening the menu without
        // putting it on the screen.
        Q_EMIT menu->aboutToShow();
        QAction *moved = nullptr;
        for (QAction *entry : menu->actions())
            if (entry->text() == QLatin1String("moved"))
                moved = entry;
        QVERIFY(moved);
        moved->trigger();
        QTRY_VERIFY(QFileInfo::exists(dir("moved/p000.png")) && QFileInfo::exists(dir("moved/p002.png")));
        // The watcher is held back, so the count can drop from 3 to 1 only because the move itself
        // reported the files.
        QTRY_COMPARE(tab->fileModel()->rowCount(), 1);
        QCOMPARE(QFileInfo(rowPath(tab, 0)).fileName(), QString("p001.png"));
        QVERIFY(tab->selectedPathList().isEmpty());
    }

    void infoNavigationWraps()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        const int last = tab->fileModel()->rowCount() - 1;
        // Seven files give rows 0 to 6. Going back lands on 6, forward from 6 wraps to 0, and back
        // from 0 wraps to 6.
        Q_EMIT tab->infoView()->navigate(-1);
        QCOMPARE(tab->listView()->currentIndex().row(), last);
        Q_EMIT tab->infoView()->navigate(1);
        QCOMPARE(tab->listView()->currentIndex().row(), 0);
        Q_EMIT tab->infoView()->navigate(-1);
        QCOMPARE(tab->listView()->currentIndex().row(), last);
        // With one row listed nothing moves.
        tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(8));
        QCOMPARE(tab->fileModel()->rowCount(), 1);
        // The current index is cleared so that a move would show: if navigation acted on a list of
        // one, row 0 would become current.
        tab->listView()->setCurrentIndex(QModelIndex());
        Q_EMIT tab->infoView()->navigate(1);
        QVERIFY(!tab->listView()->currentIndex().isValid());
    }

    void selectionRequestsAndFileEvents()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        select(tab, {0});
        // Neither path is in the listing. The request still replaces the old selection, so nothing
        // is selected or current afterwards.
        Q_EMIT tab->viewerActions()->fileSelectionRequested({dir("other/x.jpg"), "/nowhere/y.png"});
        QVERIFY(tab->selectedPathList().isEmpty());
        QVERIFY(!tab->listView()->currentIndex().isValid());
        Q_EMIT tab->viewerActions()->fileSelectionRequested({dir("photos/b.png"), dir("photos/a2.jpg")});
        QCOMPARE(selectedNames(tab).size(), 2);
        QCOMPARE(tab->listView()->currentIndex().data(ImageFileModel::FilePathRole).toString(),
                 dir("photos/a2.jpg"));

        // A copy into another folder leaves the listing alone.
        QVERIFY(LvTest::writeFile(dir("other/copy.jpg"), ratedJpeg(1)));
        Q_EMIT tab->viewerActions()->fileChanged(dir("photos/a1.jpg"), dir("other/copy.jpg"));
        // Nothing is expected to happen, so there is no signal to wait for. The pause gives a
        // wrong insertion time to appear before the rows are counted.
        QTest::qWait(300);
        QCOMPARE(tab->fileModel()->rowCount(), kPhotos.size());
        QVERIFY(!tab->fileModel()->index(dir("other/copy.jpg")).isValid());
        QFile::remove(dir("other/copy.jpg"));
    }

    // ---- sorting

    void sortIndexesAndColumns_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        // The index is twice the column, plus 1 for descending, plus 1 for each full pair of
        // columns before it, since indexes 4 and 9 belong to no sort. Column 3 descending gives 6
        // + 1 + 1 = 8, and column 4 ascending 8 + 0 + 2 = 10. Orders alternate, 0 ascending and 1
        // descending, as in Qt::SortOrder.
        const int columns[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
        const int indexes[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
        for (int i = 0; i < 12; ++i)
            QTest::addRow("index %d", indexes[i]) << indexes[i] << columns[i] << i % 2;
    }
    void sortIndexesAndColumns()
    {
        QFETCH(int, index);
        QFETCH(int, column);
        QFETCH(int, order);
        // Both directions are checked on the same row, so the two functions must be exact inverses
        // for these twelve indexes.
        Qt::SortOrder got = Qt::AscendingOrder;
        QCOMPARE(ViewerWidget::sortIndexToColumn(index, &got), column);
        QCOMPARE(int(got), order);
        QCOMPARE(ViewerWidget::columnToSortIndex(column, Qt::SortOrder(order)), index);
    }

    void sortTriggers()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QCOMPARE(tab->sortBox()->itemData(8).toString(), QString("size.desc"));
        // Setting the index from code is enough to sort; nothing here has to emit activated(),
        // unlike the dialogs of the filter box.
        tab->sortBox()->setCurrentIndex(8);
        QCOMPARE(tab->fileModel()->sortColumn(), 3);
        QCOMPARE(tab->fileModel()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(tab->treeView()->header()->sortIndicatorSection(), 3);
        QCOMPARE(CoConfig::stringValue("Viewer/Sort", QString()), QString("size.desc"));

        // The list's header picks the same sort through the box.
        tab->listModeButton()->click();
        // Changing the indicator emits the header's own signal, as a click on a column would.
        // Column 4 ascending is box index 10, whose stored text is "mtime.asc".
        tab->treeView()->header()->setSortIndicator(4, Qt::AscendingOrder);
        QCOMPARE(tab->sortBox()->currentIndex(), 10);
        QCOMPARE(CoConfig::stringValue("Viewer/Sort", QString()), QString("mtime.asc"));

        // A value written elsewhere resorts; one no item carries changes nothing.
        tab->configChanged("Viewer/Sort", "name.desc");
        // Index 1 is name descending, so the clip, last by name, must now be in row 0. This shows
        // that the rows were sorted and not just the box changed.
        QCOMPARE(tab->sortBox()->currentIndex(), 1);
        QCOMPARE(tab->fileModel()->sortColumn(), 0);
        QCOMPARE(tab->fileModel()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(QFileInfo(rowPath(tab, 0)).fileName(), QString("e_clip.mp4"));
        tab->configChanged("Viewer/Sort", "colour.asc");
        QCOMPARE(tab->sortBox()->currentIndex(), 1);

        // The signal is emitted by hand, so the model keeps its sort; just the message that
        // follows it is tested. The text compared is the English one chosen in initTestCase().
        Q_EMIT tab->fileModel()->sortChanged(5, Qt::DescendingOrder);
        QTRY_VERIFY(toast() && toast()->currentText() == "Sorted by Date Taken (newest first)");
    }

    // ---- filters, counts and the empty-folder message

    void filterItemTexts()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The counts add up from the folder's contents: 3 JPEGs, 1 PNG, 2 GIFs and 1 clip make 7.
        // Rating and Custom, the last two entries, have no count until they are used.
        const QStringList texts = filterTexts(tab->filterBox());
        QVERIFY2(texts.contains("JPEG (3)"), qPrintable(texts.join(", ")));
        QVERIFY(texts.contains("All Files (7)"));
        QVERIFY(texts.contains("GIF (2)"));
        QVERIFY(texts.contains("All Videos (1)"));
        QCOMPARE(texts.last(), QString("Custom...") + Shortcut::tooltip(QKeySequence(Qt::CTRL + Qt::Key_F)));
        QVERIFY(texts.last().endsWith("(Ctrl+F)"));
        QCOMPARE(texts.at(texts.size() - 2), QString("Rating..."));
    }

    void ratingAndCustomDialogs()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QComboBox *box = tab->filterBox();
        // findData() turns a filter code into a box index. The two are different numbers, so the
        // model is compared with the code, here 1, and the box with the index.
        const int photos = box->findData(1);
        box->setCurrentIndex(photos);
        QCOMPARE(tab->fileModel()->filter(), 1);

        const int rating = box->findData(16);
        box->setCurrentIndex(rating);
        // The answer is set up before the signal, because the dialog is modal and holds up this
        // code until it is closed. activated() is emitted by hand since Qt sends it for a user's
        // choice and not for setCurrentIndex().
        whenModal<ListRatingFilterDialog>([](ListRatingFilterDialog *d) { d->reject(); });
        Q_EMIT box->activated(rating);
        // Cancelling takes the box back to the filter it had before the rating entry was picked,
        // matching what the model still uses.
        QCOMPARE(box->currentIndex(), photos);
        QCOMPARE(tab->fileModel()->filter(), 1);

        whenModal<ListRatingFilterDialog>([](ListRatingFilterDialog *d) {
            // Bit n stands for rating n: (1 << 3) | (1 << 5) is 8 + 32 = 40, the value compared
            // below. It lets through a2.jpg with rating 3 and a3.jpg with rating 5, hence two
            // rows.
            d->setRatingMask((1 << 3) | (1 << 5));
            d->accept();
        });
        box->setCurrentIndex(rating);
        Q_EMIT box->activated(rating);
        QCOMPARE(tab->fileModel()->filter(), 16);
        QCOMPARE(tab->fileModel()->filterData(), QVariant(40));
        QCOMPARE(tab->fileModel()->rowCount(), 2);
        QCOMPARE(box->itemText(rating), QString("Rating... (2)"));

        // Command+F opens the custom filter; cancelling keeps the filter in use.
        QAction *find = nullptr;
        // The action is found by its key sequence, so the test fails if the tab stops offering the
        // shortcut.
        for (QAction *action : tab->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL + Qt::Key_F))
                find = action;
        QVERIFY(find);
        whenModal<ListCustomFilterDialog>([](ListCustomFilterDialog *d) { d->reject(); });
        find->trigger();
        QCOMPARE(box->currentIndex(), rating);
        QCOMPARE(tab->fileModel()->filter(), 16);
        whenModal<ListCustomFilterDialog>([](ListCustomFilterDialog *d) {
            // The prefix fits a1.jpg, a2.jpg and a3.jpg, which gives the three rows and the count
            // that replaces the shortcut in the entry's text.
            d->prefixEdit()->setText("a");
            d->accept();
        });
        find->trigger();
        QCOMPARE(tab->fileModel()->filter(), 17);
        QCOMPARE(box->currentIndex(), box->count() - 1);
        QCOMPARE(tab->fileModel()->rowCount(), 3);
        QCOMPARE(box->itemText(box->count() - 1), QString("Custom... (3)"));
    }

    void emptyFolderMessages()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(!tab->emptyMessageLabel()->isVisible());
        tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(10)); // TIFF
        QVERIFY(tab->emptyMessageLabel()->isVisible());
        QVERIFY(tab->emptyMessageLabel()->text().contains("7 items are hidden by the filter."));
        QVERIFY(tab->emptyMessageLabel()->text().contains("#00ccff"));
        QVERIFY(tab->emptyMessageLabel()->text().contains("Reset Filter"));
        // The link's target plays no part: following it, whatever it says, resets the filter in
        // the model and in the box.
        Q_EMIT tab->emptyMessageLabel()->linkActivated("anything");
        QCOMPARE(tab->fileModel()->filter(), 0);
        QCOMPARE(tab->filterBox()->currentIndex(), 0);
        QVERIFY(!tab->emptyMessageLabel()->isVisible());

        QVERIFY(loadListed(tab, dir("one")));
        tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(7));
        // A single hidden file has its own wording, separate from the plural checked above.
        QVERIFY(tab->emptyMessageLabel()->text().contains("One item is hidden by the filter."));

        // Nothing while the folder is listed; the empty folder's text once it is.
        bool shownWhileListing = true;
        // The flag starts as true and is overwritten when the listing is prepared, so the test
        // also fails if the signal never comes. The connection is made before the load so as not
        // to pass it by.
        connect(tab->fileModel(), &ImageFileModel::listPrepared, this,
                [tab, &shownWhileListing] { shownWhileListing = tab->emptyMessageLabel()->isVisible(); });
        QVERIFY(loadListed(tab, dir("empty")));
        QVERIFY(!shownWhileListing);
        QVERIFY(tab->emptyMessageLabel()->isVisible());
        QCOMPARE(tab->emptyMessageLabel()->text(), QString("No photos or videos in this folder."));
    }

    void scrollMemory()
    {
        QVERIFY(makePngs("many", 200));
        CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("list"));
        auto s = stage("many");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // Returns the row that really ended on top, so the caller can tell whether the view could
        // scroll that far.
        auto scrollTo = [tab](int r) {
            tab->treeView()->scrollTo(tab->fileModel()->index(r, 0), QAbstractItemView::PositionAtTop);
            return tab->treeView()->firstVisibleIndex().row();
        };
        const auto firstRow = [tab] { return tab->treeView()->firstVisibleIndex().row(); };
        QCOMPARE(scrollTo(120), 120);
        QVERIFY(loadListed(tab, dir("photos")));
        // The place is recorded when the folder is left. This is the record for many; its row
        // comes back when the folder does.
        QCOMPARE(tab->scrollMemoryCount(), 1);
        QVERIFY(loadListed(tab, dir("many")));
        QCOMPARE(firstRow(), 120);

        // Back with another sort: at the top.
        QVERIFY(loadListed(tab, dir("photos")));
        // A record counts for the sort it was made under. many was left with index 0 and comes
        // back with index 1, so the old row 120 would be another file and the list starts at the
        // top.
        tab->sortBox()->setCurrentIndex(1);
        QVERIFY(loadListed(tab, dir("many")));
        QCOMPARE(firstRow(), 0);
        tab->sortBox()->setCurrentIndex(0);

        // Left with a filter in use: the folder change resets it, so at the top.
        QCOMPARE(scrollTo(120), 120);
        // This filter keeps PNG files, so all 200 rows remain and the view can still scroll to
        // 120. On return the filter is reset and the list is no longer the one the place was taken
        // from.
        tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(8));
        QCOMPARE(scrollTo(120), 120);
        QVERIFY(loadListed(tab, dir("photos")));
        QVERIFY(loadListed(tab, dir("many")));
        QCOMPARE(firstRow(), 0);

        // Left at the very top: the old record goes.
        const int before = tab->scrollMemoryCount();
        QVERIFY(loadListed(tab, dir("photos")));
        QCOMPARE(tab->scrollMemoryCount(), before - 1);
        QDir(dir("many")).removeRecursively();
    }

    // The memory keeps the 50 folders left last: after 51 the first is forgotten.
    void scrollMemoryKeepsFiftyFolders()
    {
        // The bound is inclusive, which makes ScrollMemorySize + 1 folders, f0 to f50 with a size
        // of 50. That is one more than the memory holds.
        for (int i = 0; i <= ViewerWidget::ScrollMemorySize; ++i)
            QVERIFY(makePngs(QStringLiteral("mem/f%1").arg(i), 16));
        CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("list"));
        // A small window, so that 16 files don't fit and the list can scroll at all.
        auto s = newStage(dir("mem/f0"), QSize(500, 300));
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(showListed(tab));
        auto scrolledTo = [tab](int r) {
            tab->treeView()->scrollTo(tab->fileModel()->index(r, 0), QAbstractItemView::PositionAtTop);
            return tab->treeView()->firstVisibleIndex().row();
        };
        // The row reached is measured rather than taken to be 4. It must be above 0, because a
        // list left at the top is not recorded.
        const int row = scrolledTo(4);
        QVERIFY(row > 0);
        // Each load leaves the folder before it and records that one, so after the loop f0 to f49
        // have records and f50 does not yet.
        for (int i = 1; i <= ViewerWidget::ScrollMemorySize; ++i) {
            QVERIFY(loadListed(tab, dir(QStringLiteral("mem/f%1").arg(i))));
            QCOMPARE(scrolledTo(4), row);
        }
        // Leaving f50 adds the 51st record and pushes out f0, the oldest, so the count stays at
        // the limit. f0 then opens at the top, and leaving it there adds no record, so f1 still
        // has its place.
        QVERIFY(loadListed(tab, dir("empty")));
        QCOMPARE(tab->scrollMemoryCount(), ViewerWidget::ScrollMemorySize);
        QVERIFY(loadListed(tab, dir("mem/f0")));
        QCOMPARE(tab->treeView()->firstVisibleIndex().row(), 0);
        QVERIFY(loadListed(tab, dir("mem/f1")));
        QCOMPARE(tab->treeView()->firstVisibleIndex().row(), row);
        QDir(dir("mem")).removeRecursively();
    }

    // ---- commands

    void rightClickSelectsTheFileUnderIt()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The target row 4 lies outside this selection; a right-click on a file that isn't
        // selected must replace the selection with that file.
        select(tab, {0, 1, 2});
        const QModelIndex target = tab->fileModel()->index(4, 0);
        // The cell has a rectangle once the grid has been laid out, so this is retried.
        QTRY_VERIFY(tab->listView()->visualRect(target).isValid());
        const QPoint at = tab->listView()->visualRect(target).center();
        MenuReader reader;
        // The view's signal is emitted directly, without mouse events. The reader stands ready
        // before it, and its entries are there as soon as the signal returns.
        Q_EMIT tab->listView()->customContextMenuRequested(at);
        QCOMPARE(selectedNames(tab), QStringList{QFileInfo(rowPath(tab, 4)).fileName()});
        QVERIFY(!reader.entries.isEmpty());
    }

    // A photo whose name is not UTF-8 (bytes 0xFF 0xFE, as an old camera or another
    // system may write them) is one of the folder's files: counted, shown with
    // U+FFFD for those bytes, opened in the loupe and moved to the Trash under its
    // real name.
    void aNameThatIsNotUtf8IsListed()
    {
        QVERIFY(makeFolder("bytes", {{"a.png", MB::png(8, 8)}, {"b.png", MB::png(8, 8)}}));
        // The path is kept as bytes from here on, because 0xFF and 0xFE can't occur in UTF-8.
        // Every check of the real name compares bytes, not the displayed text.
        const QByteArray raw = QFile::encodeName(dir("bytes")) + "/c\xFF\xFE.png";
        // The Trash is laid out with the file under files and its record under info with the
        // suffix .trashinfo. The test reads its place from XDG_DATA_HOME.
        const QByteArray trash = QFile::encodeName(qEnvironmentVariable("XDG_DATA_HOME")) + "/Trash";
        const QByteArray trashed = trash + "/files/c\xFF\xFE.png";
        // Gone whatever happens: the toolkit's own removal of the test's folders
        // passes such names over.
        const auto removed = qScopeGuard([&] {
            // At any point of the test some of these three files don't exist; unlink() then merely
            // fails, and its result is not used.
            for (const QByteArray &name : {raw, trashed, trash + "/info/c\xFF\xFE.png.trashinfo"})
                ::unlink(name.constData());
        });
        {
            // The width of 24 is what the loupe's content is compared with later, which tells this
            // photo from the two 8 by 8 ones.
            QImage photo(24, 16, QImage::Format_RGB32);
            photo.fill(Qt::darkGreen);
            QByteArray png;
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
            // Written with system calls that take the bytes as they are. O_EXCL makes the call
            // fail if the file is already there, so a leftover can't stand in for it.
            const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, png.constData(), size_t(png.size())), ssize_t(png.size()));
            ::close(fd);
        }
        auto s = stage("bytes");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY2(filterTexts(tab->filterBox()).contains("All Files (3)"),
                 qPrintable(filterTexts(tab->filterBox()).join(", ")));
        int r = -1;
        // The row is found by encoding its path back to bytes. A match means the model kept the
        // real name, although it displays a replacement.
        for (int i = 0; i < tab->fileModel()->rowCount(); ++i)
            if (QFile::encodeName(rowPath(tab, i)) == raw)
                r = i;
        QVERIFY(r >= 0);
        // One U+FFFD for each of the two bytes, so the shown name has the same number of
        // characters as the real one has bytes.
        const QString shown = QStringLiteral("c\uFFFD\uFFFD.png");
        QCOMPARE(tab->fileModel()->index(r, 0).data().toString(), shown);
        mNow += 10000;
        QTest::mouseClick(tab->listView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(tab->listView(), r));
        QCOMPARE(tab->infoView()->nameLabel()->text(), shown);
        QVERIFY(LvTest::waitFor(
            [&] { return !tab->fileModel()->index(r, 0).data(ImageFileModel::ThumbnailRole).value<QImage>().isNull(); },
            10000));

        // Opened: the loupe shows its pixels.
        QTest::mouseDClick(tab->listView()->viewport(), Qt::LeftButton, Qt::NoModifier, cellPoint(tab->listView(), r));
        // The loupe may not exist until it is first opened, so the pointer is checked before the
        // visibility, here and after Escape.
        QVERIFY(LvTest::waitFor([&] { return tab->loupeView() && tab->loupeView()->isVisible(); }, 10000));
        QCOMPARE(QFile::encodeName(tab->loupeView()->currentPath()), raw);
        QVERIFY(LvTest::waitFor([&] { return tab->loupeView()->currentCell()->contentWidth() == 24; }, 10000));
        QTest::keyClick(tab->loupeView(), Qt::Key_Escape);
        QVERIFY(LvTest::waitFor([&] { return !tab->loupeView() || !tab->loupeView()->isVisible(); }, 10000));

        // Deleted: into the Trash of the test's home, by its real name.
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
        select(tab, {r});
        QVERIFY(tab->handleAction(ViewerActions::Delete));
        // lstat() takes the raw bytes as well. The file must be gone from its folder and present
        // in the Trash under the same bytes, not under a name with U+FFFD.
        struct stat st;
        QVERIFY(::lstat(raw.constData(), &st) != 0);
        QVERIFY(::lstat(trashed.constData(), &st) == 0);
        QCOMPARE(tab->fileModel()->rowCount(), 2);
        QVERIFY(filterTexts(tab->filterBox()).contains("All Files (2)"));
    }

    void deleteMovesTheCurrentRow()
    {
        QVERIFY(makeFolder("del", {{"1.png", MB::png(8, 8)},
                                   {"2.png", MB::png(8, 8)},
                                   {"3.png", MB::png(8, 8)},
                                   {"4.png", MB::png(8, 8)}}));
        auto s = stage("del");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The last row: the current row goes back to the first.
        select(tab, {3});
        // The handler answers Yes to the question, so the deletion goes through and the one
        // recorded prompt can be checked for the file's name.
        QVERIFY(tab->handleAction(ViewerActions::Delete));
        QCOMPARE(mPrompts.size(), 1);
        QVERIFY(mPrompts.first().text.contains("4.png"));
        QCOMPARE(tab->fileModel()->rowCount(), 3);
        QCOMPARE(tab->listView()->currentIndex().row(), 0);
        // A middle row: the same row, now the next file.
        select(tab, {1});
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
        QVERIFY(tab->handleAction(ViewerActions::Delete));
        // Still 1 from the first deletion: with the confirmation turned off no further prompt
        // came.
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(tab->fileModel()->rowCount(), 2);
        // 1.png and 3.png are left. Row 1 was 2.png and is now 3.png, so staying on the row moves
        // on to the next file.
        QCOMPARE(tab->listView()->currentIndex().row(), 1);
        QCOMPARE(QFileInfo(rowPath(tab, 1)).fileName(), QString("3.png"));
        QVERIFY(!QFile::exists(dir("del/2.png")));
    }

    void playOnlyWhatPlays()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The animation on its own comes last because the player stays visible once it starts,
        // which would spoil the cases that expect it hidden. The command counts as handled in all
        // four cases, also when nothing plays.
        const QList<QPair<QList<int>, bool>> cases{{{row(tab, "c_anim.gif"), row(tab, "a1.jpg")}, false},
                                                   {{row(tab, "d_still.gif")}, false},
                                                   {{row(tab, "a1.jpg")}, false},
                                                   {{row(tab, "c_anim.gif")}, true}};
        for (const auto &c : cases) {
            select(tab, c.first);
            QVERIFY(tab->handleAction(ViewerActions::Play));
            QCOMPARE(tab->gifPlayer()->isVisible(), c.second);
        }
        tab->gifPlayer()->stopPlay();
    }

    void editorHandOver()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QString tabName, mode;
        QList<QUrl> urls;
        // The mime data is passed by reference, so its URLs are copied inside the slot and
        // compared later.
        connect(tab, &CommWidget::tabRequested, this,
                [&](const QString &t, const QMimeData &data, const QString &m) {
                    tabName = t;
                    mode = m;
                    urls = data.urls();
                });
        // With nothing selected the command is still reported as handled, but no tab is asked for.
        QVERIFY(tab->handleAction(ViewerActions::Edit));
        QVERIFY(tabName.isEmpty());
        select(tab, {row(tab, "a2.jpg"), row(tab, "a1.jpg")});
        QVERIFY(tab->handleAction(ViewerActions::Edit));
        QCOMPARE(tabName, QString("editor"));
        QCOMPARE(mode, QString("open"));
        // Two files are selected and one is handed over. Which of the two it is stays open, so
        // either path is accepted.
        QCOMPARE(urls.size(), 1);
        QVERIFY(QStringList({dir("photos/a1.jpg"), dir("photos/a2.jpg")}).contains(urls.first().toLocalFile()));
        // Copy is not taken by the tab, so the false return shows that handleAction() does not
        // claim every code.
        QVERIFY(!tab->handleAction(ViewerActions::Copy));
    }

    void optionsPopupModesAndStoredKeys()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // An entry under a key of its own is stored first, to show later that saving the grid's
        // background adds to the map and does not replace it.
        CoConfig::setValue(QStringLiteral("Viewer/BackgroundStyle"), QVariantMap{{"otherTheme", "dots"}});
        tab->optionButton()->click();
        QVERIFY(tab->optionPopup());
        auto *option = tab->optionPopup()->findChild<ViewerOption *>();
        QVERIFY(option);
        // isVisibleTo() asks whether the group would show inside the option panel, so the result
        // doesn't depend on the popup being on the screen yet.
        QVERIFY(option->groups().at(3)->isVisibleTo(option));
        QVERIFY(option->groups().at(3)->isEnabled());
        QVERIFY(!option->groups().at(4)->isVisibleTo(option));

        StyleResource::IconStyle style;
        style.filename = true;
        style.spacing = false;
        // The panel's signals are emitted directly in place of clicks; what is tested is that the
        // tab applies the value to the grid and stores it.
        Q_EMIT option->iconStyleChanged(style);
        QCOMPARE(tab->listView()->iconStyle(), style);
        QCOMPARE(CoConfig::mapValue("Viewer/IconStyle"), style.save());
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::BackgroundStyle::list();
        // With at least two styles the last one differs from the first, so the check of the
        // restored id can't pass by falling back to the first.
        QVERIFY(styles.size() > 1);
        Q_EMIT option->backgroundStyleChanged(styles.last());
        const QVariantMap stored = CoConfig::mapValue("Viewer/BackgroundStyle");
        QCOMPARE(stored.value("otherTheme").toString(), QString("dots"));
        QVERIFY(stored.size() > 1);
        StyleResource::BackgroundStyle back;
        // Read back through the same class and key that a tab would use, so the stored form is
        // tested and not just the presence of an entry.
        back.restore("gridBackgroundStyle", stored);
        QCOMPARE(back.id, styles.last().id);
        Q_EMIT option->speedChanged("slow");
        Q_EMIT option->effectChanged("slide");
        Q_EMIT option->fullScreenShowInfoChanged(false);
        QCOMPARE(CoConfig::stringValue("FullScreen/SlideshowSpeed", QString()), QString("slow"));
        QCOMPARE(CoConfig::stringValue("FullScreen/TransitionEffect", QString()), QString("slide"));
        QCOMPARE(CoConfig::value("FullScreen/ShowInfo", true).toBool(), false);
        tab->optionPopup()->close();
        // The popup goes away some time after close(), and the accessor then gives null. Waiting
        // for that makes sure the next request builds a new one.
        QTRY_VERIFY(!tab->optionPopup());

        // The list mode shows the grid's background greyed out; code 4 opens it too.
        tab->listModeButton()->click();
        QVERIFY(tab->handleAction(ViewerActions::Settings));
        QTRY_VERIFY(tab->optionPopup());
        option = tab->optionPopup()->findChild<ViewerOption *>();
        QVERIFY(!option->groups().at(3)->isEnabled());
        // This panel is a new one, so the values it shows come from the settings written above and
        // not from the earlier panel.
        QCOMPARE(option->speed(), QString("slow"));
        QCOMPARE(option->effect(), QString("slide"));
        QVERIFY(!option->fullScreenShowInfo());
        tab->optionPopup()->close();
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the code moc
// generates for it has to be included after the class, at the end.
LV_TEST_CLASS(TstViewerWidget)
#include "tst_viewerwidget.moc"
