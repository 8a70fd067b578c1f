#include "ColorBlend.h"
#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelMorphology.h"
#include "KernelSimd.h"
#include "Lut.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Scan enhancement: the luminance of each pixel is moved toward a prepared target
// by "strength" / 100, its chroma kept (YUV). The target is the red channel of the
// destination's own pixel, which the worker has filled beforehand; with
// "brighten" (32-bit pixels of the image's size) the target is first mixed with
// its red channel, "shadow" / 100 of the target. Colours stay within the alpha.
// Rows go eight pixels at a time through the same float and double arithmetic,
// operation for operation, as ColorUtil::RgbToYuv, the mixes and
// ColorUtil::YuvToRgb of the pixel by pixel loop that takes the last few pixels.

namespace {

using KernelSimd::v8f;
using KernelSimd::v8i;
using KernelSimd::v8u;
typedef double scanV8d __attribute__((vector_size(64)));

// The shares of one band: s of the target against the brightened one, w of the
// target against the pixel's own luminance.
struct ScanShares
{
    double s = 0.0;
    double w = 0.0;
};

LV_KERNEL_INLINE uint32_t enhanceScansPixel(uint32_t p, uint32_t target, const uint32_t *light, const ScanShares &k)
{
    const double s = k.s;
    const double w = k.w;
    int Y, U, V;
    ColorUtil::RgbToYuv(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), Y, U, V);
    int T = KernelBand::redOf(target);
    if (light)
        T = int((T * s + KernelBand::redOf(*light) * (1.0 - s)) / (s + (1.0 - s)));
    int r, g, b;
    ColorUtil::YuvToRgb(int(Y * (1.0 - w) + T * w), U, V, r, g, b);
    return KernelBand::clampedArgb(KernelBand::alphaOf(p), r, g, b);
}

LV_KERNEL_INLINE v8i scanByteLanes(v8u p, int shift)
{
    return __builtin_convertvector((p >> shift) & 255, v8i);
}

LV_KERNEL_INLINE v8i scanClampLanes(v8i v)
{
    const v8i zero = {};
    const v8i top = zero + 255;
    v = v < top ? v : top;
    return v > zero ? v : zero;
}

// int(a * ka + b * kb) lane by lane in double, the sum divided by divisor first
// when divide is set.
LV_KERNEL_INLINE v8i scanMixLanes(v8i a, v8i b, double ka, double kb, bool divide, double divisor)
{
    scanV8d m = __builtin_convertvector(a, scanV8d) * ka + __builtin_convertvector(b, scanV8d) * kb;
    if (divide)
        m = m / divisor;
    return __builtin_convertvector(m, v8i);
}

// The enhanced pixels p by their targets T, mixed first with the brightened targets
// *L when set.
LV_KERNEL_INLINE v8u scanEnhanceLanes(v8u p, v8i T, const v8i *L, double s, double w)
{
    const v8i r = scanByteLanes(p, 16);
    const v8i g = scanByteLanes(p, 8);
    const v8i b = scanByteLanes(p, 0);
    const v8i a = __builtin_convertvector(p >> 24, v8i);
    // ColorUtil::RgbToYuv.
    const v8i Y = __builtin_convertvector(0.299f * __builtin_convertvector(r, v8f)
                                              + 0.587f * __builtin_convertvector(g, v8f)
                                              + 0.114f * __builtin_convertvector(b, v8f),
                                          v8i);
    const v8i U = scanClampLanes(__builtin_convertvector(__builtin_convertvector(b - Y, v8f) * 0.565f + 128.0f, v8i));
    const v8i V = scanClampLanes(__builtin_convertvector(__builtin_convertvector(r - Y, v8f) * 0.713f + 128.0f, v8i));
    if (L)
        T = scanMixLanes(T, *L, s, 1.0 - s, true, s + (1.0 - s));
    const v8i y = scanMixLanes(scanClampLanes(Y), T, 1.0 - w, w, false, 1.0);
    // ColorUtil::YuvToRgb.
    const v8f Uf = __builtin_convertvector(U - 128, v8f);
    const v8f Vf = __builtin_convertvector(V - 128, v8f);
    const v8f Yf = __builtin_convertvector(y, v8f);
    const v8i ro = scanClampLanes(__builtin_convertvector(1.403f * Vf + Yf, v8i));
    const v8i go = scanClampLanes(__builtin_convertvector(-0.344f * Uf + Yf - 0.714f * Vf, v8i));
    const v8i bo = scanClampLanes(__builtin_convertvector(1.77f * Uf + Yf, v8i));
    return KernelSimd::packPremultiplied(a, ro, go, bo);
}

