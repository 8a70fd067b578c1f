/*
 * Paints the cells of a thumbnail view, works out their size and tells which corner badge lies
 * under the mouse. The scale and icon style settle the nominal cell, the text font and the height
 * of the text band, and both the size hint and the painting build on these. For each cell the
 * painting reads one file record and a picture from the model; static rules turn the record into a
 * placeholder, a badge or a line of text. The badge hit test uses the same geometry and conditions
 * as the painting, so the two must change together. While the view scrolls, costly steps such as
 * smooth scaling and the info line are left out.
 */
#include "ImageListItemDelegate.h"

#include "CoResource.h"
#include "CoStringUtil.h"
#include "FS.h"
#include "FileItem.h"
#include "IMGLoadReport.h"
#include "ImageFileModel.h"
#include "MathUtil.h"
#include "ScaledImageHolder.h"
#include "ThumbnailImage.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOutline(96, 96, 96, 255);
const QColor kWhite(255, 255, 255, 255);
const QString kSeparator = QStringLiteral("   ");

// A file that cannot be read gives a null image and no error; paint then falls back to the model's
// thumbnail.
QImage loadImage(const QString &name)
{
    return QImage(CoResource::themePath(name));
}

QPixmap loadPixmap(const QString &name)
{
    return QPixmap(CoResource::themePath(name));
}

