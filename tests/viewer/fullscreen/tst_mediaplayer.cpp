// The playback engine on clips made at test time: the life cycle of a clip, frames
// presented on time against a sound clock the test drives (and against an injected
// monotonic clock without sound), accurate seeks, speed, sound streams, the limits
// on streams, and capture.
#include "LvTest.h"

#include "MediaClips.h"
#include "MediaPlayer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Every clip with pictures here runs at 25 frames a second.
constexpr qint64 kFrameMs = 40;

// A wait for the player: opening a clip alone can take seconds on a loaded machine,
// so the bound is wide; the wait ends as soon as the condition holds.
bool waitFor(const std::function<bool()> &condition)
{
    return LvTest::waitFor(condition, 60000);
}

// Records what the player reports and each frame with the clock at the moment it
// was presented.
struct Recorder
{
    explicit Recorder(MediaPlayer &player) : player(player)
    {
        QObject::connect(&player, &MediaPlayer::started, [this] { ++started; });
        QObject::connect(&player, &MediaPlayer::stopped, [this] { ++stopped; });
        QObject::connect(&player, &MediaPlayer::seekFinished, [this](qint64 p) { seeks << p; });
        QObject::connect(
            &player, &MediaPlayer::frameReady, &player,
            [this](const MediaFrame &frame) {
                std::lock_guard<std::mutex> lock(mutex);
                frames << qMakePair(frame.pts(), this->player.position());
                // Only once the clock is read: the sink driver plays on from here.
                lastShown = frame.pts();
            },
            Qt::DirectConnection);
    }
    QList<QPair<qint64, qint64>> takeFrames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(frames, {});
    }
    // Every presented frame within a frame's time of the clock.
    QString offBeat(const QList<QPair<qint64, qint64>> &list) const
    {
        for (const auto &f : list)
            if (std::abs(f.first - f.second) > kFrameMs)
                return QStringLiteral("frame %1 shown at clock %2").arg(f.first).arg(f.second);
        return QString();
    }

    MediaPlayer &player;
    int started = 0;
    int stopped = 0;
    QList<qint64> seeks;
    std::mutex mutex;
    QList<QPair<qint64, qint64>> frames;
    std::atomic<qint64> lastShown{-1};
};

// Whether the clock a test drives may move on: before the clip's end never past the
// time of the picture after the last one shown until that picture is shown. On a
// loaded machine the clock then waits for a late presentation thread instead of
// running away from it, so that the clock the tests compare frames with does not
// depend on how the threads are scheduled.
bool clockMayRun(const MediaPlayer &player, const Recorder &rec)
{
    const qint64 at = player.position();
    return !player.statistics().video.available || at < rec.lastShown + kFrameMs
           || at >= player.mediaStopPosition();
}

// Plays the fake sink while the test waits (the player deletes its sink when the
// clip stops): in real time, at most 10 ms a step, while clockMayRun. playedMs
// counts the sound played.
struct SinkDriver
{
    SinkDriver(MediaPlayer &player, Recorder &rec) : player(player), rec(rec)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = elapsed.nsecsElapsed();
            const double ms = qMin((now - last) / 1e6, 10.0);
            last = now;
            if (!sink || !this->player.isLoaded() || !clockMayRun(this->player, this->rec))
                return;
            playedMs += sink->advance(ms);
        });
        elapsed.start();
        timer.start();
    }
    MediaPlayer &player;
    Recorder &rec;
    FakeAudioSink *sink = nullptr;
    QTimer timer;
    QElapsedTimer elapsed;
    qint64 last = 0;
    double playedMs = 0;
};

class TstMediaPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;
    QString mDir;

    // A player whose clips sound through a fake sink, kept in *sink.
    void useFakeSink(MediaPlayer &player, FakeAudioSink **sink)
    {
        player.setAudioSinkFactory([sink] {
            auto made = std::make_unique<FakeAudioSink>();
            *sink = made.get();
            return made;
        });
    }

    // Opens a clip paused and waits for its first picture.
    bool openPaused(MediaPlayer &player, Recorder &rec, const QString &path)
    {
        player.pause(true);
        player.play(path);
        return waitFor([&] { return rec.started == 1 && player.presentedFrames() >= 1; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTmp);
        if (!LvTest::hasFfmpeg())
            QSKIP("the ffmpeg tool makes the clips");
        QVERIFY(!MediaClips::ramp(mDir).isEmpty());
    }

    void playsToTheEndOnceAndAgainFromTheStart()
    {
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        useFakeSink(player, &sink);
        Recorder rec(player);
        SinkDriver driver(player, rec);
        QVERIFY(openPaused(player, rec, MediaClips::ramp(mDir)));
        QVERIFY(player.isLoaded() && player.isPlaying() && player.isPaused() && player.isSeekable());
        QVERIFY(player.isAudioAvailable());
        QCOMPARE(player.mediaStopPosition(), qint64(4000));
        driver.sink = sink;
        QTest::qWait(200);
        // Paused: the first picture only, the clock standing at 0.
        QCOMPARE(player.presentedFrames(), qint64(1));
        QCOMPARE(player.position(), qint64(0));
        QVERIFY(sink->paused());

        player.pause(false);
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        QCOMPARE(rec.started, 1);
        QCOMPARE(player.position(), qint64(4000));
        QVERIFY(!player.isPlaying());
        const auto frames = rec.takeFrames();
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
        QVERIFY2(frames.size() >= 90, qPrintable(QString::number(frames.size())));
        QCOMPARE(frames.last().first, qint64(3960));
        QCOMPARE(player.presentedFrames() + player.droppedFrames(), qint64(100));
        QTest::qWait(100);
        QCOMPARE(rec.stopped, 1);

        // Again, from the start.
        driver.sink = nullptr;
        player.play(player.file());
        QVERIFY(waitFor([&] { return rec.started == 2 && player.presentedFrames() >= 1; }));
        driver.sink = sink;
        QCOMPARE(rec.takeFrames().first().first, qint64(0));
        player.stop();
        QVERIFY(waitFor([&] { return rec.stopped == 2; }));
    }

    // Frames keep to the sound clock after a seek and at one and a half times speed.
    void framesFollowTheSoundClock_data()
    {
        QTest::addColumn<qreal>("speed");
        QTest::addColumn<qint64>("seekTo");
        QTest::newRow("seek to 2 s") << qreal(1.0) << qint64(2000);
        QTest::newRow("1.5 times") << qreal(1.5) << qint64(-1);
    }
    void framesFollowTheSoundClock()
    {
        QFETCH(qreal, speed);
        QFETCH(qint64, seekTo);
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        useFakeSink(player, &sink);
        Recorder rec(player);
        SinkDriver driver(player, rec);
        player.setSpeed(speed);
        QVERIFY(openPaused(player, rec, MediaClips::ramp(mDir)));
        driver.sink = sink;
        player.pause(false);
        QVERIFY(waitFor([&] { return player.position() >= 600; }));
        auto frames = rec.takeFrames();
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
        if (seekTo >= 0) {
            player.seek(seekTo);
            QVERIFY(waitFor([&] { return !rec.seeks.isEmpty(); }));
            QCOMPARE(rec.seeks.first(), seekTo);
            // While the seek is carried out, position() already reads its target and
            // a picture from before it may still come: these frames are not held
            // against the clock, but the target's picture is among them, and nothing
            // from before the target follows it.
            frames = rec.takeFrames();
            int at = 0;
            while (at < frames.size() && frames.at(at).first != seekTo)
                ++at;
            QVERIFY(at < frames.size());
            for (; at < frames.size(); ++at)
                QVERIFY(frames.at(at).first >= seekTo);
        }
        const qint64 from = seekTo >= 0 ? seekTo : player.position();
        const double soundFrom = driver.playedMs;
        const auto trace = sink->trace();
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        // The clip ran at the speed asked for against the sound played. After a seek,
        // the sound the sink held from before it may still play until the sound
        // thread empties the sink: what counts is what played since.
        const double clip = 4000 - from;
        const double sound = seekTo >= 0 ? trace->playedSinceReset * 1000.0 / trace->rate
                                         : driver.playedMs - soundFrom;
        QVERIFY2(std::abs(sound * speed - clip) < 100,
                 qPrintable(QStringLiteral("%1 ms of clip in %2 ms of sound").arg(clip).arg(sound)));
        frames = rec.takeFrames();
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
        if (seekTo >= 0)
            for (const auto &f : frames)
                QVERIFY(f.first >= seekTo);
    }

    // What is seen and what is heard meet: each white frame is shown while the
    // beep of the same second starts to play.
    void flashesMeetTheirBeeps()
    {
        const QString path = MediaClips::flashBeep(mDir);
        QVERIFY(!path.isEmpty());
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        std::shared_ptr<FakeAudioSink::Trace> trace;
        player.setAudioSinkFactory([&sink, &trace] {
            auto made = std::make_unique<FakeAudioSink>();
            made->setRecording(true);
            sink = made.get();
            trace = made->trace();
            return made;
        });
        std::mutex mutex;
        QList<qint64> flashesAt; // the sample frame playing when a white frame showed
        // Before the recorder, which lets the sink driver play on.
        connect(
            &player, &MediaPlayer::frameReady, &player,
            [&](const MediaFrame &frame) {
                if (MediaClips::centreGrey(frame.toImage()) > 128) {
                    std::lock_guard<std::mutex> lock(mutex);
                    flashesAt << sink->playedFrames();
                }
            },
            Qt::DirectConnection);
        Recorder rec(player);
        SinkDriver driver(player, rec);
        QVERIFY(openPaused(player, rec, path));
        driver.sink = sink;
        player.pause(false);
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        const QVector<int> loud = trace->loudness;
        const int rate = trace->rate;
        // Beep onsets: loud after a tenth of a second of silence.
        QList<qint64> onsets;
        qint64 quietSince = -rate;
        for (int i = 0; i < loud.size(); ++i) {
            if (loud.at(i) > 3000) {
                if (i - quietSince > rate / 10)
                    onsets << i;
                quietSince = i;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        // The first flash shows paused at the start, before anything plays.
        QCOMPARE(flashesAt.size(), 3);
        QCOMPARE(onsets.size(), 3);
        for (int i = 1; i < 3; ++i)
            QVERIFY2(std::abs(flashesAt.at(i) - onsets.at(i)) <= rate * 40 / 1000,
                     qPrintable(QStringLiteral("flash %1 at sample %2, beep at %3")
                                    .arg(i)
                                    .arg(flashesAt.at(i))
                                    .arg(onsets.at(i))));
    }

    // Without a sound device the steady clock leads, here one the test moves.
    void withoutSoundFramesFollowAnInjectedClock()
    {
        MediaPlayer player;
        player.setAudioSinkFactory([] { return std::unique_ptr<MediaAudioSink>(); });
        std::atomic<qint64> us{1000000};
        player.setTimeSource([&us] { return us.load(); });
        Recorder rec(player);
        QVERIFY(openPaused(player, rec, MediaClips::ramp(mDir)));
        QVERIFY(!player.isAudioAvailable());
        QVERIFY(player.statistics().audio.available);
        player.pause(false);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (clockMayRun(player, rec))
                us += 5000;
        });
        tick.start(5);
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        const auto frames = rec.takeFrames();
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
        QVERIFY(frames.size() >= 90);
    }

    // Without sound the clock starts with the first picture: however long opening the
    // clip and filling the decoder takes (here every read of the clock before the
    // first picture moves it on by 200 ms), no picture after it comes late.
    void withoutSoundASlowOpenDropsNoPicture()
    {
        MediaPlayer player;
        player.setAudioSinkFactory(nullptr);
        std::atomic<qint64> us{1000000};
        std::atomic<bool> opening{true};
        // Connected before the recorder's: the clock stands still from the first
        // picture on, before the recorder reads it.
        QObject::connect(
            &player, &MediaPlayer::frameReady, &player, [&opening] { opening = false; }, Qt::DirectConnection);
        Recorder rec(player);
        player.setTimeSource([&] { return opening ? us += 200000 : us.load(); });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!opening && clockMayRun(player, rec))
                us += 5000;
        });
        tick.start(5);
        player.play(MediaClips::ramp(mDir));
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        QCOMPARE(player.droppedFrames(), qint64(0));
        const auto frames = rec.takeFrames();
        QVERIFY(frames.size() >= 90);
        QCOMPARE(qint64(frames.size()), player.presentedFrames());
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
    }

    // A seek asked for while the end of the clip is being reported is carried out:
    // the clip plays on from the target instead of stopping.
    void seekAsTheClipEndsPlaysOn()
    {
        MediaPlayer player;
        player.setAudioSinkFactory(nullptr);
        std::atomic<qint64> us{1000000};
        player.setTimeSource([&us] { return us.load(); });
        Recorder rec(player);
        QVERIFY(openPaused(player, rec, MediaClips::ramp(mDir)));
        player.pause(false);
        QVERIFY(waitFor([&] { return player.position() == 0 && rec.stopped == 0; }));
        // The clock past the end at once: every picture left is late, and the end is
        // reported to this thread, which handles no event until the seek is asked for.
        us += 10000000;
        QDeadlineTimer deadline(10000);
        while (player.presentedFrames() + player.droppedFrames() < 100 && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCOMPARE(player.presentedFrames() + player.droppedFrames(), qint64(100));
        rec.takeFrames();
        player.seek(1000);
        QVERIFY(waitFor([&] { return rec.seeks.size() == 1 || rec.stopped > 0; }));
        QCOMPARE(rec.stopped, 0);
        QCOMPARE(rec.seeks.first(), qint64(1000));
        QVERIFY(player.isLoaded() && player.isPlaying());
        QCOMPARE(player.position(), qint64(1000));
        QCOMPARE(rec.takeFrames().first().first, qint64(1000));
        // And it ends again.
        us += 10000000;
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
    }

    // Seeks land on the first picture at or after the target (the last picture when
    // there is none), and a paused clip stays paused.
    void accurateSeeksWhilePaused_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("frame");
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("1000") << qint64(1000) << 25;
        QTest::newRow("1999") << qint64(1999) << 50;
        QTest::newRow("end - 10 ms") << qint64(3990) << 99;
        QTest::newRow("beyond the end") << qint64(9000) << 99;
    }
    void accurateSeeksWhilePaused()
    {
        QFETCH(qint64, target);
        QFETCH(int, frame);
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        useFakeSink(player, &sink);
        Recorder rec(player);
        QImage captured;
        connect(&player, &MediaPlayer::imageCaptured, [&](const QImage &image) { captured = image; });
        QVERIFY(openPaused(player, rec, MediaClips::ramp(mDir)));
        // Away from the start first, so that the seek has to go back to a key frame.
        player.seek(2500);
        QVERIFY(waitFor([&] { return rec.seeks.size() == 1; }));
        rec.takeFrames();
        player.seek(target);
        QVERIFY(waitFor([&] { return rec.seeks.size() == 2; }));
        const auto frames = rec.takeFrames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().first, frame * 40);
        player.capture();
        QVERIFY(waitFor([&] { return !captured.isNull(); }));
        QCOMPARE(captured.size(), QSize(320, 240));
        QVERIFY2(std::abs(MediaClips::centreGrey(captured) - MediaClips::rampGrey(frame)) <= 3,
                 qPrintable(QStringLiteral("grey %1, frame %2 has %3")
                                .arg(MediaClips::centreGrey(captured))
                                .arg(frame)
                                .arg(MediaClips::rampGrey(frame))));
        // Still paused: nothing more is shown, the clip does not end.
        QTest::qWait(150);
        QVERIFY(player.isPaused() && player.isLoaded());
        QVERIFY(rec.takeFrames().isEmpty());
        QCOMPARE(rec.stopped, 0);
    }

    void quarterTurnOfTheDisplayMatrix()
    {
        const QString path = MediaClips::rotated(mDir);
        QVERIFY(!path.isEmpty());
        MediaPlayer player;
        player.setAudioSinkFactory(nullptr);
        Recorder rec(player);
        QImage captured;
        connect(&player, &MediaPlayer::imageCaptured, [&](const QImage &image) { captured = image; });
        QVERIFY(openPaused(player, rec, path));
        // The tool's "rotate=90" tag is a quarter turn anticlockwise (as it shows the
        // clip itself): 270 degrees clockwise.
        QCOMPARE(player.statistics().video.rotation, 270);
        QCOMPARE(player.statistics().video.width, 320);
        player.capture();
        QVERIFY(waitFor([&] { return !captured.isNull(); }));
        QCOMPARE(captured.size(), QSize(240, 320));
    }

    void soundOnly()
    {
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        useFakeSink(player, &sink);
        Recorder rec(player);
        SinkDriver driver(player, rec);
        player.play(MediaClips::audioOnly(mDir));
        QVERIFY(waitFor([&] { return rec.started == 1; }));
        driver.sink = sink;
        const MediaStatistics stats = player.statistics();
        QVERIFY(!stats.video.available);
        QVERIFY(stats.audio.available);
        QCOMPARE(stats.audio.sampleRate, 48000);
        QCOMPARE(stats.audio.channels, 2);
        QVERIFY(player.isAudioAvailable());
        player.setVolume(0.4);
        player.setMute(true);
        QCOMPARE(sink->volume(), 0.4);
        QVERIFY(sink->muted());
        QVERIFY(waitFor([&] { return player.position() >= 500; }));
        // A seek of a clip without pictures lands too.
        player.seek(1500);
        QVERIFY(waitFor([&] { return rec.seeks.size() == 1; }));
        QCOMPARE(rec.seeks.first(), qint64(1500));
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        QCOMPARE(player.presentedFrames(), qint64(0));
    }

    void choosesAmongSoundStreams()
    {
        MediaPlayer player;
        FakeAudioSink *sink = nullptr;
        useFakeSink(player, &sink);
        Recorder rec(player);
        SinkDriver driver(player, rec);
        QVERIFY(openPaused(player, rec, MediaClips::twoAudio(mDir)));
        driver.sink = sink;
        QCOMPARE(player.audioStreamCount(), 2);
        QCOMPARE(player.currentAudioStream(), 0);
        QVERIFY(!player.setAudioStream(2));
        QVERIFY(!player.setAudioStream(-1));
        QCOMPARE(player.currentAudioStream(), 0);
        player.pause(false);
        QVERIFY(waitFor([&] { return player.position() >= 500; }));
        auto frames = rec.takeFrames();
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
        QVERIFY(player.setAudioStream(1));
        QCOMPARE(player.currentAudioStream(), 1);
        QCOMPARE(player.statistics().audio.sampleRate, 44100);
        QVERIFY(waitFor([&] { return rec.seeks.size() == 1; }));
        // The switch is a seek to where the clip stood: the frames shown while it was
        // carried out are not held against the clock.
        rec.takeFrames();
        // The second stream plays on to the end.
        const auto trace = sink->trace();
        const qint64 before = trace->total;
        QVERIFY(waitFor([&] { return rec.stopped == 1; }));
        QVERIFY(trace->total > before + 48000);
        frames = rec.takeFrames();
        QVERIFY(!frames.isEmpty());
        QVERIFY2(rec.offBeat(frames).isEmpty(), qPrintable(rec.offBeat(frames)));
    }

    // Streams beyond the limits are not decoded; a file with nothing left does not open.
    void streamLimits_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("plays");
        QTest::newRow("8 kHz mono") << 8000 << 1 << true;
        QTest::newRow("384 kHz") << 384000 << 2 << true;
        QTest::newRow("above 384 kHz") << 400000 << 2 << false;
        QTest::newRow("32 channels") << 8000 << 32 << true;
        QTest::newRow("33 channels") << 8000 << 33 << false;
    }
    void streamLimits()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(bool, plays);
        // A hand-made WAV file: 16-bit samples, a tenth of a second.
        const int frames = rate / 10;
        const QByteArray samples(frames * channels * 2, '\0');
        QByteArray wav("RIFF");
        auto le32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
        auto le16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
        le32(quint32(36 + samples.size()));
        wav.append("WAVEfmt ");
        le32(16);
        le16(1);
        le16(quint16(channels));
        le32(quint32(rate));
        le32(quint32(rate * channels * 2));
        le16(quint16(channels * 2));
        le16(16);
        wav.append("data");
        le32(quint32(samples.size()));
        wav.append(samples);
        const QString path = mDir + QStringLiteral("/limit-%1-%2.wav").arg(rate).arg(channels);
        QVERIFY(LvTest::writeFile(path, wav));

        MediaPlayer player;
        player.setAudioSinkFactory([] { return std::make_unique<FakeAudioSink>(); });
        Recorder rec(player);
        bool failed = false;
        connect(&player, &MediaPlayer::error, [&] { failed = true; });
        player.play(path);
        QVERIFY(waitFor([&] { return rec.started == 1 || failed; }));
        QCOMPARE(rec.started == 1, plays);
        QCOMPARE(failed, !plays);
        if (plays)
            QCOMPARE(player.statistics().audio.channels, channels);
        else
            QVERIFY(!player.isPlaying());
    }

    void pictureWiderThanTheLimitIsNotDecoded()
    {
        const QString path = mDir + QStringLiteral("/wide.nut");
        QVERIFY(LvTest::ffmpeg({"-f", "lavfi", "-i", "color=s=16392x8:r=5:d=0.4", "-f", "lavfi", "-i",
                                "sine=sample_rate=8000:duration=0.4", "-c:v", "rawvideo", "-pix_fmt", "gray", "-c:a",
                                "pcm_s16le", path}));
        MediaPlayer player;
        player.setAudioSinkFactory([] { return std::make_unique<FakeAudioSink>(); });
        Recorder rec(player);
        player.play(path);
        QVERIFY(waitFor([&] { return rec.started == 1; }));
        QVERIFY(!player.statistics().video.available);
        QVERIFY(player.statistics().audio.available);
    }

    void missingFileReportsAnError()
    {
        MediaPlayer player;
        Recorder rec(player);
        QString message;
        connect(&player, &MediaPlayer::error, [&](const QString &m) { message = m; });
        player.play(mDir + QStringLiteral("/nothing.mp4"));
        QVERIFY(waitFor([&] { return !message.isEmpty(); }));
        QVERIFY(message.contains(QLatin1String("nothing.mp4")));
        QVERIFY(!player.isPlaying() && !player.isLoaded());
        QCOMPARE(rec.started, 0);
    }

    // A stop while the clip still opens ends every thread, also the sound thread that
    // the opening starts after the stop told the threads to end.
    void stopWhileTheClipOpens()
    {
        MediaPlayer player;
        QSemaphore opening;
        QSemaphore gate;
        player.setAudioSinkFactory([&] {
            opening.release();
            gate.acquire();
            return std::make_unique<FakeAudioSink>();
        });
        player.play(MediaClips::ramp(mDir));
        QVERIFY(opening.tryAcquire(1, 5000));
        // The opening goes on once the stop below has begun; a stop that never
        // returns ends the run here rather than at the runner's time limit.
        std::atomic<bool> stopping{false};
        std::atomic<bool> stopped{false};
        std::thread opener([&] {
            while (!stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.release();
            QElapsedTimer waited;
            waited.start();
            while (!stopped) {
                if (waited.elapsed() > 20000)
                    qFatal("the stop during the opening never returned");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        stopping = true;
        player.stop();
        stopped = true;
        opener.join();
        QVERIFY(!player.isPlaying() && !player.isLoaded());
    }
};

} // namespace

LV_TEST_CLASS(TstMediaPlayer)
#include "tst_mediaplayer.moc"
