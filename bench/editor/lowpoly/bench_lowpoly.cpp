// The low-poly mesh:
//   BM_LowPolyDelaunay3000 and BM_LowPolyDelaunay15000: the Delaunay triangulation with neighbour
//     links of that many points in the 1000 x 666 working image (the four corners
//     and random points), from adding the points to the linked facets. The points
//     are written once to LV_BENCH_DIR/points-N.txt ("x y" lines) for the peer.
//   BM_LowPolyPaint: painting the cached triangles of a detail-2 run of a generated
//     6000 x 4000 photo of shapes (lowPolyPhoto) over a grey 6000 x 4000 image; the
//     same filled polygons are written once to LV_BENCH_DIR/triangles.mvg for
//     ImageMagick.
//   BM_LowPolyToggle: the outline toggle on that photo (a run that repaints the
//     cache with white outlines), with its peak memory above the photo.
//   BM_LowPolyRunDetail0 and BM_LowPolyRunDetail2: a full run at detail 0 and 2 on that photo, with their
//     peak memory above the photo.
// lowpoly_peers.sh runs them beside scipy.spatial.Delaunay and ImageMagick.
#include "BenchKernels.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "FilterTrianglesWorker.h"
#include "OGFTriangulatedSurface.h"

#include <QDir>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>
#include <vector>

namespace {

QString gLowPolyBenchDir;

std::vector<QPointF> lowPolyBenchPoints(int count)
{
    std::mt19937 random(9999);
    std::uniform_real_distribution<double> xs(0, 999);
    std::uniform_real_distribution<double> ys(0, 665);
    std::vector<QPointF> points{{0, 0}, {999, 0}, {999, 665}, {0, 665}};
    while (int(points.size()) < count)
        points.push_back(QPointF(xs(random), ys(random)));
    QFile file(QStringLiteral("%1/points-%2.txt").arg(gLowPolyBenchDir).arg(count));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        out.setRealNumberPrecision(17);
        for (const QPointF &p : points)
            out << p.x() << ' ' << p.y() << '\n';
    }
    return points;
}

