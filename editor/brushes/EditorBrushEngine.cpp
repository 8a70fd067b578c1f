/*
 * Turns pointer input into brush strokes on a picture and runs the filtering, undo, redo, commit
 * and restore that belong to them. Requests that could disturb running work go through _defer,
 * which lets them run at once or queues them. For a filter brush, segments go from
 * emitCreateStroke to the stroke worker and back to onStrokeCreated; after release, processBrush
 * filters the area and processFinished blends it into the result. Command brushes get the input
 * through processCommand and their heavy work through requestCustom. Jobs carry plain addresses of
 * contexts and records, so these must outlive the job.
 */
#include "EditorBrushEngine.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "EditorToolContext.h"
#include "EditorBrush.h"
#include "EditorBrushCloneStamp.h"
#include "EditorBrushControlFrame.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushFactory.h"
#include "EditorBrushStroke.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "GraphicsView.h"
#include "ScaledImageHolder.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace {

// The action names written into each job. onProcessFinished picks the handler by comparing them,
// so a new kind of job needs a name here and a branch there, or its result is dropped after being
// counted off.
const QString kStrokeJob = QStringLiteral("Stroke");
const QString kFilterJob = QStringLiteral("Filter");
const QString kCustomJob = QStringLiteral("Custom");
// Compared with EditorBrush::type(). This type is cast to EditorBrushCloneStamp and is copied into
// the result segment by segment, without the block filtering that other filter brushes get at the
// end of a stroke.
constexpr int kCloneStampType = 17;
// Also compared with EditorBrush::type(). While a stroke of this brush is open, paint shows the
// brush's own fill in the covered area in place of the mask pattern.
constexpr int kPaintBrushType = 3;

// A pointer carried in a job; null when the value is none.
template<typename T> T *brushJobPointerOf(const QVariant &value)
{
    if (value.userType() == QMetaType::VoidStar)
        return static_cast<T *>(value.value<void *>());
    // convert() changes the variant it is called on, so it works on a copy and the job's value
    // stays as it was.
    QVariant converted = value;
    if (!converted.convert(QMetaType::VoidStar))
        return nullptr;
    // The cast is unchecked: the caller must name the same T whose address was stored under that
    // key, because a void pointer keeps no trace of its type.
    return static_cast<T *>(converted.value<void *>());
}

// Rasterises one stroke segment into the context's path images and writes the
// changed area as "rect" into the job's stroke record.
class BrushStrokeWorker : public FilterWorker
{
public:
    ~BrushStrokeWorker() override = default;
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        auto *context = brushJobPointerOf<EditorBrushEngineContext>(parameters.value(QStringLiteral("_context")));
        auto *record = brushJobPointerOf<QVariantMap>(parameters.value(QStringLiteral("_parameters")));
        if (!context || !record)
            return image;
        // The path may be empty, as when a release adds nothing to what was already drawn. No
        // "rect" is written then, and onStrokeCreated reads the absent entry as an empty
        // rectangle.
        const QPainterPath path = record->value(QStringLiteral("path")).value<QPainterPath>();
        if (!path.isEmpty())
            record->insert(QStringLiteral("rect"),
                           context->updatePathImage(path, controller(), progressStart, progressEnd));
        // The drawing went into the context, so the image handed back is just the one-pixel
        // placeholder from emitCreateStroke.
        return image;
    }
};

// Runs a filter brush over one block or rectangle, with the mask lent to it.
class BrushWorker : public FilterWorker
{
public:
    ~BrushWorker() override = default;
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        auto *context = brushJobPointerOf<EditorBrushEngineContext>(parameters.value(QStringLiteral("context")));
        if (!context || !context->brush())
            return QImage();
        EditorBrush *brush = context->brush();
        // The mask is lent for the length of this call and taken back below, so the brush does not
        // keep a pointer into a context that may be a short-lived restore context.
        brush->setMaskImage(context->maskImagePtr());
        brush->setWorkerController(controller());
        const QImage result = brush->processImage(image, parameters.value(QStringLiteral("rect")).toRect(),
                                                  parameters.value(QStringLiteral("brushParameters")).toMap(),
                                                  progressStart, progressEnd);
        brush->setMaskImage(nullptr);
        return result;
    }
};

// Runs a command brush's undo, redo, restore and heavy work.
class BrushCustomWorker : public FilterWorker
{
public:
    ~BrushCustomWorker() override = default;
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override
    {
        Q_UNUSED(progressStart)
        Q_UNUSED(progressEnd)
        auto *context = brushJobPointerOf<EditorBrushEngineContext>(parameters.value(QStringLiteral("_context")));
        if (!context || !context->brush())
            return QImage();
        EditorBrush *brush = context->brush();
        brush->setWorkerController(controller());
        const QString cmd = parameters.value(QStringLiteral("_cmd")).toString();
        // Undo, redo and restore receive the whole job map, including the image addresses put in
        // by requestCustom. "workerProcess" receives just the nested "brushParameters", which is
        // the map the brush itself sent with its request.
        if (cmd == QLatin1String("undo"))
            brush->processCommand(EditorBrush::UndoCommand, parameters);
        else if (cmd == QLatin1String("redo"))
            brush->processCommand(EditorBrush::RedoCommand, parameters);
        else if (cmd == QLatin1String("restore"))
            brush->processCommand(EditorBrush::RestoreCommand, parameters);
        else if (cmd == QLatin1String("workerProcess"))
            brush->processCommand(EditorBrush::WorkerProcessCommand,
                                  parameters.value(QStringLiteral("brushParameters")));
        // The pictures travel through the addresses in the job, and _onCustomFinished is not even
        // given this image. The copy is deep, so it shares no pixels with the source.
        return image.copy();
    }
};

} // namespace

EditorBrushEngine::EditorBrushEngine(EditorArea *area, QObject *parent, FilterWorkerControllerHolder *holder)
    : QObject(parent)
    , mArea(EditorToolContext::of(area))
    , mBrushWorker(std::make_unique<BrushWorker>())
    , mCustomWorker(std::make_unique<BrushCustomWorker>())
    , mStrokeWorker(std::make_unique<BrushStrokeWorker>())
    , mContext(std::make_unique<EditorBrushEngineContext>())
    , mHolder(std::make_unique<ScaledImageHolder>())
{
    // Paths travel inside QVariants in the stroke records and in the stroke list of a saved state,
    // so the type is registered before any job can be built.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    EditorBrushStroke::registerMetaType();
    ActionProperty::registerMetaType();
    mFactory = new EditorBrushFactory(this);
    // Without a holder from the caller, the shared instance supplies the controller that the
    // processor runs with.
    if (!holder)
        holder = FilterWorkerControllerHolder::instance();
    mProcessor = new FilterProcessor(holder, this);
    mContext->setThreadCount(holder->controller()->threadCount());
    mBrushMode = 0;
    const QImage pattern(CoResource::path(QStringLiteral(":/res/img/brushpattern.png")));
    if (!pattern.isNull())
        mPatternBrush = QBrush(pattern);
    connect(mFactory, &EditorBrushFactory::parameterChanged, this, &EditorBrushEngine::onParameterChanged);
    connect(mFactory, &EditorBrushFactory::rectUpdated, this, &EditorBrushEngine::onRectUpdated);
    connect(mFactory, &EditorBrushFactory::brushSizeChanged, this, &EditorBrushEngine::brushSizeChanged);
    connect(mFactory, &EditorBrushFactory::workerProcessRequested, this,
            &EditorBrushEngine::onWorkerProcessRequested);
    // A brush that draws on its own threads can go quiet with no job ending, so onProcessFinished
    // would not wake the queue. Requests held back by _brushBusy are resumed from here instead.
    connect(mFactory, &EditorBrushFactory::workFinished, this, [this] {
        _runDeferred();
        if (isIdle())
            emit idle();
    });
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorBrushEngine::setWaitingProgress);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorBrushEngine::onProcessFinished);
}

