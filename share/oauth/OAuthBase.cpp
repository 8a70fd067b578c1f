/*
 * Carries what the sign-in clients share: posting a form, reading its reply, showing the window
 * and reporting the end. A client calls postForm() and connects the reply to a slot, which gets
 * the body through takeTokenReply(); showAuthDialog() hands the redirect's parameters to the
 * client's onVerificationReceived(). finish() is the single exit and sends the signal with the
 * authorizeArg the client stored at the start.
 */
#include "OAuthBase.h"

#include "AuthDialog.h"
#include "OAuthNetwork.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>

namespace OAuth {

namespace {

OAuthBase::AuthDialogHook &dialogHook()
{
    static OAuthBase::AuthDialogHook hook;
    return hook;
}

} // namespace

OAuthBase::OAuthBase(QObject *parent) : QObject(parent), mManager(new QNetworkAccessManager(this))
{
    connect(mManager, &QNetworkAccessManager::sslErrors, this, &OAuthBase::onSslErrorHandler);
}

OAuthBase::~OAuthBase() = default;

void OAuthBase::save(QMap<QString, QVariant> &map)
{
    map.insert(QStringLiteral("accessToken"), mAccessToken);
    map.insert(QStringLiteral("accessTokenSecret"), mAccessTokenSecret);
}

void OAuthBase::restore(const QMap<QString, QVariant> &map)
{
    mAccessToken = map.value(QStringLiteral("accessToken")).toString();
    mAccessTokenSecret = map.value(QStringLiteral("accessTokenSecret")).toString();
}

QMap<QString, QString> OAuthBase::parseParameters(const QByteArray &bytes)
{
    QMap<QString, QString> result;
    int start = 0;
    // Skipped pieces count towards the limit as well. For "a=1&b=2=3&=x&c" the result is a = "1"
    // and b = "2=3", since only the first "=" divides a piece, and the last two are skipped.
    for (int piece = 0; piece < MaxParameterPieces && start <= bytes.size(); ++piece) {
        int end = bytes.indexOf('&', start);
        if (end < 0)
            end = bytes.size();
        const int equals = bytes.indexOf('=', start);
        // The "=" found may belong to a later piece: in "c&d=1" it lies beyond the end of "c",
        // which is therefore skipped.
        if (equals > start && equals < end) {
            result.insert(QUrl::fromPercentEncoding(bytes.mid(start, equals - start)),
                          QUrl::fromPercentEncoding(bytes.mid(equals + 1, end - equals - 1)));
        }
        start = end + 1;
    }
    return result;
}

void OAuthBase::setAuthDialogHook(AuthDialogHook hook)
{
    dialogHook() = std::move(hook);
}

void OAuthBase::onSslErrorHandler(QNetworkReply *, const QList<QSslError> &)
{
    // Certificate errors stand: the reply finishes with a network error.
}

void OAuthBase::showAuthDialog(const QUrl &url)
{
    std::optional<QByteArray> captured;
    if (dialogHook()) {
        captured = dialogHook()(url, redirectUrl());
    } else {
        QPointer<AuthDialog> dialog = new AuthDialog(QApplication::activeModalWidget());
        dialog->openUrl(url, redirectUrl());
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // exec() runs an event loop in which the parent window, and the dialog with it, may be
        // deleted; the QPointer is null then and the sign-in counts as cancelled.
        if (dialog) {
            if (accepted)
                captured = dialog->captured();
            dialog->deleteLater();
        }
    }
    // An empty capture is not a closed window: it goes on to the client, which judges the missing
    // parameters.
    if (captured) {
        onVerificationReceived(parseParameters(*captured));
        return;
    }
    finish(false, QString());
}

QNetworkReply *OAuthBase::postForm(const QUrl &url, const QByteArray &body, const QString &contentType,
                                   const QByteArray &authorization)
{
    QNetworkRequest request = newRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = mManager->post(request, body);
    limitReply(reply, MaxTokenReplyBytes);
    return reply;
}

void OAuthBase::finish(bool success, const QString &error)
{
    if (!success)
        lastError = error;
    // Receivers connected directly run inside this call and may start another sign-in, so callers
    // store their results first and do nothing afterwards.
    Q_EMIT authroizeFinished(success, authorizeArg);
}

QNetworkReply *OAuthBase::takeTokenReply(const char *step, bool *ok, QByteArray *body)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return nullptr;
    // Deletion waits for the event loop, so the reply can still be read below and by the caller's
    // slot.
    reply->deleteLater();
    *ok = readReply(reply, MaxTokenReplyBytes, body);
    if (*ok)
        return reply;
    // Reads as 0 when no HTTP response arrived, as after a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qWarning("sign-in: %s at %s failed (network error %d, HTTP status %d)", step,
             qPrintable(redact(addressForLog(reply->url()), secrets())), int(reply->error()), status);
    return reply;
}

QStringList OAuthBase::secrets() const
{
    // Clients that hold further secrets append them to this list, or redact() would not know them.
    return {mClientSecret, mAccessToken, mAccessTokenSecret};
}

} // namespace OAuth
