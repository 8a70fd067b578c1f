// The resize dialog as a user drives it: the controls restored from the stored
// settings (with fallbacks for values out of range), the list of new sizes that
// follows the rules, the settings kept on Cancel, the naming choice that depends on
// the output folder, and the run it prepares.
#include "BatchFixture.h"

#include "BatchProcessor.h"
#include "BatchResizeDialog.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "FS.h"
#include "IMGImage.h"
#include "TestModal.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>
#include <functional>

namespace {

// A key of its own keeps the test settings apart. The dialog's save panels use the same key with a
// suffix, which init() clears too.
const QString kResizeDialogKey = QStringLiteral("Test/Resize");

// Gives one text per listed file in the form "wide.jpg: 600 x 400". It reads the model and not the
// painted view, so the result does not depend on scrolling or column widths.
QStringList resizeListedRows(BatchResizeDialog *dialog)
{
    const QAbstractItemModel *model = LvTest::child<QTreeView>(dialog, "resizeList")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + ": " + model->index(row, 1).data().toString();
    return rows;
}

// Clicks near the left edge at half height. A check box or radio button reacts on its mark and
// text alone, and in a wide layout the middle of the widget can lie to the right of both.
void resizeClickOn(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Looks the button up by its standard role, so it is found whatever language its text is in.
QPushButton *resizeDialogButton(BatchResizeDialog *dialog, QDialogButtonBox::StandardButton which)
{
    return LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(which);
}

} // namespace

// Each test opens the dialog through runDialog, acts on its controls by object name, and compares
// after it has closed. Tests that accept the dialog can then start the prepared processor and look
// at the files it writes.
class TstBatchResizeDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // The folder of the current test. The sources lie here, and with the default location the
    // results do too.
    QString mDir;
    int mRuns = 0;

    // Runs a dialog over the files; act drives it while it is open and closes it.
    // Returns the dialog's result; the prepared processor, if any, goes to processor.
    int runDialog(const QStringList &files, const std::function<void(BatchResizeDialog *)> &act,
                  BatchProcessor **processor = nullptr)
    {
        // The dialog is gone when this function returns, so act must copy out what the test wants
        // to compare. The processor outlives it and has to be deleted by whoever asked for it.
        BatchResizeDialog dialog(kResizeDialogKey);
        const int result = BatchFixture::runModal(dialog, files, act);
        // May hand out null when no run was prepared, so the callers verify the pointer before
        // they use it.
        if (processor)
            *processor = dialog.processor();
        return result;
    }
    // Starts a prepared run and waits for its end; the files that failed.
    QStringList runToEnd(BatchProcessor *processor, QList<QVariantMap> *requests = nullptr)
    {
        // Takes over the processor and deletes it at the end, so the caller must not use the
        // pointer afterwards. The lambdas hold references to this list and to the caller's, which
        // is fine because the processor and its connections end before the function returns.
        QStringList failures;
        QObject::connect(processor, &BatchProcessor::error, [&](QString src) { failures << QFileInfo(src).fileName(); });
        if (requests)
            QObject::connect(processor, &BatchProcessor::processRequested,
                             [requests](QString, QVariantMap parameters) { requests->append(parameters); });
        QSignalSpy finished(processor, QOverload<>::of(&BatchProcessor::finished));
        processor->start();
        // QVERIFY cannot be used here because it returns without a value. A timeout therefore adds
        // a marker to the list, which makes the caller's comparison fail and shows why.
        if (!finished.wait(20000))
            failures << "(no end)";
        delete processor;
        return failures;
    }

private Q_SLOTS:
    // Also runs before each row of a data table.
    void init()
    {
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        // Closing a dialog stores its controls, so without this reset a test would start from the
        // settings the one before it left.
        CoConfig::setValue(kResizeDialogKey, QVariantMap());
        for (const char *suffix : {".SaveLocation", ".SaveName", ".SaveOption"})
            CoConfig::setValue(kResizeDialogKey + suffix, QVariantMap());
    }

    // With nothing stored the rule is a ratio of 100 %, so each file is listed with the size it
    // already has.
    void defaultsShowTheFilesOwnSizes()
    {
        const QStringList files{BatchFixture::writeJpeg(mDir + "/wide.jpg", 600, 400),
                                BatchFixture::writeJpeg(mDir + "/tall.jpg", 300, 500)};
        QStringList rows;
        runDialog(files, [&](BatchResizeDialog *dialog) {
            auto *ratio = LvTest::child<QRadioButton>(dialog, "ratioRadio");
            // A failing check inside the lambda leaves the lambda and not the test function. The
            // rows then stay empty and the comparison at the end fails as well.
            QVERIFY(ratio->isChecked());
            QCOMPARE(LvTest::child<QSpinBox>(dialog, "ratioSpin")->value(), 100);
            QVERIFY(LvTest::child<QSpinBox>(dialog, "ratioSpin")->isEnabled());
            QVERIFY(!LvTest::child<QSpinBox>(dialog, "longerSpin")->isEnabled());
            QVERIFY(LvTest::child<QCheckBox>(dialog, "noEnlargementCheck")->isChecked());
            QCOMPARE(LvTest::child<QComboBox>(dialog, "resampleCombo")->currentText(), QString("option/basic"));
            rows = resizeListedRows(dialog);
        });
        QCOMPARE(rows, (QStringList{"wide.jpg: 600 x 400", "tall.jpg: 300 x 500"}));
    }

