#pragma once

#include "EditorMaskSource.h"
#include "GraphicsEvent.h"
#include "Histogram.h"
#include "HistoryAction.h"

#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CoColorMagnifier;
class CoIconButton;
class CompareButtonHelper;
class CoScrollArea;
class EditorArea;
class EditorToolContext;
class EditorMaskControl;
class EditorPropertyBox;
class FilterProcessor;
class FilterWorker;
class GraphicsObject;
class GraphicsScene;
class GraphicsView;
class HistogramFrame;
class QAbstractButton;
class QGridLayout;
class QLayout;
class QTimer;
class QVBoxLayout;

// The base of the editor's tool property widgets: the panels at the right edge of
// the canvas for an adjustment, filter or effect. A derived widget adds its
// controls to contentLayout(), its buttons through the add...Button operations,
// owns the FilterWorker of its effect and describes one run of it as an
// ActionProperty (makeProperty).
//
// The base supplies
// - the frame: a title bar (help, close), a scroll area for the controls, the
//   mask controls when the mask is enabled and a grid of standard buttons
//   (compare, reset, presets, cancel, apply), with "more"/"less" toggles;
// - previews: the source image is prepared (a copy reduced to the screen for the
//   widgets that ask for it), every run goes through the widget's own processor,
//   results show in the canvas preview item, optional source and result
//   histograms, a task timer that turns a burst of control changes into one run;
// - apply: a full-size run when the preview was reduced, the blend through an
//   active adjustment mask, the history entry with the processing time and the
//   new picture; a run that fails keeps the photo, tells the user and leaves the
//   widget open;
// - replays of its history entries (mask included), whether shown or not;
// - comparison (compare button, split view, the compare key, pressing on the
//   canvas), Return to apply and the pointer position read-out.
//
// Addresses that workers fill ("_maskSourcePtr", "histogram", "sourceImagePtr")
// travel as QVariants of meta type void*; runFilter writes its own into every run,
// so nothing recorded carries an address of another time. GUI thread only; the
// filter framework answers on it in request order.
class EditorPropertyWidget : public QFrame, public GraphicsEvent, public HistoryAction
{
    Q_OBJECT
    friend class EditorPropertyBox;

public:
    enum Flag { ViewEventsFlag = 1, ViewCompareFlag = 2 };
    enum CompareButton { CompareNormal = 0, CompareSplit = 1, CompareNormalWide = 2, CompareSplitWide = 3 };

    // Makers of the base's optional workers, set by the areas that define them:
    // the histogram worker (without it the histogram stays off) and the mask blend
    // worker (without it no apply or replay goes through a mask). Each widget
    // creates its own when it is constructed.
    using WorkerMaker = std::function<FilterWorker *()>;
    // Each returns the maker it replaces.
    static WorkerMaker setHistogramWorkerMaker(WorkerMaker maker);
    static WorkerMaker setMaskWorkerMaker(WorkerMaker maker);

    // What a screen of screenSize points at factor device pixels per point allows
    // for a preview, at least requested (turned to the screen's orientation) when
    // both its sides are 0 or more; an image larger than the limit in either axis is
    // reduced into it, keeping its aspect.
    struct PreviewSize
    {
        QSize limit;
        QSize size;
        bool scaled = false;
        double scaleX = 1.0;
        double scaleY = 1.0;
    };
    static PreviewSize previewSize(const QSize &imageSize, const QSize &screenSize, double factor,
                                   const QSize &requested);

    explicit EditorPropertyWidget(EditorArea *area);
    ~EditorPropertyWidget() override;

    // ---- what a derived widget overrides ----
    // Derived widgets call the base first, then prepareSourceImage().
    virtual void enter();
    // Derived widgets drop their preview first, then call the base.
    virtual void leave();
    // Drops the pictures the widget holds for a shown session (source, previews,
    // mask source, a sub mode's input, whatever a derived widget keeps) while it is
    // not shown, and resets its adopted workers behind their runs so that the stages
    // they cached go too; its controls and settings stay. Called at the end of leave(), and
    // by the property box for every kept widget when the photo is closed or
    // replaced. Derived widgets that keep pictures of their own extend it.
    virtual void releaseImages();
    virtual void imageChanged() {}
    // The current preview result.
    virtual QImage currentImage() const { return QImage(); }
    // Whether the key was used.
    virtual bool processCompareKey(bool pressed);
    virtual bool processShortcut(const QKeySequence &sequence);
    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

