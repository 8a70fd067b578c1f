// The edited picture item: image, geometry, shadow and frame rebuilding, copies,
// painting and rendering. The decoration accessors and the stored decoration map
// are in EditorImageItemDecoration.cpp.
#include "EditorImageItem.h"

#include "CoParallel.h"
#include "CoResource.h"
#include "EditorDecorationRegistry.h"
#include "EditorImageGeometry.h"
#include "FS.h"
#include "IMGHolder.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>

#include <new>

namespace Geo = EditorImageGeometry;

namespace {

// Keys of the reduced copies in mScaledImageHolder. Each layer has its own, so replacing the
// overlay, texture or frame drops only that layer's copy.
const QString kMainKey = QStringLiteral("main");
const QString kOverlayKey = QStringLiteral("overlay");
const QString kTextureKey = QStringLiteral("texture");
const QString kFrameKey = QStringLiteral("frame");
// updateShadow() restarts this wait at each change, so a quick run of changes ends in a single
// shadow request.
constexpr int kShadowQuietMs = 500;

} // namespace

EditorImageItem::EditorImageItem(QGraphicsItem *parent)
    : GraphicsObject(parent)
{
    setOffScreenBufferEnabled(true);
    mShadowTimer = new QTimer(this);
    mShadowTimer->setSingleShot(true);
    mShadowTimer->setInterval(kShadowQuietMs);
    connect(mShadowTimer, &QTimer::timeout, this, &EditorImageItem::onShadowTimeout);
    // Null when no factory is registered, which is why the shadow methods test it before use.
    mShadowGenerator = EditorDecorationRegistry::createShadowGenerator(this);
    if (mShadowGenerator)
        connect(mShadowGenerator, &EditorShadowGenerator::generated, this, &EditorImageItem::onShadowGenerated);
    mShapeRenderer = new QSvgRenderer(this);
    mBackgroundRenderer = new QSvgRenderer(this);
}

EditorImageItem::~EditorImageItem() = default;

// ---- image and overlay ----

void EditorImageItem::setImage(const QImage &image)
{
    // Has to come before mImageRect and the paths change, because the scene still files the item
    // under its old bounding rectangle.
    prepareGeometryChange();
    resetTransform();
    const QSize oldSize = mImage.size();
    mImage = image;
    mScaledImageHolder.clearAll();
    clearOverlayImage();
    mImageRect = Geo::imageRect(image.size());
    // Needs the new mImageRect, and must precede updateShadow(), which places the shadow around
    // mPathRect.
    updatePath();
    _repaint();
    // The frame, texture and shadow are fitted to the picture's size. A new picture of the same
    // size keeps them, unless invalidateShadow() has marked the shadow as outdated.
    if (image.size() != oldSize) {
        clearTextureCache();
        updateFrameImage();
        updateShadow(false);
    } else if (mShadowInvalid) {
        updateShadow(false);
    }
    // Sent last, so that receivers asking the item for its extent get the new geometry.
    Q_EMIT imageChanged(image);
}

QImage EditorImageItem::scaledImage(double *scale)
{
    // _paint() sets this scale from the view before it asks for copies. A null image returned
    // below means that no reduced copy is in use, and _paint() then draws the full picture.
    if (scale)
        *scale = mScaledImageHolder.scale();
    return mScaledImageHolder.image(kMainKey, mImage, true);
}

void EditorImageItem::setOverlayImage(const QImage &image, int mode)
{
    // At position 0 the overlay covers no width, so none of it shows until setOverlayPosition()
    // moves the edge.
    mOverlayImage = image;
    mOverlayMode = mode;
    mOverlayPosition = 0;
    mScaledImageHolder.clear(kOverlayKey);
}

void EditorImageItem::setOverlayPosition(double position)
{
    if (mOverlayImage.isNull())
        return;
    mOverlayPosition = position;
    _repaint();
}

void EditorImageItem::clearOverlayImage()
{
    mOverlayImage = QImage();
    mOverlayMode = 1;
    mOverlayPosition = 0;
    mScaledImageHolder.clear(kOverlayKey);
}

