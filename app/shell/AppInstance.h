#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running application per user. The first launch listens on a local socket in
// $XDG_RUNTIME_DIR/lumivandrax/ (a folder of mode 0700 owned by the user); a later
// launch hands its files to it and exits. Only paths travel: the receiver accepts
// absolute paths of existing regular files, each of bounded length, from peers of
// its own user id, and acknowledges a request as soon as it has arrived. What it
// holds while requests arrive is bounded: a few connections at a time, a few
// megabytes among them; a connection past either bound is closed at once.
class AppInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start { Primary, Forwarded, Failed };

    static constexpr int kMaxPaths = 4096;
    static constexpr int kMaxPathBytes = 4096;
    // Requests being received at one time, and the bytes they may hold together
    // (room for thousands of paths in one request).
    static constexpr int kMaxConnections = 4;
    static constexpr int kMaxBytesInFlight = 8 << 20;

    explicit AppInstance(QObject *parent = nullptr);
    ~AppInstance() override;

    // "$XDG_RUNTIME_DIR/lumivandrax", or empty when the variable is unset or relative.
    static QString defaultFolder();
    // Creates the folder with mode 0700, or checks an existing one: a real folder
    // (not a link) owned by this user; wider permissions are narrowed to 0700.
    static bool prepareFolder(const QString &folder, QString *error = nullptr);
    // The paths that may be opened: relative ones resolved against baseDir (or
    // refused without one), "file:" URLs taken as their local path, then kept only
    // when absolute, within the length limit and naming an existing regular file.
    static QStringList acceptablePaths(const QStringList &paths, const QString &baseDir = QString());
    // The paths, resolved alike, that name nothing on disk (a mistyped name, a file
    // gone meanwhile), which the user is told about.
    static QStringList missingPaths(const QStringList &paths, const QString &baseDir = QString());
    // Whether the socket's peer runs under this process's user id.
    static bool isPeerOwnUser(const QLocalSocket *socket);

    // Hands the paths to the instance listening in folder. A connection the instance
    // closes before any answer (all it serves are taken) is tried again after a short
    // pause. False when none listens, or when it did not acknowledge within the
    // timeout, which bounds all the tries together.
    static bool forward(const QString &folder, const QStringList &paths, int timeoutMs, QString *error = nullptr);

    // Forwards to a running instance, or becomes the one that listens. A stale
    // socket left by a crashed instance is replaced. Primary is also returned,
    // without listening, when no usable folder exists. Failed (an instance listens
    // but did not take the paths in time) gives the reason in *error.
    Start start(const QString &folder, const QStringList &paths, QString *error = nullptr);
    bool isListening() const;
    QString socketPath() const;

    using Handler = std::function<void(const QStringList &paths)>;
    // Called for every accepted request, on the GUI thread, from the event loop once
    // the sender has been acknowledged. An empty list asks to raise the window.
    void setHandler(Handler handler) { mHandler = std::move(handler); }
    // Called the same way, before the handler, with the paths of a request that name
    // nothing on disk (missingPaths).
    void setMissingHandler(Handler handler) { mMissingHandler = std::move(handler); }

    // Requests decoded so far. A request is decoded once, when all of it has
    // arrived, however many pieces it came in; one refused on the way is not.
    int decodedRequests() const { return mDecoded; }
    // The bytes held of requests that have not all arrived.
    qint64 bytesInFlight() const;
    // The connections being served, at most kMaxConnections.
    int connectionsInFlight() const { return mPending.size(); }

private Q_SLOTS:
    void onNewConnection();

private:
    bool _listen(const QString &path, QString *error);
    void _onReadyRead(QLocalSocket *socket);

    // The bytes of a request received so far, and how far they are known to be
    // whole: the header read, the paths whose length and bytes have all come.
    struct Pending
    {
        QByteArray bytes;
        bool headerRead = false;
        quint32 pathsLeft = 0;
        int complete = 0;
    };

    QLocalServer *mServer = nullptr;
    Handler mHandler;
    Handler mMissingHandler;
    QHash<QLocalSocket *, Pending> mPending;
    int mDecoded = 0;
};
