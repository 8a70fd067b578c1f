/*
 * Checks the save settings from two ends: SaveOptionConfig reading and writing a map of values in
 * CoConfig, and SaveOptionWidget loading that map and turning edits back into a config. Tests of
 * stored settings write a map under a key plus ".SaveOption", load it, and compare fields or child
 * controls found by object name. Stored settings are not removed afterwards, so tests that use a
 * key take a new one. The sandbox overrides and panel handlers outlast a single test unless reset,
 * which is why cleanup() puts them back.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoSandboxPanel.h"
#include "CoStandardPaths.h"
#include "DpiComboBox.h"
#include "JpegQualityFrame.h"
#include "KilledSave.h"
#include "SaveOptionWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalSpy>

// The output format option: what a stored setting restores to, and the panel that
// edits it, with and without access to the pictures folder.
class TstSaveOption : public QObject
{
    Q_OBJECT

    int mKeyCount = 0;

    // The counter is raised before use, so the first key is "Option1/Save", and it runs on through
    // tests and data rows because Qt Test uses one object for them. The "missing setting" row
    // depends on this: its key must not have been written by an earlier row.
    QString freshKey() { return QStringLiteral("Option%1/Save").arg(++mKeyCount); }

private Q_SLOTS:
    // The backup folder lies directly inside this one, and the sandbox tests deny and grant this
    // same path. If it can't be made, Qt Test skips the test functions.
    void initTestCase() { QVERIFY(QDir().mkpath(CoStandardPaths::pictures())); }

    // Qt Test runs this after each test function and data row, also after a failed one.
    void cleanup()
    {
        // One test installs a handler that refers to a local list; left in place, it would point
        // to a variable that has gone.
        CoSandboxPanel::setHandlersForTesting(nullptr, nullptr);
        CoSandbox::setEnabledForTesting(false);
        CoSandbox::setDeniedDirsForTesting({});
    }

    // With nothing stored, restore gives quality 95, backup on, EXIF kept, file time not kept, 72
    // dpi and an empty format. These fallbacks apply key by key: a map that holds only "dpi" would
    // still give quality 95.
    void restore_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("keepExif");
        QTest::addColumn<bool>("keepFileTime");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("format");
        QTest::newRow("missing setting") << false << QVariantMap() << 95 << true << true << false << 72 << "";
        QTest::newRow("empty map") << true << QVariantMap() << 95 << true << true << false << 72 << "";
        QTest::newRow("all stored")
            << true
            << QVariantMap{{"jpegQuality", "80"}, {"backup", "false"}, {"keepExif", "false"}, {"keepFileTime", "true"},
                           {"dpi", "300"}, {"format", "png"}}
            << 80 << false << false << true << 300 << "png";
        // Text turns into a bool by QVariant's rule: empty, "0" and "false" in either case are
        // false, any other text is true. That is why "no" and "off" in the next row switch things
        // on.
        QTest::newRow("false texts") << true << QVariantMap{{"backup", "FALSE"}, {"keepExif", "0"}, {"keepFileTime", ""}}
                                     << 95 << false << false << false << 72 << "";
        QTest::newRow("any other text is true")
            << true << QVariantMap{{"backup", "no"}, {"keepExif", "off"}, {"keepFileTime", "1"}} << 95 << true << true
            << true << 72 << "";
        // Written by another version or by hand: the quality stays within the control's range.
        QTest::newRow("quality 0") << true << QVariantMap{{"jpegQuality", "0"}} << 1 << true << true << false << 72 << "";
        // The fallback is for an absent key, not an unreadable one. "high" converts to 0 and is
        // then raised to the lower limit 1, not to 95; "many" also converts to 0, and as dpi has
        // no such limit here it stays 0, not 72.
        QTest::newRow("quality not a number")
            << true << QVariantMap{{"jpegQuality", "high"}, {"dpi", "many"}} << 1 << true << true << false << 0 << "";
        QTest::newRow("quality above 100")
            << true << QVariantMap{{"jpegQuality", "250"}} << 100 << true << true << false << 72 << "";
        QTest::newRow("negative quality")
            << true << QVariantMap{{"jpegQuality", "-7"}} << 1 << true << true << false << 72 << "";
        // The config keeps a format name it doesn't know; it is the panel that drops it once
        // something is edited.
        QTest::newRow("unknown format kept") << true << QVariantMap{{"format", "psd"}} << 95 << true << true << false
                                             << 72 << "psd";
    }

    void restore()
    {
        QFETCH(bool, stored);
        QFETCH(QVariantMap, map);
        const QString key = freshKey();
        if (stored)
            CoConfig::setValue(key + ".SaveOption", map);
        SaveOptionConfig option;
        // Set before restoring, so that the last check proves restore() switches it off rather
        // than merely leaving it as constructed.
        option.dpiEnabled = true;
        // The key has to be set before restore(), which looks the map up under this key plus the
        // suffix.
        option.setConfigKey(key);
        option.restore();
        QTEST(option.jpegQuality, "quality");
        QTEST(option.backupEnabled, "backup");
        QTEST(option.keepExif, "keepExif");
        QTEST(option.keepFileTime, "keepFileTime");
        QTEST(option.dpi, "dpi");
        QTEST(option.format, "format");
        QVERIFY(!option.dpiEnabled);
    }

    // A new object and one restored from an empty store disagree: backup is off here but on after
    // restore, and file time is kept here but not after restore. Code that skips restore()
    // therefore works with other settings than code that calls it.
    void constructorDefaultsDifferFromAFirstRestore()
    {
        const SaveOptionConfig option;
        QCOMPARE(option.jpegQuality, 95);
        QVERIFY(!option.backupEnabled);
        QVERIFY(option.keepFileTime);
        // The other tests write this suffix out when they fill the store, so a changed suffix
        // would make them store where restore() doesn't look.
        QCOMPARE(option.keySuffix(), QString(".SaveOption"));
    }

    void saveAndRestoreKeepEveryStoredField()
    {
        SaveOptionConfig option;
        option.setConfigKey(freshKey());
        // The stored values differ from what restore() falls back to, for instance 42 against 95
        // and 350 against 72, so a field that save() leaves out shows up as a wrong value below.
        option.jpegQuality = 42;
        option.backupEnabled = false;
        option.keepExif = false;
        option.keepFileTime = true;
        option.dpiEnabled = true;
        option.dpi = 350;
        option.format = "tiff";
        option.save();
        // QMap returns its keys sorted, hence the alphabetical list. It has no entry for
        // dpiEnabled, so that switch lasts only as long as the object and reads false in the
        // restored copy.
        QCOMPARE(CoConfig::mapValue(option.configKey() + ".SaveOption").keys(),
                 QStringList({"backup", "dpi", "format", "jpegQuality", "keepExif", "keepFileTime"}));
        SaveOptionConfig back;
        back.setConfigKey(option.configKey());
        back.restore();
        QCOMPARE(back.jpegQuality, 42);
        QVERIFY(!back.backupEnabled);
        QVERIFY(!back.keepExif);
        QVERIFY(back.keepFileTime);
        QVERIFY(!back.dpiEnabled);
        QCOMPARE(back.dpi, 350);
        QCOMPARE(back.format, QString("tiff"));
    }

    void backupFolderNames()
    {
        // Month and day are padded to two digits, 3 to "03" and 5 to "05", so folders sorted by
        // name are also in date order.
        QCOMPARE(SaveOptionConfig::backupFolderName(QDate(2024, 3, 5)), QString("backup-2024-03-05"));
        QCOMPARE(SaveOptionConfig::backupPath(), CoStandardPaths::pictures() + "/Lumivandra X");
        QVERIFY(SaveOptionConfig::backupPathDisplayName().endsWith("/Lumivandra X"));
        // Some text must stand before the last folder name; what it says is left open.
        QVERIFY(SaveOptionConfig::backupPathDisplayName().size() > QString("/Lumivandra X").size());
    }

    // Fresh names beside the target, of the kind the next save of the target sweeps
    // once a killed write left them; asking makes no file.
    void tempNamesAreFreshAndBesideTheTarget()
    {
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder);
        QVERIFY(LvTest::writeFile(folder + "/result.jpg", "photo"));
        const QString a = SaveOptionConfig::makeTempFilename(folder + "/result.jpg");
        // No file is made under the first name, so the second can't differ just because the first
        // was found on disk.
        const QString b = SaveOptionConfig::makeTempFilename(folder + "/result.jpg");
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        QCOMPARE(QFileInfo(a).absolutePath(), folder);
        QVERIFY2(LvTest::isSweptTemporary("result.jpg", QFileInfo(a).fileName()), qPrintable(a));
        // Hidden and system entries are listed too, as a temporary file with a leading dot would
        // otherwise go unseen.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"result.jpg"});
        // With no folder to write in, the result is empty, so a caller has to check for that
        // before opening the file.
        QVERIFY(SaveOptionConfig::makeTempFilename(folder + "/missing/result.jpg").isEmpty());
    }

    void panelShowsARestoredOption()
    {
        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveOption",
                           QVariantMap{{"jpegQuality", "0"}, {"backup", "true"}, {"keepExif", "false"},
                                       {"keepFileTime", "true"}, {"dpi", "250"}, {"format", "gif"}});
        SaveOptionWidget panel;
        panel.initConfig(key);
        // The stored "0" is raised to 1 on restore, and the control and the config agree on it.
        QCOMPARE(LvTest::child<JpegQualityFrame>(&panel, "qualityFrame")->value(), 1);
        QCOMPARE(panel.config().jpegQuality, 1);
        QVERIFY(LvTest::child<QCheckBox>(&panel, "backupCheck")->isChecked());
        QVERIFY(!LvTest::child<QCheckBox>(&panel, "keepExifCheck")->isChecked());
        QVERIFY(LvTest::child<QCheckBox>(&panel, "keepFileTimeCheck")->isChecked());
        QVERIFY(!LvTest::child<QCheckBox>(&panel, "dpiCheck")->isChecked());
        auto *dpi = LvTest::child<DpiComboBox>(&panel, "dpiCombo");
        // The combo box doesn't take every number: the stored 250 reads back as 240.
        QCOMPARE(dpi->dpi(), 240);
        // The panel isn't shown in these tests, so isVisible() would be false for every child;
        // isHidden() tells whether the child itself was hidden.
        QVERIFY(dpi->isHidden());
        QCOMPARE(LvTest::child<QComboBox>(&panel, "formatCombo")->currentData().toString(), QString("gif"));
        // The owner shows the format row where the format is chosen here.
        QVERIFY(LvTest::child<QWidget>(&panel, "formatRow")->isHidden());
        panel.setFormatEnabled(true);
        QVERIFY(!LvTest::child<QWidget>(&panel, "formatRow")->isHidden());
    }

    void formatEntries()
    {
        SaveOptionWidget panel;
        auto *combo = LvTest::child<QComboBox>(&panel, "formatCombo");
        QStringList values;
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) {
            values << combo->itemData(i).toString();
            texts << combo->itemText(i);
        }
        // The item data is what gets stored as the format, and the empty first one stands for the
        // original format. The order matters as well: another test picks "png" by index 2.
        QCOMPARE(values, QStringList({"", "jpeg", "png", "gif", "bmp", "tiff"}));
        // The first entry's text is skipped, so its wording may change freely.
        QCOMPARE(texts.mid(1), QStringList({"JPEG", "PNG", "GIF", "BMP", "TIFF"}));
    }

    void aStoredFormatNotOfferedShowsTheOriginalFormat()
    {
        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveOption", QVariantMap{{"format", "psd"}});
        SaveOptionWidget panel;
        panel.initConfig(key);
        // Created after initConfig(), so signals sent while loading are not counted.
        QSignalSpy changed(&panel, &SaveOptionWidget::configChanged);
        QCOMPARE(LvTest::child<QComboBox>(&panel, "formatCombo")->currentIndex(), 0);
        // An edit to an unrelated control is enough: the panel then takes the format from its
        // combo box too, which stands at the first entry, and "psd" becomes empty.
        LvTest::child<QCheckBox>(&panel, "keepExifCheck")->click();
        QCOMPARE(changed.count(), 1);
        SaveOptionConfig edited = panel.config();
        QCOMPARE(edited.format, QString());
        // Saving the edited option replaces the stored "psd"; merely opening the panel does not
        // write.
        edited.save();
        QCOMPARE(CoConfig::mapValue(key + ".SaveOption").value("format").toString(), QString());
    }

    void editsReachTheOption()
    {
        SaveOptionWidget panel;
        panel.initConfig(freshKey());
        QSignalSpy changed(&panel, &SaveOptionWidget::configChanged);
        LvTest::child<QComboBox>(&panel, "formatCombo")->setCurrentIndex(2);
        LvTest::child<JpegQualityFrame>(&panel, "qualityFrame")->setValue(70);
        // A new key restores this as off, so one click turns it on.
        LvTest::child<QCheckBox>(&panel, "keepFileTimeCheck")->click();
        auto *dpiCheck = LvTest::child<QCheckBox>(&panel, "dpiCheck");
        dpiCheck->click();
        auto *dpi = LvTest::child<DpiComboBox>(&panel, "dpiCombo");
        QVERIFY(!dpi->isHidden());
        QVERIFY(dpi->isEnabled());
        dpi->setDpi(600);
        // One signal for each edit: format, quality, file time, dpi switch and dpi value.
        QCOMPARE(changed.count(), 5);
        const SaveOptionConfig option = panel.config();
        QCOMPARE(option.format, QString("png"));
        QCOMPARE(option.jpegQuality, 70);
        QVERIFY(option.keepFileTime);
        QVERIFY(option.dpiEnabled);
        QCOMPARE(option.dpi, 600);

        // setDpi shows a value; the option takes it with the next change.
        panel.setDpi(96);
        QCOMPARE(dpi->dpi(), 96);
        QCOMPARE(panel.config().dpi, 600);
        QCOMPARE(changed.count(), 5);
        // Any edit reads the controls again, so switching dpi off is also what carries 96 into the
        // option, although the combo box is hidden by then.
        dpiCheck->click();
        QVERIFY(dpi->isHidden());
        QCOMPARE(panel.config().dpi, 96);
        QVERIFY(!panel.config().dpiEnabled);
    }

    void backupIsOffWithoutAccessToThePictures()
    {
        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({CoStandardPaths::pictures()});
        // The first handler stands for the folder request, and its empty answer is a refusal.
        CoSandboxPanel::setHandlersForTesting([](const QString &, const QString &, const QString &) { return QString(); },
                                              [](const QString &, const QString &) { return false; });
        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveOption", QVariantMap{{"backup", "true"}});
        SaveOptionWidget panel;
        panel.initConfig(key);
        auto *backup = LvTest::child<QCheckBox>(&panel, "backupCheck");
        // The stored "true" is overruled while loading, in the check box and in the config alike.
        QVERIFY(!backup->isChecked());
        QVERIFY(!panel.config().backupEnabled);
        // Checking it asks for access; refused, it stays off.
        backup->click();
        QVERIFY(!backup->isChecked());
        // Another edit makes the panel read its controls again; that must not bring the stored
        // "true" back.
        LvTest::child<QCheckBox>(&panel, "keepExifCheck")->click();
        QVERIFY(!panel.config().backupEnabled);
    }

    void checkingBackupAsksForAccessAndMakesTheFolder()
    {
        // A folder left from an earlier run would make the checks on its creation meaningless.
        QDir(SaveOptionConfig::backupPath()).removeRecursively();
        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({CoStandardPaths::pictures()});
        QStringList asked;
        CoSandboxPanel::setHandlersForTesting(
            [&asked](const QString &, const QString &, const QString &initialDir) {
                // Records the folder access is asked for, then grants it by returning the denied
                // folder.
                asked << initialDir;
                return CoStandardPaths::pictures();
            },
            [](const QString &, const QString &) { return false; });
        const QString key = freshKey();
        // Stored as off because a missing setting restores as on; the click below would then not
        // be the one that switches backup on.
        CoConfig::setValue(key + ".SaveOption", QVariantMap{{"backup", "false"}});
        SaveOptionWidget panel;
        panel.initConfig(key);
        // The folder did not exist when the panel was built.
        QVERIFY(!LvTest::child<CoIconButton>(&panel, "backupFolderButton")->isEnabled());
        auto *backup = LvTest::child<QCheckBox>(&panel, "backupCheck");
        backup->click();
        // Access is asked for once, and for the pictures folder rather than the backup folder
        // inside it, which doesn't exist yet.
        QCOMPARE(asked, QStringList({CoStandardPaths::pictures()}));
        QVERIFY(backup->isChecked());
        QVERIFY(panel.config().backupEnabled);
        QVERIFY(QFileInfo(SaveOptionConfig::backupPath()).isDir());
        // A second panel is built once the folder exists, and its button starts out enabled.
        SaveOptionWidget later;
        QVERIFY(LvTest::child<CoIconButton>(&later, "backupFolderButton")->isEnabled());
    }

    void ownerSwitches()
    {
        SaveOptionWidget panel;
        panel.setBackupEnabled(false);
        QVERIFY(LvTest::child<QWidget>(&panel, "backupRow")->isHidden());
        // The two switches differ: backup hides its whole row, while quality stays in view but
        // disabled.
        panel.setQualityEnabled(false);
        QVERIFY(!LvTest::child<JpegQualityFrame>(&panel, "qualityFrame")->isEnabled());
        auto *group = LvTest::child<QGroupBox>(&panel, "groupBox");
        panel.setTitle(QString());
        // An empty title makes the group box flat, and a later title must bring the frame back.
        QVERIFY(group->isFlat());
        panel.setTitle("Output");
        QVERIFY(!group->isFlat());
        QCOMPARE(group->title(), QString("Output"));
    }
};

LV_TEST_CLASS(TstSaveOption)
#include "tst_saveoption.moc"
