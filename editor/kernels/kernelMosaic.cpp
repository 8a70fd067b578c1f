#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <QImage>

#include <cmath>
#include <vector>

// Mosaic in two passes over one tile table (the pixels of the caller's 32-bit
// scratch image, "tilewidth" cells a row): "type" 0 averages the cells "startN" ..
// "endN" - 1 into the table, "type" 1 paints the rows "startY" .. "endY" - 1 from
// it. A cell with no pixel inside the image keeps its entry; cells that the table
// does not hold are skipped.

namespace {

constexpr int kMosaicMaxCell = 1 << 20;

struct MosaicTable
{
    uint32_t *cells = nullptr;
    qint64 count = 0;
    int columns = 0; // "tilewidth"

    uint32_t *entry(qint64 i) const { return i >= 0 && i < count ? cells + i : nullptr; }
};

// The table behind "tileimage"; null cells when it is missing or does not fit.
MosaicTable mosaicTableOf(const QVariantMap &band)
{
    MosaicTable t;
    const auto *image = static_cast<const QImage *>(band.value(QStringLiteral("tileimage")).value<void *>());
    const int columns = band.value(QStringLiteral("tilewidth")).toInt();
    if (!image || image->isNull() || image->depth() != 32 || columns < 1 || columns > image->width()
        || image->bytesPerLine() != image->width() * 4)
        return t;
    // The caller's unshared scratch image: written through its pixels, since
    // bits() would touch the image's shared state from every band at once.
    t.cells = reinterpret_cast<uint32_t *>(const_cast<uchar *>(image->constBits()));
    t.count = qint64(image->width()) * image->height();
    t.columns = columns;
    return t;
}

// Sums of the channels of the pixels of one cell, then its entry.
struct MosaicSum
{
    qint64 a = 0, r = 0, g = 0, b = 0, n = 0;

    void add(uint32_t p)
    {
        a += KernelBand::alphaOf(p);
        r += KernelBand::redOf(p);
        g += KernelBand::greenOf(p);
        b += KernelBand::blueOf(p);
        ++n;
    }
    void store(uint32_t *entry) const
    {
        if (!entry || n == 0)
            return;
        *entry = KernelBand::clampedArgb(int(a / n), int(r / n), int(g / n), int(b / n));
    }
};

// The averaging pass over the cells "startN" .. "endN" - 1: addCell(sum, i, im)
// adds the pixels of cell i, whose average becomes its entry.
template <typename AddCell>
void mosaicAverage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                   const MosaicTable &table, AddCell addCell)
{
    const int startN = band.value(QStringLiteral("startN")).toInt();
    const int last = band.value(QStringLiteral("endN")).toInt();
    runner->initProgress(req, startN, last);
    KernelBand::Images im;
    if (!table.cells || !KernelBand::images(req, im))
        return;
    for (int i = qMax(startN, 0); i < last; ++i) {
        MosaicSum sum;
        addCell(sum, i, im);
        sum.store(table.entry(i));
        runner->stepProgress();
    }
}

// The painting pass over the band's rows: pixel (x, y) takes the entry of table
// column columnOf(x, y) in table row y / S.
template <typename ColumnOf>
void mosaicPaint(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                 const MosaicTable &table, int S, ColumnOf columnOf)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || !table.cells)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        const qint64 rowStart = qint64(y / S) * table.columns;
        uint32_t *dst = im.dstRow(y);
        for (int x = 0; x < im.width; ++x) {
            const uint32_t *entry = table.entry(rowStart + columnOf(x, y));
            dst[x] = entry ? *entry : 0;
        }
        runner->stepProgress();
    }
}

