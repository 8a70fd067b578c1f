/*
 * Draws an effect applied to the part of the holder's picture that lies under the object. Moves,
 * rotation, resizing, setting changes and new source images all lead to requestUpdate(), which
 * works out the sampled area and passes it to the engine. The engine answers later through
 * onImageUpdated(), which stores the picture for onPaint() and onPaintShadow(); until then the
 * previous rendering is painted. Geometry changes let the engine skip repeated work, while changes
 * of type, strength or shape force a rendering. Type, strength and shape are kept in the engine,
 * the drop shadow values in the item.
 */
#include "EditorObjectFilterItem.h"

#include "EditorObjectFilterEngine.h"
#include "EditorObjectKindRegistry.h"
#include "IMGHolder.h"

#include <QPainter>

#include <algorithm>

namespace
{

// The initialiser runs at program start and registers the constructor for "filter"; the variable
// exists only to trigger it.
[[maybe_unused]] const bool registeredFilterObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("filter"),
        [](const QVariantMap &, IMG::Holder *holder) { return new EditorObjectFilterItem(holder, nullptr); });
    return true;
}();

} // namespace

EditorObjectFilterItem::EditorObjectFilterItem(IMG::Holder *holder, QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mHolder(holder)
    , mEngine(new EditorObjectFilterEngine(this))
{
    setOffScreenBufferEnabled(true);
    // It shows the picture below it, which changes without it.
    setDeviceCacheEnabled(false);
    if (holder)
        connect(holder, &IMG::Holder::imageChanged, this, &EditorObjectFilterItem::onSrcImageChanged);
    connect(mEngine, &EditorObjectFilterEngine::imageUpdated, this, &EditorObjectFilterItem::onImageUpdated);
    connect(mEngine, &EditorObjectFilterEngine::titleTextChanged, this, &EditorObjectItem::titleTextChanged);
    connect(mEngine, &EditorObjectFilterEngine::titleImageChanged, this, &EditorObjectItem::titleImageChanged);
    // Without this flag Qt doesn't report position and rotation changes to itemChange(), and the
    // effect would not follow the object.
    setFlag(ItemSendsGeometryChanges, true);
}

EditorObjectFilterItem::~EditorObjectFilterItem()
{
    // The engine goes first, while the item it renders for still exists.
    delete mEngine;
    // requestUpdate() tests this pointer and returns when it is null.
    mEngine = nullptr;
}

QString EditorObjectFilterItem::itemName() const
{
    return mEngine->itemName();
}

QString EditorObjectFilterItem::titleText() const
{
    return mEngine->titleText();
}

QImage EditorObjectFilterItem::titleImage(const QSize &size) const
{
    return mEngine->titleImage(size);
}

bool EditorObjectFilterItem::isValid() const
{
    return !mEngine->filterType().isEmpty();
}

QString EditorObjectFilterItem::filterType() const
{
    return mEngine->filterType();
}

void EditorObjectFilterItem::setFilterType(const QString &type)
{
    mEngine->setFilterType(type);
    // Forced, because the engine compares only the geometry and would skip a request at the same
    // place.
    requestUpdate(false, true);
}

int EditorObjectFilterItem::filterStrength() const
{
    return mEngine->filterStrength();
}

void EditorObjectFilterItem::setFilterStrength(int strength)
{
    mEngine->setFilterStrength(strength);
    requestUpdate(false, true);
}

QString EditorObjectFilterItem::filterShape() const
{
    return mEngine->filterShape();
}

void EditorObjectFilterItem::setFilterShape(const QString &shape)
{
    mEngine->setFilterShape(shape);
    requestUpdate(false, true);
}

void EditorObjectFilterItem::setDropShadowAngle(int angle)
{
    if (angle == mDropShadow.angle)
        return;
    mDropShadow.angle = angle;
    // Angle, length and radius go through the shared drop shadow setup, unlike the colour, which
    // only invalidates the shadow.
    _updateShadow();
    update();
}

void EditorObjectFilterItem::setDropShadowLength(int length)
{
    if (length == mDropShadow.length)
        return;
    mDropShadow.length = length;
    _updateShadow();
    update();
}

void EditorObjectFilterItem::setDropShadowRadius(int radius)
{
    if (radius == mDropShadow.radius)
        return;
    mDropShadow.radius = radius;
    _updateShadow();
    update();
}

void EditorObjectFilterItem::setDropShadowColor(const QColor &color)
{
    // The colour is stored as a QRgb, so the comparison is made at 8 bits per channel, alpha
    // included.
    if (color.rgba() == mDropShadow.color)
        return;
    mDropShadow.color = color.rgba();
    invalidateShadow();
    update();
}

// Shifts the sampled centre, in item coordinates, and the angle passed to the engine, without
// moving the object itself.
void EditorObjectFilterItem::setCenterOffset(const QPointF &offset, int angle)
{
    mCenterOffset = offset;
    mAngleOffset = angle;
    requestUpdate(false, false);
}

void EditorObjectFilterItem::requestUpdate(bool srcImageChanged, bool force)
{
    if (!mEngine)
        return;
    const QImage image = mHolder ? mHolder->image() : QImage();
    const QRectF imageRect = mHolder ? mHolder->imageRect() : QRectF();
    const QRectF r = rect();
    // The offset is added before mapping, so it turns with the object.
    const QPointF centre = mapToScene(r.center() + mCenterOffset);
    const int angle = this->angle() + mAngleOffset;
    // Relative to the picture's corner: a centre at (120, 80) over a picture starting at (20, 30)
    // gives (100, 50), and a 40 x 20 object then samples (80, 40, 40, 20). That rectangle is
    // upright; the rotation is passed separately as the angle.
    const QPointF pos = centre - imageRect.topLeft();
    const QRectF sampling(pos.x() - r.width() / 2, pos.y() - r.height() / 2, r.width(), r.height());
    mEngine->requestUpdate(image, pos, sampling, angle, srcImageChanged, force);
}

void EditorObjectFilterItem::sync()
{
    EditorObjectRenderedPicture::waitForRendering(
        mEngine, [this] { requestUpdate(true, true); }, QStringLiteral("EditorObjectFilterItem"));
}

void EditorObjectFilterItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    // The base class goes first, since requestUpdate() reads the new rectangle through rect().
    EditorObjectItem::setRect(rect, align);
    requestUpdate(false, false);
}