// Pixel size divided by the device pixel ratio, rounded.
QSizeF logicalSize(const QPixmap &pixmap)
{
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QSizeF(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

// Text drawn as an outlined path, so that it reads over any picture.
// A picture, still or camera raw (HEIF among them), that no reduced read fits the
// budget of previews.
bool isTooLargeToPreview(const FileItem &item)
{
    return (item.fileType == 0 || item.fileType == 1) && item.thumbnailFlag == ThumbnailImage::StateTooLarge;
}

// A picture, still or camera raw, that gave none.
bool isBroken(const FileItem &item)
{
    return (item.fileType == 0 || item.fileType == 1) && item.thumbnailFlag == ThumbnailImage::StateBroken;
}

// The origin is the left end of the baseline, not a top corner. The stroke is centred on the glyph
// edge and the fill covers its inner half, so an outline of 2 shows 1 unit around the letters;
// filling first would thin them.
void drawOutlinedText(QPainter *painter, const QPointF &origin, const QFont &font, const QString &text,
                      qreal outline)
{
    QPainterPath path;
    path.addText(origin, font, text);
    painter->strokePath(path, QPen(kOutline, outline));
    painter->fillPath(path, kWhite);
}

} // namespace

ImageListItemDelegate::ImageListItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , mBaseFont(QApplication::font())
    , mTextFont(mBaseFont)
    , mScaledImages(new ScaledImageHolder)
{
    const std::pair<const char *, const char *> placeholders[] = {
        {"imageBroken", "viewer_file_img_broken.png"},   {"imageBigPsd", "viewer_file_psd_loading.png"},
        {"imageTooLarge", "viewer_file_img_large.png"},
        {"videoBroken", "viewer_file_mov_broken.png"},   {"videoUnknown", "viewer_file_mov_loading.png"},
        {"videoNone", "viewer_file_mov_audio.png"},      {"audioBroken", "viewer_file_audio_broken.png"},
        {"audioUnknown", "viewer_file_audio.png"},       {"audioNone", "viewer_file_audio.png"},
    };
    // The keys are the strings placeholderKey returns, so a key added there needs an entry here;
    // an unknown key yields a null image.
    for (const auto &entry : placeholders)
        mPlaceholders.insert(QLatin1String(entry.first), loadImage(QLatin1String(entry.second)));
    mGifBadge = loadPixmap(QStringLiteral("viewer_play_gif_nor.png"));
    mVideoBadge = loadPixmap(QStringLiteral("viewer_play_nor.png"));
    mAudioBadge = loadPixmap(QStringLiteral("viewer_play_audio_nor.png"));
    mGpsBadge = loadPixmap(QStringLiteral("viewer_gps_nor.png"));
    mStar = loadPixmap(QStringLiteral("common_metadata_rating_sel.png"));
    mPickedFlag = loadPixmap(QStringLiteral("viewer_flag_state_picked.png"));
    mRejectedFlag = loadPixmap(QStringLiteral("viewer_flag_state_rejected.png"));
    // The size of this one badge serves for all: _badgeRect uses it, and the other badges are
    // scaled into that rectangle.
    mBadgeSize = logicalSize(mGifBadge).toSize();
    mStarSize = logicalSize(mStar);
    // Must come after the fonts are set, since it derives the text font, the text height and the
    // cell size from them.
    setScale(100);
}

ImageListItemDelegate::~ImageListItemDelegate() = default;

// ---------------------------------------------------------------- settings

void ImageListItemDelegate::setScale(int scale)
{
    mScaleFactor = scale / 100.0;
    mCellSize = QSizeF(NominalWidth, NominalHeight) * mScaleFactor;
    // Text shrinks more slowly than the cell: at scale 30 the factor is 0.8, and from scale 50
    // upwards the font keeps its full size.
    const double factor = std::min(mScaleFactor + 0.5, 1.0);
    // Starts again from the base font, so that repeated calls do not shrink the text further and
    // further.
    mTextFont = mBaseFont;
    // pointSizeF is -1 for a font given in pixels, so such a font is scaled by its pixel size
    // instead.
    if (mBaseFont.pointSizeF() > 0)
        mTextFont.setPointSize(std::max(2, int(mBaseFont.pointSizeF() * factor)));
    else
        mTextFont.setPixelSize(std::max(2, int(mBaseFont.pixelSize() * factor)));
    const QFontMetrics metrics(mTextFont);
    // Room for two lines and 4 pixels of margin: a font 15 high without leading gives 34.
    mTextHeight = 2 * (metrics.height() + metrics.leading()) + 4;
    Q_EMIT cellSizeChanged(cellSize(), mIconStyle.fill);
}

int ImageListItemDelegate::scale() const
{
    // Rounded, so that every whole scale set comes back unchanged (0.29 * 100 is
    // 28.999...).
    return int(std::lround(mScaleFactor * 100));
}

// The nominal size at the current scale; the cells laid out get theirs from sizeHint, which fits
// them to the row.
QSize ImageListItemDelegate::cellSize() const
{
    return mCellSize.toSize();
}

void ImageListItemDelegate::setIconStyle(const StyleResource::IconStyle &style)
{
    // The signal carries the nominal size and the fill flag, and the size does not depend on the
    // style, so only a changed fill is announced.
    const bool fillChanged = style.fill != mIconStyle.fill;
    mIconStyle = style;
    if (fillChanged)
        Q_EMIT cellSizeChanged(cellSize(), mIconStyle.fill);
}

// ---------------------------------------------------------------- geometry

QSize ImageListItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const double inset = mIconStyle.frame ? 4 : 0;
    const double spacing = mIconStyle.spacing ? mCellSpacing : 0;
    const double nominal = mCellSize.width() + inset;
    // One column more than fit at the nominal size, so cells never exceed it.
    const double n = std::max(0.0, std::trunc((mRowWidth - spacing) / (spacing + nominal)));
    // With a row of 1000, spacing 10 and a nominal width of 200, n is trunc(990 / 210) = 4, so
    // five cells and six gaps share the row: (1000 - 60) / 5 = 188. In a row too narrow for one
    // nominal cell n is 0 and a single cell takes all but the two outer gaps.
    const double w = (mRowWidth - (n + 2) * spacing) / (n + 1);
    // The frame's inset is taken off before scaling and added back after, so that the picture's
    // area, not the framed cell, keeps the nominal proportions.
    double h = mCellSize.width() > 0 ? (w - inset) / mCellSize.width() * mCellSize.height() + inset : inset;
    if (mIconStyle.filename)
        h += mTextHeight;
    // Cut down, not rounded up, so that the cells of a row never add up to more than its width.
    return QSize(int(w), int(h));
}

QRectF ImageListItemDelegate::_imageArea(const QRectF &cell) const
{
    // The 2 pixels on each side are the inset of 4 that sizeHint adds for a framed cell.
    return mIconStyle.frame ? cell.adjusted(2, 2, -2, -2) : cell;
}

