// The undo history under a session of 40 edits on a generated 24, 60 and 100
// megapixel photo, then undo to the start and redo to the end. The edits are a
// colour invert run in row bands on the filter threads through a FilterProcessor,
// as a tool's property widget runs its filter; one in eight changes only editor
// state, two in three record the invert as their own inverse, and the recorded
// processing times vary from 150 ms to 4 s, so that all freeing rules take part.
//
// Counters: the process's peak resident memory over the session, in MiB and as a
// margin against 1 GiB + 3 x the photo's bytes; the snapshots held after the
// edits; undo and redo latency (from the call until the bitmap is ready), median
// and worst, for moves that found their snapshot and for moves that replayed; one
// replayed invert step (median). bench/editor/canvas/history.sh times vips invert
// on the same photo beside it.
#include "CanvasBench.h"
#include "FilterKernelRegistry.h"
#include "FilterProcessor.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "HistoryAction.h"
#include "HistoryManager.h"
#include "LvBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

void kernelBenchInvert(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int first = band.value(QStringLiteral("startY")).toInt();
    const int end = band.value(QStringLiteral("endY")).toInt();
    for (int y = first; y < end; ++y) {
        const auto *s = reinterpret_cast<const quint32 *>(req->src + qsizetype(y) * req->srcBytesPerLine);
        auto *d = reinterpret_cast<quint32 *>(req->dst + qsizetype(y) * req->dstBytesPerLine);
        for (int x = 0; x < req->srcWidth; ++x)
            d[x] = s[x] ^ 0x00ffffffu;
        if (runner->isCanceled())
            return;
    }
}

LV_FILTER_KERNEL("BenchInvert", kernelBenchInvert, false, FilterParamSpec().setBands(FilterParamSpec::Bands::Rows));

class InvertWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        QImage dst(image.size(), image.format());
        if (dst.isNull())
            return QImage();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BenchInvert");
        req.setImages(image, dst);
        runThreadWorkerY(&req, QVariantMap(), true, progressStart, progressEnd);
        return isAborted() ? QImage() : dst;
    }
};

// The bench's tool: edits through its processor, shows what the history tells it
// and runs the history's replays.
class Client : public QObject, public HistoryAction
{
public:
    explicit Client(HistoryManager *history)
        : mHistory(history)
        , mProcessor(new FilterProcessor(this))
    {
        mProcessor->setProgressEnabled(false);
        connect(mProcessor, &FilterProcessor::processFinished, this,
                [this](QImage image, ActionProperty property, int) {
                    if (property.fromHistory())
                        historyActionFinished(image);
                    else
                        mEdited = image;
                });
    }
    ~Client() override { delete mProcessor; }

    QImage shown;

