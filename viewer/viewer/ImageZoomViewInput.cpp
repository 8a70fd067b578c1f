// What ImageZoomView does with the user's input: dragging with elastic over-scroll
// at the edges, taps, the keys its owners forward, the wheel and the touchpad,
// gestures, and animated scrolling.
#include "ImageZoomView.h"

#include "CoSys.h"
#include "ImageZoomViewDelegate.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr Qt::KeyboardModifiers kWheelModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// One full wheel notch in the units of angleDelta(), which Qt gives in eighths of a degree: 120 of
// them make 15 degrees.
constexpr int kNotch = 120;

int truncated(double value)
{
    // Rounds toward zero, so positive and negative amounts shrink alike: 64.9 gives 64 and -64.9
    // gives -64, where floor would give -65.
    return int(std::trunc(value));
}

// The over-scroll excess of one axis: the part of the movement d (image pixels)
// that goes into over-scroll o (image pixels) at the low and high edges.
double excess(double d, double o, bool atLow, bool atHigh)
{
    // The sign of the result follows d, and the caller subtracts it from o. Low edge with o = 10:
    // d = 4 returns 4 and leaves an over-scroll of 6; d = 15 returns 10, which unwinds it to 0,
    // and the other 5 scroll the image.
    double e = 0;
    if (atLow) {
        if (d < 0)
            e = d;
        else if (std::min(d, o) > 0)
            e = std::min(d, o);
    }
    // Reached also when both edges are in view and the low one took nothing, as for an image
    // narrower than the view. With o = -10, d = -4 returns -4 and d = -15 returns -10; with o at 0
    // or above, a negative d returns 0.
    if (e == 0 && atHigh) {
        if (d > 0)
            e = d;
        else
            e = std::min(0.0, std::max(d, o));
    }
    return e;
}

} // namespace

// With NoBounce on both axes updateOverScroll() leaves every movement as it is. BounceTurn on the
// horizontal axis also lets the back and forward buttons turn; the plain wheel signals a turn in
// either mode.
void ImageZoomView::setBounceMode(BounceMode horizontal, BounceMode vertical)
{
    mBounceH = horizontal;
    mBounceV = vertical;
}

// ---------------------------------------------------------------- over-scroll

void ImageZoomView::setOverScroll(const QPointF &point)
{
    // The over-scroll is kept in view pixels, unlike the clip rectangle, which is in image pixels.
    mOverScroll = point;
    update();
}

// Begins a drag, from a left press or the start of a scroll phase. A spring-back still running is
// stopped first, or it would go on changing the over-scroll that the new drag builds up. The edge
// flags record where the drag began and serve only to decide whether it may turn.
void ImageZoomView::startOverScroll()
{
    if (!mCurrent)
        return;
    mOverScrollAnimation->stop();
    mOverScroll = QPointF();
    mOverScrollActive = true;
    const QRectF clip = mCurrent->clipRect;
    mAtLeft = clip.x() <= 0;
    mAtRight = clip.x() + clip.width() >= mCurrent->contentWidth;
    mAtTop = clip.y() <= 0;
    mAtBottom = clip.y() + clip.height() >= mCurrent->contentHeight;
    mAxisDecided = false;
    mTurnH = 0;
    mTurnV = 0;
}

