/*
 * Drives the curves preview as a chain of filter runs, with onProcessFinished() as the hub: it
 * recognises the finished step by its action name, stores the result and starts the next step.
 * Edits to the curve or the amount meet in onCurveChanged(), which records them in the action
 * property and requests a task; runTask() then filters the source preview. Comparing only swaps
 * the picture and the histogram mode and starts no run. mSourcePreview links these parts: while it
 * is null, edits are recorded but not run.
 */
#include "EditorCurvePanel.h"

#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "CompareButtonHelper.h"
#include "Curve.h"
#include "EditorCurveFrame.h"
#include "EditorToneControls.h"
#include "FilterCurveWorker.h"
#include "FilterHistogramWorker.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerSet.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HistogramFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These four names serve both as worker keys in the worker set and as action names, by which
// onProcessFinished() tells the steps apart, so both uses must stay equal.
const QString kCurvePanelScale = QStringLiteral("Scale");
const QString kCurvePanelCurve = QStringLiteral("Curve");
const QString kCurvePanelSourceHistogram = QStringLiteral("HistogramSource");
const QString kCurvePanelResultHistogram = QStringLiteral("HistogramResult");
// "curve" and "amount" are keys of the saved state as well as filter parameters; renaming them
// would make restore() miss values in maps saved earlier.
const QString kCurvePanelCurveKey = QStringLiteral("curve");
const QString kCurvePanelAmountKey = QStringLiteral("amount");
const QString kCurvePanelHistogramKey = QStringLiteral("histogram");
constexpr int kCurvePanelMinPreview = 100;

CoIconButton *curvePanelTextButton(const QString &text, QWidget *parent)
{
    auto *button = new CoIconButton(parent);
    button->setText(text);
    return button;
}

} // namespace

