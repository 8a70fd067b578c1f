/*
 * Runs a CoWebView on the real web engine and checks which notices it sends and in what order.
 * Recorder turns each signal into a short text, so a test can compare a whole sequence at once.
 * The engine answers asynchronously; the tests therefore wait for an event with a time limit
 * before they compare. Content comes from the program's resources or from inline HTML. The cookie
 * test goes through getPrivate() to the engine profile that the views share.
 */
#include "LvTest.h"

#include "CoWebView.h"
#include "CoWebViewPrivate.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Before the application object exists: the engine shares its GL contexts. The
// view starts the engine in the form this user's process may run it.
const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

const QString kPage = QStringLiteral("qrc:///res/webtest/page.html");

// Every notice of a view, in the order it came.
struct Recorder
{
    // The lambdas hold this, so a copy of a Recorder would receive no events.
    explicit Recorder(CoWebView *view)
    {
        QObject::connect(view, &CoWebView::loadFinished, [this](bool ok) { events << QStringLiteral("load:%1").arg(ok); });
        QObject::connect(view, &CoWebView::urlChanged, [this](const QUrl &url) { events << "url:" + url.toString(); });
        QObject::connect(view, &CoWebView::titleChanged, [this](const QString &t) { events << "title:" + t; });
        QObject::connect(view, &CoWebView::javaScriptFinished, [this](const QString &result, const QString &id) {
            // A null result gets a mark of its own, to tell it from an empty string.
            events << QStringLiteral("js:%1=%2").arg(id, result.isNull() ? QStringLiteral("<null>") : result);
        });
    }
    bool waitForLoad()
    {
        // Any outcome ends the wait, "load:0" as well as "load:1"; the caller checks which one it
        // was.
        return LvTest::waitFor([this] { return !events.filter(QRegularExpression("^load:")).isEmpty(); }, 20000);
    }
    bool waitFor(const QString &event)
    {
        return LvTest::waitFor([&] { return events.contains(event); }, 10000);
    }
    QStringList events;
};

} // namespace

class TstWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kEngineReady); }

    void pageFromTheResourcesLoadsAndRunsScripts()
    {
        CoWebView view;
        QCOMPARE(view.sizeHint(), QSize(200, 100));
        Recorder rec(&view);
        view.load(QUrl(kPage));
        QVERIFY(rec.waitForLoad());
        // Gives late or surplus notices time to arrive, since the whole list is compared.
        QTest::qWait(50);
        QCOMPARE(rec.events, (QStringList{"load:1", "url:" + kPage, "title:Map Test"}));
        rec.events.clear();

        // Scripts with and without a return id; each id reports once, in order.
        view.runJavaScript("setLocation(48.5,9);", QString());
        // The script before it has an empty id and leaves no entry, but its effect shows here: the
        // location is the one it set.
        view.runJavaScript("getLocation();", "result");
        view.runJavaScript("1 + 2", "sum");
        view.runJavaScript("noSuchFunction();", "broken");
        view.runJavaScript("void 0", "nothing");
        // Results come in the order of the calls, so waiting for the last one covers the others. A
        // script that fails and one that returns nothing both report null.
        QVERIFY(rec.waitFor("js:nothing=<null>"));
        QCOMPARE(rec.events, (QStringList{"js:result=48.5,9", "js:sum=3", "js:broken=<null>", "js:nothing=<null>"}));
    }

    void htmlTakesItsBaseAddress_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("location");
        QTest::newRow("resource base") << QUrl("qrc:///res/webtest/") << "0,0";
        // Without a base the relative "script.js" leads nowhere, getLocation stays undefined, and
        // the script below yields null.
        QTest::newRow("no base") << QUrl() << "<null>";
    }
    void htmlTakesItsBaseAddress()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, location);
        CoWebView view;
        Recorder rec(&view);
        view.loadHtml("<html><head><title>Inline</title><script src=\"script.js\"></script></head></html>", base);
        QVERIFY(rec.waitForLoad());
        // value() gives an empty string when the entry is missing, so the comparison fails without
        // a crash. Entry 1, the address, is not checked.
        QCOMPARE(rec.events.value(0), QStringLiteral("load:1"));
        QCOMPARE(rec.events.value(2), QStringLiteral("title:Inline"));
        // Only a base address lets the page's own script be found.
        view.runJavaScript("typeof getLocation === 'function' ? getLocation() : undefined", "where");
        QVERIFY(rec.waitFor("js:where=" + location));
    }

    void failedLoadGivesNoAddressOrTitle()
    {
        CoWebView view;
        Recorder rec(&view);
        view.load(QUrl("qrc:///res/webtest/missing.html"));
        QVERIFY(rec.waitForLoad());
        // Time for a stray address or title to show up before the list is compared.
        QTest::qWait(50);
        QCOMPARE(rec.events, QStringList{"load:0"});
    }

    void internalNotices()
    {
        CoWebView view;
        Recorder rec(&view);
        // Code 3 produces no notice. In the calls below 1 is the address, 2 the title and 0 the
        // end of loading; the signals come at once, so no wait is needed.
        view.notifyFromInternal(3, QStringLiteral("x"));
        view.notifyFromInternal(1, QStringLiteral("http://example.org/a b"));
        view.notifyFromInternal(2, QStringLiteral("T"));
        view.notifyFromInternal(0, false);
        QCOMPARE(rec.events, (QStringList{"url:http://example.org/a b", "title:T", "load:0"}));
    }

    void clearingCookiesReachesEveryView()
    {
        CoWebView first;
        QWebEngineProfile *profile = first.getPrivate()->view->page()->profile();
        // Off the record: nothing of what the pages store goes to disk.
        QVERIFY(profile->isOffTheRecord());
        // Cookies cleared through the views must not touch the engine's default profile.
        QVERIFY(profile != QWebEngineProfile::defaultProfile());
        QWebEngineCookieStore *store = profile->cookieStore();
        // Both spies have to exist before the cookie is set, or its notice could be missed.
        QSignalSpy addedSpy(store, &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removedSpy(store, &QWebEngineCookieStore::cookieRemoved);
        QNetworkCookie cookie("session", "abc");
        cookie.setDomain("localhost");
        cookie.setPath("/");
        store->setCookie(cookie, QUrl("http://localhost/"));
        // The store works asynchronously: clearing before the cookie has arrived might find
        // nothing to remove.
        QVERIFY(LvTest::waitFor([&] { return addedSpy.count() > 0; }, 10000));

        // A static call that names no view, yet it must reach the profile that first uses.
        CoWebView::clearCookies();
        QVERIFY(LvTest::waitFor([&] { return removedSpy.count() > 0; }, 10000));
        QCOMPARE(removedSpy.first().first().value<QNetworkCookie>().name(), QByteArray("session"));
        // A view made later uses the same, now empty, store.
        CoWebView later;
        QCOMPARE(later.getPrivate()->view->page()->profile(), profile);
    }
};

LV_TEST_CLASS(TstWebView)
#include "tst_webview.moc"
