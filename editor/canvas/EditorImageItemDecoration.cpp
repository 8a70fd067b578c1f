// The decoration of the edited picture item: its accessors, the reset, and the
// decoration map kept in the history, in project files and in batch recipes.
#include "EditorImageItem.h"

#include "EditorImageGeometry.h"

#include <QSvgRenderer>

#include <climits>
#include <cmath>

namespace Geo = EditorImageGeometry;

namespace {

// Map readers. Maps come from files any version may have written, so every value is
// converted without trusting its type: a missing or malformed value reads as 0,
// false or empty text.
int readInt(const QVariant &value)
{
    // The type is switched on as an int because Float is a QMetaType id and not a QVariant::Type
    // enumerator. Wider integers are clamped, since a plain cast would wrap them. Text reaches the
    // default case, where "12" reads as 12 and "abc" as 0.
    switch (int(value.type())) {
    case QVariant::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return 0;
        // Rounds and clamps while the value is still a double, because converting an out-of-range
        // double to int is undefined. 2.5 gives 3 and 1e12 gives INT_MAX.
        return int(qBound(double(INT_MIN), std::round(d), double(INT_MAX)));
    }
    case QVariant::LongLong:
        return int(qBound<qlonglong>(INT_MIN, value.toLongLong(), INT_MAX));
    case QVariant::ULongLong:
        return int(qMin<qulonglong>(value.toULongLong(), INT_MAX));
    case QVariant::UInt:
        return int(qMin<uint>(value.toUInt(), INT_MAX));
    default: {
        bool ok = false;
        const int v = value.toInt(&ok);
        return ok ? v : 0;
    }
    }
}

// Limits a stored length to kMaxPixelValue in either direction, so a huge number in a map cannot
// reach the extent calculations. The sign is kept, and a missing value gives 0.
int readPixels(const QVariant &value)
{
    return qBound(-Geo::kMaxPixelValue, readInt(value), Geo::kMaxPixelValue);
}

// Colours need their own reader: they are saved as unsigned 32-bit ARGB, and readInt() would clamp
// any colour with alpha of 128 or more to INT_MAX. Opaque white, for instance, is 4294967295.
// Anything unreadable gives 0, which is fully transparent black.
QRgb readColor(const QVariant &value)
{
    switch (int(value.type())) {
    case QVariant::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The range is tested before the cast, as converting a negative or too large double to an
        // unsigned integer is undefined.
        return std::isfinite(d) && d >= 0 && d <= double(UINT_MAX) ? QRgb(quint32(d)) : 0;
    }
    case QVariant::Int:
    case QVariant::LongLong:
        // Keeps the low 32 bits, so a colour held as a signed number comes through intact:
        // -16777216 becomes 0xFF000000, opaque black.
        return QRgb(quint32(value.toLongLong()));
    default: {
        bool ok = false;
        const qulonglong v = value.toULongLong(&ok);
        return ok && v <= UINT_MAX ? QRgb(quint32(v)) : 0;
    }
    }
}

QString readText(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// Accepts only a variant that really holds a QTransform and falls back to the identity for
// everything else, so the shape is then drawn unflipped.
QTransform readTransform(const QVariant &value)
{
    if (value.userType() != QMetaType::QTransform)
        return QTransform();
    const QTransform t = value.value<QTransform>();
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    // Finiteness is checked element by element before invertibility, because comparisons with NaN
    // are false and a determinant test cannot be relied on to reject it.
    for (double v : m) {
        if (!std::isfinite(v))
            return QTransform();
    }
    // A matrix with a zero determinant would flatten the shape to a line or a point. A flip has
    // determinant -1 and passes.
    return t.isInvertible() ? t : QTransform();
}

// Reads "left,top,right,bottom", the order marginsText() writes. Fewer than four parts give zero
// margins, parts after the fourth are ignored, and a part that is no int counts as 0: "10,x,20,5"
// gives 10, 0, 20, 5.
QMargins readMargins(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 4)
        return QMargins();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = parts.at(i).toInt(&ok, 10);
        v[i] = ok ? qBound(-Geo::kMaxPixelValue, n, Geo::kMaxPixelValue) : 0;
    }
    return QMargins(v[0], v[1], v[2], v[3]);
}

// The position in this table is the bit number in the corner mask: nw is 1, ne 2, sw 4 and se 8,
// so 15 means all four. Reordering the names would change the meaning of every mask held in
// mRoundCorners.
const char *const kCornerNames[4] = {"nw", "ne", "sw", "se"};

