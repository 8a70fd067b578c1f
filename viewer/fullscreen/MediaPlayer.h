#pragma once

#include "MediaFrame.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MediaAudioSink;
class VideoOutput;

// Plays one clip at a time through FFmpeg: a demux thread reads packets into
// queues bounded in bytes, a video thread decodes (with the decoder's frame
// threads) and converts pictures for the output, a presentation thread shows each
// picture at its time, and an audio thread decodes and resamples sound into the
// audio sink. The sink's played samples are the clock; without a sink, a monotonic
// clock. Reports reach the player's thread queued; frameReady is emitted on the
// presentation thread.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    enum SeekType { AccurateSeek = 0, KeyFrameSeek = 1 };
    using SinkFactory = std::function<std::unique_ptr<MediaAudioSink>()>;
    using TimeSource = std::function<qint64()>; // microseconds, monotonic

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // How each clip gets its sound output; by default the system's (none without a
    // device). A factory that gives null means no sound.
    void setAudioSinkFactory(SinkFactory factory);
    // The clock used without sound; by default the steady clock.
    void setTimeSource(TimeSource source);
    // Where pictures go; not owned. The output says whether it takes planes.
    void setRenderer(VideoOutput *output);
    VideoOutput *renderer() const;
    // Decoder threads per video stream; 0 lets the decoder choose.
    void setDecoderThreads(int threads);

    void setInterruptOnTimeout(bool on);
    void setInterruptTimeout(qint64 ms);

    // Opens the clip on the demux thread; started (or error and stopped) follows.
    void play(const QString &path);
    // Resumes a paused clip; nothing when playing or without a clip.
    void play();
    void pause(bool paused = true);
    void stop();

    // A clip is opening or open and has not stopped.
    bool isPlaying() const;
    bool isPaused() const;
    // A clip is open.
    bool isLoaded() const;
    bool isSeekable() const;
    QString file() const;

    // Milliseconds on the clip's time line.
    qint64 position() const;
    qint64 mediaStartPosition() const;
    qint64 mediaStopPosition() const;
    void setSeekType(SeekType type);
    SeekType seekType() const;
    // Seeks to ms (within the clip); seekFinished follows with the position reached.
    void seek(qint64 ms);
    void setPosition(qint64 ms);
    // Ten seconds back or forth.
    void seekForward();
    void seekBackward();

    qreal speed() const;
    // Kept within 0.5 to 2.
    void setSpeed(qreal speed);

    int audioStreamCount() const;
    // Index among the clip's usable audio streams; -1 without one.
    int currentAudioStream() const;
    bool setAudioStream(int index);

    // Whether the clip's sound plays on a device (volume and mute then apply).
    bool isAudioAvailable() const;
    qreal volume() const;
    void setVolume(qreal volume);
    bool isMute() const;
    void setMute(bool mute);

    MediaStatistics statistics() const;
    // Pictures presented and dropped (later than one frame) since the clip opened.
    qint64 presentedFrames() const;
    qint64 droppedFrames() const;

    // The picture on screen, turned as displayed; imageCaptured follows.
    void capture();

Q_SIGNALS:
    void started();
    void stopped();
    void paused(bool paused);
    void positionChanged(qint64 position);
    void seekFinished(qint64 position);
    void error(QString message);
    void frameReady(MediaFrame frame);
    void imageCaptured(QImage image);

private:
    class Private;
    friend class Private;
    std::unique_ptr<Private> d;
};
