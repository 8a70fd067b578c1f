#pragma once

#include "RequestParameter.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSslError;

namespace OAuth {

// The base of the sign-in clients: the application's credentials with the
// service, its addresses, the tokens a sign-in wins, a network manager of its
// own, and the sign-in window. Every authorize() ends in exactly one
// authroizeFinished(success, arg), success true only when the last token reply
// was accepted and its token stored; a failure leaves its text in lastError
// (fixed English texts, never a secret). GUI thread only.
class OAuthBase : public QObject
{
    Q_OBJECT

public:
    // A token reply above this is refused ("Server error").
    static constexpr qint64 MaxTokenReplyBytes = 1 << 20;
    // parseParameters() reads at most this many pieces.
    static constexpr int MaxParameterPieces = 256;
    // The redirect of services whose page shows the code in its title.
    static QString outOfBandRedirect() { return QStringLiteral("urn:ietf:wg:oauth:2.0:oob"); }

    explicit OAuthBase(QObject *parent = nullptr);
    ~OAuthBase() override;

    QString clientId() const { return mClientId; }
    void setClientId(const QString &id) { mClientId = id; }
    QString clientSecret() const { return mClientSecret; }
    void setClientSecret(const QString &secret) { mClientSecret = secret; }
    QString requestTokenUrl() const { return mRequestTokenUrl.toString(); }
    void setRequestTokenUrl(const QString &url) { mRequestTokenUrl = QUrl(url); }
    QString authorizeUrl() const { return mAuthorizeUrl.toString(); }
    void setAuthorizeUrl(const QString &url) { mAuthorizeUrl = QUrl(url); }
    QString accessTokenUrl() const { return mAccessTokenUrl.toString(); }
    void setAccessTokenUrl(const QString &url) { mAccessTokenUrl = QUrl(url); }
    QString redirectUrl() const { return mRedirectUrl; }
    void setRedirectUrl(const QString &url) { mRedirectUrl = url; }
    QString accessToken() const { return mAccessToken; }
    void setAccessToken(const QString &token) { mAccessToken = token; }
    QString accessTokenSecret() const { return mAccessTokenSecret; }
    void setAccessTokenSecret(const QString &secret) { mAccessTokenSecret = secret; }

    virtual void save(QMap<QString, QVariant> &map);
    virtual void restore(const QMap<QString, QVariant> &map);
    virtual void authorize(int arg) = 0;

    // name=value pieces joined by "&", both sides percent-decoded ("+" stays); a
    // piece without "=" or with "=" first is skipped, a later name wins.
    static QMap<QString, QString> parseParameters(const QByteArray &bytes);

    // Tests only: answers the sign-in window in its place. Given the window's
    // address and the redirect address, it gives what the redirect carried (its
    // query), or nothing for a window the user closed. Null brings the window back.
    using AuthDialogHook = std::function<std::optional<QByteArray>(const QUrl &url, const QString &redirect)>;
    static void setAuthDialogHook(AuthDialogHook hook);

    QString lastError;

Q_SIGNALS:
    void authroizeFinished(bool success, int arg);

protected Q_SLOTS:
    virtual void onRequestTokenFinished() = 0;
    virtual void onVerificationReceived(const QMap<QString, QString> &params) = 0;
    virtual void onAccessTokenFinished() = 0;
    void onSslErrorHandler(QNetworkReply *reply, const QList<QSslError> &errors);

protected:
    // Runs the sign-in window on url; its result goes to onVerificationReceived, a
    // closed window ends the sign-in with failure and an empty lastError.
    void showAuthDialog(const QUrl &url);
    // Posts body to url with its content type; the reply is bounded to
    // MaxTokenReplyBytes and owned by the caller's slot.
    QNetworkReply *postForm(const QUrl &url, const QByteArray &body, const QString &contentType,
                            const QByteArray &authorization = QByteArray());
    // Ends the running sign-in.
    void finish(bool success, const QString &error = QString());
    // The token reply that sent the finished signal, scheduled for deletion, with
    // its body read within MaxTokenReplyBytes; ok false (with one log line naming
    // step, the address's path and no secret) for a failed or oversized reply. Null
    // when the sender is no reply.
    QNetworkReply *takeTokenReply(const char *step, bool *ok, QByteArray *body);
    // The secrets this client holds, for redact().
    virtual QStringList secrets() const;

    QNetworkAccessManager *mManager = nullptr;
    int authorizeArg = 0;

private:
    QString mClientId;
    QString mClientSecret;
    QUrl mRequestTokenUrl;
    QUrl mAuthorizeUrl;
    QUrl mAccessTokenUrl;
    QString mRedirectUrl;
    QString mAccessToken;
    QString mAccessTokenSecret;
};

} // namespace OAuth
