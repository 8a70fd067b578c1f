#pragma once

// The noise-reduction kernels run in the order their requesting worker runs
// them, over a whole premultiplied image: shared by the kernel tests, the
// contact sheet and the benchmark.

#include "FilterDenoiseFastLBFEngine.h"
#include "FilterDenoiseNLMEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"
#include "KernelFixtures.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace DenoiseRuns {

using Grid = FilterDenoiseFastLBFEngine::Grid;

using KernelFixtures::pointer;

// A worker whose processImage is the given steps, run under a controller.
class Steps : public FilterWorker
{
public:
    std::function<QImage(Steps &, const QImage &)> steps;
    QImage result;

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        result = steps(*this, image);
        return result;
    }

    // A request over the pixels of src (and dst, when given) of another geometry
    // than an image: width x height items of bytesPerPixel bytes.
    static FilterThreadWorkerReq request(const QString &kernel, const void *src, void *dst, int width, int height,
                                         int bytesPerPixel)
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.src = static_cast<const uchar *>(src);
        req.dst = static_cast<uchar *>(dst);
        req.srcWidth = req.dstWidth = width;
        req.srcHeight = req.dstHeight = height;
        req.srcBytesPerLine = req.dstBytesPerLine = width * bytesPerPixel;
        return req;
    }
};

inline QImage run(FilterWorkerController &controller, const QImage &image,
                  const std::function<QImage(Steps &, const QImage &)> &steps)
{
    Steps worker;
    worker.steps = steps;
    controller.processImage(nullptr, &worker, image, ActionProperty(QStringLiteral("denoise"), {}), 0, 0, 100);
    return worker.result;
}

// Red, green and blue of every pixel as three planes of floats (0..255, as stored).
inline ImageUtil::Floats colourPlanes(const QImage &image)
{
    const int w = image.width(), h = image.height();
    ImageUtil::Floats planes = ImageUtil::newFloats(size_t(3) * w * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            planes[i] = float(qRed(line[x]));
            planes[size_t(w) * h + i] = float(qGreen(line[x]));
            planes[size_t(2) * w * h + i] = float(qBlue(line[x]));
        }
    }
    return planes;
}

// The image with its colours from three planes, rounded, each at most the alpha.
inline QImage fromPlanes(const QImage &image, const float *planes)
{
    QImage out = image.copy();
    const int w = image.width(), h = image.height();
    auto byte = [](float v, int a) { return qBound(0, int(std::lround(std::isfinite(v) ? v : 0.0f)), a); };
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const int a = qAlpha(line[x]);
            line[x] = qRgba(byte(planes[i], a), byte(planes[size_t(w) * h + i], a),
                            byte(planes[size_t(2) * w * h + i], a), a);
        }
    }
    return out;
}

// Non-local means of the colours at noise level sigma.
inline QImage nlm(FilterWorkerController &controller, const QImage &image, int sigma)
{
    return run(controller, image, [sigma](Steps &worker, const QImage &src) {
        const int w = src.width(), h = src.height();
        const size_t plane = size_t(w) * h;
        // The worker's planes: the source, and the sums and counts the bands add into.
        const ImageUtil::Floats in = colourPlanes(src);
        const ImageUtil::Floats out = ImageUtil::newFloats(3 * plane), count = ImageUtil::newFloats(plane);
        std::fill_n(out.get(), 3 * plane, 0.0f);
        std::fill_n(count.get(), plane, 0.0f);
        std::vector<float> lut(static_cast<size_t>(FilterDenoiseNLMEngine::wxLutSize()));
        FilterDenoiseNLMEngine::wxFillExpLut(lut.data(), int(lut.size()));
        FilterThreadWorkerReq req = Steps::request(QStringLiteral("NLM"), src.constBits(), nullptr, w, h, 4);
        worker.runThreadWorkerY(&req,
                                {{"src", pointer(in.get())}, {"dst", pointer(out.get())}, {"ch", 3},
                                 {"amount", sigma}, {"buf_lut", pointer(lut.data())},
                                 {"buf_count", pointer(count.get())}},
                                true, 0, 100);
        float *source[3] = {in.get(), in.get() + plane, in.get() + 2 * plane};
        float *output[3] = {out.get(), out.get() + plane, out.get() + 2 * plane};
        FilterDenoiseNLMEngine::getResult(source, output, count.get(), w, h, 3);
        return fromPlanes(src, out.get());
    });
}

