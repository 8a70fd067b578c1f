#include "FilterDespeckleEngine.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelRandom.h"
#include "KernelSimd.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

// Despeckle: an adaptive median of the luminance. Each pixel becomes a random one
// of the pixels of the median level among the window's pixels strictly between
// "black" and "white" (itself when there is none). With "adaptive" the window's
// radius shrinks by one after a pixel whose window holds fewer than radius dark and
// fewer than radius light pixels, and grows back toward "radius" otherwise; the
// radius carries from row to row over the whole picture, whatever its bands, so
// that every thread count gives the same pixels. The band polls the cancel flag
// after each row.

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

// Loads and stores go through memcpy in the loops themselves: the AVX2 clone may
// hand no 256-bit vector to or from a helper of the baseline (clang refuses it).
typedef uint8_t v32b __attribute__((vector_size(32)));

// The largest radius whose windows' counts fit the byte lanes of despeckleMedians.
constexpr int kMaxByteRadius = 7;

// For the 32 windows of columns x - R .. x + R (x = x0 .. x0 + 31) over the rows of
// levelRows (levels at or below black as 0, at or above white as 255): the median
// in-range level (the largest t with at most half - 1 in-range levels below it,
// found bit by bit from the counts of levels at or above each t tried), how many
// levels of the window are that level, and how many are in range. Where anything
// is in range the median m lies below 255, and m + 1 is the last t refused (the
// lowest bit clear in m, above it m's bits, below it none), m itself the last t
// taken or 0: the count of m is the difference of those two counts. Each row's
// sum is taken apart from the others' so that the rows' chains overlap.
LV_KERNEL_CLONES void despeckleMedians(const uint8_t *const *levelRows, int rowsOf, int R, int x0, uint8_t *median,
                                       uint8_t *count, uint8_t *inRange)
{
    // The windows n columns wide; the usual radius 2 with n known here.
    const auto windows = [&](int n) LV_KERNEL_LAMBDA {
        v32b dark = {}, light = {};
        for (int i = 0; i < rowsOf; ++i) {
            const uint8_t *row = levelRows[i] + x0 - R;
            v32b rowDark = {}, rowLight = {};
            for (int dx = 0; dx < n; ++dx) {
                v32b l;
                std::memcpy(&l, row + dx, sizeof l);
                rowDark -= v32b(l == 0);
                rowLight -= v32b(l == 255);
            }
            dark += rowDark;
            light += rowLight;
        }
        const uint8_t total = uint8_t(rowsOf * n);
        const v32b in = total - dark - light;
        // Refused where more than dark + half - 1 levels lie below t, that is where
        // fewer than need lie at or above it.
        const v32b need = total - (dark + ((in + 1) >> 1) - 1);
        v32b m = {};
        v32b taken = v32b{} + total, refused = {};
        for (int bit = 128; bit > 0; bit >>= 1) {
            const v32b t = m | uint8_t(bit);
            v32b atOrAbove = {};
            for (int i = 0; i < rowsOf; ++i) {
                const uint8_t *row = levelRows[i] + x0 - R;
                v32b rowCount = {};
                for (int dx = 0; dx < n; ++dx) {
                    v32b l;
                    std::memcpy(&l, row + dx, sizeof l);
                    rowCount -= v32b(l >= t);
                }
                atOrAbove += rowCount;
            }
            const v32b take = v32b(atOrAbove >= need);
            m = take ? t : m;
            taken = take ? atOrAbove : taken;
            refused = take ? refused : atOrAbove;
        }
        const v32b same = taken - refused;
        std::memcpy(median + x0, &m, sizeof m);
        std::memcpy(count + x0, &same, sizeof same);
        std::memcpy(inRange + x0, &in, sizeof in);
    };
    if (R == 2)
        windows(5);
    else
        windows(2 * R + 1);
}

