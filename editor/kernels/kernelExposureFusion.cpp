/*
 * Each kernel fetches its parameters and raw plane pointers from the band map, returns without
 * writing when a needed pointer is null, works out its rows and hands a row lambda to
 * KernelStacks::eachRow. The kernels keep no state between calls: results pass from one to the
 * next through planes the caller owns, several of them changed in place, so the order and number
 * of calls matter. The two pyramid kernels take cv::Mat objects and index tables instead of
 * planes, with scratch rows private to each band. The spec builders near the end declare the
 * parameters that each registration needs.
 */
#include "FilterKernelRegistry.h"
#include "KernelStacks.h"

#include <opencv2/core.hpp>

#include <QString>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

// The per-pixel work of exposure fusion: the fusion weights of a shot, their
// application, scaling, element-wise plane arithmetic, conversions between
// images, byte planes and float planes, and the float Gaussian reduce and expand
// of OpenCV's pyrDown and pyrUp as band kernels. Float planes are interleaved
// and packed: element (r × width + x) × channels + k. Every kernel but
// "HDRConvertImage" runs over index bands of rows ("startN" .. "endN"); all end
// their band after the row at which the run is cancelled.

namespace {

using KernelStacks::Units;

// Largest declared width. With at most 4 channels, width * channels stays at or below 4,194,304
// and fits an int; the row offsets are widened to qint64 before they are multiplied by it.
constexpr int kFusionMaxWidth = 1 << 20;

// Rows of the band over planes "width" pixels wide, progress started; empty when
// they would reach past the planes the request declares.
Units fusionRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int width)
{
    return KernelTonemap::planeRows(req, band, runner, width);
}

// A pixel's weight is contrast^wcon * saturation^wsat * exposedness^wexp. For (0.9, 0.5, 0.1) with
// contrast 0.2 and exponents 1, 1, 0, the mean is 0.5, the squared deviations add up to 0.32, the
// root is about 0.566 and the weight about 0.113. The 0.5 centre suits samples in 0..1, whereas
// kernelHDRConvertImage delivers 0..255, so a scaling step such as kernelHDRMultiply with 1/255
// belongs in between.
void kernelHDRCalcsWeights(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const auto *src = KernelStacks::object<const float>(band, "src");
    const auto *contrast = KernelStacks::object<const float>(band, "contrast");
    auto *weight = KernelStacks::object<float>(band, "weight");
    auto *sum = KernelStacks::object<float>(band, "weight_sum");
    if (!src || !contrast || !weight || !sum)
        return;
    const int n = std::min(3, band.value(QStringLiteral("channels")).toInt());
    // The exponents lose their fraction towards zero: 1.9 acts as 1 and 0.5 as 0. An exponent of 0
    // switches its measure off, because pow(x, 0) is 1 even where the measure itself is 0.
    const double wcon = std::trunc(band.value(QStringLiteral("wcon")).toFloat());
    const double wsat = std::trunc(band.value(QStringLiteral("wsat")).toFloat());
    const double wexp = std::trunc(band.value(QStringLiteral("wexp")).toFloat());
    const Units u = fusionRows(req, band, runner, width);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        const qint64 row = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const qint64 p = row + x;
            // Pixels are three floats apart whatever channels says; channels only limits how many
            // of them are measured.
            const float *v = src + p * 3;
            float e = 1.0f;
            float mean = 0.0f;
            for (int k = 0; k < n; ++k) {
                const float d = v[k] - 0.5f;
                // A Gaussian around mid-tone: a sample of 0.9 gives d = 0.4 and exp(-0.16 / 0.08),
                // about 0.135, while 0.5 gives 1. The channels multiply, so a single badly exposed
                // one lowers the whole pixel.
                e *= float(std::exp(double(d * d / -0.08f)));
                mean += v[k];
            }
            float spread = 0.0f;
            // Guards the division by n. With no channels the spread stays 0 and the exposedness 1.
            if (n > 0) {
                mean /= float(n);
                for (int k = 0; k < n; ++k)
                    spread += (v[k] - mean) * (v[k] - mean);
            }
            const float a = float(std::pow(double(contrast[p]), wcon) * std::pow(std::sqrt(double(spread)), wsat));
            // The small term keeps a weight above zero where a measure vanishes: a grey pixel has
            // no spread, so with wsat = 1 it gets 1e-12 instead of 0.
            const float w = a * float(std::pow(double(e), wexp)) + 1e-12f;
            weight[p] = w;
            // Adds to what the plane already holds, so weight_sum has to be zeroed before the
            // first shot, and two shots must not run over the same rows at the same time.
            sum[p] += w;
        }
    });
}

