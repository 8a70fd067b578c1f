#pragma once

#include "CoImageListWidget.h"

// Paints the thumbnail of a film curve entry: the entry travels as a pointer in the
// item's data, and its last rendered thumbnail covers the cell, cut on the longer
// side. Nothing is drawn before the first thumbnail has been rendered.
class EditorFilmCurveItemDelegate : public CoImageListItemDelegate
{
    Q_OBJECT

public:
    void drawImage(QPainter *painter, const QString &path, const QVariant &data, const QSize &imageSize,
                   const QRect &rect, bool selected) override;
};
