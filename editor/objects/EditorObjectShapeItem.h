#pragma once

#include "CoBrush.h"
#include "EditorGradient.h"
#include "EditorObjectItem.h"
#include "EditorObjectShapeVector.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QVector>

#include <memory>

class HandleDrawer;

// The shape object: a rectangle, rounded rectangle, ellipse, line, arrow or vector
// figure over the photo, stroked (a pen of a width measured against the picture,
// a dash pattern and a cap) or filled. Every outline is a path that painting fills:
// a stroked type's path already is the pen's stroke of its figure. Lines and arrows
// run along the rectangle's diagonal in one to three segments bent by inner handles,
// straight or as one smooth spline; arrows end in one of the head types. Paths are
// built only when their key (rectangle, pen, outline, perspective) changes and kept
// in two caches, one for painting and one for hit tests. Fill by a brush or a
// gradient, an outline, and the silhouettes of the drop and outer shadows. GUI
// thread only.
class EditorObjectShapeItem : public EditorObjectItem
{
    Q_OBJECT

public:
    // The paths built for one key; the paint cache uses the object's pen, the hit
    // cache a widened solid one.
    struct PathCache {
        bool valid = false;
        QRectF rect;
        double penWidth = 0;
        int penStyle = Qt::SolidLine;
        int dashOffset = 0;
        QVector<qreal> dashPattern;
        int capStyle = Qt::RoundCap;
        int joinStyle = Qt::RoundJoin;
        bool outlineEnabled = false;
        int outlineWidth = 0;
        bool distortionEnabled = false;
        QPolygonF perspectiveQuad;

        QPainterPath path;
        double scale = 1;
        double outlineStrokeWidth = 0;
        QRectF pathRect;
        QRectF guideRect;
        QPainterPath outlinePath;
        QRectF outlineRect;
        // The outline's stroke alone, which painting fills rather than stroking the
        // path anew each time.
        QPainterPath outlineStroke;
    };

    explicit EditorObjectShapeItem(const QString &shapeType, QGraphicsItem *parent = nullptr);
    ~EditorObjectShapeItem() override;

    int type() const override { return ShapeItemType; }

