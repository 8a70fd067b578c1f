// The folder file model over real scans of folders in the test's home: the
// listing, filters and sorts chosen during and after the scan, files added,
// changed, renamed and removed one by one or by the folder watcher, flags, and
// what the model tells its views. A model tester checks the item model rules
// throughout.
#include "LvTest.h"

#include "FS.h"
#include "FSPathInfo.h"
#include "FSWatcher.h"
#include "FSWatcherEngine.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailFile.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <cstdio>
#include <memory>

namespace {

// The suffix of the path picks the format, and an existing file is overwritten. Returns false when
// the file cannot be written.
bool writePicture(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image.save(path);
}

// The rows as a view sees them: entries hidden by the filter do not appear, and the order is that
// of the current sort.
QStringList names(const ImageFileModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row, 0), ImageFileModel::FileNameRole).toString();
    return list;
}

// A copy, which later changes in the model do not touch. Tests use this to hold on to an entry as
// it was listed.
FileItem itemAt(const ImageFileModel &model, int row)
{
    return model.data(model.index(row, 0), ImageFileModel::FileItemRole).value<FileItem>();
}

// Every listed entry's row field is its row.
bool rowsNumbered(const ImageFileModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (itemAt(model, row).row != row)
            return false;
    }
    return true;
}

} // namespace

class TstImageFileModel : public QObject
{
    Q_OBJECT

    QString mDir;
    // Counts through the whole run, so each test gets a path that neither the database nor the
    // watcher has met in an earlier test.
    int mSerial = 0;
    // Prompts raised during the current test, emptied by init() before each one.
    QList<FS::Prompt> mPrompts;

    // A new folder with img2.png (landscape), IMG10.png (portrait), img1.jpg
    // (square) and a text file that no pattern takes.
    QString makeFolder()
    {
        const QString dir = QStringLiteral("%1/folder%2").arg(QDir::homePath()).arg(++mSerial);
        QDir().mkpath(dir);
        // The pixel counts are 800, 800 and 900. The tie between the first two lets the sort tests
        // check that equal sizes fall back to the name.
        writePicture(dir + "/img2.png", 40, 20);
        writePicture(dir + "/IMG10.png", 20, 40);
        writePicture(dir + "/img1.jpg", 30, 30);
        LvTest::writeFile(dir + "/notes.txt", "not a picture");
        return dir;
    }

