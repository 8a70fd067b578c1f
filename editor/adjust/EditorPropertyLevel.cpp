#include "EditorPropertyLevel.h"

#include "CoIconButton.h"
#include "EditorLevelFrame.h"
#include "EditorToneControls.h"
#include "FilterHistogramWorker.h"
#include "FilterLevelWorker.h"
#include "HistogramFrame.h"
#include "Level.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kLevelKey = QStringLiteral("level");
// The tool's own request that counts the photo's histogram.
const QString kLevelHistogramAction = QStringLiteral("Histogram");

} // namespace

EditorPropertyLevel::EditorPropertyLevel(EditorArea *area) : EditorAdjustWidget(area)
{
    mEditor = new EditorLevelFrame;
    contentLayout()->addWidget(mEditor, 0, Qt::AlignHCenter);
    contentLayout()->addLayout(EditorToneControls::createChannelRow(this, &mChannels));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    mHistory = EditorToneControls::createHistoryButtons(
        this, [this] { mEditor->undo(); }, [this] { mEditor->redo(); });
    buttons->addWidget(mHistory.undo);
    buttons->addWidget(mHistory.redo);
    addCustomButton(buttons);
    addStandardButtons(WithSplitCompare | WithReset);

    connect(mEditor, &EditorLevelFrame::levelChanged, this, &EditorPropertyLevel::onLevelChanged);
    connect(mEditor, &EditorLevelFrame::levelStateChanged, this, &EditorPropertyLevel::onLevelStateChanged);
    connect(mChannels, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyLevel::onChannelButtonClicked);

    mLevelWorker = new FilterLevelWorker;
    mHistogramWorker = new FilterHistogramWorker;
    adoptWorker(mLevelWorker);
    adoptWorker(mHistogramWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyLevel::~EditorPropertyLevel() = default;

QAbstractButton *EditorPropertyLevel::channelButton(int channel) const
{
    return mChannels->button(channel);
}

void EditorPropertyLevel::leave()
{
    clear();
    EditorAdjustWidget::leave();
}

void EditorPropertyLevel::clear()
{
    mEditor->clear();
    mHistogramNeeded = true;
}

void EditorPropertyLevel::updateState()
{
    const bool modified = mEditor->isModified();
    for (QAbstractButton *button : {compareButton(), applyButton()})
        if (button)
            button->setEnabled(modified);
}

void EditorPropertyLevel::onSourceImagePrepared()
{
    clear();
    // No result yet: an apply before the first levels run computes one at full size.
    setResultImage(QImage());
    setPreviewImage(sourceImage());
    const ActionProperty stored = subModeActionProperty();
    if (isSubMode() && !stored.parameters().isEmpty())
        mEditor->setLevel(stored.value(kLevelKey).value<Level>());
    updateState();
    mChannels->button(0)->click();
    requestTask();
}

void EditorPropertyLevel::runTask()
{
    if (mHistogramNeeded) {
        runFilter(sourceImage(), ActionProperty(kLevelHistogramAction,
                                                {{QStringLiteral("histogram"),
                                                  QVariant::fromValue(static_cast<void *>(&mHistogram))}}));
        return;
    }
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyLevel::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    startWorker(property.action() == kLevelHistogramAction ? static_cast<FilterWorker *>(mHistogramWorker)
                                                           : static_cast<FilterWorker *>(mLevelWorker),
                image, property, 0);
}

void EditorPropertyLevel::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    if (property.action() != kLevelHistogramAction) {
        EditorAdjustWidget::onFilterFinished(image, property, filterResult);
        return;
    }
    const bool task = isTaskRun(property);
    mEditor->histogramFrame()->setHistogram(mHistogram, true);
    mHistogramNeeded = false;
    // The count is the tool's own step, not a result of the tool: the last finished
    // action, which a sub panel hands back on apply, is the levels action; the
    // result stays empty, so that an apply before the first levels run computes it.
    property = makeProperty(false);
    if (task)
        taskFinished();
    requestTask();
}

void EditorPropertyLevel::onLevelChanged()
{
    requestTask();
    updateState();
}

void EditorPropertyLevel::onLevelStateChanged(int, int undoCount, int redoCount, bool canReset)
{
    EditorToneControls::showHistoryState(mHistory, resetButton(), undoCount, redoCount, canReset);
}

void EditorPropertyLevel::onChannelButtonClicked(QAbstractButton *button)
{
    const int channel = button->property("_channel").toInt();
    mEditor->setChannel(channel);
    EditorToneControls::showChannel(mEditor->histogramFrame(), channel);
}


void EditorPropertyLevel::onResetClicked()
{
    mEditor->reset();
}

ActionProperty EditorPropertyLevel::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("levels/title"));
    property.set(kLevelKey, QVariant::fromValue(mEditor->level()));
    return property;
}
