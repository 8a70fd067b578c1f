#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

// Item delegate of the program's combo boxes: entries marked as separators (the
// mark QComboBox::insertSeparator sets) are drawn as a thin line.
class CoComboBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool isSeparator(const QModelIndex &index) const;
    bool isNormalItem(const QModelIndex &index) const { return !isSeparator(index); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A combo box that, with tracking on, reports the entry highlighted in the open
// list as the current index, so that screens preview it; closing the list without
// a choice reports the real current index again.
class CoTrackingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CoTrackingComboBox(QWidget *parent = nullptr);

    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking);
    int currentTrackingIndex() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onHighlighted(int index);

private:
    void _onListHidden();

    bool mTracking = false;
    int mTrackingIndex = -1;
};
