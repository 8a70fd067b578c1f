// The media store is readable by its owner alone: a private photo browsed once
// leaves no thumbnail, path or camera that another user of the machine can read,
// whatever the umask; a store an older version left open to others is tightened
// when the program starts (its folder and database) and by the expunger's walk
// (its thumbnails). The class runs in a process of its own, so the store it opens
// is the one its first case left behind.
#include "LvTest.h"

#include "FSPathInfo.h"
#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"
#include "ThumbnailFixture.h"
#include "ThumbnailFolder.h"

#include <atomic>
#include <memory>
#include <sys/stat.h>

namespace TF = ThumbnailFixture;

namespace {

std::atomic<qint64> gStoreClock{1700000000000LL};

} // namespace

class TstMediaStorePrivacy : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    mode_t mUmask = 0;

    // What a scan of the folder wrote for its one photo.
    FileItem browse(const QString &folder)
    {
        ThumbnailFolder scan(nullptr, 1);
        FileItem item;
        bool finished = false;
        connect(&scan, &ThumbnailFolder::folderItemUpdated, this,
                [&](const FileItem &updated, bool, int) { item = updated; });
        connect(&scan, &ThumbnailFolder::folderFinished, this, [&] { finished = true; });
        scan.loadFolder(FS::PathInfo::fromPath(folder), {});
        if (!LvTest::waitFor([&] { return finished; }, 30000))
            qFatal("the scan did not end");
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mHolder.isValid());
        // The usual umask: whatever is made without a mode of its own is readable by
        // everyone.
        mUmask = ::umask(022);
        // The store as an older version left it: folder and database open to others,
        // a write-ahead log beside the database.
        const QString data = CoStandardPaths::data();
        QVERIFY(QDir().mkpath(data));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
        TF::sql("CREATE TABLE LEFT_BEHIND(A)");
        QVERIFY(LvTest::writeFile(TF::databasePath() + "-wal", QByteArray()));
        QCOMPARE(LvTest::fileMode(TF::databasePath()), 0644);
        QCOMPARE(LvTest::fileMode(TF::databasePath() + "-wal"), 0644);
    }

    void cleanupTestCase() { ::umask(mUmask); }

    void openingTightensTheStore()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        QVERIFY(db->isValid());
        QCOMPARE(LvTest::fileMode(CoStandardPaths::data()), 0700);
        QCOMPARE(LvTest::fileMode(db->thumbnailBasePath()), 0700);
        QCOMPARE(LvTest::fileMode(TF::databasePath()), 0600);
        QCOMPARE(LvTest::fileMode(TF::databasePath() + "-wal"), 0600);
    }

    void aBrowsedPrivatePhotoStaysPrivate()
    {
        // The expunger's walk stays away meanwhile: the files are private as made.
        ThumbnailExpunger *expunger = ThumbnailExpunger::instance();
        expunger->pause();
        const std::unique_ptr<ThumbnailExpunger, void (*)(ThumbnailExpunger *)> resumed(
            expunger, [](ThumbnailExpunger *e) { e->resume(); });
        const QString folder = mHolder.path() + "/private";
        const QString photo = TF::writePicture(folder + "/holiday.jpg", QSize(64, 48));
        QVERIFY(::chmod(QFile::encodeName(photo).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        const FileItem item = browse(folder);
        QCOMPARE(item.filePath, photo);
        QVERIFY(item.imageId >= 0);
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString thumbnail = db->thumbnailFilePath(item.imageId);
        QVERIFY(QFileInfo(thumbnail).size() > 0);

        // Every part of the store that tells of the photo, and every folder on the way
        // to it: nothing for the group or others.
        const QString data = CoStandardPaths::data();
        const QMap<QString, int> expected{{data, 0700},
                                          {db->thumbnailBasePath(), 0700},
                                          {db->thumbnailPath(item.imageId), 0700},
                                          {thumbnail, 0600},
                                          {TF::databasePath(), 0600},
                                          {TF::databasePath() + "-wal", 0600},
                                          {TF::databasePath() + "-shm", 0600}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(LvTest::fileMode(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(LvTest::fileMode(it.key()), 0, 8)));
        // A thumbnail made again keeps to its owner too.
        QVERIFY(db->setModified(photo));
        QVERIFY(browse(folder).imageId == item.imageId);
        QCOMPARE(LvTest::fileMode(thumbnail), 0600);
    }

    void theExpungerTightensOlderThumbnails()
    {
        const QString folder = mHolder.path() + "/older";
        TF::writePicture(folder + "/old.jpg", QSize(32, 24));
        const FileItem item = browse(folder);
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString group = db->thumbnailPath(item.imageId);
        const QString thumbnail = db->thumbnailFilePath(item.imageId);
        // As an older version wrote them.
        QVERIFY(::chmod(QFile::encodeName(group).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(thumbnail).constData(), 0644) == 0);
        ThumbnailExpunger *expunger = ThumbnailExpunger::instance();
        expunger->setClock([] { return gStoreClock.load(); });
        gStoreClock += qint64(25) * 3600000;
        expunger->pause();
        expunger->resume();
        QVERIFY(LvTest::waitFor([&] { return expunger->lastRunTime() == gStoreClock.load(); }, 30000));
        QCOMPARE(LvTest::fileMode(group), 0700);
        QCOMPARE(LvTest::fileMode(thumbnail), 0600);
        QVERIFY(QFileInfo::exists(thumbnail));
    }
};

LV_TEST_CLASS(TstMediaStorePrivacy)
#include "tst_mediastoreprivacy.moc"
