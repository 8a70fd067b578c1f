// The patch-match search passes, the radius table, the pyramids and the feature
// smoothing of the multi-scale engine, and its single-threaded steps against the
// "InpaintPatch" kernel run as one band.
#include "BrushInpaintPatchEngine.h"
#include "InpaintPatchRun.h"
#include "LvTest.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace PatchMatchImpl;

namespace {

using PmsImage = std::unique_ptr<nTupleImage>;
using PmsParams = std::unique_ptr<paramPM>;

// The unsigned product wraps modulo 2^32, so a seed gives the same image on each run. Values are 0
// to 199 times the scale: with the default 0.5 they run from 0 to 99.5 in steps of one half.
PmsImage pmsNoise(int w, int h, int planes, unsigned seed, float scale = 0.5f)
{
    PmsImage image(new nTupleImage(w, h, planes, 5, 5));
    unsigned s = seed;
    for (long long i = 0; i < image->valueCount(); ++i) {
        s = s * 1103515245u + 12345u;
        image->values[i] = float((s >> 16) % 200) * scale;
    }
    return image;
}

// Noise that repeats every 3 columns: shifts by multiples of 3 along x match exactly.
PmsImage pmsPeriodic(int w, int h)
{
    // One period, 3 columns wide, is drawn once and read at x % 3, so columns 0, 3, 6 and so on
    // agree to the bit and a patch shifted by 3 has distance exactly 0.
    PmsImage base = pmsNoise(3, h, 3, 11);
    PmsImage image(new nTupleImage(w, h, 3, 5, 5));
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->set_value(x, y, c, base->get_value(x % 3, y, c));
    return image;
}

PmsImage pmsFilled(int w, int h, int planes, float v)
{
    PmsImage image(new nTupleImage(w, h, planes, 5, 5));
    image->set_all_image_values(v);
    return image;
}

// The comparison is on the bits, not within a tolerance, so 0.0 and −0.0 count as different. Only
// the number of values is checked, not width and height; a null image equals nothing.
bool pmsEqual(const nTupleImage *a, const nTupleImage *b)
{
    return a && b && a->valueCount() == b->valueCount()
           && std::memcmp(a->values, b->values, size_t(a->valueCount()) * sizeof(float)) == 0;
}

// The kernel reads and writes through this bare address. The image keeps ownership and has to stay
// alive until the step has returned.
QVariant pmsPtr(const nTupleImage *image)
{
    return InpaintPatchRun::pointer(image->values);
}

QSize pmsSize(const nTupleImage *image)
{
    return QSize(image->width, image->height);
}

// A shift map of (dx, 0) everywhere with its distances, and the seed's shift at one pixel.
PmsImage pmsShifts(nTupleImage *image, int dx, const QPoint &seed, int seedDx, const paramPM *params)
{
    // The seed's shift is used as given, without the turn-back, so the caller must choose a seed
    // whose target stays inside. In a 16 wide image with dx = 1, columns from 13 on point left,
    // because 13 + 1 = 14 is the first border column.
    PmsImage shift(new nTupleImage(image->width, image->height, 3, 5, 5));
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            // Columns whose target would leave the inner region point the other way.
            shift->set_value(x, y, 0, float(x == seed.x() && y == seed.y() ? seedDx : x + dx >= image->width - 2 ? -dx : dx));
    // The distances go into plane 2 and depend on the shifts, so this comes after the whole map is
    // filled.
    calclulate_patch_distances(image, image, shift.get(), nullptr, params);
    return shift;
}

// The inner pixels of the shift map that took the exact shift.
int pmsExact(const nTupleImage *shift, int dx)
{
    // The shift and the distance are tested together: a pixel counts only if it took the shift and
    // its stored distance is exactly 0. The 2 pixel border is left out because 5 × 5 patches have
    // no full patch there.
    int n = 0;
    for (int y = 2; y < shift->height - 2; ++y)
        for (int x = 2; x < shift->width - 2; ++x)
            n += shift->get_value(x, y, 0) == float(dx) && shift->get_value(x, y, 2) == 0.0f;
    return n;
}

} // namespace

