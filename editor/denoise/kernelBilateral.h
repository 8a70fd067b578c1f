#pragma once

#include "FilterDenoiseFastLBFEngine.h"

// The trilinear sample of a bilateral grid at (x, y, z) in cell units: the eight
// corner cells around the point, their indices clamped to the grid, weighted by
// the fractions from the lower corner; value and weight sums apart.
FilterDenoiseFastLBFEngine::Cell sampleBilateralGrid(const FilterDenoiseFastLBFEngine::Grid &grid, double x, double y,
                                                     double z);