// Takes the movement in image pixels and removes from it the part that goes into over-scroll, so
// that the caller scrolls by the rest. Outside a drag it changes nothing, which is why the arrow
// keys stop at the edges without bouncing.
void ImageZoomView::updateOverScroll(double &dx, double &dy)
{
    if ((mBounceH == NoBounce && mBounceV == NoBounce) || !mOverScrollActive || (dx == 0 && dy == 0) || !mCurrent)
        return;
    // The first movement that is not zero settles the axis for the whole drag; a tie counts as
    // vertical. A turn is possible only if the drag began at the edge it pulls away from;
    // otherwise the turn stays 0 and the drag can only bounce. The value 1 or -1 is the sign the
    // over-scroll will have.
    if (!mAxisDecided) {
        mAxisDecided = true;
        if (std::abs(dx) > std::abs(dy)) {
            if (mBounceH == BounceTurn) {
                if (dx < 0 && mAtLeft)
                    mTurnH = 1;
                else if (dx >= 0 && mAtRight)
                    mTurnH = -1;
            }
        } else if (mBounceV == BounceTurn) {
            if (dy < 0 && mAtTop)
                mTurnV = 1;
            else if (dy >= 0 && mAtBottom)
                mTurnV = -1;
        }
    }

    const double scale = mCurrent->scale; // at least 1
    // This is 64 view pixels expressed in image pixels, as scale counts in ten-thousandths: at
    // scale 5000 the limit is 128 image pixels, which the view shows as 64.
    const double limit = 640000.0 / scale;
    const double ox = mOverScroll.x() * 10000.0 / scale;
    const double oy = mOverScroll.y() * 10000.0 / scale;
    // The edges as the clip stands now: a drag that began inside reaches them.
    const QRectF clip = mCurrent->clipRect;
    const double e = excess(dx, ox, clip.x() <= 0, clip.x() + clip.width() >= mCurrent->contentWidth);
    const double f = excess(dy, oy, clip.y() <= 0, clip.y() + clip.height() >= mCurrent->contentHeight);

    const QPointF before = mOverScroll;
    if (mBounceH != NoBounce && e != 0) {
        // Beyond the limit the over-scroll stands still, yet the whole excess is still taken from
        // dx below, so the surplus does not reach the clip.
        const double n = qBound(-limit, ox - e, limit);
        // Once a turn direction is set, the over-scroll has to keep its sign. A movement that
        // would bring it to zero or across is dropped whole, and the over-scroll keeps its last
        // value; without a turn direction it may return to zero and the image scrolls on.
        if (mTurnH == 0 || mTurnH * n > 0) {
            dx -= e;
            mOverScroll.setX(n * scale / 10000.0);
        } else {
            dx = 0;
        }
    }
    if (mBounceV != NoBounce && f != 0) {
        const double n = qBound(-limit, oy - f, limit);
        if (mTurnV == 0 || mTurnV * n > 0) {
            dy -= f;
            mOverScroll.setY(n * scale / 10000.0);
        } else {
            dy = 0;
        }
    }
    if (mOverScroll != before)
        update();
}

// Ends a drag in one of three ways: a turn if the pull reached kTurnDistance, nothing if there is
// no over-scroll, else a spring-back to zero. Fast mode ends at once in the first two and with the
// animation in the last.
void ImageZoomView::stopOverScroll()
{
    if (!mCurrent)
        return;
    mOverScrollActive = false;
    bool turned = false;
    if (mBounceH == BounceTurn && mTurnH != 0 && std::abs(mOverScroll.x()) >= kTurnDistance) {
        turned = true;
        Q_EMIT horizontalTurned(truncated(mOverScroll.x()));
    }
    if (mBounceV == BounceTurn && mTurnV != 0 && std::abs(mOverScroll.y()) >= kTurnDistance) {
        turned = true;
        Q_EMIT verticalTurned(truncated(mOverScroll.y()));
    }
    // The signals go out before this reset, so a directly connected receiver still finds the old
    // over-scroll. A turn skips the spring-back: the over-scroll jumps to zero.
    if (turned) {
        mAxisDecided = false;
        mTurnH = 0;
        mTurnV = 0;
        mOverScroll = QPointF();
        mFastMode = false;
        update();
        return;
    }
    if (mOverScroll.isNull()) {
        mFastMode = false;
        update();
        return;
    }
    // The turn directions are not cleared here, so the circle slides back out with the image. They
    // stay set until the next drag starts.
    mOverScrollAnimation->stop();
    mOverScrollAnimation->setStartValue(mOverScroll);
    mOverScrollAnimation->setEndValue(QPointF(0, 0));
    mOverScrollAnimation->start();
}

