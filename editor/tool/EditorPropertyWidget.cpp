// The processing and life cycle of a tool property widget: source preparation,
// preview runs with their histograms, the task timer, apply with its mask blend and
// history entry, replays, and what enter() and leave() take from and give back to
// the canvas. The frame and its controls are in EditorPropertyWidgetFrame.cpp.
#include "EditorPropertyWidget.h"

#include "CoColorPicker.h"
#include "EditorToolContext.h"
#include "EditorImageItem.h"
#include "EditorMaskControl.h"
#include "EditorPropertyBox.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorker.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"
#include "HistogramFrame.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace {

// These ids mark the widget's own processor requests. _onProcessFinished compares a finished
// action with them and treats every other id as the tool's filter, so no tool may use one of these
// strings as its action id.
const QString kScale = QStringLiteral("___SCALE___");
const QString kHistogramSource = QStringLiteral("___HISTOGRAM_SOURCE___");
const QString kHistogramResult = QStringLiteral("___HISTOGRAM_RESULT___");
const QString kMaskFinish = QStringLiteral("___MASK_FINISH___");
const QString kMaskHistory = QStringLiteral("___MASK_HISTORY___");
const QString kMaskSourcePtr = QStringLiteral("_maskSourcePtr");
const QString kHistogram = QStringLiteral("histogram");
const QString kOriginalProperty = QStringLiteral("_originalActionProperty");
const QString kOriginalResult = QStringLiteral("_originalFilterResult");
const QString kMask = QStringLiteral("_mask");
// What the widget remembers of one run of its filter, in the run's own property:
// bit 0 the apply run, bit 1 the run raised the busy overlay, bit 2 a task run.
const QString kRun = QStringLiteral("_run");
// The source preparation a scale or source histogram belongs to.
const QString kRequest = QStringLiteral("_request");
// The bits combine: a replay carries 2, an apply run 1 | 2 = 3, a run started inside runTask() 4,
// and a plain preview 2, or 0 while a task is already running.
constexpr int kRunFinal = 1;
constexpr int kRunWaiting = 2;
constexpr int kRunTask = 4;
constexpr int kTaskDelayMs = 100;
constexpr int kWaitingDelayMs = 500;

// A function-local static is constructed on first use, so a maker can be installed even during
// static initialisation of another source file.
EditorPropertyWidget::WorkerMaker &histogramWorkerMaker()
{
    static EditorPropertyWidget::WorkerMaker maker;
    return maker;
}

EditorPropertyWidget::WorkerMaker &maskWorkerMaker()
{
    static EditorPropertyWidget::WorkerMaker maker;
    return maker;
}

// Calling an empty std::function throws, so a missing maker gives a null worker instead. Without a
// histogram worker histograms stay off; without a mask worker a masked apply fails and a masked
// replay answers a null image.
FilterWorker *make(const EditorPropertyWidget::WorkerMaker &maker)
{
    return maker ? maker() : nullptr;
}

// The void* must go in as it is: withoutAddresses() recognises such values by the VoidStar type.
// The variant owns nothing, so the object has to outlive the request.
QVariant address(void *object)
{
    return QVariant::fromValue(object);
}

// Without addresses: a void* value (the mask source, a worker's cache or answer
// buffer) points into this run's objects and would be replayed into another's.
QVariantMap withoutAddresses(QVariantMap map)
{
    // The map is a by-value copy, so the caller's parameters stay whole. erase() already answers
    // the next entry, hence the continue past the increment; nested maps are cleaned by recursion.
    for (auto it = map.begin(); it != map.end();) {
        if (it.value().userType() == QMetaType::VoidStar) {
            it = map.erase(it);
            continue;
        }
        if (it.value().userType() == QMetaType::QVariantMap)
            it.value() = withoutAddresses(it.value().toMap());
        ++it;
    }
    return map;
}

// What the history keeps of an action: nothing that names this widget's objects or runs.
ActionProperty recorded(ActionProperty property)
{
    property.setParameters(withoutAddresses(property.parameters()));
    property.remove(kRun);
    return property;
}

} // namespace

