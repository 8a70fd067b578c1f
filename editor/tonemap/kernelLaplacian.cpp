/*
 * Does the pixel work of a local contrast operator on float planes, a band of rows at a time. Log
 * luminance is remapped around a reference and reduced to coarser planes; the subtracting
 * upsampling leaves detail levels, which the interpolation accumulates over the references. The
 * adding upsampling rebuilds a plane from such levels, and the last two kernels turn it back into
 * light and scale the colours by it. Each stage reads what an earlier one wrote, in planes the
 * caller provides. The pyramid kernels cover inner rows, while downsampleRow and upsampleRow also
 * handle border rows, with divisors of their own.
 */
#include "KernelLaplacian.h"

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelSimd.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

// The band kernels of the local Laplacian operator: the log luminance of the
// photo, one step down and one step up a float pyramid, the remapping of log
// luminance around a reference level, the blending of one reference's Laplacian
// levels into the output pyramid, the final curve and the write-back of colour.
// Planes are row-major floats; a plane holds at least one float per element of
// the request's declared source size, and a kernel whose keys would take it past
// that returns without writing.

namespace KernelLaplacian {

// The outer product of 0.05, 0.25, 0.4, 0.25, 0.05 with itself, summing to 1. The divisor tables
// below are the partial sums of this very filter, so other weights need other divisors, or flat
// areas change their level at each pyramid step.
const float s_laplacianFilter[25] = {
    0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f, //
    0.0125f, 0.0625f, 0.1f,  0.0625f, 0.0125f, //
    0.02f,   0.1f,    0.16f, 0.1f,    0.02f,   //
    0.0125f, 0.0625f, 0.1f,  0.0625f, 0.0125f, //
    0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f, //
};

// One entry for each of 256 steps, in rows of eight. Entry 128 is practically zero; the entries
// before it are negative and those after it positive.
const float s_laplacianLogResponse[256] = {
    -4.795212f, -4.643136f, -4.491059f, -4.338982f, -4.189246f, -4.041632f, -3.898674f, -3.760742f,
    -3.623115f, -3.484756f, -3.354856f, -3.238337f, -3.133343f, -3.039876f, -2.954551f, -2.875408f,
    -2.799443f, -2.725194f, -2.651571f, -2.578647f, -2.508658f, -2.441072f, -2.375446f, -2.311473f,
    -2.250835f, -2.194669f, -2.144275f, -2.100184f, -2.060936f, -2.02527f, -1.993122f, -1.962077f,
    -1.929582f, -1.894495f, -1.856047f, -1.815768f, -1.775328f, -1.735269f, -1.696009f, -1.659033f,
    -1.625651f, -1.595612f, -1.568652f, -1.543116f, -1.517408f, -1.490811f, -1.462919f, -1.434873f,
    -1.407834f, -1.382523f, -1.359453f, -1.338639f, -1.319711f, -1.301626f, -1.284006f, -1.267124f,
    -1.250561f, -1.232786f, -1.212599f, -1.190391f, -1.166334f, -1.140941f, -1.114437f, -1.087242f,
    -1.061024f, -1.036427f, -1.014055f, -0.99345f, -0.974426f, -0.9568064f, -0.9404242f, -0.9251857f,
    -0.9104871f, -0.8957576f, -0.8804575f, -0.8644158f, -0.8480126f, -0.8313251f, -0.8144402f, -0.7976796f,
    -0.7799126f, -0.7604158f, -0.7390783f, -0.7165059f, -0.6937975f, -0.6720001f, -0.6530975f, -0.6358595f,
    -0.6196015f, -0.6042074f, -0.5901126f, -0.5764918f, -0.563217f, -0.5501657f, -0.5375071f, -0.5249695f,
    -0.5115723f, -0.497744f, -0.483541f, -0.4690176f, -0.4543248f, -0.4397393f, -0.4248947f, -0.4094532f,
    -0.3934074f, -0.3771118f, -0.3602762f, -0.3414779f, -0.3213175f, -0.3004126f, -0.2795112f, -0.2593344f,
    -0.2405775f, -0.223283f, -0.2076378f, -0.1934571f, -0.1805762f, -0.1681093f, -0.1551443f, -0.1414837f,
    -0.1269201f, -0.1117294f, -0.09590767f, -0.07977961f, -0.06365933f, -0.04733583f, -0.0312869f, -0.01539461f,
    3.3457622e-11f, 0.01500548f, 0.02914257f, 0.04226144f, 0.05420755f, 0.06503919f, 0.07461647f, 0.08334763f,
    0.09220111f, 0.1010919f, 0.1095406f, 0.1173225f, 0.1243967f, 0.1307543f, 0.1370893f, 0.1437673f,
    0.1513213f, 0.1599375f, 0.1697985f, 0.1810936f, 0.1937534f, 0.2078936f, 0.2234155f, 0.2396677f,
    0.2570439f, 0.2759526f, 0.2968957f, 0.3199767f, 0.3441649f, 0.3682396f, 0.390966f, 0.411783f,
    0.4292984f, 0.4450779f, 0.4605792f, 0.4755437f, 0.4897013f, 0.5027702f, 0.5152185f, 0.5270231f,
    0.5379547f, 0.5477737f, 0.5566446f, 0.5652881f, 0.5756822f, 0.5868151f, 0.5988641f, 0.6120148f,
    0.626462f, 0.6422229f, 0.6585274f, 0.6736199f, 0.6863479f, 0.6968778f, 0.7051041f, 0.7109162f,
    0.7159146f, 0.7217913f, 0.7295303f, 0.7412525f, 0.7563947f, 0.7743583f, 0.7945107f, 0.816179f,
    0.838647f, 0.8617836f, 0.8844119f, 0.9057112f, 0.9263845f, 0.9463133f, 0.9647405f, 0.9816927f,
    0.9960887f, 1.007383f, 1.014989f, 1.017904f, 1.019554f, 1.02364f, 1.032565f, 1.045681f,
    1.062284f, 1.081604f, 1.102799f, 1.124951f, 1.147843f, 1.171221f, 1.195151f, 1.219861f,
    1.245602f, 1.272651f, 1.301561f, 1.332484f, 1.364981f, 1.398116f, 1.430841f, 1.461976f,
    1.487018f, 1.505314f, 1.518527f, 1.528569f, 1.536672f, 1.543703f, 1.550133f, 1.556644f,
    1.564033f, 1.573241f, 1.58508f, 1.599924f, 1.618212f, 1.640307f, 1.666393f, 1.696278f,
    1.729685f, 1.766233f, 1.805385f, 1.846402f, 1.888248f, 1.929464f, 1.971031f, 2.014407f,
    2.061811f, 2.113089f, 2.167095f, 2.223064f, 2.278172f, 2.330958f, 2.383386f, 2.435813f,
};

// Its address selects the upsampling that subtracts. The row functions compare the pointer and
// pick a loop compiled for that case, without calling this per sample, so a change of the body
// here does not change their result.
float difference(float a, float b)
{
    return a - b;
}

// The counterpart that selects the adding upsampling, again by address. A pointer to some other
// function is refused, even one that computes the same.
float sum(float a, float b)
{
    return a + b;
}

namespace {

// The fixed divisors of the downsampling, by row and column kind: the first
// sample (taps 0 .. 2 of an axis, 0.7), an inner one (1), the last of an odd
// length (0.7) and the last of an even length (0.95).
constexpr float kDownDivisor[4][4] = {
    {0.49f, 0.7f, 0.49f, 0.665f},
    {0.7f, 1.0f, 0.7f, 0.95f},
    {0.49f, 0.7f, 0.49f, 0.665f},
    {0.665f, 0.95f, 0.665f, 0.9025f},
};

// The same for the upsampling, rows and columns: an even border position (0.45),
// an inner one (0.5) and the last odd one of an even length (0.25).
constexpr float kUpDivisor[3][3] = {
    {0.2025f, 0.225f, 0.1125f},
    {0.225f, 0.25f, 0.125f},
    {0.1125f, 0.125f, 0.0625f},
};

// The values index both the rows and the columns of kDownDivisor, so their order has to match the
// table.
enum DownKind { DownFirst = 0, DownInner = 1, DownLastOdd = 2, DownLastEven = 3 };
// Indexes kUpDivisor in the same way, by row kind first and column kind second.
enum UpKind { UpBorder = 0, UpInner = 1, UpLastOdd = 2 };

// Tells which filter taps fall inside the fine plane for a coarse index. A fine length of 9 gives
// 5 coarse samples; the last is centred on fine index 8, so taps 0 .. 2 remain. A length of 8
// gives 4; the last is centred on 6, and tap 3 still meets index 7.
int downKind(int index, int coarseLength, int fineLength)
{
    if (index == 0)
        return DownFirst;
    if (index < coarseLength - 1)
        return DownInner;
    return fineLength % 2 ? DownLastOdd : DownLastEven;
}

// Coarse row from the fine rows rows[0 .. NR - 1], which meet filter rows
// taps[0 .. NR - 1]; columns as the sampling rule gives them, the first and the
// last outside the inner loop.
template <int NR>
LV_KERNEL_INLINE void downRow(const float *const *rows, const int *taps, const float *filter, float *out, int fw,
                              int cw, const float *divisors)
{
    // The weights go into a local array that writes through out cannot reach, so they need not be
    // loaded again for each sample. Rows missing at a border are simply absent from taps.
    float ft[NR][5];
    for (int k = 0; k < NR; ++k)
        for (int i = 0; i < 5; ++i)
            ft[k][i] = filter[taps[k] * 5 + i];
    {
        // Column 0 has no fine samples to its left, so only taps 2 .. 4 count. They read fine
        // columns 0 .. 2, hence the callers' demand for a width of at least 3.
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][2] * rows[k][0] + ft[k][3] * rows[k][1] + ft[k][4] * rows[k][2];
        // The value already in the destination joins the sum before the division. Over zeros the
        // result is the plain weighted mean; anything left in the row from earlier use would be
        // mixed in.
        out[0] = (acc + out[0]) / divisors[DownFirst];
    }
    // The divisor is 1 only when the coarse row is an inner one too. In a border row the missing
    // filter rows still have to be made up for, for instance by 0.7 in the first row.
    const float inner = divisors[DownInner];
    // The last inner column reads up to fine column 2 * cw - 2, which exists for odd and even
    // widths alike, so this loop needs no test of its own.
    for (int x = 1; x < cw - 1; ++x) {
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k) {
            const float *p = rows[k] + 2 * x - 2;
            acc += ft[k][0] * p[0] + ft[k][1] * p[1] + ft[k][2] * p[2] + ft[k][3] * p[3] + ft[k][4] * p[4];
        }
        out[x] = inner == 1.0f ? acc + out[x] : (acc + out[x]) / inner;
    }
    {
        // The last coarse column sits on fine column 2 * cw - 2. For fw 8 that is column 6 and p
        // starts at 4, so p[3] is column 7, the last one. For fw 7 column 6 is itself the last,
        // and reading p[3] would run past the row. With cw below 2, p would start before the row.
        const int x = cw - 1;
        const bool odd = fw % 2 != 0;
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k) {
            const float *p = rows[k] + 2 * x - 2;
            acc += ft[k][0] * p[0] + ft[k][1] * p[1] + ft[k][2] * p[2];
            if (!odd)
                acc += ft[k][3] * p[3];
        }
        out[x] = (acc + out[x]) / divisors[odd ? DownLastOdd : DownLastEven];
    }
}

