#include "CoIconButton.h"

#include "CoFocusMark.h"
#include "CoResource.h"
#include "CoTipPlacement.h"

#include <QEvent>
#include <QHelpEvent>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace {

const char *const kSuffixes[8] = {"_nor", "_hov", "_pre", "_dis", "_sel", "_sel_hov", "_sel_pre", "_sel_dis"};
const char *const kColorKeys[8] = {"ICO_NOR_COLOR",     "ICO_HOV_COLOR",     "ICO_PRE_COLOR",     "ICO_DIS_COLOR",
                                   "ICO_SEL_COLOR",     "ICO_SEL_HOV_COLOR", "ICO_SEL_PRE_COLOR", "ICO_SEL_DIS_COLOR"};
const QRgb kMagenta = 0xFFFF00FF;

QSize imageFileSize(const QString &path)
{
    return QImageReader(path).size();
}

QImage argbImage(const QString &path)
{
    QImage image(path);
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

QString unescapeAmpersands(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

} // namespace

// ------------------------------------------------------------------ colour sets

void _COLORSET_WRAPER::load(const QString &name, const CoLanguage::LangMap &map)
{
    for (int i = 0; i < 8; ++i) {
        mColors[i] = kMagenta;
        QString key = QLatin1String(kColorKeys[i]);
        if (!name.isEmpty())
            key = name + QLatin1Char('_') + key;
        const QString value = map.value(key);
        if (i >= 5 && value.isEmpty()) {
            mColors[i] = mColors[i - 4];
            continue;
        }
        // A faulty theme shows visibly: unreadable or translucent colours stay magenta.
        const QColor color(value);
        if (color.isValid() && color.alpha() == 255)
            mColors[i] = color.rgba();
    }
}

_COLORSETS &_COLORSETS::instance()
{
    static _COLORSETS sets;
    return sets;
}

_COLORSETS::~_COLORSETS()
{
    clear();
}

void _COLORSETS::clear()
{
    qDeleteAll(mSets);
    mSets.clear();
}

void _COLORSETS::init(const QString &path)
{
    clear();
    mMap.load(path, false);
    mMap.processComment();
    mMap.processPlatformTag();
    mMap.processDefinedValue();
}

const _COLORSET_WRAPER *_COLORSETS::colorset(const QString &name)
{
    auto it = mSets.constFind(name);
    if (it != mSets.constEnd())
        return *it;
    auto *set = new _COLORSET_WRAPER;
    set->load(name, mMap);
    mSets.insert(name, set);
    return set;
}

// ------------------------------------------------------------------ the button

CoIconButton::CoIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    _init();
}