QRect ImageListItemDelegate::_badgeRect(const QRectF &imageArea) const
{
    // Depends on the left, top and width of the area but not on its height. So paint, which has
    // shortened the area by the text band, and checkMenu, which has not, get the same rectangle.
    return QRect(int(imageArea.x() + imageArea.width() + 1 - mBadgeSize.width() - 2), int(imageArea.y() + 2),
                 mBadgeSize.width(), mBadgeSize.height());
}

// ---------------------------------------------------------------- record rules

QString ImageListItemDelegate::placeholderKey(const FileItem &item)
{
    // Videos and audio files by thumbnail state: broken, not yet examined, no picture.
    static const char *const media[2][3] = {{"videoBroken", "videoUnknown", "videoNone"},
                                            {"audioBroken", "audioUnknown", "audioNone"}};
    if (item.fileType == 0 && item.thumbnailFlag == 1 &&
        item.suffix.compare(QLatin1String("PSD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("imageBigPsd");
    if ((item.fileType == 0 || item.fileType == 1) && item.thumbnailFlag == 2)
        return QStringLiteral("imageBroken");
    if (isTooLargeToPreview(item))
        return QStringLiteral("imageTooLarge");
    // The range test also guards the table: type 3 with state 3 reads media[1][1], "audioUnknown",
    // and a state outside 2 to 4 would read past the row.
    if ((item.fileType == 2 || item.fileType == 3) && item.thumbnailFlag >= 2 && item.thumbnailFlag <= 4)
        return QLatin1String(media[item.fileType - 2][item.thumbnailFlag - 2]);
    // An empty key tells paint to ask the model for the thumbnail.
    return QString();
}

// Only still and raw pictures get a text; for videos and audio files it stays empty, even when
// they show a placeholder.
QString ImageListItemDelegate::placeholderText(const FileItem &item)
{
    if (isTooLargeToPreview(item))
        return IMG::tooLargeToPreviewText(QSize(item.width, item.height), true);
    // The thumbnail reader counts no image in a file of no image format.
    if (isBroken(item))
        return IMG::noPreviewText(item.fileSize == 0, item.imageCount > 0);
    return QString();
}

// The angle in degrees comes from the name alone, so a picture keeps its tilt at every repaint.
// The name's UTF-8 bytes are XORed into one: "a.jpg" gives 0x32, reversed 0x4C = 76, then (76 -
// 128) / 256 - 0.2 = -0.403 and an angle of -4.
int ImageListItemDelegate::tiltAngle(const QString &fileName)
{
    unsigned char b = 0;
    for (const char c : fileName.toUtf8())
        b ^= static_cast<unsigned char>(c);
    // Reversing the bits moves the low ones, in which names such as numbered shots differ, to the
    // top, so that neighbours tilt quite differently.
    const int r = MathUtil::reverseBits(b);
    double g = (r - 128) / 256.0;
    // Pushes the value away from zero, so that no picture stands straight: the results run from -7
    // to -2 and from 2 to 6.
    g += g >= 0 ? 0.2 : -0.2;
    return int(std::trunc(g * 10));
}

QString ImageListItemDelegate::durationText(qint64 milliseconds)
{
    // Zero and negative durations give no text, while 1 to 999 milliseconds still read "00:00".
    if (milliseconds < 1)
        return QString();
    const qint64 seconds = milliseconds / 1000;
    const qint64 hours = seconds / 3600;
    const QChar zero(QLatin1Char('0'));
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, 2, 10, zero)
                                       .arg(seconds % 60, 2, 10, zero);
    // Hours appear only when there are any: 125 seconds read "02:05", 3725 seconds "01:02:05".
    if (seconds < 3600)
        return minutesSeconds;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, zero).arg(minutesSeconds);
}

QString ImageListItemDelegate::infoText(const FileItem &item, qreal width) const
{
    QString first;
    if (item.fileType == 2 || item.fileType == 3)
        first = durationText(item.duration);
    else if (item.width >= 1 && item.height >= 1)
        first = QStringLiteral("%1x%2").arg(item.width).arg(item.height);
    // A negative size is shown as zero.
    const QString size = CoStringUtil::sizeToString(std::max<qint64>(0, item.fileSize));
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(item.modifyTime, Qt::LocalTime);
    const QString date = modified.isValid() ? modified.toString(QStringLiteral("yyyy:MM:dd")) : QString();

    // The widest values decide, so that the line does not change with the values.
    const QFontMetricsF metrics(mTextFont);
    const qreal room = std::max(int(width) - 4, 1);
    const qreal withSize = metrics.horizontalAdvance(QStringLiteral("9999x9999")) +
                           metrics.horizontalAdvance(kSeparator + QStringLiteral("9999KB"));
    const qreal withDate = withSize + metrics.horizontalAdvance(kSeparator + QStringLiteral("9999:99:99"));
    QStringList parts;
    if (!first.isEmpty())
        parts << first;
    // Parts are dropped from the end: the date goes first, then the size. The dimensions or
    // duration stay even when they are too wide, and drawInfo shrinks the line to fit.
    if (withSize <= room) {
        parts << size;
        if (withDate <= room && !date.isEmpty())
            parts << date;
    }
    return parts.join(kSeparator);
}

// Gives one or two lines. Only the first is laid out at the given width; the second is created
// just to learn where it starts, and all the text from there on is elided into it.
QStringList ImageListItemDelegate::nameLines(const QString &name, const QFont &font, qreal width)
{
    QTextLayout layout(name, font);
    QTextOption textOption(Qt::AlignHCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    int split = -1;
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLeadingIncluded(true);
        first.setLineWidth(width);
        const QTextLine second = layout.createLine();
        if (second.isValid())
            split = second.textStart();
    }
    layout.endLayout();
    // Everything fitted on one line, or there was no text to lay out.
    if (split <= 0)
        return {name};
    // A name without spaces wraps anywhere: ".jp" above and "g" below reads as
    // another name, so such a break moves back to the extension's dot.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "holiday.jpg" broken after "holiday.jp" becomes "holiday" and ".jpg". A dot at position 0
    // does not count, since moving the break there would leave the first line empty.
    if (dot > 0 && split > dot)
        split = dot;
    const QFontMetrics metrics(font);
    return {name.left(split), metrics.elidedText(name.mid(split), Qt::ElideMiddle, int(width))};
}

// The order decides when several badges apply: an animated picture with a position shows the
// animation badge. checkMenu tests the same conditions in the same order, so that a click does
// what the badge shows.
QPixmap ImageListItemDelegate::badgeFor(const FileItem &item, bool hover) const
{
    if (item.fileType == 3)
        return mAudioBadge;
    if (item.fileType == 2)
        return mVideoBadge;
    if (item.fileType == 0 && item.formatType == 3 && item.imageCount >= 2)
        return mGifBadge;
    if (item.hasGps && (hover || mIconStyle.gpsbadge))
        return mGpsBadge;
    return QPixmap();
}

// ---------------------------------------------------------------- painting

void ImageListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QRectF cell(option.rect);
    const bool hover = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;

    // 1. The picture's area and the band of the texts.
    QRectF area = _imageArea(cell);
    // Taken before the area is shortened. With file names on, the band therefore lies below the
    // picture; without them it covers the picture's lower edge when the mouse is over the cell.
    QRectF band(area.x(), area.bottom() - mTextHeight, area.width(), mTextHeight);
    if (mIconStyle.filename)
        area.setHeight(area.height() - mTextHeight);

    // 2, 3. A placeholder for files without a usable thumbnail, else the thumbnail.
    mScaledImages->setScale(std::min(area.width() / PlaceholderSide, area.height() / PlaceholderSide));
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    QImage picture;
    const QString key = placeholderKey(item);
    if (!key.isEmpty()) {
        const QImage full = mPlaceholders.value(key);
        // No reduction is due when the cell is large: the placeholder itself fits.
        picture = mScaledImages->level() == 0 ? full : mScaledImages->image(key, full, !mInScrolling);
    }
    // Reached without a placeholder key, and also when the placeholder gave no image. While
    // scrolling only the cached role is asked; a picture still null then leads to the faint frame
    // of step 10.
    if (picture.isNull()) {
        picture = index.data(mInScrolling ? ImageFileModel::CachedThumbnailRole : ImageFileModel::ThumbnailRole)
                      .value<QImage>();
    }

    // 4.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !mInScrolling);
    // Set before the flash moves the painter, so that the sliding content is cut at the cell's
    // edge. Intersecting keeps any clip the view has already set.
    painter->setClipRect(cell, Qt::IntersectClip);

    // 5. A flashing cell slides up into place.
    if (mFlashRow >= 0 && mFlashRow == index.row())
        painter->translate(0, cell.height() * (1 - mFlashValue));

    // 6, 7. The picture, tilted unless under the mouse, fitted (or covering) and
    // never enlarged when fitted.
    painter->save();
    if (!hover && mIconStyle.rotate) {
        const int angle = tiltAngle(item.fileName);
        const QSizeF bounds = MathUtil::boundingSizeAfterRotation(int(area.width()), int(area.height()), angle);
        // Shrinks the tilted area until it fits the upright one: 200 x 150 turned by 6 degrees
        // needs about 215 x 170, so s is about 0.88.
        const qreal s = std::min(area.width() / bounds.width(), area.height() / bounds.height());
        const QPointF centre = area.center();
        // Painter transforms apply to the drawing in reverse order: the centre goes to the origin,
        // is rotated and scaled there, and moves back. Without the two translations the picture
        // would swing around the view's corner.
        painter->translate(centre);
        painter->scale(s, s);
        painter->rotate(angle);
        painter->translate(-centre);
    }
    if (!picture.isNull()) {
        const qreal w = picture.width();
        const qreal h = picture.height();
        // For an area of 200 x 150 and a picture of 400 x 400, fitting takes 0.375 and draws 150 x
        // 150, while filling takes 0.5 and draws 200 x 200, whose excess height the clip below
        // removes.
        const qreal g = mIconStyle.fill ? std::max(area.height() / h, area.width() / w)
                                        : std::min({area.height() / h, area.width() / w, 1.0});
        QRectF target(0, 0, w * g, h * g);
        target.moveCenter(area.center());
        painter->setClipRect(area, Qt::IntersectClip);
        painter->drawImage(target, picture);
    }
    // Drops the tilt and the picture's clip, so that the texts and badges that follow are drawn
    // upright.
    painter->restore();
    const QString said = placeholderText(item);
    if (!said.isEmpty())
        drawPlaceholderText(painter, area, said);

    // 8. The number.
    if (mIconStyle.numbering) {
        // The number keeps its 14 pixels at every scale, unlike the other texts.
        QFont font = painter->font();
        font.setPixelSize(14);
        const QFontMetricsF metrics(font);
        drawOutlinedText(painter, QPointF(int(area.x() + 2), int(area.y() + 2 + metrics.ascent())), font,
                         QString::number(index.row() + 1), 2);
    }

    // 9. The corner badge.
    if (mItemMenuEnabled) {
        // The badge is painted under the same switch that lets checkMenu answer, so there is no
        // badge that cannot be clicked.
        const QPixmap badge = badgeFor(item, hover);
        if (!badge.isNull())
            painter->drawPixmap(_badgeRect(area), badge);
    }

    // 10. The frame; an empty cell keeps a faint one while scrolling.
    painter->save();
    // A default QColor is invalid, which here means that no frame is drawn.
    QColor frame;
    if (mInScrolling && picture.isNull()) {
        frame = mBackgroundStyle.frameColor;
        frame.setAlpha(frame.alpha() / 2);
    } else if (mIconStyle.frame) {
        frame = mBackgroundStyle.frameColor;
    }
    if (frame.isValid()) {
        painter->setPen(QPen(frame, 1));
        painter->setBrush(Qt::NoBrush);
        // The half pixel puts the one-pixel pen on pixel centres, so that antialiasing does not
        // smear the line over two pixels.
        painter->drawRect(QRectF(cell.x() + 0.5, cell.y() + 0.5, cell.width() - 1, cell.height() - 1));
    }

    // 11. The selection.
    if (selected) {
        const QRectF r = cell.adjusted(1, 1, -1, -1);
        painter->setPen(QPen(mBackgroundStyle.selectionFrameColor, 4));
        painter->setBrush(QBrush(QColor(255, 255, 255, 64), Qt::Dense6Pattern));
        painter->drawRect(r);
        // The rectangle is drawn again one pixel further down and right with a dark pattern, so
        // that the selection shows on dark and on light pictures. The restore below undoes the
        // shift.
        painter->translate(1, 1);
        painter->setBrush(QBrush(QColor(0, 0, 0, 64), Qt::Dense6Pattern));
        painter->drawRect(r);
    }
    painter->restore();

    // 12. Name, facts, stars and flag.
    painter->setFont(mTextFont);
    if (mIconStyle.filename) {
        drawName(painter, band, item, false, selected);
        if (!mInScrolling && hover)
            drawInfo(painter, area, item);
    } else if (hover && !mInScrolling) {
        drawName(painter, band, item, true, selected);
        // The area ends above the band here, because the name now covers the bottom of the
        // picture.
        drawInfo(painter, QRectF(area.x(), area.y(), area.width(), area.height() - mTextHeight), item);
    } else {
        // Called directly only here; in the other two cases drawName draws the stars and the flag
        // inside the band.
        drawRatingFlag(painter, area, item, nullptr);
    }
    painter->restore();
}

