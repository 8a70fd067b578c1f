#pragma once

#include "HIconListItemDelegate.h"

#include <QFont>

// The cells of the animated GIF strip: the thumbnail over a text area with the
// frame's time and, when it has one, its transition. The text area is the cell's
// menu area, where a click opens the time and effect menu.
class AniGifListItemDelegate : public HIconListItemDelegate
{
    Q_OBJECT

public:
    explicit AniGifListItemDelegate(QObject *parent = nullptr);

    int textHeight() const { return mTextHeight; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont mFont;
    int mTextHeight = 0;
};
