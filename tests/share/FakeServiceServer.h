// A stand-in for the photo services in the tests: an HTTP server on 127.0.0.1,
// encrypted with a certificate of a CA made for the run (openssl) or plain for the
// web view, which records each request and answers it from a table by path.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace LvShareTest {

// A CA, a server certificate it signed for 127.0.0.1, and a second CA that signed
// nothing of the server's.
struct TestPki
{
    // The client trusts this one to accept the server, whose certificate it signed.
    QSslCertificate ca;
    // Trusting this one instead makes the client refuse the server's certificate.
    QSslCertificate otherCa;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    // Set by an openssl run that fails. Success is told by isValid(), not by an empty error.
    QString error;

    bool isValid() const { return !ca.isNull() && !otherCa.isNull() && !serverCertificate.isNull() && !serverKey.isNull(); }

    // The client side trusting ca (or otherCa) alone.
    QSslConfiguration clientConfiguration(bool trusted = true) const
    {
        // Setting the list replaces the system's CAs in this copy of the default configuration, so
        // the outcome does not depend on the machine. The default configuration itself is left
        // alone.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({trusted ? ca : otherCa});
        return configuration;
    }

    // Writes keys and certificates into folder with the openssl program and reads them back. On
    // failure it returns early with the certificates and the key still null, so callers have to
    // ask isValid() before they use the result.
    static TestPki make(const QString &folder)
    {
        TestPki pki;
        const auto run = [&](const QStringList &arguments) {
            QProcess process;
            process.setWorkingDirectory(folder);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QStringLiteral("openssl"), arguments);
            // False after 30 seconds and also when openssl could not be started; the message then
            // holds the arguments and whatever output there was.
            if (!process.waitForFinished(30000) || process.exitCode() != 0) {
                pki.error = QStringLiteral("openssl %1: %2").arg(arguments.join(' '), QString::fromLocal8Bit(process.readAll()));
                return false;
            }
            return true;
        };
        // -nodes leaves the private keys without a passphrase, so openssl does not stop to ask for
        // one and QSslKey can read the server's key without it.
        const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        const QStringList caExtensions{"-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"};
        QFile extensions(folder + "/server.ext");
        if (!extensions.open(QIODevice::WriteOnly))
            return pki;
        // The client compares the address it connects to with the certificate, so the address used
        // in base() has to be listed here as an IP entry.
        extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        // The order matters: the last command signs server.csr with ca.pem and ca.key, which the
        // first and third commands write. The || chain stops at the first failure. The extensions
        // are passed to the signing step by file because they are not part of the request.
        if (!run(QStringList{"req", "-x509"} + ecKey + caExtensions +
                 QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Test CA"}) ||
            !run(QStringList{"req", "-x509"} + ecKey + caExtensions +
                 QStringList{"-keyout", "other.key", "-out", "other.pem", "-days", "2", "-subj", "/CN=Other CA"}) ||
            !run(QStringList{"req"} + ecKey +
                 QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) ||
            !run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                  "server.pem", "-days", "2", "-extfile", "server.ext"}))
            return pki;
        // A file that cannot be read gives empty bytes, which make a null certificate or key and
        // so an invalid result.
        const auto read = [&](const char *name) {
            QFile file(folder + "/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        pki.ca = QSslCertificate(read("ca.pem"));
        pki.otherCa = QSslCertificate(read("other.pem"));
        pki.serverCertificate = QSslCertificate(read("server.pem"));
        // The algorithm has to match the kind of key made above; with another one the key would be
        // null.
        pki.serverKey = QSslKey(read("server.key"), QSsl::Ec);
        return pki;
    }
};

// One request as _serve() took it apart. For the target /a?b=1, path() gives /a and query() gives
// b=1; without a question mark the query is empty.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    // A header sent twice keeps its last value, since a later insert replaces the earlier one.
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    QByteArray query() const { return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1); }
    // Lowers the name first, so callers may write it in any case. A header that was not sent gives
    // an empty value.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// The defaults make a 200 with an empty text body. Content-Length is worked out by _serve() and
// does not belong in headers.
struct FakeAnswer
{
    int status = 200;
    QByteArray contentType = "text/plain";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Runs on the event loop of the thread it lives in, so a test has to keep that loop turning while
// it waits for an answer. Each connection carries one request and is closed after the reply.
class FakeServiceServer : public QTcpServer
{
public:
    // pki null: plain HTTP.
    bool start(const TestPki *pki)
    {
        mPki = pki;
        return listen(QHostAddress::LocalHost, 0);
    }
    QString base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(mPki ? "https" : "http").arg(serverPort());
    }
    QString url(const QString &path) const { return base() + path; }

    // The path is given without a query, because _serve() looks up request.path(). A second answer
    // for the same path replaces the first.
    void answer(const QByteArray &path, const FakeAnswer &answer) { mAnswers.insert(path, answer); }
    // Answers every path it is given; the table is asked when it gives nothing.
    std::function<std::optional<FakeAnswer>(const RecordedRequest &)> handler;

    QList<RecordedRequest> requests;
    QList<RecordedRequest> requestsTo(const QByteArray &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : requests) {
            if (request.path() == path)
                found.append(request);
        }
        return found;
    }

protected:
    // Takes the connection over itself, so nothing is queued for nextPendingConnection(). The same
    // socket class serves both modes: until encryption is started, QSslSocket acts as a plain TCP
    // socket.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The buffer belongs to this connection and is shared with the lambda, which lives as long
        // as the socket does. It gathers a request that arrives in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            _serve(socket, buffer.get());
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (mPki) {
            // Certificate and key have to be in place before startServerEncryption() begins the
            // handshake.
            socket->setLocalCertificate(mPki->serverCertificate);
            socket->setPrivateKey(mPki->serverKey);
            socket->setProtocol(QSsl::TlsV1_2OrLater);
            socket->startServerEncryption();
        }
    }

private:
    // Called again after each piece of data, and returns without a trace until headers and body
    // are complete.
    void _serve(QSslSocket *socket, QByteArray *buffer)
    {
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        RecordedRequest request;
        // Splitting at \n leaves a \r at the end of each line, which trimmed() takes off.
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // Without a Content-Length header this is 0, and the request is complete at the blank
        // line.
        const int length = request.headers.value("content-length").toInt();
        // The 4 is the blank line's \r\n\r\n. With end at 100 and a length of 5, the body starts
        // at 104 and 109 bytes are needed.
        if (buffer->size() < end + 4 + length)
            return;
        request.body = buffer->mid(end + 4, length);
        // Emptied so that further data on this connection does not record the same request twice.
        buffer->clear();
        // Recorded before the handler runs, so a handler that counts requests finds the current
        // one included.
        requests.append(request);

        // The handler comes first, then the table, then a 404, so a path a test did not foresee
        // still gets an answer.
        std::optional<FakeAnswer> found = handler ? handler(request) : std::nullopt;
        if (!found && mAnswers.contains(request.path()))
            found = mAnswers.value(request.path());
        const FakeAnswer reply = found.value_or(FakeAnswer{404, "text/plain", "not found", {}});
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\nContent-Type: " +
                           reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                           "\r\nConnection: close\r\n";
        for (const auto &header : reply.headers)
            bytes += header.first + ": " + header.second + "\r\n";
        bytes += "\r\n" + reply.body;
        socket->write(bytes);
        // Closes once the written bytes are out; disconnected then deletes the socket.
        socket->disconnectFromHost();
    }

    const TestPki *mPki = nullptr;
    QMap<QByteArray, FakeAnswer> mAnswers;
};

} // namespace LvShareTest
