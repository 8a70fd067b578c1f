#pragma once

#include "FilterWorker.h"

// The pattern fill tool's worker: the "pattern" fill (a CoBrush text form) tiled
// over the whole picture from its centre, its tile growing with the picture's
// shorter side, then blended into the picture by the blend mode "blend" at
// "alpha" percent through the "Blend" kernel; the pattern's transparent gaps
// leave the picture as it is. "alpha" 0, no pattern, or a pattern canvas that
// cannot be allocated give the input itself. A pattern moved by whole pixels only
// is painted for one tile, which the kernel repeats; a turned one for the whole
// picture. The pattern file is read only
// through the fill's own checks (a path outside the libraries paints the default
// pattern).
class FilterFillPatternWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
