/*
 * Runs the batch tab's recipe on one photo at a time, for the preview and for saving the whole
 * list. A photo passes from loadImage through onImageLoaded to startBatch, which turns the panel's
 * settings into actions; processBatch then starts one action after another, each result coming
 * back through onProcessFinished. mState names the stage being worked on, and requests that arrive
 * while it is not Idle are held until _becomeIdle. In a save run processSave feeds the same chain
 * row by row, and the progress dialog's success, skip and stop signals drive it onward.
 */
#include "BatchWidgetPrivate.h"

#include "BatchControlFrame.h"
#include "BatchWidget.h"
#include "CoBrush.h"
#include "CoSys.h"
#include "CoToast.h"
#include "EditorObjectLayer.h"
#include "ExifTagMapper.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "FilterWorkerSet.h"
#include "FS.h"
#include "FSPathInfo.h"
#include "GraphicsView.h"
#include "HIconListModel.h"
#include "IMGExif.h"
#include "IMGLoadReport.h"
#include "IMGLoader.h"
#include "ShowInFinderDialog.h"
#include "TnListModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>

namespace {

// The same name keys a worker in the set and names the actions meant for it. If the two differ,
// the lookup finds no worker and the step is passed over without a message.
QString batchChainName(const char *name)
{
    return QLatin1String(name);
}

} // namespace

// The owner's control frame must exist before this object is built: createFilters fills it and the
// connections below listen to it.
BatchWidgetPrivate::BatchWidgetPrivate(BatchWidget *owner)
    : QObject(owner)
    , mOwner(owner)
    , mLoader(new IMG::Loader(this))
    , mProcessor(new FilterProcessor(this))
    , mWorkers(new FilterWorkerSet)
{
    // Done before the panel is connected, so a signal sent while the panel is being filled starts
    // no run.
    createFilters();
    connect(mLoader, &IMG::Loader::loaded, this, &BatchWidgetPrivate::onImageLoaded);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &BatchWidgetPrivate::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &BatchWidgetPrivate::onProcessFinished);
    BatchControlFrame *panel = owner->controlFrame();
    connect(panel, &BatchControlFrame::geometryChanged, this, &BatchWidgetPrivate::onGeometryChanged);
    connect(panel, &BatchControlFrame::filterChanged, this, &BatchWidgetPrivate::onFilterChanged);
    connect(panel, &BatchControlFrame::filterRefreshed, this, &BatchWidgetPrivate::onFilterRefreshed);
    connect(panel, &BatchControlFrame::curveChanged, this, &BatchWidgetPrivate::onCurveChanged);
    connect(panel, &BatchControlFrame::filmChanged, this, &BatchWidgetPrivate::onFilmChanged);
    connect(panel, &BatchControlFrame::lightChanged, this, &BatchWidgetPrivate::onLightChanged);
}

BatchWidgetPrivate::~BatchWidgetPrivate()
{
    // The processor waits for its running request, which names a worker of the set.
    delete mProcessor;
    mProcessor = nullptr;
    // The geometry, film and light lists hold raw pointers that belong to this object, so they are
    // freed here as well as at each start.
    _clearActionLists();
    delete mWorkers;
}

