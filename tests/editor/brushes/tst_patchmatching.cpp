// Patch distances, shift maps and the rebuilding of a hole from its matches, on
// small hand-worked images.
#include "LvTest.h"
#include "PatchMatchImpl.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace PatchMatchImpl;

namespace {

using PmmImage = std::unique_ptr<nTupleImage>;
using PmmParams = std::unique_ptr<paramPM>;

// A w × h image of the given planes with values from a fixed small generator.
PmmImage pmmNoise(int w, int h, int planes, unsigned seed, int patch = 5)
{
    PmmImage image(new nTupleImage(w, h, planes, patch, patch));
    unsigned s = seed;
    for (long long i = 0; i < image->valueCount(); ++i) {
        s = s * 1103515245u + 12345u;
        image->values[i] = float((s >> 16) % 200) * 0.5f;
    }
    return image;
}

PmmImage pmmRow(const std::vector<float> &values, int patchWidth)
{
    PmmImage image(new nTupleImage(int(values.size()), 1, 1, patchWidth, 1));
    for (size_t x = 0; x < values.size(); ++x)
        image->set_value(int(x), 0, 0, values[x]);
    return image;
}

bool pmmSame(const nTupleImage &a, const nTupleImage &b)
{
    return a.valueCount() == b.valueCount()
           && std::memcmp(a.values, b.values, size_t(a.valueCount()) * sizeof(float)) == 0;
}

} // namespace

class TstPatchMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parameters()
    {
        PmmParams p(initialise_patch_match_parameters(5, 7, 30, 40));
        QCOMPARE(p->patchWidth, 5);
        QCOMPARE(p->patchHeight, 7);
        QCOMPARE(p->iterations, 3);
        QCOMPARE(p->maxSearchRadius, 40);
        QCOMPARE(p->searchRatio, 0.5f);
        QCOMPARE(p->partialComparison, 0);
        QVERIFY(!p->gradX && !p->gradY);
        std::unique_ptr<paramInpaint> q(initialise_inpainting_parameters(-1, true, 0.1f, 10));
        QCOMPARE(q->levels, -1);
        QVERIFY(q->useFeatures);
        QCOMPARE(q->residualThreshold, 0.1f);
        QCOMPARE(q->maxIterations, 10);
    }

    void patchDistance()
    {
        PmmParams params(initialise_patch_match_parameters(5, 5, 9, 9));
        PmmImage a = pmmNoise(9, 9, 3, 1);
        PmmImage b(copy_image_nTuple(a.get()));
        // Identical patches: 0 even with the bound 0 (only a sum above it gives up).
        QCOMPARE(ssd_patch_measure(a.get(), b.get(), nullptr, 4, 4, 4, 4, 0.0f, params.get()), 0.0f);
        QCOMPARE(ssd_patch_measure(a.get(), a.get(), nullptr, 4, 4, 4, 4, 0.0f, params.get()), 0.0f);

        // One pixel of one plane differs by 1; the patch 1 pixel from the left edge
        // has 4 × 5 pixels inside, so the sum is 1 / 20.
        PmmImage zero(new nTupleImage(9, 9, 1, 5, 5));
        PmmImage one(new nTupleImage(9, 9, 1, 5, 5));
        one->set_value(0, 4, 0, 1.0f);
        QCOMPARE(ssd_patch_measure(zero.get(), one.get(), nullptr, 1, 4, 1, 4, -1.0f, params.get()), 1.0f / 20);
        // Above the bound: −1.
        QCOMPARE(ssd_patch_measure(zero.get(), one.get(), nullptr, 1, 4, 1, 4, 0.04f, params.get()), -1.0f);

        // Partial comparison: occlusion 1 leaves pixels out, n counts occlusion 0.
        params->partialComparison = 1;
        nTupleImage occ(9, 9, 1);
        occ.set_all_image_values(1.0f);
        QCOMPARE(ssd_patch_measure(zero.get(), one.get(), &occ, 1, 4, 1, 4, -1.0f, params.get()), 0.0f);
        occ.set_all_image_values(2.0f); // compared, yet not counted: n stays 1
        QCOMPARE(ssd_patch_measure(zero.get(), one.get(), &occ, 1, 4, 1, 4, -1.0f, params.get()), 1.0f);
        occ.set_all_image_values(0.0f);
        QCOMPARE(ssd_patch_measure(zero.get(), one.get(), &occ, 1, 4, 1, 4, -1.0f, params.get()), 1.0f / 20);
        params->partialComparison = 0;

        // A feature difference of 1 at one pixel of an inner patch adds 50 / 25.
        nTupleImage gx(9, 9, 1), gy(9, 9, 1);
        gx.set_value(2, 2, 0, 1.0f); // pa (2, 2) against pb (4, 4) only
        params->gradX = &gx;
        params->gradY = &gy;
        QCOMPARE(ssd_patch_measure(zero.get(), zero.get(), nullptr, 4, 4, 6, 6, -1.0f, params.get()), 2.0f);
        QCOMPARE(ssd_patch_measure(zero.get(), zero.get(), nullptr, 4, 4, 4, 4, -1.0f, params.get()), 0.0f);
    }

    void distanceOfACopyEqualsTheSelfMatch()
    {
        // Matching an image against itself goes through the kernel's measure; a copy
        // takes the general path. Both must agree to the bit.
        PmmImage a = pmmNoise(12, 10, 3, 7);
        PmmImage b(copy_image_nTuple(a.get()));
        PmmImage gx = pmmNoise(12, 10, 1, 8), gy = pmmNoise(12, 10, 1, 9);
        PmmImage occ(new nTupleImage(12, 10, 1));
        for (int x = 3; x < 7; ++x)
            occ->set_value(x, 4, 0, 1.0f);
        PmmParams params(initialise_patch_match_parameters(5, 5, 12, 10));
        for (int partial = 0; partial < 2; ++partial) {
            for (int features = 0; features < 2; ++features) {
                params->partialComparison = partial;
                params->gradX = features ? gx.get() : nullptr;
                params->gradY = features ? gy.get() : nullptr;
                for (const QPoint &pa : {QPoint(0, 0), QPoint(5, 4), QPoint(11, 9)}) {
                    const float self = ssd_patch_measure(a.get(), a.get(), occ.get(), pa.x(), pa.y(), 7, 5, -1.0f,
                                                         params.get());
                    const float copy = ssd_patch_measure(a.get(), b.get(), occ.get(), pa.x(), pa.y(), 7, 5, -1.0f,
                                                         params.get());
                    QCOMPARE(self, copy);
                    QVERIFY(self > 0.0f);
                }
            }
        }
    }

    void distancesOfAShiftMap()
    {
        PmmImage a = pmmNoise(8, 7, 3, 3);
        PmmParams params(initialise_patch_match_parameters(5, 5, 8, 7));
        nTupleImage shift(8, 7, 3);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x)
                shift.set_value(x, y, 0, x < 4 ? 1.0f : -1.0f);
        calclulate_patch_distances(a.get(), a.get(), &shift, nullptr, params.get());
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inner = x >= 2 && x < 6 && y >= 2 && y < 5;
                const float expected = inner ? ssd_patch_measure(a.get(), a.get(), nullptr, x, y,
                                                                 x + (x < 4 ? 1 : -1), y, -1.0f, params.get())
                                             : kNoPatch;
                QCOMPARE(shift.get_value(x, y, 2), expected);
            }
        }
    }

    void checks()
    {
        PmmImage a = pmmNoise(9, 9, 3, 4);
        nTupleImage shift(9, 9, 3);
        nTupleImage occ(9, 9, 1);
        // Every inner pixel pointing at itself: valid.
        QCOMPARE(check_disp_field(&shift, a.get(), a.get(), &occ), 0);
        QCOMPARE(check_shift_map(&shift, a.get(), a.get()), 0);
        // An occluded target fails only the check with occlusion.
        occ.set_value(4, 4, 0, 1.0f);
        QCOMPARE(check_disp_field(&shift, a.get(), a.get(), &occ), -1);
        QCOMPARE(check_shift_map(&shift, a.get(), a.get()), 0);
        occ.set_value(4, 4, 0, 0.0f);
        // A target outside the inner region fails both; border pixels are not checked.
        shift.set_value(6, 3, 0, 1.0f);
        QCOMPARE(check_disp_field(&shift, a.get(), a.get(), &occ), -1);
        QCOMPARE(check_shift_map(&shift, a.get(), a.get()), -1);
        shift.set_value(6, 3, 0, 0.0f);
        shift.set_value(8, 8, 0, 50.0f);
        QCOMPARE(check_shift_map(&shift, a.get(), a.get()), 0);

        shift.set_value(2, 3, 0, 4.7f);
        shift.set_value(2, 3, 1, -1.2f);
        QVERIFY(check_already_used_patch(&shift, 2, 3, 4, -1));
        QVERIFY(!check_already_used_patch(&shift, 2, 3, 5, -1));
        QVERIFY(check_already_used_patch(&shift, 20, 3, -1, -1)); // guarded reads: −1 outside

        QVERIFY(!check_is_occluded(&occ, 4, 4));
        occ.set_value(4, 4, 0, 0.5f);
        QVERIFY(check_is_occluded(&occ, 4, 4));
        QVERIFY(!check_is_occluded(&occ, 9, 4));
        nTupleImage empty;
        QVERIFY(!check_is_occluded(&empty, 0, 0));
    }

    void initialShiftMap()
    {
        PmmImage a = pmmNoise(20, 16, 3, 5);
        PmmImage occ(new nTupleImage(20, 16, 1));
        for (int y = 5; y < 10; ++y)
            for (int x = 6; x < 12; ++x)
                occ->set_value(x, y, 0, 1.0f);
        PmmParams params(initialise_patch_match_parameters(5, 5, 20, 16));
        nTupleImage guess(20, 16, 3);
        auto run = [&](nTupleImage *out) {
            initialise_displacement_field(out, a.get(), a.get(), &guess, occ.get(), params.get());
        };
        // The unshifted guess is acceptable outside the hole and kept exactly there.
        nTupleImage first(20, 16, 3), second(20, 16, 3), threaded(20, 16, 3);
        run(&first);
        run(&second);
        std::thread other([&] { run(&threaded); });
        other.join();
        QVERIFY(pmmSame(first, second));
        QVERIFY(pmmSame(first, threaded));
        QCOMPARE(check_disp_field(&first, a.get(), a.get(), occ.get()), 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inner = x >= 2 && x < 18 && y >= 2 && y < 14;
                const bool acceptable = inner && occ->get_value(x, y, 0) == 0.0f;
                const int tx = x + int(first.get_value(x, y, 0)), ty = y + int(first.get_value(x, y, 1));
                if (acceptable)
                    QCOMPARE(QPoint(tx, ty), QPoint(x, y));
                // Every target is an unoccluded inner centre.
                QVERIFY(tx >= 2 && tx < 18 && ty >= 2 && ty < 14);
                QCOMPARE(occ->get_value(tx, ty, 0), 0.0f);
                const float d = first.get_value(x, y, 2);
                if (inner)
                    QCOMPARE(d, ssd_patch_measure(a.get(), a.get(), occ.get(), x, y, tx, ty, -1.0f, params.get()));
                else
                    QCOMPARE(d, kNoPatch);
            }
        }

        // A guess onto an occluded pixel is redrawn inside the window around it.
        params->maxSearchRadius = 3;
        nTupleImage redrawn(20, 16, 3);
        guess.set_value(4, 7, 0, 5.0f); // target (9, 7): in the hole
        initialise_displacement_field(&redrawn, a.get(), a.get(), &guess, occ.get(), params.get());
        const int tx = 4 + int(redrawn.get_value(4, 7, 0)), ty = 7 + int(redrawn.get_value(4, 7, 1));
        QVERIFY(qAbs(tx - 9) <= 3 && qAbs(ty - 7) <= 3);
        QCOMPARE(occ->get_value(tx, ty, 0), 0.0f);
    }

    void initialShiftMapWithoutAnyTarget()
    {
        // Every target occluded: each pixel gives up after its draws, keeps the last
        // and has no distance; the call returns.
        PmmImage a = pmmNoise(12, 12, 3, 6);
        nTupleImage occ(12, 12, 1);
        occ.set_all_image_values(1.0f);
        PmmParams params(initialise_patch_match_parameters(5, 5, 12, 12));
        nTupleImage shift(12, 12, 3);
        initialise_displacement_field(&shift, a.get(), a.get(), nullptr, &occ, params.get());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                QCOMPARE(shift.get_value(x, y, 2), kNoPatch);
                const int tx = x + int(shift.get_value(x, y, 0));
                QVERIFY(tx >= 2 && tx < 10);
            }
        // A source narrower than the draw range (5 × 6 with 5 × 5 patches) still returns.
        PmmImage small = pmmNoise(6, 6, 3, 2);
        nTupleImage smallShift(6, 6, 3);
        initialise_displacement_field(&smallShift, small.get(), small.get(), nullptr, nullptr, params.get());
        QCOMPARE(check_disp_field(&smallShift, small.get(), small.get(), nullptr), 0);
    }

    void reconstructionTypes()
    {
        // Type 1 copies the pixel's own match.
        PmmImage image = pmmRow({10, 20, 0, 40, 50}, 3);
        nTupleImage occ(5, 1, 1), shift(5, 1, 3);
        occ.set_value(2, 0, 0, 1.0f);
        shift.set_value(2, 0, 0, 2.0f);
        reconstruct_image(image.get(), &occ, &shift, 75.0f, 1, false);
        QCOMPARE(image->get_value(2, 0, 0), 50.0f);

        // Type 3: window pixels 1, 2, 3 propose image(2 + their shift) = 10, 20, 50
        // with weights 4, 2, 2: the first smallest, the second, wins.
        image->set_value(2, 0, 0, 0.0f);
        const float shifts[3] = {-2, -1, 2}, weights[3] = {4, 2, 2};
        for (int k = 0; k < 3; ++k) {
            shift.set_value(1 + k, 0, 0, shifts[k]);
            shift.set_value(1 + k, 0, 2, weights[k]);
        }
        reconstruct_image(image.get(), &occ, &shift, 75.0f, 3, false);
        QCOMPARE(image->get_value(2, 0, 0), 20.0f);

        // Occlusion 2 is never rebuilt.
        image->set_value(2, 0, 0, 7.0f);
        occ.set_value(2, 0, 0, 2.0f);
        for (int type : {0, 1, 3})
            reconstruct_image(image.get(), &occ, &shift, 75.0f, type, false);
        QCOMPARE(image->get_value(2, 0, 0), 7.0f);
    }

    void weightedMean()
    {
        // Hole pixel 1 of a 5 × 1 row with 5 × 1 patches: the window is columns 0 … 3.
        PmmImage image = pmmRow({10, 0, 30, 40, 50}, 5);
        nTupleImage occ(5, 1, 1), shift(5, 1, 3);
        occ.set_value(1, 0, 0, 1.0f);
        const float w[4] = {9, 1, 4, 16};
        const float dx[4] = {-1, 1, 2, 3}; // proposals image(1 + dx): 10, 30, 40, 50
        for (int k = 0; k < 4; ++k) {
            shift.set_value(k, 0, 0, dx[k]);
            shift.set_value(k, 0, 2, w[k]);
        }
        float sorted[4] = {9, 1, 4, 16};
        QCOMPARE(get_adaptive_sigma(sorted, 4, 75.0f), 3.0f); // sorted 1 4 9 16, index 2
        // D = 2 · 3 · 3 = 18.
        const double colours[4] = {10, 30, 40, 50};
        double num = 0, den = 0;
        for (int k = 0; k < 4; ++k) {
            num += std::exp(-w[k] / 18.0) * colours[k];
            den += std::exp(-w[k] / 18.0);
        }
        PmmImage gx = pmmRow({1, 0, 3, 4, 5}, 5), gy = pmmRow({2, 0, 6, 8, 10}, 5);
        reconstruct_image_and_features(image.get(), &occ, gx.get(), gy.get(), &shift, 75.0f, 0, false);
        QVERIFY(std::fabs(image->get_value(1, 0, 0) - num / den) < 1e-4);
        QVERIFY(std::fabs(gx->get_value(1, 0, 0) - num / den / 10) < 1e-5);
        QVERIFY(std::fabs(gy->get_value(1, 0, 0) - num / den / 5) < 1e-5);

        // With initialisation only known window pixels (occlusion 0) take part; a
        // single one of weight 0 gives its proposal.
        for (int x : {2, 3})
            occ.set_value(x, 0, 0, 1.0f);
        shift.set_value(0, 0, 2, 0.0f);
        image->set_value(1, 0, 0, 0.0f);
        reconstruct_image(image.get(), &occ, &shift, 75.0f, 0, true);
        QCOMPARE(image->get_value(1, 0, 0), 10.0f);

        // Distances of the largest float: D overflows and the mean is plain.
        occ.set_all_image_values(0.0f);
        occ.set_value(1, 0, 0, 1.0f);
        PmmImage plain = pmmRow({10, 0, 30, 40, 50}, 5);
        for (int k = 0; k < 4; ++k)
            shift.set_value(k, 0, 2, kNoPatch);
        reconstruct_image(plain.get(), &occ, &shift, 75.0f, 0, false);
        QCOMPARE(plain->get_value(1, 0, 0), 32.5f);

        // Weights that give no usable mean leave the pixel as it was, not NaN.
        for (int k = 0; k < 4; ++k)
            shift.set_value(k, 0, 2, INFINITY);
        plain->set_value(1, 0, 0, 3.0f);
        reconstruct_image(plain.get(), &occ, &shift, 75.0f, 0, false);
        QCOMPARE(plain->get_value(1, 0, 0), 3.0f);
    }

    void bestColour()
    {
        nTupleImage image(2, 2, 2);
        float weights[3] = {-1, 5, 5};
        float colours[6] = {1, 2, 3, 11, 12, 13}; // plane after plane
        QCOMPARE(estimate_best_colour(&image, weights, 3, colours, 1, 1), 1);
        QCOMPARE(image.get_value(1, 1, 0), 2.0f);
        QCOMPARE(image.get_value(1, 1, 1), 12.0f);
        float none[2] = {-1, -1};
        estimate_best_colour(&image, none, 2, colours, 0, 0);
        QCOMPARE(image.get_value(0, 0, 0), 1.0f); // the first when none qualifies
    }
};

LV_TEST_CLASS(TstPatchMatching)
#include "tst_patchmatching.moc"
