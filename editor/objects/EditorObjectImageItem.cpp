/*
 * Keeps one content, a bitmap or a vector drawing from a sticker file, SVG bytes or EMF bytes, and
 * paints it with an optional fill and drop shadow; bitmaps can also be clipped or masked by a
 * shape. Each load method clears the sources of the other kinds, sets mImageMode, drops the cached
 * rasters and ends in _contentChanged(). Painting branches on that mode: bitmaps use scaled
 * copies, vectors a raster that makeVectorImage() rebuilds when size or zoom asks for it. Setters
 * that alter the shape also redraw mShapeMask, because inBoundingPath() tests hits against it.
 */
#include "EditorObjectImageItem.h"

#include "CoResource.h"
#include "EditorObjectImageVector.h"
#include "EditorObjectKindRegistry.h"
#include "FS.h"
#include "IMGImage.h"

#include <QBrush>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

const char EditorObjectImageItem::kResourceRoot[] = ":/res";

namespace
{

// Registered during static initialisation. The constructor function ignores both the state map and
// the holder and returns an empty object without a parent.
[[maybe_unused]] const bool registeredImageObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("image"),
        [](const QVariantMap &, IMG::Holder *) { return new EditorObjectImageItem(nullptr); });
    return true;
}();

const QString kMainCopyKey = QStringLiteral("main");

bool imageSameLength(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// A view box side as a whole number of pixels: 0 for nothing usable, and held far
// inside int so that outside documents with absurd sizes cannot overflow it.
int imageRoundedSide(double side)
{
    // Infinity and NaN give 0, as do zero and negative sides. A side of 0.4 also rounds to 0,
    // while 99.5 becomes 100.
    if (!std::isfinite(side) || side <= 0)
        return 0;
    return int(std::lround(std::min(side, 1e9)));
}

QSize imageRoundedSize(const QSizeF &size)
{
    return QSize(imageRoundedSide(size.width()), imageRoundedSide(size.height()));
}

// A file named by a path that the object keeps (stickers, shapes): only below the
// resource root, only a regular file, at most the SVG bound.
QByteArray imageResourceBytes(const QString &path)
{
    const QString file = CoResource::contentFile(path, QLatin1String(EditorObjectImageItem::kResourceRoot));
    if (file.isEmpty())
        return QByteArray();
    bool ok = false;
    const QByteArray bytes = FS::readRegularFile(file, EditorObjectImageItem::kMaxSvgBytes, &ok);
    // A refused path and a failed read both end as empty bytes, so callers have one case to
    // handle.
    return ok ? bytes : QByteArray();
}

} // namespace

