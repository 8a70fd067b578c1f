/*
 * Tone-maps the red, green and blue planes one by one and writes them back. run_hdr_ferradans11
 * prepares the planes, tmo_ferradans11 adapts them and then sweeps until the change is small or
 * the bound is reached, and run_result makes the picture. FerradansWorkingSet owns the FFT buffers
 * and plans: the kernel must be filled and finished before plan(), which also transforms it, and
 * plan() must succeed before the first sweep. The channels take turns in that one set, while the
 * parallel runs split the work within a channel.
 */
#include "FilterTonemappingEngine.h"

#include "FilterFourier.h"
#include "TonemapParallel.h"

#include <fftw3.h>

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// The two-stage operator of Ferradans et al. (2011): each channel adapted on its
// own (logarithmic below a threshold, a Naka-Rushton power curve above), then
// local contrast enhanced by sweeps in which every pixel is pulled towards its
// adapted value and the channel's mean and pushed away from its Gaussian-weighted
// surroundings by an odd polynomial of its differences, the weighted sums taken
// as circular convolutions by two-dimensional FFTs.

namespace {

// The highest power of u that is convolved; it equals the degree of the polynomial in
// tmo_ferradans11, whose tables have 8 entries, for 0 to 7.
constexpr int kFerradansPowers = 7;

// The transforms' working set, all from FFTW's allocator: the kernel and its
// spectrum, the power planes, the convolution of u, the iterate before an
// update and the spectra of the powers (half spectra, rows × (cols / 2 + 1)).
class FerradansWorkingSet
{
public:
    // The sizes must be set before the body runs, as realPlane() and complexPlane() read them. A
    // real transform of 4 × 6 needs 4 × 4 complex values. A failed block only clears mAllocated,
    // so allocated() has to be asked before the planes are used.
    FerradansWorkingSet(int rows, int cols)
        : mRows(rows), mCols(cols), mReal(size_t(rows) * size_t(cols)), mHalf(size_t(rows) * size_t(cols / 2 + 1))
    {
        kernel = realPlane();
        q = realPlane();
        prev = realPlane();
        kernelSpectrum = complexPlane();
        for (int k = 0; k < kFerradansPowers; ++k) {
            powers[k] = realPlane();
            spectra[k] = complexPlane();
        }
    }
    ~FerradansWorkingSet()
    {
        {
            // FFTW allows only execution to run concurrently, so destroying plans takes the
            // planner lock too. Plans may be null if plan() was never reached or gave up halfway.
            QMutexLocker planner(&FilterFourier::plannerMutex());
            for (fftwf_plan &plan : forward)
                if (plan)
                    fftwf_destroy_plan(plan);
            for (fftwf_plan &plan : inverse)
                if (plan)
                    fftwf_destroy_plan(plan);
        }
        for (void *block : mBlocks)
            fftwf_free(block);
    }
    FerradansWorkingSet(const FerradansWorkingSet &) = delete;
    FerradansWorkingSet &operator=(const FerradansWorkingSet &) = delete;

    bool allocated() const { return mAllocated; }

    // The 14 plans of the powers, and the one of the kernel (executed at once);
    // wisdom first, heuristic planning otherwise. False when one is refused.
    bool plan()
    {
        // Neither planning mode measures, so the kernel already stored in its buffer survives the
        // planning.
        QMutexLocker planner(&FilterFourier::plannerMutex());
        for (int k = 0; k < kFerradansPowers; ++k) {
            forward[k] = forwardPlan(powers[k], spectra[k]);
            // The first power's convolution goes to q, which leaves powers[0] free to take the
            // polynomial's result during a sweep.
            inverse[k] = inversePlan(spectra[k], k == 0 ? q : powers[k]);
            if (!forward[k] || !inverse[k])
                return false;
        }
        fftwf_plan k = forwardPlan(kernel, kernelSpectrum);
        if (!k)
            return false;
        // Executing a plan needs no planner lock, so others may plan meanwhile; destroying it
        // does.
        planner.unlock();
        fftwf_execute(k);
        planner.relock();
        fftwf_destroy_plan(k);
        return true;
    }

    size_t real() const { return mReal; }
    size_t half() const { return mHalf; }