// The bilateral grid on blue, green and red in turn, at space and range sigma.
inline QImage bilateral(FilterWorkerController &controller, const QImage &image, double spaceSigma,
                        double rangeSigma)
{
    return run(controller, image, [=](Steps &worker, const QImage &src) {
        const int w = src.width(), h = src.height();
        QImage dst = src.copy();
        const size_t size = size_t(w) * h;
        const std::unique_ptr<double[], ImageUtil::BufferFree> channel(
            static_cast<double *>(ImageUtil::newBuffer(size * sizeof(double))));
        for (int pos = 0; pos < 3; ++pos) {
            QVariantMap keys{{"src", pointer(channel.get())}, {"pos", pos}, {"space_sigma", spaceSigma},
                             {"range_sigma", rangeSigma}};
            FilterThreadWorkerReq req = Steps::request(QStringLiteral("Bilateral"), src.constBits(), dst.bits(), w, h, 4);
            keys.insert("type", 1);
            worker.runThreadWorkerY(&req, keys, true, 0, 100);
            double min = 0, max = 0, delta = 0;
            FilterDenoiseFastLBFEngine::getElementMinMax(channel.get(), size, min, max, delta);
            const int nx = int((w - 1) / spaceSigma) + 5, ny = int((h - 1) / spaceSigma) + 5;
            const int nz = int((max - min) / rangeSigma) + 5;
            Grid data(nx, ny, nz), buffer(nx, ny, nz);
            keys.insert("data", pointer(&data));
            keys.insert("buffer", pointer(&buffer));
            keys.insert("small_width", nx);
            keys.insert("small_height", ny);
            keys.insert("small_depth", nz);
            keys.insert("type", 2);
            keys.insert("base_min", min);
            worker.runThreadWorkerX(&req, keys, true, 0, 100);
            keys.insert("type", 3);
            for (int dim = 0; dim < 6; ++dim) {
                data.swap(buffer);
                keys.insert("dim", dim);
                FilterThreadWorkerReq gridReq = Steps::request(QStringLiteral("Bilateral"), nullptr, nullptr, nx - 2, ny, 0);
                worker.runThreadWorkerX(&gridReq, keys, true, 0, 100);
            }
            keys.insert("type", 4);
            worker.runThreadWorkerX(&req, keys, true, 0, 100);
        }
        return dst;
    });
}

// A kernel that reads the source and writes the destination in row bands.
inline QImage rows(FilterWorkerController &controller, const QString &kernel, const QImage &image,
                   const QVariantMap &keys)
{
    return run(controller, image, [&](Steps &worker, const QImage &src) {
        QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(src, dst);
        worker.runThreadWorkerY(&req, keys, true, 0, 100);
        return dst;
    });
}

// The weights of the weighted median: exp(-(a - b)^2 / (2 sigma^2)).
inline std::vector<float> weightTable(double sigma)
{
    std::vector<float> table(65536);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            table[size_t(a) * 256 + b] = float(std::exp(-double((a - b) * (a - b)) / (2 * sigma * sigma)));
    }
    return table;
}

// The weighted median of one byte plane of width x height.
inline std::vector<uchar> weightedMedianPlane(FilterWorkerController &controller, const std::vector<uchar> &plane,
                                              int width, int height, int radius, const std::vector<float> &weights)
{
    std::vector<uchar> out(plane.size(), 0);
    QImage dummy(1, 1, QImage::Format_ARGB32_Premultiplied);
    run(controller, dummy, [&](Steps &worker, const QImage &) {
        FilterThreadWorkerReq req = Steps::request(QStringLiteral("WeightedMedian"), plane.data(), out.data(), width,
                                                   height, 1);
        worker.runThreadWorkerX(&req,
                                {{"wMap", pointer(weights.data())}, {"src", pointer(plane.data())},
                                 {"dst", pointer(out.data())}, {"radius", radius}},
                                true, 0, 100);
        return QImage();
    });
    return out;
}

// The weighted median of red, green and blue, each at most the alpha.
inline QImage weightedMedian(FilterWorkerController &controller, const QImage &image, int radius, double sigma)
{
    const int w = image.width(), h = image.height();
    const std::vector<float> weights = weightTable(sigma);
    QImage out = image.copy();
    for (int shift : {16, 8, 0}) {
        std::vector<uchar> plane(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * w + x] = uchar(line[x] >> shift);
        }
        const std::vector<uchar> med = weightedMedianPlane(controller, plane, w, h, radius, weights);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                const uint v = qMin(uint(med[size_t(y) * w + x]), uint(qAlpha(p)));
                line[x] = (p & ~(0xffu << shift)) | v << shift;
            }
        }
    }
    return out;
}

