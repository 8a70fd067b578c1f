#include "LvTest.h"

#include "AppInstance.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {
QString program()
{
    return LvTest::binaryDir() + QStringLiteral("/bin/lumivandrax");
}

// Starts a second launch of the program, on the platform given.
bool startLaunch(QProcess &process, const QStringList &arguments, const QString &workingDir = QString(),
                 const QString &platform = QStringLiteral("offscreen"))
{
    process.setProgram(program());
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    process.setProcessEnvironment(env);
    process.start();
    return process.waitForStarted(10000);
}

// Runs a second launch of the program while this process's event loop serves it.
int launch(const QStringList &arguments, const QString &workingDir = QString())
{
    QProcess process;
    if (!startLaunch(process, arguments, workingDir))
        return -1;
    if (!LvTest::waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
        return -2;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

// A request as a second launch writes it: the magic, the number of paths, then each
// path's length and UTF-8 bytes, all big-endian.
QByteArray request(const QStringList &paths)
{
    QByteArray out("LVX1");
    QDataStream stream(&out, QIODevice::WriteOnly | QIODevice::Append);
    stream << quint32(paths.size());
    for (const QString &path : paths) {
        const QByteArray bytes = path.toUtf8();
        stream << quint32(bytes.size());
        stream.writeRawData(bytes.constData(), bytes.size());
    }
    return out;
}

// Writes bytes in pieces of 4 KB, letting the listener in this process read each
// piece before the next is written; false when a piece could not go out.
bool writeInPieces(QLocalSocket &client, const QByteArray &bytes)
{
    for (int at = 0; at < bytes.size(); at += 4096) {
        client.write(bytes.mid(at, 4096));
        if (!client.waitForBytesWritten(5000))
            return false;
        QTest::qWait(1);
    }
    return true;
}

} // namespace

namespace appinstance {

// The X server's top-level windows as another client sees them: the mapped ones
// with their titles, and a close asked of one as a window manager asks it.
class XWindows
{
public:
    XWindows() : mConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(mConnection))
            return;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        mName = atom("_NET_WM_NAME");
        mProtocols = atom("WM_PROTOCOLS");
        mDelete = atom("WM_DELETE_WINDOW");
    }
    ~XWindows() { xcb_disconnect(mConnection); }

    // Mapped top-level windows by title.
    QHash<QString, xcb_window_t> shown() const
    {
        QHash<QString, xcb_window_t> windows;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mRoot), nullptr);
        if (!tree)
            return windows;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                mConnection, xcb_get_window_attributes(mConnection, children[i]), nullptr);
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (mapped)
                windows.insert(title(children[i]), children[i]);
        }
        free(tree);
        return windows;
    }
    void askToClose(xcb_window_t window) const
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = mProtocols;
        message.data.data32[0] = mDelete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(mConnection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(mConnection);
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }
    QString title(xcb_window_t window) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, window, mName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QString text;
        if (reply)
            text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        free(reply);
        return text;
    }

    xcb_connection_t *mConnection;
    xcb_window_t mRoot = 0;
    xcb_atom_t mName = XCB_ATOM_NONE;
    xcb_atom_t mProtocols = XCB_ATOM_NONE;
    xcb_atom_t mDelete = XCB_ATOM_NONE;
};

} // namespace appinstance

class TstAppInstance : public QObject
{
    Q_OBJECT

private:
    QString mFolder;

private Q_SLOTS:
    void init()
    {
        mFolder = AppInstance::defaultFolder();
        QVERIFY(!mFolder.isEmpty());
        QDir(mFolder).removeRecursively();
    }

    void secondLaunchForwardsAndExits()
    {
        QTemporaryDir dir;
        QFile file(dir.path() + "/a.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QDir(dir.path()).mkdir("sub");
        QFile inner(dir.path() + "/sub/b.png");
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.close();

        AppInstance primary;
        QList<QStringList> received;
        primary.setHandler([&](const QStringList &paths) { received << paths; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);
        QVERIFY(primary.isListening());
        QCOMPARE(LvTest::fileMode(mFolder), 0700);

        // Absolute and relative names arrive as absolute paths; what is not a file is dropped.
        QCOMPARE(launch({dir.path() + "/a.jpg", "sub/b.png", dir.path() + "/missing.jpg", dir.path()}, dir.path()), 0);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0), QStringList({dir.path() + "/a.jpg", dir.path() + "/sub/b.png"}));

        // Without files the running instance is asked to show itself.
        QCOMPARE(launch({}), 0);
        QCOMPARE(received.size(), 2);
        QVERIFY(received.at(1).isEmpty());
    }

