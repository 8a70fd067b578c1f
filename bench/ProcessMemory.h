// Memory figures of the running benchmark process, from /proc/self/status.
#pragma once

#include "LvBench.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstring>
#include <functional>
#include <malloc.h>

#if __has_include("FilterImagePool.h")
#include "FilterImagePool.h"
#define LV_BENCH_HAS_IMAGE_POOL 1
#else
#define LV_BENCH_HAS_IMAGE_POOL 0
#endif

namespace ProcessMemory {

// A size in kB ("VmRSS:" now, "VmHWM:" the peak so far); -1 when unreadable.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Freed heap (and the free buffers of the workers' image pool, in programs that
// have it) goes back to the system, so that what follows has to fault in what it
// uses, and the peak ("VmHWM:") starts again from here; false when it cannot be reset.
inline bool resetPeak()
{
#if LV_BENCH_HAS_IMAGE_POOL
    FilterImagePool::shared().releaseFree();
#endif
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

// Times run() and reports the most memory above what the process held before it,
// over the iterations, as "peak_mb_above_source", beside the size of source as
// "image_mb"; a run that gives a null image or unreadable figures fails the state.
inline void peakAboveSource(benchmark::State &state, const QImage &source, const std::function<QImage()> &run)
{
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = resetPeak();
        const qint64 before = statusKb("VmRSS:");
        state.ResumeTiming();
        const QImage result = run();
        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0 || result.isNull())
            state.SkipWithError("cannot read the memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_mb_above_source"] = peakMb;
    state.counters["image_mb"] = double(source.sizeInBytes()) / (1024.0 * 1024.0);
}

} // namespace ProcessMemory
