/*
 * Talks to the Picasa web-album feed: requests go out with a bearer token, entries are sent as
 * Atom XML and answers are read as JSON. Each operation starts a request and returns; its finished
 * slot runs later from the event loop, passes the reply through processReply and emits the result.
 * Listing is the one operation that starts a sign-in or a token refresh, at most once until
 * reset(). Creating an album and uploading use the token as they find it.
 */
#include "SharePicasa.h"

#include "OAuth2.h"
#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "RequestUrlBuilder.h"
#include "ServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace {

// XML namespaces are compared as plain strings and not fetched, so these must stay exactly as
// written. PhotoNamespace is also the prefix of the kind terms, as in "#album" and "#photo".
const QString AtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString MediaNamespace = QStringLiteral("http://search.yahoo.com/mrss/");
const QString PhotoNamespace = QStringLiteral("http://schemas.google.com/photos/2007");
const QString KindScheme = QStringLiteral("http://schemas.google.com/g/2005#kind");

// The JSON feed wraps element text in an object: {"title": {"$t": "Trip"}} gives "Trip" for
// "title". A missing element or one of another type gives an empty string.
QString picasaText(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toObject().value(QStringLiteral("$t")).toString();
}

} // namespace

SharePicasa::SharePicasa(QObject *parent) : ShareHandler(parent), mClient(new OAuth::Picasa(this))
{
    mClient->setClientId(OAuth::ServiceSettings::clientId(OAuth::Service::Picasa));
    mClient->setClientSecret(OAuth::ServiceSettings::clientSecret(OAuth::Service::Picasa));
    mClient->setScope(OAuth::ServiceSettings::url(OAuth::ServiceHost::PicasaData, QStringLiteral("/data/")));
    connect(mClient, &OAuth::OAuthBase::authroizeFinished, this, &SharePicasa::onAuthroizeFinished);
}

OAuth::OAuthBase *SharePicasa::client() const
{
    return mClient;
}

void SharePicasa::reset()
{
    authorizing = false;
    restoreKey(mClient);
}

bool SharePicasa::isFormatSupported(const QString &format) const
{
    static const QStringList taken{"jpeg", "png", "bmp", "gif", "tiff"};
    // The comparison is exact: "jpeg" is taken, "JPEG" and "jpg" are not.
    return taken.contains(format, Qt::CaseSensitive);
}

