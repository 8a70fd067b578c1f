/*
 * Takes pixels apart into separate float planes, lets later kernels rewrite or measure those
 * planes, and packs them back into pixels. The planes, tables and statistic cells arrive as
 * buffers in the band's parameters, and a kernel that lacks one returns without writing. Plane and
 * pixel kernels write only their own band's rows or elements, so bands need no merging there.
 * Statistics are gathered in locals and folded once into shared cells, which are added to or
 * widened, never reset, so they need starting values before the first band runs.
 */
#include "ColorUtil.h"
#include "KernelBand.h"
#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cfloat>

// The kernels that carry pixels into and out of the tone-mapping planes and
// gather the statistics the operators need: the 8-bit levels through the
// caller's tables into red, green, blue and gray planes, the planes back into
// pixels with an amount and skin- and blue-tone protection, the blend of a
// tone-mapped image with its source, and sums, extremes and log sums of the
// planes, merged once per band.

namespace KernelTonemap {

namespace {

// The tables and planes of one "TonemapChannels" band.
struct TonemapChannelPlanes
{
    float *red, *green, *blue, *gray;
    // Both are indexed by an 8-bit level and so need 256 entries: powbuf supplies the colour
    // planes, div255 the gray one.
    const float *div255, *powbuf;
};

// src already points at the row, while the planes are passed whole and reached through at, the
// index of the row's first pixel. Alpha is not carried over; the way back takes it from the source
// pixels.
LV_KERNEL_CLONES void tonemapChannelsRow(const uint32_t *src, int width, qint64 at, const TonemapChannelPlanes &p)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t s = src[x];
        const uint32_t r = (s >> 16) & 255, g = (s >> 8) & 255, b = s & 255;
        p.red[at + x] = p.powbuf[r];
        p.green[at + x] = p.powbuf[g];
        p.blue[at + x] = p.powbuf[b];
        // Gray comes from the div255 values, not from the powbuf values just stored. The weights
        // add up to 1, so gray stays within the range of the table. The brackets fix the order of
        // the float additions, and regrouping them can change the last bits.
        p.gray[at + x] = p.div255[b] * 0.114f + (p.div255[g] * 0.587f + p.div255[r] * 0.299f);
    }
}

// Hue weight of a colour for the tone protection: hue shifted by shift, taken
// modulo 360 with the sign of the hue, weighted over 1 .. 64 with its peak at 35,
// times the saturation.
float tonemapToneWeight(int r, int g, int b, int shift)
{
    int hue = 0, saturation = 0, lightness = 0;
    ColorUtil::RgbToHsl(r, g, b, hue, saturation, lightness);
    // The remainder keeps the sign of the sum. With shift 15 a hue of 350 wraps to 5 and counts,
    // which lets reds on both sides of 0 through. With shift -205 a hue of 100 gives -105 and is
    // rejected below, while 240 gives the peak, 35.
    const int q = (hue + shift) % 360;
    if (q < 1 || q > 64)
        return 0.0f;
    // Two straight ramps meet at the peak: 1 gives 1/35, 35 gives 1, 36 gives 29/30 and 64 gives
    // 1/30, so the protection fades out without a hard edge.
    const float x = q <= 35 ? float(q) / 35.0f : float(65 - q) / 30.0f;
    return float(saturation) * x / 255.0f;
}

// Moves a channel back toward the source by weight w (1 or more: all the way).
inline int tonemapPullBack(int value, int source, float w)
{
    // The pull is already complete at w = 0.5, where k reaches 100. With value 200, source 100 and
    // w = 0.25, k is 50 and the result 150. The cap keeps the result from passing beyond the
    // source.
    const int k = std::min(int(w * 200.0f), 100);
    return source + (value - source) * (100 - k) / 100;
}

// The extremes (from seed), sum and log sum of a band of gray rows, in single
// precision in index order.
struct TonemapLuminanceSums
{
    float lo, hi, sum, logSum;
};

