// The media database: thumbnail file layout, the staleness test, rows written by
// the update of a scanned file, flags and their carrying over to copies, keywords,
// purge, video and audio thumbnails, the 60-day prune, replaced thumbnail files,
// and many threads writing at once.
#include "LvTest.h"

#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFixture.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <unistd.h>

namespace TF = ThumbnailFixture;

namespace {

// Looks a file up by folder and name through a connection apart from the database class. Without a
// row the list is empty, and value(n) on it converts to 0, so a test for existence has to use
// isEmpty().
QVariantList row(const QString &path)
{
    const QFileInfo info(path);
    const QList<QVariantList> rows = TF::sql(
        QStringLiteral("SELECT B.IMAGE_ID,B.FLAG,B.THUMBNAIL_SIZE,B.THUMBNAIL_TIME,B.THUMBNAIL_FLAG,B.WIDTH,B.HEIGHT,"
                       "B.DURATION,B.KEYWORDS FROM PATH3 AS A JOIN IMAGES3 AS B ON A.PATH_ID=B.PATH_ID "
                       "WHERE A.PATH=? AND B.FILENAME=?"),
        {info.absolutePath(), info.fileName()});
    return rows.value(0);
}

// Positions in the list that row() returns, in the order of its SELECT; a column added to one has
// to be added to the other at the same place.
enum Column { Id, Flag, ThumbSize, ThumbTime, ThumbFlag, Width, Height, Duration, Keywords };

} // namespace

