/*
 * Shares a count of bytes among threads in strict order of arrival. Making a hold draws a ticket
 * in _acquire and blocks until that ticket is served and the bytes fit; release() returns them and
 * wakes the waiters. Within a hold, take() and give() count allocations without the mutex,
 * touching only the hold's own fields.
 */
#include "IMGDecodeBudget.h"

#include <algorithm>
#include <utility>

namespace IMG
{

DecodeBudget::DecodeBudget(qint64 bytes)
    : mCapacity(std::max<qint64>(1, bytes))
{
}

DecodeBudget &DecodeBudget::previews()
{
    static DecodeBudget budget(kPreviewBytes);
    return budget;
}

qint64 DecodeBudget::held() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld;
}

qint64 DecodeBudget::peakHeld() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPeak;
}

int DecodeBudget::waiting() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mNextTicket - mServing);
}

void DecodeBudget::_acquire(qint64 bytes, bool alone)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const quint64 ticket = mNextTicket++;
    mChanged.wait(lock, [&] {
        // With 200 of 256 held, a request for 100 waits, and a later one for 10 waits behind it
        // although it would fit. A hold granted alone lifts mHeld above mCapacity, which keeps
        // even zero-byte requests out until it ends.
        return ticket == mServing && (mHeld + bytes <= mCapacity || (alone && mHeld == 0));
    });
    mHeld += bytes;
    mPeak = std::max(mPeak, mHeld);
    ++mServing;
    lock.unlock();
    // The next in line may fit beside this one.
    mChanged.notify_all();
}

void DecodeBudget::_release(qint64 bytes)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld -= bytes;
    }
    // Wakes all, as only the thread whose ticket is served can go on and a single wake-up might
    // reach another.
    mChanged.notify_all();
}

DecodeBudget::Hold::Hold(DecodeBudget *budget, qint64 bytes)
    : mBudget(budget)
    , mBytes(std::max<qint64>(0, bytes))
    , mBounded(true)
{
    if (!mBudget)
        return;
    // Waiting would not help: it could never fit.
    if (mBytes > mBudget->capacity()) {
        mBudget = nullptr;
        mBytes = 0;
        mRefused = true;
        return;
    }
    mBudget->_acquire(mBytes, false);
}

DecodeBudget::Hold DecodeBudget::Hold::alone(DecodeBudget *budget, qint64 bytes)
{
    if (!budget || bytes <= budget->capacity() || bytes > budget->aloneCapacity())
        return Hold(budget, bytes);
    // The null budget skips the constructor's refusal and wait but still sets mBounded, so take()
    // stays limited to the bytes set below.
    Hold hold(nullptr, 0);
    hold.mBudget = budget;
    hold.mBytes = bytes;
    budget->_acquire(bytes, true);
    return hold;
}

DecodeBudget::Hold DecodeBudget::Hold::refused()
{
    Hold hold(nullptr, 0);
    hold.mRefused = true;
    return hold;
}

bool DecodeBudget::Hold::take(qint64 bytes)
{
    // Subtracting keeps a huge request from overflowing the sum.
    if (bytes < 0 || mRefused || (mBounded && bytes > mBytes - mTaken))
        return false;
    mTaken += bytes;
    return true;
}

void DecodeBudget::Hold::give(qint64 bytes)
{
    mTaken = std::max<qint64>(0, mTaken - std::max<qint64>(0, bytes));
}

DecodeBudget::Hold::Hold(Hold &&other) noexcept
    : mBudget(std::exchange(other.mBudget, nullptr))
    , mBytes(std::exchange(other.mBytes, 0))
    , mRefused(std::exchange(other.mRefused, false))
    , mBounded(std::exchange(other.mBounded, false))
    , mTaken(std::exchange(other.mTaken, 0))
{
}

DecodeBudget::Hold &DecodeBudget::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // Must come before mBudget is overwritten, or the old bytes would stay counted in mHeld.
        release();
        mBudget = std::exchange(other.mBudget, nullptr);
        mBytes = std::exchange(other.mBytes, 0);
        mRefused = std::exchange(other.mRefused, false);
        mBounded = std::exchange(other.mBounded, false);
        mTaken = std::exchange(other.mTaken, 0);
    }
    return *this;
}

void DecodeBudget::Hold::release()
{
    if (mBudget)
        mBudget->_release(mBytes);
    // Makes a repeated release(), such as the destructor's, return nothing twice.
    mBudget = nullptr;
    mBytes = 0;
}

} // namespace IMG