void ImageZoomView::onOverScrollAnimationFinished()
{
    mFastMode = false;
    update();
}

// Draws the turn mark that follows the pull in from the edge. At rest it may still be called with
// a direction set; the circle then lies just outside the view, spanning -127 to -3 on the left.
void ImageZoomView::_drawOverScroll(QPainter *painter)
{
    if (mTurnH == 0 && mTurnV == 0)
        return;
    const int vw = width();
    const int vh = height();
    painter->save();
    painter->setPen(QColor(128, 128, 128));
    const double ox = mOverScroll.x();
    const double oy = mOverScroll.y();
    if (mTurnH != 0) {
        // The darker fill shows that letting go now would turn, by the same threshold
        // stopOverScroll() uses.
        painter->setBrush(QColor(0, 0, 0, std::abs(ox) >= kTurnDistance ? 192 : 128));
        const int ay = vh / 2 - mArrowSize.height() / 2;
        if (mTurnH > 0) {
            // The circle has radius 62 and its centre 65 pixels outside the edge, moved by the
            // over-scroll. At the full pull of 64 the centre is at -1, so about half of the circle
            // shows; the arrow starts at the centre to fall in that half.
            painter->drawEllipse(QRectF(ox - 65 - 62, vh / 2 - 62, 124, 124));
            painter->drawPixmap(QRect(truncated(ox - 65), ay, mArrowSize.width(), mArrowSize.height()), mPrevArrow);
        } else {
            painter->drawEllipse(QRectF(ox + vw + 65 - 62, vh / 2 - 62, 124, 124));
            painter->drawPixmap(QRect(truncated(vw + 65 + ox - mArrowSize.width()), ay, mArrowSize.width(),
                                      mArrowSize.height()),
                                mNextArrow);
        }
    }
    if (mTurnV != 0) {
        painter->setBrush(QColor(0, 0, 0, std::abs(oy) >= kTurnDistance ? 192 : 128));
        if (mTurnV > 0)
            painter->drawEllipse(QRectF(vw / 2 - 62, oy - 65 - 62, 124, 124));
        else
            painter->drawEllipse(QRectF(vw / 2 - 62, vh + 65 + oy - 62, 124, 124));
    }
    painter->restore();
}

// ---------------------------------------------------------------- scrolling

void ImageZoomView::_scrollByView(double dx, double dy)
{
    if (!mCurrent)
        return;
    const double scale = mCurrent->scale;
    // View pixels become image pixels: at scale 5000 a movement of 10 scrolls the image by 20.
    dx = dx * 10000.0 / scale;
    dy = dy * 10000.0 / scale;
    // Has to come before scrollBy(): it cuts dx and dy down to what the clip itself should move.
    updateOverScroll(dx, dy);
    if (mCurrent->scrollBy(dx, dy)) {
        update();
        Q_EMIT clipChanged(mCurrent->clipRect);
    }
}

void ImageZoomView::scrollView(double dx, double dy)
{
    _scrollByView(dx, dy);
}

// The distances are image pixels, relative to the present clip, while scrollView() takes view
// pixels.
void ImageZoomView::setScrollAnimated(double dx, double dy)
{
    if (!mCurrent)
        return;
    const QPointF from = mCurrent->clipRect.topLeft();
    mScrollAnimation->stop();
    mScrollAnimation->setStartValue(from);
    mScrollAnimation->setEndValue(from + QPointF(dx, dy));
    mScrollAnimation->start();
    enterFastMode();
}

void ImageZoomView::setAnimationScroll(const QPointF &point)
{
    mAnimationScroll = point;
    if (!mCurrent)
        return;
    // The point is the new top left corner of the clip in image pixels; the size is kept. Repaint
    // and signal follow only when setClip() returns true.
    if (mCurrent->setClip(QRectF(point, mCurrent->clipRect.size()))) {
        update();
        Q_EMIT clipChanged(mCurrent->clipRect);
    }
}

