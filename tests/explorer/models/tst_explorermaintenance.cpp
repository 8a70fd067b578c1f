// The preferences' maintenance jobs on the explorer's stores, called as the
// preferences call them: from a thread of their own.
#include "LvTest.h"

#include "DirFavManager.h"
#include "ExplorerMaintenance.h"
#include "FileItem.h"
#include "ThumbnailDatabase.h"

#include <QDir>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Runs the job on a thread of its own and waits for it with the GUI thread's
// events running, as the preferences wait: a store bound to the GUI thread answers
// there.
void onWorker(const std::function<void()> &job)
{
    std::unique_ptr<QThread> thread(QThread::create(job));
    thread->start();
    QVERIFY(LvTest::waitFor([&] { return thread->isFinished(); }, 20000));
    thread->wait();
}

QString picture(const QString &path, QRgb color)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

} // namespace

class TstExplorerMaintenance : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mHolder); }

    void registeredAndGone()
    {
        {
            ExplorerMaintenance maintenance;
            PreferencesMaintenance::setInstance(&maintenance);
            QCOMPARE(PreferencesMaintenance::instance(), &maintenance);
        }
        QVERIFY(!PreferencesMaintenance::instance());
    }

    // The purge keeps the flagged file's row (without its thumbnail) and drops the
    // other; the size follows the thumbnail folder.
    void purgeFromAWorkerThread()
    {
        ExplorerMaintenance maintenance;
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        const QString kept = picture(mDir + "/kept.png", qRgb(200, 0, 0));
        const QString dropped = picture(mDir + "/dropped.png", qRgb(0, 200, 0));
        for (const QString &path : {kept, dropped}) {
            FileItem item(path);
            bool valid = false;
            QVERIFY(db->updateThumbnail(item, valid));
        }
        QVERIFY(db->setFlag(kept, 1, false));

        qint64 before = 0;
        onWorker([&] { before = maintenance.thumbnailDirectorySize(); });
        QVERIFY(before > 0);
        QCOMPARE(before, db->thumbnailDirectorySize());

        onWorker([&] {
            maintenance.pauseExpunger();
            maintenance.resetThumbnailTables();
            maintenance.deleteThumbnailImages();
            maintenance.resumeExpunger();
        });
        qint64 after = -1;
        onWorker([&] { after = maintenance.thumbnailDirectorySize(); });
        QCOMPARE(after, qint64(0));
        bool found = false;
        QCOMPARE(db->flag(kept, &found), 1);
        QVERIFY(found);
        db->flag(dropped, &found);
        QVERIFY(!found);
    }

    void favouritesReset()
    {
        ExplorerMaintenance maintenance;
        DirFavManager *favourites = DirFavManager::instance();
        const QString folder = mDir + "/favourite";
        QVERIFY(QDir().mkpath(folder));
        const FS::PathInfo location = FS::PathInfo::fromPath(folder);
        QVERIFY(favourites->createLink(location, DirFavManager::AtLast, FS::PathInfo()));
        QVERIFY(favourites->isFavLink(location));
        onWorker([&] { maintenance.resetFavourites(); });
        // The table is gone (the list in memory lasts until the restart that follows
        // a reset): nothing more can be added.
        const QString other = mDir + "/other";
        QVERIFY(QDir().mkpath(other));
        QVERIFY(!favourites->createLink(FS::PathInfo::fromPath(other), DirFavManager::AtLast, FS::PathInfo()));
    }
};

LV_TEST_CLASS(TstExplorerMaintenance)
#include "tst_explorermaintenance.moc"