// Answers the previous maker so that a caller can put it back. The constructor asks the maker
// once, so a change reaches only widgets built afterwards.
EditorPropertyWidget::WorkerMaker EditorPropertyWidget::setHistogramWorkerMaker(WorkerMaker maker)
{
    return std::exchange(histogramWorkerMaker(), std::move(maker));
}

EditorPropertyWidget::WorkerMaker EditorPropertyWidget::setMaskWorkerMaker(WorkerMaker maker)
{
    return std::exchange(maskWorkerMaker(), std::move(maker));
}

bool EditorPropertyWidget::isTaskRun(const ActionProperty &property)
{
    return property.value(kRun).toInt() & kRunTask;
}

// Fits the image into the screen's pixel size, enlarged where the tool asks for more. Example:
// screen 1920x1080, factor 1, requested 1200x2000 turns to 2000x1200, which becomes the limit; a
// 6000x4000 image then gives 1800x1200 and scales of 0.3.
EditorPropertyWidget::PreviewSize EditorPropertyWidget::previewSize(const QSize &imageSize, const QSize &screenSize,
                                                                    double factor, const QSize &requested)
{
    PreviewSize result;
    QSize limit(qRound(screenSize.width() * factor), qRound(screenSize.height() * factor));
    // A default QSize is -1x-1, which stands for no request.
    if (requested.width() >= 0 && requested.height() >= 0) {
        QSize wanted = requested;
        const bool landscape = limit.width() > limit.height();
        // The request is turned to the limit's orientation before the two are merged; a square
        // limit counts as portrait. expandedTo() then takes the larger value per side, so a
        // request can raise the limit but not lower it.
        if ((landscape && wanted.width() < wanted.height()) || (!landscape && wanted.width() > wanted.height()))
            wanted.transpose();
        limit = limit.expandedTo(wanted);
    }
    result.limit = limit;
    result.size = imageSize;
    if (imageSize.width() > limit.width() || imageSize.height() > limit.height()) {
        result.size = imageSize.scaled(limit, Qt::KeepAspectRatio);
        result.scaled = true;
        // The two scales are kept apart because whole pixels round differently: 1000x333 in a
        // 500x500 limit gives 500x166, so 0.5 across but about 0.498 down. Coordinates must use
        // the scale of their own axis.
        result.scaleX = result.size.width() / qMax(1.0, double(imageSize.width()));
        result.scaleY = result.size.height() / qMax(1.0, double(imageSize.height()));
    }
    return result;
}

EditorPropertyWidget::EditorPropertyWidget(EditorArea *area)
    : QFrame(EditorToolContext::widgetOf(area))
    , mEditorArea(area)
    , mContext(EditorToolContext::of(area))
{
    ActionProperty::registerMetaType();
    _buildFrame();

    // Being single-shot, the timer fires once after the last start(); requestTask() and
    // onTaskTimerTimeout() restart it as needed.
    mTaskTimer = new QTimer(this);
    mTaskTimer->setSingleShot(true);
    mTaskTimer->setInterval(kTaskDelayMs);
    connect(mTaskTimer, &QTimer::timeout, this, &EditorPropertyWidget::onTaskTimerTimeout);

    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorPropertyWidget::_onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorPropertyWidget::_onProcessFinished);
    connect(mProcessor, &FilterProcessor::processDropped, this, &EditorPropertyWidget::_onProcessDropped);

    mScaleWorker = std::make_unique<FilterScaleWorker>();
    mHistogramWorker.reset(make(histogramWorkerMaker()));
    mMaskWorker.reset(make(maskWorkerMaker()));
}

// As a child object the processor would otherwise be deleted by the QObject base, which runs only
// after this class's members, the workers among them, are destroyed.
EditorPropertyWidget::~EditorPropertyWidget()
{
    // The processor stops its running request before the workers and the images and
    // histograms its requests point at go.
    delete mProcessor;
    mProcessor = nullptr;
}

// Takes ownership. Adopted workers are also the ones whose caches releaseImages() resets, so a
// worker that keeps stages of a photo belongs here.
void EditorPropertyWidget::adoptWorker(FilterWorker *worker)
{
    if (worker)
        mAdoptedWorkers.emplace_back(worker);
}

