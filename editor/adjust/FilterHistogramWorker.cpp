/*
 * Runs the counting kernel over the image in bands and hands the same image back. The counts
 * travel only through the caller's histogram, which is not owned here and must stay alive until
 * the call returns.
 */
#include "FilterHistogramWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "Histogram.h"

QImage FilterHistogramWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    auto *histogram = static_cast<Histogram *>(parameters.value(QStringLiteral("histogram")).value<void *>());
    if (!histogram)
        return image;
    histogram->reset();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Histogram");
    QImage none;
    // The null target goes with a kernel that produces counts and no pixels.
    req.setImages(image, none);
    runThreadWorkerY(&req, parameters, true, progressStart, progressEnd);
    return image;
}

FilterParamSpec FilterHistogramWorker::parameterSpec() const
{
    return FilterParamSpec().addPointer(QStringLiteral("histogram"), false);
}

LV_FILTER_WORKER(FilterHistogramWorker);
