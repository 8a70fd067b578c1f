// Smart-object pictures of the bundle's descriptions: the rounded polygon and the
// rainbow ring at 4000 x 3000 (target under 150 ms each), the teapot at 1024 x 1024
// (under 300 ms) and at 4000 x 3000 in twelve tiles (under 1.5 s on llvmpipe with
// all cores). A mesh render of a new worker makes its GL context, program and
// tile buffers ("first"); a worker's later renders, as when a slider moves, reuse
// them ("again"). The mesh renders need an OpenGL context: run under an X server
// (xvfb-run -a bench/bench_smartrender); offscreen they are skipped. Each reports
// its peak memory above the process beside the result's size: the result and one
// tile at most. No tool of the system renders these pictures, so there is no peer.
//
// Then the smart object on the canvas: a 4000 x 3000 picture of the polygon painted
// into a 600 x 450 object, as after the object was made smaller and before its new
// picture arrives, one paint under a frame's 16 ms once the reduced copy exists
// (the first paint, which makes that copy, is reported beside it); and a burst of
// 50 resize steps 8 ms apart, as a pointer drags a grip, which must cost one render
// (renders_per_burst), timed until the picture of the last size arrives.
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "CoResource.h"
#include "EditorObjectSmartEngine.h"
#include "EditorObjectSmartItem.h"
#include "FilterObjectSmartWorker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <atomic>
#include <memory>

namespace
{

// The parameters of a bundle description as the engine loads them.
QVariantMap smartBenchParameters(const char *description)
{
    EditorObjectSmartEngine engine;
    engine.load({ { QStringLiteral("path"),
        CoResource::path(QStringLiteral(":/res/object/smart/")) + QLatin1String(description) } });
    return engine.parameters();
}

void BM_SmartRender(benchmark::State &state, const char *description, QSize size, bool mesh, bool again)
{
    if (mesh && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("no OpenGL offscreen: run under an X server");
        return;
    }
    const QVariantMap parameters = smartBenchParameters(description);
    if (parameters.isEmpty()) {
        state.SkipWithError("the resource bundle has no such description");
        return;
    }
    const QVariantMap request { { QStringLiteral("rect"), QRectF(QPointF(0, 0), QSizeF(size)) },
        { QStringLiteral("parameters"), parameters } };
    const QImage placeholder(1, 1, QImage::Format_ARGB32_Premultiplied);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    FilterObjectSmartWorker kept;
    if (again)
        kept.processImage(placeholder, request, 0, 100);
    ProcessMemory::peakAboveSource(state, result, [&] {
        if (again)
            return kept.processImage(placeholder, request, 0, 100);
        FilterObjectSmartWorker worker;
        return worker.processImage(placeholder, request, 0, 100);
    });
    state.SetLabel(QStringLiteral("%1 %2x%3")
                       .arg(QLatin1String(description))
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
}

// The renderer of the bundle's pictures, counting the renders it is asked for.
class SmartBenchCountingWorker : public FilterWorker
{
public:
    explicit SmartBenchCountingWorker(std::shared_ptr<std::atomic<int>> renders)
        : mRenders(std::move(renders))
    {
    }

    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        ++*mRenders;
        return mWorker.processImage(image, parameters, start, end);
    }

private:
    std::shared_ptr<std::atomic<int>> mRenders;
    FilterObjectSmartWorker mWorker;
};

// Runs the event loop for about milliseconds, or until done answers true.
template <typename Done>
bool smartBenchSpin(int milliseconds, Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (done())
            return true;
    }
    return done();
}