void ImageZoomView::onScrollAnimationFinished()
{
    mFastMode = false;
    update();
}

// Zooms about the image point under the pointer. The shown part is taken as centred in the view,
// with margins mx and my, and a pointer in a margin counts as on the nearest edge of the image.
void ImageZoomView::setScaleUnderMouse(int value)
{
    if (!mCurrent)
        return;
    const QRectF clip = mCurrent->clipRect;
    int ax = -1;
    int ay = -1;
    // An empty clip would make dw or dh zero and the divisions below invalid; the anchor then
    // stays at -1, -1, as the wheel zoom passes it.
    if (!clip.isEmpty()) {
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        const double s = mCurrent->scale / 10000.0;
        const double dw = s * clip.width();
        const double dh = s * clip.height();
        const double mx = (width() - dw) / 2;
        const double my = (height() - dh) / 2;
        const double px = std::max(mx, std::min(double(pointer.x()), mx + dw));
        const double py = std::max(my, std::min(double(pointer.y()), my + dh));
        // In a view 1000 wide, at scale 5000 with a clip 1000 wide, dw is 500 and mx is 250: a
        // pointer at 500 gives 250 * 1000 / 500 = 500 image pixels from the clip's left side.
        ax = truncated((px - mx) * clip.width() / dw + clip.x());
        ay = truncated((py - my) * clip.height() / dh + clip.y());
    }
    _askFullSize(value);
    updateScale(value, width(), height(), ax, ay, false);
    Q_EMIT scaleUnderMouseChanged(value);
}

// ---------------------------------------------------------------- keys

// Below the fit scale the whole image shows; a panorama (wider than 3 times its
// height, or less than a third as wide as high) then zooms with its left (top) edge
// held at the view's edge, so that it opens at its start.
void ImageZoomView::_keyFit(int fitMode, bool toEdge)
{
    // Needs a current image: processKeyPress() checks that before it calls. The edge is chosen
    // here, while the scale is still the one before the zoom.
    Qt::Edges edges;
    if (toEdge && mCurrent->scale < mCurrent->fitScale) {
        // 64 bits, so that tripling a side cannot overflow. The comparison is strict: 4000 x 1000
        // is held at the left, 3000 x 1000 is not.
        const qint64 w = mCurrent->contentWidth;
        const qint64 h = mCurrent->contentHeight;
        if (w > 3 * h)
            edges = Qt::LeftEdge;
        else if (3 * w < h)
            edges = Qt::TopEdge;
    }
    mFitMode = fitMode;
    Q_EMIT fitModeChanged(fitMode);
    setScaleAnimated(mCurrent->scaleOfFitMode(fitMode));
    // With no animation running there is no zoom to hold at an edge, so mScaleEdges is left as it
    // was.
    if (mScaleAnimation->state() == QAbstractAnimation::Running)
        mScaleEdges = edges;
}

