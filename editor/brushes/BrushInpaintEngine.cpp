#include "BrushInpaintEngine.h"

#include "BrushInpaintFMMEngine.h"
#include "ImageUtil.h"
#include "KernelRandom.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kNeighbours = 16; // the target itself and its 15 nearest known pixels
constexpr int kRandomTrials = 500;
constexpr int kTrialAhead = 16;
constexpr int kPrefetched = 5; // the first records of a candidate, fetched ahead
constexpr int kMaxPasses = 6;
constexpr quint32 kMissing = 196605; // 3 x 65535
constexpr quint32 kNoCost = 1u << 30;

inline unsigned squared(qint32 v)
{
    return unsigned(v) * unsigned(v);
}

inline Coordinates plus(const Coordinates &a, const Coordinates &b)
{
    return Coordinates{a.x + b.x, a.y + b.y};
}

inline unsigned squaredLength(const Coordinates &c)
{
    return squared(c.x) + squared(c.y);
}

// The offsets from a pixel in the order of their distance, made out only as far as
// the searches have needed so far: every offset up to the covered squared distance,
// sorted by lessCartesian. What a search reads is a prefix of the full sorted list
// (ties in any order), so growing ring by ring gives the same neighbours without
// the (2w - 1)(2h - 1) entries of the whole image.
class OffsetRings
{
public:
    OffsetRings(int width, int height)
        : mWidth(width)
        , mHeight(height)
        , mFarthest(quint64(width - 1) * quint64(width - 1) + quint64(height - 1) * quint64(height - 1))
    {
        mList.push_back(Coordinates{0, 0});
    }

    int size() const { return int(mList.size()); }
    const Coordinates &at(int i) const { return mList[size_t(i)]; }

    // Adds the next ring of offsets; false when every offset is already there.
    bool grow()
    {
        if (mCovered >= mFarthest)
            return false;
        const qint64 radius = std::max<qint64>(8, 2 * mRadius);
        const quint64 bound = quint64(radius) * quint64(radius);
        const qint64 rx = std::min<qint64>(radius, mWidth - 1), ry = std::min<qint64>(radius, mHeight - 1);
        const size_t first = mList.size();
        for (qint64 dy = -ry; dy <= ry; ++dy)
            for (qint64 dx = -rx; dx <= rx; ++dx) {
                const quint64 d = quint64(dx * dx + dy * dy);
                if (d > mCovered && d <= bound)
                    mList.push_back(Coordinates{qint32(dx), qint32(dy)});
            }
        std::qsort(mList.data() + first, mList.size() - first, sizeof(Coordinates), lessCartesian);
        mRadius = radius;
        mCovered = bound;
        return true;
    }

private:
    int mWidth;
    int mHeight;
    quint64 mFarthest;
    qint64 mRadius = 0;
    quint64 mCovered = 0;
    std::vector<Coordinates> mList;
};

struct Neighbour
{
    QRgb colour;
    Coordinates offset;
    Coordinates source;
};

// T[256 + d] for byte differences d = -256 .. 255.
std::vector<quint16> colourDifferences()
{
    std::vector<quint16> table(512);
    const double s = double(float(0.117 * 256.0));
    const double divisor = 4.304758862492136;
    for (int d = -256; d < 256; ++d) {
        const double q = double(d) / s;
        table[size_t(256 + d)] = quint16(std::floor(65535.0 * std::log(1.0 + q * q) / divisor));
    }
    return table;
}

// The source list (the positions of the unmasked, not transparent pixels, row by
// row) without a position per entry: entry k is found from the count before each
// row, directly in a row where every pixel counts and through that row's own list
// of columns elsewhere. A random entry then costs no read of a list as large as
// the picture (a cache miss per trial).
class SourceList
{
public:
    // usable: one byte per pixel, row-major, non-zero where the pixel is a source.
    SourceList(const uchar *usable, int width, int height)
        : mWidth(qMax(1, width))
    {
        mBefore.reserve(size_t(height) + 1);
        mColumns.reserve(size_t(height));
        qint64 total = 0;
        for (int y = 0; y < height; ++y) {
            mBefore.push_back(total);
            const uchar *row = usable + size_t(y) * size_t(width);
            int count = 0;
            for (int x = 0; x < width; ++x)
                count += row[x] != 0;
            if (count == width) {
                mColumns.push_back(-1);
            } else {
                mColumns.push_back(qint64(mXs.size()));
                for (int x = 0; x < width; ++x)
                    if (row[x])
                        mXs.push_back(x);
            }
            total += count;
        }
        mBefore.push_back(total);
    }

