// The table's operations over service doubles and real files: what each code hands
// to a batch run, how runs report back (files, overlay, one flag notification per
// run), renaming one file and the way to the batch rename, deleting with and
// without the question, the clipboard commands.
#include "LvTest.h"

#include "ViewerActionsDoubles.h"

#include "../../explorer/thumbnail/MetaBuilder.h"
#include "CoConfig.h"
#include "CoWaitingWidget.h"
#include "MimeUtils.h"
#include "TestModal.h"
#include "ThumbnailDatabase.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

namespace MB = MetaBuilder;

namespace {

// A row for the file in the media database, with the flag.
bool storeRow(const QString &path, int flag)
{
    // Gives a test a known flag to follow through a rename or a deletion. The row needs no real
    // file behind it; the result says whether the insert worked.
    FileItem item(path);
    item.flag = flag;
    return ThumbnailDatabase::instance()->insertDB(item);
}

// A flag of 0 alone cannot tell an unflagged file from one without a row; found makes the
// difference, so the tests check it where a row has to exist.
int storedFlag(const QString &path, bool *found)
{
    return ThumbnailDatabase::instance()->flag(path, found);
}

} // namespace

// Works on one table per test, built by init() and torn down by cleanup(). Most tests set the
// selection, trigger a code, and look at what the doubles recorded or at the files on disk.
class TstViewerFileOps : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceDoubles> mServices;
    // Parent of the table's runs and the widget its questions appear over. The pointers let
    // cleanup() choose the order of destruction.
    std::unique_ptr<QWidget> mOwner;
    std::unique_ptr<ViewerActions> mTable;
    // A plain member, so its address stays the same for the whole class; init() resets its
    // contents, not the object.
    RecordingHandler mHandler;
    QTemporaryDir mTemp;
    QString mDir;
    // The file operations' messages, collected by the handler set in initTestCase(). init()
    // empties the list, so a size is the number of messages in the current test.
    QList<FS::Prompt> mPrompts;

    // Valid only while the services exist. After mServices.reset(), as in
    // renameWithoutBatchService(), neither this nor run() may be called.
    FakeBatchService &batch() { return mServices->batch; }

    // Runs a code on the selection and returns the run it started (null for none).
    FakeProcessor *run(int code, const QList<QString> &files)
    {
        mHandler.selection = files;
        // The count is compared because batch().last() alone would hand back an earlier run when
        // the code started nothing, and a test expecting null would then see a stale processor.
        const int before = batch().processors.size();
        mTable->triggerAction(code);
        return batch().processors.size() > before ? batch().last() : nullptr;
    }

    // Returns the full path, or an empty string when writing failed, so a failure shows up in the
    // checks that use the path. The default content is no real image, which is enough for tests
    // that only move or delete.
    QString file(const QString &name, const QByteArray &bytes = "bytes")
    {
        const QString path = mDir + "/" + name;
        return LvTest::writeFile(path, bytes) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // Answers Ok at once and keeps the message, so an error in a file operation is counted
        // instead of opening a box that nobody closes.
        FS::setPromptHandlerForTesting([this](const FS::Prompt &prompt) {
            mPrompts << prompt;
            return int(QMessageBox::Ok);
        });
    }
    // The handler captures this object, so it is removed before the object is destroyed.
    void cleanupTestCase() { FS::setPromptHandlerForTesting({}); }

    void init()
    {
        // The services are in place before the table is built, and before any code is triggered.
        mServices.reset(new ServiceDoubles);
        mOwner.reset(new QWidget);
        mTable.reset(new ViewerActions({}, true, mOwner.get()));
        mTable->setHandler(&mHandler);
        // Assigned in place after the table got its pointer: the pointer stays good, while the
        // selection, flags and records of the previous test are gone.
        mHandler = RecordingHandler();
        mDir = LvTest::newTempDir(mTemp);
        mPrompts.clear();
        // Some tests switch the question off and do not switch it on again; setting it here keeps
        // them from affecting the next one.
        CoConfig::setValue("Common/DeleteConfirmation", true);
    }
    void cleanup()
    {
        // The table goes first. It has the owner as its parent, so deleting the owner first would
        // delete the table too and leave mTable with a dangling pointer to delete again.
        mTable.reset();
        mOwner.reset();
        mServices.reset();
        QDir(mDir).removeRecursively();
    }

    void parameterMaps_data()
    {
        // The maps are compared whole, so a row has to name all the parameters of its run; an
        // extra key fails as much as a missing one.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("worker");
        QTest::addColumn<QVariantMap>("parameters");
        using P = ViewerBatchProcessor;
        QTest::newRow("rotate right") << 25 << int(P::RotateWorker)
                                      << QVariantMap{{"title", "Angle"}, {"operation", "rotate90"}};
        QTest::newRow("rotate left") << 26 << int(P::RotateWorker)
                                     << QVariantMap{{"title", "Angle"}, {"operation", "rotate270"}};
        QTest::newRow("rotate 180") << 27 << int(P::RotateWorker)
                                    << QVariantMap{{"title", "Angle"}, {"operation", "rotate180"}};
        QTest::newRow("flip vertically") << 28 << int(P::RotateWorker)
                                         << QVariantMap{{"title", "Angle"}, {"operation", "flipVertical"}};
        QTest::newRow("flip horizontally") << 29 << int(P::RotateWorker)
                                           << QVariantMap{{"title", "Angle"}, {"operation", "flipHorizontal"}};
        // The stars are the code less 39: 39 sends 0 and 44 sends 5. The operation is the same for
        // both and only the data differs.
        QTest::newRow("no stars") << 39 << int(P::ExifWorker)
                                  << QVariantMap{{"title", "Rating"}, {"operation", 5}, {"data", 0}};
        QTest::newRow("five stars") << 44 << int(P::ExifWorker)
                                    << QVariantMap{{"title", "Rating"}, {"operation", 5}, {"data", 5}};
        QTest::newRow("duplicate") << 17 << int(P::DuplicateWorker) << QVariantMap{{"title", "Duplicate"}};
        // Flag values do not follow the order of the codes: 46 sends 1, 47 sends 2 and 48 sends 0,
        // so they cannot be had by subtracting a base.
        QTest::newRow("picked") << 46 << int(P::FlagWorker) << QVariantMap{{"title", "Set Flag"}, {"flag", 1}};
        QTest::newRow("rejected") << 47 << int(P::FlagWorker) << QVariantMap{{"title", "Set Flag"}, {"flag", 2}};
        QTest::newRow("unflagged") << 48 << int(P::FlagWorker) << QVariantMap{{"title", "Set Flag"}, {"flag", 0}};
    }
    void parameterMaps()
    {
        QFETCH(int, code);
        QFETCH(int, worker);
        QFETCH(QVariantMap, parameters);
        FakeProcessor *processor = run(code, {"/p/a.jpg", "/p/b.jpg"});
        QVERIFY(processor);
        QCOMPARE(int(processor->worker), worker);
        QCOMPARE(processor->parameters, parameters);
        QCOMPARE(processor->files, (QList<QString>{"/p/a.jpg", "/p/b.jpg"}));
        QVERIFY(processor->perFileData.isEmpty());
        QCOMPARE(processor->minimumDuration, 1000);
        QVERIFY(processor->autoClose);
        // The table starts the run itself, exactly once, and the run has the owner as its parent
        // rather than the table.
        QCOMPARE(processor->startCount, 1);
        QCOMPARE(processor->parent(), mOwner.get());
    }

    void metadataQuestions()
    {
        for (int code : {32, 34}) {
            for (bool yes : {false, true}) {
                QString asked;
                bool noByDefault = false;
                // Installed before the code is triggered, since the question is modal and run()
                // does not return until it has been answered.
                whenModal<QMessageBox>([&](QMessageBox *box) {
                    asked = box->text();
                    // What cannot be undone is not what Return answers.
                    noByDefault = box->defaultButton() == box->button(QMessageBox::No);
                    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
                });
                FakeProcessor *processor = run(code, {"/p/a.jpg"});
                // Recorded inside the callback and checked out here. As it starts out false, the
                // check also fails when no question appeared at all.
                QVERIFY(noByDefault);
                QCOMPARE(asked, code == 32 ? QStringLiteral("Delete all metadata of the selected files?")
                                           : QStringLiteral("Delete the GPS position of the selected files?"));
                // No means no processor is created, not one that is created and left unstarted.
                QCOMPARE(processor != nullptr, yes);
                if (processor)
                    QCOMPARE(processor->parameters,
                             (QVariantMap{{"title", code == 32 ? "Delete All Metadata" : "Delete GPS Position"},
                                          {"operation", code == 32 ? 1 : 2}}));
            }
        }
    }

    void metadataDialogs()
    {
        FakeMetadataService &dialogs = mServices->metadata;
        // The fake dialog hands back these fields. Edit and paste use the same operation and pass
        // them on unchanged as data; only their titles differ.
        dialogs.fields = {{"artist", "Ann"}};
        FakeProcessor *edit = run(31, {"/p/a.jpg", "/p/b.png"});
        QVERIFY(edit);
        QCOMPARE(edit->parameters, (QVariantMap{{"title", "Edit Metadata"}, {"operation", 3}, {"data", dialogs.fields}}));
        FakeProcessor *paste = run(36, {"/p/a.jpg"});
        QVERIFY(paste);
        QCOMPARE(paste->parameters, (QVariantMap{{"title", "Paste Metadata"}, {"operation", 3}, {"data", dialogs.fields}}));

        // The capture-time dialog's own paths and values go to the run.
        const QDateTime when(QDate(2021, 5, 4), QTime(10, 30));
        // The dialog returns one of the three files it was opened with. The run must take that
        // list, not the selection, because values and files are matched by position: one time for
        // one path.
        dialogs.timePaths = {"/p/b.jpg"};
        dialogs.timeValues = {when};
        FakeProcessor *times = run(37, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
        QVERIFY(times);
        QCOMPARE(dialogs.openedFiles, (QList<QString>{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
        QCOMPARE(times->files, QList<QString>{"/p/b.jpg"});
        QCOMPARE(times->perFileData, QList<QVariant>{when});
        QCOMPARE(times->parameters, (QVariantMap{{"title", "Edit Date Taken"}, {"operation", 4}}));
        // One entry per command in the order they were run, which also shows that none of them
        // opened a second dialog.
        QCOMPARE(dialogs.opened, (QStringList{"edit", "paste", "time"}));

        // A cancelled dialog runs nothing.
        dialogs.accept = false;
        for (int code : {31, 36, 37})
            QVERIFY(!run(code, {"/p/a.jpg"}));
    }

    void optionDialogsAndStacking()
    {
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        // Each option dialog comes with its own settings key, so the choices made for resizing,
        // converting and splitting are kept apart.
        const struct
        {
            int code;
            ViewerBatchService::OptionsDialog dialog;
            const char *key;
        } rows[] = {{19, ViewerBatchService::ResizeDialog, "Viewer/Resize"},
                    {20, ViewerBatchService::FormatDialog, "Viewer/Format"},
                    {21, ViewerBatchService::SplitDialog, "Viewer/Split"}};
        for (const auto &row : rows) {
            FakeProcessor *processor = run(row.code, {"/p/a.jpg"});
            QVERIFY(processor);
            QCOMPARE(processor->startCount, 1);
            QCOMPARE(batch().dialogs.last().dialog, row.dialog);
            QCOMPARE(batch().dialogs.last().configKey, QString::fromLatin1(row.key));
            QCOMPARE(batch().dialogs.last().files, QList<QString>{"/p/a.jpg"});
            // The fake run does no work, so the test sends the success itself. The table has to
            // pass source and result on as a fileChanged, which is why three rows give a count of
            // 3.
            emit processor->success("/p/a.jpg", "/p/a-1.jpg");
        }
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last(), (QList<QVariant>{"/p/a.jpg", "/p/a-1.jpg"}));
        batch().acceptDialogs = false;
        QVERIFY(!run(19, {"/p/a.jpg"}));

        // Stacking does not go through the batch service, so the result of run() is of no interest
        // here; the stacking double records the mode and the files instead.
        run(22, {"/p/a.jpg", "/p/b.jpg"});
        run(23, {"/p/c.jpg"});
        QCOMPARE(mServices->stacking.modes, (QStringList{"focus", "hdr"}));
        QCOMPARE(mServices->stacking.lastFiles, QList<QString>{"/p/c.jpg"});
    }

    void runReportsThroughTheTable()
    {
        CoWaitingWidget overlay(mOwner.get());
        mTable->setWaitingWidget(&overlay);
        QStringList log;
        connect(mTable.get(), &ViewerActions::batchStarted, this, [&] { log << "started"; });
        connect(mTable.get(), &ViewerActions::batchFinished, this, [&] { log << "finished"; });
        connect(mTable.get(), &ViewerActionTable::fileChanged, this,
                [&](const QString &src, const QString &dst) { log << src + ">" + dst; });
        // Nothing is reported yet at this point. The fake stays idle until the test sends its
        // signals one by one, which lets the overlay be checked between them.
        FakeProcessor *processor = run(17, {"/p/a.jpg"});
        emit processor->started();
        // The overlay counts how often it was requested. A started run adds one and its end takes
        // it away again, so the count must be back at 0 or the overlay would stay up.
        QCOMPARE(overlay.nestingCount(), 1);
        emit processor->success("/p/a.jpg", "/p/a (1).jpg");
        emit processor->finished();
        QCOMPARE(overlay.nestingCount(), 0);
        // The order matters to whoever listens: the file is reported between the start and the end
        // of the run, not after it.
        QCOMPARE(log, (QStringList{"started", "/p/a.jpg>/p/a (1).jpg", "finished"}));
    }

    void oneFlagNotificationPerRun()
    {
        ThumbnailDatabase *db = ThumbnailDatabase::instance();
        QStringList log;
        // The database is shared and outlives the test, while this lambda writes to a local list.
        // The connection is kept so that it can be cut before the list goes.
        auto onFlags = connect(db, &ThumbnailDatabase::flagChanged, this, [&](const QList<QString> &paths, int flag) {
            log << QStringLiteral("flag %1: %2").arg(flag).arg(QStringList(paths).join(','));
        });
        connect(mTable.get(), &ViewerActions::batchFinished, this, [&] { log << "finished"; });
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);

        // Five files go in but /p/3 never gets a success, so it must be missing from the
        // notification.
        FakeProcessor *picked = run(46, {"/p/1", "/p/2", "/p/3", "/p/4", "/p/5"});
        // A second run overlaps the first: each keeps its own value and files.
        FakeProcessor *rejected = run(47, {"/p/6", "/p/7"});
        emit picked->started();
        emit rejected->started();
        for (const char *path : {"/p/1", "/p/2"})
            emit picked->success(path, path);
        // Sent in the middle of the other run's successes. A list or flag value shared between
        // runs would put /p/7 among the picked files.
        emit rejected->success("/p/7", "/p/7");
        for (const char *path : {"/p/4", "/p/5"})
            emit picked->success(path, path);
        emit picked->finished();
        emit rejected->finished();
        // One notification per run with just the files that succeeded, four of five and one of
        // two, and it arrives before batchFinished, so the flags are known when the run counts as
        // done.
        QCOMPARE(log, (QStringList{"flag 1: /p/1,/p/2,/p/4,/p/5", "finished", "flag 2: /p/7", "finished"}));
        // Setting a flag leaves the file's content as it was, so it is announced by the database
        // alone and not as a changed file.
        QCOMPARE(changed.count(), 0);
        disconnect(onFlags);
    }

    void renameOneFile_data()
    {
        // "shown" is the text the dialog starts with and "result" the name on disk afterwards. The
        // user edits the name without its extension, which is put back as it was.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("photo") << "IMG_1.JPG" << "IMG_1" << "Beach" << "Beach.JPG";
        // Only the part after the last dot counts as the extension: archive.tar.gz shows
        // archive.tar, and typing backup gives backup.gz, not backup.tar.gz.
        QTest::newRow("two extensions") << "archive.tar.gz" << "archive.tar" << "backup" << "backup.gz";
        QTest::newRow("no extension") << "README" << "README" << "NOTES" << "NOTES";
        // A name that starts with its only dot is all extension. The field is empty, and typing x
        // gives x.profile.
        QTest::newRow("only an extension") << ".profile" << "" << "x" << "x.profile";
        QTest::newRow("blank and dash") << "a b.png" << "a b" << "-c d" << "-c d.png";
    }
    void renameOneFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        const QString path = file(name);
        // Flag 2 rather than 0, so that a flag carried over can be told from a row without one.
        QVERIFY(storeRow(path, 2));
        QSignalSpy renamed(mTable.get(), &ViewerActionTable::fileRenamed);
        QString title, field;
        // The dialog blocks triggerAction(), so what it showed is copied out here and compared
        // once the call has returned.
        whenModal<QDialog>([&](QDialog *dialog) {
            title = dialog->windowTitle();
            auto *edit = LvTest::child<QLineEdit>(dialog, "renameEdit");
            field = edit->text();
            edit->setText(typed);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        mHandler.selection = {path};
        mTable->triggerAction(18);
        QCOMPARE(title, QStringLiteral("Rename"));
        QCOMPARE(field, shown);
        const QString newPath = mDir + "/" + result;
        QVERIFY(QFileInfo::exists(newPath));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(renamed.count(), 1);
        // Old path first, new path second; batchRenameReportsRenamesAndUndo() relies on the same
        // order.
        QCOMPARE(renamed.first(), (QList<QVariant>{path, newPath}));
        // The new name's row carries the flag; the old row's is cleared.
        bool found = false;
        QCOMPARE(storedFlag(newPath, &found), 2);
        QVERIFY(found);
        QCOMPARE(storedFlag(path, &found), 0);
        QVERIFY(mPrompts.isEmpty());
    }

    void renameWithoutEffect_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("errorBoxes");
        // The kept extension matters in these rows: typing IMG_1 leads back to IMG_1.JPG, and
        // taken would become taken.JPG, which exists. Only the last case is an error worth a
        // message.
        QTest::newRow("unchanged name") << "IMG_1" << true << 0;
        QTest::newRow("empty name") << "" << true << 0;
        QTest::newRow("cancelled") << "Other" << false << 0;
        QTest::newRow("name taken") << "taken" << true << 1;
    }
    void renameWithoutEffect()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(int, errorBoxes);
        const QString path = file("IMG_1.JPG");
        file("taken.JPG", "other");
        QSignalSpy renamed(mTable.get(), &ViewerActionTable::fileRenamed);
        whenModal<QDialog>([&](QDialog *dialog) {
            LvTest::child<QLineEdit>(dialog, "renameEdit")->setText(typed);
            dialog->findChild<QDialogButtonBox *>()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        mHandler.selection = {path};
        mTable->triggerAction(18);
        QCOMPARE(renamed.count(), 0);
        QCOMPARE(mPrompts.size(), errorBoxes);
        QVERIFY(QFileInfo::exists(path));
        // The content is compared, not just the existence: an overwriting rename would leave a
        // taken.JPG there as well, with the wrong bytes.
        QCOMPARE(LvTest::readFile(mDir + "/taken.JPG"), QByteArray("other"));
        QVERIFY(batch().dialogs.isEmpty());
    }

    void renameFieldRefusesSeparators()
    {
        int invalid = 0;
        bool plainOk = false;
        whenModal<QDialog>([&](QDialog *dialog) {
            auto *edit = LvTest::child<QLineEdit>(dialog, "renameEdit");
            QCOMPARE(edit->minimumWidth(), 320);
            // The loop variable is a copy and not const because validate() takes its text by
            // non-const reference.
            for (QString text : {"a/b", "a\\b", "a:b", "a?b", "a*b"}) {
                int pos = 0;
                // The comparison adds 1 for a refused text and 0 otherwise, so five refused names
                // give the 5 checked below.
                invalid += edit->validator()->validate(text, pos) == QValidator::Invalid;
            }
            // Commas, brackets, blanks, a long dash and an accent are ordinary characters in a
            // name; the validator must not be stricter than the five separators and wildcards
            // above.
            QString plain = "Beach, 2024 (1) – é";
            int pos = 0;
            plainOk = edit->validator()->validate(plain, pos) == QValidator::Acceptable;
            // Closes the dialog without renaming; left open, it would keep triggerAction() from
            // returning.
            dialog->reject();
        });
        mHandler.selection = {file("a.jpg")};
        mTable->triggerAction(18);
        QCOMPARE(invalid, 5);
        QVERIFY(plainOk);
    }

    void renameKeysOpenTheBatchRename_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier);
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
    }
    void renameKeysOpenTheBatchRename()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString first = file("a.jpg");
        const QString second = file("b.jpg");
        QString expand;
        // Waits for the dialog to be active, since Qt delivers shortcuts only to an active window
        // and the key sent below would otherwise be lost.
        whenModalActive<QDialog>([&](QDialog *dialog) {
            expand = LvTest::child<QPushButton>(dialog, "expandButton")->text();
            // The selection changes while the dialog is open; the batch rename takes
            // the selection of the moment it opens.
            mHandler.selection = {first, second};
            QTest::keyClick(LvTest::child<QLineEdit>(dialog, "renameEdit"), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
        });
        mHandler.selection = {first};
        mTable->triggerAction(18);
        QCOMPARE(expand, QStringLiteral(" Advanced (Ctrl+E) "));
        QCOMPARE(batch().dialogs.size(), 1);
        QCOMPARE(batch().dialogs.first().dialog, ViewerBatchService::RenameDialog);
        QCOMPARE(batch().dialogs.first().configKey, QStringLiteral("Viewer/Rename"));
        // Two files although the dialog was opened for one: the list is read again when the batch
        // rename opens, not carried over from the start.
        QCOMPARE(batch().dialogs.first().files, (QList<QString>{first, second}));
        // Switching to the batch rename leaves the small dialog without effect; the file still has
        // its old name.
        QVERIFY(QFileInfo::exists(first));
    }

    void batchRenameReportsRenamesAndUndo()
    {
        const QString a = file("a.jpg");
        const QString b = file("b.jpg");
        QVERIFY(storeRow(a, 1));
        QSignalSpy renamed(mTable.get(), &ViewerActionTable::fileRenamed);
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        FakeProcessor *processor = run(18, {a, b});
        QVERIFY(processor);
        QCOMPARE(processor->startCount, 1);
        QCOMPARE(batch().dialogs.first().files, (QList<QString>{a, b}));
        // The fake processor touches no files, so the test does the rename itself before it
        // reports it. The undo below is done in the same way.
        QVERIFY(QFile::rename(a, mDir + "/x.jpg"));
        emit processor->success(a, mDir + "/x.jpg");
        bool found = false;
        QCOMPARE(storedFlag(mDir + "/x.jpg", &found), 1);
        QVERIFY(QFile::rename(mDir + "/x.jpg", a));
        // The original path comes first and the name being undone second, the same order as in
        // success(). The table turns them round, so fileRenamed goes from x.jpg to a.jpg.
        emit processor->restored(a, mDir + "/x.jpg");
        QCOMPARE(storedFlag(a, &found), 1);
        QCOMPARE(renamed.count(), 2);
        QCOMPARE(renamed.at(0), (QList<QVariant>{a, mDir + "/x.jpg"}));
        QCOMPARE(renamed.at(1), (QList<QVariant>{mDir + "/x.jpg", a}));
        // A rename is reported only as a rename. A fileChanged on top would tell listeners about
        // the same file twice.
        QCOMPARE(changed.count(), 0);
    }

    void renameWithoutBatchService()
    {
        // From here on there is no batch service, so the test keeps away from batch() and run().
        // cleanup() resets the empty pointer once more, which does nothing.
        mServices.reset();
        const QString path = file("a.jpg");
        bool expandFound = true;
        bool stillOpen = false;
        whenModalActive<QDialog>([&](QDialog *dialog) {
            expandFound = dialog->findChild<QPushButton *>("expandButton") != nullptr;
            QTest::keyClick(LvTest::child<QLineEdit>(dialog, "renameEdit"), Qt::Key_F2);
            // Read before reject(), while it can still tell whether F2 closed the dialog. Without
            // a batch rename to go to, the key must do nothing.
            stillOpen = dialog->isVisible();
            dialog->reject();
        });
        mHandler.selection = {path};
        mTable->triggerAction(18);
        QVERIFY(!expandFound);
        QVERIFY(stillOpen);
        // Several files: nothing without the batch rename.
        mTable->renameAction({path, file("b.jpg")});
        QVERIFY(QFileInfo::exists(path));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("yes");
        QTest::newRow("one, yes") << 1 << true;
        QTest::newRow("one, no") << 1 << false;
        QTest::newRow("three, yes") << 3 << true;
    }
    // Calls deleteAction() directly, as the view does not decide about it here. The callback
    // copies what the box showed, since the box is gone by the time the call returns.
    void deleteAsks()
    {
        QFETCH(int, files);
        QFETCH(bool, yes);
        QList<QString> paths;
        for (int i = 0; i < files; ++i)
            paths << file(QStringLiteral("f%1.jpg").arg(i));
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        QString asked;
        QString title;
        QWidget *parent = nullptr;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked = box->text();
            title = box->windowTitle();
            parent = box->parentWidget();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        mTable->deleteAction(paths);
        // Titled as the file operations' own questions are.
        QVERIFY(!title.isEmpty());
        QCOMPARE(title, QCoreApplication::applicationName());
        // One file is named by its full path; several are only counted.
        QCOMPARE(asked, files == 1 ? QStringLiteral("Move \"%1\" to the Trash?").arg(paths.first())
                                   : QStringLiteral("Move the 3 selected files to the Trash?"));
        // Over its owner's window, so that it wears the theme.
        QCOMPARE(parent, mOwner->window());
        // One signal per file after a yes and none after a no: with three files and a yes the
        // count is 3.
        QCOMPARE(changed.count(), yes ? files : 0);
        for (const QString &path : paths)
            QCOMPARE(QFileInfo::exists(path), !yes);
    }

    // The answer to the question goes for the files as they were picked: one whose
    // name another file took while the question was asked stays, and the user is told.
    void deleteGoesForTheFilesAsPicked()
    {
        const QList<QString> paths = {file("a.jpg", "picked"), file("b.jpg")};
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        whenModal<QMessageBox>([&](QMessageBox *box) {
            // The newcomer is written while the picked file still exists and only then moved to
            // its name. As both exist at once they cannot share a file identity, so the name now
            // plainly belongs to another file.
            QVERIFY(LvTest::writeFile(mDir + "/later.jpg", "came later"));
            QVERIFY(QFile::remove(paths.first()) && QFile::rename(mDir + "/later.jpg", paths.first()));
            box->button(QMessageBox::Yes)->click();
        });
        mTable->deleteAction(paths);
        QCOMPARE(LvTest::readFile(paths.first()), QByteArray("came later"));
        // The replaced file does not stop the rest: b.jpg was not touched during the question and
        // goes as asked, which is the one change counted below.
        QVERIFY(!QFileInfo::exists(paths.at(1)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mPrompts.first().text, QObject::tr("error/delete") + " : " + QObject::tr("error/notchosen"));
    }

    void deleteWithoutQuestionAndAFileThatCannotGo()
    {
        CoConfig::setValue("Common/DeleteConfirmation", false);
        const QList<QString> paths = {file("a.jpg"), file("b.jpg"), file("c.jpg")};
        for (const QString &path : paths)
            QVERIFY(storeRow(path, 1));
        // Removed behind the table's back, so the middle of the three deletions has to fail. The
        // third shows whether the table carries on after an error.
        QVERIFY(QFile::remove(paths.at(1)));
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        QSignalSpy flags(ThumbnailDatabase::instance(), &ThumbnailDatabase::flagChanged);
        mTable->deleteAction(paths);
        // Two signals, for the first and the last file. The one that could not be deleted is not
        // reported as changed; it gives one error message instead.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0), (QList<QVariant>{paths.at(0), paths.at(0)}));
        QCOMPARE(changed.at(1), (QList<QVariant>{paths.at(2), paths.at(2)}));
        QCOMPARE(mPrompts.size(), 1);
        QCOMPARE(mPrompts.first().kind, FS::Prompt::Error);
        // The removed files' flags are reset quietly; the missing one keeps its row.
        bool found = false;
        QCOMPARE(storedFlag(paths.at(0), &found), 0);
        QVERIFY(found);
        QCOMPARE(storedFlag(paths.at(2), &found), 0);
        QCOMPARE(storedFlag(paths.at(1), &found), 1);
        // Resetting the flags must not raise flagChanged: the files are gone and already reported
        // through fileChanged.
        QCOMPARE(flags.count(), 0);
    }

    void emptyListsDoNothing()
    {
        // A question or dialog here would block the test until it times out.
        const QList<QString> none;
        // The actions are called directly, because an empty selection sent through triggerAction()
        // might stop before it reaches them. Each has to check its own list.
        mTable->deleteAction(none);
        mTable->renameAction(none);
        mTable->copyAction(none);
        mTable->wallpaperAction(none, 0);
        mTable->exifAction(none, 32);
        mTable->exifAction(none, 35);
        mTable->flagAction(none, 46);
        mTable->ratingAction(none, 40);
        mTable->rotateAction(none, 25);
        mTable->resizeAction(none);
        mTable->imageFocusStacksAction(none);
        // The desktop picture takes exactly one file.
        mTable->wallpaperAction({"/p/a.jpg", "/p/b.jpg"}, 0);
        // The doubles record runs, option dialogs and stacking, so empty records mean none of the
        // calls got as far as a service.
        QVERIFY(batch().processors.isEmpty());
        QVERIFY(batch().dialogs.isEmpty());
        QVERIFY(mServices->stacking.modes.isEmpty());
    }

    void copyFilesAndMetadata()
    {
        const QString a = file("a.jpg");
        const QString b = file("b.jpg");
        mHandler.selection = {a, b};
        mTable->triggerAction(11);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        // The message may appear a little later than the copy, so the test waits for it rather
        // than reading it at once. The null check covers the time before there is one.
        QVERIFY(LvTest::waitFor([] { return toast() && !toast()->currentText().isEmpty(); }));
        QCOMPARE(toast()->currentText(), QStringLiteral("Copied to the clipboard"));

        // The metadata of the first file only.
        MB::Tiff first, second;
        // The two files get different text in the same field, so the clipboard shows which of them
        // was read.
        first.ascii(MB::Ifd0, 0x010F, "Firstmaker");
        second.ascii(MB::Ifd0, 0x010F, "Secondmaker");
        // Replaces the placeholder bytes at the same paths with real JPEGs of 40 by 30 pixels, as
        // there must be metadata to read this time.
        QVERIFY(LvTest::writeFile(a, MB::withSegments(MB::jpeg(40, 30), {MB::exifSegment(first.bytes())})));
        QVERIFY(LvTest::writeFile(b, MB::withSegments(MB::jpeg(40, 30), {MB::exifSegment(second.bytes())})));
        mHandler.selection = {a, b};
        mTable->triggerAction(35);
        // Fetched anew: the clipboard's content was replaced by the second copy, and the pointer
        // taken earlier may no longer be valid.
        const QString text = QApplication::clipboard()->mimeData()->text();
        QVERIFY2(text.contains("Firstmaker"), qPrintable(text));
        QVERIFY(!text.contains("Secondmaker"));
        // The picture's size is looked for too, so the text has to hold more than the field the
        // test wrote.
        QVERIFY(text.contains("40") && text.contains("30"));
        // The text alone would not be enough: the clipboard must also count as holding metadata
        // for the code that asks MimeUtils.
        QVERIFY(MimeUtils::hasExifInClipboard());
        QVERIFY(batch().processors.isEmpty());
    }
};

LV_TEST_CLASS(TstViewerFileOps)
#include "tst_viewerfileops.moc"