// Returns true when the key was used, so that the caller can pass on the others; without an image
// no key is used.
bool ImageZoomView::processKeyPress(int key)
{
    if (!mCurrent)
        return false;
    const QRectF clip = mCurrent->clipRect;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // The steps are relative, so plus and then minus do not cancel out: 10000 goes to 11000
        // and then to 9900.
        setScaleAnimated(truncated(mCurrent->scale * 1.1));
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        setScaleAnimated(truncated(mCurrent->scale * 0.9));
        break;
    case Qt::Key_Slash:
    case Qt::Key_0: {
        const int smart = mCurrent->fitSmartScale;
        // Toggles: within a tenth of the smart fit it goes to the original size, from anywhere
        // else to the smart fit. With a smart scale of 4000, scales 3601 to 4399 count as being
        // there.
        _keyFit(std::abs(mCurrent->scale - smart) < smart * 0.1 ? FitOriginal : FitSmart, false);
        break;
    }
    case Qt::Key_1:
        _keyFit(FitOriginal, true);
        break;
    case Qt::Key_2:
        _keyFit(FitSmart, false);
        break;
    case Qt::Key_3:
        _keyFit(FitScreen, false);
        break;
    case Qt::Key_4:
        _keyFit(FitScreenFull, true);
        break;
    case Qt::Key_W:
        _keyFit(FitWidth, false);
        break;
    case Qt::Key_H:
        _keyFit(FitHeight, false);
        break;
    case Qt::Key_Colon:
    case Qt::Key_Semicolon:
        // The next four cases pass the distance left to an edge: left, right, top, bottom.
        setScrollAnimated(-clip.x(), 0);
        break;
    case Qt::Key_QuoteDbl:
    case Qt::Key_Apostrophe:
        setScrollAnimated(mCurrent->contentWidth - (clip.x() + clip.width()), 0);
        break;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        setScrollAnimated(0, -clip.y());
        break;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        setScrollAnimated(0, mCurrent->contentHeight - (clip.y() + clip.height()));
        break;
    case Qt::Key_Up:
        _scrollByView(0, -16);
        break;
    case Qt::Key_Down:
        _scrollByView(0, 16);
        break;
    default:
        return false;
    }
    return true;
}

bool ImageZoomView::processKeyRelease(int key)
{
    Q_UNUSED(key)
    return false;
}

// ---------------------------------------------------------------- mouse

void ImageZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        mPressed = true;
        // Any press of the left button may become a tap until the pointer moves too far.
        mTapCandidate = true;
        mLastPos = event->localPos().toPoint();
        mPressPos = mLastPos;
        if (mCurrent)
            startOverScroll();
    } else if (event->button() == Qt::BackButton) {
        // The back button shows the next image, as a drag to the left does.
        if (mBounceH == BounceTurn)
            Q_EMIT horizontalTurned(-kOverScrollLimit);
    } else if (event->button() == Qt::ForwardButton) {
        // The sign is that of a drag to the right, which pulls in the previous image.
        if (mBounceH == BounceTurn)
            Q_EMIT horizontalTurned(kOverScrollLimit);
    }
    QWidget::mousePressEvent(event);
}

void ImageZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (mPressed) {
        const QPoint p = event->localPos().toPoint();
        // Last minus current: dragging to the right gives a negative x, which moves the clip left,
        // so the image follows the pointer.
        const QPoint movement = mLastPos - p;
        mLastPos = p;
        if (mCurrent)
            _scrollByView(movement.x(), movement.y());
        // Measured from the press, not from the last event, so a slow drag counts too. Once over 2
        // pixels on either axis it is no tap any more, even if the pointer comes back.
        if (std::abs(p.x() - mPressPos.x()) > 2 || std::abs(p.y() - mPressPos.y()) > 2)
            mTapCandidate = false;
    }
    QWidget::mouseMoveEvent(event);
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    if (mPressed)
        stopOverScroll();
    mPressed = false;
    if (mTapCandidate)
        Q_EMIT tap(event->button());
    mTapCandidate = false;
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- wheel

