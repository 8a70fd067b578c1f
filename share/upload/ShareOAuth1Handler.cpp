/*
 * Runs the sign-in and the upload retry for handlers built on an OAuth 1.0a client. The number
 * given to authorize tells onAuthroizeFinished what to resume: 1 a listing, 2 the kept upload. One
 * flag, cleared only by reset(), holds both paths together to a single sign-in, so keepUpload must
 * have run before uploadRefused starts one.
 */
#include "ShareOAuth1Handler.h"

#include "OAuth1.h"

ShareOAuth1Handler::ShareOAuth1Handler(OAuth::OAuth1 *client, QObject *parent) : ShareHandler(parent), mClient(client)
{
    mClient->setParent(this);
    connect(mClient, &OAuth::OAuthBase::authroizeFinished, this, &ShareOAuth1Handler::onAuthroizeFinished);
}

OAuth::OAuthBase *ShareOAuth1Handler::client() const
{
    return mClient;
}

void ShareOAuth1Handler::reset()
{
    authorizing = false;
    restoreKey(mClient);
}

void ShareOAuth1Handler::listAlbum()
{
    if (!authorizing && mClient->accessToken().isEmpty()) {
        authorizing = true;
        mClient->authorize(1);
        return;
    }
    Q_EMIT listAlbumFinished(true, {});
}

void ShareOAuth1Handler::createAlbum(const QString &name, const QString &)
{
    Q_EMIT createAlbumFinished(false, QString(), name);
}

void ShareOAuth1Handler::keepUpload(const QString &album, const QString &path, const QString &description,
                                    bool keepMetadata)
{
    mAlbum = album;
    mPath = path;
    mDescription = description;
    mKeepMetadata = keepMetadata;
}

void ShareOAuth1Handler::uploadRefused(const QString &album, const QString &text)
{
    if (!authorizing && mClient->accessToken().isEmpty()) {
        authorizing = true;
        mClient->authorize(2);
        return;
    }
    failUpload(album, text);
}

void ShareOAuth1Handler::onAuthroizeFinished(bool success, int arg)
{
    if (arg == 2) {
        // The new sign-in is kept before the upload is tried again, so the next
        // opening does not sign in over tokens that were just emptied.
        if (success)
            saveKey(mClient);
        // Reached after a failed sign-in too. Because authorizing is still set, a second refusal
        // then ends in failUpload instead of opening another sign-in.
        uploadPhoto(mAlbum, mPath, mDescription, mKeepMetadata);
        return;
    }
    if (arg == 1)
        listingSignInFinished(success, mClient);
}
