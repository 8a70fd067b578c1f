/*
 * Turns a left click on the photo into a background mask computation and looks after the result
 * until it is committed or dropped. Clicks and option setters all emit valueChanged(), which leads
 * to onParamChanged(); that reuses the kept result or starts a run. Results return through
 * onProcessFinished() to _finishRun(), which shows the preview and starts the next waiting click.
 * The pending flag gates this path: without it no run starts and no result is shown.
 */
#include "CutoutFloodFillItem.h"

#include "CutoutImageItem.h"
#include "FilterCutoutFloodfillWorker.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>

namespace {
// The run's serial travels in its property under this key and comes back with the result, which is
// how the two are matched.
const QString kRunKey = QStringLiteral("cutoutRun");
}

CutoutFloodFillItem::CutoutFloodFillItem(CutoutImageItem *imageItem)
    : CutoutFilterItem(imageItem), mWorker(std::make_unique<FilterCutoutFloodfillWorker>())
{
    _makeProcessor();
    // The slot runs inside the emit, so fields must hold their new values before valueChanged() is
    // emitted.
    connect(this, &CutoutFloodFillItem::valueChanged, this, &CutoutFloodFillItem::onParamChanged);
}

CutoutFloodFillItem::~CutoutFloodFillItem()
{
    // Destroying the processor removes its queued runs and waits for the one in
    // flight, so no target and not the worker go while the controller uses them.
    delete mProcessor;
    mRuns.clear();
}

void CutoutFloodFillItem::_makeProcessor()
{
    // As a child it would also be deleted by ~QObject, but only after mRuns and mWorker are gone;
    // hence the explicit delete in the destructor.
    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &CutoutFloodFillItem::setWaitingProgress);
    connect(mProcessor, &FilterProcessor::processFinished, this, &CutoutFloodFillItem::onProcessFinished);
}

void CutoutFloodFillItem::_dropRuns()
{
    if (mRuns.isEmpty())
        return;
    // The worker and the targets may be in use on the controller thread: a new
    // processor replaces the old one, whose destruction waits for its run.
    delete mProcessor;
    mRuns.clear();
    mQueuedClicks.clear();
    _makeProcessor();
    hideWaiting();
}

void CutoutFloodFillItem::setType(int id)
{
    // The stored type starts at 1: id 0 gives 1, the default.
    mType = id + 1;
    emit valueChanged();
}

void CutoutFloodFillItem::setTolerance(int tolerance)
{
    mTolerance = tolerance;
    emit valueChanged();
}

void CutoutFloodFillItem::setFeathering(int feathering)
{
    mFeathering = feathering;
    emit valueChanged();
}

void CutoutFloodFillItem::setContiguous(bool contiguous)
{
    mContiguous = contiguous;
    emit valueChanged();
}

ActionProperty CutoutFloodFillItem::makeProperty() const
{
    ActionProperty property;
    property.setActionName(id());
    property.set(QStringLiteral("type"), mType);
    // This is the mask from before the pending result, not the preview, so repeated option changes
    // do not pile up on each other.
    property.set(QStringLiteral("mask"), mMask.first);
    property.set(QStringLiteral("tolerance"), mTolerance);
    property.set(QStringLiteral("feathering"), mFeathering);
    property.set(QStringLiteral("color"), uint(mColor));
    property.set(QStringLiteral("point"), mPoint);
    property.set(QStringLiteral("contiguous"), mContiguous);
    return property;
}

bool CutoutFloodFillItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    const QImage photo = image();
    if (photo.isNull())
        return true;
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        if (event->button() != Qt::LeftButton)
            return true;
        const QPointF pos = mapFromScene(event->scenePos()) - imageRect().topLeft();
        // Rounding comes before the range check, which keeps pixel() within the photo: at width
        // 100, x = 99.4 becomes 99 and is accepted, while 99.5 becomes 100 and is ignored.
        const int x = qRound(pos.x());
        const int y = qRound(pos.y());
        if (x < 0 || y < 0 || x >= photo.width() || y >= photo.height())
            return true;
        event->accept();
        // The pending result is still being computed: applying now would find no
        // preview, so the click waits for it.
        if (mPending && (mRuns.contains(mSerial) || !mQueuedClicks.isEmpty())) {
            // A non-empty queue also sends a click here, so it cannot overtake earlier ones.
            mQueuedClicks.append(qMakePair(QPoint(x, y), photo.pixel(x, y)));
            return true;
        }
        _press(QPoint(x, y), photo.pixel(x, y));
    }
    return true;
}

void CutoutFloodFillItem::_press(const QPoint &point, QRgb color)
{
    if (mPending)
        apply();
    // Has to follow apply(): the replaced mask comes back through maskImageChanged(), which clears
    // the pending flag and emits false.
    emit applyButtonChanged(true);
    mPending = true;
    mColor = color;
    mPoint = point;
    emit valueChanged();
}

CutoutFloodFillItem::RunInputs CutoutFloodFillItem::_inputs() const
{
    RunInputs inputs;
    // Copies of a QImage share this key and modifying one changes it, so masks are compared
    // without reading pixels. Equal pixels in unrelated images differ in key, which merely costs a
    // new run.
    inputs.mask = mMask.first.cacheKey();
    inputs.type = mType;
    inputs.tolerance = mTolerance;
    inputs.feathering = mFeathering;
    inputs.contiguous = mContiguous;
    inputs.color = mColor;
    inputs.point = mPoint;
    return inputs;
}

