// Saving and loading a project container that holds one 24-megapixel picture, as
// PNG and as a raw image block: time, and the memory peak above what was in use
// before (the picture itself, 92 MiB, is already there).
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// Points at the directory object on main's stack, so pathFor may be called only while the
// benchmarks run.
QTemporaryDir *gDir = nullptr;

const QImage &picture()
{
    // A smooth gradient with some noise, so that PNG compresses as for a photo.
    static const QImage image = [] {
        QImage img(6000, 4000, QImage::Format_ARGB32_Premultiplied);
        // A fixed seed gives the same pixels on every run, which keeps times and file sizes
        // comparable.
        QRandomGenerator rng(7);
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = int(rng.bounded(16));
                // The mask wraps sums above 255: x = 5999 with n = 15 gives 249 + 15 = 264, stored
                // as 8. qRgb sets alpha to 255, so the values are valid as premultiplied ones.
                line[x] = qRgb((x / 24 + n) & 255, (y / 16 + n) & 255, ((x + y) / 40) & 255);
            }
        }
        return img;
    }();
    return image;
}

// Takes the first number after field, which must include the colon: "VmHWM:   2048 kB" gives 2048.
// An unreadable file or an absent field gives 0.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts a new peak: writing 5 to clear_refs resets the high-water mark.
qint64 resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    // The baseline is the resident size, not the old peak. The short write above is still buffered
    // here and reaches the kernel when clear is destroyed on return, so reading VmHWM at this
    // point would give the old mark.
    return statusKiB("VmRSS:");
}

void reportPeak(benchmark::State &state, qint64 baseKiB)
{
    state.counters["peak_extra_MiB"] = double(statusKiB("VmHWM:") - baseKiB) / 1024.0;
}

QString pathFor(bool raw)
{
    return gDir->path() + (raw ? QStringLiteral("/raw.lvqprj") : QStringLiteral("/png.lvqprj"));
}

bool save(bool raw)
{
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::RawImageBlocks, raw);
    writer.add(QStringLiteral("0.png"), picture());
    writer.add(QStringLiteral("lvqproject.json"), QVariantMap{{QStringLiteral("layers"), 1}});
    QString error;
    return writer.saveSync(pathFor(raw), error);
}

void BM_SaveProject(benchmark::State &state)
{
    const bool raw = state.range(0) != 0;
    // Builds the static picture before the baseline is taken; otherwise its 92 MiB would count as
    // memory used by saving.
    picture();
    const qint64 base = resetPeak();
    for (auto _ : state) {
        if (!save(raw))
            state.SkipWithError("save failed");
    }
    reportPeak(state, base);
    state.counters["file_MiB"] = double(QFile(pathFor(raw)).size()) / (1024.0 * 1024.0);
}

void BM_LoadProject(benchmark::State &state)
{
    const bool raw = state.range(0) != 0;
    // Reuses the file a save benchmark left, or writes it when a filter left that one out. This
    // comes before resetPeak, so the peak of saving stays out of the loading figure.
    if (!QFile::exists(pathFor(raw)) && !save(raw)) {
        state.SkipWithError("save failed");
        return;
    }
    const qint64 base = resetPeak();
    for (auto _ : state) {
        // Reader and image live for one iteration, so pictures don't pile up in the peak.
        ProjectReader reader;
        QString error;
        QImage image;
        if (!reader.loadSync(pathFor(raw), error) || !reader.get(QStringLiteral("0.png"), image) ||
            image.size() != QSize(6000, 4000))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPeak(state, base);
}
} // namespace

// Arg 0 stores PNG, 1 the raw block. Saving is registered first, so loading normally finds both
// files.
BENCHMARK(BM_SaveProject)->ArgName("raw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadProject)->ArgName("raw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must be set before the benchmarks run; dir removes the project files when main returns.
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
