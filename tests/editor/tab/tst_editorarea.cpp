// The editing context: how it is put together, what it does with the history's
// moves and replays, and where its overlays stay when the canvas changes size.
#include "EditorTabDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorBottomFrame.h"
#include "EditorGridItem.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"
#include "HistogramFrame.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QUrl>

using namespace EditorTest;

namespace {
// Sends a drag and its drop to target; whether each was accepted, as a copy.
bool dropOn(QWidget *target, QMimeData *data)
{
    // Move and copy are both offered, so a target that settled on a move fails the check in the
    // return. The drop is sent whatever came of the enter, and the return joins the two results.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction && drop.isAccepted()
           && drop.dropAction() == Qt::CopyAction;
}

// Reads the bar on the overlay itself, not a number kept by the editor area. The first
// QProgressBar below w.waiting is taken unchecked, so the overlay has to own one.
int progress(const Window &w)
{
    return w.waiting->findChild<QProgressBar *>()->value();
}
} // namespace

// Each test declares ModeSlots first, then Layers or ViewerWidgets if it needs them, and Window
// last. Keep that order: what stands before the window decides what it is built with (without
// ViewerWidgets there is no navigator), and locals go in reverse, so the window is destroyed
// before the doubles.
class TstEditorArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if it fails; the toast checks compare with
    // literal wording.
    void initTestCase() { QVERIFY(loadTexts()); }

    void layersStackStrokesUnderObjectsAndTheGridOnTop()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        // Ascending order runs from the bottom of the stack to the top, so a greater index lies
        // higher. The list takes in hidden items too.
        const QList<QGraphicsItem *> items = w.area()->graphicsScene()->items(Qt::AscendingOrder);
        const int picture = items.indexOf(shownItem(w.area()));
        const int brush = items.indexOf(layers.brush);
        const int objects = items.indexOf(layers.objects);
        const int grid = items.indexOf(w.area()->gridItem());
        // indexOf gives -1 for an item that is not in the scene, so the lowest one is checked
        // against 0. The chain of comparisons that follows then rules out -1 for the others as
        // well.
        QVERIFY(picture >= 0 && picture < brush);
        QVERIFY(brush < objects);
        QVERIFY(objects < grid);
        // Last in the list means above everything in the scene, not just above the objects.
        QCOMPARE(grid, items.size() - 1);
        QVERIFY(!w.area()->previewItem()->isVisible());
        // A brush at work hides the objects.
        Q_EMIT layers.brush->stateChanged(true);
        QVERIFY(!layers.objects->isVisible());
        Q_EMIT layers.brush->stateChanged(false);
        QVERIFY(layers.objects->isVisible());
    }

    void emptyEditorShowsItsHintAndNoSources()
    {
        ModeSlots modes;
        Window w;
        QVERIFY(w.area()->graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(w.area()->graphicsView()->dropHintLabel()->hintText().contains("lvq://moremenu"));
        QVERIFY(w.area()->findChild<CoIconButton *>("editorHelpButton")->isVisible());
        // The top frame is disabled as a whole, while the bottom frame is asked only about its
        // source part.
        QVERIFY(!w.area()->topFrame()->isEnabled());
        QVERIFY(!w.area()->bottomFrame()->isSourceEnabled());
        QVERIFY(!w.area()->histogramFrame()->isVisible());
        // Without the viewer there is no navigator and no information entry.
        QVERIFY(!w.area()->navigation());
        // The entry must be absent, not just hidden: findChild would still return a hidden action.
        QVERIFY(!w.area()->bottomFrame()->findChild<QAction *>("showInfoAction"));
        w.open(picture(1));
        QVERIFY(!w.area()->graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(!w.area()->findChild<CoIconButton *>("editorHelpButton")->isVisible());
        QVERIFY(w.area()->topFrame()->isEnabled());
        QVERIFY(w.area()->bottomFrame()->isSourceEnabled());
    }

    void dropsAreTakenAsCopiesExceptInTheEditorOnlyWindow()
    {
        ModeSlots modes;
        Window w;
        int dropped = 0;
        connect(w.area(), &EditorArea::fileDropped, this, [&](const QMimeData &) { ++dropped; });
        QMimeData data;
        // The file need not exist, as only the acceptance and the signal are checked, not a load.
        data.setUrls({QUrl::fromLocalFile("/nowhere/a.jpg")});
        // A graphics view gets its drag events through its viewport, so the events go there and
        // not to the view.
        QVERIFY(dropOn(w.area()->graphicsView()->viewport(), &data));
        QVERIFY(dropOn(w.area()->findChild<QSplitter *>("previewSplitter"), &data));
        // One signal for each of the two drops. If a drop on the splitter were also passed on to
        // the view, the count would be 3.
        QCOMPARE(dropped, 2);
        w.area()->setExtensionMode(true);
        // No drag is sent here: Qt delivers drags only to widgets that have acceptDrops set, so
        // the property is enough to tell.
        QVERIFY(!w.area()->graphicsView()->acceptDrops());
        QVERIFY(!w.area()->findChild<QSplitter *>("previewSplitter")->acceptDrops());
    }

    void overlaysKeepTheirCornersWhenTheCanvasResizes()
    {
        ModeSlots modes;
        ViewerWidgets viewer;
        Window w;
        // Fetches widgets and geometry anew on each call, so it serves before and after the
        // resize. A failing QCOMPARE returns from the lambda alone; the test is still recorded as
        // failed.
        auto check = [&] {
            GraphicsView *view = w.area()->graphicsView();
            // rect() starts at 0,0 while geometry() is in the parent's coordinates. The
            // comparisons hold as long as the parents of the overlays share the view's origin.
            const QRect inside = view->rect();
            auto *help = w.area()->findChild<CoIconButton *>("editorHelpButton");
            QCOMPARE(help->geometry().bottomRight(), inside.bottomRight());
            HistogramFrame *histogram = w.area()->histogramFrame();
            // The histogram shares its corner with the help button. In the empty look only the
            // button shows, but the hidden frame has to be in place as well.
            QCOMPARE(histogram->geometry().bottomRight(), inside.bottomRight());
            QCOMPARE(viewer.navigation->geometry().bottomLeft(), inside.bottomLeft());
            auto *indicator = w.area()->findChild<QLabel *>("taskIndicator");
            // One pixel of slack for integer halves: in a view 1001 wide the centre is 500, while
            // a label 32 wide put at 484 spans 484 to 515 and has its centre at 499.
            QVERIFY(qAbs(indicator->geometry().center().x() - inside.center().x()) <= 1);
            QVERIFY(qAbs(indicator->geometry().center().y() - inside.center().y()) <= 1);
            QCOMPARE(w.area()->findChild<QSplitter *>("previewSplitter")->size(), view->size());
        };
        check();
        w.window.resize(1300, 860);
        // The layout follows the resize through events, so the corners are compared only once the
        // view has grown past 1000.
        QVERIFY(LvTest::waitFor([&] { return w.area()->graphicsView()->width() > 1000; }));
        check();
    }

    void gridFollowsItsSettingOnlyWithAPicture()
    {
        ModeSlots modes;
        // Written before the window exists, so that the area starts with the setting on.
        CoConfig::setValue("Editor/Grid", true);
        Window w;
        QVERIFY(w.area()->gridEnabled());
        QVERIFY(!w.area()->gridItem()->isVisible());
        // Switching the grid on by hand must not show it either while there is no picture: the
        // setting and the visibility are separate.
        w.area()->setGridEnabled(true);
        QVERIFY(!w.area()->gridItem()->isVisible());
        w.open(picture(1));
        QVERIFY(w.area()->gridItem()->isVisible());
        // A second grid item given the same rectangle supplies the expected path, so the test does
        // not depend on how the lines are spaced.
        EditorGridItem expected;
        expected.setRect(shownItem(w.area())->boundingRect());
        QCOMPARE(w.area()->gridItem()->path(), expected.path());
        w.area()->setGridEnabled(false);
        QVERIFY(!w.area()->gridItem()->isVisible());
        // The default passed here is true, so a setting that was never written would fail the
        // check.
        QCOMPARE(CoConfig::value("Editor/Grid", true).toBool(), false);
        w.area()->setGridEnabled(true);
        w.area()->unloadImage();
        QVERIFY(!w.area()->gridItem()->isVisible());
    }

    void undoAndRedoToastTheirAction()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        w.mode(0)->run(5, 0);
        w.area()->undo();
        // Read without waiting, unlike the redo further down. The edit took red from 1 to 1 + 5 =
        // 6, and undo brings back the 1 at once.
        QCOMPARE(red(w.area()->imageItem()->qImage()), 1);
        QVERIFY(toastShows("Undo: Add 5"));
        // Undo commits the objects and applies the strokes first; redo does not.
        QCOMPARE(layers.objects->commits, 1);
        QCOMPARE(layers.brush->applies, 1);
        // The undone snapshot is rebuilt by a replay.
        w.area()->redo();
        QVERIFY(LvTest::waitFor([&] { return red(w.area()->imageItem()->qImage()) == 6; }));
        QVERIFY(toastShows("Redo: Add 5"));
        QCOMPARE(layers.brush->applies, 1);
        // Nothing left to redo: no toast replaces the last one.
        toast()->hide();
        w.area()->redo();
        // A toast that should not come gives nothing to wait for, so a fixed time has to pass
        // before the check.
        QTest::qWait(700);
        QVERIFY(!toast()->isVisible());
        w.area()->undoAll();
        QCOMPARE(red(w.area()->imageItem()->qImage()), 1);
        // The undone edit stays in the history and can still be redone.
        QCOMPARE(w.area()->historyManager()->redoCount(), 1);
    }

    void historyMovesRestoreDecorationAndObjects()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        // The object state, decoration and margins are changed after opening and before the edit.
        // The opening entry therefore goes back to state 0 and decoration mode 0, and the edit's
        // entry to state 3 and the wider rectangle.
        layers.objects->state = 3;
        EditorImageItem *item = w.area()->imageItem();
        item->setDecorationMode(1);
        item->setMargins(QMargins(10, 10, 10, 10), QStringLiteral("px"));
        w.mode(0)->run(5, 0);
        const QRectF decorated = item->boundingRect();
        w.area()->undo();
        QCOMPARE(item->decorationMode(), 0);
        QCOMPARE(layers.objects->restored.last(), 0);
        // The brush layer is handed the restored picture too, not only the image item.
        QCOMPARE(red(layers.brush->images.last()), 1);
        w.area()->redo();
        QVERIFY(LvTest::waitFor([&] { return !w.area()->historyManager()->isReplaying(); }));
        QCOMPARE(item->boundingRect(), decorated);
        QCOMPARE(layers.objects->restored.last(), 3);
    }

    void replayProgressRunsOverAllSteps()
    {
        ModeSlots modes;
        Window w;
        HistoryManager *history = w.area()->historyManager();
        // Steps of 100, 300 and 600 ms: half of the second step is 25 % of the whole.
        Q_EMIT history->replayStarted(1000, {100, 300, 600});
        QVERIFY(w.waiting->isActive());
        w.area()->setWaitingProgress(50);
        // Half of the first step is 50 of 1000 ms, so 5 %.
        QCOMPARE(progress(w), 5);
        Q_EMIT history->replayed();
        w.area()->setWaitingProgress(50);
        // The 100 ms already done plus half of 300 make 250 of 1000.
        QCOMPARE(progress(w), 25);
        Q_EMIT history->replayed();
        w.area()->setWaitingProgress(0);
        // Two finished steps count in full, 100 + 300 = 400 of 1000, before the third has made any
        // progress.
        QCOMPARE(progress(w), 40);
        Q_EMIT history->replayFinished();
        QVERIFY(!w.waiting->isActive());
        // Outside a replay the value is shown as it is.
        w.area()->setWaitingProgress(70);
        QCOMPARE(progress(w), 70);
        // A replay of no measured time still counts.
        Q_EMIT history->replayStarted(0, {0});
        w.area()->setWaitingProgress(50);
        // With a total of 0 there is nothing to take a share of, so the bar stays at 0 even
        // halfway through the step.
        QCOMPARE(progress(w), 0);
        Q_EMIT history->replayFinished();
    }

    void failedReplayIsToldAndTheOverlayGoes()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        TestMode *mode = w.mode(0);
        HistoryManager *history = w.area()->historyManager();
        // Cheap edits: the history frees the snapshots it can replay quickly.
        for (int delta : {1, 2, 4, 8})
            mode->run(delta, 0);
        w.area()->undo();
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        // Red ran 1, 2, 4, 8, 16 over the four edits, so one undo gives 8. It is the state after
        // "Add 4".
        QCOMPARE(red(w.area()->imageItem()->qImage()), 8);
        QVERIFY(history->entry(1).image.isNull());

        // Set only now, so that the first undo could still replay. The next one aims at red 4 and
        // has to start from the opened picture, as entry 1 has no snapshot; the first step to fail
        // is thus "Add 1".
        mode->failReplays = true;
        w.area()->undo();
        QVERIFY(toastShows("\"Add 1\" could not be recomputed, so the photo stays as it was."));
        QVERIFY(LvTest::waitFor([&] { return !w.waiting->isActive(); }));
        QCOMPARE(red(w.area()->imageItem()->qImage()), 8);
        // The position does not move on failure: three edits still lie behind the shown picture.
        QCOMPARE(history->undoCount(), 3);
    }

    void closingAsksOnlyAfterStrokesAreApplied()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        w.open(picture(1));
        // False means there is nothing to ask about. The strokes are applied even then, since they
        // could be the change that calls for the question.
        QVERIFY(!w.area()->prepareClose());
        QCOMPARE(layers.brush->applies, 1);
        w.mode(0)->run(5, 0);
        QVERIFY(w.area()->prepareClose());
    }

    void textObjectsGetTheFileTagsOfWhatOpens()
    {
        ModeSlots modes;
        Layers layers;
        Window w;
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        // The file has to be on disk although the picture is passed along: the time tag is "valid"
        // only for a picture with a file.
        QVERIFY(picture(1).save(dir + "/tagged.png"));
        w.area()->loadImage(dir, "tagged.png", IMG::Image(picture(1)));
        QCOMPARE(layers.objects->tagMap.value("name"), QStringLiteral("tagged.png"));
        QCOMPARE(layers.objects->tagMap.value("time"), QStringLiteral("valid"));
        w.area()->unloadImage();
        // An empty tag and a missing one both pass here.
        QCOMPARE(layers.objects->tagMap.value("name"), QString());
    }

    void informationFollowsThePicture()
    {
        ModeSlots modes;
        ViewerWidgets viewer;
        Window w;
        QVERIFY(w.area()->bottomFrame()->findChild<QAction *>("showInfoAction"));
        // Enabled while the tab shows.
        QVERIFY(viewer.info->enabled);
        w.open(picture(1));
        QCOMPARE(viewer.info->files.last().imageSize(), QSize(400, 300));
        QCOMPARE(viewer.info->suffix, QString());
        w.area()->toggleInfo();
        QCOMPARE(viewer.info->toggles, 1);
        w.area()->unloadImage();
        // Exactly one clear, from the unload; opening the picture caused none.
        QCOMPARE(viewer.info->clears, 1);
        w.tab->hide();
        QVERIFY(!viewer.info->enabled);
    }

    void taskIndicatorSpinsAcrossShortGaps()
    {
        ModeSlots modes;
        Window w;
        auto *indicator = w.area()->findChild<QLabel *>("taskIndicator");
        // A movie whose data cannot be read leaves the label blank even while it counts as
        // visible.
        QVERIFY(indicator->movie() && indicator->movie()->isValid());
        QVERIFY(!indicator->size().isEmpty());
        auto report = [&](bool running) { w.area()->onPropertyWidgetTaskChanged(running); };
        report(true);
        QVERIFY(indicator->isVisible());
        report(false);
        report(true);
        // Gives a hide left over from the short gap time to strike; the second report has to have
        // called it off.
        QTest::qWait(30);
        QVERIFY(indicator->isVisible());
        report(false);
        QVERIFY(LvTest::waitFor([&] { return !indicator->isVisible(); }));
        w.area()->setTaskProgressEnabled(false);
        report(true);
        // With the progress switched off a running task is ignored, so the label stays hidden.
        QVERIFY(!indicator->isVisible());
    }
};

// The include of the .moc file below has to stay, because the class with Q_OBJECT is declared in a
// .cpp file.
LV_TEST_CLASS(TstEditorArea)
#include "tst_editorarea.moc"
