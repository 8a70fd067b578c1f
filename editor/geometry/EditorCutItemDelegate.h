#pragma once

#include "CoImageListWidget.h"

#include <QColor>

// Paints the cells of the scissor cut's shape list in two colours: the fore colour
// where a shape is material (red 255), the back colour where it is cut away and
// around it (red 0), blended by the red in between. A stretched shape ("-s") shows
// whole; a tiled one shows the edges on either side of the cut, its middle left out.
class EditorCutItemDelegate : public CoImageListFileItemDelegate
{
    Q_OBJECT

public:
    EditorCutItemDelegate();

    QColor foreColor() const { return mFore; }
    QColor backColor() const { return mBack; }
    void initColor(const QColor &fore, const QColor &back);

    // The cell picture of a shape picture as loaded (premultiplied ARGB32).
    QImage cellImage(const QString &path, const QImage &loaded, const QSize &size) const;

    void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                   const QRect &rect, bool selected) override;

private:
    QColor mFore;
    QColor mBack;
};
