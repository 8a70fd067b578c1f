#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelInpaintPatch.h"
#include "KernelLab.h"
#include "KernelRandom.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QSize>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// The steps of patch-match inpainting ("func"), each one run over the rows (for
// "convolutionMaskedY" the columns) of its output on planar float images the
// caller owns (KernelInpaintPatch.h): colour conversion, morphology, pyramid
// resampling, gradients and masked box filters of the image, then the matching
// (first field, scoring, propagation with random search) and the rebuilding of
// the occluded pixels from their matches. A step whose buffers are missing or
// whose sizes are empty writes nothing; any other "func" writes nothing.

namespace {

using InpaintPatch::kNoDistance;

// Planes and tables larger than an even patch can index: a patch of at most 100
// pixels reaches entry 2·hph·pw + 2·hpw, at most 200.
constexpr int kCandidateEntries = 201;

// Relaxed whole-word accesses of elements other bands may be writing.
inline float ipLoad(const float *p)
{
    float v;
    __atomic_load(p, &v, __ATOMIC_RELAXED);
    return v;
}

inline void ipStore(float *p, float v)
{
    __atomic_store(p, &v, __ATOMIC_RELAXED);
}

// A stored displacement or radius as an int; a value that is not a number or lies
// beyond any level's size becomes one far outside every level.
inline int ipTrunc(float v)
{
    if (std::fabs(v) < 1073741824.0f)
        return int(v);
    return v > 0 ? (1 << 30) : -(1 << 30);
}

struct IpLevel
{
    int w = 0, h = 0;
    int pw = 0, ph = 0;
    int hpw = 0, hph = 0;
    qint64 plane = 0;

    IpLevel(const QSize &size, const QSize &patch)
        : w(size.width()), h(size.height()), pw(patch.width()), ph(patch.height()), hpw(pw / 2), hph(ph / 2),
          plane(qint64(qMax(w, 0)) * qMax(h, 0))
    {
    }

    bool inside(int x, int y) const { return x >= 0 && x < w && y >= 0 && y < h; }
    bool valid(int x, int y) const { return x >= hpw && x < w - hpw && y >= hph && y < h - hph; }
    bool hasValidArea() const { return w > 0 && h > 0 && pw > 0 && ph > 0 && w - 2 * hpw > 0 && h - 2 * hph > 0; }
    qint64 at(int x, int y) const { return qint64(y) * w + x; }
};

// The optional feature images come both or not at all.
struct IpFeatures
{
    const float *x = nullptr;
    const float *y = nullptr;
    IpFeatures(const float *gradX, const float *gradY)
    {
        if (gradX && gradY) {
            x = gradX;
            y = gradY;
        }
    }
};

// The count a patch centred at A divides its terms by: its known pixels when
// partial, else its pixels inside the level; at least 1. Columns iFrom..iTo and
// rows jFrom..jTo of the patch lie in the level.
float ipPatchCount(const IpLevel &L, const float *occ, int xA, int yA, bool partial, int iFrom, int iTo, int jFrom,
                   int jTo)
{
    qint64 count = 0;
    if (partial) {
        for (int j = jFrom; j < jTo; ++j) {
            for (int i = iFrom; i < iTo; ++i)
                count += !occ || occ[L.at(xA - L.hpw + i, yA - L.hph + j)] == 0.0f;
        }
    } else {
        count = qint64(qMin(L.w - 1, xA + L.hpw) - qMax(xA - L.hpw, 0) + 1)
                * (qMin(L.h - 1, yA + L.hph) - qMax(yA - L.hph, 0) + 1);
    }
    return float(qMax<qint64>(count, 1));
}

// Adds the terms of the pixel pair (a, b) to sum in their fixed order: the three
// colour differences squared, then the two gradient differences weighted by 50,
// each divided by n.
LV_KERNEL_INLINE void ipAddTerms(float &sum, const float *i0, const float *i1, const float *i2, const IpFeatures &grad,
                                 qint64 a, qint64 b, float n)
{
    const float d0 = i0[a] - i0[b], d1 = i1[a] - i1[b], d2 = i2[a] - i2[b];
    sum += d0 * d0 / n;
    sum += d1 * d1 / n;
    sum += d2 * d2 / n;
    if (grad.x) {
        const float gx = grad.x[a] - grad.x[b], gy = grad.y[a] - grad.y[b];
        sum += gx * 50.0f * gx / n;
        sum += gy * 50.0f * gy / n;
    }
}

float ipDistance(const IpLevel &L, const float *image, const float *occ, const IpFeatures &grad, int xA, int yA,
                 float bound, int xB, int yB, bool partial)
{
    if (L.ph <= 0)
        return 0.0f;
    // Columns i of the patch whose pixel of A lies in the level, and likewise rows.
    const int iFrom = qMax(0, L.hpw - xA), iTo = qMin(L.pw, L.w - xA + L.hpw);
    const int jFrom = qMax(0, L.hph - yA), jTo = qMin(L.ph, L.h - yA + L.hph);
    const float n = ipPatchCount(L, occ, xA, yA, partial, iFrom, iTo, jFrom, jTo);
    const bool bounded = bound != -1.0f;
    const float *i0 = image, *i1 = image + L.plane, *i2 = image + 2 * L.plane;
    float sum = 0.0f;
    for (int j = jFrom; j < jTo; ++j) {
        const qint64 rowA = L.at(xA - L.hpw, yA - L.hph + j);
        const qint64 rowB = L.at(xB - L.hpw, yB - L.hph + j);
        for (int i = iFrom; i < iTo; ++i) {
            const qint64 a = rowA + i, b = rowB + i;
            if (partial && occ && occ[a] == 1.0f)
                continue;
            ipAddTerms(sum, i0, i1, i2, grad, a, b, n);
            if (bounded && sum > bound)
                return -1.0f;
        }
    }
    return sum;
}

// The distances of the patch centred at A against the patches centred at B0 and
// B1 under one bound, each exactly as ipDistance gives it (the same terms added
// in the same order): the two sums are taken side by side, so that neither waits
// on the other's additions.
void ipDistancePair(const IpLevel &L, const float *image, const float *occ, const IpFeatures &grad, int xA, int yA,
                    float bound, int xB0, int yB0, int xB1, int yB1, bool partial, float *d0, float *d1)
{
    if (L.ph <= 0) {
        *d0 = *d1 = 0.0f;
        return;
    }
    const int iFrom = qMax(0, L.hpw - xA), iTo = qMin(L.pw, L.w - xA + L.hpw);
    const int jFrom = qMax(0, L.hph - yA), jTo = qMin(L.ph, L.h - yA + L.hph);
    const float n = ipPatchCount(L, occ, xA, yA, partial, iFrom, iTo, jFrom, jTo);
    const bool bounded = bound != -1.0f;
    const float *i0 = image, *i1 = image + L.plane, *i2 = image + 2 * L.plane;
    float sum0 = 0.0f, sum1 = 0.0f;
    bool live0 = true, live1 = true;
    for (int j = jFrom; j < jTo; ++j) {
        const qint64 rowA = L.at(xA - L.hpw, yA - L.hph + j);
        const qint64 row0 = L.at(xB0 - L.hpw, yB0 - L.hph + j);
        const qint64 row1 = L.at(xB1 - L.hpw, yB1 - L.hph + j);
        for (int i = iFrom; i < iTo; ++i) {
            const qint64 a = rowA + i, b0 = row0 + i, b1 = row1 + i;
            if (partial && occ && occ[a] == 1.0f)
                continue;
            if (live0) {
                ipAddTerms(sum0, i0, i1, i2, grad, a, b0, n);
                live0 = !(bounded && sum0 > bound);
            }
            if (live1) {
                ipAddTerms(sum1, i0, i1, i2, grad, a, b1, n);
                live1 = !(bounded && sum1 > bound);
            }
            if (!live0 && !live1) {
                *d0 = *d1 = -1.0f;
                return;
            }
        }
    }
    *d0 = live0 ? sum0 : -1.0f;
    *d1 = live1 ? sum1 : -1.0f;
}

// The shift map's three planes.
struct IpShift
{
    float *dx;
    float *dy;
    float *dist;
    IpShift(float *map, const IpLevel &L) : dx(map), dy(map + L.plane), dist(map + 2 * L.plane) {}
};

// With before, the shifts of rows outside [rowFrom, rowTo) are read from it: the
// map as it was when the pass began, which no band writes.
void ipPropagate(const IpLevel &L, const IpShift &S, const float *image, const float *occ, const IpFeatures &grad,
                 int iteration, int x, int y, bool partial, const IpShift *before = nullptr, int rowFrom = 0,
                 int rowTo = 0)
{
    const qint64 p = L.at(x, y);
    const float cur = ipLoad(S.dist + p);
    // No candidate's distance (a sum of squares) lies below 0, nor below a
    // distance that is not a number: such a match stays, as in the known area.
    if (!(cur > 0.0f))
        return;
    const int dx = ipTrunc(ipLoad(S.dx + p)), dy = ipTrunc(ipLoad(S.dy + p));
    const bool odd = iteration % 2 != 0;
    const int nx[2] = {odd ? qMin(x + 1, L.w - 1) : qMax(x - 1, 0), x};
    const int ny[2] = {y, odd ? qMin(y + 1, L.h - 1) : qMax(y - 1, 0)};
    float d[2] = {-1.0f, -1.0f};
    float ndx[2] = {0, 0}, ndy[2] = {0, 0};
    // The two candidates are scored under the same bound, side by side when both
    // are open.
    bool open[2] = {false, false};
    int cx[2] = {0, 0}, cy[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (nx[k] == x && ny[k] == y)
            continue;
        const qint64 q = L.at(nx[k], ny[k]);
        const IpShift &from = before && (ny[k] < rowFrom || ny[k] >= rowTo) ? *before : S;
        ndx[k] = ipLoad(from.dx + q);
        ndy[k] = ipLoad(from.dy + q);
        const int tx = ipTrunc(ndx[k]), ty = ipTrunc(ndy[k]);
        cx[k] = x + tx;
        cy[k] = y + ty;
        open[k] = L.valid(cx[k], cy[k]) && !(occ[L.at(cx[k], cy[k])] > 0.0f) && !(tx == dx && ty == dy);
    }
    if (open[0] && open[1]) {
        ipDistancePair(L, image, occ, grad, x, y, cur, cx[0], cy[0], cx[1], cy[1], partial, &d[0], &d[1]);
    } else {
        for (int k = 0; k < 2; ++k) {
            if (open[k])
                d[k] = ipDistance(L, image, occ, grad, x, y, cur, cx[k], cy[k], partial);
        }
    }
    int winner = -1;
    float best = cur;
    if (d[0] != -1.0f && d[0] < cur) {
        best = d[0];
        winner = 0;
    }
    if (d[1] != -1.0f && d[1] < best)
        winner = 1;
    if (winner < 0)
        return;
    ipStore(S.dx + p, ndx[winner]);
    ipStore(S.dy + p, ndy[winner]);
    ipStore(S.dist + p, d[winner]);
}

void ipRandomSearch(const IpLevel &L, const IpShift &S, const float *image, const float *occ, const float *mod,
                    const IpFeatures &grad, int x, int y, const float *radii, int radiusCount, bool partial)
{
    const qint64 p = L.at(x, y);
    if (mod[p] == 0.0f || !radii || radiusCount <= 0)
        return;
    const int hx = L.hpw, hy = L.hph;
    // With the current centre valid, every window of a radius of at least 1 holds
    // two centres or more along each axis (the valid area being that wide), so it
    // takes two draws wherever the centre lies: the next radius's draws can be
    // made before this one's candidate is scored, and both scored side by side.
    const bool wide = L.w - 2 * hx >= 2 && L.h - 2 * hy >= 2;
    float cur = ipLoad(S.dist + p);
    int k = 0;
    while (k < radiusCount) {
        const int r = ipTrunc(radii[k]);
        const int cx = x + ipTrunc(ipLoad(S.dx + p)), cy = y + ipTrunc(ipLoad(S.dy + p));
        const int xmin = qMax(cx - r, hx), xmax = qMin(cx + r, L.w - hx - 1);
        const int ymin = qMax(cy - r, hy), ymax = qMin(cy + r, L.h - hy - 1);
        ++k;
        if (xmax < xmin || ymax < ymin)
            continue;
        int xr = xmin, yr = ymin;
        if (xmax != xmin)
            xr += KernelRandom::draw() % (xmax - xmin + 1);
        if (ymax != ymin)
            yr += KernelRandom::draw() % (ymax - ymin + 1);
        if (!L.valid(xr, yr) || occ[L.at(xr, yr)] > 0.0f)
            continue;
        const int rn = k < radiusCount ? ipTrunc(radii[k]) : 0;
        if (!wide || rn < 1 || !L.valid(cx, cy)) {
            const float d = ipDistance(L, image, occ, grad, x, y, cur, xr, yr, partial);
            if (d != -1.0f) {
                ipStore(S.dx + p, float(xr - x));
                ipStore(S.dy + p, float(yr - y));
                ipStore(S.dist + p, d);
                cur = d;
            }
            continue;
        }
        // The next radius's draws, placed in its window around the current centre
        // (as when this candidate is not taken) or around this candidate.
        const int u = KernelRandom::draw(), v = KernelRandom::draw();
        const auto place = [&](int ox, int oy, int *px, int *py) {
            const int x0 = qMax(ox - rn, hx), x1 = qMin(ox + rn, L.w - hx - 1);
            const int y0 = qMax(oy - rn, hy), y1 = qMin(oy + rn, L.h - hy - 1);
            *px = x0 + u % (x1 - x0 + 1);
            *py = y0 + v % (y1 - y0 + 1);
            return L.valid(*px, *py) && !(occ[L.at(*px, *py)] > 0.0f);
        };
        int xn = 0, yn = 0;
        const bool next = place(cx, cy, &xn, &yn);
        float d = -1.0f, dn = -1.0f;
        if (next)
            ipDistancePair(L, image, occ, grad, x, y, cur, xr, yr, xn, yn, partial, &d, &dn);
        else
            d = ipDistance(L, image, occ, grad, x, y, cur, xr, yr, partial);
        ++k;
        if (d != -1.0f) {
            ipStore(S.dx + p, float(xr - x));
            ipStore(S.dy + p, float(yr - y));
            ipStore(S.dist + p, d);
            cur = d;
            // The next candidate lies around this one and meets the closer bound.
            if (!place(xr, yr, &xn, &yn))
                continue;
            dn = ipDistance(L, image, occ, grad, x, y, cur, xn, yn, partial);
        } else if (!next) {
            continue;
        }
        if (dn != -1.0f) {
            ipStore(S.dx + p, float(xn - x));
            ipStore(S.dy + p, float(yn - y));
            ipStore(S.dist + p, dn);
            cur = dn;
        }
    }
}

// Everything a step reads from its band map.
struct IpBand
{
    int first = 0, last = 0; // the band's items
    QSize srcSize, dstSize, patchSize, maskSize, kernelSize;
    int tupleSize = 0;
    float factor = 0;
    bool partial = false;
    int iteration = 0;
    int radiusCount = 0;
    int tileRows = 0;
    int seed = 0;
    float sigmaColour = 0;
    int reconstructionType = 0;
    bool initialisation = false;
    float *src = nullptr, *dst = nullptr, *mask = nullptr, *kernel = nullptr, *occ = nullptr, *mod = nullptr;
    float *gradX = nullptr, *gradY = nullptr, *imgIn = nullptr, *shiftMap = nullptr, *firstGuess = nullptr;
    float *shiftBefore = nullptr;
    const float *radii = nullptr;

