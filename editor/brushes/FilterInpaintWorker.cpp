/*
 * Fills the masked part of a photo from its surroundings by one of two routes, chosen by "type".
 * The exemplar route hands the photo and mask to an engine, prepares its boundary, runs the
 * "Inpaint" kernel at one or two scales and lets the engine write the result. The patch-match
 * routes cut a work area around "srcRect", fill that crop and paint it back, optionally with a
 * feathered edge. Both start from a deep copy of the photo, which is also what comes back when
 * there is nothing to fill.
 */
#include "FilterInpaintWorker.h"

#include "BrushInpaintExemplarEngine.h"
#include "BrushInpaintPatchEngine.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QPainter>

#include <cstring>

LV_FILTER_WORKER(FilterInpaintWorker);

namespace {

const QString kInpaintType = QStringLiteral("type");
const QString kInpaintMask = QStringLiteral("maskImage");
const QString kInpaintRect = QStringLiteral("srcRect");
const QString kInpaintIteration = QStringLiteral("iteration");
const QString kInpaintAntialias = QStringLiteral("antialias");
const QString kInpaintScale = QStringLiteral("scale");
const QString kInpaintBrushRadius = QStringLiteral("brushRadius");
const QString kInpaintMarginRate = QStringLiteral("marginRate");

// The caller's mask when it is an 8-bit mask (alpha or grey) of the photo's size, else null.
const QImage *inpaintMaskOf(const QVariantMap &parameters, const QImage &image)
{
    // The map holds a bare pointer, so the caller's mask must outlive the run. A missing key gives
    // null. The equal size lets one rectangle crop photo and mask alike.
    const auto *mask = static_cast<const QImage *>(parameters.value(kInpaintMask).value<void *>());
    if (!mask || mask->isNull() || mask->size() != image.size()
        || (mask->format() != QImage::Format_Alpha8 && mask->format() != QImage::Format_Grayscale8))
        return nullptr;
    return mask;
}

// A deep copy of the photo in memory that faults in by huge pages where the system
// offers them: the result is a whole photo for every stroke.
QImage inpaintCopy(const QImage &image)
{
    if (image.depth() != 32)
        return image.copy();
    QImage out = ImageUtil::newImage(image.size(), image.format());
    // One memcpy of the whole block is right only when both images have the same row stride;
    // otherwise Qt copies.
    if (out.isNull() || out.bytesPerLine() != image.bytesPerLine())
        return image.copy();
    std::memcpy(out.bits(), image.constBits(), size_t(image.sizeInBytes()));
    return out;
}

} // namespace

FilterParamSpec FilterInpaintWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(kInpaintType, 0, 0, 3)
        .addInt(kInpaintIteration, 0, 0, 50)
        .addInt(kInpaintScale, 0, 0, 16)
        .addInt(kInpaintBrushRadius, 0, 0, 5000)
        .addReal(kInpaintMarginRate, 0.5, 0, 4)
        .addBool(kInpaintAntialias, false)
        .addPointer(kInpaintMask, false);
}

QImage FilterInpaintWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // A map without "type" reads as 0 and takes the exemplar route.
    switch (parameters.value(kInpaintType).toInt()) {
    case 0:
        return processImageExemplar(image, parameters);
    case 1:
        return processImagePatchMatch(image, parameters, progressStart, progressEnd);
    case 2:
        return processImagePatchMatchFast(image, parameters, progressStart, progressEnd);
    case 3:
        return processImagePatchMatchSingle(image, parameters, progressStart, progressEnd);
    default:
        // A null image would read as a cancelled job and lose the stroke.
        return inpaintCopy(image);
    }
}

QImage FilterInpaintWorker::processImagePatchMatch(const QImage &image, const QVariantMap &parameters,
                                                   int progressStart, int progressEnd)
{
    return _patchMatch(image, parameters, progressStart, progressEnd, true, false);
}

QImage FilterInpaintWorker::processImagePatchMatchFast(const QImage &image, const QVariantMap &parameters,
                                                       int progressStart, int progressEnd)
{
    return _patchMatch(image, parameters, progressStart, progressEnd, true, true);
}

QImage FilterInpaintWorker::processImagePatchMatchSingle(const QImage &image, const QVariantMap &parameters,
                                                         int progressStart, int progressEnd)
{
    return _patchMatch(image, parameters, progressStart, progressEnd, false, false);
}

QRect FilterInpaintWorker::workArea(const QRect &rect, const QSize &imageSize)
{
    // Each margin equals the rectangle's own side, held to 20..200. A 50 x 8 rectangle gets
    // margins 50 and 20, so 150 x 48 before clipping to the photo.
    const int mx = qBound(20, rect.width(), 200), my = qBound(20, rect.height(), 200);
    return rect.adjusted(-mx, -my, mx, my) & QRect(QPoint(0, 0), imageSize);
}

// The three patch-match types differ only in the two flags: whether the engine is given this
// worker, and kernelIterations. Progress is reported through this worker in every case.
QImage FilterInpaintWorker::_patchMatch(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd, bool withWorker, bool kernelIterations)
{
    QImage out = inpaintCopy(image);
    const QRect rect = parameters.value(kInpaintRect).toRect();
    const int iteration = parameters.value(kInpaintIteration).toInt();
    const bool antialias = parameters.value(kInpaintAntialias).toBool();
    const QImage *mask = inpaintMaskOf(parameters, image);
    if (rect.width() <= 0 || rect.height() <= 0 || !mask || out.depth() != 32
        || !rect.intersects(image.rect()))
        return out;
    BrushInpaintPatchEngine engine(withWorker ? this : nullptr, kernelIterations);
    engine.setProgress(progressStart, progressEnd, this);
    // Clipped first, so the margins are measured from the part of the rectangle inside the photo.
    const QRect area = workArea(rect & image.rect(), image.size());
    const QImage crop = image.copy(area);
    // Separate pixels for input and output: writes to the fill leave crop as it was, and cropMask,
    // passed by pointer, is likewise detached from the caller's mask.
    QImage filled = crop.copy();
    QImage cropMask = mask->copy(area);
    engine.run(crop, filled, &cropMask, area, iteration);
    if (antialias) {
        const QImage feather = blurMask(cropMask);
        // DestinationIn scales the fill's alpha by the feather, so the photo shows through towards
        // the mask's edge. This painter must end with the block, before the fill is drawn as a
        // source below.
        QPainter painter(&filled);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, feather);
    }
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(area.topLeft(), filled);
    return out;
}

