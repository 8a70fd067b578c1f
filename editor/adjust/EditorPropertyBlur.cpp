/*
 * Lets one of several blur methods run with its own radius box and its own worker. The position in
 * kModes is also the radio button's id, the index into mBoxes and mWorkers, and the "index"
 * parameter that onFilterStarted uses to pick the worker. A click goes through
 * onModeButtonClicked, which shows the matching box and starts a run. Finished runs commit the
 * control state to mStateHolder, and a cancelled one reverts to it, so that buttons, box and
 * mIndex agree with the last result.
 */
#include "EditorPropertyBlur.h"

#include "CoSliderBox.h"
#include "FilterBlurWorker.h"
#include "FilterWorkerRegistry.h"
#include "WidgetStateHolder.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Mode
{
    const char *label;
    CoSliderBox::Format format;
    double min, stop, max;
    const char *worker;
    // The denoise worker's method; 0: none.
    int type;
};

// Changing the order of the rows also changes which method an "index" in an existing property
// selects.
const Mode kModes[EditorPropertyBlur::kModeCount] = {
    {"filter/blur", CoSliderBox::Decimal, 0.1, 10, 300, "FilterBlurWorker", 0},
    {"filter/boxblur", CoSliderBox::Integer, 1, 10, 100, "FilterBoxblurWorker", 0},
    {"filter/lensblur", CoSliderBox::Integer, 1, 10, 50, "FilterLensblurWorker", 0},
    {"filter/median", CoSliderBox::Integer, 1, 5, 20, "FilterDenoiseWorker", 6},
    {"filter/bilateral", CoSliderBox::Integer, 5, 50, 300, "FilterDenoiseWorker", 1},
    {"filter/fbf", CoSliderBox::Integer, 5, 50, 255, "FilterDenoiseWorker", 8},
};

// The fast bilateral mode is built but never offered.
constexpr int kHiddenMode = 5;

} // namespace

