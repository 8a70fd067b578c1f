/*
 * Exercises the ordered item store by adding, listing, moving, removing and renaming rows and
 * reading them back. The store tests share the object that UserSetDatabase::instance() returns, so
 * rows stay behind for the tests that follow. A type code used for the first time starts its SEQ
 * at 1, and several expectations rest on that. The helpers reduce a list to IDs or SEQ values in
 * the order list() gave, so one comparison covers both content and sorting.
 */
#include "LvTest.h"

#include "CoStandardPaths.h"
#include "UserSetDatabase.h"

#include <sys/stat.h>

namespace {
QList<qint64> ids(const QList<UserSetItem> &items)
{
    QList<qint64> out;
    for (const UserSetItem &item : items)
        out << item.id;
    return out;
}

QList<qint64> seqs(const QList<UserSetItem> &items)
{
    QList<qint64> out;
    for (const UserSetItem &item : items)
        out << item.seq;
    return out;
}
} // namespace

// Each test uses its own type codes: the store is one per process.
class TstUserSetDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first use opens it; its file is readable by its owner alone, whatever
    // the umask.
    void opensInTheDataFolder()
    {
        // Under mask 022 a file created with 0666 would end up as 0644, so the 0600 below must
        // come from the store and not from the caller's environment.
        const mode_t mask = ::umask(022);
        UserSetDatabase *db = UserSetDatabase::instance();
        QVERIFY(db->isValid());
        QVERIFY(db->addItem(90, "first", "{}") > 0);
        ::umask(mask);
        QCOMPARE(UserSetDatabase::instance(), db);
        QCOMPARE(LvTest::fileMode(CoStandardPaths::data() + "/userset.sqlite"), 0600);
    }

    void sequenceGrowsAfterDeletions()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        // Taken before the first insert, as a lower bound in milliseconds for createTime.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 a = db->addItem(10, "a", "1");
        const qint64 b = db->addItem(10, "b", "2");
        const qint64 c = db->addItem(10, "c", "3");
        QVERIFY(a >= 0 && b > a && c > b);
        QCOMPARE(seqs(db->list(10)), (QList<qint64>{1, 2, 3}));
        QVERIFY(db->list(10).first().createTime >= before);

        // Only b with SEQ 2 remains. Numbering by row count would give d the value 1 + 1 = 2 and
        // collide with b; the largest plus one gives 3.
        QVERIFY(db->removeItem(c));
        QVERIFY(db->removeItem(a));
        const qint64 d = db->addItem(10, "d", "4");
        // The largest SEQ left is 2: the new item comes after it, the gap stays.
        QCOMPARE(ids(db->list(10)), (QList<qint64>{b, d}));
        QCOMPARE(seqs(db->list(10)), (QList<qint64>{2, 3}));
    }

    void movesUpAndDown()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        const qint64 a = db->addItem(20, "a", "");
        const qint64 b = db->addItem(20, "b", "");
        // The last argument of moveItem() is a target SEQ, not a row index.
        const qint64 c = db->addItem(20, "c", "");
        // c up to the place of a.
        QVERIFY(db->moveItem(20, c, 1));
        QCOMPARE(ids(db->list(20)), (QList<qint64>{c, a, b}));
        // c down past a: a's SEQ plus one.
        const QList<UserSetItem> items = db->list(20);
        // If a holds SEQ s, the target is s + 1. b comes after a, so it is at s + 1 or later and
        // is pushed back, which puts c between them.
        QVERIFY(db->moveItem(20, c, items.at(1).seq + 1));
        QCOMPARE(ids(db->list(20)), (QList<qint64>{a, c, b}));
        // A SEQ no item has yet still shifts everything at or after it.
        QVERIFY(db->moveItem(20, a, 100));
        // The item takes exactly the SEQ asked for, even far past the others.
        QCOMPARE(ids(db->list(20)), (QList<qint64>{c, b, a}));
        QCOMPARE(db->list(20).last().seq, qint64(100));
    }

    void typesStayApart()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        const qint64 x = db->addItem(30, "x", "");
        const qint64 y = db->addItem(31, "y", "");
        QCOMPARE(ids(db->list(30)), QList<qint64>{x});
        QCOMPARE(db->list(31).first().seq, qint64(1));
        // y also has SEQ 1, so a shift that ignored the type would move it as well.
        QVERIFY(db->moveItem(30, x, 1));
        QCOMPARE(db->list(31).first().seq, qint64(1));
        QVERIFY(db->list(32).isEmpty());
        // Removal goes by ID alone.
        QVERIFY(db->removeItem(y));
        QVERIFY(db->list(31).isEmpty());
    }

    void namesAndValuesAreTrimmedOnReading()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        const qint64 id = db->addItem(40, "  padded \n", "\t{\"a\":1}  ");
        const UserSetItem item = db->list(40).first();
        QCOMPARE(item.name, QStringLiteral("padded"));
        QCOMPARE(item.value, QStringLiteral("{\"a\":1}"));
        QCOMPARE(item.type, 40);
        QCOMPARE(item.id, id);
    }

    void rename()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        const qint64 id = db->addItem(50, "old", "v");
        UserSetItem item;
        QVERIFY(db->renameItem(50, id, "new name", &item));
        QCOMPARE(item.name, QStringLiteral("new name"));
        QCOMPARE(item.value, QStringLiteral("v"));
        QCOMPARE(item.seq, qint64(1));
        // Wrong type or missing ID: the statement runs, but there is no row to read.
        QVERIFY(db->renameItem(50, id + 1000, "x", nullptr));
        // With an output item the result tells whether the row could be read back. With nullptr,
        // as above, true does not prove that the row exists.
        QVERIFY(!db->renameItem(50, id + 1000, "x", &item));
        QVERIFY(!db->renameItem(51, id, "x", &item));
        QCOMPARE(db->list(50).first().name, QStringLiteral("new name"));
    }

    void hostileTextIsOnlyData()
    {
        UserSetDatabase *db = UserSetDatabase::instance();
        // Pasted into the SQL, the quote would end the string and the rest would run as a
        // statement of its own.
        const QString evil = "x'); DROP TABLE USERSET; --";
        const qint64 id = db->addItem(60, evil, evil);
        QVERIFY(id >= 0);
        QCOMPARE(db->list(60).first().name, evil);
        // Renaming takes text through another statement, so it is tried too.
        QVERIFY(db->renameItem(60, id, evil + "2", nullptr));
        QCOMPARE(db->list(60).size(), 1);
    }

    void debugForm()
    {
        UserSetItem item;
        item.id = 7;
        item.type = 1;
        item.name = "n";
        item.value = "v";
        // SEQ is not part of the debug text, so 99 must not show up below.
        item.seq = 99;
        item.createTime = 123;
        QString text;
        // The item prints without quotes or spaces; the quoted text after it shows that the
        // stream's own formatting is back.
        QDebug(&text) << item << QStringLiteral("after");
        QCOMPARE(text, QStringLiteral("7,1,n,v,123 \"after\" "));
    }
};

LV_TEST_CLASS(TstUserSetDatabase)
#include "tst_usersetdatabase.moc"
