/*
 * Blurs 32-bit pixels with a tent filter in a row pass and then a column pass, optionally
 * sharpening the result. Each call handles one band of one pass. The tent decides between two
 * routes: filtering in both passes, or doing all the work in the row pass.
 */
#include "FilterKernelRegistry.h"
#include "KernelPass32.h"
#include "KernelTentShort.h"

using namespace KernelLines;

namespace {

// The fractional tent filter on red, green, blue and alpha; pass 2 sharpens all four.
LV_KERNEL_CLONES void blurRows(const Pass32 &p, const Tent &tent, const Sharpen &sh, int first, int count,
                               uint32_t *scratch)
{
    tentRowBlock(p, tent, first, count, scratch, [&](int f, int c, int t, const int32_t *res) LV_KERNEL_LAMBDA {
        finish32(p, sh, true, f, c, t, res);
    });
}

// Takes the runner because it walks its whole band itself, while blurRows gets one block at a
// time.
LV_KERNEL_CLONES void blurColumns(const Pass32 &p, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    tentColumns(p, tent, runner, [&](int f, int c, int t, const int32_t *res) LV_KERNEL_LAMBDA {
        finish32(p, sh, true, f, c, t, res);
    });
}

void kernelBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass32 p;
    float rho = 0;
    if (!beginRadiusPass(req, band, runner, p, rho, true))
        return;
    const Tent tent(rho);
    const Sharpen sh(band);
    // Depends on the tent alone, so row and column bands of equal radius take the same route;
    // mixing routes would filter columns twice or never.
    if (!shortTentServes(tent)) {
        runTentPass(p, tent, sh, runner, blurRows, blurColumns);
    } else if (p.pass == 1) {
        // Needs the image height and the sharpen settings already in pass 1, since pass 2 only
        // counts progress here.
        shortTentBand(p, req->srcHeight, tent, sh, runner);
    } else {
        // The row bands wrote the results.
        for (int x = p.first; x < p.last; ++x)
            runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Blur", kernelBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxTentRadius)
                     .addBool(QStringLiteral("sharpen"), false)
                     .addInt(QStringLiteral("threshold"), 0, 0, 510)
                     .addInt(QStringLiteral("amount"), 100, -1000, 1000));
