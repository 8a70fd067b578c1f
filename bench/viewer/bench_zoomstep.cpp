// Stepping through photos in the image zoom view, full screen on a 1920 x 1080
// display (without one the program runs itself again under xvfb-run): the time
// from setImagePath to the end of the first paint that shows the new image.
//   Prefetched: the neighbours were decoded before the step, as the views ask for
//               them; the step only draws.
//   Cold:       the image is asked of the loader at the step and decoded then.
//   Fade:       a prefetched step with the "fade" effect, to its first frame.
// The photos are those of StepBench.h. Each prefetched run reports the peak resident
// size while it stepped (the high-water mark is reset at its start) and the size of
// one decoded image, in MiB.
#include "StepBench.h"
#include "LvBench.h"

#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

namespace {

using namespace StepBench;

enum Mode { Prefetched = 0, Cold = 1, Fade = 2 };

ImageZoomView *theView()
{
    static ImageZoomView *view = nullptr;
    if (!view) {
        view = new ImageZoomView;
        view->setGeometry(QGuiApplication::primaryScreen()->geometry());
        view->showFullScreen();
        settle(500);
    }
    return view;
}

bool decoded(ImageZoomView *view, const QString &path)
{
    return !view->loader()->imageData(path).loading;
}

void BM_Step(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    const int megapixels = int(state.range(1));
    const auto mode = Mode(state.range(2));
    const int count = countOf(kind);
    ImageZoomView *view = theView();
    view->setTransitionEffect(mode == Fade ? QStringLiteral("fade") : QStringLiteral("none"));
    view->loadImages({});
    QString shownPath;
    QObject::connect(view, &ImageZoomView::currentImageChanged, view,
                     [&shownPath](const QString &path) { shownPath = path; });

    int index = 0;
    if (mode != Cold) {
        // The first photo on screen with its neighbours decoded.
        view->loadImages({pathOf(kind, megapixels, 0), pathOf(kind, megapixels, 1)});
        spinUntil([&] { return decoded(view, pathOf(kind, megapixels, 0)) && decoded(view, pathOf(kind, megapixels, 1)); });
        view->setImagePath(pathOf(kind, megapixels, 0), 0);
        view->repaint();
        resetPeakRss();
    }
    for (auto _ : state) {
        const int next = (index + 1) % count;
        const QString path = pathOf(kind, megapixels, mode == Cold ? index : next);
        QElapsedTimer timer;
        if (mode == Cold) {
            timer.start();
            view->loadImages({path});
            view->setImagePath(path, -1);
            spinUntil([&] { return shownPath == path; });
            view->repaint();
        } else {
            timer.start();
            view->setImagePath(path, -1);
            view->repaint();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Untimed: the smooth copy is made and drawn, as between steps by hand.
        settle(300);
        if (mode == Fade) // the transition ends before the next step
            spinUntil([&] { return view->transition() >= 1.0; });
        if (mode != Cold) {
            // The photo after it is decoded while it is shown, as the views ask.
            const QString after = pathOf(kind, megapixels, (next + 1) % count);
            view->loadImages({pathOf(kind, megapixels, index), path, after});
            spinUntil([&] { return decoded(view, after); });
        }
        index = next;
    }
    if (mode != Cold) {
        state.counters["peak_rss_mib"] = peakRssMiB();
        state.counters["image_mib"] = imageMiB(megapixels);
    }
    QObject::disconnect(view, &ImageZoomView::currentImageChanged, view, nullptr);
    view->loadImages({});
}

void registerAll()
{
    for (int kind : {Jpeg, Dng}) {
        for (int megapixels : megapixelList()) {
            for (int mode : {Prefetched, Cold, Fade}) {
                if (kind == Dng && mode == Fade)
                    continue;
                const char *kindName = kind == Jpeg ? "Jpeg" : "Dng";
                const char *modeName = mode == Prefetched ? "Prefetched" : mode == Cold ? "Cold" : "Fade";
                const std::string name = std::string("BM_") + modeName + kindName;
                benchmark::RegisterBenchmark(name.c_str(), BM_Step)
                    ->Args({kind, megapixels, mode})
                    ->Iterations(mode == Cold ? countOf(Kind(kind)) : countOf(Kind(kind)) - 1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return StepBench::runMain(argc, argv, "bench_zoomstep", registerAll);
}
