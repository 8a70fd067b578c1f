/*
 * Holds two constant tables in display order, one of numbered blend modes and one of QPainter
 * composition modes, and hands each out as a pointer plus a row count. A caller walks a table from
 * 0 to count - 1 and tells a separator by its null key. Both tables are constant data of the
 * process, so nothing has to be built or freed. A row number is just a position in the list; the
 * mode has to be read from the row.
 */
#include "BlendModeTable.h"

namespace BlendModeTable {

namespace {

// Row numbers and modes are unrelated: row 2 is darken with mode 8, while mode 2 is multiply in
// row 3. Separators carry mode 0 just like normal, so a search by mode has to test the key or stop
// at the first match, which is row 0. QT_TRANSLATE_NOOP leaves the literal as it is and marks it
// for extraction under the given context; the text must be looked up later with that same context.
const BlendRow kBlendRows[] = {
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/normal"), "normal", 0},
    {nullptr, nullptr, 0},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/darken"), "darken", 8},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/multiply"), "multiply", 2},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/colorburn"), "colorburn", 12},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/linearburn"), "linearburn", 6},
    {nullptr, nullptr, 0},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/lighten"), "lighten", 7},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/screen"), "screen", 1},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/colordodge"), "colordodge", 13},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/add"), "add", 5},
    {nullptr, nullptr, 0},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/overlay"), "overlay", 3},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/softlight"), "softlight", 16},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/hardlight"), "hardlight", 4},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/vividlight"), "vividlight", 18},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/pinlight"), "pinlight", 20},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/hardmix"), "hardmix", 19},
    {nullptr, nullptr, 0},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/difference"), "difference", 10},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/exclusion"), "exclusion", 14},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "Xor"), "xor", 15},
    {nullptr, nullptr, 0},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/hue"), "hue", 21},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/saturation"), "saturation", 22},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/color"), "color", 23},
    {QT_TRANSLATE_NOOP("BlendModeComboBox", "blendmode/luminosity"), "luminosity", 24},
};

// Shorter than the blend table, so an index into one must not be used on the other: row 5 is
// linearburn there and a separator here. Separators hold SourceOver, the mode of normal, so again
// the null key is the sign to test.
const CompositionRow kCompositionRows[] = {
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/normal"), "normal",
     QPainter::CompositionMode_SourceOver},
    {nullptr, nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/darken"), "darken",
     QPainter::CompositionMode_Darken},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/multiply"), "multiply",
     QPainter::CompositionMode_Multiply},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/colorburn"), "colorburn",
     QPainter::CompositionMode_ColorBurn},
    {nullptr, nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/lighten"), "lighten",
     QPainter::CompositionMode_Lighten},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/screen"), "screen",
     QPainter::CompositionMode_Screen},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/colordodge"), "colordodge",
     QPainter::CompositionMode_ColorDodge},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/add"), "add", QPainter::CompositionMode_Plus},
    {nullptr, nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/overlay"), "overlay",
     QPainter::CompositionMode_Overlay},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/softlight"), "softlight",
     QPainter::CompositionMode_SoftLight},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/hardlight"), "hardlight",
     QPainter::CompositionMode_HardLight},
    {nullptr, nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/difference"), "difference",
     QPainter::CompositionMode_Difference},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/exclusion"), "exclusion",
     QPainter::CompositionMode_Exclusion},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "Xor"), "xor", QPainter::RasterOp_SourceXorDestination},
};

} // namespace

// The pointer carries no length; pair it with blendRowCount(), not with the count of the other
// table.
const BlendRow *blendRows()
{
    return kBlendRows;
}

int blendRowCount()
{
    // Counted here because sizeof sees the whole array; on the returned pointer it would give the
    // size of a pointer. Separators count too: 22 modes and 5 separators make 27.
    return int(sizeof(kBlendRows) / sizeof(kBlendRows[0]));
}

const CompositionRow *compositionRows()
{
    return kCompositionRows;
}

int compositionRowCount()
{
    // Follows the table when rows are added; 14 modes and 4 separators make 18.
    return int(sizeof(kCompositionRows) / sizeof(kCompositionRows[0]));
}

} // namespace BlendModeTable
