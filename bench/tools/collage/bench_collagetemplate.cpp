// Collage template latency on the bundle's generated templates (no peer does this
// work; the figures are judged against their own bounds):
//   BM_DragStep/800, /20000: one drag step (translateLine or translateNode and the
//     layout pass) of the busiest template at 800 x 800 and 20,000 x 20,000 output
//     pixels, with spacing, rounding, break spacing and irregular edges on (< 1 ms).
//   BM_LoadTemplateList: reading the whole template list of the bundle (< 50 ms).
//   BM_ChooserThumbnails: painting every template's thumbnail into a 64 x 64 cell
//     (< 20 ms for all of them).
//   BM_PaintNineRegions: one full paint of a nine-region template at 4000 x 4000
//     whose regions hold 24 MP photos, display copies built (< 150 ms).
#include "LvBench.h"

#include "CollageTemplate.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "CoResource.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

namespace {

QList<CollageTemplate *> &collageBenchList()
{
    static QList<CollageTemplate *> list;
    return list;
}

CollageTemplate *collageBusiest()
{
    CollageTemplate *busiest = nullptr;
    for (CollageTemplate *t : collageBenchList()) {
        if (!busiest || t->nodeCount() + t->lineCount() > busiest->nodeCount() + busiest->lineCount())
            busiest = t;
    }
    return busiest;
}

void BM_DragStep(benchmark::State &state)
{
    CollageTemplate t;
    t.copyTemplate(collageBusiest());
    const int side = int(state.range(0));
    t.setSize(QSize(side, side));
    t.setMargin(50, QStringLiteral("%"));
    t.setSpacing(40, QStringLiteral("%"));
    t.setInnerRound(20);
    CollageTemplate::resetBreakSpacing();
    t.setBreakSpacingEnabled(true);
    t.setNoisyPathEnabled(true);
    int line = -1;
    int node = -1;
    for (int i = 0; i < t.lineCount() && line < 0; ++i) {
        if (t.lineAt(i)->movable())
            line = i;
    }
    for (int i = 0; i < t.nodeCount() && node < 0; ++i) {
        if (t.nodeAt(i)->movable())
            node = i;
    }
    // Small steps back and forth about the start, as a pointer drag makes them.
    const double step = t.baseRect().width() / 100;
    int moved = 0;
    int k = 0;
    t.beginTranslation();
    for (auto _ : state) {
        const double d = (k++ % 2 ? -1 : 1) * step;
        const bool ok = node >= 0 && k % 3 == 0 ? t.translateNode(node, d, d / 2) : t.translateLine(line, d, d / 2);
        moved += ok ? 1 : 0;
    }
    t.endTranslation();
    state.counters["moved"] = moved;
    state.SetLabel(t.name().toStdString());
}
BENCHMARK(BM_DragStep)->Arg(800)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_LoadTemplateList(benchmark::State &state)
{
    int count = 0;
    for (auto _ : state) {
        const QList<CollageTemplate *> list = CollageTemplate::load();
        count = list.size();
        qDeleteAll(list);
    }
    state.counters["templates"] = count;
}
BENCHMARK(BM_LoadTemplateList)->Unit(benchmark::kMillisecond);

void BM_ChooserThumbnails(benchmark::State &state)
{
    const QList<CollageTemplate *> &list = collageBenchList();
    QImage sheet(64 * 10, 64 * ((list.size() + 9) / 10), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        for (int i = 0; i < list.size(); ++i)
            list.at(i)->paintThumbnail(&painter, QRect((i % 10) * 64, (i / 10) * 64, 64, 64), Qt::black);
    }
    state.counters["thumbnails"] = list.size();
}
BENCHMARK(BM_ChooserThumbnails)->Unit(benchmark::kMillisecond);

void BM_PaintNineRegions(benchmark::State &state)
{
    CollageTemplate *nine = nullptr;
    for (CollageTemplate *t : collageBenchList()) {
        if (t->regionCount() == 9 && (!nine || t->nodeCount() > nine->nodeCount()))
            nine = t;
    }
    CollageTemplate t;
    t.copyTemplate(nine);
    t.setSize(QSize(4000, 4000));
    t.setSpacing(30, QStringLiteral("%"));
    t.setInnerRound(15);
    // 6000 x 4000: one photo shared by the regions, each with its own display copy.
    QImage photo(6000, 4000, QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(200, 90, 40));
        gradient.setColorAt(1, QColor(30, 80, 170));
        painter.fillRect(photo.rect(), gradient);
    }
    for (int r = 0; r < t.regionCount(); ++r) {
        t.loadRegionImage(r, photo);
        t.regionAt(r)->setZoom(100 + r * 10);
    }
    QImage output(4000, 4000, QImage::Format_ARGB32_Premultiplied);
    auto paintOnce = [&] {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(2000, 2000);
        t.paint(&painter, false);
    };
    paintOnce(); // builds the display copies
    for (auto _ : state)
        paintOnce();
    state.SetLabel(t.name().toStdString());
}
BENCHMARK(BM_PaintNineRegions)->Unit(benchmark::kMillisecond);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 1;
    collageBenchList() = CollageTemplate::load();
    if (collageBenchList().isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qDeleteAll(collageBenchList());
    return 0;
}