// For the same 32 windows: the place (column by column, each top to bottom) of the
// window's level of median whose turn among them is target, or centre where the
// window holds nothing in range.
LV_KERNEL_CLONES void despecklePlaces(const uint8_t *const *levelRows, int rowsOf, int R, int x0,
                                      const uint8_t *median, const uint8_t *target, const uint8_t *inRange,
                                      uint8_t centre, uint8_t *place)
{
    const int n = 2 * R + 1;
    v32b m, goal, in;
    std::memcpy(&m, median + x0, sizeof m);
    std::memcpy(&goal, target + x0, sizeof goal);
    std::memcpy(&in, inRange + x0, sizeof in);
    v32b seen = {}, at = {};
    uint8_t j = 0;
    for (int dx = 0; dx < n; ++dx) {
        for (int i = 0; i < rowsOf; ++i, ++j) {
            v32b l;
            std::memcpy(&l, levelRows[i] + x0 - R + dx, sizeof l);
            const v32b match = v32b(l == m);
            at = (match & v32b(seen == goal)) != 0 ? v32b{} + j : at;
            seen -= match;
        }
    }
    at = in == 0 ? v32b{} + centre : at;
    std::memcpy(place + x0, &at, sizeof at);
}

// target[i] = values[i] % count[i] for i < n (n >= 8), eight at a time. A float
// quotient truncated is exact for numerators below 2^24 and counts below 256 (its
// error stays below 1 / count, the least distance of a non-integer quotient from a
// whole number): z = h 2^16 + l goes as (h % c) 2^16 + l, which stays below 2^24,
// for values below 2^31. A count of 0 reads as 1 (its target is not read).
LV_KERNEL_CLONES void despeckleTargets(const int *values, const uint8_t *count, uint8_t *target, int n)
{
    using namespace KernelSimd;
    for (int i0 = 0;; i0 += 8) {
        const int i = qMin(i0, n - 8);
        v8i z;
        std::memcpy(&z, values + i, sizeof z);
        uint64_t counts;
        std::memcpy(&counts, count + i, sizeof counts);
        const int32_t low = int32_t(uint32_t(counts)), high = int32_t(uint32_t(counts >> 32));
        v8i c = v8i{low, low, low, low, high, high, high, high} >> v8i{0, 8, 16, 24, 0, 8, 16, 24} & 255;
        c -= c == 0;
        const v8f cf = __builtin_convertvector(c, v8f);
        const v8i h = z >> 16;
        const v8i hRest = h - __builtin_convertvector(__builtin_convertvector(h, v8f) / cf, v8i) * c;
        const v8i rest = hRest << 16 | (z & 65535);
        const v32b r = v32b(rest - __builtin_convertvector(__builtin_convertvector(rest, v8f) / cf, v8i) * c);
        const v8b bytes = __builtin_shufflevector(r, r, 0, 4, 8, 12, 16, 20, 24, 28);
        std::memcpy(target + i, &bytes, sizeof bytes);
        if (i + 8 >= n)
            break;
    }
}

// The next n draws of the row into values, in the AVX2 clone four steps of the
// congruence to a vector where the baseline takes two.
LV_KERNEL_CLONES void despeckleDraws(KernelRandom::RowDraws &draws, int *values, int n)
{
    draws.draws(values, n);
}

