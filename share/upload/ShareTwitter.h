#pragma once

#include "ShareHandler.h"

namespace OAuth {
class Twitter;
}

// The microblog uploader: one photo with its text as a status, signed by OAuth 1.0a.
class ShareTwitter : public ShareHandler
{
    Q_OBJECT

public:
    // Photos are made to fit this many bytes.
    static constexpr int MaxPhotoBytes = 3145728;

    explicit ShareTwitter(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Twitter"); }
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

    OAuth::Twitter *mClient;
    bool authorizing = false;
    QString mAlbum;
    QString mPath;
    QString mDescription;
    bool mKeepMetadata = false;
};
