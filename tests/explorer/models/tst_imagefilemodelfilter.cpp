// The image list filter: the test of every filter id, the steps of the custom
// filter, and the per-category counters.
#include "LvTest.h"

#include "FileItemBuilder.h"
#include "ImageFileModelFilter.h"

namespace FB = FileItemBuilder;

namespace {

// Only the rating departs from what the builder sets for an image of format class 1, so a row's
// result turns on that one field. Out-of-range values such as 7 or -1 are stored as given.
FileItem withRating(int rating)
{
    FileItem item = FB::ofKind(0, 1);
    item.rating = rating;
    return item;
}

FileItem withFlag(int flag)
{
    FileItem item = FB::ofKind(0, 1);
    item.flag = flag;
    return item;
}

// Every bit of the custom filter's kind, format, orientation and flag set.
qint64 allBits()
{
    qint64 bits = 0;
    // Ids 0, 15, 16 and 17 have no place here: 0 lets files through, 15 asks for GPS data, 16
    // takes a rating mask of its own, and 17 is the custom filter that reads these bits.
    for (int bit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20})
        bits |= qint64(1) << bit;
    return bits;
}

QVariantMap openMap()
{
    // 0x3f sets bits 0 to 5, one for each rating from 0 to 5. Name, keyword, date, make and model
    // keys are absent, which leaves those steps switched off until a row adds one.
    return {{"filter", allBits()}, {"rating", 0x3f}};
}

FileItem named(const QString &fileName, const QStringList &keywords = {})
{
    // 30 x 20 makes the file landscape and the last argument gives it format class 1, so under the
    // custom filter it depends on bits 1, 4 and 7.
    FileItem item = FB::image(fileName, 30, 20, 1);
    item.keywords = keywords;
    return item;
}

} // namespace

class TstImageFileModelFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simpleFilters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<bool>("passes");

        // The first argument of ofKind is the kind (0 image, 1 raw, 2 video, 3 audio), the second
        // the format class, followed by width and height where they matter.
        const FileItem raw = FB::ofKind(1, 0);
        const FileItem video = FB::ofKind(2, 0);
        const FileItem audio = FB::ofKind(3, 0, 0, 0);
        const FileItem jpeg = FB::ofKind(0, 1);
        FileItem gps = FB::ofKind(0, 2);
        gps.hasGps = 1;

        // Ids that name no condition accept the file. 13 belongs to them as a simple filter,
        // although inside the custom filter bit 13 does decide about images of another format.
        QTest::newRow("0 lets a raw file through") << 0 << QVariant() << raw << true;
        QTest::newRow("13 lets video through") << 13 << QVariant() << video << true;
        QTest::newRow("unknown id 21") << 21 << QVariant() << audio << true;
        QTest::newRow("negative id") << -4 << QVariant() << audio << true;
        QTest::newRow("photos take raw") << 1 << QVariant() << raw << true;
        QTest::newRow("photos take jpeg") << 1 << QVariant() << jpeg << true;
        QTest::newRow("photos refuse video") << 1 << QVariant() << video << false;
        QTest::newRow("videos") << 2 << QVariant() << video << true;
        QTest::newRow("videos refuse audio") << 2 << QVariant() << audio << false;
        QTest::newRow("audio") << 3 << QVariant() << audio << true;
        QTest::newRow("raw is raw") << 14 << QVariant() << raw << true;
        QTest::newRow("jpeg is not raw") << 14 << QVariant() << jpeg << false;
        for (int id = 7; id <= 12; ++id)
            QTest::addRow("raw fails format %d", id) << id << QVariant() << raw << false;
        QTest::newRow("jpeg is 7") << 7 << QVariant() << jpeg << true;
        QTest::newRow("jpeg is not 8") << 8 << QVariant() << jpeg << false;
        QTest::newRow("project is 12") << 12 << QVariant() << FB::ofKind(0, 6) << true;
        // Format class 2 alone would satisfy id 8; the row pins that the kind must be image as
        // well.
        QTest::newRow("png video is not 8") << 8 << QVariant() << FB::ofKind(2, 2) << false;
        QTest::newRow("landscape") << 4 << QVariant() << FB::ofKind(0, 1, 30, 20) << true;
        QTest::newRow("portrait is not landscape") << 4 << QVariant() << FB::ofKind(0, 1, 20, 30) << false;
        QTest::newRow("portrait") << 5 << QVariant() << FB::ofKind(0, 1, 20, 30) << true;
        // Orientation compares strictly, so equal sides are neither landscape nor portrait. An
        // unknown size of 0 x 0 has equal sides too and therefore lands at id 6.
        QTest::newRow("square is not landscape") << 4 << QVariant() << FB::ofKind(0, 1, 25, 25) << false;
        QTest::newRow("square is not portrait") << 5 << QVariant() << FB::ofKind(0, 1, 25, 25) << false;
        QTest::newRow("unknown size counts as square") << 6 << QVariant() << FB::ofKind(0, 1, 0, 0) << true;
        QTest::newRow("gps") << 15 << QVariant() << gps << true;
        QTest::newRow("no gps") << 15 << QVariant() << jpeg << false;
        // The value is a bit mask indexed by rating. 33 is 1 + 32, bits 0 and 5, so ratings 0 and
        // 5 pass, while rating 3 asks for bit 3 (value 8) and 33 & 8 is 0.
        QTest::newRow("mask 33 takes unrated") << 16 << QVariant(33) << withRating(0) << true;
        QTest::newRow("mask 33 takes five stars") << 16 << QVariant(33) << withRating(5) << true;
        QTest::newRow("mask 33 refuses three") << 16 << QVariant(33) << withRating(3) << false;
        // A mask of -1 has every bit set, so only a range check on the rating can refuse 7 and -1.
        // The check must come before the shift, as shifting by a negative count is undefined.
        QTest::newRow("rating 7 fails any mask") << 16 << QVariant(-1) << withRating(7) << false;
        QTest::newRow("rating -1 fails any mask") << 16 << QVariant(-1) << withRating(-1) << false;
        // Flag values 0, 1 and 2 match ids 18, 19 and 20 by equality, so a picked file fails both
        // of its neighbours.
        QTest::newRow("unflagged") << 18 << QVariant() << withFlag(0) << true;
        QTest::newRow("picked is flagged") << 18 << QVariant() << withFlag(1) << false;
        QTest::newRow("picked") << 19 << QVariant() << withFlag(1) << true;
        QTest::newRow("rejected") << 20 << QVariant() << withFlag(2) << true;
        QTest::newRow("picked is not rejected") << 20 << QVariant() << withFlag(1) << false;
    }

    void simpleFilters()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(FileItem, item);
        QFETCH(bool, passes);
        QCOMPARE(ImageFileModelFilter::checkFilter(type, value, item), passes);
    }

    // Nearly every row starts from the open map and changes one thing, in the map or in the file,
    // so a failing row points to a single step of the filter.
    void customFilter_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<bool>("passes");

        const QVariantMap open = openMap();
        // insert replaces the value of a key that exists, so the same helper overrides "filter" or
        // "rating" and adds keys that the open map lacks.
        auto with = [&](std::initializer_list<std::pair<QString, QVariant>> changes) {
            QVariantMap map = open;
            for (const auto &change : changes)
                map.insert(change.first, change.second);
            return map;
        };
        // Removing a key is a case of its own: the rows below use it to pin what a missing
        // "filter" or "rating" does.
        auto without = [&](const QString &key) {
            QVariantMap map = open;
            map.remove(key);
            return map;
        };
        // Clears one bit and leaves the others set: for bit 4 the mask loses the value 16, and
        // only files that depend on that bit can change their result.
        auto bitsWithout = [&](int bit) { return with({{"filter", allBits() & ~(qint64(1) << bit)}}); };
        const FileItem landscapeJpeg = named("photo.jpg");

        QTest::newRow("open map passes") << open << landscapeJpeg << true;
        QTest::newRow("value that is no map") << QVariantMap() << landscapeJpeg << false;
        QTest::newRow("no filter key rejects") << without("filter") << landscapeJpeg << false;
        QTest::newRow("no filter key rejects square") << without("filter") << FB::ofKind(0, 1, 0, 0) << false;

        // Suffix matching looks at the name without its extension: "photo_edit" ends in "_edit",
        // but "photo" does not end in "jpg" even though the full file name does.
        QTest::newRow("suffix _edit on base name") << with({{"nameSuffix", "_edit"}}) << named("photo_edit.jpg") << true;
        QTest::newRow("suffix jpg is not the base name") << with({{"nameSuffix", "jpg"}}) << named("photo.jpg") << false;
        QTest::newRow("prefix ignores case") << with({{"namePrefix", "PHO"}}) << named("photo.jpg") << true;
        QTest::newRow("prefix elsewhere") << with({{"namePrefix", "oto"}}) << named("photo.jpg") << false;
        QTest::newRow("contains") << with({{"nameContains", "OT"}}) << named("photo.jpg") << true;
        QTest::newRow("contains not") << with({{"nameContains", "xyz"}}) << named("photo.jpg") << false;

        // A keyword is compared as a whole and without regard to case, so "beach" finds "Beach"
        // but not "beaches". Exclusion follows the same rule, and one hit among several keywords
        // is enough to refuse the file.
        QTest::newRow("keyword in any case") << with({{"keywordInclude", "beach"}}) << named("a.jpg", {"Beach"}) << true;
        QTest::newRow("keyword whole word") << with({{"keywordInclude", "beach"}}) << named("a.jpg", {"beaches"}) << false;
        QTest::newRow("keyword excluded") << with({{"keywordExclude", "BEACH"}}) << named("a.jpg", {"sea", "beach"}) << false;
        QTest::newRow("keyword not excluded") << with({{"keywordExclude", "beach"}}) << named("a.jpg", {"beaches"}) << true;

        // A file is checked only against the bit of its own orientation, so clearing the landscape
        // bit leaves a 20 x 30 file alone.
        QTest::newRow("landscape needs bit 4") << bitsWithout(4) << landscapeJpeg << false;
        QTest::newRow("portrait ignores bit 4") << bitsWithout(4) << FB::ofKind(0, 1, 20, 30) << true;
        QTest::newRow("square needs bit 6") << bitsWithout(6) << FB::ofKind(0, 1, 0, 0) << false;
        QTest::newRow("image needs bit 1") << bitsWithout(1) << landscapeJpeg << false;
        QTest::newRow("jpeg needs bit 7") << bitsWithout(7) << landscapeJpeg << false;
        QTest::newRow("project needs bit 12") << bitsWithout(12) << FB::ofKind(0, 6) << false;
        // For images, class 0 is governed by bit 13, class 1 by bit 7 and class 6 by bit 12. A
        // class such as 9 has no bit, and the format step then lets the file pass.
        QTest::newRow("other format needs bit 13") << bitsWithout(13) << FB::ofKind(0, 0) << false;
        QTest::newRow("unknown format class needs no format bit") << bitsWithout(13) << FB::ofKind(0, 9) << true;
        // A raw file needs two bits, 1 as a photo and 14 as raw. Its format class 0 is not looked
        // at, which is why clearing bit 13 has no effect.
        QTest::newRow("raw needs bit 1") << bitsWithout(1) << FB::ofKind(1, 0) << false;
        QTest::newRow("raw needs bit 14") << bitsWithout(14) << FB::ofKind(1, 0) << false;
        QTest::newRow("raw ignores bit 13") << bitsWithout(13) << FB::ofKind(1, 0) << true;
        QTest::newRow("video needs bit 2") << bitsWithout(2) << FB::ofKind(2, 0) << false;
        QTest::newRow("video ignores bit 1") << bitsWithout(1) << FB::ofKind(2, 0) << true;
        QTest::newRow("audio needs bit 3") << bitsWithout(3) << FB::ofKind(3, 0) << false;
        QTest::newRow("unflagged needs bit 18") << bitsWithout(18) << withFlag(0) << false;
        QTest::newRow("rejected needs bit 20") << bitsWithout(20) << withFlag(2) << false;
        QTest::newRow("picked ignores bit 20") << bitsWithout(20) << withFlag(1) << true;
        // Flag 5 corresponds to none of the bits 18 to 20, so the flag step has nothing to refuse.
        QTest::newRow("odd flag needs no bit") << bitsWithout(18) << withFlag(5) << true;

        // 1 << 3 is 8, which admits rating 3 alone: rating 4 tests the value 16, and 8 & 16 is 0.
        QTest::newRow("rating bit set") << with({{"rating", 1 << 3}}) << withRating(3) << true;
        QTest::newRow("rating bit unset") << with({{"rating", 1 << 3}}) << withRating(4) << false;
        // A missing mask acts as 0 and refuses even an unrated file. Rating 9 has no bit and
        // passes, the opposite of simple filter 16, which refuses ratings outside the range.
        QTest::newRow("no rating key rejects rated") << without("rating") << withRating(0) << false;
        QTest::newRow("rating outside 0-5 skips the step") << without("rating") << withRating(9) << true;

        FileItem july = landscapeJpeg;
        july.takenTime = FB::wallClock(2019, 7, 15);
        FileItem march = landscapeJpeg;
        march.takenTime = FB::wallClock(2019, 3, 15);
        // Only the modification time is set to a known date here. The 15th is far enough from both
        // ends of the month that no time-zone offset can move it out of July.
        FileItem noCapture = landscapeJpeg;
        noCapture.modifyTime = FB::wallClock(2019, 7, 15);
        // The date is year * 100 + month, and month 00 stands for the whole year: 201900 takes
        // March and July alike, 201907 only July.
        QTest::newRow("year takes July") << with({{"date", 201900}}) << july << true;
        QTest::newRow("year takes March") << with({{"date", 201900}}) << march << true;
        QTest::newRow("other year") << with({{"date", 202000}}) << july << false;
        QTest::newRow("July takes July") << with({{"date", 201907}}) << july << true;
        QTest::newRow("July refuses March") << with({{"date", 201907}}) << march << false;
        QTest::newRow("modification date stands in") << with({{"date", 201907}}) << noCapture << true;

        FileItem canon = landscapeJpeg;
        canon.make = "Canon";
        canon.model = "EOS R";
        FileItem modelOnly = landscapeJpeg;
        modelOnly.model = "Phone";
        QTest::newRow("make and model") << with({{"make", "Canon"}, {"model", "EOS R"}}) << canon << true;
        QTest::newRow("make is case-sensitive") << with({{"make", "canon"}}) << canon << false;
        QTest::newRow("other model") << with({{"make", "Canon"}, {"model", "EOS M"}}) << canon << false;
        // An empty make selects files without a make, but only if the model is known; a file with
        // neither is refused.
        QTest::newRow("empty make, model known") << with({{"make", ""}}) << modelOnly << true;
        QTest::newRow("empty make, nothing known") << with({{"make", ""}}) << landscapeJpeg << false;
        QTest::newRow("make without model key") << with({{"make", "Canon"}}) << canon << true;
    }

    void customFilter()
    {
        QFETCH(QVariantMap, map);
        QFETCH(FileItem, item);
        QFETCH(bool, passes);
        QCOMPARE(ImageFileModelFilter::checkFilter(17, map, item), passes);
    }

    void customFilterTakesNoMap()
    {
        // A value that holds a number, or nothing at all, must refuse the file rather than count
        // as a filter without conditions.
        QVERIFY(!ImageFileModelFilter::checkFilter(17, QVariant(42), named("a.jpg")));
        QVERIFY(!ImageFileModelFilter::checkFilter(17, QVariant(), named("a.jpg")));
    }

    void counters()
    {
        ImageFileModelFilter filter;
        // The two checks belong together: asking for a counter that was never touched gives 0 and
        // must not leave an entry in the map.
        QCOMPARE(filter.counter(0), 0);
        QVERIFY(filter.counterMap().isEmpty());

        FileItem rawGps = FB::ofKind(1, 0, 40, 30);
        rawGps.hasGps = 1;
        rawGps.rating = 5;
        rawGps.flag = 1;
        FileItem gif = FB::ofKind(0, 3, 10, 20);
        FileItem heic = FB::ofKind(0, 0, 10, 10);
        heic.rating = 0;
        heic.flag = 2;
        // Rating 8 and flag 7 are out of range, so the clip adds only to keys 0, 2 and 6, the last
        // because 0 x 0 counts as square.
        FileItem clip = FB::ofKind(2, 0, 0, 0);
        clip.rating = 8;
        clip.flag = 7;
        const QList<FileItem> items{rawGps, gif, heic, clip};
        for (const FileItem &item : items)
            filter.updateCounters(item, true);

        // Keys: every entry; orientation; kind and format class (the raw file at 14,
        // the other format at 13); GPS; ratings 0 to 5; flags 0 to 2.
        const QMap<int, int> expected{{0, 4},  {1, 3},  {2, 1},  {4, 1},  {5, 1},  {6, 2},   {9, 1},  {13, 1},
                                      {14, 1}, {15, 1}, {18, 1}, {19, 1}, {20, 1}, {100, 2}, {105, 1}};
        // Rating keys are 100 + rating. Key 1 is 3 from the raw file, the gif and the heic; key 6
        // is 2 from the heic and the clip; key 100 is 2 because the gif keeps the builder's rating
        // of 0.
        QCOMPARE(filter.counterMap(), expected);
        QCOMPARE(filter.counter(103), 0);
        QCOMPARE(filter.counter(16), 0);
        QCOMPARE(filter.counter(999), 0);

        // Taking an entry away and adding it back changes nothing.
        const QMap<int, int> before = filter.counterMap();
        for (const FileItem &item : items) {
            filter.updateCounters(item, false);
            // Guards against a removal that does nothing, which the comparison after adding the
            // file back could not detect.
            QVERIFY(filter.counterMap() != before);
            filter.updateCounters(item, true);
            QCOMPARE(filter.counterMap(), before);
        }

        filter.resetCounters();
        QVERIFY(filter.counterMap().isEmpty());
        // Counters are not held at zero: removing a file that was never added leaves -1 at each of
        // its keys. Key 2 stays absent because an update touches only the categories the file
        // belongs to.
        filter.updateCounters(gif, false);
        QCOMPARE(filter.counter(0), -1);
        QCOMPARE(filter.counter(9), -1);
        QCOMPARE(filter.counterMap().value(1), -1);
        QVERIFY(!filter.counterMap().contains(2));
    }
};

LV_TEST_CLASS(TstImageFileModelFilter)
#include "tst_imagefilemodelfilter.moc"
