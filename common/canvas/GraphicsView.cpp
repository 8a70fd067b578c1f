/*
 * Shows one scene and turns mouse, wheel, key and gesture input into scrolling and zooming. Zoom
 * requests meet in one routine that clamps the value, changes the transform and reports the
 * result. Scroll bar moves, scene rectangle changes, resizes and zooms all end in one update of
 * the visible rectangle, which reports only a changed one. Drags, native gestures and resizes
 * switch smooth pixmap scaling off while they last, and leaving that mode repaints the items. The
 * listener is held as a plain pointer and handed to the scene as well, so it must outlive its
 * registration.
 */
#include "GraphicsView.h"

#include "AutoScroller.h"
#include "CoHeldButtons.h"
#include "GraphicsEvent.h"
#include "GraphicsScene.h"

#include <QAbstractButton>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

DropHintLabel::DropHintLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("dropHintLabel"));
    setStyleSheet(QStringLiteral("padding: 16px;"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

void DropHintLabel::setAnchorColor(const QColor &color)
{
    mAnchorColor = color;
    update();
}

void DropHintLabel::setText(const QString &text)
{
    // The text is kept without the style block, so that a rebuild can wrap it afresh.
    mText = text;
    _rebuild();
}

void DropHintLabel::setOpenHint(QAbstractButton *open)
{
    static const QString link = QStringLiteral("lvq://open");
    setText(QStringLiteral("<p style=\"line-height:130%\">") + tr("dropphotohere") + QStringLiteral("<br/>")
            + QStringLiteral("<a href=\"%1\">%2</a>").arg(link, tr("editor/open")) + QStringLiteral("</p>"));
    // The button is the context of the connection, which therefore ends with it; the captured
    // pointer is not used after the button is gone.
    connect(this, &QLabel::linkActivated, open, [open](const QString &activated) {
        if (activated == link)
            open->click();
    });
}

bool DropHintLabel::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        _rebuild();
    return QLabel::event(event);
}

void DropHintLabel::_rebuild()
{
    if (mText.isEmpty()) {
        QLabel::setText(QString());
    } else {
        // Each channel is padded to two hex digits: 0, 128, 255 becomes 0080ff. Without the
        // padding a small channel would shift the digits after it.
        const QString rgb = QStringLiteral("%1%2%3")
                                .arg(mAnchorColor.red(), 2, 16, QLatin1Char('0'))
                                .arg(mAnchorColor.green(), 2, 16, QLatin1Char('0'))
                                .arg(mAnchorColor.blue(), 2, 16, QLatin1Char('0'));
        QLabel::setText(QStringLiteral("<style>a { color: #%1; }</style>").arg(rgb) + mText);
    }
    // No layout sizes the label, so it takes its new size here, before the view centres it by
    // width and height.
    adjustSize();
}

GraphicsView::GraphicsView(QWidget *parent)
    : QGraphicsView(parent)
    , mScene(new GraphicsScene(this))
{
    setScene(mScene);
    setBackgroundBrush(Qt::NoBrush);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A plain zoom keeps the middle of the view in place; a zoom under the mouse corrects the
    // position itself afterwards.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setDragMode(QGraphicsView::NoDrag);
    // The hidden bars still hold the scroll position and its limits, and dragging and zooming move
    // the content through them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &GraphicsView::onVisualRectChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphicsView::onVisualRectChanged);
    connect(mScene, &QGraphicsScene::sceneRectChanged, this, &GraphicsView::onVisualRectChanged);
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setCursor(Qt::OpenHandCursor);
    mHeld = new CoHeldButtons(viewport());
    mAutoScroller = new AutoScroller(this);
    mResizeTimer = new QTimer(this);
    mResizeTimer->setSingleShot(true);
    mResizeTimer->setInterval(kResizeSettleMs);
    connect(mResizeTimer, &QTimer::timeout, this, &GraphicsView::onResizeTimeout);
}

void GraphicsView::setEventListener(GraphicsEvent *listener)
{
    mListener = listener;
    // For a mouse event that reaches the scene the listener is called twice: by the scene before
    // its items, then by the view after its own handling.
    mScene->setEventListener(listener);
}

void GraphicsView::setDragScrollingEnabled(bool enabled)
{
    mDragScrollingEnabled = enabled;
    if (enabled)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

void GraphicsView::setMouseEventEnabledWhenDragScrolling(bool enabled)
{
    mMouseEventsWhenDragScrolling = enabled;
}

bool GraphicsView::isFastMode() const
{
    // The render hint itself is the state, with no flag beside it; changing this hint elsewhere
    // also changes the mode, without the signal.
    return !renderHints().testFlag(QPainter::SmoothPixmapTransform);
}

bool GraphicsView::isSceneFullyVisible() const
{
    // The visible rectangle is already cut to the scene rectangle, so it contains the scene only
    // when nothing of it is off screen.
    return mVisualRect.contains(mScene->sceneRect());
}

void GraphicsView::setZoom(double zoom)
{
    _zoom(zoom, false);
}

void GraphicsView::setZoomUnderMouse(double zoom)
{
    _zoom(zoom, true);
}

void GraphicsView::setZoomRange(double minimum, double maximum)
{
    // The current zoom is left as it is; the new limits count from the next zoom request.
    mMinZoom = minimum;
    mMaxZoom = maximum;
}

void GraphicsView::_zoom(double wanted, bool underMouse)
{
    // The minimum is applied last, so it wins over an inverted range.
    const double clamped = qMax(mMinZoom, qMin(mMaxZoom, wanted));
    // At a limit nothing happens: with a maximum of 8 and a zoom of 8, a request for 10.4 clamps
    // to 8 and nobody is notified.
    if (clamped == mZoom)
        return;
    mZoom = clamped;
    QPoint viewPos;
    QPointF scenePos;
    if (underMouse) {
        // The scene point under the cursor has to be read before the transform changes, or there
        // would be nothing to put back.
        viewPos = mapFromGlobal(QCursor::pos());
        scenePos = mapToScene(viewPos);
    }
    {
        // The scroll bars move while the transform changes and the content is put
        // back under the mouse; the visible rectangle is worked out once, at the end.
        const QScopedValueRollback<bool> settling(mZooming, true);
        setTransform(QTransform::fromScale(mZoom, mZoom), false);
        if (underMouse) {
            // In a view 400 wide with the cursor at 100, going from zoom 1 to 2 about the middle
            // takes the point to 0. The difference of -100 scrolls it back under the cursor, as
            // far as the scroll bars allow.
            const QPoint moved = mapFromScene(scenePos) - viewPos;
            _scrollBy(moved.x(), moved.y());
        }
    }
    _updateVisualRect(size());
    // By now the change of the visible rectangle has been reported, so receivers hear of the
    // rectangle before the zoom.
    if (mListener)
        mListener->viewZoomChanged(mZoom);
    Q_EMIT zoomChanged(mZoom);
}

// Moves the content by (dx, dy) view pixels; the horizontal sense follows the
// layout direction.
void GraphicsView::_scrollBy(int dx, int dy)
{
    QScrollBar *h = horizontalScrollBar();
    // A bar stops at the end of its range, so a step past the edge is cut short rather than
    // carried over.
    h->setValue(h->value() + (isRightToLeft() ? -dx : dx));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void GraphicsView::_updateVisualRect(const QSize &size)
{
    const QPointF topLeft = mapToScene(QPoint(0, 0));
    // The size is a parameter so that a resize can pass the one from its event. At zoom 2 a width
    // of 800 covers 400 scene units.
    const QPointF bottomRight = mapToScene(QPoint(size.width(), size.height()));
    const QRectF mapped(topLeft, QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    const QRectF rect = mScene->sceneRect().intersected(mapped);
    // The comparison is relative, so zero equals only an exact zero; a tiny step away from it is
    // reported as a change.
    if (qFuzzyCompare(rect.x(), mVisualRect.x()) && qFuzzyCompare(rect.y(), mVisualRect.y()) &&
        qFuzzyCompare(rect.width(), mVisualRect.width()) && qFuzzyCompare(rect.height(), mVisualRect.height()))
        return;
    // Stored before anyone is told, so that a receiver that scrolls or zooms in response is
    // compared with the new rectangle.
    mVisualRect = rect;
    Q_EMIT visualRectChanged(rect);
    if (mListener)
        mListener->viewVisualRectChanged(rect);
}

void GraphicsView::onVisualRectChanged()
{
    if (!mZooming)
        _updateVisualRect(size());
}

void GraphicsView::setVisualRect(const QRectF &rect)
{
    // Only the middle of the rectangle is used; its size does not change the zoom, and near the
    // scene's edge the scroll bars limit the move.
    centerOn(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
}

void GraphicsView::_enterFastMode()
{
    if (isFastMode())
        return;
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    Q_EMIT fastModeChanged(true);
}

void GraphicsView::_leaveFastMode()
{
    if (!isFastMode())
        return;
    setRenderHint(QPainter::SmoothPixmapTransform, true);
    Q_EMIT fastModeChanged(false);
    // Items that keep their painted pixels would go on showing those made without smoothing, so
    // each one is told to paint again.
    mScene->updateAllItems();
}

void GraphicsView::enterFastMode()
{
    // A resize timeout still pending would otherwise end the mode in the middle of a drag or
    // gesture.
    mResizeTimer->stop();
    _enterFastMode();
}

void GraphicsView::leaveFastMode()
{
    mResizeTimer->stop();
    _leaveFastMode();
}

void GraphicsView::setFastMode(bool isFastMode)
{
    if (isFastMode)
        enterFastMode();
    else
        leaveFastMode();
}

void GraphicsView::onResizeTimeout()
{
    _leaveFastMode();
}

void GraphicsView::setDropHint(const QString &text)
{
    if (text.isEmpty()) {
        if (mDropHint) {
            // Deleted later, not at once, because the call may come from a slot of the label's own
            // link signal.
            mDropHint->deleteLater();
            mDropHint = nullptr;
        }
        return;
    }
    if (!mDropHint) {
        mDropHint = new DropHintLabel(viewport());
        connect(mDropHint, &QLabel::linkActivated, this, &GraphicsView::dropHintLinkActivated);
        // A child added to a parent that is already visible stays hidden until it is shown.
        mDropHint->show();
    }
    mDropHint->setText(text);
    _centerDropHint(size());
}

void GraphicsView::setOpenDropHint(QAbstractButton *open)
{
    // This creates the label if there is none, which the next line relies on. The linked text then
    // replaces the plain one and has another size, hence the second centring.
    setDropHint(tr("dropphotohere"));
    mDropHint->setOpenHint(open);
    _centerDropHint(size());
}

void GraphicsView::_centerDropHint(const QSize &size)
{
    if (mDropHint)
        mDropHint->move((size.width() - mDropHint->width()) / 2, (size.height() - mDropHint->height()) / 2);
}

void GraphicsView::showDropHint()
{
    if (mDropHint)
        mDropHint->show();
}

void GraphicsView::hideDropHint()
{
    if (mDropHint)
        mDropHint->hide();
}

void GraphicsView::setDropHintVisible(bool visible)
{
    if (mDropHint)
        mDropHint->setVisible(visible);
}

void GraphicsView::startAutoScroll(const QPointF &scenePos)
{
    // The test is made in view pixels; a point it turns down leaves the scroller as it was.
    if (mAutoScroller->shouldAutoScroll(mapFromScene(scenePos)))
        mAutoScroller->startAutoScroll();
}

void GraphicsView::stopAutoScroll()
{
    mAutoScroller->stopAutoScroll();
}

void GraphicsView::stopAutoScrollDelayed()
{
    mAutoScroller->stopAutoScrollDelayed();
}

QImage GraphicsView::grabView()
{
    QImage image(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // A new QImage has undefined pixels, and blending transparent over them would change
        // nothing; the Source mode overwrites them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), Qt::transparent);
    }
    // The viewport fills itself with its palette or style background; the picture
    // holds the scene alone.
    QWidget *vp = viewport();
    const bool noBackground = vp->testAttribute(Qt::WA_NoSystemBackground);
    vp->setAttribute(Qt::WA_NoSystemBackground, true);
    vp->render(&image, QPoint(0, 0), QRegion(vp->rect()), QWidget::DrawChildren);
    vp->setAttribute(Qt::WA_NoSystemBackground, noBackground);
    return image;
}

void GraphicsView::setSceneRectWithMargin(const QRectF &rect)
{
    // The margin is in scene units, so it grows with the zoom: 20 units are 40 pixels at zoom 2.
    mScene->setSceneRect(rect.adjusted(-20, -20, 20, 20));
}

bool GraphicsView::_passMouseWhileDragging() const
{
    // A drag made with Space alone, while drag scrolling is off, is kept from the scene.
    return mDragScrollingEnabled && mMouseEventsWhenDragScrolling;
}

void GraphicsView::mousePressEvent(QMouseEvent *event)
{
    mDragScrolling = false;
    if (event->button() == Qt::LeftButton && (mDragScrollingEnabled || mSpaceHeld)) {
        mDragScrolling = true;
        event->accept();
        mLastMousePos = event->localPos().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        enterFastMode();
        // Read by the double-click handler after it has run its press through here; a drag not
        // passed to the scene counts as not taken.
        mSceneTookPress = false;
        if (_passMouseWhileDragging()) {
            QGraphicsView::mousePressEvent(event);
            mSceneTookPress = event->isAccepted();
        }
    } else {
        QGraphicsView::mousePressEvent(event);
        mSceneTookPress = event->isAccepted();
    }
    if (mListener)
        mListener->viewMouseEvent(event, mDragScrolling);
}

// A quick second press arrives as a double click. The canvas has no double-click
// gesture: it is a press like the first, for drag scrolling, the scene's listener,
// the items and the view's listener alike, so that a tool sees every press. Unless
// the scene took it, the double click goes on to the widgets around the view (a
// full-screen preview closes on one).
void GraphicsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The scene overrides press, move and release but not double click, so the event has to be a
    // real press to reach its listener. The timestamp is no constructor argument and is copied
    // separately.
    QMouseEvent press(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
                      event->button(), event->buttons(), event->modifiers(), event->source());
    press.setTimestamp(event->timestamp());
    mousePressEvent(&press);
    event->setAccepted(mSceneTookPress);
}

void GraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (mDragScrolling) {
        const QPoint pos = event->localPos().toPoint();
        // Old minus new makes the content follow the hand: from 100 to 110 the step is -10, and in
        // a left-to-right layout the lower bar value moves the picture 10 pixels right.
        _scrollBy(mLastMousePos.x() - pos.x(), mLastMousePos.y() - pos.y());
        mLastMousePos = pos;
        if (_passMouseWhileDragging())
            QGraphicsView::mouseMoveEvent(event);
    } else {
        QGraphicsView::mouseMoveEvent(event);
    }
    if (mListener)
        mListener->viewMouseEvent(event, mDragScrolling);
}

void GraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    // Remembered because the flag is cleared before the listener is told whether this release
    // ended a drag.
    const bool wasDragging = mDragScrolling;
    if (wasDragging) {
        if (mDragScrollingEnabled || mSpaceHeld)
            viewport()->setCursor(Qt::OpenHandCursor);
        else
            viewport()->unsetCursor();
        mDragScrolling = false;
        leaveFastMode();
        if (_passMouseWhileDragging())
            QGraphicsView::mouseReleaseEvent(event);
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
    if (mListener)
        mListener->viewMouseEvent(event, wasDragging);
}

bool GraphicsView::releaseHeldButtons()
{
    return mHeld->release();
}

void GraphicsView::hideEvent(QHideEvent *event)
{
    // A canvas put away (another tab in front) hears nothing more of the button
    // held on it.
    releaseHeldButtons();
    QGraphicsView::hideEvent(event);
}

void GraphicsView::wheelEvent(QWheelEvent *event)
{
    // Other modifier bits, such as the keypad's, do not count; without one of these four the wheel
    // scrolls as usual.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!mods) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    int dy = event->angleDelta().y();
    // X11 turns the wheel sideways while Alt is held.
    if (dy == 0 && (mods & Qt::AltModifier))
        dy = event->angleDelta().x();
    if (dy == 0)
        return;
    // Touchpads (and anything the system made up) scroll in small continuous steps;
    // a mouse sends whole notches of 120 with neither pixel delta nor phase.
    const bool continuous = event->source() != Qt::MouseEventNotSynthesized || dy % 120 != 0 ||
                            !event->pixelDelta().isNull() || event->phase() != Qt::NoScrollPhase;
    double factor;
    if (continuous) {
        // One small step changes the zoom by a tenth whatever its distance; a delta of 30, not a
        // multiple of 120, lands here.
        factor = dy > 0 ? 1.1 : 0.9;
    } else {
        // Rounded up to whole notches and raised to at least three: 120 gives 1, so 3 and a factor
        // of 1.3 or 0.7; 480 gives 4 and 1.4 or 0.6.
        const int steps = qMax(3, (std::abs(dy) + 119) / 120);
        factor = dy > 0 ? 1 + 0.1 * steps : 1 - 0.1 * steps;
    }
    _zoom(mZoom * factor, true);
}

void GraphicsView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        mSpaceHeld = true;
        if (!mDragScrollingEnabled)
            viewport()->setCursor(Qt::OpenHandCursor);
    }
    QGraphicsView::keyPressEvent(event);
    if (mListener)
        mListener->viewKeyEvent(event);
}

void GraphicsView::keyReleaseEvent(QKeyEvent *event)
{
    // A repeated release would otherwise drop the held state while the key is still down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        mSpaceHeld = false;
        // If Space is let go during a drag the closed hand stays; the button's release then picks
        // the cursor from the state of the key.
        if (!mDragScrollingEnabled && !mDragScrolling)
            viewport()->unsetCursor();
    }
    QGraphicsView::keyReleaseEvent(event);
    if (mListener)
        mListener->viewKeyEvent(event);
}

