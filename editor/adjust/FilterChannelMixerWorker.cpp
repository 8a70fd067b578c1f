/*
 * Limits the mixing cells in a private copy of the parameters, then runs one pass over row bands
 * from the source into a new image.
 */
#include "FilterChannelMixerWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterChannelMixerWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    // The copy leaves the caller's map as it was; "mono" passes through unchanged.
    QVariantMap band = parameters;
    for (const char *name : {"rr", "rg", "rb", "gr", "gg", "gb", "br", "bg", "bb", "mr", "mg", "mb", "cr", "cg", "cb",
                             "cm"}) {
        const QString key = QLatin1String(name);
        const auto it = band.find(key);
        // A missing cell stays missing instead of being added as 0. A present one is stored back
        // as an int, and text that is no number becomes 0.
        if (it != band.end())
            *it = qBound(-100000, it->toInt(), 100000);
    }
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ChannelMixer");
    req.setImages(image, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterChannelMixerWorker::parameterSpec() const
{
    FilterParamSpec spec;
    for (const char *name : {"rr", "rg", "rb", "gr", "gg", "gb", "br", "bg", "bb", "mr", "mg", "mb", "cr", "cg", "cb",
                             "cm"})
        spec.addInt(QLatin1String(name), 0, -200, 200);
    // These limits are not enforced by processImage, which lets a cell of 300 through.
    return spec.addBool(QStringLiteral("mono"), false);
}

LV_FILTER_WORKER(FilterChannelMixerWorker);
