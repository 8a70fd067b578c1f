// The media previews: a video or audio row waiting for its picture goes to 0, 2 or
// 4 on the first request, and what was stored is served from the database from
// then on; camera raw previews come from the stored thumbnail while it exists.
#include "LvTest.h"

#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFixture.h"
#include "ThumbnailHandler.h"
#include "ThumbnailImage.h"

#include <QSignalSpy>

namespace TF = ThumbnailFixture;

namespace {

QVariantList storedRow(const QString &path)
{
    const QFileInfo info(path);
    return TF::sql(QStringLiteral("SELECT B.THUMBNAIL_FLAG,B.WIDTH,B.HEIGHT,B.DURATION,B.IMAGE_ID FROM PATH3 AS A "
                                  "JOIN IMAGES3 AS B ON A.PATH_ID=B.PATH_ID WHERE A.PATH=? AND B.FILENAME=?"),
                   {info.absolutePath(), info.fileName()})
        .value(0);
}

enum StoredColumn { StoredState, StoredWidth, StoredHeight, StoredDuration, StoredId };

bool setColumn(const QString &path, const char *column, const QVariant &value)
{
    bool ok = false;
    TF::sql(QStringLiteral("UPDATE IMAGES3 SET %1=? WHERE IMAGE_ID=?").arg(QLatin1String(column)),
            {value, storedRow(path).value(StoredId)}, &ok);
    return ok;
}

bool isPlaceholder(const QImage &image)
{
    return image.size() == QSize(1, 1) && qAlpha(image.pixel(0, 0)) == 0;
}

} // namespace

class TstThumbnailHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    ThumbnailDatabase *mDb = nullptr;
    ThumbnailHandler mHandler;

    // Lists the file as a scan does; a video whose still came at once is marked as
    // waiting, as one whose still could not be read at scan time is.
    bool scan(const QString &path)
    {
        FileItem item(path);
        bool valid = false;
        if (!mDb->updateThumbnail(item, valid))
            return false;
        return storedRow(path).value(StoredState).toInt() == ThumbnailImage::StateMediaLater
               || setColumn(path, "THUMBNAIL_FLAG", ThumbnailImage::StateMediaLater);
    }

    QString clip(const QString &name, const QStringList &arguments)
    {
        const QString path = mDir + QLatin1Char('/') + name;
        return LvTest::ffmpeg(arguments + QStringList{path}) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        mDb = ThumbnailDatabase::instance();
        QVERIFY(mDb->isValid());
        QCOMPARE(mHandler.maxPixels, ThumbnailImage::maxPixels());
    }

    // Pending videos get their picture stored (state 0) with size and duration;
    // afterwards the row answers, not the file.
    void videoPendingToStored_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("duration");
        const QStringList ramp{"-f", "lavfi", "-i"};
        QTest::newRow("60 s") << (ramp + QStringList{"color=c=red:s=64x48:r=2:d=60", "-c:v", "mpeg4"}) << QSize(64, 48)
                              << qint64(60000);
        QTest::newRow("10 s") << (ramp + QStringList{"color=c=red:s=80x40:r=5:d=10", "-c:v", "mpeg4"}) << QSize(80, 40)
                              << qint64(10000);
        // Turned a quarter on the way out of the tool's copy of the 10 s clip.
        QTest::newRow("rotated") << QStringList{"-i", "{10 s}", "-c", "copy", "-metadata:s:v:0", "rotate=90"}
                                 << QSize(40, 80) << qint64(10000);
    }
    void videoPendingToStored()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QSize, size);
        QFETCH(qint64, duration);
        if (!LvTest::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString path = clip(QStringLiteral("%1.mp4").arg(QTest::currentDataTag()),
                                  arguments.replaceInStrings("{10 s}", mDir + "/10 s.mp4"));
        QVERIFY(!path.isEmpty());
        QVERIFY(scan(path));

        QSignalSpy changed(mDb, &ThumbnailDatabase::videoThumbnailChange);
        QSize shown;
        qint64 length = 0;
        const QImage picture = mHandler.loadVideo(path, &shown, &length);
        QCOMPARE(picture.size(), size);
        QCOMPARE(shown, size);
        QVERIFY2(qAbs(length - duration) <= 200, qPrintable(QString::number(length)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), path);
        const QVariantList stored = storedRow(path);
        QCOMPARE(stored.value(StoredState).toInt(), int(ThumbnailImage::StateReady));
        QCOMPARE(QSize(stored.value(StoredWidth).toInt(), stored.value(StoredHeight).toInt()), size);
        QCOMPARE(stored.value(StoredDuration).toLongLong(), length);

        // Served from the row: a duration only the row knows comes back, and the
        // picture is the stored thumbnail file's.
        QVERIFY(setColumn(path, "DURATION", 4321));
        const QImage again = mHandler.loadVideo(path, &shown, &length);
        QCOMPARE(length, qint64(4321));
        QCOMPARE(shown, size);
        QCOMPARE(again, QImage(mDb->thumbnailFilePath(stored.value(StoredId).toLongLong())));
        QCOMPARE(changed.count(), 1);
    }

    // A clip without pictures but with a length becomes state 4 with the
    // placeholder; a file that is no clip becomes broken and is read again on every
    // request without being stored again.
    void videoWithoutPictureAndBroken()
    {
        if (!LvTest::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        const QString soundOnly =
            clip("sound.mp4", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac"});
        QVERIFY(!soundOnly.isEmpty());
        QVERIFY(scan(soundOnly));
        QSize shown;
        qint64 length = 0;
        QVERIFY(isPlaceholder(mHandler.loadVideo(soundOnly, &shown, &length)));
        QVERIFY2(qAbs(length - 3000) <= 200, qPrintable(QString::number(length)));
        QCOMPARE(storedRow(soundOnly).value(StoredState).toInt(), int(ThumbnailImage::StateMediaNone));
        QVERIFY(setColumn(soundOnly, "DURATION", 999));
        QVERIFY(isPlaceholder(mHandler.loadVideo(soundOnly, &shown, &length)));
        QCOMPARE(length, qint64(999));

        const QString broken = mDir + "/broken.mp4";
        QVERIFY(LvTest::writeFile(broken, QByteArray(2048, 'x')));
        QVERIFY(scan(broken));
        QSignalSpy changed(mDb, &ThumbnailDatabase::videoThumbnailChange);
        shown = QSize(5, 5);
        length = 5;
        QVERIFY(mHandler.loadVideo(broken, &shown, &length).isNull());
        QCOMPARE(shown, QSize(-1, -1));
        QCOMPARE(length, qint64(0));
        QCOMPARE(storedRow(broken).value(StoredState).toInt(), int(ThumbnailImage::StateBroken));
        QVERIFY(mHandler.loadVideo(broken, &shown, &length).isNull());
        QCOMPARE(changed.count(), 1);
    }

    void audio_data()
    {
        QTest::addColumn<bool>("cover");
        QTest::newRow("with cover") << true;
        QTest::newRow("without cover") << false;
    }
    void audio()
    {
        QFETCH(bool, cover);
        if (!LvTest::hasFfmpeg())
            QSKIP("the ffmpeg tool is not installed");
        QString path;
        if (cover) {
            const QString art = mDir + "/art.png";
            QVERIFY(TF::writePicture(art, QSize(60, 40), Qt::green) == art);
            path = clip("cover.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-i", art, "-map", "0:a",
                                      "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                                      "attached_pic", "-id3v2_version", "3"});
        } else {
            path = clip("plain.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac"});
        }
        QVERIFY(!path.isEmpty());
        QVERIFY(scan(path));
        QCOMPARE(storedRow(path).value(StoredState).toInt(), int(ThumbnailImage::StateMediaLater));

        qint64 length = 0;
        bool ok = false;
        const QImage picture = mHandler.loadAudio(path, &length, &ok);
        QVERIFY(ok);
        QVERIFY2(qAbs(length - 3000) <= 200, qPrintable(QString::number(length)));
        if (cover)
            QCOMPARE(picture.size(), QSize(60, 40));
        else
            QVERIFY(isPlaceholder(picture));
        QCOMPARE(storedRow(path).value(StoredState).toInt(),
                 int(cover ? ThumbnailImage::StateReady : ThumbnailImage::StateMediaNone));

        // The second request does not open the file: the row's duration answers.
        QVERIFY(setColumn(path, "DURATION", 1234));
        ok = false;
        const QImage again = mHandler.loadAudio(path, &length, &ok);
        QVERIFY(ok);
        QCOMPARE(length, qint64(1234));
        if (cover)
            QCOMPARE(again, QImage(mDb->thumbnailFilePath(storedRow(path).value(StoredId).toLongLong())));
        else
            QVERIFY(isPlaceholder(again));
    }

    void audioBroken()
    {
        const QString path = mDir + "/noise.mp3";
        QVERIFY(LvTest::writeFile(path, QByteArray(3000, '\x01')));
        QVERIFY(scan(path));
        qint64 length = 7;
        bool ok = true;
        QVERIFY(mHandler.loadAudio(path, &length, &ok).isNull());
        QVERIFY(!ok);
        QCOMPARE(length, qint64(0));
        QCOMPARE(storedRow(path).value(StoredState).toInt(), int(ThumbnailImage::StateBroken));
        // Null pointers are allowed everywhere.
        QVERIFY(mHandler.loadAudio(path, nullptr, nullptr).isNull());
        QVERIFY(mHandler.loadVideo(path, nullptr, nullptr).isNull());
    }

    // A raw file with a current row and a stored preview gets the preview and the
    // row's size; once the preview file is gone the camera file itself is read.
    void rawFromStoredPreview()
    {
        // A camera file holding a JPEG: the camera reader falls back to it.
        const QString path = mDir + "/shot.nef";
        QVERIFY(TF::picture(QSize(64, 48), Qt::red).save(path, "JPEG"));
        FileItem item(path);
        bool valid = false;
        QVERIFY(mDb->updateThumbnail(item, valid));
        QVERIFY(setColumn(path, "WIDTH", 6000));
        QVERIFY(setColumn(path, "HEIGHT", 4000));
        const QString preview = mDb->thumbnailFilePath(storedRow(path).value(StoredId).toLongLong());
        QVERIFY(QFileInfo::exists(preview));

        QSize size;
        const QImage stored = mHandler.loadRaw(path, &size);
        QCOMPARE(size, QSize(6000, 4000));
        QCOMPARE(stored, QImage(preview));

        QVERIFY(QFile::remove(preview));
        size = QSize();
        const QImage read = mHandler.loadRaw(path, &size);
        QCOMPARE(size, QSize(64, 48));
        QCOMPARE(read.size(), QSize(64, 48));
        QVERIFY(qRed(read.pixel(32, 24)) > 200);

        // A file the database has never seen goes to the camera reader as well.
        const QString unseen = mDir + "/unseen.nef";
        QVERIFY(TF::picture(QSize(40, 30), Qt::blue).save(unseen, "JPEG"));
        QCOMPARE(mHandler.loadRaw(unseen, &size).size(), QSize(40, 30));
        QCOMPARE(size, QSize(40, 30));
    }
};

LV_TEST_CLASS(TstThumbnailHandler)
#include "tst_thumbnailhandler.moc"
