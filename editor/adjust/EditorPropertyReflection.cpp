/*
 * Three sliders and a background button each request a task when they change, and makeProperty()
 * translates their state into the filter's parameters. Preparing a photo sets the sliders to fixed
 * defaults but restores the background from the configuration, where leave() put it. The panel
 * keeps no values besides those in its controls.
 */
#include "EditorPropertyReflection.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorRotatePanel.h"
#include "FilterReflectionWorker.h"
#include "WidgetUtil.h"

#include <QVBoxLayout>

namespace {

// The prefix is passed as an untranslated key and translated here.
CoSliderBox *reflectionBox(QWidget *parent, const char *prefix, int min, int max)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    box->setRange(min, max);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyReflection::EditorPropertyReflection(EditorArea *area)
    : EditorAdjustWidget(area)
    , mSizeBox(reflectionBox(this, "size", 10, 100))
    , mLevelBox(reflectionBox(this, "level", 100, 200))
    , mPerspectiveBox(reflectionBox(this, "filter/perspective", -50, 50))
    , mBackground(new BackgroundBrushButton(this, false))
{
    setWorker(new FilterReflectionWorker);
    for (CoSliderBox *box : {mSizeBox, mLevelBox, mPerspectiveBox}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyReflection::onValueChanged);
    }
    CoSliderBox::adjustGroupLayout({mSizeBox, mLevelBox, mPerspectiveBox});
    contentLayout()->addWidget(mBackground);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorPropertyReflection::onValueChanged);
    addCompareButton(CompareNormalWide);
    addStandardButtons(0);
}

void EditorPropertyReflection::onSourceImagePrepared()
{
    // With the children silent, the three sliders and the restored brush do not request a task
    // each; the single request follows once signals are on again.
    WidgetUtil::blockSignalsChildren(this, true);
    mSizeBox->setValue(50);
    mLevelBox->setValue(120);
    mPerspectiveBox->setValue(0);
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    WidgetUtil::blockSignalsChildren(this, false);
    requestTask();
}

void EditorPropertyReflection::onValueChanged()
{
    requestTask();
}

ActionProperty EditorPropertyReflection::makeProperty(bool)
{
    // The filter receives the brush from renderBrush(), whereas leave() stores the button's own
    // save(), the form that restore() reads back.
    const CoBrush fill = mBackground->renderBrush();
    ActionProperty property;
    property.setActionName(tr("filter/reflection"));
    // The sliders count in percent and the filter takes fractions: a level of 120 is sent as 1.2,
    // a perspective of -50 as -0.5.
    property.set(QStringLiteral("refSize"), mSizeBox->value() / 100);
    property.set(QStringLiteral("refSlope"), mLevelBox->value() / 100);
    property.set(QStringLiteral("refPerspective"), mPerspectiveBox->value() / 100);
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    return property;
}

void EditorPropertyReflection::leave()
{
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
    EditorAdjustWidget::leave();
}
