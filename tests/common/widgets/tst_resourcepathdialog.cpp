/*
 * Tests the dialog that chooses an external resource folder, its export of the registered
 * resources, and the scroll bar style listener. No folder chooser opens: a handler records the
 * caption of the question and returns mAnswer, where empty means cancelled. The dialog reads the
 * stored choice when it is built, so tests that rely on a choice save it first. init() clears the
 * answers and the active path between tests, but not the stored choice. One export runs in a child
 * process under another user, which calls back into a test function of this class.
 */
#include "LvTest.h"

#include "CoFolderChooser.h"
#include "CoResource.h"
#include "CoResourcePathDialog.h"
#include "CoScrollbarStyleListener.h"
#include "CoToast.h"
#include "OtherUser.h"

#include <sys/stat.h>

namespace {

// Finds a toast among the top-level windows, or returns null if there is none. Look it up again
// for each check instead of keeping the pointer, as the toast is not owned by the test.
CoToastWidget *toast()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<CoToastWidget *>(w))
            return t;
    }
    return nullptr;
}

} // namespace

class TstResourcePathDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mGood;       // a folder that holds res/themes/themes.ini
    QString mAnswer;     // what the folder question answers
    QStringList mAsked;  // the captions of the questions asked

    static QPushButton *okButton(QDialog &dialog)
    {
        return LvTest::child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mGood = LvTest::newTempDir(mDir) + "/external";
        // This file is what makes a folder acceptable to the dialog; its parent, mDir, has none
        // and serves as the bad choice.
        QVERIFY(LvTest::writeFile(mGood + "/res/themes/themes.ini", "[basic]\na=b\n"));
        // The handler keeps a pointer to this object and reads mAnswer at the time of the
        // question, so a test can change the answer between clicks.
        CoFolderChooser::setHandlerForTesting([this](QWidget *, const QString &caption, const QString &) {
            mAsked << caption;
            return mAnswer;
        });

        // The registered tree: the built bundle plus a small file right under res/.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        const QString qrc = mDir.path() + "/top.qrc";
        QVERIFY(LvTest::writeFile(mDir.path() + "/top.txt", "top"));
        // Prefix and alias together give ":/res/top.txt". The source name is relative to the
        // folder of the qrc file, which is why top.txt is written beside it.
        QVERIFY(LvTest::writeFile(qrc, "<RCC><qresource prefix=\"/\"><file alias=\"res/top.txt\">top.txt</file></qresource></RCC>"));
        QProcess rcc;
        // Uses the rcc tool from the Qt installation that the test runs with, and writes a binary
        // bundle that can be registered at run time.
        rcc.start(QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/rcc",
                  {"--binary", "-o", mDir.path() + "/top.rcc", qrc});
        QVERIFY(rcc.waitForFinished(30000));
        QCOMPARE(rcc.exitCode(), 0);
        QVERIFY(CoResource::loadBinaryResource(mDir.path() + "/top.rcc"));
        // Both bundles now share ":/res", so the exports below have to merge the two.
        QVERIFY(QFile::exists(":/res/top.txt"));
    }

    void init()
    {
        mAsked.clear();
        mAnswer.clear();
        // An empty path means no external folder; a path left by an earlier test would alter what
        // the next one sees.
        CoResource::setResourcePath(QString());
    }

    void opensWithTheStoredChoice()
    {
        // The folder is stored although the option is off. The dialog shows it greyed out and does
        // not demand that it exists, so OK stays enabled.
        CoResource::saveResourcePathConfig(false, "/some/where");
        CoResourcePathDialog dialog;
        QCOMPARE(dialog.size(), QSize(404, 196));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!LvTest::child<QCheckBox>(&dialog, "checkBox")->isChecked());
        QCOMPARE(LvTest::child<QLineEdit>(&dialog, "lineEdit")->text(), QStringLiteral("/some/where"));
        QVERIFY(!LvTest::child<QLineEdit>(&dialog, "lineEdit")->isEnabled());
        QVERIFY(!LvTest::child<QPushButton>(&dialog, "pushButton")->isEnabled());
        QVERIFY(okButton(dialog)->isEnabled());
        QVERIFY(LvTest::child<QGroupBox>(&dialog, "groupBox")->isFlat());
    }

    void choosingAFolderAndConfirming()
    {
        CoResource::saveResourcePathConfig(false, QString());
        CoResourcePathDialog dialog;
        LvTest::child<QCheckBox>(&dialog, "checkBox")->click();
        QVERIFY(LvTest::child<QLineEdit>(&dialog, "lineEdit")->isEnabled());
        QVERIFY(LvTest::child<QPushButton>(&dialog, "pushButton")->isEnabled());
        // Turning the option on makes the folder matter: OK stays disabled until a valid one is
        // chosen.
        QVERIFY(!okButton(dialog)->isEnabled()); // no folder yet

        mAnswer = mDir.path(); // lacks res/themes/themes.ini
        LvTest::child<QPushButton>(&dialog, "pushButton")->click();
        QVERIFY(!okButton(dialog)->isEnabled());
        mAnswer = mGood;
        LvTest::child<QPushButton>(&dialog, "pushButton")->click();
        QCOMPARE(LvTest::child<QLineEdit>(&dialog, "lineEdit")->text(), mGood);
        QVERIFY(okButton(dialog)->isEnabled());
        mAnswer.clear(); // a cancelled question keeps the folder
        LvTest::child<QPushButton>(&dialog, "pushButton")->click();
        QCOMPARE(LvTest::child<QLineEdit>(&dialog, "lineEdit")->text(), mGood);

        okButton(dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Confirming does two things, both checked: it switches the running program to the folder
        // and stores the choice.
        QCOMPARE(CoResource::resourcePath(), mGood);
        // Starts as the opposite of the expected value, so the check fails if the load leaves it
        // alone.
        bool enabled = false;
        QString folder;
        CoResource::loadResourcePathConfig(enabled, folder);
        QVERIFY(enabled);
        QCOMPARE(folder, mGood);
    }

    void unchangedChoiceIsRejected()
    {
        CoResource::saveResourcePathConfig(true, mGood);
        CoResourcePathDialog dialog;
        okButton(dialog)->click();
        // OK without a change ends as Rejected, so the caller can tell that nothing needs
        // reloading.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // init() emptied the active path. It stays empty although the stored choice names mGood,
        // so the comparison is with the stored choice.
        QCOMPARE(CoResource::resourcePath(), QString()); // untouched
    }

    void turningItOffKeepsTheFolder()
    {
        CoResource::saveResourcePathConfig(true, mGood);
        CoResource::setResourcePath(mGood);
        CoResourcePathDialog dialog;
        LvTest::child<QCheckBox>(&dialog, "checkBox")->click();
        QVERIFY(okButton(dialog)->isEnabled());
        QVERIFY(!LvTest::child<QLineEdit>(&dialog, "lineEdit")->isEnabled());
        QVERIFY(!LvTest::child<QPushButton>(&dialog, "pushButton")->isEnabled());
        okButton(dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Turning the option off clears the active path, but the stored folder survives for the
        // next time.
        QCOMPARE(CoResource::resourcePath(), QString());
        bool enabled = true;
        QString folder;
        CoResource::loadResourcePathConfig(enabled, folder);
        QVERIFY(!enabled);
        QCOMPARE(folder, mGood);
    }

    void exportCopiesTheRegisteredTree()
    {
        // If the export read from here, it would find only themes.ini and the checks for the other
        // files would fail.
        CoResource::setResourcePath(mGood); // the export ignores the external folder
        QTemporaryDir out;
        const QString target = LvTest::newTempDir(out);
        CoResourcePathDialog dialog;
        dialog.show();
        QPushButton *exportButton = nullptr;
        for (QAbstractButton *b : LvTest::child<QDialogButtonBox>(&dialog, "buttonBox")->buttons()) {
            // The button is found by its Korean caption, "Export"; the folder question carries the
            // same caption.
            if (b->text() == QStringLiteral("내보내기"))
                exportButton = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(exportButton);

        // Cancelling the question copies nothing.
        exportButton->click();
        QCOMPARE(mAsked, QStringList{QStringLiteral("내보내기")});
        QVERIFY(QDir(target).isEmpty());
        QVERIFY(!toast());

        mAnswer = target;
        exportButton->click();
        QVERIFY(dialog.isVisible()); // the dialog stays open
        // Names from both bundles and from nested folders, so one missing source or level shows
        // up.
        for (const char *name : {"/res/top.txt", "/res/lang/en.ini", "/res/themes/themes.ini",
                                 "/res/themes/basic/checkbox_sel@2x.png"})
            QVERIFY2(QFile::exists(target + name), name);
        QCOMPARE(LvTest::readFile(target + "/res/themes/themes.ini"), LvTest::readFile(":/res/themes/themes.ini"));
        // Files inside Qt resources are read-only, and a plain copy takes over that mode; the
        // export has to leave files the owner can change.
        QVERIFY(QFile::permissions(target + "/res/top.txt") & QFileDevice::WriteOwner);
        // Waits, as the toast need not be visible by the time click() returns.
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }));
        QCOMPARE(toast()->currentText(), QStringLiteral("내보내기를 완료했습니다."));

        // A second export replaces what the first one left, read-only or not.
        QVERIFY(LvTest::writeFile(target + "/res/top.txt", "changed"));
        // Changed text shows whether the file is really rewritten, and the read-only mode keeps a
        // plain open for writing from doing it.
        QFile::setPermissions(target + "/res/top.txt", QFileDevice::ReadOwner);
        exportButton->click();
        QCOMPARE(LvTest::readFile(target + "/res/top.txt"), QByteArray("top"));

        // A file that cannot be written is reported, not passed over.
        QFile::remove(target + "/res/top.txt");
        // A folder that is not empty now holds the file's name, so the file can neither be opened
        // there nor put in its place by a simple remove.
        QVERIFY(QDir().mkpath(target + "/res/top.txt/in-the-way"));
        QString reported;
        // The message box runs its own event loop inside click(), so the timer must be set before
        // it. It fires in that loop, copies the text and closes the box; otherwise click() would
        // not return.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                reported = box->text() + "\n" + box->detailedText();
                box->accept();
            }
        });
        exportButton->click();
        QVERIFY2(reported.contains(":/res/top.txt"), qPrintable(reported));
        // The text begins with the number of failures: one, so the other files were still
        // exported.
        QVERIFY(reported.startsWith(QStringLiteral("1개")));
    }

    // An export as nobody into a folder open to all, where daemon has made "res"
    // before, put a link to a private folder of the user's at the name of one of its
    // folders and a link to a private file of the user's at the name of one of its
    // files: nothing is written into the private folder nor through either link, the
    // private file keeps its mode, the link at the file's name gives way to the
    // export's file, and the files that could not go where the link leads are named.
    void exportIntoAFolderOfAnotherUsers()
    {
        LVTEST_SHARED_FOLDERS(root, holder);
        const long nobody = LvTest::userId("nobody");
        const long nogroup = LvTest::groupId("nogroup");
        const QString mine = root + "/mine";
        const QString keep = mine + "/keep";
        // 0711 lets others pass through "mine" without listing it, and 0700 closes "keep" to
        // everyone but nobody, who runs the export.
        QVERIFY(QDir().mkpath(keep) && LvTest::giveTo(mine, nobody, nogroup, 0711) && LvTest::giveTo(keep, nobody, nogroup, 0700));
        // The file is called en.ini because the export writes res/lang/en.ini: followed through
        // the "lang" link, that name would land exactly on this file.
        for (const QString &file : {keep + "/en.ini", mine + "/notes.txt"})
            QVERIFY(LvTest::writeFile(file, "private") && LvTest::giveTo(file, nobody, nogroup, 0600));
        const QByteArray res = QFile::encodeName(root + "/open/res");
        const QByteArray lang = res + "/lang";
        const QByteArray top = res + "/top.txt";
        const QByteArray keepName = QFile::encodeName(keep);
        const QByteArray notes = QFile::encodeName(mine + "/notes.txt");
        // chmod() follows mkdir() because the umask may have cut the mode; nobody needs write
        // access to daemon's folder. A link can be made without access to its target.
        QVERIFY(LvTest::asUser("daemon", [&] {
            return ::mkdir(res.constData(), 0777) == 0 && ::chmod(res.constData(), 0777) == 0
                   && ::symlink(keepName.constData(), lang.constData()) == 0
                   && ::symlink(notes.constData(), top.constData()) == 0;
        }));
        QByteArray output;
        QProcessEnvironment env;
        // Tells the child where to export. Without this variable the child's test function returns
        // at once.
        env.insert("LV_EXPORT_TO", root + "/open");
        QVERIFY2(LvTest::runAsUser("nobody", "resourcepathdialog", "exportAsAnotherUser", env, &output), output.constData());

        QCOMPARE(LvTest::readFile(keep + "/en.ini"), QByteArray("private"));
        // Hidden entries are listed too, so a temporary file left in the private folder would be
        // noticed.
        QCOMPARE(QDir(keep).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"en.ini"});
        QCOMPARE(LvTest::readFile(mine + "/notes.txt"), QByteArray("private"));
        for (const QString &file : {keep + "/en.ini", mine + "/notes.txt"}) {
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
            // The mask keeps the permission bits and drops the file type that st_mode also
            // carries.
            QCOMPARE(int(st.st_mode & 07777), 0600);
        }
        // The folder link is left as it was, so the files below it have no place to go and must
        // appear in the report.
        QVERIFY(QFileInfo(QFile::decodeName(lang)).isSymLink());
        const QFileInfo exported(QFile::decodeName(top));
        // At the file's name the link itself was replaced: the new entry is a file that belongs to
        // the exporting user.
        QVERIFY(!exported.isSymLink() && exported.ownerId() == uint(nobody));
        QCOMPARE(LvTest::readFile(exported.filePath()), QByteArray("top"));
        // "reported " shows that the child got as far as printing. en.ini must be named as failed,
        // while top.txt must not, as it was exported.
        QVERIFY2(output.contains("reported ") && output.contains(":/res/lang/en.ini") && !output.contains(":/res/top.txt"),
                 output.constData());
    }
    // Runs only as the child of exportIntoAFolderOfAnotherUsers, as nobody.
    void exportAsAnotherUser()
    {
        // Unset in an ordinary run, where this function then passes without doing anything.
        const QString to = qEnvironmentVariable("LV_EXPORT_TO");
        if (to.isEmpty())
            return;
        mAnswer = to;
        CoResourcePathDialog dialog;
        dialog.show();
        QPushButton *exportButton = nullptr;
        for (QAbstractButton *b : LvTest::child<QDialogButtonBox>(&dialog, "buttonBox")->buttons())
            if (b->text() == QStringLiteral("내보내기"))
                exportButton = qobject_cast<QPushButton *>(b);
        QVERIFY(exportButton);
        QString reported;
        // Set before the click for the same reason as above: the box blocks click() until it is
        // accepted, and here nobody else could close it.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                reported = box->detailedText();
                box->accept();
            }
        });
        exportButton->click();
        // Line breaks become spaces, so the whole report stays on one line of the output that the
        // parent searches.
        std::printf("reported %s\n", qPrintable(reported.replace('\n', ' ')));
        // Output to a pipe is buffered, so it is pushed out here and does not depend on how the
        // process ends.
        std::fflush(stdout);
    }

    void scrollbarStyle()
    {
        CoScrollbarStyleListener *listener = CoScrollbarStyleListener::instance();
        QCOMPARE(CoScrollbarStyleListener::instance(), listener);
        // As a child of the application object the listener is deleted with it, so callers must
        // not free it in normal use.
        QCOMPARE(listener->parent(), qApp);
        QVERIFY(!listener->isTransientStyle()); // Qt's scroll bars always take room here
        QSignalSpy spy(listener, &CoScrollbarStyleListener::scrollbarStyleChanged);
        // Called directly in place of a real style change. It emits even though the value is still
        // false.
        listener->onScrollbarStyleChanged();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        delete listener;
        // After the deletion instance() has to notice that its object is gone and build another
        // one.
        QVERIFY(CoScrollbarStyleListener::instance() != nullptr); // a fresh one, not a freed one
    }
};

LV_TEST_CLASS(TstResourcePathDialog)
#include "tst_resourcepathdialog.moc"
