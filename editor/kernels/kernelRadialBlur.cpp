#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPoint>
#include <cmath>

// The radial (spin) blur: every pixel averages up to 32 samples on an arc about
// the centre, "angle" degrees long and centred on the pixel; near the centre,
// where the arc is short, fewer samples.

namespace {

constexpr int kMaxRadialAngle = 360;

// One row of the blur.
LV_KERNEL_CLONES void radialRow(const KernelBand::Images &im, int y, int cx, int cy, double hd,
                                const double *cosT, const double *sinT)
{
    const int W = im.width;
    const int H = im.height;
    const int dy = y - cy;
    uint32_t *dst = im.dstRow(y);
    for (int x = 0; x < W; ++x) {
        const int dx = x - cx;
        const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
        int J = 1;
        if (d != 0) {
            const double K = hd / (d * 4);
            J = K < 1.0 ? 1 : K >= 32.0 ? 31 : int(K);
        }
        const double dxf = double(float(dx));
        int n = 0;
        uint32_t sA = 0, sR = 0, sG = 0, sB = 0;
        for (int k = 0; k < 32; k += J) {
            const int P = KernelBand::mirror(int((cosT[k] * dxf + cx) - sinT[k] * dy), W);
            const int Q = KernelBand::mirror(int(cosT[k] * dy + (sinT[k] * dxf + cy)), H);
            const uint32_t p = im.srcRow(Q)[P];
            const uint32_t a = p >> 24;
            ++n;
            sA += a;
            sR += a * ((p >> 16) & 255);
            sG += a * ((p >> 8) & 255);
            sB += a * (p & 255);
        }
        const uint32_t alpha = sA / uint32_t(n);
        dst[x] = alpha == 0 ? 0u
                            : alpha << 24 | qMin(sR / sA, alpha) << 16 | qMin(sG / sA, alpha) << 8
                                  | qMin(sB / sA, alpha);
    }
}

void kernelRadialBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const QPoint c = KernelBand::centreOf(band, W, H);
    const int cx = c.x(), cy = c.y();
    const double w = band.value(QStringLiteral("angle")).toInt() / 180.0 * 3.141592653589793 / 31;
    double cosT[32], sinT[32];
    for (int k = 0; k < 32; ++k) {
        const double theta = k * w - 31 * w * 0.5;
        cosT[k] = std::cos(theta);
        sinT[k] = std::sin(theta);
    }
    const double hd = std::sqrt(double(qint64(W) * W / 4 + qint64(H) * H / 4));
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, H, 8, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            radialRow(im, y, cx, cy, hd, cosT, sinT);
    }
}

} // namespace

LV_FILTER_KERNEL("RadialBlur", kernelRadialBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("angle"), 5, 0, kMaxRadialAngle)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
