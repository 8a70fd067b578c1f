#pragma once

#include "ActionProperty.h"
#include "BatchRunSummary.h"
#include "BatchSaveProgressDialog.h"
#include "IMGImage.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPersistentModelIndex>
#include <QSize>
#include <QString>
#include <QVariantMap>

class BatchWidget;
class FilterBatchParameter;
class FilterProcessor;
class FilterWorker;
class FilterWorkerSet;

namespace IMG {
class Loader;
}

// The processing object of the batch editor tab: decodes the selected photo, turns
// the recipe of the panel into image operations and runs them one at a time
// through one filter processor, then shows the result in the tab. The chain is a
// state machine of stages (geometry, filter group 0, curves, films, lights, filter
// group 1); the inputs of four stages are kept, so that a late change restarts at
// its stage instead of from the photo. Exactly one load or one operation is
// outstanding at a time; a row or recipe change that arrives meanwhile waits until
// the chain is idle. GUI thread only.
//
// A save run passes every row of the strip through the same chain, one photo at a
// time: checks of the source and the output folder, decoding, output format and
// name, the recipe, then the progress dialog writes the photo and answers with
// success, skip or stop. While it runs the panel's changes and other rows are not
// taken.
class BatchWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    enum class State { Loading = 0, Geometry, FilterGroup0, Curve, Film, Light, FilterGroup1, Idle };
    enum class Mode { Preview = 0, Save = 1 };

    explicit BatchWidgetPrivate(BatchWidget *owner);
    ~BatchWidgetPrivate() override;

    // Requests the photo of a strip row (only while idle; force reloads the same path).
    void loadImage(const QModelIndex &index, bool force, bool showProgress);
    // Rebuilds the action lists from the panel and starts the chain at from.
    void startBatch(State from, bool showBusy);
    // Takes the image made so far and starts the next action, or finishes.
    void processBatch(const QImage &image);

    State state() const { return mState; }
    QString sourcePath() const { return mSourcePath; }
    IMG::Image sourceImage() const { return mSourceImage; }
    QSize sourceImageSize() const { return mSourceImage.size(); }
    bool isSourceImageValid() const { return !mSourceImage.isNull(); }
    QImage geometryImage() const { return mGeometryImage; }
    QImage curveSourceImage() const { return mCurveInput; }
    QImage filmSourceImage() const { return mFilmInput; }
    QImage lightSourceImage() const { return mLightInput; }
    // The workers by name ("Crop", "Resize", "Rotate", "Curve", ...).
    FilterWorkerSet *workerSet() const { return mWorkers; }
    // The geometry actions of the current run, in order.
    QList<ActionProperty> geometryActions() const;

    // Enters worker under name and hands its batch parameters to the panel as a
    // filter of the section categoryIndex, run in groupId at order.
    void addFilterWorker(const QString &name, FilterWorker *worker, int groupId, int order, int categoryIndex);

    // Saves every row with the recipe into the options' folder and names (copied;
    // a null option counts as its defaults). A source that decodes damaged is
    // skipped unless writeDamaged; either way the run's end names it.
    void startSave(const SaveLocationConfig *location, const SaveNameConfig *name, const SaveOptionConfig *option,
                   bool writeDamaged = false);
    // Takes the next row of the run, or ends it after the last.
    void processSave();
    // Hands the finished photo to the progress dialog.
    void saveImage();
    // Ends the run; with showResult the notice follows when a file was written.
    void stopSave(bool showResult);
    Mode mode() const { return mMode; }
    // Null before the first run.
    BatchSaveProgressDialog *saveProgressDialog() const { return mSaveDialog; }

    void showWaiting(bool withProgress, int delay);
    void hideWaiting();
    void setWaitingProgress(int progress);

Q_SIGNALS:
    // A photo was decoded (null when it could not be).
    void imageLoaded(QString path, IMG::Image image);

