// The band kernels of the dark-channel dehaze. "DehazeDarkest" writes the dark
// channel of the source pixels into the byte plane "dst". "DehazeNogpu" works on
// byte planes of the source's size and on pixels, by "type": 3 smooths "src" by
// [1 2 1] x [1 2 1] / 16 (pass 1 rows into "buf", pass 2 columns into "dst", scaled
// by "cutoff" and never above "src"), 5 scales "dst" by "cutoff" under "src", 6
// raises the int behind "airlight" to the largest byte of "src", and 8 divides the
// haze out of the source pixels into the destination by the plane "dark". Any other
// type does nothing. "Dehaze" is the same kernel with a GPU path ("dehaze.cl");
// without OpenCL it runs "DehazeNogpu".
//
// An airlight of 0 leaves no haze to remove: the transmission is 1 and every colour
// keeps its value (limited to alpha), on both paths.

#include "ColorUtil.h"
#include "FilterDehazeEngine.h"
#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
namespace dehazekernel {

constexpr int kMaxGpuPiecePixels = 8388608;

unsigned char *planeOf(const QVariantMap &band, const char *key)
{
    return static_cast<unsigned char *>(band.value(QLatin1String(key)).value<void *>());
}

// Mode 8 reads the airlight as a number, mode 6 as the address of the int it raises.
int airlightValue(const QVariantMap &band)
{
    const QVariant v = band.value(QStringLiteral("airlight"));
    if (v.userType() == QMetaType::VoidStar)
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? qBound(0, int(d), 255) : 0;
}

int *airlightPointer(const QVariantMap &band)
{
    const QVariant v = band.value(QStringLiteral("airlight"));
    return v.userType() == QMetaType::VoidStar ? static_cast<int *>(v.value<void *>()) : nullptr;
}

// An index of a neighbour along a dimension of n, mirrored without repeating the
// edge below 0 (-1 reads 1) and repeating it at n and beyond.
inline int mirrored(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - 1 - i % (2 * n)) % n;
    return i;
}

struct Factors
{
    float cutoff = 1.0f;    // F
    float amount = 0.0f;    // K
    float tolerance = 0.4f; // T0
    int airlight = 0;
    bool inverse = false;
    bool skintones = false;

    explicit Factors(const QVariantMap &band)
    {
        const int c = band.value(QStringLiteral("cutoff")).toInt();
        cutoff = c != 0 ? float(c) / 100.0f : 1.0f;
        const int a = band.value(QStringLiteral("amount")).toInt();
        amount = float(0.5 * std::max(a - 50, 0) + 0.8 * std::min(a, 50)) / 100.0f;
        const float t = float(band.value(QStringLiteral("tolerance")).toInt()) / 100.0f;
        tolerance = t == 0.0f ? 0.4f : t;
        airlight = airlightValue(band);
        inverse = band.value(QStringLiteral("inverse")).toBool();
        skintones = band.value(QStringLiteral("skintones")).toBool();
    }

    // The transmission over a dark value.
    float transmission(int dark) const
    {
        if (airlight == 0)
            return 1.0f;
        return std::max(tolerance, 1.0f - (float(dark) * amount) / float(airlight));
    }
};

// ------------------------------------------------------------------ dark channel

void kernelDehazeDarkest(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    unsigned char *dst = planeOf(band, "dst");
    const bool inverse = band.value(QStringLiteral("inverse")).toBool();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!dst)
        return;
    const int w = req->srcWidth;
    const uint32_t flip = inverse ? 0x00FFFFFFu : 0u;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src) + qint64(y) * w;
        unsigned char *out = dst + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint32_t q = src[x] ^ flip;
            const uint32_t r = (q >> 16) & 255, g = (q >> 8) & 255, b = q & 255;
            out[x] = static_cast<unsigned char>(std::min(r, std::min(g, b)));
        }
        runner->stepProgress();
    }
}

// ------------------------------------------------------------------ mode 3

void smoothRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    unsigned char *buf = planeOf(band, "buf");
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!src || !buf)
        return;
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    for (int y = rows.first; y < rows.last; ++y) {
        const unsigned char *above = src + qint64(mirrored(y - 1, h)) * w;
        const unsigned char *middle = src + qint64(y) * w;
        const unsigned char *below = src + qint64(mirrored(y + 1, h)) * w;
        unsigned char *out = buf + qint64(y) * w;
        // 0.25 a + 0.5 b + 0.25 c is exact in floats, so the truncated sum is the
        // integer quarter.
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<unsigned char>((above[x] + 2 * middle[x] + below[x]) >> 2);
        runner->stepProgress();
    }
}

void smoothColumns(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    const unsigned char *buf = planeOf(band, "buf");
    unsigned char *dst = planeOf(band, "dst");
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    const int first = qMax(band.value(QStringLiteral("startX")).toInt(), 0);
    const int last = qMin(band.value(QStringLiteral("endX")).toInt(), w);
    if (first >= last || !src || !buf || !dst || h <= 0 || !req->src)
        return;
    runner->initProgress(req, 0, h);
    const float F = Factors(band).cutoff;
    for (int y = 0; y < h; ++y) {
        const unsigned char *b = buf + qint64(y) * w;
        const unsigned char *s = src + qint64(y) * w;
        unsigned char *out = dst + qint64(y) * w;
        auto quarterSum = [&](int x) { return b[mirrored(x - 1, w)] + 2 * b[x] + b[mirrored(x + 1, w)]; };
        if (F == 1.0f) {
            for (int x = first; x < last; ++x)
                out[x] = static_cast<unsigned char>(std::min(quarterSum(x) >> 2, int(s[x])));
        } else {
            int x = first;
            // The inner columns without the mirror, which the compiler vectorises.
            for (; x < last && x < 1; ++x)
                out[x] = static_cast<unsigned char>(std::min(float(quarterSum(x)) * 0.25f * F, float(s[x])));
            const int inner = std::min(last, w - 1);
            for (; x < inner; ++x) {
                const float v = float(b[x - 1] + 2 * b[x] + b[x + 1]) * 0.25f * F;
                out[x] = static_cast<unsigned char>(std::min(v, float(s[x])));
            }
            for (; x < last; ++x)
                out[x] = static_cast<unsigned char>(std::min(float(quarterSum(x)) * 0.25f * F, float(s[x])));
        }
        runner->stepProgress();
    }
}

// ------------------------------------------------------------------ modes 5, 6

void scaleUnderLimit(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    unsigned char *dst = planeOf(band, "dst");
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!src || !dst)
        return;
    const int w = req->srcWidth;
    const float F = Factors(band).cutoff;
    for (int y = rows.first; y < rows.last; ++y) {
        const unsigned char *s = src + qint64(y) * w;
        unsigned char *d = dst + qint64(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] = static_cast<unsigned char>(std::max(0.0f, std::min(float(d[x]) * F, float(s[x]))));
        runner->stepProgress();
    }
}

void largestByte(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    int *airlight = airlightPointer(band);
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, false);
    if (!src || !airlight)
        return;
    const int w = req->srcWidth;
    unsigned char most = 0;
    for (int y = rows.first; y < rows.last; ++y) {
        const unsigned char *s = src + qint64(y) * w;
        for (int x = 0; x < w; ++x)
            most = std::max(most, s[x]);
        runner->stepProgress();
    }
    QMutex *mutex = runner->userMutex();
    if (mutex)
        mutex->lock();
    *airlight = std::max(*airlight, int(most));
    if (mutex)
        mutex->unlock();
}

// ------------------------------------------------------------------ mode 8

// How much of its change a skin-coloured pixel keeps, in percent (100 for any
// other pixel).
int skinKeep(uint32_t p)
{
    int h, s, l;
    ColorUtil::RgbToHsl(KernelBand::redOf(p), KernelBand::greenOf(p), KernelBand::blueOf(p), h, s, l);
    const int hue = (h + 15) % 360;
    if (hue < 1 || hue > 64)
        return 100;
    const float ramp = hue < 36 ? float(hue) / 35.0f : float(65 - hue) / 30.0f;
    const float weight = float(s) * ramp / 255.0f;
    if (weight <= 0.0f)
        return 100;
    return 100 - std::min(int(weight * 200.0f), 100);
}

