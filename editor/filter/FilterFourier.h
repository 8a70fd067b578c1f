#pragma once

#include <QMutex>

// What the frequency-domain filters share through the filter framework.
namespace FilterFourier {

// FFTW's planner is not thread-safe: every plan of the process is made and
// destroyed while holding this lock. Executing a finished plan needs no lock.
QMutex &plannerMutex();

// A two-dimensional complex transform on split planes (real parts and imaginary
// parts in two row-major float arrays of width × height), in place. The forward
// transform is unscaled; the inverse divides by width × height, so that an inverse
// after a forward returns the input. Kernels receive one under a pointer key and
// may call it from several bands at once, each on its own planes.
class SplitTransform
{
public:
    virtual ~SplitTransform() = default;
    virtual void transform2D(float *re, float *im, int width, int height, bool forward) const = 0;
};

} // namespace FilterFourier
