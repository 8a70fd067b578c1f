// The film panel of the editor, entered in the panel registry when the editor
// library loads: the basic mode's Film button and the batch editor's film step
// appear with it.
#include "EditorFilmPanel.h"
#include "EditorPanelRegistry.h"

namespace {

bool addFilmPanel()
{
    EditorPanelRegistry::Entry entry;
    entry.create = [](QWidget *parent, const QMargins &margins, int panelType) -> EditorPanel * {
        return new EditorFilmPanel(0, parent, margins, panelType);
    };
    entry.accepted = [](EditorPanel *panel, ActionProperty &) {
        if (auto *film = qobject_cast<EditorFilmPanel *>(panel))
            film->resetSelected();
    };
    entry.restoreSelected = [](EditorPanel *panel, const ActionProperty &current,
                               const QList<ActionProperty> &before) {
        if (auto *film = qobject_cast<EditorFilmPanel *>(panel))
            film->restoreSelected(current, before);
    };
    EditorPanelRegistry::add(QStringLiteral("Film"), entry);
    return true;
}

[[maybe_unused]] const bool filmPanelRegistered = addFilmPanel();

} // namespace