EditorObjectImageItem::EditorObjectImageItem(QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mFillBrush(QColor(255, 255, 255), QString(), 255)
    , mDropShadowColor(0, 0, 0)
    , mShapeRenderer(new QSvgRenderer(this))
    , mVector(new EditorObjectImageVector(this))
{
    // Shape, fill and shadow use SourceIn, which works on the alpha already painted. They need a
    // transparent surface of their own: straight on an opaque scene they would colour the whole
    // rectangle.
    setOffScreenBufferEnabled(true);
    // Its raster follows the zoom of the editor's view, whatever the painter's.
    setDeviceCacheEnabled(false);
}

EditorObjectImageItem::~EditorObjectImageItem() = default;

// ---- names and thumbnails ----

QString EditorObjectImageItem::itemName() const
{
    return isSticker() ? tr("object/sticker") : tr("object/image");
}

QString EditorObjectImageItem::titleText() const
{
    return itemName();
}

QImage EditorObjectImageItem::titleImage(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    // Written as !(x > 0) so that NaN is turned away together with zero and negative sizes; the
    // thumbnail then stays transparent.
    const QSizeF natural = naturalSize();
    if (!(natural.width() > 0) || !(natural.height() > 0))
        return image;
    const float W = float(size.width());
    const float H = float(size.height());
    const float nw = float(natural.width());
    const float nh = float(natural.height());
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (mImageMode == VectorMode) {
        // A drawing is fitted inside the thumbnail: 200 by 100 in 50 by 50 gives s = 0.25, so 50
        // by 25 with 12.5 free above and below.
        const float s = std::min(W / nw, H / nh);
        mVector->render(&painter, QRectF((W - nw * s) / 2, (H - nh * s) / 2, nw * s, nh * s));
    } else {
        // A bitmap covers the thumbnail instead: 200 by 100 in 50 by 50 gives s = 0.5, so 100 by
        // 50 drawn from x = -25, with both sides cut off.
        const float s = std::max(W / nw, H / nh);
        painter.drawImage(QRectF((W - nw * s) / 2, (H - nh * s) / 2, nw * s, nh * s), mBitmapImage);
    }
    return image;
}

bool EditorObjectImageItem::isValid() const
{
    // Vector content is judged by the source it keeps, not by what was drawn from it. A sticker
    // counts by its path alone, while loadSvg() and loadEmf() drop bytes that give no usable size.
    if (mImageMode == VectorMode)
        return !mStickerPath.isEmpty() || !mSvgData.isEmpty() || !mEmfData.isEmpty();
    return !mBitmapImage.isNull();
}

QSizeF EditorObjectImageItem::naturalSize() const
{
    if (mImageMode == VectorMode)
        return mVector->size();
    return QSizeF(mBitmapImage.size());
}

// ---- content ----

void EditorObjectImageItem::_clearCaches()
{
    mScaledImages.clearAll();
    // A size of -1 equals no real size, so the next paint outside fast mode rebuilds the raster. A
    // scale of 0 stands for a raster made at the object's full size.
    mVectorRasterSize = QSizeF(-1, -1);
    mVectorRasterScale = 0;
    mVectorRaster = QImage();
}

void EditorObjectImageItem::_contentChanged()
{
    // The mask depends on the image mode too: when vector content replaces a bitmap, this call
    // drops the old mask.
    updateShapeMask();
    invalidateShadow();
    // The layer panel shows the name (sticker or image) and the thumbnail.
    Q_EMIT titleTextChanged();
    Q_EMIT titleImageChanged();
}

void EditorObjectImageItem::resetPaintParameters()
{
    _clearCaches();
}

QSize EditorObjectImageItem::loadFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The first bytes decide between SVG and bitmap, so the file's extension plays no part. A
        // file that cannot be opened here is still handed to the image loader below.
        const QByteArray head = file.peek(8);
        file.close();
        // Nothing to show: the object stays as it was.
        if (head.isEmpty())
            return QSize(0, 0);
        if (EditorObjectImageVector::isSvg(head)) {
            bool ok = false;
            const QByteArray bytes = FS::readRegularFile(path, kMaxSvgBytes, &ok);
            if (!ok || bytes.isEmpty())
                return QSize(0, 0);
            return loadSvg(bytes);
        }
    }
    return loadImage(IMG::Image(path).qImage());
}

QSize EditorObjectImageItem::loadImage(const QImage &image)
{
    // The sources exclude each other: itemName() and isValid() look at which one is set, so every
    // load clears those it does not fill.
    mStickerPath.clear();
    mSvgData.clear();
    mEmfData.clear();
    mImageMode = BitmapMode;
    mBitmapImage = image;
    _clearCaches();
    mVector->reset();
    _contentChanged();
    return image.size();
}

QSize EditorObjectImageItem::loadSticker(const QString &path)
{
    // The path is kept even when the file gives no bytes, so the object stays a sticker; the
    // returned size is then what the vector reports for empty data.
    mStickerPath = path;
    mSvgData.clear();
    mEmfData.clear();
    const QByteArray bytes = imageResourceBytes(path);
    mImageMode = VectorMode;
    mBitmapImage = QImage();
    _clearCaches();
    const QSize size = imageRoundedSize(mVector->loadSvg(bytes, kMaxSvgBytes));
    _contentChanged();
    return size;
}

QSize EditorObjectImageItem::loadSvg(const QByteArray &bytes)
{
    mStickerPath.clear();
    mSvgData = bytes;
    mEmfData.clear();
    mImageMode = VectorMode;
    mBitmapImage = QImage();
    _clearCaches();
    const QSize size = imageRoundedSize(mVector->loadSvg(bytes, kMaxSvgBytes));
    // Bytes without a usable size are forgotten, so isValid() reports false afterwards. The mode
    // stays vector and the previous content is already gone.
    if (size.width() <= 0 || size.height() <= 0)
        mSvgData.clear();
    _contentChanged();
    return size;
}

