#include "BlendModeComboBox.h"

namespace {

// A row without key is a separator.
struct BlendRow
{
    const char *key;
    const char *id;
    int mode;
};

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

struct CompositionRow
{
    const char *key;
    QPainter::CompositionMode mode;
};

const CompositionRow kCompositionRows[] = {
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/normal"), QPainter::CompositionMode_SourceOver},
    {nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/darken"), QPainter::CompositionMode_Darken},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/multiply"), QPainter::CompositionMode_Multiply},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/colorburn"), QPainter::CompositionMode_ColorBurn},
    {nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/lighten"), QPainter::CompositionMode_Lighten},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/screen"), QPainter::CompositionMode_Screen},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/colordodge"), QPainter::CompositionMode_ColorDodge},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/add"), QPainter::CompositionMode_Plus},
    {nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/overlay"), QPainter::CompositionMode_Overlay},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/softlight"), QPainter::CompositionMode_SoftLight},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/hardlight"), QPainter::CompositionMode_HardLight},
    {nullptr, QPainter::CompositionMode_SourceOver},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/difference"), QPainter::CompositionMode_Difference},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "blendmode/exclusion"), QPainter::CompositionMode_Exclusion},
    {QT_TRANSLATE_NOOP("CompositionModeComboBox", "Xor"), QPainter::RasterOp_SourceXorDestination},
};

constexpr int kBlendCount = int(sizeof(kBlendRows) / sizeof(kBlendRows[0]));
constexpr int kCompositionCount = int(sizeof(kCompositionRows) / sizeof(kCompositionRows[0]));

} // namespace

BlendModeComboBox::BlendModeComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    for (int i = 0; i < kBlendCount; ++i) {
        const BlendRow &row = kBlendRows[i];
        if (!row.key)
            insertSeparator(count());
        else
            addItem(tr(row.key), QString::fromLatin1(row.id));
    }
}

void BlendModeComboBox::setBlendMode(int mode)
{
    for (const BlendRow &row : kBlendRows) {
        if (!row.key || row.mode != mode)
            continue;
        const int index = findData(QString::fromLatin1(row.id));
        if (index >= 0 && index != currentIndex())
            setCurrentIndex(index);
        return;
    }
}

int BlendModeComboBox::indexToBlendMode(int index)
{
    return index >= 0 && index < kBlendCount ? kBlendRows[index].mode : 0;
}

int BlendModeComboBox::rowCount()
{
    return kBlendCount;
}

CompositionModeComboBox::CompositionModeComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    for (int i = 0; i < kCompositionCount; ++i) {
        const CompositionRow &row = kCompositionRows[i];
        if (!row.key)
            insertSeparator(count());
        else
            addItem(tr(row.key), int(row.mode));
    }
}

void CompositionModeComboBox::setMode(QPainter::CompositionMode mode)
{
    const int index = findData(int(mode));
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

QPainter::CompositionMode CompositionModeComboBox::mode() const
{
    return indexToCompositionMode(currentTrackingIndex());
}

QPainter::CompositionMode CompositionModeComboBox::indexToCompositionMode(int index)
{
    return index >= 0 && index < kCompositionCount ? kCompositionRows[index].mode
                                                   : QPainter::CompositionMode_SourceOver;
}

int CompositionModeComboBox::rowCount()
{
    return kCompositionCount;
}