void CutoutFloodFillItem::onParamChanged()
{
    if (!mPending || image().isNull())
        return;
    // Say tolerance 50 finished as run 1 and 60 is computing as run 2. Going back to 50 matches
    // the kept inputs, the serial becomes 3, and run 2 is ignored on arrival.
    if (!mKept.first.isNull() && _inputs() == mKeptInputs) {
        // A run still in flight is older now: its result is dropped when it comes.
        ++mSerial;
        _finishRun(mKept);
        return;
    }
    showWaiting(true, 500);
    ActionProperty property = makeProperty();
    const int serial = ++mSerial;
    auto target = std::make_shared<QImage>();
    // The property carries only a raw pointer, so this entry is what keeps the target alive during
    // the run.
    mRuns.insert(serial, target);
    property.set(QStringLiteral("maskBlurPtr"), QVariant::fromValue(static_cast<void *>(target.get())));
    property.set(kRunKey, serial);
    mProcessor->processImage(mWorker.get(), image(), property, 0, 0, 100);
}

void CutoutFloodFillItem::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    const int serial = actionProperty.value(kRunKey).toInt();
    // The entry is removed whatever the outcome, while the local pointer keeps the target alive
    // until this method returns.
    const std::shared_ptr<QImage> target = mRuns.take(serial);
    if (!target)
        return;
    // Older runs that finish after a newer one was asked for are dropped; the
    // newest run's result, when it comes, carries its own feathered mask.
    if (serial != mSerial)
        return;
    ImagePair result;
    // If either image is null or not the photo's size, the result stays null: the earlier preview
    // remains, but the waiting display still ends and the queue still advances.
    if (!image.isNull() && !target->isNull() && image.size() == imageSize() && target->size() == imageSize()) {
        result = qMakePair(image, *target);
        if (mPending) {
            // The current fields are this run's inputs: any change to them while pending would
            // have raised the serial.
            mKeptInputs = _inputs();
            mKept = result;
        }
    }
    _finishRun(result);
}

void CutoutFloodFillItem::_finishRun(const ImagePair &result)
{
    // Done before the pending check, because cancel() does not stop a run and its late result must
    // still end the waiting display.
    hideWaiting();
    if (!mPending)
        return;
    if (!result.first.isNull()) {
        mPreview = result;
        emit maskPreviewChanged(mPreview);
    }
    if (mQueuedClicks.isEmpty())
        return;
    // Applying replaces the mask, which empties the queue: the rest is kept aside.
    QList<QPair<QPoint, QRgb>> queued;
    queued.swap(mQueuedClicks);
    const QPair<QPoint, QRgb> next = queued.takeFirst();
    _press(next.first, next.second);
    mQueuedClicks = queued;
}

void CutoutFloodFillItem::apply()
{
    // Cleared before emitting, so code reached through maskChanged() already sees nothing pending.
    mPending = false;
    if (!mPreview.first.isNull())
        emit maskChanged(mPreview);
}

void CutoutFloodFillItem::cancel()
{
    mPending = false;
    mQueuedClicks.clear();
    // mKept is left alone, so the same click with the same options can show its result again at
    // once.
    mPreview = ImagePair();
    emit maskPreviewChanged(mPreview);
}

// Only changes what is displayed; the pending state and the stored preview stay as they are, so
// switching off restores the preview.
void CutoutFloodFillItem::compare(bool on, bool original)
{
    if (!on)
        emit maskPreviewChanged(mPreview);
    else if (original)
        emit maskPreviewChanged(firstMaskImageInHistory());
    else if (mPending)
        emit maskPreviewChanged(mMask);
    else
        emit maskPreviewChanged(lastMaskImageInHistory());
}

void CutoutFloodFillItem::_idle()
{
    mPending = false;
    mQueuedClicks.clear();
    // The only place the starting mask is set; runs and their kept inputs refer to it until the
    // next call.
    mMask = maskImage();
    mPreview = ImagePair();
}

void CutoutFloodFillItem::enter()
{
    CutoutFilterItem::enter();
    if (GraphicsView *view = graphicsView())
        view->viewport()->setCursor(Qt::CrossCursor);
    _idle();
}

void CutoutFloodFillItem::leave()
{
    if (GraphicsView *view = graphicsView())
        view->viewport()->setCursor(Qt::ArrowCursor);
    emit applyButtonChanged(false);
    // The preview is tested rather than the pending flag: cancel() and _idle() null it, so nothing
    // discarded is committed. A run still computing is not waited for.
    if (!mPreview.first.isNull())
        emit maskChanged(mPreview);
    mPending = false;
    mQueuedClicks.clear();
    mKept = ImagePair();
    CutoutFilterItem::leave();
}

void CutoutFloodFillItem::imageChanged()
{
    CutoutFilterItem::imageChanged();
    // Must precede the worker's reset, since a run on the controller thread may still be using the
    // worker.
    _dropRuns();
    mWorker->reset(QVariant());
    mKept = ImagePair();
    _idle();
}

void CutoutFloodFillItem::maskImageChanged()
{
    mKept = ImagePair();
    // Runs in flight continue, but with the pending flag cleared their results are not shown. This
    // also empties the click queue, which _finishRun() allows for.
    _idle();
    emit applyButtonChanged(false);
}