// Expected results come from three sources: values worked out by hand, the same sums written out
// again in the test, and a second path (general form or kernel) that has to agree to the bit.
class TstPatchMatchSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows agree with one rule: entry i is W · 0.5^i rounded, and there are
    // ceil(log2(min(side, W))) entries. For side 75 and W 300 that is ceil(6.23) = 7 entries.
    void radiusTable_data()
    {
        QTest::addColumn<QSize>("level");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QVector<float>>("expected");
        QTest::newRow("64 x 64, W 64") << QSize(64, 64) << 64 << QVector<float>{64, 32, 16, 8, 4, 2};
        // Each radius is rounded from the exact value, not from the rounded one before it: 300 / 8
        // = 37.5 gives 38, 300 / 32 = 9.375 gives 9, and 300 / 64 = 4.69 gives 5.
        QTest::newRow("75 x 75, W 300") << QSize(75, 75) << 300 << QVector<float>{300, 150, 75, 38, 19, 9, 5};
        QTest::newRow("W below the side") << QSize(100, 40) << 8 << QVector<float>{8, 4, 2};
        // log2(1) is 0, so the table has no entries. The call must still return an image, one of
        // width 0, and not null.
        QTest::newRow("one pixel") << QSize(1, 1) << 1 << QVector<float>{};
    }

    void radiusTable()
    {
        QFETCH(QSize, level);
        QFETCH(int, radius);
        QFETCH(QVector<float>, expected);
        // No pixel value is set here: the table follows from the size of the level and the two
        // parameters alone.
        nTupleImage B(level.width(), level.height(), 1);
        paramPM params;
        params.maxSearchRadius = radius;
        params.searchRatio = 0.5f;
        PmsImage radii(BrushInpaintPatchEngine::radius_table(&B, &params));
        QVERIFY(radii);
        // The table is a single row whose width is the number of radii, so comparing the vectors
        // checks the length as well as the values.
        QVector<float> got;
        for (int i = 0; i < radii->width; ++i)
            got << radii->values[i];
        QCOMPARE(got, expected);
    }

    // The count of exact matches after a pass shows the scan direction, since a good shift can
    // travel through the whole image in one pass only along the scan.
    void passesScanForwardBackwardForward()
    {
        // A 3-periodic image: the seed's shift (3, 0) matches exactly, (1, 0) does
        // not. With no random search (modification 0) only propagation moves it: a
        // forward pass carries a top-left seed over the image and a backward one a
        // bottom-right seed.
        BrushInpaintPatchEngine engine;
        PmsImage image = pmsPeriodic(16, 12);
        PmsParams params(initialise_patch_match_parameters(5, 5, 16, 12));
        nTupleImage occ(16, 12, 1), mod(16, 12, 1);
        const int inner = 12 * 8;
        // Inner columns are 2 to 13. A shift of 3 stays inside from columns 2 to 10, which makes 9
        // columns by 8 rows, 72 pixels.
        const int reachable = 9 * 8; // inner columns whose target x + 3 stays inner
        struct Case
        {
            QPoint seed;
            int pass;
            // True if the whole reachable area must end with the seed's shift, false if the seed
            // must remain the only pixel that has it.
            bool spreads;
        };
        // Even passes run forward and odd ones backward. Both seeds sit at a corner of the
        // reachable area, (2, 2) first and (10, 9) last. Scanned against its direction, a seed
        // comes after every reachable pixel that could have taken its shift, so nothing spreads.
        for (const Case &c : {Case{{2, 2}, 0, true}, Case{{2, 2}, 1, false}, Case{{2, 2}, 2, true},
                              Case{{10, 9}, 0, false}, Case{{10, 9}, 1, true}}) {
            // A pass changes the map in place, so each case needs a new one.
            PmsImage shift = pmsShifts(image.get(), 1, c.seed, 3, params.get());
            engine.patch_match_one_iteration_patch_level(shift.get(), image.get(), image.get(), &occ, &mod,
                                                         params.get(), c.pass);
            const int exact = pmsExact(shift.get(), 3);
            // The 1 is the seed itself, which keeps its exact match in either direction.
            if (c.spreads)
                QCOMPARE(exact, reachable);
            else
                QCOMPARE(exact, 1);
        }
        // A search of 1 pass is forward only; 2 passes add a backward one.
        for (int passes : {1, 2}) {
            params->iterations = passes;
            PmsImage shift = pmsShifts(image.get(), 1, QPoint(10, 9), 3, params.get());
            engine.patch_match_ANN(image.get(), image.get(), shift.get(), &occ, &mod, params.get(), nullptr, 0, 0);
            // Pass 0 runs forward and leaves the bottom-right seed alone; only the backward pass 1
            // carries it over the 72 reachable pixels.
            QCOMPARE(pmsExact(shift.get(), 3), passes == 1 ? 1 : reachable);
        }
        Q_UNUSED(inner);
    }

    void modificationZeroOnlyPropagates()
    {
        BrushInpaintPatchEngine engine;
        PmsImage image = pmsNoise(14, 14, 3, 21);
        PmsParams params(initialise_patch_match_parameters(5, 5, 14, 14));
        nTupleImage occ(14, 14, 1), mod(14, 14, 1);
        // The seed (−1, −1) lies on no pixel, so no shift stands out. Column 11, the last inner
        // one, points left to 10; the shift of its left neighbour would lead to column 12, outside
        // the inner region, and so cannot replace it.
        PmsImage shift = pmsShifts(image.get(), 1, QPoint(-1, -1), 0, params.get());
        // The pass works in place, so the state to compare with is copied first. It also serves
        // the second pass, since the first must leave the map unchanged.
        PmsImage before(copy_image_nTuple(shift.get()));
        // Every pixel has the same shift: nothing to propagate, no search.
        engine.patch_match_one_iteration_patch_level(shift.get(), image.get(), image.get(), &occ, &mod,
                                                     params.get(), 0);
        QVERIFY(pmsEqual(shift.get(), before.get()));
        // Searching (modification 1) finds closer patches; none gets worse.
        mod.set_all_image_values(1.0f);
        engine.patch_match_one_iteration_patch_level(shift.get(), image.get(), image.get(), &occ, &mod,
                                                     params.get(), 0);
        int better = 0;
        for (int y = 2; y < 12; ++y)
            for (int x = 2; x < 12; ++x) {
                // A match may only be replaced by one that is no farther, whatever the random
                // draws. The generator is not seeded here, so no exact number of improved pixels
                // is expected.
                QVERIFY(shift->get_value(x, y, 2) <= before->get_value(x, y, 2));
                better += shift->get_value(x, y, 2) < before->get_value(x, y, 2);
            }
        // Without this, a search that changes nothing would pass the check above.
        QVERIFY(better > 0);
    }

    void selfMatchEqualsTheGeneralForm()
    {
        // A pass of an image against itself runs the kernel's per-pixel steps; a
        // pass against a copy runs the general form. Same seed, same result.
        BrushInpaintPatchEngine engine;
        PmsImage image = pmsNoise(20, 17, 3, 5);
        // Equal values in a separate image: the distances are the same, but the pass has to take
        // the general path.
        PmsImage copy(copy_image_nTuple(image.get()));
        // Features count 50 times in the patch distance. The small scale keeps them below 10, so
        // one plane adds at most about 50 · 99 = 4950 per pixel, against up to 9900 for a colour
        // plane. At the default scale they would drown the colours.
        PmsImage gx = pmsNoise(20, 17, 1, 6, 0.05f), gy = pmsNoise(20, 17, 1, 7, 0.05f);
        nTupleImage occ(20, 17, 1), mod(20, 17, 1);
        for (int y = 6; y < 10; ++y)
            for (int x = 7; x < 12; ++x) {
                occ.set_value(x, y, 0, 1.0f);
                mod.set_value(x, y, 0, 1.0f);
            }
        // One searched pixel outside the hole, so the random search also runs where the pixel
        // itself is known.
        mod.set_value(3, 3, 0, 1.0f);
        PmsParams params(initialise_patch_match_parameters(5, 5, 20, 17));
        // The parameters only borrow the gradient images, which therefore have to outlive every
        // call that uses them.
        params->gradX = gx.get();
        params->gradY = gy.get();
        PmsImage a(new nTupleImage(20, 17, 3, 5, 5)), b(new nTupleImage(20, 17, 3, 5, 5));
        // Both passes must start from one field, so it is drawn once and copied.
        initialise_displacement_field(a.get(), image.get(), image.get(), nullptr, &occ, params.get());
        std::memcpy(b->values, a->values, size_t(a->valueCount()) * sizeof(float));
        for (int pass = 0; pass < 3; ++pass) {
            // The seed is set before each of the two calls. Otherwise the second would go on from
            // where the first left the generator and draw other candidates.
            seed_random_numbers(40 + pass);
            engine.patch_match_one_iteration_patch_level(a.get(), image.get(), image.get(), &occ, &mod,
                                                         params.get(), pass);
            seed_random_numbers(40 + pass);
            engine.patch_match_one_iteration_patch_level(b.get(), image.get(), copy.get(), &occ, &mod,
                                                         params.get(), pass);
            QVERIFY(pmsEqual(a.get(), b.get()));
        }
        // After the passes every inner pixel must still point at an unoccluded inner centre.
        QCOMPARE(check_disp_field(a.get(), image.get(), image.get(), &occ), 0);
    }

    void stepsEqualTheKernel()
    {
        // Every step on one band of a one-thread controller gives the single-threaded
        // result; the search pass once the calling thread is seeded as the band is.
        InpaintPatchRun::Engine run(1);
        BrushInpaintPatchEngine engine;
        // Odd sides make the coarse size round up: 23 × 19 becomes 12 × 10, and doubling that
        // gives 24 × 20, not the fine size again.
        const int w = 23, h = 19;
        QImage photo(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * y) % 256, 200));
        // Alpha is 200 and not 255, so that a conversion which makes pixels opaque is noticed
        // further down.
        PmsImage lab(engine.rgb2labWorker(photo));
        QVERIFY(lab);
        QCOMPARE(lab->patchWidth, 5);
        PmsImage kLab(new nTupleImage(w, h, 3, 5, 5));
        // The number after the keys is the length of the range to work through: rows of the
        // destination here, columns in the vertical blur below.
        InpaintPatchRun::step(run.controller, {{"func", "rgb2lab"}, {"dst", pmsPtr(kLab.get())}}, h, photo);
        QVERIFY(pmsEqual(lab.get(), kLab.get()));

        // New QImages have undefined contents, so the comparison can be relied on only if both
        // paths write every pixel.
        QImage back(w, h, QImage::Format_ARGB32), kBack(w, h, QImage::Format_ARGB32);
        engine.lab2rgbWorker(photo, back, lab.get());
        InpaintPatchRun::step(run.controller,
                              {{"func", "lab2rgb"}, {"src", pmsPtr(lab.get())},
                               {"dst", InpaintPatchRun::pointer(kBack.bits())}},
                              h, photo);
        QCOMPARE(back, kBack);
        QCOMPARE(qAlpha(back.pixel(4, 4)), 200);

        PmsImage occ(new nTupleImage(w, h, 1, 5, 5));
        for (int y = 7; y < 12; ++y)
            for (int x = 8; x < 14; ++x)
                occ->set_value(x, y, 0, 1.0f);
        PmsImage element(create_structuring_element("rectangle", 5, 5));
        for (const char *func : {"dilate", "erode"}) {
            // The name serves twice, as the kernel's step and to choose the engine's method, so
            // the two always run the same operation.
            const bool dilate = std::strcmp(func, "dilate") == 0;
            PmsImage mine(dilate ? engine.dilateWorker(occ.get(), element.get())
                                 : engine.erodeWorker(occ.get(), element.get()));
            PmsImage theirs(new nTupleImage(w, h, 1, 5, 5));
            InpaintPatchRun::step(run.controller,
                                  {{"func", func}, {"srcSize", pmsSize(occ.get())}, {"maskSize", QSize(5, 5)},
                                   {"src", pmsPtr(occ.get())}, {"dst", pmsPtr(theirs.get())},
                                   {"mask", pmsPtr(element.get())}},
                                  h);
            QVERIFY2(pmsEqual(mine.get(), theirs.get()), func);
        }
        // The hole, columns 8 to 13 and rows 7 to 11, grows by half a patch to columns 6 to 15 and
        // rows 5 to 13. A patch centred outside that area holds no hole pixel: centre (5, 9) ends
        // at column 7. Matching uses this mask, the rebuilding the hole itself, so the colours
        // proposed for a hole pixel come from known pixels.
        PmsImage dilated(engine.dilateWorker(occ.get(), element.get()));

        PmsImage sub(engine.subsampleWorker(lab.get(), 2.0f));
        PmsImage kSub(new nTupleImage(12, 10, 3, 5, 5));
        InpaintPatchRun::step(run.controller,
                              {{"func", "subsample"}, {"srcSize", pmsSize(lab.get())}, {"dstSize", QSize(12, 10)},
                               {"src", pmsPtr(lab.get())}, {"dst", pmsPtr(kSub.get())}, {"tupleSize", 3},
                               {"factor", 2.0f}},
                              10);
        QVERIFY(pmsEqual(sub.get(), kSub.get()));
        // The Lab image only supplies the target size, which the factor alone cannot give for odd
        // sides.
        PmsImage up(engine.upsampleWorker(sub.get(), 2.0f, lab.get()));
        PmsImage kUp(new nTupleImage(w, h, 3, 5, 5));
        InpaintPatchRun::step(run.controller,
                              {{"func", "upsample"}, {"srcSize", QSize(12, 10)}, {"dstSize", QSize(w, h)},
                               {"src", pmsPtr(sub.get())}, {"dst", pmsPtr(kUp.get())}, {"tupleSize", 3},
                               {"factor", 2.0f}},
                              h);
        QVERIFY(pmsEqual(up.get(), kUp.get()));
        // Upsampling multiplies the values by the factor too. That is what shift maps need: a
        // shift of 3 coarse pixels is 6 fine ones.
        QCOMPARE(up->get_value(0, 0, 0), 2.0f * sub->get_value(0, 0, 0));

        PmsImage gauss(create_convolution_kernel("gaussian", 3, 3, 1.5f));
        for (nTupleImage *mask : {static_cast<nTupleImage *>(nullptr), occ.get()}) {
            PmsImage mine(engine.normConvolutionMaskedWorker(lab.get(), gauss.get(), mask));
            PmsImage theirs(new nTupleImage(w, h, 3, 5, 5));
            QVariantMap keys{{"func", "convolutionMasked"}, {"tupleSize", 3}, {"srcSize", QSize(w, h)},
                             {"src", pmsPtr(lab.get())}, {"dst", pmsPtr(theirs.get())},
                             {"kernel", pmsPtr(gauss.get())}, {"kernelSize", QSize(3, 3)}};
            // Without a mask the key is left out altogether; no null address is passed.
            if (mask)
                keys.insert("occ", pmsPtr(mask));
            InpaintPatchRun::step(run.controller, keys, h);
            QVERIFY(pmsEqual(mine.get(), theirs.get()));
        }

        PmsImage gx(engine.gradientXWorker(lab.get())), gy(engine.gradientYWorker(lab.get()));
        PmsImage kgx(new nTupleImage(w, h, 1, 5, 5)), kgy(new nTupleImage(w, h, 1, 5, 5));
        InpaintPatchRun::step(run.controller,
                              {{"func", "gradientX"}, {"srcSize", QSize(w, h)}, {"src", pmsPtr(lab.get())},
                               {"gradX", pmsPtr(kgx.get())}},
                              h);
        InpaintPatchRun::step(run.controller,
                              {{"func", "gradientY"}, {"srcSize", QSize(w, h)}, {"src", pmsPtr(lab.get())},
                               {"gradY", pmsPtr(kgy.get())}},
                              h);
        QVERIFY(pmsEqual(gx.get(), kgx.get()));
        QVERIFY(pmsEqual(gy.get(), kgy.get()));

        PmsImage kx(create_convolution_kernel("average", 8, 1, 1.5f)), ky(create_convolution_kernel("average", 1, 8, 1.5f));
        PmsImage box(engine.normConvolutionMaskedSeparableWorker(gx.get(), kx.get(), ky.get(), occ.get(), 0, 0));
        PmsImage kBox(new nTupleImage(w, h, 1, 5, 5));
        // The kernel gets only the size of the box, no weights, as a mean needs none.
        const QVariantMap blur{{"tupleSize", 1}, {"srcSize", QSize(w, h)}, {"occ", pmsPtr(occ.get())}};
        QVariantMap bx = blur, by = blur;
        bx.insert("func", "convolutionMaskedX");
        bx.insert("src", pmsPtr(gx.get()));
        bx.insert("dst", pmsPtr(kBox.get()));
        bx.insert("kernelSize", QSize(8, 1));
        by.insert("func", "convolutionMaskedY");
        by.insert("src", pmsPtr(kBox.get()));
        by.insert("dst", pmsPtr(kBox.get()));
        by.insert("kernelSize", QSize(1, 8));
        InpaintPatchRun::step(run.controller, bx, h);
        // The vertical pass reads the result of the horizontal one and so must follow it. It works
        // in place, source and destination being one image, and is split over the w columns, so
        // that the rows of a column stay in order within one band.
        InpaintPatchRun::step(run.controller, by, w);
        QVERIFY(pmsEqual(box.get(), kBox.get()));

        // Matching: the first field, the distances, one pass and the rebuilding.
        PmsParams params(initialise_patch_match_parameters(5, 5, w, h));
        params->gradX = gx.get();
        params->gradY = gy.get();
        PmsImage guess(new nTupleImage(w, h, 3, 5, 5));
        // Odd columns point 2 to the right, the others at themselves. Some of these targets are
        // usable and kept, others fall outside the inner region (19 + 2 = 21, the limit being 20)
        // or into the grown hole and are redrawn.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                guess->set_value(x, y, 0, x % 2 ? 2.0f : 0.0f);
        PmsImage field(new nTupleImage(w, h, 3, 5, 5)), kField(new nTupleImage(w, h, 3, 5, 5));
        // No seed is set here, unlike for the passes below: the first field comes out the same on
        // repeated calls.
        engine.initDisplacementFieldWorker(field.get(), lab.get(), lab.get(), guess.get(), dilated.get(),
                                           params.get());
        // Keys common to the matching steps. The same Lab address for both images makes it a match
        // of the image against itself; each step adds its own keys to a copy.
        const QVariantMap matching{{"srcSize", QSize(w, h)}, {"patchSize", QSize(5, 5)}, {"src", pmsPtr(lab.get())},
                                   {"imgIn", pmsPtr(lab.get())}, {"occ", pmsPtr(dilated.get())},
                                   {"mod", pmsPtr(dilated.get())}, {"gradX", pmsPtr(gx.get())},
                                   {"gradY", pmsPtr(gy.get())}, {"partialComparison", 0}};
        QVariantMap keys = matching;
        keys.insert("func", "initDisplacementField");
        keys.insert("shiftMap", pmsPtr(kField.get()));
        keys.insert("firstGuess", pmsPtr(guess.get()));
        InpaintPatchRun::step(run.controller, keys, h);
        QVERIFY(pmsEqual(field.get(), kField.get()));

        // Row 5 gets wrong distances before the field is copied, so a path that kept the old
        // values would differ from one that computes them again.
        for (int x = 0; x < w; ++x)
            field->set_value(x, 5, 2, 0.0f);
        std::memcpy(kField->values, field->values, size_t(field->valueCount()) * sizeof(float));
        engine.calcPatchDistancesWorker(lab.get(), field.get(), dilated.get(), params.get());
        keys = matching;
        keys.insert("func", "calcPatchDistances");
        keys.insert("shiftMap", pmsPtr(kField.get()));
        InpaintPatchRun::step(run.controller, keys, h);
        QVERIFY(pmsEqual(field.get(), kField.get()));

        // Only the kernel is handed the table; the engine's pass gets the parameters from which it
        // is made.
        PmsImage radii(BrushInpaintPatchEngine::radius_table(lab.get(), params.get()));
        // One forward and one backward pass. The fields carry over, so the second pass also relies
        // on the first having agreed.
        for (int pass = 0; pass < 2; ++pass) {
            seed_random_numbers(10); // the band's seed: its first row + 10
            engine.oneIterationPatchWorker(field.get(), lab.get(), dilated.get(), dilated.get(), params.get(), pass,
                                           0, 0);
            keys = matching;
            keys.insert("func", "iterationPatch");
            keys.insert("shiftMap", pmsPtr(kField.get()));
            keys.insert("iteration", pass);
            keys.insert("wValues", pmsPtr(radii.get()));
            keys.insert("wValuesNum", radii->width);
            InpaintPatchRun::step(run.controller, keys, h);
            QVERIFY(pmsEqual(field.get(), kField.get()));
        }

        // The kernel takes its percentile over all collected distances but the
        // last, sorted, and keeps the last in place: with distances rising in window
        // order the last is the largest and both take the same one.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field->set_value(x, y, 2, float(y * w + x) * 0.5f);
        // Type 0 is the weighted mean over the window, 1 the pixel's own match and 3 the proposal
        // with the smallest distance. With initialisation only window pixels outside the hole take
        // part.
        struct Rebuild
        {
            int type;
            bool initialisation;
            bool features;
        };
        for (const Rebuild &r : {Rebuild{0, false, false}, Rebuild{0, false, true}, Rebuild{1, false, false},
                                 Rebuild{3, false, false}, Rebuild{0, true, false}}) {
            // Rebuilding overwrites the image, and the gradients if features are on, so each case
            // starts from new copies for both sides.
            PmsImage mine(copy_image_nTuple(lab.get())), theirs(copy_image_nTuple(lab.get()));
            PmsImage mgx(copy_image_nTuple(gx.get())), mgy(copy_image_nTuple(gy.get()));
            PmsImage tgx(copy_image_nTuple(gx.get())), tgy(copy_image_nTuple(gy.get()));
            if (r.features)
                engine.reconstructImageFeaturesWorker(mine.get(), occ.get(), mgx.get(), mgy.get(), field.get(), 75.0f,
                                                      r.type, r.initialisation);
            else
                engine.reconstructImageWorker(mine.get(), occ.get(), field.get(), 75.0f, r.type, r.initialisation);
            QVariantMap rk{{"func", r.features ? "reconstructImageFeatures" : "reconstructImage"},
                           {"srcSize", QSize(w, h)}, {"patchSize", QSize(5, 5)}, {"src", pmsPtr(theirs.get())},
                           {"shiftMap", pmsPtr(field.get())}, {"occ", pmsPtr(occ.get())}, {"sigmaColour", 75.0f},
                           {"reconstructionType", r.type}, {"initialisation", r.initialisation}};
            if (r.features) {
                rk.insert("gradX", pmsPtr(tgx.get()));
                rk.insert("gradY", pmsPtr(tgy.get()));
            }
            InpaintPatchRun::step(run.controller, rk, h);
            QVERIFY2(pmsEqual(mine.get(), theirs.get()), qPrintable(QString("type %1").arg(r.type)));
            // Agreement alone would also hold if neither side had rebuilt anything.
            QVERIFY(!pmsEqual(mine.get(), lab.get()));
            if (r.features) {
                QVERIFY(pmsEqual(mgx.get(), tgx.get()));
                QVERIFY(pmsEqual(mgy.get(), tgy.get()));
            }
        }
    }

    void pyramids()
    {
        BrushInpaintPatchEngine engine;
        PmsImage image = pmsNoise(21, 13, 3, 3);
        // The caller owns the array and its levels and has to free them with the same number of
        // levels. Sides are halved and rounded up: 21 × 13, 11 × 7, 6 × 4.
        nTupleImage **levels = engine.create_nTupleImage_pyramid(image.get(), 3);
        QVERIFY(levels);
        QCOMPARE(pmsSize(levels[1]), QSize(11, 7));
        QCOMPARE(pmsSize(levels[2]), QSize(6, 4));
        QCOMPARE(levels[2]->patchWidth, 5);
        QVERIFY(pmsEqual(levels[0], image.get()));
        // Level 2 at (x, y): level 1's 3 × 3 gaussian mean at (2x, 2y), normalised
        // over the pixels inside.
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 11; ++x) {
                double num = 0, den = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        // For x = 10 the right neighbour is column 21, just outside. It is skipped
                        // in both sums, so the mean at the edge is not pulled towards 0.
                        const int sx = 2 * x + i, sy = 2 * y + j;
                        if (sx < 0 || sy < 0 || sx >= 21 || sy >= 13)
                            continue;
                        // The divisor 4.5 is 2 · 1.5², for a gaussian with sigma 1.5.
                        const double k = std::exp(-(i * i + j * j) / 4.5);
                        num += k * image->get_value(sx, sy, 1);
                        den += k;
                    }
                QVERIFY(std::fabs(levels[1]->get_value(x, y, 1) - num / den) < 1e-3);
            }
        }
        BrushInpaintPatchEngine::delete_nTupleImage_pyramid(levels, 3);

        // The occlusion grows: level k + 1 is 1 wherever level k's 3 × 3
        // neighbourhood of the sampled pixel held a 1.
        PmsImage occ(new nTupleImage(21, 13, 1, 5, 5));
        // Neither value is 1: level 0 has to turn anything above 0 into exactly 1, which makes its
        // sum 2.
        occ->set_value(9, 5, 0, 0.3f);
        occ->set_value(14, 10, 0, 4.0f);
        nTupleImage **holes = engine.create_nTupleImage_pyramid_binary(occ.get(), 3);
        QVERIFY(holes);
        QCOMPARE(holes[0]->get_value(9, 5, 0), 1.0f);
        QCOMPARE(holes[0]->sum_nTupleImage(), 2.0f);
        for (int k = 0; k < 2; ++k) {
            nTupleImage *fine = holes[k], *coarse = holes[k + 1];
            for (int y = 0; y < coarse->height; ++y)
                for (int x = 0; x < coarse->width; ++x) {
                    // No range check is needed here, unlike in the mean above: reads outside the
                    // image give −1, which is never equal to 1.
                    bool any = false;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            any = any || fine->get_value(2 * x + i, 2 * y + j, 0) == 1.0f;
                    QCOMPARE(coarse->get_value(x, y, 0), any ? 1.0f : 0.0f);
                }
        }
        // Pixel (9, 5) is within reach of samples 8 and 10 by 4 and 6, four coarse pixels, and
        // (14, 10) of one, so the sum is 5. Sampling without the neighbourhood would lose (9, 5),
        // whose coordinates are both odd.
        QVERIFY(holes[1]->sum_nTupleImage() > 2.0f);
        BrushInpaintPatchEngine::delete_nTupleImage_pyramid(holes, 3);
    }

    void featuresSmoothOverTwoToTheLevels()
    {
        // With 3 levels the features are the gradients under an 8 × 8 masked box
        // mean: columns x − 4 … x + 3, then rows y − 4 … y + 3 where the rows above
        // y already hold their smoothed values.
        BrushInpaintPatchEngine engine;
        QVector<int> progress;
        connect(&engine, &BrushInpaintPatchEngine::progressChanged, this, [&progress](int v) { progress << v; });
        const int w = 19, h = 15;
        PmsImage lab = pmsNoise(w, h, 3, 9);
        PmsImage occ(new nTupleImage(w, h, 1, 5, 5));
        for (int y = 4; y < 9; ++y)
            for (int x = 5; x < 11; ++x)
                occ->set_value(x, y, 0, 1.0f);
        // The last two arguments bound the progress reported while the pyramid is built, from 10
        // to 30 here.
        multiScaleFeaturePyramid *features = engine.create_feature_pyramid(lab.get(), occ.get(), 3, 10, 30);
        QVERIFY(features);
        QCOMPARE(features->nLevels, 3);
        QCOMPARE(progress, (QVector<int>{10, 20, 30}));
        // The gradients read no pixel of the hole.
        PmsImage gx(image_gradient_x(lab.get(), occ.get()));
        // Holds the horizontal means first and is then overwritten by the vertical ones.
        std::vector<float> pass1(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double s = 0;
                // Counts the known pixels only, and the sum is divided by this count. At x = 7 in
                // a hole row the window is columns 3 to 10, of which 5 to 10 are hole, so the mean
                // is over the 2 columns 3 and 4.
                int n = 0;
                for (int i = x - 4; i <= x + 3; ++i)
                    if (i >= 0 && i < w && occ->get_value(i, y, 0) == 0.0f) {
                        s += gx->get_value(i, y, 0);
                        ++n;
                    }
                pass1[size_t(y * w + x)] = n ? float(s / n) : 0.0f;
            }
        // Rows must be visited from top to bottom and written back into the same buffer. A second
        // buffer would average unsmoothed rows above y and no longer give the engine's values.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                double s = 0;
                int n = 0;
                for (int j = y - 4; j <= y + 3; ++j)
                    if (j >= 0 && j < h && occ->get_value(x, j, 0) == 0.0f) {
                        s += pass1[size_t(j * w + x)];
                        ++n;
                    }
                pass1[size_t(y * w + x)] = n ? float(s / n) : 0.0f;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QVERIFY2(std::fabs(features->normGradXvol[0]->get_value(x, y, 0) - pass1[size_t(y * w + x)]) < 1e-3,
                         qPrintable(QString("%1 %2").arg(x).arg(y)));
        // 19 × 15 is halved twice, rounded up: 10 × 8, then 5 × 4.
        QCOMPARE(pmsSize(features->normGradYvol[2]), QSize(5, 4));
        // Coarser levels are plain samples of level 0 without further smoothing, so the values are
        // equal exactly: (3, 2) reads (6, 4).
        QCOMPARE(features->normGradXvol[1]->get_value(3, 2, 0), features->normGradXvol[0]->get_value(6, 4, 0));
        BrushInpaintPatchEngine::delete_feature_pyramid(features);
    }

    void nullInputs()
    {
        BrushInpaintPatchEngine engine;
        QVERIFY(!engine.isCanceled());
        // 60000 · 60000 · 3 values would take about 43 GB as floats. The size is meant to leave an
        // image object without values, which the calls below have to treat like a null image.
        nTupleImage huge(60000, 60000, 3);
        QVERIFY(!engine.create_nTupleImage_pyramid(&huge, 2));
        QVERIFY(!engine.create_feature_pyramid(&huge, nullptr, 2, 0, 10));
        QVERIFY(!engine.rgb2labWorker(QImage()));
        PmsImage shift = pmsFilled(8, 8, 3, 0.0f);
        // A search with a null image does nothing and returns.
        engine.patch_match_ANN(&huge, &huge, shift.get(), nullptr, nullptr, nullptr, nullptr, 0, 10);
        QCOMPARE(shift->max_value(), 0.0f);
    }
};

LV_TEST_CLASS(TstPatchMatchSearch)
#include "tst_patchmatchsearch.moc"