    float *kernel = nullptr;
    float *q = nullptr;
    float *prev = nullptr;
    fftwf_complex *kernelSpectrum = nullptr;
    // powers[k] holds u to the power k + 1, and after the inverse transform its convolution,
    // except for k = 0.
    float *powers[kFerradansPowers] = {};
    fftwf_complex *spectra[kFerradansPowers] = {};
    fftwf_plan forward[kFerradansPowers] = {};
    fftwf_plan inverse[kFerradansPowers] = {};

private:
    float *realPlane() { return static_cast<float *>(block(mReal * sizeof(float))); }
    fftwf_complex *complexPlane() { return static_cast<fftwf_complex *>(block(mHalf * sizeof(fftwf_complex))); }
    void *block(size_t bytes)
    {
        void *b = fftwf_malloc(bytes);
        if (!b)
            mAllocated = false;
        else
            mBlocks.push_back(b);
        return b;
    }
    fftwf_plan forwardPlan(float *in, fftwf_complex *out)
    {
        // Returns null when no stored wisdom fits, and the estimate below then takes over.
        fftwf_plan p = fftwf_plan_dft_r2c_2d(mRows, mCols, in, out, FFTW_WISDOM_ONLY);
        return p ? p : fftwf_plan_dft_r2c_2d(mRows, mCols, in, out, FFTW_ESTIMATE);
    }
    // A multi-dimensional c2r transform destroys its input. The spectra are rebuilt for each
    // channel in each sweep, and kernelSpectrum never goes through an inverse.
    fftwf_plan inversePlan(fftwf_complex *in, float *out)
    {
        fftwf_plan p = fftwf_plan_dft_c2r_2d(mRows, mCols, in, out, FFTW_WISDOM_ONLY);
        return p ? p : fftwf_plan_dft_c2r_2d(mRows, mCols, in, out, FFTW_ESTIMATE);
    }

    int mRows;
    int mCols;
    size_t mReal;
    size_t mHalf;
    bool mAllocated = true;
    std::vector<void *> mBlocks;
};

// A plane of n floats from FFTW's allocator, freed with the object.
struct FerradansPlane
{
    // data is null when the allocation fails; the user must test it.
    explicit FerradansPlane(size_t n) : data(static_cast<float *>(fftwf_malloc(n * sizeof(float)))) {}
    ~FerradansPlane() { fftwf_free(data); }
    FerradansPlane(const FerradansPlane &) = delete;
    FerradansPlane &operator=(const FerradansPlane &) = delete;
    float *data;
};

float ferradansSum(const float *v, size_t n)
{
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i)
        sum += v[i];
    return sum;
}

// Stretches v to [0, 1] by its extremes; a plane without spread keeps its value.
void ferradansStretch(float *v, size_t n)
{
    // n must be at least 1, as both iterators are read. The values 2, 6 and 10 become 0, 0.5 and
    // 1.
    const auto mm = std::minmax_element(v, v + n);
    const float lo = *mm.first, hi = *mm.second;
    if (!(hi > lo))
        return;
    const float k = 1.0f / (hi - lo);
    for (size_t i = 0; i < n; ++i)
        v[i] = (v[i] - lo) * k;
}

void ferradansRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                  const QVariantMap &)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("ferradans11")).bounded(parameters);
    engine.run_hdr_ferradans11(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                               p.value(QStringLiteral("rho")).toFloat(), p.value(QStringLiteral("alpha")).toFloat());
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"ferradans11", false, nullptr, ferradansRun});

// mu must be above 0 for the logarithm. With mu = 0.01 and rho = 0 the exponent is 1.9 - 0.37 × 2
// = 1.16, and the level about 0.145.
float FilterTonemappingEngine::ferradansAdaptationLevel(float mu, float rho)
{
    const float e = float(1.9 - 0.37 * (double(log10f(mu)) + 4.0 - double(rho)));
    return float(double(mu) * std::pow(10.0, double(e)));
}