    size_t size() const { return size_t(mBefore.back()); }
    bool empty() const { return mBefore.back() == 0; }

    Coordinates at(size_t k) const
    {
        // The row whose sources hold entry k: where rows are full it is k / width,
        // and a short walk from there finds it where some are not.
        const qint64 key = qint64(k);
        const int last = int(mBefore.size()) - 2;
        int y = std::min(last, int(key / mWidth));
        while (y > 0 && mBefore[size_t(y)] > key)
            --y;
        while (y < last && mBefore[size_t(y) + 1] <= key)
            ++y;
        const qint64 within = qint64(k) - mBefore[size_t(y)];
        const qint64 columns = mColumns[size_t(y)];
        return Coordinates{columns < 0 ? qint32(within) : mXs[size_t(columns + within)], y};
    }

private:
    qint64 mWidth;
    std::vector<qint64> mBefore;  // sources before each row, and the total
    std::vector<qint64> mColumns; // where each row's columns start in mXs; -1: every column
    std::vector<qint32> mXs;
};

} // namespace

int lessCartesian(const void *a, const void *b)
{
    return squaredLength(*static_cast<const Coordinates *>(a)) < squaredLength(*static_cast<const Coordinates *>(b))
               ? -1
               : 1;
}

int lessInward(const void *a, const void *b)
{
    return static_cast<const SortElementStruct *>(b)->key > static_cast<const SortElementStruct *>(a)->key ? -1 : 1;
}

int moreInward(const void *a, const void *b)
{
    const float ka = static_cast<const SortElementStruct *>(a)->key, kb = static_cast<const SortElementStruct *>(b)->key;
    return kb <= ka || std::isunordered(ka, kb) ? -1 : 1;
}

int lessHorizontal(const void *a, const void *b)
{
    return squared(static_cast<const Coordinates *>(a)->x) < squared(static_cast<const Coordinates *>(b)->x) ? -1 : 1;
}

int moreHorizontal(const void *a, const void *b)
{
    return squared(static_cast<const Coordinates *>(a)->x) >= squared(static_cast<const Coordinates *>(b)->x) ? -1 : 1;
}

int lessVertical(const void *a, const void *b)
{
    return squared(static_cast<const Coordinates *>(a)->y) < squared(static_cast<const Coordinates *>(b)->y) ? -1 : 1;
}

int moreVertical(const void *a, const void *b)
{
    return squared(static_cast<const Coordinates *>(a)->y) >= squared(static_cast<const Coordinates *>(b)->y) ? -1 : 1;
}

QRect get_bounds(QVector<Coordinates> &points)
{
    int minx = 32767, miny = 32767, maxx = 0, maxy = 0;
    for (const Coordinates &p : points) {
        minx = std::min(minx, int(p.x));
        miny = std::min(miny, int(p.y));
        maxx = std::max(maxx, int(p.x));
        maxy = std::max(maxy, int(p.y));
    }
    return QRect(QPoint(minx, miny), QPoint(maxx, maxy));
}

Coordinates get_center(QVector<Coordinates> &points)
{
    const QRect b = get_bounds(points);
    return Coordinates{b.left() + (b.right() - b.left()) / 2, b.top() + (b.bottom() - b.top()) / 2};
}

Coordinates add_points(const Coordinates &a, const Coordinates &b)
{
    return Coordinates{a.x + b.x, a.y + b.y};
}

Coordinates subtract_points(const Coordinates &a, const Coordinates &b)
{
    return Coordinates{a.x - b.x, a.y - b.y};
}

