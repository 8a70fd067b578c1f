/*
 * Both sliders, the preset menu and the preparation of a photo lead to onSliderBoxValueChanged(),
 * which starts a run on the source, and makeProperty() turns the slider positions into the
 * filter's parameters. The threshold box holds a number on the slider's scale, while presets and
 * parameters use the filter's scale, so AutoStretchScale converts on the way in and on the way
 * out. Code that moves a slider itself blocks its signals and then asks for one run.
 */
#include "EditorPropertyLocalLevelEnhancement.h"

#include "CoSliderBox.h"
#include "EditorPropertyAutoStretch.h"
#include "FilterLocalLevelEnhancementWorker.h"

#include <QVBoxLayout>

EditorPropertyLocalLevelEnhancement::EditorPropertyLocalLevelEnhancement(EditorArea *area)
    : EditorAdjustWidget(area)
    , mThresholdBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mRadiusBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mWorker(new FilterLocalLevelEnhancementWorker)
{
    setWorker(mWorker);
    mThresholdBox->setPrefix(tr("threshold"));
    mThresholdBox->setRange(10, 50, 100);
    mRadiusBox->setPrefix(tr("radius"));
    mRadiusBox->setRange(10, 200);
    for (CoSliderBox *box : {mThresholdBox, mRadiusBox}) {
        box->setSliderType(CoSlider::Bar);
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLocalLevelEnhancement::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
    }
    CoSliderBox::adjustGroupLayout({mThresholdBox, mRadiusBox});
    addStandardButtons(WithSplitCompare | WithPresets);
    setMaskEnabled(true, 0);
}

void EditorPropertyLocalLevelEnhancement::_setThreshold(const QVariant &threshold)
{
    // The earlier blocking state is put back instead of plain false, so a block set by a caller
    // survives. Callers start the run themselves.
    const bool blocked = mThresholdBox->blockSignals(true);
    mThresholdBox->setValue(AutoStretchScale::sliderFromThreshold(threshold.toFloat()));
    mThresholdBox->blockSignals(blocked);
}

void EditorPropertyLocalLevelEnhancement::onSourceImagePrepared()
{
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    // The threshold starts from the worker's preset, read after the reset and the new image size;
    // the radius starts at its minimum.
    _setThreshold(mWorker->presetActionProperty().parameters().value(QStringLiteral("threshold")));
    const bool blocked = mRadiusBox->blockSignals(true);
    mRadiusBox->setValue(10);
    mRadiusBox->blockSignals(blocked);
    onSliderBoxValueChanged();
}

void EditorPropertyLocalLevelEnhancement::onSliderBoxValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyLocalLevelEnhancement::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/locallevelenhancement"));
    property.set(QStringLiteral("threshold"), AutoStretchScale::thresholdFromSlider(mThresholdBox->value()));
    property.set(QStringLiteral("radius"), mRadiusBox->value());
    return property;
}

void EditorPropertyLocalLevelEnhancement::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &p) {
            // Compared as slider integers, so differences smaller than one slider step do not hide
            // the match. The radius is not considered.
            return AutoStretchScale::sliderFromThreshold(p.value(QStringLiteral("threshold")).toFloat())
                   == int(mThresholdBox->value());
        },
        [this](const QVariantMap &p) {
            _setThreshold(p.value(QStringLiteral("threshold")));
            onSliderBoxValueChanged();
        });
}