// ---- enter and leave ----

void EditorPropertyWidget::enter()
{
    // Every canvas state changed from here on is saved first and given back by leave(). The two
    // calls must alternate: a second enter() would save the values set by the first as if they
    // were the canvas's own.
    GraphicsView *view = graphicsView();
    mSavedCursor = view->cursor();
    mSavedDragScrolling = view->dragScrollingEnabled();
    EditorImageItem *item = mContext->imageItem();
    mSavedDecoration = item->decorationEnabled();
    item->setDecorationEnabled(false);
    mSavedListener = view->eventListener();
    // The listener is replaced only for tools with this flag, and leave() tests the same flag
    // before restoring it, so the flag must not change in between.
    if (mFlags & ViewEventsFlag) {
        view->setEventListener(this);
        view->setFocus(Qt::OtherFocusReason);
    }
    mSavedBlockSave = mContext->blockSave(true);
    mSavedObjectVisible = objectEnabled();
    HistogramFrame *histogram = histogramFrame();
    if (isHistogramEnabled()) {
        histogram->show();
        histogram->raise();
        mContext->updateHistogramFramePosition();
    } else {
        histogram->hide();
    }
    mActive = true;
    Q_EMIT visibilityChanged(true);
}

void EditorPropertyWidget::leave()
{
    // A repeated leave() must not run the restoring part again, since the canvas may by then
    // belong to another tool.
    if (!mActive)
        return;
    if (mMaskControl)
        mMaskControl->leave();
    // A task still waiting for its delay is dropped, and so is an apply waiting for a preview;
    // only a task already running is seen through.
    mTaskTimer->stop();
    mApplyWhenPreviewed = false;
    // The running task still has to end, so the overlay covers the wait. mWaitingAtLeave records
    // that it was raised here, and whichever of taskFinished() or _onProcessFinishedFinal() sees
    // the end lowers it exactly once.
    if (mTaskRunning && !mWaitingAtLeave) {
        mContext->showWaiting(true, kWaitingDelayMs);
        mWaitingAtLeave = true;
    }
    GraphicsView *view = graphicsView();
    if (mFlags & ViewEventsFlag)
        view->setEventListener(mSavedListener);
    mContext->blockSave(mSavedBlockSave);
    setObjectEnabled(mSavedObjectVisible);
    mContext->imageItem()->setDecorationEnabled(mSavedDecoration);
    view->setDragScrollingEnabled(mSavedDragScrolling);
    view->setCursor(mSavedCursor);
    mContext->setPreviewMode(false, false);
    HistogramFrame *histogram = histogramFrame();
    histogram->setHistogram(Histogram(), true);
    histogram->reset();
    histogram->hide();
    mContext->setTaskProgressEnabled(true);
    colorMagnifier()->hide();
    // Must come before releaseImages(), which does nothing while the widget is active.
    mActive = false;
    releaseImages();
    Q_EMIT infoUpdated(QStringLiteral("pos"), QVariant());
    Q_EMIT visibilityChanged(false);
}

void EditorPropertyWidget::releaseImages()
{
    if (mActive)
        return;
    mSourceImage = QImage();
    mMaskSource.reset();
    // In sub mode this image is what originalImage() answers, so it stays until setSubMode()
    // replaces it.
    if (!mSubMode)
        mSubModeImage = QImage();
    // The stages the workers cached for this photo go once their runs are done.
    for (const std::unique_ptr<FilterWorker> &worker : mAdoptedWorkers)
        mProcessor->resetWorker(worker.get());
}

// ---- source preparation ----

