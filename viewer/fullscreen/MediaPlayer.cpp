/*
 * Plays a clip with up to four threads: one reads packets, one decodes pictures, one shows them on
 * time, and one decodes sound into the sink. Queues join them, and each entry carries the serial
 * of the seek it belongs to, so entries from before a seek are recognised and dropped. Clock gives
 * the time, from the sink while sound is active and from a steady timer otherwise. Threads report
 * to the player's thread through post(), which drops reports of an earlier clip. teardown() must
 * end the threads before startOpen() starts new ones.
 */
#include "MediaPlayer.h"

#include "IMGSys.h"
#include "MediaDecode.h"
#include "MediaPlayerPrivate.h"
#include "VideoOutput.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Media;

namespace {

qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bounded to a second, and a negative time counts as 0, so that a loop sleeping here gets back to
// its stop condition.
void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(qBound(0.0, ms, 1000.0) * 1000)));
}

// Handed to both packet queues, whose entries hold raw packet pointers. The decoding loops take
// the pointer over after a pop and clear it in the entry.
void disposePacket(QueuedPacket &p)
{
    if (p.packet)
        av_packet_free(&p.packet);
}

} // namespace

// ---- Clock ----

void Clock::setTimeSource(TimeSource source)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const double now = _monotonic(mTime ? mTime() : steadyUs());
    mTime = source ? std::move(source) : TimeSource(steadyUs);
    mBase = now;
    mBaseUs = mTime();
}

void Clock::setSink(MediaAudioSink *sink, int sampleRate)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSink = sink;
    mRate = sampleRate;
    mMarks.clear();
}

// Clip time after mBase at the current speed: from 1000 ms, half a second later at double speed,
// it is 2000 ms. A paused clock stays at mBase, so callers must store this value in mBase before
// they change mPaused or mSpeed.
double Clock::_monotonic(qint64 us) const
{
    return mPaused ? mBase : mBase + double(us - mBaseUs) / 1000.0 * mSpeed;
}

// With sound active, the time follows what the sink has played. The front mark tells which clip
// time and speed belong to a sink frame: a mark at frame 48000 for 1000 ms at speed 2, with 72000
// frames played at 48000 Hz, gives 2000 ms.
double Clock::now()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mTime)
        mTime = steadyUs;
    if (mAudio && mSink && mRate > 0) {
        // Until the first samples are marked the clock stands, so pictures wait for the sound
        // after a seek.
        if (mMarks.empty())
            return mBase;
        const qint64 played = mSink->playedFrames();
        // A mark goes once the next one has begun to play. One is kept in any case, as the time is
        // reckoned from it.
        while (mMarks.size() > 1 && mMarks[1].frame <= played)
            mMarks.pop_front();
        const Mark &mark = mMarks.front();
        const double t = mark.ms + double(qMax<qint64>(0, played - mark.frame)) * 1000.0 * mark.speed / mRate;
        // Remembered so that the steady timer goes on from here when the sound ends.
        mBase = t;
        mBaseUs = mTime();
        return t;
    }
    return _monotonic(mTime());
}

// Time that ran on the steady timer is first stored in mBase. If sound was active, mBase already
// holds the last time read from it.
void Clock::setAudioActive(bool active)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mTime)
        mTime = steadyUs;
    if (!mAudio)
        mBase = _monotonic(mTime());
    mBaseUs = mTime();
    mAudio = active;
}

bool Clock::audioActive() const
{
    return mAudio;
}

void Clock::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mTime)
        mTime = steadyUs;
    if (!mAudio)
        mBase = _monotonic(mTime());
    mBaseUs = mTime();
    mPaused = paused;
}

void Clock::setSpeed(double speed)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mTime)
        mTime = steadyUs;
    if (!mAudio)
        mBase = _monotonic(mTime());
    mBaseUs = mTime();
    mSpeed = speed;
}

void Clock::reset(double ms, int serial)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mTime)
        mTime = steadyUs;
    mBase = ms;
    mBaseUs = mTime();
    mSerial = serial;
    mMarks.clear();
}

// Lets a clip without sound begin at its first picture, so that time spent on opening and decoding
// is not counted. With sound active the marks decide, and a picture from before a seek must not
// move the clock.
void Clock::startAt(double ms, int serial)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mAudio || serial != mSerial)
        return;
    if (!mTime)
        mTime = steadyUs;
    mBase = ms;
    mBaseUs = mTime();
}

// sinkFrame is the sink's written count before the samples go in. Marks of an older serial are
// refused, since reset() has already set the clock for the new one.
void Clock::addMark(qint64 sinkFrame, double ms, double speed, int serial)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (serial != mSerial)
        return;
    mMarks.push_back({sinkFrame, ms, speed});
}

// ---- Private ----

class MediaPlayer::Private
{
public:
    explicit Private(MediaPlayer *q) : q(q), mVideoPackets(disposePacket), mAudioPackets(disposePacket) {}

    // GUI side.
    void startOpen(const QString &path);
    void teardown();
    void checkEnd();
    // Posts a call to the player's thread, dropped when the clip changed meanwhile.
    template<typename F> void post(F f)
    {
        // Queued to the player, so never called once it is gone.
        const int generation = mGeneration;
        // The generation is taken when posting and compared when the call runs. A report of clip 4
        // still queued when clip 5 opens finds another number and does nothing.
        QMetaObject::invokeMethod(
            q,
            [this, generation, f] {
                if (generation == mGeneration)
                    f();
            },
            Qt::QueuedConnection);
    }

