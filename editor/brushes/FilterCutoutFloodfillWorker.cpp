#include "FilterCutoutFloodfillWorker.h"

#include "BrushMaskSoftening.h"
#include "CoParallel.h"
#include "ColorUtil.h"
#include "FilterColorReplacementWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

LV_FILTER_WORKER(FilterCutoutFloodfillWorker);

namespace {

const QString kFloodLabStage = QStringLiteral("lab");
// The cache answers only a stage stored with parameters: one fixed key, so that
// the table serves every run on a source of its size until reset().
const QVariantMap kFloodLabKey{{QStringLiteral("table"), QStringLiteral("lab")}};

// The largest tolerance and feathering the distance kernels take.
constexpr int kMaxFloodTolerance = 1500;
constexpr int kMaxFloodFeathering = 100;

// The state byte of a pixel in the fill: its step (0 untouched, 1 queued, 2
// filled), whether it has been tested, and whether it is in tolerance.
constexpr uchar kStep = 3;
constexpr uchar kKnown = 4;
constexpr uchar kInside = 8;

struct FloodFree
{
    void operator()(void *p) const { std::free(p); }
};

// A moment's wait in a loop that polls another thread's work.
inline void floodPause()
{
#if defined(__x86_64__)
    _mm_pause();
#endif
}

} // namespace

FilterCutoutFloodfillWorker::Thresholds::Thresholds(int tolerance, int feathering)
{
    const double f = qBound(0, tolerance, kMaxFloodTolerance) * 0.33;
    const double g = qBound(0, feathering, kMaxFloodFeathering) * (0.2 * f) / 100;
    upper = f + g;
    lower = f - g;
    band = upper - lower;
}

FilterCutoutFloodfillWorker::~FilterCutoutFloodfillWorker()
{
    releaseStack();
}

void FilterCutoutFloodfillWorker::reset(const QVariant &)
{
    mCache.clear();
    mLab = QImage();
    mLabTable = nullptr;
}

int FilterCutoutFloodfillWorker::maskBlurRadius(const QSize &size)
{
    const int m = qMin(size.width(), size.height());
    if (m <= 500)
        return 1;
    if (m <= 750)
        return 2;
    if (m <= 1000)
        return 3;
    return 4;
}

const uchar *FilterCutoutFloodfillWorker::maskBlurLut()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uchar(i < 128 ? 0 : 2 * i - 255);
        return t;
    }();
    return table.data();
}

// ---- stack ----

int *FilterCutoutFloodfillWorker::initStack(int width, int height)
{
    releaseStack();
    const qint64 entries = qint64(qMax(width, 0)) * qMax(height, 0) + 1;
    if (width < 1 || height < 1 || entries > std::numeric_limits<int>::max())
        return nullptr;
    // From the workers' image pool, a row more than the pixels: its buffers are
    // mapped already, and only what the fill pushes is touched.
    mStackImage = ImageUtil::newImage(QSize(width, height + 1), QImage::Format_ARGB32);
    if (mStackImage.isNull())
        return nullptr;
    mStack = reinterpret_cast<int *>(mStackImage.bits());
    mStackCapacity = int(entries);
    mStackWidth = width;
    mStackHeight = height;
    mStackTop = 0;
    return mStack;
}

bool FilterCutoutFloodfillWorker::push(int a, int b)
{
    if (!mStack || mStackTop >= mStackCapacity)
        return false;
    mStack[mStackTop++] = a * mStackHeight + b;
    return true;
}

bool FilterCutoutFloodfillWorker::pop(int &a, int &b)
{
    if (mStackTop < 1)
        return false;
    const int entry = mStack[--mStackTop];
    a = entry / mStackHeight;
    b = entry % mStackHeight;
    return true;
}

void FilterCutoutFloodfillWorker::releaseStack()
{
    mStackImage = QImage();
    mStack = nullptr;
    mStackTop = 0;
    mStackCapacity = 0;
}

// ---- tables ----

