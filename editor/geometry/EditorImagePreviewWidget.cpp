/*
 * Shows one picture as an item in a graphics view and sets the zoom itself. A new picture goes
 * from setImage to the item, then to the scene rectangle and to fitScale; a resize of the view
 * gets to fitScale through the event filter. The mouse, enter and leave handlers are empty, so
 * those events change nothing here.
 */
#include "EditorImagePreviewWidget.h"

#include "CoBrush.h"
#include "EditorImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>

EditorImagePreviewWidget::EditorImagePreviewWidget(QWidget *parent)
    : QFrame(parent)
    , mView(new GraphicsView(this))
    , mImageItem(new EditorImageItem)
{
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    mImageItem->setDecorationEnabled(true);
    mImageItem->setDecorationMode(1);
    // Transparent areas show a faint white.
    mImageItem->setBackgroundBrush(CoBrush(Qt::white, QString(), 10));
    mView->scene()->addItem(mImageItem);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);
}

EditorImagePreviewWidget::~EditorImagePreviewWidget()
{
    // The view outlives nothing of ours: it stops calling us before we go.
    mView->setEventListener(nullptr);
    mView->removeEventFilter(this);
}

QImage EditorImagePreviewWidget::image() const
{
    return mImageItem->qImage();
}

void EditorImagePreviewWidget::setImage(const QImage &image)
{
    mImageItem->setImage(image);
    // The bounds are those of the new picture, so the item must have it first.
    mView->setSceneRect(mImageItem->boundingRect());
    fitScale(mView->size());
}

void EditorImagePreviewWidget::setPreviewImage(const QImage &image, bool)
{
    mView->scene()->invalidate(QRectF(), QGraphicsScene::AllLayers);
    setImage(image);
    mView->viewport()->update();
}

void EditorImagePreviewWidget::fitScale(const QSize &size)
{
    const QRectF bounds = mImageItem->boundingRect();
    // Without a picture the divisions below would be by zero.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    // A picture of 1000 by 500 in a view of 400 by 300 gives the smaller ratio 0.4, times 0.95:
    // 0.38.
    const double zoom = std::min(1.0, std::min(size.width() / bounds.width(), size.height() / bounds.height()) * 0.95);
    // Both ends of the range are the same, which leaves no other zoom to choose.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
}

void EditorImagePreviewWidget::viewEnterEvent(QEvent *)
{
}

void EditorImagePreviewWidget::viewLeaveEvent(QEvent *)
{
}

void EditorImagePreviewWidget::sceneMouseEvent(QGraphicsSceneMouseEvent *)
{
}

bool EditorImagePreviewWidget::eventFilter(QObject *object, QEvent *event)
{
    // The new size is taken from the event, as the filter sees it before the view does.
    if (object == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(object, event);
}