    // Runs the invert on the shown bitmap and waits for it.
    QImage invert(const ActionProperty &property)
    {
        QEventLoop loop;
        mEdited = QImage();
        auto c = connect(mProcessor, &FilterProcessor::processFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        mProcessor->processImage(&mWorker, shown, property);
        loop.exec();
        disconnect(c);
        // Held no longer than the history needs it.
        return std::exchange(mEdited, QImage());
    }

    QImage historyCurrentImage() override { return shown; }
    void historyImageChanged(const QImage &image, const ActionProperty &, const QVariantMap &, int) override
    {
        shown = image;
    }
    void historyAction(const QImage &image, const ActionProperty &property) override
    {
        if (property.action() == QLatin1String("Invert")) {
            mProcessor->processImage(&mWorker, image, property);
            return;
        }
        // State-only entries answer with the bitmap they were given.
        QTimer::singleShot(0, this, [this, image] { historyActionFinished(image); });
    }
    void historyActionFinished(const QImage &image) override { mHistory->actionFinished(image); }

private:
    HistoryManager *mHistory;
    InvertWorker mWorker;
    FilterProcessor *mProcessor;
    QImage mEdited;
};

struct Move
{
    double ms = 0;
    bool replayed = false;
    double replayMs = 0;
};

// One undo or redo, timed until its bitmap is ready.
Move timedMove(HistoryManager &history, bool undo)
{
    Move move;
    QElapsedTimer clock;
    QElapsedTimer replayClock;
    bool changed = false;
    auto a = QObject::connect(&history, &HistoryManager::historyChanged, [&](QImage, ActionProperty, QVariantMap, int) {
        move.ms = clock.nsecsElapsed() / 1e6;
        changed = true;
    });
    auto b = QObject::connect(&history, &HistoryManager::replayStarted, [&](int, QList<int>) {
        move.replayed = true;
        replayClock.start();
    });
    auto c = QObject::connect(&history, &HistoryManager::replayFinished,
                              [&] { move.replayMs = replayClock.nsecsElapsed() / 1e6; });
    clock.start();
    if (undo)
        history.undo();
    else
        history.redo();
    while (!changed || history.isReplaying())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    return move;
}

struct Stats
{
    double median = -1;
    double worst = -1;
};

Stats statsOf(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.worst = values.back();
    return s;
}

void BM_HistorySession(benchmark::State &state)
{
    const int megapixels = int(state.range(0));
    const qint64 times[8] = {300, 900, 2500, 150, 4000, 700, 1200, 600};
    for (auto _ : state) {
        const bool peakKnown = CanvasBench::resetPeak();
        HistoryManager history;
        Client client(&history);
        client.shown = CanvasBench::photo(megapixels, QImage::Format_ARGB32_Premultiplied);
        const double photoBytes = double(client.shown.sizeInBytes());
        history.load(&client, client.shown, {});
        for (int i = 0; i < 40; ++i) {
            if (i % 8 == 5) {
                history.add(&client, ActionProperty(QStringLiteral("Object"), QStringLiteral("Move"), {}),
                            client.shown, times[i % 8], false, {}, 0);
                continue;
            }
            ActionProperty property(QStringLiteral("Invert"), QStringLiteral("Invert"), {});
            if (i % 3 != 0)
                property.setUndoProperty(ActionProperty(QStringLiteral("Invert"), {}));
            const QImage result = client.invert(property);
            if (result.isNull()) {
                state.SkipWithError("invert failed");
                return;
            }
            client.shown = result;
            history.add(&client, property, result, times[i % 8], true, {}, 0);
        }
        int held = 0;
        for (int i = 0; i < history.entryCount(); ++i)
            held += history.entry(i).image.isNull() ? 0 : 1;

        std::vector<double> undoKept, undoReplay, redoKept, redoReplay, steps;
        while (history.undoCount() > 0) {
            const Move m = timedMove(history, true);
            (m.replayed ? undoReplay : undoKept).push_back(m.ms);
        }
        while (history.redoCount() > 0) {
            const bool invert = history.entry(history.currentIndex() + 1).imageChanged;
            const Move m = timedMove(history, false);
            (m.replayed ? redoReplay : redoKept).push_back(m.ms);
            if (m.replayed && invert)
                steps.push_back(m.replayMs);
        }
        const double peakMiB = peakKnown ? CanvasBench::statusKb("VmHWM:") / 1024.0 : -1;
        const double mib = 1024.0 * 1024.0;
        state.counters["photo_MiB"] = photoBytes / mib;
        state.counters["peak_MiB"] = peakMiB;
        state.counters["budget3_MiB"] = 1024 + 3 * photoBytes / mib;
        state.counters["target_MiB"] = 1024 + 4 * photoBytes / mib + 200;
        state.counters["snapshots"] = held;
        const Stats uk = statsOf(undoKept), ur = statsOf(undoReplay), rk = statsOf(redoKept),
                    rr = statsOf(redoReplay), st = statsOf(steps);
        state.counters["undo_kept_n"] = double(undoKept.size());
        state.counters["undo_kept_med"] = uk.median;
        state.counters["undo_kept_max"] = uk.worst;
        state.counters["undo_replay_n"] = double(undoReplay.size());
        state.counters["undo_replay_med"] = ur.median;
        state.counters["undo_replay_max"] = ur.worst;
        state.counters["redo_kept_n"] = double(redoKept.size());
        state.counters["redo_kept_med"] = rk.median;
        state.counters["redo_kept_max"] = rk.worst;
        state.counters["redo_replay_n"] = double(redoReplay.size());
        state.counters["redo_replay_med"] = rr.median;
        state.counters["redo_replay_max"] = rr.worst;
        state.counters["step_med"] = st.median;
    }
}
BENCHMARK(BM_HistorySession)->Arg(24)->Arg(60)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    ActionProperty::registerMetaType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
