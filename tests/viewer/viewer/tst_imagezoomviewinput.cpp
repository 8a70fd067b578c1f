#include "LvTest.h"

#include "CoSys.h"
#include "ImageZoomView.h"
#include "ZoomViewFixture.h"

#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>

using ZoomViewFixture::showDecoded;

namespace {

// Moves carry the left button as held: a drag.
void mouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint pos)
{
    Qt::MouseButtons held = button;
    if (type == QEvent::MouseButtonRelease)
        held = Qt::NoButton;
    else if (type == QEvent::MouseMove)
        held = Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses at from and moves the pointer to to in steps of at most step pixels.
void drag(QWidget *widget, QPoint from, QPoint to, int step = 7, bool release = true)
{
    mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, from);
    QPoint p = from;
    while (p != to) {
        const QPoint left = to - p;
        p += QPoint(qBound(-step, left.x(), step), qBound(-step, left.y(), step));
        mouse(widget, QEvent::MouseMove, Qt::NoButton, p);
    }
    if (release)
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// A wheel event: a touchpad one reports a scroll phase, a mouse wheel none.
void wheel(QWidget *widget, QPoint angle, bool touchpad, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QPoint pixels = QPoint())
{
    const QPointF pos(widget->width() / 2, widget->height() / 2);
    QWheelEvent event(pos, widget->mapToGlobal(pos.toPoint()), pixels, angle, Qt::NoButton, modifiers,
                      touchpad ? Qt::ScrollUpdate : Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

void gesture(QWidget *widget, Qt::NativeGestureType type, qreal value = 0)
{
    const QPointF pos(widget->width() / 2, widget->height() / 2);
    QNativeGestureEvent event(type, nullptr, pos, pos, widget->mapToGlobal(pos.toPoint()), value, 0, 0);
    QCoreApplication::sendEvent(widget, &event);
}

// The end of the running scale animation; 0 when none runs.
int scaleTarget(const ImageZoomView &view)
{
    for (QPropertyAnimation *animation : view.findChildren<QPropertyAnimation *>()) {
        if (animation->propertyName() == "animationScale")
            return animation->state() == QAbstractAnimation::Running ? animation->endValue().toInt() : 0;
    }
    return 0;
}

bool settled(const ImageZoomView &view)
{
    for (QPropertyAnimation *animation : view.findChildren<QPropertyAnimation *>()) {
        if (animation->state() != QAbstractAnimation::Stopped)
            return false;
    }
    return true;
}

} // namespace

class TstImageZoomViewInput : public QObject
{
    Q_OBJECT

    // A 200 x 100 image at 100 % in 800 x 600: at every edge at once.
    void showSmall(ImageZoomView &view, ImageZoomView::BounceMode horizontal, ImageZoomView::BounceMode vertical)
    {
        ZoomViewFixture::prepare(view, 800, 600);
        view.setBounceMode(horizontal, vertical);
        QVERIFY(showDecoded(view, "200x100"));
        QCOMPARE(view.scale(), 10000);
    }

    // A 4000 x 3000 image at 100 %, centred.
    void showLargeAtFullSize(ImageZoomView &view)
    {
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        view.setScaleToFit(ImageZoomView::FitOriginal);
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));
        QCOMPARE(view.clipRect(), QRectF(1600, 1200, 800, 600));
    }

private Q_SLOTS:
    void init() { PreviewDouble::install(); }
    void cleanup() { PreviewDouble::uninstall(); }

    // Pulled right at the left edge of a turning axis: at most 64 pixels; a release at
    // 63 turns, one at 61 springs back.
    void overScrollTurns_data()
    {
        QTest::addColumn<int>("pull");
        QTest::addColumn<int>("overScroll");
        QTest::addColumn<bool>("turns");
        QTest::newRow("61 springs back") << 61 << 61 << false;
        QTest::newRow("63 turns") << 63 << 63 << true;
        QTest::newRow("capped at 64") << 90 << 64 << true;
    }
    void overScrollTurns()
    {
        QFETCH(int, pull);
        QFETCH(int, overScroll);
        QFETCH(bool, turns);
        ImageZoomView view;
        showSmall(view, ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        drag(&view, QPoint(400, 300), QPoint(400 + pull, 300), 7, false);
        QCOMPARE(view.overScroll(), QPointF(overScroll, 0));
        QCOMPARE(view.clipRect(), QRectF(0, 0, 200, 100));
        mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(400 + pull, 300));
        if (turns) {
            QCOMPARE(turned.size(), 1);
            QCOMPARE(turned.first().at(0).toInt(), overScroll);
            QCOMPARE(view.overScroll(), QPointF(0, 0));
        } else {
            QCOMPARE(turned.size(), 0);
            QVERIFY(!settled(view));
            QVERIFY(LvTest::waitFor([&] { return settled(view); }, 1000));
            QCOMPARE(view.overScroll(), QPointF(0, 0));
        }
    }

    // Pulled left at the right edge the turn goes the other way; a vertical pull on a
    // springing axis never turns.
    void turnDirectionsAndSpringingAxis()
    {
        ImageZoomView view;
        showSmall(view, ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        QSignalSpy vertical(&view, &ImageZoomView::verticalTurned);
        drag(&view, QPoint(400, 300), QPoint(300, 300));
        QCOMPARE(turned.size(), 1);
        QCOMPARE(turned.first().at(0).toInt(), -64);

        drag(&view, QPoint(400, 300), QPoint(400, 400), 7, false);
        QCOMPARE(view.overScroll(), QPointF(0, 64));
        mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(400, 400));
        QCOMPARE(vertical.size(), 0);
        QVERIFY(LvTest::waitFor([&] { return settled(view) && view.overScroll().isNull(); }, 1000));
    }

    // A drag that starts inside the image scrolls to the edge, then over-scrolls, and
    // springs back without turning.
    void dragFromInsideNeverTurns()
    {
        ImageZoomView view;
        view.setBounceMode(ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "2000x1000"));
        view.setScaleToFit(ImageZoomView::FitOriginal);
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));
        QCOMPARE(view.clipRect(), QRectF(600, 200, 800, 600));
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        drag(&view, QPoint(50, 300), QPoint(750, 300), 10, false);
        QCOMPARE(view.clipRect().x(), 0.0);
        QCOMPARE(view.overScroll(), QPointF(64, 0));
        mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(750, 300));
        QCOMPARE(turned.size(), 0);
        QVERIFY(LvTest::waitFor([&] { return settled(view) && view.overScroll().isNull(); }, 1000));
    }

    // Moving back during a turn drag so that the over-scroll would reach 0 leaves the
    // image where it is until the pointer moves forward again.
    void movingBackDuringATurnHolds()
    {
        ImageZoomView view;
        showSmall(view, ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        drag(&view, QPoint(400, 300), QPoint(440, 300), 8, false);
        QCOMPARE(view.overScroll(), QPointF(40, 0));
        mouse(&view, QEvent::MouseMove, Qt::NoButton, QPoint(390, 300));
        QCOMPARE(view.overScroll(), QPointF(40, 0));
        QCOMPARE(view.clipRect(), QRectF(0, 0, 200, 100));
        mouse(&view, QEvent::MouseMove, Qt::NoButton, QPoint(395, 300));
        QCOMPARE(view.overScroll(), QPointF(45, 0));
        for (int x = 394; x >= 340; --x)
            mouse(&view, QEvent::MouseMove, Qt::NoButton, QPoint(x, 300));
        QCOMPARE(view.overScroll(), QPointF(1, 0));
        mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(340, 300));
    }

    // Without bounce on either axis nothing leaves the clip limits.
    void noBounceKeepsTheClip()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        view.setScaleToFit(ImageZoomView::FitOriginal);
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));
        drag(&view, QPoint(10, 10), QPoint(790, 590), 20);
        QCOMPARE(view.overScroll(), QPointF(0, 0));
        QCOMPARE(view.clipRect(), QRectF(820, 620, 800, 600));
        drag(&view, QPoint(10, 10), QPoint(790, 590), 20);
        drag(&view, QPoint(10, 10), QPoint(790, 590), 20);
        QCOMPARE(view.clipRect(), QRectF(0, 0, 800, 600));
        for (int i = 0; i < 5; ++i)
            drag(&view, QPoint(790, 590), QPoint(10, 10), 50);
        QCOMPARE(view.clipRect(), QRectF(3200, 2400, 800, 600));
        QCOMPARE(view.overScroll(), QPointF(0, 0));
    }

    // Touchpad scrolling: pixel deltas as they are, angle deltas at 30 pixels a notch
    // with the fractions carried, and dropped when the direction turns.
    void touchpadScrolling()
    {
        ImageZoomView view;
        showLargeAtFullSize(view);
        wheel(&view, QPoint(0, 40), true);
        QCOMPARE(view.clipRect().y(), 1190.0);
        wheel(&view, QPoint(0, 40), true);
        wheel(&view, QPoint(0, 40), true);
        QCOMPARE(view.clipRect().y(), 1170.0);
        wheel(&view, QPoint(0, 50), true);   // 12.5: 12, half a pixel carried
        QCOMPARE(view.clipRect().y(), 1158.0);
        wheel(&view, QPoint(0, 50), true);   // 12.5 + 0.5
        QCOMPARE(view.clipRect().y(), 1145.0);
        wheel(&view, QPoint(0, 50), true);
        wheel(&view, QPoint(0, -20), true);  // 5 back, not 4.5
        QCOMPARE(view.clipRect().y(), 1138.0);
        wheel(&view, QPoint(-120, 0), true);
        QCOMPARE(view.clipRect().x(), 1630.0);
        wheel(&view, QPoint(0, 120), true, Qt::NoModifier, QPoint(3, 7));
        QCOMPARE(view.clipRect().topLeft(), QPointF(1627, 1131));
        QCOMPARE(view.scale(), 10000);
    }

    // A mouse wheel turns images whatever the zoom and the bounce mode, once per notch
    // gathered; with a modifier a notch zooms by 30 %.
    void mouseWheel()
    {
        ImageZoomView view;
        showLargeAtFullSize(view);
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        wheel(&view, QPoint(0, 120), false);
        QCOMPARE(turned.size(), 1);
        QCOMPARE(turned.last().at(0).toInt(), 120);
        wheel(&view, QPoint(0, -40), false);
        wheel(&view, QPoint(0, -40), false);
        QCOMPARE(turned.size(), 1);
        wheel(&view, QPoint(0, -40), false);
        QCOMPARE(turned.size(), 2);
        QCOMPARE(turned.last().at(0).toInt(), -120);
        wheel(&view, QPoint(0, -60), false);
        wheel(&view, QPoint(0, 120), false); // the other way: the half notch is dropped
        QCOMPARE(turned.size(), 3);
        QCOMPARE(turned.last().at(0).toInt(), 120);
        QCOMPARE(view.clipRect(), QRectF(1600, 1200, 800, 600));

        wheel(&view, QPoint(0, 120), false, Qt::ControlModifier);
        QCOMPARE(view.scale(), 13000);
        view.setScale(10000);
        wheel(&view, QPoint(0, -120), false, Qt::ControlModifier);
        QCOMPARE(view.scale(), 7000);
        view.setScale(10000);
        wheel(&view, QPoint(0, 120), true, Qt::ControlModifier);
        QCOMPARE(view.scale(), 11000);
        wheel(&view, QPoint(0, -120), true, Qt::ControlModifier);
        QCOMPARE(view.scale(), 9900);
        QCOMPARE(turned.size(), 3);
    }

    void tapTolerance_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("tapped");
        QTest::newRow("still") << QPoint(100, 100) << true;
        QTest::newRow("2 pixels") << QPoint(102, 98) << true;
        QTest::newRow("3 pixels") << QPoint(103, 100) << false;
    }
    void tapTolerance()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, tapped);
        ImageZoomView view;
        showLargeAtFullSize(view);
        QList<Qt::MouseButton> taps;
        connect(&view, &ImageZoomView::tap, this, [&taps](Qt::MouseButton button) { taps << button; });
        drag(&view, QPoint(100, 100), release, 1);
        QCOMPARE(taps, tapped ? QList<Qt::MouseButton>{Qt::LeftButton} : QList<Qt::MouseButton>{});
    }

    void extraButtonsTurn()
    {
        ImageZoomView view;
        showSmall(view, ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        mouse(&view, QEvent::MouseButtonPress, Qt::BackButton, QPoint(10, 10));
        mouse(&view, QEvent::MouseButtonPress, Qt::ForwardButton, QPoint(10, 10));
        QCOMPARE(turned.size(), 2);
        QCOMPARE(turned.at(0).at(0).toInt(), -64);
        QCOMPARE(turned.at(1).at(0).toInt(), 64);
        view.setBounceMode(ImageZoomView::Bounce, ImageZoomView::Bounce);
        mouse(&view, QEvent::MouseButtonPress, Qt::BackButton, QPoint(10, 10));
        QCOMPARE(turned.size(), 2);
    }

    // Smart zoom goes to the fit scale from at least half-way to 100 %, else to 100 %;
    // a pinch zooms in fast mode, which its end leaves.
    void gestures()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "2000x1500"));
        QCOMPARE(view.fitScale(), 4000);
        view.setScale(8000);
        gesture(&view, Qt::SmartZoomNativeGesture);
        QCOMPARE(scaleTarget(view), 4000);
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));
        QCOMPARE(view.scale(), 4000);
        view.setScale(6000);
        gesture(&view, Qt::SmartZoomNativeGesture);
        QCOMPARE(scaleTarget(view), 10000);
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));

        view.setScale(10000);
        gesture(&view, Qt::BeginNativeGesture);
        gesture(&view, Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(view.scale(), 15000);
        QVERIFY(view.isFastMode());
        gesture(&view, Qt::EndNativeGesture);
        QVERIFY(!view.isFastMode());
    }

    void keys()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        QSignalSpy fit(&view, &ImageZoomView::fitModeChanged);
        struct Case {
            int key;
            int mode;   // fitModeChanged, -1 for none
            int target; // the animation's target scale
        };
        // From smart fit (1867); each animation ends before the next key.
        const Case cases[] = {
            {Qt::Key_Plus, -1, 2053},  {Qt::Key_Minus, -1, 1847}, {Qt::Key_Slash, 5, 10000},
            {Qt::Key_0, 4, 1867},      {Qt::Key_0, 5, 10000},     {Qt::Key_2, 4, 1867},
            {Qt::Key_3, 0, 2000},      {Qt::Key_2, 4, 1867},      {Qt::Key_W, 1, 2000},
            {Qt::Key_2, 4, 1867},      {Qt::Key_H, 2, 2000},      {Qt::Key_2, 4, 1867},
            {Qt::Key_4, 3, 2000},      {Qt::Key_1, 5, 10000},     {Qt::Key_Underscore, -1, 9000},
            {Qt::Key_Equal, -1, 9900},
        };
        for (const Case &c : cases) {
            fit.clear();
            QVERIFY(view.processKeyPress(c.key));
            QCOMPARE(fit.isEmpty() ? -1 : fit.last().at(0).toInt(), c.mode);
            QCOMPARE(scaleTarget(view), c.target);
            QVERIFY(LvTest::waitFor([&] { return settled(view); }));
            QCOMPARE(view.scale(), c.target);
        }
        QVERIFY(!view.processKeyPress(Qt::Key_A));
        QVERIFY(!view.processKeyRelease(Qt::Key_Plus));

        // The edges, animated, and 16-pixel steps up and down.
        view.setScale(10000);
        view.setClipRect(QRectF(1600, 1200, 800, 600));
        const struct {
            int key;
            QPointF topLeft;
        } moves[] = {
            {Qt::Key_Semicolon, {0, 1200}},  {Qt::Key_Apostrophe, {3200, 1200}},
            {Qt::Key_BracketLeft, {3200, 0}}, {Qt::Key_BraceRight, {3200, 2400}},
            {Qt::Key_Colon, {0, 2400}},       {Qt::Key_Up, {0, 2384}},
            {Qt::Key_Down, {0, 2400}},
        };
        for (const auto &move : moves) {
            QVERIFY(view.processKeyPress(move.key));
            QVERIFY(LvTest::waitFor([&] { return settled(view); }));
            QCOMPARE(view.clipRect().topLeft(), move.topLeft);
        }

        ImageZoomView empty;
        QVERIFY(!empty.processKeyPress(Qt::Key_Plus));
    }

    // Key 1 below the fit scale takes a panorama to its left end at 100 % (a tall one
    // to its top end), holding that end at the view's edge through every step of the
    // zoom, so that where it ends does not depend on the animation's frames.
    void fullSizeKeyOnAPanorama()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "3000x500"));
        QVERIFY(view.scale() < view.fitScale());
        QSignalSpy clips(&view, &ImageZoomView::clipChanged);
        QVERIFY(view.processKeyPress(Qt::Key_1));
        QVERIFY(LvTest::waitFor([&] { return settled(view); }));
        QCOMPARE(view.scale(), 10000);
        QCOMPARE(view.clipRect().x(), 0.0);
        QVERIFY(!clips.isEmpty());
        for (const QList<QVariant> &clip : clips)
            QCOMPARE(clip.at(0).toRectF().x(), 0.0);

        ImageZoomView tall;
        ZoomViewFixture::prepare(tall, 800, 600);
        QVERIFY(showDecoded(tall, "400x2000"));
        QVERIFY(tall.scale() < tall.fitScale());
        QSignalSpy tallClips(&tall, &ImageZoomView::clipChanged);
        QVERIFY(tall.processKeyPress(Qt::Key_1));
        QVERIFY(LvTest::waitFor([&] { return settled(tall); }));
        QCOMPARE(tall.scale(), 10000);
        QCOMPARE(tall.clipRect(), QRectF(0, 0, 400, 600));
        QVERIFY(!tallClips.isEmpty());
        for (const QList<QVariant> &clip : tallClips)
            QCOMPARE(clip.at(0).toRectF().y(), 0.0);

        ImageZoomView plain;
        ZoomViewFixture::prepare(plain, 800, 600);
        QVERIFY(showDecoded(plain, "3000x2000"));
        QVERIFY(plain.processKeyPress(Qt::Key_1));
        QVERIFY(LvTest::waitFor([&] { return settled(plain); }));
        const QPointF centre = plain.clipRect().center();
        QVERIFY(qAbs(centre.x() - 1500) <= 2 && qAbs(centre.y() - 1000) <= 2);
    }

    // The touchpad gesture's begin and end (application events) drive the over-scroll
    // of a touchpad scroll and are never consumed.
    void scrollPhaseEvents()
    {
        ImageZoomView view;
        showSmall(view, ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
        QEvent began(ScrollPhaseBegan);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &began);
        for (int i = 0; i < 10; ++i)
            wheel(&view, QPoint(), true, Qt::NoModifier, QPoint(8, 0));
        QCOMPARE(view.overScroll(), QPointF(64, 0));
        QEvent ended(ScrollPhaseEnded);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &ended);
        QCOMPARE(turned.size(), 1);
        QCOMPARE(turned.first().at(0).toInt(), 64);

        // Outside a gesture a touchpad scroll does not over-scroll.
        wheel(&view, QPoint(), true, Qt::NoModifier, QPoint(8, 0));
        QCOMPARE(view.overScroll(), QPointF(0, 0));
    }
};

LV_TEST_CLASS(TstImageZoomViewInput)
#include "tst_imagezoomviewinput.moc"