// Draws the stars at the lower left and the flag at the lower right, and tells whether anything
// was drawn. bottom receives the upper edge of the icons, or the lower edge of rect if there are
// none; it is not written when the extra information is off.
bool ImageListItemDelegate::drawRatingFlag(QPainter *painter, const QRectF &rect, const FileItem &item,
                                           int *bottom) const
{
    if (!mExtraInfoEnabled)
        return false;
    QSizeF icon = mStarSize;
    if (icon.width() > 0 && icon.height() > 0) {
        // Leaves room for seven icon widths, enough for five stars, the flag and some air, and
        // keeps icons within 80 % of one text line. With a width of 140, a text height of 34 and a
        // 24 x 24 star, k is min(0.83, 0.57), so icons are 13.6 high. They are never enlarged.
        const float k = std::min(float(rect.width() / 7) / float(icon.width()),
                                 float((mTextHeight / 2) * 0.8) / float(icon.height()));
        if (k < 1)
            icon *= k;
    }
    int lowest = int(rect.y() + rect.height());
    bool drew = false;
    const qreal y = rect.y() + rect.height() - icon.height() - 2;
    // A rating outside 1 to 5 draws no stars, and a flag other than 1 or 2 no flag.
    if (item.rating >= 1 && item.rating <= 5) {
        for (int i = 0; i < item.rating; ++i)
            painter->drawPixmap(QRectF(rect.x() + 2 + i * icon.width(), y, icon.width(), icon.height()), mStar,
                                QRectF(mStar.rect()));
        lowest = std::min(lowest, int(y));
        drew = true;
    }
    if (item.flag == 1 || item.flag == 2) {
        const QPixmap &flag = item.flag == 1 ? mPickedFlag : mRejectedFlag;
        painter->drawPixmap(QRectF(rect.x() + rect.width() - icon.width() - 2, y, icon.width(), icon.height()), flag,
                            QRectF(flag.rect()));
        lowest = std::min(lowest, int(y));
        drew = true;
    }
    if (bottom)
        *bottom = lowest;
    return drew;
}

