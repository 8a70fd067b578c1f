// The file item record: names and format class from a path, metadata taken over
// from IMG::Exif, capture and modification times, copies and the Qt meta types.
#include "LvTest.h"

#include "FileItem.h"
#include "IMGExif.h"
#include "MetaBuilder.h"

#include <QSequentialIterable>
#include <QThread>

#include <ctime>

namespace MB = MetaBuilder;

namespace {

// Every field away from its start value, each to a value of its own.
FileItem filledItem()
{
    // The path sets folder, names, suffix and format type; the assignments below then overwrite
    // whatever the constructor may have read from disk, so the item is the same on any machine.
    FileItem item(QStringLiteral("/photos/2019/beach.JPG"));
    item.imageId = 41;
    item.pathId = 7;
    item.fileType = 1;
    item.width = 6000;
    item.height = 4000;
    item.hasGps = 1;
    item.latitude = 12.5f;
    item.longitude = -3.25f;
    item.hasExif = 1;
    // As UTC this number reads 2019-07-04 18:30:12; takenDateTime() shows those same digits as
    // local time.
    item.takenTime = 1562265012000;
    item.rating = 4;
    item.imageCount = 3;
    item.duration = 9000;
    item.make = QStringLiteral("Maker");
    item.model = QStringLiteral("Model X");
    item.keywords = QStringList{"sea", "sand"};
    item.flag = 2;
    item.fileSize = 123456;
    item.modifyTime = 1562265999000;
    item.thumbnailSize = 2048;
    item.thumbnailTime = 1562266000000;
    item.thumbnailFlag = 3;
    item.row = 5;
    item.previousRow = 9;
    item.selected = true;
    item.refreshCache = true;
    item.needsUpdate = true;
    return item;
}

// QCOMPARE returns from this helper only, so after a mismatch the calling test records the failure
// but runs on. A field added to FileItem has to be added here and in filledItem(), or a copy that
// loses it goes unnoticed.
void compareItems(const FileItem &a, const FileItem &b)
{
    QCOMPARE(a.imageId, b.imageId);
    QCOMPARE(a.pathId, b.pathId);
    QCOMPARE(a.dirPath, b.dirPath);
    QCOMPARE(a.fileName, b.fileName);
    QCOMPARE(a.filePath, b.filePath);
    QCOMPARE(a.baseName, b.baseName);
    QCOMPARE(a.suffix, b.suffix);
    QCOMPARE(a.formatType, b.formatType);
    QCOMPARE(a.fileType, b.fileType);
    QCOMPARE(a.width, b.width);
    QCOMPARE(a.height, b.height);
    QCOMPARE(a.hasGps, b.hasGps);
    QCOMPARE(a.latitude, b.latitude);
    QCOMPARE(a.longitude, b.longitude);
    QCOMPARE(a.hasExif, b.hasExif);
    QCOMPARE(a.takenTime, b.takenTime);
    QCOMPARE(a.rating, b.rating);
    QCOMPARE(a.imageCount, b.imageCount);
    QCOMPARE(a.duration, b.duration);
    QCOMPARE(a.make, b.make);
    QCOMPARE(a.model, b.model);
    QCOMPARE(a.keywords, b.keywords);
    QCOMPARE(a.flag, b.flag);
    QCOMPARE(a.fileSize, b.fileSize);
    QCOMPARE(a.modifyTime, b.modifyTime);
    QCOMPARE(a.thumbnailSize, b.thumbnailSize);
    QCOMPARE(a.thumbnailTime, b.thumbnailTime);
    QCOMPARE(a.thumbnailFlag, b.thumbnailFlag);
    QCOMPARE(a.row, b.row);
    QCOMPARE(a.previousRow, b.previousRow);
    QCOMPARE(a.selected, b.selected);
    QCOMPARE(a.refreshCache, b.refreshCache);
    QCOMPARE(a.needsUpdate, b.needsUpdate);
}

// Carries entries through a queued connection, as the scan threads do.
class Sender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Both argument types travel by queued connection, so Qt must know them by name at run time;
    // travelsThroughQueuedSignals() registers them first.
    void started(const QList<FileItem> &items);
    void updated(const FileItem &item, bool valid, int progress);
};

