// The field parsers of the embedded reader on raw bytes: TIFF directories with
// names, dates and GPS, IPTC datasets, Photoshop resources, XMP packets, and the
// text helpers of PNG chunks.
#include "LvTest.h"

#include "MetaBuilder.h"
#include "ThumbnailImage.h"

#include <ctime>

namespace MB = MetaBuilder;

namespace {

// Runs parseExif over the bytes, as if they stood at offset `at` of a file.
ThumbnailImage parsed(const QByteArray &tiff, bool readEmbeddedBlocks = true, int at = 0)
{
    // The leading 0xAA bytes move the TIFF header away from position 0. Offsets inside TIFF data
    // count from the header, so a reader that took them for positions in the file would land in
    // the padding or in the wrong field.
    QByteArray bytes = QByteArray(at, '\xAA') + tiff;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // parseExif starts at the device's current position, so the buffer has to stand on the first
    // byte of the header before the call.
    buffer.seek(at);
    ThumbnailImage reader;
    reader.parseExif(&buffer, readEmbeddedBlocks);
    return reader;
}

// Exif dates carry no zone here, so the expected values take the clock reading as UTC. The results
// then do not depend on the time zone of the machine that runs the tests.
qint64 utcMsecs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Joins the two parts as given and checks nothing, so a row can state a count that disagrees with
// the digits after it.
QByteArray hexProfile(const QByteArray &head, const QByteArray &hex)
{
    return head + hex;
}

} // namespace

