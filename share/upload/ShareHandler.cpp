#include "ShareHandler.h"

#include "CoConfig.h"
#include "IMGFormat.h"
#include "IMGImage.h"
#include "OAuthBase.h"
#include "OAuthNetwork.h"
#include "ShareImageMapper.h"
#include "ShareSecretStore.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QUrl>

#include <cmath>

namespace {

// The picture without the texts its decoder kept; the same picture when it has none.
QImage withoutTexts(const QImage &image)
{
    if (image.textKeys().isEmpty())
        return image;
    // Copied through a view of the pixels, which has no texts of its own.
    const QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    QImage plain = view.copy();
    plain.setColorTable(image.colorTable());
    plain.setColorSpace(image.colorSpace());
    plain.setDotsPerMeterX(image.dotsPerMeterX());
    plain.setDotsPerMeterY(image.dotsPerMeterY());
    plain.setOffset(image.offset());
    plain.setDevicePixelRatio(image.devicePixelRatio());
    return plain;
}

} // namespace

ShareHandler::ShareHandler(QObject *parent) : QObject(parent), mManager(new QNetworkAccessManager(this))
{
    connect(mManager, &QNetworkAccessManager::sslErrors, this, &ShareHandler::onSslErrorHandler);
}

void ShareHandler::onSslErrorHandler(QNetworkReply *, const QList<QSslError> &)
{
    // Certificate errors stand: the reply finishes with a network error.
}

bool ShareHandler::saveKey(OAuth::OAuthBase *client)
{
    QVariantMap map;
    client->save(map);
    const QString key = keyName();
    // A value an earlier version left in the settings goes whatever happens next.
    if (CoConfig::value(key).isValid())
        CoConfig::deleteValue(key);
    if (!ShareSecretStore::store(key, CoConfig::encodeMap(map))) {
        qWarning("share: the sign-in of %s is kept for this session only (the credential store did not take it)",
                 qPrintable(name()));
        return false;
    }
    return true;
}

void ShareHandler::restoreKey(OAuth::OAuthBase *client)
{
    const QString key = keyName();
    QString text;
    const ShareSecretStore::Lookup found = ShareSecretStore::lookup(key, &text);
    QVariantMap map;
    if (found == ShareSecretStore::Lookup::Found)
        map = CoConfig::decodeMap(text);
    if (CoConfig::value(key).isValid()) {
        // Left by an earlier version, which kept the tokens in the settings: moved
        // into the store when it takes them, and deleted from the settings either way.
        const QVariantMap old = CoConfig::mapValue(key);
        CoConfig::deleteValue(key);
        if (found != ShareSecretStore::Lookup::Found) {
            map = old;
            if (!old.isEmpty() && !ShareSecretStore::store(key, CoConfig::encodeMap(old)))
                qWarning("share: the old sign-in of %s is used for this session only", qPrintable(name()));
        }
    }
    client->restore(map);
}