// The tests share one database and leave their rows behind. They stay apart because newPath()
// gives each file a folder of its own, so that ageing or pruning one folder touches one file only.
class TstMediaDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    // Borrowed from instance(), which returns the same object on each call here, so it is not
    // deleted.
    ThumbnailDatabase *mDb = nullptr;
    int mSerial = 0;

    // The first call with "jpg" gives f1/pic1.jpg below mDir. One arg() call fills both places of
    // %2, so the counter rises once per path. Nothing is created on disk yet.
    QString newPath(const QString &suffix)
    {
        return QStringLiteral("%1/f%2/pic%2.%3").arg(mDir).arg(++mSerial).arg(suffix);
    }

    // A picture file whose row and thumbnail are current.
    FileItem stored(const QString &suffix = QStringLiteral("jpg"), const QSize &size = QSize(64, 48))
    {
        const QString path = TF::writePicture(newPath(suffix), size);
        FileItem item(path);
        bool valid = false;
        // QVERIFY returns without a value and cannot be used in a function that returns an item,
        // so a failed setup ends the whole run instead.
        if (!mDb->updateThumbnail(item, valid))
            qFatal("cannot store %s", qPrintable(path));
        return item;
    }

    // A row with the given file kind for a file that exists (no thumbnail).
    FileItem mediaRow(int fileType)
    {
        // Kind 2 is stored as a video and any other kind gets the audio suffix; the tests pass 2
        // and 3.
        const QString path = newPath(fileType == 2 ? QStringLiteral("mp4") : QStringLiteral("m4a"));
        LvTest::writeFile(path, "media");
        FileItem item(path);
        // Set after construction and written by insertDB() as it stands. The content is no real
        // media, so going through updateThumbnail() would not give this state.
        item.fileType = fileType;
        item.thumbnailFlag = 3;
        if (!mDb->insertDB(item))
            qFatal("cannot insert %s", qPrintable(path));
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        mDb = ThumbnailDatabase::instance();
        QVERIFY(mDb->isValid());
        QCOMPARE(ThumbnailDatabase::instance(), mDb);
    }

    // The folder is (id / 1000) % 1000 and the file name is the whole id. For 1234567 the division
    // gives 1234 and the remainder 234. The folders wrap around, so 0 and 1000000 share folder 0
    // but keep different names.
    void thumbnailFileLayout_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("relative");
        QTest::newRow("0") << qint64(0) << "0/0";
        QTest::newRow("999") << qint64(999) << "0/999";
        QTest::newRow("1000") << qint64(1000) << "1/1000";
        QTest::newRow("1234567") << qint64(1234567) << "234/1234567";
        QTest::newRow("1000000") << qint64(1000000) << "0/1000000";
    }

    void thumbnailFileLayout()
    {
        QFETCH(qint64, id);
        QFETCH(QString, relative);
        const QString base = CoStandardPaths::data() + QStringLiteral("/thumbnails");
        QCOMPARE(mDb->thumbnailBasePath(), base);
        QCOMPARE(mDb->thumbnailFilePath(id), base + QLatin1Char('/') + relative);
        QCOMPARE(mDb->thumbnailPath(id), QFileInfo(base + QLatin1Char('/') + relative).path());
    }

    void everyConnectionUsesWalAndForeignKeys()
    {
        // WAL mode is stored in the database file, so even the fixture's own connection reports
        // it. Foreign keys are switched on per connection in SQLite and cannot be seen from here,
        // hence the detour through a worker thread.
        QCOMPARE(TF::sql(QStringLiteral("PRAGMA journal_mode")).value(0).value(0).toString(), QStringLiteral("wal"));
        // A folder pruned from a worker thread takes its file rows with it only when
        // that thread's connection has foreign keys on.
        const FileItem item = stored();
        // One millisecond after the epoch, far beyond the age at which folders are pruned.
        TF::sql(QStringLiteral("UPDATE PATH3 SET MODIFY_TIME=1 WHERE PATH_ID=?"), {item.pathId});
        bool pruned = false;
        // The empty list means that no folder counts as just scanned, so the aged one is due. The
        // result is read only after wait(), when the worker can no longer write it.
        std::unique_ptr<QThread> worker(QThread::create([&] { pruned = mDb->updatePathTime({}); }));
        worker->start();
        QVERIFY(worker->wait(30000));
        QVERIFY(pruned);
        QVERIFY(TF::sql(QStringLiteral("SELECT 1 FROM PATH3 WHERE PATH_ID=?"), {item.pathId}).isEmpty());
        QVERIFY(TF::sql(QStringLiteral("SELECT 1 FROM IMAGES3 WHERE IMAGE_ID=?"), {item.imageId}).isEmpty());
    }

    // Files and folders whose names are not UTF-8: each is a row of its own found
    // again by its name, and the name the row gives back is the file's, so that the
    // expunger does not take such a file for gone.
    void namesThatAreNotUtf8()
    {
        // The two bytes are not valid UTF-8. The literal is split because a hex escape takes in
        // every hex digit that follows, and the "e" would become part of it.
        const QString folder = QFile::decodeName(QFile::encodeName(mDir) + "/Gr\xFC\xDF" "e");
        QList<FileItem> items;
        QStringList written;
        // Gone whatever happens: the toolkit's own removal of the test's folders
        // passes such names over.
        const auto removed = qScopeGuard([&] {
            // The names go to the system as encoded bytes. The files come first, since rmdir()
            // removes only an empty folder.
            for (const QString &path : qAsConst(written))
                ::unlink(QFile::encodeName(path).constData());
            ::rmdir(QFile::encodeName(folder).constData());
        });
        // The first two names are invalid UTF-8 and the third is the valid encoding of U+FFFD, the
        // replacement character. A lossy conversion would turn all three into the same text and so
        // into one row.
        for (const QByteArray &name : {QByteArray("a\xFF.jpg"), QByteArray("a\xFE.jpg"), QByteArray("a\xEF\xBF\xBD.jpg")}) {
            const QString path = TF::writePicture(folder + "/" + QFile::decodeName(name), QSize(16, 12));
            QVERIFY(!path.isEmpty());
            written << path;
            FileItem item(path);
            bool valid = false;
            QVERIFY(mDb->updateThumbnail(item, valid));
            // The list grows after this line, so the files get flags 1, 2 and 3. Rows that were
            // mixed up would show as a wrong flag below.
            QVERIFY(mDb->setFlag(path, 1 + int(items.size()), false));
            items << item;
        }
        for (int i = 0; i < items.size(); ++i) {
            const FileItem &item = items.at(i);
            QCOMPARE(mDb->flag(item.filePath), 1 + i);
            QString path;
            QVERIFY(mDb->filePathFromId(item.imageId, path));
            // Compared as encoded bytes, because those are what the file system looks for.
            QCOMPARE(QFile::encodeName(path), QFile::encodeName(item.filePath));
            // Read again, the row is current.
            FileItem again(item.filePath);
            QVERIFY(mDb->selectDB(again));
            QCOMPARE(again.imageId, item.imageId);
            QVERIFY(!again.needsUpdate);
        }
    }

    void updateStoresRowAndThumbnail_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("alpha");
        // The first bytes expected in the thumbnail file: an opaque picture is stored as JPEG, one
        // with transparency as PNG.
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("jpeg") << "jpg" << false << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("png with alpha") << "png" << true << QByteArray("\x89PNG");
    }

    void updateStoresRowAndThumbnail()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, alpha);
        QFETCH(QByteArray, magic);
        const QString path = TF::writePicture(newPath(suffix), QSize(640, 480), Qt::darkRed, alpha);
        FileItem item(path);
        bool valid = false;
        QVERIFY(mDb->updateThumbnail(item, valid));
        QVERIFY(valid);
        // The mark stays set after the work is done and tells the caller that the row was renewed
        // in this call; the second call below leaves it unset.
        QVERIFY(item.needsUpdate);
        QVERIFY(item.imageId >= 0);
        QCOMPARE(QSize(item.width, item.height), QSize(640, 480));
        QCOMPARE(item.thumbnailFlag, 0);

        const QString thumbnail = mDb->thumbnailFilePath(item.imageId);
        QVERIFY(LvTest::readFile(thumbnail).startsWith(magic));
        const QVariantList stored = row(path);
        QCOMPARE(stored.value(Id).toLongLong(), item.imageId);
        // The row records size and time of the thumbnail file as they are on disk. A later
        // difference in either makes the row stale, see staleness().
        QCOMPARE(stored.value(ThumbSize).toLongLong(), QFileInfo(thumbnail).size());
        QCOMPARE(stored.value(ThumbTime).toLongLong(), QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch());
        QCOMPARE(stored.value(Width).toInt(), 640);

        // Current now: nothing is read or written again.
        FileItem again(path);
        QVERIFY(mDb->updateThumbnail(again, valid));
        QVERIFY(!again.needsUpdate);
        QCOMPARE(again.imageId, item.imageId);
        QCOMPARE(QSize(again.width, again.height), QSize(640, 480));
        // The time on disk is still the recorded one, so the second call did not rewrite the
        // thumbnail.
        QCOMPARE(QFileInfo(thumbnail).lastModified().toMSecsSinceEpoch(), stored.value(ThumbTime).toLongLong());
    }

    void brokenFileIsCurrentWithoutThumbnail()
    {
        const QString path = newPath(QStringLiteral("jpg"));
        // These bytes are no picture, yet the update succeeds: it records flag 2, thumbnail size 0
        // and no file. The row then counts as current, so a broken file is not decoded again at
        // each scan.
        QVERIFY(LvTest::writeFile(path, QByteArray(300, 'x')));
        FileItem item(path);
        bool valid = false;
        QVERIFY(mDb->updateThumbnail(item, valid));
        QCOMPARE(item.thumbnailFlag, 2);
        QVERIFY(!QFileInfo::exists(mDb->thumbnailFilePath(item.imageId)));
        QCOMPARE(row(path).value(ThumbSize).toLongLong(), 0);
        FileItem again(path);
        QVERIFY(mDb->selectDB(again));
        QVERIFY(!again.needsUpdate);
    }

    void staleness_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stale");
        QTest::newRow("current") << "none" << false;
        QTest::newRow("thumbnail deleted") << "delete thumbnail" << true;
        QTest::newRow("thumbnail rewritten, other size") << "grow thumbnail" << true;
        QTest::newRow("thumbnail rewritten, other time") << "touch thumbnail" << true;
        QTest::newRow("file rewritten") << "grow file" << true;
        QTest::newRow("file touched") << "touch file" << true;
        QTest::newRow("marked modified") << "set modified" << true;
    }

    void staleness()
    {
        QFETCH(QString, change);
        QFETCH(bool, stale);
        const FileItem item = stored();
        const QString thumbnail = mDb->thumbnailFilePath(item.imageId);
        if (change == "delete thumbnail") {
            QVERIFY(QFile::remove(thumbnail));
        } else if (change == "grow thumbnail") {
            QFile file(thumbnail);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
        } else if (change == "touch thumbnail") {
            // Moved back, not forward: a check for "newer than recorded" would miss this, so any
            // difference has to count.
            QVERIFY(TF::shiftTime(thumbnail, -7));
        } else if (change == "grow file") {
            QFile file(item.filePath);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
        } else if (change == "touch file") {
            QVERIFY(TF::shiftTime(item.filePath, -7));
        } else if (change == "set modified") {
            QVERIFY(mDb->setModified(item.filePath));
        }
        // A new item reads the file's present size and time, and selectDB() compares them with the
        // row. A stale row is still found and keeps its id, so the thumbnail path stays the same
        // too.
        FileItem fresh(item.filePath);
        QVERIFY(mDb->selectDB(fresh));
        QCOMPARE(fresh.needsUpdate, stale);
        QCOMPARE(fresh.imageId, item.imageId);
    }

    void missingRows()
    {
        const QString path = newPath(QStringLiteral("jpg"));
        FileItem item(path);
        // The return value tells whether the query ran, not whether a row was found. A missing row
        // shows as id -1 together with needsUpdate.
        QVERIFY(mDb->selectDB(item));
        QVERIFY(item.needsUpdate);
        QCOMPARE(item.imageId, qint64(-1));
        // Marking an unknown file succeeds but adds no row.
        QVERIFY(mDb->setModified(path));
        QVERIFY(row(path).isEmpty());
        QString found = QStringLiteral("x");
        // The output is cleared when the id is unknown, so a caller has to test the path for being
        // empty and not rely on the return value.
        QVERIFY(mDb->filePathFromId(987654321, found));
        QVERIFY(found.isEmpty());

        // A flag on a file without a row: success, no row, and still a signal.
        QSignalSpy spy(mDb, &ThumbnailDatabase::flagChanged);
        QVERIFY(mDb->setFlag(path, 1, true));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QList<QString>>(), QList<QString>{path});
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        bool has = true;
        // A missing row also reads as flag 0; only the second argument tells it from a file that
        // is not flagged.
        QCOMPARE(mDb->flag(path, &has), 0);
        QVERIFY(!has);
    }

    void flagsAndDeletion()
    {
        const FileItem item = stored();
        QSignalSpy spy(mDb, &ThumbnailDatabase::flagChanged);
        // The last argument decides about the signal. With false a caller can flag many files and
        // then send one signal for all, as emitFlagChanged() does below.
        QVERIFY(mDb->setFlag(item.filePath, 2, false));
        QCOMPARE(spy.count(), 0);
        bool has = false;
        QCOMPARE(mDb->flag(item.filePath, &has), 2);
        QVERIFY(has);
        QString path;
        QVERIFY(mDb->filePathFromId(item.imageId, path));
        QCOMPARE(path, item.filePath);

        // Keeping a flagged row is not an error, so this returns true although nothing was
        // deleted.
        QVERIFY(mDb->deleteId(item.imageId, true)); // flagged: kept
        QCOMPARE(mDb->flag(item.filePath, &has), 2);
        mDb->emitFlagChanged({item.filePath, path}, 2);
        QCOMPARE(spy.count(), 1);
        QVERIFY(mDb->deleteId(item.imageId, false));
        QVERIFY(row(item.filePath).isEmpty());
    }

    void copyFlag_data()
    {
        QTest::addColumn<bool>("oldRow");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("oldFlag");
        QTest::addColumn<int>("newFlag");
        // A copy leaves the old flag at 1, a move sets it to 0, and the new file gets 1 in both
        // cases. For an old file without a row, -1 stands for "still no row" and the new file ends
        // at 0.
        QTest::newRow("copy") << true << false << 1 << 1;
        QTest::newRow("move") << true << true << 0 << 1;
        QTest::newRow("old file without row") << false << true << -1 << 0;
    }

    void copyFlag()
    {
        QFETCH(bool, oldRow);
        QFETCH(bool, moved);
        QFETCH(int, oldFlag);
        QFETCH(int, newFlag);
        QString oldPath;
        if (oldRow) {
            oldPath = stored().filePath;
            QVERIFY(mDb->setFlag(oldPath, 1, false));
        } else {
            oldPath = TF::writePicture(newPath(QStringLiteral("jpg")), QSize(8, 8));
        }
        const FileItem target = stored();
        // QFile::copy() does not overwrite, so the old target goes first. Its row stays, which
        // makes this the case of a file replaced by another.
        QVERIFY(QFile::remove(target.filePath));
        QVERIFY(QFile::copy(oldPath, target.filePath));

        QVERIFY(mDb->setModifiedWithCopyFlag(target.filePath, oldPath, moved));
        bool has = false;
        const int flagOfOld = mDb->flag(oldPath, &has);
        QCOMPARE(has ? flagOfOld : -1, oldFlag);
        QCOMPARE(mDb->flag(target.filePath), newFlag);
        const QVariantList newRow = row(target.filePath);
        // A zero thumbnail time cannot match a thumbnail on disk, which makes the row stale for
        // the next scan.
        QCOMPARE(newRow.value(ThumbTime).toLongLong(), 0);
        // The new row is read again by the next scan and keeps its flag.
        FileItem rescanned(target.filePath);
        bool valid = false;
        QVERIFY(mDb->updateThumbnail(rescanned, valid));
        QVERIFY(rescanned.needsUpdate);
        // The rescan rewrites the row, so it has to take the flag over into the item first;
        // otherwise a copied flag would last only until the next scan.
        QCOMPARE(int(rescanned.flag), newFlag);
        QCOMPARE(mDb->flag(target.filePath), newFlag);
    }

    void keywordsAreJoinedWithCommas()
    {
        const QString path = TF::writePicture(newPath(QStringLiteral("jpg")), QSize(8, 8));
        FileItem item(path);
        // The separator is not escaped. "lake, north" comes back as "lake" and " north" with its
        // space, and the empty keyword is gone, so a keyword that contains a comma does not
        // survive the round trip.
        item.keywords = QStringList{QStringLiteral("lake, north"), QString(), QStringLiteral("sky")};
        QVERIFY(mDb->insertDB(item));
        FileItem back(path);
        QVERIFY(mDb->selectDB(back));
        QCOMPARE(back.keywords, (QStringList{"lake", " north", "sky"}));

        FileItem none(TF::writePicture(newPath(QStringLiteral("jpg")), QSize(8, 8)));
        QVERIFY(mDb->insertDB(none));
        const QVariant stored = row(none.filePath).value(Keywords);
        // A file without keywords gets a non-null column value, which reads back as an empty list
        // and not as one empty keyword.
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.toString(), QString());
        FileItem noneBack(none.filePath);
        QVERIFY(mDb->selectDB(noneBack));
        QVERIFY(noneBack.keywords.isEmpty());
    }

    void videoAndAudioThumbnails()
    {
        const FileItem video = mediaRow(2);
        const FileItem audio = mediaRow(3);
        QSignalSpy spy(mDb, &ThumbnailDatabase::videoThumbnailChange);
        const QString thumbnail = mDb->thumbnailFilePath(video.imageId);

        // State 4 takes no picture: a transparent PNG of one pixel is written in its place, while
        // picture size and duration are stored as given. The row so has a real thumbnail file
        // whose size it can record.
        QVERIFY(mDb->setVideoThumbnail(video.filePath, QImage(), 1920, 1080, 5000, 4));
        QVariantList r = row(video.filePath);
        QCOMPARE(r.value(ThumbFlag).toInt(), 4);
        QCOMPARE(QSize(r.value(Width).toInt(), r.value(Height).toInt()), QSize(1920, 1080));
        QCOMPARE(r.value(Duration).toLongLong(), 5000);
        QVERIFY(LvTest::readFile(thumbnail).startsWith("\x89PNG"));
        const QImage placeholder(thumbnail);
        QCOMPARE(placeholder.size(), QSize(1, 1));
        QCOMPARE(qAlpha(placeholder.pixel(0, 0)), 0);
        QCOMPARE(r.value(ThumbSize).toLongLong(), QFileInfo(thumbnail).size());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), video.filePath);

        // A given picture is stored in its own size, 320 by 180, and not scaled to the video's
        // 1280 by 720.
        QVERIFY(mDb->setVideoThumbnail(video.filePath, TF::picture(QSize(320, 180), Qt::blue), 1280, 720, 7000, 0));
        QCOMPARE(QImage(thumbnail).size(), QSize(320, 180));
        QCOMPARE(row(video.filePath).value(ThumbFlag).toInt(), 0);

        // State 2 drops the numbers passed along: picture size, duration and thumbnail data all
        // become 0.
        QVERIFY(mDb->setVideoThumbnail(video.filePath, QImage(), 1280, 720, 7000, 2));
        r = row(video.filePath);
        QCOMPARE(r.value(ThumbFlag).toInt(), 2);
        QCOMPARE(r.value(Width).toInt() + r.value(Height).toInt() + r.value(Duration).toInt(), 0);
        QCOMPARE(r.value(ThumbSize).toLongLong() + r.value(ThumbTime).toLongLong(), 0);

        // These five calls are refused: state 0 without a picture, state 3, a row of the wrong
        // kind in both directions, and a path without a row. The signal count stays at the 3 from
        // the successful calls above.
        QVERIFY(!mDb->setVideoThumbnail(video.filePath, QImage(), 10, 10, 1, 0)); // state 0 needs a picture
        QVERIFY(!mDb->setVideoThumbnail(video.filePath, TF::picture(QSize(8, 8), Qt::red), 10, 10, 1, 3));
        QVERIFY(!mDb->setVideoThumbnail(audio.filePath, QImage(), 10, 10, 1, 4)); // not a video row
        QVERIFY(!mDb->setAudioThumbnail(video.filePath, QImage(), 1, 4));
        QVERIFY(!mDb->setVideoThumbnail(newPath(QStringLiteral("mp4")), QImage(), 10, 10, 1, 4));
        QCOMPARE(spy.count(), 3);

        // Audio has no picture size, so width and height stay 0 even with a cover image. The
        // change is announced through the same signal as for videos.
        QVERIFY(mDb->setAudioThumbnail(audio.filePath, TF::picture(QSize(200, 200), Qt::green), 90000, 0));
        r = row(audio.filePath);
        QCOMPARE(r.value(Width).toInt() + r.value(Height).toInt(), 0);
        QCOMPARE(r.value(Duration).toLongLong(), 90000);
        QCOMPARE(QImage(mDb->thumbnailFilePath(audio.imageId)).size(), QSize(200, 200));
        QCOMPARE(spy.count(), 4);
    }

    void purgeKeepsFlaggedRows()
    {
        const FileItem plain = stored();
        const FileItem flagged = stored();
        QVERIFY(mDb->setFlag(flagged.filePath, 2, false));
        // Rows without a flag are deleted. A flagged one survives with its thumbnail data reset,
        // so it keeps the user's mark and is built again at the next scan.
        QVERIFY(mDb->resetTables());
        QVERIFY(row(plain.filePath).isEmpty());
        const QVariantList kept = row(flagged.filePath);
        QCOMPARE(kept.value(Flag).toInt(), 2);
        QCOMPARE(kept.value(ThumbSize).toLongLong() + kept.value(ThumbTime).toLongLong(), 0);
        QCOMPARE(kept.value(ThumbFlag).toInt(), 0);
        FileItem again(flagged.filePath);
        QVERIFY(mDb->selectDB(again));
        QVERIFY(again.needsUpdate);
    }

    void pruneKeepsFoldersWithFlaggedFiles()
    {
        const FileItem flagged = stored();
        const FileItem plain = stored();
        const FileItem scanned = stored();
        QVERIFY(mDb->setFlag(flagged.filePath, 1, false));
        // One day more than the 60-day limit, in milliseconds. The product, 5270400000, does not
        // fit into 32 bits, hence the LL suffixes.
        const qint64 old = QDateTime::currentMSecsSinceEpoch() - 61LL * 86400000LL;
        for (const FileItem &item : {flagged, plain, scanned})
            TF::sql(QStringLiteral("UPDATE PATH3 SET MODIFY_TIME=? WHERE PATH_ID=?"), {old, item.pathId});

        // All three folders are equally old. The scanned one is stamped with the present time and
        // stays, the flagged file protects its folder, and the plain folder goes together with its
        // file row.
        QVERIFY(mDb->updatePathTime({scanned.dirPath}));
        QVERIFY(!row(flagged.filePath).isEmpty());
        QCOMPARE(mDb->flag(flagged.filePath), 1);
        QVERIFY(TF::sql(QStringLiteral("SELECT 1 FROM IMAGES3 WHERE IMAGE_ID=?"), {plain.imageId}).isEmpty());
        QVERIFY(TF::sql(QStringLiteral("SELECT 1 FROM PATH3 WHERE PATH_ID=?"), {plain.pathId}).isEmpty());
        QVERIFY(!row(scanned.filePath).isEmpty());
        const qint64 stamped =
            TF::sql(QStringLiteral("SELECT MODIFY_TIME FROM PATH3 WHERE PATH_ID=?"), {scanned.pathId})
                .value(0)
                .value(0)
                .toLongLong();
        QVERIFY(qAbs(stamped - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    void rewrittenThumbnailLeavesOpenReadersWhole()
    {
        const qint64 id = 4242;
        // saveThumbnailImage() does not create the group folder, here "4" for id 4242, so the
        // caller has to do it first.
        QDir().mkpath(mDb->thumbnailPath(id));
        qint64 size = 0;
        qint64 time = 0;
        QVERIFY(mDb->saveThumbnailImage(id, TF::picture(QSize(300, 200), Qt::yellow), &size, &time));
        const QString path = mDb->thumbnailFilePath(id);
        QCOMPARE(size, QFileInfo(path).size());
        const QByteArray first = LvTest::readFile(path);
        // Opened before the second save but read only after it. A save that wrote into the same
        // file would give this reader a cut or mixed picture; the new file has to take the place
        // of the old one instead.
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(mDb->saveThumbnailImage(id, TF::picture(QSize(40, 30), Qt::black, true), &size, &time));
        // The reader that opened the old file still gets the whole old picture.
        QCOMPARE(reader.readAll(), first);
        QCOMPARE(QImage(path).size(), QSize(40, 30));
        QVERIFY(LvTest::readFile(path).startsWith("\x89PNG"));
        QCOMPARE(size, QFileInfo(path).size());

        // Id 999999 belongs to folder 999, which does not exist. The save fails and sets both
        // outputs to 0, so the values of the previous call do not linger.
        QVERIFY(!mDb->saveThumbnailImage(999999, TF::picture(QSize(4, 4), Qt::black), &size, &time));
        QCOMPARE(size + time, 0); // the group folder is not created here
    }

    void threadsWriteWhileFlagsAreSet()
    {
        const int threads = 16;
        const int perThread = 20;
        QStringList paths;
        // All 320 files share one folder, so the threads also meet on the same PATH3 row and not
        // just on the same tables.
        for (int i = 0; i < threads * perThread; ++i)
            paths.append(TF::writePicture(QStringLiteral("%1/many/p%2.png").arg(mDir).arg(i), QSize(8, 8)));

        // Installed before the first worker starts, so that messages from any thread are caught.
        // It is held by pointer to be removed again before the results are compared.
        auto warnings = std::make_unique<LvTest::WarningCatcher>();
        std::atomic<int> failures{0};
        std::atomic<int> running{threads};
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value because the loop variable changes while the
            // worker runs. Thread 2 handles paths 40 to 59.
            workers.append(QThread::create([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    FileItem item(paths.at(t * perThread + i));
                    bool valid = false;
                    // Failures are counted and checked later in the test's thread, since a QVERIFY
                    // in here would only leave the lambda.
                    if (!mDb->updateThumbnail(item, valid) || item.imageId < 0)
                        ++failures;
                }
                --running;
            }));
            workers.last()->start();
        }
        int round = 0;
        // Flags are set from this thread for as long as a worker writes. Each round takes every
        // seventh path and starts one further on, so seven rounds reach all of them. A path may
        // not have a row yet; setFlag() then succeeds without effect.
        while (running.load() > 0) {
            for (int i = 0; i < paths.size(); i += 7)
                mDb->setFlag(paths.at((i + round) % paths.size()), 1, false);
            ++round;
        }
        for (QThread *worker : qAsConst(workers)) {
            // The counter drops shortly before a worker really ends, so each thread is still
            // waited for before it is deleted.
            QVERIFY(worker->wait(60000));
            delete worker;
        }
        // By now each file should have its row, so this pass sets the flags that came too early in
        // the loop above.
        for (const QString &path : qAsConst(paths))
            QVERIFY(mDb->setFlag(path, 1, false));
        const QStringList messages = warnings->messages();
        warnings.reset();

        QCOMPARE(failures.load(), 0);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        const QList<QVariantList> rows =
            TF::sql(QStringLiteral("SELECT COUNT(*),COUNT(DISTINCT B.FILENAME),SUM(B.FLAG) FROM PATH3 AS A JOIN "
                                   "IMAGES3 AS B ON A.PATH_ID=B.PATH_ID WHERE A.PATH=?"),
                    {mDir + QStringLiteral("/many")});
        // 16 times 20 is 320. Equal total and distinct counts rule out lost and doubled rows, and
        // a flag sum of 320 shows that no update was overwritten by a late one.
        QCOMPARE(rows.value(0).value(0).toInt(), threads * perThread);
        QCOMPARE(rows.value(0).value(1).toInt(), threads * perThread);
        QCOMPARE(rows.value(0).value(2).toInt(), threads * perThread);
    }
};

LV_TEST_CLASS(TstMediaDatabase)
#include "tst_mediadatabase.moc"
