// The shape object's part of the state map, the older keys that restoring still
// accepts, the static operations on states, copies and the switch between the two
// styles of a vector figure.
#include "EditorObjectShapeItem.h"

#include "CoResource.h"

#include <algorithm>
#include <cmath>

namespace
{

// Numbers from state maps are held here: far beyond what the property panel offers,
// short of sizes that no picture can hold.
constexpr int kShapeStateMaxPercent = 1000;
constexpr int kShapeStateMaxAngle = 3600;

// Reads a colour stored as one number with alpha, the form onState() writes. The fallback covers
// only a missing key: a value that toUInt() cannot convert reads as 0, black with alpha 0.
QColor shapeStateColor(const QVariantMap &map, const QString &key, const QColor &fallback)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : QColor::fromRgba(QRgb(it->toUInt()));
}

// A missing key or a non-finite number gives the fallback. Other values are cut to low..high and
// lose their fraction: with limits 0 and 1000, a stored 1e12 gives 1000 and 12.9 gives 12. low
// must not exceed high.
int shapeStateInt(const QVariantMap &map, const QString &key, int fallback, int low, int high)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    // Read as a double and clamped before the cast, because converting a double that does not fit
    // an int is undefined behaviour.
    const double value = it->toDouble();
    return std::isfinite(value) ? int(std::clamp(value, double(low), double(high))) : fallback;
}

// A bend from the list: (0, 0) when missing or not finite, and held within a hundred
// line lengths (a bend further out shows nothing more).
QPointF shapeStateBend(const QVariantList &list, int index)
{
    if (index >= list.size())
        return QPointF();
    const QPointF p = list.at(index).toPointF();
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return QPointF();
    return QPointF(std::clamp(p.x(), -100.0, 100.0), std::clamp(p.y(), -100.0, 100.0));
}

// Keys tied to one object rather than to its look. onState() takes them out of a style map, so a
// remembered style does not carry another object's figure. The shape type stays in, so users of a
// style overwrite it.
const char *const kShapeStyleOnlyKeys[]
    = { "shapeVector", "keepAspectRatio", "lineSegmentCount", "lineSegmentCurve", "lineSegmentVectorList" };

} // namespace

void EditorObjectShapeItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(QStringLiteral("shapeType"), mShapeType);
    map.insert(QStringLiteral("arrowType"), mArrowType);
    map.insert(QStringLiteral("shapeVector"), mVector.save());
    map.insert(QStringLiteral("brush"), mBrush.save());
    map.insert(QStringLiteral("strokeWidth"), mStrokeWidth);
    map.insert(QStringLiteral("strokePattern"), mStrokePattern);
    map.insert(QStringLiteral("strokeCap"), mStrokeCap);
    map.insert(QStringLiteral("round"), mRound);
    map.insert(QStringLiteral("gradient"), mGradient.save());
    map.insert(QStringLiteral("outlineEnabled"), mOutlineEnabled);
    map.insert(QStringLiteral("outlineBrush"), mOutlineBrush.save());
    map.insert(QStringLiteral("outlineWidth"), mOutlineWidth);
    map.insert(QStringLiteral("shadowMode"), convertShadowModeToString(shadowMode()));
    map.insert(QStringLiteral("dropShadowAngle"), mDropShadowAngle);
    map.insert(QStringLiteral("dropShadowLength"), mDropShadowLength);
    map.insert(QStringLiteral("dropShadowRadius"), mDropShadowRadius);
    map.insert(QStringLiteral("dropShadowColor"), uint(mDropShadowColor.rgba()));
    map.insert(QStringLiteral("outerShadowLength"), mOuterShadowLength);
    map.insert(QStringLiteral("outerShadowRadius"), mOuterShadowRadius);
    map.insert(QStringLiteral("outerShadowColor"), uint(mOuterShadowColor.rgba()));
    if (isVector())
        map.insert(QStringLiteral("keepAspectRatio"), mKeepAspectRatio);
    if (isDiagonalShape()) {
        map.insert(QStringLiteral("lineSegmentCount"), mLineSegmentCount);
        map.insert(QStringLiteral("lineSegmentCurve"), mLineSegmentCurve);
        QVariantList bends;
        // One bend for each joint between segments: three segments write two bends, one segment
        // writes an empty list.
        for (int i = 0; i < mLineSegmentCount - 1; ++i)
            bends.append(mHandleOffset[i]);
        map.insert(QStringLiteral("lineSegmentVectorList"), bends);
    }
    if (type == StateType::Style) {
        for (const char *key : kShapeStyleOnlyKeys)
            map.remove(QLatin1String(key));
    }
}

