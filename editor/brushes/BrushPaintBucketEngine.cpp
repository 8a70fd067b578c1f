/*
 * Keeps an 8-bit mask of the source's size and has the bucket worker draw the result from source,
 * mask and brush settings. Drag strokes paint into the mask with a round pen; in fill mode a click
 * replaces it with the flood fill worker's answer. Either way the finished mask is packed into a
 * record, and since a record holds the whole mask, undo, redo and restore need just one record to
 * rebuild the picture. Methods hold mMutex while calling others that lock it again, so it has to
 * be recursive. Signals are emitted under that lock too: a directly connected slot must not wait
 * for another thread that uses the engine.
 */
#include "BrushPaintBucketEngine.h"

#include "FilterBucketWorker.h"
#include "FilterCutoutFloodfillWorker.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

namespace {

// These names serve both as the keys of the stored records and as parameter names for the two
// workers, so renaming one affects saved records and the worker calls together.
const QString kKeyMode = QStringLiteral("mode");
const QString kKeyPoint = QStringLiteral("point");
const QString kKeyTolerance = QStringLiteral("tolerance");
const QString kKeyContiguous = QStringLiteral("contiguous");
const QString kKeyFeathering = QStringLiteral("feathering");
const QString kKeyTransparent = QStringLiteral("transparent");
const QString kKeyBrush = QStringLiteral("brush");
const QString kKeyBlurMask = QStringLiteral("blurMask");
const QString kKeyBlend = QStringLiteral("blend");
const QString kKeyMask = QStringLiteral("mask");
const QString kKeyMaskSize = QStringLiteral("maskSize");

constexpr int kMinBucketRadius = 3;
constexpr int kMaxBucketTolerance = 100;

// Null when the memory cannot be had; as mMask that makes _bound() false.
QImage fullMask(const QSize &size)
{
    QImage mask(size, QImage::Format_Alpha8);
    if (!mask.isNull())
        mask.fill(255);
    return mask;
}

} // namespace

BrushPaintBucketEngine::BrushPaintBucketEngine()
    : mFloodFill(std::make_unique<FilterCutoutFloodfillWorker>()), mBucket(std::make_unique<FilterBucketWorker>())
{
}

// Defined here, where the included worker headers give the full types that deleting the workers
// needs.
BrushPaintBucketEngine::~BrushPaintBucketEngine() = default;

// ---- settings ----

void BrushPaintBucketEngine::setMode(BucketMode mode)
{
    QMutexLocker lock(&mMutex);
    mMode = mode;
}

BrushPaintBucketEngine::BucketMode BrushPaintBucketEngine::mode() const
{
    QMutexLocker lock(&mMutex);
    return mMode;
}

void BrushPaintBucketEngine::setAmount(int percent)
{
    QMutexLocker lock(&mMutex);
    mAmount = percent / 100.0;
}

int BrushPaintBucketEngine::amount() const
{
    QMutexLocker lock(&mMutex);
    return int(mAmount * 100);
}

void BrushPaintBucketEngine::setRadius(int radius)
{
    QMutexLocker lock(&mMutex);
    // The pen is twice this wide, so the thinnest stroke is 6 pixels.
    mRadius = qMax(radius, kMinBucketRadius);
}

int BrushPaintBucketEngine::radius() const
{
    QMutexLocker lock(&mMutex);
    return mRadius;
}

void BrushPaintBucketEngine::setTolerance(int tolerance)
{
    QMutexLocker lock(&mMutex);
    // Kept as given and without a new fill: the next click uses it, or refresh(), which compares
    // it with the last record.
    mTolerance = tolerance;
}

int BrushPaintBucketEngine::tolerance() const
{
    QMutexLocker lock(&mMutex);
    return mTolerance;
}

void BrushPaintBucketEngine::setContiguous(bool contiguous)
{
    QMutexLocker lock(&mMutex);
    // undo() and redo() overwrite this setting with the value of the record they arrive at.
    mContiguous = contiguous;
}

bool BrushPaintBucketEngine::contiguous() const
{
    QMutexLocker lock(&mMutex);
    return mContiguous;
}

void BrushPaintBucketEngine::setTransparent(bool transparent)
{
    QMutexLocker lock(&mMutex);
    mTransparent = transparent;
}