void ImageZoomView::wheelEvent(QWheelEvent *event)
{
    if (!mCurrent)
        return;
    // Any of these modifiers turns the wheel or touchpad from scrolling or turning to zooming.
    const bool modified = (event->modifiers() & kWheelModifiers) != 0;
    int vertical = event->angleDelta().y();
    // X11 turns the wheel into a horizontal one while Alt is held.
    if (vertical == 0 && (event->modifiers() & Qt::AltModifier))
        vertical = event->angleDelta().x();

    if (NativeEventFilter::isTouchpadLike(event)) {
        if (!modified) {
            QPointF movement;
            if (!event->pixelDelta().isNull()) {
                movement = -QPointF(event->pixelDelta());
            } else {
                // Turns an angle into whole pixels, 30 for 120 units, and carries the fraction to
                // the next event so that slow scrolling is not lost. An angle of 10 gives -2.5: a
                // step of -2 with -0.5 kept; the next 10 gives -3. A fraction left from the other
                // direction is dropped.
                auto axis = [](int angle, float &remainder) {
                    const float h = -angle / 120.0f;
                    if (remainder != 0 && (remainder < 0) != (h < 0))
                        remainder = 0;
                    const float v = 30 * h + remainder;
                    const int step = int(std::trunc(v));
                    remainder = v - step;
                    return step;
                };
                movement.setX(axis(event->angleDelta().x(), mWheelRemainderH));
                movement.setY(axis(event->angleDelta().y(), mWheelRemainderV));
            }
            if (!movement.isNull())
                _scrollByView(movement.x(), movement.y());
        } else if (vertical != 0) {
            const int target = truncated(mCurrent->scale * (vertical > 0 ? 1.1 : 0.9));
            _askFullSize(target);
            updateScale(target, width(), height(), -1, -1, false);
        }
    } else if (vertical != 0) {
        // A high-resolution wheel sends parts of a notch: a notch counts once 120
        // units in one direction are gathered.
        if (mWheelNotch != 0 && (mWheelNotch > 0) != (vertical > 0))
            mWheelNotch = 0;
        // Parts add up and the rest is carried: 40 three times makes one notch, while 150 makes
        // one and leaves 30.
        mWheelNotch += vertical;
        const int notches = mWheelNotch / kNotch;
        if (notches != 0) {
            mWheelNotch -= notches * kNotch;
            if (!modified) {
                Q_EMIT horizontalTurned(notches * kNotch);
            } else {
                // Up to three notches count as three, so one notch already zooms by 1.3 or 0.7;
                // five notches up give 1.5.
                const double factor = 1 + (notches > 0 ? 1 : -1) * std::max(3, std::abs(notches)) * 0.1;
                const int target = truncated(mCurrent->scale * factor);
                _askFullSize(target);
                updateScale(target, width(), height(), -1, -1, false);
            }
        }
    }
    // The parents see the wheel too.
    event->ignore();
}

// ---------------------------------------------------------------- gestures and scroll phases

bool ImageZoomView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::SmartZoomNativeGesture:
            if (mCurrent) {
                const int fit = mCurrent->fitScale;
                // The switch point lies halfway between the fit scale and 10000, the original
                // size: with a fit of 4000, a scale of 7000 or more goes back to the fit and a
                // smaller one to 10000.
                setScaleAnimated(mCurrent->scale >= (fit + 10000) / 2 ? fit : 10000);
            }
            break;
        case Qt::ZoomNativeGesture:
            enterFastMode();
            // The gesture's value is the change since the last event, so it is applied to the
            // present scale: 0.05 makes it 1.05 times as large.
            setScaleUnderMouse(truncated((gesture->value() + 1) * scale()));
            break;
        case Qt::EndNativeGesture:
            // The pinch is over: one smooth paint.
            if (mFastMode && mScaleAnimation->state() == QAbstractAnimation::Stopped
                && mScrollAnimation->state() == QAbstractAnimation::Stopped)
                leaveFastMode();
            break;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

bool ImageZoomView::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll phases come as events sent to the application object and frame a touchpad scroll
    // as press and release frame a mouse drag. Only between them can touchpad scrolling build up
    // over-scroll. The event is passed on to the base class, not consumed here.
    if (watched == QCoreApplication::instance()) {
        if (event->type() == ScrollPhaseBegan) {
            if (mCurrent)
                startOverScroll();
        } else if (event->type() == ScrollPhaseEnded) {
            stopOverScroll();
        }
    }
    return QWidget::eventFilter(watched, event);
}