// Expects the painter to carry mTextFont already, as paint sets it, because the band's height was
// computed from that font. Selection colours win over hover colours, and without either the band
// gets no background.
void ImageListItemDelegate::drawName(QPainter *painter, const QRectF &band, const FileItem &item, bool hoverMode,
                                     bool selected) const
{
    painter->save();
    if (selected) {
        painter->fillRect(band, mBackgroundStyle.selectionBackgroundColor);
        painter->setPen(mBackgroundStyle.selectionColor);
    } else if (hoverMode) {
        painter->fillRect(band, mBackgroundStyle.hoverBackgroundColor);
        painter->setPen(mBackgroundStyle.hoverColor);
    } else {
        painter->setPen(mBackgroundStyle.color);
    }
    const QRectF text = band.adjusted(4, 4, -4, -4);
    const QFontMetrics metrics(painter->font());
    const QString name = FS::displayText(item.fileName);
    // This call already draws the icons; its answer only decides whether the name must keep to the
    // upper half.
    if (drawRatingFlag(painter, band, item, nullptr)) {
        // The name on one line above the stars and the flag.
        const QString elided = metrics.elidedText(name, Qt::ElideMiddle, int(text.width()));
        painter->drawText(QRect(int(text.x()), int(text.y()), int(text.width()), int(text.height() / 2)),
                          Qt::AlignBottom | Qt::AlignHCenter, elided);
        painter->restore();
        return;
    }

    // At most two lines: the first as it wraps, the rest elided in the middle.
    const QStringList lines = nameLines(name, painter->font(), text.width());
    const qreal lineHeight = metrics.height() + metrics.leading();
    // Normally the first line ends at the middle of the band and leaves the lower half to the
    // second. A single line under the mouse sits at the bottom instead.
    const qreal y = hoverMode && lines.size() == 1 ? text.bottom() - lineHeight : text.center().y() - lineHeight;
    painter->drawText(QRectF(text.x(), y, text.width(), lineHeight), Qt::AlignBottom | Qt::AlignHCenter,
                      lines.first());
    if (lines.size() > 1) {
        painter->drawText(QRect(int(text.x()), int(text.y() + text.height() / 2), int(text.width()),
                                int(text.height() / 2)),
                          Qt::AlignBottom | Qt::AlignHCenter, lines.last());
    }
    painter->restore();
}

