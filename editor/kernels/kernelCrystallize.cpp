#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <vector>

namespace {

constexpr int kMaxCellSize = 65536;

struct Seed {
    int x;
    int y;
};

// The seeds a span of one row inside one grid column weighs, in the order they
// are tried: the pixel's own cell first, then the 5 x 5 cells around it row by
// row. Each carries its x, its squared row distance and the colour under it.
struct CrystalCandidates
{
    int count = 0;
    qint64 x[26];
    quint64 dy2[26];
    uint32_t colour[26];
};

// The nearest candidate of every pixel x0 .. x0 + n - 1 of the span, in T (a
// 32-bit type only when every sum of the span fits it): candidate after candidate
// over the whole span, a pixel moving on only to a strictly nearer one, so ties
// keep the earlier candidate as the pixel-by-pixel search does.
template <typename T>
LV_KERNEL_INLINE void crystalSpan(const CrystalCandidates &cand, int x0, int n, T *bestD, T *bestK,
                                  uint32_t *dst)
{
    for (int k = 0; k < cand.count; ++k) {
        const T dy2 = T(cand.dy2[k]);
        const T first = T(qint64(x0) - cand.x[k]);
        const T kk = T(k);
        if (k == 0) {
            for (int i = 0; i < n; ++i) {
                const T dx = first + T(i);
                bestD[i] = dx * dx + dy2;
                bestK[i] = 0;
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const T dx = first + T(i);
            const T d = dx * dx + dy2;
            const bool nearer = d < bestD[i];
            bestD[i] = nearer ? d : bestD[i];
            bestK[i] = nearer ? kk : bestK[i];
        }
    }
    for (int i = 0; i < n; ++i)
        dst[i] = cand.colour[bestK[i]];
}

LV_KERNEL_CLONES void crystalSpan32(const CrystalCandidates &cand, int x0, int n, int32_t *bestD, int32_t *bestK,
                                    uint32_t *dst)
{
    crystalSpan<int32_t>(cand, x0, n, bestD, bestK, dst);
}

// Far seeds (a caller's table, or cells of thousands of pixels): the same search
// in 64 bits, pixel by pixel.
void crystalSpan64(const CrystalCandidates &cand, int x0, int n, uint32_t *dst)
{
    for (int i = 0; i < n; ++i) {
        const qint64 x = qint64(x0) + i;
        int best = 0;
        quint64 bestD = 0;
        for (int k = 0; k < cand.count; ++k) {
            const qint64 dx = x - cand.x[k];
            const quint64 d = quint64(dx * dx) + cand.dy2[k];
            if (k == 0 || d < bestD) {
                bestD = d;
                best = k;
            }
        }
        dst[i] = cand.colour[best];
    }
}

// Each pixel takes the colour of the source pixel under the nearest seed among
// the seeds of the 5 x 5 grid cells around its own ("pts": rows x cols seeds, row
// by row, one per cell of cellSize pixels); ties keep the earlier seed, so the
// pixel's own cell wins. A seed outside the image reads the nearest edge pixel.
// The pixels of one row inside one grid column share their candidates, so these
// are gathered once per such span.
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
    const int spanMax = qMin(s, im.width);
    std::vector<int32_t> bestD(static_cast<size_t>(spanMax));
    std::vector<int32_t> bestK(static_cast<size_t>(spanMax));
    CrystalCandidates cand;
    for (int y = rows.first; y < rows.last; ++y) {
        const int cy = y / s;
        uint32_t *dst = im.dstRow(y);
        const int r0 = qMax(cy - 2, 0);
        const int r1 = qMin(cy + 2, gridRows - 1);
        for (int x0 = 0, cx = 0; x0 < im.width; x0 += s, ++cx) {
            const int n = int(qMin(qint64(s), qint64(im.width) - x0));
            const qint64 xLast = qint64(x0) + n - 1;
            cand.count = 0;
            bool fits32 = true;
            auto add = [&](const Seed &sd) {
                const qint64 dy = qint64(y) - sd.y;
                const quint64 dy2 = quint64(dy * dy);
                const qint64 far = qMax(qAbs(qint64(x0) - sd.x), qAbs(xLast - sd.x));
                fits32 = fits32 && dy2 <= quint64(INT32_MAX) && far <= 46340
                         && dy2 + quint64(far * far) <= quint64(INT32_MAX);
                const int k = cand.count++;
                cand.x[k] = sd.x;
                cand.dy2[k] = dy2;
                cand.colour[k] = im.srcRow(qBound(0, sd.y, im.height - 1))[qBound(0, sd.x, im.width - 1)];
            };
            add(seed(qMin(cy, gridRows - 1), qMin(cx, gridCols - 1)));
            for (int r = r0; r <= r1; ++r) {
                for (int c = qMax(cx - 2, 0); c <= qMin(cx + 2, gridCols - 1); ++c)
                    add(seed(r, c));
            }
            if (fits32)
                crystalSpan32(cand, x0, n, bestD.data(), bestK.data(), dst + x0);
            else
                crystalSpan64(cand, x0, n, dst + x0);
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