    // Opening a handed-over file may ask whether to save first. The question stays
    // open longer than the server waits for a request: the sender has had its answer
    // before the question is answered, and the instance lives on and serves again.
    void questionOutlastsTheConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/a.jpg";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        AppInstance primary;
        QProcess sender;
        QList<QStringList> received;
        bool senderDoneFirst = false;
        primary.setHandler([&](const QStringList &paths) {
            received << paths;
            if (paths.isEmpty())
                return;
            QMessageBox question(QMessageBox::Question, "Save", "Save the changes first?",
                                 QMessageBox::Save | QMessageBox::Discard);
            QTimer::singleShot(7000, &question, [&] {
                senderDoneFirst = sender.state() == QProcess::NotRunning && sender.exitCode() == 0;
                QTest::mouseClick(question.button(QMessageBox::Discard), Qt::LeftButton);
            });
            question.exec();
        });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);
        QVERIFY(startLaunch(sender, {path}));
        QVERIFY(LvTest::waitFor([&] { return !received.isEmpty() && sender.state() == QProcess::NotRunning; }, 30000));
        QVERIFY(senderDoneFirst);
        QCOMPARE(received.at(0), QStringList({path}));
        QCOMPARE(launch({}), 0);
        QCOMPARE(received.size(), 2);
    }

    void staleSocketIsReplaced()
    {
        QVERIFY(AppInstance::prepareFolder(mFolder));
        // A socket file nobody listens on, as a crashed instance leaves it.
        const QByteArray path = QFile::encodeName(mFolder + "/instance");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(mFolder + "/instance"));

        AppInstance primary;
        int requests = 0;
        primary.setHandler([&](const QStringList &) { ++requests; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);
        QVERIFY(primary.isListening());
        QCOMPARE(launch({}), 0);
        QCOMPARE(requests, 1);
    }

    void malformedRequestsAreDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("wrong magic") << QByteArray("XXXX\0\0\0\0", 8);
        QTest::newRow("too many paths") << QByteArray("LVX1\x7f\xff\xff\xff", 8);
        QTest::newRow("path too long") << QByteArray("LVX1\0\0\0\x01\0\x01\0\0", 12);
        QTest::newRow("trailing bytes") << QByteArray("LVX1\0\0\0\0junk", 12);
        QTest::newRow("second path too long") << QByteArray("LVX1\0\0\0\x02\0\0\0\x02/a\0\x01\0\0", 18);
    }
    void malformedRequestsAreDropped()
    {
        QFETCH(QByteArray, request);
        AppInstance primary;
        int requests = 0;
        primary.setHandler([&](const QStringList &) { ++requests; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);

        QLocalSocket client;
        client.connectToServer(primary.socketPath());
        QVERIFY(LvTest::waitFor([&] { return client.state() == QLocalSocket::ConnectedState; }));
        client.write(request);
        QVERIFY(LvTest::waitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }));
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(requests, 0);
    }

    // A large request written in small pieces, as a second launch with many files
    // sends it, is decoded once, when its last piece has come, and every file
    // arrives; one cut short before its end opens nothing.
    void requestInPiecesIsDecodedOnce()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 4096; ++i) {
            const QString path = dir.path() + QStringLiteral("/photo-%1-%2.jpg").arg(i % 64).arg(QString(40, 'x'));
            if (i < 64)
                QVERIFY(LvTest::writeFile(path, "x"));
            paths << path;
        }
        const QByteArray whole = request(paths);
        QVERIFY(whole.size() > 64 * 4096);

        AppInstance primary;
        QList<QStringList> received;
        primary.setHandler([&](const QStringList &list) { received << list; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);

        QLocalSocket client;
        client.connectToServer(primary.socketPath());
        QVERIFY(client.waitForConnected(5000));
        QVERIFY(writeInPieces(client, whole));
        QVERIFY(LvTest::waitFor([&] { return !received.isEmpty(); }, 10000));
        QCOMPARE(primary.decodedRequests(), 1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first(), paths);
        QVERIFY(client.bytesAvailable() > 0 || client.waitForReadyRead(5000));
        QCOMPARE(client.read(1), QByteArray("K"));

        // Cut short: the sender goes away with the last piece missing.
        QLocalSocket cut;
        cut.connectToServer(primary.socketPath());
        QVERIFY(cut.waitForConnected(5000));
        QVERIFY(writeInPieces(cut, whole.left(whole.size() - 10)));
        cut.disconnectFromServer();
        QTest::qWait(200);
        QCOMPARE(primary.decodedRequests(), 1);
        QCOMPARE(received.size(), 1);
    }

    // Senders of the same user that connect and never finish, or send without end,
    // make the instance hold no more than a few connections and a few megabytes:
    // the rest are closed at once, long before a request would time out, and the
    // instance serves the next launch once they are gone.
    void pendingRequestsAreBounded()
    {
        AppInstance primary;
        int requests = 0;
        primary.setHandler([&](const QStringList &) { ++requests; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);
        std::vector<std::unique_ptr<QLocalSocket>> senders;
        auto startSenders = [&](int count, const QByteArray &bytes) {
            senders.clear();
            for (int i = 0; i < count; ++i) {
                senders.emplace_back(new QLocalSocket);
                senders.back()->connectToServer(primary.socketPath());
                if (!senders.back()->waitForConnected(5000))
                    return false;
                senders.back()->write(bytes);
            }
            return true;
        };
        auto connected = [&] {
            int n = 0;
            for (const auto &sender : senders)
                n += sender->state() == QLocalSocket::ConnectedState;
            return n;
        };

        // Forty that send the start of a request and wait.
        QVERIFY(startSenders(40, QByteArray("LVX1\0\0\0\x01", 8)));
        QVERIFY(LvTest::waitFor([&] { return connected() <= 8; }, 3000));
        QVERIFY(connected() >= 1);
        senders.clear();
        QVERIFY(LvTest::waitFor([&] { return primary.bytesInFlight() == 0; }));

        // Six that each send 4 MB of a request of 4096 paths of 4 KB.
        QByteArray path(4 + 4096, 'a');
        path.replace(0, 4, QByteArray("\0\0\x10\0", 4));
        const QByteArray start = QByteArray("LVX1\0\0\x10\0", 8) + path.repeated(1000);
        QVERIFY(startSenders(6, start));
        qint64 most = 0;
        LvTest::waitFor([&] {
            most = qMax(most, primary.bytesInFlight());
            return false;
        }, 3000);
        QVERIFY2(most <= 12 << 20, qPrintable(QString::number(most)));
        QVERIFY(connected() < 6);
        senders.clear();

        QCOMPARE(launch({}), 0);
        QCOMPARE(requests, 1);
    }

    // A sender the running instance closes because all its connections are taken
    // tries again until its deadline: it gets through once a connection is free,
    // and fails only when none is free before the deadline.
    void refusedSenderTriesAgain_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("freed before the deadline") << 600 << 8000 << true;
        QTest::newRow("held past the deadline") << 4000 << 1000 << false;
    }
    void refusedSenderTriesAgain()
    {
        QFETCH(int, holdMs);
        QFETCH(int, timeoutMs);
        QFETCH(bool, delivered);
        QTemporaryDir dir;
        const QString path = dir.path() + "/a.jpg";
        QVERIFY(LvTest::writeFile(path, "x"));

        AppInstance primary;
        QList<QStringList> received;
        primary.setHandler([&](const QStringList &paths) { received << paths; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);
        // Senders of a request that never ends take every connection served.
        std::vector<std::unique_ptr<QLocalSocket>> stalled;
        for (int i = 0; i < AppInstance::kMaxConnections; ++i) {
            stalled.emplace_back(new QLocalSocket);
            stalled.back()->connectToServer(primary.socketPath());
            QVERIFY(stalled.back()->waitForConnected(5000));
            stalled.back()->write(QByteArray("LVX1\0\0\0\x01", 8));
        }
        QVERIFY(LvTest::waitFor([&] { return primary.connectionsInFlight() == AppInstance::kMaxConnections; }));

        bool ok = false;
        QString error;
        qint64 elapsed = 0;
        std::unique_ptr<QThread> sender(QThread::create([&] {
            QElapsedTimer timer;
            timer.start();
            ok = AppInstance::forward(mFolder, {path}, timeoutMs, &error);
            elapsed = timer.elapsed();
        }));
        sender->start();
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, this, [&] { stalled.clear(); });
        release.start(holdMs);
        QVERIFY(LvTest::waitFor([&] { return sender->isFinished(); }, 20000));
        QVERIFY2(ok == delivered, qPrintable(error));
        if (delivered) {
            // Through only once the stalled senders were gone.
            QVERIFY2(elapsed >= holdMs - 100, qPrintable(QString::number(elapsed)));
            QVERIFY(LvTest::waitFor([&] { return !received.isEmpty(); }));
            QCOMPARE(received, QList<QStringList>({{path}}));
        } else {
            // Tried until the deadline, not past it by much.
            QVERIFY2(elapsed >= timeoutMs - 100 && elapsed < timeoutMs + 1500, qPrintable(QString::number(elapsed)));
            QTest::qWait(100);
            QVERIFY(received.isEmpty());
        }
    }

    // Files double-clicked together while the window is busy: more senders than
    // connections served wait at once, each with a request long enough to arrive in
    // several pieces. Every request arrives whole, once, while the instance never
    // serves more connections or holds more bytes than its bounds.
    void simultaneousLaunchesAllArrive()
    {
        constexpr int kSenders = 8;
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 40; ++i) {
            files << dir.path() + QStringLiteral("/%1-%2.jpg").arg(i).arg(QString(200, 'p'));
            QVERIFY(LvTest::writeFile(files.last(), "x"));
        }
        QList<QStringList> sent;
        for (int s = 0; s < kSenders; ++s) {
            QStringList paths;
            for (int i = 0; i < 2000; ++i)
                paths << files.at((s + i) % files.size());
            paths.prepend(files.at(s));
            sent << paths;
        }

        AppInstance primary;
        QList<QStringList> received;
        primary.setHandler([&](const QStringList &paths) { received << paths; });
        QCOMPARE(primary.start(mFolder, {}), AppInstance::Start::Primary);

        std::vector<std::unique_ptr<QThread>> senders;
        std::vector<QString> errors(kSenders);
        std::vector<int> ok(kSenders, 0);
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back(QThread::create([&, s] {
                ok[s] = AppInstance::forward(mFolder, sent.at(s), 10000, &errors[s]);
            }));
            senders.back()->start();
        }
        // The window is busy while they all connect and write.
        QThread::msleep(500);
        int mostConnections = 0;
        qint64 mostBytes = 0;
        const bool finished = LvTest::waitFor([&] {
            mostConnections = qMax(mostConnections, primary.connectionsInFlight());
            mostBytes = qMax(mostBytes, primary.bytesInFlight());
            for (const auto &sender : senders)
                if (!sender->isFinished())
                    return false;
            return true;
        }, 30000);
        QVERIFY(finished);
        for (int s = 0; s < kSenders; ++s)
            QVERIFY2(ok[s], qPrintable(QStringLiteral("sender %1: %2").arg(s).arg(errors[s])));
        QVERIFY(LvTest::waitFor([&] { return received.size() >= kSenders; }));
        QTest::qWait(50);
        auto byFirst = [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); };
        std::sort(received.begin(), received.end(), byFirst);
        std::sort(sent.begin(), sent.end(), byFirst);
        QCOMPARE(received.size(), kSenders);
        QVERIFY(received == sent);
        QVERIFY2(mostConnections >= 2 && mostConnections <= AppInstance::kMaxConnections,
                 qPrintable(QString::number(mostConnections)));
        QVERIFY(mostBytes <= AppInstance::kMaxBytesInFlight);
    }

    // A second start opens a single connection to the running instance, the one
    // that carries its request.
    void secondStartConnectsOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/a.jpg";
        QVERIFY(LvTest::writeFile(path, "x"));
        QVERIFY(AppInstance::prepareFolder(mFolder));
        const QByteArray expected = request({path});

        // A listener answering as the running instance does.
        QLocalServer server;
        QVERIFY(server.listen(mFolder + "/instance"));
        int connections = 0;
        QByteArray got;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *socket = server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                    const QByteArray bytes = socket->readAll();
                    got += bytes;
                    if (got.size() >= expected.size())
                        socket->write("K");
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });

        AppInstance::Start result = AppInstance::Start::Failed;
        std::unique_ptr<QThread> second(QThread::create([&] {
            AppInstance instance;
            result = instance.start(mFolder, {path});
        }));
        second->start();
        QVERIFY(LvTest::waitFor([&] { return second->isFinished(); }, 20000));
        QTest::qWait(200);
        QCOMPARE(result, AppInstance::Start::Forwarded);
        QCOMPARE(got, expected);
        QCOMPARE(connections, 1);
    }

    // A second start whose file the running instance does not take (every
    // connection it serves is taken, so it closes the new one at once) gives up
    // after its time, as a start the desktop sees fail: the reason on its error
    // output, and a message that names the file, its window titled with it, until
    // the user closes it; no main window of its own. On an X server.
    void aSecondStartThatCannotHandOverSaysSo()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QTemporaryDir dir;
        const QString path = dir.path() + "/harbour.jpg";
        QVERIFY(LvTest::writeFile(path, "x"));
        QVERIFY(AppInstance::prepareFolder(mFolder));
        QLocalServer busy;
        QVERIFY(busy.listen(mFolder + "/instance"));
        connect(&busy, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket *socket = busy.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });

        appinstance::XWindows x;
        QProcess second;
        QVERIFY(startLaunch(second, {path}, QString(), QStringLiteral("xcb")));
        xcb_window_t message = 0;
        bool mainWindow = false;
        QVERIFY(LvTest::waitFor([&] {
            const QHash<QString, xcb_window_t> shown = x.shown();
            mainWindow = mainWindow || shown.contains(QStringLiteral("Lumivandra X"));
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                if (it.key().contains(QStringLiteral("harbour.jpg")))
                    message = it.value();
            return message != 0 || second.state() == QProcess::NotRunning;
        }, 60000));
        QVERIFY(message);
        const QString reason = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(reason.contains(path) && reason.contains("did not take"), qPrintable(reason));
        // The message waits for the user.
        QTest::qWait(300);
        QCOMPARE(second.state(), QProcess::Running);
        mainWindow = mainWindow || x.shown().contains(QStringLiteral("Lumivandra X"));
        QVERIFY(!mainWindow);
        x.askToClose(message);
        QVERIFY(LvTest::waitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
    }

    void folderIsPrivate()
    {
        QTemporaryDir dir;
        const QString open = dir.path() + "/open";
        QVERIFY(QDir().mkdir(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        QVERIFY(AppInstance::prepareFolder(open));
        QCOMPARE(LvTest::fileMode(open), 0700);

        const QString link = dir.path() + "/link";
        QVERIFY(QFile::link(open, link));
        QVERIFY(!AppInstance::prepareFolder(link));
        QFile plain(dir.path() + "/file");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!AppInstance::prepareFolder(plain.fileName()));
        if (::geteuid() == 0) {
            const QString foreign = dir.path() + "/foreign";
            QVERIFY(QDir().mkdir(foreign));
            QVERIFY(::chown(QFile::encodeName(foreign).constData(), 12345, 12345) == 0);
            QVERIFY(!AppInstance::prepareFolder(foreign));
        }
        // Without a runtime folder the program runs alone.
        AppInstance alone;
        QCOMPARE(alone.start(QString(), {}), AppInstance::Start::Primary);
        QVERIFY(!alone.isListening());
    }
};

LV_TEST_CLASS(TstAppInstance)
#include "tst_appinstance.moc"