    // Threads.
    void demuxLoop(QString path, int generation);
    bool openInput(const QString &path);
    void doSeek();
    void switchAudio(int index);
    void videoLoop();
    void presentLoop();
    void audioLoop();
    bool handleVideoFrame(AVFrame *frame, int serial, qint64 &target, std::unique_ptr<AVFrame, FrameDeleter> &fallback,
                          Scaler &scaler);
    void writeAudio(AVFrame *frame, int serial, qint64 &target, Resampler &r);
    void seekLanded(int serial, qint64 position);
    void present(const MediaFrame &frame);
    qint64 toMs(qint64 ts, AVRational tb) const;
    // True when the player is stopping or a seek has raised mSerial. Waiting loops ask this, so
    // that they give up old work.
    bool stale(int serial) const { return mAbort || serial != mSerial.load(); }
    void startAudioThread();
    void stopAudioThread();

    MediaPlayer *q;
    // Settings.
    SinkFactory mSinkFactory;
    bool mDefaultSink = true;
    VideoOutput *mOutput = nullptr;
    std::mutex mOutputMutex;
    int mThreads = 0;
    bool mInterruptOn = true;
    std::atomic<qint64> mInterruptMs{30000};
    SeekType mSeekType = AccurateSeek;
    std::atomic<double> mVolume{1.0};
    std::atomic<bool> mMute{false};

    // Player state (GUI thread).
    QString mFile;
    int mGeneration = 0;
    bool mPlaying = false;
    std::atomic<bool> mLoaded{false};
    std::atomic<bool> mPaused{false};
    bool mSeekable = false;
    std::atomic<qint64> mDuration{0};
    std::atomic<qint64> mEndPosition{0};
    qint64 mLastReported = -1;
    QTimer *mPositionTimer = nullptr;
    int mAudioStreamIndex = -1; // among mAudioStreams
    MediaStatistics mStats;

    // Shared with the threads.
    std::atomic<bool> mAbort{false};
    std::atomic<int> mSerial{0};
    std::atomic<double> mSpeed{1.0};
    // Steady time after which a blocking read is given up; openInput() and the demux thread renew
    // it before they start a read.
    std::atomic<qint64> mDeadlineUs{0};
    std::atomic<bool> mVideoDone{false};
    std::atomic<bool> mAudioDone{false};
    std::atomic<qint64> mPresented{0};
    std::atomic<qint64> mDropped{0};
    // Serial of a seek whose landing is not yet reported, or -1.
    std::atomic<int> mPendingSeekSerial{-1};
    std::mutex mSeekMutex;
    bool mSeekRequested = false;
    // Counts the requests, so that the demux thread knows whether a newer one came
    // while it carried one out.
    quint64 mSeekId = 0;
    qint64 mSeekTarget = 0;
    bool mSeekAccurate = true;
    int mWantedAudio = -1;
    std::mutex mFrameMutex;
    MediaFrame mLastFrame;
    Clock mClock;
    bool mPlanes = false;

    // Owned by the demux thread while it runs.
    std::unique_ptr<AVFormatContext, InputDeleter> mInput;
    std::unique_ptr<AVCodecContext, CodecDeleter> mVideoCodec;
    std::unique_ptr<AVCodecContext, CodecDeleter> mAudioCodec;
    std::unique_ptr<MediaAudioSink> mSink;
    QList<int> mAudioStreams; // stream indices of usable audio streams
    int mVideoStream = -1;
    int mAudioStream = -1;
    int mRotation = 0;
    double mFrameMs = 40;
    qint64 mStartMs = 0;
    BlockingQueue<QueuedPacket> mVideoPackets;
    BlockingQueue<QueuedPacket> mAudioPackets;
    BlockingQueue<QueuedFrame> mFrames;
    QThread *mDemuxThread = nullptr;
    QThread *mVideoThread = nullptr;
    QThread *mPresentThread = nullptr;
    QThread *mAudioThread = nullptr;
    std::atomic<bool> mAudioAbort{false};
    std::mutex mThreadMutex;
};

// Clip times begin at 0 whatever the file's first timestamp is: 126000 in units of 1/90000 s is
// 1400 ms, and with a start of 1400 ms it becomes 0.
qint64 MediaPlayer::Private::toMs(qint64 ts, AVRational tb) const
{
    return av_rescale_q(ts, tb, AVRational{1, 1000}) - mStartMs;
}

// Expects teardown() to have run: it clears the stop flags and restarts the queues, which would
// revive threads still ending. All state is set before the demux thread starts. mPaused is kept,
// so a pause also holds for the next clip.
void MediaPlayer::Private::startOpen(const QString &path)
{
    ++mGeneration;
    mFile = path;
    mPlaying = true;
    mLoaded = false;
    mSeekable = false;
    mDuration = 0;
    mEndPosition = 0;
    mLastReported = -1;
    mAbort = false;
    mAudioAbort = false;
    mVideoDone = false;
    mAudioDone = false;
    mPresented = 0;
    mDropped = 0;
    mPendingSeekSerial = -1;
    mSerial = 0;
    mSeekRequested = false;
    mStats = MediaStatistics();
    mVideoPackets.restart();
    mAudioPackets.restart();
    mFrames.restart();
    {
        std::lock_guard<std::mutex> lock(mOutputMutex);
        // Decided once for each clip. An output set later gets the kind of frames chosen here.
        mPlanes = mOutput && mOutput->wantsPlanes();
    }
    mClock.reset(0, 0);
    mClock.setPaused(mPaused);
    mClock.setAudioActive(false);
    const int generation = mGeneration;
    mDemuxThread = QThread::create([this, path, generation] { demuxLoop(path, generation); });
    mDemuxThread->setObjectName(QStringLiteral("lv demux"));
    mDemuxThread->start();
}

