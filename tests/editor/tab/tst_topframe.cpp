// The mode switcher: which mode is current and what reaches it, and the sliding
// frame of two tool rows.
#include "EditorTabDoubles.h"

#include "EditorModeContentFrame.h"
#include "EditorPanel.h"

using namespace EditorTest;

namespace {
// A mode with a row of its own under the top bar and a column beside the canvas.
class RowMode : public TestMode
{
public:
    // Both widgets start out as children of the mode. modeRowsShowOnlyForTheCurrentMode later
    // expects to find the column under the area's option frame, so the parent given here is not
    // the final one.
    RowMode(EditorArea *area, QWidget *parent)
        : TestMode(area, parent, QStringLiteral("rowMode"))
        , mRow(new QWidget(this))
        , mColumn(new QWidget(this))
    {
        // The test has no access to mRow and finds the row under the top frame by this name.
        mRow->setObjectName(QStringLiteral("row"));
        mRow->setFixedHeight(24);
    }
    QWidget *bottomFrame() override { return mRow; }
    QWidget *optionFrame() override { return mColumn; }

private:
    QWidget *mRow;
    QWidget *mColumn;
};

// Reports a chosen size through its hint alone. A plain QWidget without a layout has an invalid
// hint, which would give the sliding frame no widths or heights to work from.
class FixedWidget : public QWidget
{
public:
    FixedWidget(int width, int height)
        : mHint(width, height)
    {
    }
    QSize sizeHint() const override { return mHint; }

private:
    QSize mHint;
};
} // namespace

