#include "EditorObjectLayer_ItemDelegate.h"

#include "CoResource.h"
#include "EditorObjectItem.h"

#include <QPainter>

#include <cmath>

EditorObjectLayer_ItemDelegate::EditorObjectLayer_ItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , mChecked(CoResource::themePath(QStringLiteral("css_checkbox_sel.png")))
    , mUnchecked(CoResource::themePath(QStringLiteral("css_checkbox_nor.png")))
{
    const double ratio = mChecked.devicePixelRatio() > 0 ? mChecked.devicePixelRatio() : 1;
    mBoxSize = QSize(qRound(mChecked.width() / ratio), qRound(mChecked.height() / ratio));
}

QSize EditorObjectLayer_ItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
}

void EditorObjectLayer_ItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *item = static_cast<EditorObjectItem *>(index.data(Qt::UserRole).value<void *>());
    const QImage icon = index.data(Qt::DecorationRole).value<QImage>();
    const bool visible = item && item->isVisible();
    const QRect r = option.rect;
    const int x1 = r.left();
    const int y1 = r.top();
    const int x2 = r.right();
    const int h = r.bottom() - y1 + 1;

    painter->save();
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active)                               ? QPalette::Active
                                                                                  : QPalette::Inactive;
        painter->setPen(QPen(option.palette.color(group, QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(x1 + 0.5, y1 + 0.5, r.width() - 1, h - 1));
    }
    painter->setOpacity(visible ? 1.0 : 0.5);
    const QPixmap &box = visible ? mChecked : mUnchecked;
    painter->drawPixmap(QRect(x2 - 6 - mBoxSize.width(), y1 + (h - mBoxSize.height()) / 2, mBoxSize.width(),
                            mBoxSize.height()),
        box);
    if (!icon.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRect(x1 + 2, y1 + (h - kIconSide) / 2, kIconSide, kIconSide), icon);
    }
    painter->restore();
}

QRect EditorObjectLayer_ItemDelegate::visibilityRect(const QRect &rowRect) const
{
    return QRect(rowRect.right() - 2 - mBoxSize.width(), rowRect.top() + (rowRect.height() - mBoxSize.height()) / 2,
        mBoxSize.width(), mBoxSize.height());
}

bool EditorObjectLayer_ItemDelegate::checkMenu(const QRect &rowRect, const QPoint &point) const
{
    return visibilityRect(rowRect).contains(point);
}
