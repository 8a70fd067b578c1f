// The exemplar healing engine on the generated photo: a 60 × 40 hole filled at
// full resolution and steered by a copy scaled by 4, the source maps made by the
// "Inpaint" kernel in the inpaint worker's request; saved as "exemplar-fill.png"
// into the folder given as argument.
#include "FilterInpaintWorker.h"
#include "FilterWorkerController.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

QImage exemplarSheetFill(const QImage &photo, const QImage &mask, int scale, FilterWorkerController &controller)
{
    FilterInpaintWorker worker;
    worker.setController(&controller);
    return worker.processImage(photo,
                               {{QStringLiteral("type"), 0},
                                {QStringLiteral("scale"), scale},
                                {QStringLiteral("maskImage"), bandAddress(&mask)}},
                               0, 100);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QImage clean = SheetPhoto::photo(400, 300, 6);
    const QRect hole(170, 130, 60, 40);
    QImage mask(clean.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QImage photo = clean.copy();
    {
        QPainter painter(&mask);
        painter.fillRect(hole, Qt::white);
        QPainter hidden(&photo);
        hidden.fillRect(hole, Qt::black);
    }
    FilterWorkerController controller(FilterWorkerController::defaultThreadCount());
    const QImage full = exemplarSheetFill(photo, mask, 1, controller);
    const QImage scaled = exemplarSheetFill(photo, mask, 4, controller);
    const QSize tile = clean.size();
    const QRect around = hole.adjusted(-40, -30, 40, 30);
    const QList<QPair<QString, QImage>> tiles = {
        {QStringLiteral("photo with a 60 x 40 hole"), photo},
        {QStringLiteral("photo before the hole"), clean},
        {QStringLiteral("exemplar fill, scale 1"), full},
        {QStringLiteral("exemplar fill, scale 4"), scaled},
        {QStringLiteral("scale 1, 2.5x"), full.copy(around).scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
        {QStringLiteral("scale 4, 2.5x"), scaled.copy(around).scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
    };
    return SheetPhoto::writeSheet(tiles, tile, 2, folder, QStringLiteral("exemplar-fill.png"), argv[0]);
}
