/*
 * Applies a 256-entry lookup table to the luma of each pixel while carrying its chroma and alpha
 * along. The entry function takes the table from the band's parameters, then either hands the
 * whole image to the OpenCL program or walks its own rows on the CPU, reporting progress after
 * each one. Both paths read the same table 0.
 */
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"
#include "Lut.h"
#include "OpenCLDispatch.h"

using namespace KernelSimd;

namespace {

// Limits each lane to 0..255 by a lane-wise select, without branches: -3 becomes 0, 300 becomes
// 255.
LV_KERNEL_INLINE v8i clampByte(v8i v)
{
    const v8i zero = {};
    const v8i top = zero + 255;
    v = v > zero ? v : zero;
    return v < top ? v : top;
}

// Eight pixels at a time through the arithmetic of ColorUtil::RgbToYuv, the table
// on Y and ColorUtil::YuvToRgb, in the same single-precision order; the last few
// pixels go through a padded copy.
LV_KERNEL_CLONES void lutYRow(const uint8_t *src, uint8_t *dst, int width, const unsigned char *table)
{
    auto eight = [table](const uint8_t *in, uint8_t *out) {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        const v8i R = __builtin_convertvector((w >> 16) & 255, v8i);
        const v8i G = __builtin_convertvector((w >> 8) & 255, v8i);
        const v8i B = __builtin_convertvector(w & 255, v8i);
        const v8i A = __builtin_convertvector(w >> 24, v8i);
        const v8f r = __builtin_convertvector(R, v8f);
        const v8f g = __builtin_convertvector(G, v8f);
        const v8f b = __builtin_convertvector(B, v8f);
        // Conversions to int truncate toward zero. Opaque red (255, 0, 0) gives Y = 76 (from
        // 76.245), U = 85 and V = 255; with an identity table it returns as (254, 0, 0). The round
        // trip loses precision, so skipping an identity table here would change the output.
        const v8i Y = __builtin_convertvector(0.299f * r + 0.587f * g + 0.114f * b, v8i);
        // Chroma is taken from Y before the table, so the table shifts brightness and leaves U and
        // V as they were.
        const v8i U = clampByte(__builtin_convertvector(__builtin_convertvector(B - Y, v8f) * 0.565f + 128.0f, v8i));
        const v8i V = clampByte(__builtin_convertvector(__builtin_convertvector(R - Y, v8f) * 0.713f + 128.0f, v8i));
        // The clamp keeps every index inside the 256-entry table.
        const v8i Yc = clampByte(Y);
        v8i Yt;
        for (int k = 0; k < 8; ++k)
            Yt[k] = table[Yc[k]];
        const v8f y = __builtin_convertvector(Yt, v8f);
        const v8f u = __builtin_convertvector(U - 128, v8f);
        const v8f v = __builtin_convertvector(V - 128, v8f);
        const v8i r2 = clampByte(__builtin_convertvector(1.403f * v + y, v8i));
        const v8i g2 = clampByte(__builtin_convertvector(-0.344f * u + y - 0.714f * v, v8i));
        const v8i b2 = clampByte(__builtin_convertvector(1.77f * u + y, v8i));
        const v8u p = packPremultiplied(A, r2, g2, b2);
        std::memcpy(out, &p, sizeof p);
    };
    forEightPixels(src, dst, width, eight);
}

// The whole image through the program "luty", which rewrites the device copy of
// the source; false on any failure.
bool lutYOpenCl(FilterThreadWorkerReq *req, const unsigned char *table, FilterThreadWorker *runner)
{
    if (!req->src || !req->dst || req->dstWidth != req->srcWidth || req->dstHeight < req->srcHeight)
        return false;
    // An empty image counts as success, but only once the pointers and sizes above have passed.
    if (req->srcWidth <= 0 || req->srcHeight <= 0)
        return true;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("luty.cl"), req->srcWidth, req->srcHeight, 4)
        || !dispatch.CreateKernel("luty", 2))
        return false;
    dispatch.SetDef(req->src, req->dst, req->srcWidth, req->srcHeight);
    dispatch.SetDefExtra(0, 256, 0);
    dispatch.PutExtraData(0, table);
    dispatch.AddArgSource();
    dispatch.AddArg(req->srcWidth);
    dispatch.AddArgPiece(1);
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

// The luma of every pixel through the first table of "lutYuv".
void kernelLutY(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *lut = static_cast<const Lut *>(band.value(QStringLiteral("lutYuv")).value<void *>());
    // Without a table the destination is left unwritten on both paths.
    if (!lut)
        return;
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return lutYOpenCl(req, lut->table(0), runner); });
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        // Widening y first keeps the byte offset in 64 bits: row 20000 of a 40000-pixel-wide image
        // starts at byte 3.2 billion, beyond a 32-bit int.
        lutYRow(req->src + qint64(y) * req->srcWidth * 4, req->dst + qint64(y) * req->dstWidth * 4, req->srcWidth,
                lut->table(0));
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("LutY", kernelLutY, true,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addPointer(QStringLiteral("lutYuv"), true));