public Q_SLOTS:
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onGeometryChanged();
    void onFilterChanged(int groupId);
    void onFilterRefreshed();
    void onCurveChanged();
    void onFilmChanged();
    void onLightChanged();
    void onSaveSuccess();
    void onSaveSkip();
    void onSaveStop();

private:
    using FilterEntry = QPair<QString, QList<FilterBatchParameter *>>;

    void createFilters();
    void _addWorker(const QString &name, FilterWorker *worker);
    // A restart from the panel: remembered while the chain is busy, ignored while
    // no photo is decoded.
    void _restart(State from);
    // Starts action on the worker of that name; false when there is none.
    bool _runAction(const QString &workerName, const QImage &image, const ActionProperty &action);
    // The chain ended (finished, failed or nothing to decode): runs what waited.
    void _becomeIdle();
    void _clearActionLists();
    int _totalActions() const;
    int _startedActions() const;
    // Save mode, before decoding: false (after raising the error) when the row
    // cannot be saved.
    bool _checkSaveSource(const QString &path);
    // Save mode, after decoding: the output format and name; false after an error.
    bool _prepareSaveOutput(const IMG::Image &image);
    // Asks the user about a photo of the run, or ends a run that was stopped.
    void _saveError(BatchSaveProgressDialog::ErrorCode code, const QVariant &argument = QVariant());
    // Hides the dialog and the run's overlay and returns to preview mode.
    void _endSave();
    // The end of a run the user stopped: says how many photos were written and where.
    void _endStoppedSave();

    BatchWidget *mOwner;
    State mState = State::Idle;
    QString mRequestedPath;
    int mRotation = 0;

    QList<ActionProperty *> mGeometryActions;
    QList<FilterEntry> mFilterGroup0;
    QList<QVariantMap> mCurveMaps;
    QList<ActionProperty *> mFilmActions;
    QList<ActionProperty *> mLightActions;
    QList<FilterEntry> mFilterGroup1;
    int mGeometryCounter = 0;
    int mFilterGroup0Counter = 0;
    int mCurveCounter = 0;
    int mFilmCounter = 0;
    int mLightCounter = 0;
    int mFilterGroup1Counter = 0;

    QString mSourcePath;
    IMG::Image mSourceImage;
    QImage mGeometryImage;
    QImage mCurveInput;
    QImage mFilmInput;
    QImage mLightInput;

    // What arrived while busy: the last row asked for (with whether it must reload)
    // and the earliest stage a recipe change asked for.
    QPersistentModelIndex mPendingRow;
    bool mHasPendingRow = false;
    bool mPendingForce = false;
    State mPendingStage = State::Idle;

    // The save run.
    Mode mMode = Mode::Preview;
    int mSaveIndex = 0;
    SaveLocationConfig mSaveLocation;
    SaveNameConfig mSaveName;
    SaveOptionConfig mSaveOption;
    // The row being saved; the chain's load of any other row is for the preview.
    QPersistentModelIndex mSaveRow;
    // processSave() asked for mSaveRow and its load has not begun.
    bool mSaveRowWanted = false;
    // The load or chain under way belongs to the photo being saved.
    bool mSaveRowActive = false;
    QString mSaveSourceName;
    qint64 mSaveCreated = 0;
    qint64 mSaveModified = 0;
    QString mSaveFormat;
    QString mSaveFolder;
    QString mSaveFileName;
    bool mStopSave = false;
    QString mFirstSavedPath;
    // Damaged sources are written too.
    bool mSaveWriteDamaged = false;
    // The photos written and where, the damaged sources met and the sources that gave
    // no picture; the photos of the run.
    BatchRunSummary mSaveSummary;
    int mSaveTotal = 0;
    BatchSaveProgressDialog *mSaveDialog = nullptr;
    // processSave() runs its rows in a loop instead of recursing through the
    // answers that come at once (skipped for all).
    bool mInProcessSave = false;
    bool mProcessSaveAgain = false;

    IMG::Loader *mLoader;
    FilterProcessor *mProcessor;
    FilterWorkerSet *mWorkers;
};