EditorPropertyBlur::EditorPropertyBlur(EditorArea *area)
    : EditorAdjustWidget(area)
    , mStateHolder(new WidgetStateHolder(this))
    , mModeGroup(new QButtonGroup(this))
{
    contentLayout()->addWidget(new QLabel(tr("type"), this));
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(11, 0, 0, 0);
    buttons->setSpacing(0);
    for (int i = 0; i < kModeCount; ++i) {
        const Mode &mode = kModes[i];
        // A type of 0 is passed as an invalid QVariant, so the worker is created without a method
        // argument.
        FilterWorker *worker =
            FilterWorkerRegistry::create(QString::fromLatin1(mode.worker), mode.type ? QVariant(mode.type) : QVariant());
        adoptWorker(worker);
        // A null worker is appended too; leaving it out would shift the later workers away from
        // their buttons and boxes.
        mWorkers << worker;
        auto *button = new QRadioButton(tr(mode.label), this);
        button->setCheckable(true);
        mModeGroup->addButton(button, i);
        mStateHolder->addRadioButton(button);
        buttons->addWidget(button);
        // The button exists even for a mode that cannot be used, which keeps the ids equal to the
        // table positions.
        button->setVisible(worker && i != kHiddenMode);
    }
    contentLayout()->addLayout(buttons);
    for (const Mode &mode : kModes) {
        auto *box = new CoSliderBox(mode.format, this);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(tr("radius") + QStringLiteral(" (px)"));
        box->setRange(mode.min, mode.stop, mode.max);
        if (mode.format == CoSliderBox::Decimal)
            box->setDecimals(1);
        box->setTracking(false);
        // The boxes start hidden; _showMode reveals the one that belongs to the chosen mode.
        box->setVisible(false);
        mStateHolder->addSliderBox(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBlur::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
        mBoxes << box;
    }
    connect(mModeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyBlur::onModeButtonClicked);
    addStandardButtons(WithSplitCompare | WithPresets);
    setMaskEnabled(true, 0);
}

QRadioButton *EditorPropertyBlur::modeButton(int index) const
{
    return static_cast<QRadioButton *>(mModeGroup->button(index));
}

void EditorPropertyBlur::onSourceImagePrepared()
{
    for (int i = 0; i < kModeCount; ++i) {
        CoSliderBox *box = mBoxes.at(i);
        // Loading the start radii must not start a run for each box; the click at the end starts
        // one for the first mode.
        box->blockSignals(true);
        if (FilterWorker *worker = mWorkers.at(i)) {
            worker->resetPreset();
            worker->setPresetImageSize(sourceImageSize());
            box->setValue(worker->presetActionProperty().parameters().value(QStringLiteral("radius")).toFloat());
        }
        box->blockSignals(false);
        box->setVisible(false);
    }
    mStateHolder->reset();
    // With mIndex still at 0 the click below would be taken for a repeat in onModeButtonClicked
    // and return without a run.
    mIndex = -1;
    modeButton(0)->click();
}

void EditorPropertyBlur::onModeButtonClicked(int index)
{
    // A radio button reports a click even when it is already checked; the same result need not be
    // computed again.
    if (index == mIndex)
        return;
    _showMode(index);
    onSliderBoxValueChanged();
}

// Switches the visible box and mIndex together and starts no run, so it also serves after a
// revert.
void EditorPropertyBlur::_showMode(int index)
{
    for (int i = 0; i < kModeCount; ++i)
        mBoxes.at(i)->setVisible(i == index);
    mIndex = index;
}

void EditorPropertyBlur::onSliderBoxValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyBlur::makeProperty(bool)
{
    // The index is -1 while the panel is being prepared; the bound turns that into the first mode.
    const int index = qBound(0, mIndex, kModeCount - 1);
    ActionProperty property;
    property.setActionName(modeButton(index)->text());
    property.set(QStringLiteral("index"), index);
    // The radius goes out under two keys, "radius" as a float and "amount" as the box delivers it.
    property.set(QStringLiteral("radius"), float(mBoxes.at(index)->value()));
    property.set(QStringLiteral("amount"), mBoxes.at(index)->value());
    if (kModes[index].type)
        property.set(QStringLiteral("type"), kModes[index].type);
    return property;
}

void EditorPropertyBlur::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    int index = property.parameters().value(QStringLiteral("index"), 0).toInt();
    // A replay whose method is not at hand here runs the plain blur.
    if (index < 0 || index >= kModeCount || !mWorkers.at(index))
        index = 0;
    if (preview)
        setWaitingCancelable(true);
    // The worker comes from the property's index, not from mIndex, so the property alone
    // determines the method.
    startWorker(mWorkers.at(index), image, property, preview ? 1 : 0);
}

void EditorPropertyBlur::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // A result of 1 is the cancelled case; any other result makes the current controls the state
    // to return to.
    if (filterResult != 1) {
        mStateHolder->commit();
        EditorAdjustWidget::onFilterFinished(image, property, filterResult);
        return;
    }
    // Nothing has been committed yet, so there is no finished preview to go back to.
    if (mStateHolder->commitCount() == 0)
        hidePropertyWidget();
    mStateHolder->revert();
    // The revert may have changed the checked button, so the box and mIndex are taken from the
    // group again. Using _showMode avoids starting another run.
    const int checked = mModeGroup->checkedId();
    _showMode(checked >= 0 ? checked : 0);
}

void EditorPropertyBlur::showPresetMenu()
{
    const int index = qBound(0, mIndex, kModeCount - 1);
    CoSliderBox *box = mBoxes.at(index);
    // Radii are compared to one decimal. The small addition absorbs float error: 2.3 stored as a
    // float gives about 22.9999995 after the multiplication, which would truncate to 22, but with
    // 0.0001 added it gives 23.
    const auto tenths = [](double v) { return int(std::trunc(v * 10.0 + 1e-4)); };
    openPresetMenu(
        mWorkers.at(index),
        [box, tenths](const QVariantMap &p) {
            return tenths(p.value(QStringLiteral("radius")).toDouble()) == tenths(box->value());
        },
        [this, box](const QVariantMap &p) {
            box->blockSignals(true);
            box->setValue(p.value(QStringLiteral("radius")).toFloat());
            box->blockSignals(false);
            onSliderBoxValueChanged();
        });
}
