/*
 * Turns a photo into black and white, either against one level for the whole picture or against
 * the local mean around each pixel. processImage picks the path: the adaptive one goes through
 * preProcessImage and postProcessImage, the other uses a given level or one found by Otsu's method
 * from a grey histogram. Each stage gets its own slice of the progress range. The caller can pass
 * pointers to keep the pre-processed picture between runs and to receive the level found.
 */
#include "FilterThresholdWorker.h"

#include "ColorMatrix.h"
#include "EffectKernelRun.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <memory>

namespace {

const QString kThresholdAdaptive = QStringLiteral("adaptive");
const QString kThresholdLevel = QStringLiteral("threshold");
const QString kThresholdBuffer = QStringLiteral("threshold_buf");
// Besides being a parameter of this worker, this key carries the radius to the blur and median
// kernels.
const QString kThresholdRadius = QStringLiteral("radius");
const QString kThresholdDelta = QStringLiteral("delta");
const QString kThresholdMedian = QStringLiteral("median");
const QString kThresholdBlur = QStringLiteral("blur");
const QString kThresholdPreImage = QStringLiteral("preimage");

// Radius and tolerance of the preset levels 1 to 10.
constexpr int kThresholdLevels[10][2] = {{1, 1},  {2, 1},  {4, 2},   {6, 2},   {10, 3},
                                         {20, 3}, {50, 3}, {100, 3}, {150, 3}, {200, 5}};

// A missing key or any type other than void * gives null. The cast itself is unchecked, so the
// caller must store a pointer to exactly T under that key.
template <class T>
T *thresholdPointer(const QVariantMap &parameters, const QString &key)
{
    const QVariant v = parameters.value(key);
    return v.userType() == QMetaType::VoidStar ? static_cast<T *>(v.value<void *>()) : nullptr;
}

// Reuses a scratch picture of the right size and format with its old pixels still in it, so the
// next kernel has to write every pixel.
bool thresholdScratch(QImage &scratch, const QSize &size)
{
    if (scratch.isNull() || scratch.size() != size || scratch.format() != QImage::Format_ARGB32_Premultiplied)
        scratch = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    return !scratch.isNull();
}

// The median and the blur move alpha with the grey; the thresholds keep the alpha
// of what they read, so the pre-processed picture takes the source's alpha back
// (transparent pixels stay transparent) with its grey limited to it.
void thresholdKeepAlpha(const QImage &source, QImage &grey)
{
    for (int y = 0; y < grey.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const uint32_t a = qAlpha(from[x]);
            // Premultiplied colour may not exceed alpha: grey 200 at alpha 128 becomes 128. Red
            // alone is read because the three channels are equal in a grey picture.
            const uint32_t g = qMin(uint32_t(qRed(to[x])), a);
            // The factor copies the grey into all three channels, 0x80 to 0x808080.
            to[x] = a << 24 | g * 0x010101u;
        }
    }
}

} // namespace

FilterThresholdWorker::FilterThresholdWorker()
{
    auto *preset = new FilterWorkerPreset;
    for (int value = 1; value <= 10; ++value)
        preset->addLevel(value, QString::number(value), QString());
    preset->setDefaultLevel(7);
    setPreset(preset);
}

ActionProperty FilterThresholdWorker::presetActionProperty() const
{
    // The clamp keeps the table index within 0 to 9; level 7, for example, gives radius 50 and
    // tolerance 3.
    const int value = qBound(1, preset() ? preset()->value() : 8, 10);
    ActionProperty property;
    property.set(kThresholdRadius, double(kThresholdLevels[value - 1][0]));
    property.set(kThresholdDelta, double(kThresholdLevels[value - 1][1]));
    property.set(kThresholdAdaptive, true);
    return property;
}

// Some values are switches: level -1 asks for the Otsu level, and radius 0 or tolerance 0 makes
// postProcessImage use its own 21 or 8.
FilterParamSpec FilterThresholdWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addReal(kThresholdRadius, 0, 0, 200)
        .addInt(kThresholdDelta, 0, 0, 255)
        .addInt(kThresholdLevel, 0, -1, 255)
        .addReal(kThresholdBlur, 0, 0, 100)
        .addPointer(kThresholdPreImage, false)
        .addPointer(kThresholdBuffer, false);
}

