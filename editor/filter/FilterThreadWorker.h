#pragma once

#include "FilterParamSpec.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

class FilterThreadWorker;
class FilterThreadWorkerController;
class QMutex;
struct FilterThreadWorkerReq;

// The shape of every band kernel: the request, this thread's band map, the runner.
using FilterKernelFunction = void (*)(FilterThreadWorkerReq *req, const QVariantMap &band,
                                      FilterThreadWorker *runner);

// The kernel runner of one filter thread: looks the request's kernel up in its copy
// of the kernel registry (FilterKernelRegistry.h) and runs it on the thread's band.
// Through the runner a kernel reaches the cancel flag, band progress, the user
// mutex for merging per-band results and the OpenCL failure report.
class FilterThreadWorker
{
public:
    // One registry entry. A null function makes the entry inert.
    struct WorkerFunction
    {
        FilterKernelFunction function = nullptr;
        bool openCl = false;
        // The band-map keys the kernel reads, with their bounds.
        FilterParamSpec spec;
    };
    using Table = QHash<QString, WorkerFunction>;

    // Copies the registry. A null controller gives a runner that is never
    // cancelled and reports progress nowhere.
    explicit FilterThreadWorker(FilterThreadWorkerController *controller);
    virtual ~FilterThreadWorker();

    FilterThreadWorker(const FilterThreadWorker &) = delete;
    FilterThreadWorker &operator=(const FilterThreadWorker &) = delete;

    // Runs the request's kernel on band map threadIndex, its keys bounded by the
    // kernel's declaration. An unregistered name runs nothing (logged once per
    // name). An exception leaving the kernel ends the request as cancelled.
    void run(FilterThreadWorkerReq *req, int threadIndex);

    // Every registered name with its OpenCL flag.
    QHash<QString, bool> openClSupportMap() const;
    const Table &table() const { return mTable; }

    FilterThreadWorkerController *controller() const { return mController; }
    bool isCanceled() const;
    void setOpenClError(int error);
    QMutex *userMutex() const;
    void progressChanged(int value);

    // Band progress: one step per row, column, item or OpenCL piece from first to
    // last over the request's progress range, reported when its rounded value changes.
    void initProgress(const FilterThreadWorkerReq *req, int first, int last);
    void initProgressSteps(const FilterThreadWorkerReq *req, int steps);
    void stepProgress();
    void reportProgress(int value);

private:
    void _initProgress(const FilterThreadWorkerReq *req, int pos, int divisor);

    FilterThreadWorkerController *mController;
    int progressPos = 0;
    int progressDone = 0;
    double progressRate = 0;
    double progressValue = 0;
    int progressReported = 0;
    int progressFrom = 0;
    int progressTo = 0;
    Table mTable;
};
