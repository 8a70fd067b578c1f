#include "EditorPropertyHistogramEqualization.h"

#include "CoSliderBox.h"
#include "FilterHistogramEqualizationWorker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

EditorPropertyHistogramEqualization::EditorPropertyHistogramEqualization(EditorArea *area)
    : EditorAdjustWidget(area)
    , mAmountBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mRadiusBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mTypeGroup(new QButtonGroup(this))
    , mWorker(new FilterHistogramEqualizationWorker)
{
    setWorker(mWorker);
    setScaledSource(true);
    auto *types = new QHBoxLayout;
    types->setContentsMargins(0, 0, 0, 0);
    const char *const names[] = {"A", "B"};
    for (int id = 0; id < 2; ++id) {
        auto *button = new QRadioButton(QString::fromLatin1(names[id]), this);
        button->hide();
        mTypeGroup->addButton(button, id);
        types->addWidget(button);
    }
    mTypeGroup->button(1)->setChecked(true);
    connect(mTypeGroup, &QButtonGroup::idClicked, this,
            &EditorPropertyHistogramEqualization::onTypeButtonClicked);
    contentLayout()->addLayout(types);

    mAmountBox->setPrefix(tr("amount"));
    mAmountBox->setRange(0, 20, 100);
    mRadiusBox->setPrefix(tr("radius"));
    mRadiusBox->setRange(10, 100);
    for (CoSliderBox *box : {mAmountBox, mRadiusBox}) {
        box->setSliderType(CoSlider::Bar);
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHistogramEqualization::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
    }
    CoSliderBox::adjustGroupLayout({mAmountBox, mRadiusBox});
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
}

void EditorPropertyHistogramEqualization::onSourceImagePrepared()
{
    const QSignalBlocker amount(mAmountBox);
    const QSignalBlocker radius(mRadiusBox);
    const QSignalBlocker types(mTypeGroup);
    mAmountBox->setValue(5);
    mRadiusBox->setValue(50);
    mTypeGroup->button(0)->setChecked(true);
    runOnSource();
}

void EditorPropertyHistogramEqualization::onSliderBoxValueChanged()
{
    runOnSource();
}

void EditorPropertyHistogramEqualization::onTypeButtonClicked(int)
{
    onSliderBoxValueChanged();
}

ActionProperty EditorPropertyHistogramEqualization::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/hdr"));
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("radius"), mRadiusBox->value());
    property.set(QStringLiteral("type"), mTypeGroup->checkedId());
    return property;
}

void EditorPropertyHistogramEqualization::onFilterFinished(const QImage &image, ActionProperty &property,
                                                           int filterResult)
{
    if (!image.isNull() && filterResult == 0) {
        EditorAdjustWidget::onFilterFinished(image, property, filterResult);
        return;
    }
    showToast(tr("editor/previewfailed"));
    if (isTaskRun(property))
        taskFinished();
}