    explicit IpBand(const QVariantMap &band)
    {
        const auto pointer = [&band](const char *key) {
            return static_cast<float *>(band.value(QLatin1String(key)).value<void *>());
        };
        first = band.value(QStringLiteral("startN")).toInt();
        last = band.value(QStringLiteral("endN")).toInt();
        srcSize = band.value(QStringLiteral("srcSize")).toSize();
        dstSize = band.value(QStringLiteral("dstSize")).toSize();
        patchSize = band.value(QStringLiteral("patchSize")).toSize();
        maskSize = band.value(QStringLiteral("maskSize")).toSize();
        kernelSize = band.value(QStringLiteral("kernelSize")).toSize();
        tupleSize = band.value(QStringLiteral("tupleSize")).toInt();
        factor = band.value(QStringLiteral("factor")).toFloat();
        partial = band.value(QStringLiteral("partialComparison")).toBool();
        iteration = band.value(QStringLiteral("iteration")).toInt();
        radiusCount = band.value(QStringLiteral("wValuesNum")).toInt();
        tileRows = band.value(QStringLiteral("tileRows")).toInt();
        seed = band.value(QStringLiteral("seed")).toInt();
        sigmaColour = band.value(QStringLiteral("sigmaColour")).toFloat();
        reconstructionType = band.value(QStringLiteral("reconstructionType")).toInt();
        initialisation = band.value(QStringLiteral("initialisation")).toBool();
        src = pointer("src");
        dst = pointer("dst");
        mask = pointer("mask");
        kernel = pointer("kernel");
        occ = pointer("occ");
        mod = pointer("mod");
        gradX = pointer("gradX");
        gradY = pointer("gradY");
        imgIn = pointer("imgIn");
        shiftMap = pointer("shiftMap");
        firstGuess = pointer("firstGuess");
        shiftBefore = pointer("shiftBefore");
        radii = pointer("wValues");
    }

    // The band's items that exist among count.
    int from() const { return qMax(first, 0); }
    int to(int count) const { return qMin(last, count); }
};

bool ipEmpty(const QSize &size)
{
    return size.width() < 1 || size.height() < 1;
}

// --- colour ---------------------------------------------------------------

void ipRgbToLab(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner)
{
    const int w = req->srcWidth, h = req->srcHeight;
    if (!req->src || !b.dst || w < 1 || h < 1)
        return;
    const qint64 plane = qint64(w) * h;
    for (int y = b.from(); y < b.to(h); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        float *L = b.dst + qint64(y) * w;
        KernelLab::rgbToLabRow(row, L, L + plane, L + 2 * plane, 1, w);
        runner->stepProgress();
    }
}

void ipLabToRgb(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner)
{
    const int w = req->srcWidth, h = req->srcHeight;
    if (!req->src || !b.src || !b.dst || w < 1 || h < 1)
        return;
    const qint64 plane = qint64(w) * h;
    auto *out = reinterpret_cast<uint32_t *>(b.dst);
    for (int y = b.from(); y < b.to(h); ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine);
        const float *L = b.src + qint64(y) * w;
        uint32_t *o = out + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            int r, g, bl;
            ColorUtil::LabToRgb(L[x], L[x + plane], L[x + 2 * plane], r, g, bl);
            o[x] = (row[x] & 0xff000000u) | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(bl & 255);
        }
        runner->stepProgress();
    }
}

// --- morphology -----------------------------------------------------------

// The extreme of each pixel and the element's entries that fall in the image:
// the largest for dilation, the smallest for erosion. Entries come in element
// order; a whole-numbered entry runs along the row at once.
template <bool Dilate>
inline bool ipTakes(float s, float v)
{
    return Dilate ? s > v : s < v;
}

