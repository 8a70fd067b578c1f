/*
 * Turns mouse events on the image layer into edits of its mask pair, one hard and one feathered
 * mask. A left press takes the layer's pair into mWorking, moves draw segments into the hard
 * member through mHardView and announce them as previews, and the release hands the pair to the
 * FilterProcessor. When that run ends, onProcessFinished publishes the pair with maskChanged.
 * mRunning marks the time in which the worker holds a pointer into mWorking, so code that replaces
 * the worker or drops the photo goes through _dropRun first.
 */
#include "CutoutBrushItem.h"

#include "CutoutImageItem.h"
#include "EditorBrushCursorItem.h"
#include "FilterCutoutBrushWorker.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

CutoutBrushItem::CutoutBrushItem(CutoutImageItem *imageItem)
    : CutoutFilterItem(imageItem), mWorker(std::make_unique<FilterCutoutBrushWorker>())
{
    _makeProcessor();
    // A child of the layer (above the photo and its tools): the layer and with it
    // the scene delete it, whichever goes first.
    mCursor = new EditorBrushCursorItem(imageItem->graphicsView(), imageItem);
    mCursor->setZValue(10);
    mCursor->hide();
    updateCursorItem();
}

CutoutBrushItem::~CutoutBrushItem()
{
    // Waits for a run in flight, which writes the working feathered mask, before
    // the images and the worker go.
    delete mProcessor;
    mProcessor = nullptr;
}

void CutoutBrushItem::_makeProcessor()
{
    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &CutoutBrushItem::setWaitingProgress);
    connect(mProcessor, &FilterProcessor::processFinished, this, &CutoutBrushItem::onProcessFinished);
}

// Discards the run in flight. Deleting the processor waits for the worker, and only then may
// mWorking be emptied; the new processor lets the next stroke run.
void CutoutBrushItem::_dropRun()
{
    if (!mRunning)
        return;
    delete mProcessor;
    _makeProcessor();
    mRunning = false;
    mWorking = ImagePair();
    mHardView = QImage();
    setCursorEmphasis(false);
    hideWaiting();
}

void CutoutBrushItem::setWorkerForTesting(std::unique_ptr<FilterCutoutBrushWorker> worker)
{
    // The processor holds only the raw pointer of the old worker, so its run must end before the
    // assignment destroys that worker.
    _dropRun();
    mWorker = std::move(worker);
}

double CutoutBrushItem::_viewZoom() const
{
    const GraphicsView *view = graphicsView();
    const double z = view ? view->zoom() : zoom();
    // Callers divide by this value, so zero or less becomes 1.0.
    return z > 0 ? z : 1.0;
}

// ---- options ----

void CutoutBrushItem::setStrokeMode(int mode)
{
    mStrokeMode = mode;
    updateCursorItem();
}

void CutoutBrushItem::setBrushRadius(int radius)
{
    // Bounded before the comparison, so with 60 set a request for 75 also counts as no change.
    radius = qBound(0, radius, kMaxBrushRadius);
    if (radius == mBrushRadius)
        return;
    mBrushRadius = radius;
    updateCursorItem();
}

void CutoutBrushItem::updateCursorItem()
{
    // Dividing by the zoom keeps the size on screen constant: radius 30 at zoom 0.5 gives 60. The
    // floor of 5 keeps a tiny brush visible and concerns the cursor only; strokes use mBrushRadius
    // as it is.
    mCursor->setBrushRadius(int(qMax(mBrushRadius, 5) / _viewZoom()));
    mCursor->setBrushHardness(100);
    mCursor->setCursorStyle(mStrokeMode == 1 ? EditorBrushCursorItem::MinusStyle : EditorBrushCursorItem::PlusStyle);
}

void CutoutBrushItem::showCursorItem()
{
    if (GraphicsView *view = graphicsView())
        mCursor->setPos(mCursor->parentItem()->mapFromScene(view->mapToScene(view->viewport()->rect().center())));
    mCursor->show();
}

void CutoutBrushItem::setCursorEmphasis(bool emphasis) { mCursor->setCursorEmphasis(emphasis); }

// ---- strokes ----

