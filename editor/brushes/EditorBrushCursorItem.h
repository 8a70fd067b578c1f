#pragma once

#include <QGraphicsItem>
#include <QPoint>

class EditorCursorIndicator;
class GraphicsView;

// The brush outline that follows the mouse over a canvas: a dashed circle of the
// brush radius with the hardness ring inside it, a badge for the subtract mode,
// and for the clone stamp the marker of its source point. Lines keep one screen
// pixel (1.5 when emphasised) whatever the view's zoom. The position is the
// cursor's scene point; the radius is in scene units.
class EditorBrushCursorItem : public QGraphicsItem
{
public:
    enum Mode {
        NormalMode = 0,
        // The clone stamp waits for its source: the next left press chooses it.
        ChooseSourceMode = 1,
        // The source was chosen at the press; source and target are that point.
        SourceChosenMode = 2,
        // Moving after the choice: the target follows, the source marker stays.
        TargetMovingMode = 3,
        // Cloning: the marker follows the cursor at the fixed offset.
        CloneMode = 4,
    };
    enum CusorStyle { OutlineStyle = 0, PlusStyle = 1, MinusStyle = 2, HiddenStyle = 3 };

    explicit EditorBrushCursorItem(GraphicsView *view, QGraphicsItem *parent = nullptr);
    ~EditorBrushCursorItem() override;

    Mode mode() const { return mMode; }
    // Answers whether the mode changed. SourceChosenMode takes point as source and
    // target, TargetMovingMode as target; other modes keep both.
    bool setMode(Mode mode, const QPoint &point);
    QPoint sourcePoint() const { return mSource; }
    QPoint targetPoint() const { return mTarget; }
    // Source point minus target point.
    QPoint sourceOffset() const { return mSource - mTarget; }

    int brushRadius() const { return mRadius; }
    void setBrushRadius(int radius);
    int brushHardness() const { return mHardness; }
    void setBrushHardness(int hardness);
    bool cursorEmphasis() const { return mEmphasis; }
    void setCursorEmphasis(bool on);
    CusorStyle cursorStyle() const { return mStyle; }
    void setCursorStyle(CusorStyle style);
    // The outline's width in scene units at the view's zoom.
    double outlineWidth() const;
    // The radius of the inner ring; 0 when no ring is drawn.
    int hardnessRingRadius() const;
    // Whether the line between the source marker and the cursor is drawn.
    bool hasSourceLine() const;
    bool isMinusBadgeVisible() const;
    void updateIndicator();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    double _zoom() const;

    GraphicsView *mView;
    Mode mMode = NormalMode;
    QPoint mSource;
    QPoint mTarget;
    int mRadius = 1;
    int mHardness = 100;
    bool mEmphasis = false;
    CusorStyle mStyle = OutlineStyle;
    EditorCursorIndicator *mPlus = nullptr;
    EditorCursorIndicator *mMinus = nullptr;
};