// Tells the threads to stop, wakes them from their queues, waits for them and then frees what they
// used. May be called again when nothing runs.
void MediaPlayer::Private::teardown()
{
    {
        // Taken with the start of an audio thread, so that none starts (and revives
        // its queue) once the threads are told to end.
        std::lock_guard<std::mutex> lock(mThreadMutex);
        mAbort = true;
        mAudioAbort = true;
        mVideoPackets.abort();
        mAudioPackets.abort();
        mFrames.abort();
    }
    // The demux thread comes first because it creates the other three; once it has ended, no new
    // pointer appears here.
    for (QThread **t : {&mDemuxThread, &mVideoThread, &mPresentThread, &mAudioThread}) {
        if (*t) {
            (*t)->wait();
            delete *t;
            *t = nullptr;
        }
    }
    mVideoPackets.clear();
    mAudioPackets.clear();
    mFrames.clear();
    // The clock asks the sink for its played frames, so it must let go of it before the sink is
    // destroyed.
    mClock.setSink(nullptr, 0);
    mSink.reset();
    mVideoCodec.reset();
    mAudioCodec.reset();
    mInput.reset();
    mLoaded = false;
    mPlaying = false;
    if (mPositionTimer)
        mPositionTimer->stop();
}

// Runs on the player's thread after each stream's end and after a resume. The clip ends when both
// streams are done; a stream that is not played counts as done from the start.
void MediaPlayer::Private::checkEnd()
{
    if (!mLoaded || mPaused || !mVideoDone || !mAudioDone)
        return;
    {
        // A seek asked for as the clip ended plays on from its target; the threads
        // report the end again if it comes.
        std::lock_guard<std::mutex> lock(mSeekMutex);
        if (mSeekRequested)
            return;
    }
    teardown();
    // Set after teardown(), which clears mLoaded, so that position() now gives the clip's end,
    // also to receivers of the signals below.
    mEndPosition = mDuration.load();
    emit q->positionChanged(mEndPosition);
    emit q->stopped();
}

// Opens the file, chooses streams and makes decoders and sink, on the demux thread. A picture
// decoder or sink that fails takes just its own stream out.
bool MediaPlayer::Private::openInput(const QString &path)
{
    AVIOInterruptCB interrupt;
    interrupt.opaque = this;
    // FFmpeg calls this during blocking reads, and 1 makes it give up. A stop breaks the read at
    // once; the deadline counts only while mInterruptOn is set.
    interrupt.callback = [](void *opaque) -> int {
        auto *self = static_cast<Private *>(opaque);
        if (self->mAbort)
            return 1;
        return self->mInterruptOn && steadyUs() > self->mDeadlineUs ? 1 : 0;
    };
    mDeadlineUs = steadyUs() + mInterruptMs * 1000;
    mInput.reset(IMG::VideoSys::openInput(path, &interrupt));
    if (!mInput)
        return false;
    mDeadlineUs = steadyUs() + mInterruptMs * 1000;
    if (avformat_find_stream_info(mInput.get(), nullptr) < 0)
        return false;
    AVFormatContext *in = mInput.get();
    Probe probe;
    if (!probeInput(in, path, probe))
        return false;
    MediaStatistics stats = probe.stats;
    mStartMs = probe.startMs;
    mVideoStream = probe.videoStream;
    mAudioStreams = probe.audioStreams;
    mRotation = probe.rotation;
    mFrameMs = probe.frameMs;
    const int audioIndex = probe.audioIndex;
    if (mVideoStream >= 0) {
        mVideoCodec.reset(openDecoder(in->streams[mVideoStream], mThreads));
        if (!mVideoCodec) {
            mVideoStream = -1;
            stats.video = MediaStatistics::VideoPart();
        }
    }
    if (audioIndex >= 0) {
        const AVStream *s = in->streams[mAudioStreams.at(audioIndex)];
        mAudioStream = mAudioStreams.at(audioIndex);
        if (mSinkFactory || mDefaultSink) {
            mSink = mSinkFactory ? mSinkFactory() : MediaAudioSink::createDefault();
            // Asks for stereo at most; writeAudio() mixes down to the channel count the sink
            // reports.
            if (mSink && !mSink->open(s->codecpar->sample_rate, qMin(2, s->codecpar->ch_layout.nb_channels)))
                mSink.reset();
        }
        if (mSink) {
            mAudioCodec.reset(openDecoder(s, 1));
            if (!mAudioCodec)
                mSink.reset();
        }
    }
    if (mVideoStream < 0 && mAudioStream < 0)
        return false;
    const bool seekable = probe.seekable;
    const bool hasSink = bool(mSink);
    if (mSink) {
        // Volume, mute and pause may have been set before a sink existed, so they are applied now.
        mSink->setVolume(mVolume);
        mSink->setMute(mMute);
        mSink->setPaused(mPaused);
        mClock.setSink(mSink.get(), mSink->sampleRate());
        mClock.setAudioActive(true);
    }
    mVideoDone = mVideoStream < 0;
    mAudioDone = !hasSink;
    // These fields belong to the player's thread, so they are filled there. mLoaded is set after
    // the statistics and before started(), whose receivers can thus use the player fully.
    post([this, stats, seekable, audioIndex] {
        mStats = stats;
        mSeekable = seekable;
        mDuration = stats.duration;
        mAudioStreamIndex = audioIndex;
        mLoaded = true;
        if (mSink) // a pause asked for while the clip opened
            mSink->setPaused(mPaused);
        mPositionTimer->start();
        emit q->started();
    });
    return true;
}

