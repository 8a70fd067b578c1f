/*
 * Runs a panel's filter worker and holds its latest result: onFilterStarted hands the worker to
 * the filter processor, onFilterFinished stores the returned image and shows it as the preview,
 * and the apply button passes that stored image on. setWorker has to come before the default
 * onFilterStarted runs, because mWorker is null until then.
 */
#include "EditorAdjustWidget.h"

#include "CoFix.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

EditorAdjustWidget::EditorAdjustWidget(EditorArea *area)
    : EditorPropertyWidget(area)
{
}

void EditorAdjustWidget::leave()
{
    // Cleared first, so currentImage() already returns a null image while the base class leaves.
    mResultImage = QImage();
    EditorPropertyWidget::leave();
}

void EditorAdjustWidget::addStandardButtons(bool withPresets)
{
    addCompareButton(CompareSplit);
    if (withPresets)
        addPresetButton();
    addCancelButton();
    addApplyButton();
    for (QAbstractButton *button : {presetButton(), cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorAdjustWidget::onStandardButtonClicked);
}

void EditorAdjustWidget::setWorker(FilterWorker *worker)
{
    mWorker = worker;
    adoptWorker(worker);
}

void EditorAdjustWidget::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    startWorker(mWorker, image, property, 0);
}

void EditorAdjustWidget::startWorker(FilterWorker *worker, const QImage &image, const ActionProperty &property,
                                     int options)
{
    filterProcessor()->processImage(worker, image, property, options, 0, 100);
}

void EditorAdjustWidget::setResultImage(const QImage &image)
{
    mResultImage = image;
    setPreviewImage(image);
}

void EditorAdjustWidget::onFilterFinished(const QImage &image, ActionProperty &, int)
{
    setResultImage(image);
}

void EditorAdjustWidget::onStandardButtonClicked()
{
    QObject *button = sender();
    // The extra null test keeps a null sender from matching a button that does not exist.
    if (button == presetButton() && button)
        showPresetMenu();
    else if (button == cancelButton() && button)
        hidePropertyWidget();
    else if (button == applyButton() && button)
        finishPropertyWidget(mResultImage);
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
        // The lambda holds copies of chosen and parameters, since both go out of scope long before
        // a click.
        connect(action, &QAction::triggered, this, [chosen, parameters] { chosen(parameters); });
        menu->addAction(action);
    }
    // Deferred deletion keeps the menu and its entries alive while the click that closes it is
    // still being handled.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    connect(menu, &QObject::destroyed, this, [this, menu] {
        // A newer menu may already be stored when an older one dies, so only a matching pointer is
        // cleared.
        if (mPresetMenu == menu)
            mPresetMenu = nullptr;
    });
    // Half the width difference centres the menu: a button 40 wide and a menu 100 wide give x =
    // -30.
    const QPoint at((button->width() - menu->sizeHint().width()) / 2, button->height());
    menu->popup(button->mapToGlobal(at));
}
