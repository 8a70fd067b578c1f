#pragma once

#include "ShareHandler.h"

namespace OAuth {
class Flickr;
}

// The photo-hosting uploader: one photo with its description, signed by OAuth
// 1.0a, answered in XML.
class ShareFlickr : public ShareHandler
{
    Q_OBJECT

public:
    explicit ShareFlickr(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Flickr"); }
    void reset() override;
    bool isAlbumSupported() const override { return false; }
    void listAlbum() override;
    void createAlbum(const QString &name, const QString &description) override;
    bool isFormatSupported(const QString &format) const override;
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keepMetadata) override;
    OAuth::OAuthBase *client() const override;

private Q_SLOTS:
    void onAuthroizeFinished(bool success, int arg);
    void onUploadPhotoFinished();

private:
    bool processReply(QNetworkReply *reply, QString &text);

    OAuth::Flickr *mClient;
    bool authorizing = false;
    QString mAlbum;
    QString mPath;
    QString mDescription;
    bool mKeepMetadata = false;
};
