#pragma once

#include "ShareHandler.h"

namespace OAuth {
class Facebook;
}

// The social network's uploader: albums and photos through its graph API.
class ShareFacebook : public ShareHandler
{
    Q_OBJECT

public:
    explicit ShareFacebook(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Facebook"); }
    void reset() override;
    bool isAlbumSupported() const override { return true; }
    void listAlbum() override;
    void createAlbum(const QString &name, const QString &description) override;
    bool isFormatSupported(const QString &) const override { return true; }
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keepMetadata) override;
    OAuth::OAuthBase *client() const override;

private Q_SLOTS:
    void onAuthroizeFinished(bool success, int arg);
    void onListAlbumFinished();
    void onCreateAlbumFinished();
    void onUploadPhotoFinished();

private:
    bool tryAuthorize();
    bool processReply(QNetworkReply *reply, QString &text);
    QString graphUrl(const QString &path) const;

    OAuth::Facebook *mClient;
    bool authorizing = false;
};
