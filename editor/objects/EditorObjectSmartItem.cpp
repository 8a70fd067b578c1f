/*
 * Draws the pictures its engine renders and keeps what the engine doesn't know: aspect lock, flip
 * and drop shadow. Geometry changes reach the engine as unforced requests, which render only for a
 * new size, and imageUpdated brings the picture back to be stored and repainted. Flips and shadow
 * settings need no render, since they work on the picture already there. onState and
 * onRestoreState carry all of this through projects, undo and clone(), so both have to know the
 * same keys.
 */
#include "EditorObjectSmartItem.h"

#include "EditorObjectKindRegistry.h"
#include "EditorObjectSmartEngine.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

const QString kSmartParameters = QStringLiteral("parameters");
const QString kSmartShadowMode = QStringLiteral("shadowMode");
const QString kSmartKeepAspect = QStringLiteral("keepAspectRatio");
const QString kSmartTransform = QStringLiteral("transform");

// The initializer runs for its side effect, the registration; the constant itself is never read,
// hence the attribute.
[[maybe_unused]] const bool registeredSmartObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("smart"),
        [](const QVariantMap &, IMG::Holder *) { return new EditorObjectSmartItem(nullptr); });
    return true;
}();

// A flip read from outside: one of the four mirrorings about the centre, nothing
// else (no turn, shear, perspective or move); anything else is the identity.
QTransform smartFlipFromState(const QVariant &value)
{
    if (!value.canConvert<QTransform>())
        return QTransform();
    const QTransform t = value.value<QTransform>();
    // The comparison is exact: a scale of 0.999 or 2 gives the identity, not a rounded flip. NaN
    // is refused as well, since it equals nothing.
    const auto unit = [](double v) { return v == 1.0 || v == -1.0; };
    if (!unit(t.m11()) || !unit(t.m22()) || t.m12() != 0 || t.m21() != 0 || t.m13() != 0 || t.m23() != 0
        || t.dx() != 0 || t.dy() != 0 || t.m33() != 1)
        return QTransform();
    return QTransform::fromScale(t.m11(), t.m22());
}

} // namespace

EditorObjectSmartItem::EditorObjectSmartItem(QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mEngine(new EditorObjectSmartEngine(this))
{
    _init();
}

EditorObjectSmartItem::EditorObjectSmartItem(FilterWorker *worker, QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mEngine(new EditorObjectSmartEngine(worker, this))
{
    _init();
}

// The engine is a QObject child of the item, so it is deleted with it and takes its processor and
// worker along.
EditorObjectSmartItem::~EditorObjectSmartItem() = default;

void EditorObjectSmartItem::_init()
{
    setOffScreenBufferEnabled(true);
    // Its engine renders its content apart from its own state.
    setDeviceCacheEnabled(false);
    // Without this flag QGraphicsItem doesn't report moves and turns to itemChange, and neither
    // the engine nor the drop shadow would follow them.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    connect(mEngine, &EditorObjectSmartEngine::imageUpdated, this, &EditorObjectSmartItem::onImageUpdated);
    connect(mEngine, &EditorObjectSmartEngine::titleTextChanged, this, &EditorObjectItem::titleTextChanged);
    connect(mEngine, &EditorObjectSmartEngine::titleImageChanged, this, &EditorObjectItem::titleImageChanged);
}

QString EditorObjectSmartItem::itemName() const
{
    return mEngine->itemName();
}

QString EditorObjectSmartItem::titleText() const
{
    return mEngine->titleText();
}

QImage EditorObjectSmartItem::titleImage(const QSize &size) const
{
    return mEngine->titleImage(size);
}

bool EditorObjectSmartItem::isValid() const
{
    return mEngine->isValid();
}

bool EditorObjectSmartItem::sizeGuideEnabled() const
{
    return !checkKeepAspectRatio();
}

bool EditorObjectSmartItem::isFlipContentSupported() const
{
    return true;
}

// ---- parameters and pictures ----

QSize EditorObjectSmartItem::load(const QVariantMap &parameters)
{
    const QSizeF size = mEngine->load(parameters);
    // The old picture goes at once, so it isn't drawn for the new description while the first
    // render is pending.
    mPicture.setImage(QImage());
    requestUpdate(false);
    return QSize(qRound(size.width()), qRound(size.height()));
}

QVariantMap EditorObjectSmartItem::parameters() const
{
    return mEngine->parameters();
}

void EditorObjectSmartItem::setParameters(const QVariantMap &parameters)
{
    mEngine->setParameters(parameters);
}

QSizeF EditorObjectSmartItem::defaultSize() const
{
    return mEngine->defaultSize();
}

void EditorObjectSmartItem::requestUpdate(bool force)
{
    const QRectF r = rect();
    // Only the size is passed, with the origin fixed at 0,0. A plain move therefore asks for the
    // rectangle that is already rendered, and the engine drops the request unless it is forced.
    mEngine->requestUpdate(QRectF(0, 0, r.width(), r.height()), force);
}

void EditorObjectSmartItem::onImageUpdated(QImage image)
{
    mPicture.setImage(image);
    // The shadow is painted from the same picture, so a new picture makes the old shadow stale.
    invalidateShadow();
    update();
}

void EditorObjectSmartItem::sync()
{
    // The request handed over is a forced one, so it isn't dropped when the size is that of the
    // last render.
    EditorObjectRenderedPicture::waitForRendering(
        mEngine, [this] { requestUpdate(true); }, QStringLiteral("EditorObjectSmartItem"), mSyncTimeout);
}

EditorObjectItem *EditorObjectSmartItem::clone() const
{
    // The copy is made through the saved state, so a new member must be written by onState and
    // read by onRestoreState to survive cloning. The picture isn't copied: parameters that differ
    // from a new item's empty map force a render in onRestoreState.
    auto *copy = new EditorObjectSmartItem(nullptr);
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}

// ---- geometry ----

QVariant EditorObjectSmartItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged || change == ItemRotationHasChanged) {
        requestUpdate(false);
        if (change == ItemRotationHasChanged && shadowMode() == DropShadow)
            _updateDropShadow();
    }
    return EditorObjectItem::itemChange(change, value);
}

