#pragma once

#include "FilterWorker.h"

// The edge effect: "type" 1 draws the Canny edge map (FilterCannyEdgeWorker with
// the same parameters), any other type the colour Sobel edges, dark on white
// ("SobelEdge", gain "amount" / 50, 0 meaning 1).
class FilterEdgeWorker : public FilterWorker
{
public:
    FilterEdgeWorker() = default;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
