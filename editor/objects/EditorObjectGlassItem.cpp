/*
 * Paints a magnifier: the part of the holder's picture around a source point, enlarged by the zoom
 * and cut to a circle, a soft-edged circle or an SVG shape. The source point follows the centre of
 * the object until the user drags its handle, after which mPositionChanged keeps it fixed on the
 * scene. The setters and the holder's imageChanged only ask for a repaint, and onPaint works the
 * source area out afresh from the current fields. State restoring bypasses the setters, so it has
 * to reload the shape renderers itself.
 */
#include "EditorObjectGlassItem.h"

#include "CoResource.h"
#include "EditorObjectImageVector.h"
#include "EditorObjectKindRegistry.h"
#include "FS.h"
#include "HandleDrawer.h"
#include "IMGHolder.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace
{

// These two are drawn by onPaint itself and have no files; updateShapeFile recognises them by the
// "basic-" prefix.
const char kGlassCircle[] = "basic-01";
const char kGlassSoftCircle[] = "basic-02";

// A frame or mask named by the shape file: only below the resource root, only a
// regular file of bounded size; anything else leaves the renderer empty.
void loadGlassShape(EditorObjectImageVector *renderer, const QString &file)
{
    const QString path = CoResource::contentFile(file, QStringLiteral(":/res"));
    bool ok = false;
    const QByteArray bytes
        = path.isEmpty() ? QByteArray() : FS::readRegularFile(path, EditorObjectGlassItem::kMaxShapeFileBytes, &ok);
    if (!ok || bytes.isEmpty()) {
        renderer->reset();
        return;
    }
    renderer->loadSvg(bytes);
}

// The constructor ignores the state map, so a new object has its default style until restoreState
// is called on it.
[[maybe_unused]] const bool registeredGlassObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("glass"),
        [](const QVariantMap &, IMG::Holder *holder) { return new EditorObjectGlassItem(holder, nullptr); });
    return true;
}();

} // namespace

