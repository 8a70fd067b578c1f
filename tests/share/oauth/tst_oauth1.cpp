/*
 * Checks OAuth 1.0a signing and the sign-in built on it, first as plain calls and then against a
 * local test server. The signing tests pin the timestamp and nonce, so the same input gives the
 * same signature and can be compared with a fixed string. The three-step sign-in leaves them
 * unpinned, reads them back from the recorded Authorization header and has the signature worked
 * out again from there. In the sign-in tests a scripted callback takes the place of the user's
 * window, and the outcome arrives through authroizeFinished, so the spy has to be connected before
 * authorize() is called.
 */
#include "LvTest.h"

#include "OAuthTestSupport.h"

#include "OAuth1.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Pins the timestamp and nonce used for signing during one scope. The pair is set through a static
// call and belongs to no single client, so it also reaches clients created later in the scope, and
// a second guard alive at the same time would overwrite it.
struct Oauth1SeedGuard
{
    Oauth1SeedGuard(qint64 timestamp, const QByteArray &nonce) { OAuth::OAuth1::setTestTimestampAndNonce(timestamp, nonce); }
    // Runs even when a failed QCOMPARE returns early from a test. Without it, noncesAreRandom and
    // the sign-in tests would start with the pair of an earlier test.
    ~Oauth1SeedGuard() { OAuth::OAuth1::setTestTimestampAndNonce(0, QByteArray()); }
};

// Looks at the last entry alone, so a signature at any other place counts as absent and the
// comparison sees a null string. The isEmpty() test has to come first, because last() must not be
// called on an empty list.
QString oauth1Signature(const QList<OAuth::RequestParameter> &list)
{
    return list.isEmpty() || list.last().name != "oauth_signature" ? QString() : list.last().value;
}

} // namespace

