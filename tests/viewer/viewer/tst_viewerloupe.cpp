// The viewer tab's hand-over to the loupe: the ways in, the three ways back with the
// loupe's file current, the loupe hidden and shown with the tab, files opened from
// outside, the information dialog stepping the loupe.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "FullScreenView.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "ThumbnailFolder.h"
#include "ViewerActions.h"
#include "ViewerActionsDoubles.h"
#include "ViewerTabFixture.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QSemaphore>
#include <QTimer>

#include <atomic>

using namespace ViewerTabFixture;

class TstViewerLoupe : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    qint64 mNow = 1000000;
    // More than the scan has workers, so that files wait while the workers are held.
    static constexpr int kManyPhotos = 40;

    QString dir(const QString &name) const { return mRoot + '/' + name; }

    std::unique_ptr<Stage> stage(const QString &folder)
    {
        return shownStage(dir(folder), [this] { return mNow; });
    }

    static QString loupeFile(ViewerWidget *tab)
    {
        return QFileInfo(tab->loupeView()->currentPath()).fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        mRoot = LvTest::newTempDir(mHolder);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            QVERIFY(LvTest::writeFile(dir("photos/") + name, ratedJpeg(0)));
        QVERIFY(LvTest::writeFile(dir("other/x.jpg"), ratedJpeg(0)));
        for (int i = 0; i < kManyPhotos; ++i)
            QVERIFY(LvTest::writeFile(dir(QStringLiteral("many/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                                      ratedJpeg(0)));
    }
    void init() { CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon")); }

    // A double-click, the button and the action open the loupe on the current file.
    void waysIn()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QVERIFY(!tab->loupeView());
        QVERIFY(tab->viewerActions()->action(ViewerActions::LoupeView));
        const QModelIndex second = tab->fileModel()->index(1, 0);
        tab->selectionModel()->setCurrentIndex(second, QItemSelectionModel::ClearAndSelect);
        emit tab->listView()->doubleClicked(second);
        QVERIFY(tab->loupeView());
        QVERIFY(tab->loupeView()->isVisible());
        QCOMPARE(tab->loupeView()->geometry(), tab->rect());
        QCOMPARE(loupeFile(tab), QStringLiteral("b.jpg"));
        emit tab->loupeView()->finished(0, tab->loupeView()->currentPath());
        QVERIFY(!tab->loupeView()->isVisible());

        tab->loupeButton()->click();
        QVERIFY(tab->loupeView()->isVisible());
        emit tab->loupeView()->finished(0, QString());
        tab->viewerActions()->triggerAction(ViewerActions::LoupeView);
        QVERIFY(tab->loupeView()->isVisible());
        QCOMPARE(loupeFile(tab), QStringLiteral("b.jpg"));
    }

    // Back to the list, in grid or in list mode: the loupe's file ends current and
    // alone selected, and the loupe lets its images go.
    void waysBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("iconMode");
        QTest::newRow("list as it was") << 0 << true;
        QTest::newRow("grid") << 1 << true;
        QTest::newRow("details list") << 2 << false;
    }
    void waysBack()
    {
        QFETCH(int, mode);
        QFETCH(bool, iconMode);
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        tab->loupeButton()->click();
        LoupeView *loupe = tab->loupeView();
        QApplication::setActiveWindow(tab);
        loupe->setFocus();
        QTest::keyClick(loupe, Qt::Key_Right);
        QTest::keyClick(loupe, Qt::Key_Right);
        QCOMPARE(loupeFile(tab), QStringLiteral("c.jpg"));
        // The list follows while the loupe is shown.
        QCOMPARE(selectedNames(tab), QStringList{"c.jpg"});
        emit loupe->finished(mode, loupe->currentPath());
        QVERIFY(!loupe->isVisible());
        QCOMPARE(tab->isIconMode(), iconMode);
        QCOMPARE(tab->currentView()->currentIndex().data(ImageFileModel::FilePathRole).toString(),
                 dir("photos/c.jpg"));
        QCOMPARE(selectedNames(tab), QStringList{"c.jpg"});
        QVERIFY(loupe->currentPath().isEmpty());
        QVERIFY(tab->currentView()->hasFocus() || !tab->isActiveWindow());
    }

    // In the loupe, Return goes back to the list, and its context menu offers
    // nothing on Return or Enter: full screen comes by the loupe's button.
    void returnLeavesTheLoupeAndItsMenuAgrees()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        tab->loupeButton()->click();
        LoupeView *loupe = tab->loupeView();
        QApplication::setActiveWindow(tab);
        loupe->setFocus();

        QStringList entries;
        QTimer::singleShot(200, loupe, [&entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                entries << action->text() + QLatin1Char('\t') + action->shortcut().toString();
            }
            menu->close();
        });
        LoupeZoomView *cell = loupe->currentCell();
        const QPoint centre = cell->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre, cell->mapToGlobal(centre));
        QApplication::sendEvent(cell, &menuEvent);
        QVERIFY(!entries.isEmpty());
        for (const QString &entry : qAsConst(entries)) {
            QVERIFY2(!entry.endsWith(QLatin1Char('\t') + QKeySequence(Qt::Key_Return).toString()), qPrintable(entry));
            QVERIFY2(!entry.endsWith(QLatin1Char('\t') + QKeySequence(Qt::Key_Enter).toString()), qPrintable(entry));
            QVERIFY2(!entry.startsWith(QObject::tr("viewer/fullscreen") + QLatin1Char('\t')), qPrintable(entry));
        }

        // Return, the key the menu leaves alone, takes the loupe back to the list.
        QSignalSpy finished(loupe, &LoupeView::finished);
        loupe->processShortcut(QKeySequence(Qt::Key_Return));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QVERIFY(!loupe->isVisible());
        QCOMPARE(selectedNames(tab), QStringList{"b.jpg"});
    }

    // Hiding the tab hides the loupe; showing the tab brings it back, but only when
    // it was shown.
    void followsTheTab()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->loupeButton()->click();
        tab->visibilityChanged(false);
        QVERIFY(!tab->loupeView()->isVisible());
        tab->visibilityChanged(true);
        QVERIFY(tab->loupeView()->isVisible());
        emit tab->loupeView()->finished(0, QString());
        tab->visibilityChanged(false);
        tab->visibilityChanged(true);
        QVERIFY(!tab->loupeView()->isVisible());
    }

    // A file opened from outside for the loupe opens it on that file once its
    // folder is listed.
    void openFromOutside()
    {
        auto s = stage("other");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->openFile(dir("photos/d.jpg"), true);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        QVERIFY(tab->loupeView());
        QVERIFY(tab->loupeView()->isVisible());
        QCOMPARE(loupeFile(tab), QStringLiteral("d.jpg"));
        QCOMPARE(selectedNames(tab), QStringList{"d.jpg"});
    }

    // Opened from outside on a file of a folder being scanned: the file is decoded
    // first, the scan's files all go to its workers before the loupe decodes a
    // neighbour it was not asked to show, and a step during the scan decodes the
    // new file at once. Once the scan is through, the neighbours are decoded and a
    // step shows the next photo without a decode.
    void openedFileBeforeThumbnailsBeforeNeighbours()
    {
        auto s = stage("other");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        QSemaphore workersGo;
        std::atomic<int> taken{0};
        tab->fileModel()->thumbnailFolder()->setWorkerHook([&](const FileItem &) {
            ++taken;
            workersGo.acquire();
        });
        struct Release
        {
            QSemaphore &gate;
            ~Release() { gate.release(1000); }
        } release{workersGo};
        auto many = [this](int i) { return dir(QStringLiteral("many/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))); };

        tab->openFile(many(20), true);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        LoupeView *loupe = tab->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(many(20)).image.isNull(); }));
        QTest::qWait(200);
        QVERIFY(taken.load() < kManyPhotos);
        for (int neighbour : {19, 21})
            QVERIFY2(loader->imageData(many(neighbour)).image.isNull() && !loader->imageData(many(neighbour)).loading,
                     "a neighbour was decoded while the scan's files waited");

        QApplication::setActiveWindow(tab);
        loupe->setFocus();
        QTest::keyClick(loupe, Qt::Key_Right);
        QCOMPARE(loupeFile(tab), QStringLiteral("p21.jpg"));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(many(21)).image.isNull(); }));
        QTest::qWait(200);
        QVERIFY(loader->imageData(many(22)).image.isNull() && !loader->imageData(many(22)).loading);
        QVERIFY(!loader->imageData(many(20)).image.isNull());

        // Each neighbour's decode ends after every file of the scan was taken.
        QList<int> takenAtNeighbour;
        connect(loader, &ImageZoomViewLoader::loaded, this,
                [&](const ImageZoomViewImageData &data) { takenAtNeighbour << (data.path == many(22) ? taken.load() : -1); });
        QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
        workersGo.release(1000);
        QVERIFY(finished.wait(20000));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(many(22)).image.isNull(); }));
        QCOMPARE(takenAtNeighbour, QList<int>{kManyPhotos});

        QTest::keyClick(loupe, Qt::Key_Right);
        QCOMPARE(loupeFile(tab), QStringLiteral("p22.jpg"));
        QVERIFY(loupe->currentCell()->contentWidth() > 0);
        QVERIFY(!loader->imageData(many(22)).loading);
    }

    // The information dialog's steps move the loupe while it is shown.
    void infoNavigationStepsTheLoupe()
    {
        auto s = stage("photos");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(3, 0), QItemSelectionModel::ClearAndSelect);
        tab->loupeButton()->click();
        tab->loupeView()->setViewCount(2);
        QCOMPARE(tab->loupeView()->zoomViewIndex(), 0);
        emit tab->infoView()->navigate(1);
        // A locked step: the window shifts, the current cell stays.
        QCOMPARE(tab->loupeView()->zoomViewIndex(), 0);
        QCOMPARE(loupeFile(tab), QStringLiteral("a.jpg"));
        emit tab->infoView()->navigate(-1);
        QCOMPARE(loupeFile(tab), QStringLiteral("d.jpg"));
    }
};

LV_TEST_CLASS(TstViewerLoupe)
#include "tst_viewerloupe.moc"
