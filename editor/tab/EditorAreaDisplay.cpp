// The editing context's display of the picture: opening and closing it, replacing
// its pixels (with the sweep animation), keeping zoom, fit, grid and navigation in
// step, the preview of tools with its tags, the press-and-hold comparisons and the
// file information.
#include "EditorArea.h"

#include "CoIconButton.h"
#include "CoToast.h"
#include "EditorBottomFrame.h"
#include "EditorBrushLayer.h"
#include "EditorGridItem.h"
#include "EditorImageItem.h"
#include "EditorLayerRegistry.h"
#include "EditorMaskItem.h"
#include "EditorModeFrame.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "FilterImagePool.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "IMGLoadReport.h"
#include "IMGInfoHolder.h"
#include "ImageInfoWidget.h"
#include "ZoomNavigationWidget.h"

#include <QFileInfo>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSplitter>
#include <cmath>

namespace {
// Rounds each side to the nearest pixel on its own: a rectangle of 99.5 x 40.2 gives 100 x 40.
QSize roundedSize(const QRectF &rect)
{
    return QSize(qRound(rect.width()), qRound(rect.height()));
}
} // namespace

// A null image is accepted and still runs the whole sequence, so a file that failed to load leaves
// the layers, the history and the mode bar reset instead of showing parts of the former photo.
void EditorArea::loadImage(const QString &path, const QString &name, const IMG::Image &image)
{
    // Read before mImage is overwritten below. Only a replaced picture leaves old buffers behind,
    // so the first load asks for no memory to be returned at the end.
    const bool replacing = !mImage.isNull();
    // A file that could not be read leaves the empty canvas with its hint.
    mGraphicsView->setDropHintVisible(image.isNull());
    mHelpButton->setVisible(image.isNull() && !mExtensionMode);
    mImagePath = path;
    setImageName(name);
    if (mObjectLayer)
        mObjectLayer->clear();
    if (mBrushLayer)
        mBrushLayer->clear();
    // Shares the pixels: the context, the image item and the history's first entry
    // hold one buffer.
    mImage = image;
    mSourceDamaged = image.isDamaged();
    // With an empty path the second operand is not evaluated, so mSourceFile is not filled and
    // must not be read. Saving checks mSourceFileKnown before it passes the file's identity on.
    mSourceFileKnown = !path.isEmpty() && image.sourceFile(&mSourceFile);
    mImageItem->setDecorationMode(0);
    updateImage(true, 0);

    QDateTime time;
    if (!path.isEmpty() && !name.isEmpty())
        time = QFileInfo(path + QLatin1Char('/') + name).lastModified();
    _setTagMap(image.exif(), name, time);

    mHistoryManager->load(mTopFrame->currentModeFrame(), mImage.qImage(), historyProperties());
    // A capture, a pasted or a new picture is on no disk: unsaved until written once.
    if (path.isEmpty() && !mImage.isNull())
        mHistoryManager->clearSaved();
    mTopFrame->imageLoaded();
    mTopFrame->imageChanged();
    mTopFrame->setEnabled(true);
    if (mImage.isNull()) {
        mTopFrame->setMode(EditorTopFrame::BasicMode);
        mTopFrame->setSourceEnabled(false);
        mBottomFrame->setSourceEnabled(false);
    } else {
        mTopFrame->setSourceEnabled(true);
        mBottomFrame->setSourceEnabled(true);
    }
    mEditorWidget->setSelectedImagePath(path + QLatin1Char('/') + name);
    updateInfo();
    setFocus(Qt::OtherFocusReason);
    if (mSourceDamaged) {
        // Long enough to be read, as the tool tabs say it.
        IMG::LoadReport report;
        report.addDamaged(name);
        CoToast::showReport(mGraphicsView, report.text());
    }
    if (replacing)
        FilterImagePool::returnFreedMemoryLater(this, false);
}

