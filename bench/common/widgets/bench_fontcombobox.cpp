// Cost of the font chooser with every installed family: building the box (reading
// the families, queueing a placeholder outline per family) and opening its list.
#include "CoFontComboBox.h"
#include "LvBench.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>

static void BM_BuildFontBox(benchmark::State &state)
{
    for (auto _ : state) {
        CoFontComboBox box;
        benchmark::DoNotOptimize(box.count());
    }
    state.counters["families"] = QFontDatabase().families().size();
}
BENCHMARK(BM_BuildFontBox)->Unit(benchmark::kMillisecond);

static void BM_OpenFontList(benchmark::State &state)
{
    CoFontComboBox box;
    box.show();
    for (auto _ : state) {
        box.showPopup();
        // Paint the visible rows, as the first frame of the open list would.
        box.view()->viewport()->grab();
        box.hidePopup();
        QCoreApplication::processEvents();
    }
    state.counters["families"] = box.count();
}
BENCHMARK(BM_OpenFontList)->Unit(benchmark::kMillisecond);

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
