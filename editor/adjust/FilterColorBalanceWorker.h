#pragma once

#include "FilterWorker.h"
#include "Lut.h"

// The colour balance worker: nine shifts "red0" .. "blue2" (cyan-red,
// magenta-green and yellow-blue of the shadows 0, midtones 1 and highlights 2;
// -100 .. 100 from the panel, any int from files) folded into one table per
// channel, applied by the "ColorBalanceLut" kernel; "preserve_luminosity" keeps
// each pixel's luminosity. No preset levels, no batch parameters.
class FilterColorBalanceWorker : public FilterWorker
{
public:
    FilterColorBalanceWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The ranges the tool's panel offers.
    FilterParamSpec parameterSpec() const override;
    // A new premultiplied image of the source's size.
    QImage processLutImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // The tables from the current shifts.
    void updateLut();

    // The shifts of the current run, [channel][range], and the tables built from them.
    int shift[3][3] = {};
    const Lut &lut() const { return mLut; }

private:
    double mWeight[3][256]; // shadows, midtones, highlights
    Lut mLut;
};