LV_KERNEL_CLONES_WIDE void enhanceScansRow(const uint32_t *src, uint32_t *dst, const uint32_t *light, int width,
                                      ScanShares k)
{
    const double s = k.s;
    const double w = k.w;
    // Eight pixels from src8 into dst8 (which holds their targets), with light8's
    // brightened targets when set. A lambda that takes pointers: the helpers that
    // take 32-byte vectors are called from it, never from the clone itself, as a
    // 32-byte vector goes differently with and without AVX.
    auto eight = [s, w](const uint32_t *src8, uint32_t *dst8, const uint32_t *light8) LV_KERNEL_LAMBDA {
        v8u p;
        v8u t;
        std::memcpy(&p, src8, sizeof p);
        std::memcpy(&t, dst8, sizeof t);
        v8i L;
        if (light8) {
            v8u l;
            std::memcpy(&l, light8, sizeof l);
            L = scanByteLanes(l, 16);
        }
        const v8u out = scanEnhanceLanes(p, scanByteLanes(t, 16), light8 ? &L : nullptr, s, w);
        std::memcpy(dst8, &out, sizeof out);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, dst + x, light ? light + x : nullptr);
    for (; x < width; ++x)
        dst[x] = enhanceScansPixel(src[x], dst[x], light ? light + x : nullptr, k);
}

void kernelEnhanceScans(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    ScanShares k;
    k.s = band.value(QStringLiteral("shadow")).toInt() / 100.0;
    k.w = band.value(QStringLiteral("strength")).toInt() / 100.0;
    const auto *brighten = static_cast<const uint32_t *>(band.value(QStringLiteral("brighten")).value<void *>());
    const bool mixBrighten = brighten && 1.0 - k.s != 0.0;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *light = mixBrighten ? brighten + qint64(y) * im.width : nullptr;
        enhanceScansRow(im.srcRow(y), im.dstRow(y), light, im.width, k);
        runner->stepProgress();
    }
}

// ---- a photographed page from its paper estimate, one byte per pixel ----
//
// The document types run on the red channel alone up to the last step: the
// negative's red (255 - red, lowered to the alpha), its grey erosion (the red
// minimum of two odd windows mixed by the fractional window, lowered to the
// alpha, as "ErodeGray" writes it), the colour dodge and vivid light of the page
// by that estimate (whose alpha is the page's own, so the blend is at full
// opacity) are each read only through their red channel by "EnhanceScans".
// "EnhanceScansPaper" writes the estimate as one byte per pixel, and
// "EnhanceScansPage" makes the whole enhanced pixel from the page and that byte.

// The red minima of the negative over clipped square windows of one band.
class ScanPaperWindows
{
public:
    ScanPaperWindows(const uchar *src, qint64 srcLine, int width, int height, int d)
        : mSrc(src)
        , mSrcLine(srcLine)
        , mWidth(width)
        , mHeight(height)
        , mD(d)
        , mSpan(2 * d + 1)
        , mPadded(width + 2 * d + 32)
        , mRing(size_t(mSpan) * size_t(mPadded), 255)
        , mInnerColumns(size_t(mPadded), 255)
        , mOuterColumns(size_t(mPadded), 255)
        , mInner(size_t(width) + 32)
        , mOuter(size_t(width) + 32)
    {
    }