// Takes the steps of loading a null picture, with one difference: the top frame is disabled here,
// while loadImage leaves it enabled even after a file that could not be read.
void EditorArea::unloadImage()
{
    mGraphicsView->showDropHint();
    if (!mExtensionMode)
        mHelpButton->show();
    mImagePath.clear();
    setImageName(QString());
    if (mObjectLayer)
        mObjectLayer->clear();
    if (mBrushLayer)
        mBrushLayer->clear();
    mImage = IMG::Image();
    mSourceDamaged = false;
    mSourceFileKnown = false;
    mImageItem->setDecorationMode(0);
    // The reset also ends a running sweep, so the closed photo's pending picture cannot come back
    // onto the canvas later.
    updateImage(true, 0);
    _setTagMap(IMG::Exif(), QString(), QDateTime());
    mHistoryManager->load(mTopFrame->currentModeFrame(), QImage(), historyProperties());
    mTopFrame->imageLoaded();
    mTopFrame->imageChanged();
    mTopFrame->setEnabled(false);
    mTopFrame->setMode(EditorTopFrame::BasicMode);
    mBottomFrame->setSourceEnabled(false);
    if (mInfoDialog)
        mInfoDialog->clear();
    EditorPanel::hideActivePanel();
    FilterImagePool::returnFreedMemoryLater(this, true);
}

void EditorArea::_setTagMap(const IMG::Exif &exif, const QString &name, const QDateTime &time)
{
    // Text objects read the map; it needs both the objects and the tag mapper.
    if (mObjectLayer && EditorLayerRegistry::hasTagMapper())
        mObjectLayer->setExifTagMap(EditorLayerRegistry::mapTags(exif, name, time));
}

// Sizes are compared before the new pixels replace the old. Equal sizes keep zoom and position and
// may sweep; a differing size, such as 4000 x 3000 turned to 3000 x 4000, resets the view and the
// animation argument is not used.
void EditorArea::setImage(const QImage &image, int animation)
{
    const bool sizeDiffers = image.size() != mImage.size();
    mImage.setQImage(image);
    updateImage(sizeDiffers, animation);
    mTopFrame->imageChanged();
}

// The grid covers the item's whole bounding rectangle, while the mask is held to the rectangle of
// the picture itself.
void EditorArea::_updateGrid(bool hasImage)
{
    mGridItem->setRect(mImageItem->boundingRect());
    mGridItem->setVisible(mGridEnabled && hasImage);
    _updateMaskRect();
}

void EditorArea::_updateMaskRect()
{
    if (mMaskItem)
        mMaskItem->setRect(mImageItem->imageRect());
}

EditorMaskItem *EditorArea::maskItem()
{
    // Created on the first request. Until then _updateMaskRect does nothing, so the new item needs
    // its rectangle set here; later changes of size reach it through the same method.
    if (!mMaskItem) {
        mMaskItem = new EditorMaskItem(mGraphicsView);
        graphicsScene()->addItem(mMaskItem);
        connect(mMaskItem, &EditorMaskItem::showWaitingRequested, this, [this] { showWaiting(false, 500); });
        connect(mMaskItem, &EditorMaskItem::hideWaitingRequested, this, &EditorArea::hideWaiting);
        _updateMaskRect();
    }
    return mMaskItem;
}

void EditorArea::updateImage(bool reset, int animation)
{
    if (reset) {
        // Has to come first: ending a sweep puts its pending picture on the item, which the next
        // line then replaces. In the other order the old result would cover the new picture.
        _finishAnimation();
        mImageItem->setImage(mImage.qImage());
        _updateGrid(!mImage.qImage().isNull());
        // The scene rectangle and the zoom range take the new bounds before the fit zoom is
        // applied and the view centred. Navigation follows last, as its frame and visibility
        // depend on the view that results.
        mGraphicsView->setSceneRectWithMargin(mImageItem->boundingRect());
        updateZoomRange();
        mGraphicsView->setZoom(mBottomFrame->fitZoom());
        mGraphicsView->centerOn(mImageItem);
        updateNavigation();
        updateNavigationVisibility();
    } else {
        _setImage(mImage.qImage(), animation);
    }
    // This also holds when a sweep has only just begun: it runs between pictures of one size, so
    // the rectangles read here are valid for the pending picture too.
    const QRectF imageRect = mImageItem->imageRect();
    mPreviewItem->setBaseSize(roundedSize(imageRect));
    if (mObjectLayer)
        mObjectLayer->setImageRect(imageRect);
    mBottomFrame->updateInfo(QStringLiteral("size"), roundedSize(mImageItem->boundingRect()));
    // The pointer's last position belongs to the picture shown before; the next move
    // over this one gives its own.
    if (reset)
        mBottomFrame->updateInfo(QStringLiteral("pos"), QVariant());
}