QString SharePicasa::escapeXml(QString text)
{
    // The ampersand has to go first, or it would escape the other replacements again: "a<b" would
    // end as "a&amp;lt;b" instead of "a&lt;b". Quotes are left alone, so the result fits element
    // text but not an attribute value.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QByteArray SharePicasa::albumEntry(const QString &name, const QString &description)
{
    // The single arg() call with all the strings fills the places in one pass, so an album called
    // "%5" stays as typed; chained calls would replace it. %3 is used twice, as the gphoto
    // namespace and as the start of the category term.
    return QStringLiteral("<entry xmlns=\"%1\" xmlns:media=\"%2\" xmlns:gphoto=\"%3\">"
                          "<title type=\"text\">%4</title><summary type=\"text\">%5</summary>"
                          "<category scheme=\"%6\" term=\"%3#album\"></category></entry>")
        .arg(AtomNamespace, MediaNamespace, PhotoNamespace, escapeXml(name), escapeXml(description), KindScheme)
        .toUtf8();
}

QByteArray SharePicasa::photoEntry(const QString &fileName, const QString &description)
{
    return QStringLiteral("<entry xmlns=\"%1\"><title>%2</title><summary>%3</summary>"
                          "<category scheme=\"%4\" term=\"%5#photo\"/></entry>")
        .arg(AtomNamespace, escapeXml(fileName), escapeXml(description), KindScheme, PhotoNamespace)
        .toUtf8();
}

QNetworkRequest SharePicasa::feedRequest(const QString &albumId) const
{
    QString path = QStringLiteral("/data/feed/api/user/default");
    // A null id selects the user's own feed, which listing and album creation use. The test is for
    // null, not for empty.
    if (!albumId.isNull())
        path += QStringLiteral("/albumid/") + pathSegment(albumId);
    OAuth::RequestUrlBuilder url(OAuth::ServiceSettings::url(OAuth::ServiceHost::PicasaData, path));
    url.addParameter(QStringLiteral("alt"), QStringLiteral("json"));
    QNetworkRequest request = OAuth::newRequest(url.toUrl());
    setBearer(request, mClient->accessToken());
    return request;
}

// True means that a sign-in or refresh has begun and the caller must stop; onAuthroizeFinished
// picks up from there with arg 1. False means either that the token can be used or that this
// opening has already had its attempt, so the caller goes on and a further refusal is reported
// instead of looping. An empty token needs a full sign-in, an expired one only a refresh.
bool SharePicasa::tryAuthorize()
{
    if (authorizing)
        return false;
    if (mClient->accessToken().isEmpty()) {
        authorizing = true;
        mClient->authorize(1);
        return true;
    }
    if (mClient->isExpired()) {
        authorizing = true;
        mClient->refresh(1);
        return true;
    }
    return false;
}

void SharePicasa::listAlbum()
{
    if (tryAuthorize())
        return;
    QNetworkRequest request = feedRequest(QString());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("GData-Version", "2");
    QNetworkReply *reply = get(request);
    connect(reply, &QNetworkReply::finished, this, &SharePicasa::onListAlbumFinished, Qt::QueuedConnection);
}

void SharePicasa::createAlbum(const QString &name, const QString &description)
{
    // No sign-in is started from here: without a token the call fails at once, before any request,
    // with the result signal first and the error text after it.
    if (mClient->accessToken().isEmpty()) {
        Q_EMIT createAlbumFinished(false, QString(), name);
        Q_EMIT error(tr("share/errortoken"));
        return;
    }
    QNetworkRequest request = feedRequest(QString());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/atom+xml"));
    QNetworkReply *reply = post(request, albumEntry(name, description));
    reply->setProperty("albumName", name);
    connect(reply, &QNetworkReply::finished, this, &SharePicasa::onCreateAlbumFinished, Qt::QueuedConnection);
}

void SharePicasa::uploadPhoto(const QString &album, const QString &path, const QString &description,
                              bool keepMetadata)
{
    QByteArray bytes;
    QString fileName, mimeType;
    // Passes -1 where the size limit in bytes would go. On false nothing is sent.
    if (!prepareUpload(album, path, keepMetadata, -1, &bytes, &fileName, &mimeType))
        return;
    OAuth::RequestBodyBuilder body(true, QStringLiteral("multipart/related"));
    // The Atom entry goes first and the picture second, as the two parts of one related body. The
    // request's content type must come from this same builder, since it names the boundary that
    // separates the parts.
    body.addMimeParameter(QStringLiteral("Content-Type: application/atom+xml"), photoEntry(fileName, description));
    body.addMimeParameter(QStringLiteral("Content-Type: %1").arg(mimeType), bytes);
    QNetworkRequest request = feedRequest(album);
    request.setHeader(QNetworkRequest::ContentTypeHeader, body.contentType());
    QNetworkReply *reply = postUpload(request, body.data(), album);
    connect(reply, &QNetworkReply::finished, this, &SharePicasa::onUploadPhotoFinished, Qt::QueuedConnection);
}

bool SharePicasa::processReply(QNetworkReply *reply, QString &text)
{
    text.clear();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body;
    if (takeReplyBody(reply, &body)) {
        text = QString::fromUtf8(body);
        return true;
    }
    // A refused token is emptied and saved that way, so the next tryAuthorize sees no token and
    // asks for a full sign-in. A failure without an HTTP status reads as 0 and leaves the token
    // alone.
    if (status == 401 || status == 403) {
        mClient->setAccessToken(QString());
        saveKey(mClient);
    }
    text = QString::fromUtf8(body);
    if (text.isEmpty())
        text = tr("share/errorserver");
    return false;
}

void SharePicasa::onListAlbumFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QString text;
    if (!processReply(reply, text)) {
        // If the refusal has just emptied the token and no attempt was made yet, a sign-in starts
        // and no result is emitted for now.
        if (tryAuthorize())
            return;
        failListing(text);
        return;
    }
    QMap<QString, QString> albums;
    const QJsonObject feed = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("feed")).toObject();
    for (const QJsonValue &element : feed.value(QStringLiteral("entry")).toArray()) {
        const QJsonObject entry = element.toObject();
        const QString id = picasaText(entry, "gphoto$id");
        // Entries without an id are skipped, since the id is the key of the map; albums with equal
        // titles therefore stay apart.
        if (!id.isEmpty())
            albums.insert(id, picasaText(entry, "title"));
    }
    Q_EMIT listAlbumFinished(true, albums);
}

void SharePicasa::onAuthroizeFinished(bool success, int arg)
{
    if (arg == 1)
        listingSignInFinished(success, mClient);
}

void SharePicasa::onCreateAlbumFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    QString text;
    if (!processReply(reply, text)) {
        failCreate(text);
        return;
    }
    const QJsonObject entry = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("entry")).toObject();
    const QString id = picasaText(entry, "gphoto$id");
    // An answer without an id counts as a failure, because later uploads need the id to address
    // the album.
    if (id.isEmpty()) {
        Q_EMIT createAlbumFinished(false, QString(), QString());
        return;
    }
    Q_EMIT createAlbumFinished(true, id, picasaText(entry, "title"));
}

void SharePicasa::onUploadPhotoFinished()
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
    QString link;
    const QJsonObject entry = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("entry")).toObject();
    for (const QJsonValue &element : entry.value(QStringLiteral("link")).toArray()) {
        const QJsonObject object = element.toObject();
        // The first link of type text/html is the one passed on. When there is none the upload
        // still counts as done, with an empty link.
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("text/html")) {
            link = object.value(QStringLiteral("href")).toString();
            break;
        }
    }
    Q_EMIT uploadPhotoFinished(true, album, link);
}
