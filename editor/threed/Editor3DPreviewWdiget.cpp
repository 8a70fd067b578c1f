/*
 * Shows an image at a fixed fitting zoom and turns a mouse drag over it into a size and a
 * direction. The view passes its mouse, enter and leave events to Editor3DPreviewWdiget, which
 * hands them through Editor3DItem to the band; commit() travels back the same way. The receiver of
 * commit() then reads parameters(), which stays valid after the release because the band keeps its
 * two points. setImage() has to run before a drag can be taken, since it gives the band its view
 * and rectangle.
 */
#include "Editor3DPreviewWdiget.h"

#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>

#include <algorithm>

// ------------------------------------------------------------------ Editor3DRubberBand

Editor3DRubberBand::Editor3DRubberBand(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    mShowTimer.setInterval(2000);
    mShowTimer.setSingleShot(true);
    // The repaint at timeout removes a line that was shown only because the timer was running.
    connect(&mShowTimer, &QTimer::timeout, this, &Editor3DRubberBand::onTimeout);
}

void Editor3DRubberBand::setGraphicsView(GraphicsView *view)
{
    mView = view;
}

void Editor3DRubberBand::setRect(const QRectF &rect)
{
    // boundingRect() depends on mRect, so the scene must be told before the rectangle changes.
    prepareGeometryChange();
    setPos(0, 0);
    mRect = rect;
    setRotation(0);
}

// Both values are in the band's own coordinates, so the zoom does not affect them: a press at (10,
// 20) and a last move to (110, 20) give the direction (100, 0).
QVariantMap Editor3DRubberBand::parameters() const
{
    return {{QStringLiteral("size"), QSizeF(mRect.width(), mRect.height())},
        {QStringLiteral("direction"), mCurrentPoint - mPressPoint}};
}

void Editor3DRubberBand::setMode(int mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    update(boundingRect());
    Q_EMIT changed();
}

void Editor3DRubberBand::showShortly()
{
    update();
    mShowTimer.start();
}

void Editor3DRubberBand::onTimeout()
{
    update();
}

void Editor3DRubberBand::enterEvent()
{
    mHovered = true;
    update();
}

void Editor3DRubberBand::leaveEvent()
{
    mHovered = false;
    update();
}

// Hovering alone shows nothing; a button must be down as well.
bool Editor3DRubberBand::isLineShown() const
{
    return mPressed && (mHovered || mShowTimer.isActive());
}

void Editor3DRubberBand::updateLine(const QPointF &point)
{
    // The band's bounding rectangle reaches far past the view; a move repaints only
    // the old and the new line with a margin for the pen.
    const double zoom = mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
    // Dividing by the zoom keeps the margin at 4 screen pixels: at zoom 0.5 it is 8 units.
    const double margin = 4 / zoom;
    // Taken before mCurrentPoint is overwritten, or the old line would not be erased. normalized()
    // is needed because a drag to the left or upwards gives a negative width or height.
    const QRectF before = QRectF(mPressPoint, mCurrentPoint).normalized();
    const QRectF after = QRectF(mPressPoint, point).normalized();
    mCurrentPoint = point;
    update(before.united(after).adjusted(-margin, -margin, margin, margin));
}

// A press sets both points to the same place, so a click without a move still emits commit(), with
// a direction of (0, 0).
bool Editor3DRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mView)
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        mPressed = true;
        mPressPoint = p;
        mCurrentPoint = p;
        setGraphicsViewCursor(Qt::ClosedHandCursor);
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove:
        // Plain hovering only sets the cursor; the event is reported as not taken.
        if (event->buttons() == Qt::NoButton) {
            setGraphicsViewCursor(Qt::OpenHandCursor);
            return false;
        }
        updateLine(p);
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        // The release position is not read, so the direction ends at the last move.
        Q_EMIT commit();
        mPressed = false;
        mView->stopAutoScroll();
        update();
        setGraphicsViewCursor(Qt::OpenHandCursor);
        return true;
    default:
        return false;
    }
}

void Editor3DRubberBand::setGraphicsViewCursor(Qt::CursorShape shape)
{
    // Moves arrive often, so the cursor is set only when its shape differs.
    if (mView && mView->viewport()->cursor().shape() != shape)
        mView->viewport()->setCursor(shape);
}

// Reaches far beyond the image so that a line dragged outside it is still painted. For a 1000 x
// 600 band the second rectangle runs from x = -2700 to 6700, inside the fixed square; a width
// above 2150 extends the result to the right.
QRectF Editor3DRubberBand::boundingRect() const
{
    return QRectF(-13600, -13600, 27200, 27200)
        .united(QRectF(4 * mRect.x() - 700, 4 * mRect.y() - 700, 8 * mRect.width() + 1400, 8 * mRect.height() + 1400));
}

