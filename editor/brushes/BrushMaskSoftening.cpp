#include "BrushMaskSoftening.h"

#include "CoParallel.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace BrushMaskSoftening {

namespace {

// The tiles of a mask whose blur is looked at one by one.
constexpr int kTile = 64;
// Beyond this radius the margins of the tiles cost more than they save.
constexpr int kMaxTiledRadius = 16;

// Whether the n bytes at p all equal v; eight at a time.
bool uniformRow(const uchar *p, int n, uchar v)
{
    const quint64 all = quint64(v) * 0x0101010101010101ull;
    quint64 diff = 0;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        quint64 word[4];
        std::memcpy(word, p + i, sizeof word);
        diff |= (word[0] ^ all) | (word[1] ^ all) | (word[2] ^ all) | (word[3] ^ all);
    }
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        diff |= word ^ all;
    }
    for (; i < n; ++i)
        diff |= quint64(p[i] ^ v);
    return diff == 0;
}

// The whole mask through "BlurAlpha8" into result.
void softenWhole(FilterWorker &worker, const QImage &mask, QImage &result, double radius, const uchar *lut,
                 int progressStart, int progressEnd)
{
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlurAlpha8");
    req.setImages(mask, result);
    worker.runThreadWorkerYX(&req, {{QStringLiteral("radius"), radius}, {QStringLiteral("lut"), bandAddress(lut)}},
                             true, progressStart, progressEnd);
}

} // namespace

QImage boundedMask(const QVariant &value, const QSize &size)
{
    if (value.userType() == QMetaType::QImage) {
        const QImage mask = value.value<QImage>();
        if (mask.format() == QImage::Format_Alpha8 && mask.size() == size)
            return mask;
    }
    QImage full = ImageUtil::newImage(size, QImage::Format_Alpha8);
    if (!full.isNull())
        full.fill(255);
    return full;
}