// Scales the three channels of each pixel by its single weight, in place; a second run over the
// same rows would apply the weight twice.
void kernelHDRApplyWeights(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    auto *image = KernelStacks::object<float>(band, "image");
    const auto *weight = KernelStacks::object<const float>(band, "weight");
    if (!image || !weight)
        return;
    const Units u = fusionRows(req, band, runner, width);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        float *row = image + qint64(y) * width * 3;
        const float *w = weight + qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 3] *= w[x];
            row[x * 3 + 1] *= w[x];
            row[x * 3 + 2] *= w[x];
        }
    });
}

// Works in place on three-channel planes, so every call scales the result of the previous one.
void kernelHDRMultiply(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    auto *src = KernelStacks::object<float>(band, "src");
    if (!src)
        return;
    const float value = band.value(QStringLiteral("value")).toFloat();
    const Units u = fusionRows(req, band, runner, width);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        float *row = src + qint64(y) * width * 3;
        for (int i = 0; i < width * 3; ++i)
            row[i] *= value;
    });
}

enum class FusionOperator { None, Add, Minus, Multiply, Copy, Square };

// The comparison is exact and case-sensitive: "add" is recognised, "Add" gives None, on which the
// kernel writes nothing.
FusionOperator fusionOperator(const QString &type)
{
    if (type == QLatin1String("add"))
        return FusionOperator::Add;
    if (type == QLatin1String("minus"))
        return FusionOperator::Minus;
    if (type == QLatin1String("multiply"))
        return FusionOperator::Multiply;
    if (type == QLatin1String("copy"))
        return FusionOperator::Copy;
    if (type == QLatin1String("square"))
        return FusionOperator::Square;
    return FusionOperator::None;
}

// dst is both the left operand and the result. With dst = 5 and src = 2, "add" leaves 7, "minus" 3
// and "multiply" 10; "copy" and "square" ignore the old dst and leave 2 and 4. Those two can
// therefore start from an unfilled plane, the other three cannot.
void kernelHDRArrayOperator(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const FusionOperator op = fusionOperator(band.value(QStringLiteral("type")).toString());
    const int width = band.value(QStringLiteral("width")).toInt();
    const int channels = band.value(QStringLiteral("channels")).toInt();
    const auto *src = KernelStacks::object<const float>(band, "src");
    auto *dst = KernelStacks::object<float>(band, "dst");
    if (op == FusionOperator::None || !src || !dst || channels < 1)
        return;
    const int n = width * channels;
    const Units u = fusionRows(req, band, runner, width);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        const float *s = src + qint64(y) * n;
        float *d = dst + qint64(y) * n;
        switch (op) {
        case FusionOperator::Add:
            for (int i = 0; i < n; ++i)
                d[i] = d[i] + s[i];
            break;
        case FusionOperator::Minus:
            for (int i = 0; i < n; ++i)
                d[i] = d[i] - s[i];
            break;
        case FusionOperator::Multiply:
            for (int i = 0; i < n; ++i)
                d[i] = d[i] * s[i];
            break;
        case FusionOperator::Copy:
            std::copy(s, s + n, d);
            break;
        case FusionOperator::Square:
            for (int i = 0; i < n; ++i)
                d[i] = s[i] * s[i];
            break;
        case FusionOperator::None:
            break;
        }
    });
}

// The blue, green and red bytes of the request's 32-bit source pixels as floats.
void kernelHDRConvertImage(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *dst = KernelStacks::object<float>(band, "dst");
    if (!dst || !req->src || req->srcWidth < 1)
        return;
    const int width = req->srcWidth;
    const Units u = KernelTonemap::units(req, band, runner, QStringLiteral("startY"), QStringLiteral("endY"));
    // A band that reaches outside the source is dropped whole, not clamped.
    if (u.first < 0 || u.last > req->srcHeight)
        return;
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        // Source rows are srcBytesPerLine apart and may carry padding, while destination rows are
        // packed. The fourth byte is skipped and the values stay in 0..255.
        const uchar *s = req->src + qint64(y) * req->srcBytesPerLine;
        float *d = dst + qint64(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            d[x * 3] = s[x * 4];
            d[x * 3 + 1] = s[x * 4 + 1];
            d[x * 3 + 2] = s[x * 4 + 2];
        }
    });
}

