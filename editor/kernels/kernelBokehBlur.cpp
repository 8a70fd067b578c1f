/*
 * Blurs an image with an aperture mask in the frequency domain and can brighten small highlights
 * first. kernelBokehBlur checks the radius and source, then hands the band to one of two stages
 * linked by the counter buffer: bokehCountLights fills it and bokehConvolve reads it. With bloom
 * on, counting must be finished for the rows a tile reads, margin included, before that tile is
 * convolved. Tiles write areas that abut without overlapping, so their order does not matter.
 * Source and destination must be separate buffers, because neighbouring tiles read the same margin
 * pixels again.
 */
#include "FilterFourier.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <algorithm>
#include <cmath>
#include <vector>

// "BokehBlur": the photo convolved with an aperture mask through a transform of
// split complex planes, tile by tile, after boosting isolated highlights.
//
// Mode 1 counts, into "lights" (one 32-bit counter per source pixel), the bright
// pixels (any colour above "bloomThreshold") of the window of 2r + 1 columns and
// 2r rows around each pixel of the rows "startY" .. "endY" - 1, positions outside
// the image mirrored. Mode 0 convolves the tiles "startN" .. "endN" - 1: tile n lies
// in tile column n mod "xcount" and tile row n div "xcount", reads the
// "tileWidth" × "tileHeight" block from (column × (tileWidth − 2r) − r, row ×
// (tileHeight − 2r) − r) with the edge pixels repeated, and writes its inner area
// without the r-wide margin. "mask" is the mask's spectrum (real plane, then
// imaginary plane, tileWidth × tileHeight each), "fft" the transform. Any other
// mode, or a tile layout that cannot hold the margin, writes nothing.

