// A 40 × 30 hole of the generated 200 × 150 photo filled on one thread by the
// patch-match engine over a 2-level pyramid: the coarsest level peeled from the
// hole's edge inwards, then per level passes of search and rebuilding, the
// closest patch at the finest level. Beside the photo before the hole and
// enlarged around it; saved as "patchmatch-fill.png" into the folder given as
// argument.
#include "BrushInpaintPatchEngine.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <QPainter>

#include <memory>

using namespace PatchMatchImpl;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QImage clean = SheetPhoto::photo(200, 150, 6).convertToFormat(QImage::Format_ARGB32);
    const QRect hole(80, 60, 40, 30);
    QImage photo = clean.copy();
    QPainter(&photo).fillRect(hole, Qt::black);

    BrushInpaintPatchEngine engine;
    const int w = photo.width(), h = photo.height(), levels = 2;
    std::unique_ptr<nTupleImage> lab(engine.rgb2labWorker(photo));
    std::unique_ptr<nTupleImage> occ(new nTupleImage(w, h, 1, 5, 5));
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            occ->set_value(x, y, 0, 1.0f);
    std::unique_ptr<paramPM> params(initialise_patch_match_parameters(5, 5, w, h));

    // The coarsest level after the peel alone.
    nTupleImage **images = engine.create_nTupleImage_pyramid(lab.get(), levels);
    nTupleImage **holes = engine.create_nTupleImage_pyramid_binary(occ.get(), levels);
    if (!images || !holes)
        return 1;
    nTupleImage *coarse = images[levels - 1];
    std::unique_ptr<nTupleImage> shift(new nTupleImage(coarse->width, coarse->height, 3, 5, 5));
    engine.initialise_inpainting(coarse, holes[levels - 1], nullptr, shift.get(), params.get(), 0, 0);
    QImage small(coarse->width, coarse->height, QImage::Format_ARGB32);
    small.fill(Qt::black);
    QImage coarsest = small.copy();
    engine.lab2rgbWorker(small, coarsest, coarse);
    BrushInpaintPatchEngine::delete_nTupleImage_pyramid(images, levels);
    BrushInpaintPatchEngine::delete_nTupleImage_pyramid(holes, levels);

    paramInpaint inpaint;
    inpaint.residualThreshold = 0.1f;
    inpaint.maxIterations = 10;
    inpaint.levels = levels;
    inpaint.useFeatures = true;
    std::unique_ptr<nTupleImage> result(engine.inpaint_image(lab.get(), occ.get(), params.get(), &inpaint));
    if (!result)
        return 1;
    QImage filled = photo.copy();
    engine.lab2rgbWorker(photo, filled, result.get());

    const QSize tile = clean.size();
    const QRect around = hole.adjusted(-30, -22, 30, 22);
    auto enlarged = [&](const QImage &image) {
        return image.copy(around).scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const QList<QPair<QString, QImage>> tiles = {
        {QStringLiteral("photo with a 40 x 30 hole"), photo},
        {QStringLiteral("photo before the hole"), clean},
        {QStringLiteral("coarsest level after the peel, 2x"),
         coarsest.scaled(tile, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
        {QStringLiteral("patch match, 2 levels"), filled},
        {QStringLiteral("patch match, 2x"), enlarged(filled)},
        {QStringLiteral("photo before, 2x"), enlarged(clean)},
    };
    return SheetPhoto::writeSheet(tiles, tile, 2, folder, QStringLiteral("patchmatch-fill.png"), argv[0]);
}
