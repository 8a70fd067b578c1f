// The file strip model over real files in the test's home and the real thumbnail
// engine: loading with its duplicate and name rules, dropped files and folders,
// copies, moves, removal, the background completion of entries and their
// thumbnails, renames and reloads; and the cell painter of file strips. A model
// tester checks the item model rules throughout.
#include "LvTest.h"

#include "TnListItemDelegate.h"
#include "TnListModel.h"
#include "ThumbnailCache.h"
#include "ThumbnailFile.h"

#include "../thumbnail/ThumbnailFixture.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>

namespace TF = ThumbnailFixture;

namespace {

using Rows = QList<int>;

// The model with rows 0..n-1 named "0.jpg".."<n-1>.jpg" in one folder (files that
// need not exist for the list rules).
struct Listed
{
    // The tester keeps a pointer to the model. Members are destroyed in reverse order, so
    // declaring the model first means the tester goes before the model it watches.
    TnListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // The paths differ from each other, so the duplicate rule drops none and row i holds the file
    // named i. The two null pointers say that the caller does not want the inserted range.
    explicit Listed(int count)
    {
        QList<QString> paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("/strip/%1.jpg").arg(i);
        model.loadFiles(paths, -1, nullptr, nullptr);
    }

    // The numbers of the rows' files, in row order.
    Rows order() const
    {
        // The text before the first dot is the number: "4.jpg" gives 4. A copied row repeats its
        // number, so one list comparison shows both where copies went and which file they came
        // from.
        Rows rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data(HIconListModel::StripNameRole).toString().section('.', 0, 0).toInt();
        return rows;
    }
};

// Whole names in row order, for the tests whose files are not numbered.
QStringList namesTnlistmodel(const TnListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data(HIconListModel::StripNameRole).toString();
    return list;
}

// The caller owns the returned object; the tests here hold it in a unique_ptr. A string containing
// "://" is parsed as a URL, anything else becomes a local file URL, so one list can mix remote and
// local entries.
QMimeData *urlsOf(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// The images read here have no alpha channel, so image.pixel() reports full opacity and the result
// compares equal to a QColor built from red, green and blue alone.
QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

// Each test builds its own model, but the thumbnail cache is one instance shared by all of them,
// which is why init() resets it. Tests that need real files take a folder from newFolder(). The
// slots ending in _data supply the rows for the test of the same name, which then runs once per
// row.
class TstTnListModel : public QObject
{
    Q_OBJECT

    QString mDir;
    // Counts up across the tests of a run and is not reset, so no two tests share a folder.
    int mSerial = 0;

    // The increment comes first, so the folders are strip1, strip2 and so on.
    QString newFolder()
    {
        const QString dir = QStringLiteral("%1/strip%2").arg(QDir::homePath()).arg(++mSerial);
        QDir().mkpath(dir);
        return dir;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. A thumbnail left in
    // the shared cache could otherwise fill a cell that a test expects to be empty at first.
    void init()
    {
        ThumbnailCache::instance()->holdRequests(false);
        ThumbnailCache::instance()->reset();
    }

    void loadingSkipsListedFilesAndFilteredNames()
    {
        TnListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(&model, &HIconListModel::rowCountChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Start values that no call here returns, so the checks below prove that the outputs were
        // written.
        int first = 7;
        int last = 7;
        // The third path repeats the first within the same call, so two rows are added. The row
        // count signal comes once per call and carries the new total, not the number added.
        QCOMPARE(model.loadFiles({"/a/1.jpg", "/a/2.JPG", "/a/1.jpg"}, -1, &first, &last), 2);
        QCOMPARE(first, 0);
        QCOMPARE(last, 1);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.last().at(0).toInt(), 2);

        // A file already listed, and nothing left to add.
        QCOMPARE(model.loadFiles({"/a/2.JPG"}, 0, &first, &last), 0);
        // When nothing is added both outputs become -1, and neither the insertion signal nor the
        // row count signal is sent.
        QCOMPARE(first, -1);
        QCOMPARE(last, -1);
        QCOMPARE(model.loadFiles({}, 0, &first, &last), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(counts.count(), 1);

        // Inserted in front of a row; a row out of range appends.
        model.setFilenameFilters({"*.jpg", "*.png"});
        // The patterns ignore case: 3.PNG and 5.Jpg pass, 4.gif does not. The two files take rows
        // 1 and 2 and push 2.JPG from row 1 to row 3.
        QCOMPARE(model.loadFiles({"/b/3.PNG", "/b/4.gif", "/b/5.Jpg"}, 1, &first, &last), 2);
        QCOMPARE(first, 1);
        QCOMPARE(last, 2);
        // Four rows exist at this point, so row 99 is out of range and the file lands at row 4.
        QCOMPARE(model.loadFiles({"/b/6.jpg"}, 99, &first, &last), 1);
        QCOMPARE(first, 4);
        QCOMPARE(namesTnlistmodel(model), (QStringList{"1.jpg", "3.PNG", "5.Jpg", "2.JPG", "6.jpg"}));

        // Filters act on loading only; none admits every name.
        model.setFilenameFilters({"*.gif"});
        // None of the five names matches "*.gif", yet the rows stay.
        QCOMPARE(model.rowCount(), 5);
        model.setFilenameFilters({});
        // The earlier refusal of 4.gif left no trace, so it is not taken for a duplicate now. With
        // no filters even a name without an extension is accepted.
        QCOMPARE(model.loadFiles({"/b/4.gif", "/b/notes"}, -1, nullptr, nullptr), 2);
        QVERIFY(model.findPath("/b/notes"));
        QVERIFY(!model.findPath("/b/none"));

        // Before its record arrives an entry answers its path and names.
        const QModelIndex at = model.index(0, 0);
        QCOMPARE(at.data(HIconListModel::StripPathRole).toString(), QStringLiteral("/a/1.jpg"));
        QCOMPARE(at.data(HIconListModel::StripDragRole).toString(), QStringLiteral("/a/1.jpg"));
        QCOMPARE(at.data(HIconListModel::StripFolderRole).toString(), QStringLiteral("/a"));
        QVERIFY(!at.data(Qt::DisplayRole).isValid());
        // The index one past the last row is invalid, and so is one in a second column.
        QVERIFY(!model.index(model.rowCount(), 0).isValid());
        QVERIFY(!model.index(0, 1).isValid());
    }

    void droppedFilesAndFolders()
    {
        const QString dir = newFolder();
        const QString folder = dir + "/folder";
        QVERIFY(LvTest::writeFile(dir + "/loose.jpg", "x"));
        QVERIFY(LvTest::writeFile(folder + "/a.jpg", "x"));
        QVERIFY(LvTest::writeFile(folder + "/b.png", "x"));
        QVERIFY(LvTest::writeFile(folder + "/.hidden.jpg", "x"));
        QVERIFY(LvTest::writeFile(folder + "/sub/deep.jpg", "x"));
        // Two kinds of link are covered: one to a file, inside the scanned folder, and one to a
        // folder, dropped directly.
        QVERIFY(QFile::link(dir + "/loose.jpg", folder + "/link.jpg"));
        QVERIFY(QFile::link(folder, dir + "/folderlink"));

        TnListModel model;
        std::unique_ptr<QMimeData> onlyFolder(urlsOf({folder}));
        std::unique_ptr<QMimeData> folderAndFile(urlsOf({folder, dir + "/loose.jpg"}));
        std::unique_ptr<QMimeData> links(urlsOf({folder + "/link.jpg", dir + "/folderlink"}));
        // A URL that is not local, and a local path where no file exists.
        std::unique_ptr<QMimeData> remote(urlsOf({"https://example.com/a.jpg", dir + "/missing.jpg"}));

        // Folder scanning off: a folder alone is refused and adds nothing.
        QVERIFY(!model.isDropAcceptable(*onlyFolder));
        // One usable file is enough for the drop to be accepted; the folder beside it is passed
        // over when loading.
        QVERIFY(model.isDropAcceptable(*folderAndFile));
        QVERIFY(!model.isDropAcceptable(*links));
        QVERIFY(!model.isDropAcceptable(*remote));
        int first = -1;
        int last = -1;
        QCOMPARE(model.loadMimeData(*folderAndFile, -1, &first, &last), 1);
        QCOMPARE(namesTnlistmodel(model), QStringList{"loose.jpg"});

        // Scanning on: the plain files directly inside, no hidden ones, no links,
        // nothing from below.
        model.setScanSubdirsEnabled(true);
        QVERIFY(model.isDropAcceptable(*onlyFolder));
        QVERIFY(!model.isDropAcceptable(*links));
        // The drop names loose.jpg as well, but that file is already listed. Of the folder's
        // contents a.jpg and b.png remain, so the result is 2, at rows 0 and 1.
        QCOMPARE(model.loadMimeData(*folderAndFile, 0, &first, &last), 2);
        QCOMPARE(first, 0);
        QCOMPARE(last, 1);
        QStringList added = namesTnlistmodel(model).mid(0, 2);
        // Sorted because the test does not depend on the order in which the folder is read.
        added.sort();
        QCOMPARE(added, (QStringList{"a.jpg", "b.png"}));
        QCOMPARE(model.loadMimeData(*links, -1, &first, &last), 0);
        QCOMPARE(model.loadMimeData(*remote, -1, &first, &last), 0);
        QCOMPARE(model.rowCount(), 3);

        // Filters apply to a folder's files too.
        TnListModel filtered;
        filtered.setScanSubdirsEnabled(true);
        filtered.setFilenameFilters({"*.png"});
        // Of the two plain files in the folder, a.jpg fails the pattern and b.png passes.
        QCOMPARE(filtered.loadMimeData(*onlyFolder, -1, nullptr, nullptr), 1);
        QCOMPARE(namesTnlistmodel(filtered), QStringList{"b.png"});
    }

    void duplicatesAreInsertedAfterTheLastIndex()
    {
        Listed l(6);
        // Set before copying, to show further down that a copy takes the user data along.
        l.model.setData(l.model.index(4, 0), QStringLiteral("four"), HIconListModel::StripUserDataRole);
        l.model.setMultipleEntryEnabled(false);
        int first = 9;
        int last = 9;
        // With multiple entries off the call returns 0 and leaves both outputs untouched, unlike a
        // load that adds nothing, which sets them to -1.
        QCOMPARE(l.model.duplicateItems({l.model.index(4, 0), l.model.index(1, 0)}, &first, &last), 0);
        QCOMPARE(first, 9);
        QCOMPARE(last, 9);

        l.model.setMultipleEntryEnabled(true);
        QSignalSpy counts(&l.model, &HIconListModel::rowCountChanged);
        // The position follows the last index of the list as passed, not the highest row. The list
        // is rows 4 and 1, so the copies go in after row 1, in the order given: 4 at row 2 and 1
        // at row 3.
        QCOMPARE(l.model.duplicateItems({l.model.index(4, 0), l.model.index(1, 0)}, &first, &last), 2);
        QCOMPARE(first, 2);
        QCOMPARE(last, 3);
        QCOMPARE(l.order(), (Rows{0, 1, 4, 1, 2, 3, 4, 5}));
        QCOMPARE(l.model.index(2, 0).data(HIconListModel::StripUserDataRole).toString(), QStringLiteral("four"));
        QCOMPARE(counts.count(), 1);
        // Only indexes of rows that exist count.
        QCOMPARE(l.model.duplicateItems({QModelIndex()}, &first, &last), 0);
        // Here copying is allowed but no index is usable, so the output is reset to -1.
        QCOMPARE(first, -1);
    }

    // The target is counted in rows before the move and names the row in front of which the block
    // lands. Moving 2..3 to 5 puts them before old row 5, giving 0 1 4 2 3 5. With six rows,
    // targets 0 to 6 are in range.
    void moves_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("to");
        QTest::addColumn<Rows>("order");
        QTest::addColumn<bool>("moved");
        // Target 4 is the row just after the block, so nothing would change; this counts as no
        // move and sends no signal.
        QTest::newRow("onto itself") << 2 << 3 << 4 << Rows{0, 1, 2, 3, 4, 5} << false;
        QTest::newRow("one on") << 2 << 3 << 5 << Rows{0, 1, 4, 2, 3, 5} << true;
        QTest::newRow("to the end") << 0 << 1 << 6 << Rows{2, 3, 4, 5, 0, 1} << true;
        QTest::newRow("back") << 4 << 5 << 1 << Rows{0, 4, 5, 1, 2, 3} << true;
        QTest::newRow("to the front") << 5 << 5 << 0 << Rows{5, 0, 1, 2, 3, 4} << true;
        QTest::newRow("past the end") << 0 << 1 << 7 << Rows{0, 1, 2, 3, 4, 5} << false;
        QTest::newRow("negative") << 2 << 3 << -1 << Rows{0, 1, 2, 3, 4, 5} << false;
        // Row 6 does not exist. The whole move is refused rather than cut down to row 5.
        QTest::newRow("rows out of range") << 5 << 6 << 0 << Rows{0, 1, 2, 3, 4, 5} << false;
    }
    void moves()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, to);
        QFETCH(Rows, order);
        QFETCH(bool, moved);
        Listed l(6);
        QSignalSpy changed(&l.model, &HIconListModel::orderChanged);
        l.model.moveRows(first, last, to);
        QCOMPARE(l.order(), order);
        // Listeners hear of a new order once per real move and not at all for a refused one.
        QCOMPARE(changed.count(), moved ? 1 : 0);
    }

    void removal()
    {
        Listed l(7);
        QSignalSpy counts(&l.model, &HIconListModel::rowCountChanged);
        // A count that runs past the end is cut: of the ten rows asked for, 5 and 6 exist and are
        // removed, and the call still succeeds.
        QVERIFY(l.model.removeRows(5, 10));
        QCOMPARE(l.order(), (Rows{0, 1, 2, 3, 4}));
        QCOMPARE(counts.count(), 1);
        // Five rows are left, so row 5 is one past the end. The calls after it try a negative row,
        // a count of zero, and a valid parent, which a flat list refuses because its rows have no
        // children.
        QVERIFY(!l.model.removeRows(5, 1));
        QVERIFY(!l.model.removeRows(-1, 1));
        QVERIFY(!l.model.removeRows(0, 0));
        QVERIFY(!l.model.removeRows(0, 1, l.model.index(0, 0)));
        QCOMPARE(l.model.rowCount(), 5);

        Listed seven(7);
        QVERIFY(!seven.model.removeRows(7, 1));
        QSignalSpy reset(&seven.model, &QAbstractItemModel::modelReset);
        QSignalSpy sevenCounts(&seven.model, &HIconListModel::rowCountChanged);
        seven.model.clear();
        QCOMPARE(seven.model.rowCount(), 0);
        // Clearing is announced by a model reset alone. Code that tracks the number of rows must
        // listen for the reset too, because the row count signal is not sent.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(sevenCounts.count(), 0);
    }

    void setDataTakesNamesPathsAndUserData()
    {
        Listed l(2);
        const QModelIndex at = l.model.index(1, 0);
        QSignalSpy changed(&l.model, &QAbstractItemModel::dataChanged);
        QVERIFY(l.model.setData(at, QStringLiteral("/other"), HIconListModel::StripFolderRole));
        QVERIFY(l.model.setData(at, QStringLiteral("x.png"), HIconListModel::StripNameRole));
        QVERIFY(l.model.setData(at, QStringLiteral("/other/x.png"), HIconListModel::StripPathRole));
        QVERIFY(l.model.setData(at, 42, HIconListModel::StripUserDataRole));
        // The thumbnail role is not writable through setData().
        QVERIFY(!l.model.setData(at, QImage(4, 4, QImage::Format_RGB32), HIconListModel::StripThumbnailRole));
        QVERIFY(!l.model.setData(QModelIndex(), 1, HIconListModel::StripUserDataRole));
        // The accepted writes above send no dataChanged, so a caller who wants a repaint must see
        // to it.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(at.data(HIconListModel::StripFolderRole).toString(), QStringLiteral("/other"));
        QCOMPARE(at.data(HIconListModel::StripNameRole).toString(), QStringLiteral("x.png"));
        QVERIFY(l.model.findPath("/other/x.png"));
        QCOMPARE(at.data(HIconListModel::StripUserDataRole).toInt(), 42);
    }

    // From the first paint to a shown thumbnail: the file is queued once, its record
    // arrives, the cache decodes at the cell size, and every copy of the file hears
    // of it.
    void entriesAreCompletedInTheBackground()
    {
        const QString dir = newFolder();
        const QString path = TF::writePicture(dir + "/photo.png", QSize(400, 200), Qt::darkCyan);
        QVERIFY(!path.isEmpty());
        TnListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The 400x200 picture fits this cell at 80x40, the size checked further down.
        model.setCellSize(QSize(80, 80), false);
        model.loadFiles({path, dir + "/missing.png"}, -1, nullptr, nullptr);
        // Written before the file record arrives, so the later check shows that the arriving
        // record does not wipe it.
        model.setData(model.index(0, 0), QStringLiteral("kept"), HIconListModel::StripUserDataRole);
        QSignalSpy updates(model.thumbnailFile(), &ThumbnailFile::itemUpdated);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Only the cache is read while scrolling: nothing is queued.
        QVERIFY(model.index(0, 0).data(HIconListModel::StripCachedThumbnailRole).value<QImage>().isNull());
        // A fixed wait, since the absence of a request can only be seen by giving one time to show
        // up.
        QTest::qWait(100);
        QCOMPARE(updates.count(), 0);

        // Repeated paints before the record arrives: one request.
        for (int i = 0; i < 3; ++i)
            QVERIFY(model.index(0, 0).data(HIconListModel::StripThumbnailRole).value<QImage>().isNull());
        QVERIFY(LvTest::waitFor([&] { return changed.count() >= 1; }));
        // Leaves time for a second record or repaint to arrive, which the exact counts below would
        // catch.
        QTest::qWait(100);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        const FileItem record = updates.first().at(0).value<FileItem>();
        // The record carries an image id and the size of the original picture, not that of the
        // thumbnail.
        QVERIFY(record.imageId >= 0);
        QCOMPARE(record.width, 400);
        const QModelIndex at = model.index(0, 0);
        QCOMPARE(at.data(HIconListModel::StripUserDataRole).toString(), QStringLiteral("kept"));
        QCOMPARE(at.data(HIconListModel::StripPathRole).toString(), path);

        // A copy shares the file: the decode that the loading thumbnail queues (at
        // the cell size) repaints both.
        model.duplicateItems({at}, nullptr, nullptr);
        changed.clear();
        QVERIFY(at.data(HIconListModel::StripThumbnailRole).value<QImage>().isNull());
        QVERIFY(LvTest::waitFor([&] { return changed.count() >= 2; }));
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 1);
        QCOMPARE(at.data(HIconListModel::StripThumbnailRole).value<QImage>().size(), QSize(80, 40));
        QCOMPARE(model.index(1, 0).data(HIconListModel::StripCachedThumbnailRole).value<QImage>().size(),
                 QSize(80, 40));
        // Decoding and copying asked for no further record: the one from the first paint serves
        // both rows.
        QCOMPARE(updates.count(), 1);

        // A file that cannot be read stays an empty cell and is asked for once.
        for (int i = 0; i < 2; ++i) {
            model.index(2, 0).data(HIconListModel::StripThumbnailRole);
            QTest::qWait(150);
        }
        QVERIFY(model.index(2, 0).data(HIconListModel::StripThumbnailRole).value<QImage>().isNull());
        // One update belongs to the photo, and the unreadable file may add one at most. The bound
        // holds whether or not the file thread reports on a file it cannot read.
        QVERIFY(updates.count() <= 2);
    }

