/*
 * Finds dark spots under the user's brush and has them filled from their surroundings. A crop of
 * the photo is thresholded and, if asked, eroded; the result then either paints a red preview or
 * narrows a copy of the brush mask to the spots, which goes with the photo to the inpainting
 * worker. The helper workers are made once in the constructor and get the current controller
 * before each use.
 */
#include "FilterFreckleRemovalWorker.h"

#include "FilterSimpleWorker.h"
#include "FilterWorkerRegistry.h"

LV_FILTER_WORKER(FilterFreckleRemovalWorker);

namespace {

const QString kFreckleRect = QStringLiteral("srcRect");
const QString kFreckleView = QStringLiteral("viewThreshold");
const QString kFreckleDetail = QStringLiteral("detail");
const QString kFreckleErode = QStringLiteral("erode");
const QString kFreckleMask = QStringLiteral("maskImage");

} // namespace

FilterFreckleRemovalWorker::FilterFreckleRemovalWorker()
    : mInpaintWorker(FilterWorkerRegistry::create(QStringLiteral("FilterInpaintWorker"))),
      mThresholdWorker(FilterWorkerRegistry::create(QStringLiteral("FilterThresholdWorker"))),
      mErodeWorker(new FilterSimpleWorker(QStringLiteral("Erode")))
{
}

FilterFreckleRemovalWorker::~FilterFreckleRemovalWorker() = default;

FilterParamSpec FilterFreckleRemovalWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(kFreckleDetail, 1, 0, 2)
        .addBool(kFreckleView, false)
        .addBool(kFreckleErode, true)
        .addPointer(kFreckleMask, false);
}

QVariantMap FilterFreckleRemovalWorker::detectionParameters(int detail, double scale)
{
    // For a 3000 x 2000 photo and a 500 x 400 rectangle the scale is 2000 / 400 = 5, so detail 0,
    // 1 and 2 give radii of 250, 50 and 10.
    double radius = 10.0 * scale;
    int delta = 3;
    if (detail == 0) {
        radius = 50.0 * scale;
    } else if (detail == 2) {
        radius = 2.0 * scale;
        delta = 1;
    }
    return {{QStringLiteral("adaptive"), true}, {QStringLiteral("radius"), radius}, {QStringLiteral("delta"), delta}};
}

QImage FilterFreckleRemovalWorker::processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                                                int progressEnd)
{
    // Clipped to the photo, because the loops below address rows and columns of the mask and the
    // result by this rectangle.
    const QRect R = parameters.value(kFreckleRect).toRect() & source.rect();
    const auto *mask = static_cast<const QImage *>(parameters.value(kFreckleMask).value<void *>());
    // An empty rectangle would divide the scale by zero; the mask must cover the photo.
    if (R.isEmpty() || !mThresholdWorker || !mask || mask->isNull() || mask->depth() != 8
        || mask->size() != source.size())
        return source;
    const QImage crop = source.copy(R);
    const double k = double(qMin(source.width(), source.height())) / double(qMin(R.width(), R.height()));
    mThresholdWorker->setController(controller());
    QImage T = mThresholdWorker->processImage(
        crop, detectionParameters(parameters.value(kFreckleDetail).toInt(), k), progressStart, progressEnd);
    if (parameters.value(kFreckleErode).toBool() && !T.isNull()) {
        mErodeWorker->setController(controller());
        T = mErodeWorker->processImage(T, {{QStringLiteral("kernelSize"), 2}}, progressStart, progressEnd);
    }
    // The loops run over T's size but write at R's place in the mask, so a result of another size
    // could reach past the rows.
    if (T.isNull() || T.size() != R.size() || isAborted())
        return source;
    // The loop reads each pixel as a 32-bit QRgb, whatever format the workers returned.
    T = T.convertToFormat(QImage::Format_ARGB32);
    // A deep copy, since the loop erases brushed pixels and the caller's mask must keep them.
    QImage M = mask->copy();
    const bool view = parameters.value(kFreckleView).toBool();
    QImage result =
        view ? (source.depth() == 32 ? source.copy() : source.convertToFormat(QImage::Format_ARGB32_Premultiplied))
             : QImage();
    bool spot = false;
    for (int y = 0; y < T.height(); ++y) {
        const auto *t = reinterpret_cast<const QRgb *>(T.constScanLine(y));
        uchar *m = M.scanLine(R.top() + y) + R.left();
        QRgb *out = view ? reinterpret_cast<QRgb *>(result.scanLine(R.top() + y)) + R.left() : nullptr;
        // In the threshold result a red of 0 marks a spot. A mask byte of 255 over red 255 is
        // cleared to 0; over red 0 it stays and sets the spot flag; an unbrushed 0 stays 0.
        for (int x = 0; x < T.width(); ++x) {
            // A brushed pixel that is no spot.
            const bool clean = m[x] && qRed(t[x]);
            if (view) {
                if (!clean)
                    out[x] = 0xffff0000u;
            } else if (clean) {
                m[x] = 0;
            } else if (m[x]) {
                spot = true;
            }
        }
    }
    if (view)
        return result;
    // Only a brushed spot is worth filling: a fill over clean skin would change
    // the whole work area through its colour round trip.
    if (!spot || !mInpaintWorker)
        return source;
    mInpaintWorker->setController(controller());
    const QVariantMap fill{{kFreckleRect, parameters.value(kFreckleRect)},
                           {kFreckleMask, bandAddress(&M)},
                           {QStringLiteral("scale"), 0},
                           {QStringLiteral("antialias"), false},
                           {QStringLiteral("type"), 2}};
    return mInpaintWorker->processImage(source, fill, progressStart, progressEnd);
}