    // The minima of row y over the squares of 2d - 1 and 2d + 1 pixels centred on
    // each pixel; rows are asked for in increasing order.
    void row(int y);
    const uint8_t *inner() const { return mInner.data(); }
    const uint8_t *outer() const { return mOuter.data(); }

private:
    uint8_t *ringRow(int y) { return mRing.data() + size_t(y % mSpan) * size_t(mPadded); }
    void ensureRows(int last);

    const uchar *mSrc;
    qint64 mSrcLine;
    int mWidth;
    int mHeight;
    int mD;
    int mSpan;
    int mPadded;
    // The negative's red of the last 2d + 1 rows, framed by d bytes of 255 each side.
    std::vector<uint8_t> mRing;
    int mFirstRow = -1;
    int mLastRow = -1;
    std::vector<uint8_t> mInnerColumns;
    std::vector<uint8_t> mOuterColumns;
    std::vector<uint8_t> mInner;
    std::vector<uint8_t> mOuter;
};

// The negative's red of n pixels: 255 - red, lowered to the alpha.
LV_KERNEL_CLONES void scanPaperNegativeRow(const uint32_t *src, uint8_t *out, int n)
{
    for (int x = 0; x < n; ++x) {
        const uint32_t p = src[x];
        const uint32_t r = 255 - ((p >> 16) & 255);
        const uint32_t a = p >> 24;
        out[x] = uint8_t(r < a ? r : a);
    }
}

LV_KERNEL_CLONES void scanPaperMinRow(uint8_t *acc, const uint8_t *row, int n)
{
    for (int x = 0; x < n; ++x)
        acc[x] = std::min(acc[x], row[x]);
}

// out[x] = the minimum of c[x .. x + size - 1] for x below n.
LV_KERNEL_CLONES void scanPaperWindowRow(const uint8_t *c, uint8_t *out, int n, int size)
{
    std::memcpy(out, c, size_t(n));
    for (int j = 1; j < size; ++j) {
        const uint8_t *s = c + j;
        for (int x = 0; x < n; ++x)
            out[x] = std::min(out[x], s[x]);
    }
}

// The estimate: trunc(outer * w + inner * v) in single precision, lowered to the
// pixel's alpha.
LV_KERNEL_CLONES void scanPaperMixRow(const uint8_t *outer, const uint8_t *inner, const uint32_t *src, uint8_t *out,
                                      int n, float w, float v)
{
    for (int x = 0; x < n; ++x) {
        const int e = int(float(outer[x]) * w + float(inner[x]) * v);
        const int a = int(src[x] >> 24);
        out[x] = uint8_t(e < a ? e : a);
    }
}

void ScanPaperWindows::ensureRows(int last)
{
    last = std::min(last, mHeight - 1);
    while (mLastRow < last) {
        ++mLastRow;
        if (mFirstRow < 0)
            mFirstRow = mLastRow;
        scanPaperNegativeRow(reinterpret_cast<const uint32_t *>(mSrc + mLastRow * mSrcLine), ringRow(mLastRow) + mD,
                             mWidth);
    }
}

void ScanPaperWindows::row(int y)
{
    const int first = std::max(y - mD, 0);
    if (mLastRow < first - 1 || mFirstRow < 0) {
        // A band starts: its first rows are read afresh.
        mFirstRow = -1;
        mLastRow = first - 1;
    }
    ensureRows(y + mD);
    const int n = mWidth + 2 * mD;
    // Column minima over the inner rows y - d + 1 .. y + d - 1, then the two outer rows.
    std::fill(mInnerColumns.begin(), mInnerColumns.end(), uint8_t(255));
    for (int r = std::max(y - mD + 1, 0); r <= std::min(y + mD - 1, mHeight - 1); ++r)
        scanPaperMinRow(mInnerColumns.data(), ringRow(r), n);
    std::memcpy(mOuterColumns.data(), mInnerColumns.data(), size_t(n));
    if (y - mD >= 0)
        scanPaperMinRow(mOuterColumns.data(), ringRow(y - mD), n);
    if (y + mD < mHeight)
        scanPaperMinRow(mOuterColumns.data(), ringRow(y + mD), n);
    // Along the row: column x of the framed rows is pixel x - d.
    scanPaperWindowRow(mInnerColumns.data() + 1, mInner.data(), mWidth, 2 * mD - 1);
    scanPaperWindowRow(mOuterColumns.data(), mOuter.data(), mWidth, 2 * mD + 1);
}

