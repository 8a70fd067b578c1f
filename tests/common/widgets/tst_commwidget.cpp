/*
 * Exercises the links between a tab and the explorer, the shared waiting overlay and the tab
 * registry. Signals emitted by an explorer double travel through CommWidget into a recording
 * subclass that writes them down as strings, and calls in the other direction are logged by the
 * double. Comparing whole string lists checks content and order at once. Explorer and overlay are
 * attached through setters and detached by passing null.
 */
#include "LvTest.h"

#include "CommTabRegistry.h"
#include "CommWidget.h"
#include "CoWaitingWidget.h"
#include "ExplorerDouble.h"

#include <QMimeData>

namespace {
// Keeps two separate logs because the two paths obey different rules: the explorer hooks stay
// silent while the tab is hidden, whereas onExplorerEvent() is called either way.
class RecordingTab : public CommWidget
{
    Q_OBJECT
public:
    using CommWidget::CommWidget;
    QStringList hooks;
    QStringList events;

    void processMimeData(const QMimeData &, const QString &) override {}
    void explorerPathChanged(const FS::PathInfo &pathInfo, int requestId) override
    {
        hooks << QStringLiteral("pathChanged:%1:%2").arg(pathInfo.path()).arg(requestId);
    }
    void explorerImageClicked(const QString &path) override { hooks << "imageClicked:" + path; }
    void explorerImageDoubleClicked(const QString &path) override { hooks << "imageDoubleClicked:" + path; }
    void explorerPreviewClicked(const QString &path) override { hooks << "previewClicked:" + path; }
    void explorerPreviewLoaded(const QString &path) override { hooks << "previewLoaded:" + path; }
    void visibilityChanged(bool visible) override { hooks << QStringLiteral("visible:%1").arg(visible); }
    void waitingVisibilityChanged(bool visible) override { hooks << QStringLiteral("waiting:%1").arg(visible); }
    void waitingCancelRequested() override { hooks << QStringLiteral("cancel"); }

protected:
    void onExplorerEvent(const QString &name, const QVariant &value) override
    {
        // The exact type is checked on top of convertibility, so a value that merely could be
        // converted, such as a plain string path, still takes the toString() branch.
        if (value.canConvert<FS::PathInfo>() && value.userType() == qMetaTypeId<FS::PathInfo>())
            events << name + ":" + value.value<FS::PathInfo>().path();
        else
            events << name + ":" + value.toString();
    }
};
} // namespace

class TstCommWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hooksOnlyWhileVisible()
    {
        ExplorerDouble explorer;
        RecordingTab tab;
        tab.setExplorerWidget(&explorer);
        Q_EMIT explorer.imageClicked("/p/a.jpg");
        Q_EMIT explorer.previewLoaded("/p/b.jpg");
        // The tab is connected but not shown yet, so the two signals reach the event log and leave
        // the hook log empty.
        QVERIFY(tab.hooks.isEmpty());
        QCOMPARE(tab.events, QStringList({"imageClicked:/p/a.jpg", "previewLoaded:/p/b.jpg"}));

        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // Drops the events of the hidden phase. The hook log is left alone, which is why its first
        // entry below is the "visible:1" caused by show().
        tab.events.clear();
        Q_EMIT explorer.pathChanged(FS::PathInfo::fromPath("/tmp"), 7);
        Q_EMIT explorer.imageClicked("/p/a.jpg");
        Q_EMIT explorer.imageDoubleClicked("/p/c.jpg");
        Q_EMIT explorer.previewClicked("/p/d.jpg");
        Q_EMIT explorer.previewLoaded("/p/e.jpg");
        QCOMPARE(tab.hooks, QStringList({"visible:1", "pathChanged:/tmp:7", "imageClicked:/p/a.jpg",
                                         "imageDoubleClicked:/p/c.jpg", "previewClicked:/p/d.jpg",
                                         "previewLoaded:/p/e.jpg"}));
        // Five signals give five events; the change of visibility is a hook and adds none.
        QCOMPARE(tab.events.size(), 5);
        // The location reaches every tab as a variant of its own type, without the request id.
        QCOMPARE(tab.events.first(), QStringLiteral("pathChanged:/tmp"));

        tab.hooks.clear();
        tab.hide();
        Q_EMIT explorer.imageClicked("/p/f.jpg");
        // Hiding reports itself, and the click after it no longer reaches a hook, though it is
        // still logged as an event.
        QCOMPARE(tab.hooks, QStringList({"visible:0"}));
        QCOMPARE(tab.events.last(), QStringLiteral("imageClicked:/p/f.jpg"));
    }

    void secondExplorerReplacesTheFirst()
    {
        ExplorerDouble first;
        ExplorerDouble second;
        RecordingTab tab;
        tab.setExplorerWidget(&first);
        // Attaching the second explorer has to cut the connections to the first, or "/p/old.jpg"
        // would turn up in the events too.
        tab.setExplorerWidget(&second);
        Q_EMIT first.imageClicked("/p/old.jpg");
        Q_EMIT second.imageClicked("/p/new.jpg");
        QCOMPARE(tab.events, QStringList({"imageClicked:/p/new.jpg"}));
        tab.lockExplorerFloating(true);
        QVERIFY(first.calls.isEmpty());
        QCOMPARE(second.calls, QStringList({"lockFloating:1"}));
    }

    void explorerAccess()
    {
        ExplorerDouble explorer;
        RecordingTab tab;
        tab.setExplorerWidget(&explorer);
        QCOMPARE(tab.explorerPath().path(), QStringLiteral("/tmp"));
        tab.setExplorerPath(FS::PathInfo::fromPath("/usr"));
        tab.requestExploperChangePath(FS::PathInfo::fromPath("/var"), 3);
        // The double logs calls in order, so this also shows that reading explorerPath() left no
        // entry.
        QCOMPARE(explorer.calls, QStringList({"setCurrentPath:/usr", "requestChangePath:/var:3"}));
        explorer.calls.clear();
        QCOMPARE(tab.previewPath(), QStringLiteral("/p/preview.jpg"));
        tab.setPreviewPath("/p/1.jpg");
        tab.setSelectedImagePath("/p/2.jpg");
        tab.selectPrevNextImage("/p/3.jpg", -1);
        tab.setExplorerVisibilityMode(true);
        QCOMPARE(explorer.calls, QStringList({"setPreviewPath:/p/1.jpg", "setSelectedImagePath:/p/2.jpg",
                                              "selectPrevNextImage:/p/3.jpg:-1", "setVisibilityMode:1"}));
        // Only handed on, never looked into: any address stands for the history.
        auto *history = reinterpret_cast<PathHistory *>(&explorer);
        explorer.history = history;
        QCOMPARE(tab.explorerPathHistory(), history);

        // Without an explorer every call is safe and empty.
        tab.setExplorerWidget(nullptr);
        QVERIFY(tab.previewPath().isEmpty());
        QVERIFY(tab.explorerPath().isEmpty());
        QVERIFY(!tab.explorerPathHistory());
        tab.setPreviewPath("/p/4.jpg");
        Q_EMIT explorer.imageClicked("/p/5.jpg");
        // The log was cleared once and then took four setter calls. The setPreviewPath() made
        // without an explorer must not add a fifth.
        QCOMPARE(explorer.calls.size(), 4);
        // The click was emitted after the explorer had been detached, so it must not arrive.
        QVERIFY(tab.events.isEmpty());
        QCOMPARE(tab.minimumWidth(), 600);
        QVERIFY(tab.confirmQuit(nullptr));
    }

    void sharedBusyOverlay()
    {
        QWidget host;
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Declared after host and so destroyed before it, which takes it out of host's child list.
        // In the other order host would try to delete an object that lives on the stack.
        CoWaitingWidget overlay(&host);
        RecordingTab shown;
        RecordingTab hidden;
        shown.setWaitingWidget(&overlay);
        hidden.setWaitingWidget(&overlay);
        QVERIFY(!shown.isWaiting());
        // Requests are counted in the shared overlay: two shows need two hides, so after the first
        // hide the tab still reports waiting. The other tab sees the same state although it asked
        // for nothing.
        shown.showWaiting(false, 0);
        shown.showWaiting(false, 0);
        QVERIFY(hidden.isWaiting());
        shown.hideWaiting();
        QVERIFY(shown.isWaiting());
        shown.hideWaiting();
        QVERIFY(!shown.isWaiting());
        // Every tab connected to the overlay hears it, whichever one started the work.
        QVERIFY(hidden.hooks.contains("waiting:1"));
        QVERIFY(hidden.hooks.contains("waiting:0"));
        // Neither tab is shown in this test, so the waiting and cancel hooks, unlike the explorer
        // hooks, do reach a hidden tab.
        Q_EMIT overlay.cancelRequested();
        QCOMPARE(hidden.hooks.last(), QStringLiteral("cancel"));

        // Without an overlay nothing happens.
        hidden.setWaitingWidget(nullptr);
        hidden.hooks.clear();
        hidden.showWaiting();
        QVERIFY(!hidden.isWaiting());
        // The request was made by a detached tab and must not wake the overlay it used before.
        QVERIFY(!overlay.isActive());
        Q_EMIT overlay.cancelRequested();
        QVERIFY(hidden.hooks.isEmpty());
    }

    void registryTakesOnlyModuleIds()
    {
        // The factory passes the parent on, which is what makes the created tab a child of the
        // widget given to create().
        auto factory = [](QWidget *parent) -> CommWidget * { return new RecordingTab(parent); };
        for (const char *id : {"intro", "tools", "nosuchtab", ""})
            QVERIFY(!CommTabRegistry::registerTab(QLatin1String(id), factory));
        // A null factory is refused even for an id that is accepted below, so hasFactory() stays
        // false and create() returns null.
        QVERIFY(!CommTabRegistry::registerTab("viewer", nullptr));
        QVERIFY(!CommTabRegistry::hasFactory("viewer"));
        QVERIFY(!CommTabRegistry::create("viewer", nullptr));
        QVERIFY(CommTabRegistry::registerTab("viewer", factory));
        QWidget parent;
        // The new tab is owned by parent and is deleted with it when the test returns.
        CommWidget *tab = CommTabRegistry::create("viewer", &parent);
        QVERIFY(qobject_cast<RecordingTab *>(tab));
        QCOMPARE(tab->parentWidget(), &parent);
        // The registry is reached through static functions and outlives this test, so the entry
        // has to be removed or later code in the same process would still find the factory.
        CommTabRegistry::unregisterTab("viewer");
        QVERIFY(!CommTabRegistry::hasFactory("viewer"));
    }
};

LV_TEST_CLASS(TstCommWidget)
#include "tst_commwidget.moc"
