#include "FilterDespeckleEngine.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <climits>
#include <memory>
#include <vector>

// Despeckle: an adaptive median of the luminance. Each pixel becomes a random one
// of the pixels of the median level among the window's pixels strictly between
// "black" and "white" (itself when there is none). With "adaptive" the window's
// radius shrinks by one after a pixel whose window holds fewer than radius dark and
// fewer than radius light pixels, and grows back toward "radius" otherwise; the
// radius carries from row to row. The band polls the cancel flag after each row.

namespace {

// The first level whose running count from level 0 reaches half; eight levels at a
// time up to the group that holds it.
int despeckleMedianLevel(const int32_t *counts, int half)
{
    int sum = 0;
    int v = 0;
    for (; v < 248; v += 8) {
        int group = 0;
        for (int j = 0; j < 8; ++j)
            group += counts[v + j];
        if (sum + group >= half)
            break;
        sum += group;
    }
    for (sum += counts[v]; sum < half && v < 255;)
        sum += counts[++v];
    return v;
}

// Row y of the fixed-radius despeckle (rows top .. bottom of the window), from the
// levels of the band (levels, row 0 being image row levelsTop). The window of each
// pixel is counted by a sliding histogram of its in-range levels; the pixel picked
// is the one the rings of FilterDespeckleEngine hold at the drawn place. A ring
// starts empty at each row, takes the pixels of its level in the order they enter
// (the first window row by row, then each entering column top to bottom) and drops
// its oldest whenever one of its level leaves, so it holds the last count pixels
// of its level to have entered: the pick walks that order back from the newest.
void despeckleFixedRow(const FilterDespeckleEngine::Engine &engine, const uint8_t *levels, int levelsTop,
                       const uint32_t *src, uint32_t *dst, int W, int R, int top, int bottom, int y)
{
    int32_t counts[256] = {};
    int inRange = 0;
    // The median level of the last window and how many in-range pixels lie below it:
    // the next window's median is found by stepping from there.
    int median = 0, below = 0;
    const auto level = [&](int x, int yy) { return int(levels[size_t(yy - levelsTop) * size_t(W) + size_t(x)]); };
    const auto column = [&](int x, int sign) {
        for (int yy = top; yy <= bottom; ++yy) {
            const int v = level(x, yy);
            if (v > engine.black && v < engine.white) {
                counts[v] += sign;
                inRange += sign;
                below += v < median ? sign : 0;
            }
        }
    };
    const int first = qMin(R, W - 1);
    for (int x = 0; x <= first; ++x)
        column(x, 1);
    const uint32_t *row = src + size_t(y) * size_t(W);
    for (int x = 0; x < W; ++x) {
        if (x > 0) {
            if (x - R - 1 >= 0)
                column(x - R - 1, -1);
            if (x + R <= W - 1)
                column(x + R, 1);
        }
        if (inRange == 0) {
            dst[x] = row[x];
            continue;
        }
        // The first level whose running count from level 0 reaches half.
        const int half = (inRange + 1) / 2;
        while (below + counts[median] < half)
            below += counts[median++];
        while (below >= half)
            below -= counts[--median];
        const int v = median;
        const int z = KernelRandom::draw();
        // The place from the newest of the level's last counts[v] entries.
        int back = counts[v] - 1 - z % counts[v];
        const uint32_t *picked = nullptr;
        for (int cx = qMin(x + R, W - 1); cx > first && !picked; --cx)
            for (int yy = bottom; yy >= top; --yy)
                if (level(cx, yy) == v && back-- == 0) {
                    picked = src + size_t(yy) * size_t(W) + size_t(cx);
                    break;
                }
        for (int yy = bottom; yy >= top && !picked; --yy)
            for (int cx = first; cx >= 0; --cx)
                if (level(cx, yy) == v && back-- == 0) {
                    picked = src + size_t(yy) * size_t(W) + size_t(cx);
                    break;
                }
        dst[x] = picked ? *picked : row[x];
    }
}

void kernelDespeckle(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace FilterDespeckleEngine;
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int R = qBound(1, band.value(QStringLiteral("radius")).toInt(), kMaxRadius);
    const bool adaptive = band.value(QStringLiteral("adaptive")).toBool();
    Engine engine(band.value(QStringLiteral("black")).toInt(), band.value(QStringLiteral("white")).toInt());
    const int W = im.width;
    const int H = im.height;
    int r = R;
    // The levels of the rows the band's windows reach, each taken once.
    const int top = qMax(rows.first - R, 0), bottom = qMin(rows.last - 1 + R, H - 1);
    std::vector<uint8_t> levels(size_t(qMax(0, bottom - top + 1)) * size_t(W));
    for (int y = top; y <= bottom; ++y) {
        const uint32_t *row = im.srcRow(y);
        uint8_t *out = levels.data() + size_t(y - top) * size_t(W);
        for (int x = 0; x < W; ++x)
            out[x] = uint8_t(luminanceOf(row[x]));
    }
    engine.levels = levels.data();
    engine.levelsFrom = im.srcRow(top);
    const QVariant seed = band.value(QStringLiteral("seed"));
    if (!adaptive) {
        for (int y = rows.first; y < rows.last; ++y) {
            KernelRandom::seedRow(seed, y);
            despeckleFixedRow(engine, levels.data(), top, im.src, im.dstRow(y), W, R, qMax(y - R, 0),
                              qMin(y + R, H - 1), y);
            runner->stepProgress();
            if (runner->isCanceled())
                return;
        }
        return;
    }
    // Zeroed, as the rings' references are only read where counted.
    std::unique_ptr<Histogram> h(new Histogram());
    for (int y = rows.first; y < rows.last; ++y) {
        KernelRandom::seedRow(seed, y);
        despeckleFillWindow(engine, h.get(), im.src, W, 0, qMax(y - r, 0), qMin(r, W - 1), qMin(y + r, H - 1));
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            despeckleSlideWindow(engine, h.get(), im.src, W, qMax(x - r, 0), qMax(y - r, 0), qMin(x + r, W - 1),
                                 qMin(y + r, H - 1));
            const int n = engine.inRangeCount;
            if (n == 0) {
                dst[x] = im.srcRow(y)[x];
            } else {
                const int v = despeckleMedianLevel(h->counts, (n + 1) / 2);
                const Ring &ring = h->rings[v];
                const int z = KernelRandom::draw();
                dst[x] = ring.count > 0 ? *ring.refs[(ring.start + z % ring.count) % kRingSize] : im.srcRow(y)[x];
            }
            if (adaptive) {
                if (engine.darkCount < r && engine.lightCount < r)
                    r = qMax(r - 1, 1);
                else
                    r = qMin(r + 1, R);
            }
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

} // namespace

LV_FILTER_KERNEL("Despeckle", kernelDespeckle, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .setRandom(true)
        .addInt(QStringLiteral("radius"), 2, 1, FilterDespeckleEngine::kMaxRadius)
        .addInt(QStringLiteral("black"), 0, 0, 255)
        .addInt(QStringLiteral("white"), 255, 0, 255)
        .addBool(QStringLiteral("adaptive"), false)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX));
