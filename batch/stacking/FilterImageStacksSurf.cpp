/*
 * Finds SURF keypoints in an image and describes them. findKeypoints makes an 8-bit grey image,
 * halved while too large, and hands it to SURF_detectAndCompute, which builds an integral image
 * and runs three parallel bodies in a fixed order: one fills determinant and trace layers, the
 * next searches them for maxima, the last adds angles and descriptors. The bodies hold pointers to
 * the caller's matrices and vectors, which must outlive the run. A body that catches an OpenCV or
 * allocation error sets a shared atomic flag, which the caller turns into an exception once
 * callThread returns. Sorting precedes description, so descriptor row k belongs to keypoint k.
 */
#include "FilterImageStacksWorker.h"

#include "ImageStacksTypes.h"

#include <opencv2/imgproc.hpp>

#include <QMutexLocker>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

// SURF features: determinant-of-Hessian maxima of box filters over an integral
// image, Haar-wavelet orientation and the 4 x 4-block descriptor of an oriented
// window, each pass a parallel body on the filter threads.

namespace {

using SurfStages = ProgressUtil::ProgressHelper;
using ImageStaking::BoxTerm;
using ImageStaking::KeyPoint;
using ImageStaking::roundHalfUp;

// Longest side searched, in pixels. It also keeps the 32-bit integral image in range: 255 * 2048 *
// 2048 is about 1.07e9, below the int limit of about 2.15e9.
constexpr int kSurfMaxSide = 2048;
constexpr int kSurfOctaves = 4;
constexpr int kSurfLayers = 2;
// Compared with the determinant itself. One value serves all filter sizes because scaleBoxTerms
// divides each box by its area.
constexpr double kSurfThreshold = 600.0;

// Second-derivative layouts at size 9.
const int kDxx[3][5] = {{0, 2, 3, 7, 1}, {3, 2, 6, 7, -2}, {6, 2, 9, 7, 1}};
// A row holds x1, y1, x2, y2 and a weight, with the end coordinates exclusive. The weights of a
// layout add up to zero, so a uniform area gives no response.
const int kDyy[3][5] = {{2, 0, 7, 3, 1}, {2, 3, 7, 6, -2}, {2, 6, 7, 9, 1}};
const int kDxy[4][5] = {{1, 1, 4, 4, 1}, {5, 1, 8, 4, -1}, {1, 5, 4, 8, -1}, {5, 5, 8, 8, 1}};
// First-derivative Haar wavelets at size 4.
const int kHaarX[2][5] = {{0, 0, 2, 4, -1}, {2, 0, 4, 4, 1}};
// The top half counts +1 and the bottom half -1, so the result is the negative of the gradient
// down the image. SURFInvoker turns the sign back when it takes the angle.
const int kHaarY[2][5] = {{0, 0, 4, 2, 1}, {0, 2, 4, 4, -1}};

void surfFailed(std::atomic<bool> *failed)
{
    // Runs on the filter threads, hence the atomic. A null flag is accepted.
    if (failed)
        failed->store(true);
}

// One Newton step on the quadratic through the 3 x 3 x 3 neighbourhood (lower,
// middle and upper layer, 9 values each, row-major); false when the system is
// singular or the offset leaves the sample.
bool refineKeypoint(const float n[3][9], int step, int sizeStep, KeyPoint &kp)
{
    // The index is n[layer][3 * row + column]: 4 is the centre, 3 and 5 its left and right, 1 and
    // 7 above and below. Central differences give the gradient g and the Hessian a, and the offset
    // x solves a * x = -g. In one dimension the values 4, 10, 8 give g = 2 and h = -8, so the peak
    // lies 2 / 8 = 0.25 of a sample to the right.
    const float g0 = (n[1][5] - n[1][3]) / 2, g1 = (n[1][7] - n[1][1]) / 2, g2 = (n[2][4] - n[0][4]) / 2;
    const float b[3] = {-g0, -g1, -g2};
    const float hxx = n[1][3] - 2 * n[1][4] + n[1][5];
    const float hyy = n[1][1] - 2 * n[1][4] + n[1][7];
    const float hss = n[0][4] - 2 * n[1][4] + n[2][4];
    const float hxy = (n[1][8] - n[1][6] - n[1][2] + n[1][0]) / 4;
    const float hxs = (n[2][5] - n[2][3] - n[0][5] + n[0][3]) / 4;
    const float hys = (n[2][7] - n[2][1] - n[0][7] + n[0][1]) / 4;
    const float a[3][3] = {{hxx, hxy, hxs}, {hxy, hyy, hys}, {hxs, hys, hss}};
    auto det3 = [](const float m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const float d = det3(a);
    float x[3] = {0, 0, 0};
    if (d != 0.0f) {
        const float inv = 1.0f / d;
        // Cramer's rule: x[c] is the determinant with column c replaced by b, divided by the
        // determinant of a.
        for (int c = 0; c < 3; ++c) {
            float m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    m[r][k] = k == c ? b[r] : a[r][k];
            x[c] = det3(m) * inv;
        }
    }
    // A singular system leaves x at zero, and the first test turns that into a refusal. A NaN
    // offset fails the comparisons with 1 and is refused too.
    const bool ok = (x[0] != 0 || x[1] != 0 || x[2] != 0) && std::fabs(x[0]) <= 1 && std::fabs(x[1]) <= 1 &&
                    std::fabs(x[2]) <= 1;
    if (ok) {
        // Offsets are in samples, so they are scaled by the pixel step and by the size gap to the
        // layer below. In octave 1 (step 2, size gap 12) an offset of 0.25 in x and in scale moves
        // x by 0.5 pixels and turns size 30 into 33. On a refusal kp stays unchanged.
        kp.x += x[0] * float(step);
        kp.y += x[1] * float(step);
        kp.size = float(roundHalfUp(kp.size + x[2] * float(sizeStep)));
    }
    return ok;
}

// Strongest first; ties by larger size, higher octave, larger y, smaller x.
bool keypointBefore(const KeyPoint &a, const KeyPoint &b)
{
    // The threads append their finds in no fixed order, so this comparison alone makes the
    // keypoint order repeatable. It has to remain a strict ordering, as std::sort requires: equal
    // points must give false both ways.
    if (a.response != b.response)
        return a.response > b.response;
    if (a.size != b.size)
        return a.size > b.size;
    if (a.octave != b.octave)
        return a.octave > b.octave;
    if (a.y != b.y)
        return a.y > b.y;
    if (a.x != b.x)
        return a.x < b.x;
    // Last tie: the larger classId first. The angle needs no test, since it is still -1 for the
    // detector's points when they are sorted.
    return a.classId > b.classId;
}

// Turns an interpolated value into the pixel type of the destination; resizeCorners picks the
// specialization by T.
template <typename T>
T resizeStore(float v);

template <>
uchar resizeStore<uchar>(float v)
{
    // Rounds first and clamps before the cast, because a value outside 0 to 255 would wrap in
    // uchar.
    return uchar(std::min(255, std::max(0, roundHalfUp(v))));
}

template <>
float resizeStore<float>(float v)
{
    return v;
}

// Brings a tap index back into 0 to n - 1. The usual case is one past the end: with n = 21, index
// 21 becomes 2 * 21 - 1 - 21 = 20. The final clamp covers indices that one reflection can't bring
// back.
int resizeMirror(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = 2 * n - 1 - i;
    return std::min(std::max(i, 0), n - 1);
}

// Where the corner-aligned resize samples one axis for the destination index i at
// the ratio (source size - 1) / (destination size - 1): the position f and the two
// source indices around it, before mirroring.
struct CornerTap
{
    float f;
    int i0;
    int i1;
};

CornerTap cornerTap(double ratio, int i)
{
    const float f = float(i * ratio);
    const int i0 = int(f);
    int i1 = int(std::ceil(f));
    // On an exact hit floor and ceiling coincide. Forcing them one apart keeps the divisor in
    // resizeCorners from being zero; the extra tap then has weight zero, but its index is still
    // read and so must be mirrored.
    if (i1 == i0)
        i1 = i0 + 1;
    return {f, i0, i1};
}

// Marks in used (resized to source) the source indices of one axis that the resize
// to destination samples reads.
void markCornerTaps(int source, int destination, std::vector<char> &used)
{
    // Has to use the same cornerTap and resizeMirror as resizeCorners, since orientedPatch leaves
    // unmarked pixels of its window unwritten. For 84 source and 21 destination samples the ratio
    // is 83 / 20 = 4.15: destination 1 reads 4 and 5, destination 2 reads 8 and 9, and 2, 3, 6 and
    // 7 stay unmarked.
    used.assign(size_t(std::max(source, 0)), 0);
    if (destination < 2 || source < 1)
        return;
    const double ratio = double(source - 1) / (destination - 1);
    for (int i = 0; i < destination; ++i) {
        const CornerTap t = cornerTap(ratio, i);
        used[size_t(resizeMirror(t.i0, source))] = 1;
        used[size_t(resizeMirror(t.i1, source))] = 1;
    }
}

// Bilinear resize that maps the first and last source samples onto the first and last destination
// samples. CN is the number of interleaved channels, and T must match the element type of both
// matrices, because the rows are read through raw pointers.
template <typename T, int CN>
void resizeCorners(const cv::Mat &src, cv::Mat &dst)
{
    // Needs at least two destination rows and columns, or these divisions are by zero; resize
    // checks that before it calls.
    const double ry = double(src.rows - 1) / (dst.rows - 1), rx = double(src.cols - 1) / (dst.cols - 1);
    for (int r = 0; r < dst.rows; ++r) {
        const CornerTap ty = cornerTap(ry, r);
        const float fy = ty.f;
        const int y0 = ty.i0, y1 = ty.i1;
        const T *s0 = src.ptr<T>(resizeMirror(y0, src.rows));
        const T *s1 = src.ptr<T>(resizeMirror(y1, src.rows));
        T *d = dst.ptr<T>(r);
        for (int c = 0; c < dst.cols; ++c) {
            const CornerTap tx = cornerTap(rx, c);
            const float fx = tx.f;
            const int x0 = tx.i0, x1 = tx.i1;
            // Mirrored indices address the pixels, while the weights below use the unmirrored x0
            // and x1. Mixing them up would make the weights wrong at the border, where both taps
            // can fall on the same pixel.
            const int m0 = resizeMirror(x0, src.cols) * CN, m1 = resizeMirror(x1, src.cols) * CN;
            const double scale = 1.0 / (double(x1 - x0) * double(y1 - y0));
            const float w00 = (float(x1) - fx) * (float(y1) - fy), w01 = (fx - float(x0)) * (float(y1) - fy);
            const float w10 = (float(x1) - fx) * (fy - float(y0)), w11 = (fx - float(x0)) * (fy - float(y0));
            for (int k = 0; k < CN; ++k) {
                const float v = float(s0[m0 + k]) * w00 + float(s0[m1 + k]) * w01 + float(s1[m0 + k]) * w10 +
                                float(s1[m1 + k]) * w11;
                d[c * CN + k] = resizeStore<T>(float(double(v) * scale));
            }
        }
    }
}

} // namespace

namespace ImageStaking {

// Static, so the copies of the body on different threads share one lock around the common keypoint
// vector.
QMutex SURFFindInvoker::findMaximaInLayer_m;

// Scales a box layout from baseSize to newSize and turns its corners into offsets from the
// window's top left in the integral image. The stride counts elements, not bytes, and callers pass
// the column count, which relies on integral rows without padding. For size 15 the first kDxx box
// (0, 2, 3, 7) has ratio 1.667 and becomes (0, 3, 5, 12) with weight 1 / (5 * 9).
void scaleBoxTerms(const int (*boxes)[5], BoxTerm *terms, int count, int baseSize, int newSize, int stride)
{
    const float ratio = float(newSize) / float(baseSize);
    for (int k = 0; k < count; ++k) {
        const int x1 = roundHalfUp(ratio * float(boxes[k][0]));
        const int y1 = roundHalfUp(ratio * float(boxes[k][1]));
        const int x2 = roundHalfUp(ratio * float(boxes[k][2]));
        const int y2 = roundHalfUp(ratio * float(boxes[k][3]));
        terms[k].p0 = y1 * stride + x1;
        terms[k].p1 = y2 * stride + x1;
        terms[k].p2 = y1 * stride + x2;
        terms[k].p3 = y2 * stride + x2;
        // Uses the rounded side lengths, not the ideal ones, so the layout still cancels on a
        // uniform area after rounding.
        terms[k].weight = float(boxes[k][4]) / (float(x2 - x1) * float(y2 - y1));
    }
}

SURFBuildInvoker::SURFBuildInvoker(const cv::Mat &integralImage, const std::vector<int> &sizes,
                                   const std::vector<int> &steps, std::vector<cv::Mat> &determinants,
                                   std::vector<cv::Mat> &traces, std::atomic<bool> *failed)
    : sum(&integralImage), sizes(&sizes), steps(&steps), dets(&determinants), traces(&traces), failed(failed)
{
    // Pieces of about this many responses, so that the threads' shares of the pieces
    // (runs of them in layer order) hold about the same work whatever the octaves.
    constexpr qint64 kPieceResponses = 32 * 1024;
    // A 1024 x 1024 image at size 9 and step 1 has 1016 x 1016 = 1032256 responses, which makes 31
    // pieces of 32 or 33 rows. The bounds rowsOut * k / count leave no gap or overlap between
    // neighbouring pieces, and the 64-bit product can't overflow.
    auto list = std::make_shared<std::vector<Piece>>();
    const int rows = integralImage.rows - 1, cols = integralImage.cols - 1;
    for (size_t layer = 0; layer < sizes.size() && layer < steps.size(); ++layer) {
        const int size = sizes[layer], step = steps[layer];
        // A filter larger than the image has no position, so its layer gets no piece and its
        // matrices stay unfilled. The margin in findMaximaInLayer keeps the search from reading
        // them.
        if (size > rows || size > cols || step < 1)
            continue;
        const int rowsOut = 1 + (rows - size) / step, colsOut = 1 + (cols - size) / step;
        const qint64 responses = qint64(rowsOut) * colsOut;
        // At least one piece, even for a layer with few responses, and never more pieces than
        // rows, so no piece is empty.
        const int count = int(std::min<qint64>(rowsOut, std::max<qint64>(1, responses / kPieceResponses)));
        for (int k = 0; k < count; ++k)
            list->push_back({int(layer), int(qint64(rowsOut) * k / count), int(qint64(rowsOut) * (k + 1) / count)});
    }
    pieces = list;
}

SURFBuildInvoker::~SURFBuildInvoker() = default;

// The work count to give callThread: ranges passed to this body index pieces, not layers or rows.
int SURFBuildInvoker::pieceCount() const
{
    return int(pieces->size());
}

void SURFBuildInvoker::operator()(const cv::Range &range) const
{
    try {
        for (int k = range.start; k < range.end; ++k) {
            // Pieces cover separate rows of the output layers, so threads working on different
            // pieces write without a lock.
            const Piece &piece = (*pieces)[size_t(k)];
            const int layer = piece.layer;
            const int size = (*sizes)[size_t(layer)], step = (*steps)[size_t(layer)];
            BoxTerm dx[3], dy[3], dxy[4];
            // Computed anew for each piece, because one range can run across pieces of different
            // layers and so of different sizes.
            scaleBoxTerms(kDxx, dx, 3, 9, size, sum->cols);
            scaleBoxTerms(kDyy, dy, 3, 9, size, sum->cols);
            scaleBoxTerms(kDxy, dxy, 4, 9, size, sum->cols);
            const int cols = sum->cols - 1;
            const int colsOut = 1 + (cols - size) / step;
            // Half the filter size in samples. A window's response is stored at its centre, not
            // its corner: at size 15 and step 1 the window starting at 0 lands at index 7. Layers
            // of an octave thereby line up, and the search can compare the same r and c across
            // them.
            const int margin = (size / 2) / step;
            cv::Mat &det = (*dets)[size_t(layer)];
            cv::Mat &trace = (*traces)[size_t(layer)];
            for (int r = piece.rowStart; r < piece.rowEnd; ++r) {
                const int *origin = sum->ptr<int>(r * step);
                float *detRow = det.ptr<float>(r + margin) + margin;
                float *traceRow = trace.ptr<float>(r + margin) + margin;
                for (int c = 0; c < colsOut; ++c, origin += step) {
                    const float vxx = boxResponse(origin, dx, 3);
                    const float vyy = boxResponse(origin, dy, 3);
                    const float vxy = boxResponse(origin, dxy, 4);
                    detRow[c] = vxx * vyy - 0.81f * vxy * vxy;
                    traceRow[c] = vxx + vyy;
                }
            }
        }
    } catch (const cv::Exception &) {
        // The exception stops here instead of leaving the worker thread. The rest of this range
        // stays undone, and the caller must look at the flag before it uses the results.
        surfFailed(failed);
    } catch (const std::bad_alloc &) {
        surfFailed(failed);
    }
}

QString SURFBuildInvoker::bodyName() const
{
    return QStringLiteral("SURFBuildInvoker");
}

// The copy holds the same pointers, so it writes into the same output layers as the original.
ImageStacksBody *SURFBuildInvoker::copyBody() const
{
    return new SURFBuildInvoker(*this);
}

void SURFBuildInvoker::runRange(int start, int end)
{
    (*this)(cv::Range(start, end));
}

SURFFindInvoker::SURFFindInvoker(const cv::Mat &integralImage, const cv::Mat &maskIntegral,
                                 const std::vector<cv::Mat> &determinants, const std::vector<cv::Mat> &traces,
                                 const std::vector<int> &sizes, const std::vector<int> &steps,
                                 const std::vector<int> &detectionLayers, std::vector<KeyPoint> &keypoints,
                                 int layersPerOctave, float threshold, std::atomic<bool> *failed)
    : sum(&integralImage), maskSum(&maskIntegral), dets(&determinants), traces(&traces), sizes(&sizes),
      steps(&steps), middleIndices(&detectionLayers), keypoints(&keypoints), layersPerOctave(layersPerOctave),
      threshold(threshold), failed(failed)
{
}

SURFFindInvoker::~SURFFindInvoker() = default;

void SURFFindInvoker::findMaximaInLayer(const cv::Mat &integralImage, const cv::Mat &, const std::vector<cv::Mat> &dets,
                                        const std::vector<cv::Mat> &traces, const std::vector<int> &sizes,
                                        std::vector<KeyPoint> &keypoints, int octave, int layer, float threshold,
                                        int step)
{
    // Needs a layer below and one above in the same octave, which is why the detector lists only
    // the inner layers as middle ones.
    const int size = sizes[size_t(layer)];
    const int layerRows = (integralImage.rows - 1) / step, layerCols = (integralImage.cols - 1) / step;
    // Taken from the next larger filter, whose valid area is the smallest of the three, plus one
    // sample for the 3 x 3 neighbourhood. If that filter exceeds the image, twice the margin is
    // more than the layer's rows or columns and the loops don't run, so unfilled layers are never
    // read.
    const int margin = (sizes[size_t(layer) + 1] / 2) / step + 1;
    const cv::Mat &lower = dets[size_t(layer) - 1], &middle = dets[size_t(layer)], &upper = dets[size_t(layer) + 1];
    // One stride serves all three layers, because the detector creates the matrices of an octave
    // with equal dimensions.
    const int stride = int(middle.step / sizeof(float));
    std::vector<KeyPoint> found;
    for (int r = margin; r < layerRows - margin; ++r) {
        const float *detRow = middle.ptr<float>(r);
        const float *traceRow = traces[size_t(layer)].ptr<float>(r);
        for (int c = margin; c < layerCols - margin; ++c) {
            const float v = detRow[c];
            // Written as a negation so that a NaN response is skipped as well.
            if (!(v > threshold))
                continue;
            const float *l = lower.ptr<float>(r) + c, *m = detRow + c, *u = upper.ptr<float>(r) + c;
            const float n[3][9] = {{l[-stride - 1], l[-stride], l[-stride + 1], l[-1], l[0], l[1], l[stride - 1],
                                    l[stride], l[stride + 1]},
                                   {m[-stride - 1], m[-stride], m[-stride + 1], m[-1], m[0], m[1], m[stride - 1],
                                    m[stride], m[stride + 1]},
                                   {u[-stride - 1], u[-stride], u[-stride + 1], u[-1], u[0], u[1], u[stride - 1],
                                    u[stride], u[stride + 1]}};
            bool maximum = true;
            for (int k = 0; k < 27 && maximum; ++k)
                maximum = k == 13 || v > n[k / 9][k % 9];
            if (!maximum)
                continue;
            // Undoes the margin shift of the build pass to find the window's top left in pixels.
            // With size 30, step 2 and r = 20 the shift is 7 samples, so oy = 2 * (20 - 7) = 26
            // and the centre is y = 26 + 14.5 = 40.5.
            const int oy = step * (r - (size / 2) / step), ox = step * (c - (size / 2) / step);
            KeyPoint kp;
            kp.x = float(ox) + float(size - 1) * 0.5f;
            kp.y = float(oy) + float(size - 1) * 0.5f;
            kp.size = float(size);
            // A placeholder until SURFInvoker sets the orientation.
            kp.angle = -1.0f;
            kp.response = v;
            kp.octave = octave;
            const float t = traceRow[c];
            // Sign of the trace: 1 for a spot darker than its surroundings, -1 for a brighter one.
            kp.classId = t > 0 ? 1 : (t < 0 ? -1 : 0);
            // The gap to the layer below equals the gap to the one above, since sizes grow evenly
            // within an octave; refineKeypoint can therefore use one value for both directions.
            if (refineKeypoint(n, step, size - sizes[size_t(layer) - 1], kp))
                found.push_back(kp);
        }
    }
    if (found.empty())
        return;
    // Finds are gathered in a local vector, so the lock is held once per layer for the append and
    // not during the search.
    QMutexLocker lock(&findMaximaInLayer_m);
    keypoints.insert(keypoints.end(), found.begin(), found.end());
}

void SURFFindInvoker::operator()(const cv::Range &range) const
{
    try {
        for (int i = range.start; i < range.end; ++i) {
            // The range counts entries of the middle layer list, layersPerOctave for each octave.
            // With two per octave, entry 5 is in octave 5 / 2 = 2 and stands for layer index 10.
            const int layer = (*middleIndices)[size_t(i)];
            const int octave = i / layersPerOctave;
            findMaximaInLayer(*sum, *maskSum, *dets, *traces, *sizes, *keypoints, octave, layer, threshold,
                              (*steps)[size_t(layer)]);
        }
    } catch (const cv::Exception &) {
        surfFailed(failed);
    } catch (const std::bad_alloc &) {
        surfFailed(failed);
    }
}

QString SURFFindInvoker::bodyName() const
{
    return QStringLiteral("SURFFindInvoker");
}

ImageStacksBody *SURFFindInvoker::copyBody() const
{
    return new SURFFindInvoker(*this);
}

void SURFFindInvoker::runRange(int start, int end)
{
    (*this)(cv::Range(start, end));
}

SURFInvoker::SURFInvoker(const cv::Mat &image, const cv::Mat &integralImage, std::vector<KeyPoint> &keypoints,
                         cv::Mat &descriptors, bool descriptor128, bool upright, std::atomic<bool> *failed)
    : img(&image), sum(&integralImage), keypoints(&keypoints), descriptors(&descriptors), extended(descriptor128),
      upright(upright), failed(failed)
{
    // Built once here and only read later, so the copies on the threads can share the tables.
    auto t = std::make_shared<Tables>();
    const cv::Mat gOri = cv::getGaussianKernel(2 * kOriRadius + 1, 2.5, CV_32F);
    for (int i = -kOriRadius; i <= kOriRadius; ++i)
        for (int j = -kOriRadius; j <= kOriRadius; ++j) {
            // Keeps the sample offsets inside a disc, so the set of samples favours no direction.
            // The loop order fixes the order in which the float sums are taken later.
            if (i * i + j * j > kOriRadius * kOriRadius)
                continue;
            t->offsetX[t->count] = i;
            t->offsetY[t->count] = j;
            t->weight[t->count] = gOri.at<float>(i + kOriRadius) * gOri.at<float>(j + kOriRadius);
            ++t->count;
        }
    // The float constant is widened on purpose of type only: 3.3f as a double is not exactly 3.3,
    // and writing 3.3 would change the weights slightly.
    const cv::Mat gDesc = cv::getGaussianKernel(kPatch, double(3.3f), CV_32F);
    for (int i = 0; i < kPatch; ++i)
        for (int j = 0; j < kPatch; ++j)
            t->descriptorWeight[i * kPatch + j] = gDesc.at<float>(i) * gDesc.at<float>(j);
    tables = t;
}

SURFInvoker::~SURFInvoker() = default;

void SURFInvoker::operator()(const cv::Range &range) const
{
    try {
        const Tables &t = *tables;
        const int samples = t.count;
        float X[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)], Y[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)];
        // One row and column more than the gradients need, since each gradient is a difference
        // over a 2 x 2 cell.
        uchar patch[kPatch + 1][kPatch + 1];
        float DX[kPatch][kPatch], DY[kPatch][kPatch];
        // A header over the stack array: what orientedPatch writes into patchMat is read below
        // through patch. This holds only while the matrix keeps its size and type and so isn't
        // reallocated.
        cv::Mat patchMat(kPatch + 1, kPatch + 1, CV_8U, patch);
        float maxSize = 0;
        for (int k = range.start; k < range.end; ++k)
            maxSize = std::max(maxSize, (*keypoints)[size_t(k)].size);
        // Sized for the largest keypoint of the range, so one buffer serves all its windows. The
        // lower bound of 1 covers a range whose sizes are all zero.
        const int maxWindow = std::max(int(std::ceil((kPatch + 1) * maxSize * 1.2f / 9.0f)), 1);
        std::vector<uchar> windowBuffer(size_t(maxWindow) * maxWindow);
        std::vector<char> taps;
        const bool describe = descriptors && !descriptors->empty();
        for (int k = range.start; k < range.end; ++k) {
            KeyPoint &kp = (*keypoints)[size_t(k)];
            const float s = kp.size * 1.2f / 9.0f;
            // Side of the Haar wavelets, always even so that both halves are equally wide. A
            // keypoint of size 21 has s = 2.8 and g = 2 * 6 = 12.
            const int g = 2 * roundHalfUp(2 * s);
            if (sum->rows < g || sum->cols < g) {
                // A size of -1 marks the keypoint as dropped. It can't be erased here, because
                // other threads address the vector by index; its descriptor row stays unwritten
                // until removeDroppedKeypoints closes the gap.
                kp.size = -1;
                continue;
            }
            float direction = 360.0f - 90.0f;
            if (!upright) {
                BoxTerm hx[2], hy[2];
                scaleBoxTerms(kHaarX, hx, 2, 4, g, sum->cols);
                scaleBoxTerms(kHaarY, hy, 2, 4, g, sum->cols);
                int n = 0;
                for (int i = 0; i < samples; ++i) {
                    const int px = roundHalfUp(kp.x + float(t.offsetX[i]) * s - float(g - 1) / 2);
                    const int py = roundHalfUp(kp.y + float(t.offsetY[i]) * s - float(g - 1) / 2);
                    // The wavelet reads the integral image up to row py + g and column px + g, so
                    // both must still be valid indices. Samples that don't fit are left out, not
                    // clamped.
                    if (py < 0 || py >= sum->rows - g || px < 0 || px >= sum->cols - g)
                        continue;
                    const int *origin = sum->ptr<int>(py) + px;
                    X[n] = boxResponse(origin, hx, 2) * t.weight[i];
                    Y[n] = boxResponse(origin, hy, 2) * t.weight[i];
                    ++n;
                }
                if (n == 0) {
                    kp.size = -1;
                    continue;
                }
                float angles[(2 * kOriRadius + 1) * (2 * kOriRadius + 1)];
                cv::Mat angleMat(1, n, CV_32F, angles);
                cv::phase(cv::Mat(1, n, CV_32F, X), cv::Mat(1, n, CV_32F, Y), angleMat, true);
                // The sums of the wavelets within 30 degrees of each 5-degree step, all
                // steps at once, each step's sum taking its samples in order. A sample
                // lies within the steps of the 13 around its own (turned into 0 to
                // 355 degrees); those are tested.
                constexpr int kSteps = 360 / 5;
                float sumX[kSteps] = {}, sumY[kSteps] = {};
                for (int j = 0; j < n; ++j) {
                    const int degree = roundHalfUp(angles[j]);
                    for (int near = degree / 5 - 6; near <= degree / 5 + 6; ++near) {
                        const int a = (near % kSteps + kSteps) % kSteps;
                        // The angles are compared on a circle, so a difference above 330 also
                        // means within 30 degrees. For degree 3, step 67 (335 degrees) differs by
                        // 332 and counts, while step 66 (330 degrees) differs by 327 and doesn't.
                        const int d = std::abs(degree - 5 * a);
                        if (d < 30 || d > 330) {
                            sumX[a] += X[j];
                            sumY[a] += Y[j];
                        }
                    }
                }
                float bestX = 0, bestY = 0, best = 0;
                for (int a = 0; a < kSteps; ++a) {
                    const float sx = sumX[a], sy = sumY[a];
                    const float m = sx * sx + sy * sy;
                    // Compares squared lengths, which needs no root. On a tie the smaller angle
                    // stays.
                    if (m > best) {
                        best = m;
                        bestX = sx;
                        bestY = sy;
                    }
                }
                // Y is top minus bottom, so its negation gives the gradient's angle with y
                // pointing down, the convention orientedPatch turns the window by.
                direction = cv::fastAtan2(-bestY, bestX);
            }
            // Only keypoint k and descriptor row k are written for index k, so ranges that don't
            // overlap need no lock.
            kp.angle = direction;
            if (!describe)
                continue;

            orientedPatch(*img, kp.x, kp.y, s, direction, patchMat, windowBuffer.data(), taps);
            for (int i = 0; i < kPatch; ++i)
                for (int j = 0; j < kPatch; ++j) {
                    const float dw = t.descriptorWeight[i * kPatch + j];
                    DX[i][j] = float(patch[i][j + 1] - patch[i][j] + patch[i + 1][j + 1] - patch[i + 1][j]) * dw;
                    DY[i][j] = float(patch[i + 1][j] - patch[i][j] + patch[i + 1][j + 1] - patch[i][j + 1]) * dw;
                }

            float *row = descriptors->ptr<float>(k);
            const int length = extended ? 128 : 64;
            // The sums below add onto the row, and a newly created matrix isn't cleared.
            std::fill(row, row + length, 0.0f);
            double squares = 0;
            float *vec = row;
            for (int bi = 0; bi < 4; ++bi)
                for (int bj = 0; bj < 4; ++bj) {
                    for (int y = bi * 5; y < bi * 5 + 5; ++y)
                        for (int x = bj * 5; x < bj * 5 + 5; ++x) {
                            const float tx = DX[y][x], ty = DY[y][x];
                            // The extended form splits the sums of tx by the sign of ty and those
                            // of ty by the sign of tx. That gives 8 values for each of the 16
                            // blocks, 128 in all, against 4 and 64 in the short form.
                            if (extended) {
                                if (ty >= 0) {
                                    vec[0] += tx;
                                    vec[1] += std::fabs(tx);
                                } else {
                                    vec[2] += tx;
                                    vec[3] += std::fabs(tx);
                                }
                                if (tx >= 0) {
                                    vec[4] += ty;
                                    vec[5] += std::fabs(ty);
                                } else {
                                    vec[6] += ty;
                                    vec[7] += std::fabs(ty);
                                }
                            } else {
                                vec[0] += tx;
                                vec[1] += ty;
                                vec[2] += std::fabs(tx);
                                vec[3] += std::fabs(ty);
                            }
                        }
                    const int per = extended ? 8 : 4;
                    for (int e = 0; e < per; ++e)
                        squares += double(vec[e]) * vec[e];
                    vec += per;
                }
            // Scales the row to unit length, which cancels a change of contrast. The epsilon
            // avoids a division by zero: a flat patch keeps a row of zeros.
            const float scale = float(1.0 / (std::sqrt(squares) + DBL_EPSILON));
            for (int e = 0; e < length; ++e)
                row[e] *= scale;
        }
    } catch (const cv::Exception &) {
        surfFailed(failed);
    } catch (const std::bad_alloc &) {
        surfFailed(failed);
    }
}