// ---- geometry ----

QRectF EditorImageItem::boundingRect() const
{
    // mShadowRect keeps its last value when the shadow is switched off, so an empty rectangle is
    // passed instead to keep it from enlarging the item.
    return calculateBoundingRect(mImageRect, mPathRect, mShadowEnabled ? mShadowRect : QRectF(), mFrameRect,
                                 mDecorationPixelScale);
}

QRectF EditorImageItem::boundingRectFor(const QRectF &rect)
{
    // Goes through the same steps as the item itself, but for a picture occupying rect and with
    // pixel scale 1, and leaves the item's own geometry untouched.
    QPainterPath clip;
    QPainterPath stroke;
    QRectF outline;
    calculatePath(rect, clip, stroke, outline);
    QRectF shadow;
    if (mShadowEnabled)
        shadow = calculateShadowRect(outline, calculateShadowDistance(outline, 1.0),
                                     calculateShadowBlurRadius(outline, 1.0));
    QRectF frame;
    // Only the frame's rectangle is needed, so the engine is asked for data without rendering.
    if (mDecorationMode == Geo::Frame) {
        QVariantMap data;
        EditorDecorationRegistry::frameImage(mFrameFile, rect, false, data);
        frame = data.value(QStringLiteral("frameRect")).toRectF();
    }
    return calculateBoundingRect(rect, outline, shadow, frame, 1.0);
}

QMargins EditorImageItem::calculateMargins(const QRectF &rect, double pixelScale) const
{
    return Geo::margins(mMargins, mMarginsUnit, rect, pixelScale);
}

QRectF EditorImageItem::calculateBoundingRect(const QRectF &imageRect, const QRectF &pathRect,
                                              const QRectF &shadowRect, const QRectF &frameRect,
                                              double pixelScale) const
{
    // Percentage margins are measured on the image, while percentage shadow values are measured on
    // the outline with its stroke.
    const QMargins m = mDecorationMode == Geo::Border ? calculateMargins(imageRect, pixelScale) : QMargins();
    return Geo::boundingRect(mDecorationEnabled, mDecorationMode, imageRect, pathRect, shadowRect, frameRect, m);
}

void EditorImageItem::calculatePath(const QRectF &rect, QPainterPath &clipPath, QPainterPath &strokePath,
                                    QRectF &pathRect) const
{
    Geo::Outline outline;
    outline.mode = mDecorationMode;
    outline.strokeType = mStrokeType;
    outline.strokeAmount = mStrokeAmount;
    outline.roundType = mRoundType;
    outline.roundAmount = mRoundAmount;
    outline.roundCorners = mRoundCorners;
    outline.shapeStretch = mShapeStretch;
    Geo::paths(outline, rect, clipPath, strokePath, pathRect);
}

int EditorImageItem::calculateShadowDistance(const QRectF &rect, double pixelScale) const
{
    return Geo::shadowDistance(mShadowDistance, mShadowDistanceUnit, rect, pixelScale);
}

int EditorImageItem::calculateShadowBlurRadius(const QRectF &rect, double pixelScale) const
{
    return Geo::shadowBlurRadius(mShadowBlurRadius, mShadowBlurRadiusUnit, rect, pixelScale);
}

QRectF EditorImageItem::calculateShadowRect(const QRectF &rect, int distance, int blurRadius) const
{
    return Geo::shadowRect(rect, mShadowAngle, distance, blurRadius);
}

void EditorImageItem::updatePath()
{
    calculatePath(mImageRect, mClipPath, mStrokePath, mPathRect);
}

// ---- shadow ----

bool EditorImageItem::isShadowPending() const
{
    // Two phases count as pending: the quiet time before a request, and the wait for the
    // generator's answer.
    return mShadowTimer->isActive() || (mShadowRequested && mShadowImage.isNull());
}

void EditorImageItem::_shadowRequest(QRectF &rect, int &blurRadius) const
{
    // mShadowRect must be current here. Its size already includes the blur on both sides; its
    // offset is dropped because the generator draws around the origin, and _paint() applies the
    // position later.
    blurRadius = calculateShadowBlurRadius(mPathRect, mDecorationPixelScale);
    rect = Geo::centredRect(mShadowRect.size());
}