QImage FilterThresholdWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const bool adaptive = parameters.value(kThresholdAdaptive).toBool();
    const double blur = parameters.value(kThresholdBlur).toDouble();
    QImage *cache = thresholdPointer<QImage>(parameters, kThresholdPreImage);
    const int s = progressStart;
    const int e = progressEnd;
    int rest = s;
    QImage pre;
    if (blur != 0 || adaptive) {
        const int g = int((e - s) * 0.3);
        // Only the size is compared, so the caller has to empty the cache when the photo, the blur
        // or the median setting changes.
        if (cache && !cache->isNull() && cache->size() == source.size()) {
            pre = *cache;
        } else {
            QImage scratch;
            pre = preProcessImage(source, scratch, parameters, s, s + g);
            if (pre.isNull())
                return QImage();
            if (cache)
                *cache = pre;
            // Moves on only when the work was really done: for 0 to 100 the later steps start at
            // 30, but after a cache hit they fill the whole range.
            rest = s + g;
        }
    }
    if (isAborted())
        return QImage();
    if (adaptive) {
        QImage scratch;
        return postProcessImage(pre, scratch, parameters, rest, e);
    }

    // Without blur the fixed level works on the photo itself, not on the grey picture.
    const QImage input = blur != 0 ? pre : source;
    int level = parameters.value(kThresholdLevel).toInt();
    if (level == -1) {
        const int third = rest + (e - rest) / 3;
        level = getOtsuThreshold(input, rest, third);
        // Written only when the level was computed; a level given by the caller leaves the buffer
        // alone.
        if (int *buffer = thresholdPointer<int>(parameters, kThresholdBuffer))
            *buffer = level;
        rest = third;
    }
    QImage result = ImageUtil::newImage(input.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    EffectKernelRun::rows(*this, QStringLiteral("ThresholdOtsu"), input, result, {{QStringLiteral("amount"), level}},
                          rest, e);
    return result;
}

// Tries each split of the 256 bins into 0..i and the rest, and keeps the one with the largest
// variance between the two groups. The result is the first level of the upper group: 100 pixels at
// 10 and 100 at 200 give 11. An empty histogram gives 0, and so does a picture of a single grey,
// where no split has pixels on both sides.
int FilterThresholdWorker::otsuLevel(const unsigned int *bins)
{
    double total = 0;
    double muT = 0;
    for (int i = 0; i < 256; ++i) {
        total += bins[i];
        muT += double(i) * bins[i];
    }
    if (total <= 0)
        return 0;
    muT /= total;
    double omega = 0;
    double mu = 0;
    double best = 0;
    int level = -1;
    for (int i = 0; i < 255; ++i) {
        omega += bins[i] / total;
        mu += double(i) * bins[i] / total;
        // Rounding can leave the sum a hair off 1 at the last occupied level.
        if (omega <= 0 || omega >= 1 - 1e-12)
            continue;
        const double d = muT * omega - mu;
        const double sigma = d * d / (omega * (1 - omega));
        // Strictly greater, so among equal splits the lowest wins: in that example all of 10 to
        // 199 reach 9025, and 10 is kept.
        if (sigma > best) {
            best = sigma;
            level = i;
        }
    }
    return level + 1;
}

// The kernel only counts, so the destination is a null image. The histogram sits on the stack and
// is read once the run has returned.
int FilterThresholdWorker::getOtsuThreshold(const QImage &image, int progressStart, int progressEnd)
{
    Histogram histogram;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("HistogramGray");
    QImage none;
    req.setImages(image, none);
    runThreadWorkerY(&req, {{QStringLiteral("histogram"), bandAddress(&histogram)}}, true,
                     progressStart, progressEnd);
    return otsuLevel(histogram.bins(0));
}

