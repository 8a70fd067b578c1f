#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <vector>

// Glass tiles: every tile shows a half-size view of the region twice its size
// around it. Tile n of size s along an axis is centred at n s and covers
// n s - ceil(s / 2) .. n s + floor(s / 2) - 1, anchored at row and column 0.

namespace {

constexpr int kMaxTile = 65536;

// The tile base n s of the tile that holds v (v >= 0), for s >= 2.
inline int tileBase(int v, int s)
{
    return (v + (s + 1) / 2) / s * s;
}

// Source row of destination row y: rows mirror at the far edge.
inline int glassRow(int y, int th, int mode, int H)
{
    if (mode == 1)
        return y;
    int E = th >= 2 ? 2 * y - tileBase(y, th) : 2 * y;
    E = qAbs(E);
    if (E >= H)
        E = 2 * H - 1 - E;
    return qBound(0, E, H - 1);
}

void kernelGlassTile(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int tw = band.value(QStringLiteral("width")).toInt();
    const int th = band.value(QStringLiteral("height")).toInt();
    const int mode = band.value(QStringLiteral("mode")).toInt();
    // Source columns, once per band: past the right edge a column keeps its own
    // place, before the left edge it reads column 0.
    std::vector<int> column(static_cast<size_t>(W), 0);
    for (int x = 0; x < W; ++x) {
        if (mode == 2) {
            column[size_t(x)] = x;
            continue;
        }
        const int G = tw >= 2 ? 2 * x - tileBase(x, tw) : 2 * x;
        column[size_t(x)] = G >= W ? x : G < 0 ? 0 : G;
    }
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(glassRow(y, th, mode, H));
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x)
            dst[x] = src[column[size_t(x)]];
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("GlassTile", kernelGlassTile, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("width"), 40, 0, kMaxTile)
        .addInt(QStringLiteral("height"), 40, 0, kMaxTile)
        .addInt(QStringLiteral("mode"), 0, -kMaxTile, kMaxTile));
