// The editor's tool catalogue as a user reaches it in the main window.
#pragma once

#include "CoIconButton.h"
#include "EditorArea.h"
#include "EditorSideFrame.h"

// The catalogue's button of the tool, its group opened first when the row is
// folded away; null when the tool has no visible button.
inline CoIconButton *shownCatalogueButton(EditorArea *area, const QString &id)
{
    CoIconButton *button = area->sideFrame()->toolButton(id);
    if (!button)
        return nullptr;
    if (!button->isVisible()) {
        for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
            if (auto *group = qobject_cast<EditorSideFrame_GroupFrame *>(w)) {
                QTest::mouseClick(group->titleButton(), Qt::LeftButton);
                break;
            }
        }
    }
    return button->isVisible() ? button : nullptr;
}
