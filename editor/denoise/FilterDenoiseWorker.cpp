/*
 * Runs one of ten denoise methods on an image, chosen by the "type" parameter or else by the type
 * given at construction. processImage prepares the source and bounds the strength, then hands both
 * to the method, which turns the strength into radii or sigmas. Most of the methods allocate a
 * result, put parameters and buffer addresses into a band map and let a named kernel run over rows
 * or columns. The addresses are plain pointers, so the buffers must outlive each run. A null image
 * comes back when memory cannot be had and, in the methods with several stages that check for it,
 * on an abort.
 */
#include "FilterDenoiseWorker.h"

#include "CoParallel.h"
#include "FilterDenoiseFastLBFEngine.h"
#include "FilterDenoiseNLMEngine.h"
#include "FilterShiftableBF.h"
#include "FilterWeightedMedianEngine.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "kernelDenoiseYCC.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// These keys serve both the caller's parameters and the band maps handed to the kernels, so
// renaming one changes both sides.
const QString kDenoiseType = QStringLiteral("type");
const QString kDenoiseAmount = QStringLiteral("amount");
const QString kDenoiseRadius = QStringLiteral("radius");

// The zeroed blocks are released with free, not delete[], so a Buffer may only hold memory from
// the C allocator.
struct FreeBuffer
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Buffer = std::unique_ptr<T[], FreeBuffer>;

// count zeroed elements, null when the memory cannot be had.
template <typename T>
Buffer<T> zeroed(size_t count)
{
    // An empty request still asks for one element, so that a null Buffer can be read as a failed
    // allocation and nothing else.
    return Buffer<T>(static_cast<T *>(ImageUtil::newZeroedBuffer(count ? count : 1, sizeof(T))));
}

QImage newResult(const QSize &size)
{
    // In the premultiplied format no colour byte may exceed its pixel's alpha. Filtering a channel
    // without regard to alpha can break that, so the methods cap the colours before they return.
    return ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
}

// Every colour byte held to its pixel's alpha (opaque pixels are left as they are).
void limitToAlpha(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // No byte can exceed 255, so opaque pixels need no work. With alpha 100, a red of 120
            // becomes 100 while a green of 80 stays.
            if (a == 255)
                continue;
            const uint32_t r = qMin((p >> 16) & 0xff, a), g = qMin((p >> 8) & 0xff, a), b = qMin(p & 0xff, a);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

double amountOf(const QVariantMap &parameters)
{
    // A missing key gives an invalid variant, which converts to 0.
    return parameters.value(kDenoiseAmount).toDouble();
}

} // namespace

FilterDenoiseWorker::FilterDenoiseWorker(DENOISE_TYPE type)
    : mType(type)
{
    // The histogram median uses its amount directly as a radius, so its levels are small pixel
    // counts. The other types get strengths in steps of 15: 10, 25, 40, 55, 70, 85 and 100.
    static const int kMedianLevels[7] = {1, 2, 3, 5, 7, 8, 20};
    auto *preset = new FilterWorkerPreset;
    for (int i = 0; i < 7; ++i)
        preset->addLevel(type == MedianHistogram ? kMedianLevels[i] : 10 + 15 * i, QStringLiteral("%1").arg(i + 1),
                         QString());
    preset->setDefaultLevel(2);
    setPreset(preset);
}

