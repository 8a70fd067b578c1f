/*
 * Plays 16-bit sound through QtMultimedia and counts the frames played. write() copies samples
 * into a bounded SampleBuffer on the caller's thread, and QAudioOutput pulls them out on the
 * sink's own thread. Calls that touch the output object run on that thread through onThread(),
 * while the counts are atomics and the buffer has a mutex. open() has to create the buffer before
 * write() takes anything, and reset() empties it and counts from 0 again.
 */
#include "MediaAudioSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QIODevice>
#include <QMutex>
#include <QThread>

#include <atomic>

MediaAudioSink::~MediaAudioSink() = default;

namespace {

// Samples waiting for the device, read by QAudioOutput in pull mode on the sink's
// thread. Counts what it handed out, so that the sink can tell what was played.
class SampleBuffer : public QIODevice
{
public:
    explicit SampleBuffer(qint64 capacity) : mCapacity(capacity) {}

    // Takes what fits under mCapacity and returns that count, so the caller knows where to go on.
    // With 100 bytes of room a push of 300 takes 100; a full buffer gives 0.
    qint64 push(const char *data, qint64 bytes)
    {
        QMutexLocker lock(&mMutex);
        const qint64 n = qMin(bytes, mCapacity - qint64(mBytes.size()));
        if (n > 0)
            mBytes.append(data, int(n));
        return qMax<qint64>(n, 0);
    }
    void clear()
    {
        QMutexLocker lock(&mMutex);
        mBytes.clear();
        mHanded = 0;
    }
    qint64 handed() const
    {
        QMutexLocker lock(&mMutex);
        return mHanded;
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        QMutexLocker lock(&mMutex);
        return mBytes.size() + QIODevice::bytesAvailable();
    }

protected:
    // An empty buffer gives 0, not the -1 by which a QIODevice reports an error. mHanded grows
    // under the same lock that guards the removal, so the count matches the bytes taken out.
    qint64 readData(char *data, qint64 maxSize) override
    {
        QMutexLocker lock(&mMutex);
        const qint64 n = qMin<qint64>(maxSize, mBytes.size());
        if (n > 0) {
            memcpy(data, mBytes.constData(), size_t(n));
            mBytes.remove(0, int(n));
            mHanded += n;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    mutable QMutex mMutex;
    QByteArray mBytes;
    qint64 mCapacity;
    qint64 mHanded = 0;
};

// QtMultimedia's output on a thread of its own, so that a busy window never starves
// the device.
class QtAudioSink : public MediaAudioSink
{
public:
    QtAudioSink()
    {
        mThread.setObjectName(QStringLiteral("lv audio sink"));
        mThread.start();
        // Queued calls run in the thread their receiver lives in, so this object is what brings
        // onThread() calls to mThread.
        mContext.moveToThread(&mThread);
    }
    ~QtAudioSink() override
    {
        // The output and its buffer are used on the sink's thread and are deleted there, the
        // output first because it reads from the buffer. This must come before quit(): the
        // blocking call needs a running event loop.
        onThread([this] {
            if (mOutput)
                mOutput->stop();
            delete mOutput;
            mOutput = nullptr;
            delete mBuffer;
            mBuffer = nullptr;
        });
        mThread.quit();
        mThread.wait();
    }

    bool open(int sampleRate, int channels) override
    {
        bool ok = false;
        onThread([&] {
            const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
            if (device.isNull())
                return;
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(channels);
            format.setSampleSize(16);
            format.setCodec(QStringLiteral("audio/pcm"));
            format.setByteOrder(QAudioFormat::LittleEndian);
            format.setSampleType(QAudioFormat::SignedInt);
            if (!device.isFormatSupported(format)) {
                // Another rate is acceptable because the caller reads it back from sampleRate().
                // Another sample type is not, since write() counts two bytes a sample.
                format = device.nearestFormat(format);
                if (format.sampleSize() != 16 || format.sampleType() != QAudioFormat::SignedInt
                    || format.channelCount() < 1 || format.channelCount() > 2)
                    return;
            }
            mRate = format.sampleRate();
            mChannels = format.channelCount();
            mFrameBytes = 2 * mChannels;
            mBuffer = new SampleBuffer(qint64(mRate) * mFrameBytes / 4); // a quarter second
            mBuffer->open(QIODevice::ReadOnly);
            mOutput = new QAudioOutput(device, format);
            mOutput->setNotifyInterval(10);
            QObject::connect(mOutput, &QAudioOutput::notify, &mContext, [this] { _updatePlayed(); });
            mOutput->setVolume(mMute ? 0.0 : mVolume);
            mOutput->start(mBuffer);
            if (mOutput->error() != QAudio::NoError)
                return;
            if (mPaused)
                mOutput->suspend();
            ok = true;
        });
        return ok;
    }
    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    qint64 write(const char *data, qint64 bytes) override
    {
        if (!mBuffer || mFrameBytes <= 0)
            return 0;
        // An incomplete frame at the end is not offered: of 1001 bytes in stereo, at 4 bytes a
        // frame, 1000 go to the buffer.
        const qint64 n = mBuffer->push(data, bytes - bytes % mFrameBytes) / mFrameBytes * mFrameBytes;
        mWritten += n / mFrameBytes;
        return n;
    }
    qint64 playedFrames() const override { return qMin(mPlayed.load(), mWritten.load()); }
    qint64 writtenFrames() const override { return mWritten; }
    void reset() override
    {
        onThread([this] {
            if (!mOutput)
                return;
            // The output stops before the counts go to 0, so it pulls no old samples in between.
            // start() would make a paused sink play, hence the suspend() after it.
            mOutput->stop();
            mBuffer->clear();
            mWritten = 0;
            mPlayed = 0;
            mBase = 0;
            mOutput->start(mBuffer);
            if (mPaused)
                mOutput->suspend();
        });
    }
    void setPaused(bool paused) override
    {
        onThread([this, paused] {
            mPaused = paused;
            if (!mOutput)
                return;
            if (paused)
                mOutput->suspend();
            else
                mOutput->resume();
        });
    }
    void setVolume(qreal volume) override
    {
        onThread([this, volume] {
            mVolume = volume;
            // While muted the volume is just remembered; setMute(false) applies it.
            if (mOutput && !mMute)
                mOutput->setVolume(volume);
        });
    }
    void setMute(bool mute) override
    {
        onThread([this, mute] {
            mMute = mute;
            if (mOutput)
                mOutput->setVolume(mute ? 0.0 : mVolume);
        });
    }

private:
    template<typename F> void onThread(F f)
    {
        // A blocking queued call to the current thread would wait for itself forever, so f runs
        // directly there. Otherwise the caller waits until f is done, which is why open() may
        // capture its locals by reference.
        if (QThread::currentThread() == &mThread)
            f();
        else
            QMetaObject::invokeMethod(&mContext, f, Qt::BlockingQueuedConnection);
    }
    // What the device has played: all that was handed to it less what it still holds.
    void _updatePlayed()
    {
        if (!mOutput || mFrameBytes <= 0)
            return;
        const qint64 held = qMax(0, mOutput->bufferSize() - mOutput->bytesFree());
        // With 19200 bytes handed out, 3840 still held and 4 bytes a frame, 3840 frames count as
        // played. The maximum keeps the count from going back between resets.
        mPlayed = qMax<qint64>(mPlayed.load(), (mBuffer->handed() - held) / mFrameBytes);
    }

    QThread mThread;
    QObject mContext;
    QAudioOutput *mOutput = nullptr;
    SampleBuffer *mBuffer = nullptr;
    int mRate = 0;
    int mChannels = 0;
    int mFrameBytes = 0;
    std::atomic<qint64> mWritten{0};
    std::atomic<qint64> mPlayed{0};
    qint64 mBase = 0;
    qreal mVolume = 1.0;
    bool mMute = false;
    bool mPaused = false;
};

} // namespace

std::unique_ptr<MediaAudioSink> MediaAudioSink::createDefault()
{
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        return nullptr;
    return std::make_unique<QtAudioSink>();
}
