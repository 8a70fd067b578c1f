/*
 * Declares a share handler that keeps one OAuth client and one sign-in flag across its
 * asynchronous requests; the private slots receive what the public calls started.
 */
#pragma once

#include "ShareHandler.h"

namespace OAuth {
class Picasa;
}

// The web-album uploader: the album feed in its JSON form, albums and photos
// posted as Atom entries.
class SharePicasa : public ShareHandler
{
    Q_OBJECT

public:
    explicit SharePicasa(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Picasa"); }
    void reset() override;
    bool isAlbumSupported() const override { return true; }
    void listAlbum() override;
    void createAlbum(const QString &name, const QString &description) override;
    bool isFormatSupported(const QString &format) const override;
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keepMetadata) override;
    OAuth::OAuthBase *client() const override;

    // Text for an Atom element: "&", "<" and ">" escaped.
    static QString escapeXml(QString text);
    // Takes plain text and escapes it itself; text that was already escaped would be escaped
    // twice.
    static QByteArray albumEntry(const QString &name, const QString &description);
    static QByteArray photoEntry(const QString &fileName, const QString &description);

private Q_SLOTS:
    void onAuthroizeFinished(bool success, int arg);
    void onListAlbumFinished();
    void onCreateAlbumFinished();
    void onUploadPhotoFinished();

private:
    bool tryAuthorize();
    // On success text is the reply body, otherwise the message to show, which is not left empty by
    // an empty body.
    bool processReply(QNetworkReply *reply, QString &text);
    QNetworkRequest feedRequest(const QString &albumId) const;

    OAuth::Picasa *mClient;
    // Set when a sign-in or refresh starts and cleared only by reset(), not when it ends.
    bool authorizing = false;
};
