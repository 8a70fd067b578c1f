#pragma once

#include <QMutex>

// 256-bin counts for three channels of an 8-bit image; what a channel counts is
// the filling kernel's choice (red, green, blue; grey; Y, U, V). Band kernels count
// into private histograms and merge them into a shared one with addThreadSafe,
// which holds the shared histogram's own mutex. Copies never share the mutex.
// Requesters pass the shared histogram to kernels as a pointer under "histogram".
class Histogram
{
public:
    Histogram();
    Histogram(const Histogram &other);
    // Copies the bins; the mutex stays.
    Histogram &operator=(const Histogram &other);
    virtual ~Histogram() = default;

    void reset();
    // The 256 bins of channel 0..2; null for another channel.
    unsigned int *bins(int channel);
    const unsigned int *bins(int channel) const;
    // The sum of the channel's bins; 0 for a channel outside 0..2.
    unsigned int count(int channel) const;
    // Bin by bin, without locking.
    void add(const Histogram &other);
    // The same under this histogram's mutex; other must not change meanwhile.
    void addThreadSafe(const Histogram &other);
    // A contrast stretch of the channel into table (256 entries): threshold counts
    // are clipped at each end and the range left maps onto 0..254, above it 255.
    // False, with the identity table, when no range is left.
    bool stretch(int channel, unsigned int threshold, unsigned char *table) const;

    // The clip points of a linear stretch over one set of 256 counts: low is the
    // first bin whose running sum from below exceeds clip, high the last whose
    // running sum from above does; 0 and 255 when they do not lie apart (no bin
    // passes, or low >= high).
    static void clipPoints(const unsigned int *counts, quint64 clip, int &low, int &high);
    // The stretch of low .. high onto 0 .. 255 into table (256 entries):
    // 256 (i − low) / (high − low) truncated toward zero, held within 0 .. 255 (the
    // identity for 0 .. 255); high must lie above low.
    static void stretchTable(int low, int high, unsigned char *table);

private:
    unsigned int mBins[3][256];
    QMutex mMutex;
};
