/*
 * Lays out styled text as cached painter paths and paints them, together with their shadow
 * silhouette, scaled into the object's rectangle. A change of content or font goes through
 * updateSize, which has updatePath rebuild the paths, derives the natural size from the text
 * height and then decides whether the rectangle follows. In the other direction, a changed
 * rectangle sets the text height, from which the shadow lengths and the outline width are
 * computed. The painting methods only read the cached layout, so whatever alters lines, font or
 * distortion has to pass through updatePath first. Static initialisation also registers the object
 * kind and the preview factory.
 */
#include "EditorObjectTextItem.h"

#include "CoFix.h"
#include "CoResource.h"
#include "EditorObjectFill.h"
#include "EditorObjectKindRegistry.h"
#include "UserSetTextPreview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{

// The saved-items popup previews text templates on a text object of its own; the
// adapter is the object's child, so the scene that deletes the object deletes it too.
class TextPreviewAdapter : public QObject, public UserSetTextPreview
{
public:
    explicit TextPreviewAdapter(EditorObjectTextItem *item)
        : QObject(item)
        , mItem(item)
    {
    }
    QGraphicsItem *graphicsItem() override { return mItem; }
    void restoreState(const QVariantMap &state, int stateType) override
    {
        // An integer that is neither Full nor Style is taken as Project, so an unknown value still
        // restores something.
        const auto type = stateType == int(EditorObjectItem::StateType::Full) ? EditorObjectItem::StateType::Full
            : stateType == int(EditorObjectItem::StateType::Style)           ? EditorObjectItem::StateType::Style
                                                                             : EditorObjectItem::StateType::Project;
        mItem->restoreState(state, type);
    }
    void setText(const QString &text) override { mItem->setText(text); }
    void setExifTagMap(const QMap<QString, QString> &tags) override { mItem->setExifTagMap(tags); }

private:
    EditorObjectTextItem *mItem;
};

// The variable exists only so that its initialiser runs during static initialisation, which
// registers the "text" kind and the preview factory without a call from elsewhere.
[[maybe_unused]] const bool registeredTextObjectKind = [] {
    EditorObjectKindRegistry::setConstructor(QStringLiteral("text"),
        [](const QVariantMap &, IMG::Holder *) { return new EditorObjectTextItem(nullptr); });
    UserSetTextPreview::setFactory([]() -> UserSetTextPreview * {
        return new TextPreviewAdapter(new EditorObjectTextItem(nullptr));
    });
    // States and peers name "Impact"; where it is not installed the nearest free face
    // stands in (a substitute is only tried after the family itself).
    QFont::insertSubstitution(QStringLiteral("Impact"), QStringLiteral("Bebas Neue"));
    return true;
}();

const QRegularExpression &textTagPattern()
{
    // Group 1 is the tag with its brackets, group 2 the name looked up in the tag map. Apart from
    // f and U+0192 letters must be capitals, so "[ISO]" is a tag and "[iso]" stays plain text. The
    // static local compiles the pattern once, on first use.
    static const QRegularExpression pattern(QStringLiteral("(\\[([A-Zf\\x{0192}0-9/.\\-]+)\\])"));
    return pattern;
}

// The tolerance is relative, so it suits tiny and huge layouts alike. Two zeros count as equal,
// because the comparison is 0 <= 0.
bool sameLength(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

QPainterPath mapTextPath(const QTransform &t, const QPainterPath &path)
{
    return path.isEmpty() ? path : t.map(path);
}

} // namespace

EditorObjectTextItem::EditorObjectTextItem(QGraphicsItem *parent)
    : EditorObjectItem(parent)
    , mFontFamily(QStringLiteral("Impact"))
    , mTextBrush(QColor(255, 255, 255), QString(), 255)
    , mOutlineBrush(QColor(0, 0, 0), QString(), 255)
    , mDropShadowColor(0, 0, 0)
    , mOuterShadowColor(235, 101, 160)
{
    // Painting runs in Source mode, which replaces the pixels below instead of blending with them,
    // so the object needs a buffer of its own.
    setOffScreenBufferEnabled(true);
    // Splitting an empty string yields one empty line. updatePath relies on at least one line,
    // since it takes its vertical origin from the first.
    mLines = convertToLines(QString());
    updateTitleText();
    mFastModeTimer = new QTimer(this);
    mFastModeTimer->setSingleShot(true);
    mFastModeTimer->setInterval(kFastModeMs);
    connect(mFastModeTimer, &QTimer::timeout, this, &EditorObjectTextItem::onTimeout);
    // The first layout. The empty line is measured as a letter "A", so a new object has a size
    // before it has text.
    updateSize(false, false, 1);
}

EditorObjectTextItem::~EditorObjectTextItem() = default;

