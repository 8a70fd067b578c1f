#pragma once

#include "ActionProperty.h"
#include "CutoutFilterItem.h"

#include <QHash>
#include <QPoint>

#include <memory>

class FilterCutoutFloodfillWorker;
class FilterProcessor;

// The magic eraser ("floodfill"): a left click on the photo removes the pixels of
// similar colour (the region connected to the click, or everywhere) from the mask,
// first as a pending preview that apply() commits (also a further click and
// leaving the tool) and cancel() discards. Option changes while a result is pending
// recompute it from the same mask. Runs go through its own processor on the filter
// controller thread; each run writes its feathered mask into a target of its own,
// and only the newest run's result becomes the preview. A click while the pending
// result is still being computed waits in a queue: once that result is in, it is
// applied and the queued click runs from the applied mask. The newest finished
// run's inputs and preview are kept: a run asked for with the same inputs (a click
// again where a cancelled one was) shows them at once instead of computing them
// again. They go when the tool is left or the photo or the mask changes.
class CutoutFloodFillItem : public CutoutFilterItem
{
    Q_OBJECT

public:
    explicit CutoutFloodFillItem(CutoutImageItem *imageItem);
    ~CutoutFloodFillItem() override;

    void paint(QPainter *painter, const QRectF &exposedRect) override {}
    QString id() const override { return QStringLiteral("floodfill"); }
    bool canApply() const override { return mPending; }
    bool mouseEvent(QGraphicsSceneMouseEvent *event) override;

    // id 0..3 from the panel's method buttons; stores id + 1.
    void setType(int id);
    void setTolerance(int tolerance);
    void setFeathering(int feathering);
    void setContiguous(bool contiguous);
    int type() const { return mType; }
    int tolerance() const { return mTolerance; }
    int feathering() const { return mFeathering; }
    bool contiguous() const { return mContiguous; }
    ImagePair previewPair() const { return mPreview; }
    // Runs requested and not yet finished.
    int runsInFlight() const { return mRuns.size(); }

    ActionProperty makeProperty() const;

Q_SIGNALS:
    void valueChanged();
    void applyButtonChanged(bool enable);

public Q_SLOTS:
    void enter() override;
    void leave() override;
    void apply() override;
    void cancel();
    void compare(bool on, bool original) override;
    void imageChanged() override;
    void maskImageChanged() override;

private Q_SLOTS:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onParamChanged();

private:
    void _idle();
    void _makeProcessor();
    void _dropRuns();
    // A click on the photo's pixel (its colour): applies what is pending, then runs.
    void _press(const QPoint &point, QRgb color);
    // The newest run's result in: shown as the preview, then the queued clicks go on.
    void _finishRun(const ImagePair &result);

    // The inputs of a run.
    struct RunInputs
    {
        qint64 mask = 0;
        int type = 0;
        int tolerance = 0;
        int feathering = 0;
        bool contiguous = false;
        QRgb color = 0;
        QPoint point;
        bool operator==(const RunInputs &o) const
        {
            return mask == o.mask && type == o.type && tolerance == o.tolerance && feathering == o.feathering
                   && contiguous == o.contiguous && color == o.color && point == o.point;
        }
    };
    RunInputs _inputs() const;

    int mType = 1;
    int mTolerance = 50;
    int mFeathering = 0;
    bool mContiguous = true;
    ImagePair mMask;
    ImagePair mPreview;
    bool mPending = false;
    QRgb mColor = 0;
    QPoint mPoint;
    FilterProcessor *mProcessor;
    std::unique_ptr<FilterCutoutFloodfillWorker> mWorker;
    // The feathered-mask target of every run in flight, by the run's serial; the
    // controller thread writes a target only while its run is in flight.
    QHash<int, std::shared_ptr<QImage>> mRuns;
    int mSerial = 0;
    QList<QPair<QPoint, QRgb>> mQueuedClicks;
    // The newest finished run's inputs and preview pair (null when none is kept).
    RunInputs mKeptInputs;
    ImagePair mKept;
};
