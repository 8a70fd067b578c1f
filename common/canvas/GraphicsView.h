#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QLabel>

class AutoScroller;
class CoHeldButtons;
class GraphicsEvent;
class GraphicsScene;
class QTimer;

// The hint in the middle of an empty canvas: rich text whose links take the
// anchor colour, which a style sheet may set as "qproperty-anchorColor".
class QAbstractButton;

class DropHintLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor anchorColor READ anchorColor WRITE setAnchorColor)

public:
    explicit DropHintLabel(QWidget *parent = nullptr);

    QColor anchorColor() const { return mAnchorColor; }
    void setAnchorColor(const QColor &color);
    void setText(const QString &text);
    QString hintText() const { return mText; }
    // The hint of an empty tool canvas: "Drop a photo here, or" ended by an open
    // link that clicks the tab's open button.
    void setOpenHint(QAbstractButton *open);

protected:
    bool event(QEvent *event) override;

private:
    void _rebuild();

    QColor mAnchorColor = QColor(0, 204, 255);
    QString mText;
};

// The view of every canvas: a zoom factor clamped to a range and set about the view
// centre or under the mouse, drag scrolling with the hand cursor (always, or while
// the space bar is held), a fast rendering mode while the user interacts, the
// visible scene rectangle, a hint label for an empty canvas, auto scrolling near
// the edges, and one listener that hears its events. It owns its scene. Scroll bars
// never show; the wheel without modifiers scrolls, with a modifier it zooms.
class GraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphicsView(QWidget *parent = nullptr);

    GraphicsScene *graphicsScene() const { return mScene; }

    GraphicsEvent *eventListener() const { return mListener; }
    // Also sets the scene's listener; null removes it.
    void setEventListener(GraphicsEvent *listener);

    bool dragScrollingEnabled() const { return mDragScrollingEnabled; }
    void setDragScrollingEnabled(bool enabled);
    // Whether mouse events also reach the scene while drag scrolling is enabled.
    bool mouseEventEnabledWhenDragScrolling() const { return mMouseEventsWhenDragScrolling; }
    void setMouseEventEnabledWhenDragScrolling(bool enabled);

    double zoom() const { return mZoom; }
    double minimumZoom() const { return mMinZoom; }
    double maximumZoom() const { return mMaxZoom; }
    bool isFastMode() const;

    QRectF visualRect() const { return mVisualRect; }
    bool isSceneFullyVisible() const;

    // Shows, replaces or (with empty text) removes the hint label.
    void setDropHint(const QString &text);
    // The drop hint of a tool tab, ended by the link to its open button.
    void setOpenDropHint(QAbstractButton *open);
    DropHintLabel *dropHintLabel() const { return mDropHint; }

    // For owners that drag something over the canvas: scrolls while the point is
    // near an edge of the viewport.
    void startAutoScroll(const QPointF &scenePos);
    void stopAutoScroll();
    void stopAutoScrollDelayed();
    AutoScroller *autoScroller() const { return mAutoScroller; }

    // Lets go of every mouse button still held down on the canvas, as the user's
    // release there would, where the pointer was last seen: a stroke or a drag in
    // progress ends and leaves what its release leaves. Done before the canvas's
    // work is closed or asked about (a close, a quit), which the held button would
    // otherwise outlast; CoHeldButtons::releaseIn does it for every canvas and
    // widget of a window. True when a button was held.
    bool releaseHeldButtons();

    // The viewport's picture without the window background, in premultiplied ARGB.
    QImage grabView();
    // The scene rectangle grown by 20 on every side.
    void setSceneRectWithMargin(const QRectF &rect);

    static constexpr int kResizeSettleMs = 500;

public Q_SLOTS:
    void setZoom(double zoom);
    void setZoomUnderMouse(double zoom);
    // Stores the range; the current zoom stays until the next zoom request.
    void setZoomRange(double minimum, double maximum);
    void enterFastMode();
    void leaveFastMode();
    void setFastMode(bool isFastMode);
    void setVisualRect(const QRectF &rect);
    void showDropHint();
    void hideDropHint();
    void setDropHintVisible(bool visible);

Q_SIGNALS:
    void zoomChanged(double zoom);
    void viewSizeChanged(QSize size, QSize oldSize);
    void visualRectChanged(QRectF rect);
    void fastModeChanged(bool isFastMode);
    void dropHintLinkActivated(QString link);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private Q_SLOTS:
    void onVisualRectChanged();
    void onResizeTimeout();

private:
    void _zoom(double wanted, bool underMouse);
    void _updateVisualRect(const QSize &size);
    void _enterFastMode();
    void _leaveFastMode();
    void _centerDropHint(const QSize &size);
    void _scrollBy(int dx, int dy);
    bool _passMouseWhileDragging() const;

    GraphicsScene *mScene;
    GraphicsEvent *mListener = nullptr;
    DropHintLabel *mDropHint = nullptr;
    double mZoom = 0;
    double mMinZoom = 0;
    double mMaxZoom = 0;
    QRectF mVisualRect;
    bool mDragScrollingEnabled = true;
    bool mMouseEventsWhenDragScrolling = false;
    bool mSpaceHeld = false;
    bool mDragScrolling = false;
    // Whether the scene (its listener or an item) took the last press.
    bool mSceneTookPress = false;
    bool mZooming = false;
    QPoint mLastMousePos;
    // The buttons pressed on the viewport and not yet released.
    CoHeldButtons *mHeld;
    AutoScroller *mAutoScroller;
    QTimer *mResizeTimer;
};
