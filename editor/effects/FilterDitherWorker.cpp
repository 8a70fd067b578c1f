/*
 * Reduces a picture to black and white dots, by two routes that share one threshold taken from the
 * picture's own histogram. Types 0 to 2 go through the "Dither" kernel with an ordered matrix.
 * Types 3 to 11 go through diffuse(), which works pixel by pixel in a single loop, because each
 * decision depends on the errors left by the pixels before it.
 */
#include "FilterDitherWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QString kDitherType = QStringLiteral("ditherType");

// An error-diffusion table: weights for the columns left .. right around the
// pixel on its own row and the rows below it.
struct DiffusionTable
{
    // Column 0 of weights stands for this offset: with left -1, the right-hand neighbour (dx 1) is
    // in column 2. The pixel itself and those before it on its row have weight 0, since they are
    // already decided.
    int left;
    int right;
    int rows; // the pixel's row and those below
    // For types 3 to 10 the weights add up to the divisor and the whole error is passed on; for
    // type 11 they add up to 6 of 8, so a quarter of it is dropped.
    int divisor;
    int weights[3][5];
};

// ditherType 3 to 11.
const DiffusionTable kDiffusionTables[9] = {
    {0, 1, 2, 8, {{0, 3}, {3, 2}}},
    {-1, 1, 2, 16, {{0, 0, 7}, {3, 5, 1}}},
    {-2, 2, 3, 48, {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},
    {-2, 2, 3, 42, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
    {-2, 2, 2, 32, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
    {-2, 2, 3, 32, {{0, 0, 0, 5, 3}, {2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}}},
    {-2, 2, 2, 16, {{0, 0, 0, 4, 3}, {1, 2, 3, 2, 1}}},
    {-1, 1, 2, 4, {{0, 0, 2}, {1, 1, 0}}},
    {-1, 2, 3, 8, {{0, 0, 1, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}}},
};

// Both matrices hold evenly spaced levels ending at 255: m4 from 15 in steps of 16, m8 from 3 in
// steps of 4.
struct OrderedMatrices
{
    int m4[16];
    int m8[64];
    OrderedMatrices()
    {
        static const int rows4[16] = {15, 207, 63, 255, 143, 79, 191, 127, 47, 239, 31, 223, 175, 111, 159, 95};
        std::copy(rows4, rows4 + 16, m4);
        // The Bayer index matrix grown by doubling: [4B, 4B + 2; 4B + 3, 4B + 1].
        int b[64] = {0};
        // The stride stays 8 while the filled corner grows from 1 to 8, and a pass reads only the
        // corner filled so far. The first pass gives [0, 2; 3, 1].
        for (int n = 1; n < 8; n *= 2) {
            int next[64];
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const int v = 4 * b[y * 8 + x];
                    next[y * 8 + x] = v;
                    next[y * 8 + x + n] = v + 2;
                    next[(y + n) * 8 + x] = v + 3;
                    next[(y + n) * 8 + x + n] = v + 1;
                }
            std::copy(next, next + 64, b);
        }
        for (int i = 0; i < 64; ++i)
            m8[i] = 4 * b[i] + 3;
    }
};

const OrderedMatrices &orderedMatrices()
{
    // Built once on first use and kept until the program ends, so the addresses given to the
    // kernel stay valid.
    static const OrderedMatrices matrices;
    return matrices;
}

// Callers pass premultiplied pixels, so transparency darkens the level: white at alpha 128 counts
// as about 128.
inline int ditherLuminance(QRgb p)
{
    const float l = 0.299f * float(qRed(p)) + 0.587f * float(qGreen(p)) + 0.114f * float(qBlue(p));
    return qBound(0, int(l), 255);
}

} // namespace

const int *FilterDitherWorker::orderedMatrix(int side)
{
    return side == 4 ? orderedMatrices().m4 : side == 8 ? orderedMatrices().m8 : nullptr;
}

// One above the median level, since pixels below the threshold turn black: levels 10, 20, 200, 210
// have half = 2, reached at 20, and give 21. The result stays within 1 to 254, so pure black falls
// below it and pure white does not.
int FilterDitherWorker::calculateOptimalThreshold(const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 bins[256] = {0};
    for (int y = 0; y < source.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            ++bins[ditherLuminance(row[x])];
    }
    const qint64 half = qint64(source.width()) * source.height() / 2;
    qint64 sum = 0;
    int i = 0;
    for (; i < 255; ++i) {
        sum += bins[i];
        if (sum >= half)
            break;
    }
    // When the median is 254 or 255, a fixed 220 is used, so that the darker parts of a nearly
    // white picture still turn black.
    return i > 253 ? 220 : i + 1;
}

QImage FilterDitherWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int type = parameters.value(kDitherType).toInt();
    if (type < 0 || type > 11)
        return source.copy();
    const int threshold = calculateOptimalThreshold(source);
    if (type >= 3)
        return diffuse(source, type, threshold, nullptr, this, progressStart, progressEnd);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    const int side = type == 2 ? 8 : 4;
    const QVariantMap band{{kDitherType, type},
                           {QStringLiteral("threshold"), type == 0 ? threshold : 2 * threshold},
                           {QStringLiteral("tableWidth"), side},
                           {QStringLiteral("tableHeight"), side},
                           {QStringLiteral("table"), bandAddress(orderedMatrix(side))}};
    EffectKernelRun::rows(*this, QStringLiteral("Dither"), source, result, band, progressStart, progressEnd);
    return result;
}

