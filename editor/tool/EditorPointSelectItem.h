#pragma once

#include "HandleDrawer.h"

#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>

class GraphicsView;
class QGraphicsSceneMouseEvent;
class QTimer;

// A crosshair over an image rectangle that places the centre of an effect and, in
// the two-point modes, a direction point (the header) and a move handle halfway
// between them. The points travel as the "pointparameters" map: "centerpos" and
// "headerpos" as fractions of the rectangle, (0, 0) its top-left corner.
//
// The item stays at the scene origin, so item and scene coordinates agree. It
// takes no mouse or hover input of its own: its owner (a listener of the view)
// hands it the scene's mouse events and the view's enter and leave. A drag keeps
// the centre on the rectangle and the header on it (mode 1) or on the rectangle
// 1.5 times as large about the origin (mode 2); a click puts a point where it was
// made, also beside the image. changed() follows a click, the end of a drag and,
// with tracking on, every move of one.
//
// Used on the editor canvas itself and inside EditorPointSelectFrame. GUI thread.
class EditorPointSelectItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum POINT_MODE {
        PointCenter = 0,       // the centre only
        PointHeader = 1,       // centre and header
        PointHeaderMove = 2,   // centre, header and the handle that moves both
    };
    enum Handle { HandleNone = 0, HandleHeader = 1, HandleCenter = 2, HandleBoth = 3 };

    // headerDefault chooses the header's default place: a quarter of the
    // rectangle up and left of the centre, or (off) 0.4375 of its height away at
    // 45 degrees.
    EditorPointSelectItem(GraphicsView *view, QGraphicsItem *parent, bool headerDefault);

    POINT_MODE mode() const { return mMode; }
    void setMode(POINT_MODE mode);
    bool tracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }

    QRectF rect() const { return mRect; }
    // Places the points at their defaults for the rectangle, then applies the
    // pending parameters; changed().
    void setRect(const QRectF &rect);

    QVariantMap parameters() const;
    // Kept as pending until the next setRect or applyParameters.
    void setParameters(const QVariantMap &parameters);
    // Moves the points to the pending map and clears it; a key the map lacks
    // counts as the top-left corner, a point that is not finite leaves its point
    // where it is. An empty pending map changes nothing.
    void applyParameters();
    QVariantMap pendingParameters() const { return mPending; }

    // Drops the handle in use and puts the centre back at the origin; the header
    // keeps its place.
    void reset();

    QPointF centerPos() const { return mCenter; }
    QPointF headerPos() const { return mHeader; }
    double zoom() const;
    void setGraphicsViewCursor(Qt::CursorShape shape);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The handle under a point (Handle).
    int findHandle(const QPointF &point) const;
    // A press, move or release in scene coordinates; whether it was used.
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent();
    void leaveEvent();
    bool isHovered() const { return mHovered; }
    // Shows the crosshair for two seconds; from the first call on it shows only
    // then and while hovered.
    void showShortly();
    // Whether paint draws anything now.
    bool isShown() const;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onTimeout();

private:
    QPointF _clampedToRect(const QPointF &point) const;
    QPointF _clampedHeader(const QPointF &point) const;
    void _move(const QPointF &pos);

    QPointer<GraphicsView> mView;
    QRectF mRect;
    QPointF mCenter;
    QPointF mHeader;
    POINT_MODE mMode = PointCenter;
    QVariantMap mPending;
    HandleDrawer mCenterHandle;
    HandleDrawer mHeaderHandle;
    HandleDrawer mMoveHandle;

    int mActive = HandleNone;
    bool mDragging = false;
    QPointF mPressPos;
    QPointF mPressCenter;
    QPointF mPressHeader;

    bool mTracking = false;
    bool mHovered = false;
    bool mAlwaysVisible = true;
    QTimer *mTimer;
    bool mHeaderDefault;
};