// Names must match exactly, without spaces or capitals, and unknown ones are skipped. Repeats do
// no harm because the bits are ORed. "nw,se" gives 1 | 8 = 9, and empty text gives 0, no corner at
// all.
int readCorners(const QString &text)
{
    int corners = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        for (int i = 0; i < 4; ++i) {
            if (part == QLatin1String(kCornerNames[i]))
                corners |= 1 << i;
        }
    }
    return corners;
}

// The inverse of readCorners(): 9 gives "nw,se". Bits above the fourth are dropped, and a mask of
// 0 gives empty text, which reads back as 0.
QString cornersText(int corners)
{
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        if (corners & (1 << i))
            names << QLatin1String(kCornerNames[i]);
    }
    return names.join(QLatin1Char(','));
}

QString marginsText(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

} // namespace

// ---- accessors ----

void EditorImageItem::setDecorationMode(int mode)
{
    if (mode == mDecorationMode)
        return;
    // Passes true rather than testing a mode, as the change of mode is itself visible. Every
    // effect is named because the setters of a hidden mode only store their values, so everything
    // derived from them has to be rebuilt when that mode appears.
    _change(true, Geometry | Paths | Texture | FrameImage | Shadow | Signal, [&] { mDecorationMode = mode; });
}

void EditorImageItem::setDecorationEnabled(bool enabled)
{
    if (enabled == mDecorationEnabled)
        return;
    // Without a decoration the switch makes no difference to the margins, so listeners are not
    // signalled. Paths, textures and shadow do not depend on the switch and are kept for when it
    // is turned back on.
    _change(true, Geometry | (mDecorationMode != Geo::NoDecoration ? Signal : 0),
            [&] { mDecorationEnabled = enabled; });
}

void EditorImageItem::setDecorationPixelScale(double scale)
{
    // Only stores the factor. Nothing is announced, rebuilt or repainted here.
    mDecorationPixelScale = scale;
}

void EditorImageItem::setBorderType(const QString &type)
{
    mBorderType = type;
}

// The shared body of the decoration setters. The caller evaluates active and effects before store
// runs, so both describe the state before the change. When the setter's mode is hidden, only the
// value is kept: setStroke() under a frame stores two numbers and triggers no work.
void EditorImageItem::_change(bool active, int effects, const std::function<void()> &store)
{
    // The graphics scene must hear of a geometry change while boundingRect() still returns the old
    // extent. Announced after store(), the old area could stay indexed or unpainted.
    if (active && (effects & Geometry))
        prepareGeometryChange();
    store();
    if (!active)
        return;
    // Paths are rebuilt before the shadow, which holds the silhouette of the stroke.
    if (effects & Paths)
        updatePath();
    if (effects & Texture)
        clearTextureCache();
    if (effects & FrameImage)
        updateFrameImage();
    if (effects & Shadow)
        updateShadow(false);
    _repaint();
    // Sent last, so that a listener reading the item back finds the new values and the rebuilt
    // parts.
    if (effects & Signal)
        Q_EMIT marginsChanged();
}

void EditorImageItem::setMargins(const QMargins &margins, const QString &unit)
{
    if (margins == mMargins && unit == mMarginsUnit)
        return;
    // The outline and the shadow are left alone; margins change only the extent around them.
    _change(mDecorationMode == Geo::Border, Geometry | Signal, [&] {
        mMargins = margins;
        mMarginsUnit = unit;
    });
}

void EditorImageItem::setRound(int type, int amount, int corners)
{
    if (type == mRoundType && amount == mRoundAmount && corners == mRoundCorners)
        return;
    // Corners within the usual amounts keep the outline's extent; amounts beyond them
    // can move it, so the scene is told in any case.
    _change(mDecorationMode == Geo::Border, Geometry | Paths | Shadow, [&] {
        mRoundType = type;
        mRoundAmount = amount;
        mRoundCorners = corners;
    });
}

void EditorImageItem::setStroke(int type, int amount)
{
    if (type == mStrokeType && amount == mStrokeAmount)
        return;
    // As the map words show, type 1 is an ellipse, 2 a circle, and any other value neither of
    // them.
    _change(mDecorationMode == Geo::Border, Geometry | Paths | Shadow | Signal, [&] {
        mStrokeType = type;
        mStrokeAmount = amount;
    });
}

