#pragma once

#include "FilterParamSpec.h"

// What the hue and saturation kernel computes outside its pixel loop: the gain
// that a positive saturation setting multiplies the HSL saturation by, and the
// weight with which a hue range acts on a hue.
class FilterHueSaturationEngine
{
public:
    // The master and the channels after it.
    static constexpr int kChannels = 10;

    // 101 gains, indexed by the saturation setting 0..100; constant, shared by
    // every thread.
    static const float *get_saturation_buff();

    // The weight of the range r0, r1, r2, r3 (degrees 0..359 round the circle from
    // r0; a limit below r0 lies past 360) at the HSL hue: 1 from r1 to r2, rising
    // from r0 and falling to r3 in straight lines, 0 outside.
    static float rangeWeight(int hue, int r0, int r1, int r2, int r3);

    // "channel" (0 to the ten channels the kernel holds) and each channel's
    // "hue%d", "saturation%d", "lightness%d" and "hr0_%d" .. "hr3_%d", bounded to
    // what the tool offers; the kernel's and the worker's declarations add the rest.
    static FilterParamSpec channelKeys();
};