EditorCurvePanel::EditorCurvePanel(QWidget *parent, const QMargins &margins, int panelType)
    : EditorPanel(parent, margins, panelType)
    , mView(new GraphicsView(this))
    , mPreviewItem(new GraphicsImageItem)
{
    setTitle(tr("curves/title"));

    // The preview: fitted, neither dragged nor wheeled.
    mView->setDragScrollingEnabled(false);
    mView->setEventListener(this);
    // Both objects are filtered because the resize is watched on the view, while wheel events
    // arrive at its viewport.
    mView->installEventFilter(this);
    mView->viewport()->installEventFilter(this);
    mView->viewport()->setCursor(Qt::OpenHandCursor);
    mView->graphicsScene()->addItem(mPreviewItem);
    leftLayout()->addWidget(mView, 1);

    // The control column, centred in its scroll area.
    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    auto *content = new QWidget;
    QPalette palette = content->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    // The content fills its own background, so its Window brush is transparent to let what lies
    // behind show through.
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);

    mCurveFrame = new EditorCurveFrame(content);
    column->addWidget(mCurveFrame, 0, Qt::AlignHCenter);
    column->addLayout(EditorToneControls::createChannelRow(this, &mChannels));

    mHistogramFrame = new HistogramFrame(content);
    mHistogramFrame->setMinimizeEnabled(false);
    mHistogramFrame->setChannelSelectorEnabled(true);
    column->addWidget(mHistogramFrame, 0, Qt::AlignHCenter);

    mAmount = new CoSliderBox(CoSliderBox::Integer, content);
    mAmount->setSliderType(CoSlider::Bar);
    mAmount->setPrefix(tr("amount"));
    mAmount->setRange(0, 50, 100);
    mAmount->setTracking(true);
    // Set before valueChanged() is connected, so it starts nothing. restore() falls back to the
    // same 100 when the state has no amount.
    mAmount->setValue(100);
    column->addWidget(mAmount);

    auto *buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    mUndo = curvePanelTextButton(tr("history/undo"), content);
    mRedo = curvePanelTextButton(tr("history/redo"), content);
    mLoad = curvePanelTextButton(tr("save/load") + QStringLiteral("..."), content);
    mSave = curvePanelTextButton(tr("save/title") + QStringLiteral("..."), content);
    mUndo->setEnabled(false);
    mRedo->setEnabled(false);
    buttons->addWidget(mUndo, 0, 0);
    buttons->addWidget(mRedo, 0, 1);
    buttons->addWidget(mLoad, 1, 0);
    buttons->addWidget(mSave, 1, 1);
    column->addLayout(buttons);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    setControlMinWidth(kControlWidth);
    controlLayout()->addWidget(scroll, 1);

    mCompareHelper = new CompareButtonHelper(addCompareButton(false));
    mCompareHelper->addWidgetForKeyEvent(this);
    // A second helper without a button, fed by viewMouseEvent(). Both helpers are connected to the
    // same two slots, so holding the mouse on the preview acts like holding the compare button.
    mViewCompareHelper = new CompareButtonHelper(nullptr);
    mViewCompareHelper->setParent(this);
    mViewCompareHelper->setTouchEnabled(false);
    CoIconButton *reset = addResetButton();
    reset->setEnabled(false);

    connect(mCurveFrame, &EditorCurveFrame::curveChanged, this, &EditorCurvePanel::onCurveChanged);
    connect(mCurveFrame, &EditorCurveFrame::curveStateChanged, this, &EditorCurvePanel::onCurveStateChanged);
    connect(mChannels, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorCurvePanel::onChannelButtonClicked);
    connect(mAmount, &CoSliderBox::valueChanged, this, &EditorCurvePanel::onCurveChanged);
    // One slot serves all three buttons and tells them apart by sender().
    for (CoIconButton *button : {mUndo, mRedo, reset})
        connect(button, &QAbstractButton::clicked, this, &EditorCurvePanel::onCurveButtonClicked);
    connect(mLoad, &QAbstractButton::clicked, mCurveFrame, &EditorCurveFrame::loadCurve);
    connect(mSave, &QAbstractButton::clicked, mCurveFrame, &EditorCurveFrame::saveCurve);
    connect(addCancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &QAbstractButton::clicked, this, &EditorPanel::accept);
    for (CompareButtonHelper *helper : {mCompareHelper, mViewCompareHelper}) {
        connect(helper, &CompareButtonHelper::pressed, this, &EditorCurvePanel::onCompareButtonPressed);
        connect(helper, &CompareButtonHelper::released, this, &EditorCurvePanel::onCompareButtonReleased);
    }

    filterWorkerSet()->addWorker(kCurvePanelScale, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kCurvePanelCurve, new FilterCurveWorker);
    // The two histogram steps have separate workers, each registered under its own action name.
    filterWorkerSet()->addWorker(kCurvePanelSourceHistogram, new FilterHistogramWorker);
    filterWorkerSet()->addWorker(kCurvePanelResultHistogram, new FilterHistogramWorker);

    // click() rather than setChecked(), because only a click emits buttonClicked(), which sets the
    // channel of the curve frame and the histogram. It must therefore follow the connection above.
    mChannels->button(0)->click();
}

EditorCurvePanel::~EditorCurvePanel() = default;

// ---- state ----

QVariantMap EditorCurvePanel::save() const
{
    // An identity curve changes nothing at any amount, so the amount is dropped with it: identity
    // at 40 saves as an empty map and comes back from restore() with 100.
    const Curve curve = mCurveFrame->curve();
    if (curve.isIdentity())
        return QVariantMap();
    return {{kCurvePanelCurveKey, QVariant::fromValue(curve)}, {kCurvePanelAmountKey, mAmount->value()}};
}

void EditorCurvePanel::restore(const QVariantMap &state)
{
    {
        // Keeps curveChanged() from reaching onCurveChanged(). A state without a curve gives a
        // default-constructed Curve.
        const QSignalBlocker blocker(mCurveFrame);
        mCurveFrame->setCurve(qvariant_cast<Curve>(state.value(kCurvePanelCurveKey)));
    }
    // Save and reset follow the restored curve; the state report starts no run.
    mCurveFrame->emitStateChanged();
    // Blocked for the same reason as the curve. The action property is not updated here;
    // onCurveChanged() reads the controls afresh when the source histogram arrives after showing.
    const QSignalBlocker blocker(mAmount);
    mAmount->setValue(state.value(kCurvePanelAmountKey, 100).toInt());
}

// ---- the chain of runs ----

