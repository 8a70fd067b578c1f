// The type mask worker on the generated 6000 x 4000 photo at the thread count of
// LV_BENCH_THREADS (default: the controller's): "Text" in bold DejaVu Sans over a
// red fill with a drop shadow of radius 50, as a preview runs it, and the peak
// memory of one run above the source. "bench_typemask --dump FILE" writes the
// photo as raw BGRA bytes, "--fit" prints the pixel size the text is drawn at on
// the photo, for typemask_magick.sh.
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "CoBrush.h"
#include "FilterTypemaskWorker.h"
#include "LvBench.h"

#include <QGuiApplication>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

using namespace BenchKernels;

namespace {

QVariantMap typemaskBenchParameters()
{
    return QVariantMap{{"text", "Text"},
                       {"fontname", "DejaVu Sans"},
                       {"bold", true},
                       {"alignment", 1},
                       {"size", 100},
                       {"backgroundBrush", CoBrush(QColor(Qt::red), QString(), 255).save()},
                       {"dropshadow", true},
                       {"dropshadowcolor", QColor(0, 0, 0, 200)},
                       {"dropshadowlength", 25},
                       {"dropshadowradius", 50},
                       {"dropshadowangle", 45}};
}

void BM_Typemask(benchmark::State &state)
{
    FilterTypemaskWorker worker;
    timeWorker(state, &worker, ActionProperty(QStringLiteral("TypeMask"), typemaskBenchParameters()));
}

void BM_PeakTypemask(benchmark::State &state)
{
    peakWorker(state, [] { return new FilterTypemaskWorker; }, typemaskBenchParameters());
}

BENCHMARK(BM_Typemask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakTypemask)->Unit(benchmark::kMillisecond)->Iterations(1);

// The font's pixel size on the photo: the layout's 100 times the fit.
int printTypemaskFit()
{
    FilterTypemaskWorker worker;
    QPainterPath text;
    QPainterPath bars;
    const QSizeF block = worker.makePath(typemaskBenchParameters(), text, bars);
    const QSize size = image24().size();
    const double fit = std::min(size.width() / block.width(), size.height() / block.height());
    std::printf("%d\n", int(100 * fit));
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--fit") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return printTypemaskFit();
    }
    return BenchKernels::guiMain(argc, argv);
}
