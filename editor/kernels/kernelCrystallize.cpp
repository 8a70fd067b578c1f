#include "FilterKernelRegistry.h"
#include "KernelBand.h"

namespace {

constexpr int kMaxCellSize = 65536;

struct Seed {
    int x;
    int y;
};

// Squared distance, without overflow for any seed position.
quint64 distance2(int x, int y, const Seed &s)
{
    const qint64 dx = qint64(x) - s.x;
    const qint64 dy = qint64(y) - s.y;
    return quint64(dx * dx) + quint64(dy * dy);
}

// Each pixel takes the colour of the source pixel under the nearest seed among
// the seeds of the 5 x 5 grid cells around its own ("pts": rows x cols seeds, row
// by row, one per cell of cellSize pixels); ties keep the earlier seed, so the
// pixel's own cell wins. A seed outside the image reads the nearest edge pixel.
void kernelCrystallize(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const auto *seeds = static_cast<const Seed *>(band.value(QStringLiteral("pts")).value<void *>());
    const int s = qMax(1, band.value(QStringLiteral("cellSize")).toInt());
    // The grid never has more cells than cover the image, so a table made for the
    // image is never read past its end.
    const int gridRows = qMin(band.value(QStringLiteral("rows")).toInt(), (im.height + s - 1) / s);
    const int gridCols = qMin(band.value(QStringLiteral("cols")).toInt(), (im.width + s - 1) / s);
    if (!seeds || gridRows <= 0 || gridCols <= 0)
        return;
    auto seed = [&](int r, int c) -> const Seed & { return seeds[qint64(r) * gridCols + c]; };
    for (int y = rows.first; y < rows.last; ++y) {
        const int cy = y / s;
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const int cx = x / s;
            const Seed *best = &seed(qMin(cy, gridRows - 1), qMin(cx, gridCols - 1));
            quint64 bestD = distance2(x, y, *best);
            for (int r = qMax(cy - 2, 0); r <= qMin(cy + 2, gridRows - 1); ++r) {
                for (int c = qMax(cx - 2, 0); c <= qMin(cx + 2, gridCols - 1); ++c) {
                    const quint64 d = distance2(x, y, seed(r, c));
                    if (d < bestD) {
                        bestD = d;
                        best = &seed(r, c);
                    }
                }
            }
            const int sx = qBound(0, best->x, im.width - 1);
            const int sy = qBound(0, best->y, im.height - 1);
            dst[x] = im.srcRow(sy)[sx];
        }
        runner->stepProgress();
    }
}

} // namespace

// A seed per pixel at most: the buffer of eight bytes per pixel holds any grid.
LV_FILTER_KERNEL("Crystallize", kernelCrystallize, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("cellSize"), 4, 1, kMaxCellSize)
        .addInt(QStringLiteral("rows"), 1, 0, INT_MAX)
        .addInt(QStringLiteral("cols"), 1, 0, INT_MAX)
        .addBuffer(QStringLiteral("pts"), int(sizeof(Seed)), 0, true));
