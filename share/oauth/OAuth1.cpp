/*
 * Signs requests with HMAC-SHA1 and runs the three-step sign-in on top of that. authorize() posts
 * for a request token, handleRequestTokenReply() keeps it and opens the sign-in window,
 * onVerificationReceived() trades the approved token and its verifier for the access token, and
 * handleAccessTokenReply() stores the result. Each step either starts the next one or ends the
 * sign-in through finish(). signParameters() serves both token posts and setAuthorizationHeader(),
 * which needs the access token and secret of a finished sign-in or of restore(). Twitter and
 * Flickr add only their addresses.
 */
#include "OAuth1.h"

#include "OAuthNetwork.h"
#include "RequestBodyBuilder.h"
#include "RequestUrlBuilder.h"
#include "ServiceSettings.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <algorithm>

namespace OAuth {

namespace {

struct TestSignatureSeed
{
    qint64 timestamp = 0;
    QByteArray nonce;
};

// Built on first use and shared by all OAuth1 objects of the process, so a seed set for one client
// holds for the others too.
TestSignatureSeed &testSeed()
{
    static TestSignatureSeed seed;
    return seed;
}

// Leaves only letters, digits and "-._~" as they are and writes the rest as UTF-8 escapes: "a b&c"
// becomes "a%20b%26c". The signature depends on this exact form, with a space as "%20" and not
// "+".
QByteArray enc(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// The verb opens the signed text, so the operation given to the signing methods must be the one
// the request is sent with, or the service computes another signature.
QByteArray methodName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        return "GET";
    }
}

const QString FormType = QStringLiteral("application/x-www-form-urlencoded");

} // namespace

OAuth1::OAuth1(QObject *parent) : OAuthBase(parent) {}

QByteArray OAuth1::nonce()
{
    QByteArray random(32, Qt::Uninitialized);
    // fillRange() counts in 32-bit words, hence 32 / 4 = 8 of them. The array's size must stay a
    // multiple of four, or its last bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return QByteArray::number(QDateTime::currentSecsSinceEpoch()) + random.toHex();
}

void OAuth1::setTestTimestampAndNonce(qint64 timestamp, const QByteArray &nonce)
{
    testSeed() = {timestamp, nonce};
}

QList<RequestParameter> OAuth1::signParameters(const QUrl &url, QNetworkAccessManager::Operation operation,
                                               const QList<RequestParameter> &params, const QString &token,
                                               const QString &tokenSecret, const QString &callback)
{
    // The nonce alone is the switch: a seeded timestamp with an empty nonce has no effect, and the
    // clock and nonce() are used.
    const bool seeded = !testSeed().nonce.isEmpty();
    const qint64 timestamp = seeded ? testSeed().timestamp : QDateTime::currentSecsSinceEpoch();
    QList<RequestParameter> protocol{
        {QStringLiteral("oauth_timestamp"), QString::number(timestamp)},
        {QStringLiteral("oauth_nonce"), QString::fromLatin1(seeded ? testSeed().nonce : nonce())},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_consumer_key"), clientId()},
    };
    // The first post of a sign-in has no token yet, and only that post names a callback, so an
    // empty value leaves its parameter out of both the signature and the header.
    if (!token.isEmpty())
        protocol.append({QStringLiteral("oauth_token"), token});
    if (!callback.isEmpty())
        protocol.append({QStringLiteral("oauth_callback"), callback});

    // The caller's fields are signed together with the protocol parameters but are not returned,
    // so the caller has to send them itself, exactly as given here. Sorting makes the text
    // independent of the order in which they were passed.
    QList<RequestParameter> all = protocol + params;
    std::sort(all.begin(), all.end());
    QByteArray parameterText;
    for (int i = 0; i < all.size(); ++i) {
        if (i > 0)
            parameterText += '&';
        parameterText += enc(all.at(i).name) + '=' + enc(all.at(i).value);
    }
    // The parameter text is encoded a second time as a whole, since "&" separates the three parts
    // of the base string. A field b with the value "x y" is first "b=x%20y" and then stands here
    // as "b%3Dx%2520y".
    const QByteArray baseString = methodName(operation) + '&' + enc(url.toString(QUrl::RemoveQuery)) + '&' +
                                  QUrl::toPercentEncoding(QString::fromLatin1(parameterText));
    // The "&" stays even without a token secret: for the request token the key is the encoded
    // client secret followed by a bare "&".
    const QByteArray key = enc(clientSecret()) + '&' + enc(tokenSecret);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
    // Appended only after the hash is taken, because the signature cannot be part of the text it
    // signs. The 20 bytes of SHA-1 give 28 base64 characters.
    protocol.append({QStringLiteral("oauth_signature"), QString::fromLatin1(signature)});
    return protocol;
}

