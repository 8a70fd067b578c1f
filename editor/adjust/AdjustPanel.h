#pragma once

#include "EditorPropertyWidget.h"

#include <QAbstractButton>

// What the adjustment panels share around the property-widget base.
namespace AdjustPanel {

// Compare, reset and apply are usable exactly when the panel has something to show.
inline void enableActionButtons(EditorPropertyWidget *panel, bool enabled)
{
    for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()}) {
        if (b)
            b->setEnabled(enabled);
    }
}

// A finished run: a result becomes the current image and the preview; a task run
// ends its task.
inline void showResult(EditorPropertyWidget *panel, QImage &current, const QImage &image,
                       const ActionProperty &property)
{
    if (!image.isNull()) {
        current = image;
        panel->setPreviewImage(image);
    }
    if (EditorPropertyWidget::isTaskRun(property))
        panel->taskFinished();
}

} // namespace AdjustPanel