void EditorPropertyWidget::prepareSourceImage(bool scale, const QSize &size)
{
    mContext->setPreviewMode(true, scale);
    const QImage image = originalImage();
    // Each preparation gets its own number, which travels in the scale and histogram requests. An
    // answer with an older number is recognised as stale and does not replace the newer source.
    ++mSourceRequest;
    if (scale && mScaleWorker) {
        const QScreen *screen = this->screen();
        const QSize screenSize = screen ? screen->geometry().size() : QSize();
        const PreviewSize preview =
            previewSize(image.size(), screenSize, screen ? screen->devicePixelRatio() : 1.0, size);
        // The size can come out empty: without a screen the limit is -1x-1, and a 1x5000 picture
        // in a limit 1000 high would shrink to width 0. Such cases go on with the unscaled image
        // below.
        if (preview.scaled && !preview.size.isEmpty()) {
            // Raised once for the whole preparation: when a source histogram follows the scaling,
            // the overlay stays up and is lowered when the histogram arrives.
            mContext->showWaiting(true, kWaitingDelayMs);
            mPreviewScaled = true;
            mImageScaleX = preview.scaleX;
            mImageScaleY = preview.scaleY;
            mInternalRequestPending = true;
            QVariantMap parameters;
            parameters.insert(QStringLiteral("size"), preview.size);
            parameters.insert(kRequest, mSourceRequest);
            mProcessor->processImage(mScaleWorker.get(), image, ActionProperty(kScale, parameters), 0, 0, 100);
            return;
        }
    }
    // With no reduced copy, a preview result has the photo's full size, and finishPropertyWidget()
    // may commit it without another run.
    mPreviewScaled = false;
    mImageScaleX = 1.0;
    mImageScaleY = 1.0;
    if (isHistogramEnabled()) {
        mContext->showWaiting(true, kWaitingDelayMs);
        _requestSourceHistogram(image);
    } else {
        _sourceImagePrepared(image);
    }
}

void EditorPropertyWidget::_requestSourceHistogram(const QImage &image)
{
    // While this is set, _onProgressChanged() ignores progress, so the widget's own helper steps
    // do not move the bar.
    mInternalRequestPending = true;
    // The worker gets the address of a heap object, which stays valid while the queue grows.
    // Source and result histograms share this queue and are taken from its front, so answers have
    // to come in the order of the requests.
    mHistogramRequests.emplace_back(std::make_unique<Histogram>());
    QVariantMap parameters;
    parameters.insert(kHistogram, address(mHistogramRequests.back().get()));
    parameters.insert(kRequest, mSourceRequest);
    mProcessor->processImage(mHistogramWorker.get(), image, ActionProperty(kHistogramSource, parameters), 0, 0,
                             100);
}

void EditorPropertyWidget::_sourceImagePrepared(const QImage &image)
{
    // The source, mask images and preview item are all set before onSourceImagePrepared(), because
    // a tool may start its first run from that hook.
    mSourceImage = image;
    if (mMaskControl) {
        mMaskControl->enter(image.size());
        mMaskSource.reset(image);
        mMaskControl->setSourceImage(mMaskSource.sourceImage());
        mMaskControl->setBitmapImage(mMaskSource.bitmapImage());
    }
    mContext->previewItem()->initImage(mSourceImage);
    if (mCompareSplitButton)
        mCompareSplitButton->setChecked(false);
    onSourceImagePrepared();
}

int EditorPropertyWidget::_requestNumber(const ActionProperty &property) const
{
    return property.value(kRequest, -1).toInt();
}

// ---- runs ----

void EditorPropertyWidget::runFilter(const QImage &image, ActionProperty property)
{
    const bool replay = property.fromHistory();
    // mStartingFinalRun is true only during the direct call from finishPropertyWidget(), so a
    // preview started later, while the apply is still running, is not taken for a final run.
    const bool finalRun = !replay && mStartingFinalRun;
    if (replay)
        mMaskSource.reset(image);
    else if (finalRun)
        mMaskSource.reset(originalImage());
    else
        mMaskSource.reset(mSourceImage);
    // The address is that of the one member, reset just above to the picture this run works on:
    // the replayed one, the full-size original or the preview source.
    property[kMaskSourcePtr] = address(&mMaskSource);
    property.startTime();
    const bool task = !replay && !finalRun && mInRunTask;
    // Replays and applies always raise the overlay. A preview does so only outside a task, so that
    // dragging a control does not keep covering the canvas.
    const bool waiting = replay || finalRun || (!task && !mTaskRunning);
    property[kRun] = (finalRun ? kRunFinal : 0) | (waiting ? kRunWaiting : 0) | (task ? kRunTask : 0);
    if (!replay && !finalRun) {
        // Balanced by one decrement, in _onProcessFinishedFinal() when the result arrives or in
        // _onProcessDropped() when it never will.
        ++mPreviewsInFlight;
        // Asked before the busy overlay below takes the keyboard focus: a Return that
        // follows belongs to the value typed there.
        mNewestPreviewTyped = _focusInNumberBox();
    }
    if (waiting)
        mContext->showWaiting(true, kWaitingDelayMs);
    onFilterStarted(image, property, !replay && !finalRun);
}

