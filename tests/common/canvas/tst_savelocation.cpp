#include "LvTest.h"

#include "CoConfig.h"
#include "CoElidedLabel.h"
#include "CoFolderChooser.h"
#include "CoSandbox.h"
#include "CoSandboxPanel.h"
#include "CoStandardPaths.h"
#include "SaveLocationWidget.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

Q_DECLARE_METATYPE(SaveLocationConfig::Type)

// The output folder option: what a stored setting restores to, how a source folder
// turns into the output folder, and the panel that edits it.
class TstSaveLocation : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    int mKeyCount = 0;

    // A settings key no other case has used.
    QString freshKey() { return QStringLiteral("Location%1/Save").arg(++mKeyCount); }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        QVERIFY(QDir().mkpath(CoStandardPaths::pictures()));
    }

    void cleanup()
    {
        CoFolderChooser::setHandlerForTesting(nullptr);
        CoSandboxPanel::setHandlersForTesting(nullptr, nullptr);
        CoSandbox::setEnabledForTesting(false);
        CoSandbox::setDeniedDirsForTesting({});
    }

    void restore_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("sourceAllowed");
        QTest::addColumn<SaveLocationConfig::Type>("type");
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("customFolder");
        const QString pictures = CoStandardPaths::pictures();
        QTest::newRow("missing setting") << false << QVariantMap() << true << SaveLocationConfig::Original
                                         << "output" << pictures;
        QTest::newRow("missing, source folder not allowed")
            << false << QVariantMap() << false << SaveLocationConfig::CustomFolder << "output" << pictures;
        QTest::newRow("stored subfolder, source folder not allowed")
            << true << QVariantMap{{"type", "subfolder"}, {"subfolder", "done"}} << false
            << SaveLocationConfig::CustomFolder << "done" << pictures;
        QTest::newRow("blank subfolder") << true << QVariantMap{{"type", "subfolder"}, {"subfolder", " \t "}} << true
                                         << SaveLocationConfig::Subfolder << "output" << pictures;
        QTest::newRow("empty custom folder")
            << true << QVariantMap{{"type", "customfolder"}, {"customfolder", ""}} << true
            << SaveLocationConfig::CustomFolder << "output" << pictures;
        QTest::newRow("type with a capital") << true << QVariantMap{{"type", "Subfolder"}, {"subfolder", "x"}} << true
                                             << SaveLocationConfig::Original << "x" << pictures;
        QTest::newRow("unknown type") << true << QVariantMap{{"type", "2"}} << true << SaveLocationConfig::Original
                                      << "output" << pictures;
        QTest::newRow("custom folder kept") << true
                                            << QVariantMap{{"type", "customfolder"}, {"customfolder", "/srv/out"}}
                                            << true << SaveLocationConfig::CustomFolder << "output" << "/srv/out";
        // Another version may have stored a subfolder that climbs out or names a path.
        QTest::newRow("subfolder with separators")
            << true << QVariantMap{{"type", "subfolder"}, {"subfolder", QString::fromUtf8("../a/b\\c:d?e*f") + QChar(0) + "g"}}
            << true << SaveLocationConfig::Subfolder << "..abcdefg" << pictures;
        QTest::newRow("subfolder of separators only")
            << true << QVariantMap{{"type", "subfolder"}, {"subfolder", "//\\"}} << true
            << SaveLocationConfig::Subfolder << "output" << pictures;
        // "." and ".." would make results land in the source folder or its parent.
        for (const char *dots : {".", ".."})
            QTest::newRow(dots) << true << QVariantMap{{"type", "subfolder"}, {"subfolder", dots}} << true
                                << SaveLocationConfig::Subfolder << "output" << pictures;
    }

    void restore()
    {
        QFETCH(bool, stored);
        QFETCH(QVariantMap, map);
        QFETCH(bool, sourceAllowed);
        const QString key = freshKey();
        if (stored)
            CoConfig::setValue(key + ".SaveLocation", map);
        SaveLocationConfig config;
        config.setOriginalEnabled(sourceAllowed);
        config.setConfigKey(key);
        config.restore();
        QTEST(config.type, "type");
        QTEST(config.subfolder, "subfolder");
        QTEST(config.customFolder, "customFolder");
    }

    void saveAndRestoreRoundTrip()
    {
        const QString key = freshKey();
        SaveLocationConfig config;
        config.setConfigKey(key);
        config.type = SaveLocationConfig::Subfolder;
        config.subfolder = QString::fromUtf8("Résultats 2024");
        config.customFolder = mRoot + "/chosen";
        config.save();
        QCOMPARE(CoConfig::mapValue(key + ".SaveLocation"),
                 (QVariantMap{{"type", "subfolder"}, {"subfolder", config.subfolder}, {"customfolder", config.customFolder}}));

        for (SaveLocationConfig::Type type : {SaveLocationConfig::Original, SaveLocationConfig::Subfolder,
                                              SaveLocationConfig::CustomFolder}) {
            config.type = type;
            config.save();
            SaveLocationConfig back;
            back.setConfigKey(key);
            back.restore();
            QCOMPARE(back.type, type);
            QCOMPARE(back.subfolder, config.subfolder);
            QCOMPARE(back.customFolder, config.customFolder);
        }

        // Without a key the bare suffix is the key.
        SaveLocationConfig bare;
        bare.type = SaveLocationConfig::CustomFolder;
        bare.save();
        QCOMPARE(CoConfig::mapValue(".SaveLocation").value("type").toString(), QStringLiteral("customfolder"));
    }

    void apply_data()
    {
        QTest::addColumn<SaveLocationConfig::Type>("type");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("original") << SaveLocationConfig::Original << "/photos/trip" << "/photos/trip";
        QTest::newRow("subfolder") << SaveLocationConfig::Subfolder << "/photos/trip" << "/photos/trip/output";
        QTest::newRow("subfolder, trailing slash")
            << SaveLocationConfig::Subfolder << "/photos/trip/" << "/photos/trip//output";
        QTest::newRow("custom folder") << SaveLocationConfig::CustomFolder << "/photos/trip" << "/srv/results";
    }

    void apply()
    {
        QFETCH(SaveLocationConfig::Type, type);
        QFETCH(QString, folder);
        SaveLocationConfig config;
        config.type = type;
        config.customFolder = "/srv/results";
        QTEST(config.apply(folder), "expected");
    }

    void forbiddingTheSourceFolderWhileSubfolderIsChecked()
    {
        SaveLocationWidget panel;
        panel.initConfig(freshKey());
        QSignalSpy changed(&panel, &SaveLocationWidget::configChanged);
        LvTest::child<QRadioButton>(&panel, "subfolderRadio")->click();
        QCOMPARE(panel.config().type, SaveLocationConfig::Subfolder);
        QVERIFY(LvTest::child<QLineEdit>(&panel, "subfolderEdit")->isEnabled());
        changed.clear();

        panel.setOriginalEnabled(false);
        QCOMPARE(panel.config().type, SaveLocationConfig::CustomFolder);
        QVERIFY(LvTest::child<QRadioButton>(&panel, "customFolderRadio")->isChecked());
        QVERIFY(!LvTest::child<QWidget>(&panel, "originalRow")->isEnabled());
        QVERIFY(!LvTest::child<QWidget>(&panel, "subfolderRow")->isEnabled());
        QVERIFY(LvTest::child<QWidget>(&panel, "folderButton")->isEnabled());
        QCOMPARE(changed.count(), 0);

        // Allowing it again changes no choice.
        panel.setOriginalEnabled(true);
        QCOMPARE(panel.config().type, SaveLocationConfig::CustomFolder);
        QVERIFY(LvTest::child<QWidget>(&panel, "subfolderRow")->isEnabled());
    }

    void subfolderEditRefusesSeparators()
    {
        SaveLocationWidget panel;
        panel.initConfig(freshKey());
        LvTest::child<QRadioButton>(&panel, "subfolderRadio")->click();
        auto *edit = LvTest::child<QLineEdit>(&panel, "subfolderEdit");
        edit->clear();
        QTest::keyClicks(edit, "a/b\\c:d?e*f g");
        QCOMPARE(edit->text(), QStringLiteral("abcdef g"));
        QCOMPARE(panel.config().subfolder, QStringLiteral("abcdef g"));
        // Pasted text goes through the same check.
        edit->clear();
        edit->insert("x/y");
        QCOMPARE(edit->text(), QString());
    }

    void checkInputFillsInTheDefaultSubfolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("dot") << "." << ".";
        QTest::newRow("dot dot") << ".." << "..";
    }

    void checkInputFillsInTheDefaultSubfolder()
    {
        QFETCH(QString, typed);
        QWidget window;
        auto *panel = new SaveLocationWidget(&window);
        panel->initConfig(freshKey());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        LvTest::child<QRadioButton>(panel, "subfolderRadio")->click();
        auto *edit = LvTest::child<QLineEdit>(panel, "subfolderEdit");
        edit->setText(typed);
        QTEST(panel->config().subfolder, "kept");

        QVERIFY(!panel->checkInput());
        QCOMPARE(edit->text(), QStringLiteral("output"));
        QCOMPARE(edit->selectedText(), QStringLiteral("output"));
        QVERIFY(edit->hasFocus());
        QCOMPARE(panel->config().subfolder, QStringLiteral("output"));
        QVERIFY(panel->checkInput());
    }

    void checkInputAsksForTheCustomFolder()
    {
        const QString wanted = mRoot + "/sandboxed/wanted";
        const QString other = mRoot + "/sandboxed/other";
        QVERIFY(QDir().mkpath(wanted));
        QVERIFY(QDir().mkpath(other));
        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({mRoot + "/sandboxed"});
        QStringList answers;
        QStringList asked;
        CoSandboxPanel::setHandlersForTesting(
            [&](const QString &, const QString &, const QString &initialDir) {
                asked << initialDir;
                return answers.isEmpty() ? QString() : answers.takeFirst();
            },
            [](const QString &, const QString &) { return false; });

        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveLocation", QVariantMap{{"type", "customfolder"}, {"customfolder", wanted}});
        SaveLocationWidget panel;
        panel.initConfig(key);

        // Refused: the check fails and the folder stays.
        QVERIFY(!panel.checkInput());
        QCOMPARE(asked, QStringList{wanted});
        QCOMPARE(panel.config().customFolder, wanted);

        // Another folder granted instead: it becomes the output folder.
        answers << other;
        QVERIFY(panel.checkInput());
        QCOMPARE(panel.config().customFolder, other);
        QCOMPARE(LvTest::child<CoElidedLabel>(&panel, "folderLabel")->text(), QDir::toNativeSeparators(other));

        // Not sandboxed: nothing is asked.
        CoSandbox::setEnabledForTesting(false);
        asked.clear();
        QVERIFY(panel.checkInput());
        QVERIFY(asked.isEmpty());
    }

    void folderChooser()
    {
        const QString chosen = mRoot + "/chooser/picked";
        QVERIFY(QDir().mkpath(chosen));
        QString answer;
        QStringList starts;
        QString currentDuringChoice;
        CoFolderChooser::setHandlerForTesting([&](QWidget *, const QString &, const QString &start) {
            starts << start;
            currentDuringChoice = QDir::currentPath();
            return answer;
        });
        SaveLocationWidget panel;
        panel.initConfig(freshKey());
        QSignalSpy changed(&panel, &SaveLocationWidget::configChanged);
        const QString before = panel.config().customFolder;
        const QString cwd = QDir::currentPath();
        auto *button = LvTest::child<QAbstractButton>(&panel, "folderButton");
        LvTest::child<QRadioButton>(&panel, "customFolderRadio")->click();
        changed.clear();

        // Cancelled: nothing changes.
        button->click();
        QCOMPARE(starts, QStringList{before});
        QCOMPARE(currentDuringChoice, QDir(before).canonicalPath());
        QCOMPARE(panel.config().customFolder, before);
        QCOMPARE(QDir::currentPath(), cwd);

        answer = chosen;
        button->click();
        QCOMPARE(panel.config().customFolder, chosen);
        QCOMPARE(panel.config().type, SaveLocationConfig::CustomFolder);
        QCOMPARE(LvTest::child<CoElidedLabel>(&panel, "folderLabel")->text(), QDir::toNativeSeparators(chosen));
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(changed.count(), 0);
    }
};

LV_TEST_CLASS(TstSaveLocation)
#include "tst_savelocation.moc"