void EditorImageItem::setStrokeColor(const QColor &color)
{
    if (color == mStrokeColor)
        return;
    // The shadow holds the stroke's silhouette, which only its alpha changes.
    const bool alphaChanged = color.alpha() != mStrokeColor.alpha();
    // Passing no effects still repaints. Going from opaque red to opaque blue therefore costs one
    // repaint, while going from alpha 255 to 128 also makes the shadow again.
    _change(mDecorationMode == Geo::Border, alphaChanged ? Shadow : 0, [&] { mStrokeColor = color; });
}

void EditorImageItem::setBackgroundBrush(const CoBrush &brush)
{
    if (!(brush != mBackgroundBrush))
        return;
    _change(mDecorationMode == Geo::Border, 0, [&] { mBackgroundBrush = brush; });
}

void EditorImageItem::setShadowEnabled(bool enabled)
{
    if (enabled == mShadowEnabled)
        return;
    _change(mDecorationMode == Geo::Border, Geometry | Shadow | Signal, [&] { mShadowEnabled = enabled; });
}

void EditorImageItem::setShadowDistance(int distance, const QString &unit)
{
    if (distance == mShadowDistance && unit == mShadowDistanceUnit)
        return;
    _change(mDecorationMode == Geo::Border, Geometry | Shadow | Signal, [&] {
        mShadowDistance = distance;
        mShadowDistanceUnit = unit;
    });
}

void EditorImageItem::setShadowAngle(int angle)
{
    if (angle == mShadowAngle)
        return;
    _change(mDecorationMode == Geo::Border, Geometry | Shadow | Signal, [&] { mShadowAngle = angle; });
}

void EditorImageItem::setShadowBlurRadius(int radius, const QString &unit)
{
    if (radius == mShadowBlurRadius && unit == mShadowBlurRadiusUnit)
        return;
    _change(mDecorationMode == Geo::Border, Geometry | Shadow | Signal, [&] {
        mShadowBlurRadius = radius;
        mShadowBlurRadiusUnit = unit;
    });
}

void EditorImageItem::setShadowColor(const QColor &color)
{
    if (color == mShadowColor)
        return;
    // A new colour leaves the shadow's extent as it was, so neither the scene nor the margin
    // listeners are told.
    _change(mDecorationMode == Geo::Border, Shadow, [&] { mShadowColor = color; });
}

void EditorImageItem::setShapeFile(const QString &file)
{
    if (file == mShapeFile)
        return;
    // Loading is part of the store step, so the renderer follows mShapeFile even while another
    // mode is shown. The flips belong to the former shape and are reset; a caller that wants a
    // flip must apply it after setting the file.
    _change(mDecorationMode == Geo::Shape, 0, [&] {
        mShapeFile = file;
        mShapeTransform = QTransform();
        _loadShape(mShapeRenderer, file);
    });
}

void EditorImageItem::setShapeSelectedFile(const QString &file)
{
    // Records a pick without drawing it. It shows up only in a map saved with the selected files.
    mShapeSelectedFile = file;
}

void EditorImageItem::setShapeStretch(int stretch)
{
    if (stretch == mShapeStretch)
        return;
    _change(mDecorationMode == Geo::Shape, Geometry | Paths | Signal, [&] { mShapeStretch = stretch; });
}

void EditorImageItem::setShapeBrush(const CoBrush &brush)
{
    if (!(brush != mShapeBrush))
        return;
    // The fill is drawn only while the outside is not cut out.
    _change(mDecorationMode == Geo::Shape && mShapeBackgroundMode == 0, Texture, [&] { mShapeBrush = brush; });
}

void EditorImageItem::setShapeMargin(int margin)
{
    if (margin == mShapeMargin)
        return;
    _change(mDecorationMode == Geo::Shape, Geometry | Paths | Signal, [&] { mShapeMargin = margin; });
}

void EditorImageItem::setShapeBackgroundMode(int mode)
{
    // Normalised before the comparison, so any value but 1 counts as 0 and setting 7 over 0 is no
    // change.
    const int value = mode == 1 ? 1 : 0;
    if (value == mShapeBackgroundMode)
        return;
    // Dropping the texture cache matters here because setShapeBrush() skips that step while the
    // outside is cut out. A fill changed in the meantime would otherwise be drawn from old copies
    // once mode 0 returns.
    _change(mDecorationMode == Geo::Shape, Texture, [&] { mShapeBackgroundMode = value; });
}

