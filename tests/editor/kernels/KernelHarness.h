#pragma once

// Runs one registered band kernel the way its requesting worker would: a worker
// that fills a FilterThreadWorkerReq and calls the splitter of the kernel's
// bands, driven synchronously through a FilterWorkerController.

#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"
#include "KernelShortcuts.h"

#include <QImage>
#include <QRandomGenerator>
#include <cstring>
#include <functional>

namespace KernelHarness {

using Bands = FilterParamSpec::Bands;

class Worker : public FilterWorker
{
public:
    QString kernel;
    FilterParamSpec::Bands bands = FilterParamSpec::Bands::Rows;
    QVariantMap common;
    QImage dst; // written in place
    int items = -1;
    bool bySource = true; // bands over the source's rows or columns, else the destination's

    QImage prepareSourceImage(const QImage &image) override { return image; }
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, dst);
        switch (bands) {
        case FilterParamSpec::Bands::Rows:
            runThreadWorkerY(&req, common, bySource, progressStart, progressEnd);
            break;
        case FilterParamSpec::Bands::Columns:
            runThreadWorkerX(&req, common, bySource, progressStart, progressEnd);
            break;
        case FilterParamSpec::Bands::RowsThenColumns:
            runThreadWorkerYX(&req, common, bySource, progressStart, progressEnd);
            break;
        case FilterParamSpec::Bands::Items:
            runThreadWorkerN(&req, common, items >= 0 ? items : image.height(), progressStart, progressEnd);
            break;
        }
        return dst;
    }
};

// The result of the kernel on src (dst starts as start, or a copy of src); with
// bySource false the bands follow the destination, which may be of another size.
inline QImage run(FilterWorkerController &controller, const QString &kernel, FilterParamSpec::Bands bands,
                  const QImage &src, const QVariantMap &common, const QImage &start = QImage(),
                  bool bySource = true)
{
    Worker worker;
    worker.kernel = kernel;
    worker.bands = bands;
    worker.common = common;
    worker.bySource = bySource;
    worker.dst = start.isNull() ? src.copy() : start.copy();
    controller.processImage(nullptr, &worker, src, ActionProperty(kernel, {}), 0, 0, 100);
    return worker.dst;
}

// A worker's result run directly on the calling thread under a controller of its own.
inline QImage runWorker(FilterWorker &worker, const QImage &image, const QVariantMap &parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage out = worker.processImage(image, parameters, 0, 100);
    worker.setController(nullptr);
    return out;
}

// Random premultiplied pixels: every colour at most its alpha, a few fully
// transparent and fully opaque ones.
inline QImage randomPremultiplied(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 kind = rng.bounded(8u);
            const int a = kind == 0 ? 0 : kind == 1 ? 255 : int(rng.bounded(256u));
            line[x] = quint32(a) << 24 | quint32(rng.bounded(a + 1)) << 16 | quint32(rng.bounded(a + 1)) << 8
                      | quint32(rng.bounded(a + 1));
        }
    }
    return image;
}

inline QImage randomBytes(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(rng.bounded(256u));
    }
    return image;
}

// One 32-bit pixel of an image, read and written.
inline QRgb at(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

inline void setAt(QImage &image, int x, int y, QRgb p)
{
    reinterpret_cast<QRgb *>(image.scanLine(y))[x] = p;
}

// Writes every colour whose channels are 0, 1, 254 or 255, opaque and then fully
// transparent, over the first 128 pixels of the image (row by row).
inline void setEdgeColours(QImage &image)
{
    const int edges[] = {0, 1, 254, 255};
    int i = 0;
    for (int alpha : {255, 0}) {
        for (int r : edges) {
            for (int g : edges) {
                for (int b : edges) {
                    setAt(image, i % image.width(), i / image.width(), qRgba(r, g, b, alpha));
                    ++i;
                }
            }
        }
    }
}

// The 32-bit pixels of an image, row by row.
inline QList<QRgb> pixelsOf(const QImage &image)
{
    QList<QRgb> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out << reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
    }
    return out;
}

// The first pixel where two images differ, as text; empty when they are equal.
inline QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QStringLiteral("size or format");
    const int bytes = a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (std::memcmp(a.constScanLine(y) + x * bytes, b.constScanLine(y) + x * bytes, size_t(bytes)) != 0) {
                quint32 pa = 0, pb = 0;
                std::memcpy(&pa, a.constScanLine(y) + x * bytes, size_t(bytes));
                std::memcpy(&pb, b.constScanLine(y) + x * bytes, size_t(bytes));
                return QStringLiteral("(%1, %2): %3 vs %4").arg(x).arg(y).arg(pa, 8, 16, QChar('0')).arg(pb, 8, 16, QChar('0'));
            }
        }
    }
    return QString();
}

// Where the kernel's runs on src differ from expected: on the AVX2 shortcuts and
// on the portable loops, at 1, 3 and 8 threads, twice each, every run writing into
// a destination of start(); empty when every run gives expected. The shortcuts are
// on again afterwards.
inline QString firstDifferentRun(const QString &kernel, FilterParamSpec::Bands bands, const QImage &src,
                                 const QVariantMap &common, const std::function<QImage()> &start,
                                 const QImage &expected)
{
    QString found;
    for (const bool shortcuts : {true, false}) {
        KernelShortcuts::setAvx2(shortcuts);
        for (const int threads : {1, 3, 8}) {
            FilterWorkerController controller(threads);
            for (int round = 0; round < 2 && found.isEmpty(); ++round) {
                const QString difference =
                    firstDifference(run(controller, kernel, bands, src, common, start()), expected);
                if (!difference.isEmpty())
                    found = QStringLiteral("shortcuts %1, %2 threads: %3").arg(shortcuts).arg(threads).arg(difference);
            }
        }
    }
    KernelShortcuts::setAvx2(true);
    return found;
}

// Every 24-bit colour once: a 4096 x 4096 image whose alpha runs over all values
// across each row, so colours also stand above their alpha.
inline QImage everyColour()
{
    QImage image(4096, 4096, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = quint32(255 - (x & 255)) << 24 | quint32(y) << 12 | quint32(x);
    }
    return image;
}

// The first pixel of out that is not expected(the source's pixel there), as
// "source at x, y: result"; empty when every pixel is.
template <typename Expected>
QString firstPixelNot(const QImage &src, const QImage &out, Expected expected)
{
    if (src.size() != out.size())
        return QStringLiteral("size");
    for (int y = 0; y < src.height(); ++y) {
        const auto *s = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        const auto *d = reinterpret_cast<const quint32 *>(out.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (d[x] != quint32(expected(s[x])))
                return QStringLiteral("%1 at %2, %3: %4").arg(s[x], 8, 16).arg(x).arg(y).arg(d[x], 8, 16);
        }
    }
    return QString();
}

} // namespace KernelHarness