void EditorCurvePanel::onShow()
{
    // Stays up through the scaling and the source histogram; onProcessFinished() hides it after
    // asking for the first curve run.
    showWaiting(false);
    // Makes the first curve result of this showing fit the view again.
    mFitted = false;
    const QImage photo = image();
    // The item's base size is that of the full photo, even when the image it shows is a reduced
    // copy.
    mPreviewItem->setBaseSize(photo.size());
    const QSize working =
        workingSize(photo.size(), screenSizeOf(this), CoSys::scaleFactor(parentWidget()), kControlWidth);
    if (!photo.isNull() && working != photo.size()) {
        filterProcessor()->processImage(filterWorkerSet()->worker(kCurvePanelScale), photo,
                                        ActionProperty(kCurvePanelScale, {{QStringLiteral("size"), working}}), 0, 0,
                                        100);
        return;
    }
    // No scaling is needed, so the handler is called directly as if "Scale" had just finished, and
    // both cases continue along the same path.
    onProcessFinished(photo, ActionProperty(kCurvePanelScale, QVariantMap()), 0);
}

void EditorCurvePanel::runTask()
{
    ActionProperty property = actionProperty();
    // Every run starts from the source preview and not from the last result, so successive edits
    // do not pile up on each other.
    filterProcessor()->processImage(filterWorkerSet()->worker(kCurvePanelCurve), mSourcePreview, property, 0, 0, 100);
}

void EditorCurvePanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    const QString id = actionProperty.action();
    if (id == kCurvePanelScale) {
        // Without a reduced copy the photo itself is previewed.
        mSourcePreview = image.isNull() ? this->image() : image;
        // Until the first curve result arrives, releasing the compare button has the unedited
        // preview to return to.
        mDisplayed = mSourcePreview;
        mPreviewItem->setScaledSize(mSourcePreview.size());
        mPreviewItem->setImage(mSourcePreview);
        // The histogram comes back through the address placed in the property, not through the
        // image, so the member must stay in place until the run has ended.
        filterProcessor()->processImage(
            filterWorkerSet()->worker(kCurvePanelSourceHistogram), mSourcePreview,
            ActionProperty(kCurvePanelSourceHistogram, {{kCurvePanelHistogramKey, bandAddress(&mSourceHistogram)}}),
            0, 0, 100);
    } else if (id == kCurvePanelSourceHistogram) {
        mHistogramFrame->setHistogram(mSourceHistogram, true);
        // mSourcePreview is set by now, so this call records the control values and requests the
        // first curve run.
        onCurveChanged();
        hideWaiting();
    } else if (id == kCurvePanelCurve) {
        // The task is closed here because the result histogram step, which normally closes it, is
        // not started.
        if (image.isNull()) {
            // A failed run keeps the last preview.
            taskFinished();
            return;
        }
        // Stored even while comparing, so that the release shows the newest result and not the one
        // from before the press.
        mDisplayed = image;
        if (!mComparing)
            mPreviewItem->setImage(image);
        // Later results keep the current zoom; after this, only a resize of the view fits it
        // again.
        if (!mFitted) {
            mFitted = true;
            _fitZoom(mView->size());
        }
        // The task is still open at this point: one requested task covers the curve run and this
        // histogram, and ends only after both.
        filterProcessor()->processImage(
            filterWorkerSet()->worker(kCurvePanelResultHistogram), image,
            ActionProperty(kCurvePanelResultHistogram, {{kCurvePanelHistogramKey, bandAddress(&mResultHistogram)}}),
            0, 0, 100);
    } else if (id == kCurvePanelResultHistogram) {
        // While comparing the frame keeps showing the reference until the release.
        mHistogramFrame->setHistogram(mResultHistogram, false);
        taskFinished();
    }
}

void EditorCurvePanel::onDone(bool accepted)
{
    // Drops the images but leaves the curve and the amount alone, so that save() still works once
    // the panel has finished. With the source preview gone, a late onCurveChanged() requests no
    // run.
    mDisplayed = QImage();
    mSourcePreview = QImage();
    mPreviewItem->setImage(QImage());
    update();
    EditorPanel::onDone(accepted);
}

// ---- controls ----