    // A model with its tester, loaded with the folder and scanned to the end.
    struct Loaded
    {
        // The tester is declared after the model and so destroyed first, while the model it
        // watches still exists.
        std::unique_ptr<ImageFileModel> model;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };
    // Returns once the scan has ended or 30 seconds have passed. The result of the wait is not
    // reported, so a scan that hangs shows up in the caller's first check of the rows.
    Loaded load(const QString &dir)
    {
        Loaded loaded;
        loaded.model.reset(new ImageFileModel);
        // Attached before the load, so the resets and updates of the scan are checked too.
        loaded.tester.reset(
            new QAbstractItemModelTester(loaded.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Created before loadFiles(), since a spy misses signals sent before it exists.
        QSignalSpy finished(loaded.model.get(), &ImageFileModel::finished);
        loaded.model->loadFiles(FS::PathInfo::fromPath(dir));
        finished.wait(30000);
        return loaded;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A signal spy can only record argument types the meta-type system knows.
        qRegisterMetaType<Qt::SortOrder>();
        QVERIFY(ThumbnailDatabase::instance()->isValid());
        // Answers in place of a user: questions get Yes, so that what was asked for goes ahead,
        // and anything else gets Ok. Each prompt is kept so tests can count them and read the
        // text.
        FS::setPromptHandlerForTesting([this](const FS::Prompt &p) {
            mPrompts.append(p);
            return p.kind == FS::Prompt::Question ? int(QMessageBox::Yes) : int(QMessageBox::Ok);
        });
        FS::setSoundHandlerForTesting([](const QString &) {});
    }

    void cleanupTestCase()
    {
        // The handler holds a pointer to this object, so it is taken out before the object goes
        // away.
        FS::setPromptHandlerForTesting({});
        FS::setSoundHandlerForTesting({});
    }

    void init() { mPrompts.clear(); }

public:
    // Leaves out questions and other kinds, so a confirmation before a deletion does not disturb
    // the count of failures.
    int errorPrompts() const
    {
        return int(std::count_if(mPrompts.cbegin(), mPrompts.cend(),
                                 [](const FS::Prompt &p) { return p.kind == FS::Prompt::Error; }));
    }

private Q_SLOTS:

    void listing()
    {
        const QString dir = makeFolder();
        ImageFileModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy started(&model, &ImageFileModel::started);
        QSignalSpy prepared(&model, &ImageFileModel::listPrepared);
        QSignalSpy progress(&model, &ImageFileModel::progressChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy finished(&model, &ImageFileModel::finished);
        QStringList rowsAtPrepared;
        // The names have to be taken inside the signal. By the time the wait below returns the
        // scan is over, and the rows no longer show what the listing alone produced.
        connect(&model, &ImageFileModel::listPrepared, this, [&] { rowsAtPrepared = names(model); });

        model.loadFiles(FS::PathInfo::fromPath(dir));
        // Already sent when loadFiles() returns, unlike the end of the scan, which has to be
        // waited for.
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().value<FS::PathInfo>().path(), dir);
        QVERIFY(finished.wait(30000));

        // The whole folder arrives in one listing, in natural order, before any file is read.
        QCOMPARE(prepared.size(), 1);
        QCOMPARE(prepared.first().first().value<FS::PathInfo>().path(), dir);
        // Natural order compares 2 with 10 as numbers and ignores case, so IMG10 comes last where
        // a plain text sort would put it first. The text file is left out.
        QCOMPARE(rowsAtPrepared, QStringList({"img1.jpg", "img2.png", "IMG10.png"}));
        QCOMPARE(resets.size(), 2); // the load, the listing
        QCOMPARE(names(model), QStringList({"img1.jpg", "img2.png", "IMG10.png"}));
        QVERIFY(rowsNumbered(model));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().first().toInt(), 100);

        // Each entry now holds what the scan read.
        const FileItem first = itemAt(model, 0);
        QCOMPARE(first.filePath, dir + "/img1.jpg");
        QCOMPARE(QSize(first.width, first.height), QSize(30, 30));
        QVERIFY(first.imageId >= 0);
        // Column 2 shows the dimensions and column 1 the type.
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("40 x 20"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("PNG"));
        QCOMPARE(model.data(model.index(1, 0), ImageFileModel::FilePathRole).toString(), dir + "/img2.png");
        // The path is answered for column 0 only. The same row gives nothing under this role in
        // another column.
        QVERIFY(!model.data(model.index(1, 1), ImageFileModel::FilePathRole).isValid());
        QVERIFY(!model.data(model.index(3, 0)).isValid());
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QObject::tr("file/takentime"));
        QVERIFY(!model.headerData(6, Qt::Horizontal).isValid());

        QCOMPARE(model.index(dir + "/IMG10.png").row(), 2);
        // A path that is not listed gives an invalid index, which other tests use to see that a
        // file has gone.
        QVERIFY(!model.index(dir + "/notes.txt").isValid());
        QCOMPARE(model.itemList().size(), 3);

        // Counted after the scan: three entries, two PNG, one JPEG, one of each orientation.
        QCOMPARE(model.counter(0), 3);
        QCOMPARE(model.counter(8), 2);
        QCOMPARE(model.counter(7), 1);
        QCOMPARE(model.counter(4), 1);
        QCOMPARE(model.counter(5), 1);
        QCOMPARE(model.counter(6), 1);

        // The thumbnail arrives through the cache.
        model.setCellSize(QSize(64, 64), false);
        // Asking for the role is what the loop repeats: the image is missing at first and turns up
        // in a later answer.
        QTRY_VERIFY_WITH_TIMEOUT(!model.data(model.index(0, 0), ImageFileModel::ThumbnailRole).value<QImage>().isNull(),
                                 10000);
        // Checked after the thumbnail has arrived, when the cached role must find it as well.
        QVERIFY(!model.data(model.index(0, 0), ImageFileModel::CachedThumbnailRole).value<QImage>().isNull());

        QScopedPointer<QMimeData> mime(model.mimeData({model.index(0, 0), model.index(0, 3), model.index(2, 0)}));
        const QList<QUrl> urls = mime->urls();
        // One URL for each index, not for each file: two of the three indexes belong to row 0, so
        // its file is there twice and IMG10.png comes third.
        QCOMPARE(urls.size(), 3);
        QCOMPARE(urls.at(2).toLocalFile(), dir + "/IMG10.png");
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
        // Rows mirror files in the folder, so the generic item model calls to add or remove them
        // are refused.
        QVERIFY(!model.insertRows(0, 1));
        QVERIFY(!model.removeRows(0, 1));
    }

