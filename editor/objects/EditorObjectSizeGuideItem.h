#pragma once

#include <QGraphicsItem>

class EditorObjectItem;

// Helps make an object square while it is resized or drawn: a rectangle whose sides
// come within three screen pixels of each other becomes exactly square, and while
// the object is square two dimension markers, along its bottom and its right side,
// show the side length at a fixed screen size. The item lies at the object's
// position with its rotation, so its coordinates are the object's own. The layer's
// selection frame owns one as a hidden child of the layer and tries it before the
// alignment guide. GUI thread only.
class EditorObjectSizeGuideItem : public QGraphicsItem
{
public:
    // Screen pixels within which the sides snap to a square.
    static constexpr double kSnapPixels = 3.0;
    // Smallest side, in screen pixels, that shows the markers.
    static constexpr double kMinMarkedSide = 32.0;

    explicit EditorObjectSizeGuideItem(QGraphicsItem *parent);
    ~EditorObjectSizeGuideItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    double zoom() const { return mZoom; }
    // Screen pixels per scene unit; values of 0 or less are ignored.
    void setZoom(double zoom);
    EditorObjectItem *item() const { return mItem; }
    bool isGuideEnabled() const { return mEnabled; }

    // Keeps no object (and answers false) for null or an object that takes no size
    // guide; otherwise follows it and shows.
    bool start(EditorObjectItem *item, bool enabled);
    void setGuideEnabled(bool enabled);
    // Follows the object's position and rotation again.
    void updateRect();
    // Squares a proposed rectangle (object coordinates) for the dragged handle as
    // flags, keeping the opposite corner or side and a mirrored orientation; false
    // when it is left as it was.
    bool adjustRect(QRectF &rect, Qt::Alignment handle);
    void finish();

private:
    void _follow();

    double mZoom = 1.0;
    EditorObjectItem *mItem = nullptr;
    bool mEnabled = true;
};