void EditorPropertyWidget::finishPropertyWidget(const QImage &result)
{
    // A sub-property widget commits no image; the widget that opened it receives only the
    // property, stripped of addresses and run marks.
    if (mSubMode) {
        if (EditorPropertyBox *box = propertyBox())
            box->hideSubPropertyWidget(true, recorded(mLastActionProperty));
        return;
    }
    // One apply at a time: a second press while the first one runs does nothing.
    if (mFinalRun)
        return;
    // A reduced preview must not become the photo: with a 6000x4000 image previewed at 1800x1200
    // the filter runs again on the original. mFinalRun stays set until _finish() or _applyFailed()
    // clears it.
    if (mPreviewScaled || result.isNull()) {
        mFinalRun = true;
        mStartingFinalRun = true;
        runFilter(originalImage(), makeProperty(true));
        mStartingFinalRun = false;
        return;
    }
    _finish(result, true);
}

void EditorPropertyWidget::_onProcessFinished(QImage image, ActionProperty property, int filterResult)
{
    // Either sign is enough for failure: a null image or a nonzero result code.
    const bool failed = image.isNull() || filterResult != 0;
    if (property.fromHistory()) {
        const int run = property.value(kRun).toInt();
        // The filter result covers the whole picture, so it is blended through the recorded mask
        // first. The blend request is a fresh property without the history mark, and its answer
        // therefore arrives in the kMaskHistory branch below.
        if (!failed && property.contains(kMask)) {
            if (mMaskWorker) {
                // The overlay of the replay stays up through its mask blend.
                QVariantMap parameters;
                parameters.insert(QStringLiteral("parameters"), property.value(kMask));
                parameters.insert(QStringLiteral("sourceImagePtr"), address(&mMaskSource.sourceImage()));
                mProcessor->processImage(mMaskWorker.get(), image, ActionProperty(kMaskHistory, parameters), 0, 0,
                                         100);
                return;
            }
            // Without the blend worker a masked action cannot be replayed as recorded.
            image = QImage();
        }
        if (run & kRunWaiting)
            mContext->hideWaiting();
        _releaseReplaySource();
        historyActionFinished(failed ? QImage() : image);
        return;
    }

    const QString id = property.action();
    if (id == kScale) {
        // A stale answer lowers only the overlay it raised. The pending flag is left alone then,
        // because the newer preparation is still under way.
        const bool current = _requestNumber(property) == mSourceRequest;
        if (!current || !mActive) {
            mContext->hideWaiting();
            if (current)
                mInternalRequestPending = false;
            return;
        }
        QImage source = image;
        if (failed) {
            // No reduced copy could be made: the preview works on the picture itself.
            source = originalImage();
            mPreviewScaled = false;
            mImageScaleX = 1.0;
            mImageScaleY = 1.0;
        }
        if (isHistogramEnabled()) {
            _requestSourceHistogram(source);
            return;
        }
        mContext->hideWaiting();
        mInternalRequestPending = false;
        _sourceImagePrepared(source);
    } else if (id == kHistogramSource) {
        // Taken off the queue even when the answer is stale or the widget has left; otherwise the
        // next answer would read this request's histogram.
        if (!mHistogramRequests.empty()) {
            mSourceHistogram = *mHistogramRequests.front();
            mHistogramRequests.pop_front();
        }
        const bool current = _requestNumber(property) == mSourceRequest;
        mContext->hideWaiting();
        if (current)
            mInternalRequestPending = false;
        if (!current || !mActive)
            return;
        histogramFrame()->setHistogram(mSourceHistogram, true);
        _sourceImagePrepared(image);
    } else if (id == kMaskFinish) {
        mContext->hideWaiting();
        // mPreFinalActionProperty was saved before the mask was added, so after a failed blend the
        // last property is again the unmasked one.
        if (failed) {
            _applyFailed(mPreFinalActionProperty);
            return;
        }
        if (mMaskControl)
            mMaskControl->leave();
        mContext->setPreviewMode(false, false);
        // The image is already blended, so false keeps _finish() from sending it to the mask
        // worker a second time.
        _finish(image, false);
    } else if (id == kMaskHistory) {
        mContext->hideWaiting();
        _releaseReplaySource();
        historyActionFinished(failed ? QImage() : image);
    } else if (id == kHistogramResult) {
        if (!mHistogramRequests.empty()) {
            mResultHistogram = *mHistogramRequests.front();
            mHistogramRequests.pop_front();
        }
        mInternalRequestPending = false;
        if (mActive)
            histogramFrame()->setHistogram(mResultHistogram, false);
        // The filter's own property and result code travelled inside the histogram request and are
        // unpacked here, so the run ends just as it would without a histogram.
        _onProcessFinishedFinal(image, property.value(kOriginalProperty).value<ActionProperty>(),
                                property.value(kOriginalResult).toInt());
    } else {
        _onFilterResult(image, property, filterResult);
    }
}