float FilterTonemappingEngine::ferradansAdapt(float x, float mu, bool blue)
{
    const float m1 = float(double(mu) / 15.848931924611133);
    const float nmu = powf(mu, 0.74f);
    // The threshold between the two curves is 100 times mu.
    const float t = float(std::pow(10.0, double(log10f(mu)) + 2.0));
    const float nt = powf(t, 0.74f);
    const float lambda = blue ? 11.494253f : 54.054054f;
    // This offset makes the curves meet at x = t: the logarithms cancel there and leave nt / (nmu
    // + nt), the power curve's own value, about 0.968. Changing one branch alone would open a
    // step.
    const float f = nt / (nmu + nt) - lambda * log10f(m1 + t);
    // m1 keeps the logarithm finite at x = 0. Only this branch depends on blue.
    if (x <= t)
        return lambda * log10f(x + m1) + f;
    const float xp = powf(x, 0.74f);
    return xp / (nmu + xp);
}

// Returns the number of sweeps, or kFerradansRefused or kFerradansAborted. The caller's planes are
// written only at the very end, so after either of those two they still hold their input.
int FilterTonemappingEngine::tmo_ferradans11(Array2D<float> &red, Array2D<float> &green, Array2D<float> &blue,
                                             float rho, float alpha, const std::function<bool()> &aborted,
                                             int maxSweeps, float *lastChange, FilterWorker *worker)
{
    const int rows = int(red.getRows()), cols = int(red.getCols());
    const size_t n = size_t(red.size());
    Array2D<float> *planes[3] = {&red, &green, &blue};
    if (n < 2 || green.size() != red.size() || blue.size() != red.size())
        return kFerradansRefused;
    // An empty function means the run cannot be stopped.
    auto stop = [&aborted] { return aborted && aborted(); };

    FerradansPlane s0(n), s1(n), s2(n), u0(n), u1(n), u2(n), scratch(n);
    float *S[3] = {s0.data, s1.data, s2.data};
    float *U[3] = {u0.data, u1.data, u2.data};
    if (!s0.data || !s1.data || !s2.data || !u0.data || !u1.data || !u2.data || !scratch.data)
        return kFerradansRefused;
    FerradansWorkingSet set(rows, cols);
    if (!set.allocated())
        return kFerradansRefused;

    // Stage one: adaptation.
    float mu[3];
    for (int c = 0; c < 3; ++c) {
        const float *in = planes[c]->data();
        // Negative values and NaN both become 0.
        for (size_t i = 0; i < n; ++i)
            S[c][i] = in[i] > 0.0f ? in[i] : 0.0f;
    }
    for (int c = 0; c < 3; ++c) {
        // The small offset keeps mean and median above 0, which ferradansAdaptationLevel needs for
        // a black channel.
        for (size_t i = 0; i < n; ++i)
            S[c][i] += 1e-6f;
        std::copy(S[c], S[c] + n, scratch.data);
        // nth_element reorders its range, hence the copy. For an even n this is the lower median:
        // index 1 of 4.
        std::nth_element(scratch.data, scratch.data + (n - 1) / 2, scratch.data + n);
        const float median = scratch.data[(n - 1) / 2];
        const float average = ferradansSum(S[c], n) / float(n);
        // The geometric mean of average and median: 0.04 and 0.01 give 0.2 × 0.1 = 0.02.
        mu[c] = float(std::sqrt(double(average)) * std::sqrt(double(median)));
        std::copy(S[c], S[c] + n, U[c]);
    }
    float mean[3];
    for (int c = 0; c < 3; ++c) {
        const float level = ferradansAdaptationLevel(mu[c], rho);
        for (size_t i = 0; i < n; ++i)
            U[c][i] = ferradansAdapt(S[c][i], level, c == 2);
        const float lo = *std::min_element(U[c], U[c] + n);
        for (size_t i = 0; i < n; ++i)
            U[c][i] -= lo;
        const float hi = *std::max_element(U[c], U[c] + n);
        // In a flat channel hi is 0; the small term avoids the division by zero and the values
        // stay 0.
        const float k = float(1.0 / (double(hi) + 1e-12));
        for (size_t i = 0; i < n; ++i)
            U[c][i] *= k;
        // From here on S holds the adapted values, the fixed anchor of the sweeps, while U
        // changes.
        std::copy(U[c], U[c] + n, S[c]);
        mean[c] = ferradansSum(S[c], n) / float(n);
    }
    if (stop())
        return kFerradansAborted;

    // The kernel: a Gaussian of sigma min(cols, rows) / alpha centred on the
    // grid, stretched to [0, 1], its centre moved to the origin, summing to 1.
    float *K = set.kernel;
    const float sigma = float(double(std::min(cols, rows)) / double(alpha));
    const float norm = float(1.0 / (double(sigma) * 2.5066282746310002 + 1e-6));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const int di = i - rows / 2, dj = j - cols / 2;
            const float g = -float(di * di + dj * dj) / ((sigma + sigma) * sigma);
            // Below -104 expf would round to 0 in single precision anyway.
            K[size_t(i) * cols + j] = g <= -104.0f ? 0.0f : norm * expf(g);
        }
    // The kernel must be complete here, because plan() transforms it straight away.
    ferradansKernelFinish(K, rows, cols);
    if (!set.plan())
        return kFerradansRefused;

    // Stage two: contrast enhancement.
    const float invN = 1.0f / float(n);
    const double slope[8] = {1.2391e-15, 3.7891, 4.4531e-16, -11.013, -1.8371e-15, 15.836, 3.1255e-16, -7.7456};
    // Rows of Pascal's triangle, for expanding (x - y)^k. Averaged over the surroundings y this
    // needs only the means M[j] of y^j: for k = 2 it is x² - 2 x M[1] + M[2]. That is why seven
    // convolutions replace a sum over all pixel pairs.
    const float binom[8][8] = {{1},
                               {1, 1},
                               {1, 2, 1},
                               {1, 3, 3, 1},
                               {1, 4, 6, 4, 1},
                               {1, 5, 10, 10, 5, 1},
                               {1, 6, 15, 20, 15, 6, 1},
                               {1, 7, 21, 35, 35, 21, 7, 1}};
    int sweeps = 0;
    while (true) {
        ++sweeps;
        float delta = 0.0f;
        for (int c = 0; c < 3; ++c) {
            float *u = U[c];
            float **P = set.powers;
            TonemapParallel::run(worker, qint64(n), TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
                for (qint64 i = first; i < last; ++i) {
                    P[0][i] = u[i];
                    set.prev[i] = u[i];
                    for (int k = 1; k < kFerradansPowers; ++k)
                        P[k][i] = P[k - 1][i] * u[i];
                }
            });
            // The powers' convolutions stand alone: one a filter thread.
            TonemapParallel::run(worker, kFerradansPowers, 1, [&](qint64 first, qint64 last) {
                // Each k touches only its own plans and buffers and just reads the kernel's
                // spectrum, so the runs need no lock.
                for (qint64 k = first; k < last; ++k) {
                    fftwf_execute(set.forward[k]);
                    auto *spectrum = reinterpret_cast<std::complex<float> *>(set.spectra[k]);
                    const auto *kernel = reinterpret_cast<const std::complex<float> *>(set.kernelSpectrum);
                    for (size_t i = 0, m = set.half(); i < m; ++i)
                        spectrum[i] = spectrum[i] * kernel[i];
                    fftwf_execute(set.inverse[k]);
                }
            });
            // One slot per chunk, rounded up, lets the chunks record their maxima without a lock.
            // The index below relies on chunks starting at multiples of kChunk.
            std::vector<float> chunkMax(size_t((qint64(n) + TonemapParallel::kChunk - 1) / TonemapParallel::kChunk), 0.0f);
            TonemapParallel::run(worker, qint64(n), TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
                float top = 0.0f;
                for (qint64 i = first; i < last; ++i) {
                    const float x = u[i];
                    float M[8];
                    // The mean of y^0 is 1 because the kernel sums to 1.
                    M[0] = 1.0f;
                    M[1] = set.q[i] * invN;
                    for (int k = 2; k <= kFerradansPowers; ++k)
                        M[k] = P[k - 1][i] * invN;
                    float xp[8];
                    xp[0] = 1.0f;
                    for (int k = 1; k < 8; ++k)
                        xp[k] = xp[k - 1] * x;
                    double r = slope[0];
                    for (int k = 1; k < 8; ++k) {
                        float d = 0.0f;
                        for (int j = 0; j <= k; ++j)
                            d += binom[k][j] * xp[k - j] * ((j % 2) ? -M[j] : M[j]);
                        r += slope[k] * double(d);
                    }
                    float rf = float(r);
                    // A NaN becomes 1 and would otherwise spread over the whole channel through
                    // the next transform.
                    rf = std::isnan(rf) ? 1.0f : std::max(-1.0f, std::min(rf, 1.0f));
                    P[0][i] = rf;
                    top = std::max(top, std::fabs(rf));
                }
                chunkMax[size_t(first / TonemapParallel::kChunk)] = top;
            });
            // The factor 0.5 / R brings the channel's strongest push to 0.5 in size: R = 0.25
            // gives a = 2.
            const float R = *std::max_element(chunkMax.begin(), chunkMax.end());
            // Without any push there is nothing to scale.
            const float a = R > 0.0f ? 0.5f / R : 0.0f;
            const float b = mean[c] * 1.0079051f;
            const float *adapted = S[c];
            TonemapParallel::run(worker, qint64(n), TonemapParallel::kChunk, [&](qint64 first, qint64 last) {
                for (qint64 i = first; i < last; ++i) {
                    // The divisor equals 1 + 0.2 × (1 + 1.0079051), so at rest push, adapted value
                    // and b balance 2.0079051 × u. Changing the step 0.2 or the weight in b means
                    // changing the divisor too.
                    float v = ((P[0][i] * a + adapted[i] + b) * 0.2f + u[i]) / 1.401581f;
                    v = std::isnan(v) ? 1.0f : std::max(0.0f, std::min(v, 1.0f));
                    u[i] = v;
                }
            });
            float change = 0.0f;
            for (size_t i = 0; i < n; ++i)
                change += std::fabs(set.prev[i] - u[i]);
            // delta adds up the mean absolute change of all three channels.
            delta += change / float(n);
            if (stop())
                return kFerradansAborted;
        }
        if (lastChange)
            *lastChange = delta;
        // A NaN delta also ends the loop, as the comparison is negated. The test comes last, so at
        // least one sweep runs.
        if (!(delta > 0.01f) || sweeps >= maxSweeps)
            break;
    }

    for (int c = 0; c < 3; ++c) {
        ferradansStretch(U[c], n);
        std::copy(U[c], U[c] + n, planes[c]->data());
    }
    return sweeps;
}