// Values such as strokeWidth or round go to a default when their key is missing and do not keep
// their present value. To change one value, start from a full state, as setVectorType() does.
void EditorObjectShapeItem::onRestoreState(const QVariantMap &map, StateType)
{
    // Qt needs this call before the bounds change, or the scene's index keeps the old area.
    prepareGeometryChange();
    // The type is set first because isStroke(), isVector() and isDiagonalShape() below must answer
    // for the new shape. Lower case matters, as setVectorType() compares with lower-case names.
    mShapeType = map.value(QStringLiteral("shapeType")).toString().toLower();
    const bool stroke = isStroke();
    mArrowType = map.value(QStringLiteral("arrowType")).toString();
    // The figure is read only under the resource root.
    mVector.restore(map.value(QStringLiteral("shapeVector")).toString());
    mBrush.restore(map.value(QStringLiteral("brush"), CoBrush(Qt::white, QString(), 255).save()).toString());

    // An older key for the reference size. Each side is held to 0..kMaxStateCoordinate, and a
    // width without a height gives a height of 0.
    if (map.contains(QStringLiteral("brushReferenceWidth"))) {
        const auto side = [&map](const char *key) {
            return double(shapeStateInt(map, QLatin1String(key), 0, 0, int(kMaxStateCoordinate)));
        };
        EditorObjectItem::setReferenceSize(QSizeF(side("brushReferenceWidth"), side("brushReferenceHeight")));
    }

    mStrokeWidth = shapeStateInt(map, QStringLiteral("strokeWidth"), 10, -kShapeStateMaxPercent, kShapeStateMaxPercent);
    mStrokePattern = map.value(QStringLiteral("strokePattern")).toString();
    mStrokeCap = map.value(QStringLiteral("strokeCap"), QStringLiteral("square")).toString();
    mRound = shapeStateInt(map, QStringLiteral("round"), 30, -kShapeStateMaxPercent, kShapeStateMaxPercent);

    // One older key decides for the whole group: with gradientColor0 present, the "gradient" entry
    // is not read at all.
    if (map.contains(QStringLiteral("gradientColor0"))) {
        mGradient.setType(EditorGradient::Duo);
        mGradient.setDuoColor0(shapeStateColor(map, QStringLiteral("gradientColor0"), QColor(255, 0, 102)));
        mGradient.setDuoColor1(shapeStateColor(map, QStringLiteral("gradientColor1"), QColor(255, 153, 0)));
        mGradient.setEnabled(map.value(QStringLiteral("gradientEnabled"), false).toBool());
        mGradient.setAngle(
            shapeStateInt(map, QStringLiteral("gradientAngle"), 0, -kShapeStateMaxAngle, kShapeStateMaxAngle));
        // As the gradient's own map: a curve only from the resource content.
        const QString curve = map.value(QStringLiteral("gradientCurve")).toString();
        mGradient.setDuoCurve(CoResource::contentFile(curve, QStringLiteral(":/res")).isEmpty() ? QString() : curve);
    } else {
        mGradient.restore(map.value(QStringLiteral("gradient")));
    }

    mOutlineEnabled = map.value(QStringLiteral("outlineEnabled"), false).toBool();
    if (map.contains(QStringLiteral("outlineColor"))) {
        mOutlineBrush = CoBrush(shapeStateColor(map, QStringLiteral("outlineColor"), Qt::black), QString(), 255);
    } else {
        mOutlineBrush.restore(
            map.value(QStringLiteral("outlineBrush"), CoBrush(Qt::black, QString(), 255).save()).toString());
    }
    // The default depends on the form: without the key, a "vector" gets 50 and a "vector-fill"
    // gets 5.
    mOutlineWidth = shapeStateInt(map, QStringLiteral("outlineWidth"), stroke ? 50 : 5, 0, kShapeStateMaxPercent);

    setShadowMode(convertStringToShadowMode(map.value(QStringLiteral("shadowMode")).toString()));
    mDropShadowAngle
        = shapeStateInt(map, QStringLiteral("dropShadowAngle"), 45, -kShapeStateMaxAngle, kShapeStateMaxAngle);
    mDropShadowLength
        = shapeStateInt(map, QStringLiteral("dropShadowLength"), stroke ? 7 : 15, 0, kShapeStateMaxPercent);
    mDropShadowRadius = shapeStateInt(map, QStringLiteral("dropShadowRadius"), 0, 0, kShapeStateMaxPercent);
    mDropShadowColor = shapeStateColor(map, QStringLiteral("dropShadowColor"), Qt::black);
    mOuterShadowLength
        = shapeStateInt(map, QStringLiteral("outerShadowLength"), stroke ? 30 : 10, 0, kShapeStateMaxPercent);
    mOuterShadowRadius = shapeStateInt(map, QStringLiteral("outerShadowRadius"), 30, 0, kShapeStateMaxPercent);
    mOuterShadowColor = shapeStateColor(map, QStringLiteral("outerShadowColor"), QColor(235, 101, 160));

    // Shapes other than vectors get false whatever the map says; a vector without the key, as in a
    // style map, gets true.
    mKeepAspectRatio = isVector() && map.value(QStringLiteral("keepAspectRatio"), true).toBool();
    if (isDiagonalShape()) {
        // Held to 3 segments, so onState() reads no further than the two bends in mHandleOffset: a
        // stored 9 becomes 3.
        mLineSegmentCount = shapeStateInt(map, QStringLiteral("lineSegmentCount"), 2, 1, 3);
        mLineSegmentCurve = map.value(QStringLiteral("lineSegmentCurve"), true).toBool();
        const QVariantList bends = map.value(QStringLiteral("lineSegmentVectorList")).toList();
        // Both bends are set even for a single segment, so none is left over from an earlier
        // state.
        mHandleOffset[0] = shapeStateBend(bends, 0);
        mHandleOffset[1] = shapeStateBend(bends, 1);
    }

    // These come last because they work from the fields set above; run earlier, they would leave
    // results of the former state.
    updateBrushAndPen();
    clearPathCache();
    updateShadow();
}

