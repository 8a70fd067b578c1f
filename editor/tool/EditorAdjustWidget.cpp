/*
 * Drives a panel that previews a filter on a photo and hands the result over on apply. A parameter
 * change goes through updateState() and may request a task, whose run sends the source to the
 * worker through the filter processor. A good result comes back in onFilterFinished() and is kept
 * in mResultImage, which the preview, currentImage() and apply share. At the neutral setting the
 * source itself takes that place. The standard buttons reach their handlers through one slot,
 * which ignores clicks while a task runs.
 */
#include "EditorAdjustWidget.h"

#include "CoFix.h"
#include "EditorToolContext.h"
#include "EditorObjectLayer.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

EditorAdjustWidget::EditorAdjustWidget(EditorArea *area)
    : EditorPropertyWidget(area)
{
}

void EditorAdjustWidget::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(mScaledSource, QSize(-1, -1));
}

void EditorAdjustWidget::leave()
{
    // From here until the next setResultImage(), currentImage() answers a null image.
    mResultImage = QImage();
    EditorPropertyWidget::leave();
}

void EditorAdjustWidget::addStandardButtons(int buttons, const QString &applyText)
{
    // Split wins when both compare flags are set: 0x3 adds one button, CompareSplit.
    if (buttons & WithSplitCompare)
        addCompareButton(CompareSplit);
    else if (buttons & WithCompare)
        addCompareButton(CompareNormal);
    if (buttons & WithReset)
        addResetButton();
    if (buttons & WithPresets)
        addPresetButton();
    addCancelButton();
    addApplyButton(applyText);
    // Buttons that were not asked for can be null here. Compare is left out, so its clicks never
    // reach the shared slot.
    for (QAbstractButton *button : {resetButton(), presetButton(), cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorAdjustWidget::onStandardButtonClicked);
}

void EditorAdjustWidget::onStandardButtonClicked()
{
    // A task's result is still to come.
    if (isTaskRunning())
        return;
    // sender() is null when the slot is called directly. Without the check below, it would match a
    // preset button that is null too and open the menu.
    QObject *button = sender();
    if (!button)
        return;
    if (button == presetButton())
        showPresetMenu();
    else if (button == resetButton())
        onResetClicked();
    else if (button == cancelButton())
        hidePropertyWidget();
    else if (button == applyButton())
        onApplyClicked();
}

void EditorAdjustWidget::onResetClicked()
{
    // The parameters must be reset before updateState() reads isModified(). Unlike
    // parametersChanged(), the task is requested even when the panel is back at neutral.
    clear();
    updateState();
    showParameters();
    requestTask();
}

void EditorAdjustWidget::parametersChanged()
{
    if (updateState())
        requestTask();
}

bool EditorAdjustWidget::updateState()
{
    return showModified(isModified());
}

void EditorAdjustWidget::clear()
{
    resetParameters();
    resetHistogram();
}

void EditorAdjustWidget::onApplyClicked()
{
    finishPropertyWidget(mResultImage);
}

void EditorAdjustWidget::setWorker(FilterWorker *worker)
{
    mWorker = worker;
    adoptWorker(worker);
}

// Option 2 needs a preview that belongs to no task. A task's run gets 0, because a replaced
// request reports nothing and taskFinished() would then not be reached from onFilterFinished().
void EditorAdjustWidget::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    // A newer preview may replace one still waiting in the queue: only the last one is shown.
    startWorker(mWorker, image, property, mPreviewsReplaceable && preview && !isTaskRun(property) ? 2 : 0);
}

void EditorAdjustWidget::startWorker(FilterWorker *worker, const QImage &image, const ActionProperty &property,
                                     int options)
{
    filterProcessor()->processImage(worker, image, property, options, 0, 100);
}

void EditorAdjustWidget::runOnSource()
{
    runFilter(sourceImage(), makeProperty(false));
}

void EditorAdjustWidget::taskRequested()
{
    const QImage source = sourceImage();
    if (mWorker && !source.isNull())
        ImageUtil::prepareImage(mWorker->resultSize(source.size()), QImage::Format_ARGB32_Premultiplied);
}

void EditorAdjustWidget::setResultImage(const QImage &image)
{
    mResultImage = image;
    setPreviewImage(image);
}

void EditorAdjustWidget::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // A failed run keeps the last preview; without one, apply runs again on the photo.
    if (!image.isNull() && filterResult == 0)
        setResultImage(image);
    // This also runs after a failure; otherwise the task would stay open and the standard buttons
    // would keep ignoring clicks.
    if (isTaskRun(property))
        taskFinished();
}

bool EditorAdjustWidget::showModified(bool modified)
{
    // When modified, the previous preview stays until a new result arrives.
    if (!modified)
        setResultImage(sourceImage());
    setActionButtonsEnabled(modified);
    return modified;
}

void EditorAdjustWidget::setActionButtonsEnabled(bool enabled)
{
    for (QAbstractButton *button : {compareButton(), resetButton(), applyButton()})
        if (button)
            button->setEnabled(enabled);
}

bool EditorAdjustWidget::finishReplacing(const QImage &image, int filterResult, const QString &failedText,
                                         const std::function<void(EditorObjectLayer *)> &moveObjects)
{
    if (image.isNull() || filterResult != 0) {
        showToast(failedText);
        return false;
    }
    // Objects move only once the result is known to be good, and saveState() follows so that it
    // records their new places.
    if (EditorObjectLayer *objects = toolContext()->objectControlItem()) {
        moveObjects(objects);
        objects->saveState();
    }
    invalidateShadow();
    finishPropertyWidget(image);
    return true;
}

void EditorAdjustWidget::openPresetMenu(const FilterWorker *worker,
                                        const std::function<bool(const QVariantMap &)> &isCurrent,
                                        const std::function<void(const QVariantMap &)> &chosen)
{
    QAbstractButton *button = presetButton();
    if (!worker || !button)
        return;
    CoFix::fixHover(button);
    auto *menu = new QMenu(this);
    mPresetMenu = menu;
    const QList<QAction *> actions = worker->createPresetQActionList(menu, QString(), QString(), 0);
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            menu->addAction(action);
            continue;
        }
        const QVariantMap parameters = FilterWorker::presetActionPropertyFromQAction(action).parameters();
        action->setCheckable(true);
        action->setChecked(isCurrent(parameters));
        // The lambda copies chosen and parameters, because popup() returns at once and the
        // references would be gone when an entry is triggered.
        connect(action, &QAction::triggered, this, [chosen, parameters] { chosen(parameters); });
        menu->addAction(action);
    }
    // Deletion is deferred since the menu is still in use while it emits this signal.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    connect(menu, &QObject::destroyed, this, [this, menu] {
        // A newer menu may have opened before the old one is destroyed, and its pointer must
        // survive.
        if (mPresetMenu == menu)
            mPresetMenu = nullptr;
    });
    // A button 40 wide with a menu 200 wide gives x = -80, so the menu starts 80 left of the
    // button.
    const QPoint at((button->width() - menu->sizeHint().width()) / 2, button->height());
    menu->popup(button->mapToGlobal(at));
}
