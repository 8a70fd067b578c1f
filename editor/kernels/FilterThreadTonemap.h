#pragma once

#include "FilterThreadWorker.h"

// The band kernels of the tone-mapping operators as one set (KernelTonemap.h),
// entered into every runner's table after the single kernels, each without an
// OpenCL variant and with its declared band-map keys.
class FilterThreadTonemap
{
public:
    FilterThreadTonemap() = delete;

    // Inserts the set in its order, replacing any entry of the same name.
    static void AddThreadFilter(QHash<QString, FilterThreadWorker::WorkerFunction> &table);
};
