// The viewer's Copy To and Move To in the program's main window, as nobody would
// use them, of the user's own photos onto photos of the same names in a folder of
// another user (daemon), answered with Replace All: the photos the user may change
// are replaced, those the user may not are left as they were, and the dialog names
// each of them and why, as the question of a single Replace does, under the line
// that counts what was done. The files are made and checked as the superuser.
#include "LvTest.h"

#include "BatchModule.h"
#include "CoConfig.h"
#include "CoStringUtil.h"
#include "CopyMoveToHelper.h"
#include "FileCopyDialog.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "OtherUser.h"
#include "TestTabs.h"
#include "TestViewerFolder.h"
#include "ViewerActions.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cstdio>
#include <iterator>
#include <sys/stat.h>

namespace copyreplaceall {

// A photo of a user's camera, 6000 x 4000.
const QSize kSize(6000, 4000);

// daemon's photos in the folder the user copies or moves into; the user has one of
// each name and one more that is not there yet.
struct Target
{
    const char *name;
    mode_t mode; // daemon's, of the group nogroup (nobody's)
    bool replaced;
};
const Target kTargets[] = {
    {"DSC_0001.jpg", 0644, false},
    {"DSC_0002.jpg", 0666, true},
    {"DSC_0003.jpg", 0644, false},
};
const char *const kNewName = "DSC_0004.jpg";

QStringList sourceNames()
{
    QStringList names;
    for (const Target &t : kTargets)
        names << QLatin1String(t.name);
    return names << QLatin1String(kNewName);
}

// What the dialog says of a photo the user may not change, in the file layer's words.
QString notReplaced(const char *name)
{
    return QStringLiteral("%1 was not replaced: you may not change this file, which belongs to daemon.")
        .arg(QLatin1String(name));
}

} // namespace copyreplaceall

class TstCopyReplaceAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void replaceAllOverPhotosOfAnotherUser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("folder");
        QTest::newRow("copy into a folder open to all") << "copy" << "open";
        QTest::newRow("move into a sticky folder") << "move" << "sticky";
    }
    void replaceAllOverPhotosOfAnotherUser()
    {
        using namespace copyreplaceall;
        QFETCH(QString, how);
        QFETCH(QString, folder);
        LVTEST_SHARED_FOLDERS(root, holder);
        const QString target = root + "/" + folder;
        for (const Target &t : kTargets) {
            QVERIFY(LvTest::writeFile(target + "/" + t.name, "daemon's " + QByteArray(t.name)));
            QVERIFY(LvTest::giveTo(target + "/" + t.name, LvTest::userId("daemon"), LvTest::groupId("nogroup"), t.mode));
        }

        QByteArray output;
        QProcessEnvironment env;
        env.insert("LV_REPLACE_ALL_TARGET", target);
        env.insert("LV_REPLACE_ALL_HOW", how);
        const bool passed = LvTest::runAsUser("nobody", "copyreplaceall", "replaceAllAsAnotherUser", env, &output, 280000);
        if (!passed)
            std::fprintf(stderr, "%s\n", output.constData());
        QVERIFY2(passed, "the work as nobody failed: its output is above");

        for (const Target &t : kTargets) {
            const QString path = target + "/" + t.name;
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
            // daemon's photo all the same, written into where the user may.
            QCOMPARE(long(st.st_uid), LvTest::userId("daemon"));
            QCOMPARE(st.st_mode & 07777, t.mode);
            const QByteArray bytes = LvTest::readFile(path);
            QVERIFY2((bytes == "daemon's " + QByteArray(t.name)) == !t.replaced, t.name);
            if (t.replaced)
                QCOMPARE(QImage::fromData(bytes).size(), kSize);
        }
        QCOMPARE(QImage(target + "/" + kNewName).size(), kSize);
    }

    // Runs only as the child of replaceAllOverPhotosOfAnotherUser, as nobody.
    void replaceAllAsAnotherUser()
    {
        using namespace copyreplaceall;
        const QString target = qEnvironmentVariable("LV_REPLACE_ALL_TARGET");
        const bool copy = qEnvironmentVariable("LV_REPLACE_ALL_HOW") == QLatin1String("copy");
        if (target.isEmpty())
            return;
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        QTemporaryDir own(QStringLiteral("/tmp/lv-own-XXXXXX"));
        QVERIFY(own.isValid());
        // One camera photo, and the others the same with a mark of their own after it.
        QImage photo(kSize, QImage::Format_RGB32);
        for (int y = 0; y < kSize.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < kSize.width(); ++x)
                row[x] = qRgb(x * 255 / kSize.width(), y * 255 / kSize.height(), (x ^ y) & 0xff);
        }
        QStringList sources;
        qint64 doneBytes = 0;
        qint64 leftBytes = 0;
        for (const QString &name : sourceNames())
            sources << own.path() + "/" + name;
        QVERIFY(photo.save(sources.first(), "JPEG", 90));
        const QByteArray jpeg = LvTest::readFile(sources.first());
        for (int i = 0; i < sources.size(); ++i) {
            QVERIFY(LvTest::writeFile(sources.at(i), jpeg + QByteArray(i + 1, 'x')));
            const bool left = i < int(std::size(kTargets)) && !kTargets[i].replaced;
            (left ? leftBytes : doneBytes) += jpeg.size() + i + 1;
        }

        MainApplicationPrivate program;
        program.onInit();
        MainWindow *window = program.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        // The four photos selected, as a drag over them or Ctrl+A selects them.
        ViewerWidget *viewer = selectInViewerFolder(window, own.path(), sources);
        QVERIFY(viewer);

        // The menu's entry of the folder, among the recent ones.
        AbstractCopyMoveToHelper::addToHistory(FS::PathInfo::fromPath(target));
        const int code = copy ? ViewerActions::CopyTo : ViewerActions::MoveTo;
        ViewerActions *actions = viewer->viewerActions();
        actions->setCopyOrMoveToMenu(code, copy, -1);
        QMenu *menu = actions->action(code)->menu();
        emit menu->aboutToShow();
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QFileInfo(target).fileName())
                entry = action;
        QVERIFY(entry);
        entry->trigger();

        FileCopyDialog *dialog = nullptr;
        auto button = [&](const char *name) { return LvTest::child<QPushButton>(dialog, name); };
        auto message = [&] { return LvTest::child<QLabel>(dialog, "messageLabel")->text(); };
        QVERIFY(LvTest::waitFor(
            [&] {
                for (FileCopyDialog *open : window->findChildren<FileCopyDialog *>())
                    if (open->isVisible())
                        dialog = open;
                return dialog && button("overwriteAllButton")->isVisible();
            },
            20000));
        QCOMPARE(message(), QObject::tr("error/destinationexists"));
        QTest::mouseClick(button("overwriteAllButton"), Qt::LeftButton);

        // The first photo the user may not change: asked about with its name and why,
        // and the run waits for the answer.
        QVERIFY(LvTest::waitFor([&] { return button("skipAllButton")->isVisible(); }, 30000));
        QVERIFY(!button("overwriteButton")->isVisible());
        QCOMPARE(message(), notReplaced("DSC_0001.jpg"));
        QTest::qWait(500);
        QVERIFY(button("skipAllButton")->isVisible());
        QCOMPARE(message(), notReplaced("DSC_0001.jpg"));
        QTest::mouseClick(button("skipAllButton"), Qt::LeftButton);

        // The end: the line of what was done, then each photo left as it was and why.
        QVERIFY(LvTest::waitFor([&] { return button("closeButton")->isVisible(); }, 60000));
        const QString counts = QObject::tr(copy ? "filecopy/copyresult" : "filecopy/moveresult")
                                   .arg(2)
                                   .arg(CoStringUtil::sizeToString(doneBytes))
                                   .arg(2)
                                   .arg(CoStringUtil::sizeToString(leftBytes));
        QCOMPARE(message().split('\n'),
                 (QStringList{counts, notReplaced("DSC_0001.jpg"), notReplaced("DSC_0003.jpg")}));
        // It stays until it is closed.
        QTest::qWait(FileCopyDialog::AutoCloseDelayMs + 500);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(button("closeButton"), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !dialog->isVisible(); }, 10000));

        // A move leaves the photos it did not put in place where they were.
        for (int i = 0; i < sources.size(); ++i) {
            const bool left = i < int(std::size(kTargets)) && !kTargets[i].replaced;
            QVERIFY2(QFileInfo::exists(sources.at(i)) == (copy || left), qPrintable(sources.at(i)));
        }
        window->close();
    }
};

LV_TEST_CLASS(TstCopyReplaceAll)
#include "tst_copyreplaceall.moc"