EditorBrushEngine::~EditorBrushEngine()
{
    // The running job may use the workers, the contexts and the brushes.
    delete mProcessor;
    mProcessor = nullptr;
    // A brush's own threads (a drawing engine's) write into the pictures the
    // contexts own: each brush joins them as it goes, so the brushes go first.
    delete mFactory;
    mFactory = nullptr;
}

// ---- input queue ----

bool EditorBrushEngine::_canRun(InputKind kind) const
{
    // Decides whether an input of this kind may run now. A press needs all jobs to be back, since
    // startStroke and the new path would mix with a stroke still being merged or filtered. It does
    // not wait for the brush's own threads, so a drawing brush can take the next stroke while it
    // still draws the last.
    switch (kind) {
    case InputKind::Press:
        return mJobsInFlight == 0;
    case InputKind::StrokeInput:
        // Moves and releases of an open stroke pass even while its segments are being rasterised;
        // _mouseMoved then gathers points instead of queuing a job for each one. With no stroke
        // open and nothing running they pass too, and the handlers ignore them.
        return mStrokeOpen || mJobsInFlight == 0;
    case InputKind::Other:
        break;
    }
    // The pictures change under a brush's own thread only once it has drawn.
    return mJobsInFlight == 0 && !mStrokeOpen && !_brushBusy();
}

bool EditorBrushEngine::_brushBusy() const
{
    const EditorBrush *current = brush();
    return current && current->isBusy();
}

bool EditorBrushEngine::_defer(InputKind kind, std::function<void()> op, const QString &tag)
{
    // Returns false when the caller should run the operation itself, true when the queue has taken
    // care of it. Something that could run by itself still waits if anything is queued, because
    // order counts: an undo asked for after a waiting press must not overtake that press.
    if (mDeferred.isEmpty() && _canRun(kind))
        return false;
    // Merges with the last entry and no other. Three refreshes in a row while a job runs leave one
    // in the queue, and it reads the parameters when it runs, so the newest settings win. With
    // refresh, undo, refresh both refreshes stay, since the undo between them changes the picture.
    if (!tag.isEmpty() && !mDeferred.isEmpty() && mDeferred.last().tag == tag)
        return true;
    mDeferred.append(DeferredInput{kind, std::move(op), tag});
    return true;
}

void EditorBrushEngine::_runDeferred()
{
    // An operation run from the loop can end up here again, for example through a brush's
    // workFinished signal. The inner call returns and the outer loop carries on, so operations are
    // not nested and keep their order.
    if (mRunningDeferred)
        return;
    mRunningDeferred = true;
    // The test is made again before each entry, because the entry just run may have started a job.
    // With undo and then a press waiting, the undo sends its first job, the press stays queued,
    // and onProcessFinished comes back for it later.
    while (!mDeferred.isEmpty() && _canRun(mDeferred.first().kind)) {
        // Taken out of the queue before it runs, so that code called from the operation does not
        // find its own entry still waiting.
        const DeferredInput input = mDeferred.takeFirst();
        input.run();
    }
    mRunningDeferred = false;
}

bool EditorBrushEngine::isIdle() const
{
    // Idle means that nothing is left in any of the four places where work can be: jobs, an open
    // stroke, the queue and the brush's own threads.
    return mJobsInFlight == 0 && !mStrokeOpen && mDeferred.isEmpty() && !_brushBusy();
}

// ---- brush and settings ----

EditorBrush *EditorBrushEngine::brush() const
{
    return mContext->brush();
}

EditorBrushControlFrame *EditorBrushEngine::createControlFrame(QWidget *parent) const
{
    return new EditorBrushControlFrame(mFactory->brushList(), parent);
}

EditorBrush *EditorBrushEngine::brushOfType(int type) const
{
    return mFactory->brushOfType(type);
}

int EditorBrushEngine::brushType() const
{
    return brush() ? brush()->type() : 0;
}

bool EditorBrushEngine::_isCommandBrush(const EditorBrush *brush) const
{
    return brush && brush->hasFlag(EditorBrush::CommandBrush);
}

void EditorBrushEngine::setBrushType(int type)
{
    // The operation is captured by value and may run much later, so it calls the underscore method
    // directly. Going through the public method again would queue it a second time.
    if (_defer(InputKind::Other, [this, type] { _setBrushType(type); }))
        return;
    _setBrushType(type);
}

void EditorBrushEngine::_setBrushType(int type)
{
    EditorBrush *next = mFactory->brushOfType(type);
    if (next == brush())
        return;
    // The strokes belong to the old brush, and _apply reads its parameters and stroke list, so
    // they are committed before the context changes brush. After setBrush they would be recorded
    // under the wrong one.
    _apply();
    mContext->setBrush(next);
    // A change of brush drops the mode the user had chosen and starts from the new brush's
    // default, or 0 when there is no brush. A command brush keeps a mode of its own and has to be
    // told.
    mBrushMode = next ? next->defaultBrushMode() : 0;
    if (_isCommandBrush(next))
        next->processCommand(EditorBrush::ModeCommand, mBrushMode);
}

void EditorBrushEngine::setBrushMode(int mode)
{
    EditorBrush *current = brush();
    // Picking needs a brush that supports it; for others, and with no brush, the request turns
    // into the minus mode. This runs at once even during a stroke, which is harmless to a filter
    // brush's open stroke because mStrokePlus was fixed at the press.
    if (mode == EditorBrush::PickMode && !(current && current->hasFlag(EditorBrush::HasPick)))
        mode = EditorBrush::MinusMode;
    mBrushMode = mode;
    if (_isCommandBrush(current))
        current->processCommand(EditorBrush::ModeCommand, mBrushMode);
}

void EditorBrushEngine::setBrushRadius(int radius)
{
    // The radius is in view pixels. Filter strokes get it divided by the zoom at the press, while
    // a command brush is handed the undivided value here.
    mBrushRadius = radius;
    if (_isCommandBrush(brush()))
        brush()->processCommand(EditorBrush::RadiusCommand, radius);
}

void EditorBrushEngine::setBrushHardness(int hardness)
{
    mBrushHardness = hardness;
}

void EditorBrushEngine::setMaskOn(bool on)
{
    if (mMaskOn == on)
        return;
    mMaskOn = on;
    emit maskOnChanged(on);
    emitFullUpdated();
}

