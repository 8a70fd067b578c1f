// The viewer tab's hand-over to the loupe: the ways in, the three ways back with the
// loupe's file current, the loupe hidden and shown with the tab, files opened from
// outside, the information dialog stepping the loupe.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "DotGif.h"
#include "HostileProject.h"
#include "FullScreenView.h"
#include "IMGGifAnimation.h"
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

    // Pictures far larger than their files open in the loupe from a copy fitted to
    // the screen, laid out at their own size, the process well within its bounds
    // (the folder's thumbnails made alongside); zoomed in to full size, the GIF's
    // full size (the frames store's screen) replaces the copy where the view stands.
    void largePicturesOpenFitted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        const QString large = dir("large/");
        QVERIFY(LvTest::writeFile(large + "flat.png", LvTest::flatPng(16384, 16384, 8192)));
        QVERIFY(!LvTest::writeDotGif(large + "screen.gif", QSize(16384, 16384), 3).isEmpty());
        QVERIFY(LvTest::writeFile(large + "edit.lvqprj", LvTest::flatProject(QSize(11585, 11585), QSize(11585, 11585))));
        QTest::newRow("GIF screen") << "screen.gif" << QSize(16384, 16384);
        QTest::newRow("flat PNG") << "flat.png" << QSize(16384, 16384);
        QTest::newRow("project") << "edit.lvqprj" << QSize(11585, 11585);
    }
    void largePicturesOpenFitted()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // Decoded whole, each of them takes gigabytes.
        const double boundMb = 256;
        const LvTest::PeakMemory peak;
        auto s = stage("other");
        QVERIFY(s);
        ViewerWidget *tab = s->tab.get();
        // The opened file's folder is scanned for its thumbnails meanwhile.
        QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
        tab->openFile(dir("large/") + name, true);
        QVERIFY(LvTest::waitFor([tab] { return tab->pendingOpenState() == ViewerWidget::OpenIdle; }, 20000));
        LoupeView *loupe = tab->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        const QString path = dir("large/") + name;
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).image.isNull(); }, 20000));
        const ImageZoomViewImageData data = loader->imageData(path);
        QVERIFY(data.reduced);
        QCOMPARE(data.content, size);
        QCOMPARE(data.image.originalSize(), size);
        const QSize box = ImageZoomViewLoader::fittedBox();
        QVERIFY(data.image.size().width() <= box.width() && data.image.size().height() <= box.height());
        LoupeZoomView *cell = loupe->currentCell();
        QVERIFY(LvTest::waitFor([&] { return cell->contentWidth() == size.width(); }));
        QCOMPARE(cell->contentHeight(), size.height());
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < boundMb, qPrintable(QString::number(peak.aboveMb())));
        if (name != QLatin1String("screen.gif"))
            return;

        QSignalSpy full(loader, &ImageZoomViewLoader::fullSizeLoaded);
        cell->setScale(10000);
        const QRectF clip = cell->clipRect();
        cell->repaint();
        QVERIFY(full.wait(20000));
        const QImage shown = full.first().at(0).value<ImageZoomViewImageData>().image.qImage();
        QVERIFY(shown.width() > data.image.size().width());
        QCOMPARE(shown.size(), IMG::GifAnimation::fitted(size));
        QCOMPARE(cell->scale(), 10000);
        QCOMPARE(cell->clipRect(), clip);
        QVERIFY(!loader->imageData(path).reduced);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < boundMb, qPrintable(QString::number(peak.aboveMb())));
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
