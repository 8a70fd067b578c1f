#pragma once

// Random draws of the kernels that are random by design. The generator keeps its
// state per thread, so the filter threads draw without a lock (a process-wide
// generator behind one lock would serialise them at every draw).

#include <QtGlobal>

namespace KernelRandom {

// A draw of 0 .. 2^31 - 1 from the calling thread's generator.
inline int draw()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

// A draw as a fraction r / 2^31 in [0, 1).
inline float unit()
{
    return float(draw()) * (1.0f / 2147483648.0f);
}

} // namespace KernelRandom
