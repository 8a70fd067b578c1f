#pragma once

#include "ActionProperty.h"

#include <QBrush>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class EditorArea;
class EditorToolContext;
class EditorBrush;
class EditorBrushControlFrame;
class EditorBrushEngineContext;
class EditorBrushFactory;
class FilterProcessor;
class FilterWorker;
class FilterWorkerControllerHolder;
class QPainter;
class QWidget;
class ScaledImageHolder;

// Runs the painted local edits of the editor. A filter brush's strokes are
// rasterised into a soft mask in "Stroke" jobs, the image is filtered block by
// block under the mask in "Filter" jobs and blended over the source through the
// mask; a command brush gets the points and settings as numbered commands and its
// heavy work, undo, redo and restore run as "Custom" jobs. The strokes stay pending
// until apply(), which emits the result with its history state; undo, redo and
// restore replay the stroke list.
//
// All jobs run one at a time on the filter controller thread. Input that arrives
// while an earlier stroke's jobs, a block filtering or a replay are pending waits in
// a queue and is handled in order once they end, so that the mask and the stroke
// images are only written while no job may read them. GUI thread only.
class EditorBrushEngine : public QObject
{
    Q_OBJECT

public:
    // area may be null: no busy overlay, zoom 1. The jobs run on holder's controller
    // (null: the process-wide one), and the GUI thread's pixel work in as many row
    // bands as it has filter threads.
    explicit EditorBrushEngine(EditorArea *area, QObject *parent = nullptr,
                               FilterWorkerControllerHolder *holder = nullptr);
    ~EditorBrushEngine() override;

    EditorBrushFactory *factory() const { return mFactory; }
    EditorBrushEngineContext *context() const { return mContext.get(); }
    // The own controls of every brush, one page each, owned by parent.
    EditorBrushControlFrame *createControlFrame(QWidget *parent) const;

    // ---- brush and settings ----
    EditorBrush *brush() const;
    EditorBrush *brushOfType(int type) const;
    int brushType() const;
    void setBrushType(int type);
    int brushMode() const { return mBrushMode; }
    void setBrushMode(int mode);
    // View pixels.
    int brushRadius() const { return mBrushRadius; }
    void setBrushRadius(int radius);
    int brushHardness() const { return mBrushHardness; }
    void setBrushHardness(int hardness);
    bool maskOn() const { return mMaskOn; }
    void setMaskOn(bool on);
    QImage sourceImage() const;
    void setSourceImage(const QImage &image);
    // Whether a stroke of mode adds to the mask.
    static bool isPlusBrush(int mode, bool inverse) { return (mode == 0) != inverse; }

    // ---- commit and history ----
    void apply();
    bool isModified() const;
    void clear();
    void refresh();
    void undo();
    void redo();
    void undoAll();
    // Replays state's strokes on image; the outcome comes back through restored().
    void restore(const QImage &image, const QVariantMap &state);
    // Nothing pending, running or waiting, and the brush's own thread quiet.
    bool isIdle() const;

    // ---- display ----
    // targetRect in item coordinates, sourceRect the same area in image pixels,
    // scale the view's scale; compare shows the source alone.
    void paint(QPainter *painter, const QRectF &itemRect, const QRectF &targetRect, const QRectF &sourceRect,
               double scale, bool compare);
    // Patches the reduced display copy of the result; an invalid rect drops it.
    void updateScaledImage(const QRect &rect);
    void emitFullUpdated();

    // The busy overlay's value for a job's progress: the replayed stroke's share of
    // a replay, or the running block's share of a block filtering.
    static int mapProgress(int value, bool replaying, int replayStart, int replayEnd, int blockCount,
                           int blockCursor);

public Q_SLOTS:
    void mousePressed(const QPoint &pt);
    void mouseMoved(const QPoint &pt);
    void mouseReleased(const QPoint &pt);
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    void setWaitingCancelable(bool cancelable);
    void waitingCancelRequested();

Q_SIGNALS:
    void maskOnChanged(bool on);
    void brushChanged(QImage image, QVariantMap state);
    void strokeChanged(bool isModified, int undoCount, int redoCount);
    // Image coordinates; an empty rectangle means the whole item.
    void rectUpdated(QRectF rect);
    void restored(QImage image);
    void brushSizeChanged(int value);
    // The end of a job or of the brush's own work has left the engine idle
    // (isIdle()): nothing in flight, no stroke open, no input waiting.
    void idle();

private Q_SLOTS:
    void onParameterChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onWorkerProcessRequested(QVariantMap parameters);
    void onRectUpdated(QRectF rect);

private:
    enum class InputKind { Press, StrokeInput, Other };
    struct DeferredInput
    {
        InputKind kind;
        std::function<void()> run;
        QString tag;
    };

