// The viewer's commands with the batch module registered: which are offered, and a
// rotation that runs through the real dialog and worker.
#include "BatchFixture.h"

#include "../../viewer/viewer/ViewerActionsDoubles.h"
#include "BatchModule.h"
#include "BatchProcessor.h"
#include "BatchFormatDialog.h"
#include "BatchResizeDialog.h"
#include "BatchSplitDialog.h"
#include "BatchSplitSaveDialog.h"
#include "CoConfig.h"
#include "ExifFixture.h"
#include "IMGImage.h"
#include "TestModal.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>

#include <QSignalSpy>

// Each test gets its own owner widget and command table, while the handler and the temporary
// folder object are shared. A test that runs a command first puts its paths into
// mHandler.selection, then listens for fileChanged, whose two arguments are the source path and
// the written path. The selection is not cleared between tests, so a test that triggers a command
// has to set its own.
class TstBatchViewerService : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Declared before mTable, which is built with this widget's pointer: members are destroyed in
    // reverse order, so the table goes first here too.
    std::unique_ptr<QWidget> mOwner;
    std::unique_ptr<ViewerActions> mTable;
    RecordingHandler mHandler;

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        // The registration holds for the whole process, so it is made once for all tests and taken
        // back in cleanupTestCase by setting a null batch service.
        BatchModule::registerModule();
    }
    void cleanupTestCase() { ViewerServices::setBatchService(nullptr); }

    void init()
    {
        mOwner.reset(new QWidget);
        // The owner has to exist before the table, as the table receives its pointer; cleanup
        // releases the two in the opposite order.
        mTable.reset(new ViewerActions({}, true, mOwner.get()));
        mTable->setHandler(&mHandler);
    }
    void cleanup()
    {
        mTable.reset();
        mOwner.reset();
    }

    void offeredCommands_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("available");
        QTest::newRow("duplicate") << int(ViewerActions::Duplicate) << true;
        QTest::newRow("rotate right") << int(ViewerActions::RotateRight) << true;
        QTest::newRow("picked") << int(ViewerActions::FlagPicked) << true;
        // The cast comes before the addition, so the row's code is the number three above Rating0.
        // This needs the rating commands to have consecutive codes.
        QTest::newRow("three stars") << int(ViewerActions::Rating0) + 3 << true;
        QTest::newRow("delete GPS") << int(ViewerActions::DeleteGps) << true;
        QTest::newRow("resize") << int(ViewerActions::Resize) << true;
        QTest::newRow("change format") << int(ViewerActions::ChangeFormat) << true;
        QTest::newRow("split") << int(ViewerActions::Split) << true;
    }
    void offeredCommands()
    {
        QFETCH(int, code);
        // QTEST compares the result with the "available" column of the current row, so that column
        // needs no QFETCH.
        QTEST(mTable->isAvailable(code), "available");
    }

    // Several files are renamed by the batch rename dialog, which the module offers.
    void severalFilesAreRenamedByTheDialog()
    {
        // Both flags start as false and are set only inside the popup callback. A menu that never
        // opens therefore fails the checks below instead of passing unnoticed.
        bool renameEnabled = false;
        bool duplicateEnabled = false;
        // The callback has to be registered before showContextMenu, since the flags are read as
        // soon as that call returns.
        whenPopup([&](QMenu *) {
            renameEnabled = mTable->action(ViewerActions::Rename)->isEnabled();
            duplicateEnabled = mTable->action(ViewerActions::Duplicate)->isEnabled();
        });
        FileItem none;
        mTable->showContextMenu(QPoint(10, 10), 2, &none, false);
        QVERIFY(renameEnabled);
        QVERIFY(duplicateEnabled);
    }

    // A photo of 450 x 600 stored pixels, shown turned by its Exif orientation 6:
    // Rotate Right turns what is shown and keeps every pixel; as its 450 and 600 are
    // no whole numbers of 16-pixel block groups, the turn goes into the orientation.
    void rotateRightTurnsTheFile()
    {
        const QString dir = LvTest::newTempDir(mTemp);
        // 450 is 28 blocks of 16 with 2 pixels left over, 600 is 37 blocks with 8 left over, so
        // neither side fits the block grid.
        const QByteArray source = ExifFixture::withMetadata(ImageFixture::encode(ImageFixture::photo(450, 600)),
                                                            [](Exiv2::Image &image) {
                                                                // Exif stores the orientation as an unsigned 16-bit
                                                                // value, hence the explicit type: a plain int would
                                                                // give the tag another type.
                                                                image.exifData()["Exif.Image.Orientation"] = uint16_t(6);
                                                            });
        const QString path = dir + "/photo.jpg";
        QVERIFY(LvTest::writeFile(path, source));
        // Checks the starting point: orientation 6 swaps the stored sides, so 450 x 600 reads as
        // 600 x 450. Without this the size check after the rotation would prove little.
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(600, 450));
        mHandler.selection = {path};
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        mTable->triggerAction(ViewerActions::RotateRight);
        // QSignalSpy::wait counts only signals that arrive while it waits, so this also requires
        // the change to be reported after triggerAction has returned, from the event loop.
        QVERIFY(changed.wait());
        QCOMPARE(changed.at(0), (QList<QVariant>{path, path}));
        // Orientation 6 and a further quarter turn make a half turn, which swaps no sides: the
        // shown size is now the stored one.
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(450, 600));
        // Shown turned clockwise twice from what was stored (orientation 3), the
        // stored pixels as they were.
        const QByteArray result = LvTest::readFile(path);
        QCOMPARE(ExifFixture::exifText(ExifFixture::read(result).exif, "Exif.Image.Orientation"), QString("3"));
        QCOMPARE(ImageFixture::decodeStored(result), ImageFixture::decodeStored(source));
        // The quick clean run closes its dialog without showing it.
        QVERIFY(LvTest::waitFor([&] { return !mOwner->findChild<BatchProcessor *>(); }));
    }

    // The Resize command runs the resize dialog under the viewer's key; its run
    // reports each written file, and the dialog itself is gone afterwards.
    void resizeRunsThroughTheDialog()
    {
        const QString dir = LvTest::newTempDir(mTemp);
        const QString path = BatchFixture::writeJpeg(dir + "/photo.jpg", 64, 32);
        mHandler.selection = {path};
        // Has to be stored before the command runs; the value 50 found in the dialog's spin box
        // shows that it was picked up from this key.
        CoConfig::setValue("Viewer/Resize", QVariantMap{{"axis", "ratio"}, {"ratio", 50}});
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        bool shown = false;
        // Registered ahead of the trigger, because the dialog is handled while triggerAction runs
        // and shown is checked directly after it.
        whenModal<BatchResizeDialog>([&](BatchResizeDialog *dialog) {
            shown = true;
            QCOMPARE(LvTest::child<QSpinBox>(dialog, "ratioSpin")->value(), 50);
            LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
        });
        mTable->triggerAction(ViewerActions::Resize);
        QVERIFY(shown);
        QVERIFY(changed.wait(20000));
        const QString written = dir + "/resize_photo.jpg";
        // Unlike the rotation, which reports one path twice, a resize writes a new file beside the
        // source, so the two arguments differ.
        QCOMPARE(changed.at(0), (QList<QVariant>{path, written}));
        // 50 percent of 64 x 32.
        QCOMPARE(IMG::Image::imageSizeFromPath(written), QSize(32, 16));
        QVERIFY(LvTest::waitFor([&] { return !mOwner->findChild<BatchResizeDialog *>(); }));
        // The run's dialog stays for the user to close.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *run = qobject_cast<BatchProcessor *>(widget))
                delete run;
    }

    // Change Format and Split run their dialogs; each run reports the files it
    // wrote.
    void formatAndSplitRunThroughTheirDialogs_data()
    {
        // The code selects the command and, in the test, also which dialog is operated. For the
        // split, one numbered piece stands for the whole output; the other pieces are not checked.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("written");
        QTest::newRow("change format") << int(ViewerActions::ChangeFormat) << "photo.png";
        QTest::newRow("split") << int(ViewerActions::Split) << "photo-004.jpg";
    }
    void formatAndSplitRunThroughTheirDialogs()
    {
        QFETCH(int, code);
        QFETCH(QString, written);
        // The row's name becomes a subfolder, so a file written for one row cannot satisfy the
        // existence check of the other.
        const QString dir = LvTest::newTempDir(mTemp) + "/" + QTest::currentDataTag();
        QDir().mkpath(dir);
        const QString path = BatchFixture::writeJpeg(dir + "/photo.jpg", 64, 32);
        mHandler.selection = {path};
        CoConfig::setValue("Viewer/Format", QVariantMap{{"format", "png"}});
        // Empty maps replace whatever these keys held before. The expected names and the folder
        // dir depend on this, since a stored location or naming choice could send the output
        // elsewhere.
        for (const char *key : {"Viewer/Format.SaveLocation", "Viewer/Format.SaveName", "Split/Save.SaveLocation",
                                "Split/Save.SaveOption"})
            CoConfig::setValue(key, QVariantMap());
        QSignalSpy changed(mTable.get(), &ViewerActionTable::fileChanged);
        bool shown = false;
        if (code == ViewerActions::ChangeFormat) {
            whenModal<BatchFormatDialog>([&](BatchFormatDialog *dialog) {
                shown = true;
                LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
            });
        } else {
            whenModal<BatchSplitDialog>([&](BatchSplitDialog *dialog) {
                shown = true;
                // Nested on purpose: the click on "split" runs its slots before it returns, and
                // the save dialog opens during that time, so its callback must already be waiting.
                whenModal<BatchSplitSaveDialog>([](BatchSplitSaveDialog *save) {
                    LvTest::child<QDialogButtonBox>(save, "buttons")->button(QDialogButtonBox::Ok)->click();
                });
                LvTest::child<QPushButton>(dialog, "split")->click();
            });
        }
        mTable->triggerAction(code);
        QVERIFY(shown);
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(dir + "/" + written); }, 20000));
        // Polls the spy instead of calling its wait function: the signal may already have come
        // during the wait for the file, and wait would then look for a further one.
        QVERIFY(LvTest::waitFor([&] { return !changed.isEmpty(); }, 20000));
        // Only the source path is compared, so the test does not depend on which written file is
        // reported first.
        QCOMPARE(changed.first().at(0).toString(), path);
        // As after a resize, the run's BatchProcessor is still there as a top-level widget, and
        // cleanup does not look for it; it is deleted here so that it does not reach the next row.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *run = qobject_cast<BatchProcessor *>(widget))
                delete run;
    }
};

LV_TEST_CLASS(TstBatchViewerService)
#include "tst_batchviewerservice.moc"