// The paper estimate of the page (the source) into an 8-bit destination of its size.
void kernelEnhanceScansPaper(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (rows.first >= rows.last || req->dstWidth != w || req->dstHeight != h || req->srcBytesPerLine < 4 * w
        || req->dstBytesPerLine < w)
        return;
    const float k = std::min(band.value(QStringLiteral("kernelSize")).toFloat(),
                             float(KernelMorphology::kMaxKernelSize));
    auto srcRow = [&](int y) { return reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine); };
    auto dstRow = [&](int y) { return req->dst + qint64(y) * req->dstBytesPerLine; };
    if (!(k > 1.0f)) {
        // No window: the negative itself.
        for (int y = rows.first; y < rows.last; ++y) {
            scanPaperNegativeRow(srcRow(y), dstRow(y), w);
            runner->stepProgress();
        }
        return;
    }
    const KernelMorphology::FractionalWindow f(k);
    ScanPaperWindows windows(req->src, req->srcBytesPerLine, w, h, f.d);
    for (int y = rows.first; y < rows.last; ++y) {
        windows.row(y);
        scanPaperMixRow(windows.outer(), windows.inner(), srcRow(y), dstRow(y), w, f.w, f.v);
        runner->stepProgress();
    }
}

// The colour dodge and the vivid light of a channel B by a top T, lane by lane as
// ColorBlend::channel computes them: each divides a numerator of at most 255 * 255
// by a divisor of 1 .. 255, and the truncated float quotient of such a pair is the
// integer one (the float is off by less than 255 * 255 / d * 2^-24, below 1 / d).
LV_KERNEL_INLINE v8i scanQuotientLanes(v8i n, v8i d)
{
    return __builtin_convertvector(__builtin_convertvector(n, v8f) / __builtin_convertvector(d, v8f), v8i);
}

LV_KERNEL_INLINE v8i scanDodgeLanes(v8i B, v8i T)
{
    const v8i one = v8i{} + 1;
    const v8i full = v8i{} + 255;
    const v8i q = scanQuotientLanes(B * 255, T == 255 ? one : 255 - T);
    return T == 255 ? full : (q < full ? q : full);
}

LV_KERNEL_INLINE v8i scanVividLanes(v8i B, v8i T)
{
    const v8i zero = {};
    const v8i one = zero + 1;
    const v8i full = zero + 255;
    // Below 128 a burn by 2 T, from 128 a dodge by 511 - 2 T.
    const v8i low = T < 128;
    const v8i d = low ? (T == 0 ? one : 2 * T) : (T == 255 ? one : 511 - 2 * T);
    const v8i q = scanQuotientLanes((low ? 255 - B : B) * 255, d);
    const v8i burnt = 255 - q;
    const v8i c = low ? (burnt > zero ? burnt : zero) : (q < full ? q : full);
    return T == 0 ? zero : (T == 255 ? full : c);
}

// Each pixel's grey, (red 0.299 + green 0.587) + blue 0.114 in single precision,
// through the placed tables (red, green, blue entries of a grey in one word),
// colours lowered to the alpha.
LV_KERNEL_INLINE v8u scanGreyLanes(v8u p, const uint32_t *placed)
{
    const v8f R = __builtin_convertvector((p >> 16) & 255, v8f);
    const v8f G = __builtin_convertvector((p >> 8) & 255, v8f);
    const v8f B = __builtin_convertvector(p & 255, v8f);
    const v8i grey = __builtin_convertvector((R * 0.299f + G * 0.587f) + B * 0.114f, v8i) & 255;
    v8u v;
    for (int j = 0; j < 8; ++j)
        v[j] = placed[grey[j]];
    return KernelSimd::packPremultiplied(__builtin_convertvector(p >> 24, v8i), __builtin_convertvector(v >> 16, v8i),
                                         __builtin_convertvector((v >> 8) & 255, v8i),
                                         __builtin_convertvector(v & 255, v8i));
}