void MediaPlayer::Private::demuxLoop(QString path, int generation)
{
    // No other thread runs yet, so everything can be released here without waiting.
    if (!openInput(path)) {
        mInput.reset();
        mVideoCodec.reset();
        mAudioCodec.reset();
        mSink.reset();
        const QString name = QFileInfo(path).fileName();
        post([this, name] {
            mPlaying = false;
            emit q->error(QStringLiteral("cannot play %1").arg(name));
        });
        return;
    }
    Q_UNUSED(generation)
    if (mVideoStream >= 0) {
        mVideoThread = QThread::create([this] { videoLoop(); });
        mVideoThread->setObjectName(QStringLiteral("lv video decode"));
        mPresentThread = QThread::create([this] { presentLoop(); });
        mPresentThread->setObjectName(QStringLiteral("lv video present"));
        mVideoThread->start();
        mPresentThread->start();
    }
    if (mAudioCodec)
        startAudioThread();

    bool ended = false;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while (!mAbort && packet) {
        bool seekNow = false;
        {
            std::lock_guard<std::mutex> lock(mSeekMutex);
            seekNow = mSeekRequested;
        }
        // Looked at on each turn, also after the end of the file, so a seek can take up reading
        // again.
        if (seekNow) {
            doSeek();
            ended = false;
            continue;
        }
        // Reading goes on while either stream is short of packets, because the file decides their
        // order. One queue may thus grow past kEnoughPackets while the other fills; the byte limit
        // holds that in check.
        const bool videoWants = mVideoStream >= 0 && mVideoPackets.count() < size_t(kEnoughPackets);
        const bool audioWants = mAudioCodec && mAudioPackets.count() < size_t(kEnoughPackets);
        const bool full = mVideoPackets.bytes() + mAudioPackets.bytes() > kMaxQueuedBytes;
        if (ended || full || (!videoWants && !audioWants)) {
            sleepMs(5);
            continue;
        }
        mDeadlineUs = steadyUs() + mInterruptMs * 1000;
        const int read = av_read_frame(mInput.get(), packet.get());
        if (read == AVERROR(EAGAIN))
            continue;
        // Any error other than EAGAIN counts as the end. The End entries make the decoders give
        // out what they still hold, and the loop stays alive for a later seek.
        if (read < 0) {
            if (mAbort)
                break;
            const int serial = mSerial;
            if (mVideoStream >= 0)
                mVideoPackets.push({QueuedPacket::End, nullptr, serial, -1});
            if (mAudioCodec)
                mAudioPackets.push({QueuedPacket::End, nullptr, serial, -1});
            ended = true;
            continue;
        }
        if (packet->stream_index == mVideoStream) {
            const qint64 size = packet->size;
            // The queue gets its own reference, so the packet read into can be emptied and used
            // again.
            mVideoPackets.push({QueuedPacket::Data, av_packet_clone(packet.get()), mSerial, -1}, size);
        } else if (packet->stream_index == mAudioStream && mAudioCodec) {
            const qint64 size = packet->size;
            mAudioPackets.push({QueuedPacket::Data, av_packet_clone(packet.get()), mSerial, -1}, size);
        }
        av_packet_unref(packet.get());
    }
}

// Carries out the latest request: moves the file, raises the serial and sends each decoder a
// Flush. It works on a copy of the request, so that seek() need not wait for the file.
void MediaPlayer::Private::doSeek()
{
    qint64 target;
    bool accurate;
    int wantedAudio;
    quint64 id;
    {
        std::lock_guard<std::mutex> lock(mSeekMutex);
        target = mSeekTarget;
        accurate = mSeekAccurate;
        wantedAudio = mWantedAudio;
        id = mSeekId;
    }
    const int serial = mSerial + 1;
    if (wantedAudio >= 0 && wantedAudio < mAudioStreams.size() && mAudioStreams.at(wantedAudio) != mAudioStream)
        switchAudio(wantedAudio);
    // The file's own time in microseconds: a target of 5000 ms in a clip that starts at 1400 ms
    // gives 6400000.
    const qint64 ts = (target + mStartMs) * 1000;
    mDeadlineUs = steadyUs() + mInterruptMs * 1000;
    // The target is also the upper limit, so reading starts at or before it and the decoders can
    // reach it.
    if (avformat_seek_file(mInput.get(), -1, INT64_MIN, ts, ts, 0) < 0)
        av_seek_frame(mInput.get(), -1, ts, AVSEEK_FLAG_BACKWARD);
    // Set before the Flush entries go out, so that the thread which lands the seek finds its
    // serial here.
    mPendingSeekSerial = serial;
    // From now on stale() is true for older work, which ends waits for queue room, the sink or the
    // clock.
    mSerial = serial;
    mClock.reset(target, serial);
    // Emptied before the Flush is pushed, so Flush is the first entry of the new serial.
    mVideoPackets.clear();
    mAudioPackets.clear();
    // An accurate seek to 5000 that starts at a picture at 4000 decodes the pictures between
    // without showing them. With -1 the picture at 4000 is shown.
    const qint64 drop = accurate ? target : -1;
    if (mVideoStream >= 0) {
        mVideoDone = false;
        mVideoPackets.push({QueuedPacket::Flush, nullptr, serial, drop});
    }
    if (mAudioCodec) {
        mAudioDone = false;
        mAudioPackets.push({QueuedPacket::Flush, nullptr, serial, drop});
    }
    // With no decoder at work nobody else would report the landing.
    if (mVideoStream < 0 && !mAudioCodec)
        seekLanded(serial, target);
    // The request stays pending (position() reads its target) until the clock stands
    // at it; one that came meanwhile is carried out on the next turn.
    std::lock_guard<std::mutex> lock(mSeekMutex);
    // seek() raises mSeekId. If it did so during this one, the request stays set and the demux
    // loop calls doSeek() again.
    if (mSeekId == id)
        mSeekRequested = false;
}

