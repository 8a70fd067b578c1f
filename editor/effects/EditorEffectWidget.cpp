#include "EditorEffectWidget.h"

#include "CoSliderBox.h"
#include "EditorPointSelectFrame.h"

#include <QCoreApplication>
#include <QVBoxLayout>

EditorEffectWidget::EditorEffectWidget(EditorArea *area, const char *titleKey, bool downscaled, FilterWorker *worker)
    : EditorAdjustWidget(area)
    , mTitleKey(titleKey)
    , mDownscaled(downscaled)
{
    setScaledSource(downscaled);
    setWorker(worker);
}

CoSliderBox *EditorEffectWidget::addSliderBox(const char *labelKey, double min, double max, double defaultValue,
                                              double stop, bool decimal)
{
    auto *box = new CoSliderBox(decimal ? CoSliderBox::Decimal : CoSliderBox::Integer, this);
    if (decimal)
        box->setDecimals(2);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QCoreApplication::translate(metaObject()->className(), labelKey));
    if (stop > min)
        box->setRange(min, stop, max);
    else
        box->setRange(min, max);
    box->setDefaultValue(defaultValue);
    box->setValue(defaultValue);
    box->setTracking(false);
    connect(box, &CoSliderBox::valueChanged, this, &EditorEffectWidget::onValueChanged);
    contentLayout()->addWidget(box);
    mSliderBoxes.append(box);
    return box;
}

EditorPointSelectFrame *EditorEffectWidget::addPointSelectFrame()
{
    mPointSelect = new EditorPointSelectFrame(this);
    mPointSelect->setMode(EditorPointSelectItem::PointCenter);
    connect(mPointSelect, &EditorPointSelectFrame::changed, this, &EditorEffectWidget::onValueChanged);
    contentLayout()->addWidget(mPointSelect);
    return mPointSelect;
}

void EditorEffectWidget::finishControls()
{
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
}

void EditorEffectWidget::onSourceImagePrepared()
{
    // Quietly: the first run follows once all controls are back.
    for (CoSliderBox *box : qAsConst(mSliderBoxes)) {
        const QSignalBlocker blocker(box);
        box->setValue(box->defaultValue());
    }
    restoreDefaults();
    if (mPointSelect)
        mPointSelect->setOriginalImage(sourceImage());
    else
        onValueChanged();
}

void EditorEffectWidget::onValueChanged()
{
    // The picker also reports while the panel is closed (its reset, a resize).
    if (!isActive() || sourceImage().isNull())
        return;
    runOnSource();
}

ActionProperty EditorEffectWidget::makeProperty(bool full)
{
    ActionProperty property;
    property.setActionName(QCoreApplication::translate(metaObject()->className(), mTitleKey));
    fillProperty(property, full);
    return property;
}

void EditorEffectWidget::onApplyClicked()
{
    finishPropertyWidget(mDownscaled ? QImage() : currentImage());
}

void EditorEffectWidget::leave()
{
    if (mPointSelect)
        mPointSelect->reset();
    EditorAdjustWidget::leave();
}
