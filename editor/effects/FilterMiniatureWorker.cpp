/*
 * Chains a contrast stage, a lens blur and a mask blend, or runs one of the first two alone for a
 * preview. In the full chain the contrast picture feeds the blur, and both then go by address to
 * the mask worker, which blends into the blurred one. Large pictures are shrunk before the blur
 * and enlarged after it, with the radius divided by the same factor. Each stage gets its own slice
 * of the progress range, and a null image from a stage or an abort ends the chain with a null
 * image.
 */
#include "FilterMiniatureWorker.h"

#include "ColorUtil.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <cmath>

namespace {

const QString kMiniatureMode = QStringLiteral("mode");
// Pictures up to this many pixels are blurred at their own size.
constexpr int kMiniatureFullSizePixels = 1232896;

} // namespace

FilterMiniatureWorker::FilterMiniatureWorker()
    // The mask blend lives with the adjustment masks, above this folder.
    : mMaskWorker(FilterWorkerRegistry::create(QStringLiteral("FilterMaskWorker")))
{
}

FilterMiniatureWorker::~FilterMiniatureWorker() = default;

FilterParamSpec FilterMiniatureWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addText(kMiniatureMode, QStringLiteral("all"))
        .addInt(QStringLiteral("amount"), 50, 0, 100)
        .addInt(QStringLiteral("contrast"), 0, -100, 100)
        .addBool(QStringLiteral("isPostProcessing"), false);
}

QImage FilterMiniatureWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    const QString mode = parameters.value(kMiniatureMode).toString();
    const double span = progressEnd - progressStart;
    // Over a range of 0 to 100 the contrast stage ends at 30, the blur at 90 and the mask blend at
    // 100. The contrast stage run alone also stops at 30, which is where a post-processing blur
    // starts.
    const int third = int(progressStart + 0.3 * span);
    if (mode == QLatin1String("contrast"))
        return processContrast(image, parameters, progressStart, third);
    if (mode == QLatin1String("lensblur")) {
        const bool second = parameters.value(QStringLiteral("isPostProcessing")).toBool();
        return processLensblur(image, parameters, second ? third : progressStart, progressEnd);
    }

    const QImage contrast = processContrast(image, parameters, progressStart, third);
    if (contrast.isNull() || isAborted())
        return QImage();
    const int blurEnd = int(0.9 * span + progressStart);
    QImage blurred = processLensblur(contrast, parameters, third, blurEnd);
    if (blurred.isNull() || isAborted())
        return QImage();
    // The registry may have had no mask worker to give. The picture then comes back blurred all
    // over, without a focus region.
    if (!mMaskWorker)
        return blurred;
    mMaskWorker->setController(controller());
    QVariantMap mask;
    mask.insert(QStringLiteral("parameters"), parameters.value(QStringLiteral("miniatureParameters")));
    // Both images are locals passed by address, so they have to live until the mask worker
    // returns.
    mask.insert(QStringLiteral("sourceImagePtr"), bandAddress(&contrast));
    // The blend is written over the blurred image, which nothing else holds: no
    // third full-size image beside it and the sharp one.
    mask.insert(QStringLiteral("resultImagePtr"), bandAddress(&blurred));
    return mMaskWorker->processImage(blurred, mask, blurEnd, progressEnd);
}

QImage FilterMiniatureWorker::processContrast(const QImage &image, const QVariantMap &parameters,
                                              int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const float x = parameters.value(QStringLiteral("contrast")).toInt() / 100.0f;
    // The slopes differ by sign so that the ends meet the bounds: contrast -100 gives alpha 0 and
    // light 0, 0 gives 20 and 10, and 100 gives 50 and 40. A contrast of 0 therefore still changes
    // the picture.
    const int alpha = qBound(0, int((x < 0 ? 20 : 30) * x + 20), 50);
    const int light = qBound(0, int(x * (x < 0 ? 10 : 30) + 10), 40);

    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    const int middle = progressStart + (progressEnd - progressStart) / 2;
    // Without a pattern the blend mixes every channel with itself: a tone table.
    EffectKernelRun::rows(*this, QStringLiteral("Blend"), image, result,
                          {{QStringLiteral("pattern"), bandAddress(nullptr)},
                           {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendOverlay)},
                           {QStringLiteral("alpha"), alpha}},
                          progressStart, middle);
    if (isAborted())
        return QImage();
    Lut lut;
    lut.setLight(0, light);
    // The table is applied in place, with result as both source and target, which saves another
    // full-size image.
    EffectKernelRun::rows(*this, QStringLiteral("Lut"), result, result,
                          {{QStringLiteral("lutRgb"), bandAddress(&lut)}}, middle, progressEnd);
    return isAborted() ? QImage() : result;
}

