/*
 * Holds the photo and its current mask, and links the tools, the history and the display. A tool's
 * committed pair arrives in onMaskChanged(), which records the old pair and swaps in the new one;
 * undo, redo and inversion end in the same _maskReplaced() refresh. Previews take a separate path
 * that leaves the history alone, and paint() shows them in place of the mask while they last.
 * Drawing goes through mCache under one key per image, so code that replaces an image must also
 * clear its key.
 */
#include "CutoutImageItem.h"

#include "CutoutFilterItem.h"
#include "CutoutGridItem.h"
#include "CutoutHistory.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"
#include "ImageUtil.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace {
// The photo's key is dropped only by clearAll() in setImage(); mask and preview changes clear
// their own keys and leave the photo's cached copy in place.
const QString kMainKey = QStringLiteral("main");
const QString kMaskKey = QStringLiteral("mask");
const QString kPreviewKey = QStringLiteral("maskPreview");

// Every byte b of an Alpha8 image becomes 255 - b, row by row over the width.
QImage invertedMask(const QImage &mask)
{
    if (mask.isNull())
        return mask;
    QImage result = mask.copy();
    for (int y = 0; y < result.height(); ++y) {
        uchar *line = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x)
            line[x] = uchar(255 - line[x]);
    }
    return result;
}
} // namespace

CutoutImageItem::CutoutImageItem(CutoutWidget *tab) : GraphicsObject(nullptr), mTab(tab)
{
    // paint() overwrites its target with the mask and then uses the alpha found there, so it needs
    // a buffer that holds nothing else.
    setOffScreenBufferEnabled(true);
    mGridItem = new CutoutGridItem(this);
    mGridItem->setZValue(10);
    mGridItem->hide();
    mHistory = new CutoutHistory(this);
    hide();
}

CutoutImageItem::~CutoutImageItem()
{
    // The tools are deleted here, while this object's members still exist, rather than later as
    // QObject children. Emptying the registry and the current pointer first means a call back
    // during their destruction finds no tool.
    const QList<CutoutFilterItem *> tools = mFilterItems.values();
    mFilterItems.clear();
    mFilterItem = nullptr;
    qDeleteAll(tools);
}

GraphicsView *CutoutImageItem::graphicsView() const
{
    // mTab is a QPointer, so a tab that has been destroyed reads as null and the scene's first
    // view is used instead.
    if (mTab)
        return mTab->graphicsView();
    if (scene() && !scene()->views().isEmpty())
        return qobject_cast<GraphicsView *>(scene()->views().first());
    return nullptr;
}

void CutoutImageItem::showWaiting(bool useProgress, int delay)
{
    if (mTab)
        mTab->showWaiting(useProgress, delay);
}

void CutoutImageItem::hideWaiting()
{
    if (mTab)
        mTab->hideWaiting();
}

void CutoutImageItem::setWaitingProgress(int value)
{
    if (mTab)
        mTab->setWaitingProgress(value);
}

// ---- tools ----

void CutoutImageItem::addFilterItem(CutoutFilterItem *item)
{
    if (!item)
        return;
    item->setParent(this);
    item->hide();
    CutoutFilterItem *old = mFilterItems.value(item->id());
    if (old && old != item) {
        // The current pointer is reset before the delete so that it can't dangle; the replacement
        // does not become current by itself.
        if (mFilterItem == old)
            mFilterItem = nullptr;
        delete old;
    }
    mFilterItems.insert(item->id(), item);
    connect(item, &CutoutFilterItem::maskChanged, this, &CutoutImageItem::onMaskChanged);
    connect(item, &CutoutFilterItem::maskPreviewChanged, this, &CutoutImageItem::onMaskPreviewChanged);
    connect(item, &CutoutFilterItem::maskPreviewUpdated, this, &CutoutImageItem::onMaskPreviewUpdated);
}

void CutoutImageItem::setFilterItem(const QString &id)
{
    CutoutFilterItem *next = mFilterItems.value(id);
    if (next && next == mFilterItem)
        return;
    CutoutFilterItem *old = mFilterItem;
    // The switch happens before leave() and enter() run, so anything they call back into already
    // sees the new tool as current.
    mFilterItem = next;
    // The old tool's pending preview is discarded, not committed. This comes before enter(), so a
    // preview the new tool sets there survives.
    mPreview = ImagePair();
    mCache.clear(kPreviewKey);
    if (old) {
        old->leave();
        old->hide();
    }
    if (next) {
        next->enter();
        next->show();
    }
    updateGridItem();
    update();
}