QSize EditorObjectImageItem::loadEmf(const QByteArray &bytes)
{
    mStickerPath.clear();
    mSvgData.clear();
    mEmfData = bytes;
    mImageMode = VectorMode;
    mBitmapImage = QImage();
    _clearCaches();
    const QSize size = imageRoundedSize(mVector->loadEmf(bytes));
    if (size.width() <= 0 || size.height() <= 0)
        mEmfData.clear();
    _contentChanged();
    return size;
}

// ---- painting ----

void EditorObjectImageItem::onPaint(QPainter *painter, const QRectF &content, const QRectF &)
{
    if (mImageMode == VectorMode)
        _paintVector(painter, content, true);
    else
        _paintImage(painter, content, true);
}

void EditorObjectImageItem::onPaintShadow(QPainter *painter, const QRectF &rect)
{
    if (shadowMode() != DropShadow)
        return;
    // The paint helpers move the origin and may leave a clip or another composition mode behind.
    // Restoring brings back the coordinates in which rect was given, before it is filled.
    painter->save();
    if (mImageMode == VectorMode)
        _paintVector(painter, rect, false);
    else
        _paintImage(painter, rect, false);
    painter->restore();
    // The content was drawn without its fill, as only its alpha matters: SourceIn replaces its
    // colours with the shadow colour and keeps the coverage.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(rect, mDropShadowColor);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectImageItem::_paintImage(QPainter *painter, const QRectF &rect, bool withFill)
{
    if (mBitmapImage.isNull())
        return;
    bool antialias;
    if (hasPerspectiveTransform()) {
        painter->setTransform(perspectiveTransform(rect), true);
        antialias = true;
    } else {
        // Edges at 0, 90, 180 or 270 degrees run along the pixel grid and need no smoothing; any
        // other angle does.
        antialias = angle() % 90 != 0;
    }

    const double w = rect.width();
    const double h = rect.height();
    // With the origin in the centre, the flips in mContentTransform and mShapeTransform mirror the
    // object in place instead of moving it aside.
    painter->translate(rect.center());
    const QRectF r(-w / 2, -h / 2, w, h);

    if (mDecorationMode == ClipDecoration) {
        QPainterPath clip;
        if (mClipType == EllipseClip) {
            clip.addEllipse(r);
        } else if (mClipType == CircleClip) {
            // A whole number of units across, so that the edge falls on the pixel grid.
            const int d = int(std::min(w, h));
            clip.addEllipse(QRectF(-d / 2.0, -d / 2.0, d, d));
        } else if (mClipType == RoundClip && mRoundAmount > 0) {
            // An amount of 100 rounds by half the shorter side. For 200 by 100 and an amount of 50
            // the radius is 50 * 100 / 200 = 25.
            const float radius = float(mRoundAmount) * float(std::min(w, h)) / 200.0f;
            clip.addRoundedRect(r, double(radius), double(radius), Qt::AbsoluteSize);
        }
        // A round clip with amount 0 adds nothing to the path. Setting that empty path would hide
        // the whole picture, so the painter stays unclipped.
        if (!clip.isEmpty())
            painter->setClipPath(clip, Qt::ReplaceClip);
    }

    painter->setRenderHint(QPainter::Antialiasing, antialias);
    if (!mBmpAntiAlias)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);

    // Scale from picture pixels to what is seen. A 4000 pixel wide bitmap in a 1000 wide rectangle
    // at half zoom gives 0.25 * 0.5 = 0.125. Zooms of 1 and above are left out, so they share one
    // copy. The larger of both axes is used, so neither gets too few pixels.
    double sx = w / mBitmapImage.width();
    double sy = h / mBitmapImage.height();
    const double v = scaleOfView();
    if (v < 1) {
        sx *= v;
        sy *= v;
    }
    mScaledImages.setScale(std::max(sx, sy));

    // Whole device pixels for the picture, so that unscaled bitmaps stay crisp.
    const QPointF corner = mapToScene(boundingRect().topLeft());
    painter->translate(std::round(corner.x()) - corner.x(), std::round(corner.y()) - corner.y());

    // With smoothing off the original bitmap is drawn and no scaled copy is used, which together
    // with the hint cleared above keeps hard pixel edges.
    QImage picture = mBmpAntiAlias ? mScaledImages.image(kMainCopyKey, mBitmapImage, !fastMode()) : mBitmapImage;
    if (picture.isNull())
        picture = mBitmapImage;

    // Has to come before the picture: with an active shape it leaves the painter in SourceIn,
    // which cuts the picture to the shape. It also precedes the content transform, so that
    // flipping the picture does not flip its shape.
    paintShape(painter, r);
    if (!mContentTransform.isIdentity())
        painter->setTransform(mContentTransform, true);
    painter->drawImage(r, picture);
    if (withFill)
        _paintFill(painter, r);
}

