/*
 * Turns a picture into an edge image in three kernel passes: grey conversion, a blur of the grey
 * picture in place, and edge detection into a second image. Three further methods expose single
 * stages, to be called in the order sobelImage, nonMaxSuppImage, thresholdImage, with the caller's
 * angle map linking the first two. processImage does not call them itself.
 */
#include "FilterCannyEdgeWorker.h"

#include "ColorMatrix.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"


namespace {

constexpr int kCannyDefaultAmount = 9;
constexpr int kCannyMaxAmount = 10000;
constexpr float kCannyBlurRadius = 3.0f;

} // namespace

QImage FilterCannyEdgeWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    int amount = parameters.value(QStringLiteral("amount")).toInt();
    // An amount of 0, which is also what a missing parameter reads as, stands for the default of
    // 9.
    if (amount == 0)
        amount = kCannyDefaultAmount;
    // For progress 0 to 100 the span is 101, so the grey pass reports 0 to 10, the blur 10 to 60
    // and the edge pass 60 to 70.
    const int span = progressEnd - progressStart + 1;
    const int t10 = int(0.1 * span);
    const int t50 = int(0.5 * span);
    const int blurEnd = progressStart + t10 + t50;

    // Taken first, so that a picture too large for them costs no work.
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage edges = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || edges.isNull())
        return QImage();

    ColorMatrix grey;
    grey.reset();
    grey.setGrayscale();
    EffectKernelRun::rows(*this, QStringLiteral("ColorMatrix"), image, result,
                          {{QStringLiteral("matrix"), QVariant::fromValue(grey)}}, progressStart,
                          progressStart + t10);

    // The blur reads and writes the same image and is given the address of this local as its
    // temporary image, so the variable must live until the run is over.
    QImage blurTemp;
    FilterThreadWorkerReq blur;
    blur.name = QStringLiteral("BlurGray");
    blur.setImages(result, result);
    runThreadWorkerYX(&blur,
                      {{QStringLiteral("radius"), kCannyBlurRadius},
                       {QStringLiteral("tempImage"), bandAddress(&blurTemp)}},
                      true, progressStart + t10, blurEnd);

    // The edge pass writes to a separate image, so the blurred grey values in result stay intact
    // while it reads them.
    EffectKernelRun::rows(*this, QStringLiteral("CannyEdge"), result, edges,
                          {{QStringLiteral("amount"), amount},
                           {QStringLiteral("reverse"), parameters.value(QStringLiteral("reverse")).toBool()}},
                          blurEnd, blurEnd + t10);
    return edges;
}

// Returns the gradient magnitude as a new image and passes angles to the kernel as its angle map.
// The caller owns that memory and must keep it for nonMaxSuppImage. Reverse is fixed to true here;
// the user's choice comes in with thresholdImage.
QImage FilterCannyEdgeWorker::sobelImage(const QImage &grey, float *angles, int amount, int progressStart,
                                         int progressEnd)
{
    QImage magnitude = ImageUtil::newImage(grey.size(), QImage::Format_ARGB32_Premultiplied);
    if (magnitude.isNull())
        return QImage();
    EffectKernelRun::rows(*this, QStringLiteral("SobelEdgeGray"), grey, magnitude,
                          {{QStringLiteral("reverse"), true},
                           {QStringLiteral("amount"), amount},
                           {QStringLiteral("anglemap"), bandAddress(angles)}},
                          progressStart, progressEnd);
    return magnitude;
}

// Takes the magnitude and the angle map of the same sobelImage call, since both describe the same
// pixels. The result goes to a new image, so the magnitude stays available for thresholdImage; a
// failed allocation gives a null image.
QImage FilterCannyEdgeWorker::nonMaxSuppImage(const QImage &magnitude, const float *angles)
{
    QImage suppressed = ImageUtil::newImage(magnitude.size(), QImage::Format_ARGB32_Premultiplied);
    if (suppressed.isNull())
        return QImage();
    // Silent: the steps after the gradients report no progress.
    EffectKernelRun::rows(*this, QStringLiteral("CannyNonMaxSuppression"), magnitude, suppressed,
                          {{QStringLiteral("anglemap"), bandAddress(angles)}}, 0, 0);
    return suppressed;
}

// The suppressed image comes by value because it is both the kernel's target and the return value.
QImage FilterCannyEdgeWorker::thresholdImage(const QImage &magnitude, QImage suppressed,
                                             const QVariantMap &parameters)
{
    // Both images must cover the same pixels. The test also stops a null suppressed image, left by
    // a failed earlier step, when the magnitude is a real picture.
    if (suppressed.size() != magnitude.size())
        return QImage();
    EffectKernelRun::rows(*this, QStringLiteral("CannyThreshold"), magnitude, suppressed,
                          {{QStringLiteral("reverse"), parameters.value(QStringLiteral("reverse")).toBool()}},
                          0, 0);
    return suppressed;
}

FilterParamSpec FilterCannyEdgeWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("amount"), 0, 0, kCannyMaxAmount)
        .addBool(QStringLiteral("reverse"), false);
}

LV_FILTER_WORKER(FilterCannyEdgeWorker);
