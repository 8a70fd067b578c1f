#include "FilterFourier.h"
#include "KernelTonemap.h"

#include <fftw3.h>

#include <algorithm>

// One pass of the two-dimensional cosine transform of the Poisson solver
// (DCT-I, the values of FFTW's REDFT00, unnormalised) on a float plane
// "width" × "height": pass 0 transforms the band's rows, pass 1 its columns,
// pass 2 executes the band's plans of an array the caller prepared. FFTW's
// planner serves the whole process through one lock
// (FilterFourier::plannerMutex), so each band makes a single plan and runs it on
// every row or column it does, each copied into the plan's own line: its own,
// then those it takes over from bands still busy. Only the execution runs
// outside the lock, in parallel with the other bands. "src" and "dst" may be the
// same plane.

namespace KernelTonemap {

namespace {

// Columns gathered together: one cache line of each row is read and written
// at a time.
constexpr int kDctColumns = 16;

// The DCT-I of lines of n floats (n >= 2) as the real DFT of their even
// extension x(0) .. x(n-1), x(n-2) .. x(1), of length 2(n-1), whose spectrum is
// real and holds the n values. FFTW's real-to-complex transforms take its vector
// paths, its REDFT00 of the same lengths does not (a length with a large prime
// factor, 6000 points for instance, took six times as long). The plan works on
// lines of its own, made and destroyed under the planner lock; it is empty when
// FFTW offers none (a length below 2) or the lines could not be had.
class DctPlan
{
public:
    explicit DctPlan(int n) : mN(n)
    {
        if (n < 2)
            return;
        mExtended = 2 * (n - 1);
        mLine = fftwf_alloc_real(size_t(mExtended));
        mSpectrum = fftwf_alloc_complex(size_t(n));
        if (!mLine || !mSpectrum)
            return;
        QMutexLocker planner(&FilterFourier::plannerMutex());
        mPlan = fftwf_plan_dft_r2c_1d(mExtended, mLine, mSpectrum, FFTW_ESTIMATE);
    }
    ~DctPlan()
    {
        if (mPlan) {
            QMutexLocker planner(&FilterFourier::plannerMutex());
            fftwf_destroy_plan(mPlan);
        }
        fftwf_free(mLine);
        fftwf_free(mSpectrum);
    }
    DctPlan(const DctPlan &) = delete;
    DctPlan &operator=(const DctPlan &) = delete;

    explicit operator bool() const { return mPlan != nullptr; }

    // n floats from in to out, which may be the same line.
    void run(const float *in, float *out) const
    {
        std::copy(in, in + mN, mLine);
        for (int j = 1; j < mN - 1; ++j)
            mLine[mExtended - j] = in[j];
        fftwf_execute(mPlan);
        for (int k = 0; k < mN; ++k)
            out[k] = mSpectrum[k][0];
    }

private:
    int mN = 0;
    int mExtended = 0;
    float *mLine = nullptr;
    fftwf_complex *mSpectrum = nullptr;
    fftwf_plan mPlan = nullptr;
};

// Scratch floats of FFTW's alignment, freed with the band.
struct DctScratch
{
    explicit DctScratch(size_t n) : data(static_cast<float *>(fftwf_malloc(n * sizeof(float)))) {}
    ~DctScratch() { fftwf_free(data); }
    DctScratch(const DctScratch &) = delete;
    DctScratch &operator=(const DctScratch &) = delete;
    float *data;
};

// The rows of the band and those it takes over from others as the threads come
// free (each row stands alone).
void dctRows(FilterThreadWorkerReq *req, const QVariantMap &band, const Units &u, const float *src, float *dst,
             int width, int height, FilterThreadWorker *runner)
{
    const DctPlan plan(width);
    if (!plan)
        return;
    eachSharedUnit(req, band, runner, height, 8, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        plan.run(src + at, dst + at);
    });
}

void dctColumns(FilterThreadWorkerReq *req, const QVariantMap &band, const Units &u, const float *src, float *dst,
                int width, int height, FilterThreadWorker *runner)
{
    // Columns of a block one after the other, each height floats, then their
    // transforms in their place; blocks of the band's columns, then of other
    // bands' as the threads come free.
    const int block = std::min(kDctColumns, u.last - u.first);
    const DctScratch scratch(size_t(block) * size_t(height));
    if (!scratch.data)
        return;
    float *columns = scratch.data;
    const DctPlan plan(height);
    if (!plan)
        return;
    KernelBand::RowBlocks blocks(req, band, width, block, block, nullptr, KernelBand::RowBlocks::Order::OwnBandFirst,
                                 QStringLiteral("startN"), QStringLiteral("endN"));
    // One progress step a column, up to the band's own count.
    int steps = u.last - u.first;
    int first = 0, last = 0;
    while (blocks.next(first, last)) {
        const int count = last - first;
        for (int y = 0; y < height; ++y) {
            const float *row = src + qint64(y) * width + first;
            for (int c = 0; c < count; ++c)
                columns[qint64(c) * height + y] = row[c];
        }
        int done = 0;
        bool cancelled = false;
        while (done < count && !cancelled) {
            plan.run(columns + qint64(done) * height, columns + qint64(done) * height);
            ++done;
            if (steps > 0) {
                --steps;
                runner->stepProgress();
            }
            cancelled = runner->isCanceled();
        }
        for (int y = 0; y < height; ++y) {
            float *row = dst + qint64(y) * width + first;
            for (int c = 0; c < done; ++c)
                row[c] = columns[qint64(c) * height + y];
        }
        if (cancelled)
            return;
    }
    for (; steps > 0; --steps)
        runner->stepProgress();
}

} // namespace

void kernelTonemapDct2d(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int pass = band.value(QStringLiteral("pass")).toInt();
    const int width = band.value(QStringLiteral("width")).toInt();
    const int height = band.value(QStringLiteral("height")).toInt();
    const float *src = buffer<float>(band, "src");
    float *dst = buffer<float>(band, "dst");
    const Units u = indexUnits(req, band, runner);
    if (u.first < 0 || u.first >= u.last)
        return;
    if (pass == 2) {
        fftwf_plan *plans = buffer<fftwf_plan>(band, "plan");
        if (!plans)
            return;
        eachUnit(runner, u, true, [&](int i) {
            if (plans[i])
                fftwf_execute(plans[i]);
        });
        return;
    }
    if (!src || !dst || width <= 0 || height <= 0 || qint64(width) * height > planeElements(req))
        return;
    if (pass == 0 && u.last <= height)
        dctRows(req, band, u, src, dst, width, height, runner);
    else if (pass == 1 && u.last <= width)
        dctColumns(req, band, u, src, dst, width, height, runner);
}

} // namespace KernelTonemap
