#pragma once

#include "ActionProperty.h"
#include "IMGImage.h"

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
class BatchWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    enum class State { Loading = 0, Geometry, FilterGroup0, Curve, Film, Light, FilterGroup1, Idle };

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

    IMG::Loader *mLoader;
    FilterProcessor *mProcessor;
    FilterWorkerSet *mWorkers;
};
