#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// Fills the masked pixels of an image by coherence transport: pixel by pixel in the
// order of their distance from the hole's edge, each from a weighted average of the
// known pixels within 5 pixels, weighted towards those lying along the local image
// structure (the structure tensor of a smoothed copy), so that edges running into
// the hole carry on across it. Single-threaded and self-contained; nothing is kept
// between calls.
class BrushInpaintBCTEngine
{
public:
    BrushInpaintBCTEngine();
    virtual ~BrushInpaintBCTEngine();

    // Fills the pixels of src where mask is non-zero and writes channels 0 to 2
    // (blue, green, red of ARGB32) of every pixel into dst; byte 3 is never written.
    // src and dst: 32-bit images of one size; mask: 8-bit of that size. dst is left
    // as it was when there is nothing to fill or the fill fails (a hole pixel with no
    // known pixel within reach, a hole covering the whole image, no memory), so the
    // caller passes a copy of src. The rectangle and the integer are not used.
    void run(const QImage &src, QImage &dst, const QImage *mask, const QRect &rect, int value);

    // The distance from the hole's edge by which run orders its fill, for every
    // pixel of mask (8-bit, non-zero = hole), row-major: -1 for known pixels, 0 on
    // the hole's rim, +infinity where the march never arrives.
    static std::vector<double> fillDistances(const QImage &mask);
};
