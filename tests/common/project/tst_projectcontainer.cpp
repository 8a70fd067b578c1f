/*
 * Drives the project container from both ends: ProjectWriter collects named entries and puts them
 * into a zip file or one block of bytes, and ProjectReader takes either and hands entries back by
 * name as bytes, pictures or maps. Pictures and byte arrays inside a map travel as embedN entries
 * of their own, which the map's JSON names and the reader puts back in place. Hand-built blocks
 * and patched zip directories supply damaged or oversized input; the tests then look at the error
 * code, at what the reader still holds and at whether the target file survived.
 */
#include "LvTest.h"

#include "CoSandbox.h"
#include "FS.h"
#include "HostileProject.h"
#include "IMGLVQ.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

#include <new>

#include <unistd.h>

namespace {
// Gives neighbouring pixels different values and partial alpha, so shifted rows, swapped axes or
// lost transparency break a comparison. qRgba keeps the low eight bits of each channel, so wide
// pictures wrap instead of failing: x = 13 gives red 260, stored as 4 before premultiplying.
QImage testImage(int w, int h)
{
    // The constructor leaves the pixels uninitialised; the loops below must reach every one.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 20, y * 30, 90, 40 + x + y)));
    return image;
}

// Builds the in-memory form by hand. QDataStream writes big-endian: 12 bytes of header, then for
// each entry a length-prefixed UTF-16 name and length-prefixed bytes. The entry {"a", "1"} takes 4
// + 2 + 4 + 1 = 11 bytes, 23 with the header. The count is a parameter apart from the list, so
// that a test can make the two disagree.
QByteArray memoryForm(qint32 magic, qint32 version, qint32 count, const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << magic << version << count;
    for (const auto &e : entries)
        s << e.first << e.second;
    return bytes;
}

// Sets the uncompressed size of every entry in the central directory.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Each central directory record starts with this signature and holds the uncompressed size as
    // four little-endian bytes at offset 24. The search runs over the whole archive, so the
    // entries' own data must not contain the signature. Compressed data and local headers stay as
    // they were.
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        qToLittleEndian(size, reinterpret_cast<uchar *>(zip.data() + at + 24));
    return zip;
}
} // namespace

