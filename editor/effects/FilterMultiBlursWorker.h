#pragma once

#include "FilterWorker.h"

#include <memory>

// One worker for four blurs, chosen per run by "blurtype": 0 (or none) the
// Gaussian blur ("radius"), 1 the lens blur ("radius"), 2 and 3 the noise
// reduction method named by "type" at strength "amount" (two denoise workers,
// made for the histogram median and the fast bilateral presets, entered by name).
// The chosen worker runs with this worker's controller and the whole parameter
// map. Another "blurtype", or a denoise method the build lacks, gives a copy of the
// source. The blur brush finds it by class name.
class FilterMultiBlursWorker : public FilterWorker
{
public:
    FilterMultiBlursWorker();
    ~FilterMultiBlursWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

private:
    std::unique_ptr<FilterWorker> mWorkers[4];
};