// errors is either null or a caller's buffer of width x height floats, row by row; it is added to,
// not cleared, so it should arrive zeroed. A null worker means no progress reports and no
// cancelling.
QImage FilterDitherWorker::diffuse(const QImage &source, int type, int threshold, float *errors,
                                   FilterWorker *worker, int progressStart, int progressEnd)
{
    if (type < 3 || type > 11 || source.format() != QImage::Format_ARGB32_Premultiplied)
        return QImage();
    const int w = source.width();
    const int h = source.height();
    const DiffusionTable &table = kDiffusionTables[type - 3];
    // One float of error per pixel, zeroed.
    std::unique_ptr<float, decltype(&std::free)> owned(
        errors ? nullptr : static_cast<float *>(std::calloc(size_t(w) * size_t(h), sizeof(float))), &std::free);
    float *error = errors ? errors : owned.get();
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (!error || result.isNull())
        return QImage();
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        float *line = error + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            // Carried error can push v below 0 or above 255. With threshold 128 and type 4, a
            // level of 100 turns black and sends 100 * 7 / 16 = 43.75 to the right; a neighbour of
            // 100 then reads 143 and turns white with error -112.
            const int v = int(float(ditherLuminance(in[x])) + line[x]);
            const uint32_t a = qAlpha(in[x]);
            int e;
            if (v < threshold) {
                out[x] = a << 24;
                e = v;
            } else {
                // Premultiplied white equals alpha in all four bytes: alpha 128 gives 0x80808080.
                out[x] = a * 0x01010101u;
                e = v - 255;
            }
            if (e == 0)
                continue;
            for (int dy = 0; dy < table.rows && y + dy < h; ++dy) {
                float *target = error + size_t(y + dy) * w;
                for (int dx = table.left; dx <= table.right; ++dx) {
                    const int weight = table.weights[dy][dx - table.left];
                    const int tx = x + dx;
                    // Shares that would land beyond the sides or the last row are lost, not given
                    // to other neighbours.
                    if (weight == 0 || tx < 0 || tx >= w)
                        continue;
                    target[tx] += float(e * weight) / float(table.divisor);
                }
            }
        }
        if (worker) {
            if (worker->isAborted())
                return QImage();
            // The product is formed in 64 bits so that tall pictures cannot overflow it; y + 1
            // makes the last row report progressEnd exactly.
            worker->progressChanged(progressStart + int(qint64(y + 1) * (progressEnd - progressStart) / h));
        }
    }
    return result;
}

FilterParamSpec FilterDitherWorker::parameterSpec() const
{
    return FilterParamSpec().addInt(kDitherType, 0, 0, 11);
}

LV_FILTER_WORKER(FilterDitherWorker);
