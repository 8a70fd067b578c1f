#include "FilterFilmWorker.h"

#include "CoResource.h"
#include "Curve.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"
#include "Lut.h"

namespace {

const QString kFilmMode = QStringLiteral("mode");
const QString kFilmPath = QStringLiteral("path");
const QString kFilmStrength = QStringLiteral("strength");
const QString kFilmHistogram = QStringLiteral("histogram");
const QString kFilmHistogramOriginal = QStringLiteral("histogramOriginal");
const QString kFilmCinema = QStringLiteral("@Cinema");
// Curve files are read only below this folder: a path from a recipe, preset or
// project must not open an arbitrary file.
const QString kFilmCurveRoot = QStringLiteral(":/res");

// A histogram only from a void pointer: a number or a text under the key (a map
// read from a file) never becomes an address.
Histogram *filmHistogramOf(const QVariantMap &parameters, const QString &key)
{
    const QVariant value = parameters.value(key);
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<Histogram *>(value.value<void *>());
}

QVariant filmPointer(const void *pointer)
{
    return QVariant::fromValue(const_cast<void *>(pointer));
}

} // namespace

FilterFilmWorker::FilterFilmWorker() = default;

FilterFilmWorker::~FilterFilmWorker()
{
    delete mLensflareWorker;
}

QImage FilterFilmWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    const QString mode = parameters.value(kFilmMode).toString();
    if (mode == QLatin1String("Film"))
        return processFilm(image, parameters, false, progressStart, progressEnd);
    if (mode == QLatin1String("Duotone"))
        return processFilm(image, parameters, true, progressStart, progressEnd);
    return image;
}

void FilterFilmWorker::reset(const QVariant &value)
{
    if (mLensflareWorker)
        mLensflareWorker->reset(value);
}

FilterParamSpec FilterFilmWorker::parameterSpec() const
{
    return FilterParamSpec().addPointer(kFilmHistogram, false).addPointer(kFilmHistogramOriginal, false);
}

void FilterFilmWorker::_runHistogram(const QImage &image, void *histogram, int progressStart, int progressEnd)
{
    static_cast<Histogram *>(histogram)->reset();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Histogram");
    QImage none;
    req.setImages(image, none);
    runThreadWorkerY(&req, {{kFilmHistogram, filmPointer(histogram)}}, true, progressStart, progressEnd);
}

QImage FilterFilmWorker::processFilm(const QImage &image, const QVariantMap &parameters, bool grayscale,
                                     int progressStart, int progressEnd)
{
    const QImage source = prepareSourceImage(image);
    Histogram *result = filmHistogramOf(parameters, kFilmHistogram);
    Histogram *original = filmHistogramOf(parameters, kFilmHistogramOriginal);

    // With a result histogram the look-up pass takes the middle 80 % of the range.
    int lutStart = progressStart;
    int lutEnd = progressEnd;
    if (result) {
        lutStart = int(progressStart + 0.1 * (progressEnd - progressStart));
        lutEnd = int(progressStart + 0.9 * (progressEnd - progressStart));
    }
    if (original)
        _runHistogram(source, original, progressStart, lutStart);

    Lut lutRgb;
    Lut lutHsl;
    if (!prepareLut(parameters, lutRgb, lutHsl)) {
        if (result)
            _runHistogram(source, result, lutStart, progressEnd);
        return source;
    }

    QImage destination(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut");
    req.setImages(source, destination);
    runThreadWorkerY(&req,
                     {{QStringLiteral("grayscale"), grayscale},
                      {QStringLiteral("lutRgb"), filmPointer(&lutRgb)},
                      {QStringLiteral("lutHsl"), filmPointer(&lutHsl)}},
                     true, lutStart, lutEnd);
    if (result)
        _runHistogram(destination, result, lutEnd, progressEnd);
    return destination;
}

bool FilterFilmWorker::prepareLut(const QVariantMap &parameters, Lut &lutRgb, Lut &lutHsl)
{
    const QString path = parameters.value(kFilmPath).toString();
    float strength = parameters.value(kFilmStrength).toFloat();
    if (strength > 1.5f)
        strength = 1.5f;
    else if (!(strength > 0.5f))
        strength = 0.5f;
    if (path.isEmpty())
        return false;

    if (path != kFilmCinema) {
        // An unreadable file, or one outside the resource root, leaves the identity curve.
        Curve curve;
        const QString file = CoResource::contentFile(path, kFilmCurveRoot);
        if (!file.isEmpty())
            curve.fromAcvFile(file);
        lutRgb = curve.toLut(strength);
        return true;
    }

    // The cinema look: contrast on red and green, blue untouched, saturation cut.
    unsigned char contrast[256];
    Lut::makeLight(0, long(30 * strength), contrast);
    lutRgb = Lut(contrast, contrast, nullptr);
    lutHsl.setShiftHsl(0, int(-80 * strength), 0, 0, 0);
    return true;
}

LV_FILTER_WORKER(FilterFilmWorker);