// ---- photo ----

void CutoutImageItem::setImage(const QImage &image)
{
    if (GraphicsView *view = graphicsView())
        mZoom = view->zoom();
    // boundingRect() returns mImageRect, so the scene must be told before that rectangle changes.
    prepareGeometryChange();
    if (image.isNull()) {
        mImage = QImage();
        mMask = ImagePair();
        mPreview = ImagePair();
        mCache.clearAll();
        hide();
    } else {
        mImage = image;
        QImage mask(image.size(), QImage::Format_Alpha8);
        mask.fill(255);
        // Both halves share one image filled with 255: a new photo starts with every pixel kept.
        mMask = qMakePair(mask, mask);
        mPreview = ImagePair();
        mCache.clearAll();
        show();
    }
    const int w = mImage.width();
    const int h = mImage.height();
    // Integer halves keep the origin on whole scene pixels: a 5 x 4 photo gets its top left at
    // (-2, -2).
    mImageRect = mImage.isNull() ? QRectF() : QRectF(-(w / 2), -(h / 2), w, h);
    update();
    for (CutoutFilterItem *tool : mFilterItems) {
        tool->imageChanged();
        tool->maskImageChanged();
    }
    // Clearing after the tools were notified also removes any step a tool recorded while reacting
    // to the new photo.
    mHistory->clear();
    mCache.clear(kMaskKey);
    updateGridItem();
    update();
    emitHistoryChanged();
}

// ---- display ----

void CutoutImageItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    mCache.setScale(scaleOfView());
    if (mImage.isNull())
        return;
    const bool useBlur = _useBlur();
    // The exposed area is rounded outward to whole photo pixels and then clipped, so 1.2 to 3.7
    // becomes 1 to 4 and no partly exposed pixel is left out.
    const QRectF target = QRectF(QPointF(std::floor(exposedRect.left()), std::floor(exposedRect.top())),
                                 QPointF(std::ceil(exposedRect.right()), std::ceil(exposedRect.bottom())))
                              .intersected(mImageRect);
    if (target.isEmpty())
        return;
    const QRectF source = target.translated(-mImageRect.topLeft());
    painter->save();
    painter->setPen(Qt::NoPen);
    // The layer is composed in steps: Source writes the mask's alpha, SourceIn replaces it with
    // the photo scaled by that alpha, and DestinationOver puts the out colour behind the result.
    // The order matters, since each step reads the alpha left by the one before.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (!mPreview.first.isNull())
        mCache.drawImage(painter, target, useBlur ? mPreview.second : mPreview.first, source, kPreviewKey);
    else
        mCache.drawImage(painter, target, useBlur ? mMask.second : mMask.first, source, kMaskKey);
    const int alpha = mOutColor.isValid() ? mOutColor.alpha() : 0;
    // A translucent out colour first raises the mask's alpha, so removed pixels stay faintly
    // visible: with alpha 128 a mask byte of 0 becomes 128 and the photo shows there at about half
    // strength. An opaque colour must skip this, as it would raise every pixel to 255 and hide the
    // mask.
    if (alpha > 0 && alpha < 255) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(target, mOutColor);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    mCache.drawImage(painter, target, mImage, source, kMainKey);
    if (alpha != 0) {
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(mImageRect, mOutColor);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->restore();
}

// ---- results ----

QImage CutoutImageItem::resultImage() const
{
    if (mImage.isNull())
        return QImage();
    QSize size = mImage.size();
    QPoint offset;
    if (mTrimMask && !mTrimRect.isNull()) {
        size = mTrimRect.size();
        // Moves the kept area to the origin: a trim rectangle starting at (30, 20) shifts mask and
        // photo by (-30, -20).
        offset = -mTrimRect.topLeft();
    }
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    result.fill(0);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Follows mBlurMask rather than _useBlur(), so a blur switched off for the length of a drag
    // does not change the result.
    painter.drawImage(QPoint(0, 0), mBlurMask ? mMask.second : mMask.first);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(QPoint(0, 0), mImage);
    painter.end();
    return result;
}