    void filterDuringScanIsAppliedAgain()
    {
        const QString dir = makeFolder();
        ImageFileModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy filterChanged(&model, &ImageFileModel::filterChanged);
        QSignalSpy finished(&model, &ImageFileModel::finished);
        // Starts at -1, so that a choice never made can be told from one that left no rows.
        int rowsAfterChoice = -1;
        // Chosen while the sizes are still unknown (every entry counts as square).
        connect(&model, &ImageFileModel::listPrepared, this, [&] {
            model.setFilter(4, QVariant(), false);
            rowsAfterChoice = model.rowCount();
        });
        model.loadFiles(FS::PathInfo::fromPath(dir));
        QVERIFY(finished.wait(30000));
        // At this point width and height are not yet read, so nothing counts as landscape and the
        // list is empty.
        QCOMPARE(rowsAfterChoice, 0);
        // The sizes are known at the end of the scan and the filter is applied once more. Only 40
        // x 20 is wider than high.
        QCOMPARE(names(model), QStringList({"img2.png"}));
        QCOMPARE(model.filter(), 4);
        // The second pass is not a new choice, so it does not send the signal again.
        QCOMPARE(filterChanged.size(), 1);

        // The same filter again changes nothing and says nothing.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counters(&model, &ImageFileModel::counterChanged);
        model.setFilter(4, QVariant(), false);
        QVERIFY(resets.isEmpty());
        QVERIFY(counters.isEmpty());
        model.setFilter(5, QVariant(), false);
        QCOMPARE(names(model), QStringList({"IMG10.png"}));
        // One signal for the change of filter from 4 to 5, and none for the repeated 4 before it.
        QCOMPARE(counters.size(), 1);
        QCOMPARE(filterChanged.last().first().toInt(), 5);
        model.setFilter(0, QVariant(), false);
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(rowsNumbered(model));
    }

    void sortingKeepsPersistentIndexes()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        QSignalSpy sortChanged(&model, &ImageFileModel::sortChanged);
        const QPersistentModelIndex held(model.index(dir + "/img2.png"));
        // A second column of the same row, because a sort has to carry over every persistent index
        // and not just those in column 0.
        const QPersistentModelIndex heldSize = model.index(held.row(), 3);
        QCOMPARE(held.row(), 1);

        model.sort(0, Qt::DescendingOrder);
        // The exact reverse of the natural order. The held entry is in the middle either way, so
        // its row only changes with the next sort.
        QCOMPARE(names(model), QStringList({"IMG10.png", "img2.png", "img1.jpg"}));
        QCOMPARE(sortChanged.size(), 1);
        model.sort(2, Qt::AscendingOrder); // 800, 800, 900 pixels: ties by name
        QCOMPARE(names(model), QStringList({"img2.png", "IMG10.png", "img1.jpg"}));
        // The index has followed its file from row 1 to row 0, and the path read through it below
        // confirms that it is the same entry.
        QCOMPARE(held.row(), 0);
        QCOMPARE(heldSize.row(), 0);
        QCOMPARE(heldSize.column(), 3);
        QCOMPARE(held.data(ImageFileModel::FilePathRole).toString(), dir + "/img2.png");
        QVERIFY(rowsNumbered(model));