void EditorObjectImageItem::_paintVector(QPainter *painter, const QRectF &rect, bool withFill)
{
    // Neither clip nor shape is applied to vector content, and perspective is missing here because
    // makeVectorImage() already draws it into the raster.
    const double w = rect.width();
    const double h = rect.height();
    painter->translate(rect.center());
    const QRectF r(-w / 2, -h / 2, w, h);
    if (!mContentTransform.isIdentity())
        painter->setTransform(mContentTransform, true);
    // In fast mode the existing raster is stretched to the new size instead of being rendered
    // again, so it can look coarse until fast mode ends.
    if (!fastMode()) {
        bool force = false;
        if (!imageSameLength(w, mVectorRasterSize.width()) || !imageSameLength(h, mVectorRasterSize.height())) {
            // The new size is stored first because makeVectorImage() takes its dimensions from it.
            // Clearing the scale also defeats the early return for zooms below 1, which does not
            // look at force.
            mVectorRasterSize = r.size();
            mVectorRasterScale = 0;
            force = true;
        }
        makeVectorImage(force);
    }
    if (!mVectorRaster.isNull())
        painter->drawImage(r, mVectorRaster);
    if (withFill)
        _paintFill(painter, r);
}

void EditorObjectImageItem::_paintFill(QPainter *painter, const QRectF &r)
{
    if (mFillBrushEnabled) {
        // rect() has a negative width or height when the object is mirrored. The brush is built
        // for the positive size and then mirrored, after its own transform, about the centre where
        // the painter's origin lies.
        const QRectF stored = rect();
        QBrush brush = mFillBrush.qBrush(stored.normalized().size(), referenceSize());
        QTransform mirror;
        mirror.scale(stored.width() < 0 ? -1 : 1, stored.height() < 0 ? -1 : 1);
        brush.setTransform(brush.transform() * mirror);
        // SourceIn keeps the painted coverage: the fill recolours exactly the content.
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter->fillRect(r, brush);
    } else if (mFillGradient.enabled()) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter->fillRect(r, mFillGradient.createBrush(r));
    }
}