// Pixels xFrom .. W - 1 of row y of the fixed-radius despeckle (xFrom > 2 R, where
// the rings hold each level's pixels of the window, column by column, each top to
// bottom, and xFrom + 32 <= W - R; row y is pixelRows[centreRow]): the medians and
// places of 32 windows at a time in byte lanes, the windows reaching past the row's
// end one by one; the draws in the order of the pixels, taken all at once into
// values. A window with nothing in range takes the place of its own pixel, so that
// every pixel is written from its place.
void despeckleVectorRow(const uint8_t *const *levelRows, const uint32_t *const *pixelRows, int rowsOf,
                        int centreRow, uint32_t *dst, int W, int R, int xFrom, KernelRandom::RowDraws &draws,
                        uint8_t *median, uint8_t *count, uint8_t *inRange, uint8_t *target, uint8_t *place,
                        int *values)
{
    const int full = W - R; // windows x < full lie inside the row
    for (int x0 = xFrom;; x0 += 32) {
        const int at = qMin(x0, full - 32);
        despeckleMedians(levelRows, rowsOf, R, at, median, count, inRange);
        if (at + 32 >= full)
            break;
    }
    for (int x = full; x < W; ++x) {
        int levels[(2 * kMaxByteRadius + 1) * (2 * kMaxByteRadius + 1)];
        int in = 0;
        for (int i = 0; i < rowsOf; ++i)
            for (int cx = x - R; cx < W; ++cx) {
                const int l = levelRows[i][cx];
                if (l > 0 && l < 255)
                    levels[in++] = l;
            }
        inRange[x] = uint8_t(in);
        if (in == 0)
            continue;
        const int half = (in + 1) / 2;
        std::nth_element(levels, levels + half - 1, levels + in);
        const int m = levels[half - 1];
        int same = 0;
        for (int i = 0; i < rowsOf; ++i)
            for (int cx = x - R; cx < W; ++cx)
                same += levelRows[i][cx] == m ? 1 : 0;
        median[x] = uint8_t(m);
        count[x] = uint8_t(same);
    }
    int drawn = 0;
    for (int x = xFrom; x < W; ++x)
        drawn += inRange[x] != 0 ? 1 : 0;
    despeckleDraws(draws, values, drawn);
    // Each pixel's draw to its column (x - xFrom), from the last: a pixel with
    // nothing in range takes its neighbour's, which is not read.
    if (drawn < W - xFrom) {
        for (int x = W - 1, i = drawn - 1; x >= xFrom; --x) {
            values[x - xFrom] = values[qMax(i, 0)];
            i -= inRange[x] != 0 ? 1 : 0;
        }
    }
    despeckleTargets(values, count + xFrom, target + xFrom, W - xFrom);
    const uint8_t centre = uint8_t(R * rowsOf + centreRow);
    for (int x0 = xFrom;; x0 += 32) {
        const int at = qMin(x0, full - 32);
        despecklePlaces(levelRows, rowsOf, R, at, median, target, inRange, centre, place);
        if (at + 32 >= full)
            break;
    }
    for (int x = full; x < W; ++x) {
        if (inRange[x] == 0) {
            place[x] = centre;
            continue;
        }
        int seen = 0, j = 0;
        for (int cx = x - R; cx < W; ++cx)
            for (int i = 0; i < rowsOf; ++i) {
                if (levelRows[i][cx] == median[x] && seen++ == target[x])
                    j = (cx - (x - R)) * rowsOf + i;
            }
        place[x] = uint8_t(j);
    }
    // Place j is row j % rowsOf of column x - R + j / rowsOf.
    const uint32_t *placeRows[(2 * kMaxByteRadius + 1) * (2 * kMaxByteRadius + 1)];
    for (int j = 0; j < (2 * R + 1) * rowsOf; ++j)
        placeRows[j] = pixelRows[j % rowsOf] - R + j / rowsOf;
    for (int x = xFrom; x < W; ++x)
        dst[x] = placeRows[place[x]][x];
}

// The largest radius whose fixed-radius rows keep each level's last pixels in a
// ring of their own: 256 rings of up to 256 pixels (256 KB) per band.
constexpr int kMaxRingRadius = 7;