// ---- the base's operations ----

QString EditorObjectTextItem::itemName() const
{
    return tr("object/text");
}

QImage EditorObjectTextItem::titleImage(const QSize &size) const
{
    QImage image(CoResource::themePath(QStringLiteral("batch_thumbnail_text_nor.png")));
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool EditorObjectTextItem::sizeGuideEnabled() const
{
    // With the proportions kept, width and height cannot be chosen freely, so the guide is offered
    // only once distortion lifts that rule.
    return mKeepAspectRatio ? distortionEnabled() : true;
}

bool EditorObjectTextItem::setReferenceSize(const QSizeF &size)
{
    const bool changed = EditorObjectItem::setReferenceSize(size);
    // Brush fills are computed from the reference size, so a new one changes the picture even
    // though the layout stays the same.
    if (changed)
        update();
    return changed;
}

void EditorObjectTextItem::setRect(const QRectF &rect, Qt::Alignment align)
{
    // The natural size must be current here, which is why updateSize computes it before it sets a
    // rectangle.
    if (checkKeepAspectRatio())
        EditorObjectItem::setRect(adjustSizeWithAspectRatio(rect, align, mNaturalWidth, mNaturalHeight), align);
    else
        EditorObjectItem::setRect(rect, align);
}

QRectF EditorObjectTextItem::sceneRectForGuide(const QRectF &rect) const
{
    const QRectF r = EditorObjectItem::sceneRectForGuide(rect);
    if (!mOutlineEnabled)
        return r;
    // The pen is centred on the glyph contour, so only half its width lies outside. At text height
    // 100 and outline width 25 the pen is 100 * 0.3 * 25 / 100 = 7.5, and the guide grows by 3.75
    // on each side.
    const double half = outlinePenWidth() / 2;
    return r.adjusted(-half, -half, half, half);
}

QRectF EditorObjectTextItem::onBoundingRect(const QRectF &content) const
{
    if (!mOutlineEnabled)
        return content;
    // One unit beyond the half pen leaves room for antialiased edges.
    const double grow = outlinePenWidth() / 2 + 1;
    return content.adjusted(-grow, -grow, grow, grow);
}

void EditorObjectTextItem::onRectChanged(const QRectF &)
{
    // The order matters: updateShadow computes its lengths from the text height that the first
    // call derives from the new rectangle.
    updateTextHeightFromRect();
    updateShadow();
}

void EditorObjectTextItem::onAngleChanged(int)
{
    // Only the drop shadow has a direction, so a turn of the object leaves the outer shadow as it
    // is.
    if (shadowMode() == DropShadow)
        updateShadow();
}

void EditorObjectTextItem::onDistortionChanged(bool enabledChanged)
{
    // While distorted, the rectangle could take proportions foreign to the text. The aspect check
    // is therefore asked for only when distortion has just been switched off.
    updateSize(false, enabledChanged && !distortionEnabled(), 1);
}

double EditorObjectTextItem::outlinePenWidth() const
{
    return mTextHeight * 0.3 * mOutlineWidth / 100;
}

// ---- setters ----

void EditorObjectTextItem::_enterFastMode()
{
    // Starting a running timer restarts it, so a series of quick changes stays in fast mode until
    // the interval passes without another.
    mFastModeTimer->start();
    Q_EMIT requestEnterFastMode();
}

void EditorObjectTextItem::onTimeout()
{
    Q_EMIT requestLeaveFastMode();
}

void EditorObjectTextItem::parameterChanged()
{
    _enterFastMode();
    update();
}

void EditorObjectTextItem::setText(const QString &text)
{
    mText = text;
    // The lines must be rebuilt before updateSize, which lays out mLines and never reads mText.
    mLines = convertToLines(mText);
    updateTitleText();
    // With a text warp and no kept proportions the rectangle stays put and the new text is fitted
    // into it. Without a warp the rectangle grows or shrinks with the text.
    updateSize(!distortion()->hasTextWarp(), false, 1);
    _enterFastMode();
    update();
}

void EditorObjectTextItem::setExifTagMap(const QMap<QString, QString> &map)
{
    mExifTagMap = map;
    // The text itself is unchanged, but its tags may now expand differently, and even to another
    // number of lines.
    mLines = convertToLines(mText);
    updateTitleText();
    updateSize(false, false, 1);
    _enterFastMode();
    update();
}

void EditorObjectTextItem::setFontFamily(const QString &family)
{
    mFontFamily = family;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setBold(bool bold)
{
    if (bold == mBold)
        return;
    mBold = bold;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setItalic(bool italic)
{
    if (italic == mItalic)
        return;
    mItalic = italic;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setUnderline(bool underline)
{
    if (underline == mUnderline)
        return;
    mUnderline = underline;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setStrikeThrough(bool strikeThrough)
{
    if (strikeThrough == mStrikeThrough)
        return;
    mStrikeThrough = strikeThrough;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setLetterSpacing(int spacing)
{
    mLetterSpacing = std::clamp(spacing, -50, 50);
    // The resize flag lets a freely proportioned rectangle follow the wider or narrower layout, so
    // the glyphs keep their scale instead of being squeezed.
    updateSize(true, false, 1);
    _enterFastMode();
    update();
}

void EditorObjectTextItem::setLineSpacing(int spacing)
{
    mLineSpacing = std::clamp(spacing, -50, 50);
    updateSize(true, false, 1);
    _enterFastMode();
    update();
}

void EditorObjectTextItem::setAlignment(Qt::Alignment alignment)
{
    mAlignment = alignment;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setTextBrush(const CoBrush &brush)
{
    mTextBrush = brush;
    update();
}

void EditorObjectTextItem::setTextGradient(const EditorGradient &gradient)
{
    mTextGradient = gradient;
    update();
}

void EditorObjectTextItem::setOutlineEnabled(bool enabled)
{
    if (enabled == mOutlineEnabled)
        return;
    // The bounding rectangle depends on the outline, and Qt requires this call before the geometry
    // changes, or the scene's index goes stale.
    prepareGeometryChange();
    mOutlineEnabled = enabled;
    updateSize(false, false, 1);
    update();
}

void EditorObjectTextItem::setOutlineOnly(bool only)
{
    mOutlineOnly = only;
    // The shadow silhouette is filled inside the outline only when this flag is off, so the cached
    // shadow no longer fits.
    invalidateShadow();
    update();
}

void EditorObjectTextItem::setOutlineBrush(const CoBrush &brush)
{
    mOutlineBrush = brush;
    update();
}

void EditorObjectTextItem::setOutlineWidth(int width)
{
    width = std::max(width, 1);
    if (width == mOutlineWidth)
        return;
    prepareGeometryChange();
    mOutlineWidth = width;
    update();
}

void EditorObjectTextItem::setDropShadowAngle(int degrees)
{
    if (degrees == mDropShadowAngle)
        return;
    mDropShadowAngle = degrees;
    updateShadow();
    update();
}

void EditorObjectTextItem::setDropShadowLength(int percent)
{
    if (percent == mDropShadowLength)
        return;
    mDropShadowLength = percent;
    updateShadow();
    update();
}

void EditorObjectTextItem::setDropShadowRadius(int percent)
{
    if (percent == mDropShadowRadius)
        return;
    mDropShadowRadius = percent;
    updateShadow();
    update();
}

void EditorObjectTextItem::setDropShadowColor(const QColor &color)
{
    if (color == mDropShadowColor)
        return;
    mDropShadowColor = color;
    // A colour affects neither offset nor radius, so the shadow is only marked for redrawing and
    // not recomputed.
    invalidateShadow();
    update();
}

void EditorObjectTextItem::setOuterShadowLength(int percent)
{
    if (percent == mOuterShadowLength)
        return;
    mOuterShadowLength = percent;
    updateShadow();
    update();
}

void EditorObjectTextItem::setOuterShadowRadius(int percent)
{
    if (percent == mOuterShadowRadius)
        return;
    mOuterShadowRadius = percent;
    updateShadow();
    update();
}

void EditorObjectTextItem::setOuterShadowColor(const QColor &color)
{
    if (color == mOuterShadowColor)
        return;
    mOuterShadowColor = color;
    invalidateShadow();
    update();
}

void EditorObjectTextItem::setTextHeight(double height)
{
    // Not a number reads as too small; beyond the geometry a state may hold is too large.
    height = height >= 1 ? std::min(height, kMaxStateCoordinate) : 1.0;
    // The former height is needed for the scale factor: going from 30 to 60 passes 2, which
    // doubles a free rectangle although the layout is the same. With kept proportions the factor
    // is ignored, as the natural size already follows mTextHeight.
    const double old = mTextHeight;
    mTextHeight = height;
    updateSize(true, false, height / std::max(1.0, old));
    update();
}

void EditorObjectTextItem::setKeepAspectRatio(bool keep)
{
    if (keep == mKeepAspectRatio)
        return;
    mKeepAspectRatio = keep;
    // Switching on snaps the rectangle to the natural proportions at the current text height.
    // Switching off leaves the rectangle alone.
    if (keep && !distortionEnabled())
        updateSize(false, false, 1);
    update();
}

bool EditorObjectTextItem::checkKeepAspectRatio() const
{
    return mKeepAspectRatio && !distortionEnabled();
}

// ---- tags and title ----

QStringList EditorObjectTextItem::convertToLines(const QString &text) const
{
    // Text between matches is copied as it stands and a tag missing from the map keeps its
    // brackets. With ISO mapped to "200", "A [ISO] [X]" becomes "A 200 [X]". Inserted values are
    // not searched for further tags.
    QString expanded;
    int from = 0;
    QRegularExpressionMatchIterator it = textTagPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        expanded += text.midRef(from, match.capturedStart(0) - from);
        const auto mapped = mExifTagMap.constFind(match.captured(2));
        expanded += mapped != mExifTagMap.constEnd() ? *mapped : match.captured(0);
        from = match.capturedEnd(0);
    }
    expanded += text.midRef(from);
    // Splitting comes after expansion, so a line break inside a tag's value starts a new line.
    // Empty parts are kept because blank lines take up height.
    return expanded.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

void EditorObjectTextItem::updateTitleText()
{
    // The title comes from the raw text, tags unexpanded. Leading white space is dropped, each
    // later run becomes one space, and the result stops at 30 characters: "  Hi \n there" gives
    // "Hi there".
    QString title;
    bool blank = false;
    for (const QChar c : qAsConst(mText)) {
        if (c.isSpace()) {
            // The space is only remembered here and written once another character follows, which
            // is what merges a run of white space into one.
            blank = !title.isEmpty();
            continue;
        }
        if (blank) {
            title += QLatin1Char(' ');
            blank = false;
            if (title.size() > 29)
                break;
        }
        title += c;
        if (title.size() > 29)
            break;
    }
    // White space at the very end still leaves one space, so "Hi " and "Hi" are different titles.
    if (blank && title.size() <= 29)
        title += QLatin1Char(' ');
    if (title == mTitleText)
        return;
    mTitleText = title;
    Q_EMIT titleTextChanged();
}

// ---- layout and size ----

double EditorObjectTextItem::_lineFactor() const
{
    // Three lines at spacing 50 give 2 * 0.5 + 3 = 4. With the spacing held to -50..50 the result
    // is never below 1, so it can serve as a divisor.
    const int m = std::max(int(mLines.size()), 1);
    return (m - 1) * mLineSpacing / 100.0 + m;
}

// Measures every line first, then places the lines in a box starting at (0, 0), and last applies
// warp and perspective. The layout size is that of the undistorted text, so distortion changes the
// paths but not the natural size.
void EditorObjectTextItem::updatePath()
{
    QFont font = CoFix::fixFontStretch(QFont(mFontFamily));
    font.setWeight(mBold ? 75 : 50);
    font.setItalic(mItalic);
    // The fixed pixel size keeps the layout independent of the text height, so resizing the object
    // never changes line metrics.
    font.setPixelSize(kLayoutPixelSize);
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + mLetterSpacing);
    const QFontMetricsF metrics(font);
    const double F = metrics.height();
    // The distance between baselines: a font height of 120 with spacing 50 gives 180.
    const double D = F + F * mLineSpacing / 100;

    const bool centre = mAlignment & Qt::AlignHCenter;
    const bool right = !centre && (mAlignment & Qt::AlignRight);
    const int n = mLines.size();
    QVector<QPainterPath> glyphs(n);
    QVector<QPainterPath> bars(n);
    QVector<double> left(n);
    QVector<double> extent(n);
    QRectF firstBox;
    QRectF lastBox;
    double minLeft = 0;
    double minGap = 0;
    double maxExtent = 0;
    for (int i = 0; i < n; ++i) {
        const QString &line = mLines.at(i);
        QPainterPath measure;
        double w;
        if (line.trimmed().isEmpty()) {
            // Blank lines keep the height of a letter and paint nothing.
            measure.addText(0, 0, font, QStringLiteral("A"));
            w = metrics.horizontalAdvance(QStringLiteral("A"));
        } else {
            glyphs[i].addText(0, 0, font, line);
            measure = glyphs[i];
            w = metrics.horizontalAdvance(line);
            const double barHeight = metrics.lineWidth();
            if (mUnderline)
                bars[i].addRect(QRectF(0, metrics.underlinePos() + 0.5, w, barHeight));
            if (mStrikeThrough)
                bars[i].addRect(QRectF(0, -metrics.strikeOutPos(), w, barHeight));
        }
        // The bars belong to the box, so an underline that reaches below the letters is not cut
        // off and counts towards the height.
        const QRectF b = measure.boundingRect() | bars[i].boundingRect();
        const double l = b.x();
        // The space between the right edge of the ink and the end of the advance. It is negative
        // when a glyph, such as an italic one, leans past its advance.
        const double g = w - (b.x() + b.width());
        // Left-aligned lines are measured from the pen origin to the right ink edge, right-aligned
        // ones from the left ink edge to the end of the advance, and centred ones by ink alone.
        const double e = centre ? b.width() : right ? b.width() + g : b.width() + l;
        left[i] = l;
        extent[i] = e;
        minLeft = i == 0 ? l : std::min(minLeft, l);
        minGap = i == 0 ? g : std::min(minGap, g);
        maxExtent = i == 0 ? e : std::max(maxExtent, e);
        if (i == 0)
            firstBox = b;
        lastBox = b;
    }
    // From the ink top of the first line to the ink bottom of the last. Three lines with baselines
    // 120 apart, a top at -90 and a bottom at 10 give 240 + 10 + 90 = 340.
    const double layoutHeight = (n - 1) * D + (lastBox.y() + lastBox.height()) - firstBox.y();
    // Left-aligned lines with offsets 4 and 2 and ink widths 100 and 80 have extents 104 and 82,
    // so the width is 104 - 2 = 102. Their ink then starts at 2 and 0, which keeps the pen origins
    // in one column.
    const double layoutWidth = centre ? maxExtent : right ? maxExtent - minGap : maxExtent - minLeft;
    mLayoutSize = QSizeF(layoutWidth, layoutHeight);

    const double k = _lineFactor();
    // Equals the baseline distances plus one font height, the height the text would have if its
    // ink filled the line boxes.
    mNominalHeight = k * F;
    // Without ink there is nothing to measure the line height against.
    mHeightRatio = _hasInk() ? F / (layoutHeight / k) : 1;

    QPainterPath text;
    QPainterPath decoration;
    // With the winding rule, overlapping glyphs, as tight letter spacing makes them, stay solid
    // instead of cutting holes into each other.
    text.setFillRule(Qt::WindingFill);
    decoration.setFillRule(Qt::WindingFill);
    // Puts the ink top of the first line at 0. Later baselines follow at steps of D.
    double y = -firstBox.y();
    for (int i = 0; i < n; ++i) {
        const double x = centre ? (layoutWidth - extent[i]) / 2 - left[i]
            : right             ? (minGap + layoutWidth) - extent[i] - left[i]
                                : -minLeft;
        if (!glyphs[i].isEmpty())
            text.addPath(glyphs[i].translated(x, y));
        if (!bars[i].isEmpty())
            decoration.addPath(bars[i].translated(x, y));
        y += D;
    }

    const QRectF R(0, 0, layoutWidth, layoutHeight);
    const bool barsOn = _barsOn();
    if (distortion()->hasTextWarp() && _hasInk()) {
        text = distortion()->warpText(text, R, kLayoutPixelSize);
        // B must cover the warped text and the warped bars before either is fitted. Both are then
        // fitted from the same box, so the bars keep their place relative to the letters.
        QRectF B = text.boundingRect();
        if (barsOn) {
            decoration = distortion()->warpText(decoration, R, kLayoutPixelSize);
            B |= decoration.boundingRect();
            decoration = EditorObjectDistortion::warpFitPath(B, R, decoration);
        }
        text = EditorObjectDistortion::warpFitPath(B, R, text);
    }
    if (hasPerspectiveTransform() && _hasInk()) {
        const QTransform T = perspectiveTransform(R);
        // Mapping every element, control points included, keeps the element count and the curve
        // types. Curves are therefore only approximated under perspective.
        auto mapElements = [&T](QPainterPath &path) {
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPointF p = T.map(QPointF(path.elementAt(i)));
                path.setElementPositionAt(i, p.x(), p.y());
            }
        };
        mapElements(text);
        if (barsOn)
            mapElements(decoration);
        mDrawRect = T.mapRect(R);
    } else {
        mDrawRect = R;
    }
    mTextPath = text;
    mDecorationPath = barsOn ? decoration : QPainterPath();
    // The pieces were cut from the old path. Margins from _pieceMargin are never negative, so -1
    // matches none and forces a new cut.
    mPieces.clear();
    mPiecesMargin = -1;
    invalidateShadow();
}

// resize lets a free rectangle follow the layout, checkAspect allows the kept proportions to be
// given up, and scale is an extra factor for a changed text height. With kept proportions the
// rectangle is set from the natural size whatever resize says.
void EditorObjectTextItem::updateSize(bool resize, bool checkAspect, double scale)
{
    // Must be read before updatePath overwrites it, as the free rectangle is scaled by new size
    // over old.
    const QSizeF old = mLayoutSize;
    updatePath();
    const double lw = mLayoutSize.width();
    const double lh = mLayoutSize.height();
    if (_hasInk()) {
        // The height of the ink at the current text height. One line at text height 30, with a
        // font height of 120 and an ink box of 180 by 90, gives 30 * 90 / 120 = 22.5 and a width
        // of 45.
        mNaturalHeight = _lineFactor() * mTextHeight;
        if (mNominalHeight > 0)
            mNaturalHeight *= lh / mNominalHeight;
        mNaturalWidth = mNaturalHeight * lw / lh;
    } else {
        mNaturalWidth = mNaturalHeight = 0;
    }

    if (checkKeepAspectRatio()) {
        // Nothing to be the size of: the rectangle stays as it was.
        if (!_hasInk())
            return;
        const QRectF r = rect();
        if (checkAspect && r.height() != 0) {
            const double a = r.width() / r.height();
            const double b = mNaturalWidth / mNaturalHeight;
            // A rectangle of 200 by 100 against natural proportions of 1.5 is off by a third, so
            // the proportions are released and the rectangle survives. Below a tenth it snaps to
            // the natural size instead.
            if (std::abs(1 - std::abs(a) / std::abs(b)) >= 0.1) {
                mKeepAspectRatio = false;
                return;
            }
        }
        // A negative width or height marks a mirrored object, and the sign has to survive the new
        // size.
        const double w = r.width() < 0 ? -mNaturalWidth : mNaturalWidth;
        const double h = r.height() < 0 ? -mNaturalHeight : mNaturalHeight;
        setRectByAnchor(QRectF(-w / 2, -h / 2, w, h));
        return;
    }
    if (!resize)
        return;
    if (sameLength(lw, old.width()) && sameLength(lh, old.height()) && scale == 1)
        return;
    // No old ink box to scale from, or no new one to scale to.
    if (!(old.width() > 0) || !(old.height() > 0) || !_hasInk())
        return;
    const QRectF r = rect();
    // Layout width 180 growing to 200 turns a rectangle width of 90 into 100. The sign of the old
    // width carries over, so mirroring is kept.
    const double w = lw * scale * r.width() / old.width();
    const double h = lh * scale * r.height() / old.height();
    setRectByAnchor(QRectF(-w / 2, -h / 2, w, h));
}

void EditorObjectTextItem::updateTextHeightFromRect()
{
    // Without ink the rectangle says nothing of the text height, which is kept for
    // the next text.
    if (!_hasInk())
        return;
    // The inverse of the natural height in updateSize: a height of 22.5 with one line and a ratio
    // of 120 / 90 gives 30 again. Both formulas must change together, or the text height drifts
    // with each resize.
    const double h = std::abs(rect().height());
    double height = h / _lineFactor();
    if (mHeightRatio > 0)
        height *= mHeightRatio;
    mTextHeight = height;
    Q_EMIT textHeightChanged(mTextHeight);
}

void EditorObjectTextItem::updateShadow()
{
    const double t = mTextHeight;
    const double length = mDropShadowLength * 0.4 * t / 100;
    // Taking off the object's angle turns the offset against the object's rotation. Unrotated, the
    // default angle 45 gives equal x and y parts; at text height 100 and length 25 the length is
    // 10 and each part about 7.07.
    const double phi = qDegreesToRadians(double(90 - mDropShadowAngle - angle()));
    const QRectF r = rect();
    // On a mirrored axis the offset changes sign along with the rectangle.
    const double sx = r.width() < 0 ? -1 : 1;
    const double sy = r.height() < 0 ? -1 : 1;
    setShadowOffset(DropShadow, QPointF(length * std::cos(phi) * sx, length * std::sin(phi) * sy));
    setShadowRadius(DropShadow, mDropShadowRadius * 0.4 * t / 100);
    setShadowLength(OuterShadow, mOuterShadowLength * 0.3 * t / 100);
    setShadowRadius(OuterShadow, mOuterShadowRadius * 0.4 * t / 100);
}

// ---- painting ----

QTransform EditorObjectTextItem::_layoutMapping(const QRectF &rect, bool uniform, double *sx, double *sy) const
{
    // Callers check _hasInk first, since both sizes are divisors below.
    const double lw = mLayoutSize.width();
    const double lh = mLayoutSize.height();
    *sx = std::max(1.0, rect.width()) / lw;
    *sy = std::max(1.0, rect.height()) / lh;
    if (uniform)
        *sx = *sy;
    QTransform m;
    // Qt applies the last call first: the layout centre moves to the origin, is scaled, then moves
    // to the rectangle's centre. A 200 by 100 layout in a 100 by 50 rectangle at the origin sends
    // the corner (200, 100) to (100, 50).
    m.translate(rect.center().x(), rect.center().y());
    m.scale(*sx, *sy);
    m.translate(-lw / 2, -lh / 2);
    return m;
}

QBrush EditorObjectTextItem::_fillBrush(CoBrush &brush, const QTransform &correction)
{
    return EditorObjectFill::brush(brush, rect().normalized().size(), referenceSize(), correction);
}

// Qt's rasterizer slows down sharply on one outline of thousands of curves (its cell
// pool overflows and the work is split into bands again and again): a paragraph took
// ten times as long as its words one by one. Glyphs closer than the margin share a
// piece, so pieces never meet, not even by their strokes or antialiased edges, and
// painting them one at a time in Source mode paints what the whole path paints.
const QVector<QPainterPath> &EditorObjectTextItem::_pieces(double margin) const
{
    // Comparing doubles exactly works because _pieceMargin returns powers of two, so nearby zoom
    // levels give the identical value.
    if (margin == mPiecesMargin)
        return mPieces;
    mPiecesMargin = margin;
    mPieces.clear();
    // Runs parallel to mPieces, so each append, merge and removal has to be done on both.
    QVector<QRectF> bounds;
    QPainterPath contour;
    auto place = [&](const QPainterPath &path) {
        const QRectF b = path.boundingRect();
        // The counter of a letter lies inside the box of its outer contour, so both end up in one
        // piece and the hole survives the fill.
        const QRectF reach = b.adjusted(-margin, -margin, margin, margin);
        int into = -1;
        for (int i = 0; i < mPieces.size(); ++i) {
            if (!reach.intersects(bounds.at(i)))
                continue;
            if (into < 0) {
                into = i;
                continue;
            }
            // The contour joins two pieces: they become one.
            mPieces[into].addPath(mPieces.at(i));
            bounds[into] |= bounds.at(i);
            mPieces.removeAt(i);
            bounds.removeAt(i);
            // The removal moved the next piece into this slot, so the index steps back to test it
            // too. into stays valid, as it is always below i.
            --i;
        }
        if (into < 0) {
            mPieces.append(path);
            bounds.append(b);
        } else {
            mPieces[into].addPath(path);
            bounds[into] |= b;
        }
    };
    for (int i = 0; i < mTextPath.elementCount(); ++i) {
        const QPainterPath::Element e = mTextPath.elementAt(i);
        if (e.isMoveTo()) {
            // A contour of a lone move paints nothing and is dropped.
            if (contour.elementCount() > 1)
                place(contour);
            contour = QPainterPath();
            // A piece starts as a copy of its first contour, so the fill rule of the whole text
            // must be set here.
            contour.setFillRule(Qt::WindingFill);
            contour.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            contour.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < mTextPath.elementCount()) {
            contour.cubicTo(QPointF(e), QPointF(mTextPath.elementAt(i + 1)), QPointF(mTextPath.elementAt(i + 2)));
            // A cubic curve takes three elements, the first control point and two more, so the
            // loop skips the two already read.
            i += 2;
        }
    }
    // The last contour has no move after it to trigger its placing.
    if (contour.elementCount() > 1)
        place(contour);
    return mPieces;
}

double EditorObjectTextItem::_pieceMargin(
    const QPainter *painter, const QTransform &mapping, double strokeWidth) const
{
    // Two device pixels between pieces keep their antialiased edges apart; the margin
    // is rounded up to a power of two so that zooming rarely cuts the text anew. 0
    // when the mapping or the painter flattens everything: no pieces then.
    const QTransform device = mapping * painter->transform();
    // The square root of the determinant is the mean linear scale, which also serves mappings that
    // stretch x and y differently.
    const double scale = std::sqrt(std::abs(device.determinant()));
    const double layoutScale = std::sqrt(std::abs(mapping.determinant()));
    if (!(scale > 0) || !(layoutScale > 0) || !std::isfinite(scale) || !std::isfinite(layoutScale))
        return 0;
    // Both terms are in layout units. At device scale 0.5 and a pen of 8 under a layout scale of
    // 0.25, 2 / 0.5 + 8 / 0.25 = 36, which the next line rounds up to 64. The lower limit there
    // keeps the logarithm finite at extreme zoom.
    const double wanted = 2 / scale + strokeWidth / layoutScale;
    return std::exp2(std::ceil(std::log2(std::max(wanted, 1e-3))));
}

void EditorObjectTextItem::_drawText(QPainter *painter, const QTransform &mapping, double strokeWidth) const
{
    const double margin = _pieceMargin(painter, mapping, strokeWidth);
    if (!(margin > 0)) {
        painter->drawPath(mapping.map(mTextPath));
        return;
    }
    // The reference points into the cache, so nothing in this loop may ask for pieces with another
    // margin.
    for (const QPainterPath &piece : _pieces(margin))
        painter->drawPath(mapping.map(piece));
}

void EditorObjectTextItem::onPaint(QPainter *painter, const QRectF &content, const QRectF &)
{
    if (!_hasInk())
        return;
    const QRectF r = rect();
    const double mx = r.width() < 0 ? -1 : 1;
    const double my = r.height() < 0 ? -1 : 1;
    const bool bars = _barsOn();
    // Text and bars overlap. In Source mode a translucent fill keeps one opacity there instead of
    // building up.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    double sx;
    double sy;
    if (!mOutlineEnabled) {
        const QTransform m = _layoutMapping(content, false, &sx, &sy);
        // Without a stroke the painter itself can be scaled and the cached path drawn in layout
        // units, as no pen gets distorted.
        painter->setTransform(m, true);
        painter->setPen(Qt::NoPen);
        if (mTextGradient.enabled()) {
            painter->setBrush(mTextGradient.createBrush(mDrawRect));
        } else {
            // Cancels the painter's scale for the brush, so its pattern is laid out in object
            // units from the middle of the text and mirrors with the rectangle.
            QTransform correction;
            correction.translate(mLayoutSize.width() / 2, mLayoutSize.height() / 2);
            correction.scale(mx, my);
            correction.scale(1 / sx, 1 / sy);
            painter->setBrush(_fillBrush(mTextBrush, correction));
        }
        _drawText(painter, QTransform(), 0);
        if (bars)
            painter->drawPath(mDecorationPath);
    } else {
        // Here the path is mapped and not the painter, so the pen keeps its width in object units
        // even when x and y are stretched differently.
        const QTransform m = _layoutMapping(content, checkKeepAspectRatio(), &sx, &sy);
        const QPainterPath decoration = bars ? mapTextPath(m, mDecorationPath) : QPainterPath();
        const QRectF drawRect = m.mapRect(mDrawRect);
        QTransform centred;
        centred.translate(content.center().x(), content.center().y());
        centred.scale(mx, my);
        QPen pen(_fillBrush(mOutlineBrush, centred), outlinePenWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // While the user types or drags, the outline goes without antialiasing: its round
        // joins cost most of a repaint. The smooth outline follows when fast mode ends.
        const bool smooth = painter->testRenderHint(QPainter::Antialiasing);
        if (fastMode())
            painter->setRenderHint(QPainter::Antialiasing, false);
        _drawText(painter, m, pen.widthF());
        // Restored before the bars and the fill, which use the caller's antialiasing even in fast
        // mode.
        painter->setRenderHint(QPainter::Antialiasing, smooth);
        if (bars)
            painter->drawPath(decoration);
        if (!mOutlineOnly) {
            // Drawn over the stroke in Source mode: the fill replaces the inner half of
            // the outline rather than blending with it.
            painter->setPen(Qt::NoPen);
            painter->setBrush(mTextGradient.enabled() ? mTextGradient.createBrush(drawRect)
                                                      : _fillBrush(mTextBrush, centred));
            _drawText(painter, m, 0);
            if (bars)
                painter->drawPath(decoration);
        }
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectTextItem::onPaintShadow(QPainter *painter, const QRectF &rect)
{
    QColor color;
    double extra = 0;
    switch (shadowMode()) {
    case DropShadow:
        color = mDropShadowColor;
        break;
    case OuterShadow:
        color = mOuterShadowColor;
        // Half of a pen lies outside the contour, so a shadow length of 7.5 needs 15 more pen
        // width to reach 7.5 further out.
        extra = 2 * shadowLength(OuterShadow);
        break;
    default:
        return;
    }
    if (!_hasInk())
        return;
    const bool bars = _barsOn();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    double sx;
    double sy;
    if (mOutlineEnabled) {
        const QTransform m = _layoutMapping(rect, checkKeepAspectRatio(), &sx, &sy);
        const QPainterPath decoration = bars ? mapTextPath(m, mDecorationPath) : QPainterPath();
        // The shadow's pen contains the outline's own width, so the spread starts at the outer
        // edge of the outline and not at the glyph contour.
        const double width = extra + outlinePenWidth();
        painter->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        _drawText(painter, m, width);
        if (bars)
            painter->drawPath(decoration);
        // An outline-only text casts a hollow shadow, like the picture it belongs to.
        if (!mOutlineOnly) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            _drawText(painter, m, 0);
            if (bars)
                painter->drawPath(decoration);
        }
    } else {
        painter->setTransform(_layoutMapping(rect, false, &sx, &sy), true);
        if (shadowMode() == OuterShadow && extra > 0) {
            // This pen is scaled by the painter, so its width is divided by the larger scale. With
            // scales 0.5 and 0.25 an extra of 15 becomes 30, which paints as 15 across one axis
            // and 7.5 across the other, never wider than wanted.
            const double width = extra / std::max(sx, sy);
            painter->setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            _drawText(painter, QTransform(), width);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        _drawText(painter, QTransform(), 0);
        if (bars)
            painter->drawPath(mDecorationPath);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