// Fine row from the coarse rows rows[0 .. NR - 1] with filter rows taps[...]:
// X = 0, the odd columns, the last odd one of an even width, the inner even
// columns and the last even one.
template <int NR, bool Add>
LV_KERNEL_INLINE void upRow(const float *const *rows, const int *taps, const float *filter, float *out, int fw, int cw,
                            const float *divisors)
{
    float ft[NR][5];
    for (int k = 0; k < NR; ++k)
        for (int i = 0; i < 5; ++i)
            ft[k][i] = filter[taps[k] * 5 + i];
    // Accumulates into what the row already holds, so each column must be put exactly once. With
    // fw 8 and cw 4 the steps below write column 0, then 1, 3, 5, then 7, then 2, 4 and finally 6;
    // with fw 7 the step for column 7 drops out.
    auto put = [out](int X, float v) { out[X] = Add ? out[X] + v : out[X] - v; };
    {
        // Fine column 0 lies on coarse column 0. Tap 0 would meet a coarse column left of the
        // plane, so taps 2 and 4 remain, 0.45 in sum.
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][2] * rows[k][0] + ft[k][4] * rows[k][1];
        put(0, acc / divisors[UpBorder]);
    }
    const float inner = divisors[UpInner];
    // An odd column lies halfway between coarse columns i and i + 1 and takes the mean of the two,
    // through taps 1 and 3 with 0.25 each.
    for (int i = 0; i < cw - 1; ++i) {
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][1] * rows[k][i] + ft[k][3] * rows[k][i + 1];
        put(2 * i + 1, acc / inner);
    }
    // In an even width the last column is odd and has a coarse neighbour on its left only.
    // Dividing by that single tap's weight repeats the neighbour's value instead of fading towards
    // zero.
    if (fw % 2 == 0) {
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][1] * rows[k][cw - 1];
        put(fw - 1, acc / divisors[UpLastOdd]);
    }
    // An even column lies on coarse column i and also takes a little of both neighbours: 0.05, 0.4
    // and 0.05, made to sum to 1 by the divisor 0.5.
    for (int i = 1; i < cw - 1; ++i) {
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][0] * rows[k][i - 1] + ft[k][2] * rows[k][i] + ft[k][4] * rows[k][i + 1];
        put(2 * i, acc / inner);
    }
    {
        // Mirrors column 0 at the other end. This is column fw - 1 for an odd width and fw - 2 for
        // an even one.
        float acc = 0.0f;
        for (int k = 0; k < NR; ++k)
            acc += ft[k][0] * rows[k][cw - 2] + ft[k][2] * rows[k][cw - 1];
        put(2 * (cw - 1), acc / divisors[UpBorder]);
    }
}