bool BrushPaintBucketEngine::transparent() const
{
    QMutexLocker lock(&mMutex);
    return mTransparent;
}

void BrushPaintBucketEngine::setBrush(CoBrush brush)
{
    QMutexLocker lock(&mMutex);
    // Nothing is drawn here. The brush shows with the next stroke or fill, or after refresh().
    mBrush = brush;
}

CoBrush BrushPaintBucketEngine::brush() const
{
    QMutexLocker lock(&mMutex);
    return mBrush;
}

void BrushPaintBucketEngine::setBlend(ColorUtil::BlendMode blend)
{
    QMutexLocker lock(&mMutex);
    mBlend = blend;
}

ColorUtil::BlendMode BrushPaintBucketEngine::blend() const
{
    QMutexLocker lock(&mMutex);
    return mBlend;
}

void BrushPaintBucketEngine::setBlurMask(bool blurMask)
{
    QMutexLocker lock(&mMutex);
    mBlurMask = blurMask;
}

bool BrushPaintBucketEngine::blurMask() const
{
    QMutexLocker lock(&mMutex);
    return mBlurMask;
}

void BrushPaintBucketEngine::setController(FilterWorkerController *controller)
{
    QMutexLocker lock(&mMutex);
    mController = controller;
    mFloodFill->setController(controller);
    mBucket->setController(controller);
}

FilterWorkerController *BrushPaintBucketEngine::controller() const
{
    QMutexLocker lock(&mMutex);
    return mController;
}

QImage BrushPaintBucketEngine::mask() const
{
    QMutexLocker lock(&mMutex);
    // The returned QImage shares its pixels until one side writes; later strokes detach the
    // engine's mask and leave the caller's copy alone.
    return mMask;
}

QVariantList BrushPaintBucketEngine::undoList() const
{
    QMutexLocker lock(&mMutex);
    return mUndoList;
}

// ---- binding ----

void BrushPaintBucketEngine::init(const QImage *source, QImage *result)
{
    // Both images are kept by pointer, so they have to outlive the binding. The history goes
    // because its masks belong to the former source. A null source leaves a null mask, which
    // unbinds the engine.
    QMutexLocker lock(&mMutex);
    mSource = source;
    mResult = result;
    mUndoList.clear();
    mRedoList.clear();
    mFloodFill->reset(QVariant());
    mMask = source ? fullMask(source->size()) : QImage();
}

bool BrushPaintBucketEngine::_bound() const
{
    return mSource && !mSource->isNull() && mResult && !mMask.isNull();
}

void BrushPaintBucketEngine::_emitWhole()
{
    // The mask has the size of the source, so its rectangle stands for the whole picture.
    emit rectUpdated(QRectF(mMask.rect()));
}

// ---- records ----

BrushPaintBucketEngine::Record BrushPaintBucketEngine::_read(const QVariant &value) const
{
    // Turns a stored map, which may come from outside, into values within range. hasMask and
    // maskValid are kept apart because append() treats them differently: a record without a mask
    // may be filled again from its point, one with an unfitting mask is ignored.
    const QVariantMap map = value.toMap();
    Record r;
    r.hasMask = map.contains(kKeyMask);
    const QSize size = mSource ? mSource->size() : QSize();
    r.maskSize = map.value(kKeyMaskSize).toSize();
    const QImage packed = map.value(kKeyMask).value<QImage>();
    // A mask from a project or the history is read only when it is the packed form
    // of a mask of the bound source's size.
    r.maskValid = r.hasMask && !size.isEmpty() && r.maskSize == size && packed.format() == QImage::Format_Alpha8
                  && packed.size() == QSize((size.width() + 7) / 8, size.height());
    if (r.maskValid)
        r.packed = packed;
    r.mode = qBound(0, map.value(kKeyMode).toInt(), 2);
    r.point = map.value(kKeyPoint).toPoint();
    // The key is tested as well, since a missing point reads as (0, 0), which lies inside the
    // picture.
    r.pointValid = map.contains(kKeyPoint) && mSource && mSource->rect().contains(r.point);
    r.tolerance = qBound(0, map.value(kKeyTolerance).toInt(), kMaxBucketTolerance);
    r.contiguous = map.value(kKeyContiguous).toBool();
    r.transparent = map.value(kKeyTransparent).toBool();
    r.brush.restore(map.value(kKeyBrush).toString());
    r.blurMask = map.value(kKeyBlurMask).toBool();
    const auto blend = ColorUtil::BlendMode(map.value(kKeyBlend).toInt());
    // A number that names no known blend mode becomes the normal mode.
    r.blend = ColorUtil::idOfBlendMode(blend).isEmpty() ? ColorUtil::BlendNormal : blend;
    return r;
}

