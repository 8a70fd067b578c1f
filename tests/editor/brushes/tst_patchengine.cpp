// The multi-scale patch-match engine: its level count, passes per search, the
// usable-block test of the mask, fills of a striped fixture in each of its three
// modes, the peel of a level that is all hole, and the kernel and single-threaded
// forms of its steps giving the same images.
#include "BrushInpaintPatchEngine.h"
#include "FilterInpaintPatchWorker.h"
#include "FilterWorkerController.h"
#include "LvTest.h"
#include "KernelInpaintPatch.h"
#include "KernelRandom.h"
#include "PatchKernelSpy.h"

#include <QPainter>

#include <functional>
#include <memory>

using namespace PatchMatchImpl;

namespace {

using EngineImage = std::unique_ptr<nTupleImage>;

// Horizontal stripes of 6 rows, alternating dark and light, each row a shade
// lighter than the one above it within its stripe: only a match of the right
// phase continues them.
int engineStripeGrey(int y)
{
    // Both stripes climb by 6 a row, dark from 50 to 80 and light from 170 to 200, and the pattern
    // repeats after 12 rows. Row 7 gives 7 / 6 = 1, an odd stripe, so 170 + 6 * 1 = 176; row 12
    // starts again at 50.
    return ((y / 6) % 2 ? 170 : 50) + 6 * (y % 6);
}

QImage engineStripes(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const int g = engineStripeGrey(y);
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(g, g, g));
    }
    return image;
}

// Builds the hole mask: 255 marks a pixel to fill, 0 a known one. The hole isn't clipped, so it
// must lie inside size, or the writes leave the buffer.
QImage engineMask(const QSize &size, const QRect &hole)
{
    QImage mask(size, QImage::Format_Alpha8);
    // A QImage made from a size and a format starts with undefined contents, so the known area has
    // to be cleared before the hole is written.
    mask.fill(0);
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops. Alpha8 holds one byte per pixel, so x indexes the scan line directly.
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            mask.scanLine(y)[x] = 255;
    return mask;
}

// A worker whose only use is to lend the engine its controller.
class EngineHost : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
};

// Smooth L, a and b planes with some texture: gradients, sums and matches all differ.
nTupleImage *engineLab(int w, int h)
{
    // The caller takes ownership of the image. The last two arguments are the patch size, 5 × 5,
    // which matches the one given to initialise_patch_match_parameters() in the tests.
    auto *lab = new nTupleImage(w, h, 3, 5, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // L stays within 0 … 80. The two modulo patterns below give whole numbers in -11 … 11
            // and -8 … 8, with different periods, so the three planes don't repeat together.
            lab->set_value(x, y, 0, float(40 + 30 * std::sin(x * 0.3) + 10 * std::cos(y * 0.45)));
            lab->set_value(x, y, 1, float((x * 7 + y * 3) % 23 - 11));
            lab->set_value(x, y, 2, float((x * 5 + y * 11) % 17 - 8));
        }
    return lab;
}

