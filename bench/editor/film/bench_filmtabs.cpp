// Screen latencies of the film panel's content-list tabs (no peer: they measure the
// tabs' own round trips, not an operation another library offers):
// - from the pointer entering an overlay of the bundle to its preview shown, on the
//   working copy of the generated 24 MP photo reduced to 2560 x 1440; the tab runs
//   its task at once, so the figure is what follows the tab's 100 ms gathering delay
//   (target under 100 ms);
// - the first entering of a tab over a content folder of 60 pictures: the time until
//   the list shows, and how many cell pictures the loader had finished by then (the
//   list must not wait for them), beside the time until the pictures of the cells
//   on screen have loaded.
#include "BenchKernels.h"
#include "../EditorBench.h"
#include "LvBench.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoImageLoader.h"
#include "CoResource.h"
#include "EditorFilmDirtWidget.h"
#include "EditorFilmOverlayWidget.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The panel on a screen large enough for the working copy to stay 2560 x 1440.
class BenchFilmTabsPanel : public EditorFilmPanel
{
public:
    explicit BenchFilmTabsPanel(QWidget *parent)
        : EditorFilmPanel(0, parent, QMargins(), 1)
    {
    }

protected:
    QSize screenSize() const override { return QSize(4000, 2000); }
};

void BM_HoverToPreview(benchmark::State &state)
{
    if (!QFile::exists(QStringLiteral(":/res/overlay/overlay/category.ini"))) {
        state.SkipWithError("the bundle's overlays are missing");
        return;
    }
    QWidget host;
    host.resize(1600, 1000);
    host.show();
    EditorImageItem item;
    item.setImage(BenchKernels::image24().scaled(2560, 1440, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto *panel = new BenchFilmTabsPanel(&host);
    panel->setImageItem(&item);
    panel->showPanel();
    EditorFilmOverlayWidget *tab = nullptr;
    for (int i = 0; i < panel->tabCount() && !tab; ++i) {
        tab = qobject_cast<EditorFilmOverlayWidget *>(panel->tab(i));
        if (tab)
            QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
    }
    auto idle = [&] { return tab && !tab->isTaskRunning() && !tab->isTaskPending(); };
    if (!tab || !EditorBench::spinUntil([&] { return idle() && tab->isLoaded() && !panel->previewImage().isNull(); })
        || panel->baseImage().size() != QSize(2560, 1440) || tab->list()->listWidget()->cells.size() < 3) {
        state.SkipWithError("the panel did not prepare the working copy and the overlays");
        return;
    }
    tab->setTaskFastMode(true);
    CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
    int cell = 1;
    for (auto _ : state) {
        cell = cell == 1 ? 2 : 1;
        const QString title = list->cells.at(cell).name;
        const QPoint at = list->cells.at(cell).hitRect.center();
        QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
        if (!EditorBench::spinUntil([&] { return idle() && panel->filterNameLabel()->text() == title; })) {
            state.SkipWithError("no preview");
            return;
        }
        host.repaint();
    }
    panel->reject();
}
BENCHMARK(BM_HoverToPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstEnterOf60(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/res/overlay/dirt");
    QImage picture = BenchKernels::image24().scaled(480, 320);
    bool written = QDir().mkpath(root + QStringLiteral("/free"));
    QFile ini(root + QStringLiteral("/category.ini"));
    written = written && ini.open(QIODevice::WriteOnly) && ini.write("[dust]\ntitle = Dust\nprefix = dst\n") > 0;
    ini.close();
    for (int i = 0; i < 60 && written; ++i)
        written = picture.save(root + QStringLiteral("/free/dst-%1.png").arg(i, 2, 10, QLatin1Char('0')));
    if (!written) {
        state.SkipWithError("could not write the content folder");
        return;
    }
    CoResource::setResourcePath(dir.path());
    double shownAt = 0;
    double loadedBefore = 0;
    double allLoaded = 0;
    double shownPictures = 0;
    for (auto _ : state) {
        QWidget host;
        host.resize(400, 700);
        auto *tab = new EditorFilmDirtWidget(nullptr, &host);
        tab->resize(380, 680);
        tab->setImage(QImage(60, 40, QImage::Format_ARGB32_Premultiplied), QImage());
        host.show();
        QElapsedTimer timer;
        timer.start();
        tab->enter(ActionProperty(), true);
        tab->list()->listWidget()->repaint();
        shownAt += timer.nsecsElapsed() / 1e6;
        CoImageLoader *loader = tab->painter()->loader();
        loadedBefore += loader->cachedCount();
        // The list asks only for the pictures of the cells it shows.
        if (!EditorBench::spinUntil(
                [&] { return !loader->isBusy() && loader->pendingRequests().isEmpty() && loader->cachedCount() > 0; })) {
            state.SkipWithError("the cell pictures did not load");
            break;
        }
        allLoaded += timer.nsecsElapsed() / 1e6;
        shownPictures += loader->cachedCount();
        EditorBench::spinUntil([&] { return !tab->isTaskRunning() && !tab->isTaskPending(); });
    }
    CoResource::setResourcePath(QString());
    const double n = std::max<double>(1, state.iterations());
    state.counters["list_shown_ms"] = shownAt / n;
    state.counters["pictures_loaded_when_shown"] = loadedBefore / n;
    state.counters["shown_pictures_loaded_ms"] = allLoaded / n;
    state.counters["shown_pictures"] = shownPictures / n;
}
BENCHMARK(BM_FirstEnterOf60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