// Turns the run-time row count into a template argument, so that the loops over the rows have a
// fixed length. Upsampling meets one to three coarse rows; for any other count the output stays
// untouched.
template <bool Add>
LV_KERNEL_INLINE void upRowOf(int count, const float *const *rows, const int *taps, const float *filter, float *out,
                              int fw, int cw, const float *divisors)
{
    switch (count) {
    case 1:
        upRow<1, Add>(rows, taps, filter, out, fw, cw, divisors);
        break;
    case 2:
        upRow<2, Add>(rows, taps, filter, out, fw, cw, divisors);
        break;
    case 3:
        upRow<3, Add>(rows, taps, filter, out, fw, cw, divisors);
        break;
    default:
        break;
    }
}

// The clones are made here, on plain functions, with the row templates inlined
// into them: clang clones no templates.
LV_KERNEL_CLONES void upRowAdding(int count, const float *const *rows, const int *taps, const float *filter, float *out,
                                  int fw, int cw, const float *divisors)
{
    upRowOf<true>(count, rows, taps, filter, out, fw, cw, divisors);
}

// Despite the name this does not overwrite: it subtracts the upsampled coarse row from what out
// holds. With the fine level in out beforehand, what stays is its detail, the fine level minus its
// smooth prediction.
LV_KERNEL_CLONES void upRowSetting(int count, const float *const *rows, const int *taps, const float *filter,
                                   float *out, int fw, int cw, const float *divisors)
{
    upRowOf<false>(count, rows, taps, filter, out, fw, cw, divisors);
}