QImage FilterDenoiseWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // The methods below read each row as 32-bit words with alpha in the top byte, so they must be
    // given this prepared image and not the caller's.
    const QImage source = prepareSourceImage(image);
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return source.copy();
    // Callers that run the worker themselves (the smart blur, the brushes) pass no
    // controller bounds: the strength is held here too.
    QVariantMap p = parameters;
    const double amount = amountOf(parameters);
    // Infinities and NaN become 0, since a NaN would slip through qBound's comparisons. A missing
    // amount is not added to the map, and the methods then read it as 0.
    if (parameters.contains(kDenoiseAmount))
        p.insert(kDenoiseAmount, std::isfinite(amount) ? qBound(0.0, amount, kMaxAmount) : 0.0);
    // A type in the parameters wins over the one set at construction, so a single worker object
    // can run any of the methods.
    const int type = parameters.contains(kDenoiseType) ? parameters.value(kDenoiseType).toInt() : int(mType);
    switch (type) {
    case NLM:
        return processNLM(source, p, progressStart, progressEnd);
    case FastLBF:
        return processFastLBF(source, p, progressStart, progressEnd);
    case FastBF:
        return processFastBF(source, p, progressStart, progressEnd);
    case Median:
        return processMedian(source, p, progressStart, progressEnd);
    case MedianLUM:
        return processMedianLUM(source, p, progressStart, progressEnd);
    case MedianWeight:
        return processMedianWeight(source, p, progressStart, progressEnd);
    case MedianHistogram:
        return processMedianHistogram(source, p, progressStart, progressEnd);
    case BilateralHistogram:
        return processBilateralHistogram(source, p, progressStart, progressEnd);
    case BilateralCV:
        return processBilateralCV(source, p, progressStart, progressEnd);
    case YCC:
        return processYCC(source, p, progressStart, progressEnd);
    default:
        // A null rectangle stands for the whole image, so an unknown type gives an unfiltered
        // copy.
        return source.copy(QRect());
    }
}

ActionProperty FilterDenoiseWorker::presetActionProperty() const
{
    ActionProperty property;
    // The preset's one value is published under both keys, as radius and as amount; without a
    // preset both are 0.
    const int value = preset() ? preset()->value() : 0;
    property.set(kDenoiseRadius, value);
    property.set(kDenoiseAmount, value);
    return property;
}

FilterParamSpec FilterDenoiseWorker::parameterSpec() const
{
    FilterParamSpec spec;
    spec.addInt(kDenoiseType, int(mType), 0, 9).addReal(kDenoiseAmount, 40, 0, kMaxAmount);
    // The six YCC settings start at 0, and denoiseYCC skips a channel whose threshold is 0, so
    // with the defaults that method only converts to YCC and back.
    for (const char *key : {"lumThreshold", "CbThreshold", "CrThreshold"})
        spec.addReal(QLatin1String(key), 0, 0, 100);
    for (const char *key : {"lumSoftness", "CbSoftness", "CrSoftness"})
        spec.addReal(QLatin1String(key), 0, 0, 100);
    return spec;
}

int FilterDenoiseWorker::medianRadius(double amount)
{
    const float a = float(amount);
    // Half the strength, truncated: 41 gives 20. Strengths below 2 would give 0 and are raised to
    // a radius of 1.
    return qBound(1, int(a * 0.5f), kMaxMedianRadius);
}

float FilterDenoiseWorker::weightSigma(double amount)
{
    const float a = float(amount);
    // Two straight lines that meet at strength 50, where both give 45. The lower one starts at 5
    // for strength 0 and the upper one reaches 100 at strength 100, so the sigma never falls as
    // the strength grows.
    return a > 50 ? float((double(a) - 50) * 55 / 50 + 45) : float(double(a) * 0.8 + 5);
}

float FilterDenoiseWorker::bilateralRadius(double amount)
{
    const float a = float(amount);
    // Strength 1 gives radius 1, 50 gives 2.96 and 100 gives 11, before the cap on the next line.
    // The slope is steeper above 50: 8 pixels over that half against about 2 over the lower one.
    const float r = a > 50 ? (a - 50) * 8 / 50 + 3 : (a - 1) * 2 / 50 + 1;
    return qMin(r, float(kMaxHistogramRadius));
}

