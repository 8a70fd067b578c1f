#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <functional>

// One thread kept for a worker's run (a pool's wait for all its jobs would end its
// threads) that does the worker's disk jobs in order while the worker goes on with
// the next file; wait returns once every job given is done. Its owner declares it
// after what the jobs use, so that it is destroyed (its jobs done) first.
class BatchDiskHelper
{
public:
    BatchDiskHelper();
    void run(std::function<void()> job);
    void wait();

private:
    QSemaphore mDone;
    int mJobs = 0;
    QThreadPool mThread;
};
