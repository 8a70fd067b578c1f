#include "LvTest.h"

#include "FactoryResetDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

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
        QTest::newRow("home named like the program") << "/home/LumivandraX" << false;
        QTest::newRow("above home") << "/LumivandraX/.." << false;
        QTest::newRow("climbing out") << "/home/u/.local/share/LumivandraX/../.." << false;
    }
    void removableFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, removable);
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
        for (const char *name : {"/config.sqlite", "/.hidden", "/thumbs/a/b/t.jpg"}) {
            QFile f(data + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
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
        QSignalSpy finished(&dialog, &FactoryResetDialog::resetFinished);
        dialog.accept();
        QVERIFY(!dialog.isEnabled());
        // While it runs, the dialog cannot be dismissed.
        dialog.reject();
        QCloseEvent close;
        QApplication::sendEvent(&dialog, &close);
        QVERIFY(!close.isAccepted());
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
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(QFileInfo::exists(data));
    }
};

LV_TEST_CLASS(TstFactoryReset)
#include "tst_factoryreset.moc"
