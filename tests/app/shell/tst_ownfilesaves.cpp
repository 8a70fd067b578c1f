// The editor's tools that write a file of their own kind (the 3D LUT tool's table,
// the preset tool's chain), in the program's window over a camera-sized photo, as
// a user saves: a name typed bare into the save dialog gets the extension of the
// file type chosen, a name typed with the extension of a type is of that type, and a
// file already there under the completed name is replaced only after a Yes (a click,
// or Alt with its letter); a No keeps its bytes and writes nothing.
#include "LvTest.h"

#include "CoIconButton.h"
#include "EditorProperty3Dlut.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyPreset.h"
#include "Lut3D.h"
#include "ProjectManager.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QCheckBox>

namespace ownfilesaves {

const QByteArray kMine("a file of the user's own");

// A photo of gradients of size, as harbour.jpg in dir.
QString cameraPhoto(const QString &dir, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), (x ^ y) & 0xff);
    }
    const QString path = dir + QStringLiteral("/harbour.jpg");
    return image.save(path, "JPEG", 90) ? path : QString();
}

// One save as the user makes it: the file type entry (empty: the one proposed),
// whether a file of the user's own already has the completed name, and the answer
// to the question about it.
struct SaveStep
{
    const char *fileType;
    const char *written;
    bool taken;
    bool replace;
};

// Runs the steps against the tool's save button: name typed in dir, the files that
// a save may leave there. check tells whether a written file is the tool's.
void runSaveSteps(CoIconButton *save, const QString &dir, const QString &typed, const QList<SaveStep> &steps,
                  const std::function<bool(const QString &path)> &check)
{
    QStringList present;
    for (const SaveStep &step : steps) {
        const QString name = QLatin1String(step.written);
        const QString path = dir + QLatin1Char('/') + name;
        const QString what = QStringLiteral("%1 %2 %3").arg(name, step.taken ? "taken" : "new",
                                                             step.replace ? "yes" : "no");
        if (step.taken)
            QVERIFY2(LvTest::writeFile(path, kMine), qPrintable(what));
        else
            QVERIFY2(!QFileInfo::exists(path), qPrintable(what));
        if (!present.contains(name))
            present << name;
        QString question;
        answerSaveDialog(dir + QLatin1Char('/') + typed, step.replace, &question, QLatin1String(step.fileType));
        QTest::mouseClick(save, Qt::LeftButton);
        if (step.taken)
            QVERIFY2(question.contains(name), qPrintable(what + ": " + question));
        else
            QVERIFY2(question.isEmpty(), qPrintable(what + ": " + question));
        if (step.taken && !step.replace)
            QCOMPARE(LvTest::readFile(path), kMine);
        else
            QVERIFY2(check(path), qPrintable(what));
        present.sort();
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), present);
    }
}

// Whether path holds the tool's table of the Hald image, of the kind its extension
// names: the identity (a colour maps to itself), 17 points a side in a 3dl file, 32
// in a cube file.
bool isIdentityTable(const QString &path)
{
    Lut3D table;
    return LvTest::readFile(path) != kMine && table.load(path)
           && table.getLutsize() == (path.endsWith(QLatin1String(".3dl"), Qt::CaseInsensitive) ? 17 : 32)
           && table.getValue(0xff804020u) == 0xff804020u;
}

} // namespace ownfilesaves