// The tent of radius rho reaches r = ceil(rho) pixels each way, edges repeated, and
// leaves a uniform window as it is: where the tile grown by r holds one value v,
// the tile's soft copy is lut[v] (the table's entry 0 for v = 0, as the kernel
// looks it up). The other tiles are copied, each grown by r with its edges
// repeated where it leaves the mask, into the cells of one atlas that the kernel
// blurs at once; a tile's pixels see only their own cell there, as they would see
// the mask, and are copied back. With most tiles mixed the whole mask goes to the
// kernel.
QImage soften(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
              int progressEnd)
{
    if (mask.isNull() || !(radius > 0.0))
        return mask.copy();
    QImage result = ImageUtil::newImage(mask.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    const int r = int(std::ceil(float(radius)));
    const int w = mask.width();
    const int h = mask.height();
    const int columns = (w + kTile - 1) / kTile;
    const int rows = (h + kTile - 1) / kTile;
    if (r > kMaxTiledRadius || columns * rows < 4) {
        softenWhole(worker, mask, result, radius, lut, progressStart, progressEnd);
        return result;
    }
    const uchar *bits = mask.constBits();
    const qsizetype stride = mask.bytesPerLine();
    // A thread for every few megabytes a step reads or writes: a thread costs
    // about what a core does with half a megabyte.
    const int most = std::max(1, worker.threadCount());
    auto threadsFor = [most](qint64 bytes) { return int(qBound<qint64>(1, bytes >> 22, most)); };

    // Per tile: 0 mixed, else 1 + the value of its grown area.
    std::vector<int> value(size_t(columns) * size_t(rows), 0);
    CoParallel::inBands(rows, threadsFor(qint64(w) * h), [&](int first, int end) {
        for (int ty = first; ty < end; ++ty) {
            const int y0 = std::max(0, ty * kTile - r);
            const int y1 = std::min(h, (ty + 1) * kTile + r);
            for (int tx = 0; tx < columns; ++tx) {
                const int x0 = std::max(0, tx * kTile - r);
                const int x1 = std::min(w, (tx + 1) * kTile + r);
                const uchar v = bits[y0 * stride + x0];
                bool uniform = true;
                for (int y = y0; y < y1 && uniform; ++y)
                    uniform = uniformRow(bits + y * stride + x0, x1 - x0, v);
                value[size_t(ty) * columns + tx] = uniform ? 1 + v : 0;
            }
        }
    });
    std::vector<int> mixed;
    for (int i = 0; i < columns * rows; ++i)
        if (value[size_t(i)] == 0)
            mixed.push_back(i);
    const int cell = kTile + 2 * r;
    const int count = int(mixed.size());
    if (qint64(count) * cell * cell * 2 > qint64(w) * h) {
        softenWhole(worker, mask, result, radius, lut, progressStart, progressEnd);
        return result;
    }

    uchar *out = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const int cellsAcross = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    QImage atlas;
    QImage atlasSoft;
    if (count > 0) {
        // Cells in a near-square grid, so that both passes have lines to share out.
        const int down = (count + cellsAcross - 1) / cellsAcross;
        atlas = ImageUtil::newTransparentImage(QSize(cellsAcross * cell, down * cell), QImage::Format_Alpha8);
        atlasSoft = ImageUtil::newImage(atlas.size(), QImage::Format_Alpha8);
        if (atlas.isNull() || atlasSoft.isNull()) {
            softenWhole(worker, mask, result, radius, lut, progressStart, progressEnd);
            return result;
        }
        uchar *cells = atlas.bits();
        const qsizetype cellStride = atlas.bytesPerLine();
        CoParallel::inBands(count, threadsFor(qint64(count) * cell * cell), [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const int tx = mixed[size_t(i)] % columns;
                const int ty = mixed[size_t(i)] / columns;
                uchar *to = cells + qsizetype(i / cellsAcross) * cell * cellStride + qsizetype(i % cellsAcross) * cell;
                // The tile grown by r, its rows and columns outside the mask repeating the edge.
                const int x0 = tx * kTile - r;
                const int x1 = std::min(w, (tx + 1) * kTile) + r;
                const int inside0 = std::max(0, x0);
                const int inside1 = std::min(w, x1);
                for (int y = ty * kTile - r, row = 0; y < std::min(h, (ty + 1) * kTile) + r; ++y, ++row) {
                    const uchar *from = bits + qBound(0, y, h - 1) * stride;
                    uchar *line = to + row * cellStride;
                    std::memset(line, from[0], size_t(inside0 - x0));
                    std::memcpy(line + (inside0 - x0), from + inside0, size_t(inside1 - inside0));
                    std::memset(line + (inside1 - x0), from[w - 1], size_t(x1 - inside1));
                }
            }
        });
        softenWhole(worker, atlas, atlasSoft, radius, lut, progressStart, progressEnd);
        // From here on a mixed tile's entry is -1 - its cell.
        for (int i = 0; i < count; ++i)
            value[size_t(mixed[size_t(i)])] = -1 - i;
    }
    const uchar *softCells = atlasSoft.constBits();
    const qsizetype softStride = atlasSoft.bytesPerLine();
    CoParallel::inBands(rows, threadsFor(qint64(w) * h), [&](int first, int end) {
        for (int ty = first; ty < end; ++ty) {
            const int y0 = ty * kTile;
            const int y1 = std::min(h, y0 + kTile);
            for (int tx = 0; tx < columns; ++tx) {
                const int x0 = tx * kTile;
                const size_t n = size_t(std::min(w, x0 + kTile) - x0);
                const int v = value[size_t(ty) * columns + tx];
                if (v > 0) {
                    const uchar soft = lut ? lut[v - 1] : uchar(v - 1);
                    for (int y = y0; y < y1; ++y)
                        std::memset(out + y * outStride + x0, soft, n);
                    continue;
                }
                const int i = -1 - v;
                const uchar *from = softCells + (qsizetype(i / cellsAcross) * cell + r) * softStride
                                    + qsizetype(i % cellsAcross) * cell + r;
                for (int y = y0; y < y1; ++y)
                    std::memcpy(out + y * outStride + x0, from + (y - y0) * softStride, n);
            }
        }
    });
    return result;
}

} // namespace BrushMaskSoftening
