// The magic eraser of the Cutout tab end to end, as a click does it: the press on
// the image layer, the flood fill worker's run on the filter threads, the preview
// pair reaching the layer. On generated photos whose subject is known: an orange
// disc of one colour family over a noisy blue gradient, the click on the
// background's corner.
//   BM_CutoutFirstClick/<w>/<h>: the first click on a freshly loaded photo (the
//     L*a*b* conversion included).
//   BM_CutoutSecondClick/<w>/<h>: a click again where a cancelled one was on the
//     same photo (the conversion and that click's result kept).
//   BM_CutoutClickElsewhere/<w>/<h>: after a cancelled click, a click on another
//     pixel of the background (the conversion kept, the fill made again).
// Reports the IoU of the kept area against the disc ("iou") and the growth of the
// peak resident memory ("peakMB") beside photo + L*a*b* copy + three masks
// ("boundMB"). The photos are also written as PNG with their true masks into
// LV_BENCH_DIR for cutout_peers.sh, which runs cv2.floodFill and cv2.grabCut on them.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "../../ProcessMemory.h"

#include "CutoutFloodFillItem.h"
#include "CutoutImageItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace {

// The disc of the subject: centre and radius by the photo's size.
QPointF cutoutDiscCentre(const QSize &size) { return QPointF(size.width() * 0.55, size.height() * 0.5); }
double cutoutDiscRadius(const QSize &size) { return size.height() * 0.3; }

// Blue gradient with +-6 levels of noise per channel; the disc in oranges shaded
// from its centre. Fixed seed: every run sees the same pixels.
QImage cutoutBenchPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(4242);
    const QPointF centre = cutoutDiscCentre(size);
    const double radius = cutoutDiscRadius(size);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double dy = y - centre.y();
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(13)) - 6;
            const double dx = x - centre.x();
            const double d = std::sqrt(dx * dx + dy * dy);
            int r, g, b;
            if (d < radius) {
                const double shade = 1.0 - 0.35 * d / radius;
                r = int(250 * shade);
                g = int(140 * shade);
                b = int(40 * shade);
            } else {
                const double t = double(x + y) / (size.width() + size.height());
                r = int(150 + 20 * t);
                g = int(185 + 15 * t);
                b = int(225 + 12 * t);
            }
            line[x] = qRgb(qBound(0, r + n, 255), qBound(0, g + n, 255), qBound(0, b + n, 255));
        }
    }
    return image;
}

// 255 inside the disc (what should be kept), 0 outside.
QImage cutoutTrueMask(const QSize &size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    const QPointF centre = cutoutDiscCentre(size);
    const double radius = cutoutDiscRadius(size);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = std::hypot(x - centre.x(), y - centre.y()) < radius ? 255 : 0;
    }
    return mask;
}

// Kept = mask byte >= 128.
double cutoutIou(const QImage &kept, const QImage &truth)
{
    qint64 both = 0;
    qint64 either = 0;
    for (int y = 0; y < kept.height(); ++y) {
        const uchar *a = kept.constScanLine(y);
        const uchar *b = truth.constScanLine(y);
        for (int x = 0; x < kept.width(); ++x) {
            const bool k = a[x] >= 128;
            const bool t = b[x] >= 128;
            both += k && t;
            either += k || t;
        }
    }
    return either ? double(both) / double(either) : 0.0;
}

struct CutoutBenchLayer
{
    QGraphicsScene scene;
    CutoutImageItem item{nullptr};
    CutoutFloodFillItem *eraser;

    CutoutBenchLayer()
    {
        scene.addItem(&item);
        eraser = new CutoutFloodFillItem(&item);
        item.addFilterItem(eraser);
        item.setFilterItem(eraser->id());
    }
    ~CutoutBenchLayer() { scene.removeItem(&item); }

    // Press at photo pixel p, then wait for the preview; false on a time-out.
    bool click(const QPoint &p)
    {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setScenePos(item.boundingRect().topLeft() + QPointF(p));
        eraser->mouseEvent(&press);
        QElapsedTimer timer;
        timer.start();
        while ((eraser->runsInFlight() > 0 || item.maskPreview().first.isNull()) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return !item.maskPreview().first.isNull();
    }
};

QString cutoutBenchDir()
{
    const QString dir = qEnvironmentVariable("LV_BENCH_DIR");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

enum class CutoutClick { First, Again, Elsewhere };

void cutoutClick(benchmark::State &state, CutoutClick kind)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage photo = cutoutBenchPhoto(size);
    const QImage truth = cutoutTrueMask(size);
    const QString stem = QStringLiteral("%1/cutout_%2x%3").arg(cutoutBenchDir()).arg(size.width()).arg(size.height());
    if (!QFileInfo::exists(stem + QStringLiteral(".png"))) {
        photo.convertToFormat(QImage::Format_RGB32).save(stem + QStringLiteral(".png"));
        truth.save(stem + QStringLiteral("_mask.png"));
    }
    CutoutBenchLayer layer;
    double iou = 0;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layer.item.setImage(photo);
        if (kind != CutoutClick::First) {
            // The conversion made by an earlier click, then cancelled.
            layer.click(QPoint(2, 2));
            layer.eraser->cancel();
        }
        const QPoint at = kind == CutoutClick::Elsewhere ? QPoint(size.width() - 3, size.height() - 3) : QPoint(2, 2);
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        if (!layer.click(at)) {
            state.SkipWithError("no preview");
            return;
        }
        state.PauseTiming();
        const qint64 peak = ProcessMemory::statusKb("VmHWM:");
        if (resettable && before >= 0 && peak >= 0)
            peakMb = qMax(peakMb, double(peak - before) / 1024.0);
        iou = cutoutIou(layer.item.maskPreview().second, truth);
        layer.eraser->cancel();
        state.ResumeTiming();
    }
    const double mb = 1024.0 * 1024.0;
    const double pixels = double(size.width()) * size.height();
    // Photo (4 bytes) + L*a*b* copy (3 floats) + three Alpha8 masks.
    state.counters["iou"] = iou;
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = (pixels * 4 + pixels * 12 + pixels * 3) / mb;
}

void BM_CutoutFirstClick(benchmark::State &state) { cutoutClick(state, CutoutClick::First); }
void BM_CutoutSecondClick(benchmark::State &state) { cutoutClick(state, CutoutClick::Again); }
void BM_CutoutClickElsewhere(benchmark::State &state) { cutoutClick(state, CutoutClick::Elsewhere); }

BENCHMARK(BM_CutoutFirstClick)->Args({2000, 1500})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count: each timed click needs an untimed conversion many times as long.
BENCHMARK(BM_CutoutSecondClick)
    ->Args({2000, 1500})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_CutoutClickElsewhere)
    ->Args({2000, 1500})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

LV_BENCH_MAIN(argc, argv) { return runAppBenchmarks(argc, argv); }