void EditorImageItem::flipShape(bool horizontal)
{
    // Each call toggles, so there is no test for an unchanged value: two horizontal flips give the
    // identity again, and one of each kind amounts to a half turn.
    mShapeTransform.scale(horizontal ? -1 : 1, horizontal ? 1 : -1);
    _repaint();
}

void EditorImageItem::setFrameFile(const QString &file)
{
    if (file == mFrameFile)
        return;
    // The frame image is fetched only while the frame mode is shown. Otherwise just the name is
    // kept, and setDecorationMode() runs updateFrameImage() later.
    _change(mDecorationMode == Geo::Frame, Geometry | FrameImage | Signal, [&] { mFrameFile = file; });
}

void EditorImageItem::setFrameSelectedFile(const QString &file)
{
    mFrameSelectedFile = file;
}

// Supplies a frame that is already loaded. The mode must be Geo::Frame beforehand: in any other
// mode the arguments are ignored and the frame fields are emptied.
void EditorImageItem::setFrameData(const QString &file, const QImage &image, const QVariantMap &data)
{
    prepareGeometryChange();
    if (mDecorationMode == Geo::Frame) {
        mFrameFile = file;
        mFrameImage = image;
        mFrameRect = data.value(QStringLiteral("frameRect")).toRectF();
        mCropRect = data.value(QStringLiteral("cropRect")).toRectF();
        // A map without this entry gives 0, which differs from the 1 used when there is no frame.
        mZOrder = readInt(data.value(QStringLiteral("zOrder")));
        mBackgroundFile = data.value(QStringLiteral("backgroundFile")).toString();
    } else {
        mFrameFile.clear();
        mFrameSelectedFile.clear();
        mFrameImage = QImage();
        mFrameRect = QRectF();
        mCropRect = QRectF();
        mZOrder = 1;
        mBackgroundFile.clear();
    }
    // The reduced copy was made from the previous frame image, so it goes once the new one is in
    // place. The background is updated after mBackgroundFile has its final value.
    _dropFrameCopy();
    updateFrameBackground();
    _repaint();
    Q_EMIT marginsChanged();
}

void EditorImageItem::setFrameBackgroundMode(int mode)
{
    const int value = mode == 1 ? 1 : 0;
    if (value == mFrameBackgroundMode)
        return;
    _change(mDecorationMode == Geo::Frame, Texture, [&] { mFrameBackgroundMode = value; });
}

void EditorImageItem::setFrameBackgroundBrush(const CoBrush &brush)
{
    if (!(brush != mFrameBackgroundBrush))
        return;
    // While the background is cut out the fill is not drawn, so it is only stored.
    // setFrameBackgroundMode() clears the texture cache when the fill comes back into use.
    _change(mDecorationMode == Geo::Frame && mFrameBackgroundMode == 0, Texture, [&] { mFrameBackgroundBrush = brush; });
}

// ---- reset, state and restore ----

void EditorImageItem::resetDecoration()
{
    // Clears the choice of decoration but not every setting: colours, brushes, units, the shape
    // margin, the corner mask and the shadow's distance, angle and blur keep their last values and
    // reappear when a mode is chosen again.
    prepareGeometryChange();
    mDecorationMode = Geo::NoDecoration;
    mBorderType.clear();
    mMargins = QMargins();
    mRoundAmount = 0;
    mStrokeAmount = 0;
    mShadowEnabled = false;
    mShapeFile.clear();
    mShapeSelectedFile.clear();
    mShapeStretch = 0;
    mShapeBackgroundMode = 0;
    mShapeTransform = QTransform();
    _loadSvg(mShapeRenderer, QString());
    mFrameFile.clear();
    mFrameSelectedFile.clear();
    mFrameImage = QImage();
    mFrameRect = QRectF();
    mCropRect = QRectF();
    mZOrder = 1;
    mFrameBackgroundMode = 0;
    mBackgroundFile.clear();
    _loadSvg(mBackgroundRenderer, QString());
    _rebuildDecoration(false);
}

QVariant EditorImageItem::state(bool selected) const
{
    // The entry is written even without a decoration. Its map is then empty, and restoreState()
    // reads that as no decoration.
    QVariantMap map;
    map.insert(QStringLiteral("decoration"), _saveDecoration(selected));
    return map;
}

