// The folder tree model on the GUI thread, as the user meets it: expanding a
// folder of 5,000 subfolders, expanding a folder of 10,000 files and 10 subfolders
// (one directory read, no call per file), and a lookup 12 levels below the
// fixture's root whose last folder is hidden, so that it ends at its parent (every
// folder on the way read). Targets: 100 ms, 10 ms and 10 ms; foldertree.sh prints
// them beside find listing the same folders.
//
// The folders are made once in LV_BENCH_FOLDER (build/bench-data/foldertree by
// default); LV_BENCH_MAKE_ONLY=1 makes them and exits.
#include "DirTreeModel.h"
#include "FS.h"
#include "FSPathInfo.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kSubfolders = 5000;
constexpr int kFiles = 10000;
constexpr int kDepth = 12;

QString gFolder;

QString wide() { return gFolder + QStringLiteral("/wide"); }
QString files() { return gFolder + QStringLiteral("/files"); }
QString deepLeaf()
{
    QString path = gFolder + QStringLiteral("/deep");
    for (int level = 1; level < kDepth; ++level)
        path += QStringLiteral("/level %1").arg(level);
    return path + QStringLiteral("/.hidden");
}

bool makeFixtures()
{
    QDir dir;
    if (!QFileInfo::exists(wide() + QStringLiteral("/Folder %1").arg(kSubfolders - 1))) {
        for (int i = 0; i < kSubfolders; ++i) {
            if (!dir.mkpath(wide() + QStringLiteral("/Folder %1").arg(i)))
                return false;
        }
    }
    if (!QFileInfo::exists(files() + QStringLiteral("/IMG_%1.jpg").arg(kFiles - 1, 5, 10, QLatin1Char('0')))) {
        for (int i = 0; i < 10; ++i) {
            if (!dir.mkpath(files() + QStringLiteral("/Album %1").arg(i)))
                return false;
        }
        for (int i = 0; i < kFiles; ++i) {
            QFile file(files() + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    // Each level has a few siblings, as real folders do.
    QString level = gFolder + QStringLiteral("/deep");
    for (int i = 1; i < kDepth; ++i) {
        for (int sibling = 0; sibling < 4; ++sibling)
            dir.mkpath(level + QStringLiteral("/other %1").arg(sibling));
        level += QStringLiteral("/level %1").arg(i);
    }
    return dir.mkpath(deepLeaf());
}

// Expanding one folder: the model reads it and announces its rows.
void expand(benchmark::State &state, const QString &folder, int expectedRows)
{
    DirTreeModel model;
    const QModelIndex index = model.index(FS::PathInfo::fromPath(folder), true);
    if (!index.isValid()) {
        state.SkipWithError("the folder is not in the tree");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        model.refresh(index);
        state.ResumeTiming();
        model.fetchMore(index);
    }
    if (model.rowCount(index) != expectedRows)
        state.SkipWithError("the folder listed the wrong number of rows");
}

void BM_ExpandWideFolder(benchmark::State &state)
{
    expand(state, wide(), kSubfolders);
}
BENCHMARK(BM_ExpandWideFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpandFileFolder(benchmark::State &state)
{
    expand(state, files(), 10);
}
BENCHMARK(BM_ExpandFileFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeepLookup(benchmark::State &state)
{
    const FS::PathInfo target = FS::PathInfo::fromPath(deepLeaf());
    // The ancestors above the fixture are read once, as an open tree has them.
    DirTreeModel model;
    const QModelIndex top = model.index(FS::PathInfo::fromPath(gFolder + QStringLiteral("/deep")), true);
    if (!top.isValid()) {
        state.SkipWithError("the fixture is not in the tree");
        return;
    }
    QModelIndex found;
    for (auto _ : state) {
        state.PauseTiming();
        model.refresh(top);
        state.ResumeTiming();
        found = model.index(target, false);
    }
    if (model.pathInfo(found) != target.parent())
        state.SkipWithError("the lookup did not end at the hidden folder's parent");
}
BENCHMARK(BM_DeepLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    gFolder = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (gFolder.isEmpty())
        gFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/foldertree");
    gFolder = FS::resolvePath(QDir::cleanPath(QDir(gFolder).absolutePath()));
    if (!QDir().mkpath(gFolder) || !makeFixtures()) {
        std::fprintf(stderr, "bench_foldertree: cannot make the folders in %s\n", qPrintable(gFolder));
        return 1;
    }
    gFolder = FS::resolvePath(gFolder);
    if (qEnvironmentVariableIntValue("LV_BENCH_MAKE_ONLY"))
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
