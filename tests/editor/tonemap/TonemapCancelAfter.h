#pragma once

// Cancelling a run right after a named kernel: while a CancelAfter is alive, the
// local operators' kernels are entered in the kernel registry as wrappers that
// run the real kernel and then, when the kernel is the one named, cancel the
// run (and count the kernel's requests). The wrappers are entered by a batch
// function that wraps only while an object is alive; the runners copy the table
// when a controller is made, so the object is made before the controller.

#include "FilterKernelRegistry.h"
#include "TonemapEngineRuns.h"
#include "FilterThreadWorker.h"
#include "FilterWorkerController.h"

#include <QStringList>
#include <array>
#include <atomic>
#include <utility>

namespace TonemapCancelAfter {

inline const QStringList &wrappedNames()
{
    static const QStringList names{
        "TonemapChannels",   "DurandIntensity",  "DurandLog",          "TonemapMinmax",
        "TonemapBilateral",  "DurandApply",      "TonemapResult",      "TonemapLuminance",
        "FattalLogluminance", "FattalGaussblur", "TonemapDownsample",  "FattalGradients",
        "FattalApplyGradients", "TonemapUpsample", "FattalAttenuate",  "FattalDivergence",
        "TonemapDct2d",      "FattalExponentiate", "FattalSaturation", "MantiukNormalizeRGBL",
        "MantiukGradient",   "MantiukMultiply",  "MantiukDivergence",
    };
    return names;
}

constexpr int kWrapped = 23;

struct State
{
    std::atomic<bool> active{false};
    std::atomic<int> target{-1};
    // Requests of the target to let through before cancelling after the next.
    std::atomic<int> skip{0};
    std::atomic<int> cancels{0};
    std::array<FilterKernelFunction, kWrapped> real{};
    std::atomic<FilterWorkerController *> controller{nullptr};
    std::atomic<FilterProcessor *> processor{nullptr};
};

inline State &state()
{
    static State s;
    return s;
}

template <int Index>
void cancellingKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    State &s = state();
    s.real[size_t(Index)](req, band, runner);
    if (s.target != Index || band.value(QStringLiteral("startN"), band.value(QStringLiteral("startY"), -1)).toInt() != 0)
        return;
    if (s.skip > 0) {
        --s.skip;
        return;
    }
    Q_UNUSED(runner)
    FilterWorkerController *controller = s.controller;
    if (controller) {
        controller->cancel(s.processor);
        ++s.cancels;
    }
}

template <std::size_t... I>
void wrapAll(FilterThreadWorker::Table &table, std::index_sequence<I...>)
{
    const FilterKernelFunction wrappers[] = {cancellingKernel<int(I)>...};
    for (int i = 0; i < kWrapped; ++i) {
        auto it = table.find(wrappedNames().at(i));
        if (it == table.end())
            continue;
        state().real[size_t(i)] = it->function;
        it->function = wrappers[i];
    }
}

inline void wrapCancelling(FilterThreadWorker::Table &table)
{
    if (state().active)
        wrapAll(table, std::make_index_sequence<kWrapped>());
}

class CancelAfter
{
public:
    // kernel: the one after whose skip + 1-th request the run is cancelled.
    explicit CancelAfter(const QString &kernel, int skip = 0)
    {
        static const bool entered = FilterKernelRegistry::addBatch(wrapCancelling);
        Q_UNUSED(entered)
        state().target = wrappedNames().indexOf(kernel);
        state().skip = skip;
        state().cancels = 0;
        state().active = true;
    }
    ~CancelAfter()
    {
        state().active = false;
        state().target = -1;
        state().controller = nullptr;
        state().processor = nullptr;
    }
    // The run to cancel (from inside it, on the controller thread).
    void bind(FilterWorkerController *controller, FilterProcessor *processor)
    {
        state().processor = processor;
        state().controller = controller;
    }
    int cancels() const { return state().cancels; }
};

// run (an operator's entry point on engine, from image into out) cancelled after
// kernel's skip + 1-th request, on threads filter threads, into an output filled
// with a marker: whether the run was cancelled once and the output kept it.
inline bool cancelLeavesOutput(const QString &kernel, int skip, const QImage &photo,
                               const std::function<void(FilterTonemappingEngine &, const QImage &, QImage &)> &run,
                               int threads = 3)
{
    CancelAfter cancel(kernel, skip);
    QImage out;
    TonemapEngineRuns::runEngine(threads, photo, [&](TonemapEngineRuns::EngineCaller &caller, const QImage &image) {
        cancel.bind(caller.controller(), caller.processor);
        FilterTonemappingEngine engine(&caller);
        out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(0xff102030u);
        run(engine, image, out);
        return out;
    });
    QImage untouched(photo.size(), QImage::Format_ARGB32_Premultiplied);
    untouched.fill(0xff102030u);
    return cancel.cancels() == 1 && out == untouched;
}

} // namespace TonemapCancelAfter
