#pragma once

#include "FilterDenoiseFastLBFEngine.h"

#include <cstddef>

struct FilterThreadWorkerReq;

// The trilinear sample of a bilateral grid at (x, y, z) in cell units: the eight
// corner cells around the point, their indices clamped to the grid, weighted by
// the fractions from the lower corner; value and weight sums apart.
FilterDenoiseFastLBFEngine::Cell sampleBilateralGrid(const FilterDenoiseFastLBFEngine::Grid &grid, double x, double y,
                                                     double z);

// The smallest of count values, as FilterDenoiseFastLBFEngine::getElementMinMax
// gives it, for a band of the slice: the bands of one dispatch of req that ask
// for the same values at the same time share the scan out between them.
double bilateralChannelMinimum(const FilterThreadWorkerReq *req, const double *values, size_t count);
