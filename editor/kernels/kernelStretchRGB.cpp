#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"

#include <QMutex>
#include <cstring>

// Contrast stretch of 8-bit colour buffers: "HistogramRGB" counts the first three
// bytes of every pixel into one shared 256-bin histogram, "StretchRGB" maps them
// through a 256-byte table, in place or, given a buffer "dst" of the same layout,
// into that one (the source then stays as it is). Both take item bands over the
// rows of the buffer at "src" ("width" pixels of "srcbytes" bytes a row, rows back
// to back); the fourth byte of a 32-bit pixel (alpha) is neither counted nor
// changed.

namespace {

// The rows of one band and their length in bytes. When the request carries a
// source image as well (the colour worker passes the same pixels), rows and row
// length are kept within it, so that keys that do not match the buffer cannot
// reach past it.
struct RawRows
{
    uchar *base = nullptr;
    int first = 0;
    int last = 0;
    qint64 rowBytes = 0;
    int width = 0;
    int bytes = 0;
};

RawRows rawRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    RawRows r;
    const int startN = band.value(QStringLiteral("startN")).toInt();
    const int endN = band.value(QStringLiteral("endN")).toInt();
    runner->initProgress(req, startN, endN);
    r.base = static_cast<uchar *>(band.value(QStringLiteral("src")).value<void *>());
    r.width = band.value(QStringLiteral("width")).toInt();
    r.bytes = band.value(QStringLiteral("srcbytes")).toInt();
    if (!r.base || r.width <= 0 || r.bytes < 3 || endN <= startN)
        return RawRows();
    r.rowBytes = qint64(r.width) * r.bytes;
    r.first = qMax(startN, 0);
    r.last = endN;
    if (req->src) {
        if (r.rowBytes > req->srcBytesPerLine)
            return RawRows();
        r.last = qMin(r.last, req->srcHeight);
    }
    return r;
}

void kernelHistogramRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *shared = static_cast<quint32 *>(band.value(QStringLiteral("histogram")).value<void *>());
    if (!shared)
        return;
    const RawRows r = rawRows(req, band, runner);
    quint32 counts[256];
    std::memset(counts, 0, sizeof counts);
    for (int y = r.first; y < r.last; ++y) {
        const uchar *p = r.base + qint64(y) * r.rowBytes;
        for (int x = 0; x < r.width; ++x, p += r.bytes) {
            ++counts[p[0]];
            ++counts[p[1]];
            ++counts[p[2]];
        }
        if (runner->isCanceled())
            break;
        runner->stepProgress();
    }
    QMutex *mutex = runner->userMutex();
    if (mutex)
        mutex->lock();
    for (int i = 0; i < 256; ++i)
        shared[i] += counts[i];
    if (mutex)
        mutex->unlock();
}

void kernelStretchRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *table = static_cast<const uchar *>(band.value(QStringLiteral("table")).value<void *>());
    if (!table)
        return;
    RawRows r = rawRows(req, band, runner);
    auto *out = static_cast<uchar *>(band.value(QStringLiteral("dst")).value<void *>());
    // A destination image on the request bounds the rows written as the source's
    // bound those read.
    if (out && req->dst) {
        if (r.rowBytes > req->dstBytesPerLine)
            return;
        r.last = qMin(r.last, req->dstHeight);
    }
    for (int y = r.first; y < r.last; ++y) {
        const uchar *p = r.base + qint64(y) * r.rowBytes;
        uchar *q = out ? out + qint64(y) * r.rowBytes : r.base + qint64(y) * r.rowBytes;
        if (out && r.bytes == 4) {
            for (int x = 0; x < r.width; ++x, p += 4, q += 4) {
                q[0] = table[p[0]];
                q[1] = table[p[1]];
                q[2] = table[p[2]];
                q[3] = p[3];
            }
        } else {
            for (int x = 0; x < r.width; ++x, p += r.bytes, q += r.bytes) {
                q[0] = table[p[0]];
                q[1] = table[p[1]];
                q[2] = table[p[2]];
            }
        }
        if (runner->isCanceled())
            return;
        runner->stepProgress();
    }
}

FilterParamSpec rawSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Items)
        .addInt(QStringLiteral("width"), 0, 0, 1 << 20)
        .addInt(QStringLiteral("srcbytes"), 4, 3, 4)
        .addBuffer(QStringLiteral("src"), 4, 0, true);
}

} // namespace

LV_FILTER_KERNEL("HistogramRGB", kernelHistogramRGB, false,
                 rawSpec().addBuffer(QStringLiteral("histogram"), 0, 256 * int(sizeof(quint32)), true));
LV_FILTER_KERNEL("StretchRGB", kernelStretchRGB, false,
                 rawSpec()
                     .addBuffer(QStringLiteral("table"), 0, 256, true)
                     .addBuffer(QStringLiteral("dst"), 4, 0, false));
