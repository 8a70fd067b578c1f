#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelLines.h"
#include "TentLanes.h"

using namespace KernelLines;

namespace {

constexpr int kBlock8 = TentLanes::kLanes; // lines (and byte lanes) per block

struct Pass8
{
    int pass = 0;
    int first = 0;
    int last = 0;
    int n = 0;
    Lines<const uint8_t> in;
    Lines<uint8_t> out;
    Lines<const uint8_t> source;
};

// One block of lines. Rows (pass 1) are turned into lanes and their results
// into rowLanes, turned back row by row after the block: a step of all lanes
// written in place would touch every row of the block, each on its own page.
// Columns (pass 2) lie side by side already.
LV_KERNEL_CLONES void blurAlpha8Block(const Pass8 &p, const Tent &tent, const uint8_t *lut, int first, int count,
                                      uint8_t *scratch, uint8_t *rowLanes)
{
    const bool rows = p.pass == 1;
    if (rows) {
        // Lanes past count repeat the last row, so that they hold valid values.
        const uint8_t *from[kBlock8];
        for (int l = 0; l < kBlock8; ++l)
            from[l] = p.in.at(first + std::min(l, count - 1), 0);
        TentLanes::gatherRows(from, p.n, scratch);
    } else {
        gather<uint8_t, kBlock8>(p.in, first, count, p.n, scratch);
    }
    auto put = [&](int t, const int32_t *res) LV_KERNEL_LAMBDA {
        uint8_t px[kBlock8];
        for (int l = 0; l < kBlock8; ++l)
            px[l] = uint8_t(std::min(res[l], 255));
        if (lut) {
            for (int l = 0; l < count; ++l)
                px[l] = lut[px[l]];
        }
        if (rows)
            std::memcpy(rowLanes + size_t(t) * kBlock8, px, kBlock8);
        else
            std::memcpy(p.out.at(first, t), px, size_t(count));
    };
    if (tent.fitsInt32())
        tentLines<kBlock8, int32_t>(tent, scratch, p.n, put);
    else
        tentLines<kBlock8, int64_t>(tent, scratch, p.n, put);
    if (rows) {
        uint8_t *to[kBlock8];
        for (int l = 0; l < count; ++l)
            to[l] = p.out.at(first + l, 0);
        TentLanes::scatterRows(rowLanes, p.n, count, to);
    }
}

// The tent filter on one byte per pixel; rows of srcBytesPerLine and
// dstBytesPerLine bytes. Pass 2 maps its results through "lut" when given.
void kernelBlurAlpha8(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass8 p;
    p.pass = band.value(QStringLiteral("pass")).toInt();
    if (p.pass == 2)
        runner->initProgress(req, band.value(QStringLiteral("startX")).toInt(),
                             band.value(QStringLiteral("endX")).toInt());
    else
        runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(),
                             band.value(QStringLiteral("endY")).toInt());
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (!req->src || !req->dst || w <= 0 || h <= 0 || req->dstWidth != w || req->dstHeight != h
        || req->srcBytesPerLine < w || req->dstBytesPerLine < w)
        return;
    const qint64 srcStride = req->srcBytesPerLine;
    const qint64 dstStride = req->dstBytesPerLine;
    if (p.pass == 1) {
        p.first = qMax(0, band.value(QStringLiteral("startY")).toInt());
        p.last = qMin(h, band.value(QStringLiteral("endY")).toInt());
        p.n = w;
        p.in = Lines<const uint8_t>{req->src, srcStride, 1};
        p.out = Lines<uint8_t>{req->dst, dstStride, 1};
        p.source = p.in;
    } else if (p.pass == 2) {
        p.first = qMax(0, band.value(QStringLiteral("startX")).toInt());
        p.last = qMin(w, band.value(QStringLiteral("endX")).toInt());
        p.n = h;
        p.in = Lines<const uint8_t>{req->dst, 1, dstStride};
        p.out = Lines<uint8_t>{req->dst, 1, dstStride};
        p.source = Lines<const uint8_t>{req->src, 1, srcStride};
    } else {
        return;
    }
    const float rho = band.value(QStringLiteral("radius")).toFloat();
    if (!(rho > 0.0f)) {
        copyLines<uint8_t>(runner, p.source, p.out, p.first, p.last, p.n);
        return;
    }
    const uint8_t *lut =
        p.pass == 2 ? static_cast<const uint8_t *>(band.value(QStringLiteral("lut")).value<void *>()) : nullptr;
    const Tent tent(rho);
    std::vector<uint8_t> scratch(size_t(p.n) * kBlock8);
    std::vector<uint8_t> rowLanes(p.pass == 1 ? scratch.size() : 0);
    forEachBlock<kBlock8>(runner, p.first, p.last, true, [&](int first, int count) {
        blurAlpha8Block(p, tent, lut, first, count, scratch.data(), rowLanes.data());
    });
}

} // namespace

LV_FILTER_KERNEL("BlurAlpha8", kernelBlurAlpha8, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .setPixelBytes(1)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxTentRadius)
                     .addBuffer(QStringLiteral("lut"), 0, 256, false));
