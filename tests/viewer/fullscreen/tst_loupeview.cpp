// The loupe over a file model of generated photos: stepping with one and two cells,
// the list selection following, the cell count, zoom kept in step, the information
// pane, an empty folder, its keys, delete, flags, the GPS map and file changes.
#include "LoupeFixture.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "FullScreenControlFrame.h"
#include "GifPlayerWidget.h"
#include "ImageInfoView.h"
#include "ImageZoomViewLoader.h"
#include "MapService.h"
#include "ViewerActions.h"
#include "ZoomNavigation.h"

#include <QLabel>
#include <QMessageBox>
#include <QMimeData>

using namespace LoupeFixture;

class TstLoupeView : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QList<FS::Prompt> mPrompts;
    int mAnswer = QMessageBox::Yes;
    QList<QPointF> mMaps;

    QString dir(const QString &name) const { return mRoot + QLatin1Char('/') + name; }

    static void activate(LoupeStage &stage)
    {
        QApplication::setActiveWindow(&stage.host);
        stage.loupe->setFocus();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(prepareLoupe());
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(makeFolder(mRoot, "five", photos(5)));
        QVERIFY(makeFolder(mRoot, "three", photos(3)));
        QVERIFY(makeFolder(mRoot, "two", photos(2)));
        QVERIFY(makeFolder(mRoot, "one", photos(1)));
        QVERIFY(makeFolder(mRoot, "empty", {}));
        QVERIFY(makeFolder(mRoot, "sizes", {{"a.jpg", photoBytes(64, 48)}, {"b.jpg", photoBytes(64, 48)},
                                            {"c.jpg", photoBytes(40, 80)}}));
        QVERIFY(makeFolder(mRoot, "mixed", {{"a.jpg", photoBytes(64, 48)},
                                            {"b_gps.jpg", photoBytes(64, 48, true)},
                                            {"c_anim.gif", ViewerTabFixture::gif(3)}}));
        FS::setPromptHandlerForTesting([this](const FS::Prompt &prompt) {
            mPrompts << prompt;
            return mAnswer;
        });
        MapService::setShowFunction([this](QWidget *, double latitude, double longitude) {
            mMaps << QPointF(latitude, longitude);
            return 0;
        });
    }
    void cleanupTestCase()
    {
        FS::setPromptHandlerForTesting({});
        MapService::setShowFunction({});
    }
    void init()
    {
        mPrompts.clear();
        mMaps.clear();
        mAnswer = QMessageBox::Yes;
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
        CoConfig::setValue(QStringLiteral("Viewer/ShowInfoView"), true);
    }

    // One cell over five files wraps at both ends; the list selection follows.
    void stepsWithOneCell()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(4);
        s.loupe->start();
        activate(s);
        QCOMPARE(s.shown(), QStringList{"p4.jpg"});
        s.key(Qt::Key_Right);
        QCOMPARE(s.shown(), QStringList{"p0.jpg"});
        QCOMPARE(s.selectedRows(), QList<int>{0});
        s.key(Qt::Key_Left);
        QCOMPARE(s.shown(), QStringList{"p4.jpg"});
        QCOMPARE(s.selectedRows(), QList<int>{4});
        s.key(Qt::Key_PageUp);
        QCOMPARE(s.shown(), QStringList{"p3.jpg"});
        QCOMPARE(s.loupe->positionLabel()->text(), QStringLiteral("4 / 5"));
        QCOMPARE(s.selection.currentIndex().row(), 3);
    }

    // Two cells: every file a cell of its own while they fit, else a window that
    // shifts; keys move the current cell first, the buttons shift the window.
    void stepsWithTwoCells_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("step"); // R, L, F (forward button), B (backward button)
        QTest::addColumn<QStringList>("shownBefore");
        QTest::addColumn<int>("cellBefore");
        QTest::addColumn<QStringList>("shownAfter");
        QTest::addColumn<int>("cellAfter");
        QTest::addColumn<int>("rowAfter");
        const QStringList p01{"p0.jpg", "p1.jpg"};
        QTest::newRow("2 files, right moves the cell") << "two" << 0 << "R" << p01 << 0 << p01 << 1 << 1;
        QTest::newRow("2 files, right wraps to the left cell") << "two" << 1 << "R" << p01 << 1 << p01 << 0 << 0;
        QTest::newRow("2 files, left wraps to the right cell") << "two" << 0 << "L" << p01 << 0 << p01 << 1 << 1;
        QTest::newRow("2 files, the button steps too") << "two" << 0 << "F" << p01 << 0 << p01 << 1 << 1;
        QTest::newRow("3 files, right on the right cell shifts")
            << "three" << 1 << "R" << p01 << 1 << QStringList{"p1.jpg", "p2.jpg"} << 1 << 2;
        QTest::newRow("3 files, the shift wraps") << "three" << 1 << "RR" << p01 << 1
                                                  << QStringList{"p2.jpg", "p0.jpg"} << 1 << 0;
        QTest::newRow("3 files, the forward button shifts with the left cell current")
            << "three" << 0 << "F" << p01 << 0 << QStringList{"p1.jpg", "p2.jpg"} << 0 << 1;
        QTest::newRow("3 files, right moves the cell instead") << "three" << 0 << "R" << p01 << 0 << p01 << 1 << 1;
        QTest::newRow("3 files, backward button from the first wraps")
            << "three" << 0 << "B" << p01 << 0 << QStringList{"p2.jpg", "p0.jpg"} << 0 << 2;
        QTest::newRow("1 file, the right cell stays empty")
            << "one" << 0 << "R" << QStringList{"p0.jpg", ""} << 0 << QStringList{"p0.jpg", ""} << 0 << 0;
    }
    void stepsWithTwoCells()
    {
        QFETCH(QString, folder);
        QFETCH(int, startRow);
        QFETCH(QString, step);
        QFETCH(QStringList, shownBefore);
        QFETCH(int, cellBefore);
        QFETCH(QStringList, shownAfter);
        QFETCH(int, cellAfter);
        QFETCH(int, rowAfter);
        LoupeStage s;
        QVERIFY(s.load(dir(folder)));
        s.setCurrentRow(0);
        s.loupe->start();
        activate(s);
        QTest::mouseClick(s.loupe->topButton("viewer_loupeview_2up"), Qt::LeftButton);
        QCOMPARE(s.loupe->viewCount(), 2);
        // The start row: a step to it through the keys where it is not the first.
        if (startRow == 1)
            s.key(Qt::Key_Right);
        QCOMPARE(s.shown(), shownBefore);
        QCOMPARE(s.loupe->zoomViewIndex(), cellBefore);
        for (const QChar c : step) {
            if (c == 'R')
                s.key(Qt::Key_Right);
            else if (c == 'L')
                s.key(Qt::Key_Left);
            else if (c == 'F')
                QTest::mouseClick(s.loupe->topButton("nav_forward"), Qt::LeftButton);
            else
                QTest::mouseClick(s.loupe->topButton("nav_backward"), Qt::LeftButton);
        }
        QCOMPARE(s.shown(), shownAfter);
        QCOMPARE(s.loupe->zoomViewIndex(), cellAfter);
        QCOMPARE(s.selectedRows(), QList<int>{rowAfter});
        // Only the current cell carries the selection frame.
        QCOMPARE(s.loupe->cell(cellAfter)->isSelected(), true);
        QCOMPARE(s.loupe->cell(1 - cellAfter)->isSelected(), false);
    }

    // A step onto a file that is not decoded yet asks for it alone; its neighbours
    // follow once it has arrived. A step onto a decoded file asks for all at once.
    void currentFileDecodedFirst()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(0);
        s.loupe->start();
        ImageZoomViewLoader *loader = s.loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(s.rowPath(1)).image.isNull(); }));
        loader->loadImages({});
        s.loupe->forward(false);
        QCOMPARE(s.shown(), QStringList{"p1.jpg"});
        QVERIFY(loader->imageData(s.rowPath(1)).loading);
        QVERIFY(!loader->imageData(s.rowPath(2)).loading);
        QVERIFY(loader->imageData(s.rowPath(2)).image.isNull());
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(s.rowPath(2)).image.isNull(); }));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(s.rowPath(0)).image.isNull(); }));
        // Decoded: the next step keeps it and asks for the new neighbour at once.
        s.loupe->forward(false);
        QVERIFY(!loader->imageData(s.rowPath(2)).image.isNull());
        QVERIFY(loader->imageData(s.rowPath(3)).loading || !loader->imageData(s.rowPath(3)).image.isNull());
    }

    // From two cells back to one with the right cell current: the same file, the
    // selection unmoved; the count survives stop and start.
    void twoCellsAndBack()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(2);
        s.loupe->start();
        activate(s);
        s.loupe->setViewCount(2);
        QCOMPARE(s.shown(), (QStringList{"p2.jpg", "p3.jpg"}));
        QVERIFY(s.loupe->cell(1)->isHoverMenuEnabled());
        s.key(Qt::Key_Right);
        QCOMPARE(s.selectedRows(), QList<int>{3});
        QTest::mouseClick(s.loupe->topButton("viewer_loupeview_basic"), Qt::LeftButton);
        QCOMPARE(s.loupe->viewCount(), 1);
        QCOMPARE(s.shown(), QStringList{"p3.jpg"});
        QCOMPARE(s.selectedRows(), QList<int>{3});
        QVERIFY(!s.loupe->cell(1)->isVisible());
        QVERIFY(!s.loupe->cell(0)->isSelected());
        QVERIFY(!s.loupe->cell(0)->isHoverMenuEnabled());
        s.loupe->setViewCount(2);
        s.loupe->stop();
        QCOMPARE(s.shown(), (QStringList{"", ""}));
        s.loupe->start();
        QCOMPARE(s.loupe->viewCount(), 2);
        QCOMPARE(s.loupe->zoomViewIndex(), 0);
        QCOMPARE(s.shown(), (QStringList{"p3.jpg", "p4.jpg"}));
    }

    // A drag in the right cell's navigator makes that cell current.
    void navigatorDragMakesItsCellCurrent()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(0);
        s.loupe->start();
        s.loupe->setViewCount(2);
        QCOMPARE(s.loupe->zoomViewIndex(), 0);
        emit s.loupe->cell(1)->navigation()->dragStarted();
        QCOMPARE(s.loupe->zoomViewIndex(), 1);
        QCOMPARE(s.selectedRows(), QList<int>{1});
        emit s.loupe->cell(1)->navigation()->dragFinished();
    }

    // Two photos of equal size zoom and pan together; of different sizes only the
    // fit mode carries over.
    void zoomKeptInStep()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("sizes")));
        s.setCurrentRow(0);
        s.loupe->start();
        s.loupe->setViewCount(2);
        LoupeZoomView *left = s.loupe->cell(0);
        LoupeZoomView *right = s.loupe->cell(1);
        QVERIFY(LvTest::waitFor([&] { return left->contentWidth() == 64 && right->contentWidth() == 64; }));
        left->setScale(30000);
        QCOMPARE(left->scale(), 30000);
        QCOMPARE(right->scale(), 30000);
        QCOMPARE(s.loupe->controlFrame()->slider()->value(), 30000);
        left->setClipRect(QRectF(10, 8, 20, 15));
        QCOMPARE(right->clipRect(), left->clipRect());
        // The other cell's own changes are not mirrored back.
        right->setScale(20000);
        QCOMPARE(left->scale(), 30000);

        // Step the right cell onto the photo of another size.
        s.key(Qt::Key_Right);
        s.key(Qt::Key_Right);
        QCOMPARE(s.shown(), (QStringList{"b.jpg", "c.jpg"}));
        QCOMPARE(s.loupe->zoomViewIndex(), 1);
        QVERIFY(LvTest::waitFor([&] { return right->contentWidth() == 40; }));
        const int leftScale = left->scale();
        right->setScale(50000);
        QCOMPARE(left->scale(), leftScale);
        right->setScaleToFit(ImageZoomView::FitOriginal);
        QCOMPARE(left->fitMode(), int(ImageZoomView::FitOriginal));
        QVERIFY(LvTest::waitFor([&] { return s.loupe->controlFrame()->button("fitoriginal")->isChecked(); }));
    }

    // With the pane switched off, hovering its toggle shows it after 100 ms; leaving
    // hides it again.
    void informationHover()
    {
        CoConfig::setValue(QStringLiteral("Viewer/ShowInfoView"), false);
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        QSignalSpy toggled(s.loupe.get(), &LoupeView::infoViewToggled);
        s.loupe->start();
        QVERIFY(!s.loupe->infoView()->isVisible());
        QCOMPARE(toggled.size(), 0);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(s.loupe->infoToggle(), &enter);
        QTest::qWait(40);
        QVERIFY(!s.loupe->infoView()->isVisible());
        QVERIFY(LvTest::waitFor([&] { return s.loupe->infoView()->isVisible(); }, 1000));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(s.loupe->infoToggle(), &leave);
        QVERIFY(LvTest::waitFor([&] { return !s.loupe->infoView()->isVisible(); }, 1000));
        s.loupe->infoToggle()->click();
        QCOMPARE(toggled.size(), 1);
        QVERIFY(LvTest::waitFor([&] { return s.loupe->infoView()->isVisible(); }, 1000));
    }

    // An empty folder: empty cells, no position, a disabled bottom bar, no steps.
    void emptyFolder()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("empty")));
        s.loupe->start();
        activate(s);
        QCOMPARE(s.shown(), QStringList{""});
        QCOMPARE(s.loupe->positionLabel()->text(), QString());
        QVERIFY(!s.loupe->bottomFrame()->isEnabled());
        s.loupe->setViewCount(2);
        QVERIFY(!s.loupe->cell(0)->isSelected() && !s.loupe->cell(1)->isSelected());
        s.key(Qt::Key_Right);
        s.loupe->forward(true);
        s.loupe->backward(false);
        QCOMPARE(s.shown(), (QStringList{"", ""}));
        QVERIFY(s.loupe->selectedPathList().isEmpty());
    }

    // Several files selected in the list: the loupe keeps only the current one.
    void startKeepsOnlyTheCurrentFile()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        QItemSelection several;
        several.select(s.model.index(1, 0), s.model.index(3, 0));
        s.selection.select(several, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        s.selection.setCurrentIndex(s.model.index(2, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(s.selectedRows(), (QList<int>{1, 2, 3}));
        s.loupe->start();
        QCOMPARE(s.shown(), QStringList{"p2.jpg"});
        QCOMPARE(s.selectedRows(), QList<int>{2});
        QCOMPARE(s.loupe->selectedPathList(), QList<QString>{s.rowPath(2)});
    }

    // Space leaves like Escape; while an animation plays both stop it instead and
    // the arrows do nothing.
    void leavingKeysAndThePlayingGif()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("mixed")));
        s.setCurrentRow(2);
        s.loupe->start();
        activate(s);
        QSignalSpy finished(s.loupe.get(), &LoupeView::finished);
        s.key(Qt::Key_Space);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(0).at(1).toString(), s.rowPath(2));
        s.key(Qt::Key_Escape);
        QCOMPARE(finished.size(), 2);

        QVERIFY(s.waitShown());
        LoupeZoomView *cell = s.loupe->currentCell();
        QVERIFY(cell->playButton()->isEnabled());
        QVERIFY(s.loupe->handleAction(ViewerActions::Play));
        QVERIFY(s.loupe->gifPlayer());
        QVERIFY(s.loupe->gifPlayer()->isVisible());
        QCOMPARE(s.loupe->gifPlayer()->geometry(), s.loupe->rect());
        s.key(Qt::Key_Left);
        QCOMPARE(s.shown(), QStringList{"c_anim.gif"});
        QCOMPARE(finished.size(), 2);
        s.key(Qt::Key_Space);
        QCOMPARE(finished.size(), 2);
        QVERIFY(LvTest::waitFor([&] { return !s.loupe->gifPlayer()->isVisible(); }, 3000));
        s.key(Qt::Key_Left);
        QCOMPARE(s.shown(), QStringList{"b_gps.jpg"});
    }

    // G opens the map only for a photo with a position, also when the GPS button is
    // hidden by the settings.
    void mapKey()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("mixed")));
        s.setCurrentRow(0);
        s.loupe->start();
        activate(s);
        QVERIFY(s.waitShown());
        s.key(Qt::Key_G);
        QCOMPARE(mMaps.size(), 0);
        QVERIFY(!s.loupe->currentCell()->gpsButton()->isVisible());

        s.key(Qt::Key_Right);
        QVERIFY(s.waitShown());
        QVERIFY(LvTest::waitFor([&] { return s.loupe->currentCell()->gpsButton()->isEnabled(); }));
        s.loupe->onShowGPSChanged(true);
        QVERIFY(s.loupe->currentCell()->gpsButton()->isVisible());
        s.loupe->onShowGPSChanged(false);
        QVERIFY(!s.loupe->currentCell()->gpsButton()->isVisible());
        s.key(Qt::Key_G);
        QCOMPARE(mMaps.size(), 1);
        QVERIFY(qAbs(mMaps.at(0).x() - 48.8567) < 0.001);
        QVERIFY(qAbs(mMaps.at(0).y() - 2.3508) < 0.001);
        QVERIFY(s.loupe->handleAction(ViewerActions::ShowGps));
        QCOMPARE(mMaps.size(), 2);
    }

    // Deleting the last file asks once; Yes shows the first file, No changes nothing;
    // without the question the file goes at once.
    void deleteLastFile_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << true << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << true << int(QMessageBox::No) << false;
        QTest::newRow("no question") << false << int(QMessageBox::No) << true;
    }
    void deleteLastFile()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const QString folder = dir(QStringLiteral("delete_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(makeFolder(mRoot, QFileInfo(folder).fileName(), photos(3)));
        CoConfig::setValue(QStringLiteral("Common/DeleteConfirmation"), confirm);
        mAnswer = answer;
        LoupeStage s;
        QVERIFY(s.load(folder));
        s.setCurrentRow(2);
        s.loupe->start();
        const QString last = s.rowPath(2);
        QSignalSpy changed(s.loupe.get(), &LoupeView::fileChanged);
        QVERIFY(s.loupe->handleAction(ViewerActions::Delete));
        QCOMPARE(mPrompts.size(), confirm ? 1 : 0);
        if (confirm)
            QCOMPARE(mPrompts.at(0).text, QStringLiteral("Move \"p2.jpg\" to the Trash?"));
        QCOMPARE(QFileInfo::exists(last), !deleted);
        QCOMPARE(changed.size(), deleted ? 1 : 0);
        QCOMPARE(s.model.rowCount(), deleted ? 2 : 3);
        QCOMPARE(s.shown(), QStringList{deleted ? "p0.jpg" : "p2.jpg"});
        QCOMPARE(s.selectedRows(), QList<int>{deleted ? 0 : 2});
    }

    // Flagging through the right cell's hover menu makes that cell current first, so
    // the flag goes to its file; the flag counts know only the three flags.
    void flagsThroughTheHoverMenu()
    {
        ServiceDoubles services;
        LoupeStage s;
        QVERIFY(s.load(dir("three")));
        for (int row = 0; row < 3; ++row) {
            FileItem item(s.rowPath(row));
            item.flag = row == 1 ? 1 : 0;
            QVERIFY(ThumbnailDatabase::instance()->insertDB(item));
        }
        s.setCurrentRow(0);
        s.loupe->start();
        s.loupe->setViewCount(2);
        LoupeZoomView *right = s.loupe->cell(1);
        QVERIFY(LvTest::waitFor([&] { return right->flagButton(1)->isChecked(); }));
        QVERIFY(!right->flagButton(1)->isEnabled());
        QVERIFY(right->flagButton(2)->isEnabled());
        right->updateHoverFrame(right->mapToGlobal(right->rect().center()));
        QVERIFY(right->hoverMenu()->isVisible());
        QTest::mouseClick(right->flagButton(2), Qt::LeftButton);
        QCOMPARE(s.loupe->zoomViewIndex(), 1);
        QVERIFY(services.batch.last());
        QCOMPARE(services.batch.last()->files, QList<QString>{s.rowPath(1)});
        QCOMPARE(services.batch.last()->worker, ViewerBatchProcessor::FlagWorker);

        QCOMPARE(s.loupe->flaggedPathCount(3), 0);
        QCOMPARE(s.loupe->flaggedPathCount(-1), 0);
    }

    // Changes reported by the action table: a rename reaches only visible cells; the
    // signals go on to the tab either way.
    void renamesInHiddenCellsAreIgnored()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(0);
        s.loupe->start();
        QSignalSpy renamed(s.loupe.get(), &LoupeView::fileRenamed);
        LoupeZoomView *hidden = s.loupe->cell(2);
        hidden->setImagePath(s.rowPath(3), 0);
        emit s.loupe->viewerActions()->fileRenamed(s.rowPath(3), dir("five/renamed.jpg"));
        QCOMPARE(hidden->imagePath(), s.rowPath(3));
        QCOMPARE(renamed.size(), 1);
        emit s.loupe->viewerActions()->fileRenamed(s.rowPath(0), dir("five/renamed0.jpg"));
        QCOMPARE(s.loupe->currentCell()->imagePath(), dir("five/renamed0.jpg"));
        QCOMPARE(renamed.size(), 2);
    }

    // The control bar's commands reach the current cell or the action table, and
    // the loupe answers the table's commands it carries out itself.
    void commands()
    {
        LoupeStage s;
        QVERIFY(s.load(dir("five")));
        s.setCurrentRow(1);
        s.loupe->start();
        QVERIFY(s.waitShown());
        QSignalSpy finished(s.loupe.get(), &LoupeView::finished);
        QSignalSpy info(s.loupe.get(), &LoupeView::infoRequested);
        QList<const QWidget *> options;
        connect(s.loupe.get(), &LoupeView::optionRequested, this, [&](const QWidget *anchor) { options << anchor; });
        QStringList tabs;
        connect(s.loupe.get(), &LoupeView::tabRequested, this,
                [&](const QString &tab, const QMimeData &data, const QString &mode) {
                    tabs << tab + ' ' + mode + ' ' + data.urls().value(0).toLocalFile();
                });

        QTest::mouseClick(s.loupe->controlFrame()->button("fitoriginal"), Qt::LeftButton);
        QCOMPARE(s.loupe->currentCell()->scale(), 10000);
        QVERIFY(s.loupe->controlFrame()->button("fitoriginal")->isChecked());
        QTest::mouseClick(s.loupe->controlFrame()->button("option"), Qt::LeftButton);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.at(0), static_cast<const QWidget *>(s.loupe->controlFrame()->button("option")));
        QVERIFY(s.loupe->handleAction(ViewerActions::Edit));
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs.at(0), QStringLiteral("editor open ") + s.rowPath(1));
        QVERIFY(s.loupe->handleAction(ViewerActions::Slideshow));
        QCOMPARE(finished.last().at(0).toInt(), 4);
        QVERIFY(s.loupe->handleAction(ViewerActions::ShowInfo));
        QCOMPARE(info.size(), 1);
        QVERIFY(!s.loupe->handleAction(ViewerActions::Copy));
        for (const char *image : {"viewer_grid_mode", "viewer_list_mode", "viewer_fullscreen", "common_close"})
            QTest::mouseClick(s.loupe->topButton(image), Qt::LeftButton);
        QCOMPARE(finished.size(), 5);
        QCOMPARE(finished.at(1).at(0).toInt(), 1);
        QCOMPARE(finished.at(2).at(0).toInt(), 2);
        QCOMPARE(finished.at(3).at(0).toInt(), 3);
        QCOMPARE(finished.at(3).at(1).toString(), s.rowPath(1));
        QCOMPARE(finished.at(4).at(0).toInt(), 0);
        QCOMPARE(finished.at(4).at(1).toString(), s.rowPath(1));
        // Without a batch service the flag and rotate commands have no buttons.
        QVERIFY(!s.loupe->controlFrame()->button("flagpick")->isVisibleTo(s.loupe.get()));
        QVERIFY(!s.loupe->cell(0)->flagButton(1)->isVisibleTo(s.loupe.get()));
        QVERIFY(s.loupe->controlFrame()->button("delete")->isVisibleTo(s.loupe.get()));
        // Full screen comes by its button and the slideshow, not by its key; the
        // loupe does not offer itself.
        QVERIFY(!s.loupe->viewerActions()->action(ViewerActions::LoupeView));
        QVERIFY(!s.loupe->viewerActions()->action(ViewerActions::FullScreen));
        QVERIFY(s.loupe->viewerActions()->action(ViewerActions::Slideshow));
    }
};

LV_TEST_CLASS(TstLoupeView)
#include "tst_loupeview.moc"
