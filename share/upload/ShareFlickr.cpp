#include "ShareFlickr.h"

#include "OAuth1.h"
#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "ServiceSettings.h"

#include <QNetworkReply>
#include <QXmlStreamReader>

ShareFlickr::ShareFlickr(QObject *parent) : ShareOAuth1Handler(new OAuth::Flickr, parent)
{
    mClient->setClientId(OAuth::ServiceSettings::clientId(OAuth::Service::Flickr));
    mClient->setClientSecret(OAuth::ServiceSettings::clientSecret(OAuth::Service::Flickr));
}

bool ShareFlickr::isFormatSupported(const QString &format) const
{
    static const QStringList taken{"jpeg", "png", "bmp", "gif", "tiff"};
    return taken.contains(format, Qt::CaseSensitive);
}

void ShareFlickr::uploadPhoto(const QString &album, const QString &path, const QString &description,
                              bool keepMetadata)
{
    keepUpload(album, path, description, keepMetadata);
    QByteArray bytes;
    QString fileName, mimeType;
    if (!prepareUpload(album, path, keepMetadata, -1, &bytes, &fileName, &mimeType))
        return;
    const QList<OAuth::RequestParameter> params{{QStringLiteral("description"), description}};
    QNetworkRequest request = OAuth::newRequest(
        QUrl(OAuth::ServiceSettings::url(OAuth::ServiceHost::FlickrUpload, QStringLiteral("/services/upload/"))));
    mClient->setAuthorizationHeader(request, QNetworkAccessManager::PostOperation, params);
    OAuth::RequestBodyBuilder body(true);
    body.addParameterList(params);
    body.addParameter(QStringLiteral("photo"), fileName, bytes);
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType());
    QNetworkReply *reply = postUpload(request, body.data(), album);
    connect(reply, &QNetworkReply::finished, this, &ShareFlickr::onUploadPhotoFinished, Qt::QueuedConnection);
}

bool ShareFlickr::processReply(QNetworkReply *reply, QString &text)
{
    text.clear();
    QByteArray body;
    if (takeReplyBody(reply, &body)) {
        // The reader resolves no external entities and reads no document type.
        QXmlStreamReader xml(body);
        if (xml.readNextStartElement()) {
            const bool ok = xml.attributes().value(QStringLiteral("stat")).toString().toLower() == QLatin1String("ok");
            const QString wanted = ok ? QStringLiteral("photoid") : QStringLiteral("err");
            QString found;
            bool seen = false;
            while (!seen && xml.readNextStartElement()) {
                if (xml.name() != wanted) {
                    xml.skipCurrentElement();
                    continue;
                }
                seen = true;
                if (ok) {
                    found = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    const int code = xml.attributes().value(QStringLiteral("code")).toString().toInt();
                    if (code >= 96 && code <= 99) {
                        mClient->setAccessToken(QString());
                        mClient->setAccessTokenSecret(QString());
                        saveKey(mClient);
                    }
                    found = xml.attributes().value(QStringLiteral("msg")).toString();
                }
            }
            if (ok && !xml.hasError()) {
                text = found;
                return true;
            }
            if (!ok)
                text = found;
        }
    }
    if (text.isEmpty())
        text = tr("share/errorserver");
    return false;
}

void ShareFlickr::onUploadPhotoFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString album = reply->property("album").toString();
    QString text;
    if (processReply(reply, text)) {
        const QString address =
            text.isEmpty() ? QString()
                           : OAuth::ServiceSettings::url(OAuth::ServiceHost::FlickrWeb, QStringLiteral("/photos/me/")) +
                                 QString::fromLatin1(QUrl::toPercentEncoding(text));
        Q_EMIT uploadPhotoFinished(true, album, address);
        return;
    }
    uploadRefused(album, text);
}