int FilterDenoiseWorker::gridSpaceSigma(double amount, int width, int height, double delta, double rangeSigma)
{
    // The sigma for the strength is only a starting point. It grows until the grid fits the memory
    // limit, so a large image is filtered with a coarser grid instead of failing.
    int s = FilterDenoiseFastLBFEngine::getSpaceSigma(amount);
    const qint64 depth = qint64(delta / rangeSigma) + 5;
    const qint64 cell = qint64(sizeof(FilterDenoiseFastLBFEngine::Cell));
    for (;; ++s) {
        // These sizes must stay equal to the ones processFastLBF builds its grids with, or the
        // limit would be checked against the wrong amount. The factor 2 stands for its two grids.
        // For 6000 x 4000 pixels, strength 40 and delta 1, s starts at 5 and the sizes are 1204 x
        // 804 x 8 cells of 16 bytes, about 236 MiB for both. Once s reaches the longer side, nx
        // and ny are down to 5 and a larger s would gain nothing, so the loop ends there.
        const qint64 nx = (width - 1) / s + 5, ny = (height - 1) / s + 5;
        if (2 * nx * ny * depth * cell <= kMaxGridBytes || s >= qMax(width, height))
            return s;
    }
}

QImage FilterDenoiseWorker::rowsInto(const QString &kernel, const QImage &source, const QVariantMap &band,
                                     int progressStart, int progressEnd)
{
    // This is the whole path for the kernels that need no planes of their own: they read the
    // source and write the result directly, with band carrying their settings.
    QImage result = newResult(source.size());
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = kernel;
    req.setImages(source, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

// ---- type 0 -----------------------------------------------------------------

QImage FilterDenoiseWorker::processNLM(const QImage &source, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const double sigma = amountOf(parameters);
    const int W = source.width(), H = source.height();
    const size_t plane = size_t(W) * size_t(H);
    QImage result = newResult(source.size());
    // Two sets of three planes and one plane of counts come to seven floats, 28 bytes, per pixel.
    // Starting from zero matters for output and count, which are sums until getResult divides
    // them.
    Buffer<float> input = zeroed<float>(3 * plane), output = zeroed<float>(3 * plane), count = zeroed<float>(plane);
    const int lutSize = FilterDenoiseNLMEngine::wxLutSize();
    // One entry more than the table's size; wxFillExpLut does not write it, so it stays 0.
    std::vector<float> lut(size_t(lutSize) + 1, 0.0f);
    if (result.isNull() || !input || !output || !count)
        return QImage();
    FilterDenoiseNLMEngine::wxFillExpLut(lut.data(), lutSize);
    for (int y = 0; y < H; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            // The planes lie one after another in the order red, green, blue, the same order in
            // which the results are packed again below.
            input[i] = float((row[x] >> 16) & 0xff);
            input[plane + i] = float((row[x] >> 8) & 0xff);
            input[2 * plane + i] = float(row[x] & 0xff);
        }
    }
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("NLM");
    req.setImages(source, result);
    // The band carries the addresses of buffers held by this function. The run must have ended
    // before they are read or freed.
    const QVariantMap band{{kDenoiseAmount, float(sigma)},
                           {QStringLiteral("src"), bandAddress(input.get())},
                           {QStringLiteral("dst"), bandAddress(output.get())},
                           {QStringLiteral("buf_lut"), bandAddress(lut.data())},
                           {QStringLiteral("buf_count"), bandAddress(count.get())},
                           {QStringLiteral("ch"), 3}};
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    float *in[3] = {input.get(), input.get() + plane, input.get() + 2 * plane};
    float *out[3] = {output.get(), output.get() + plane, output.get() + 2 * plane};
    // The division needs the complete sums, so it comes after every band has run. Pixels without
    // any weight take their source value here.
    FilterDenoiseNLMEngine::getResult(in, out, count.get(), W, H, 3);
    // Rounded, not truncated: the normalised sums of a uniform patch come out a
    // hair below its value, which truncation would turn into one level darker.
    auto byteOf = [](float v) { return uint32_t(qBound(0, int(v + 0.5f), 255)); };
    for (int y = 0; y < H; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        auto *dst = reinterpret_cast<uint32_t *>(result.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            const uint32_t a = src[x] >> 24;
            // Alpha is copied from the source and each colour is capped at it, which keeps the
            // pixel valid as premultiplied.
            dst[x] = a << 24 | qMin(byteOf(out[0][i]), a) << 16 | qMin(byteOf(out[1][i]), a) << 8
                     | qMin(byteOf(out[2][i]), a);
        }
    }
    return result;
}

// ---- type 1 -----------------------------------------------------------------

QImage FilterDenoiseWorker::processFastLBF(const QImage &source, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    using Engine = FilterDenoiseFastLBFEngine;
    const float a = float(amountOf(parameters));
    const int W = source.width(), H = source.height();
    QImage result = newResult(source.size());
    Buffer<double> channel = zeroed<double>(size_t(W) * size_t(H));
    if (result.isNull() || !channel)
        return QImage();
    // Each channel gets a third of the progress range, divided into t for reading the channel, u
    // for filling the grid, t for each of six blurs and the rest for reading the grid back. With a
    // share of 30, t is 3 and u is 4, so the blurs end at 25 and the last stage covers 25 to 30.
    const int share = (progressEnd - progressStart) / 3;
    const int t = int(0.1 * share), u = int(0.15 * share);
    // The engine gives hundredths, so strength 40 yields 0.28. The sigma is at least 0.05 for
    // strengths from 0 up, so the divisions by r below are never by zero.
    const double r = Engine::getRangeSigma(a) / 100.0;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.setImages(source, result);
    QVariantMap band{{QStringLiteral("src"), bandAddress(channel.get())}};
    try {
        for (int pos = 0; pos < 3; ++pos) {
            const int c = progressStart + pos * share;
            band.insert(QStringLiteral("type"), 1);
            band.insert(QStringLiteral("pos"), pos);
            // This pass has to fill the channel buffer first: the extremes taken from it next
            // decide the grid's depth. The same buffer serves the three channels in turn.
            runThreadWorkerY(&req, band, true, c, c + t);
            if (isAborted())
                return QImage();
            double min = 0, max = 0, delta = 0;
            Engine::getElementMinMax(channel.get(), size_t(W) * size_t(H), min, max, delta);
            // The smallest and largest values differ between channels, so the depth does too, and
            // the spatial sigma is worked out anew for each one.
            const int s = gridSpaceSigma(a, W, H, delta, r);
            const int nx = (W - 1) / s + 5, ny = (H - 1) / s + 5, nz = int(delta / r) + 5;
            // Both grids start zeroed and live for one channel. Their constructors throw when
            // memory runs out, which the handler below turns into a null image.
            Engine::Grid data(nx, ny, nz), buffer(nx, ny, nz);
            band.insert(QStringLiteral("type"), 2);
            band.insert(QStringLiteral("space_sigma"), double(s));
            band.insert(QStringLiteral("range_sigma"), r);
            band.insert(QStringLiteral("base_min"), min);
            band.insert(QStringLiteral("base_max"), max);
            band.insert(QStringLiteral("base_delta"), delta);
            // The address is that of the grid object, not of its cells, so the kernel finds
            // whichever storage the object holds at the time. The entries are replaced for every
            // channel because the grids are new each time.
            band.insert(QStringLiteral("data"), bandAddress(&data));
            band.insert(QStringLiteral("buffer"), bandAddress(&buffer));
            band.insert(QStringLiteral("small_width"), nx);
            band.insert(QStringLiteral("small_height"), ny);
            band.insert(QStringLiteral("small_depth"), nz);
            runThreadWorkerX(&req, band, true, c + t, c + t + u);
            if (isAborted())
                return QImage();
            // The blur's bands are the grid's interior x slices.
            FilterThreadWorkerReq blur;
            blur.name = req.name;
            // This request has no images, only sizes. Leaving out two slices gives each blurred
            // cell a neighbour on both sides.
            blur.srcWidth = blur.dstWidth = nx - 2;
            blur.srcHeight = blur.dstHeight = ny - 2;
            for (int dim = 0; dim < 6; ++dim) {
                // The swap exchanges the storage inside the two objects, so the addresses in band
                // stay valid. What data held before is found in buffer during the pass, without
                // copying any cells.
                data.swap(buffer);
                band.insert(QStringLiteral("type"), 3);
                band.insert(QStringLiteral("dim"), dim);
                const int p = dim + 1;
                // Blur p begins at c + u + p * t. For p = 1 that is where the grid filling ended,
                // and after p = 6 the last stage takes over at c + u + 7 * t.
                runThreadWorkerX(&blur, band, true, c + u + p * t, c + u + (p + 1) * t);
                if (isAborted())
                    return QImage();
            }
            band.insert(QStringLiteral("type"), 4);
            runThreadWorkerX(&req, band, true, c + u + 7 * t, c + share);
            if (isAborted())
                return QImage();
        }
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    // The channels are written one at a time, so the cap waits until all three are in place.
    limitToAlpha(result);
    return result;
}

// ---- type 2 -----------------------------------------------------------------

int FilterDenoiseWorker::fastBFSpatialSigma(int amount)
{
    // A tenth of the strength, at least 1 for any positive amount: 5 gives 1, 40 gives 4. Only 0
    // or less gives 0, which processFastBF takes as no filtering.
    return amount <= 0 ? 0 : qMax(1, qMin(amount, kMaxFastBFAmount) / 10);
}

QImage FilterDenoiseWorker::processFastBF(const QImage &source, const QVariantMap &parameters, int, int)
{
    const int sigma = fastBFSpatialSigma(parameters.value(kDenoiseAmount).toInt());
    // The prepared source is returned as it is, before any plane is allocated.
    if (sigma <= 0)
        return source;
    const int w = source.width(), h = source.height();
    const size_t count = size_t(w) * size_t(h);
    Buffer<double> planes = zeroed<double>(3 * count);
    QImage result = newResult(source.size());
    if (!planes || result.isNull())
        return QImage();
    // Rows in bands over the threads, each band's part of the planes first
    // touched by its own thread.
    CoParallel::inBands(h, threadCount(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                planes[i] = ((row[x] >> 16) & 0xff) / 255.0;
                planes[count + i] = ((row[x] >> 8) & 0xff) / 255.0;
                planes[2 * count + i] = (row[x] & 0xff) / 255.0;
            }
        }
    });
    // The filter threads wait while this thread filters, so each plane's steps are
    // split over as many threads as the controller has. The planes are filtered
    // in place.
    if (ShiftableBF::shiftableBF(h, w, sigma, 40.0, planes.get(), planes.get(), 0.001, threadCount(), 3) != 0)
        return QImage();
    // Rounding of the recursive filters can leave a value just outside 0..255,
    // which is rounded and held there rather than truncated and wrapped.
    auto byte = [](double v) { return uint32_t(qBound(0L, std::lround(v * 255), 255L)); };
    // The non-const bits() may detach the image's data, which must not happen on several threads
    // at once. It is called once here, and the bands work out their rows from the pointer.
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    CoParallel::inBands(h, threadCount(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *in = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
            auto *out = reinterpret_cast<uint32_t *>(bits + y * bytesPerLine);
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                // The channels were filtered apart from alpha, which is taken from the source, so
                // a colour may now exceed it. limitToAlpha puts that right once all rows are
                // written.
                out[x] = byte(planes[i]) << 16 | byte(planes[count + i]) << 8 | byte(planes[2 * count + i]) |
                         (in[x] & 0xff000000u);
            }
        }
    });
    limitToAlpha(result);
    return result;
}