void EditorImageItem::updateShadow(bool immediate)
{
    // The old image goes first, so that a shadow of the previous outline is not painted at the new
    // place.
    mShadowInvalid = false;
    mShadowImage = QImage();
    mShadowTimer->stop();
    // Results of requests made before this point describe an older picture.
    mShadowRequested = false;
    // Only the border mode draws a shadow; every way back to it rebuilds the shadow.
    if (!mShadowEnabled || mDecorationMode != Geo::Border)
        return;
    const int d = calculateShadowDistance(mPathRect, mDecorationPixelScale);
    const int b = calculateShadowBlurRadius(mPathRect, mDecorationPixelScale);
    // Set even when the image itself comes later, because boundingRect() already has to reserve
    // the room.
    mShadowRect = calculateShadowRect(mPathRect, d, b);
    if (!immediate) {
        mShadowTimer->start();
        return;
    }
    // A shadow too large to render is left out instead of being allocated.
    if (!mShadowGenerator || !isRenderable(mShadowRect))
        return;
    QRectF rect;
    int blur = 0;
    _shadowRequest(rect, blur);
    // Blocks until the shadow is ready. clone() relies on this to hand out a copy that can be
    // rendered at once.
    mShadowImage = mShadowGenerator->makeShadowImage(rect, blur, mShadowColor, mImage, mClipPath, mStrokePath,
                                                     QBrush(mStrokeColor));
}

void EditorImageItem::onShadowTimeout()
{
    // Checked again because the settings may have changed during the quiet time.
    if (!mShadowEnabled || !mShadowGenerator || !isRenderable(mShadowRect))
        return;
    QRectF rect;
    int blur = 0;
    _shadowRequest(rect, blur);
    // Set before the call, so that an answer given directly from within request() would also be
    // accepted.
    mShadowRequested = true;
    mShadowGenerator->request(rect, blur, mShadowColor, mImage, mClipPath, mStrokePath, QBrush(mStrokeColor));
}

// updateShadow() resets mShadowRequested, which makes this method drop answers to earlier
// requests. Once a newer request is out, the flag is set again, and the generator's promise to
// deliver only a request nobody overtook keeps the older answer away.
void EditorImageItem::onShadowGenerated(QImage image)
{
    // A result that arrives while a newer regeneration waits is already stale.
    if (!mShadowRequested || mShadowTimer->isActive())
        return;
    mShadowImage = image;
    _repaint();
}

void EditorImageItem::invalidateShadow()
{
    // Only a mark: nothing is rebuilt until the next setImage() or updateShadow(), so the current
    // shadow stays visible meanwhile.
    mShadowInvalid = true;
}

// ---- frame and fills ----

void EditorImageItem::updateFrameImage()
{
    if (mDecorationMode == Geo::Frame) {
        QVariantMap data;
        // The engine fills data along with the image, so the fields below are read after the call.
        mFrameImage = EditorDecorationRegistry::frameImage(mFrameFile, mImageRect, true, data);
        mFrameRect = data.value(QStringLiteral("frameRect")).toRectF();
        mCropRect = data.value(QStringLiteral("cropRect")).toRectF();
        mZOrder = data.value(QStringLiteral("zOrder")).toInt();
        mBackgroundFile = data.value(QStringLiteral("backgroundFile")).toString();
    } else {
        // Outside frame mode the fields go back to neutral values, so that boundingRect() and the
        // painting find no leftovers of an earlier frame.
        mFrameImage = QImage();
        mFrameRect = QRectF();
        mCropRect = QRectF();
        mZOrder = 1;
        mBackgroundFile.clear();
    }
    // The reduced copy belongs to the previous frame image and would be drawn in place of the new
    // one.
    mScaledImageHolder.clear(kFrameKey);
    updateFrameBackground();
}