void EditorPropertyWidget::_onProcessDropped(const ActionProperty &property)
{
    // A preview that a newer one replaced in the queue: it answers nothing, so what
    // it raised ends here.
    const int run = property.value(kRun).toInt();
    if (run & kRunWaiting)
        mContext->hideWaiting();
    // Only previews were counted in runFilter(), so applies and replays must not lower the count.
    if (!(run & kRunFinal) && !property.fromHistory() && mPreviewsInFlight > 0)
        --mPreviewsInFlight;
}

void EditorPropertyWidget::_releaseReplaySource()
{
    // The replay pointed the mask source at the history's picture; an open widget needs its own
    // preview source back.
    if (mActive) {
        mMaskSource.reset(mSourceImage);
        return;
    }
    // A replay runs on a full-size picture of the history: a widget not shown keeps
    // nothing of it, neither in the mask source nor in its workers' caches.
    releaseImages();
}

void EditorPropertyWidget::_onFilterResult(const QImage &image, const ActionProperty &property, int filterResult)
{
    const bool finalRun = property.value(kRun).toInt() & kRunFinal;
    // An apply, a failed run or a hidden widget has no use for a result histogram and is passed on
    // at once.
    if (!isHistogramEnabled() || finalRun || !mActive || image.isNull() || filterResult != 0) {
        _onProcessFinishedFinal(image, property, filterResult);
        return;
    }
    // The result reaches the widget after its histogram.
    mInternalRequestPending = true;
    mHistogramRequests.emplace_back(std::make_unique<Histogram>());
    QVariantMap parameters;
    parameters.insert(kOriginalProperty, QVariant::fromValue(property));
    parameters.insert(kOriginalResult, filterResult);
    parameters.insert(kHistogram, address(mHistogramRequests.back().get()));
    mProcessor->processImage(mHistogramWorker.get(), image, ActionProperty(kHistogramResult, parameters), 0, 0,
                             100);
}

