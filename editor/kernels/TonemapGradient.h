#pragma once

// What the contrast-domain kernels read of a gradient pyramid level: its
// elements, two floats each, row-major (element (x, y) at y × width + x), and
// the view of a whole level that the pyramid fills for "MantiukGradient" (the
// other gradient kernels take the address of the first element and "width").
// The pyramid owns the elements; the view only points at them.

#include <QtGlobal>

struct XYGradient
{
    float x = 0.0f; // the x gradient
    float y = 0.0f; // the y gradient
};

static_assert(sizeof(XYGradient) == 2 * sizeof(float), "a gradient element is two packed floats");

struct TonemapGradientView
{
    XYGradient *elements = nullptr;
    qint64 width = 0;
    qint64 height = 0;
};