LV_KERNEL_INLINE uint32_t scanGreyPixel(uint32_t p, const uint32_t *placed)
{
    const float g = (float((p >> 16) & 255) * 0.299f + float((p >> 8) & 255) * 0.587f) + float(p & 255) * 0.114f;
    const uint32_t v = placed[uint32_t(int(g)) & 255];
    return KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(v), KernelBand::greenOf(v),
                                   KernelBand::blueOf(v));
}

// One row of the page: the target of each pixel is the dodge of its red by its
// estimate, the brightened one (with brighten) the vivid light, each lowered to
// the alpha; with placed the enhanced pixel goes through the grey tables.
LV_KERNEL_CLONES_WIDE void scanPageRow(const uint32_t *src, const uint8_t *paper, uint32_t *dst, int width, ScanShares k,
                                  bool brighten, const uint32_t *placed)
{
    const double s = k.s;
    const double w = k.w;
    // A lambda that takes pointers, as in enhanceScansRow.
    auto eight = [s, w, brighten, placed](const uint32_t *src8, const uint8_t *paper8,
                                          uint32_t *dst8) LV_KERNEL_LAMBDA {
        v8u p;
        std::memcpy(&p, src8, sizeof p);
        const v8i e = KernelSimd::load8(paper8);
        const v8i a = __builtin_convertvector(p >> 24, v8i);
        const v8i r = scanByteLanes(p, 16);
        v8i T = scanDodgeLanes(r, e);
        T = T < a ? T : a;
        v8i L;
        if (brighten) {
            L = scanVividLanes(r, e);
            L = L < a ? L : a;
        }
        v8u out = scanEnhanceLanes(p, T, brighten ? &L : nullptr, s, w);
        if (placed)
            out = scanGreyLanes(out, placed);
        std::memcpy(dst8, &out, sizeof out);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        eight(src + x, paper + x, dst + x);
    for (; x < width; ++x) {
        const uint32_t p = src[x];
        const int a = KernelBand::alphaOf(p);
        const int r = KernelBand::redOf(p);
        const int e = paper[x];
        const uint32_t target = uint32_t(std::min(ColorBlend::channel<int>(r, e, ColorUtil::BlendColorDodge), a)) << 16;
        const uint32_t light = uint32_t(std::min(ColorBlend::channel<int>(r, e, ColorUtil::BlendVividLight), a)) << 16;
        const uint32_t out = enhanceScansPixel(p, target, brighten ? &light : nullptr, k);
        dst[x] = placed ? scanGreyPixel(out, placed) : out;
    }
}

// The 8-bit plane under key of the band map, or null unless it is one of the
// page's size.
const QImage *scanPlaneOfPage(const QVariantMap &band, const QString &key, const KernelBand::Images &im)
{
    const auto *plane = static_cast<const QImage *>(band.value(key).value<void *>());
    if (!plane || plane->format() != QImage::Format_Grayscale8 || plane->width() != im.width
        || plane->height() != im.height)
        return nullptr;
    return plane;
}

// The enhanced page from the page (the source) and its estimate ("paper", an 8-bit
// image of the source's size): "EnhanceScans" by "strength" and "shadow" with the
// dodge as the target and the vivid light as the brightened one, then with
// "lutRgb" the grey through those tables.
void kernelEnhanceScansPage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const QImage *paper = scanPlaneOfPage(band, QStringLiteral("paper"), im);
    if (!paper)
        return;
    ScanShares k;
    k.s = band.value(QStringLiteral("shadow")).toInt() / 100.0;
    k.w = band.value(QStringLiteral("strength")).toInt() / 100.0;
    const bool mixBrighten = 1.0 - k.s != 0.0;
    const auto *lut = static_cast<const Lut *>(band.value(QStringLiteral("lutRgb")).value<void *>());
    uint32_t placed[256];
    if (lut) {
        for (int i = 0; i < 256; ++i)
            placed[i] = uint32_t(lut->table(0)[i]) << 16 | uint32_t(lut->table(1)[i]) << 8 | lut->table(2)[i];
    }
    for (int y = rows.first; y < rows.last; ++y) {
        scanPageRow(im.srcRow(y), paper->constScanLine(y), im.dstRow(y), im.width, k, mixBrighten,
                    lut ? placed : nullptr);
        runner->stepProgress();
    }
}