// Chain steps with their own panel controls enter the set alone. The filters of the table enter
// the set and also get generated controls in the panel.
void BatchWidgetPrivate::createFilters()
{
    _addWorker(batchChainName("Crop"), FilterWorkerRegistry::create(QStringLiteral("FilterCropWorker"), false));
    _addWorker(batchChainName("Resize"), new FilterScaleWorker);
    _addWorker(batchChainName("Rotate"), FilterWorkerRegistry::create(QStringLiteral("FilterRotateWorker")));
    _addWorker(batchChainName("Curve"), FilterWorkerRegistry::create(QStringLiteral("FilterCurveWorker")));
    _addWorker(batchChainName("Film"), FilterWorkerRegistry::create(QStringLiteral("FilterFilmWorker")));
    // Shares its worker class with Film but has its own entry, which startBatch addresses by
    // renaming the light actions to this name.
    _addWorker(batchChainName("Light"), FilterWorkerRegistry::create(QStringLiteral("FilterFilmWorker")));

    // The panel's generated filters: name, worker class, processing group, order
    // within the group and panel section.
    const struct
    {
        const char *name;
        const char *worker;
        // Group 0 runs after the geometry and before the curves; group 1 runs last, after the
        // light actions.
        int groupId;
        // The number counts, not the place in the table: Blur is listed last, yet its 2 lies
        // between Sharpen's 1 and Bloom's 3.
        int order;
        int categoryIndex;
    } filters[] = {{"Color", "FilterColorWorker", 0, 0, 0},         {"Sharpen", "FilterSharpenWorker", 0, 1, 1},
                   {"Bloom", "FilterBloomWorker", 0, 3, 1},         {"Vignette", "FilterVignetteWorker", 1, 0, 1},
                   {"FilmGrain", "FilterFilmGrainWorker", 1, 1, 1}, {"Blur", "FilterBlurWorker", 0, 2, 1}};
    for (const auto &filter : filters) {
        if (FilterWorker *worker = FilterWorkerRegistry::create(QLatin1String(filter.worker)))
            addFilterWorker(batchChainName(filter.name), worker, filter.groupId, filter.order, filter.categoryIndex);
    }
    BatchControlFrame *panel = mOwner->controlFrame();
    panel->addFilterDone();
    panel->updateEditorSteps(mWorkers);
}

// The name given to the panel must be the one in the set, because processBatch looks up the worker
// by the name in each entry of the panel's filter list. A null worker adds neither controls nor an
// entry.
void BatchWidgetPrivate::addFilterWorker(const QString &name, FilterWorker *worker, int groupId, int order,
                                         int categoryIndex)
{
    if (!worker)
        return;
    mWorkers->addWorker(name, worker);
    mOwner->controlFrame()->addFilter(categoryIndex, groupId, order, name, worker->createBatchParameterList());
}

void BatchWidgetPrivate::_addWorker(const QString &name, FilterWorker *worker)
{
    // A worker whose area is not built gets no entry; its actions are skipped.
    if (worker)
        mWorkers->addWorker(name, worker);
}

// Returns copies, since the stored actions are deleted when the next run starts.
QList<ActionProperty> BatchWidgetPrivate::geometryActions() const
{
    QList<ActionProperty> list;
    for (const ActionProperty *action : mGeometryActions)
        list << *action;
    return list;
}

void BatchWidgetPrivate::showWaiting(bool withProgress, int delay)
{
    mOwner->showWaiting(withProgress, delay);
}

void BatchWidgetPrivate::hideWaiting()
{
    mOwner->hideWaiting();
}

void BatchWidgetPrivate::setWaitingProgress(int progress)
{
    mOwner->setWaitingProgress(progress);
}

// Either starts a load, holds the request while the chain is busy, or drops it when the photo is
// already the requested one. A load is started from Idle alone, so two never overlap.
void BatchWidgetPrivate::loadImage(const QModelIndex &index, bool force, bool showProgress)
{
    if (!index.isValid())
        return;
    // While saving, only the run's next row is loaded.
    if (mMode == Mode::Save && (!mSaveRowWanted || QPersistentModelIndex(index) != mSaveRow))
        return;
    if (mState != State::Idle) {
        // Loaded once the chain is idle, so that the preview follows the selection.
        mPendingRow = index;
        mHasPendingRow = true;
        // Force sticks: if a forced request is followed by a plain one for another row, the later
        // row is loaded, and still with force.
        mPendingForce = mPendingForce || force;
        return;
    }
    const QString path = index.data(HIconListModel::StripPathRole).toString();
    if (!force && path == mRequestedPath)
        return;
    // The turn is read from the row at load time, so a changed turn takes effect through a forced
    // load, the path being the same as before.
    mRotation = index.data(HIconListModel::StripUserDataRole).toInt();
    if (mMode == Mode::Save) {
        // The permission is used up here, so a second request for the same row cannot start it
        // again.
        mSaveRowWanted = false;
        if (!_checkSaveSource(path))
            return;
        // Set after the source check, and tells the end of the chain that this result is to be
        // saved. A preview run still under way when saving begins leaves it false and so writes
        // nothing.
        mSaveRowActive = true;
        // The previous photo's pixels are not held while the next one decodes.
        mSourceImage = IMG::Image();
    }
    showWaiting(showProgress, 500);
    mState = State::Loading;
    mRequestedPath = path;
    mLoader->requestImage(path, QSize(-1, -1), QImage::Format_ARGB32_Premultiplied, 0);
}

