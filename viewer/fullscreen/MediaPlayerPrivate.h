// Internals of MediaPlayer: the queues, the clock and the owners of FFmpeg handles.
#pragma once

#include "MediaAudioSink.h"
#include "MediaFrame.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "IMGFfmpeg.h"

namespace Media {

// Limits on what a clip may ask of us: streams beyond them are not decoded.
constexpr int kMaxSide = 16384;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 32;
// Bytes of packets waiting, all streams together: past this the demux thread waits.
constexpr qint64 kMaxQueuedBytes = 48 << 20;
// Packets a stream should have waiting before the demux thread rests.
constexpr int kEnoughPackets = 48;
// Pictures converted ahead of their time: enough to ride out a busy moment of the
// machine at 60 frames a second, fewer for large pictures.
constexpr int kFrameQueueSize = 8;
constexpr qint64 kFrameQueueBytes = 128 << 20;

using IMG::CodecDeleter;
using IMG::FrameDeleter;
using IMG::InputDeleter;
using IMG::PacketDeleter;

// One entry of a packet queue: a packet, or a mark that a seek flushed the queue
// (with the position to reach, -1 for a key-frame seek), or the end of the input.
struct QueuedPacket
{
    enum Kind { Data, Flush, End };
    Kind kind = Data;
    AVPacket *packet = nullptr;
    int serial = 0;
    qint64 target = -1;
};

// A queue between two threads; pop waits for an entry until aborted.
template<typename T> class BlockingQueue
{
public:
    using Dispose = std::function<void(T &)>;
    explicit BlockingQueue(Dispose dispose = nullptr) : mDispose(std::move(dispose)) {}
    ~BlockingQueue() { clear(); }

    void push(T item, qint64 bytes = 0)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mItems.push_back({std::move(item), bytes});
        mBytes += bytes;
        mCondition.notify_all();
    }
    // Waits while the queue holds `limit` entries or more, unless stop() says to
    // give up (then false).
    bool waitForRoom(size_t limit, const std::function<bool()> &stop)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (mItems.size() >= limit && !mAbort) {
            if (stop && stop())
                return false;
            mCondition.wait_for(lock, std::chrono::milliseconds(5));
        }
        return !mAbort;
    }
    bool pop(T &out)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this] { return mAbort || !mItems.empty(); });
        if (mAbort)
            return false;
        out = std::move(mItems.front().item);
        mBytes -= mItems.front().bytes;
        mItems.pop_front();
        mCondition.notify_all();
        return true;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDispose)
            for (auto &entry : mItems)
                mDispose(entry.item);
        mItems.clear();
        mBytes = 0;
        mCondition.notify_all();
    }
    void abort()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAbort = true;
        mCondition.notify_all();
    }
    void restart()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAbort = false;
    }
    qint64 bytes() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBytes;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mItems.size();
    }

private:
    struct Entry
    {
        T item;
        qint64 bytes;
    };
    mutable std::mutex mMutex;
    std::condition_variable mCondition;
    std::deque<Entry> mItems;
    qint64 mBytes = 0;
    bool mAbort = false;
    Dispose mDispose;
};

// A decoded picture on its way to the presentation thread, or a flush or end mark.
struct QueuedFrame
{
    QueuedPacket::Kind kind = QueuedPacket::Data;
    MediaFrame frame;
    int serial = 0;
    qint64 target = -1;
};

// The playback clock in milliseconds of the clip. While sound plays it follows the
// samples the sink has played (each stretch of samples marked with the clip time of
// its first sample and the speed it was resampled for); otherwise it runs from the
// time source, scaled by the speed, and stands still while paused.
class Clock
{
public:
    using TimeSource = std::function<qint64()>;

    void setTimeSource(TimeSource source);
    void setSink(MediaAudioSink *sink, int sampleRate);
    // Sound leads the clock from now on, or no longer (it ran out).
    void setAudioActive(bool active);
    bool audioActive() const;
    void setPaused(bool paused);
    void setSpeed(double speed);
    // Starts the time line again at ms for the given seek generation; sound marks of
    // other generations are ignored.
    void reset(double ms, int serial);
    // Without sound leading, starts the time line again at ms (the time of the first
    // picture shown after an open or a seek of generation serial), so that the time
    // spent opening, seeking and filling the decoder makes no picture late; with
    // sound, or for another generation, it changes nothing.
    void startAt(double ms, int serial);
    void addMark(qint64 sinkFrame, double ms, double speed, int serial);
    double now();

private:
    double _monotonic(qint64 us) const;
    struct Mark
    {
        qint64 frame;
        double ms;
        double speed;
    };
    std::mutex mMutex;
    TimeSource mTime;
    MediaAudioSink *mSink = nullptr;
    int mRate = 0;
    bool mAudio = false;
    bool mPaused = true;
    double mSpeed = 1.0;
    double mBase = 0;
    qint64 mBaseUs = 0;
    int mSerial = 0;
    std::deque<Mark> mMarks;
};

} // namespace Media