void EditorBrushEngine::_switchMaskOff()
{
    // Emits maskOnChanged but does not ask for a repaint, unlike setMaskOn. Each caller sends its
    // own update afterwards.
    if (!mMaskOn)
        return;
    mMaskOn = false;
    emit maskOnChanged(false);
}

QImage EditorBrushEngine::sourceImage() const
{
    return mContext->sourceImage();
}

void EditorBrushEngine::setSourceImage(const QImage &image)
{
    if (_defer(InputKind::Other, [this, image] { _setSourceImage(image); }))
        return;
    _setSourceImage(image);
}

void EditorBrushEngine::_setSourceImage(const QImage &image)
{
    mContext->setSourceImage(image);
    // The scaled copies were made from the old picture and would otherwise still be drawn.
    mHolder->clearAll();
    emitFullUpdated();
}

double EditorBrushEngine::_zoom() const
{
    // Falls back to 1.0 without an area or view, and for a zoom of zero or less, because callers
    // divide by the result.
    const double zoom = mArea && mArea->graphicsView() ? mArea->graphicsView()->zoom() : 1.0;
    return zoom > 0 ? zoom : 1.0;
}

// ---- strokes ----

void EditorBrushEngine::mousePressed(const QPoint &pt)
{
    // The brush is tested here and again in the underscore method, since a queued brush change may
    // run between the input's arrival and its turn.
    if (!brush())
        return;
    if (_defer(InputKind::Press, [this, pt] { _mousePressed(pt); }))
        return;
    _mousePressed(pt);
}

void EditorBrushEngine::mouseMoved(const QPoint &pt)
{
    if (!brush())
        return;
    if (_defer(InputKind::StrokeInput, [this, pt] { _mouseMoved(pt); }))
        return;
    _mouseMoved(pt);
}

void EditorBrushEngine::mouseReleased(const QPoint &pt)
{
    if (!brush())
        return;
    if (_defer(InputKind::StrokeInput, [this, pt] { _mouseReleased(pt); }))
        return;
    _mouseReleased(pt);
    // Closing the stroke may be the last thing that waiting requests needed. A command brush's
    // release can start no job at all, and then no finished job would come to wake the queue.
    _runDeferred();
}

void EditorBrushEngine::_mousePressed(const QPoint &pt)
{
    EditorBrush *current = brush();
    if (!current)
        return;
    // Radius and hardness are fixed for the stroke at the press. A radius of 40 at zoom 0.5 covers
    // 80 image pixels, so the brush keeps its size on screen whatever the zoom.
    mContext->setBrushRadius(mBrushRadius / _zoom());
    mContext->setBrushHardness(mBrushHardness);
    mContext->startStroke();
    mStrokeOpen = true;
    // Kept for the whole stroke, so that a mode change halfway cannot make one segment add and the
    // next one erase.
    mStrokePlus = isPlusBrush(mBrushMode, false);
    if (_isCommandBrush(current)) {
        current->processCommand(EditorBrush::PressCommand, pt);
        mLastPoint = pt;
        return;
    }
    mPendingPath = QPainterPath();
    mPendingPath.moveTo(pt);
    // The first segment ends one pixel away from the press. A path holding nothing but a moveTo
    // counts as empty for Qt, and the stroke worker would skip it, so a plain click would leave no
    // mark.
    mLastPoint = pt + QPoint(1, 1);
    mPendingPath.lineTo(mLastPoint);
    if (current->type() == kCloneStampType) {
        // The clone stamp writes into the result with each segment, so the result itself is shown
        // while drawing. The mask is switched off because it would make paint choose the overlay
        // instead of that result.
        mStrokeOverlay = false;
        _switchMaskOff();
    } else {
        mStrokeOverlay = true;
        // The stroke's blend will write the result: its copy of the source runs
        // beside the stroke's own jobs and the filtering after them.
        mContext->beginResultCopy();
    }
    // An empty rectangle stands for the whole picture here, not for nothing to update.
    emit rectUpdated(QRectF());
    emitCreateStroke(mContext.get(), QStringLiteral("update"), mPendingPath, mStrokePlus);
    mPendingPath = QPainterPath();
    mPendingPath.moveTo(mLastPoint);
}

void EditorBrushEngine::_mouseMoved(const QPoint &pt)
{
    EditorBrush *current = brush();
    // A repeated point adds nothing to the path. The test of mStrokeOpen drops moves that come
    // without a press.
    if (!current || !mStrokeOpen || pt == mLastPoint)
        return;
    if (_isCommandBrush(current)) {
        current->processCommand(EditorBrush::MoveCommand, pt);
        mLastPoint = pt;
        return;
    }
    mPendingPath.lineTo(pt);
    mLastPoint = pt;
    // At most one stroke job is out at a time. If five moves arrive while a segment is being
    // drawn, they all go into mPendingPath, and onStrokeCreated sends them together as the next
    // segment, so a slow picture gets longer segments rather than a growing backlog.
    if (mPendingStrokeJobs != 0)
        return;
    emitCreateStroke(mContext.get(), QStringLiteral("update"), mPendingPath, mStrokePlus);
    mPendingPath = QPainterPath();
    // The next segment starts where this one ended; without the moveTo there would be a gap
    // between them.
    mPendingPath.moveTo(mLastPoint);
}

void EditorBrushEngine::_mouseReleased(const QPoint &pt)
{
    EditorBrush *current = brush();
    if (!current || !mStrokeOpen)
        return;
    mStrokeOpen = false;
    if (_isCommandBrush(current)) {
        // A command brush keeps its own strokes, so no mask is merged and nothing is filtered. The
        // stroke is committed at once if the brush applies each stroke, and the cached picture is
        // thrown away.
        current->processCommand(EditorBrush::ReleaseCommand, pt);
        mLastPoint = pt;
        if (current->hasFlag(EditorBrush::ApplyEachStroke))
            _apply();
        updateScaledImage(QRect());
        emitFullUpdated();
        return;
    }
    mPendingPath.lineTo(pt);
    mLastPoint = pt;
    showWaiting(true, 500);
    // Set before the last segment goes out, because onStrokeCreated looks at it when an "update"
    // returns and then sends the closing "release" job. If a segment is still being drawn, nothing
    // is sent from here and the rest of the path goes with that release.
    mContext->setStrokeLastSegment(true);
    if (mPendingStrokeJobs == 0) {
        emitCreateStroke(mContext.get(), QStringLiteral("update"), mPendingPath, mStrokePlus);
        mPendingPath = QPainterPath();
        mPendingPath.moveTo(mLastPoint);
    }
}