    // ---- history client ----
    QImage historyCurrentImage() override;
    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
                             int direction) override;
    void historyAction(const QImage &image, const ActionProperty &property) override;
    void historyActionFinished(const QImage &image) override;
    void historyAdd(const QImage &image, const ActionProperty &property, qint64 time, bool imageChanged);

    // ---- frame ----
    // Shows the title bar; the help button only with a help id.
    void setTitle(const QString &title, const QString &helpId);
    QString title() const;
    QString helpId() const { return mHelpId; }
    QVBoxLayout *contentLayout() const { return mContentLayout; }
    void addCustomButton(QLayout *layout);
    void addCompareButton(CompareButton kind, QWidget *extra = nullptr);
    void addResetButton();
    void addPresetButton();
    void addCancelButton();
    // "apply" when text is empty.
    void addApplyButton(const QString &text = QString());
    QAbstractButton *compareButton() const;
    QAbstractButton *compareSplitButton() const;
    QAbstractButton *resetButton() const { return mResetButton; }
    QAbstractButton *presetButton() const { return mPresetButton; }
    QAbstractButton *cancelButton() const { return mCancelButton; }
    QAbstractButton *applyButton() const { return mApplyButton; }
    // Replaces (and deletes later) an earlier button.
    void setCompareButton(QAbstractButton *button);
    void setCompareSplitButton(QAbstractButton *button);
    // Appends a "more" toggle with its label to layout; answers its index.
    int addMoreButton(QVBoxLayout *layout);
    // index < 0: every pair; an index past the end: nothing. A pair already in the
    // wanted state still reports onMoreButtonToggled.
    void setMoreButtonChecked(bool checked, int index);
    int moreButtonCount() const { return mMoreToggles.size(); }
    bool isMoreButtonChecked(int index) const;
    int maxWidgetHeight() const { return mMaxWidgetHeight; }
    void setMaxWidgetHeight(int height);
    CoScrollArea *scrollArea() const { return mScrollArea; }

    unsigned int flags() const { return mFlags; }
    void setFlags(unsigned int bits, bool on);

    // ---- adjustment mask ----
    // Options bit 0: new masks start as a brush and the images a selection worker
    // leaves in the mask source go to the mask controls.
    void setMaskEnabled(bool enabled, int options = 0);
    bool isMaskEnabled() const { return mMaskEnabled; }
    int maskOptions() const { return mMaskOptions; }
    void setMaskControlEnabled(bool enabled);
    // Null while the mask is off or no mask area is registered.
    EditorMaskControl *maskControl() const { return mMaskControl; }
    bool isMaskActivated() const;
    bool isMaskModified() const;
    EditorMaskSource *maskSource() { return &mMaskSource; }

    // ---- sub-property widgets ----
    bool showSubPropertyWidget(const QString &id, const QImage &image, const ActionProperty &property,
                               const QVariant &data);
    void setSubMode(bool on, const QImage &image, const ActionProperty &property);
    bool isSubMode() const { return mSubMode; }
    QImage subModeImage() const { return mSubModeImage; }
    ActionProperty subModeActionProperty() const { return mSubModeActionProperty; }

    // ---- processing ----
    // The one entry of every run of the widget's filter: previews, task runs, the
    // apply run and replays.
    void runFilter(const QImage &image, ActionProperty property);
    // Apply: result is the preview result, or null to run at full size.
    void finishPropertyWidget(const QImage &result);
    void requestTask();
    void taskFinished();
    void setTaskFastMode(bool on) { mTaskFastMode = on; }
    bool isTaskFastMode() const { return mTaskFastMode; }
    bool isTaskRunning() const { return mTaskRunning; }
    bool isActive() const { return mActive; }
    bool isFinalRun() const { return mFinalRun; }
    bool isInternalRequestPending() const { return mInternalRequestPending; }
    ActionProperty lastActionProperty() const { return mLastActionProperty; }
    // Whether the run of property was started by the task timer (for onFilterFinished).
    static bool isTaskRun(const ActionProperty &property);

    // ---- the editing context ----
    EditorArea *editorArea() const { return mEditorArea; }
    EditorToolContext *toolContext() const { return mContext; }
    EditorPropertyBox *propertyBox() const;
    GraphicsView *graphicsView() const;
    GraphicsScene *graphicsScene() const;
    QImage sourceImage() const { return mSourceImage; }
    QSize sourceImageSize() const { return mSourceImage.size(); }
    QImage originalImage() const;
    QSize originalImageSize() const;
    bool isPreviewScaled() const { return mPreviewScaled; }
    double imageScaleX() const { return mImageScaleX; }
    double imageScaleY() const { return mImageScaleY; }
    QString imagePath() const;
    QString imageName() const;
    void setPreviewImage(const QImage &image);
    QPoint mapSceneToImage(const QPointF &point) const;
    void invalidateShadow();
    bool taskProgressEnabled() const;
    void setTaskProgressEnabled(bool enabled);
    void addGraphicsItem(GraphicsObject *item);
    void removeGraphicsItem(GraphicsObject *item);
    FilterProcessor *filterProcessor() const { return mProcessor; }
    CoColorMagnifier *colorMagnifier() const;
    static QCursor colorMagnifierCursor();
    HistogramFrame *histogramFrame() const;
    // Takes effect at the next enter(); stays off without a histogram worker.
    void setHistogramEnabled(bool enabled) { mHistogramEnabled = enabled; }
    bool isHistogramEnabled() const;
    void resetHistogram();
    const Histogram &sourceHistogram() const { return mSourceHistogram; }
    const Histogram &resultHistogram() const { return mResultHistogram; }
    bool objectEnabled() const;
    // Answers the visibility the object layer had before.
    bool setObjectEnabled(bool enabled);
    bool decorationEnabled() const;
    void setDecorationEnabled(bool enabled);
    bool dragScrollingEnabled() const;
    void setDragScrollingEnabled(bool enabled);
    QCursor graphicsViewCursor() const;
    void setGraphicsViewCursor(const QCursor &cursor);
    void showToast(const QString &text);
    // The property box's widget for id, made on first use.
    EditorPropertyWidget *propertyWidget(const QString &id) const;
    // Closes without applying (a sub-property widget closes back to its opener).
    void hidePropertyWidget();

