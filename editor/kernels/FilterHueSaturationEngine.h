#pragma once

// What the hue and saturation kernel computes outside its pixel loop: the gain
// that a positive saturation setting multiplies the HSL saturation by, and the
// weight with which a hue range acts on a hue.
class FilterHueSaturationEngine
{
public:
    // 101 gains, indexed by the saturation setting 0..100; constant, shared by
    // every thread.
    static const float *get_saturation_buff();

    // The weight of the range r0, r1, r2, r3 (degrees 0..359 round the circle from
    // r0; a limit below r0 lies past 360) at the HSL hue: 1 from r1 to r2, rising
    // from r0 and falling to r3 in straight lines, 0 outside.
    static float rangeWeight(int hue, int r0, int r1, int r2, int r3);
};