void EditorBrushEngine::emitCreateStroke(EditorBrushEngineContext *context, const QString &cmd,
                                         const QPainterPath &path, bool isPlus)
{
    // Counted apart from mJobsInFlight, since _mouseMoved and _mouseReleased need to know about
    // stroke jobs in particular. onStrokeCreated counts it down.
    ++mPendingStrokeJobs;
    auto record = std::make_unique<QVariantMap>();
    record->insert(QStringLiteral("cmd"), cmd);
    record->insert(QStringLiteral("path"), QVariant::fromValue(path));
    record->insert(QStringLiteral("isPlusBrush"), isPlus);
    const ActionProperty job(kStrokeJob, {{QStringLiteral("_context"), bandAddress(context)},
                                          {QStringLiteral("_parameters"), bandAddress(record.get())}});
    // The job holds the address of the map, not of the pointer. Moving the unique_ptr, or growing
    // the list, leaves the map in place, so the address stays good until onProcessFinished erases
    // the record.
    mStrokeRecords.push_back(std::move(record));
    // The worker draws into the context and has no use for an input picture, so every stroke job
    // shares one transparent pixel instead of carrying the real source.
    static const QImage unit = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        return image;
    }();
    _queueJob(mStrokeWorker.get(), unit, job, false);
}

void EditorBrushEngine::_queueJob(FilterWorker *worker, const QImage &image, const ActionProperty &job,
                                  bool cancelable)
{
    // Every job passes through here, and onProcessFinished takes off exactly one for each. A job
    // sent straight to the processor would unbalance the count and let queued input run too early.
    ++mJobsInFlight;
    mProcessor->processImage(worker, image, job, cancelable ? 1 : 0, 0, 100);
}

void EditorBrushEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    --mJobsInFlight;
    const QString action = actionProperty.action();
    if (action == kStrokeJob) {
        auto *context = brushJobPointerOf<EditorBrushEngineContext>(actionProperty.value(QStringLiteral("_context")));
        auto *record = brushJobPointerOf<QVariantMap>(actionProperty.value(QStringLiteral("_parameters")));
        QVariantMap parameters;
        // The record is found by its address, copied and then erased, so the worker's "rect"
        // reaches onStrokeCreated and the memory is freed. If it is not found, the parameters stay
        // empty and no command branch matches.
        for (auto it = mStrokeRecords.begin(); it != mStrokeRecords.end(); ++it) {
            if (it->get() == record) {
                parameters = **it;
                mStrokeRecords.erase(it);
                break;
            }
        }
        onStrokeCreated(context, parameters);
    } else if (action == kFilterJob) {
        _onFilterFinished(image, actionProperty, filterResult == 1);
    } else if (action == kCustomJob) {
        _onCustomFinished(actionProperty);
    }
    // Runs after the handler, which may have queued the next segment or block. That job is already
    // counted, so input that must wait for the whole chain is still held back. idle is sent just
    // when nothing new was started.
    _runDeferred();
    if (isIdle())
        emit idle();
}

void EditorBrushEngine::onStrokeCreated(EditorBrushEngineContext *context, const QVariantMap &parameters)
{
    --mPendingStrokeJobs;
    if (!context)
        return;
    const QString cmd = parameters.value(QStringLiteral("cmd")).toString();
    const QPainterPath path = parameters.value(QStringLiteral("path")).value<QPainterPath>();
    const bool isPlus = parameters.value(QStringLiteral("isPlusBrush"), true).toBool();
    const QRect rect = parameters.value(QStringLiteral("rect")).toRectF().toAlignedRect();
    EditorBrush *current = context->brush();
    // The segment joins the stroke's record even when its path is empty; the images below are
    // touched only if something was drawn.
    context->addStrokeSegment(path, rect);
    if (!path.isEmpty()) {
        context->updateStrokeImage(rect);
        auto *clone = current && current->type() == kCloneStampType ? qobject_cast<EditorBrushCloneStamp *>(current)
                                                                     : nullptr;
        // The clone stamp takes its pixels from the source image at the same area moved by
        // sourceOffset. With an offset of (30, 0), the area starting at x = 100 is filled from x =
        // 130. Doing this per segment shows the copy while the user still draws.
        if (clone && (cmd == QLatin1String("update") || cmd == QLatin1String("release"))) {
            context->updateFilterImageBlockForCloneStamp(-1, context->sourceImage(), rect,
                                                         rect.translated(clone->sourceOffset()));
            context->updateResultImageForCloneStamp(rect, clone->opacity(), isPlus);
            updateScaledImage(rect);
        }
        emit rectUpdated(QRectF(rect));
    }
    const QVariantMap brushParameters = current ? current->parameters() : QVariantMap();
    if (cmd == QLatin1String("update")) {
        // This branch turns the last "update" into a "release", carrying whatever points came in
        // meanwhile. The job is sent even when that path is empty, because its return is what
        // merges and filters the stroke.
        if (context->isStrokeLastSegment()) {
            emitCreateStroke(context, QStringLiteral("release"), mPendingPath, isPlus);
            mPendingPath = QPainterPath();
        } else if (!mPendingPath.isEmpty()) {
            // After a segment without new moves the path holds only its moveTo and is empty, so
            // the chain rests here until _mouseMoved starts it again.
            emitCreateStroke(context, QStringLiteral("update"), mPendingPath, isPlus);
            mPendingPath = QPainterPath();
            mPendingPath.moveTo(mLastPoint);
        }
    } else if (cmd == QLatin1String("release")) {
        mMaskBeforeMerge = QImage();
        mMaskBeforeMergeRect = QRect();
        // The mask is saved before updateImage merges the stroke into it. If the user cancels the
        // filtering, processFinished paints this piece back; other brushes cannot be cancelled and
        // save the copy.
        if (current && current->hasFlag(EditorBrush::CancelableFilter)) {
            mMaskBeforeMergeRect = context->currentStrokeRect();
            mMaskBeforeMerge = context->maskImage().copy(mMaskBeforeMergeRect);
        }
        context->updateImage(isPlus);
        const QRect strokeRect = context->endStroke(isPlus);
        // The clone stamp's result was finished segment by segment, so it goes straight to the end
        // of the command. Other brushes still have to filter the area of the stroke.
        if (current && current->type() == kCloneStampType)
            processFinished(cmd, context, QRect(), brushParameters, false);
        else
            processBrush(cmd, context, strokeRect, brushParameters, true);
        hideWaiting();
    } else if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo") || cmd == QLatin1String("restore")) {
        context->updateImage(isPlus);
        QPainterPath next;
        bool nextPlus = true;
        // Replay works as a loop over jobs: each returned stroke is merged and the next one is
        // sent under the same command, until replay has none left. Each stroke carries its own
        // plus or minus, so erasing strokes erase again.
        if (context->replay(next, nextPlus)) {
            context->replayProgressRange(mReplayProgressStart, mReplayProgressEnd);
            emitCreateStroke(context, cmd, next, nextPlus);
            return;
        }
        context->replayEnd();
        setWaitingProgress(100);
        // Cleared before the filtering starts, so that mapProgress stops squeezing the progress
        // into the last stroke's range and shows the blocks instead.
        mReplaying = false;
        if (cmd == QLatin1String("restore")) {
            // Uses the parameters saved with the state and not the brush's present ones, which the
            // user may have changed since the commit.
            if (_isCommandBrush(current))
                requestCustom(cmd, context, mRestoreParameters);
            else
                processBrush(cmd, context, context->strokeRect(), mRestoreParameters, false);
        } else {
            processBrush(cmd, context, cmd == QLatin1String("undo") ? context->replayUndoRect() : context->strokeRect(),
                         brushParameters, false);
        }
    }
}

