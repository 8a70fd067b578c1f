// The image object's part of the state map, and copies.
#include "EditorObjectImageItem.h"

#include "CoResource.h"
#include "EditorObjectImageVector.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace
{

// Percentages and angles from state maps are held here: far beyond what the
// property panel offers, short of values that overflow or no picture can hold.
constexpr double kMaxStatePercent = 1000;
// In degrees: a hundred full turns either way. A larger angle is cut off at the limit, not
// wrapped, so 40000 is restored as 36000.
constexpr double kMaxStateAngle = 36000;

// Reads a number as a double first, so that a huge or non-finite value can be dealt with before it
// becomes an int; converting a double outside the int range is undefined in C++. The fallback
// covers only a missing key and a non-finite value; text that is not a number converts to 0.
// Fractions are cut towards zero: with a bound of 1000, 2500 gives 1000 and -3.7 gives -3.
int imageStateInt(const QVariantMap &map, const QString &key, int fallback, double bound)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    const double value = it->toDouble();
    return std::isfinite(value) ? int(std::clamp(value, -bound, bound)) : fallback;
}

// Mirrorings travel as transforms; anything else (a turn, a shift, a projection,
// numbers that are not finite) reads as the identity.
QTransform imageStateTransform(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.canConvert<QTransform>())
        return QTransform();
    const QTransform t = value.value<QTransform>();
    // Exact comparison is intended: a mirroring holds exactly 1 or -1 on the diagonal. A
    // horizontal flip (m11 = -1, m22 = 1) passes, while a scale by 2 falls back to the identity. A
    // NaN compares unequal to everything and so fails too.
    const bool mirroring = std::abs(t.m11()) == 1 && std::abs(t.m22()) == 1 && t.m12() == 0 && t.m21() == 0
        && t.m13() == 0 && t.m23() == 0 && t.dx() == 0 && t.dy() == 0 && t.m33() == 1;
    return mirroring ? t : QTransform();
}

// A sticker or shape file named by a state: one outside the resource root is absent.
QString imageStateResourcePath(const QVariantMap &map, const QString &key)
{
    const QString path = map.value(key).toString();
    if (path.isEmpty()
        || CoResource::contentFile(path, QLatin1String(EditorObjectImageItem::kResourceRoot)).isEmpty())
        return QString();
    // The path is returned as the state wrote it, not as contentFile resolved it, so
    // onRestoreState can compare it with the stored sticker and shape paths.
    return path;
}

// These ids are what saved states contain, so they must stay in step with imageClipTypeFromId. No
// clip is written as an empty string.
QString imageClipTypeId(int type)
{
    switch (type) {
    case EditorObjectImageItem::RoundClip:
        return QStringLiteral("round");
    case EditorObjectImageItem::CircleClip:
        return QStringLiteral("circle");
    case EditorObjectImageItem::EllipseClip:
        return QStringLiteral("ellipse");
    default:
        return QString();
    }
}

int imageClipTypeFromId(const QString &id)
{
    if (id == QLatin1String("round"))
        return EditorObjectImageItem::RoundClip;
    if (id == QLatin1String("circle"))
        return EditorObjectImageItem::CircleClip;
    if (id == QLatin1String("ellipse"))
        return EditorObjectImageItem::EllipseClip;
    // The empty id of an unclipped object ends here, as does any unknown id.
    return EditorObjectImageItem::NoClip;
}

} // namespace

void EditorObjectImageItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(QStringLiteral("decorationMode"),
        mDecorationMode == ShapeDecoration ? QStringLiteral("shape") : QStringLiteral("clip"));
    // Written even when there is no clip: the empty value restores as no clip, whereas a missing
    // key restores as the round clip.
    map.insert(QStringLiteral("clipType"), imageClipTypeId(mClipType));
    map.insert(QStringLiteral("roundAmount"), mRoundAmount);
    map.insert(QStringLiteral("shapeFile"), mShapeFile);
    map.insert(QStringLiteral("shapeStretch"), mShapeStretch);
    map.insert(QStringLiteral("shapeMargin"), mShapeMargin);
    map.insert(QStringLiteral("shapeTransform"), mShapeTransform);
    map.insert(QStringLiteral("fillBrushEnabled"), mFillBrushEnabled);
    map.insert(QStringLiteral("fillBrush"), mFillBrush.save());
    map.insert(QStringLiteral("fillGradient"), mFillGradient.save());
    // Content keys are written only when there is something to hold; onRestoreState takes their
    // absence as no such content.
    if (!mStickerPath.isEmpty())
        map.insert(QStringLiteral("sticker"), mStickerPath);
    if (!mSvgData.isEmpty())
        map.insert(QStringLiteral("svgData"), mSvgData);
    if (!mEmfData.isEmpty())
        map.insert(QStringLiteral("emfData"), mEmfData);
    map.insert(QStringLiteral("mode"), mImageMode == VectorMode ? QStringLiteral("vector") : QStringLiteral("bitmap"));
    map.insert(QStringLiteral("shadowMode"), convertShadowModeToString(shadowMode()));
    map.insert(QStringLiteral("dropShadowAngle"), mDropShadowAngle);
    map.insert(QStringLiteral("dropShadowLength"), mDropShadowLength);
    map.insert(QStringLiteral("dropShadowRadius"), mDropShadowRadius);
    // Stored as a plain ARGB number, so the alpha of the shadow colour survives the round trip.
    map.insert(QStringLiteral("dropShadowColor"), uint(mDropShadowColor.rgba()));
    map.insert(QStringLiteral("keepAspectRatio"), mKeepAspectRatio);
    if (mImageMode == BitmapMode)
        map.insert(QStringLiteral("bmpAntiAlias"), mBmpAntiAlias);
    map.insert(QStringLiteral("transform"), mContentTransform);
    if (!mBitmapImage.isNull())
        map.insert(QStringLiteral("image"), mBitmapImage);

    if (type != StateType::Style)
        return;
    // A style carries the fill definitions, both switched off, and the drop-shadow
    // values: no content, decoration, shadow mode or mirroring.
    for (const char *key : { "decorationMode", "clipType", "roundAmount", "shapeFile", "shapeStretch", "shapeMargin",
             "shapeTransform", "fillBrushEnabled", "sticker", "svgData", "emfData", "mode", "image", "shadowMode",
             "keepAspectRatio", "bmpAntiAlias", "transform" })
        map.remove(QLatin1String(key));
    // The gradient's enabled flag travels inside its saved value, so removing a key cannot switch
    // it off. A copy is disabled instead, leaving the object's own gradient untouched.
    EditorGradient gradient = mFillGradient;
    gradient.setEnabled(false);
    map.insert(QStringLiteral("fillGradient"), gradient.save());
}

