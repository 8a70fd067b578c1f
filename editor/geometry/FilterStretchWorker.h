#pragma once

#include "FilterWorker.h"

#include <QVariantMap>

// Scales one band of an image while the rest keeps its size: the rows between the
// rubber band's horizontal lines by the vertical scale, the columns between its
// vertical lines by the horizontal scale. The image is cut into 3 x 3 patches at
// the band's edges and each patch is redrawn with smooth scaling.
class FilterStretchWorker : public FilterWorker
{
public:
    // The panel's range of both scales, in percent.
    static constexpr double kMinScale = 30;
    static constexpr double kMaxScale = 200;

    // Where the band lies in image and in the result: "srcSize", "dstSize" and the
    // edges "srcx0".."srcx3", "srcy0".."srcy3", "dstx0".."dstx3", "dsty0".."dsty3".
    // Empty when the map cannot describe a band (non-finite values, empty "orgRect").
    static QVariantMap getParameters(const QImage &image, const QVariantMap &parameters);

    // The stretched image; the image itself for an unusable map or both scales at
    // 100; null when the result would be too large or cannot be allocated.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;
};