// ---- types 3 and 5 ----------------------------------------------------------

QImage FilterDenoiseWorker::medianPlanes(const QImage &source, const float *wMap, int radius, int progressStart,
                                         int progressEnd)
{
    const int W = source.width(), H = source.height();
    const size_t plane = size_t(W) * size_t(H);
    QImage result = newResult(source.size());
    // Bytes are enough here, as the median kernel's input and output are plain channel values: six
    // bytes per pixel for both sets of planes.
    Buffer<uchar> input = zeroed<uchar>(3 * plane), output = zeroed<uchar>(3 * plane);
    if (result.isNull() || !input || !output)
        return QImage();
    // The planes are split and recombined in row bands over the filter threads'
    // count, which wait meanwhile.
    CoParallel::inBands(H, threadCount(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                // The cast keeps the low byte of the shifted word, so no mask is needed.
                input[i] = uchar(row[x] >> 16);
                input[plane + i] = uchar(row[x] >> 8);
                input[2 * plane + i] = uchar(row[x]);
            }
        }
    });
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("WeightedMedian");
    req.setImages(source, result);
    // The weight table belongs to the caller and is passed by address, so it must live until the
    // last of the three runs has ended. Radius and table stay in the map for all channels.
    QVariantMap band{{kDenoiseRadius, radius}, {QStringLiteral("wMap"), bandAddress(wMap)}};
    // The step is truncated, so the last run may end a little early: a range of 0 to 100 gives
    // steps of 33 and ends at 99.
    const int step = (progressEnd - progressStart) / 3;
    for (int k = 0; k < 3; ++k) {
        // Each run handles one channel as a plane of its own; only these two addresses change
        // between runs.
        band.insert(QStringLiteral("src"), bandAddress(input.get() + k * plane));
        band.insert(QStringLiteral("dst"), bandAddress(output.get() + k * plane));
        runThreadWorkerX(&req, band, true, progressStart + k * step, progressStart + (k + 1) * step);
    }
    // Taken once outside the bands, so that no thread can cause the result to detach.
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    CoParallel::inBands(H, threadCount(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *src = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
            auto *dst = reinterpret_cast<uint32_t *>(bits + y * bytesPerLine);
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                const uint32_t a = src[x] >> 24;
                dst[x] = a << 24 | qMin(uint32_t(output[i]), a) << 16 | qMin(uint32_t(output[plane + i]), a) << 8
                         | qMin(uint32_t(output[2 * plane + i]), a);
            }
        }
    });
    return result;
}

