#include "ColorBlend.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelBlendLanes.h"
#include "KernelSimd.h"
#include "Lut.h"
#include "OpenCLDispatch.h"
#include "kernelLut.h"

#include <QImage>
#include <cstring>
#include <vector>

namespace {

using KernelSimd::v8i;
using KernelSimd::v8u;

// Eight pixels of the separable modes lane by lane (KernelBlendLanes::blend).
// False (nothing written) where a top is translucent over a base that is not
// transparent at an opacity above 100, which the scalar path takes.
template <int Mode>
LV_KERNEL_INLINE bool blendEight(const uint32_t *src, const uint32_t *top, int opacity, uint32_t *dst)
{
    v8u base;
    v8u over;
    std::memcpy(&base, src, sizeof base);
    std::memcpy(&over, top, sizeof over);
    if (opacity > 100) {
        const v8i scaled =
            (__builtin_convertvector(base >> 24, v8i) != 0) & (__builtin_convertvector(over >> 24, v8i) != 255);
        if (KernelSimd::anyLane(scaled))
            return false;
    }
    v8u out;
    KernelBlendLanes::blend<Mode>(base, over, v8i{} + opacity, out);
    std::memcpy(dst, &out, sizeof out);
    return true;
}

LV_KERNEL_INLINE uint32_t blendOne(uint32_t base, uint32_t top, int mode, int opacity)
{
    const uint32_t p = ColorBlend::pixel(base, top, mode, opacity);
    return KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(p), KernelBand::greenOf(p),
                                   KernelBand::blueOf(p));
}

// Blends width pixels of src (the base) with top (the top layer), whose rows of
// topWidth pixels repeat along the row, into dst with the premultiplied clamp.
// dst may be top (in place). Opacity above 0.
template <int Mode>
LV_KERNEL_INLINE void blendRowOf(const uint32_t *src, const uint32_t *top, int topWidth, int width, int opacity,
                                 uint32_t *dst)
{
    // Eight lanes for the separable modes.
    constexpr bool lanes = Mode <= ColorUtil::BlendPinLight;
    // Whole repeats of the top row: the column index advances without a division.
    for (int x0 = 0; x0 < width; x0 += topWidth) {
        const int n = qMin(topWidth, width - x0);
        const uint32_t *s = src + x0;
        uint32_t *d = dst + x0;
        int j = 0;
        if constexpr (lanes) {
            for (; j + 8 <= n; j += 8) {
                if (blendEight<Mode>(s + j, top + j, opacity, d + j))
                    continue;
                for (int k = j; k < j + 8; ++k)
                    d[k] = blendOne(s[k], top[k], Mode, opacity);
            }
        }
        for (; j < n; ++j)
            d[j] = blendOne(s[j], top[j], Mode, opacity);
    }
}

#define LV_BLEND_ROW_OF(M)                                                                                         \
    LV_KERNEL_CLONES void blendRowOf##M(const uint32_t *src, const uint32_t *top, int topWidth, int width,         \
                                        int opacity, uint32_t *dst)                                                \
    {                                                                                                              \
        blendRowOf<M>(src, top, topWidth, width, opacity, dst);                                                    \
    }
LV_BLEND_MODES(LV_BLEND_ROW_OF)
#undef LV_BLEND_ROW_OF

// One row of any mode (an unknown one blends as normal).
void blendRow(int mode, const uint32_t *src, const uint32_t *top, int topWidth, int width, int opacity, uint32_t *dst)
{
#define LV_BLEND_ROW_ENTRY(M) blendRowOf##M,
    static constexpr void (*kRows[])(const uint32_t *, const uint32_t *, int, int, int, uint32_t *) = {
        LV_BLEND_MODES(LV_BLEND_ROW_ENTRY)};
#undef LV_BLEND_ROW_ENTRY
    if (mode < 0 || mode > ColorUtil::BlendLuminosity)
        mode = ColorUtil::BlendNormal;
    kRows[mode](src, top, topWidth, width, opacity, dst);
}

