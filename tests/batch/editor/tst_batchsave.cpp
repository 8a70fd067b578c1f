// Saving every photo of the batch editor with the recipe, as the user runs it: the
// bar's save button (or Ctrl+S), OK in the save dialog, then the progress dialog's
// questions answered with its buttons. Covers the questions and what each answer
// writes, naming and file times, formats, the recipe in the written pixels, and
// stopping a run.
#include "BatchEditorFixture.h"

#include "BatchBottomFrame.h"
#include "BatchControlFrame.h"
#include "BatchSaveDialog.h"
#include "BatchSaveProgressDialog.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorSaver.h"
#include "FS.h"
#include "FilterBatchParameter.h"
#include "FilterWorkerSet.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "MediaFixture.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"
#include "ShowInFinderDialog.h"
#include "TestModal.h"
#include "TnListModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace BatchEditorFixture;
using SaveCode = BatchSaveProgressDialog::ErrorCode;

namespace {

// The output options as a previous save left them in the settings.
struct SaveRecipe
{
    QString folder;
    QString prefix = QStringLiteral("out_");
    bool numbered = false; // name, "_" and a two-digit number instead of the prefix
    QString format = QStringLiteral("jpeg");
    int quality = 90;
    bool keepFileTime = false;
};

void saveStoreOptions(const SaveRecipe &recipe)
{
    const QString key = QStringLiteral("Batch/Save");
    SaveLocationConfig location;
    location.setConfigKey(key);
    location.type = SaveLocationConfig::CustomFolder;
    location.customFolder = recipe.folder;
    location.save();
    SaveNameConfig name;
    name.setConfigKey(key);
    if (recipe.numbered) {
        name.mode = SaveNameConfig::Advanced;
        name.nameFormat = QStringLiteral("NS");
        name.separator = QStringLiteral("_");
        name.serialDigit = 2;
    } else {
        name.mode = SaveNameConfig::Basic;
        name.basicType = SaveNameConfig::Prefix;
        name.basicPrefix = recipe.prefix;
    }
    name.save();
    SaveOptionConfig option;
    option.setConfigKey(key);
    option.format = recipe.format;
    option.jpegQuality = recipe.quality;
    option.keepFileTime = recipe.keepFileTime;
    option.save();
}

QPushButton *saveButton(const BatchSaveProgressDialog *dialog, const char *name)
{
    return LvTest::child<QPushButton>(dialog, name);
}

// The choice buttons the dialog shows, by object name.
QStringList saveShownChoices(const BatchSaveProgressDialog *dialog)
{
    QStringList shown;
    for (const char *name : {"skipButton", "skipAllButton", "overwriteButton", "overwriteAllButton"})
        if (saveButton(dialog, name)->isVisible())
            shown << QLatin1String(name);
    return shown;
}

QString saveErrorText(const BatchSaveProgressDialog *dialog)
{
    return LvTest::child<QLabel>(dialog, "errorLabel")->text();
}

// The names in folder, sorted.
QStringList saveFilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A minimal uncompressed RGB document of the layered format.
QByteArray saveLayeredDocument(int width, int height)
{
    QByteArray b("8BPS");
    const auto put16 = [&b](quint16 v) { b.append(char(v >> 8)).append(char(v & 0xff)); };
    const auto put32 = [&](quint32 v) {
        put16(quint16(v >> 16));
        put16(quint16(v & 0xffff));
    };
    put16(1);
    b.append(6, '\0');
    put16(3);
    put32(quint32(height));
    put32(quint32(width));
    put16(8);
    put16(3);
    put32(0); // colour data
    put32(0); // resources
    put32(0); // layers
    put16(0); // raw planes
    for (int plane = 0; plane < 3; ++plane)
        b.append(width * height, char(plane == 0 ? 200 : 40));
    return b;
}

} // namespace

