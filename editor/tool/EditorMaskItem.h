#pragma once

#include "ActionProperty.h"
#include "GraphicsEvent.h"
#include "GraphicsObject.h"

#include <QBrush>
#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class EditorGradientRubberBand;
class EditorMaskContext;
class EditorMaskCursorItem;
class FilterProcessor;
class FilterWorker;
class GraphicsView;
class QGraphicsSceneMouseEvent;

// The canvas item through which the user draws an adjustment mask over the edited
// picture; the editing context keeps one per editor over its view, hidden until a
// tool's mask controls switch it on. While enabled it is the view's listener: in
// shape mode the gradient rubber band edits a circular, linear or reflected shape;
// in brush mode press, move and release make a soft stroke whose segments are
// rendered on the filter controller's thread, one request in flight at a time, and
// merged into the mask's bitmap when the stroke ends.
//
// It paints a preview (the unfiltered picture outside the mask over the filtered
// one below), or, while painting and when the mask view is on, a pattern over the
// masked area. Its rectangle is the displayed picture's; k image pixels of the
// mask make one canvas unit (the mask may cover a reduced copy).
class EditorMaskItem : public GraphicsObject, public GraphicsEvent
{
    Q_OBJECT

public:
    enum Mode { ShapeMode = 0, BrushMode = 1 };
    enum BrushModeValue { PlusBrush = 0, MinusBrush = 1 };

    explicit EditorMaskItem(GraphicsView *view, QGraphicsItem *parent = nullptr);
    ~EditorMaskItem() override;

    QRectF boundingRect() const override;
    QRectF rect() const { return mRect; }
    void setRect(const QRectF &rect);

    bool isMaskEnabled() const { return isVisible(); }
    // On: the item takes the view's listener, drag scrolling and cursor and the mask
    // is sized to imageSize, empty. Off: all of them go back and the mask's bitmaps
    // are released (once a stroke request still out has come back).
    void setMaskEnabled(bool on, const QSize &imageSize);

    int mode() const { return mMode; }
    void setMode(int mode);
    int shapeMode() const { return mShapeMode; }
    void setShapeMode(int shapeMode);
    void invertShape();
    int brushMode() const { return mBrushMode; }
    void setBrushMode(int brushMode);
    void updateCursorItem();
    static bool isPlusBrush(int brushMode) { return brushMode == PlusBrush; }
    int brushRadius() const { return mBrushRadius; }
    void setBrushRadius(int radius);
    int brushHardness() const { return mBrushHardness; }
    void setBrushHardness(int hardness);

    // Each answers whether the mask holds content afterwards.
    bool invertBrush();
    bool fillBrush();
    bool clearBrush();
    // Brush mode: inverts the bitmap; shape mode: turns the shape inside out. The
    // answer comes from the bitmap in both modes.
    bool invert();

    bool maskOn() const { return mMaskOn; }
    void setMaskOn(bool on);
    bool isComparing() const { return mComparing; }
    bool isStroking() const { return mStroking; }
    int pendingRequests() const { return mPendingRequests; }

    void setSourceImage(const QImage &image);
    void setBitmapImage(const QImage &image);
    QImage bitmapImage() const;
    QVariantMap parameters() const;
    void loadParameters(const QVariantMap &parameters);
    bool isModified() const;
    // The mask in dark red on transparency, fitted and centred into size.
    QImage thumbnailImage(const QSize &size);

    EditorMaskContext *context() const { return mContext; }
    EditorGradientRubberBand *rubberBand() const { return mRubberBand; }
    EditorMaskCursorItem *cursorItem() const { return mCursorItem; }
    GraphicsView *graphicsView() const;

    void paint(QPainter *painter, const QRectF &exposedRect) override;
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void emitCreateStroke(const QString &cmd, const QPainterPath &path, bool plus);
    void setContextMode();

public Q_SLOTS:
    void compareImage(bool on);
    void setCursorEmphasis(bool emphasis);

Q_SIGNALS:
    void maskLoaded();
    void maskOnChanged(bool on);
    void showWaitingRequested();
    void hideWaitingRequested();

private Q_SLOTS:
    void onChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onStrokeCreated(EditorMaskContext *context, QVariantMap parameters);

private:
    // Image pixels per canvas unit.
    double _scale() const;
    void _send(const QString &cmd);
    void _showBrushCursor();
    void _setViewCursor(const QCursor &cursor);
    // Releases the bitmaps and resets the brush (the disabled state), or sizes them
    // anew for an enabled item, once no request is out.
    void _settleIdle();

    QPointer<GraphicsView> mView;
    EditorMaskContext *mContext;
    EditorGradientRubberBand *mRubberBand;
    EditorMaskCursorItem *mCursorItem;
    QRectF mRect;
    QBrush mTextureBrush;
    GraphicsEvent *mSavedListener = nullptr;
    bool mSavedDragScrolling = true;
    QCursor mSavedCursor;
    int mMode = BrushMode;
    int mShapeMode = 0;
    int mBrushMode = PlusBrush;
    int mBrushRadius = 50;
    int mBrushHardness = 0;
    QPainterPath mPendingPath;
    QPoint mLastPoint;
    bool mStroking = false;
    bool mMaskOn = false;
    bool mComparing = false;
    bool mPressed = false;
    bool mWaiting = false;
    // The size the bitmaps take once the request out has come back; invalid: released.
    bool mIdleWorkPending = false;
    QSize mIdleImageSize;
    FilterProcessor *mProcessor;
    std::unique_ptr<FilterWorker> mStrokeWorker;
    int mPendingRequests = 0;
    QVariantMap mRequestMap;
};
