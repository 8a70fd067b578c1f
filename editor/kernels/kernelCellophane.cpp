#include "FilterKernelRegistry.h"
#include "KernelBand.h"

namespace {

constexpr int kMaxCellophaneLevel = 1000000;

// The offsets of green (gx, gy) and blue (bx, by) for level L on a W x H image.
struct CellophaneOffsets {
    int gx, gy, bx, by;
    CellophaneOffsets(int L, int W, int H)
        : gx(L % W)
        , gy(L % H)
        , bx((2 * L) / 3 % W)
        , by((3 * L) / 2 % H)
    {
    }
};

// Positions past the end come back mirrored: N + i reads N - 1 - i.
inline int mirror(int v, int n)
{
    return v < n ? v : (2 * n - 1 - v) % n;
}

// Red and alpha stay; green comes from the pixel at (x + gx, y + gy) and blue from
// (x + bx, y + by), mirrored back into the image, each lowered to the alpha.
void cellophaneCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    using namespace KernelBand;
    Rows rows;
    Images im;
    if (!rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const CellophaneOffsets o(
        qBound(0, band.value(QStringLiteral("level")).toInt(), kMaxCellophaneLevel), W, H);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        const uint32_t *greenRow = im.srcRow(mirror(y + o.gy, H));
        const uint32_t *blueRow = im.srcRow(mirror(y + o.by, H));
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < W; ++x) {
            const uint32_t p = src[x];
            dst[x] = clampedArgb(alphaOf(p), redOf(p), greenOf(greenRow[mirror(x + o.gx, W)]),
                blueOf(blueRow[mirror(x + o.bx, W)]));
        }
        runner->stepProgress();
    }
}

// The displaced pixels may lie in any piece, so the program reads them from the
// whole source, one read-only buffer; a source larger than the device can hold in
// one buffer fails the path.
bool cellophaneGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const quint64 bytes = quint64(W) * quint64(H) * 4;
    const CellophaneOffsets o(
        qBound(0, band.value(QStringLiteral("level")).toInt(), kMaxCellophaneLevel), W, H);
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("cellophane.cl"), W, H, 4) || !dispatch.CreateKernel("cellophane", 1))
        return false;
    if (dispatch.maxAllocSize() != 0 && bytes > dispatch.maxAllocSize())
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    dispatch.SetDefExtra(0, bytes, 0);
    dispatch.PutExtraData(0, req->src);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(o.gx);
    dispatch.AddArg(o.gy);
    dispatch.AddArg(o.bx);
    dispatch.AddArg(o.by);
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    dispatch.AddArgRealOffset();
    dispatch.AddArg(H);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

void kernelCellophane(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return cellophaneGpu(req, band, runner); });
    else
        cellophaneCpu(req, band, runner);
}

} // namespace

LV_FILTER_KERNEL("Cellophane", kernelCellophane, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("level"), 0, 0, kMaxCellophaneLevel));