QByteArray OAuth1::buildAuthorizationHeader(const QList<RequestParameter> &params)
{
    QList<RequestParameter> sorted;
    for (const RequestParameter &parameter : params) {
        // Other fields travel in the body or the query, so a mixed list may be passed in and only
        // the protocol parameters reach the header.
        if (parameter.name.startsWith(QLatin1String("oauth_")))
            sorted.append(parameter);
    }
    std::sort(sorted.begin(), sorted.end());
    QByteArray header = "OAuth ";
    for (int i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            header += ',';
        // Encoding keeps quotes and commas out of the quoted value and protects the base64 signs:
        // a signature "a+b=" is written as "a%2Bb%3D".
        header += sorted.at(i).name.toUtf8() + "=\"" + enc(sorted.at(i).value) + '"';
    }
    return header;
}

void OAuth1::setAuthorizationHeader(QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                                    const QList<RequestParameter> &params)
{
    // Takes the address from the request, so its URL must be final before this call. The timestamp
    // and nonce are drawn here as well, which means every request needs a signature of its own.
    const QList<RequestParameter> signedParams =
        signParameters(request.url(), operation, params, accessToken(), accessTokenSecret(), QString());
    request.setRawHeader("Authorization", buildAuthorizationHeader(signedParams));
}

void OAuth1::authorize(int arg)
{
    authorizeArg = arg;
    // The old tokens go before the new ones are won, so a sign-in that fails or is cancelled
    // leaves the client signed out.
    setAccessToken(QString());
    setAccessTokenSecret(QString());
    requestToken.clear();
    requestTokenSecret.clear();
    mVerifier.clear();
    const QUrl url(requestTokenUrl());
    const QList<RequestParameter> signedParams = signParameters(
        url, QNetworkAccessManager::PostOperation, {}, QString(), QString(), redirectUrl());
    QNetworkReply *reply = postForm(url, QByteArray(), FormType, buildAuthorizationHeader(signedParams));
    connect(reply, &QNetworkReply::finished, this, &OAuth1::onRequestTokenFinished);
}

void OAuth1::onRequestTokenFinished()
{
    bool ok = false;
    QByteArray body;
    // takeTokenReply() finds the reply through sender(), so this works only as a slot; called
    // directly, it does nothing. The rest is in a separate method that needs no reply object.
    if (takeTokenReply("request token", &ok, &body))
        handleRequestTokenReply(ok, body);
}

void OAuth1::handleRequestTokenReply(bool ok, const QByteArray &body)
{
    if (!ok) {
        finish(false, QStringLiteral("Server error"));
        return;
    }
    const QMap<QString, QString> reply = parseParameters(body);
    requestToken = reply.value(QStringLiteral("oauth_token"));
    requestTokenSecret = reply.value(QStringLiteral("oauth_token_secret"));
    if (requestToken.isEmpty() || requestTokenSecret.isEmpty()) {
        finish(false, QStringLiteral("No oauth_token or oauth_token_secret in response"));
        return;
    }
    RequestUrlBuilder builder{QUrl(authorizeUrl())};
    builder.addParameter(QStringLiteral("oauth_token"), requestToken);
    builder.addParameter(QStringLiteral("oauth_callback"), redirectUrl());
    // Does not return until the window has closed, and onVerificationReceived() or finish() has
    // already run inside this call by then. Nothing that the sign-in needs may be set after it.
    showAuthDialog(builder.toUrl());
}

