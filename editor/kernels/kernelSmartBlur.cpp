#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelPass32.h"

#include <vector>

using namespace KernelLines;
using namespace KernelSimd;

namespace {

constexpr int kMaxSmartBlurTaps = 1025;

// The weight table as 2 * half + 1 taps: an even table has no entry for offset
// +half, which then weighs 0 (and is skipped like every zero weight).
std::vector<float> smartBlurTaps(const QVariantMap &band, int *half, int *threshold)
{
    const auto *table = static_cast<const float *>(band.value(QStringLiteral("kernel")).value<void *>());
    const int size = qBound(0, band.value(QStringLiteral("kernelSize")).toInt(), kMaxSmartBlurTaps);
    *half = size / 2;
    *threshold = band.value(QStringLiteral("threshold")).toInt();
    std::vector<float> taps(size_t(2 * *half + 1), 0.0f);
    if (table && size > 0)
        std::memcpy(taps.data(), table, size_t(size) * sizeof(float));
    return taps;
}

// Rounds half up, then limits alpha to 0..255 and each colour to the alpha.
// For v >= 0, trunc(double(v) + 0.5) is trunc(v) plus one when the exact
// fraction reaches a half; negative values and NaN give 0.
LV_KERNEL_INLINE v8i roundToByte(v8f v)
{
    const v8f zero = {};
    v = v > zero ? v : zero;
    v = v < zero + 255.0f ? v : zero + 255.0f;
    const v8i i = __builtin_convertvector(v, v8i);
    const v8f frac = v - __builtin_convertvector(i, v8f);
    return i - (frac >= zero + 0.5f); // a true comparison is -1
}

// One block of kBlock32 lines, converted to floats step by step with half steps of
// repeated end pixels on either side: f[(t + half) * kLanes32 + lane].
LV_KERNEL_CLONES void smartBlurBlock(
    const float *f, int n, const float *taps, int half, float threshold, uint32_t *results /* n x kBlock32 */)
{
    constexpr int V = kLanes32 / 8;
    const v8f zero = {};
    const v8f thr = zero + threshold;
    for (int t = 0; t < n; ++t) {
        const float *centre = f + size_t(t + half) * kLanes32;
        v8f p[V];
        v8f sum[V];
        v8f total[V];
        for (int j = 0; j < V; ++j) {
            std::memcpy(&p[j], centre + 8 * j, sizeof(v8f));
            sum[j] = zero;
            total[j] = zero;
        }
        for (int k = -half; k <= half; ++k) {
            const float w = taps[half + k];
            if (w == 0.0f)
                continue;
            const float *step = centre + k * kLanes32;
            for (int j = 0; j < V; ++j) {
                v8f q;
                std::memcpy(&q, step + 8 * j, sizeof q);
                const v8f d = p[j] - q;
                const v8i ok = (d <= thr) & (zero - d <= thr);
                const v8f wq = q * w;
                sum[j] = sum[j] + (ok ? wq : zero);
                total[j] = total[j] + (ok ? zero + w : zero);
            }
        }
        // Through a lambda of pointers: clang does not pass 256-bit vectors to the
        // helpers from the baseline clone.
        auto finish = [&](int j, uint32_t *out) LV_KERNEL_LAMBDA {
            const v8f v = total[j] != zero ? sum[j] / total[j] : p[j];
            store8(reinterpret_cast<uint8_t *>(out), premultipliedClamp(roundToByte(v)));
        };
        for (int j = 0; j < V; ++j)
            finish(j, results + size_t(t) * kBlock32 + 2 * j);
    }
}

// Pass 1 filters the band's rows of the source into the destination, pass 2 the
// band's columns of the destination in place: each block of lines is copied out
// before it is written.
void smartBlurCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass32 p;
    const bool ok = setupPass32(req, band, p);
    initPassProgress(runner, req, band, p.pass);
    if (!ok || !band.value(QStringLiteral("kernel")).value<void *>())
        return;
    int half = 0;
    int threshold = 0;
    const std::vector<float> taps = smartBlurTaps(band, &half, &threshold);
    const int n = p.n;
    std::vector<uint32_t> block(size_t(n) * kBlock32);
    std::vector<float> f(size_t(n + 2 * half) * kLanes32);
    std::vector<uint32_t> results(size_t(n) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, true, [&](int first, int count) {
        gather<uint32_t, kBlock32>(p.in, first, count, n, block.data());
        const auto *bytes = reinterpret_cast<const uint8_t *>(block.data());
        for (int t = -half; t < n + half; ++t) {
            const uint8_t *from = bytes + size_t(qBound(0, t, n - 1)) * kLanes32;
            float *to = f.data() + size_t(t + half) * kLanes32;
            for (int k = 0; k < kLanes32; ++k)
                to[k] = float(from[k]);
        }
        smartBlurBlock(f.data(), n, taps.data(), half, float(threshold), results.data());
        for (int t = 0; t < n; ++t)
            storeStep(p.out, first, count, t, results.data() + size_t(t) * kBlock32);
    });
}

// One pass of "blurxy" over an image of width x height pixels: rows filtered and
// written transposed, so that the second pass filters the first's columns as rows
// and leaves the destination in its normal layout.
bool smartBlurGpuPass(FilterThreadWorkerReq *req, const void *source, int width, int height,
    const std::vector<float> &taps, int half, int threshold, FilterThreadWorker *runner)
{
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("smartblur.cl"), width, height, 4))
        return false;
    dispatch.SetDefSource(source, width, height);
    dispatch.SetDefDest(req->dst, width, height, false);
    dispatch.SetDefDestRotate(true);
    dispatch.SetDefExtra(0, quint64(taps.size()) * sizeof(float), 0);
    dispatch.PutExtraData(0, taps.data());
    if (!dispatch.CreateKernel("blurxy", 1))
        return false;
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    dispatch.AddArg(width);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(half);
    dispatch.AddArg(threshold);
    const int pieces = dispatch.ExecCommandParam(2, width, height, 0, 0);
    runner->initProgressSteps(req, pieces);
    for (int k = 0; k < dispatch.KernelCount(); ++k) {
        dispatch.SetCurrentKernel(k);
        if (!KernelBand::runPieces(dispatch, dispatch.Count(k), runner, true))
            return false;
    }
    return true;
}

// The whole image in one call per pass: pass 1 from the source, pass 2 from a copy
// of pass 1's transposed result.
bool smartBlurGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    // Without its table the kernel writes nothing, on either path.
    if (!band.value(QStringLiteral("kernel")).value<void *>())
        return true;
    int half = 0;
    int threshold = 0;
    const std::vector<float> taps = smartBlurTaps(band, &half, &threshold);
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (band.value(QStringLiteral("pass")).toInt() == 1)
        return smartBlurGpuPass(req, req->src, w, h, taps, half, threshold, runner);
    const std::vector<uint32_t> transposed(reinterpret_cast<const uint32_t *>(req->dst),
        reinterpret_cast<const uint32_t *>(req->dst) + qint64(w) * h);
    return smartBlurGpuPass(req, transposed.data(), h, w, taps, half, threshold, runner);
}

void kernelSmartBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return smartBlurGpu(req, band, runner); });
    else
        smartBlurCpu(req, band, runner);
}

} // namespace

LV_FILTER_KERNEL("SmartBlur", kernelSmartBlur, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::RowsThenColumns)
        .addBuffer(QStringLiteral("kernel"), 0, kMaxSmartBlurTaps *int(sizeof(float)), true)
        .addInt(QStringLiteral("kernelSize"), 1, 0, kMaxSmartBlurTaps)
        .addInt(QStringLiteral("threshold"), 20, 0, 255));