void BatchWidgetPrivate::onImageLoaded(QString path, IMG::Image image, QSize)
{
    // A result that arrives when no load is awaited is dropped.
    if (mState != State::Loading)
        return;
    mSourcePath = path;
    mSourceImage = image;
    const QFileInfo info(path);
    // Done before the null test, so a failed load also replaces the tags of the previous photo.
    if (EditorObjectLayer *layer = mOwner->objectControlItem())
        layer->setExifTagMap(ExifTagMapper::mapping(image.exif(), info.fileName(), info.lastModified()));
    Q_EMIT imageLoaded(path, image);
    mWorkers->resetFilters();

    if (image.isNull()) {
        // Nothing of the previous photo may show under this row later.
        mGeometryImage = QImage();
        mCurveInput = QImage();
        mFilmInput = QImage();
        mLightInput = QImage();
        mState = State::Idle;
        hideWaiting();
        mOwner->setImage(QImage());
        if (mSaveRowActive) {
            // Cleared before the error is reported, because the answer may load the next row,
            // which sets it again. The state is Idle by then for the same reason: otherwise that
            // load would merely be held.
            mSaveRowActive = false;
            // Named with why at the run's end, whatever the answer to the error.
            mSaveSummary.addUnread(path, IMG::readFailureText(path, image.isDamaged(), false));
            _saveError(BatchSaveProgressDialog::ErrorCode::ReadError);
            return;
        }
        _becomeIdle();
        return;
    }
    // A damaged source would come out as a normal-looking photo with made-up parts:
    // it is named at the run's end, and written only when the run says so.
    if (mSaveRowActive && image.isDamaged()) {
        mSaveSummary.addDamaged(path);
        if (!mSaveWriteDamaged) {
            mState = State::Idle;
            hideWaiting();
            mSaveRowActive = false;
            onSaveSkip();
            return;
        }
    }
    // On false the state, the waiting display and the error report have already been dealt with
    // there.
    if (mSaveRowActive && !_prepareSaveOutput(image))
        return;
    mGeometryImage = QImage();
    mCurveInput = QImage();
    // Passes false because loadImage has already put up the waiting display. With true, startBatch
    // could return at its waiting test and leave the state at Loading, which would hold back later
    // requests.
    startBatch(State::Geometry, false);
}

void BatchWidgetPrivate::_clearActionLists()
{
    qDeleteAll(mGeometryActions);
    mGeometryActions.clear();
    qDeleteAll(mFilmActions);
    mFilmActions.clear();
    qDeleteAll(mLightActions);
    mLightActions.clear();
    mFilterGroup0.clear();
    mFilterGroup1.clear();
    mCurveMaps.clear();
}

