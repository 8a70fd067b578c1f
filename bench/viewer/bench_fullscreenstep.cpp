// Stepping through a list of photos in the full-screen view on a 1920 x 1080
// display (without one the program runs itself again under xvfb-run):
//   RightPrefetched: Right pressed to the end of the first paint of the next photo,
//                    whose decode the view asked for while the one before was shown;
//   RightCold:       the same with the next photo dropped from the loader first, so
//                    that it is decoded after the key;
//   FadeFrames:      a "fast" slideshow's fade between two decoded JPEGs: the frames
//                    the zoom view paints per second while the transition runs (drawn
//                    from its pre-rendered images).
// The photos are those of bench_zoomstep (StepBench.h, sizes from LV_BENCH_SIZES),
// shown as one list per kind and size. Each prefetched run reports the peak
// resident size while it stepped and the size of one decoded photo, in MiB.
#include "../PaintCounter.h"
#include "StepBench.h"
#include "LvBench.h"

#include "CoIconButton.h"
#include "FullScreenView.h"
#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

namespace {

using namespace StepBench;

enum Mode { Prefetched = 0, Cold = 1, Fade = 2 };

QList<QString> listOf(Kind kind, int megapixels)
{
    QList<QString> paths;
    for (int i = 0; i < countOf(kind); ++i)
        paths << pathOf(kind, megapixels, i);
    return paths;
}

struct Screen
{
    QWidget window;
    FullScreenView *view = new FullScreenView(&window);
};

Screen *theScreen()
{
    static Screen *screen = nullptr;
    if (!screen) {
        screen = new Screen;
        screen->window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        screen->window.show();
        settle(300);
    }
    return screen;
}

bool decoded(FullScreenView *view, const QString &path)
{
    return !view->zoomView()->loader()->imageData(path).loading;
}

// Opens the list full screen at its first photo and waits until it and its two
// neighbours are decoded.
void open(FullScreenView *view, const QList<QString> &paths)
{
    view->start(paths, 0, 0);
    spinUntil([&] { return !view->loadingTimer()->isActive(); });
    spinUntil([&] {
        return decoded(view, paths.at(0)) && decoded(view, paths.at(1)) && decoded(view, paths.last());
    });
    view->repaint();
    settle(300);
}

void BM_Step(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    const int megapixels = int(state.range(1));
    const auto mode = Mode(state.range(2));
    const QList<QString> paths = listOf(kind, megapixels);
    FullScreenView *view = theScreen()->view;
    ImageZoomView *zoom = view->zoomView();
    view->onTransitionEffectChanged(mode == Fade ? QStringLiteral("fade") : QStringLiteral("none"));
    view->onSlideshowSpeedChanged(QStringLiteral("fast"));
    open(view, paths);
    QString shownPath;
    QObject::connect(zoom, &ImageZoomView::currentImageChanged, view,
                     [&shownPath](const QString &path) { shownPath = path; });
    PaintCounter paints;
    zoom->installEventFilter(&paints);
    resetPeakRss();
    double frames = 0;
    double seconds = 0;

    for (auto _ : state) {
        const int next = (view->currentRow() + 1) % paths.size();
        const QString path = paths.at(next);
        if (mode == Cold) {
            // Only the photo on screen stays decoded.
            zoom->loadImages({zoom->imagePath()});
            spinUntil([&] { return !zoom->loader()->imageData(path).loading; });
        } else {
            spinUntil([&] { return decoded(view, path); });
        }
        QElapsedTimer timer;
        if (mode == Fade) {
            // A slideshow step: the fast speed's transition from its timer.
            view->slideshowButton()->click();
            spinUntil([&] { return view->currentRow() == next; });
            paints.count = 0;
            timer.start();
            spinUntil([&] { return zoom->transition() >= 1.0; });
            frames += paints.count;
            seconds += timer.nsecsElapsed() / 1e9;
            view->slideshowButton()->click();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        } else {
            timer.start();
            view->processShortcut(QKeySequence(Qt::Key_Right));
            if (mode == Cold)
                spinUntil([&] { return shownPath == path; });
            zoom->repaint();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        }
        // Untimed: the smooth copy is made and drawn, as between steps by hand.
        settle(300);
    }
    if (mode == Prefetched) {
        state.counters["peak_rss_mib"] = peakRssMiB();
        state.counters["image_mib"] = imageMiB(megapixels);
    }
    if (mode == Fade && seconds > 0)
        state.counters["fps"] = frames / seconds;
    zoom->removeEventFilter(&paints);
    QObject::disconnect(zoom, &ImageZoomView::currentImageChanged, view, nullptr);
    view->close();
    view->stop();
}

void registerAll()
{
    for (int kind : {Jpeg, Dng}) {
        for (int megapixels : megapixelList()) {
            for (int mode : {Prefetched, Cold, Fade}) {
                if (kind == Dng && mode == Fade)
                    continue;
                const char *kindName = kind == Jpeg ? "Jpeg" : "Dng";
                const char *modeName = mode == Prefetched ? "RightPrefetched" : mode == Cold ? "RightCold" : "FadeFrames";
                const std::string name = std::string("BM_") + modeName + kindName;
                benchmark::RegisterBenchmark(name.c_str(), BM_Step)
                    ->Args({kind, megapixels, mode})
                    ->Iterations(mode == Fade ? 3 : countOf(Kind(kind)) - 1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return StepBench::runMain(argc, argv, "bench_fullscreenstep", registerAll);
}
