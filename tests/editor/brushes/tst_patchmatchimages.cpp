// The planar float images of patch matching and the whole-image operations on
// them, checked on hand-worked small images.
#include "LvTest.h"
#include "PatchMatchImpl.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace PatchMatchImpl;

namespace {

using PmImage = std::unique_ptr<nTupleImage>;

// A 1-plane image from rows of values.
PmImage pmiRows(const std::vector<std::vector<float>> &rows, int planes = 1)
{
    // The width comes from the first row, so there must be at least one row and none may be
    // shorter than it. Plane c adds 10 * c: the value 2 becomes 2, 12 and 22 in three planes,
    // which tells the planes apart in the checks.
    const int h = int(rows.size()), w = int(rows[0].size());
    PmImage image(new nTupleImage(w, h, planes, 5, 5));
    for (int c = 0; c < planes; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->set_value(x, y, c, rows[y][x] + 10.0f * c);
    return image;
}

// Reads one row through the guarded accessor: a row or plane outside the image comes back as a row
// of -1 instead of reading past the buffer.
std::vector<float> pmiRow(nTupleImage *image, int y, int c = 0)
{
    std::vector<float> out;
    for (int x = 0; x < image->width; ++x)
        out.push_back(image->get_value(x, y, c));
    return out;
}

} // namespace

class TstPatchMatchImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAndGuards()
    {
        nTupleImage image(4, 3, 2, 5, 4);
        QCOMPARE(image.halfPatchWidth, 2);
        QCOMPARE(image.halfPatchHeight, 2);
        // The step from one plane to the next is width * height = 4 * 3 = 12 values: the planes
        // lie one after another, not interleaved.
        QCOMPARE(image.tupleStep, 12);
        image.set_value(3, 2, 1, 7.0f);
        // Column 3 of row 2 in plane 1 is index 3 + 8 + 12 = 23, the last of the 24 values.
        QCOMPARE(image.values[3 + 2 * 4 + 12], 7.0f);
        // Guarded: reads outside give −1, writes outside do nothing.
        QCOMPARE(image.get_value(4, 0, 0), -1.0f);
        // Each coordinate is checked by itself. An index test would not do: (4, 0) would land on
        // index 4, which is a real pixel of the next row.
        QCOMPARE(image.get_value(0, -1, 0), -1.0f);
        QCOMPARE(image.get_value(0, 0, 2), -1.0f);
        QVERIFY(!image.get_value_ptr(0, 3, 0));
        image.set_value(-1, 0, 0, 5.0f);
        QCOMPARE(image.max_value(), 7.0f);

        // The copy has a buffer of its own, so either image can be changed or destroyed without
        // touching the other.
        nTupleImage copy(&image);
        QCOMPARE(copy.get_value(3, 2, 1), 7.0f);
        QVERIFY(copy.values != image.values);

        float borrowed[6] = {1, 2, 3, 4, 5, 6};
        {
            // Given a buffer, the image works directly on it and leaves its release to the caller.
            // The array here is on the stack, so a destructor that freed it would crash. Pixel (2,
            // 1) is borrowed[2 + 1 * 3], the last element.
            nTupleImage wrap(3, 2, 1, 0, 0, borrowed);
            QCOMPARE(wrap.ownsValues, 0);
            wrap.set_value(2, 1, 0, 9.0f);
        }
        QCOMPARE(borrowed[5], 9.0f); // written through and not freed
    }

