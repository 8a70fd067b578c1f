// The colour panel's runs on the generated 6000 x 4000 photo, at the thread count
// of LV_BENCH_THREADS (default: the controller's): a slider change as the panel
// previews it (contrast, saturation, temperature and tint moved; the Hald pass, its
// table and the table applied) on the 4096-wide working copy, the same run at full
// size as apply makes it, the auto level and auto contrast panels' runs at the
// threshold they open with, and the peak memory of a full-size colour run.
// "bench_colorpanel --dump FILE" writes the photo as raw BGRA bytes;
// "bench_colorpanel --files DIR" writes DIR/photo.ppm and DIR/hald.png, the Hald
// image of the same colour adjustment, for colorpanel_peers.sh.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../kernels/BenchKernels.h"
#include "Filter3DlutWorker.h"
#include "FilterColorWorker.h"
#include "Lut3D.h"

#include <cstdio>

using namespace BenchKernels;

namespace {

// The panel's parameters with contrast at the given value.
QVariantMap panelParameters(int contrast)
{
    return {{QStringLiteral("mode"), QStringLiteral("Color")},
            {QStringLiteral("contrast"), contrast},
            {QStringLiteral("saturation"), 30},
            {QStringLiteral("temperature"), 5200},
            {QStringLiteral("tint"), 10}};
}

// The panel's worker: the colour worker inside the table manager, as the panel holds it.
struct PanelWorker
{
    PanelWorker() { manager.addWorker(QStringLiteral("Color"), new FilterColorWorker, Filter3DLutWorkerItem::LutAndReal); }

    ActionProperty action(int contrast, const QSize &base) const
    {
        QVariantMap parameters = panelParameters(contrast);
        if (base.isValid())
            parameters.insert(QStringLiteral("baseImageSize"), base);
        return ActionProperty(QStringLiteral("Color"),
                              {{QStringLiteral("filterList"),
                                QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("Color")},
                                                         {QStringLiteral("parameters"), parameters}}}}});
    }

    Filter3DlutManagerWorker manager;
};

// The photo reduced as the panel reduces it for previews.
const QImage &workingCopy()
{
    static const QImage copy =
        image24().scaled(QSize(4096, 4096), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return copy;
}

// Every iteration moves the contrast by one, so each one makes its table anew as a
// slider change does.
void panelRun(benchmark::State &state, const QImage &src, bool preview)
{
    PanelWorker worker;
    int contrast = 20;
    for (auto _ : state) {
        contrast = contrast == 20 ? 21 : 20;
        controller().processImage(nullptr, &worker.manager, src,
                                  worker.action(contrast, preview ? image24().size() : QSize()), 0, 0, 100);
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_PanelPreview(benchmark::State &state)
{
    panelRun(state, workingCopy(), true);
}

void BM_PanelFull(benchmark::State &state)
{
    panelRun(state, image24(), false);
}

void autoRun(benchmark::State &state, const char *mode)
{
    FilterColorWorker worker;
    const ActionProperty action(QString::fromLatin1(mode), {{QStringLiteral("mode"), QString::fromLatin1(mode)},
                                                            {QStringLiteral("threshold"), 0.1}});
    for (auto _ : state)
        controller().processImage(nullptr, &worker, image24(), action, 0, 0, 100);
    state.counters["threads"] = controller().threadCount();
}

void BM_AutoLevel(benchmark::State &state)
{
    autoRun(state, "AutoLevel");
}

void BM_AutoContrast(benchmark::State &state)
{
    autoRun(state, "AutoContrast");
}

// Memory above what the process held with the source loaded, for one full-size run.
void BM_Peak(benchmark::State &state)
{
    const QImage &src = image24();
    ProcessMemory::peakAboveSource(state, src, [&] {
        PanelWorker worker;
        worker.manager.setController(&controller());
        return worker.manager.processImage(src, worker.action(20, QSize()).parameters(), 0, 100);
    });
}

// The photo as an opaque PPM and the identity Hald image through the same colour
// adjustment, for ImageMagick's -hald-clut.
int writePeerFiles(const QString &dir)
{
    const QImage photo = image24().convertToFormat(QImage::Format_RGB888);
    FilterColorWorker worker;
    worker.setController(&controller());
    const QImage hald = worker.processImage(Lut3D::generateHaldImage().convertToFormat(
                                                QImage::Format_ARGB32_Premultiplied),
                                            panelParameters(20), 0, 100);
    if (hald.isNull() || !photo.save(dir + QStringLiteral("/photo.ppm"))
        || !hald.convertToFormat(QImage::Format_RGB888).save(dir + QStringLiteral("/hald.png")))
        return 1;
    printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

BENCHMARK(BM_PanelPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanelFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peak)->Unit(benchmark::kMillisecond)->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--files") == 0) {
        QCoreApplication app(argc, argv);
        return writePeerFiles(QString::fromLocal8Bit(argv[2]));
    }
    // The photo is made before the first benchmark, outside its timing.
    image24();
    return BenchKernels::main(argc, argv);
}
