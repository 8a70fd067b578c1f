// The element dispatch at the scale of a 6000 x 4000 photo: every element type
// through loadResourceImage (BM_Dispatch_<type>), the trim of a 4000 x 4000
// element (BM_Dispatch_trim_4000; with LV_DISPATCH_ELEMENT set, the element is
// also saved there as PNG for the peer; LV_BENCH_THREADS sets the threads of the
// renderers that band their rows), the photometric preview of a 960 x 960
// element and the load of a 180 x 72 candela file. dispatch_magick.sh times the
// trim against ImageMagick's and bounds the others.
#include "LvBench.h"

#include "CoResource.h"
#include "FilterIESLightEngine.h"
#include "GradientItem.h"
#include "GrdWriter.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace {

// Makes its own inputs and times each stage apart. For each name in kDispatchTypes, main registers
// a benchmark that calls runType, which turns the name into a property map through dispatchElement
// and draws it in a loop. Two of the types read files, so runType first makes a DispatchRoot,
// which writes them and sets the resource path. The trim benchmark draws its element before the
// timing, and the two candela benchmarks use the text of dispatchIesText from memory.
const QSize kDispatchPhoto(6000, 4000);

// 180 vertical by 72 horizontal angles of a smooth lamp.
std::string dispatchIesText()
{
    // The counts 180 and 72 in the fourth line must change together with the loop bounds below, or
    // a reader would take angles for candela values or the reverse.
    std::string text = "IESNA:LM-63-2002\n[TEST] bench\nTILT=NONE\n1 1000 1 180 72 1 2 0 0 0\n1 1 100\n";
    for (int v = 0; v < 180; ++v)
        text += std::to_string(v) + (v % 10 == 9 ? "\n" : " ");
    for (int h = 0; h < 72; ++h)
        text += std::to_string(h * 5) + (h % 10 == 9 ? "\n" : " ");
    // LM-63 keeps the candela values of one horizontal angle together, so h is the outer loop. The
    // values stay positive: v = 179, h = 6 gives 1000 - 895 - 6 = 99, written "99.25". Appending
    // ".25" as text adds a quarter only while the whole part is not negative.
    for (int h = 0; h < 72; ++h) {
        for (int v = 0; v < 180; ++v)
            text += std::to_string(1000 - v * 5 - (h % 7)) + ".25" + (v % 10 == 9 ? "\n" : ", ");
        text += "\n";
    }
    return text + "END\n";
}

// A resource root holding the gradient and profile files the elements name.
struct DispatchRoot
{
    // Deletes the folder when destroyed, so the root must outlive every draw that reads from it.
    QTemporaryDir dir;
    DispatchRoot()
    {
        // The part after the temporary path repeats rootPath in dispatchElement; the two must
        // change together.
        const QString folder = dir.path() + QStringLiteral("/res/filter/bench");
        QDir().mkpath(folder);
        QFile ies(folder + QStringLiteral("/lamp.ies"));
        const std::string text = dispatchIesText();
        if (ies.open(QIODevice::WriteOnly))
            ies.write(text.data(), qint64(text.size()));
        ies.close();
        GradientItem item;
        item.name = QStringLiteral("sunset");
        const auto handle = [](float at, const QColor &c) {
            GradientEngine::pvtSliderHandle h;
            h.location = at;
            h.color = c;
            return h;
        };
        item.colorStops = {handle(0, QColor(255, 200, 80)), handle(50, QColor(230, 60, 40)), handle(100, QColor(40, 20, 90))};
        // Opacity is carried in the alpha of a white colour: opaque at 0, clear at 100.
        item.opacityStops = {handle(0, QColor(255, 255, 255, 255)), handle(100, QColor(255, 255, 255, 0))};
        GradientEngine::GrdWriter(folder + QStringLiteral("/sunset.grd"))
            .save({{QStringLiteral("save"), QVariant::fromValue(QList<GradientItem>{item})}});
        CoResource::setResourcePath(dir.path());
    }
};

