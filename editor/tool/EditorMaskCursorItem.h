#pragma once

#include <QGraphicsItem>

class EditorCursorIndicator;

// The ring of the mask brush that follows the pointer over the canvas: a dashed
// black-and-white circle of the brush radius with a cross, and for a soft brush a
// second ring where its hard core ends. Drawn in view pixels at every zoom; rings
// below 5 pixels are drawn at 5 so that they stay visible. The subtract brush
// carries a minus badge at the ring's top right.
class EditorMaskCursorItem : public QGraphicsItem
{
public:
    explicit EditorMaskCursorItem(QGraphicsItem *parent = nullptr);

    int radius() const { return mRadius; }
    void setRadius(int radius);
    int hardness() const { return mHardness; }
    void setHardness(int hardness);
    bool emphasis() const { return mEmphasis; }
    void setEmphasis(bool emphasis);
    // Negative: the subtract brush (badge shown); 0 or positive: none.
    int indicator() const { return mIndicator; }
    void setIndicator(int indicator);
    void updateIndicator();
    bool isMinusBadgeVisible() const;

    // The radius the outer ring is drawn at.
    int ringRadius() const;
    // The inner ring's radius (0: a point); -1 when only the outer ring is drawn.
    int innerRingRadius() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void _drawRing(QPainter *painter, int r, bool cross) const;

    int mRadius = 1;
    int mHardness = 100;
    bool mEmphasis = false;
    int mIndicator = 0;
    EditorCursorIndicator *mMinus;
};
