/*
 * Counts the jobs handed to its one thread; wait() takes back one semaphore release for each.
 */
#include "BatchDiskHelper.h"

BatchDiskHelper::BatchDiskHelper()
{
    mThread.setMaxThreadCount(1);
}

void BatchDiskHelper::run(std::function<void()> job)
{
    ++mJobs;
    mThread.start([this, job = std::move(job)] {
        job();
        mDone.release();
    });
}

void BatchDiskHelper::wait()
{
    mDone.acquire(mJobs);
    mJobs = 0;
}
