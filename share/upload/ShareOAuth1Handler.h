#pragma once

#include "ShareHandler.h"

namespace OAuth {
class OAuth1;
}

// What the two OAuth 1.0a uploaders (the microblog and the photo host) share: no
// albums, a sign-in for the listing when there is no token, and, once per opening
// of the dialog, a new sign-in and the same upload again after the service refused
// the token.
class ShareOAuth1Handler : public ShareHandler
{
    Q_OBJECT

public:
    void reset() override;
    bool isAlbumSupported() const override { return false; }
    void listAlbum() override;
    // The services have no albums: refused at once with the requested name.
    void createAlbum(const QString &name, const QString &description) override;
    OAuth::OAuthBase *client() const override;

protected:
    // client becomes a child of the handler.
    ShareOAuth1Handler(OAuth::OAuth1 *client, QObject *parent);
    // Keeps the arguments of an upload, to send it again after a new sign-in.
    void keepUpload(const QString &album, const QString &path, const QString &description, bool keepMetadata);
    // A refused upload: a new sign-in when the refusal emptied the token and none
    // was made in this opening, else the failure and text.
    void uploadRefused(const QString &album, const QString &text);

    OAuth::OAuth1 *mClient;

private Q_SLOTS:
    void onAuthroizeFinished(bool success, int arg);

private:
    bool authorizing = false;
    QString mAlbum;
    QString mPath;
    QString mDescription;
    bool mKeepMetadata = false;
};
