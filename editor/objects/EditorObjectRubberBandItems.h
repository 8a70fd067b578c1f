#pragma once

#include <QFont>
#include "EditorObjectItem.h"

#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

// The small items the selection frame of an object layer keeps for its whole life.
// Each keeps its look constant on screen: sizes are view pixels divided by the
// zoom, or the item ignores transformations. Lines are drawn white, then dashed
// black on top, so that they show on any picture. GUI thread only.

// An image handle of fixed size whose origin is its centre: the rotate and delete
// grips beside the frame.
class EditorObjectRubberBandHandleItem : public QGraphicsItem
{
public:
    EditorObjectRubberBandHandleItem(const QString &imagePath, int width, int height, QGraphicsItem *parent);

    // (-width / 2, -height / 2, width, height) in whole units: an odd size puts the
    // extra unit on the right and at the bottom.
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int mWidth;
    int mHeight;
    QPixmap mImage;
};

// The marquee of a selection by dragging, with the outline boxes of the objects it
// catches.
class EditorObjectRubberBandSelectItem : public QGraphicsPathItem
{
public:
    explicit EditorObjectRubberBandSelectItem(QGraphicsItem *parent);

    void setItem(const QRectF &rect, const QList<EditorObjectItem *> &objects);
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// The angle read-out shown beside the pointer while an object turns. The label box
// stands beyond the pointer on the side the object is turned to; it is placed
// anew only when the shown angle changes.
class EditorObjectRubberBandAngleItem : public QGraphicsItem
{
public:
    // Gap in view pixels between the pointer and the near side of the box.
    static constexpr double kDistance = 18.0;

    explicit EditorObjectRubberBandAngleItem(QGraphicsItem *parent);

    // Shown in -90 .. 269: 300 reads -60, 270 reads -90.
    void setAngle(int angle);
    int angle() const { return mAngle; }
    QString text() const;
    // Where the box is drawn; empty until a first angle other than 0 is set.
    QRectF labelRect() const { return mLabelRect; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QFont mFont;
    double mTextWidth;
    double mTextHeight;
    QSizeF mSize;
    int mAngle = 0;
    QRectF mLabelRect;
};

// One inner handle (0 or 1) of the single selected object, with the line from the
// object to it. It lies at the handle's scene position; an object without such a
// handle leaves it hidden and never hit.
class EditorObjectRubberBandItemHandleItem : public QGraphicsItem
{
public:
    EditorObjectRubberBandItemHandleItem(int id, QGraphicsItem *parent);

    int id() const { return mId; }
    EditorObjectItem *item() const { return mItem.data(); }
    // Re-applies the object's handle position (so that it can keep it valid after
    // its own changes) and follows it; null or an object without the handle hides.
    void setItem(EditorObjectItem *item);
    void setZoom(double zoom);
    double zoom() const { return mZoom; }
    void startMovePosition();
    // The pointer's scene offset since the press; the item ends where the object
    // puts the handle, which may snap or constrain it.
    void movePosition(double dx, double dy);
    // Within the handle drawer's radius in both axes, edges included.
    bool inHandle(const QPointF &scenePos) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void _reapply();

    int mId;
    // Cleared if the layer destroys the object while it is attached.
    QPointer<EditorObjectItem> mItem;
    double mZoom = 1.0;
    QPointF mStartPos;
};

// The line from the single selected object's centre to its anchor point on the
// picture, with a marker at the anchor point. Visible only for anchored objects.
class EditorObjectRubberBandAnchorGuideItem : public QGraphicsItem
{
public:
    explicit EditorObjectRubberBandAnchorGuideItem(QGraphicsItem *parent);

    EditorObjectItem *item() const { return mItem.data(); }
    void setItem(EditorObjectItem *item, const QRectF &imageRect);
    void updateRect();
    void setZoom(double zoom);
    // The line's pen width: one view pixel, cosmetic (0) above zoom 1.
    int penWidth() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // Cleared if the layer destroys the object while it is attached.
    QPointer<EditorObjectItem> mItem;
    double mZoom = 1.0;
    QRectF mImageRect;
    QRectF mBoundingRect;
};