QVariant EditorImageItem::saveDecoration() const
{
    // Returns the bare map, which pairs with restoreDecoration(). Given to restoreState(), it
    // would lack the "decoration" key and remove the decoration.
    return _saveDecoration(true);
}

void EditorImageItem::restoreState(const QVariant &state, bool immediate)
{
    prepareGeometryChange();
    _restoreDecoration(state.toMap().value(QStringLiteral("decoration")));
    _rebuildDecoration(immediate);
}

void EditorImageItem::restoreDecoration(const QVariant &decoration, bool immediate)
{
    // The extent can change with any decoration, so the scene hears of it first.
    prepareGeometryChange();
    _restoreDecoration(decoration);
    _rebuildDecoration(immediate);
}

// Callers must call prepareGeometryChange() before they touch the fields, because this runs
// afterwards, when the old extent is gone.
void EditorImageItem::_rebuildDecoration(bool immediate)
{
    updatePath();
    clearTextureCache();
    updateFrameImage();
    updateShadow(immediate);
    _repaint();
    Q_EMIT marginsChanged();
}

// Writes only the section of the mode being shown, so settings of the other modes are not in the
// map. Whether the decoration is enabled and its pixel scale are left out too. Without a
// decoration the map is empty and has no "mode".
QVariantMap EditorImageItem::_saveDecoration(bool selected) const
{
    QVariantMap map;
    if (mDecorationMode == Geo::Border) {
        QVariantMap border;
        border.insert(QStringLiteral("type"), mBorderType);
        border.insert(QStringLiteral("margins"), marginsText(mMargins));
        border.insert(QStringLiteral("marginsUnit"), mMarginsUnit);
        border.insert(QStringLiteral("roundType"), mRoundType == 1 ? QStringLiteral("triangular") : QStringLiteral("rounded"));
        border.insert(QStringLiteral("roundAmount"), mRoundAmount);
        border.insert(QStringLiteral("roundCorners"), cornersText(mRoundCorners));
        border.insert(QStringLiteral("strokeType"), mStrokeType == 2   ? QStringLiteral("circle")
                                                    : mStrokeType == 1 ? QStringLiteral("ellipse")
                                                                       : QString());
        border.insert(QStringLiteral("strokeAmount"), mStrokeAmount);
        // Stored unsigned because the alpha byte sits on top: opaque black is 4278190080, beyond
        // the range of int.
        border.insert(QStringLiteral("strokeColor"), uint(mStrokeColor.rgba()));
        border.insert(QStringLiteral("backgroundBrush"), mBackgroundBrush.save());
        border.insert(QStringLiteral("shadowEnabled"), mShadowEnabled);
        border.insert(QStringLiteral("shadowDistance"), mShadowDistance);
        border.insert(QStringLiteral("shadowDistanceUnit"), mShadowDistanceUnit);
        border.insert(QStringLiteral("shadowAngle"), mShadowAngle);
        border.insert(QStringLiteral("shadowBlurRadius"), mShadowBlurRadius);
        border.insert(QStringLiteral("shadowBlurRadiusUnit"), mShadowBlurRadiusUnit);
        border.insert(QStringLiteral("shadowColor"), uint(mShadowColor.rgba()));
        map.insert(QStringLiteral("mode"), QStringLiteral("border"));
        map.insert(QStringLiteral("border"), border);
    } else if (mDecorationMode == Geo::Shape) {
        QVariantMap shape;
        shape.insert(QStringLiteral("file"),
                     selected && !mShapeSelectedFile.isEmpty() ? mShapeSelectedFile : mShapeFile);
        shape.insert(QStringLiteral("stretch"), mShapeStretch == 2   ? QStringLiteral("crop")
                                                : mShapeStretch == 1 ? QStringLiteral("stretch")
                                                                     : QString());
        shape.insert(QStringLiteral("brush"), mShapeBrush.save());
        shape.insert(QStringLiteral("margin"), mShapeMargin);
        shape.insert(QStringLiteral("backgroundMode"),
                     mShapeBackgroundMode == 1 ? QStringLiteral("cutout") : QString());
        shape.insert(QStringLiteral("transform"), QVariant::fromValue(mShapeTransform));
        map.insert(QStringLiteral("mode"), QStringLiteral("shape"));
        map.insert(QStringLiteral("shape"), shape);
    } else if (mDecorationMode == Geo::Frame) {
        // Only the file and the background settings are kept. The frame's image, rectangles and z
        // order are left out, and _rebuildDecoration() calls updateFrameImage() once the name has
        // been restored.
        QVariantMap frame;
        frame.insert(QStringLiteral("file"),
                     selected && !mFrameSelectedFile.isEmpty() ? mFrameSelectedFile : mFrameFile);
        frame.insert(QStringLiteral("backgroundMode"),
                     mFrameBackgroundMode == 1 ? QStringLiteral("cutout") : QString());
        frame.insert(QStringLiteral("backgroundBrush"), mFrameBackgroundBrush.save());
        map.insert(QStringLiteral("mode"), QStringLiteral("frame"));
        map.insert(QStringLiteral("frame"), frame);
    }
    return map;
}