void EditorObjectImageItem::makeVectorImage(bool force)
{
    // Below zoom 1 the raster belongs to exactly one zoom: 301 by 200 at 0.25 gives 76 by 50,
    // rounded up. From zoom 1 on it has the object's own size, so going from 1 to 3 renders
    // nothing again.
    const double v = scaleOfView();
    const double pw = std::max(0.0, mVectorRasterSize.width());
    const double ph = std::max(0.0, mVectorRasterSize.height());
    double rw;
    double rh;
    if (v < 1) {
        if (v == mVectorRasterScale && !mVectorRaster.isNull())
            return;
        mVectorRasterScale = v;
        rw = std::max(1.0, std::ceil(pw * v));
        rh = std::max(1.0, std::ceil(ph * v));
    } else {
        if (mVectorRasterScale == 0 && !force && !mVectorRaster.isNull())
            return;
        mVectorRasterScale = 0;
        rw = std::max(1.0, std::round(pw));
        rh = std::max(1.0, std::round(ph));
    }
    // An object stretched far beyond the photo gets the largest raster within the
    // bound, stretched when it is painted.
    if (rw * rh > double(kMaxVectorPixels)) {
        // The root spreads the reduction over both sides and so keeps the proportions: at four
        // times the allowed pixels f is 0.5, and each side is halved.
        const double f = std::sqrt(double(kMaxVectorPixels) / (rw * rh));
        rw = std::max(1.0, std::floor(rw * f));
        rh = std::max(1.0, std::floor(rh * f));
    }
    QImage raster(int(rw), int(rh), QImage::Format_ARGB32_Premultiplied);
    // When the memory cannot be had there is no raster and no drawing is shown. The null checks
    // above let the next call try again.
    if (raster.isNull()) {
        mVectorRaster = QImage();
        return;
    }
    raster.fill(Qt::transparent);
    QPainter painter(&raster);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF area(0, 0, rw, rh);
    if (hasPerspectiveTransform())
        painter.setTransform(perspectiveTransform(area));
    mVector->render(&painter, area);
    // Ended before the assignment, so that the image data can be shared: QImage makes a full copy
    // while a painter is still active on it.
    painter.end();
    mVectorRaster = raster;
}

// ---- shape ----

bool EditorObjectImageItem::isShapeValid() const
{
    return mShapeRenderer->isValid();
}

// Painting, mask and hit test all ask this one question, so they agree on whether the shape
// applies. A shape file that did not load counts as no shape, and the picture is shown whole.
bool EditorObjectImageItem::_shapeActive() const
{
    // Vector content is never masked, so its hit area is never the shape's either.
    return mImageMode == BitmapMode && mDecorationMode == ShapeDecoration && !mShapeFile.isEmpty()
        && mShapeRenderer->isValid();
}

void EditorObjectImageItem::_loadShapeRenderer(const QString &path)
{
    const QByteArray bytes = path.isEmpty() ? QByteArray() : imageResourceBytes(path);
    // An empty document leaves the renderer invalid.
    if (bytes.isEmpty() || !mShapeRenderer->load(bytes))
        mShapeRenderer->load(QByteArray());
}

void EditorObjectImageItem::paintShape(QPainter *painter, const QRectF &rect)
{
    if (!_shapeActive())
        return;
    QRectF t = rect;
    // Without stretching the shape sits in a centred square on the shorter side: in 200 by 100 it
    // covers 100 by 100.
    if (!mShapeStretch) {
        const double side = std::min(rect.width(), rect.height());
        t = QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    }
    // The margin is taken from both ends in whole units: a width of 200 with margin 50 gives 200 *
    // 50 / 400 = 25 on each side and leaves 150. At 100 half the width remains.
    const int ex = int(t.width() * mShapeMargin / 400);
    const int ey = int(t.height() * mShapeMargin / 400);
    t = QRectF(t.x() + ex, t.y() + ey, t.width() - 2 * ex, t.height() - 2 * ey);
    // Saving keeps the shape's flip away from the picture drawn next. The flip turns about the
    // origin, so callers must have moved it to the centre of rect.
    painter->save();
    if (!mShapeTransform.isIdentity())
        painter->setTransform(mShapeTransform, true);
    mShapeRenderer->render(painter, t);
    painter->restore();
    // What is drawn next shows only where the shape is opaque.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
}

void EditorObjectImageItem::updateShapeMask()
{
    // Without an active shape the mask is dropped, and inBoundingPath() falls back to the base
    // class.
    if (!_shapeActive()) {
        mShapeMask = QImage();
        return;
    }
    if (mShapeMask.isNull())
        mShapeMask = QImage(kShapeMaskSide, kShapeMaskSide, QImage::Format_ARGB32_Premultiplied);
    if (mShapeMask.isNull())
        return;
    mShapeMask.fill(Qt::transparent);
    QPainter painter(&mShapeMask);
    if (hasPerspectiveTransform())
        painter.setTransform(perspectiveTransform(QRectF(0, 0, kShapeMaskSide, kShapeMaskSide)));
    const double half = kShapeMaskSide / 2.0;
    painter.translate(half, half);
    // The mask is a fixed square standing for the whole object, whatever its proportions. For an
    // unstretched shape in 200 by 100, x is scaled by 0.5, so the shape covers the middle half of
    // the mask's width, as it does in the object.
    const QRectF n = rect().normalized();
    // The square shape covers the same part of the mask as of the object.
    if (!mShapeStretch && n.width() > 0 && n.height() > 0) {
        if (n.width() > n.height())
            painter.scale(n.height() / n.width(), 1);
        else
            painter.scale(1, n.width() / n.height());
    }
    paintShape(&painter, QRectF(-half, -half, kShapeMaskSide, kShapeMaskSide));
}

