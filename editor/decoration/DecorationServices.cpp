// The decoration area's services, handed to the canvas when the editor library
// loads: the drop shadow generator of every image item and the frame engine.
#include "DropShadowGenerator.h"
#include "EditorDecorationRegistry.h"
#include "EditorFrameEngine.h"

namespace {

bool registerDecorationServices()
{
    EditorDecorationRegistry::setShadowGeneratorFactory(
        [](QObject *parent) -> EditorShadowGenerator * { return new DropShadowGenerator(parent); });
    EditorDecorationRegistry::setFrameEngine(EditorFrameEngine::instance());
    return true;
}

[[maybe_unused]] const bool decorationServicesRegistered = registerDecorationServices();

} // namespace