// Converts between floats and bytes without any scaling. Just the two type pairs tested here are
// accepted, another pair writes nothing; the number of elements per pixel comes from channels, not
// from the type codes.
void kernelHDRArrayConvert(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const int channels = band.value(QStringLiteral("channels")).toInt();
    const int stype = band.value(QStringLiteral("stype")).toInt();
    const int dtype = band.value(QStringLiteral("dtype")).toInt();
    const bool toBytes = stype == CV_32FC3 && dtype == CV_8UC3;
    const bool toFloats = stype == CV_8UC3 && dtype == CV_32FC3;
    void *src = KernelStacks::object<void>(band, "src");
    void *dst = KernelStacks::object<void>(band, "dst");
    if ((!toBytes && !toFloats) || !src || !dst || channels < 1)
        return;
    const int n = width * channels;
    const Units u = fusionRows(req, band, runner, width);
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        if (toBytes) {
            const float *s = static_cast<const float *>(src) + qint64(y) * n;
            uint8_t *d = static_cast<uint8_t *>(dst) + qint64(y) * n;
            for (int i = 0; i < n; ++i) {
                // Truncated, low eight bits kept; out of the int range reads as 0.
                const float v = s[i];
                // The bound lies just under 2^63, which keeps the cast defined; NaN and infinities
                // become 0. Values wrap instead of saturating: 255.9 gives 255, 256.7 gives 0, 300
                // gives 44 and -1.5 gives 255.
                const int64_t t = std::isfinite(v) && std::fabs(v) < 9.2e18f ? int64_t(v) : 0;
                d[i] = uint8_t(uint64_t(t) & 0xff);
            }
        } else {
            const uint8_t *s = static_cast<const uint8_t *>(src) + qint64(y) * n;
            float *d = static_cast<float *>(dst) + qint64(y) * n;
            for (int i = 0; i < n; ++i)
                d[i] = s[i];
        }
    });
}

// A float matrix of cn channels as the pyramid kernels read it.
bool pyramidMatrix(const cv::Mat *m, int cn)
{
    // A cn of 0 accepts any channel count. Callers test src this way first, and the short-circuit
    // then lets them read src->channels() for the test of dst.
    return m && !m->empty() && m->depth() == CV_32F && m->dims == 2 && (cn == 0 || m->channels() == cn);
}

// A ring of count rows of width floats, each rounded up to 16 floats.
struct PyramidRing
{
    // A width of 21 gives a stride of 32. The initialiser of data uses stride, so stride must stay
    // declared before data.
    PyramidRing(int count, int width) : stride((width + 15) & ~15), rows(count), data(new float[size_t(count) * stride]())
    {
    }
    // Maps a row number, negative ones included, to its slot: with 5 rows, row -2 goes to slot 3
    // and row 7 to slot 2. A row lasts until the one numbered rows higher overwrites it.
    float *row(int virtualRow) { return data.get() + size_t(((virtualRow % rows) + rows) % rows) * stride; }
    int stride;
    int rows;
    std::unique_ptr<float[]> data;
};

