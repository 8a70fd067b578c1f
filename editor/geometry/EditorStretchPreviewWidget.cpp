/*
 * Shows one image fitted to a view and lets the user edit a stretch band on top of it. Mouse,
 * enter and leave events go from the view to the widget, its event listener, then to the item and
 * on to the band; the band's changed and commit signals travel back through the item and leave as
 * the widget's own. A new image goes through setImage(), which lays the band out again, while a
 * rendered result goes through setPreviewImage(), which replaces the picture and leaves the band
 * alone.
 */
#include "EditorStretchPreviewWidget.h"

#include "EditorStretchRubberBand.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>

// ---- the item ----

EditorStretchItem::EditorStretchItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
    , mBand(new EditorStretchRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    connect(mBand, &EditorStretchRubberBand::changed, this, &EditorStretchItem::onChanged);
    connect(mBand, &EditorStretchRubberBand::commit, this, &EditorStretchItem::commit);
}

void EditorStretchItem::enter(const QSize &size)
{
    // boundingRect() returns mRect, so the scene has to be told before the rectangle changes.
    prepareGeometryChange();
    mBand->setGraphicsView(mView);
    // The halves are integer divisions, which keeps the corner on whole coordinates: 101 x 50
    // gives x = -50, y = -25 and a right edge at 51.
    mRect = QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
    mBand->setRect(mRect);
    mBand->show();
}

// Drops both images and detaches the band from the view; enter() attaches it again.
void EditorStretchItem::leave()
{
    mFirst = QImage();
    mSecond = QImage();
    mBand->hide();
    mBand->setGraphicsView(nullptr);
}

void EditorStretchItem::showBand(bool show)
{
    mBand->setVisible(show);
    if (show)
        mBand->enterEvent();
    else
        mBand->leaveEvent();
}

void EditorStretchItem::setImage(const QImage &first, const QImage &second)
{
    mFirst = first;
    mSecond = second;
    Q_EMIT changed();
    update();
}

int EditorStretchItem::mode() const
{
    return mBand->mode();
}

void EditorStretchItem::setMode(int mode)
{
    mBand->setMode(mode);
}

void EditorStretchItem::setBand(const QVariantMap &band)
{
    mBand->setBand(band);
}

void EditorStretchItem::showRubberBandShortly()
{
    mBand->showShortly();
}

QVariantMap EditorStretchItem::parameters() const
{
    return {
        {QStringLiteral("mode"), QStringLiteral("shape")},
        {QStringLiteral("inverted"), false},
        {QStringLiteral("size"), mRect.size()},
        {QStringLiteral("parameters"), mBand->parameters()},
    };
}

bool EditorStretchItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    return mBand->mouseEvent(event);
}

void EditorStretchItem::enterEvent(QEvent *)
{
    mBand->enterEvent();
}

void EditorStretchItem::leaveEvent(QEvent *)
{
    mBand->leaveEvent();
}

QRectF EditorStretchItem::boundingRect() const
{
    return mRect;
}

void EditorStretchItem::paint(QPainter *, const QRectF &)
{
}

void EditorStretchItem::onChanged()
{
    Q_EMIT changed();
    update();
}

// ---- the widget ----

EditorStretchPreviewWidget::EditorStretchPreviewWidget(QWidget *parent)
    : QFrame(parent)
    , mView(new GraphicsView(this))
    , mImageItem(new GraphicsImageItem)
    , mStretchItem(new EditorStretchItem(mView))
{
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    // The scene takes ownership of both items. Neither gets a z value here, so insertion order
    // puts the band's item over the image.
    mView->scene()->addItem(mImageItem);
    mView->scene()->addItem(mStretchItem);
    mView->centerOn(mImageItem);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);

    connect(mStretchItem, &EditorStretchItem::changed, this, &EditorStretchPreviewWidget::changed);
    connect(mStretchItem, &EditorStretchItem::commit, this, &EditorStretchPreviewWidget::commit);
}

// mView is a child widget, deleted in the QWidget base destructor when this class's own part is
// already gone, so both hooks are taken off here.
EditorStretchPreviewWidget::~EditorStretchPreviewWidget()
{
    // The view outlives nothing of ours: it stops calling us before we go.
    mView->setEventListener(nullptr);
    mView->removeEventFilter(this);
}

EditorStretchRubberBand *EditorStretchPreviewWidget::rubberBand() const
{
    return mStretchItem->rubberBand();
}

void EditorStretchPreviewWidget::setImage(const QImage &image)
{
    mImage = image;
    onShow();
}

// The image item is filled first, because the scene rectangle and fitScale() both read its bounds.
void EditorStretchPreviewWidget::showImage()
{
    mImageItem->setImage(mImage);
    mView->setSceneRect(mImageItem->boundingRect());
    fitScale(mView->size());
}

void EditorStretchPreviewWidget::onShow()
{
    showImage();
    mStretchItem->enter(mImage.size());
    mStretchItem->showRubberBandShortly();
}

// enter() is not called, so parameters() goes on reporting the size from the last layout. The flag
// is ignored.
void EditorStretchPreviewWidget::setPreviewImage(const QImage &image, bool)
{
    mImage = image;
    mView->scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
    showImage();
    mView->viewport()->update();
}

// Even an image that just fits is reduced a little: 790 x 500 in an 800 x 600 view gives
// min(1.013, 1.2) * 0.95 = 0.962.
void EditorStretchPreviewWidget::fitScale(const QSize &size)
{
    const QRectF bounds = mImageItem->boundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    // Small images at 100 %, larger ones fitted with a 5 % margin; no user zoom.
    const double zoom = std::min(1.0, std::min(size.width() / bounds.width(), size.height() / bounds.height()) * 0.95);
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
}

QVariantMap EditorStretchPreviewWidget::parameters() const
{
    return mStretchItem->parameters();
}

void EditorStretchPreviewWidget::setBand(const QVariantMap &band)
{
    mStretchItem->setBand(band);
}

void EditorStretchPreviewWidget::setMode(int mode)
{
    mStretchItem->setMode(mode);
}

// Clears the displayed picture but keeps mImage and the band, so a later onShow() brings the same
// image back.
void EditorStretchPreviewWidget::reset()
{
    mImageItem->setImage(QImage());
}

void EditorStretchPreviewWidget::viewEnterEvent(QEvent *event)
{
    mStretchItem->enterEvent(event);
}

void EditorStretchPreviewWidget::viewLeaveEvent(QEvent *event)
{
    mStretchItem->leaveEvent(event);
}

void EditorStretchPreviewWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mStretchItem->mouseEvent(event))
        event->accept();
}

// Resizes of the view are only observed: the base class result lets the view handle the event as
// well.
bool EditorStretchPreviewWidget::eventFilter(QObject *object, QEvent *event)
{
    if (object == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(object, event);
}