CoIconButton::CoIconButton(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
{
    _init();
    setIconName(iconName);
}

void CoIconButton::_init()
{
    QAbstractButton::setIconSize(QSize(0, 0));
    setAttribute(Qt::WA_Hover);
    mThemeFolder = CoResource::themePath(QString());
}

void CoIconButton::setThemeDefPath(const QString &file)
{
    _COLORSETS::instance().init(file);
}

void CoIconButton::_resetImages()
{
    mGlyph = QImage();
    mSelectedGlyph = QImage();
    for (int i = 0; i < 8; ++i) {
        mPixmaps[i] = QPixmap();
        mPending[i].clear();
    }
}

QString CoIconButton::_folderFile(const QString &file) const
{
    return CoResource::path(mIconPath) + QLatin1Char('/') + file;
}

void CoIconButton::setIconName(const QString &name)
{
    mIconName = name;
    _resetImages();
    const QString glyphFile = name + QLatin1String("_ico.png");
    const QString selectedFile = name + QLatin1String("_sel.png");
    const QString normalFile = name + QLatin1String("_nor.png");

    // Only sizes are read here; images are decoded state by state when painted.
    if (!mIconPath.isEmpty()) {
        mIconSize = imageFileSize(_folderFile(glyphFile));
        mGlyphMode = mIconSize.isValid();
        if (mGlyphMode) {
            mGlyph = argbImage(CoResource::fixPathByDpi(_folderFile(glyphFile)));
            mSelectedGlyph = argbImage(CoResource::fixPathByDpi(_folderFile(selectedFile)));
            for (int i = 0; i < 8; ++i)
                mPending[i] = QLatin1String(kSuffixes[i]);
        } else {
            mIconSize = imageFileSize(_folderFile(normalFile));
            if (!mIconSize.isValid())
                mIconSize = QSize(0, 0);
            for (int i = 0; i < 8; ++i)
                mPending[i] = CoResource::fixPathByDpi(_folderFile(name + QLatin1String(kSuffixes[i]) + ".png"));
        }
    } else {
        mIconSize = imageFileSize(CoResource::themePath1x(glyphFile));
        mGlyphMode = mIconSize.isValid();
        if (mGlyphMode) {
            QString theme;
            mGlyph = argbImage(CoResource::themePath(glyphFile, &theme));
            mSelectedGlyph = argbImage(CoResource::themePath(theme, selectedFile));
            for (int i = 0; i < 8; ++i)
                mPending[i] = QLatin1String(kSuffixes[i]);
        } else {
            mIconSize = imageFileSize(CoResource::themePath1x(normalFile));
            if (!mIconSize.isValid())
                mIconSize = QSize(0, 0);
            QString theme;
            mPending[0] = CoResource::themePath(normalFile, &theme);
            for (int i = 1; i < 8; ++i)
                mPending[i] = CoResource::themePath(theme, name + QLatin1String(kSuffixes[i]) + ".png");
        }
    }
    _relayout();
}

void CoIconButton::setIconPath(const QString &folder)
{
    mIconPath = folder;
    if (!mIconName.isEmpty())
        setIconName(mIconName);
}

void CoIconButton::setIconPixmap(const QPixmap &normal, const QPixmap &disabled, const QSize &size)
{
    mIconName.clear();
    _resetImages();
    mPixmaps[0] = normal;
    mPixmaps[3] = disabled;
    mPixmaps[7] = disabled;
    mIconSize = size.isValid() ? size : normal.size();
    _relayout();
}

void CoIconButton::setIconModeBox()
{
    setIconColorSet(QStringLiteral("BOX"));
}

void CoIconButton::setIconModeTab()
{
    setIconColorSet(QStringLiteral("TAB"));
}

void CoIconButton::setIconModeApply()
{
    setIconColorSet(QStringLiteral("APPLY"));
}

void CoIconButton::setIconColorSet(const QString &name)
{
    // Sets tint glyphs only; callers choose one after loading the icon.
    if (mGlyphMode)
        mColorSet = name;
}

void CoIconButton::setIconModeExtra(IconModeExtra extra)
{
    if (extra >= 0 && extra < 3)
        mExtra[extra] = true;
}

void CoIconButton::setIconColorNor(const QColor &color)
{
    mCustomColors[0] = color;
    mCustomColorsUsed = true;
}

void CoIconButton::setIconColorHov(const QColor &color)
{
    mCustomColors[1] = color;
    mCustomColorsUsed = true;
}

void CoIconButton::setIconColorPre(const QColor &color)
{
    mCustomColors[2] = color;
    mCustomColorsUsed = true;
}

void CoIconButton::setIconColorDis(const QColor &color)
{
    mCustomColors[3] = color;
    mCustomColorsUsed = true;
}

void CoIconButton::setText(const QString &text)
{
    QAbstractButton::setText(text);
    _relayout();
}

void CoIconButton::setToolTip(const QString &tip)
{
    QAbstractButton::setToolTip(unescapeAmpersands(tip));
}

void CoIconButton::setSpacing(int spacing)
{
    mSpacing = spacing;
    _relayout();
}

void CoIconButton::setTextMaxLines(int lines)
{
    mTextMaxLines = lines;
    _relayout();
}

void CoIconButton::setStretch(StretchMode stretch)
{
    mStretch = stretch < 0 ? stretchAuto : stretch;
    _relayout();
}

void CoIconButton::setIconPosition(IconPosition position)
{
    mIconPosition = position < 0 ? iconLeft : position;
    _relayout();
}

void CoIconButton::setTextElideMode(Qt::TextElideMode mode)
{
    mElideMode = mode;
    update();
}

void CoIconButton::updateSize()
{
    _relayout();
}

void CoIconButton::_relayout()
{
    adjustSize();
    updateGeometry();
    update();
}

QPixmap CoIconButton::pixmapOfIndex(int i)
{
    if (i < 0 || i >= 8)
        return QPixmap();
    if (mPending[i].isEmpty())
        return mPixmaps[i];
    const QString marker = mPending[i];
    mPending[i].clear();
    if (!mGlyphMode) {
        mPixmaps[i] = QPixmap(marker);
        return mPixmaps[i];
    }
    if (mGlyph.isNull())
        return mPixmaps[i];

    const _COLORSET_WRAPER *set = _COLORSETS::instance().colorset(mColorSet);
    const int c = mExtra[extraSelectedUsesNormalColor] ? i % 4 : i;
    const int k = (c < 4 && mExtra[extraNormalUsesSelectedColor]) ? c + 4 : c;
    const QColor color = mCustomColorsUsed && mCustomColors[k].isValid() ? mCustomColors[k] : QColor(set->color(k));

    QImage image = (i >= 4 && !mSelectedGlyph.isNull()) ? mSelectedGlyph : mGlyph;
    image.detach();
    const QRgb rgb = color.rgb() & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb alpha = line[x] & 0xFF000000;
            if (alpha)
                line[x] = alpha | rgb;
        }
    }
    mPixmaps[i] = QPixmap::fromImage(image);
    return mPixmaps[i];
}

