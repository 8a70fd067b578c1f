// What the batch benchmarks share: a folder of generated 24 MP JPEGs, made once,
// and one headless batch run through a BatchProcessor with its peak memory.
#pragma once

#include "../../ProcessMemory.h"
#include "../../common/image/PhotoFixture.h"
#include "BatchProcessor.h"
#include "BatchWorker.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"
#include "LvBench.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>

namespace BatchBench
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The originals under folder + "/originals"; the first photo is copied for the
// others. Empty when they cannot be made.
inline QStringList makeOriginals(const QString &folder, int count)
{
    const QString originals = folder + QStringLiteral("/originals");
    QDir().mkpath(originals);
    const QString first = originals + QStringLiteral("/photo000.jpg");
    if (!PhotoFixture::makeJpeg(first, 24, QSize(kWidth, kHeight)))
        return {};
    QStringList files { first };
    for (int i = 1; i < count; ++i) {
        const QString name = originals + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name) && !QFile::copy(first, name))
            return {};
        files << name;
    }
    return files;
}

// Times one run per iteration of the worker made by makeWorker over the files; the
// output folder is emptied before each, untimed. Sets the counters "files" and
// "peakMB" (the growth of the peak resident memory during a run); false (after
// marking the state) when a file failed or the memory could not be read.
template<typename MakeWorker>
bool run(benchmark::State &state, const MakeWorker &makeWorker, const QStringList &files, int entries,
    const QVariantMap &parameters, const SaveLocationConfig &location, const SaveNameConfig &naming,
    const SaveOptionConfig &option, const QString &outFolder)
{
    double peakMb = 0;
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(outFolder).removeRecursively();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        done = 0;
        state.ResumeTiming();

        QPointer<BatchProcessor> dialog = new BatchProcessor;
        dialog->setMinimumDuration(1000);
        dialog->setAutoClose(true);
        QObject::connect(dialog.data(), &BatchProcessor::success, [&done] { ++done; });
        dialog->setData(makeWorker(), files, {}, parameters, location, naming, option);
        QEventLoop loop;
        QObject::connect(dialog.data(), QOverload<>::of(&BatchProcessor::finished), &loop, &QEventLoop::quit);
        dialog->start();
        loop.exec();
        delete dialog;

        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!resettable || before < 0 || peakKb < 0) {
            state.SkipWithError("cannot read the memory figures");
            return false;
        }
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["files"] = entries;
    state.counters["peakMB"] = peakMb;
    if (done != entries) {
        state.SkipWithError("not every file was written");
        return false;
    }
    return true;
}

} // namespace BatchBench