// The element of whole-numbered entries (i − mw/2, j − mh/2) in row order over
// rows that hold no NaN: the extreme over the rectangle, which is the extreme of
// the column extremes, whatever the order. False, having written nothing, for any
// other element or data.
template <bool Dilate>
bool ipMorphologyRectangle(const IpBand &b, FilterThreadWorker *runner)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    const int mw = b.maskSize.width(), mh = b.maskSize.height();
    if (mw < 1 || mh < 1)
        return false;
    const qint64 entries = qint64(mw) * mh;
    for (int j = 0; j < mh; ++j) {
        for (int i = 0; i < mw; ++i) {
            const qint64 e = qint64(j) * mw + i;
            if (b.mask[e] != float(i - mw / 2) || b.mask[entries + e] != float(j - mh / 2))
                return false;
        }
    }
    const int from = b.from(), to = b.to(h);
    const int rowFrom = qMax(0, from - mh / 2), rowTo = qMin(h, to - mh / 2 + mh);
    for (qint64 k = qint64(rowFrom) * w; k < qint64(rowTo) * w; ++k) {
        if (std::isnan(b.src[k]))
            return false;
    }
    std::vector<float> column(static_cast<size_t>(w));
    for (int y = from; y < to; ++y) {
        const int yFrom = qMax(0, y - mh / 2), yTo = qMin(h, y - mh / 2 + mh);
        std::memcpy(column.data(), b.src + qint64(yFrom) * w, size_t(w) * sizeof(float));
        for (int yy = yFrom + 1; yy < yTo; ++yy) {
            const float *row = b.src + qint64(yy) * w;
            for (int x = 0; x < w; ++x)
                column[size_t(x)] = ipTakes<Dilate>(row[x], column[size_t(x)]) ? row[x] : column[size_t(x)];
        }
        float *out = b.dst + qint64(y) * w;
        std::memcpy(out, column.data(), size_t(w) * sizeof(float));
        for (int o = -(mw / 2); o < mw - mw / 2; ++o) {
            if (o == 0)
                continue;
            const float *c = column.data() + o;
            const int xFrom = qMax(0, -o), xTo = qMin(w, w - o);
            for (int x = xFrom; x < xTo; ++x)
                out[x] = ipTakes<Dilate>(c[x], out[x]) ? c[x] : out[x];
        }
        if (runner)
            runner->stepProgress();
    }
    return true;
}

template <bool Dilate>
void ipMorphology(const IpBand &b, FilterThreadWorker *runner)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    const int mw = b.maskSize.width(), mh = b.maskSize.height();
    if (!b.src || !b.dst || !b.mask || ipEmpty(b.srcSize) || mw < 0 || mh < 0)
        return;
    const qint64 entries = qint64(mw) * mh;
    if (ipMorphologyRectangle<Dilate>(b, runner))
        return;
    for (int y = b.from(); y < b.to(h); ++y) {
        float *out = b.dst + qint64(y) * w;
        std::memcpy(out, b.src + qint64(y) * w, size_t(w) * sizeof(float));
        for (qint64 e = 0; e < entries; ++e) {
            const float fx = b.mask[e], fy = b.mask[entries + e];
            const int ox = ipTrunc(fx), oy = ipTrunc(fy);
            if (float(ox) == fx && float(oy) == fy && std::abs(ox) < (1 << 24) && std::abs(oy) < (1 << 24)) {
                const int yy = y + oy;
                if (yy < 0 || yy >= h)
                    continue;
                const float *row = b.src + qint64(yy) * w + ox;
                const int xFrom = qMax(0, -ox), xTo = qMin(w, w - ox);
                for (int x = xFrom; x < xTo; ++x)
                    out[x] = ipTakes<Dilate>(row[x], out[x]) ? row[x] : out[x];
            } else {
                for (int x = 0; x < w; ++x) {
                    const int xx = ipTrunc(fx + float(x)), yy = ipTrunc(fy + float(y));
                    if (xx < 0 || yy < 0 || yy >= h || xx >= w)
                        continue;
                    const float s = b.src[qint64(y + oy) * w + x + ox];
                    out[x] = ipTakes<Dilate>(s, out[x]) ? s : out[x];
                }
            }
        }
        if (runner)
            runner->stepProgress();
    }
}

// --- pyramid --------------------------------------------------------------

void ipResample(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner, bool up)
{
    const int sw = b.srcSize.width(), sh = b.srcSize.height();
    const int dw = b.dstSize.width(), dh = b.dstSize.height();
    const int T = b.tupleSize;
    const float f = b.factor;
    if (!b.src || !b.dst || ipEmpty(b.srcSize) || ipEmpty(b.dstSize) || T < 1 || !(f > 0.0f))
        return;
    const int from = b.from(), to = b.to(dh);
    runner->initProgressSteps(req, T * (b.last - b.first));
    const qint64 srcPlane = qint64(sw) * sh, dstPlane = qint64(dw) * dh;
    const float r = 1.0f / f;
    const qint64 rowStep = qint64(f);
    for (int c = 0; c < T; ++c) {
        const float *s = b.src + c * srcPlane;
        float *d = b.dst + c * dstPlane;
        for (int y = from; y < to; ++y) {
            float *out = d + qint64(y) * dw;
            if (up) {
                const int sy = int(qMin(std::floor(float(y) * r), float(sh - 1)));
                const float *row = s + qint64(sy) * sw;
                for (int x = 0; x < dw; ++x)
                    out[x] = row[int(qMin(std::floor(float(x) * r), float(sw - 1)))] * f;
            } else {
                const float *row = s + qMin(qint64(y) * rowStep, qint64(sh - 1)) * sw;
                for (int x = 0; x < dw; ++x)
                    out[x] = row[int(qMin(std::trunc(float(x) * f), float(sw - 1)))];
            }
            runner->stepProgress();
        }
    }
}

// --- gradients ------------------------------------------------------------

// With "occ", only known pixels (0) are read: occluded ones get 0, and an occluded
// neighbour of a known pixel reads as that pixel (the hole filled with its nearest
// known pixel), over the same distance.
void ipGradient(const IpBand &b, FilterThreadWorker *runner, float *out, bool alongX)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    if (!b.src || !out || ipEmpty(b.srcSize))
        return;
    const qint64 plane = qint64(w) * h;
    const float *occ = b.occ;
    for (int y = b.from(); y < b.to(h); ++y) {
        for (int x = 0; x < w; ++x) {
            const qint64 at = qint64(y) * w + x;
            if (occ && occ[at] != 0.0f) {
                out[at] = 0.0f;
                continue;
            }
            int xa = x, xb = x, ya = y, yb = y;
            if (alongX) {
                xa = qMin(x + 1, w - 1);
                xb = qMax(x - 1, 0);
            } else {
                ya = qMin(y + 1, h - 1);
                yb = qMax(y - 1, 0);
            }
            const int span = alongX ? xa - xb : ya - yb;
            if (occ && occ[qint64(ya) * w + xa] != 0.0f) {
                xa = x;
                ya = y;
            }
            if (occ && occ[qint64(yb) * w + xb] != 0.0f) {
                xb = x;
                yb = y;
            }
            const qint64 a = qint64(ya) * w + xa, bb = qint64(yb) * w + xb;
            float g[3];
            for (int c = 0; c < 3; ++c)
                g[c] = span ? (b.src[c * plane + a] - b.src[c * plane + bb]) / float(span) : 0.0f;
            out[at] = std::sqrt(g[2] * g[2] + (g[0] * g[0] + g[1] * g[1]));
        }
        runner->stepProgress();
    }
}

// --- masked convolutions ---------------------------------------------------

// One pixel of the masked convolution of T planes plane apart: its sources column by
// column and, within a column, row by row (rows ky0 .. ky1 - 1 of the kernel lie
// inside the plane), into out (plane apart).
template <bool HasOcc>
LV_KERNEL_INLINE void ipConvolvePixel(const float *s, qint64 plane, int T, const float *occ, const float *kernel, int w,
                                      int kw, int kh, int x, int y, int ky0, int ky1, float *out)
{
    const int kx0 = qMax(0, kw / 2 - x), kx1 = qMin(kw, w - x + kw / 2);
    for (int c = 0; c < T; ++c) {
        float W = 0.0f, S = 0.0f;
        for (int i = kx0; i < kx1; ++i) {
            const int xx = x + i - kw / 2;
            for (int j = ky0; j < ky1; ++j) {
                const qint64 at = qint64(y + j - kh / 2) * w + xx;
                if (HasOcc && occ[at] != 0.0f)
                    continue;
                const float k = kernel[i + qint64(j) * kw];
                W += k;
                S += k * s[c * plane + at];
            }
        }
        out[c * plane] = W != 0.0f ? S / W : 0.0f;
    }
}

// Groups of eight pixels the row loop carries at once, so that the additions of one
// group wait less on the one before.
constexpr int kConvolutionGroups = 2;

// G x 8 pixels of every plane from x on (their whole kernel width inside the row),
// one per vector lane, each lane adding its sources in the same
// order as ipConvolvePixel. Masked: a source whose occlusion is not 0 adds +0 (which
// keeps a sum that never is -0) and no weight; otherwise every source counts and
// each lane's weight sum is inner, the kernel's rows ky0 .. ky1 - 1 summed in that
// order. Unit: every weight is 1, so a source adds its value as it is (1 x v is v).
template <bool Masked, bool Unit, int T, int G>
LV_KERNEL_INLINE void ipConvolveStep(const float *s, qint64 plane, const float *occ, const float *kernel, int w,
                                     int kw, int kh, int y, int ky0, int ky1, float inner, int x, float *out)
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    constexpr int kLanes = 8;
    const v8f zero = {};
    v8f W[G], S[T][G];
    for (int g = 0; g < G; ++g) {
        W[g] = zero + (Masked ? 0.0f : inner);
        for (int c = 0; c < T; ++c)
            S[c][g] = zero;
    }
    for (int i = 0; i < kw; ++i) {
        const int xx = x + i - kw / 2;
        for (int j = ky0; j < ky1; ++j) {
            const qint64 at = qint64(y + j - kh / 2) * w + xx;
            const float k = Unit ? 1.0f : kernel[i + qint64(j) * kw];
            for (int g = 0; g < G; ++g) {
                v8i counts = {};
                if (Masked) {
                    v8f o;
                    std::memcpy(&o, occ + at + g * kLanes, sizeof o);
                    counts = o == zero;
                    W[g] += (v8f)((v8i)(zero + k) & counts);
                }
                for (int c = 0; c < T; ++c) {
                    v8f v;
                    std::memcpy(&v, s + c * plane + at + g * kLanes, sizeof v);
                    const v8f kv = Unit ? v : k * v;
                    S[c][g] += Masked ? (v8f)((v8i)kv & counts) : kv;
                }
            }
        }
    }
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < T; ++c) {
            const v8f mean = S[c][g] / W[g];
            const v8f result = W[g] != zero ? mean : zero;
            std::memcpy(out + c * plane + x + g * kLanes, &result, sizeof result);
        }
    }
}

