// The statistics window's rows for video, sound-only and remote clips.
#include "LvTest.h"

#include "VideoPlayInfoDialog.h"

#include <QTextDocument>

namespace {

// The rows as "label=value" lines.
QStringList rows(const VideoPlayInfoDialog &dialog)
{
    // Parsing the HTML gives the text as a reader would see it, with entities decoded and tags
    // removed.
    QTextDocument doc;
    doc.setHtml(dialog.html());
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (!b.text().trimmed().isEmpty())
            out << b.text().trimmed();
    // Table cells come out one block each: pair them up.
    QStringList pairs;
    // Labels sit at even indexes and values at odd ones, so 18 texts give 9 rows; a last text
    // without a partner is left out.
    for (int i = 0; i + 1 < out.size(); i += 2)
        pairs << out.at(i) + QLatin1Char('=') + out.at(i + 1);
    return pairs;
}

// Fills in every value that the full set of rows needs; the tests then change single parts. Only
// the URL decides whether the file rows can appear.
MediaStatistics videoClip(const QString &url)
{
    MediaStatistics s;
    s.url = url;
    s.duration = 3723000; // 1:02:03
    s.video.available = true;
    s.video.codec = QStringLiteral("h264");
    s.video.frameRate = 29.97;
    s.video.width = 1920;
    s.video.height = 1080;
    s.audio.available = true;
    s.audio.codec = QStringLiteral("aac");
    s.audio.sampleRate = 48000;
    s.audio.channels = 2;
    return s;
}

} // namespace

class TstVideoPlayInfoDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;
    // Path of the clip both tests use; it lies in the directory that mTmp removes when the object
    // is destroyed.
    QString mFile;

private Q_SLOTS:
    void initTestCase()
    {
        mFile = LvTest::newTempDir(mTmp) + QStringLiteral("/a <b>.mp4");
        // The statistics carry no file size, so a real file is needed. Its content is never
        // decoded; only the length matters.
        QVERIFY(LvTest::writeFile(mFile, QByteArray(3000, 'x')));
    }

    void videoWithSound()
    {
        VideoPlayInfoDialog dialog;
        dialog.setStatistics(videoClip(mFile));
        // The whole list is compared, which also fixes the order of the rows. Fractions are cut
        // off, not rounded: 3000 / 1024 = 2.9 gives 2KB, and 29.97 gives 29.
        QCOMPARE(rows(dialog), QStringList({"file/name=a <b>.mp4", "file/filesize=2KB", "av/duration=01:02:03",
                                            "av/framerate (fps)=29", "file/dimensions=1920 x 1080",
                                            "av/videocodec=h264", "av/audiocodec=aac",
                                            "av/samplerate (Hz)=48000", "av/audiochannels=2"}));
        // The name is escaped, not read as markup.
        QVERIFY(dialog.html().contains(QLatin1String("a &lt;b&gt;.mp4")));
    }

    void soundOnlyAndTurnedAndRemote()
    {
        MediaStatistics sound = videoClip(QStringLiteral("file://") + mFile);
        sound.video = MediaStatistics::VideoPart();
        VideoPlayInfoDialog dialog;
        dialog.setStatistics(sound);
        QStringList got = rows(dialog);
        QCOMPARE(got.size(), 6);
        QVERIFY(got.first().startsWith(QLatin1String("file/name=")));
        QVERIFY(!got.join(' ').contains(QLatin1String("dimensions")));

        MediaStatistics turned = videoClip(mFile);
        turned.video.rotation = 270;
        // The same dialog is filled again, so each call has to replace the earlier rows. A quarter
        // turn swaps width and height, a half turn does not.
        dialog.setStatistics(turned);
        QVERIFY(rows(dialog).contains(QStringLiteral("file/dimensions=1080 x 1920")));
        turned.video.rotation = 180;
        dialog.setStatistics(turned);
        QVERIFY(rows(dialog).contains(QStringLiteral("file/dimensions=1920 x 1080")));

        dialog.setStatistics(videoClip(QStringLiteral("https://example.org/clip.mp4")));
        got = rows(dialog);
        // A remote clip has no name or size row, so the duration moves up to first place.
        QVERIFY(got.first().startsWith(QLatin1String("av/duration=")));
        // The dimensions label shares the "file/" prefix and may stay; the next two checks rule
        // out the name and size labels one by one.
        QVERIFY(!got.join(' ').contains(QLatin1String("file/")) || got.join(' ').contains(QLatin1String("file/dimensions")));
        QVERIFY(!got.join(' ').contains(QLatin1String("file/name")));
        QVERIFY(!got.join(' ').contains(QLatin1String("file/filesize")));
    }
};

LV_TEST_CLASS(TstVideoPlayInfoDialog)
#include "tst_videoplayinfodialog.moc"
