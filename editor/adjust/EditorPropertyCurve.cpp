/*
 * Lets the user shape a tone curve and blend it in by an amount, and turns both into the
 * parameters of a filter run. Edits in the curve frame and moves of the amount slider meet in
 * onCurveChanged(), which requests a run and refreshes the buttons; makeProperty() then packs the
 * curve and the amount. The channel buttons keep the curve frame and the histogram on the same
 * channel. Opening a photo sets the controls to their defaults or to a stored step before the
 * first run is requested, and leaving clears the curve again.
 */
#include "EditorPropertyCurve.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "Curve.h"
#include "EditorCurveFrame.h"
#include "EditorToneControls.h"
#include "FilterCurveWorker.h"
#include "HistogramFrame.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kCurveKey = QStringLiteral("curve");
const QString kCurveAmountKey = QStringLiteral("amount");

CoIconButton *curveTextButton(const QString &text)
{
    auto *button = new CoIconButton;
    button->setText(text);
    return button;
}

} // namespace

EditorPropertyCurve::EditorPropertyCurve(EditorArea *area) : EditorAdjustWidget(area)
{
    mEditor = new EditorCurveFrame;
    contentLayout()->addWidget(mEditor, 0, Qt::AlignHCenter);
    contentLayout()->addLayout(EditorToneControls::createChannelRow(this, &mChannels));

    mAmount = new CoSliderBox(CoSliderBox::Integer);
    mAmount->setPrefix(tr("amount"));
    mAmount->setSliderType(CoSlider::Bar);
    mAmount->setRange(0, 50, 100);
    mAmount->setTracking(true);
    contentLayout()->addWidget(mAmount);

    auto *buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    // The history buttons call the frame directly. Their enabled state comes back through
    // curveStateChanged, so nothing here counts the steps.
    mHistory = EditorToneControls::createHistoryButtons(
        this, [this] { mEditor->undo(); }, [this] { mEditor->redo(); });
    mLoadButton = curveTextButton(tr("save/load") + QStringLiteral("..."));
    mSaveButton = curveTextButton(tr("save/title") + QStringLiteral("..."));
    buttons->addWidget(mHistory.undo, 0, 0);
    buttons->addWidget(mHistory.redo, 0, 1);
    buttons->addWidget(mLoadButton, 1, 0);
    buttons->addWidget(mSaveButton, 1, 1);
    addCustomButton(buttons);
    addStandardButtons(WithSplitCompare | WithReset);

    connect(mEditor, &EditorCurveFrame::curveChanged, this, &EditorPropertyCurve::onCurveChanged);
    connect(mEditor, &EditorCurveFrame::curveStateChanged, this, &EditorPropertyCurve::onCurveStateChanged);
    connect(mChannels, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyCurve::onChannelButtonClicked);
    connect(mAmount, &CoSliderBox::valueChanged, this, &EditorPropertyCurve::onCurveChanged);
    connect(mLoadButton, &QAbstractButton::clicked, mEditor, &EditorCurveFrame::loadCurve);
    connect(mSaveButton, &QAbstractButton::clicked, mEditor, &EditorCurveFrame::saveCurve);

    setWorker(new FilterCurveWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyCurve::~EditorPropertyCurve() = default;

// The argument is the button's id in the group, and an id without a button gives null.
QAbstractButton *EditorPropertyCurve::channelButton(int channel) const
{
    return mChannels->button(channel);
}

// The histogram frame can be null, hence the test before its alpha is set.
void EditorPropertyCurve::enter()
{
    EditorAdjustWidget::enter();
    if (HistogramFrame *histogram = histogramFrame())
        histogram->setHiddenChannelAlpha(48);
}

void EditorPropertyCurve::leave()
{
    mEditor->clear();
    resetHistogram();
    EditorAdjustWidget::leave();
}

// An edited curve at amount 0 counts as no change, so the buttons go off; the same curve at amount
// 1 turns them on. The compare and apply buttons may be null and are skipped then. The cast gives
// the list one element type.
void EditorPropertyCurve::updateState()
{
    const bool modified = mEditor->isModified() && mAmount->value() > 0;
    for (QAbstractButton *button : {compareButton(), applyButton(), static_cast<QAbstractButton *>(mSaveButton)})
        if (button)
            button->setEnabled(modified);
}

void EditorPropertyCurve::onSourceImagePrepared()
{
    {
        // Blocked so that setting the start value doesn't reach onCurveChanged() and request a run
        // before the curve is in place.
        const QSignalBlocker blocker(mAmount);
        mAmount->setValue(100);
    }
    mEditor->clear();
    resetHistogram();
    const ActionProperty stored = subModeActionProperty();
    // A stored step replaces the defaults only in sub mode and only if it holds parameters. One
    // without an amount entry is taken at 100, the full default.
    if (isSubMode() && !stored.parameters().isEmpty()) {
        const QSignalBlocker blocker(mAmount);
        mEditor->setCurve(stored.value(kCurveKey).value<Curve>());
        mAmount->setValue(stored.contains(kCurveAmountKey) ? stored.value(kCurveAmountKey).toInt() : 100);
    }
    updateState();
    // A real click, so that onChannelButtonClicked() brings the curve frame and the histogram to
    // the first channel together.
    mChannels->button(0)->click();
    requestTask();
}

void EditorPropertyCurve::onCurveChanged()
{
    requestTask();
    updateState();
}

void EditorPropertyCurve::onCurveStateChanged(int, int undoCount, int redoCount, bool canReset)
{
    EditorToneControls::showHistoryState(mHistory, resetButton(), undoCount, redoCount, canReset);
    mSaveButton->setEnabled(canReset);
}

// The channel is read from the button's own property, not from its group id. A button without that
// property would select channel 0, as an invalid variant converts to 0.
void EditorPropertyCurve::onChannelButtonClicked(QAbstractButton *button)
{
    const int channel = button->property("_channel").toInt();
    mEditor->setChannel(channel);
    EditorToneControls::showChannel(histogramFrame(), channel);
}


void EditorPropertyCurve::onResetClicked()
{
    mEditor->reset();
}

// The flag is ignored, so preview and final run get the same parameters. onSourceImagePrepared()
// reads these two keys back, so the names and the value types must stay in step there.
ActionProperty EditorPropertyCurve::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("curves/title"));
    property.set(kCurveKey, QVariant::fromValue(mEditor->curve()));
    property.set(kCurveAmountKey, mAmount->value());
    return property;
}
