#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QStringList>

class QNetworkReply;
class QSslConfiguration;
class QUrl;

namespace OAuth {

// A request to a photo service. Certificates are verified by the system's rules;
// only a test may put a configuration of its own in their place.
QNetworkRequest newRequest(const QUrl &url);
// Tests only: the TLS configuration (a private CA) of every later request; null
// brings back the system's.
void setTestTlsConfiguration(const QSslConfiguration *configuration);

// Aborts the reply once it has received more than limit bytes, so that an endless
// answer cannot fill the memory.
void limitReply(QNetworkReply *reply, qint64 limit);
// The body of a finished reply; false on a network error (an HTTP error status or
// a certificate that does not verify among them) or a body above limit bytes.
bool readReply(QNetworkReply *reply, qint64 limit, QByteArray *body);

// text with every non-empty secret replaced, for log lines and error texts.
QString redact(QString text, const QStringList &secrets);
// The address for a log line: scheme, host, port and path, never its query.
QString addressForLog(const QUrl &url);

} // namespace OAuth