// ---- the text type on one byte per pixel ----
//
// The text type thresholds the red channel of the negative of the page's grey
// ("Lut" with "grayscale" and the greyscale tables, then the negative): a pixel is
// a letter where that red exceeds its window mean plus the offset
// ("AdaptiveThresholdGray"). The letters keep their colours and the rest turns
// white within the alpha (the lighten blend by the inverted threshold).
// "EnhanceScansInk" writes that red as one byte per pixel and "EnhanceScansText"
// the page from it.

// The inverted grey of n pixels: 255 - red[grey], the grey's red lowered to the
// alpha, then lowered to the alpha itself.
LV_KERNEL_CLONES void scanInkRow(const uint32_t *src, uint8_t *out, int n, const uint8_t *red, uint8_t *grey)
{
    for (int x = 0; x < n; ++x) {
        const uint32_t p = src[x];
        const float g = (float((p >> 16) & 255) * 0.299f + float((p >> 8) & 255) * 0.587f) + float(p & 255) * 0.114f;
        grey[x] = uint8_t(int(g) & 255);
    }
    for (int x = 0; x < n; ++x) {
        const int a = int(src[x] >> 24);
        const int r = std::min(int(red[grey[x]]), a);
        out[x] = uint8_t(std::min(255 - r, a));
    }
}

// The inverted grey of the page (the source) into an 8-bit destination of its size,
// through the red table of "lutRgb" (the identity without one).
void kernelEnhanceScansInk(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    if (rows.first >= rows.last || req->dstWidth != w || req->dstHeight != req->srcHeight
        || req->srcBytesPerLine < 4 * w || req->dstBytesPerLine < w)
        return;
    const auto *lut = static_cast<const Lut *>(band.value(QStringLiteral("lutRgb")).value<void *>());
    const uint8_t *red = lut ? lut->table(0) : Lut::mDefaultData;
    std::vector<uint8_t> grey(static_cast<size_t>(w));
    for (int y = rows.first; y < rows.last; ++y) {
        scanInkRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcBytesPerLine),
                   req->dst + qint64(y) * req->dstBytesPerLine, w, red, grey.data());
        runner->stepProgress();
    }
}

LV_KERNEL_CLONES void scanInkColumns(int32_t *columns, const uint8_t *row, int n, int sign)
{
    for (int x = 0; x < n; ++x)
        columns[x] += sign * int32_t(row[x]);
}

// sums[x] = framed[x] + .. + framed[x + size - 1] for x below n: windows up to 16
// wide as shifted runs of eight added in a register, the rest by a running sum
// (the same integers in any order).
LV_KERNEL_CLONES void scanInkWindowSums(const int32_t *framed, int32_t *sums, int n, int size)
{
    int x = 0;
    if (size <= 16) {
        for (; x + 8 <= n; x += 8) {
            v8i acc;
            std::memcpy(&acc, framed + x, sizeof acc);
            for (int j = 1; j < size; ++j) {
                v8i c;
                std::memcpy(&c, framed + x + j, sizeof c);
                acc += c;
            }
            std::memcpy(sums + x, &acc, sizeof acc);
        }
    }
    if (x >= n)
        return;
    int32_t S = 0;
    for (int j = 0; j < size; ++j)
        S += framed[x + j];
    sums[x] = S;
    for (++x; x < n; ++x) {
        S += framed[x + size - 1] - framed[x - 1];
        sums[x] = S;
    }
}