void EditorImageItem::updateFrameBackground()
{
    const QString scheme = QStringLiteral("file://");
    if (mBackgroundFile.startsWith(scheme))
        _loadSvg(mBackgroundRenderer, mBackgroundFile.mid(scheme.size()));
    else
        _loadSvg(mBackgroundRenderer, QString());
}

void EditorImageItem::clearTextureCache()
{
    // The texture comes from a brush built for the picture's size, so a new size outdates its
    // reduced copy.
    mScaledImageHolder.clear(kTextureKey);
}

void EditorImageItem::_loadSvg(QSvgRenderer *renderer, const QString &path)
{
    // Paths come from stored maps and frame templates: only a regular file below the
    // size cap is read, so a FIFO or a device never blocks the editor.
    bool ok = false;
    // An empty path, a failed read and an empty file all end in the invalid renderer below, which
    // the painting code skips.
    const QByteArray bytes = path.isEmpty() ? QByteArray() : FS::readRegularFile(path, kMaxShapeFileBytes, &ok);
    if (ok && !bytes.isEmpty()) {
        renderer->load(bytes);
        return;
    }
    // An empty document leaves the renderer invalid.
    renderer->load(QByteArray());
}

void EditorImageItem::_loadShape(QSvgRenderer *renderer, const QString &file)
{
    // Shape names reach the item from projects, recipes and the history as well as
    // from the shape list: only the bundle's shapes are read.
    _loadSvg(renderer, CoResource::contentFile(file, QStringLiteral(":/res/shapes")));
}

bool EditorImageItem::isShapeValid() const
{
    return mShapeRenderer->isValid();
}

void EditorImageItem::_repaint()
{
    // Covers the whole decorated extent, because the shadow and frame can reach beyond the
    // picture.
    update(boundingRect());
}

// ---- copies and holders ----

EditorImageItem *EditorImageItem::clone(bool withShadow) const
{
    // The copy has no parent, so the caller owns it. Fields are set directly and not through
    // setters, which avoids a rebuild for each one. The overlay stays with the original.
    auto *copy = new EditorImageItem(nullptr);
    copy->mImageRect = mImageRect;
    copy->mPathRect = mPathRect;
    copy->mDecorationMode = mDecorationMode;
    copy->mBorderType = mBorderType;
    copy->mMargins = mMargins;
    copy->mMarginsUnit = mMarginsUnit;
    copy->mRoundType = mRoundType;
    copy->mRoundAmount = mRoundAmount;
    copy->mRoundCorners = mRoundCorners;
    copy->mStrokeType = mStrokeType;
    copy->mStrokeAmount = mStrokeAmount;
    copy->mStrokeColor = mStrokeColor;
    copy->mBackgroundBrush = mBackgroundBrush;
    copy->mShadowEnabled = mShadowEnabled;
    copy->mShadowDistance = mShadowDistance;
    copy->mShadowDistanceUnit = mShadowDistanceUnit;
    copy->mShadowAngle = mShadowAngle;
    copy->mShadowBlurRadius = mShadowBlurRadius;
    copy->mShadowBlurRadiusUnit = mShadowBlurRadiusUnit;
    copy->mShadowColor = mShadowColor;
    copy->mShapeFile = mShapeFile;
    // A QSvgRenderer cannot be copied, so the copy's own renderer loads the shape again.
    _loadShape(copy->mShapeRenderer, mShapeFile);
    copy->mShapeStretch = mShapeStretch;
    copy->mShapeBrush = mShapeBrush;
    copy->mShapeMargin = mShapeMargin;
    copy->mShapeBackgroundMode = mShapeBackgroundMode;
    copy->mShapeTransform = mShapeTransform;
    copy->mFrameFile = mFrameFile;
    copy->mFrameImage = mFrameImage;
    copy->mFrameRect = mFrameRect;
    copy->mCropRect = mCropRect;
    copy->mZOrder = mZOrder;
    copy->mFrameBackgroundMode = mFrameBackgroundMode;
    copy->mFrameBackgroundBrush = mFrameBackgroundBrush;
    copy->mBackgroundFile = mBackgroundFile;
    // Loads from the mBackgroundFile just copied, so it has to follow that line.
    copy->updateFrameBackground();
    copy->mImage = mImage;
    copy->mScaledImageHolder = mScaledImageHolder;
    copy->mClipPath = mClipPath;
    copy->mStrokePath = mStrokePath;
    // Must come after the fields above: the shadow is made from the copied image, paths, colours
    // and distances.
    if (withShadow)
        copy->updateShadow(true);
    return copy;
}

