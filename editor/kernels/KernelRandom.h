#pragma once

// Random draws of the kernels that are random by design. Every thread draws from
// a generator of its own, seeded once from the system's, so the filter threads draw
// without a lock (a process-wide generator behind one lock would serialise them at
// every draw) and the results differ from run to run.

#include <QRandomGenerator>

#include <cstdlib>

namespace KernelRandom {

inline unsigned int &threadSeed()
{
    thread_local unsigned int seed = QRandomGenerator::system()->generate();
    return seed;
}

// A draw of 0 .. 2^31 - 1 from the calling thread's generator.
inline int draw()
{
    return rand_r(&threadSeed());
}

// A draw as a fraction r / 2^31 in [0, 1).
inline float unit()
{
    return float(draw()) * (1.0f / 2147483648.0f);
}

} // namespace KernelRandom
