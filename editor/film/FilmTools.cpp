// The film and light panels of the editor, entered in the panel registry when the
// editor library loads: the basic mode's Film and Light buttons and the batch
// editor's film and light steps appear with them. The panel type also gives the
// panel its flags: the editor's own panels (non-zero) offer every light tab.
// The paper and overlay list tools are entered in the tool registry; they open for
// a caller that asks the property box for their ids.
#include "EditorFilmPanel.h"
#include "EditorPanelRegistry.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyOverlayTest.h"
#include "EditorPropertyPaper.h"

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
    EditorPropertyFactory::add<EditorPropertyPaper>(QStringLiteral("Paper"), QStringLiteral("filter/paper")),
    EditorPropertyFactory::add<EditorPropertyOverlayTest>(QStringLiteral("Overlaytest"),
                                                          QStringLiteral("filter/overlaytest")),
};

} // namespace
