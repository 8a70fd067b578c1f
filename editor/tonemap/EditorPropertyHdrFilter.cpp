/*
 * Starts the worker and settles what each outcome does to the controls. An image commits them to
 * the state holder, a cancelled run (result 1) reverts them, and a missing image leaves them
 * alone. The preset menu sets two boxes and starts a run.
 */
#include "EditorPropertyHdrFilter.h"

#include "CoSliderBox.h"
#include "WidgetStateHolder.h"

#include <cmath>

EditorPropertyHdrFilter::EditorPropertyHdrFilter(EditorArea *area)
    : EditorAdjustWidget(area)
    , mStateHolder(new WidgetStateHolder(this))
{
}

void EditorPropertyHdrFilter::setPresetBoxes(CoSliderBox *amount, CoSliderBox *radius)
{
    mPresetAmount = amount;
    mPresetRadius = radius;
}

void EditorPropertyHdrFilter::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    if (preview)
        setWaitingCancelable(true);
    startWorker(worker(), image, property, preview ? 1 : 0);
}

void EditorPropertyHdrFilter::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    if (filterResult == 1) {
        // With nothing committed there is no finished preview to return to, so the panel is
        // hidden.
        if (mStateHolder->commitCount() == 0)
            hidePropertyWidget();
        mStateHolder->revert();
        onControlsReverted();
        // A task has to be ended on the early returns too.
        if (isTaskRun(property))
            taskFinished();
        return;
    }
    if (image.isNull()) {
        // The last preview stays.
        showToast(tr("editor/previewfailed"));
        if (isTaskRun(property))
            taskFinished();
        return;
    }
    // Reached only with an image, so cancelled and failed runs never become the state to revert
    // to.
    mStateHolder->commit();
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyHdrFilter::showPresetMenu()
{
    if (!mPresetAmount || !mPresetRadius)
        return;
    openPresetMenu(
        worker(),
        [this](const QVariantMap &p) {
            // Fractions are dropped before comparing, so 50.7 matches a preset of 50.
            return p.value(QStringLiteral("amount")).toInt() == int(std::trunc(mPresetAmount->value()))
                   && p.value(QStringLiteral("radius")).toInt() == int(std::trunc(mPresetRadius->value()));
        },
        [this](const QVariantMap &p) {
            // Blocked so that the two changes lead to the single run below.
            for (CoSliderBox *box : {mPresetAmount, mPresetRadius})
                box->blockSignals(true);
            mPresetAmount->setValue(p.value(QStringLiteral("amount")).toInt());
            mPresetRadius->setValue(p.value(QStringLiteral("radius")).toInt());
            for (CoSliderBox *box : {mPresetAmount, mPresetRadius})
                box->blockSignals(false);
            runOnSource();
        });
}
