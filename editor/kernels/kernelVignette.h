#pragma once

// The shape of the "Vignette" kernel's falloff on an image of width x height
// pixels for its "amount" and "size": the diagonal, the jitter radius, the outer
// radius (full strength beyond it), the width of the ramp inside it and the inner
// radius (unchanged within it), and the strength at the outer radius (0..1).
struct VignetteGeometry
{
    double diagonal = 0;
    int jitter = 1;
    int k = 0; // the outer radius in percent of half the diagonal
    double outer = 0;
    double width = 0;
    double inner = 0;
    double strength = 0;
};

VignetteGeometry vignetteGeometry(int width, int height, int amount, int size);