void MediaPlayer::Private::switchAudio(int index)
{
    // The sound thread uses the decoder and mAudioStream, so it has to end before either changes.
    // The sink stays open as it is; writeAudio() converts the new stream to its rate.
    stopAudioThread();
    mAudioStream = mAudioStreams.at(index);
    const AVStream *s = mInput->streams[mAudioStream];
    if (mSink) {
        mAudioCodec.reset(openDecoder(s, 1));
        if (mAudioCodec)
            startAudioThread();
        else
            mAudioDone = true;
    }
}

void MediaPlayer::Private::startAudioThread()
{
    std::lock_guard<std::mutex> lock(mThreadMutex);
    // teardown() sets mAbort under this mutex, so either it sees the new thread and waits for it,
    // or no thread is started.
    if (mAbort) // the player is stopping
        return;
    mAudioAbort = false;
    mAudioPackets.restart();
    mAudioThread = QThread::create([this] { audioLoop(); });
    mAudioThread->setObjectName(QStringLiteral("lv audio decode"));
    mAudioThread->start();
}

void MediaPlayer::Private::stopAudioThread()
{
    if (!mAudioThread)
        return;
    // A flag of its own, as mAbort would end the picture threads too.
    mAudioAbort = true;
    mAudioPackets.abort();
    mAudioThread->wait();
    // Deleted on the player's thread, which owns the other threads too.
    QThread *old = mAudioThread;
    mAudioThread = nullptr;
    QMetaObject::invokeMethod(q, [old] { delete old; }, Qt::QueuedConnection);
    mAudioPackets.clear();
    mAudioCodec.reset();
}

// Decodes packets into the frame queue. It starts with serial 0, which startOpen() also sets, so
// the first packets need no Flush.
void MediaPlayer::Private::videoLoop()
{
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> fallback;
    Scaler scaler;
    int serial = 0;
    qint64 target = -1;
    bool draining = false;
    QueuedPacket entry;
    while (!mAbort && mVideoPackets.pop(entry)) {
        // Takes over the packet and clears the entry, so that it is freed exactly once.
        std::unique_ptr<AVPacket, PacketDeleter> packet(entry.packet);
        entry.packet = nullptr;
        if (entry.kind == QueuedPacket::Flush) {
            // The decoder still holds pictures from before the seek. The Flush is passed on so
            // that presentLoop() takes up the new serial in the right order.
            avcodec_flush_buffers(mVideoCodec.get());
            serial = entry.serial;
            target = entry.target;
            fallback.reset();
            draining = false;
            mFrames.push({QueuedPacket::Flush, MediaFrame(), serial, target});
            continue;
        }
        // Once End has drained the decoder, it takes no more packets until a flush.
        if (entry.serial != serial || draining)
            continue;
        const bool end = entry.kind == QueuedPacket::End;
        // A null packet starts the draining. A data packet the decoder rejects is skipped, and
        // decoding goes on with the next.
        if (avcodec_send_packet(mVideoCodec.get(), end ? nullptr : packet.get()) < 0 && !end)
            continue;
        // One packet may give no picture or several; an error here mostly means that the decoder
        // wants more input.
        while (!stale(serial)) {
            const int got = avcodec_receive_frame(mVideoCodec.get(), frame.get());
            if (got < 0)
                break;
            const bool keep = handleVideoFrame(frame.get(), serial, target, fallback, scaler);
            av_frame_unref(frame.get());
            if (!keep)
                break;
        }
        if (end && !stale(serial)) {
            draining = true;
            // A seek past the last picture shows the last picture.
            if (target >= 0 && fallback) {
                target = -1;
                handleVideoFrame(fallback.get(), serial, target, fallback, scaler);
                fallback.reset();
            }
            mFrames.push({QueuedPacket::End, MediaFrame(), serial, -1});
        }
    }
}

// Skips pictures before the seek target, and converts and queues the others. False means that the
// work has become stale.
bool MediaPlayer::Private::handleVideoFrame(AVFrame *frame, int serial, qint64 &target,
                                            std::unique_ptr<AVFrame, FrameDeleter> &fallback, Scaler &scaler)
{
    const qint64 ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const qint64 pts =
        ts == AV_NOPTS_VALUE ? 0 : toMs(ts, mInput->streams[mVideoStream]->time_base);
    // For a target of 5000 the picture at 4960 is kept as fallback and the one at 5000 is shown.
    // Each skipped picture replaces the one before, so the last is there if the clip ends before
    // the target.
    if (target >= 0 && pts < target) {
        if (!fallback)
            fallback.reset(av_frame_alloc());
        if (fallback) {
            av_frame_unref(fallback.get());
            av_frame_ref(fallback.get(), frame);
        }
        return true;
    }
    // The target has been reached; pictures after this one are no longer compared with it.
    target = -1;
    const MediaFrame converted = convertFrame(frame, pts, mRotation, mPlanes, scaler);
    if (converted.isNull())
        return true;
    // Large pictures get fewer places in the queue, at least 2: one of 1920x1080 counts as 8294400
    // bytes. Planes are counted at 4 bytes a pixel too, which is more than they take.
    const qint64 frameBytes = qMax<qint64>(1, qint64(converted.size().width()) * converted.size().height() * 4);
    const size_t room = size_t(qBound<qint64>(2, kFrameQueueBytes / frameBytes, kFrameQueueSize));
    // The wait also ends when a seek or stop makes the picture stale, so the thread gets on to the
    // Flush.
    if (!mFrames.waitForRoom(room, [this, serial] { return stale(serial); }))
        return false;
    if (stale(serial))
        return false;
    mFrames.push({QueuedPacket::Data, converted, serial, -1});
    return true;
}