QImage FilterDenoiseWorker::processMedian(const QImage &source, const QVariantMap &parameters, int progressStart,
                                          int progressEnd)
{
    // The plain median: every neighbour weighs the same.
    std::vector<float> wMap(256 * 256, 0.0f);
    // The table has 256 x 256 entries, which is why wMap is allocated at that size before the
    // call. In contrast to processMedianWeight, the strength affects only the radius here.
    FilterWeightedMedianEngine::featureIndexing(wMap.data(), 256, 0.0f, 4);
    return medianPlanes(source, wMap.data(), medianRadius(amountOf(parameters)), progressStart, progressEnd);
}

QImage FilterDenoiseWorker::processMedianWeight(const QImage &source, const QVariantMap &parameters,
                                                int progressStart, int progressEnd)
{
    const float sigma = weightSigma(amountOf(parameters));
    std::vector<float> wMap(256 * 256, 0.0f);
    FilterWeightedMedianEngine::featureIndexing(wMap.data(), 256, sigma, 1);
    // The window follows from the same sigma that shaped the weights, so the strength sets both
    // through weightSigma and medianRadius is not used.
    return medianPlanes(source, wMap.data(), FilterWeightedMedianEngine::GetRadius(sigma), progressStart,
                        progressEnd);
}

// ---- types 4, 6, 7 and 8 ----------------------------------------------------