void dehazePixels(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *dark = planeOf(band, "dark");
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || !dark)
        return;
    const Factors f(band);
    // The dehazed value of every colour value o (0 .. 255) under every dark value d,
    // at d x 256 + o: the band's pixels then cost three lookups.
    std::vector<unsigned char> table(256 * 256);
    for (int d = 0; d < 256; ++d) {
        const float t = f.transmission(d);
        unsigned char *row = table.data() + d * 256;
        for (int o = 0; o < 256; ++o) {
            const float v = float(o - f.airlight) / t + float(f.airlight);
            row[o] = static_cast<unsigned char>(std::min(int(std::fabs(v)), 255));
        }
    }
    const uint32_t flip = f.inverse ? 0x00FFFFFFu : 0u;
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *src = im.srcRow(y);
        uint32_t *dst = im.dstRow(y);
        const unsigned char *darkRow = dark + qint64(y) * im.width;
        for (int x = 0; x < im.width; ++x) {
            const uint32_t p = src[x];
            const uint32_t q = p ^ flip;
            const int a = KernelBand::alphaOf(p);
            const int oR = KernelBand::redOf(q), oG = KernelBand::greenOf(q), oB = KernelBand::blueOf(q);
            const unsigned char *t = table.data() + darkRow[x] * 256;
            int r = t[oR], g = t[oG], b = t[oB];
            if (f.skintones) {
                const int k = skinKeep(p);
                if (k != 100) {
                    r = oR + (r - oR) * k / 100;
                    g = oG + (g - oG) * k / 100;
                    b = oB + (b - oB) * k / 100;
                }
            }
            uint32_t out = KernelBand::clampedArgb(a, r, g, b);
            // The inverted colours of a translucent pixel may exceed its alpha:
            // limited once more.
            if (f.inverse)
                out = KernelBand::clampedPixel(out ^ flip);
            dst[x] = out;
        }
        runner->stepProgress();
    }
}

void kernelDehazeNogpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    switch (band.value(QStringLiteral("type")).toInt()) {
    case 3:
        if (band.value(QStringLiteral("pass")).toInt() == 1)
            smoothRows(req, band, runner);
        else
            smoothColumns(req, band, runner);
        break;
    case 5:
        scaleUnderLimit(req, band, runner);
        break;
    case 6:
        largestByte(req, band, runner);
        break;
    case 8:
        dehazePixels(req, band, runner);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ GPU paths

// The smoothing in one pass over pieces of at most 8,388,608 pixels, each with a
// row above and below.
bool smoothGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    unsigned char *dst = planeOf(band, "dst");
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    if (!src || !dst || W <= 0 || H <= 0)
        return true; // nothing to write
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("dehaze.cl"), W, H, 1) || !dispatch.CreateKernel("gaussian", 1))
        return false;
    size_t local[2];
    dispatch.getLocalWorkSize(local);
    dispatch.SetDef(src, dst, W, H);
    dispatch.SetDefMargin(1, 1);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    dispatch.AddArg(Factors(band).cutoff);
    dispatch.AddArgLocal(quint64(local[0] + 4) * quint64(local[1] + 4));
    const int pieces = dispatch.ExecCommandParam(2, W, H, 0, kMaxGpuPiecePixels);
    runner->initProgressSteps(req, pieces);
    return KernelBand::runPieces(dispatch, pieces, runner);
}

// The destination plane is uploaded too, so that "smooth" computes what the CPU
// loop does.
bool scaleUnderLimitGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *src = planeOf(band, "src");
    unsigned char *dst = planeOf(band, "dst");
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    if (!src || !dst || W <= 0 || H <= 0)
        return true;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("dehaze.cl"), W, H, 1) || !dispatch.CreateKernel("smooth", 1))
        return false;
    dispatch.SetDefSource(src, W, H);
    dispatch.SetDefDest(dst, W, H, true);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(W);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(Factors(band).cutoff);
    const int pieces = dispatch.ExecCommandParam(2, W, H, 0, 0);
    runner->initProgressSteps(req, pieces);
    return KernelBand::runPieces(dispatch, pieces, runner);
}