// Fields are assigned directly, then content is loaded, then the shape, and the mask and shadow
// are worked out last from the final values. A key missing from the map sets its default instead
// of keeping the current value, whatever the state type.
void EditorObjectImageItem::onRestoreState(const QVariantMap &map, StateType)
{
    mDecorationMode = map.value(QStringLiteral("decorationMode")).toString() == QLatin1String("shape")
        ? ShapeDecoration
        : ClipDecoration;
    mClipType = imageClipTypeFromId(map.value(QStringLiteral("clipType"), QStringLiteral("round")).toString());
    mRoundAmount = imageStateInt(map, QStringLiteral("roundAmount"), 0, kMaxStatePercent);
    // Held in a local until the end, where it is compared with the shape path already in use.
    const QString shapePath = imageStateResourcePath(map, QStringLiteral("shapeFile"));
    mShapeStretch = map.value(QStringLiteral("shapeStretch"), false).toBool();
    mShapeMargin = imageStateInt(map, QStringLiteral("shapeMargin"), 0, kMaxStatePercent);
    const QTransform shapeTransform = imageStateTransform(map, QStringLiteral("shapeTransform"));
    mFillBrushEnabled = map.value(QStringLiteral("fillBrushEnabled"), false).toBool();
    const auto brush = map.constFind(QStringLiteral("fillBrush"));
    // The brush starts from white, so a state without one does not keep the previous brush.
    mFillBrush = CoBrush(QColor(255, 255, 255), QString(), 255);
    if (brush != map.constEnd())
        mFillBrush.restore(brush->toString());
    mFillGradient = EditorGradient();
    mFillGradient.restore(map.value(QStringLiteral("fillGradient")));
    // Only one fill may be active; if a state enables both, the brush wins.
    if (mFillBrushEnabled)
        mFillGradient.setEnabled(false);
    const QString stickerPath = imageStateResourcePath(map, QStringLiteral("sticker"));
    const QByteArray svgData = map.value(QStringLiteral("svgData")).toByteArray();
    const QByteArray emfData = map.value(QStringLiteral("emfData")).toByteArray();
    const QString mode = map.value(QStringLiteral("mode")).toString();
    // Both "vector" and "svg" are accepted, though onState writes only the former; anything else,
    // including a missing mode, means bitmap.
    mImageMode = mode == QLatin1String("vector") || mode == QLatin1String("svg") ? VectorMode : BitmapMode;
    setShadowMode(convertStringToShadowMode(map.value(QStringLiteral("shadowMode")).toString()));
    mDropShadowAngle = imageStateInt(map, QStringLiteral("dropShadowAngle"), 45, kMaxStateAngle);
    mDropShadowLength = imageStateInt(map, QStringLiteral("dropShadowLength"), 15, kMaxStatePercent);
    mDropShadowRadius = imageStateInt(map, QStringLiteral("dropShadowRadius"), 0, kMaxStatePercent);
    const auto color = map.constFind(QStringLiteral("dropShadowColor"));
    // A missing colour gives opaque black, but a value that does not convert to a number gives 0,
    // which is fully transparent.
    mDropShadowColor = color == map.constEnd() ? QColor(0, 0, 0) : QColor::fromRgba(QRgb(color->toUInt()));
    mKeepAspectRatio = map.value(QStringLiteral("keepAspectRatio"), true).toBool();
    mBmpAntiAlias = map.value(QStringLiteral("bmpAntiAlias"), true).toBool();
    mContentTransform = imageStateTransform(map, QStringLiteral("transform"));
    mBitmapImage = map.value(QStringLiteral("image")).value<QImage>();

    // At most one vector source is loaded, in the order sticker, SVG data, metafile data. A
    // sticker with an unchanged path is not read again.
    if (!stickerPath.isEmpty()) {
        if (stickerPath == mStickerPath)
            _clearCaches();
        else
            loadSticker(stickerPath);
    } else {
        mStickerPath.clear();
        if (!svgData.isEmpty()) {
            loadSvg(svgData);
        } else if (!emfData.isEmpty()) {
            loadEmf(emfData);
        } else {
            // No vector content in the state: none may linger from before.
            mSvgData.clear();
            mEmfData.clear();
            mVector->reset();
            // The bitmap was assigned directly above, so anything cached from the previous one
            // must go.
            _clearCaches();
        }
    }

    // The shape file is loaded only when its path differs from the current one; an empty path then
    // replaces the old shape with an empty document.
    if (shapePath != mShapeFile && mImageMode == BitmapMode) {
        mShapeFile = shapePath;
        _loadShapeRenderer(shapePath);
    }
    mShapeTransform = shapeTransform;
    // Needed even after a load that already refreshed the mask, because the shape file and its
    // mirroring are set only after the content.
    updateShapeMask();
    updateShadow();
}

// Copies by way of the full state map, so a new field reaches copies only once onState and
// onRestoreState both handle it. Values pass the same limits and path checks as a saved state. The
// copy has no parent item, and the caller takes ownership.
EditorObjectItem *EditorObjectImageItem::clone() const
{
    auto *copy = new EditorObjectImageItem(nullptr);
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}