bool EditorArea::isImageAnimationRunning() const
{
    return mImageAnimation->state() == QAbstractAnimation::Running;
}

// Stopping an animation before its end emits no finished signal, so the end handler is called by
// hand. Without it the waiting state would stay and the pending picture would be lost.
void EditorArea::_finishAnimation()
{
    if (!isImageAnimationRunning())
        return;
    mImageAnimation->stop();
    onImageAnimationFinished();
    mImageItem->invalidateShadow();
}

// Changes only what the item shows and leaves mImage alone. compareImage relies on this to show an
// earlier state and then return to the current one.
void EditorArea::_setImage(const QImage &image, int animation)
{
    _finishAnimation();
    const QRectF bounds = mImageItem->boundingRect();
    // An empty extent (two null pictures count as the same size) has nothing to
    // sweep across: the sweep would divide by its zero width.
    if (animation != 0 && image.size() == mImageItem->qImage().size() && !bounds.isEmpty()) {
        // The sweep is limited to the visible part, as fractions of the item's width. With bounds
        // from 0 to 1000 and a view showing 250 to 750 it runs from 0.25 to 0.75; a view wider
        // than the picture is clamped to 0 and 1.
        const QRectF visible = mGraphicsView->visualRect();
        const double start = qBound(0.0, (visible.left() - bounds.left()) / bounds.width(), 1.0);
        const double end = qBound(0.0, (visible.left() + visible.width() - bounds.left()) / bounds.width(), 1.0);
        mImageItem->setOverlayImage(image, animation);
        // The item still holds the old picture during the sweep; this copy becomes its picture in
        // onImageAnimationFinished, which also ends the waiting state begun below.
        mPendingImage = image;
        mImageAnimation->setStartValue(start);
        mImageAnimation->setEndValue(end);
        mImageAnimation->start();
        showWaiting(false, -1);
        return;
    }
    // Kept before the item takes the new picture, to tell whether scene, zoom and navigation have
    // to be worked out again or only the thumbnail redrawn.
    const QSize oldSize = mImageItem->qImage().size();
    mImageItem->setImage(image);
    _updateGrid(!image.isNull());
    if (image.size() != oldSize)
        imageItemSizeChanged(false, true);
    else
        updateNavigation();
}

// The bare exchange: it neither ends a running sweep nor adjusts scene rectangle, zoom or
// navigation, so it suits only a caller that sees to these.
void EditorArea::__setImage(const QImage &image)
{
    mImageItem->setImage(image);
    _updateGrid(!image.isNull());
}

void EditorArea::setImageAnimationFactor(double factor)
{
    // A fraction of the picture's width, 0 at the left edge and 1 at the right, within the limits
    // set in _setImage.
    mImageAnimationFactor = factor;
    mImageItem->setOverlayPosition(factor);
}

void EditorArea::onImageAnimationFinished()
{
    hideWaiting();
    mImageItem->setImage(mPendingImage);
    _updateGrid(!mPendingImage.isNull());
    // Drops the reference once the item holds the picture, so that a replaced buffer is not kept
    // alive from here.
    mPendingImage = QImage();
    updateNavigation();
}

void EditorArea::imageItemSizeChanged(bool fit, bool withNavigation)
{
    // Asked before the scene rectangle and range change, because the answer describes the old
    // extent. A view that was fitted stays fitted to the new size; otherwise the zoom held by the
    // bottom frame is applied again.
    const bool wasFit = mBottomFrame->isFitZoom(mGraphicsView);
    mGraphicsView->setSceneRectWithMargin(mImageItem->boundingRect());
    mGraphicsView->viewport()->update();
    updateZoomRange();
    mGraphicsView->setZoom(wasFit || fit ? mBottomFrame->fitZoom() : mBottomFrame->zoom());
    if (withNavigation) {
        updateNavigation();
        updateNavigationVisibility();
    }
    mGridItem->setRect(mImageItem->boundingRect());
    _updateMaskRect();
    mBottomFrame->updateInfo(QStringLiteral("size"), roundedSize(mImageItem->boundingRect()));
}

