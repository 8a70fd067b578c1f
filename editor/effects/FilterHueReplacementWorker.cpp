/*
 * Recolours a picture with one of three kernels picked from the key colour. processImage() first
 * prepares the source and allocates the result, then builds a small map of bounded values. It may
 * also let the mask source make a bitmap of the picture's size, and it hands everything to the
 * threaded run. A null picture, a failed allocation or an abort gives a null image.
 */
#include "FilterHueReplacementWorker.h"

#include "ColorUtil.h"
#include "EditorMaskSource.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <cmath>

namespace {

// A missing, unconvertible or non-finite value gives 0.0 rather than lo, and each range used here
// contains 0. The caller truncates tolerance and hue to int afterwards, so 20.7 arrives as 20.
double hueReplacementReal(const QVariantMap &parameters, const QString &name, double lo, double hi)
{
    bool ok = false;
    const double v = parameters.value(name).toDouble(&ok);
    return ok && std::isfinite(v) ? qBound(lo, v, hi) : 0.0;
}

} // namespace

QString FilterHueReplacementWorker::kernelOf(QRgb color)
{
    int h, s, v;
    ColorUtil::RgbToHsv(qRed(color), qGreen(color), qBlue(color), h, s, v);
    // Darkness is tested before greyness, so black, which is both, takes the black kernel.
    if (v <= 50)
        return QStringLiteral("HueReplacementBlack");
    if (s <= 50)
        return QStringLiteral("HueReplacementSat");
    return QStringLiteral("HueReplacement");
}

QImage FilterHueReplacementWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                                int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();

    bool ok = false;
    uint color = parameters.value(QStringLiteral("color")).toUInt(&ok);
    // A missing or unreadable key colour counts as 0, which is black and so selects
    // "HueReplacementBlack".
    if (!ok)
        color = 0;
    // Only the keys the kernels read travel on.
    QVariantMap band{
        {QStringLiteral("tolerance"), int(hueReplacementReal(parameters, QStringLiteral("tolerance"), 0, 180))},
        {QStringLiteral("newHue"), int(hueReplacementReal(parameters, QStringLiteral("hue"), 0, 360))},
        {QStringLiteral("color"), color},
        {QStringLiteral("saturation"), hueReplacementReal(parameters, QStringLiteral("saturation"), -100, 100)},
        {QStringLiteral("lightness"), hueReplacementReal(parameters, QStringLiteral("lightness"), -100, 100)},
    };
    auto *mask = static_cast<EditorMaskSource *>(parameters.value(QStringLiteral("_maskSourcePtr")).value<void *>());
    if (mask && parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool()) {
        // The bitmap has to exist before the run, because the kernels get the address of the
        // mask's own image and not a copy.
        mask->createBitmap(source.size());
        if (mask->bitmapImage().isNull())
            return QImage();
        band.insert(QStringLiteral("maskBitmapPtr"), QVariant::fromValue(static_cast<void *>(&mask->bitmapImage())));
    }
    FilterThreadWorkerReq req;
    req.name = kernelOf(color);
    req.setImages(source, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    // An aborted run may have filled just some rows, so the partial result is dropped.
    if (isAborted())
        return QImage();
    return result;
}

FilterParamSpec FilterHueReplacementWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addValue(QStringLiteral("color"), QMetaType::UInt, 0u)
        .addReal(QStringLiteral("tolerance"), 20, 0, 180)
        .addInt(QStringLiteral("hue"), 180, 0, 360)
        .addReal(QStringLiteral("saturation"), 0, -100, 100)
        .addReal(QStringLiteral("lightness"), 0, -100, 100)
        .addBool(QStringLiteral("makeMaskBitmapImage"), false)
        .addPointer(QStringLiteral("_maskSourcePtr"), false);
}

LV_FILTER_WORKER(FilterHueReplacementWorker);
