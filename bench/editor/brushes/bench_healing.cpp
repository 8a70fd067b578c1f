// The healing brush's request on the generated 6000 x 4000 photo, at the thread
// count of LV_BENCH_THREADS (default: the controller's): a round 60 x 60 stroke
// (a dab of the brush's default radius, 30, at 100 %), a round 100 x 100 and a
// round 300 x 300 one in the photo's middle healed by fast patch match (type 2,
// 3 iterations, antialiased, as the brush sends it), the whole request through the
// inpaint worker; the freckle removal of a 300 x 200 rectangle of dotted skin; and
// the peak memory of the 300 x 300 request above the photo.
// "bench_healing --dump FILE N" writes the work area of the N x N stroke as raw
// BGRA bytes and "--mask FILE N" its mask, for healing_opencv.sh and
// healingquality_opencv.sh. "bench_healing --cases FOLDER RUNS" heals the photos
// that healingquality_opencv.sh wrote there (see healingCases), the same way.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterInpaintWorker.h"
#include "FilterWorkerRegistry.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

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
    static std::map<int, QImage> masks;
    QImage &mask = masks[n];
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

// The brush's request for a stroke over rect of mask, on photo.
QImage healingRequest(const QImage &photo, const QImage &mask, const QRect &rect)
{
    std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterInpaintWorker")));
    const QVariantMap parameters{
        {QStringLiteral("type"), 2},
        {QStringLiteral("iteration"), 3},
        {QStringLiteral("antialias"), true},
        {QStringLiteral("scale"), 0},
        {QStringLiteral("srcRect"), rect},
        {QStringLiteral("maskImage"), bandAddress(&mask)},
    };
    BenchKernels::Runner runner(worker.get());
    BenchKernels::controller().processImage(nullptr, &runner, photo, ActionProperty(QString(), parameters), 0, 0,
                                            100);
    return runner.result;
}

QImage healingRequest(int n)
{
    return healingRequest(BenchKernels::image24(), healingMask(n), healingStroke(n));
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

void BM_HealingStroke60(benchmark::State &state) { timeHealing(state, 60); }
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

// "--cases FOLDER RUNS": FOLDER/cases.txt lists one photo a line as "NAME WIDTH
// HEIGHT X Y W H": NAME.bgra holds its opaque BGRA bytes, NAME.mask its 8-bit
// mask, and (X, Y, W, H) is the stroke's bounding rectangle. Each is healed once
// untimed and RUNS times timed; the last result goes to NAME.out.bgra and a line
// "NAME MS" (the median time) to the output.
int healingCases(const QString &folder, int runs)
{
    QFile list(folder + QStringLiteral("/cases.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 7)
            continue;
        const QString base = folder + QLatin1Char('/') + f[0];
        const int w = f[1].toInt(), h = f[2].toInt();
        const QRect rect(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt());
        QFile bgra(base + QStringLiteral(".bgra")), maskFile(base + QStringLiteral(".mask"));
        if (w < 1 || h < 1 || !bgra.open(QIODevice::ReadOnly) || !maskFile.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray pixels = bgra.readAll(), bytes = maskFile.readAll();
        if (pixels.size() != qint64(w) * h * 4 || bytes.size() != qint64(w) * h)
            return 1;
        QImage photo(w, h, QImage::Format_ARGB32_Premultiplied), mask(w, h, QImage::Format_Alpha8);
        for (int y = 0; y < h; ++y) {
            std::memcpy(photo.scanLine(y), pixels.constData() + qint64(y) * w * 4, size_t(w) * 4);
            std::memcpy(mask.scanLine(y), bytes.constData() + qint64(y) * w, size_t(w));
        }
        QImage healed = healingRequest(photo, mask, rect);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            healed = healingRequest(photo, mask, rect);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (healed.isNull() || times.empty())
            return 1;
        std::sort(times.begin(), times.end());
        const QImage out = healed.convertToFormat(QImage::Format_ARGB32);
        QFile outFile(base + QStringLiteral(".out.bgra"));
        if (!outFile.open(QIODevice::WriteOnly))
            return 1;
        for (int y = 0; y < h; ++y)
            outFile.write(reinterpret_cast<const char *>(out.constScanLine(y)), qint64(w) * 4);
        std::printf("%s %.3f\n", qPrintable(f[0]), times[times.size() / 2]);
    }
    return 0;
}

} // namespace

BENCHMARK(BM_HealingStroke60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealingStroke100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealingStroke300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreckleRemoval300x200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HealingPeak300)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && (qstrcmp(argv[1], "--dump") == 0 || qstrcmp(argv[1], "--mask") == 0))
        return healingDump(argv[2], atoi(argv[3]), qstrcmp(argv[1], "--mask") == 0);
    if (argc == 4 && qstrcmp(argv[1], "--cases") == 0)
        return healingCases(QString::fromLocal8Bit(argv[2]), qMax(1, atoi(argv[3])));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
