#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelHsl.h"
#include "KernelSimd.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <vector>

// The highlight-and-shadow chain: "HighlightShadowMask" turns the image into an
// inverted-luminance mask, the worker blurs it, "HighlightShadow" moves the HSL
// lightness of every pixel toward white in the shadows and toward black in the
// highlights, weighted by the blurred mask, and "WhiteBlack" stretches the white
// and black points.

namespace {

constexpr int kMaxAmount = 1000; // percent; every 100 above the first is one more pass
constexpr double kMaxGamma = 100.0;

// 256 entries of pow(i / 255, exponent) * 255, truncated; the identity for gamma 1.
void gammaTable(double gamma, bool inverse, unsigned char table[256])
{
    for (int i = 0; i < 256; ++i) {
        if (gamma == 1.0) {
            table[i] = static_cast<unsigned char>(i);
            continue;
        }
        const double x = double(float(i) / 255.0f);
        const float v = float(std::pow(x, inverse ? 1.0 / gamma : gamma) * 255.0);
        table[i] = static_cast<unsigned char>(v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0);
    }
}

struct HighlightShadowParams
{
    const QImage *mask = nullptr;
    int shadowAlpha = 0;
    int highlightAlpha = 0;
    unsigned char HL[256];
    unsigned char SH[256];

    explicit HighlightShadowParams(const QVariantMap &band)
    {
        mask = static_cast<const QImage *>(band.value(QStringLiteral("pattern")).value<void *>());
        shadowAlpha = band.value(QStringLiteral("shadowAlpha")).toInt();
        highlightAlpha = band.value(QStringLiteral("highlightAlpha")).toInt();
        gammaTable(band.value(QStringLiteral("highlightGamma")).toDouble(), true, HL);
        gammaTable(band.value(QStringLiteral("shadowGamma")).toDouble(), false, SH);
    }

    // A mask of 32-bit pixels at least the source's size.
    bool maskFits(const FilterThreadWorkerReq *req) const
    {
        return mask && mask->depth() == 32 && mask->width() == req->srcWidth && mask->height() >= req->srcHeight;
    }
};

// The lightness l of a pixel of alpha a under mask value m, after all shadow
// passes and then all highlight passes; with once, one pass of each, strengths
// above 100 acting as 100.
inline int shiftedLightness(int l, int a, int m, const HighlightShadowParams &p, bool once = false)
{
    if (p.shadowAlpha > 0) {
        const int f = p.SH[m];
        int amount = p.shadowAlpha;
        do {
            const int k = (a != 0 && f != 255) ? amount * f / a : amount;
            const int target = l >= 128 ? 255 : (l * 255) >> 7;
            l = k < 100 ? l + k * (target - l) / 100 : target;
            amount -= 100;
        } while (!once && amount > 0);
    }
    if (p.highlightAlpha > 0) {
        const int h = p.HL[m];
        const int g = 255 - h;
        int amount = p.highlightAlpha;
        do {
            const int k = (a != 0 && h != 0) ? amount * g / a : amount;
            const int target = l < 128 ? 0 : 255 - (((255 - l) * 255) >> 7);
            l = k < 100 ? l + k * (target - l) / 100 : target;
            amount -= 100;
        } while (!once && amount > 0);
    }
    return l;
}

// The rows of the band, each pixel's lightness moved under the red channel of
// maskRow(y)[maskColumn(x)].
template <typename MaskRow>
void highlightShadowRows(FilterThreadWorkerReq *req, const KernelBand::Rows &rows, const HighlightShadowParams &p,
                         bool once, int maskWidth, MaskRow maskRow, FilterThreadWorker *runner)
{
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        const uint32_t *mask = maskRow(y);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0, mx = 0; x < req->srcWidth; ++x, mx = mx + 1 == maskWidth ? 0 : mx + 1) {
            const uint32_t s = src[x];
            const int a = KernelBand::alphaOf(s);
            int h, sat, l;
            ColorUtil::RgbToHsl(KernelBand::redOf(s), KernelBand::greenOf(s), KernelBand::blueOf(s), h, sat, l);
            l = shiftedLightness(l, a, KernelBand::redOf(mask[mx]), p, once);
            int r, g, b;
            ColorUtil::HslToRgb(h, sat, l, r, g, b);
            dst[x] = KernelBand::clampedArgb(a, r, g, b);
        }
        runner->stepProgress();
    }
}