QImage FilterDenoiseWorker::processMedianLUM(const QImage &source, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    // Uses the same radius rule as processMedian but a kernel that works on the image itself, with
    // no planes or weight table.
    return rowsInto(QStringLiteral("MedianBlur"), source, {{kDenoiseRadius, medianRadius(amountOf(parameters))}},
                    progressStart, progressEnd);
}

QImage FilterDenoiseWorker::processMedianHistogram(const QImage &source, const QVariantMap &parameters,
                                                   int progressStart, int progressEnd)
{
    // Here the strength is the radius in pixels, which fits the small preset levels the
    // constructor gives this type. Strengths above the limit all give the same result.
    const float radius = qMin(float(amountOf(parameters)), float(kMaxHistogramRadius));
    return rowsInto(QStringLiteral("HistogramMedian"), source, {{kDenoiseRadius, radius}}, progressStart,
                    progressEnd);
}

QImage FilterDenoiseWorker::processBilateralHistogram(const QImage &source, const QVariantMap &parameters,
                                                      int progressStart, int progressEnd)
{
    return rowsInto(QStringLiteral("HistogramBilateral"), source,
                    {{kDenoiseRadius, bilateralRadius(amountOf(parameters))}}, progressStart, progressEnd);
}

QImage FilterDenoiseWorker::processBilateralCV(const QImage &source, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    // Same kernel and radius as BilateralHistogram, so the two types give the same picture for the
    // same strength.
    return processBilateralHistogram(source, parameters, progressStart, progressEnd);
}

