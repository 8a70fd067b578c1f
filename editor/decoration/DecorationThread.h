#pragma once

class QObject;
class QThread;

// The worker thread of a decoration generator: a parentless thread with the stack
// size of worker threads, holding the generator's worker. It starts with the first
// request; a thread that ran deletes itself once it has finished, one that never
// started goes with its holder. The holder's owner quits a running thread (its
// finished() signal) before the holder goes, which then waits for it.
class DecorationThread
{
public:
    // Moves worker (parentless) onto the thread; owned from here.
    explicit DecorationThread(QObject *worker);
    ~DecorationThread();
    DecorationThread(const DecorationThread &) = delete;
    DecorationThread &operator=(const DecorationThread &) = delete;

    QThread *thread() const { return mThread; }
    bool isRunning() const;
    // Starts the thread unless it runs, at the caller's priority.
    void start();

private:
    QThread *mThread;
    QObject *mWorker;
};
