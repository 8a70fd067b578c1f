// The start screen with the shipped tutorials: building it (lists, column and the
// first picture of the page shown) with the tutorial caches empty and filled, and
// one transition tick of the entry with the most images (the item's step and the
// column's repaint of its picture). No other program draws these frames, so there
// is no peer; the targets are 150 ms to build and 4 ms a tick on two cores.
#include "AppBench.h"
#include "../ProcessMemory.h"
#include "LvBench.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "IntroWidget.h"
#include "TutorialContentFrame.h"
#include "TutorialContentItem.h"
#include "TutorialFrame.h"
#include "TutorialResource.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace {
void showAndPaint(IntroWidget &intro)
{
    intro.resize(1400, 860);
    intro.show();
    benchmark::DoNotOptimize(intro.grab());
}

int imageCount(const TutorialContentItem *item)
{
    int count = 0;
    for (const QVariant &frame : item->frames())
        count += qMax(1, frame.toMap().value(QStringLiteral("images")).toList().size());
    return count;
}
} // namespace

static void BM_BuildStartScreenCold(benchmark::State &state)
{
    for (auto _ : state) {
        TutorialResource::instance()->resetForTesting(TutorialResource::defaultResourcePath());
        IntroWidget intro;
        showAndPaint(intro);
    }
    state.counters["recent_images"] = TutorialResource::instance()->recentCount();
    state.counters["kept_images"] = TutorialResource::instance()->permanentCount();
    state.counters["rss_mb"] = ProcessMemory::statusKb("VmRSS:") / 1024.0;
}
BENCHMARK(BM_BuildStartScreenCold)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_BuildStartScreenWarm(benchmark::State &state)
{
    TutorialResource::instance()->resetForTesting(TutorialResource::defaultResourcePath());
    {
        IntroWidget first;
        showAndPaint(first);
    }
    for (auto _ : state) {
        IntroWidget intro;
        showAndPaint(intro);
    }
    state.counters["rss_mb"] = ProcessMemory::statusKb("VmRSS:") / 1024.0;
}
BENCHMARK(BM_BuildStartScreenWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_TransitionTick(benchmark::State &state)
{
    TutorialResource::instance()->resetForTesting(TutorialResource::defaultResourcePath());
    IntroWidget intro;
    showAndPaint(intro);
    // Painting on screen starts once the window is exposed.
    while (!intro.windowHandle() || !intro.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    TutorialContentFrame *column = intro.tutorialFrame()->contentFrame();
    int largest = 0;
    for (int i = 1; i < column->items().size(); ++i)
        if (imageCount(column->items().at(i)) > imageCount(column->items().at(largest)))
            largest = i;
    TutorialContentItem *item = column->items().at(largest);
    for (auto _ : state) {
        if (!item->isTransitioning()) {
            state.PauseTiming();
            item->leave();
            column->selectIndex(largest);
            state.ResumeTiming();
        }
        QTimer *timer = item->animationTimer();
        if (!timer || !timer->isActive()) {
            state.SkipWithError("no transition runs");
            break;
        }
        // The tick as the timer delivers it; the column repaints the picture at once.
        QTimerEvent tick(timer->timerId());
        QCoreApplication::sendEvent(timer, &tick);
    }
    state.counters["entry"] = largest;
    state.counters["images"] = imageCount(item);
}
BENCHMARK(BM_TransitionTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

LV_BENCH_MAIN(argc, argv)
{
    return runAppBenchmarks(argc, argv);
}
