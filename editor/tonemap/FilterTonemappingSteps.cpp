/*
 * Provides the steps from which tone-mapping operators are put together. An operator calls
 * run_prepare or run_prepare_gray to turn an image into the engine's float planes, measures or
 * transforms those planes, and closes with run_result, which turns the colour planes back into an
 * image. The planes are shared members, so calling the steps in a sensible order is the operator's
 * duty. A step that finds its planes empty or of different sizes starts no kernel. Tables and many
 * result variables are locals passed by address, so a band run has to be over before its step
 * returns.
 */
#include "FilterTonemappingEngine.h"

#include "FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

// The steps the operators share. Each looks its share of the progress up by its
// stage name, hands the planes, tables and result variables to one band kernel by
// address and finishes the arithmetic after the band run; it never loops over
// pixels itself.

namespace {

using Table = std::vector<float>;

// The offset keeps entry 0 finite and decides how strongly black weighs: 0.000023 gives about
// -10.68 for code 0, 0.0001 about -9.21.
Table tonemapLogTable(float offset)
{
    Table t(256);
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = logf(float(i) / 255.0f + offset);
    return t;
}

// The pixels of a 32-bit image as the pixel kernels read them.
QImage tonemapPixels(const QImage &src)
{
    // The three accepted formats share one 32-bit layout, so src is returned without copying
    // pixels and its alpha stays as stored, premultiplied or not. Other formats are converted,
    // which costs a new image.
    switch (src.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return src;
    default:
        return src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

// True when no plane is empty and all match the first in columns and rows. At least one further
// plane must be passed, since the loop cannot deduce a type from an empty list. Once same is
// false, the remaining planes are not looked at.
template <typename... Planes>
bool tonemapSameSize(const Array2D<float> &first, const Planes &...planes)
{
    bool same = !first.isEmpty();
    for (const Array2D<float> *p : {&planes...})
        same = same && !p->isEmpty() && p->getCols() == first.getCols() && p->getRows() == first.getRows();
    return same;
}

} // namespace

// count is what gets divided into bands: rows for kernels that receive a width, samples for those
// that do not. cols and rows describe the whole plane in either case. The progress range is cut to
// whole numbers, so 33.3 to 66.7 becomes 33 to 66.
void FilterTonemappingEngine::_runPlaneRows(const char *kernel, const QVariantMap &keys, qint64 cols, qint64 rows,
                                            int count, const QPair<double, double> &range)
{
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    // The planes' size: the kernels hold their bands within it.
    req.srcWidth = int(cols);
    req.srcHeight = int(rows);
    runThreadWorkerN(&req, keys, count, int(range.first), int(range.second));
}

void FilterTonemappingEngine::_runPixelRows(const char *kernel, const QVariantMap &keys, const QImage &src,
                                            QImage *dst, const QPair<double, double> &range)
{
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    // constBits does not detach, so the source is read where it lies. The caller has to keep src
    // alive during the run.
    req.src = src.constBits();
    req.srcWidth = src.width();
    req.srcHeight = src.height();
    req.srcBytesPerLine = src.bytesPerLine();
    // Without a destination the kernel's output goes to the planes named in keys, as in the
    // prepare steps.
    if (dst) {
        // bits detaches a shared image first. If dst shares its pixels with src, dst gets a copy
        // of its own here, while req.src still points at the untouched source.
        req.dst = dst->bits();
        req.dstWidth = dst->width();
        req.dstHeight = dst->height();
        req.dstBytesPerLine = dst->bytesPerLine();
    }
    runThreadWorkerY(&req, keys, true, int(range.first), int(range.second));
}

// Fills all four planes at the source's size and returns false only when one cannot be allocated.
bool FilterTonemappingEngine::run_prepare(const QImage &src, float gamma)
{
    const QImage pixels = tonemapPixels(src);
    const qint64 w = pixels.width(), h = pixels.height();
    if (!red.resize(w, h) || !green.resize(w, h) || !blue.resize(w, h) || !gray.resize(w, h)) {
        // A partial set of planes must not survive: cleared, they fail the size checks of later
        // steps, so even a caller that ignores the result computes nothing from them.
        red.clear();
        green.clear();
        blue.clear();
        gray.clear();
        return false;
    }
    Table div255(256), powbuf(256);
    // The tables replace a division and a power per pixel by a lookup. With gamma 2, code 64 is
    // 0.251 in div255 and 0.501 in powbuf; a gamma of 1 makes both tables equal, and a positive
    // gamma keeps 0 and 1 in place.
    const float power = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        div255[size_t(i)] = float(i) / 255.0f;
        powbuf[size_t(i)] = powf(div255[size_t(i)], power);
    }
    const QVariantMap keys = {
        {QStringLiteral("red"), bandAddress(red.data())},       {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())},     {QStringLiteral("gray"), bandAddress(gray.data())},
        {QStringLiteral("div255"), bandAddress(div255.data())}, {QStringLiteral("powbuf"), bandAddress(powbuf.data())},
    };
    _runPixelRows("TonemapChannels", keys, pixels, nullptr, progress.range("prepare"));
    return true;
}

