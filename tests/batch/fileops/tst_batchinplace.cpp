// The workers that change files where they are: metadata, flags, rotation and
// duplicates.
#include "BatchFixture.h"

#include "BatchDuplicateWorker.h"
#include "BatchExifWorker.h"
#include "BatchFlagWorker.h"
#include "BatchRotateWorker.h"
#include "CameraExif.h"
#include "ExifFixture.h"
#include "FS.h"
#include "FileItem.h"
#include "IMGExif.h"
#include "IMGImage.h"
#include "KilledSave.h"
#include "MediaFixture.h"
#include "SharedFile.h"
#include "ThumbnailDatabase.h"
#include "ZoneScope.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using BatchFixture::Answer;

namespace {

const qint64 kOldTime = 1500000000;

QString plain(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

qint64 modified(const QString &path)
{
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

// Makes a folder one in which no file can be made, or a file one the user may not
// write, or undoes it: read-only for a user, immutable for the super-user (who may
// write into read-only folders and files). False when the file system refuses.
bool lockItem(const QString &path, bool lock)
{
    if (::geteuid() != 0) {
        const QFile::Permissions kept =
            QFile::ReadOwner | (QFileInfo(path).isDir() ? QFile::ExeOwner : QFile::Permissions());
        return QFile::setPermissions(path, kept | (lock ? QFile::Permissions() : QFile::WriteOwner));
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = lock ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TstBatchInPlace : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mRuns = 0;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = mDir + "/" + name;
        if (!LvTest::writeFile(path, bytes))
            return QString();
        FS::setFileTime(path, 0, kOldTime);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The texts the user is told.
        QVERIFY(LvTest::loadTexts());
    }

    void init()
    {
        // A folder of its own for every case.
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
    }

    void supportedExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QList<int>>("operations"); // those of 1 to 5 that take it
        QTest::newRow("tif") << "tif" << QList<int>{};
        QTest::newRow("tiff") << "tiff" << QList<int>{2, 3, 4, 5};
        QTest::newRow("dng") << "dng" << QList<int>{2, 3, 4, 5};
        QTest::newRow("JPG") << "JPG" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("png") << "png" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("gif") << "gif" << QList<int>{};
        QTest::newRow("none") << "" << QList<int>{};
    }
    void supportedExtensions()
    {
        QFETCH(QString, extension);
        QList<int> taken;
        for (int operation = 1; operation <= 5; ++operation)
            if (BatchExifWorker::isSupportedExtension(operation, extension))
                taken << operation;
        QTEST(taken, "operations");
    }

    // Each case: a file, the request, the answer, and whether the file's bytes stay.
    void metadata_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("GPS removed") << "gps.jpg" << QVariantMap{{"operation", 2}} << 1 << 0 << false;
        QTest::newRow("no GPS to remove") << "plain.jpg" << QVariantMap{{"operation", 2}} << 2 << 0 << true;
        QTest::newRow("rating kept") << "rated.jpg" << QVariantMap{{"operation", 5}, {"data", 3}} << 2 << 0 << true;
        QTest::newRow("rating changed") << "rated.jpg" << QVariantMap{{"operation", 5}, {"data", 5}} << 1 << 0 << false;
        QTest::newRow("no fields") << "plain.jpg" << QVariantMap{{"operation", 3}, {"data", QVariantMap()}} << 1 << 0
                                   << true;
        QTest::newRow("artist") << "plain.jpg"
                                << QVariantMap{{"operation", 3}, {"data", QVariantMap{{"artist", "Ann"}, {"nope", 1}}}}
                                << 1 << 0 << false;
        // A field the file cannot take fails the file, which keeps its old values,
        // and the answer names it: a description past the 64 KB of a JPEG's Exif
        // block, a text that holds what is left of bytes that were no text.
        QTest::newRow("description too long") << "described.jpg"
                                              << QVariantMap{{"operation", 3},
                                                             {"data", QVariantMap{{"artist", "Ann"},
                                                                                  {"imagedescription", QString(70000, 'd')}}}}
                                              << 0 << 12 << true;
        QTest::newRow("artist no text") << "described.jpg"
                                        << QVariantMap{{"operation", 3},
                                                       {"data", QVariantMap{{"artist", QString::fromUtf8("An\xEF\xBF\xBDn")},
                                                                            {"imagedescription", "new"}}}}
                                        << 0 << 12 << true;
        QTest::newRow("no capture time") << "plain.jpg" << QVariantMap{{"operation", 4}} << 0 << 8 << true;
        QTest::newRow("operation 9") << "plain.jpg" << QVariantMap{{"operation", 9}} << 0 << 1 << true;
        QTest::newRow("tif refused") << "plain.tif" << QVariantMap{{"operation", 5}, {"data", 1}} << 0 << 10 << true;
        QTest::newRow("dng erase refused") << "plain.dng" << QVariantMap{{"operation", 1}} << 0 << 10 << true;
    }
    void metadata()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, request);
        QByteArray bytes = ExifFixture::encoded("JPEG", 16, 16);
        if (file == "gps.jpg") {
            bytes = ExifFixture::withMetadata(bytes, [](Exiv2::Image &image) {
                image.exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
                image.exifData()["Exif.GPSInfo.GPSLatitude"] = Exiv2::URational(52, 1);
            });
        } else if (file == "described.jpg") {
            bytes = ExifFixture::withMetadata(
                bytes, [](Exiv2::Image &image) { image.exifData()["Exif.Image.ImageDescription"] = "old"; });
        } else if (file == "rated.jpg") {
            bytes = ExifFixture::withMetadata(
                bytes, [](Exiv2::Image &image) { image.exifData()["Exif.Image.Rating"] = uint16_t(3); });
        }
        const QString path = write(file, bytes);
        BatchExifWorker worker;
        const Answer answer = BatchFixture::run(worker, path, request);
        QTEST(answer.result, "result");
        QTEST(answer.error, "error");
        QCOMPARE(answer.dst, path);
        QFETCH(bool, unchanged);
        QCOMPARE(LvTest::readFile(path) == bytes, unchanged);
        // Written files keep their modification time.
        QCOMPARE(modified(path), kOldTime);
        // A refused extension is named as it is written, a refused field by its name.
        if (answer.error == 10)
            QVERIFY(plain(answer.line).contains("(" + QFileInfo(file).suffix() + ")"));
        if (answer.error == 12) {
            const int field = request.value("data").toMap().value("artist") == "Ann" ? IMG::Exif::TagImageDescription
                                                                                    : IMG::Exif::TagArtist;
            QVERIFY2(plain(answer.line).contains(IMG::Exif::nameOfKey(field)), qPrintable(answer.line));
            QCOMPARE(IMG::Exif(path).value(IMG::Exif::TagImageDescription).toString(), QStringLiteral("old"));
        }
        if (answer.result != 1 || unchanged)
            return;
        const IMG::Exif exif(path);
        if (file == "gps.jpg")
            QVERIFY(!exif.hasTag(IMG::Exif::TagGpsLatitude) && !exif.hasTag(IMG::Exif::TagGpsLatitudeRef));
        else if (file == "rated.jpg")
            QCOMPARE(exif.value(IMG::Exif::TagRating).toInt(), 5);
        else
            QCOMPARE(exif.value(IMG::Exif::TagArtist).toString(), QStringLiteral("Ann"));
    }

    // Capture times are wall-clock readings: the value's own fields go into both tags
    // in the Exif form, whatever zone the process runs in.
    void captureTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("local value") << QByteArray("UTC") << QDateTime(QDate(2017, 11, 20), QTime(15, 5, 9))
                                     << "2017:11:20 15:05:09";
        for (const char *zone : {"Europe/Berlin", "UTC"})
            QTest::newRow(zone) << QByteArray(zone) << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
                                << "2024:03:31 02:30:00";
    }
    void captureTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, value);
        QFETCH(QString, stored);
        const QString path = write("shot.jpg", ExifFixture::encoded("JPEG", 16, 16));
        BatchExifWorker worker;
        Answer answer;
        {
            const ZoneScope scope(zone.constData());
            answer = BatchFixture::run(worker, path, {{"operation", 4}, {"_data", value}});
        }
        QCOMPARE(answer.result, 1);
        QCOMPARE(MediaFixture::exifValue(path, "Exif.Photo.DateTimeOriginal"), stored);
        QCOMPARE(MediaFixture::exifValue(path, "Exif.Photo.DateTimeDigitized"), stored);
        const QDateTime back = IMG::Exif(path).dateTime();
        QCOMPARE(back.date(), value.date());
        QCOMPARE(back.time(), value.time());
    }

    // The new content of the next file, made (and sent to the disk) ahead of its
    // request, serves that request only for the same change of the same, unchanged
    // file; the file is then what the change in one step makes of it today. A file
    // saved or replaced meanwhile, a request for another file or another value, gets
    // the change of what is there now; a failed sync of the content made ahead fails
    // its file and leaves it as it was. No temporary is left.
    void metadataAheadOfItsRequest_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("change");
        for (const int operation : {2, 4, 5}) {
            const QByteArray name = QByteArray::number(operation) + ": ";
            for (const char *change : {"", "save", "replace", "other", "value", "sync"})
                QTest::newRow(name + (*change ? change : "as announced")) << operation << QString(change);
        }
    }
    void metadataAheadOfItsRequest()
    {
        QFETCH(int, operation);
        QFETCH(QString, change);
        auto photo = [](int rating, int size) {
            return ExifFixture::withMetadata(ExifFixture::encoded("JPEG", size, size), [rating](Exiv2::Image &image) {
                image.exifData()["Exif.Image.Rating"] = uint16_t(rating);
                image.exifData()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
                image.exifData()["Exif.GPSInfo.GPSLatitude"] = Exiv2::URational(52, 1);
            });
        };
        const QDateTime announced(QDate(2019, 4, 1), QTime(8, 30), Qt::UTC);
        const QDateTime asked = change == "value" ? announced.addDays(3) : announced;
        auto request = [&](const QDateTime &time) {
            QVariantMap parameters{{"operation", operation}, {"data", 4}};
            if (operation == 4)
                parameters.insert("_data", time);
            return parameters;
        };
        // What the change in one step makes of bytes.
        auto oneStep = [&](const QByteArray &bytes, const QDateTime &time) {
            const QString path = write("reference.jpg", bytes);
            if (operation == 2) {
                IMG::Exif::eraseGps(path, true);
            } else {
                IMG::Exif exif(path);
                if (operation == 4) {
                    const QString text = time.toString("yyyy:MM:dd HH:mm:ss");
                    exif.setValue(IMG::Exif::TagDateTimeOriginal, text);
                    exif.setValue(IMG::Exif::TagDateTimeDigitized, text);
                } else {
                    exif.setValue(IMG::Exif::TagRating, 4);
                }
                exif.writeFile(path);
            }
            const QByteArray result = LvTest::readFile(path);
            QFile::remove(path);
            return result;
        };
        const QString first = write("a.jpg", photo(1, 16));
        const QString next = write("b.jpg", photo(2, 24));
        const QString other = write("c.jpg", photo(3, 32));
        const QByteArray nextBefore = LvTest::readFile(next);
        // The syncs of the next file's new content fail in the sync case.
        const struct SyncFault
        {
            explicit SyncFault(bool fail)
            {
                FS::setSyncHandlerForTesting([fail](const QByteArray &name) { return !(fail && name.contains("/b.jpg.")); });
            }
            ~SyncFault() { FS::setSyncHandlerForTesting({}); }
        } fault(change == "sync");
        BatchExifWorker worker;
        QVariantMap firstRequest = request(announced);
        firstRequest.insert("nextSource", next);
        firstRequest.insert("nextData", announced);
        const QByteArray firstExpected = oneStep(LvTest::readFile(first), announced);
        QCOMPARE(BatchFixture::run(worker, first, firstRequest).result, 1);
        QCOMPARE(LvTest::readFile(first), firstExpected);
        QByteArray nowThere = nextBefore;
        // Saved again in place with the same size and modification time, or replaced.
        if (change == "save") {
            QThread::msleep(20); // a tick of the file system's clock
            nowThere = photo(5, 24);
            QVERIFY(LvTest::writeFile(next, nowThere));
            QVERIFY(FS::setFileTime(next, 0, kOldTime));
        }
        if (change == "replace") {
            nowThere = photo(2, 48);
            QVERIFY(FS::atomicRename(write("new.jpg", nowThere), next));
        }
        const QString target = change == "other" ? other : next;
        const QByteArray targetBefore = LvTest::readFile(target);
        const QByteArray expected = oneStep(change == "other" ? targetBefore : nowThere, asked);
        const Answer answer = BatchFixture::run(worker, target, request(asked));
        worker.finish();
        if (change == "sync") {
            QCOMPARE(answer.result, 0);
            QCOMPARE(LvTest::readFile(target), targetBefore);
        } else {
            QCOMPARE(answer.result, 1);
            QCOMPARE(LvTest::readFile(target), expected);
        }
        if (change == "other")
            QCOMPARE(LvTest::readFile(next), nextBefore);
        QCOMPARE(modified(target), kOldTime);
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    }

    void flags_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("result");
        QTest::newRow("picked again") << 1 << 1 << 2;
        QTest::newRow("picked to rejected") << 1 << 2 << 1;
        QTest::newRow("none to picked") << 0 << 1 << 1;
    }
    void flags()
    {
        QFETCH(int, stored);
        QFETCH(int, flag);
        const QString path = write("flagged.jpg", ExifFixture::encoded("JPEG", 16, 16));
        FileItem item(path);
        item.flag = stored;
        QVERIFY(ThumbnailDatabase::instance()->insertDB(item));
        const QByteArray bytes = LvTest::readFile(path);
        BatchFlagWorker worker;
        QVERIFY(!worker.shouldUpdateThumbnail());
        const Answer answer = BatchFixture::run(worker, path, {{"flag", flag}});
        QTEST(answer.result, "result");
        QCOMPARE(ThumbnailDatabase::instance()->flag(path), flag);
        QCOMPARE(LvTest::readFile(path), bytes);
        QCOMPARE(modified(path), kOldTime);
    }

    void flagOfUnknownFileFails()
    {
        const QString path = write("unknown.jpg", ExifFixture::encoded("JPEG", 16, 16));
        BatchFlagWorker worker;
        const Answer answer = BatchFixture::run(worker, path, {{"flag", 1}});
        QCOMPARE(answer.result, 0);
        QCOMPARE(answer.error, 8);
    }

    void rotationRefusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown"); // in the log line
        QTest::newRow("name in another case") << "a.jpg" << "Rotate90" << 1 << "";
        QTest::newRow("video") << "clip.mp4" << "rotate90" << 10 << "(MP4)";
        QTest::newRow("16-bit PNG") << "deep.png" << "rotate180" << 10 << "(PNG)";
    }
    void rotationRefusals()
    {
        QFETCH(QString, file);
        QFETCH(QString, operation);
        QByteArray bytes = QByteArray(256, 'v');
        if (file.endsWith(".jpg")) {
            bytes = ImageFixture::encode(BatchFixture::gradient(32, 16));
        } else if (file.endsWith(".png")) {
            QImage deep(8, 6, QImage::Format_RGBA64);
            deep.fill(QColor::fromRgba64(qRgba64(1000, 40000, 65535, 65535)));
            bytes = ImageFixture::encoded(deep, "PNG");
            QCOMPARE(int(uchar(bytes.at(24))), 16);
        }
        const QString path = write(file, bytes);
        BatchRotateWorker worker;
        const Answer answer = BatchFixture::run(worker, path, {{"operation", operation}});
        QCOMPARE(answer.result, 0);
        QTEST(answer.error, "error");
        QFETCH(QString, shown);
        QVERIFY(plain(answer.line).contains(shown));
        QCOMPARE(LvTest::readFile(path), bytes);
        // No temporary file stays behind.
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden), QStringList{file});
    }

    // A photo the user may not write is left as it is by every command that changes
    // photos in place, and the answer says why; the screen is told which file, to
    // offer saving elsewhere.
    void writesRefusedSayWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("rotate") << "rotate";
        QTest::newRow("metadata fields") << "fields";
        QTest::newRow("rating") << "rating";
    }
    void writesRefusedSayWhy()
    {
        QFETCH(QString, command);
        const QByteArray before = ImageFixture::encode(BatchFixture::gradient(64, 48));
        const QString path = write("kept.jpg", before);
        QVERIFY(lockItem(path, true));
        std::unique_ptr<BatchWorker> worker;
        QVariantMap parameters;
        if (command == "rotate") {
            worker = std::make_unique<BatchRotateWorker>();
            parameters = {{"operation", "rotate90"}};
        } else {
            worker = std::make_unique<BatchExifWorker>();
            parameters = command == "fields" ? QVariantMap{{"operation", 3}, {"data", QVariantMap{{"artist", "Ann"}}}}
                                             : QVariantMap{{"operation", 5}, {"data", 4}};
        }
        QSignalSpy told(worker.get(), &BatchWorker::writeFailed);
        const Answer answer = BatchFixture::run(*worker, path, parameters);
        QVERIFY(lockItem(path, false));
        QCOMPARE(answer.result, 0);
        QCOMPARE(answer.error, int(BatchWorker::Write));
        QVERIFY2(plain(answer.line).contains(QObject::tr("error/readonlyfile"), Qt::CaseInsensitive),
                 qPrintable(plain(answer.line)));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(1).toString(), path);
        QVERIFY(told.first().at(2).toString().contains("kept.jpg"));
        QCOMPARE(LvTest::readFile(path), before);
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.jpg"});
    }

    void rotationTurnsLosslessly()
    {
        const QString path = write("turn.jpg", ImageFixture::encode(BatchFixture::gradient(640, 480)));
        const QImage original = IMG::Image(path).qImage();
        BatchRotateWorker worker;
        Answer answer = BatchFixture::run(worker, path, {{"operation", "rotate90"}});
        QCOMPARE(answer.result, 1);
        QCOMPARE(answer.dst, path);
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(480, 640));
        QCOMPARE(modified(path), kOldTime);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(BatchFixture::run(worker, path, {{"operation", "rotate90"}}).result, 1);
        QCOMPARE(IMG::Image(path).qImage(), original);
    }

    // A camera's photo whose block groups are partial on both sides (1001 x 667,
    // 4:2:0) takes every quarter turn in its orientation. Where the tag is there, the
    // file differs from the source in that value's two bytes alone, and four turns
    // or one each way give the source back byte for byte. Where the block has no tag,
    // or the file no block, the tag is added with every other tag, the maker note (as
    // its offsets read), the thumbnail and the picture data kept. Both byte orders.
    void turnsByTheTagChangeTheTagAlone_data()
    {
        QTest::addColumn<bool>("bigEndian");
        // "tag" (orientation 1), "tag, xmp" (in an XMP packet too), "no tag", "no block"
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("turns");
        QTest::addColumn<int>("shown"); // the orientation the photo has afterwards
        const QString right = "rotate90";
        const QString left = "rotate270";
        for (const bool bigEndian : {true, false}) {
            const QString order = bigEndian ? ", big-endian" : ", little-endian";
            QTest::newRow(qPrintable("one turn right" + order)) << bigEndian << "tag" << QStringList{right} << 6;
            QTest::newRow(qPrintable("one turn left" + order)) << bigEndian << "tag" << QStringList{left} << 8;
            QTest::newRow(qPrintable("two turns right" + order))
                << bigEndian << "tag" << QStringList{right, right} << 3;
            QTest::newRow(qPrintable("four turns right" + order))
                << bigEndian << "tag" << QStringList{right, right, right, right} << 1;
            QTest::newRow(qPrintable("right then left" + order))
                << bigEndian << "tag" << QStringList{right, left} << 1;
            QTest::newRow(qPrintable("tag missing" + order)) << bigEndian << "no tag" << QStringList{right} << 6;
        }
        QTest::newRow("one turn right, XMP besides") << true << "tag, xmp" << QStringList{right} << 6;
        QTest::newRow("four turns right, XMP besides")
            << false << "tag, xmp" << QStringList{right, right, right, right} << 1;
        QTest::newRow("no Exif block") << true << "no block" << QStringList{right} << 6;
    }
    void turnsByTheTagChangeTheTagAlone()
    {
        QFETCH(bool, bigEndian);
        QFETCH(QString, source);
        QFETCH(QStringList, turns);
        QFETCH(int, shown);
        const QImage picture = ImageFixture::photo(1001, 667);
        const bool tagged = source.startsWith("tag");
        const QByteArray before =
            source == "no block"
                ? ImageFixture::encode(picture)
                : CameraExif::jpeg(picture, bigEndian, tagged ? 1 : 0,
                                   source == "tag, xmp" ? CameraExif::xmpPacket(1) : QByteArray());
        const QString path = write("camera.jpg", before);
        BatchRotateWorker worker;
        for (const QString &turn : turns)
            QCOMPARE(BatchFixture::run(worker, path, {{"operation", turn}}).result, 1);
        const QByteArray after = LvTest::readFile(path);
        QCOMPARE(CameraExif::orientationOf(after), shown);
        QCOMPARE(modified(path), kOldTime);

        if (tagged) {
            const QList<int> differing = CameraExif::differences(before, after);
            if (shown == 1) {
                QVERIFY2(differing.isEmpty(), qPrintable(QString("byte %1 differs").arg(differing.value(0))));
                return;
            }
            // The value's two bytes, and the XMP digit where there is one.
            const int valueAt = CameraExif::orientationValueAt(before);
            QVERIFY(valueAt > 0);
            QList<int> allowed{valueAt, valueAt + 1};
            if (source == "tag, xmp") {
                const int digitAt = CameraExif::xmpOrientationAt(before);
                QVERIFY(digitAt > 0);
                QCOMPARE(after.at(digitAt), char('0' + shown));
                allowed << digitAt;
            }
            QCOMPARE(after.size(), before.size());
            for (const int at : differing)
                QVERIFY2(allowed.contains(at), qPrintable(QString("byte %1 differs").arg(at)));
            return;
        }
        QVERIFY(ImageFixture::pictureData(after) == ImageFixture::pictureData(before));
        if (source == "no block") {
            QVERIFY(CameraExif::withoutExifSegment(after) == before);
            return;
        }
        const QMap<QString, QByteArray> tagsBefore = CameraExif::tags(before);
        QVERIFY(tagsBefore.contains("Thumbnail") && tagsBefore.contains("MakerNote.0001"));
        QCOMPARE(tagsBefore.value("MakerNote.0001").mid(6), CameraExif::kSerial);
        QCOMPARE(CameraExif::tags(after), tagsBefore);
        // The metadata tool reads every tag as it read them before (the maker note's
        // own among them), the orientation besides, and warns of nothing new.
        const QString copy = write("camera-before.jpg", before);
        const QVariantMap toldBefore = CameraExif::exiftoolTags(copy);
        const QVariantMap toldAfter = CameraExif::exiftoolTags(path);
        QVERIFY2(!toldBefore.isEmpty(), "exiftool (libimage-exiftool-perl) is missing or read nothing");
        QVERIFY(!toldBefore.contains("IFD0:Orientation"));
        QCOMPARE(toldBefore.value("MakerUnknown:Unknown_0x0001").toString(), QString("LV-SERIAL-004217"));
        QCOMPARE(toldAfter.value("IFD0:Orientation").toInt(), shown);
        QVariantMap rest = toldAfter;
        rest.remove("IFD0:Orientation");
        QCOMPARE(rest, toldBefore);
    }

    // Twenty times the program is killed during a Rotate Right of a 24-megapixel
    // photo, at another moment of the turn or with the turned photo complete beside
    // it, before it goes to the disk: the photo is whole every time, as it was or
    // turned, and what the kills leave beside it are only temporaries of the kind the
    // next save of the photo sweeps, which the next turn does once they are old.
    void killedTurnsLeaveOnlySweptTemporaries()
    {
        const QString path = write("camera.jpg", ImageFixture::encode(ImageFixture::photo(6000, 4000)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_KILLED_TURN", path);
        const QList<QSize> shapes{QSize(6000, 4000), QSize(4000, 6000)};
        for (int i = 0; i < 20; ++i) {
            // Every other kill comes at the sync (-1), the others spread over the
            // quarter of a second a turn takes.
            const bool atSync = i % 2 == 1;
            env.insert("LV_KILLED_TURN_MS", QString::number(atSync ? -1 : i * 15));
            QByteArray output;
            QVERIFY2(LvTest::killChildAt("batchinplace", "turnChild", env, atSync ? "syncing" : "killed here", &output),
                     output.constData());
            const IMG::Image photo(path);
            QVERIFY2(shapes.contains(photo.qImage().size()) && !photo.isDamaged(), qPrintable(QString::number(i)));
        }
        const QStringList left = LvTest::filesBeside(path, 120);
        QVERIFY2(left.size() >= 10, qPrintable(left.join(' ')));
        for (const QString &name : left)
            QVERIFY2(LvTest::isSweptTemporary("camera.jpg", name), qPrintable(name));
        BatchRotateWorker worker;
        QCOMPARE(BatchFixture::run(worker, path, {{"operation", "rotate90"}}).result, 1);
        QCOMPARE(LvTest::filesBeside(path), QStringList());
    }
    // Runs only in the child processes of killedTurnsLeaveOnlySweptTemporaries: turns
    // the photo and says where it is to be killed: once the time given has passed, or
    // (for -1) with the turned photo complete beside it, where it then waits.
    void turnChild()
    {
        const QString path = qEnvironmentVariable("LV_KILLED_TURN");
        if (path.isEmpty())
            return;
        const int delayMs = qEnvironmentVariableIntValue("LV_KILLED_TURN_MS");
        if (delayMs < 0)
            LvTest::stopBeforeSyncOf(path);
        std::thread mark([delayMs] {
            if (delayMs < 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            std::printf("killed here\n");
            std::fflush(stdout);
        });
        BatchRotateWorker worker;
        BatchFixture::run(worker, path, {{"operation", "rotate90"}});
        mark.join();
        for (;;)
            QThread::sleep(60);
    }

    // A photo shared with another user through its access list, with an attribute
    // of the desktop's and a group of its own, keeps all three when the viewer's
    // commands turn it or edit its metadata in place.
    void inPlaceChangesKeepTheSharing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("rotate") << "rotate";
        QTest::newRow("metadata") << "metadata";
    }
    void inPlaceChangesKeepTheSharing()
    {
        QFETCH(QString, command);
        const QByteArray before = ImageFixture::encode(BatchFixture::gradient(64, 48));
        const QString path = write("shared.jpg", before);
        LvTest::SharedFile shared;
        LVTEST_SHARE_FILE(path, &shared);
        Answer answer;
        if (command == "rotate") {
            BatchRotateWorker worker;
            answer = BatchFixture::run(worker, path, {{"operation", "rotate90"}});
        } else {
            BatchExifWorker worker;
            answer = BatchFixture::run(worker, path, {{"operation", 3}, {"data", QVariantMap{{"artist", "Ann"}}}});
        }
        QCOMPARE(answer.result, 1);
        QVERIFY(LvTest::readFile(path) != before);
        const QString lost = LvTest::lostOf(path, shared);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(LvTest::fileMode(path), 0640);
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("twice") << "a.jpg" << QStringList{"a (1).jpg", "a (2).jpg"};
        QTest::newRow("numbered already") << "a (7).jpg" << QStringList{"a (8).jpg"};
    }
    void duplicates()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, copies);
        const QString path = write(file, ImageFixture::encode(BatchFixture::gradient(16, 16)));
        BatchDuplicateWorker worker;
        for (const QString &copy : copies) {
            const Answer answer = BatchFixture::run(worker, path, {});
            QCOMPARE(answer.result, 1);
            QCOMPARE(answer.dst, mDir + "/" + copy);
            QCOMPARE(LvTest::readFile(answer.dst), LvTest::readFile(path));
            QCOMPARE(plain(answer.line), file + " -> " + copy);
        }
    }

    // The copy made (and sent to the disk) ahead of its request serves it only while
    // it is still a copy of that file: a file saved again meanwhile, or a request for
    // another file, gets a copy of what is there now, and the copy made ahead goes.
    void duplicateAheadOfItsRequest_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as announced") << "";
        QTest::newRow("next file saved again") << "save";
        QTest::newRow("next file replaced") << "replace";
        QTest::newRow("another file asked for") << "other";
    }
    void duplicateAheadOfItsRequest()
    {
        QFETCH(QString, change);
        const QString first = write("a.jpg", QByteArray(30000, 'a'));
        const QString next = write("b.jpg", QByteArray(40000, 'b'));
        const QString other = write("c.jpg", QByteArray(50000, 'c'));
        BatchDuplicateWorker worker;
        QCOMPARE(BatchFixture::run(worker, first, {{"nextSource", next}}).result, 1);
        if (change == "save")
            QVERIFY(LvTest::writeFile(next, QByteArray(40001, 'B')));
        if (change == "replace") {
            QVERIFY(LvTest::writeFile(mDir + "/new.jpg", QByteArray(40000, 'N')));
            QVERIFY(QFile::rename(mDir + "/new.jpg", next) || (QFile::remove(next) && QFile::rename(mDir + "/new.jpg", next)));
        }
        const QString asked = change == "other" ? other : next;
        const Answer answer = BatchFixture::run(worker, asked, {});
        QCOMPARE(answer.result, 1);
        QCOMPARE(LvTest::readFile(answer.dst), LvTest::readFile(asked));
        QStringList expected{"a (1).jpg", "a.jpg", "b.jpg", "c.jpg", QFileInfo(asked).completeBaseName() + " (1).jpg"};
        expected.sort();
        QCOMPARE(QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Runs of duplicates through the progress dialog, as the viewer starts them:
    // every copy is whole when it goes to the disk and takes its name only after its
    // sync; a failure answers that file alone (the others are copied) and no run
    // leaves a temporary file behind.
    void duplicateRuns_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("failing"); // the files that fail, by index
        QTest::newRow("clean") << "" << QList<int>{};
        QTest::newRow("third sync fails") << "sync" << QList<int>{2};
        QTest::newRow("full disk") << "full" << QList<int>{0, 1, 2, 3};
        QTest::newRow("read-only folder") << "readonly" << QList<int>{0, 1, 2, 3};
    }
    void duplicateRuns()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, failing);
        QStringList files;
        QList<QByteArray> contents;
        for (int i = 0; i < 4; ++i) {
            contents << QByteArray(60000 + 1000 * i, char('a' + i));
            files << write(QStringLiteral("p%1.jpg").arg(i), contents.last());
        }
        // What the syncs saw, recorded on the worker's thread.
        struct
        {
            QMutex mutex;
            int count = 0;
            QList<QByteArray> contents; // of the file being synced
            QStringList namedBefore;    // the copies that had their names at that moment
        } syncs;
        FS::setSyncHandlerForTesting([&](const QByteArray &name) {
            QMutexLocker lock(&syncs.mutex);
            syncs.contents << LvTest::readFile(QFile::decodeName(name));
            syncs.namedBefore << QDir(mDir).entryList({"* (1).jpg"}, QDir::Files, QDir::Name).join(',');
            return !(fault == "sync" && syncs.count++ == 2);
        });
        std::unique_ptr<LvTest::FileSizeLimit> limit;
        if (fault == "full")
            limit = std::make_unique<LvTest::FileSizeLimit>(20000);
        if (fault == "readonly" && !lockItem(mDir, true))
            QSKIP("the file system cannot lock a folder");

        QPointer<BatchProcessor> dialog = new BatchProcessor;
        dialog->setTiming(BatchFixture::quickTiming());
        dialog->setData(new BatchDuplicateWorker, files, {}, {}, SaveLocationConfig(), SaveNameConfig(),
                        SaveOptionConfig());
        QSignalSpy progress(LvTest::child<QProgressBar>(dialog, "progressBar"), &QProgressBar::valueChanged);
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        QSignalSpy failed(dialog.data(), &BatchProcessor::error);
        dialog->start();
        const bool ended = LvTest::waitFor([&] { return dialog && dialog->state() == 3; });
        const QStringList left = QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        delete dialog;
        limit.reset();
        FS::setSyncHandlerForTesting({});
        if (fault == "readonly")
            QVERIFY(lockItem(mDir, false));
        QVERIFY(ended);

        QStringList expected;
        QStringList failedFiles;
        for (int i = 0; i < files.size(); ++i) {
            expected << QFileInfo(files.at(i)).fileName();
            if (failing.contains(i))
                failedFiles << files.at(i);
            else
                expected << QStringLiteral("p%1 (1).jpg").arg(i);
        }
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(succeeded.size() + failed.size(), files.size());
        for (const QList<QVariant> &args : failed)
            QVERIFY(failedFiles.removeOne(args.at(0).toString()));
        QVERIFY(failedFiles.isEmpty());
        for (const QList<QVariant> &args : succeeded) {
            const int i = files.indexOf(args.at(0).toString());
            QCOMPARE(args.at(1).toString(), mDir + QStringLiteral("/p%1 (1).jpg").arg(i));
            QCOMPARE(LvTest::readFile(args.at(1).toString()), contents.at(i));
        }
        QCOMPARE(progress.size(), files.size());
        QCOMPARE(progress.last().at(0).toInt(), 100);
        // In the order of the files, each whole at its sync, and the copies of the
        // earlier files (those that got one) named by then, its own not yet.
        if (fault == "full" || fault == "readonly") {
            QCOMPARE(syncs.contents.size(), 0);
            return;
        }
        QCOMPARE(syncs.contents, contents);
        QStringList named;
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(syncs.namedBefore.at(i), named.join(','));
            if (!failing.contains(i))
                named << QStringLiteral("p%1 (1).jpg").arg(i);
        }
    }

    // A stopped run: the copies made so far are whole, and the copy of the next
    // file, made while the last one went to the disk, is gone once the run ends.
    void aStoppedRunOfDuplicatesLeavesNoTemporary()
    {
        QStringList files;
        for (int i = 0; i < 12; ++i)
            files << write(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QByteArray(50000, char('a' + i)));
        // Slow syncs, so that the stop comes in the middle of the run.
        FS::setSyncHandlerForTesting([](const QByteArray &) {
            QThread::msleep(30);
            return true;
        });
        QPointer<BatchProcessor> dialog = new BatchProcessor;
        dialog->setTiming(BatchFixture::quickTiming());
        dialog->setData(new BatchDuplicateWorker, files, {}, {}, SaveLocationConfig(), SaveNameConfig(),
                        SaveOptionConfig());
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        dialog->start();
        const bool first = succeeded.wait();
        if (first)
            LvTest::child<QPushButton>(dialog, "stopButton")->click();
        const bool ended = LvTest::waitFor([&] { return dialog && dialog->state() == 3; });
        const QStringList left = QDir(mDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        delete dialog;
        FS::setSyncHandlerForTesting({});
        QVERIFY(first);
        QVERIFY(ended);
        QVERIFY(succeeded.size() < files.size());
        QStringList expected;
        for (int i = 0; i < files.size(); ++i) {
            expected << QFileInfo(files.at(i)).fileName();
            if (i < succeeded.size())
                expected << QStringLiteral("p%1 (1).jpg").arg(i, 2, 10, QLatin1Char('0'));
        }
        expected.sort();
        QCOMPARE(left, expected);
        for (const QList<QVariant> &args : succeeded)
            QCOMPARE(LvTest::readFile(args.at(1).toString()), LvTest::readFile(args.at(0).toString()));
    }
};

LV_TEST_CLASS(TstBatchInPlace)
#include "tst_batchinplace.moc"
