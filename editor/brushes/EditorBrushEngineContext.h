#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QVariantList>

#include <memory>

namespace CoParallel {
class SharedCopy;
}
class EditorBrush;
class FilterBrushBlurWorker;
class FilterWorkerController;

// What one brush works on: the source (kept as premultiplied ARGB32) with its
// filter and result images, the stroke mask and the images of the stroke in
// progress, the block map of what the brush has filtered, the stroke list with its
// redo list, and the state of a replay. It does the synchronous pixel work of the
// brush tools: rasterising and softening strokes, merging them into the mask,
// placing filtered blocks and blending the filter image over the source through
// the mask.
//
// GUI thread, except updatePathImage, which a stroke job runs on the filter
// controller thread while the GUI thread leaves the path images alone.
class EditorBrushEngineContext
{
public:
    EditorBrushEngineContext();
    ~EditorBrushEngineContext();

    EditorBrushEngineContext(const EditorBrushEngineContext &) = delete;
    EditorBrushEngineContext &operator=(const EditorBrushEngineContext &) = delete;

    // ---- images and brush ----
    void setSourceImage(const QImage &image);
    void setBrush(EditorBrush *brush);
    EditorBrush *brush() const { return mBrush; }
    // Hands the brush the images, radius and hardness again.
    void prepareBrush();
    // Image pixels.
    void setBrushRadius(double radius);
    double brushRadius() const { return mRadius; }
    void setBrushHardness(int hardness);
    int brushHardness() const { return mHardness; }
    // Pen radius and softness (blur radius) of the current radius and hardness.
    void calcBrushSize(double *penRadius, double *softness) const;

    QImage sourceImage() const { return mSource; }
    QImage filterImage() const;
    QImage resultImage() const { return mResult; }
    QImage maskImage() const { return mMask; }
    QImage strokeImage() const { return mStroke; }
    QImage *sourceImagePtr() { return &mSource; }
    QImage *filterImagePtr();
    QImage *resultImagePtr() { return &mResult; }
    QImage *maskImagePtr() { return &mMask; }

    // Null images, no blocks, no strokes.
    void clear();
    // Back to the source: no strokes, empty mask, nothing filtered.
    void reset();
    // Result back to the source and every block to filter again.
    void prepareRefresh();

    // ---- blocks ----
    void resizeBlockMap();
    int blockCount() const { return mBlockFlags.size(); }
    QSize blockSize() const { return mBlockSize; }
    QRect blockRect(int index) const;
    bool blockFiltered(int index) const;
    // The blocks meeting rect (clipped to the image) that have mask coverage and
    // are not filtered yet, row by row.
    QList<int> blockIndexList(const QRect &rect) const;
    bool isBlockEmpty(int x, int y, int width, int height) const;

    // ---- pixel work ----
    // The most row bands the pixel work of the GUI thread runs in: the filter
    // threads of the engine's controller (limited to 1..16; the default count
    // until the engine sets it).
    void setThreadCount(int count);
    int threadCount() const { return mThreadCount; }
    // Draws path into the path image and softens the area around it into the
    // blurred path image; returns the area of the blurred path image it changed.
    QRectF updatePathImage(const QPainterPath &path, FilterWorkerController *controller, int progressStart,
                           int progressEnd);
    void updateStrokeImage(const QRect &rect);
    void updateFilterImageBlock(int blockIndex, const QImage &image, const QRect &rect);
    void updateFilterImageBlockForCloneStamp(int blockIndex, const QImage &image, const QRect &targetRect,
                                             const QRect &sourceRect);
    // Merges the stroke image into the mask: adds, or erases by its coverage.
    void updateImage(bool isPlus);
    void updateResultImage(const QRect &rect, int opacity, bool opacityAdaptive);
    // While the result still shares the source's pixels, starts copying them into
    // pixels of its own on a helper thread; the first write to the result takes
    // that copy, copying what the helper has not begun itself. Called when a stroke
    // starts and before its blocks are filtered, so that the copy runs beside them.
    void beginResultCopy();
    void updateResultImageForCloneStamp(const QRect &rect, int opacity, bool isPlus);

