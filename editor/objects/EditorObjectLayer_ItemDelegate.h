#pragma once

#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

// Paints a row of the layer list: the selection outline, the object's icon at the
// left and its visibility box at the right, both at half opacity for a hidden
// object. The title is not drawn. visibilityRect() is where a press on the box
// lands; it reaches a little further right than the drawn box.
class EditorObjectLayer_ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 32;
    static constexpr int kIconSide = 28;

    explicit EditorObjectLayer_ItemDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QRect visibilityRect(const QRect &rowRect) const;
    bool checkMenu(const QRect &rowRect, const QPoint &point) const;
    QSize boxSize() const { return mBoxSize; }

private:
    QPixmap mChecked;
    QPixmap mUnchecked;
    QSize mBoxSize;
};