// Downsampling meets three fine rows at the top or at the bottom of an odd height, four at the
// bottom of an even height and five inside. Other counts write nothing.
LV_KERNEL_CLONES void downRowOf(int count, const float *const *rows, const int *taps, const float *filter, float *out,
                                int fw, int cw, const float *divisors)
{
    switch (count) {
    case 3:
        downRow<3>(rows, taps, filter, out, fw, cw, divisors);
        break;
    case 4:
        downRow<4>(rows, taps, filter, out, fw, cw, divisors);
        break;
    case 5:
        downRow<5>(rows, taps, filter, out, fw, cw, divisors);
        break;
    default:
        break;
    }
}


// The band n .. endN - 1 of an index band, its progress started.
struct LaplacianBand
{
    // Half open: first is included, last is not. The default is an empty band.
    int first = 0;
    int last = 0;
};

// Starts the progress as well, before the caller has checked the band, so a band that is then
// refused has still been announced to the runner. Absent keys read as 0 and give an empty band.
LaplacianBand indexBand(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    LaplacianBand b;
    b.first = band.value(QStringLiteral("startN")).toInt();
    b.last = band.value(QStringLiteral("endN")).toInt();
    runner->initProgress(req, b.first, b.last);
    return b;
}

// Elements a declared plane holds.
qint64 declaredElements(const FilterThreadWorkerReq *req)
{
    // Counted in 64 bits, since the product of two int sides can exceed an int. A side of zero or
    // less gives 0, which makes the fit tests of the callers fail.
    return req->srcWidth > 0 && req->srcHeight > 0 ? qint64(req->srcWidth) * req->srcHeight : 0;
}

template <typename T>
T *bandPointer(const QVariantMap &band, const char *key)
{
    // An absent key or a value that holds no pointer gives null, which the kernels test for. The
    // element type is taken on trust: T has to match what the caller stored under the key.
    return static_cast<T *>(band.value(QString::fromLatin1(key)).value<void *>());
}

// Runs row(n) for each band row, stepping the progress after it; with
// checkCancel the band ends after the row at which the run is cancelled.
template <typename Row>
void eachRow(FilterThreadWorker *runner, const LaplacianBand &b, bool checkCancel, Row row)
{
    for (int n = b.first; n < b.last; ++n) {
        // The row is finished and counted before the run is asked about cancellation, so a
        // cancelled band leaves whole rows behind and no half-written one.
        row(n);
        runner->stepProgress();
        if (checkCancel && runner->isCanceled())
            return;
    }
}

// Rows of planes width elements wide within the declared planes.
bool laplacianRowsFit(const FilterThreadWorkerReq *req, const LaplacianBand &b, int width)
{
    // Requires a band with at least one row. With 100 declared elements and a width of 10, last
    // may be at most 10; the product is taken in 64 bits so that large values cannot wrap and
    // pass.
    return width > 0 && b.first >= 0 && b.first < b.last && qint64(b.last) * width <= declaredElements(req);
}

// The expansion value of each channel of a pixel word, blue first.
inline void expandWord(quint32 word, const float *table, double &eB, double &eG, double &eR)
{
    // Blue is the lowest byte and red the third. The top byte, the alpha, is not looked at here.
    eB = table[word & 0xff];
    eG = table[(word >> 8) & 0xff];
    eR = table[(word >> 16) & 0xff];
}

// The natural logarithm of 61, the sum of the channel weights 1, 40 and 20. Subtracting it turns
// the logarithm of the weighted sum into that of the weighted mean, so a pixel whose three
// expansion values are 1 gets 0.
constexpr double kLogSixtyOne = 4.11087386417;

// Fills a plane with the log luminance of the photo and widens the caller's two extremes by those
// of this band. The extremes are kept locally during the loop and merged once at the end, so that
// bands do not contend for the lock at each pixel.
void kernelLaplacianLogLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *dst = bandPointer<float>(band, "dst");
    const float *expbuf = bandPointer<const float>(band, "expbuf");
    double *maxval = bandPointer<double>(band, "maxval");
    double *minval = bandPointer<double>(band, "minval");
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (!dst || !expbuf || !maxval || !minval || !req->src || req->srcWidth <= 0)
        return;
    // The band is cut to the photo here rather than refused. If nothing is left, the loop is
    // skipped and the merge below changes the maximum only when it was under 0.
    const int first = std::max(startY, 0), last = std::min(endY, req->srcHeight);
    const int width = req->srcWidth;
    // The maximum starts at 0 and not at the lowest double, so the merged maximum is never below
    // 0, even for a band whose values are all negative. The minimum starts at the largest double
    // and takes the first lower value.
    double bandMax = 0.0, bandMin = DBL_MAX;
    for (int y = first; y < last; ++y) {
        const quint32 *row = reinterpret_cast<const quint32 *>(req->src + qint64(y) * width * 4);
        float *out = dst + qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            double eB, eG, eR;
            expandWord(row[x], expbuf, eB, eG, eR);
            // The weighted sum has to be above zero for a finite logarithm, which depends on the
            // entries of expbuf.
            const double v = std::log(eB + 40.0 * eG + 20.0 * eR) - kLogSixtyOne;
            bandMax = std::max(bandMax, v);
            bandMin = std::min(bandMin, v);
            out[x] = float(v);
        }
        runner->stepProgress();
    }
    // maxval and minval are shared by the bands of a run and are merged into, not set, so the
    // caller must give them starting values. The lock keeps one band's merge from overwriting
    // another's; without a mutex the bands must not reach this point at the same time.
    QMutex *mutex = runner->userMutex();
    auto fold = [&] {
        *maxval = std::max(*maxval, bandMax);
        *minval = std::min(bandMin, *minval);
    };
    if (mutex) {
        QMutexLocker lock(mutex);
        fold();
    } else {
        fold();
    }
}

