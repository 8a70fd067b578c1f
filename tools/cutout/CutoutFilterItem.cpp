/*
 * Answers a tool's questions about the photo, masks and zoom, and passes on its progress requests,
 * by forwarding to the image layer given at construction. That pointer is used without a null
 * check, so the layer must outlive the tool. Only the bounding rectangle is cached.
 */
#include "CutoutFilterItem.h"

#include "CutoutImageItem.h"

CutoutFilterItem::CutoutFilterItem(CutoutImageItem *imageItem) : GraphicsObject(imageItem), mImageItem(imageItem) {}

QImage CutoutFilterItem::image() const { return mImageItem->image(); }
QSize CutoutFilterItem::imageSize() const { return mImageItem->image().size(); }
QRectF CutoutFilterItem::imageRect() const { return mImageItem->boundingRect(); }
double CutoutFilterItem::zoom() const { return mImageItem->zoom(); }
CutoutFilterItem::ImagePair CutoutFilterItem::maskImage() const { return mImageItem->maskImage(); }
CutoutFilterItem::ImagePair CutoutFilterItem::firstMaskImageInHistory() const
{
    return mImageItem->firstMaskImageInHistory();
}
CutoutFilterItem::ImagePair CutoutFilterItem::lastMaskImageInHistory() const
{
    return mImageItem->lastMaskImageInHistory();
}
GraphicsView *CutoutFilterItem::graphicsView() const { return mImageItem->graphicsView(); }

void CutoutFilterItem::imageChanged()
{
    // Must come before the rectangle changes, because the scene still indexes the item by its old
    // bounds. An override has to call this base version, or boundingRect() stays stale.
    prepareGeometryChange();
    mItemRect = mImageItem->boundingRect();
}

void CutoutFilterItem::showWaiting(bool useProgress, int delay) { mImageItem->showWaiting(useProgress, delay); }
void CutoutFilterItem::hideWaiting() { mImageItem->hideWaiting(); }
void CutoutFilterItem::setWaitingProgress(int value) { mImageItem->setWaitingProgress(value); }
void CutoutFilterItem::turnOffBlurTemporary(bool turnOff) { mImageItem->turnOffBlurTemporary(turnOff); }
