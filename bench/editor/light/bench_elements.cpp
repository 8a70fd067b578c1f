// Each procedural light element painter on its own canvas, prepared as the
// element dispatcher prepares it: at 960 x 960 and at the 4000 x 4000 element of
// a 6000 x 4000 photo ("scaletype" "scale", so the line painters' pens widen by
// 4000 / 960). Entries are BM_Element_<type>_<side>. elements_magick.sh times
// "glow" against ImageMagick's radial gradient and bounds the others.
#include "LvBench.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QPainter>

#include <string>

namespace {

using ElementDraw = void (*)(QPainter &, const QVariantMap &, QSize, const QPointF &);

void runElement(benchmark::State &state, ElementDraw draw, int side)
{
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    const QVariantMap map{{QStringLiteral("imageScale"), side / 960.0}};
    for (auto _ : state) {
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        LensflareEngine::prepareElementPainter(painter);
        LensflareEngine::seedRandom(17);
        draw(painter, map, QSize(side, side), QPointF(side / 2.0, side / 2.0));
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void registerElements()
{
    using namespace LensflareEngine;
    const std::pair<const char *, ElementDraw> painters[] = {
        {"glowball", drawGlowball},     {"glow", drawGlow},           {"glowring", drawGlowring},
        {"disc", drawDisc},             {"fadering", drawFadering},   {"spikeball", drawSpikeball},
        {"starfilter", drawStarfilter}, {"stripe", drawStripe},       {"randomfan", drawRandomfan},
        {"sparkle", drawSparkle},       {"singlepoly", drawSinglepoly}, {"iris", drawIris},
    };
    for (const auto &p : painters)
        for (int side : {960, 4000}) {
            const ElementDraw draw = p.second;
            benchmark::RegisterBenchmark(("BM_Element_" + std::string(p.first) + "_" + std::to_string(side)).c_str(),
                                         [draw, side](benchmark::State &state) { runElement(state, draw, side); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    registerElements();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
