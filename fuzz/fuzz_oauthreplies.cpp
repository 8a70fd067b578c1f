// Answers of the photo services' sign-in: any bytes given to the name=value parser
// and to the token-reply steps of the OAuth 1.0a, OAuth 2.0 and social-network
// clients. None may crash, read more than 256 pieces, or report a sign-in as
// successful without an access token. The first byte picks the step.
#include "FuzzSupport.h"

#include "OAuth1.h"
#include "OAuth2.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

// Ends with the result of the one sign-in the step finished, if it did.
struct FuzzOAuthResult
{
    explicit FuzzOAuthResult(OAuth::OAuthBase *client)
        : connection(QObject::connect(client, &OAuth::OAuthBase::authroizeFinished,
                                      [this](bool success, int) { results.append(success); }))
    {
    }
    ~FuzzOAuthResult() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
    QList<bool> results;
};

void fuzzOAuthCheck(OAuth::OAuthBase *client, const FuzzOAuthResult &result)
{
    if (result.results.size() > 1)
        abort();
    if (!result.results.isEmpty() && result.results.first() && client->accessToken().isEmpty())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray body;
    if (!LvFuzz::splitInput(data, size, OAuth::OAuthBase::MaxTokenReplyBytes, &control, &body))
        return 0;
    // The sign-in window is closed at once wherever a step would open it.
    static const bool hooked = [] {
        OAuth::OAuthBase::setAuthDialogHook([](const QUrl &, const QString &) { return std::optional<QByteArray>(); });
        return true;
    }();
    (void)hooked;
    static OAuth::Twitter *microblog = new OAuth::Twitter;
    static OAuth::Picasa *albums = new OAuth::Picasa;
    static OAuth::Facebook *social = new OAuth::Facebook;

    switch (control % 6) {
    case 0:
        if (OAuth::OAuthBase::parseParameters(body).size() > OAuth::OAuthBase::MaxParameterPieces)
            abort();
        break;
    case 1: {
        FuzzOAuthResult result(microblog);
        microblog->handleRequestTokenReply(true, body);
        if (result.results.value(0, false))
            abort();
        fuzzOAuthCheck(microblog, result);
        break;
    }
    case 2: {
        FuzzOAuthResult result(microblog);
        microblog->setAccessToken(QString());
        microblog->handleAccessTokenReply(true, body);
        fuzzOAuthCheck(microblog, result);
        break;
    }
    case 3: {
        FuzzOAuthResult result(albums);
        albums->setAccessToken(QString());
        albums->handleAccessTokenReply(true, body);
        fuzzOAuthCheck(albums, result);
        if (qint64(albums->expires()) > OAuth::OAuth2::MaxLifetimeSeconds || albums->expires() < 0)
            abort();
        break;
    }
    case 4: {
        FuzzOAuthResult result(albums);
        albums->setAccessToken(QString());
        albums->handleRefreshTokenReply(true, body);
        fuzzOAuthCheck(albums, result);
        break;
    }
    default: {
        FuzzOAuthResult result(social);
        social->setAccessToken(QString());
        social->handleAccessTokenReply(true, body);
        fuzzOAuthCheck(social, result);
        break;
    }
    }
    return 0;
}
