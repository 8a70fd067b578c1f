#pragma once

#include "CoBrush.h"
#include "GraphicsObject.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

class EditorPropertyWidget;
class HandleDrawer;
class QGraphicsSceneMouseEvent;

// The crop tool's item on the editor canvas: the crop rectangle (or the rectangle
// around a circle) that the user draws, resizes and moves, or the four free
// corners of a perspective crop. It veils what will be cut away, draws thirds, a
// size label and handles that keep their screen size, previews the fill of a
// circular crop's corners and keeps a locked aspect ratio while dragging.
//
// The item stands at the scene origin, where the editor centres the photo, and
// works in photo pixels: photo pixel (x, y) is scene point (x - W/2, y - H/2) for
// a W x H photo (integer halves). The rectangle is inclusive (left, top, right,
// bottom) and may be flipped while it is dragged; rect() is normalised. The panel
// that owns it passes the canvas's mouse events and arrow keys on and reads the
// mode, rectangle, corners and fill back.
//
// Settings "Editor/Crop": the circular crop's fill ("backgroundBrush") and
// whether its corners stay transparent ("backgroundTransparent"); "mode" is always
// written as "rectangle" and every item starts in RectangleMode.
class EditorCropRubberBand : public GraphicsObject
{
    Q_OBJECT

public:
    enum CropMode { RectangleMode = 0, CircularMode = 1, PerspectiveMode = 2 };
    enum Handle {
        HandleNone = 0,
        HandleLeft = 1,
        HandleRight = 2,
        HandleTop = 4,
        HandleBottom = 8,
        HandleMove = 16,
    };

    EditorCropRubberBand(EditorPropertyWidget *widget, QGraphicsItem *parent);
    ~EditorCropRubberBand() override;

    CropMode mode() const { return mMode; }
    void setMode(CropMode mode);
    CoBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const CoBrush &brush);
    bool backgroundTransparent() const { return mBackgroundTransparent; }
    void setBackgroundTransparent();
    // The fill the preview paints.
    CoBrush drawBrush() const { return mDrawBrush; }

    QRect rect() const { return mRect.normalized(); }
    void setRect(const QRect &rect);
    bool isEmpty() const;
    QList<QPoint> pointList() const { return mPointList; }
    void setPointList(const QList<QPoint> &points);
    QSize ratio() const;
    void setRatio(QSize ratio);
    QSize maxSize() const { return mMaxSize; }
    void setMaxSize(const QSize &size);
    void setZoom(double zoom);
    void updateBoundingRect();
    double zoom() const;
    QRectF boundingRect() const override { return mBoundingRect; }
    bool isPressed() const { return mPressed; }

    // A step in view pixels (arrow keys); only for an unflipped rectangle.
    void moveRect(int dx, int dy);
    void reset();
    void setDefaultCursorShape(Qt::CursorShape shape) { mDefaultCursorShape = shape; }
    void setGraphicsViewCursor(Qt::CursorShape shape);
    // True when the event was used.
    bool mouseEvent(QGraphicsSceneMouseEvent *event);

    int findHandle(const QPoint &p) const;
    int findHandleIndex(const QPoint &p) const;
    QRect adjustRect(const QRect &r, int handle, int dx, int dy);
    void checkTransform();
    // Whether corner p with its next (a) and previous (b) neighbour turns as the
    // corners of an upright rectangle listed clockwise; false when a or b is p.
    bool checkTransformPoint(const QPoint &p, const QPoint &a, const QPoint &b) const;

    void restoreConfig();
    void saveConfig() const;

    // The perspective quad is convex in corner order; the panel reads it to enable
    // its actions.
    bool quadValid = true;

Q_SIGNALS:
    void changed();

protected:
    void paint(QPainter *painter, const QRectF &exposedRect) override;

private:
    QPoint _photoPoint(const QPointF &scenePos) const;
    double _hitRadius() const;
    void _paintPerspective(QPainter *painter);
    void _paintRect(QPainter *painter);
    void _paintLabel(QPainter *painter, const QRectF &rf);
    void _setHoverCursor(const QPoint &p);

    HandleDrawer *mHandleDrawer;
    EditorPropertyWidget *mPropertyWidget;
    CropMode mMode = RectangleMode;
    CoBrush mBackgroundBrush;
    bool mBackgroundTransparent = true;
    CoBrush mDrawBrush;
    QRect mRect;
    QList<QPoint> mPointList;
    QRectF mBoundingRect;
    QSize mMaxSize{-1, -1};
    double mRatioWidth = -1.0;
    double mRatioHeight = -1.0;
    Qt::CursorShape mDefaultCursorShape = Qt::CrossCursor;
    int mActiveHandle = HandleNone;
    int mActivePoint = -1;
    bool mPressed = false;
    QPoint mPressPos;
    QRect mPressRect;
    QPoint mPressPoint;
    QPoint mLastPos;
};