// The weight sum of a pixel all of whose sources count (the kernel's rows ky0 ..
// ky1 - 1, column by column, a column row by row); *unit stays true when each of
// those weights is 1.
LV_KERNEL_INLINE float ipKernelSum(const float *kernel, int kw, int ky0, int ky1, bool *unit)
{
    float sum = 0.0f;
    for (int i = 0; i < kw; ++i) {
        for (int j = ky0; j < ky1; ++j) {
            sum += kernel[i + qint64(j) * kw];
            *unit = *unit && kernel[i + qint64(j) * kw] == 1.0f;
        }
    }
    return sum;
}

// Whether every occlusion value of rows y0 .. y1 - 1, columns x0 .. x0 + n - 1 (n at
// least 8) has all bits 0: then each of those sources counts.
LV_KERNEL_INLINE bool ipOcclusionClear(const float *occ, int w, int x0, int n, int y0, int y1)
{
    using KernelSimd::v8i;
    v8i bits = {};
    for (int yy = y0; yy < y1; ++yy) {
        const float *row = occ + qint64(yy) * w + x0;
        // The last eight columns once more, overlapping, so that no column is left.
        for (int i = 0; i < n; i += 8) {
            v8i o;
            std::memcpy(&o, row + qMin(i, n - 8), sizeof o);
            bits |= o;
        }
    }
    return !KernelSimd::anyLane(bits);
}

// Row y of the masked convolution of T planes (plane apart in s and out). Where the
// whole kernel width lies inside the row, kConvolutionGroups x 8 pixels of every
// plane go together (ipConvolveStep); the other pixels go one by one. A group none
// of whose sources is occluded, and a kernel of unit weights, take the forms
// without the masks and the multiplications, which add the same values in the
// same order.
template <bool HasOcc, int T>
LV_KERNEL_INLINE void ipConvolveRow(const float *s, qint64 plane, const float *occ, const float *kernel, int w, int h,
                                    int kw, int kh, int y, float *out)
{
    constexpr int kStep = 8 * kConvolutionGroups;
    const int ky0 = qMax(0, kh / 2 - y), ky1 = qMin(kh, h - y + kh / 2);
    // Pixels whose kernel columns all lie inside the row.
    const int xa = qMin(kw / 2, w), xb = qMax(xa, w - kw + kw / 2 + 1);
    bool unit = true;
    const float inner = ipKernelSum(kernel, kw, ky0, ky1, &unit);
    int x = 0;
    for (; x < xa; ++x)
        ipConvolvePixel<HasOcc>(s, plane, T, occ, kernel, w, kw, kh, x, y, ky0, ky1, out + x);
    for (; x + kStep <= xb; x += kStep) {
        if (HasOcc && !ipOcclusionClear(occ, w, x - kw / 2, kStep + kw - 1, y + ky0 - kh / 2, y + ky1 - kh / 2))
            ipConvolveStep<true, false, T, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y, ky0, ky1, inner, x,
                                                               out);
        else if (unit)
            ipConvolveStep<false, true, T, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y, ky0, ky1, inner, x,
                                                               out);
        else
            ipConvolveStep<false, false, T, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y, ky0, ky1, inner,
                                                                x, out);
    }
    for (; x < w; ++x)
        ipConvolvePixel<HasOcc>(s, plane, T, occ, kernel, w, kw, kh, x, y, ky0, ky1, out + x);
}

// ipConvolveRow for each plane count and occlusion in a function of its own, which
// the forms below call for the rows they do not take in blocks, instead of each
// carrying a copy of the row and its three forms of the step.
#define LV_IP_ROW(NAME, HASOCC, T)                                                                                  \
    LV_KERNEL_CLONES void NAME(const float *s, qint64 plane, const float *occ, const float *kernel, int w, int h,   \
                               int kw, int kh, int y, float *out)                                                  \
    {                                                                                                              \
        ipConvolveRow<HASOCC, T>(s, plane, occ, kernel, w, h, kw, kh, y, out);                                     \
    }
LV_IP_ROW(ipConvolveRowOcc3, true, 3)
LV_IP_ROW(ipConvolveRow3, false, 3)
LV_IP_ROW(ipConvolveRowOcc1, true, 1)
LV_IP_ROW(ipConvolveRow1, false, 1)
#undef LV_IP_ROW

// Row y by the function above for HasOcc and T.
template <bool HasOcc, int T>
inline void ipConvolveRowOf(const float *s, qint64 plane, const float *occ, const float *kernel, int w, int h, int kw,
                            int kh, int y, float *out)
{
    static_assert(T == 1 || T == 3, "rows of one or three planes");
    if constexpr (HasOcc && T == 3)
        ipConvolveRowOcc3(s, plane, occ, kernel, w, h, kw, kh, y, out);
    else if constexpr (T == 3)
        ipConvolveRow3(s, plane, occ, kernel, w, h, kw, kh, y, out);
    else if constexpr (HasOcc)
        ipConvolveRowOcc1(s, plane, occ, kernel, w, h, kw, kh, y, out);
    else
        ipConvolveRow1(s, plane, occ, kernel, w, h, kw, kh, y, out);
}

// The pointers a block keeps for its rows source rows: every third row has one,
// the two after it are one and two rows on (an address each of the base and the
// row length).
constexpr int ipRowBases(int rows)
{
    return (rows + 2) / 3;
}

// base[k] = the row 3 k rows below first, rows w floats long.
template <int N>
LV_KERNEL_INLINE void ipEveryThirdRow(const float *(&base)[N], const float *first, int w)
{
    for (int k = 0; k < N; ++k)
        base[k] = first + qint64(3 * k) * w;
}

// R rows y .. y + R - 1 of kConvolutionGroups x 8 pixels from x of every plane, each
// of whose sources counts and lies inside the plane (rows y - KH / 2 .. y + R - 1 +
// KH - 1 - KH / 2, the kernel's whole width inside the row), KH the kernel's height. A source row is
// read once for every output row it reaches; each output still adds its sources
// column by column, a column row by row, as ipConvolveStep without the masks: the
// same sums in the same order.
template <bool Unit, int T, int R, int KH>
LV_KERNEL_INLINE void ipConvolveBlock(const float *s, qint64 plane, const float *kernel, int w, int kw, float inner,
                                      int x, int y, float *out)
{
    using KernelSimd::v8f;
    constexpr int kLanes = 8;
    const v8f zero = {};
    const v8f W = zero + inner;
    // Plane by plane: the sums of one plane's R rows of kConvolutionGroups x 8
    // pixels stay in registers, enough of them to keep the additions going while
    // each waits on the one before.
    for (int c = 0; c < T; ++c) {
        v8f S[R][kConvolutionGroups];
        for (int q = 0; q < R; ++q)
            for (int g = 0; g < kConvolutionGroups; ++g)
                S[q][g] = zero;
        const float *base[ipRowBases(R + KH - 1)];
        ipEveryThirdRow(base, s + c * plane + qint64(y - KH / 2) * w + x - kw / 2, w);
        for (int i = 0; i < kw; ++i) {
#pragma GCC unroll 16
            for (int r = 0; r < R + KH - 1; ++r) {
                const float *source = base[r / 3] + (r % 3) * qint64(w) + i;
#pragma GCC unroll 4
                for (int g = 0; g < kConvolutionGroups; ++g) {
                    v8f v;
                    std::memcpy(&v, source + g * kLanes, sizeof v);
#pragma GCC unroll 8
                    for (int q = 0; q < R; ++q) {
                        const int j = r - q;
                        if (j >= 0 && j < KH)
                            S[q][g] += Unit ? v : kernel[i + j * kw] * v;
                    }
                }
            }
        }
        for (int q = 0; q < R; ++q) {
            for (int g = 0; g < kConvolutionGroups; ++g) {
                const v8f mean = S[q][g] / W;
                const v8f result = W != zero ? mean : zero;
                std::memcpy(out + c * plane + qint64(y + q) * w + x + g * kLanes, &result, sizeof result);
            }
        }
    }
}

// Rows y .. y + rows - 1 of kConvolutionGroups x 8 pixels from x of three planes (the
// kernel's whole height kh and width inside the plane) one by one, by ipConvolveStep,
// masked where a source of the row is occluded: the groups of ipConvolveGroup near
// an occluded pixel, in a function of its own so that the block forms do not each
// carry the three forms of the step.
LV_KERNEL_CLONES void ipConvolveGroupByRow3(const float *s, qint64 plane, const float *occ, const float *kernel, int w,
                                            int kw, int kh, float inner, bool unit, int x, int y, int rows, float *out)
{
    constexpr int kLanes = 8 * kConvolutionGroups;
    for (int q = 0; q < rows; ++q) {
        float *row = out + qint64(y + q) * w;
        if (!ipOcclusionClear(occ, w, x - kw / 2, kLanes + kw - 1, y + q - kh / 2, y + q + kh - kh / 2))
            ipConvolveStep<true, false, 3, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y + q, 0, kh, inner, x,
                                                               row);
        else if (unit)
            ipConvolveStep<false, true, 3, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y + q, 0, kh, inner, x,
                                                               row);
        else
            ipConvolveStep<false, false, 3, kConvolutionGroups>(s, plane, occ, kernel, w, kw, kh, y + q, 0, kh, inner,
                                                                x, row);
    }
}

// R rows y .. y + R - 1 of kConvolutionGroups x 8 pixels from x (the kernel's whole
// height and width inside the plane): by ipConvolveBlock where none of their sources is occluded
// (clear: none of the rows they read has an occluded pixel), else row by row by
// ipConvolveGroupByRow3.
template <bool HasOcc, int T, int R, int KH>
LV_KERNEL_INLINE void ipConvolveGroup(const float *s, qint64 plane, const float *occ, const float *kernel, int w,
                                      int kw, float inner, bool unit, bool clear, int x, int y, float *out)
{
    constexpr int kLanes = 8 * kConvolutionGroups;
    if (!HasOcc || clear
        || ipOcclusionClear(occ, w, x - kw / 2, kLanes + kw - 1, y - KH / 2, y + R + KH - 1 - KH / 2)) {
        if (unit)
            ipConvolveBlock<true, T, R, KH>(s, plane, kernel, w, kw, inner, x, y, out);
        else
            ipConvolveBlock<false, T, R, KH>(s, plane, kernel, w, kw, inner, x, y, out);
        return;
    }
    if constexpr (HasOcc) {
        static_assert(T == 3, "an occluded form of one plane needs a group-by-row function of its own");
        ipConvolveGroupByRow3(s, plane, occ, kernel, w, kw, KH, inner, unit, x, y, R, out);
    }
}

