#pragma once

#include <QImage>

#include <functional>

// The soft copy of an 8-bit mask, tile by tile, for a blur that reaches r pixels
// each way (edges repeated) and leaves a window of one value as it is: a tile
// whose area within r holds one value v becomes uniform[v]; the other tiles are
// copied, each grown by r with its edges repeated where it leaves the mask, into
// the cells of one atlas that the blur works on at once, and copied back. A
// tile's pixels see only their own cell there, as they would see the mask, so the
// copy is the whole mask's blur byte for byte. Masks are mostly such areas of one
// value (kept, removed) with edges between them.
namespace TileSoftening {

// Replaces an Alpha8 atlas by its blur.
using Blur = std::function<void(QImage &atlas)>;

// The soft copy of mask (Alpha8) with reach r, or a null image when tiles do not
// pay (r beyond 16, a mask of few tiles, most tiles mixed) or the memory cannot
// be had: the caller then blurs the whole mask. The steps go to bands on up to
// threads threads, a thread for every few megabytes.
QImage soften(const QImage &mask, int r, const uchar *uniform, int threads, const Blur &blur);

} // namespace TileSoftening