// Band n writes coarse row n + 1, so coarse row 0 is never written here. These rows have all five
// fine rows, which is why the inner row divisors apply without a test. The border rows need the
// divisors that downsampleRow chooses.
void kernelLaplacianDownsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *src = bandPointer<const float>(band, "src");
    float *dst = bandPointer<float>(band, "dst");
    const float *filter = bandPointer<const float>(band, "filter");
    const int cw = band.value(QStringLiteral("width")).toInt();
    const int fw = band.value(QStringLiteral("swidth")).toInt();
    const LaplacianBand b = indexBand(req, band, runner);
    // Coarse row n + 1 reads fine rows 2n .. 2n + 4.
    const qint64 elements = declaredElements(req);
    // The highest n is last - 1; it reads fine row 2 * last + 2 and writes coarse row last, hence
    // the two row counts. With 9 fine rows last may be 3: 2 * 3 + 3 is 9, and coarse rows 1 .. 3
    // of the 5 are written.
    if (!src || !dst || !filter || fw < 3 || cw != (fw + 1) / 2 || b.first < 0 || b.first >= b.last
        || (2 * qint64(b.last) + 3) * fw > elements || (qint64(b.last) + 1) * cw > elements)
        return;
    const int taps[5] = {0, 1, 2, 3, 4};
    eachRow(runner, b, true, [&](int n) {
        const int y = n + 1;
        const float *rows[5];
        for (int k = 0; k < 5; ++k)
            rows[k] = src + qint64(2 * y - 2 + k) * fw;
        downRowOf(5, rows, taps, filter, dst + qint64(y) * cw, fw, cw, kDownDivisor[DownInner]);
    });
}

// Adds or subtracts the upsampled coarse plane on the inner fine rows, the odd ones in pass 0 and
// the even ones in pass 1. With 8 fine and 4 coarse rows, pass 0 takes n 0 .. 2 for rows 1, 3, 5
// and pass 1 takes n 0 .. 1 for rows 2 and 4. Rows 0, 6 and 7 lack a coarse neighbour and belong
// to upsampleRow. The passes write different rows, so neither depends on the other.
void kernelLaplacianUpsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *src = bandPointer<const float>(band, "src");
    float *dst = bandPointer<float>(band, "dst");
    const float *filter = bandPointer<const float>(band, "filter");
    const Algebra algebra = reinterpret_cast<Algebra>(band.value(QStringLiteral("algebra")).value<void *>());
    const int fw = band.value(QStringLiteral("width")).toInt();
    const int cw = band.value(QStringLiteral("swidth")).toInt();
    const int pass = band.value(QStringLiteral("pass")).toInt();
    const LaplacianBand b = indexBand(req, band, runner);
    const qint64 elements = declaredElements(req);
    // Pass 0: fine row 2n + 1 from coarse rows n, n + 1; pass 1: fine row 2n + 2
    // from coarse rows n .. n + 2.
    const qint64 fineRows = pass == 0 ? 2 * qint64(b.last) : 2 * qint64(b.last) + 1;
    // One more row than the highest index read: coarse row last in pass 0 and last + 1 in pass 1.
    const qint64 coarseRows = pass == 0 ? qint64(b.last) + 1 : qint64(b.last) + 2;
    if (!src || !dst || !filter || (algebra != &difference && algebra != &sum) || (pass != 0 && pass != 1)
        || fw < 3 || cw != (fw + 1) / 2 || b.first < 0 || b.first >= b.last || fineRows * fw > elements
        || coarseRows * cw > elements)
        return;
    const bool add = algebra == &sum;
    eachRow(runner, b, true, [&](int n) {
        const float *rows[3];
        int count;
        const int *taps;
        // The filter rows that meet the coarse rows, by the same rule as for columns. They are
        // static because taps keeps pointing at them after this declaration.
        static const int kOddTaps[2] = {1, 3};
        static const int kEvenTaps[3] = {0, 2, 4};
        if (pass == 0) {
            count = 2;
            taps = kOddTaps;
        } else {
            count = 3;
            taps = kEvenTaps;
        }
        for (int k = 0; k < count; ++k)
            rows[k] = src + qint64(n + k) * cw;
        float *out = dst + qint64(pass == 0 ? 2 * n + 1 : 2 * n + 2) * fw;
        if (add)
            upRowAdding(count, rows, taps, filter, out, fw, cw, kUpDivisor[UpInner]);
        else
            upRowSetting(count, rows, taps, filter, out, fw, cw, kUpDivisor[UpInner]);
    });
}