public Q_SLOTS:
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    void setWaitingCancelable(bool cancelable);
    void showCompareLabel();
    void hideCompareLabel();
    virtual void compareImage(bool on);
    virtual void cancelProcessing();

Q_SIGNALS:
    void visibilityChanged(bool visible);
    void taskChanged(bool running);
    void infoUpdated(QString type, QVariant value);

protected:
    // Prepares the source image: scale asks for a copy reduced to the screen (at
    // least size, when both its sides are 0 or more).
    void prepareSourceImage(bool scale, const QSize &size);
    // The widget keeps the worker until after its processor has stopped.
    void adoptWorker(FilterWorker *worker);

    virtual void runTask() {}
    // A task was asked for and runs once the changes are gathered: what the run
    // will need can be readied meanwhile.
    virtual void taskRequested() {}
    // finalRun: the full-size run of an apply.
    virtual ActionProperty makeProperty(bool finalRun) = 0;
    // Initialise the controls (from subModeActionProperty() in sub mode) and start
    // the first preview.
    virtual void onSourceImagePrepared() = 0;
    // Hand image and property to the worker through filterProcessor()->processImage.
    virtual void onFilterStarted(const QImage &image, ActionProperty property, bool preview) = 0;
    // Keep image as the preview and call setPreviewImage (and taskFinished() after a
    // task run); property is the last action property itself.
    virtual void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) = 0;
    virtual int onFilterProgressChanged(int progress) { return progress; }
    virtual void onMaskStateChanged(bool activated) {}
    virtual void onMoreButtonToggled(int index, bool checked) {}
    virtual void onSubPropertyWidgetClosed(EditorPropertyWidget *widget, bool accepted,
                                           const ActionProperty &property, const QVariant &data)
    {
    }

    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onCompareSplitButtonToggled(bool checked);
    void onTaskTimerTimeout();
    void _onProgressChanged(int progress);
    void _onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void _onMoreButtonToggled(bool checked);
    void _onMaskStateChanged(bool activated);
    void _onScrollToBottomRequested();