// Assigns the fields directly, without the setters' rebuilding; the caller does that once at the
// end. Fields of the other modes keep their values. An entry missing from the shown mode's section
// takes the reader's fallback, not the member's initial value: a border without "shadowDistance"
// gets 0, not 10.
void EditorImageItem::_restoreDecoration(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QString mode = readText(map, "mode");
    if (mode == QLatin1String("border")) {
        mDecorationMode = Geo::Border;
        const QVariantMap b = map.value(QStringLiteral("border")).toMap();
        mBorderType = readText(b, "type");
        mMargins = readMargins(readText(b, "margins"));
        mMarginsUnit = readText(b, "marginsUnit");
        mRoundType = readText(b, "roundType") == QLatin1String("triangular") ? 1 : 0;
        mRoundAmount = readInt(b.value(QStringLiteral("roundAmount")));
        mRoundCorners = readCorners(readText(b, "roundCorners"));
        const QString stroke = readText(b, "strokeType");
        mStrokeType = stroke == QLatin1String("ellipse") ? 1 : stroke == QLatin1String("circle") ? 2 : 0;
        mStrokeAmount = readInt(b.value(QStringLiteral("strokeAmount")));
        mStrokeColor = QColor::fromRgba(readColor(b.value(QStringLiteral("strokeColor"))));
        mBackgroundBrush.restore(readText(b, "backgroundBrush"));
        mShadowEnabled = b.value(QStringLiteral("shadowEnabled")).toBool();
        mShadowDistance = readPixels(b.value(QStringLiteral("shadowDistance")));
        mShadowDistanceUnit = readText(b, "shadowDistanceUnit");
        mShadowAngle = readInt(b.value(QStringLiteral("shadowAngle")));
        mShadowBlurRadius = readPixels(b.value(QStringLiteral("shadowBlurRadius")));
        mShadowBlurRadiusUnit = readText(b, "shadowBlurRadiusUnit");
        mShadowColor = QColor::fromRgba(readColor(b.value(QStringLiteral("shadowColor"))));
    } else if (mode == QLatin1String("shape")) {
        mDecorationMode = Geo::Shape;
        const QVariantMap s = map.value(QStringLiteral("shape")).toMap();
        mShapeFile = readText(s, "file");
        const QString stretch = readText(s, "stretch");
        mShapeStretch = stretch == QLatin1String("stretch") ? 1 : stretch == QLatin1String("crop") ? 2 : 0;
        mShapeBrush.restore(readText(s, "brush"));
        mShapeMargin = readInt(s.value(QStringLiteral("margin")));
        mShapeBackgroundMode = readText(s, "backgroundMode") == QLatin1String("cutout") ? 1 : 0;
        // Going through setShapeFile() instead would reset the transform, so the file and the flip
        // are both set directly.
        mShapeTransform = readTransform(s.value(QStringLiteral("transform")));
    } else if (mode == QLatin1String("frame")) {
        mDecorationMode = Geo::Frame;
        const QVariantMap f = map.value(QStringLiteral("frame")).toMap();
        mFrameFile = readText(f, "file");
        mFrameBackgroundMode = readText(f, "backgroundMode") == QLatin1String("cutout") ? 1 : 0;
        mFrameBackgroundBrush.restore(readText(f, "backgroundBrush"));
    } else {
        // An unknown or missing mode word, as well as a value that is no map, ends here.
        mDecorationMode = Geo::NoDecoration;
    }
    // Loaded in every mode, so that the renderer matches mShapeFile after any restore. It cannot
    // be left to setShapeFile(), which returns early when given the name already stored.
    _loadShape(mShapeRenderer, mShapeFile);
}