// Distortion suspends the lock without clearing the member, so the lock can come back when
// distortion ends.
bool EditorObjectSmartItem::checkKeepAspectRatio() const
{
    return mKeepAspectRatio && !distortionEnabled();
}

void EditorObjectSmartItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    QRectF r = rect;
    if (checkKeepAspectRatio()) {
        const QSizeF d = defaultSize();
        r = adjustSizeWithAspectRatio(rect, align, d.width(), d.height());
    }
    EditorObjectItem::setRect(r, align);
    // Comes after the base class has stored the rectangle, because requestUpdate reads it back
    // through rect().
    requestUpdate(false);
}

void EditorObjectSmartItem::setKeepAspectRatio(bool keep)
{
    if (keep == mKeepAspectRatio)
        return;
    mKeepAspectRatio = keep;
    // Switching the lock on refits the rectangle at once, without the tolerance check; switching
    // it off leaves the rectangle alone.
    if (checkKeepAspectRatio())
        _updateSize(false);
    update();
}

void EditorObjectSmartItem::_updateSize(bool check)
{
    const QSizeF d = defaultSize();
    const QRectF r = rect();
    // Stops before the divisions below when there is no usable default size, such as the -1 by -1
    // of an engine that has loaded nothing. The negated form catches NaN too.
    if (!(d.width() > 0) || !(d.height() > 0))
        return;
    // Fits the default shape into the current rectangle: 100 by 50 in 200 by 200 gives 200 by 100
    // about the same centre.
    const QSizeF size = d.scaled(QSizeF(std::abs(r.width()), std::abs(r.height())), Qt::KeepAspectRatio);
    QRectF fitted(QPointF(0, 0), size);
    fitted.moveCenter(r.center());
    if (check && r.height() != 0) {
        // The relative difference between the two aspect ratios. For a square default, 120 by 100
        // gives -0.2, so the lock is given up and the rectangle kept; 105 by 100 gives -0.05 and
        // is refitted to 100 by 100.
        const double e = 1 - std::abs(r.width() / r.height()) / std::abs(d.width() / d.height());
        if (std::abs(e) >= 0.1) {
            mKeepAspectRatio = false;
            return;
        }
    }
    setRectByAnchor(fitted);
}

void EditorObjectSmartItem::flipContent(bool horizontal)
{
    // Flips are multiplied together, so the same flip twice cancels out. The result stays one of
    // the four mirrorings that smartFlipFromState accepts from a saved state.
    mFlipTransform *= horizontal ? QTransform::fromScale(-1, 1) : QTransform::fromScale(1, -1);
    invalidateShadow();
    update();
}

void EditorObjectSmartItem::resetFlipContent()
{
    mFlipTransform = QTransform();
    invalidateShadow();
    update();
}

QRectF EditorObjectSmartItem::onBoundingRect(const QRectF &content) const
{
    return content;
}

void EditorObjectSmartItem::onRectChanged(const QRectF &)
{
    _updateDropShadow();
}

