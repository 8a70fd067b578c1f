/*
 * Checks the OAuth 2 clients: token lifetime, the code exchange with its state and challenge,
 * refreshing, and what reaches the log. The lifetime test runs on a replaced clock without a
 * network, while the others start a local service, script its replies and put a callback in place
 * of the sign-in window. Control passes from authorize() or refresh() to the callback and the
 * token request as needed, and ends in authroizeFinished with a success flag and the caller's
 * number. Picasa and Facebook are both used because they differ in the fields they send and the
 * parts of a reply they keep.
 */
#include "LvTest.h"

#include "OAuthTestSupport.h"

#include "OAuth2.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace {

// Replaces the clock of OAuth2 for one scope. The lambda keeps the pointer and reads it at each
// call, so a test moves time by assigning to its own variable. That variable has to outlive the
// guard, which holds when it is declared first.
struct Oauth2ClockGuard
{
    explicit Oauth2ClockGuard(qint64 *now) { OAuth::OAuth2::setTestClock([now] { return *now; }); }
    ~Oauth2ClockGuard() { OAuth::OAuth2::setTestClock(nullptr); }
};

// The redirect a service sends after approval: the code and the state the window
// was opened with.
std::optional<QByteArray> oauth2Approve(const QUrl &url, const QByteArray &code = "c0de")
{
    // The code is inserted as given, so a caller has to pass it percent-encoded: c%2Fd reaches the
    // client as c/d.
    return "code=" + code + "&state=" + QUrlQuery(url).queryItemValue("state").toLatin1();
}

// Keeps the fields in the order sent, and repeated names too, which a map would lose. Each piece
// is split at its first equals sign, so later ones stay in the value. A piece without one becomes
// a value with an empty name, and an empty body gives one such field with both parts empty. A plus
// sign is not turned into a space.
QList<QPair<QString, QString>> oauth2FormFields(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &piece : body.split('&')) {
        const int equals = piece.indexOf('=');
        fields.append({QUrl::fromPercentEncoding(piece.left(equals)), QUrl::fromPercentEncoding(piece.mid(equals + 1))});
    }
    return fields;
}

QStringList oauth2Names(const QList<QPair<QString, QString>> &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    return names;
}

// Returns the first match. An absent field gives a null string, which compares equal to an empty
// one, so presence is checked through oauth2Names().
QString oauth2Field(const QList<QPair<QString, QString>> &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

} // namespace

