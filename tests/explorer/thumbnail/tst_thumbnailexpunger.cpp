// The thumbnail expunger: which thumbnail files and rows a pass deletes and which
// it leaves, the 24-hour gate on a clock of the test's own, and counted pauses that
// hold a pass at its next file.
#include "LvTest.h"

#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"
#include "ThumbnailFixture.h"

#include <atomic>

namespace TF = ThumbnailFixture;

namespace {

const qint64 kHour = 3600000;
std::atomic<qint64> gNow{1700000000000LL};

} // namespace

class TstThumbnailExpunger : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    ThumbnailDatabase *mDb = nullptr;
    ThumbnailExpunger *mExpunger = nullptr;
    int mSerial = 0;

    // A file with a row and a thumbnail file; the file itself is removed unless kept.
    FileItem row(bool keepFile, int flag)
    {
        const QString path = TF::writePicture(QStringLiteral("%1/p%2.png").arg(mHolder.path()).arg(++mSerial),
                                              QSize(8, 8));
        FileItem item(path);
        item.flag = flag;
        if (!mDb->insertDB(item))
            qFatal("cannot insert");
        orphan(item.imageId);
        if (!keepFile)
            QFile::remove(path);
        return item;
    }

    QString orphan(qint64 id)
    {
        const QString path = mDb->thumbnailFilePath(id);
        LvTest::writeFile(path, "thumbnail");
        return path;
    }

    bool hasRow(qint64 id)
    {
        return !TF::sql(QStringLiteral("SELECT 1 FROM IMAGES3 WHERE IMAGE_ID=?"), {id}).isEmpty();
    }

    // A day later, one scan ends: a pass runs to its end.
    bool runPass()
    {
        gNow += 25 * kHour;
        mExpunger->pause();
        mExpunger->resume();
        return LvTest::waitFor([&] { return mExpunger->lastRunTime() == gNow.load(); }, 30000);
    }

    int countOrphans(qint64 first, int count)
    {
        int left = 0;
        for (qint64 id = first; id < first + count; ++id)
            left += QFileInfo::exists(mDb->thumbnailFilePath(id)) ? 1 : 0;
        return left;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDb = ThumbnailDatabase::instance();
        mExpunger = ThumbnailExpunger::instance();
        QCOMPARE(mExpunger->parent(), QCoreApplication::instance());
        QVERIFY(mExpunger->isRunning());
        mExpunger->setClock([] { return gNow.load(); });
        QCOMPARE(mExpunger->lastRunTime(), 0);
    }

    void passDeletesWhatIsGone()
    {
        const FileItem present = row(true, 0);
        const FileItem gone = row(false, 0);
        const FileItem goneFlagged = row(false, 1);
        const QString noRow = orphan(777777);
        const QString base = mDb->thumbnailBasePath();
        const QStringList strangers{base + "/0/abc", base + "/0/12abc", base + "/0/ 12", base + "/x1/5",
                                    base + "/0/+5"};
        for (const QString &path : strangers)
            QVERIFY(LvTest::writeFile(path, "left alone"));
        const QString outside = mHolder.path() + "/outside";
        QVERIFY(LvTest::writeFile(outside + "/9001", "not ours"));
        QVERIFY(QFile::link(outside, base + "/9"));

        QVERIFY(runPass());
        QVERIFY(QFileInfo::exists(mDb->thumbnailFilePath(present.imageId)));
        QVERIFY(hasRow(present.imageId));
        QVERIFY(!QFileInfo::exists(mDb->thumbnailFilePath(gone.imageId)));
        QVERIFY(!hasRow(gone.imageId));
        QVERIFY(!QFileInfo::exists(mDb->thumbnailFilePath(goneFlagged.imageId)));
        QVERIFY(hasRow(goneFlagged.imageId));
        QCOMPARE(mDb->flag(goneFlagged.filePath), 1);
        QVERIFY(!QFileInfo::exists(noRow));
        QVERIFY(QFileInfo(mDb->thumbnailPath(777777)).isDir()); // emptied group folder stays
        for (const QString &path : strangers)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo::exists(outside + "/9001"));
    }

    void onePassPerDay()
    {
        QVERIFY(runPass());
        const qint64 last = mExpunger->lastRunTime();
        const QString stray = orphan(888001);
        for (qint64 offset : {kHour, -23 * kHour, 23 * kHour}) {
            gNow = last + offset;
            mExpunger->pause();
            mExpunger->resume();
            QTest::qWait(150);
            QVERIFY(QFileInfo::exists(stray));
            QCOMPARE(mExpunger->lastRunTime(), last);
        }
        // A day back counts as well as a day ahead.
        gNow = last - 24 * kHour;
        mExpunger->pause();
        mExpunger->resume();
        QVERIFY(LvTest::waitFor([&] { return mExpunger->lastRunTime() == gNow.load(); }));
        QVERIFY(!QFileInfo::exists(stray));
    }

    void pausesAreCounted()
    {
        // Held at the gate: the second pause needs its own resume.
        const QString stray = orphan(888002);
        gNow += 25 * kHour;
        mExpunger->pause();
        mExpunger->pause();
        mExpunger->resume();
        QTest::qWait(150);
        QVERIFY(QFileInfo::exists(stray));
        mExpunger->resume();
        QVERIFY(LvTest::waitFor([&] { return mExpunger->lastRunTime() == gNow.load(); }));
        QVERIFY(!QFileInfo::exists(stray));

        // Held in the middle of a pass: no progress until the last resume.
        const qint64 first = 890000;
        const int count = 600;
        for (qint64 id = first; id < first + count; ++id)
            orphan(id);
        gNow += 25 * kHour;
        mExpunger->pause();
        mExpunger->resume();
        QVERIFY(LvTest::waitFor([&] { return countOrphans(first, count) < count; }));
        mExpunger->pause();
        mExpunger->pause();
        QTest::qWait(50);
        const int held = countOrphans(first, count);
        QVERIFY(held > 0);
        mExpunger->resume();
        QTest::qWait(200);
        // At most the file that was in hand when the pause came.
        QVERIFY(held - countOrphans(first, count) <= 1);
        QVERIFY(mExpunger->lastRunTime() != gNow.load());
        mExpunger->resume();
        QVERIFY(LvTest::waitFor([&] { return mExpunger->lastRunTime() == gNow.load(); }, 30000));
        QCOMPARE(countOrphans(first, count), 0);
    }

    void droppedTablesDeleteNothing()
    {
        const FileItem gone = row(false, 0);
        const QString stray = orphan(888003);
        QVERIFY(mDb->deleteTables());
        QVERIFY(runPass());
        QVERIFY(QFileInfo::exists(mDb->thumbnailFilePath(gone.imageId)));
        QVERIFY(QFileInfo::exists(stray));
    }
};

LV_TEST_CLASS(TstThumbnailExpunger)
#include "tst_thumbnailexpunger.moc"