void clampRows(FilterThreadWorkerReq *req, const KernelBand::Rows &rows, FilterThreadWorker *runner)
{
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x)
            d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(s[x]), KernelBand::redOf(s[x]),
                                           KernelBand::greenOf(s[x]), KernelBand::blueOf(s[x]));
        runner->stepProgress();
    }
}

// The pattern as premultiplied 32-bit pixels: itself, or a converted copy kept in
// holder; null when there is no usable pattern (a pattern file that failed to load).
const QImage *usablePattern(const QImage *pattern, QImage &holder)
{
    if (!pattern || pattern->isNull() || pattern->width() <= 0 || pattern->height() <= 0)
        return nullptr;
    if (pattern->format() == QImage::Format_ARGB32_Premultiplied)
        return pattern;
    holder = pattern->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return holder.isNull() ? nullptr : &holder;
}

enum class GpuStart { Failed, Empty, Ready };

// Opens the program "blend" over the whole image with one of its kernels.
GpuStart openBlendProgram(OpenCL::Dispatch &dispatch, FilterThreadWorkerReq *req, const char *kernel)
{
    if (!req->src || !req->dst || req->dstWidth != req->srcWidth || req->dstHeight < req->srcHeight)
        return GpuStart::Failed;
    if (req->srcWidth <= 0 || req->srcHeight <= 0)
        return GpuStart::Empty;
    if (!dispatch.Open(QStringLiteral("blend.cl"), req->srcWidth, req->srcHeight, 4)
        || !dispatch.CreateKernel(kernel, 1))
        return GpuStart::Failed;
    return GpuStart::Ready;
}

// The whole image through the program "blend", piece by piece; false on any failure.
bool blendOpenCl(FilterThreadWorkerReq *req, const QImage &pattern, int mode, int opacity,
                 FilterThreadWorker *runner)
{
    OpenCL::Dispatch dispatch;
    const GpuStart start = openBlendProgram(dispatch, req, "blend");
    if (start != GpuStart::Ready)
        return start == GpuStart::Empty;
    const int w = req->srcWidth;
    const int pw = pattern.width();
    const int ph = pattern.height();
    dispatch.SetDef(req->src, req->dst, w, req->srcHeight);
    dispatch.SetDefExtra(0, quint64(pw) * quint64(ph) * 4, 0);
    dispatch.PutExtraData(0, pattern.constBits());
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArgExtra(0, false, 0, 0, 0);
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(pw);
    dispatch.AddArg(ph);
    dispatch.AddArgRealOffset();
    dispatch.AddArg(mode);
    dispatch.AddArg(opacity);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

bool blendBloomOpenCl(FilterThreadWorkerReq *req, int mode, int opacity, FilterThreadWorker *runner)
{
    OpenCL::Dispatch dispatch;
    const GpuStart start = openBlendProgram(dispatch, req, "blendbloom");
    if (start != GpuStart::Ready)
        return start == GpuStart::Empty;
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    dispatch.SetDefSource(req->src, w, h);
    // The destination holds the top layer: it is uploaded as an input.
    dispatch.SetDefDest(req->dst, w, h, true);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(mode);
    dispatch.AddArg(opacity);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

int modeOf(const QVariantMap &band)
{
    return ColorUtil::blendModeFromId(band.value(QStringLiteral("blendMode")).toString());
}

// Each pixel blended with itself by a separable mode: every channel depends on
// itself alone, so one table of the 256 results serves.
void selfBlendByTable(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int mode,
                      int opacity)
{
    unsigned char table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(ColorUtil::blendValue(i, ColorUtil::BlendMode(mode), opacity));
    const Lut lut(table, table, table);
    QVariantMap lutBand = band;
    lutBand.insert(QStringLiteral("lutRgb"), QVariant::fromValue(const_cast<void *>(static_cast<const void *>(&lut))));
    kernelLut(req, lutBand, runner);
}

// The image blended with a tiled pattern ("pattern", a QImage), or without one
// with itself through a table of the 256 results, by "blendMode" at "alpha"
// percent. A pattern that is null or empty leaves the source with the
// premultiplied clamp; one of another format is read through a premultiplied copy.
void kernelBlend(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *pattern = static_cast<const QImage *>(band.value(QStringLiteral("pattern")).value<void *>());
    const int mode = modeOf(band);
    const int opacity = band.value(QStringLiteral("alpha")).toInt();
    if (!pattern) {
        selfBlendByTable(req, band, runner, mode, opacity);
        return;
    }
    QImage converted;
    const QImage *usable = usablePattern(pattern, converted);
    if (usable && req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return blendOpenCl(req, *usable, mode, opacity, runner); });
        return;
    }
    // On the GPU path this thread has the whole image.
    const KernelBand::Rows rows =
        KernelBand::rows(req, req->useOpenCL ? QVariantMap{{QStringLiteral("startY"), 0}, {QStringLiteral("endY"), req->srcHeight}} : band,
                         runner, true);
    if (!usable) {
        clampRows(req, rows, runner);
        return;
    }
    if (opacity <= 0) {
        clampRows(req, rows, runner);
        return;
    }
    const int ph = usable->height();
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        blendRow(mode, s, reinterpret_cast<const uint32_t *>(usable->constScanLine(y % ph)), usable->width(),
                 req->srcWidth, opacity, d);
        runner->stepProgress();
    }
}