void EditorArea::onImageItemMarginsChanged()
{
    imageItemSizeChanged(false, true);
}

void EditorArea::updateNavigation()
{
    if (!mNavigation)
        return;
    // Objects and strokes stay out of the thumbnail.
    GraphicsScene scene;
    scene.setSceneRect(graphicsScene()->sceneRect());
    if (mPreviewItem->isVisible())
        scene.addItem(mPreviewItem->clone(nullptr));
    else
        scene.addItem(mImageItem->clone(false));
    mNavigation->setContentFromScene(&scene, mGraphicsView->visualRect(), true);
}

// The navigator is of use only when something lies outside the view, so an empty picture or a
// fully visible scene hides it.
void EditorArea::updateNavigationVisibility()
{
    if (!mNavigation)
        return;
    const QSize size = mImage.size();
    const bool hidden = size.width() < 1 || size.height() < 1 || mGraphicsView->isSceneFullyVisible();
    mNavigation->setVisible(!hidden);
}

void EditorArea::onZoomChanged(double zoom)
{
    // The scene follows whichever item is shown. Its margin is set again at each zoom, and the
    // bottom frame is updated without its signal, since the view already has this zoom.
    const QRectF rect = mPreviewItem->isVisible() ? mPreviewItem->boundingRect() : mImageItem->boundingRect();
    mGraphicsView->setSceneRectWithMargin(rect);
    mBottomFrame->updateZoomWithoutSignal(zoom);
    updateNavigationVisibility();
    updatePreviewScaleLabel();
}

void EditorArea::onViewSizeChanged()
{
    // The fit zoom depends on the size of the view, so the question comes before the range is
    // renewed. A zoom the user chose is left as it is.
    const bool wasFit = mBottomFrame->isFitZoom(mGraphicsView);
    updateZoomRange();
    if (wasFit)
        mGraphicsView->setZoom(mBottomFrame->fitZoom());
    updateNavigationVisibility();
}

void EditorArea::onPreviewItemSizeChanged()
{
    // While the preview is hidden the scene belongs to the image item, and a change of the preview
    // must not move it.
    if (!mPreviewItem->isVisible())
        return;
    const bool wasFit = mBottomFrame->isFitZoom(mGraphicsView);
    const QRectF rect = mPreviewItem->boundingRect();
    mGraphicsView->setSceneRectWithMargin(rect);
    mGraphicsView->viewport()->update();
    updateZoomRange();
    mGraphicsView->setZoom(wasFit ? mBottomFrame->fitZoom() : mBottomFrame->zoom());
    updateNavigation();
    updateNavigationVisibility();
    mGridItem->setRect(rect);
    mBottomFrame->updateInfo(QStringLiteral("size"), roundedSize(rect));
}

void EditorArea::setPreviewMode(bool on, bool draft)
{
    // Set before the branches because updatePreviewScaleLabel reads it. Entering hides the
    // splitter and its tags; onPreviewItemModeChanged shows them if the split display is chosen.
    mDraftPreview = draft;
    if (on) {
        mImageItem->hide();
        mPreviewItem->show();
        if (draft)
            updatePreviewScaleLabel();
        else
            mDraftLabel->hide();
        mPreviewSplitter->hide();
        mBeforeLabel->hide();
        mAfterLabel->hide();
    } else {
        mImageItem->show();
        // Hidden before it is cleared and before imageItemSizeChanged runs: a hidden preview is
        // ignored by onPreviewItemSizeChanged, and updateNavigation then draws its thumbnail from
        // the image item.
        mPreviewItem->hide();
        mPreviewItem->clearImage();
        mDraftLabel->hide();
        mPreviewSplitter->hide();
        mBeforeLabel->hide();
        mAfterLabel->hide();
        imageItemSizeChanged(false, true);
    }
}

void EditorArea::onPreviewItemModeChanged(int mode)
{
    const bool split = mode == GraphicsImageCompareItem::DisplaySplit;
    mPreviewSplitter->setVisible(split);
    mBeforeLabel->setVisible(split);
    mAfterLabel->setVisible(split);
    updatePreviewBeforeAfterLabel();
    updatePreviewScaleLabel();
}

