// The thumbnail memory cache: the scale rule, decodes on its thread announced by
// cached(), a larger picture serving a smaller box, one queued decode per id, the
// pixel bounds of both lists, removal by id, and thumbnail files it refuses (read by
// the image layer's reader of their content, never by the toolkit's).
#include "LvTest.h"

#include "HostileProject.h"
#include "ThumbnailCache.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFixture.h"

#include <QSignalSpy>

namespace TF = ThumbnailFixture;

class TstThumbnailCache : public QObject
{
    Q_OBJECT

    ThumbnailCache *mCache = nullptr;
    ThumbnailDatabase *mDb = nullptr;

    QString thumbnailFile(qint64 id, const QSize &size, const char *format = "png")
    {
        const QString path = mDb->thumbnailFilePath(id);
        QDir().mkpath(mDb->thumbnailPath(id));
        if (!TF::picture(size, Qt::darkGreen).save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Waits for the decode of id; the signal's file path.
    static QString waitCached(QSignalSpy &spy, qint64 id)
    {
        QString path;
        LvTest::waitFor([&] {
            for (const QList<QVariant> &args : qAsConst(spy)) {
                if (args.at(0).toLongLong() == id) {
                    path = args.at(1).toString();
                    return true;
                }
            }
            return false;
        });
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDb = ThumbnailDatabase::instance();
        mCache = ThumbnailCache::instance();
        QCOMPARE(ThumbnailCache::instance(), mCache);
        QCOMPARE(mCache->parent(), QCoreApplication::instance());
    }

    void init()
    {
        mCache->holdRequests(false);
        mCache->reset();
    }

    void scaleRule_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fit landscape") << QSize(400, 300) << QSize(160, 160) << false << QSize(160, 120);
        QTest::newRow("cover landscape") << QSize(400, 300) << QSize(160, 160) << true << QSize(213, 160);
        QTest::newRow("fit portrait") << QSize(300, 400) << QSize(160, 160) << false << QSize(120, 160);
        QTest::newRow("small stays, fit") << QSize(100, 80) << QSize(160, 160) << false << QSize(100, 80);
        QTest::newRow("small stays, cover") << QSize(100, 80) << QSize(160, 160) << true << QSize(100, 80);
        QTest::newRow("cover never enlarges") << QSize(1000, 10) << QSize(100, 100) << true << QSize(1000, 10);
        QTest::newRow("fit a thin strip") << QSize(1000, 10) << QSize(100, 100) << false << QSize(100, 1);
        QTest::newRow("wide box") << QSize(512, 512) << QSize(300, 100) << false << QSize(100, 100);
    }

    void scaleRule()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, box);
        QFETCH(bool, fill);
        QFETCH(QSize, expected);
        QCOMPARE(ThumbnailCache::calculateThumbnailSize(full, box, fill), expected);
    }

    void decodesOnItsThreadAndServesSmallerBoxes()
    {
        const qint64 id = 101;
        thumbnailFile(id, QSize(400, 300), "jpeg");
        QSignalSpy spy(mCache, &ThumbnailCache::cached);
        const QString file = QStringLiteral("/photos/a.jpg");
        QVERIFY(mCache->image(id, file, QSize(160, 160), false, true).isNull());
        QCOMPARE(waitCached(spy, id), file);
        const QImage cached = mCache->image(id, file, QSize(160, 160), false, false);
        QCOMPARE(cached.size(), QSize(160, 120));
        QCOMPARE(mCache->cachedPixels(), 160 * 120);

        // A smaller box is served by the larger picture, nothing is queued.
        mCache->holdRequests(true);
        QCOMPARE(mCache->image(id, file, QSize(100, 100), false, true).size(), QSize(160, 120));
        QVERIFY(mCache->pendingRequests().isEmpty());
        // A larger box drops the picture and queues a decode.
        QVERIFY(mCache->image(id, file, QSize(320, 320), false, true).isNull());
        QCOMPARE(mCache->pendingRequests(), QList<qint64>{id});
        QCOMPARE(mCache->cachedPixels(), 0);
        spy.clear();
        mCache->holdRequests(false);
        waitCached(spy, id);
        QCOMPARE(mCache->image(id, file, QSize(320, 320), false, false).size(), QSize(320, 240));

        // A cover request of the same box needs the larger picture.
        mCache->removeCache(id);
        spy.clear();
        QVERIFY(mCache->image(id, file, QSize(160, 160), true, true).isNull());
        waitCached(spy, id);
        QCOMPARE(mCache->image(id, file, QSize(160, 160), true, false).size(), QSize(213, 160));
    }

    void oneQueuedDecodePerId()
    {
        mCache->holdRequests(true);
        QVERIFY(mCache->image(-1, QString(), QSize(100, 100), false, true).isNull());
        QVERIFY(mCache->pendingRequests().isEmpty());

        mCache->image(201, "a", QSize(160, 160), false, true);
        mCache->image(202, "b", QSize(160, 160), false, true);
        QCOMPARE(mCache->pendingRequests(), (QList<qint64>{202, 201}));
        mCache->image(201, "a", QSize(80, 80), true, true);
        QCOMPARE(mCache->pendingRequests(), (QList<qint64>{201, 202}));
        QCOMPARE(mCache->pendingPixels(), 80 * 80 + 160 * 160);

        // The queued request carries the newest box: the decode answers it.
        thumbnailFile(201, QSize(400, 300));
        thumbnailFile(202, QSize(400, 300));
        QSignalSpy spy(mCache, &ThumbnailCache::cached);
        mCache->holdRequests(false);
        waitCached(spy, 202);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toLongLong(), 201); // newest first
        QCOMPARE(mCache->image(201, "a", QSize(80, 80), true, false).size(), QSize(106, 80));
        QCOMPARE(mCache->pendingPixels(), 0);
    }

    void pendingRequestsAreBoundedByPixels()
    {
        mCache->holdRequests(true);
        for (qint64 id = 1; id <= 21; ++id)
            mCache->image(id + 300, QString(), QSize(1024, 1024), false, true);
        const QList<qint64> pending = mCache->pendingRequests();
        QCOMPARE(pending.size(), 20);
        QVERIFY(!pending.contains(301)); // the oldest went
        QCOMPARE(pending.first(), 321);
        QCOMPARE(mCache->pendingPixels(), ThumbnailCache::PixelLimit);
        mCache->reset();
        QVERIFY(mCache->pendingRequests().isEmpty());
    }

    void leastRecentlyUsedPicturesGoFirst()
    {
        const QSize box(1024, 1024);
        const QImage tile(box, QImage::Format_RGB32);
        for (qint64 id = 1; id <= 20; ++id)
            mCache->insertCache(id, box, box, false, tile);
        QCOMPARE(mCache->cachedPixels(), ThumbnailCache::PixelLimit); // at the bound: all kept
        QVERIFY(!mCache->image(1, QString(), box, false, false).isNull()); // used again
        mCache->insertCache(21, box, box, false, tile);
        QVERIFY(!mCache->image(1, QString(), box, false, false).isNull());
        QVERIFY(mCache->image(2, QString(), box, false, false).isNull());
        QVERIFY(!mCache->image(21, QString(), box, false, false).isNull());
        QVERIFY(!mCache->image(3, QString(), box, false, false).isNull());

        // A picture larger than the bound on its own does not stay.
        const QSize huge(5000, 5000);
        mCache->insertCache(22, huge, huge, false, QImage(huge, QImage::Format_RGB32));
        QCOMPARE(mCache->cachedPixels(), 0);
        QVERIFY(mCache->image(22, QString(), huge, false, false).isNull());
    }

    void removeCacheDropsEveryEntryOfTheId()
    {
        mCache->insertCache(7, QSize(400, 400), QSize(100, 100), false, QImage(100, 100, QImage::Format_RGB32));
        mCache->insertCache(7, QSize(400, 400), QSize(50, 50), true, QImage(50, 50, QImage::Format_RGB32));
        mCache->insertCache(8, QSize(400, 400), QSize(50, 50), true, QImage(50, 50, QImage::Format_RGB32));
        mCache->removeCache(-1);
        QCOMPARE(mCache->cachedPixels(), 10000 + 2500 + 2500);
        mCache->removeCache(7);
        QCOMPARE(mCache->cachedPixels(), 2500);
        QVERIFY(mCache->image(7, QString(), QSize(50, 50), true, false).isNull());
        QVERIFY(!mCache->image(8, QString(), QSize(50, 50), true, false).isNull());
    }

    void refusedThumbnailFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a picture") << "garbage";
        QTest::newRow("too wide") << "wide";
        QTest::newRow("too large a file") << "large";
        QTest::newRow("a PNG whose text claims a gibibyte") << "claims";
    }

    void refusedThumbnailFiles()
    {
        QFETCH(QString, kind);
        const qint64 bad = 501;
        const qint64 good = 502;
        QFile::remove(mDb->thumbnailFilePath(bad));
        if (kind == "garbage") {
            QVERIFY(LvTest::writeFile(mDb->thumbnailFilePath(bad), QByteArray(2000, 'x')));
        } else if (kind == "wide") {
            thumbnailFile(bad, QSize(ThumbnailCache::MaxFileSide + 1, 2));
        } else if (kind == "large") {
            QByteArray png = LvTest::readFile(thumbnailFile(bad, QSize(64, 64)));
            png.append(QByteArray(ThumbnailCache::MaxFileBytes, '\0')); // trailing bytes after IEND
            QVERIFY(LvTest::writeFile(mDb->thumbnailFilePath(bad), png));
            QVERIFY(!QImage(mDb->thumbnailFilePath(bad)).isNull());
        } else if (kind == "claims") {
            QVERIFY(LvTest::writeFile(mDb->thumbnailFilePath(bad), LvTest::claimingTextPng()));
        }
        thumbnailFile(good, QSize(64, 64));
        const LvTest::PeakMemory peak;
        QSignalSpy spy(mCache, &ThumbnailCache::cached);
        mCache->holdRequests(true);
        mCache->image(good, QString(), QSize(64, 64), false, true);
        mCache->image(bad, QString(), QSize(64, 64), false, true); // newest: decoded first
        mCache->holdRequests(false);
        waitCached(spy, good);
        QCOMPARE(spy.count(), 1);
        QVERIFY(mCache->image(bad, QString(), QSize(64, 64), false, false).isNull());
        QCOMPARE(mCache->cachedPixels(), 64 * 64);
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
    }
};

LV_TEST_CLASS(TstThumbnailCache)
#include "tst_thumbnailcache.moc"
