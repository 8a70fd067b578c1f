#pragma once

#include "CoImageListWidget.h"

// Paints the dirt tab's thumbnails lightened into the upper half of the tones,
// opaque, and with their colours inverted while the tab's black dirt is chosen,
// so that the list follows the chosen colour. Each item's data is a pointer to the
// tab's flag (a bool the tab keeps for its life); "none" shows the none picture.
class EditorFilmDirtItemDelegate : public CoImageListFileItemDelegate
{
    Q_OBJECT

public:
    EditorFilmDirtItemDelegate();

    void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                   const QRect &rect, bool selected) override;

    // A picture as the list shows it: every colour channel c becomes c * 127 / 255 + 128
    // (truncated), alpha opaque, then inverted when black.
    static QImage lighten(const QImage &picture, bool black);
};
