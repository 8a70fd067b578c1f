#include "FilterEnhanceScansWorker.h"

#include "EffectKernelRun.h"
#include "FilterColorWorker.h"
#include "FilterParamSpec.h"
#include "FilterThreadWorkerReq.h"
#include "Lut.h"

#include <QMutexLocker>

#include <limits>

namespace {

const QString kScanType = QStringLiteral("type");
const QString kScanRadius = QStringLiteral("amount");
const QString kScanStrength = QStringLiteral("strength");
const QString kScanShadow = QStringLiteral("shadow");
const QString kScanPreImage = QStringLiteral("preimage");

FilterEnhanceScansWorker::PreparedImage *scanPreparedCache(const QVariantMap &parameters)
{
    const QVariant v = parameters.value(kScanPreImage);
    if (v.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<FilterEnhanceScansWorker::PreparedImage *>(v.value<void *>());
}

} // namespace

// ---- the prepared-image cache ----

void FilterEnhanceScansWorker::PreparedImage::clear()
{
    QImage dropped;
    {
        const QMutexLocker locker(&mLock);
        dropped.swap(mImage);
        ++mGeneration;
    }
    // The pixels go after the lock is released.
}

QImage FilterEnhanceScansWorker::PreparedImage::image(quint64 *generation) const
{
    const QMutexLocker locker(&mLock);
    if (generation)
        *generation = mGeneration;
    return mImage;
}

bool FilterEnhanceScansWorker::PreparedImage::fill(const QImage &image, quint64 generation)
{
    const QMutexLocker locker(&mLock);
    if (generation != mGeneration)
        return false;
    mImage = image;
    return true;
}

// ---- the worker ----

FilterParamSpec FilterEnhanceScansWorker::parameterSpec() const
{
    return FilterParamSpec()
        // Types outside 0 .. 3 are valid: they leave the source as it is.
        .addInt(kScanType, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
        .addReal(kScanRadius, 0, 0, 100)
        .addReal(kScanStrength, 0, 0, 100)
        .addReal(kScanShadow, 0, 0, 100)
        .addPointer(kScanPreImage, false);
}

QImage FilterEnhanceScansWorker::negateImage(const QImage &image, const QVariantMap &, int progressStart,
                                             int progressEnd)
{
    Lut lut;
    lut.setNegative();
    return EffectKernelRun::intoNew(*this, QStringLiteral("Lut"), image,
                                    {{QStringLiteral("lutRgb"), bandAddress(&lut)}}, progressStart, progressEnd);
}

void FilterEnhanceScansWorker::_negateOwnImage(QImage &image, const QVariantMap &parameters, int progressStart,
                                               int progressEnd)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = negateImage(image, parameters, progressStart, progressEnd);
        return;
    }
    Lut lut;
    lut.setNegative();
    EffectKernelRun::rows(*this, QStringLiteral("Lut"), image, image, {{QStringLiteral("lutRgb"), bandAddress(&lut)}},
                          progressStart, progressEnd);
}

QImage FilterEnhanceScansWorker::blendImage(const QImage &image, const QImage &pattern, const QVariantMap &,
                                            int progressStart, int progressEnd, ColorUtil::BlendMode mode)
{
    if (pattern.isNull())
        return QImage();
    const QVariantMap band{{QStringLiteral("pattern"), bandAddress(&pattern)},
                           {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(mode)},
                           {QStringLiteral("alpha"), 100}};
    return EffectKernelRun::intoNew(*this, QStringLiteral("Blend"), image, band, progressStart, progressEnd);
}

QImage FilterEnhanceScansWorker::enhanceDarkenImage(const QImage &image, const QImage &pattern,
                                                    const QVariantMap &parameters, int progressStart, int progressEnd)
{
    return blendImage(image, pattern, parameters, progressStart, progressEnd, ColorUtil::BlendColorDodge);
}

QImage FilterEnhanceScansWorker::enhanceBrightenImage(const QImage &image, const QImage &pattern,
                                                      const QVariantMap &parameters, int progressStart,
                                                      int progressEnd)
{
    return blendImage(image, pattern, parameters, progressStart, progressEnd, ColorUtil::BlendVividLight);
}