IMG::Holder *EditorImageItem::createImageHolder(QObject *parent)
{
    auto *holder = new IMG::Holder(parent);
    // The signal reports only later changes, so the present picture is handed over first. The
    // connection ends when either object is destroyed.
    if (!mImage.isNull())
        holder->setImage(mImage);
    connect(this, &EditorImageItem::imageChanged, holder, &IMG::Holder::setImage);
    return holder;
}

bool EditorImageItem::isRenderable(const QRectF &extent)
{
    return Geo::fitsPixels(extent, kMaxRenderPixels);
}

void EditorImageItem::_dropFrameCopy()
{
    mScaledImageHolder.clear(kFrameKey);
}

// ---- painting ----

namespace {

QPainterPath detachedPath(const QPainterPath &path)
{
    // Appending to a new path gives the copy its own path data. A plain assignment would share it,
    // including values that QPainterPath computes lazily, between painters on several threads.
    QPainterPath copy;
    copy.addPath(path);
    // addPath() does not carry the fill rule over. Without it the square corners that
    // roundedRectPath() lays over the outline would become holes.
    copy.setFillRule(path.fillRule());
    return copy;
}

} // namespace

EditorImageItem::PaintParts EditorImageItem::_paintParts(bool detached) const
{
    // The fills are copied too, so each painter works on brushes of its own.
    PaintParts parts;
    parts.clip = detached ? detachedPath(mClipPath) : mClipPath;
    parts.stroke = detached ? detachedPath(mStrokePath) : mStrokePath;
    parts.background = mBackgroundBrush;
    parts.shape = mShapeBrush;
    parts.frameBackground = mFrameBackgroundBrush;
    return parts;
}

void EditorImageItem::paint(QPainter *painter, const QRectF &exposed)
{
    PaintParts parts = _paintParts(false);
    _paint(painter, exposed, Draw::View, parts);
}

