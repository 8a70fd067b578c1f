// The update report: what it says, where it goes, that it goes once, and that
// nothing about the answer can hold the program.
#include "LvTest.h"

#include "CoConfig.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "UpdateChecker.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <atomic>

namespace {
// Runs UpdateChecker against a small web server inside the test and checks what it sends, which
// addresses it refuses and how it stops. A test starts ReportServer with one way of answering,
// stores its address as Update/Endpoint, calls check() and waits until the server has recorded the
// request. The server lives in the test's own thread, so it accepts and answers only while a wait
// runs the event loop; the checker does its network work on a worker thread. Most tests make their
// own checker, while the closing one goes through the main window and the shared instance.
const QString kBuildUpdatecheck = QStringLiteral("293");
}

// A web server on 127.0.0.1 that records each request and answers as told.
class ReportServer : public QObject
{
    Q_OBJECT
public:
    // Ok sends a complete short answer. Never reads the request and stays silent. Redirect points
    // to another path on this same server, so following it would be recorded as a second request.
    // Endless announces 1 GiB of body and keeps sending, up to kEndlessLimit.
    enum class Answer { Ok, Never, Redirect, Endless };

    struct Request
    {
        QByteArray method;
        QByteArray target;
        QByteArray contentType;
    };

    explicit ReportServer(Answer answer)
        : mAnswer(answer)
    {
        connect(&mServer, &QTcpServer::newConnection, this, &ReportServer::onConnection);
        // No port is given, so the system picks a free one; address() is right only after this
        // call.
        mServer.listen(QHostAddress::LocalHost);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }

    QList<Request> requests;
    // Counts accepted connections, even those that never send a full request, so zero is a
    // stronger finding than an empty request list.
    int connections = 0;
    bool closedByClient = false;
    // Bytes handed to the socket for sending, not bytes the client is known to have read.
    qint64 bodyWritten = 0;
    static constexpr qint64 kEndlessLimit = 64 * 1024 * 1024;

private Q_SLOTS:
    void onConnection()
    {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = mServer.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The server never closes a connection itself, so an end before the limit is the
                // client's doing.
                if (mAnswer == Answer::Endless && bodyWritten < kEndlessLimit)
                    closedByClient = true;
                // The socket is still emitting this signal, so it may only be deleted later.
                socket->deleteLater();
            });
        }
    }

private:
    void onRead(QTcpSocket *socket)
    {
        // A request can arrive in several pieces. The buffer of this socket collects them until
        // the empty line that ends the headers has come.
        QByteArray &buffer = mBuffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // Takes the headers and the four bytes of the empty line away; what follows stays for the
        // next read.
        buffer.remove(0, end + 4);
        Request request;
        // A first line such as "GET /xmac.php?os=x HTTP/1.1" splits into method, target and
        // version. value() gives an empty array for a part that is absent.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (const QByteArray &line : lines.mid(1)) {
            // Header names ignore case, so the name is compared in lower case while the value is
            // cut from the line as sent. The name with its colon is 13 characters long.
            if (line.toLower().startsWith("content-type:"))
                request.contentType = line.mid(13).trimmed();
        }
        requests << request;
        switch (mAnswer) {
        case Answer::Ok:
            // The length matches the two bytes of "ok", so the client knows the answer is complete
            // although the connection stays open.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok");
            break;
        case Answer::Never:
            break;
        case Answer::Redirect:
            socket->write(QStringLiteral("HTTP/1.1 302 Found\r\nLocation: %1/elsewhere\r\nContent-Length: 0\r\n\r\n")
                              .arg(address())
                              .toLatin1());
            break;
        case Answer::Endless:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\nContent-Type: text/plain\r\n\r\n");
            // Each time some bytes have left, feed() tops up the rest; the direct call after this
            // starts the cycle.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
            feed(socket);
            break;
        }
    }

    // Keeps a little in flight until the client hangs up or the limit is reached.
    void feed(QTcpSocket *socket)
    {
        static const QByteArray chunk(16 * 1024, 'x');
        // Stops once 32 KiB are waiting: from empty, two chunks of 16 KiB go in. This keeps memory
        // small, however slowly the client reads. The limit equals 4096 chunks, so bodyWritten can
        // land on it exactly.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * chunk.size() &&
               bodyWritten < kEndlessLimit) {
            socket->write(chunk);
            bodyWritten += chunk.size();
        }
    }

    Answer mAnswer;
    QTcpServer mServer;
    QHash<QTcpSocket *, QByteArray> mBuffers;
};

class TstUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        // Straight to 127.0.0.1, whatever the machine's proxy.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Clears the address a former test stored, since that server is gone. The build number is not
    // reset here; tests that depend on it set it themselves.
    void init() { CoConfig::setValue(QStringLiteral("Update/Endpoint"), QString()); }

    void reportSaysWhatStartThisIs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("exec");
        QTest::newRow("new installation") << "" << "first";
        QTest::newRow("new build") << "292" << "update";
        QTest::newRow("same build") << "293" << "";
    }
    void reportSaysWhatStartThisIs()
    {
        QFETCH(QString, stored);
        QFETCH(QString, exec);
        ReportServer server(ReportServer::Answer::Ok);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), stored);

        UpdateChecker checker;
        QCOMPARE(checker.isNewInstall(), stored.isEmpty());
        // An empty stored number differs from the build too, so a new installation also counts as
        // updated. The first row still expects "first", so that case has to win over "update".
        QCOMPARE(checker.isUpdated(), stored != kBuildUpdatecheck);
        // Taken before check() and again after the request is in, so the two times enclose the "z"
        // value.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        checker.check();
        // The build number is stored at once, before any answer.
        QCOMPARE(CoConfig::stringValue("Update/BuildNumber", QString()), kBuildUpdatecheck);
        QVERIFY(!checker.isNewInstall());
        QVERIFY(!checker.isUpdated());

        QVERIFY(LvTest::waitFor([&] { return server.requests.size() == 1; }));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const ReportServer::Request request = server.requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
        // The request target has no scheme or host; a made-up one turns it into an address that
        // QUrl can take apart.
        const QUrl url(QStringLiteral("http://h") + QString::fromLatin1(request.target));
        QCOMPARE(url.path(), QStringLiteral("/xmac.php"));

        const QUrlQuery query(url);
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        // The order of the keys is checked as well. For the same build "exec" is left out
        // altogether, not sent empty.
        QStringList expected{"os", "v", "bn"};
        if (!exec.isEmpty())
            expected << "exec";
        expected << "lang" << "z";
        QCOMPARE(keys, expected);
        QCOMPARE(query.queryItemValue("os", QUrl::FullyDecoded), UpdateChecker::osText());
        QCOMPARE(query.queryItemValue("v"), QStringLiteral("2.9"));
        QCOMPARE(query.queryItemValue("bn"), kBuildUpdatecheck);
        QCOMPARE(query.queryItemValue("exec"), exec);
        QCOMPARE(query.queryItemValue("lang", QUrl::FullyDecoded), QLocale::system().name());
        const qint64 z = query.queryItemValue("z").toLongLong();
        QVERIFY(z >= before && z <= after);
        // The ":" of the system text travels encoded.
        QVERIFY(request.target.contains("os=" + QUrl::toPercentEncoding(UpdateChecker::osText()) + "&v=2.9&"));

        // The answer ends the worker's thread; a second check sends nothing.
        QVERIFY(LvTest::waitFor([&] { return checker.workerThread()->isFinished(); }));
        checker.check();
        // Gives a wrongly sent second request time to arrive before the count.
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 1);
    }

    void endpointMustBeAWebAddress_data()
    {
        // "%1" stands for the server's port. An empty path in the second column means the address
        // has to be refused.
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1" << "";
        QTest::newRow("file") << "file:///tmp/report" << "";
        QTest::newRow("no scheme") << "127.0.0.1:%1" << "";
        QTest::newRow("no host") << "http://" << "";
        // Refused although scheme and host are good.
        QTest::newRow("with a query") << "http://127.0.0.1:%1/?a=b" << "";
        // The slash at the end must not lead to a double one before the file name.
        QTest::newRow("trailing slash") << "http://127.0.0.1:%1/" << "/xmac.php";
        QTest::newRow("below a path") << "http://127.0.0.1:%1/base" << "/base/xmac.php";
        QTest::newRow("capital scheme") << "HTTP://127.0.0.1:%1" << "/xmac.php";
    }
    void endpointMustBeAWebAddress()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, path);
        ReportServer server(ReportServer::Answer::Ok);
        const QString port = server.address().section(QLatin1Char(':'), -1);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"),
                           endpoint.contains("%1") ? endpoint.arg(port) : endpoint);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QString());

        UpdateChecker checker;
        checker.check();
        // Whether or not anything goes out, this build is now the known one.
        QCOMPARE(CoConfig::stringValue("Update/BuildNumber", QString()), kBuildUpdatecheck);
        if (path.isEmpty()) {
            // A refused address starts no worker thread at all, so workerThread() is null.
            QVERIFY(!checker.workerThread());
            QTest::qWait(100);
            QCOMPARE(server.connections, 0);
            return;
        }
        QVERIFY(LvTest::waitFor([&] { return server.requests.size() == 1; }));
        // Only the path matters here; the query is left to reportSaysWhatStartThisIs().
        QCOMPARE(QUrl(QString::fromLatin1(server.requests.first().target)).path(), path);
    }

    void systemText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("major only") << "12" << "debian:12";
        // The parts are read as numbers, so "04" becomes 4.
        QTest::newRow("major and minor") << "22.04" << "debian:22.4";
        QTest::newRow("three parts") << "10.14.2" << "debian:10.14.2";
        // No more than three parts are kept.
        QTest::newRow("four parts") << "39.1.2.5" << "debian:39.1.2";
        // Reading ends at the first part that is not a number, so the 1 after the "x" is not used.
        QTest::newRow("minor not a number") << "3.x.1" << "debian:3";
        QTest::newRow("micro not a number") << "3.1.beta" << "debian:3.1";
        QTest::newRow("no number") << "rolling" << "debian:";
        QTest::newRow("empty") << "" << "debian:";
        // A negative major counts as no number, and the 2 behind it is dropped too. The name and
        // its colon remain.
        QTest::newRow("negative major") << "-1.2" << "debian:";
    }
    void systemText()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(UpdateChecker::osText(QStringLiteral("debian"), version), expected);
    }

    void redirectIsNotFollowed()
    {
        ReportServer server(ReportServer::Answer::Redirect);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        UpdateChecker checker;
        checker.check();
        // The redirect itself has to end the worker's thread, as any other answer does.
        QVERIFY(LvTest::waitFor([&] { return checker.workerThread() && checker.workerThread()->isFinished(); }));
        QTest::qWait(100);
        // A followed redirect would show here as a second request, for "/elsewhere".
        QCOMPARE(server.requests.size(), 1);
    }

    void longAnswerIsCutOff()
    {
        ReportServer server(ReportServer::Answer::Endless);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        UpdateChecker checker;
        checker.check();
        // The client hangs up long before the server runs out of body to send.
        QVERIFY(LvTest::waitFor([&] { return server.closedByClient; }, 20000));
        QVERIFY(server.bodyWritten < ReportServer::kEndlessLimit);
        // Cutting the answer off must also end the thread, not only the connection.
        QVERIFY(LvTest::waitFor([&] { return checker.workerThread()->isFinished(); }));
    }

    void quitWithoutAnAnswer()
    {
        ReportServer server(ReportServer::Answer::Never);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        UpdateChecker checker;
        checker.check();
        // The request has to be on its way first; otherwise the quit would not meet a pending
        // answer.
        QVERIFY(LvTest::waitFor([&] { return server.requests.size() == 1; }));
        // The pending request is abandoned: the thread stops at once.
        checker.onQuit();
        // Checked with no wait in between, so onQuit() itself has to wait for the thread to end.
        QVERIFY(checker.workerThread()->isFinished());
    }

    void quitWaitsNoLongerThanItsDeadline()
    {
        ReportServer server(ReportServer::Answer::Never);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        UpdateChecker checker;
        checker.check();
        QVERIFY(LvTest::waitFor([&] { return server.requests.size() == 1; }));

        // The worker's thread is held up until the test lets it go.
        std::atomic<bool> release{false};
        std::atomic<bool> held{false};
        QObject holder;
        // An object can only change thread without a parent, so holder has none.
        holder.moveToThread(checker.workerThread());
        // The holder now belongs to the worker's thread, so this call is queued there and the loop
        // blocks that thread's event loop, not the test. The function uses local variables by
        // reference, so it must have ended before the test returns.
        QMetaObject::invokeMethod(&holder, [&] {
            held = true;
            while (!release)
                QThread::msleep(5);
        });
        // Quitting before the loop has begun would let the thread stop in time and prove nothing.
        QVERIFY(LvTest::waitFor([&] { return held.load(); }));
        // In milliseconds, and far shorter than the thread is held.
        checker.setQuitWait(50);
        checker.onQuit();
        // It came back while the thread still ran.
        QVERIFY(checker.workerThread()->isRunning());
        release = true;
        // Waits for the thread to end before the flags and holder go out of scope.
        QVERIFY(checker.workerThread()->wait(5000));
    }

    // Last: it uses the process's own checker, which reports once per process.
    void oneReportPerProcessAcrossShowsAndRebuild()
    {
        TestTabs tabs({"viewer"});
        ReportServer server(ReportServer::Answer::Ok);
        CoConfig::setValue(QStringLiteral("Update/Endpoint"), server.address());
        // The other tests use checkers of their own, so the shared one must still be unused here.
        QVERIFY(!UpdateChecker::instance()->isCheckMade());

        MainApplicationPrivate app;
        app.createMainWindow();
        QVERIFY(LvTest::waitFor([&] { return server.requests.size() == 1; }));
        app.mainWindow()->hide();
        app.mainWindow()->show();
        // Becomes null if the old window is deleted in the rebuild, so it never dangles in the
        // comparison that follows.
        QPointer<MainWindow> first = app.mainWindow();
        Q_EMIT first->restart(false);
        QVERIFY(app.mainWindow() && app.mainWindow() != first);
        QVERIFY(app.mainWindow()->isVisible());
        // Each show schedules the check a second later; none sends again.
        QTest::qWait(1500);
        // The wait is longer than the one-second delay, so a check scheduled by the last show has
        // had its turn.
        QCOMPARE(server.requests.size(), 1);
    }
};

LV_TEST_CLASS(TstUpdateCheck)
#include "tst_updatecheck.moc"