// Inputs are built in memory and parsed by a fresh ThumbnailImage, so one case leaves no parsed
// state to the next. A slot ending in _data fills the table for the slot of the same name, which
// Qt Test then runs once per row.
class TstMetadataParsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cameraNames()
    {
        // The first Make wins (stored at an offset), later ones are ignored.
        MB::Tiff tiff;
        tiff.ascii(MB::Ifd0, 0x010F, "Maker").ascii(MB::Ifd0, 0x010F, "Other").ascii(MB::Ifd0, 0x0110, "abc");
        // With 37 bytes in front, the first directory, at offset 8 of the TIFF data, stands at 45
        // in the buffer. The odd start also rules out any reliance on alignment.
        ThumbnailImage r = parsed(tiff.bytes(), true, 37);
        QCOMPARE(r.make(), QString("Maker"));
        // Three letters and a NUL fit into the value field.
        QCOMPARE(r.model(), QString("abc"));

        // A blank name does not count, so a later one is taken; names are trimmed
        // and cut at 128 bytes.
        MB::Tiff second(false);
        // The flag false makes this directory big-endian, as the column "little" does in
        // gpsPositions_data, so the same text rules are checked in the other byte order.
        second.ascii(MB::Ifd0, 0x010F, "    ")
            .ascii(MB::Ifd0, 0x010F, "  Late Maker  ")
            .ascii(MB::Ifd0, 0x0110, QByteArray(200, 'm'));
        r = parsed(second.bytes());
        QCOMPARE(r.make(), QString("Late Maker"));
        QCOMPARE(r.model(), QString(128, 'm'));

        // UTF-8 text, cut at its first NUL.
        MB::Tiff utf8;
        // The length is given because a byte array built from the bare literal would end at the
        // NUL. The 12 bytes are six of text, the NUL, "junk" and the literal's own closing NUL.
        utf8.data(MB::Ifd0, 0x010F, MB::Ascii, 12, QByteArray("K\xC3\xB6nig\0junk", 12));
        QCOMPARE(parsed(utf8.bytes()).make(), QString::fromUtf8("K\xC3\xB6nig"));

        // A text pointer past the end reads nothing.
        MB::Tiff far;
        // Only the entry is written, with a count of 20 and an offset of 100000 that no data
        // backs. The Model entry after it must still be read, so one bad pointer may not end the
        // walk through the directory.
        far.field(MB::Ifd0, 0x010F, MB::Ascii, 20, 100000).ascii(MB::Ifd0, 0x0110, "After");
        r = parsed(far.bytes());
        QVERIFY(r.make().isEmpty());
        QCOMPARE(r.model(), QString("After"));
    }

    void headerAndDirectoryBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("make");
        MB::Tiff good;
        good.ascii(MB::Ifd0, 0x010F, "Maker");
        // The rows below each damage a copy of these valid bytes. Writing to a QByteArray detaches
        // it, so the original stays intact for the next row.
        const QByteArray ok = good.bytes();
        QTest::newRow("good") << ok << "Maker";
        QByteArray magic = ok;
        // Byte 2 is the low byte of TIFF's magic number 42, which is the character '*'. '+' makes
        // it 43.
        magic[2] = '+';
        QTest::newRow("bad magic") << magic << "";
        QByteArray low = ok;
        // Bytes 4 to 7 hold the offset of the first directory, low byte first. 7 would put the
        // directory inside the 8-byte header.
        low[4] = 7;
        QTest::newRow("first directory below 8") << low << "";
        QByteArray negative = ok;
        // Byte 7 is the top byte of that offset, so 8 becomes 0x80000008, which is negative when
        // read as a signed 32-bit number.
        negative[7] = char(0x80);
        QTest::newRow("negative first directory") << negative << "";
        // The header is whole here but points to offset 8, exactly where the data ends, so not
        // even the entry count can be read.
        QTest::newRow("header only") << ok.left(8) << "";
        QTest::newRow("short header") << ok.left(7) << "";
        // The directory claims more entries than there are: those present count.
        QByteArray count = ok;
        // Together the two bytes make the count 0x7FFF, or 32767 entries, where the directory
        // holds one.
        count[8] = char(0xFF);
        count[9] = char(0x7F);
        QTest::newRow("count beyond the data") << count << "Maker";
    }
    void headerAndDirectoryBounds()
    {
        QFETCH(QByteArray, bytes);
        QTEST(parsed(bytes).make(), "make");
    }

    void captureTimes_data()
    {
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<qint64>("taken");
        // Gives each row a new little-endian builder to fill and returns the finished bytes, so no
        // tags carry over from one row to another.
        auto make = [](std::function<void(MB::Tiff &)> fill) {
            MB::Tiff t;
            fill(t);
            return t.bytes();
        };
        const QByteArray date = "2019:07:04 18:30:12";
        QTest::newRow("original") << make([&](MB::Tiff &t) { t.ascii(MB::ExifIfd, 0x9003, date); })
                                  << utcMsecs(2019, 7, 4, 18, 30, 12);
        // Sub-second digits are the decimals of a second, not a number of milliseconds: "5" means
        // .5 and gives 500 ms, while "045" in the next row gives 45 ms.
        QTest::newRow("sub-second 5") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, date).ascii(MB::ExifIfd, 0x9291, "5");
        }) << utcMsecs(2019, 7, 4, 18, 30, 12, 500);
        QTest::newRow("sub-second 045") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, date).ascii(MB::ExifIfd, 0x9291, "045");
        }) << utcMsecs(2019, 7, 4, 18, 30, 12, 45);
        // Digits after the third are cut off: .123456 becomes 123 ms. Six digits and a NUL exceed
        // the four bytes of a value field, so the text is reached through an offset.
        QTest::newRow("sub-second 123456, stored at an offset") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, date).ascii(MB::ExifIfd, 0x9291, "123456");
        }) << utcMsecs(2019, 7, 4, 18, 30, 12, 123);
        QTest::newRow("sub-second not a number") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, date).ascii(MB::ExifIfd, 0x9291, "ab");
        }) << utcMsecs(2019, 7, 4, 18, 30, 12);
        // Each date goes with its own sub-second tag. Once the zero date in 0x9003 is refused,
        // 0x9004 is used with "25" from 0x9292, which gives 250 ms; taking the "7" of 0x9291 would
        // give 700 ms.
        QTest::newRow("all-zero original, digitized used") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, "0000:00:00 00:00:00")
                .ascii(MB::ExifIfd, 0x9004, "2018:02:03 04:05:06")
                .ascii(MB::ExifIfd, 0x9291, "7")
                .ascii(MB::ExifIfd, 0x9292, "25");
        }) << utcMsecs(2018, 2, 3, 4, 5, 6, 250);
        // The preferred date, 0x9003, is added last here, so the choice must follow the tag and
        // not the order in which the dates are added.
        QTest::newRow("original before digitized") << make([&](MB::Tiff &t) {
            t.ascii(MB::Ifd0, 0x0132, "2001:01:01 01:01:01")
                .ascii(MB::ExifIfd, 0x9004, "2018:02:03 04:05:06")
                .ascii(MB::ExifIfd, 0x9003, "2017:02:03 04:05:06");
        }) << utcMsecs(2017, 2, 3, 4, 5, 6);
        QTest::newRow("first directory only") << make([&](MB::Tiff &t) {
            t.ascii(MB::Ifd0, 0x0132, "2020:02:29 23:59:59");
        }) << utcMsecs(2020, 2, 29, 23, 59, 59);
        // The date stands in the first directory and its sub-second tag 0x9290 in the Exif
        // directory, so the two can be joined only when both directories have been read.
        QTest::newRow("first directory date with its sub-second") << make([&](MB::Tiff &t) {
            t.ascii(MB::Ifd0, 0x0132, "2020:02:29 23:59:59").ascii(MB::ExifIfd, 0x9290, "9");
        }) << utcMsecs(2020, 2, 29, 23, 59, 59, 900);
        QTest::newRow("ISO form") << make([&](MB::Tiff &t) { t.ascii(MB::ExifIfd, 0x9003, "2015-06-07T08:09:10"); })
                                  << utcMsecs(2015, 6, 7, 8, 9, 10);
        // The suffix is dropped, not applied: the result stays 08:09:10 and does not become
        // 03:09:10.
        QTest::newRow("zone suffix keeps the clock reading") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, "2015-06-07T08:09:10+05:00");
        }) << utcMsecs(2015, 6, 7, 8, 9, 10);
        // The count of 24 covers the 19 characters of the date and five NULs, so a count above the
        // usual 20 is accepted.
        QTest::newRow("padded with NULs") << make([&](MB::Tiff &t) {
            t.data(MB::ExifIfd, 0x9003, MB::Ascii, 24, date + QByteArray(5, '\0'));
        }) << utcMsecs(2019, 7, 4, 18, 30, 12);
        QTest::newRow("19 characters, the NUL left out") << make([&](MB::Tiff &t) {
            t.data(MB::ExifIfd, 0x9003, MB::Ascii, 19, date);
        }) << utcMsecs(2019, 7, 4, 18, 30, 12);
        // 18 characters lose the last digit of the seconds. Such a date is refused rather than
        // read wrongly, and 0 stands for no capture time.
        QTest::newRow("count too small") << make([&](MB::Tiff &t) {
            t.data(MB::ExifIfd, 0x9003, MB::Ascii, 18, date.left(18));
        }) << qint64(0);
        // The text in 0x0132 is 19 characters long, so it passes the length rule and fails only
        // when it is parsed as a date.
        QTest::newRow("nothing parses") << make([&](MB::Tiff &t) {
            t.ascii(MB::ExifIfd, 0x9003, "0000:00:00 00:00:00").ascii(MB::Ifd0, 0x0132, "unknown date here!!");
        }) << qint64(0);
        // 0x7FFFFFF0 plus 20 is 0x80000004, beyond the largest signed 32-bit number, so an end
        // position computed in 32 bits would wrap and could seem to lie within the data.
        QTest::newRow("date pointer past the end") << make([&](MB::Tiff &t) {
            t.field(MB::ExifIfd, 0x9003, MB::Ascii, 20, 0x7FFFFFF0);
        }) << qint64(0);
    }
    void captureTimes()
    {
        QFETCH(QByteArray, tiff);
        QTEST(parsed(tiff).takenTime(), "taken");
    }

    void captureTimeIgnoresLocalDaylightSaving()
    {
        // 02:30 on that day does not exist in central European local time.
        const QByteArray oldTz = qgetenv("TZ");
        // In this zone the clocks jump from 02:00 to 03:00 on the last Sunday of March, which in
        // 2019 was the 31st. A conversion through local time would have to move the reading of
        // 02:30.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // The C library reads TZ again only through tzset, so the call is needed after the change
        // and again after the old value is restored.
        tzset();
        MB::Tiff tiff;
        tiff.ascii(MB::ExifIfd, 0x9003, "2019:03:31 02:30:00");
        // The result is kept and compared only after TZ is restored. A failing QCOMPARE returns
        // from the function at once and would otherwise leave the changed zone to the cases that
        // follow.
        const qint64 taken = parsed(tiff.bytes()).takenTime();
        // A null array means that TZ was not set at all. It is then removed, since setting it to
        // an empty text would be a different state.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
        QCOMPARE(taken, utcMsecs(2019, 3, 31, 2, 30, 0));
    }

    void gpsPositions_data()
    {
        QTest::addColumn<bool>("little");
        QTest::addColumn<QByteArray>("latRef");
        QTest::addColumn<QList<quint32>>("latitude");
        QTest::addColumn<QByteArray>("lonRef");
        QTest::addColumn<QList<quint32>>("longitude");
        QTest::addColumn<bool>("hasGps");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        // The list holds numerator and denominator in turn for degrees, minutes and seconds: 33/1,
        // 51/1 and 3180/100 = 31.8. That makes 33 + 51/60 + 31.8/3600 = 33.858833, which the
        // reference S turns negative.
        const QList<quint32> sydneyLat{33, 1, 51, 1, 3180, 100};
        const QList<quint32> sydneyLon{151, 1, 12, 1, 4000, 100};
        QTest::newRow("south, east") << true << QByteArray("S") << sydneyLat << QByteArray("E") << sydneyLon << true
                                     << -33.858833 << 151.211111;
        QTest::newRow("north, west, big-endian") << false << QByteArray("N") << QList<quint32>{48, 1, 51, 1, 24, 1}
                                                 << QByteArray("W") << QList<quint32>{2, 1, 21, 1, 3, 1} << true
                                                 << 48.856667 << -2.350833;
        QTest::newRow("unknown reference counts as north") << true << QByteArray("x") << sydneyLat << QByteArray("E")
                                                           << sydneyLon << true << 33.858833 << 151.211111;
        // A position counts only as a whole. Without the longitude reference the valid latitude is
        // dropped too, and both values stay 0.
        QTest::newRow("no longitude reference") << true << QByteArray("S") << sydneyLat << QByteArray() << sydneyLon
                                                << false << 0.0 << 0.0;
        QTest::newRow("zero denominator") << true << QByteArray("S") << QList<quint32>{33, 1, 51, 0, 3180, 100}
                                          << QByteArray("E") << sydneyLon << false << 0.0 << 0.0;
        QTest::newRow("two values only") << true << QByteArray("S") << QList<quint32>{33, 1, 51, 1}
                                         << QByteArray("E") << sydneyLon << false << 0.0 << 0.0;
    }
    void gpsPositions()
    {
        QFETCH(bool, little);
        QFETCH(QByteArray, latRef);
        QFETCH(QList<quint32>, latitude);
        QFETCH(QByteArray, lonRef);
        QFETCH(QList<quint32>, longitude);
        QFETCH(bool, hasGps);
        QFETCH(double, lat);
        QFETCH(double, lon);
        // Turns the flat list into fractions, so six numbers become three pairs. The bound i + 1
        // keeps a last number without a partner from being read past the end.
        auto pairs = [](const QList<quint32> &v) {
            QList<QPair<quint32, quint32>> out;
            for (int i = 0; i + 1 < v.size(); i += 2)
                out << qMakePair(v[i], v[i + 1]);
            return out;
        };
        MB::Tiff tiff(little);
        tiff.ascii(MB::Ifd0, 0x010F, "Maker");
        // An empty reference in the table means that the tag is left out, not that it is written
        // with empty text.
        if (!latRef.isEmpty())
            tiff.ascii(MB::GpsIfd, 1, latRef);
        // In the GPS directory, tags 1 and 2 are the latitude's reference and value, and tags 3
        // and 4 the longitude's.
        tiff.rationals(MB::GpsIfd, 2, pairs(latitude));
        if (!lonRef.isEmpty())
            tiff.ascii(MB::GpsIfd, 3, lonRef);
        tiff.rationals(MB::GpsIfd, 4, pairs(longitude));
        // Embedded blocks are switched off here, so the GPS directory must be read whatever that
        // flag says.
        const ThumbnailImage r = parsed(tiff.bytes(), false, 11);
        QCOMPARE(r.hasGps(), hasGps);
        // The expected values are rounded to six decimals, so they are compared with a tolerance.
        // In rows without a position this also checks that the values stayed at 0.
        QVERIFY2(qAbs(r.latitude() - lat) < 1e-4, qPrintable(QString::number(r.latitude())));
        QVERIFY2(qAbs(r.longitude() - lon) < 1e-4, qPrintable(QString::number(r.longitude())));
    }

    void embeddedBlocksOfTheFirstDirectory()
    {
        const QByteArray iptc = MB::iptcKeywords({"moss"}, false) + QByteArray(2, '\0');
        const QByteArray xmp = MB::xmpPacket(4, {"lichen"});
        MB::Tiff tiff;
        // The count of a Long field is in 32-bit words, hence the division by four, while the XMP
        // field below counts single bytes.
        tiff.data(MB::Ifd0, 0x83BB, MB::Long, quint32(iptc.size() / 4), iptc)
            .data(MB::Ifd0, 0x02BC, MB::Byte, quint32(xmp.size()), xmp);
        ThumbnailImage r = parsed(tiff.bytes(), true);
        QCOMPARE(r.keywords(), QStringList({"moss"}));
        QCOMPARE(r.rating(), 4);
        // Not read inside an Exif segment.
        r = parsed(tiff.bytes(), false);
        QVERIFY(r.keywords().isEmpty());
        QCOMPARE(r.rating(), 0);

        // The IPTC tag counts only as 32-bit words.
        MB::Tiff undefined;
        undefined.data(MB::Ifd0, 0x83BB, MB::Undefined, quint32(iptc.size()), iptc);
        QVERIFY(parsed(undefined.bytes()).keywords().isEmpty());
        // Blocks of 8 MiB or more are not read.
        MB::Tiff huge;
        // Both fields stand exactly on the limit: 2 * 1024 * 1024 words of four bytes are 8 MiB,
        // and so are 8 << 20 single bytes.
        huge.field(MB::Ifd0, 0x83BB, MB::Long, 2 * 1024 * 1024, 8).field(MB::Ifd0, 0x02BC, MB::Byte, 8 << 20, 8);
        r = parsed(huge.bytes());
        QVERIFY(r.keywords().isEmpty());
        // A count whose length overflows 32 bits is refused too.
        MB::Tiff overflow;
        // 0x40000001 words of four bytes are 0x100000004 bytes. Cut to 32 bits that is 4, which
        // would pass the size limit, so the length has to be computed in a wider type or checked
        // before the multiplication.
        overflow.field(MB::Ifd0, 0x83BB, MB::Long, 0x40000001, 8);
        QVERIFY(parsed(overflow.bytes()).keywords().isEmpty());
    }

    void iptcKeywords_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("keywords");
        const QByteArray utf8 = "caf\xC3\xA9";
        QTest::newRow("Latin-1") << MB::iptcKeywords({"caf\xE9", "tea"}, false)
                                 << QStringList{QString::fromUtf8("caf\xC3\xA9"), "tea"};
        QTest::newRow("UTF-8 with ESC % G") << MB::iptcKeywords({utf8}, true) << QStringList{QString::fromUtf8(utf8)};
        // Without the marker each byte is one Latin-1 character, so the two bytes of the accented
        // letter come out as two characters. The reader must not guess UTF-8 from the bytes.
        QTest::newRow("UTF-8 bytes without the marker") << MB::iptcKeywords({utf8}, false)
                                                       << QStringList{QString::fromLatin1(utf8)};
        // Because the marker (record 1, dataset 90) may follow the keywords, their bytes can be
        // turned into text only when the whole block has been scanned.
        QTest::newRow("marker after the keywords still counts")
            << MB::iptcDataset(2, 25, utf8) + MB::iptcDataset(1, 90, "\x1B%G") << QStringList{QString::fromUtf8(utf8)};
        // A comma inside a keyword becomes an underscore, the text ends at its NUL, blanks around
        // it go, and a keyword of blanks alone is dropped.
        QTest::newRow("comma, NUL, blanks") << MB::iptcKeywords({"red, blue", QByteArray("abc\0def", 7), "   ", " x "}, false)
                                            << QStringList{"red_ blue", "abc", "x"};
        QTest::newRow("junk before the first dataset") << QByteArray("\x00\x01junk", 6) + MB::iptcKeywords({"a"}, false)
                                                       << QStringList{"a"};
        // In the extended form the usual length field tells how many bytes hold the real length,
        // here 2. That "b" is found afterwards shows that the reader stepped over exactly the
        // right number of bytes.
        QTest::newRow("extended length") << MB::iptcExtendedDataset(2, 25, "long one", 2) + MB::iptcDataset(2, 25, "b")
                                         << QStringList{"long one", "b"};
        // A length field wider than four bytes makes the whole block invalid, so even the "a" read
        // before it is lost. The two rows below differ: a dataset that merely runs past the end
        // costs only itself.
        QTest::newRow("extended length of 5 bytes drops all")
            << MB::iptcDataset(2, 25, "a") + MB::iptcExtendedDataset(2, 25, "b", 5) << QStringList{};
        // left(8) applies to the second dataset alone. It keeps the 5-byte header, which promises
        // five bytes, and three of them.
        QTest::newRow("dataset past the end keeps earlier ones")
            << MB::iptcDataset(2, 25, "a") + MB::iptcDataset(2, 25, "bcdef").left(8) << QStringList{"a"};
        // After the 5-byte header only three of the four length bytes are left, so the cut falls
        // inside the length itself.
        QTest::newRow("extended length past the end")
            << MB::iptcDataset(2, 25, "a") + MB::iptcExtendedDataset(2, 25, "b", 4).left(8) << QStringList{"a"};
        QTest::newRow("other datasets") << MB::iptcDataset(2, 5, "title") + MB::iptcDataset(2, 120, "caption")
                                        << QStringList{};
        QTest::newRow("too short") << QByteArray("\x1C\x02\x19", 3) << QStringList{};
    }
    void iptcKeywords()
    {
        QFETCH(QByteArray, block);
        ThumbnailImage reader;
        reader.parseIptcData(block);
        QTEST(reader.keywords(), "keywords");
    }

    void photoshopResources_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("keywords");
        const QByteArray iptc = MB::iptcKeywords({"one", "two"}, false);
        // The two bytes before "two" are its length, so the cut falls between the dataset's number
        // and its length. Neither half can be read alone.
        const int split = iptc.indexOf("two") - 2;
        // One dataset split across two resources reads whole only when they are joined.
        QTest::newRow("two IPTC resources joined")
            << MB::resource("8BIM", 0x0404, "", iptc.left(split)) + MB::resource("8BIM", 0x0404, "", iptc.mid(split))
            << QStringList{"one", "two"};
        // Resource data is padded to an even length, so the pad byte after the 17 bytes must be
        // skipped to find the next resource. The keywords come from the one signed "AgHg", which
        // shows that this signature is accepted as well.
        QTest::newRow("other resources and signatures skipped")
            << MB::resource("8BIM", 0x03ED, "res", QByteArray(17, 'x')) + MB::resource("PHUT", 0x0001, "", "abc")
                   + MB::resource("AgHg", 0x0404, "x", iptc)
            << QStringList{"one", "two"};
        // A name is stored with a length byte and padded to an even total: 254 + 1 needs a pad
        // byte, 255 + 1 does not. A mistake in either case would misplace everything that follows.
        QTest::newRow("names of 254 and 255 bytes") << MB::resource("DCSR", 0x0001, QByteArray(254, 'n'), "1")
                                                           + MB::resource("8BIM", 0x0404, QByteArray(255, 'n'), iptc)
                                                    << QStringList{"one", "two"};
        // An unknown signature ends the reading, so the valid resource behind it is not reached.
        QTest::newRow("first resource with another signature")
            << MB::resource("8BPS", 0x0404, "", iptc) + MB::resource("8BIM", 0x0404, "", iptc) << QStringList{};
        QTest::newRow("size beyond the block keeps earlier resources")
            << MB::resource("8BIM", 0x0404, "", MB::iptcKeywords({"kept"}, false))
                   + MB::resource("8BIM", 0x0404, "", iptc).left(30)
            << QStringList{"kept"};
        QTest::newRow("empty IPTC resource") << MB::resource("8BIM", 0x0404, "", "") << QStringList{};
    }
    void photoshopResources()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, keywords);
        ThumbnailImage reader;
        reader.parsePhotoshopData(block);
        QCOMPARE(reader.keywords(), keywords);
        // The flag must follow the outcome: rows that yield no keywords also check that hasExif
        // stays false.
        QCOMPARE(reader.hasExif(), !keywords.isEmpty());
    }

    void xmpPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("rating");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("attribute and bag") << MB::xmpPacket(3, {"sea", "red, blue"}) << 3
                                           << QStringList{"sea", "red_ blue"};
        QTest::newRow("after a byte-order mark") << "\xEF\xBB\xBF" + MB::xmpPacket(2, {"bom"}) << 2
                                                 << QStringList{"bom"};
        QTest::newRow("after padding") << QByteArray("\n\n   ") + MB::xmpPacket(1, {"pad"}) << 1 << QStringList{"pad"};
        // The attribute belongs to the start tag and is met before the element inside it, so 5
        // replaces 2. The next row turns the order round, so it is position and not form that
        // decides. Blanks around the number are ignored.
        QTest::newRow("element read last wins")
            << MB::xmpPacket("xmp:Rating=\"2\"", "<xmp:Rating> 5 </xmp:Rating>") << 5 << QStringList{};
        QTest::newRow("attribute read last wins") << MB::xmpPacket(
            "", "<xmp:Rating>1</xmp:Rating><rdf:Description xmp:Rating=\"4\"/>") << 4 << QStringList{};
        // A value out of range is skipped and does not reset the rating, so the 3 read earlier
        // stays.
        QTest::newRow("rating 6 ignored") << MB::xmpPacket("xmp:Rating=\"3\"", "<xmp:Rating>6</xmp:Rating>") << 3
                                          << QStringList{};
        // -1 is a valid rating of its own and must not be treated as out of range or as 0, which
        // stands for no rating.
        QTest::newRow("rejected") << MB::xmpPacket(-1, {}) << -1 << QStringList{};
        QTest::newRow("rating in another namespace")
            << MB::xmpPacket("xmlns:o=\"urn:other\" o:Rating=\"5\"", "<o:Rating>4</o:Rating>") << 0 << QStringList{};
        // The local names match in any case: rating, Subject, bag and LI are read like their usual
        // spellings.
        QTest::newRow("lower-case names") << MB::xmpPacket(
            "", "<xmp:rating>2</xmp:rating><dc:Subject><rdf:bag><rdf:LI>low</rdf:LI></rdf:bag></dc:Subject>")
                                          << 2 << QStringList{"low"};
        QTest::newRow("sequence not read") << MB::xmpPacket(
            "", "<dc:subject><rdf:Seq><rdf:li>seq</rdf:li></rdf:Seq></dc:subject>") << 0 << QStringList{};
        QTest::newRow("bag outside the subject not read") << MB::xmpPacket(
            "", "<dc:creator><rdf:Bag><rdf:li>me</rdf:li></rdf:Bag></dc:creator>"
                "<dc:subject><rdf:Bag><rdf:li>yes</rdf:li><rdf:li> </rdf:li></rdf:Bag></dc:subject>")
                                                          << 0 << QStringList{"yes"};
        // The wrong end tag breaks the XML only at the close of the packet, after the rating and
        // keywords were read. Those must be kept as they are gathered, not thrown away on the
        // error.
        QTest::newRow("error keeps what came before") << MB::xmpPacket(4, {"early"}).replace("</x:xmpmeta>", "</x:oops>")
                                                      << 4 << QStringList{"early"};
        QTest::newRow("not XML") << QByteArray("rating=5 keywords=a") << 0 << QStringList{};
        // From b to g each entity repeats the one before it ten times, so &g; stands for a million
        // copies of the text of a. The parser must give up instead of unfolding it, and no partial
        // keyword may come out.
        QTest::newRow("entity expansion is bounded")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
                          "<r xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<dc:subject><rdf:Bag><rdf:li>&g;</rdf:li></rdf:Bag></dc:subject></r>")
            << 0 << QStringList{};
    }
    void xmpPackets()
    {
        QFETCH(QByteArray, packet);
        ThumbnailImage reader;
        reader.parseXmp(packet);
        QTEST(reader.rating(), "rating");
        QTEST(reader.keywords(), "keywords");
    }

    void xmpKeywordsAccumulateOverPackets()
    {
        ThumbnailImage reader;
        reader.parseXmp(MB::xmpPacket(1, {"a"}));
        // The second packet's rating of 7 is out of range and leaves the 1 from the first. Its
        // keywords are appended in reading order, and the repeated "a" is not merged.
        reader.parseXmp(MB::xmpPacket(7, {"b", "a"}));
        QCOMPARE(reader.keywords(), QStringList({"a", "b", "a"}));
        QCOMPARE(reader.rating(), 1);
    }

    void uncompressText_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("text");
        const QByteArray hello = "hello, text chunk";
        QTest::newRow("small") << MB::deflated(hello) << true << hello;
        QTest::newRow("empty text") << MB::deflated(QByteArray()) << true << QByteArray();
        // Far more than twice its size, and still within 131,072 bytes.
        QTest::newRow("grows to the bound") << MB::deflated(QByteArray(131072, 'z')) << true << QByteArray(131072, 'z');
        // This is the same text with one byte more than the row above, so the two rows pin the
        // limit exactly. On failure the output must be empty, not cut at the limit.
        QTest::newRow("one byte beyond the bound") << MB::deflated(QByteArray(131073, 'z')) << false << QByteArray();
        // 78 9C is a valid zlib header, so the failure comes from the data behind it.
        QTest::newRow("damaged") << QByteArray("\x78\x9C garbage here") << false << QByteArray();
        QTest::newRow("cut short") << MB::deflated(QByteArray(5000, 'q')).left(10) << false << QByteArray();
    }
    void uncompressText()
    {
        QFETCH(QByteArray, stream);
        QByteArray out;
        QTEST(ThumbnailImage::uncompressText(stream.constData(), stream.size(), &out), "ok");
        QTEST(out, "text");
    }

    void uncompressTextStartsAtTwiceTheSource()
    {
        // Random bytes hardly compress: 160 KB inflate from a stream above 80 KB,
        // so the first buffer (twice the stream) is larger than the usual bound.
        QByteArray noise(160000, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run, so the size of the stream does not
        // vary.
        QRandomGenerator rng(7);
        for (char &c : noise)
            c = char(rng.bounded(256));
        const QByteArray stream = MB::deflated(noise);
        // Checks what the case rests on: twice the stream covers the 160,000 bytes, so the first
        // buffer is enough and never has to grow. The bound of 131,072 limits growth only, which
        // is why this larger text succeeds.
        QVERIFY(stream.size() * 2 >= noise.size());
        QByteArray out;
        QVERIFY(ThumbnailImage::uncompressText(stream.constData(), stream.size(), &out));
        QCOMPARE(out, noise);
    }

    void decodeRawProfile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The layout is a line break, a name, a line break, the count of bytes padded with blanks,
        // and a line break. A count of 4 calls for eight hex digits.
        const QByteArray head = "\nexif\n       4\n";
        QTest::newRow("good") << hexProfile(head, "457869660a\n") << QByteArray("Exif");
        QTest::newRow("line breaks between digits") << hexProfile(head, "45\n78\n69\n66\n") << QByteArray("Exif");
        QTest::newRow("stops after count bytes") << hexProfile(head, "45786966ffff") << QByteArray("Exif");
        // The capital A is passed over, which leaves the digits 4, 4, a, 4, 1. They pair up as 44
        // and A4, and the count of 2 is then reached.
        QTest::newRow("capitals are skipped") << hexProfile("\nx\n2\n", "4A4a41") << QByteArray("\x44\xA4", 2);
        // A count of 2 needs at least four characters, and the blank makes up the fourth. The
        // digits 4 and 1 give "A", and the single 4 left over gives no byte, so the result is
        // shorter than the count.
        QTest::newRow("odd digit dropped") << hexProfile("\nx\n  2\n", "414 ") << QByteArray("A");
        QTest::newRow("made by ImageMagick") << MB::rawProfile("iptc", "data") << QByteArray("data");
        QTest::newRow("too short") << QByteArray("\n") << QByteArray();
        QTest::newRow("no second line break") << QByteArray("\nexif 4 45786966") << QByteArray();
        QTest::newRow("count not ended") << QByteArray("\nexif\n   4") << QByteArray();
        QTest::newRow("count zero") << hexProfile("\nexif\n0\n", "45") << QByteArray();
        QTest::newRow("count negative") << hexProfile("\nexif\n-2\n", "4578") << QByteArray();
        QTest::newRow("count not a number") << hexProfile("\nexif\nfour\n", "45786966") << QByteArray();
        // Six characters cannot hold four bytes, so nothing is returned, not even the three bytes
        // that are there.
        QTest::newRow("too few characters") << hexProfile(head, "457869") << QByteArray();
        QTest::newRow("huge count") << hexProfile("\nexif\n99999999999999999\n", "45") << QByteArray();
        // Nine characters satisfy the length rule, so it is the NUL that has the text refused. The
        // literal is written in two parts because \0 followed directly by 6 would be read as one
        // octal escape.
        QTest::newRow("NUL inside") << hexProfile(head, QByteArray("4578\0" "6966", 9)) << QByteArray();
    }
    void decodeRawProfile()
    {
        QFETCH(QByteArray, text);
        QTEST(ThumbnailImage::decodeRawProfile(text), "bytes");
    }
};

LV_TEST_CLASS(TstMetadataParsers)
#include "tst_metadataparsers.moc"
