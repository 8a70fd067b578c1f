// The text object's part of the state map, the older keys that restoring still
// accepts, and copies.
#include "EditorObjectTextItem.h"

#include "CoResource.h"
#include "EditorLayerRegistry.h"
#include "IMGExif.h"

#include <QDateTime>
#include <QFont>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{

// Percentages from state maps are held here: far beyond what the property panel
// offers, short of sizes that no picture can hold.
constexpr int kMaxStatePercent = 1000;
// Low bound for letter spacing as well as line spacing, one percent above the -100 at which the
// divisor would reach zero.
constexpr int kMinStateSpacing = -99;

// Compares for equality, not by flag: Qt::AlignRight alone gives "right", but Qt::AlignRight |
// Qt::AlignVCenter falls through to "left". textAlignmentFromId() has to know the ids returned
// here, or an alignment is lost on the next restore.
QString textAlignmentId(Qt::Alignment alignment)
{
    if (alignment == Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment == Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// An id that is empty or unknown ends as left, so a map without the key still yields a valid
// alignment.
Qt::Alignment textAlignmentFromId(const QString &id)
{
    if (id == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (id == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Colours are kept as the unsigned number 0xAARRGGBB that onState() writes. fromRgba() takes the
// alpha from it, so 0x80FF0000 comes back as red with alpha 128; the QColor constructor for a QRgb
// would make it opaque. The fallback is for a missing key, while a value that does not convert to
// a number reads as 0, which is transparent black.
QColor textStateColor(const QVariantMap &map, const QString &key, const QColor &fallback)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : QColor::fromRgba(QRgb(it->toUInt()));
}

// Whole numbers as stored, but within bounds that keep the layout finite: a line
// spacing of -100 % or less would stack lines onto one another and divide by zero.
int textStateInt(const QVariantMap &map, const QString &key, int fallback, int low, int high)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    // Reading a double lets a value outside the range of int be clamped before the cast, which
    // would otherwise be undefined. With bounds 0 and 1000, 2500 gives 1000 and 12.7 gives 12,
    // since the cast drops the fraction. NaN and infinity take the fallback.
    const double value = it->toDouble();
    return std::isfinite(value) ? int(std::clamp(value, double(low), double(high))) : fallback;
}

bool textStateBool(const QVariantMap &map, const QString &key, bool fallback)
{
    return map.value(key, fallback).toBool();
}

// Judges by shape alone and does not look the tag up: "[FILENAME]" and "[2.8]" count, "[Title]"
// does not because of its lower-case letters, and neither does "[]". The pattern is static, so it
// is compiled once.
bool textHasTag(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\[[A-Zf\\x{0192}0-9/.\\-]+\\]"));
    return pattern.match(text).hasMatch();
}

} // namespace

// A key added here needs its reader in onRestoreState(), since clone() copies an object by way of
// this map.
void EditorObjectTextItem::onState(QVariantMap &map, StateType type) const
{
    map.insert(QStringLiteral("text"), mText);
    map.insert(QStringLiteral("fontFamily"), mFontFamily);
    map.insert(QStringLiteral("bold"), mBold);
    map.insert(QStringLiteral("italic"), mItalic);
    map.insert(QStringLiteral("underline"), mUnderline);
    map.insert(QStringLiteral("strikeThrough"), mStrikeThrough);
    map.insert(QStringLiteral("letterSpacing"), mLetterSpacing);
    map.insert(QStringLiteral("lineSpacing"), mLineSpacing);
    map.insert(QStringLiteral("alignment"), textAlignmentId(mAlignment));
    map.insert(QStringLiteral("textBrush"), mTextBrush.save());
    map.insert(QStringLiteral("textGradient"), mTextGradient.save());
    map.insert(QStringLiteral("outlineEnabled"), mOutlineEnabled);
    map.insert(QStringLiteral("outlineOnly"), mOutlineOnly);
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
    map.insert(QStringLiteral("keepAspectRatio"), mKeepAspectRatio);
    map.insert(QStringLiteral("textWidth"), mNaturalWidth);
    map.insert(QStringLiteral("textHeight"), mNaturalHeight);
    // The key says font size but the value is the text height. When it is absent, onRestoreState()
    // has to measure the height anew.
    map.insert(QStringLiteral("fontSize"), mTextHeight);
    // A Style map leaves out what belongs to one particular text. When such a map is restored,
    // these keys take their defaults: empty text, both spacings 0 and the aspect ratio kept.
    if (type == StateType::Style) {
        for (const char *key : { "text", "letterSpacing", "lineSpacing", "keepAspectRatio" })
            map.remove(QLatin1String(key));
    }
}

// The state type is not looked at, and a missing setting is reset instead of kept: without
// "outlineWidth" the width becomes 25, whatever it was before. Where an older key and its newer
// form are both present, the older one wins.
void EditorObjectTextItem::onRestoreState(const QVariantMap &map, StateType)
{
    mText = map.value(QStringLiteral("text")).toString();

    const auto font = map.constFind(QStringLiteral("font"));
    if (font != map.constEnd()) {
        const QFont f = font->value<QFont>();
        mFontFamily = f.family();
        mBold = f.weight() > 57;
        // Oblique counts as italic too, as the object has one flag for slanted text.
        mItalic = f.style() != QFont::StyleNormal;
        mUnderline = f.underline();
        mStrikeThrough = false;
    } else {
        mFontFamily = map.value(QStringLiteral("fontFamily"), QStringLiteral("Impact")).toString();
        mBold = textStateBool(map, QStringLiteral("bold"), false);
        mItalic = textStateBool(map, QStringLiteral("italic"), false);
        mUnderline = textStateBool(map, QStringLiteral("underline"), false);
        mStrikeThrough = textStateBool(map, QStringLiteral("strikeThrough"), false);
    }
    mLetterSpacing = textStateInt(map, QStringLiteral("letterSpacing"), 0, kMinStateSpacing, kMaxStatePercent);
    mLineSpacing = textStateInt(map, QStringLiteral("lineSpacing"), 0, kMinStateSpacing, kMaxStatePercent);
    mAlignment = textAlignmentFromId(map.value(QStringLiteral("alignment")).toString());

    if (map.contains(QStringLiteral("textColor"))) {
        mTextBrush.setType(CoBrush::Color);
        mTextBrush.setColor(textStateColor(map, QStringLiteral("textColor"), Qt::white));
    } else {
        mTextBrush.restore(map.value(QStringLiteral("textBrush"), CoBrush(Qt::white, QString(), 255).save()).toString());
    }

    if (map.contains(QStringLiteral("textGradientColor0"))) {
        // The presence of textGradientColor0 picks this flat form. Its companions may be missing
        // and then give orange as the second colour, a gradient that is off, and angle 0.
        mTextGradient.setType(EditorGradient::Duo);
        mTextGradient.setDuoColor0(textStateColor(map, QStringLiteral("textGradientColor0"), QColor()));
        mTextGradient.setDuoColor1(textStateColor(map, QStringLiteral("textGradientColor1"), QColor(255, 153, 0)));
        mTextGradient.setEnabled(textStateBool(map, QStringLiteral("textGradientEnabled"), false));
        // Angles are clamped, not wrapped: 4000 becomes 3600, which is the same direction as 0,
        // and not 40.
        mTextGradient.setAngle(textStateInt(map, QStringLiteral("textGradientAngle"), 0, -3600, 3600));
        // As the gradient's own map: a curve only from the resource content.
        const QString curve = map.value(QStringLiteral("textGradientCurve")).toString();
        mTextGradient.setDuoCurve(
            CoResource::contentFile(curve, QStringLiteral(":/res")).isEmpty() ? QString() : curve);
    } else {
        mTextGradient.restore(map.value(QStringLiteral("textGradient")));
    }

    mOutlineEnabled = textStateBool(map, QStringLiteral("outlineEnabled"), false);
    mOutlineOnly = textStateBool(map, QStringLiteral("outlineOnly"), false);
    if (map.contains(QStringLiteral("outlineColor"))) {
        mOutlineBrush.setType(CoBrush::Color);
        mOutlineBrush.setColor(textStateColor(map, QStringLiteral("outlineColor"), Qt::black));
    } else {
        mOutlineBrush.restore(
            map.value(QStringLiteral("outlineBrush"), CoBrush(Qt::black, QString(), 255).save()).toString());
    }
    mOutlineWidth = textStateInt(map, QStringLiteral("outlineWidth"), 25, 0, kMaxStatePercent);

    setShadowMode(convertStringToShadowMode(map.value(QStringLiteral("shadowMode")).toString()));
    mDropShadowAngle = textStateInt(map, QStringLiteral("dropShadowAngle"), 45, -3600, 3600);
    mDropShadowLength = textStateInt(map, QStringLiteral("dropShadowLength"), 25, 0, kMaxStatePercent);
    mDropShadowRadius = textStateInt(map, QStringLiteral("dropShadowRadius"), 0, 0, kMaxStatePercent);
    mDropShadowColor = textStateColor(map, QStringLiteral("dropShadowColor"), Qt::black);
    mOuterShadowLength = textStateInt(map, QStringLiteral("outerShadowLength"), 25, 0, kMaxStatePercent);
    mOuterShadowRadius = textStateInt(map, QStringLiteral("outerShadowRadius"), 25, 0, kMaxStatePercent);
    mOuterShadowColor = textStateColor(map, QStringLiteral("outerShadowColor"), QColor(235, 101, 160));
    mKeepAspectRatio = textStateBool(map, QStringLiteral("keepAspectRatio"), true);

    // The lines are not in the state map. They are derived from the text restored above and must
    // be in place before updatePath() runs below.
    mLines = convertToLines(mText);
    updateTitleText();

    mNaturalWidth = stateNumber(map, QStringLiteral("textWidth"), 0);
    mNaturalHeight = stateNumber(map, QStringLiteral("textHeight"), 0);

    // A non-finite size reads as missing; below 1 as 1, as the setter holds it, and
    // no larger than the geometry the base reads.
    const double fontSize = stateNumber(map, QStringLiteral("fontSize"), qQNaN());
    if (std::isfinite(fontSize)) {
        updatePath();
        // Assigned after updatePath(), so the stored height is the one that stands.
        mTextHeight = std::clamp(fontSize, 1.0, kMaxStateCoordinate);
    } else if (!textHasTag(mText)) {
        updatePath();
        updateTextHeightFromRect();
    } else {
        // A state without a size was measured against the texts the tags give for a
        // photo without metadata; the object goes on showing the layer's texts.
        const QMap<QString, QString> tags = mExifTagMap;
        const QStringList lines = mLines;
        mExifTagMap = EditorLayerRegistry::mapTags(IMG::Exif(), QStringLiteral("FILENAME"), QDateTime());
        // The lines are converted again only after the tag map has been swapped, because the tags
        // in the text are to give the substituted values while measuring.
        mLines = convertToLines(mText);
        updatePath();
        updateTextHeightFromRect();
        mLines = lines;
        mExifTagMap = tags;
        // The path still follows the substituted texts here, so it is built once more from the
        // lines and tags just put back.
        updatePath();
    }
    // Comes last, when path and height are final in each of the three branches.
    updateShadow();
}

EditorObjectItem *EditorObjectTextItem::clone() const
{
    auto *copy = new EditorObjectTextItem(nullptr);
    // The tag map is not written by onState(), so it is handed over separately, and before
    // restoreState(), which turns the text into lines. The caller owns the copy, which has no
    // parent.
    copy->mExifTagMap = mExifTagMap;
    copy->restoreState(state(StateType::Full), StateType::Full);
    return copy;
}
