#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>

#include <memory>

class EditorGradientRubberBandAngleItem;
class GraphicsView;
class HandleDrawer;
class QBrush;
class QGraphicsSceneMouseEvent;
class QTimer;

// A soft focus shape edited on the canvas: a band that runs from an inner to an
// outer boundary around a centre, circular (two concentric ellipses), linear (two
// lines above the centre) or reflected (two lines on each side), turned by the
// item's rotation. The item is a child of an image item centred on its origin;
// its position is the shape's centre and all distances are image pixels. The
// three modes keep their own distances side by side, so switching the mode
// brings each one's last shape back.
//
// The shape travels as a parameter map ("mode", "inverted", "rect", "innerPoint",
// "outerPoint", "center", "angle"), from which createBrush makes a black brush of
// varying alpha for any target size: transparent inside the inner boundary, opaque
// outside the outer one (the other way round when inverted), with an in-out
// quadratic ramp between. Tilt-shift and the adjustment masks store that map.
//
// The owner forwards the scene's mouse events and the view's enter and leave; the
// item takes no input of its own. Outside the view and after the 2 s of
// showShortly() only the centre marker shows. GUI thread, but for createBrush.
class EditorGradientRubberBand : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Mode { Circular = 0, Linear = 1, Reflected = 2 };
    // Bits of the handle codes of findHandle.
    enum HandleBit {
        HandleInner = 0x001,
        HandleOuter = 0x002,
        HandleRotate = 0x004,
        HandleMove = 0x008,
        HandleLeft = 0x010,
        HandleRight = 0x020,
        HandleTop = 0x040,
        HandleBottom = 0x080,
        HandleOutline = 0x100,
    };

    explicit EditorGradientRubberBand(QGraphicsItem *parent = nullptr);
    ~EditorGradientRubberBand() override;

    int mode() const { return mMode; }
    void setMode(int mode);
    bool inverted() const { return mInverted; }
    void setInverted(bool inverted);

    QRectF rect() const { return mRect; }
    // The image rectangle in the parent's coordinates; the shape goes back to its
    // defaults for it, centred and unturned.
    void setRect(const QRectF &rect);
    // The default distances for the current rectangle.
    void resetNodes();

    QVariantMap parameters() const;
    // Restores a shape stored for another rectangle, scaled into the current one.
    // A map that cannot describe a shape (see createBrush) leaves the defaults.
    // Neither repaints nor reports changed().
    void setParameters(const QVariantMap &parameters);

    // The mask brush of a shape map laid out for a target of size (its top-left
    // corner at the origin). False, with brush untouched, for an empty map, an
    // unknown mode, a "rect" that is empty or not finite, a number that is not
    // finite (but for "angle", which then counts as 0), an outer distance or radius
    // of 0 or less, an empty target, or values that scaling to the target carries
    // beyond any number. Any thread.
    static bool createBrush(const QVariantMap &parameters, const QSizeF &size, QBrush &brush);

    double zoom() const;
    // Shows the whole shape for the next 2 s, whether the pointer is in the view or not.
    void showShortly();
    bool isShownFully() const;
    // Drops the grabbed handle.
    void reset();
    GraphicsView *graphicsView() const;
    // Null: the item takes no mouse input.
    void setGraphicsView(GraphicsView *view);

    // A scene mouse event handed on by the owner; whether it was used (a press and
    // a release always, a drag step when it changed the shape, a hover never).
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent();
    void leaveEvent();

    // The handle code (HandleBit) of a point in item coordinates.
    int findHandle(const QPointF &point) const;
    EditorGradientRubberBandAngleItem *angleItem() const { return mAngleItem; }
    // The cursor the item last set on the view (a Qt::CursorShape; 2 the rotate
    // and 5 the turned resize cursor are its own).
    int cursorShape() const { return mCursorShape; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void changed();

public Q_SLOTS:
    void onTimeout();

private:
    void updateCursors(double angle);
    void setGraphicsViewCursor(Qt::CursorShape shape);
    bool adjustLines(const QPointF &itemPos, const QPointF &scenePos);
    bool _adjustCircular(const QPointF &p);
    void _press(QGraphicsSceneMouseEvent *event, const QPointF &p);
    void _release();
    QPointF _parentPos(const QPointF &scenePos) const;
    double _handleRadius() const;

    QPointer<GraphicsView> mView;
    EditorGradientRubberBandAngleItem *mAngleItem;
    std::unique_ptr<HandleDrawer> mHandleDrawer;
    QRectF mRect;
    int mMode = Circular;
    bool mInverted = false;
    QPointF mCircularInner;
    QPointF mCircularOuter;
    double mLinearInner = 0;
    double mLinearOuter = 0;
    double mReflectedInner = 0;
    double mReflectedOuter = 0;

    // drag state, from press to release
    int mHandle = 0;
    bool mPressed = false;
    QPointF mPressPos;
    double mOffset = 0;
    QPointF mMoveOffset;
    QPointF mPressRadii;
    QPointF mPressScenePos;
    double mPressRotation = 0;

    // cursors
    double mHoverAngle = 0;
    double mCursorAngle = 0;
    int mCursorShape = 0;
    QMap<int, QCursor> mCursors;
    QPixmap mResizePixmap;
    QPixmap mEmptyMarker;
    QPixmap mLinearMarker;
    QSize mEmptyMarkerSize;
    QSize mLinearMarkerSize;

    bool mHovered = false;
    QTimer *mShowTimer;
};