    // Paths through a linked folder: the file thread reports the resolved path.
    void entriesListedThroughALinkGetTheirRecord()
    {
        const QString dir = newFolder();
        const QString real = TF::writePicture(dir + "/real/photo.png", QSize(64, 64), Qt::darkRed);
        QVERIFY(QFile::link(dir + "/real", dir + "/alias"));
        const QString aliased = dir + "/alias/photo.png";
        TnListModel model;
        model.setCellSize(QSize(32, 32), false);
        model.loadFiles({aliased}, -1, nullptr, nullptr);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.index(0, 0).data(HIconListModel::StripThumbnailRole);
        QVERIFY(LvTest::waitFor([&] { return changed.count() >= 1; }));
        // The first change is the record, not the picture. Asking for the thumbnail again starts
        // the decode, and the polling goes on until the cache can answer.
        QVERIFY(LvTest::waitFor([&] {
            return !model.index(0, 0).data(HIconListModel::StripThumbnailRole).value<QImage>().isNull();
        }));
        QCOMPARE(model.index(0, 0).data(HIconListModel::StripPathRole).toString(), aliased);
        // The entry keeps the path it was listed under. The resolved path serves to match the
        // record and does not become a second name for the entry.
        QVERIFY(model.findPath(aliased));
        QVERIFY(!model.findPath(real));
    }