    // ---- the base's operations ----
    QString itemName() const override;
    QString titleText() const override { return itemName(); }
    QImage titleImage(const QSize &size) const override;
    bool isDiagonalShape() const override;
    HandleDrawer *innerHandleDrawer(int index) const override;
    QPointF innerHandlePos(int index) const override;
    // snap: the across-distance (item units) within which the line snaps straight.
    void setInnerHandlePos(int index, const QPointF &scenePos, double snap, bool shift) override;
    bool sizeGuideEnabled() const override;
    bool setReferenceSize(const QSizeF &size) override;
    void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment()) override;
    QRectF sceneRectForGuide(const QRectF &rect) const override;
    bool isFlipContentSupported() const override;
    void flipContent(bool horizontal) override;
    void resetFlipContent() override;
    QPointF outerShadowPadding() const override;
    QPainterPath boundingPath(const QSizeF &minSize) const override;
    // The drop shadow's direction is recomputed: a turn made while it was off still
    // counts.
    void setShadowMode(ShadowMode mode) override;
    EditorObjectItem *clone() const override;

    // ---- type ----
    QString shapeType() const { return mShapeType; }
    bool isStroke() const;
    bool isVector() const;
    bool hasRound() const;

    // ---- geometry settings ----
    QString arrowType() const { return mArrowType; }
    void setArrowType(const QString &type);
    // The setting as given; the pen holds it within 1 to 100.
    int strokeWidth() const { return mStrokeWidth; }
    void setStrokeWidth(int width);
    QString strokePattern() const { return mStrokePattern; }
    void setStrokePattern(const QString &pattern);
    QString strokeCap() const { return mStrokeCap; }
    void setStrokeCap(const QString &cap);
    int round() const { return mRound; }
    void setRound(int round);
    int lineSegmentCount() const { return mLineSegmentCount; }
    void setLineSegmentCount(int count);
    bool lineSegmentCurve() const { return mLineSegmentCurve; }
    void setLineSegmentCurve(bool curve);
    QString lineSegmentType() const;
    void setLineSegmentType(const QString &type);
    // The bend of an inner handle, in the line's frame divided by its length.
    QPointF innerHandleOffset(int index) const;

    // ---- appearance ----
    CoBrush brush() const { return mBrush; }
    void setBrush(const CoBrush &brush);
    EditorGradient gradient() const { return mGradient; }
    void setGradient(const EditorGradient &gradient);
    bool outlineEnabled() const { return mOutlineEnabled; }
    void setOutlineEnabled(bool enabled);
    CoBrush outlineBrush() const { return mOutlineBrush; }
    void setOutlineBrush(const CoBrush &brush);
    int outlineWidth() const { return mOutlineWidth; }
    void setOutlineWidth(int width);
    int dropShadowAngle() const { return mDropShadowAngle; }
    void setDropShadowAngle(int degrees);
    int dropShadowLength() const { return mDropShadowLength; }
    void setDropShadowLength(int percent);
    int dropShadowRadius() const { return mDropShadowRadius; }
    void setDropShadowRadius(int percent);
    QColor dropShadowColor() const { return mDropShadowColor; }
    void setDropShadowColor(const QColor &color);
    int outerShadowLength() const { return mOuterShadowLength; }
    void setOuterShadowLength(int percent);
    int outerShadowRadius() const { return mOuterShadowRadius; }
    void setOuterShadowRadius(int percent);
    QColor outerShadowColor() const { return mOuterShadowColor; }
    void setOuterShadowColor(const QColor &color);

    // ---- pen ----
    QPen pen() const { return mPen; }
    // 0 without a reference size; else the setting held within 1 to 100, in percent
    // of a tenth of the shorter reference side.
    double calculatePenWidth(int width) const;
    void updateBrushAndPen();

    // ---- paths ----
    QPainterPath makePath(QRectF rect, const QPen &pen, double *scale, QPainterPath *guidePath) const;
    QPainterPath makeLinePath(const QPointF &a, const QPointF &b, const QPointF &p, const QPointF &q, QPointF *end,
        double *endAngle, bool *bent) const;
    QPainterPath makeArrowPath(const QString &type, const QRectF &rect, const QPen &pen, double minStem,
        double *scale, QPainterPath *guidePath) const;

    // ---- caches ----
    void updatePathCache(PathCache *cache, const QRectF &rect, const QPen &pen) const;
    void clearPathCache();
    double computeOutlineWidth(double scale) const;
    // The paint cache, up to date for the normalised rectangle.
    const PathCache &paintCache() const;
    // How often an outline path was built (tests and benchmarks watch it).
    int pathBuildCount() const { return mPathBuilds; }

    // ---- vector figures ----
    bool keepAspectRatio() const;
    void setKeepAspectRatio(bool keep);
    // The lock in effect: set, distortion off, and a figure with a natural size.
    bool checkKeepAspectRatio() const;
    void updateSize(bool check);
    void setShapeVectorFile(const QString &path);
    QString shapeVectorFile() const { return mVector.filePath(); }
    QSizeF shapeVectorSize() const { return mVector.size(); }
    bool isCompoundVector() const;
    bool isVectorSupportStroke() const;
    // Switches "vector" to "vector-fill" (fill true) or back, taking the remembered
    // style of the other kind; anything else is ignored.
    void setVectorType(bool fill, const QVariantMap &remembered);

    // ---- shadows ----
    void updateShadow();

    // ---- states ----
    static void setShapeTypeOfState(QVariantMap &state, const QString &shapeType);
    static void copySharedParametersOfState(QVariantMap &to, const QVariantMap &from);
    // An unparented object of the type a state names; the caller restores the state.
    static EditorObjectShapeItem *createFromState(const QVariantMap &state);

protected:
    QRectF onBoundingRect(const QRectF &content) const override;
    void onRectChanged(const QRectF &rect) override;
    void onAngleChanged(int angle) override;
    void onDistortionChanged(bool enabledChanged) override;
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &exposed) override;
    void onPaintShadow(QPainter *painter, const QRectF &rect) override;
    void onState(QVariantMap &map, StateType type) const override;
    void onRestoreState(const QVariantMap &map, StateType type) override;

private:
    bool _validHandle(int index) const;
    // Base point of an inner handle on the straight line, in item coordinates.
    QPointF _handleBase(int index) const;
    // Repaints after a change the cache key does not see.
    void _geometryChanged(bool emitState);
    void _setStrokedDefaults();
    QPainterPath _mirrored(const QPainterPath &path, const QRectF &rect) const;

    QString mShapeType;
    QString mArrowType;
    int mStrokeWidth = 10;
    QString mStrokePattern;
    QString mStrokeCap;
    int mRound = 30;
    int mLineSegmentCount = 2;
    bool mLineSegmentCurve = true;
    QPointF mHandleOffset[2];
    QPen mPen;
    EditorObjectShapeVector mVector;
    std::unique_ptr<HandleDrawer> mHandleDrawer;

    CoBrush mBrush;
    EditorGradient mGradient;
    bool mOutlineEnabled = false;
    CoBrush mOutlineBrush;
    int mOutlineWidth = 50;
    int mDropShadowAngle = 45;
    int mDropShadowLength = 7;
    int mDropShadowRadius = 0;
    QColor mDropShadowColor;
    int mOuterShadowLength = 30;
    int mOuterShadowRadius = 30;
    QColor mOuterShadowColor;
    bool mKeepAspectRatio = false;

    mutable PathCache mPaintCache;
    mutable PathCache mHitCache;
    mutable int mPathBuilds = 0;
};