bool FilterCutoutFloodfillWorker::_labTable(const QImage &source, bool noThread, int progressStart, int progressEnd)
{
    const QSize tableSize(source.width(), 3 * source.height());
    QImage table = mCache.get(kFloodLabStage, kFloodLabKey, tableSize);
    if (!table.isNull()) {
        mLab = table;
        mLabTable = reinterpret_cast<const float *>(mLab.constBits());
        return true;
    }
    // Without a controller the kernel would not run: the table is made here.
    if (noThread || !controller()) {
        table = ImageUtil::newImage(tableSize, QImage::Format_ARGB32);
        if (table.isNull())
            return false;
        auto *lab = reinterpret_cast<float *>(table.bits());
        for (int y = 0; y < source.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x, lab += 3)
                ColorUtil::RgbToLab(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), lab[0], lab[1], lab[2]);
        }
    } else {
        table = FilterColorReplacementWorker::makeLabTable(*this, source, progressStart, progressEnd);
        // A cancelled run leaves the table part made: it is not kept.
        if (table.isNull() || isAborted())
            return false;
    }
    mCache.add(kFloodLabStage, 0, kFloodLabKey, table, tableSize);
    mLab = table;
    mLabTable = reinterpret_cast<const float *>(mLab.constBits());
    return true;
}

// ---- the fill ----

QImage FilterCutoutFloodfillWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                 int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage mask = BrushMaskSoftening::boundedMask(parameters.value(QStringLiteral("mask")), source.size());
    if (source.isNull() || mask.isNull())
        return QImage();
    const bool contiguous = parameters.value(QStringLiteral("contiguous")).toBool();
    if (contiguous && !source.rect().contains(parameters.value(QStringLiteral("point")).toPoint()))
        return mask;
    const uint color = parameters.value(QStringLiteral("color")).toUInt();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const bool noThread = parameters.value(QStringLiteral("noThread")).toBool();
    const int tolerance = qBound(0, parameters.value(QStringLiteral("tolerance")).toInt(), kMaxFloodTolerance);
    const int feathering = qBound(0, parameters.value(QStringLiteral("feathering")).toInt(), kMaxFloodFeathering);

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    progress.add({{"lab", 288}, {"distance", 39}, {"fill", 25}, {"cut", 28}, {"blur", 50}});
    if (contiguous) {
        progress.remove("cut", false);
    } else {
        progress.remove("distance", false);
        progress.remove("fill", false);
    }
    progress.analyze();
    const bool cached = !mCache.get(kFloodLabStage, kFloodLabKey, QSize(source.width(), 3 * source.height())).isNull();
    if (cached)
        progress.remove("lab", true);
    const auto labRange = progress.range("lab");
    if (!_labTable(source, noThread, int(labRange.first), int(labRange.second)))
        return mask;

    QImage result;
    if (contiguous) {
        // Each pixel is tested against the fill colour in bands of rows, from the
        // kept table, without a table of differences.
        float L, a, b;
        ColorUtil::RgbToLab(int((color >> 16) & 255), int((color >> 8) & 255), int(color & 255), L, a, b);
        mFillColour[0] = L;
        mFillColour[1] = a;
        mFillColour[2] = b;
        mFillDistance = ColorUtil::colorDistanceOfType(type);
        progress.remove("distance", true);
        result = _fillContiguous(source, mask, parameters.value(QStringLiteral("point")).toPoint(),
                                 Thresholds(tolerance, feathering));
        if (result.isNull())
            result = mask;
    } else {
        result = ImageUtil::newTransparentImage(source.size(), QImage::Format_Alpha8);
        if (result.isNull() || !controller())
            return mask;
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ChromakeyDistanceCut");
        QImage none;
        req.setImages(source, none);
        const auto range = progress.range("cut");
        runThreadWorkerY(&req,
                         {{QStringLiteral("type"), type},
                          {QStringLiteral("mask"), bandAddress(&mask)},
                          {QStringLiteral("dstMask"), bandAddress(&result)},
                          {QStringLiteral("tolerance"), tolerance},
                          {QStringLiteral("feathering"), feathering},
                          {QStringLiteral("color"), color},
                          {QStringLiteral("labTable"), bandAddress(mLabTable)}},
                         true, int(range.first), int(range.second));
    }

    if (auto *soft = static_cast<QImage *>(parameters.value(QStringLiteral("maskBlurPtr")).value<void *>())) {
        const auto range = progress.range("blur");
        *soft = BrushMaskSoftening::soften(*this, result, maskBlurRadius(source.size()), maskBlurLut(),
                                           int(range.first), int(range.second));
    }
    return result;
}