// Slot 0 is the basic mode, 1 the object mode and 2 the brush mode. Tests that need a window
// declare ModeSlots before it, so the slots are set up first and the window is destroyed before
// them.
class TstTopFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    // Each row gives the slot asked for and the slot expected afterwards, starting from 0. Only
    // the first row is a real change. Slot 2 is within range but left unfilled, while 3 lies past
    // the end.
    void setModeIgnoresOutOfRangeEmptyAndCurrentSlots_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("current");
        QTest::newRow("object") << 1 << 1;
        QTest::newRow("negative") << -1 << 0;
        QTest::newRow("past the last slot") << 3 << 0;
        QTest::newRow("empty brush slot") << 2 << 0;
        QTest::newRow("already current") << 0 << 0;
    }
    void setModeIgnoresOutOfRangeEmptyAndCurrentSlots()
    {
        QFETCH(int, mode);
        QFETCH(int, current);
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        EditorTopFrame *top = w.area()->topFrame();
        QVERIFY(!top->modeFrame(2));
        // Drops whatever mode 0 recorded while the window was being built, so the comparison below
        // sees only what setMode caused. Mode 1 is not cleared: its exact match also shows that it
        // heard nothing before.
        w.mode(0)->calls.clear();
        top->setMode(mode);
        QCOMPARE(top->currentMode(), current);
        // A real change sends one "leave" to the old mode and one "enter" to the new. In the
        // refused rows both lists must stay empty, so leaving and re-entering slot 0 would fail
        // even though the current mode ends up right.
        const QStringList expected = current == 0 ? QStringList() : QStringList({"leave"});
        QCOMPARE(w.mode(0)->calls, expected);
        QCOMPARE(w.mode(1)->calls, current == 1 ? QStringList({"enter"}) : QStringList());
    }

    void changingModeClosesTheOpenPanel()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        struct Panel : EditorPanel {
            using EditorPanel::EditorPanel;
            void onShow() override {}
            void onProcessFinished(QImage, ActionProperty, int) override {}
        };
        auto *panel = new Panel(w.area(), QMargins(), 1);
        panel->showPanel();
        QCOMPARE(EditorPanel::activePanel(), panel);
        // Setting the current mode again changes nothing, the panel included.
        w.area()->topFrame()->setMode(0);
        QCOMPARE(EditorPanel::activePanel(), panel);
        w.area()->topFrame()->setMode(1);
        // The panel may need the event loop to finish closing, so this waits instead of comparing
        // at once.
        QVERIFY(LvTest::waitFor([] { return !EditorPanel::activePanel(); }));
    }

    void escapeReturnsToTheBasicMode()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode, EditorTopFrame::BrushMode});
        Window w;
        EditorTopFrame *top = w.area()->topFrame();
        // With the basic mode already current there is nothing to leave, and the key is reported
        // as not handled.
        QVERIFY(!top->processEscapeKey());
        // Each pass ends in slot 0 again, so both modes are left from the same starting point.
        for (int mode : {1, 2}) {
            top->setMode(mode);
            QVERIFY(top->processEscapeKey());
            QCOMPARE(top->currentMode(), 0);
        }
    }

    void picturesBecomeObjectsOnlyInTheObjectMode()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode, EditorTopFrame::BrushMode});
        Window w;
        EditorTopFrame *top = w.area()->topFrame();
        // Every mode is made willing to take images, so a refusal below has to come from the top
        // frame and not from the mode.
        for (int slot = 0; slot < 3; ++slot)
            w.mode(slot)->takesImages = true;
        for (int mode : {0, 2}) {
            top->setMode(mode);
            QVERIFY(!top->loadImageToObject(QStringList{"/p/a.jpg"}));
            QVERIFY(!top->loadImageToObject(picture(1)));
        }
        QVERIFY(w.mode(0)->addedPaths.isEmpty() && w.mode(2)->addedImages.isEmpty());
        top->setMode(1);
        QVERIFY(top->loadImageToObject(QStringList{"/p/a.jpg"}));
        QVERIFY(top->loadImageToObject(picture(1)));
        QCOMPARE(w.mode(1)->addedPaths, QStringList({"/p/a.jpg"}));
    }

    void basicModeClickOnAnObjectSwitchesToTheObjectMode()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Layers layers;
        Window w;
        // The point (80, 80) lies outside this 50 x 50 area and (10, 10) inside it. The miss is
        // tried first, because the hit changes the mode.
        layers.objects->hitRect = QRectF(0, 0, 50, 50);
        Q_EMIT w.mode(0)->mouseClicked(QPointF(80, 80));
        QCOMPARE(w.area()->topFrame()->currentMode(), 0);
        Q_EMIT w.mode(0)->mouseClicked(QPointF(10, 10));
        QCOMPARE(w.area()->topFrame()->currentMode(), 1);
    }

    void eventsReachTheCurrentModeAndNamesReachAll()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        EditorTopFrame *top = w.area()->topFrame();
        top->setMode(1);
        // Removes the "leave" that setMode(1) has just recorded, so the later check for an empty
        // list covers only the shortcut and the comparison.
        w.mode(0)->calls.clear();
        w.mode(1)->takesShortcuts = true;
        QVERIFY(w.area()->processShortcut(QKeySequence(Qt::Key_M)));
        QVERIFY(top->compareImage(true, false) == false);
        // Mode 1 was not cleared, so mid(1) skips its "enter". The digits in "compare:1:0" are the
        // arguments true and false.
        QCOMPARE(w.mode(1)->calls.mid(1), QStringList({"shortcut:M", "compare:1:0"}));
        QVERIFY(w.mode(0)->calls.isEmpty());
        // Opening tells the current mode.
        w.open(picture(1));
        QVERIFY(w.mode(1)->calls.contains("imageLoaded"));
        QVERIFY(!w.mode(0)->calls.contains("imageLoaded"));
        // An expand request makes its sender current, a collapse request the basic mode.
        Q_EMIT w.mode(1)->collapseRequested();
        QCOMPARE(top->currentMode(), 0);
        Q_EMIT w.mode(1)->expandRequested();
        QCOMPARE(top->currentMode(), 1);
        // A curve file is applied in the basic mode.
        w.area()->applyCurveFile("/p/tone.acv");
        // Mode 1 was current just before, so this proves a switch and not merely that the file was
        // delivered.
        QCOMPARE(top->currentMode(), 0);
        QCOMPARE(w.mode(0)->lastCommand.value("curveFile").toString(), QStringLiteral("/p/tone.acv"));
    }

    void modeRowsShowOnlyForTheCurrentMode()
    {
        ModeSlots modes;
        // The factory has to be in place before the window is built, since the row is looked up
        // right after construction with no mode change in between.
        EditorTopFrame::setModeFactory(1, [](EditorArea *area, QWidget *parent) { return new RowMode(area, parent); });
        Window w;
        EditorTopFrame *top = w.area()->topFrame();
        QWidget *row = top->findChild<QWidget *>("row");
        // isHidden() reads the row's own state. isVisible() would also depend on whether its
        // parents are shown.
        QVERIFY(row && row->isHidden());
        QCOMPARE(top->modeFrame(1)->optionFrame()->parentWidget(), w.area()->optionFrame());
        top->setMode(1);
        QVERIFY(!row->isHidden());
        // The mode bars themselves stay whichever mode is current.
        QVERIFY(top->modeFrame(0)->isVisible());
        top->setMode(0);
        QVERIFY(row->isHidden());
    }

    void contentFrameSlidesBetweenItsWidgets()
    {
        QWidget host;
        host.resize(400, 60);
        // The host owns the frame and deletes it; the reference only shortens the calls below.
        auto *frame_ = new EditorModeContentFrame(&host);
        EditorModeContentFrame &frame = *frame_;
        auto *first = new FixedWidget(100, 30);
        auto *second = new FixedWidget(260, 40);
        frame.setWidgets(first, second);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        // The inner frame takes the height of the taller widget, 40 out of 30 and 40, while the
        // width hint follows the first widget.
        QCOMPARE(frame.innerFrame()->height(), 40);
        QCOMPARE(frame.sizeHint().width(), 100);

        frame.enter();
        // Sets the progress by hand, so the numbers do not depend on timing. Halfway in, the width
        // is 100 + 0.5 * (260 - 100) = 180 and the offset is -0.5 * 100 = -50.
        frame.setAnimationFactor(0.5);
        QCOMPARE(frame.currentWidth(), 180);
        QCOMPARE(frame.innerFrame()->x(), -50);
        // Leaving midway completes the way in at once, then slides back.
        frame.leave();
        QCOMPARE(frame.currentWidth(), 260);
        QCOMPARE(frame.innerFrame()->x(), -100);
        // The factor counts progress in the direction under way. A quarter of the way out gives
        // 260 - 0.25 * 160 = 220 and -100 + 0.25 * 100 = -75.
        frame.setAnimationFactor(0.25);
        QCOMPARE(frame.currentWidth(), 220);
        QCOMPARE(frame.innerFrame()->x(), -75);
        QVERIFY(LvTest::waitFor([&] { return frame.animation()->state() == QAbstractAnimation::Stopped; }));
        QCOMPARE(frame.currentWidth(), 100);
        QCOMPARE(frame.innerFrame()->x(), 0);

        // This time no factor is set by hand, so the animation has to reach the second widget's
        // width by itself.
        frame.enter();
        QVERIFY(LvTest::waitFor([&] { return frame.animation()->state() == QAbstractAnimation::Stopped; }));
        QCOMPARE(frame.currentWidth(), 260);
        // A resize of the row starts over from the first widget's width.
        second->setFixedWidth(300);
        QVERIFY(LvTest::waitFor([&] { return frame.currentWidth() == 100; }));
    }
};

LV_TEST_CLASS(TstTopFrame)
#include "tst_topframe.moc"