QVariantMap BrushPaintBucketEngine::_strokeRecord()
{
    // Holds the mask as it stands after the stroke, not the stroke's points. Packed, a row of 100
    // pixels takes (100 + 7) / 8 = 13 bytes, the width _read() asks for.
    return {{kKeyMode, int(mMode)},
            {kKeyMask, makeMaskBits(mMask, 0, 100)},
            {kKeyMaskSize, mMask.size()},
            {kKeyTransparent, mTransparent},
            {kKeyBrush, mBrush.save()},
            {kKeyBlurMask, mBlurMask},
            {kKeyContiguous, mContiguous}};
}

// ---- strokes ----

QRect BrushPaintBucketEngine::pressed(const QPoint &point)
{
    // In fill mode the three drag handlers do nothing; fills arrive through releaseProcessed().
    // The changed area goes out by rectUpdated, and the returned rectangle is empty in all cases.
    QMutexLocker lock(&mMutex);
    if (mMode == BucketFill || !_bound())
        return QRect();
    mLastPoint = point;
    mStrokePoints.clear();
    // The second point, one pixel away, gives the path a length. QPainterPath drops a line to the
    // point it is already at, so a single point would draw nothing.
    mStrokePoints << point << point + QPoint(1, 1);
    const QRect r = updateMinusPlusMask(mStrokePoints);
    emit rectUpdated(QRectF(r));
    return QRect();
}

QRect BrushPaintBucketEngine::moved(const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    if (mMode == BucketFill || !_bound())
        return QRect();
    mStrokePoints << point;
    // Just the new piece is painted, starting where the last event ended, so mLastPoint may move
    // on only after this.
    QVariantList segment{mLastPoint, point};
    const QRect r = updateMinusPlusMask(segment);
    mLastPoint = point;
    emit rectUpdated(QRectF(r));
    return QRect();
}

QRect BrushPaintBucketEngine::released(const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    if (mMode == BucketFill || !_bound())
        return QRect();
    mStrokePoints << point;
    QVariantList segment{mLastPoint, point};
    const QRect r = updateMinusPlusMask(segment);
    // Recorded after the last segment is in the mask; otherwise a redo would lack the end of the
    // stroke.
    mUndoList << _strokeRecord();
    mRedoList.clear();
    emit rectUpdated(QRectF(r));
    return QRect();
}

