#pragma once

#include "FilterWorker.h"

class Lut;

// The one image operation behind every film and light action. The action's
// parameters carry a "mode" (compared case-sensitively) and that mode's keys; the
// worker reads the parameters only, never the action id.
//
// "Film" and "Duotone" map the photo through colour curves: "path" names an ".acv"
// curve file below the resource root (any other file counts as unreadable and so
// as the identity curve) or the built-in look "@Cinema"; "strength" (0.5 to 1.5,
// missing reads as 0.5) pulls the curve toward the identity; "Duotone" turns the
// photo grey first. "histogram" and "histogramOriginal", when they hold a void
// pointer to a Histogram the caller keeps alive until the result arrives, receive
// the counts of the result and of the source. Any other mode gives the source back.
class FilterFilmWorker : public FilterWorker
{
public:
    FilterFilmWorker();
    ~FilterFilmWorker() override;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Forwarded to the light-effect worker once the light modes have made one.
    void reset(const QVariant &value) override;
    FilterParamSpec parameterSpec() const override;

    // The path of "Film" (grayscale false) and "Duotone" (grayscale true).
    QImage processFilm(const QImage &source, const QVariantMap &parameters, bool grayscale, int progressStart,
                       int progressEnd);
    // Fills the two tables (both start as the identity) from "path" and "strength";
    // false when "path" is empty.
    static bool prepareLut(const QVariantMap &parameters, Lut &lutRgb, Lut &lutHsl);

private:
    void _runHistogram(const QImage &image, void *histogram, int progressStart, int progressEnd);

    // The worker of the light modes, made on first use and kept for this worker's life.
    FilterWorker *mLensflareWorker = nullptr;
};
