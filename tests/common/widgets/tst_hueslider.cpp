/*
 * Drives a slider with four handles by synthetic mouse events and compares the handle positions
 * with the hues it reports. In hue mode the strip is turned by half a circle, so red lies in the
 * middle and a hue is its display value plus 180, modulo 360; in brightness mode both are the same
 * number. Tests call make() first, then press, move and release on the strip. Moves change the
 * handles at once, while hueChanged waits for the release.
 */
#include "LvTest.h"

#include "CoHueSlider.h"

namespace {

// The hues as the slider hands them out, to be held against shown(), which gives the positions on
// the strip.
QList<int> reported(const CoHueSlider &slider)
{
    int a, b, c, d;
    slider.getHue(a, b, c, d);
    return {a, b, c, d};
}

QList<int> shown(const CoHueSlider &slider)
{
    QList<int> out;
    for (int i = 0; i < 4; ++i)
        out << slider.handleWidget()->displayValue(i);
    return out;
}

// A move names no button of its own and carries the held ones in buttons. For a release buttons is
// empty, because it describes the state after the event.
void mouse(QWidget *w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPoint pos(x, w->height() / 2);
    QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TstHueSlider : public QObject
{
    Q_OBJECT

    QWidget *mWindow = nullptr;
    // Child of mWindow, as is the strip inside it, so both pointers are valid from make() until
    // the window is deleted.
    CoHueSlider *mSlider = nullptr;
    HueSlider_Handle *mStrip = nullptr;

    // The strip is 360 pixels wide, so a display value is its own x coordinate.
    void make(CoHueSliderMode mode)
    {
        // Lets a test call make() twice, for instance once per mode. Deleting a null window on the
        // first call does nothing.
        delete mWindow;
        mWindow = new QWidget;
        mSlider = new CoHueSlider(mWindow, mode);
        mSlider->setGeometry(0, 0, 360, 32);
        mWindow->resize(400, 60);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        mStrip = mSlider->handleWidget();
        QCOMPARE(mStrip->width(), 360);
    }

    void press(int x) { mouse(mStrip, QEvent::MouseButtonPress, x, Qt::LeftButton); }
    void move(int x) { mouse(mStrip, QEvent::MouseMove, x, Qt::LeftButton); }
    void release(int x) { mouse(mStrip, QEvent::MouseButtonRelease, x, Qt::NoButton); }

private Q_SLOTS:
    void cleanup()
    {
        delete mWindow;
        mWindow = nullptr;
    }

    void startsOnARedRange()
    {
        make(CoHueSliderMode::Hue);
        QCOMPARE(reported(*mSlider), (QList<int>{315, 345, 15, 45}));
        // Hue 315 lies at (315 + 180) % 360 = 135 and hue 15 at 195, so the range around red is
        // one unbroken stretch on the strip.
        QCOMPARE(shown(*mSlider), (QList<int>{135, 165, 195, 225}));
        make(CoHueSliderMode::Brightness);
        QCOMPARE(reported(*mSlider), (QList<int>{315, 345, 15, 45}));
        QCOMPARE(shown(*mSlider), (QList<int>{315, 345, 15, 45}));
    }

    void convertsHues()
    {
        make(CoHueSliderMode::Hue);
        QSignalSpy changed(mSlider, &CoHueSlider::hueChanged);
        mSlider->setHue(0, 30, 60, 90);
        QCOMPARE(shown(*mSlider), (QList<int>{180, 210, 240, 270}));
        QCOMPARE(reported(*mSlider), (QList<int>{0, 30, 60, 90}));
        mSlider->setHue(180, 359, 200, 10);
        // The conversion wraps: 359 becomes 179 and 10 becomes 190. The four values are taken as
        // given and need not be in ascending order.
        QCOMPARE(shown(*mSlider), (QList<int>{0, 179, 20, 190}));
        // Switching the mode keeps the stored values.
        mSlider->setMode(CoHueSliderMode::Brightness);
        QCOMPARE(shown(*mSlider), (QList<int>{0, 179, 20, 190}));
        mSlider->setHue(0, 30, 60, 90);
        QCOMPARE(shown(*mSlider), (QList<int>{0, 30, 60, 90}));
        // Resetting goes back to hue mode as well as to the starting range.
        mSlider->reset();
        QCOMPARE(mSlider->mode(), CoHueSliderMode::Hue);
        QCOMPARE(shown(*mSlider), (QList<int>{135, 165, 195, 225}));
        // Setting values, switching the mode and resetting from code stay silent.
        QCOMPARE(changed.count(), 0);
    }

    void draggedHandlePushesTheOthers_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QList<int>>("expected");
        // Pushed handles keep a distance of 6. At 200 the inner right handle moves from 195 to
        // 206, and the outer one at 225 is still far enough away to stay.
        QTest::newRow("inner to 200") << 1 << QList<int>{200} << QList<int>{135, 200, 206, 225};
        // Going on to 230 pushes both handles to the right, to 236 and 242.
        QTest::newRow("inner on to 230") << 1 << QList<int>{200, 230} << QList<int>{135, 230, 236, 242};
        // Handle 2 pushes towards the left: 140 sends its neighbours to 134 and 128, while the
        // outer right handle stays.
        QTest::newRow("inner back to 140") << 2 << QList<int>{140} << QList<int>{128, 134, 140, 225};
        QTest::newRow("outer left, no push") << 0 << QList<int>{100} << QList<int>{100, 165, 195, 225};
        QTest::newRow("outer right past the end wraps") << 3 << QList<int>{359} << QList<int>{135, 165, 195, 359};
    }

    void draggedHandlePushesTheOthers()
    {
        QFETCH(int, handle);
        QFETCH(QList<int>, path);
        QFETCH(QList<int>, expected);
        make(CoHueSliderMode::Hue);
        QSignalSpy steps(mStrip, &HueSlider_Handle::valueChanged);
        QSignalSpy changed(mSlider, &CoHueSlider::hueChanged);
        const int start = mStrip->displayValue(handle);
        QCOMPARE(mStrip->findPosition(start), handle);
        press(start);
        QCOMPARE(mStrip->cursor().shape(), Qt::SizeHorCursor);
        for (int x : path)
            move(x);
        QCOMPARE(shown(*mSlider), expected);
        // The strip signals each move, but the press itself adds nothing to the count.
        QCOMPARE(steps.count(), path.size());
        QCOMPARE(changed.count(), 0);
        release(path.last());
        QCOMPARE(changed.count(), 1);
    }

    void middleRangeWrapsInHueMode()
    {
        make(CoHueSliderMode::Hue);
        // Between the inner handles at 165 and 195, so the press grabs the middle range and a drag
        // shifts all four handles together.
        press(180);
        QCOMPARE(mStrip->cursor().shape(), Qt::ClosedHandCursor);
        move(359);
        // 179 to the right: the right handles run over the end to the left.
        QCOMPARE(shown(*mSlider), (QList<int>{314, 344, 14, 44}));
        release(359);
        // The pointer now rests on the middle range, which wraps round the ends.
        QCOMPARE(mStrip->cursor().shape(), Qt::OpenHandCursor);
    }

    void leftRampPastTheLeftEndWraps()
    {
        make(CoHueSliderMode::Hue);
        QCOMPARE(mStrip->findPosition(150), 4);
        press(150);
        move(0);
        // The ramp moves 150 to the left: its outer handle runs round to the right end.
        QCOMPARE(shown(*mSlider), (QList<int>{345, 15, 195, 225}));
        // The distance is taken from the press at 150: 135 - 150 = -15 wraps to 345, and 165 - 150
        // = 15. The two right handles stay, as the left ramp carries just its own pair.
        release(0);
    }

    void brightnessIsNeitherWrappedNorClamped()
    {
        make(CoHueSliderMode::Brightness);
        // The middle range wraps around the ends at the start: press left of 15.
        QCOMPARE(mStrip->findPosition(5), 5);
        press(5);
        move(100);
        // Moving by 95 turns 315 into 410 and 345 into 440, beyond the strip's 360. Code that
        // reads the values in this mode must not expect them to stay below 360.
        QCOMPARE(shown(*mSlider), (QList<int>{410, 440, 110, 140}));
        QCOMPARE(reported(*mSlider), (QList<int>{410, 440, 110, 140}));
        release(100);
    }

    void pressOnNothingStartsNothing()
    {
        make(CoHueSliderMode::Hue);
        QSignalSpy steps(mStrip, &HueSlider_Handle::valueChanged);
        QSignalSpy changed(mSlider, &CoHueSlider::hueChanged);
        QCOMPARE(mStrip->findPosition(60), -1);
        // With no button held a move changes just the cursor: an arrow over empty strip, an open
        // hand over the middle range.
        mouse(mStrip, QEvent::MouseMove, 60, Qt::NoButton);
        QCOMPARE(mStrip->cursor().shape(), Qt::ArrowCursor);
        mouse(mStrip, QEvent::MouseMove, 180, Qt::NoButton);
        QCOMPARE(mStrip->cursor().shape(), Qt::OpenHandCursor);
        press(60);
        // The press hit nothing, so this move with the button down must not pick up a handle on
        // its way.
        move(120);
        release(120);
        QCOMPARE(shown(*mSlider), (QList<int>{135, 165, 195, 225}));
        QCOMPARE(steps.count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void hitTestOrder_data()
    {
        // Targets 0 to 3 are the handles from left to right, 4 is the left ramp, 5 the middle
        // range, 6 the right ramp and -1 means nothing was hit.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("target");
        // Handles at 135, 165, 195, 225.
        QTest::newRow("outer left, left edge") << 131 << 0;
        QTest::newRow("outer left, right edge") << 139 << 0;
        QTest::newRow("left ramp") << 150 << 4;
        // Five pixels right of the handle at 165 still hits the handle, so handles take precedence
        // over the range they border on.
        QTest::newRow("inner left") << 170 << 1;
        QTest::newRow("middle") << 180 << 5;
        QTest::newRow("inner right") << 194 << 2;
        QTest::newRow("right ramp") << 210 << 6;
        // The outer right handle reaches 8 pixels to its right, so 233 is its last column.
        QTest::newRow("outer right") << 233 << 3;
        QTest::newRow("past the outer right") << 234 << -1;
        QTest::newRow("far left") << 10 << -1;
    }

    void hitTestOrder()
    {
        QFETCH(int, x);
        QFETCH(int, target);
        make(CoHueSliderMode::Hue);
        QCOMPARE(mStrip->findPosition(x), target);
    }

    void disabledPaintsNothing()
    {
        make(CoHueSliderMode::Hue);
        QImage painted(mSlider->size(), QImage::Format_ARGB32);
        painted.fill(Qt::white);
        mSlider->render(&painted);
        // Shows that this spot is coloured when the slider is enabled, so the blank image below
        // means something.
        QVERIFY(painted.pixelColor(180, 24) != QColor(Qt::white));
        mSlider->setEnabled(false);
        QImage blank(mSlider->size(), QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // The window background is left out, so the white fill survives and a pixel of another
        // colour can come just from the slider's or the strip's own painting.
        mSlider->render(&blank, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                QCOMPARE(blank.pixel(x, y), qRgb(255, 255, 255));
    }
};

LV_TEST_CLASS(TstHueSlider)
#include "tst_hueslider.moc"