QString SURFInvoker::bodyName() const
{
    return QStringLiteral("SURFInvoker");
}

ImageStacksBody *SURFInvoker::copyBody() const
{
    return new SURFInvoker(*this);
}

void SURFInvoker::runRange(int start, int end)
{
    (*this)(cv::Range(start, end));
}

void orientedPatch(const cv::Mat &image, float x, float y, float s, float direction, cv::Mat &patch, uchar *window,
                   std::vector<char> &taps)
{
    constexpr int kSide = SURFInvoker::kPatch + 1;
    // The window of 21 s pixels around the point, turned by the angle; of its pixels
    // only those the resize reads are sampled (the rows and columns it takes).
    const int w = int(kSide * s);
    cv::Mat windowMat(w, w, CV_8U, window);
    markCornerTaps(w, kSide, taps);
    const float phi = direction * 0.017453292f;
    const float sinD = -std::sin(phi), cosD = std::cos(phi);
    const float off = -float(w - 1) / 2;
    // The window's first pixel: half a window back along both turned axes. A step in j moves by
    // (cos, sin) of the angle and a step in i by (-sin, cos), so the patch's rows run along the
    // dominant gradient.
    float startX = x + off * cosD + off * sinD;
    float startY = y - off * sinD + off * cosD;
    const int cols1 = image.cols - 1, rows1 = image.rows - 1;
    const size_t imgStep = image.step;
    // The position advances in the loop header, so it also moves past the rows skipped by
    // continue. The inner loop does the same for columns.
    for (int i = 0; i < w; ++i, startX += sinD, startY += cosD) {
        if (!taps[size_t(i)])
            continue;
        double px = startX, py = startY;
        uchar *out = windowMat.ptr<uchar>(i);
        for (int j = 0; j < w; ++j, px += cosD, py -= sinD) {
            if (!taps[size_t(j)])
                continue;
            const int ix = int(std::floor(px)), iy = int(std::floor(py));
            // Interpolation also reads the pixel to the right and the one below, hence the strict
            // upper bounds. Elsewhere the nearest pixel, clamped to the image, repeats the border.
            if (ix >= 0 && ix < cols1 && iy >= 0 && iy < rows1) {
                const float a = float(px - ix), b = float(py - iy);
                // Byte pointer arithmetic: the image must be 8-bit with one channel, so that
                // adding its step reaches the pixel below.
                const uchar *p = image.ptr<uchar>(iy) + ix;
                out[j] = uchar(roundHalfUp(p[0] * (1.f - a) * (1.f - b) + p[1] * a * (1.f - b) +
                                           p[imgStep] * (1.f - a) * b + p[imgStep + 1] * a * b));
            } else {
                const int cx = std::min(std::max(roundHalfUp(px), 0), cols1);
                const int cy = std::min(std::max(roundHalfUp(py), 0), rows1);
                out[j] = image.at<uchar>(cy, cx);
            }
        }
    }
    ImageStaking::resize(windowMat, patch, cv::Size(kSide, kSide), 0, 0, 3);
}

