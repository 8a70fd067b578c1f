// The animated GIF preview's work: one painted step of a fade, a slide and a zoom
// between two 2048 x 1536 pictures into a 1280 x 1280 frame (the preview steps a
// transition every 100 ms; a step should take under 40 ms), and loading the 50
// frames of a 1280 x 720 GIF into the frame list (under 1 s), with the most memory
// the load held above what the process held before it. No peer plays previews:
// the figures stand against these budgets.
#include "LvBench.h"
#include "ProcessMemory.h"

#include "AniGifListItem.h"
#include "AniGifListModel.h"
#include "AniGifSaver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kGifFrames = 50;

// A picture of smooth gradients and a disc, in one of two colourings.
QImage picture(const QSize &size, int variant)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, variant ? QColor(20, 60, 160) : QColor(240, 160, 60));
    sky.setColorAt(1, variant ? QColor(200, 220, 255) : QColor(90, 40, 20));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(variant ? QColor(250, 250, 210) : QColor(30, 120, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size.width() * (0.3 + 0.4 * variant), size.height() * 0.4), size.height() * 0.2,
                        size.height() * 0.2);
    return image;
}

void BM_PreviewStep(benchmark::State &state)
{
    static const QImage current = picture(QSize(2048, 1536), 0);
    static const QImage next = picture(QSize(2048, 1536), 1);
    const auto effect = AniGifListItem::Effect(state.range(0));
    QImage buffer(1280, 1280, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(0);
    QVariantMap textInfo;
    for (auto _ : state) {
        QPainter painter(&buffer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        AniGifListItem::drawFrame(&painter, buffer.rect(), current, next, effect, 0.5f, textInfo);
    }
    state.counters["budget_ms"] = 40;
    state.SetLabel(qPrintable(AniGifListItem::effectToString(effect)));
}
BENCHMARK(BM_PreviewStep)
    ->Arg(AniGifListItem::Fade)
    ->Arg(AniGifListItem::SlideLeft)
    ->Arg(AniGifListItem::Zoom)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The GIF of 50 frames of 1280 x 720, written once per process.
QString gifPath()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    path = dir + QStringLiteral("/lv-bench-anigifpreview-%1.gif").arg(QCoreApplication::applicationPid());
    AniGifSaver saver(1280, 720);
    if (!saver.open(path, 0, kGifFrames))
        return path = QString();
    for (int k = 0; k < kGifFrames; ++k) {
        QImage frame = picture(QSize(1280, 720), k % 2);
        QPainter(&frame).fillRect(20 * k, 300, 60, 60, Qt::white);
        saver.addFrame(frame, 4);
    }
    if (!saver.close())
        return path = QString();
    return path;
}

void BM_LoadGif(benchmark::State &state)
{
    const QString path = gifPath();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the GIF");
        return;
    }
    const QImage frame(1280, 720, QImage::Format_ARGB32);
    int rows = 0;
    ProcessMemory::peakAboveSource(state, frame, [&] {
        AniGifListModel model;
        rows = model.loadFiles({path}, -1, nullptr, nullptr);
        return rows == kGifFrames ? frame : QImage();
    });
    state.counters["frames"] = rows;
    state.counters["budget_ms"] = 1000;
    QFile::remove(path);
}
BENCHMARK(BM_LoadGif)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
