// A photo handed to the program opens in the editor, fitted to the canvas: in the
// program itself, and in the window the application object makes, with the editor
// registered as the program registers it.
#include "LvTest.h"

#include "CoConfig.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestTabs.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>

namespace {
// A photo-like JPEG: a sky gradient over a dark hill.
bool writePhoto(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = y > size.height() * 2 / 3 ? qRgb(40, 90, 50) : qRgb(60 + y * 120 / size.height(), 120, 200);
    }
    return image.save(path, "JPEG", 90);
}

QString storedSetting(const QString &home, const QString &category, const QString &name)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor-open-check"));
        db.setDatabaseName(home + QStringLiteral("/.local/share/LumivandraX/config.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
            query.addBindValue(category);
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editor-open-check"));
    return value;
}
} // namespace

class TstEditorOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    void cleanup() { CommTabRegistry::unregisterTab(QStringLiteral("editor")); }

    void photoOpensFittedInTheEditor()
    {
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/hill.jpg";
        QVERIFY(writePhoto(photo, QSize(3000, 2000)));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        EditorWidget::registerTab();

        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        d.openFile(photo);
        QCOMPARE(window->currentTab(), QStringLiteral("editor"));
        auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorArea *area = editor->editorArea();
        QVERIFY(LvTest::waitFor([&] { return area->imageName() == QLatin1String("hill.jpg"); }, 15000));
        QCOMPARE(area->imageSize(), QSize(3000, 2000));
        GraphicsView *view = area->graphicsView();
        QCOMPARE(view->zoom(), area->bottomFrame()->fitZoom());
        QVERIFY(view->zoom() < 1);
        QVERIFY(view->isSceneFullyVisible());
        QVERIFY(!view->dropHintLabel()->isVisible());
        window->close();
    }

    void theProgramOpensItsArgumentInTheEditor()
    {
        QTemporaryDir holder;
        const QString home = LvTest::newTempDir(holder);
        const QString photo = home + "/hill.jpg";
        QVERIFY(writePhoto(photo, QSize(1200, 800)));
        QDir().mkpath(home + "/.runtime");
        QFile::setPermissions(home + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(LvTest::binaryDir() + QStringLiteral("/bin/lumivandrax"), {photo});
        QVERIFY(app.waitForStarted(10000));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(home + "/.runtime/lumivandrax/instance"); }, 30000));
        // The window settles on the editor tab once the photo is there.
        QTest::qWait(1500);
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(storedSetting(home, "MainWindow", "LastTab"), QStringLiteral("editor"));
    }
};

LV_TEST_CLASS(TstEditorOpen)
#include "tst_editoropen.moc"