void sortKeypoints(std::vector<KeyPoint> &keypoints)
{
    // Sorting comes before the cut, so the strongest keypoints are the ones that remain.
    std::sort(keypoints.begin(), keypoints.end(), keypointBefore);
    // Train rows beyond the packed index's 18 bits would match wrong points.
    if (keypoints.size() > size_t(kMaxKeypoints))
        keypoints.resize(size_t(kMaxKeypoints));
}

// Closes the gaps left by dropped keypoints in place and keeps the order. Sizes 15, -1, 21 give
// two keypoints, with row 2 moved to row 1. Since kept never exceeds i, no unread entry is
// overwritten. The descriptor matrix keeps its height, so the caller has to cut it to the returned
// count.
int removeDroppedKeypoints(std::vector<KeyPoint> &keypoints, cv::Mat &descriptors)
{
    const int n = int(keypoints.size());
    const bool rows = !descriptors.empty();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (keypoints[size_t(i)].size <= 0)
            continue;
        if (i != kept) {
            keypoints[size_t(kept)] = keypoints[size_t(i)];
            if (rows)
                std::copy(descriptors.ptr<float>(i), descriptors.ptr<float>(i) + descriptors.cols,
                          descriptors.ptr<float>(kept));
        }
        ++kept;
    }
    keypoints.resize(size_t(kept));
    return kept;
}

