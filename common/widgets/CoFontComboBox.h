#pragma once

#include "CoTrackingComboBox.h"

#include <QAbstractListModel>
#include <QFont>
#include <QPainterPath>

class QMouseEvent;

// The font-family chooser of the text tools: every installed family under its
// display name, each entry drawn in the family's own typeface from outlines that
// a worker renders. With tracking on, highlighting an entry reports its font.
class CoFontComboBox : public CoTrackingComboBox
{
    Q_OBJECT

public:
    explicit CoFontComboBox(QWidget *parent = nullptr);

    void setCurrentFontIndex(const QFont &font);
    void hidePopup() override;

Q_SIGNALS:
    void fontChanged(QFont font);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void onCurrentIndexChanged(int index);
};

class _FontModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit _FontModel(QObject *parent);

    void setFamilies(QList<QPair<QString, QString>> families);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void rowUpdated(QModelIndex index);

private Q_SLOTS:
    void onFontPathCached(QString name, QPainterPath path);

private:
    friend class CoFontComboBox;
    QList<QPair<QString, QString>> mFamilies;
};

class _FontComboBoxDelegate : public CoComboBoxDelegate
{
    Q_OBJECT

public:
    using CoComboBoxDelegate::CoComboBoxDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