QImage CutoutImageItem::resultMaskImage() const
{
    const QImage mask = mBlurMask ? mMask.second : mMask.first;
    // The crop is a new image. A null trim rectangle, or one that covers the whole mask, returns
    // the shared mask without copying.
    if (mTrimMask && !mTrimRect.isNull() && mTrimRect != mask.rect())
        return mask.copy(mTrimRect);
    return mask;
}

void CutoutImageItem::sizeInfo(QSize &imageSize, QSize &resultSize) const
{
    imageSize = mImage.size();
    resultSize = mTrimMask ? mTrimRect.size() : mMask.first.size();
}

CutoutImageItem::ImagePair CutoutImageItem::firstMaskImageInHistory() const { return mHistory->firstImagePair(); }
CutoutImageItem::ImagePair CutoutImageItem::lastMaskImageInHistory() const { return mHistory->lastImagePair(); }

void CutoutImageItem::updateGridItem()
{
    if (!mTrimMask || mImage.isNull()) {
        mTrimRect = mImage.isNull() ? QRect() : mImage.rect();
        mGridItem->hide();
        return;
    }
    const bool fromPreview = !mPreview.first.isNull();
    const ImagePair &pair = fromPreview ? mPreview : mMask;
    const QRect rect = ImageUtil::trimRect(mBlurMask ? pair.second : pair.first);
    // A preview moves only the guide. mTrimRect, which crops the results, follows the committed
    // mask.
    if (!fromPreview)
        mTrimRect = rect;
    const int w = mImage.width();
    const int h = mImage.height();
    // Converts mask pixels to item coordinates with the same integer halves as mImageRect: in a
    // photo 101 wide, column 0 lies at x = -50.
    mGridItem->setRect(QRect(rect.left() - w / 2, rect.top() - h / 2, rect.width(), rect.height()));
    mGridItem->show();
}

// ---- options ----

void CutoutImageItem::setBlurMask(bool blur)
{
    if (blur == mBlurMask)
        return;
    mBlurMask = blur;
    // An explicit choice also ends a temporary switch-off, so the new setting shows at once.
    mBlurTemporarilyOff = false;
    mCache.clear(kMaskKey);
    mCache.clear(kPreviewKey);
    // The trim rectangle is measured on the half now in use, and feathering can move the edge of
    // the kept pixels.
    updateGridItem();
    update();
    emit blurMaskChanged();
}

void CutoutImageItem::setTrimMask(bool trim)
{
    if (trim == mTrimMask)
        return;
    mTrimMask = trim;
    updateGridItem();
    update();
    emit trimMaskChanged();
}

void CutoutImageItem::setOutColor(const QColor &color)
{
    mOutColor = color;
    update();
}

void CutoutImageItem::turnOffBlurTemporary(bool turnOff)
{
    // Changes what paint() shows, while the results and the trim guide keep following mBlurMask.
    mBlurTemporarilyOff = turnOff;
    update();
}

// ---- history ----

int CutoutImageItem::undoCount() const { return mHistory->undoCount(); }
int CutoutImageItem::redoCount() const { return mHistory->redoCount(); }

void CutoutImageItem::emitHistoryChanged()
{
    emit historyChanged(mHistory->undoCount(), mHistory->redoCount(), !mPreview.first.isNull());
}

// The common end of every mask change after setImage(): mMask must already hold the new pair and
// the history its step.
void CutoutImageItem::_maskReplaced()
{
    mCache.clear(kMaskKey);
    // The preview has to go before updateGridItem(), which would otherwise measure the preview and
    // leave mTrimRect at the old mask's value.
    mPreview = ImagePair();
    mCache.clear(kPreviewKey);
    if (mFilterItem)
        mFilterItem->maskImageChanged();
    updateGridItem();
    update();
    emitHistoryChanged();
}

void CutoutImageItem::onMaskChanged(QPair<QImage, QImage> imagePair)
{
    // Both halves must match the photo's size; any other pair is ignored before it reaches the
    // history or the display.
    if (mImage.isNull() || imagePair.first.size() != mImage.size() || imagePair.second.size() != mImage.size())
        return;
    mHistory->add(mMask);
    mMask = imagePair;
    _maskReplaced();
}

void CutoutImageItem::undo()
{
    // The history swaps the pair inside mMask itself; on false nothing changed, so no refresh
    // follows.
    if (mHistory->undo(mMask))
        _maskReplaced();
}

