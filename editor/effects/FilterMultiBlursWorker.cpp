/*
 * Hands each run to one of four workers built once in the constructor. The chosen worker borrows
 * this one's controller during the run and gets the parameters bounded by its own specification,
 * since this class declares none.
 */
#include "FilterMultiBlursWorker.h"

#include "FilterBlurWorker.h"
#include "FilterWorkerRegistry.h"

namespace {

const QString kMultiBlurDenoise = QStringLiteral("FilterDenoiseWorker");
// The denoise types whose presets the two denoise workers take.
constexpr int kMultiBlurMedianPresets = 6;
constexpr int kMultiBlurBilateralPresets = 1;

} // namespace

FilterMultiBlursWorker::FilterMultiBlursWorker()
{
    mWorkers[0].reset(new FilterBlurWorker);
    mWorkers[1].reset(new FilterLensblurWorker);
    // The registry can give null here, and processImage() then treats the slot like an unknown
    // type.
    mWorkers[2].reset(FilterWorkerRegistry::create(kMultiBlurDenoise, kMultiBlurMedianPresets));
    mWorkers[3].reset(FilterWorkerRegistry::create(kMultiBlurDenoise, kMultiBlurBilateralPresets));
}

FilterMultiBlursWorker::~FilterMultiBlursWorker() = default;

QImage FilterMultiBlursWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                            int progressEnd)
{
    const int type = parameters.value(QStringLiteral("blurtype"), 0).toInt();
    FilterWorker *worker = type >= 0 && type < 4 ? mWorkers[type].get() : nullptr;
    // No blur is applied here, but the picture is still converted to the premultiplied format.
    if (!worker)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The chosen worker's own bounds, as the controller would apply them to it.
    worker->setController(controller());
    QImage result = worker->processImage(image, worker->parameterSpec().bounded(parameters), progressStart,
                                         progressEnd);
    // The controller is lent for one run, so the worker doesn't keep a pointer to it between runs.
    worker->setController(nullptr);
    return result;
}

LV_FILTER_WORKER(FilterMultiBlursWorker);
