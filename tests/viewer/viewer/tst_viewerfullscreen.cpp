// The viewer tab's hand-over to full screen and back: the whole folder from the
// selected file or the selection alone, the keys and the button that open it, the
// return with the file on screen, the options asked for from full screen, and files
// opened from outside.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "FullScreenControlFrame.h"
#include "FullScreenInfoView.h"
#include "FullScreenView.h"
#include "ImageZoomView.h"
#include "ImageListView.h"
#include "LoupeView.h"
#include "TnListModel.h"
#include "ViewerActions.h"
#include "ViewerActionsDoubles.h"
#include "ViewerOption.h"
#include "ViewerTabFixture.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <functional>

using namespace ViewerTabFixture;

class TstViewerFullScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    qint64 mNow = 1000000;

    QString dir(const QString &name) const { return mRoot + '/' + name; }

    std::unique_ptr<Stage> stage(const QString &folder)
    {
        auto s = newStage(dir(folder));
        if (s) {
            s->tab->setClock([this] { return mNow; });
            if (!showListed(s->tab.get()))
                return nullptr;
        }
        return s;
    }

    static void select(ViewerWidget *tab, const QList<int> &rows)
    {
        QItemSelection selection;
        for (int row : rows)
            selection.select(tab->fileModel()->index(row, 0), tab->fileModel()->index(row, 0));
        tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
        tab->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // The shown view, with its loading step run now. On a busy machine the step may
    // already have run by itself while the test waited; the callers' checks of the
    // list and the current row tell whether it ran.
    static FullScreenView *loaded(ViewerWidget *tab)
    {
        FullScreenView *view = tab->fullScreenView();
        if (!view || !view->isVisible())
            return nullptr;
        LvTest::fireTimer(view->loadingTimer());
        return view;
    }

    static QString stripPath(FullScreenView *view, int row)
    {
        return view->listModel()->data(view->listModel()->index(row, 0), FullScreenView::kPathRole).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(QDir().mkpath(dir("forty")));
        QVERIFY(QDir().mkpath(dir("empty")));
        const QByteArray png = MB::png(8, 8);
        for (int i = 0; i < 40; ++i)
            QVERIFY(LvTest::writeFile(dir(QStringLiteral("forty/p%1.png").arg(i, 2, 10, QLatin1Char('0'))), png));
    }

    void init()
    {
        for (const char *key : {"Viewer/ListMode", "Viewer/Sort", "ExplorerWidget/List.Sort"})
            CoConfig::setValue(QLatin1String(key), QString());
        CoConfig::setValue(QStringLiteral("FullScreen/SlideshowSpeed"), QStringLiteral("fast"));
    }

    // One file selected of 40: full screen starts at its row and browses all 40,
    // and on return the file it showed last is the one current file of the list.
    void oneSelectedBrowsesTheFolder()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QCOMPARE(tab->fileModel()->rowCount(), 40);
        QVERIFY(tab->fullScreenButton()->isVisibleTo(tab));
        select(tab, {17});
        tab->fullScreenButton()->click();
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        QVERIFY(view->isWindow());
        QCOMPARE(view->listModel()->rowCount(), 40);
        QCOMPARE(view->currentRow(), 17);
        QCOMPARE(stripPath(view, 17), rowPath(tab, 17));
        QVERIFY(!view->isAutoPlay());
        view->forward();
        view->close();
        QCOMPARE(selectedNames(tab), QStringList{QFileInfo(rowPath(tab, 18)).fileName()});
        QCOMPARE(tab->selectionModel()->currentIndex().row(), 18);
        // Stopped: nothing decoded is kept.
        QVERIFY(view->zoomView()->imagePath().isEmpty());
    }

    // Three files selected: only they are browsed, from the first, and they stay
    // selected afterwards. Ctrl+S starts the slideshow with it.
    void selectionAloneWithSlideshow()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        select(tab, {3, 5, 7});
        tab->listView()->setFocus();
        QTest::keyClick(tab->listView(), Qt::Key_S, Qt::ControlModifier);
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        QCOMPARE(view->listModel()->rowCount(), 3);
        QCOMPARE(view->currentRow(), 0);
        QVERIFY(view->isAutoPlay());
        view->forward();
        view->close();
        QCOMPARE(tab->selectedPathList().size(), 3);
        QVERIFY(!view->isAutoPlay());
    }

    // Return opens full screen without the slideshow; an empty folder opens nothing.
    void returnKeyAndEmptyFolder()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->activateWindow();
        select(tab, {2});
        tab->listView()->setFocus();
        QTest::keyClick(tab->listView(), Qt::Key_Return);
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        QCOMPARE(view->currentRow(), 2);
        QVERIFY(!view->isAutoPlay());
        view->close();

        QVERIFY(loadListed(tab, dir("empty")));
        QVERIFY(tab->handleAction(ViewerActions::FullScreen));
        QVERIFY(!view->isVisible());
        QVERIFY(!view->loadingTimer()->isActive());
    }

    // In the grid a click selects the cell: Return, Ctrl+S and the full-screen
    // button start at that file, not at the first.
    void gridClickThenReturn()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->activateWindow();
        ImageListView *grid = tab->listView();
        QVERIFY(grid->isVisible());
        const QList<std::function<void()>> starts{
            [grid] { QTest::keyClick(grid, Qt::Key_Return); },
            [grid] { QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier); },
            [tab] { tab->fullScreenButton()->click(); },
        };
        for (const auto &start : starts) {
            const QRect third = grid->visualRect(tab->fileModel()->index(2, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
            start();
            FullScreenView *view = loaded(tab);
            QVERIFY(view);
            QCOMPARE(view->listModel()->rowCount(), 40);
            QCOMPARE(stripPath(view, view->currentRow()), rowPath(tab, 2));
            view->close();
        }
    }

    // A file opened from outside with "viewer.full" opens full screen at it; while
    // full screen shows, further files are ignored.
    void openFromOutside()
    {
        auto s = stage("empty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->openFile(dir("forty/p25.png"), false);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        QCOMPARE(view->listModel()->rowCount(), 40);
        QCOMPARE(stripPath(view, view->currentRow()), dir("forty/p25.png"));
        mNow += 5000;
        tab->openFile(dir("forty/p03.png"), false);
        QCOMPARE(tab->pendingOpenState(), int(ViewerWidget::OpenIdle));
        QVERIFY(!view->loadingTimer()->isActive());
        view->close();
        mNow += 5000;
        tab->openFile(dir("forty/p03.png"), false);
        QVERIFY(tab->pendingOpenState() != ViewerWidget::OpenIdle);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        QVERIFY(view->isVisible());
    }

    // The loupe's full-screen button and its slideshow open full screen over it at
    // its file; the loupe stays beneath and keeps its file when full screen closes.
    void fromTheLoupe()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        select(tab, {9});
        QVERIFY(tab->handleAction(ViewerActions::LoupeView));
        LoupeView *loupe = tab->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        QTest::mouseClick(loupe->topButton(QStringLiteral("viewer_fullscreen")), Qt::LeftButton);
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        QCOMPARE(view->listModel()->rowCount(), 40);
        QCOMPARE(view->currentRow(), 9);
        QVERIFY(!view->isAutoPlay());
        QVERIFY(loupe->isVisible());
        view->forward();
        view->close();
        QVERIFY(loupe->isVisible());
        QCOMPARE(tab->selectionModel()->currentIndex().row(), 10);

        // The slideshow starts at the loupe's file, which becomes the list's.
        QVERIFY(loupe->handleAction(ViewerActions::Slideshow));
        view = loaded(tab);
        QVERIFY(view);
        QCOMPARE(stripPath(view, view->currentRow()), loupe->currentPath());
        QCOMPARE(tab->selectedPathList(), QList<QString>{loupe->currentPath()});
        QVERIFY(view->isAutoPlay());
        QVERIFY(loupe->isVisible());
        view->close();
        QVERIFY(loupe->isVisible());
    }

    // The options asked for from full screen show its sections, and their changes
    // reach the view at once.
    void optionsFromFullScreen()
    {
        auto s = stage("forty");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(tab->handleAction(ViewerActions::FullScreen));
        FullScreenView *view = loaded(tab);
        QVERIFY(view);
        Q_EMIT view->optionRequested(view->controlBar());
        QVERIFY(tab->optionPopup());
        auto *option = tab->optionPopup()->findChild<ViewerOption *>();
        QVERIFY(option);
        // The full-screen sections only: not the grid's.
        QVERIFY(!option->groups().at(3)->isVisibleTo(option));
        Q_EMIT option->speedChanged(QStringLiteral("slow"));
        QCOMPARE(view->slideshowSpeed(), QStringLiteral("slow"));
        Q_EMIT option->effectChanged(QStringLiteral("slide"));
        QCOMPARE(view->zoomView()->transitionEffect(), QStringLiteral("slide"));
        Q_EMIT option->fullScreenShowInfoChanged(false);
        QVERIFY(!view->infoView()->isVisibleTo(view));
        tab->optionPopup()->close();
        view->close();
    }
};

LV_TEST_CLASS(TstViewerFullScreen)
#include "tst_viewerfullscreen.moc"