// One sample remapped around ref: differences up to 0.01 pass, from 0.02 on they
// follow the power curve of alpha, and beyond sigma the edge slope beta.
inline float remapSample(float s, float ref, float alpha, double beta, float sigma, double invSigma)
{
    const float d = s - ref;
    const float a = std::fabs(d);
    const float sign = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
    // At a distance of exactly sigma both branches give ref plus or minus sigma, so the mapping
    // has no jump there. With ref 0, sigma 1 and beta 0.5, a sample at 3 becomes 1 + 0.5 * 2 = 2;
    // a beta of 1 leaves it at 3.
    if (a > sigma)
        return float(double(ref) + double(sign) * (double(sigma) + beta * (double(a) - double(sigma))));
    const double q = double(a) * invSigma;
    // Runs from 0 at a distance of 0.01 to 1 at 0.02. Very small differences thus stay as they
    // are, so that an alpha below 1 does not blow up noise.
    double t = 100.0 * double(a) - 1.0;
    t = std::min(t, 1.0);
    t = std::max(t, 0.0);
    // A ramp from 0 to 1 that is flat at both ends, so the blend sets in and finishes without a
    // kink. With ref 0, sigma 1 and alpha 0.5, a sample at 0.015 has t 0.5 and tau 0.5625, and
    // comes out at about 0.075.
    const double tau = t * t * (t - 2.0) * (t - 2.0);
    // tau 0: the power term has no weight (q is at most 1, its power finite).
    const double curve = tau == 0.0 ? q : tau * (alpha == 1.0f ? q : std::pow(q, double(alpha))) + (1.0 - tau) * q;
    const float signSigma = sign * sigma;
    return float(double(ref) + double(signSigma) * curve);
}

// Applies remapSample to whole rows for one reference level. Each output sample depends only on
// the input sample at the same place, so the order of the rows does not matter.
void kernelLaplacianRemapLuminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float *src = bandPointer<const float>(band, "src");
    float *dst = bandPointer<float>(band, "dst");
    const int width = band.value(QStringLiteral("width")).toInt();
    const float ref = band.value(QStringLiteral("ref")).toFloat();
    const float alpha = band.value(QStringLiteral("alpha")).toFloat();
    // Read as a float and only then widened, so it carries float precision. Reading it as a double
    // would change results in their last digits.
    const double beta = band.value(QStringLiteral("beta")).toFloat();
    const float sigma = band.value(QStringLiteral("sigma")).toFloat();
    // Worked out once for the band. The curve divides by sigma, which therefore has to be above
    // zero.
    const double invSigma = 1.0 / double(sigma);
    const LaplacianBand b = indexBand(req, band, runner);
    if (!src || !dst || !laplacianRowsFit(req, b, width))
        return;
    eachRow(runner, b, true, [&](int n) {
        const qint64 at = qint64(n) * width;
        for (int x = 0; x < width; ++x)
            dst[at + x] = remapSample(src[at + x], ref, alpha, beta, sigma, invSigma);
    });
}

// Adds the detail of one reference level, weighted by how close the Gaussian value lies to that
// reference. With a step of 0.5 a value of 0.2 takes weight 0.6 from reference 0 and 0.4 from
// reference 0.5. References one step apart thus give weights that sum to 1, a linear interpolation
// between their pyramids.
LV_KERNEL_CLONES void interpolateRow(float *dst, const float *gaussian, const float *laplacian, int width, float ref,
                                     float step, float invStep)
{
    for (int x = 0; x < width; ++x) {
        const float a = std::fabs(gaussian[x] - ref);
        const float w = 1.0f - a * invStep;
        const float added = float(double(dst[x]) + double(w) * double(laplacian[x]));
        // A selection instead of a branch: the sum is computed for each sample and dropped where
        // the value is a step or more away, since its weight would be negative there. This form
        // lets the loop be vectorised.
        dst[x] = a < step ? added : dst[x];
    }
}

// Called once for each reference and level. The results pile up in dst, so the plane has to start
// from zeros, and runs for different references must not work on the same rows at the same time.
void kernelLaplacianInterpolate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *dst = bandPointer<float>(band, "dst");
    const float *gaussian = bandPointer<const float>(band, "src_gaussian");
    const float *laplacian = bandPointer<const float>(band, "src_laplacian");
    const int width = band.value(QStringLiteral("width")).toInt();
    const float ref = band.value(QStringLiteral("ref")).toFloat();
    const float step = band.value(QStringLiteral("ref_step")).toFloat();
    const float invStep = 1.0f / step;
    const LaplacianBand b = indexBand(req, band, runner);
    if (!dst || !gaussian || !laplacian || !laplacianRowsFit(req, b, width))
        return;
    eachRow(runner, b, true, [&](int n) {
        const qint64 at = qint64(n) * width;
        interpolateRow(dst + at, gaussian + at, laplacian + at, width, ref, step, invStep);
    });
}

// Turns log values back into light in place, relative to lummax, and applies the exponent. With
// lummax 4 and exponent 0.5, a log value of 0 becomes 1 / 4 and then 0.5. Because it overwrites
// its own input, it may run only once on a plane.
void kernelLaplacianPostprocess(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *dst = bandPointer<float>(band, "dst");
    const int width = band.value(QStringLiteral("width")).toInt();
    const double lummax = band.value(QStringLiteral("lummax")).toDouble();
    const double exponent = band.value(QStringLiteral("exponent")).toDouble();
    const double invMax = 1.0 / lummax;
    const LaplacianBand b = indexBand(req, band, runner);
    if (!dst || !laplacianRowsFit(req, b, width))
        return;
    eachRow(runner, b, true, [&](int n) {
        float *row = dst + qint64(n) * width;
        // The lower bound keeps the base of the power from being negative, as it would be under a
        // negative lummax; a fractional exponent would then give NaN.
        for (int x = 0; x < width; ++x)
            row[x] = float(std::pow(std::max(double(std::exp(row[x])) * invMax, 0.0), exponent));
    });
}

