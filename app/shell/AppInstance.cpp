#include "AppInstance.h"

#include "CoSettings.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QtEndian>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[4] = {'L', 'V', 'X', '1'};
const char kAck = 'K';
const char kSocketName[] = "instance";
const char kLockName[] = "instance.lock";
constexpr int kHeaderBytes = 8;
constexpr int kServerTimeoutMs = 5000;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Serialises the decision "forward or listen" between launches started together.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName));
        mFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (mFd >= 0 && ::flock(mFd, LOCK_EX) != 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~FolderLock()
    {
        if (mFd >= 0) {
            ::flock(mFd, LOCK_UN);
            ::close(mFd);
        }
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int mFd = -1;
};

QByteArray encodeRequest(const QStringList &paths)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.writeRawData(kMagic, 4);
    stream << quint32(paths.size());
    for (const QString &path : paths) {
        const QByteArray bytes = path.toUtf8();
        stream << quint32(bytes.size());
        stream.writeRawData(bytes.constData(), bytes.size());
    }
    return out;
}

enum class Parse { Incomplete, Done, Invalid };

// Follows a request as its pieces arrive, without decoding it: the header and each
// path's length are read once, when they are whole, and every count and size is
// bounded before it is trusted. complete is the number of bytes known to form whole
// parts; Done means the request has arrived, no byte more.
Parse scanRequest(const QByteArray &buffer, bool &headerRead, quint32 &pathsLeft, int &complete)
{
    if (!headerRead) {
        if (buffer.size() < kHeaderBytes)
            return buffer.left(4) == QByteArray(kMagic, qMin(4, buffer.size())) ? Parse::Incomplete : Parse::Invalid;
        if (!buffer.startsWith(QByteArray(kMagic, 4)))
            return Parse::Invalid;
        const quint32 count = qFromBigEndian<quint32>(buffer.constData() + 4);
        if (count > quint32(AppInstance::kMaxPaths))
            return Parse::Invalid;
        headerRead = true;
        pathsLeft = count;
        complete = kHeaderBytes;
    }
    while (pathsLeft > 0) {
        if (buffer.size() - complete < 4)
            return Parse::Incomplete;
        const quint32 length = qFromBigEndian<quint32>(buffer.constData() + complete);
        if (length > quint32(AppInstance::kMaxPathBytes))
            return Parse::Invalid;
        if (buffer.size() - complete - 4 < int(length))
            return Parse::Incomplete;
        complete += 4 + int(length);
        --pathsLeft;
    }
    return buffer.size() == complete ? Parse::Done : Parse::Invalid;
}

// Decodes a request that has arrived whole (see scanRequest), bounding every count
// and size again before it is used.
Parse parseRequest(const QByteArray &buffer, QStringList *paths)
{
    if (buffer.size() < kHeaderBytes || !buffer.startsWith(QByteArray(kMagic, 4)))
        return Parse::Invalid;
    QDataStream stream(buffer);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.skipRawData(4);
    quint32 count = 0;
    stream >> count;
    if (count > quint32(AppInstance::kMaxPaths))
        return Parse::Invalid;
    QStringList result;
    result.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        stream >> length;
        if (stream.status() != QDataStream::Ok || length > quint32(AppInstance::kMaxPathBytes))
            return Parse::Invalid;
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (stream.readRawData(bytes.data(), int(length)) != int(length))
            return Parse::Invalid;
        result << QString::fromUtf8(bytes);
    }
    if (!stream.atEnd())
        return Parse::Invalid;
    *paths = result;
    return Parse::Done;
}

} // namespace

AppInstance::AppInstance(QObject *parent)
    : QObject(parent)
{
}

AppInstance::~AppInstance()
{
    if (mServer)
        mServer->close();
}

QString AppInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return QString();
    return QDir::cleanPath(runtime) + QStringLiteral("/lumivandrax");
}

bool AppInstance::prepareFolder(const QString &folder, QString *error)
{
    if (folder.isEmpty()) {
        setError(error, QStringLiteral("no runtime folder"));
        return false;
    }
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(folder));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1 belongs to another user").arg(folder));
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        setError(error, QStringLiteral("cannot restrict %1").arg(folder));
        return false;
    }
    return true;
}