// Builds the actions from the panel's present settings and enters the chain at from, or earlier if
// the input of that stage is not kept. With showBusy the call does nothing when the tab is already
// waiting.
void BatchWidgetPrivate::startBatch(State from, bool showBusy)
{
    if (showBusy) {
        if (mOwner->isWaiting())
            return;
        showWaiting(true, 500);
    }
    mState = from;
    _clearActionLists();

    const QImage source = mSourceImage.qImage();
    const QRect whole(0, 0, source.width(), source.height());
    BatchControlFrame *panel = mOwner->controlFrame();
    // The target size is worked out from the crop, not from the photo. For a 4000 x 3000 photo
    // cropped to 3000 x 3000, calculateSize is given 3000 x 3000; if it returns that size, no
    // resize is queued.
    const QRect crop = panel->cropRect(whole);
    QVariantMap resizeParameters;
    const QSize target = panel->calculateSize(crop.size(), resizeParameters);
    // A crop equal to the whole photo queues no action, so an untouched geometry passes the source
    // on as it is.
    if (crop != whole) {
        CoBrush clear(QColor(Qt::black), QString(), 255);
        clear.setOpacity(0);
        mGeometryActions << new ActionProperty(batchChainName("Crop"), batchChainName("Crop"),
                                               {{QStringLiteral("rect"), crop},
                                                {QStringLiteral("backgroundBrush"), clear.save()}});
    }
    if (target != crop.size()) {
        auto *resize = new ActionProperty(batchChainName("Resize"), batchChainName("Resize"),
                                          {{QStringLiteral("size"), target}});
        resize->mergeParameters(resizeParameters);
        mGeometryActions << resize;
    }
    // Queued last, so the crop rectangle and the target size both refer to the photo before its
    // turn.
    if (mRotation != 0)
        mGeometryActions << new ActionProperty(batchChainName("Rotate"), batchChainName("Rotate"),
                                               {{QStringLiteral("angle"), mRotation}});
    mWorkers->setImageSize(target);

    mFilterGroup0 = panel->filterList(0);
    mCurveMaps = panel->curveList();
    // The panel's entries are copied and renamed to the chain's name, by which _runAction finds
    // the worker. The copies live until the next _clearActionLists.
    for (const ActionProperty &film : panel->filmPropertyList()) {
        auto *action = new ActionProperty(film);
        action->setActionName(batchChainName("Film"));
        mFilmActions << action;
    }
    for (const ActionProperty &light : panel->lightPropertyList()) {
        auto *action = new ActionProperty(light);
        action->setActionName(batchChainName("Light"));
        mLightActions << action;
    }
    mFilterGroup1 = panel->filterList(1);
    mGeometryCounter = mFilterGroup0Counter = mCurveCounter = mFilmCounter = mLightCounter = mFilterGroup1Counter = 0;

    // The latest stage not after from whose input is kept.
    const struct
    {
        State stage;
        const QImage *input;
    } stored[] = {{State::Light, &mLightInput},
                  {State::Film, &mFilmInput},
                  {State::Curve, &mCurveInput},
                  {State::FilterGroup0, &mGeometryImage}};
    // Rows go from the latest stage to the earliest and the first match wins, which needs the
    // State values to rise in chain order. From Film, the Light row is too late; a kept film input
    // then saves running geometry, group 0 and curves again. Without it the curve input is tried,
    // then the geometry image.
    for (const auto &entry : stored) {
        if (int(entry.stage) <= int(from) && !entry.input->isNull()) {
            mState = entry.stage;
            processBatch(*entry.input);
            return;
        }
    }
    // Reached for a start at Geometry, or when no usable input is kept: the chain runs from the
    // loaded source.
    mState = State::Geometry;
    mWorkers->resetFilters();
    processBatch(source);
}

// Returns true when the action was handed to the processor; the caller must then return, as the
// result comes back through onProcessFinished. On false nothing was started and the caller goes on
// with the same image.
bool BatchWidgetPrivate::_runAction(const QString &workerName, const QImage &image, const ActionProperty &action)
{
    FilterWorker *worker = mWorkers->worker(workerName);
    if (!worker)
        return false;
    mProcessor->processImage(worker, image, action, 0, 0, 100);
    return true;
}

