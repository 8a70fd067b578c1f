#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

// Embossing: each colour channel through the 3 x 3 emboss matrix
//      1  1  0
//      1  0 -1
//      0 -1 -1
// scaled by amount / 10 and offset by bias + 128, clamped, and the three results
// turned into a grey clamped to the pixel's alpha. The matrix holds only 0 and +-1
// and sums to 0, so each sum is an exact integer whatever order it is added in.

namespace {

constexpr double kMaxAmount = 1000.0;
constexpr double kMaxBias = 1000.0;

struct EmbossFactors
{
    float s;
    float o;
    explicit EmbossFactors(const QVariantMap &band)
        : s(band.value(QStringLiteral("amount")).toFloat() / 10.0f)
        , o(band.value(QStringLiteral("bias")).toFloat() + 128.0f)
    {
    }
};

inline int embossChannel(int sum, const EmbossFactors &f)
{
    const float v = float(sum) * f.s + f.o;
    // trunc(v) <= 0 is v < 1; NaN reads as 0.
    if (!(v >= 1.0f))
        return 0;
    return v >= 256.0f ? 255 : int(v);
}

inline uint32_t embossPixel(uint32_t al, uint32_t ac, uint32_t ml, uint32_t mr, uint32_t bc, uint32_t br,
    uint32_t self, const EmbossFactors &f)
{
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        auto ch = [shift](uint32_t p) { return int((p >> shift) & 255); };
        c[i] = embossChannel(ch(al) + ch(ml) + ch(ac) - ch(bc) - ch(mr) - ch(br), f);
    }
    const int grey = int((float(c[2]) * 0.213f + float(c[1]) * 0.715f) + float(c[0]) * 0.072f);
    const uint32_t a = self >> 24;
    return a << 24 | qMin(uint32_t(grey), a) * 0x010101u;
}

// Pixels 1 .. width - 2 of a row, eight at a time.
LV_KERNEL_CLONES void embossInterior(
    const uint32_t *above, const uint32_t *middle, const uint32_t *below, uint32_t *dst, int width, EmbossFactors f)
{
    using namespace KernelSimd;
    auto load = [](const uint32_t *p) LV_KERNEL_LAMBDA {
        v8u v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    // Through a lambda of pointers: clang does not pass 256-bit vectors to the
    // helpers from the baseline clone.
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        const v8u al = load(above + x - 1), ac = load(above + x);
        const v8u ml = load(middle + x - 1), mc = load(middle + x), mr = load(middle + x + 1);
        const v8u bc = load(below + x), br = load(below + x + 1);
        v8f c[3];
        for (int i = 0; i < 3; ++i) {
            const int shift = 8 * i;
            auto ch = [shift](v8u p) { return __builtin_convertvector((p >> shift) & 255u, v8i); };
            const v8i sum = ch(al) + ch(ml) + ch(ac) - ch(bc) - ch(mr) - ch(br);
            v8f v = __builtin_convertvector(sum, v8f) * f.s + f.o;
            const v8f zero = {};
            const v8f top = zero + 255.0f;
            // Below 1 (and NaN) gives 0, at 256 and beyond 255.
            v = v >= 1.0f ? v : zero;
            v = v < top ? v : top;
            c[i] = __builtin_convertvector(__builtin_convertvector(v, v8i), v8f);
        }
        const v8i grey = __builtin_convertvector((c[2] * 0.213f + c[1] * 0.715f) + c[0] * 0.072f, v8i);
        const v8u a = mc >> 24;
        const v8u g = __builtin_convertvector(grey, v8u);
        const v8u v = g < a ? g : a;
        const v8u out = a << 24 | v << 16 | v << 8 | v;
        std::memcpy(dst + x, &out, sizeof out);
    };
    int x = 1;
    for (; x + 8 <= width - 1; x += 8)
        eight(x);
    for (; x < width - 1; ++x)
        dst[x] = embossPixel(
            above[x - 1], above[x], middle[x - 1], middle[x + 1], below[x], below[x + 1], middle[x], f);
}

void embossCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const EmbossFactors f(band);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *above = im.srcRow(KernelBand::mirror(y - 1, H));
        const uint32_t *middle = im.srcRow(y);
        const uint32_t *below = im.srcRow(KernelBand::mirror(y + 1, H));
        uint32_t *dst = im.dstRow(y);
        for (int x : { 0, W - 1 }) {
            const int l = KernelBand::mirror(x - 1, W), r = KernelBand::mirror(x + 1, W);
            dst[x] = embossPixel(above[l], above[x], middle[l], middle[r], below[x], below[r], middle[x], f);
        }
        if (W > 2)
            embossInterior(above, middle, below, dst, W, f);
        runner->stepProgress();
    }
}

// The whole image through "emboss", each piece with one row above and below it
// where the image has them.
bool embossGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int W = im.width;
    const int H = im.height;
    const EmbossFactors f(band);
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("embossing.cl"), W, H, 4) || !dispatch.CreateKernel("emboss", 1))
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    dispatch.SetDefMargin(1, 1);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(f.s);
    dispatch.AddArg(f.o);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

void kernelEmbossing(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return embossGpu(req, band, runner); });
    else
        embossCpu(req, band, runner);
}

} // namespace

LV_FILTER_KERNEL("Embossing", kernelEmbossing, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("amount"), 10.0, -kMaxAmount, kMaxAmount)
        .addReal(QStringLiteral("bias"), 0.0, -kMaxBias, kMaxBias));
