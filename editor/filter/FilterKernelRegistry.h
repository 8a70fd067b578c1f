#pragma once

#include "FilterThreadWorker.h"

// The registry of band kernels: a table from kernel name to function, OpenCL flag
// and declared band-map keys, filled while the library loads. Every runner
// (FilterThreadWorker) copies it when it is made; workers name kernels by their
// registered strings and nothing else refers to a kernel.
//
// Adding a kernel touches no shared file. In the kernel's own source file, beside
// the function:
//
//     static void kernelSepia(FilterThreadWorkerReq *req, const QVariantMap &band,
//                             FilterThreadWorker *runner) { ... }
//
//     LV_FILTER_KERNEL("Sepia", kernelSepia, false,
//                      FilterParamSpec().setBands(FilterParamSpec::Bands::Rows)
//                                       .addInt("amount", 100, 0, 100));
//
// The declaration names every key the kernel reads, with bounds that admit what
// its callers send and stop runaway allocations; the runner applies it to each
// band map before the call. A pointer key is declared with the size of the buffer
// behind it (addBuffer) or as an object of its own kind (addPointer); kernels
// return without writing when a pointer they need is null. The generic kernel test
// runs every registered kernel on small images at its declared extremes, so a new
// kernel is covered by registering it.
//
// A module whose kernels come as one set may register a function that inserts them
// all (LV_FILTER_KERNEL_BATCH); such functions run after the single entries, in
// the order they were registered.
class FilterKernelRegistry
{
public:
    using BatchFunction = void (*)(FilterThreadWorker::Table &table);

    // Enters or replaces one kernel; returns true so that it can initialise a static.
    static bool add(const QString &name, FilterKernelFunction function, bool openCl,
                    const FilterParamSpec &spec);
    static bool addBatch(BatchFunction function);
    // Removes a name from the single entries (tests register kernels of their own).
    static void remove(const QString &name);

    // The whole table: single entries, then every batch function's. A kernel that
    // calls another looks it up in its runner's copy (FilterThreadWorker::table).
    static FilterThreadWorker::Table table();
    // Whether a kernel of that name is registered (batch functions included), and
    // its declared band-map keys (empty for an unknown name).
    static bool contains(const QString &name);
    static FilterParamSpec spec(const QString &name);
};

#define LV_FILTER_KERNEL_CAT2(a, b) a##b
#define LV_FILTER_KERNEL_CAT(a, b) LV_FILTER_KERNEL_CAT2(a, b)

// LV_FILTER_KERNEL(name, function, openCl, spec): registers a kernel at load time.
#define LV_FILTER_KERNEL(name, function, openCl, ...)                                                  \
    static const bool LV_FILTER_KERNEL_CAT(lv_filter_kernel_, __COUNTER__) =                           \
        FilterKernelRegistry::add(QStringLiteral(name), function, openCl, __VA_ARGS__)

// LV_FILTER_KERNEL_BATCH(function): registers a function that inserts a set of kernels.
#define LV_FILTER_KERNEL_BATCH(function)                                                               \
    static const bool LV_FILTER_KERNEL_CAT(lv_filter_kernel_batch_, __COUNTER__) =                     \
        FilterKernelRegistry::addBatch(function)
