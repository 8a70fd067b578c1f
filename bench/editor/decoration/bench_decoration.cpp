// The decoration services at photo size: the drop shadow of a 6000 x 4000 picture
// at a blur radius of 600 (the border page's default of 50 %), with its peak memory
// beside the shadow image's bytes; the bundled nine-part SVG frame "classic-01"
// made for a 6000 x 4000 photo; and the GUI thread's time of an image item
// restoring that frame decoration on a 24 MP photo; a click on that template in the
// frames page until the item holds its frame, at the decoration panel's working size
// of 2560 x 1440; and the first paint of the shape list with the bundle's shapes.
// decoration.sh compares the frames with vips svgload at the same scale and the
// shadow with OpenCV's Gaussian blur.
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "DropShadowGenerator.h"
#include "EditorFrameEngine.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRadius = 600;
const QString kFrame = QStringLiteral(":/res/frames/free/classic-01.frt");

QImage opaquePhoto()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(180, 120, 60));
    return image;
}

QRectF shadowRect()
{
    return QRectF(-kWidth / 2.0 - kRadius, -kHeight / 2.0 - kRadius, kWidth + 2 * kRadius, kHeight + 2 * kRadius);
}

QImage shadow(const QImage &photo)
{
    return DropShadowGenerator_Worker::makeShadowImage(shadowRect(), kRadius, QColor(0, 0, 0, 160), photo,
                                                       QPainterPath(), QPainterPath(), QBrush());
}

void BM_Shadow(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    for (auto _ : state) {
        const QImage s = shadow(photo);
        if (s.isNull())
            state.SkipWithError("no shadow");
        benchmark::DoNotOptimize(s.constBits());
    }
}

void BM_ShadowPeak(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    const QImage size(shadowRect().toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
    ProcessMemory::peakAboveSource(state, size, [&] { return shadow(photo); });
}

void BM_NinePartFrame(benchmark::State &state)
{
    QVariantMap data;
    for (auto _ : state) {
        const QImage frame = EditorFrameEngine::instance()->image(kFrame, QRectF(0, 0, kWidth, kHeight), true, data);
        if (frame.isNull())
            state.SkipWithError("no frame");
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_RestoreFrameDecoration(benchmark::State &state)
{
    const QImage photo = opaquePhoto();
    const QVariantMap frame{{QStringLiteral("mode"), QStringLiteral("frame")},
                            {QStringLiteral("frame"), QVariantMap{{QStringLiteral("file"), kFrame}}}};
    for (auto _ : state) {
        state.PauseTiming();
        auto *item = new EditorImageItem;
        item->setImage(photo);
        state.ResumeTiming();
        item->restoreDecoration(frame, false);
        state.PauseTiming();
        if (item->frameImage().isNull())
            state.SkipWithError("no frame");
        delete item;
        state.ResumeTiming();
    }
}

// From the press on the template's swatch until the generator's frame reached the item.
void BM_FrameClick(benchmark::State &state)
{
    QImage working(2560, 1440, QImage::Format_ARGB32_Premultiplied);
    working.fill(QColor(180, 120, 60));
    EditorImageItem item;
    item.setImage(working);
    item.setDecorationMode(3);
    EditorFramePropWidget page(&item, nullptr);
    page.load();
    page.resize(420, 600);
    page.show();
    QCoreApplication::processEvents();
    QWidget *list = page.frameList()->listWidget();
    const int cell = page.frameList()->indexOf(CoResource::path(kFrame));
    if (cell < 0) {
        state.SkipWithError("the frame list lacks the template");
        return;
    }
    const QPoint at = page.frameList()->listWidget()->cells.at(cell).imageRect.center();
    for (auto _ : state) {
        state.PauseTiming();
        item.setDecorationMode(0);
        item.setFrameData(QString(), QImage(), QVariantMap());
        item.setDecorationMode(3);
        state.ResumeTiming();
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &release);
        QElapsedTimer timer;
        timer.start();
        while (item.frameImage().isNull() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (item.frameImage().isNull())
            state.SkipWithError("no frame");
    }
}

// Building the shape list from the bundle's shapes and painting it once (the
// silhouettes themselves arrive later from the loader's thread).
void BM_ShapeListFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        auto *list = new EditorShapeListWidget;
        list->load();
        list->resize(300, 420);
        QImage canvas(list->size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        list->render(&canvas);
        state.PauseTiming();
        if (list->listWidget()->cells.isEmpty())
            state.SkipWithError("no shapes");
        delete list;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Shadow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_NinePartFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFrameDecoration)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShapeListFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "bench_decoration: build the resource bundle first\n");
        return 1;
    }
    // The frame is read from files, as the peer reads its drawing: the bundle's
    // template copied into a resource folder of our own.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/res/frames/free");
    QDir().mkpath(folder);
    for (const char *name : {"classic-01.frt", "classic-01.svg", "classic-01-t.png"})
        QFile::copy(QStringLiteral(":/res/frames/free/") + QLatin1String(name), folder + '/' + QLatin1String(name));
    QFile::copy(QStringLiteral(":/res/frames/category.ini"), root.path() + QStringLiteral("/res/frames/category.ini"));
    // The shape list reads the bundle's shapes from there too.
    QDirIterator shapes(QStringLiteral(":/res/shapes"), QDir::Files, QDirIterator::Subdirectories);
    while (shapes.hasNext()) {
        const QString from = shapes.next();
        const QString to = root.path() + from.mid(1);
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    CoResource::setResourcePath(root.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
