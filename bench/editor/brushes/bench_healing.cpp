// The healing brush's request on the generated 6000 x 4000 photo, at the thread
// count of LV_BENCH_THREADS (default: the controller's): a round 100 x 100 and a
// round 300 x 300 stroke in the photo's middle healed by fast patch match (type 2,
// 3 iterations, antialiased, as the brush sends it), the whole request through the
// inpaint worker; the freckle removal of a 300 x 200 rectangle of dotted skin; and
// the peak memory of the 300 x 300 request above the photo.
// "bench_healing --dump FILE N" writes the work area of the N x N stroke as raw
// BGRA bytes and "--mask FILE N" its mask, for healing_opencv.sh.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterInpaintWorker.h"
#include "FilterWorkerRegistry.h"

#include <QFile>
#include <QPainter>

#include <memory>

namespace {

// The stroke's rectangle: side n, centred in the photo.
QRect healingStroke(int n)
{
    const QImage &photo = BenchKernels::image24();
    return QRect(photo.width() / 2 - n / 2, photo.height() / 2 - n / 2, n, n);
}

// The brush's mask: the round stroke over the whole photo.
const QImage &healingMask(int n)
{
    static QImage masks[2];
    QImage &mask = masks[n > 100 ? 1 : 0];
    if (mask.isNull()) {
        mask = QImage(BenchKernels::image24().size(), QImage::Format_Alpha8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(healingStroke(n));
    }
    return mask;
}

QImage healingRequest(int n)
{
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterInpaintWorker")));
    const QVariantMap parameters{
        {QStringLiteral("type"), 2},
        {QStringLiteral("iteration"), 3},
        {QStringLiteral("antialias"), true},
        {QStringLiteral("scale"), 0},
        {QStringLiteral("srcRect"), healingStroke(n)},
        {QStringLiteral("maskImage"), bandAddress(&healingMask(n))},
    };
    BenchKernels::Runner runner(worker.get());
    BenchKernels::controller().processImage(nullptr, &runner, BenchKernels::image24(),
                                            ActionProperty(QString(), parameters), 0, 0, 100);
    return runner.result;
}

void timeHealing(benchmark::State &state, int n)
{
    healingMask(n);
    for (auto _ : state) {
        if (healingRequest(n).isNull())
            state.SkipWithError("no result");
    }
    const QRect area = FilterInpaintWorker::workArea(healingStroke(n), BenchKernels::image24().size());
    state.counters["work_area_pixels"] = double(area.width()) * area.height();
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_HealingStroke100(benchmark::State &state) { timeHealing(state, 100); }
void BM_HealingStroke300(benchmark::State &state) { timeHealing(state, 300); }

void BM_HealingPeak300(benchmark::State &state)
{
    healingMask(300);
    ProcessMemory::peakAboveSource(state, BenchKernels::image24(), [] { return healingRequest(300); });
}

// Skin with a dark dot every 15 pixels in a 300 x 200 rectangle, all of it brushed.
void BM_FreckleRemoval300x200(benchmark::State &state)
{
    const QRect rect(2850, 1900, 300, 200);
    QImage photo = BenchKernels::image24().copy();
    {
        QPainter painter(&photo);
        painter.fillRect(rect.adjusted(-100, -100, 100, 100), QColor(226, 176, 146));
        for (int y = rect.top() + 7; y < rect.bottom(); y += 15)
            for (int x = rect.left() + 7; x < rect.right(); x += 15)
                painter.fillRect(QRect(x - 1, y - 1, 3, 3), QColor(120, 70, 50));
    }
    QImage mask(photo.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter(&mask).fillRect(rect, Qt::black);
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterFreckleRemovalWorker")));
    const QVariantMap parameters{{QStringLiteral("srcRect"), rect},     {QStringLiteral("maskImage"), bandAddress(&mask)},
                                 {QStringLiteral("detail"), 1},        {QStringLiteral("erode"), true},
                                 {QStringLiteral("viewThreshold"), false}};
    for (auto _ : state) {
        BenchKernels::Runner runner(worker.get());
        BenchKernels::controller().processImage(nullptr, &runner, photo, ActionProperty(QString(), parameters), 0, 0,
                                                100);
        if (runner.result.isNull())
            state.SkipWithError("no result");
    }
}

// The work area of the n x n stroke (as the worker crops it) or its mask, as raw bytes.
int healingDump(const char *file, int n, bool mask)
{
    const QRect area = FilterInpaintWorker::workArea(healingStroke(n), BenchKernels::image24().size());
    if (!mask)
        return BenchKernels::dumpImage(BenchKernels::image24().copy(area), file);
    const QImage crop = healingMask(n).copy(area);
    QFile out(QString::fromLocal8Bit(file));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (int y = 0; y < crop.height(); ++y)
        out.write(reinterpret_cast<const char *>(crop.constScanLine(y)), crop.width());
    std::printf("%d %d\n", crop.width(), crop.height());
    return 0;
}

} // namespace

BENCHMARK(BM_HealingStroke100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealingStroke300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreckleRemoval300x200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealingPeak300)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && (qstrcmp(argv[1], "--dump") == 0 || qstrcmp(argv[1], "--mask") == 0))
        return healingDump(argv[2], atoi(argv[3]), qstrcmp(argv[1], "--mask") == 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