void EditorImageItem::_paint(QPainter *painter, const QRectF &exposed, Draw draw, PaintParts &parts)
{
    // A render is always at full resolution and leaves the view's copies alone.
    const bool view = draw == Draw::View;
    // Comes before the image() calls below, so that they pick copies for the current zoom.
    if (view)
        mScaledImageHolder.setScale(scaleOfView());
    if (mImage.isNull())
        return;
    painter->save();
    const bool decorated = mDecorationEnabled;

    // Painted from back to front: fill, shadow, stroke, and then the clip. The clip comes last
    // because it would otherwise cut away the shadow and the border outside the picture; it stays
    // in force for the picture and the overlay.
    if (decorated && mDecorationMode == Geo::Border) {
        // The fill of the whole decorated area; the initial one is transparent.
        if (parts.background.opacity() > 0) {
            const QRectF bounds = boundingRect();
            painter->setOpacity(parts.background.opacity() / 255.0);
            painter->fillRect(bounds, parts.background.qBrush(bounds.size(), QSizeF(-1, -1)));
            painter->setOpacity(1.0);
        }
        if (mShadowEnabled && !mShadowImage.isNull()) {
            // Pixel (0, 0) of the shadow image lies at mShadowRect's top-left corner. With that
            // corner at (-60, -55), the item point (-50, -50) takes its colour from pixel (10, 5).
            const QRectF area(exposed.toAlignedRect());
            painter->drawImage(area, mShadowImage, area.translated(-mShadowRect.topLeft()));
        }
        if (!parts.stroke.isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mStrokeColor);
            painter->drawPath(parts.stroke);
        }
        if (!parts.clip.isEmpty())
            painter->setClipPath(parts.clip, Qt::IntersectClip);
    }

    const QRectF target(exposed.toAlignedRect());
    // Item coordinates become image pixels: with the image's left edge at -50, an exposed x of -20
    // reads from column 30.
    QRectF source = target.translated(-mImageRect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing, false);
    QImage reduced;
    // The smoothing hint is read before the next line switches it on, so the holder learns what
    // the caller had set.
    if (view)
        reduced = mScaledImageHolder.image(kMainKey, mImage, painter->testRenderHint(QPainter::SmoothPixmapTransform));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool useScaled = !reduced.isNull();
    // Only the source is converted to the copy's pixels. The target stays in item units, so the
    // same area is covered at either resolution.
    if (useScaled)
        source = mScaledImageHolder.copySource(source, mImage.size(), reduced.size());

    bool frameSaved = false;
    if (decorated && mDecorationMode == Geo::Shape) {
        // Leaves a composition mode behind on purpose: it decides how the picture drawn below
        // combines with the punched underlay. With no usable shape the mode is unchanged and the
        // whole picture is drawn.
        paintShape(painter, target, useScaled, parts.shape);
    } else if (decorated && mDecorationMode == Geo::Frame) {
        // A second saved state, so that the crop and the background's composition mode can be
        // ended before the frame is drawn while the outer state stays.
        painter->save();
        frameSaved = true;
        // Drawn before the crop is set, so the background also fills the area outside it.
        paintFrameBackground(painter, target, useScaled, parts.frameBackground);
        if (mCropRect.width() > 0 && mCropRect.height() > 0)
            painter->setClipRect(mCropRect, Qt::ReplaceClip);
        // At z-order 0 or below the frame goes down first and the picture covers it. From 1
        // upwards it is drawn at the end, over the picture and its overlay.
        if (mZOrder <= 0) {
            // Ends the crop and any composition mode of the background.
            painter->restore();
            frameSaved = false;
            paintFrame(painter, target, useScaled);
        }
    }

    painter->drawImage(target, useScaled ? reduced : mImage, source);
    // Ends the mode left by the shape or frame background; the overlay must blend normally.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintOverlay(painter, target, useScaled);

    if (frameSaved) {
        // Lifts the crop, which would otherwise cut the frame down to the picture's part.
        painter->restore();
        paintFrame(painter, target, useScaled);
    }
    painter->restore();
}

void EditorImageItem::paintShape(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush)
{
    if (mShapeFile.isEmpty() || !mShapeRenderer->isValid())
        return;
    // A white underlay punched out where the shape is opaque.
    painter->fillRect(rect, Qt::white);
    // Removes white in proportion to the shape's opacity, so a half-transparent edge leaves half
    // of the underlay.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    const QRectF area = Geo::shapeArea(mImageRect, mShapeStretch, mShapeMargin);
    painter->save();
    // Set before the shape's transform, so the clip stays on the untransformed area and cuts off
    // what a moved or enlarged shape would draw beyond it.
    painter->setClipRect(area, Qt::ReplaceClip);
    if (!mShapeTransform.isIdentity())
        painter->setTransform(mShapeTransform, true);
    mShapeRenderer->render(painter, area);
    painter->restore();
    // In mode 1 no fill is drawn. SourceOut shows the picture where the underlay was punched out
    // and turns the rest transparent; where half of the white is left, half of the picture shows.
    if (mShapeBackgroundMode == 1)
        painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    else
        paintTexture(painter, rect, useScaled, brush);
}

QBrush EditorImageItem::_textureBrush(const QBrush &qb, bool useScaled)
{
    // At full resolution the brush already fits. Otherwise its texture is swapped for a reduced
    // copy.
    if (!useScaled)
        return qb;
    const QImage texture = qb.textureImage();
    const QImage reduced = mScaledImageHolder.image(kTextureKey, texture, true);
    if (reduced.isNull())
        return qb;
    QBrush brush(reduced);
    // Stretches the copy to the texture's old size before the brush's own transform applies: a
    // texture 1000 wide reduced to 250 is scaled by 4, so the pattern keeps its size and place.
    brush.setTransform(QTransform::fromScale(double(texture.width()) / reduced.width(),
                                             double(texture.height()) / reduced.height())
                       * qb.transform());
    return brush;
}

