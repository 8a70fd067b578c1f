#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cstring>
#include <vector>

// Binarising kernels: by a table of the difference to a reference image, by a
// luminance threshold, and by the mean of a window around (or below and right of)
// each pixel.

namespace {

constexpr int kMaxWindow = 255;
constexpr int kMaxOffset = 255;

// The window size of a band map: below 1 counts as 1.
inline int windowOf(const QVariantMap &band)
{
    return qBound(1, band.value(QStringLiteral("radius")).toInt(), kMaxWindow);
}

// The destination holds a reference image: each pixel becomes the grey
// table[source red - reference red + 255], clamped to the source alpha.
void kernelThreshold(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *table = static_cast<const unsigned char *>(band.value(QStringLiteral("table")).value<void *>());
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!table)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t s = src[x];
            const uint32_t a = s >> 24;
            const uint32_t w = qMin(uint32_t(table[((s >> 16) & 255) - ((dst[x] >> 16) & 255) + 255]), a);
            dst[x] = a << 24 | w * 0x010101u;
        }
        runner->stepProgress();
    }
}

// Premultiplied black below the luminance threshold "amount", white at or above it.
LV_KERNEL_CLONES void otsuRow(const uint32_t *src, uint32_t *dst, int width, int amount, bool stream)
{
    using KernelSimd::v8u;
    // Through a lambda of pointers: clang does not pass 256-bit vectors to the
    // helpers from the baseline clone.
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8u s;
        std::memcpy(&s, src + x, sizeof s);
        const v8u lum = (11 * ((s >> 16) & 255) + 16 * ((s >> 8) & 255) + 5 * (s & 255)) >> 5;
        const v8u a = s >> 24;
        const v8u white = a << 24 | a * 0x010101u;
        KernelSimd::putEight(dst + x, lum < uint32_t(amount) ? a << 24 : white, stream);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(x);
    for (; x < width; ++x) {
        const uint32_t s = src[x];
        const int lum = int((11 * ((s >> 16) & 255) + 16 * ((s >> 8) & 255) + 5 * (s & 255)) >> 5);
        const uint32_t a = s >> 24;
        dst[x] = lum < amount ? a << 24 : a << 24 | a * 0x010101u;
    }
}

void kernelThresholdOtsu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = qBound(0, band.value(QStringLiteral("amount")).toInt(), 256);
    const bool stream = KernelSimd::streamsResult(req->srcWidth, req->srcHeight);
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        otsuRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
                reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth, amount, stream);
    });
    KernelSimd::endStream(stream);
}

// Adds (sign 1) or subtracts (sign -1) the red channel of a row to per-column sums.
LV_KERNEL_CLONES void addRedRow(const uint32_t *row, int width, int sign, int32_t *sums)
{
    for (int x = 0; x < width; ++x)
        sums[x] += sign * int32_t((row[x] >> 16) & 255);
}

// Windows up to this wide sum the columns of the row's inner part as shifted runs
// of eight: no chain of running sums and no mirrored index.
constexpr int kShiftedSumWindow = 16;

// The window sums of one row: sums[x] the columns colFold[x] .. colFold[x + n - 1]
// (the mirrored indices of x - o .. x - o + n - 1). Running sums along the row;
// with n up to kShiftedSumWindow the windows inside the row, from x = o to
// W - n + o, as n shifted runs of eight columns added, the same integers.
LV_KERNEL_CLONES void adaptiveWindowSums(const int32_t *columns, const int *colFold, int W, int n, int o,
                                         int32_t *sums)
{
    using KernelSimd::v8i;
    int32_t S = 0;
    for (int t = 0; t < n; ++t)
        S += columns[colFold[t]];
    sums[0] = S;
    int x = 1;
    if (n <= kShiftedSumWindow) {
        const int innerLast = W - n + o;
        for (; x < o && x < W; ++x) {
            S += columns[colFold[x + n - 1]] - columns[colFold[x - 1]];
            sums[x] = S;
        }
        if (x >= o) {
            for (; x + 7 <= innerLast; x += 8) {
                v8i acc;
                std::memcpy(&acc, columns + x - o, sizeof acc);
                for (int t = 1; t < n; ++t) {
                    v8i c;
                    std::memcpy(&c, columns + x - o + t, sizeof c);
                    acc += c;
                }
                std::memcpy(sums + x, &acc, sizeof acc);
            }
            if (x > 0)
                S = sums[x - 1];
        }
    }
    for (; x < W; ++x) {
        S += columns[colFold[x + n - 1]] - columns[colFold[x - 1]];
        sums[x] = S;
    }
}

// Opaque black where the window mean plus the offset reaches the pixel's red,
// else opaque white; window sums per pixel in sums.
LV_KERNEL_CLONES void adaptiveGrayRow(
    const uint32_t *src, const int32_t *sums, int width, float area, float offset, uint32_t *dst)
{
    for (int x = 0; x < width; ++x) {
        const float mean = float(sums[x]) / area;
        dst[x] = mean + offset >= float((src[x] >> 16) & 255) ? 0xff000000u : 0xffffffffu;
    }
}

