// The film and light panels of the editor, entered in the panel registry when the
// editor library loads: the basic mode's Film and Light buttons and the batch
// editor's film and light steps appear with them. The panel type also gives the
// panel its flags: the editor's own panels (non-zero) offer every light tab.
#include "EditorFilmPanel.h"
#include "EditorPanelRegistry.h"

namespace {

bool addFilmPanel(const QString &id, int kind)
{
    EditorPanelRegistry::Entry entry;
    entry.create = [kind](QWidget *parent, const QMargins &margins, int panelType) -> EditorPanel * {
        return new EditorFilmPanel(kind, parent, margins, panelType);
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
    EditorPanelRegistry::add(id, entry);
    return true;
}

[[maybe_unused]] const bool filmPanelsRegistered[] = {
    addFilmPanel(QStringLiteral("Film"), 0),
    addFilmPanel(QStringLiteral("Light"), 1),
};

} // namespace
