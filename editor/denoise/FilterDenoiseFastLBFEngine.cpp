#include "FilterDenoiseFastLBFEngine.h"

void FilterDenoiseFastLBFEngine::getElementMinMax(const std::vector<double> &values, double &min, double &max,
                                                  double &delta)
{
    getElementMinMax(values.data(), values.size(), min, max, delta);
}

void FilterDenoiseFastLBFEngine::getElementMinMax(const double *values, size_t count, double &min, double &max,
                                                  double &delta)
{
    if (count == 0) {
        min = max = delta = 0;
        return;
    }
    double lo = values[0], hi = values[0];
    for (size_t i = 1; i < count; ++i) {
        const double v = values[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    min = lo;
    max = hi;
    delta = hi - lo;
}
