#include "EditorPropertySharpen.h"

#include "CoSliderBox.h"
#include "FilterSharpenWorker.h"

#include <QVBoxLayout>

#include <cmath>

EditorPropertySharpen::EditorPropertySharpen(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new FilterSharpenWorker)
{
    setWorker(mWorker);
    setPreviewsReplaceable(true);
    struct Spec
    {
        QString prefix;
        CoSliderBox::Format format;
        double min, stop, max;
    };
    const Spec specs[] = {
        {tr("radius") + QStringLiteral(" (px)"), CoSliderBox::Decimal, 0.1, 8, 100},
        {tr("threshold"), CoSliderBox::Integer, 0, -1, 128},
        {tr("amount") + QStringLiteral(" (%)"), CoSliderBox::Integer, 10, -1, 200},
    };
    for (const Spec &s : specs) {
        auto *box = new CoSliderBox(s.format, this);
        box->setSliderType(CoSlider::Bar);
        box->setPrefix(s.prefix);
        if (s.stop > s.min)
            box->setRange(s.min, s.stop, s.max);
        else
            box->setRange(s.min, s.max);
        if (s.format == CoSliderBox::Decimal)
            box->setDecimals(1);
        box->setTracking(false);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySharpen::onSliderBoxValueChanged);
        contentLayout()->addWidget(box);
        mBoxes << box;
    }
    CoSliderBox::adjustGroupLayout(mBoxes);
    addStandardButtons(WithSplitCompare | WithPresets);
    setMaskEnabled(true, 0);
}

void EditorPropertySharpen::onSourceImagePrepared()
{
    mWorker->resetPreset();
    mWorker->setPresetImageSize(sourceImageSize());
    ActionProperty start = isSubMode() ? subModeActionProperty() : ActionProperty();
    if (start.parameters().isEmpty())
        start = mWorker->presetActionProperty();
    _setValues(start.parameters());
    onSliderBoxValueChanged();
}

void EditorPropertySharpen::_setValues(const QVariantMap &parameters)
{
    for (CoSliderBox *box : mBoxes)
        box->blockSignals(true);
    radiusBox()->setValue(parameters.value(QStringLiteral("radius")).toFloat());
    thresholdBox()->setValue(parameters.value(QStringLiteral("threshold")).toInt());
    amountBox()->setValue(parameters.value(QStringLiteral("amount")).toInt());
    for (CoSliderBox *box : mBoxes)
        box->blockSignals(false);
}

void EditorPropertySharpen::onSliderBoxValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertySharpen::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/sharpen"));
    property.set(QStringLiteral("radius"), float(radiusBox()->value()));
    property.set(QStringLiteral("threshold"), int(thresholdBox()->value()));
    property.set(QStringLiteral("amount"), int(amountBox()->value()));
    return property;
}

void EditorPropertySharpen::showPresetMenu()
{
    // Radii compare in tenths, truncated.
    const auto tenths = [](double v) { return int(std::trunc(v * 10.0 + 1e-4)); };
    openPresetMenu(
        mWorker,
        [this, tenths](const QVariantMap &p) {
            return tenths(p.value(QStringLiteral("radius")).toDouble()) == tenths(radiusBox()->value()) &&
                   p.value(QStringLiteral("threshold")).toInt() == int(thresholdBox()->value()) &&
                   p.value(QStringLiteral("amount")).toInt() == int(amountBox()->value());
        },
        [this](const QVariantMap &p) {
            _setValues(p);
            onSliderBoxValueChanged();
        });
}
