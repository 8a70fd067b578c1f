#include "HIconListItemDelegate.h"

HIconListItemDelegate::HIconListItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void HIconListItemDelegate::setCellSize(const QSize &size)
{
    mCellSize = size;
    emit cellSizeChanged(mCellSize, mCellFill);
}

void HIconListItemDelegate::setCellFill(bool fill)
{
    if (mCellFill == fill)
        return;
    mCellFill = fill;
    emit cellSizeChanged(mCellSize, mCellFill);
}

void HIconListItemDelegate::setCellMenuRect(const QRect &rect)
{
    mCellMenuRect = rect;
}

QSize HIconListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return cellSize();
}
