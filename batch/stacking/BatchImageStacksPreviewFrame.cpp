/*
 * Shows a single image in a graphics view at one fitted zoom, centred. Both a new image and a
 * resize of the view end in applyFit, which computes the zoom with fitZoom and pins the view to
 * it. The scene holds one image item, which is reused when the image changes.
 */
#include "BatchImageStacksPreviewFrame.h"

#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>

BatchImageStacksPreviewFrame::BatchImageStacksPreviewFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("stacksPreview"));
    mView = new GraphicsView(nullptr);
    mView->setObjectName(QStringLiteral("stacksPreviewView"));
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    mView->installEventFilter(this);
    setMinimumSize(450, 250);
    mItem = new GraphicsImageItem(nullptr);
    mView->graphicsScene()->addItem(mItem);
    mView->centerOn(mItem);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(mView, 1);
}

BatchImageStacksPreviewFrame::~BatchImageStacksPreviewFrame()
{
    // The view is a child and is deleted after this body, so the listener is detached while the
    // frame is still whole.
    mView->setEventListener(nullptr);
}

double BatchImageStacksPreviewFrame::fitZoom(const QSize &viewSize, const QSizeF &imageSize)
{
    // Guards the divisions below.
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || viewSize.isEmpty())
        return 1.0;
    // The smaller ratio keeps both sides inside: a 1000 x 500 image in a 450 x 250 view gives
    // min(0.45, 0.5) x 0.95 = 0.4275. A 100 x 100 image would give 2.375 and is held at 1.
    return qMin(1.0, qMin(viewSize.width() / imageSize.width(), viewSize.height() / imageSize.height()) * 0.95);
}

void BatchImageStacksPreviewFrame::setOriginalImage(const QImage &image)
{
    mImage = image;
    mItem->setImage(image);
    // The scene rect must follow the new image, or the view would keep the extent of the previous
    // one.
    mView->graphicsScene()->setSceneRect(mItem->boundingRect());
    applyFit(mView->size());
}

void BatchImageStacksPreviewFrame::applyFit(const QSize &viewSize)
{
    const double zoom = fitZoom(viewSize, mItem->boundingRect().size());
    // Equal ends leave no other zoom to choose.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
    mView->centerOn(mItem->boundingRect().center());
    mView->viewport()->update();
}

bool BatchImageStacksPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The new size is taken from the event, and the event still goes on to the view.
    if (watched == mView && event->type() == QEvent::Resize)
        applyFit(static_cast<QResizeEvent *>(event)->size());
    return QFrame::eventFilter(watched, event);
}

BatchImageStacksListModel::BatchImageStacksListModel(QObject *parent)
    : BatchFilenameListModel(parent)
{
}