EditorObjectGlassItem::EditorObjectGlassItem(IMG::Holder *holder, QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mInnerHandleDrawer(new HandleDrawer(HandleDrawer::Big))
    , mHolder(holder)
    , mShapeFile(QLatin1String(kGlassCircle))
    , mFrameRenderer(new EditorObjectImageVector(this))
    , mMaskRenderer(new EditorObjectImageVector(this))
{
    // onPaint cuts the picture with SourceIn, which goes by the alpha already in the target. In a
    // buffer of its own that alpha is just the mask; painted straight onto the scene it would be
    // that of whatever lies below.
    setOffScreenBufferEnabled(true);
    // It shows the picture below it, which changes without it.
    setDeviceCacheEnabled(false);
    // The picture under the layer changes with every applied edit.
    if (holder)
        connect(holder, &IMG::Holder::imageChanged, this, [this] { _repaint(); });
}

EditorObjectGlassItem::~EditorObjectGlassItem() = default;

QString EditorObjectGlassItem::itemName() const
{
    return tr("object/magnifier");
}

QString EditorObjectGlassItem::titleText() const
{
    return itemName();
}

QImage EditorObjectGlassItem::titleImage(const QSize &size) const
{
    QImage image(CoResource::themePath(QStringLiteral("batch_thumbnail_magnifier_nor.png")));
    if (image.isNull())
        return image;
    // Makes one unit of size equal one pixel, also when the theme file is a high-resolution one.
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- the source point ----

HandleDrawer *EditorObjectGlassItem::innerHandleDrawer(int index) const
{
    return index == 0 ? mInnerHandleDrawer.get() : nullptr;
}

bool EditorObjectGlassItem::innerHandleLine(int index, QPointF &end) const
{
    if (index != 0)
        return false;
    // Given in item coordinates, whereas innerHandlePos answers in scene coordinates.
    end = rect().center();
    return true;
}

QPointF EditorObjectGlassItem::innerHandlePos(int index) const
{
    if (index != 0)
        return QPointF();
    // Worked out on every call while the point follows, so moving the object moves the magnified
    // spot with it and mSourcePoint is not consulted.
    return mPositionChanged ? mSourcePoint : mapToScene(rect().center());
}

// A user's drag detaches the point for good, until resetPosition. A call from the program before
// that ignores pos and stores the centre; after it, pos is taken as given.
void EditorObjectGlassItem::setInnerHandlePos(int index, const QPointF &pos, double, bool byUser)
{
    if (index != 0)
        return;
    if (byUser)
        mPositionChanged = true;
    mSourcePoint = mPositionChanged ? pos : mapToScene(rect().center());
    _repaint();
}

void EditorObjectGlassItem::resetPosition()
{
    if (!mPositionChanged)
        return;
    mPositionChanged = false;
    // The value is only a neutral one: with the flag cleared innerHandlePos no longer reads it.
    mSourcePoint = QPointF(0, 0);
    _repaint();
    Q_EMIT stateChanged();
}

// ---- geometry ----

bool EditorObjectGlassItem::sizeGuideEnabled() const
{
    return false;
}

void EditorObjectGlassItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    // Forces a square. The fade in onPaint takes its single radius from the width and relies on
    // this.
    EditorObjectItem::setRect(adjustSizeWithAspectRatio(rect, align, 1.0, 1.0), align);
}

void EditorObjectGlassItem::scaleTo(double factor)
{
    EditorObjectItem::scaleTo(factor);
    // A detached point lies in scene coordinates and must scale with the scene: at factor 0.5,
    // (400, 200) becomes (200, 100). A following point comes from the rectangle and needs nothing.
    if (mPositionChanged)
        mSourcePoint *= factor;
}

// The size argument is not used. Radii of at least 1 keep the path from being empty when the
// rectangle has collapsed.
QPainterPath EditorObjectGlassItem::boundingPath(const QSizeF &) const
{
    const QRectF n = rect().normalized();
    QPainterPath path;
    path.addEllipse(n.center(), std::max(1.0, n.width() / 2), std::max(1.0, n.height() / 2));
    return path;
}

// The ellipse decides about hits for SVG shapes too, whatever their outline.
bool EditorObjectGlassItem::inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const
{
    return boundingPath(minSize).contains(itemPos);
}

// No margin is added for the stroke, because the ring is clipped to the outline and grows inwards.
QRectF EditorObjectGlassItem::onBoundingRect(const QRectF &content) const
{
    return content;
}

// ---- style ----

void EditorObjectGlassItem::_repaint()
{
    update(boundingRect());
}

// A percentage: 200 shows each picture pixel at twice its size.
void EditorObjectGlassItem::setZoom(int zoom)
{
    mZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    _repaint();
}

void EditorObjectGlassItem::setShapeFile(const QString &file)
{
    mShapeFile = file;
    updateShapeFile();
    _repaint();
}

void EditorObjectGlassItem::setStrokeWidth(int width)
{
    mStrokeWidth = std::clamp(width, 0, kMaxStrokeWidth);
    _repaint();
}

void EditorObjectGlassItem::setStrokeColor(const QColor &color)
{
    mStrokeColor = color;
    _repaint();
}

// Must run after every change of mShapeFile, since onPaint uses whatever the renderers hold.
// Built-in shapes empty both, so hasFrame and hasMask then answer false.
void EditorObjectGlassItem::updateShapeFile()
{
    if (mShapeFile.startsWith(QLatin1String("basic-"))) {
        mFrameRenderer->reset();
        mMaskRenderer->reset();
        return;
    }
    loadGlassShape(mFrameRenderer, mShapeFile);
    // "x.svg" has its mask in "x-m.svg".
    loadGlassShape(mMaskRenderer, mShapeFile.left(std::max(0, int(mShapeFile.size()) - 4)) + QLatin1String("-m.svg"));
}

bool EditorObjectGlassItem::hasFrame() const
{
    return mFrameRenderer->kind() == EditorObjectImageVector::Kind::Svg;
}

bool EditorObjectGlassItem::hasMask() const
{
    return mMaskRenderer->kind() == EditorObjectImageVector::Kind::Svg;
}

// ---- painting ----

void EditorObjectGlassItem::onPaint(QPainter *painter, const QRectF &content, const QRectF &)
{
    const QImage image = mHolder ? mHolder->image() : QImage();
    // Written as a negated comparison so that a NaN size is turned away as well. Past this point
    // mHolder cannot be null, because a null holder gives a null image.
    if (image.isNull() || !(content.width() > 0) || !(content.height() > 0))
        return;
    const QRectF imageRect = mHolder->imageRect();
    const double s = std::clamp(mZoom, kMinZoom, kMaxZoom) / 100.0;
    const QSizeF sourceSize = content.size() / s;
    // The pixel under the source point: the picture's rectangle lies on the scene
    // with its top-left corner at imageRect's.
    const QPointF centre = innerHandlePos(0) - imageRect.topLeft();
    // With zoom 200, content (-50, -50, 100, 100) and the source point at (10, 400) of a 1000 x
    // 800 picture, source is (-15, 375, 50, 50). The picture covers (0, 375, 35, 50) of it, so
    // clip becomes (-20, -50, 70, 100) and the left 30 units stay clear.
    const QRectF source(
        centre - QPointF(sourceSize.width() / 2, sourceSize.height() / 2), sourceSize);
    const QRectF covered = source.intersected(QRectF(0, 0, image.width(), image.height()));
    const QRectF clip(content.topLeft() + (covered.topLeft() - source.topLeft()) * s, covered.size() * s);
    // Only the covered part is drawn: beyond the picture the magnifier stays clear.
    auto drawPicture = [&] {
        if (!covered.isEmpty())
            painter->drawImage(clip, image, covered);
    };

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool circle = mShapeFile == QLatin1String(kGlassCircle);
    const bool softCircle = mShapeFile == QLatin1String(kGlassSoftCircle);
    const QPainterPath outline = boundingPath(QSizeF());
    // Without a stroke there is neither ring nor fade, so both circles come down to a plain clip.
    if ((circle || softCircle) && mStrokeWidth < 1) {
        painter->setClipPath(outline);
        drawPicture();
    } else if (circle) {
        // The stroke is in thousandths of the shorter side, doubled because the outer half gets
        // clipped. Stroke 10 on a side of 300 gives a pen of 6 and a visible ring of 3. Small
        // objects can truncate to 0, which Qt draws as a one-pixel line.
        const double pen = std::trunc(2.0 * mStrokeWidth * std::min(content.width(), content.height()) / 1000);
        painter->save();
        // The white mask may only cover what drawPicture will replace; anywhere else it would
        // remain visible as white.
        painter->setClipRect(clip);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        // The mask ends in the middle of the visible ring, so the ring hides its edge. With radius
        // 150 and pen 6 the mask reaches 148.5 and the ring covers 147 to 150.
        painter->drawEllipse(content.center(), std::max(1.0, content.width() / 2 - pen / 4),
            std::max(1.0, content.height() / 2 - pen / 4));
        painter->restore();
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawPicture();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Half the ring's pen lies outside the clip: the ring is pen / 2 wide inside.
        painter->setClipPath(outline);
        painter->setPen(QPen(mStrokeColor, pen));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    } else if (softCircle) {
        // The picture fades out over the outer k of the radius.
        const double k = mStrokeWidth / 200.0;
        QRadialGradient fade(content.center(), content.width() / 2);
        const QEasingCurve curve(QEasingCurve::InOutQuad);
        // A gradient continues its last colour beyond the radius, so the corners of the rectangle
        // stay transparent.
        fade.setColorAt(1.0, QColor(255, 255, 255, 0));
        // Twenty steps approximate the eased curve, as the gradient itself is linear between
        // stops. At stroke 50, k is 0.25, and i = 10 puts alpha 127 at 0.875 of the radius.
        for (int i = 1; i < 20; ++i)
            fade.setColorAt(1 - i * k / 20, QColor(255, 255, 255, int(255 * curve.valueForProgress(i / 20.0))));
        fade.setColorAt(1 - k, Qt::white);
        fade.setColorAt(0, Qt::white);
        painter->save();
        painter->setClipRect(clip);
        painter->fillRect(content, fade);
        painter->restore();
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawPicture();
    } else {
        // The mask's alpha shapes the picture and its colours are lost.
        painter->save();
        painter->setClipRect(clip);
        mMaskRenderer->render(painter, content);
        painter->restore();
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        drawPicture();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Drawn last and outside the clip, so the frame stays whole even where the magnifier
        // reaches beyond the picture.
        mFrameRenderer->render(painter, content);
    }
    painter->restore();
}

// ---- state ----

void EditorObjectGlassItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(QStringLiteral("scale"), mZoom);
    map.insert(QStringLiteral("shapeFile"), mShapeFile);
    map.insert(QStringLiteral("strokeWidth"), mStrokeWidth);
    map.insert(QStringLiteral("strokeColor"), uint(mStrokeColor.rgba()));
    map.insert(QStringLiteral("position"), mSourcePoint);
    map.insert(QStringLiteral("positionChanged"), mPositionChanged);
    // A remembered style never carries a place on some other picture.
    if (type == StateType::Style) {
        map.remove(QStringLiteral("position"));
        map.remove(QStringLiteral("positionChanged"));
    }
}

