#pragma once

#include "CoImageListWidget.h"

// Paints the thumbnail of a light-leak entry: the entry travels as a pointer in the
// item's data, and its last rendered thumbnail covers the cell, the list's clipping
// cutting the overhang. Nothing is drawn before the first thumbnail has been rendered.
class EditorFilmLightLeakItemDelegate : public CoImageListItemDelegate
{
    Q_OBJECT

public:
    void drawImage(QPainter *painter, const QString &filePath, const QVariant &data, const QSize &imageSize,
                   const QRect &rect, bool selected) override;
};