// seed belongs to the extremes whether or not it occurs in the plane: kernelTonemapLuminanceEq
// passes a gray value of the band, kernelTonemapLuminance passes 0.
TonemapLuminanceSums tonemapLuminanceRows(const float *gray, int width, const Units &u, const float *logbuf, float seed,
                                          FilterThreadWorker *runner)
{
    TonemapLuminanceSums s{seed, seed, 0.0f, 0.0f};
    eachUnit(runner, u, false, [&](int y) {
        const float *row = gray + qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const float v = row[x];
            // The running value stands first on purpose: std::min and std::max return their first
            // argument when the comparison fails, so an undefined v leaves both extremes alone. It
            // would still spoil the sum.
            s.lo = std::min(s.lo, v);
            s.hi = std::max(s.hi, v);
            s.sum += v;
            s.logSum += logbuf[tableIndex(v)];
        }
    });
    return s;
}

// A plane value 0 .. 1 as a channel: × 255 in double, truncated, within 0 .. 255.
LV_KERNEL_INLINE int tonemapChannelOf(float v)
{
    // Both bounds must come before the conversion, since turning an undefined or far too large
    // value into an int is undefined in C++. 0.5 becomes 127.5 and then 127; 2.0 is held at 255.
    double d = double(v) * 255.0;
    d = d > 0.0 ? d : 0.0; // below 0 and undefined: 0
    d = d < 255.0 ? d : 255.0;
    return int(d);
}

// A row written back at the full amount without protection, most runs: every
// pixel alone, so the loop goes in vectors.
LV_KERNEL_CLONES void tonemapResultRowPlain(const uint32_t *src, const float *red, const float *green,
                                            const float *blue, uint32_t *dst, int width)
{
    for (int x = 0; x < width; ++x) {
        const int a = int(src[x] >> 24);
        // A premultiplied colour may not exceed its alpha: at alpha 128 a plane value of 1.0 gives
        // 255 and is stored as 128.
        const int r = std::min(tonemapChannelOf(red[x]), a);
        const int g = std::min(tonemapChannelOf(green[x]), a);
        const int b = std::min(tonemapChannelOf(blue[x]), a);
        dst[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
}

} // namespace

// The destination is input as well as output: it must already hold the tone-mapped image, and a
// second run would blend it toward the source again. Amount 25 with source 100 and destination 200
// gives 125.
void kernelTonemapAmount(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const double a = band.value(QStringLiteral("amount")).toInt() / 100.0;
    const double b = 1.0 - a;
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *s = src + qint64(y) * req->srcWidth;
        uint32_t *d = dst + qint64(y) * req->dstWidth;
        // The loop follows the source width while the destination steps by its own, so the
        // destination must be at least as wide as the source.
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            const int r = int(KernelBand::redOf(sp) * b + KernelBand::redOf(dp) * a);
            const int g = int(KernelBand::greenOf(sp) * b + KernelBand::greenOf(dp) * a);
            const int bl = int(KernelBand::blueOf(sp) * b + KernelBand::blueOf(dp) * a);
            d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(sp), r, g, bl);
        }
        runner->stepProgress();
        // Cancelling is looked at between rows, so a row is either blended completely or left as
        // it was.
        if (runner->isCanceled())
            return;
    }
}

void kernelTonemapChannels(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    // The buffers are matched to the fields by position. Reordering the fields of
    // TonemapChannelPlanes without this list would swap planes silently, as their types are the
    // same.
    TonemapChannelPlanes p{buffer<float>(band, "red"),   buffer<float>(band, "green"),
                    buffer<float>(band, "blue"),  buffer<float>(band, "gray"),
                    buffer<float>(band, "div255"), buffer<float>(band, "powbuf")};
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!p.red || !p.green || !p.blue || !p.gray || !p.div255 || !p.powbuf)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    for (int y = rows.first; y < rows.last; ++y) {
        const qint64 at = qint64(y) * req->srcWidth;
        tonemapChannelsRow(src + at, req->srcWidth, at, p);
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

void kernelTonemapTransformGRAY(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *gray = buffer<float>(band, "gray");
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!gray)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    for (int y = rows.first; y < rows.last; ++y) {
        const qint64 at = qint64(y) * req->srcWidth;
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t s = src[at + x];
            // The same weights as in tonemapChannelsRow, each already divided by 255 (0.114 / 255
            // = 0.000447), so levels go straight to 0 .. 1 without a table.
            gray[at + x] = float(KernelBand::blueOf(s)) * 0.000447058817f
                           + (float(KernelBand::greenOf(s)) * 0.00230196072f + float(KernelBand::redOf(s)) * 0.00117254898f);
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

void kernelTonemapAverage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *avg = buffer<float>(band, "avg");
    const float *red = buffer<float>(band, "red");
    const float *green = buffer<float>(band, "green");
    const float *blue = buffer<float>(band, "blue");
    const int width = band.value(QStringLiteral("width")).toInt();
    const Units u = indexUnits(req, band, runner);
    if (!avg || !red || !green || !blue || !rowsFit(req, u, width))
        return;
    // Local sums keep the pixel loop free of shared writes; only the merge touches avg.
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            sr += red[at + x];
            sg += green[at + x];
            sb += blue[at + x];
        }
    });
    // avg holds three cells in the order red, green, blue and receives plain sums; there is no
    // division by the pixel count here.
    merge(runner, [&] {
        avg[0] += sr;
        avg[1] += sg;
        avg[2] += sb;
    });
}

