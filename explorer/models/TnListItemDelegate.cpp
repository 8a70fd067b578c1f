/*
 * Draws one strip cell in layers: frame and background, then the fitted thumbnail, then the name
 * band on hover. Scrolling selects the cheaper path throughout, with cached thumbnails, no smooth
 * scaling and no band.
 */
#include "TnListItemDelegate.h"

#include "HIconListModel.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

TnListItemDelegate::TnListItemDelegate(QObject *parent, STYLE style)
    : HIconListItemDelegate(parent)
    , mStyle(style)
{
}

void TnListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const bool scrolling = isInScrolling();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Smooth scaling is the costly part of drawing an image, so it waits until scrolling stops.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !scrolling);

    const QVariant value =
        index.data(scrolling ? HIconListModel::StripCachedThumbnailRole : HIconListModel::StripThumbnailRole);
    // Anything other than a QImage becomes a null image, and the cell is then drawn empty.
    const QImage image = value.userType() == QMetaType::QImage ? value.value<QImage>() : QImage();

    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(QPen(selected ? selectionBorder() : border(), 1));
    painter->setBrush(selected ? option.palette.brush(QPalette::Highlight) : option.palette.brush(QPalette::Window));
    // With antialiasing on, a one pixel pen is sharp only when centred on half pixels; whole
    // coordinates would smear the frame over two pixels.
    painter->drawRect(QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1));

    if (!image.isNull()) {
        const int aw = r.width() - 4;
        const int ah = r.height() - 4;
        // The limit of 1 keeps small pictures from being enlarged. A 192 x 96 image in a 100 x 80
        // cell has 96 x 76 to fill: the scale is 0.5, the result 48 high, and it starts 2 from the
        // left and 16 from the top.
        const qreal s = qMin(qMin(qreal(aw) / image.width(), qreal(ah) / image.height()), qreal(1));
        const int dw = int(s * image.width());
        const int dh = int(s * image.height());
        painter->drawImage(QRect(r.x() + (aw - dw) / 2 + 2, r.y() + (ah - dh) / 2 + 2, dw, dh), image);
    }

    if ((mStyle & 1) && !scrolling && (option.state & QStyle::State_MouseOver))
        _paintLabel(painter, option, index);
    painter->restore();
}

// Changes font, clip, pen and brush without restoring them; paint calls it between its save and
// restore.
void TnListItemDelegate::_paintLabel(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QRect r = option.rect;
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.leading() + metrics.height();
    // The band holds two lines plus 4 pixels: with a line height of 12 it is 28 high and ends 2
    // pixels above the cell's bottom.
    const QRect q(QPoint(r.left() + 2, r.bottom() - 2 * lineHeight - 5), QPoint(r.right() - 2, r.bottom() - 2));
    painter->setClipRect(r);
    painter->fillRect(q, menuSelectionBackground());
    painter->setPen(option.palette.color(QPalette::HighlightedText));
    painter->setBrush(Qt::NoBrush);

    const QString text = index.data(HIconListModel::StripNameRole).toString();
    QTextLayout layout(text, font);
    QTextOption textOption(Qt::AlignHCenter | Qt::AlignVCenter);
    // The first line takes what fits; the rest goes to the second, elided.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine firstLine = layout.createLine();
    // An empty name yields no line, which leaves the bare band.
    if (!firstLine.isValid()) {
        layout.endLayout();
        return;
    }
    firstLine.setLeadingIncluded(true);
    // The width must be set before the next line is created, because it decides where that line
    // starts.
    firstLine.setLineWidth(q.width());
    QTextLine secondLine = layout.createLine();
    layout.endLayout();

    // The second line serves just to find where the remaining text begins; drawText then paints
    // that text elided.
    const QString rest = secondLine.isValid() ? text.mid(secondLine.textStart()) : QString();
    if (secondLine.isValid() && !rest.isEmpty()) {
        firstLine.draw(painter, QPointF(q.left(), q.top() + (q.height() / 2 - firstLine.height())));
        const int middle = (q.top() + q.bottom()) / 2;
        const QRect restRect(QPoint(q.left(), middle), QPoint(q.right(), middle + q.height() / 2 - 1));
        painter->drawText(restRect, Qt::AlignHCenter | Qt::AlignBottom,
                          painter->fontMetrics().elidedText(rest, Qt::ElideMiddle, q.width()));
    } else {
        // A name that fits on one line sits at the bottom of the band.
        firstLine.draw(painter, QPointF(q.left(), q.bottom() - firstLine.height()));
    }
}