// Only band 0 runs on the GPU path: no lock.
bool largestByteGpu(FilterThreadWorkerReq *req, const QVariantMap &band)
{
    const unsigned char *src = planeOf(band, "src");
    int *airlight = airlightPointer(band);
    if (src && airlight)
        *airlight = FilterDehazeEngine::estimateA(QSize(req->srcWidth, req->srcHeight), src);
    return true;
}

// "dehaze" writes into the source buffer, which the dispatch reads back into the
// destination; the dark plane comes piece by piece beside it.
bool dehazeGpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const unsigned char *dark = planeOf(band, "dark");
    KernelBand::Images im;
    if (!dark || !KernelBand::images(req, im))
        return true;
    const Factors f(band);
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("dehaze.cl"), im.width, im.height, 4) || !dispatch.CreateKernel("dehaze", 2))
        return false;
    dispatch.SetDef(im.src, im.dst, im.width, im.height);
    dispatch.SetDefExtra(0, quint64(im.width) * quint64(im.height), 0);
    dispatch.PutExtraData(0, dark);
    dispatch.AddArgSource();
    dispatch.AddArgExtra(0, false, 1, 0, 0);
    dispatch.AddArg(im.width);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(f.amount);
    dispatch.AddArg(f.tolerance);
    dispatch.AddArg(f.airlight);
    dispatch.AddArg(f.inverse ? 1 : 0);
    dispatch.AddArg(f.skintones ? 1 : 0);
    const int pieces = dispatch.ExecCommandParam(2, im.width, im.height, 0, kMaxGpuPiecePixels);
    runner->initProgressSteps(req, pieces);
    return KernelBand::runPieces(dispatch, pieces, runner);
}

void kernelDehaze(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    if (!req->useOpenCL) {
        kernelDehazeNogpu(req, band, runner);
        return;
    }
    switch (band.value(QStringLiteral("type")).toInt()) {
    case 3:
        // One GPU pass does both: the second request of the pair has nothing left.
        if (band.value(QStringLiteral("pass")).toInt() != 2)
            KernelBand::runOpenCl(runner, [&] { return smoothGpu(req, band, runner); });
        break;
    case 5:
        KernelBand::runOpenCl(runner, [&] { return scaleUnderLimitGpu(req, band, runner); });
        break;
    case 6:
        KernelBand::runOpenCl(runner, [&] { return largestByteGpu(req, band); });
        break;
    case 8:
        KernelBand::runOpenCl(runner, [&] { return dehazeGpu(req, band, runner); });
        break;
    default:
        break;
    }
}

FilterParamSpec dehazeSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("type"), 8, 0, 8)
        .addInt(QStringLiteral("amount"), 50, 0, 100)
        .addInt(QStringLiteral("tolerance"), 40, 0, 100)
        .addInt(QStringLiteral("cutoff"), 100, 0, 100)
        .addBool(QStringLiteral("inverse"), false)
        .addBool(QStringLiteral("skintones"), false)
        .addBuffer(QStringLiteral("src"), 1, 0, false)
        .addBuffer(QStringLiteral("dst"), 1, 0, false)
        .addBuffer(QStringLiteral("buf"), 1, 0, false)
        .addBuffer(QStringLiteral("dark"), 1, 0, false);
}

} // namespace dehazekernel
} // namespace

// "airlight" is a number in mode 8 and an address in mode 6, so it is read by the
// kernel itself rather than declared.
LV_FILTER_KERNEL("Dehaze", dehazekernel::kernelDehaze, true, dehazekernel::dehazeSpec());

LV_FILTER_KERNEL("DehazeNogpu", dehazekernel::kernelDehazeNogpu, false, dehazekernel::dehazeSpec());

LV_FILTER_KERNEL("DehazeDarkest", dehazekernel::kernelDehazeDarkest, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBool(QStringLiteral("inverse"), false)
        .addBuffer(QStringLiteral("dst"), 1, 0, false));