// Each channel value v becomes v / (adapted^contrast + v), in place, so a second run would
// compress the planes again. chadapt mixes gray with the channel itself, liadapt the plane-wide
// average with the pixel. With chadapt 0 and liadapt, brightness and contrast 1, adapted is just
// gray: v = 0.5 at gray 0.5 gives 0.5.
void kernelTonemapTransformCh(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *avg = buffer<float>(band, "avg");
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float *gray = buffer<float>(band, "gray");
    float *minSample = buffer<float>(band, "minSample");
    float *maxSample = buffer<float>(band, "maxSample");
    const float chadapt = band.value(QStringLiteral("chadapt")).toFloat();
    const float liadapt = band.value(QStringLiteral("liadapt")).toFloat();
    const float brightness = band.value(QStringLiteral("brightness")).toFloat();
    const float contrast = band.value(QStringLiteral("contrast")).toFloat();
    const float propAvg = band.value(QStringLiteral("prop_avg")).toFloat();
    const Units u = indexUnits(req, band, runner);
    if (!avg || !planes[0] || !planes[1] || !planes[2] || !gray || !minSample || !maxSample || !elementsFit(req, u))
        return;
    const float c1 = 1.0f - chadapt;
    const float l1 = 1.0f - liadapt;
    const float g = propAvg * c1;
    // Starting at the opposite ends lets the first value replace both, and a band that visits no
    // element changes nothing when merged.
    float lo = FLT_MAX, hi = -FLT_MAX;
    eachUnit(runner, u, false, [&](int n) {
        const float L = gray[n];
        for (int c = 0; c < 3; ++c) {
            float &v = planes[c][n];
            // A zero channel stays zero, which also avoids 0 / 0 when adapted is 0. At zero gray
            // the channel keeps its value.
            if (v != 0.0f && L != 0.0f) {
                const float local = L * c1 + chadapt * v;
                const float global = avg[c] * chadapt + g;
                const float adapted = (global * l1 + local * liadapt) * brightness;
                v = v / (powf(adapted, contrast) + v);
            }
            // Outside the condition, so channels left unchanged count toward the extremes too.
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    });
    merge(runner, [&] {
        *minSample = std::min(*minSample, lo);
        *maxSample = std::max(*maxSample, hi);
    });
}

void kernelTonemapResult(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const float *red = buffer<float>(band, "red");
    const float *green = buffer<float>(band, "green");
    const float *blue = buffer<float>(band, "blue");
    const bool skintones = band.value(QStringLiteral("skintones")).toBool();
    const bool bluetones = band.value(QStringLiteral("bluetones")).toBool();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!red || !green || !blue)
        return;
    const double a = amount / 100.0;
    const double b = 1.0 - a;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    for (int y = rows.first; y < rows.last; ++y) {
        const qint64 at = qint64(y) * req->srcWidth;
        uint32_t *d = dst + qint64(y) * req->dstWidth;
        // With nothing to blend and both tone weights zero, the general loop below would have only
        // the conversion left to do.
        if (amount == 100 && !skintones && !bluetones) {
            tonemapResultRowPlain(src + at, red + at, green + at, blue + at, d, req->srcWidth);
            runner->stepProgress();
            if (runner->isCanceled())
                return;
            continue;
        }
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t s = src[at + x];
            const int r0 = KernelBand::redOf(s), g0 = KernelBand::greenOf(s), b0 = KernelBand::blueOf(s);
            int R = tonemapChannelOf(red[at + x]), G = tonemapChannelOf(green[at + x]), B = tonemapChannelOf(blue[at + x]);
            if (amount != 100) {
                R = int(r0 * b + R * a);
                G = int(g0 * b + G * a);
                B = int(b0 * b + B * a);
            }
            // Skin is judged by the source colour, with its peak at hue 20; blue by the colour
            // after blending, with its peak at hue 240. Both weights are taken before either pull,
            // so the skin pull cannot alter the blue weight.
            const float ws = skintones ? tonemapToneWeight(r0, g0, b0, 15) : 0.0f;
            const float wb = bluetones ? tonemapToneWeight(R, G, B, -205) : 0.0f;
            if (ws > 0.0f) {
                R = tonemapPullBack(R, r0, ws);
                G = tonemapPullBack(G, g0, ws);
                B = tonemapPullBack(B, b0, ws);
            }
            // When both weights apply, this pull works on what the first one left: two pulls of
            // half leave about a quarter of the change.
            if (wb > 0.0f) {
                R = tonemapPullBack(R, r0, wb);
                G = tonemapPullBack(G, g0, wb);
                B = tonemapPullBack(B, b0, wb);
            }
            d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(s), R, G, B);
        }
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