class TstOAuth2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(LvOAuthTest::pki().isValid(), qPrintable(LvOAuthTest::pki().error));
    }

    void lifetime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("keepsStart");
        QTest::addColumn<qint64>("lastFreshMs");
        QTest::newRow("60 s never expires") << 60 << false << qint64(-1);
        QTest::newRow("0 s") << 0 << false << qint64(-1);
        // A token counts as expired 60 seconds early. For 3600 seconds the limit is 3540 * 1000 =
        // 3540000 ms after the start, so 3539999 ms is the last fresh moment. With 60 seconds or
        // less nothing would remain, and those rows expect no start time and no expiry, marked by
        // -1.
        QTest::newRow("one hour") << 3600 << true << qint64(3540) * 1000 - 1;
        QTest::newRow("60 days") << 5184000 << true << qint64(5184000 - 60) * 1000 - 1;
    }
    void lifetime()
    {
        QFETCH(int, seconds);
        QFETCH(bool, keepsStart);
        QFETCH(qint64, lastFreshMs);
        qint64 now = 1700000000000;
        const qint64 start = now;
        Oauth2ClockGuard clock(&now);
        OAuth::Picasa client;
        client.setExpires(seconds);
        QCOMPARE(client.startTime(), keepsStart ? start : 0);
        QVERIFY(!client.isExpired());
        if (lastFreshMs < 0) {
            // 400 days are 34560000000 ms, more than 32 bits hold, so the first factor is widened
            // before multiplying.
            now = start + qint64(400) * 24 * 3600 * 1000;
            QVERIFY(!client.isExpired());
            return;
        }
        now = start + lastFreshMs;
        QVERIFY(!client.isExpired());
        now += 1;
        QVERIFY(client.isExpired());

        // Saved and restored with the rest of the sign-in.
        QMap<QString, QVariant> map;
        client.setAccessToken("a");
        client.setRefreshToken("r");
        client.save(map);
        OAuth::Picasa again;
        again.restore(map);
        QCOMPARE(again.accessToken(), QString("a"));
        QCOMPARE(again.refreshToken(), QString("r"));
        QCOMPARE(again.expires(), seconds);
        // The clock still stands just past the limit. The restored client is expired only if the
        // saved start time came back with the lifetime; starting the lifetime afresh on restore
        // would make it look valid.
        QVERIFY(again.isExpired());
        OAuth::Picasa empty;
        empty.restore({});
        QVERIFY(empty.accessToken().isEmpty() && empty.refreshToken().isEmpty());
    }

    void webAlbumSignInWithStateAndChallenge()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/o/oauth2/token",
                              LvOAuthTest::json(R"({"access_token":"at1","expires_in":3600,"refresh_token":"rt1"})"));
        // The out-of-band page title gives the code alone.
        service.window = [](const QUrl &) { return QByteArray("code=4/abc"); };
        OAuth::Picasa client;
        client.setClientId("id.apps");
        client.setClientSecret("s3cret");
        client.setScope("https://albums.test/data/");
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(4);
        // The window opens from the event loop, after authorize() has returned.
        QVERIFY(service.dialogUrls.isEmpty());
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{true, 4}));
        QCOMPARE(client.accessToken(), QString("at1"));
        QCOMPARE(client.refreshToken(), QString("rt1"));
        QCOMPARE(client.expires(), 3600);

        const QUrlQuery query(service.dialogUrls.value(0));
        QStringList names;
        for (const auto &item : query.queryItems())
            names << item.first;
        QCOMPARE(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
                                     "code_challenge_method"}));
        QCOMPARE(query.queryItemValue("redirect_uri"), QString("urn:ietf:wg:oauth:2.0:oob"));
        QCOMPARE(query.queryItemValue("response_type"), QString("code"));
        QCOMPARE(query.queryItemValue("code_challenge_method"), QString("S256"));
        // 22 characters of unpadded base64url are what 16 bytes encode to: 128 bits at 6 bits a
        // character, rounded up.
        QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{22}$").match(query.queryItemValue("state")).hasMatch());

        const auto exchange = service.server.requestsTo("/o/oauth2/token");
        QCOMPARE(exchange.size(), 1);
        // The code and the client secret have to travel in the body, so the address of the request
        // carries no query.
        QVERIFY(!exchange[0].target.contains('?'));
        const auto fields = oauth2FormFields(exchange[0].body);
        QCOMPARE(oauth2Names(fields),
                 (QStringList{"code", "client_id", "client_secret", "redirect_uri", "grant_type", "code_verifier"}));
        QCOMPARE(oauth2Field(fields, "code"), QString("4/abc"));
        QCOMPARE(oauth2Field(fields, "grant_type"), QString("authorization_code"));
        const QString verifier = oauth2Field(fields, "code_verifier");
        QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{43,128}$").match(verifier).hasMatch());
        // The challenge shown to the window has to be the SHA-256 of the verifier's text, not of
        // the bytes it was made from. The 32-byte digest gives 43 characters once the padding is
        // left off.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                 query.queryItemValue("code_challenge"));

        // A second sign-in draws a new state and verifier, and a reply without a
        // refresh token empties the old one.
        service.server.answer("/o/oauth2/token", LvOAuthTest::json(R"({"access_token":"at2"})"));
        client.authorize(5);
        // The spy already holds the first result, so this waits for one more signal and reads it
        // at index 1.
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(1), (QVariantList{true, 5}));
        QCOMPARE(client.refreshToken(), QString());
        QVERIFY(QUrlQuery(service.dialogUrls.value(1)).queryItemValue("state") != query.queryItemValue("state"));
        QVERIFY(oauth2Field(oauth2FormFields(service.server.requests.last().body), "code_verifier") != verifier);
    }

    void codeExchangeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("error");
        QTest::newRow("no access token") << QByteArray(R"({"refresh_token":"r"})") << 200 << false
                                         << "access_token missing from response";
        QTest::newRow("empty access token") << QByteArray(R"({"access_token":""})") << 200 << false
                                            << "access_token missing from response";
        // A reply that cannot be parsed fails the sign-in but leaves lastError alone, so the text
        // set before the call is expected again. Parsed replies without a token set a text of
        // their own.
        QTest::newRow("not JSON keeps the text") << QByteArray("<html>") << 200 << false << "before";
        QTest::newRow("HTTP error") << QByteArray("{}") << 400 << false << "Server error";
        // The JSON is well formed and has a token, so its size alone makes it fail: 25 bytes
        // before the filler, 1048576 of filler and 2 after it give 1048603 bytes. The error is the
        // one used for an HTTP failure.
        QTest::newRow("above 1 MiB") << QByteArray(R"({"access_token":"a","x":")") + QByteArray(1 << 20, 'x') + "\"}"
                                     << 200 << false << "Server error";
        // 1e12 seconds do not fit a 32-bit int, so the value has to be limited to
        // MaxLifetimeSeconds before it is stored.
        QTest::newRow("lifetime bounded") << QByteArray(R"({"access_token":"a","expires_in":1e12})") << 200 << true
                                          << "before";
    }
    void codeExchangeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QString, error);
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/o/oauth2/token", LvOAuthTest::json(reply, status));
        service.window = [](const QUrl &) { return QByteArray("code=x"); };
        OAuth::Picasa client;
        client.lastError = "before";
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(1);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{success, 1}));
        QCOMPARE(client.lastError, error);
        QCOMPARE(client.accessToken().isEmpty(), !success);
        if (success)
            QCOMPARE(qint64(client.expires()), OAuth::OAuth2::MaxLifetimeSeconds);
    }

    void redirectChecks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong state") << "code=x&state=forged" << "state mismatch";
        QTest::newRow("no state") << "code=x" << "state mismatch";
        QTest::newRow("service error") << "error=access_denied&state=<state>" << "access_denied";
        // The message is decoded first and the client secret inside it is then replaced, so
        // lastError can be shown or logged without it. The secret set in redirectChecks() has to
        // match the one in this row.
        QTest::newRow("error holding a secret") << "error=bad%20s3cret&state=<state>" << "bad [hidden]";
    }
    void redirectChecks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/v2.12/oauth/access_token", LvOAuthTest::json(R"({"access_token":"a"})"));
        // The state is drawn anew for each sign-in, so a row cannot contain it; the <state> marker
        // is replaced with the value from the address the window was opened with.
        service.window = [answer](const QUrl &url) {
            QString text = answer;
            text.replace("<state>", QUrlQuery(url).queryItemValue("state"));
            return text.toLatin1();
        };
        OAuth::Facebook client;
        client.setClientSecret("s3cret");
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(2);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{false, 2}));
        QCOMPARE(client.lastError, error);
        // The server has a valid token ready, so a redirect that was wrongly accepted would show
        // up here as a recorded request.
        QVERIFY(service.server.requests.isEmpty());
    }

    void socialNetworkExchangeIsAPostedForm()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/v2.12/oauth/access_token",
                              LvOAuthTest::json(R"({"access_token":"fb","expires_in":5000,"refresh_token":"ignored"})"));
        service.window = [](const QUrl &url) { return oauth2Approve(url, "c%2Fd"); };
        OAuth::Facebook client;
        client.setClientId("fbid");
        client.setClientSecret("s3cret");
        client.setScope("user_status,user_photos");
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(6);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{true, 6}));
        QCOMPARE(client.accessToken(), QString("fb"));
        // The reply does contain a refresh token and a lifetime of 5000, but this client keeps the
        // access token alone. That is why refresh() further down has to open the window again.
        QCOMPARE(client.refreshToken(), QString());
        QCOMPARE(client.expires(), 0);
        QCOMPARE(client.apiVersion(), QString("v2.12"));
        QVERIFY(service.dialogUrls.value(0).toString().startsWith(service.server.url("/dialog/oauth?client_id=fbid&")));

        QCOMPARE(service.server.requests.size(), 1);
        const auto &request = service.server.requests[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v2.12/oauth/access_token"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        const auto fields = oauth2FormFields(request.body);
        QCOMPARE(oauth2Names(fields),
                 (QStringList{"client_id", "client_secret", "code", "redirect_uri", "scope", "code_verifier"}));
        QCOMPARE(oauth2Field(fields, "code"), QString("c/d"));
        QCOMPARE(oauth2Field(fields, "redirect_uri"), service.server.url("/oauth/callback.php"));

        // Without a refresh token, refresh() signs in again.
        client.refresh(8);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(1), (QVariantList{true, 8}));
        QCOMPARE(service.dialogUrls.size(), 2);

        // A reply without a token fails with the fixed text.
        service.server.answer("/v2.12/oauth/access_token", LvOAuthTest::json("[]"));
        // An empty array is valid JSON but no object, so it ends as a reply without a token and
        // not as one that cannot be parsed.
        client.authorize(9);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(2), (QVariantList{false, 9}));
        QCOMPARE(client.lastError, QString("access_token missing from response"));
    }

    void refresh()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/o/oauth2/token", LvOAuthTest::json(R"({"access_token":"new","expires_in":120})"));
        service.window = [](const QUrl &) { return QByteArray("code=z"); };
        OAuth::Picasa client;
        client.setClientId("id");
        client.setClientSecret("s3cret");
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);

        // With no refresh token: the sign-in window.
        client.refresh(1);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(service.dialogUrls.size(), 1);

        // A successful refresh keeps the refresh token and sends no code.
        client.setRefreshToken("keep");
        // The first sign-in already stored the token new. Setting another value here proves that
        // the refresh brought it back, and clearing the recorded requests makes index 0 the
        // refresh itself.
        client.setAccessToken("old");
        service.server.requests.clear();
        client.refresh(2);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(1), (QVariantList{true, 2}));
        QCOMPARE(client.accessToken(), QString("new"));
        QCOMPARE(client.refreshToken(), QString("keep"));
        QCOMPARE(client.expires(), 120);
        QCOMPARE(service.dialogUrls.size(), 1);
        QCOMPARE(oauth2Names(oauth2FormFields(service.server.requests.value(0).body)),
                 (QStringList{"client_id", "client_secret", "refresh_token", "grant_type"}));
        QCOMPARE(oauth2Field(oauth2FormFields(service.server.requests.value(0).body), "grant_type"),
                 QString("refresh_token"));

        // A refresh failing on the network signs in again; the caller hears once.
        int calls = 0;
        // Fails the first request, which is the refresh, with 503 and answers the next one, the
        // code exchange that follows the window. The counter is captured by reference so that it
        // lasts from one call to the next.
        service.server.handler = [&calls](const LvShareTest::RecordedRequest &request) -> std::optional<LvShareTest::FakeAnswer> {
            if (++calls == 1)
                return LvShareTest::FakeAnswer{503, "text/plain", "down", {}};
            Q_UNUSED(request);
            return LvOAuthTest::json(R"({"access_token":"full","refresh_token":"fresh"})");
        };
        // Drops the two earlier results, so that a failure reported for the refresh before the new
        // sign-in would be seen as an extra signal.
        spy.clear();
        client.refresh(3);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{true, 3}));
        QCOMPARE(service.dialogUrls.size(), 2);
        QCOMPARE(client.accessToken(), QString("full"));
        QCOMPARE(client.refreshToken(), QString("fresh"));
    }

    void untrustedCertificateIsAServerError()
    {
        LvOAuthTest::Service service(false);
        QVERIFY(service.ready);
        service.server.answer("/o/oauth2/token", LvOAuthTest::json(R"({"access_token":"a"})"));
        service.window = [](const QUrl &) { return QByteArray("code=z"); };
        OAuth::Picasa client;
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(1);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{false, 1}));
        QCOMPARE(client.lastError, QString("Server error"));
        QVERIFY(client.accessToken().isEmpty());
        // The connection is given up before any HTTP data is sent, so the code and verifier in the
        // request body never reach the server.
        QVERIFY(service.server.requests.isEmpty());
    }

    void logLinesCarryNoSecret()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/o/oauth2/token", LvOAuthTest::json("{}", 500));
        service.window = [](const QUrl &) { return QByteArray("code=c0de-secret"); };
        OAuth::Picasa client;
        client.setClientSecret("s3cret");
        client.setRefreshToken("r3fresh");
        // Has to exist before authorize(), or warnings written during the sign-in would not be
        // collected.
        LvTest::WarningCatcher catcher;
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(1);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        const QString all = catcher.messages().join('\n');
        // Shows that the failed request was logged at all; with an empty log the checks below
        // would pass without proving anything. The question mark in their list also rules out a
        // logged address with its query.
        QVERIFY2(all.contains("/o/oauth2/token"), qPrintable(all));
        for (const char *secret : {"s3cret", "r3fresh", "c0de-secret", "?"})
            QVERIFY2(!all.contains(secret), qPrintable(all));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output is included here, after the class
// definition it refers to.
LV_TEST_CLASS(TstOAuth2)
#include "tst_oauth2.moc"
