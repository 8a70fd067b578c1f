/*
 * Builds the soft copy in three steps: it sorts 64-pixel tiles into flat and mixed ones, blurs the
 * mixed ones together in an atlas, and writes both kinds to a new image. The vector value carries
 * the outcome from step to step: positive entries lead into the table of flat results, zeros mark
 * mixed tiles, and before the last step those zeros become negative cell numbers. Bands write
 * separate tiles or cells and so need no lock, but each step relies on the one before it having
 * ended.
 */
#include "TileSoftening.h"

#include "CoParallel.h"
#include "ImageUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace TileSoftening {

namespace {

constexpr int kTile = 64;
// Beyond this reach the margins of the tiles cost more than they save.
constexpr int kMaxReach = 16;

// Whether the n bytes at p all equal v; eight at a time.
bool uniformRow(const uchar *p, int n, uchar v)
{
    // The product repeats v in all eight bytes, 0x80 giving 0x8080808080808080, so the XOR with a
    // word is zero exactly when its eight bytes equal v.
    const quint64 all = quint64(v) * 0x0101010101010101ull;
    quint64 diff = 0;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        quint64 word[4];
        // Copied with memcpy because p + i can have any alignment.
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

} // namespace

QImage soften(const QImage &mask, int r, const uchar *uniform, int threads, const Blur &blur)
{
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8 || r < 0 || r > kMaxReach)
        return QImage();
    const int w = mask.width();
    const int h = mask.height();
    // Rounded up, so a mask 130 pixels wide has 3 columns, the last only 2 pixels wide.
    const int columns = (w + kTile - 1) / kTile;
    const int rows = (h + kTile - 1) / kTile;
    if (columns * rows < 4)
        return QImage();
    const uchar *bits = mask.constBits();
    const qsizetype stride = mask.bytesPerLine();
    // A thread for every few megabytes a step reads or writes: a thread costs
    // about what a core does with half a megabyte.
    const int most = std::max(1, threads);
    // The shift counts whole blocks of 4 MiB: 12 MiB ask for 3 threads, less than 4 MiB for one.
    // qBound needs most to be at least 1.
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
                // Any pixel of the area could serve as the reference, since a flat area equals it
                // everywhere.
                const uchar v = bits[y0 * stride + x0];
                bool same = true;
                for (int y = y0; y < y1 && same; ++y)
                    same = uniformRow(bits + y * stride + x0, x1 - x0, v);
                // The added 1 keeps a flat area of value 0 (entry 1) apart from a mixed one (entry
                // 0).
                value[size_t(ty) * columns + tx] = same ? 1 + v : 0;
            }
        }
    });
    std::vector<int> mixed;
    for (int i = 0; i < columns * rows; ++i)
        if (value[size_t(i)] == 0)
            mixed.push_back(i);
    const int cell = kTile + 2 * r;
    const int count = int(mixed.size());
    // Stops when the atlas would exceed half the mask's area. For a 1024 x 1024 mask and r = 8 a
    // cell has 80 x 80 pixels, so up to 81 of the 256 tiles may be mixed.
    if (qint64(count) * cell * cell * 2 > qint64(w) * h)
        return QImage();
    QImage result = ImageUtil::newImage(mask.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();

    // Taken once before the bands start, because bits() on a QImage may detach it.
    uchar *out = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const int cellsAcross = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    QImage atlas;
    if (count > 0) {
        // Cells in a near-square grid, so that both passes of a blur have lines to
        // share out.
        const int down = (count + cellsAcross - 1) / cellsAcross;
        atlas = ImageUtil::newTransparentImage(QSize(cellsAcross * cell, down * cell), QImage::Format_Alpha8);
        if (atlas.isNull())
            return QImage();
        uchar *cells = atlas.bits();
        const qsizetype cellStride = atlas.bytesPerLine();
        CoParallel::inBands(count, threadsFor(qint64(count) * cell * cell), [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const int tx = mixed[size_t(i)] % columns;
                const int ty = mixed[size_t(i)] / columns;
                // Cells are numbered row by row: with 5 cells, 3 to a row, cell 4 lies in row 1,
                // column 1.
                uchar *to = cells + qsizetype(i / cellsAcross) * cell * cellStride + qsizetype(i % cellsAcross) * cell;
                // The tile grown by r, its rows and columns outside the mask
                // repeating the edge.
                const int x0 = tx * kTile - r;
                // Clipped to the mask before r is added, so a short last tile gets its repeated
                // edge right beside its last pixel. With w = 130 and r = 8, column 2 spans 120 to
                // 138: 10 pixels copied, then 8 repeated.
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
        blur(atlas);
        // The blur may have put another image in atlas, and the cell offsets below hold only for
        // this size and format.
        if (atlas.isNull() || atlas.format() != QImage::Format_Alpha8
            || atlas.size() != QSize(cellsAcross * cell, down * cell))
            return QImage();
        // From here on a mixed tile's entry is -1 - its cell.
        for (int i = 0; i < count; ++i)
            value[size_t(mixed[size_t(i)])] = -1 - i;
    }
    // Read after the blur, which may have replaced the buffer. Without mixed tiles the atlas is
    // null, and no tile gets as far as using the pointer.
    const uchar *softCells = atlas.constBits();
    const qsizetype softStride = atlas.bytesPerLine();
    CoParallel::inBands(rows, threadsFor(qint64(w) * h), [&](int first, int end) {
        for (int ty = first; ty < end; ++ty) {
            const int y0 = ty * kTile;
            const int y1 = std::min(h, y0 + kTile);
            for (int tx = 0; tx < columns; ++tx) {
                const int x0 = tx * kTile;
                const size_t n = size_t(std::min(w, x0 + kTile) - x0);
                const int v = value[size_t(ty) * columns + tx];
                if (v > 0) {
                    for (int y = y0; y < y1; ++y)
                        std::memset(out + y * outStride + x0, uniform[v - 1], n);
                    continue;
                }
                const int i = -1 - v;
                // The added r skips the cell's margin in both directions, so just the tile's own
                // pixels are copied back.
                const uchar *from = softCells + (qsizetype(i / cellsAcross) * cell + r) * softStride
                                    + qsizetype(i % cellsAcross) * cell + r;
                for (int y = y0; y < y1; ++y)
                    std::memcpy(out + y * outStride + x0, from + (y - y0) * softStride, n);
            }
        }
    });
    return result;
}

} // namespace TileSoftening