void MediaPlayer::Private::present(const MediaFrame &frame)
{
    {
        std::lock_guard<std::mutex> lock(mFrameMutex);
        mLastFrame = frame;
    }
    {
        // Held during postFrame(), so once setRenderer() has returned, the former output gets no
        // more frames.
        std::lock_guard<std::mutex> lock(mOutputMutex);
        if (mOutput)
            mOutput->postFrame(frame);
    }
    // Counted once handed out, so that a count read elsewhere never runs ahead of
    // the frames the receivers have seen.
    emit q->frameReady(frame);
    ++mPresented;
}

// Reports a seek once. The exchange succeeds for the first caller with the pending serial and sets
// -1, so later calls do nothing, nor does the first picture of a clip that was not sought in.
void MediaPlayer::Private::seekLanded(int serial, qint64 position)
{
    int expected = serial;
    if (!mPendingSeekSerial.compare_exchange_strong(expected, -1))
        return;
    post([this, position] {
        // Keeps the position timer from reporting the same value again.
        mLastReported = position;
        emit q->positionChanged(position);
        emit q->seekFinished(position);
    });
}

// Takes converted pictures from the queue and shows each when the clock reaches its time.
void MediaPlayer::Private::presentLoop()
{
    int serial = 0;
    bool first = true;
    qint64 lastPts = 0;
    QueuedFrame entry;
    while (!mAbort && mFrames.pop(entry)) {
        if (entry.kind == QueuedPacket::Flush) {
            serial = entry.serial;
            first = true;
            continue;
        }
        if (entry.serial != serial)
            continue;
        if (entry.kind == QueuedPacket::End) {
            // The last picture stays for its time before the clip counts as ended.
            while (!stale(serial) && mClock.now() < lastPts + mFrameMs)
                sleepMs(5);
            // The wait also ends on a seek or stop, which must not count as the clip's end. While
            // paused the clock stands, so the end is not reported either.
            if (stale(serial))
                continue;
            // No picture came after the seek, so the landing is reported at the clock's time.
            if (first)
                seekLanded(serial, qMax<qint64>(0, qint64(mClock.now())));
            mVideoDone = true;
            post([this] { checkEnd(); });
            continue;
        }
        const qint64 pts = entry.frame.pts();
        // The first picture after opening or a seek is shown without waiting, so a seek in a
        // paused clip is visible.
        if (first) {
            first = false;
            lastPts = pts;
            mClock.startAt(double(pts), serial);
            present(entry.frame);
            seekLanded(serial, pts);
            continue;
        }
        double now = mClock.now();
        // Sleeps 10 ms at most before it asks the clock again, so a pause, a new speed or a seek
        // takes effect soon. A picture may come up to 1 ms early.
        while (!stale(serial) && now < pts - 1) {
            sleepMs(qMin(pts - now, 10.0));
            now = mClock.now();
        }
        if (stale(serial))
            continue;
        // Late by more than its own time: at 40 ms a picture, one for 1000 is dropped when the
        // clock is at 1045 but shown at 1035.
        if (now - pts > mFrameMs) {
            ++mDropped;
            continue;
        }
        lastPts = pts;
        present(entry.frame);
    }
}

// Decodes sound and writes it to the sink, with the same handling of serials and flushes as
// videoLoop(). It also ends on mAudioAbort, when the sound stream is switched.
void MediaPlayer::Private::audioLoop()
{
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    Resampler resampler;
    int serial = 0;
    qint64 target = -1;
    bool draining = false;
    QueuedPacket entry;
    auto stop = [this](int s) { return mAudioAbort || stale(s); };
    while (!mAudioAbort && mAudioPackets.pop(entry)) {
        std::unique_ptr<AVPacket, PacketDeleter> packet(entry.packet);
        entry.packet = nullptr;
        if (entry.kind == QueuedPacket::Flush) {
            avcodec_flush_buffers(mAudioCodec.get());
            serial = entry.serial;
            target = entry.target;
            draining = false;
            // Drops sound from before the seek and sets the sink's counts to 0, to which the new
            // marks refer.
            mSink->reset();
            // Without pictures no presentLoop() runs, so the landing is reported here.
            if (mVideoStream < 0)
                seekLanded(serial, qMax<qint64>(0, entry.target));
            continue;
        }
        if (entry.serial != serial || draining)
            continue;
        const bool end = entry.kind == QueuedPacket::End;
        if (avcodec_send_packet(mAudioCodec.get(), end ? nullptr : packet.get()) < 0 && !end)
            continue;
        while (!stop(serial) && avcodec_receive_frame(mAudioCodec.get(), frame.get()) >= 0) {
            writeAudio(frame.get(), serial, target, resampler);
            av_frame_unref(frame.get());
        }
        if (end && !stop(serial)) {
            draining = true;
            // Done once the device has played everything it was given.
            while (!stop(serial) && mSink->playedFrames() < mSink->writtenFrames())
                sleepMs(5);
            if (stop(serial))
                continue;
            // Pictures may last longer than the sound. The clock goes on by the steady timer from
            // the last sound, as the sink's count no longer grows.
            mClock.setAudioActive(false);
            mAudioDone = true;
            post([this] { checkEnd(); });
        }
    }
}

