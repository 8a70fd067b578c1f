#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <vector>

// The motion blur: every pixel averages count samples on a straight trail that
// starts at the pixel and runs against the direction of "angle", weighted by
// their alpha, the pixel's own sample F times.

namespace {

constexpr int kMaxAmount = 100;
constexpr int kMaxMotionAngle = 3600;

// The trail of an image: count samples, step (stepX, stepY) between them, the
// weight F of the first.
struct MotionTrail
{
    int count = 16;
    float stepX = 0;
    float stepY = 0;
    float F = 1;

    MotionTrail(int W, int H, int amount, int angle)
    {
        const double radians = angle / 180.0 * 3.141592653589793;
        const float sn = float(std::sin(radians));
        const float cs = float(std::cos(radians));
        const int hw = W / 2, hh = H / 2;
        const float L = float(amount) * float(std::sqrt(double(hw * hw + hh * hh))) / 2500.0f;
        const int t = int(L);
        count = t > 15 ? t : 16;
        stepX = cs * (-L) * 3.0f / float(count);
        stepY = (-L) * sn * 3.0f / float(count);
        F = std::max(1.0f, float(count * 0.125));
    }
};

// A coordinate of the trail mirrored into 0 .. size - 1: |v| below size, else
// 2 size - |v| - 1, truncated; a trail longer than the image stops at its edge.
inline int trailIndex(float v, int size)
{
    const float a = std::fabs(v);
    const float m = a < float(size) ? a : float(2 * size) - a - 1.0f;
    return m > 0.0f ? std::min(int(m), size - 1) : 0;
}

// The source row of every sample of the trails that start in row y.
void trailRows(int y, int H, const MotionTrail &m, int *rows)
{
    float py = float(y);
    for (int k = 0; k < m.count; ++k) {
        rows[k] = trailIndex(py, H);
        py += m.stepY;
    }
}

// One row, eight pixels at a time: each lane runs the sample sequence of its own
// pixel in single precision, so the sums are those of one pixel at a time.
LV_KERNEL_CLONES void motionRow(const uint32_t *src, int W, const int *rows, const MotionTrail &m, uint32_t *dst)
{
    using namespace KernelSimd;
    const v8f zero = {};
    const v8f width = zero + float(W);
    const v8f twice = zero + float(2 * W);
    const v8i last = (v8i {} + W) - 1;
    const float total = m.F + float(m.count - 1);
    for (int x0 = 0; x0 < W; x0 += 8) {
        v8f px;
        for (int i = 0; i < 8; ++i)
            px[i] = float(x0 + i);
        v8f sA = zero, sR = zero, sG = zero, sB = zero;
        for (int k = 0; k < m.count; ++k) {
            const v8f a = px < zero ? -px : px;
            v8f c = a < width ? a : (twice - a) - 1.0f;
            c = c > zero ? c : zero;
            v8i ci = __builtin_convertvector(c, v8i);
            ci = ci < last ? ci : last;
            const uint32_t *row = src + qint64(rows[k]) * W;
            v8u p;
            for (int i = 0; i < 8; ++i)
                p[i] = row[ci[i]];
            v8f w = __builtin_convertvector(p >> 24, v8f);
            if (k == 0)
                w = w * m.F;
            sA += w;
            sR += __builtin_convertvector((p >> 16) & 255u, v8f) * w;
            sG += __builtin_convertvector((p >> 8) & 255u, v8f) * w;
            sB += __builtin_convertvector(p & 255u, v8f) * w;
            px += m.stepX;
        }
        const int n = std::min(8, W - x0);
        for (int i = 0; i < n; ++i) {
            if (sA[i] == 0.0f) {
                dst[x0 + i] = 0;
                continue;
            }
            const int alpha = int(sA[i] / total + 0.5f);
            const int r = int(sR[i] / sA[i] + 0.5f);
            const int g = int(sG[i] / sA[i] + 0.5f);
            const int b = int(sB[i] / sA[i] + 0.5f);
            dst[x0 + i] = KernelBand::clampedArgb(alpha, r, g, b);
        }
    }
}

void motionBlurCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const MotionTrail m(im.width, im.height, band.value(QStringLiteral("amount")).toInt(),
        band.value(QStringLiteral("angle")).toInt());
    std::vector<int> sampleRows(size_t(m.count));
    for (int y = rows.first; y < rows.last; ++y) {
        trailRows(y, im.height, m, sampleRows.data());
        motionRow(im.src, im.width, sampleRows.data(), m, im.dstRow(y));
        runner->stepProgress();
    }
}

// The whole image through "motionblur". Each piece comes with the rows its trails
// reach on both sides, so that trails mirrored at the image's top or bottom edge
// find their rows too; the program works in image rows (the block's first row and
// the image height follow the recorded arguments).
bool motionBlurGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int W = im.width;
    const int H = im.height;
    const MotionTrail m(W, H, band.value(QStringLiteral("amount")).toInt(), band.value(QStringLiteral("angle")).toInt());
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("motionblur.cl"), W, H, 4) || !dispatch.CreateKernel("motionblur", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    const int margin = std::min(H, int(std::fabs(float(m.count + 1) * m.stepY)) + 1);
    dispatch.SetDefMargin(margin, margin);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    dispatch.AddArg(m.count);
    dispatch.AddArg(m.stepX);
    dispatch.AddArg(m.stepY);
    dispatch.AddArgRealOffset();
    dispatch.AddArg(H);
    dispatch.AddArg(m.F);
    const int pieces = dispatch.ExecCommandParam(2, W, H, 0, 4194304);
    runner->initProgressSteps(req, pieces);
    return KernelBand::runPieces(dispatch, pieces, runner);
}

void kernelMotionBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return motionBlurGpu(req, band, runner); });
    else
        motionBlurCpu(req, band, runner);
}

} // namespace

LV_FILTER_KERNEL("MotionBlur", kernelMotionBlur, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 10, 0, kMaxAmount)
        .addInt(QStringLiteral("angle"), 0, -kMaxMotionAngle, kMaxMotionAngle));
