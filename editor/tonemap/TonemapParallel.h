#pragma once

// Whole-plane loops of the tone-mapping operators run on the filter threads of
// the worker whose run they belong to: a loop over total items in chunks, each
// chunk an item of "ImageStacksFunc". The chunks are fixed by the item count,
// not by the thread count, so a loop whose chunks write disjoint items (or
// partial results per chunk, combined in chunk order) gives the same values
// on any number of threads.

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "ImageStacksBody.h"

#include <algorithm>
#include <functional>

namespace TonemapParallel {

// Elements of a chunk of the plane loops.
constexpr qint64 kChunk = 1 << 16;

using Range = std::function<void(qint64 first, qint64 last)>;

class Chunks : public ImageStacksBody
{
public:
    Chunks(const Range *range, qint64 total, qint64 chunk) : mRange(range), mTotal(total), mChunk(chunk) {}
    QString bodyName() const override { return QStringLiteral("TonemapChunks"); }
    ImageStacksBody *copyBody() const override { return new Chunks(*this); }
    void runRange(int start, int end) override
    {
        for (int i = start; i < end; ++i)
            (*mRange)(qint64(i) * mChunk, std::min(mTotal, qint64(i + 1) * mChunk));
    }

private:
    const Range *mRange;
    qint64 mTotal;
    qint64 mChunk;
};

// range over 0 .. total in chunks of chunk items on worker's filter threads; in
// order on the calling thread without a worker, a controller or a second thread,
// or for one chunk. A cancelled run runs nothing.
inline void run(FilterWorker *worker, qint64 total, qint64 chunk, const Range &range)
{
    if (total <= 0)
        return;
    const qint64 count = (total + chunk - 1) / chunk;
    if (count <= 1 || !worker || !worker->controller() || worker->threadCount() <= 1) {
        for (qint64 first = 0; first < total; first += chunk)
            range(first, std::min(total, first + chunk));
        return;
    }
    Chunks body(&range, total, chunk);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ImageStacksFunc");
    worker->runThreadWorkerN(&req,
                             {{QStringLiteral("func"), body.bodyName()},
                              {QStringLiteral("invoker"), bandAddress(static_cast<ImageStacksBody *>(&body))}},
                             int(count), 0, 0);
}

inline void run(FilterWorker &worker, qint64 total, qint64 chunk, const Range &range)
{
    run(&worker, total, chunk, range);
}

} // namespace TonemapParallel