// Copies by way of the full state, so a new field reaches the copy only when onState() and
// onRestoreState() both handle it. The caller owns the copy.
EditorObjectItem *EditorObjectShapeItem::clone() const
{
    auto *copy = new EditorObjectShapeItem(mShapeType, nullptr);
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}

void EditorObjectShapeItem::setShapeTypeOfState(QVariantMap &state, const QString &shapeType)
{
    state.insert(QStringLiteral("shapeType"), shapeType);
}

// from must hold all five keys: one it lacks replaces the value in to with an invalid QVariant.
// Widths, pattern, cap and round are left alone.
void EditorObjectShapeItem::copySharedParametersOfState(QVariantMap &to, const QVariantMap &from)
{
    // "gradient" holds the gradient fill's colours; the state has no key of its own
    // for them.
    for (const char *key : { "brush", "gradient", "outlineBrush", "dropShadowColor", "outerShadowColor" })
        to.insert(QLatin1String(key), from.value(QLatin1String(key)));
}

// Reads only the type; the caller owns the item and applies the rest with restoreState().
EditorObjectShapeItem *EditorObjectShapeItem::createFromState(const QVariantMap &state)
{
    return new EditorObjectShapeItem(state.value(QStringLiteral("shapeType")).toString(), nullptr);
}

// Switches "vector" and "vector-fill" into each other. For other types, or when the form is
// already the wanted one, nothing changes and no signal goes out.
void EditorObjectShapeItem::setVectorType(bool fill, const QVariantMap &remembered)
{
    const bool toFill = fill && mShapeType == QLatin1String("vector");
    const bool toStroke = !fill && mShapeType == QLatin1String("vector-fill");
    if (!toFill && !toStroke)
        return;
    QVariantMap s = state(StateType::Full);
    // Remembered values replace the object's own, so a remembered strokeWidth of 20 wins over its
    // 10. Type, figure and aspect ratio are then put back, since remembered may name another type,
    // such as "rect-fill".
    for (auto it = remembered.begin(); it != remembered.end(); ++it)
        s.insert(it.key(), it.value());
    s.insert(QStringLiteral("shapeType"), toFill ? QStringLiteral("vector-fill") : QStringLiteral("vector"));
    s.insert(QStringLiteral("shapeVector"), mVector.save());
    s.insert(QStringLiteral("keepAspectRatio"), mKeepAspectRatio);
    restoreState(s, StateType::Full);
    Q_EMIT stateChanged();
    Q_EMIT titleImageChanged();
}
