// Clips for the media player tests, made with the ffmpeg tool at test time, and a
// sound sink whose clock the test drives.
#pragma once

#include "MediaAudioSink.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

namespace MediaClips {

// 4 s, 320 x 240 at 25 fps, a key frame each second; frame n is a flat grey of luma
// 8n mod 256; a 440 Hz tone at 48 kHz in stereo.
QString ramp(const QString &folder);
// The same picture stored turned: its display matrix turns it a quarter clockwise.
QString rotated(const QString &folder);
// 2 s of tone, no picture.
QString audioOnly(const QString &folder);
// The ramp with two sound streams (440 Hz and 880 Hz).
QString twoAudio(const QString &folder);
// 3 s at 25 fps: a white frame and a 1 kHz beep at the start of each second,
// black and silence between.
QString flashBeep(const QString &folder);
// 100 s, 160 x 120 at 2 fps, no sound.
QString long100(const QString &folder);
// 200 x 100 at 25 fps, 1 s, no sound.
QString small(const QString &folder);

// The luma of frame n of the ramp, as the picture shows it in RGB (limited range).
int rampGrey(int frame);
// The grey of a captured picture's centre.
int centreGrey(const QImage &image);

} // namespace MediaClips

// A sink that plays only when the test says so: advance() plays up to the given
// number of milliseconds of what was written.
class FakeAudioSink : public MediaAudioSink
{
public:
    explicit FakeAudioSink(qint64 capacityMs = 250) : mCapacityMs(capacityMs) {}
    bool open(int sampleRate, int channels) override;
    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    qint64 write(const char *data, qint64 bytes) override;
    qint64 playedFrames() const override { return mPlayed; }
    qint64 writtenFrames() const override { return mWritten; }
    void reset() override;
    void setPaused(bool paused) override { mPaused = paused; }
    void setVolume(qreal volume) override { mVolume = volume; }
    void setMute(bool mute) override { mMute = mute; }

    // Plays ms of sound (less when less is written); nothing while paused. Gives the
    // milliseconds played.
    double advance(double ms);
    bool paused() const { return mPaused; }
    qreal volume() const { return mVolume; }
    bool muted() const { return mMute; }
    // What the sink was given, kept past the sink's end (the player deletes its sink
    // when a clip stops): the sample frames written in all, resets included, those
    // played since the last reset, and, with recording on, the loudness (largest
    // sample of the frame) of every sample frame written since the last reset, by its
    // index. Read loudness only once the clip has stopped.
    struct Trace
    {
        std::atomic<qint64> total{0};
        std::atomic<qint64> playedSinceReset{0};
        std::atomic<int> rate{0};
        QVector<int> loudness;
    };
    std::shared_ptr<Trace> trace() const { return mTrace; }
    void setRecording(bool on) { mRecording = on; }

private:
    qint64 mCapacityMs;
    int mRate = 0;
    int mChannels = 0;
    std::atomic<qint64> mPlayed{0};
    std::atomic<qint64> mWritten{0};
    std::atomic<bool> mPaused{false};
    std::atomic<double> mVolume{1.0};
    std::atomic<bool> mMute{false};
    double mCarry = 0;
    bool mRecording = false;
    std::shared_ptr<Trace> mTrace = std::make_shared<Trace>();
    mutable std::mutex mMutex;
};