// Cuts sound before the seek target, converts the rest to the sink's format and writes it all,
// waiting while the sink is full.
void MediaPlayer::Private::writeAudio(AVFrame *frame, int serial, qint64 &target, Resampler &r)
{
    if (frame->sample_rate <= 0)
        return;
    const AVRational tb = mInput->streams[mAudioStream]->time_base;
    const qint64 ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    double pts = ts == AV_NOPTS_VALUE ? 0 : double(toMs(ts, tb));
    int skip = 0;
    if (target >= 0) {
        const double end = pts + 1000.0 * frame->nb_samples / frame->sample_rate;
        // The whole frame lies before the target.
        if (end <= target)
            return;
        if (pts < target) {
            // A frame at 4990 ms at 48000 Hz, with a target of 5000, loses its first 480 samples
            // and then starts at 5000.
            skip = qBound(0, int((target - pts) * frame->sample_rate / 1000.0), frame->nb_samples);
            pts = double(target);
        }
        target = -1;
    }
    const double speed = mSpeed;
    const int sinkChannels = mSink->channels();
    // Speed is made by resampling: at speed 2 a 48000 Hz sink gets 24000 samples for a second of
    // the clip and plays them in half a second. The pitch changes with it.
    const int outRate = qMax(1, int(std::lround(mSink->sampleRate() / speed)));
    // Samples held from the frame before come out first, so the stretch starts earlier than this
    // frame: at 5000 ms with 2 ms held, the mark says 4998.
    double heldMs = 0;
    const QByteArray out = resampleAudio(frame, skip, outRate, sinkChannels, r, &heldMs);
    if (out.isEmpty())
        return;
    // The clock learns where in the clip this stretch of samples starts.
    mClock.addMark(mSink->writtenFrames(), qMax(0.0, pts - heldMs), speed, serial);
    const char *data = out.constData();
    qint64 left = out.size();
    // A full sink, also a paused one, keeps the thread here, and this holds decoding to the pace
    // of playback. A stop, a seek or a switch of stream ends the wait.
    while (left > 0 && !mAudioAbort && !stale(serial)) {
        const qint64 n = mSink->write(data, left);
        if (n <= 0) {
            sleepMs(5);
            continue;
        }
        data += n;
        left -= n;
    }
}

// ---- MediaPlayer ----

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    // frameReady() is emitted from the present thread; a queued connection can carry the type just
    // when it is registered.
    qRegisterMetaType<MediaFrame>();
    qRegisterMetaType<MediaStatistics>();
    d->mPositionTimer = new QTimer(this);
    d->mPositionTimer->setInterval(40);
    connect(d->mPositionTimer, &QTimer::timeout, this, [this] {
        if (!d->mLoaded)
            return;
        // Reports the position when it has changed, so a paused clip sends no repeats.
        const qint64 p = position();
        if (p != d->mLastReported) {
            d->mLastReported = p;
            emit positionChanged(p);
        }
    });
}

MediaPlayer::~MediaPlayer()
{
    // The threads use the private object, so they must have ended before it is destroyed.
    d->teardown();
}

void MediaPlayer::setAudioSinkFactory(SinkFactory factory)
{
    d->mSinkFactory = std::move(factory);
    // Setting a factory, even an empty one, turns the system's output off; with an empty one clips
    // play without sound.
    d->mDefaultSink = false;
}

void MediaPlayer::setTimeSource(TimeSource source)
{
    d->mClock.setTimeSource(std::move(source));
}

void MediaPlayer::setRenderer(VideoOutput *output)
{
    std::lock_guard<std::mutex> lock(d->mOutputMutex);
    d->mOutput = output;
}

VideoOutput *MediaPlayer::renderer() const
{
    return d->mOutput;
}

void MediaPlayer::setDecoderThreads(int threads)
{
    // Used from the next clip on. 0 lets FFmpeg choose the number.
    d->mThreads = qMax(0, threads);
}

void MediaPlayer::setInterruptOnTimeout(bool on)
{
    d->mInterruptOn = on;
}

void MediaPlayer::setInterruptTimeout(qint64 ms)
{
    d->mInterruptMs = qMax<qint64>(1, ms);
}

void MediaPlayer::play(const QString &path)
{
    // Read before teardown(), which clears it. The old clip's stopped() thus comes before anything
    // of the new one.
    const bool wasPlaying = d->mPlaying;
    d->teardown();
    if (wasPlaying)
        emit stopped();
    d->startOpen(path);
}

// Resumes a paused clip; it does not start one again that has ended.
void MediaPlayer::play()
{
    if (d->mPlaying && d->mPaused)
        pause(false);
}

void MediaPlayer::pause(bool p)
{
    if (d->mPaused == p)
        return;
    d->mPaused = p;
    d->mClock.setPaused(p);
    // While a clip opens, mSink belongs to the demux thread. The call posted by openInput()
    // applies a pause asked for in that time.
    if (d->mLoaded && d->mSink)
        d->mSink->setPaused(p);
    // Reports come queued, as from the player's threads; none after the player goes.
    QMetaObject::invokeMethod(this, [this, p] { emit paused(p); }, Qt::QueuedConnection);
    // The end may have come while paused, when checkEnd() did nothing, so it is asked again.
    if (!p)
        d->post([this] { d->checkEnd(); });
}

void MediaPlayer::stop()
{
    if (!d->mPlaying)
        return;
    // Taken before teardown(), after which position() returns this stored value.
    d->mEndPosition = position();
    d->teardown();
    // Reports the ended threads have left in the event queue are now dropped.
    ++d->mGeneration;
    QMetaObject::invokeMethod(this, [this] { emit stopped(); }, Qt::QueuedConnection);
}

