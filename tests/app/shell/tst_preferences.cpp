// The preferences: what they show of the stored settings, what each control
// stores, the maintenance jobs on their threads, and the theme and language
// dialogs that rebuild the window.
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoConfigStore.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoStringUtil.h"
#include "CoWaitingWidget.h"
#include "IMGImage.h"
#include "LangDialog.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "PreferencesDialog.h"
#include "PreferencesMaintenance.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ThemeDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>

namespace {

// The explorer's stores as the jobs see them: every call is logged, in order, with
// what the dialog sends; the size can be held back until the test lets it go.
class MaintenanceDouble : public PreferencesMaintenance
{
public:
    // Registering in the constructor means a dialog built while the double lives finds it as the
    // explorer's stores. Tests declare the double before the dialog, so it is destroyed after it
    // and no dialog outlives the stores it calls.
    MaintenanceDouble() { PreferencesMaintenance::setInstance(this); }
    // Clears the registration whoever holds it, so a later test that makes no double sees a
    // program without the explorer's stores, which freshStore() relies on.
    ~MaintenanceDouble() override { PreferencesMaintenance::setInstance(nullptr); }

    // The call is logged before the wait at the gate. A test that sees "size" in the log therefore
    // knows the job has entered this method and, with holdSize set, stays in it until the gate is
    // released.
    qint64 thumbnailDirectorySize() override
    {
        log("size");
        if (holdSize)
            gate.acquire();
        // A fixed size, which the tests expect back unchanged from cacheSize().
        return 12345678;
    }
    void pauseExpunger() override { log("pauseExpunger"); }
    void resumeExpunger() override { log("resumeExpunger"); }
    void resetThumbnailTables() override { log("resetTables"); }
    void deleteThumbnailTables() override { log("deleteTables"); }
    void deleteThumbnailImages() override { log("deleteImages"); }
    void resetFavourites() override { log("resetFavourites"); }

    // Called from the jobs' threads as well as from the test's own, so the list is touched only
    // under the mutex.
    void log(const QString &call)
    {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    // Gives a copy made under the lock and does not empty the log: a second call returns the
    // earlier entries again, followed by the new ones.
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }

