// The brush mode in the editor tab: entering and leaving through its button and
// the dialog, comparisons, the routing of canvas events, and the history entries
// of applied strokes with their replay.
#include "BrushEditor.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorBrushCursorItem.h"
#include "EditorImageItem.h"
#include "HistoryManager.h"
#include "LvTest.h"

#include "CoSliderBox.h"
#include "EditorBottomFrame.h"
#include "EditorBrush.h"

#include <QKeyEvent>

using namespace BrushTest;

namespace {
constexpr int kModeEraserType = 5;
constexpr int kModePaintType = 3;
} // namespace

class TstBrushMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void buttonAndDialogEnterAndLeave()
    {
        BrushEditor editor;
        EditorBrushMode *mode = editor.mode();
        QVERIFY(mode);
        QVERIFY(!mode->processShortcut(QKeySequence(Qt::Key_Return)));
        mode->modeButton()->click();
        QVERIFY(editor.brushModeCurrent());
        QVERIFY(!editor.area()->imageItem()->isVisible());
        QVERIFY(editor.layer()->isVisible());
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->listFrame()->isVisible());
        QVERIFY(mode->hasPopup());
        // The checked button leads back to the basic mode.
        mode->modeButton()->click();
        QVERIFY(!editor.brushModeCurrent());
        QVERIFY(editor.area()->imageItem()->isVisible());
        QVERIFY(!editor.layer()->isVisible());
        QVERIFY(!dialog->isVisible());

        // Escape on a brush page goes back to the list; on the list it closes the
        // dialog and the editor returns to the basic mode.
        editor.enter();
        dialog->brushButton(kModePaintType)->click();
        QVERIFY(dialog->brushFrame()->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->listFrame()->isVisible());
        QVERIFY(!editor.layer()->brush());
        QVERIFY(editor.brushModeCurrent());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!editor.brushModeCurrent());
        QVERIFY(!dialog->isVisible());
    }

    void everySceneMouseEventIsTaken()
    {
        BrushEditor editor;
        editor.enter();
        QVERIFY(editor.mouse(QEvent::GraphicsSceneMouseRelease, QPoint(10, 10)));
        QVERIFY(editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(10, 10)));
        editor.layer()->setBrushType(kModePaintType);
        QVERIFY(editor.mouse(QEvent::GraphicsSceneMousePress, QPoint(10, 10)));
        QVERIFY(editor.mouse(QEvent::GraphicsSceneMouseRelease, QPoint(10, 10)));
    }

    void comparing()
    {
        BrushEditor editor;
        editor.enter();
        EditorBrushMode *mode = editor.mode();
        EditorImageItem *item = editor.area()->imageItem();
        editor.layer()->setBrushType(kModeEraserType);
        // Nothing pending: the image item shows the picture until the release.
        QVERIFY(!mode->compareImage(true, false));
        QVERIFY(item->isVisible());
        QVERIFY(!editor.layer()->isVisible());
        QVERIFY(!mode->compareImage(false, false));
        QVERIFY(!item->isVisible());
        QVERIFY(editor.layer()->isVisible());

        QVERIFY(editor.stroke({QPoint(20, 20), QPoint(80, 40)}));
        QVERIFY(mode->compareImage(true, false));
        QVERIFY(!item->isVisible());
        QVERIFY(editor.layer()->isVisible());
        // A zoom change meanwhile does not reach the layer.
        const int radius = editor.layer()->cursorItem()->brushRadius();
        editor.view()->setZoomRange(0.1, 8);
        editor.view()->setZoom(4.0);
        QCOMPARE(editor.layer()->cursorItem()->brushRadius(), radius);
        mode->compareImage(false, false);
        mode->viewZoomChanged(4.0);
        QCOMPARE(editor.layer()->cursorItem()->brushRadius(), 30 / 4);
        // Against the original the image item shows even with strokes pending.
        QVERIFY(!mode->compareImage(true, true));
        QVERIFY(item->isVisible());
        mode->compareImage(false, true);
        QVERIFY(!item->isVisible());
    }

    void appliedStrokesReplayFromTheHistory()
    {
        BrushEditor editor(EditorTest::picture(200, QSize(300, 200)));
        editor.enter();
        HistoryManager *history = editor.area()->historyManager();
        const int entries = history->entryCount();
        editor.layer()->setBrushType(kModeEraserType);
        editor.dialog()->hardnessSlider()->setValue(100);
        QVERIFY(editor.stroke({QPoint(40, 40), QPoint(200, 60)}));
        editor.dialog()->applyButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 10000));
        QCOMPARE(history->entryCount(), entries + 1);
        QVERIFY(history->entry(entries).property.actionName().endsWith(editor.layer()->brush()->name()));
        const QImage painted = editor.area()->qImage();
        QCOMPARE(qAlpha(painted.pixel(100, 50)), 0);
        QCOMPARE(qAlpha(painted.pixel(100, 150)), 255);

        editor.area()->undo();
        QVERIFY(QTest::qWaitFor([&] { return !history->isReplaying(); }, 10000));
        QCOMPARE(qAlpha(editor.area()->qImage().pixel(100, 50)), 255);
        // The redo entry's snapshot is given up; redoing replays the strokes.
        QVERIFY(history->entry(entries).image.isNull());
        editor.area()->redo();
        QVERIFY(QTest::qWaitFor([&] { return !history->isReplaying() && editor.engine()->isIdle(); }, 10000));
        QCOMPARE(editor.area()->qImage(), painted);
    }

    void leavingAppliesPendingStrokesOnce()
    {
        BrushEditor editor;
        editor.enter();
        HistoryManager *history = editor.area()->historyManager();
        const int entries = history->entryCount();
        editor.dialog()->brushButton(kModePaintType)->click();
        QVERIFY(editor.stroke({QPoint(20, 20), QPoint(60, 20)}));
        editor.area()->topFrame()->setMode(EditorTopFrame::BasicMode);
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 10000));
        QCOMPARE(history->entryCount(), entries + 1);
        // Back in the brush mode no brush is chosen any more.
        editor.enter();
        QVERIFY(editor.dialog()->listFrame()->isVisible());
        QVERIFY(!editor.layer()->brush());
    }

    // The draw brush paints a stroke's dabs on threads of its own after the release.
    // Apply clicked at once, as a quick user does, waits for them: the step holds
    // the whole stroke to its last dab, and the photo before it stays as it was.
    void applyRightAfterADrawStrokeHoldsTheWholeStroke()
    {
        constexpr int kDrawType = 1;
        BrushEditor editor(EditorTest::picture(30, QSize(3000, 2000)), QSize(1400, 900));
        editor.enter();
        HistoryManager *history = editor.area()->historyManager();
        const int entries = history->entryCount();
        QTest::mouseClick(editor.dialog()->brushButton(kDrawType), Qt::LeftButton);
        QCOMPARE(editor.layer()->brushType(), kDrawType);
        const QImage photo = editor.area()->qImage();
        const QRgb before = photo.pixel(2600, 1500);
        editor.mouse(QEvent::GraphicsSceneMousePress, QPoint(200, 300));
        for (int step = 1; step <= 40; ++step)
            editor.mouse(QEvent::GraphicsSceneMouseMove, QPoint(200 + step * 60, 300 + step * 30));
        editor.mouse(QEvent::GraphicsSceneMouseRelease, QPoint(2600, 1500));
        QVERIFY(editor.dialog()->applyButton()->isEnabled());
        QTest::mouseClick(editor.dialog()->applyButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle() && history->entryCount() == entries + 1; },
                                30000));
        QVERIFY(editor.area()->qImage().pixel(2600, 1500) != before);
        QCOMPARE(photo.pixel(2600, 1500), before);
    }

    // What goes on at once after a draw stroke whose dabs are still being drawn:
    // an undo clicked right after the release steps back over that stroke (not
    // over the step before it, with the stroke added after), and a close right
    // after the release knows the photo changed.
    void rightAfterADrawStroke_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("undo") << true;
        QTest::newRow("close") << false;
    }
    void rightAfterADrawStroke()
    {
        QFETCH(bool, undo);
        constexpr int kDrawType = 1;
        BrushEditor editor(EditorTest::picture(30, QSize(3000, 2000)), QSize(1400, 900));
        editor.enter();
        HistoryManager *history = editor.area()->historyManager();
        QTest::mouseClick(editor.dialog()->brushButton(kDrawType), Qt::LeftButton);
        auto stroke = [&](const QPoint &from, const QPoint &to) {
            editor.mouse(QEvent::GraphicsSceneMousePress, from);
            for (int step = 1; step <= 40; ++step)
                editor.mouse(QEvent::GraphicsSceneMouseMove, from + (to - from) * step / 40);
            editor.mouse(QEvent::GraphicsSceneMouseRelease, to);
        };
        // A first stroke, applied and done: the step an undo must not take back.
        stroke(QPoint(100, 1800), QPoint(1200, 1800));
        QTest::mouseClick(editor.dialog()->applyButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 30000));
        history->setSaved();
        const int entries = history->entryCount();
        const QRgb first = editor.area()->qImage().pixel(600, 1800);
        const QRgb before = editor.area()->qImage().pixel(2600, 1500);
        stroke(QPoint(200, 300), QPoint(2600, 1500));
        QVERIFY(editor.engine()->brush()->isBusy());
        if (undo) {
            auto *button = editor.area()->bottomFrame()->findChild<CoIconButton *>(QStringLiteral("undoButton"));
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return editor.engine()->isIdle() && !history->isReplaying(); }, 30000));
            QCOMPARE(history->entryCount(), entries + 1);
            QCOMPARE(history->redoCount(), 1);
            QCOMPARE(editor.area()->qImage().pixel(2600, 1500), before);
            QCOMPARE(editor.area()->qImage().pixel(600, 1800), first);
        } else {
            QVERIFY(editor.area()->prepareClose());
            QCOMPARE(history->entryCount(), entries + 1);
            QVERIFY(editor.area()->qImage().pixel(2600, 1500) != before);
        }
    }
};

LV_TEST_CLASS(TstBrushMode)
#include "tst_brushmode.moc"
