// The contact sheet of the inpainting kernels: a hole in the generated photo
// filled by the patch-match steps over three levels, beside the exemplar source
// map of the same hole, saved as "inpaint-kernels.png" into the folder given as
// argument. The healing brushes that run these kernels come later, so this sheet
// is where their work is looked at.
#include "InpaintPatchRun.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

QImage withHole(const QImage &photo, const QRect &hole)
{
    QImage out = photo.copy();
    QPainter painter(&out);
    painter.fillRect(hole, Qt::black);
    return out;
}

// The distance plane of a shift map as grey on a logarithmic scale, darker where
// the match is closer; pixels without a valid match blue.
QImage distances(const InpaintPatchRun::Planes &shift)
{
    const QSize size = shift.size;
    float largest = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const float d = shift.at(2, x, y);
            if (d < 1e30f)
                largest = qMax(largest, d);
        }
    }
    const float scale = 255.0f / std::log1p(qMax(largest, 1e-6f));
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const float d = shift.at(2, x, y);
            const int v = qBound(0, int(std::log1p(d) * scale), 255);
            KernelHarness::setAt(out, x, y, d >= 1e30f ? qRgb(40, 60, 160) : qRgb(v, v, v));
        }
    }
    return out;
}

// "Inpaint" "drawsource" of the hole with window 3: green where a source patch
// may be centred, the marked hole red.
QImage sourceMap(const QImage &photo, const QRect &hole)
{
    const int w = photo.width(), h = photo.height();
    std::vector<uchar> mark(size_t(w) * h, 0), source(size_t(w) * h, 0);
    for (int y = hole.top(); y <= hole.bottom(); ++y) {
        for (int x = hole.left(); x <= hole.right(); ++x)
            mark[size_t(y) * w + x] = 1;
    }
    FilterWorkerController controller(FilterWorkerController::defaultThreadCount());
    const QImage request(w, h, QImage::Format_Alpha8);
    KernelHarness::run(controller, QStringLiteral("Inpaint"), KernelHarness::Bands::Rows, request,
                       {{"func", "drawsource"}, {"source", InpaintPatchRun::pointer(source.data())},
                        {"mark", InpaintPatchRun::pointer(mark.data())}, {"clipRect", QRect(0, 0, w, h)},
                        {"winsize", 3}});
    QImage out = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = KernelHarness::at(out, x, y);
            if (mark[size_t(y) * w + x])
                KernelHarness::setAt(out, x, y, qRgb(220, 30, 30));
            else if (!source[size_t(y) * w + x])
                KernelHarness::setAt(out, x, y, qRgb(qRed(p) / 3, qGreen(p) / 3, qBlue(p) / 3));
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QImage photo = SheetPhoto::photo(320, 240, 6);
    const QRect hole(140, 100, 40, 30);
    InpaintPatchRun::Engine engine(FilterWorkerController::defaultThreadCount());
    const InpaintPatchRun::Outcome out = engine.fill(photo, hole, 3);
    const QSize tile = photo.size();
    const QList<QPair<QString, QImage>> tiles = {
        {QStringLiteral("photo with a 40 x 30 hole"), withHole(photo, hole)},
        {QStringLiteral("Inpaint drawsource, window 3"), sourceMap(photo, hole)},
        {QStringLiteral("coarsest level, layered first filling"),
         out.coarsestStart.scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
        {QStringLiteral("InpaintPatch, 3 levels, 3 iterations"), out.filled},
        {QStringLiteral("finest level's match distances, log scale"), distances(out.shift)},
        {QStringLiteral("filled hole, 3x"),
         out.filled.copy(hole.adjusted(-33, -25, 33, 25)).scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
    };
    return SheetPhoto::writeSheet(tiles, tile, 2, folder, QStringLiteral("inpaint-kernels.png"), argv[0]);
}
