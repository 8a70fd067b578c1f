// The geometry tools of the editor, entered in the panel registry when the editor
// library loads; an entered id makes its button appear in the basic mode's catalogue.
#include "EditorCutPanel.h"
#include "EditorPanelRegistry.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyChromaticAberration.h"
#include "EditorPropertyFisheye.h"
#include "EditorPropertyLensCorrection.h"
#include "EditorPropertyLensfun.h"
#include "EditorPropertyPerspective.h"
#include "EditorPropertyTinyPlanet.h"
#include "EditorRotatePanel.h"
#include "EditorStraightenPanel.h"
#include "EditorStretchPanel.h"
#include "EditorTransformPanel.h"
#include "EditorWarpPanel.h"

namespace {

// Registers a creator for one panel class under an id. The lambda captures nothing, since the
// class is fixed by the template argument, and it ignores its third argument.
template <class Panel>
bool addGeometryPanel(const QString &id)
{
    EditorPanelRegistry::Entry entry;
    entry.create = [](QWidget *parent, const QMargins &margins, int) -> EditorPanel * {
        return new Panel(parent, margins);
    };
    EditorPanelRegistry::add(id, entry);
    // The constant result carries no information about success; it exists so that the call can
    // stand as an element of the array below.
    return true;
}

// Initialising this array is what performs the registrations: its elements are evaluated from top
// to bottom during static initialisation, before any code of the library is called explicitly. The
// registry and the factory must therefore be usable that early. The stored values are not read,
// hence the attribute. A new tool needs one more element here, with an id of its own; the second
// text given to the factory differs from tool to tool as well.
[[maybe_unused]] const bool geometryPanelsRegistered[] = {
    addGeometryPanel<EditorRotatePanel>(QStringLiteral("Rotate")),
    addGeometryPanel<EditorStraightenPanel>(QStringLiteral("Straighten")),
    addGeometryPanel<EditorStretchPanel>(QStringLiteral("Stretch")),
    addGeometryPanel<EditorTransformPanel>(QStringLiteral("Transform")),
    addGeometryPanel<EditorWarpPanel>(QStringLiteral("Warp")),
    addGeometryPanel<EditorCutPanel>(QStringLiteral("Cut")),
    EditorPropertyFactory::add<EditorPropertyFisheye>(QStringLiteral("Fisheye"), QStringLiteral("filter/fisheye")),
    EditorPropertyFactory::add<EditorPropertyPerspective>(QStringLiteral("Perspective"),
                                                          QStringLiteral("filter/perspective")),
    EditorPropertyFactory::add<EditorPropertyTinyPlanet>(QStringLiteral("TinyPlanet"), QStringLiteral("filter/tinyplanet"),
                                                         QStringLiteral("editor_tinyplanet")),
    EditorPropertyFactory::add<EditorPropertyLensCorrection>(QStringLiteral("LensCorrection"),
                                                             QStringLiteral("filter/lenscorrection")),
    EditorPropertyFactory::add<EditorPropertyChromaticAberration>(QStringLiteral("ChromaticAberration"),
                                                                  QStringLiteral("filter/chromaticaberration")),
    EditorPropertyFactory::add<EditorPropertyLensfun>(QStringLiteral("Lensfun"),
                                                      QStringLiteral("filter/lensprofilecorrection")),
};

} // namespace