void EditorObjectGlassItem::onRestoreState(const QVariantMap &map, StateType)
{
    // Every key whatever the type: a style map lets the source point follow again.
    mZoom = int(std::clamp(stateNumber(map, QStringLiteral("scale"), 200), double(kMinZoom), double(kMaxZoom)));
    // The fields are set directly, so nothing is loaded until updateShapeFile runs at the end.
    mShapeFile = map.value(QStringLiteral("shapeFile"), QLatin1String(kGlassCircle)).toString();
    mStrokeWidth = int(std::clamp(stateNumber(map, QStringLiteral("strokeWidth"), 10), 0.0, double(kMaxStrokeWidth)));
    // The default is 0xFFFFFFFF, opaque white. It is read as a double because an ARGB value can
    // exceed the range of int, while a double holds all 32 bits exactly.
    mStrokeColor = QColor::fromRgba(
        QRgb(std::clamp(stateNumber(map, QStringLiteral("strokeColor"), 4294967295.0), 0.0, 4294967295.0)));
    mSourcePoint = statePoint(map, QStringLiteral("position"));
    mPositionChanged = map.value(QStringLiteral("positionChanged"), false).toBool();
    updateShapeFile();
}

// The copy shares the holder and gets everything else through the state map, so a new field must
// be added to both onState and onRestoreState or copies will lose it.
EditorObjectItem *EditorObjectGlassItem::clone() const
{
    auto *copy = new EditorObjectGlassItem(mHolder, nullptr);
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}