void ImageListItemDelegate::drawPlaceholderText(QPainter *painter, const QRectF &area, const QString &text) const
{
    // Under the placeholder's card, which fills the middle of its square, in lines
    // that fit the cell or not at all.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(mTextFont);
    const qreal lineHeight = metrics.height();
    const qreal side = std::min(area.width(), area.height());
    const qreal top = area.center().y() + side * 0.18;
    if (top + lines.size() * lineHeight > area.bottom())
        return;
    painter->save();
    painter->setFont(mTextFont);
    painter->setPen(mBackgroundStyle.color);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = metrics.elidedText(lines.at(i), Qt::ElideRight, area.width() - 4);
        painter->drawText(QRectF(area.x() + 2, top + i * lineHeight, area.width() - 4, lineHeight),
                          Qt::AlignHCenter | Qt::AlignTop, line);
    }
    painter->restore();
}

void ImageListItemDelegate::drawInfo(QPainter *painter, const QRectF &area, const FileItem &item) const
{
    // A file in the broken state gets no facts, whatever its type.
    if (item.thumbnailFlag == 2)
        return;
    const QString text = infoText(item, area.width());
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(mTextFont);
    const qreal avail = int(area.width());
    const qreal textWidth = metrics.horizontalAdvance(text);
    // A text 250 wide in a cell of 200 is scaled by 0.8; a text that fits is never enlarged.
    const qreal s = textWidth > avail && textWidth > 0 ? avail / textWidth : 1.0;
    if ((metrics.height() + 2) * s > area.height())
        return;
    painter->save();
    // With the origin at the lower left corner, scaling keeps the line on the bottom edge, and
    // negative heights lead upwards.
    painter->translate(area.bottomLeft());
    painter->scale(s, s);
    // Centres a text that fits; a wider one starts at 0 and fills the width once scaled. The
    // baseline is raised by the descent and 2 units so that letters such as "g" stay inside.
    drawOutlinedText(painter, QPointF(std::max<qreal>(0, avail - textWidth) / 2, -metrics.descent() - 2), mTextFont,
                     text, 3);
    painter->restore();
}

// Answers "play", "gps" or nothing for a point in the coordinates of cellRect. badgeRect is set
// only with a non-empty answer and otherwise keeps the caller's value.
QString ImageListItemDelegate::checkMenu(const QModelIndex &index, const QRect &cellRect, const QPoint &point,
                                         QRect &badgeRect) const
{
    if (!mItemMenuEnabled)
        return QString();
    const QRect rect = _badgeRect(_imageArea(QRectF(cellRect)));
    if (!rect.contains(point))
        return QString();
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    QString answer;
    // The hover state and the GPS badge setting need no test for the position: a mouse on the
    // badge is over the cell, and then badgeFor shows it anyway.
    if (item.fileType == 2 || item.fileType == 3 || (item.fileType == 0 && item.formatType == 3 && item.imageCount >= 2))
        answer = QStringLiteral("play");
    else if (item.hasGps)
        answer = QStringLiteral("gps");
    if (!answer.isEmpty())
        badgeRect = rect;
    return answer;
}
