#pragma once

#include <cmath>

// The settings of the single-image HDR look (FilterHDR), a plain value record
// copied whole: the pixel layout of the buffer it processes, the contrast stretch,
// the curve family and four passes of curve strength and blur. The saturations and
// the unsharp mask are kept for the callers; the look itself does not use them.
struct ToneMappingParameters
{
    struct Pass
    {
        bool enabled;
        float power; // 0 .. 100
        float blur;  // 0 .. 10000
    };

    struct UnsharpMask
    {
        bool enabled;
        float power; // 0 .. 100
        float blur;  // 0 .. 5000
        int threshold;
    };

    // Bytes a pixel; the first three are the colours, a fourth is left alone.
    int pixel_bytes = 4;
    int low_saturation = 100;
    int high_saturation = 100;
    bool stretch_contrast = true;
    // 0: power curves, 1: split line.
    int function_id = 0;
    Pass passes[4] = {{true, 59.2896f, 80.0f}, {false, 28.9617f, 17.2594f}, {false, 30.0f, 80.0f}, {false, 30.0f, 80.0f}};
    UnsharpMask unsharp_mask = {false, 19.1446f, 4.0f, 4};

    // The curve strength of pass i: 100 × (power / 100)^1.5; 0 for a pass that
    // does not exist.
    float get_power(int i) const
    {
        return i >= 0 && i < 4 ? 100.0f * powf(passes[i].power / 100.0f, 1.5f) : 0.0f;
    }
    float get_blur(int i) const { return i >= 0 && i < 4 ? passes[i].blur : 0.0f; }
    // 10 × (power / 100)^3.
    float get_unsharp_mask_power() const { return 10.0f * powf(unsharp_mask.power / 100.0f, 3.0f); }
    float get_unsharp_mask_blur() const { return unsharp_mask.blur; }
};
