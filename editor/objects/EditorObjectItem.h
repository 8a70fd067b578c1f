#pragma once

#include "EditorObjectDistortion.h"
#include "GraphicsObject.h"

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

class HandleDrawer;

// The base of every object on an object layer (texts, shapes, images and the glass,
// filter and smart objects). Geometry lives in item coordinates: the rectangle is
// kept centred on the item origin, so pos() is the object's centre in the layer and
// rotation turns it about that centre. A negative width or height mirrors the
// content on that axis. The base owns placement, anchoring to one of nine points
// of a reference rectangle, the drop and outer shadow with their cached bitmap, the
// distortion record and the common part of the state map; a kind supplies its
// content through the on...() hooks. GUI thread only.
class EditorObjectItem : public GraphicsObject
{
    Q_OBJECT

public:
    enum Anchor {
        NoAnchor = 0,
        TopLeft = 1,
        TopCenter = 2,
        TopRight = 3,
        MiddleLeft = 4,
        MiddleCenter = 5,
        MiddleRight = 6,
        BottomLeft = 7,
        BottomCenter = 8,
        BottomRight = 9,
    };

    enum ShadowMode {
        NoShadow = 0,
        DropShadow = 1,
        OuterShadow = 2,
    };

    // Which keys a state map holds: Full everything (history, clones), Style only
    // the appearance (remembered styles for new objects), Project all but the
    // anchor reference rectangle (projects, recipes, the object clipboard).
    enum class StateType {
        Full = 0,
        Style = 1,
        Project = 2,
    };

    // The graphics item type of each kind, by which the layer tells them apart.
    enum ItemType {
        ShapeItemType = QGraphicsItem::UserType + 1,
        TextItemType = QGraphicsItem::UserType + 2,
        ImageItemType = QGraphicsItem::UserType + 3,
        GlassItemType = QGraphicsItem::UserType + 4,
        FilterItemType = QGraphicsItem::UserType + 5,
        SmartItemType = QGraphicsItem::UserType + 6,
    };

    // Geometry read from state maps is held within this many units of the origin.
    static constexpr double kMaxStateCoordinate = 1000000.0;
    // A shadow bitmap larger than this many pixels is not made; the object then
    // paints without its shadow until it is smaller again.
    static constexpr qint64 kMaxShadowPixels = qint64(64) * 1024 * 1024;

    explicit EditorObjectItem(QGraphicsItem *parent = nullptr);
    ~EditorObjectItem() override;

    // ---- virtual operations, in this order ----
    void paint(QPainter *painter, const QRectF &exposedRect) override;
    QRectF boundingRect() const override;

    virtual bool fastMode() const;
    virtual void setFastMode(bool fast);
    virtual ShadowMode shadowMode() const;
    virtual void setShadowMode(ShadowMode mode);
    virtual void invalidateShadow();
    virtual double shadowRadius(ShadowMode mode) const;
    virtual void setShadowRadius(ShadowMode mode, double radius);
    virtual QPointF shadowOffset(ShadowMode mode) const;
    virtual void setShadowOffset(ShadowMode mode, const QPointF &offset);
    virtual double shadowLength(ShadowMode mode) const;
    virtual void setShadowLength(ShadowMode mode, double length);

    virtual QString itemName() const = 0;
    virtual QString titleText() const = 0;
    virtual QImage titleImage(const QSize &size) const = 0;

    virtual bool isDiagonalShape() const;
    virtual bool isValid() const;
    // At least 3 units on both sides, or on either side for a diagonal shape.
    virtual bool isValidSize() const;

    // Inner handles (a shape's bend points, the glass's source): none in the base.
    virtual HandleDrawer *innerHandleDrawer(int index) const;
    virtual bool innerHandleLine(int index, QPointF &other) const;
    virtual QPointF innerHandlePos(int index) const;
    virtual void setInnerHandlePos(int index, const QPointF &scenePos, double zoom, bool shift);
    virtual bool sizeGuideEnabled() const;

    // The size of the picture the object belongs to, against which kinds measure
    // what follows the picture rather than the object (pen widths, shadow lengths).
    virtual QSizeF referenceSize() const;
    // False when size equals the current one.
    virtual bool setReferenceSize(const QSizeF &size);

