#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <vector>

using namespace KernelSimd;

namespace {

// 255 times the largest disk, (2r + 1)^2 pixels, stays below 2^31.
constexpr int kMaxLensRadius = 1024;

typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint8_t v4b __attribute__((vector_size(4)));
typedef float v4f __attribute__((vector_size(16)));

// The disk of radius r: offsets with dx^2 + dy^2 <= R2 = ((2r + 1)^2 + 2) / 4, that
// is r^2 + r. halfWidth[dy] is the largest dx in 0..r on row dy (never growing).
std::vector<int> lensHalfWidths(int r)
{
    const qint64 R2 = (qint64(2 * r + 1) * (2 * r + 1) + 2) / 4;
    std::vector<int> w(size_t(r) + 1);
    int dx = r;
    for (int dy = 0; dy <= r; ++dy) {
        while (dx > 0 && qint64(dx) * dx + qint64(dy) * dy > R2)
            --dx;
        w[size_t(dy)] = dx;
    }
    return w;
}

LV_KERNEL_INLINE v4i channels(uint32_t p)
{
    v4b b;
    std::memcpy(&b, &p, sizeof b);
    return __builtin_convertvector(b, v4i);
}

// The disk sums of one row: sums[x] holds the blue, green, red and alpha sums of
// the disk around (x, y) over the pixels inside the image, counts[x] their number.
// The sums move along the row: each disk row loses the pixel at column
// x - halfWidth and gains the one at x + 1 + halfWidth.
LV_KERNEL_CLONES void lensRowSums(const uint32_t *src, int width, int height, int y, int r,
    const int *halfWidth, v4i *sums, int32_t *counts)
{
    struct DiskRow {
        const uint32_t *line;
        int w;
    };
    std::vector<DiskRow> disk;
    disk.reserve(size_t(2 * r + 1));
    for (int dy = -r; dy <= r; ++dy) {
        if (y + dy >= 0 && y + dy < height)
            disk.push_back({ src + qint64(y + dy) * width, halfWidth[dy < 0 ? -dy : dy] });
    }
    v4i S = {};
    int32_t count = 0;
    for (const DiskRow &row : disk) {
        const int last = std::min(row.w, width - 1);
        for (int dx = 0; dx <= last; ++dx)
            S += channels(row.line[dx]);
        count += last + 1;
    }
    // Columns where every disk row stays inside the row: x - w >= 0 and
    // x + 1 + w < width for the widest row.
    const int safeFirst = std::min(r, width);
    const int safeLast = std::max(safeFirst, width - 1 - r);
    auto step = [&](int x) LV_KERNEL_LAMBDA {
        for (const DiskRow &row : disk) {
            const int out = x - row.w;
            const int in = x + 1 + row.w;
            if (out >= 0) {
                S -= channels(row.line[out]);
                --count;
            }
            if (in < width) {
                S += channels(row.line[in]);
                ++count;
            }
        }
    };
    int x = 0;
    for (; x < safeFirst; ++x) {
        sums[x] = S;
        counts[x] = count;
        step(x);
    }
    for (; x < safeLast; ++x) {
        sums[x] = S;
        counts[x] = count;
        for (const DiskRow &row : disk)
            S += channels(row.line[x + 1 + row.w]) - channels(row.line[x - row.w]);
    }
    for (; x < width; ++x) {
        sums[x] = S;
        counts[x] = count;
        step(x);
    }
}

// Truncating quotients of the sums, exact: the float estimate is at most one off
// and is corrected with integer products. Alpha is the mean alpha; each colour is
// lowered to it.
LV_KERNEL_CLONES void lensRowMeans(const v4i *sums, const int32_t *counts, uint32_t *dst, int width)
{
    for (int x = 0; x < width; ++x) {
        const v4i S = sums[x];
        const int32_t c = counts[x];
        const v4i cv = { c, c, c, c };
        const v4i one = { 1, 1, 1, 1 };
        v4i q = __builtin_convertvector(__builtin_convertvector(S, v4f) * (1.0f / float(c)), v4i);
        q -= (q * cv > S) & one;
        q += ((q + one) * cv <= S) & one;
        const int32_t a = q[3];
        dst[x] = KernelBand::clampedArgb(a, std::min(q[2], a), std::min(q[1], a), std::min(q[0], a));
    }
}

void lensBlurCpu(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int r)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const std::vector<int> halfWidth = lensHalfWidths(r);
    std::vector<v4i> sums(size_t(im.width));
    std::vector<int32_t> counts(size_t(im.width));
    for (int y = rows.first; y < rows.last; ++y) {
        lensRowSums(im.src, im.width, im.height, y, r, halfWidth.data(), sums.data(), counts.data());
        lensRowMeans(sums.data(), counts.data(), im.dstRow(y), im.width);
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

// Band rows copied unchanged (radius below 1); on the GPU path, where one call
// stands for the whole image, every row.
void lensCopy(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    QVariantMap whole = band;
    if (req->useOpenCL) {
        whole.insert(QStringLiteral("startY"), 0);
        whole.insert(QStringLiteral("endY"), req->srcHeight);
    }
    if (!KernelBand::rowsOfImages(req, whole, runner, rows, im))
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        std::memcpy(im.dstRow(y), im.srcRow(y), size_t(im.width) * sizeof(uint32_t));
        runner->stepProgress();
        if (runner->isCanceled())
            return;
    }
}

// "prepare" writes, for every pixel, how the disk sums change from the pixel on
// its left (16 bytes) and the number of disk pixels inside the image (4 bytes);
// "lensblur" walks each row with them. Both read the source with r rows above and
// below each piece.
bool lensBlurGpu(FilterThreadWorkerReq *req, FilterThreadWorker *runner, int r)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    const quint64 pixels = quint64(w) * quint64(h);
    const std::vector<int> halfWidth = lensHalfWidths(r);
    const int R2 = int((qint64(2 * r + 1) * (2 * r + 1) + 2) / 4);
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QStringLiteral("lensblur.cl"), w, h, 4) || !dispatch.CreateKernel("prepare", 0))
        return false;
    dispatch.SetDefSource(req->src, w, h);
    dispatch.SetDefExtra(0, pixels * 16, OpenCL::Dispatch::ExtraAlloc);
    dispatch.SetDefExtra(1, pixels * 4, OpenCL::Dispatch::ExtraAlloc);
    dispatch.SetDefExtra(2, quint64(halfWidth.size()) * sizeof(int), 0);
    dispatch.PutExtraData(2, halfWidth.data());
    if (!dispatch.GetExtraBuf(0) || !dispatch.GetExtraBuf(1))
        return false;
    dispatch.SetDefMargin(r, r);
    dispatch.AddArgSource();
    dispatch.AddArgExtra(0, true, 16, 0, 0);
    dispatch.AddArgExtra(1, true, 4, 0, 0);
    dispatch.AddArgExtra(2, false, 0, 0, 0);
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(r);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    const int a = dispatch.ExecCommandParam(2, w, h, 0, 2097152);

    if (!dispatch.CreateKernel("lensblur", 1))
        return false;
    dispatch.SetDefDest(req->dst, w, h, false);
    dispatch.SetDefMargin(r, r);
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArgExtra(0, false, 16, 0, 0);
    dispatch.AddArgExtra(1, false, 4, 0, 0);
    dispatch.AddArgExtra(2, false, 0, 0, 0);
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    dispatch.AddArg(r);
    dispatch.AddArg(R2);
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    const int b = dispatch.ExecCommandParam(1, h, 0, 0, 2097152);

    runner->initProgressSteps(req, a + b);
    for (int k = 0; k < dispatch.KernelCount(); ++k) {
        dispatch.SetCurrentKernel(k);
        if (!KernelBand::runPieces(dispatch, dispatch.Count(k), runner))
            return false;
    }
    return true;
}

// Each pixel becomes the mean of the source pixels in the disk around it that lie
// inside the image.
void kernelLensBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int r = std::min(band.value(QStringLiteral("radius")).toInt(), kMaxLensRadius);
    if (r < 1)
        lensCopy(req, band, runner);
    else if (req->useOpenCL)
        KernelBand::runOpenCl(runner, [&] { return lensBlurGpu(req, runner, r); });
    else
        lensBlurCpu(req, band, runner, r);
}

} // namespace

LV_FILTER_KERNEL("LensBlur", kernelLensBlur, true,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 0, 0, kMaxLensRadius));
