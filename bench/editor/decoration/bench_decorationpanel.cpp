// The decoration panel at photo size: opening it on a 6000 x 4000 photo until its
// working item is painted, on a 1280 x 860 screen (the "Scale" step to 930 x 620 and
// the tabs filled); that "Scale" step alone; and Merge, the render of a 24 MP photo
// with rounded corners, a stroke and a shadow at full resolution, with its peak
// memory beside the photo's bytes. decorationpanel.sh compares the "Scale" step with
// vips resize on the same threads.
#include "CoResource.h"
#include "CoWaitingWidget.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationPropWidget.h"
#include "EditorImageItem.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "GraphicsView.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kPanelPhotoWidth = 6000;
constexpr int kPanelPhotoHeight = 4000;
const QSize kPanelScreen(1280, 860);

QImage panelBenchPhoto()
{
    QImage image(kPanelPhotoWidth, kPanelPhotoHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kPanelPhotoHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kPanelPhotoWidth; ++x)
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255);
    }
    return image;
}

// The panel on the screen the script's peer is sized for.
class BenchPanel : public EditorDecorationPanel
{
public:
    using EditorDecorationPanel::EditorDecorationPanel;

protected:
    QSize screenSize() const override { return kPanelScreen; }
};

bool panelWaitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

// From showing the panel until its working item holds the reduced photo and the
// preview has been painted once.
void BM_OpenPanel(benchmark::State &state)
{
    const QImage photo = panelBenchPhoto();
    QWidget host;
    host.resize(1200, 800);
    host.show();
    EditorImageItem item;
    item.setImage(photo);
    auto *panel = new BenchPanel(&host, QMargins(), 1);
    panel->setImageItem(&item);
    for (auto _ : state) {
        panel->showPanel();
        const bool ready = panelWaitUntil([&] { return !panel->workingItem()->qImage().isNull(); });
        panel->view()->viewport()->repaint();
        state.PauseTiming();
        if (!ready || panel->workingItem()->qImage().size() != QSize(930, 620))
            state.SkipWithError("no working copy of the expected size");
        panel->reject();
        panelWaitUntil([&] { return !panel->isVisible(); });
        state.ResumeTiming();
    }
    delete panel;
}

// The "Scale" step of the opening, through the filter framework on its threads.
void BM_ScaleStep(benchmark::State &state)
{
    const QImage photo = panelBenchPhoto();
    FilterScaleWorker worker;
    FilterProcessor processor;
    QImage result;
    bool finished = false;
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](const QImage &image) {
        result = image;
        finished = true;
    });
    for (auto _ : state) {
        finished = false;
        processor.processImage(&worker, photo, ActionProperty(QStringLiteral("Scale"),
                                                              {{QStringLiteral("size"), QSize(930, 620)}}));
        if (!panelWaitUntil([&] { return finished; }))
            state.SkipWithError("no result");
        else if (result.size() != QSize(930, 620))
            state.SkipWithError("wrong size");
    }
}

// A detached item with rounded corners, a white stroke and a soft shadow, its
// shadow made.
EditorImageItem *panelMergeItem(const QImage &photo)
{
    auto *item = new EditorImageItem;
    item->setImage(photo);
    item->setDecorationMode(1);
    item->setBorderType(QStringLiteral("round,stroke,shadow"));
    item->setRound(0, 10, 15);
    item->setStroke(0, 20);
    item->setShadowEnabled(true);
    item->setShadowAngle(45);
    item->setShadowDistance(10, QStringLiteral("%"));
    item->setShadowBlurRadius(50, QStringLiteral("%"));
    item->updateShadow(true);
    return item;
}

void BM_Merge(benchmark::State &state)
{
    const QImage photo = panelBenchPhoto();
    EditorImageItem *source = panelMergeItem(photo);
    if (source->shadowImage().isNull()) {
        state.SkipWithError("no shadow");
        delete source;
        return;
    }
    ProcessMemory::peakAboveSource(state, photo, [&] { return EditorDecorationPanel::toImage(source->clone(true)); });
    delete source;
}

} // namespace

BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_decorationpanel: build the resource bundle first\n");
        return 1;
    }
    // --dump FILE writes the photo as raw BGRA for the peer and prints its size.
    if (argc == 3 && qstrcmp(argv[1], "--dump") == 0) {
        const QImage photo = panelBenchPhoto();
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(photo.constBits()), photo.sizeInBytes()) != photo.sizeInBytes())
            return 1;
        std::printf("%d %d\n", kPanelPhotoWidth, kPanelPhotoHeight);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
