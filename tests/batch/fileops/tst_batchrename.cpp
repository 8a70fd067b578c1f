// Renaming many files: the list that plans the new names (numbering, conflicts)
// and the worker that renames one file and renames it back.
#include "BatchFixture.h"

#include "BatchRenameListModel.h"
#include "BatchRenameWorker.h"
#include "ExifFixture.h"
#include "CoLanguage.h"
#include "FS.h"
#include "OtherUser.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <unistd.h>

using BatchFixture::Answer;

namespace {

// The text goes into the one field that belongs to its type and the other two are emptied, so a
// default cannot join in. With no second text a Replace takes the match out: "_copy" turns
// "a_copy.jpg" into "a.jpg".
SaveNameConfig basicRule(SaveNameConfig::BasicType type, const QString &text, const QString &to = QString())
{
    SaveNameConfig rule;
    rule.mode = SaveNameConfig::Basic;
    rule.basicType = type;
    rule.basicPrefix = type == SaveNameConfig::Prefix ? text : QString();
    rule.basicSuffix = type == SaveNameConfig::Suffix ? text : QString();
    rule.basicReplaceFrom = type == SaveNameConfig::Replace ? text : QString();
    rule.basicReplaceTo = to;
    return rule;
}

// Prefix and suffix are cleared so that the number is the whole name: start 1 gives "1.jpg",
// "2.png" and so on, each file keeping its extension.
SaveNameConfig serialRule(int start, int digits = 1)
{
    SaveNameConfig rule;
    rule.mode = SaveNameConfig::Advanced;
    rule.nameFormat = QStringLiteral("S");
    rule.prefix.clear();
    rule.suffix.clear();
    rule.serialNumber = start;
    rule.serialDigit = digits;
    return rule;
}

// Names of the capture date and time, "20210601-102030".
SaveNameConfig captureTimeRule()
{
    // Built on serialRule() for its empty prefix and suffix; the new format has no S, so the
    // number it carries goes unused.
    SaveNameConfig rule = serialRule(1);
    rule.nameFormat = QStringLiteral("DT");
    rule.separator = QStringLiteral("-");
    rule.dateType = SaveNameConfig::Exif;
    rule.dateFormat = QStringLiteral("YYYYMMDD");
    rule.timeFormat = QStringLiteral("HHMMSS");
    return rule;
}

QStringList newNames(const BatchRenameListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 1).data().toString();
    return names;
}

QStringList conflicts(const BatchRenameListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.isConflict(row))
            rows << model.index(row, 0).data().toString();
    return rows;
}

QVariantMap request(const QString &dst, const QString &mode = QString())
{
    QVariantMap parameters{{QStringLiteral("dstpath"), dst}};
    // No mode leaves the key out altogether: a request the user has not answered yet, which a
    // taken destination turns into error 3.
    if (!mode.isEmpty())
        parameters.insert(QStringLiteral("overwriteMode"), mode);
    return parameters;
}

// Everything in the folder, hidden files included, with its content.
QMap<QString, QByteArray> folderContent(const QString &dir)
{
    // A map sorts by name, so two listings compare equal whatever order the file system gives them
    // in. Subfolders are not looked into.
    QMap<QString, QByteArray> content;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        content.insert(name, LvTest::readFile(dir + "/" + name));
    return content;
}

bool restoreOnce(BatchRenameWorker &worker, const QString &src, const QString &dst)
{
    // The worker is called in this thread, so its signal has reached the spy when restore()
    // returns. No signal, more than one, or a fourth argument of false all count as not restored.
    QSignalSpy spy(&worker, &BatchWorker::restored);
    worker.restore(src, dst);
    return spy.size() == 1 && spy.first().at(3).toBool();
}

} // namespace

