#pragma once

#include <QImage>
#include <QSize>
#include <QVariant>

class FilterWorker;

// The 8-bit masks of the fill and cut-out workers: reading one from outside
// parameters, and its soft copy through the "BlurAlpha8" tent blur and a tone table.
namespace BrushMaskSoftening {

// The mask in value when it is an Alpha8 image of size, else a new all-255 mask of
// size (null when its memory cannot be had).
QImage boundedMask(const QVariant &value, const QSize &size);

// mask blurred with radius and mapped through the 256 bytes of lut on worker's
// filter threads over progressStart .. progressEnd; a copy of mask for a radius
// of 0 or less, null when its memory cannot be had.
QImage soften(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
              int progressEnd);

// mask through one "BlurAlpha8" request over the whole image, whatever the
// radius (the kernel copies for 0); null for a null mask or without memory.
QImage softenWhole(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
                   int progressEnd);

} // namespace BrushMaskSoftening
