#pragma once

#include "FilterWorker.h"

// The border line tool's worker: a line "thickness" pixels wide centred on the
// rectangle "inside" pixels within the picture's edges, its corners rounded by
// "round" percent of half the shorter side, dashed by "pattern" (dash and gap
// lengths in line widths, "4:2"; empty: solid) with "cap" ends ("square": square
// ends and mitred corners, else round ones), filled with the "brush" fill (a
// CoBrush text form) at "opacity" percent. The picture keeps its size.
class FilterBorderLineWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