// Row y of the fixed-radius despeckle (rows top .. bottom of the window), from the
// levels of the band (levels, row 0 being image row levelsTop). The window of each
// pixel is counted by a sliding histogram of its in-range levels; the pixel picked
// is the one the rings of FilterDespeckleEngine hold at the drawn place. A ring
// starts empty at each row, takes the pixels of its level in the order they enter
// (the first window row by row, then each entering column top to bottom) and drops
// its oldest whenever one of its level leaves, so it holds the last count pixels
// of its level to have entered. With rings (ringSize a power of two of at least
// the window's pixels, 256 of them) each level's entering pixels are kept in its
// own, and the pick is read at its place; without, the pick walks that order back
// from the newest.
void despeckleFixedRow(const FilterDespeckleEngine::Engine &engine, const uint8_t *levels, int levelsTop,
                       const uint32_t *src, uint32_t *dst, int W, int R, int top, int bottom, int y,
                       KernelRandom::RowDraws &draws, uint32_t *rings, int ringSize, int xEnd)
{
    int32_t counts[256] = {};
    // Per level, the pixels of that level entered so far in the row.
    int32_t entered[256] = {};
    int inRange = 0;
    // The median level of the last window and how many in-range pixels lie below it:
    // the next window's median is found by stepping from there.
    int median = 0, below = 0;
    const unsigned ringMask = unsigned(ringSize - 1);
    const uint8_t *levelRows[2 * FilterDespeckleEngine::kMaxRadius + 1];
    const uint32_t *pixelRows[2 * FilterDespeckleEngine::kMaxRadius + 1];
    const int rowsOf = bottom - top + 1;
    for (int i = 0; i < rowsOf; ++i) {
        levelRows[i] = levels + size_t(top + i - levelsTop) * size_t(W);
        pixelRows[i] = src + size_t(top + i) * size_t(W);
    }
    // In range: lowest <= v < lowest + span, without a branch (photos' transparent
    // borders switch between levels in and out of range at random).
    const unsigned lowest = unsigned(engine.black + 1);
    const unsigned span = unsigned(qMax(0, engine.white - engine.black - 1));
    const auto level = [&](int x, int yy) { return int(levels[size_t(yy - levelsTop) * size_t(W) + size_t(x)]); };
    const auto count = [&](int x, int i, int sign) {
        const int v = levelRows[i][x];
        const int in = unsigned(v) - lowest < span ? 1 : 0;
        const int step = sign * in;
        counts[v] += step;
        inRange += step;
        below += v < median ? step : 0;
        if (rings && sign > 0) {
            rings[size_t(v) * size_t(ringSize) + (unsigned(entered[v]) & ringMask)] = pixelRows[i][x];
            entered[v] += in;
        }
    };
    const auto column = [&](int x, int sign) {
        for (int i = 0; i < rowsOf; ++i)
            count(x, i, sign);
    };
    const int first = qMin(R, W - 1);
    for (int i = 0; i < rowsOf; ++i)
        for (int x = 0; x <= first; ++x)
            count(x, i, 1);
    const uint32_t *row = src + size_t(y) * size_t(W);
    for (int x = 0; x < xEnd; ++x) {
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
        const int z = draws.draw();
        if (rings) {
            // The oldest of the level's last counts[v] entries, then z % counts[v] on.
            const unsigned place = unsigned(entered[v] - counts[v] + z % counts[v]);
            dst[x] = rings[size_t(v) * size_t(ringSize) + (place & ringMask)];
            continue;
        }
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
    const int R = qBound(1, band.value(QStringLiteral("radius")).toInt(), kMaxRadius);
    const bool adaptive = band.value(QStringLiteral("adaptive")).toBool();
    // The adaptive radius carries over the whole picture, as on one band: each band
    // starts at "radius" and, once the band above has handed on where its last row
    // left the radius, does its first rows again from there until a row ends as it
    // did (from there on the rows come out the same), then hands on its own. A band
    // without rows hands on what it received.
    std::unique_ptr<BandRelay> relay(adaptive ? new BandRelay(req->relay, band, R) : nullptr);
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    Engine engine(band.value(QStringLiteral("black")).toInt(), band.value(QStringLiteral("white")).toInt());
    const int W = im.width;
    const int H = im.height;
    // The levels of the rows the band's windows reach, each taken once.
    const int top = qMax(rows.first - R, 0), bottom = qMin(rows.last - 1 + R, H - 1);
    std::vector<uint8_t> levels(size_t(qMax(0, bottom - top + 1)) * size_t(W));
    for (int y = top; y <= bottom; ++y)
        luminanceRow(im.srcRow(y), W, levels.data() + size_t(y - top) * size_t(W));
    engine.levels = levels.data();
    engine.levelsFrom = im.srcRow(top);
    const QVariant seed = band.value(QStringLiteral("seed"));
    if (!adaptive) {
        int ringSize = 0;
        std::vector<uint32_t> rings;
        if (R <= kMaxRingRadius) {
            for (ringSize = 1; ringSize < (2 * R + 1) * (2 * R + 1);)
                ringSize *= 2;
            rings.resize(size_t(256) * size_t(ringSize));
        }
        // Past the first 2 R + 1 pixels the windows go 32 at a time, on levels whose
        // dark ones read 0 and light ones 255 (the counts above see no difference).
        const int xFrom = 2 * R + 1;
        const bool vector = R <= kMaxByteRadius && engine.white - engine.black > 1 && xFrom + 32 <= W - R;
        std::vector<uint8_t> median, count, inRange, target, place;
        std::vector<int> values;
        if (vector) {
            values.resize(size_t(W));
            // The same as l <= black ? 0 : l >= white ? 255 : l for the levels 0 .. 255,
            // in bytes; nothing changes with black at most 0 and white at least 255.
            const uint8_t dark = uint8_t(qBound(0, engine.black, 255)), light = uint8_t(qBound(0, engine.white, 255));
            if (dark > 0 || light < 255)
                for (uint8_t &l : levels)
                    l = l <= dark ? uint8_t(0) : l >= light ? uint8_t(255) : l;
            for (auto *v : {&median, &count, &inRange, &target, &place})
                v->resize(size_t(W));
        }
        const uint8_t *levelRows[2 * kMaxRadius + 1];
        const uint32_t *pixelRows[2 * kMaxRadius + 1];
        for (int y = rows.first; y < rows.last; ++y) {
            KernelRandom::RowDraws draws(seed, y);
            const int rowTop = qMax(y - R, 0), rowBottom = qMin(y + R, H - 1);
            despeckleFixedRow(engine, levels.data(), top, im.src, im.dstRow(y), W, R, rowTop, rowBottom, y, draws,
                              rings.empty() ? nullptr : rings.data(), ringSize, vector ? xFrom : W);
            if (vector) {
                for (int yy = rowTop; yy <= rowBottom; ++yy) {
                    levelRows[yy - rowTop] = levels.data() + size_t(yy - top) * size_t(W);
                    pixelRows[yy - rowTop] = im.srcRow(yy);
                }
                despeckleVectorRow(levelRows, pixelRows, rowBottom - rowTop + 1, y - rowTop, im.dstRow(y), W, R,
                                   xFrom, draws, median.data(), count.data(), inRange.data(), target.data(),
                                   place.data(), values.data());
            }
            draws.finish();
            runner->stepProgress();
            if (runner->isCanceled())
                return;
        }
        return;
    }
    // Zeroed, as the rings' references are only read where counted.
    std::unique_ptr<Histogram> h(new Histogram());
    // Row y from the radius r, which it returns as the row's last pixel left it.
    const auto adaptiveRow = [&](int y, int r) {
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
            if (engine.darkCount < r && engine.lightCount < r)
                r = qMax(r - 1, 1);
            else
                r = qMin(r + 1, R);
        }
        return r;
    };
    std::vector<int> ends(size_t(rows.last - rows.first));
    int r = R;
    for (int y = rows.first; y < rows.last; ++y) {
        r = ends[size_t(y - rows.first)] = adaptiveRow(y, r);
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
    int start = relay->receive();
    int guessed = R;
    for (int y = rows.first; y < rows.last && start != guessed; ++y) {
        const int end = adaptiveRow(y, start);
        guessed = ends[size_t(y - rows.first)];
        ends[size_t(y - rows.first)] = end;
        start = end;
    }
    relay->handOn(ends.empty() ? start : ends.back());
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