QVector<SortElementStruct> inwardOrder(const QVector<Coordinates> &points)
{
    QVector<Coordinates> copy = points;
    const int n = points.size();
    QVector<SortElementStruct> elements(n);
    if (n == 0)
        return elements;
    const Coordinates centre = get_center(copy);
    unsigned bins[401] = {};
    auto binOf = [](const Coordinates &p) {
        const float a = atan2f(float(p.y), float(p.x)) * 200.0f;
        return std::clamp(int(a / float(M_PI) + 200.0f), 0, 400);
    };
    for (int i = 0; i < n; ++i) {
        elements[i].point = subtract_points(points.at(i), centre);
        unsigned &bin = bins[binOf(elements[i].point)];
        bin = std::max(bin, squaredLength(elements[i].point));
    }
    for (SortElementStruct &e : elements) {
        const unsigned farthest = bins[binOf(e.point)];
        // A centre alone in its direction counts as the innermost point.
        e.key = farthest ? float(squaredLength(e.point)) / float(farthest) : 0.0f;
    }
    std::qsort(elements.data(), size_t(n), sizeof(SortElementStruct), moreInward);
    for (SortElementStruct &e : elements)
        e.point = add_points(e.point, centre);
    return elements;
}

int orderTargetPoints(int method, QVector<Coordinates> *points)
{
    if (method < 0 || method > 2)
        return -1;
    if (!points)
        return 0;
    const int n = points->size();
    if (method == 0 || method == 1) {
        for (int i = 0; i < n; ++i) {
            const int j = KernelRandom::draw() % n;
            std::swap((*points)[i], (*points)[j]);
        }
        return 0;
    }
    if (n == 0)
        return 0;
    const QVector<SortElementStruct> elements = inwardOrder(*points);
    for (int i = 0; i < n; ++i)
        (*points)[i] = elements.at(i).point;
    const int m = n / 10;
    for (int g = 0; g < n; ++g) {
        const int lo = std::max(0, g - m), hi = std::min(g + m, n - 1);
        if (hi > lo) {
            const int t = lo + KernelRandom::draw() % (hi - lo);
            if (t != g)
                std::swap((*points)[g], (*points)[t]);
        }
    }
    return 0;
}

BrushInpaintEngine::BrushInpaintEngine() = default;

BrushInpaintEngine::~BrushInpaintEngine() = default;

