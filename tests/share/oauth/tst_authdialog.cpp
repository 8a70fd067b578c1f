#include "LvTest.h"

#include "../FakeServiceServer.h"

#include "AuthDialog.h"
#include "CoWebView.h"
#include "OAuth2.h"
#include "ServiceSettings.h"
#include "WidgetGallery.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Before the application object exists: the engine shares its GL contexts and
// draws through Qt Quick's software renderer where there is no OpenGL (the offscreen
// platform).
const bool kAuthDialogEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

const QByteArray kSignInPage =
    "<!DOCTYPE html><html><head><title>Test service: sign in</title></head>"
    "<body style='font-family:sans-serif;margin:40px'><h1>Sign in to the test service</h1>"
    "<p>Lumivandra X asks to upload photos to your albums.</p>"
    "<form><input name='user' placeholder='Account'> <input type='password' placeholder='Password'> "
    "<button type='button'>Allow</button></form></body></html>";

// A sign-in page that keeps the value in its local and session storage, a lasting
// cookie and a database of its own, reads them back and then goes on to next; a
// store that refuses sends it elsewhere.
QByteArray storingPage(const QByteArray &value, const QByteArray &next)
{
    return "<!DOCTYPE html><html><head><title>Storing</title><script>"
           "function fail(e) { location.href = '/failed?' + encodeURIComponent(String(e)); }"
           "try {"
           "  localStorage.setItem('lvlocal', 'local" + value + "');"
           "  sessionStorage.setItem('lvsession', 'session" + value + "');"
           "  document.cookie = 'lvpage=page" + value + "; max-age=86400; path=/';"
           "  if (localStorage.getItem('lvlocal') !== 'local" + value + "' || document.cookie.indexOf('page" + value + "') < 0)"
           "    throw 'not kept';"
           "  const open = indexedDB.open('lvdb', 1);"
           "  open.onupgradeneeded = () => open.result.createObjectStore('s');"
           "  open.onerror = () => fail(open.error);"
           "  open.onsuccess = () => {"
           "    const t = open.result.transaction('s', 'readwrite');"
           "    t.objectStore('s').put('database" + value + "', 'k');"
           "    t.oncomplete = () => { open.result.close(); location.href = '" + next + "'; };"
           "    t.onerror = () => fail(t.error);"
           "  };"
           "} catch (e) { fail(e); }"
           "</script></head><body>Signing in</body></html>";
}

LvShareTest::FakeAnswer authDialogHtml(const QByteArray &body)
{
    return {200, "text/html; charset=utf-8", body, {}};
}

// Runs the dialog until it ends, at most timeoutMs; its exec() result, or -1.
int authDialogRun(OAuth::AuthDialog &dialog, int timeoutMs = 30000)
{
    QTimer guard;
    guard.setSingleShot(true);
    int result = -1;
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(-1); });
    guard.start(timeoutMs);
    result = dialog.exec();
    return result;
}

} // namespace

class TstAuthDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(kAuthDialogEngineReady);
        QString reason;
        if (!CoWebView::isEngineAvailable(&reason))
            QSKIP(qPrintable("the web engine cannot start here: " + reason));
        QVERIFY(mServer.start(nullptr));
        // Run as a child by signInLeavesNothingOnDisk: the sign-in sets the service's
        // session cookie, a lasting one, and its page stores values of its own in
        // every store a page has before it goes on to the redirect.
        const QByteArray callback = "/oauth/callback.php?code=abc&state=s%201#frag=1";
        QList<QPair<QByteArray, QByteArray>> signIn{{"Location", callback}};
        const QByteArray session = qgetenv("LV_TEST_SESSION_COOKIE");
        if (!session.isEmpty()) {
            signIn = {{"Location", "/store"}, {"Set-Cookie", "lvsession=" + session + "; Max-Age=86400; Path=/; HttpOnly"}};
            mServer.answer("/store", authDialogHtml(storingPage(session, callback)));
        }
        mServer.answer("/signin", {302, "text/html", "", signIn});
        mServer.answer("/oauth/callback.php", authDialogHtml("<html><head><title>Done</title></head></html>"));
        mServer.answer("/oob", authDialogHtml("<html><head><title>Success code=4/abc</title></head></html>"));
        mServer.answer("/o/oauth2/auth", authDialogHtml(kSignInPage));
    }

    void parsesRedirectParameters()
    {
        const QMap<QString, QString> params = OAuth::OAuthBase::parseParameters("a=1&b&=2&q=x%20y&p=1+2&a=3");
        QCOMPARE(params, (QMap<QString, QString>{{"a", "3"}, {"q", "x y"}, {"p", "1+2"}}));
        // At most 256 pieces are read.
        QByteArray many;
        for (int i = 0; i < 300; ++i)
            many += "k" + QByteArray::number(i) + "=v&";
        QCOMPARE(OAuth::OAuthBase::parseParameters(many).size(), 256);
        QVERIFY(OAuth::OAuthBase::parseParameters(QByteArray()).isEmpty());
    }

    void endsAtTheRedirectWithItsQuery()
    {
        OAuth::AuthDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Lumivandra X"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.webView()->minimumSize(), QSize(900, 450));
        dialog.openUrl(QUrl(mServer.url("/signin")), mServer.url("/oauth/callback.php"));
        QCOMPARE(authDialogRun(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.captured(), QByteArray("code=abc&state=s%201"));
        QCOMPARE(OAuth::OAuthBase::parseParameters(dialog.captured()).value("state"), QString("s 1"));
    }

    // What a sign-in stores stays in memory: once a program that signed in has
    // ended, no file under its home holds the session cookie the service set, nor
    // what the sign-in page kept in its local and session storage, a cookie of its
    // own and its database; the engine kept no profile folder there.
    void signInLeavesNothingOnDisk()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray session = "s" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "q";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LV_TEST_HOME", home.path());
        environment.insert("LV_TEST_SESSION_COOKIE", QString::fromLatin1(session));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"authdialog", "endsAtTheRedirectWithItsQuery"});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 0);
        QStringList files;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        QVERIFY2(!files.join(' ').contains("QtWebEngine"), qPrintable(files.join('\n')));
        // The value as the stores may keep it: in single bytes or in UTF-16.
        QByteArray wide;
        for (const char c : session)
            wide += QByteArray(1, c) + '\0';
        for (const QString &file : qAsConst(files)) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(session) && !bytes.contains(wide), qPrintable(file));
        }
    }

    void outOfBandReadsTheCodeFromTheTitle()
    {
        OAuth::AuthDialog dialog;
        dialog.openUrl(QUrl(mServer.url("/oob")), "urn:ietf:wg:oauth:2.0:oob");
        QCOMPARE(authDialogRun(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.captured(), QByteArray("code=4/abc"));
        QCOMPARE(OAuth::OAuthBase::parseParameters(dialog.captured()),
                 (QMap<QString, QString>{{"code", "4/abc"}}));

        // Another redirect does not read titles.
        OAuth::AuthDialog other;
        other.openUrl(QUrl(mServer.url("/oob")), mServer.url("/elsewhere"));
        QCOMPARE(authDialogRun(other, 3000), -1);

        // Nor is a code taken from the title of another site's page: the sign-in
        // page at 127.0.0.1 leads to one at "localhost" (the same server).
        mServer.answer("/leave", {302, "text/html", "",
                                  {{"Location", QString("http://localhost:%1/oob").arg(mServer.serverPort()).toUtf8()}}});
        OAuth::AuthDialog foreign;
        QString landed;
        QObject::connect(foreign.webView(), &CoWebView::titleChanged, [&](const QString &title) { landed = title; });
        foreign.openUrl(QUrl(mServer.url("/leave")), "urn:ietf:wg:oauth:2.0:oob");
        QCOMPARE(authDialogRun(foreign, 5000), -1);
        QCOMPARE(landed, QString("Success code=4/abc")); // the page was shown
        QVERIFY(foreign.captured().isEmpty());
    }

    void closeEndsTheSignInWithFailure()
    {
        OAuth::ServiceSettings::setTestHost(mServer.base());
        OAuth::Picasa client;
        OAuth::ServiceSettings::setTestHost(QString());
        client.setClientId("id");
        client.lastError = "before";
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        bool pageShown = false;
        QString shotError;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<OAuth::AuthDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            QObject::connect(dialog->webView(), &CoWebView::titleChanged, [&](const QString &title) {
                pageShown = title == "Test service: sign in";
            });
            if (!LvTest::waitFor([&] { return pageShown; }, 30000))
                shotError = "the sign-in page did not load";
            const QString out = qEnvironmentVariable("LV_SHOT_DIR");
            if (!out.isEmpty() && QGuiApplication::platformName() == "xcb") {
                QDir().mkpath(out);
                Gallery::settle(1500);
                if (!Gallery::shoot(dialog, out + "/auth_dialog.png", "tst_authdialog"))
                    shotError = "no screenshot";
            }
            auto *close = dialog->findChild<QDialogButtonBox *>("authButtons")->button(QDialogButtonBox::Close);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        poll.start(20);
        client.authorize(7);
        QVERIFY(LvTest::waitFor([&] { return !spy.isEmpty(); }, 60000));
        QTest::qWait(50);
        QVERIFY2(shotError.isEmpty(), qPrintable(shotError));
        QVERIFY(pageShown);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0), (QVariantList{false, 7}));
        QCOMPARE(client.lastError, QString());
        QVERIFY(mServer.requestsTo("/o/oauth2/auth").value(0).query().startsWith("client_id=id&redirect_uri=urn"));
    }

private:
    LvShareTest::FakeServiceServer mServer;
};

LV_TEST_CLASS(TstAuthDialog)
#include "tst_authdialog.moc"
