#pragma once

#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <memory>

class GraphicsView;
class HandleDrawer;
class QGraphicsSceneMouseEvent;

// The preview item of the distortion dialog: the object's rectangle, centred on
// the item's origin, with a handle in the middle of each side, and the perspective
// quad over it with a handle at each corner. Dragging a corner moves it within the
// rectangle as long as the quad stays convex; dragging a side resizes the
// rectangle symmetrically, between 1 x 1 and the max rect. The quad is kept
// normalised to the rectangle, so it scales with it. Handles and lines keep their
// size on screen whatever the view's zoom.
class EditorObjectDistortionItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Handle {
        NoHandle = -1,
        // The corners in quad order.
        TopLeftCorner = 0,
        TopRightCorner = 1,
        BottomRightCorner = 2,
        BottomLeftCorner = 3,
        LeftSide = 4,
        TopSide = 5,
        RightSide = 6,
        BottomSide = 7,
    };

    explicit EditorObjectDistortionItem(QGraphicsItem *parent = nullptr);
    ~EditorObjectDistortionItem() override;

    void setGraphicsView(GraphicsView *view);
    // The view's zoom, 1 without a view.
    double zoom() const;
    void setZoom(double zoom);

    // A rectangle with a negative width or height mirrors the item on that axis.
    void setItemRect(const QRectF &rect);
    void setItemMaxRect(const QRectF &rect);
    QRectF itemMaxRect() const { return mMaxRect; }
    void setItemRectSize(const QSizeF &size);
    QSizeF itemRectSize() const { return mSize; }
    void updateBoundingRect();

    // The quad normalised to the rectangle: top-left, top-right, bottom-right,
    // bottom-left.
    QPolygonF perspetiveQuad() const;
    // Fewer than four points are ignored; the first four are taken as they are.
    void setPerspectiveQuad(const QPolygonF &quad);

    void reset();
    void setGraphicsViewCursor(Qt::CursorShape shape);
    int activeHandle() const { return mActiveHandle; }

    // The handle at p (item coordinates), NoHandle when none.
    int findHandle(const QPointF &p) const;
    // Moves the dragged handle towards the pointer (item coordinates); true when
    // something changed.
    bool adjustLines(const QPointF &pointer);
    // True when the quad, in quad order, turns the same way at every corner and no
    // edge has zero length: convex, neither crossed nor turned over.
    static bool checkTransform(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3);
    // The turn at p from q to r is strictly positive and both edges have a length.
    static bool checkTransformPoint(const QPointF &p, const QPointF &q, const QPointF &r);
    // Press, move and release of the scene; true when the item took the event.
    bool mouseEvent(QGraphicsSceneMouseEvent *event);

    QPointF toLocalPoint(const QPointF &normalized) const;
    QPointF toNormalizedPoint(const QPointF &local) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    // A drag ended.
    void changed();
    // The rectangle changed size: (-w/2, -h/2, w, h), mirrored on a flipped axis.
    void itemRectChanged(QRectF size);

private:
    QPointF _handlePos(int handle) const;

    std::unique_ptr<HandleDrawer> mCornerDrawer;
    std::unique_ptr<HandleDrawer> mSideDrawer;
    QPointer<GraphicsView> mView;
    QSizeF mSize = QSizeF(1, 1);
    bool mFlipX = false;
    bool mFlipY = false;
    QRectF mMaxRect;
    QRectF mBoundingRect;
    QPointF mQuad[4];
    int mActiveHandle = NoHandle;
    QPointF mDragOffset;
};