// ---- block filtering ----

void EditorBrushEngine::processBrush(const QString &cmd, EditorBrushEngineContext *context, const QRect &rect,
                                     const QVariantMap &parameters, bool cancelEnabled)
{
    EditorBrush *current = context ? context->brush() : nullptr;
    if (!current) {
        // Nothing to filter with; the command still ends, so that its waiter hears.
        processFinished(cmd, context, rect, parameters, false);
        return;
    }
    QVariantMap job{{QStringLiteral("cmd"), cmd},
                    {QStringLiteral("context"), bandAddress(context)},
                    {QStringLiteral("sourceRect"), rect},
                    {QStringLiteral("brushParameters"), parameters},
                    {QStringLiteral("cancelEanbled"), cancelEnabled}};
    // A context without blocks is filtered as one rectangle under the index -1. The list is
    // emptied so that mapProgress passes the job's progress through unscaled.
    if (context->blockCount() < 1) {
        mBlockCursor = -1;
        mBlockList.clear();
        if (rect.isEmpty()) {
            processFinished(cmd, context, rect, parameters, false);
            return;
        }
        showWaiting(true, 500);
        // The result's copy of the source runs beside the filtering, which does not
        // touch the result.
        context->beginResultCopy();
        _queueFilterBlock(ActionProperty(kFilterJob, job), -1, rect);
        return;
    }
    mBlockCursor = 0;
    mBlocksQueued = 0;
    mBlocksInFlight = 0;
    mBlockFailed = false;
    // The list holds what the context wants filtered for this area. When it is empty no job is
    // sent, but the command still has to end so that the result is blended and the display
    // updated.
    mBlockList = context->blockIndexList(rect);
    if (mBlockList.isEmpty()) {
        processFinished(cmd, context, rect, parameters, false);
        return;
    }
    showWaiting(true, 500);
    context->beginResultCopy();
    _queueFilterBlocks(ActionProperty(kFilterJob, job), context);
}

void EditorBrushEngine::_queueFilterBlocks(const ActionProperty &job, EditorBrushEngineContext *context)
{
    // A block that cannot be cancelled has the next one queued behind it, so that
    // the filter thread goes on to it without waiting for this thread to place the
    // block and ask again. A cancellable one runs alone: a cancel then ends the
    // filtering with no block still to come.
    const bool cancelable = job.value(QStringLiteral("cancelEanbled")).toBool() && context->brush()
                            && context->brush()->hasFlag(EditorBrush::CancelableFilter);
    // With five blocks, a run that cannot be cancelled starts with blocks one and two and adds the
    // third when the first is back. A cancellable run sends the second only after the first has
    // returned.
    const int ahead = cancelable ? 1 : 2;
    while (mBlocksInFlight < ahead && mBlocksQueued < mBlockList.size()) {
        const int next = mBlockList.at(mBlocksQueued++);
        ++mBlocksInFlight;
        _queueFilterBlock(job, next, context->blockRect(next));
    }
}

void EditorBrushEngine::_queueFilterBlock(const ActionProperty &job, int blockIndex, const QRect &rect)
{
    // Each block gets its own copy of the job with its own index and rectangle; the rest, such as
    // the command and the whole area, passes unchanged from block to block until processFinished
    // needs it.
    ActionProperty next = job;
    next.set(QStringLiteral("blockIndex"), blockIndex);
    next.set(QStringLiteral("rect"), rect);
    auto *context = brushJobPointerOf<EditorBrushEngineContext>(next.value(QStringLiteral("context")));
    const bool cancelable = next.value(QStringLiteral("cancelEanbled")).toBool() && context && context->brush()
                            && context->brush()->hasFlag(EditorBrush::CancelableFilter);
    // Both must agree: the command allows it, which only a release does, and the brush supports
    // it. The overlay's cancel button follows the same answer as the job.
    setWaitingCancelable(cancelable);
    _queueJob(mBrushWorker.get(), context ? context->sourceImage() : QImage(), next, cancelable);
}

void EditorBrushEngine::_onFilterFinished(const QImage &image, const ActionProperty &job, bool cancelled)
{
    auto *context = brushJobPointerOf<EditorBrushEngineContext>(job.value(QStringLiteral("context")));
    const int blockIndex = job.value(QStringLiteral("blockIndex")).toInt();
    const QRect rect = job.value(QStringLiteral("rect")).toRect();
    if (context && blockIndex >= 0) {
        --mBlocksInFlight;
        if (cancelled || mBlockFailed) {
            // A failed block ends the filtering once the block queued behind it is
            // back: until then a job may still read the mask.
            mBlockFailed = true;
            if (mBlocksInFlight > 0)
                return;
            cancelled = true;
        } else {
            // Counts finished blocks, while mBlocksQueued counts those sent. The last block makes
            // it equal to the list's size, and control then falls through to the common ending
            // below.
            ++mBlockCursor;
            if (mBlockCursor < mBlockList.size()) {
                // The next blocks are filtered while this one is placed: a filter job
                // reads only the source and the mask, never the filter image.
                _queueFilterBlocks(job, context);
                context->updateFilterImageBlock(blockIndex, image, rect);
                return;
            }
        }
    }
    // Places the last block, or the single rectangle of a context without blocks. It must come
    // before processFinished, which blends the filter image into the result.
    if (context && !cancelled)
        context->updateFilterImageBlock(blockIndex, image, rect);
    setWaitingCancelable(false);
    processFinished(job.value(QStringLiteral("cmd")).toString(), context, job.value(QStringLiteral("sourceRect")).toRect(),
                    job.value(QStringLiteral("brushParameters")).toMap(), cancelled);
    hideWaiting();
}

void EditorBrushEngine::processFinished(const QString &cmd, EditorBrushEngineContext *context, const QRect &rect,
                                        const QVariantMap &parameters, bool cancelled)
{
    // Ends the block bookkeeping first, so that later progress is not scaled by a list that is
    // done with.
    mBlockCursor = -1;
    mBlockList.clear();
    if (!context)
        return;
    if (!cancelled) {
        // Opacity is applied when blending and not inside the filter. An entry missing from the
        // parameters reads as 0 and false.
        context->updateResultImage(rect, parameters.value(QStringLiteral("opacity")).toInt(),
                                   parameters.value(QStringLiteral("opacityAdaptive")).toBool());
    } else {
        // The stroke goes, and so does its coverage: blocks it had filtered must not
        // show through under a later stroke.
        if (!mMaskBeforeMerge.isNull() && context->maskImagePtr()) {
            QPainter painter(context->maskImagePtr());
            // Source mode replaces the pixels. Normal blending would leave the cancelled stroke
            // visible wherever the saved mask is transparent.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(mMaskBeforeMergeRect.topLeft(), mMaskBeforeMerge);
        }
        context->removeLastStroke();
    }
    mMaskBeforeMerge = QImage();
    mMaskBeforeMergeRect = QRect();
    if (cmd == QLatin1String("release")) {
        mStrokeOverlay = false;
        // _apply is called directly, because apply would queue itself behind any waiting input,
        // and the next press would then start before this stroke is committed.
        if (context->brush() && context->brush()->hasFlag(EditorBrush::ApplyEachStroke))
            _apply();
        updateScaledImage(QRect());
        _switchMaskOff();
        emitFullUpdated();
    } else if (cmd == QLatin1String("refresh") || cmd == QLatin1String("undo:nowaiting")) {
        updateScaledImage(QRect());
        emitFullUpdated();
    } else if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo")) {
        // The overlay was shown when the replay began. It must also go when processBrush had no
        // block to filter and so never reached the hideWaiting of _onFilterFinished.
        hideWaiting();
        updateScaledImage(QRect());
        emitFullUpdated();
    } else if (cmd == QLatin1String("restore")) {
        // Taken before _finishRestore destroys the context. QImage shares its pixels by count, so
        // this handle keeps them alive.
        const QImage result = context->resultImage();
        mRestoreParameters.clear();
        _finishRestore(context, result);
    }
}

