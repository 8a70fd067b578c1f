/*
 * The amount slider and the picked centre become the filter's parameters, while EditorEffectWidget
 * does the running and previewing. After the base class has handled a changed value or a finished
 * run, the Apply rule is put in force again.
 */
#include "EditorPropertyFisheye.h"

#include "CoSliderBox.h"
#include "EditorPointSelectFrame.h"
#include "FilterFisheyeWorker.h"

#include <QAbstractButton>

EditorPropertyFisheye::EditorPropertyFisheye(EditorArea *area)
    : EditorEffectWidget(area, "filter/fisheye", true, new FilterFisheyeWorker)
    , mAmount(addSliderBox("amount", -100, 100, 50, 0))
{
    addPointSelectFrame();
    finishControls();
}

void EditorPropertyFisheye::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("type"), QStringLiteral("fisheye"));
    property.set(QStringLiteral("amount"), mAmount->value());
    property.set(QStringLiteral("pointparameters"), pointSelectFrame()->parameters());
}

void EditorPropertyFisheye::enableApply()
{
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(mAmount->value() != 0);
}

void EditorPropertyFisheye::onValueChanged()
{
    // The base handler goes first so that enableApply() has the last word on the button; in the
    // opposite order, anything the base does to Apply would stand.
    EditorEffectWidget::onValueChanged();
    enableApply();
}

void EditorPropertyFisheye::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    EditorEffectWidget::onFilterFinished(image, property, filterResult);
    enableApply();
}