class TstProjectContainer : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, also after a failed check has
    // returned early, so the static sandbox settings do not leak into the next test.
    void cleanup()
    {
        CoSandbox::setEnabledForTesting(false);
        CoSandbox::setDeniedDirsForTesting({});
    }

    void zipRoundTrip_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("png") << false;
        QTest::newRow("raw blocks") << true;
    }
    void zipRoundTrip()
    {
        QFETCH(bool, raw);
        const QImage image = testImage(5, 3);
        ProjectWriter writer;
        // Chooses how pictures are encoded, both those added directly and those inside maps: raw
        // blocks when true, PNG when false.
        writer.setOptions(ProjectWriter::RawImageBlocks, raw);
        writer.add("picture", image);
        // The length is passed because the first byte is zero; read as a C string the array would
        // be empty.
        writer.add("bytes", QByteArray("\x00\x01\x02", 3));
        writer.add("state.json", QVariantMap{{"mask", image}, {"data", QByteArray("xyz")}, {"n", 3}});
        const QString path = mDir.path() + "/round.lvqprj";
        // Seeded so that the check below proves a successful save clears the error text.
        QString error = "stale";
        QVERIFY2(writer.saveSync(path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(writer.filePath(), path);

        ProjectReader reader;
        QVERIFY(reader.loadSync(path, error));
        QCOMPARE(reader.filePath(), path);
        // Keys in order: "data" is embedded first, then "mask".
        const QString maskName = raw ? "embed1.bin" : "embed1.png";
        QStringList names = reader.names();
        names.sort();
        QCOMPARE(names, (QStringList{"bytes", "embed0.bin", maskName, "picture", "state.json"}));
        QByteArray block;
        QVERIFY(reader.get("picture", block));
        // The signature at the start tells a raw block from a PNG, since the entry name "picture"
        // has no suffix to show it.
        QCOMPARE(block.startsWith("LUMIVANDRA-IMAGE"), raw);
        QVERIFY(reader.get(maskName, block));
        QCOMPARE(block.startsWith("LUMIVANDRA-IMAGE"), raw);

        QImage back;
        QVERIFY(reader.get("picture", back));
        // A decoded PNG may come back in another pixel format, and QImage compares formats as well
        // as pixels, hence the conversion first.
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
        QVariantMap map;
        QVERIFY(reader.get("state.json", map));
        QCOMPARE(map.value("n"), QVariant(3));
        QCOMPARE(map.value("data"), QVariant(QByteArray("xyz")));
        QCOMPARE(map.value("mask").value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
        QByteArray bytes;
        QVERIFY(reader.get("bytes", bytes));
        QCOMPARE(bytes, QByteArray("\x00\x01\x02", 3));
        QVERIFY(!reader.get("missing", bytes));
    }

    void memoryRoundTrip()
    {
        ProjectWriter writer;
        writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
        writer.setOptions(ProjectWriter::CopyThroughTemp, false);
        // Switching one option off leaves the others alone: the two set above remain and the mask
        // is exactly 3.
        QCOMPARE(writer.options(), qint64(3));
        const QImage image = testImage(4, 4);
        writer.add("objects", QVariantMap{{"image", image}, {"rect", QRect(1, 2, 3, 4)}});
        const QByteArray form = writer.saveToMemory();
        // The magic number's four bytes followed by version 1, both big-endian. The explicit
        // length of 8 keeps the zero bytes in the comparison.
        QVERIFY(form.startsWith(QByteArray("LVQ\0\0\0\0\x01", 8)));

        ProjectReader reader;
        reader.loadFromMemory(form);
        QByteArray json;
        QVERIFY(reader.get("objects", json));
        QVERIFY(!json.contains('\n'));
        QVariantMap map;
        QVERIFY(reader.get("objects", map));
        QCOMPARE(map.value("rect"), QVariant(QRect(1, 2, 3, 4)));
        // Compared without conversion, unlike the PNG case: a raw block returns the picture in the
        // premultiplied format it was saved in.
        QCOMPARE(map.value("image").value<QImage>(), image);
        QVERIFY(reader.get("embed0.bin", json));
        QVERIFY(json.startsWith("LUMIVANDRA-IMAGE"));
    }

    // Several pictures of one map, in nested maps and lists, each come back in its
    // own place (they are decoded side by side), also one named twice.
    void manyImagesOfOneMapComeBackInTheirPlaces()
    {
        QList<QImage> images;
        QVariantList list;
        // Width, colour and n all follow from i, so a picture landing in another one's place is
        // noticed. For i = 6 the picture is 15 x 5 and filled with qRgba(180, 75, 42, 255).
        for (int i = 0; i < 7; ++i) {
            QImage image(9 + i, 5, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgba(30 * i, 255 - 30 * i, 7 * i, 255));
            images << image;
            list << QVariantMap{{"photo", image}, {"n", i}};
        }
        ProjectWriter writer;
        writer.add("collage", QVariantMap{{"regions", list}, {"first", images.first()}});
        ProjectReader reader;
        reader.loadFromMemory(writer.saveToMemory());
        QVariantMap map;
        QVERIFY(reader.get("collage", map));
        const QVariantList back = map.value("regions").toList();
        QCOMPARE(back.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QVariantMap region = back.at(i).toMap();
            QCOMPARE(region.value("n").toInt(), i);
            QCOMPARE(region.value("photo").value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     images.at(i));
        }
        QCOMPARE(map.value("first").value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 images.first());
        // A second read decodes afresh.
        QVariantMap again;
        QVERIFY(reader.get("collage", again));
        QCOMPARE(again.value("regions").toList().at(6).toMap().value("photo").value<QImage>().size(), QSize(15, 5));
    }

    void embeddedEntriesAreNumberedAcrossMaps()
    {
        ProjectWriter writer;
        // The numbering runs on through the writer's life: this map's picture becomes embed0.png
        // and the next map's embed1.png. Starting again at 0 for each map would let the second
        // picture take the place of the first.
        writer.add("a", QVariantMap{{"i", testImage(1, 1)}});
        writer.add("b", QVariantMap{{"i", testImage(1, 1)}});
        writer.add("a", QVariantMap{{"x", 1}});
        ProjectReader reader;
        reader.loadFromMemory(writer.saveToMemory());
        QStringList names = reader.names();
        names.sort();
        // Replacing "a" keeps the entry its earlier map embedded.
        QCOMPARE(names, (QStringList{"a", "b", "embed0.png", "embed1.png"}));
        QVariantMap a;
        QVERIFY(reader.get("a", a));
        QCOMPARE(a, (QVariantMap{{"x", 1}}));
    }

    // A writer without entries still gives a valid block in memory: magic, version and a count of
    // 0, four bytes each. Saving the same writer to a file is refused, see
    // emptyContainerIsRefusedAndTheTargetKept.
    void emptyWriterInMemory()
    {
        ProjectWriter writer;
        const QByteArray form = writer.saveToMemory();
        QCOMPARE(form.size(), 12);
        ProjectReader reader;
        reader.loadFromMemory(form);
        QVERIFY(reader.names().isEmpty());
    }

    void malformedMemoryFormsEndEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The bytes "LVQ" and a zero, read as a big-endian integer.
        const qint32 magic = 0x4C565100;
        const QList<QPair<QString, QByteArray>> one{{"a", "1"}};
        QTest::newRow("wrong magic") << memoryForm(0x4C565101, 1, 1, one);
        QTest::newRow("version 2") << memoryForm(magic, 2, 1, one);
        // The count promises about two billion entries where one follows. The reader has to stop
        // at the end of the data and also give up the entry it could read.
        QTest::newRow("forged count") << memoryForm(magic, 1, 0x7fffffff, one);
        QTest::newRow("one entry short") << memoryForm(magic, 1, 2, one);
        // The whole form is 122 bytes: 12 of header, 6 for the name, 4 for the length and 100 of
        // content. Cutting at 40 leaves 18 of the 100 bytes the length announces.
        QTest::newRow("cut inside bytes") << memoryForm(magic, 1, 1, {{"a", QByteArray(100, 'x')}}).left(40);
        QTest::newRow("huge byte length") << memoryForm(magic, 1, 1, {}) + QByteArray::fromHex("00000002004100007fffffff");
        // The name claims 3 bytes, but UTF-16 text needs an even number, so the stream cannot read
        // it as a string.
        QTest::newRow("odd string length") << memoryForm(magic, 1, 1, {}) + QByteArray::fromHex("00000003004100");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("header only") << QByteArray("LVQ\0", 4);
    }
    void malformedMemoryFormsEndEmpty()
    {
        QFETCH(QByteArray, bytes);
        ProjectReader reader;
        // Filled with a good entry first: a failed load must drop what the reader held, not leave
        // the former project in place.
        reader.loadFromMemory(memoryForm(0x4C565100, 1, 1, {{"old", "entry"}}));
        QCOMPARE(reader.names(), QStringList{"old"});
        reader.loadFromMemory(bytes);
        QVERIFY(reader.names().isEmpty());
    }

    // A negative count passes with a right magic and version, and the entry behind the header is
    // not picked up.
    void negativeCountReadsNothing()
    {
        ProjectReader reader;
        reader.loadFromMemory(memoryForm(0x4C565100, 1, -5, {{"a", "1"}}));
        QVERIFY(reader.names().isEmpty());
    }

    void entriesAreMadeWhenWrittenOnTheWritingThread()
    {
        ProjectWriter writer;
        QThread *madeOn = nullptr;
        int made = 0;
        // The producer captures locals by reference and runs on another thread, so this function
        // must not go on to read them before the save has finished.
        writer.add("late.bin", [&] {
            ++made;
            madeOn = QThread::currentThread();
            return QByteArray("made late ").repeated(500);
        }, false);
        writer.add("picture", testImage(6, 4));
        // Adding under the same name replaces a pending entry, and the other way round.
        writer.add("replaced", [] { return QByteArray("never"); }, false);
        writer.add("replaced", QByteArray("bytes"));
        writer.add("later", QByteArray("bytes"));
        writer.add("later", [] { return QByteArray("producer"); }, false);
        // Adding has not run the producer; its content does not exist until the write.
        QCOMPARE(made, 0);

        const QString path = mDir.path() + "/late.lvqprj";
        // The spy has to be connected before save() starts the work, or an early result could be
        // missed.
        QSignalSpy finished(&writer, &ProjectWriter::finished);
        writer.save(path);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        // One save calls the producer once. A second call would cost the work twice and could
        // yield other bytes.
        QCOMPARE(made, 1);
        QVERIFY(madeOn && madeOn != QThread::currentThread());
        writer.deleteThread();

        ProjectReader reader;
        QString error;
        QVERIFY(reader.loadSync(path, error));
        QByteArray bytes;
        QVERIFY(reader.get("late.bin", bytes));
        QCOMPARE(bytes, QByteArray("made late ").repeated(500));
        QVERIFY(reader.get("replaced", bytes));
        QCOMPARE(bytes, QByteArray("bytes"));
        QVERIFY(reader.get("later", bytes));
        QCOMPARE(bytes, QByteArray("producer"));
        QImage back;
        QVERIFY(reader.get("picture", back));
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32_Premultiplied), testImage(6, 4));

        // PNG pictures are stored as they are; the rest is deflated.
        const QByteArray zip = LvTest::readFile(path);
        QMap<QString, int> methods;
        // Reads the central directory record by record: the compression method is two bytes at
        // offset 10, the name's length two bytes at 28, and the name itself follows the 46 fixed
        // bytes. Method 0 means stored, 8 means deflated.
        for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
            const int method = qFromLittleEndian<quint16>(zip.constData() + at + 10);
            const int nameLength = qFromLittleEndian<quint16>(zip.constData() + at + 28);
            methods.insert(QString::fromUtf8(zip.mid(at + 46, nameLength)), method);
        }
        QCOMPARE(methods.value("picture"), 0);
        QCOMPARE(methods.value("late.bin"), 8);
    }

    void anEntryThatCannotBeMadeFailsTheWrite()
    {
        const QString path = mDir.path() + "/unmade.lvqprj";
        // Plain text stands in for an earlier project; it must come through the failed save byte
        // for byte.
        QVERIFY(LvTest::writeFile(path, "the project before"));
        ProjectWriter writer;
        writer.add("x", QByteArray("1"));
        // An empty result from a producer counts as a failure, not as an entry of no bytes, and it
        // fails the whole save although "x" is fine.
        writer.add("empty", [] { return QByteArray(); }, true);
        QString error;
        QVERIFY(!writer.saveSync(path, error));
        QCOMPARE(error, QStringLiteral("(Code: #16.0.0)"));
        QCOMPARE(LvTest::readFile(path), QByteArray("the project before"));
        // Nor is a failed entry put in memory.
        ProjectWriter memory;
        // The exception must be caught inside the writer. The failure shows as a block of no
        // bytes, which differs from the 12-byte block of a writer without entries.
        memory.add("out of memory", [] () -> QByteArray { throw std::bad_alloc(); }, false);
        QVERIFY(memory.saveToMemory().isEmpty());
    }

    void errorCodes()
    {
        ProjectReader reader;
        // Gives the reader something to lose, so that the empty list after the missing file shows
        // that a failed loadSync clears it too.
        reader.loadFromMemory(memoryForm(0x4C565100, 1, 1, {{"old", "entry"}}));
        QString error;
        QVERIFY(!reader.loadSync(mDir.path() + "/missing.lvqprj", error));
        QCOMPARE(error, QStringLiteral("(Code: #1.0.9)"));
        QVERIFY(reader.names().isEmpty());

        QVERIFY(LvTest::writeFile(mDir.path() + "/notzip.lvqprj", "this is not a zip archive"));
        QVERIFY(!reader.loadSync(mDir.path() + "/notzip.lvqprj", error));
        QCOMPARE(error, QStringLiteral("(Code: #1.0.19)"));

        ProjectWriter writer;
        writer.add("x", QByteArray("1"));
        // None of the three folders exists. The save has to fail without creating any of them,
        // which the check on "/no" further down confirms.
        const QString target = mDir.path() + "/no/such/folder/p.lvqprj";
        QVERIFY(!writer.saveSync(target, error));
        // libzip cannot create its temporary file there (ZIP_ER_TMPOPEN, ENOENT), after
        // why the file layer could not write it.
        QVERIFY2(error.endsWith(QStringLiteral(" (Code: #14.2.12)")), qPrintable(error));
        // The reason can also be asked of the file layer by path, apart from the text in the
        // error.
        QCOMPARE(FS::writeFailureOf(target).reason, FS::WriteFailure::NoFolder);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(mDir.path() + "/no"));
        QVERIFY(writer.saveSync(mDir.path() + "/p.lvqprj", error)); // entries intact
    }

    void emptyContainerIsRefusedAndTheTargetKept()
    {
        const QString path = mDir.path() + "/kept.lvqprj";
        ProjectWriter first;
        first.add("x", QByteArray("1"));
        QString error;
        QVERIFY(first.saveSync(path, error));
        const QByteArray before = LvTest::readFile(path);

        // A container without entries is an error when written to a file, and the archive already
        // at the path keeps its contents.
        ProjectWriter empty;
        QVERIFY(!empty.saveSync(path, error));
        QCOMPARE(error, QStringLiteral("(Code: #14.0.18)"));
        QCOMPARE(LvTest::readFile(path), before);
    }

    void oversizedArchivesAreRefusedBeforeReading_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<quint32>("declared");
        // One byte above 1 GiB, which is 0x40000000.
        QTest::newRow("one entry over 1 GiB") << 1 << quint32(0x40000001);
        // Each entry declares 640 MiB, below the limit for one entry, but seven make 4480 MiB
        // against the 4096 MiB allowed in all. So this row can fail only on a sum, not on a single
        // size.
        QTest::newRow("total over 4 GiB") << 7 << quint32(0x28000000);
    }
    void oversizedArchivesAreRefusedBeforeReading()
    {
        QFETCH(int, entries);
        QFETCH(quint32, declared);
        ProjectWriter writer;
        for (int i = 0; i < entries; ++i)
            writer.add(QString::number(i), QByteArray("tiny"));
        const QString path = mDir.path() + "/bomb.zip";
        QString error;
        QVERIFY(writer.saveSync(path, error));
        // The archive is written properly first and then only its declared sizes are raised. Every
        // entry really holds four bytes, so a refusal has to come from the directory and not from
        // inflating.
        QVERIFY(LvTest::writeFile(path, withDeclaredSize(LvTest::readFile(path), declared)));
        ProjectReader reader;
        QVERIFY(!reader.loadSync(path, error));
        QCOMPARE(error, ProjectReader::tr("error/projecttoolarge") + QStringLiteral(" (Code: #2.0.14)"));
        QVERIFY(reader.names().isEmpty());
    }

    // What the entries expand to is bounded by the file's size too: a small file of
    // zeros that inflate a hundredfold is refused with the reason, before anything
    // is inflated; text that expands as much within the floor is read.
    void expansionIsBoundedByTheFileSize_data()
    {
        QTest::addColumn<int>("megabytes"); // zeros in the entry
        QTest::addColumn<bool>("ok");
        // Between them the rows place the allowance of a very small file: 40 MiB has to pass and
        // 100 MiB has to fail.
        QTest::newRow("within the floor") << 40 << true;
        QTest::newRow("a bomb of zeros") << 100 << false;
    }
    void expansionIsBoundedByTheFileSize()
    {
        QFETCH(int, megabytes);
        QFETCH(bool, ok);
        const QString path = mDir.path() + "/zeros.lvqprj";
        QString error;
        {
            ProjectWriter writer;
            writer.add("document", QVariantMap{{"v", 1}});
            writer.add("zeros", QByteArray(megabytes << 20, '\0'));
            QVERIFY(writer.saveSync(path, error));
        }
        // The bound is megabytes times 2 KiB, 1/512 of the content: 81920 bytes for the 40 MiB
        // row. It makes sure that the file is small enough for the floor to decide.
        QVERIFY(QFileInfo(path).size() < megabytes * 2048); // about a thousandth
        ProjectReader reader;
        QCOMPARE(reader.loadSync(path, error), ok);
        if (!ok) {
            QCOMPARE(error, ProjectReader::tr("error/projecttoolarge") + QStringLiteral(" (Code: #2.0.14)"));
            return;
        }
        QVariantMap map;
        QVERIFY(reader.get("document", map));
        QCOMPARE(map.value("v").toInt(), 1);
        QByteArray zeros;
        QVERIFY(reader.get("zeros", zeros));
        QCOMPARE(zeros.size(), megabytes << 20);
    }

    // An entry is read when it is asked for: a damaged one nobody names leaves the
    // rest of the project readable, and reads as missing itself.
    void entriesAreReadWhenAskedFor()
    {
        ProjectWriter writer;
        writer.add("a", QByteArray(5000, 'a'));
        writer.add("document", QVariantMap{{"v", 2}});
        const QString path = mDir.path() + "/damaged.zip";
        QString error;
        QVERIFY(writer.saveSync(path, error));
        // The size of "a" is declared larger than what its data gives.
        QByteArray zip = LvTest::readFile(path);
        // Only the record of "a" is changed: its name starts at offset 46, and the length of 1 at
        // offset 28 rules out longer names that begin with the same letter.
        for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
            if (zip.mid(at + 46, 1) == "a" && qFromLittleEndian<quint16>(zip.constData() + at + 28) == 1)
                qToLittleEndian(quint32(6000), reinterpret_cast<uchar *>(zip.data() + at + 24));
        QVERIFY(LvTest::writeFile(path, zip));
        ProjectReader reader;
        // Loading succeeds despite the false size, since nothing is inflated yet. The mismatch of
        // 5000 real against 6000 declared bytes comes up only in get("a").
        QVERIFY2(reader.loadSync(path, error), qPrintable(error));
        QVariantMap map;
        QVERIFY(reader.get("document", map));
        QCOMPARE(map.value("v").toInt(), 2);
        QByteArray bytes;
        QVERIFY(!reader.get("a", bytes));
        QVERIFY(bytes.isEmpty());
    }

    // The pictures a document names are counted from their headers before any is
    // decoded: more pixels in all than a document of that size may have refuse it
    // with the reason (here three PNG headers of 9000 x 9000 pixels over a few bytes);
    // a file large enough may hold them, and within the budget pictures decode.
    void pictureBudgetOfADocument_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("padding"); // megabytes of another entry
        QTest::addColumn<bool>("ok");
        QTest::newRow("three of 81 megapixels") << 9000 << 0 << false;
        // The same pictures as in the row above. The 64 MiB of padding makes the container larger
        // and with it the number of pixels a document may name.
        QTest::newRow("three of 81 megapixels in a large file") << 9000 << 64 << true;
        QTest::newRow("three small pictures") << 20 << 0 << true;
    }
    void pictureBudgetOfADocument()
    {
        QFETCH(int, side);
        QFETCH(int, padding);
        QFETCH(bool, ok);
        // Large sides use a PNG that merely claims its size, so the test itself never has to
        // allocate 81 million pixels; small sides use real pictures that can be decoded.
        const bool claimed = side > 100;
        const QByteArray png = claimed ? LvTest::pngClaiming(side, side)
                                       : IMG::LVQ::encodeImage(testImage(side, side), false);
        // The size must be readable from the encoded bytes alone, because the budget is counted
        // before decoding.
        QCOMPARE(IMG::LVQ::imageSize(png), QSize(side, side));
        QVariantList pictures;
        QList<QPair<QString, QByteArray>> entries;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            entries.append({name, png});
            // The tagged form of a picture in a document: type "image", whose value is a tagged
            // string naming the entry that holds the bytes.
            pictures.append(QVariantMap{{"_t", "image"}, {"_v", QVariantMap{{"_t", "string"}, {"_v", name}}}});
        }
        const QJsonObject list{{"_t", "list"}, {"_v", QJsonArray::fromVariantList(pictures)}};
        const QByteArray document = QJsonDocument(QJsonObject{{"pictures", list}}).toJson();
        entries.append({"document", document});
        if (padding > 0)
            entries.append({"padding", QByteArray(padding << 20, 'p')});
        ProjectReader reader;
        reader.loadFromMemory(memoryForm(0x4C565100, 1, entries.size(), entries));
        QVariantMap map;
        // Three pictures of 81 megapixels come to 243, above the 134 that the message names for a
        // small container, so the whole document is refused and not just the picture that goes
        // over.
        QCOMPARE(reader.get("document", map), ok);
        if (!ok) {
            QCOMPARE(reader.lastError(), ProjectReader::tr("error/projectpixels").arg(134));
            return;
        }
        QVERIFY(reader.lastError().isEmpty());
        const QVariantList read = map.value("pictures").toList();
        QCOMPARE(read.size(), 3);
        // Header-only pictures have no pixels to decode, so in the large container only their
        // number is checked.
        if (!claimed) {
            for (const QVariant &picture : read)
                QCOMPARE(picture.value<QImage>().size(), QSize(side, side));
        }
    }

    // The shapes of the security review as the editor, Collage and Batch read them
    // (pictures of a map, the editor's list of pictures, one picture): icons whose
    // directories say 16 x 16 holding PNGs of 196 megapixels, and such a PNG itself,
    // in a file of kilobytes. None takes more memory than a small file's budget (134
    // megapixels, 512 MiB in ARGB) may, and none is decoded.
    void hostileProjectsStayWithinTheBudget_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("read");
        // 196 million pixels at four bytes each are about 748 MiB, so decoding even one of them
        // would break the 512 MiB limit checked below.
        const QByteArray huge = LvTest::flatPng(14000, 14000);
        const QByteArray icon = LvTest::iconHolding(huge);
        // The last column selects the get() overload under test: a map with its pictures, a list
        // of names, or a single picture.
        for (const char *read : {"map", "list", "one"}) {
            QTest::addRow("icons, %s", read) << icon << QString::fromLatin1(read);
            QTest::addRow("a PNG of 196 megapixels, %s", read) << huge << QString::fromLatin1(read);
        }
    }
    void hostileProjectsStayWithinTheBudget()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, read);
        const QStringList names{"p0.png", "p1.png", "p2.png", "p3.png"};
        QVariantList pictures;
        for (const QString &name : names)
            pictures.append(QVariantMap{{"_t", "image"}, {"_v", QVariantMap{{"_t", "string"}, {"_v", name}}}});
        const QJsonObject list{{"_t", "list"}, {"_v", QJsonArray::fromVariantList(pictures)}};
        ProjectWriter writer;
        writer.add("document", QJsonDocument(QJsonObject{{"pictures", list}}).toJson());
        for (const QString &name : names)
            writer.add(name, picture);
        const QString path = mDir.path() + "/hostile.lvqprj";
        QString error;
        QVERIFY2(writer.saveSync(path, error), qPrintable(error));
        // Confirms that the project really is small, so the budget of a small file applies.
        QVERIFY(QFileInfo(path).size() < 20000);

        ProjectReader reader;
        QVERIFY(reader.loadSync(path, error));
        // Created after loading, so that the peak covers only the calls to get() below.
        const LvTest::PeakMemory peak;
        if (!peak.ok())
            QSKIP("the peak resident size cannot be reset here");
        QList<QImage> decoded;
        if (read == "map") {
            QVariantMap map;
            // The result is not asserted here or for the list: refusing the whole request and
            // returning null pictures are both acceptable, as long as memory stays low and nothing
            // is decoded.
            if (reader.get("document", map))
                for (const QVariant &value : map.value("pictures").toList())
                    decoded.append(value.value<QImage>());
        } else if (read == "list") {
            QVector<QImage> images;
            if (reader.get(names, images))
                decoded = images.toList();
        } else {
            QImage image;
            // A single picture that is too large still reads as true, with a null image, so
            // callers have to test the image and not only the result.
            QVERIFY(reader.get(names.first(), image));
            decoded.append(image);
        }
        QVERIFY2(peak.aboveMb() < 512, qPrintable(QStringLiteral("%1 MiB").arg(peak.aboveMb())));
        for (const QImage &image : decoded)
            QVERIFY(image.isNull());
    }

    void getOfOddEntries()
    {
        ProjectReader reader;
        reader.loadFromMemory(memoryForm(0x4C565100, 1, 3, {{"text", "not json"}, {"array", "[1,2]"}, {"img", "garbage"}}));
        QVariantMap map{{"keep", 1}};
        // Three kinds of odd content end in three ways. Text that is no JSON fails and leaves the
        // map alone; JSON whose root is no object succeeds with an empty map; bytes that are no
        // picture succeed with a null image.
        QVERIFY(!reader.get("text", map));
        QCOMPARE(map, (QVariantMap{{"keep", 1}}));
        QVERIFY(reader.get("array", map));
        QVERIFY(map.isEmpty());
        QImage image(1, 1, QImage::Format_RGB32);
        QVERIFY(reader.get("img", image));
        QVERIFY(image.isNull());
    }

    // A document naming an entry the container lacks is still readable: its key stays, with an
    // invalid value, so one lost picture does not cost the rest of the map.
    void missingReferenceReadsAsInvalid()
    {
        ProjectReader reader;
        const QByteArray json = "{\"m\":{\"_t\":\"image\",\"_v\":{\"_t\":\"string\",\"_v\":\"embed7.png\"}}}";
        reader.loadFromMemory(memoryForm(0x4C565100, 1, 1, {{"s", json}}));
        // A plain string has to match the whole message, including the two spaces and the quotes
        // around the type.
        QTest::ignoreMessage(QtWarningMsg, "Unknown type:  \"image\"");
        QVariantMap map;
        QVERIFY(reader.get("s", map));
        QVERIFY(map.contains("m"));
        QVERIFY(!map.value("m").isValid());
    }

    void sandboxedSaveReplacesTheTarget()
    {
        QTemporaryDir tmp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // Points temporary files at a folder of the test's own, so that anything left behind can
        // be seen there at the end.
        qputenv("TMPDIR", tmp.path().toUtf8());
        const QString folder = mDir.path() + "/granted-not";
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/p.lvqprj";
        QVERIFY(LvTest::writeFile(target, "old contents"));
        // Open on the old file throughout: a rename over it leaves that file whole.
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));

        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({folder});
        ProjectWriter writer;
        writer.add("x", QByteArray("new"));
        QString error;
        const bool ok = writer.saveSync(target, error);
        // Restored before the outcome is checked, because a failing QVERIFY2 returns from the
        // function at once.
        qputenv("TMPDIR", oldTmp);
        QVERIFY2(ok, qPrintable(error));
        // Written beside the target and renamed over it: the old file is never cut
        // short on the way (what was open on it still reads it whole).
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        // The target is the only file in its folder, so the temporary one written beside it is
        // gone after the rename.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"p.lvqprj"});
        ProjectReader reader;
        QVERIFY(reader.loadSync(target, error));
        QCOMPARE(reader.names(), QStringList{"x"});
        QVERIFY(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void asynchronousSaveAndLoad()
    {
        const QString path = mDir.path() + "/async.lvqprj";
        ProjectWriter writer;
        writer.add("m", QVariantMap{{"v", 1.5}});
        // Both spies are connected before save(), since started is counted right after the call
        // returns, without the event loop having run; it must be emitted during the call itself.
        QSignalSpy started(&writer, &ProjectWriter::started);
        QSignalSpy saved(&writer, &ProjectWriter::finished);
        writer.save(path);
        QCOMPARE(started.count(), 1);
        // wait() runs the event loop, which lets the worker's result reach this thread.
        QVERIFY(saved.wait());
        QCOMPARE(saved.at(0).at(0).toBool(), true);

        ProjectReader reader;
        QSignalSpy loaded(&reader, &ProjectReader::finished);
        reader.load(path);
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QVariantMap map;
        QVERIFY(reader.get("m", map));
        QCOMPARE(map.value("v"), QVariant(1.5));
    }

    void aReplacedJobDoesNotReport()
    {
        QString error;
        ProjectWriter writer;
        writer.add("m", QByteArray("1"));
        const QString good = mDir.path() + "/good.lvqprj";
        QVERIFY(writer.saveSync(good, error));

        ProjectReader reader;
        QSignalSpy loaded(&reader, &ProjectReader::finished);
        // This load would fail. Starting another one before its result is delivered must silence
        // it, so the single report that arrives is the success of the second.
        reader.load(mDir.path() + "/missing.lvqprj");
        reader.load(good);
        // A stale result would have been queued before the newer one.
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QCOMPARE(reader.names(), QStringList{"m"});
        reader.deleteThread();
        // Delivers whatever is still queued after the thread has been dropped; a late report from
        // the first load would raise the count to 2.
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 1);
    }
};

LV_TEST_CLASS(TstProjectContainer)
#include "tst_projectcontainer.moc"