class TstBatchRename : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mFolders = 0;

    // A fresh folder for each test.
    QString folder()
    {
        const QString dir = mTemp.path() + QStringLiteral("/f%1").arg(++mFolders);
        QDir().mkpath(dir);
        return FS::resolvePath(dir);
    }

    // Returns the paths in the order of the names, since row order matters to the list. A name may
    // lead into a subfolder, which the test creates first.
    QStringList files(const QString &dir, const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = dir + "/" + name;
            LvTest::writeFile(path, name.toUtf8());
            paths << path;
        }
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        // The header test compares English texts, so the language is fixed here instead of
        // following the machine.
        CoLanguage::load(QStringLiteral("en"));
    }
    void cleanup()
    {
        // These overrides are static and would reach the next test; cleared here, they go even
        // when a test stops at a failed check.
        FS::setBundleFoldersForTesting({});
        FS::setVolumeFoldersForTesting({});
        FS::setMountInfoForTesting(QByteArray());
    }

    // ---- the list

    void rowsAreKeyedByPath()
    {
        const QString dir = folder();
        const QStringList paths = files(dir, {"a.jpg", "b.jpg"});
        BatchRenameListModel model;
        int first = 0, last = 0;
        QCOMPARE(model.loadFiles({paths.at(0)}, -1, &first, &last), 1);
        // One path is in the list already and the other is given twice: a single row comes of it,
        // and first and last both name that row.
        QCOMPARE(model.loadFiles({paths.at(0), paths.at(1), paths.at(1)}, -1, &first, &last), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(first, 1);
        QCOMPARE(last, 1);
        // With nothing added there is no range to report, so first becomes -1.
        QCOMPARE(model.loadFiles({paths.at(1)}, -1, &first, &last), 0);
        QCOMPARE(first, -1);
        QCOMPARE(model.findPath(paths.at(1)), 1);
        QCOMPARE(model.findPath(dir + "/c.jpg"), -1);
    }

    void packagesAndNonFilesAddNothing()
    {
        const QString dir = folder();
        QDir().mkpath(dir + "/Library.photoslibrary/originals");
        const QString inside = files(dir, {"Library.photoslibrary/originals/IMG_1.JPG"}).first();
        const QString plain = files(dir, {"IMG_2.JPG"}).first();
        FS::setBundleFoldersForTesting({dir + "/Library.photoslibrary"});
        BatchRenameListModel model;
        // Being named directly does not help a file inside a package. Null for first and last is
        // allowed when the range is not needed.
        QCOMPARE(model.loadFiles({inside}, -1, nullptr, nullptr), 0);

        // A drop: a folder, a remote address, the packaged file and one plain file.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir), QUrl("https://example.org/x.jpg"), QUrl::fromLocalFile(inside),
                      QUrl::fromLocalFile(plain)});
        int first = -1, last = -1;
        QCOMPARE(model.loadMimeData(data, 0, &first, &last), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("IMG_2.JPG"));
        // The same path as plain text is no drop of files: only addresses in the data are read.
        QMimeData text;
        text.setText(plain);
        QCOMPARE(model.loadMimeData(text, 0, &first, &last), 0);
    }

    void headersAndColumns()
    {
        BatchRenameListModel model;
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Original"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("New Name"));
        QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
        QCOMPARE(model.columnCount(), 2);
        model.loadFiles(files(folder(), {"x.png"}), -1, nullptr, nullptr);
        QVERIFY(!model.index(0, 2).isValid());
        // A row has no children; a model that gave its row count here would look like a tree
        // without end.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }

    void namesFollowTheRule_data()
    {
        QTest::addColumn<SaveNameConfig>("rule");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << basicRule(SaveNameConfig::Prefix, "rename_") << "IMG_0001.JPG"
                                << "rename_IMG_0001.JPG";
        // The suffix goes between stem and extension: "IMG_0001" + "_rename" + ".JPG".
        QTest::newRow("suffix") << basicRule(SaveNameConfig::Suffix, "_rename") << "IMG_0001.JPG"
                                << "IMG_0001_rename.JPG";
        // "img" finds "IMG", so case is ignored in the search; the extension keeps its own.
        QTest::newRow("replace") << basicRule(SaveNameConfig::Replace, "img", "DSC") << "IMG_0001.JPG"
                                 << "DSC_0001.JPG";
        QTest::newRow("no extension") << basicRule(SaveNameConfig::Prefix, "x-") << "README" << "x-README";
    }
    void namesFollowTheRule()
    {
        QFETCH(SaveNameConfig, rule);
        QFETCH(QString, name);
        BatchRenameListModel model;
        model.setSaveNameConfig(rule);
        model.loadFiles(files(folder(), {name}), -1, nullptr, nullptr);
        QTEST(model.index(0, 1).data().toString(), "expected");
        QCOMPARE(model.index(0, 0).data().toString(), name);
    }

    void captureTimeNamesTheFile()
    {
        const QString dir = folder();
        const QString photo = dir + "/IMG_7.jpg";
        // Exif writes the date with colons, the new name drops them: "2021:06:01 10:20:30" becomes
        // "20210601-102030".
        QVERIFY(LvTest::writeFile(photo, ExifFixture::jpeg([](Exiv2::Image &image) {
            image.exifData()["Exif.Photo.DateTimeOriginal"] = "2021:06:01 10:20:30";
        })));
        // A time kept in XMP alone counts as well.
        const QString xmpOnly = dir + "/edited.jpg";
        QVERIFY(LvTest::writeFile(xmpOnly, ExifFixture::jpeg([](Exiv2::Image &image) {
            image.xmpData()["Xmp.exif.DateTimeOriginal"] = "2018-07-08T09:10:11";
        })));
        // Without metadata the file's time stands in: its creation time where the
        // file system records one, else the modification time.
        const QString plain = files(dir, {"notes.txt"}).first();
        // Sets the modification time to a fixed past moment, which the name shows only where no
        // creation time is recorded; the choice two lines down follows the same order as the
        // model's.
        QVERIFY(FS::setFileTime(plain, 0, QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch()));
        const QFileInfo plainInfo(plain);
        const QDateTime fileTime = plainInfo.birthTime().isValid() ? plainInfo.birthTime() : plainInfo.lastModified();
        BatchRenameListModel model;
        model.setSaveNameConfig(captureTimeRule());
        model.loadFiles({photo, xmpOnly, plain}, -1, nullptr, nullptr);
        QCOMPARE(newNames(model), QStringList({"20210601-102030.jpg", "20180708-091011.jpg",
                                               fileTime.toString(QStringLiteral("yyyyMMdd-HHmmss")) + ".txt"}));
    }

    // A long list, whose times are read on several threads: every row is named by
    // its own file's time, whichever way that time is found (the Exif walk, a full
    // read for a time kept in XMP alone, the file's own time).
    void longListNamesEveryRowByItsOwnTime()
    {
        const QString dir = folder();
        QStringList paths;
        QStringList expected;
        for (int i = 0; i < 150; ++i) {
            // An hour and seven seconds between rows, so that date, hour, minute and second all
            // vary and no two photos share a time: row 2 has 08:00:14 and row 24 is on 2 January
            // at 06:02:48. A name given to the wrong row therefore shows.
            const QDateTime when = QDateTime(QDate(2020, 1, 1), QTime(6, 0)).addSecs(qint64(i) * 3607);
            const QString stem = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            QString path;
            // Plain files take every fourth row, the last one among them.
            if (i % 4 == 1) {
                path = files(dir, {stem + ".txt"}).first();
                const QFileInfo info(path);
                expected << (info.birthTime().isValid() ? info.birthTime() : info.lastModified())
                                    .toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                + ".txt";
            } else {
                path = dir + "/" + stem + ".jpg";
                // Rows 3, 10 and 24 are among those with the time in XMP only; 17 also fits the 7
                // but was already taken as a plain file, since 17 % 4 is 1.
                const bool xmpOnly = i % 7 == 3;
                QVERIFY(LvTest::writeFile(path, ExifFixture::jpeg([&](Exiv2::Image &image) {
                    if (xmpOnly)
                        image.xmpData()["Xmp.exif.DateTimeOriginal"] =
                            when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
                    else
                        image.exifData()["Exif.Photo.DateTimeOriginal"] =
                            when.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
                })));
                expected << when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + ".jpg";
            }
            paths << path;
        }
        BatchRenameListModel model;
        model.setSaveNameConfig(captureTimeRule());
        QCOMPARE(model.loadFiles(paths, -1, nullptr, nullptr), paths.size());
        QCOMPARE(newNames(model), expected);
        for (int row = 0; row < model.rowCount(); ++row) {
            // Rows stay in the order of the paths given, no matter in which order the times were
            // read.
            QCOMPARE(model.pathAt(row), paths.at(row));
            // A plain file is named by its own time, never by today's.
            QCOMPARE(model.isDateFallback(row), paths.at(row).endsWith(".txt"));
            QVERIFY2(!model.dateFallbackText(row).contains("today"), qPrintable(model.dateFallbackText(row)));
        }
    }

    void serialNumbersFollowRowOrder()
    {
        const QString dir = folder();
        const QStringList paths = files(dir, {"c.jpg", "a.png", "b.jpg", "d.gif"});
        BatchRenameListModel model;
        model.setSaveNameConfig(serialRule(1));
        model.loadFiles(paths.mid(0, 3), -1, nullptr, nullptr);
        // Numbers follow the order the files were given in, not their names: c, a, b become 1, 2,
        // 3.
        QCOMPARE(newNames(model), QStringList({"1.jpg", "2.png", "3.jpg"}));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.removeRows(1, 1));
        // Removing leaves a gap: the names are not worked out again until a rule is set or a file
        // is added.
        QCOMPARE(newNames(model), QStringList({"1.jpg", "3.jpg"}));
        // Setting the rule the model already has is how a caller gets new numbers, so an equal
        // rule must not be skipped.
        model.setSaveNameConfig(model.saveNameConfig());
        QCOMPARE(newNames(model), QStringList({"1.jpg", "2.jpg"}));
        QVERIFY(!changed.isEmpty());

        // Adding renumbers as well, here with the new file placed first.
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(newNames(model), QStringList({"2.jpg"}));
        int first = -1, last = -1;
        // Put in at row 0, the new file takes 1 and b.jpg stays at 2: counting starts over from
        // the rule's first number.
        QCOMPARE(model.loadFiles({paths.at(3)}, 0, &first, &last), 1);
        QCOMPARE(first, 0);
        QCOMPARE(newNames(model), QStringList({"1.gif", "2.jpg"}));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("b.jpg"));
    }

    void removeRowsChecksItsRange()
    {
        BatchRenameListModel model;
        model.loadFiles(files(folder(), {"a.jpg", "b.jpg"}), -1, nullptr, nullptr);
        // A start outside the list, a count of zero or a parent row removes nothing. A count past
        // the end is cut to the rows there are: five from row 1 of two removes one.
        QVERIFY(!model.removeRows(2, 1));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 0));
        QVERIFY(!model.removeRows(0, 1, model.index(0, 0)));
        QVERIFY(model.removeRows(1, 5));
        QCOMPARE(model.rowCount(), 1);
    }

    void toListHoldsEveryRow()
    {
        const QString dir = folder();
        const QStringList paths = files(dir, {"IMG_1.jpg", "notes.txt"});
        BatchRenameListModel model;
        model.setSaveNameConfig(basicRule(SaveNameConfig::Replace, "IMG_", "trip-"));
        model.loadFiles(paths, -1, nullptr, nullptr);
        // Marking a row deleted does not take it out; it stays in toList() until commitDelete().
        // notes.txt, which the rule does not touch, is listed too, with old and new path alike.
        model.setDeleted(paths.at(0), true);
        const QList<QPair<QString, QString>> expected{{paths.at(0), dir + "/trip-1.jpg"}, {paths.at(1), paths.at(1)}};
        QCOMPARE(model.toList(), expected);
    }

    void renamedRowsLeaveAtCommit()
    {
        const QString dir = folder();
        const QStringList paths = files(dir, {"a.jpg", "b.jpg", "c.jpg"});
        BatchRenameListModel model;
        model.loadFiles(paths, -1, nullptr, nullptr);
        model.setDeleted(paths.at(0), true);
        model.setDeleted(paths.at(2), true);
        model.setDeleted(paths.at(2), false);
        model.setDeleted(dir + "/unknown.jpg", true);
        // Marks leave the row numbers as they are, so rows do not shift while files are being
        // marked one after another.
        QCOMPARE(model.rowCount(), 3);
        model.commitDelete();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.pathAt(0), paths.at(1));
        QCOMPARE(model.pathAt(1), paths.at(2));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows whose renames, done in row order, would replace a file of the run.
    void conflictsAreReported_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<SaveNameConfig>("rule");
        QTest::addColumn<QStringList>("conflicting");
        // Case is ignored in the search, so the first two rows both become "a.jpg" and both are
        // reported, the earlier as well as the later.
        QTest::newRow("two rows to one name") << QStringList{"a_copy.jpg", "a_COPY.jpg", "b_copy.jpg"}
                                              << basicRule(SaveNameConfig::Replace, "_copy")
                                              << QStringList{"a_copy.jpg", "a_COPY.jpg"};
        // In row order 2.jpg goes first, to 1.jpg, while the second row still sits there: a
        // conflict. When 1.jpg then goes to 2.jpg that name is free, so the second row is not
        // reported.
        QTest::newRow("a swap") << QStringList{"2.jpg", "1.jpg"} << serialRule(1) << QStringList{"2.jpg"};
        // 1 to 2 and 2 to 3 each meet a file not yet moved; 3 goes to 4, which is free.
        QTest::newRow("a shifted serial") << QStringList{"1.jpg", "2.jpg", "3.jpg"} << serialRule(2)
                                          << QStringList{"1.jpg", "2.jpg"};
        // 1.jpg has become 0.jpg by the time 7.jpg wants its name.
        QTest::newRow("onto an earlier row that moves away") << QStringList{"1.jpg", "7.jpg"} << serialRule(0)
                                                             << QStringList{};
        QTest::newRow("onto a row that keeps its name") << QStringList{"x.jpg", "photo.jpg"}
                                                        << basicRule(SaveNameConfig::Replace, "x", "photo")
                                                        << QStringList{"x.jpg"};
        // Taking "IMG" from a name that is nothing else leaves it empty, which is no file name;
        // "IMG.jpg" still leaves ".jpg".
        QTest::newRow("no name at all") << QStringList{"IMG", "IMG.jpg"} << basicRule(SaveNameConfig::Replace, "IMG")
                                        << QStringList{"IMG"};
        // Two dots name the parent folder, not a file.
        QTest::newRow("dot dot") << QStringList{"ab", "zz.jpg"} << basicRule(SaveNameConfig::Replace, "ab", "..")
                                 << QStringList{"ab"};
    }
    void conflictsAreReported()
    {
        QFETCH(QStringList, names);
        QFETCH(SaveNameConfig, rule);
        QFETCH(QStringList, conflicting);
        const QString dir = folder();
        // A file outside the list is left to the run's overwrite question.
        files(dir, {"zz_outside.jpg"});
        BatchRenameListModel model;
        model.setSaveNameConfig(rule);
        model.loadFiles(files(dir, names), -1, nullptr, nullptr);
        QCOMPARE(conflicts(model), conflicting);
        const int first = model.firstConflict();
        QCOMPARE(first, conflicting.isEmpty() ? -1 : names.indexOf(conflicting.first()));
        if (first < 0)
            return;
        const QColor warning(10, 20, 30);
        model.setWarningColor(warning);
        QCOMPARE(model.index(first, 1).data(Qt::ForegroundRole).value<QColor>(), warning);
        QVERIFY(!model.index(first, 0).data(Qt::ForegroundRole).isValid());
        const QString tip = model.index(first, 1).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(names.at(first)), qPrintable(tip));
    }

    void removingARowClearsItsConflict()
    {
        BatchRenameListModel model;
        model.setSaveNameConfig(basicRule(SaveNameConfig::Replace, "_copy"));
        model.loadFiles(files(folder(), {"a_copy.jpg", "a_COPY.jpg"}), -1, nullptr, nullptr);
        QCOMPARE(model.firstConflict(), 0);
        // The remaining row's new name does not change, but its conflict must be worked out again
        // when the other row goes.
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.firstConflict(), -1);
        QVERIFY(!model.index(0, 1).data(Qt::ForegroundRole).isValid());
    }

    void namesCollideByTheVolumesCaseRule()
    {
        const QString media = folder() + "/media/";
        QVERIFY(QDir().mkpath(media + "Card/DCIM"));
        FS::setVolumeFoldersForTesting({{media, true}});
        // A mount table in the form Linux gives in /proc: the root on ext4 and the card on vfat.
        // The files still lie in the temporary folder; only the table makes the one folder count
        // as a card.
        FS::setMountInfoForTesting(
            QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 250:9 / %1Card rw - vfat /dev/sdz1 rw\n")
                .arg(media)
                .toUtf8());
        const QString card = media + "Card/DCIM";
        const QString disk = folder();
        // The same two files in both places: "x.jpg" becomes "photo.jpg", which on vfat is the
        // same name as "Photo.jpg" and on ext4 another one.
        for (const QString &dir : {card, disk}) {
            BatchRenameListModel model;
            model.setSaveNameConfig(basicRule(SaveNameConfig::Replace, "x", "photo"));
            model.loadFiles(files(dir, {"x.jpg", "Photo.jpg"}), -1, nullptr, nullptr);
            QCOMPARE(model.isConflict(0), dir == card);
        }
        // Only the case of the row's own name changes: no other file is in the way.
        BatchRenameListModel model;
        model.setSaveNameConfig(basicRule(SaveNameConfig::Replace, "photo", "PHOTO"));
        model.loadFiles({card + "/Photo.jpg"}, -1, nullptr, nullptr);
        QCOMPARE(model.newNameAt(0), QStringLiteral("PHOTO.jpg"));
        QCOMPARE(model.firstConflict(), -1);
    }

    // ---- the worker

    void renamesOneFile_data()
    {
        QTest::addColumn<QString>("source");      // "" when missing
        QTest::addColumn<QString>("destination"); // relative to the folder
        QTest::addColumn<bool>("taken");          // a file is at the destination
        QTest::addColumn<QString>("mode");
        // Read from the rows below: 1 is renamed, 3 renamed over another file, 2 left as it is
        // without an error, and 0 failed, with the reason in the error column.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        QTest::newRow("missing source") << "" << "b.jpg" << false << "" << 0 << 2;
        // The missing source is noticed before anything is done about the destination, so even an
        // overwrite leaves the file there alone.
        QTest::newRow("missing source, taken") << "" << "b.jpg" << true << "overwrite" << 0 << 2;
        QTest::newRow("free destination") << "a.jpg" << "b.jpg" << false << "" << 1 << 0;
        // The destination exists, but it is the source itself, so nothing is asked.
        QTest::newRow("its own name") << "a.jpg" << "a.jpg" << true << "" << 2 << 0;
        QTest::newRow("taken, skip") << "a.jpg" << "b.jpg" << true << "skip" << 2 << 0;
        QTest::newRow("taken, overwrite") << "a.jpg" << "b.jpg" << true << "overwrite" << 3 << 0;
        // Error 3 is the worker's way of asking: the caller sends the same request again with a
        // mode, as in the two rows above.
        QTest::newRow("taken, no answer yet") << "a.jpg" << "b.jpg" << true << "" << 0 << 3;
        QTest::newRow("another folder") << "a.jpg" << "sub/b.jpg" << false << "overwrite" << 0 << 1;
        // Begins with the folder's path yet leads out of it: through sub and two steps up lies the
        // folder above. A check of the beginning alone would let it pass.
        QTest::newRow("the parent") << "a.jpg" << "sub/../../b.jpg" << false << "" << 0 << 1;
        QTest::newRow("the folder") << "a.jpg" << "." << false << "overwrite" << 0 << 1;
        // The test turns "@" into an empty path, since an empty column would give the folder
        // itself with a slash.
        QTest::newRow("no destination") << "a.jpg" << "@" << false << "" << 0 << 1;
    }
    void renamesOneFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, taken);
        QFETCH(QString, mode);
        const QString dir = folder();
        QDir().mkpath(dir + "/sub");
        const QString src = dir + "/" + (source.isEmpty() ? QStringLiteral("a.jpg") : source);
        if (!source.isEmpty())
            QVERIFY(LvTest::writeFile(src, "source"));
        const QString dst = destination == "@" ? QString() : dir + "/" + destination;
        // For "its own name" the source already is the file at the destination; writing "taken"
        // would destroy its content.
        if (taken && dst != src)
            QVERIFY(LvTest::writeFile(dst, "taken"));
        const QMap<QString, QByteArray> before = folderContent(dir);

        BatchRenameWorker worker;
        QVERIFY(worker.canRestore());
        const Answer answer = BatchFixture::run(worker, src, request(dst, mode));
        QVERIFY(answer.answered);
        QTEST(answer.result, "result");
        QTEST(answer.error, "error");
        QCOMPARE(answer.dst, dst);
        if (answer.result == 1 || answer.result == 3) {
            QVERIFY(!QFileInfo::exists(src));
            QCOMPARE(LvTest::readFile(dst), QByteArray("source"));
        } else {
            // Failed or skipped, the files must be exactly as before. folderContent() sees only
            // the folder itself, so the subfolder and the folder above are checked apart.
            QCOMPARE(folderContent(dir), before);
            QVERIFY(!QFileInfo::exists(dir + "/sub/b.jpg") && !QFileInfo::exists(mTemp.path() + "/b.jpg"));
        }
    }

    void restoreRenamesBack()
    {
        const QString dir = folder();
        const QString a = dir + "/a.jpg";
        const QString b = dir + "/b.jpg";
        QVERIFY(LvTest::writeFile(a, "photo"));
        BatchRenameWorker worker;
        QCOMPARE(BatchFixture::run(worker, a, request(b)).result, 1);
        QVERIFY(restoreOnce(worker, a, b));
        QCOMPARE(folderContent(dir), (QMap<QString, QByteArray>{{"a.jpg", "photo"}}));

        // A new file took the old name meanwhile: both stay as they are.
        QCOMPARE(BatchFixture::run(worker, a, request(b)).result, 1);
        QVERIFY(LvTest::writeFile(a, "newcomer"));
        QVERIFY(!restoreOnce(worker, a, b));
        QCOMPARE(folderContent(dir), (QMap<QString, QByteArray>{{"a.jpg", "newcomer"}, {"b.jpg", "photo"}}));
    }

    void overwriteCanBeUndone()
    {
        const QString dir = folder();
        const QString a = dir + "/a.jpg";
        const QString b = dir + "/b.jpg";
        const QString c = dir + "/c.jpg";
        QVERIFY(LvTest::writeFile(a, "first"));
        QVERIFY(LvTest::writeFile(b, "replaced"));
        QVERIFY(LvTest::writeFile(c, "second"));
        const QMap<QString, QByteArray> before = folderContent(dir);
        {
            // Two renames onto one name, each replacing what is there: undone in
            // reverse order, every file comes back.
            BatchRenameWorker worker;
            // b holds "first" now and "replaced" is aside; after the second rename b holds
            // "second" and both others are aside. The worker must keep the two apart, though both
            // belong to b, and give back the latest first.
            QCOMPARE(BatchFixture::run(worker, a, request(b, "overwrite")).result, 3);
            QCOMPARE(BatchFixture::run(worker, c, request(b, "overwrite")).result, 3);
            QCOMPARE(LvTest::readFile(b), QByteArray("second"));
            QVERIFY(restoreOnce(worker, c, b));
            QVERIFY(restoreOnce(worker, a, b));
        }
        QCOMPARE(folderContent(dir), before);

        {
            // The block ends the worker's life before the folder is read again: its destructor
            // removes what it kept aside.
            BatchRenameWorker worker;
            QCOMPARE(BatchFixture::run(worker, a, request(b, "overwrite")).result, 3);
            QCOMPARE(folderContent(dir).size(), 3); // c.jpg, b.jpg and the replaced file aside
        }
        // Without undo the overwrite completes when the worker goes.
        QCOMPARE(folderContent(dir), (QMap<QString, QByteArray>{{"b.jpg", "first"}, {"c.jpg", "second"}}));
    }

    // A run that was killed leaves the files it moved aside; the next run in that
    // folder sweeps those of its own naming that were aside before it began: gone
    // where their name is taken (the overwrite was done), the newest put back where
    // it is free (the kill came between the two renames). Anything else stays.
    void theNextRunSweepsWhatAKilledRunLeft()
    {
        const QString dir = folder();
        QVERIFY(LvTest::writeFile(dir + "/done.jpg", "renamed onto it"));
        // The name is a dot, the old name, ".replaced-" and six letters or digits.
        QVERIFY(LvTest::writeFile(dir + "/.done.jpg.replaced-a1B2c3", "replaced"));
        QVERIFY(LvTest::writeFile(dir + "/.half.jpg.replaced-d4E5f6", "replaced first"));
        // Makes the second file clearly newer, since the newest is the one put back: g7H8i9
        // returns as half.jpg and d4E5f6 goes.
        QTest::qWait(20);
        QVERIFY(LvTest::writeFile(dir + "/.half.jpg.replaced-g7H8i9", "there at the kill"));
        // The user's own files, and one of another user's.
        const QStringList users{".done.jpg.replaced-notours.txt", ".done.jpg.replaced-a1B2", "done.jpg.replaced-a1B2c3",
                                ".done.jpg.kept-a1B2c3"};
        // Each misses the pattern in one place: an ending too long, one too short, no leading dot,
        // another word.
        for (const QString &name : users)
            QVERIFY(LvTest::writeFile(dir + "/" + name, "mine"));
        const bool root = ::geteuid() == 0;
        if (root) {
            QVERIFY(LvTest::writeFile(dir + "/.other.jpg.replaced-j1K2l3", "someone else's"));
            QVERIFY(::chown(QFile::encodeName(dir + "/.other.jpg.replaced-j1K2l3").constData(), 65534, 65534) == 0);
        }
        QVERIFY(LvTest::writeFile(dir + "/x.jpg", "x"));
        // Created before the late file is written, as the age of a file aside is held against the
        // start of the run.
        BatchRenameWorker worker;
        // Moved aside by a run that began with this one, in another window.
        QTest::qWait(20);
        QVERIFY(LvTest::writeFile(dir + "/.late.jpg.replaced-m4N5o6", "of a run under way"));
        // A rename onto the file's own name changes nothing by itself, result 2, but it is a run
        // in the folder and sets off the sweep.
        QCOMPARE(BatchFixture::run(worker, dir + "/x.jpg", request(dir + "/x.jpg")).result, 2);

        QMap<QString, QByteArray> expected{{"done.jpg", "renamed onto it"},
                                           {"half.jpg", "there at the kill"},
                                           {".late.jpg.replaced-m4N5o6", "of a run under way"},
                                           {"x.jpg", "x"}};
        for (const QString &name : users)
            expected.insert(name, "mine");
        if (root)
            expected.insert(".other.jpg.replaced-j1K2l3", "someone else's");
        QCOMPARE(folderContent(dir), expected);
    }

    // The sweep, as nobody, of a folder open to all: daemon, right before a file the
    // sweep found aside goes, moves that file away and renames another of the
    // user's files onto its name. That file stays: only the file found goes.
    void aSweepRemovesOnlyTheFileItFound()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const QString open = root + "/open";
        const QString kept = open + "/.done.jpg.replaced-a1B2c3";
        for (const QString &name : {QString("done.jpg"), QString(".done.jpg.replaced-a1B2c3"), QString("notes.jpg"), QString("x.jpg")})
            QVERIFY(LvTest::writeFile(open + "/" + name, name.toUtf8())
                    && LvTest::giveTo(open + "/" + name, LvTest::userId("nobody"), LvTest::groupId("nogroup"), 0644));
        // Puts the files before the start of the worker in the child; younger ones would not be
        // swept.
        QTest::qWait(20);
        bool acted = false;
        // Takes a line the child prints and returns the answer to it. The child waits at a step
        // until "go" arrives, so files can be exchanged right before its removal; lines that are
        // not steps get no answer.
        auto act = [&](const QByteArray &line) -> QByteArray {
            if (!line.startsWith("step "))
                return QByteArray();
            if (line == "step removing " + QFile::encodeName(kept) && !acted) {
                const QByteArray name = QFile::encodeName(kept);
                const QByteArray aside = QFile::encodeName(open + "/aside");
                const QByteArray notes = QFile::encodeName(open + "/notes.jpg");
                // Moves the found file out of the way and puts notes.jpg in its place. acted stays
                // false if either rename fails, and the check after the run then tells that the
                // exchange did not happen.
                acted = LvTest::asUser("daemon", [&] {
                    return ::rename(name.constData(), aside.constData()) == 0 && ::rename(notes.constData(), name.constData()) == 0;
                });
            }
            return "go\n";
        };
        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_SWEPT", open);
        QVERIFY2(LvTest::runAsUser("nobody", "batchrename", "sweepAsAnotherUser", env, &output, 60000, act), output.constData());
        QVERIFY2(acted, output.constData());
        // The contents are the original names, so this shows that the file now under the swept
        // name is notes.jpg and was not removed.
        QCOMPARE(LvTest::readFile(kept), QByteArray("notes.jpg"));
        QCOMPARE(LvTest::readFile(open + "/aside"), QByteArray(".done.jpg.replaced-a1B2c3"));
        QCOMPARE(LvTest::readFile(open + "/done.jpg"), QByteArray("done.jpg"));
    }
    // Runs only as the child of aSweepRemovesOnlyTheFileItFound, as nobody.
    void sweepAsAnotherUser()
    {
        // Without the variable, as in an ordinary run of all tests, there is nothing to do.
        const QString dir = qEnvironmentVariable("LV_SWEPT");
        if (dir.isEmpty())
            return;
        LvTest::holdStepsForParent(QFile::encodeName(dir));
        BatchRenameWorker worker;
        QCOMPARE(BatchFixture::run(worker, dir + "/x.jpg", request(dir + "/x.jpg")).result, 2);
        FS::setStepHandlerForTesting({});
    }

    // Twenty kills at any moment of a run of 300 overwriting renames: after the
    // next run in the folder nothing is aside any more and nothing is lost, each
    // pair either renamed or as it was.
    void killedOverwritingRenamesLeaveNothing()
    {
        const QString dir = folder();
        const int pairs = 300;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_TEST_HOME", mTemp.path() + "/home");
        env.insert("LV_RENAME_CHILD", dir);
        int killedWithFilesAside = 0;
        for (int kill = 0; kill < 20; ++kill) {
            // Each round starts from 300 untouched pairs; leftovers of the round before would blur
            // what this kill did.
            QDir(dir).removeRecursively();
            QVERIFY(QDir().mkpath(dir));
            for (int n = 1; n <= pairs; ++n) {
                QVERIFY(LvTest::writeFile(dir + QStringLiteral("/a%1.jpg").arg(n), QByteArray("a") + QByteArray::number(n)));
                QVERIFY(LvTest::writeFile(dir + QStringLiteral("/b%1.jpg").arg(n), QByteArray("b") + QByteArray::number(n)));
            }
            QProcess child;
            child.setProcessEnvironment(env);
            // Starts this same test program again, with only renameChild to run.
            child.start(QCoreApplication::applicationFilePath(), {"batchrename", "renameChild"});
            // Killed after a number of renames it reports, which it goes on from.
            const QByteArray after = QByteArray::number(QRandomGenerator::global()->bounded(1, pairs)) + "\n";
            QByteArray output;
            // The number is sought with a line break on both sides, so "17" is not found in "117".
            // "done" or an end of output also stops the wait.
            while (!output.contains("\n" + after) && !output.contains("done") && child.waitForReadyRead(60000))
                output += child.readAllStandardOutput();
            QVERIFY2(output.contains("renaming"), output.constData());
            child.kill();
            // The child must be gone before the folder is read, or it might still change it.
            QVERIFY(child.waitForFinished(10000));
            const int aside = int(QDir(dir).entryList({".*.replaced-*"}, QDir::Files | QDir::Hidden).size());
            killedWithFilesAside += aside > 0 ? 1 : 0;

            // The next run in the folder.
            {
                BatchRenameWorker next;
                QVERIFY(LvTest::writeFile(dir + "/z.jpg", "z"));
                QCOMPARE(BatchFixture::run(next, dir + "/z.jpg", request(dir + "/z.jpg")).result, 2);
            }
            const QMap<QString, QByteArray> content = folderContent(dir);
            int renamed = 0;
            // Two outcomes are allowed for a pair: both files with their own content, or only b
            // with a's content. Anything between would mean a file lost.
            for (int n = 1; n <= pairs; ++n) {
                const QString a = QStringLiteral("a%1.jpg").arg(n);
                const QString b = QStringLiteral("b%1.jpg").arg(n);
                const QByteArray number = QByteArray::number(n);
                if (content.contains(a)) {
                    QCOMPARE(content.value(a), "a" + number);
                    QCOMPARE(content.value(b), "b" + number);
                } else {
                    QCOMPARE(content.value(b), "a" + number);
                    ++renamed;
                }
            }
            // An untouched pair has two files, a renamed one has one, and z.jpg is added: 40
            // renamed give 600 - 40 + 1 = 561. A file still aside would raise the number.
            QCOMPARE(content.size(), 2 * pairs - renamed + 1);
        }
        // If no kill left a file aside, the sweep had nothing to do and the test would have shown
        // nothing.
        QVERIFY2(killedWithFilesAside > 0, "no kill came during a run");
    }
    // Runs only as the child of killedOverwritingRenamesLeaveNothing: renames each
    // aN.jpg onto bN.jpg, overwriting, reporting each, and waits to be killed.
    void renameChild()
    {
        const QString dir = qEnvironmentVariable("LV_RENAME_CHILD");
        if (dir.isEmpty())
            return;
        BatchRenameWorker worker;
        std::printf("renaming\n");
        // Output to a pipe is collected in a buffer; without the flush the parent would not see
        // the numbers while the renames go on.
        std::fflush(stdout);
        for (int n = 1; n <= 300; ++n) {
            BatchFixture::run(worker, dir + QStringLiteral("/a%1.jpg").arg(n),
                              request(dir + QStringLiteral("/b%1.jpg").arg(n), "overwrite"));
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
        std::printf("done\n");
        std::fflush(stdout);
        // Keeps the worker alive until the kill: returning would run its destructor, which removes
        // the files aside in the ordinary way.
        QTest::qWait(60000);
    }

    void undoAfterOverwriteNeedsTheReplacedFile()
    {
        const QString dir = folder();
        const QString a = dir + "/a.jpg";
        const QString b = dir + "/b.jpg";
        QVERIFY(LvTest::writeFile(a, "first"));
        QVERIFY(LvTest::writeFile(b, "replaced"));
        BatchRenameWorker worker;
        QCOMPARE(BatchFixture::run(worker, a, request(b, "overwrite")).result, 3);
        // The replaced file, kept aside, is removed by someone else: the renamed file
        // still goes back, but the undo is not reported as done.
        const QMap<QString, QByteArray> during = folderContent(dir);
        // b.jpg and the one file aside. The ending of its name is not known to the test, so it is
        // found as the entry that is not b.jpg.
        QCOMPARE(during.size(), 2);
        QCOMPARE(during.value("b.jpg"), QByteArray("first"));
        const QString kept = during.firstKey() == "b.jpg" ? during.lastKey() : during.firstKey();
        QCOMPARE(during.value(kept), QByteArray("replaced"));
        QVERIFY(QFile::remove(dir + "/" + kept));
        QVERIFY(!restoreOnce(worker, a, b));
        QCOMPARE(folderContent(dir), (QMap<QString, QByteArray>{{"a.jpg", "first"}}));
    }
};

LV_TEST_CLASS(TstBatchRename)
#include "tst_batchrename.moc"
