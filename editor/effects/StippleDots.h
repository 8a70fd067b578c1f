#pragma once

#include <QRectF>
#include <QRgb>

#include <vector>

// The dots of a stipple drawing in the order they are painted, each its ellipse's
// rectangle in the result and its colour. The "StippleDots" kernel paints them
// band by band: each band paints, over white, the dots that reach its rows, in
// that order, so that the bands together paint what one painter would.
struct StippleDots
{
    struct Dot
    {
        QRectF rect;
        QRgb colour;
    };
    std::vector<Dot> dots;
};