// Halves the image with the weights 1 4 6 4 1 in both directions: destination row y draws on
// source rows 2y - 2 to 2y + 2. The tables hold element indices, channel included, into a source
// row; tap m of element j is at tabL[j + m * cn], and tabR is laid out alike. Their lengths are
// the caller's duty. Each band fills its own ring, so bands do not depend on one another and
// recompute the rows they share at a seam.
void kernelHDRPyramidDown(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    const int *tabL = KernelStacks::object<const int>(band, "tabL");
    const int *tabM = KernelStacks::object<const int>(band, "tabM");
    const int *tabR = KernelStacks::object<const int>(band, "tabR");
    if (!pyramidMatrix(src, 0) || !tabL || !tabM || !tabR || !pyramidMatrix(dst, src->channels()))
        return;
    const int cn = src->channels();
    const int sw = src->cols, sh = src->rows, dw = dst->cols, dh = dst->rows;
    // Each side may differ from twice the destination by at most 2: a source 9 wide accepts 4 or 5
    // columns.
    if (std::abs(2 * dw - sw) > 2 || std::abs(2 * dh - sh) > 2)
        return;
    // First destination column whose five taps would pass the right edge. For sw = 9 and dw = 5 it
    // is 4: column 3 reads source columns 4 to 8, but column 4 would need 10. Column 0 uses tabL,
    // columns 1 to 3 the plain loop and column 4 tabR.
    const int width0 = std::min((sw - 3) / 2 + 1, dw);
    const int n = dw * cn;
    const int left = cn, middle = std::max(cn, width0 * cn);
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, dh);
    if (u.first >= u.last)
        return;
    PyramidRing ring(5, n);
    // Left uninitialised, so only elements written by the inner loop for the current row may be
    // read back.
    std::unique_ptr<float[]> fullRow(new float[size_t(sw) * cn + 16]);
    float *full = fullRow.get();
    // The horizontal pass of source row s into h.
    auto horizontal = [&](const float *s, float *h) {
        for (int j = 0; j < std::min(left, n); ++j)
            h[j] = s[tabL[j + 2 * cn]] * 6.0f + (s[tabL[j + cn]] + s[tabL[j + 3 * cn]]) * 4.0f + s[tabL[j]] +
                   s[tabL[j + 4 * cn]];
        // The inner columns: the filter at every source pixel between them
        // (a straight loop), then every second one taken.
        const int end = std::min(middle, n);
        if (end > left) {
            // In the 9-wide example this fills source columns 2 to 6, the even ones being the
            // centres of destination columns 1 to 3. The entries tabM[j] must fall in that range.
            const int from = 2 * cn, to = (2 * width0 - 1) * cn;
            for (int i = from; i < to; ++i)
                full[i] = s[i] * 6.0f + (s[i - cn] + s[i + cn]) * 4.0f + s[i - 2 * cn] + s[i + 2 * cn];
            for (int j = left; j < end; ++j)
                h[j] = full[tabM[j]];
        }
        for (int j = middle; j < n; ++j) {
            const int t = j - width0 * cn;
            h[j] = s[tabR[t + 2 * cn]] * 6.0f + (s[tabR[t + cn]] + s[tabR[t + 3 * cn]]) * 4.0f + s[tabR[t]] +
                   s[tabR[t + 4 * cn]];
        }
    };
    // The first row of the band needs source rows from 2y - 2 on. After it, each step adds two
    // rows and reuses three, which relies on rows arriving in ascending order.
    int next = 2 * u.first - 2;
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        for (; next <= 2 * y + 2; ++next)
            horizontal(src->ptr<float>(cv::borderInterpolate(next, sh, cv::BORDER_REFLECT_101)), ring.row(next));
        const float *h0 = ring.row(2 * y - 2), *h1 = ring.row(2 * y - 1), *h2 = ring.row(2 * y);
        const float *h3 = ring.row(2 * y + 1), *h4 = ring.row(2 * y + 2);
        float *d = dst->ptr<float>(y);
        // The weights add up to 16 in each direction; 0.00390625 is 1 / 256 and brings a flat area
        // back to its own value.
        for (int j = 0; j < n; ++j)
            d[j] = (h2[j] * 6.0f + (h1[j] + h3[j]) * 4.0f + h0[j] + h4[j]) * 0.00390625f;
    });
}

