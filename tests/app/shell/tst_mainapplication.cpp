/*
 * Launches the application object in different orders and checks which window ends up with the
 * file. A file can arrive through openFile() before or after onInit(), and the path decides
 * between the normal window, a separate extension window and none at all. Each test declares its
 * TestTabs before MainApplicationPrivate, so the windows are destroyed before the registry of test
 * tabs they use. The tabs record their calls, and several tests compare those records.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoStandardPaths.h"
#include "FactoryResetDialog.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestTabs.h"

#include <QFileOpenEvent>

namespace {
// Stands in for the application object: its file-open events go to the router.
class FileOpenTarget : public QObject
{
public:
    explicit FileOpenTarget(MainApplicationPrivate *d)
        : mD(d)
    {
    }
    // Takes FileOpen events only and answers true for them; other types still go to QObject, which
    // handles timers and deferred deletion.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::FileOpen)
            return QObject::event(event);
        mD->openFile(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }

private:
    MainApplicationPrivate *mD;
};
} // namespace

class TstMainApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    void init()
    {
        // An empty setting means the viewer in loupe mode, which the first test relies on; 293 is
        // the build the window tests store when no update is to be noticed.
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QString());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    }

    void openBeforeInitIsHandledOnceTheWindowExists()
    {
        TestTabs tabs({"viewer"});
        MainApplicationPrivate d;
        FileOpenTarget target(&d);
        // The file event is delivered on the first pass of the event loop, well before this 100 ms
        // timer fires, so openFile() runs with no window yet.
        QTimer::singleShot(100, &d, &MainApplicationPrivate::onInit);
        // Posted at launch, before the deferred window.
        QCoreApplication::postEvent(&target, new QFileOpenEvent(QStringLiteral("/p/a.jpg")));
        QVERIFY(!d.mainWindow());
        QVERIFY(LvTest::waitFor([&] { return d.mainWindow() != nullptr; }));
        MainWindow *window = d.mainWindow();
        QVERIFY(window->isVisible());
        QCOMPARE(tabs.last("viewer")->calls, QStringList({"created", "openFile:/p/a.jpg:loupe"}));
        // The deferred start-up then keeps that window.
        QTest::qWait(200);
        // 200 ms outlasts the 100 ms timer, so onInit() has run by now whichever call made the
        // window; a second window or viewer would show here.
        QCOMPARE(d.mainWindow(), window);
        QCOMPARE(tabs.made.size(), 1);
    }

    void extensionRoute()
    {
        TestTabs tabs({"viewer", "editor"});
        MainApplicationPrivate d;
        d.onInit();
        MainWindow *normal = d.mainWindow();
        QVERIFY(normal && normal->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(normal));

        d.openFile(QStringLiteral("/tmp/20240101.lvqext"));
        QPointer<MainWindow> extension = d.extensionWindow();
        QVERIFY(extension);
        QVERIFY(extension->isExtensionMode());
        QVERIFY(normal->isMinimized());
        TestTab *editor = qobject_cast<TestTab *>(extension->extensionEditor());
        // The first two records come from building the editor (extensionMode, created), so mid(2)
        // starts at what this file caused.
        QCOMPARE(editor->calls.mid(2), QStringList({"overwrite:0", "loadImage:/tmp/20240101.lvqext"}));

        // A second hand-over goes to the same window, with overwrite for a hand-over folder.
        const QString handOver =
            CoStandardPaths::home() + "/Library/Containers/org.lumivandra.photoeditor/Data/Library/Caches/b.jpg";
        d.openFile(handOver);
        QCOMPARE(d.extensionWindow(), extension.data());
        QCOMPARE(editor->calls.mid(4), QStringList({"overwrite:1", "loadImage:" + handOver}));

        // Closing deletes it; the next hand-over makes a new one.
        extension->close();
        QVERIFY(LvTest::waitFor([&] {
            // deleteLater() only posts a DeferredDelete event, which processing events by hand can
            // leave in the queue, so it is sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return extension.isNull();
        }));
        QVERIFY(!d.extensionWindow());
        d.openFile(QStringLiteral("/tmp/2.lvqext"));
        QVERIFY(d.extensionWindow());
        QVERIFY(d.extensionWindow() != extension.data());
    }

    void extensionFileBeforeInitLeavesNoNormalWindow()
    {
        TestTabs tabs({"viewer", "editor"});
        MainApplicationPrivate d;
        // The hand-over creates its window at once, and onInit() must then find it and skip the
        // normal one.
        d.openFile(QStringLiteral("/tmp/1.lvqext"));
        d.onInit();
        QVERIFY(d.extensionWindow());
        QVERIFY(!d.mainWindow());
    }

    void withoutEditorAHandOverIsDropped()
    {
        TestTabs tabs({"viewer"});
        MainApplicationPrivate d;
        d.openFile(QStringLiteral("/tmp/1.lvqext"));
        QVERIFY(!d.extensionWindow());
        QVERIFY(!d.mainWindow());
    }

    void factoryResetAtLaunchOpensOnlyTheDialog()
    {
        TestTabs tabs({"viewer"});
        MainApplicationPrivate d;
        // Set first, because the next three calls could otherwise open a window.
        d.setFactoryResetAtLaunch(true);
        d.openFile(QStringLiteral("/p/a.jpg"));
        d.onInit();
        d.activate();
        QVERIFY(!d.mainWindow());
        QVERIFY(d.factoryResetDialog());
        QVERIFY(d.factoryResetDialog()->isVisible());
        QVERIFY(tabs.made.isEmpty());
    }

    void restartInProcessBuildsAFreshWindow()
    {
        TestTabs tabs({"viewer"});
        MainApplicationPrivate d;
        d.onInit();
        QPointer<MainWindow> first = d.mainWindow();
        first->showTab("viewer");
        // False asks for a restart inside the process. The old window has to be deleted and not
        // merely hidden; the QPointer turns null only then.
        Q_EMIT tabs.last("viewer")->restartRequested(false);
        QVERIFY(LvTest::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return first.isNull();
        }));
        QVERIFY(d.mainWindow());
        QVERIFY(d.mainWindow()->isVisible());
        // A second press of Ctrl no longer matters: only the launch was looked at.
        QVERIFY(!d.factoryResetDialog());
    }
};

LV_TEST_CLASS(TstMainApplication)
#include "tst_mainapplication.moc"
