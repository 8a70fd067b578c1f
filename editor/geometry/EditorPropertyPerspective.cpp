/*
 * Drives a two-slider perspective filter from an editor side panel. The sliders and the fill
 * button all end in onValueChanged, which only asks for a task; the request carries no values,
 * because makeProperty reads the controls itself when it is called. A new source image resets the
 * tilts and reloads the fill before its first request, and leave() stores the fill again.
 */
#include "EditorPropertyPerspective.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorRotatePanel.h"
#include "EditorTiltSliderRow.h"
#include "FilterPerspectiveWorker.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QVBoxLayout>

EditorPropertyPerspective::EditorPropertyPerspective(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setWorker(new FilterPerspectiveWorker);
    mVertical = addTiltSliderRow(contentLayout(), this, "editor_lc_vertical", "orientation/vertical", -50, 50, false);
    mHorizontal =
        addTiltSliderRow(contentLayout(), this, "editor_lc_horizontal", "orientation/horizontal", -50, 50, false);
    CoSliderBox::adjustGroupLayout({mVertical, mHorizontal});
    mBackground = new BackgroundBrushButton(this, false);
    contentLayout()->addWidget(mBackground);
    for (CoSliderBox *box : {mVertical, mHorizontal})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyPerspective::onValueChanged);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorPropertyPerspective::onValueChanged);
    addCompareButton(CompareNormalWide);
    // Cancel and apply do nothing while a task runs.
    addStandardButtons(0);
}

void EditorPropertyPerspective::onSourceImagePrepared()
{
    // Each reset below would otherwise reach onValueChanged and request a task of its own; with
    // the signals blocked, the one request at the end covers them together.
    WidgetUtil::blockSignalsChildren(this, true);
    mVertical->setValue(0);
    mHorizontal->setValue(0);
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    WidgetUtil::blockSignalsChildren(this, false);
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(false);
    requestTask();
}

void EditorPropertyPerspective::onValueChanged()
{
    requestTask();
}

// Slider units are hundredths: a horizontal value of 25 goes out as perspectiveX 0.25, so the -50
// to 50 range becomes -0.5 to 0.5. Besides building the property this updates Apply, so a call has
// a visible side effect; the button pointer is tested because it may be null.
ActionProperty EditorPropertyPerspective::makeProperty(bool)
{
    const CoBrush fill = mBackground->renderBrush();
    const double x = mHorizontal->value() / 100;
    const double y = mVertical->value() / 100;
    ActionProperty property;
    property.setActionName(tr("filter/perspective"));
    property.set(QStringLiteral("size"), 0.0);
    property.set(QStringLiteral("perspectiveX"), x);
    property.set(QStringLiteral("perspectiveY"), y);
    property.set(QStringLiteral("angle"), 0);
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(x != 0 || y != 0);
    return property;
}

void EditorPropertyPerspective::leave()
{
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
    EditorAdjustWidget::leave();
}
