// What the journal of files made beside users' files costs a save: a 24 MP photo
// replaced (written beside it, synced, renamed over it) with the journal running,
// against the same save without it, in turns, so that the disk's drift falls on both.
#include "FS.h"
#include "FSSaveJournal.h"
#include "IMGTransform.h"
#include "LvBench.h"
#include "../image/PhotoFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

struct SaveFigures
{
    double withJournal = -1;
    double without = -1;
    double turnWithJournal = -1;
    double turnWithout = -1;
};

SaveFigures &saveFigures()
{
    static SaveFigures figures;
    return figures;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs save once without the journal and once with it in each iteration, and keeps
// the mean of each in milliseconds.
void timeInTurns(benchmark::State &state, const QString &journal, const std::function<void()> &save,
                 double *withJournal, double *without)
{
    qint64 withNs = 0;
    qint64 withoutNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        save();
        withoutNs += timer.nsecsElapsed();
        FS::startSaveJournal(journal);
        timer.restart();
        save();
        withNs += timer.nsecsElapsed();
        FS::endSaveJournal();
    }
    const double count = double(state.iterations());
    *withJournal = double(withNs) / count / 1e6;
    *without = double(withoutNs) / count / 1e6;
}

void BM_SaveOf24MpPhoto(benchmark::State &state)
{
    QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/photos/harbour.jpg");
    const QString journal = work.path() + QStringLiteral("/data/journal");
    QDir().mkpath(work.path() + QStringLiteral("/photos"));
    PhotoFixture::makeJpeg(path);
    const QByteArray bytes = readAll(path);
    state.counters["MB"] = double(bytes.size()) / 1e6;
    timeInTurns(
        state, journal, [&] { FS::replaceFile(path, bytes); }, &saveFigures().withJournal, &saveFigures().without);
}
BENCHMARK(BM_SaveOf24MpPhoto)->Unit(benchmark::kMillisecond)->Iterations(40);

// The viewer's Rotate Right of the photo, as the user saves it.
void BM_TurnOf24MpPhoto(benchmark::State &state)
{
    QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/photos/harbour.jpg");
    QDir().mkpath(work.path() + QStringLiteral("/photos"));
    PhotoFixture::makeJpeg(path);
    timeInTurns(
        state, work.path() + QStringLiteral("/data/journal"),
        [&] { IMG::Transform::lossless(4, path, FS::temporaryNameBeside(path), true); },
        &saveFigures().turnWithJournal, &saveFigures().turnWithout);
}
BENCHMARK(BM_TurnOf24MpPhoto)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const SaveFigures &f = saveFigures();
    if (f.withJournal >= 0)
        LvBench::ratioRow("24 MP photo saved with the save journal", f.withJournal, f.without,
                          "the same save without the journal", "ms", 1.05);
    if (f.turnWithJournal >= 0)
        LvBench::ratioRow("24 MP photo turned with the save journal", f.turnWithJournal, f.turnWithout,
                          "the same turn without the journal", "ms", 1.05);
    return 0;
}
