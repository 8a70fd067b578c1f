#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QSize>
#include <QVariantMap>
#include <QVector>

#include <memory>

class FilterPerspectiveEngine;
class GraphicsView;
class HandleDrawer;
class QGraphicsSceneMouseEvent;
class QTimer;

namespace FilterTransformWarpEngine {
class TransformWarp;
}

// The quadrilateral of the free transform over the working image, and the mesh of
// the warp. Its four corners are dragged in one of three ways (distort: each
// corner alone, edges along one axis; perspective: a corner slides along an edge
// and its neighbour on that edge moves the other way; skew: the corner alone along
// an edge); in warp mode four nodes and eight control handles bend the rectangle
// before the perspective mapping. Coordinates are the item's own, the rectangle
// centred on the origin; the move drag shifts the item. The band publishes its
// state as the map the transform worker renders.
class EditorTransformRubberBand : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Mode { Distort = 0, Perspective = 1, Skew = 2, Warp = 3 };
    // Handle codes of findHandle() and findMoveHandle().
    enum Handle {
        NoHandle = 0,
        LeftEdge = 5,
        RightEdge = 6,
        TopEdge = 7,
        BottomEdge = 8,
        TopLeft = 9,
        TopRight = 10,
        BottomLeft = 11,
        BottomRight = 12,
        MoveHandle = 13,
        InsideHandle = 16,
        WarpLeft1 = 17,
        WarpLeft2 = 18,
        WarpRight1 = 19,
        WarpRight2 = 20,
        WarpTop1 = 21,
        WarpTop2 = 22,
        WarpBottom1 = 23,
        WarpBottom2 = 24,
    };
    // Corner indices: top left, top right, bottom right, bottom left.
    enum Corner { TL = 0, TR = 1, BR = 2, BL = 3 };
    static constexpr int kMeshPoints = 12;
    static constexpr int kShowShortlyMs = 2000;

    explicit EditorTransformRubberBand(QGraphicsItem *parent = nullptr);
    ~EditorTransformRubberBand() override;

    // The parameter key of mesh point i (0 to 11).
    static QString meshKey(int i);

    int mode() const { return mMode; }
    void setMode(int mode);
    QRectF rect() const { return mRect; }
    void setRect(const QRectF &rect);
    void setBand(const QVariantMap &band);
    void setDefault();
    void setKeepOriginal(bool keep);
    bool keepOriginal() const { return mKeepOriginal; }
    void setGraphicsView(GraphicsView *view);
    GraphicsView *graphicsView() const { return mView; }
    double zoom() const;
    void setImageSize(const QSize &size) { mImageSize = size; }
    QSize imageSize() const { return mImageSize; }

    void showShortly();
    void reset();
    void enterEvent();
    void leaveEvent();
    bool isHovering() const { return mHover; }
    // Lines and handles are drawn: hovering or within the flash after showShortly.
    bool handlesShown() const;
    QTimer *shortTimer() const { return mTimer; }

    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    int findHandle(const QPointF &p) const;
    int findMoveHandle(const QPointF &p) const;

    QPointF corner(int i) const { return mCorners[i]; }
    QPointF warpOffset(int i) const { return mOffsets[i]; }
    bool canTransform() const { return mCanTransform; }
    void checkTransform();

    QVariantMap parameters() const;
    void setParameters(const QVariantMap &parameters);
    QSizeF getSize();
    QRectF getBoundary() const;
    QRectF boundary() const { return mBoundary; }
    // The rectangle left clear of the dimming, in item coordinates.
    QRect clearWindow() const;

    QPointF getPerspectivePoint(const QPointF &p) const;
    QPointF getWarpPoint(const QPointF &p) const;
    QPointF getReversePerspectivePoint(const QPointF &p) const;
    QPointF getWarpNodePoint(int i) const;
    QPointF getWarpControlPoint(int i) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setGraphicsViewCursor(Qt::CursorShape shape);
    QCursor customCursor(int shape) const { return mCursors.value(shape); }

public Q_SLOTS:
    void onTimeout();

Q_SIGNALS:
    void changed();
    void commit();

private:
    void initWarpControl();
    void resetNodes();
    void layCorners();
    void updateWarpEngine();
    void updateCursors();
    QPointF restPoint(int i) const;
    QPointF nodePointFromHandle(int code) const;
    bool containsWarpControl(const QPointF &p, int i, const double &r) const;
    bool containsWarpCorner(const QPointF &p, int i, const double &r) const;
    double getRateX(int i, int j) const;
    double getRateY(int i, int j) const;
    bool checkTransformPoint(const QPointF &a, const QPointF &b, const QPointF &e) const;
    void adJustControlRect(const QPointF &p);
    bool dragStep(const QPointF &p, const QPointF &scenePoint);
    bool dragDistort(const QPointF &p, const QPointF &d);
    bool dragSlide(const QPointF &d);
    bool dragWarp(const QPointF &p);
    void drawWarpLine(QPainter *painter, const QPointF &a, const QPointF &b) const;
    void drawWarpGridLine(QPainter *painter, int i, int j) const;
    void drawWarpControl(QPainter *painter, int node, int control, double z) const;

    QRectF mRect;
    int mMode = Distort;
    QPointF mCorners[4];
    QPointF mRest[kMeshPoints];
    QPointF mOffsets[kMeshPoints];
    QPointF mSnapshot[kMeshPoints];
    int mActive = NoHandle;
    bool mPressed = false;
    QPointF mPressPoint;
    QPointF mPressScene;
    QPointF mGrabOffset;
    QPointF mMoveOffset;
    bool mCanTransform = true;
    bool mKeepOriginal = true;
    bool mHover = false;
    QRectF mBoundary;
    QRectF mControlRect;
    QSize mImageSize = QSize(1, 1);
    GraphicsView *mView = nullptr;
    std::unique_ptr<HandleDrawer> mHandleDrawer;
    std::unique_ptr<FilterTransformWarpEngine::TransformWarp> mWarp;
    std::unique_ptr<FilterPerspectiveEngine> mPerspective;
    QMap<int, QCursor> mCursors;
    int mCursorShape = 0;
    QTimer *mTimer;
    QVector<QPointF> mWarpList;
};