void Editor3DRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Replaces the clip already set on the painter, so the line is not cut at a narrower one.
    painter->setClipRect(boundingRect(), Qt::ReplaceClip);
    if (!isLineShown())
        return;
    const double zoom = mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
    // A width of 1 / zoom is one screen pixel. The grey line lies under white dashes, which keeps
    // it visible on light and dark images; the dash lengths count in pen widths and so follow the
    // zoom too.
    QPen pen(QColor(170, 170, 170, 255), 1 / zoom, Qt::SolidLine, Qt::FlatCap);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    painter->drawLine(mPressPoint, mCurrentPoint);
    pen.setColor(QColor(255, 255, 255, 255));
    pen.setDashPattern({2, 2});
    painter->setPen(pen);
    painter->drawLine(mPressPoint, mCurrentPoint);
}

// ------------------------------------------------------------------ Editor3DItem

Editor3DItem::Editor3DItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
    , mBand(new Editor3DRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    connect(mBand, &Editor3DRubberBand::changed, this, &Editor3DItem::onChanged);
    connect(mBand, &Editor3DRubberBand::commit, this, &Editor3DItem::commit);
}

void Editor3DItem::enter(const QSize &imageSize)
{
    prepareGeometryChange();
    // The band refuses mouse events until it gets its view here.
    mBand->setGraphicsView(mView);
    const int w = imageSize.width();
    const int h = imageSize.height();
    // The halves are whole numbers: a width of 101 runs from -50 to 51.
    mRect = QRectF(-(w / 2), -(h / 2), w, h);
    mBand->setRect(mRect);
    mBand->setVisible(true);
}

void Editor3DItem::showRubberBandShortly()
{
    mBand->showShortly();
}

QVariantMap Editor3DItem::parameters() const
{
    return mBand->parameters();
}

int Editor3DItem::mode() const
{
    return mBand->mode();
}

void Editor3DItem::setMode(int mode)
{
    mBand->setMode(mode);
}

bool Editor3DItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    return mBand->mouseEvent(event);
}

void Editor3DItem::enterEvent()
{
    mBand->enterEvent();
}

void Editor3DItem::leaveEvent()
{
    mBand->leaveEvent();
}

void Editor3DItem::onChanged()
{
    Q_EMIT changed();
    update();
}

QRectF Editor3DItem::boundingRect() const
{
    return mRect;
}

void Editor3DItem::paint(QPainter *, const QRectF &)
{
}

// ------------------------------------------------------------------ Editor3DPreviewWdiget

Editor3DPreviewWdiget::Editor3DPreviewWdiget(QWidget *parent)
    : QFrame(parent)
    , mView(new GraphicsView)
{
    // Dragging must turn the object, not scroll the view.
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    mImageItem = new GraphicsImageItem;
    mView->scene()->addItem(mImageItem);
    mView->centerOn(mImageItem);
    mItem = new Editor3DItem(mView);
    connect(mItem, &Editor3DItem::changed, this, &Editor3DPreviewWdiget::changed);
    connect(mItem, &Editor3DItem::commit, this, &Editor3DPreviewWdiget::commit);
    // Added after the image, so with equal z values it lies on top.
    mView->scene()->addItem(mItem);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);
}

// The order matters: fitScale() measures the image item, so the item needs its new image first.
// Restarting the band's timer lets a drag still in progress stay visible for a while.
void Editor3DPreviewWdiget::setImage(const QImage &image)
{
    mImage = image;
    // copy() gives the item pixels of its own, apart from mImage and the caller's image.
    mImageItem->setImage(image.copy());
    mView->setSceneRect(mImageItem->boundingRect());
    fitScale(mView->size());
    mItem->enter(image.size());
    mItem->showRubberBandShortly();
}

void Editor3DPreviewWdiget::setPreviewImage(const QImage &image, bool)
{
    mImage = image;
    const QRectF before = mView->sceneRect();
    mImageItem->setImage(image);
    mView->setSceneRect(mImageItem->boundingRect());
    // The old area is repainted as well, since the new image may be smaller and leave parts of it
    // uncovered.
    mView->scene()->update(before);
    fitScale(mView->size());
}

void Editor3DPreviewWdiget::fitScale(const QSize &viewSize)
{
    const QRectF image = mImageItem->boundingRect();
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // A 1600 x 900 image in an 800 x 600 view gets min(0.5, 0.667) * 0.95 = 0.475; a 400 x 300
    // image would get 1.9 and is held at 1.
    const double z = std::min(
        std::min(viewSize.width() / image.width(), viewSize.height() / image.height()) * 0.95, 1.0);
    // A range of one value fixes the zoom, and it is set first so that z is already allowed when
    // it is applied.
    mView->setZoomRange(z, z);
    mView->setZoom(z);
}

QVariantMap Editor3DPreviewWdiget::parameters() const
{
    return mItem->parameters();
}

bool Editor3DPreviewWdiget::eventFilter(QObject *object, QEvent *event)
{
    // The zoom depends on the view's size, so each resize refits the image; the event still goes
    // on to the view.
    if (object == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(object, event);
}

void Editor3DPreviewWdiget::viewEnterEvent(QEvent *)
{
    mItem->enterEvent();
}

void Editor3DPreviewWdiget::viewLeaveEvent(QEvent *)
{
    mItem->leaveEvent();
}

void Editor3DPreviewWdiget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // Events the band does not take, such as hover moves, are not accepted here.
    if (mItem->mouseEvent(event))
        event->accept();
}