namespace {
// The absolute path a given name stands for, or empty when it cannot be one:
// another scheme than "file:", a relative name without a base folder, too long.
QString resolvedPath(const QString &given, const QString &baseDir)
{
    QString path = given;
    if (path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        if (!url.isLocalFile())
            return QString();
        path = url.toLocalFile();
    }
    if (path.isEmpty())
        return QString();
    if (!QDir::isAbsolutePath(path)) {
        if (baseDir.isEmpty())
            return QString();
        path = baseDir + QLatin1Char('/') + path;
    }
    path = QDir::cleanPath(path);
    if (path.toUtf8().size() > AppInstance::kMaxPathBytes)
        return QString();
    return path;
}

// The resolved paths for which keep is true, at most kMaxPaths of them.
template<typename Keep> QStringList resolvedPaths(const QStringList &paths, const QString &baseDir, Keep keep)
{
    QStringList kept;
    for (const QString &given : paths) {
        if (kept.size() >= AppInstance::kMaxPaths)
            break;
        const QString path = resolvedPath(given, baseDir);
        if (!path.isEmpty() && keep(QFileInfo(path)))
            kept << path;
    }
    return kept;
}
} // namespace

QStringList AppInstance::acceptablePaths(const QStringList &paths, const QString &baseDir)
{
    // A regular file, or a link to one: no folders, devices or pipes.
    return resolvedPaths(paths, baseDir, [](const QFileInfo &info) { return info.isFile(); });
}

QStringList AppInstance::missingPaths(const QStringList &paths, const QString &baseDir)
{
    // Nothing there, or a link to nothing.
    return resolvedPaths(paths, baseDir, [](const QFileInfo &info) { return !info.exists(); });
}

bool AppInstance::isPeerOwnUser(const QLocalSocket *socket)
{
    if (!socket)
        return false;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return false;
    struct ucred cred;
    socklen_t size = sizeof(cred);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred))
        return false;
    return cred.uid == ::geteuid();
}

namespace {

// How a request fared: answered, closed by the instance before any answer (all the
// connections it serves are taken), or failed otherwise.
enum class Delivery { Acknowledged, NobodyListens, Closed, Failed };

int remaining(const QDeadlineTimer &deadline)
{
    return int(qMin<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

// One connection carrying one request, within the deadline.
Delivery deliverOnce(const QString &path, const QByteArray &request, const QDeadlineTimer &deadline, QString *error)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remaining(deadline))) {
        setError(error, socket.errorString());
        // Refused or not there: nobody listens. A connection still pending when the
        // deadline passes is a listener that does not take it.
        return socket.error() == QLocalSocket::SocketTimeoutError ? Delivery::Failed : Delivery::NobodyListens;
    }
    if (!AppInstance::isPeerOwnUser(&socket)) {
        setError(error, QStringLiteral("the listening process belongs to another user"));
        return Delivery::Failed;
    }
    auto closed = [&socket] { return socket.state() == QLocalSocket::UnconnectedState; };
    socket.write(request);
    if (!socket.waitForBytesWritten(remaining(deadline))) {
        setError(error, socket.errorString());
        return closed() ? Delivery::Closed : Delivery::Failed;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remaining(deadline))) {
            if (socket.bytesAvailable() > 0)
                break;
            setError(error, QStringLiteral("no answer from the running instance"));
            return closed() ? Delivery::Closed : Delivery::Failed;
        }
    }
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
    if (answer != kAck) {
        setError(error, QStringLiteral("the running instance refused the request"));
        return Delivery::Failed;
    }
    return Delivery::Acknowledged;
}

// Hands the request over within timeoutMs. A connection closed before any answer
// is tried again after a short pause: the instance serves a few connections at a
// time and closes the rest, so launches started together take turns.
Delivery deliver(const QString &folder, const QStringList &paths, int timeoutMs, QString *error)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(kSocketName);
    const QByteArray request = encodeRequest(paths);
    const QDeadlineTimer deadline(timeoutMs);
    int pauseMs = 20;
    for (;;) {
        const Delivery result = deliverOnce(path, request, deadline, error);
        if (result != Delivery::Closed || deadline.hasExpired())
            return result;
        const int left = remaining(deadline);
        QThread::msleep(ulong(left < 0 ? pauseMs : qMin(pauseMs, left)));
        if (deadline.hasExpired())
            return result;
        pauseMs = qMin(pauseMs * 2, 200);
    }
}

} // namespace