class TstBatchSave : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mCase = 0;
    // Notices shown at the end of runs; each is closed as it appears.
    int mNotices = 0;
    QTimer mNoticeCloser;

    // A fresh source and output folder for one case.
    QString freshFolder(const QString &name)
    {
        const QString folder = QStringLiteral("%1/%2-%3").arg(mDir, name).arg(++mCase);
        QDir().mkpath(folder);
        return folder;
    }

    // Clicks the bar's save button and OK in the save dialog; the run's dialog.
    // Photos of size under the names in a fresh folder, and the options stored with
    // a fresh output folder (recipe.folder); the photos' paths.
    QStringList prepareCase(const QString &name, const QStringList &photos, SaveRecipe &recipe,
                            const QSize &size = QSize(32, 24))
    {
        const QString sources = freshFolder(name + "-src");
        recipe.folder = freshFolder(name + "-out");
        QStringList files;
        for (const QString &photo : photos)
            files << writePhoto(sources, photo, size);
        saveStoreOptions(recipe);
        return files;
    }

    // Clicks OK in the save dialog that opens next; accepted tells whether it came.
    static void acceptSaveDialog(bool &accepted)
    {
        accepted = false;
        whenModal<BatchSaveDialog>([&accepted](BatchSaveDialog *dialog) {
            accepted = true;
            QTest::mouseClick(LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
    }

    static BatchSaveProgressDialog *startRun(BatchWidget &tab)
    {
        bool accepted = false;
        acceptSaveDialog(accepted);
        QTest::mouseClick(LvTest::child<CoIconButton>(tab.bottomFrame(), "saveButton"), Qt::LeftButton);
        return accepted ? tab.processing()->saveProgressDialog() : nullptr;
    }

    static bool running(const BatchWidget &tab)
    {
        return tab.processing()->mode() == BatchWidgetPrivate::Mode::Save;
    }

    // Until the run asks a question (true) or ends (false).
    static bool waitQuestion(BatchWidget &tab)
    {
        BatchSaveProgressDialog *dialog = tab.processing()->saveProgressDialog();
        LvTest::waitFor(
            [&] { return !running(tab) || (dialog && saveButton(dialog, "skipButton")->isVisible()); }, 30000);
        return running(tab) && saveButton(dialog, "skipButton")->isVisible();
    }

    static bool waitEnd(const BatchWidget &tab)
    {
        return LvTest::waitFor([&] { return !running(tab); }, 30000);
    }

    // Turns the rows from first on by a quarter, each turn held at the returned gate
    // until it opens.
    static GateWorker *holdTurns(BatchWidget &tab, int first)
    {
        for (int row = first; row < tab.listModel()->rowCount(); ++row)
            tab.listModel()->setData(tab.listModel()->index(row, 0), 90, HIconListModel::StripUserDataRole);
        auto *gate = new GateWorker;
        tab.processing()->workerSet()->addWorker("Rotate", gate);
        return gate;
    }

    static void click(BatchSaveProgressDialog *dialog, const char *name)
    {
        QTest::mouseClick(saveButton(dialog, name), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        mNoticeCloser.setInterval(10);
        connect(&mNoticeCloser, &QTimer::timeout, this, [this] {
            if (auto *notice = qobject_cast<ShowInFinderDialog *>(QApplication::activeModalWidget())) {
                ++mNotices;
                notice->reject();
            }
        });
        mNoticeCloser.start();
    }

    // A JPEG cut short among the photos decodes with a made-up part: by the save
    // dialog's option the run skips it or writes it, and either way its end names
    // it under "N saved, M damaged sources" instead of a plain success.
    void damagedSources_data()
    {
        QTest::addColumn<bool>("writeDamaged");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("ending");
        QTest::newRow("skipped") << false << QStringList{"out_intact.jpg"} << "1 saved, 1 damaged sources";
        QTest::newRow("written") << true << QStringList{"out_cut.jpg", "out_intact.jpg"}
                                 << "2 saved, 1 damaged sources";
    }
    void damagedSources()
    {
        QFETCH(bool, writeDamaged);
        QFETCH(QStringList, written);
        QFETCH(QString, ending);
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        SaveRecipe recipe;
        const QStringList files = prepareCase("damaged", {"intact.jpg", "cut.jpg"}, recipe, QSize(400, 300));
        bool read = false;
        const QByteArray bytes = FS::readWholeFile(files.at(1), 1 << 24, &read);
        QVERIFY(read);
        QVERIFY(LvTest::writeFile(files.at(1), bytes.left(bytes.size() * 6 / 10)));
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));

        // The end's message comes in a loop of its own, closed from a timer.
        QString summary;
        QString details;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("saveSummary"))
                return;
            summary = box->text();
            details = box->informativeText();
            box->accept();
        });
        closer.start();
        bool accepted = false;
        whenModal<BatchSaveDialog>([&](BatchSaveDialog *dialog) {
            accepted = true;
            auto *check = LvTest::child<QCheckBox>(dialog, "writeDamagedCheck");
            QVERIFY(!check->isChecked());
            if (writeDamaged)
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            QTest::mouseClick(LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QTest::mouseClick(LvTest::child<CoIconButton>(tab.bottomFrame(), "saveButton"), Qt::LeftButton);
        QVERIFY(accepted);
        QVERIFY(waitEnd(tab));
        QVERIFY(LvTest::waitFor([&] { return !summary.isEmpty(); }, 5000));
        QCOMPARE(summary, ending);
        QVERIFY2(details.contains("cut.jpg") && !details.contains("intact.jpg"), qPrintable(details));
        QCOMPARE(saveFilesIn(recipe.folder), written);
    }

    // The two bars: this photo's share and the run's, from the photo's index.
    void progressBars()
    {
        BatchSaveProgressDialog dialog;
        dialog.setup(4);
        dialog.setProgress(1, 50);
        QCOMPARE(LvTest::child<QProgressBar>(&dialog, "fileProgressBar")->value(), 50);
        QCOMPARE(LvTest::child<QProgressBar>(&dialog, "progressBar")->value(), 37);

        QSignalSpy written(&dialog, &BatchSaveProgressDialog::success);
        const QString path = freshFolder("bars") + "/one.png";
        dialog.saveImage(1, IMG::Image(markedPhoto(QSize(40, 30))), path, "png", -1, false, 0, 0);
        QCOMPARE(LvTest::child<QProgressBar>(&dialog, "fileProgressBar")->value(), 100);
        QCOMPARE(LvTest::child<QProgressBar>(&dialog, "progressBar")->value(), 50);
        QVERIFY(written.wait(10000));
        QCOMPARE(QImage(path).size(), QSize(40, 30));
    }

    // An existing destination asks with all four choices; what each answer writes
    // for this photo and the later ones, and the file times kept also on replaced
    // files.
    void existingDestinations_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("replaced");
        QTest::addColumn<int>("notices");
        QTest::newRow("skip all") << QStringList{"skipAllButton"} << QStringList{} << 0;
        QTest::newRow("replace all") << QStringList{"overwriteAllButton"} << QStringList{"a", "b", "c"} << 1;
        QTest::newRow("replace one, skip, skip")
            << QStringList{"overwriteButton", "skipButton", "skipButton"} << QStringList{"a"} << 1;
    }
    void existingDestinations()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, replaced);
        QFETCH(int, notices);
        SaveRecipe recipe;
        recipe.keepFileTime = true;
        const QStringList files = prepareCase("exist", {"a.jpg", "b.jpg", "c.jpg"}, recipe, QSize(64, 48));
        const QString out = recipe.folder;
        const qint64 sourceTime = QDateTime(QDate(2011, 5, 6), QTime(7, 8, 9), Qt::UTC).toSecsSinceEpoch();
        for (const QString &file : files) {
            QVERIFY(FS::setFileTime(file, 0, sourceTime));
            QVERIFY(LvTest::writeFile(out + "/out_" + QFileInfo(file).fileName(), "old"));
        }
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));
        const int noticesBefore = mNotices;

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        for (const QString &answer : answers) {
            QVERIFY(waitQuestion(tab));
            QCOMPARE(saveErrorText(dialog), dialog->tr("error/destinationexists"));
            QCOMPARE(saveShownChoices(dialog),
                     (QStringList{"skipButton", "skipAllButton", "overwriteButton", "overwriteAllButton"}));
            click(dialog, answer.toLatin1().constData());
        }
        QVERIFY(waitEnd(tab));
        QVERIFY(!dialog->isVisible());
        QVERIFY(LvTest::waitFor([&] { return mNotices - noticesBefore == notices; }));
        for (const QString name : {"a", "b", "c"}) {
            const QString path = out + "/out_" + name + ".jpg";
            const bool wasReplaced = replaced.contains(name);
            QCOMPARE(LvTest::readFile(path) != "old", wasReplaced);
            if (wasReplaced) {
                QCOMPARE(QImage(path).size(), QSize(64, 48));
                qint64 created = 0;
                qint64 modified = 0;
                QVERIFY(FS::getFileTime(path, created, modified));
                QCOMPARE(modified, sourceTime);
            }
        }
    }

    // Skip all on a write error skips the later write errors without asking; other
    // errors still ask, and only skipping is offered for them.
    void skipAllIsPerError()
    {
        // With the prefix, the first two names are too long to be written.
        const QString longName = QString(240, QLatin1Char('x'));
        SaveRecipe recipe;
        recipe.prefix = QString(15, QLatin1Char('p'));
        const QStringList files =
            prepareCase("skipall", {longName + "1.jpg", longName + "2.jpg", "gone.jpg", "kept.jpg"}, recipe);
        const QString out = recipe.folder;
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));
        QVERIFY(QFile::remove(files[2]));

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        QCOMPARE(saveErrorText(dialog), dialog->tr("error/write"));
        QCOMPARE(saveShownChoices(dialog), (QStringList{"skipButton", "skipAllButton"}));
        click(dialog, "skipAllButton");
        QVERIFY(waitQuestion(tab));
        QCOMPARE(LvTest::child<QLabel>(dialog, "srcFilenameLabel")->text(), QString("gone.jpg"));
        QCOMPARE(saveErrorText(dialog), dialog->tr("error/nosource"));
        QCOMPARE(saveShownChoices(dialog), (QStringList{"skipButton", "skipAllButton"}));
        click(dialog, "skipButton");
        QVERIFY(waitEnd(tab));
        QCOMPARE(saveFilesIn(out), QStringList{recipe.prefix + "kept.jpg"});
    }

    // A skipped photo uses up its number; the name shows in the dialog before the
    // question.
    void numbersCountSkippedPhotos()
    {
        SaveRecipe recipe;
        recipe.numbered = true;
        const QStringList files = prepareCase("numbers", {"p1.jpg", "p2.jpg", "p3.jpg"}, recipe);
        const QString out = recipe.folder;
        QVERIFY(LvTest::writeFile(out + "/p2_02.jpg", "old"));
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        QCOMPARE(LvTest::child<QLabel>(dialog, "dstFilenameLabel")->text(), QString("p2_02.jpg"));
        click(dialog, "skipButton");
        QVERIFY(waitEnd(tab));
        QCOMPARE(saveFilesIn(out), (QStringList{"p1_01.jpg", "p2_02.jpg", "p3_03.jpg"}));
        QCOMPARE(LvTest::readFile(out + "/p2_02.jpg"), QByteArray("old"));
    }

    // The output folder is checked before the photo is decoded.
    void outputFolderChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent missing") << "missing" << "error/mkdir";
        QTest::newRow("a file") << "file" << "error/invaliddestinationpath";
        QTest::newRow("a link to a folder") << "link" << "error/invaliddestinationpath";
    }
    void outputFolderChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString sources = freshFolder("folder-src");
        const QString base = freshFolder("folder-out");
        QString out = base + "/target";
        if (kind == "missing")
            out = base + "/absent/target";
        else if (kind == "file")
            QVERIFY(LvTest::writeFile(out, "x"));
        else
            QVERIFY(QFile::link(sources, out));
        SaveRecipe recipe;
        recipe.folder = out;
        saveStoreOptions(recipe);
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, {writePhoto(sources, "one.jpg", QSize(32, 24))}));
        const int noticesBefore = mNotices;

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        QCOMPARE(saveErrorText(dialog), dialog->tr(message.toLatin1().constData()));
        click(dialog, "skipButton");
        QVERIFY(waitEnd(tab));
        QTest::qWait(50);
        QCOMPARE(mNotices, noticesBefore);
        QCOMPARE(saveFilesIn(sources), QStringList{"one.jpg"});
        QVERIFY(!QFileInfo::exists(base + "/absent"));
    }

    // The source's own format when it can be written, JPEG for camera raw, else the
    // question; the quality reaches only JPEG.
    void outputFormats()
    {
        const QString sources = freshFolder("formats-src");
        const QString out = freshFolder("formats-out");
        const QString layered = sources + "/layers.psd";
        QVERIFY(LvTest::writeFile(layered, saveLayeredDocument(40, 30)));
        const QString raw = sources + "/camera.dng";
        QVERIFY(MediaFixture::writeDng(raw));
        const QString png = sources + "/flat.png";
        QImage flat(300, 200, QImage::Format_RGB32);
        flat.fill(QColor(10, 120, 200));
        QVERIFY(flat.save(png));
        SaveRecipe recipe;
        recipe.folder = out;
        recipe.format.clear();
        // Taken as PNG compression it would leave the pixels uncompressed.
        recipe.quality = 100;
        saveStoreOptions(recipe);
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, {layered, raw, png}));

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        QCOMPARE(saveErrorText(dialog), dialog->tr("error/unsupportedformat") + " (PSD)");
        QCOMPARE(saveShownChoices(dialog), (QStringList{"skipButton", "skipAllButton"}));
        click(dialog, "skipButton");
        QVERIFY(waitEnd(tab));
        QCOMPARE(saveFilesIn(out), (QStringList{"out_camera.jpg", "out_flat.png"}));
        QCOMPARE(IMG::Image::formatFromFilePath(out + "/out_camera.jpg"), QString("jpeg"));
        QCOMPARE(QImageReader(out + "/out_camera.jpg").format(), QByteArray("jpeg"));
        QVERIFY(QFileInfo(out + "/out_flat.png").size() < 300 * 200);
        QCOMPARE(QImage(out + "/out_flat.png").pixelColor(5, 5), QColor(10, 120, 200));
    }

    // The recipe's crop, size and colour in every written photo; started with
    // Ctrl+S.
    void recipeInWrittenPhotos()
    {
        const QString sources = freshFolder("recipe-src");
        const QString out = freshFolder("recipe-out");
        const QStringList files{writePhoto(sources, "r1.jpg", QSize(420, 320)),
                                writePhoto(sources, "r2.jpg", QSize(320, 420)),
                                writePhoto(sources, "r3.jpg", QSize(220, 120))};
        SaveRecipe recipe;
        recipe.folder = out;
        saveStoreOptions(recipe);
        BatchWidget tab;
        tab.resize(1200, 800);
        tab.show();
        QApplication::setActiveWindow(&tab);
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        QVERIFY(loadAndWait(&tab, files));
        BatchControlFrame *panel = tab.controlFrame();
        for (const char *margin : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
            LvTest::child<QSpinBox>(panel, margin)->setValue(10);
        QVERIFY(waitIdle(&tab));
        LvTest::child<QRadioButton>(panel, "longerRadio")->click();
        LvTest::child<QComboBox>(panel, "longerCombo")->lineEdit()->setText("200");
        QVERIFY(waitIdle(&tab));
        CoSliderBox *saturation = qobject_cast<CoSliderBox *>(recipeControl(panel, "Color", "saturation"));
        QVERIFY(saturation);
        saturation->setValue(-100);
        QVERIFY(waitIdle(&tab));

        bool accepted = false;
        acceptSaveDialog(accepted);
        QApplication::setActiveWindow(&tab);
        tab.listView()->setFocus();
        QTest::keyClick(tab.listView(), Qt::Key_S, Qt::ControlModifier);
        // The key clicks the button the way a press of it looks: a moment later.
        QVERIFY(LvTest::waitFor([&] { return accepted; }));
        QVERIFY(waitEnd(tab));
        const struct
        {
            const char *name;
            QSize size;
        } expected[] = {{"out_r1.jpg", QSize(200, 150)}, {"out_r2.jpg", QSize(150, 200)},
                        {"out_r3.jpg", QSize(200, 100)}};
        for (const auto &file : expected) {
            const QImage written(out + "/" + file.name);
            QCOMPARE(written.size(), file.size);
            // The red half, greyed by the saturation.
            const QColor left = written.pixelColor(file.size.width() / 4, file.size.height() - 5);
            QVERIFY2(qAbs(left.red() - left.blue()) < 12, file.name);
        }
    }

    // Cancel while a photo is processed: it is finished but not saved, and the run
    // ends.
    void cancelWhileProcessing()
    {
        SaveRecipe recipe;
        const QStringList files = prepareCase("cancel", {"c1.jpg", "c2.jpg"}, recipe, QSize(64, 48));
        const QString out = recipe.folder;
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));
        GateWorker *gate = holdTurns(tab, 0);

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(LvTest::waitFor([&] { return gate->entered > 0; }));
        click(dialog, "cancelButton");
        QVERIFY(!saveButton(dialog, "cancelButton")->isEnabled());
        QVERIFY(running(tab));
        gate->open = true;
        QVERIFY(waitEnd(tab));
        QVERIFY(!dialog->isVisible());
        QTest::qWait(100);
        QCOMPARE(gate->entered.load(), 1);
        QCOMPARE(saveFilesIn(out), QStringList());
    }

    // Cancel after a photo was written: the run ends with a message of how many
    // photos were saved of the list, and the folder they went to; its button shows
    // that photo in the file manager.
    void cancelSaysWhatWasSaved()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        SaveRecipe recipe;
        const QStringList files = prepareCase("cancelsaved", {"d1.jpg", "d2.jpg", "d3.jpg"}, recipe, QSize(64, 48));
        const QString out = recipe.folder;
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));
        // The first photo goes straight through; the second is held in its turn.
        GateWorker *gate = holdTurns(tab, 1);

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(LvTest::waitFor([&] { return gate->entered > 0; }));
        QCOMPARE(saveFilesIn(out), QStringList{"out_d1.jpg"});
        QString text, where;
        bool revealOffered = false;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            if (box->objectName() != QLatin1String("cancelledSave"))
                return;
            text = box->text();
            where = box->informativeText();
            revealOffered = box->findChild<QPushButton *>("showInFinderButton") != nullptr;
            box->button(QMessageBox::Ok)->click();
        });
        click(dialog, "cancelButton");
        gate->open = true;
        QVERIFY(waitEnd(tab));
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }));
        QCOMPARE(text, QStringLiteral("Cancelled: 1 of 3 photos were saved before the run stopped."));
        QCOMPARE(where, "They are in:\n" + out);
        QVERIFY(revealOffered);
        QCOMPARE(saveFilesIn(out), QStringList{"out_d1.jpg"});
    }

    // Cancel at a known point of a run of six: the photos the end says were saved
    // are those on disk. Cancelled while the third is written, that write finishes
    // and counts; cancelled as the run's bar reaches the third (its photo done,
    // before its write), it is not written.
    void cancelCountsWhatIsOnDisk_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("saved");
        QTest::newRow("while the third is written") << "writing" << 3;
        QTest::newRow("as the bar reaches the third") << "bar" << 2;
    }
    void cancelCountsWhatIsOnDisk()
    {
        QFETCH(QString, when);
        QFETCH(int, saved);
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        SaveRecipe recipe;
        const QStringList names{"e1.jpg", "e2.jpg", "e3.jpg", "e4.jpg", "e5.jpg", "e6.jpg"};
        const QStringList files = prepareCase("cancelcount", names, recipe, QSize(64, 48));
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            if (box->objectName() != QLatin1String("cancelledSave"))
                return;
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        int writes = 0;
        QPushButton *cancel = saveButton(dialog, "cancelButton");
        auto *saver = dialog->findChild<EditorSaver *>();
        QVERIFY(saver);
        auto *bar = LvTest::child<QProgressBar>(dialog, "progressBar");
        if (when == "writing")
            connect(saver, &EditorSaver::started, dialog, [&] {
                if (++writes == 3)
                    QTest::mouseClick(cancel, Qt::LeftButton);
            });
        else
            connect(bar, &QProgressBar::valueChanged, dialog, [&](int value) {
                if (value == 300 / names.size() && cancel->isEnabled())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            });
        QVERIFY(waitEnd(tab));
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }));
        QTest::qWait(200);
        QCOMPARE(text, QStringLiteral("Cancelled: %1 of 6 photos were saved before the run stopped.").arg(saved));
        QCOMPARE(saveFilesIn(recipe.folder).size(), saved);
        QVERIFY(!dialog->isVisible());
        disconnect(saver, nullptr, dialog, nullptr);
        disconnect(bar, nullptr, dialog, nullptr);
    }

    // Cancel, Escape or closing the window while a question waits ends the run at
    // once.
    void stopOnQuestion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close") << "close";
    }
    void stopOnQuestion()
    {
        QFETCH(QString, how);
        SaveRecipe recipe;
        const QStringList files = prepareCase("stop", {"s1.jpg", "s2.jpg"}, recipe);
        const QString out = recipe.folder;
        QVERIFY(LvTest::writeFile(out + "/out_s1.jpg", "old"));
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        if (how == "cancel")
            click(dialog, "cancelButton");
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!running(tab));
        QVERIFY(!dialog->isVisible());
        QTest::qWait(100);
        QCOMPARE(saveFilesIn(out), QStringList{"out_s1.jpg"});
        QCOMPARE(LvTest::readFile(out + "/out_s1.jpg"), QByteArray("old"));
    }

    // A name taken between the check and the write is asked about, not replaced.
    void nameTakenMeanwhile()
    {
        const QString path = freshFolder("taken") + "/late.jpg";
        BatchSaveProgressDialog dialog;
        dialog.setup(1);
        dialog.show();
        auto *saver = dialog.findChild<EditorSaver *>();
        QVERIFY(saver);
        // The saver starts its write right after this.
        connect(saver, &EditorSaver::started, &dialog, [&path] { LvTest::writeFile(path, "someone else's"); });
        QSignalSpy written(&dialog, &BatchSaveProgressDialog::success);
        dialog.saveImage(0, IMG::Image(markedPhoto(QSize(200, 100))), path, "jpeg", 90, false, 0, 0);
        QVERIFY(LvTest::waitFor([&] { return saveButton(&dialog, "skipButton")->isVisible(); }, 10000));
        QCOMPARE(dialog.lastError(), SaveCode::DestinationExists);
        QCOMPARE(saveShownChoices(&dialog),
                 (QStringList{"skipButton", "skipAllButton", "overwriteButton", "overwriteAllButton"}));
        QCOMPARE(LvTest::readFile(path), QByteArray("someone else's"));
        QCOMPARE(written.count(), 0);
    }

    // A photo whose recipe step fails is asked about and not written; the others are.
    void failedRecipeStep()
    {
        SaveRecipe recipe;
        const QStringList files = prepareCase("failed", {"f1.jpg", "f2.jpg", "f3.jpg"}, recipe);
        const QString out = recipe.folder;
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, files));
        // Only the second photo is turned, and turning fails.
        tab.listModel()->setData(tab.listModel()->index(1, 0), 90, HIconListModel::StripUserDataRole);
        auto *failing = new NullWorker;
        tab.processing()->workerSet()->addWorker("Rotate", failing);

        BatchSaveProgressDialog *dialog = startRun(tab);
        QVERIFY(dialog);
        QVERIFY(waitQuestion(tab));
        QCOMPARE(saveErrorText(dialog), dialog->tr("status/failed"));
        QCOMPARE(saveShownChoices(dialog), (QStringList{"skipButton", "skipAllButton"}));
        QCOMPARE(LvTest::child<QLabel>(dialog, "srcFilenameLabel")->text(), QString("f2.jpg"));
        click(dialog, "skipButton");
        QVERIFY(waitEnd(tab));
        QCOMPARE(saveFilesIn(out), (QStringList{"out_f1.jpg", "out_f3.jpg"}));
    }

    // The source folder is offered only when no photo lies in a bundle, and the
    // unchanged name only for another folder; the choices are kept also on Cancel.
    void saveDialogChoices()
    {
        const QString sources = freshFolder("dialog-src");
        BatchWidget tab;
        QVERIFY(loadAndWait(&tab, {writePhoto(sources, "d.jpg", QSize(32, 24))}));
        for (const bool bundle : {false, true}) {
            FS::setBundleFoldersForTesting(bundle ? QStringList{sources} : QStringList{});
            SaveLocationConfig location;
            location.setConfigKey("Batch/Save");
            location.type = SaveLocationConfig::Original;
            location.save();
            QList<bool> seen; // source folder offered, then unchanged name offered before and after
            whenModal<BatchSaveDialog>([&seen](BatchSaveDialog *dialog) {
                auto *locationPanel = LvTest::child<QWidget>(dialog, "saveLocation");
                auto *namePanel = LvTest::child<QWidget>(dialog, "saveName");
                auto *keepName = LvTest::child<QRadioButton>(namePanel, "originalRadio");
                seen << LvTest::child<QRadioButton>(locationPanel, "originalRadio")->isEnabled()
                     << keepName->isVisibleTo(dialog);
                QTest::mouseClick(LvTest::child<QRadioButton>(locationPanel, "customFolderRadio"), Qt::LeftButton,
                                  {}, QPoint(4, 4));
                seen << keepName->isVisibleTo(dialog);
                auto *prefix = LvTest::child<QLineEdit>(namePanel, "prefixEdit");
                prefix->selectAll();
                QTest::keyClicks(prefix, "mine_");
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QTest::mouseClick(LvTest::child<CoIconButton>(tab.bottomFrame(), "saveButton"), Qt::LeftButton);
            QCOMPARE(seen, (QList<bool>{!bundle, bundle, true}));
            QVERIFY(!running(tab));
        }
        FS::setBundleFoldersForTesting({});
        SaveNameConfig stored;
        stored.setConfigKey("Batch/Save");
        stored.restore();
        QCOMPARE(stored.basicPrefix, QString("mine_"));
    }
};

LV_TEST_CLASS(TstBatchSave)
#include "tst_batchsave.moc"
