#pragma once

#include "FilterWorker.h"

// Flat-coloured cells like a view through crystal glass: one random seed point in
// every square cell of a grid of "cellSize" pixels (rounded, at least 4), and every
// pixel painted with the source colour under its nearest seed ("Crystallize"
// kernel). Without a "seed" parameter the points come from the process-wide
// rand(), which is never seeded, so two runs with the same parameters give
// different cells; with one they come from a sequence of that seed, so a recorded
// action draws its cells again.
class FilterCrystallizeWorker : public FilterWorker
{
public:
    FilterCrystallizeWorker() = default;

    // A new premultiplied image of the source's size; null when the seed table
    // cannot be allocated.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