namespace {

// The test of one pixel against the fill colour: whether it lies within the
// tolerance, worked out once and kept in its state byte, and its difference.
struct FloodTest
{
    const float *lab;
    float L, a, b;
    ColorUtil::LabDistance metric;
    bool cie76;
    double upper;
    double upperSquared;
    uchar *state;

    float difference(qint64 index) const
    {
        const float *t = lab + 3 * index;
        if (cie76) {
            // ColorUtil::colorDistanceCie1976, inline.
            const double dL = double(L) - t[0];
            const double da = double(a) - t[1];
            const double db = double(b) - t[2];
            return float(std::sqrt(dL * dL + da * da + db * db));
        }
        return float(std::abs(metric(L, a, b, t[0], t[1], t[2])));
    }
    bool within(qint64 index) const
    {
        if (cie76) {
            // The squared CIE76 difference against the squared threshold: no root.
            const float *t = lab + 3 * index;
            const double dL = double(L) - t[0];
            const double da = double(a) - t[1];
            const double db = double(b) - t[2];
            return dL * dL + da * da + db * db < upperSquared;
        }
        return double(difference(index)) < upper;
    }
    bool inside(qint64 index, uchar maskByte) const
    {
        if (maskByte == 0)
            return false;
        uchar &s = state[index];
        if (!(s & kKnown))
            s |= uchar(kKnown | (within(index) ? kInside : 0));
        return s & kInside;
    }
};

// The test of the fill colour (L*a*b*) against the table lab with the metric and
// thresholds of a run; state receives the bytes of the scan-line fill.
FloodTest floodTestOf(const float *lab, const float *colour, ColorUtil::LabDistance metric,
                      const FilterCutoutFloodfillWorker::Thresholds &limits, uchar *state)
{
    return FloodTest{lab,
                     colour[0],
                     colour[1],
                     colour[2],
                     metric,
                     metric == ColorUtil::colorDistanceOfType(1),
                     limits.upper,
                     limits.upper * limits.upper,
                     state};
}

} // namespace

namespace {

// The tests of one band by colour. The Lab table is the conversion of each
// pixel's red, green and blue, so pixels of one colour share their test: each
// colour is tested once from the table, and the band reads 4-byte pixels where
// the table holds 12 bytes a pixel. A direct-mapped set of slots, each
// (rgb << 8) | kSlotKnown | verdict; a colour that loses its slot is tested again.
class FloodVerdicts
{
public:
    FloodVerdicts() : mSlots(size_t(1) << kSlotBits, 0) {}

