#include "FilterCacheGuard.h"

#include <utility>

FilterCacheGuard::FilterCacheGuard(std::function<void(int drops)> drop) : mDrop(std::move(drop))
{
}

void FilterCacheGuard::request(int drops)
{
    // Asked first: a render that holds the lock now carries it out at its next start.
    mPending.fetch_or(drops);
    if (!mLock.tryLock())
        return;
    _carryOut();
    mLock.unlock();
}

void FilterCacheGuard::_carryOut()
{
    const int drops = mPending.exchange(0);
    if (drops && mDrop)
        mDrop(drops);
}

FilterCacheGuard::Render::Render(FilterCacheGuard &guard) : mGuard(guard)
{
    mGuard.mLock.lock();
    mGuard._carryOut();
}

FilterCacheGuard::Render::~Render()
{
    mGuard.mLock.unlock();
}
