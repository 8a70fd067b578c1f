/*
 * Fills the base panel's control area with the size and fill choices, and switches the preview to
 * warp handles when the working copy is shown.
 */
#include "EditorWarpPanel.h"

#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"

#include <QVBoxLayout>

EditorWarpPanel::EditorWarpPanel(QWidget *parent, const QMargins &margins)
    : EditorCopyTransformPanel(parent, margins, tr("filter/warp"))
{
    auto *controls = new QWidget(this);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep the controls vertically centred.
    column->addStretch(1);
    addSizeAndFill(column);
    column->addStretch(1);
    controlLayout()->addWidget(controls, 1);
    finishButtons();
}

void EditorWarpPanel::onWorkingCopyShown()
{
    previewWidget()->setMode(EditorTransformRubberBand::Warp);
}