void CutoutImageItem::undoAll()
{
    if (mHistory->undoAll(mMask))
        _maskReplaced();
}

void CutoutImageItem::redo()
{
    if (mHistory->redo(mMask))
        _maskReplaced();
}

void CutoutImageItem::reverseMask()
{
    if (mImage.isNull())
        return;
    mHistory->add(mMask);
    const QImage first = invertedMask(mMask.first);
    // Members that share one image stay shared after the inversion.
    const QImage second = mMask.second.constBits() == mMask.first.constBits() ? first : invertedMask(mMask.second);
    mMask = qMakePair(first, second);
    _maskReplaced();
}

// ---- preview ----

void CutoutImageItem::onMaskPreviewChanged(QPair<QImage, QImage> imagePair)
{
    // A pair with a null first image ends the preview, and paint() falls back to mMask.
    mPreview = imagePair;
    mCache.clear(kPreviewKey);
    updateGridItem();
    update();
    if (!mComparing)
        emitHistoryChanged();
}

void CutoutImageItem::onMaskPreviewUpdated(QPair<QImage, QImage> imagePair, QRect rect)
{
    // Without a preview to patch, or with an empty rectangle, the whole pair is taken over.
    if (mPreview.first.isNull() || rect.right() < rect.left() || rect.bottom() < rect.top()) {
        mPreview = imagePair;
        mCache.clear(kPreviewKey);
        update();
        return;
    }
    if (QImage *scaled = mCache.scaledImagePtr(kPreviewKey)) {
        const QImage &src = mBlurMask ? imagePair.second : imagePair.first;
        if (src.isNull() || src.width() < 1 || src.height() < 1)
            return;
        // Only the changed part of the cached scaled copy is redrawn. With 2000 source columns
        // scaled to 500, sx is 0.25 and gx is 4, so columns 100 to 199 grow to 96 to 203 and land
        // at x = 24, 27 wide. The margin of one scaled pixel is there because smooth scaling
        // blends neighbours across the edge.
        const double sx = double(scaled->width()) / src.width();
        const double sy = double(scaled->height()) / src.height();
        const int gx = int(std::ceil(1.0 / sx));
        const int gy = int(std::ceil(1.0 / sy));
        const QRect r = rect.adjusted(-gx, -gy, gx, gy).intersected(src.rect());
        if (!r.isEmpty()) {
            const QImage part = src.copy(r).scaled(qMax(1, int(std::ceil(r.width() * sx))),
                                                   qMax(1, int(std::ceil(r.height() * sy))), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation);
            QPainter painter(scaled);
            // Source replaces the old alpha; the default SourceOver could never lower it, so
            // erased areas would stay.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy), part);
        }
    } else {
        auto copyRect = [&rect](QImage &to, const QImage &from) {
            // A tool that paints into the pixels the preview shows leaves nothing to
            // copy, and a painter on the preview would copy the whole mask.
            if (to.isNull() || from.isNull() || to.constBits() == from.constBits())
                return;
            QPainter painter(&to);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(rect.topLeft(), from, rect);
        };
        // Copies just the halves paint() can show: the feathered one while blur is on, the hard
        // one while blur is off or suspended.
        if (mBlurMask)
            copyRect(mPreview.second, imagePair.second);
        if (!mBlurMask || mBlurTemporarilyOff)
            copyRect(mPreview.first, imagePair.first);
    }
    update(QRectF(rect).translated(mImageRect.topLeft()));
}

// ---- forwarding ----

void CutoutImageItem::compareImage(bool on, bool original)
{
    // Set before the tool reacts: the preview it emits when comparing starts is not reported as a
    // history change, the one that ends comparing is.
    mComparing = on;
    if (mFilterItem)
        mFilterItem->compare(on, original);
}

bool CutoutImageItem::canApply() const { return mFilterItem && mFilterItem->canApply(); }

void CutoutImageItem::apply()
{
    if (mFilterItem)
        mFilterItem->apply();
}

void CutoutImageItem::mouseEnter(bool entered)
{
    if (mFilterItem)
        mFilterItem->mouseEnter(entered);
}

bool CutoutImageItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    // With no current tool the event counts as not handled.
    return mFilterItem && mFilterItem->mouseEvent(event);
}

bool CutoutImageItem::keyEvent(QKeyEvent *event) { return mFilterItem && mFilterItem->keyEvent(event); }