int CoIconButton::fixPixmapIndex(int index)
{
    if (!pixmapOfIndex(index).isNull())
        return index;
    if (index < 4)
        return 0;
    if (!pixmapOfIndex(4).isNull())
        return 4;
    if (!pixmapOfIndex(index - 4).isNull())
        return index - 4;
    return 0;
}

int CoIconButton::_stateIndex(const QStyleOptionButton &option) const
{
    int index = isChecked() ? 4 : 0;
    if (!isEnabled())
        index += 3;
    else if (isDown())
        index += mExtra[extraNoHoverPressed] ? 0 : 2;
    else if (option.state & QStyle::State_MouseOver)
        index += mExtra[extraNoHoverPressed] ? 0 : 1;
    return index;
}

QSize CoIconButton::calculateBoxSize(QSize &textSize) const
{
    const bool noIcon = mIconSize.width() <= 0 || mIconSize.height() <= 0;
    const QString caption = text();
    if (caption.isNull() || mTextMaxLines <= 0) {
        textSize = QSize(0, 0);
        return mIconSize;
    }
    const QFontMetrics fm = fontMetrics();
    const int lineHeight = qMax(fm.boundingRect(caption).height(), fm.height());
    const int average = fm.averageCharWidth();
    const int width = fm.horizontalAdvance(caption);
    const int lines = mTextMaxLines;
    const int textHeight = lines * lineHeight;

    if (mIconPosition == iconLeft || mIconPosition == iconRight) {
        const int textWidth = width / lines + (lines > 1 ? average : 0);
        textSize = QSize(textWidth, textHeight);
        if (noIcon)
            return textSize;
        const int gap = mSpacing >= 0 ? mSpacing : average;
        return QSize(mIconSize.width() + gap + textWidth, qMax(mIconSize.height(), textHeight));
    }
    if (noIcon) {
        textSize = QSize(width, textHeight);
        return textSize;
    }
    textSize = QSize(mIconSize.width(), textHeight);
    const int gap = mSpacing >= 0 ? mSpacing : lineHeight / 2;
    return QSize(mIconSize.width(), mIconSize.height() + gap + textHeight);
}

QStyleOptionButton CoIconButton::_option() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::Flat;
    option.text.clear();
    option.iconSize = QSize(0, 0);
    return option;
}