    // Read by the job without the lock, so it has to be set before the click that starts the job.
    bool holdSize = false;
    // Starts with no permit, so the first acquire() blocks; one release() lets one held call go
    // on.
    QSemaphore gate;

private:
    QMutex mutex;
    QStringList calls;
};

// Logs the dialog's signals into the same list as the store calls, so one comparison checks the
// order of both. The connections have no context object and run directly in the emitting thread,
// at the moment of the signal. They hold references, so dialog and stores must both live as long
// as signals can come.
void logSignals(PreferencesDialog &dialog, MaintenanceDouble &stores)
{
    QObject::connect(&dialog, &PreferencesDialog::pauseThumbnailRequested, [&] { stores.log("pauseThumbnail"); });
    QObject::connect(&dialog, &PreferencesDialog::resumeThumbnailRequested, [&] { stores.log("resumeThumbnail"); });
    // An entry reads "restart:0:closed" for process false with the dialog already hidden.
    // Visibility is taken while the signal is being emitted, which shows whether the dialog closed
    // before it asked for the restart.
    QObject::connect(&dialog, &PreferencesDialog::restartRequested, [&](bool process) {
        stores.log(QStringLiteral("restart:%1:%2").arg(process).arg(dialog.isVisible() ? "open" : "closed"));
    });
}

// Arms the answer to the next message box, so it goes before the click that raises the question.
// The box must have that button, as QMessageBox::button() gives null for one it lacks.
void answer(QMessageBox::StandardButton button)
{
    whenModal<QMessageBox>([button](QMessageBox *box) { box->button(button)->click(); });
}

QString cacheText(PreferencesDialog &dialog)
{
    return LvTest::child<CoIconButton>(&dialog, "cacheSizeLink")->text();
}

// Qt Test runs the slots in the order they are declared, with init() before each test row. That
// order matters for the last test, which empties the settings.
class TstPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    // Puts back what the tests here change in the settings they share: the window and image
    // categories go, so their defaults apply again. The theme is reset twice, as the stored value
    // and as the loaded one, since tests compare the two.
    void init()
    {
        CoConfigStore::instance()->flush();
        CoConfig::deleteCategory(QStringLiteral("MainWindow"));
        CoConfig::deleteCategory(QStringLiteral("Image"));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("basic"));
        CoResource::loadTheme(QStringLiteral("basic"));
    }

    void freshStore()
    {
        // The window reads the matte colour the dialog shows.
        MainWindow window(false);
        // The window is the dialog's parent and both are on the stack. Declared second, the dialog
        // is destroyed first and leaves its parent, so the window does not try to delete it.
        PreferencesDialog dialog(&window);
        QVERIFY(LvTest::child<QRadioButton>(&dialog, "lastTabRadio")->isChecked());
        QVERIFY(!LvTest::child<QRadioButton>(&dialog, "startScreenRadio")->isChecked());
        QVERIFY(LvTest::child<QRadioButton>(&dialog, "loupeRadio")->isChecked());
        QCOMPARE(LvTest::child<CoColorButton>(&dialog, "matteColorButton")->color(), QColor(Qt::white));
        QCOMPARE(LvTest::child<CoIconButton>(&dialog, "themeButton")->text(), QStringLiteral("Basic"));
        QCOMPARE(LvTest::child<CoIconButton>(&dialog, "languageButton")->text(), QStringLiteral("Automatic - English"));
        // A size of -1 means not measured yet; the link shows it as "?".
        QCOMPARE(dialog.cacheSize(), qint64(-1));
        // Building the dialog stores nothing.
        QVERIFY(!CoConfig::value(QStringLiteral("Image/BackgroundForNTF")).isValid());
        QVERIFY(!CoConfig::value(QStringLiteral("MainWindow/RememberLastTab")).isValid());
        // Without the explorer's stores there is no cache to show or purge.
        QVERIFY(!dialog.findChild<CoIconButton *>(QStringLiteral("purgeButton")));
        QVERIFY(!dialog.findChild<CoIconButton *>(QStringLiteral("cacheSizeLink")));
    }

    void storedChoicesAreShown_data()
    {
        // A QVariant column, so that a row can store a real bool or the text of one. The rows with
        // "true" and "false" as text must select the same radios as the bools do.
        QTest::addColumn<QVariant>("remember");
        QTest::addColumn<QString>("openTab");
        QTest::addColumn<QString>("startupRadio");
        QTest::addColumn<QString>("openRadio");
        QTest::newRow("start screen, editor") << QVariant(false) << "editor" << "startScreenRadio" << "editorRadio";
        QTest::newRow("last tab, full screen") << QVariant(true) << "viewer.full" << "lastTabRadio"
                                               << "fullScreenRadio";
        // A value that is none of the three the radios store falls back to the loupe, as an empty
        // one does in the next row.
        QTest::newRow("unknown open-with value") << QVariant("true") << "viewer.grid" << "lastTabRadio" << "loupeRadio";
        QTest::newRow("empty open-with value") << QVariant("false") << "" << "startScreenRadio" << "loupeRadio";
    }
    void storedChoicesAreShown()
    {
        QFETCH(QVariant, remember);
        QFETCH(QString, openTab);
        QFETCH(QString, startupRadio);
        QFETCH(QString, openRadio);
        CoConfig::setValue(QStringLiteral("MainWindow/RememberLastTab"), remember);
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), openTab);
        // Read back as the store gives it after a start.
        CoConfigStore::instance()->flush();
        // The dialog is never shown here, so its constructor alone has to set the radios from the
        // settings.
        PreferencesDialog dialog;
        QVERIFY(dialog.findChild<QRadioButton *>(startupRadio)->isChecked());
        QVERIFY(dialog.findChild<QRadioButton *>(openRadio)->isChecked());
    }

    void everyClickStoresAKnownValue()
    {
        // Starting from a value without a radio of its own leaves the loupe checked. The clicks
        // therefore begin with another radio, and the loupe comes third, when clicking it really
        // changes the choice.
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.grid"));
        PreferencesDialog dialog;
        const QList<QPair<const char *, QString>> clicks{{"editorRadio", "editor"},
                                                         {"fullScreenRadio", "viewer.full"},
                                                         {"loupeRadio", "viewer.loupe"},
                                                         {"editorRadio", "editor"}};
        for (const auto &click : clicks) {
            LvTest::child<QRadioButton>(&dialog, click.first)->click();
            QCOMPARE(CoConfig::stringValue(QStringLiteral("MainWindow/FileOpenTab"), QString()), click.second);
        }
        // The last tab is the default once init() has dropped the category, so the start screen is
        // clicked first and both clicks change the choice.
        LvTest::child<QRadioButton>(&dialog, "startScreenRadio")->click();
        QCOMPARE(CoConfig::value(QStringLiteral("MainWindow/RememberLastTab")).toBool(), false);
        LvTest::child<QRadioButton>(&dialog, "lastTabRadio")->click();
        QCOMPARE(CoConfig::value(QStringLiteral("MainWindow/RememberLastTab")).toBool(), true);
    }

    void matteColourIsStoredAndApplied()
    {
        // The colour is static in IMG::Image and outlives a test, and init() does not reset it.
        // White first makes the change below visible.
        IMG::Image::setBackgroundColorForNTF(QColor(Qt::white));
        PreferencesDialog dialog;
        auto *button = LvTest::child<CoColorButton>(&dialog, "matteColorButton");
        // Calls the button's slot directly with the new colour, so no colour dialog has to be
        // worked.
        button->onColorChanged(QColor(0x12, 0x34, 0xF6));
        QCOMPARE(IMG::Image::backgroundColorForNTF(), QColor(0x12, 0x34, 0xF6));
        // Stored as opaque alpha followed by red, green and blue: 0x12, 0x34 and 0xF6 give
        // 0xFF1234F6. That is above the largest signed 32-bit number, hence the unsigned read.
        QCOMPARE(CoConfig::uintValue(QStringLiteral("Image/BackgroundForNTF"), 0), 0xFF1234F6u);
        // As the next start reads it.
        CoConfigStore::instance()->flush();
        MainWindow window(false);
        QCOMPARE(IMG::Image::backgroundColorForNTF(), QColor(0x12, 0x34, 0xF6));
        // The temporary dialog lives until the end of the full expression, so the button found in
        // it is still there when its colour is compared.
        QCOMPARE(PreferencesDialog(&window).findChild<CoColorButton *>("matteColorButton")->color(),
                 QColor(0x12, 0x34, 0xF6));
    }

    void cacheSizeThenPurge()
    {
        MaintenanceDouble stores;
        PreferencesDialog dialog;
        logSignals(dialog, stores);
        dialog.show();
        QCOMPARE(cacheText(dialog), QStringLiteral("Cache size: ?"));

        LvTest::child<CoIconButton>(&dialog, "cacheSizeLink")->click();
        // The click only starts the job: the waiting widget must be active as soon as click()
        // returns, and the size is read only after it has gone inactive.
        QVERIFY(dialog.waitingWidget()->isActive());
        QVERIFY(LvTest::waitFor([&] { return !dialog.waitingWidget()->isActive(); }));
        QCOMPARE(dialog.cacheSize(), qint64(12345678));
        QCOMPARE(cacheText(dialog), QStringLiteral("Cache size: ") + CoStringUtil::sizeToString(12345678));
        QCOMPARE(stores.taken(), QStringList({"size"}));

        // No purge without a yes.
        answer(QMessageBox::No);
        LvTest::child<CoIconButton>(&dialog, "purgeButton")->click();
        QVERIFY(!dialog.waitingWidget()->isActive());
        // The log still holds just the first job's entry, so a No does not even send the pause
        // signal.
        QCOMPARE(stores.taken(), QStringList({"size"}));

        answer(QMessageBox::Yes);
        LvTest::child<CoIconButton>(&dialog, "purgeButton")->click();
        QVERIFY(dialog.waitingWidget()->isActive());
        QVERIFY(LvTest::waitFor([&] { return !dialog.waitingWidget()->isActive(); }));
        // The leading "size" is left from the first job. Both pauses come before the first
        // deletion, and the resumes follow in reverse order. The tables are reset here, not
        // deleted as they are when all settings are reset.
        QCOMPARE(stores.taken(), QStringList({"size", "pauseThumbnail", "pauseExpunger", "resetTables", "deleteImages",
                                              "resumeExpunger", "resumeThumbnail"}));
        // The purge makes the measured size stale, so it goes back to unknown rather than to 0.
        QCOMPARE(dialog.cacheSize(), qint64(-1));
        QCOMPARE(cacheText(dialog), QStringLiteral("Cache size: ?"));
        QVERIFY(dialog.isVisible());
    }

    void aRunningJobKeepsTheDialogOpen()
    {
        MaintenanceDouble stores;
        stores.holdSize = true;
        PreferencesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        LvTest::child<CoIconButton>(&dialog, "cacheSizeLink")->click();
        // From here the job is known to be inside the size call and held at the gate, so the
        // attempts to close below surely meet a running job.
        QVERIFY(LvTest::waitFor([&] { return stores.taken().contains("size"); }));

        // Three ways to close are tried: the Escape key, reject() and close(). The last returns
        // false when the dialog refuses.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.reject();
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.waitingWidget()->isActive());

        stores.gate.release();
        QVERIFY(LvTest::waitFor([&] { return !dialog.waitingWidget()->isActive(); }));
        QCOMPARE(dialog.cacheSize(), qint64(12345678));
        // The same key closes the dialog now, which shows that the running job was what held it
        // open before.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void themeAndLanguageDialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accept");
        QTest::newRow("theme chosen") << "themeButton" << true;
        QTest::newRow("theme cancelled") << "themeButton" << false;
        QTest::newRow("language chosen") << "languageButton" << true;
        QTest::newRow("language cancelled") << "languageButton" << false;
    }
    void themeAndLanguageDialogs()
    {
        QFETCH(QString, button);
        QFETCH(bool, accept);
        // init() does not drop the System category, so the format is emptied here. Any text found
        // in it afterwards was stored by the language dialog.
        CoConfig::setValue(QStringLiteral("System/DateTimeFormat"), QString());
        MaintenanceDouble stores;
        PreferencesDialog dialog;
        logSignals(dialog, stores);
        dialog.show();

        QString stored;
        if (button == QLatin1String("themeButton")) {
            // Armed before the click further down, since the dialog opened by that click has to be
            // answered before click() returns.
            whenModal<ThemeDialog>([accept](ThemeDialog *theme) {
                // The second button has to be the darkgray theme, the value looked for in the
                // settings below.
                if (accept)
                    theme->buttonGroup()->buttons().at(1)->click();
                else
                    theme->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            });
        } else {
            whenModal<LangDialog>([accept](LangDialog *language) {
                // The format is changed in the cancelled row too, so that row shows that choosing
                // an entry stores nothing until OK is clicked.
                language->formatBox()->setCurrentIndex(2);
                if (accept)
                    language->okButton()->click();
                else
                    language->reject();
            });
        }
        dialog.findChild<CoIconButton *>(button)->click();

        if (accept) {
            // The 0 is process false: a new theme or language does not ask for a restart of the
            // process, as the reset does with 1.
            QCOMPARE(stores.taken(), QStringList({"restart:0:closed"}));
            QVERIFY(!dialog.isVisible());
        } else {
            QVERIFY(stores.taken().isEmpty());
            QVERIFY(dialog.isVisible());
        }
        const bool changed = button == QLatin1String("themeButton")
                                 ? CoConfig::stringValue("System/Theme", QString()) == QLatin1String("darkgray")
                                 : !CoConfig::stringValue("System/DateTimeFormat", QString()).isEmpty();
        QCOMPARE(changed, accept);
        CoResource::setTheme(QStringLiteral("basic"));
    }

    // Through the window: the preferences button opens the dialog, the jobs pause
    // and resume the tabs' thumbnail work, and a new theme rebuilds the window
    // unless a tab refuses.
    void windowRebuildsUnlessATabRefuses_data()
    {
        QTest::addColumn<bool>("allowQuit");
        QTest::newRow("tabs agree") << true;
        QTest::newRow("a tab refuses") << false;
    }
    void windowRebuildsUnlessATabRefuses()
    {
        QFETCH(bool, allowQuit);
        MaintenanceDouble stores;
        // Declared before the application object, so the tabs are there when onInit() runs and are
        // still there while the application is being destroyed.
        TestTabs tabs({"viewer"});
        MainApplicationPrivate app;
        app.onInit();
        // A QPointer turns null when the window is deleted, which is how the rebuild is recognised
        // below.
        QPointer<MainWindow> window = app.mainWindow();
        window->showTab(QStringLiteral("viewer"));
        TestTab *viewer = tabs.last("viewer");
        viewer->allowQuit = allowQuit;
        // Drops what the start logged, so the list begins with the purge's entries and the
        // positions used below hold.
        viewer->calls.clear();

        answer(QMessageBox::Yes);
        QStringList afterPurge;
        QString chosen;
        // The handlers are nested as the dialogs are: this one runs while the preferences are open
        // and arms the theme dialog's before clicking its button.
        whenModal<PreferencesDialog>([&](PreferencesDialog *dialog) {
            dialog->findChild<CoIconButton *>("purgeButton")->click();
            QVERIFY(LvTest::waitFor([&] { return !dialog->waitingWidget()->isActive(); }));
            // Copied before the theme is changed, because that step may add confirmQuit to the
            // same list.
            afterPurge = viewer->calls;
            // The other theme than the one the window was built with.
            whenModal<ThemeDialog>([&chosen](ThemeDialog *theme) {
                // chosen comes in as the theme the window was built with and goes out as the one
                // clicked. Going on after the click would compare the other buttons with the new
                // value and click again, so the handler returns at once.
                for (QAbstractButton *button : theme->buttonGroup()->buttons()) {
                    if (button->property("_theme").toString() != chosen) {
                        chosen = button->property("_theme").toString();
                        button->click();
                        return;
                    }
                }
            });
            dialog->findChild<CoIconButton *>("themeButton")->click();
        });
        const QString built = CoResource::theme();
        // The theme handler holds chosen by reference, so setting it here, after arming but before
        // the click that opens the preferences, is in time.
        chosen = built;
        window->preferencesButton()->click();
        // Objects given to deleteLater() would otherwise wait for an event loop; this deletes them
        // now, so the QPointer can be checked right away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(afterPurge, QStringList({"pauseThumbnail", "resumeThumbnail"}));
        QVERIFY(chosen != built);
        if (allowQuit) {
            QVERIFY(window.isNull());
            QVERIFY(app.mainWindow());
            QVERIFY(app.mainWindow()->isVisible());
            QCOMPARE(CoResource::theme(), chosen);
            QCOMPARE(CoConfig::stringValue("System/Theme", QString()), chosen);
        } else {
            // Cancelled at the question: the window stays as it is, and so does the
            // stored theme, for this run and the next start.
            QVERIFY(window);
            QCOMPARE(app.mainWindow(), window.data());
            QVERIFY(window->isVisible());
            // The list is pauseThumbnail, resumeThumbnail, confirmQuit; skipping the two entries
            // of the purge leaves the one question to the tab.
            QCOMPARE(viewer->calls.mid(2), QStringList({"confirmQuit"}));
            QCOMPARE(CoResource::theme(), built);
            QCOMPARE(CoConfig::stringValue("System/Theme", QString()), built);
        }
        CoResource::setTheme(QStringLiteral("basic"));
    }

    void helpMenuOpensThePreferences()
    {
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        QAction *action = LvTest::child<QAction>(&window, "preferencesAction");
        QVERIFY(window.helpMenu()->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Preferences…"));
        QVERIFY(window.preferencesButton());
        QCOMPARE(window.preferencesButton()->toolTip(), QStringLiteral("Preferences"));
        bool opened = false;
        whenModal<PreferencesDialog>([&](PreferencesDialog *dialog) {
            opened = dialog->parent() == &window;
            dialog->close();
        });
        action->trigger();
        QVERIFY(opened);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog is made for each opening and deleted after closing. Its deletion is deferred,
        // so the posted events are sent before looking for it.
        QVERIFY(!window.findChild<PreferencesDialog *>());
    }

    // The questions before the purge and the reset, which cannot be undone, from
    // the window's preferences button: No is the default, and no letter typed on its
    // own answers. Letters, Return, Space on the button in focus and Escape keep
    // everything; Yes comes from Alt with its letter.
    void lastingStepsTakeNoBareLetter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // after the letters; 0: none, the box closed later
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("done");
        QTest::newRow("purge, letters alone") << "purgeButton" << "yYnN" << 0 << 0 << false;
        QTest::newRow("purge, letters, Return") << "purgeButton" << "yYnN" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("purge, letters, Escape") << "purgeButton" << "yes" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("purge, Space") << "purgeButton" << "" << int(Qt::Key_Space) << 0 << false;
        QTest::newRow("purge, Alt+Y") << "purgeButton" << "y" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
        // Both reset rows end in a No, so the settings table is still there for the tests that
        // follow.
        QTest::newRow("reset, letters, Return") << "resetButton" << "yYnN" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("reset, Space") << "resetButton" << "Y" << int(Qt::Key_Space) << 0 << false;
    }
    void lastingStepsTakeNoBareLetter()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(bool, done);
        MaintenanceDouble stores;
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString asked;
        bool stayedOpen = false;
        QStringList taken;
        whenModal<PreferencesDialog>([&](PreferencesDialog *dialog) {
            logSignals(*dialog, stores);
            // Typed keys need the box to be the active window, so this waits for that and not just
            // for a modal box. It is armed inside the preferences' handler because the question
            // comes up over that dialog.
            whenModalActive<QMessageBox>([&](QMessageBox *box) {
                asked = box->text();
                stayedOpen = typeAtQuestion(box, typed, key, Qt::KeyboardModifiers(modifier));
            }, 2000);
            dialog->findChild<CoIconButton *>(button)->click();
            // After a Yes this lets the purge finish, so the log is complete when copied; after a
            // No nothing runs and the wait ends at once.
            LvTest::waitFor([&] { return !dialog->waitingWidget()->isActive(); });
            taken = stores.taken();
            dialog->close();
        });
        window.preferencesButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Without this, the rows that expect nothing to happen would also pass if the button
        // raised no question at all.
        QVERIFY(!asked.isEmpty());
        QVERIFY(stayedOpen);
        if (button == QLatin1String("purgeButton"))
            QCOMPARE(taken.contains("resetTables"), done);
        else
            QCOMPARE(taken, QStringList());
    }

    // Last: the reset drops the settings table for the rest of the process; each
    // row starts the store again.
    void resetEmptiesTheSettings_data()
    {
        QTest::addColumn<bool>("withStores");
        QTest::newRow("settings only") << false;
        QTest::newRow("with the explorer's stores") << true;
    }
    void resetEmptiesTheSettings()
    {
        QFETCH(bool, withStores);
        // Deleting the store makes the next CoConfig call start a new one, so a row does not
        // depend on the state the row before left behind.
        delete CoConfigStore::instance();
        CoConfig::setValue(QStringLiteral("Keep/Me"), 7);
        // Writes out Keep/Me only, so the reset meets one setting already written and one still
        // pending.
        CoConfigStore::instance()->flush();
        // Still waiting to be written when the reset comes.
        CoConfig::setValue(QStringLiteral("Pending/Value"), 8);

        MaintenanceDouble stores;
        // Only the registration is withdrawn: the double stays as the log for the dialog's
        // signals. This has to come before the dialog is built.
        if (!withStores)
            PreferencesMaintenance::setInstance(nullptr);
        PreferencesDialog dialog;
        logSignals(dialog, stores);
        dialog.show();
        answer(QMessageBox::Yes);
        LvTest::child<CoIconButton>(&dialog, "resetButton")->click();
        // The restart is the last entry expected, so once it is there the whole list can be
        // compared.
        QVERIFY(LvTest::waitFor([&] { return stores.taken().contains("restart:1:closed"); }));
        // The next start finds no setting.
        delete CoConfigStore::instance();
        // The default of -1 differs from the stored 7 and 8, so getting it back means the setting
        // is gone.
        QCOMPARE(CoConfig::intValue(QStringLiteral("Keep/Me"), -1), -1);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Pending/Value"), -1), -1);
        // Unlike the purge, the reset resumes nothing, as a restart of the process follows.
        // Without the stores just the two signals of the dialog remain.
        const QStringList expected = withStores ? QStringList({"pauseThumbnail", "resetFavourites", "pauseExpunger",
                                                               "deleteTables", "deleteImages", "restart:1:closed"})
                                                : QStringList({"pauseThumbnail", "restart:1:closed"});
        QCOMPARE(stores.taken(), expected);
        QVERIFY(!dialog.isVisible());
        // Drops the store that the reads above started, so the next row, or whatever runs after
        // it, begins with a new one.
        delete CoConfigStore::instance();
    }
};

} // namespace

LV_TEST_CLASS(TstPreferences)
#include "tst_preferences.moc"