// Only gradient and ies add keys to the three shared ones. Another type that reads a file needs a
// branch here and its file written in DispatchRoot.
QVariantMap dispatchElement(const char *type)
{
    QVariantMap map{{QStringLiteral("type"), QString::fromLatin1(type)},
                    {QStringLiteral("scaletype"), QStringLiteral("scale")},
                    {QStringLiteral("rootPath"), QStringLiteral(":/res/filter/bench")}};
    const QString t = QString::fromLatin1(type);
    if (t == QLatin1String("gradient")) {
        map.insert(QStringLiteral("gradient"), QStringLiteral("sunset.grd"));
        map.insert(QStringLiteral("list"),
                   QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("radial")}},
                                QVariantMap{{QStringLiteral("type"), QStringLiteral("linear")},
                                            {QStringLiteral("angle"), 30},
                                            {QStringLiteral("blend"), QStringLiteral("multiply")}}});
    } else if (t == QLatin1String("ies")) {
        map.insert(QStringLiteral("file"), QStringLiteral("lamp.ies"));
    }
    return map;
}

void runType(benchmark::State &state, const char *type)
{
    // Built on the first call and kept until the program ends, so the files are written once,
    // outside the timed loop, whichever type runs first.
    static DispatchRoot root;
    const QVariantMap element = dispatchElement(type);
    // The renderers that band their rows use LV_BENCH_THREADS threads, as many
    // as a worker has filter threads (1 when unset, as the peer script runs).
    const LensflareEngine::ElementThreads threads(qEnvironmentVariableIntValue("LV_BENCH_THREADS"));
    state.counters["threads"] = LensflareEngine::ElementThreads::current();
    for (auto _ : state) {
        // Restarted in each pass, so that random elements draw the same picture every time.
        LensflareEngine::seedRandom(17);
        const QImage image = LensflareEngine::drawResourceImage(element, kDispatchPhoto);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Dispatch_trim_4000(benchmark::State &state)
{
    const QImage element = LensflareEngine::drawResourceImage(dispatchElement("glow"), kDispatchPhoto);
    const QString save = qEnvironmentVariable("LV_DISPATCH_ELEMENT");
    // QImage::save chooses the format by the file name's suffix, so the path must end in .png to
    // give a PNG.
    if (!save.isEmpty())
        element.save(save);
    for (auto _ : state)
        benchmark::DoNotOptimize(LensflareEngine::trimRect(element));
    state.counters["side"] = element.width();
}

void BM_Dispatch_iesPreview_960(benchmark::State &state)
{
    FilterIESLightEngine::IESFileInfo info;
    FilterIESLightEngine::IESLoadHelper helper;
    // Parsed once before the loop; a failed load reports its error and leaves without timing
    // anything.
    if (!helper.load(dispatchIesText(), info)) {
        state.SkipWithError(info.error().c_str());
        return;
    }
    std::vector<unsigned char> preview(960 * 960);
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.saveAsPreview(info, preview.data(), 960, 960, 1));
}

void BM_Dispatch_iesLoad_180x72(benchmark::State &state)
{
    const std::string text = dispatchIesText();
    for (auto _ : state) {
        // New objects in each pass, so no parsed state carries over; making and destroying them
        // counts in the time.
        FilterIESLightEngine::IESFileInfo info;
        FilterIESLightEngine::IESLoadHelper helper;
        benchmark::DoNotOptimize(helper.load(text, info));
    }
    state.counters["bytes"] = double(text.size());
}

// Each name is both the element type and the ending of the benchmark's name. The lambdas in main
// keep only the pointer, which stays valid because string literals live as long as the program.
const char *const kDispatchTypes[] = {"spikeball", "glowball", "glow",   "glowring",  "starfilter", "stripe",
                                      "singlepoly", "randomfan", "disc",  "fadering",  "iris",       "chromafan",
                                      "chromahoop", "sparkle",  "ring",   "shimmer",   "gradient",   "ies"};

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    // Real time is measured because the main thread's CPU time would miss rows drawn on other
    // threads.
    for (const char *type : kDispatchTypes)
        benchmark::RegisterBenchmark(("BM_Dispatch_" + std::string(type)).c_str(),
                                     [type](benchmark::State &state) { runType(state, type); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Dispatch_trim_4000", BM_Dispatch_trim_4000)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Dispatch_iesPreview_960", BM_Dispatch_iesPreview_960)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Dispatch_iesLoad_180x72", BM_Dispatch_iesLoad_180x72)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
