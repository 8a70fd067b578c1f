#pragma once

#include "CoCustomDrawComboBox.h"

#include <QStringList>

class QPen;

// The four boxes that choose how a drawn line looks. Every entry shows a picture
// instead of a text and carries its id, the value the line-drawing modules store,
// as data (Qt::UserRole).

// Dash patterns: an id lists dash and gap lengths in pen widths separated by ":"
// ("4:2:1:2"); the empty id is a solid line.
class LinePatternComboBox : public CoCustomDrawComboBox
{
    Q_OBJECT

public:
    explicit LinePatternComboBox(QWidget *parent = nullptr);

    // More than one number gives a custom dash pattern (a part that is no number
    // counts as 0); one number or none gives a solid pen.
    static void setDashPattern(QPen &pen, const QString &pattern);

    void drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index, QRect rect) const override;
    QSize itemSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Line caps: "round" and "square".
class LineCapComboBox : public CoCustomDrawComboBox
{
    Q_OBJECT

public:
    explicit LineCapComboBox(QWidget *parent = nullptr);

    void drawItem(QPainter *painter, const QStyleOption &option, const QModelIndex *index, QRect rect) const override;
    QSize itemSizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Segment types, pictured by the theme images "line_<id>.png".
class LineSegmentTypeComboBox : public CoPixmapComboBox
{
    Q_OBJECT

public:
    explicit LineSegmentTypeComboBox(QWidget *parent = nullptr);
};

// Arrow heads, pictured by the theme images "arrow_<id>.png", in two groups.
class ArrowTypeComboBox : public CoPixmapComboBox
{
    Q_OBJECT

public:
    explicit ArrowTypeComboBox(QWidget *parent = nullptr);
};