    void renamesAndReloads()
    {
        const QString dir = newFolder();
        const QString path = TF::writePicture(dir + "/a.png", QSize(50, 50), Qt::blue);
        TnListModel model;
        model.setCellSize(QSize(40, 40), false);
        model.loadFiles({path}, -1, nullptr, nullptr);
        QSignalSpy updates(model.thumbnailFile(), &ThumbnailFile::itemUpdated);
        model.index(0, 0).data(HIconListModel::StripThumbnailRole);
        // The first record must be in before the reloads start, or the counts 2 and 3 below could
        // not be tied to a particular call.
        QVERIFY(LvTest::waitFor([&] { return updates.count() == 1; }));

        // A reload reads the file again; a path no entry holds asks nothing.
        model.reloadFile(dir + "/none.png");
        model.reloadThumbnail(dir + "/none.png");
        QTest::qWait(100);
        QCOMPARE(updates.count(), 1);
        model.reloadFile(path);
        QVERIFY(LvTest::waitFor([&] { return updates.count() == 2; }));

        // Renamed on disk and in the strip; the update of the old path finds nothing.
        const QString renamed = dir + "/b.png";
        QVERIFY(QFile::rename(path, renamed));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The strip is told after the file has its new name. The change signal is checked without
        // waiting, so it must be sent during the call itself.
        model.replaceFile(path, renamed);
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.findPath(renamed));
        QVERIFY(!model.findPath(path));
        model.reloadThumbnail(renamed);
        QVERIFY(LvTest::waitFor([&] { return updates.count() == 3; }));
        // The third update carries the new path, so the reload read the renamed file.
        QCOMPARE(updates.last().at(0).value<FileItem>().filePath, renamed);
    }

    // The cell painter: frame, fitted thumbnail, and the name band of a hovered
    // cell in the hover-name style, left out while scrolling.
    void cellPainting_data()
    {
        // The style travels as an int and is cast to the delegate's enum in the test. The band is
        // expected in just one combination: style 1, hovered and not scrolling.
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("scrolling");
        QTest::addColumn<bool>("band");
        QTest::newRow("default, hovered") << 0 << true << false << false;
        QTest::newRow("hover name, not hovered") << 1 << false << false << false;
        QTest::newRow("hover name, hovered") << 1 << true << false << true;
        QTest::newRow("hover name, hovered while scrolling") << 1 << true << true << false;
    }
    void cellPainting()
    {
        QFETCH(int, style);
        QFETCH(bool, hovered);
        QFETCH(bool, scrolling);
        QFETCH(bool, band);
        // The loading thumbnail is red, the cached one green: the painter must
        // take the cached one while scrolling.
        QStandardItemModel model;
        // The model owns the item once appendRow() has taken it, so it is not deleted here.
        auto *item = new QStandardItem;
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage green(20, 10, QImage::Format_RGB32);
        green.fill(Qt::green);
        item->setData(red, HIconListModel::StripThumbnailRole);
        item->setData(green, HIconListModel::StripCachedThumbnailRole);
        item->setData(QStringLiteral("a rather long file name of a photo.jpg"), HIconListModel::StripNameRole);
        model.appendRow(item);

        TnListItemDelegate delegate(nullptr, TnListItemDelegate::STYLE(style));
        delegate.setInScrolling(scrolling);
        delegate.setBorder(QColor(0, 0, 255));
        // This colour fills the name band and HighlightedText writes on it: black and white, so
        // that text and band can be told apart by lightness.
        delegate.setMenuSelectionBackground(QColor(0, 0, 0));
        QImage canvas(100, 80, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 80);
        option.palette.setColor(QPalette::Window, Qt::white);
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        option.state = QStyle::State_Enabled | (hovered ? QStyle::State_MouseOver : QStyle::State_None);
        {
            // The inner scope ends the painter before the pixels of the canvas are read.
            QPainter painter(&canvas);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // The frame's top edge; the thumbnail at its own size (never enlarged) in
        // the middle of the cell.
        QCOMPARE(pixel(canvas, 50, 0), QColor(0, 0, 255));
        QCOMPARE(pixel(canvas, 50, 40), scrolling ? QColor(Qt::green) : QColor(Qt::red));
        // Centred at 20x10 in the 100x80 cell, the thumbnail covers x 40 to 59 and y 35 to 44.
        // This point lies left of it and the next one above it; a picture enlarged to fit the cell
        // would cover both.
        QCOMPARE(pixel(canvas, 35, 40), QColor(Qt::white));
        QCOMPARE(pixel(canvas, 50, 30), QColor(Qt::white));
        // The band over the bottom of the cell, with text in it.
        QCOMPARE(pixel(canvas, 4, 76) == QColor(Qt::black), band);
        // Any light pixel in the bottom rows counts as text on the black band. The loop is skipped
        // when no band is expected, because the white cell background would pass for text.
        bool text = false;
        for (int y = 60; y < 78 && band; ++y) {
            for (int x = 4; x < 96; ++x)
                text = text || pixel(canvas, x, y).lightness() > 128;
        }
        QCOMPARE(text, band);

        // Selected: the selection border and the highlight fill.
        delegate.setSelectionBorder(QColor(255, 0, 255));
        // Painted over the same canvas, so the frame and background must cover what the first pass
        // left there.
        option.state |= QStyle::State_Selected;
        option.palette.setColor(QPalette::Highlight, QColor(10, 20, 30));
        {
            QPainter painter(&canvas);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QCOMPARE(pixel(canvas, 50, 0), QColor(255, 0, 255));
        // Row 20 lies above the thumbnail, so the fill shows here and not the picture.
        QCOMPARE(pixel(canvas, 50, 20), QColor(10, 20, 30));
    }
};

LV_TEST_CLASS(TstTnListModel)
#include "tst_tnlistmodel.moc"