// Makes the grey picture that the thresholds read: grey conversion, a tone curve, then the median
// or the blur. When both are set the median wins and the blur is not run.
QImage FilterThresholdWorker::preProcessImage(const QImage &source, QImage &scratch, const QVariantMap &parameters,
                                              int progressStart, int progressEnd)
{
    const double blur = parameters.value(kThresholdBlur).toDouble();
    const bool median = parameters.value(kThresholdMedian).toBool();
    const int s = progressStart;
    // The two colour steps share the first quarter if smoothing follows, 0 to 25 of 100, and
    // otherwise the whole range.
    const int q = median || blur != 0 ? s + (progressEnd - s) / 4 : progressEnd;
    if (!thresholdScratch(scratch, source.size()))
        return QImage();
    ColorMatrix grey;
    grey.reset();
    grey.setGrayscale();
    EffectKernelRun::rows(*this, QStringLiteral("ColorMatrix"), source, scratch,
                          {{QStringLiteral("matrix"), QVariant::fromValue(grey)}}, s, (s + q) / 2);
    Lut light;
    light.setLight(5, 10);
    // A lookup needs no neighbours, so source and destination can be the same picture.
    EffectKernelRun::rows(*this, QStringLiteral("Lut"), scratch, scratch,
                          {{QStringLiteral("lutRgb"), bandAddress(&light)}}, (s + q) / 2, q);
    if (median) {
        // The median reads the neighbours of each pixel, so it writes elsewhere.
        QImage out = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return QImage();
        EffectKernelRun::rows(*this, QStringLiteral("MedianBlurGray3"), scratch, out,
                              {{QStringLiteral("isgray"), 1}, {kThresholdRadius, 3}}, q, progressEnd);
        scratch = out;
    } else if (blur != 0) {
        // Scaled by the shorter side over 960, so that the look does not depend on the photo's
        // size: blur 10 on 4000 x 3000 is a radius of 31.25.
        const double radius = blur * qMin(source.width(), source.height()) / 960.0;
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BlurGray");
        // The non-const bits() detaches scratch from any QImage sharing its pixels before the
        // request uses it for reading and writing.
        scratch.bits();
        req.setImages(scratch, scratch);
        runThreadWorkerYX(&req, {{kThresholdRadius, radius}}, true, q, progressEnd);
    }
    if (median || blur != 0)
        thresholdKeepAlpha(source, scratch);
    return scratch;
}

// Blurs pre into scratch to get the local mean, then compares the two and writes the outcome over
// the mean. pre may share its pixels with the caller's cache, so it serves only as a source.
QImage FilterThresholdWorker::postProcessImage(const QImage &pre, QImage &scratch, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    if (pre.isNull() || !thresholdScratch(scratch, pre.size()))
        return QImage();
    double radius = parameters.value(kThresholdRadius).toDouble();
    if (radius == 0)
        radius = 21;
    int delta = parameters.value(kThresholdDelta).toInt();
    if (delta == 0)
        delta = 8;
    const int m = qMin(pre.width(), pre.height());
    const int s = progressStart;
    const int split = s + 2 * (progressEnd - s) / 3;
    FilterThreadWorkerReq blur;
    blur.name = QStringLiteral("BlurGray");
    blur.setImages(pre, scratch);
    // The default radius 21 becomes 42 on a picture whose shorter side is 1920.
    runThreadWorkerYX(&blur, {{kThresholdRadius, m / 960.0 * radius}}, true, s, split);
    if (isAborted())
        return QImage();
    // Entry k: white when the grey less its mean, k - 255, is above -delta.
    unsigned char table[768];
    // With delta 8, entry 248 (7 below the mean) is white and entry 247 (8 below) is black. Byte
    // differences run from -255 to 255, so they use entries 0 to 510.
    for (int k = 0; k < 768; ++k)
        table[k] = k - 255 > -delta ? 255 : 0;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Threshold");
    scratch.bits();
    req.setImages(pre, scratch);
    // Has to follow the blur, since scratch holds the mean until this pass replaces it; the table
    // is a local array and must outlast the run.
    runThreadWorkerY(&req, {{QStringLiteral("table"), bandAddress(table)}}, true, split, progressEnd);
    return scratch;
}

LV_FILTER_WORKER(FilterThresholdWorker);
