// The gradient renderers filling a 6000 x 4000 image the way the gradient fill
// does: the colour renderer's position of every pixel feeds it and an opacity
// renderer of the same style (five colour stops, three opacity stops), rows split
// over LV_BENCH_THREADS threads (default: all cores); linear at 30 degrees, radial
// and angle. Also the peak memory of a fill above the process before it, beside
// the size of the output image. gradient.sh compares the times with ImageMagick's
// and numpy's gradients.
// Then two latencies of the gradient editor, with no peer: the bundle's gradient
// fill presets read into a store and first painted as a grid of swatches (target
// under 50 ms), and one drag step of a colour stop until the preview bar is
// repainted (target under 8 ms). And two of the gradient button: a click until its
// popup with the bundle's presets is painted (target under 100 ms), and, with
// tracking on, a drag step of a colour stop in the popup until the button is
// repainted (target under 16 ms).
#include "CoParallel.h"
#include "CoResource.h"
#include "FilterGradient.h"
#include "GradientButton.h"
#include "GradientButton_P.h"
#include "GradientEngine.h"
#include "GradientPopup.h"
#include "GradientListWidget.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"
#include "../../PaintCounter.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace GradientEngine;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

int threadCount()
{
    const int n = qEnvironmentVariableIntValue("LV_BENCH_THREADS");
    return n > 0 ? n : CoParallel::usableCores();
}

QGradient colorGradient()
{
    QGradient g = stopsOnly();
    g.setColorAt(0, QColor(20, 30, 120));
    g.setColorAt(0.25, QColor(40, 170, 200));
    g.setColorAt(0.5, QColor(250, 240, 210));
    g.setColorAt(0.75, QColor(230, 120, 40));
    g.setColorAt(1, QColor(90, 10, 30));
    return g;
}

QGradient opacityGradient()
{
    QGradient g = stopsOnly();
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(0.6, QColor(255, 255, 255, 90));
    g.setColorAt(1, QColor(255, 255, 255, 220));
    return g;
}

enum Style { Linear, Radial, Angle };

std::unique_ptr<FilterGradient> renderer(Style style, const QGradient &gradient)
{
    std::unique_ptr<FilterGradient> r;
    if (style == Linear)
        r.reset(new FilterLinearGradient(gradient));
    else if (style == Radial)
        r.reset(new FilterRadialGradient(gradient));
    else
        r.reset(new FilterAngleGradient(gradient));
    r->setPosition(QPointF(0, 0), QPointF(kWidth - 1, kHeight - 1));
    r->setAngle(style == Linear ? 30 : 0);
    r->smoothness = 0.5;
    r->init();
    return r;
}

// One colour and one opacity renderer shared read-only by all row bands.
QImage fill(Style style)
{
    const auto color = renderer(style, colorGradient());
    const auto opacity = renderer(style, opacityGradient());
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    const int n = threadCount();
    const auto band = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const double t = color->calcRate(x, y);
                const QColor c = color->valueForColor(t);
                line[x] = qRgba(c.red(), c.green(), c.blue(), opacity->valueForAlpha(t));
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i)
        pool.emplace_back(band, kHeight * i / n, kHeight * (i + 1) / n);
    band(0, kHeight / n);
    for (std::thread &t : pool)
        t.join();
    return image;
}

void BM_Linear(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fill(Linear));
    state.counters["threads"] = threadCount();
}

void BM_Radial(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fill(Radial));
}

void BM_Angle(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fill(Angle));
}

void BM_PeakLinear(benchmark::State &state)
{
    const QImage size(kWidth, kHeight, QImage::Format_ARGB32);
    ProcessMemory::peakAboveSource(state, size, [] { return fill(Linear); });
}

// Reading the bundle's presets, laying out the grid and painting it the first time,
// which renders every swatch.
void BM_PresetsFirstPaint(benchmark::State &state)
{
    int cells = 0;
    for (auto _ : state) {
        GradientButtonPrivate::GradientButton_P store;
        store.loadGrdData(QStringLiteral("://res/filter/grd"));
        GradientButtonPrivate::ListWidget list(QString(), &store);
        list.resize(430, list.height());
        benchmark::DoNotOptimize(list.grab());
        cells = list.items.size();
    }
    state.counters["presets"] = cells;
    if (cells == 0)
        state.SkipWithError("no presets in the bundle");
}

// A shown editor with five colour stops, the middle one held: each step moves it
// by a few pixels and waits for the repaint of the editor with its preview bar.
void BM_ColorStopDragStep(benchmark::State &state)
{
    GradientButtonPrivate::Gradient_Slider slider;
    slider.setGradient(colorGradient(), opacityGradient());
    slider.show();
    QCoreApplication::processEvents();
    PaintCounter paints;
    slider.installEventFilter(&paints);
    QWidget *strip = slider.colorHandles;
    const auto send = [strip](QEvent::Type type, int x) {
        QMouseEvent e(type, QPointF(x, 15), QPointF(strip->mapToGlobal(QPoint(x, 15))),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &e);
    };
    send(QEvent::MouseButtonPress, 215);
    int step = 0;
    for (auto _ : state) {
        send(QEvent::MouseMove, 180 + (step++ % 16) * 4);
        QCoreApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, 215);
    state.counters["repaints_per_step"] = double(paints.count) / double(state.iterations());
    if (paints.count < int(state.iterations()))
        state.SkipWithError("the editor was not repainted at every step");
}

// A press and release with the left button at a point of the widget; a drag step
// without release when moving.
void sendBenchMouse(QWidget *w, QEvent::Type type, const QPoint &at)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void BM_ButtonOpensPopup(benchmark::State &state)
{
    QWidget window;
    auto *button = new GradientButton(QStringLiteral("://res/filter/grd"), QString(), &window);
    button->setGeometry(10, 10, 200, 26);
    button->setGradientDefault();
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        sendBenchMouse(button, QEvent::MouseButtonPress, QPoint(100, 13));
        sendBenchMouse(button, QEvent::MouseButtonRelease, QPoint(100, 13));
        auto *popup = window.findChild<GradientButtonPrivate::Popup *>();
        if (!popup) {
            state.SkipWithError("no popup");
            break;
        }
        // Painting the popup renders every swatch of its list.
        popup->repaint();
        state.PauseTiming();
        delete popup;
        state.ResumeTiming();
    }
}

void BM_ButtonDragStep(benchmark::State &state)
{
    QWidget window;
    auto *button = new GradientButton(QStringLiteral("://res/filter/grd"), QString(), &window);
    button->setGeometry(10, 10, 200, 26);
    button->setGradientDefault();
    button->setTracking(true);
    window.show();
    button->click();
    auto *popup = window.findChild<GradientButtonPrivate::Popup *>();
    if (!popup) {
        state.SkipWithError("no popup");
        return;
    }
    QCoreApplication::processEvents();
    PaintCounter paints;
    button->installEventFilter(&paints);
    QWidget *strip = popup->slider->colorHandles;
    sendBenchMouse(strip, QEvent::MouseButtonPress, QPoint(422, 15));
    int step = 0;
    for (auto _ : state) {
        sendBenchMouse(strip, QEvent::MouseMove, QPoint(300 + (step++ % 16) * 4, 15));
        QCoreApplication::processEvents();
    }
    sendBenchMouse(strip, QEvent::MouseButtonRelease, QPoint(300, 15));
    if (paints.count < int(state.iterations()))
        state.SkipWithError("the button was not repainted at every step");
    delete popup;
}

} // namespace

BENCHMARK(BM_Linear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Radial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Angle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PresetsFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorStopDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ButtonOpensPopup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ButtonDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