private:
    void _buildFrame();
    void _adjustScrollAreaHeight();
    CoIconButton *_addButton(const QString &icon, const QString &text, bool apply);
    void _startTask();
    void _requestSourceHistogram(const QImage &image);
    void _sourceImagePrepared(const QImage &image);
    void _onFilterResult(const QImage &image, const ActionProperty &property, int filterResult);
    void _releaseReplaySource();
    void _onProcessDropped(const ActionProperty &property);
    void _onProcessFinishedFinal(const QImage &image, const ActionProperty &property, int filterResult);
    void _finish(const QImage &image, bool useMask);
    void _applyFailed(const ActionProperty &kept);
    // The first button of the grid with the apply icon, or null.
    CoIconButton *_gridApplyButton() const;
    // Clicks the enabled apply button; false without one.
    bool _clickApply();
    // Whether the keyboard focus is in the number box of one of this widget's slider boxes.
    bool _focusInNumberBox() const;
    // Whether the picture of the controls as they stand is still to come: a preview
    // has not answered yet, or a task runs or waits for its timer.
    bool _previewPending() const;
    int _requestNumber(const ActionProperty &property) const;

    EditorArea *mEditorArea;
    EditorToolContext *mContext;

    // frame
    QFrame *mTitleFrame = nullptr;
    CoIconButton *mTitleButton = nullptr;
    CoIconButton *mHelpButton = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QFrame *mPropertyFrame = nullptr;
    CoScrollArea *mScrollArea = nullptr;
    QWidget *mScrollContent = nullptr;
    QVBoxLayout *mScrollLayout = nullptr;
    QFrame *mContentFrame = nullptr;
    QVBoxLayout *mContentLayout = nullptr;
    QFrame *mBottomFrame = nullptr;
    QGridLayout *mButtonGrid = nullptr;
    QPointer<QAbstractButton> mCompareButton;
    QPointer<QAbstractButton> mCompareSplitButton;
    QAbstractButton *mResetButton = nullptr;
    QAbstractButton *mPresetButton = nullptr;
    QAbstractButton *mCancelButton = nullptr;
    QAbstractButton *mApplyButton = nullptr;
    CompareButtonHelper *mCompareHelper = nullptr;
    QList<CoIconButton *> mMoreToggles;
    QList<CoIconButton *> mMoreLabels;
    int mMaxWidgetHeight = 100;
    unsigned int mFlags = ViewEventsFlag | ViewCompareFlag;
    QString mHelpId;

    // canvas state taken by enter() and given back by leave()
    bool mSavedDragScrolling = true;
    bool mSavedDecoration = true;
    QCursor mSavedCursor;
    GraphicsEvent *mSavedListener = nullptr;
    bool mSavedBlockSave = false;
    bool mSavedObjectVisible = true;

    bool mActive = false;
    bool mSubMode = false;
    QImage mSubModeImage;
    ActionProperty mSubModeActionProperty;

    // processing; the processor goes first when the widget is destroyed
    FilterProcessor *mProcessor = nullptr;
    std::unique_ptr<FilterWorker> mScaleWorker;
    std::unique_ptr<FilterWorker> mHistogramWorker;
    std::unique_ptr<FilterWorker> mMaskWorker;
    std::vector<std::unique_ptr<FilterWorker>> mAdoptedWorkers;
    QImage mSourceImage;
    bool mPreviewScaled = false;
    double mImageScaleX = 1.0;
    double mImageScaleY = 1.0;
    bool mInternalRequestPending = false;
    // Counts source preparations; a scale or source histogram of an earlier one is dropped.
    int mSourceRequest = 0;
    bool mFinalRun = false;
    ActionProperty mLastActionProperty;
    // The last action property before the apply run replaced it.
    ActionProperty mPreFinalActionProperty;
    bool mStartingFinalRun = false;
    // The histograms that requests in flight fill, in request order.
    std::deque<std::unique_ptr<Histogram>> mHistogramRequests;

    bool mHistogramEnabled = false;
    Histogram mSourceHistogram;
    Histogram mResultHistogram;

    bool mMaskEnabled = false;
    int mMaskOptions = 0;
    bool mMaskControlEnabled = true;
    EditorMaskControl *mMaskControl = nullptr;
    EditorMaskSource mMaskSource;

    CompareButtonHelper *mViewCompare = nullptr;
    QTimer *mTaskTimer = nullptr;
    bool mTaskFastMode = false;
    bool mTaskRunning = false;
    bool mInRunTask = false;
    bool mWaitingAtLeave = false;
    // Return in a number box came while a preview ran (most often the one the typed
    // value has just started): the widget applies when the newest preview is in.
    bool mApplyWhenPreviewed = false;
    // Previews asked for that have neither answered nor been replaced in the queue.
    int mPreviewsInFlight = 0;
    // The newest preview was asked for while the focus was in a number box.
    bool mNewestPreviewTyped = false;
};
