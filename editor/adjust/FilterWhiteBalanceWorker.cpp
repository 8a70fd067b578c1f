/*
 * Neutralises the cast of one picked colour: the colour yields a temperature and tint, which
 * prepare a single engine shared by the bands that fill the result.
 */
#include "FilterWhiteBalanceWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWhiteBalanceEngine.h"
#include "ImageUtil.h"

QImage FilterWhiteBalanceWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || result.isNull())
        return QImage();
    // A missing colour reads as 0; its channels then count as 1 each, the same target as a grey.
    const unsigned int color = unsigned(parameters.value(QStringLiteral("color")).toInt());
    double temperature = 0;
    double green = 0;
    FilterWhiteBalanceEngine::autoWBAdjustementFromColor(color, temperature, green);
    // The engine stays on this stack for the whole blocking run; the bands only read it.
    FilterWhiteBalanceEngine engine;
    engine.preserveLuminosity = parameters.value(QStringLiteral("preserve_luminosity")).toBool();
    // Black 0 and exposure 0 span the table over 0 to 256, and gamma 1 gives exponent 0.335 +
    // 0.665 = 1, so only dark bends it, near black.
    engine.prepare(0, 0, temperature, green, 0.5, 1, 1);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("WhiteBalance");
    req.setImages(image, result);
    const QVariantMap band{{QStringLiteral("engine"), QVariant::fromValue<void *>(&engine)}};
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}
