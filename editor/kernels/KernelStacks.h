#pragma once

// The band frame of the exposure-fusion and image-stacking kernels
// (kernelExposureFusion.cpp, kernelImageStacks.cpp): OpenCV matrices and layer
// lists arrive as addresses of the caller's objects, pixel data as addresses of
// continuous float or byte planes whose size the request's source width and
// height declare. A kernel whose pointer is null, or whose rows would reach past
// the declared planes, returns without writing.

#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "KernelTonemap.h"

#include <QVariantMap>
#include <QVector>

namespace cv {
class Mat;
}

namespace KernelStacks {

using KernelTonemap::Units;

// The object behind a pointer key; null when missing.
template <typename T>
inline T *object(const QVariantMap &band, const char *key)
{
    return KernelTonemap::buffer<T>(band, key);
}

inline const QVector<cv::Mat> *layers(const QVariantMap &band, const char *key)
{
    return object<const QVector<cv::Mat>>(band, key);
}

// unit(i) for each unit of the band; after each the band ends when the run is
// cancelled (checkCancel), else its progress advances.
template <typename Unit>
inline void eachRow(FilterThreadWorker *runner, const Units &u, bool checkCancel, Unit unit)
{
    for (int i = u.first; i < u.last; ++i) {
        unit(i);
        if (checkCancel && runner->isCanceled())
            return;
        runner->stepProgress();
    }
}

// The mirror of the stacking borders: -i below 0, 2n - 1 - i from n on, applied
// until the index lies inside (once for every axis of 3 or more pixels and a
// reach of at most 2).
inline int mirror(int i, int n)
{
    if (n <= 1)
        return 0;
    while (i < 0 || i >= n)
        i = i < 0 ? -i : 2 * n - 1 - i;
    return i;
}

} // namespace KernelStacks
