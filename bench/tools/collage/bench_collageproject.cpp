// Collage project latency with nine 24 MP photos (6000 x 4000, each its own
// picture) in a nine-region template of the bundle; the container's own speed is
// measured by the project benchmarks of the common library, and no peer keeps
// collages, so the figures are judged against their own bounds:
//   BM_SaveProject: the project map collected on this thread and the container
//     written on the writer's thread, as saving a project does (< 2 s).
//   BM_LoadProject: the container read on the reader's thread and the map applied
//     to the tab, as opening a project does (< 1.5 s).
//   BM_PreparePrintA4: the print image of an A4 page at 600 dpi (4960 x 7016
//     printable pixels) (< 1 s).
// The process's peak memory is printed after them.
#include "LvBench.h"

#include "CollageBench.h"

#include "CoResource.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "ProcessMemory.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct ProjectBenchFigures
{
    double save = -1;
    double load = -1;
    double print = -1;
    double bytesMb = -1;
};

ProjectBenchFigures &projectBenchFigures()
{
    static ProjectBenchFigures figures;
    return figures;
}

QTemporaryDir &projectBenchDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString projectBenchPath()
{
    return projectBenchDir().filePath(QStringLiteral("bench.lvqcol"));
}

// Nine photos of their own and a text object.
struct ProjectBenchTab : CollageBench::Tab
{
    ProjectBenchTab()
        : CollageBench::Tab(4000, true)
    {
        tab.controlFrame()->propertyDialog()->createNewTextItem();
        tab.objectControlItem()->clearSelection();
        QApplication::processEvents();
    }
};

bool projectBenchSave(CollageWidget &tab, const QString &path)
{
    ProjectWriter writer;
    bool done = false;
    bool ok = false;
    QObject::connect(&writer, &ProjectWriter::finished, &writer, [&](bool success, const QString &) {
        done = true;
        ok = success;
    });
    writer.add(QStringLiteral("lvqcol.json"), tab.controlFrame()->saveState());
    writer.save(path);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ok;
}

void BM_SaveProject(benchmark::State &state)
{
    ProjectBenchTab bench;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        if (!projectBenchSave(bench.tab, projectBenchPath())) {
            state.SkipWithError("the project was not written");
            return;
        }
    }
    projectBenchFigures().save = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    projectBenchFigures().bytesMb = QFileInfo(projectBenchPath()).size() / 1048576.0;
    state.counters["file_mb"] = projectBenchFigures().bytesMb;
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadProject(benchmark::State &state)
{
    if (!QFileInfo::exists(projectBenchPath())) {
        ProjectBenchTab writer;
        if (!projectBenchSave(writer.tab, projectBenchPath())) {
            state.SkipWithError("no project to open");
            return;
        }
    }
    CollageWidget tab;
    tab.resize(1400, 900);
    tab.show();
    tab.created();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        ProjectReader reader;
        bool done = false;
        bool ok = false;
        QObject::connect(&reader, &ProjectReader::finished, &reader, [&](bool success, const QString &) {
            done = true;
            ok = success;
        });
        reader.load(projectBenchPath());
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVariantMap map;
        if (!ok || !reader.get(QStringLiteral("lvqcol.json"), map) || !tab.controlFrame()->restoreState(map)) {
            state.SkipWithError("the project did not open");
            return;
        }
    }
    projectBenchFigures().load = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    state.counters["regions"] = tab.graphicsItem()->regionCount();
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreparePrintA4(benchmark::State &state)
{
    ProjectBenchTab bench;
    const QRect a4(0, 0, 4960, 7016);
    QSize printed;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        bench.tab.preparePrint(600, a4);
        printed = bench.tab.printImage().size();
        bench.tab.printFinished();
    }
    projectBenchFigures().print = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    if (printed != QSize(4960, 4960))
        state.SkipWithError("no 4960 x 4960 print image");
}
BENCHMARK(BM_PreparePrintA4)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CollageBench::loadTemplates() || CollageBench::nines().isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const ProjectBenchFigures &f = projectBenchFigures();
    if (f.save >= 0)
        LvBench::boundRow("collage project save, nine 24 MP photos", f.save, "ms", 2000);
    if (f.load >= 0)
        LvBench::boundRow("collage project open, nine 24 MP photos", f.load, "ms", 1500);
    if (f.print >= 0)
        LvBench::boundRow("collage print image, A4 at 600 dpi", f.print, "ms", 1000);
    if (f.bytesMb >= 0)
        std::printf("project file: %.1f MB\n", f.bytesMb);
    std::printf("peak memory of the process: %.1f MB\n", ProcessMemory::statusKb("VmHWM:") / 1024.0);
    qDeleteAll(CollageBench::templates());
    return 0;
}
