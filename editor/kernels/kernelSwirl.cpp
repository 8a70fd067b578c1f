#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBicubic.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <QPoint>
#include <cmath>
#include <cstring>
#include <vector>

// The swirl: every pixel turns about the centre by "amount" degrees per R pixels
// of distance (R a quarter of the smaller side), sampled bicubically with mirrored
// edges.

namespace {

constexpr double kMaxAmount = 3600.0;
// Rows per block: their positions are taken first, then sampled in strips.
constexpr int kBlockRows = 8;

// The sample positions of row y: the turn depends on the distance alone, the
// same for columns dx and -dx, so its cosine and sine are taken once per distance
// from the centre column (turn[] holds them, two per |dx|). The turned offset is
// the rotation of (dx, dy) by the turn, which needs no angle of its own.
LV_KERNEL_CLONES void swirlPositions(int W, int y, QPoint c, double a, int R, double *turn, float *sx, float *sy)
{
    const int dy = y - c.y();
    int nearest = 0, farthest = 0;
    KernelBand::columnReach(c.x(), W, nearest, farthest);
    for (int ax = nearest; ax <= farthest; ++ax) {
        const double d = std::sqrt(double(ax) * ax + double(dy) * dy);
        const double phi = a * d / R;
        turn[2 * ax] = std::cos(phi);
        turn[2 * ax + 1] = std::sin(phi);
    }
    for (int x = 0; x < W; ++x) {
        const int dx = x - c.x();
        const int ax = dx < 0 ? -dx : dx;
        const double cp = turn[2 * ax], sp = turn[2 * ax + 1];
        sx[x] = float(dx * cp - dy * sp + c.x());
        sy[x] = float(dy * cp + dx * sp + c.y());
    }
}

void kernelSwirl(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const int R = qMin(W / 4, H / 4);
    const QPoint c = KernelBand::centreOf(band, W, H);
    double a = band.value(QStringLiteral("amount")).toDouble() * 0.017453292519943295;
    if (band.value(QStringLiteral("reverse")).toBool())
        a = -a;
    int nearest = 0, farthest = 0;
    KernelBand::columnReach(c.x(), W, nearest, farthest);
    std::vector<double> turn(2 * (size_t(farthest) + 1));
    std::vector<float> sx(size_t(kBlockRows) * size_t(W)), sy(size_t(kBlockRows) * size_t(W));
    // Rows go to the filter threads as they come free, all near one part of the
    // source together.
    KernelBand::RowBlocks blocks(req, band, H, kBlockRows, 8, runner, KernelBand::RowBlocks::Order::Interleaved);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        if (R == 0) {
            // Too small to turn: the source unchanged.
            for (int y = top; y < bottom; ++y)
                std::memcpy(im.dstRow(y), im.srcRow(y), size_t(W) * 4);
            continue;
        }
        for (int y = top; y < bottom; ++y) {
            const size_t at = size_t(y - top) * size_t(W);
            swirlPositions(W, y, c, a, R, turn.data(), sx.data() + at, sy.data() + at);
        }
        KernelBicubic::sampleBlock(im, ImageMath::OverflowMirror, top, bottom, sx.data(), sy.data());
    }
}

} // namespace

LV_FILTER_KERNEL("Swirl", kernelSwirl, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("amount"), 90.0, -kMaxAmount, kMaxAmount)
        .addBool(QStringLiteral("reverse"), false)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
