/*
 * Draws a guide grid from a path that setRect() builds in scene coordinates and paint() strokes
 * twice. The view is used just to read the zoom, from which the pen width is derived at each
 * paint, so a zoom change needs no new path.
 */
#include "EditorTransformGrid.h"

#include "GraphicsView.h"

#include <QPainter>
#include <QPen>

EditorTransformGrid::EditorTransformGrid(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
}

void EditorTransformGrid::setRect(const QRectF &rect)
{
    // The outer lines lie one unit outside the left and top edges and on the right
    // and bottom ones; the inner two divide that span in thirds, computed in single
    // precision.
    const float left = float(rect.x() - 1);
    // For x = -50 and width 100, left is -51 and right 50, so the vertical lines fall at -51,
    // -17.33, 16.33 and 50.
    const float right = float(double(left) + rect.width() + 1);
    const float thirdW = (right - left) / 3.0f;
    const float top = float(rect.y() - 1);
    const float bottom = float(double(top) + rect.height() + 1);
    const float thirdH = (bottom - top) / 3.0f;
    QPainterPath path;
    for (const float x : {left, left + thirdW, right - thirdW, right}) {
        path.moveTo(x, rect.y());
        path.lineTo(x, rect.y() + rect.height());
    }
    for (const float y : {top, top + thirdH, bottom - thirdH, bottom}) {
        path.moveTo(rect.x(), y);
        path.lineTo(rect.x() + rect.width(), y);
    }
    mPath = path;
    update();
}

void EditorTransformGrid::setGraphicsView(GraphicsView *view)
{
    mView = view;
}

QRectF EditorTransformGrid::boundingRect() const
{
    // A scene rectangle computed from the items would take in this whole area, so the view showing
    // the grid needs one set explicitly.
    return QRectF(-32767, -32767, 65534, 65534);
}

void EditorTransformGrid::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double zoom = mView ? mView->zoom() : 1.0;
    // At zoom 0.5 the pen is 2 units wide, which is one device pixel. Without a view, or at zoom
    // 0, the width falls back to 1.
    const double width = zoom > 0 ? 1.0 / zoom : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QPen pen(QColor(170, 170, 170, 255), width, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->drawPath(mPath);
    pen.setColor(QColor(255, 255, 255, 255));
    // Dash lengths count in pen widths, so dashes and gaps stay two device pixels long; the grey
    // of the first pass shows in the gaps.
    pen.setDashPattern({2, 2});
    painter->setPen(pen);
    painter->drawPath(mPath);
    painter->restore();
}
