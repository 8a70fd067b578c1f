#include "FilterCutoutFloodfillWorker.h"

#include "BrushMaskSoftening.h"
#include "ColorUtil.h"
#include "FilterColorReplacementWorker.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ProgressUtil.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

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

    const int W = source.width();
    const int H = source.height();
    QImage result;
    if (contiguous) {
        // Each pixel is tested as the fill reaches it (a region is mostly a small part
        // of the photo), on the calling thread.
        float L, a, b;
        ColorUtil::RgbToLab(int((color >> 16) & 255), int((color >> 8) & 255), int(color & 255), L, a, b);
        mFillColour[0] = L;
        mFillColour[1] = a;
        mFillColour[2] = b;
        mFillDistance = ColorUtil::colorDistanceOfType(type);
        progress.remove("distance", true);
        QVariantMap fill = parameters;
        fill.insert(QStringLiteral("mask"), mask);
        fill.insert(QStringLiteral("tolerance"), tolerance);
        fill.insert(QStringLiteral("feathering"), feathering);
        if (initStack(W, H))
            result = floodFillScanlineStack(source, fill);
        else
            result = mask;
        releaseStack();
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

} // namespace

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
    const FloodTest test{mLabTable,
                         mFillColour[0],
                         mFillColour[1],
                         mFillColour[2],
                         mFillDistance,
                         mFillDistance == ColorUtil::colorDistanceOfType(1),
                         limits.upper,
                         limits.upper * limits.upper,
                         state};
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
