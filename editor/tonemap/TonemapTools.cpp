// The HDR tool, entered in the tool registry when the editor library loads; it
// counts only while its worker is registered.
#include "EditorPropertyFactory.h"
#include "EditorPropertyHDR.h"

namespace {

[[maybe_unused]] const bool tonemapToolsRegistered[] = {
    EditorPropertyFactory::add<EditorPropertyHDR>(QStringLiteral("Hdr"), QStringLiteral("filter/hdrfull"), QString(),
                                                  QStringLiteral("FilterHDRWorker")),
};

} // namespace