void resize(const cv::Mat &src, cv::Mat &dst, cv::Size dsize, double, double, int interpolation)
{
    // Assigning zeros reuses the destination's buffer when size and type already match, which
    // orientedPatch relies on for its array-backed patch. It also means that an interpolation
    // other than 3, an unsupported type or a destination side below 2 gives an all-zero image.
    dst = cv::Mat::zeros(dsize, src.type());
    if (interpolation != 3 || dst.rows < 2 || dst.cols < 2 || src.empty())
        return;
    switch (src.type()) {
    case CV_8UC1:
        resizeCorners<uchar, 1>(src, dst);
        break;
    case CV_32FC1:
        resizeCorners<float, 1>(src, dst);
        break;
    case CV_32FC3:
        resizeCorners<float, 3>(src, dst);
        break;
    default:
        break;
    }
}

} // namespace ImageStaking

cv::Size FilterImageStacksWorker::detectionSize(int width, int height)
{
    // Halves both sides together, with integer division: 5000 x 3000 becomes 2500 x 1500 and then
    // 1250 x 750. A thin image can reach zero, as 5000 x 3 ends at 1250 x 0, so callers must check
    // the result.
    while (width > kSurfMaxSide || height > kSurfMaxSide) {
        width /= 2;
        height /= 2;
    }
    return cv::Size(width, height);
}

