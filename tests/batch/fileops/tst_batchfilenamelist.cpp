// The file list of the format and split dialogs: what loading inserts and where,
// what removing takes, and which dropped URLs become files.
#include "BatchFilenameListModel.h"
#include "FS.h"
#include "LvTest.h"

#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace
{

// The tests fill a BatchFilenameListModel with made-up paths and compare the rows, return values
// and signals that follow. This helper reads the paths back through the user role, the way a view
// would, so that they can be checked against the model's own toList. Loading and removing are
// driven by data tables, and each case starts with a new model. Only the test for dropped URLs
// needs real files, because it depends on what exists on disk.
QStringList filenameListPaths(const BatchFilenameListModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.index(row, 0).data(Qt::UserRole).toString();
    return paths;
}

} // namespace

class TstBatchFilenameList : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;

private Q_SLOTS:
    // A case first loads "listed", then "files" at "position". The columns "first" and "last" are
    // the rows the new files end up in, both -1 when nothing was inserted. Paths may repeat,
    // within one load as well as against rows already listed.
    void loadFiles_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("result");
        const QStringList two { "/p/a.jpg", "/p/b.jpg" };
        QTest::newRow("same path twice") << QStringList() << QStringList { "/p/a.jpg", "/p/a.jpg" } << -1 << 2
                                         << 0 << 1 << QStringList { "/p/a.jpg", "/p/a.jpg" };
        QTest::newRow("a listed path again") << two << QStringList { "/p/a.jpg" } << -1 << 1 << 2 << 2
                                             << QStringList { "/p/a.jpg", "/p/b.jpg", "/p/a.jpg" };
        // Every file is filtered out, so the position of 0 has no effect and the count is 0.
        QTest::newRow("only video and audio")
            << two << QStringList { "/p/clip.mp4", "/p/song.mp3", "/p/take.mov" } << 0 << 0 << -1 << -1
            << two;
        // The range counts only what was kept: two of three files go in, at rows 0 to 1, without a
        // gap for the video.
        QTest::newRow("video among photos")
            << QStringList() << QStringList { "/p/x.png", "/p/clip.mp4", "/p/y.tif" } << -1 << 2 << 0 << 1
            << QStringList { "/p/x.png", "/p/y.tif" };
        QTest::newRow("position 0 first, in input order")
            << two << QStringList { "/p/x.png", "/p/y.png" } << 0 << 2 << 0 << 1
            << QStringList { "/p/x.png", "/p/y.png", "/p/a.jpg", "/p/b.jpg" };
        QTest::newRow("position inside") << two << QStringList { "/p/x.png" } << 1 << 1 << 1 << 1
                                         << QStringList { "/p/a.jpg", "/p/x.png", "/p/b.jpg" };
        QTest::newRow("position -1 appends") << two << QStringList { "/p/x.png" } << -1 << 1 << 2 << 2
                                             << QStringList { "/p/a.jpg", "/p/b.jpg", "/p/x.png" };
        QTest::newRow("position at the end appends") << two << QStringList { "/p/x.png" } << 2 << 1 << 2 << 2
                                                     << QStringList { "/p/a.jpg", "/p/b.jpg", "/p/x.png" };
        // Position 9 in a list of two is treated as the end, so the file lands in row 2.
        QTest::newRow("position past the end appends")
            << two << QStringList { "/p/x.png" } << 9 << 1 << 2 << 2
            << QStringList { "/p/a.jpg", "/p/b.jpg", "/p/x.png" };
        QTest::newRow("nothing to load") << two << QStringList() << 0 << 0 << -1 << -1 << two;
    }
    void loadFiles()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, files);
        QFETCH(int, position);
        BatchFilenameListModel model;
        model.loadFiles(listed, -1, nullptr, nullptr);
        // The spy is created after the first load, so it sees only the insertion being tested.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        // 7 is a value no case expects, so an output that loadFiles left unwritten would fail the
        // comparison.
        int first = 7;
        int last = 7;
        QTEST(model.loadFiles(files, position, &first, &last), "inserted");
        QTEST(first, "first");
        QTEST(last, "last");
        QTEST(filenameListPaths(model), "result");
        QCOMPARE(model.toList(), filenameListPaths(model));
        // The insert signal must come exactly when a range is reported: a load that adds nothing
        // has to stay silent towards the views.
        QCOMPARE(inserts.isEmpty(), first < 0);
    }

    // The model is a flat list with one column, so a second column, a row past the end and a child
    // of a row must all give invalid indexes.
    void rowsShowTheNameAndHoldThePath()
    {
        BatchFilenameListModel model;
        model.loadFiles({ "/photos/2024/beach.jpg" }, -1, nullptr, nullptr);
        QCOMPARE(model.index(0, 0).data().toString(), QString("beach.jpg"));
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QString("/photos/2024/beach.jpg"));
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(1, 0).isValid());
        QVERIFY(!model.index(0, 0, model.index(0, 0)).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("file/filename"));
        QVERIFY(!model.headerData(1, Qt::Horizontal).isValid());
    }

    // A count that runs too far is cut at the end: from row 2, a count of 10 takes c, d and e and
    // leaves "ab". A start outside the list or a count of 0 is refused, and the rows stay as they
    // were.
    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("left");
        QTest::newRow("2, 10 clipped to the end") << 2 << 10 << true << "ab";
        QTest::newRow("1, 2") << 1 << 2 << true << "ade";
        QTest::newRow("5, 1 past the end") << 5 << 1 << false << "abcde";
        QTest::newRow("negative row") << -1 << 2 << false << "abcde";
        QTest::newRow("count 0") << 0 << 0 << false << "abcde";
    }
    // One-letter paths let the remaining rows be joined into a single short string. They load
    // because only video and audio are filtered out, not names without an extension.
    void removeRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        BatchFilenameListModel model;
        model.loadFiles({ "a", "b", "c", "d", "e" }, -1, nullptr, nullptr);
        QTEST(model.removeRows(row, count), "removed");
        QString left;
        for (const QString &path : model.toList())
            left += path;
        QTEST(left, "left");
    }

    void droppedUrls()
    {
        const QString dir = LvTest::newTempDir(mTemp);
        QVERIFY(LvTest::writeFile(dir + "/photo.jpg", "x"));
        QVERIFY(LvTest::writeFile(dir + "/notes.txt", "x"));
        QVERIFY(QDir().mkpath(dir + "/folder"));
        QVERIFY(QDir().mkpath(dir + "/Album.photoslibrary"));
        QVERIFY(LvTest::writeFile(dir + "/Album.photoslibrary/inner.jpg", "x"));
        // Linux has no bundle folders of its own; this one stands for one.
        FS::setBundleFoldersForTesting({ dir + "/Album.photoslibrary" });
        QMimeData data;
        // Only the photo and the text file should remain, in the order dropped. The folder, the
        // web address, the bundle, the file inside the bundle and the missing file all fall away,
        // while the file type plays no part at this stage.
        data.setUrls({ QUrl::fromLocalFile(dir + "/folder"), QUrl::fromLocalFile(dir + "/photo.jpg"),
            QUrl("https://example.org/photo.jpg"), QUrl::fromLocalFile(dir + "/Album.photoslibrary"),
            QUrl::fromLocalFile(dir + "/Album.photoslibrary/inner.jpg"),
            QUrl::fromLocalFile(dir + "/missing.jpg"), QUrl::fromLocalFile(dir + "/notes.txt") });
        const QList<QString> files = BatchFilenameListModel::extractFiles(data);
        // The setting is global and a failing QCOMPARE leaves the function at once, so it is put
        // back before the comparison and cannot carry over into later tests.
        FS::setBundleFoldersForTesting({});
        QCOMPARE(files, (QList<QString> { dir + "/photo.jpg", dir + "/notes.txt" }));
        QMimeData text;
        // A path given as plain text is no URL and yields nothing, even though the file exists.
        text.setText(dir + "/photo.jpg");
        QVERIFY(BatchFilenameListModel::extractFiles(text).isEmpty());
    }

    void clearEmptiesTheList()
    {
        BatchFilenameListModel model;
        model.loadFiles({ "a", "b" }, -1, nullptr, nullptr);
        // Clearing must reach the views as one model reset. The spy starts after the load, so
        // nothing from filling the list is counted.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 1);
        QVERIFY(model.toList().isEmpty());
    }
};

LV_TEST_CLASS(TstBatchFilenameList)
#include "tst_batchfilenamelist.moc"
