#pragma once

#include <QtGlobal>

#include <memory>

// Where a player's sound goes: signed 16-bit interleaved samples. The sink counts
// the sample frames it has played since it was opened or reset, which is the
// player's master clock while a clip has sound. Every function may be called from
// any thread.
class MediaAudioSink
{
public:
    virtual ~MediaAudioSink();

    // Opens the device for the rate and channel count the player asks; the sink may
    // settle on another rate or channel count, which it then reports. False when no
    // device takes the sound.
    virtual bool open(int sampleRate, int channels) = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Takes what fits of the samples; the number of bytes taken (0 when full).
    virtual qint64 write(const char *data, qint64 bytes) = 0;
    // Sample frames played, and written, since open or the last reset.
    virtual qint64 playedFrames() const = 0;
    virtual qint64 writtenFrames() const = 0;
    // Drops what is buffered and counts from 0 again.
    virtual void reset() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual void setMute(bool mute) = 0;

    // The system's sound output through QtMultimedia, or null when the system has
    // no output device.
    static std::unique_ptr<MediaAudioSink> createDefault();
};