void FilterImageStacksWorker::fastHessianDetector(const cv::Mat &integralImage, const cv::Mat &maskIntegral,
                                                  std::vector<ImageStaking::KeyPoint> &keypoints, int octaves,
                                                  int layersPerOctave, float threshold, int progressStart,
                                                  int progressEnd)
{
    SurfStages stages(progressStart, progressEnd);
    stages.add("build", 18);
    stages.add("find", 8);
    stages.analyze();
    const int rows = integralImage.rows - 1, cols = integralImage.cols - 1;
    const int layers = octaves * (layersPerOctave + 2);
    const size_t count = size_t(std::max(layers, 0));
    std::vector<cv::Mat> dets(count), traces(count);
    std::vector<int> sizes(count), steps(count), middle;
    // Step and filter size double with each octave: sizes 9, 15, 21, 27 at step 1, then 18, 30,
    // 42, 54 at step 2. The size measured in samples thus stays the same, and with it the margins
    // of the layers.
    for (int octave = 0, step = 1; octave < octaves; ++octave, step *= 2) {
        for (int layer = 0; layer < layersPerOctave + 2; ++layer) {
            const size_t index = size_t(octave * (layersPerOctave + 2) + layer);
            dets[index].create(rows / step, cols / step, CV_32F);
            traces[index].create(rows / step, cols / step, CV_32F);
            sizes[index] = (9 + 6 * layer) << octave;
            steps[index] = step;
            // The first and last layer of an octave serve only as neighbours for the comparison.
            // With two middle layers per octave the list is 1, 2, 5, 6, 9 and so on.
            if (layer > 0 && layer <= layersPerOctave)
                middle.push_back(int(index));
        }
    }
    // The find pass appends, so old entries must go first.
    keypoints.clear();
    std::atomic<bool> failed(false);
    ImageStaking::SURFBuildInvoker build(integralImage, sizes, steps, dets, traces, &failed);
    ImageStaking::StageRange r = ImageStaking::stageRange(stages, "build");
    // The build pass has to be finished before the find pass starts, because a maximum is compared
    // with the layers on both sides of it.
    callThread(build.bodyName(), build.pieceCount(), &build, r.from, r.to);
    ImageStaking::SURFFindInvoker find(integralImage, maskIntegral, dets, traces, sizes, steps, middle, keypoints,
                                       layersPerOctave, threshold, &failed);
    r = ImageStaking::stageRange(stages, "find");
    callThread(find.bodyName(), int(middle.size()), &find, r.from, r.to);
    // One flag covers both passes. After a failure the layers or the list may be incomplete, so
    // the call throws instead of returning part of the keypoints.
    if (failed.load())
        CV_Error(cv::Error::StsError, "keypoint detection failed");
    ImageStaking::sortKeypoints(keypoints);
}

