/*
 * Tests the factory reset from the inside out: first the static path check and folder removal,
 * then the dialog driven by direct calls, then the dialog as the program brings it up at launch
 * and answered by key presses. The dialog tests work on the process's own AppLocalDataLocation,
 * and a reset really deletes that folder. Each of them therefore creates what it needs there first
 * and relies on nothing an earlier test left behind.
 */
#include "LvTest.h"

#include "FactoryResetDialog.h"
#include "MainApplicationPrivate.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {

// One key press with its modifiers; a data row holds a list of them, so that a row can also check
// what an earlier key leaves for the next one.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

} // namespace
// Test data columns store their values by metatype, so the list type is declared before addColumn
// and QFETCH use it. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Key>)

class TstFactoryReset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removableFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("removable");
        QTest::newRow("data folder") << "/home/u/.local/share/LumivandraX" << true;
        QTest::newRow("trailing slash") << "/home/u/.local/share/LumivandraX/" << true;
        QTest::newRow("relative") << ".local/share/LumivandraX" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other name") << "/home/u/.local/share" << false;
        QTest::newRow("name in other case") << "/home/u/.local/share/lumivandrax" << false;
        QTest::newRow("home itself") << "/home/u" << false;
        // The last path component matches the program's name here, so only the comparison with
        // home can refuse this folder.
        QTest::newRow("home named like the program") << "/home/LumivandraX" << false;
        QTest::newRow("above home") << "/LumivandraX/.." << false;
        // Starts with the removable folder, but the two steps up lead to /home/u/.local.
        QTest::newRow("climbing out") << "/home/u/.local/share/LumivandraX/../.." << false;
    }
    void removableFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, removable);
        // Only the row whose home carries the program's name gets that home; all others are judged
        // against /home/u.
        const QString home = folder.startsWith("/home/LumivandraX") ? "/home/LumivandraX" : "/home/u";
        QCOMPARE(FactoryResetDialogWorker::isRemovableDataFolder(folder, home, "LumivandraX"), removable);
    }

    void removalNeverFollowsLinks()
    {
        QTemporaryDir root;
        const QString outside = root.path() + "/outside";
        QVERIFY(QDir().mkpath(outside + "/keep"));
        QFile kept(outside + "/keep/photo.jpg");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();

        const QString data = root.path() + "/LumivandraX";
        QVERIFY(QDir().mkpath(data + "/thumbs/a/b"));
        // The dot file matters: a directory listing leaves hidden entries out unless asked for
        // them, and a folder that still holds one cannot be removed.
        for (const char *name : {"/config.sqlite", "/.hidden", "/thumbs/a/b/t.jpg"}) {
            QFile f(data + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // One link to a directory and one to a file, at different depths. Removal has to delete
        // the links themselves; descending through the first would take keep/photo.jpg with it.
        QVERIFY(QFile::link(outside, data + "/linked"));
        QVERIFY(QFile::link(outside + "/keep/photo.jpg", data + "/thumbs/linkedfile"));

        QVERIFY(FactoryResetDialogWorker::removeFolder(data));
        QVERIFY(!QFileInfo::exists(data));
        QVERIFY(QFileInfo::exists(outside + "/keep/photo.jpg"));
        // A missing folder counts as removed.
        QVERIFY(FactoryResetDialogWorker::removeFolder(data));
    }

    void resetRemovesTheDataFolderAndEnds()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QVERIFY(QDir().mkpath(data + "/thumbs"));
        QFile f(data + "/thumbs/x");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        FactoryResetDialog dialog;
        dialog.show();
        // Connected before accept(), so that a reset that ends quickly is still counted.
        QSignalSpy finished(&dialog, &FactoryResetDialog::resetFinished);
        dialog.accept();
        QVERIFY(!dialog.isEnabled());
        // While it runs, the dialog cannot be dismissed.
        dialog.reject();
        // A close event starts out accepted, so finding it not accepted shows that the dialog
        // refused it.
        QCloseEvent close;
        QApplication::sendEvent(&dialog, &close);
        QVERIFY(!close.isAccepted());
        // wait() only sees a signal emitted after it is called; the count covers one that had
        // already arrived.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!QFileInfo::exists(data));
    }

    void noLeavesEverythingInPlace()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QVERIFY(QDir().mkpath(data));
        FactoryResetDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        buttons->button(QDialogButtonBox::No)->click();
        QVERIFY(!dialog.isVisible());
        // The result is the message box's No value, not QDialog::Rejected.
        QCOMPARE(dialog.result(), int(QMessageBox::No));
        QVERIFY(QFileInfo::exists(data));
    }

    // The start with Ctrl held, answered from the keyboard as a user answers it: the
    // keys go where the window system sends them, to the widget with the focus. No
    // is the default; Return and Escape answer No, a letter on its own answers
    // nothing, Alt with Y answers Yes.
    void keysAtTheStartWithCtrlHeld_data()
    {
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("reset");
        QTest::newRow("Return") << QList<Key>{{Qt::Key_Return, Qt::NoModifier}} << true << false;
        // The numeric keypad's Enter is a key code of its own and comes with the keypad modifier.
        QTest::newRow("Enter") << QList<Key>{{Qt::Key_Enter, Qt::KeypadModifier}} << true << false;
        QTest::newRow("Escape") << QList<Key>{{Qt::Key_Escape, Qt::NoModifier}} << true << false;
        QTest::newRow("y") << QList<Key>{{Qt::Key_Y, Qt::NoModifier}} << false << false;
        QTest::newRow("n") << QList<Key>{{Qt::Key_N, Qt::NoModifier}} << false << false;
        QTest::newRow("Y with Shift") << QList<Key>{{Qt::Key_Y, Qt::ShiftModifier}} << false << false;
        QTest::newRow("y, then Escape")
            << QList<Key>{{Qt::Key_Y, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}} << true << false;
        QTest::newRow("Alt+Y") << QList<Key>{{Qt::Key_Y, Qt::AltModifier}} << true << true;
    }
    void keysAtTheStartWithCtrlHeld()
    {
        QFETCH(QList<Key>, keys);
        QFETCH(bool, closed);
        QFETCH(bool, reset);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QVERIFY(LvTest::writeFile(data + "/thumbs/kept.jpg", "a thumbnail"));

        MainApplicationPrivate d;
        // Has to be set before onInit(), which then shows the dialog and creates no main window.
        d.setFactoryResetAtLaunch(true);
        d.onInit();
        QPointer<FactoryResetDialog> dialog = d.factoryResetDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QVERIFY(buttons->button(QDialogButtonBox::No)->isDefault());
        QVERIFY(!buttons->button(QDialogButtonBox::Yes)->isDefault());

        for (const Key &key : keys) {
            // Looked up anew for each key, since the one before may have moved the focus; with no
            // focus widget the dialog itself gets the key.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data();
            QTest::keyClick(target, key.key, key.modifiers);
            // A button clicked from the keyboard answers a moment later.
            QTest::qWait(300);
        }
        // For a row that should close, this waits until the dialog is hidden. For one that should
        // stay open it holds at once, so the pause after each key is what gives a wrong answer
        // time to show.
        QVERIFY(LvTest::waitFor([&] { return dialog->isVisible() != closed; }, 10000));
        QCOMPARE(QFileInfo::exists(data + "/thumbs/kept.jpg"), !reset);
        QCOMPARE(QFileInfo::exists(data), !reset);
        QVERIFY(!d.mainWindow());
        if (!closed) {
            // Still asking; Escape ends it without a reset.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Escape);
            QVERIFY(LvTest::waitFor([&] { return !dialog->isVisible(); }, 10000));
            QVERIFY(QFileInfo::exists(data + "/thumbs/kept.jpg"));
        }
    }
};

LV_TEST_CLASS(TstFactoryReset)
#include "tst_factoryreset.moc"
