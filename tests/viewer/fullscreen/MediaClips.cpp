/*
 * Clips are described as ffmpeg argument lists and passed to one helper, which runs the tool only
 * if the file is not in the folder yet; an empty path means failure. The ramp's grey follows from
 * its frame number, so a test can check a captured picture against a computed value. The sink
 * holds no sound, just counts of frames written and played: write() fills the gap up to the
 * capacity and advance() drains it, both under one mutex. open() has to come first, since it sets
 * the rate and channel count they calculate with.
 */
#include "MediaClips.h"

#include "LvTest.h"

#include <QFileInfo>
#include <QImage>

#include <cstdlib>

namespace MediaClips {

namespace {

// Makes the clip once per folder.
QString made(const QString &folder, const QString &name, const QStringList &arguments)
{
    const QString path = folder + QLatin1Char('/') + name;
    // Existence is the only check, so changed arguments take effect only in a fresh folder or
    // under a new name.
    if (QFileInfo::exists(path) || LvTest::ffmpeg(arguments + QStringList{path}))
        return path;
    return QString();
}

// The grey repeats every 32 frames: frames 3 and 35 both have luma 24.
const QStringList rampVideo{"-f", "lavfi", "-i",
                            "color=c=black:s=320x240:r=25:d=4,format=yuv420p,geq=lum='mod(8*N,256)':cb=128:cr=128"};
// Quantiser 0 keeps the luma exact, which rampGrey() relies on.
const QStringList h264{"-c:v", "libx264", "-qp", "0", "-g", "25", "-pix_fmt", "yuv420p"};

} // namespace

QString ramp(const QString &folder)
{
    return made(folder, "ramp.mp4",
                rampVideo + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4"} + h264
                    + QStringList{"-c:a", "aac", "-ac", "2", "-shortest"});
}

QString rotated(const QString &folder)
{
    const QString source = ramp(folder);
    if (source.isEmpty())
        return QString();
    return made(folder, "rotated.mp4", {"-i", source, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}

QString audioOnly(const QString &folder)
{
    return made(folder, "tone.m4a",
                {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:a", "aac", "-ac", "2"});
}

QString twoAudio(const QString &folder)
{
    // The explicit maps are needed because ffmpeg by default picks a single sound stream.
    return made(folder, "twoaudio.mkv",
                rampVideo
                    + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-f",
                                  "lavfi", "-i", "sine=frequency=880:sample_rate=44100:duration=4", "-map", "0:v",
                                  "-map", "1:a", "-map", "2:a"}
                    + h264 + QStringList{"-c:a", "aac"});
}

QString flashBeep(const QString &folder)
{
    // Frames 0, 25 and 50 are white; the beep's 0.04 s is one frame's duration.
    return made(folder, "flashbeep.mp4",
                {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=3,format=yuv420p,geq=lum='if(eq(mod(N,25),0),235,16)':cb=128:cr=128",
                 "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t,1),0.04),sin(2*PI*1000*t),0)':s=48000:d=3",
                 "-c:v", "libx264", "-qp", "0", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2"});
}

QString long100(const QString &folder)
{
    return made(folder, "long100.mp4",
                {"-f", "lavfi", "-i", "testsrc=s=160x120:r=2:d=100", "-c:v", "libx264", "-g", "20", "-pix_fmt",
                 "yuv420p"});
}

QString small(const QString &folder)
{
    return made(folder, "small.mp4",
                {"-f", "lavfi", "-i", "testsrc=s=200x100:r=25:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
}

int rampGrey(int frame)
{
    const int luma = (8 * frame) % 256;
    // Frame 10 has luma 80 and gives 75; lumas outside 16 to 235 clamp, so frames 0 to 2 all give
    // 0.
    return qBound(0, qRound((luma - 16) * 255.0 / 219.0), 255);
}

int centreGrey(const QImage &image)
{
    if (image.isNull())
        return -1;
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace MediaClips

bool FakeAudioSink::open(int sampleRate, int channels)
{
    mRate = sampleRate;
    mChannels = channels;
    mTrace->rate = sampleRate;
    return true;
}

qint64 FakeAudioSink::write(const char *data, qint64 bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const qint64 frameBytes = 2 * mChannels;
    // At 48 kHz, 250 ms is 12000 frames; with 10000 waiting, 2000 are taken and the caller learns
    // the accepted bytes from the result.
    const qint64 room = qMax<qint64>(0, mCapacityMs * mRate / 1000 - (mWritten - mPlayed));
    const qint64 frames = qMin(bytes / frameBytes, room);
    if (mRecording) {
        const auto *samples = reinterpret_cast<const qint16 *>(data);
        for (qint64 f = 0; f < frames; ++f) {
            int loud = 0;
            for (int c = 0; c < mChannels; ++c)
                loud = qMax(loud, std::abs(int(samples[f * mChannels + c])));
            mTrace->loudness.append(loud);
        }
    }
    mWritten += frames;
    mTrace->total += frames;
    return frames * frameBytes;
}

void FakeAudioSink::reset()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWritten = 0;
    mPlayed = 0;
    mCarry = 0;
    mTrace->playedSinceReset = 0;
    mTrace->loudness.clear();
}

double FakeAudioSink::advance(double ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPaused || mRate <= 0)
        return 0;
    mCarry += ms * mRate / 1000.0;
    const qint64 frames = qint64(mCarry);
    // The fraction is kept for the next call: 1 ms at 44.1 kHz plays 44 frames and carries 0.1.
    mCarry -= frames;
    const qint64 played = mPlayed;
    mPlayed = qMin<qint64>(played + frames, mWritten);
    mTrace->playedSinceReset += mPlayed - played;
    return double(mPlayed - played) * 1000.0 / mRate;
}