// Prepares gray alone, for passes that need no colour. Red, green and blue keep whatever an
// earlier step left in them, so no colour step may follow without run_prepare.
bool FilterTonemappingEngine::run_prepare_gray(const QImage &src)
{
    const QImage pixels = tonemapPixels(src);
    if (!gray.resize(pixels.width(), pixels.height()))
        return false;
    const QVariantMap keys = {{QStringLiteral("gray"), bandAddress(gray.data())}};
    _runPixelRows("TonemapTransformGRAY", keys, pixels, nullptr, progress.range("prepare"));
    return true;
}

// The kernel leaves three channel sums in avg, which become means here. If the sizes differ, avg
// keeps the caller's values, so callers start it at zero.
void FilterTonemappingEngine::computeAverage(Array2D<float> &r, Array2D<float> &g, Array2D<float> &b, float *avg)
{
    if (!avg || !tonemapSameSize(r, g, b))
        return;
    const QVariantMap keys = {
        {QStringLiteral("avg"), bandAddress(avg)},         {QStringLiteral("red"), bandAddress(r.data())},
        {QStringLiteral("green"), bandAddress(g.data())},  {QStringLiteral("blue"), bandAddress(b.data())},
        {QStringLiteral("width"), int(r.getCols())},
    };
    _runPlaneRows("TonemapAverage", keys, r.getCols(), r.getRows(), int(r.getRows()), progress.range("average"));
    const float n = float(r.size());
    for (int i = 0; i < 3; ++i)
        avg[i] /= n;
}

float FilterTonemappingEngine::computeLuminanceProperties(LuminanceProperties *p, float brightness)
{
    // A brightness of 0 gives the factor 1, and 1 gives about 0.368. It does not depend on the
    // planes, so it is returned even without a p or a gray plane.
    const float imageBrightness = expf(-brightness);
    if (!p)
        return imageBrightness;
    *p = LuminanceProperties();
    p->imageBrightness = imageBrightness;
    if (gray.isEmpty())
        return imageBrightness;
    // The extremes start from a real sample, so the result does not depend on the range of values
    // in the plane.
    float min = gray(0), max = gray(0), sum = 0.0f, logSum = 0.0f;
    const Table logbuf = tonemapLogTable(0.000023f);
    const QVariantMap keys = {
        {QStringLiteral("gray"), bandAddress(gray.data())}, {QStringLiteral("min"), bandAddress(&min)},
        {QStringLiteral("max"), bandAddress(&max)},         {QStringLiteral("avg"), bandAddress(&sum)},
        {QStringLiteral("adapted"), bandAddress(&logSum)},  {QStringLiteral("logbuf"), bandAddress(logbuf.data())},
        {QStringLiteral("width"), int(gray.getCols())},
    };
    _runPlaneRows("TonemapLuminanceEq", keys, gray.getCols(), gray.getRows(), int(gray.getRows()),
                  progress.range("luminance"));
    const float n = float(gray.size());
    // max, min and adaptedAverage are logarithms, whereas average stays linear.
    p->max = logf(max);
    p->min = logf(min);
    p->adaptedAverage = logSum / n;
    p->average = sum / n;
    // A smallest value of 0 (min = -inf) gives the key 0; a plane without spread,
    // or a log average just above the largest value, would give no number.
    const float key = (p->max - p->adaptedAverage) / (p->max - p->min);
    p->imageKey = std::isfinite(key) && key > 0.0f ? key : 0.0f;
    // Key 0.5 gives 0.3 + 0.7 × 0.379, about 0.565. Key 0, the fallback above, gives the lowest
    // contrast, 0.3.
    p->imageContrast = 0.3f + 0.7f * powf(p->imageKey, 1.4f);
    return imageBrightness;
}

