#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace IMG
{

// A memory budget that several decoding threads share for what they decode at a
// time: a decode holds its estimated bytes while it runs, and one that does not fit
// beside the others waits. A decode larger than the whole budget is refused at once:
// its hold is not granted, and the reader leaves the picture undecoded. Holds are
// granted in the order they were asked for, so that a large one is not passed over
// for ever by small ones. Any thread.
class DecodeBudget
{
public:
    explicit DecodeBudget(qint64 bytes);
    DecodeBudget(const DecodeBudget &) = delete;
    DecodeBudget &operator=(const DecodeBudget &) = delete;

    // The one budget of every reduced read of the program: the thumbnails, the
    // viewer's fitted pictures and those it preloads, the strips' rows.
    static constexpr qint64 kPreviewBytes = qint64(256) << 20;
    static DecodeBudget &previews();

    // Bytes held from construction until destruction (or release()). Without a
    // budget (a read at full size) the hold is granted and holds nothing of any
    // budget. Either way a read takes its buffers from its hold (HeldBuffer, take()):
    // what it allocates is counted against the bytes held, and an allocation beyond
    // them fails, so that a read never holds more than it was granted. A hold and
    // the buffers taken from it belong to one thread; it is not moved while any are
    // taken.
    class Hold
    {
    public:
        // Holds nothing and bounds nothing: buffers taken from it are plain ones.
        Hold() = default;
        Hold(DecodeBudget *budget, qint64 bytes);
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold() { release(); }
        void release();
        // False when the bytes are more than the whole budget: nothing is held, and
        // the decode must not run.
        bool isGranted() const { return !mRefused; }
        // A hold that is not granted, for a read that allows less than it needs.
        static Hold refused();
        // As Hold(budget, bytes), but bytes beyond the whole budget and within
        // aloneCapacity() are granted too, once nothing else is held: the read then
        // runs alone, and every other waits until it ends. For a read that cannot
        // hold less (libheif decodes a picture whole before it is fitted).
        static Hold alone(DecodeBudget *budget, qint64 bytes);

        // Counts bytes of the hold as allocated; false, counting nothing, when fewer
        // are left (always true for a hold that bounds nothing).
        bool take(qint64 bytes);
        // Counts bytes taken as free again (for the hold, not the budget).
        void give(qint64 bytes);
        // The bytes taken now.
        qint64 taken() const { return mTaken; }

    private:
        DecodeBudget *mBudget = nullptr;
        qint64 mBytes = 0;
        bool mRefused = false;
        bool mBounded = false;
        qint64 mTaken = 0;
    };

    qint64 capacity() const { return mCapacity; }
    // The most a hold granted alone may hold: seven quarters of the budget (448 MiB
    // of the previews' 256).
    qint64 aloneCapacity() const { return mCapacity + mCapacity / 4 * 3; }
    // Bytes held now, the most held at once so far, and the holds asked for and not
    // granted yet (for tests and figures).
    qint64 held() const;
    qint64 peakHeld() const;
    int waiting() const;

private:
    void _acquire(qint64 bytes, bool alone);
    void _release(qint64 bytes);

    const qint64 mCapacity;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    qint64 mHeld = 0;
    qint64 mPeak = 0;
    quint64 mNextTicket = 0;
    quint64 mServing = 0;
};

} // namespace IMG