// Square cells of "cellwidth" S, the grid moved left by "offsetX" modulo S; on
// painting, columns past the table are mirrored back into it.
void kernelMosaic(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    const int S = qMax(1, band.value(QStringLiteral("cellwidth")).toInt());
    const int s = band.value(QStringLiteral("offsetX")).toInt() % S;
    const MosaicTable table = mosaicTableOf(band);
    const int J = table.columns;
    if (type == 0) {
        mosaicAverage(req, band, runner, table, [&](MosaicSum &sum, int i, const KernelBand::Images &im) {
            const qint64 top = qint64(S) * (i / J);
            const qint64 left = qint64(S) * (i % J) - s;
            const int x0 = int(qBound<qint64>(0, left, im.width));
            const int x1 = int(qBound<qint64>(0, left + S, im.width));
            for (int y = int(qBound<qint64>(0, top, im.height)); y < qBound<qint64>(0, top + S, im.height); ++y) {
                const uint32_t *row = im.srcRow(y);
                for (int x = x0; x < x1; ++x)
                    sum.add(row[x]);
            }
        });
    } else if (type == 1) {
        // Without a table (J = 0) nothing is painted.
        std::vector<int> column(size_t(J > 0 ? qMax(req->srcWidth, 0) : 0));
        for (int x = 0; x < int(column.size()); ++x) {
            int k = (x + s) / S;
            if (k >= J)
                k = (J - 1) - (k % J);
            column[size_t(x)] = k;
        }
        mosaicPaint(req, band, runner, table, S, [&column](int x, int) { return column[size_t(x)]; });
    }
}

// Slanted cells: row y is sheared by h(y) = ((y mod P) x direction) x rate, P the
// period S / rate in rows (at least one); on painting, positions past the table are
// mirrored back into it.
void kernelMosaicTriangle(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    const int S = qMax(1, band.value(QStringLiteral("cellwidth")).toInt());
    const int d = band.value(QStringLiteral("direction")).toInt();
    const float rate = band.value(QStringLiteral("rate")).toFloat();
    const int P = qMax(1, int(qMin(double(S) / double(rate), 1e9)));
    const int e = d > 0 ? S : 0;
    const MosaicTable table = mosaicTableOf(band);
    const int J = table.columns;
    auto shear = [&](int y) { return float((y % P) * d) * rate; };
    if (type == 0) {
        mosaicAverage(req, band, runner, table, [&](MosaicSum &sum, int i, const KernelBand::Images &im) {
            const qint64 top = qint64(S) * (i / J);
            const qint64 left = qint64(S) * (i % J) - e;
            for (int y = int(qBound<qint64>(0, top, im.height)); y < qBound<qint64>(0, top + S, im.height); ++y) {
                const float h = shear(y);
                const uint32_t *row = im.srcRow(y);
                // Only the columns that can land inside the image are visited.
                const qint64 qFirst = qMax(left, qint64(std::floor(-h)) - 1);
                const qint64 qLast = qMin(left + S, qint64(std::ceil(float(im.width) - h)) + 1);
                for (qint64 q = qFirst; q < qLast; ++q) {
                    const int x = int(float(q) + h);
                    if (x >= 0 && x < im.width)
                        sum.add(row[x]);
                }
            }
        });
    } else if (type == 1) {
        mosaicPaint(req, band, runner, table, S, [&](int x, int y) {
            float u = std::fabs((float(x) - shear(y) + float(e)) / float(S));
            if (u >= float(J))
                u = float(2 * J) - u - 1.0f;
            return qBound(0, int(u), J - 1);
        });
    }
}

} // namespace

LV_FILTER_KERNEL("Mosaic", kernelMosaic, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Items)
        .addInt(QStringLiteral("type"), 0, -kMosaicMaxCell, kMosaicMaxCell)
        .addInt(QStringLiteral("cellwidth"), 8, 1, kMosaicMaxCell)
        .addInt(QStringLiteral("tilewidth"), 1, 1, 1 << 24)
        .addInt(QStringLiteral("offsetX"), 0, -kMosaicMaxCell, kMosaicMaxCell)
        .addPointer(QStringLiteral("tileimage"), true));

LV_FILTER_KERNEL("MosaicTriangle", kernelMosaicTriangle, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Items)
        .addInt(QStringLiteral("type"), 0, -kMosaicMaxCell, kMosaicMaxCell)
        .addReal(QStringLiteral("rate"), 1.0, 0.001, kMosaicMaxCell)
        .addInt(QStringLiteral("cellwidth"), 8, 1, kMosaicMaxCell)
        .addInt(QStringLiteral("tilewidth"), 1, 1, 1 << 24)
        .addInt(QStringLiteral("direction"), 1, -1, 1)
        .addPointer(QStringLiteral("tileimage"), true));