QRect BrushPaintBucketEngine::updateMinusPlusMask(QVariantList &points)
{
    QMutexLocker lock(&mMutex);
    if (points.isEmpty() || !_bound())
        return QRect();
    QPainterPath path;
    path.moveTo(points.first().toPoint());
    QRect bounds;
    for (const QVariant &value : points) {
        const QPoint p = value.toPoint();
        path.lineTo(p);
        // The boxes around the points enclose the lines between them, with room for the pen and
        // its soft edge. Radius 10 at x 50 gives 36 to 63.
        bounds |= QRect(QPoint(p.x() - mRadius - 4, p.y() - mRadius - 4),
                        QPoint(p.x() + mRadius + 3, p.y() + mRadius + 3));
    }
    {
        // The inner scope ends the painter before the mask is handed to the worker.
        QPainter painter(&mMask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Source mode replaces mask values. With the default mode the fully transparent pen of the
        // adding stroke would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setBrush(Qt::NoBrush);
        QPen pen(mMode == BucketSubtract ? QColor(255, 255, 255, 255) : QColor(0, 0, 0, 0));
        pen.setWidth(2 * mRadius);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(path);
    }
    _render(mMask, mResult, bounds, 0, 100);
    // Four pixels more on each side than were rendered: 32 to 67 in the example above.
    return bounds.adjusted(-4, -4, 4, 4);
}

// ---- fills ----

void BrushPaintBucketEngine::releaseProcessed(const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    if (mMode != BucketFill)
        return;
    // The present mask is the base, so the flood fill worker sees what earlier strokes and fills
    // left.
    makeMask(mMask, point);
}

void BrushPaintBucketEngine::makeMask(const QImage &base, const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    // A click beside the picture fills nothing and records nothing.
    if (!_bound() || !mSource->rect().contains(point))
        return;
    // The colour is read from the source, not the result, so a fill already showing at the point
    // does not change what is matched. Progress is shared out as 0 to 70 for the flood fill, 70 to
    // 90 for drawing and 90 to 100 for packing.
    const QVariantMap parameters{{QStringLiteral("type"), 1},
                                 {kKeyMode, int(mMode)},
                                 {kKeyTolerance, mTolerance},
                                 {kKeyContiguous, mContiguous},
                                 {kKeyFeathering, 0},
                                 {kKeyMask, base},
                                 {QStringLiteral("color"), uint(mSource->pixel(point))},
                                 {kKeyPoint, point}};
    const QImage filled = mFloodFill->processImage(*mSource, parameters, 0, 70);
    // An answer of another size or format is dropped before anything is changed, so mask, picture
    // and history stay in step. refresh() relies on this: it detects a failed fill by the
    // unchanged length of the undo list.
    if (filled.size() != mSource->size() || filled.format() != QImage::Format_Alpha8)
        return;
    mMask = filled;
    _render(mMask, mResult, QRect(), 70, 90);
    mUndoList << QVariantMap{{kKeyMode, int(BucketFill)},
                             {kKeyPoint, point},
                             {kKeyTolerance, mTolerance},
                             {kKeyContiguous, mContiguous},
                             {kKeyFeathering, 0},
                             {kKeyTransparent, mTransparent},
                             {kKeyBrush, mBrush.save()},
                             {kKeyBlurMask, mBlurMask},
                             {kKeyMask, makeMaskBits(mMask, 90, 100)},
                             {kKeyMaskSize, mMask.size()},
                             {kKeyBlend, int(mBlend)}};
    mRedoList.clear();
    _emitWhole();
}

// ---- rendering and packing ----

void BrushPaintBucketEngine::_render(const QImage &mask, QImage *result, const QRect &rect, int progressStart,
                                     int progressEnd)
{
    // Draws with the present settings; recreate() calls updateMask() itself to draw with those of
    // a record.
    updateMask(mask, result, mTransparent, mBrush, mBlend, mBlurMask, rect, progressStart, progressEnd);
}

void BrushPaintBucketEngine::updateMask(const QImage &mask, QImage *result, bool transparent, const CoBrush &brush,
                                        ColorUtil::BlendMode blend, bool blurMask, const QRect &updateRect,
                                        int progressStart, int progressEnd)
{
    QMutexLocker lock(&mMutex);
    if (!mSource || !result)
        return;
    // The result travels as a bare address and the returned image is ignored, so the pointer has
    // to stay valid for the whole call. An empty updateRect is what callers pass for the whole
    // picture.
    const QVariantMap parameters{{QStringLiteral("func"), QStringLiteral("update")},
                                 {kKeyBrush, brush.save()},
                                 {kKeyTransparent, transparent},
                                 {kKeyMask, mask},
                                 {kKeyBlurMask, blurMask},
                                 {QStringLiteral("updateRect"), updateRect},
                                 {QStringLiteral("resultImage"), QVariant::fromValue(static_cast<void *>(result))},
                                 {kKeyBlend, int(blend)}};
    mBucket->processImage(*mSource, parameters, progressStart, progressEnd);
}

QImage BrushPaintBucketEngine::makeMaskBits(const QImage &mask, int progressStart, int progressEnd)
{
    QMutexLocker lock(&mMutex);
    return mBucket->processImage(mask, {{QStringLiteral("func"), QStringLiteral("maskCompress")}}, progressStart,
                                 progressEnd);
}

QImage BrushPaintBucketEngine::restoreMaskBits(const QImage &packed, const QSize &size, int progressStart,
                                               int progressEnd)
{
    QMutexLocker lock(&mMutex);
    return mBucket->processImage(
        packed, {{QStringLiteral("func"), QStringLiteral("maskRestore")}, {QStringLiteral("size"), size}},
        progressStart, progressEnd);
}

QImage BrushPaintBucketEngine::makeMaskBitsDirect(const QImage &mask)
{
    // Uses neither members nor a worker, so it takes no lock.
    if (mask.isNull() || mask.depth() != 8)
        return QImage();
    const int W = mask.width();
    QImage packed((W + 7) / 8, mask.height(), QImage::Format_Alpha8);
    if (packed.isNull())
        return QImage();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        uchar *out = packed.scanLine(y);
        for (int k = 0; k < packed.width(); ++k) {
            uchar bits = 0;
            // The leftmost pixel goes into the highest bit. A row of 10 pixels with 0 and 9 set
            // becomes 0x80, 0x40; the spare bits of the last byte stay 0. Any value but 0 sets its
            // bit, so soft edges become hard.
            for (int i = 0; i < 8 && 8 * k + i < W; ++i)
                if (in[8 * k + i] != 0)
                    bits |= uchar(0x80 >> i);
            out[k] = bits;
        }
    }
    return packed;
}

