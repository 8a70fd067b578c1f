/*
 * Sends a status with one picture in a signed multipart request and reads the JSON answer. A
 * refusal with certain error codes empties the stored tokens in processReply; uploadRefused in the
 * base class then sees the empty token, signs in once and calls uploadPhoto again with the kept
 * arguments.
 */
#include "ShareTwitter.h"

#include "OAuth1.h"
#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "ServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

// The client is made without a parent; the base constructor takes ownership of it.
ShareTwitter::ShareTwitter(QObject *parent) : ShareOAuth1Handler(new OAuth::Twitter, parent)
{
    mClient->setClientId(OAuth::ServiceSettings::clientId(OAuth::Service::Twitter));
    mClient->setClientSecret(OAuth::ServiceSettings::clientSecret(OAuth::Service::Twitter));
}

bool ShareTwitter::isFormatSupported(const QString &format) const
{
    static const QStringList taken{"jpeg", "png", "gif"};
    return taken.contains(format, Qt::CaseSensitive);
}

void ShareTwitter::uploadPhoto(const QString &album, const QString &path, const QString &description,
                               bool keepMetadata)
{
    // Kept before anything can fail, for the retry. On that retry the arguments refer to these
    // same kept fields, so the assignment changes nothing.
    keepUpload(album, path, description, keepMetadata);
    QByteArray bytes;
    QString fileName, mimeType;
    if (!prepareUpload(album, path, keepMetadata, MaxPhotoBytes, &bytes, &fileName, &mimeType))
        return;
    QNetworkRequest request = OAuth::newRequest(
        QUrl(OAuth::ServiceSettings::url(OAuth::ServiceHost::TwitterApi, QStringLiteral("/1.1/statuses/update_with_media.json"))));
    // No parameters are given for signing: OAuth 1.0a leaves the fields of a multipart body out of
    // the signature.
    mClient->setAuthorizationHeader(request, QNetworkAccessManager::PostOperation, {});
    OAuth::RequestBodyBuilder body(true);
    body.addParameter(QStringLiteral("status"), description);
    body.addParameter(QStringLiteral("media"), fileName, bytes);
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType());
    QNetworkReply *reply = postUpload(request, body.data(), album);
    connect(reply, &QNetworkReply::finished, this, &ShareTwitter::onUploadPhotoFinished, Qt::QueuedConnection);
}

bool ShareTwitter::processReply(QNetworkReply *reply, QString &text)
{
    text.clear();
    QByteArray body;
    if (takeReplyBody(reply, &body)) {
        text = QString::fromUtf8(body);
        return true;
    }
    const QJsonArray errors = QJsonDocument::fromJson(body).object().value(QStringLiteral("errors")).toArray();
    for (const QJsonValue &element : errors) {
        const QJsonObject object = element.toObject();
        // The first error that has a code decides, and the loop ends there. With an entry lacking
        // a code followed by one with code 89, the second is used.
        if (!object.contains(QStringLiteral("code")))
            continue;
        const int code = object.value(QStringLiteral("code")).toInt();
        // Both halves of the token go together and the emptied state is saved. uploadRefused tests
        // the access token, so without this the refusal would be reported with no new sign-in.
        if (code == 215 || code == 89) {
            mClient->setAccessToken(QString());
            mClient->setAccessTokenSecret(QString());
            saveKey(mClient);
        }
        text = object.value(QStringLiteral("message")).toString();
        break;
    }
    // Covers a body that is not JSON, one without usable errors and an empty message.
    if (text.isEmpty())
        text = tr("share/errorserver");
    return false;
}

void ShareTwitter::onUploadPhotoFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString album = reply->property("album").toString();
    QString text;
    if (processReply(reply, text)) {
        QString address;
        const QJsonObject entities =
            QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("entities")).toObject();
        // Takes the first media entry with an address; if there is none, the upload is still
        // reported as successful with an empty one.
        for (const QJsonValue &element : entities.value(QStringLiteral("media")).toArray()) {
            address = element.toObject().value(QStringLiteral("url")).toString();
            if (!address.isEmpty())
                break;
        }
        Q_EMIT uploadPhotoFinished(true, album, address);
        return;
    }
    uploadRefused(album, text);
}

