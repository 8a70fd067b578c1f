// The film worker on the generated 6000 x 4000 photo through the filter controller:
// "Film" with a curve of the bundle, "Duotone" with the same curve and the "@Cinema"
// look, each with its peak memory above the photo; and the film panel's round trip
// from a click on a curve to its preview shown, on a 2560 x 1440 working copy. The
// tab's task runs at once (no gathering delay), so the figure is the work itself.
#include "LvBench.h"
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "../EditorBench.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "EditorFilmCurveWidget.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "FilterFilmWorker.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

const QString kBenchCurve = QStringLiteral(":/res/curves/basic/velvia.acv");

void runFilm(benchmark::State &state, const QString &mode, const QString &path)
{
    FilterFilmWorker worker;
    const ActionProperty property(QString(), {{QStringLiteral("mode"), mode},
                                              {QStringLiteral("path"), path},
                                              {QStringLiteral("strength"), 1.0}});
    const QImage &photo = BenchKernels::image24();
    ProcessMemory::peakAboveSource(state, photo, [&] {
        BenchKernels::Runner runner(&worker);
        BenchKernels::controller().processImage(nullptr, &runner, photo, property, 0, 0, 100);
        return runner.result;
    });
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_FilmCurve(benchmark::State &state)
{
    if (!QFile::exists(kBenchCurve)) {
        state.SkipWithError("the bundle's curves are missing");
        return;
    }
    runFilm(state, QStringLiteral("Film"), kBenchCurve);
}
BENCHMARK(BM_FilmCurve)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Duotone(benchmark::State &state)
{
    runFilm(state, QStringLiteral("Duotone"), kBenchCurve);
}
BENCHMARK(BM_Duotone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cinema(benchmark::State &state)
{
    runFilm(state, QStringLiteral("Film"), QStringLiteral("@Cinema"));
}
BENCHMARK(BM_Cinema)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel on a screen large enough for the working copy to stay 2560 x 1440.
class BenchFilmPanel : public EditorFilmPanel
{
public:
    explicit BenchFilmPanel(QWidget *parent)
        : EditorFilmPanel(0, parent, QMargins(), 1)
    {
    }

protected:
    QSize screenSize() const override { return QSize(4000, 2000); }
};

void BM_ClickToPreview(benchmark::State &state)
{
    QWidget host;
    host.resize(1600, 1000);
    host.show();
    EditorImageItem item;
    item.setImage(BenchKernels::image24().copy(0, 0, 2560, 1440));
    auto *panel = new BenchFilmPanel(&host);
    panel->setImageItem(&item);
    panel->showPanel();
    auto *tab = static_cast<EditorFilmCurveWidget *>(panel->currentTab());
    auto idle = [&] { return !tab->isTaskRunning() && !tab->isTaskPending() && !panel->previewImage().isNull(); };
    if (!EditorBench::spinUntil(idle) || panel->baseImage().size() != QSize(2560, 1440)) {
        state.SkipWithError("the panel did not prepare the working copy");
        return;
    }
    tab->setTaskFastMode(true);
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    int cell = 1;
    for (auto _ : state) {
        cell = cell == 1 ? 2 : 1;
        const QString title = tab->curves().at(cell).title;
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(cell).hitRect.center());
        if (!EditorBench::spinUntil([&] { return idle() && panel->filterNameLabel()->text() == title; })) {
            state.SkipWithError("no preview");
            return;
        }
        host.repaint();
    }
    panel->reject();
}
BENCHMARK(BM_ClickToPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "--dump FILE" writes the photo for the peer.
LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0) {
        QCoreApplication app(argc, argv);
        return BenchKernels::dumpImage24(argv[2]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