// The shifted lightness of opaque pixels, indexed by mask value * 256 + lightness:
// most photos are opaque throughout, and the passes then depend on these two alone.
std::vector<unsigned char> opaqueLightnessTable(const HighlightShadowParams &p)
{
    std::vector<unsigned char> table(256 * 256);
    for (int m = 0; m < 256; ++m) {
        for (int l = 0; l < 256; ++l)
            table[size_t(m * 256 + l)] = static_cast<unsigned char>(shiftedLightness(l, 255, m, p));
    }
    return table;
}

inline uint32_t highlightShadowPixel(uint32_t s, uint32_t maskPixel, const HighlightShadowParams &p,
                                     const unsigned char *opaque)
{
    const int a = KernelBand::alphaOf(s);
    int h, sat, l;
    ColorUtil::RgbToHsl(KernelBand::redOf(s), KernelBand::greenOf(s), KernelBand::blueOf(s), h, sat, l);
    const int m = KernelBand::redOf(maskPixel);
    l = a == 255 ? opaque[m * 256 + l] : shiftedLightness(l, a, m, p);
    int r, g, b;
    ColorUtil::HslToRgb(h, sat, l, r, g, b);
    return KernelBand::clampedArgb(a, r, g, b);
}

// Eight pixels at a time through KernelHsl's forms of ColorUtil::RgbToHsl and
// HslToRgb, so that every result equals the per-pixel one.
LV_KERNEL_CLONES void highlightShadowRow(const uint32_t *src, const uint32_t *mask, uint32_t *dst, int width,
                                         const HighlightShadowParams &p, const unsigned char *opaque, bool stream)
{
    using namespace KernelSimd;
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8u su, mu;
        std::memcpy(&su, src + x, sizeof su);
        std::memcpy(&mu, mask + x, sizeof mu);
        const v8i a = v8i(su >> 24);
        const v8i m = v8i((mu >> 16) & 255);
        v8i h, sat, l;
        KernelHsl::rgbToHsl(v8i((su >> 16) & 255), v8i((su >> 8) & 255), v8i(su & 255), h, sat, l);
        v8i nl;
        for (int i = 0; i < 8; ++i)
            nl[i] = a[i] == 255 ? opaque[m[i] * 256 + l[i]] : shiftedLightness(l[i], a[i], m[i], p);
        v8i R, G, B;
        KernelHsl::hslToRgb(h, sat, nl, R, G, B);
        putEight(dst + x, packPremultiplied(a, R, G, B), stream);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(x);
    for (; x < width; ++x)
        dst[x] = highlightShadowPixel(src[x], mask[x], p, opaque);
}

void highlightShadowCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const HighlightShadowParams p(band);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!p.maskFits(req) || rows.first >= rows.last)
        return;
    const std::vector<unsigned char> opaque = opaqueLightnessTable(p);
    const bool stream = KernelSimd::streamsResult(req->srcWidth, req->srcHeight);
    for (int y = rows.first; y < rows.last; ++y) {
        highlightShadowRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
                           reinterpret_cast<const uint32_t *>(p.mask->constScanLine(y)),
                           reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth,
                           p, opaque.data(), stream);
        runner->stepProgress();
    }
    KernelSimd::endStream(stream);
}

// "Test": the same steps, each once, under a mask of any size tiled over the
// image.
void kernelHighlightShadowTiled(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const HighlightShadowParams p(band);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!p.mask || p.mask->depth() != 32 || p.mask->width() <= 0 || p.mask->height() <= 0)
        return;
    highlightShadowRows(req, rows, p, true, p.mask->width(), [&](int y) {
        return reinterpret_cast<const uint32_t *>(p.mask->constScanLine(y % p.mask->height()));
    }, runner);
}