void OAuth1::onVerificationReceived(const QMap<QString, QString> &params)
{
    const auto token = params.constFind(QStringLiteral("oauth_token"));
    // The redirect must name the request token this sign-in was given. The test for an empty
    // requestToken matters because "oauth_token=" would otherwise match when none is held.
    if (token == params.constEnd() || requestToken.isEmpty() || *token != requestToken) {
        finish(false, QStringLiteral("oauth_token missing or doesn't match"));
        return;
    }
    mVerifier = params.value(QStringLiteral("oauth_verifier"));
    const QList<RequestParameter> fields{{QStringLiteral("oauth_verifier"), mVerifier}};
    const QUrl url(accessTokenUrl());
    // From here the request token and its secret sign in place of the access token. The verifier
    // is signed as a field and posted in the body from the same list, so the two cannot differ.
    const QList<RequestParameter> signedParams =
        signParameters(url, QNetworkAccessManager::PostOperation, fields, requestToken, requestTokenSecret, QString());
    RequestBodyBuilder body(false);
    body.addParameterList(fields);
    QNetworkReply *reply = postForm(url, body.data(), FormType, buildAuthorizationHeader(signedParams));
    connect(reply, &QNetworkReply::finished, this, &OAuth1::onAccessTokenFinished);
}

void OAuth1::onAccessTokenFinished()
{
    bool ok = false;
    QByteArray body;
    if (takeTokenReply("access token", &ok, &body))
        handleAccessTokenReply(ok, body);
}

void OAuth1::handleAccessTokenReply(bool ok, const QByteArray &body)
{
    // Both serve one exchange only, so they are dropped whether it succeeded or not.
    // takeTokenReply() has written its log line before this, while secrets() still held them for
    // redaction.
    requestTokenSecret.clear();
    mVerifier.clear();
    if (!ok) {
        finish(false, QStringLiteral("Server error"));
        return;
    }
    const QMap<QString, QString> reply = parseParameters(body);
    // An empty token would leave the client signed out while the sign-in reported
    // success; the secret may be empty.
    if (reply.value(QStringLiteral("oauth_token")).isEmpty() ||
        !reply.contains(QStringLiteral("oauth_token_secret"))) {
        finish(false, QStringLiteral("oauth_token or oauth_token_secret missing from response"));
        return;
    }
    // Both are stored before finish(), whose receivers may sign a request at once.
    setAccessToken(reply.value(QStringLiteral("oauth_token")));
    setAccessTokenSecret(reply.value(QStringLiteral("oauth_token_secret")));
    finish(true);
}

QStringList OAuth1::secrets() const
{
    return OAuthBase::secrets() + QStringList{requestTokenSecret, mVerifier};
}

Twitter::Twitter(QObject *parent) : OAuth1(parent)
{
    setRequestTokenUrl(ServiceSettings::url(ServiceHost::TwitterApi, QStringLiteral("/oauth/request_token")));
    setAuthorizeUrl(ServiceSettings::url(ServiceHost::TwitterApi, QStringLiteral("/oauth/authorize")));
    setAccessTokenUrl(ServiceSettings::url(ServiceHost::TwitterApi, QStringLiteral("/oauth/access_token")));
    setRedirectUrl(ServiceSettings::url(ServiceHost::Callback, QStringLiteral("/oauth/callback.php")));
}

Flickr::Flickr(QObject *parent) : OAuth1(parent)
{
    setRequestTokenUrl(ServiceSettings::url(ServiceHost::FlickrWeb, QStringLiteral("/services/oauth/request_token")));
    // This address already has a query, "perms=write", before handleRequestTokenReply() adds the
    // token and the callback to it.
    setAuthorizeUrl(ServiceSettings::url(ServiceHost::FlickrWeb, QStringLiteral("/services/oauth/authorize?perms=write")));
    setAccessTokenUrl(ServiceSettings::url(ServiceHost::FlickrWeb, QStringLiteral("/services/oauth/access_token")));
    setRedirectUrl(ServiceSettings::url(ServiceHost::Callback, QStringLiteral("/oauth/callback.php")));
}

} // namespace OAuth