#if defined(__x86_64__)
// Rows of sums ipConvolveUnitRowsFma keeps in flight.
constexpr int kFmaRows = 12;

// Rows y .. y + kFmaRows - 1, pixels xa .. xb - 1 (xb - xa at least 8, each pixel's
// kernel width inside the row), of T planes under a kernel of unit weights and
// height KH, every source of which counts (the kernel's whole height inside the
// plane); inner is the weight sum. Eight pixels of one plane's kFmaRows rows at a
// time (the last eight ending at xb: the pixels computed again get the same values),
// each lane adding its sources column by column, a column row by row, as
// ipConvolveBlock does. Every other addition of a row's sum is a fused
// multiply-add of the source by 1: its one rounding of v x 1 + S is that of S + v,
// so the sums are the same, and they share out over the two multiply pipes beside
// the two add pipes; twelve rows of sums, each waiting on its own, keep the four busy.
template <int KH>
__attribute__((target("avx2,fma"), noinline)) void ipConvolveUnitRowsFma(const float *s, qint64 plane, int T, int w,
                                                                       int kw, float inner, int xa, int xb, int y,
                                                                       float *out)
{
    constexpr int R = kFmaRows;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), weight = _mm256_set1_ps(inner);
    for (int c = 0; c < T; ++c) {
        for (int x = xa; x < xb; x += 8) {
            const int at = qMin(x, xb - 8);
            __m256 S[R];
            for (int q = 0; q < R; ++q)
                S[q] = zero;
            const float *base[ipRowBases(R + KH - 1)];
            ipEveryThirdRow(base, s + c * plane + qint64(y - KH / 2) * w + at - kw / 2, w);
            for (int i = 0; i < kw; ++i) {
#pragma GCC unroll 32
                for (int r = 0; r < R + KH - 1; ++r) {
                    const __m256 v = _mm256_loadu_ps(base[r / 3] + (r % 3) * qint64(w) + i);
#pragma GCC unroll 32
                    for (int q = 0; q < R; ++q) {
                        const int j = r - q;
                        if (j >= 0 && j < KH)
                            S[q] = (q + j) % 2 ? _mm256_fmadd_ps(v, one, S[q]) : _mm256_add_ps(S[q], v);
                    }
                }
            }
            for (int q = 0; q < R; ++q) {
                const __m256 mean = _mm256_div_ps(S[q], weight);
                _mm256_storeu_ps(out + c * plane + qint64(y + q) * w + at, inner != 0.0f ? mean : zero);
            }
        }
    }
}

// Kernels up to this wide have their rows' ends done by ipConvolveUnitRowEnds.
constexpr int kEndsKernelWidth = 16;

// The pixels left of xa and from xb on (the pixels whose kernel width leaves the
// row) of rows y .. y + kFmaRows - 1 of T planes, every source of which inside the
// row counts, as ipConvolveUnitRowsFma takes them; a kernel of unit weights at most
// kEndsKernelWidth wide and KH high. Eight rows of one pixel at a time, one per
// lane, from a copy of the columns the pixels read turned on its side (a column's
// rows one after the other, 0 past the plane's last row), each lane adding its
// sources column by column, a column row by row, as ipConvolvePixel does.
template <int KH>
__attribute__((target("avx2,fma"), noinline)) void ipConvolveUnitRowEnds(const float *s, qint64 plane, int T,
                                                                       const float *kernel, int w, int h, int kw,
                                                                       int xa, int xb, int y, float *out)
{
    constexpr int kBlocks = (kFmaRows + 7) / 8;
    constexpr int kRowsRead = kBlocks * 8 + KH - 1;
    float columns[kEndsKernelWidth][kRowsRead];
    const int top = y - KH / 2;
    for (int c = 0; c < T; ++c) {
        for (int side = 0; side < 2; ++side) {
            const int px0 = side ? xb : 0, px1 = side ? w : xa;
            if (px0 >= px1)
                continue;
            const int cx0 = qMax(0, px0 - kw / 2), cx1 = qMin(w, px1 - 1 + kw - kw / 2);
            for (int xx = cx0; xx < cx1; ++xx)
                for (int r = 0; r < kRowsRead; ++r)
                    columns[xx - cx0][r] = top + r < h ? s[c * plane + qint64(top + r) * w + xx] : 0.0f;
            for (int px = px0; px < px1; ++px) {
                const int kx0 = qMax(0, kw / 2 - px), kx1 = qMin(kw, w - px + kw / 2);
                float W = 0.0f;
                for (int i = kx0; i < kx1; ++i)
                    for (int j = 0; j < KH; ++j)
                        W += kernel[i + qint64(j) * kw];
                for (int b = 0; b < kBlocks; ++b) {
                    __m256 S = _mm256_setzero_ps();
                    for (int i = kx0; i < kx1; ++i) {
                        const float *column = columns[px + i - kw / 2 - cx0] + b * 8;
                        for (int j = 0; j < KH; ++j)
                            S = _mm256_add_ps(S, _mm256_loadu_ps(column + j));
                    }
                    float mean[8];
                    _mm256_storeu_ps(mean, _mm256_div_ps(S, _mm256_set1_ps(W)));
                    for (int l = 0; l < 8 && b * 8 + l < kFmaRows; ++l)
                        out[c * plane + qint64(y + b * 8 + l) * w + px] = W != 0.0f ? mean[l] : 0.0f;
                }
            }
        }
    }
}
#endif

// Rows y0 .. y1 - 1 of the masked convolution of T planes (out: the first plane's
// first row, the planes plane apart) with a kernel of height KH: R rows at a time
// where the kernel's whole height lies inside the plane, 8 pixels at a time by
// ipConvolveGroup (the run's last group overlapping the one before), the pixels near
// the row's ends one by one; every other row by ipConvolveRowOf. A 7-row kernel of
// unit weights goes kFmaRows rows at a time by ipConvolveUnitRowsFma instead where
// the processor has fused multiply-adds and none of those rows' sources is occluded.
template <bool HasOcc, int T, int R, int KH>
LV_KERNEL_INLINE void ipConvolveRowsOf(const float *s, qint64 plane, const float *occ, const float *kernel, int w,
                                       int h, int kw, int y0, int y1, float *out)
{
    constexpr int kLanes = 8 * kConvolutionGroups;
    const int xa = qMin(kw / 2, w), xb = qMax(xa, w - kw + kw / 2 + 1);
    bool unit = true;
    const float inner = ipKernelSum(kernel, kw, 0, KH, &unit);
    // Whether each row from y0 - KH / 2 on has no occluded pixel (-1: not looked at).
    std::vector<signed char> rowClear(HasOcc ? size_t(y1 - y0 + KH) : 0, -1);
    // Whether no row from .. to - 1 (rows y0 - KH / 2 .. y1 - 1 + KH - 1 - KH / 2) has an
    // occluded pixel.
    const auto rowsClear = [&](int from, int to) {
        bool clear = true;
        for (int r = from; clear && r < to; ++r) {
            signed char &known = rowClear[size_t(r - (y0 - KH / 2))];
            if (known < 0)
                known = w >= 8 && ipOcclusionClear(occ, w, 0, w, r, r + 1) ? 1 : 0;
            clear = known > 0;
        }
        return clear;
    };
    // The pixels of rows y .. y + n - 1 left of xa and from x on, one by one.
    const auto ends = [&](int y, int n, int x) {
        for (int q = 0; q < n; ++q) {
            for (int xx = 0; xx < xa; ++xx)
                ipConvolvePixel<HasOcc>(s, plane, T, occ, kernel, w, kw, KH, xx, y + q, 0, KH,
                                        out + qint64(y + q) * w + xx);
            for (int xx = x; xx < w; ++xx)
                ipConvolvePixel<HasOcc>(s, plane, T, occ, kernel, w, kw, KH, xx, y + q, 0, KH,
                                        out + qint64(y + q) * w + xx);
        }
    };
#if defined(__x86_64__)
    const bool fused = KH == 7 && unit && xb - xa >= 8 && KernelShortcuts::fma();
#endif
    int y = y0;
    while (y < y1) {
        if (y < KH / 2 || y + R > y1 || y + R + KH - 1 - KH / 2 > h) {
            ipConvolveRowOf<HasOcc, T>(s, plane, occ, kernel, w, h, kw, KH, y, out + qint64(y) * w);
            ++y;
            continue;
        }
#if defined(__x86_64__)
        if constexpr (KH == 7) {
            // Fewer than kFmaRows rows, but at least two thirds of them, before the
            // band's or the kernel's end: the run ending there, which computes some rows
            // again (to the same values) in less time than the four-row form takes.
            const int end = qMin(y1, h - (KH - 1 - KH / 2));
            const int run = y + kFmaRows <= end ? y : 3 * (end - y) >= 2 * kFmaRows ? end - kFmaRows : -1;
            if (fused && run >= qMax(y0, KH / 2)
                && (!HasOcc || rowsClear(run - KH / 2, run + kFmaRows + KH - 1 - KH / 2))) {
                ipConvolveUnitRowsFma<KH>(s, plane, T, w, kw, inner, xa, xb, run, out);
                if (kw <= kEndsKernelWidth)
                    ipConvolveUnitRowEnds<KH>(s, plane, T, kernel, w, h, kw, xa, xb, run, out);
                else
                    ends(run, kFmaRows, xb);
                y = run + kFmaRows;
                continue;
            }
        }
#endif
        const bool clear = HasOcc && rowsClear(y - KH / 2, y + R + KH - 1 - KH / 2);
        int x = xa;
        for (; x + kLanes <= xb; x += kLanes)
            ipConvolveGroup<HasOcc, T, R, KH>(s, plane, occ, kernel, w, kw, inner, unit, clear, x, y, out);
        // The last pixels of the run by one more group ending where it ends: the
        // pixels it computes again get the same values.
        if (x < xb && xb - kLanes >= xa) {
            ipConvolveGroup<HasOcc, T, R, KH>(s, plane, occ, kernel, w, kw, inner, unit, clear, xb - kLanes, y, out);
            x = xb;
        }
        ends(y, R, x);
        y += R;
    }
}