void lowPolyDelaunay(benchmark::State &state, int count)
{
    const std::vector<QPointF> points = lowPolyBenchPoints(count);
    OGF::TriangulatedSurface surface;
    OGF::DelaunayDorvask builder(&surface);
    size_t facets = 0;
    for (auto _ : state) {
        surface.clear();
        builder.begin();
        for (const QPointF &p : points)
            builder.add_vertex(p);
        if (!builder.end()) {
            state.SkipWithError("no triangulation");
            return;
        }
        facets = surface.facets.size();
    }
    state.counters["facets"] = double(facets);
}
void BM_LowPolyDelaunay3000(benchmark::State &state)
{
    lowPolyDelaunay(state, 3000);
}
BENCHMARK(BM_LowPolyDelaunay3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LowPolyDelaunay15000(benchmark::State &state)
{
    lowPolyDelaunay(state, 15000);
}
BENCHMARK(BM_LowPolyDelaunay15000)->Unit(benchmark::kMillisecond)->UseRealTime();

QVariantMap lowPolyParameters(int detail, bool border, QVector<double> *cache)
{
    QVariantMap parameters{{QStringLiteral("detail"), detail}, {QStringLiteral("border"), border}};
    if (cache)
        parameters.insert(QStringLiteral("trixels"), QVariant::fromValue(static_cast<void *>(cache)));
    return parameters;
}

// A 6000 x 4000 stand-in photo with outlines and corners to gather at: a sky and
// ground gradient under 400 filled ellipses, rectangles and triangles of random
// colours and sizes.
const QImage &lowPolyPhoto()
{
    static const QImage photo = [] {
        QImage image(6000, 4000, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, 4000);
        sky.setColorAt(0, QColor(40, 90, 200));
        sky.setColorAt(0.55, QColor(250, 190, 120));
        sky.setColorAt(0.56, QColor(40, 110, 50));
        sky.setColorAt(1, QColor(20, 60, 30));
        p.fillRect(image.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        std::mt19937 random(24);
        std::uniform_int_distribution<int> xs(0, 5999), ys(0, 3999), sizes(40, 700), channel(0, 255), kind(0, 2);
        for (int i = 0; i < 400; ++i) {
            p.setBrush(QColor(channel(random), channel(random), channel(random)));
            const QRect r(xs(random), ys(random), sizes(random), sizes(random));
            switch (kind(random)) {
            case 0: p.drawEllipse(r); break;
            case 1: p.drawRect(r); break;
            default: p.drawPolygon(QPolygon({r.topLeft(), r.bottomLeft(), QPoint(r.right(), r.center().y())})); break;
            }
        }
        p.end();
        return image;
    }();
    return photo;
}

QImage lowPolyRun(const QVariantMap &parameters)
{
    FilterTrianglesWorker worker;
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, lowPolyPhoto(),
                                            ActionProperty(QStringLiteral("Triangles"), parameters), 0, 0, 100);
    return runner.result;
}

// The triangles of a detail-2 run of the photo, computed once; the MVG file of their
// filled polygons at full size is written beside them.
const QVector<double> &lowPolyTriangles()
{
    static const QVector<double> triangles = [] {
        QVector<double> cache;
        lowPolyRun(lowPolyParameters(2, false, &cache));
        return cache;
    }();
    return triangles;
}

// The working copy the colours come from.
const QImage &lowPolyWorking()
{
    static const QImage working = lowPolyPhoto().scaled(
        FilterTrianglesWorker::workingSize(lowPolyPhoto().size()), Qt::IgnoreAspectRatio,
        Qt::SmoothTransformation);
    return working;
}

bool lowPolyWriteMvg(const QVector<double> &t, const QImage &working, const QSize &size)
{
    QFile file(QStringLiteral("%1/triangles.mvg").arg(gLowPolyBenchDir));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    const double sx = size.width() / (working.width() - 1.0);
    const double sy = size.height() / (working.height() - 1.0);
    out << "stroke none\n";
    for (int k = 0; k + 5 < t.size(); k += 6) {
        const int cx = qBound(0, int((t[k] + t[k + 2] + t[k + 4]) / 3), working.width() - 1);
        const int cy = qBound(0, int((t[k + 1] + t[k + 3] + t[k + 5]) / 3), working.height() - 1);
        const QRgb c = working.pixel(cx, cy);
        out << "fill rgb(" << qRed(c) << ',' << qGreen(c) << ',' << qBlue(c) << ") polygon " << t[k] * sx << ','
            << t[k + 1] * sy << ' ' << t[k + 2] * sx << ',' << t[k + 3] * sy << ' ' << t[k + 4] * sx << ','
            << t[k + 5] * sy << '\n';
    }
    return true;
}

void BM_LowPolyPaint(benchmark::State &state)
{
    const QVector<double> &triangles = lowPolyTriangles();
    const QImage &working = lowPolyWorking();
    if (triangles.isEmpty() || !lowPolyWriteMvg(triangles, working, lowPolyPhoto().size())) {
        state.SkipWithError("no triangles");
        return;
    }
    // Painted in bands on the filter threads, as a run paints.
    struct Painter : FilterWorker
    {
        const QVector<double> *triangles;
        const QImage *working;
        QImage processImage(const QImage &image, const QVariantMap &, int, int) override
        {
            QImage output = image.copy();
            FilterTrianglesWorker::paintTriangles(output, *working, *triangles, false, this);
            return output;
        }
    };
    QImage grey(lowPolyPhoto().size(), QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(190, 190, 190));
    Painter painter;
    painter.triangles = &triangles;
    painter.working = &working;
    for (auto _ : state) {
        BenchKernels::Runner runner(&painter);
        BenchKernels::controller().processImage(nullptr, &runner, grey, ActionProperty(), 0, 0, 100);
        benchmark::DoNotOptimize(runner.result.constBits());
    }
    state.counters["triangles"] = double(triangles.size() / 6);
}
BENCHMARK(BM_LowPolyPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LowPolyToggle(benchmark::State &state)
{
    const QVector<double> &triangles = lowPolyTriangles();
    ProcessMemory::peakAboveSource(state, lowPolyPhoto(), [&] {
        QVector<double> cache = triangles;
        return lowPolyRun(lowPolyParameters(2, true, &cache));
    });
}
BENCHMARK(BM_LowPolyToggle)->Unit(benchmark::kMillisecond)->UseRealTime();

void lowPolyFullRun(benchmark::State &state, int detail)
{
    ProcessMemory::peakAboveSource(state, lowPolyPhoto(),
                                   [&] { return lowPolyRun(lowPolyParameters(detail, false, nullptr)); });
    state.counters["threads"] = BenchKernels::controller().threadCount();
}
void BM_LowPolyRunDetail0(benchmark::State &state)
{
    lowPolyFullRun(state, 0);
}
BENCHMARK(BM_LowPolyRunDetail0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LowPolyRunDetail2(benchmark::State &state)
{
    lowPolyFullRun(state, 2);
}
BENCHMARK(BM_LowPolyRunDetail2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gLowPolyBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    QDir().mkpath(gLowPolyBenchDir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
