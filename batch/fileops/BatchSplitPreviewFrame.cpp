/*
 * Shows a picture with the split grid over it, scaled to fit the frame. A new picture goes through
 * onShow(), which gives the image item its sizes, hands the resulting rectangle to the grid and
 * ends in fitScale(). A resize of the view runs fitScale() alone. The cut setters only touch the
 * grid item.
 */
#include "BatchSplitPreviewFrame.h"

#include "BatchSplitGridItem.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>

BatchSplitPreviewFrame::BatchSplitPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("splitPreview"));
    setMinimumSize(450, 250);
    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("splitPreviewView"));
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    mImageItem = new GraphicsImageItem;
    mView->graphicsScene()->addItem(mImageItem);
    mView->centerOn(mImageItem);
    mGridItem = new BatchSplitGridItem(mView);
    mView->graphicsScene()->addItem(mGridItem);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);
}

BatchSplitPreviewFrame::~BatchSplitPreviewFrame()
{
    // The view is a child widget and is deleted in the QWidget destructor, when the GraphicsEvent
    // part of this object is already gone; it must not keep a pointer to it.
    mView->setEventListener(nullptr);
}

void BatchSplitPreviewFrame::setOriginalImage(const QImage &image, const QSize &originalSize)
{
    mImage = image;
    mOriginalSize = originalSize.isValid() && !originalSize.isEmpty() ? originalSize : image.size();
    onShow();
}

void BatchSplitPreviewFrame::onShow()
{
    mImageItem->setBaseSize(mImage.isNull() ? QSize(0, 0) : mOriginalSize);
    mImageItem->setScaledSize(mImage.isNull() ? QSize(0, 0) : mImage.size());
    mImageItem->setImage(mImage);
    // Read only after the sizes above are set, since the scene and the grid take their extent from
    // it.
    const QRectF rect = mImageItem->boundingRect();
    mView->graphicsScene()->setSceneRect(rect);
    mGridItem->setRect(rect);
    fitScale(mView->size());
}

void BatchSplitPreviewFrame::setCellsize(int width, int height)
{
    mGridItem->setCellsize(width, height);
    // setMode() returns early when the mode is unchanged, so new numbers in the same mode are
    // repainted by setCellsize().
    mGridItem->setMode(SPLIT_GRID_CELLSIZE);
}

void BatchSplitPreviewFrame::setTile(int rows, int columns)
{
    mGridItem->setTile(rows, columns);
    mGridItem->setMode(SPLIT_GRID_TILE);
}

void BatchSplitPreviewFrame::setGridHide()
{
    mGridItem->setMode(SPLIT_GRID_NONE);
}

void BatchSplitPreviewFrame::fitScale(const QSize &viewSize)
{
    const QRectF picture = mImageItem->boundingRect();
    double zoom = 1.0;
    // A 4000 x 3000 picture in an 800 x 600 view gets 0.2 * 0.95 = 0.19; a 100 x 100 one stays at
    // 1. An empty picture or view also keeps 1, which avoids dividing by zero.
    if (picture.width() > 0 && picture.height() > 0 && !viewSize.isEmpty())
        zoom = qMin(
            1.0, qMin(viewSize.width() / picture.width(), viewSize.height() / picture.height()) * 0.95);
    // Equal limits pin the zoom to the fitted value.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
    mView->centerOn(picture.center());
    const QRect contents = contentsRect();
    const double w = contents.width() / zoom;
    const double h = contents.height() / zoom;
    // The frame's area in scene units: 760 pixels at zoom 0.19 make 4000 units. It is laid around
    // the scene's origin, so it relies on the picture being centred there.
    mGridItem->setBaseRect(QRectF(-w / 2, -h / 2, w, h));
    mView->viewport()->update();
}

bool BatchSplitPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView && event->type() == QEvent::Resize)
        fitScale(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(watched, event);
}
