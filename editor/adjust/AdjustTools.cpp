// The basic adjustment tools of the editor, entered in the tool registry when the
// editor library loads.
#include "EditorPropertyAutoStretch.h"
#include "EditorPropertyBWAdjust.h"
#include "EditorPropertyBloom.h"
#include "EditorPropertyBlur.h"
#include "EditorPropertyChannelMixer.h"
#include "EditorPropertyColor.h"
#include "EditorPropertyColorBalance.h"
#include "EditorPropertyColorEmphasis.h"
#include "EditorPropertyColorReplacement.h"
#include "EditorPropertyColorize.h"
#include "EditorPropertyCrop.h"
#include "EditorPropertyCurve.h"
#include "EditorPropertyDehaze.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyFill.h"
#include "EditorPropertyFilmGrain.h"
#include "EditorPropertyGradientFill.h"
#include "EditorPropertyGradientMap.h"
#include "EditorPropertyHighlightShadow.h"
#include "EditorPropertyHistogramEqualization.h"
#include "EditorPropertyHueSaturation.h"
#include "EditorPropertyLevel.h"
#include "EditorPropertyLocalLevelEnhancement.h"
#include "EditorPropertyMagicColor.h"
#include "EditorPropertyReflection.h"
#include "EditorPropertyResize.h"
#include "EditorPropertySelectiveColor.h"
#include "EditorPropertySharpen.h"
#include "EditorPropertyVignette.h"
#include "EditorPropertyWhiteBalance.h"

namespace {

// The array exists for the side effect of its initialisers: each add() call enters one panel class
// under a tool name with the translation key of its title. Nothing here reads the results, hence
// maybe_unused. The calls run in the order written. Neither string is derived from the class, so
// both must be given: EditorPropertyHistogramEqualization is entered as "HistEqualization", and
// title keys have differing prefixes such as "filter/", "color/" and "resize/". A new tool needs
// its header above and an entry here. The array is local to this file, so no other file can refer
// to it to keep it linked.
[[maybe_unused]] const bool registered[] = {
    EditorPropertyFactory::add<EditorPropertyBlur>(QStringLiteral("Blur"), QStringLiteral("filter/blur")),
    EditorPropertyFactory::add<EditorPropertyResize>(QStringLiteral("Resize"), QStringLiteral("resize/title")),
    EditorPropertyFactory::add<EditorPropertySharpen>(QStringLiteral("Sharpen"), QStringLiteral("filter/sharpen")),
    EditorPropertyFactory::add<EditorPropertyVignette>(QStringLiteral("Vignette"), QStringLiteral("filter/vignette")),
    EditorPropertyFactory::add<EditorPropertyBloom>(QStringLiteral("Bloom"), QStringLiteral("filter/bloom")),
    EditorPropertyFactory::add<EditorPropertyWhiteBalance>(QStringLiteral("WhiteBalance"),
                                                           QStringLiteral("filter/whitebalance")),
    EditorPropertyFactory::add<EditorPropertyChannelMixer>(QStringLiteral("ChannelMixer"),
                                                           QStringLiteral("filter/channelmixer")),
    EditorPropertyFactory::add<EditorPropertyColorBalance>(QStringLiteral("ColorBalance"),
                                                           QStringLiteral("filter/colorbalance")),
    EditorPropertyFactory::add<EditorPropertyHueSaturation>(QStringLiteral("HueSaturatioin"),
                                                            QStringLiteral("color/huesaturation")),
    EditorPropertyFactory::add<EditorPropertyCrop>(QStringLiteral("Crop"), QStringLiteral("crop/title")),
    EditorPropertyFactory::add<EditorPropertyCurve>(QStringLiteral("Curve"), QStringLiteral("curves/title")),
    EditorPropertyFactory::add<EditorPropertyLevel>(QStringLiteral("Level"), QStringLiteral("levels/title")),
    EditorPropertyFactory::add<EditorPropertyColorize>(QStringLiteral("Colorize"), QStringLiteral("filter/colorize")),
    EditorPropertyFactory::add<EditorPropertyRemoveColorCast>(QStringLiteral("RemoveColorCast"),
                                                              QStringLiteral("filter/removecolorcast")),
    EditorPropertyFactory::add<EditorPropertyHighlightShadow>(QStringLiteral("HighlightShadow"),
                                                              QStringLiteral("highlights/highlightsshadows")),
    // The colour panel has no title bar.
    EditorPropertyFactory::add<EditorPropertyColor>(QStringLiteral("Color"), QString()),
    EditorPropertyFactory::add<EditorPropertyAutoLevel>(QStringLiteral("AutoLevel"), QStringLiteral("filter/autolevel")),
    EditorPropertyFactory::add<EditorPropertyAutoContrast>(QStringLiteral("AutoContrast"),
                                                           QStringLiteral("filter/autocontrast")),
    EditorPropertyFactory::add<EditorPropertyLocalLevelEnhancement>(QStringLiteral("LocalLevelEnhancement"),
                                                                    QStringLiteral("filter/locallevelenhancement")),
    EditorPropertyFactory::add<EditorPropertyHistogramEqualization>(QStringLiteral("HistEqualization"),
                                                                    QStringLiteral("filter/histogramequalization")),
    EditorPropertyFactory::add<EditorPropertyDehaze>(QStringLiteral("Dehaze"), QStringLiteral("filter/dehaze")),
    EditorPropertyFactory::add<EditorPropertyMagicColor>(QStringLiteral("MagicColor"), QStringLiteral("filter/magiccolor")),
    EditorPropertyFactory::add<EditorPropertyFilmGrain>(QStringLiteral("FilmGrain"), QStringLiteral("filter/filmgrain")),
    EditorPropertyFactory::add<EditorPropertySelectiveColor>(QStringLiteral("SelectiveColor"),
                                                             QStringLiteral("filter/selectivecolor")),
    EditorPropertyFactory::add<EditorPropertyFill>(QStringLiteral("Fill"), QStringLiteral("filter/colorfill")),
    EditorPropertyFactory::add<EditorPropertyBWAdjust>(QStringLiteral("BWAdjust"), QStringLiteral("filter/bw")),
    EditorPropertyFactory::add<EditorPropertyGradientFill>(QStringLiteral("GradientFill"),
                                                           QStringLiteral("filter/gradientfill")),
    EditorPropertyFactory::add<EditorPropertyGradientMap>(QStringLiteral("GradientMap"),
                                                          QStringLiteral("filter/gradientmap")),
    EditorPropertyFactory::add<EditorPropertyColorEmphasis>(QStringLiteral("ColorEmphasis"),
                                                            QStringLiteral("filter/coloremphasis")),
    EditorPropertyFactory::add<EditorPropertyColorReplacement>(QStringLiteral("ColorReplacement"),
                                                               QStringLiteral("filter/colorreplacement")),
    EditorPropertyFactory::add<EditorPropertyReflection>(QStringLiteral("Reflection"),
                                                         QStringLiteral("filter/reflection")),
};

} // namespace
