#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"

#include <QRect>
#include <QSize>

#include <cstring>
#include <vector>

// The exemplar inpainting's byte-map steps ("func"): "drawsource" marks the pixels
// that may centre a source patch, "scalemask" shrinks a byte mask by a whole factor.
// Byte maps hold one byte a pixel, rows of the request's source width one after the
// other; the source pixels themselves are not read. Any other "func" writes nothing.

namespace {

// "source" of the band's rows: 1 where (x, y) lies in "clipRect" (its right column
// and bottom row left out), at least r pixels from every image edge, where no byte
// of "mark" in the (2r + 1)² square around it is set and "maskRange", when given,
// is not 0; 0 elsewhere.
void inpaintDrawSource(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int startY,
                       int endY)
{
    auto *source = static_cast<uchar *>(band.value(QStringLiteral("source")).value<void *>());
    const auto *mark = static_cast<const uchar *>(band.value(QStringLiteral("mark")).value<void *>());
    const auto *maskRange = static_cast<const uchar *>(band.value(QStringLiteral("maskRange")).value<void *>());
    const QRect clip = band.value(QStringLiteral("clipRect")).toRect();
    const int r = band.value(QStringLiteral("winsize")).toInt();
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (!source || !mark || w <= 0 || h <= 0 || r < 0)
        return;
    const int firstRow = qMax(startY, 0);
    const int lastRow = qMin(endY, h);
    // Columns that may hold a centre at all.
    const int xFrom = qMax(r, clip.left());
    const int xTo = qMin(w - r, clip.right()); // exclusive
    // markedColumn[x]: some byte of column x is set in rows y - r .. y + r.
    std::vector<uchar> markedColumn(size_t(w), 0);
    for (int y = firstRow; y < lastRow; ++y) {
        uchar *row = source + qint64(y) * w;
        std::memset(row, 0, size_t(w));
        if (y >= r && y < h - r && y >= clip.top() && y < clip.bottom() && xFrom < xTo) {
            for (int x = xFrom - r; x < xTo + r; ++x) {
                uchar any = 0;
                for (int yy = y - r; yy <= y + r && !any; ++yy)
                    any = mark[qint64(yy) * w + x];
                markedColumn[size_t(x)] = any != 0;
            }
            // Marked columns within the window x - r .. x + r, slid along the row.
            int marked = 0;
            for (int x = xFrom - r; x < xFrom + r; ++x)
                marked += markedColumn[size_t(x)];
            for (int x = xFrom; x < xTo; ++x) {
                marked += markedColumn[size_t(x + r)];
                if (marked == 0 && (!maskRange || maskRange[qint64(y) * w + x] != 0))
                    row[x] = 1;
                marked -= markedColumn[size_t(x - r)];
            }
        }
        runner->stepProgress();
    }
}

// "scaledMask" of the band's rows: 1 where any byte of "mask" ("orgSize") in the
// n × n block at (x·n, y·n) is set, 0 elsewhere.
void inpaintScaleMask(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int startY,
                      int endY)
{
    const auto *mask = static_cast<const uchar *>(band.value(QStringLiteral("mask")).value<void *>());
    auto *scaledMask = static_cast<uchar *>(band.value(QStringLiteral("scaledMask")).value<void *>());
    const QSize orgSize = band.value(QStringLiteral("orgSize")).toSize();
    const qint64 n = band.value(QStringLiteral("scale")).toInt();
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (!mask || !scaledMask || w <= 0 || h <= 0)
        return;
    const qint64 W = qMax(0, orgSize.width());
    const qint64 H = qMax(0, orgSize.height());
    for (int y = qMax(startY, 0); y < qMin(endY, h); ++y) {
        uchar *out = scaledMask + qint64(y) * w;
        const qint64 rowFrom = y * n, rowTo = qMin(rowFrom + n, H);
        for (int x = 0; x < w; ++x) {
            const qint64 colFrom = x * n, colTo = qMin(colFrom + n, W);
            uchar any = 0;
            for (qint64 yy = rowFrom; yy < rowTo && !any; ++yy) {
                for (qint64 xx = colFrom; xx < colTo && !any; ++xx)
                    any = mask[yy * W + xx];
            }
            out[x] = any != 0;
        }
        runner->stepProgress();
    }
}

void kernelInpaint(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const QString func = band.value(QStringLiteral("func")).toString();
    runner->initProgress(req, startY, endY);
    if (func == QLatin1String("drawsource"))
        inpaintDrawSource(req, band, runner, startY, endY);
    else if (func == QLatin1String("scalemask"))
        inpaintScaleMask(req, band, runner, startY, endY);
}

} // namespace

LV_FILTER_KERNEL("Inpaint", kernelInpaint, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .setPixelBytes(1)
        .addText(QStringLiteral("func"), QString())
        .addBuffer(QStringLiteral("source"), 1, 0, false)
        .addBuffer(QStringLiteral("mark"), 1, 0, false)
        .addBuffer(QStringLiteral("maskRange"), 1, 0, false)
        .addValue(QStringLiteral("clipRect"), QMetaType::QRect, QRect())
        .addInt(QStringLiteral("winsize"), 0, 0, 64)
        .addSize(QStringLiteral("orgSize"), QSize(), 1 << 16, qint64(1) << 30)
        .addInt(QStringLiteral("scale"), 0, 0, 1 << 12)
        .addPointer(QStringLiteral("mask"), false)
        .addBuffer(QStringLiteral("scaledMask"), 1, 0, false));