// Works in place: the old colour values are gone afterwards, so avg and p must be measured before
// the call.
void FilterTonemappingEngine::transformChannel(float *avg, float &minSample, float &maxSample,
                                               Reinhard05Params *params, LuminanceProperties *p)
{
    if (!avg || !params || !p || !tonemapSameSize(red, green, blue, gray))
        return;
    const QVariantMap keys = {
        {QStringLiteral("avg"), bandAddress(avg)},
        {QStringLiteral("red"), bandAddress(red.data())},
        {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())},
        {QStringLiteral("gray"), bandAddress(gray.data())},
        {QStringLiteral("minSample"), bandAddress(&minSample)},
        {QStringLiteral("maxSample"), bandAddress(&maxSample)},
        {QStringLiteral("chadapt"), params->chadapt},
        {QStringLiteral("liadapt"), params->liadapt},
        {QStringLiteral("brightness"), p->imageBrightness},
        {QStringLiteral("contrast"), p->imageContrast},
        {QStringLiteral("prop_avg"), p->average},
    };
    // The count is in samples here, so a 400 × 300 plane gives 120000 instead of 300.
    _runPlaneRows("TonemapTransformCh", keys, red.getCols(), red.getRows(), int(red.size()),
                  progress.range("transform"));
}

void FilterTonemappingEngine::normalizeChannel(float min, float max)
{
    // No spread (or no number): the planes stay as they are.
    if (!(max - min > 0.0f) || !tonemapSameSize(red, green, blue))
        return;
    const QVariantMap keys = {
        {QStringLiteral("red"), bandAddress(red.data())},   {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())}, {QStringLiteral("min"), min},
        {QStringLiteral("max"), max},
    };
    _runPlaneRows("TonemapNormalize", keys, red.getCols(), red.getRows(), int(red.size()),
                  progress.range("normalize"));
}

// Measures gray and returns avLum, the geometric mean: values 0.01 and 1 give about 0.1, where a
// plain mean gives 0.505. An empty plane sets all three results to 0.
float FilterTonemappingEngine::calculateLuminance(float &avLum, float &maxLum, float &minLum)
{
    avLum = 0.0f;
    maxLum = 0.0f;
    minLum = 0.0f;
    if (gray.isEmpty())
        return avLum;
    // The minimum starts from a sample, because starting at 0 would hide any positive minimum. The
    // maximum can start at 0, so it is never reported below that.
    float localMax = 0.0f, localMin = gray(0), logSum = 0.0f;
    const Table logbuf = tonemapLogTable(0.0001f);
    const QVariantMap keys = {
        {QStringLiteral("gray"), bandAddress(gray.data())},  {QStringLiteral("maxlum"), bandAddress(&localMax)},
        {QStringLiteral("minlum"), bandAddress(&localMin)},  {QStringLiteral("avlum"), bandAddress(&logSum)},
        {QStringLiteral("logbuf"), bandAddress(logbuf.data())}, {QStringLiteral("width"), int(gray.getCols())},
    };
    _runPlaneRows("TonemapLuminance", keys, gray.getCols(), gray.getRows(), int(gray.getRows()),
                  progress.range("luminance"));
    avLum += logSum;
    maxLum = std::max(maxLum, localMax);
    minLum = localMin;
    // Until this line avLum holds the sum of logarithms; only now does it become a luminance.
    avLum = expf(avLum / float(gray.size()));
    return avLum;
}

