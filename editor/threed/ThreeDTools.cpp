// The 3D panels of the editor, entered in the panel registry when the editor
// library loads: their ids make the basic mode's buttons appear, and the surface
// hook gives the mode the offscreen surface its final 3D renders use.
#include "Editor3DCurlPanel.h"
#include "Editor3DPanel.h"
#include "EditorPanelRegistry.h"
#include "Filter3dEngine.h"

namespace {

template <class Panel>
bool add3dPanel(const QString &id)
{
    EditorPanelRegistry::Entry entry;
    entry.create = [](QWidget *parent, const QMargins &margins, int) -> EditorPanel * {
        return new Panel(parent, margins);
    };
    entry.surface = [] { return Filter3dEngine::getOpenglSurface(); };
    EditorPanelRegistry::add(id, entry);
    return true;
}

[[maybe_unused]] const bool threeDPanelsRegistered[] = {
    add3dPanel<Editor3DPanel>(QStringLiteral("3DObject")),
    add3dPanel<Editor3DCurlPanel>(QStringLiteral("3DPlane")),
};

} // namespace
