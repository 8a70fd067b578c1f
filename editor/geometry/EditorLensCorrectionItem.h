#pragma once

#include "GraphicsObject.h"

#include <QRectF>

class EditorPropertyWidget;
class QSize;

// The lens-correction tool's guide grid over the canvas: seven by seven dashed
// lines dividing the picture into eight by eight cells, each light line with a
// darker one beside it so that the grid reads on light and dark photos, one screen
// pixel wide at any zoom of the panel's view. It only paints.
class EditorLensCorrectionItem : public GraphicsObject
{
    Q_OBJECT

public:
    EditorLensCorrectionItem(EditorPropertyWidget *widget, QGraphicsItem *parent);

    // The grid for a picture of size (in photo pixels), centred on the origin.
    void enter(const QSize &size);
    void leave() {}
    QRectF rect() const { return mRect; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

private:
    EditorPropertyWidget *mWidget;
    QRectF mRect;
};