void FilterTonemappingEngine::scaleProcess(Array2D<float> &level)
{
    if (!tonemapSameSize(level, red, green, blue, gray))
        return;
    const QVariantMap keys = {
        {QStringLiteral("level"), bandAddress(level.data())}, {QStringLiteral("red"), bandAddress(red.data())},
        {QStringLiteral("green"), bandAddress(green.data())}, {QStringLiteral("blue"), bandAddress(blue.data())},
        {QStringLiteral("gray"), bandAddress(gray.data())},   {QStringLiteral("width"), int(level.getCols())},
    };
    _runPlaneRows("TonemapScale", keys, level.getCols(), level.getRows(), int(level.getRows()),
                  progress.range("scale"));
}

// An empty plane returns 0, which run_hdr_reinhard02 treats as nothing to compress by. Otherwise
// the search starts from the first sample, so a plane of negative values does not report 0.
float FilterTonemappingEngine::getMaxValue(Array2D<float> &level)
{
    if (level.isEmpty())
        return 0.0f;
    float maxval = level(0);
    const QVariantMap keys = {
        {QStringLiteral("level"), bandAddress(level.data())},
        {QStringLiteral("maxval"), bandAddress(&maxval)},
        {QStringLiteral("width"), int(level.getCols())},
    };
    _runPlaneRows("TonemapMaxvalue", keys, level.getCols(), level.getRows(), int(level.getRows()),
                  progress.range("maxval"));
    return maxval;
}

// Works on a bare buffer of width × height samples and takes its progress range from the caller
// instead of a stage name. On a null buffer or an empty size, min and max are left untouched, so
// the caller should set them beforehand.
void FilterTonemappingEngine::getMinMax(float *data, int width, int height, float &min, float &max,
                                        int progressStart, int progressEnd)
{
    if (!data || width <= 0 || height <= 0)
        return;
    min = data[0];
    max = data[0];
    const QVariantMap keys = {
        {QStringLiteral("gray"), bandAddress(data)},
        {QStringLiteral("maxlum"), bandAddress(&max)},
        {QStringLiteral("minlum"), bandAddress(&min)},
        {QStringLiteral("width"), width},
    };
    _runPlaneRows("TonemapMinmax", keys, width, height, height, qMakePair(double(progressStart), double(progressEnd)));
}

void FilterTonemappingEngine::run_result(const QImage &src, QImage &dst)
{
    const QImage pixels = tonemapPixels(src);
    // The kernel reads the planes at the source's pixels: they must be its size.
    if (!tonemapSameSize(red, green, blue) || red.getCols() != pixels.width() || red.getRows() != pixels.height())
        return;
    // A destination of the right size and 32-bit depth is reused and keeps its format; any other
    // is replaced.
    if (dst.size() != pixels.size() || dst.depth() != 32)
        dst = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory could not be allocated, and the kernel would have nowhere
    // to write.
    if (dst.isNull())
        return;
    const QVariantMap keys = {
        {QStringLiteral("red"), bandAddress(red.data())},   {QStringLiteral("green"), bandAddress(green.data())},
        {QStringLiteral("blue"), bandAddress(blue.data())}, {QStringLiteral("amount"), amount},
        {QStringLiteral("skintones"), skintones},           {QStringLiteral("bluetones"), bluetones},
    };
    _runPixelRows("TonemapResult", keys, pixels, &dst, progress.range("result"));
}
