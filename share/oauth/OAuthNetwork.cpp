/*
 * Prepares the network requests, bounds the size of their replies and takes secrets out of texts
 * meant for a log. The one state kept here is an optional TLS configuration, which newRequest
 * copies into the requests made while it is set. limitReply belongs to a reply that is still
 * running, readReply to a finished one.
 */
#include "OAuthNetwork.h"

#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

namespace OAuth {

namespace {

std::unique_ptr<QSslConfiguration> &testConfiguration()
{
    static std::unique_ptr<QSslConfiguration> configuration;
    return configuration;
}

} // namespace

QNetworkRequest newRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    if (testConfiguration())
        request.setSslConfiguration(*testConfiguration());
    return request;
}

void setTestTlsConfiguration(const QSslConfiguration *configuration)
{
    testConfiguration().reset(configuration ? new QSslConfiguration(*configuration) : nullptr);
}

void limitReply(QNetworkReply *reply, qint64 limit)
{
    // The reply is also the context object, so the connection ends with it. An abort ends the
    // reply with an error, which readReply then turns into false.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
}

bool readReply(QNetworkReply *reply, qint64 limit, QByteArray *body)
{
    body->clear();
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > limit)
        return false;
    *body = reply->readAll();
    return body->size() <= limit;
}

QString redact(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        if (secret.isEmpty())
            continue;
        text.replace(secret, QStringLiteral("[hidden]"));
        // A secret also reaches texts percent-encoded (inside an address or a body).
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        // A secret such as "a+b" is also looked for as "a%2Bb"; "abc" encodes to itself and needs
        // no second pass.
        if (encoded != secret)
            text.replace(encoded, QStringLiteral("[hidden]"));
    }
    return text;
}

QString addressForLog(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace OAuth
