#pragma once

#include "ShareOAuth1Handler.h"

// The microblog uploader: one photo with its text as a status, signed by OAuth 1.0a.
class ShareTwitter : public ShareOAuth1Handler
{
    Q_OBJECT

public:
    // Photos are made to fit this many bytes.
    static constexpr int MaxPhotoBytes = 3145728;

    explicit ShareTwitter(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Twitter"); }
    bool isFormatSupported(const QString &format) const override;
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keepMetadata) override;

private Q_SLOTS:
    void onUploadPhotoFinished();

private:
    bool processReply(QNetworkReply *reply, QString &text);
};