bool EditorObjectImageItem::inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const
{
    if (!_shapeActive() || mShapeMask.isNull())
        return EditorObjectItem::inBoundingPath(itemPos, minSize);
    const QRectF stored = rect();
    const QRectF n = stored.normalized();
    if (!(n.width() > 0) || !(n.height() > 0))
        return false;
    const double W = mShapeMask.width();
    const double H = mShapeMask.height();
    const double sx = stored.width() < 0 ? -1 : 1;
    const double sy = stored.height() < 0 ? -1 : 1;
    // The distance from the centre, as a share of the side, is carried over to the mask. A point a
    // quarter of the width left of centre lands at W / 4, or at 3 * W / 4 when the object is
    // mirrored, because the mask itself is drawn unmirrored.
    const double mx = W / 2 + sx * ((itemPos.x() - (n.x() + n.width() / 2)) / n.width()) * W;
    const double my = H / 2 + sy * ((itemPos.y() - (n.y() + n.height() / 2)) / n.height()) * H;
    // The negated test also turns away NaN, which must not reach the conversion to int.
    if (!(mx >= 0 && mx < W && my >= 0 && my < H))
        return false;
    // A fully transparent pixel is 0, so the faint edge of the shape already counts as a hit.
    // minSize has no influence here.
    return mShapeMask.pixel(int(mx), int(my)) != 0;
}

// ---- setters ----

void EditorObjectImageItem::_shapeChanged(bool repaintBounds)
{
    // The setters keep their value in the other modes too; it shows once the shape decoration is
    // chosen.
    if (mDecorationMode != ShapeDecoration)
        return;
    updateShadow();
    invalidateShadow();
    if (repaintBounds)
        update(boundingRect());
    else
        update();
}

