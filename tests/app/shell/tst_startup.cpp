// The program itself: it starts, shows its window, and ends cleanly when asked.
#include "LvTest.h"

#include "AppInstance.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>

namespace {
QString programStartup()
{
    return LvTest::binaryDir() + QStringLiteral("/bin/lumivandrax");
}

// Keeps the inherited variables and overrides the platform and the directories. The XDG paths are
// set as well as HOME because values inherited from the session would otherwise take precedence
// over it. Two processes given the same home share settings and the runtime directory, which the
// second launch below relies on.
QProcessEnvironment environment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
    return env;
}

// Reads the settings database directly, so the tests call it once the program has exited. A failed
// open, a failed query or a missing row all give an invalid QVariant, which turns into an empty
// string or byte array and fails the callers' checks.
QVariant storedSetting(const QString &home, const QString &category, const QString &name)
{
    // Declared outside the block so that it outlives the connection: the query and the database
    // handle must be destroyed before removeDatabase(), or Qt warns that the connection is still
    // in use.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("startup-check"));
        db.setDatabaseName(home + QStringLiteral("/.local/share/LumivandraX/config.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
            query.addBindValue(category);
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("startup-check"));
    return value;
}
} // namespace

class TstStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsShowsItsWindowAndQuits()
    {
        // Declared before the processes, so it is destroyed after them: when a QVERIFY returns
        // early, the QProcess destructors kill what still runs before the directory is removed.
        QTemporaryDir home;
        QDir().mkpath(home.path() + "/.runtime");
        // The XDG rules require a runtime directory that only its owner can access, mode 0700.
        QFile::setPermissions(home.path() + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess app;
        app.setProcessEnvironment(environment(home.path()));
        app.start(programStartup(), QStringList());
        QVERIFY(app.waitForStarted(10000));
        const QString socket = home.path() + "/.runtime/lumivandrax/instance";
        // waitForStarted() only tells that the process was launched; the socket shows that it has
        // got as far as listening for other instances.
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(socket); }, 30000));

        // A second launch is answered only once the running one has raised its window.
        QProcess second;
        second.setProcessEnvironment(environment(home.path()));
        second.start(programStartup(), QStringList());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(app.state(), QProcess::Running);

        // The session asks it to stop: the window closes through its own quit.
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        // A process killed by an unhandled SIGTERM would be reported as CrashExit, so this shows
        // that the signal was handled.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The home began empty, so both stored values come from this run.
        QVERIFY(!storedSetting(home.path(), "MainWindow", "Geometry").toByteArray().isEmpty());
        QCOMPARE(storedSetting(home.path(), "System", "Theme").toString(), QStringLiteral("darkgray"));
        // The socket goes with the process.
        QVERIFY(!QFileInfo::exists(socket));
    }

    // A photo given on the command line opens in the viewer tab, in its folder.
    void photoArgumentOpensInTheViewer()
    {
        QTemporaryDir home;
        QDir().mkpath(home.path() + "/.runtime");
        QFile::setPermissions(home.path() + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QImage photo(1200, 800, QImage::Format_RGB32);
        photo.fill(qRgb(90, 140, 200));
        QVERIFY(photo.save(home.path() + "/hill.jpg", "JPEG"));

        QProcess app;
        app.setProcessEnvironment(environment(home.path()));
        app.start(programStartup(), {home.path() + "/hill.jpg"});
        QVERIFY(app.waitForStarted(10000));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(home.path() + "/.runtime/lumivandrax/instance"); },
                                30000));
        // Time for the photo to load and the window to settle on its tab.
        QTest::qWait(1500);
        ::kill(pid_t(app.processId()), SIGTERM);
        // The setting is read only after the exit, when the program can no longer be writing it.
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(storedSetting(home.path(), "MainWindow", "LastTab").toString(), QStringLiteral("viewer"));
    }
};

LV_TEST_CLASS(TstStartup)
#include "tst_startup.moc"