    // ---- strokes ----
    void startStroke();
    void addStrokeSegment(const QPainterPath &path, const QRect &rect);
    bool isStrokeLastSegment() const { return mLastSegment; }
    void setStrokeLastSegment(bool last) { mLastSegment = last; }
    // The rectangle of the stroke in progress, clipped to the image.
    QRect currentStrokeRect() const;
    // Records the stroke in progress; returns its rectangle clipped to the image.
    QRect endStroke(bool isPlus);
    void removeLastStroke();
    int strokeCount() const { return mStrokes.size(); }
    int undoStrokeCount() const { return mStrokes.size(); }
    int redoStrokeCount() const { return mRedoStrokes.size(); }
    QVariantList brushStrokeList() const { return mStrokes; }
    QRect strokeRect() const { return mStrokeRect; }

    // ---- replay ----
    void replayBeginAll();
    bool replayBeginUndoAll();
    bool replayBeginUndo();
    bool replayBeginRedo();
    void replayBeginRestore(const QVariantList &strokes);
    bool replay(QPainterPath &path, bool &isPlus);
    void replayEnd();
    void replayProgressRange(int &start, int &end) const;
    QRect replayUndoRect() const { return mUndoRect; }

private:
    void _replayReset();
    QRect _imageRect() const { return mSource.rect(); }
    // Gives the images pixels of their own where they still share the source's,
    // copied in bands into recycled buffers: the first write of a stroke to the
    // filter or the result image would otherwise copy the whole layer on one thread,
    // faulting in every page of a fresh buffer.
    void _ownPixels(QImage *first, QImage *second = nullptr) const;
    // The filter image takes pixels of its own block by block: the first block
    // placed gives it an uninitialised buffer, each block placed is written there
    // and every other block is the source's until it is needed. Places the block
    // index with image (or, null, the source's pixels) there; false when the
    // filter image is not held by blocks (then it is whole).
    bool _holdFilterBlock(int index, const QImage *image);
    // Copies the source into the blocks meeting rect that hold no pixels yet.
    void _holdFilterArea(const QRect &rect) const;
    // The whole filter image: the source copied into every block without pixels.
    void _completeFilter() const;
    void _passSizeToBrush();
    // Completes the copy beginResultCopy started (taking the part the helper has
    // not begun) and gives its pixels to the result if the result still shares the
    // source's; otherwise they go.
    void _adoptResultCopy();
    // Stops the copy (the part not begun is left) and lets it go.
    void _dropResultCopy();

    EditorBrush *mBrush = nullptr;
    QImage mSource;
    // Completed on demand by const readers, hence mutable.
    mutable QImage mFilter;
    // One byte a block while the filter image is held by blocks (1: its pixels are
    // the filter image's own); empty when the filter image is whole.
    mutable QByteArray mFilterHeld;
    QImage mResult;
    QImage mMask;
    QImage mStroke;
    QImage mPathImage;
    QImage mBlurredPathImage;
    // The areas of the stroke, path and blurred path images that may hold non-zero
    // pixels since they were last cleared: a stroke and each replayed one clear only
    // those instead of the whole picture.
    QRect mStrokeWritten;
    QRect mPathWritten;
    QRect mBlurredPathWritten;
    double mRadius = 0;
    int mHardness = 0;
    int mThreadCount = 1;

    QSize mBlockSize;
    int mBlockColumns = 0;
    int mBlockRows = 0;
    QByteArray mBlockFlags;

    QVariantList mStrokes;
    QVariantList mRedoStrokes;
    QRect mStrokeRect;
    QPainterPath mCurrentPath;
    QRect mCurrentRect;
    bool mLastSegment = false;

    int mReplayIndex = 0;
    double mSavedRadius = 0;
    int mSavedHardness = 0;
    QRect mUndoRect;

    std::unique_ptr<FilterBrushBlurWorker> mBlurWorker;

    // The source's pixels being copied for the result, the source they come from
    // (held until the copy ends) and the copy in progress.
    QImage mResultCopy;
    QImage mResultCopySource;
    std::unique_ptr<CoParallel::SharedCopy> mResultCopier;
};