// The forms that go R rows at a time (ipConvolveRowsOf, R = 4: as many rows as keep
// one plane's sums and the source in registers), each in a function of its own: a
// 3 x 3 kernel without an occlusion over three planes and over one (the smoothing
// of an image pyramid and of its occlusion's), and a 7 x 7 kernel with an occlusion
// over three planes. Every other form goes row by row (ipConvolveRowOf), the same
// sums in the same order, so that the file does not compile a block for each.
#define LV_IP_ROWS_OF(NAME, HASOCC, T, KH)                                                                         \
    LV_KERNEL_CLONES void NAME(const float *s, qint64 plane, const float *occ, const float *kernel, int w, int h,   \
                               int kw, int y0, int y1, float *out)                                                 \
    {                                                                                                              \
        ipConvolveRowsOf<HASOCC, T, 4, KH>(s, plane, occ, kernel, w, h, kw, y0, y1, out);                          \
    }
LV_IP_ROWS_OF(ipConvolveRows3x3, false, 3, 3)
LV_IP_ROWS_OF(ipConvolveRows1x3, false, 1, 3)
LV_IP_ROWS_OF(ipConvolveRowsOcc3x7, true, 3, 7)
#undef LV_IP_ROWS_OF

using IpRowsOf = void (*)(const float *, qint64, const float *, const float *, int, int, int, int, int, float *);

// The function above for HasOcc, T and kernel height kh; nullptr for the other forms.
template <bool HasOcc, int T>
IpRowsOf ipRowsOfHeight(int kh)
{
    if (!HasOcc && kh == 3)
        return T == 3 ? ipConvolveRows3x3 : ipConvolveRows1x3;
    if (HasOcc && T == 3 && kh == 7)
        return ipConvolveRowsOcc3x7;
    return nullptr;
}

// The forms above R rows at a time, the others row by row.
template <bool HasOcc, int T>
LV_KERNEL_INLINE void ipConvolveRowsPlanes(const float *s, qint64 plane, const float *occ, const float *kernel, int w,
                                           int h, int kw, int kh, int y0, int y1, float *out)
{
    if (const IpRowsOf rows = ipRowsOfHeight<HasOcc, T>(kh)) {
        rows(s, plane, occ, kernel, w, h, kw, y0, y1, out);
        return;
    }
    for (int y = y0; y < y1; ++y)
        ipConvolveRowOf<HasOcc, T>(s, plane, occ, kernel, w, h, kw, kh, y, out + qint64(y) * w);
}

// Rows y0 .. y1 - 1 of the masked convolution of T planes (out: the first plane's
// first row). Three planes (an L, a, b image) go together, so that the occlusion and
// weights of a source are read once; other counts plane by plane.
LV_KERNEL_CLONES void ipConvolveRowsAny(const float *s, qint64 plane, int T, const float *occ, const float *kernel,
                                        int w, int h, int kw, int kh, int y0, int y1, float *out)
{
    for (int c = 0; c < (T == 3 ? 1 : T); ++c) {
        const float *from = s + (T == 3 ? 0 : c * plane);
        float *to = out + (T == 3 ? 0 : c * plane);
        if (T == 3 && occ)
            ipConvolveRowsPlanes<true, 3>(from, plane, occ, kernel, w, h, kw, kh, y0, y1, to);
        else if (T == 3)
            ipConvolveRowsPlanes<false, 3>(from, plane, nullptr, kernel, w, h, kw, kh, y0, y1, to);
        else if (occ)
            ipConvolveRowsPlanes<true, 1>(from, plane, occ, kernel, w, h, kw, kh, y0, y1, to);
        else
            ipConvolveRowsPlanes<false, 1>(from, plane, nullptr, kernel, w, h, kw, kh, y0, y1, to);
    }
}

void ipConvolution(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    const int kw = b.kernelSize.width(), kh = b.kernelSize.height();
    const int T = b.tupleSize;
    if (!b.src || !b.dst || !b.kernel || ipEmpty(b.srcSize) || ipEmpty(b.kernelSize) || T < 1)
        return;
    runner->initProgressSteps(req, T * (b.last - b.first));
    const qint64 plane = qint64(w) * h;
    // 24 rows at a time between the progress steps (two runs of the fused form).
    constexpr int kRows = 24;
    for (int y = b.from(); y < b.to(h); y += kRows) {
        const int end = qMin(y + kRows, b.to(h));
        ipConvolveRowsAny(b.src, plane, T, b.occ, b.kernel, w, h, kw, kh, y, end, b.dst);
        for (int i = 0; i < T * (end - y); ++i)
            runner->stepProgress();
    }
}

// Whether pixel x of a row counts, the row's occlusion being occ (null: none).
template <bool HasOcc>
inline bool ipCountsAt(const float *occ, qint64 x)
{
    return !HasOcc || occ[x] == 0.0f;
}

// One row of the running average over kw columns; positions outside the row
// never count.
template <bool HasOcc>
void ipBoxRow(const float *s, float *out, const float *occ, int w, int kw)
{
    float n = 0.0f, sum = 0.0f;
    for (int i = 0; i < kw; ++i) {
        const int xx = i - kw / 2;
        if (xx >= 0 && xx < w && ipCountsAt<HasOcc>(occ, xx)) {
            n += 1.0f;
            sum += s[xx];
        }
    }
    for (int x = 0; x < w; ++x) {
        out[x] = n != 0.0f ? sum / n : 0.0f;
        const int xl = x - kw / 2;
        if (xl >= 0 && ipCountsAt<HasOcc>(occ, xl)) {
            n -= 1.0f;
            sum -= s[xl];
        }
        const int xe = x - kw / 2 + kw;
        if (xe < w && ipCountsAt<HasOcc>(occ, xe)) {
            n += 1.0f;
            sum += s[xe];
        }
    }
}

// The average of the counting pixels of a window of kw columns, by running sums.
void ipConvolutionX(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    const int kw = b.kernelSize.width();
    const int T = b.tupleSize;
    if (!b.src || !b.dst || ipEmpty(b.srcSize) || kw < 1 || T < 1)
        return;
    runner->initProgressSteps(req, T * (b.last - b.first));
    const qint64 plane = qint64(w) * h;
    for (int c = 0; c < T; ++c) {
        for (int y = b.from(); y < b.to(h); ++y) {
            const qint64 row = c * plane + qint64(y) * w;
            if (b.occ)
                ipBoxRow<true>(b.src + row, b.dst + row, b.occ + qint64(y) * w, w, kw);
            else
                ipBoxRow<false>(b.src + row, b.dst + row, nullptr, w, kw);
            runner->stepProgress();
        }
    }
}