// Gives each pixel the new luminance while keeping the ratio between its channels: all three are
// multiplied by the same factor, new luminance over old. The old luminance comes from the source
// pixel through the same table lookup and weights as in the log luminance kernel, so buf should be
// the table used there.
void kernelLaplacianResult(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const double gamma = band.value(QStringLiteral("gamma")).toFloat();
    const float *buf = bandPointer<const float>(band, "buf");
    const float *lumsrc = bandPointer<const float>(band, "lumsrc");
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    if (!buf || !lumsrc || !req->src || !req->dst || req->srcWidth <= 0 || req->dstWidth < req->srcWidth)
        return;
    const int width = req->srcWidth;
    LaplacianBand b;
    b.first = std::max(startY, 0);
    // Rows outside either image are dropped, so a band may safely name more rows than the smaller
    // of the two has.
    b.last = std::min(endY, std::min(req->srcHeight, req->dstHeight));
    if (b.first >= b.last)
        return;
    eachRow(runner, b, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        const quint32 *in = reinterpret_cast<const quint32 *>(req->src) + at;
        quint32 *out = reinterpret_cast<quint32 *>(req->dst) + at;
        for (int x = 0; x < width; ++x) {
            const quint32 word = in[x];
            double eB, eG, eR;
            expandWord(word, buf, eB, eG, eR);
            const int alpha = int(word >> 24);
            // The factor is 1 / 61, the reciprocal of the sum of the weights.
            const double lum = (20.0 * eR + 40.0 * eG + eB) * 0.0163934426;
            // With three expansion values of 0.25 and a new luminance of 0.5 the factor is 2; each
            // channel becomes 0.5 and, at gamma 1, is stored as 127, the fraction of 127.5 being
            // cut off.
            const double k = double(lumsrc[at + x]) / lum;
            auto channel = [&](double e) {
                double q = e * k;
                // A pixel with zero in all three channels has luminance 0, so the factor is
                // infinite or NaN and its product with 0 is NaN. Such a pixel becomes black.
                if (std::isnan(q))
                    q = 0.0;
                q = std::min(1.0, std::max(0.0, q));
                const int v = int(255.0 * std::pow(q, gamma));
                // No colour byte may exceed the alpha, as premultiplied pixels require: with alpha
                // 100 a computed 127 is stored as 100, and a fully transparent pixel gets zero in
                // each channel.
                return quint32(std::min(std::max(v, 0), alpha));
            };
            out[x] = quint32(alpha) << 24 | channel(eR) << 16 | channel(eG) << 8 | channel(eB);
        }
    });
}

// Declarations: planes of one float per element of the declared source, the
// expansion table of 256 floats, the two running extremes, numbers of any size.
FilterParamSpec &laplacianPlanes(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), int(sizeof(float)), 0, true);
    // Returns the same object it was given, so that calls can be nested; the functions below rely
    // on this to add several groups of keys to one declaration.
    return spec;
}

FilterParamSpec &laplacianNumbers(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addReal(QString::fromLatin1(name), 0.0, -FLT_MAX, FLT_MAX);
    return spec;
}

FilterParamSpec &laplacianSides(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addInt(QString::fromLatin1(name), 0, 0, 1 << 20);
    // Sides up to 1048576 are declared; the kernels still check them against the planes.
    return spec;
}

FilterParamSpec logLuminanceSpec()
{
    // Declared by rows because the kernel reads its band from startY and endY. The kernels that
    // read startN and endN are declared by items instead.
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Rows);
    laplacianPlanes(s, {"dst"});
    // One float for each value a colour byte can take, as expandWord indexes the table with the
    // bare byte.
    s.addBuffer(QStringLiteral("expbuf"), 0, 256 * int(sizeof(float)), true);
    s.addBuffer(QStringLiteral("maxval"), 0, int(sizeof(double)), true);
    s.addBuffer(QStringLiteral("minval"), 0, int(sizeof(double)), true);
    return s;
}

// Shared by both directions. Here width is the side of the plane written and swidth that of the
// plane read, so their meaning as fine and coarse swaps with the direction. Only upsampling needs
// the algebra and the pass.
FilterParamSpec pyramidSpec(bool up)
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
    laplacianSides(laplacianPlanes(s, {"src", "dst"}), {"width", "swidth"});
    s.addBuffer(QStringLiteral("filter"), 0, 25 * int(sizeof(float)), true);
    if (up) {
        s.addPointer(QStringLiteral("algebra"), true);
        s.addInt(QStringLiteral("pass"), 0, 0, 1);
    }
    return s;
}

FilterParamSpec remapSpec()
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
    laplacianSides(laplacianPlanes(s, {"src", "dst"}), {"width"});
    // The reference is to the local s, but the return type is a value, so the declaration is
    // copied before s goes away.
    return laplacianNumbers(s, {"ref", "alpha", "beta", "sigma"});
}

FilterParamSpec interpolateSpec()
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
    laplacianSides(laplacianPlanes(s, {"dst", "src_gaussian", "src_laplacian"}), {"width"});
    return laplacianNumbers(s, {"ref", "ref_step"});
}