void BrushInpaintEngine::run(const QImage &source, QImage &result, unsigned char *mask, const QRect &, int)
{
    result = source.copy();
    if (source.isNull() || source.depth() != 32 || !mask || result.isNull())
        return;
    KernelRandom::seed(uint(QDateTime::currentMSecsSinceEpoch() % 2147483647));
    const int width = source.width(), height = source.height();
    const size_t count = size_t(width) * size_t(height);
    auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb *>(source.constScanLine(y))[x]; };
    try {
        std::vector<uchar> known(count);
        std::vector<QRgb> cells(count);
        QVector<Coordinates> targets;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                const QRgb p = pixel(x, y);
                cells[i] = p;
                if (mask[i]) {
                    targets.append(Coordinates{x, y});
                } else if (qAlpha(p)) {
                    known[i] = 1;
                }
            }
        // Without a target, or without a pixel to take colours from, nothing changes.
        const SourceList sources(known.data(), width, height);
        if (targets.isEmpty() || sources.empty())
            return;
        // The source map: the colours in huge pages (candidates are read at random,
        // and so their addresses stay in the TLB) beside one bit a pixel for the
        // masked ones, small enough to stay in the cache.
        std::unique_ptr<QRgb[], ImageUtil::BufferFree> sourceColours(
            static_cast<QRgb *>(ImageUtil::newBuffer(count * sizeof(QRgb))));
        if (!sourceColours)
            return;
        std::memcpy(sourceColours.get(), cells.data(), count * sizeof(QRgb));
        std::vector<quint64> maskedBits((count + 63) / 64, 0);
        for (size_t i = 0; i < count; ++i)
            if (mask[i])
                maskedBits[i >> 6] |= quint64(1) << (i & 63);
        auto masked = [&](size_t i) { return (maskedBits[i >> 6] >> (i & 63)) & 1; };
        std::vector<Coordinates> locations(count, Coordinates{-1, -1});
        std::vector<int> tried(count, -1);
        const std::vector<quint16> table = colourDifferences();
        const quint16 *diff = table.data() + 256;
        OffsetRings offsets(width, height);
        orderTargetPoints(2, &targets);

        auto inImage = [&](const Coordinates &c) { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; };
        auto indexOf = [&](const Coordinates &c) { return size_t(c.y) * size_t(width) + size_t(c.x); };
        Neighbour records[kNeighbours];
        int recordCount = 0;
        // The cost of source position q against the records, or false once it
        // reaches best.
        auto cost = [&](const Coordinates &q, quint32 best, quint32 &out) {
            quint32 sum = 0;
            for (int j = 0; j < recordCount; ++j) {
                const Coordinates at = plus(q, records[j].offset);
                const size_t ai = indexOf(at);
                if (!inImage(at) || masked(ai)) {
                    sum += kMissing;
                } else if (j > 0) {
                    const QRgb s = sourceColours[ai], r = records[j].colour;
                    sum += diff[qBlue(r) - qBlue(s)] + diff[qGreen(r) - qGreen(s)] + diff[qRed(r) - qRed(s)];
                }
                if (sum >= best)
                    return false;
            }
            out = sum;
            return true;
        };

        const int all = targets.size();
        int passCount = all;
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            if (pass >= 2)
                passCount = passCount * 3 / 4;
            int changed = 0;
            for (int i = 0; i < passCount; ++i) {
                const Coordinates p = targets.at(i);
                const size_t pi = indexOf(p);
                recordCount = 0;
                records[recordCount++] = Neighbour{cells[pi], Coordinates{0, 0}, locations[pi]};
                for (int k = 1; recordCount < kNeighbours; ++k) {
                    if (k >= offsets.size() && !offsets.grow())
                        break;
                    const Coordinates at = plus(p, offsets.at(k));
                    if (!inImage(at) || !known[indexOf(at)])
                        continue;
                    records[recordCount++] = Neighbour{cells[indexOf(at)], offsets.at(k), locations[indexOf(at)]};
                }
                quint32 best = kNoCost;
                Coordinates bestAt{-1, -1};
                for (int j = 0; j < recordCount && best > 0; ++j) {
                    if (records[j].source.x < 0)
                        continue;
                    const Coordinates q = subtract_points(records[j].source, records[j].offset);
                    if (!inImage(q) || mask[indexOf(q)] || tried[indexOf(q)] == i)
                        continue;
                    tried[indexOf(q)] = i;
                    quint32 c;
                    if (cost(q, best, c)) {
                        best = c;
                        bestAt = q;
                    }
                }
                // Random trials, drawn kTrialAhead ahead of the one being costed so
                // that the neighbourhoods of the next candidates are on their way in
                // meanwhile (random positions miss the cache; the draws stay uniform).
                if (best > 0) {
                    Coordinates ahead[kTrialAhead];
                    auto draw = [&](Coordinates &slot) {
                        slot = sources.at(size_t(KernelRandom::draw()) % sources.size());
                        for (int j = 1; j < std::min(recordCount, kPrefetched); ++j) {
                            const Coordinates at = plus(slot, records[j].offset);
                            if (inImage(at))
                                __builtin_prefetch(&sourceColours[indexOf(at)]);
                        }
                    };
                    const int first = std::min(kTrialAhead, kRandomTrials);
                    for (int t = 0; t < first; ++t)
                        draw(ahead[t]);
                    for (int trial = 0; trial < kRandomTrials && best > 0; ++trial) {
                        const Coordinates q = ahead[trial % kTrialAhead];
                        if (trial + kTrialAhead < kRandomTrials)
                            draw(ahead[trial % kTrialAhead]);
                        quint32 c;
                        if (cost(q, best, c)) {
                            best = c;
                            bestAt = q;
                        }
                    }
                }
                if (bestAt.x >= 0 && (bestAt.x != locations[pi].x || bestAt.y != locations[pi].y)) {
                    ++changed;
                    cells[pi] = pixel(bestAt.x, bestAt.y);
                    locations[pi] = bestAt;
                }
                known[pi] = 1;
            }
            if (double(changed) / double(all) < 0.1)
                break;
        }
        for (const Coordinates &t : targets)
            reinterpret_cast<QRgb *>(result.scanLine(t.y))[t.x] = cells[indexOf(t)];
    } catch (const std::bad_alloc &) {
        result = source.copy();
    }
}