// ---- command brushes ----

void EditorBrushEngine::requestCustom(const QString &cmd, EditorBrushEngineContext *context,
                                      const QVariantMap &parameters)
{
    // The entry named "resultImage" holds the address of the filter image. A command brush
    // therefore writes there on the worker, and _onCustomFinished moves the picture into the real
    // result on this side once the job is back.
    const ActionProperty job(kCustomJob, {{QStringLiteral("_context"), bandAddress(context)},
                                          {QStringLiteral("_cmd"), cmd},
                                          {QStringLiteral("sourceImage"), bandAddress(context->sourceImagePtr())},
                                          {QStringLiteral("resultImage"), bandAddress(context->filterImagePtr())},
                                          {QStringLiteral("brushParameters"), parameters}});
    _queueJob(mCustomWorker.get(), context->sourceImage(), job, false);
}

void EditorBrushEngine::_onCustomFinished(const ActionProperty &job)
{
    auto *context = brushJobPointerOf<EditorBrushEngineContext>(job.value(QStringLiteral("_context")));
    if (!context)
        return;
    const QString cmd = job.value(QStringLiteral("_cmd")).toString();
    if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo")) {
        hideWaiting();
        *context->resultImagePtr() = context->filterImage().copy();
        updateScaledImage(QRect());
        emitFullUpdated();
    } else if (cmd == QLatin1String("workerProcess")) {
        hideWaiting();
        updateScaledImage(QRect());
        emitFullUpdated();
    } else if (cmd == QLatin1String("restore")) {
        mRestoreParameters.clear();
        _finishRestore(context, context->filterImage());
    }
}

void EditorBrushEngine::onWorkerProcessRequested(QVariantMap parameters)
{
    if (_defer(InputKind::Other, [this, parameters] { _requestWorkerProcess(parameters); }))
        return;
    _requestWorkerProcess(parameters);
}

void EditorBrushEngine::_requestWorkerProcess(const QVariantMap &parameters)
{
    // Tested when it runs, since a queued request may find that the brush has been taken away.
    if (!brush())
        return;
    showWaiting(true, 500);
    requestCustom(QStringLiteral("workerProcess"), mContext.get(), parameters);
}

// ---- commit, undo, history ----

bool EditorBrushEngine::isModified() const
{
    EditorBrush *current = brush();
    if (!current)
        return false;
    // Command brushes keep their own strokes, so the context's count says nothing about them and
    // the brush is asked instead.
    if (_isCommandBrush(current))
        return current->processCommand(EditorBrush::ModifiedQuery, QVariant()).toBool();
    return mContext->strokeCount() > 0;
}

void EditorBrushEngine::apply()
{
    // Whoever applies goes on as though the strokes were in the history (a close
    // asks whether the photo changed, an undo steps back past them, a save writes
    // the picture): the dabs a brush's own threads still draw are waited for here
    // rather than the apply put off behind them.
    if (mDeferred.isEmpty() && mJobsInFlight == 0 && !mStrokeOpen && _brushBusy())
        brush()->finishWork();
    if (_defer(InputKind::Other, [this] { _apply(); }))
        return;
    _apply();
}

void EditorBrushEngine::_apply()
{
    EditorBrush *current = brush();
    if (!current)
        return;
    // With nothing to commit, the strokes and cached copies are dropped without brushChanged, so
    // no empty step goes into the history.
    if (!isModified()) {
        mContext->reset();
        mHolder->clearAll();
        emit rectUpdated(QRectF());
        return;
    }
    // What _restore needs to rebuild this commit from the previous picture: the brush's address,
    // its strokes and its parameters. The state is collected before setSourceImage changes the
    // context. Since it holds an address, it has meaning only for the engine whose factory owns
    // that brush.
    const QVariantMap state{{QStringLiteral("brush"), bandAddress(current)},
                            {QStringLiteral("brushStrokeList"), mContext->brushStrokeList()},
                            {QStringLiteral("brushParameters"), current->parameters()}};
    const QImage result = mContext->resultImage();
    // The finished picture becomes the source of the next strokes, so later brushes work on top of
    // this one.
    mContext->setSourceImage(result);
    mHolder->clearAll();
    emitFullUpdated();
    emit brushChanged(mContext->sourceImage(), state);
}

void EditorBrushEngine::clear()
{
    if (_defer(InputKind::Other, [this] { _clear(); }))
        return;
    _clear();
}

void EditorBrushEngine::_clear()
{
    mContext->clear();
    // What the brushes keep of the picture goes with it: no job runs now.
    for (EditorBrush *each : mFactory->brushList())
        each->release();
    mHolder->clearAll();
    mStrokeOverlay = false;
    mBlockCursor = 0;
}

void EditorBrushEngine::refresh()
{
    // The tag merges repeated requests, such as those from a slider being dragged during
    // filtering.
    if (_defer(InputKind::Other, [this] { _refresh(); }, QStringLiteral("refresh")))
        return;
    _refresh();
}

void EditorBrushEngine::_refresh()
{
    EditorBrush *current = brush();
    if (!current)
        return;
    // There is no kept mask to filter again for a command brush, so a refresh just repeats the
    // counts and asks for a repaint.
    if (_isCommandBrush(current)) {
        emitFullUpdated();
        return;
    }
    mContext->prepareRefresh();
    // The strokes are not drawn again: the mask is still valid, and only the filtering over the
    // area of all strokes has to follow the new parameters.
    processBrush(QStringLiteral("refresh"), mContext.get(), mContext->strokeRect(), current->parameters(), false);
}

void EditorBrushEngine::onParameterChanged()
{
    EditorBrush *current = brush();
    // A brush that applies each stroke has already committed its strokes, so new settings count
    // from the next stroke on and there is nothing to filter again.
    if (current && !current->hasFlag(EditorBrush::ApplyEachStroke))
        refresh();
}

void EditorBrushEngine::undo()
{
    if (_defer(InputKind::Other, [this] { _undo(); }))
        return;
    _undo();
}