QImage BrushPaintBucketEngine::restoreMaskBitsDirect(const QImage &packed, const QSize &size)
{
    // Starts from all 255, which is what remains for rows the packed image does not have, or
    // everywhere when it is null or not 8 bits deep.
    QImage mask = size.isEmpty() ? QImage() : fullMask(size);
    if (mask.isNull() || packed.isNull() || packed.depth() != 8)
        return mask;
    const int rows = qMin(packed.height(), size.height());
    for (int y = 0; y < rows; ++y) {
        const uchar *in = packed.constScanLine(y);
        uchar *out = mask.scanLine(y);
        // Bounded by both images, so a packed image of another width is neither read nor written
        // past its end.
        for (int k = 0; k < packed.width() && 8 * k < size.width(); ++k)
            for (int i = 0; i < 8 && 8 * k + i < size.width(); ++i)
                out[8 * k + i] = (in[k] & (0x80 >> i)) ? 255 : 0;
    }
    return mask;
}

// ---- undo, redo, replay ----

bool BrushPaintBucketEngine::reset()
{
    QMutexLocker lock(&mMutex);
    if (mUndoList.isEmpty())
        return false;
    // Taken from the end and put in front, the records keep their order: undo [A, B] and redo [C]
    // become redo [A, B, C], and the next redo() brings back A.
    while (!mUndoList.isEmpty())
        mRedoList.prepend(mUndoList.takeLast());
    if (!mMask.isNull())
        mMask.fill(255);
    _render(mMask, mResult, QRect(), 0, 100);
    return true;
}

int BrushPaintBucketEngine::undoCount() const
{
    QMutexLocker lock(&mMutex);
    return mUndoList.size();
}

int BrushPaintBucketEngine::redoCount() const
{
    QMutexLocker lock(&mMutex);
    return mRedoList.size();
}

bool BrushPaintBucketEngine::undo(QImage *result)
{
    QMutexLocker lock(&mMutex);
    if (mUndoList.isEmpty())
        return false;
    mRedoList.prepend(mUndoList.takeLast());
    // The setting follows the record that is now last, so a later refresh() does not take the
    // difference for a change by the user.
    if (!mUndoList.isEmpty())
        mContiguous = mUndoList.last().toMap().value(kKeyContiguous).toBool();
    // Rebuilds from what is left in the list, so the record has to be moved to the redo list
    // first.
    recreate(mUndoList, result);
    return true;
}

bool BrushPaintBucketEngine::redo(QImage *result)
{
    QMutexLocker lock(&mMutex);
    if (mRedoList.isEmpty())
        return false;
    const QVariantMap record = mRedoList.takeFirst().toMap();
    mContiguous = record.value(kKeyContiguous).toBool();
    // A record without a usable mask is not listed: a replayed fill lists its own.
    if (_read(record).maskValid)
        mUndoList << record;
    append(record, result);
    return true;
}

