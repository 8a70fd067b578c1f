#pragma once

#include "CoBrush.h"
#include "ColorUtil.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRecursiveMutex>
#include <QRect>
#include <QRectF>
#include <QVariant>
#include <QVariantList>

#include <memory>

class FilterBucketWorker;
class FilterCutoutFloodfillWorker;
class FilterWorkerController;

// The paint bucket behind the editor's bucket brush. It keeps one fill mask over the
// photo (Alpha8, 255 keeps the source pixel, 0 fills it) and renders the result
// from the untouched source, the mask and the fill (a CoBrush of colour, pattern or
// texture with its opacity, a blend mode, an optional soft edge, or erasure to
// transparency). In BucketFill mode a release fills the region of similar colour
// around the point; in BucketAdd and BucketSubtract a round brush paints the fill
// region in or out.
//
// Every fill or stroke becomes a record holding the whole mask packed to a bit a
// pixel ("mode", "point", "tolerance", "contiguous", "feathering", "transparent",
// "brush", "blurMask", "blend", "mask", "maskSize"): the records are the undo and
// redo lists, the last one is the saved form, and replaying it rebuilds the result.
// Records read back from projects and history are bounded: a "mask" that does not
// match the bound source counts as none, a "point" must lie on the source.
//
// The renders, fills and packing run their kernels on the controller given by
// setController(); without one nothing is computed. Each public operation holds
// the engine's lock, so that a stroke on one thread and a job on another never
// interleave on the mask and the lists.
class BrushPaintBucketEngine : public QObject
{
    Q_OBJECT

public:
    enum BucketMode { BucketAdd = 0, BucketSubtract = 1, BucketFill = 2 };

    BrushPaintBucketEngine();
    ~BrushPaintBucketEngine() override;

    void setMode(BucketMode mode);
    BucketMode mode() const;
    // Percent; kept, not used.
    void setAmount(int percent);
    int amount() const;
    // Half the stroke width; at least 3.
    void setRadius(int radius);
    int radius() const;
    void setTolerance(int tolerance);
    int tolerance() const;
    void setContiguous(bool contiguous);
    bool contiguous() const;
    void setTransparent(bool transparent);
    bool transparent() const;
    void setBrush(CoBrush brush);
    CoBrush brush() const;
    void setBlend(ColorUtil::BlendMode blend);
    ColorUtil::BlendMode blend() const;
    void setBlurMask(bool blurMask);
    bool blurMask() const;
    void setController(FilterWorkerController *controller);
    FilterWorkerController *controller() const;

    // Binds the source and the image rendered into (a copy of the source's size and
    // format); empties both lists and makes a fresh mask. Neither is owned.
    void init(const QImage *source, QImage *result);

    // Strokes of the add and subtract modes; nothing in BucketFill. Always the null
    // rectangle; the changed area goes out through rectUpdated.
    QRect pressed(const QPoint &point);
    QRect moved(const QPoint &point);
    QRect released(const QPoint &point);
    // The fill at point in BucketFill (a point off the source is ignored).
    void releaseProcessed(const QPoint &point);
    // Fills the region around point on base, renders and records it.
    void makeMask(const QImage &base, const QPoint &point);
    // Paints the stroke through points into the mask and renders around it; the
    // area rendered, grown by 4.
    QRect updateMinusPlusMask(QVariantList &points);
    void updateMask(const QImage &mask, QImage *result, bool transparent, const CoBrush &brush,
                    ColorUtil::BlendMode blend, bool blurMask, const QRect &updateRect, int progressStart,
                    int progressEnd);

    QImage makeMaskBits(const QImage &mask, int progressStart, int progressEnd);
    QImage restoreMaskBits(const QImage &packed, const QSize &size, int progressStart, int progressEnd);
    // The same packing on the calling thread.
    static QImage makeMaskBitsDirect(const QImage &mask);
    static QImage restoreMaskBitsDirect(const QImage &packed, const QSize &size);

    // Moves every record to the redo list (oldest first) and renders the source.
    bool reset();
    int undoCount() const;
    int redoCount() const;
    bool undo(QImage *result);
    bool redo(QImage *result);
    // Renders the last of records (or the source for none) into result.
    void recreate(const QVariantList &records, QImage *result);
    // Renders a record into result, or fills again from its point when it has no mask.
    void append(const QVariantMap &record, QImage *result);
    // An empty list, or a list of the last record.
    QVariant parameters() const;
    // Renders the saved form from the source bound by init; source is not read.
    void restore(const QImage *source, QImage *result, const QVariant &saved);
    // After a settings change: the last fill again (from its point when the tolerance
    // or contiguous setting changed), else the last mask in the current fill.
    void refresh();
    // Writes the current fill settings into every record.
    void refreshBrush();

    QImage mask() const;
    QVariantList undoList() const;

Q_SIGNALS:
    void rectUpdated(QRectF rect);
    void progressChanged(int value);

private:
    // A record's fields as read back; maskValid when its mask fits the bound source.
    struct Record
    {
        bool hasMask = false;
        bool maskValid = false;
        QImage packed;
        QSize maskSize;
        int mode = BucketFill;
        bool pointValid = false;
        QPoint point;
        int tolerance = 0;
        bool contiguous = false;
        bool transparent = false;
        CoBrush brush;
        bool blurMask = false;
        ColorUtil::BlendMode blend = ColorUtil::BlendNormal;
    };
    Record _read(const QVariant &record) const;
    QVariantMap _strokeRecord();
    void _render(const QImage &mask, QImage *result, const QRect &rect, int progressStart, int progressEnd);
    void _emitWhole();
    bool _bound() const;

    mutable QRecursiveMutex mMutex;
    double mAmount = 0.3;
    BucketMode mMode = BucketFill;
    int mRadius = 25;
    int mTolerance = 50;
    bool mTransparent = false;
    CoBrush mBrush;
    ColorUtil::BlendMode mBlend = ColorUtil::BlendNormal;
    bool mContiguous = true;
    bool mBlurMask = true;
    const QImage *mSource = nullptr;
    QImage *mResult = nullptr;
    QPoint mLastPoint;
    QVariantList mStrokePoints;
    QVariantList mUndoList;
    QVariantList mRedoList;
    std::unique_ptr<FilterCutoutFloodfillWorker> mFloodFill;
    std::unique_ptr<FilterBucketWorker> mBucket;
    QImage mMask;
    FilterWorkerController *mController = nullptr;
};
