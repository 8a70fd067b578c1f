/*
 * Counts are gathered per band, merged by adding bins, and then turned into 256-entry lookup
 * tables for a contrast stretch. Both ways to a table share histogramPassPoints: stretch finds its
 * range and fills the table in one call, while clipPoints and stretchTable split the two steps, so
 * a caller can use the range in between.
 */
#include "Histogram.h"

#include <QMutexLocker>

#include <cstring>

Histogram::Histogram()
{
    reset();
}

Histogram::Histogram(const Histogram &other)
{
    // The mutex is default-constructed, as a QMutex cannot be copied; other is read without a
    // lock.
    std::memcpy(mBins, other.mBins, sizeof mBins);
}

Histogram &Histogram::operator=(const Histogram &other)
{
    if (this != &other)
        std::memcpy(mBins, other.mBins, sizeof mBins);
    return *this;
}

void Histogram::reset()
{
    std::memset(mBins, 0, sizeof mBins);
}

unsigned int *Histogram::bins(int channel)
{
    return channel >= 0 && channel < 3 ? mBins[channel] : nullptr;
}

const unsigned int *Histogram::bins(int channel) const
{
    return channel >= 0 && channel < 3 ? mBins[channel] : nullptr;
}

unsigned int Histogram::count(int channel) const
{
    if (channel < 0 || channel >= 3)
        return 0;
    unsigned int sum = 0;
    for (unsigned int v : mBins[channel])
        sum += v;
    return sum;
}

void Histogram::add(const Histogram &other)
{
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            mBins[c][i] += other.mBins[c][i];
    }
}

void Histogram::addThreadSafe(const Histogram &other)
{
    QMutexLocker lock(&mMutex);
    add(other);
}

namespace {

// The first bin whose running sum from below exceeds clip into low, the last whose
// running sum from above does into high; each left as it was when no bin passes.
void histogramPassPoints(const unsigned int *counts, quint64 clip, int &low, int &high)
{
    quint64 sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += counts[i];
        // Strictly above: a clip of 0 gives the first non-empty bin, and counts of 5, 5, 10 with a
        // clip of 5 give low = 1.
        if (sum > clip) {
            low = i;
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += counts[i];
        if (sum > clip) {
            high = i;
            break;
        }
    }
}

} // namespace

bool Histogram::stretch(int channel, unsigned int threshold, unsigned char *table) const
{
    const unsigned int *bin = bins(channel);
    int low = 255;
    int high = 0;
    if (bin) {
        histogramPassPoints(bin, threshold, low, high);
        // One bin passes from both sides, so the range is taken again without clipping. With 5
        // counts in bin 90, 1000 in 100, 5 in 120 and a threshold of 10, both ends fall on 100 and
        // the retry gives 90 to 120.
        if (low == high) {
            low = 255;
            high = 0;
            for (int i = 0; i < 256; ++i) {
                if (bin[i]) {
                    low = qMin(low, i);
                    high = i;
                }
            }
        }
    }
    // Still equal when a single bin holds all counts; the mapping below would then divide by zero.
    if (low == high || !bin) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<unsigned char>(i);
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        if (i < low)
            table[i] = 0;
        else if (i > high)
            table[i] = 255;
        else
            table[i] = static_cast<unsigned char>(254 * (i - low) / (high - low));
    }
    return true;
}

void Histogram::clipPoints(const unsigned int *counts, quint64 clip, int &low, int &high)
{
    // Start values outside the table, so that low >= high also holds when no bin passes.
    low = 256;
    high = -1;
    histogramPassPoints(counts, clip, low, high);
    if (low >= high) {
        low = 0;
        high = 255;
    }
}

void Histogram::stretchTable(int low, int high, unsigned char *table)
{
    // For 50 to 178 the range is 128: entry 114 becomes 64 * 256 / 128 = 128, and entry 178
    // reaches 256 and is held at 255.
    const qint64 range = high - low;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(qBound<qint64>(0, qint64(i - low) * 256 / range, 255));
}
