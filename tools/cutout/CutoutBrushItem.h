#pragma once

#include "ActionProperty.h"
#include "CutoutFilterItem.h"

#include <QPoint>
#include <QRect>

#include <memory>

class EditorBrushCursorItem;
class FilterCutoutBrushWorker;
class FilterProcessor;

// The cut-out brush ("brush"): a round brush whose radius is in screen pixels
// erases the mask or paints it back. Each segment is painted into a working copy
// of the hard mask and patched into the layer's preview at once; on release one run
// of the cut-out brush worker softens the stroke's area of the feathered mask on
// the filter controller thread, and the stroke becomes one step of the history.
// Strokes are serialised: a press while the last stroke's run is in flight is
// ignored (the cursor shows the busy emphasis), so every stroke starts from a mask
// that holds the previous one, and the working pair is touched again only after the
// run has finished.
class CutoutBrushItem : public CutoutFilterItem
{
    Q_OBJECT

public:
    static constexpr int kMaxBrushRadius = 60;

    explicit CutoutBrushItem(CutoutImageItem *imageItem);
    ~CutoutBrushItem() override;

    void paint(QPainter *painter, const QRectF &exposedRect) override {}
    QString id() const override { return QStringLiteral("brush"); }
    void mouseEnter(bool entered) override;
    bool mouseEvent(QGraphicsSceneMouseEvent *event) override;

    // 0 erases, 1 restores.
    int strokeMode() const { return mStrokeMode; }
    void setStrokeMode(int mode);
    // In screen pixels, bounded to 0 ... kMaxBrushRadius.
    int brushRadius() const { return mBrushRadius; }
    void setBrushRadius(int radius);
    void updateCursorItem();
    EditorBrushCursorItem *cursorItem() const { return mCursor; }

    // Paints the segment into the working hard mask and patches the preview.
    void updateMaskPreview(const QPoint &from, const QPoint &to, bool first);
    // Starts the worker on the finished stroke.
    void updateMaskImage();
    bool isRunning() const { return mRunning; }
    bool isPressed() const { return mPressed; }

    // Tests only: the worker of the following runs (the item owns it).
    void setWorkerForTesting(std::unique_ptr<FilterCutoutBrushWorker> worker);

public Q_SLOTS:
    void enter() override;
    void leave() override;
    void compare(bool on, bool original) override;
    void imageChanged() override;
    void showCursorItem();
    void setCursorEmphasis(bool emphasis);

private Q_SLOTS:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    void _makeProcessor();
    void _dropRun();
    double _viewZoom() const;

    int mStrokeMode = 0;
    int mBrushRadius = 30;
    bool mPressed = false;
    bool mRunning = false;
    QPoint mLastPoint;
    QRect mDirtyRect;
    ImagePair mMask;
    ImagePair mWorking;
    // The pixels of mWorking.first, painted through this view: the preview shares
    // that image, and a paint through the image itself would copy it again.
    QImage mHardView;
    FilterProcessor *mProcessor = nullptr;
    std::unique_ptr<FilterCutoutBrushWorker> mWorker;
    // A child of the image layer, which deletes it.
    EditorBrushCursorItem *mCursor;
};
