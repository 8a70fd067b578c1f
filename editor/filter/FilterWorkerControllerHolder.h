#pragma once

#include <QObject>

class FilterProcessor;
class FilterWorker;
class FilterWorkerController;
class QThread;

// Owns the controller thread and the FilterWorkerController with its filter
// threads. The process-wide one is made by the first FilterProcessor and stops
// everything at the application's aboutToQuit: the running request is cancelled,
// the controller thread stopped, then the filter threads quit and joined and the
// OpenCL objects kept between kernel runs released.
class FilterWorkerControllerHolder : public QObject
{
    Q_OBJECT

public:
    static FilterWorkerControllerHolder *instance();

    // A holder with threadCount filter threads (limited to 1..16).
    explicit FilterWorkerControllerHolder(int threadCount, QObject *parent = nullptr);
    ~FilterWorkerControllerHolder() override;

    // GPU acceleration from "System/GpuAccelerationOn"; the CPU fallback on.
    void reloadConfig();
    void connectFilterProcessor(FilterProcessor *processor);
    // Drops the processor's queued requests and waits for its running one.
    void disconnectFilterProcessor(FilterProcessor *processor);
    void cancel(FilterProcessor *processor);
    // Queues a reset of worker behind the processor's requests.
    void resetWorker(FilterProcessor *processor, FilterWorker *worker);
    void setOpenClEnabled(bool enabled);
    void setOpenClFallbackEnabled(bool enabled);
    FilterWorkerController *controller() const { return mController; }

    // Stops the controller thread and the filter threads; later requests are dropped.
    void onQuit();

private:
    QThread *mThread = nullptr;
    FilterWorkerController *mController = nullptr;
    bool mStopped = false;
};
