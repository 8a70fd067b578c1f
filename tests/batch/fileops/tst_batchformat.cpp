// Changing the format of many files: the dialog as a user drives it (the format
// restored from the settings, the quality control and the naming example that
// follow the format, the settings kept on Cancel, the run it prepares) and the
// worker's answers in the pipeline.
#include "BatchFixture.h"

#include "BatchFormatDialog.h"
#include "BatchFormatWorker.h"
#include "CoConfig.h"
#include "FS.h"
#include "IMGImage.h"
#include "JpegQualityFrame.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"
#include "TestModal.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <functional>

using BatchFixture::Answer;

// What the format dialog shows; outside the anonymous namespace, since the test
// class's lambdas capture it.
struct FormatDialogState {
    // The texts of all checked format buttons run together: none checked gives an empty string and
    // two give something like "JPEGPNG", so comparing with one name also proves that exactly one
    // is checked.
    QString checked;
    bool qualityEnabled = false;
    QString example;
};

namespace
{

// Root of the dialog's settings: the format is stored under this key itself, the three save panels
// under it with ".SaveLocation", ".SaveName" and ".SaveOption" appended.
const QString kFormatDialogKey = QStringLiteral("Test/Format");

// Copies what the tests compare out of the widgets, since the dialog is gone by the time runDialog
// returns.
FormatDialogState formatDialogState(BatchFormatDialog *dialog)
{
    FormatDialogState state;
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
        // The dialog has other radio buttons too, such as subfolderRadio; only those carrying a
        // "_format" property choose a format.
        if (button->property("_format").isValid() && button->isChecked())
            state.checked += button->text();
    }
    state.qualityEnabled = LvTest::child<JpegQualityFrame>(dialog, "qualityFrame")->isEnabled();
    state.example = LvTest::child<QLabel>(dialog, "exampleLabel")->text();
    return state;
}