    bool within(const FloodTest &test, QRgb pixel, qint64 index)
    {
        const uint32_t rgb = pixel & 0xffffffu;
        uint32_t &slot = mSlots[size_t((rgb * 2654435761u) >> (32 - kSlotBits))];
        if ((slot >> 8) == rgb && (slot & kSlotKnown))
            return slot & 1;
        const bool in = test.within(index);
        slot = (rgb << 8) | kSlotKnown | (in ? 1u : 0u);
        return in;
    }

private:
    // 256 KB of slots: a band's slots stay in its core's second-level cache.
    static constexpr int kSlotBits = 16;
    static constexpr uint32_t kSlotKnown = 2;
    std::vector<uint32_t> mSlots;
};

// A run of pixels in tolerance in one row, columns x0 .. x1.
struct FloodSpan
{
    int x0;
    int x1;
};

// The root of span i, halving its path; every link points to a smaller index,
// and still does after.
int floodRoot(std::vector<int> &parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// Joins the sets of spans a and b, the larger root linked to the smaller.
void floodJoin(std::vector<int> &parent, int a, int b)
{
    a = floodRoot(parent, a);
    b = floodRoot(parent, b);
    if (a < b)
        parent[size_t(b)] = a;
    else if (b < a)
        parent[size_t(a)] = b;
}

// Joins the overlapping spans of two neighbouring rows (four-connected pixels):
// up's count spans, of indices upIndex on in parent, and down's.
void floodJoinRows(std::vector<int> &parent, const FloodSpan *up, int upCount, int upIndex, const FloodSpan *down,
                   int downCount, int downIndex)
{
    int i = 0;
    int j = 0;
    while (i < upCount && j < downCount) {
        const FloodSpan &a = up[i];
        const FloodSpan &b = down[j];
        if (a.x0 <= b.x1 && b.x0 <= a.x1)
            floodJoin(parent, upIndex + i, downIndex + j);
        if (a.x1 < b.x1)
            ++i;
        else
            ++j;
    }
}

// The spans of a band of rows: each row's first span at rowFirst[row - top], one
// entry more for the end.
struct FloodBand
{
    int top = 0;
    int bottom = 0; // one past the last row
    std::vector<FloodSpan> spans;
    std::vector<int> rowFirst;
    int offset = 0; // of its first span among all bands'
    // The spans of row y (inside the band) and their count.
    const FloodSpan *row(int y) const { return spans.data() + rowFirst[size_t(y - top)]; }
    int count(int y) const { return rowFirst[size_t(y - top + 1)] - rowFirst[size_t(y - top)]; }
    int first(int y) const { return rowFirst[size_t(y - top)]; }
};

} // namespace

namespace {

// The contiguous fill without a ramp from the seed outwards, one span at a time,
// as long as the region stays within budget pixels: out's rows are the mask's,
// and a taken pixel is 0 in out where the mask is not, so out alone tells what
// may still be taken. The rows are dealt to the threads in blocks, round robin;
// each thread fills the spans of its own rows and copies their mask rows as it
// first reaches them, and between spans when it has none. A span next to another
// thread's row sends that thread a probe, the columns of its own row to look at
// for runs to take, so every row is read and written by its owner alone. The
// fill ends when no thread has a span to fill or a probe coming. Answers false
// when the region outgrows the budget; out then holds a part of the fill and must
// be made again.
bool floodFromSeed(const FloodTest &test, const QImage &source, const uchar *inBits, qsizetype inStride,
                   uchar *outBits, qsizetype outStride, const QPoint &seed, qint64 budget, int threads)
{
    const int W = source.width();
    const int H = source.height();
    const uchar *srcBits = source.constBits();
    const qsizetype srcStride = source.bytesPerLine();
    const int owners = qBound(1, threads, qMax(1, H / 32));
    // Blocks of a quarter of a thread's share of the rows, at least 32.
    const int blockRows = qMax(32, (H + 4 * owners - 1) / (4 * owners));
    auto ownerOf = [&](int y) { return (y / blockRows) % owners; };

    // Columns x0 .. x1 of row y: for a span, known to be in it, and whether it may
    // go on right of x1; for a probe, the columns to look at.
    struct Run
    {
        int y, x0, x1;
        bool open;
    };
    struct Inbox
    {
        std::mutex lock;
        std::vector<Run> probes;
        std::atomic<int> count{0};
    };
    std::vector<Inbox> inboxes(static_cast<size_t>(owners));
    // The threads with spans to fill plus the probes sent and not yet taken.
    std::atomic<int> active{1};
    std::atomic<qint64> filledAll{0};
    std::atomic<bool> outgrown{false};
    // Rows of out copied from the mask; each written by its owner alone.
    std::vector<uchar> copied(static_cast<size_t>(H), 0);

    CoParallel::inBands(owners, owners, [&](int me, int) {
        FloodVerdicts verdicts;
        std::vector<Run> spans;
        std::vector<Run> taken;
        bool busy = me == ownerOf(seed.y());
        qint64 filled = 0;
        // The next of this thread's rows to copy while it waits.
        int nextCopy = 0;
        // Checks of an empty inbox in a row: after a few, the core is given up
        // between checks.
        int waits = 0;
        auto row = [&](int y) {
            uchar *o = outBits + y * outStride;
            if (!copied[size_t(y)]) {
                std::memcpy(o, inBits + y * inStride, size_t(W));
                copied[size_t(y)] = 1;
            }
            return o;
        };
        auto accepts = [&](const uchar *o, const QRgb *pixels, qint64 start, int x) {
            return o[x] != 0 && verdicts.within(test, pixels[x], start + x);
        };
        // One span for every run of pixels to take in row y, columns x0 .. x1.
        auto look = [&](int y, int x0, int x1) {
            const uchar *o = row(y);
            const QRgb *pixels = reinterpret_cast<const QRgb *>(srcBits + y * srcStride);
            const qint64 start = qint64(y) * W;
            int x = x0;
            while (x <= x1) {
                while (x <= x1 && !accepts(o, pixels, start, x))
                    ++x;
                if (x > x1)
                    break;
                const int first = x;
                while (x <= x1 && accepts(o, pixels, start, x))
                    ++x;
                spans.push_back(Run{y, first, x - 1, x > x1});
            }
        };
        if (busy) {
            // The seed's run, or, with the seed itself not in tolerance, the run
            // that begins just right of it.
            const uchar *o = row(seed.y());
            const QRgb *pixels = reinterpret_cast<const QRgb *>(srcBits + seed.y() * srcStride);
            const qint64 start = qint64(seed.y()) * W;
            if (accepts(o, pixels, start, seed.x()))
                spans.push_back(Run{seed.y(), seed.x(), seed.x(), true});
            else if (seed.x() + 1 < W && accepts(o, pixels, start, seed.x() + 1))
                spans.push_back(Run{seed.y(), seed.x() + 1, seed.x() + 1, true});
        }
        for (;;) {
            if (outgrown.load(std::memory_order_relaxed))
                return;
            Inbox &inbox = inboxes[size_t(me)];
            if (inbox.count.load(std::memory_order_acquire) > 0) {
                {
                    std::lock_guard<std::mutex> hold(inbox.lock);
                    taken.swap(inbox.probes);
                waits = 0;
                    inbox.count.store(0, std::memory_order_relaxed);
                }
                // Busy before the probes stop counting, so that active never
                // passes through 0 while work is left.
                active.fetch_add((busy ? 0 : 1) - int(taken.size()), std::memory_order_acq_rel);
                busy = true;
                for (const Run &p : taken)
                    look(p.y, p.x0, p.x1);
                taken.clear();
            }
            // A batch of spans between looks at the inbox.
            for (int n = 0; n < 64 && !spans.empty(); ++n) {
                const Run s = spans.back();
                spans.pop_back();
                uchar *o = row(s.y);
                // A run reached from two sides is filled whole by the first.
                if (o[s.x0] == 0)
                    continue;
                const QRgb *pixels = reinterpret_cast<const QRgb *>(srcBits + s.y * srcStride);
                const qint64 start = qint64(s.y) * W;
                int x0 = s.x0;
                int x1 = s.x1;
                while (x0 > 0 && accepts(o, pixels, start, x0 - 1))
                    --x0;
                if (s.open)
                    while (x1 + 1 < W && accepts(o, pixels, start, x1 + 1))
                        ++x1;
                std::memset(o + x0, 0, size_t(x1 - x0 + 1));
                filled += x1 - x0 + 1;
                if (filled >= 4096) {
                    if (filledAll.fetch_add(filled, std::memory_order_relaxed) + filled > budget)
                        outgrown.store(true, std::memory_order_relaxed);
                    filled = 0;
                }
                for (const int ny : {s.y - 1, s.y + 1}) {
                    if (ny < 0 || ny >= H)
                        continue;
                    const int owner = ownerOf(ny);
                    if (owner == me) {
                        look(ny, x0, x1);
                        continue;
                    }
                    active.fetch_add(1, std::memory_order_acq_rel);
                    Inbox &theirs = inboxes[size_t(owner)];
                    std::lock_guard<std::mutex> hold(theirs.lock);
                    theirs.probes.push_back(Run{ny, x0, x1, false});
                    theirs.count.store(int(theirs.probes.size()), std::memory_order_release);
                }
            }
            if (!spans.empty())
                continue;
            if (inbox.count.load(std::memory_order_acquire) > 0)
                continue;
            if (busy) {
                busy = false;
                waits = 0;
                active.fetch_sub(1, std::memory_order_acq_rel);
            }
            if (active.load(std::memory_order_acquire) == 0)
                break;
            // Waiting: one of its rows copied, or the core given up a moment.
            while (nextCopy < H && (ownerOf(nextCopy) != me || copied[size_t(nextCopy)]))
                ++nextCopy;
            if (nextCopy < H) {
                row(nextCopy);
            } else if (++waits < 256) {
                for (int spin = 0; spin < 32; ++spin)
                    floodPause();
            } else {
                std::this_thread::yield();
            }
        }
        if (filledAll.fetch_add(filled, std::memory_order_relaxed) + filled > budget)
            outgrown.store(true, std::memory_order_relaxed);
        // The rest of its rows.
        for (int y = 0; y < H; ++y)
            if (ownerOf(y) == me)
                row(y);
    });
    return !outgrown.load();
}

} // namespace

QImage FilterCutoutFloodfillWorker::_fillContiguous(const QImage &source, const QImage &input, const QPoint &seed,
                                                    const Thresholds &limits)
{
    const int W = source.width();
    const int H = source.height();
    // From the workers' image pool: its buffers are mapped already.
    QImage result = ImageUtil::newImage(input.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    const FloodTest test = floodTestOf(mLabTable, mFillColour, mFillDistance, limits, nullptr);
    const uchar *inBits = input.constBits();
    const qsizetype inStride = input.bytesPerLine();
    uchar *outBits = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const size_t rowBytes = size_t(W);

    // Bands of at least a quarter megapixel, side by side: each copies its rows of
    // the mask, finds their runs of pixels in tolerance and joins the runs that
    // touch between its rows.
    const qint64 pixels = qint64(W) * H;
    const int bandCount = int(qBound<qint64>(1, pixels >> 18, qMin(threadCount(), H)));

    // A region of a small part of the picture is filled from the seed alone, at a
    // cost of its own size, where the bands test every pixel: a pixel costs the
    // fill about twice what it costs a band. One that outgrows a quarter of a
    // band's pixels goes to the bands.
    if (limits.band <= 0
        && floodFromSeed(test, source, inBits, inStride, outBits, outStride, seed, pixels / (4 * bandCount),
                         bandCount))
        return result;
    std::vector<FloodBand> bands(static_cast<size_t>(bandCount));
    std::vector<std::vector<int>> parents(static_cast<size_t>(bandCount));
    CoParallel::inBands(bandCount, bandCount, [&](int first, int end) {
        FloodVerdicts verdicts;
        for (int b = first; b < end; ++b) {
            FloodBand &band = bands[size_t(b)];
            band.top = int(qint64(H) * b / bandCount);
            band.bottom = int(qint64(H) * (b + 1) / bandCount);
            band.rowFirst.reserve(size_t(band.bottom - band.top + 1));
            for (int y = band.top; y < band.bottom; ++y) {
                const uchar *m = inBits + y * inStride;
                const QRgb *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
                std::memcpy(outBits + y * outStride, m, rowBytes);
                band.rowFirst.push_back(int(band.spans.size()));
                const qint64 rowStart = qint64(y) * W;
                // In tolerance and not taken already.
                auto accepts = [&](int x) { return m[x] != 0 && verdicts.within(test, pixels[x], rowStart + x); };
                int x = 0;
                while (x < W) {
                    while (x < W && !accepts(x))
                        ++x;
                    if (x == W)
                        break;
                    const int x0 = x;
                    while (x < W && accepts(x))
                        ++x;
                    band.spans.push_back(FloodSpan{x0, x - 1});
                }
            }
            band.rowFirst.push_back(int(band.spans.size()));
            std::vector<int> &parent = parents[size_t(b)];
            parent.resize(band.spans.size());
            for (size_t i = 0; i < parent.size(); ++i)
                parent[i] = int(i);
            for (int y = band.top + 1; y < band.bottom; ++y)
                floodJoinRows(parent, band.row(y - 1), band.count(y - 1), band.first(y - 1), band.row(y),
                              band.count(y), band.first(y));
        }
    });

    // One index for the spans of all bands, band after band; the bands'
    // boundaries joined.
    int total = 0;
    for (FloodBand &band : bands) {
        band.offset = total;
        total += int(band.spans.size());
    }
    std::vector<int> parent;
    parent.reserve(size_t(total));
    for (size_t b = 0; b < bands.size(); ++b) {
        for (int p : parents[b])
            parent.push_back(p + bands[b].offset);
        std::vector<int>().swap(parents[b]);
    }
    for (size_t b = 1; b < bands.size(); ++b) {
        const FloodBand &up = bands[b - 1];
        const FloodBand &down = bands[b];
        const int y = down.top;
        floodJoinRows(parent, up.row(y - 1), up.count(y - 1), up.offset + up.first(y - 1), down.row(y), down.count(y),
                      down.offset + down.first(y));
    }

    // The run the fill starts from: the seed's, or, with the seed itself not in
    // tolerance, the run that begins just right of it.
    const FloodBand *seedBand = nullptr;
    for (const FloodBand &band : bands)
        if (seed.y() >= band.top && seed.y() < band.bottom)
            seedBand = &band;
    int start = -1;
    if (seedBand) {
        const FloodSpan *row = seedBand->row(seed.y());
        for (int i = 0; i < seedBand->count(seed.y()) && start < 0; ++i) {
            if ((row[i].x0 <= seed.x() && seed.x() <= row[i].x1) || row[i].x0 == seed.x() + 1)
                start = seedBand->offset + seedBand->first(seed.y()) + i;
        }
    }
    if (start < 0)
        return result;
    // Every link points to a smaller index: in index order each span's parent
    // already holds its root.
    for (int i = 0; i < total; ++i)
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    const int root = parent[size_t(start)];

    // The region's runs written, band by band; without a ramp every pixel in
    // tolerance is taken whole.
    const bool ramp = limits.band > 0;
    // A thread for every few megabytes written (a ramp reads the table too): a
    // thread costs about what a core does with half a megabyte.
    qint64 regionBytes = 0;
    for (const FloodBand &band : bands)
        for (size_t i = 0; i < band.spans.size(); ++i)
            if (parent[size_t(band.offset) + i] == root)
                regionBytes += (band.spans[i].x1 - band.spans[i].x0 + 1) * (ramp ? 16 : 1);
    const int writers = int(qBound<qint64>(1, regionBytes >> 22, bandCount));
    CoParallel::inBands(bandCount, writers, [&](int first, int end) {
        for (int b = first; b < end; ++b) {
            const FloodBand &band = bands[size_t(b)];
            for (int y = band.top; y < band.bottom; ++y) {
                const uchar *m = inBits + y * inStride;
                uchar *out = outBits + y * outStride;
                const qint64 rowStart = qint64(y) * W;
                const FloodSpan *row = band.row(y);
                for (int i = 0; i < band.count(y); ++i) {
                    if (parent[size_t(band.offset + band.first(y) + i)] != root)
                        continue;
                    const FloodSpan &s = row[i];
                    if (!ramp) {
                        std::memset(out + s.x0, 0, size_t(s.x1 - s.x0 + 1));
                        continue;
                    }
                    for (int x = s.x0; x <= s.x1; ++x)
                        out[x] = uchar(qMin(int(m[x]), limits.keep(test.difference(rowStart + x))));
                }
            }
        }
    });
    return result;
}

QImage FilterCutoutFloodfillWorker::floodFillScanlineStack(const QImage &source, const QVariantMap &parameters)
{
    const int W = source.width();
    const int H = source.height();
    const QImage input = BrushMaskSoftening::boundedMask(parameters.value(QStringLiteral("mask")), source.size());
    // From the workers' image pool: its buffers are mapped already.
    QImage result = ImageUtil::newImage(input.size(), QImage::Format_Alpha8);
    if (!result.isNull() && result.bytesPerLine() == input.bytesPerLine())
        std::memcpy(result.bits(), input.constBits(), size_t(input.sizeInBytes()));
    else
        result = input.copy();
    const QPoint seed = parameters.value(QStringLiteral("point")).toPoint();
    if (result.isNull() || !mLabTable || !mFillDistance || !mStack || mStackWidth != W || mStackHeight != H
        || !source.rect().contains(seed))
        return result;
    const Thresholds limits(parameters.value(QStringLiteral("tolerance")).toInt(),
                            parameters.value(QStringLiteral("feathering")).toInt());
    QImage stateImage = ImageUtil::newImage(source.size(), QImage::Format_Alpha8);
    if (stateImage.isNull() || stateImage.bytesPerLine() != W)
        stateImage = QImage();
    std::unique_ptr<uchar, FloodFree> stateBuffer(
        stateImage.isNull() ? static_cast<uchar *>(ImageUtil::newZeroedBuffer(size_t(W) * size_t(H), 1)) : nullptr);
    if (stateImage.isNull() && !stateBuffer)
        return result;
    if (!stateImage.isNull())
        std::memset(stateImage.bits(), 0, size_t(stateImage.sizeInBytes()));
    // One byte a pixel, rows without padding.
    uchar *state = stateImage.isNull() ? stateBuffer.get() : stateImage.bits();
    const FloodTest test = floodTestOf(mLabTable, mFillColour, mFillDistance, limits, state);
    // Without a ramp every pixel in tolerance is taken whole.
    const bool ramp = limits.band > 0;
    const uchar *inBits = input.constBits();
    const qsizetype inStride = input.bytesPerLine();
    uchar *outBits = result.bits();
    const qsizetype outStride = result.bytesPerLine();

    emptyStack();
    push(seed.x(), seed.y());
    int x = 0, y = 0;
    while (pop(x, y)) {
        const qint64 rowStart = qint64(y) * W;
        const uchar *m = inBits + y * inStride;
        uchar *out = outBits + y * outStride;
        while (x >= 0 && test.inside(rowStart + x, m[x]))
            --x;
        ++x;
        bool spanAbove = false;
        bool spanBelow = false;
        const uchar *mAbove = y > 0 ? m - inStride : nullptr;
        const uchar *mBelow = y < H - 1 ? m + inStride : nullptr;
        for (; x < W; ++x) {
            const qint64 index = rowStart + x;
            if ((state[index] & kStep) == 2 || !test.inside(index, m[x]))
                break;
            out[x] = ramp ? uchar(qMin(int(m[x]), limits.keep(test.difference(index)))) : 0;
            state[index] = uchar((state[index] & ~kStep) | 2);
            // The pixels above and below, each with its own span flag: one seed per
            // run of pixels in tolerance; a full stack ends the fill.
            for (int side = 0; side < 2; ++side) {
                const uchar *nm = side == 0 ? mAbove : mBelow;
                if (!nm)
                    continue;
                bool &span = side == 0 ? spanAbove : spanBelow;
                const qint64 n = index + (side == 0 ? -qint64(W) : qint64(W));
                const bool in = test.inside(n, nm[x]);
                if (in && !span) {
                    span = true;
                    if ((state[n] & kStep) == 0) {
                        state[n] |= 1;
                        if (!push(x, y + (side == 0 ? -1 : 1)))
                            return result;
                    }
                } else if (span && (state[n] & kStep) == 0 && !in) {
                    span = false;
                }
            }
        }
    }
    return result;
}
