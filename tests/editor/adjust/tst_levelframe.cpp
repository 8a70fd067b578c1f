// The levels editor driven as a user drives it: presses and drags on its two tracks,
// its spin boxes, undo and redo, and a level restored by its host. A track pixel x
// stands for level (x - 8) * 255 / 256.
#include "LvTest.h"

#include "EditorLevelFrame.h"
#include "Histogram.h"
#include "HistogramFrame.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>

#include <cmath>

namespace LevelFrameTest {

// A shown levels frame with the mouse input a user would give it. Tests read the result twice,
// from the model through channel() and from the controls through boxes(), because the two could
// drift apart.
struct Levels
{
    // Showing lays the widgets out, which the fixed track pixels used in the tests depend on.
    Levels() { frame.show(); }

    void send(EditorLevelFrame_Slider *slider, QEvent::Type type, int x, Qt::MouseButtons buttons)
    {
        // The height on the track is the same for every event; the tests vary x alone.
        const QPoint pos(x, 10);
        // A move reports no button of its own; the held one travels in buttons.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, slider->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }
    // Presses at x, moves through each of moves while held, releases at the last.
    void drag(EditorLevelFrame_Slider *slider, int x, const QList<int> &moves)
    {
        send(slider, QEvent::MouseButtonPress, x, Qt::LeftButton);
        for (int to : moves)
            send(slider, QEvent::MouseMove, to, Qt::LeftButton);
        // With an empty list, press and release fall on the same pixel, which makes drag() a plain
        // click.
        send(slider, QEvent::MouseButtonRelease, moves.isEmpty() ? x : moves.last(), Qt::NoButton);
    }
    // The track pixel of a level, as the handles are drawn.
    static int pixel(float level) { return 8 + int(level / 255.0f * 256.0f); }

    // Returns a copy of the current channel, so a value read before a drag keeps its numbers
    // afterwards.
    Level::Channel channel() const { return *frame.level().channel(frame.channel()); }
    // Same order as valuesOf(): input low, gamma, input high, output low, output high. The
    // expected lists in the tests follow it too.
    QList<double> boxes() const
    {
        return {double(frame.inputLowSpinBox()->value()), frame.gammaSpinBox()->value(),
                double(frame.inputHighSpinBox()->value()), double(frame.outputLowSpinBox()->value()),
                double(frame.outputHighSpinBox()->value())};
    }

    EditorLevelFrame frame;
};

// The arguments of levelStateChanged in order: channel, steps to undo, steps to redo, and whether
// a reset would change anything. The list compares directly with an entry of a QSignalSpy.
QVariantList levelState(int channel, int undo, int redo, bool canReset)
{
    return {channel, undo, redo, canReset};
}

// The five values as the spin boxes show them: the gamma to two decimals.
QList<double> valuesOf(const Level::Channel &c)
{
    // A float 0.66 widened to double is 0.66000003 and would not equal the literal 0.66. Times
    // 100, rounded and divided by 100 it does.
    return {double(c.inputLow()), std::round(double(c.gamma()) * 100.0) / 100.0, double(c.inputHigh()),
            double(c.outputLow()), double(c.outputHigh())};
}

} // namespace LevelFrameTest

using namespace LevelFrameTest;

class TstLevelFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressBesideTheBlackPointJumpsThere()
    {
        Levels l;
        l.frame.inputLowSpinBox()->setValue(50);
        QCOMPARE(l.channel().inputLow(), 50.0f);
        // The spies are made after the box was set to 50, so that edit is not in their counts.
        QSignalSpy changed(&l.frame, &EditorLevelFrame::levelChanged);
        QSignalSpy states(&l.frame, &EditorLevelFrame::levelStateChanged);
        l.send(l.frame.inputSlider(), QEvent::MouseButtonPress, 28, Qt::LeftButton);
        // 19.92 on the track, shown and written back as 19.
        QCOMPARE(l.channel().inputLow(), 19.0f);
        QCOMPARE(l.frame.inputLowSpinBox()->value(), 19);
        QCOMPARE(l.frame.histogramFrame()->histogramWidget()->lowLevelLine(), 19);
        // One press moves the handle, the box and the histogram line, yet reports one change:
        // writing the value back into the box must not report another.
        QCOMPARE(changed.count(), 1);
        // A press changes the level at once, but the undo step is recorded on release.
        QCOMPARE(states.count(), 0);
        l.send(l.frame.inputSlider(), QEvent::MouseButtonRelease, 28, Qt::NoButton);
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.first(), levelState(0, 1, 0, true));
        QVERIFY(l.frame.isModified());
        // Only the input track picks a handle by region.
        changed.clear();
        // Pixel 130 is level 121.5, far from both output handles at pixels 8 and 264. The press
        // takes neither, so the moves that follow have nothing to drag.
        l.drag(l.frame.outputSlider(), 130, {140, 150});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(l.channel().outputLow(), 0.0f);
        QCOMPARE(l.channel().outputHigh(), 255.0f);
    }

    void gammaHandle()
    {
        Levels l;
        QSignalSpy changed(&l.frame, &EditorLevelFrame::levelChanged);
        // The gamma handle starts at pixel 8 + 128 = 136, the middle of the open range.
        l.drag(l.frame.inputSlider(), Levels::pixel(127.5f), {150, 159});
        QCOMPARE(l.channel().gamma(), 0.66f);
        QCOMPARE(l.frame.gammaSpinBox()->value(), 0.66);
        // Pixel 159 stands for level 150.41. The gamma is rounded to 0.66, and the handle's
        // position is worked out from that rounded gamma, which gives 150.51.
        QVERIFY(qAbs(l.channel().gammaLinear() - 150.51f) < 0.01f);
        QVERIFY(changed.count() >= 1);

        // A press between the points moves the gamma handle there.
        l.drag(l.frame.inputSlider(), 100, {});
        // Pixel 100 is level 91.6, left of the middle, and left means a gamma above 1. The drag to
        // the right before gave one below 1.
        QVERIFY(l.channel().gamma() > 1.0f);
        QCOMPARE(l.channel().gamma(), std::round(l.channel().gamma() * 100.0f) / 100.0f);

        // With the input range closed the gamma stays whatever is dragged.
        l.frame.gammaSpinBox()->setValue(1.5);
        l.frame.inputHighSpinBox()->setValue(100);
        // With both points at 100 there is no span between them in which a gamma handle could have
        // a position.
        l.frame.inputLowSpinBox()->setValue(100);
        QCOMPARE(l.channel().inputLow(), l.channel().inputHigh());
        // Pixel 108 is level 100. The drag goes left, then right, then back, so either direction
        // would show up as a changed gamma.
        l.drag(l.frame.inputSlider(), Levels::pixel(100), {60, 200, 108});
        QCOMPARE(l.channel().gamma(), 1.5f);
    }

    void handlesKeepTheirOrder_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("boxValue");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<double>>("expected");
        // Boxes: 0 input low, 2 input high, 3 output low, 4 output high.
        QTest::newRow("black point past the white point")
            << true << 2 << 100 << Levels::pixel(0) << 240 << QList<double>{100, 1, 100, 0, 255};
        // The white handle is dragged to pixel 20, level 11.95, but stops at the black point's 50.
        // The row before is the mirror case: black is dragged to level 231 and stops at 100.
        QTest::newRow("white point past the black point")
            << true << 0 << 50 << Levels::pixel(255) << 20 << QList<double>{50, 1, 50, 0, 255};
        // Output handles do not stop each other. Pixel 208 is level 199.2, stored as 199, although
        // output white is at 100.
        QTest::newRow("output black above output white")
            << false << 4 << 100 << Levels::pixel(0) << 208 << QList<double>{0, 1, 255, 199, 100};
        // Pixel 28 is level 19.92, stored as 19, below the output black of 200.
        QTest::newRow("output white below output black")
            << false << 3 << 200 << Levels::pixel(255) << 28 << QList<double>{0, 1, 255, 200, 19};
    }
    void handlesKeepTheirOrder()
    {
        QFETCH(bool, input);
        QFETCH(int, box);
        QFETCH(int, boxValue);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<double>, expected);
        Levels l;
        // The index is the position in the value list. Entry 1 is null because the gamma box is a
        // QDoubleSpinBox; a row must not use 1.
        QSpinBox *const boxes[] = {l.frame.inputLowSpinBox(), nullptr, l.frame.inputHighSpinBox(),
                                   l.frame.outputLowSpinBox(), l.frame.outputHighSpinBox()};
        boxes[box]->setValue(boxValue);
        // The halfway move matters for the input track: from 8 to 240 it goes through 124, level
        // 115.5, which already lies past the limit of 100.
        l.drag(input ? l.frame.inputSlider() : l.frame.outputSlider(), from, {(from + to) / 2, to});
        QCOMPARE(valuesOf(l.channel()), expected);
        QCOMPARE(l.boxes(), expected);
    }

    void outputBoxesMayCross()
    {
        Levels l;
        QSignalSpy states(&l.frame, &EditorLevelFrame::levelStateChanged);
        l.frame.outputHighSpinBox()->setValue(30);
        // Set after the high box, so this edit takes the low value above the high one, and neither
        // box pulls the other along.
        l.frame.outputLowSpinBox()->setValue(220);
        QCOMPARE(valuesOf(l.channel()), (QList<double>{0, 1, 255, 220, 30}));
        // Box edits record no step of their own.
        QCOMPARE(states.count(), 0);
        // An inverting table.
        QVERIFY(l.frame.lut().table(0)[0] > l.frame.lut().table(0)[255]);
    }

    void pressAndReleaseOnAHandleRecordsNothing()
    {
        Levels l;
        QSignalSpy changed(&l.frame, &EditorLevelFrame::levelChanged);
        QSignalSpy states(&l.frame, &EditorLevelFrame::levelStateChanged);
        // The presses land 3 pixels beside the handle's centre, at 11, 139 and 267. A press that
        // takes a handle must not shift it to the pointer; only movement does.
        for (float level : {0.0f, 127.5f, 255.0f})
            l.drag(l.frame.inputSlider(), Levels::pixel(level) + 3, {});
        l.drag(l.frame.outputSlider(), Levels::pixel(255) - 4, {});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 0);
        QVERIFY(!l.frame.isModified());
    }

    void historiesPerChannel()
    {
        Levels l;
        QSignalSpy states(&l.frame, &EditorLevelFrame::levelStateChanged);
        QSignalSpy changed(&l.frame, &EditorLevelFrame::levelChanged);
        l.frame.undo();
        l.frame.redo();
        // With no steps recorded, undo and redo are silent and send neither signal.
        QCOMPARE(states.count() + changed.count(), 0);

        l.drag(l.frame.inputSlider(), 28, {48});
        // takeLast() removes the entry it reads, so the next check cannot be met by an old signal.
        QCOMPARE(states.takeLast(), levelState(0, 1, 0, true));
        const QList<double> first = valuesOf(l.channel());
        l.drag(l.frame.outputSlider(), Levels::pixel(255), {200});
        QCOMPARE(states.takeLast(), levelState(0, 2, 0, true));
        const QList<double> second = valuesOf(l.channel());

        // Green has its own history.
        l.frame.setChannel(2);
        // Choosing a channel reports that channel's own counts. The two steps made on channel 0 do
        // not appear here.
        QCOMPARE(states.takeLast(), levelState(2, 0, 0, false));
        QCOMPARE(l.boxes(), (QList<double>{0, 1, 255, 0, 255}));
        l.drag(l.frame.inputSlider(), Levels::pixel(255), {150});
        QCOMPARE(states.takeLast(), levelState(2, 1, 0, true));

        l.frame.setChannel(0);
        // Back on channel 0 the boxes show its values again; the edit on channel 2 has not touched
        // them.
        QCOMPARE(l.boxes(), second);
        changed.clear();
        l.frame.undo();
        QCOMPARE(valuesOf(l.channel()), first);
        QCOMPARE(l.boxes(), first);
        QVERIFY(changed.count() >= 1);
        // One of the two steps has moved from the undo side to the redo side.
        QCOMPARE(states.takeLast(), levelState(0, 1, 1, true));
        l.frame.redo();
        QCOMPARE(valuesOf(l.channel()), second);
        l.frame.undo();
        // A new step drops the one that could have been redone.
        l.drag(l.frame.inputSlider(), Levels::pixel(255), {240});
        QCOMPARE(states.takeLast(), levelState(0, 2, 0, true));

        // Reset is one more step; box edits ride along with the next step.
        l.frame.reset();
        QCOMPARE(l.boxes(), (QList<double>{0, 1, 255, 0, 255}));
        // Reset adds a third step instead of emptying the history. The last flag turns false
        // because the values are now the defaults.
        QCOMPARE(states.takeLast(), levelState(0, 3, 0, false));
        states.clear();
        l.frame.gammaSpinBox()->setValue(2.0);
        QCOMPARE(states.count(), 0);
        l.drag(l.frame.outputSlider(), Levels::pixel(0), {30});
        QCOMPARE(states.takeLast(), levelState(0, 4, 0, true));
        l.frame.undo();
        // One undo takes back the drag and the gamma of 2.0 together, since the box edit was
        // recorded with the drag's step.
        QCOMPARE(valuesOf(l.channel()), (QList<double>{0, 1, 255, 0, 255}));

        // Clear forgets every step and empties the histogram.
        Histogram histogram;
        for (int i = 0; i < 256; ++i)
            histogram.bins(0)[i] = 1000;
        l.frame.histogramFrame()->setHistogram(histogram, true);
        // Makes sure there is a bar first; otherwise the 0 expected after clear() would prove
        // nothing.
        QVERIFY(l.frame.histogramFrame()->histogramWidget()->barFraction(0, 10) > 0.0f);
        l.frame.setChannel(2);
        changed.clear();
        states.clear();
        l.frame.clear();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(states.count(), 1);
        // Channel 2 was selected, so the 0 at the front shows that clear() also goes back to
        // channel 0. It reports the state once and no level change.
        QCOMPARE(states.first(), levelState(0, 0, 0, false));
        QVERIFY(!l.frame.isModified());
        QCOMPARE(l.frame.histogramFrame()->histogramWidget()->barFraction(0, 10), 0.0f);
        l.frame.setChannel(2);
        // Channel 2 had one step before; its history is gone too, although another channel was
        // current after the clear.
        QCOMPARE(states.takeLast(), levelState(2, 0, 0, false));
    }

    void restoredLevelShowsOnTracksAndBoxes()
    {
        Levels l;
        l.frame.setChannel(1);
        // Leaves values and an undo step behind, so that setLevel() has something to replace.
        l.drag(l.frame.inputSlider(), 28, {60});
        Level restored;
        restored.channel(1)->setInputLow(40);
        restored.channel(1)->setInputHigh(210);
        restored.channel(1)->setGamma(1.25f);
        restored.channel(1)->setOutputLow(12);
        restored.channel(3)->setOutputHigh(180);
        QSignalSpy changed(&l.frame, &EditorLevelFrame::levelChanged);
        QSignalSpy states(&l.frame, &EditorLevelFrame::levelStateChanged);
        l.frame.setLevel(restored);
        // Setting a level from outside is silent, so a host that listens to these signals gets no
        // echo of its own call.
        QCOMPARE(changed.count() + states.count(), 0);
        // The tracks show the new value at once and draw as a track given that
        // channel does.
        for (EditorLevelFrame_Slider *slider : {l.frame.inputSlider(), l.frame.outputSlider()}) {
            QCOMPARE(valuesOf(*slider->channel()), valuesOf(*restored.channel(1)));
            // setChannel() takes a pointer, so the copy is declared before the slider that uses it
            // and outlives it.
            Level::Channel copy = *restored.channel(1);
            QWidget holder;
            // Declared after its parent, the slider is destroyed first and takes itself off the
            // parent's list, so it is not deleted twice.
            EditorLevelFrame_Slider reference(slider->isInput(), &holder);
            reference.setChannel(&copy);
            QCOMPARE(slider->grab().toImage(), reference.grab().toImage());
        }
        l.frame.setChannel(1);
        QCOMPARE(l.boxes(), (QList<double>{40, 1.25, 210, 12, 255}));
        // Showing channel 1 again must not write rounded box values back into the level.
        QCOMPARE(l.frame.level(), restored);
        l.frame.setChannel(3);
        QCOMPARE(l.boxes(), (QList<double>{0, 1, 255, 0, 180}));
        QCOMPARE(valuesOf(*l.frame.outputSlider()->channel()), valuesOf(*restored.channel(3)));

        // The level handed out is a value of its own: later drags do not reach it.
        const Level handed = l.frame.level();
        // Moves output white of channel 3 from 180 to 91, since pixel 100 is level 91.6.
        l.drag(l.frame.outputSlider(), Levels::pixel(180), {100});
        QCOMPARE(handed, restored);
        QVERIFY(l.frame.level() != restored);
    }
};

LV_TEST_CLASS(TstLevelFrame)
#include "tst_levelframe.moc"