// --- local binary patterns -------------------------------------------------------

namespace {

// The pattern of the window of (x, y) (rows y - r .. y + r - 1, columns x - r ..
// x + r - 1, its m-th pixel in row order adding 2^m when brighter than (x, y)),
// summed in double from m = 0 up: past 53 bits the low ones round away, and a bit
// from 2^1024 on makes it infinite.
double lbpValue(const uchar *grey, int width, int x, int y, int r)
{
    const uchar centre = grey[qint64(y) * width + x];
    double value = 0;
    double bit = 1;
    for (int j = y - r; j < y + r; ++j) {
        const uchar *row = grey + qint64(j) * width;
        for (int i = x - r; i < x + r; ++i, bit *= 2) {
            if (row[i] > centre)
                value += bit;
        }
    }
    return value;
}

} // namespace

void LBP(const QImage &image, unsigned char *grey, unsigned char *codes, int radius)
{
    const int w = image.width(), h = image.height();
    if (!grey || !codes || w < 1 || h < 1)
        return;
    std::fill(codes, codes + qint64(w) * h, uchar(0));
    const int r = radius;
    // No window fits: every pattern is 0, and so is every code.
    if (r < 1 || w <= 2 * r + 1 || h <= 2 * r + 1)
        return;
    double largest = 0;
    for (int y = r + 1; y < h - r; ++y)
        for (int x = r + 1; x < w - r; ++x)
            largest = std::max(largest, lbpValue(grey, w, x, y, r));
    if (largest == 0)
        return;
    for (int y = r + 1; y < h - r; ++y)
        for (int x = r + 1; x < w - r; ++x) {
            // An infinite pattern over an infinite largest is no number: it is as
            // large as the largest, and takes the top code.
            const double code = lbpValue(grey, w, x, y, r) / largest * 255;
            codes[qint64(y) * w + x] = std::isnan(code) ? uchar(255) : uchar(code);
        }
}

BrushInpaintLBPEngine::BrushInpaintLBPEngine() = default;

BrushInpaintLBPEngine::~BrushInpaintLBPEngine() = default;

void BrushInpaintLBPEngine::run(const QImage &source, QImage &result, unsigned char *mask, int radius)
{
    if (source.isNull() || source.depth() != 32 || !mask)
        return;
    if (result.size() != source.size() || result.depth() != 32)
        result = source.copy();
    const int w = source.width(), h = source.height();
    try {
        std::vector<uchar> grey(size_t(w) * size_t(h)), codes(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            for (int x = 0; x < w; ++x)
                grey[size_t(y) * size_t(w) + size_t(x)] = uchar(
                    std::floor(0.2989 * qRed(row[x]) + 0.587 * qGreen(row[x]) + 0.114 * qBlue(row[x]) + 0.5));
        }
        LBP(source, grey.data(), codes.data(), radius);

        // The fill: fast marching over the masked pixels' bounding box.
        QImage holes(source.size(), QImage::Format_Alpha8);
        if (holes.isNull())
            return;
        QRect box;
        for (int y = 0; y < h; ++y) {
            const uchar *m = mask + qint64(y) * w;
            std::memcpy(holes.scanLine(y), m, size_t(w));
            for (int x = 0; x < w; ++x)
                if (m[x])
                    box |= QRect(x, y, 1, 1);
        }
        if (box.isEmpty())
            return;
        QImage filled = source.copy();
        BrushInpaintFMMEngine().run(source, filled, &holes, box, 0);
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const uchar *m = mask + qint64(y) * w;
            const QRgb *from = reinterpret_cast<const QRgb *>(filled.constScanLine(y));
            QRgb *to = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = box.left(); x <= box.right(); ++x)
                if (m[x])
                    to[x] = from[x];
        }
    } catch (const std::bad_alloc &) {
        // Nothing written: result keeps what it held.
    }
}