// Takes the input of the current stage or the result of the last action. With one crop and one
// curve it is entered three times: with the source, which starts the crop; with the cropped image,
// which is kept as geometry image and curve input before the curve starts; and with the curve's
// result, which falls through the empty stages to the end.
void BatchWidgetPrivate::processBatch(const QImage &image)
{
    // Each stage starts its next action and returns, or stores its result where
    // kept and passes on to the next stage at once.
    for (;;) {
        switch (mState) {
        case State::Geometry:
            if (mGeometryCounter < mGeometryActions.size()) {
                // The counter moves on before the action starts, so the returning result picks the
                // next action, and an action without a worker is not tried twice.
                const ActionProperty *action = mGeometryActions[mGeometryCounter++];
                if (_runAction(action->actionName(), image, *action))
                    return;
                continue;
            }
            mGeometryImage = image;
            mState = State::FilterGroup0;
            continue;
        case State::FilterGroup0:
        case State::FilterGroup1: {
            const bool first = mState == State::FilterGroup0;
            const QList<FilterEntry> &entries = first ? mFilterGroup0 : mFilterGroup1;
            int &counter = first ? mFilterGroup0Counter : mFilterGroup1Counter;
            if (counter < entries.size()) {
                const FilterEntry &entry = entries[counter++];
                if (FilterWorker *worker = mWorkers->worker(entry.first)) {
                    // The panel's values become an action when the filter's turn comes, after
                    // startBatch has given the workers the image size.
                    ActionProperty action = worker->actionPropertyFromBatchParameter(entry.second);
                    action.setActionName(entry.first);
                    mProcessor->processImage(worker, image, action, 0, 0, 100);
                    return;
                }
                continue;
            }
            if (first) {
                mCurveInput = image;
                mState = State::Curve;
                continue;
            }
            // The end of the chain. Idle is set before the result is handed on, because saving or
            // a held request may start the next load, which must find the chain free.
            mState = State::Idle;
            hideWaiting();
            mOwner->setImage(image);
            if (mSaveRowActive) {
                mSaveRowActive = false;
                // A stopped run keeps the photo in the preview but saves nothing of it.
                if (mStopSave)
                    _endStoppedSave();
                else
                    saveImage();
                return;
            }
            _becomeIdle();
            return;
        }
        case State::Curve:
            if (mCurveCounter < mCurveMaps.size()) {
                ActionProperty action(batchChainName("Curve"), batchChainName("Curve"), QVariantMap());
                action.mergeParameters(mCurveMaps[mCurveCounter++]);
                if (_runAction(action.actionName(), image, action))
                    return;
                continue;
            }
            mFilmInput = image;
            mState = State::Film;
            continue;
        case State::Film:
            if (mFilmCounter < mFilmActions.size()) {
                const ActionProperty *action = mFilmActions[mFilmCounter++];
                if (_runAction(action->actionName(), image, *action))
                    return;
                continue;
            }
            mLightInput = image;
            mState = State::Light;
            continue;
        case State::Light:
            if (mLightCounter < mLightActions.size()) {
                const ActionProperty *action = mLightActions[mLightCounter++];
                if (_runAction(action->actionName(), image, *action))
                    return;
                continue;
            }
            // The input of group 1 is not kept, so no later run can begin there; onFilterChanged
            // allows for this.
            mState = State::FilterGroup1;
            continue;
        case State::Loading:
        case State::Idle:
            return;
        }
    }
}

void BatchWidgetPrivate::onProcessFinished(QImage image, ActionProperty, int filterResult)
{
    // With no step awaited, a late result must not push the chain on.
    if (mState == State::Idle || mState == State::Loading)
        return;
    if (filterResult != 0 || image.isNull()) {
        // A failed or cancelled step ends the run: the preview keeps the last good image.
        mState = State::Idle;
        hideWaiting();
        if (mSaveRowActive) {
            // What the chain left is not the recipe's result: nothing is written.
            mSaveRowActive = false;
            _saveError(BatchSaveProgressDialog::ErrorCode::ProcessFailed);
            return;
        }
        CoToast::showMessage(CoToast::centerOfWidget(mOwner->graphicsView()),
                             tr("status/failed"), false, 0);
        _becomeIdle();
        return;
    }
    processBatch(image);
}

void BatchWidgetPrivate::_becomeIdle()
{
    // A held row goes before a held stage. The request is taken out of the members before it is
    // acted on, so that one made during the call is not wiped afterwards. A row removed from the
    // list meanwhile is invalid and is passed over.
    if (mHasPendingRow) {
        const QPersistentModelIndex row = mPendingRow;
        const bool force = mPendingForce;
        mHasPendingRow = false;
        mPendingForce = false;
        mPendingStage = State::Idle;
        // A new photo runs the whole recipe, so a waiting restart is covered by it.
        if (row.isValid()) {
            const QString path = row.data(HIconListModel::StripPathRole).toString();
            if (force || path != mRequestedPath) {
                loadImage(row, force, true);
                return;
            }
        }
    }
    if (mPendingStage != State::Idle) {
        const State from = mPendingStage;
        // Cleared before the call, since _restart may store a new stage in it.
        mPendingStage = State::Idle;
        _restart(from);
    }
}

int BatchWidgetPrivate::_totalActions() const
{
    return mGeometryActions.size() + mFilterGroup0.size() + mCurveMaps.size() + mFilmActions.size() +
           mLightActions.size() + mFilterGroup1.size();
}

int BatchWidgetPrivate::_startedActions() const
{
    return mGeometryCounter + mFilterGroup0Counter + mCurveCounter + mFilmCounter + mLightCounter +
           mFilterGroup1Counter;
}

