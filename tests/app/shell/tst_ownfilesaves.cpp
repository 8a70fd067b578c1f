// The editor's tools that write a file of their own kind (the 3D LUT tool's table,
// the preset tool's chain), in the program's window over a camera-sized photo, as
// a user saves: a name typed bare into the save dialog gets the extension of the
// file type chosen, and a file already there under the completed name is replaced
// only after a Yes; a No keeps its bytes and writes nothing.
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
    void lookupTableSave()
    {
        MainApplicationPrivate d;
        auto *tool = openTool<EditorProperty3Dlut>(d, QStringLiteral("3Dlut"));
        QVERIFY(tool);
        QTest::mouseClick(tool->haldBox(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return tool->currentImage().size() == QSize(512, 512); }, 30000));
        QVERIFY(tool->saveButton()->isEnabled());

        QTemporaryDir out;
        const QString dir = LvTest::newTempDir(out);
        const QList<ownfilesaves::SaveStep> steps{{"", "look.cube", false, true},
                                    {"", "look.cube", true, false},
                                    {"", "look.cube", true, true},
                                    {"3dl (*.3dl)", "look.3dl", false, true},
                                    {"3dl (*.3dl)", "look.3dl", true, false},
                                    {"3dl (*.3dl)", "look.3dl", true, true}};
        ownfilesaves::runSaveSteps(tool->saveButton(), dir, QStringLiteral("look"), steps, [](const QString &path) {
            Lut3D table;
            // The identity: a colour maps to itself.
            return LvTest::readFile(path) != ownfilesaves::kMine && table.load(path)
                   && table.getLutsize() == (path.endsWith(".3dl") ? 17 : 32)
                   && table.getValue(0xff804020u) == 0xff804020u;
        });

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
