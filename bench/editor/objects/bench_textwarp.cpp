// Bending a text outline of 2,000 glyphs (40 lines of 50 characters, 48 pixels
// high) by each of the fifteen warp styles at the tolerance text objects use (100),
// then fitting it back into the text's box: the work of every edit of a warped
// text, so the target is under 20 ms per style. No tool of the system bends text
// outlines, so there is no peer to compare with.
#include "EditorObjectDistortion.h"
#include "TextWarpFilter.h"
#include "LvBench.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>

namespace {

QPainterPath benchTextOutline(QRectF *box)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123 ");
    QPainterPath outline;
    for (int i = 0; i < 40; ++i)
        outline.addText(0, 60.0 * (i + 1), font, line.left(50));
    *box = outline.boundingRect();
    return outline;
}

void BM_WarpText(benchmark::State &state)
{
    const QList<TextWarpFilter *> styles = TextWarpFilterFactory::instance()->list();
    TextWarpFilter *style = styles.at(int(state.range(0)));
    state.SetLabel(style->id().toStdString());
    QRectF box;
    const QPainterPath outline = benchTextOutline(&box);
    EditorObjectDistortion distortion;
    distortion.setEnabled(true);
    distortion.setTextWarpFilter(style->id());
    for (auto _ : state) {
        const QPainterPath warped = distortion.warpText(outline, box, 100);
        const QPainterPath fitted = EditorObjectDistortion::warpFitPath(warped.boundingRect(), box, warped);
        benchmark::DoNotOptimize(fitted.elementCount());
    }
}

} // namespace

BENCHMARK(BM_WarpText)->DenseRange(0, 14)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