void BM_SmartObjectPaintReduced(benchmark::State &state)
{
    const QVariantMap parameters = smartBenchParameters("free/Hexagon-Soft.len");
    if (parameters.isEmpty()) {
        state.SkipWithError("the resource bundle has no such description");
        return;
    }
    const QVariantMap request { { QStringLiteral("rect"), QRectF(0, 0, 4000, 3000) },
        { QStringLiteral("parameters"), parameters } };
    FilterObjectSmartWorker renderer;
    const QImage picture = renderer.processImage(QImage(1, 1, QImage::Format_ARGB32_Premultiplied), request, 0, 100);
    if (picture.size() != QSize(4000, 3000)) {
        state.SkipWithError("the polygon did not render");
        return;
    }
    auto renders = std::make_shared<std::atomic<int>>(0);
    EditorObjectSmartItem item(new SmartBenchCountingWorker(renders), nullptr);
    item.load(parameters);
    item.setKeepAspectRatio(false);
    item.setRect(QRectF(-300, -225, 600, 450));
    item.onImageUpdated(picture);

    // The item's own buffer, as the scene hands it over: one unit to a pixel.
    QImage buffer(600, 450, QImage::Format_ARGB32_Premultiplied);
    const auto paintOnce = [&] {
        buffer.fill(Qt::transparent);
        QPainter painter(&buffer);
        painter.translate(300, 225);
        item.paint(&painter, item.boundingRect());
    };
    QElapsedTimer first;
    first.start();
    paintOnce();
    const double firstMs = first.nsecsElapsed() / 1e6;
    if (item.scaledImage().size() != QSize(600, 450)) {
        state.SkipWithError("no reduced copy was made");
        return;
    }
    const qint64 copy = item.scaledImage().cacheKey();
    for (auto _ : state)
        paintOnce();
    if (item.scaledImage().cacheKey() != copy)
        state.SkipWithError("the reduced copy was made again");
    if (qAlpha(buffer.pixel(300, 225)) == 0)
        state.SkipWithError("nothing was painted");
    state.counters["first_paint_ms"] = firstMs;
    state.counters["target_ms"] = 16.0;
}

void BM_SmartObjectResizeBurst(benchmark::State &state)
{
    const QVariantMap parameters = smartBenchParameters("free/Hexagon-Soft.len");
    if (parameters.isEmpty()) {
        state.SkipWithError("the resource bundle has no such description");
        return;
    }
    auto renders = std::make_shared<std::atomic<int>>(0);
    EditorObjectSmartItem item(new SmartBenchCountingWorker(renders), nullptr);
    item.load(parameters);
    item.setKeepAspectRatio(false);
    item.setRect(QRectF(-300, -225, 600, 450));
    if (!smartBenchSpin(10000, [&] { return item.renderedImage().size() == QSize(600, 450); })) {
        state.SkipWithError("the first picture did not arrive");
        return;
    }
    int bursts = 0;
    int burstRenders = 0;
    int grow = 0;
    for (auto _ : state) {
        const int before = renders->load();
        QSize last;
        for (int step = 1; step <= 50; ++step) {
            // Each burst starts from another size, so that its last size is new.
            const int w = 600 + 4 * ((grow + step) % 200);
            const int h = 450 + 3 * ((grow + step) % 200);
            item.setRect(QRectF(-w / 2, -h / 2, w, h));
            last = QSize(w, h);
            smartBenchSpin(8, [] { return false; });
        }
        grow += 51;
        if (!smartBenchSpin(10000, [&] { return item.renderedImage().size() == last; })) {
            state.SkipWithError("the picture of the last size did not arrive");
            return;
        }
        burstRenders += renders->load() - before;
        ++bursts;
    }
    state.counters["renders_per_burst"] = bursts ? double(burstRenders) / bursts : 0.0;
    state.counters["target_renders"] = 1.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_SmartRender, polygon, "free/Hexagon-Soft.len", QSize(4000, 3000), false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, rainbow, "free/Rainbow-Arch.len", QSize(4000, 3000), false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_1k_first, "pro/Teapot.len", QSize(1024, 1024), true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_1k_again, "pro/Teapot.len", QSize(1024, 1024), true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_12mp_first, "pro/Teapot.len", QSize(4000, 3000), true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmartRender, teapot_12mp_again, "pro/Teapot.len", QSize(4000, 3000), true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_SmartObjectPaintReduced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmartObjectResizeBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The smart object is a graphics item of the editor's widgets.
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