// Doubles the image. The band counts source rows: row y produces destination rows 2y and 2y + 1,
// so bands write separate rows. Even positions weigh the neighbours 1 6 1, odd ones 4 4, which
// adds up to 8 in each direction.
void kernelHDRPyramidUp(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const cv::Mat *src = KernelStacks::object<const cv::Mat>(band, "src");
    cv::Mat *dst = KernelStacks::object<cv::Mat>(band, "dst");
    const int *dtab = KernelStacks::object<const int>(band, "dtab");
    if (!pyramidMatrix(src, 0) || !dtab || !pyramidMatrix(dst, src->channels()))
        return;
    const int cn = src->channels();
    const int sw = src->cols, sh = src->rows, dw = dst->cols, dh = dst->rows;
    // The destination is twice the source, or one less: a source side of 3 accepts 6 or 5.
    if ((dw != 2 * sw && dw != 2 * sw - 1) || (dh != 2 * sh && dh != 2 * sh - 1))
        return;
    Units u = KernelTonemap::indexUnits(req, band, runner);
    u.first = std::max(u.first, 0);
    u.last = std::min(u.last, sh);
    if (u.first >= u.last)
        return;
    const int m = sw * cn;
    const int last = (sw - 1) * cn;
    // Each ring row holds the values of the even destination columns, then those
    // of the odd ones, each as m contiguous elements.
    PyramidRing ring(3, 2 * m);
    auto horizontal = [&](const float *s, float *r) {
        float *even = r, *odd = r + m;
        // A single column has no neighbours to read, so both results are the pixel times 8.
        if (sw == 1) {
            for (int k = 0; k < cn; ++k)
                even[k] = odd[k] = s[k] * 8.0f;
            return;
        }
        // The left edge is mirrored: the missing neighbour of column 0 is column 1, which
        // therefore counts twice.
        for (int k = 0; k < cn; ++k) {
            even[k] = s[k] * 6.0f + s[k + cn] * 2.0f;
            odd[k] = (s[k] + s[k + cn]) * 4.0f;
        }
        for (int j = cn; j < last; ++j) {
            even[j] = s[j] * 6.0f + s[j - cn] + s[j + cn];
            odd[j] = (s[j] + s[j + cn]) * 4.0f;
        }
        // The right edge repeats the last column instead, giving 7 + 1 for the even value and 8
        // for the odd one.
        for (int j = last; j < m; ++j) {
            even[j] = s[j] * 7.0f + s[j - cn];
            odd[j] = s[j] * 8.0f;
        }
    };
    std::unique_ptr<float[]> rowBuffer(new float[size_t(2) * m]);
    float *tmp = rowBuffer.get();
    // Destination columns 2X and 2X + 1 from the even and odd values of column X;
    // an odd column past the destination's last is not written.
    auto interleave = [&](float *d) {
        const int n = dw * cn;
        for (int j = 0; j < m; ++j) {
            // dtab[j] is the destination element of source element j in the even column; its odd
            // partner lies cn elements further on.
            d[dtab[j]] = tmp[j];
            if (dtab[j] + cn < n)
                d[dtab[j] + cn] = tmp[m + j];
        }
    };
    // Gives the vertical edges the same treatment as the horizontal ones. With sh = 3, row -1
    // becomes -2, reflects to 2 and reads source row 1, while row 3 becomes 6, reflects to 4 and
    // reads row 2, the last one.
    auto sourceRow = [&](int t) { return cv::borderInterpolate(2 * t, 2 * sh, cv::BORDER_REFLECT_101) / 2; };
    // Starts one row above the band; the first step fills three ring rows, later ones a single row
    // each.
    int next = u.first - 1;
    KernelStacks::eachRow(runner, u, true, [&](int y) {
        for (; next <= y + 1; ++next)
            horizontal(src->ptr<float>(sourceRow(next)), ring.row(next));
        const float *r0 = ring.row(y - 1), *r1 = ring.row(y), *r2 = ring.row(y + 1);
        for (int j = 0; j < 2 * m; ++j)
            tmp[j] = (r1[j] + r2[j]) * 4.0f * 0.015625f;
        // The odd row has to be written before the even one. With sh = 3 and dh = 5, y = 2 has no
        // row 5, so the odd result lands on row 4 and is then replaced by the even result.
        interleave(dst->ptr<float>(std::min(2 * y + 1, dh - 1)));
        for (int j = 0; j < 2 * m; ++j)
            tmp[j] = (r1[j] * 6.0f + r0[j] + r2[j]) * 0.015625f;
        interleave(dst->ptr<float>(2 * y));
    });
}

FilterParamSpec fusionItems()
{
    return FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
}

// Float planes of floats floats a pixel, over the request's source.
FilterParamSpec &fusionPlanes(FilterParamSpec &spec, std::initializer_list<const char *> names, int floats)
{
    // The size is in bytes per pixel: three floats make 12.
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), floats * int(sizeof(float)), 0, true);
    // Returns the very spec it was given, so a caller may chain on the result or, like
    // fusionWeightsSpec, go on using its own variable.
    return spec;
}