// Spreads one action's percentage over the whole recipe. With four actions and the third at 50,
// two are finished: (50 + 200) / 4 gives 62.
void BatchWidgetPrivate::onProgressChanged(int progress)
{
    const int total = _totalActions();
    int value = progress;
    // Without actions there is nothing to divide by, so the value is passed on unchanged. The qMax
    // keeps the count of finished actions at 0 before the first one starts.
    if (total > 0)
        value = qBound(0, (progress + qMax(0, _startedActions() - 1) * 100) / total, 100);
    // processSave has already moved the index past the current row, hence the minus one here and
    // in saveImage.
    if (mSaveRowActive && mSaveDialog)
        mSaveDialog->setProgress(mSaveIndex - 1, value);
    else
        setWaitingProgress(value);
}

void BatchWidgetPrivate::_restart(State from)
{
    // A save run applies the recipe it started with.
    if (mMode == Mode::Save)
        return;
    if (mState != State::Idle) {
        // The earliest stage asked for wins, as a run from there covers the later ones: a held
        // Light followed by Curve becomes Curve, while a held Curve stays when Light follows.
        if (mPendingStage == State::Idle || int(from) < int(mPendingStage))
            mPendingStage = from;
        return;
    }
    if (!isSourceImageValid())
        return;
    startBatch(from, true);
}

void BatchWidgetPrivate::onGeometryChanged()
{
    _restart(State::Geometry);
}

// Group 0 has a stage of its own to restart at. For the other group the curves, film and light are
// run again to rebuild its input, starting from the kept curve input if there is one.
void BatchWidgetPrivate::onFilterChanged(int groupId)
{
    _restart(groupId == 0 ? State::FilterGroup0 : State::Curve);
}

void BatchWidgetPrivate::onFilterRefreshed()
{
    _restart(State::FilterGroup0);
}

void BatchWidgetPrivate::onCurveChanged()
{
    _restart(State::Curve);
}

void BatchWidgetPrivate::onFilmChanged()
{
    _restart(State::Film);
}

void BatchWidgetPrivate::onLightChanged()
{
    _restart(State::Light);
}

// ---- saving every photo ----

void BatchWidgetPrivate::startSave(const SaveLocationConfig *location, const SaveNameConfig *name,
                                   const SaveOptionConfig *option, bool writeDamaged)
{
    // Set first: from here on loadImage refuses rows other than the run's own, and _restart
    // ignores panel changes.
    mMode = Mode::Save;
    mSaveIndex = 0;
    mSaveWriteDamaged = writeDamaged;
    mSaveSummary = BatchRunSummary();
    mSaveTotal = mOwner->listModel()->rowCount();
    // The run works with its own members, and a null pointer stands for the default settings.
    mSaveLocation = location ? *location : SaveLocationConfig();
    mSaveName = name ? *name : SaveNameConfig();
    mSaveOption = option ? *option : SaveOptionConfig();
    // Preview requests from before the run are answered by the run's own loads.
    mHasPendingRow = false;
    mPendingForce = false;
    mPendingStage = State::Idle;
    // The dialog is built once and reused by later runs, so its signals are connected a single
    // time.
    if (!mSaveDialog) {
        mSaveDialog = new BatchSaveProgressDialog(mOwner);
        connect(mSaveDialog, &BatchSaveProgressDialog::success, this, &BatchWidgetPrivate::onSaveSuccess);
        connect(mSaveDialog, &BatchSaveProgressDialog::skip, this, &BatchWidgetPrivate::onSaveSkip);
        connect(mSaveDialog, &BatchSaveProgressDialog::stop, this, &BatchWidgetPrivate::onSaveStop);
    }
    mSaveDialog->setup(mOwner->listModel()->rowCount());
    mSaveDialog->show();
    mStopSave = false;
    mFirstSavedPath.clear();
    showWaiting(false, -1);
    if (EditorObjectLayer *layer = mOwner->objectControlItem())
        layer->clearSelection();
    processSave();
}

// Asks for the next row, or ends the run after the last one. If a preview run is still busy,
// loadImage holds the row and _becomeIdle loads it later.
void BatchWidgetPrivate::processSave()
{
    // A row that fails at once can lead back here from within loadImage. That call just leaves a
    // note for the loop below, so a long series of failing rows does not nest ever deeper.
    if (mInProcessSave) {
        mProcessSaveAgain = true;
        return;
    }
    mInProcessSave = true;
    do {
        mProcessSaveAgain = false;
        if (mMode != Mode::Save)
            break;
        const QAbstractItemModel *model = mOwner->listModel();
        if (mSaveIndex >= model->rowCount()) {
            stopSave(true);
            break;
        }
        mSaveRow = model->index(mSaveIndex, 0);
        // Lets loadImage accept this one row.
        mSaveRowWanted = true;
        ++mSaveIndex;
        // Forced, because the row may show the photo already in the preview, or the same file as
        // the row before.
        loadImage(mSaveRow, true, false);
    } while (mProcessSaveAgain);
    mInProcessSave = false;
}

