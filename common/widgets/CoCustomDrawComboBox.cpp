/*
 * Draws combo box entries through one virtual, drawItem, both in the popup list and in the closed
 * box. The delegate calls it with the entry's index, while paintEvent passes a null index for the
 * current entry. CoPixmapComboBox implements it for pictures.
 */
#include "CoCustomDrawComboBox.h"

#include "CoSys.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CoCustomDrawComboBox::CoCustomDrawComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    setItemDelegate(new _CustomDrawComboBoxDelegate(this));
}

void CoCustomDrawComboBox::hideComboBoxArrow()
{
    setStyleSheet(QStringLiteral(
        "::drop-down { width: 0px; border-style: none} ::down-arrow {image: url(noimg); width: 0px;}"));
}

void CoCustomDrawComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // This draws the frame and arrow but not the current entry's label, which leaves the edit
    // field free for drawItem.
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawItem(&painter, option, nullptr, field);
}

_CustomDrawComboBoxDelegate::_CustomDrawComboBoxDelegate(CoCustomDrawComboBox *box)
    : CoComboBoxDelegate(box)
    , mBox(box)
{
}

void _CustomDrawComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    painter->save();
    // The base paints first, so that drawItem lands on top of its background; entries that are not
    // normal items get the base painting alone.
    CoComboBoxDelegate::paint(painter, option, index);
    if (isNormalItem(index))
        mBox->drawItem(painter, option, &index, option.rect);
    painter->restore();
}

QSize _CustomDrawComboBoxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isSeparator(index))
        return QSize(9, 9);
    return mBox->itemSizeHint(option, index);
}

CoPixmapComboBox::CoPixmapComboBox(QWidget *parent)
    : CoCustomDrawComboBox(parent)
{
}

QPixmap CoPixmapComboBox::_pixmap(const QVariant &data)
{
    if (!data.isValid() || !data.canConvert<QPixmap>())
        return QPixmap();
    return data.value<QPixmap>();
}

QSize CoPixmapComboBox::_pointSize(const QPixmap &pixmap)
{
    // Divides device pixels by the scale factor: a 48 pixel wide picture at factor 2 takes 24
    // points.
    const qreal s = CoSys::scaleFactor(nullptr);
    return QSize(qRound(pixmap.width() / s), qRound(pixmap.height() / s));
}

void CoPixmapComboBox::drawItem(QPainter *painter, const QStyleOption &, const QModelIndex *index, QRect rect) const
{
    const QPixmap pixmap = _pixmap(index ? index->data(PixmapRole) : currentData(PixmapRole));
    if (pixmap.isNull())
        return;
    const QSize size = _pointSize(pixmap);
    const int left = (rect.left() + rect.right()) / 2 - size.width() / 2;
    const int top = (rect.top() + rect.bottom()) / 2 - size.height() / 2;
    painter->drawPixmap(QRect(QPoint(left, top), size), pixmap);
}

QSize CoPixmapComboBox::itemSizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QPixmap pixmap = _pixmap(index.data(PixmapRole));
    // An entry without a picture still gets a row of usable height.
    if (pixmap.isNull())
        return QSize(24, 24);
    const QSize size = _pointSize(pixmap);
    // The extra 6 leave about 3 above and below, as drawItem centres the picture.
    return QSize(size.width(), size.height() + 6);
}