    // Each row stores a map and names one spin box with its expected value, and the radio button
    // that must be checked. Most rows pair a bad number with a known rule: the number falls back
    // to its default and the rule is kept.
    void storedValuesOutOfRange_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("checked");
        QTest::newRow("size with height 0") << QVariantMap{{"axis", "size"}, {"size", "1280,0"}} << "sizeHeightSpin"
                                            << 800 << "sizeRadio";
        QTest::newRow("size not two numbers") << QVariantMap{{"axis", "size"}, {"size", "abc"}} << "sizeWidthSpin"
                                              << 1280 << "sizeRadio";
        // Counterpart of the two rows above: a valid pair must come through unchanged, so the
        // fallback may not replace good values.
        QTest::newRow("size in range") << QVariantMap{{"axis", "size"}, {"size", "1024,768"}} << "sizeHeightSpin"
                                       << 768 << "sizeRadio";
        QTest::newRow("ratio 0") << QVariantMap{{"axis", "ratio"}, {"ratio", 0}} << "ratioSpin" << 100 << "ratioRadio";
        // 40000 is not cut to the nearest allowed length but replaced by the default, 640.
        QTest::newRow("longer too long") << QVariantMap{{"axis", "longer"}, {"longer", 40000}} << "longerSpin" << 640
                                         << "longerRadio";
        QTest::newRow("height kept") << QVariantMap{{"axis", "height"}, {"height", 1080}} << "heightSpin" << 1080
                                     << "heightRadio";
        // The other way round: an unknown rule falls back to the ratio, while the valid width
        // stored beside it is still restored.
        QTest::newRow("unknown rule") << QVariantMap{{"axis", "diagonal"}, {"width", 90}} << "widthSpin" << 90
                                      << "ratioRadio";
    }
    void storedValuesOutOfRange()
    {
        QFETCH(QVariantMap, stored);
        // Has to be stored before runDialog, since the dialog reads its settings as it comes up.
        CoConfig::setValue(kResizeDialogKey, stored);
        QFETCH(QString, spin);
        QFETCH(QString, checked);
        // Starting values that no row expects, so the test fails if the lambda does not run.
        int value = -1;
        bool isChecked = false;
        runDialog({}, [&](BatchResizeDialog *dialog) {
            value = LvTest::child<QSpinBox>(dialog, qPrintable(spin))->value();
            isChecked = LvTest::child<QRadioButton>(dialog, qPrintable(checked))->isChecked();
        });
        QTEST(value, "value");
        QVERIFY(isChecked);
    }

    // The list follows the rule; the run keeps the earlier rule's box in its map
    // but sizes by the length alone.
    void switchingRulesKeepsTheOldBox()
    {
        // One photo is smaller than the default longer side of 640 and one is larger, so both the
        // kept and the reduced size appear in a single run.
        const QStringList files{BatchFixture::writeJpeg(mDir + "/small.jpg", 600, 400),
                                BatchFixture::writeJpeg(mDir + "/large.jpg", 1600, 800)};
        QStringList boxRows;
        QStringList longerRows;
        BatchProcessor *processor = nullptr;
        const int result = runDialog(
            files,
            [&](BatchResizeDialog *dialog) {
                resizeClickOn(LvTest::child<QRadioButton>(dialog, "sizeRadio"));
                auto *width = LvTest::child<QSpinBox>(dialog, "sizeWidthSpin");
                // Only the width is changed; the height stays at its default, so the box is 500 x
                // 800.
                width->setValue(500);
                boxRows = resizeListedRows(dialog);
                resizeClickOn(LvTest::child<QRadioButton>(dialog, "longerRadio"));
                longerRows = resizeListedRows(dialog);
                resizeClickOn(resizeDialogButton(dialog, QDialogButtonBox::Ok));
            },
            &processor);
        // The box does not fit into 600 x 400: 400 / 800 = 0.5 shrinks it to 250 x 400. It fits
        // into 1600 x 800 and is used whole.
        QCOMPARE(boxRows, (QStringList{"small.jpg: 250 x 400", "large.jpg: 500 x 800"}));
        // 600 is already below 640 and is not enlarged. For the large photo the height follows as
        // 800 * 640 / 1600 = 320.
        QCOMPARE(longerRows, (QStringList{"small.jpg: 600 x 400", "large.jpg: 640 x 320"}));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(processor);
        QList<QVariantMap> requests;
        QCOMPARE(runToEnd(processor, &requests), QStringList());
        QCOMPARE(requests.size(), 2);
        const QVariantMap parameters = requests.first();
        QCOMPARE(parameters.value("axis").toString(), QString("longer"));
        QCOMPARE(parameters.value("length").toInt(), 640);
        // The box of the earlier rule is still in the map. The file sizes below prove that the
        // axis decides, as 500 x 800 would have given other results.
        QCOMPARE(parameters.value("width").toInt(), 500);
        QCOMPARE(parameters.value("height").toInt(), 800);
        QCOMPARE(parameters.value("enlargement").toBool(), false);
        QCOMPARE(parameters.value("title").toString(), QString("resize/title"));
        // Next to the sources (the default folder) under the default prefix.
        QCOMPARE(IMG::Image::imageSizeFromPath(mDir + "/resize_large.jpg"), QSize(640, 320));
        QCOMPARE(IMG::Image::imageSizeFromPath(mDir + "/resize_small.jpg"), QSize(600, 400));
    }

    // Cancel turns down the run but not the settings: the controls are stored however the dialog
    // is closed here.
    void cancelKeepsTheControls()
    {
        const int result = runDialog({}, [](BatchResizeDialog *dialog) {
            resizeClickOn(LvTest::child<QRadioButton>(dialog, "longerRadio"));
            LvTest::child<QSpinBox>(dialog, "longerSpin")->setValue(1000);
            // The box is checked by default and says the opposite of the stored value, so this
            // click unchecks it and "enlargement" becomes true.
            resizeClickOn(LvTest::child<QCheckBox>(dialog, "noEnlargementCheck"));
            LvTest::child<QComboBox>(dialog, "resampleCombo")->setCurrentIndex(2);
            resizeClickOn(resizeDialogButton(dialog, QDialogButtonBox::Cancel));
        });
        QCOMPARE(result, int(QDialog::Rejected));
        const QVariantMap stored = CoConfig::mapValue(kResizeDialogKey);
        QCOMPARE(stored.value("axis").toString(), QString("longer"));
        QCOMPARE(stored.value("longer").toInt(), 1000);
        QCOMPARE(stored.value("enlargement").toBool(), true);
        QCOMPARE(stored.value("interpolation").toString(), QString("fast"));
        // Values of rules that were not touched are stored along with the chosen one, here as the
        // defaults.
        QCOMPARE(stored.value("size").toString(), QString("1280,800"));
        QCOMPARE(stored.value("ratio").toInt(), 100);

        // The next dialog comes up as this one was left.
        bool restored = false;
        runDialog({}, [&](BatchResizeDialog *dialog) {
            restored = LvTest::child<QRadioButton>(dialog, "longerRadio")->isChecked()
                       && LvTest::child<QSpinBox>(dialog, "longerSpin")->value() == 1000
                       && !LvTest::child<QCheckBox>(dialog, "noEnlargementCheck")->isChecked()
                       && LvTest::child<QComboBox>(dialog, "resampleCombo")->currentData().toString() == "fast";
        });
        QVERIFY(restored);
    }

    // The original name is offered for a subfolder but not next to the sources, where the result
    // would take the source's own path.
    void ownNameOnlyInAnotherFolder()
    {
        // Both start at the opposite of what is expected, so a lambda that does not run cannot
        // pass.
        bool offeredInSubfolder = false;
        bool offeredInSourceFolder = true;
        runDialog({}, [&](BatchResizeDialog *dialog) {
            auto *location = LvTest::child<QWidget>(dialog, "saveLocation");
            auto *naming = LvTest::child<QWidget>(dialog, "saveName");
            // Searched inside the naming panel, because the location panel has a button named
            // "originalRadio" too.
            auto *ownName = LvTest::child<QRadioButton>(naming, "originalRadio");
            resizeClickOn(LvTest::child<QRadioButton>(location, "subfolderRadio"));
            // isHidden() tells whether the button itself was hidden. isVisible() would also be
            // false when a parent is not shown, for example on a closed section or tab.
            offeredInSubfolder = !ownName->isHidden();
            resizeClickOn(LvTest::child<QRadioButton>(location, "originalRadio"));
            offeredInSourceFolder = !ownName->isHidden();
        });
        QVERIFY(offeredInSubfolder);
        QVERIFY(!offeredInSourceFolder);
    }

    // Files without a readable size are not listed, but the run gets them and
    // reports them.
    void unlistedFilesStayInTheRun()
    {
        const QString photo = BatchFixture::writeJpeg(mDir + "/photo.jpg", 80, 60);
        const QString clip = mDir + "/clip.mp4";
        const QString broken = mDir + "/broken.jpg";
        // The contents are plain filler bytes, so neither file can be read as a picture. One has a
        // video suffix and the other claims to be a JPEG.
        QVERIFY(LvTest::writeFile(clip, QByteArray(512, 'v')));
        QVERIFY(LvTest::writeFile(broken, QByteArray(512, 'x')));
        QStringList rows;
        BatchProcessor *processor = nullptr;
        runDialog(
            {photo, clip, broken},
            [&](BatchResizeDialog *dialog) {
                rows = resizeListedRows(dialog);
                resizeClickOn(resizeDialogButton(dialog, QDialogButtonBox::Ok));
            },
            &processor);
        QCOMPARE(rows, (QStringList{"photo.jpg: 80 x 60"}));
        QVERIFY(processor);
        // The failures come in the order in which the files were given, and the photo before them
        // is still written.
        QCOMPARE(runToEnd(processor), (QStringList{"clip.mp4", "broken.jpg"}));
        QVERIFY(QFileInfo::exists(mDir + "/resize_photo.jpg"));
    }

    // A JPEG cut short decodes with a made-up part. The run says so on its line and
    // in its end message, and by the dialog's option skips the file or writes it;
    // the intact photo beside it is written either way.
    void damagedSourcesAreReported_data()
    {
        // The ending is the count in the run's last message. The damaged file counts as damaged in
        // both rows, and as saved only when it is written.
        QTest::addColumn<bool>("writeDamaged");
        QTest::addColumn<QString>("ending");
        QTest::newRow("skipped") << false << "1 saved, 1 damaged sources";
        QTest::newRow("written") << true << "2 saved, 1 damaged sources";
    }
    void damagedSourcesAreReported()
    {
        // The texts of the log in English, from the source tree.
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        // The loaded texts stay in place after this test, as nothing here resets them. Tests that
        // compare bare text keys, such as "option/basic" above, therefore belong before it.
        CoLanguage::load(QStringLiteral("en"));
        QFETCH(bool, writeDamaged);
        QFETCH(QString, ending);
        const QString photo = BatchFixture::writeJpeg(mDir + "/intact.jpg", 160, 120);
        const QString whole = BatchFixture::writeJpeg(mDir + "/whole.jpg", 400, 300);
        bool ok = false;
        const QByteArray bytes = FS::readWholeFile(whole, 1 << 24, &ok);
        QVERIFY(ok);
        const QString cut = mDir + "/cut.jpg";
        // Keeps the first 60 % of the bytes: the header with the picture's size survives, while
        // the end of the image data is missing.
        QVERIFY(LvTest::writeFile(cut, bytes.left(bytes.size() * 6 / 10)));
        // The uncut file was needed just for its bytes and is not part of the run.
        QVERIFY(QFile::remove(whole));
        BatchProcessor *processor = nullptr;
        runDialog(
            {photo, cut},
            [&](BatchResizeDialog *dialog) {
                auto *check = LvTest::child<QCheckBox>(dialog, "writeDamagedCheck");
                // The option is off by default, so a single click turns it on for the "written"
                // row.
                QVERIFY(!check->isChecked());
                if (writeDamaged)
                    resizeClickOn(check);
                resizeClickOn(resizeDialogButton(dialog, QDialogButtonBox::Ok));
            },
            &processor);
        QVERIFY(processor);
        // runToEnd is not used here because it deletes the processor, and the log has to be read
        // from it first.
        QSignalSpy finished(processor, QOverload<>::of(&BatchProcessor::finished));
        processor->start();
        QVERIFY(finished.wait(20000));
        const QString log = LvTest::child<QTextEdit>(processor, "fullLog")->toPlainText();
        delete processor;
        QVERIFY2(log.contains(ending), qPrintable(log));
        // Takes what follows the first "cut.jpg" up to the end of that line. The message must
        // stand on the damaged file's own line; found elsewhere in the log it would not count.
        const QString damagedLine = log.section("cut.jpg", 1).section('\n', 0, 0);
        QVERIFY2(damagedLine.contains("The source file is damaged"), qPrintable(log));
        // The plain success message must not appear, even in the row where both files are saved.
        QVERIFY2(!log.contains("Completed"), qPrintable(log));
        QVERIFY(QFileInfo::exists(mDir + "/resize_intact.jpg"));
        // The intact photo is written in both rows; the cut one exists exactly when the option was
        // on.
        QCOMPARE(QFileInfo::exists(mDir + "/resize_cut.jpg"), writeDamaged);
    }
};

LV_TEST_CLASS(TstBatchResizeDialog)
#include "tst_batchresizedialog.moc"
