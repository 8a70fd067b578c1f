// Batch recipes kept in files: what a stored map of any version becomes when it is
// read (defaults, bounds, old versions, parameters of outside origin), the recipe
// panel showing it, files saved and loaded through the bar's menu, and the tab's
// automatic recipe file.
#include "BatchEditorFixture.h"

#include "BatchBottomFrame.h"
#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchRecipeFile.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "FilterBatchParameter.h"
#include "KilledSave.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "TestModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdio>
#include <sys/stat.h>

using namespace BatchEditorFixture;

namespace {

// The value at a path of keys ("resize/width") in nested maps.
QVariant recipeValueAt(const QVariantMap &map, const QString &path)
{
    QVariant value = map;
    for (const QString &key : path.split(QLatin1Char('/')))
        value = value.toMap().value(key);
    return value;
}

QVariantMap one(const QString &key, const QVariant &value)
{
    return QVariantMap{{key, value}};
}

QVariantMap filmEntry(const QString &mode)
{
    return QVariantMap{{"action", "Film"},
                       {"actionName", mode},
                       {"parameters", QVariantMap{{"mode", mode}}},
                       {"enabled", true}};
}

CoSliderBox *colorSlider(const BatchControlFrame *panel, const QString &name)
{
    return qobject_cast<CoSliderBox *>(recipeControl(panel, "Color", name));
}

// The tab opened as at the program's start, a photo of folder loaded, and the resize
// axis of the radio button named chosen as the user does; false when the recipe does
// not then count as changed.
bool chooseAxis(BatchWidget &tab, const QString &folder, const QString &photo, const char *radio)
{
    tab.created();
    if (!QTest::qWaitFor([&] { return tab.findChildren<ProjectReader *>().isEmpty(); }, 10000))
        return false;
    tab.show();
    if (!loadAndWait(&tab, {writePhoto(folder, photo, QSize(80, 60))}))
        return false;
    tab.controlFrame()->resizeGroup()->titleButton()->click();
    auto *button = tab.controlFrame()->findChild<QRadioButton *>(QLatin1String(radio));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    return LvTest::waitFor([&] { return tab.controlFrame()->isModified(); }, 5000);
}

QString comboText(const BatchControlFrame *panel, const char *name)
{
    return panel->findChild<QComboBox *>(QLatin1String(name))->lineEdit()->text();
}

} // namespace

class TstBatchRecipeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    // What a stored map gives once read, key by key.
    void normalizedValues_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("expected");
        const QVariantMap empty;
        QTest::newRow("empty crop on") << empty << "crop/enabled" << QVariant(true);
        QTest::newRow("empty margin") << empty << "crop/right" << QVariant(0);
        QTest::newRow("empty axis") << empty << "resize/axis" << QVariant("original");
        QTest::newRow("empty height") << empty << "resize/height" << QVariant(800);
        QTest::newRow("empty ratio") << empty << "resize/ratio" << QVariant(100);
        QTest::newRow("empty shorter") << empty << "resize/shorter" << QVariant(640);
        QTest::newRow("empty box") << empty << "resize/size" << QVariant(QSize(1280, 800));
        QTest::newRow("empty colour on") << empty << "color/enabled" << QVariant(true);
        QTest::newRow("empty filter off") << empty << "filter/enabled" << QVariant(false);
        QTest::newRow("empty curve off") << empty << "curve/enabled" << QVariant(false);
        QTest::newRow("empty no film") << empty << "film" << QVariant(QVariantList());

        const auto resize = [](const QString &key, const QVariant &value) {
            return QVariantMap{{"version", 2}, {"resize", QVariantMap{{key, value}}}};
        };
        QTest::newRow("width 0") << resize("width", 0) << "resize/width" << QVariant(1280);
        QTest::newRow("width 40000") << resize("width", 40000) << "resize/width" << QVariant(1280);
        QTest::newRow("width kept") << resize("width", 32767) << "resize/width" << QVariant(32767);
        QTest::newRow("ratio 150") << resize("ratio", 150) << "resize/ratio" << QVariant(100);
        QTest::newRow("size text") << resize("size", "12x5") << "resize/size" << QVariant(QSize(1280, 800));
        QTest::newRow("size side 0") << resize("size", QSize(0, 300)) << "resize/size" << QVariant(QSize(1280, 300));
        QTest::newRow("axis case") << resize("axis", "Width") << "resize/axis" << QVariant("original");
        QTest::newRow("axis longer") << resize("axis", "longer") << "resize/axis" << QVariant("longer");
        QTest::newRow("bicubic") << resize("interpolation", "bicubic") << "resize/interpolation" << QVariant("");
        QTest::newRow("margin huge") << QVariantMap{{"version", 2}, {"crop", one("top", 1e12)}} << "crop/top"
                                     << QVariant(65535);

        QTest::newRow("old colours") << one("color", QStringList{"Sepia", "GrayScale"}) << "color/Color/colorFilter"
                                     << QVariant("GrayScale");
        QTest::newRow("old negative") << one("color", QStringList{"Negative"}) << "color/Color/negative"
                                      << QVariant(true);
        QTest::newRow("decolor 1") << one("filter", one("Decolor", 1)) << "color/Color/saturation" << QVariant(-7);
        QTest::newRow("decolor 255") << one("filter", one("Decolor", 255)) << "color/Color/saturation"
                                     << QVariant(-100);
        QTest::newRow("brighten 5") << one("filter", one("Brighten", 5)) << "color/Color/screen" << QVariant(100);
        QTest::newRow("brighten 2^30") << one("filter", one("Brighten", 1 << 30)) << "color/Color/screen"
                                       << QVariant(100);
        QTest::newRow("brighten 2^62") << one("filter", one("Brighten", qint64(1) << 62)) << "color/Color/screen"
                                       << QVariant(100);
        QTest::newRow("shadow 2") << one("filter", one("Shadow", 2)) << "color/Color/shadow" << QVariant(50);
        QTest::newRow("old sharpen") << one("filter", one("Sharpen", 2)) << "filter/Sharpen/amount" << QVariant(2);
        QTest::newRow("old switch") << one("filter", one("enabled", true)) << "filter/enabled" << QVariant(true);
        QTest::newRow("version 2 kept") << QVariantMap{{"version", 2}, {"filter", one("Sharpen", one("amount", 3))}}
                                        << "filter/Sharpen/amount" << QVariant(3);
    }
    void normalizedValues()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, path);
        QFETCH(QVariant, expected);
        const QVariant value = recipeValueAt(BatchRecipeFile::normalized(stored), path);
        if (expected.userType() == QMetaType::QSize)
            QCOMPARE(value.toSize(), expected.toSize());
        else
            QCOMPARE(value.toString(), expected.toString());
    }

    // Old recipes kept light leaks among the film effects; a current one is left alone.
    void filmAndLightLists()
    {
        const QVariantList oldFilm{filmEntry("Warm"), filmEntry("LightLeak"), filmEntry("Faded")};
        const QVariantMap migrated = BatchRecipeFile::normalized(one("film", oldFilm));
        QCOMPARE(migrated.value("light").toList().size(), 1);
        const QVariantList film = migrated.value("film").toList();
        QCOMPARE(film.size(), 2);
        QCOMPARE(recipeValueAt(film[1].toMap(), "parameters/mode").toString(), QString("Faded"));

        const QVariantMap current{{"version", 2}, {"film", oldFilm}, {"light", QVariantList{filmEntry("Sun")}}};
        const QVariantMap kept = BatchRecipeFile::normalized(current);
        QCOMPARE(kept.value("film").toList().size(), 3);
        QCOMPARE(kept.value("light").toList().size(), 1);
        QCOMPARE(recipeValueAt(kept.value("light").toList()[0].toMap(), "parameters/mode").toString(),
                 QString("Sun"));

        QVariantList many;
        for (int i = 0; i < 40; ++i)
            many << filmEntry("Warm");
        QCOMPARE(BatchRecipeFile::normalized(QVariantMap{{"version", 2}, {"film", many}}).value("film").toList().size(),
                 6);
    }

    // Parameters from a file never carry the internal keys or pointers that editors
    // and workers take as their own.
    void parametersLoseInternalKeys()
    {
        int target = 0;
        QVariantMap parameters{{"mode", "Warm"},
                               {"_mask", QByteArray("x")},
                               {"source", QVariant::fromValue(static_cast<void *>(&target))},
                               {"inner", QVariantMap{{"_ptr", 1}, {"amount", 4}}}};
        QVariantMap entry = filmEntry("Warm");
        entry.insert("parameters", parameters);
        const QVariantMap state{{"version", 2},
                                {"film", QVariantList{entry}},
                                {"curve", QVariantMap{{"enabled", true}, {"parameters", parameters}}}};
        const QVariantMap read = BatchRecipeFile::normalized(state);
        const QVariantMap expected{{"mode", "Warm"}, {"inner", QVariantMap{{"amount", 4}}}};
        QCOMPARE(recipeValueAt(read.value("film").toList()[0].toMap(), "parameters").toMap(), expected);
        QCOMPARE(recipeValueAt(read, "curve/parameters").toMap(), expected);
    }

    // The panel showing an empty recipe and an old one; fields the user left as
    // text that is no number, or out of range, are written within range.
    void panelRestoresAndSaves()
    {
        BatchWidget tab;
        BatchControlFrame *panel = tab.controlFrame();
        CoSliderBox *saturation = colorSlider(panel, "saturation");
        QVERIFY(saturation);
        saturation->setValue(40);
        panel->findChild<QRadioButton *>("ratioRadio")->click();
        panel->findChild<QSpinBox *>("marginLeft")->setValue(12);

        panel->restoreState(QVariantMap());
        QVERIFY(panel->findChild<CoIconButton *>("cropSwitch")->isChecked());
        QCOMPARE(panel->findChild<QSpinBox *>("marginLeft")->value(), 0);
        QVERIFY(panel->findChild<QRadioButton *>("originalRadio")->isChecked());
        QCOMPARE(comboText(panel, "widthCombo"), QString("1280"));
        QCOMPARE(comboText(panel, "heightCombo"), QString("800"));
        QCOMPARE(comboText(panel, "ratioCombo"), QString("100"));
        QCOMPARE(comboText(panel, "longerCombo"), QString("640"));
        QCOMPARE(comboText(panel, "shorterCombo"), QString("640"));
        QCOMPARE(comboText(panel, "boxWidthCombo"), QString("1280"));
        QCOMPARE(comboText(panel, "boxHeightCombo"), QString("800"));
        QCOMPARE(panel->findChild<QComboBox *>("interpolationCombo")->currentIndex(), 0);
        QVERIFY(panel->findChild<CoIconButton *>("categorySwitch0")->isChecked());
        QVERIFY(!panel->findChild<CoIconButton *>("categorySwitch1")->isChecked());
        QCOMPARE(saturation->value(), 0);
        QVERIFY(!panel->findChild<QCheckBox *>("curveCheck")->isChecked());
        QVERIFY(!panel->findChild<CoIconButton *>("curveClearButton")->isVisibleTo(panel));
        QVERIFY(!panel->findChild<CoIconButton *>("decorationClearButton")->isVisibleTo(panel));

        panel->restoreState(one("filter", one("Decolor", 255)));
        QCOMPARE(saturation->value(), -100);

        panel->findChild<QComboBox *>("widthCombo")->lineEdit()->setText("abc");
        panel->findChild<QComboBox *>("ratioCombo")->lineEdit()->setText("250");
        const QVariantMap saved = panel->saveState();
        QCOMPARE(recipeValueAt(saved, "resize/width").toInt(), 1);
        QCOMPARE(recipeValueAt(saved, "resize/ratio").toInt(), 100);
        QCOMPARE(recipeValueAt(saved, "color/Color/saturation").toInt(), -100);
    }

    // A recipe saved through the bar's menu and loaded into another tab the same way
    // comes back whole; the folder is proposed next time.
    void saveAndLoadThroughTheMenu()
    {
        const QString photo = writePhoto(mDir, "menu.png", QSize(80, 60));
        const QString file = mDir + "/mine.lvqbat";
        QVariantMap first;
        {
            BatchWidget tab;
            tab.show();
            QVERIFY(loadAndWait(&tab, {photo}));
            BatchControlFrame *panel = tab.controlFrame();
            panel->resizeGroup()->titleButton()->click();
            auto *longer = panel->findChild<QRadioButton *>("longerRadio");
            QTest::mouseClick(longer, Qt::LeftButton, {}, QPoint(4, longer->height() / 2));
            QVERIFY(longer->isChecked());
            panel->findChild<QSpinBox *>("marginTop")->setValue(7);
            colorSlider(panel, "saturation")->setValue(30);
            first = panel->saveState();
            whenModal<QFileDialog>([file](QFileDialog *dialog) {
                chooseFile(dialog, file);
                static_cast<QDialog *>(dialog)->accept();
            });
            tab.bottomFrame()->saveRecipeAction()->trigger();
            QVERIFY(QTest::qWaitFor([&] { return tab.findChildren<ProjectWriter *>().isEmpty(); }, 10000));
            QVERIFY(QFile::exists(file));
        }
        QCOMPARE(BatchBottomFrame::_settingsPath(), mDir);

        BatchWidget other;
        other.show();
        QVERIFY(loadAndWait(&other, {photo}));
        whenModal<QFileDialog>([file](QFileDialog *dialog) {
            chooseFile(dialog, file);
            static_cast<QDialog *>(dialog)->accept();
        });
        other.bottomFrame()->loadRecipeAction()->trigger();
        BatchControlFrame *panel = other.controlFrame();
        QVERIFY(LvTest::waitFor([&] { return panel->findChild<QSpinBox *>("marginTop")->value() == 7; }, 10000));
        QVERIFY(panel->findChild<QRadioButton *>("longerRadio")->isChecked());
        QCOMPARE(panel->saveState(), first);
        CoConfig::setValue("Batch/SettingsPath", QString());
    }

    // A user file that is no recipe says so with the reader's error and leaves the
    // recipe as it was.
    void userFileFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withError");
        QTest::newRow("not a container") << "junk.lvqbat" << true;
        QTest::newRow("no recipe entry") << "other.lvqbat" << false;
    }
    void userFileFailures()
    {
        QFETCH(QString, name);
        QFETCH(bool, withError);
        const QString path = mDir + "/" + name;
        if (withError) {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a zip");
        } else {
            ProjectWriter writer;
            writer.add("other.json", QVariantMap{{"a", 1}});
            QString error;
            QVERIFY(writer.saveSync(path, error));
        }
        BatchWidget tab;
        tab.controlFrame()->findChild<QSpinBox *>("marginLeft")->setValue(5);
        QString text;
        whenModal<QMessageBox>([&text](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        tab.loadBatch(path);
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }, 10000));
        const QString message = QCoreApplication::translate("BatchWidget", "msg/failedtoload");
        QVERIFY(text.startsWith(message));
        QCOMPARE(text.size() > message.size(), withError);
        QCOMPARE(tab.controlFrame()->findChild<QSpinBox *>("marginLeft")->value(), 5);
    }

    // The automatic file: nothing written at quit without a change, a changed recipe
    // written, read back by the next tab, which starts unmodified.
    void automaticRecipeFile()
    {
        const QString path = BatchWidget::automaticRecipePath();
        QFile::remove(path);
        {
            BatchWidget tab;
            tab.created();
            QVERIFY(QTest::qWaitFor([&] { return tab.findChildren<ProjectReader *>().isEmpty(); }, 10000));
            QVERIFY(!tab.controlFrame()->isModified());
            tab.saveConfig();
            QVERIFY(!QFile::exists(path));
            tab.show();
            QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "auto.png", QSize(80, 60))}));
            tab.controlFrame()->resizeGroup()->titleButton()->click();
            auto *width = tab.controlFrame()->findChild<QRadioButton *>("widthRadio");
            QTest::mouseClick(width, Qt::LeftButton, {}, QPoint(4, width->height() / 2));
            QVERIFY(LvTest::waitFor([&] { return tab.controlFrame()->isModified(); }, 5000));
            // Kept as the other settings files are, its owner's alone whatever the
            // umask.
            const mode_t mask = ::umask(0);
            tab.saveConfig();
            ::umask(mask);
            QVERIFY(QFile::exists(path));
            QCOMPARE(LvTest::fileMode(path), 0600);
        }
        BatchWidget next;
        next.created();
        BatchControlFrame *panel = next.controlFrame();
        QVERIFY(LvTest::waitFor([&] { return panel->findChild<QRadioButton *>("widthRadio")->isChecked(); }, 10000));
        QVERIFY(!panel->isModified());
        QFile::remove(path);
    }

    // The program killed a little after the user changed the recipe (no quit, no
    // clean-up): the next start finds the change. Each program is a child process of
    // this test with a home of its own that both share.
    void recipeSurvivesAKill()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_TEST_HOME", home.path());
        env.insert("LV_RECIPE_CHILD", "change");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), {"batchrecipefile", "recipeChild"});
        QByteArray output;
        QVERIFY(LvTest::waitFor([&] {
            output += program.readAll();
            return output.contains("recipe changed") || program.state() == QProcess::NotRunning;
        }, 60000));
        QVERIFY2(output.contains("recipe changed"), output.constData());
        // Past the write delay, the program is killed as a crash would end it.
        QTest::qWait(BatchWidget::kRecipeWriteDelayMs + 1500);
        QVERIFY2(program.state() == QProcess::Running, output.constData());
        program.kill();
        QVERIFY(program.waitForFinished(10000));

        env.insert("LV_RECIPE_CHILD", "check");
        QProcess again;
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QCoreApplication::applicationFilePath(), {"batchrecipefile", "recipeChild"});
        QVERIFY(again.waitForFinished(60000));
        const QByteArray checked = again.readAll();
        QVERIFY2(again.exitCode() == 0 && checked.contains("recipe restored"), checked.constData());
    }
    // Twenty times the program is killed while it writes the automatic recipe after a
    // change, with the new recipe complete beside the old but not yet on the disk nor
    // renamed: every time the old recipe reads whole, and what the kills left beside
    // it are temporaries that the next run's write sweeps once they are old.
    void recipeWritesSurviveTwentyKills()
    {
        const QString path = BatchWidget::automaticRecipePath();
        QFile::remove(path);
        const auto savedAxis = [&] {
            ProjectReader reader;
            QString error;
            QVariantMap state;
            return reader.loadSync(path, error) && BatchRecipeFile::read(reader, state)
                       ? recipeValueAt(state, "resize/axis").toString()
                       : QString();
        };
        // The user opens the tab with a photo, chooses the axis and quits.
        const auto saveWithAxis = [&](const QString &photo, const char *radio) {
            BatchWidget tab;
            QVERIFY(chooseAxis(tab, mDir, photo, radio));
            tab.saveConfig();
        };
        saveWithAxis("kept.png", "widthRadio");
        QCOMPARE(savedAxis(), QStringLiteral("width"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_TEST_HOME", QDir::homePath());
        env.insert("LV_RECIPE_KILLED", path);
        for (int i = 0; i < 20; ++i) {
            QByteArray output;
            QVERIFY2(LvTest::killChildAt("batchrecipefile", "recipeWriteChild", env, "syncing", &output),
                     output.constData());
            QCOMPARE(savedAxis(), QStringLiteral("width"));
        }
        // The recipe shares its folder with the program's other files.
        const QString name = QFileInfo(path).fileName();
        const QRegularExpression ofTheRecipe("^" + QRegularExpression::escape(name));
        const QStringList left = LvTest::filesBeside(path, 120).filter(ofTheRecipe);
        QCOMPARE(left.size(), 20);
        for (const QString &temporary : left)
            QVERIFY2(LvTest::isSweptTemporary(name, temporary), qPrintable(temporary));
        saveWithAxis("next.png", "ratioRadio");
        QCOMPARE(savedAxis(), QStringLiteral("ratio"));
        QCOMPARE(LvTest::filesBeside(path).filter(ofTheRecipe), QStringList());
        QFile::remove(path);
    }
    // Runs only inside the child processes of recipeWritesSurviveTwentyKills: changes
    // the recipe as the user does and is killed while it is written.
    void recipeWriteChild()
    {
        const QString path = qEnvironmentVariable("LV_RECIPE_KILLED");
        if (path.isEmpty())
            return;
        LvTest::stopBeforeSyncOf(path);
        BatchWidget tab;
        QTemporaryDir photos;
        QVERIFY(chooseAxis(tab, photos.path(), "killed.png", "heightRadio"));
        // Until killed, once the change is written.
        QTest::qWait(60000);
    }

    // Runs only inside the child processes of recipeSurvivesAKill: "change" changes
    // the recipe as the user does and waits to be killed, "check" opens the tab again.
    void recipeChild()
    {
        const QByteArray mode = qgetenv("LV_RECIPE_CHILD");
        if (mode.isEmpty())
            return;
        BatchWidget tab;
        tab.created();
        QVERIFY(QTest::qWaitFor([&] { return tab.findChildren<ProjectReader *>().isEmpty(); }, 10000));
        auto *width = tab.controlFrame()->findChild<QRadioButton *>("widthRadio");
        if (mode == "check") {
            QVERIFY(LvTest::waitFor([&] { return width->isChecked(); }, 10000));
            std::printf("recipe restored\n");
            std::fflush(stdout);
            return;
        }
        QVERIFY(!width->isChecked());
        tab.show();
        QTemporaryDir photos;
        QVERIFY(loadAndWait(&tab, {writePhoto(photos.path(), "killed.png", QSize(80, 60))}));
        tab.controlFrame()->resizeGroup()->titleButton()->click();
        QTest::mouseClick(width, Qt::LeftButton, {}, QPoint(4, width->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return tab.controlFrame()->isModified(); }, 5000));
        std::printf("recipe changed\n");
        std::fflush(stdout);
        // Until killed.
        QTest::qWait(60000);
    }
};

LV_TEST_CLASS(TstBatchRecipeFile)
#include "tst_batchrecipefile.moc"