void EditorArea::onPreviewSplitterMoved()
{
    const int width = mPreviewSplitter->width();
    const int first = mPreviewSplitter->sizes().value(0);
    // A first pane of 200 in a splitter of 800 gives 0.25. A splitter without width gives the
    // middle instead of dividing by zero.
    mPreviewItem->setSplitPosition(width > 0 ? qBound(0.0, double(first) / width, 1.0) : 0.5);
    updatePreviewBeforeAfterLabel();
}

void EditorArea::updatePreviewBeforeAfterLabel()
{
    const QList<int> sizes = mPreviewSplitter->sizes();
    const int first = sizes.value(0);
    const int second = sizes.value(1);
    // The tags are sized first, as the position of the first depends on its width. With panes of
    // 300 and 495 in a width of 800, one tag ends at 300 and the other starts at 305, just past
    // the handle.
    mAfterLabel->adjustSize();
    mBeforeLabel->adjustSize();
    mAfterLabel->move(first - mAfterLabel->width(), 1);
    mBeforeLabel->move(mPreviewSplitter->width() - second, 1);
}

void EditorArea::updatePreviewScaleLabel()
{
    if (!mDraftPreview)
        return;
    // The tag warns that the draft has fewer pixels than the zoom shows. At a draft scale of 0.5
    // it appears at zoom 1 and goes at zoom 0.5 or below; split and other displays do without it.
    const double scale = qMin(mPreviewItem->scaleX(), mPreviewItem->scaleY());
    if (scale < 1 && mPreviewItem->displayMode() == GraphicsImageCompareItem::DisplayResult
        && mGraphicsView->zoom() > scale) {
        if (!mDraftLabel->isVisible()) {
            mDraftLabel->adjustSize();
            mDraftLabel->move((mGraphicsView->width() - mDraftLabel->width()) / 2, 1);
            mDraftLabel->show();
        }
    } else {
        mDraftLabel->hide();
    }
}

void EditorArea::compareImage(bool on, bool original)
{
    // The current mode is asked first and may do the comparison itself, with its preview for
    // example. Only the tag is then handled here, and the image item is left alone.
    if (mTopFrame->compareImage(on, original)) {
        if (on) {
            showCompareLabel(original);
        } else {
            mCompareLabel->hide();
            updatePreviewScaleLabel();
        }
        return;
    }
    QVariantMap properties;
    if (on) {
        const QImage image = original ? mHistoryManager->originalImage(properties)
                                      : mHistoryManager->previousImage(properties);
        _setImage(image, 0);
        _restoreProperties(properties);
        showCompareLabel(original);
    } else {
        // Called for the properties it fills in; the pixels come from mImage, which the comparison
        // did not change.
        mHistoryManager->currentImage(properties);
        _setImage(mImage.qImage(), 0);
        _restoreProperties(properties);
        hideCompareLabel();
    }
}

void EditorArea::showCompareLabel(bool original)
{
    mCompareLabel->setText(original ? tr("original") : tr("before"));
    mCompareLabel->adjustSize();
    mCompareLabel->move((mGraphicsView->width() - mCompareLabel->width()) / 2, 1);
    mCompareLabel->show();
    mCompareLabel->raise();
    // Both tags sit at the top centre, so the draft tag gives way. It returns through
    // updatePreviewScaleLabel when the comparison ends.
    if (mDraftPreview)
        mDraftLabel->hide();
}

void EditorArea::hideCompareLabel()
{
    mCompareLabel->hide();
    updatePreviewScaleLabel();
}

void EditorArea::updateInfo()
{
    if (!mInfoDialog)
        return;
    // A file can be named only with both folder and name. Otherwise, as for a pasted picture, the
    // dialog is filled from the values held in memory.
    if (!mImagePath.isEmpty() && !mImageName.isEmpty()) {
        mInfoDialog->setFile(IMG::InfoHolder(mImagePath + QLatin1Char('/') + mImageName, mImage.size(), mImage.dpi(),
                                             mImage.duration(), mImage.exif()));
    } else {
        mInfoDialog->setFile(
            IMG::InfoHolder(mImagePath, mImageName, 0, 0, 0, mImage.size(), mImage.duration(), mImage.exif()));
    }
    mInfoDialog->setTitleSuffix(mImage.imageType() == IMG::Image::RawLibRaw ? QStringLiteral(" *") : QString());
}