void kernelTonemapNormalize(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *red = buffer<float>(band, "red");
    float *green = buffer<float>(band, "green");
    float *blue = buffer<float>(band, "blue");
    const float min = band.value(QStringLiteral("min")).toFloat();
    const float max = band.value(QStringLiteral("max")).toFloat();
    const float range = max - min;
    // Written as a negation so that an undefined range is refused along with a zero or negative
    // one; the planes then keep their values.
    if (!(range > 0.0f))
        return;
    const Units u = indexUnits(req, band, runner);
    if (!red || !green || !blue || !elementsFit(req, u))
        return;
    eachUnit(runner, u, false, [&](int n) {
        // Nothing is clamped here. With min 0.2 and max 0.7, 0.45 becomes 0.5, while values
        // outside the two fall outside 0 .. 1 until tonemapChannelOf limits them.
        red[n] = (red[n] - min) / range;
        green[n] = (green[n] - min) / range;
        blue[n] = (blue[n] - min) / range;
    });
}

void kernelTonemapLuminanceEq(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *gray = buffer<float>(band, "gray");
    float *min = buffer<float>(band, "min");
    float *max = buffer<float>(band, "max");
    float *avg = buffer<float>(band, "avg");
    float *adapted = buffer<float>(band, "adapted");
    const float *logbuf = buffer<float>(band, "logbuf");
    const int width = band.value(QStringLiteral("width")).toInt();
    const Units u = indexUnits(req, band, runner);
    if (!gray || !min || !max || !avg || !adapted || !logbuf || !rowsFit(req, u, width))
        return;
    // Seeding with a value of the band keeps the extremes to grays that occur: a plane of 0.2 ..
    // 0.8 yields 0.2 as its minimum, not 0.
    const float first = gray[qint64(u.first) * width];
    const TonemapLuminanceSums s = tonemapLuminanceRows(gray, width, u, logbuf, first, runner);
    merge(runner, [&] {
        *min = std::min(*min, s.lo);
        *max = std::max(*max, s.hi);
        *avg += s.sum;
        *adapted += s.logSum;
    });
}

void kernelTonemapLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *gray = buffer<float>(band, "gray");
    float *maxlum = buffer<float>(band, "maxlum");
    float *minlum = buffer<float>(band, "minlum");
    float *avlum = buffer<float>(band, "avlum");
    const float *logbuf = buffer<float>(band, "logbuf");
    const int width = band.value(QStringLiteral("width")).toInt();
    const Units u = indexUnits(req, band, runner);
    if (!gray || !maxlum || !minlum || !avlum || !logbuf || !rowsFit(req, u, width))
        return;
    // The extremes start at 0, so the merged minimum is at most 0 and the maximum at least 0.
    const TonemapLuminanceSums s = tonemapLuminanceRows(gray, width, u, logbuf, 0.0f, runner);
    // avlum takes the sum of logs, the quantity kernelTonemapLuminanceEq adds to adapted; the
    // plain sum is not passed on.
    merge(runner, [&] {
        *minlum = std::min(*minlum, s.lo);
        *maxlum = std::max(*maxlum, s.hi);
        *avlum += s.logSum;
    });
}

} // namespace KernelTonemap
