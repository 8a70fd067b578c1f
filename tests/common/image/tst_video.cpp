/*
 * Checks what the video and audio code makes of a path, a format name and a clip: the format
 * tables and lookups, the small picture from readThumbnail, the preview frame from grabFrame, and
 * the rule that picks the preview's moment. Most clips are made on the spot with the ffmpeg tool,
 * read back, and compared in size, duration and a few pixels; a test that needs the tool is
 * skipped without it. The tests share one temporary directory and nothing else. Budgets count
 * pixels, and 0 sets no limit: readThumbnail fits its picture into a square of that area,
 * grabFrame holds width times height to it.
 */
#include "LvTest.h"

#include <QtEndian>

#include "IMGImage.h"
#include "IMGSys.h"
#include "IMGVideo.h"
#include "ImageFixture.h"
#include "MediaFixture.h"

using IMG::Audio;
using IMG::Video;

// Tests keep apart in the shared directory by file name alone, so a new test needs names of its
// own, and missing.mp4 must never be created, as notAClip relies on its absence. Rows of one
// data-driven test may write the same file again, such as still.mov.
class TstVideo : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;

private Q_SLOTS:
    // Pins the size, the ends and part of the order of the tables, so adding a format means
    // changing 45 and 47 here, and perhaps the first or last row.
    void tables()
    {
        const auto &video = IMG::VideoFormat::list();
        QCOMPARE(video.size(), 45);
        QCOMPARE(video.first().name, QString("MPEG4"));
        QCOMPARE(video.last().format, QString("xvid"));
        QCOMPARE(Video::formatList(), IMG::VideoFormat::formatList());
        QSet<QString> ids;
        for (const auto &row : video) {
            // The format id is the name in lower case and occurs once, so a lookup by id can match
            // one row at most.
            QCOMPARE(row.name.toLower(), row.format);
            QVERIFY(!ids.contains(row.format));
            ids.insert(row.format);
        }
        QCOMPARE(IMG::AudioFormat::formatList(), QStringList({"mp3", "wav", "ogg", "m4a"}));

        // There are more extensions than formats because some formats bring several: mpeg4 has mp4
        // and mpg4, mpeg has mpg and mpeg. The list keeps a fixed order.
        const QStringList all = Video::extensionListFromFormatList(Video::formatList());
        QCOMPARE(all.size(), 47);
        QCOMPARE(all.mid(0, 7), QStringList({"mp4", "mpg4", "mov", "mkv", "m4v", "mpg", "mpeg"}));
        // Unknown formats are dropped, case is ignored and repeats are kept, so "mov" and "MOV"
        // give the extension twice; a caller that wants it once has to filter.
        QCOMPARE(Video::extensionListFromFormatList({"mov", "nothing", "MOV"}), QStringList({"mov", "mov"}));
        QCOMPARE(Video::extensionFromFormat("mpeg4"), QString("mp4"));
        // The single extension is the first of the format's list: mpg here, although mpeg is
        // listed too.
        QCOMPARE(Video::extensionFromFormat("Mpeg"), QString("mpg"));
        QCOMPARE(Video::extensionFromFormat("nothing"), QString());
        QCOMPARE(Video::extensionListFromFormat("mpeg"), QStringList({"mpg", "mpeg"}));
        QVERIFY(Video::extensionListFromFormat("mp3").isEmpty());
        QCOMPARE(Audio::extensionFromFormat("M4A"), QString("m4a"));
        // An empty extension must match no row, or a path without one would pass for a clip.
        QCOMPARE(Video::formatFromExtension(QString()), QString());
        QCOMPARE(Video::formatFromExtension("MPG4"), QString("mpeg4"));
    }

    // An empty column means the path is not of that kind. No row fills both, and the ogg family is
    // split: ogm and ogx are video, ogg is audio.
    void pathLookup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("mp4 capitals") << "/m/Clip.MP4" << "mpeg4" << "";
        QTest::newRow("mpg") << "/m/clip.mpg" << "mpeg" << "";
        QTest::newRow("ogm") << "/m/clip.ogm" << "ogm" << "";
        QTest::newRow("ogx") << "/m/clip.ogx" << "ogx" << "";
        QTest::newRow("ogg is audio") << "/m/clip.ogg" << "" << "ogg";
        QTest::newRow("mp3") << "/m/song.mp3" << "" << "mp3";
        // The last dot of this path lies in the folder's name; what follows it is "videos/clip",
        // which must not be taken for an extension.
        QTest::newRow("dot in folder only") << "/m/my.videos/clip" << "" << "";
        QTest::newRow("no extension after dot") << "/m/clip." << "" << "";
        QTest::newRow("photo") << "/m/a.jpg" << "" << "";
    }

    void pathLookup()
    {
        QFETCH(QString, path);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QCOMPARE(Video::formatFromFilePath(path), video);
        QCOMPARE(Audio::formatFromFilePath(path), audio);
        // The two questions on Image have to agree with the lookups: true exactly when a format
        // was found.
        QCOMPARE(IMG::Image::isVideoFormat(path), !video.isEmpty());
        QCOMPARE(IMG::Image::isAudioFormat(path), !audio.isEmpty());
    }

    // A clip recorded in portrait: a 1920 x 1080 stream (left half red, right half
    // blue) displayed turned by a quarter, 2 seconds long.
    // A playlist or a concatenation script names other files; a clip is read only
    // from itself, so neither gives a picture, while the segment they name does.
    void clipsReachNoOtherFile()
    {
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString segment = mTmp.path() + "/segment.ts";
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=5:d=1", "-c:v", "mpeg2video", segment}));
        QSize size;
        qint64 duration = 0;
        // The control: the segment can be read on its own, so the null pictures below come from
        // the list files being turned down and not from a segment that does not decode.
        QVERIFY(!Video::readThumbnail(segment, 64 * 64, &size, &duration).isNull());

        const QString playlist = mTmp.path() + "/list.m3u8";
        // Both lists name the segment twice, once by its full path and once relative to the list,
        // so following either kind of reference would yield a picture.
        QVERIFY(LvTest::writeFile(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment.toUtf8()
                                                + "\n#EXTINF:1.0,\nsegment.ts\n#EXT-X-ENDLIST\n"));
        const QString concat = mTmp.path() + "/list.ffconcat";
        QVERIFY(LvTest::writeFile(concat, "ffconcat version 1.0\nfile 'segment.ts'\nfile '" + segment.toUtf8() + "'\n"));
        for (const QString &path : {playlist, concat})
            QVERIFY2(Video::readThumbnail(path, 64 * 64, &size, &duration).isNull(), qPrintable(path));
    }

    void portraitClip()
    {
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString stored = mTmp.path() + "/stored.mp4";
        const QString path = mTmp.path() + "/portrait.mp4";
        QVERIFY(MediaFixture::ffmpeg({"-filter_complex",
                                      "color=c=red:s=960x1080:d=2:r=4[a];color=c=blue:s=960x1080:d=2:r=4[b];"
                                      "[a][b]hstack",
                                      "-c:v", "mpeg4", stored}));
        // Copying the stream leaves the coded 1920 x 1080 frames as they are and only notes the
        // turn in the container, so the picture comes out upright only if the reader applies it.
        QVERIFY(MediaFixture::ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", path}));

        QSize size;
        qint64 duration = 0;
        // The budget makes a square of side 256: the long side goes from 1920 to 256, and the
        // short one to 1080 * 256 / 1920 = 144.
        const QImage picture = Video::readThumbnail(path, 256 * 256, &size, &duration);
        QCOMPARE(size, QSize(1080, 1920));
        QVERIFY2(qAbs(duration - 2000) <= 100, qPrintable(QString::number(duration)));
        // Upright and within a square of side sqrt(budget).
        QCOMPARE(picture.size(), QSize(144, 256));

        // Turned the way the ffmpeg tool itself shows the clip.
        const QString frame = mTmp.path() + "/frame.png";
        // The tool applies the turn before its filters run, so the scale filter already gets a
        // portrait frame.
        QVERIFY(MediaFixture::ffmpeg({"-i", path, "-frames:v", "1", "-vf", "scale=144:256", frame}));
        const QImage expected(frame);
        QCOMPARE(expected.size(), QSize(144, 256));
        // The two colours meet near y = 128, so both points lie well inside one of them. A turn
        // the wrong way would still give 144 x 256; only the colours tell it from the right one.
        for (const QPoint p : {QPoint(72, 20), QPoint(72, 236)}) {
            const QColor ours = picture.pixelColor(p);
            const QColor theirs = expected.pixelColor(p);
            QVERIFY2(qAbs(ours.red() - theirs.red()) < 40 && qAbs(ours.blue() - theirs.blue()) < 40,
                     qPrintable(ours.name() + " " + theirs.name()));
        }

        // Without pointers the picture still comes back.
        QCOMPARE(Video::readThumbnail(path, 256 * 256, nullptr, nullptr).size(), QSize(144, 256));
    }

    // A display matrix that scales (only turns and mirrors are trusted) leaves the
    // picture as stored, within the budget, instead of blowing it up.
    void scalingDisplayMatrixIsIgnored_data()
    {
        QTest::addColumn<quint32>("scale"); // 16.16 fixed point
        // The upper 16 bits are the whole part: 0x00020000 is 2.0 and 0x7FFF0000 is 32767, which
        // would make a width of 64 into 2097088.
        QTest::newRow("twice") << quint32(0x00020000);
        QTest::newRow("huge") << quint32(0x7FFF0000);
    }
    void scalingDisplayMatrixIsIgnored()
    {
        QFETCH(quint32, scale);
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString made = mTmp.path() + "/plain.mp4";
        QVERIFY(MediaFixture::ffmpeg(
            {"-f", "lavfi", "-i", "color=c=red:size=64x48:rate=5:duration=0.4", "-c:v", "mpeg4", made}));
        QByteArray bytes = LvTest::readFile(made);
        // The track header's matrix: 48 bytes after the start of the box (version 0).
        const int tkhd = bytes.indexOf("tkhd") - 4;
        // Byte 8 is the version. Version 1 stores longer times, which push the matrix back, so the
        // fixed offsets below hold for version 0 only.
        QVERIFY(tkhd > 0 && bytes.at(tkhd + 8) == 0);
        // The matrix is nine big-endian values of 4 bytes. The first, at 48, scales the width and
        // the fifth, at 48 + 4 * 4 = 64, the height. Overwriting them in place keeps the file's
        // length, so the positions stored elsewhere in it stay right.
        qToBigEndian<quint32>(scale, bytes.data() + tkhd + 48);
        qToBigEndian<quint32>(scale, bytes.data() + tkhd + 64);
        const QString path = mTmp.path() + "/scaled.mp4";
        QVERIFY(LvTest::writeFile(path, bytes));

        QSize size;
        qint64 duration = 0;
        const QImage picture = Video::readThumbnail(path, 100 * 100, &size, &duration);
        QCOMPARE(size, QSize(64, 48));
        // The stored picture already fits the square of side 100 and is not enlarged to fill it.
        QCOMPARE(picture.size(), QSize(64, 48));
    }

    void landscapeClipWholeFrame()
    {
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString path = mTmp.path() + "/land.mkv";
        QVERIFY(MediaFixture::ffmpeg(
            {"-f", "lavfi", "-i", "color=c=red:size=320x240:rate=5:duration=1", "-c:v", "mpeg4", path}));
        QSize size;
        qint64 duration = 0;
        const QImage picture = Video::readThumbnail(path, 0, &size, &duration);
        QCOMPARE(size, QSize(320, 240));
        QCOMPARE(picture.size(), QSize(320, 240));
        const QColor centre = picture.pixelColor(160, 120);
        QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
    }

    // Narrow frames whose rows are not a multiple of the scaler's pixel blocks: the
    // still keeps its size and colour, and nothing is written past its pixels (the
    // heap stays whole for the reads that follow).
    void narrowStills_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("40 x 30") << QSize(40, 30);
        QTest::newRow("6 x 4") << QSize(6, 4);
        QTest::newRow("50 x 2") << QSize(50, 2);
    }
    void narrowStills()
    {
        QFETCH(QSize, size);
        QImage still(size, QImage::Format_RGB32);
        still.fill(qRgb(0, 0, 230));
        const QString path = mTmp.path() + "/still.mov";
        // The clip is a bare JPEG under a clip's name, so this test needs no ffmpeg tool and the
        // reader has to go by the content.
        QVERIFY(LvTest::writeFile(path, ImageFixture::encoded(still, "JPEG")));
        for (int round = 0; round < 20; ++round) {
            QSize shown;
            qint64 duration = 0;
            const QImage picture = Video::readThumbnail(path, 512 * 512, &shown, &duration);
            QCOMPARE(picture.size(), size);
            QCOMPARE(shown, size);
            // The last pixel of the last row is the one a conversion in blocks would miss if it
            // stopped short. The limits leave room for JPEG's losses.
            const QColor corner = picture.pixelColor(size.width() - 1, size.height() - 1);
            QVERIFY2(corner.blue() > 180 && corner.red() < 60, qPrintable(corner.name()));
        }
    }

    // The preview frame comes from within the clip: the ramps below brighten with
    // time (key frames every half second), so the grey level tells the moment.
    void grabFrameSeeksIntoTheClip_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("luma"); // of T, limited range
        QTest::addColumn<double>("moment");
        // The slopes keep the ramp below 235, the white of limited range, up to the end: 16 + 3 *
        // 60 = 196 and 16 + 20 * 10 = 216. Beyond it the grey level would no longer tell the
        // moment.
        QTest::newRow("60 s at 9.5 s") << 60 << "16+3*T" << 9.5;
        QTest::newRow("10 s at half") << 10 << "16+20*T" << 5.0;
    }
    void grabFrameSeeksIntoTheClip()
    {
        QFETCH(int, seconds);
        QFETCH(QString, luma);
        QFETCH(double, moment);
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString path = mTmp.path() + QStringLiteral("/ramp%1.mp4").arg(seconds);
        QVERIFY(MediaFixture::ffmpeg(
            {"-f", "lavfi", "-i",
             QStringLiteral("color=c=black:s=64x48:r=10:d=%1,format=yuv420p,geq=lum='%2':cb=128:cr=128")
                 .arg(seconds)
                 .arg(luma),
             "-c:v", "mpeg4", "-q:v", "2", "-g", "5", path}));
        QSize size;
        qint64 duration = -1;
        const QImage picture = Video::grabFrame(path, 0, &size, &duration);
        QCOMPARE(size, QSize(64, 48));
        QVERIFY2(qAbs(duration - seconds * 1000) <= 150, qPrintable(QString::number(duration)));
        QCOMPARE(picture.size(), QSize(64, 48));
        // The factors 3 and 20 repeat the slopes in the data rows and must change with them.
        const double y = 16 + (seconds == 60 ? 3 : 20) * moment;
        // Limited range runs from 16 to 235, 219 steps, and is stretched to 0..255. At 9.5 s the
        // luma is 44.5, which gives 28.5 * 255 / 219, about 33; at 5 s it is 116, which gives 116.
        const int expected = qRound((y - 16) * 255 / 219);
        const int grey = qGray(picture.pixel(32, 24));
        // Six grey levels are about 1.7 s on the 60 s ramp and about 0.26 s on the 10 s ramp, so
        // the shorter clip is the stricter check.
        QVERIFY2(qAbs(grey - expected) <= 6, qPrintable(QStringLiteral("%1 for %2").arg(grey).arg(expected)));
    }

    void previewPositionRule_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("position");
        // The rows follow half the duration, rounded down, but at most 9500 ms. The two meet at 19
        // s: 18999 / 2 gives 9499, and anything longer stays at 9500.
        QTest::newRow("60 s") << qint64(60000) << qint64(9500);
        QTest::newRow("19 s") << qint64(19000) << qint64(9500);
        QTest::newRow("just under 19 s") << qint64(18999) << qint64(9499);
        QTest::newRow("10 s") << qint64(10000) << qint64(5000);
        QTest::newRow("1 ms") << qint64(1) << qint64(0);
    }
    void previewPositionRule()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, position);
        QCOMPARE(IMG::VideoSys::previewPosition(duration), position);
    }

    // Turned upright with width and height exchanged; the picture of an anamorphic
    // clip shrinks its too-long side; a large frame fits the pixel budget.
    void grabFrameShapes()
    {
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString halvesPath = mTmp.path() + "/halves.png";
        QVERIFY(MediaFixture::halves(96, 64).save(halvesPath));
        const QString stored = mTmp.path() + "/halves.mp4";
        QVERIFY(MediaFixture::ffmpeg({"-loop", "1", "-i", halvesPath, "-t", "2", "-r", "5", "-c:v", "mpeg4", "-q:v",
                                      "2", "-pix_fmt", "yuv420p", stored}));
        const QString turned = mTmp.path() + "/turned.mp4";
        QVERIFY(MediaFixture::ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
        QSize size;
        qint64 duration = 0;
        QImage picture = Video::grabFrame(turned, 0, &size, &duration);
        QCOMPARE(size, QSize(64, 96));
        QCOMPARE(picture.size(), QSize(64, 96));
        // The tool's "rotate=90" tag turns the display a quarter anticlockwise: the
        // red left half ends at the bottom.
        QVERIFY2(qRed(picture.pixel(32, 90)) > 180 && qBlue(picture.pixel(32, 5)) > 180,
                 qPrintable(picture.pixelColor(32, 90).name() + " " + picture.pixelColor(32, 5).name()));

        const QString wide = mTmp.path() + "/anamorphic.mkv";
        // Pixels twice as wide as high would show 64 x 48 as 128 x 48. The width stays 64 and the
        // height is halved to 24, so no side grows; the clip below does the same with its width.
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=5:d=1,setsar=2/1", "-c:v",
                                      "mpeg4", wide}));
        QCOMPARE(Video::grabFrame(wide, 0, &size, &duration).size(), QSize(64, 24));
        const QString tall = mTmp.path() + "/tall.mkv";
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=5:d=1,setsar=1/2", "-c:v",
                                      "mpeg4", tall}));
        QCOMPARE(Video::grabFrame(tall, 0, &size, &duration).size(), QSize(32, 48));

        const QString large = mTmp.path() + "/large.mkv";
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=4000x3000:r=1:d=1", "-c:v", "mpeg4",
                                      "-q:v", "20", large}));
        // Here the area counts: the scale is sqrt(512 * 512 / (4000 * 3000)), about 0.1478, which
        // gives 591 x 443, or 261813 pixels of the 262144 allowed. Fitting a square of side 512
        // would have given 512 x 384.
        picture = Video::grabFrame(large, 512 * 512, &size, &duration);
        QCOMPARE(size, QSize(4000, 3000));
        QCOMPARE(picture.size(), QSize(591, 443));
        QVERIFY(QFile::remove(large));
    }

    // An audio file gives its cover, or no picture but its length.
    void grabFrameAudio()
    {
        if (!MediaFixture::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString cover = mTmp.path() + "/cover.png";
        QImage green(80, 60, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(cover));
        const QString withCover = mTmp.path() + "/cover.mp3";
        // The disposition marks the picture stream as an attached cover rather than a film, so the
        // file is still a sound file with one still in it.
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-i", cover, "-map",
                                      "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                                      "attached_pic", "-id3v2_version", "3", withCover}));
        QSize size;
        qint64 duration = 0;
        QImage picture = Video::grabFrame(withCover, 0, &size, &duration);
        QCOMPARE(picture.size(), QSize(80, 60));
        QVERIFY(qGreen(picture.pixel(40, 30)) > 200 && qRed(picture.pixel(40, 30)) < 40);
        // The length has to come from the sound, since the cover is a single still.
        QVERIFY2(qAbs(duration - 3000) <= 150, qPrintable(QString::number(duration)));

        const QString plain = mTmp.path() + "/plain.m4a";
        QVERIFY(MediaFixture::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac", plain}));
        // An odd size that no clip here has, so it shows whether the call wrote to it. With no
        // picture the size stays untouched, while the duration is still filled in.
        size = QSize(7, 7);
        duration = 0;
        QVERIFY(Video::grabFrame(plain, 0, &size, &duration).isNull());
        QCOMPARE(size, QSize(7, 7));
        QVERIFY2(qAbs(duration - 2000) <= 150, qPrintable(QString::number(duration)));

        // A file that is no clip leaves both alone.
        const QString fake = mTmp.path() + "/fake.mp3";
        QVERIFY(LvTest::writeFile(fake, QByteArray(4096, 'x')));
        duration = 9;
        QVERIFY(Video::grabFrame(fake, 0, &size, &duration).isNull());
        QCOMPARE(size, QSize(7, 7));
        QCOMPARE(duration, qint64(9));
    }

    // Unlike grabFrame, which leaves both values alone when the file is no clip, readThumbnail
    // overwrites them with zeros, so a caller must not count on its earlier values surviving a
    // failed read.
    void notAClip()
    {
        const QString path = mTmp.path() + "/fake.mp4";
        QVERIFY(LvTest::writeFile(path, QByteArray(4096, 'x')));
        QSize size(7, 7);
        qint64 duration = 9;
        QVERIFY(Video::readThumbnail(path, 1000, &size, &duration).isNull());
        QCOMPARE(size, QSize(0, 0)); // the starting values are handed on
        QCOMPARE(duration, qint64(0));
        // For a path that does not exist only the null picture is checked, not what happens to the
        // two values.
        QVERIFY(Video::readThumbnail(mTmp.path() + "/missing.mp4", 1000, &size, &duration).isNull());
    }
};

LV_TEST_CLASS(TstVideo)
#include "tst_video.moc"