// The whole image through "highshadow", which writes into the source buffer that
// the dispatch reads back into the destination; the mask comes piece by piece
// beside the source.
bool highlightShadowGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const HighlightShadowParams p(band);
    if (!req->src || !req->dst || req->dstWidth != req->srcWidth || req->dstHeight < req->srcHeight)
        return false;
    if (!p.maskFits(req))
        return true; // nothing to write
    if (p.mask->bytesPerLine() != req->srcWidth * 4)
        return false;
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    if (W <= 0 || H <= 0)
        return true;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("highshadow.cl"), W, H, 4) || !dispatch.CreateKernel("highshadow", 2))
        return false;
    dispatch.SetDef(req->src, req->dst, W, H);
    dispatch.SetDefExtra(0, quint64(W) * quint64(H) * 4, 0);
    dispatch.PutExtraData(0, p.mask->constBits());
    dispatch.SetDefExtra(1, 256, 0);
    dispatch.PutExtraData(1, p.HL);
    dispatch.SetDefExtra(2, 256, 0);
    dispatch.PutExtraData(2, p.SH);
    dispatch.AddArgSource();
    dispatch.AddArgExtra(0, false, 4, 0, 0);
    dispatch.AddArgExtra(1, false, 0, 0, 0);
    dispatch.AddArgExtra(2, false, 0, 0, 0);
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(p.shadowAlpha);
    dispatch.AddArg(p.highlightAlpha);
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

void kernelHighlightShadow(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return highlightShadowGpu(req, band, runner); });
    else
        highlightShadowCpu(req, band, runner);
}

// An opaque grey of 255 minus the integer luminance: dark areas become bright.
void kernelHighlightShadowMask(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t s = src[x];
            const uint32_t lum = (11 * ((s >> 16) & 255) + 16 * ((s >> 8) & 255) + 5 * (s & 255)) >> 5;
            dst[x] = 0xff000000u | (255 - lum) * 0x010101u;
        }
        runner->stepProgress();
    }
}

// White and black points: every colour channel through one table that stretches
// toward white (whiteAmount) and then toward black (blackAmount). Works in place.
void kernelWhiteBlack(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int whiteAmount = band.value(QStringLiteral("whiteAmount")).toInt();
    const int blackAmount = band.value(QStringLiteral("blackAmount")).toInt();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    // Amounts of 400 and beyond (-400 for black) leave no positive denominator.
    const bool stretch = (whiteAmount != 0 || blackAmount != 0) && whiteAmount < 400 && blackAmount > -400;
    uint32_t t[3][256];
    for (int i = 0; i < 256; ++i) {
        int v = i;
        if (whiteAmount != 0) {
            const float A = 1000.0f / (1000.0f - 2.5f * float(whiteAmount));
            v = qBound(0, int(float(v) * A), 255);
        }
        if (blackAmount != 0) {
            const float B = 1000.0f / (1000.0f + 2.5f * float(blackAmount));
            v = qBound(0, int(255.0f - float(255 - v) * B), 255);
        }
        t[0][i] = uint32_t(v) << 16;
        t[1][i] = uint32_t(v) << 8;
        t[2][i] = uint32_t(v);
    }
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        if (!stretch) {
            if (dst != src)
                std::memcpy(dst, src, size_t(req->srcWidth) * 4);
        } else {
            for (int x = 0; x < req->srcWidth; ++x) {
                const uint32_t s = src[x];
                const uint32_t a = s & 0xff000000u;
                const uint32_t r = qMin(t[0][(s >> 16) & 255], a >> 8);
                const uint32_t g = qMin(t[1][(s >> 8) & 255], a >> 16);
                const uint32_t b = qMin(t[2][s & 255], a >> 24);
                dst[x] = a | r | g | b;
            }
        }
        runner->stepProgress();
    }
}

FilterParamSpec highlightShadowSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addPointer(QStringLiteral("pattern"), true)
        .addInt(QStringLiteral("shadowAlpha"), 50, 0, kMaxAmount)
        .addReal(QStringLiteral("shadowGamma"), 2.0, 0.0, kMaxGamma)
        .addInt(QStringLiteral("highlightAlpha"), 50, 0, kMaxAmount)
        .addReal(QStringLiteral("highlightGamma"), 3.0, 0.0, kMaxGamma);
}

} // namespace

LV_FILTER_KERNEL("HighlightShadow", kernelHighlightShadow, true, highlightShadowSpec());

LV_FILTER_KERNEL("Test", kernelHighlightShadowTiled, false, highlightShadowSpec());

LV_FILTER_KERNEL("HighlightShadowMask", kernelHighlightShadowMask, false,
    FilterParamSpec().setBands(FilterParamSpec::Bands::Rows));

LV_FILTER_KERNEL("WhiteBlack", kernelWhiteBlack, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("whiteAmount"), 0, -100, 100)
        .addInt(QStringLiteral("blackAmount"), 0, -100, 100));
