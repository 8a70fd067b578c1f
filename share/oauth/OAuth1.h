#pragma once

#include "OAuthBase.h"

#include <QNetworkAccessManager>

class QNetworkRequest;

namespace OAuth {

// Sign-in by OAuth 1.0a with HMAC-SHA1 signatures: a request token, the user's
// approval in the sign-in window, then the access token and its secret. Signs the
// uploader's requests with an Authorization header afterwards.
class OAuth1 : public OAuthBase
{
    Q_OBJECT

public:
    explicit OAuth1(QObject *parent = nullptr);

    void authorize(int arg) override;

    // Signs request with the access token and its secret and sets its
    // "Authorization" header; params are the request's other signed fields.
    void setAuthorizationHeader(QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                                const QList<RequestParameter> &params);
    // The protocol parameters, oauth_signature last. The query of url is not signed:
    // callers pass every signed parameter in params.
    QList<RequestParameter> signParameters(const QUrl &url, QNetworkAccessManager::Operation operation,
                                           const QList<RequestParameter> &params, const QString &token,
                                           const QString &tokenSecret, const QString &callback);
    static QByteArray buildAuthorizationHeader(const QList<RequestParameter> &params);
    // The time in seconds followed by 32 random bytes in hex.
    static QByteArray nonce();

    // The steps after each token reply has been read: a body (already bounded) or
    // a failed reply (ok false).
    void handleRequestTokenReply(bool ok, const QByteArray &body);
    void handleAccessTokenReply(bool ok, const QByteArray &body);

    // Tests only: the timestamp and nonce of every later signature; an empty nonce
    // brings back the clock and the generator.
    static void setTestTimestampAndNonce(qint64 timestamp, const QByteArray &nonce);

protected Q_SLOTS:
    void onRequestTokenFinished() override;
    void onVerificationReceived(const QMap<QString, QString> &params) override;
    void onAccessTokenFinished() override;

protected:
    QStringList secrets() const override;

private:
    QString requestToken;
    QString requestTokenSecret;
    QString mVerifier;
};

// The microblog service.
class Twitter : public OAuth1
{
    Q_OBJECT

public:
    explicit Twitter(QObject *parent = nullptr);
};

// The photo-hosting service.
class Flickr : public OAuth1
{
    Q_OBJECT

public:
    explicit Flickr(QObject *parent = nullptr);
};

} // namespace OAuth
