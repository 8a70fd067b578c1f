/*
 * Every step packs sizes, settings and raw pointers to float planes into a key map and runs one
 * kernel function to completion through a short-lived worker, so the kernels work directly in the
 * caller's buffers. A run keeps its state in one Level per pyramid step, and fill walks these from
 * the smallest to the full size. Between levels only the shift map travels upwards; each level
 * rebuilds the hole in its own Lab planes. Within a level the order matters: features and the
 * dilated mask come first, then the starting field, then a first rebuild, and only then the
 * matching rounds.
 */
#pragma once

// Drives the "InpaintPatch" steps the way a patch-match inpainting engine does,
// level by level over a pyramid: the photo in Lab, the occlusion pyramid, texture
// features (gradient magnitudes under a masked box blur), the first field of the
// coarsest level filled layer by layer from the hole's edge, then per level the
// upsampled field of the coarser one, iterations of matching and rebuilding, and
// the closest patch at the finest level.

#include "KernelHarness.h"

#include <QImage>
#include <QRect>

#include <cmath>
#include <vector>

namespace InpaintPatchRun {

// The variant carries a bare address with neither ownership nor length. The buffer must outlive
// the step and must not be reallocated while a key map still refers to it; extents travel in
// separate keys such as "srcSize".
inline QVariant pointer(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// One step of the kernel over num items (rows, or columns of "convolutionMaskedY"),
// with image as the request's source.
inline void step(FilterWorkerController &controller, const QVariantMap &keys, int num, const QImage &image = QImage())
{
    // The worker is called directly, not through the controller's processImage, so the controller
    // has to be attached before the call and is detached before the worker goes out of scope. With
    // no image given, the kernel finds its data in the keys alone.
    KernelHarness::Worker worker;
    worker.kernel = QStringLiteral("InpaintPatch");
    worker.bands = KernelHarness::Bands::Items;
    worker.common = keys;
    worker.items = num;
    worker.setController(&controller);
    worker.processImage(image, {}, 0, 100);
    worker.setController(nullptr);
}

// A planar float image.
struct Planes
{
    QSize size;
    int count = 0;
    // Stored plane after plane, each row by row without padding. In a 4 × 3 image, at(1, 2, 1) is
    // entry (1 · 3 + 1) · 4 + 2 = 18. Indices are not checked.
    std::vector<float> data;

    Planes() = default;
    Planes(const QSize &s, int planes, float value = 0.0f)
        : size(s), count(planes), data(size_t(s.width()) * s.height() * planes, value)
    {
    }
    float *p() { return data.data(); }
    float &at(int c, int x, int y) { return data[(size_t(c) * size.height() + y) * size.width() + x]; }
    float at(int c, int x, int y) const { return data[(size_t(c) * size.height() + y) * size.width() + x]; }
};

// The rectangle element of the morphology steps: entries (i − mw/2, j − mh/2).
inline Planes rectangleElement(const QSize &size)
{
    // Plane 0 holds the horizontal and plane 1 the vertical offset. A width of 5 gives −2 .. 2,
    // while an even width of 4 gives −2 .. 1, so only odd sizes are centred.
    Planes e(size, 2);
    for (int j = 0; j < size.height(); ++j) {
        for (int i = 0; i < size.width(); ++i) {
            e.at(0, i, j) = float(i - size.width() / 2);
            e.at(1, i, j) = float(j - size.height() / 2);
        }
    }
    return e;
}

// One pyramid step with buffers of its own: lab and shift have three planes, the others one. In
// occ a value above 0 means hole. The size, lab and occ of all levels are set before the first
// level is filled; the rest is set when the level's turn comes.
struct Level
{
    QSize size;
    Planes lab, occ, dilated, gradX, gradY, shift;
};

// Holds copies, so it stays valid after the levels are gone. With a single level the coarsest is
// also the finest, and coarsestStart then has the photo's size.
struct Outcome
{
    QImage filled;          // the photo with the hole rebuilt
    QImage coarsestStart;   // the coarsest level after its layered first filling
    Planes shift;           // the finest level's shift map
    Planes lab;             // the finest level's Lab image
    QSize patch;
};

// The settings are read while fill runs, so they are to be set before it. The patch size serves
// dilation, matching and rebuilding alike, and these must agree. The planes of a run are local to
// fill.
class Engine
{
public:
    explicit Engine(int threads) : controller(threads) {}

    FilterWorkerController controller;
    QSize patch{5, 5};
    int iterations = 3;
    float sigmaColour = 75.0f;

    void morph(const char *func, Planes &src, Planes &dst, const QSize &element)
    {
        // The element lives only for this call, which is enough because step returns after the
        // kernel has finished. dst must already have the size of src, as the kernel only receives
        // its address.
        Planes e = rectangleElement(element);
        step(controller, {{"func", func}, {"srcSize", src.size}, {"maskSize", element}, {"src", pointer(src.p())},
                          {"dst", pointer(dst.p())}, {"mask", pointer(e.p())}},
             src.size.height());
    }

    // Gradient magnitudes of the Lab image, averaged over 5 × 5 known pixels.
    void features(Level &L)
    {
        const int h = L.size.height(), w = L.size.width();
        Planes gx(L.size, 1), gy(L.size, 1);
        step(controller, {{"func", "gradientX"}, {"srcSize", L.size}, {"src", pointer(L.lab.p())}, {"gradX", pointer(gx.p())}}, h);
        step(controller, {{"func", "gradientY"}, {"srcSize", L.size}, {"src", pointer(L.lab.p())}, {"gradY", pointer(gy.p())}}, h);
        for (Planes *g : {&gx, &gy}) {
            Planes out(L.size, 1);
            const QVariantMap blur{{"srcSize", L.size}, {"kernelSize", QSize(5, 5)}, {"tupleSize", 1},
                                   {"occ", pointer(L.occ.p())}};
            QVariantMap x = blur;
            x.insert("func", "convolutionMaskedX");
            x.insert("src", pointer(g->p()));
            x.insert("dst", pointer(out.p()));
            step(controller, x, h);
            QVariantMap y = blur;
            y.insert("func", "convolutionMaskedY");
            y.insert("src", pointer(out.p()));
            y.insert("dst", pointer(out.p()));
            // The second pass reads the result of the first and writes it back to the same plane.
            // Its items are columns, so the count is w; with h, a wide level would be left partly
            // unblurred.
            step(controller, y, w);
            *g = out;
        }
        L.gradX = gx;
        L.gradY = gy;
    }

    QVariantMap matching(Level &L)
    {
        // The image is matched against itself, hence the same Lab planes under both keys. The keys
        // hold addresses of L's planes, so dilated, shift and the gradients must be allocated
        // before this call. The caller adds "func".
        return {{"srcSize", L.size}, {"patchSize", patch}, {"src", pointer(L.lab.p())},
                {"imgIn", pointer(L.lab.p())}, {"shiftMap", pointer(L.shift.p())}, {"occ", pointer(L.dilated.p())},
                {"mod", pointer(L.dilated.p())}, {"gradX", pointer(L.gradX.p())}, {"gradY", pointer(L.gradY.p())},
                {"partialComparison", 0}};
    }

    void reconstruct(Level &L, Planes &occ, int type, bool initialisation, bool withFeatures)
    {
        // No separate destination is passed: the Lab planes are rebuilt in place. The mask is a
        // parameter because the layered filling passes its marks where the other calls pass the
        // hole itself.
        QVariantMap keys{{"func", withFeatures ? "reconstructImageFeatures" : "reconstructImage"},
                         {"srcSize", L.size}, {"patchSize", patch}, {"src", pointer(L.lab.p())},
                         {"shiftMap", pointer(L.shift.p())}, {"occ", pointer(occ.p())},
                         {"sigmaColour", sigmaColour}, {"reconstructionType", type},
                         {"initialisation", initialisation}};
        if (withFeatures) {
            keys.insert("gradX", pointer(L.gradX.p()));
            keys.insert("gradY", pointer(L.gradY.p()));
        }
        step(controller, keys, L.size.height());
    }

    // The coarsest level's first filling: the hole's outer layer from its known
    // and already filled neighbours, one layer after another.
    void layeredFill(Level &L)
    {
        // Both are copies, since L.occ has to keep the whole hole for the later iterations. This
        // one shrinks by a layer per round, while marks remembers what became of each pixel.
        Planes hole = L.occ;
        Planes marks = L.occ; // 0 known, 1 this layer, 2 deeper, -1 filled
        // The cap ends the loop even if erosion stops shrinking the mask.
        for (int round = 0; round < 10000; ++round) {
            bool any = false;
            for (float v : hole.data)
                any = any || v > 0.0f;
            if (!any)
                break;
            Planes eroded(L.size, 1);
            // A hole pixel survives if its eight neighbours are hole too. A 5 × 5 hole inside the
            // image goes to 3 × 3, 1 × 1 and nothing, so three rounds fill 16, 8 and 1 pixels.
            morph("erode", hole, eroded, QSize(3, 3));
            for (size_t i = 0; i < hole.data.size(); ++i) {
                if (hole.data[i] > 0.0f)
                    marks.data[i] = eroded.data[i] > 0.0f ? 2.0f : 1.0f;
            }
            reconstruct(L, marks, 0, true, false);
            // Only after the whole layer is rebuilt do its pixels count as filled, so they serve
            // as neighbours from the next round on. The test above on the remaining hole leaves
            // these −1 marks alone.
            for (size_t i = 0; i < hole.data.size(); ++i) {
                if (marks.data[i] == 1.0f)
                    marks.data[i] = -1.0f;
            }
            hole = eroded;
        }
    }

    void iterate(Level &L, const std::vector<float> &radii)
    {
        for (int it = 0; it < iterations; ++it) {
            // The map is reused for both steps of a round, insert replacing "func". Distances are
            // computed anew each round because the rebuilding before it has changed the colours
            // they compare.
            QVariantMap keys = matching(L);
            keys.insert("func", "calcPatchDistances");
            step(controller, keys, L.size.height());
            keys.insert("func", "iterationPatch");
            keys.insert("iteration", it);
            keys.insert("wValues", pointer(radii.data()));
            keys.insert("wValuesNum", int(radii.size()));
            step(controller, keys, L.size.height());
            // Matching works with the dilated mask, but rebuilding takes the hole itself.
            reconstruct(L, L.occ, 0, false, true);
        }
    }

    // Fills hole of photo (premultiplied ARGB) over the given number of levels.
    Outcome fill(const QImage &photo, const QRect &hole, int levelCount)
    {
        const QSize full = photo.size();
        std::vector<Level> levels(static_cast<size_t>(levelCount));
        // levelCount must be at least 1. The vector is never resized afterwards, so references
        // into it stay valid.
        Level &first = levels[0];
        first.size = full;
        first.lab = Planes(full, 3);
        step(controller, {{"func", "rgb2lab"}, {"dst", pointer(first.lab.p())}}, full.height(), photo);
        first.occ = Planes(full, 1);
        // QRect's bottom and right are inclusive: top 10 with height 4 covers rows 10 to 13. The
        // hole must lie inside the photo, as nothing clips it, and it is cleared before
        // subsampling so that coarser levels are made from the cleared planes.
        for (int y = hole.top(); y <= hole.bottom(); ++y) {
            for (int x = hole.left(); x <= hole.right(); ++x) {
                first.occ.at(0, x, y) = 1.0f;
                for (int c = 0; c < 3; ++c)
                    first.lab.at(c, x, y) = 0.0f; // nothing of the hole's content takes part
            }
        }
        for (size_t l = 1; l < levels.size(); ++l) {
            Level &fine = levels[l - 1];
            Level &coarse = levels[l];
            // Halves are rounded up, 101 to 51 to 26, so a side never falls to 0.
            coarse.size = QSize((fine.size.width() + 1) / 2, (fine.size.height() + 1) / 2);
            coarse.lab = Planes(coarse.size, 3);
            coarse.occ = Planes(coarse.size, 1);
            for (auto pair : {std::make_pair(&fine.lab, &coarse.lab), std::make_pair(&fine.occ, &coarse.occ)}) {
                step(controller, {{"func", "subsample"}, {"srcSize", fine.size}, {"dstSize", coarse.size},
                                  {"src", pointer(pair.first->p())}, {"dst", pointer(pair.second->p())},
                                  {"tupleSize", pair.first->count}, {"factor", 2.0f}},
                     coarse.size.height());
            }
        }
        std::vector<float> radii;
        const int longest = qMax(full.width(), full.height());
        Outcome out;
        out.patch = patch;
        for (int l = levelCount - 1; l >= 0; --l) {
            Level &L = levels[size_t(l)];
            features(L);
            L.dilated = Planes(L.size, 1);
            // Marks each pixel whose patch would touch the hole, not just the hole; a 5 × 5 patch
            // widens it by 2 on each side.
            morph("dilate", L.occ, L.dilated, patch);
            L.shift = Planes(L.size, 3);
            radii.clear();
            const int side = qMax(L.size.width(), L.size.height());
            // The list starts at the photo's longest side on every level, while its length follows
            // the level's own. For a 64 × 48 photo level 0 gets 64, 32, 16, 8, 4, 2 and level 1,
            // with side 32, stops at 4.
            for (int i = 0; i < int(std::ceil(std::log2(double(side)))); ++i)
                radii.push_back(float(std::floor(longest * std::pow(0.5, i) + 0.5)));
            // Stays all zero on the coarsest level, which has no coarser field to start from.
            Planes guess(L.size, 3);
            const bool coarsest = l == levelCount - 1;
            if (!coarsest) {
                Level &coarse = levels[size_t(l + 1)];
                step(controller, {{"func", "upsample"}, {"srcSize", coarse.size}, {"dstSize", L.size},
                                  {"src", pointer(coarse.shift.p())}, {"dst", pointer(guess.p())},
                                  {"tupleSize", 3}, {"factor", 2.0f}},
                     L.size.height());
            }
            QVariantMap keys = matching(L);
            keys.insert("func", "initDisplacementField");
            keys.insert("firstGuess", pointer(guess.p()));
            step(controller, keys, L.size.height());
            if (coarsest) {
                layeredFill(L);
                out.coarsestStart = labImage(L.lab, L.size);
            } else {
                // The upsampled field already covers the hole, so one pass fills it and no layers
                // are needed. It has to run before the iterations, because the hole in this
                // level's Lab planes is still empty.
                reconstruct(L, L.occ, 0, false, false);
            }
            iterate(L, radii);
            // Runs after the last matching round, so no features need to be kept up with it.
            if (l == 0)
                reconstruct(L, L.occ, 3, false, false);
        }
        Level &finest = levels[0];
        std::vector<quint32> argb(size_t(full.width()) * full.height());
        // The Lab planes have no alpha, so the photo goes along as the request's source; labImage
        // passes an opaque image in its place.
        step(controller, {{"func", "lab2rgb"}, {"src", pointer(finest.lab.p())}, {"dst", pointer(argb.data())}},
             full.height(), photo);
        out.filled = QImage(full, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < full.height(); ++y)
            std::memcpy(out.filled.scanLine(y), argb.data() + size_t(y) * full.width(), size_t(full.width()) * 4);
        out.shift = finest.shift;
        out.lab = finest.lab;
        return out;
    }

    // A Lab image back to opaque ARGB.
    QImage labImage(Planes &lab, const QSize &size)
    {
        QImage opaque(size, QImage::Format_ARGB32_Premultiplied);
        opaque.fill(0xff000000u);
        std::vector<quint32> argb(size_t(size.width()) * size.height());
        step(controller, {{"func", "lab2rgb"}, {"src", pointer(lab.p())}, {"dst", pointer(argb.data())}},
             size.height(), opaque);
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        // The pixel buffer is tightly packed, so each row is copied to where the image keeps its
        // own.
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(out.scanLine(y), argb.data() + size_t(y) * size.width(), size_t(size.width()) * 4);
        return out;
    }
};

} // namespace InpaintPatchRun
