/*
 * Checks SURF detection and description at two levels: whole runs through a stack worker, and
 * single steps called directly on inputs small enough to work out by hand. surfOf drives the whole
 * runs, in which the job's threads fill one shared result. The direct tests set a few cells of a
 * SurfLayers, pass hand-made keypoints, or compare with a slower reference as wholeWindowPatch
 * does. Tests that use whole runs rely on keypoints arriving strongest first and on descriptor row
 * i belonging to keypoint i.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <cmath>

using namespace StackFixture;

namespace {

using SurfPoints = std::vector<ImageStaking::KeyPoint>;

// What one whole run yields. descriptors stays an empty matrix when surfOf is told not to
// describe, while the keypoints still carry their angles.
struct SurfResult
{
    SurfPoints keypoints;
    cv::Mat descriptors;
};

// Detection and description of an 8-bit grey image on threads filter threads.
SurfResult surfOf(const cv::Mat &grey, int threads = 3, bool describe = true)
{
    SurfResult out;
    SurfPoints &points = out.keypoints;
    cv::Mat &descriptors = out.descriptors;
    // The lambda captures by reference, so the threads all work on the same vector and matrix.
    // They belong to out, which lives until the job has returned.
    runJob(threads, [&](StackJobWorker &w, int from, int to) {
        if (describe)
            w.SURF_detectAndCompute(600, grey, cv::noArray(), points, descriptors, from, to);
        else
            w.SURF_detectAndCompute(600, grey, cv::noArray(), points, cv::noArray(), from, to);
    });
    return out;
}

// A Gaussian blob of sigma 4 on flat grey, darker (negative amplitude) or brighter.
cv::Mat surfBlob(int size, double cx, double cy, double amplitude)
{
    cv::Mat grey(size, size, CV_8UC1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // The divisor is twice sigma squared, 2 * 16. An amplitude of -90 gives 128 - 90 = 38
            // at the centre and +90 gives 218, so neither blob is clipped by the cast.
            grey.at<uchar>(y, x) = cv::saturate_cast<uchar>(128 + amplitude * std::exp(-d2 / (2 * 16.0)));
        }
    return grey;
}

// Takes y before x, the order in which sortKeypoints compares them. angle and classId are not set
// here.
ImageStaking::KeyPoint surfPoint(float response, float size, int octave, float y, float x)
{
    ImageStaking::KeyPoint kp;
    kp.response = response;
    kp.size = size;
    kp.octave = octave;
    kp.y = y;
    kp.x = x;
    return kp;
}

// Sixteen layers of determinants for one octave's step-1 layer triple (sizes 9,
// 15, 21, 27), 40 x 40, zero but for the cells set.
struct SurfLayers
{
    // An integral image has one row and one column more than its picture, hence 41 for layers of
    // 40 x 40.
    cv::Mat sum = cv::Mat::zeros(41, 41, CV_32S);
    // An int does not convert to cv::Mat, so the braces here make four empty matrices, while the
    // same braces on sizes list the four values themselves.
    std::vector<cv::Mat> dets{4}, traces{4};
    std::vector<int> sizes{9, 15, 21, 27};
    SurfLayers()
    {
        for (int i = 0; i < 4; ++i) {
            // Each layer needs a matrix of its own: copies of one cv::Mat share their data, and a
            // peak set in one layer would then show in all four.
            dets[size_t(i)] = cv::Mat::zeros(40, 40, CV_32F);
            // Traces of 1 are positive, which goes with the classId of 1 that the threshold test
            // expects.
            traces[size_t(i)] = cv::Mat::ones(40, 40, CV_32F);
        }
    }
    SurfPoints find()
    {
        SurfPoints found;
        // Searches octave 0 with layer 1, size 15, as the middle one, so layers 0 and 2 are its
        // neighbours in scale. The threshold is 600 and the sampling step 1, so a cell's indices
        // are also its position in the picture.
        ImageStaking::SURFFindInvoker::findMaximaInLayer(sum, cv::Mat(), dets, traces, sizes, found, 0, 1, 600.0f, 1);
        return found;
    }
};

// The patch of a descriptor window with every window pixel sampled, the form whose
// patches the sampled one must equal.
cv::Mat wholeWindowPatch(const cv::Mat &img, float x, float y, float s, float direction)
{
    const int side = ImageStaking::SURFInvoker::kPatch + 1;
    // The window side is cut down, not rounded. Size 9 gives s = 1.2 and 21 * 1.2 = 25.2, so 25
    // pixels; size 15 gives s = 2 and 42 pixels.
    const int w = int(side * s);
    cv::Mat window(w, w, CV_8U);
    const float phi = direction * 0.017453292f;
    const float sinD = -std::sin(phi), cosD = std::cos(phi);
    const float off = -float(w - 1) / 2;
    // Places the window so that its middle falls on (x, y). With w = 25, off is -12: at direction
    // 0 the first sample is (x - 12, y - 12). At 90 degrees it is (x + 12, y - 12), with columns
    // running down the picture and rows running to the left.
    float startX = x + off * cosD + off * sinD;
    float startY = y - off * sinD + off * cosD;
    const int cols1 = img.cols - 1, rows1 = img.rows - 1;
    // Positions are running sums, float from row to row and double along a row. The test asks for
    // equal bytes, so computing them in another form could round differently and shift a pixel
    // value.
    for (int i = 0; i < w; ++i, startX += sinD, startY += cosD) {
        double px = startX, py = startY;
        for (int j = 0; j < w; ++j, px += cosD, py -= sinD) {
            const int ix = int(std::floor(px)), iy = int(std::floor(py));
            uchar v;
            // The strict bounds keep ix + 1 and iy + 1 inside the picture. A sample exactly on the
            // last column or row therefore takes the other branch.
            if (ix >= 0 && ix < cols1 && iy >= 0 && iy < rows1) {
                const float a = float(px - ix), b = float(py - iy);
                v = uchar(ImageStaking::roundHalfUp(img.at<uchar>(iy, ix) * (1.f - a) * (1.f - b) +
                                                    img.at<uchar>(iy, ix + 1) * a * (1.f - b) +
                                                    img.at<uchar>(iy + 1, ix) * (1.f - a) * b +
                                                    img.at<uchar>(iy + 1, ix + 1) * a * b));
            } else {
                // Outside the interpolation area the position is rounded and then clamped, which
                // repeats the edge pixels. At px = -3 column 0 is read.
                v = img.at<uchar>(std::min(std::max(ImageStaking::roundHalfUp(py), 0), rows1),
                                  std::min(std::max(ImageStaking::roundHalfUp(px), 0), cols1));
            }
            window.at<uchar>(i, j) = v;
        }
    }
    cv::Mat patch;
    // Interpolation code 3, the same mode that orientedPatch has to reproduce without filling the
    // whole window.
    ImageStaking::resize(window, patch, cv::Size(side, side), 0, 0, 3);
    return patch;
}

} // namespace

// SURF keypoint detection and description.
class TstStackSurf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxLayoutScalingAndRounding()
    {
        // Dxx at 9 scaled to 15: ratio 5/3, the first box (0, 2, 3, 7) becomes
        // columns 0 .. 5, rows 3 .. 12, area 45.
        const int dxx[3][5] = {{0, 2, 3, 7, 1}, {3, 2, 6, 7, -2}, {6, 2, 9, 7, 1}};
        ImageStaking::BoxTerm terms[3];
        // Each box is x0, y0, x1, y1 and a weight. Rounded, 2 * 5/3 = 3.33 becomes 3 and 7 * 5/3 =
        // 11.67 becomes 12. The last argument, 16, is the row stride of the integral image.
        ImageStaking::scaleBoxTerms(dxx, terms, 3, 9, 15, 16);
        // Offsets are row * stride + column: p0 is the top left corner, p1 the bottom left, p2 the
        // top right and p3 the bottom right. The box sum is then p0 + p3 - p1 - p2.
        QCOMPARE(terms[0].p0, 3 * 16 + 0);
        QCOMPARE(terms[0].p1, 12 * 16 + 0);
        QCOMPARE(terms[0].p2, 3 * 16 + 5);
        QCOMPARE(terms[0].p3, 12 * 16 + 5);
        QCOMPARE(terms[0].weight, 1.0f / 45.0f);
        // The middle box: columns 5 .. 10, weight -2 / 45.
        QCOMPARE(terms[1].p2 - terms[1].p0, 5);
        QCOMPARE(terms[1].weight, -2.0f / 45.0f);
        // Halves go towards plus infinity, as floor(v + 0.5) gives: -2.5 becomes -2 and -2.6
        // becomes -3. Rounding halves to even would turn 2.5 into 2.
        QCOMPARE(ImageStaking::roundHalfUp(2.5f), 3);
        QCOMPARE(ImageStaking::roundHalfUp(-2.5f), -2);
        QCOMPARE(ImageStaking::roundHalfUp(-2.6f), -3);
        QCOMPARE(ImageStaking::roundHalfUp(-0.5), 0);
        QCOMPARE(ImageStaking::roundHalfUp(7.49), 7);
    }

    void flatAndSmallImagesFindNothing()
    {
        // The vector starts with a leftover point, so finding it empty afterwards proves that the
        // run clears it.
        SurfPoints flatPoints{surfPoint(1, 9, 0, 0, 0)};
        cv::Mat kept(2, 3, CV_32F, cv::Scalar(5));
        runJob(3, [&](StackJobWorker &w, int from, int to) {
            w.SURF_detectAndCompute(600, cv::Mat(200, 300, CV_8UC1, cv::Scalar(90)), cv::noArray(), flatPoints, kept,
                                    from, to);
        });
        QVERIFY(flatPoints.empty());
        // A run without keypoints must leave the caller's descriptor matrix as it was, in size and
        // in content.
        QCOMPARE(kept.size(), cv::Size(3, 2));
        QCOMPARE(kept.at<float>(1, 2), 5.0f);

        // 20 x 20: only the layers of sizes 9, 15 and 18 fit.
        const cv::Mat small = texturedPicture(20, 20, 3, 1);
        cv::Mat sum;
        cv::integral(small, sum, CV_32S);
        std::vector<int> sizes, steps;
        std::vector<cv::Mat> dets, traces;
        for (int o = 0; o < 4; ++o)
            for (int l = 0; l < 4; ++l) {
                // Sizes run 9, 15, 21, 27 in octave 0 and double with each octave: 18, 30, 42, 54
                // and so on. In a picture of side 20 this leaves 9, 15 and 18.
                sizes.push_back((9 + 6 * l) << o);
                steps.push_back(1 << o);
                // The -7 marks untouched cells: a layer counts as built as soon as one of its
                // determinants differs from it.
                dets.push_back(cv::Mat(20 >> o, 20 >> o, CV_32F, cv::Scalar(-7)));
                traces.push_back(cv::Mat(20 >> o, 20 >> o, CV_32F, cv::Scalar(-7)));
            }
        ImageStaking::SURFBuildInvoker build(sum, sizes, steps, dets, traces);
        // One call over the full range of pieces builds the layers on this thread, with no worker
        // involved.
        build(cv::Range(0, build.pieceCount()));
        QList<int> built;
        for (int i = 0; i < 16; ++i)
            if (cv::countNonZero(dets[size_t(i)] != -7) > 0)
                built.append(sizes[size_t(i)]);
        QCOMPARE(built, (QList<int>{9, 15, 18}));
        // A maximum needs a layer on either side of its own, and octave 0 lacks its third one
        // because 21 is larger than 20.
        QVERIFY(surfOf(small).keypoints.empty());
    }

    void maximaNeedToBeStrictAndAboveTheThreshold()
    {
        // A peak at (20, 20) of the middle layer, leaning right so that the
        // refinement moves it.
        auto peak = [](float value) {
            SurfLayers layers;
            // Indices are row, then column, so the half-height neighbour at (20, 21) lies to the
            // right, in x.
            layers.dets[1].at<float>(20, 20) = value;
            layers.dets[1].at<float>(20, 21) = value / 2;
            return layers;
        };
        SurfLayers above = peak(601);
        const SurfPoints found = above.find();
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].response, 601.0f);
        QCOMPARE(found[0].classId, 1);
        // Centre (20, 20); the Newton step along x is 150.25 / 901.5 of a sample.
        QVERIFY(std::fabs(found[0].x - (20.0f + 150.25f / 901.5f)) < 1e-4f);
        QCOMPARE(found[0].y, 20.0f);
        // A determinant equal to the threshold of 600 does not pass; 601 does.
        QVERIFY(peak(600).find().empty());
        SurfLayers tied = peak(601);
        // The equal value sits diagonally next to the peak in the layer below, so the comparison
        // has to cover the neighbouring layers and reject ties.
        tied.dets[0].at<float>(19, 21) = 601;
        QVERIFY(tied.find().empty());
        // A symmetric peak has no offset to refine: discarded.
        SurfLayers symmetric;
        symmetric.dets[1].at<float>(20, 20) = 900;
        QVERIFY(symmetric.find().empty());
    }

    void orderAndCap()
    {
        // The five points of response 5 differ in one more key at a time. Larger size, higher
        // octave and larger y come first, but smaller x does.
        SurfPoints list{surfPoint(5, 15, 0, 3, 3), surfPoint(5, 21, 0, 3, 3), surfPoint(5, 21, 1, 3, 3),
                        surfPoint(5, 21, 1, 4, 3), surfPoint(5, 21, 1, 4, 2), surfPoint(9, 9, 0, 0, 0)};
        ImageStaking::sortKeypoints(list);
        QCOMPARE(list[0].response, 9.0f);
        const std::vector<std::array<float, 4>> expected{
            {21, 1, 4, 2}, {21, 1, 4, 3}, {21, 1, 3, 3}, {21, 0, 3, 3}, {15, 0, 3, 3}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const ImageStaking::KeyPoint &k = list[i + 1];
            QCOMPARE((std::array<float, 4>{k.size, float(k.octave), k.y, k.x}), expected[i]);
        }
        // The packed match index has room for 2^18 - 1 train rows: the strongest stay.
        SurfPoints many(262150);
        for (size_t i = 0; i < many.size(); ++i)
            many[i] = surfPoint(float(i), 9, 0, 0, 0);
        ImageStaking::sortKeypoints(many);
        QCOMPARE(many.size(), size_t(262143));
        // Responses run from 0 to 262149. Keeping the strongest 262143 drops the seven weakest, 0
        // to 6, so the last one kept has response 7.
        QCOMPARE(many.back().response, float(262150 - 262143));
    }

    void blobsAreFoundAtTheirCentreWithTheirSign()
    {
        for (double amplitude : {-90.0, 90.0}) {
            const SurfResult r = surfOf(surfBlob(96, 47.3, 50.6, amplitude));
            QVERIFY(!r.keypoints.empty());
            // Index 0 is the strongest point. The blob's x and y differ by 3.3, so swapped
            // coordinates would miss the limit of one pixel.
            const ImageStaking::KeyPoint &k = r.keypoints[0];
            QVERIFY2(std::hypot(k.x - 47.3, k.y - 50.6) <= 1.0, qPrintable(QString("%1 %2").arg(k.x).arg(k.y)));
            QCOMPARE(k.classId, amplitude < 0 ? 1 : -1);
        }
    }

    void detectionSizes()
    {
        // Each case holds width, height and the expected two. Both sides are halved with integer
        // division until the longer is at most 2048: 6000 x 4000 goes through 3000 x 2000 to 1500
        // x 1000.
        const std::vector<std::array<int, 4>> cases{{2048, 2048, 2048, 2048}, {2049, 10, 1024, 5},
                                                    {4097, 100, 2048, 50},    {6000, 4000, 1500, 1000},
                                                    {3001, 3001, 1500, 1500}, {4096, 3072, 2048, 1536}};
        for (const auto &c : cases)
            QCOMPARE(FilterImageStacksWorker::detectionSize(c[0], c[1]), cv::Size(c[2], c[3]));
        // A long thin shot halves to no rows: nothing found, nothing resized.
        SurfPoints points{surfPoint(1, 9, 0, 0, 0)};
        cv::Mat descriptors;
        // 5000 x 3 is halved to 2500 x 1 and then to 1250 x 0.
        cv::Mat thin = asShot(texturedPicture(3, 5000, 4));
        runJob(2, [&](StackJobWorker &w, int from, int to) { w.findKeypoints(thin, points, descriptors, from, to); });
        QVERIFY(points.empty());
    }

    void descriptionRemovalAndWavelets()
    {
        // Wavelets larger than the image, or no orientation sample inside it: the
        // keypoint is marked for removal; one well inside keeps its size.
        const cv::Mat grey = surfBlob(40, 20, 20, 60);
        cv::Mat sum;
        cv::integral(grey, sum, CV_32S);
        // The second point is too large for the 40 x 40 picture and the third lies at x = -30,
        // outside it. A size of -1 is the mark that removeDroppedKeypoints acts on.
        SurfPoints marks{surfPoint(700, 15, 0, 20, 20), surfPoint(700, 90, 0, 20, 20), surfPoint(700, 15, 0, 20, -30)};
        cv::Mat none;
        ImageStaking::SURFInvoker body(grey, sum, marks, none, true, false);
        body(cv::Range(0, 3));
        QCOMPARE(marks[0].size, 15.0f);
        QVERIFY(marks[0].angle >= 0);
        QCOMPARE(marks[1].size, -1.0f);
        QCOMPARE(marks[2].size, -1.0f);
        // Removal keeps each descriptor row with its keypoint.
        SurfPoints points(5);
        cv::Mat rows(5, 128, CV_32F);
        for (int i = 0; i < 5; ++i) {
            // Odd indices carry the mark, so points 0, 2 and 4 remain. Each row is filled with its
            // index, hence 2 * i in both the response and the last column.
            points[size_t(i)] = surfPoint(float(i), i % 2 ? -1 : 9, 0, 0, 0);
            rows.row(i).setTo(float(i));
        }
        QCOMPARE(ImageStaking::removeDroppedKeypoints(points, rows), 3);
        QCOMPARE(points.size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(points[size_t(i)].response, float(2 * i));
            QCOMPARE(rows.at<float>(i, 127), float(2 * i));
        }
    }

    void descriptorsAreUnitRowsAndAnglesComeWithout()
    {
        const cv::Mat grey = texturedPicture(240, 320, 7, 1);
        const SurfResult r = surfOf(grey);
        QVERIFY(r.keypoints.size() > 20);
        QCOMPARE(r.descriptors.rows, int(r.keypoints.size()));
        QCOMPARE(r.descriptors.cols, 128);
        for (int i = 0; i < r.descriptors.rows; ++i)
            QVERIFY(std::fabs(cv::norm(r.descriptors.row(i)) - 1.0) < 1e-4);
        for (size_t i = 1; i < r.keypoints.size(); ++i)
            QVERIFY(r.keypoints[i - 1].response >= r.keypoints[i].response);
        // Without descriptors the same points must come back with the same angles, so orientation
        // does not depend on describing.
        const SurfResult bare = surfOf(grey, 3, false);
        QCOMPARE(bare.keypoints.size(), r.keypoints.size());
        for (size_t i = 0; i < bare.keypoints.size(); ++i) {
            QVERIFY(bare.keypoints[i].angle >= 0 && bare.keypoints[i].angle < 360);
            QCOMPARE(bare.keypoints[i].angle, r.keypoints[i].angle);
        }
    }

    void aQuarterTurnTurnsTheFeatures()
    {
        // Sides that are multiples of 8 keep every octave's sampling grid.
        const cv::Mat grey = texturedPicture(240, 320, 11, 1);
        cv::Mat turned;
        cv::rotate(grey, turned, cv::ROTATE_90_CLOCKWISE);
        const SurfResult a = surfOf(grey), b = surfOf(turned);
        std::vector<std::vector<ImageStaking::DMatch>> lists;
        const cv::Mat &query = a.descriptors, &train = b.descriptors;
        runJob(3, [&](StackJobWorker &w, int from, int to) { w.knnMatch(query, train, lists, 2, false, from, to); });
        const int strongest = 30;
        int found = 0, matched = 0;
        for (int i = 0; i < strongest; ++i) {
            const ImageStaking::KeyPoint &k = a.keypoints[size_t(i)];
            // Clockwise: (x, y) goes to (rows - 1 - y, x).
            const float tx = float(grey.rows - 1) - k.y, ty = k.x;
            // A turned point may land one sampling step away, and that step doubles with each
            // octave.
            const float step = float(1 << k.octave);
            int at = -1;
            for (size_t j = 0; j < b.keypoints.size() && at < 0; ++j)
                if (std::fabs(b.keypoints[j].x - tx) <= step && std::fabs(b.keypoints[j].y - ty) <= step &&
                    b.keypoints[j].size == k.size)
                    at = int(j);
            if (at < 0)
                continue;
            ++found;
            // The angle, atan2 of minus the top-minus-bottom wavelet over the
            // right-minus-left one, grows by a quarter turn.
            const double turn = std::fmod(double(b.keypoints[size_t(at)].angle) - k.angle + 720.0, 360.0);
            QVERIFY2(std::fabs(turn - 90.0) <= 5.0, qPrintable(QString::number(turn)));
            const auto &l = lists[size_t(i)];
            // The match counts only if it beats the second best by the 0.7 ratio and names the
            // very point found by geometry. The size check comes first because a list may hold
            // fewer than two entries.
            if (l.size() == 2 && 0.7 * l[1].distance > l[0].distance && l[0].trainIdx == at)
                ++matched;
        }
        QVERIFY2(found >= strongest * 9 / 10, qPrintable(QString::number(found)));
        QVERIFY2(matched > found / 2, qPrintable(QString::number(matched)));
    }

    // The patch sampled where the resize reads equals the patch of the whole window,
    // on odd image sizes, at the centre, at edges and outside, for the sizes of every
    // octave and turned by any angle; the stale bytes of the window buffer never
    // reach it.
    void sampledPatchesEqualWholeWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("37 x 23") << 37 << 23;
        QTest::newRow("101 x 77") << 101 << 77;
        QTest::newRow("333 x 211") << 333 << 211;
    }
    void sampledPatchesEqualWholeWindows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const cv::Mat grey = texturedPicture(height, width, 5, 1);
        const float w = float(width), h = float(height);
        const float places[][2] = {
            {w / 2, h / 2}, {0.3f, 0.7f}, {w - 1.2f, h - 0.4f}, {w * 0.8f, 2.5f}, {-3.f, h + 4.f}};
        std::vector<uchar> buffer;
        std::vector<char> taps;
        for (float size : {9.f, 15.f, 27.f, 51.f, 99.f, 216.f}) {
            const float s = size * 1.2f / 9.0f;
            // Must give the same side as wholeWindowPatch, as the buffer is sized from it. The
            // sizes listed lead to windows from 25 to 604 pixels.
            const int window = int((ImageStaking::SURFInvoker::kPatch + 1) * s);
            for (const auto &place : places)
                for (float direction : {0.f, 17.3f, 90.f, 213.7f, 359.9f}) {
                    buffer.assign(size_t(window) * window, 0xAB);
                    uchar bytes[21 * 21];
                    // The matrix only wraps the array on the stack. Its 21 x 21 must equal the
                    // reference's kPatch + 1, since cv::norm needs equal sizes.
                    cv::Mat patch(21, 21, CV_8U, bytes);
                    ImageStaking::orientedPatch(grey, place[0], place[1], s, direction, patch, buffer.data(), taps);
                    const cv::Mat expected = wholeWindowPatch(grey, place[0], place[1], s, direction);
                    QVERIFY2(cv::norm(patch, expected, cv::NORM_INF) == 0.0,
                             qPrintable(QStringLiteral("size %1 at %2, %3 turned %4")
                                            .arg(size).arg(place[0]).arg(place[1]).arg(direction)));
                }
        }
    }

    void oneAndEightThreadsAgree()
    {
        const cv::Mat grey = texturedPicture(200, 260, 13, 1);
        // Points are compared by index and by exact value, so neither their order nor their
        // rounding may depend on how the work was split.
        const SurfResult one = surfOf(grey, 1), eight = surfOf(grey, 8);
        QCOMPARE(one.keypoints.size(), eight.keypoints.size());
        QVERIFY(!one.keypoints.empty());
        for (size_t i = 0; i < one.keypoints.size(); ++i) {
            const ImageStaking::KeyPoint &p = one.keypoints[i], &q = eight.keypoints[i];
            QCOMPARE((std::array<float, 5>{p.x, p.y, p.size, p.angle, p.response}),
                     (std::array<float, 5>{q.x, q.y, q.size, q.angle, q.response}));
            QCOMPARE(p.octave, q.octave);
            QCOMPARE(p.classId, q.classId);
        }
        QCOMPARE(cv::norm(one.descriptors, eight.descriptors, cv::NORM_INF), 0.0);
    }
};

// Registers the class with the test runner; the moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
LV_TEST_CLASS(TstStackSurf)
#include "tst_stacksurf.moc"