int FilterMiniatureWorker::reductionFactor(const QSize &size)
{
    // The integer quotient is taken before the root. 4000 x 3000 gives 9 and so factor 3, while
    // 2000 x 1500 gives 2 and so factor 1. A factor of 2 needs a quotient of 4, that is 4931584
    // pixels.
    const int pixels = int(qint64(size.width()) * size.height());
    return int(std::sqrt(double(pixels / kMiniatureFullSizePixels)));
}

int FilterMiniatureWorker::blurRadius(const QSize &size, int amount)
{
    const int c = qMax(reductionFactor(size), 1);
    const double a = (amount - 50) / 50.0;
    // Amounts 0, 50 and 100 give 2.5, 6 and 12 for a shorter side of 720. At amount 50 a 4000 x
    // 3000 photo gives 3000 / 720 * 6 = 25, divided by its factor 3 and truncated to 8.
    const double r = qMax(2.5, qMin(12.0, a * (a < 0 ? 3.5 : 6.0) + 6));
    return int(qMax(1.0, qMin(size.width(), size.height()) / 720.0 * r / c));
}

bool FilterMiniatureWorker::_scale(const QImage &image, QImage &scaled, int progressStart, int progressEnd)
{
    // Callers pass a freshly allocated image without checking it, so a failed allocation is caught
    // here.
    if (scaled.isNull())
        return false;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Scale");
    req.setImages(image, scaled);
    runThreadWorkerY(&req, QVariantMap(), false, progressStart, progressEnd);
    return !isAborted();
}

QImage FilterMiniatureWorker::processLensblur(const QImage &image, const QVariantMap &parameters,
                                              int progressStart, int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QSize size = image.size();
    const int k = reductionFactor(size);
    const int c = qMax(k, 1);
    int share = 0;
    QImage working = image;
    if (k >= 2) {
        // The reduced copy and its blur are gone before the full-size steps after
        // them: their memory is given back at once rather than kept for reuse.
        const QSize target = size.scaled(QSize(size.width() / c, size.height() / c), Qt::KeepAspectRatio);
        // Each scaling takes a tenth of the range: for 30 to 90 the reduction ends at 36, the blur
        // at 84 and the enlargement at 90. Without a reduction the share stays 0 and the blur has
        // the whole range.
        share = (progressEnd - progressStart) / 10;
        // A very thin picture can divide down to a side of 0, so each side is kept at 1 or more.
        working = ImageUtil::newScratchImage(target.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        if (!_scale(image, working, progressStart, progressStart + share))
            return QImage();
    }
    QImage blurred = k >= 2 ? ImageUtil::newScratchImage(working.size(), QImage::Format_ARGB32_Premultiplied)
                            : ImageUtil::newImage(working.size(), QImage::Format_ARGB32_Premultiplied);
    if (blurred.isNull())
        return QImage();
    // The radius is asked for with the full size, not that of the working copy, because
    // blurRadius() already divides by the reduction factor.
    EffectKernelRun::rows(*this, QStringLiteral("LensBlur"), working, blurred,
                          {{QStringLiteral("radius"), blurRadius(size, parameters.value(QStringLiteral("amount")).toInt())}},
                          progressStart + share, progressEnd - share);
    if (isAborted())
        return QImage();
    // Equal sizes mean that nothing was reduced, so the blurred image is the final one.
    if (blurred.size() == size)
        return blurred;
    working = QImage();
    QImage back = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    return _scale(blurred, back, progressEnd - share, progressEnd) ? back : QImage();
}

LV_FILTER_WORKER(FilterMiniatureWorker);