QImage FilterEnhanceScansWorker::prepareImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const int amount = parameters.value(kScanRadius).toInt();
    const int mid = progressStart + int((progressEnd - progressStart) * 0.1);
    const QImage negative = negateImage(source, parameters, progressStart, mid);
    if (negative.isNull() || isAborted())
        return QImage();
    // On the negative the ink is light and the paper dark: the grey minimum takes
    // the strokes away and leaves the inverted paper.
    return EffectKernelRun::intoNew(*this, QStringLiteral("ErodeGray"), negative,
                                    {{QStringLiteral("kernelSize"), (amount + 10) / 10.0}}, mid, progressEnd);
}

QImage FilterEnhanceScansWorker::_grey(const QImage &image, int start, int end)
{
    FilterColorWorker colour;
    colour.setController(controller());
    return colour.processImage(image, {{QStringLiteral("mode"), QStringLiteral("GrayScale")}}, start, end);
}

QImage FilterEnhanceScansWorker::_document(const QImage &source, const QVariantMap &parameters, int type, int start,
                                           int end)
{
    const double span = end - start;
    const int t10 = int(0.1 * span);
    const int t20 = int(0.2 * span);
    const int t50 = int(0.5 * span);
    const int p0 = start + t10;
    const int p1 = p0 + t50;

    PreparedImage *cache = scanPreparedCache(parameters);
    quint64 generation = 0;
    QImage prepared = cache ? cache->image(&generation) : QImage();
    // An estimate of another size belongs to another photo.
    if (prepared.size() != source.size())
        prepared = QImage();
    if (prepared.isNull()) {
        prepared = prepareImage(source, parameters, p0, p1);
        if (prepared.isNull() || isAborted())
            return QImage();
        if (cache)
            cache->fill(prepared, generation);
    }

    QImage result = enhanceDarkenImage(source, prepared, parameters, p1, p1 + t20 / 2);
    if (result.isNull() || isAborted())
        return QImage();
    const int shadow = parameters.value(kScanShadow).toInt();
    // At shadow 100 the kernel reads nothing of the vivid-light blend.
    QImage bright;
    if (shadow < 100) {
        bright = enhanceBrightenImage(source, prepared, parameters, p1 + t20 / 2, p1 + t20);
        if (bright.isNull() || isAborted())
            return QImage();
    }
    prepared = QImage();

    const int length = type == 1 ? t20 : t10;
    QVariantMap band = parameters;
    band.remove(kScanPreImage);
    if (!bright.isNull())
        band.insert(QStringLiteral("brighten"), bandAddress(bright.constBits()));
    else
        band.remove(QStringLiteral("brighten"));
    EffectKernelRun::rows(*this, QStringLiteral("EnhanceScans"), source, result, band, p1 + t20, p1 + t20 + length);
    bright = QImage();
    if (isAborted())
        return QImage();
    if (type == 1)
        return _grey(result, p1 + t20 + length, end);
    return result;
}

QImage FilterEnhanceScansWorker::_text(const QImage &source, const QVariantMap &parameters, int start, int end)
{
    const double span = end - start;
    const int t10 = int(0.1 * span);
    const int t50 = int(0.5 * span);
    const int t = start + t10 + t50;

    // The grey and the letters are this run's own images: each is negated over its
    // own pixels.
    QImage inverted = _grey(source, start, start);
    if (inverted.isNull() || isAborted())
        return QImage();
    _negateOwnImage(inverted, parameters, start, start + t10);
    if (inverted.isNull() || isAborted())
        return QImage();
    QVariantMap band = parameters;
    band.remove(kScanPreImage);
    band.insert(QStringLiteral("radius"), 12);
    band.insert(QStringLiteral("offset"), 7);
    // White where the inverted grey stands out of its neighbourhood: the letters.
    QImage mask =
        EffectKernelRun::intoNew(*this, QStringLiteral("AdaptiveThresholdGray"), inverted, band, start + t10, t);
    inverted = QImage();
    if (mask.isNull() || isAborted())
        return QImage();
    _negateOwnImage(mask, parameters, t, t + t10);
    if (mask.isNull() || isAborted())
        return QImage();
    // Lighten against black letters on white keeps the letters' own colours.
    return blendImage(source, mask, parameters, t + t10, end, ColorUtil::BlendLighten);
}

QImage FilterEnhanceScansWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    const int type = parameters.value(kScanType).toInt();
    switch (type) {
    case 0:
    case 1:
        return _document(source, parameters, type, progressStart, progressEnd);
    case 2:
        return _text(source, parameters, progressStart, progressEnd);
    case 3:
        return _grey(source, progressStart, progressEnd);
    default:
        return source;
    }
}