FilterParamSpec postprocessSpec()
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Items);
    laplacianSides(laplacianPlanes(s, {"dst"}), {"width"});
    // Both of these are read as doubles by the kernel, hence the wider range than in
    // laplacianNumbers. With 1 for both, the curve is a plain exponential.
    s.addReal(QStringLiteral("lummax"), 1.0, -DBL_MAX, DBL_MAX);
    s.addReal(QStringLiteral("exponent"), 1.0, -DBL_MAX, DBL_MAX);
    return s;
}

FilterParamSpec resultSpec()
{
    FilterParamSpec s = FilterParamSpec().setBands(FilterParamSpec::Bands::Rows);
    laplacianPlanes(s, {"lumsrc"});
    s.addBuffer(QStringLiteral("buf"), 0, 256 * int(sizeof(float)), true);
    return laplacianNumbers(s, {"gamma"});
}

} // namespace

// Computes any one coarse row, borders included. fine is the start of the whole fine plane, while
// coarseRow is the start of the single row to write. As in the band kernel, what the row already
// holds is added in.
void downsampleRow(const float *fine, int fw, int fh, float *coarseRow, int y, const float *filter)
{
    const int cw = (fw + 1) / 2, ch = (fh + 1) / 2;
    if (!fine || !coarseRow || !filter || cw < 2 || ch < 2 || y < 0 || y >= ch)
        return;
    // Cuts the five fine rows around 2 * y to the plane. With fh 8 and y 3 the rows are 4 .. 7,
    // which meet filter rows 0 .. 3; with y 0 they are 0 .. 2, meeting filter rows 2 .. 4.
    const int r0 = std::max(0, 2 * y - 2), r1 = std::min(fh - 1, 2 * y + 2);
    const float *rows[5];
    int taps[5];
    int count = 0;
    for (int r = r0; r <= r1; ++r, ++count) {
        rows[count] = fine + qint64(r) * fw;
        taps[count] = r - 2 * y + 2;
    }
    // Makes up for the filter rows cut off above, so that a flat area keeps its level at the
    // border.
    const float *divisors = kDownDivisor[downKind(y, ch, fh)];
    downRowOf(count, rows, taps, filter, coarseRow, fw, cw, divisors);
}

// Adds to or subtracts from one fine row, borders included. coarse is the start of the whole plane
// and fineRow that of the single row. The height of the fine plane is not passed, so the caller
// must not ask for a row beyond it.
void upsampleRow(const float *coarse, int cw, int ch, float *fineRow, int fw, int Y, const float *filter,
                 Algebra algebra)
{
    const int fh = 2 * ch; // the largest fine height; rows past an odd one are never asked for
    if (!coarse || !fineRow || !filter || cw < 2 || ch < 2 || cw != (fw + 1) / 2 || Y < 0 || Y >= fh
        || (algebra != &difference && algebra != &sum))
        return;
    const float *rows[3];
    int taps[3];
    int count = 0;
    const int m = Y / 2;
    // With ch 4, row 0 meets coarse rows 0 and 1 through filter rows 2 and 4, and row 6 meets
    // coarse rows 2 and 3 through 0 and 2. Two coarse rows at the least exist, so an even row
    // never ends up with fewer than two.
    if (Y % 2 == 0) {
        for (int k = -1; k <= 1; ++k) {
            if (m + k < 0 || m + k >= ch)
                continue;
            rows[count] = coarse + qint64(m + k) * cw;
            taps[count++] = 2 + 2 * k;
        }
    } else {
        // Row 7 of a plane with 4 coarse rows has only coarse row 3 left, through filter row 1.
        for (int k = 0; k <= 1; ++k) {
            if (m + k >= ch)
                continue;
            rows[count] = coarse + qint64(m + k) * cw;
            taps[count++] = 1 + 2 * k;
        }
    }
    // The count alone does not tell the kind: two rows are complete for an odd row but mean a
    // border for an even one, so the parity is needed as well.
    const int kind = count == 1 ? UpLastOdd : (count == 2 && Y % 2 == 0 ? UpBorder : UpInner);
    if (algebra == &sum)
        upRowAdding(count, rows, taps, filter, fineRow, fw, cw, kUpDivisor[kind]);
    else
        upRowSetting(count, rows, taps, filter, fineRow, fw, cw, kUpDivisor[kind]);
}

// Each registration ties a request name to a kernel and to the declaration of the keys that kernel
// reads, so a key added to a kernel belongs in its declaration too.
LV_FILTER_KERNEL("LaplacianLogLuminance", kernelLaplacianLogLuminance, false, logLuminanceSpec());
LV_FILTER_KERNEL("LaplacianUpsample", kernelLaplacianUpsample, false, pyramidSpec(true));
LV_FILTER_KERNEL("LaplacianDownsample", kernelLaplacianDownsample, false, pyramidSpec(false));
LV_FILTER_KERNEL("LaplacianRemapLuminance", kernelLaplacianRemapLuminance, false, remapSpec());
LV_FILTER_KERNEL("LaplacianInterpolate", kernelLaplacianInterpolate, false, interpolateSpec());
LV_FILTER_KERNEL("LaplacianPostprocess", kernelLaplacianPostprocess, false, postprocessSpec());
LV_FILTER_KERNEL("LaplacianResult", kernelLaplacianResult, false, resultSpec());

} // namespace KernelLaplacian