// Columns x0 .. x0 + G - 1 of the vertical running average over kh rows, walking
// the rows together; each column's arithmetic is its own.
template <bool HasOcc>
void ipBoxColumns(const float *s, float *d, const float *occ, int w, int h, int kh, int x0, int G)
{
    constexpr int kGroup = 64;
    float n[kGroup], sum[kGroup];
    for (int g = 0; g < G; ++g) {
        n[g] = 0.0f;
        sum[g] = 0.0f;
    }
    const auto occRow = [occ, w, x0](int y) { return HasOcc ? occ + qint64(y) * w + x0 : nullptr; };
    for (int j = 0; j < kh; ++j) {
        const int yy = j - kh / 2;
        if (yy < 0 || yy >= h)
            continue;
        const float *in = s + qint64(yy) * w + x0;
        const float *o = occRow(yy);
        for (int g = 0; g < G; ++g) {
            if (ipCountsAt<HasOcc>(o, g)) {
                n[g] += 1.0f;
                sum[g] += in[g];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        float *row = d + qint64(y) * w + x0;
        const float *o = occRow(y);
        for (int g = 0; g < G; ++g) {
            const float old = row[g];
            const float now = n[g] != 0.0f ? sum[g] / n[g] : 0.0f;
            row[g] = now;
            if (ipCountsAt<HasOcc>(o, g))
                sum[g] = (sum[g] - old) + now;
        }
        const int yl = y - kh / 2;
        if (yl >= 0) {
            const float *leaving = s + qint64(yl) * w + x0;
            const float *ol = occRow(yl);
            for (int g = 0; g < G; ++g) {
                if (ipCountsAt<HasOcc>(ol, g)) {
                    n[g] -= 1.0f;
                    sum[g] -= leaving[g];
                }
            }
        }
        const int ye = y - kh / 2 + kh;
        if (ye < h) {
            const float *entering = s + qint64(ye) * w + x0;
            const float *oe = occRow(ye);
            for (int g = 0; g < G; ++g) {
                if (ipCountsAt<HasOcc>(oe, g)) {
                    sum[g] += entering[g];
                    n[g] += 1.0f;
                }
            }
        }
    }
}

// The vertical running average over kh rows, in place when src is dst: the sum
// follows the values stored, so the rows above take part with their new values.
void ipConvolutionY(FilterThreadWorkerReq *req, const IpBand &b, FilterThreadWorker *runner)
{
    const int w = b.srcSize.width(), h = b.srcSize.height();
    const int kh = b.kernelSize.height();
    const int T = b.tupleSize;
    if (!b.src || !b.dst || ipEmpty(b.srcSize) || kh < 1 || T < 1)
        return;
    runner->initProgressSteps(req, T * (b.last - b.first));
    constexpr int kGroup = 64;
    const qint64 plane = qint64(w) * h;
    for (int c = 0; c < T; ++c) {
        for (int x0 = b.from(); x0 < b.to(w); x0 += kGroup) {
            const int G = qMin(kGroup, b.to(w) - x0);
            if (b.occ)
                ipBoxColumns<true>(b.src + c * plane, b.dst + c * plane, b.occ, w, h, kh, x0, G);
            else
                ipBoxColumns<false>(b.src + c * plane, b.dst + c * plane, nullptr, w, h, kh, x0, G);
            for (int g = 0; g < G; ++g)
                runner->stepProgress();
        }
    }
}

// --- matching -------------------------------------------------------------

void ipCalcDistances(const IpBand &b, FilterThreadWorker *runner)
{
    const IpLevel L(b.srcSize, b.patchSize);
    if (!b.imgIn || !b.shiftMap || !b.occ || ipEmpty(b.srcSize) || ipEmpty(b.patchSize))
        return;
    const IpShift S(b.shiftMap, L);
    const IpFeatures grad(b.gradX, b.gradY);
    for (int y = b.from(); y < b.to(L.h); ++y) {
        for (int x = 0; x < L.w; ++x) {
            const qint64 p = L.at(x, y);
            float d = kNoDistance;
            if (L.valid(x, y)) {
                const int cx = x + ipTrunc(S.dx[p]), cy = y + ipTrunc(S.dy[p]);
                // A displacement off the valid area has no patch to compare; a
                // patch compared with itself differs by 0 in every term (the
                // level's values are finite), as in the known area of a fill.
                if (cx == x && cy == y)
                    d = 0.0f;
                else if (L.valid(cx, cy))
                    d = ipDistance(L, b.imgIn, b.occ, grad, x, y, -1.0f, cx, cy, b.partial);
            }
            S.dist[p] = d;
        }
        runner->stepProgress();
    }
}

// One coordinate of a first-field draw: inside the window [lo, hi] when there is
// one, else from the first valid centre on. A level too small for the draw's
// divisor takes the first valid centre.
int ipDrawCentre(bool window, int lo, int hi, int size, int patch, int half)
{
    if (window) {
        if (lo == hi)
            return lo;
        const float v = float(lo) + float(KernelRandom::draw()) * (1.0f / 2147483648.0f) * float(hi - lo);
        return int(std::floor(v + 0.5f));
    }
    const int divisor = qMax(1, size - 2 * ((patch + 1) / 2) - 1);
    return half + KernelRandom::draw() % divisor;
}

void ipInitField(const IpBand &b)
{
    const IpLevel L(b.srcSize, b.patchSize);
    if (!b.src || !b.shiftMap || !b.firstGuess || !b.occ || ipEmpty(b.srcSize) || !L.hasValidArea())
        return;
    const IpShift S(b.shiftMap, L);
    const IpShift guess(b.firstGuess, L);
    const IpFeatures grad(b.gradX, b.gradY);
    const int hx = L.hpw, hy = L.hph;
    for (int y = b.from(); y < b.to(L.h); ++y) {
        KernelRandom::seed(uint(y + 77));
        KernelRandom::seed(uint(KernelRandom::draw()));
        for (int x = 0; x < L.w; ++x) {
            const qint64 p = L.at(x, y);
            const int gx = x + ipTrunc(guess.dx[p]), gy = y + ipTrunc(guess.dy[p]);
            int cx = x, cy = y;
            for (int attempt = 0; attempt <= 500; ++attempt) {
                const bool guessValid = L.valid(gx, gy);
                if (guessValid && !(b.occ[L.at(gx, gy)] > 0.0f)) {
                    cx = gx;
                    cy = gy;
                    break;
                }
                cx = ipDrawCentre(guessValid, qMax(gx - L.w, hx), qMin(gx + L.w, L.w - hx - 1), L.w, L.pw, hx);
                cy = ipDrawCentre(guessValid, qMax(gy - L.w, hy), qMin(gy + L.w, L.h - hy - 1), L.h, L.ph, hy);
                if (L.valid(cx, cy) && !(b.occ[L.at(cx, cy)] > 0.0f))
                    break;
            }
            S.dx[p] = float(cx - x);
            S.dy[p] = float(cy - y);
            float d = kNoDistance;
            if (L.valid(x, y) && L.valid(cx, cy)) {
                d = ipDistance(L, b.src, b.occ, grad, x, y, -1.0f, cx, cy, b.partial);
                if (d == -1.0f)
                    d = kNoDistance;
            }
            S.dist[p] = d;
        }
    }
}

// One pass over the rows [from, to) as one tile: its own generator stream, seeded
// from the tile's first row, and the shifts of rows outside the tile read from
// before when it is given; rowProgress, when given, steps at every row.
void ipIterationTile(const IpBand &b, const IpLevel &L, const IpShift &S, const IpShift *before,
                     const IpFeatures &grad, int from, int to, FilterThreadWorker *rowProgress)
{
    // A pass of another "seed" draws another stream.
    KernelRandom::seed(uint(from + 10) + uint(b.seed) * 2654435761u);
    const bool odd = b.iteration % 2 != 0;
    for (int k = 0; k < to - from; ++k) {
        const int y = odd ? to - 1 - k : from + k;
        for (int i = 0; i < L.w; ++i) {
            const int x = odd ? L.w - 1 - i : i;
            ipPropagate(L, S, b.src, b.occ, grad, b.iteration, x, y, b.partial, before, from, to);
            ipRandomSearch(L, S, b.src, b.occ, b.mod, grad, x, y, b.radii, b.radiusCount, b.partial);
        }
        if (rowProgress)
            rowProgress->stepProgress();
    }
}

// With "tileRows" above 0 the items are tiles of that many rows (the last one
// shorter), each a tile of its own, so that the pass gives the same map whatever
// the bands: the number of filter threads changes the bands, never the tiles.
// Without, the items are rows and each band is one tile.
void ipIteration(const IpBand &b, FilterThreadWorker *runner)
{
    const IpLevel L(b.srcSize, b.patchSize);
    if (!b.src || !b.shiftMap || !b.occ || !b.mod || ipEmpty(b.srcSize) || !L.hasValidArea())
        return;
    const IpShift S(b.shiftMap, L);
    // "shiftBefore" (the shift map as the request found it) gives the neighbouring
    // tiles' rows, so that a tile never reads shifts another tile is writing and
    // the pass gives the same map on every run.
    const IpShift before(b.shiftBefore ? b.shiftBefore : b.shiftMap, L);
    const IpShift *neighbours = b.shiftBefore ? &before : nullptr;
    const IpFeatures grad(b.gradX, b.gradY);
    if (b.tileRows <= 0) {
        ipIterationTile(b, L, S, neighbours, grad, b.from(), b.to(L.h), runner);
        return;
    }
    const int tiles = int((qint64(L.h) + b.tileRows - 1) / b.tileRows);
    for (int t = b.from(); t < b.to(tiles); ++t) {
        const int from = t * b.tileRows;
        ipIterationTile(b, L, S, neighbours, grad, from, qMin(from + b.tileRows, L.h), nullptr);
        runner->stepProgress();
    }
}

// --- reconstruction -------------------------------------------------------

// Rebuilds the band's pixels whose occlusion is neither 0 nor 2 from the patches
// that cover them: type 1 the pixel's own match, type 3 the closest covering
// patch, any other type their average weighted by closeness against the
// "sigmaColour" percentile of the covering distances. With features, the feature
// images are averaged alike.
void ipReconstruct(const IpBand &b, FilterThreadWorker *runner, bool features)
{
    const IpLevel L(b.srcSize, b.patchSize);
    if (!b.src || !b.shiftMap || !b.occ || ipEmpty(b.srcSize) || ipEmpty(b.patchSize) || L.w < L.pw || L.h < L.ph)
        return;
    if (features && (!b.gradX || !b.gradY))
        return;
    if (2 * L.hph * L.pw + 2 * L.hpw >= kCandidateEntries)
        return;
    const int entries = 2 * L.hph * L.pw + 2 * L.hpw + 1;
    const IpShift S(b.shiftMap, L);
    float *img = b.src;
    const float p = b.sigmaColour / 100.0f;
    float weight[kCandidateEntries];
    float colour[kCandidateEntries][3];
    qint64 source[kCandidateEntries];
    float sorted[kCandidateEntries];
    for (int y = b.from(); y < b.to(L.h); ++y) {
        for (int x = 0; x < L.w; ++x) {
            const qint64 at = L.at(x, y);
            const float o = b.occ[at];
            if (o == 0.0f || o == 2.0f)
                continue;
            if (b.reconstructionType == 1) {
                const int sx = x + ipTrunc(S.dx[at]), sy = y + ipTrunc(S.dy[at]);
                if (!L.inside(sx, sy))
                    continue;
                const qint64 s = L.at(sx, sy);
                for (int c = 0; c < 3; ++c)
                    ipStore(img + c * L.plane + at, ipLoad(img + c * L.plane + s));
                continue;
            }
            // The colours of the candidates serve the closest-patch rebuild alone;
            // the weighted mean reads its sources as it adds them.
            const bool closest = b.reconstructionType == 3;
            for (int k = 0; k < entries; ++k) {
                weight[k] = -1.0f;
                if (closest)
                    colour[k][0] = colour[k][1] = colour[k][2] = -1.0f;
            }
            bool any = false;
            for (int yn = qMax(y - L.hph, 0); yn <= qMin(y + L.hph, L.h - 1); ++yn) {
                for (int xn = qMax(x - L.hpw, 0); xn <= qMin(x + L.hpw, L.w - 1); ++xn) {
                    const qint64 q = L.at(xn, yn);
                    if (b.initialisation) {
                        const float on = b.occ[q];
                        if (!(on == 0.0f || (!features && on == -1.0f)))
                            continue;
                    }
                    const int sx = x + ipTrunc(S.dx[q]), sy = y + ipTrunc(S.dy[q]);
                    // A match that would put a pixel from outside the level is left out.
                    if (!L.inside(sx, sy))
                        continue;
                    const int k = (yn - y + L.hph) * L.pw + (xn - x + L.hpw);
                    const qint64 s = L.at(sx, sy);
                    weight[k] = S.dist[q];
                    source[k] = s;
                    if (closest) {
                        for (int c = 0; c < 3; ++c)
                            colour[k][c] = ipLoad(img + c * L.plane + s);
                    }
                    any = true;
                }
            }
            if (!any)
                continue;
            if (closest) {
                int chosen = 0;
                float smallest = 0;
                bool found = false;
                for (int k = 0; k < entries; ++k) {
                    if (weight[k] == -1.0f || !(weight[k] < 2147483648.0f))
                        continue;
                    if (!found || weight[k] < smallest) {
                        found = true;
                        smallest = weight[k];
                        chosen = k;
                    }
                }
                for (int c = 0; c < 3; ++c)
                    ipStore(img + c * L.plane + at, colour[chosen][c]);
                continue;
            }
            // The percentile of the covering distances; the last one copied keeps
            // its place.
            int m = 0;
            for (int k = 0; k < entries; ++k) {
                if (weight[k] != -1.0f)
                    sorted[m++] = weight[k];
            }
            for (int i = 1; i < m - 1; ++i) {
                const float v = sorted[i];
                int j = i;
                for (; j > 0 && v < sorted[j - 1]; --j)
                    sorted[j] = sorted[j - 1];
                sorted[j] = v;
            }
            const float D = InpaintPatch::closenessScale(sorted, m, p);
            float total = 0.0f;
            for (int k = 0; k < entries; ++k) {
                if (weight[k] == -1.0f)
                    continue;
                weight[k] = features && b.initialisation ? std::exp(-(weight[k] / D))
                                                         : float(std::exp(-(double(weight[k]) / double(D))));
                total += weight[k];
            }
            if (!(total > 0.0f))
                continue;
            float sum[5] = {0, 0, 0, 0, 0};
            for (int k = 0; k < entries; ++k) {
                if (weight[k] == -1.0f)
                    continue;
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight[k] * ipLoad(img + c * L.plane + source[k]);
                if (features) {
                    sum[3] += weight[k] * ipLoad(b.gradX + source[k]);
                    sum[4] += weight[k] * ipLoad(b.gradY + source[k]);
                }
            }
            for (int c = 0; c < 3; ++c)
                ipStore(img + c * L.plane + at, sum[c] / total);
            if (features) {
                ipStore(b.gradX + at, sum[3] / total);
                ipStore(b.gradY + at, sum[4] / total);
            }
        }
        runner->stepProgress();
    }
}

void kernelInpaintPatch(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const IpBand b(band);
    const QString func = band.value(QStringLiteral("func")).toString();
    runner->initProgress(req, b.first, b.last);
    if (b.last <= b.first)
        return;
    if (func == QLatin1String("rgb2lab"))
        ipRgbToLab(req, b, runner);
    else if (func == QLatin1String("lab2rgb"))
        ipLabToRgb(req, b, runner);
    else if (func == QLatin1String("dilate"))
        ipMorphology<true>(b, runner);
    else if (func == QLatin1String("erode"))
        ipMorphology<false>(b, runner);
    else if (func == QLatin1String("subsample"))
        ipResample(req, b, runner, false);
    else if (func == QLatin1String("upsample"))
        ipResample(req, b, runner, true);
    else if (func == QLatin1String("gradientX"))
        ipGradient(b, runner, b.gradX, true);
    else if (func == QLatin1String("gradientY"))
        ipGradient(b, runner, b.gradY, false);
    else if (func == QLatin1String("calcPatchDistances"))
        ipCalcDistances(b, runner);
    else if (func == QLatin1String("initDisplacementField"))
        ipInitField(b);
    else if (func == QLatin1String("iterationPatch"))
        ipIteration(b, runner);
    else if (func == QLatin1String("convolutionMasked"))
        ipConvolution(req, b, runner);
    else if (func == QLatin1String("convolutionMaskedX"))
        ipConvolutionX(req, b, runner);
    else if (func == QLatin1String("convolutionMaskedY"))
        ipConvolutionY(req, b, runner);
    else if (func == QLatin1String("reconstructImage"))
        ipReconstruct(b, runner, false);
    else if (func == QLatin1String("reconstructImageFeatures"))
        ipReconstruct(b, runner, true);
}

FilterParamSpec inpaintPatchSpec()
{
    // Levels up to the largest picture; elements, kernels and patches far smaller.
    constexpr int kSide = 1 << 16;
    constexpr qint64 kPixels = qint64(1) << 30;
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Items)
        .setRandom(true)
        .addText(QStringLiteral("func"), QString())
        .addSize(QStringLiteral("srcSize"), QSize(), kSide, kPixels)
        .addSize(QStringLiteral("dstSize"), QSize(), kSide, kPixels)
        .addSize(QStringLiteral("maskSize"), QSize(), 1 << 10, 1 << 16)
        .addSize(QStringLiteral("kernelSize"), QSize(), kSide, 1 << 16)
        // The reconstruction's candidate tables hold the patches covering a pixel.
        .addSize(QStringLiteral("patchSize"), QSize(), 100, 100)
        .addInt(QStringLiteral("tupleSize"), 0, 0, 16)
        .addReal(QStringLiteral("factor"), 0, 0, 1024)
        .addBool(QStringLiteral("partialComparison"), false)
        .addInt(QStringLiteral("iteration"), 0, -(1 << 30), 1 << 30)
        .addInt(QStringLiteral("wValuesNum"), 0, 0, 64)
        .addInt(QStringLiteral("tileRows"), 0, 0, kSide)
        .addInt(QStringLiteral("seed"), 0, 0, INT_MAX)
        .addReal(QStringLiteral("sigmaColour"), 0, 0, 100)
        .addInt(QStringLiteral("reconstructionType"), 0, -(1 << 30), 1 << 30)
        .addBool(QStringLiteral("initialisation"), false);
    for (const char *key : {"src", "dst", "mask", "kernel", "occ", "mod", "gradX", "gradY", "imgIn", "shiftMap",
                            "firstGuess", "shiftBefore", "wValues"})
        spec.addPointer(QLatin1String(key), false);
    return spec;
}

} // namespace

