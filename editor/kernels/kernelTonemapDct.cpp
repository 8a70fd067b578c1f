#include "FilterFourier.h"
#include "KernelTonemap.h"

#include <fftw3.h>

#include <algorithm>

// One pass of the two-dimensional cosine transform of the Poisson solver
// (DCT-I, FFTW's REDFT00, unnormalised) on a float plane "width" × "height":
// pass 0 transforms the band's rows, pass 1 its columns, pass 2 executes the
// band's plans of an array the caller prepared. FFTW's planner serves the whole
// process through one lock (FilterFourier::plannerMutex), so each band makes a
// single plan and runs it on every row or column it does (new-array execution):
// its own, then those it takes over from bands still busy. Only the execution
// runs outside the lock, in parallel with the other bands. "src" and "dst" may
// be the same plane.

namespace KernelTonemap {

namespace {

// Columns gathered together: one cache line of each row is read and written
// at a time.
constexpr int kDctColumns = 16;

// A plan of length n from in to out (in place when they are one), made and
// destroyed under the planner lock; null when FFTW offers none (a length below 2).
class DctPlan
{
public:
    DctPlan(int n, float *in, float *out)
    {
        if (n < 2)
            return;
        QMutexLocker planner(&FilterFourier::plannerMutex());
        mPlan = fftwf_plan_r2r_1d(n, in, out, FFTW_REDFT00, FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    ~DctPlan()
    {
        if (!mPlan)
            return;
        QMutexLocker planner(&FilterFourier::plannerMutex());
        fftwf_destroy_plan(mPlan);
    }
    DctPlan(const DctPlan &) = delete;
    DctPlan &operator=(const DctPlan &) = delete;

    explicit operator bool() const { return mPlan != nullptr; }
    void run(float *in, float *out) const { fftwf_execute_r2r(mPlan, in, out); }

private:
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
    float *in = const_cast<float *>(src) + qint64(u.first) * width;
    const DctPlan plan(width, in, src == dst ? in : dst + qint64(u.first) * width);
    if (!plan)
        return;
    eachSharedUnit(req, band, runner, height, 8, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        plan.run(const_cast<float *>(src) + at, dst + at);
    });
}

void dctColumns(FilterThreadWorkerReq *req, const QVariantMap &band, const Units &u, const float *src, float *dst,
                int width, int height, FilterThreadWorker *runner)
{
    // Columns of a block one after the other, each height floats, then their
    // transforms; blocks of the band's columns, then of other bands' as the
    // threads come free.
    const int block = std::min(kDctColumns, u.last - u.first);
    const DctScratch scratch(size_t(2) * size_t(block) * size_t(height));
    if (!scratch.data)
        return;
    float *columns = scratch.data;
    float *transformed = scratch.data + qint64(block) * height;
    const DctPlan plan(height, columns, transformed);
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
            plan.run(columns + qint64(done) * height, transformed + qint64(done) * height);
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
                row[c] = transformed[qint64(c) * height + y];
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