// Checks the file and settles its name, times and output folder before anything is decoded. On
// false the error has already been reported and the state is still Idle.
bool BatchWidgetPrivate::_checkSaveSource(const QString &path)
{
    using Code = BatchSaveProgressDialog::ErrorCode;
    const QFileInfo source(path);
    mSaveSourceName = source.fileName();
    mSaveDialog->setFilename(mSaveSourceName, QString());
    if (!source.exists()) {
        _saveError(Code::NoSource);
        return false;
    }
    if (!FS::getFileTime(path, mSaveCreated, mSaveModified)) {
        _saveError(Code::ReadError);
        return false;
    }
    mSaveFolder = mSaveLocation.apply(source.absolutePath());
    const QFileInfo folder(mSaveFolder);
    // exists() follows links and is false for one whose target is gone, so the link test is needed
    // to keep such a path from reaching mkdir.
    if (folder.exists() || folder.isSymLink()) {
        // A link, also one to a folder, is not taken as the output folder.
        if (folder.isSymLink() || !folder.isDir()) {
            _saveError(Code::InvalidDestinationPath);
            return false;
        }
    } else if (!QDir().mkdir(mSaveFolder)) {
        // mkdir creates the last level alone, so this also covers a folder whose parent does not
        // exist.
        _saveError(Code::MakeDirectory);
        return false;
    }
    return true;
}

// Settles format and file name, which need the decoded photo for its own format and its capture
// date. Runs before the chain, so a format that cannot be written costs no processing.
bool BatchWidgetPrivate::_prepareSaveOutput(const IMG::Image &image)
{
    const QDateTime taken = image.exif().dateTime();
    // Zero stands for a photo without a valid capture date.
    const qint64 captureTime = taken.isValid() ? taken.toSecsSinceEpoch() : 0;
    QString extension;
    if (!mSaveOption.format.isEmpty()) {
        mSaveFormat = mSaveOption.format;
        extension = IMG::Image::extensionFromFormat(mSaveFormat);
    } else {
        // With no format chosen the photo keeps its own and the extension stays empty. A format
        // that cannot be written either turns into jpeg, with the matching extension, or ends this
        // row with an error.
        mSaveFormat = image.format();
        bool toJpeg = false;
        if (!IMG::Image::isWritableFormat(mSaveFormat, &toJpeg)) {
            if (!toJpeg) {
                mState = State::Idle;
                hideWaiting();
                mSaveRowActive = false;
                const int dot = mSourcePath.lastIndexOf(QLatin1Char('.'));
                // The error names the ending in capitals: photo.xyz gives XYZ, and a path without
                // a dot gives an empty text.
                const QString suffix = dot < 0 ? QString() : mSourcePath.mid(dot + 1).toUpper();
                _saveError(BatchSaveProgressDialog::ErrorCode::UnsupportedFormat, suffix);
                return false;
            }
            mSaveFormat = QStringLiteral("jpeg");
            extension = IMG::Image::extensionFromFormat(mSaveFormat);
        }
    }
    // Without a recorded birth time the file's dates go by its modification time.
    const qint64 fileTime = mSaveCreated > 0 ? mSaveCreated : mSaveModified;
    mSaveFileName = mSaveName.apply(mSaveSourceName, extension, fileTime, captureTime);
    mSaveDialog->setFilename(mSaveSourceName, mSaveFileName);
    return true;
}