    void reductions_data()
    {
        QTest::addColumn<QVector<float>>("values");
        QTest::addColumn<QString>("what");
        QTest::addColumn<float>("expected");
        // Values are rounded one by one before they are added: 3 - 2 + 0 = 1, whereas rounding the
        // plain total 0.4 would give 0. The next row is -3 + 1 = -2 in the same way.
        QTest::newRow("sum rounds half up") << QVector<float>{2.5f, -2.5f, 0.4f} << "sum" << 1.0f;
        QTest::newRow("sum of -2.7") << QVector<float>{-2.7f, 1.49f} << "sum" << -2.0f;
        // The running maximum starts at 0 and the minimum at 100000, so an image entirely below 0
        // or entirely above 100000 reports the start value. Tests that expect a maximum of 0 must
        // therefore check the minimum too if negative values are possible.
        QTest::newRow("max starts at 0") << QVector<float>{-3, -3, -3} << "max" << 0.0f;
        QTest::newRow("max") << QVector<float>{-3, 4.5f, 2} << "max" << 4.5f;
        QTest::newRow("min starts at 100000") << QVector<float>{200000, 200000} << "min" << 100000.0f;
        QTest::newRow("min") << QVector<float>{200000, -1} << "min" << -1.0f;
        QTest::newRow("mean") << QVector<float>{1, 2, 6} << "mean" << 3.0f;
    }

    void reductions()
    {
        QFETCH(QVector<float>, values);
        QFETCH(QString, what);
        QFETCH(float, expected);
        nTupleImage image(values.size(), 1, 1);
        for (int i = 0; i < values.size(); ++i)
            image.set_value(i, 0, 0, values[i]);
        // Any name other than the first three falls through to the mean.
        const float got = what == "sum"   ? image.sum_nTupleImage()
                          : what == "max" ? image.max_value()
                          : what == "min" ? image.min_value()
                                          : image.mean_value();
        QCOMPARE(got, expected);
    }

    void pointwise()
    {
        PmImage image = pmiRows({{-2, 0, 0.5f}});
        image->add(1.0f); // -1, 1, 1.5
        image->multiply(-2.0f); // 2, -2, -3
        QCOMPARE(pmiRow(image.get(), 0), (std::vector<float>{2, -2, -3}));
        image->absolute_value();
        QCOMPARE(pmiRow(image.get(), 0), (std::vector<float>{2, 2, 3}));
        // Puts a negative value back after absolute_value(). It must binarise to 0, which a test
        // for merely non-zero values would get wrong.
        image->set_value(1, 0, 0, -0.5f);
        image->binarise();
        QCOMPARE(pmiRow(image.get(), 0), (std::vector<float>{1, 0, 1}));
    }

    void morphology()
    {
        // A 4 × 3 block of 1s inside a 7 × 6 image and a 2 × 2 block in the corner.
        PmImage image(new nTupleImage(7, 6, 1));
        for (int y = 1; y < 4; ++y)
            for (int x = 2; x < 6; ++x)
                image->set_value(x, y, 0, 1);
        for (int y = 4; y < 6; ++y)
            for (int x = 0; x < 2; ++x)
                image->set_value(x, y, 0, 1);
        // The element holds offsets, not weights: plane 0 the x offset and plane 1 the y offset of
        // each cell, here -1 … 1 in both.
        PmImage element(create_structuring_element("rectangle", 3, 3));
        PmImage eroded(imerode(image.get(), element.get()));
        QVERIFY(eroded);
        // The inner block keeps only its middle row's two inner pixels; the corner
        // block touches the border, so only its inner sides shrink: nothing stays
        // but the very corner (0, 5), whose outside neighbours are ignored.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool kept = (y == 2 && (x == 3 || x == 4)) || (x == 0 && y == 5);
                QCOMPARE(eroded->get_value(x, y, 0), kept ? 1.0f : 0.0f);
            }
        // Dilating the eroded image with the same element grows both shapes back: the two pixels
        // on row 2 become columns 2 … 5 of rows 1 … 3, and the corner pixel becomes the 2 × 2
        // block again.
        PmImage dilated(imdilate(eroded.get(), element.get()));
        QCOMPARE(pmiRow(dilated.get(), 1), (std::vector<float>{0, 0, 1, 1, 1, 1, 0}));
        QCOMPARE(pmiRow(dilated.get(), 4), (std::vector<float>{1, 1, 0, 0, 0, 0, 0}));

        // An image of 1 everywhere stays 1 (the border does not erode it).
        image->set_all_image_values(1);
        PmImage full(imerode(image.get(), element.get()));
        QCOMPARE(full->min_value(), 1.0f);