bool AppInstance::forward(const QString &folder, const QStringList &paths, int timeoutMs, QString *error)
{
    return deliver(folder, paths, timeoutMs, error) == Delivery::Acknowledged;
}

AppInstance::Start AppInstance::start(const QString &folder, const QStringList &paths, QString *failure)
{
    QString error;
    if (!prepareFolder(folder, &error)) {
        CoSettings::addLog(QStringLiteral("AppInstance"), QStringLiteral("single instance off: ") + error);
        return Start::Primary;
    }
    FolderLock lock(folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(kSocketName);
    if (QFileInfo::exists(path)) {
        // The request's own connection tells whether anyone listens: a connection
        // opened only to ask would take one of the few the instance serves at a time.
        switch (deliver(folder, paths, 10000, &error)) {
        case Delivery::Acknowledged:
            return Start::Forwarded;
        case Delivery::NobodyListens:
            // A crashed instance left its socket behind.
            QLocalServer::removeServer(path);
            break;
        case Delivery::Closed:
        case Delivery::Failed:
            CoSettings::addLog(QStringLiteral("AppInstance"), QStringLiteral("forwarding failed: ") + error);
            setError(failure, error);
            return Start::Failed;
        }
    }
    if (!_listen(path, &error))
        CoSettings::addLog(QStringLiteral("AppInstance"), QStringLiteral("cannot listen: ") + error);
    return Start::Primary;
}

bool AppInstance::_listen(const QString &path, QString *error)
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        setError(error, server->errorString());
        delete server;
        return false;
    }
    mServer = server;
    connect(mServer, &QLocalServer::newConnection, this, &AppInstance::onNewConnection);
    return true;
}

bool AppInstance::isListening() const
{
    return mServer && mServer->isListening();
}

QString AppInstance::socketPath() const
{
    return mServer ? mServer->fullServerName() : QString();
}

qint64 AppInstance::bytesInFlight() const
{
    qint64 bytes = 0;
    for (const Pending &pending : mPending)
        bytes += pending.bytes.size();
    return bytes;
}

void AppInstance::onNewConnection()
{
    while (QLocalSocket *socket = mServer->nextPendingConnection()) {
        // Past the connections served at one time a sender waits for nothing: it is
        // closed before any answer, and its launch tries again after a pause.
        if (!isPeerOwnUser(socket) || mPending.size() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        mPending.insert(socket, Pending());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            mPending.remove(socket);
            socket->deleteLater();
        });
        // A request that never completes is dropped.
        QTimer::singleShot(kServerTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            _onReadyRead(socket);
    }
}

void AppInstance::_onReadyRead(QLocalSocket *socket)
{
    auto it = mPending.find(socket);
    if (it == mPending.end())
        return;
    // Bounded before it is read: what all requests being received hold together
    // stays within the bound, whatever their headers announce.
    Parse result = Parse::Invalid;
    if (bytesInFlight() + socket->bytesAvailable() <= kMaxBytesInFlight) {
        it->bytes.append(socket->readAll());
        result = scanRequest(it->bytes, it->headerRead, it->pathsLeft, it->complete);
    }
    if (result == Parse::Incomplete)
        return;
    QStringList paths;
    if (result == Parse::Done) {
        ++mDecoded;
        result = parseRequest(it->bytes, &paths);
    }
    mPending.erase(it);
    if (result != Parse::Done) {
        socket->abort();
        return;
    }
    const QStringList accepted = acceptablePaths(paths);
    const QStringList missing = missingPaths(paths);
    // The sender is answered as soon as its request has arrived, before anything is
    // done with it: handling may ask a question in an event loop of its own, during
    // which the connection times out and is deleted.
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    // Paths were asked for but none can be opened: no raise, only a word about the
    // files that are not there.
    const bool open = !accepted.isEmpty() || paths.isEmpty();
    if (!open && missing.isEmpty())
        return;
    // Handled from the event loop, outside the socket's signal, so that nothing of
    // the connection is on the stack while a question is open.
    QTimer::singleShot(0, this, [this, accepted, missing, open] {
        if (!missing.isEmpty() && mMissingHandler)
            mMissingHandler(missing);
        if (open && mHandler)
            mHandler(accepted);
    });
}