FilterParamSpec fusionWidth()
{
    return fusionItems().addInt(QStringLiteral("width"), 0, 0, kFusionMaxWidth);
}

FilterParamSpec fusionWeightsSpec()
{
    FilterParamSpec s = fusionWidth().addInt(QStringLiteral("channels"), 3, 0, 3);
    fusionPlanes(s, {"src"}, 3);
    fusionPlanes(s, {"contrast", "weight", "weight_sum"}, 1);
    return s.addReal(QStringLiteral("wcon"), 1.0, -16.0, 16.0)
        .addReal(QStringLiteral("wsat"), 1.0, -16.0, 16.0)
        .addReal(QStringLiteral("wexp"), 0.0, -16.0, 16.0);
}

FilterParamSpec fusionApplySpec()
{
    FilterParamSpec s = fusionWidth();
    fusionPlanes(s, {"image"}, 3);
    return fusionPlanes(s, {"weight"}, 1);
}

FilterParamSpec fusionMultiplySpec()
{
    FilterParamSpec s = fusionWidth().addReal(QStringLiteral("value"), 1.0, -FLT_MAX, FLT_MAX);
    return fusionPlanes(s, {"src"}, 3);
}

// Both planes are declared at four floats a pixel, matching the largest channels value;
// fusionConvertSpec does the same, although one of its planes holds bytes.
FilterParamSpec fusionOperatorSpec()
{
    FilterParamSpec s = fusionWidth().addInt(QStringLiteral("channels"), 3, 0, 4).addText(QStringLiteral("type"),
                                                                                          QString(), 16);
    return fusionPlanes(s, {"src", "dst"}, 4);
}

FilterParamSpec fusionConvertSpec()
{
    FilterParamSpec s = fusionWidth()
                            .addInt(QStringLiteral("channels"), 3, 0, 4)
                            .addInt(QStringLiteral("stype"), CV_32FC3, 0, 31)
                            .addInt(QStringLiteral("dtype"), CV_8UC3, 0, 31);
    return fusionPlanes(s, {"src", "dst"}, 4);
}

// Uses Bands::Rows because its kernel reads startY and endY, unlike the others here.
FilterParamSpec fusionImageSpec()
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Rows);
    return fusionPlanes(s, {"dst"}, 3);
}

// No width is declared: the kernel takes its sizes from the matrices. The pointers carry no type,
// so what the caller stores must match the object<> casts in the kernel.
FilterParamSpec fusionDownSpec()
{
    return fusionItems()
        .addPointer(QStringLiteral("src"), true)
        .addPointer(QStringLiteral("dst"), true)
        .addPointer(QStringLiteral("tabL"), true)
        .addPointer(QStringLiteral("tabM"), true)
        .addPointer(QStringLiteral("tabR"), true);
}

FilterParamSpec fusionUpSpec()
{
    return fusionItems()
        .addPointer(QStringLiteral("src"), true)
        .addPointer(QStringLiteral("dst"), true)
        .addPointer(QStringLiteral("dtab"), true);
}

} // namespace

LV_FILTER_KERNEL("HDRCalcsWeights", kernelHDRCalcsWeights, false, fusionWeightsSpec());
LV_FILTER_KERNEL("HDRApplyWeights", kernelHDRApplyWeights, false, fusionApplySpec());
LV_FILTER_KERNEL("HDRMultiply", kernelHDRMultiply, false, fusionMultiplySpec());
LV_FILTER_KERNEL("HDRArrayOperator", kernelHDRArrayOperator, false, fusionOperatorSpec());
LV_FILTER_KERNEL("HDRConvertImage", kernelHDRConvertImage, false, fusionImageSpec());
LV_FILTER_KERNEL("HDRPyramidDown", kernelHDRPyramidDown, false, fusionDownSpec());
LV_FILTER_KERNEL("HDRPyramidUp", kernelHDRPyramidUp, false, fusionUpSpec());
LV_FILTER_KERNEL("HDRArrayConvert", kernelHDRArrayConvert, false, fusionConvertSpec());
