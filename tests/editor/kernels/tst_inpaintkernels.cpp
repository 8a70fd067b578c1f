#include "LvTest.h"

#include "FilterKernelRegistry.h"
#include "InpaintPatchRun.h"
#include "KernelInpaintPatch.h"
#include "KernelRandom.h"
#include "sheet/SheetPhoto.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using InpaintPatchRun::Planes;

namespace {

constexpr float kInpaintNoDistance = 3.4028235e38f;

// "Inpaint" over the rows of a w × h request, as the exemplar worker runs it.
void inpaintRows(int w, int h, const QVariantMap &keys, int threads = 3)
{
    FilterWorkerController controller(threads);
    const QImage request(w, h, QImage::Format_Alpha8);
    KernelHarness::run(controller, QStringLiteral("Inpaint"), KernelHarness::Bands::Rows, request, keys);
}

struct InpaintMaps
{
    int w, h;
    std::vector<uchar> source, mark, range;
    InpaintMaps(int width, int height)
        : w(width), h(height), source(size_t(w) * h, 7), mark(size_t(w) * h, 0), range(size_t(w) * h, 1)
    {
    }
    uchar at(int x, int y) const { return source[size_t(y) * w + x]; }
    QVariantMap drawSource(int r, const QRect &clip, bool withRange = false)
    {
        QVariantMap keys{{"func", "drawsource"}, {"source", InpaintPatchRun::pointer(source.data())}, {"mark", InpaintPatchRun::pointer(mark.data())},
                         {"clipRect", clip}, {"winsize", r}};
        if (withRange)
            keys.insert("maskRange", InpaintPatchRun::pointer(range.data()));
        return keys;
    }
};

void inpaintStep(const QVariantMap &keys, int num, int threads = 3, const QImage &image = QImage())
{
    FilterWorkerController controller(threads);
    InpaintPatchRun::step(controller, keys, num, image);
}

bool inpaintAllFinite(const Planes &p)
{
    for (float v : p.data) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// A Lab image of three planes from a function of the pixel.
template <typename F>
Planes inpaintImage(const QSize &size, F value)
{
    Planes p(size, 3);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                p.at(c, x, y) = value(c, x, y);
        }
    }
    return p;
}

// A shift map whose every pixel holds (dx, dy, distance).
Planes inpaintShift(const QSize &size, float dx, float dy, float distance)
{
    Planes s(size, 3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            s.at(0, x, y) = dx;
            s.at(1, x, y) = dy;
            s.at(2, x, y) = distance;
        }
    }
    return s;
}

bool inpaintPointsIntoValidArea(const Planes &shift, const QSize &patch)
{
    const int w = shift.size.width(), h = shift.size.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x + int(shift.at(0, x, y)), cy = y + int(shift.at(1, x, y));
            if (cx < patch.width() / 2 || cx >= w - patch.width() / 2 || cy < patch.height() / 2
                || cy >= h - patch.height() / 2)
                return false;
        }
    }
    return true;
}

// The masked convolution one pixel at a time: the sources inside the plane and not
// occluded, column by column and within a column row by row, each weighted by its
// kernel entry, divided by the sum of the weights taken (0 where none is).
Planes convolutionByPixel(const Planes &src, const Planes &kernel, const Planes *occ)
{
    const int w = src.size.width(), h = src.size.height();
    const int kw = kernel.size.width(), kh = kernel.size.height();
    Planes out(src.size, src.count);
    for (int c = 0; c < src.count; ++c) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float W = 0.0f, S = 0.0f;
                for (int i = 0; i < kw; ++i) {
                    for (int j = 0; j < kh; ++j) {
                        const int sx = x + i - kw / 2, sy = y + j - kh / 2;
                        if (sx < 0 || sx >= w || sy < 0 || sy >= h || (occ && occ->at(0, sx, sy) != 0.0f))
                            continue;
                        W += kernel.at(0, i, j);
                        S += kernel.at(0, i, j) * src.at(c, sx, sy);
                    }
                }
                out.at(c, x, y) = W != 0.0f ? S / W : 0.0f;
            }
        }
    }
    return out;
}

} // namespace

class TstInpaintKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every value the same bits as the one-pixel form, on sizes that leave pixels past
    // the last full group and rows past the last full block of rows, with and without
    // an occlusion (scattered over the whole plane, one hole with known groups
    // around it, a -0 that counts and a lone occluded pixel, or zeros only, over an
    // image with a patch of -0 values), with uneven and with unit weights, on one
    // thread and several.
    void convolutionMaskedIsThePixelForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("kernelSize");
        QTest::addColumn<int>("planes");
        QTest::addColumn<QString>("occlusion");
        QTest::addColumn<bool>("unitWeights");
        QTest::newRow("61 x 13, 7 x 7, 3 planes, hole") << QSize(61, 13) << QSize(7, 7) << 3 << "scattered" << false;
        QTest::newRow("61 x 13, 7 x 7, 3 planes") << QSize(61, 13) << QSize(7, 7) << 3 << "" << false;
        QTest::newRow("37 x 9, 3 x 3, 1 plane, hole") << QSize(37, 9) << QSize(3, 3) << 1 << "scattered" << false;
        QTest::newRow("45 x 7, 4 x 2, 2 planes, hole") << QSize(45, 7) << QSize(4, 2) << 2 << "scattered" << false;
        QTest::newRow("5 x 11, kernel wider than the row") << QSize(5, 11) << QSize(9, 3) << 3 << "" << false;
        QTest::newRow("83 x 17, 7 x 7, 3 planes, one hole") << QSize(83, 17) << QSize(7, 7) << 3 << "one hole" << false;
        QTest::newRow("71 x 11, 3 x 3, 1 plane, one hole") << QSize(71, 11) << QSize(3, 3) << 1 << "one hole" << false;
        QTest::newRow("83 x 17, 7 x 7 of ones, 3 planes") << QSize(83, 17) << QSize(7, 7) << 3 << "" << true;
        QTest::newRow("83 x 17, 7 x 7 of ones, 3 planes, one hole")
            << QSize(83, 17) << QSize(7, 7) << 3 << "one hole" << true;
        QTest::newRow("59 x 9, 5 x 3 of ones, 2 planes, hole") << QSize(59, 9) << QSize(5, 3) << 2 << "scattered" << true;
        QTest::newRow("67 x 19, 5 x 5, 2 planes, one hole") << QSize(67, 19) << QSize(5, 5) << 2 << "one hole" << false;
        QTest::newRow("53 x 41, 7 x 7, 3 planes, one hole") << QSize(53, 41) << QSize(7, 7) << 3 << "one hole" << false;
        QTest::newRow("53 x 41, 3 x 3 of ones, 1 plane") << QSize(53, 41) << QSize(3, 3) << 1 << "" << true;
        QTest::newRow("53 x 41, 3 x 3, 3 planes") << QSize(53, 41) << QSize(3, 3) << 3 << "" << false;
        QTest::newRow("45 x 23, 3 x 3, 1 plane") << QSize(45, 23) << QSize(3, 3) << 1 << "" << false;
        // Tall enough for runs of a dozen rows with every source counting, above and
        // below the hole, on one thread and in the bands of three; widths that end
        // within a group of eight, and one run only just eight pixels wide.
        QTest::newRow("83 x 61, 7 x 7 of ones, 3 planes, one hole")
            << QSize(83, 61) << QSize(7, 7) << 3 << "one hole" << true;
        QTest::newRow("79 x 47, 5 x 7 of ones, 3 planes, one hole")
            << QSize(79, 47) << QSize(5, 7) << 3 << "one hole" << true;
        QTest::newRow("83 x 61, 7 x 7 of ones, 3 planes, occlusion of zeros")
            << QSize(83, 61) << QSize(7, 7) << 3 << "zeros" << true;
        QTest::newRow("67 x 43, 6 x 7 of ones, 3 planes, occlusion of zeros")
            << QSize(67, 43) << QSize(6, 7) << 3 << "zeros" << true;
        QTest::newRow("14 x 37, 7 x 7 of ones, 3 planes, occlusion of zeros")
            << QSize(14, 37) << QSize(7, 7) << 3 << "zeros" << true;
    }
    void convolutionMaskedIsThePixelForm()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, kernelSize);
        QFETCH(int, planes);
        QFETCH(QString, occlusion);
        QFETCH(bool, unitWeights);
        // Values whose sums round at every step, and uneven weights.
        const Planes src = [&] {
            Planes p(size, planes);
            for (size_t i = 0; i < p.data.size(); ++i)
                p.data[i] = float((i * 7919) % 1009) * 0.0137f - 3.1f;
            // Sums of -0 alone, which are +0 as the additions from 0 give them.
            if (occlusion == "zeros") {
                for (int y = 20; y < qMin(size.height(), 29); ++y)
                    for (int x = 0; x < qMin(size.width(), 9); ++x)
                        p.at(0, x, y) = -0.0f;
            }
            return p;
        }();
        Planes kernel(kernelSize, 1);
        for (size_t i = 0; i < kernel.data.size(); ++i)
            kernel.data[i] = unitWeights ? 1.0f : 0.3f + float((i * 31) % 7) * 0.11f;
        Planes occ(size, 1);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool scattered = (x * 5 + y * 3) % 11 < 3 || (x > 20 && x < 29);
                const bool hole = x >= 30 && x < 37 && y >= 5 && y < 9;
                occ.at(0, x, y) = (occlusion == "scattered" ? scattered : occlusion == "one hole" && hole) ? 1.0f : 0.0f;
            }
        }
        if (occlusion == "one hole") {
            occ.at(0, 60, 2) = -0.0f;
            // A lone occluded pixel far below the hole, where the image is that high.
            if (size.height() > 30)
                occ.at(0, 20, 30) = 1.0f;
        }
        const bool occluded = !occlusion.isEmpty();
        const Planes expected = convolutionByPixel(src, kernel, occluded ? &occ : nullptr);
        for (int threads : {1, 3, 8}) {
            Planes in = src, out(size, planes, -7.0f);
            QVariantMap keys{{"func", "convolutionMasked"}, {"srcSize", size}, {"kernelSize", kernelSize},
                             {"tupleSize", planes}, {"src", InpaintPatchRun::pointer(in.p())},
                             {"dst", InpaintPatchRun::pointer(out.p())}, {"kernel", InpaintPatchRun::pointer(kernel.p())}};
            if (occluded)
                keys.insert("occ", InpaintPatchRun::pointer(occ.p()));
            inpaintStep(keys, size.height(), threads);
            QVERIFY2(std::memcmp(out.data.data(), expected.data.data(), out.data.size() * sizeof(float)) == 0,
                     qPrintable(QString::number(threads) + " threads"));
        }
    }

    void drawSourceKeepsCentresAwayFromEdgesAndMarks()
    {
        const int w = 100, h = 80;
        const QRect whole(-5, -5, w + 10, h + 10); // reaching past the image
        {
            InpaintMaps maps(w, h);
            inpaintRows(w, h, maps.drawSource(3, whole));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool nearEdge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
                    QCOMPARE(int(maps.at(x, y)), nearEdge ? 0 : 1);
                }
            }
        }
        {
            InpaintMaps maps(w, h);
            maps.mark[size_t(50) * w + 50] = 1;
            inpaintRows(w, h, maps.drawSource(3, whole));
            for (int y = 40; y < 60; ++y) {
                for (int x = 40; x < 60; ++x) {
                    const bool near = x >= 47 && x <= 53 && y >= 47 && y <= 53;
                    QCOMPARE(int(maps.at(x, y)), near ? 0 : 1);
                }
            }
        }
        {
            // A rectangle of the whole image still leaves out its last column and row.
            InpaintMaps maps(w, h);
            inpaintRows(w, h, maps.drawSource(0, QRect(QPoint(0, 0), QPoint(w - 1, h - 1))));
            QCOMPARE(int(maps.at(w - 2, h - 2)), 1);
            QCOMPARE(int(maps.at(0, 0)), 1);
            for (int x = 0; x < w; ++x)
                QCOMPARE(int(maps.at(x, h - 1)), 0);
            for (int y = 0; y < h; ++y)
                QCOMPARE(int(maps.at(w - 1, y)), 0);
        }
        {
            InpaintMaps maps(w, h);
            maps.range[size_t(20) * w + 30] = 0;
            inpaintRows(w, h, maps.drawSource(3, whole, true), 1);
            QCOMPARE(int(maps.at(30, 20)), 0);
            QCOMPARE(int(maps.at(31, 20)), 1);
            QCOMPARE(int(maps.at(30, 21)), 1);
        }
        {
            // A rectangle inside the image bounds the centres too.
            InpaintMaps maps(w, h);
            inpaintRows(w, h, maps.drawSource(1, QRect(QPoint(10, 20), QPoint(30, 40))));
            QCOMPARE(int(maps.at(10, 20)), 1);
            QCOMPARE(int(maps.at(29, 39)), 1);
            QCOMPARE(int(maps.at(9, 20)), 0);
            QCOMPARE(int(maps.at(10, 19)), 0);
            QCOMPARE(int(maps.at(30, 30)), 0);
        }
    }

    void scaleMaskOrsBlocks()
    {
        std::vector<uchar> mask(25, 0), scaled(9, 9);
        mask[4 * 5 + 4] = 200;
        inpaintRows(3, 3, {{"func", "scalemask"}, {"orgSize", QSize(5, 5)}, {"scale", 2},
                           {"mask", InpaintPatchRun::pointer(mask.data())}, {"scaledMask", InpaintPatchRun::pointer(scaled.data())}});
        QCOMPARE(scaled, (std::vector<uchar>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
        mask.assign(25, 0);
        mask[1 * 5 + 2] = 1; // block (1, 0)
        inpaintRows(3, 3, {{"func", "scalemask"}, {"orgSize", QSize(5, 5)}, {"scale", 2},
                           {"mask", InpaintPatchRun::pointer(mask.data())}, {"scaledMask", InpaintPatchRun::pointer(scaled.data())}});
        QCOMPARE(scaled, (std::vector<uchar>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    }

    void unknownStepsWriteNothing()
    {
        InpaintMaps maps(20, 20);
        maps.mark[5] = 1;
        QVariantMap keys = maps.drawSource(1, QRect(0, 0, 20, 20));
        keys.insert("func", "DrawSource");
        inpaintRows(20, 20, keys);
        QCOMPARE(maps.source, std::vector<uchar>(400, 7));

        // "InpaintPatch" compares its step names with case.
        Planes lab(QSize(4, 3), 3, 5.0f), occ(QSize(4, 3), 1, 0.5f), shift(QSize(4, 3), 3, 9.0f);
        const Planes labBefore = lab, occBefore = occ, shiftBefore = shift;
        QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xffffffffu);
        for (const char *func : {"RGB2LAB", "Dilate", "reconstructimage", "iteration", ""}) {
            inpaintStep({{"func", func}, {"dst", InpaintPatchRun::pointer(lab.p())}, {"src", InpaintPatchRun::pointer(lab.p())},
                         {"srcSize", QSize(4, 3)}, {"dstSize", QSize(4, 3)}, {"patchSize", QSize(3, 3)},
                         {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"occ", InpaintPatchRun::pointer(occ.p())}, {"tupleSize", 3},
                         {"factor", 2.0f}},
                        3, 3, image);
        }
        QCOMPARE(lab.data, labBefore.data);
        QCOMPARE(occ.data, occBefore.data);
        QCOMPARE(shift.data, shiftBefore.data);
    }

    void imageSteps()
    {
        // upsample: every value duplicated into a 2 × 2 block and doubled.
        {
            Planes src(QSize(2, 2), 1), dst(QSize(4, 4), 1);
            src.data = {1, 2, 3, 4};
            inpaintStep({{"func", "upsample"}, {"srcSize", src.size}, {"dstSize", dst.size}, {"tupleSize", 1},
                         {"factor", 2.0f}, {"src", InpaintPatchRun::pointer(src.p())}, {"dst", InpaintPatchRun::pointer(dst.p())}},
                        4);
            QCOMPARE(dst.data, (std::vector<float>{2, 2, 4, 4, 2, 2, 4, 4, 6, 6, 8, 8, 6, 6, 8, 8}));
        }
        // subsample: columns and rows 0, 2, 4.
        {
            Planes src(QSize(5, 5), 1), dst(QSize(3, 3), 1);
            for (int i = 0; i < 25; ++i)
                src.data[size_t(i)] = float(i);
            inpaintStep({{"func", "subsample"}, {"srcSize", src.size}, {"dstSize", dst.size}, {"tupleSize", 1},
                         {"factor", 2.0f}, {"src", InpaintPatchRun::pointer(src.p())}, {"dst", InpaintPatchRun::pointer(dst.p())}},
                        3);
            QCOMPARE(dst.data, (std::vector<float>{0, 2, 4, 10, 12, 14, 20, 22, 24}));
        }
        // gradients: 0 on a constant image, 1 on a ramp of slope 1 also at the edges.
        {
            const QSize size(6, 4);
            Planes flat = inpaintImage(size, [](int c, int, int) { return float(10 * c + 3); });
            Planes ramp = inpaintImage(size, [](int c, int x, int y) { return c == 0 ? float(x) : float(y % 2); });
            Planes rampY = inpaintImage(size, [](int c, int x, int y) { return c == 0 ? float(y) : float(x % 2); });
            for (auto &c : std::vector<std::tuple<const char *, const char *, Planes *, float>>{
                     {"gradientX", "gradX", &flat, 0.0f}, {"gradientY", "gradY", &flat, 0.0f},
                     {"gradientX", "gradX", &ramp, 1.0f}, {"gradientY", "gradY", &rampY, 1.0f}}) {
                Planes out(size, 1, -7.0f);
                inpaintStep({{"func", std::get<0>(c)}, {"srcSize", size}, {"src", InpaintPatchRun::pointer(std::get<2>(c)->p())},
                             {std::get<1>(c), InpaintPatchRun::pointer(out.p())}},
                            size.height());
                QCOMPARE(out.data, std::vector<float>(out.data.size(), std::get<3>(c)));
            }
        }
        // masked box filters: borders average what they hold; X runs over rows,
        // Y in place over columns with the running sum of the stored values.
        {
            Planes row(QSize(3, 1), 1), out(QSize(3, 1), 1);
            row.data = {0, 3, 6};
            inpaintStep({{"func", "convolutionMaskedX"}, {"srcSize", row.size}, {"kernelSize", QSize(3, 3)},
                         {"tupleSize", 1}, {"src", InpaintPatchRun::pointer(row.p())}, {"dst", InpaintPatchRun::pointer(out.p())}},
                        1);
            QCOMPARE(out.data, (std::vector<float>{1.5f, 3.0f, 4.5f}));

            Planes column(QSize(1, 3), 1);
            column.data = {0, 3, 6};
            inpaintStep({{"func", "convolutionMaskedY"}, {"srcSize", column.size}, {"kernelSize", QSize(3, 3)},
                         {"tupleSize", 1}, {"src", InpaintPatchRun::pointer(column.p())}, {"dst", InpaintPatchRun::pointer(column.p())}},
                        1);
            QCOMPARE(column.data, (std::vector<float>{1.5f, 3.5f, 4.75f}));

            // Occluded pixels are left out; a window of only occluded pixels gives 0.
            Planes wide(QSize(5, 1), 1), occ(QSize(5, 1), 1), res(QSize(5, 1), 1, -1.0f);
            wide.data = {8, 1, 2, 3, 10};
            occ.data = {0, 1, 1, 1, 0};
            inpaintStep({{"func", "convolutionMaskedX"}, {"srcSize", wide.size}, {"kernelSize", QSize(3, 1)},
                         {"tupleSize", 1}, {"src", InpaintPatchRun::pointer(wide.p())}, {"dst", InpaintPatchRun::pointer(res.p())},
                         {"occ", InpaintPatchRun::pointer(occ.p())}},
                        1);
            QCOMPARE(res.data, (std::vector<float>{8, 8, 0, 10, 10}));
            Planes kernel(QSize(3, 3), 1, 1.0f), general(QSize(5, 1), 1, -1.0f);
            kernel.at(0, 0, 1) = 2.0f; // the left neighbour counts twice
            inpaintStep({{"func", "convolutionMasked"}, {"srcSize", wide.size}, {"kernelSize", QSize(3, 3)},
                         {"tupleSize", 1}, {"src", InpaintPatchRun::pointer(wide.p())}, {"dst", InpaintPatchRun::pointer(general.p())},
                         {"occ", InpaintPatchRun::pointer(occ.p())}, {"kernel", InpaintPatchRun::pointer(kernel.p())}},
                        1);
            QCOMPARE(general.data, (std::vector<float>{8, 8, 0, 10, 10}));
            occ.data = {0, 0, 0, 0, 0};
            inpaintStep({{"func", "convolutionMasked"}, {"srcSize", wide.size}, {"kernelSize", QSize(3, 3)},
                         {"tupleSize", 1}, {"src", InpaintPatchRun::pointer(wide.p())}, {"dst", InpaintPatchRun::pointer(general.p())},
                         {"occ", InpaintPatchRun::pointer(occ.p())}, {"kernel", InpaintPatchRun::pointer(kernel.p())}},
                        1);
            QCOMPARE(general.data[1], (2 * 8 + 1 + 2) / 4.0f);
        }
        // dilation grows a single 1 into a 3 × 3 block cut at the border; erosion
        // gives the single pixel back.
        {
            const QSize size(5, 4);
            Planes occ(size, 1), grown(size, 1), back(size, 1);
            occ.at(0, 2, 1) = 1.0f;
            Planes element = InpaintPatchRun::rectangleElement(QSize(3, 3));
            const QVariantMap morph{{"srcSize", size}, {"maskSize", QSize(3, 3)}, {"mask", InpaintPatchRun::pointer(element.p())}};
            QVariantMap keys = morph;
            keys.insert("func", "dilate");
            keys.insert("src", InpaintPatchRun::pointer(occ.p()));
            keys.insert("dst", InpaintPatchRun::pointer(grown.p()));
            inpaintStep(keys, 4);
            QCOMPARE(grown.data, (std::vector<float>{0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
            keys.insert("func", "erode");
            keys.insert("src", InpaintPatchRun::pointer(grown.p()));
            keys.insert("dst", InpaintPatchRun::pointer(back.p()));
            inpaintStep(keys, 4);
            // The top row's pixels see no row above, so the cut block keeps them.
            QCOMPARE(back.data, (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

            // Any element: the entries (0, 0) and (2, 0).
            Planes row(QSize(5, 1), 1), out(QSize(5, 1), 1);
            row.data = {0, 0, 0, 5, 0};
            Planes pair(QSize(2, 1), 2);
            pair.data = {0, 2, 0, 0};
            inpaintStep({{"func", "dilate"}, {"srcSize", row.size}, {"maskSize", QSize(2, 1)},
                         {"src", InpaintPatchRun::pointer(row.p())}, {"dst", InpaintPatchRun::pointer(out.p())},
                         {"mask", InpaintPatchRun::pointer(pair.p())}},
                        1);
            QCOMPARE(out.data, (std::vector<float>{0, 5, 0, 5, 0}));
            // A pixel that is not a number stays so; its neighbours pass over it.
            Planes column(QSize(1, 3), 1), grownColumn(QSize(1, 3), 1);
            column.data = {1, std::numeric_limits<float>::quiet_NaN(), 1};
            Planes upright = InpaintPatchRun::rectangleElement(QSize(1, 3));
            inpaintStep({{"func", "dilate"}, {"srcSize", column.size}, {"maskSize", QSize(1, 3)},
                         {"src", InpaintPatchRun::pointer(column.p())},
                         {"dst", InpaintPatchRun::pointer(grownColumn.p())},
                         {"mask", InpaintPatchRun::pointer(upright.p())}},
                        3);
            QCOMPARE(grownColumn.data[0], 1.0f);
            QVERIFY(std::isnan(grownColumn.data[1]));
            QCOMPARE(grownColumn.data[2], 1.0f);
        }
        // Lab of opaque white and back, alpha taken from the request's image.
        {
            QImage white(2, 1, QImage::Format_ARGB32_Premultiplied);
            white.fill(0xffffffffu);
            Planes lab(QSize(2, 1), 3, -1.0f);
            inpaintStep({{"func", "rgb2lab"}, {"dst", InpaintPatchRun::pointer(lab.p())}}, 1, 3, white);
            // b comes out near -0.0104: the D65 white's Z is 108.9 before its division by 108.883.
            QVERIFY(std::abs(lab.at(0, 1, 0) - 100.0f) < 0.01f);
            QVERIFY(std::abs(lab.at(1, 1, 0)) < 0.02f);
            QVERIFY(std::abs(lab.at(2, 1, 0)) < 0.02f);
            QImage half(2, 1, QImage::Format_ARGB32_Premultiplied);
            half.fill(0x80000000u);
            quint32 back[2] = {0, 0};
            inpaintStep({{"func", "lab2rgb"}, {"src", InpaintPatchRun::pointer(lab.p())}, {"dst", InpaintPatchRun::pointer(back)}}, 1, 3, half);
            QCOMPARE(back[0], 0x80ffffffu);
        }
    }

    void patchDistanceBounds()
    {
        const QSize size(7, 7), patch(3, 3);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float(c + x * 2 + y * y); });
        Planes occ(size, 1);
        using InpaintPatch::patchDistance;
        QCOMPARE(patchDistance(img.p(), occ.p(), nullptr, nullptr, 3, 3, -1, 3, 3, size, patch, false), 0.0f);
        // Every pixel of A occluded: nothing compared.
        Planes all(size, 1, 1.0f);
        QCOMPARE(patchDistance(img.p(), all.p(), nullptr, nullptr, 2, 2, -1, 4, 4, size, patch, true), 0.0f);
        // (2, 3) against (3, 3): each of 9 pixels differs by 2 in all three planes.
        const float full = patchDistance(img.p(), occ.p(), nullptr, nullptr, 2, 3, -1, 3, 3, size, patch, false);
        QCOMPARE(full, 12.0f);
        QCOMPARE(patchDistance(img.p(), occ.p(), nullptr, nullptr, 2, 3, full, 3, 3, size, patch, false), full);
        QCOMPARE(patchDistance(img.p(), occ.p(), nullptr, nullptr, 2, 3, 11.9f, 3, 3, size, patch, false), -1.0f);
        // Feature differences count fifty times.
        Planes gx(size, 1), gy(size, 1);
        gx.at(0, 2, 3) = 1.0f;
        QCOMPARE(patchDistance(img.p(), occ.p(), gx.p(), gy.p(), 3, 3, -1, 3, 3, size, patch, false), 0.0f);
        QCOMPARE(patchDistance(img.p(), occ.p(), gx.p(), gy.p(), 3, 3, -1, 4, 3, size, patch, false),
                 12.0f + 50.0f / 9.0f);
        // At the level's corner only A's pixels inside take part.
        // Its four pixels differ by 3 in the first row and 5 in the second.
        QCOMPARE(patchDistance(img.p(), occ.p(), nullptr, nullptr, 0, 0, -1, 1, 1, size, patch, false),
                 float(3 * (2 * 9 + 2 * 25)) / 4.0f);
    }

    void calcPatchDistancesOnlyInsideTheValidArea()
    {
        const QSize size(8, 7), patch(5, 3);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float(c * x + y); });
        Planes occ(size, 1);
        Planes shift = inpaintShift(size, 0, 0, -5.0f);
        inpaintStep({{"func", "calcPatchDistances"}, {"srcSize", size}, {"patchSize", patch},
                     {"imgIn", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"occ", InpaintPatchRun::pointer(occ.p())}},
                    size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool valid = x >= 2 && x < 6 && y >= 1 && y < 6;
                QCOMPARE(shift.at(2, x, y), valid ? 0.0f : kInpaintNoDistance);
            }
        }
        // Shifts of no order, a third of them zero, some along one axis only: each
        // valid pixel's distance is its patch's against the shifted one.
        Planes mixed(size, 3, -5.0f);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                mixed.at(0, x, y) = float((x * 5 + y * 2) % 3 - 1) * float(x % 2);
                mixed.at(1, x, y) = float((x + y * 4) % 3 - 1) * float(y % 2);
            }
        }
        Planes expected = mixed;
        inpaintStep({{"func", "calcPatchDistances"}, {"srcSize", size}, {"patchSize", patch},
                     {"imgIn", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(mixed.p())},
                     {"occ", InpaintPatchRun::pointer(occ.p())}},
                    size.height());
        int zero = 0;
        for (int y = 1; y < 6; ++y) {
            for (int x = 2; x < 6; ++x) {
                const int cx = x + int(expected.at(0, x, y)), cy = y + int(expected.at(1, x, y));
                const bool inside = cx >= 2 && cx < 6 && cy >= 1 && cy < 6;
                zero += cx == x && cy == y;
                QCOMPARE(mixed.at(2, x, y),
                         inside ? InpaintPatch::patchDistance(img.p(), occ.p(), nullptr, nullptr, x, y, -1, cx, cy, size,
                                                              patch, false)
                                : kInpaintNoDistance);
            }
        }
        QVERIFY(zero > 0 && zero < 20);
    }

    void initDisplacementField()
    {
        const QSize size(23, 17), patch(5, 5);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float((x * 7 + y * 3 + c) % 11); });
        Planes occ(size, 1);
        for (int y = 6; y < 11; ++y) {
            for (int x = 8; x < 14; ++x)
                occ.at(0, x, y) = 1.0f;
        }
        Planes guess = inpaintShift(size, 0, 0, 0);
        auto field = [&](int threads) {
            Planes shift(size, 3);
            inpaintStep({{"func", "initDisplacementField"}, {"srcSize", size}, {"patchSize", patch},
                         {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())},
                         {"firstGuess", InpaintPatchRun::pointer(guess.p())}, {"occ", InpaintPatchRun::pointer(occ.p())}},
                        size.height(), threads);
            return shift;
        };
        const Planes one = field(1), four = field(4);
        QCOMPARE(one.data, four.data);
        QVERIFY(inpaintPointsIntoValidArea(one, patch));
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int cx = x + int(one.at(0, x, y)), cy = y + int(one.at(1, x, y));
                QCOMPARE(occ.at(0, cx, cy), 0.0f);
                const bool valid = x >= 2 && x < 21 && y >= 2 && y < 15;
                if (valid && occ.at(0, x, y) == 0.0f) {
                    // A known centre's guess of itself is taken as it is.
                    QCOMPARE(one.at(0, x, y), 0.0f);
                    QCOMPARE(one.at(1, x, y), 0.0f);
                    QCOMPARE(one.at(2, x, y), 0.0f);
                } else if (!valid) {
                    QCOMPARE(one.at(2, x, y), kInpaintNoDistance);
                }
            }
        }
        // A guess of a known centre elsewhere, truncated.
        guess = inpaintShift(size, 2.75f, -1.5f, 0);
        const Planes moved = field(3);
        QCOMPARE(moved.at(0, 3, 5), 2.0f);
        QCOMPARE(moved.at(1, 3, 5), -1.0f);
        QCOMPARE(moved.at(2, 3, 5), InpaintPatch::patchDistance(img.p(), occ.p(), nullptr, nullptr, 3, 5, -1, 5, 4,
                                                                size, patch, false));
    }

    // Levels one or two pixels wider than the patch, or as wide, take the first
    // valid centre instead of dividing by zero.
    void initDisplacementFieldOnLevelsBarelyAPatchWide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as wide") << QSize(5, 5);
        QTest::newRow("one wider") << QSize(6, 6);
        QTest::newRow("two wider") << QSize(7, 6);
        QTest::newRow("three wider") << QSize(8, 9);
    }
    void initDisplacementFieldOnLevelsBarelyAPatchWide()
    {
        QFETCH(QSize, size);
        const QSize patch(5, 5);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float(c + x + y); });
        Planes occ(size, 1, 1.0f); // every guess occluded: the draws decide
        occ.at(0, 2, 2) = 0.0f;
        Planes guess = inpaintShift(size, 0, 0, 0);
        Planes shift(size, 3, 99.0f);
        inpaintStep({{"func", "initDisplacementField"}, {"srcSize", size}, {"patchSize", patch},
                     {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"firstGuess", InpaintPatchRun::pointer(guess.p())},
                     {"occ", InpaintPatchRun::pointer(occ.p())}},
                    size.height());
        QVERIFY(inpaintPointsIntoValidArea(shift, patch));
    }

    void propagationAndRandomSearch()
    {
        // A flat level: every candidate is as close as the current match.
        const QSize size(5, 3), patch(3, 3);
        Planes img = inpaintImage(size, [](int, int, int) { return 4.0f; });
        Planes occ(size, 1, 1.0f);
        occ.at(0, 3, 1) = 0.0f;
        Planes mod(size, 1, 1.0f);
        using InpaintPatch::propagatePatch;
        using InpaintPatch::randomSearchPatch;
        for (float current : {0.0f, 1.0f}) {
            // (2, 1) matches itself; its left neighbour (1, 1) proposes (3, 1).
            Planes shift = inpaintShift(size, 0, 0, current);
            shift.at(0, 1, 1) = 1.0f;
            propagatePatch(shift.p(), img.p(), occ.p(), nullptr, nullptr, 0, 2, 1, size, patch, false);
            QCOMPARE(shift.at(0, 2, 1), current == 0.0f ? 0.0f : 1.0f);
            QCOMPARE(shift.at(2, 2, 1), 0.0f);
        }
        {
            // At x = 0 an even iteration looks only upward: the row above's last
            // pixel, just before it in memory, is not its left neighbour.
            // The image is its column number, so the closer a centre's column to the
            // pixel's, the closer its patch.
            const QSize tall(5, 5);
            Planes flat = inpaintImage(tall, [](int, int x, int) { return float(x); });
            Planes known(tall, 1);
            Planes shift = inpaintShift(tall, 1, 1, kInpaintNoDistance);
            shift.at(0, 4, 1) = 1.0f; // would move (0, 2) to (1, 2), the closest
            shift.at(1, 4, 1) = 0.0f;
            shift.at(0, 0, 1) = 3.0f; // the upper neighbour's (3, 3)
            shift.at(1, 0, 1) = 1.0f;
            shift.at(0, 0, 2) = 2.0f; // the pixel's own (2, 2), not yet scored
            shift.at(1, 0, 2) = 0.0f;
            propagatePatch(shift.p(), flat.p(), known.p(), nullptr, nullptr, 0, 0, 2, tall, patch, false);
            QCOMPARE(shift.at(0, 0, 2), 3.0f);
            QCOMPARE(shift.at(1, 0, 2), 1.0f);
            // An odd iteration at x = w − 1 looks only downward.
            shift = inpaintShift(tall, -1, -1, kInpaintNoDistance);
            shift.at(0, 0, 3) = -1.0f; // the next row's first pixel: would give (3, 2), the closest
            shift.at(1, 0, 3) = 0.0f;
            shift.at(0, 4, 3) = -3.0f; // the lower neighbour's (1, 1)
            shift.at(1, 4, 3) = -1.0f;
            shift.at(0, 4, 2) = -2.0f; // the pixel's own (2, 2)
            shift.at(1, 4, 2) = 0.0f;
            propagatePatch(shift.p(), flat.p(), known.p(), nullptr, nullptr, 1, 4, 2, tall, patch, false);
            QCOMPARE(shift.at(0, 4, 2), -3.0f);
            QCOMPARE(shift.at(1, 4, 2), -1.0f);
        }
        {
            // Random search: only (3, 1) is free; a draw on it replaces the equally
            // close current match (2, 1); with mod 0 nothing happens.
            const std::vector<float> radii(32, 1.0f);
            for (float m : {1.0f, 0.0f}) {
                mod.at(0, 2, 1) = m;
                Planes shift = inpaintShift(size, 0, 0, 0.0f);
                KernelRandom::seed(1);
                randomSearchPatch(shift.p(), img.p(), occ.p(), mod.p(), nullptr, nullptr, 2, 1, radii.data(),
                                  int(radii.size()), size, patch, false);
                QCOMPARE(shift.at(0, 2, 1), m == 0.0f ? 0.0f : 1.0f);
                QCOMPARE(shift.at(2, 2, 1), 0.0f);
            }
        }
    }

    // A banded pass reads the row beside its band (its tile, with "tileRows") from
    // "shiftBefore", never from the map the neighbouring band or tile is writing:
    // two bands or tiles of 4 rows, where only the map before the pass offers a
    // closer match across the border, downwards on an even pass and upwards on an
    // odd one. Tiles keep their border on one thread too.
    void bandsReadTheirNeighboursFromTheMapBefore_data()
    {
        QTest::addColumn<int>("iteration");
        QTest::addColumn<int>("offeredRow");
        QTest::addColumn<int>("takenRow");
        QTest::addColumn<int>("tileRows");
        QTest::addColumn<int>("threads");
        QTest::newRow("even pass, second band's first row") << 0 << 3 << 4 << 0 << 2;
        QTest::newRow("odd pass, first band's last row") << 1 << 4 << 3 << 0 << 2;
        QTest::newRow("even pass, second tile's first row, one thread") << 0 << 3 << 4 << 4 << 1;
        QTest::newRow("odd pass, first tile's last row, one thread") << 1 << 4 << 3 << 4 << 1;
        QTest::newRow("odd pass, first tile's last row, three threads") << 1 << 4 << 3 << 4 << 3;
    }
    void bandsReadTheirNeighboursFromTheMapBefore()
    {
        QFETCH(int, iteration);
        QFETCH(int, offeredRow);
        QFETCH(int, takenRow);
        QFETCH(int, tileRows);
        QFETCH(int, threads);
        // The image is its column number: a shift of dx costs 3 dx² (three planes).
        const QSize size(9, 8), patch(3, 3);
        Planes img = inpaintImage(size, [](int, int x, int) { return float(x); });
        Planes known(size, 1), still(size, 1);
        // Every pixel holds one unscored match, so nothing propagates inside a band.
        Planes shift = inpaintShift(size, 3, 0, kInpaintNoDistance);
        Planes before = shift;
        before.at(0, 4, offeredRow) = 1.0f;
        inpaintStep({{"func", "iterationPatch"}, {"srcSize", size}, {"patchSize", patch},
                     {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())},
                     {"shiftBefore", InpaintPatchRun::pointer(before.p())}, {"occ", InpaintPatchRun::pointer(known.p())},
                     {"mod", InpaintPatchRun::pointer(still.p())}, {"iteration", iteration}, {"wValuesNum", 0},
                     {"tileRows", tileRows}},
                    tileRows ? size.height() / tileRows : size.height(), threads);
        QCOMPARE(shift.at(0, 4, takenRow), 1.0f);
        QCOMPARE(shift.at(1, 4, takenRow), 0.0f);
        QCOMPARE(shift.at(2, 4, takenRow), 3.0f);
        // The offering pixel's own band reads its own rows from the map itself.
        QCOMPARE(shift.at(0, 4, offeredRow), 3.0f);
    }

    // With tiles, a pass of propagation and random search gives the same map
    // whatever the number of threads, the last tile shorter than the others.
    void tiledPassIsTheSameAtEveryThreadCount()
    {
        const QSize size(30, 23), patch(3, 3);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float((x * 7 + y * 13 + c * 5) % 11); });
        Planes occ(size, 1);
        for (int y = 8; y < 14; ++y)
            for (int x = 10; x < 18; ++x)
                occ.at(0, x, y) = 1.0f;
        const std::vector<float> radii{30, 15, 8, 4, 2};
        Planes start = inpaintShift(size, 0, 0, kInpaintNoDistance);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                start.at(0, x, y) = float(((x * 5 + y * 3) % 9) - 4); // a start of no order
        Planes first;
        for (int threads : {1, 2, 3, 8}) {
            Planes shift = start;
            for (int iteration = 0; iteration < 2; ++iteration) {
                Planes before = shift;
                inpaintStep({{"func", "iterationPatch"}, {"srcSize", size}, {"patchSize", patch},
                             {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())},
                             {"shiftBefore", InpaintPatchRun::pointer(before.p())},
                             {"occ", InpaintPatchRun::pointer(occ.p())}, {"mod", InpaintPatchRun::pointer(occ.p())},
                             {"iteration", iteration}, {"wValues", InpaintPatchRun::pointer(radii.data())},
                             {"wValuesNum", int(radii.size())}, {"tileRows", 5}},
                            5, threads);
            }
            if (first.data.empty()) {
                first = shift;
                QVERIFY(first.data != start.data);
            } else {
                QVERIFY2(shift.data == first.data, qPrintable(QString::number(threads) + " threads"));
            }
        }
    }

    void reconstructImage()
    {
        // A 5 × 5 level, patch 3 × 3; (2, 2) is rebuilt from the patches covering it.
        const QSize size(5, 5), patch(3, 3);
        auto colourOf = [](int c, int x, int y) { return float(100 * c + 10 * y + x); };
        Planes occ(size, 1);
        occ.at(0, 2, 2) = 1.0f;
        occ.at(0, 1, 2) = 2.0f;
        Planes shift = inpaintShift(size, 0, -2, 10.0f); // most neighbours put (2, 0) there
        shift.at(0, 1, 1) = 2.0f; // (1, 1) puts (4, 4) there, 5 away
        shift.at(1, 1, 1) = 2.0f;
        shift.at(2, 1, 1) = 5.0f;
        shift.at(0, 3, 3) = -2.0f; // (3, 3) puts (0, 2) there, 2 away
        shift.at(1, 3, 3) = 0.0f;
        shift.at(2, 3, 3) = 2.0f;
        auto run = [&](int type, bool initialisation, Planes &marks) {
            Planes img = inpaintImage(size, colourOf);
            inpaintStep({{"func", "reconstructImage"}, {"srcSize", size}, {"patchSize", patch},
                         {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"occ", InpaintPatchRun::pointer(marks.p())},
                         {"sigmaColour", 75.0f}, {"reconstructionType", type}, {"initialisation", initialisation}},
                        size.height());
            return img;
        };
        auto colourAt = [](const Planes &img, int x, int y) {
            // Averages of one colour come back within rounding.
            QList<float> out{img.at(0, x, y), img.at(1, x, y), img.at(2, x, y)};
            for (float &v : out)
                v = std::round(v * 1000.0f) / 1000.0f;
            return out;
        };
        auto expected = [&](int x, int y) { return QList<float>{colourOf(0, x, y), colourOf(1, x, y), colourOf(2, x, y)}; };

        Planes closest = run(3, false, occ);
        QCOMPARE(colourAt(closest, 2, 2), expected(0, 2));
        // Occlusion 0 and 2 are left alone.
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (x != 2 || y != 2)
                    QCOMPARE(colourAt(closest, x, y), expected(x, y));
            }
        }
        // Its own match.
        Planes own = run(1, false, occ);
        QCOMPARE(colourAt(own, 2, 2), expected(2, 0));
        // During the first filling only known neighbours count: with one of them,
        // its colour is copied.
        Planes marks(size, 1, 2.0f);
        marks.at(0, 2, 2) = 1.0f;
        marks.at(0, 1, 1) = 0.0f;
        Planes single = run(0, true, marks);
        QCOMPARE(colourAt(single, 2, 2), expected(4, 4));
        marks.at(0, 1, 1) = -1.0f; // already filled counts too
        QCOMPARE(colourAt(run(0, true, marks), 2, 2), expected(4, 4));
        // The weighted average lies between the covering colours, nearest the closest.
        Planes average = run(0, false, occ);
        QVERIFY(average.at(0, 2, 2) > expected(2, 0)[0] && average.at(0, 2, 2) < expected(4, 4)[0]);
    }

    void reconstructImageFeaturesAveragesTheFeatures()
    {
        const QSize size(5, 5), patch(3, 3);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float(c + x + 5 * y); });
        Planes gx(size, 1), gy(size, 1);
        for (int i = 0; i < 25; ++i) {
            gx.data[size_t(i)] = float(i);
            gy.data[size_t(i)] = float(2 * i);
        }
        Planes marks(size, 1, 2.0f);
        marks.at(0, 2, 2) = 1.0f;
        marks.at(0, 3, 2) = 0.0f;
        marks.at(0, 1, 1) = -1.0f; // filled but not known: left out with features
        Planes shift = inpaintShift(size, 1, 2, 3.0f); // (3, 2) puts (3, 4) at (2, 2)
        shift.at(0, 1, 1) = -2.0f;
        shift.at(1, 1, 1) = -2.0f;
        inpaintStep({{"func", "reconstructImageFeatures"}, {"srcSize", size}, {"patchSize", patch},
                     {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"occ", InpaintPatchRun::pointer(marks.p())},
                     {"gradX", InpaintPatchRun::pointer(gx.p())}, {"gradY", InpaintPatchRun::pointer(gy.p())}, {"sigmaColour", 75.0f},
                     {"reconstructionType", 0}, {"initialisation", true}},
                    size.height());
        QCOMPARE(img.at(0, 2, 2), float(3 + 20));
        QCOMPARE(gx.at(0, 2, 2), float(3 + 20));
        QCOMPARE(gy.at(0, 2, 2), float(2 * (3 + 20)));
    }

    void boundedPatchesAndMissingBuffers()
    {
        const FilterParamSpec spec = FilterKernelRegistry::spec(QStringLiteral("InpaintPatch"));
        const QSize bounded = spec.bounded({{"patchSize", QSize(11, 11)}}).value("patchSize").toSize();
        QVERIFY(bounded.width() * bounded.height() <= 100);
        QVERIFY(bounded.width() >= 9 && bounded.height() >= 9);

        // An 11 × 11 patch runs as the bounded one; the rebuilt pixels stay finite.
        const QSize size(24, 24);
        Planes img = inpaintImage(size, [](int c, int x, int y) { return float(c + x + y); });
        Planes occ(size, 1);
        for (int y = 10; y < 14; ++y) {
            for (int x = 10; x < 14; ++x)
                occ.at(0, x, y) = 1.0f;
        }
        Planes shift = inpaintShift(size, 0, 0, 1.0f);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x)
                shift.at(0, x, y) = x < 12 ? 6.0f : -6.0f;
        }
        inpaintStep({{"func", "reconstructImage"}, {"srcSize", size}, {"patchSize", QSize(11, 11)},
                     {"src", InpaintPatchRun::pointer(img.p())}, {"shiftMap", InpaintPatchRun::pointer(shift.p())}, {"occ", InpaintPatchRun::pointer(occ.p())},
                     {"sigmaColour", 75.0f}, {"reconstructionType", 0}},
                    size.height());
        QVERIFY(inpaintAllFinite(img));
        QVERIFY(img.at(0, 11, 11) != float(22));

        // Without the shift map, no matching or rebuilding step writes anything.
        const Planes before = img;
        Planes guess = inpaintShift(size, 0, 0, 0);
        const float radius = 8;
        for (const char *func : {"calcPatchDistances", "initDisplacementField", "iterationPatch", "reconstructImage",
                                 "reconstructImageFeatures"}) {
            inpaintStep({{"func", func}, {"srcSize", size}, {"patchSize", QSize(5, 5)}, {"src", InpaintPatchRun::pointer(img.p())},
                         {"imgIn", InpaintPatchRun::pointer(img.p())}, {"occ", InpaintPatchRun::pointer(occ.p())}, {"mod", InpaintPatchRun::pointer(occ.p())},
                         {"firstGuess", InpaintPatchRun::pointer(guess.p())}, {"wValues", InpaintPatchRun::pointer(&radius)}, {"wValuesNum", 1},
                         {"gradX", InpaintPatchRun::pointer(occ.p())}, {"gradY", InpaintPatchRun::pointer(occ.p())}, {"sigmaColour", 75.0f}},
                        size.height());
        }
        QCOMPARE(img.data, before.data);
        QCOMPARE(guess.data, inpaintShift(size, 0, 0, 0).data);
    }

    // The steps in an engine's order over three levels fill a hole in a photo.
    void threeLevelFill()
    {
        const QImage photo = SheetPhoto::photo(320, 240, 6);
        const QRect hole(140, 100, 40, 30);
        // One filter thread: no band reads another's rows while they change, so
        // the draws, seeded by row and band, give the same fill on every run.
        InpaintPatchRun::Engine engine(1);
        const InpaintPatchRun::Outcome out = engine.fill(photo, hole, 3);
        QVERIFY(inpaintPointsIntoValidArea(out.shift, out.patch));
        QVERIFY(inpaintAllFinite(out.lab));
        QCOMPARE(engine.fill(photo, hole, 3).filled, out.filled);
        // Outside the hole the photo is kept; inside, no black of the emptied hole
        // is left.
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x) {
                const QRgb a = KernelHarness::at(photo, x, y), b = KernelHarness::at(out.filled, x, y);
                QCOMPARE(qAlpha(b), 255);
                if (hole.contains(x, y)) {
                    QVERIFY(qRed(b) + qGreen(b) + qBlue(b) > 100);
                } else if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                           || std::abs(qBlue(a) - qBlue(b)) > 1) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) changed").arg(x).arg(y)));
                }
            }
        }
    }
};

LV_TEST_CLASS(TstInpaintKernels)
#include "tst_inpaintkernels.moc"