// Needs the preview to show this row's result already, since makeImage draws from the preview
// item; processBatch therefore calls setImage first. The run goes on when the dialog reports back.
void BatchWidgetPrivate::saveImage()
{
    IMG::Image image(mOwner->makeImage());
    // The quality setting applies to jpeg alone; other formats get -1.
    const int quality = mSaveFormat == QLatin1String("jpeg") ? mSaveOption.jpegQuality : -1;
    image.setExif(mSaveOption.keepExif ? mSourceImage.exif() : IMG::Exif());
    if (mSaveOption.dpiEnabled)
        image.setDpi(mSaveOption.dpi, mSaveOption.dpi);
    else
        image.setDpi(mSourceImage.dpi());
    mSaveDialog->saveImage(mSaveIndex - 1, image, mSaveFolder + QLatin1Char('/') + mSaveFileName, mSaveFormat,
                           quality, mSaveOption.keepFileTime, mSaveCreated, mSaveModified);
}

void BatchWidgetPrivate::_saveError(BatchSaveProgressDialog::ErrorCode code, const QVariant &argument)
{
    // Once a stop is pending the user is not asked about this error: the run ends instead.
    if (mStopSave) {
        _endStoppedSave();
        return;
    }
    mSaveDialog->error(code, argument);
}

void BatchWidgetPrivate::onSaveSuccess()
{
    const QString saved = mSaveFolder + QLatin1Char('/') + mSaveFileName;
    mSaveSummary.addSaved(saved);
    // Kept for the end of the run, when the file can be shown in its folder.
    if (mFirstSavedPath.isEmpty())
        mFirstSavedPath = saved;
    mSaveName.increaseSerialNumber();
    // The photo written while the run was told to stop is counted, and the run ends.
    if (mSaveDialog->isStopping()) {
        onSaveStop();
        return;
    }
    processSave();
}

void BatchWidgetPrivate::onSaveSkip()
{
    // A skipped row uses up its serial number as well, so a photo's number follows its place in
    // the list and does not shift when an earlier one fails.
    mSaveName.increaseSerialNumber();
    processSave();
}

void BatchWidgetPrivate::onSaveStop()
{
    // A stop that arrives after the run has ended must not end it a second time.
    if (mMode != Mode::Save)
        return;
    // With nothing running the run ends at once. Otherwise the current photo goes on through the
    // chain, and processBatch or _saveError acts on the flag.
    if (mState == State::Idle)
        _endStoppedSave();
    else
        mStopSave = true;
}

// Returns the tab to preview mode, after which loadImage takes any row again. The dialog is
// hidden, not deleted, and the summary stays for the messages that follow.
void BatchWidgetPrivate::_endSave()
{
    mSaveDialog->hide();
    hideWaiting();
    mMode = Mode::Preview;
    mSaveRow = QPersistentModelIndex();
    mSaveRowWanted = false;
    mSaveRowActive = false;
}

void BatchWidgetPrivate::_endStoppedSave()
{
    // Comes before the message, whose exec runs an event loop: the tab must be back in preview
    // mode by then.
    _endSave();
    // The photos written before the stop stay where they are: the user learns how
    // many, and where.
    if (mSaveSummary.savedCount() == 0)
        return;
    QMessageBox box(QMessageBox::Information, QString(),
                    tr("batch/savecancelled").arg(mSaveSummary.savedCount()).arg(mSaveTotal), QMessageBox::Ok,
                    mOwner->window());
    box.setObjectName(QStringLiteral("cancelledSave"));
    box.setInformativeText(mSaveSummary.foldersText());
    QPushButton *reveal = box.addButton(tr("showinfinder"), QMessageBox::ActionRole);
    reveal->setObjectName(QStringLiteral("showInFinderButton"));
    box.exec();
    // The path is set here, because a saved count above zero means onSaveSuccess has stored one.
    if (box.clickedButton() == reveal)
        CoSys::openFinder(FS::PathInfo::fromPath(mFirstSavedPath));
}

// Ends a run that has gone through its rows. With showResult the problems come first, then the
// notice about the saved files; each appears only if there is something to tell.
void BatchWidgetPrivate::stopSave(bool showResult)
{
    _endSave();
    if (showResult && mSaveSummary.hasProblems()) {
        QMessageBox box(QMessageBox::Warning, QString(), mSaveSummary.countLine(), QMessageBox::Ok, mOwner->window());
        box.setObjectName(QStringLiteral("saveSummary"));
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(mSaveSummary.details());
        box.exec();
    }
    // The path is empty when no photo was written, and then there is no file to point to.
    if (showResult && !mFirstSavedPath.isEmpty()) {
        auto *notice = new ShowInFinderDialog(mFirstSavedPath, mOwner->window());
        notice->exec();
        delete notice;
    }
}
