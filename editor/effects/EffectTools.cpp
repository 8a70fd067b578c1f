// The effect tools of the editor, entered in the tool registry when the editor
// library loads, and the curves panel of the batch editor's curve step, entered in
// the panel registry.
#include "EditorArtisticPanels.h"
#include "EditorCurvePanel.h"
#include "EditorEffectPanels.h"
#include "EditorPropertyBilateral.h"
#include "EditorPropertyBokeh.h"
#include "EditorPropertyBorderLine.h"
#include "EditorPropertyChromakey.h"
#include "EditorPropertyEnhanceScans.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyFillPattern.h"
#include "EditorPropertyHueReplacement.h"
#include "EditorPropertyMargin.h"
#include "EditorPanelRegistry.h"
#include "EditorPropertyMiniature.h"
#include "EditorPropertyOffset.h"
#include "EditorPropertySliderEffect.h"
#include "EditorPropertyStipple.h"
#include "EditorPropertyTypemask.h"
#include "EditorToneEffectPanels.h"

namespace {

// Fills one registry entry with three functions: one makes the curves panel, one reads its state
// out and one puts a state back. No panel is built here; the lambdas run when somebody calls them
// through the entry. The function returns a bool only so that its call can stand as an element of
// the array below. It therefore runs during static initialization, where it cannot count on a
// QApplication, so widget work belongs inside the lambdas and not in this body.
bool effectToolsAddCurvePanel()
{
    // The entry is local and is filled completely before add() receives it, so the registry is not
    // handed one with a function still missing. A function added to the entry later has to be set
    // before that call too.
    EditorPanelRegistry::Entry entry;
    // The return type is spelled out because the lambda would otherwise return EditorCurvePanel *,
    // while the two functions below take the base pointer back. Parent, margins and panel type go
    // through unchanged, and the lambda captures nothing, so it holds no pointer that could go
    // stale between registration and use.
    entry.create = [](QWidget *parent, const QMargins &margins, int panelType) -> EditorPanel * {
        return new EditorCurvePanel(parent, margins, panelType);
    };
    // Reads the state through the base pointer, so the real class has to be found again first. The
    // map is whatever save() yields; restoreState below passes the same kind of map to restore(),
    // so these two methods of the panel have to agree on its keys.
    entry.saveState = [](EditorPanel *panel) {
        // qobject_cast gives null for a null pointer as well as for a panel of another class, so
        // both cases end in the empty map and not in a call on a wrong object.
        auto *curves = qobject_cast<EditorCurvePanel *>(panel);
        // A caller cannot tell from an empty map alone whether the panel was of another class or
        // had nothing to save.
        return curves ? curves->save() : QVariantMap();
    };
    // The counterpart of saveState. A panel of another class is left as it is, without a message.
    // Nothing in the map is checked here, so an empty map, such as saveState gives for a foreign
    // panel, reaches restore() as it stands.
    entry.restoreState = [](EditorPanel *panel, const QVariantMap &state) {
        if (auto *curves = qobject_cast<EditorCurvePanel *>(panel))
            curves->restore(state);
    };
    // This string is the key the panel is entered under. Code that asks the registry for the panel
    // has to use exactly the same spelling, so a change here has to be made there as well.
    EditorPanelRegistry::add(QStringLiteral("CurvePanel"), entry);
    // The result is a constant and does not tell whether the registry accepted the entry.
    return true;
}

// Only the side effects of the initializers matter, hence maybe_unused. The elements are evaluated
// from top to bottom, the curves panel first, but the order relative to static objects of other
// source files is not fixed. A new tool needs its header above and one line here. The second
// string cannot be derived from the id: "Swim" goes with "filter/underwater" and "Noise" with
// "filter/addnoise". The empty QString() at "Edge" and "Bilateral" fills the third place so that a
// worker name can be given as the fourth. Ids are stored in presets, so renaming one cuts those
// off.
[[maybe_unused]] const bool registeredEffectTools[] = {
    effectToolsAddCurvePanel(),
    EditorPropertyFactory::add<EditorPropertyJitter>(QStringLiteral("Jitter"), QStringLiteral("filter/jitter")),
    EditorPropertyFactory::add<EditorPropertyCrystallize>(QStringLiteral("Crystallize"),
                                                          QStringLiteral("filter/crystallize")),
    EditorPropertyFactory::add<EditorPropertyCellophane>(QStringLiteral("Cellophane"),
                                                         QStringLiteral("filter/cellophane")),
    EditorPropertyFactory::add<EditorPropertyWatercolorPencil>(QStringLiteral("WatercolorPencil"),
                                                               QStringLiteral("filter/watercolorpencil")),
    EditorPropertyFactory::add<EditorPropertyNewsprint>(QStringLiteral("Newsprint"),
                                                        QStringLiteral("filter/newsprint")),
    EditorPropertyFactory::add<EditorPropertyColorPencil>(QStringLiteral("ColorPencil"),
                                                          QStringLiteral("filter/colorpencil")),
    EditorPropertyFactory::add<EditorPropertyIllusion>(QStringLiteral("Illusion"), QStringLiteral("filter/illusion")),
    EditorPropertyFactory::add<EditorPropertyDilate>(QStringLiteral("Dilate"), QStringLiteral("filter/dilate")),
    EditorPropertyFactory::add<EditorPropertyErode>(QStringLiteral("Erode"), QStringLiteral("filter/erode")),
    EditorPropertyFactory::add<EditorPropertyCrayon>(QStringLiteral("Crayon"), QStringLiteral("filter/crayon")),
    EditorPropertyFactory::add<EditorPropertyOpacity>(QStringLiteral("Opacity"), QStringLiteral("opacity")),
    EditorPropertyFactory::add<EditorPropertyLeveltest>(QStringLiteral("Leveltest"),
                                                        QStringLiteral("filter/leveltest")),
    EditorPropertyFactory::add<EditorPropertyEmbossing>(QStringLiteral("Embossing"), QStringLiteral("filter/embossing")),
    EditorPropertyFactory::add<EditorPropertyMotionBlur>(QStringLiteral("MotionBlur"),
                                                         QStringLiteral("filter/motionblur"),
                                                         QStringLiteral("editor_motionblur")),
    EditorPropertyFactory::add<EditorPropertyRadialBlur>(QStringLiteral("RadialBlur"),
                                                         QStringLiteral("filter/radialblur")),
    EditorPropertyFactory::add<EditorPropertyGlassTile>(QStringLiteral("GlassTile"), QStringLiteral("filter/glasstile")),
    EditorPropertyFactory::add<EditorPropertyZoomBlur>(QStringLiteral("ZoomBlur"), QStringLiteral("filter/zoomblur")),
    EditorPropertyFactory::add<EditorPropertySwirl>(QStringLiteral("Swirl"), QStringLiteral("filter/swirl")),
    EditorPropertyFactory::add<EditorPropertyKaleidoscope>(QStringLiteral("Kaleidoscope"),
                                                           QStringLiteral("filter/kaleidoscope")),
    EditorPropertyFactory::add<EditorPropertyWave>(QStringLiteral("Wave"), QStringLiteral("filter/wave")),
    // The edge worker's area may be left out of a build; the tool then stays hidden.
    EditorPropertyFactory::add<EditorPropertyEdge>(QStringLiteral("Edge"), QStringLiteral("filter/edge"), QString(),
                                                   QStringLiteral("FilterEdgeWorker")),
    EditorPropertyFactory::add<EditorPropertyPosterization>(QStringLiteral("Posterization"),
                                                            QStringLiteral("filter/posterize")),
    EditorPropertyFactory::add<EditorPropertySmartBlur>(QStringLiteral("SmartBlur"), QStringLiteral("filter/smartblur")),
    EditorPropertyFactory::add<EditorPropertyThreshold>(QStringLiteral("Threshold"), QStringLiteral("threshold")),
    EditorPropertyFactory::add<EditorPropertyDither>(QStringLiteral("Dither"), QStringLiteral("filter/dither")),
    EditorPropertyFactory::add<EditorPropertyNoise>(QStringLiteral("Noise"), QStringLiteral("filter/addnoise")),
    EditorPropertyFactory::add<EditorPropertyDespeckle>(QStringLiteral("Despeckle"), QStringLiteral("filter/despeckle")),
    EditorPropertyFactory::add<EditorPropertyStipple>(QStringLiteral("Stipple"), QStringLiteral("filter/stipple")),
    EditorPropertyFactory::add<EditorPropertyBokeh>(QStringLiteral("Bokeh"), QStringLiteral("filter/bokehblur")),
    // Reached by its id alone (replays, saved presets); it needs the noise-reduction worker.
    EditorPropertyFactory::add<EditorPropertyBilateral>(QStringLiteral("Bilateral"), QStringLiteral("filter/bilateral"),
                                                        QString(), QStringLiteral("FilterDenoiseWorker")),
    EditorPropertyFactory::add<EditorPropertyMiniature>(QStringLiteral("Miniature"), QStringLiteral("filter/miniature"),
                                                        QStringLiteral("editor_miniature")),
    EditorPropertyFactory::add<EditorPropertyFillPattern>(QStringLiteral("PatternFill"),
                                                          QStringLiteral("filter/patternfill")),
    EditorPropertyFactory::add<EditorPropertyOffset>(QStringLiteral("Offset"), QStringLiteral("filter/offset")),
    EditorPropertyFactory::add<EditorPropertyMargin>(QStringLiteral("Margin"), QStringLiteral("filter/margin")),
    EditorPropertyFactory::add<EditorPropertyBorderLine>(QStringLiteral("BorderLine"),
                                                         QStringLiteral("filter/borderline")),
    EditorPropertyFactory::add<EditorPropertyFrostedGlass>(QStringLiteral("FrostedGlass"),
                                                           QStringLiteral("filter/frostedglass")),
    EditorPropertyFactory::add<EditorPropertyStainedGlass>(QStringLiteral("StainedGlass"),
                                                           QStringLiteral("filter/stainedglass")),
    EditorPropertyFactory::add<EditorPropertySwim>(QStringLiteral("Swim"), QStringLiteral("filter/underwater")),
    EditorPropertyFactory::add<EditorPropertyMosaic>(QStringLiteral("Mosaic"), QStringLiteral("brush/mosaic")),
    EditorPropertyFactory::add<EditorPropertyStrokes>(QStringLiteral("Strokes"), QStringLiteral("filter/brushstrokes")),
    EditorPropertyFactory::add<EditorPropertyChromakey>(QStringLiteral("Chromakey"), QStringLiteral("filter/chromakey")),
    EditorPropertyFactory::add<EditorPropertyHueReplacement>(QStringLiteral("HueReplacement"),
                                                             QStringLiteral("filter/colorreplacement"),
                                                             QStringLiteral("editor_replacecolor")),
    EditorPropertyFactory::add<EditorPropertyTypemask>(QStringLiteral("TypeMask"), QStringLiteral("filter/typemask")),
    EditorPropertyFactory::add<EditorPropertyEnhanceScans>(QStringLiteral("EnhanceScans"),
                                                           QStringLiteral("filter/enhancescans")),
};

} // namespace
