#pragma once

#include "FilterSimpleWorker.h"

// Local level enhancement: each colour channel stretched between the cut points of
// its window ("threshold" percent left out at each end, "radius" the window's half
// side) by the "LocalLevelEnhancement" kernel. Three preset levels (low, middle,
// high) give the threshold alone.
class FilterLocalLevelEnhancementWorker : public FilterSimpleWorker
{
public:
    FilterLocalLevelEnhancementWorker();

    // {"threshold": the selected level's value / 100}.
    ActionProperty presetActionProperty() const override;
};