// The five-level wavelet denoise of the YCbCr planes; threshold and softness
// settings per plane (Y, Cb, Cr), a plane whose threshold is 0 left as it is.
struct WaveletSettings
{
    double threshold[3] = {10, 20, 20};
    double softness[3] = {80, 80, 80};
};

// One plane of W x H floats through the five levels, with two scratch planes.
inline void waveletPlane(Steps &worker, FilterThreadWorkerReq &req, float *plane0, float *scratch, double threshold,
                         double softness)
{
    const qint64 size = qint64(req.srcWidth) * req.srcHeight;
    float *planes[3] = {plane0, scratch, scratch + size};
    float *hpass = plane0;
    int hIndex = 0;
    for (int lev = 0; lev < 5; ++lev) {
        const int lIndex = lev % 2 + 1;
        float *lpass = planes[lIndex];
        QVariantMap keys{{"hpass", pointer(hpass)}, {"lpass", pointer(lpass)}, {"level", lev}};
        keys.insert("func", "transformY");
        worker.runThreadWorkerY(&req, keys, true, 0, 100);
        keys.insert("func", "transformX");
        worker.runThreadWorkerX(&req, keys, true, 0, 100);
        double stdev[5] = {};
        qint32 samples[5] = {};
        keys.insert("func", "calcStdevs");
        keys.insert("stdev", pointer(stdev));
        keys.insert("samples", pointer(samples));
        keys.insert("thold", 5.0 / 64 * std::exp(-2.6 * std::sqrt(lev + 1.0)) * 0.8002 / std::exp(-2.6));
        worker.runThreadWorkerY(&req, keys, true, 0, 100);
        for (int b = 0; b < 5; ++b)
            stdev[b] = std::sqrt(stdev[b] / (samples[b] + 1));
        keys.insert("func", "calcThreshold");
        keys.insert("dst", pointer(plane0));
        keys.insert("nHpass", hIndex);
        keys.insert("threshold", threshold / 10);
        keys.insert("softness", 1 - softness / 100);
        worker.runThreadWorkerY(&req, keys, true, 0, 100);
        hpass = lpass;
        hIndex = lIndex;
    }
    QVariantMap keys{{"func", "update"}, {"dst", pointer(plane0)}, {"lpass", pointer(hpass)}};
    worker.runThreadWorkerY(&req, keys, true, 0, 100);
}

// The planes of a wavelet run, which a caller may keep from one run to the next
// of the same size (the benchmark does, as the peer keeps its arrays).
struct WaveletPlanes
{
    QImage dst;
    ImageUtil::Floats ycc, scratch;
};

inline QImage wavelet(FilterWorkerController &controller, const QImage &image, const WaveletSettings &settings = {},
                      WaveletPlanes *keep = nullptr)
{
    return run(controller, image, [&](Steps &worker, const QImage &src) {
        const int w = src.width(), h = src.height();
        const qint64 size = qint64(w) * h;
        WaveletPlanes own;
        WaveletPlanes &planes = keep ? *keep : own;
        if (planes.dst.size() != src.size()) {
            planes = WaveletPlanes();
            planes.dst = ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
            // Every plane is written before it is read: none is cleared first, and
            // the scratch planes exist only when a plane is denoised.
            planes.ycc = ImageUtil::newFloats(size_t(3 * size));
        }
        QImage &dst = planes.dst;
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Rgb2YCC");
        req.setImages(src, dst);
        worker.runThreadWorkerY(&req, {{"ycc", pointer(planes.ycc.get())}}, true, 0, 100);
        req.name = QStringLiteral("DenoiseYCC");
        for (int p = 0; p < 3; ++p) {
            if (settings.threshold[p] <= 0)
                continue;
            if (!planes.scratch)
                planes.scratch = ImageUtil::newFloats(size_t(2 * size));
            waveletPlane(worker, req, planes.ycc.get() + p * size, planes.scratch.get(), settings.threshold[p],
                         settings.softness[p]);
        }
        req.name = QStringLiteral("YCC2Rgb");
        worker.runThreadWorkerY(&req, {{"ycc", pointer(planes.ycc.get())}}, true, 0, 100);
        return dst;
    });
}

} // namespace DenoiseRuns
