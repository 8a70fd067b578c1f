/*
 * Runs the authorization-code sign-in and renews its token. authorize() opens the window from the
 * event loop, checkRedirect() vets what comes back, the code is posted for a token, and
 * takeToken() stores the token with its lifetime. refresh() posts the refresh token instead and
 * falls back to authorize() when it has none or the service refuses. The state, verifier and code
 * belong to one sign-in and are never saved. Facebook replaces the exchange and the reading of its
 * reply, while Picasa only sets addresses.
 */
#include "OAuth2.h"

#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "RequestUrlBuilder.h"
#include "ServiceSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

namespace OAuth {

namespace {

// An empty function stands for the system clock. It is shared by all clients of the process.
std::function<qint64()> &testClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// count random bytes from the system's generator, in base64url without padding.
QString randomText(int count)
{
    // Base64 turns 16 bytes into 22 characters and 32 bytes into 43, the shortest verifier PKCE
    // allows, so the count for the verifier must not go below 32.
    QByteArray random(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        random[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

OAuth2::OAuth2(QObject *parent) : OAuthBase(parent) {}

qint64 OAuth2::now()
{
    return testClock() ? testClock()() : QDateTime::currentMSecsSinceEpoch();
}

void OAuth2::setTestClock(std::function<qint64()> clock)
{
    testClock() = std::move(clock);
}

void OAuth2::setExpires(int seconds)
{
    mExpires = seconds;
    // A start time of 0 marks a lifetime that is not tracked, and isExpired() then stays false.
    mStartTime = seconds > 60 ? now() : 0;
}

bool OAuth2::isExpired() const
{
    if (mExpires <= 60 || mStartTime <= 0)
        return false;
    // The product needs 64 bits: ten years are 315,360,000,000 ms, far beyond an int. With 3600
    // seconds this turns true 3,540,000 ms after the start, a minute early, so that a token does
    // not run out on its way.
    return now() >= mStartTime + qint64(mExpires) * 1000 - 60000;
}

void OAuth2::save(QMap<QString, QVariant> &map)
{
    OAuthBase::save(map);
    map.insert(QStringLiteral("refreshToken"), mRefreshToken);
    map.insert(QStringLiteral("expires"), mExpires);
    // An absolute time, so the lifetime goes on running while the program is closed.
    map.insert(QStringLiteral("startTime"), mStartTime);
}

void OAuth2::restore(const QMap<QString, QVariant> &map)
{
    OAuthBase::restore(map);
    mRefreshToken = map.value(QStringLiteral("refreshToken")).toString();
    // Set directly and not by setExpires(), which would start the lifetime anew at every restore.
    // Missing entries give 0, a lifetime that is not tracked.
    mExpires = map.value(QStringLiteral("expires")).toInt();
    mStartTime = map.value(QStringLiteral("startTime")).toLongLong();
}

void OAuth2::authorize(int arg)
{
    authorizeArg = arg;
    setAccessToken(QString());
    mRefreshToken.clear();
    // The window blocks while it is open, so it is opened from the event loop after the caller has
    // returned. The timer is tied to this object and does not fire once it is deleted.
    QTimer::singleShot(0, this, &OAuth2::onShowAuthDialog);
}

void OAuth2::onShowAuthDialog()
{
    RequestUrlBuilder builder{QUrl(authorizeUrl())};
    builder.addParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    builder.addParameter(QStringLiteral("client_id"), clientId());
    builder.addParameter(QStringLiteral("redirect_uri"), redirectUrl());
    builder.addParameter(QStringLiteral("scope"), scope());
    // The state ties the redirect to this sign-in; the challenge ties the code to
    // this client, so a code caught on its way is of no use to anyone else.
    mState = randomText(16);
    // Stays in this object until the code is exchanged; the address carries only its hash.
    mVerifier = randomText(32);
    // The hash is taken over the verifier's text, not over the 32 random bytes behind it, because
    // the text is what the service receives and hashes to compare.
    const QByteArray challenge = QCryptographicHash::hash(mVerifier.toLatin1(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url = builder.toUrl();
    // setQuery() replaces the whole query, so the parameters added so far are read back first and
    // the new ones appended to them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("state"), mState);
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(query);
    showAuthDialog(url);
}

// This flow has no request token, but the base class requires the slot.
void OAuth2::onRequestTokenFinished() {}

bool OAuth2::checkRedirect(const QMap<QString, QString> &params)
{
    const auto error = params.constFind(QStringLiteral("error"));
    if (error != params.constEnd()) {
        // The text comes from the redirect and ends up in lastError, so any secret held here is
        // taken out of it first.
        finish(false, redact(*error, secrets()));
        return false;
    }
    // The out-of-band page carries the code alone in its title; PKCE guards it.
    if (redirectUrl() != OAuthBase::outOfBandRedirect() &&
        (mState.isEmpty() || params.value(QStringLiteral("state")) != mState)) {
        finish(false, QStringLiteral("state mismatch"));
        return false;
    }
    // Kept in a member so that secrets() covers it until the reply has been handled.
    mCode = params.value(QStringLiteral("code"));
    return true;
}

void OAuth2::onVerificationReceived(const QMap<QString, QString> &params)
{
    if (!checkRedirect(params))
        return;
    RequestBodyBuilder body(false);
    body.addParameter(QStringLiteral("code"), mCode);
    body.addParameter(QStringLiteral("client_id"), clientId());
    body.addParameter(QStringLiteral("client_secret"), clientSecret());
    // Must equal the redirect_uri sent in onShowAuthDialog(), since the service compares the two.
    body.addParameter(QStringLiteral("redirect_uri"), redirectUrl());
    body.addParameter(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    body.addParameter(QStringLiteral("code_verifier"), mVerifier);
    QNetworkReply *reply = postForm(QUrl(accessTokenUrl()), body.data(), body.contentType());
    // Queued, so the reply is handled from the event loop and not from within its own finished
    // signal; sender() still names the reply in the slot.
    connect(reply, &QNetworkReply::finished, this, &OAuth2::onAccessTokenFinished, Qt::QueuedConnection);
}

void OAuth2::onAccessTokenFinished()
{
    bool ok = false;
    QByteArray body;
    if (takeTokenReply("code exchange", &ok, &body))
        handleAccessTokenReply(ok, body);
}

bool OAuth2::takeToken(const QByteArray &body, bool keepRefreshToken)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        finish(false, lastError);
        return false;
    }
    const QJsonObject object = document.object();
    // A missing value or one that is not a string reads as empty and is refused below, before the
    // stored token is touched.
    const QString token = object.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty()) {
        finish(false, QStringLiteral("access_token missing from response"));
        return false;
    }
    setAccessToken(token);
    const double lifetime = object.value(QStringLiteral("expires_in")).toDouble(0);
    // The range is checked as a double because converting one that does not fit an integer is
    // undefined. 3599.9 becomes 3599, 1e12 becomes the maximum of 315,360,000, which fits an int,
    // and a negative, missing or non-numeric value becomes 0, not tracked.
    setExpires(int(lifetime >= 0 && lifetime <= double(MaxLifetimeSeconds) ? qint64(lifetime)
                   : lifetime > 0                                          ? MaxLifetimeSeconds
                                                                           : 0));
    // A code exchange takes what the reply holds, even nothing, and refresh() then signs in again.
    // A renewal leaves the stored refresh token alone.
    if (!keepRefreshToken)
        mRefreshToken = object.value(QStringLiteral("refresh_token")).toString();
    return true;
}

void OAuth2::handleAccessTokenReply(bool ok, const QByteArray &body)
{
    // The code and its verifier are good for one exchange, so they go even when it failed.
    mCode.clear();
    mVerifier.clear();
    if (!ok) {
        finish(false, QStringLiteral("Server error"));
        return;
    }
    // takeToken() has already called finish() when it returns false; calling it here too would
    // send the signal twice.
    if (takeToken(body, false))
        finish(true);
}

void OAuth2::refresh(int arg)
{
    // Kept for the signal and for the new sign-in that a refused renewal starts.
    authorizeArg = arg;
    if (mRefreshToken.isEmpty() || mRefreshTokenUrl.isEmpty()) {
        authorize(arg);
        return;
    }
    RequestBodyBuilder body(false);
    body.addParameter(QStringLiteral("client_id"), clientId());
    body.addParameter(QStringLiteral("client_secret"), clientSecret());
    body.addParameter(QStringLiteral("refresh_token"), mRefreshToken);
    body.addParameter(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    QNetworkReply *reply = postForm(mRefreshTokenUrl, body.data(), body.contentType());
    connect(reply, &QNetworkReply::finished, this, &OAuth2::onRefreshTokenFinished, Qt::QueuedConnection);
}

void OAuth2::onRefreshTokenFinished()
{
    bool ok = false;
    QByteArray body;
    if (takeTokenReply("token refresh", &ok, &body))
        handleRefreshTokenReply(ok, body);
}

void OAuth2::handleRefreshTokenReply(bool ok, const QByteArray &body)
{
    if (!ok) {
        // A refused renewal is not reported; the user signs in again and that sign-in sends the
        // one signal. Only a failed reply leads here: a reply that was read but holds no token
        // ends in failure through takeToken().
        authorize(authorizeArg);
        return;
    }
    if (takeToken(body, true))
        finish(true);
}

QStringList OAuth2::secrets() const
{
    return OAuthBase::secrets() + QStringList{mRefreshToken, mVerifier, mCode};
}

Facebook::Facebook(QObject *parent) : OAuth2(parent)
{
    setAuthorizeUrl(ServiceSettings::url(ServiceHost::FacebookWeb, QStringLiteral("/dialog/oauth")));
    // The version in this path is the one apiVersion() returns, so the two have to change
    // together.
    setAccessTokenUrl(ServiceSettings::url(ServiceHost::FacebookGraph, QStringLiteral("/v2.12/oauth/access_token")));
    setRedirectUrl(ServiceSettings::url(ServiceHost::Callback, QStringLiteral("/oauth/callback.php")));
}

void Facebook::onVerificationReceived(const QMap<QString, QString> &params)
{
    if (!checkRedirect(params))
        return;
    // A form in the body, so that the secret and the code never stand in an address.
    RequestBodyBuilder body(false);
    body.addParameter(QStringLiteral("client_id"), clientId());
    body.addParameter(QStringLiteral("client_secret"), clientSecret());
    body.addParameter(QStringLiteral("code"), params.value(QStringLiteral("code")));
    body.addParameter(QStringLiteral("redirect_uri"), redirectUrl());
    body.addParameter(QStringLiteral("scope"), scope());
    body.addParameter(QStringLiteral("code_verifier"), codeVerifier());
    QNetworkReply *reply = postForm(QUrl(accessTokenUrl()), body.data(), body.contentType());
    // The slot is the inherited one; it calls the virtual handleAccessTokenReply() and so reaches
    // the version below.
    connect(reply, &QNetworkReply::finished, this, &Facebook::onAccessTokenFinished, Qt::QueuedConnection);
}

void Facebook::handleAccessTokenReply(bool ok, const QByteArray &body)
{
    if (!ok) {
        finish(false, QStringLiteral("Server error"));
        return;
    }
    // Text that is not JSON gives an empty object, so it ends in the same message as a reply
    // without a token.
    const QString token = QJsonDocument::fromJson(body).object().value(QStringLiteral("access_token")).toString();
    if (token.isEmpty()) {
        finish(false, QStringLiteral("access_token missing from response"));
        return;
    }
    setAccessToken(token);
    finish(true);
}

Picasa::Picasa(QObject *parent) : OAuth2(parent)
{
    setAuthorizeUrl(ServiceSettings::url(ServiceHost::GoogleAccounts, QStringLiteral("/o/oauth2/auth")));
    setAccessTokenUrl(ServiceSettings::url(ServiceHost::GoogleAccounts, QStringLiteral("/o/oauth2/token")));
    // Reads back the address set just above, so the order matters: one endpoint serves both the
    // exchange and the renewal.
    setRefreshTokenUrl(accessTokenUrl());
    // With this redirect the code comes from the page's title, and checkRedirect() does not ask
    // for a state.
    setRedirectUrl(OAuthBase::outOfBandRedirect());
}

} // namespace OAuth