bool CutoutBrushItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF scene = event->scenePos();
    mCursor->setPos(mCursor->parentItem()->mapFromScene(QPointF(qRound(scene.x()), qRound(scene.y()))));
    if (image().isNull())
        return true;
    // Relative to the top left of the image, because the painter and the dirty rectangle work in
    // mask pixels.
    const QPointF pos = mapFromScene(scene) - imageRect().topLeft();
    const QPoint p(qRound(pos.x()), qRound(pos.y()));
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (event->button() != Qt::LeftButton) {
            mPressed = false;
            return false;
        }
        // The last stroke's run still owns the working pair.
        if (mRunning)
            return true;
        mDirtyRect = QRect();
        mMask = maskImage();
        if (mMask.first.isNull() || mMask.second.isNull())
            return true;
        // Shared until written: the hard member is detached here, once, the
        // feathered one in the worker, so the layer's pair stays as it was and no
        // member is copied that is not written.
        mWorking = mMask;
        {
            QImage &hard = mWorking.first;
            uchar *bits = hard.bits();
            mHardView = QImage(bits, hard.width(), hard.height(), hard.bytesPerLine(), hard.format());
        }
        mPressed = true;
        // One pixel off the press point, so a click without a move still has a line to draw: a
        // press at (10, 10) paints to (11, 11).
        mLastPoint = p + QPoint(1, 1);
        turnOffBlurTemporary(true);
        updateMaskPreview(p, mLastPoint, true);
        return true;
    case QEvent::GraphicsSceneMouseMove:
        // Also false after a press that was ignored because of a run, so the moves and the release
        // of that press paint nothing.
        if (!mPressed)
            return false;
        updateMaskPreview(mLastPoint, p, false);
        mLastPoint = p;
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        if (!mPressed)
            return false;
        mPressed = false;
        turnOffBlurTemporary(false);
        updateMaskImage();
        return true;
    default:
        return true;
    }
}

void CutoutBrushItem::updateMaskPreview(const QPoint &from, const QPoint &to, bool first)
{
    QImage &hard = mHardView;
    if (mWorking.first.isNull() || hard.isNull())
        return;
    const double z = zoom() > 0 ? zoom() : 1.0;
    // In mask pixels, cut to a whole number: radius 30 at zoom 2 gives 15, radius 5 at zoom 8
    // gives 0. Qt draws a pen of width 0 as a one-pixel line.
    const int r = int(mBrushRadius / z);
    {
        QPainter painter(&hard);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source replaces the pixels, alpha included; with the default mode the fully transparent
        // erasing pen would leave the mask unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QPen pen(mStrokeMode == 1 ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 0), 2 * r, Qt::SolidLine,
                 Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath path(from);
        path.lineTo(to);
        painter.drawPath(path);
    }
    // The antialiased edge of a one-pixel line may touch the pixel beyond its ends.
    const int d = qMax(2 * r, 1);
    // The squares around both ends, united, widened by one and clipped to the mask. With r = 15, a
    // segment from (100, 100) to (120, 100) covers x 85 to 134, then 84 to 135.
    const QRect area = (QRect(from - QPoint(r, r), QSize(d, d)) | QRect(to - QPoint(r, r), QSize(d, d)))
                           .adjusted(-1, -1, 1, 1) &
                       hard.rect();
    if (area.isEmpty())
        return;
    mDirtyRect |= area;
    emit maskPreviewUpdated(first ? mWorking : qMakePair(mWorking.first, mWorking.first), area);
}

void CutoutBrushItem::updateMaskImage()
{
    // A stroke that missed the mask starts no run and adds no history step; the empty pair ends
    // its preview.
    if (mWorking.first.isNull() || mDirtyRect.isEmpty()) {
        mWorking = ImagePair();
        mHardView = QImage();
        emit maskPreviewChanged(ImagePair());
        return;
    }
    showWaiting(true, 500);
    ActionProperty property;
    property.setActionName(id());
    property.set(QStringLiteral("maskRect"), mDirtyRect);
    // The worker writes through this address, so mWorking must not be assigned or cleared until
    // onProcessFinished or _dropRun has taken over.
    property.set(QStringLiteral("blurImage"), QVariant::fromValue(static_cast<void *>(&mWorking.second)));
    mRunning = true;
    setCursorEmphasis(true);
    mProcessor->processImage(mWorker.get(), mWorking.first, property, 0, 0, 100);
}

void CutoutBrushItem::onProcessFinished(QImage, ActionProperty, int)
{
    // A finish delivered after _dropRun would otherwise publish an empty pair.
    if (!mRunning)
        return;
    mRunning = false;
    setCursorEmphasis(false);
    hideWaiting();
    mMask = mWorking;
    mWorking = ImagePair();
    mHardView = QImage();
    emit maskChanged(mMask);
}

// ---- tool life ----

void CutoutBrushItem::compare(bool on, bool original)
{
    if (!on)
        emit maskPreviewChanged(ImagePair());
    else
        emit maskPreviewChanged(original ? firstMaskImageInHistory() : lastMaskImageInHistory());
}

void CutoutBrushItem::mouseEnter(bool entered)
{
    // The zoom may have changed while the mouse was elsewhere, and the cursor size depends on it.
    if (entered)
        updateCursorItem();
}

void CutoutBrushItem::enter()
{
    CutoutFilterItem::enter();
    showCursorItem();
    updateCursorItem();
}

void CutoutBrushItem::leave()
{
    mCursor->hide();
    CutoutFilterItem::leave();
}

void CutoutBrushItem::imageChanged()
{
    CutoutFilterItem::imageChanged();
    // A stroke of the previous photo is not committed to this one, and none of its
    // masks outlives it.
    _dropRun();
    // Cleared here as well, because _dropRun returns early when no run is in flight, for example
    // in the middle of a stroke.
    mPressed = false;
    mMask = ImagePair();
    mWorking = ImagePair();
    mHardView = QImage();
    mDirtyRect = QRect();
    updateCursorItem();
}
