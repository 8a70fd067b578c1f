// The one main() of every test executable. Each process gets a home folder of its
// own, so tests that run in parallel never share settings or data files.
#include "LvTest.h"

#include "FS.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace LvTest {
QMap<QString, Factory> &registry()
{
    static QMap<QString, Factory> classes;
    return classes;
}
} // namespace LvTest

int main(int argc, char **argv)
{
    // As the program starts: file names keep their bytes.
    FS::useExactFileNames();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A test that runs this executable as a child process may hand it a home to keep,
    // so that it can look at what the child left behind. Such a child may be killed,
    // so everything it makes goes inside that home, which the parent removes: its
    // temporary folders too.
    const QString keptHome = qEnvironmentVariable("LV_TEST_HOME");
    std::unique_ptr<QTemporaryDir> home;
    if (keptHome.isEmpty()) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lv-test-home-XXXXXX"));
        if (!home->isValid()) {
            std::fprintf(stderr, "cannot create a temporary home folder\n");
            return 2;
        }
    } else {
        const QString temp = keptHome + QStringLiteral("/.tmp");
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
    }
    const QString homePath = keptHome.isEmpty() ? home->path() : keptHome;
    qputenv("HOME", homePath.toUtf8());
    qputenv("XDG_DATA_HOME", (homePath + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (homePath + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (homePath + QStringLiteral("/.cache")).toUtf8());
    const QString runtime = homePath + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.9"));
    LvTest::pinWidgetLook();

    QStringList args = app.arguments();
    const auto &classes = LvTest::registry();
    QStringList names = classes.keys();
    if (args.size() > 1 && classes.contains(args.at(1))) {
        names = QStringList{args.at(1)};
        args.removeAt(1);
    } else if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(args.at(1)));
        return 2;
    }

    int failures = 0;
    for (const QString &name : names) {
        std::unique_ptr<QObject> test(classes.value(name)());
        failures += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
    }
    return failures == 0 ? 0 : 1;
}
