#pragma once

#include "OAuthBase.h"

#include <functional>

namespace OAuth {

// Sign-in by OAuth 2.0 with the authorization-code grant, with "state" and PKCE
// (S256): the user approves in the sign-in window, the code is exchanged for an
// access token and, where the service gives one, a refresh token renews it.
class OAuth2 : public OAuthBase
{
    Q_OBJECT

public:
    // "expires_in" above this (ten years) is taken as this.
    static constexpr qint64 MaxLifetimeSeconds = 10LL * 365 * 24 * 3600;

    explicit OAuth2(QObject *parent = nullptr);

    QString scope() const { return mScope; }
    void setScope(const QString &scope) { mScope = scope; }
    QString refreshTokenUrl() const { return mRefreshTokenUrl.toString(); }
    void setRefreshTokenUrl(const QString &url) { mRefreshTokenUrl = QUrl(url); }
    QString refreshToken() const { return mRefreshToken; }
    void setRefreshToken(const QString &token) { mRefreshToken = token; }
    int expires() const { return mExpires; }
    // Lifetimes above 60 seconds start now; shorter ones are not kept track of.
    void setExpires(int seconds);
    qint64 startTime() const { return mStartTime; }
    // True from one minute before the end of the lifetime.
    bool isExpired() const;

    void authorize(int arg) override;
    // Renews the access token with the refresh token, or signs in again.
    void refresh(int arg);

    void save(QMap<QString, QVariant> &map) override;
    void restore(const QMap<QString, QVariant> &map) override;

    // The steps after a token reply has been read (ok false for a failed reply).
    virtual void handleAccessTokenReply(bool ok, const QByteArray &body);
    void handleRefreshTokenReply(bool ok, const QByteArray &body);

    // Tests only: the clock in milliseconds since the epoch; null brings back the system's.
    static void setTestClock(std::function<qint64()> clock);

protected Q_SLOTS:
    void onShowAuthDialog();
    void onRequestTokenFinished() override;
    void onVerificationReceived(const QMap<QString, QString> &params) override;
    void onAccessTokenFinished() override;
    void onRefreshTokenFinished();

protected:
    // False (and the sign-in ended) when the redirect carries an error or a state
    // that is not the one sent.
    bool checkRedirect(const QMap<QString, QString> &params);
    QString codeVerifier() const { return mVerifier; }
    QStringList secrets() const override;
    // Takes "access_token" and "expires_in" of a JSON reply; false (and the sign-in
    // ended) when there is no usable token.
    bool takeToken(const QByteArray &body, bool keepRefreshToken);
    static qint64 now();

private:
    QString mScope;
    QUrl mRefreshTokenUrl;
    QString mRefreshToken;
    int mExpires = 0;
    qint64 mStartTime = 0;
    QString mState;
    QString mVerifier;
    QString mCode;
};

// The social network: the code is exchanged in a form of its own, and there is no
// refresh token, so refresh() always signs in again.
class Facebook : public OAuth2
{
    Q_OBJECT

public:
    explicit Facebook(QObject *parent = nullptr);

    QString apiVersion() const { return QStringLiteral("v2.12"); }
    void handleAccessTokenReply(bool ok, const QByteArray &body) override;

protected Q_SLOTS:
    void onVerificationReceived(const QMap<QString, QString> &params) override;
};

// The web-album service, with the out-of-band redirect and token refresh.
class Picasa : public OAuth2
{
    Q_OBJECT

public:
    explicit Picasa(QObject *parent = nullptr);
};

} // namespace OAuth