QVariant EditorObjectFilterItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The "HasChanged" notices come after the change, so mapToScene() and angle() already give the
    // new values.
    if (change == ItemPositionHasChanged || change == ItemRotationHasChanged)
        requestUpdate(false, false);
    return EditorObjectItem::itemChange(change, value);
}

QRectF EditorObjectFilterItem::onBoundingRect(const QRectF &rect) const
{
    return rect;
}

void EditorObjectFilterItem::onRectChanged(const QRectF &)
{
    _updateShadow();
}

void EditorObjectFilterItem::onAngleChanged(int)
{
    if (shadowMode() == DropShadow)
        _updateShadow();
}

void EditorObjectFilterItem::onDistortionChanged(bool)
{
    // Has to come before the shadow is altered, so that the scene still knows the old area to
    // repaint.
    prepareGeometryChange();
    _updateShadow();
    invalidateShadow();
}

void EditorObjectFilterItem::_updateShadow()
{
    EditorObjectRenderedPicture::applyDropShadow(this, mDropShadow.angle, mDropShadow.length, mDropShadow.radius);
}

void EditorObjectFilterItem::onPaint(QPainter *painter, const QRectF &rect, const QRectF &)
{
    mPicture.paint(painter, this, rect);
}

void EditorObjectFilterItem::onPaintShadow(QPainter *painter, const QRectF &rect)
{
    if (shadowMode() != DropShadow)
        return;
    // Keeps painter changes made while drawing the picture from affecting the fill that follows.
    painter->save();
    mPicture.paint(painter, this, rect);
    painter->restore();
    // SourceIn keeps the colour only where the picture left alpha: over a half-transparent pixel
    // an opaque shadow colour comes out half transparent, and over an empty one nothing remains.
    // It acts on whatever the target already holds within rect, so the shadow needs a surface of
    // its own.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(rect, QColor::fromRgba(mDropShadow.color));
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectFilterItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(QStringLiteral("filter"), mEngine->filterType());
    map.insert(QStringLiteral("strength"), mEngine->filterStrength());
    map.insert(QStringLiteral("shape"), mEngine->filterShape());
    map.insert(QStringLiteral("shadowMode"), convertShadowModeToString(shadowMode()));
    EditorObjectRenderedPicture::writeDropShadow(map, mDropShadow);
    // A style carries the look of the shadow but not the effect itself, so the effect's keys and
    // the shadow mode are taken out again.
    if (type == StateType::Style) {
        for (const char *key : { "filter", "strength", "shape", "image", "shadowMode" })
            map.remove(QLatin1String(key));
    }
}

void EditorObjectFilterItem::onRestoreState(const QVariantMap &map, StateType)
{
    // Lowercased because the engine matches its ids exactly; "Blur" would otherwise be an unknown
    // type.
    mEngine->setFilterType(map.value(QStringLiteral("filter")).toString().toLower());
    // Strengths from files are held to the range the effects are computed for.
    mEngine->setFilterStrength(int(std::clamp(stateNumber(map, QStringLiteral("strength"), 50), 1.0, 100.0)));
    mEngine->setFilterShape(map.value(QStringLiteral("shape")).toString());
    // The engine's setters are called directly above, so a single request covers type, strength
    // and shape together.
    requestUpdate(false, true);
    setShadowMode(convertStringToShadowMode(map.value(QStringLiteral("shadowMode")).toString()));
    // The values must be read before _updateShadow() applies them.
    mDropShadow = EditorObjectRenderedPicture::readDropShadow(map);
    _updateShadow();
}

EditorObjectItem *EditorObjectFilterItem::clone() const
{
    // The copy samples the same holder and has no parent item, so the caller takes charge of it.
    // It gets its picture from its own engine, through the request made while restoring.
    auto *copy = new EditorObjectFilterItem(mHolder, nullptr);
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}

void EditorObjectFilterItem::onSrcImageChanged()
{
    mPicture.dropScaledCopy();
    // The source flag alone gets past the geometry comparison, so force isn't needed.
    requestUpdate(true, false);
}

void EditorObjectFilterItem::onImageUpdated(QImage image)
{
    // After a failed or cancelled rendering this is the previous picture again, or a null image if
    // none has finished yet.
    mPicture.setImage(image);
    // The shadow is the rendering's silhouette: a cached one shows the previous shape.
    if (shadowMode() != NoShadow)
        invalidateShadow();
    update();
}