class TstOwnFileSaves : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mPhoto;
    const QSize mSize{4000, 3000};

    // The tool of that id, opened in the editor of d's window over the photo, once it
    // shows its preview; null if it does not.
    template<typename Tool> Tool *openTool(MainApplicationPrivate &d, const QString &id)
    {
        EditorArea *area = openInEditorWindow(d, mPhoto, mSize);
        if (!area)
            return nullptr;
        area->propertyBox()->showPropertyWidget(id);
        auto *tool = qobject_cast<Tool *>(area->propertyBox()->currentWidget());
        if (!tool || !LvTest::waitFor([&] { return !tool->currentImage().isNull(); }, 30000))
            return nullptr;
        return tool;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mPhoto = ownfilesaves::cameraPhoto(LvTest::newTempDir(mHolder), mSize);
        QVERIFY(!mPhoto.isEmpty());
    }
    void cleanup() { forgetEditorWindow(); }

    // The 3D LUT tool's table of the Hald image: cube with 32 points a side, 3dl
    // with 17, by the file type chosen.
    // The 3D LUT tool over the photo, showing its Hald image, ready to save the
    // table; null if it does not.
    EditorProperty3Dlut *openHaldTable(MainApplicationPrivate &d)
    {
        auto *tool = openTool<EditorProperty3Dlut>(d, QStringLiteral("3Dlut"));
        if (!tool)
            return nullptr;
        QTest::mouseClick(tool->haldBox(), Qt::LeftButton);
        if (!LvTest::waitFor([&] { return tool->currentImage().size() == QSize(512, 512); }, 30000)
            || !tool->saveButton()->isEnabled())
            return nullptr;
        return tool;
    }

    void lookupTableSave()
    {
        MainApplicationPrivate d;
        auto *tool = openHaldTable(d);
        QVERIFY(tool);

        QTemporaryDir out;
        const QString dir = LvTest::newTempDir(out);
        const QList<ownfilesaves::SaveStep> steps{{"", "look.cube", false, true},
                                    {"", "look.cube", true, false},
                                    {"", "look.cube", true, true},
                                    {"3dl (*.3dl)", "look.3dl", false, true},
                                    {"3dl (*.3dl)", "look.3dl", true, false},
                                    {"3dl (*.3dl)", "look.3dl", true, true}};
        ownfilesaves::runSaveSteps(tool->saveButton(), dir, QStringLiteral("look"), steps,
                                   ownfilesaves::isIdentityTable);

        d.mainWindow()->close();
    }

    // A name typed with the extension of the other file type: the extension chooses
    // the type (cube with 32 points a side, 3dl with 17) and no other extension is
    // added; an extension of no type of the tool's gets the chosen entry's.
    void lookupTableTypedExtension_data()
    {
        QTest::addColumn<QString>("fileType"); // empty: the entry proposed, Cube
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("3dl typed, Cube chosen") << "" << "look.3dl" << "look.3dl";
        QTest::newRow("cube typed, 3dl chosen") << "3dl (*.3dl)" << "look.cube" << "look.cube";
        QTest::newRow("3DL in capitals, Cube chosen") << "" << "LOOK.3DL" << "LOOK.3DL";
        QTest::newRow("another extension, Cube chosen") << "" << "look.lut" << "look.lut.cube";
    }
    void lookupTableTypedExtension()
    {
        QFETCH(QString, fileType);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        MainApplicationPrivate d;
        auto *tool = openHaldTable(d);
        QVERIFY(tool);
        QTemporaryDir out;
        const QString dir = LvTest::newTempDir(out);
        const QByteArray type = fileType.toLatin1();
        const QByteArray name = written.toLatin1();
        ownfilesaves::runSaveSteps(tool->saveButton(), dir, typed, {{type.constData(), name.constData(), false, true}},
                                   ownfilesaves::isIdentityTable);
        d.mainWindow()->close();
    }

    // The question before a completed name replaces a file (a name typed with an
    // extension of no type of the tool's, which gets the chosen type's after it):
    // No is the default and no letter typed on its own answers. Letters, Return and
    // Escape keep the file and bring the save dialog back; Alt with Yes's letter
    // replaces it.
    // The name typed: completed to the taken name, or the taken name itself (which
    // the file dialog would have asked about by itself).
    void replaceQuestionTakesNoBareLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // after the letters; 0: none, the box closed a second later
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("replaced");
        for (const char *name : {"look.lut", "look.lut.cube"}) {
            QTest::addRow("%s, letters alone", name) << name << "yYy" << 0 << 0 << false;
            QTest::addRow("%s, letters, Return", name) << name << "yYy" << int(Qt::Key_Return) << 0 << false;
            QTest::addRow("%s, letters, Escape", name) << name << "Yes" << int(Qt::Key_Escape) << 0 << false;
            QTest::addRow("%s, Alt+Y", name) << name << "y" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
        }
    }
    void replaceQuestionTakesNoBareLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(bool, replaced);
        MainApplicationPrivate d;
        auto *tool = openHaldTable(d);
        QVERIFY(tool);
        QTemporaryDir out;
        const QString dir = LvTest::newTempDir(out);
        const QString taken = dir + QStringLiteral("/look.lut.cube");
        QVERIFY(LvTest::writeFile(taken, ownfilesaves::kMine));

        // The dialogs as they come: the save dialog with the name, the question
        // answered by the keys, the save dialog that comes again cancelled.
        int dialogs = 0;
        QString asked;
        bool stayedOpen = false;
        QTimer answering;
        answering.setInterval(10);
        QPointer<QWidget> acted;
        connect(&answering, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == acted || QApplication::activeWindow() != modal)
                return;
            acted = modal;
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                if (++dialogs > 1) {
                    files->reject();
                    return;
                }
                chooseFile(files, dir + QLatin1Char('/') + name);
                static_cast<QDialog *>(files)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                asked = box->text();
                stayedOpen = typeAtQuestion(box, typed, key, Qt::KeyboardModifiers(modifier));
                // A letter or a shortcut clicks a moment later; a box still open then
                // is closed.
                QTimer::singleShot(1000, box, [box] { box->reject(); });
            }
        });
        answering.start();
        QTest::mouseClick(tool->saveButton(), Qt::LeftButton);
        answering.stop();

        QCOMPARE(asked, QStringLiteral("\"look.lut.cube\" already exists. Do you want to replace it?"));
        QVERIFY(stayedOpen);
        QCOMPARE(dialogs, replaced ? 1 : 2);
        if (replaced)
            QVERIFY(ownfilesaves::isIdentityTable(taken));
        else
            QCOMPARE(LvTest::readFile(taken), ownfilesaves::kMine);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"look.lut.cube"});
        d.mainWindow()->close();
    }

    // The preset tool's chain, as a preset file.
    void presetSave()
    {
        MainApplicationPrivate d;
        auto *panel = openTool<EditorPropertyPreset>(d, QStringLiteral("Preset"));
        QVERIFY(panel);

        QTemporaryDir out;
        const QString dir = LvTest::newTempDir(out);
        const QList<ownfilesaves::SaveStep> steps{
            {"", "mine.json", false, true}, {"", "mine.json", true, false}, {"", "mine.json", true, true}};
        ownfilesaves::runSaveSteps(panel->saveButton(), dir, QStringLiteral("mine"), steps, [](const QString &path) {
            ProjectManager manager;
            int version = 0;
            QVariantMap data;
            return manager.load(path, QStringLiteral("PRESET"), version, data) && version == 1;
        });

        d.mainWindow()->close();
    }
};

LV_TEST_CLASS(TstOwnFileSaves)
#include "tst_ownfilesaves.moc"
