#pragma once

// Fixtures of the colour worker tests: a kernel recorder that sees every request a
// worker makes (kernel name, progress range, band keys) while still running the
// real kernel, and a controller on which a worker's operations can be called
// directly.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"

#include <QImage>
#include <QMutex>
#include <memory>

namespace ColorFixtures {

struct KernelRun
{
    QString kernel;
    int from = 0;
    int to = 0;
    int pass = 0;
    QVariantMap band; // the first band's map
};

struct RecorderState
{
    QMutex mutex;
    QList<KernelRun> runs;
    QHash<QString, FilterThreadWorker::WorkerFunction> originals;
};

inline RecorderState &recorderState()
{
    static RecorderState s;
    return s;
}

inline void recordingKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    RecorderState &s = recorderState();
    FilterKernelFunction original = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        if (band.value(QStringLiteral("threadIndex")).toInt() == 0)
            s.runs.append({req->name, req->progressStart, req->progressEnd, band.value(QStringLiteral("pass")).toInt(),
                           band});
        original = s.originals.value(req->name).function;
    }
    if (original)
        original(req, band, runner);
}

// Replaces the named kernels by the recorder while it lives; a controller made
// afterwards runs them through it.
class KernelRecorder
{
public:
    explicit KernelRecorder(const QStringList &kernels)
    {
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        RecorderState &s = recorderState();
        QMutexLocker lock(&s.mutex);
        s.runs.clear();
        for (const QString &name : kernels) {
            const FilterThreadWorker::WorkerFunction entry = table.value(name);
            s.originals.insert(name, entry);
            FilterKernelRegistry::add(name, recordingKernel, false, entry.spec);
        }
        mKernels = kernels;
    }
    ~KernelRecorder()
    {
        RecorderState &s = recorderState();
        QMutexLocker lock(&s.mutex);
        for (const QString &name : qAsConst(mKernels)) {
            const FilterThreadWorker::WorkerFunction entry = s.originals.take(name);
            FilterKernelRegistry::add(name, entry.function, entry.openCl, entry.spec);
        }
    }
    QList<KernelRun> runs() const
    {
        QMutexLocker lock(&recorderState().mutex);
        return recorderState().runs;
    }
    void clear()
    {
        QMutexLocker lock(&recorderState().mutex);
        recorderState().runs.clear();
    }
    // "kernel from-to" for each run; a two-pass run spans both its passes.
    QStringList ranges() const
    {
        QStringList out;
        const QList<KernelRun> all = runs();
        for (int i = 0; i < all.size(); ++i) {
            const KernelRun &r = all[i];
            if (r.pass == 2)
                continue;
            int to = r.to;
            if (r.pass == 1 && i + 1 < all.size() && all[i + 1].pass == 2 && all[i + 1].kernel == r.kernel)
                to = all[i + 1].to;
            out << QStringLiteral("%1 %2-%3").arg(r.kernel).arg(r.from).arg(to);
        }
        return out;
    }
    QStringList kernels() const
    {
        QStringList out;
        for (const KernelRun &r : runs()) {
            if (r.pass != 2)
                out << r.kernel;
        }
        return out;
    }

private:
    QStringList mKernels;
};

// The colour kernels the worker names.
inline QStringList colourKernels()
{
    return {"ColorMatrix", "Lut", "LutY", "Blur", "Blend", "Histogram", "HistogramYuv", "HistogramRGB", "StretchRGB",
            "WhiteBlack", "Vibrance", "Lut3D"};
}

// A controller of a few threads given to the worker, so that its operations can
// be called straight from the test.
struct Host
{
    explicit Host(FilterWorker &worker, int threads = 3) : controller(new FilterWorkerController(threads))
    {
        worker.setController(controller.get());
    }
    std::unique_ptr<FilterWorkerController> controller;
};

inline QImage filled(int w, int h, QRgb pixel)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(pixel);
    return image;
}

inline QRgb pixelAt(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// A ramp: pixel x of row 0 has red, green and blue x (opaque), 256 x 1.
inline QImage greyRamp()
{
    QImage image(256, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x)
        reinterpret_cast<QRgb *>(image.scanLine(0))[x] = qRgba(x, x, x, 255);
    return image;
}

} // namespace ColorFixtures