class TstFileItem : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;

private Q_SLOTS:
    // The suffix is what follows the last dot and keeps its case, while the format type ignores
    // case but needs the whole suffix to match. "a.b.Jpg" gives base name "a.b", suffix "Jpg" and
    // type 1; "photo.jpg2" and "photo.jpe" both give 0.
    void namesAndFormatFromPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("formatType");
        QTest::newRow("jpeg") << "photo.jpeg" << "photo" << "jpeg" << 1;
        QTest::newRow("JPG capitals") << "PHOTO.JPG" << "PHOTO" << "JPG" << 1;
        QTest::newRow("two dots, mixed case") << "a.b.Jpg" << "a.b" << "Jpg" << 1;
        QTest::newRow("png") << "shot.Png" << "shot" << "Png" << 2;
        QTest::newRow("gif") << "anim.gif" << "anim" << "gif" << 3;
        QTest::newRow("tif") << "scan.tif" << "scan" << "tif" << 4;
        QTest::newRow("tiff") << "scan.TIFF" << "scan" << "TIFF" << 4;
        QTest::newRow("svg") << "logo.svg" << "logo" << "svg" << 5;
        QTest::newRow("svgz") << "scan.svgz" << "scan" << "svgz" << 5;
        QTest::newRow("project") << "edit.lvqprj" << "edit" << "lvqprj" << 6;
        QTest::newRow("no suffix") << "README" << "README" << "" << 0;
        // The only dot is the first character, so nothing is left for the base name and the rest
        // counts as the suffix.
        QTest::newRow("dot file") << ".profile" << "" << "profile" << 0;
        QTest::newRow("trailing dot") << "photo." << "photo" << "" << 0;
        QTest::newRow("suffix only starts like jpg") << "photo.jpg2" << "photo" << "jpg2" << 0;
        QTest::newRow("suffix is part of jpeg") << "photo.jpe" << "photo" << "jpe" << 0;
        QTest::newRow("other format") << "photo.webp" << "photo" << "webp" << 0;
    }
    void namesAndFormatFromPath()
    {
        QFETCH(QString, name);
        // The folder name has a dot of its own: for "README" a search for the last dot in the
        // whole path would wrongly find the suffix "dir/README".
        const QString dir = mTmp.path() + "/sub.dir";
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + "/" + name;
        QVERIFY(LvTest::writeFile(path, QByteArray(1234, 'x')));
        // A whole number of seconds, so that a file system which drops the milliseconds still
        // returns the same time.
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1500000000000);
        {
            // setFileTime() needs an open file, and ReadWrite does not truncate, so the 1234 bytes
            // stay. The block closes the file before the item reads its size and time.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }

        // Given with a redundant part, the path still comes out absolute and clean.
        const FileItem item(dir + "/../sub.dir/" + name);
        QCOMPARE(item.dirPath, dir);
        QCOMPARE(item.fileName, name);
        QCOMPARE(item.filePath, path);
        QTEST(item.baseName, "baseName");
        QTEST(item.suffix, "suffix");
        QTEST(int(item.formatType), "formatType");
        QCOMPARE(item.fileSize, qint64(1234));
        QCOMPARE(item.modifyTime, modified.toMSecsSinceEpoch());
        QCOMPARE(item.lastModifiedDateTime(), modified);
        // No capture time: the modification time stands in.
        QCOMPARE(item.takenDateTime(), item.lastModifiedDateTime());
    }

    void missingFileHasNoSizeOrTime()
    {
        // The format type comes from the name alone and is set even without a file; size and time
        // fall back to 0 instead of an error value.
        const FileItem item(mTmp.path() + "/gone.png");
        QCOMPARE(item.formatType, 2);
        QCOMPARE(item.fileSize, qint64(0));
        QCOMPARE(item.modifyTime, qint64(0));
    }

    void copiesCarryEveryField()
    {
        const FileItem original = filledItem();
        // Copy construction and assignment are separate paths through the class, so each is
        // compared field by field.
        FileItem copy(original);
        compareItems(copy, original);
        FileItem assigned;
        assigned = original;
        compareItems(assigned, original);
        // Shared until changed: a change to the copy leaves the original alone.
        copy.keywords << "dune";
        copy.make[0] = QLatin1Char('W');
        QCOMPARE(original.keywords, QStringList({"sea", "sand"}));
        QCOMPARE(original.make, QString("Maker"));
    }

    void setExifTakesOverMetadataFields()
    {
        MB::Tiff tiff;
        // Tags 0x010F and 0x0110 are make and model. In the GPS directory tags 1 and 3 hold the
        // hemisphere letters, 2 and 4 the angles as three fractions: degrees, minutes and seconds,
        // where 3180/100 stands for 31.8 seconds.
        tiff.ascii(MB::Ifd0, 0x010F, "Maker Co ")
            .ascii(MB::Ifd0, 0x0110, "Cam 7")
            .ascii(MB::GpsIfd, 1, "S")
            .rationals(MB::GpsIfd, 2, {{33, 1}, {51, 1}, {3180, 100}})
            .ascii(MB::GpsIfd, 3, "E")
            .rationals(MB::GpsIfd, 4, {{151, 1}, {12, 1}, {4000, 100}});
        // Make, model and position come from the Exif segment, rating and keywords from the XMP
        // one, so one IMG::Exif has to gather both before setExif() can pass them on.
        const QByteArray jpeg = MB::withSegments(
            MB::jpeg(16, 12), {MB::exifSegment(tiff.bytes()), MB::xmpSegment(MB::xmpPacket(4, {"sea", "sand"}))});
        IMG::Exif exif;
        exif.readMem(jpeg);
        QVERIFY(!exif.empty());

        FileItem item = filledItem();
        // The filled item already has a position; it is zeroed so that the values checked below
        // can only come from the metadata.
        item.hasGps = 0;
        item.latitude = 0;
        item.longitude = 0;
        item.setExif(exif);
        QCOMPARE(item.hasGps, 1);
        // 33 + 51/60 + 31.8/3600 is 33.8588, negative because of the "S"; 151 + 12/60 + 40/3600 is
        // 151.2111 and stays positive for "E".
        QVERIFY(qAbs(item.latitude + 33.8588f) < 1e-3f);
        QVERIFY(qAbs(item.longitude - 151.2111f) < 1e-3f);
        QCOMPARE(item.hasExif, 1);
        QCOMPARE(item.rating, 4);
        // The make was written with a trailing space. The item must hold exactly what IMG::Exif
        // returns, and only the beginning is fixed, so this test does not decide whether that
        // space is kept.
        QCOMPARE(item.make, exif.value(IMG::Exif::TagMake).toString());
        QVERIFY(item.make.startsWith("Maker Co"));
        QCOMPARE(item.model, QString("Cam 7"));
        QCOMPARE(item.keywords, QStringList({"sea", "sand"}));
        // The rest stays.
        QCOMPARE(item.takenTime, filledItem().takenTime);
        QCOMPARE(item.filePath, filledItem().filePath);
        QCOMPARE(item.fileSize, filledItem().fileSize);
        QCOMPARE(item.flag, filledItem().flag);
    }

    void setExifWithEmptyMetadataClearsOnlyItsFields()
    {
        FileItem item = filledItem();
        item.setExif(IMG::Exif());
        QCOMPARE(item.hasGps, 0);
        QCOMPARE(item.hasExif, 0);
        QCOMPARE(item.rating, 0);
        QVERIFY(item.make.isEmpty());
        QVERIFY(item.model.isEmpty());
        QVERIFY(item.keywords.isEmpty());
        const FileItem before = filledItem();
        // Without GPS data only hasGps is cleared and the old coordinates stay in place, so code
        // that uses the position has to look at hasGps first.
        QCOMPARE(item.latitude, before.latitude);
        QCOMPARE(item.longitude, before.longitude);
        QCOMPARE(item.filePath, before.filePath);
        QCOMPARE(item.dirPath, before.dirPath);
        QCOMPARE(item.fileSize, before.fileSize);
        QCOMPARE(item.imageCount, before.imageCount);
    }

    void capturedWallClockReadsBackInLocalTime()
    {
        // A zone three hours east of UTC all year, so that a wrong sign or a
        // missing shift shows.
        const QByteArray oldTz = qgetenv("TZ");
        // POSIX counts zones westward, so "XYZ-3" means three hours ahead of UTC. The C library
        // picks up the change at tzset().
        qputenv("TZ", "XYZ-3");
        tzset();
        FileItem item;
        // The camera's wall clock is stored as if it were UTC. takenDateTime() must return the
        // same digits marked as local time, 18:30:12.500, and not the shifted 21:30:12.500.
        item.takenTime = QDateTime(QDate(2019, 7, 4), QTime(18, 30, 12, 500), Qt::UTC).toMSecsSinceEpoch();
        item.modifyTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch();
        // The results are collected before the zone is restored and compared afterwards: a failing
        // QCOMPARE returns at once and would leave later tests in the changed zone.
        const QString taken = item.takenDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
        const QString modified = item.lastModifiedDateTime().toString("yyyy-MM-dd HH:mm:ss");
        const Qt::TimeSpec spec = item.takenDateTime().timeSpec();
        // A null array means that TZ was not set at all, which differs from set but empty, so it
        // is removed again instead of being set to nothing.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
        QCOMPARE(taken, QString("2019-07-04 18:30:12.500"));
        QCOMPARE(spec, Qt::LocalTime);
        // The modification time is a real instant, shown in local time.
        QCOMPARE(modified, QString("2020-01-02 06:04:05"));

        // A negative capture time counts as none, and the modification time takes its place.
        item.takenTime = -5;
        QCOMPARE(item.takenDateTime(), item.lastModifiedDateTime());
    }

    void travelsThroughQueuedSignals()
    {
        FileItem::registerMetaTypes();
        FileItem::registerMetaTypes(); // again, as every model does
        QVERIFY(QMetaType::type("FileItem") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<FileItem>") != QMetaType::UnknownType);

        const QList<FileItem> items{filledItem(), FileItem(QStringLiteral("/b/two.png"))};
        const QVariant variant = QVariant::fromValue(items);
        // Views and scripts that see only a QVariant need this conversion to walk the list without
        // knowing its element type.
        QVERIFY(variant.canConvert<QVariantList>());
        QStringList paths;
        for (const QVariant &v : variant.value<QSequentialIterable>())
            paths << v.value<FileItem>().filePath;
        QCOMPARE(paths, QStringList({"/photos/2019/beach.JPG", "/b/two.png"}));

        // From a worker thread to this one, by value.
        QThread thread;
        Sender sender;
        sender.moveToThread(&thread);
        QList<FileItem> received;
        FileItem update;
        int progress = -1;
        // This object lives in the test's thread, so both lambdas run here, out of the event
        // queue, and can write the local variables without a lock.
        QObject receiver;
        connect(&sender, &Sender::started, &receiver, [&](const QList<FileItem> &list) { received = list; },
                Qt::QueuedConnection);
        connect(&sender, &Sender::updated, &receiver,
                [&](const FileItem &item, bool, int p) {
                    update = item;
                    progress = p;
                },
                Qt::QueuedConnection);
        thread.start();
        // The sender lives in the worker thread, so this call is queued and the signals are
        // emitted over there. It may be posted before the thread's event loop runs; it then waits
        // in the queue.
        QMetaObject::invokeMethod(&sender, [&] {
            Q_EMIT sender.started(items);
            Q_EMIT sender.updated(items.first(), true, 50);
        });
        // Queued calls to one receiver arrive in the order they were emitted. Once progress is 50,
        // the list from started() has therefore arrived too.
        QVERIFY(LvTest::waitFor([&] { return progress == 50; }));
        // The thread has to end before the sender and the QThread object go out of scope.
        thread.quit();
        thread.wait();
        QCOMPARE(received.size(), 2);
        compareItems(received.first(), items.first());
        compareItems(update, items.first());

        QString text;
        // The temporary QDebug is destroyed at the end of this statement, which completes the
        // text. The stream may add a space at the end, hence trimmed() below.
        QDebug(&text).noquote() << filledItem();
        QCOMPARE(text.trimmed(), QString("41,7,/photos/2019/beach.JPG"));
    }
};

} // namespace

LV_TEST_CLASS(TstFileItem)
#include "tst_fileitem.moc"