    virtual QRectF rect() const;
    // The base ignores align; kinds use it to keep an edge or an aspect ratio.
    virtual void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment());
    // Resizes keeping the anchored point of the rectangle, then re-centres.
    virtual void setRectByAnchor(const QRectF &rect);
    // Scales reference size, rectangle and position about the parent's origin.
    virtual void scaleTo(double factor);
    // r (with the perspective, when there is one) mapped to the scene.
    virtual QRectF sceneRectForGuide(const QRectF &rect) const;

    // Opacity in percent, truncated; setAlpha neither clamps nor signals.
    virtual int alpha() const;
    virtual void setAlpha(int alpha);
    // Rotation truncated toward zero.
    virtual int angle() const;
    virtual void setAngle(int angle);

    virtual bool isFlipContentSupported() const;
    virtual void flipContent(bool horizontal);
    virtual void resetFlipContent();
    // Kinds that render asynchronously wait here until their content is ready.
    virtual void sync();

    // Extra room the outer shadow needs beyond the content, per axis.
    virtual QPointF outerShadowPadding() const;
    // The hit area: the normalised rectangle, widened to at least minSize about its
    // centre so that thin objects stay easy to hit.
    virtual QPainterPath boundingPath(const QSizeF &minSize) const;
    virtual bool inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const;

    // ---- placement ----
    QRectF adjustRectByAnchor(const QRectF &rect, Anchor anchor) const;
    // Moves the rectangle's centre to the item origin without moving the object.
    void adjustCenter();
    void setCenter(const QPointF &center) { setPos(center); }
    void setCenter(double x, double y) { setPos(x, y); }
    // The angle in [-180, 180].
    static double fixAngle(double degrees);
    static QRectF adjustSizeWithAspectRatio(
        const QRectF &rect, Qt::Alignment align, double aspectWidth, double aspectHeight);

    // ---- anchor ----
    Anchor anchor() const { return mAnchor; }
    // A new anchor puts the centre on its anchor point (offset (0, 0)).
    void setAnchor(Anchor anchor);
    QPointF anchorOffset() const { return mAnchorOffset; }
    // Anchored: the centre goes to anchor point + offset; else the offset is only kept.
    void setAnchorOffset(const QPointF &offset);
    void setAnchorAndOffset(Anchor anchor, const QPointF &offset);
    // The offset from the current position (after a move); emits anchorChanged().
    void updateAnchorOffset();
    QRectF anchorRefRect() const { return mAnchorRefRect; }
    // An anchored object follows the new rectangle.
    void setAnchorRefRect(const QRectF &rect);
    static QString idOfAnchor(Anchor anchor);
    // Exact match; NoAnchor for the empty or an unknown id.
    static Anchor anchorFromId(const QString &id);

    // ---- saved pose (while the rubber band rotates or resizes) ----
    void savePosAndAngle();
    QPointF savedPos() const { return mSavedPos; }
    double savedAngle() const { return mSavedAngle; }

    // ---- state ----
    QVariantMap state(StateType type) const;
    // Missing keys take their defaults; numbers from outside are held finite and
    // within kMaxStateCoordinate, the opacity within 0 to 1.
    void restoreState(const QVariantMap &map, StateType type);

    // ---- shadow ----
    static QString convertShadowModeToString(ShadowMode mode);
    static ShadowMode convertStringToShadowMode(const QString &id);
    // The cached half-resolution shadow (null before the first shadowed paint, with
    // no shadow or when the shadow would be too large).
    const QImage &shadowImage() const { return mShadowImage; }
    // The full-resolution size the cached shadow stands for.
    QSize shadowCanvasSize() const { return QSize(mShadowCanvasWidth, mShadowCanvasHeight); }

    // ---- distortion ----
    // The object's own record, for callers that edit it directly; they call
    // updateDistortion() afterwards.
    EditorObjectDistortion *distortion() { return &mDistortion; }
    const EditorObjectDistortion *distortion() const { return &mDistortion; }
    bool distortionEnabled() const { return mDistortion.enabled(); }
    void setDistortionEnabled(bool enabled);
    QPolygonF perspectiveQuad() const { return mDistortion.perspectiveQuad(); }
    void setPerspectiveQuad(const QPolygonF &quad);
    bool hasPerspectiveTransform() const { return mDistortion.hasPerspectiveTransform(); }
    QTransform perspectiveTransform(const QRectF &rect) const
    {
        return mDistortion.perspectiveTransform(rect);
    }
    void updateDistortion();

Q_SIGNALS:
    void rectChanged(QRectF rect);
    void stateChanged();
    void anchorChanged();
    void distortionChanged();
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void titleTextChanged();
    void titleImageChanged();

protected:
    // The bounds of the painted content for the normalised rectangle content.
    virtual QRectF onBoundingRect(const QRectF &content) const = 0;
    virtual void onRectChanged(const QRectF &rect);
    virtual void onAngleChanged(int angle);
    virtual void onDistortionChanged(bool enabledChanged);
    // Paints the content into the normalised rectangle content.
    virtual void onPaint(QPainter *painter, const QRectF &content, const QRectF &exposed) = 0;
    // Paints the silhouette that casts the shadow into rect.
    virtual void onPaintShadow(QPainter *painter, const QRectF &rect);
    virtual void onState(QVariantMap &map, StateType type) const = 0;
    virtual void onRestoreState(const QVariantMap &map, StateType type) = 0;

public:
    // A new, unparented object of the same kind with the same full state.
    virtual EditorObjectItem *clone() const = 0;

protected:
    // A kind's numbers and points from a state map, as the base reads its own: a
    // missing or non-finite value gives the fallback, a point's coordinates are held
    // within kMaxStateCoordinate.
    static double stateNumber(const QVariantMap &map, const QString &key, double fallback);
    static QPointF statePoint(const QVariantMap &map, const QString &key);
    // The setter behind setRect (no anchor) and setRectByAnchor.
    void _setRect(const QRectF &rect, Anchor anchor);
    void paintShadowImage(QPainter *painter);

private:
    QPointF _anchorPoint() const;
    void _shadowValueChanging(ShadowMode mode);

    QRectF mRect;
    QSizeF mReferenceSize { -1, -1 };
    Anchor mAnchor = NoAnchor;
    QPointF mAnchorOffset;
    QRectF mAnchorRefRect;
    QPointF mSavedPos;
    int mSavedAngle = 0;
    bool mFastMode = false;
    ShadowMode mShadowMode = NoShadow;
    bool mShadowDirty = false;
    double mDropShadowRadius = 0;
    QPointF mDropShadowOffset;
    double mOuterShadowRadius = 0;
    double mOuterShadowLength = 0;
    QSizeF mShadowContentSize { -1, -1 };
    double mShadowPaddingX = -1;
    double mShadowPaddingY = -1;
    int mShadowCanvasWidth = -1;
    int mShadowCanvasHeight = -1;
    QImage mShadowImage;
    // The shadow at the last zoomed-out screen size, and the image it was made from.
    QImage mShadowScaled;
    qint64 mShadowScaledKey = 0;
    EditorObjectDistortion mDistortion;
};
