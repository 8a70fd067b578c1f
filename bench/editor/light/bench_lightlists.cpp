// The light-effect lists and the lens-flare panel's renders: loadLenList of the
// bundled lens-flare folder and of a generated folder of 500 descriptions, the
// first preview of the panel's first effect on the generated 6000 x 4000 photo
// reduced to a 1920 x 1080 screen (a fresh worker, as the panel opens), and a
// slider change to its next preview (the same worker, its caches kept). Medians
// of several runs, printed as rows against their bounds: list under 50 ms for
// 500, opening under 200 ms, a slider change under 100 ms (no peer renders these
// descriptions).
#include "LvBench.h"

#include "CoResource.h"
#include "FilterLensFlareWorker.h"
#include "LensflareLists.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double listsMedianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int listsEntries(const QList<CoImageListGroup> &groups)
{
    int n = 0;
    for (const CoImageListGroup &g : groups)
        n += g.items.size();
    return n;
}

// The photo reduced to the screen as the panel's base reduces it.
QImage listsPhoto()
{
    QImage photo(1620, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(40 + x * 80 / photo.width(), 60 + y * 60 / photo.height(), 110);
    }
    return photo;
}

QVariantMap listsParams(const QString &path, double scale)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("seed"), 1234},
            {QStringLiteral("brightness"), 0.0},
            {QStringLiteral("scale"), scale},
            {QStringLiteral("angle"), 0.0},
            {QStringLiteral("edgeglare"), 100.0},
            {QStringLiteral("aspectratio"), 100.0},
            {QStringLiteral("tint"), false},
            {QStringLiteral("tintcolor"), 0xFFFFFFFFu},
            {QStringLiteral("pointparameters"),
             QVariantMap{{QStringLiteral("headerpos"), QPointF(0.3, 0.3)},
                         {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QGuiApplication app(argc, argv);
    // The bundled content.
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_lightlists: no resource bundle at %s\n", qPrintable(CoResource::defaultBundlePath()));
        return 1;
    }
    const QString bundled = QStringLiteral(":/res/filter/lensflare");
    const int shipped = listsEntries(LensflareEngine::loadLenList(bundled, false));
    const double bundledMs = listsMedianMs(21, [&] { LensflareEngine::loadLenList(bundled, false); });

    // The panel's first effect: the first entry of the test list.
    const QList<CoImageListGroup> tests = LensflareEngine::loadLenList(bundled, true);
    QString first;
    for (const CoImageListGroup &g : tests)
        if (first.isEmpty() && !g.items.isEmpty())
            first = LensflareEngine::makeLenPath(g.items.first().filePath);
    const QImage photo = listsPhoto();
    const double openMs = listsMedianMs(7, [&] {
        FilterLensFlareWorker worker;
        worker.processImage(photo, listsParams(first, 100), 0, 100);
    });
    FilterLensFlareWorker kept;
    kept.processImage(photo, listsParams(first, 100), 0, 100);
    double scale = 100;
    const double sliderMs = listsMedianMs(9, [&] {
        scale = scale == 100 ? 120 : 100;
        kept.processImage(photo, listsParams(first, scale), 0, 100);
    });

    // 500 generated descriptions in five categories.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/res/filter/generated");
    QDir().mkpath(folder + QStringLiteral("/free"));
    QDir().mkpath(folder + QStringLiteral("/pro"));
    QByteArray ini;
    for (int c = 0; c < 5; ++c)
        ini += QStringLiteral("[c%1]\ntitle = C%1\nprefix = p%1a, p%1b\n").arg(c).toUtf8();
    {
        QFile f(folder + QStringLiteral("/category.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(ini);
    }
    for (int i = 0; i < 500; ++i) {
        const QString name = QStringLiteral("%1/p%2%3-effect-%4").arg(i % 2 ? "/pro" : "/free").arg(i % 5).arg(i % 3 ? 'a' : 'b').arg(i);
        QFile len(folder + name + QStringLiteral(".len"));
        len.open(QIODevice::WriteOnly);
        len.write("{\"objects\": []}");
        if (i % 4 == 0) {
            QFile thumb(folder + name + QStringLiteral("-t.jpg"));
            thumb.open(QIODevice::WriteOnly);
        }
    }
    CoResource::setResourcePath(dir.path());
    const QString generated = QStringLiteral(":/res/filter/generated");
    const int listed = listsEntries(LensflareEngine::loadLenList(generated, false));
    const double generatedMs = listsMedianMs(15, [&] { LensflareEngine::loadLenList(generated, false); });
    CoResource::setResourcePath(QString());

    std::printf("bundled lens flares: %d entries in %.2f ms; generated: %d entries in %.2f ms\n", shipped, bundledMs,
                listed, generatedMs);
    std::printf("panel: first preview %.1f ms, slider change %.1f ms (%s, 1620 x 1080)\n", openMs, sliderMs,
                qPrintable(first));
    LvBench::boundRow("loadLenList bundled lensflare", bundledMs, "ms", 50);
    LvBench::boundRow("loadLenList 500 descriptions", generatedMs, "ms", 50);
    LvBench::boundRow("lens-flare panel first preview", openMs, "ms", 200);
    LvBench::boundRow("lens-flare panel slider change", sliderMs, "ms", 100);
    return listed == 500 ? 0 : 1;
}
