/*
 * Recolours what lies near a picked key colour, by a tolerance, a new hue and changes of
 * saturation and lightness. The four controls report to onParameterChanged, and makeProperty
 * supplies the key colour together with their values. For a new source onSourceImagePrepared
 * starts the picking anew and puts the defaults back without reporting them.
 */
#include "EditorPropertyHueReplacement.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorHueSlider.h"
#include "FilterHueReplacementWorker.h"
#include "WidgetUtil.h"

#include <QVBoxLayout>

namespace {

CoSliderBox *hueReplacementBox(QWidget *parent, const char *prefix, bool centred)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    // Centred boxes run from -100 to 100 with 0 as the middle stop; the tolerance runs from 0 to
    // 60.
    if (centred)
        box->setRange(-100, 0, 100);
    else
        box->setRange(0, 60);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyHueReplacement::EditorPropertyHueReplacement(EditorArea *area)
    : EditorKeyColorWidget(area)
    , mToleranceBox(hueReplacementBox(this, "filteroption/colorrange", false))
    , mHueSlider(EditorHueSlider::create(this))
    , mSaturationBox(hueReplacementBox(this, "color/saturation", true))
    , mLightnessBox(hueReplacementBox(this, "color/lightness", true))
{
    setWorker(new FilterHueReplacementWorker);
    topLayout()->addWidget(mToleranceBox);
    addKeyedControl(mToleranceBox);
    for (QWidget *control : {static_cast<QWidget *>(mHueSlider), static_cast<QWidget *>(mSaturationBox),
                             static_cast<QWidget *>(mLightnessBox)})
        sliderLayout()->addWidget(control);
    // The tolerance sits in the top layout and the other two in the slider layout, so the three
    // are lined up here as one group.
    CoSliderBox::adjustGroupLayout({mToleranceBox, mSaturationBox, mLightnessBox});
    finishKeyLayout();
    connect(mHueSlider, &CoSlider::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
    for (CoSliderBox *box : {mToleranceBox, mSaturationBox, mLightnessBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHueReplacement::onParameterChanged);
}

void EditorPropertyHueReplacement::onSourceImagePrepared()
{
    startPicking();
    // Blocked, so that the four defaults do not start runs of their own; the signals must be on
    // again afterwards, or the sliders would stay mute.
    WidgetUtil::blockSignalsChildren(this, true);
    mToleranceBox->setValue(20);
    mHueSlider->setValue(180);
    mSaturationBox->setValue(0);
    mLightnessBox->setValue(0);
    WidgetUtil::blockSignalsChildren(this, false);
    showNothingPicked();
}

ActionProperty EditorPropertyHueReplacement::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/huereplacement"));
    property.set(QStringLiteral("color"), uint(keyColor()));
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    property.set(QStringLiteral("hue"), mHueSlider->value());
    property.set(QStringLiteral("saturation"), mSaturationBox->value());
    property.set(QStringLiteral("lightness"), mLightnessBox->value());
    return property;
}
