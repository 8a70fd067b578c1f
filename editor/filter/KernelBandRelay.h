#pragma once

// A value that the bands of one kernel dispatch hand on from one band to the next
// in the order of their rows, for kernels whose rows carry state from one to the
// next (the adaptive despeckle's window radius): a band that needs what the rows
// above it ended with takes it from the band before it once that band has handed
// it on. Every band of the dispatch that runs does so on a thread of its own, so a
// band waiting for the one before it always sees it come.
//
// FilterWorkerController resets the request's relay before each dispatch. A
// kernel that receives must hand on on every way out of its band (a cancelled or
// failed band too), or the bands after it wait for ever.

#include <QList>
#include <QVariantMap>

#include <condition_variable>
#include <mutex>
#include <vector>

class KernelBandRelay
{
public:
    KernelBandRelay() = default;
    // The values belong to one dispatch: a copied request starts without any.
    KernelBandRelay(const KernelBandRelay &) {}
    KernelBandRelay &operator=(const KernelBandRelay &)
    {
        mBands.clear();
        return *this;
    }

    // The order of the first running bands of bands by their first rows ("startY",
    // or "startN" for index bands); not safe while a dispatch runs.
    void reset(const QList<QVariantMap> &bands, int running);
    // What the band before the band of rows first .. last - 1 handed on, once it
    // has; fallback at once for the first band and for a band the relay does not
    // hold.
    int receive(int first, int last, int fallback);
    // Hands value on to the band after the band of rows first .. last - 1.
    void handOn(int first, int last, int value);

private:
    struct Band
    {
        int first = 0;
        int last = 0;
        bool handed = false;
        int value = 0;
    };
    // The index in mBands of the band of those rows, -1 when none.
    int _find(int first, int last) const;

    std::vector<Band> mBands; // in the order of their first rows
    std::mutex mMutex;
    std::condition_variable mHanded;
};

// A band's part in its request's relay: whatever way the band ends (stopped short,
// or by an exception), it hands on (what it received, when it has not handed on
// itself), so that the bands after it do not wait for ever.
class BandRelay
{
public:
    BandRelay(KernelBandRelay &relay, const QVariantMap &band, int fallback)
        : mRelay(relay), mFirst(band.value(QStringLiteral("startY")).toInt()),
          mLast(band.value(QStringLiteral("endY")).toInt()), mFallback(fallback)
    {
    }
    ~BandRelay()
    {
        if (!mHanded)
            handOn(receive());
    }
    BandRelay(const BandRelay &) = delete;
    BandRelay &operator=(const BandRelay &) = delete;

    // Where the rows above the band left the radius (once the band above has said).
    int receive()
    {
        if (!mReceived) {
            mStart = mRelay.receive(mFirst, mLast, mFallback);
            mReceived = true;
        }
        return mStart;
    }
    void handOn(int value)
    {
        mRelay.handOn(mFirst, mLast, value);
        mHanded = true;
    }

private:
    KernelBandRelay &mRelay;
    int mFirst, mLast, mFallback;
    int mStart = 0;
    bool mReceived = false;
    bool mHanded = false;
};
