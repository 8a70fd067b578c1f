/*
 * Offers three sliders whose values, together with a fixed screen blend mode, form the bloom
 * worker's parameters. Each box carries its parameter key as a dynamic property, so loading,
 * comparing and writing are plain loops over mBoxes. Code that sets several boxes blocks their
 * signals and then calls onValueChanged once, which gives a single run.
 */
#include "EditorPropertyBloom.h"

#include "ColorUtil.h"
#include "CoSliderBox.h"
#include "FilterBloomWorker.h"

#include <QVBoxLayout>

namespace {

const char kNameProperty[] = "_name";

// The key stored by createSliderBox names the box both in the property and in the preset maps.
QString keyOf(const CoSliderBox *box)
{
    return box->property(kNameProperty).toString();
}

} // namespace

EditorPropertyBloom::EditorPropertyBloom(EditorArea *area)
    : EditorAdjustWidget(area)
    , mWorker(new FilterBloomWorker)
{
    setWorker(mWorker);
    setScaledSource(true);
    createSliderBox(contentLayout(), QStringLiteral("alpha"), tr("level"), 30, 50, 100, 50);
    createSliderBox(contentLayout(), QStringLiteral("radius"), tr("filter/blur"), 0, 50, 100, 50);
    createSliderBox(contentLayout(), QStringLiteral("contrast"), tr("color/contrast"), 0, 50, 100, 50);
    addStandardButtons(WithSplitCompare | WithPresets);
}

CoSliderBox *EditorPropertyBloom::createSliderBox(QVBoxLayout *layout, const QString &name, const QString &prefix,
                                                  int min, int middle, int max, int defaultValue)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, this);
    box->setSliderType(CoSlider::Bar);
    box->setProperty(kNameProperty, name);
    box->setPrefix(prefix);
    // The middle stop is used when it lies strictly inside the range, as in 30 < 50 < 100;
    // otherwise the range has two ends alone.
    if (min < middle && middle < max)
        box->setRange(min, middle, max);
    else
        box->setRange(min, max);
    // The value is set before the signal is connected, so building the panel starts no run.
    box->setValue(defaultValue);
    box->setDefaultValue(defaultValue);
    box->setTracking(false);
    layout->addWidget(box);
    mBoxes << box;
    connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBloom::onValueChanged);
    setMaskEnabled(true, 0);
    return box;
}

void EditorPropertyBloom::onSourceImagePrepared()
{
    for (CoSliderBox *box : mBoxes) {
        box->blockSignals(true);
        // A new source starts from the defaults rather than from the values left by the previous
        // one.
        box->setValue(box->defaultValue());
        box->blockSignals(false);
    }
    onValueChanged();
}

void EditorPropertyBloom::onValueChanged()
{
    runOnSource();
}

ActionProperty EditorPropertyBloom::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/bloom"));
    property.set(QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendScreen));
    for (const CoSliderBox *box : mBoxes)
        property.set(keyOf(box), int(box->value()));
    return property;
}

void EditorPropertyBloom::showPresetMenu()
{
    openPresetMenu(
        mWorker,
        [this](const QVariantMap &p) {
            // A key the preset lacks compares as 0, and one differing box is enough to reject the
            // preset.
            for (const CoSliderBox *box : mBoxes)
                if (p.value(keyOf(box), 0).toInt() != int(box->value()))
                    return false;
            return true;
        },
        [this](const QVariantMap &p) {
            for (CoSliderBox *box : mBoxes) {
                // A box whose key the preset lacks keeps its current value.
                if (!p.contains(keyOf(box)))
                    continue;
                box->blockSignals(true);
                box->setValue(p.value(keyOf(box)).toInt());
                box->blockSignals(false);
            }
            onValueChanged();
        });
}