// The step follows the short side: an 800 x 600 mask gives 4, which blurMask doubles to a kernel
// radius of 8.
int FilterInpaintWorker::blurRadius(const QSize &size) const
{
    const int s = qMin(size.width(), size.height());
    if (s <= 100)
        return 1;
    if (s <= 250)
        return 2;
    if (s <= 500)
        return 3;
    if (s <= 1000)
        return 4;
    if (s <= 2000)
        return 6;
    if (s <= 4000)
        return 8;
    return 10;
}

// Blurs the mask, confines the blur to the mask, then stretches and eases the ramp. Anything but
// an 8-bit mask gives a null image.
QImage FilterInpaintWorker::blurMask(const QImage &mask)
{
    if (mask.isNull() || mask.depth() != 8)
        return QImage();
    QImage feather = ImageUtil::newImage(mask.size(), QImage::Format_Alpha8);
    if (feather.isNull())
        return QImage();
    feather.fill(0);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlurAlpha8");
    req.setImages(mask, feather);
    runThreadWorkerYX(&req, {{QStringLiteral("radius"), 2 * blurRadius(mask.size())}}, true, 0, 0);
    // Only inwards from the edge: the blur times the mask (as DestinationIn would).
    int g = 255;
    for (int y = 0; y < feather.height(); ++y) {
        uchar *row = feather.scanLine(y);
        const uchar *m = mask.constScanLine(y);
        for (int x = 0; x < feather.width(); ++x) {
            // Rounded division by 255 without dividing: 200 x 128 + 128 = 25728, plus 100, shifted
            // by 8 gives 100; 255 x 255 gives 255 exactly.
            const int t = row[x] * m[x] + 128;
            row[x] = uchar((t + (t >> 8)) >> 8);
            // Zeros are left out, or any pixel outside the mask would pin g at 0.
            if (row[x] && row[x] < g)
                g = row[x];
        }
    }
    // Only 0 and 255 occur, so there is no ramp, and 255 - g would be a zero divisor below.
    if (g == 255)
        return feather;
    // Eased in (t²) from the faintest value, which becomes 0.
    for (int y = 0; y < feather.height(); ++y) {
        uchar *row = feather.scanLine(y);
        for (int x = 0; x < feather.width(); ++x) {
            const int v = row[x];
            // With g = 55, a value of 155 gives t = 0.5 and becomes 63. Zeros must be skipped:
            // their negative t would square to a positive value, here 19, outside the mask.
            if (v > 0 && v < 255) {
                const double t = double(v - g) / double(255 - g);
                row[x] = uchar(int(255.0 * t * t));
            }
        }
    }
    return feather;
}

QImage FilterInpaintWorker::processImageExemplar(const QImage &image, const QVariantMap &parameters)
{
    QImage out = inpaintCopy(image);
    const QImage *mask = inpaintMaskOf(parameters, image);
    if (!mask)
        return out;
    const int scale = parameters.value(kInpaintScale).toInt();
    const int radius = parameters.value(kInpaintBrushRadius).toInt();
    progressChanged(1);
    // An absent key would convert to 0, so the spec's default is repeated here.
    const float marginRate =
        parameters.contains(kInpaintMarginRate) ? parameters.value(kInpaintMarginRate).toFloat() : 0.5f;
    BrushInpaintExemplarEngine engine(scale);
    engine.setMarginRate(marginRate);
    engine.brushRadius = radius;
    engine.prePare(image, mask);
    engine.drawBoundary(false);
    if (radius != 0)
        engine.makeMaskRange();
    engine.drawBoundaryMark(false);
    progressChanged(2);
    engine.checkScale();
    engine.drawBoundary(true);
    if (engine.scale() > 1) {
        engine.drawBoundaryMark(true);
        progressChanged(3);
    }
    QVariantMap keys;
    // No marked pixel: the engine has no buffers for the source map, nothing to fill.
    if (!engine.getDrawSourceParam(keys))
        return out;
    keys.insert(QStringLiteral("func"), QStringLiteral("drawsource"));
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Inpaint");
        QImage none;
        // An empty destination: this pass has no output image, and the engine's keys are its only
        // other channel.
        req.setImages(image, none);
        runThreadWorkerY(&req, keys, true, 3, 4);
    }
    QVariantMap scaled;
    if (engine.getScaleDrawSourceParam(scaled)) {
        scaled.insert(QStringLiteral("func"), QStringLiteral("drawsource"));
        // Held in a local because the request points into its pixels until the kernel has
        // finished.
        const QImage small = engine.getScaledImage();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Inpaint");
        QImage none;
        req.setImages(small, none);
        runThreadWorkerY(&req, scaled, true, 4, 5);
    }
    // Set before run, as the steps up to 5 are already spent; run then reads the photo and writes
    // into the copy.
    engine.progressStart = 5;
    engine.run(this, image, out);
    return out;
}
