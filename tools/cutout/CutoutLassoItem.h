#pragma once

#include "CutoutFilterItem.h"
#include "HandleDrawer.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

// The lasso ("lasso"): the area inside a freehand outline is erased from the mask
// or restored. In single-stroke mode one drag is one outline, closed and applied on
// release. In multi-stroke mode drags continue the open outline from either end
// (round handles); it is applied when its ends meet or on apply(), and its drags
// have their own undo and redo until then. Points are in photo pixels, clamped to
// a drawing area of twice the photo (at least 1024 x 1024) around its centre.
class CutoutLassoItem : public CutoutFilterItem
{
    Q_OBJECT

public:
    explicit CutoutLassoItem(CutoutImageItem *imageItem);

    void paint(QPainter *painter, const QRectF &exposedRect) override;
    QString id() const override { return QStringLiteral("lasso"); }
    bool canApply() const override;
    QRectF boundingRect() const override;
    bool mouseEvent(QGraphicsSceneMouseEvent *event) override;

    // 0 erases, 1 restores; used by the next application.
    int strokeMode() const { return mStrokeMode; }
    void setStrokeMode(int mode) { mStrokeMode = mode; }
    bool singleStrokeMode() const { return mSingleStrokeMode; }
    // A change applies an open outline first.
    void setSingleStrokeMode(bool single);

    int undoCount() const { return mUndoList.size(); }
    int redoCount() const { return mRedoList.size(); }
    // Forgets the open outline and its drags, without a signal.
    void clear();
    // Fills the outline (even-odd) into the mask and commits the pair; an outline of
    // fewer than three distinct points changes nothing.
    void updateMaskImage(const QPainterPath &path);

    // In item coordinates.
    QRect drawingArea() const { return mDrawingArea; }
    QPainterPath path() const { return mPath; }
    QPoint firstPoint() const { return mFirstPoint; }
    QPoint lastPoint() const { return mLastPoint; }
    bool isDragging() const { return mDragDirection != 0; }
    // The handles' grab and close distance in photo pixels at the current zoom.
    double handleRadius() const;

Q_SIGNALS:
    void historyChanged(int undoCount, int redoCount);

public Q_SLOTS:
    void enter() override;
    void leave() override;
    void apply() override;
    void compare(bool on, bool original) override;
    void imageChanged() override;
    void undo();
    void redo();

private:
    struct Entry
    {
        QPoint first;
        QPoint last;
        QPainterPath path;
    };

    // Takes back the newest entry of from; the current state goes onto to.
    void _step(QList<Entry> &from, QList<Entry> &to);
    QPoint _pointerPosition(const QPointF &scenePos) const;
    bool _near(const QPoint &a, const QPoint &b) const;
    void _press(const QPoint &p);
    void _move(const QPoint &p);
    void _release();
    void _dashed(QPainter *painter, const QPainterPath &path) const;

    QRect mDrawingArea;
    bool mPressed = false;
    int mStrokeMode = 0;
    bool mSingleStrokeMode = true;
    int mDragDirection = 0;
    QPoint mDragOffset;
    bool mMoved = false;
    QPoint mPressPoint;
    QPoint mDragStart;
    QPoint mDragEnd;
    QPainterPath mDragPath;
    QPoint mFirstPoint;
    QPoint mLastPoint;
    QPainterPath mPath;
    QList<Entry> mUndoList;
    QList<Entry> mRedoList;
    HandleDrawer mHandleDrawer;
};