void EditorBrushEngine::_undo()
{
    EditorBrush *current = brush();
    if (!current || !current->hasFlag(EditorBrush::HasUndo))
        return;
    // A command brush undoes on the worker and writes the filter image; the finishing step copies
    // it into the result.
    if (_isCommandBrush(current)) {
        showWaiting(true, 500);
        requestCustom(QStringLiteral("undo"), mContext.get(), QVariantMap());
        return;
    }
    if (!mContext->replayBeginUndo())
        return;
    QPainterPath path;
    bool isPlus = true;
    // Undo rebuilds the mask by drawing remaining strokes again, one job per stroke. When replay
    // has none to give, the end of the command follows directly, under a name that leaves the
    // overlay alone because it was never shown.
    if (mContext->replay(path, isPlus)) {
        showWaiting(true, 500);
        mReplaying = true;
        mContext->replayProgressRange(mReplayProgressStart, mReplayProgressEnd);
        emitCreateStroke(mContext.get(), QStringLiteral("undo"), path, isPlus);
        return;
    }
    mContext->replayEnd();
    processFinished(QStringLiteral("undo:nowaiting"), mContext.get(), mContext->replayUndoRect(),
                    current->parameters(), false);
}

void EditorBrushEngine::redo()
{
    if (_defer(InputKind::Other, [this] { _redo(); }))
        return;
    _redo();
}

void EditorBrushEngine::_redo()
{
    EditorBrush *current = brush();
    if (!current || !current->hasFlag(EditorBrush::HasUndo))
        return;
    if (_isCommandBrush(current)) {
        showWaiting(true, 500);
        requestCustom(QStringLiteral("redo"), mContext.get(), QVariantMap());
        return;
    }
    if (!mContext->replayBeginRedo())
        return;
    QPainterPath path;
    bool isPlus = true;
    // With no stroke to draw, the replay is closed and nothing is shown. Once a job is sent,
    // replayEnd is left to onStrokeCreated.
    if (!mContext->replay(path, isPlus)) {
        mContext->replayEnd();
        return;
    }
    showWaiting(true, 500);
    mReplaying = true;
    mContext->replayProgressRange(mReplayProgressStart, mReplayProgressEnd);
    emitCreateStroke(mContext.get(), QStringLiteral("redo"), path, isPlus);
}

void EditorBrushEngine::undoAll()
{
    if (_defer(InputKind::Other, [this] { _undoAll(); }))
        return;
    _undoAll();
}

void EditorBrushEngine::_undoAll()
{
    EditorBrush *current = brush();
    if (!current)
        return;
    if (!_isCommandBrush(current) && current->hasFlag(EditorBrush::HasUndo)) {
        if (!mContext->replayBeginUndoAll())
            return;
        // Removing all strokes needs no drawing, so the replay is closed at once and the result is
        // blended again over the area that replayUndoRect reports.
        mContext->replayEnd();
        processFinished(QStringLiteral("undo:nowaiting"), mContext.get(), mContext->replayUndoRect(),
                        current->parameters(), false);
        return;
    }
    // The brush drops its own strokes before the context is reset and the counts are read. In the
    // other order emitFullUpdated could still report the discarded strokes.
    if (_isCommandBrush(current))
        current->processCommand(EditorBrush::DiscardCommand, QVariant());
    mContext->reset();
    mHolder->clearAll();
    emitFullUpdated();
}

void EditorBrushEngine::restore(const QImage &image, const QVariantMap &state)
{
    if (_defer(InputKind::Other, [this, image, state] { _restore(image, state); }))
        return;
    _restore(image, state);
}

void EditorBrushEngine::_restore(const QImage &image, const QVariantMap &state)
{
    auto *stateBrush = brushJobPointerOf<EditorBrush>(state.value(QStringLiteral("brush")));
    // A state of no brush (or of another engine's) has nothing to replay: the history
    // waiting for the answer gets the image back as it is.
    if (!stateBrush || !mFactory->contains(stateBrush)) {
        emit restored(image);
        return;
    }
    // The restore gets a context of its own, so the strokes and pictures the user is working on
    // stay untouched. The list owns it until _finishRestore. As this waits for all jobs to end,
    // mRestoreParameters serves one restore at a time.
    mRestoreContexts.push_back(std::make_unique<EditorBrushEngineContext>());
    EditorBrushEngineContext *context = mRestoreContexts.back().get();
    context->setBrush(stateBrush);
    context->setSourceImage(image);
    const QVariantList strokes = state.value(QStringLiteral("brushStrokeList")).toList();
    mRestoreParameters = state.value(QStringLiteral("brushParameters")).toMap();
    QPainterPath path;
    bool isPlus = true;
    if (!strokes.isEmpty()) {
        context->replayBeginRestore(strokes);
        // With strokes to draw, the answer comes later: jobs rebuild the mask, then the filtering
        // or the brush's own command runs, and restored is sent at the very end.
        if (context->replay(path, isPlus)) {
            mReplaying = true;
            context->replayProgressRange(mReplayProgressStart, mReplayProgressEnd);
            emitCreateStroke(context, QStringLiteral("restore"), path, isPlus);
            return;
        }
    }
    // A command brush may have its strokes in the parameters and not in the stroke list, so it is
    // asked to restore even when the list gave nothing.
    if (_isCommandBrush(stateBrush)) {
        requestCustom(QStringLiteral("restore"), context, mRestoreParameters);
        return;
    }
    mRestoreParameters.clear();
    _finishRestore(context, image);
}

void EditorBrushEngine::_finishRestore(EditorBrushEngineContext *context, const QImage &image)
{
    _dropContext(context);
    emit restored(image);
}

void EditorBrushEngine::_dropContext(EditorBrushEngineContext *context)
{
    for (auto it = mRestoreContexts.begin(); it != mRestoreContexts.end(); ++it) {
        if (it->get() == context) {
            mRestoreContexts.erase(it);
            // The restore lent the brush its own images: give it the working ones back.
            mContext->prepareBrush();
            return;
        }
    }
}

// ---- busy overlay ----

void EditorBrushEngine::showWaiting(bool useProgress, int delay)
{
    if (mArea)
        mArea->showWaiting(useProgress, delay);
}

void EditorBrushEngine::hideWaiting()
{
    if (mArea)
        mArea->hideWaiting();
}

int EditorBrushEngine::mapProgress(int value, bool replaying, int replayStart, int replayEnd, int blockCount,
                                   int blockCursor)
{
    // A replayed stroke owns a slice of the bar: with a range of 50 to 75 and a value of 40, the
    // bar shows 50 + 25 * 40 / 100 = 60.
    if (replaying)
        return replayStart + (replayEnd - replayStart) * value / 100;
    if (blockCount > 0 && blockCursor >= 0) {
        // Each block has an equal share: in block 1 of 4, counted from 0, a value of 50 gives 12.5
        // + 25 = 37.5, cut to 37. A cursor of -1 means that no blocks are running, and the value
        // passes unchanged.
        const float share = 100.0f / float(blockCount);
        return int(float(value) * share / 100.0f + float(blockCursor) * share);
    }
    return value;
}

void EditorBrushEngine::setWaitingProgress(int value)
{
    const int shown =
        mapProgress(value, mReplaying, mReplayProgressStart, mReplayProgressEnd, mBlockList.size(), mBlockCursor);
    if (mArea)
        mArea->setWaitingProgress(shown);
}