bool MediaPlayer::isPlaying() const
{
    return d->mPlaying;
}

bool MediaPlayer::isPaused() const
{
    return d->mPaused;
}

bool MediaPlayer::isLoaded() const
{
    return d->mLoaded;
}

bool MediaPlayer::isSeekable() const
{
    return d->mLoaded && d->mSeekable;
}

QString MediaPlayer::file() const
{
    return d->mFile;
}

qint64 MediaPlayer::position() const
{
    if (!d->mLoaded)
        return d->mEndPosition;
    {
        // A seek not yet carried out already counts, so that a restored position
        // never reads as the start meanwhile.
        std::lock_guard<std::mutex> lock(d->mSeekMutex);
        if (d->mSeekRequested)
            return d->mSeekTarget;
    }
    // Rounded down and kept within the clip: 1234.9 gives 1234, and with an unknown duration the
    // result is 0.
    return qBound<qint64>(0, qint64(std::floor(d->mClock.now())), qMax<qint64>(0, d->mDuration));
}

qint64 MediaPlayer::mediaStartPosition() const
{
    return 0;
}

qint64 MediaPlayer::mediaStopPosition() const
{
    return d->mDuration;
}

void MediaPlayer::setSeekType(SeekType type)
{
    d->mSeekType = type;
}

MediaPlayer::SeekType MediaPlayer::seekType() const
{
    return d->mSeekType;
}

// Just records the request, and the demux thread carries it out. Several quick calls leave the
// last target, bounded to the clip: 12000 in a clip of 10000 ms becomes 10000.
void MediaPlayer::seek(qint64 ms)
{
    if (!isSeekable())
        return;
    std::lock_guard<std::mutex> lock(d->mSeekMutex);
    d->mSeekTarget = qBound<qint64>(0, ms, d->mDuration);
    d->mSeekAccurate = d->mSeekType == AccurateSeek;
    d->mSeekRequested = true;
    ++d->mSeekId;
}

void MediaPlayer::setPosition(qint64 ms)
{
    seek(ms);
}

void MediaPlayer::seekForward()
{
    // position() gives the target of a seek still pending, so two quick calls at 5000 lead to
    // 25000 if the clip is that long.
    seek(position() + 10000);
}

void MediaPlayer::seekBackward()
{
    seek(position() - 10000);
}

qreal MediaPlayer::speed() const
{
    return d->mSpeed;
}

void MediaPlayer::setSpeed(qreal speed)
{
    // The clock takes the new speed at once for its steady timer. Sound follows from the next
    // decoded frame, and each mark keeps the speed its samples were made with.
    const double s = qBound(0.5, double(speed), 2.0);
    d->mSpeed = s;
    d->mClock.setSpeed(s);
}

int MediaPlayer::audioStreamCount() const
{
    return d->mLoaded ? d->mAudioStreams.size() : 0;
}

int MediaPlayer::currentAudioStream() const
{
    return d->mLoaded ? d->mAudioStreamIndex : -1;
}

// True means that the request was accepted; the demux thread makes the switch later, as part of a
// seek.
bool MediaPlayer::setAudioStream(int index)
{
    if (!d->mLoaded || index < 0 || index >= d->mAudioStreams.size())
        return false;
    if (index == d->mAudioStreamIndex)
        return true;
    d->mAudioStreamIndex = index;
    const AVCodecParameters *p = d->mInput->streams[d->mAudioStreams.at(index)]->codecpar;
    d->mStats.audio.codec = QString::fromLatin1(avcodec_get_name(p->codec_id));
    d->mStats.audio.sampleRate = p->sample_rate;
    d->mStats.audio.channels = p->ch_layout.nb_channels;
    const qint64 now = position();
    {
        std::lock_guard<std::mutex> lock(d->mSeekMutex);
        d->mWantedAudio = index;
        // An accurate seek to the current position makes the new sound start where the clip is. A
        // seek already pending keeps its own target and takes the new stream along.
        if (!d->mSeekRequested) {
            d->mSeekTarget = now;
            d->mSeekAccurate = true;
            d->mSeekRequested = true;
        }
        ++d->mSeekId;
    }
    return true;
}

bool MediaPlayer::isAudioAvailable() const
{
    return d->mLoaded && d->mSink != nullptr;
}

qreal MediaPlayer::volume() const
{
    return d->mVolume;
}

void MediaPlayer::setVolume(qreal volume)
{
    d->mVolume = qBound(0.0, double(volume), 1.0);
    // Without a loaded clip the value is just kept, and openInput() gives it to the next sink.
    if (d->mLoaded && d->mSink)
        d->mSink->setVolume(d->mVolume);
}

bool MediaPlayer::isMute() const
{
    return d->mMute;
}

void MediaPlayer::setMute(bool mute)
{
    d->mMute = mute;
    if (d->mLoaded && d->mSink)
        d->mSink->setMute(mute);
}

MediaStatistics MediaPlayer::statistics() const
{
    return d->mStats;
}

qint64 MediaPlayer::presentedFrames() const
{
    return d->mPresented;
}

qint64 MediaPlayer::droppedFrames() const
{
    return d->mDropped;
}

void MediaPlayer::capture()
{
    MediaFrame frame;
    {
        // The lock covers just the cheap copy of the frame. The conversion runs after it, so
        // present() is not held up. Before the first picture the captured image is null.
        std::lock_guard<std::mutex> lock(d->mFrameMutex);
        frame = d->mLastFrame;
    }
    const QImage image = frame.toDisplayImage();
    QMetaObject::invokeMethod(this, [this, image] { emit imageCaptured(image); }, Qt::QueuedConnection);
}
