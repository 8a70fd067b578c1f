#pragma once

#include "FilterWorker.h"

// The offset tool's worker: the picture shifted by "X" and "Y" pixels with
// wrap-around, so that pixel (x, y) of the result is pixel ((x - X) mod width,
// (y - Y) mod height) of the input. A shift of 0 (or one of whole picture sizes)
// gives the input itself. Reports no progress.
class FilterOffsetWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // shift reduced into 0 .. length - 1 (length > 0).
    static int wrapShift(qint64 shift, int length);
};
