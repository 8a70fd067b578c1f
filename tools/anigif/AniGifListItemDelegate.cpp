/*
 * Draws one frame of the strip as a bordered cell, with the thumbnail above a text band. The
 * constructor measures the application font once and derives both the cell size and the menu
 * rectangle from it. paint() reuses the same text height, so the band's height and the thumbnail's
 * room follow the same measure. The whole frame comes out of the model through a single role.
 */
#include "AniGifListItemDelegate.h"

#include "AniGifListItem.h"
#include "HIconListModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {
const int kThumbnailAreaHeight = 98;
const int kCellWidth = 120;
} // namespace

AniGifListItemDelegate::AniGifListItemDelegate(QObject *parent)
    : HIconListItemDelegate(parent)
    , mFont(QApplication::font())
{
    const QFontMetrics fm(mFont);
    // Two lines of text and half a line to spare: a font 16 high with no leading gives 40, which
    // makes the cell 120 x 138.
    mTextHeight = int((fm.leading() + fm.height()) * 2.5);
    setCellSize(QSize(kCellWidth, kThumbnailAreaHeight + mTextHeight));
    setCellMenuRect(QRect(0, kThumbnailAreaHeight, kCellWidth, mTextHeight));
}

void AniGifListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QVariant value = index.data(HIconListModel::StripUserDataRole);
    // A value of another type falls back to an empty frame, so the cell is still drawn, without a
    // thumbnail and with time 0.
    const AniGifListItem item = value.canConvert<AniGifListItem>() ? value.value<AniGifListItem>() : AniGifListItem();

    const QRect r = option.rect;
    const int cw = r.width();
    const int ch = r.height();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    QPen frame(selected ? selectionBorder() : border(), 1);
    painter->setPen(frame);
    painter->setBrush(option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Window));
    // The half-pixel shift centres the 1-pixel pen on a pixel row; with antialiasing on, whole
    // coordinates would smear the border over two rows.
    painter->drawRect(QRectF(r.x() + 0.5, r.y() + 0.5, cw - 1, ch - 1));
    painter->setBrush(Qt::NoBrush);

    const QImage &thumbnail = item.thumbnail;
    if (!thumbnail.isNull()) {
        const int aw = cw - 6;
        const int ah = ch - 6 - mTextHeight;
        // The cap of 1.0 keeps a small thumbnail from being enlarged. With 114 x 92 free, a 228 x
        // 92 picture gets 0.5 and is drawn 114 x 46.
        const double k = qMin(qMin(double(aw) / thumbnail.width(), double(ah) / thumbnail.height()), 1.0);
        const int tw = int(k * thumbnail.width());
        const int th = int(k * thumbnail.height());
        painter->drawImage(QRect(r.x() + 3 + (aw - tw) / 2, r.y() + 3 + (ah - th) / 2, tw, th), thumbnail);
    }

    // Both corner points lie inside a QRect, so the band is exactly mTextHeight high.
    const QRect textArea(QPoint(r.x() + 3, r.bottom() - 1 - mTextHeight), QPoint(r.right() - 3, r.bottom() - 2));
    const bool hover = option.state & QStyle::State_MouseOver;
    painter->fillRect(textArea, hover ? menuSelectionBackground() : menuBackground());
    painter->setPen(option.palette.color(group, hover ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(mFont);
    const QString text = AniGifListItem::timeToString(item.time) + QLatin1Char('\n') +
                         (item.effect != AniGifListItem::None
                              ? AniGifListItem::effectToString(AniGifListItem::Effect(item.effect))
                              : QString());
    painter->drawText(textArea, Qt::AlignCenter, text);
    painter->restore();
}
