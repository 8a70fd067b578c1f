// One copy request through the file copier, as a drop or a paste runs it: every
// file of the folder LV_BENCH_SRC copied into the folder LV_BENCH_DST on the copy
// thread, with its dialog, the progress reports and the media database told of
// each copy. The destination is emptied and the disk synced before each run,
// untimed. filecopy.sh runs it beside cp on the same files.
#include "FileCopier.h"
#include "ThumbnailDatabase.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

namespace {

void BM_CopyFolder(benchmark::State &state)
{
    const QString source = qEnvironmentVariable("LV_BENCH_SRC");
    const QString target = qEnvironmentVariable("LV_BENCH_DST");
    QStringList files;
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(source).entryInfoList(QDir::Files, QDir::Name)) {
        files << info.absoluteFilePath();
        bytes += info.size();
    }
    if (files.isEmpty() || target.isEmpty()) {
        state.SkipWithError("set LV_BENCH_SRC to a folder of files and LV_BENCH_DST to an empty folder");
        return;
    }
    // The running program has its media database open already.
    ThumbnailDatabase::instance();
    QWidget owner;
    FileCopier copier(&owner);
    int processed = 0;
    int failed = 0;
    QObject::connect(&copier, &FileCopier::processed, [&](bool success) {
        ++processed;
        failed += success ? 0 : 1;
    });
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ::sync();
        processed = 0;
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(&copier, &FileCopier::finished, &loop, &QEventLoop::quit);
        copier.copyFiles(files, target);
        loop.exec();
    }
    if (failed > 0 || processed != files.size())
        state.SkipWithError("not every file was copied");
    state.counters["files"] = files.size();
    state.counters["MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_CopyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The media database the copier tells goes to a home of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