void BrushPaintBucketEngine::recreate(const QVariantList &records, QImage *result)
{
    QMutexLocker lock(&mMutex);
    if (!_bound())
        return;
    // No records means the starting state, a mask of 255 throughout. This is also where restore()
    // ends up when its value is not a list.
    if (records.isEmpty()) {
        mMask.fill(255);
        _render(mMask, result, QRect(), 0, 100);
    } else {
        // Earlier records are not read, as the last one carries the complete mask. If that mask is
        // unusable, mask and picture stay as they are.
        const Record r = _read(records.last());
        if (r.maskValid) {
            const QImage mask = restoreMaskBits(r.packed, r.maskSize, 0, 100);
            if (mask.size() == mSource->size()) {
                mMask = mask;
                updateMask(mMask, result, r.transparent, r.brush, r.blend, r.blurMask, QRect(), 0, 100);
            }
        }
    }
    _emitWhole();
}

void BrushPaintBucketEngine::append(const QVariantMap &record, QImage *result)
{
    QMutexLocker lock(&mMutex);
    if (!_bound())
        return;
    const Record r = _read(record);
    if (r.maskValid) {
        // The undo list is not touched on this path, so redo() lists the record itself beforehand.
        recreate(QVariantList{record}, result);
        return;
    }
    // A record whose mask does not fit is not replayed at all.
    if (!r.hasMask && r.pointValid)
        makeMask(mMask, r.point);
}

QVariant BrushPaintBucketEngine::parameters() const
{
    QMutexLocker lock(&mMutex);
    if (mUndoList.isEmpty())
        return QVariant(QVariantList());
    // One record is enough for restore() to rebuild the picture; the steps before it are not
    // passed on.
    return QVariant(QVariantList{mUndoList.last()});
}

void BrushPaintBucketEngine::restore(const QImage *source, QImage *result, const QVariant &saved)
{
    Q_UNUSED(source)
    QMutexLocker lock(&mMutex);
    // Works on the images bound by init(), which has to come first. The mask is replaced, but the
    // undo and redo lists stay as they are.
    recreate(saved.toList(), result);
}

void BrushPaintBucketEngine::refresh()
{
    QMutexLocker lock(&mMutex);
    // Applies changed settings to the last step. If it was a fill and tolerance or contiguous
    // differ, the fill is made again; otherwise the mask stays and is drawn with the present
    // brush.
    if (mUndoList.isEmpty() || !_bound())
        return;
    QImage base;
    // The mask as it was before the last step: 255 throughout if that step was the first, else the
    // one in the record before it. Filling on top of the present mask would include the old fill.
    if (mUndoList.size() == 1) {
        base = fullMask(mSource->size());
    } else {
        const Record before = _read(mUndoList.at(mUndoList.size() - 2));
        base = before.maskValid ? restoreMaskBits(before.packed, before.maskSize, 0, 100)
                                : fullMask(mSource->size());
    }
    // Taken out because makeMask() adds a record of its own. For a fill of tolerance 20 with the
    // setting now at 35, the new record takes the old one's place and the count stays the same.
    const QVariant last = mUndoList.takeLast();
    const QVariantMap record = last.toMap();
    const int mode = record.value(kKeyMode).toInt();
    const QPoint point = record.value(kKeyPoint).toPoint();
    const bool contiguous = record.value(kKeyContiguous).toBool();
    if (mode == BucketFill && (mTolerance != record.value(kKeyTolerance).toInt() || contiguous != mContiguous)) {
        const int before = mUndoList.size();
        makeMask(base, point);
        // A fill that could not be made again keeps its old record.
        if (mUndoList.size() == before)
            mUndoList << last;
        return;
    }
    _render(mMask, mResult, QRect(), 0, 100);
    // Back in the list before refreshBrush(), so that this record gets the new settings as well.
    mUndoList << last;
    refreshBrush();
    mRedoList.clear();
    _emitWhole();
}

void BrushPaintBucketEngine::refreshBrush()
{
    QMutexLocker lock(&mMutex);
    // Writes the present look into all records of both lists, so stepping through the history
    // changes the mask but not the brush. Masks, points and tolerances are kept, and nothing is
    // drawn.
    const QString brushText = mBrush.save();
    for (QVariantList *list : {&mUndoList, &mRedoList}) {
        for (QVariant &value : *list) {
            QVariantMap record = value.toMap();
            record.insert(kKeyTransparent, mTransparent);
            record.insert(kKeyBrush, brushText);
            record.insert(kKeyBlurMask, mBlurMask);
            record.insert(kKeyBlend, int(mBlend));
            // toMap() returned a copy, so the changed map has to be put back into the list.
            value = record;
        }
    }
}