void GraphicsView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    if (mListener)
        mListener->viewEnterEvent(event);
}

void GraphicsView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (mListener)
        mListener->viewLeaveEvent(event);
}

void GraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling moves the viewport's children along; the hint stays in the middle.
    _centerDropHint(size());
}

void GraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    _updateVisualRect(event->size());
    _centerDropHint(event->size());
    Q_EMIT viewSizeChanged(event->size(), event->oldSize());
    _enterFastMode();
    // Each resize event starts the wait again, so smoothing returns only once the size has been
    // still for the whole interval.
    mResizeTimer->start();
}

bool GraphicsView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            enterFastMode();
            break;
        case Qt::EndNativeGesture:
            leaveFastMode();
            break;
        case Qt::ZoomNativeGesture:
            // The gesture reports a relative change: 0.05 at zoom 2 asks for 2.1.
            _zoom((1 + gesture->value()) * mZoom, true);
            break;
        case Qt::SmartZoomNativeGesture: {
            const QRectF scene = sceneRect();
            // At least 1, so that an empty scene does not divide by zero.
            const int w = int(qMax(1.0, scene.width()));
            const int h = int(qMax(1.0, scene.height()));
            // Leaves a twentieth free and does not enlarge beyond 1: a scene of 2000 by 1000 in a
            // view of 1000 by 800 gives 0.5 * 0.95 = 0.475.
            const double fit = qMin(1.0, qMin(double(width()) / w, double(height()) / h) * 0.95);
            // Switches between the two ends by whichever is farther: with a maximum of 8 and a fit
            // of 0.475 the middle is 4.2375, so zoom 1 goes to 8 and zoom 8 to 0.475.
            _zoom(mZoom > (mMaxZoom + fit) / 2 ? fit : mMaxZoom, true);
            break;
        }
        default:
            break;
        }
    }
    return QGraphicsView::event(event);
}