class TstOAuth1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(LvOAuthTest::pki().isValid(), qPrintable(LvOAuthTest::pki().error));
    }

    void workedExampleOfTheCoreSpecification()
    {
        Oauth1SeedGuard seed(1191242096, "kllo9940pd9333jh");
        OAuth::OAuth1 client;
        client.setClientId("dpf43f3p2l4k3l03");
        client.setClientSecret("kd24iq12o263ja94");
        const auto list = client.signParameters(QUrl("http://photos.example.net/photos"),
                                                QNetworkAccessManager::GetOperation,
                                                {{"file", "vacation.jpg"}, {"size", "original"}}, "nnch734d00sl2jdk",
                                                "pfkkdhi9sl3r4s00", QString());
        QCOMPARE(oauth1Signature(list), QString("tR3+Ty81lMeYAr/Fid0kMTYa/WM="));
        // The names are collected in the order returned, so the comparison also fixes their
        // sequence: oauth_signature has to be last, which oauth1Signature() depends on.
        QStringList names;
        for (const auto &parameter : list)
            names << parameter.name;
        // The caller's fields are signed but not returned.
        QCOMPARE(names, (QStringList{"oauth_timestamp", "oauth_nonce", "oauth_version", "oauth_signature_method",
                                     "oauth_consumer_key", "oauth_token", "oauth_signature"}));
    }

    // Expected values computed apart (Python's hmac over the RFC 5849 base string).
    void signatureCases_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tokenSecret");
        QTest::addColumn<QString>("signature");
        // The signing key is the client secret and the token secret joined by an ampersand. The
        // ampersand stays when the second part is empty, so the key is cs& here and cs&ts in the
        // next row.
        QTest::newRow("key cs& without token secret")
            << "http://h.test/p" << int(QNetworkAccessManager::GetOperation) << QStringList{} << "" << ""
            << "lTWU5//Um2vfLKbGohAOlH1R7es=";
        QTest::newRow("key cs&ts with token")
            << "http://h.test/p" << int(QNetworkAccessManager::GetOperation) << QStringList{} << "tk" << "ts"
            << "U8I5iPcDQAAk/Lfg/wYHMtUutTg=";
        // A value is encoded twice on its way into the base string: a b becomes a%20b in the
        // parameter list, and encoding that list as a whole turns the percent sign into %25, which
        // gives a%2520b.
        QTest::newRow("space as %2520") << "http://h.test/p" << int(QNetworkAccessManager::PostOperation)
                                        << QStringList{"q", "a b"} << "" << "" << "IOVB4dQ0x2Lnv6YLsKlTf9fcEHk=";
        // The caller gives c=2 before c=1, but fields with the same name are sorted by value, so
        // c=1 is signed first. Keeping the caller's order would give another signature.
        QTest::newRow("equal names by value") << "http://h.test/p" << int(QNetworkAccessManager::PostOperation)
                                              << QStringList{"c", "2", "c", "1"} << "" << ""
                                              << "4ftlRbC4m26AqwWyZe9bAsw1k2w=";
        // The expected signature is that of the first row, so x=1 and c=9 enter neither the base
        // address nor the signed parameters.
        QTest::newRow("query of the address not signed")
            << "http://h.test/p?x=1&c=9" << int(QNetworkAccessManager::GetOperation) << QStringList{} << "" << ""
            << "lTWU5//Um2vfLKbGohAOlH1R7es=";
    }
    void signatureCases()
    {
        QFETCH(QString, url);
        QFETCH(int, operation);
        QFETCH(QStringList, params);
        QFETCH(QString, token);
        QFETCH(QString, tokenSecret);
        QFETCH(QString, signature);
        Oauth1SeedGuard seed(1, "n");
        OAuth::OAuth1 client;
        client.setClientId("ck");
        client.setClientSecret("cs");
        QList<OAuth::RequestParameter> list;
        // Takes the flat list in pairs: c, 2, c, 1 becomes c=2 and then c=1. The bound i + 1
        // leaves out a last name without a value, and an empty list gives no parameters.
        for (int i = 0; i + 1 < params.size(); i += 2)
            list.append({params.at(i), params.at(i + 1)});
        QCOMPARE(oauth1Signature(client.signParameters(QUrl(url), QNetworkAccessManager::Operation(operation), list,
                                                       token, tokenSecret, QString())),
                 signature);
    }

    void headerAndSignedRequest()
    {
        // Five fields go in and three come out: status lacks the oauth_ prefix, and OAUTH_x fails
        // because the prefix is matched by case. The others are sorted by name, which moves
        // oauth_z from first to last, and their values are percent-encoded.
        QCOMPARE(OAuth::OAuth1::buildAuthorizationHeader(
                     {{"oauth_z", "1"}, {"oauth_a", "a b/+"}, {"status", "x"}, {"oauth_signature", "s="}, {"OAUTH_x", "y"}}),
                 QByteArray("OAuth oauth_a=\"a%20b%2F%2B\",oauth_signature=\"s%3D\",oauth_z=\"1\""));

        Oauth1SeedGuard seed(1, "n");
        OAuth::OAuth1 client;
        client.setClientId("ck");
        client.setClientSecret("cs");
        client.setAccessToken("tk");
        client.setAccessTokenSecret("ts");
        QNetworkRequest request(QUrl("http://h.test/p"));
        // Method, address, credentials, timestamp and nonce equal those of the data row with token
        // tk, so the header has to carry that row's signature.
        client.setAuthorizationHeader(request, QNetworkAccessManager::GetOperation, {});
        const QByteArray header = request.rawHeader("Authorization");
        QCOMPARE(header.count(' '), 1);
        QCOMPARE(LvOAuthTest::oauth1HeaderFields(header).value("oauth_signature"), QString("U8I5iPcDQAAk/Lfg/wYHMtUutTg="));
        QCOMPARE(LvOAuthTest::oauth1HeaderFields(header).keys(),
                 (QStringList{"oauth_consumer_key", "oauth_nonce", "oauth_signature", "oauth_signature_method",
                              "oauth_timestamp", "oauth_token", "oauth_version"}));
    }

    void noncesAreRandom()
    {
        const QByteArray first = OAuth::OAuth1::nonce();
        const QByteArray second = OAuth::OAuth1::nonce();
        // The second group has a fixed length and the pattern is anchored at both ends, so the
        // last 64 characters are always the random part, even if it begins with digits. A nonce of
        // 74 characters splits into 10 for the time and 64 for the rest.
        const QRegularExpression form("^(\\d{10,})([0-9a-f]{64})$");
        const auto a = form.match(QString::fromLatin1(first));
        const auto b = form.match(QString::fromLatin1(second));
        QVERIFY2(a.hasMatch() && b.hasMatch(), first.constData());
        QVERIFY(qAbs(a.captured(1).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 5);
        // Compares the random parts alone, since two whole nonces could differ just because the
        // second changed between the calls.
        QVERIFY(a.captured(2) != b.captured(2));
        // 32 bytes of the system's generator: not a small number padded out.
        QVERIFY(!a.captured(2).startsWith("00000000") || !b.captured(2).startsWith("00000000"));
    }

    void threeStepSignIn()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/oauth/request_token",
                              LvOAuthTest::text("oauth_token=rt&oauth_token_secret=rts&oauth_callback_confirmed=true"));
        service.server.answer("/oauth/access_token",
                              LvOAuthTest::text("oauth_token=at&oauth_token_secret=ats&user_id=5&screen_name=x"));
        // Returns the query of the redirect still encoded. The verifier decodes to v+1 x and holds
        // both a plus and a space, so confusing the two ways of writing a space would show up in
        // the body or in the signature.
        service.window = [](const QUrl &) { return QByteArray("oauth_token=rt&oauth_verifier=v%2B1%20x"); };
        OAuth::Twitter client;
        client.setClientId("ck");
        client.setClientSecret("cs");
        client.setAccessToken("old");
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(3);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{true, 3}));
        QCOMPARE(client.accessToken(), QString("at"));
        QCOMPARE(client.accessTokenSecret(), QString("ats"));

        // The window showed the authorisation page with the request token and callback.
        const QString callback = service.server.url("/oauth/callback.php");
        QCOMPARE(service.dialogRedirects, QStringList{callback});
        const QUrl shown = service.dialogUrls.value(0);
        QCOMPARE(shown.toString(QUrl::RemoveQuery), service.server.url("/oauth/authorize"));
        QCOMPARE(QUrlQuery(shown).queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"oauth_callback", callback}, {"oauth_token", "rt"}}));

        const auto first = service.server.requestsTo("/oauth/request_token");
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].method, QByteArray("POST"));
        QCOMPARE(first[0].body, QByteArray());
        const auto firstHeader = LvOAuthTest::oauth1HeaderFields(first[0].header("authorization"));
        QCOMPARE(firstHeader.value("oauth_callback"), callback);
        QVERIFY(!firstHeader.contains("oauth_token"));
        // No token exists at this step, so the reference is computed with an empty token secret
        // and the key is cs&.
        QCOMPARE(firstHeader.value("oauth_signature"),
                 LvOAuthTest::oauth1ReferenceSignature("POST", service.server.url("/oauth/request_token"), firstHeader, {}, "cs", ""));

        const auto second = service.server.requestsTo("/oauth/access_token");
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(second[0].body, QByteArray("oauth_verifier=v%2B1%20x"));
        const auto secondHeader = LvOAuthTest::oauth1HeaderFields(second[0].header("authorization"));
        // The verifier travels in the body and not in the header, yet it is signed, so the
        // reference below receives it as a separate, decoded field.
        QVERIFY(!secondHeader.contains("oauth_verifier"));
        QCOMPARE(secondHeader.value("oauth_token"), QString("rt"));
        // Signed with the request token's secret, the verifier in the base string.
        QCOMPARE(secondHeader.value("oauth_signature"),
                 LvOAuthTest::oauth1ReferenceSignature("POST", service.server.url("/oauth/access_token"), secondHeader,
                                          {{"oauth_verifier", "v+1 x"}}, "cs", "rts"));
    }

    // A row scripts every reply, including those its sign-in does not reach. The accessRequests
    // column tells how far it may get: 0 means it ends before the exchange, 1 that the exchange
    // was sent once and not repeated.
    void signInFailures_data()
    {
        QTest::addColumn<QByteArray>("requestReply");
        QTest::addColumn<int>("requestStatus");
        QTest::addColumn<QByteArray>("windowAnswer");
        QTest::addColumn<QByteArray>("accessReply");
        QTest::addColumn<int>("accessStatus");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("accessRequests");
        const QByteArray good = "oauth_token=rt&oauth_token_secret=rts";
        const QByteArray answer = "oauth_token=rt&oauth_verifier=verif1er";
        const QByteArray access = "oauth_token=at&oauth_token_secret=ats";
        QTest::newRow("request token without secret") << QByteArray("oauth_token=rt") << 200 << answer << access << 200
                                                      << false << "No oauth_token or oauth_token_secret in response" << 0;
        QTest::newRow("request token refused") << good << 500 << answer << access << 200 << false << "Server error" << 0;
        QTest::newRow("token mismatch") << good << 200 << QByteArray("oauth_token=other&oauth_verifier=v") << access
                                        << 200 << false << "oauth_token missing or doesn't match" << 0;
        QTest::newRow("refusal without token") << good << 200 << QByteArray("denied=rt") << access << 200 << false
                                               << "oauth_token missing or doesn't match" << 0;
        QTest::newRow("window closed") << good << 200 << QByteArray("<closed>") << access << 200 << false << "" << 0;
        QTest::newRow("access reply without secret") << good << 200 << answer << QByteArray("oauth_token=at") << 200
                                                     << false << "oauth_token or oauth_token_secret missing from response" << 1;
        QTest::newRow("access reply with empty token")
            << good << 200 << answer << QByteArray("oauth_token=&oauth_token_secret=x") << 200 << false
            << "oauth_token or oauth_token_secret missing from response" << 1;
        QTest::newRow("access token network error") << good << 200 << answer << access << 404 << false << "Server error" << 1;
        QTest::newRow("no verifier still exchanges") << good << 200 << QByteArray("oauth_token=rt") << access << 200 << true
                                                     << "before" << 1;
    }
    void signInFailures()
    {
        QFETCH(QByteArray, requestReply);
        QFETCH(int, requestStatus);
        QFETCH(QByteArray, windowAnswer);
        QFETCH(QByteArray, accessReply);
        QFETCH(int, accessStatus);
        QFETCH(bool, success);
        QFETCH(QString, error);
        QFETCH(int, accessRequests);
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/services/oauth/request_token", LvOAuthTest::text(requestReply, requestStatus));
        service.server.answer("/services/oauth/access_token", LvOAuthTest::text(accessReply, accessStatus));
        service.window = [windowAnswer](const QUrl &) {
            return windowAnswer == "<closed>" ? std::optional<QByteArray>() : std::optional<QByteArray>(windowAnswer);
        };
        OAuth::Flickr client;
        client.setClientId("ck");
        client.setClientSecret("cs");
        // This start value makes three outcomes distinct: a new error text, an empty text after
        // the window was closed, and the old text left in place by a successful sign-in.
        client.lastError = "before";
        QSignalSpy spy(&client, &OAuth::OAuthBase::authroizeFinished);
        client.authorize(9);
        QVERIFY(LvOAuthTest::waitForOneResult(spy));
        QCOMPARE(spy.at(0), (QVariantList{success, 9}));
        QCOMPARE(client.lastError, error);
        const auto exchanges = service.server.requestsTo("/services/oauth/access_token");
        QCOMPARE(exchanges.size(), accessRequests);
        if (success) {
            QCOMPARE(exchanges[0].body, QByteArray("oauth_verifier="));
            QCOMPARE(client.accessToken(), QString("at"));
        } else {
            QCOMPARE(client.accessToken(), QString());
        }
        // The list stays empty when the sign-in ends before a window opens, so the address is
        // checked only if there is one.
        if (!service.dialogUrls.isEmpty()) {
            // The photo host's authorisation address keeps its own query first.
            QVERIFY(service.dialogUrls[0].toString().startsWith(service.server.url("/services/oauth/authorize?perms=write&")));
        }
    }
};

LV_TEST_CLASS(TstOAuth1)
#include "tst_oauth1.moc"
