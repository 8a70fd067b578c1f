// The gradient map and gradient fill workers on the generated 6000 x 4000 photo at
// the thread count of LV_BENCH_THREADS (default: the controller's): the map of a
// four-stop toning gradient at normal, 100 %, and a linear fill of that gradient
// at 45 degrees by overlay at 100 %; and the peak memory of each run above the
// source. "--dump FILE" writes the photo as raw BGRA bytes and "--table FILE" the
// map's 256 colours as BGR bytes, for gradient_peers.sh.
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "FilterGradientFillWorker.h"
#include "FilterGradientMapWorker.h"
#include "JsonConverter.h"
#include "LvBench.h"

#include <QFile>
#include <QGradient>

using namespace BenchKernels;

namespace {

QVariant toning()
{
    QGradient g;
    g.setStops({{0, QColor(0x21, 0x15, 0x0b)}, {0.35, QColor(0x6e, 0x4a, 0x2a)}, {0.7, QColor(0xc4, 0x9a, 0x6c)},
                {1, QColor(0xf8, 0xec, 0xd6)}});
    return QVariant::fromValue(g);
}

QVariantMap mapParameters()
{
    return {{QStringLiteral("gradientColor"), toning()}, {QStringLiteral("smoothness"), 100.0},
            {QStringLiteral("blend"), QStringLiteral("normal")}, {QStringLiteral("alpha"), 100.0}};
}

QVariantMap fillParameters()
{
    return {{QStringLiteral("gradientColor"), toning()},
            {QStringLiteral("smoothness"), 100.0},
            {QStringLiteral("style"), QStringLiteral("lineargradient")},
            {QStringLiteral("angle"), 45.0},
            {QStringLiteral("scale"), 100.0},
            {QStringLiteral("blend"), QStringLiteral("overlay")},
            {QStringLiteral("alpha"), 100.0},
            {QStringLiteral("pointparameters"), QVariantMap{{QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
}

template <class Worker>
void run(benchmark::State &state, const QVariantMap &parameters)
{
    Worker worker;
    timeWorker(state, &worker, ActionProperty(QStringLiteral("Gradient"), parameters));
}

template <class Worker>
void peak(benchmark::State &state, const QVariantMap &parameters)
{
    peakWorker(state, [] { return new Worker; }, parameters);
}

void BM_GradientMap(benchmark::State &state)
{
    run<FilterGradientMapWorker>(state, mapParameters());
}
void BM_GradientFill(benchmark::State &state)
{
    run<FilterGradientFillWorker>(state, fillParameters());
}
void BM_PeakGradientMap(benchmark::State &state)
{
    peak<FilterGradientMapWorker>(state, mapParameters());
}
void BM_PeakGradientFill(benchmark::State &state)
{
    peak<FilterGradientFillWorker>(state, fillParameters());
}

// The map's table as 256 BGR triples, the colour map the peer applies.
int writeTable(const char *path)
{
    unsigned int table[256];
    FilterGradientMapWorker::makeTable(table, mapParameters());
    QByteArray bytes;
    for (unsigned int c : table)
        bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? 0 : 1;
}

} // namespace

BENCHMARK(BM_GradientMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakGradientMap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PeakGradientFill)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    JsonConverter::gradientMetaTypeId();
    if (argc == 3 && qstrcmp(argv[1], "--table") == 0)
        return writeTable(argv[2]);
    return BenchKernels::main(argc, argv);
}
