/*
 * Checks the capture-time edit model through its public calls: rows go in with setItems, times are
 * corrected with updateDateTime, and results come back both as display text and through toList.
 * The correction cases are table driven, and one body compares the return value, the originals,
 * the corrected column and the list for each row of the table. The remaining tests follow
 * insertion and removal with their signals, and probe indexes, roles and headers beyond the valid
 * range. Each test builds its own model, so no state carries over.
 */
#include "LvTest.h"

#include "MetaFixture.h"
#include "MetaTimeEditItemModel.h"

#include <QSignalSpy>

using MetaFixture::utcTime;

namespace {

// Rows named 1.jpg, 2.jpg, ... in /photos with the times given ("" for none).
QList<QVariant> items(const QStringList &times, int firstNumber = 1)
{
    // An empty string becomes a default QDateTime, which is invalid. firstNumber lets a second
    // batch continue the numbering: two times with firstNumber 3 give 3.jpg and 4.jpg.
    QList<QVariant> list;
    for (int i = 0; i < times.size(); ++i)
        list << QVariant::fromValue(qMakePair(QStringLiteral("/photos/%1.jpg").arg(firstNumber + i),
                                              times.at(i).isEmpty() ? QDateTime() : utcTime(times.at(i))));
    return list;
}

// Reads the top-level rows with the default display role. An invalid time shows as an empty
// string, so the result compares directly with the lists given to items().
QStringList column(const MetaTimeEditItemModel &model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, c).data().toString();
    return texts;
}

} // namespace

class TestCaptureTimeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateDateTime_data()
    {
        QTest::addColumn<QStringList>("originals");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QStringList>("corrected");
        QTest::addColumn<bool>("changed");
        const QStringList three{"2024-05-01 10:00:00", "2024-05-01 10:05:00", "2024-05-01 09:00:00"};
        // The offset is the target minus the first original: 11:30 - 10:00 = 1 h 30 min, so 10:05
        // becomes 11:35. The interval of 60000 must have no effect when shifting.
        QTest::newRow("shift by the first")
            << three << "2024-05-01 11:30:00" << true << qint64(60000)
            << QStringList{"2024-05-01 11:30:00", "2024-05-01 11:35:00", "2024-05-01 10:30:00"} << true;
        // The offset is -25 hours, so every row crosses into the previous day and keeps its
        // distance from the first.
        QTest::newRow("shift into the past, over a day")
            << three << "2024-04-30 09:00:00" << true << qint64(0)
            << QStringList{"2024-04-30 09:00:00", "2024-04-30 09:05:00", "2024-04-30 08:00:00"} << true;
        // Row i gets the target plus i times the interval, in milliseconds. Row order counts, not
        // the order of the originals: the third row has the earliest original and still gets
        // 00:02.
        QTest::newRow("set with a minute between")
            << three << "2020-01-01 00:00:00" << false << qint64(60000)
            << QStringList{"2020-01-01 00:00:00", "2020-01-01 00:01:00", "2020-01-01 00:02:00"} << true;
        QTest::newRow("set all alike") << three << "2020-01-01 00:00:00" << false << qint64(0)
                                       << QStringList{"2020-01-01 00:00:00", "2020-01-01 00:00:00",
                                                      "2020-01-01 00:00:00"}
                                       << true;
        // A zero offset leaves the corrected times equal to the originals, and the call then
        // reports no change.
        QTest::newRow("shift to the first's own time") << three << "2024-05-01 10:00:00" << true << qint64(0)
                                                       << three << false;
        QTest::newRow("set one row to its own time")
            << QStringList{"2024-05-01 10:00:00"} << "2024-05-01 10:00:00" << false << qint64(0)
            << QStringList{"2024-05-01 10:00:00"} << false;
        // A row without an original has nothing to shift and stays empty. The result is still true
        // because the first row moved.
        QTest::newRow("invalid original, shift")
            << QStringList{"2024-05-01 10:00:00", ""} << "2024-05-01 11:00:00" << true << qint64(0)
            << QStringList{"2024-05-01 11:00:00", ""} << true;
        // Setting needs no original, so the empty row gets 10:00 + 3600000 ms = 11:00. The first
        // row keeps its time, so the change comes from the second alone.
        QTest::newRow("invalid original, set")
            << QStringList{"2024-05-01 10:00:00", ""} << "2024-05-01 10:00:00" << false << qint64(3600000)
            << QStringList{"2024-05-01 10:00:00", "2024-05-01 11:00:00"} << true;
        // Without a valid first time there is no offset to derive, so even the valid second row
        // stays put.
        QTest::newRow("invalid first, shift moves nothing")
            << QStringList{"", "2024-05-01 10:00:00"} << "2024-05-01 11:00:00" << true << qint64(0)
            << QStringList{"", "2024-05-01 10:00:00"} << false;
        QTest::newRow("empty") << QStringList{} << "2024-05-01 11:00:00" << true << qint64(0) << QStringList{}
                               << false;
    }

    void updateDateTime()
    {
        QFETCH(QStringList, originals);
        QFETCH(QString, target);
        QFETCH(bool, shift);
        QFETCH(qint64, interval);
        QFETCH(QStringList, corrected);
        QFETCH(bool, changed);
        MetaTimeEditItemModel model;
        model.setItems(items(originals));
        QCOMPARE(model.updateDateTime(utcTime(target), shift, interval), changed);
        // Column 1 keeps the originals whatever the correction; only column 2 moves.
        QCOMPARE(column(model, 1), originals);
        QCOMPARE(column(model, 2), corrected);
        const auto list = model.toList();
        // Compared before the loop, since a failing QCOMPARE leaves the function and so keeps
        // at(i) within range.
        QCOMPARE(list.size(), corrected.size());
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i).second.isValid() ? list.at(i).second.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                 : QString(),
                     corrected.at(i));
    }

    void rowsComeAndGo()
    {
        MetaTimeEditItemModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // An empty batch must not announce any rows.
        model.setItems({});
        QCOMPARE(inserted.size(), 0);
        model.setItems(items({"2024-05-01 10:00:00", "2024-05-01 10:01:00"}, 1));
        // A second call appends instead of replacing. rowsInserted carries parent, first and last,
        // so arguments 1 and 2 are rows 2 and 3 here.
        model.setItems(items({"2024-05-01 10:02:00", "2024-05-01 10:03:00"}, 3));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 2);
        QCOMPARE(inserted.at(1).at(2).toInt(), 3);
        QCOMPARE(column(model, 0), (QStringList{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
        QCOMPARE(model.toList().first().first, QStringLiteral("/photos/1.jpg"));

        // With four rows, 4 is one past the end. A negative start, a zero count and a valid parent
        // are refused too, and none of these calls may alter the rows.
        QVERIFY(!model.removeRows(4, 1));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 0));
        QVERIFY(!model.removeRows(0, 1, model.index(0, 0)));
        QCOMPARE(model.rowCount(), 4);
        // The count is cut to what is there: from row 1 only three of the ten rows exist, so the
        // signal names rows 1 to 3.
        QVERIFY(model.removeRows(1, 10));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 3);
        QCOMPARE(column(model, 0), QStringList{"1.jpg"});
        QVERIFY(!model.removeRows(1, 1));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        // The root reports children even with no rows left, unlike an item of the model, which
        // never has any.
        QVERIFY(model.hasChildren());
        QVERIFY(!model.updateDateTime(utcTime("2024-05-01 10:00:00"), true, 0));
    }

    void indexesAndHeaders()
    {
        MetaTimeEditItemModel model;
        model.setItems(items({"2024-05-01 10:00:00", ""}));
        QCOMPARE(model.columnCount(), 3);
        // Valid columns are 0 to 2 and valid rows 0 and 1, so both probes lie just past the end.
        QVERIFY(!model.index(0, 3).isValid());
        QVERIFY(!model.index(2, 0).isValid());
        QVERIFY(!model.index(0, 0, model.index(0, 0)).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(!model.hasChildren(model.index(0, 0)));
        QCOMPARE(model.index(1, 1).data().toString(), QString());
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("file/filename"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("date/correctedtime"));
        QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
};

LV_TEST_CLASS(TestCaptureTimeModel)
#include "tst_capturetimemodel.moc"
