/*
 * Adds grain to the photo by an amount and a scale, set with two sliders or picked from the
 * worker's presets. The sliders work in whole percents while the parameters hold the scale as a
 * factor, so values are converted on the way in and out. Loading a photo and choosing a preset
 * both go through _setValues(), which stays silent, and then start one run by hand.
 */
#include "EditorPropertyFilmGrain.h"

#include "CoSliderBox.h"
#include "FilterFilmGrainWorker.h"

#include <QVBoxLayout>

EditorPropertyFilmGrain::EditorPropertyFilmGrain(EditorArea *area)
    : EditorAdjustWidget(area)
    , mAmountBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mScaleBox(new CoSliderBox(CoSliderBox::Integer, this))
    , mWorker(new FilterFilmGrainWorker)
{
    setWorker(mWorker);
    // The bar type first: it shows the prefix inside the bar.
    mAmountBox->setSliderType(CoSlider::Bar);
    mScaleBox->setSliderType(CoSlider::Bar);
    mAmountBox->setPrefix(tr("amount"));
    mAmountBox->setRange(0, QVector<double>{50, 100, 150}, 200);
    mScaleBox->setPrefix(tr("scale"));
    mScaleBox->setRange(50, QVector<double>{75, 100, 150}, 200);
    for (CoSliderBox *box : {mAmountBox, mScaleBox}) {
        // With tracking off, a drag reports its value when it ends instead of starting a run on
        // the source for each step.
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyFilmGrain::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
    }
    CoSliderBox::adjustGroupLayout({mAmountBox, mScaleBox});
    addStandardButtons(WithSplitCompare | WithPresets);
    setMaskEnabled(true, 0);
}

EditorPropertyFilmGrain::~EditorPropertyFilmGrain() = default;

// Both sliders are blocked before either is set, so no run sees a new amount with an old scale.
// The caller has to call onSliderBoxValueChanged() afterwards or the picture stays as it was.
void EditorPropertyFilmGrain::_setValues(int amount, int scale)
{
    const QSignalBlocker amountBlocker(mAmountBox);
    const QSignalBlocker scaleBlocker(mScaleBox);
    mAmountBox->setValue(amount);
    mScaleBox->setValue(scale);
}

void EditorPropertyFilmGrain::onSourceImagePrepared()
{
    mWorker->resetPreset();
    // The worker gets the photo's size before its preset is asked for the default amount below.
    mWorker->setPresetImageSize(sourceImageSize());
    const QVariantMap stored = isSubMode() ? subModeActionProperty().parameters() : QVariantMap();
    if (!stored.isEmpty())
        _setValues(stored.value(QStringLiteral("amount")).toInt(),
                   int(stored.value(QStringLiteral("scale")).toDouble() * 100));
    else
        _setValues(mWorker->presetActionProperty().value(QStringLiteral("amount")).toInt(), 100);
    onSliderBoxValueChanged();
}

void EditorPropertyFilmGrain::onSliderBoxValueChanged()
{
    runOnSource();
}

// Scale goes out as a factor: 150 on the slider becomes 1.5. The divisor is a floating-point
// number so that the fraction is kept. The amount stays in percent.
ActionProperty EditorPropertyFilmGrain::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/filmgrain"));
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("scale"), mScaleBox->value() / 100.0);
    return property;
}

void EditorPropertyFilmGrain::showPresetMenu()
{
    // The first callback tells whether a preset equals the current slider values, with its scale
    // factor brought to percent before the comparison. The second one applies a chosen preset.
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &p) {
            return p.value(QStringLiteral("amount")).toInt() == int(mAmountBox->value()) &&
                   int(p.value(QStringLiteral("scale")).toDouble() * 100) == int(mScaleBox->value());
        },
        [this](const QVariantMap &p) {
            _setValues(p.value(QStringLiteral("amount")).toInt(),
                       int(p.value(QStringLiteral("scale")).toDouble() * 100));
            onSliderBoxValueChanged();
        });
}