// The occlusion image of the same kind of hole as engineMask(), but as floats with 1 for a pixel
// to fill. Just the hole is written; the rest relies on a new nTupleImage starting at 0. The
// caller owns the result.
nTupleImage *engineHole(int w, int h, const QRect &hole)
{
    auto *occ = new nTupleImage(w, h, 1, 5, 5);
    for (int y = hole.top(); y <= hole.bottom(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            occ->set_value(x, y, 0, 1.0f);
    return occ;
}

bool engineSame(const nTupleImage *a, const nTupleImage *b)
{
    // The sizes must agree before memcmp() runs, since its length comes from a alone. A null image
    // on either side counts as different, so two failed steps can't pass as equal. Patch sizes
    // aren't compared.
    if (!a || !b || a->width != b->width || a->height != b->height || a->tupleSize != b->tupleSize)
        return false;
    // Compares bits, not values: 0.0f and -0.0f differ here, and there is no tolerance. Two forms
    // of a step therefore have to do their float arithmetic in an order that rounds alike.
    return std::memcmp(a->values, b->values, size_t(a->valueCount()) * sizeof(float)) == 0;
}

} // namespace

// Qt Test runs the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once per row and reads its columns with QFETCH. Column
// names and types must match in both.
class TstPatchEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limits grow by a factor of 4, as halving both sides of an image quarters its pixels. The
    // rows sit on both sides of 20000 and 80000. For 24000000, six divisions by 4 are needed to
    // get to 20000 or below (about 5859), which makes 7 levels.
    void levelCounts_data()
    {
        QTest::addColumn<qint64>("pixels");
        QTest::addColumn<int>("levels");
        QTest::newRow("20000") << qint64(20000) << 1;
        QTest::newRow("20001") << qint64(20001) << 2;
        QTest::newRow("80000") << qint64(80000) << 2;
        QTest::newRow("80001") << qint64(80001) << 3;
        QTest::newRow("320001") << qint64(320001) << 4;
        QTest::newRow("6000 x 4000") << qint64(24000000) << 7;
    }
    void levelCounts()
    {
        QFETCH(qint64, pixels);
        QFETCH(int, levels);
        QCOMPARE(BrushInpaintPatchEngine::levelCount(pixels), levels);
    }

    // The count is written back into the parameters by the loop itself.
    void loopChoosesItsLevels()
    {
        BrushInpaintPatchEngine engine;
        // The two sizes lie on either side of the first limit: 200 * 100 = 20000 pixels gives one
        // level, 177 * 113 = 20001 gives two. The hole fits inside both, and the same engine
        // serves both runs.
        for (const QSize &size : {QSize(200, 100), QSize(177, 113)}) {
            EngineImage lab(engineLab(size.width(), size.height()));
            EngineImage occ(engineHole(size.width(), size.height(), QRect(80, 40, 12, 10)));
            std::unique_ptr<paramPM> pm(initialise_patch_match_parameters(5, 5, size.width(), size.height()));
            // One iteration here and one in the inpainting parameters keep the run short; the test
            // looks at the level count and the output width, not at the quality of the fill.
            pm->iterations = 1;
            paramInpaint inpaint;
            inpaint.residualThreshold = 0.1f;
            inpaint.maxIterations = 1;
            // A negative count asks the loop to choose. It must be set again for each size, which
            // the fresh paramInpaint of each round does.
            inpaint.levels = -1;
            inpaint.useFeatures = true;
            EngineImage out(engine.inpaint_image(lab.get(), occ.get(), pm.get(), &inpaint));
            QVERIFY(out);
            QCOMPARE(inpaint.levels, size.width() * size.height() > 20000 ? 2 : 1);
            QCOMPARE(out->width, size.width());
        }
    }

    // The largest pass index of the "iterationPatch" requests: passes per search.
    void passesPerSearch_data()
    {
        // Zero and negative requests both fall back to 3 passes, while a positive one is taken as
        // given.
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("passes");
        QTest::newRow("0") << 0 << 3;
        QTest::newRow("-2") << -2 << 3;
        QTest::newRow("5") << 5 << 5;
    }
    void passesPerSearch()
    {
        QFETCH(int, iterations);
        QFETCH(int, passes);
        // Starts at -1 so that a run without a single matching request ends as 0 passes and fails
        // the comparison, instead of looking like one pass.
        int largest = -1;
        // The spy sees the parameters of the "InpaintPatch" kernel's requests. Several functions
        // share that kernel, so func has to be checked before the pass index is read.
        BrushTest::KernelSpy spy(QStringLiteral("InpaintPatch"), [&](const QVariantMap &band) {
            if (band.value("func").toString() == QLatin1String("iterationPatch"))
                largest = qMax(largest, band.value("iteration").toInt());
        });
        FilterWorkerController controller(2);
        EngineHost host;
        host.setController(&controller);
        // The search goes through the kernel only with a worker and with the second argument true;
        // without them the spy would have no "iterationPatch" requests to count.
        BrushInpaintPatchEngine engine(&host, true);
        const QImage src = engineStripes(QSize(48, 48));
        QImage dst = src.copy();
        const QImage mask = engineMask(src.size(), QRect(20, 20, 8, 8));
        engine.run(src, dst, &mask, QRect(0, 0, 48, 48), iterations);
        // Pass indexes start at 0, so the largest one is one less than the number of passes.
        QCOMPARE(largest + 1, passes);
    }

    // Only windows starting at a column up to width − 10 count as a usable block.
    void usableBlock_data()
    {
        // Each row places a 6 × 6 block of known pixels in a 30 × 20 mask. Columns 21 and 24 are
        // refused although the block still fits (21 + 6 = 27), while the rows have no such margin:
        // top 14 covers rows 14 … 19, the last ones, and is accepted.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("usable");
        QTest::newRow("column 0") << 0 << 3 << true;
        QTest::newRow("width - 10") << 20 << 0 << true;
        QTest::newRow("width - 9") << 21 << 0 << false;
        QTest::newRow("width - 6") << 24 << 5 << false;
        QTest::newRow("last rows") << 4 << 14 << true;
    }
    void usableBlock()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(bool, usable);
        const QSize size(30, 20);
        QImage mask(size, QImage::Format_Alpha8);
        mask.fill(255);
        for (int y = top; y < top + 6; ++y)
            for (int x = left; x < left + 6; ++x)
                mask.scanLine(y)[x] = 0;
        // Prefilled with -1, which is neither of the two values makeMask() is expected to write,
        // so an entry it skipped shows up in the checks below.
        std::vector<float> values(size_t(size.width() * size.height()), -1.0f);
        QCOMPARE(BrushInpaintPatchEngine::makeMask(values.data(), &mask), usable);
        // makeMask() turns the mask bytes into floats in row order and also returns whether it
        // found a block. No row of the table covers pixel (0, 0), so 255 is expected there each
        // time.
        QCOMPARE(values[0], left == 0 && top == 0 ? 0.0f : 255.0f);
        QCOMPARE(values[size_t(top * size.width() + left)], 0.0f);

        // Without a block the run does nothing, and the progress stays at its start + 1.
        BrushInpaintPatchEngine engine;
        // The run reports progress between 10 and 90. The spy is attached after this call, so it
        // counts just what run() emits.
        engine.setProgress(10, 90, nullptr);
        QSignalSpy progress(&engine, &BrushInpaintPatchEngine::progressChanged);
        const QImage src = engineStripes(size);
        QImage dst = src.copy();
        engine.run(src, dst, &mask, QRect(QPoint(0, 0), size), 0);
        // A run that gives up leaves dst untouched and emits a single value, 11. A run that finds
        // a block has to end exactly on the upper bound, 90, even though here just 36 pixels of
        // the mask are known.
        if (!usable) {
            QCOMPARE(dst, src);
            QCOMPARE(progress.count(), 1);
            QCOMPARE(progress.first().first().toInt(), 11);
        } else {
            QCOMPARE(progress.last().first().toInt(), 90);
        }
    }

    void cropOfFewRowsNeverFills()
    {
        // A side of 5 can't hold a 6 × 6 block of known pixels, whichever side is the short one.
        // The hole is a single pixel, so it is the crop's shape and not a lack of known pixels
        // that stops the fill.
        for (const QSize &size : {QSize(60, 5), QSize(5, 60)}) {
            const QImage src = engineStripes(size);
            QImage dst = src.copy();
            const QImage mask = engineMask(size, QRect(2, 2, 1, 1));
            BrushInpaintPatchEngine engine;
            engine.run(src, dst, &mask, QRect(QPoint(0, 0), size), 0);
            QCOMPARE(dst, src);
        }
    }

    // Each mode continues the stripes through a 24 × 24 hole.
    void stripesContinued_data()
    {
        QTest::addColumn<bool>("withWorker");
        QTest::addColumn<bool>("kernelIterations");
        // The rows choose the engine's mode: a worker with the general iterations, a worker with
        // the kernel's iterations, and no worker, where the steps run single-threaded.
        QTest::newRow("patch match") << true << false;
        QTest::newRow("fast") << true << true;
        QTest::newRow("single") << false << false;
    }
    void stripesContinued()
    {
        QFETCH(bool, withWorker);
        QFETCH(bool, kernelIterations);
        // Declared before the host and the engine, so it is destroyed after both; the host keeps a
        // pointer to it.
        FilterWorkerController controller(3);
        EngineHost host;
        host.setController(&controller);
        BrushInpaintPatchEngine engine(withWorker ? &host : nullptr, kernelIterations);
        QCOMPARE(engine.hasPatchWorker(), withWorker);
        engine.setProgress(0, 100, &host);
        const QSize size(90, 84);
        // Rows 29 … 52, which is two full periods of 12 rows. A fill that merely spreads the
        // border inwards can't reproduce them.
        const QRect hole(33, 29, 24, 24);
        QImage src = engineStripes(size);
        // The stripes hidden under a grey blemish. (The gradient features are taken
        // before the fill, so a hole of a far stronger contrast than the stripes
        // misleads the matches at its edge.)
        QPainter(&src).fillRect(hole, QColor(110, 110, 110));
        // Copied after the blemish is painted, so dst starts out grey in the hole too. That grey,
        // 110, is at least 30 away from any stripe shade, so a pixel left unfilled fails the limit
        // of 8.
        QImage dst = src.copy();
        const QImage mask = engineMask(size, hole);
        // The rectangle gives the crop's place in a larger image. src, dst and the mask are still
        // addressed from 0, as the checks below do.
        engine.run(src, dst, &mask, QRect(QPoint(100, 50), size), 0);
        QCOMPARE(engine.rect(), QRect(QPoint(100, 50), size));
        QCOMPARE(engine.progressValue, 100);
        int worst = 0;
        for (int y = hole.top(); y <= hole.bottom(); ++y)
            for (int x = hole.left(); x <= hole.right(); ++x) {
                const QRgb p = dst.pixel(x, y);
                const int g = engineStripeGrey(y);
                // The worst channel of the worst pixel counts, so a colour cast fails as well as a
                // wrong shade.
                worst = qMax(worst, qMax(qAbs(qRed(p) - g), qMax(qAbs(qGreen(p) - g), qAbs(qBlue(p) - g))));
            }
        // Neighbouring rows in a stripe differ by 6, so 8 allows a blend between them but not a
        // slip of two rows (12). A fill shifted by one row fails where stripes meet: row 35 should
        // be 200 and row 36 should be 50.
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("worst difference %1").arg(worst)));
    }

    // Every pixel of the level to fill: the peel cannot shrink the hole by erosion
    // and must still end.
    void fullyMaskedLevelEnds()
    {
        BrushInpaintPatchEngine engine;
        EngineImage lab(engineLab(30, 24));
        EngineImage occ(new nTupleImage(30, 24, 1, 5, 5));
        // With no known pixel there is no border to peel from, so an erosion that leaves image
        // borders alone returns the same hole again and again.
        occ->set_all_image_values(1.0f);
        EngineImage shift(new nTupleImage(30, 24, 3, 5, 5));
        std::unique_ptr<paramPM> pm(initialise_patch_match_parameters(5, 5, 30, 24));
        QSignalSpy progress(&engine, &BrushInpaintPatchEngine::progressChanged);
        // The last two arguments are the progress range of this level. Reaching 20 shows that the
        // peel ran to its end and didn't just return early.
        engine.initialise_inpainting(lab.get(), occ.get(), nullptr, shift.get(), pm.get(), 10, 20);
        QCOMPARE(progress.last().first().toInt(), 20);
    }

    // A pass of propagation and random search by the kernel's per-pixel steps (an
    // image matched against itself) against the general form (against a copy of
    // it), from the same random stream: the same map, on both pass directions,
    // with and without features and partial comparison.
    void searchPassAgreesWithTheGeneralForm_data()
    {
        // Pass 0 and pass 1 stand for the two directions in which matches are propagated.
        QTest::addColumn<int>("pass");
        QTest::addColumn<bool>("features");
        QTest::addColumn<bool>("partial");
        QTest::newRow("even pass, features") << 0 << true << false;
        QTest::newRow("odd pass, features") << 1 << true << false;
        QTest::newRow("even pass, colours alone") << 0 << false << false;
        QTest::newRow("odd pass, partial comparison") << 1 << true << true;
    }
    void searchPassAgreesWithTheGeneralForm()
    {
        QFETCH(int, pass);
        QFETCH(bool, features);
        QFETCH(bool, partial);
        const int w = 43, h = 31;
        EngineImage lab(engineLab(w, h)), occ(engineHole(w, h, QRect(14, 9, 12, 10)));
        // Holds the same values at another address. Handing it over as the second image is the
        // sole difference between the two searches below.
        EngineImage copy(copy_image_nTuple(lab.get()));
        EngineImage gx(image_gradient_x(lab.get())), gy(image_gradient_y(lab.get()));
        std::unique_ptr<paramPM> pm(initialise_patch_match_parameters(5, 5, w, h));
        // Null gradients make the comparison use colours alone. The parameters hold plain
        // pointers, so gx and gy must outlive the searches.
        pm->gradX = features ? gx.get() : nullptr;
        pm->gradY = features ? gy.get() : nullptr;
        pm->partialComparison = partial ? 1 : 0;
        // Every pixel starts on a known centre of no order: the search has work
        // everywhere, the hole's pixels with unscored matches.
        EngineImage start(new nTupleImage(w, h, 3, 5, 5));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Targets keep 2 pixels, half a patch, from each border: tx lies in 2 … 40 and ty
                // in 2 … 28. For x = 1, y = 1 they are 2 + 22 % 39 = 24 and 2 + 14 % 27 = 16,
                // which is inside the hole, so ty becomes 3, a row above it. The offsets stored
                // are 23 and 2.
                int tx = 2 + (x * 17 + y * 5) % (w - 4), ty = 2 + (x * 3 + y * 11) % (h - 4);
                if (occ->get_value(tx, ty, 0) != 0.0f)
                    ty = 3;
                start->set_value(x, y, 0, float(tx - x));
                start->set_value(x, y, 1, float(ty - y));
            }
        BrushInpaintPatchEngine engine;
        // Fills plane 2 of the map with the distance of each match. The loop below must come after
        // it, or its kNoDistance entries on row 12 would be overwritten.
        engine.calcPatchDistancesWorker(lab.get(), start.get(), occ.get(), pm.get());
        for (int x = 16; x < 24; ++x)
            start->set_value(x, 12, 2, InpaintPatch::kNoDistance);
        EngineImage own(copy_image_nTuple(start.get())), general(copy_image_nTuple(start.get()));
        // Seeded again before the second search. The maps can agree only if both forms draw the
        // same numbers in the same order, so an extra or skipped draw in one of them fails the
        // test.
        KernelRandom::seed(5);
        engine.patch_match_one_iteration_patch_level(own.get(), lab.get(), lab.get(), occ.get(), occ.get(), pm.get(),
                                                     pass);
        KernelRandom::seed(5);
        engine.patch_match_one_iteration_patch_level(general.get(), lab.get(), copy.get(), occ.get(), occ.get(),
                                                     pm.get(), pass);
        // Without this, two forms that both left the map alone would pass as equal.
        QVERIFY(!engineSame(own.get(), start.get()));
        QVERIFY(engineSame(own.get(), general.get()));
    }

    // The kernel form of each step against the single-threaded one on the same input.
    void kernelAndSingleStepsAgree_data()
    {
        QTest::addColumn<QString>("step");
        // The names are matched as text in runStep. "initDisplacementField" has no branch of its
        // own and is what runs when nothing else matches, so a new name needs a branch too.
        for (const char *step : {"rgb2lab", "lab2rgb", "dilate", "erode", "subsample", "upsample",
                                 "calcPatchDistances", "convolutionMasked", "convolutionMaskedSeparable",
                                 "gradientX", "gradientY", "gradientX around the hole", "gradientY around the hole",
                                 "reconstructImageFeatures", "reconstructImage", "initDisplacementField"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void kernelAndSingleStepsAgree()
    {
        QFETCH(QString, step);
        FilterWorkerController controller(3);
        EngineHost host;
        host.setController(&controller);
        // Odd sides, so that halving the image leaves a remainder: 41 becomes 21, and doubling
        // that gives 42, which has to be cut back.
        const int w = 41, h = 33;
        const QRect hole(15, 11, 9, 8);
        // One run of the step on fresh inputs; the image it produced or changed.
        const auto runStep = [&](BrushInpaintPatchEngine &engine) -> EngineImage {
            // Some steps write into lab or shift, so each run builds its own. The builders are
            // deterministic, which is what makes the two runs comparable.
            EngineImage lab(engineLab(w, h)), occ(engineHole(w, h, hole));
            EngineImage element(create_structuring_element("rectangle", 5, 5));
            EngineImage shift(new nTupleImage(w, h, 3, 5, 5));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Targets inside the valid area, away from the hole.
                    shift->set_value(x, y, 0, float(qBound(2, (x * 13) % 37, w - 3) - x));
                    // Target rows stay in 2 … 10, above the hole that starts at row 11, though a
                    // patch around row 10 still reaches into it. For x = 5, y = 4 the target is
                    // column 65 % 37 = 28 and row 28 % 9 + 2 = 3, stored as the offsets 23 and -1.
                    shift->set_value(x, y, 1, float(qBound(2, (y * 7) % 9 + 2, h - 3) - y));
                }
            EngineImage gx(image_gradient_x(lab.get())), gy(image_gradient_y(lab.get()));
            std::unique_ptr<paramPM> pm(initialise_patch_match_parameters(5, 5, w, h));
            pm->gradX = gx.get();
            pm->gradY = gy.get();
            QImage photo(w, h, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    photo.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
            if (step == "rgb2lab")
                return EngineImage(engine.rgb2labWorker(photo));
            if (step == "lab2rgb") {
                QImage out(photo.size(), QImage::Format_ARGB32_Premultiplied);
                out.fill(0);
                engine.lab2rgbWorker(photo, out, lab.get());
                EngineImage asValues(new nTupleImage(w, h, 1));
                // Dropping alpha leaves 24 bits, which a float holds exactly, so equal floats mean
                // equal colours. At 4 bytes per pixel the rows have no padding, and one index can
                // run over the whole image.
                for (int i = 0; i < w * h; ++i)
                    asValues->values[i] = float(reinterpret_cast<const QRgb *>(out.constBits())[i] & 0xffffff);
                return asValues;
            }
            if (step == "dilate")
                return EngineImage(engine.dilateWorker(occ.get(), element.get()));
            if (step == "erode")
                return EngineImage(engine.erodeWorker(occ.get(), element.get()));
            if (step == "subsample")
                return EngineImage(engine.subsampleWorker(lab.get(), 2.0f));
            if (step == "upsample") {
                // Made with the plain function for both engines, so that upsampleWorker() alone is
                // compared. lab gives the size to cut the result to.
                EngineImage small(sub_sample_image(shift.get(), 2.0f));
                return EngineImage(engine.upsampleWorker(small.get(), 2.0f, lab.get()));
            }
            if (step == "calcPatchDistances") {
                // Writes the distances into the map it was given, so the map itself is the result.
                engine.calcPatchDistancesWorker(lab.get(), shift.get(), occ.get(), pm.get());
                return shift;
            }
            if (step == "convolutionMasked") {
                EngineImage kernel(create_convolution_kernel("gaussian", 3, 3, 1.5f));
                return EngineImage(engine.normConvolutionMaskedWorker(lab.get(), kernel.get(), occ.get()));
            }
            if (step == "convolutionMaskedSeparable") {
                // Kernels of even length are lopsided around their centre, which shows a band or a
                // pass that shifts the window by one pixel.
                EngineImage kx(create_convolution_kernel("average", 4, 1, 1.5f));
                EngineImage ky(create_convolution_kernel("average", 1, 4, 1.5f));
                return EngineImage(
                    engine.normConvolutionMaskedSeparableWorker(lab.get(), kx.get(), ky.get(), occ.get(), 0, 0));
            }
            if (step == "gradientX")
                return EngineImage(engine.gradientXWorker(lab.get()));
            if (step == "gradientX around the hole")
                return EngineImage(engine.gradientXWorker(lab.get(), occ.get()));
            if (step == "gradientY around the hole")
                return EngineImage(engine.gradientYWorker(lab.get(), occ.get()));
            if (step == "gradientY")
                return EngineImage(engine.gradientYWorker(lab.get()));
            if (step == "reconstructImageFeatures") {
                // The reconstruction writes the filled pixels into lab. The gradients were taken
                // from lab beforehand and are images of their own.
                engine.reconstructImageFeaturesWorker(lab.get(), occ.get(), gx.get(), gy.get(), shift.get(), 75.0f,
                                                      0, false);
                return lab;
            }
            if (step == "reconstructImage") {
                engine.reconstructImageWorker(lab.get(), occ.get(), shift.get(), 75.0f, 3, false);
                return lab;
            }
            // The step reads the guess while it writes the map, so the guess has to be a separate
            // copy.
            EngineImage guess(copy_image_nTuple(shift.get()));
            engine.initDisplacementFieldWorker(shift.get(), lab.get(), lab.get(), guess.get(), occ.get(), pm.get());
            return shift;
        };
        // The first engine has no worker and takes the single-threaded paths; the second hands the
        // steps to the kernel through the host's controller.
        BrushInpaintPatchEngine single, banded(&host, true);
        const EngineImage a = runStep(single), b = runStep(banded);
        QVERIFY(a && b);
        QVERIFY(engineSame(a.get(), b.get()));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here, after
// the class.
LV_TEST_CLASS(TstPatchEngine)
#include "tst_patchengine.moc"
