// The decoration area's services, handed to the canvas when the editor library
// loads: the drop shadow generator of every image item and the frame engine; and
// the decoration panel, entered in the panel registry, with which the basic mode
// offers its Frame button and the batch editor its decoration step.
#include "DropShadowGenerator.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationRegistry.h"
#include "EditorFrameEngine.h"
#include "EditorPanelRegistry.h"

namespace {

EditorDecorationPanel *asDecorationPanel(EditorPanel *panel)
{
    return qobject_cast<EditorDecorationPanel *>(panel);
}

bool registerDecorationServices()
{
    EditorDecorationRegistry::setShadowGeneratorFactory(
        [](QObject *parent) -> EditorShadowGenerator * { return new DropShadowGenerator(parent); });
    EditorDecorationRegistry::setFrameEngine(EditorFrameEngine::instance());

    EditorPanelRegistry::Entry entry;
    entry.create = [](QWidget *parent, const QMargins &margins, int panelType) -> EditorPanel * {
        return new EditorDecorationPanel(parent, margins, panelType);
    };
    entry.resultAction = [](EditorPanel *panel) {
        EditorDecorationPanel *decoration = asDecorationPanel(panel);
        return decoration ? decoration->resultAction() : QString();
    };
    entry.resultState = [](EditorPanel *panel) {
        EditorDecorationPanel *decoration = asDecorationPanel(panel);
        return decoration ? decoration->resultState() : QVariant();
    };
    entry.render = [](EditorImageItem *item) { return EditorDecorationPanel::toImage(item); };
    entry.setMergeEnabled = [](EditorPanel *panel, bool enabled) {
        if (EditorDecorationPanel *decoration = asDecorationPanel(panel))
            decoration->setMergeEnabled(enabled);
    };
    EditorPanelRegistry::add(QStringLiteral("Decoration"), entry);
    return true;
}

[[maybe_unused]] const bool decorationServicesRegistered = registerDecorationServices();

} // namespace