QByteArray ShareHandler::buildRequestBody(const QMap<QString, QString> &parameters)
{
    QByteArray body;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

QByteArray ShareHandler::readImage(const QString &path, bool keepMetadata, int maxBytes, QString &fileName,
                                   QString &mimeType)
{
    IMG::Image image;
    const bool mapped = mImageMapper && mImageMapper->image(path, image);
    if (mapped) {
        fileName = path;
    } else {
        // Within the pixel bound: a larger picture is refused.
        image.readFile(path, 0u, 0);
        fileName = QFileInfo(path).fileName();
    }
    if (image.isNull())
        return QByteArray();
    QString format = image.format();
    if (!isFormatSupported(format)) {
        format = QStringLiteral("jpeg");
        const QString extension = IMG::FormatLookup<IMG::Format>::extensionFromFormat(format);
        fileName = (mapped ? path : QFileInfo(path).completeBaseName()) + QLatin1Char('.') + extension;
    }
    mimeType = QStringLiteral("image/") + format;
    if (!keepMetadata) {
        // Nothing but the pixels and their colour profile: no Exif, IPTC or XMP
        // block, no comment, and none of the texts the decoder kept (PNG text
        // chunks, a JPEG's comments), which the encoder would write back.
        // The file's profile is written through the image's own (the writer turns the
        // pixels back into it).
        if (image.iccProfile().isEmpty())
            image.setIccProfile(image.exif().iccProfile());
        image.setExif(IMG::Exif());
        image.setQImage(withoutTexts(image.qImage()));
    }
    const int quality = format == QLatin1String("jpeg") ? 95 : -1;
    QByteArray bytes;
    if (!image.writeMem(bytes, format, quality))
        return QByteArray();
    if (maxBytes <= 0 || bytes.size() <= maxBytes)
        return bytes;

    const QImage source = image.qImage();
    QSize size = source.size();
    while (bytes.size() > maxBytes) {
        if (size.width() <= 1 && size.height() <= 1)
            return QByteArray();
        const double factor = std::sqrt(0.95 * double(maxBytes) / double(bytes.size()));
        // Each pass loses at least a pixel a side, so that a rounding which keeps the
        // size cannot loop for ever.
        const auto shrink = [factor](int side) {
            return qMax(1, qMin(side - 1, int(std::lround(double(side) * factor))));
        };
        size = QSize(shrink(size.width()), shrink(size.height()));
        const IMG::Image scaled(source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        bytes.clear();
        if (!scaled.writeMem(bytes, format, quality))
            return QByteArray();
    }
    return bytes;
}

bool ShareHandler::takeReplyBody(QNetworkReply *reply, QByteArray *body)
{
    reply->deleteLater();
    body->clear();
    if (reply->bytesAvailable() > MaxReplyBytes)
        return false;
    *body = reply->readAll();
    return reply->error() == QNetworkReply::NoError;
}

QNetworkReply *ShareHandler::get(const QNetworkRequest &request)
{
    QNetworkReply *reply = mManager->get(request);
    OAuth::limitReply(reply, MaxReplyBytes);
    return reply;
}

QNetworkReply *ShareHandler::post(const QNetworkRequest &request, const QByteArray &body)
{
    QNetworkReply *reply = mManager->post(request, body);
    OAuth::limitReply(reply, MaxReplyBytes);
    return reply;
}

QNetworkReply *ShareHandler::postUpload(const QNetworkRequest &request, const QByteArray &body, const QString &album)
{
    QNetworkReply *reply = post(request, body);
    reply->setProperty("album", album);
    connect(reply, &QNetworkReply::uploadProgress, this, &ShareHandler::uploadPhotoProgress, Qt::QueuedConnection);
    return reply;
}

void ShareHandler::listingSignInFinished(bool success, OAuth::OAuthBase *client)
{
    if (success) {
        listAlbum();
        saveKey(client);
        return;
    }
    failListing(client->lastError);
}

void ShareHandler::failListing(const QString &text)
{
    Q_EMIT listAlbumFinished(false, {});
    Q_EMIT error(text);
}

void ShareHandler::failCreate(const QString &text)
{
    Q_EMIT createAlbumFinished(false, QString(), QString());
    Q_EMIT error(text);
}

void ShareHandler::failUpload(const QString &album, const QString &text)
{
    Q_EMIT uploadPhotoFinished(false, album, QString());
    Q_EMIT error(text);
}

bool ShareHandler::prepareUpload(const QString &album, const QString &path, bool keepMetadata, int maxBytes,
                                 QByteArray *bytes, QString *fileName, QString *mimeType)
{
    if (client()->accessToken().isEmpty()) {
        failUpload(album, tr("share/errortoken"));
        return false;
    }
    *bytes = readImage(path, keepMetadata, maxBytes, *fileName, *mimeType);
    if (bytes->isEmpty()) {
        failUpload(album, tr("share/errorimage"));
        return false;
    }
    return true;
}

QString ShareHandler::pathSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void ShareHandler::setBearer(QNetworkRequest &request, const QString &token)
{
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
}