void EditorCurvePanel::onCurveChanged()
{
    // Starts from the stored property and overwrites only the entries below. It is stored even
    // when no run can start yet, so that runTask() later finds the current values.
    ActionProperty property = actionProperty();
    property.setAction(kCurvePanelCurve);
    property.setActionName(tr("curves/title"));
    property.set(kCurvePanelCurveKey, QVariant::fromValue(mCurveFrame->curve()));
    property.set(kCurvePanelAmountKey, mAmount->value());
    setActionProperty(property);
    // Before the source preview is in, its histogram's arrival starts the first run.
    if (!mSourcePreview.isNull())
        requestTask();
}

void EditorCurvePanel::onCurveStateChanged(int, int undoCount, int redoCount, bool canReset)
{
    // Undo and redo follow the reported counts, while save and reset share one flag. restore()
    // triggers this report explicitly, since it blocks the frame's signals while setting the
    // curve.
    mUndo->setEnabled(undoCount > 0);
    mRedo->setEnabled(redoCount > 0);
    mSave->setEnabled(canReset);
    if (resetButton())
        resetButton()->setEnabled(canReset);
}

void EditorCurvePanel::onChannelButtonClicked(QAbstractButton *button)
{
    // A button without this property reads as channel 0. The curve and the histogram are switched
    // together so that they show the same channel.
    const int channel = button->property("_channel").toInt();
    mCurveFrame->setChannel(channel);
    EditorToneControls::showChannel(mHistogramFrame, channel);
}

void EditorCurvePanel::onCurveButtonClicked()
{
    // The result of the running change is still to come.
    if (isTaskRunning())
        return;
    // sender() is set only when a signal makes the call, so this slot must not be called directly.
    QObject *from = sender();
    if (from == mUndo)
        mCurveFrame->undo();
    else if (from == mRedo)
        mCurveFrame->redo();
    else if (from == resetButton())
        mCurveFrame->reset();
}

// ---- the preview ----

void EditorCurvePanel::_fitZoom(const QSize &viewSize)
{
    fitViewToItem(mView, mPreviewItem, viewSize);
}

void EditorCurvePanel::onContentResize(const QSize &size)
{
    // In a content area of 1200 x 800 the room is 1200 - 300 = 900. A 3000 x 2000 photo fits as
    // 900 x 600, so the view becomes 900 x 800; a 2000 x 3000 photo fits as 533 x 800 and gets a
    // view 533 wide. At a content width of 350 the remaining 50 is raised to 100.
    const int room = std::max(size.width() - kControlWidth, kCurvePanelMinPreview);
    const QSize fitted = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    // The minimum is applied again because a very narrow photo can fit with less: 200 x 4000 at a
    // height of 800 is only 40 wide.
    mView->setFixedSize(std::max(fitted.width(), kCurvePanelMinPreview), size.height());
}

bool EditorCurvePanel::eventFilter(QObject *object, QEvent *event)
{
    if (object == mView && event->type() == QEvent::Resize) {
        // The event is not consumed, so the view still handles its own resize.
        _fitZoom(static_cast<QResizeEvent *>(event)->size());
    } else if (object == mView->viewport() && event->type() == QEvent::Wheel) {
        // Returning true keeps the viewport from scrolling or zooming, and ignoring the event lets
        // it pass on to the parent widgets.
        event->ignore();
        return true;
    }
    return EditorPanel::eventFilter(object, event);
}

void EditorCurvePanel::viewMouseEvent(QMouseEvent *event, bool)
{
    mViewCompareHelper->processEvent(event);
}

void EditorCurvePanel::onCompareButtonPressed()
{
    // While this is set, onProcessFinished() stores new curve results without putting them on
    // screen.
    mComparing = true;
    mHistogramFrame->setMode(true);
    mPreviewItem->setImage(mSourcePreview);
    mView->viewport()->setCursor(Qt::ClosedHandCursor);
    showCompareLabel(mView);
}

void EditorCurvePanel::onCompareButtonReleased()
{
    mComparing = false;
    mHistogramFrame->setMode(false);
    // mDisplayed may be newer than the picture seen before the press, since runs go on while
    // comparing.
    mPreviewItem->setImage(mDisplayed);
    mView->viewport()->setCursor(Qt::OpenHandCursor);
    hideCompareLabel();
}
