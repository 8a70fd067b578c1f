// The editor's save dialog in the program's main window asks before Save to Folder
// writes over a photo of the same name in that folder. That cannot be undone, so No
// is the default and no letter typed on its own answers: letters, Return and
// Escape keep the file; Alt with Yes's letter writes it.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorBottomFrame.h"
#include "EditorSaveDialog.h"
#include "TestCameraPhoto.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QAction>
#include <QMessageBox>

class TstEditorSaveQuestions : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    const QSize mSize{4000, 3000};

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    void cleanup()
    {
        forgetEditorWindow();
        CoConfig::setValue(QStringLiteral("Editor/Save"), QVariant());
    }

    void writingOverTakesNoBareLetter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // after the letters; 0: none, the box closed later
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("written");
        QTest::newRow("letters alone") << "yYy" << 0 << 0 << false;
        QTest::newRow("letters, Return") << "yY" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("letters, Escape") << "yes" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("Alt+Y") << "y" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    }
    void writingOverTakesNoBareLetter()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(bool, written);
        const QString dir = LvTest::newTempDir(mHolder);
        const QString photo = dir + QStringLiteral("/DSC_0042.jpg");
        QVERIFY(writeCameraPhoto(photo, mSize, 30));
        // Another photo of the same name in the save-to folder.
        const QString folder = dir + QStringLiteral("/saveto");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/DSC_0042.jpg");
        QVERIFY(LvTest::writeFile(target, "another photo of the same name"));
        CoConfig::setValue(QStringLiteral("Editor/Save"), QVariantMap{{"folderPath", folder}});
        const QByteArray before = LvTest::readFile(target);

        MainApplicationPrivate d;
        EditorArea *area = openInEditorWindow(d, photo, mSize);
        QVERIFY(area);

        QString asked;
        bool stayedOpen = false;
        whenModal<EditorSaveDialog>([&](EditorSaveDialog *dialog) {
            whenModalActive<QMessageBox>([&](QMessageBox *box) {
                asked = box->text();
                stayedOpen = typeAtQuestion(box, typed, key, Qt::KeyboardModifiers(modifier));
            }, 2000);
            QTest::mouseClick(dialog->saveToButton(), Qt::LeftButton);
            // Kept: the dialog stays for another choice, and is closed.
            if (!written && dialog->isVisible() && !dialog->isSaving())
                dialog->reject();
        }, 20000);
        for (QAction *action : area->bottomFrame()->moreMenu()->actions())
            if (action->objectName() == QLatin1String("saveAction"))
                action->trigger();

        QCOMPARE(asked, QStringLiteral("\"DSC_0042.jpg\" is already in %1. Do you want to replace it?").arg(folder));
        QVERIFY(stayedOpen);
        if (written) {
            QVERIFY(LvTest::waitFor([&] { return QImage(target).size() == mSize && !area->isWaiting(); }, 30000));
        } else {
            QTest::qWait(300);
            QCOMPARE(LvTest::readFile(target), before);
        }
        d.mainWindow()->close();
    }
};

LV_TEST_CLASS(TstEditorSaveQuestions)
#include "tst_editorsavequestions.moc"
