/*
 * Sorts one dispatch's bands by first row, so that a band finds the one before it at the index
 * below its own. handOn stores a band's value and wakes the waiters; receive sleeps until the band
 * before has its value. One mutex guards the list throughout.
 */
#include "KernelBandRelay.h"

#include <algorithm>

void KernelBandRelay::reset(const QList<QVariantMap> &bands, int running)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBands.clear();
    const int count = std::min(running, int(bands.size()));
    for (int i = 0; i < count; ++i) {
        const QVariantMap &band = bands.at(i);
        const bool rows = band.contains(QStringLiteral("startY"));
        Band b;
        b.first = band.value(rows ? QStringLiteral("startY") : QStringLiteral("startN")).toInt();
        b.last = band.value(rows ? QStringLiteral("endY") : QStringLiteral("endN")).toInt();
        mBands.push_back(b);
    }
    std::stable_sort(mBands.begin(), mBands.end(), [](const Band &a, const Band &b) { return a.first < b.first; });
}

int KernelBandRelay::_find(int first, int last) const
{
    for (size_t i = 0; i < mBands.size(); ++i) {
        if (mBands[i].first == first && mBands[i].last == last)
            return int(i);
    }
    return -1;
}

int KernelBandRelay::receive(int first, int last, int fallback)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const int at = _find(first, last);
    if (at <= 0)
        return fallback;
    // The wait releases the mutex, yet this reference stays valid: handOn changes a band in place,
    // while reset and assignment, which resize the list, must not run during a dispatch.
    const Band &before = mBands[size_t(at - 1)];
    mHanded.wait(lock, [&before] { return before.handed; });
    return before.value;
}

void KernelBandRelay::handOn(int first, int last, int value)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const int at = _find(first, last);
        if (at < 0)
            return;
        mBands[size_t(at)].handed = true;
        mBands[size_t(at)].value = value;
    }
    // Bands share this one condition but wait for different predecessors, so waking a single
    // waiter could pick the wrong one.
    mHanded.notify_all();
}
