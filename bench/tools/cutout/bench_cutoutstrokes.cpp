// The Cutout tab's lasso and brush on a 6000 x 4000 photo in the tab at fit zoom.
//   BM_CutoutBrushSegment/0: one segment of a stroke of radius 60 (screen pixels)
//     painted into the working mask and patched into the shown preview (the
//     layer's scaled copy at this zoom); the latency a pointer move costs.
//   BM_CutoutBrushSegment/1: the same with the view's repaint of the segment's
//     area that follows (the offscreen platform's raster backing store).
//   BM_CutoutLassoApply: a closed outline of 2000 points applied to the mask: the
//     fill, the feathering of the whole mask and the commit, on the GUI thread.
//     The outline is written into LV_BENCH_DIR for cutoutstrokes_peers.sh.
// Both report the growth of the peak resident memory ("peakMB") beside two mask
// pairs ("boundMB").
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "../../ProcessMemory.h"

#include "CutoutBrushItem.h"
#include "CutoutControlFrame.h"
#include "CutoutImageItem.h"
#include "CutoutLassoItem.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>

namespace {

const QSize kStrokesPhotoSize(6000, 4000);

QImage strokesPhoto()
{
    QImage image(kStrokesPhotoSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kStrokesPhotoSize.height());
    sky.setColorAt(0, QColor(206, 228, 246));
    sky.setColorAt(1, QColor(150, 190, 220));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(240, 130, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(3300, 2000), 1300, 1300);
    return image;
}

// A wobbly ring of n points around the photo's centre, in photo pixels.
QList<QPoint> strokesOutline(int n)
{
    QList<QPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = 1500 + 120 * std::sin(7 * a) + 40 * std::cos(23 * a);
        points << QPoint(qRound(3000 + r * std::cos(a)), qRound(2000 + r * std::sin(a)));
    }
    return points;
}

QString strokesBenchDir()
{
    const QString dir = qEnvironmentVariable("LV_BENCH_DIR");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

struct StrokesTab
{
    CutoutWidget tab;

    StrokesTab()
    {
        tab.resize(1600, 1000);
        tab.show();
        QMimeData data;
        data.setImageData(strokesPhoto());
        tab.processMimeData(data);
        settle();
    }
    CutoutImageItem *item() { return tab.imageItem(); }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void send(CutoutFilterItem *tool, QEvent::Type type, const QPoint &pixel)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setScenePos(item()->boundingRect().topLeft() + QPointF(pixel));
        tool->mouseEvent(&event);
    }
    double maskPairMb() const
    {
        return 2.0 * kStrokesPhotoSize.width() * kStrokesPhotoSize.height() / (1024.0 * 1024.0);
    }
};

void BM_CutoutBrushSegment(benchmark::State &state)
{
    const bool repaint = state.range(0) != 0;
    StrokesTab t;
    t.item()->setFilterItem(QStringLiteral("brush"));
    CutoutBrushItem *brush = t.tab.controlFrame()->brushItem();
    brush->setBrushRadius(60);
    const bool resettable = ProcessMemory::resetPeak();
    const qint64 before = ProcessMemory::statusKb("VmRSS:");
    // The press and two moves: the working pair made and shared with the preview.
    QPoint at(1000, 2000);
    t.send(brush, QEvent::GraphicsSceneMousePress, at);
    for (int i = 0; i < 2; ++i) {
        at += QPoint(40, 3);
        t.send(brush, QEvent::GraphicsSceneMouseMove, at);
    }
    t.settle();
    int step = 0;
    for (auto _ : state) {
        // Back and forth along a zigzag inside the photo.
        const int phase = (step++ / 90) % 2;
        at += QPoint(phase ? -40 : 40, (step % 2) ? 9 : -9);
        t.send(brush, QEvent::GraphicsSceneMouseMove, at);
        if (repaint)
            t.settle();
    }
    t.send(brush, QEvent::GraphicsSceneMouseRelease, at);
    QElapsedTimer timer;
    timer.start();
    while (brush->isRunning() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 peak = ProcessMemory::statusKb("VmHWM:");
    state.counters["zoom"] = t.item()->zoom();
    state.counters["radiusPx"] = int(60 / t.item()->zoom());
    state.counters["peakMB"] = resettable && before >= 0 && peak >= 0 ? double(peak - before) / 1024.0 : 0.0;
    state.counters["boundMB"] = 2 * t.maskPairMb();
}

void BM_CutoutLassoApply(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QList<QPoint> points = strokesOutline(n);
    {
        QFile file(strokesBenchDir() + QStringLiteral("/cutoutstrokes_outline.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&file);
            out << kStrokesPhotoSize.width() << ' ' << kStrokesPhotoSize.height() << '\n';
            for (const QPoint &p : points)
                out << p.x() << ' ' << p.y() << '\n';
        }
    }
    QPainterPath outline(points.first());
    for (int i = 1; i < points.size(); ++i)
        outline.lineTo(points.at(i));
    outline.closeSubpath();

    StrokesTab t;
    t.item()->setFilterItem(QStringLiteral("lasso"));
    CutoutLassoItem *lasso = t.tab.controlFrame()->lassoItem();
    const QImage photo = t.item()->image();
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh mask each time: the history holds one step, as after a first outline.
        t.item()->setImage(photo);
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        lasso->updateMaskImage(outline);
        state.PauseTiming();
        const qint64 peak = ProcessMemory::statusKb("VmHWM:");
        if (resettable && before >= 0 && peak >= 0)
            peakMb = qMax(peakMb, double(peak - before) / 1024.0);
        if (t.item()->undoCount() != 1 || t.item()->maskImage().first.constScanLine(2000)[3000] != 0) {
            state.SkipWithError("the outline was not applied");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["blurRadius"] = 4;
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = 2 * t.maskPairMb();
}

BENCHMARK(BM_CutoutBrushSegment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_CutoutLassoApply)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv) { return runAppBenchmarks(argc, argv); }