void EditorImageItem::paintTexture(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush)
{
    // The fill lands only where the underlay is left, outside the punched shape.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    const QBrush qb = brush.qBrush(QSizeF(mImage.size()), QSizeF(-1, -1));
    if (qb.style() == Qt::TexturePattern) {
        // Without a texture image nothing is painted here, and the white underlay itself remains
        // as the fill.
        if (!qb.textureImage().isNull()) {
            painter->fillRect(rect, _textureBrush(qb, useScaled));
            // Fades the fill to its opacity.
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // Multiplies what is there by the alpha: opacity 128 keeps about half of the fill, and
            // the punched area stays empty.
            painter->fillRect(rect, QColor(255, 255, 255, qBound(0, brush.opacity(), 255)));
        }
    } else {
        painter->setOpacity(brush.opacity() / 255.0);
        painter->fillRect(rect, qb);
        painter->setOpacity(1.0);
    }
    // The image drawn next lies under the fill: whole inside the shape, through the
    // fill where that is not opaque.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
}

void EditorImageItem::paintTextureFill(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush)
{
    // There is no underlay in this case. The fill is painted normally and the picture goes over
    // it, so it shows where the picture is transparent or cropped.
    painter->setOpacity(brush.opacity() / 255.0);
    const QBrush qb = brush.qBrush(QSizeF(mImage.size()), QSizeF(-1, -1));
    if (qb.style() == Qt::TexturePattern) {
        if (!qb.textureImage().isNull())
            painter->fillRect(rect, _textureBrush(qb, useScaled));
    } else {
        painter->fillRect(rect, qb);
    }
    painter->setOpacity(1.0);
}