// Each pixel of the page where its ink is not above the window mean plus the
// offset turns white within its alpha; the letters keep their colours.
LV_KERNEL_CLONES void scanTextRow(const uint32_t *src, const uint8_t *ink, const int32_t *sums, uint32_t *dst, int n,
                                  float area, float offset)
{
    for (int x = 0; x < n; ++x) {
        const uint32_t p = src[x];
        const uint32_t a = p >> 24;
        const float mean = float(sums[x]) / area;
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        const uint32_t letter = a << 24 | (r < a ? r : a) << 16 | (g < a ? g : a) << 8 | (b < a ? b : a);
        dst[x] = mean + offset >= float(ink[x]) ? a * 0x01010101u : letter;
    }
}

// The text page from the page (the source) and its inverted grey ("ink", an 8-bit
// image of the source's size): windows of "radius" pixels with the pixel at
// radius / 2 from their top and left, mirrored at the borders, and "offset".
void kernelEnhanceScansText(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const QImage *ink = scanPlaneOfPage(band, QStringLiteral("ink"), im);
    if (!ink)
        return;
    const int W = im.width;
    const int H = im.height;
    const int n = qBound(1, band.value(QStringLiteral("radius")).toInt(), 255);
    const int o = n / 2;
    const float offset = float(band.value(QStringLiteral("offset")).toInt());
    const float area = float(n * n);
    std::vector<int32_t> columns(size_t(W), 0);
    std::vector<int32_t> framed(size_t(W + n - 1) + 8, 0);
    std::vector<int32_t> sums(size_t(W), 0);
    for (int j = 0; j < n; ++j)
        scanInkColumns(columns.data(), ink->constScanLine(KernelBand::mirror(rows.first - o + j, H)), W, 1);
    for (int y = rows.first; y < rows.last; ++y) {
        if (y > rows.first) {
            scanInkColumns(columns.data(), ink->constScanLine(KernelBand::mirror(y - 1 - o, H)), W, -1);
            scanInkColumns(columns.data(), ink->constScanLine(KernelBand::mirror(y - o + n - 1, H)), W, 1);
        }
        // The columns framed by their mirrors: framed[i] is column i - o.
        for (int i = 0; i < o && i < W + n - 1; ++i)
            framed[size_t(i)] = columns[size_t(KernelBand::mirror(i - o, W))];
        if (W > 0)
            std::memcpy(framed.data() + o, columns.data(), size_t(std::min(W, W + n - 1 - o)) * sizeof(int32_t));
        for (int i = o + W; i < W + n - 1; ++i)
            framed[size_t(i)] = columns[size_t(KernelBand::mirror(i - o, W))];
        scanInkWindowSums(framed.data(), sums.data(), W, n);
        scanTextRow(im.srcRow(y), ink->constScanLine(y), sums.data(), im.dstRow(y), W, area, offset);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("EnhanceScans", kernelEnhanceScans, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("strength"), 50, 0, 100)
        .addInt(QStringLiteral("shadow"), 50, 0, 100)
        .addBuffer(QStringLiteral("brighten"), 4, 0, false));
LV_FILTER_KERNEL("EnhanceScansPaper", kernelEnhanceScansPaper, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addReal(QStringLiteral("kernelSize"), 1.0, 0.0, KernelMorphology::kMaxKernelSize));
LV_FILTER_KERNEL("EnhanceScansPage", kernelEnhanceScansPage, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("strength"), 50, 0, 100)
        .addInt(QStringLiteral("shadow"), 50, 0, 100)
        .addPointer(QStringLiteral("paper"), false)
        .addPointer(QStringLiteral("lutRgb"), false));
LV_FILTER_KERNEL("EnhanceScansInk", kernelEnhanceScansInk, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addPointer(QStringLiteral("lutRgb"), false));
LV_FILTER_KERNEL("EnhanceScansText", kernelEnhanceScansText, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 12, 1, 255)
        .addInt(QStringLiteral("offset"), 7, -255, 255)
        .addPointer(QStringLiteral("ink"), false));
