#include "ShareFacebook.h"

#include "OAuth2.h"
#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "ServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

ShareFacebook::ShareFacebook(QObject *parent) : ShareHandler(parent), mClient(new OAuth::Facebook(this))
{
    mClient->setClientId(OAuth::ServiceSettings::clientId(OAuth::Service::Facebook));
    mClient->setClientSecret(OAuth::ServiceSettings::clientSecret(OAuth::Service::Facebook));
    mClient->setScope(QStringLiteral("user_status,user_photos,publish_actions"));
    connect(mClient, &OAuth::OAuthBase::authroizeFinished, this, &ShareFacebook::onAuthroizeFinished);
}

OAuth::OAuthBase *ShareFacebook::client() const
{
    return mClient;
}

void ShareFacebook::reset()
{
    authorizing = false;
    restoreKey(mClient);
}

QString ShareFacebook::graphUrl(const QString &path) const
{
    return OAuth::ServiceSettings::url(OAuth::ServiceHost::FacebookGraph,
                                       QLatin1Char('/') + mClient->apiVersion() + path);
}

bool ShareFacebook::tryAuthorize()
{
    if (authorizing || !mClient->accessToken().isEmpty())
        return false;
    authorizing = true;
    mClient->authorize(1);
    return true;
}

void ShareFacebook::listAlbum()
{
    if (tryAuthorize())
        return;
    QNetworkRequest request = OAuth::newRequest(QUrl(graphUrl(QStringLiteral("/me/albums"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    setBearer(request, mClient->accessToken());
    QNetworkReply *reply = get(request);
    connect(reply, &QNetworkReply::finished, this, &ShareFacebook::onListAlbumFinished, Qt::QueuedConnection);
}

void ShareFacebook::createAlbum(const QString &name, const QString &description)
{
    OAuth::RequestBodyBuilder body(true);
    body.addParameter(QStringLiteral("name"), name);
    body.addParameter(QStringLiteral("message"), description);
    QNetworkRequest request = OAuth::newRequest(QUrl(graphUrl(QStringLiteral("/me/albums"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType());
    setBearer(request, mClient->accessToken());
    QNetworkReply *reply = post(request, body.data());
    reply->setProperty("albumName", name);
    connect(reply, &QNetworkReply::finished, this, &ShareFacebook::onCreateAlbumFinished, Qt::QueuedConnection);
}

void ShareFacebook::uploadPhoto(const QString &album, const QString &path, const QString &description,
                                bool keepMetadata)
{
    QByteArray bytes;
    QString fileName, mimeType;
    if (!prepareUpload(album, path, keepMetadata, -1, &bytes, &fileName, &mimeType))
        return;
    OAuth::RequestBodyBuilder body(true);
    body.addParameter(QStringLiteral("message"), description);
    body.addParameter(QStringLiteral("source"), fileName, bytes);
    QNetworkRequest request =
        OAuth::newRequest(QUrl(graphUrl(QLatin1Char('/') + pathSegment(album) + QStringLiteral("/photos"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType());
    setBearer(request, mClient->accessToken());
    QNetworkReply *reply = postUpload(request, body.data(), album);
    connect(reply, &QNetworkReply::finished, this, &ShareFacebook::onUploadPhotoFinished, Qt::QueuedConnection);
}

bool ShareFacebook::processReply(QNetworkReply *reply, QString &text)
{
    text.clear();
    QByteArray body;
    if (takeReplyBody(reply, &body)) {
        text = QString::fromUtf8(body);
        return true;
    }
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    const int code = error.value(QStringLiteral("code")).toInt();
    if (code == 190 || code == 102) {
        // The stored token is no longer valid.
        mClient->setAccessToken(QString());
        saveKey(mClient);
    }
    text = error.value(QStringLiteral("message")).toString();
    if (text.isEmpty())
        text = tr("share/errorserver");
    return false;
}

void ShareFacebook::onListAlbumFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QString text;
    if (!processReply(reply, text)) {
        if (tryAuthorize())
            return;
        failListing(text);
        return;
    }
    QMap<QString, QString> albums;
    const QJsonArray data = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &element : data) {
        const QJsonObject album = element.toObject();
        const QString id = album.value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            albums.insert(id, album.value(QStringLiteral("name")).toString());
    }
    Q_EMIT listAlbumFinished(true, albums);
}

void ShareFacebook::onAuthroizeFinished(bool success, int arg)
{
    if (arg == 1)
        listingSignInFinished(success, mClient);
}

void ShareFacebook::onCreateAlbumFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QString text;
    if (!processReply(reply, text)) {
        failCreate(text);
        return;
    }
    const QString id = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        Q_EMIT createAlbumFinished(false, QString(), QString());
        return;
    }
    Q_EMIT createAlbumFinished(true, id, reply->property("albumName").toString());
}

void ShareFacebook::onUploadPhotoFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString album = reply->property("album").toString();
    QString text;
    if (!processReply(reply, text)) {
        failUpload(album, text);
        return;
    }
    const QString id = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("id")).toString();
    Q_EMIT uploadPhotoFinished(
        true, album,
        OAuth::ServiceSettings::url(OAuth::ServiceHost::FacebookWeb, QStringLiteral("/photo.php?fbid=")) +
            QString::fromLatin1(QUrl::toPercentEncoding(id)));
}