QSize CoIconButton::sizeHint() const
{
    ensurePolished();
    QSize textSize;
    const QSize content = calculateBoxSize(textSize);
    QStyleOptionButton option = _option();
    option.rect = QRect(QPoint(0, 0), content);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize CoIconButton::minimumSizeHint() const
{
    QSize hint = sizeHint();
    QSize textSize;
    const QSize content = calculateBoxSize(textSize);
    const bool horizontal = mIconPosition == iconLeft || mIconPosition == iconRight;
    if (horizontal) {
        int w = hint.width();
        switch (mStretch) {
        case stretchIcon: w = w - content.width() + textSize.width(); break;
        case stretchBoth:
        case stretchIn:
        case stretchOut: w = w - content.width(); break;
        case stretchNone: break;
        case stretchText:
        case stretchAuto:
        default: w = w - content.width() + mIconSize.width(); break;
        }
        hint.setWidth(w);
    } else {
        int h = hint.height();
        switch (mStretch) {
        case stretchText: h = h - content.height() + mIconSize.height(); break;
        case stretchBoth:
        case stretchIn:
        case stretchOut: h = h - content.height(); break;
        case stretchNone: break;
        case stretchIcon:
        case stretchAuto:
        default: h = h - content.height() + textSize.height(); break;
        }
        hint.setHeight(h);
    }
    return QSize(qMax(0, hint.width()), qMax(0, hint.height()));
}

void CoIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOptionButton option = _option();
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (isChecked())
        option.state |= QStyle::State_On;
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (CoFocusMark::isShown(this))
        CoFocusMark::paint(&painter, rect(), this);
    const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);

    QSize textSize;
    const QSize content = calculateBoxSize(textSize);
    const bool horizontal = mIconPosition == iconLeft || mIconPosition == iconRight;
    const bool iconFirst = mIconPosition == iconLeft || mIconPosition == iconTop;
    int iconExtent = horizontal ? mIconSize.width() : mIconSize.height();
    int textExtent = horizontal ? textSize.width() : textSize.height();
    iconExtent = qMax(0, iconExtent);
    const int spare = (horizontal ? r.width() : r.height()) - (horizontal ? content.width() : content.height());
    int before = 0;
    int after = 0;

    auto share = [&]() {
        if (iconExtent <= 0 && textExtent <= 0) {
            iconExtent += spare / 2;
            textExtent += spare / 2;
        } else if (iconExtent <= 0) {
            textExtent += spare;
        } else if (textExtent <= 0) {
            iconExtent += spare;
        } else {
            const int part = iconExtent * spare / (iconExtent + textExtent);
            iconExtent += part;
            textExtent += spare - part;
        }
    };
    switch (mStretch) {
    case stretchIcon: iconExtent += spare; break;
    case stretchText: textExtent += spare; break;
    case stretchBoth: share(); break;
    case stretchIn:
        if (spare < 0)
            share();
        break;
    case stretchOut:
        if (spare < 0) {
            share();
        } else {
            before = spare / 2;
            after = -(spare - spare / 2);
        }
        break;
    case stretchNone: break;
    case stretchAuto:
    default:
        if (horizontal)
            textExtent += spare;
        else
            iconExtent += spare;
        break;
    }
    iconExtent = qMax(0, iconExtent);
    textExtent = qMax(0, textExtent);

    const int a = horizontal ? r.left() : r.top();
    const int b = horizontal ? r.right() : r.bottom();
    int iconStart, iconEnd, textStart, textEnd;
    if (iconFirst) {
        iconStart = a + before;
        iconEnd = a + before + iconExtent - 1;
        textStart = b + after - textExtent + 1;
        textEnd = b + after;
    } else {
        iconStart = b + after - iconExtent + 1;
        iconEnd = b + after;
        textStart = a + before;
        textEnd = a + before + textExtent - 1;
    }
    if (iconExtent <= 0) {
        textStart = a;
        textEnd = b;
    }
    auto along = [&](int start, int end) {
        return horizontal ? QRect(QPoint(start, r.top()), QPoint(end, r.bottom()))
                          : QRect(QPoint(r.left(), start), QPoint(r.right(), end));
    };
    QRect iconRect = along(iconStart, iconEnd);
    const QRect textRect = along(textStart, textEnd);

    if (mIconSize.width() > 0 && mIconSize.height() > 0 && !iconRect.isEmpty()) {
        if (iconRect.width() > mIconSize.width()) {
            iconRect.setLeft(iconRect.left() + (iconRect.width() - mIconSize.width()) / 2);
            iconRect.setWidth(mIconSize.width());
        }
        if (iconRect.height() > mIconSize.height()) {
            iconRect.setTop(iconRect.top() + (iconRect.height() - mIconSize.height()) / 2);
            iconRect.setHeight(mIconSize.height());
        }
        const QPixmap pixmap = pixmapOfIndex(fixPixmapIndex(_stateIndex(option)));
        if (!pixmap.isNull())
            painter.drawPixmap(iconRect, pixmap);
    }

    if (textSize.width() <= 0 || textSize.height() <= 0 || textRect.isEmpty())
        return;
    mTextElided = false;
    const QString caption = text();
    QTextLayout layout(caption, painter.font());
    QTextOption textOption(Qt::AlignCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    QStringList lines;
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < mTextMaxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(textRect.width());
        lines << caption.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (consumed < caption.size()) {
        QString rest = caption.mid(consumed);
        const QFontMetrics fm(painter.font());
        if (lines.size() == mTextMaxLines - 1 && fm.horizontalAdvance(rest) > textRect.width()) {
            rest = fm.elidedText(rest, mElideMode, textRect.width());
            mTextElided = true;
        }
        lines << rest;
    }
    for (QString &line : lines)
        line = line.trimmed();
    option.text = lines.join(QLatin1Char('\n'));
    option.rect = textRect;
    paintText(&painter, &option);
}

void CoIconButton::paintText(QPainter *painter, const QStyleOptionButton *option)
{
    style()->drawControl(QStyle::CE_PushButtonLabel, option, painter, this);
}

bool CoIconButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QString tip = toolTip();
        if (tip.isEmpty() && mTextElided)
            tip = unescapeAmpersands(text());
        if (!tip.isEmpty()) {
            CoTipPlacement::showAbove(this, tip);
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    }
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::StyleChange) {
        const QString folder = CoResource::themePath(QString());
        if (folder != mThemeFolder) {
            mThemeFolder = folder;
            if (!mIconName.isEmpty()) {
                setIconName(mIconName);
                return handled;
            }
        }
        _relayout();
    }
    return handled;
}

CoClickableLabel::CoClickableLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

CoClickableLabel::CoClickableLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void CoClickableLabel::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}