void FilterImageStacksWorker::SURF_detectAndCompute(double threshold, const cv::_InputArray &image,
                                                    const cv::_InputArray &mask,
                                                    std::vector<ImageStaking::KeyPoint> &keypoints,
                                                    const cv::_OutputArray &descriptors, int progressStart,
                                                    int progressEnd)
{
    SurfStages stages(progressStart, progressEnd);
    stages.add("integral", 10);
    stages.add("detector", 21);
    stages.add("invoker", 45);
    stages.analyze();
    const bool wanted = descriptors.needed();
    const cv::Mat img = image.getMat();
    const cv::Mat maskMat = mask.getMat();
    Q_UNUSED(maskMat)
    keypoints.clear();
    // Returns with an empty keypoint list; descriptors isn't touched here, nor when the detector
    // finds nothing.
    if (img.rows < 2 || img.cols < 2)
        return;
    cv::Mat sum;
    cv::integral(img, sum, CV_32S);
    ImageStaking::StageRange r = ImageStaking::stageRange(stages, "detector");
    fastHessianDetector(sum, cv::Mat(), keypoints, kSurfOctaves, kSurfLayers, float(threshold), r.from, r.to);
    const int n = int(keypoints.size());
    if (n == 0)
        return;
    cv::Mat desc;
    if (wanted) {
        descriptors.create(n, 128, CV_32F);
        // A header on the caller's own buffer, so the threads fill the output directly. If no
        // descriptors are wanted, desc stays empty and SURFInvoker computes only the angles.
        desc = descriptors.getMat();
    }
    std::atomic<bool> failed(false);
    ImageStaking::SURFInvoker body(img, sum, keypoints, desc, true, false, &failed);
    r = ImageStaking::stageRange(stages, "invoker");
    callThread(body.bodyName(), n, &body, r.from, r.to);
    if (failed.load())
        CV_Error(cv::Error::StsError, "keypoint description failed");
    const int kept = ImageStaking::removeDroppedKeypoints(keypoints, desc);
    // Recreates the output with the kept rows only. The header desc still holds the old buffer, so
    // source and destination don't overlap.
    if (kept < n && wanted)
        desc.rowRange(0, kept).copyTo(descriptors);
}