// The source (the base) blended with the layer the destination holds, in place.
void kernelBlendBloom(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int mode = modeOf(band);
    const int opacity = band.value(QStringLiteral("alpha")).toInt();
    if (req->useOpenCL) {
        KernelBand::runOpenCl(runner, [&] { return blendBloomOpenCl(req, mode, opacity, runner); });
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (opacity <= 0) {
        clampRows(req, rows, runner);
        return;
    }
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        blendRow(mode, s, d, req->srcWidth, req->srcWidth, opacity, d);
        runner->stepProgress();
    }
}

// "image" (a buffer of the source's size; the source itself when null) laid over
// the source by "blend" at "alpha" percent, or with "reverseorder" the source laid
// over "image" by the mode and the result over the source by that opacity. The
// destination may be the source: each pixel is read before it is written.
void kernelBlendImage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int mode = ColorUtil::blendModeFromId(band.value(QStringLiteral("blend")).toString());
    const int opacity = band.value(QStringLiteral("alpha")).toInt();
    const bool reverse = band.value(QStringLiteral("reverseorder")).toBool();
    const auto *image = static_cast<const uint32_t *>(band.value(QStringLiteral("image")).value<void *>());
    if (!image && !reverse && mode <= ColorUtil::BlendPinLight && opacity > 0) {
        const QVariantMap rows{{QStringLiteral("startY"), band.value(QStringLiteral("startY"))},
                               {QStringLiteral("endY"), band.value(QStringLiteral("endY"))}};
        selfBlendByTable(req, rows, runner, mode, opacity);
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (opacity <= 0) {
        clampRows(req, rows, runner);
        return;
    }
    const int w = req->srcWidth;
    std::vector<uint32_t> layered(reverse ? size_t(w) : 0);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * w * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        const uint32_t *o = image ? image + qint64(y) * w : s;
        if (reverse) {
            for (int x = 0; x < w; ++x)
                layered[size_t(x)] = ColorBlend::pixel(o[x], s[x], mode, 100);
            blendRow(ColorUtil::BlendNormal, s, layered.data(), w, w, opacity, d);
        } else {
            blendRow(mode, s, o, w, w, opacity, d);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("BlendImage", kernelBlendImage, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setPixelBytes(4)
                     .addBuffer(QStringLiteral("image"), 4, 0, false)
                     .addText(QStringLiteral("blend"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 100, 0, 100)
                     .addBool(QStringLiteral("reverseorder"), false));
LV_FILTER_KERNEL("Blend", kernelBlend, true,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addPointer(QStringLiteral("pattern"), false)
                     .addText(QStringLiteral("blendMode"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 100, 0, 100));
LV_FILTER_KERNEL("BlendBloom", kernelBlendBloom, true,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("blendMode"), QStringLiteral("normal"))
                     .addInt(QStringLiteral("alpha"), 100, 0, 100));