namespace {

// Tied to the tile limit below: 2 × 127 = 254 is still less than 256, so the largest radius leaves
// an inner area 2 pixels wide. Raising one limit alone breaks that fit.
constexpr int kBokehMaxRadius = 127;
constexpr int kBokehMaxTile = 256;

// The comparison is strict and alpha plays no part, so at a threshold of 255 no pixel counts as
// bright.
bool bokehBright(uint32_t p, float threshold)
{
    return float(KernelBand::redOf(p)) > threshold || float(KernelBand::greenOf(p)) > threshold
        || float(KernelBand::blueOf(p)) > threshold;
}

// Clearing the lowest set bit leaves 0 only for a power of two: 128 & 127 is 0, but 96 & 95 is 64.
// Zero would pass the bit test too, hence the n >= 1.
bool bokehPowerOfTwo(int n)
{
    return n >= 1 && (n & (n - 1)) == 0;
}

// Uses a sliding window in both directions, so the cost per pixel does not grow with the radius.
// The column sums are built afresh for the band's first row, so a band needs no result from
// another one.
void bokehCountLights(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int r)
{
    auto *lights = static_cast<uint32_t *>(band.value(QStringLiteral("lights")).value<void *>());
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!lights || rows.first >= rows.last)
        return;
    const float threshold = band.value(QStringLiteral("bloomThreshold")).toFloat();
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    const int stride = req->srcBytesPerLine / 4;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    const auto bright = [&](int x, int y) {
        return bokehBright(src[ptrdiff_t(y) * stride + x], threshold) ? 1 : 0;
    };
    // Bright pixels of each column over the rows y − r .. y + r − 1, kept running down the band.
    std::vector<int> columns(size_t(w), 0);
    for (int yy = rows.first - r; yy < rows.first + r; ++yy) {
        const int sy = KernelBand::mirror(yy, h);
        for (int x = 0; x < w; ++x)
            columns[size_t(x)] += bright(x, sy);
    }
    for (int y = rows.first; y < rows.last; ++y) {
        // The first row already has its sums. For r = 2 and y = 10 the window moves from rows 7 ..
        // 10 to 8 .. 11: row 7 leaves and row 11 enters.
        if (y > rows.first) {
            const int leaving = KernelBand::mirror(y - 1 - r, h);
            const int entering = KernelBand::mirror(y - 1 + r, h);
            for (int x = 0; x < w; ++x)
                columns[size_t(x)] += bright(x, entering) - bright(x, leaving);
        }
        int count = 0;
        for (int c = -r; c <= r; ++c)
            count += columns[size_t(KernelBand::mirror(c, w))];
        // The counters are packed w to a row, without the source's row padding, and bokehConvolve
        // indexes them the same way.
        uint32_t *out = lights + ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x) {
            out[x] = uint32_t(count);
            // Moves the window from x to x + 1: with r = 2 and x = 5, column 8 enters and column 3
            // leaves.
            count += columns[size_t(KernelBand::mirror(x + 1 + r, w))] - columns[size_t(KernelBand::mirror(x - r, w))];
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

// The parameters of one band, constant over its tiles. The pointers are borrowed from the request
// and are not freed here.
struct BokehTiles
{
    int r = 0;
    int width = 0;  // tile width W
    int height = 0; // tile height H
    int xcount = 0;
    const float *mask = nullptr;
    const FilterFourier::SplitTransform *fft = nullptr;
    // Bloom: factor, threshold, counters and the undilated pixels; off when factor is 0.
    float bloom = 0;
    float threshold = 0;
    const uint32_t *lights = nullptr;
    const uint32_t *original = nullptr;
};

void bokehConvolve(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int r)
{
    const int startN = band.value(QStringLiteral("startN")).toInt();
    const int endN = band.value(QStringLiteral("endN")).toInt();
    runner->initProgress(req, startN, endN);
    BokehTiles t;
    t.r = r;
    t.width = band.value(QStringLiteral("tileWidth")).toInt();
    t.height = band.value(QStringLiteral("tileHeight")).toInt();
    t.xcount = band.value(QStringLiteral("xcount")).toInt();
    t.mask = static_cast<const float *>(band.value(QStringLiteral("mask")).value<void *>());
    t.fft = static_cast<const FilterFourier::SplitTransform *>(band.value(QStringLiteral("fft")).value<void *>());
    t.bloom = band.value(QStringLiteral("bloom")).toFloat();
    t.threshold = band.value(QStringLiteral("bloomThreshold")).toFloat();
    t.lights = static_cast<const uint32_t *>(band.value(QStringLiteral("lights")).value<void *>());
    t.original = static_cast<const uint32_t *>(band.value(QStringLiteral("orgImage")).value<void *>());
    // A tile must be wider and higher than 2r, or the steps between tiles would be zero or
    // negative. With r = 10 a 16-pixel tile is refused, while a 128-pixel tile advances by 108.
    if (t.xcount < 1 || !bokehPowerOfTwo(t.width) || !bokehPowerOfTwo(t.height) || t.width <= 2 * r
        || t.height <= 2 * r || !t.mask || !t.fft || !req->src || !req->dst || req->dstWidth < req->srcWidth
        || req->dstHeight < req->srcHeight || endN <= startN)
        return;
    if (t.bloom != 0 && (!t.lights || !t.original))
        return;

    const int w = req->srcWidth;
    const int h = req->srcHeight;
    const int srcStride = req->srcBytesPerLine / 4;
    const int dstStride = req->dstBytesPerLine / 4;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    const int W = t.width;
    const int H = t.height;
    const size_t count = size_t(W) * size_t(H);
    // Alpha, red, green and blue planes in one allocation, overwritten by each tile and
    // transformed in place.
    std::vector<float> planes(4 * count);
    float *pa = planes.data();
    float *pr = pa + count;
    float *pg = pr + count;
    float *pb = pg + count;
    const float *mr = t.mask;
    const float *mi = t.mask + count;
    const int stepX = W - 2 * r;
    const int stepY = H - 2 * r;
    // Only isolated highlights bloom: fewer bright neighbours than half the window.
    const uint32_t crowd = uint32_t(int(double((2 * r + 1) * (2 * r + 1)) * 0.5));
    // Radii under 10 pull the factor towards 1: bloom 3 gives 2 at r = 5 and the full 3 from r =
    // 10 on.
    const float boost = float(double(std::min(float(r) / 10.0f, 1.0f)) * (double(t.bloom) - 1.0) + 1.0);

    for (int n = startN; n < endN; ++n) {
        const int tx = n % t.xcount;
        const int ty = n / t.xcount;
        const int outX = tx * stepX;
        const int outY = ty * stepY;
        // Clips the last tile of a row: with w = 300 and a step of 108, tile column 2 starts at
        // 216 and writes 84 pixels. A column starting at 324 gets a negative width and is skipped,
        // but still counts as progress.
        const int cols = std::min(stepX, w - outX);
        const int rowsOut = std::min(stepY, h - outY);
        if (cols > 0 && rowsOut > 0) {
            // Starting r pixels early gives each written pixel its full neighbourhood inside the
            // block; the wrap-around of the cyclic convolution then falls into the margin, which
            // is discarded.
            const int ox = outX - r;
            const int oy = outY - r;
            for (int j = 0; j < H; ++j) {
                const int sy = std::clamp(oy + j, 0, h - 1);
                const uint32_t *line = src + ptrdiff_t(sy) * srcStride;
                const size_t base = size_t(j) * size_t(W);
                for (int i = 0; i < W; ++i) {
                    const int sx = std::clamp(ox + i, 0, w - 1);
                    const uint32_t p = line[sx];
                    float vr = float(KernelBand::redOf(p));
                    float vg = float(KernelBand::greenOf(p));
                    float vb = float(KernelBand::blueOf(p));
                    // For r = 10 the limit is 441 × 0.5, truncated to 220, so a pixel with 219
                    // bright neighbours is boosted and one with 220 is not. At r = 0 the limit is
                    // 0 and nothing is boosted.
                    if (t.bloom != 0 && bokehBright(p, t.threshold) && t.lights[ptrdiff_t(sy) * w + sx] < crowd) {
                        // This image is indexed with the source's stride, so it must have the same
                        // row layout, unlike the packed counters.
                        const uint32_t o = t.original[ptrdiff_t(sy) * srcStride + sx];
                        const float orr = float(KernelBand::redOf(o));
                        const float og = float(KernelBand::greenOf(o));
                        const float ob = float(KernelBand::blueOf(o));
                        // Only a channel that exceeds the original is raised, by its excess: 250
                        // over 200 with a boost of 2 becomes 350. Values above 255 stay in the
                        // plane, so the blur spreads the extra light before the final clamp.
                        if (vr > orr)
                            vr = vr + (vr - orr) * boost;
                        if (vg > og)
                            vg = vg + (vg - og) * boost;
                        if (vb > ob)
                            vb = vb + (vb - ob) * boost;
                    }
                    pa[base + size_t(i)] = float(KernelBand::alphaOf(p));
                    pr[base + size_t(i)] = vr;
                    pg[base + size_t(i)] = vg;
                    pb[base + size_t(i)] = vb;
                }
                if (runner->isCanceled())
                    return;
            }
            // Two real channels ride in each complex transform.
            t.fft->transform2D(pa, pr, W, H, true);
            t.fft->transform2D(pg, pb, W, H, true);
            // Complex product with the mask's spectrum. The paired channels stay separate only if
            // the mask itself is real, and the spectrum must use the element order of this
            // transform. No scaling happens here, so the mask or the transform has to supply the
            // normalisation.
            for (int j = 0; j < H; ++j) {
                const size_t base = size_t(j) * size_t(W);
                for (size_t k = base; k < base + size_t(W); ++k) {
                    // Copies are needed because the next lines overwrite the planes while both old
                    // parts are still in use.
                    const float a = pa[k], b = pr[k], c = pg[k], d = pb[k];
                    pa[k] = a * mr[k] - b * mi[k];
                    pr[k] = b * mr[k] + a * mi[k];
                    pg[k] = c * mr[k] - d * mi[k];
                    pb[k] = d * mr[k] + c * mi[k];
                }
                if (runner->isCanceled())
                    return;
            }
            if (runner->isCanceled())
                return;
            t.fft->transform2D(pa, pr, W, H, false);
            t.fft->transform2D(pg, pb, W, H, false);
            const auto channel = [](float v) { return int(std::clamp(v, 0.0f, 255.0f)); };
            for (int j = r; j < r + rowsOut; ++j) {
                // Reads the result rotated by half a tile, which suits a mask centred at (W / 2, H
                // / 2). With H = 128, j = 10 reads row 74 and j = 70 wraps to row 6.
                const size_t row = size_t((j + H / 2) % H) * size_t(W);
                // The offset of −r cancels the loop's start at i = r, so the first pixel written
                // lands in column outX.
                uint32_t *out = dst + ptrdiff_t(outY + j - r) * dstStride + (outX - r);
                for (int i = r; i < r + cols; ++i) {
                    const size_t k = row + size_t((i + W / 2) % W);
                    out[i] = KernelBand::clampedArgb(channel(pa[k]), channel(pr[k]), channel(pg[k]), channel(pb[k]));
                }
                if (runner->isCanceled())
                    return;
            }
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

void kernelBokehBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // A missing mode becomes −1, which selects neither stage.
    const int mode = band.value(QStringLiteral("mode"), -1).toInt();
    const int r = band.value(QStringLiteral("radius")).toInt();
    // The destination is not checked here, since counting writes to its own buffer; bokehConvolve
    // checks it.
    if (r < 0 || r > kBokehMaxRadius || !req->src || req->srcWidth < 1 || req->srcHeight < 1)
        return;
    if (mode == 1)
        bokehCountLights(req, band, runner, r);
    else if (mode == 0)
        bokehConvolve(req, band, runner, r);
}

} // namespace

// The defaults leave bloom off. Modes −1 and 2 are within the declared range but do nothing.
LV_FILTER_KERNEL("BokehBlur", kernelBokehBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Items)
                     .addInt(QStringLiteral("mode"), -1, -1, 2)
                     .addInt(QStringLiteral("radius"), 10, 0, kBokehMaxRadius)
                     .addReal(QStringLiteral("bloom"), 0, 0, 3)
                     .addReal(QStringLiteral("bloomThreshold"), 255, 0, 255)
                     .addInt(QStringLiteral("xcount"), 1, 0, 1 << 20)
                     .addInt(QStringLiteral("ycount"), 1, 0, 1 << 20)
                     .addInt(QStringLiteral("tileWidth"), 128, 1, kBokehMaxTile)
                     .addInt(QStringLiteral("tileHeight"), 128, 1, kBokehMaxTile)
                     .addPointer(QStringLiteral("fft"), false)
                     .addPointer(QStringLiteral("mask"), false)
                     .addBuffer(QStringLiteral("lights"), 4, 0, false)
                     .addBuffer(QStringLiteral("orgImage"), 4, 0, false));
