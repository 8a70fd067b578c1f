// The curve editor driven as a user drives it: presses, drags and hovers on the
// plot, the delete keys, undo and redo, curve files dropped and chosen in the load
// and save dialogs. The widget's contents are 280 x 280 without margins, so the plot
// is 256 x 256 at (12, 12) and a plot pixel is one level.
#include "LvTest.h"
#include "TestModal.h"

#include "CoFileChooser.h"
#include "CoStandardPaths.h"
#include "Curve.h"
#include "EditorCurveFrame.h"
#include "SaveUtils.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace CurveFrameTest {

using Points = QMap<int, int>;

// The frame as the tests use it: shown and active, so that its keys arrive.
struct Plot
{
    // The sizes make the numbers in the tests readable: 280 less 12 on each side leaves 256, one
    // pixel for each level. Only the test that uses the keys checks active, since the mouse events
    // are sent straight to the widget and need no focus.
    Plot()
    {
        frame.setContentsMargins(0, 0, 0, 0);
        frame.resize(280, 280);
        frame.show();
        frame.activateWindow();
        active = QTest::qWaitForWindowActive(&frame);
    }
    // The two dialog handlers are static, and the tests' lambdas hold references to local
    // variables. Removing them here also covers a test that a failed check ends early, so no later
    // test can call into variables that are gone.
    ~Plot()
    {
        CoFileChooser::setHandlerForTesting(nullptr);
        SaveUtils::setSaveDialogForTesting(nullptr);
    }