void EditorObjectImageItem::setDecorationMode(int mode)
{
    if (mode == mDecorationMode)
        return;
    mDecorationMode = mode;
    // The mask exists only in shape mode, so switching to it draws the mask and leaving it frees
    // the image.
    updateShapeMask();
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectImageItem::setClipType(int type)
{
    if (mImageMode == VectorMode)
        return;
    // Stored before the mode is tested, so a clip type chosen under another decoration is there
    // when clipping is switched on.
    mClipType = type;
    if (mDecorationMode != ClipDecoration)
        return;
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectImageItem::setRoundAmount(int amount)
{
    if (mImageMode == VectorMode)
        return;
    mRoundAmount = amount;
    if (mDecorationMode != ClipDecoration)
        return;
    updateShadow();
    invalidateShadow();
    update();
}

void EditorObjectImageItem::setShapeFile(const QString &path)
{
    if (mImageMode == VectorMode || path == mShapeFile)
        return;
    mShapeFile = path;
    // Flips belong to the shape they were made for, so a new file starts unflipped. The renderer
    // must be loaded before the mask is redrawn from it.
    mShapeTransform.reset();
    _loadShapeRenderer(path);
    updateShapeMask();
    _shapeChanged(true);
}

void EditorObjectImageItem::setShapeStretch(bool stretch)
{
    if (mImageMode == VectorMode || stretch == mShapeStretch)
        return;
    mShapeStretch = stretch;
    if (mDecorationMode != ShapeDecoration)
        return;
    updateShapeMask();
    _shapeChanged(true);
}

void EditorObjectImageItem::setShapeMargin(int margin)
{
    if (mImageMode == VectorMode || margin == mShapeMargin)
        return;
    mShapeMargin = margin;
    updateShapeMask();
    _shapeChanged(true);
}

void EditorObjectImageItem::flipShape(bool horizontal)
{
    // Flips add up: the same one twice gives the identity again.
    mShapeTransform.scale(horizontal ? -1 : 1, horizontal ? 1 : -1);
    updateShapeMask();
    _shapeChanged(true);
}

void EditorObjectImageItem::setFillBrushEnabled(bool enabled)
{
    if (enabled == mFillBrushEnabled)
        return;
    // Brush and gradient exclude each other, and switching one on switches the other off. The
    // shadow stays valid, since it is painted without the fill.
    mFillBrushEnabled = enabled;
    if (enabled)
        mFillGradient.setEnabled(false);
    update();
}

void EditorObjectImageItem::setFillBrush(const CoBrush &brush)
{
    if (brush == mFillBrush)
        return;
    mFillBrush = brush;
    if (mFillBrushEnabled)
        update();
}

void EditorObjectImageItem::setFillGradient(const EditorGradient &gradient)
{
    mFillGradient = gradient;
    if (gradient.enabled())
        mFillBrushEnabled = false;
    update();
}

void EditorObjectImageItem::setDropShadowAngle(int degrees)
{
    if (degrees == mDropShadowAngle)
        return;
    mDropShadowAngle = degrees;
    // The angle enters only the offset, so the shadow's picture is not invalidated here. The
    // colour is part of that picture, which is why setDropShadowColor() does invalidate it.
    updateShadow();
    update();
}

void EditorObjectImageItem::setDropShadowLength(int percent)
{
    if (percent == mDropShadowLength)
        return;
    mDropShadowLength = percent;
    updateShadow();
    update();
}

void EditorObjectImageItem::setDropShadowRadius(int percent)
{
    if (percent == mDropShadowRadius)
        return;
    mDropShadowRadius = percent;
    updateShadow();
    update();
}

void EditorObjectImageItem::setDropShadowColor(const QColor &color)
{
    if (color == mDropShadowColor)
        return;
    mDropShadowColor = color;
    invalidateShadow();
    update();
}

void EditorObjectImageItem::setKeepAspectRatio(bool keep)
{
    if (keep == mKeepAspectRatio)
        return;
    mKeepAspectRatio = keep;
    // Switching the option on corrects the size at once and without the tolerance test, but not
    // while the object is distorted.
    if (keep && !distortionEnabled())
        updateSize(false);
    update();
}

void EditorObjectImageItem::setBmpAntiAlias(bool smooth)
{
    if (smooth == mBmpAntiAlias)
        return;
    mBmpAntiAlias = smooth;
    update();
}

void EditorObjectImageItem::flipContent(bool horizontal)
{
    mContentTransform.scale(horizontal ? -1 : 1, horizontal ? 1 : -1);
    // The silhouette of the shadow turns with the content.
    invalidateShadow();
}

void EditorObjectImageItem::resetFlipContent()
{
    mContentTransform.reset();
    invalidateShadow();
}

// ---- drop shadow ----

void EditorObjectImageItem::updateShadow()
{
    const QRectF r = rect();
    // Measured on the object's extent; the signs of a mirrored rectangle come below.
    const double m = std::min(std::abs(r.width()), std::abs(r.height()));
    // At 100 percent the shadow lies 0.3 of the shorter side away. For 200 by 100 and a length of
    // 50 this is 50 * 0.3 * 100 / 100 = 15.
    const double length = mDropShadowLength * 0.3 * m / 100;
    // With y pointing down, a shadow angle of 0 on an unturned object gives 90 degrees and the
    // offset (0, 15) for a length of 15; an angle of 90 gives (15, 0). Taking off the object's own
    // angle turns the offset against its rotation.
    const double theta = qDegreesToRadians(double(90 - mDropShadowAngle - angle()));
    const double sx = r.width() < 0 ? -1 : 1;
    const double sy = r.height() < 0 ? -1 : 1;
    setShadowOffset(DropShadow, QPointF(std::cos(theta) * length * sx, std::sin(theta) * length * sy));
    // At 100 percent the radius is a tenth of the shorter side: 50 on 200 by 100 gives 5.
    setShadowRadius(DropShadow, mDropShadowRadius * (0.1 * m) / 100);
}

// ---- sizing ----

bool EditorObjectImageItem::sizeGuideEnabled() const
{
    return !checkKeepAspectRatio();
}

void EditorObjectImageItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    if (checkKeepAspectRatio()) {
        // The rectangle is corrected before the base class sees it, so the base never holds one
        // with the wrong proportions from this call.
        const QSizeF natural = naturalSize();
        EditorObjectItem::setRect(
            adjustSizeWithAspectRatio(rect, align, natural.width(), natural.height()), align);
    } else {
        EditorObjectItem::setRect(rect, align);
    }
}

void EditorObjectImageItem::resizeTo(double factor)
{
    if (mImageMode != BitmapMode || mBitmapImage.isNull())
        return;
    // The factor applies to the bitmap's pixel size, not to the present rectangle: 0.5 on 800 by
    // 600 gives 400 by 300, and calling it again changes nothing.
    const double w = mBitmapImage.width() * factor;
    const double h = mBitmapImage.height() * factor;
    setRect(QRectF(-w / 2, -h / 2, w, h), Qt::Alignment());
}

void EditorObjectImageItem::resizeTo(const QSizeF &size, Qt::AspectRatioMode mode)
{
    if (mImageMode != BitmapMode || mBitmapImage.isNull())
        return;
    // The mode decides the result: 800 by 600 into 400 by 400 becomes 400 by 300 with
    // Qt::KeepAspectRatio.
    const QSizeF s = QSizeF(mBitmapImage.size()).scaled(size, mode);
    setRect(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), Qt::Alignment());
}

