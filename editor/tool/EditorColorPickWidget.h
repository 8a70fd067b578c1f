#pragma once

#include "EditorAdjustWidget.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRgb>

// What the panels that start from a colour picked on the photo share: a press
// inside the source image picks its pixel (a press outside is ignored, and a press
// never shows the unfiltered photo), the colour magnifier follows the pointer over
// the canvas and hides when the pointer leaves the view.
class EditorColorPickWidget : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorColorPickWidget(EditorArea *area);

    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;

    // A swatch of the mode buttons, 13 x 15 times scale device pixels: a rounded
    // shape filled with bands stacked from the top (one band fills it), or with
    // Qt's grey at alpha 64 for no bands, the disabled look.
    static QPixmap swatchPixmap(const QList<QColor> &bands, double scale);

protected:
    // The canvas made ready for picking once the source is prepared: no drag
    // scrolling, the picking cursor, the object layer hidden.
    void startPicking();
    // A press picked color, the source image's pixel at point.
    virtual void colorPicked(QRgb color, const QPoint &point) = 0;
};
