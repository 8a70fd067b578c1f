#pragma once

#include "CoTrackingComboBox.h"

class QStyleOption;

// A combo box whose subclass paints the entries and the closed box itself.
class CoCustomDrawComboBox : public CoTrackingComboBox
{
    Q_OBJECT

public:
    explicit CoCustomDrawComboBox(QWidget *parent = nullptr);

    // Hides the drop-down arrow, for boxes whose entry fills the whole box.
    void hideComboBoxArrow();

    // Paints the entry at index into rect; a null index means the current entry.
    virtual void drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index, QRect rect) const = 0;
    virtual QSize itemSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class _CustomDrawComboBoxDelegate : public CoComboBoxDelegate
{
    Q_OBJECT

public:
    explicit _CustomDrawComboBoxDelegate(CoCustomDrawComboBox *box);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CoCustomDrawComboBox *mBox;
};

// Entries are pictures: a QPixmap (or anything that converts to one) as the data
// of role Qt::UserRole + 1, drawn centred at its size in points.
class CoPixmapComboBox : public CoCustomDrawComboBox
{
    Q_OBJECT

public:
    static constexpr int PixmapRole = Qt::UserRole + 1;

    explicit CoPixmapComboBox(QWidget *parent = nullptr);

    void drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index, QRect rect) const override;
    QSize itemSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static QPixmap _pixmap(const QVariant &data);
    static QSize _pointSize(const QPixmap &pixmap);
};
