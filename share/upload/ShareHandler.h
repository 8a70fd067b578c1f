#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslError;
class ShareImageMapper;

namespace OAuth {
class OAuthBase;
}

// The base of the photo-service uploaders, which the share dialog drives through
// this interface and hears through the five signals. It keeps a service's sign-in
// in the system's credential store (never in the settings), makes form bodies and
// prepares the photo bytes to upload. GUI thread only; replies arrive queued.
class ShareHandler : public QObject
{
    Q_OBJECT

public:
    // An answer above this is refused unread.
    static constexpr qint64 MaxReplyBytes = 16 << 20;

    explicit ShareHandler(QObject *parent = nullptr);

    void setConfigCategory(const QString &category) { mConfigCategory = category; }
    QString configCategory() const { return mConfigCategory; }
    void setImageMapper(ShareImageMapper *mapper) { mImageMapper = mapper; }
    // Tests and fuzzing only: requests go through manager (kept by the caller) in
    // place of the handler's own.
    void setNetworkAccessManager(QNetworkAccessManager *manager) { mManager = manager; }

    virtual QString name() const = 0;
    virtual void reset() = 0;
    virtual bool isAlbumSupported() const = 0;
    virtual void listAlbum() = 0;
    virtual void createAlbum(const QString &name, const QString &description) = 0;
    virtual bool isFormatSupported(const QString &format) const = 0;
    virtual void uploadPhoto(const QString &album, const QString &path, const QString &description,
                             bool keepMetadata) = 0;

    // The sign-in client, for the dialog's tests and resets.
    virtual OAuth::OAuthBase *client() const = 0;

    // The bytes to upload for path (a file, or a name the image mapper holds), with
    // the file name and MIME type to announce: re-encoded as JPEG (quality 95) when
    // the service does not take the format, without metadata unless kept, and
    // scaled down from the source pixels until it fits maxBytes when that is above
    // 0. Empty when the picture cannot be read, written or made to fit.
    QByteArray readImage(const QString &path, bool keepMetadata, int maxBytes, QString &fileName, QString &mimeType);
    // A form body of the map, in key order.
    static QByteArray buildRequestBody(const QMap<QString, QString> &parameters);

Q_SIGNALS:
    void error(const QString &message);
    void listAlbumFinished(bool success, const QMap<QString, QString> &albumList);
    void createAlbumFinished(bool success, const QString &album, const QString &albumName);
    void uploadPhotoFinished(bool success, const QString &album, const QString &url);
    void uploadPhotoProgress(qlonglong bytesSent, qlonglong bytesTotal);

protected:
    // Stores the client's tokens as the credential-store item "<category>/<name>";
    // false when the store is not there or refuses (nothing is written elsewhere).
    bool saveKey(OAuth::OAuthBase *client);
    // Loads them, moving a settings value of an earlier version into the store.
    void restoreKey(OAuth::OAuthBase *client);
    QString keyName() const { return mConfigCategory + QLatin1Char('/') + name(); }

    // Schedules the reply for deletion and reads its body whole; false for a failed
    // reply (an HTTP error status among them) and for a body above MaxReplyBytes,
    // which is left unread (body empty).
    static bool takeReplyBody(QNetworkReply *reply, QByteArray *body);
    // Requests through the handler's manager, their answers bounded to MaxReplyBytes.
    QNetworkReply *get(const QNetworkRequest &request);
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body);
    // The end of a sign-in made for the album listing: the listing again and the
    // new tokens stored, or the failure with the client's text.
    void listingSignInFinished(bool success, OAuth::OAuthBase *client);
    // The failed operation's finished signal, then error(text).
    void failListing(const QString &text);
    void failCreate(const QString &text);
    void failUpload(const QString &album, const QString &text);
    // The bytes of an upload (readImage), or the failure of an upload without a
    // token or with a photo that cannot be prepared: false, the signals emitted.
    bool prepareUpload(const QString &album, const QString &path, bool keepMetadata, int maxBytes, QByteArray *bytes,
                       QString *fileName, QString *mimeType);
    // Posts an upload into album: the reply carries the album in its property
    // "album" and its progress goes to uploadPhotoProgress; the caller connects its
    // finished().
    QNetworkReply *postUpload(const QNetworkRequest &request, const QByteArray &body, const QString &album);
    // An id from a service as one segment of an address path: "/", "?" and "#"
    // inside it are percent-encoded and cannot change the address.
    static QString pathSegment(const QString &id);
    // "Authorization: Bearer <token>", so that the token never stands in an address.
    static void setBearer(QNetworkRequest &request, const QString &token);

    QNetworkAccessManager *mManager = nullptr;

private Q_SLOTS:
    void onSslErrorHandler(QNetworkReply *reply, const QList<QSslError> &errlist);

private:
    QString mConfigCategory;
    ShareImageMapper *mImageMapper = nullptr;
};
