// The low-poly tool, entered in the tool registry when the editor library loads: the
// catalogue's "Triangles" row appears with it, as long as the edge worker it runs
// is built.
#include "EditorPropertyFactory.h"
#include "EditorPropertyTriangles.h"

namespace {

[[maybe_unused]] const bool lowPolyToolsEntered[] = {
    EditorPropertyFactory::add<EditorPropertyTriangles>(QStringLiteral("Triangles"), QStringLiteral("filter/triangles"),
                                                        QString(), QStringLiteral("FilterCannyEdgeWorker")),
};

} // namespace