void formatClickOn(QAbstractButton *button)
{
    // A radio button reacts only to clicks on its indicator or text. In a button stretched by its
    // layout the centre, where mouseClick aims by default, can lie outside both, so the click goes
    // near the left edge at half height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

class TstBatchFormat : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    // Never reset, so each run of init, and with it each data row, gets a folder name not used
    // before.
    int mRuns = 0;
    SaveLocationConfig mLocation;
    SaveNameConfig mNaming;
    SaveOptionConfig mOption;

    // Reads the three configs at the time of the call, so a test has to change mLocation, mNaming
    // or mOption before it asks for the parameters. The format goes in last and replaces any value
    // already under that name.
    QVariantMap parameters(const QString &format)
    {
        QVariantMap all = BatchFixture::requestParameters(&mLocation, &mNaming, &mOption, "ask");
        all.insert("format", format);
        return all;
    }

    // Runs a dialog over the files; act drives it while it is open and closes it.
    int runDialog(const QStringList &files, const std::function<void(BatchFormatDialog *)> &act,
        BatchProcessor **processor = nullptr)
    {
        // The dialog lives only for this call. The processor is fetched before it is destroyed; a
        // caller that asks for it uses it afterwards and deletes it itself.
        BatchFormatDialog dialog(kFormatDialogKey);
        const int result = BatchFixture::runModal(dialog, files, act);
        if (processor)
            *processor = dialog.processor();
        return result;
    }

private Q_SLOTS:
    // QTest calls this before every test function and every data row, so no case sees the files,
    // stored settings or configs of the one before.
    void init()
    {
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        // The dialog stores its settings even on Cancel; without emptying them here, the next
        // dialog would open with the choices of an earlier test.
        CoConfig::setValue(kFormatDialogKey, QVariantMap());
        for (const char *suffix : { ".SaveLocation", ".SaveName", ".SaveOption" })
            CoConfig::setValue(kFormatDialogKey + suffix, QVariantMap());
        // QTest uses one object for the whole class, so a change such as the subfolder set in
        // anotherFolderWritesFilesAlreadyInTheFormat would otherwise last into later tests.
        mLocation = SaveLocationConfig();
        mNaming = SaveNameConfig();
        mOption = SaveOptionConfig();
    }

    void storedFormat_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("qualityEnabled");
        QTest::addColumn<QString>("extension");
        QTest::newRow("first use") << QVariantMap() << "JPEG" << true << ".jpg";
        QTest::newRow("webp is none of them")
            << QVariantMap { { "format", "webp" } } << "JPEG" << true << ".jpg";
        // The stored name is matched by case: "PNG" is not taken for "png" and falls back to JPEG,
        // as an unknown format does.
        QTest::newRow("PNG in capitals") << QVariantMap { { "format", "PNG" } } << "JPEG" << true << ".jpg";
        QTest::newRow("gif") << QVariantMap { { "format", "gif" } } << "GIF" << false << ".gif";
        QTest::newRow("tiff") << QVariantMap { { "format", "tiff" } } << "TIFF" << false << ".tiff";
    }
    void storedFormat()
    {
        QFETCH(QVariantMap, stored);
        CoConfig::setValue(kFormatDialogKey, stored);
        FormatDialogState state;
        // The checks follow after the dialog has closed: a failing QTest macro returns from the
        // function it stands in, which inside the lambda would be the lambda alone, and the test
        // would go on.
        runDialog({}, [&](BatchFormatDialog *dialog) { state = formatDialogState(dialog); });
        QTEST(state.checked, "checked");
        QTEST(state.qualityEnabled, "qualityEnabled");
        QFETCH(QString, extension);
        QVERIFY2(state.example.endsWith(extension), qPrintable(state.example));
    }

    void choosingAFormatSetsQualityAndExample()
    {
        QList<QPair<QString, FormatDialogState>> seen;
        runDialog({}, [&](BatchFormatDialog *dialog) {
            // JPEG comes last because it is already checked when nothing is stored: clicked first,
            // it would change nothing, while here it has to enable the quality control again after
            // TIFF had it disabled.
            for (const char *name : { "bmpRadio", "gifRadio", "pngRadio", "tiffRadio", "jpegRadio" }) {
                formatClickOn(LvTest::child<QRadioButton>(dialog, name));
                seen.append({ QString::fromLatin1(name), formatDialogState(dialog) });
            }
        });
        // Guards the lookups below, which pair each state with its extension by index.
        QCOMPARE(seen.size(), 5);
        const QStringList extensions { ".bmp", ".gif", ".png", ".tiff", ".jpg" };
        for (int i = 0; i < seen.size(); ++i) {
            const FormatDialogState &state = seen.at(i).second;
            // Index 4 is jpegRadio, the one format here with a quality setting.
            QCOMPARE(state.qualityEnabled, i == 4);
            QVERIFY2(state.example.endsWith(extensions.at(i)),
                qPrintable(seen.at(i).first + ": " + state.example));
        }
    }

    void cancelStoresFormatAndPanels()
    {
        runDialog({}, [&](BatchFormatDialog *dialog) {
            formatClickOn(LvTest::child<QRadioButton>(dialog, "pngRadio"));
            formatClickOn(LvTest::child<QRadioButton>(dialog, "subfolderRadio"));
            auto *subfolder = LvTest::child<QLineEdit>(dialog, "subfolderEdit");
            // The typed text then replaces whatever the field holds, so that the stored name can
            // be compared with exactly "converted".
            subfolder->selectAll();
            QTest::keyClicks(subfolder, "converted");
            formatClickOn(
                LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Cancel));
        });
        // Compares the whole map, so an extra key stored beside the format fails the test as well.
        QCOMPARE(CoConfig::mapValue(kFormatDialogKey), (QVariantMap { { "format", "png" } }));
        // Reads the location back through a fresh config, as its own restore sees it; the key has
        // to be set first, since restore takes no argument.
        SaveLocationConfig location;
        location.setConfigKey(kFormatDialogKey);
        location.restore();
        QCOMPARE(int(location.type), int(SaveLocationConfig::Subfolder));
        QCOMPARE(location.subfolder, QString("converted"));
        // No name or option was chosen here, so only their presence counts: init left both maps
        // empty, and anything in them was written by the cancelled dialog.
        QVERIFY(!CoConfig::mapValue(kFormatDialogKey + ".SaveName").isEmpty());
        QVERIFY(!CoConfig::mapValue(kFormatDialogKey + ".SaveOption").isEmpty());
    }

    // OK prepares a run of the listed files in the chosen format, under their own
    // names (the default) beside the sources.
    void okConvertsTheListedFiles()
    {
        const QStringList files { BatchFixture::writeJpeg(mDir + "/one.jpg"),
            BatchFixture::writeJpeg(mDir + "/two.jpg") };
        BatchProcessor *processor = nullptr;
        const int result = runDialog(
            files,
            [&](BatchFormatDialog *dialog) {
                formatClickOn(LvTest::child<QRadioButton>(dialog, "pngRadio"));
                formatClickOn(
                    LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok));
            },
            &processor);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(processor);
        processor->setTiming(BatchFixture::quickTiming());
        // The spy has to exist before start, or a signal sent early would be missed and the wait
        // would run out.
        QSignalSpy finished(processor, QOverload<>::of(&BatchProcessor::finished));
        processor->start();
        QVERIFY(finished.wait(20000));
        delete processor;
        for (const char *name : { "one.png", "two.png" }) {
            const IMG::Image written(mDir + "/" + name);
            QCOMPARE(written.format(), QString("png"));
            QCOMPARE(written.size(), QSize(64, 48));
        }
    }

    // Kept names into the source folder: a JPEG whose name already has the
    // extension is its own destination and is left alone; one named ".jpeg" gets
    // a ".jpg" file beside it.
    void ownFolderSkipsFilesAlreadyInTheFormat()
    {
        BatchFormatWorker worker;
        const QString jpg = BatchFixture::writeJpeg(mDir + "/a.jpg");
        const QString jpeg = BatchFixture::writeJpeg(mDir + "/b.jpeg");
        // An old time makes a rewrite visible: a file written again would carry the present time
        // instead of 1500000000.
        FS::setFileTime(jpg, 0, 1500000000);
        const Answer skipped = BatchFixture::run(worker, jpg, parameters("jpeg"));
        QCOMPARE(skipped.result, int(BatchWorker::Skipped));
        QCOMPARE(skipped.dst, jpg);
        QCOMPARE(QFileInfo(jpg).lastModified().toSecsSinceEpoch(), qint64(1500000000));
        const Answer written = BatchFixture::run(worker, jpeg, parameters("jpeg"));
        QCOMPARE(written.result, int(BatchWorker::Written));
        // The destination takes the extension ".jpg" for this format, so b.jpeg becomes b.jpg, a
        // path other than its source, and is written rather than skipped.
        QCOMPARE(written.dst, mDir + "/b.jpg");
        QCOMPARE(IMG::Image(mDir + "/b.jpg").format(), QString("jpeg"));
        QVERIFY(QFileInfo::exists(jpeg));
    }

    void anotherFolderWritesFilesAlreadyInTheFormat()
    {
        // Has to come before parameters is called. The destination is now out/a.jpg, not the
        // source itself, so the file that would be skipped in its own folder is written, into a
        // folder the test has not made.
        mLocation.type = SaveLocationConfig::Subfolder;
        mLocation.subfolder = "out";
        BatchFormatWorker worker;
        const QString jpg = BatchFixture::writeJpeg(mDir + "/a.jpg");
        const Answer answer = BatchFixture::run(worker, jpg, parameters("jpeg"));
        QCOMPARE(answer.result, int(BatchWorker::Written));
        QCOMPARE(answer.dst, mDir + "/out/a.jpg");
        QCOMPARE(IMG::Image(answer.dst).size(), QSize(64, 48));
    }

    void emptyFormatFailsEveryFile()
    {
        BatchFormatWorker worker;
        const QStringList files { BatchFixture::writeJpeg(mDir + "/a.jpg"),
            BatchFixture::writeJpeg(mDir + "/b.jpeg") };
        for (const QString &file : files) {
            const Answer answer = BatchFixture::run(worker, file, parameters(QString()));
            QCOMPARE(answer.result, int(BatchWorker::Failed));
            QCOMPARE(answer.error, int(BatchWorker::InvalidParameters));
        }
        // Both sources are still there and no converted file has appeared beside them.
        QCOMPARE(QDir(mDir).entryList(QDir::Files, QDir::Name), (QStringList { "a.jpg", "b.jpeg" }));
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below, after the declaration.
LV_TEST_CLASS(TstBatchFormat)
#include "tst_batchformat.moc"