namespace InpaintPatch {

float closenessScale(const float *sorted, int count, float percentile)
{
    if (!sorted || count < 1)
        return 0.02f;
    const float index = std::floor(float(count - 1) * percentile);
    const int pick = index > 0.0f ? qMin(int(index), count - 1) : 0;
    const float sigma = qMax(std::sqrt(sorted[pick]), 0.1f);
    return (sigma + sigma) * sigma;
}

float patchDistance(const float *image, const float *occ, const float *gradX, const float *gradY, int xA, int yA,
                    float bound, int xB, int yB, const QSize &size, const QSize &patchSize, bool partial)
{
    if (!image || ipEmpty(size))
        return 0.0f;
    return ipDistance(IpLevel(size, patchSize), image, occ, IpFeatures(gradX, gradY), xA, yA, bound, xB, yB, partial);
}

void propagatePatch(float *shiftMap, const float *image, const float *occ, const float *gradX, const float *gradY,
                    int iteration, int x, int y, const QSize &size, const QSize &patchSize, bool partial)
{
    const IpLevel L(size, patchSize);
    if (!shiftMap || !image || !occ || !L.hasValidArea() || !L.inside(x, y))
        return;
    ipPropagate(L, IpShift(shiftMap, L), image, occ, IpFeatures(gradX, gradY), iteration, x, y, partial);
}

void randomSearchPatch(float *shiftMap, const float *image, const float *occ, const float *mod, const float *gradX,
                       const float *gradY, int x, int y, const float *radii, int radiusCount, const QSize &size,
                       const QSize &patchSize, bool partial)
{
    const IpLevel L(size, patchSize);
    if (!shiftMap || !image || !occ || !mod || !L.hasValidArea() || !L.inside(x, y))
        return;
    ipRandomSearch(L, IpShift(shiftMap, L), image, occ, mod, IpFeatures(gradX, gradY), x, y, radii, radiusCount,
                   partial);
}

void maskedConvolutionRows(const float *planes, int planeCount, const float *occ, const float *kernel, int width,
                           int height, int kernelWidth, int kernelHeight, int y0, int y1, float *out)
{
    if (!planes || !kernel || !out || planeCount < 1 || width < 1 || height < 1 || kernelWidth < 1
        || kernelHeight < 1)
        return;
    y0 = qMax(y0, 0);
    y1 = qMin(y1, height);
    if (y0 < y1)
        ipConvolveRowsAny(planes, qint64(width) * height, planeCount, occ, kernel, width, height, kernelWidth,
                          kernelHeight, y0, y1, out);
}

void boxMeanRow(const float *src, float *dst, const float *occ, int width, int kernelWidth)
{
    if (!src || !dst || width < 1 || kernelWidth < 1)
        return;
    if (occ)
        ipBoxRow<true>(src, dst, occ, width, kernelWidth);
    else
        ipBoxRow<false>(src, dst, nullptr, width, kernelWidth);
}

void boxMeanColumns(const float *src, float *dst, const float *occ, int width, int height, int kernelHeight, int x0,
                    int x1)
{
    if (!src || !dst || width < 1 || height < 1 || kernelHeight < 1)
        return;
    constexpr int kGroup = 64;
    for (int x = qMax(x0, 0); x < qMin(x1, width); x += kGroup) {
        const int G = qMin(kGroup, qMin(x1, width) - x);
        if (occ)
            ipBoxColumns<true>(src, dst, occ, width, height, kernelHeight, x, G);
        else
            ipBoxColumns<false>(src, dst, nullptr, width, height, kernelHeight, x, G);
    }
}

void morphology(const float *src, float *dst, const float *element, const QSize &size, const QSize &elementSize,
                bool dilate)
{
    if (!src || !dst || !element || ipEmpty(size))
        return;
    const QVariantMap keys{{QStringLiteral("startN"), 0},
                           {QStringLiteral("endN"), size.height()},
                           {QStringLiteral("srcSize"), size},
                           {QStringLiteral("maskSize"), elementSize},
                           {QStringLiteral("src"), QVariant::fromValue(const_cast<void *>(static_cast<const void *>(src)))},
                           {QStringLiteral("dst"), QVariant::fromValue(static_cast<void *>(dst))},
                           {QStringLiteral("mask"),
                            QVariant::fromValue(const_cast<void *>(static_cast<const void *>(element)))}};
    const IpBand band(keys);
    if (dilate)
        ipMorphology<true>(band, nullptr);
    else
        ipMorphology<false>(band, nullptr);
}

} // namespace InpaintPatch

LV_FILTER_KERNEL("InpaintPatch", kernelInpaintPatch, false, inpaintPatchSpec());