void EditorObjectImageItem::updateSize(bool check)
{
    const QSizeF natural = naturalSize();
    // Content without a size has no proportions to keep.
    if (!(natural.width() > 0) || !(natural.height() > 0))
        return;
    const QRectF r = rect();
    const double aw = std::abs(r.width());
    const double ah = std::abs(r.height());
    if (check) {
        // Compares the present proportions with the natural ones. For content of 2 to 1, 210 by
        // 100 gives 1.05 and is corrected below, while 240 by 100 gives 1.2 and switches the
        // option off. A height of 0 gives infinity or NaN, which also switches it off.
        const double q = (aw / ah) / (natural.width() / natural.height());
        if (!(std::abs(1 - q) < 0.1)) {
            mKeepAspectRatio = false;
            return;
        }
    }
    // The content is fitted inside the present rectangle, so it can only shrink: 210 by 100
    // becomes 200 by 100 for content of 2 to 1. The signs are put back afterwards to keep a
    // mirrored object mirrored.
    const QSizeF s = natural.scaled(QSizeF(aw, ah), Qt::KeepAspectRatio);
    const double tw = r.width() < 0 ? -s.width() : s.width();
    const double th = r.height() < 0 ? -s.height() : s.height();
    const QPointF c = r.center();
    setRectByAnchor(QRectF(c.x() - tw / 2, c.y() - th / 2, tw, th));
}

void EditorObjectImageItem::onRectChanged(const QRectF &)
{
    // A stretched shape fills the mask whatever the object's proportions, so only the square one
    // is redrawn. The shadow is measured on the shorter side and follows every change.
    if (!mShapeStretch)
        updateShapeMask();
    updateShadow();
}

void EditorObjectImageItem::onAngleChanged(int)
{
    // The offset contains the object's angle, so it is out of date after each turn.
    if (shadowMode() == DropShadow)
        updateShadow();
}

void EditorObjectImageItem::onDistortionChanged(bool enabledChanged)
{
    prepareGeometryChange();
    // The raster has the perspective drawn into it, so it must be made anew even though the
    // object's size may be unchanged.
    mVectorRasterSize = QSizeF(-1, -1);
    // When distortion ends, the proportions may have drifted: updateSize() corrects a small
    // difference and gives up the fixed ratio for a large one. It runs before the mask and shadow
    // below, which are measured on the rectangle it may change.
    if (enabledChanged && !distortionEnabled() && mKeepAspectRatio)
        updateSize(true);
    updateShapeMask();
    updateShadow();
    invalidateShadow();
}