void EditorPropertyWidget::_onProcessFinishedFinal(const QImage &image, const ActionProperty &property,
                                                   int filterResult)
{
    const int run = property.value(kRun).toInt();
    const bool finalRun = run & kRunFinal;
    // Kept so that result code 1, or a failed apply, can restore the property that belonged to the
    // picture still showing.
    const ActionProperty kept = mLastActionProperty;
    mLastActionProperty = property;
    mLastActionProperty.setTime(property.elapsedTime());

    if (run & kRunWaiting)
        mContext->hideWaiting();
    if (!finalRun) {
        if (!mActive) {
            // The widget left while its preview ran (Apply pressed before the preview
            // of a last change came in): the run ends here, unseen, and the widget
            // keeps none of its picture for the next photo.
            if (run & kRunTask) {
                mTaskRunning = false;
                Q_EMIT taskChanged(false);
                if (mWaitingAtLeave) {
                    mWaitingAtLeave = false;
                    mContext->hideWaiting();
                }
            }
        } else {
            // The property is passed by reference: what a tool changes in it here is what a later
            // apply records, unless the result code is 1.
            onFilterFinished(image, mLastActionProperty, filterResult);
        }
    }
    if (filterResult == 1)
        mLastActionProperty = kept;
    // Lowered only after onFilterFinished(), so a run started from that hook is already counted
    // when the pending apply is checked.
    if (!finalRun && mPreviewsInFlight > 0)
        --mPreviewsInFlight;
    // The newest preview is in: a cancelled or failed one drops the pending apply.
    if (!finalRun && mApplyWhenPreviewed && !_previewPending()) {
        mApplyWhenPreviewed = false;
        if (filterResult == 0 && !image.isNull() && mActive) {
            // Applied from the event loop, once this result has been shown.
            QTimer::singleShot(0, this, [this] {
                if (!mActive || mFinalRun)
                    return;
                // A newer preview asked for meanwhile is the one to apply.
                if (_previewPending())
                    mApplyWhenPreviewed = true;
                else
                    _clickApply();
            });
        }
    }

    // The worker fills the mask source through the address in its property; these two parameters
    // tell which of its images the mask control has to take over.
    if (mMaskControl && (mMaskOptions & 1)) {
        if (property.value(QStringLiteral("makeMaskSourceImage")).toBool())
            mMaskControl->setSourceImage(mMaskSource.sourceImage());
        if (property.value(QStringLiteral("makeMaskBitmapImage")).toBool())
            mMaskControl->setBitmapImage(mMaskSource.bitmapImage());
    }

    if (finalRun) {
        if (image.isNull() || filterResult != 0) {
            _applyFailed(kept);
            return;
        }
        _finish(image, true);
    }
}

void EditorPropertyWidget::_finish(const QImage &image, bool useMask)
{
    if (useMask && isMaskActivated()) {
        // Saved before the mask goes into the property, for _applyFailed() to restore.
        mPreFinalActionProperty = mLastActionProperty;
        if (!mMaskWorker) {
            _applyFailed(mPreFinalActionProperty);
            return;
        }
        mFinalRun = true;
        mContext->showWaiting(true, kWaitingDelayMs);
        const QVariantMap mask = mMaskControl->maskParameters();
        // Stored with the action so that a replay finds the same mask and can repeat the blend.
        mLastActionProperty[kMask] = mask;
        mMaskControl->addMaskToHistory();
        // The mask controls stay and the preview shows until the blend has succeeded,
        // so that a failed blend leaves the widget as it was.
        QVariantMap parameters;
        parameters.insert(QStringLiteral("parameters"), mask);
        parameters.insert(QStringLiteral("sourceImagePtr"), address(&mMaskSource.sourceImage()));
        mProcessor->processImage(mMaskWorker.get(), image, ActionProperty(kMaskFinish, parameters), 0, 0, 100);
        return;
    }
    mFinalRun = false;
    // The history gets the stripped copy, since addresses and run marks would mean nothing when
    // the action is replayed.
    historyAdd(image, recorded(mLastActionProperty), mLastActionProperty.time(), true);
    mContext->setImage(image, 0);
    // A widget that was closed while its apply ran leaves the box to whatever it shows now.
    if (!mActive)
        return;
    if (EditorPropertyBox *box = propertyBox()) {
        if (mSubMode)
            box->hideSubPropertyWidget(false, ActionProperty());
        else
            box->hidePropertyWidget();
    }
}

void EditorPropertyWidget::_applyFailed(const ActionProperty &kept)
{
    // The photo and the history stay as they were and the widget stays open.
    mFinalRun = false;
    mLastActionProperty = kept;
    showToast(tr("editor/applyfailed"));
}

// ---- task timer ----

