#pragma once

#include <thread>
#include <vector>

// Splitting row work over the cores for code that owns its data for the duration
// of the call (reductions, renders); long-running work goes through the worker
// threads of its subsystem instead.
namespace CoParallel {

// Runs job(first, end) over [0, rows) in contiguous bands, one per thread, the
// calling thread taking the first band; returns when every band is done.
template <typename Job>
void inBands(int rows, int threads, const Job &job)
{
    if (threads <= 1 || rows <= 1) {
        job(0, rows);
        return;
    }
    if (threads > rows)
        threads = rows;
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    const int base = rows / threads;
    const int extra = rows % threads;
    int start = base + (extra > 0 ? 1 : 0);
    for (int t = 1; t < threads; ++t) {
        const int count = base + (t < extra ? 1 : 0);
        workers.emplace_back([&job, start, count] { job(start, start + count); });
        start += count;
    }
    job(0, base + (extra > 0 ? 1 : 0));
    for (std::thread &w : workers)
        w.join();
}

} // namespace CoParallel