// Keypoint positions and sizes come back in pixels of the reduced image and aren't scaled to the
// input here; a caller needs detectionSize to relate the two.
void FilterImageStacksWorker::findKeypoints(cv::Mat &image, std::vector<ImageStaking::KeyPoint> &keypoints,
                                            cv::Mat &descriptors, int progressStart, int progressEnd)
{
    const cv::Size reduced = detectionSize(image.cols, image.rows);
    SurfStages stages(progressStart, progressEnd);
    stages.add("convert1", 6);
    // Comparing widths is enough, because halving changes any width above zero.
    const bool reduce = reduced.width != image.cols;
    if (reduce)
        stages.add("resize1", 7);
    stages.add("compute1", 80);
    stages.analyze();
    // A thin shot can halve to nothing: no features, and no image of a zero size.
    if (reduced.width < 2 || reduced.height < 2) {
        keypoints.clear();
        return;
    }
    cv::Mat grey;
    ImageStaking::StageRange r = ImageStaking::stageRange(stages, "convert1");
    convertToGray(image, grey, r.from, r.to);
    if (reduce) {
        cv::Mat small;
        r = ImageStaking::stageRange(stages, "resize1");
        resize(grey, small, reduced, 3, r.from, r.to);
        grey = small;
    }
    // The integral image and the patch sampling work on 8-bit pixels, so the conversion comes
    // last, after the resize.
    grey.convertTo(grey, CV_8U);
    r = ImageStaking::stageRange(stages, "compute1");
    SURF_detectAndCompute(kSurfThreshold, grey, cv::noArray(), keypoints, descriptors, r.from, r.to);
}