    // Plot pixel (x, y) in widget coordinates.
    static QPoint at(int x, int y) { return QPoint(12 + x, 12 + y); }
    // Sends one left-button or move event and returns after the frame has handled it, so a test
    // can check the result on the next line. The buttons held down are what tells a drag from a
    // hover: move() passes the left button, hover() none.
    void send(QEvent::Type type, int x, int y, Qt::MouseButtons buttons)
    {
        const QPoint pos = at(x, y);
        // Qt names the button that caused the event only for presses and releases; a move has
        // none, even while a button is held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, frame.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &event);
    }
    void press(int x, int y) { send(QEvent::MouseButtonPress, x, y, Qt::LeftButton); }
    void move(int x, int y) { send(QEvent::MouseMove, x, y, Qt::LeftButton); }
    void hover(int x, int y) { send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void release(int x, int y) { send(QEvent::MouseButtonRelease, x, y, Qt::NoButton); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // Adds each (level, level) point by a click on the identity diagonal.
    void addDiagonal(const QList<int> &levels)
    {
        // Rows count downwards, so level v lies on row 256 - v: level 64 is on row 192. Each click
        // adds one undo step, which the expected counts in the tests include.
        for (int level : levels)
            click(level, 256 - level);
    }
    // A copy of a channel's points, the shown channel's when none is given. Being a copy, it can
    // be kept and compared after later edits.
    Points points(int channel = -1) const
    {
        return frame.curve().channel(channel < 0 ? frame.channel() : channel)->points;
    }

    EditorCurveFrame frame;
    bool active = false;
};

// A curve file with the red channel {0 -> 0, 100 -> 160, 255 -> 255} and the blue
// channel {0 -> 40, 255 -> 255}; composite and green stay the identity.
QString writeGoodCurve(const QString &path)
{
    // A new curve has the points 0 and 255 in each channel. Inserting 100 therefore adds a third
    // point to red, while inserting 0 in blue replaces the first one. An empty result means that
    // the file could not be written, and callers check for it.
    Curve curve;
    curve.channel(1)->points.insert(100, 160);
    curve.channel(3)->points.insert(0, 40);
    return curve.toAcvFile(path) ? path : QString();
}

// The first 30 bytes of a good file: the curve count promises four curves.
QString writeTruncatedCurve(const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    Curve curve;
    curve.channel(1)->points.insert(100, 160);
    return LvTest::writeFile(path, curve.toAcvData().left(30)) ? path : QString();
}

// Drags urls over the plot and drops them; whether the drag was accepted.
bool dropUrls(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event can only be the widget's doing. A refused drag gets
    // no drop afterwards, just as Qt would not deliver one.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return true;
}

// Waits, since the message may appear some time after the call that causes it. The toast may not
// exist yet, so the pointer is tested before use on each try.
bool toastSays(const QString &text)
{
    return LvTest::waitFor([&] { return toast() && toast()->isVisible() && toast()->currentText() == text; });
}

// The arguments of curveStateChanged in their order: channel, undo steps, redo steps, whether the
// channel can be reset. A signal spy records arguments as such a list, so the two compare
// directly.
QVariantList state(int channel, int undo, int redo, bool canReset)
{
    return {channel, undo, redo, canReset};
}

} // namespace CurveFrameTest

using namespace CurveFrameTest;

// Each test builds its own Plot and so starts with an unchanged curve and empty histories. The
// signal spies are mostly created after the setup, to count only what the tested step emits.
class TstCurveFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The texts the user is told, a failed save's among them.
        QVERIFY(LvTest::loadTexts());
    }

    void cleanup()
    {
        // The toast outlives the frame of a test. If it stayed visible, the next test could take
        // an old message with the same text for its own.
        if (toast())
            toast()->hide();
    }

    void pressOnEmptySpotReplacesThatLevel()
    {
        Plot plot;
        QCOMPARE(plot.frame.minimumSize(), QSize(280, 280));
        Curve start;
        start.channel(0)->points.insert(128, 128);
        // Set before the spies exist; an edit by mouse here would add an undo step and upset the
        // counts below.
        plot.frame.setCurve(start);
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        // 72 pixels above the point at 128: too far to grab it, so the level moves.
        plot.press(128, 56);
        // Row 56 is level 256 - 56 = 200. A level holds one point only, so a press in the column
        // of the point at 128 gives that point a new value and adds none.
        QCOMPARE(plot.points(), (Points{{0, 0}, {128, 200}, {255, 255}}));
        // The curve changes at the press, while the state follows at the release. A whole press,
        // drag and release is thus a single undo step.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states.count(), 0);
        plot.release(128, 56);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.first(), state(0, 1, 0, true));
        QVERIFY(plot.frame.isModified());
    }

    void dragStopsAtNeighboursAndPlotEdges_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<Points>("expected");
        // The target is where the point is dragged to, not the pointer. Points never share a level
        // or change places: next to the neighbour at 128 the point stops at 127, and next to the
        // first point at 1. Row 192 gives it the value 256 - 192 = 64.
        QTest::newRow("right past the neighbour")
            << QPoint(200, 192) << Points{{0, 0}, {127, 64}, {128, 128}, {255, 255}};
        QTest::newRow("left onto the first point")
            << QPoint(-40, 192) << Points{{0, 0}, {1, 64}, {128, 128}, {255, 255}};
        // Row -30 would be level 286 and row 300 level -44; values stop at 255 and 0 while the
        // point keeps its level of 64.
        QTest::newRow("above the plot") << QPoint(64, -30) << Points{{0, 0}, {64, 255}, {128, 128}, {255, 255}};
        QTest::newRow("below the plot") << QPoint(64, 300) << Points{{0, 0}, {64, 0}, {128, 128}, {255, 255}};
    }
    void dragStopsAtNeighboursAndPlotEdges()
    {
        QFETCH(QPoint, to);
        QFETCH(Points, expected);
        Plot plot;
        plot.addDiagonal({64, 128});
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        // Two pixels off the point still grab it; it keeps that distance sideways.
        plot.press(66, 193);
        // Grabbing alone must not move the point, although the pointer is two columns and one row
        // away from it.
        QCOMPARE(changed.count(), 0);
        plot.move((66 + to.x()) / 2, (193 + to.y()) / 2);
        // The pointer goes two columns past the target, because the sideways distance from the
        // press is kept. There is no such distance in height: the point takes the pointer's own
        // row.
        plot.move(to.x() + 2, to.y());
        QCOMPARE(plot.points(), expected);
        // The exact number depends on the row. Dragging right, the halfway move to x = 133 already
        // stops the point at (127, 64), so the last move has nothing left to change.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(states.count(), 0);
        plot.release(to.x() + 2, to.y());
        QCOMPARE(states.count(), 1);
        // Two clicks set up the points and the drag adds one step, however many moves it had: 3 in
        // all.
        QCOMPARE(states.first(), state(0, 3, 0, true));
        // The highlighted point is given by its level and not by its index. The points are sorted
        // by level, so the dragged one is second, after the point at 0.
        QCOMPARE(plot.frame.highlightedPoint(), expected.keys().at(1));
    }

    void pressAndReleaseWithoutMotionRecordsNothing()
    {
        Plot plot;
        plot.addDiagonal({64});
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        // Both clicks hit existing points exactly: (64, 64) on row 192 and the first point on row
        // 256. A step recorded here would make the next undo appear to do nothing.
        plot.click(64, 192);
        plot.click(0, 256);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 0);
        QCOMPARE(plot.points(), (Points{{0, 0}, {64, 64}, {255, 255}}));
    }

    void deleteKeyRemovesOnlyMiddlePoints_data()
    {
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QPoint>("hovered");
        QTest::addColumn<int>("key");
        QTest::addColumn<Points>("expected");
        // The first and last points cannot be deleted, even when highlighted. The hover places are
        // the rows of the points, such as row 1 for level 255. In the last row the pointer is two
        // pixels off in both directions and still finds the point at 128.
        QTest::newRow("two points") << QList<int>{} << QPoint(0, 256) << int(Qt::Key_Delete)
                                    << Points{{0, 0}, {255, 255}};
        QTest::newRow("end point") << QList<int>{64} << QPoint(255, 1) << int(Qt::Key_Delete)
                                   << Points{{0, 0}, {64, 64}, {255, 255}};
        QTest::newRow("middle point, delete") << QList<int>{64, 128} << QPoint(64, 192) << int(Qt::Key_Delete)
                                              << Points{{0, 0}, {128, 128}, {255, 255}};
        QTest::newRow("middle point, backspace") << QList<int>{64, 128} << QPoint(130, 126)
                                                 << int(Qt::Key_Backspace) << Points{{0, 0}, {64, 64}, {255, 255}};
    }
    void deleteKeyRemovesOnlyMiddlePoints()
    {
        QFETCH(QList<int>, added);
        QFETCH(QPoint, hovered);
        QFETCH(int, key);
        QFETCH(Points, expected);
        Plot plot;
        // Keys sent to a window that is not active might not arrive; without this check the rows
        // that expect no change would pass for the wrong reason.
        QVERIFY(plot.active);
        plot.addDiagonal(added);
        // The last click's grab offset rides along with hovering: move away and back.
        plot.hover(200, 20);
        plot.hover(hovered.x(), hovered.y());
        // Level 0 is a valid highlight, the first point; a negative number means that there is
        // none.
        QVERIFY(plot.frame.highlightedPoint() >= 0);
        const Points before = plot.points();
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        QTest::keyClick(&plot.frame, Qt::Key(key));
        QCOMPARE(plot.points(), expected);
        const bool removed = expected != before;
        QCOMPARE(changed.count(), removed ? 1 : 0);
        QCOMPARE(states.count(), removed ? 1 : 0);
        // A removed point must not stay highlighted, or the next key press would refer to a level
        // without a point. A key that removes nothing leaves the highlight alone.
        QCOMPARE(plot.frame.highlightedPoint() < 0, removed);
        if (removed) {
            plot.frame.undo();
            QCOMPARE(plot.points(), before);
        }
    }

    void historiesPerChannel()
    {
        Plot plot;
        plot.addDiagonal({64});
        // Row 56 again gives the value 200, so the composite now has two steps: (64, 64) and (128,
        // 200).
        plot.click(128, 56);
        const Points twoSteps{{0, 0}, {64, 64}, {128, 200}, {255, 255}};
        QCOMPARE(plot.points(), twoSteps);

        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        // With nothing to redo the call has to be silent. The same holds for the undo on the
        // untouched red channel further down.
        plot.frame.redo();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 0);

        // Red has its own history.
        plot.frame.setChannel(1);
        // Changing the channel reports that channel's own counts but is no change of the curve.
        // Taking the entry out of the spy leaves it empty for the checks that follow.
        QCOMPARE(states.takeLast(), state(1, 0, 0, false));
        plot.frame.undo();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 0);
        plot.click(200, 156);
        QCOMPARE(plot.points(1), (Points{{0, 0}, {200, 100}, {255, 255}}));
        QCOMPARE(states.takeLast(), state(1, 1, 0, true));

        plot.frame.setChannel(0);
        QCOMPARE(states.takeLast(), state(0, 2, 0, true));
        changed.clear();
        plot.frame.undo();
        QCOMPARE(plot.points(), (Points{{0, 0}, {64, 64}, {255, 255}}));
        // One step has moved from undo to redo; the two counts add up to 2 until a new edit is
        // made.
        QCOMPARE(states.takeLast(), state(0, 1, 1, true));
        QCOMPARE(changed.count(), 1);
        plot.frame.redo();
        QCOMPARE(plot.points(), twoSteps);
        plot.frame.undo();
        // A new edit drops the step that could have been redone.
        plot.click(32, 256);
        // The click on row 256 added the point (32, 0), 32 columns away from the first point and
        // so too far to grab it. It takes the place of the undone step: two steps back and none
        // forward.
        QCOMPARE(states.takeLast(), state(0, 2, 0, true));
        plot.frame.undo();
        plot.frame.undo();
        QCOMPARE(plot.points(), (Points{{0, 0}, {255, 255}}));
        // Back at the identity there is nothing to reset, though both steps can still be redone.
        // Whether a reset is possible depends on the points and not on the history.
        QCOMPARE(states.takeLast(), state(0, 0, 2, false));
        // Red kept its edit through all of it.
        QCOMPARE(plot.points(1), (Points{{0, 0}, {200, 100}, {255, 255}}));

        // Reset is one more step; clear forgets everything and says so once.
        plot.frame.setChannel(1);
        // Red had one step, so the reset makes two, and it can be undone like any other edit.
        plot.frame.reset();
        QCOMPARE(plot.points(1), (Points{{0, 0}, {255, 255}}));
        QCOMPARE(states.takeLast(), state(1, 2, 0, false));
        // Brings back red's edit, so that the clear below has a changed curve and a history to
        // drop.
        plot.frame.undo();
        QVERIFY(plot.frame.isModified());
        changed.clear();
        states.clear();
        plot.frame.clear();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 1);
        // The frame was showing red; clear also goes back to the composite, and the state it
        // reports is that of channel 0.
        QCOMPARE(states.first(), state(0, 0, 0, false));
        QVERIFY(!plot.frame.isModified());
        plot.frame.setChannel(1);
        QCOMPARE(states.takeLast(), state(1, 0, 0, false));
    }

    void setCurveIsSilentAndFeedsTheTable()
    {
        Plot plot;
        Curve curve;
        curve.channel(0)->points = {{0, 255}, {255, 0}};
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        plot.frame.setCurve(curve);
        // The caller already knows the curve it passes in. A signal here could send the caller
        // round in a loop if it answers a change by setting the curve.
        QCOMPARE(changed.count() + states.count(), 0);
        QCOMPARE(plot.frame.curve(), curve);
        QVERIFY(plot.frame.isModified());
        // An inverting composite curve: black becomes white in every table.
        const Lut lut = plot.frame.lut();
        // Only the composite was changed, yet the other tables follow it, since it applies on top
        // of each colour's own curve.
        QCOMPARE(int(lut.table(0)[0]), 255);
        QCOMPARE(int(lut.table(2)[255]), 0);
    }

    void droppedFiles()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString good = writeGoodCurve(dir + "/good.acv");
        const QString upper = writeGoodCurve(dir + "/x.ACV");
        const QString cut = writeTruncatedCurve(dir, "cut.acv");
        QVERIFY(!good.isEmpty() && !upper.isEmpty() && !cut.isEmpty());

        Plot plot;
        plot.addDiagonal({64});
        plot.click(200, 56);
        // Two steps lie behind this curve. It is kept as a copy to show below that refused and
        // unreadable files leave it alone.
        const Curve edited = plot.frame.curve();
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);

        // The suffix is compared as it is written.
        QVERIFY(!dropUrls(&plot.frame, {QUrl::fromLocalFile(upper)}));
        QCOMPARE(plot.frame.curve(), edited);

        // A file that cannot be read changes nothing, histories included.
        QVERIFY(dropUrls(&plot.frame, {QUrl::fromLocalFile(cut), QUrl::fromLocalFile(good)}));
        QVERIFY(toastSays(QObject::tr("msg/failedtoload")));
        QCOMPARE(plot.frame.curve(), edited);
        QCOMPARE(changed.count() + states.count(), 0);
        // Going one step back and forward again proves that the failed load kept the history;
        // comparing the curve alone would not show it.
        plot.frame.undo();
        QCOMPARE(plot.points(), (Points{{0, 0}, {64, 64}, {255, 255}}));
        plot.frame.redo();
        changed.clear();
        states.clear();

        // Of two curve files only the first one counts.
        QVERIFY(dropUrls(&plot.frame, {QUrl::fromLocalFile(upper), QUrl::fromLocalFile(good),
                                       QUrl::fromLocalFile(cut)}));
        Curve expected;
        expected.channel(1)->points.insert(100, 160);
        expected.channel(3)->points.insert(0, 40);
        QCOMPARE(plot.frame.curve(), expected);
        QCOMPARE(changed.count(), 1);
        // The loaded composite is the identity, so there is nothing to reset, and the two steps
        // made by hand are gone.
        QCOMPARE(states.takeLast(), state(0, 0, 0, false));
        // Each loaded channel can go back to the identity and forward again; the
        // composite lost its steps.
        const QList<QVariantList> after{state(0, 0, 0, false), state(1, 1, 0, true), state(2, 0, 0, false),
                                        state(3, 1, 0, true)};
        for (int c = 0; c < 4; ++c) {
            plot.frame.setChannel(c);
            QCOMPARE(states.takeLast(), after.at(c));
        }
        plot.frame.setChannel(1);
        plot.frame.undo();
        QCOMPARE(plot.points(1), (Points{{0, 0}, {255, 255}}));
        plot.frame.redo();
        QCOMPARE(plot.points(1), (Points{{0, 0}, {100, 160}, {255, 255}}));
    }

    void loadAndSaveThroughTheDialogs()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString good = writeGoodCurve(dir + "/good.acv");
        const QString cut = writeTruncatedCurve(dir, "cut.acv");
        QVERIFY(!good.isEmpty() && !cut.isEmpty());
        Plot plot;
        plot.addDiagonal({64});
        const Curve edited = plot.frame.curve();

        QStringList asked;
        QString answer;
        // Stands in for the open dialog: it notes what was asked and returns the answer of the
        // moment. The answer is captured by reference, so assigning to it later changes what the
        // next call gets. Until then it is unset, which counts as cancelled.
        CoFileChooser::setHandlerForTesting([&](CoFileChooser::Request &request) {
            asked << QStringLiteral("%1 %2 %3").arg(request.save ? "save" : "open", request.folder, request.filter);
            return answer;
        });
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);

        // Cancelled: nothing happens, the dialog opened in the pictures folder.
        plot.frame.loadCurve();
        const QString pictures = "open " + CoStandardPaths::pictures() + " Curves (*.acv)";
        QCOMPARE(asked.takeFirst(), pictures);
        QCOMPARE(changed.count(), 0);

        // Not a curve file: the edited curve, the plot and the histories stay.
        answer = cut;
        plot.frame.loadCurve();
        QVERIFY(toastSays(QObject::tr("msg/failedtoload")));
        QCOMPARE(plot.frame.curve(), edited);
        QCOMPARE(changed.count() + states.count(), 0);
        // The dialog opened in the pictures folder once more, since the cancelled call had chosen
        // no folder.
        QCOMPARE(asked.takeFirst(), pictures);

        answer = good;
        plot.frame.loadCurve();
        // The folder now comes from the call before, although its file could not be read: the
        // folder is remembered for a choice that fails to load as well.
        QCOMPARE(asked.takeFirst(), "open " + dir + " Curves (*.acv)");
        QCOMPARE(plot.frame.curve().channel(1)->points, (Points{{0, 0}, {100, 160}, {255, 255}}));
        QCOMPARE(changed.count(), 1);
        // Loading leaves the histories as they were: the composite's step is still there.
        QCOMPARE(states.takeLast(), state(0, 1, 0, false));

        // Saving goes through the save step's dialog, proposed in the last folder.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            asked << QStringLiteral("save %1 %2 %3").arg(request.path, request.filter, request.defaultSuffix);
            return answer;
        });
        answer = dir + "/saved.acv";
        plot.frame.saveCurve();
        QCOMPARE(asked.takeFirst(), "save " + dir + " Curves (*.acv) acv");
        QVERIFY(toastSays(QObject::tr("msg/saved")));
        Curve back;
        // Reading the file back shows that it holds all four channels and not only that something
        // was written.
        QVERIFY(back.fromAcvFile(answer));
        QCOMPARE(back, plot.frame.curve());
        answer = dir + "/no such folder/saved.acv";
        plot.frame.saveCurve();
        // The message names the file without its folder and gives the reason, so both parts have
        // to be filled in.
        QVERIFY(toastSays(QObject::tr("error/notsaved").arg("saved.acv", QObject::tr("error/nofolder"))));
    }

    void tooSmallForAPlot()
    {
        Plot plot;
        // The minimum size of 280 x 280 has to go first, otherwise the resize would be held at it.
        // At 24 pixels wide, the 12 on each side leave a plot of no width, where turning a
        // position into a level could divide by zero.
        plot.frame.setMinimumSize(0, 0);
        plot.frame.resize(24, 30);
        QSignalSpy changed(&plot.frame, &EditorCurveFrame::curveChanged);
        QSignalSpy states(&plot.frame, &EditorCurveFrame::curveStateChanged);
        for (const QPoint &p : {QPoint(-12, -12), QPoint(0, 0), QPoint(5, 3)}) {
            // The places are relative to the plot: (-12, -12) is the widget's own corner and (5,
            // 3) is widget pixel (17, 15). Each gets the full round of press, drag, release and
            // hover, none of which may add a point.
            plot.press(p.x(), p.y());
            plot.move(p.x() + 1, p.y() + 1);
            plot.release(p.x() + 1, p.y() + 1);
            plot.hover(p.x(), p.y());
        }
        QCOMPARE(changed.count() + states.count(), 0);
        QVERIFY(!plot.frame.isModified());
        // Grabbing the widget makes it paint, so drawing has to cope with a plot of no width as
        // well.
        QVERIFY(!plot.frame.grab().isNull());
    }
};

LV_TEST_CLASS(TstCurveFrame)
#include "tst_curveframe.moc"