        model.sort(2, Qt::AscendingOrder);
        // Asking for the sort already in force is ignored: the count stays at 2.
        QCOMPARE(sortChanged.size(), 2);
        // The third argument forces the sort even though column and order are the same, and the
        // signal is sent again.
        model.sort(2, Qt::AscendingOrder, true);
        QCOMPARE(sortChanged.size(), 3);
        model.sort(-1, Qt::AscendingOrder);
        // Column -1 is ignored, and the last real choice stays.
        QCOMPARE(model.sortColumn(), 2);
    }

    void singleFiles()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy selected(&model, &ImageFileModel::selectRequested);
        QSignalSpy fileChanged(&model, &ImageFileModel::fileChanged);
        QSignalSpy counters(&model, &ImageFileModel::counterChanged);

        // A new file takes its sorted place at once, and its re-read asks to select it.
        QVERIFY(writePicture(dir + "/img5.png", 50, 50));
        // The last argument asks for the entry to be selected once it has been read. The row
        // itself is there before the call returns.
        model.reloadFile(dir + "/img5.png", true, true);
        QCOMPARE(names(model), QStringList({"img1.jpg", "img2.png", "img5.png", "IMG10.png"}));
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted are parent, first and last, so this is the row between
        // img2 and IMG10.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QVERIFY(!counters.isEmpty());
        QVERIFY(selected.wait(30000));
        QCOMPARE(selected.last().first().value<QModelIndex>().row(), 2);
        QCOMPARE(itemAt(model, 2).width, 50);
        QCOMPARE(model.counter(0), 4);
        // Still one insertion: reading the file again updated the existing row instead of adding
        // it a second time.
        QCOMPARE(inserted.size(), 1);
        QVERIFY(rowsNumbered(model));

        // A changed file moves to its new place when the order depends on what changed.
        model.sort(2, Qt::AscendingOrder); // img2 800, IMG10 800, img1 900, img5 2500
        QCOMPARE(names(model), QStringList({"img2.png", "IMG10.png", "img1.jpg", "img5.png"}));
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        // 3600 pixels now, more than the 2500 of img5.png, so the file belongs at the end.
        QVERIFY(writePicture(dir + "/img2.png", 60, 60));
        // Emptied so that the wait and the check of the last signal refer to this change and not
        // to an earlier one.
        fileChanged.clear();
        model.reloadFile(dir + "/img2.png", true, false);
        QVERIFY(fileChanged.wait(30000));
        QCOMPARE(names(model), QStringList({"IMG10.png", "img1.jpg", "img5.png", "img2.png"}));
        // One move and no removal with a new insertion, so selections and persistent indexes in
        // the views stay with the entry.
        QCOMPARE(moved.size(), 1);
        QCOMPARE(fileChanged.last().first().value<QModelIndex>().row(), 3);
        QVERIFY(rowsNumbered(model));

        // And back up.
        QVERIFY(writePicture(dir + "/img2.png", 10, 10));
        // 100 pixels, the smallest of all. Moving up is tested as well as down, because the target
        // row of a move is counted differently in each direction.
        fileChanged.clear();
        model.reloadFile(dir + "/img2.png", true, false);
        QVERIFY(fileChanged.wait(30000));
        QCOMPARE(names(model), QStringList({"img2.png", "IMG10.png", "img1.jpg", "img5.png"}));
        QCOMPARE(fileChanged.last().first().value<QModelIndex>().row(), 0);

        // A file that is gone leaves at once.
        QVERIFY(QFile::remove(dir + "/img1.jpg"));
        // The second argument is false for a file that no longer exists. The row goes within the
        // call, without waiting for a read.
        model.reloadFile(dir + "/img1.jpg", false, false);
        QCOMPARE(names(model), QStringList({"img2.png", "IMG10.png", "img5.png"}));
        QCOMPARE(model.counter(0), 3);
        QVERIFY(rowsNumbered(model));

        // A file of another folder is not listed.
        const QString other = QDir::homePath() + "/elsewhere.png";
        QVERIFY(writePicture(other, 8, 8));
        model.reloadFile(other, true, false);
        // The path is compared with the open folder, so an existing picture elsewhere adds no row.
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.index(other).isValid());
    }

    void updateThatFailsTheFilterRemovesTheRow()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        model.setFilter(4, QVariant(), false); // landscape: img2.png
        QCOMPARE(names(model), QStringList({"img2.png"}));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy updated(model.thumbnailFile(), &ThumbnailFile::itemUpdated);
        // Now portrait, so the only visible row no longer fits the landscape filter.
        QVERIFY(writePicture(dir + "/img2.png", 20, 40));
        model.reloadFile(dir + "/img2.png", true, false);
        QVERIFY(updated.wait(30000));
        QTRY_COMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        // IMG10.png and the changed img2.png. Counters cover the whole folder, including entries
        // the filter hides.
        QCOMPARE(model.counter(5), 2);

        // A hidden entry that starts to pass comes in at its place.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The opposite case: a portrait file that was hidden becomes landscape, and its row has to
        // be inserted without a reset.
        QVERIFY(writePicture(dir + "/IMG10.png", 90, 10));
        model.reloadFile(dir + "/IMG10.png", true, false);
        QTRY_COMPARE_WITH_TIMEOUT(inserted.size(), 1, 30000);
        QCOMPARE(names(model), QStringList({"IMG10.png"}));
    }

    void renames()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        QSignalSpy fileUpdated(model.thumbnailFile(), &ThumbnailFile::itemUpdated);

        // Row 1 is img2.png, the middle one in natural order.
        model.renameFile(itemAt(model, 1), "zebra.png");
        QVERIFY(QFile::exists(dir + "/zebra.png"));
        QVERIFY(!QFile::exists(dir + "/img2.png"));
        QVERIFY(!model.index(dir + "/img2.png").isValid());
        QCOMPARE(model.index(dir + "/zebra.png").row(), 1); // the re-read places it
        QVERIFY(fileUpdated.wait(30000));
        // Once re-read, the entry sorts under its new name and moves from row 1 to the end.
        QTRY_COMPARE(names(model), QStringList({"img1.jpg", "IMG10.png", "zebra.png"}));
        QCOMPARE(itemAt(model, 2).width, 40);

        // A name the file system refuses changes nothing.
        model.renameFile(itemAt(model, 0), "a/b.jpg");
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(names(model), QStringList({"img1.jpg", "IMG10.png", "zebra.png"}));

        // Another part of the program renamed a file.
        QVERIFY(QFile::rename(dir + "/IMG10.png", dir + "/aardvark.png"));
        fileUpdated.clear();
        // The file has already been renamed on disk, so the model is only told and does not touch
        // the file itself.
        model.updateOnRename(dir + "/IMG10.png", dir + "/aardvark.png");
        QVERIFY(model.index(dir + "/aardvark.png").isValid());
        QVERIFY(fileUpdated.wait(30000));
        QTRY_COMPARE(names(model), QStringList({"aardvark.png", "img1.jpg", "zebra.png"}));
        QVERIFY(rowsNumbered(model));
        QCOMPARE(model.counter(0), 3);
    }

    // Counters after runs of renames, deletions, moves and rescans equal a fresh
    // count of the folder, and none goes below zero on the way.
    void countersFollowEveryChange_data()
    {
        // Each row is a list of actions carried out one after another on the same model, so that
        // an error in one step would carry into the next.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("rename, delete") << QStringList{"rename", "delete"};
        QTest::newRow("rename twice") << QStringList{"rename", "rename"};
        QTest::newRow("move out, move in") << QStringList{"move out", "move in"};
        QTest::newRow("rescan") << QStringList{"rescan"};
        QTest::newRow("delete during a scan") << QStringList{"scan delete"};
        QTest::newRow("all of them") << QStringList{"move in", "rename", "delete", "rescan", "rename", "move out"};
    }
    void countersFollowEveryChange()
    {
        QFETCH(QStringList, steps);
        const QString dir = makeFolder();
        // Beside the folder and not inside it, so files moved here leave what the model lists.
        const QString outside = dir + "-outside";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writePicture(outside + "/wide.png", 70, 20));
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        // One map may hold a key with the value 0 where the other lacks the key. Without zeros the
        // two compare by what they really count.
        const auto nonZero = [](const QMap<int, int> &counters) {
            QMap<int, int> kept;
            for (auto it = counters.cbegin(); it != counters.cend(); ++it)
                if (it.value() != 0)
                    kept.insert(it.key(), it.value());
            return kept;
        };
        // Can only go down from 0, so any negative value seen on the way is kept, even if a later
        // change brings the counter back up.
        int lowest = 0;
        connect(&model, &ImageFileModel::counterChanged, this, [&] {
            for (int value : model.counterMap())
                lowest = std::min(lowest, value);
        });
        QSignalSpy reread(model.thumbnailFile(), &ThumbnailFile::itemUpdated);
        int serial = 0;
        for (const QString &step : qAsConst(steps)) {
            // Taken anew for each step, since the step before may have removed or moved the first
            // row. The longest run goes from 4 files down to 1, so there is a first row each time.
            const FileItem first = itemAt(model, 0);
            if (step == "rename") {
                reread.clear();
                model.renameFile(first, QStringLiteral("z%1.%2").arg(++serial).arg(first.suffix));
                // A rename is followed by a new read of the file. The next step must not start
                // before it, or the two would overlap.
                QVERIFY(reread.wait(30000));
            } else if (step == "delete") {
                model.removeFiles({first});
            } else if (step == "move out") {
                // As the move-to menu reports it.
                const QString moved = outside + "/" + first.fileName;
                QVERIFY(QFile::rename(first.filePath, moved));
                // The file has already left the folder, and the model is told both paths so it can
                // drop the entry without waiting for the watcher.
                model.followFileChange(first.filePath, moved);
            } else if (step == "move in") {
                QVERIFY(QFile::rename(outside + "/wide.png", dir + "/wide.png"));
                // Nothing tells the model about this file, so it has to come through the watcher.
                // The width 70 is known only after it has been read, which is also when its
                // orientation can be counted.
                QTRY_COMPARE_WITH_TIMEOUT(
                    model.index(dir + "/wide.png").data(ImageFileModel::FileItemRole).value<FileItem>().width, 70,
                    10000);
            } else if (step == "rescan") {
                QVERIFY(QFile::remove(first.filePath));
                // Sends the watcher's own signal in its place, as if it had lost track of the
                // folder.
                Q_EMIT model.findChild<FS::Watcher *>()->rescanRequired();
                QTRY_VERIFY_WITH_TIMEOUT(!model.index(first.filePath).isValid(), 10000);
            } else if (step == "scan delete") {
                // Deleted once the scan has read it, before the scan ends.
                QSignalSpy finished(&model, &ImageFileModel::finished);
                // The first row update triggers the deletion and the flag keeps later ones from
                // deleting more files.
                bool deleted = false;
                connect(&model, &ImageFileModel::rowUpdated, this, [&](const QModelIndex &index) {
                    if (!deleted) {
                        deleted = true;
                        model.removeFiles({index.data(ImageFileModel::FileItemRole).value<FileItem>()});
                    }
                });
                model.loadFiles(FS::PathInfo::fromPath(dir));
                QVERIFY(finished.wait(30000));
                // Makes sure the deletion really happened during the scan, as the counters would
                // match without it too.
                QVERIFY(deleted);
            }
        }
        // A second model counts the same folder from nothing and serves as the reference. The
        // comparison is polled because the first model may still have news to handle.
        Loaded fresh = load(dir);
        QTRY_COMPARE_WITH_TIMEOUT(nonZero(model.counterMap()), nonZero(fresh.model->counterMap()), 10000);
        // Checked against the folder on disk as well, so an error common to both models would
        // show.
        QCOMPARE(model.counter(0), QDir(dir).entryList({"*.png", "*.jpg"}, QDir::Files).size());
        QCOMPARE(lowest, 0);
    }

    // A photo saved over with another aspect as the editor saves (written beside,
    // renamed over it, its modification time put back, the media database told):
    // the new size and a thumbnail of the new shape follow without a reload, from
    // the database's word alone (the folder watcher holds its news meanwhile) and
    // from the watcher's alone.
    void overwrittenWithAnotherAspect_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("database") << true;
        QTest::newRow("watcher") << false;
    }
    void overwrittenWithAnotherAspect()
    {
        QFETCH(bool, told);
        FS::WatcherEngine *engine = FS::WatcherEngine::instance();
        const int latency = engine->latency();
        // An hour, far longer than the test, so the watcher reports nothing and only the database
        // can bring the news.
        if (told)
            engine->setLatency(3600 * 1000);
        // A shared pointer runs its deleter even when it holds null, so this restores the engine
        // on every way out, including a failed check. It is declared before the model and so acts
        // after the model is gone: the latency is put back first, then the events held up are
        // delivered.
        const std::shared_ptr<void> restore(nullptr, [engine, latency](void *) {
            engine->setLatency(latency);
            engine->deliverNow();
        });
        const QString dir = makeFolder();
        const QString path = dir + "/wide.jpg";
        QVERIFY(writePicture(path, 90, 60));
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        model.setCellSize(QSize(120, 120), false);
        const auto thumbnail = [&] {
            return model.index(path).data(ImageFileModel::ThumbnailRole).value<QImage>().size();
        };
        // The thumbnail keeps the picture's own size, as 90 x 60 already fits into 120 x 120. The
        // old shape has to be in place first, or the later check would not prove a replacement.
        QTRY_COMPARE_WITH_TIMEOUT(thumbnail(), QSize(90, 60), 10000);

        const QDateTime modified = QFileInfo(path).lastModified();
        QImage square(60, 60, QImage::Format_RGB32);
        square.fill(QColor(200, 120, 40));
        // The format is named because the suffix .saving does not tell QImage which one to use.
        QVERIFY(square.save(path + ".saving", "JPG"));
        // The system call replaces an existing target in one step, while QFile::rename() refuses
        // when the target exists.
        QVERIFY(::rename(QFile::encodeName(path + ".saving").constData(), QFile::encodeName(path).constData()) == 0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // With the old time back in place, a comparison of modification times alone cannot
            // notice the new content. Setting it needs an open file, and the block closes it again
            // before anyone is told.
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        if (told)
            QVERIFY(ThumbnailDatabase::instance()->setModified(path));
        const auto size = [&] {
            const FileItem item = itemAt(model, model.index(path).row());
            return QSize(item.width, item.height);
        };
        // Size and thumbnail are polled separately, since they arrive on different ways and in no
        // fixed order.
        QTRY_COMPARE_WITH_TIMEOUT(size(), QSize(60, 60), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(thumbnail(), QSize(60, 60), 10000);
    }

    void removeFilesKeepsWhatStayed()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        ThumbnailDatabase *database = ThumbnailDatabase::instance();
        // Gives the database something to forget, so the check after the deletion can tell a
        // cleared record from one that never had a flag.
        QVERIFY(database->setFlag(dir + "/img2.png", 1, false));

        // img1.jpg disappears behind the model's back, so its deletion fails.
        const QList<FileItem> doomed{itemAt(model, 0), itemAt(model, 1)};
        QVERIFY(QFile::remove(dir + "/img1.jpg"));
        model.removeFiles(doomed);
        QVERIFY(!QFile::exists(dir + "/img2.png"));
        // The entry whose deletion failed stays listed, and the failure does not keep the second
        // file from being deleted.
        QCOMPARE(names(model), QStringList({"img1.jpg", "IMG10.png"}));
        QCOMPARE(errorPrompts(), 1);
        // A deleted file's flag goes with it, so a new file of that name would not inherit it.
        QCOMPARE(database->flag(dir + "/img2.png"), 0);
        QVERIFY(rowsNumbered(model));
    }

    // A delete goes for the files as the list showed them: a name that holds another
    // file since is left with it, and the user told why.
    void removeFilesTakesOnlyTheFilesListed()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        // The entries as listed now. The file behind the first name is exchanged after this,
        // before they are handed to removeFiles().
        const QList<FileItem> doomed{itemAt(model, 0), itemAt(model, 1)};
        QCOMPARE(doomed.first().fileName, QStringLiteral("img1.jpg"));
        QVERIFY(LvTest::writeFile(dir + "/later.jpg", "another file"));
        // Renaming over the old name puts a different file there, where writing into img1.jpg
        // would have kept the same file with new content.
        QVERIFY(::rename(QFile::encodeName(dir + "/later.jpg").constData(),
                         QFile::encodeName(dir + "/img1.jpg").constData()) == 0);
        model.removeFiles(doomed);
        QCOMPARE(LvTest::readFile(dir + "/img1.jpg"), QByteArray("another file"));
        // The second file is still the one that was listed, so it is deleted although the first
        // was refused.
        QVERIFY(!QFile::exists(dir + "/img2.png"));
        QCOMPARE(errorPrompts(), 1);
        QCOMPARE(mPrompts.last().text, QObject::tr("error/delete") + " : " + QObject::tr("error/notchosen"));
    }

    void watcherFollowsTheFolder()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;

        QVERIFY(writePicture(dir + "/img3.png", 12, 12));
        // No call to the model: the watcher reports the file, and it is placed by number between
        // img2 and IMG10.
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"img1.jpg", "img2.png", "img3.png", "IMG10.png"}),
                                  10000);
        // The row appears before the file has been read, so its width is waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(itemAt(model, 2).width, 12, 30000);
        QCOMPARE(model.counter(0), 4);

        // Written just before the removal, so the watcher has news of both. The expected list
        // shows that only the picture matters.
        LvTest::writeFile(dir + "/more.txt", "still not a picture");
        QVERIFY(QFile::remove(dir + "/img2.png"));
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"img1.jpg", "img3.png", "IMG10.png"}), 10000);
        QCOMPARE(model.counter(0), 3);
        QVERIFY(rowsNumbered(model));

        // A lost event stream ends in one rescan after a pause.
        QVERIFY(QFile::remove(dir + "/img3.png"));
        Q_EMIT model.findChild<FS::Watcher *>()->rescanRequired();
        QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList({"img1.jpg", "IMG10.png"}), 10000);
    }

    void flagsFromTheDatabase()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        model.setFilter(19, QVariant(), true); // picked
        // None of the files carries a flag yet, so the filter hides all three.
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy flagged(&model, &ImageFileModel::fileFlagChanged);
        QVERIFY(ThumbnailDatabase::instance()->setFlag(dir + "/IMG10.png", 1, true));
        QTRY_COMPARE(flagged.size(), 1);
        // The second argument of the signal is the new flag.
        QCOMPARE(flagged.first().at(1).toInt(), 1);
        QCOMPARE(names(model), QStringList({"IMG10.png"}));
        QCOMPARE(model.counter(19), 1);
        // The two files without a flag are counted here, the flagged one under 19: together they
        // make up the three in the folder.
        QCOMPARE(model.counter(18), 2);
    }

    void brokenThumbnailIsReadAgain()
    {
        const QString dir = makeFolder();
        // Listed because of its suffix, though no picture can be read from it.
        LvTest::writeFile(dir + "/broken.png", "this is no PNG");
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        const QModelIndex broken = model.index(dir + "/broken.png");
        QVERIFY(broken.isValid());
        // The value 2 marks an entry whose picture could not be read, and 0 one that is in order.
        QCOMPARE(itemAt(model, broken.row()).thumbnailFlag, 2);

        QSignalSpy updated(model.thumbnailFile(), &ThumbnailFile::itemUpdated);
        model.checkBrokenThumbnail(dir + "/img1.jpg");
        // An intact entry is not read again. Half a second without an update is taken as proof.
        QVERIFY(!updated.wait(500));
        QVERIFY(writePicture(dir + "/broken.png", 16, 16));
        model.checkBrokenThumbnail(dir + "/broken.png");
        QVERIFY(updated.wait(30000));
        QTRY_COMPARE(itemAt(model, model.index(dir + "/broken.png").row()).thumbnailFlag, 0);
    }

    void clearAfterFinishedScan()
    {
        const QString dir = makeFolder();
        Loaded loaded = load(dir);
        ImageFileModel &model = *loaded.model;
        QCOMPARE(model.rowCount(), 3);
        QSignalSpy prepared(&model, &ImageFileModel::listPrepared);
        QSignalSpy counters(&model, &ImageFileModel::counterChanged);
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.currentPath().isEmpty());
        // The rows are gone when clear() returns, but the signals of a load still follow: a
        // listing with an empty path, then the end of the scan.
        QVERIFY(finished.wait(30000));
        QCOMPARE(prepared.size(), 1);
        QVERIFY(prepared.first().first().value<FS::PathInfo>().isEmpty());
        QVERIFY(!counters.isEmpty());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.counter(0), 0);

        // The watcher stays off.
        QVERIFY(writePicture(dir + "/late.png", 5, 5));
        // The file is written to the folder shown before. A wait of fixed length is needed because
        // the expected result is that nothing happens.
        QTest::qWait(500);
        QCOMPARE(model.rowCount(), 0);
    }
};

LV_TEST_CLASS(TstImageFileModel)
#include "tst_imagefilemodel.moc"