void EditorBrushEngine::setWaitingCancelable(bool cancelable)
{
    if (mArea)
        mArea->setWaitingCancelable(cancelable);
}

void EditorBrushEngine::waitingCancelRequested()
{
    // The cancelled job still comes back through onProcessFinished with result 1, and the cleaning
    // up is done there. Command brushes are left out, as their jobs are queued as not cancellable.
    if (brush() && !_isCommandBrush(brush()))
        mProcessor->cancel();
}

void EditorBrushEngine::emitFullUpdated()
{
    EditorBrush *current = brush();
    // -1 tells the receiver that there is no brush to count for, which differs from a brush with 0
    // steps.
    int undoCount = -1;
    int redoCount = -1;
    if (_isCommandBrush(current)) {
        undoCount = current->processCommand(EditorBrush::UndoCountQuery, QVariant()).toInt();
        redoCount = current->processCommand(EditorBrush::RedoCountQuery, QVariant()).toInt();
    } else if (current) {
        undoCount = mContext->undoStrokeCount();
        redoCount = mContext->redoStrokeCount();
    }
    emit strokeChanged(isModified(), undoCount, redoCount);
    emit rectUpdated(QRectF());
}

void EditorBrushEngine::onRectUpdated(QRectF rect)
{
    updateScaledImage(rect.toAlignedRect());
    emit rectUpdated(rect);
}

// ---- display ----

void EditorBrushEngine::updateScaledImage(const QRect &rect)
{
    // An empty rectangle means that the whole picture changed: the scaled copy is discarded rather
    // than patched.
    if (rect.right() < rect.left() || rect.bottom() < rect.top()) {
        mHolder->clear(QStringLiteral("result"));
        return;
    }
    QImage *copy = mHolder->scaledImagePtr(QStringLiteral("result"));
    const QImage result = mContext->resultImage();
    if (!copy || copy->isNull() || result.isNull())
        return;
    const double sx = double(copy->width()) / result.width();
    const double sy = double(copy->height()) / result.height();
    // Smooth scaling mixes neighbouring pixels, so the area grows by one scaled pixel on each
    // side. A copy 500 wide of a result 2000 wide has sx = 0.25 and gx = 4. Without this margin a
    // seam could show around the patch.
    const int gx = int(std::ceil(1.0 / sx));
    const int gy = int(std::ceil(1.0 / sy));
    const QRect area = rect.adjusted(-gx, -gy, gx, gy) & result.rect();
    if (area.isEmpty())
        return;
    const QImage part = result.copy(area).scaled(qMax(1, int(std::ceil(area.width() * sx))),
                                                 qMax(1, int(std::ceil(area.height() * sy))), Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);
    QPainter painter(copy);
    // The patch replaces the old pixels; blending would let the previous picture show through
    // transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy), part);
}

void EditorBrushEngine::paint(QPainter *painter, const QRectF &itemRect, const QRectF &targetRect,
                              const QRectF &sourceRect, double scale, bool compare)
{
    const QString sourceKey = QStringLiteral("source");
    mHolder->setScale(scale);
    const QImage source = mContext->sourceImage();
    // Comparing shows the untouched source, whatever stroke or mask is active.
    if (compare) {
        mHolder->drawImage(painter, targetRect, source, sourceRect, sourceKey);
        return;
    }
    mHolder->image(sourceKey, source, painter->testRenderHint(QPainter::SmoothPixmapTransform));
    // The normal view is the finished result from its cached copy. During a filter stroke the
    // result is not ready yet, so the other branch builds a preview from the mask and stroke.
    if (!mStrokeOverlay && !mMaskOn) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        mHolder->drawImage(painter, targetRect, mContext->resultImage(), sourceRect, QStringLiteral("result"));
    } else {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The preview uses the target's alpha as coverage: mask first, then stroke, then colour
        // where there is coverage, and the source underneath last. The order matters, and the
        // target must start transparent, or the colour would fill the whole rectangle.
        painter->drawImage(targetRect, mContext->maskImage(), sourceRect);
        if (mStrokeOverlay) {
            // A minus stroke cuts its shape out of the mask just drawn, so the source shows
            // through there at once, before the release has merged anything.
            painter->setCompositionMode(mStrokePlus ? QPainter::CompositionMode_SourceOver
                                                    : QPainter::CompositionMode_DestinationOut);
            painter->drawImage(targetRect, mContext->strokeImage(), sourceRect);
        }
        painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
        EditorBrush *current = brush();
        if (current && current->type() == kPaintBrushType && !mMaskOn) {
            CoBrush fill;
            fill.restore(current->parameters().value(QStringLiteral("brush")).toString());
            if (fill.type() == 0) {
                QColor color = fill.color();
                color.setAlpha(fill.opacity());
                painter->fillRect(targetRect, color);
            } else {
                QBrush qbrush = fill.qBrush(QSizeF(source.size()), QSizeF(-1, -1));
                qbrush.setTransform(qbrush.transform() * QTransform::fromTranslate(itemRect.center().x(),
                                                                                   itemRect.center().y()));
                painter->fillRect(targetRect, qbrush);
                // A gradient or picture has no single alpha to set, so the covered area is
                // multiplied afterwards: an opacity of 128 leaves about half of it. A plain colour
                // carries the opacity in its own alpha.
                if (fill.opacity() < 255) {
                    painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    painter->fillRect(targetRect, QColor(255, 255, 255, fill.opacity()));
                }
            }
        } else {
            QBrush pattern = mPatternBrush;
            const float zoom = float(_zoom());
            // The inverse scale cancels the view's zoom, so the pattern keeps its size on screen:
            // at zoom 2 it is drawn at half size and then enlarged twice.
            pattern.setTransform(QTransform::fromScale(1.0 / zoom, 1.0 / zoom));
            painter->fillRect(targetRect, pattern);
        }
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
        mHolder->drawImage(painter, targetRect, source, sourceRect, sourceKey);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (CoSettings::isTesting() && mContext->blockCount() > 0)
        _paintBlockGrid(painter, itemRect);
}

void EditorBrushEngine::_paintBlockGrid(QPainter *painter, const QRectF &itemRect)
{
    Q_UNUSED(itemRect)
    const QSize size = mContext->resultImage().size();
    // Block rectangles count from the picture's top left corner, while the item is drawn around
    // its centre. A picture 400 by 300 is therefore shifted by (-200, -150).
    const QPoint shift(-(size.width() / 2), -(size.height() / 2));
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(qMax(1, mContext->blockSize().height() / 10));
    painter->setFont(font);
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < mContext->blockCount(); ++i) {
        const QRect block = mContext->blockRect(i).translated(shift);
        // Yellow marks blocks whose filtered pixels are present, red those still to be filtered.
        painter->setPen(mContext->blockFiltered(i) ? Qt::yellow : Qt::red);
        painter->drawRect(block);
        painter->drawText(block, Qt::AlignCenter, QStringLiteral("%1").arg(i));
    }
    painter->restore();
}
