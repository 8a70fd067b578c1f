#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "Histogram.h"
#include "OpenCLDispatch.h"

#include <cstring>

namespace {

// A band counts into kWays private sub-histograms in turn, so that a run of equal
// values does not wait on its own increments, and merges them into one private
// histogram that is added to the shared one under its lock, once per band.
constexpr int kWays = 4;

struct SubHistograms
{
    uint32_t bins[kWays][3][256];
};

// count(pixel, bins) adds the pixel's counts to one sub-histogram.
template <typename Count>
void countBand(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Histogram *shared,
               Count count)
{
    SubHistograms sub;
    std::memset(&sub, 0, sizeof sub);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    const int width = req->srcWidth;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * width * 4);
        int x = 0;
        for (; x + kWays <= width; x += kWays) {
            for (int k = 0; k < kWays; ++k)
                count(src[x + k], sub.bins[k]);
        }
        for (; x < width; ++x)
            count(src[x], sub.bins[0]);
        runner->stepProgress();
    }
    Histogram mine;
    for (int c = 0; c < 3; ++c) {
        unsigned int *out = mine.bins(c);
        for (int i = 0; i < 256; ++i) {
            uint32_t sum = 0;
            for (int k = 0; k < kWays; ++k)
                sum += sub.bins[k][c][i];
            out[i] = sum;
        }
    }
    shared->addThreadSafe(mine);
}

Histogram *sharedHistogram(const QVariantMap &band)
{
    return static_cast<Histogram *>(band.value(QStringLiteral("histogram")).value<void *>());
}

// Red, green and blue as stored (premultiplied).
void kernelHistogram(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Histogram *shared = sharedHistogram(band);
    if (!shared)
        return;
    countBand(req, band, runner, shared, [](uint32_t p, uint32_t (*bins)[256]) {
        ++bins[0][(p >> 16) & 255];
        ++bins[1][(p >> 8) & 255];
        ++bins[2][p & 255];
    });
}

// A grey of weights 11, 16 and 5 (of 32) in channel 0.
void kernelHistogramGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Histogram *shared = sharedHistogram(band);
    if (!shared)
        return;
    countBand(req, band, runner, shared, [](uint32_t p, uint32_t (*bins)[256]) {
        ++bins[0][(((p >> 16) & 255) * 11 + ((p >> 8) & 255) * 16 + (p & 255) * 5) >> 5];
    });
}

// Rows wider than this would overflow the 16-bit per-row counts of the program.
constexpr int kMaxOpenClWidth = 65535;

// The whole image through the programs "histogramyuv" (per-row counts of Y, U and
// V into device memory, 1536 bytes a row) and "consolidateHist" (their sums into
// the three channels); merges into shared only after the last piece.
bool histogramYuvOpenCl(FilterThreadWorkerReq *req, Histogram *shared, FilterThreadWorker *runner)
{
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (!req->src || w > kMaxOpenClWidth)
        return false;
    if (w <= 0 || h <= 0)
        return true;
    Histogram mine;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("histogramyuv.cl"), w, h, 4) || !dispatch.CreateKernel("histogramyuv", 0))
        return false;
    dispatch.SetDefSource(req->src, w, h);
    dispatch.SetDefExtra(0, quint64(h) * 1536, 0);
    for (int c = 0; c < 3; ++c) {
        dispatch.SetDefExtra(1 + c, 1024, 0);
        dispatch.PutExtraData(1 + c, mine.bins(c));
    }
    dispatch.AddArgSource();
    // Written by the program: a device buffer it may write. Without host data there
    // is nothing to read back.
    dispatch.AddArgExtra(0, true, 0, 0, 0);
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    dispatch.AddArgRealOffset();
    dispatch.ExecCommandParam(1, h, 0, 0, 0);
    // The consolidation's pieces do not count the memory again.
    dispatch.ResetMemValue();
    if (!dispatch.CreateKernel("consolidateHist", 0))
        return false;
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        dispatch.AddArgExtra(1 + c, true, 0, 0, 0);
    dispatch.AddArg(h);
    dispatch.ExecCommandParam(2, 256, 3, 0, 0);
    runner->initProgressSteps(req, dispatch.Count(-1));
    for (int k = 0; k < dispatch.KernelCount(); ++k) {
        dispatch.SetCurrentKernel(k);
        for (int i = 0; i < dispatch.Count(k); ++i) {
            if (!dispatch.ExecCommand(i))
                return false;
            runner->stepProgress();
        }
    }
    // The read-back filled mine.
    shared->addThreadSafe(mine);
    return true;
}

// Y, U and V of ColorUtil::RgbToYuv in channels 0, 1 and 2.
void kernelHistogramYuv(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Histogram *shared = sharedHistogram(band);
    if (!shared)
        return;
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return histogramYuvOpenCl(req, shared, runner); });
        return;
    }
    countBand(req, band, runner, shared, [](uint32_t p, uint32_t (*bins)[256]) {
        int y, u, v;
        ColorUtil::RgbToYuv(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), y, u, v);
        ++bins[0][y];
        ++bins[1][u];
        ++bins[2][v];
    });
}

FilterParamSpec histogramSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addPointer(QStringLiteral("histogram"), true);
}

} // namespace

LV_FILTER_KERNEL("Histogram", kernelHistogram, false, histogramSpec());
LV_FILTER_KERNEL("HistogramGray", kernelHistogramGray, false, histogramSpec());
LV_FILTER_KERNEL("HistogramYuv", kernelHistogramYuv, true, histogramSpec());
