// Reading a light-effect description of 200 elements (our own, written here) and
// preparing every element as a render does: control references, groups, the
// element variables and their seeds. No peer reads this format; the target is
// under 2 ms for the whole, so that a slider drag's render is not spent here.
#include "LensflareEngine.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace LensflareEngine;

// Builds a synthetic description, writes it to a temporary file as JSON and times reading it back
// and preparing its elements. benchPath creates the file on first use and hands out its path,
// readLenFile turns it into a map, and prepareAll takes that map through the element, variable,
// seed and resource steps. The three benchmarks share these parts and differ in which of them sit
// inside the timed loop. The names used in the elements must match the controls, defines, groups
// and resources added further down.
QJsonObject benchDescription()
{
    QJsonArray objects;
    for (int i = 0; i < 200; ++i) {
        QJsonObject e;
        // Every third element, 67 of the 200, names the "glow" entry under resources; the others
        // name one of seven picture files, which are not written here because nothing is drawn.
        e.insert(QStringLiteral("file"), i % 3 == 0 ? QStringLiteral("$glow") : QStringLiteral("ring%1.png").arg(i % 7));
        e.insert(QStringLiteral("group"), i % 2 ? QStringLiteral("soft,warm") : QStringLiteral("soft"));
        e.insert(QStringLiteral("number"), 1 + i % 5);
        // Spreads the first coordinate evenly: i = 0 gives -1 and i = 199 gives 0.99.
        e.insert(QStringLiteral("pos"), QStringLiteral("%1,1,1").arg(-1 + i / 100.0));
        e.insert(QStringLiteral("scale"), QStringLiteral("%size"));
        e.insert(QStringLiteral("opacity"), QStringLiteral("#op"));
        e.insert(QStringLiteral("opacity-ani"), QStringLiteral("0,1,0.5,0.4,1,0"));
        e.insert(QStringLiteral("scale-range"), QStringLiteral("0.5,1.5,both,1,4"));
        e.insert(QStringLiteral("hue-range"), QStringLiteral("-10,10"));
        e.insert(QStringLiteral("rotate"), QStringLiteral("%angle+15"));
        e.insert(QStringLiteral("tint"), QStringLiteral("%colour"));
        e.insert(QStringLiteral("clip"), QStringLiteral("0.8,0.8,0.1"));
        objects.append(e);
    }
    QJsonArray controls;
    // These names are the ones written after "%" in the elements and the keys of kBenchValues; a
    // control renamed here must be renamed in both.
    const char *names[][3] = {{"size", "sliderbox", "real"}, {"angle", "sliderbox", "int"}, {"colour", "color", ""}};
    for (const auto &n : names)
        controls.append(QJsonObject{{QStringLiteral("name"), QLatin1String(n[0])},
                                    {QStringLiteral("control"), QLatin1String(n[1])},
                                    {QStringLiteral("valuetype"), QLatin1String(n[2])}});
    QJsonObject d;
    d.insert(QStringLiteral("objects"), objects);
    d.insert(QStringLiteral("controls"), controls);
    d.insert(QStringLiteral("groups"), QJsonObject{{QStringLiteral("soft"), QJsonObject{{QStringLiteral("blend"), QStringLiteral("screen")}}},
                                                   {QStringLiteral("warm"), QJsonObject{{QStringLiteral("hue"), 12}}}});
    d.insert(QStringLiteral("defines"), QJsonObject{{QStringLiteral("op"), QStringLiteral("0.8")}});
    d.insert(QStringLiteral("defaults"), QJsonObject{{QStringLiteral("scale"), QStringLiteral("1.2")}});
    d.insert(QStringLiteral("resources"),
             QJsonObject{{QStringLiteral("glow"), QJsonObject{{QStringLiteral("type"), QStringLiteral("gradient")},
                                                              {QStringLiteral("size"), QStringLiteral("%size-0.5")}}}});
    return d;
}

// The description file, written once for every benchmark.
const QString &benchPath()
{
    // Declared before path, whose initialiser needs it, and static so that the folder lasts until
    // the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("bench.len"));
        // Local to the lambda, so it is closed and its data flushed before anyone gets the path. A
        // failed open or write gives an empty path instead.
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(benchDescription()).toJson()) < 0)
            return QString();
        return p;
    }();
    return path;
}

const QVariantMap kBenchValues{{QStringLiteral("size"), 1.5}, {QStringLiteral("angle"), 30.0},
                               {QStringLiteral("colour"), 0xffff8040u}};

// Every element made ready to draw, as a render does before its first instance.
double prepareAll(const QVariantMap &description)
{
    const QVariantMap parameters{{QStringLiteral("pointparameters"),
                                  QVariantMap{{QStringLiteral("headerpos"), QPointF(0.2, 0.3)},
                                              {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
    const QVariantMap defines = description.value(QStringLiteral("defines")).toMap();
    const QVariantList objects = description.value(QStringLiteral("objects")).toList();
    LensflareVar layout;
    // Loaded once and shared by all the elements, since it depends on the photo size, the
    // description and the points but not on a single element.
    layout.load(QSize(6000, 4000), description, parameters);
    LensflareObjVar source;
    // Asks for as many seeds as there are objects; the loop then takes one for each by position,
    // so i must advance on every pass.
    source.initSeed(42, objects.size());
    double sink = 0;
    int i = 0;
    for (const QVariant &entry : objects) {
        LensflareObjVar element;
        element.load(prepareElement(entry.toMap(), description, kBenchValues), defines, layout);
        element.initSeed(source.getSeed(i++), 0);
        // Has to follow load, which fills in the element that typeResource and file are read from.
        // Only elements that refer to a resource pay for this second preparation.
        if (element.typeResource())
            sink += prepareResource(element.file, description, kBenchValues).size();
        sink += element.scale[0] + element.opacity();
    }
    return sink;
}

void BM_ReadAndPrepare(benchmark::State &state)
{
    // Also makes the first call to benchPath here, so that writing the file stays out of the timed
    // loop.
    if (benchPath().isEmpty()) {
        state.SkipWithError("cannot write the description");
        return;
    }
    double sink = 0;
    for (auto _ : state)
        sink += prepareAll(readLenFile(benchPath()));
    benchmark::DoNotOptimize(sink);
}

// The two halves apart: the file read, and the preparation of what it read.
void BM_ReadOnly(benchmark::State &state)
{
    // The map is a temporary, so freeing it is part of the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(readLenFile(benchPath()).size());
}

void BM_PrepareOnly(benchmark::State &state)
{
    // Read once before the loop; prepareAll takes it by const reference, so each pass starts from
    // the same description.
    const QVariantMap description = readLenFile(benchPath());
    double sink = 0;
    for (auto _ : state)
        sink += prepareAll(description);
    benchmark::DoNotOptimize(sink);
}

} // namespace

BENCHMARK(BM_ReadAndPrepare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Printed for the reader to compare with the results; the exit code is 0 whatever the times
    // are.
    std::printf("target: under 2 ms per read and preparation of 200 elements (no peer reads this format)\n");
    return 0;
}
