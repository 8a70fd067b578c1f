/*
 * Sets out the free rotation panel from controls that the base class supplies, adding a background
 * fill button of its own. A new working copy or a changed fill starts processImage, and
 * makeProperty describes the rotation from the current state of the controls. The fill is restored
 * in the constructor and saved when the panel is done.
 */
#include "EditorRotatePanel.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorRotatePreviewWidget.h"
#include "FilterRotateWorker.h"
#include "HelpUtil.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The control column's width, which the working copy leaves free on the screen.
constexpr int kRotatePanelControlWidth = 241;
// One name serves as the action, as the "mode" value and as the name given to the base class with
// the worker, so these stay in step.
const QString kRotatePanelAction = QStringLiteral("Rotate");

} // namespace

EditorRotatePanel::EditorRotatePanel(QWidget *parent, const QMargins &margins)
    : EditorAnglePanel(parent, margins, true, kRotatePanelAction, new FilterRotateWorker, kRotatePanelControlWidth)
    , mBackground(new BackgroundBrushButton(this, false))
{
    setTitle(tr("rotate/title"));
    leftLayout()->addWidget(previewWidget(), 1);
    setControlMinWidth(kRotatePanelControlWidth);
    controlLayout()->addStretch(1);
    controlLayout()->addWidget(angleBox());
    controlLayout()->addWidget(mBackground);
    controlLayout()->addWidget(keepSizeBox());
    controlLayout()->addStretch(1);
    // Restored before brushChanged is connected, so loading the stored fill does not start a run
    // through onColorChanged.
    mBackground->restore(CoConfig::mapValue(backgroundSettingKey()));

    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorRotatePanel::onColorChanged);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorAnglePanel::onAccepted);
}

// Forwards to the fill button's own key, so callers such as the perspective tool read and write
// the same entry.
QString EditorRotatePanel::backgroundSettingKey()
{
    return BackgroundBrushButton::transformSettingKey();
}

ActionProperty EditorRotatePanel::makeProperty(bool applied) const
{
    const CoBrush fill = mBackground->renderBrush();
    const double angle = angleBox()->value();
    ActionProperty property(kRotatePanelAction, QVariantMap());
    property.set(QStringLiteral("mode"), kRotatePanelAction);
    // Previews send the angle as an integer, dropping any fraction (30.6 would go out as 30); the
    // applied property carries the slider's value as a double.
    property.set(QStringLiteral("angle"), applied ? QVariant(angle) : QVariant(int(angle)));
    property.set(QStringLiteral("keepOriginalSize"), keepSizeBox()->isChecked());
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    return property;
}

void EditorRotatePanel::onWorkingImageReady()
{
    processImage();
}

void EditorRotatePanel::onColorChanged()
{
    processImage();
}

void EditorRotatePanel::onHelpButtonClicked()
{
    HelpUtil::showHelp(QStringLiteral("editor_rotate"));
}

// The preview is as wide as the photo fitted beside the control column and as high as the whole
// content. At 1000 x 600 the room is 759: a 4000 x 3000 photo gives a width of 759, a 3000 x 4000
// one 450. Neither the room nor the width goes below 100.
void EditorRotatePanel::onContentResize(const QSize &size)
{
    const int room = std::max(100, size.width() - kRotatePanelControlWidth);
    const QSize photo = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    previewWidget()->setFixedSize(std::max(100, photo.width()), size.height());
}

void EditorRotatePanel::onDone(bool accepted)
{
    EditorAnglePanel::onDone(accepted);
    // Applied or not, the fill is what the next geometry panel starts with.
    CoConfig::setValue(backgroundSettingKey(), mBackground->save());
}
