#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// The image cut into "amount" angular sectors around its middle; every pixel is
// mixed with the pixel a quarter diagonal further in along its sector's middle
// direction, more strongly toward the corners. No sectors: a copy.
void kernelIllusion(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int D = band.value(QStringLiteral("amount")).toInt();
    if (D <= 0) {
        for (int y = rows.first; y < rows.last; ++y) {
            std::memcpy(im.dstRow(y), im.srcRow(y), size_t(W) * 4);
            runner->stepProgress();
        }
        return;
    }
    const double R = std::sqrt(double(W) * W + double(H) * H) * 0.5;
    const double cx = W * 0.5;
    const double cy = H * 0.5;
    const int M = int(R * 0.5);
    // The shift of every sector j = -D .. D (atan2 lies in -pi .. pi, so
    // floor(t * D / 2 pi) lies in -D/2 - 1 .. D/2).
    std::vector<double> shiftX(size_t(2 * D + 1)), shiftY(size_t(2 * D + 1));
    for (int j = -D; j <= D; ++j) {
        const double p = j * kTwoPi / D + kPi / D;
        shiftX[size_t(j + D)] = std::cos(p) * M;
        shiftY[size_t(j + D)] = std::sin(p) * M;
    }
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *s = im.srcRow(y);
        uint32_t *d = im.dstRow(y);
        const double fy = (y - cy) / R;
        const double fy2 = fy * fy;
        for (int x = 0; x < W; ++x) {
            const double fx = (x - cx) / R;
            const double t = std::atan2(fy, fx);
            const int j = int(std::floor(t * D / kTwoPi));
            const size_t k = size_t(qBound(-D, j, D) + D);
            const int sx = qBound(0, int(x - shiftX[k]), W - 1);
            const int sy = qBound(0, int(y - shiftY[k]), H - 1);
            const double V = std::sqrt(fx * fx + fy2);
            const uint32_t P = s[x];
            const uint32_t Q = im.srcRow(sy)[sx];
            const int a = KernelBand::alphaOf(P);
            auto mix = [V](int q, int p) { return int(q * V + p * (1.0 - V)); };
            d[x] = KernelBand::clampedArgb(a, mix(KernelBand::redOf(Q), KernelBand::redOf(P)),
                                           mix(KernelBand::greenOf(Q), KernelBand::greenOf(P)),
                                           mix(KernelBand::blueOf(Q), KernelBand::blueOf(P)));
        }
        runner->stepProgress();
    }
}

} // namespace

// The panel offers 0 .. 12 sectors.
LV_FILTER_KERNEL("Illusion", kernelIllusion, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addInt(QStringLiteral("amount"), 3, 0, 360));