void EditorImageItem::paintFrameBackground(QPainter *painter, const QRectF &rect, bool useScaled, CoBrush &brush)
{
    if (mBackgroundFile.isEmpty())
        return;
    if (mBackgroundFile == QLatin1String("fill")) {
        // Mode 1 asks for no fill, which leaves the background transparent.
        if (mFrameBackgroundMode != 1)
            paintTextureFill(painter, rect, useScaled, brush);
        return;
    }
    if (!mBackgroundRenderer->isValid())
        return;
    // Works as in paintShape(): the document's opaque parts open the underlay for the picture, and
    // the fill takes the rest.
    painter->fillRect(rect, Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    const QRectF area = mFrameRect.width() > 0 && mFrameRect.height() > 0 ? mFrameRect : mPathRect;
    painter->save();
    // The document is laid out over the whole frame area, while the clip limits drawing to the
    // exposed part.
    painter->setClipRect(rect, Qt::ReplaceClip);
    mBackgroundRenderer->render(painter, area);
    painter->restore();
    if (mFrameBackgroundMode == 1)
        painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    else
        paintTexture(painter, rect, useScaled, brush);
}

void EditorImageItem::paintFrame(QPainter *painter, const QRectF &, bool useScaled)
{
    if (mFrameImage.isNull())
        return;
    QImage image = mFrameImage;
    if (useScaled) {
        const QImage reduced = mScaledImageHolder.image(kFrameKey, mFrameImage, true);
        if (!reduced.isNull())
            image = reduced;
    }
    // The whole image is fitted into mFrameRect, so the source rectangle has to follow whichever
    // image was chosen.
    painter->drawImage(mFrameRect, image, QRectF(image.rect()));
}

void EditorImageItem::paintOverlay(QPainter *painter, const QRectF &rect, bool useScaled)
{
    if (mOverlayImage.isNull())
        return;
    const QRectF covered = Geo::overlayArea(mImageRect, mOverlayMode, mOverlayPosition);
    // Only the exposed part of the covered strip is drawn, and its source is derived from that
    // part, so partial repaints line up.
    const QRectF target = rect.intersected(covered);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    QRectF source = target.translated(-mImageRect.topLeft());
    QImage image = mOverlayImage;
    if (useScaled) {
        const QImage reduced = mScaledImageHolder.image(kOverlayKey, mOverlayImage, true);
        if (!reduced.isNull()) {
            const double f = mScaledImageHolder.scale();
            // At scale 0.5 the source (100, 0, 200, 80) becomes (50, 0, 100, 40) in the reduced
            // copy.
            source = QRectF(source.x() * f, source.y() * f, source.width() * f, source.height() * f);
            image = reduced;
        }
    }
    painter->drawImage(target, image, source);
}

// ---- rendering ----

bool EditorImageItem::_canRenderInBands() const
{
    // SVG renderers draw on one thread at a time.
    if (!mDecorationEnabled)
        return true;
    // An invalid renderer is not used for painting, so there is nothing for the bands to share.
    if (mDecorationMode == Geo::Shape)
        return !mShapeRenderer->isValid();
    if (mDecorationMode == Geo::Frame)
        return !mBackgroundRenderer->isValid();
    return true;
}

QImage EditorImageItem::renderImage(RenderError *error)
{
    auto fail = [error](RenderError reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    if (mImage.isNull())
        return fail(RenderNoImage);
    const QRectF bounds = boundingRect();
    // Tested before the conversion to integers and the allocation, so an oversized or non-finite
    // extent reaches neither.
    if (!isRenderable(bounds))
        return fail(RenderTooLarge);
    // Rounds outwards, so fractional edges keep their pixels: -50.5 to 50.5 becomes 102 columns.
    const QRect extent = bounds.toAlignedRect();
    if (extent.isEmpty())
        return fail(RenderNoImage);
    QImage out;
    // Lack of memory can show up as an exception or as a null image; both end in
    // RenderOutOfMemory.
    try {
        out = QImage(extent.size(), QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc &) {
        out = QImage();
    }
    if (out.isNull())
        return fail(RenderOutOfMemory);

    // Bands of at least a quarter megapixel; each paints through its own painter
    // into its rows of the result, with its own copies of the paths and fills.
    const qint64 pixels = qint64(extent.width()) * extent.height();
    const int threads = _canRenderInBands() ? CoParallel::usableCores() : 1;
    // 4000 x 3000 pixels divided by 262144 gives 45, so eight cores get eight bands. The height is
    // a further limit, so that there are no more bands than rows.
    const int bands = int(qBound<qint64>(1, pixels / (1 << 18), qMin(threads, extent.height())));
    std::vector<PaintParts> parts;
    for (int i = 0; i < bands; ++i)
        parts.push_back(_paintParts(bands > 1));
    // bits() may detach the image, so it is called once here, before the bands start, and they
    // share the pointer.
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // Rounded up so that no row is left over: 10 rows in 4 bands give 3, 3, 3 and 1.
    const int rowsPerBand = (extent.height() + bands - 1) / bands;
    CoParallel::inBands(bands, bands, [&](int first, int end) {
        for (int b = first; b < end; ++b) {
            const int y0 = b * rowsPerBand;
            const int y1 = qMin(extent.height(), y0 + rowsPerBand);
            // Rounding up can use the rows before the last band: 10 rows in 7 bands take 2 each,
            // and the last two bands have nothing to do.
            if (y0 >= y1)
                continue;
            // Wraps rows of the result without owning them, so out must outlive it. The stride is
            // that of the full image.
            QImage band(bits + y0 * stride, extent.width(), y1 - y0, int(stride), out.format());
            // A new QImage holds undefined pixels, and the painting blends with what is there.
            band.fill(Qt::transparent);
            QPainter painter(&band);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Moves item coordinates to the band's rows: with the extent at y = -41 and y0 = 20,
            // item y = -21 lands on row 0.
            painter.translate(-extent.x(), -(extent.y() + y0));
            // The exposed area is exactly the band, so bands do not overlap. Draw::Render keeps
            // _paint() away from mScaledImageHolder, which the threads would otherwise share.
            _paint(&painter, QRectF(extent.x(), extent.y() + y0, extent.width(), y1 - y0), Draw::Render,
                   parts[size_t(b)]);
        }
    });
    if (error)
        *error = RenderOk;
    return out;
}
