// The GPU check as the preferences run it, on four filter threads: the whole chain
// on the CPU path and on the OpenCL path (pocl's CPU device, admitted in developer
// testing mode), with each stage's time and the process's peak memory above what it
// held before. No other program does this work, so there is no peer: the user waits
// for it in a modal dialog, and the target is under 10 s on the CPU path, with a peak
// of at most three 6000 x 6000 pictures.
#include "AppBench.h"
#include "CoSettings.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "GputestDialog.h"
#include "LvBench.h"
#include "OpenCL.h"
#include "ProcessMemory.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <cstdio>

namespace {

// One check on a holder of its own; the stage times in ms, or empty when it failed.
QList<double> runGputest(FilterWorkerControllerHolder *holder)
{
    GputestDialog dialog(nullptr, holder);
    auto *processor = dialog.findChild<FilterProcessor *>();
    // The next stage is requested from within the finished signal of the one
    // before, ahead of the handler here, so the times are matched by position.
    QList<qint64> requested;
    QList<double> stages;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(processor, &FilterProcessor::processRequested,
                     [&](FilterProcessor *, FilterWorker *, QImage, ActionProperty, int, int, int) {
                         requested << clock.nsecsElapsed();
                     });
    QObject::connect(processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) {
        stages << double(clock.nsecsElapsed() - requested.value(stages.size())) / 1e6;
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.run();
    if (!finished.wait(120000) || finished.first().first().toInt() != QDialog::Accepted)
        return {};
    return stages;
}

void gputestBench(benchmark::State &state, bool openCl)
{
    CoSettings::setTesting(openCl);
    if (openCl && !OpenCL::existOpenCL()) {
        state.SkipWithError("no OpenCL platform is installed");
        return;
    }
    FilterWorkerControllerHolder holder(4);
    holder.setOpenClEnabled(openCl);
    holder.setOpenClFallbackEnabled(!openCl);
    QList<double> sums{0, 0, 0, 0};
    double total = 0;
    double peakMb = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        const QList<double> stages = runGputest(&holder);
        state.PauseTiming();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        peakMb = qMax(peakMb, double(ProcessMemory::statusKb("VmHWM:") - before) / 1024.0);
        state.ResumeTiming();
        if (stages.size() != 4) {
            state.SkipWithError("the check did not pass");
            break;
        }
        for (int i = 0; i < 4; ++i)
            sums[i] += stages.at(i);
        total += ms;
        ++runs;
    }
    CoSettings::setTesting(false);
    if (runs == 0)
        return;
    for (int i = 0; i < 4; ++i)
        state.counters[QStringLiteral("stage%1_ms").arg(i).toStdString()] = sums.at(i) / runs;
    const double imageMb = double(GputestDialog::kImageSize) * GputestDialog::kImageSize * 4 / (1024.0 * 1024.0);
    state.counters["peak_mb"] = peakMb;
    state.counters["image_mb"] = imageMb;
    const char *path = openCl ? "opencl" : "cpu";
    std::printf("gputest %s: stages %.0f / %.0f / %.0f / %.0f ms, whole %.0f ms, peak %.0f MB (%.1f pictures)\n", path,
                sums.at(0) / runs, sums.at(1) / runs, sums.at(2) / runs, sums.at(3) / runs, total / runs, peakMb,
                peakMb / imageMb);
    if (!openCl) {
        LvBench::boundRow("gputest_cpu_whole", total / runs, "ms", 10000);
        LvBench::boundRow("gputest_cpu_peak_pictures", peakMb / imageMb, "pictures", 3);
    } else {
        LvBench::boundRow("gputest_opencl_peak_pictures", peakMb / imageMb, "pictures", 3);
    }
}

} // namespace

static void BM_GputestCpu(benchmark::State &state)
{
    gputestBench(state, false);
}
BENCHMARK(BM_GputestCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_GputestOpenCl(benchmark::State &state)
{
    gputestBench(state, true);
}
BENCHMARK(BM_GputestOpenCl)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    return runAppBenchmarks(argc, argv);
}
