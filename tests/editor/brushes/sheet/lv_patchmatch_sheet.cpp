// A 40 × 30 hole of the generated 200 × 150 photo filled on one thread by the
// patch-match steps over a 2-level pyramid: the coarsest level peeled from the
// hole's edge inwards, then per level passes of search and rebuilding, the
// closest patch at the finest level. Beside the photo before the hole and
// enlarged around it; saved as "patchmatch-fill.png" into the folder given as
// argument.
#include "BrushInpaintPatchEngine.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <memory>

using namespace PatchMatchImpl;

namespace {

using Image = std::unique_ptr<nTupleImage>;

// The coarsest level's first filling: each ring of the hole from the patches
// matched to its known and already filled neighbours.
void peel(BrushInpaintPatchEngine &engine, nTupleImage *I, nTupleImage *O, nTupleImage *S, nTupleImage *D,
          paramPM *params)
{
    params->partialComparison = 1;
    seed_random_numbers(3);
    Image H(copy_image_nTuple(O));
    Image ring(create_structuring_element("rectangle", 3, 3));
    for (float before = -1.0f;;) {
        const float n = H->sum_nTupleImage();
        // An erosion that leaves the count unchanged cannot shrink the hole.
        if (n < 1.0f || n == before)
            break;
        before = n;
        Image He(engine.erodeWorker(H.get(), ring.get()));
        Image M(copy_image_nTuple(D));
        for (long long i = 0; i < M->valueCount(); ++i)
            if (D->values[i] - H->values[i] == 1.0f)
                M->values[i] = 2.0f;
        Image guess(copy_image_nTuple(S));
        engine.patch_match_ANN(I, I, S, M.get(), D, params, guess.get(), 0, 0);
        Image R(copy_image_nTuple(H.get()));
        for (long long i = 0; i < R->valueCount(); ++i)
            R->values[i] = He->values[i] == 1.0f ? 2.0f : std::fabs(H->values[i] - He->values[i]);
        engine.reconstructImageFeaturesWorker(I, R.get(), params->gradX, params->gradY, S, 75.0f, 0, true);
        H = std::move(He);
    }
    params->partialComparison = 0;
}

} // namespace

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
    Image lab(engine.rgb2labWorker(photo));
    Image occ(new nTupleImage(w, h, 1, 5, 5));
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            occ->set_value(x, y, 0, 1.0f);
    nTupleImage **images = engine.create_nTupleImage_pyramid(lab.get(), levels);
    nTupleImage **holes = engine.create_nTupleImage_pyramid_binary(occ.get(), levels);
    multiScaleFeaturePyramid *features = engine.create_feature_pyramid(lab.get(), occ.get(), levels, 0, 0);
    if (!images || !holes || !features)
        return 1;
    std::unique_ptr<paramPM> params(initialise_patch_match_parameters(5, 5, w, h));
    Image element(create_structuring_element("rectangle", 5, 5));
    Image S, result;
    QImage coarsest;
    for (int l = levels - 1; l >= 0; --l) {
        Image I(copy_image_nTuple(images[l]));
        nTupleImage *O = holes[l];
        Image D(engine.dilateWorker(O, element.get()));
        Image gx(copy_image_nTuple(features->normGradXvol[l])), gy(copy_image_nTuple(features->normGradYvol[l]));
        params->gradX = gx.get();
        params->gradY = gy.get();
        if (l == levels - 1) {
            S.reset(new nTupleImage(I->width, I->height, 3, 5, 5));
            peel(engine, I.get(), O, S.get(), D.get(), params.get());
            QImage small(I->width, I->height, QImage::Format_ARGB32);
            small.fill(Qt::black);
            coarsest = small.copy();
            engine.lab2rgbWorker(small, coarsest, I.get());
        } else {
            S.reset(engine.upsampleWorker(S.get(), 2.0f, I.get()));
            engine.reconstructImageFeaturesWorker(I.get(), O, gx.get(), gy.get(), S.get(), 75.0f, 0, false);
        }
        engine.calcPatchDistancesWorker(I.get(), S.get(), D.get(), params.get());
        for (int pass = 0; pass < 10; ++pass) {
            Image before(copy_image_nTuple(I.get()));
            engine.patch_match_ANN(I.get(), I.get(), S.get(), D.get(), D.get(), params.get(), nullptr, 0, 0);
            engine.reconstructImageFeaturesWorker(I.get(), O, gx.get(), gy.get(), S.get(), 75.0f, 0, false);
            if (calculate_residual(I.get(), before.get(), O) <= 0.1f)
                break;
        }
        if (l == 0) {
            engine.reconstructImageWorker(I.get(), O, S.get(), 75.0f, 3, false);
            result = std::move(I);
        }
        params->gradX = params->gradY = nullptr;
    }
    QImage filled = photo.copy();
    engine.lab2rgbWorker(photo, filled, result.get());
    BrushInpaintPatchEngine::delete_nTupleImage_pyramid(images, levels);
    BrushInpaintPatchEngine::delete_nTupleImage_pyramid(holes, levels);
    BrushInpaintPatchEngine::delete_feature_pyramid(features);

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