// Opaque black where the mean red of the n x n window centred on the pixel (o = n / 2
// to the left and above) plus "offset" reaches the pixel's red, else opaque white.
// The window sums are sums of at most 255 * 255 * 255 < 2^24, exact in single
// precision in any order, so they are kept as integers: per column over the
// window's rows (one row in and one out per row), then along the row.
void kernelAdaptiveThresholdGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int n = windowOf(band);
    const int o = n / 2;
    const float offset = float(band.value(QStringLiteral("offset")).toInt());
    const float area = float(n * n);
    std::vector<int> colFold(static_cast<size_t>(W + n - 1), 0);
    for (int i = 0; i < W + n - 1; ++i)
        colFold[size_t(i)] = KernelBand::mirror(i - o, W);
    std::vector<int32_t> columns(static_cast<size_t>(W), 0);
    std::vector<int32_t> sums(static_cast<size_t>(W), 0);
    for (int j = 0; j < n; ++j)
        addRedRow(im.srcRow(KernelBand::mirror(rows.first - o + j, H)), W, 1, columns.data());
    for (int y = rows.first; y < rows.last; ++y) {
        if (y > rows.first) {
            addRedRow(im.srcRow(KernelBand::mirror(y - 1 - o, H)), W, -1, columns.data());
            addRedRow(im.srcRow(KernelBand::mirror(y - o + n - 1, H)), W, 1, columns.data());
        }
        adaptiveWindowSums(columns.data(), colFold.data(), W, n, o, sums.data());
        adaptiveGrayRow(im.srcRow(y), sums.data(), W, area, offset, im.dstRow(y));
        runner->stepProgress();
    }
}

// The colour adaptive threshold: the n x n window has the pixel at its top-left
// corner; each channel (alpha included) becomes 255 where it exceeds its window
// mean plus "offset", else 0, and colours follow the alpha's verdict only as far
// as their own. Running single-precision sums along the row, as in the grey form.
void kernelAdaptiveThreshold(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int n = windowOf(band);
    const float offset = float(band.value(QStringLiteral("offset")).toInt());
    const float area = float(n * n);
    std::vector<int> colFold(size_t(W + n - 1));
    for (int i = 0; i < W + n - 1; ++i)
        colFold[size_t(i)] = KernelBand::mirror(i, W);
    std::vector<const uint32_t *> window(static_cast<size_t>(n), nullptr);
    // Channels in the order alpha, blue, green, red; sums kept per channel.
    auto channel = [](uint32_t p, int c) { return float(c == 0 ? p >> 24 : (p >> (8 * (c - 1))) & 255); };
    for (int y = rows.first; y < rows.last; ++y) {
        for (int j = 0; j < n; ++j)
            window[size_t(j)] = im.srcRow(KernelBand::mirror(y + j, H));
        float S[4] = {}, P[4] = {};
        for (int j = 0; j < n; ++j) {
            for (int t = 0; t < n; ++t) {
                const uint32_t p = window[size_t(j)][colFold[size_t(t)]];
                for (int c = 0; c < 4; ++c)
                    S[c] += channel(p, c);
            }
        }
        for (int j = 0; j < n; ++j) {
            const uint32_t p = window[size_t(j)][colFold[size_t(n - 1)]];
            for (int c = 0; c < 4; ++c)
                P[c] += channel(p, c);
        }
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            for (int c = 0; c < 4; ++c) {
                S[c] -= P[c];
                P[c] = 0.0f;
            }
            const int last = colFold[size_t(x + n - 1)];
            const int first = colFold[size_t(x)];
            for (int j = 0; j < n; ++j) {
                const uint32_t pl = window[size_t(j)][last];
                const uint32_t pf = window[size_t(j)][first];
                for (int c = 0; c < 4; ++c) {
                    S[c] += channel(pl, c);
                    P[c] += channel(pf, c);
                }
            }
            const uint32_t p = src[x];
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const bool on = channel(p, c) > S[c] / area + offset;
                if (on)
                    out |= c == 0 ? 0xff000000u : 0xffu << (8 * (c - 1));
            }
            dst[x] = (out & 0xff000000u) ? out : 0;
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Threshold", kernelThreshold, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBuffer(QStringLiteral("table"), 0, 768, true));

LV_FILTER_KERNEL("ThresholdOtsu", kernelThresholdOtsu, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 128, 0, 256));

LV_FILTER_KERNEL("AdaptiveThreshold", kernelAdaptiveThreshold, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 12, 1, kMaxWindow)
        .addInt(QStringLiteral("offset"), 7, -kMaxOffset, kMaxOffset));

LV_FILTER_KERNEL("AdaptiveThresholdGray", kernelAdaptiveThresholdGray, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 12, 1, kMaxWindow)
        .addInt(QStringLiteral("offset"), 7, -kMaxOffset, kMaxOffset));
