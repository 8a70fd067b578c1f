#pragma once

#include "FilterWorker.h"

// The channel mixer worker: every output channel (or one grey with "mono") as
// percentages of the source red, green and blue plus a constant in percent of
// 255, applied by the "ChannelMixer" kernel. The sixteen cells "rr" .. "bb",
// "mr", "mg", "mb", "cr", "cg", "cb", "cm" and "mono" are read as they come from
// a preset or the history; each cell is held to -100000 .. 100000 first.
class FilterChannelMixerWorker : public FilterWorker
{
public:
    // A new premultiplied image of the source's size.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The ranges the tool's panel offers.
    FilterParamSpec parameterSpec() const override;
};
