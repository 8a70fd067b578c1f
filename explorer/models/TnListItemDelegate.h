#pragma once

#include "HIconListItemDelegate.h"

// Paints the cells of a file strip: a framed cell with the thumbnail fitted inside
// it and, in STYLE_HOVER_NAME, the file name in a band over the bottom of the
// hovered cell. While the strip scrolls only decoded thumbnails are shown and the
// band is left out.
class TnListItemDelegate : public HIconListItemDelegate
{
    Q_OBJECT

public:
    enum STYLE { STYLE_DEFAULT = 0, STYLE_HOVER_NAME = 1 };

    explicit TnListItemDelegate(QObject *parent = nullptr, STYLE style = STYLE_DEFAULT);

    STYLE style() const { return mStyle; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void _paintLabel(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    STYLE mStyle;
};
