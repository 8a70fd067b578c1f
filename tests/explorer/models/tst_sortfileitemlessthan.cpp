// The file list order: natural names, each column's key, descending orders with
// their ascending tie-break, capture times against modification times, and a
// strict weak order for any record values.
#include "LvTest.h"

#include "FileItemBuilder.h"
#include "SortFileItemLessThan.h"

#include <algorithm>
#include <limits>

namespace FB = FileItemBuilder;

namespace {

// The name feeds the tie-break and the size is the key, so a row can set the two against each
// other.
FileItem sized(const QString &name, qint64 fileSize)
{
    FileItem item = FB::image(name);
    item.fileSize = fileSize;
    return item;
}

// In milliseconds, the unit of the file times and of utcOffset.
constexpr qint64 kHour = 3600 * 1000;

} // namespace

class TstSortFileItemLessThan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: a must sort strictly before b in the column and order given.
    void before_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<FileItem>("a");
        QTest::addColumn<FileItem>("b");

        // The order passes through the table as an int, and before() casts it back to
        // Qt::SortOrder.
        const int asc = Qt::AscendingOrder;
        const int desc = Qt::DescendingOrder;
        // Digit runs compare as numbers, so 2 comes before 10. Plain text order would put IMG10
        // first, as "1" sorts before "2" and capitals before small letters.
        QTest::newRow("img2 before IMG10") << 0 << asc << FB::image("img2.jpg") << FB::image("IMG10.jpg");
        QTest::newRow("IMG10 before img2 descending") << 0 << desc << FB::image("IMG10.jpg") << FB::image("img2.jpg");
        QTest::newRow("same base name: by suffix") << 0 << asc << FB::image("a.jpg") << FB::image("a.png");
        QTest::newRow("base name before suffix") << 0 << asc << FB::image("a.zzz") << FB::image("b.aaa");
        // The names z and a pull the other way, and so would a case-sensitive comparison, which
        // puts "PNG" before "jpg".
        QTest::newRow("type ignores case") << 1 << asc << FB::image("z.jpg") << FB::image("a.PNG");
        QTest::newRow("type tie by name") << 1 << asc << FB::image("a2.JPG") << FB::image("a10.jpg");
        QTest::newRow("size") << 3 << asc << sized("b.jpg", 10) << sized("a.jpg", 20);
        QTest::newRow("size descending") << 3 << desc << sized("a.jpg", 20) << sized("b.jpg", 10);
        // With equal sizes the name decides, and that tie-break stays ascending: img2 still
        // precedes IMG10 in descending order. Only in column 0, where the name is the key itself,
        // does descending reverse it.
        QTest::newRow("size descending keeps names ascending")
            << 3 << desc << sized("img2.jpg", 10) << sized("IMG10.jpg", 10);
        // The low 32 bits of 1 << 40 are all zero, so a size cut to 32 bits would sort as 0,
        // before 1.
        QTest::newRow("size beyond 32 bits") << 3 << asc << sized("a.jpg", 1) << sized("b.jpg", qint64(1) << 40);

        // 300,000 x 300,000 overflows a 32-bit product; 70,000 x 70,000 too.
        QTest::newRow("huge pixel count last")
            << 2 << asc << FB::image("a.psd", 100, 100) << FB::image("b.psd", 300000, 300000);
        // The products are 4,900,000,000 and 90,000,000,000. Wrapped to signed 32 bits they would
        // be 605,032,704 and -194,313,216, which reverses the order.
        QTest::newRow("two huge pixel counts")
            << 2 << asc << FB::image("a.psd", 70000, 70000) << FB::image("b.psd", 300000, 300000);
        // 1000 x 1 is 1000 pixels and 40 x 40 is 1600, so the wider picture comes first, against
        // the order of both width and name.
        QTest::newRow("pixels, not width") << 2 << asc << FB::image("b.png", 1000, 1) << FB::image("a.png", 40, 40);
        QTest::newRow("pixel tie by name descending")
            << 2 << desc << FB::image("a.png", 10, 10) << FB::image("b.png", 100, 1);

        FileItem older = FB::image("z.jpg");
        older.modifyTime = 1000;
        FileItem newer = FB::image("a.jpg");
        newer.modifyTime = 2000;
        QTest::newRow("modification time") << 4 << asc << older << newer;
        QTest::newRow("modification time descending") << 4 << desc << newer << older;
    }

    void before()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(FileItem, a);
        QFETCH(FileItem, b);
        const SortFileItemLessThan less(column, Qt::SortOrder(order));
        // Checking both directions rules out a tie as well as a reversed order.
        QVERIFY(less(a, b));
        QVERIFY(!less(b, a));
    }

    void equalNamesHaveNoOrder()
    {
        const SortFileItemLessThan less(0, Qt::AscendingOrder);
        const FileItem a = FB::image("Photo 1.JPG");
        const FileItem b = FB::image("photo1.jpg"); // blanks are skipped, case ignored
        QVERIFY(!less(a, b));
        QVERIFY(!less(b, a));
        // Descending must not be the negation of ascending: for equal names that would answer true
        // both ways, which std::sort does not allow.
        const SortFileItemLessThan descending(0, Qt::DescendingOrder);
        QVERIFY(!descending(a, b));
        QVERIFY(!descending(b, a));
    }

    // Capture times are wall-clock readings; at UTC+1 a capture at 12:00 happened at
    // 11:00 UTC, so it sorts between modifications at 10:30 and 11:30 UTC.
    void captureAgainstModification()
    {
        SortFileItemLessThan less(5, Qt::AscendingOrder);
        // Replaces the offset taken from the machine's local time, so the expected order holds in
        // any time zone.
        less.utcOffset = kHour;
        FileItem captured = FB::image("c.jpg");
        captured.takenTime = FB::wallClock(2020, 6, 1, 12);
        captured.modifyTime = FB::wallClock(2023, 1, 1); // ignored: the capture time wins
        FileItem early = FB::image("b.jpg");
        early.modifyTime = FB::wallClock(2020, 6, 1, 10) + kHour / 2;
        FileItem late = FB::image("a.jpg");
        late.modifyTime = FB::wallClock(2020, 6, 1, 11) + kHour / 2;
        QVERIFY(less(early, captured));
        QVERIFY(less(captured, late));
        QVERIFY(!less(late, captured));

        // At UTC-2 the same capture happened at 14:00 UTC, after both.
        less.utcOffset = -2 * kHour;
        QVERIFY(less(late, captured));
        QVERIFY(less(early, captured));

        // A capture time of 0 or less counts as none.
        FileItem none = FB::image("d.jpg");
        none.takenTime = -5;
        none.modifyTime = FB::wallClock(2020, 6, 1, 10);
        QVERIFY(less(none, early));
    }

    void offsetComesFromLocalTime()
    {
        const SortFileItemLessThan less(5, Qt::AscendingOrder);
        // offsetFromUtc returns seconds, hence the factor 1000; widening to qint64 first matches
        // the type of the field.
        QCOMPARE(less.utcOffset, qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000);
    }

    // Records from files may hold any values: the order stays a strict weak order,
    // so sorting never leaves the list.
    void strictWeakOrderForExtremes()
    {
        const qint32 i32min = std::numeric_limits<qint32>::min();
        const qint32 i32max = std::numeric_limits<qint32>::max();
        const qint64 i64min = std::numeric_limits<qint64>::min();
        const qint64 i64max = std::numeric_limits<qint64>::max();
        QList<FileItem> items;
        // Products of these sides reach a magnitude of 2^62 (minimum times minimum), which fits in
        // 64 bits but not in 32.
        const QList<qint32> sides{i32min, -1, 0, 1, 46341, 300000, i32max};
        const QList<qint64> times{i64min, -1, 0, 1, i64max};
        int n = 0;
        for (qint32 w : sides) {
            for (qint32 h : {i32max, 0, i32min, 7}) {
                // The 28 items share five names, and the times repeat with the same period. Items
                // 0, 5 and 10 therefore tie in every column except pixels, which gives the
                // incomparability check below real ties to work on.
                FileItem item = FB::image(QStringLiteral("f%1.jpg").arg(n % 5));
                item.width = w;
                item.height = h;
                const qint64 t = times.at(n % times.size());
                item.fileSize = t;
                // The shift by two pairs unlike times: item 2 has capture time 0 and falls back to
                // the largest modification time, while item 3 has capture time 1 and the smallest
                // modification time.
                item.modifyTime = times.at((n + 2) % times.size());
                item.takenTime = t;
                items.append(item);
                ++n;
            }
        }
        for (int column = 0; column < 6; ++column) {
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SortFileItemLessThan less(column, order);
                // Turning a capture time into UTC subtracts the offset, so here it adds 14 hours.
                // For the largest qint64 a plain subtraction would overflow.
                less.utcOffset = -14 * kHour;
                for (const FileItem &a : items) {
                    // Irreflexive: no record precedes itself, even when its values are at the
                    // limits.
                    QVERIFY(!less(a, a));
                    for (const FileItem &b : items) {
                        if (less(a, b))
                            QVERIFY2(!less(b, a), qPrintable(QString::number(column)));
                        for (const FileItem &c : items) {
                            // All triples are tried, 28 * 28 * 28 = 21,952 for each column and
                            // order, because a break in transitivity may show up in one
                            // combination only.
                            if (less(a, b) && less(b, c))
                                QVERIFY(less(a, c));
                            // Incomparability is transitive too.
                            if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b))
                                QVERIFY(!less(a, c) && !less(c, a));
                        }
                    }
                }
                QList<FileItem> sorted = items;
                // std::sort has undefined behaviour unless the comparison is a strict weak order,
                // and may then run past the ends of the list. This is why the properties are
                // checked first.
                std::sort(sorted.begin(), sorted.end(), less);
                QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), less));
            }
        }
    }
};

LV_TEST_CLASS(TstSortFileItemLessThan)
#include "tst_sortfileitemlessthan.moc"