void EditorPropertyWidget::requestTask()
{
    // Fast mode skips the delay. A request made while a task runs starts nothing new.
    if (mTaskFastMode) {
        mTaskTimer->stop();
        if (!mTaskRunning)
            _startTask();
        return;
    }
    // Each request restarts the 100 ms delay: requests at 0, 40 and 80 ms lead to one task at
    // about 180 ms.
    mTaskTimer->start();
    taskRequested();
}

void EditorPropertyWidget::onTaskTimerTimeout()
{
    // Tasks never overlap on this path: while one runs, the timer is rearmed and looks again 100
    // ms later, so the last request is not lost.
    if (mTaskRunning) {
        mTaskTimer->start();
        return;
    }
    _startTask();
}

void EditorPropertyWidget::_startTask()
{
    mTaskRunning = true;
    Q_EMIT taskChanged(true);
    // Set only around the direct call, which is how runFilter() knows a task run. runTask() has to
    // call runFilter() before it returns for the run to carry the task bit.
    mInRunTask = true;
    runTask();
    mInRunTask = false;
}

void EditorPropertyWidget::taskFinished()
{
    // Cleared before the signal, so a receiver that requests another task finds none running.
    mTaskRunning = false;
    Q_EMIT taskChanged(false);
    if (mWaitingAtLeave) {
        mWaitingAtLeave = false;
        mContext->hideWaiting();
    }
}

void EditorPropertyWidget::_onProgressChanged(int progress)
{
    if (mInternalRequestPending || mTaskRunning)
        return;
    mContext->setWaitingProgress(onFilterProgressChanged(progress));
}

void EditorPropertyWidget::cancelProcessing()
{
    mProcessor->cancel();
}

// ---- history client ----

QImage EditorPropertyWidget::historyCurrentImage()
{
    // In sub mode the history works on the image handed over by the opening widget, not on the
    // canvas photo.
    return mSubMode ? mSubModeImage : mContext->qImage();
}

void EditorPropertyWidget::historyImageChanged(const QImage &image, const ActionProperty &, const QVariantMap &,
                                               int direction)
{
    mContext->invalidateShadow();
    mContext->setImage(image, direction);
}

void EditorPropertyWidget::historyAction(const QImage &image, const ActionProperty &property)
{
    // The mark is set on a copy and leads the result to historyActionFinished() rather than to the
    // preview or apply path.
    ActionProperty replay = property;
    replay.setFromHistory(true);
    runFilter(image, replay);
}

void EditorPropertyWidget::historyActionFinished(const QImage &image)
{
    mContext->historyManager()->actionFinished(image);
}

void EditorPropertyWidget::historyAdd(const QImage &image, const ActionProperty &property, qint64 time,
                                      bool imageChanged)
{
    // This widget is registered as the entry's client, the role in which historyAction() replays
    // it.
    mContext->historyManager()->add(this, property, image, time, imageChanged, mContext->historyProperties(),
                                       0);
}

// ---- sub-property widgets ----

bool EditorPropertyWidget::showSubPropertyWidget(const QString &id, const QImage &image,
                                                 const ActionProperty &property, const QVariant &data)
{
    EditorPropertyBox *box = propertyBox();
    // Answers false when there is no property box, so a caller must be ready for the sub-widget
    // not opening.
    return box && box->showSubPropertyWidget(id, image, property, data);
}

void EditorPropertyWidget::setSubMode(bool on, const QImage &image, const ActionProperty &property)
{
    mSubMode = on;
    mSubModeImage = image;
    mSubModeActionProperty = property;
    if (mMaskControl)
        mMaskControl->setVisible(!on);
}

QImage EditorPropertyWidget::originalImage() const
{
    return mSubMode ? mSubModeImage : mContext->qImage();
}

bool EditorPropertyWidget::isHistogramEnabled() const
{
    // The flag alone is not enough: without a worker a histogram request would have nobody to run
    // it.
    return mHistogramEnabled && mHistogramWorker;
}

void EditorPropertyWidget::resetHistogram()
{
    // With false the source histogram goes into the place of the result, so both curves coincide
    // until the next result arrives.
    histogramFrame()->setHistogram(mSourceHistogram, false);
}
