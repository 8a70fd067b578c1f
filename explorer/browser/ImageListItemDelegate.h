#pragma once

#include "StyleResource.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QStringList>
#include <QStyledItemDelegate>

#include <memory>

class FileItem;
class ScaledImageHolder;

// Paints one cell of the thumbnail grid and tells the grid how large a cell is.
// A cell shows the file's thumbnail, or a placeholder for files without a usable
// one, with an optional frame and tilt, its number, a corner badge for playable
// files and GPS positions, the rating stars and the pick/reject flag, and, by
// icon style and hover, the file name and a line of file facts. Everything comes
// from the model's roles (the record, the thumbnail); while the view scrolls only
// cached thumbnails are read and nothing new is scaled. GUI thread only.
class ImageListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Nominal cell at scale 100, before it is fitted to the row.
    static constexpr int NominalWidth = 256;
    static constexpr int NominalHeight = 192;
    // Placeholders are drawn at the power-of-two reduction that fits this size.
    static constexpr int PlaceholderSide = 512;

    explicit ImageListItemDelegate(QObject *parent = nullptr);
    ~ImageListItemDelegate() override;

    void setScale(int scale);
    int scale() const;
    QSize cellSize() const;
    int textHeight() const { return mTextHeight; }
    QFont textFont() const { return mTextFont; }

    StyleResource::IconStyle iconStyle() const { return mIconStyle; }
    void setIconStyle(const StyleResource::IconStyle &style);
    StyleResource::BackgroundStyle backgroundStyle() const { return mBackgroundStyle; }
    void setBackgroundStyle(const StyleResource::BackgroundStyle &style) { mBackgroundStyle = style; }

    bool extraInfoEnabled() const { return mExtraInfoEnabled; }
    void setExtraInfoEnabled(bool enabled) { mExtraInfoEnabled = enabled; }
    int rowWidth() const { return mRowWidth; }
    void setRowWidth(int width) { mRowWidth = width; }
    int cellSpacing() const { return mCellSpacing; }
    void setCellSpacing(int spacing) { mCellSpacing = spacing; }
    bool inScrolling() const { return mInScrolling; }
    void setInScrolling(bool scrolling) { mInScrolling = scrolling; }
    bool itemMenuEnabled() const { return mItemMenuEnabled; }
    void setItemMenuEnabled(bool enabled) { mItemMenuEnabled = enabled; }
    int flashRow() const { return mFlashRow; }
    void setFlashRow(int row) { mFlashRow = row; }
    double flashValue() const { return mFlashValue; }
    void setFlashValue(double value) { mFlashValue = value; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Hit test of the corner badge at point (view coordinates) in the cell: "play",
    // "gps" or an empty text; badgeRect receives the badge for a hit.
    QString checkMenu(const QModelIndex &index, const QRect &cellRect, const QPoint &point, QRect &badgeRect) const;

    // The placeholder a record shows instead of a thumbnail ("imageBroken",
    // "imageBigPsd", "imageTooLarge", "videoBroken", "videoUnknown", "videoNone",
    // "audioBroken", "audioUnknown", "audioNone"), or an empty text when its
    // thumbnail is shown.
    static QString placeholderKey(const FileItem &item);
    // The lines under a still's placeholder that say why it shows no picture, as the
    // viewer says it (too large to preview, with its size; damaged; no image; empty),
    // split at '\n'; empty for every other cell.
    static QString placeholderText(const FileItem &item);
    // The tilt of a cell in whole degrees, from the file name: -7 to -2 or 2 to 6.
    static int tiltAngle(const QString &fileName);
    // "hh:mm:ss" from an hour on, "mm:ss" below; empty below one millisecond.
    static QString durationText(qint64 milliseconds);
    // A file name in at most two lines of the width: the first as the name wraps, but
    // never inside the extension, the rest elided in the middle. One line when the
    // name fits.
    static QStringList nameLines(const QString &name, const QFont &font, qreal width);
    // The line of file facts for an area of that width: dimensions or duration,
    // then the size and the modification date while the widest values still fit.
    QString infoText(const FileItem &item, qreal width) const;
    // The corner badge's pixmap for the record, or a null pixmap.
    QPixmap badgeFor(const FileItem &item, bool hover) const;
    QSize badgeSize() const { return mBadgeSize; }
    QSizeF starSize() const { return mStarSize; }
    QImage placeholder(const QString &key) const { return mPlaceholders.value(key); }

    // Rating stars at the bottom left and the flag at the bottom right of rect;
    // whether anything was drawn. bottom receives the top of the highest icon.
    bool drawRatingFlag(QPainter *painter, const QRectF &rect, const FileItem &item, int *bottom) const;

Q_SIGNALS:
    void cellSizeChanged(QSize cellSize, bool cellFill);

private:
    void drawName(QPainter *painter, const QRectF &band, const FileItem &item, bool hoverMode, bool selected) const;
    // Why a picture shows a placeholder ("Too large to preview" and the size, or why
    // it gave none), under the placeholder: lines split at '\n'.
    void drawPlaceholderText(QPainter *painter, const QRectF &area, const QString &text) const;
    void drawInfo(QPainter *painter, const QRectF &area, const FileItem &item) const;
    QRectF _imageArea(const QRectF &cell) const;
    QRect _badgeRect(const QRectF &imageArea) const;

    StyleResource::IconStyle mIconStyle;
    StyleResource::BackgroundStyle mBackgroundStyle;
    bool mExtraInfoEnabled = true;
    int mRowWidth = 0;
    int mCellSpacing = 8;
    QSizeF mCellSize;
    QFont mBaseFont;
    QFont mTextFont;
    int mTextHeight = 0;
    double mScaleFactor = 1.0;
    bool mInScrolling = false;
    bool mItemMenuEnabled = false;
    int mFlashRow = -1;
    double mFlashValue = 0.0;
    QHash<QString, QImage> mPlaceholders;
    QPixmap mGifBadge;
    QPixmap mVideoBadge;
    QPixmap mAudioBadge;
    QPixmap mGpsBadge;
    QPixmap mStar;
    QPixmap mPickedFlag;
    QPixmap mRejectedFlag;
    QSize mBadgeSize;
    QSizeF mStarSize;
    std::unique_ptr<ScaledImageHolder> mScaledImages;
};