void EditorObjectSmartItem::onAngleChanged(int)
{
    if (shadowMode() == DropShadow)
        _updateDropShadow();
}

void EditorObjectSmartItem::onDistortionChanged(bool enabledChanged)
{
    prepareGeometryChange();
    // The suspended lock applies again when distortion ends, but _updateSize(true) gives it up if
    // the shape has moved too far from the default ratio.
    if (enabledChanged && !distortionEnabled() && mKeepAspectRatio)
        _updateSize(true);
    _updateDropShadow();
    invalidateShadow();
}

// ---- drop shadow ----

void EditorObjectSmartItem::_updateDropShadow()
{
    EditorObjectRenderedPicture::applyDropShadow(this, mDropShadowAngle, mDropShadowLength, mDropShadowRadius);
}

void EditorObjectSmartItem::setDropShadowAngle(int angle)
{
    if (angle == mDropShadowAngle)
        return;
    mDropShadowAngle = angle;
    _updateDropShadow();
    update();
}

void EditorObjectSmartItem::setDropShadowLength(int length)
{
    if (length == mDropShadowLength)
        return;
    mDropShadowLength = length;
    _updateDropShadow();
    update();
}

void EditorObjectSmartItem::setDropShadowRadius(int radius)
{
    if (radius == mDropShadowRadius)
        return;
    mDropShadowRadius = radius;
    _updateDropShadow();
    update();
}

void EditorObjectSmartItem::setDropShadowColor(const QColor &color)
{
    if (color == mDropShadowColor)
        return;
    // The colour is filled in when the shadow is painted, so it needs an invalidation but, unlike
    // angle, length and radius, no _updateDropShadow().
    mDropShadowColor = color;
    invalidateShadow();
    update();
}

// ---- painting ----

void EditorObjectSmartItem::onPaint(QPainter *painter, const QRectF &content, const QRectF &)
{
    mPicture.paint(painter, this, content, mFlipTransform);
}

void EditorObjectSmartItem::onPaintShadow(QPainter *painter, const QRectF &rect)
{
    if (shadowMode() != DropShadow)
        return;
    // Keeps painter changes made while the picture is drawn away from the fill below.
    painter->save();
    mPicture.paint(painter, this, rect, mFlipTransform);
    painter->restore();
    // SourceIn replaces the picture's colours but keeps its alpha: where the picture is half
    // transparent, so is an opaque shadow colour. This makes the fill a silhouette instead of a
    // filled rectangle.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(rect, mDropShadowColor);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- state ----

void EditorObjectSmartItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(kSmartParameters, mEngine->parameters());
    map.insert(kSmartShadowMode, convertShadowModeToString(shadowMode()));
    EditorObjectRenderedPicture::DropShadow shadow;
    shadow.angle = mDropShadowAngle;
    shadow.length = mDropShadowLength;
    shadow.radius = mDropShadowRadius;
    shadow.color = mDropShadowColor.rgba();
    EditorObjectRenderedPicture::writeDropShadow(map, shadow);
    map.insert(kSmartKeepAspect, mKeepAspectRatio);
    map.insert(kSmartTransform, mFlipTransform);
    // A style leaves out content, shadow mode, aspect lock and flip. When it is restored, the
    // missing keys give empty parameters, a lock that is on and no flip.
    if (type == StateType::Style) {
        for (const QString &key : { kSmartParameters, QStringLiteral("image"), kSmartShadowMode, kSmartKeepAspect,
                 kSmartTransform })
            map.remove(key);
    }
}

void EditorObjectSmartItem::onRestoreState(const QVariantMap &map, StateType)
{
    // Copied before the engine's load replaces the map. That load is called directly, not through
    // this class's load(), so the present picture stays visible until a new one arrives.
    const QVariantMap before = mEngine->parameters();
    mEngine->load(map.value(kSmartParameters).toMap());
    setShadowMode(convertStringToShadowMode(map.value(kSmartShadowMode).toString()));
    // Numbers from projects and the clipboard are held to the controls' ranges.
    const EditorObjectRenderedPicture::DropShadow shadow = EditorObjectRenderedPicture::readDropShadow(map);
    mDropShadowAngle = shadow.angle;
    mDropShadowLength = shadow.length;
    mDropShadowRadius = shadow.radius;
    mDropShadowColor = QColor::fromRgba(shadow.color);
    mKeepAspectRatio = map.value(kSmartKeepAspect, true).toBool();
    mFlipTransform = smartFlipFromState(map.value(kSmartTransform));
    _updateDropShadow();
    // An undo that changes only the controls shows their picture at once.
    if (mEngine->parameters() != before)
        requestUpdate(true);
}