    // Queues op when it cannot run now (or earlier input waits); true when queued.
    bool _defer(InputKind kind, std::function<void()> op, const QString &tag = QString());
    bool _canRun(InputKind kind) const;
    bool _brushBusy() const;
    void _runDeferred();

    void _setBrushType(int type);
    void _setSourceImage(const QImage &image);
    void _mousePressed(const QPoint &pt);
    void _mouseMoved(const QPoint &pt);
    void _mouseReleased(const QPoint &pt);
    void _apply();
    void _clear();
    void _refresh();
    void _undo();
    void _redo();
    void _undoAll();
    void _restore(const QImage &image, const QVariantMap &state);
    void _requestWorkerProcess(const QVariantMap &parameters);

    void processBrush(const QString &cmd, EditorBrushEngineContext *context, const QRect &rect,
                      const QVariantMap &parameters, bool cancelEnabled);
    void processFinished(const QString &cmd, EditorBrushEngineContext *context, const QRect &rect,
                         const QVariantMap &parameters, bool cancelled);
    void requestCustom(const QString &cmd, EditorBrushEngineContext *context, const QVariantMap &parameters);
    void emitCreateStroke(EditorBrushEngineContext *context, const QString &cmd, const QPainterPath &path,
                          bool isPlus);
    void onStrokeCreated(EditorBrushEngineContext *context, const QVariantMap &parameters);
    void _onFilterFinished(const QImage &image, const ActionProperty &job, bool cancelled);
    void _onCustomFinished(const ActionProperty &job);
    void _queueFilterBlock(const ActionProperty &job, int blockIndex, const QRect &rect);
    // Queues the next blocks of mBlockList, up to the blocks kept in flight.
    void _queueFilterBlocks(const ActionProperty &job, EditorBrushEngineContext *context);
    void _queueJob(FilterWorker *worker, const QImage &image, const ActionProperty &job, bool cancelable);
    void _finishRestore(EditorBrushEngineContext *context, const QImage &image);
    void _dropContext(EditorBrushEngineContext *context);
    void _switchMaskOff();
    bool _isCommandBrush(const EditorBrush *brush) const;
    double _zoom() const;
    void _paintBlockGrid(QPainter *painter, const QRectF &itemRect);

    EditorToolContext *mArea = nullptr;
    // Destroyed first (in the destructor): it cancels and waits for its running job,
    // which may use the workers and the contexts.
    FilterProcessor *mProcessor = nullptr;
    // Destroyed next, with the brushes and their own threads, before the pictures.
    EditorBrushFactory *mFactory = nullptr;
    std::unique_ptr<FilterWorker> mBrushWorker;
    std::unique_ptr<FilterWorker> mCustomWorker;
    std::unique_ptr<FilterWorker> mStrokeWorker;
    std::unique_ptr<EditorBrushEngineContext> mContext;
    std::unique_ptr<ScaledImageHolder> mHolder;
    // The temporary contexts of running restores.
    std::vector<std::unique_ptr<EditorBrushEngineContext>> mRestoreContexts;
    // The parameter record of each stroke job in flight.
    std::vector<std::unique_ptr<QVariantMap>> mStrokeRecords;

    int mBrushMode = 0;
    int mBrushRadius = 0;
    int mBrushHardness = 0;
    QPainterPath mPendingPath;
    QPoint mLastPoint;
    bool mStrokePlus = true;
    bool mStrokeOpen = false;
    bool mStrokeOverlay = false;
    bool mMaskOn = false;
    // Blocks of mBlockList placed, queued, and queued but not back yet; whether one
    // came back cancelled or failed.
    int mBlockCursor = -1;
    int mBlocksQueued = 0;
    int mBlocksInFlight = 0;
    bool mBlockFailed = false;
    QList<int> mBlockList;
    QBrush mPatternBrush;
    int mPendingStrokeJobs = 0;
    int mJobsInFlight = 0;
    bool mReplaying = false;
    int mReplayProgressStart = 0;
    int mReplayProgressEnd = 100;
    QVariantMap mRestoreParameters;
    // The mask under a stroke before its merge, put back when its filtering is cancelled.
    QImage mMaskBeforeMerge;
    QRect mMaskBeforeMergeRect;
    QList<DeferredInput> mDeferred;
    bool mRunningDeferred = false;
};
