#pragma once

#include "ShareOAuth1Handler.h"

// The photo-hosting uploader: one photo with its description, signed by OAuth
// 1.0a, answered in XML.
class ShareFlickr : public ShareOAuth1Handler
{
    Q_OBJECT

public:
    explicit ShareFlickr(QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("Flickr"); }
    bool isFormatSupported(const QString &format) const override;
    void uploadPhoto(const QString &album, const QString &path, const QString &description, bool keepMetadata) override;

private Q_SLOTS:
    void onUploadPhotoFinished();

private:
    bool processReply(QNetworkReply *reply, QString &text);
};