// ---- type 9 -----------------------------------------------------------------

QImage FilterDenoiseWorker::processYCC(const QImage &source, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    QImage result = newResult(source.size());
    Buffer<float> planes = zeroed<float>(3 * size_t(source.width()) * size_t(source.height()));
    if (result.isNull() || !planes)
        return QImage();
    // A tenth of the range goes to each conversion and the rest to the filtering between them: 0
    // to 100 is split at 10 and 90.
    const double d = 0.1 * (progressEnd - progressStart);
    const int first = int(progressStart + d), last = int(progressEnd - d);
    const QVariantMap band{{QStringLiteral("ycc"), bandAddress(planes.get())}};
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Rgb2YCC");
    req.setImages(source, result);
    runThreadWorkerY(&req, band, true, progressStart, first);
    if (isAborted())
        return QImage();
    // The planes are filtered in place between the two conversions. After a failure or an abort
    // the conversion back is not started, so no half-finished picture is returned.
    if (!denoiseYCC(planes.get(), source, parameters, first, last) || isAborted())
        return QImage();
    req.name = QStringLiteral("YCC2Rgb");
    runThreadWorkerY(&req, band, true, last, progressEnd);
    if (isAborted())
        return QImage();
    return result;
}

bool FilterDenoiseWorker::denoiseYCC(float *planes, const QImage &source, const QVariantMap &parameters,
                                     int progressStart, int progressEnd)
{
    const int W = source.width(), H = source.height();
    const size_t plane = size_t(W) * size_t(H);
    struct Channel
    {
        float threshold;
        float keep;
    };
    auto channelOf = [&](const char *threshold, const char *softness) {
        // A threshold of 50 becomes 5.0, and a softness of 30 becomes a kept share of 0.7;
        // softness 0 keeps 1.0.
        return Channel{float(parameters.value(QLatin1String(threshold)).toInt()) / 10.0f,
                       1.0f - float(parameters.value(QLatin1String(softness)).toInt()) / 100.0f};
    };
    // The order must match that of the planes, since the loop below uses the same index for the
    // settings and for the plane's offset.
    const Channel channels[3] = {channelOf("lumThreshold", "lumSoftness"), channelOf("CbThreshold", "CbSoftness"),
                                 channelOf("CrThreshold", "CrSoftness")};
    Buffer<float> scratch = zeroed<float>(2 * plane);
    if (!scratch)
        return false;
    const float share = float(double(progressEnd - progressStart) / 3);
    const float updateShare = share / 6;
    // Five levels of four steps and one update fill a channel's share. For a range of 72 the share
    // is 24 and the update takes 4, which leaves 20 steps of 1.
    const float step = ((share - updateShare) / 5) * 0.25f;
    float position = float(progressStart);
    // The requests split the source's rows and columns; the kernel works on the planes.
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("DenoiseYCC");
    req.src = source.constBits();
    req.srcWidth = req.dstWidth = W;
    req.srcHeight = req.dstHeight = H;
    req.srcBytesPerLine = req.dstBytesPerLine = source.bytesPerLine();
    auto run = [&](const QVariantMap &band, bool columns, float length) {
        // Position is kept as a float so that steps shorter than one unit still add up over the
        // runs. The bounds are truncated only for the call, and each run starts where the last one
        // ended.
        const int from = int(position), to = int(position + length);
        position += length;
        if (columns)
            runThreadWorkerX(&req, band, true, from, to);
        else
            runThreadWorkerY(&req, band, true, from, to);
        return !isAborted();
    };
    for (int c = 0; c < 3; ++c) {
        // A channel with threshold 0 is left exactly as converted. It also takes no progress, so
        // position then stays behind the full range.
        if (!(channels[c].threshold > 0))
            continue;
        // Slot 0 is the channel's own plane; slots 1 and 2 are the scratch planes, reused for
        // every channel.
        float *slot[3] = {planes + c * plane, scratch.get(), scratch.get() + plane};
        int hp = 0;
        for (int level = 0; level < 5; ++level) {
            // The low pass alternates between the scratch planes and is never written over its own
            // input: levels 0 to 4 go from slot 0 to 1, 1 to 2, 2 to 1, 1 to 2 and 2 to 1.
            const int lp = (level & 1) + 1;
            QVariantMap band{{QStringLiteral("hpass"), bandAddress(slot[hp])},
                             {QStringLiteral("lpass"), bandAddress(slot[lp])},
                             {QStringLiteral("level"), level}};
            band.insert(QStringLiteral("func"), QStringLiteral("transformY"));
            if (!run(band, false, step))
                return false;
            band.insert(QStringLiteral("func"), QStringLiteral("transformX"));
            if (!run(band, true, step))
                return false;
            // Fresh zeros for every level, since the sums of one level must not run into the next.
            // The kernel reaches the arrays by address, so they have to stay in scope until
            // calcThreshold has run.
            double stdev[5] = {};
            quint32 samples[5] = {};
            band.insert(QStringLiteral("func"), QStringLiteral("calcStdevs"));
            band.insert(QStringLiteral("stdev"), bandAddress(stdev));
            band.insert(QStringLiteral("samples"), bandAddress(samples));
            band.insert(QStringLiteral("thold"), waveletNoiseWindow(level));
            if (!run(band, false, step))
                return false;
            for (int b = 0; b < 5; ++b)
                stdev[b] = std::sqrt(stdev[b] / (double(samples[b]) + 1));
            band.insert(QStringLiteral("func"), QStringLiteral("calcThreshold"));
            // The destination is always the channel's own plane. At level 0 it is also the
            // high-pass input, and nHpass tells the kernel which slot that input is in.
            band.insert(QStringLiteral("dst"), bandAddress(slot[0]));
            band.insert(QStringLiteral("nHpass"), hp);
            band.insert(QStringLiteral("threshold"), channels[c].threshold);
            band.insert(QStringLiteral("softness"), channels[c].keep);
            if (!run(band, false, step))
                return false;
            // What this level smoothed becomes the input of the next.
            hp = lp;
        }
        // After five levels hp is 1, so the last low pass lies in the first scratch plane. This
        // run brings it together with the channel's plane, and must come before the next channel
        // reuses the scratch.
        const QVariantMap update{{QStringLiteral("func"), QStringLiteral("update")},
                                 {QStringLiteral("dst"), bandAddress(slot[0])},
                                 {QStringLiteral("lpass"), bandAddress(slot[hp])}};
        if (!run(update, false, updateShare))
            return false;
    }
    return true;
}

namespace {

// The initialiser is what counts: it enters the worker in the registry when the program loads, and
// the bool itself is not read. The factory accepts types 0 to 9 and falls back to NLM for other
// numbers, so the cast cannot produce a type outside the list.
[[maybe_unused]] const bool denoiseWorkerEntered = FilterWorkerRegistry::add(
    QStringLiteral("FilterDenoiseWorker"), [](const QVariant &argument) -> FilterWorker * {
        const int type = argument.toInt();
        return new FilterDenoiseWorker(type >= 0 && type <= 9 ? FilterDenoiseWorker::DENOISE_TYPE(type)
                                                              : FilterDenoiseWorker::NLM);
    });

} // namespace