        PmImage four(create_structuring_element("rectangle", 4, 4));
        // An even size has no middle cell, so the offsets run from -2 to 1, with the extra cell on
        // the negative side.
        QCOMPARE(four->get_value(0, 0, 0), -2.0f);
        QCOMPARE(four->get_value(3, 3, 1), 1.0f);
        // An unknown shape gives null, while a size of 0 gives a real image of width 0. Callers
        // have to tell the two apart: eroding with the empty element below leaves the image as it
        // was.
        QVERIFY(!create_structuring_element("disk", 3, 3));
        PmImage none(create_structuring_element("rectangle", 0, 3));
        QVERIFY(none && none->width == 0);
        PmImage unchanged(imerode(image.get(), none.get()));
        QCOMPARE(unchanged->min_value(), 1.0f);
    }

    void kernels()
    {
        PmImage g(create_convolution_kernel("gaussian", 3, 3, 1.5f));
        // The weights are exp(-d² / (2 * 1.5²)) = exp(-d² / 4.5) and aren't scaled to a sum of 1;
        // the centre stays at 1. The normalised convolution divides by the weights it used, so it
        // doesn't need a scaled kernel.
        QCOMPARE(g->get_value(1, 1, 0), 1.0f);
        for (const auto &p : {QPoint(0, 1), QPoint(2, 1), QPoint(1, 0), QPoint(1, 2)})
            QVERIFY(std::fabs(g->get_value(p.x(), p.y(), 0) - std::exp(-1.0 / 4.5)) < 1e-6);
        // Diagonal neighbours are at d² = 1 + 1 = 2, about 0.641, against about 0.801 for the
        // direct ones.
        for (const auto &p : {QPoint(0, 0), QPoint(2, 2), QPoint(0, 2), QPoint(2, 0)})
            QVERIFY(std::fabs(g->get_value(p.x(), p.y(), 0) - std::exp(-2.0 / 4.5)) < 1e-6);
        PmImage even(create_convolution_kernel("gaussian", 4, 1, 1.0f));
        // Offsets −2 … 1 at columns 0 … 3; offset 2 falls outside.
        QVERIFY(std::fabs(even->get_value(0, 0, 0) - std::exp(-2.0)) < 1e-6);
        // With a deviation of 1 the weight is exp(-d² / 2): column 0 at offset -2 gives exp(-2),
        // column 3 at offset 1 gives exp(-0.5).
        QVERIFY(std::fabs(even->get_value(3, 0, 0) - std::exp(-0.5)) < 1e-6);
        PmImage avg(create_convolution_kernel("average", 2, 3, 0));
        // An average kernel is all ones, 2 * 3 = 6 in total.
        QCOMPARE(avg->sum_nTupleImage(), 6.0f);
        // An unknown kernel name gives an image of zeros, unlike create_structuring_element(),
        // which returns null for an unknown shape.
        PmImage other(create_convolution_kernel("box", 2, 2, 0));
        QCOMPARE(other->max_value(), 0.0f);
        PmImage empty(create_convolution_kernel("gaussian", -1, 3, 1.5f));
        QVERIFY(empty && empty->width == 0);
    }

    void maskedConvolution()
    {
        PmImage image = pmiRows({{1, 2, 3}, {4, 5, 6}});
        PmImage avg(create_convolution_kernel("average", 3, 3, 0));
        PmImage plain(normalised_convolution_masked(image.get(), avg.get(), nullptr));
        // Normalised at the border: (0,0) averages 1, 2, 4, 5.
        QCOMPARE(plain->get_value(0, 0, 0), 3.0f);
        // The window around (1, 1) covers all six pixels: 21 / 6 = 3.5.
        QCOMPARE(plain->get_value(1, 1, 0), 3.5f);

        // Pixels with any non-zero occlusion are left out, not just those at 1. With 1 and 2 on
        // the first two pixels, the window of (0, 0) keeps 4 and 5, so 9 / 2 = 4.5.
        PmImage occ(new nTupleImage(3, 2, 1));
        occ->set_value(0, 0, 0, 1);
        occ->set_value(1, 0, 0, 2);
        PmImage masked(normalised_convolution_masked(image.get(), avg.get(), occ.get()));
        QCOMPARE(masked->get_value(0, 0, 0), 4.5f); // only 4 and 5 count
        // With everything occluded the weights add up to 0. The result must then be 0 and not 0 /
        // 0.
        occ->set_all_image_values(1);
        PmImage none(normalised_convolution_masked(image.get(), avg.get(), occ.get()));
        QCOMPARE(none->max_value(), 0.0f);
        QCOMPARE(none->min_value(), 0.0f);
    }

    // A 7 x 7 average of three planes on a size that leaves pixels past the last
    // full vector group, with an occlusion narrower than the image (nothing beyond
    // it counts): every value the same bits as one pixel at a time, each summing its
    // sources column by column.
    void maskedConvolutionIsThePixelForm()
    {
        const int w = 43, h = 17;
        PmImage image(new nTupleImage(w, h, 3, 5, 5));
        // Multiples of 0.0137 mostly have no exact float form, so a sum taken in another order
        // would tend to differ in its last bits.
        for (long long i = 0; i < image->valueCount(); ++i)
            image->values[i] = float((i * 7919) % 1009) * 0.0137f;
        // Nine columns narrower than the image: from x = 37 on, a window of radius 3 has no source
        // left (37 - 3 = 34 is already outside), which also covers the empty case.
        PmImage occ(new nTupleImage(w - 9, h, 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w - 9; ++x)
                occ->set_value(x, y, 0, (x * 5 + y * 3) % 11 < 3 ? 1.0f : 0.0f);
        PmImage avg(create_convolution_kernel("average", 7, 7, 0));
        PmImage out(normalised_convolution_masked(image.get(), avg.get(), occ.get()));
        QVERIFY(out);
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // W adds up the weights and S the weighted values. Float addition isn't
                    // associative, so the x loop has to stay outside the y loop to match the
                    // convolution's order of summing.
                    float W = 0.0f, S = 0.0f;
                    for (int sx = x - 3; sx <= x + 3; ++sx)
                        for (int sy = y - 3; sy <= y + 3; ++sy)
                            if (sx >= 0 && sy >= 0 && sx < w - 9 && sy < h && occ->get_value(sx, sy, 0) == 0.0f) {
                                W += 1.0f;
                                S += 1.0f * image->get_value(sx, sy, c);
                            }
                    const float expected = W != 0.0f ? S / W : 0.0f;
                    const float got = out->get_value(x, y, c);
                    // Compares the bits, because QCOMPARE on floats accepts small relative
                    // differences and would hide a changed order of additions.
                    QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0,
                             qPrintable(QStringLiteral("(%1, %2, %3)").arg(x).arg(y).arg(c)));
                }
            }
        }
    }

    void resampling()
    {
        PmImage five = pmiRows({{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12, 13, 14}}, 2);
        PmImage sub(sub_sample_image(five.get(), 2.0f));
        // Sizes round up: 5 / 2 becomes 3 and 3 / 2 becomes 2, so the last odd row and column are
        // kept.
        QCOMPARE(sub->width, 3);
        QCOMPARE(sub->height, 2);
        QCOMPARE(sub->patchWidth, 5);
        QCOMPARE(pmiRow(sub.get(), 0), (std::vector<float>{0, 2, 4}));
        // Pixels are picked, not averaged: row 1 comes from source row 2, columns 0, 2 and 4. The
        // patch size is carried over from the source.
        QCOMPARE(pmiRow(sub.get(), 1), (std::vector<float>{10, 12, 14}));
        QCOMPARE(pmiRow(sub.get(), 1, 1), (std::vector<float>{20, 22, 24}));

        PmImage three = pmiRows({{0, 1, 2}, {3, 4, 5}});
        PmImage up(up_sample_image(three.get(), 2.0f, nullptr));
        QCOMPARE(up->width, 6);
        QCOMPARE(up->height, 4);
        // Output pixel x takes source pixel x / 2, rounded down, and rows do the same: row 3
        // repeats source row 1.
        QCOMPARE(pmiRow(up.get(), 3), (std::vector<float>{3, 3, 4, 4, 5, 5}));
        // A reference image sets the result's size. Its width of 5 drops the last column of the 6
        // that doubling gives, undoing the rounding up of an earlier halving.
        nTupleImage reference(5, 1, 1);
        PmImage cut(up_sample_image(three.get(), 2.0f, &reference));
        QCOMPARE(pmiRow(cut.get(), 0), (std::vector<float>{0, 0, 1, 1, 2}));

        PmImage row = pmiRows({{7, 8, 9}});
        PmImage doubled(up_sample_image_2(row.get(), nullptr));
        // This variant is shifted by one pixel against up_sample_image(): the expected columns
        // follow (x - 1) / 2 truncated towards 0, so x = 0 … 5 read sources 0, 0, 0, 1, 1, 2. The
        // first pixel appears three times and the last once.
        QCOMPARE(pmiRow(doubled.get(), 0), (std::vector<float>{7, 7, 7, 8, 8, 9}));
        QCOMPARE(pmiRow(doubled.get(), 1), (std::vector<float>{7, 7, 7, 8, 8, 9}));
    }

    void greyAndGradients()
    {
        PmImage rgb = pmiRows({{1, 2}}, 3); // planes p, p + 10, p + 20
        PmImage grey(rgb_to_grey(rgb.get()));
        QCOMPARE(grey->tupleSize, 1);
        // The second pixel is 2, 12, 22. Plane 0 has the weight 0.2126 and plane 2 has 0.0722, so
        // the sum is 0.4252 + 8.5824 + 1.5884 = 10.596; swapping the planes would change it.
        QVERIFY(std::fabs(grey->get_value(1, 0, 0) - float(0.0722 * 22 + 0.7152 * 12 + 0.2126 * 2)) < 1e-5);
        PmImage lab(lab_to_grey(rgb.get()));
        // lab_to_grey() gives the same value as rgb_to_grey() for the same planes.
        QCOMPARE(lab->get_value(0, 0, 0), grey->get_value(0, 0, 0));
        PmImage one = pmiRows({{1}});
        // The weighting needs three planes, so a 1-plane image gives null.
        QVERIFY(!rgb_to_grey(one.get()));

        PmImage row = pmiRows({{0, 2, 6}});
        PmImage gx(image_gradient_x(row.get()));
        // The ends use one-sided differences, 2 - 0 and 6 - 2. The middle takes half the
        // difference of its neighbours, (6 - 0) / 2 = 3.
        QCOMPARE(pmiRow(gx.get(), 0), (std::vector<float>{2, 3, 4}));
        PmImage falling = pmiRows({{6, 2, 0}});
        PmImage signedGx(image_gradient_x(falling.get()));
        // A single plane keeps the sign of its slope: (0 - 6) / 2 = -3 in the middle. With three
        // planes the result is a norm and has no sign.
        QCOMPARE(pmiRow(signedGx.get(), 0), (std::vector<float>{-4, -3, -2}));
        // A 1-row image has no y difference: 0, not 0 / 0.
        PmImage gy(image_gradient_y(row.get()));
        QCOMPARE(pmiRow(gy.get(), 0), (std::vector<float>{0, 0, 0}));

        // Three planes: the norm of the per-plane differences. Planes 0, 1, 2
        // along x: 0 3 / 0 4 / 0 0 → 3, 4, 0 → 5 at both pixels.
        PmImage lab3(new nTupleImage(2, 2, 3));
        for (int y = 0; y < 2; ++y) {
            lab3->set_value(1, y, 0, 3);
            lab3->set_value(1, y, 1, 4);
        }
        PmImage norm(image_gradient_x(lab3.get()));
        QCOMPARE(pmiRow(norm.get(), 1), (std::vector<float>{5, 5}));
        PmImage normY(image_gradient_y(lab3.get()));
        // Both rows are the same, so there is no difference along y. A norm can't be negative,
        // which makes the maximum alone enough here.
        QCOMPARE(normY->max_value(), 0.0f);
    }

    // With an occlusion the hole is never read: its pixels get 0, and an occluded
    // neighbour of a known pixel reads as that pixel, over the same distance (one
    // between two occluded pixels gets 0); whatever the hole holds, the gradients stay.
    void gradientsAroundAHole()
    {
        PmImage holes = pmiRows({{0, 0, 1, 1, 0, 0, 1, 0, 1}});
        // The same gradients are expected for three different hole contents, so a value leaking
        // out of the hole would change at least one of the runs.
        for (float inHole : {0.0f, 500.0f, -80.0f}) {
            PmImage row = pmiRows({{1, 4, inHole, inHole, 10, 16, inHole, 30, inHole}});
            PmImage gx(image_gradient_x(row.get(), holes.get()));
            // Pixel 1 has a hole on its right, which reads as its own 4: (4 - 1) / 2 = 1.5. The
            // divisor stays 2 although one side is missing. Pixel 4 does the same on its left, (16
            // - 10) / 2 = 3, and pixel 7, between two occluded ones, gets 0.
            QCOMPARE(pmiRow(gx.get(), 0), (std::vector<float>{3, 1.5f, 0, 0, 3, 3, 0, 0, 0}));
        }
        PmImage column = pmiRows({{2}, {5}, {-300}, {7}, {9}});
        PmImage hole = pmiRows({{0}, {0}, {1}, {0}, {0}});
        PmImage gy(image_gradient_y(column.get(), hole.get()));
        std::vector<float> down;
        for (int y = 0; y < 5; ++y)
            down.push_back(gy->get_value(0, y, 0));
        // The same rule down a column: (5 - 2) / 2 = 1.5 above the hole, (9 - 7) / 2 = 1 below it,
        // and one-sided differences 3 and 2 at the ends.
        QCOMPARE(down, (std::vector<float>{3, 1.5f, 0, 1, 2}));
        // An occlusion of another size cannot say which pixels are known.
        PmImage wide = pmiRows({{0, 0, 0, 0}});
        QVERIFY(!image_gradient_x(column.get(), wide.get()));
    }

    void residual()
    {
        PmImage a = pmiRows({{1, 2}, {3, 4}});
        PmImage b = pmiRows({{2, 0}, {3, 10}});
        PmImage mask = pmiRows({{1, 1}, {0, 1}});
        // |1−2| + |2−0| + |4−10| over 3 pixels.
        QCOMPARE(calculate_residual(a.get(), b.get(), mask.get()), 3.0f);
        // An empty mask has no pixels to divide by and gives 0.
        mask->set_all_image_values(0);
        QCOMPARE(calculate_residual(a.get(), b.get(), mask.get()), 0.0f);
    }

    void utilities()
    {
        seed_random_numbers(5);
        const float f1 = rand_float_range(2.0f, 4.0f);
        const int i1 = rand_int_range(10, 12);
        // Both functions draw from the same seeded stream, so after seeding again the calls must
        // come in the same order to repeat their values.
        seed_random_numbers(5);
        QCOMPARE(rand_float_range(2.0f, 4.0f), f1);
        QCOMPARE(rand_int_range(10, 12), i1);
        // The float range leaves out its upper end; the integer range includes both ends.
        QVERIFY(f1 >= 2.0f && f1 < 4.0f);
        QVERIFY(i1 >= 10 && i1 <= 12);
        QCOMPARE(rand_float_range(3.0f, 3.0f), 3.0f);
        QCOMPARE(rand_int_range(7, 7), 7);
        // A reversed range isn't swapped: the first bound comes back.
        QCOMPARE(rand_int_range(9, 2), 9);
        // The value is the time of day: 24 * 60 * 60 * 1000 = 86400000 milliseconds is the limit
        // it stays below.
        QVERIFY(getMilliSecs() >= 0 && getMilliSecs() < 86400000L);

        nTupleImage image(6, 5, 1, 5, 5);
        QVERIFY(check_in_boundaries(&image, 5, 4));
        QVERIFY(!check_in_boundaries(&image, 6, 0));
        // The inner area is where a whole 5 × 5 patch fits, 2 pixels from each border. In a 6 × 5
        // image that leaves x = 2 … 3 and just y = 2.
        QVERIFY(check_in_inner_boundaries(&image, 2, 2));
        QVERIFY(check_in_inner_boundaries(&image, 3, 2));
        QVERIFY(!check_in_inner_boundaries(&image, 4, 2));
        QVERIFY(!check_in_inner_boundaries(&image, 2, 3));

        QCOMPARE(round_value(2.5f), 3.0f);
        // Halves round upwards, as floor(v + 0.5) does: -2.5 gives -2, where std::round() would
        // give -3. The sum in reductions() relies on the same rounding.
        QCOMPARE(round_value(-2.5f), -2.0f);
        QCOMPARE(round_value(-2.7f), -3.0f);
        QCOMPARE(round_value(2.49f), 2.0f);

        nTupleImage two(2, 2, 2), target(3, 3, 2), other(3, 3, 1);
        two.set_value(1, 1, 0, 4);
        two.set_value(1, 1, 1, 5);
        // Copies all planes of pixel (1, 1) to (2, 0); the images may differ in size. If their
        // plane counts differ, as with other, nothing is copied, not even the first plane.
        copy_pixel_values_nTuple_image(&two, &target, 1, 1, 2, 0);
        QCOMPARE(target.get_value(2, 0, 1), 5.0f);
        copy_pixel_values_nTuple_image(&two, &other, 1, 1, 2, 0);
        QCOMPARE(other.get_value(2, 0, 0), 0.0f);
    }

    void nullImages()
    {
        // More than INT_MAX values: a null image, and every operation on it gives null.
        nTupleImage huge(50000, 50000, 1);
        // 50000 * 50000 is 2.5 billion values, above INT_MAX (2147483647). The constructor then
        // leaves an image of width 0 without a buffer, so callers have to test isNull() before
        // using values.
        QCOMPARE(huge.width, 0);
        QVERIFY(!huge.values);
        nTupleImage planes(30000, 30000, 3);
        // The planes count towards the limit: one plane of 30000 × 30000 has 900 million values
        // and would fit, three have 2.7 billion.
        QVERIFY(planes.isNull());
        PmImage element(create_structuring_element("rectangle", 3, 3));
        PmImage kernel(create_convolution_kernel("average", 3, 3, 0));
        QVERIFY(!copy_image_nTuple(&huge));
        QVERIFY(!imerode(&huge, element.get()));
        QVERIFY(!imdilate(nullptr, element.get()));
        QVERIFY(!normalised_convolution_masked(&huge, kernel.get(), nullptr));
        QVERIFY(!sub_sample_image(&huge, 2));
        QVERIFY(!up_sample_image(&huge, 2, nullptr));
        QVERIFY(!image_gradient_x(&huge));
        // Functions that return a number have no null to give back, so they answer 0 for a null
        // image.
        QCOMPARE(calculate_residual(&huge, &huge, &huge), 0.0f);
        QCOMPARE(huge.sum_nTupleImage(), 0.0f);
        // A result too large to allocate comes back null too.
        nTupleImage small(2, 2, 1);
        // 2 * 40000 = 80000 on each side makes 6.4 billion values, over the limit although the
        // source is tiny. A factor of 0 below is refused as well, since no size can be derived
        // from it.
        QVERIFY(!up_sample_image(&small, 40000.0f, nullptr));
        QVERIFY(!sub_sample_image(&small, 0.0f));
    }
};

LV_TEST_CLASS(TstPatchMatchImages)
#include "tst_patchmatchimages.moc"