// Needs at least one element. The swap of opposite quadrants moves the centre to the origin: in a
// 4 × 4 kernel cell (2, 2) trades places with (0, 0). Without it each convolution would come out
// shifted by half the picture.
void FilterTonemappingEngine::ferradansKernelFinish(float *K, int rows, int cols)
{
    const size_t n = size_t(rows) * size_t(cols);
    ferradansStretch(K, n);
    const int h = rows / 2, w = cols / 2;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            std::swap(K[size_t(i) * cols + j], K[size_t(i + h) * cols + j + w]);
            std::swap(K[size_t(i) * cols + j + w], K[size_t(i + h) * cols + j]);
        }
    // A sum of 1 keeps the convolved values on the scale of u, as M[0] = 1 assumes.
    const float k = 1.0f / ferradansSum(K, n);
    for (size_t i = 0; i < n; ++i)
        K[i] *= k;
}

void FilterTonemappingEngine::run_hdr_ferradans11(const QImage &src, QImage &dst, float gamma, float rho, float alpha)
{
    progress.clear();
    // Stays 0 when the run is refused or aborted.
    ferradansSweeps = 0;
    // One pixel has no kernel to stretch.
    if (qint64(src.width()) * src.height() < 2 || !run_prepare(src, gamma)) {
        dst = src;
        return;
    }
    if (isAborted())
        return;
    const int sweeps = tmo_ferradans11(red, green, blue, rho, alpha, [this] { return isAborted(); }, kFerradansSweepBound,
                                       nullptr, this);
    // An abort leaves dst as it was, whereas a refusal copies the source.
    if (sweeps == kFerradansAborted || isAborted())
        return;
    if (sweeps == kFerradansRefused) {
        dst = src;
        return;
    }
    ferradansSweeps = sweeps;
    run_result(src, dst);
}
