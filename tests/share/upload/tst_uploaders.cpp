/*
 * Runs the Facebook, Picasa, Twitter and Flickr uploaders against a fake service and checks both
 * sides of the exchange: the signals an uploader emits and the requests the server recorded. A
 * slot that needs the network starts its own LvOAuthTest::Service, registers answers by path, puts
 * tokens straight into the uploader's client and then lists, creates or uploads. UploaderEvents
 * turns the signals into a list of strings that is compared whole, so a surplus, lacking or
 * misplaced signal fails the test. The slots share the picture folder that initTestCase fills.
 * Steps inside a slot depend on their order, because an uploader remembers that it has already
 * signed in or refreshed.
 */
#include "LvTest.h"

#include "../oauth/OAuthTestSupport.h"

#include "CoConfig.h"
#include "CoConfigStore.h"
#include "OAuth1.h"
#include "OAuth2.h"
#include "ShareFacebook.h"
#include "ShareFlickr.h"
#include "SharePicasa.h"
#include "ShareTwitter.h"

#include <QtEndian>

#include <memory>

namespace {

// Every signal of an uploader, in the order it came, as text.
struct UploaderEvents
{
    // The lambdas capture this and the connections have no context object, so they last as long as
    // the handler. The recorder must therefore stay at its address, uncopied, for as long as the
    // handler can emit.
    explicit UploaderEvents(ShareHandler *handler)
    {
        QObject::connect(handler, &ShareHandler::error, [this](const QString &m) { events << "error:" + m; });
        QObject::connect(handler, &ShareHandler::listAlbumFinished,
                         [this](bool ok, const QMap<QString, QString> &albums) {
                             // QMap iterates in key order, so the pairs come out sorted by id as
                             // text, whatever the order of the reply: ids 20 then 10 are recorded
                             // as "10=...,20=...". A failed listing with no albums becomes
                             // "list:0:".
                             QStringList pairs;
                             for (auto it = albums.cbegin(); it != albums.cend(); ++it)
                                 pairs << it.key() + "=" + it.value();
                             events << QStringLiteral("list:%1:%2").arg(ok).arg(pairs.join(','));
                         });
        QObject::connect(handler, &ShareHandler::createAlbumFinished,
                         [this](bool ok, const QString &id, const QString &name) {
                             // The two strings go into one arg() call, which replaces both places
                             // in a single pass. With chained calls a sequence such as %3 inside
                             // the id would itself be taken for a place to fill.
                             events << QStringLiteral("create:%1:%2:%3").arg(ok).arg(id, name);
                         });
        QObject::connect(handler, &ShareHandler::uploadPhotoFinished,
                         [this](bool ok, const QString &album, const QString &url) {
                             events << QStringLiteral("upload:%1:%2:%3").arg(ok).arg(album, url);
                         });
    }
    // Returns as soon as count events are there, or false on timeout. The count includes events
    // recorded earlier, so a caller that reuses the recorder clears the list first.
    bool waitForCount(int count, int timeoutMs = 10000)
    {
        const bool reached = LvTest::waitFor([&] { return events.size() >= count; }, timeoutMs);
        // Runs the event loop a little longer so that a signal too many still lands in the list
        // and breaks the comparison that follows. Without it a duplicate report arriving just
        // after the expected one would go unseen.
        QTest::qWait(50);
        return reached;
    }
    QStringList events;
};

// Gives an empty string both for a key that is not stored and for one stored with empty text, so a
// caller can't tell the two apart.
QString uploaderSettingsText(const QString &key)
{
    QVariant value;
    return CoConfigStore::instance()->readValue(key, value) ? value.toString() : QString();
}

// The redirect of an approved OAuth 2.0 sign-in, with the state it was opened with.
std::optional<QByteArray> uploaderApprove(const QUrl &url)
{
    // The state is read back from the address that was opened, since OAuth 2.0 has the server
    // return the client's own value unchanged; a fixed text could not match a value chosen for
    // each sign-in.
    return "code=fresh&state=" + QUrlQuery(url).queryItemValue("state").toLatin1();
}

// Builds the same picture on each call, so a test can compare uploaded bytes with a fresh copy
// instead of reading the file again.
QByteArray uploaderBmp()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// Qt Test calls initTestCase first and then the slots in the order declared; photoHostReplies runs
// once for each row of photoHostReplies_data.
class TstUploaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here makes Qt Test skip the remaining slots, so they can rely on the three
    // pictures being in mFolder.
    void initTestCase()
    {
        QVERIFY2(LvOAuthTest::pki().isValid(), qPrintable(LvOAuthTest::pki().error));
        // No credential store here: the sign-ins live in the clients for the run.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lv-test-bus");
        mFolder = LvTest::newTempDir(mHolder);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 200));
        QVERIFY(picture.save(mFolder + "/photo.jpg", "JPEG"));
        QVERIFY(picture.save(mFolder + "/photo.png"));
        QVERIFY(LvTest::writeFile(mFolder + "/photo.bmp", uploaderBmp()));
    }

    // One uploader goes through four stages: a refused token replaced by a sign-in, a second
    // refusal, an upload, and an upload without a token. The second stage relies on the sign-in
    // having been used up by the first.
    void socialNetwork()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.window = uploaderApprove;
        service.server.answer("/v2.12/oauth/access_token", LvOAuthTest::json(R"({"access_token":"new-token"})"));
        int listings = 0;
        service.server.handler = [&listings](const LvShareTest::RecordedRequest &request)
            -> std::optional<LvShareTest::FakeAnswer> {
            // Returning nullopt passes the request on to the answers registered by path, which is
            // how the token exchange above still gets its reply while this handler is installed.
            if (request.path() != "/v2.12/me/albums" || request.method != "GET")
                return std::nullopt;
            // The first answers refuse the stored token; then the listing.
            if (++listings <= 1 || request.header("authorization") == "Bearer again")
                return LvOAuthTest::json(R"({"error":{"code":190,"message":"Session expired"}})", 400);
            // The ids are out of order and the middle entry has none, so the expected event proves
            // both the sorting and the skipping. The listing is reached on the second request: the
            // counter is 1 for "stale", which is refused, and 2 for "new-token".
            return LvOAuthTest::json(R"({"data":[{"id":"20","name":"Alpha"},{"name":"No id"},{"id":"10","name":"Zeta"}]})");
        };
        ShareFacebook uploader;
        uploader.setConfigCategory("ShareKey");
        uploader.reset();
        uploader.client()->setAccessToken("stale");
        UploaderEvents events(&uploader);
        LvTest::WarningCatcher catcher;
        uploader.listAlbum();
        QVERIFY(events.waitForCount(1));
        // The emptied token and then the new one went to the store (not here).
        QCOMPARE(catcher.messages().filter("sign-in of Facebook").size(), 2);
        // Signed in once again, then listed in id order without the album lacking one.
        QCOMPARE(events.events, QStringList{"list:1:10=Zeta,20=Alpha"});
        QCOMPARE(service.dialogUrls.size(), 1);
        QCOMPARE(uploader.client()->accessToken(), QString("new-token"));
        const auto listed = service.server.requestsTo("/v2.12/me/albums");
        // Exactly two: the refused request and its repeat. A third would mean that the listing was
        // sent again without need.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].header("authorization"), QByteArray("Bearer stale"));
        QCOMPARE(listed[1].header("authorization"), QByteArray("Bearer new-token"));
        // The path of the token exchange itself contains "access_token", so the word is looked for
        // in the query alone, while the token values are looked for in the whole target.
        for (const auto &request : service.server.requests) {
            QVERIFY2(!request.query().contains("token"), request.target.constData());
            QVERIFY2(!request.target.contains("stale") && !request.target.contains("new-token"), request.target.constData());
        }
        // No store: nothing of the sign-in reached the settings.
        QVERIFY(uploaderSettingsText("ShareKey/Facebook").isEmpty());

        // A second refusal in the same opening is reported, not signed in again.
        uploader.client()->setAccessToken("again");
        // The earlier event has to go, or waitForCount would count it towards the two expected
        // here.
        events.events.clear();
        uploader.listAlbum();
        // A failure is two signals, the finished signal with false and then the error text, so
        // both are waited for.
        QVERIFY(events.waitForCount(2));
        QCOMPARE(events.events, (QStringList{"list:0:", "error:Session expired"}));
        QCOMPARE(service.dialogUrls.size(), 1);

        // Upload: an empty description is an empty field; the album id is one segment.
        uploader.client()->setAccessToken("new-token");
        // The server matches the path in its encoded form. Each slash of the id "1/../x" becomes
        // %2F and the dots stay, giving "1%2F..%2Fx"; with plain slashes the id would be read as
        // several segments and this answer would not be found.
        service.server.answer("/v2.12/1%2F..%2Fx/photos", LvOAuthTest::json(R"({"id":"555"})"));
        events.events.clear();
        uploader.uploadPhoto("1/../x", mFolder + "/photo.png", QString(), false);
        QVERIFY(events.waitForCount(1));
        // The album comes back as the caller wrote it, not encoded, and the page address is built
        // from the id in the reply, 555.
        QCOMPARE(events.events, QStringList{"upload:1:1/../x:" + service.server.url("/photo.php?fbid=555")});
        // value(0) gives an empty request when none was recorded, so a missing upload shows up as
        // failed checks below and not as an access out of range.
        const auto upload = service.server.requestsTo("/v2.12/1%2F..%2Fx/photos").value(0);
        // The first two line breaks end the part's header and the third belongs to the next
        // boundary, so nothing lies between them: the field is sent, but empty.
        QVERIFY(upload.body.contains("Content-Disposition: form-data; name=\"message\"\r\n\r\n\r\n--"));
        // The blank line follows the file name directly, so this part has no content type of its
        // own. The PNG signature after it shows that the picture was not turned into another
        // format.
        QVERIFY(upload.body.contains("name=\"source\"; filename=\"photo.png\"\r\n\r\n\x89PNG"));
        QCOMPARE(upload.header("authorization"), QByteArray("Bearer new-token"));

        // Without a token nothing is sent.
        uploader.client()->setAccessToken(QString());
        events.events.clear();
        const int sent = service.server.requests.size();
        uploader.uploadPhoto("7", mFolder + "/photo.png", "x", false);
        // Compared without waiting: both signals are emitted inside the uploadPhoto call.
        QCOMPARE(events.events, (QStringList{"upload:0:7:", "error:share/errortoken"}));
        // Gives a request sent by mistake the time to reach the server before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(service.server.requests.size(), sent);
    }

    // Goes from an expired token through album creation and upload to a refusal. The refresh in
    // the first stage matters to the last one, where the same uploader reports at once instead of
    // trying again.
    void webAlbums()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        // Not used until the last stage, where the second uploader signs in; before that the test
        // requires that no dialog was opened.
        service.window = [](const QUrl &) { return QByteArray("code=4/x"); };
        service.server.answer("/o/oauth2/token",
                              LvOAuthTest::json(R"({"access_token":"refreshed","expires_in":3600})"));
        service.server.answer("/data/feed/api/user/default",
                              LvOAuthTest::json(R"({"feed":{"entry":[{"gphoto$id":{"$t":"b2"},"title":{"$t":"A"}},)"
                                                R"({"gphoto$id":{"$t":"a1"},"title":{"$t":"Z"}},{"title":{"$t":"none"}}]}})"));
        qint64 now = 1700000000000;
        // The clock is set on the class, not on one client, and the lambda refers to the local
        // variable now, so it has to be taken out before this slot ends.
        OAuth::OAuth2::setTestClock([&now] { return now; });
        SharePicasa uploader;
        uploader.setConfigCategory("ShareKey");
        uploader.reset();
        // Needed for the refresh token and the expiry. static_cast checks nothing, so it relies on
        // SharePicasa's client being an OAuth::Picasa.
        auto *client = static_cast<OAuth::Picasa *>(uploader.client());
        client->setAccessToken("old");
        client->setRefreshToken("keep");
        // The lifetime is in seconds and the clock in milliseconds. It has to be set before the
        // clock moves: the token then ends at now + 3600000, and advancing by exactly that much
        // already counts as expired.
        client->setExpires(3600);
        now += 3600 * 1000;
        QVERIFY(client->isExpired());
        UploaderEvents events(&uploader);
        // Held by pointer so that catching can stop at reset() below, while the slot goes on.
        std::unique_ptr<LvTest::WarningCatcher> catcher(new LvTest::WarningCatcher);
        uploader.listAlbum();
        QVERIFY(events.waitForCount(1));
        OAuth::OAuth2::setTestClock(nullptr);
        // The refreshed tokens went to the store (not here) after the listing was sent.
        QCOMPARE(catcher->messages().filter("sign-in of Picasa").size(), 1);
        catcher.reset();
        // Refreshed, not signed in again, then listed in id order.
        QCOMPARE(events.events, QStringList{"list:1:a1=Z,b2=A"});
        QVERIFY(service.dialogUrls.isEmpty());
        QCOMPARE(client->accessToken(), QString("refreshed"));
        // The refresh reply names no refresh token, so the old one must survive; losing it would
        // force a sign-in at the next expiry.
        QCOMPARE(client->refreshToken(), QString("keep"));
        // This is the first listing recorded, and it already carries the refreshed token, so the
        // expired one was never tried.
        const auto listing = service.server.requestsTo("/data/feed/api/user/default").value(0);
        QCOMPARE(listing.query(), QByteArray("alt=json"));
        QCOMPARE(listing.header("authorization"), QByteArray("Bearer refreshed"));
        QCOMPARE(listing.header("gdata-version"), QByteArray("2"));

        // Album creation: the name and description escaped in the Atom entry.
        service.server.handler = [](const LvShareTest::RecordedRequest &request) -> std::optional<LvShareTest::FakeAnswer> {
            // Creation posts to the same path that listing reads, so the method tells them apart.
            // The path must match in full, which lets the later uploads below .../albumid/ pass
            // through to their own answer.
            if (request.method == "POST" && request.path() == "/data/feed/api/user/default")
                return LvOAuthTest::json(R"({"entry":{"gphoto$id":{"$t":"c3"},"title":{"$t":"Tom & Jerry <2>"}}})", 201);
            return std::nullopt;
        };
        events.events.clear();
        uploader.createAlbum("Tom & Jerry <2>", "a > b");
        QVERIFY(events.waitForCount(1));
        QCOMPARE(events.events, QStringList{"create:1:c3:Tom & Jerry <2>"});
        const auto created = service.server.requests.last();
        QCOMPARE(created.header("content-type"), QByteArray("application/atom+xml"));
        // Each special character is escaped once: "&" becomes "&amp;" and "<2>" becomes
        // "&lt;2&gt;". Escaping the ampersand after the brackets would give "&amp;lt;".
        QVERIFY(created.body.contains("<title type=\"text\">Tom &amp; Jerry &lt;2&gt;</title>"));
        QVERIFY(created.body.contains("<summary type=\"text\">a &gt; b</summary>"));
        QVERIFY(created.body.startsWith("<entry xmlns=\"http://www.w3.org/2005/Atom\""));

        // Uploads: BMP kept, the text/html link reported, the album one segment.
        service.server.answer("/data/feed/api/user/default/albumid/a%2Fb%3Fc",
                              LvOAuthTest::json("{\"entry\":{\"link\":[{\"type\":\"application/atom+xml\",\"href\":\"https://x/atom\"},"
                                                "{\"type\":\"text/html\",\"href\":\"https://albums.test/p/1\"}]}}"));
        events.events.clear();
        uploader.uploadPhoto("a/b?c", mFolder + "/photo.bmp", "d", false);
        QVERIFY(events.waitForCount(1));
        // The Atom link stands first in the reply, so this address can only be found by the link's
        // type, not by its position.
        QCOMPARE(events.events, QStringList{"upload:1:a/b?c:https://albums.test/p/1"});
        const auto photo = service.server.requestsTo("/data/feed/api/user/default/albumid/a%2Fb%3Fc").value(0);
        QVERIFY(photo.header("content-type").startsWith("multipart/related; boundary=\""));
        QVERIFY(photo.body.contains("\r\nContent-Type: application/atom+xml\r\n\r\n<entry xmlns=\"http://www.w3.org/2005/Atom\"><title>photo.bmp</title>"));
        // The first two bytes of the file, the BMP signature, directly after the part's header
        // show that the picture was not re-encoded.
        QVERIFY(photo.body.contains("\r\nContent-Type: image/bmp\r\n\r\n" + uploaderBmp().left(2)));

        // A refused token is forgotten and signs in once.
        service.server.handler = [](const LvShareTest::RecordedRequest &request) -> std::optional<LvShareTest::FakeAnswer> {
            // The handler is asked before the answers registered by path, so it overrides the
            // listing set at the start of the slot, while token requests still pass through.
            if (request.path() == "/data/feed/api/user/default")
                return LvShareTest::FakeAnswer{401, "text/plain", "Token invalid", {}};
            return std::nullopt;
        };
        // Replaces the earlier answer of the token address. A request carrying "signed" therefore
        // proves a token fetched after this point.
        service.server.answer("/o/oauth2/token", LvOAuthTest::json(R"({"access_token":"signed"})"));
        events.events.clear();
        // This opening has had its refresh: the refusal is reported at once.
        uploader.listAlbum();
        QVERIFY(events.waitForCount(2));
        QCOMPARE(events.events, (QStringList{"list:0:", "error:Token invalid"}));
        // The refused token is dropped even though no new one was fetched in its place.
        QVERIFY(uploader.client()->accessToken().isEmpty());
        QVERIFY(service.dialogUrls.isEmpty());
        // In a new opening the refused token signs in once, then the refusal is reported.
        SharePicasa again;
        // A separate uploader, which has not yet used its one attempt. Its client is given an
        // access token but no refresh token or expiry.
        again.client()->setAccessToken("old");
        UploaderEvents againEvents(&again);
        again.listAlbum();
        QVERIFY(againEvents.waitForCount(2));
        QCOMPARE(againEvents.events, (QStringList{"list:0:", "error:Token invalid"}));
        QCOMPARE(service.dialogUrls.size(), 1);
        const auto refused = service.server.requestsTo("/data/feed/api/user/default");
        // The server keeps the requests of the whole slot, so the repeat after the sign-in is the
        // last one, behind the earlier listings and the album creation.
        QCOMPARE(refused.last().header("authorization"), QByteArray("Bearer signed"));
    }

    void answersAreBounded()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        // The feed is valid JSON with a usable album, and the padding alone exceeds MaxReplyBytes.
        // The error expected below thus comes from the size limit and not from a reply that can't
        // be parsed.
        const QByteArray huge = "{\"feed\":{\"entry\":[{\"gphoto$id\":{\"$t\":\"a\"}}]},\"pad\":\"" +
                                QByteArray(int(ShareHandler::MaxReplyBytes) + 1024, 'x') + "\"}";
        service.server.answer("/data/feed/api/user/default", LvOAuthTest::json(huge));
        SharePicasa uploader;
        uploader.client()->setAccessToken("tok");
        UploaderEvents events(&uploader);
        uploader.listAlbum();
        // Waits longer than the default because a reply above the size limit has to be transferred
        // first.
        QVERIFY(events.waitForCount(2, 30000));
        QCOMPARE(events.events, (QStringList{"list:0:", "error:share/errorserver"}));
    }

    void microblog()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/oauth/request_token", LvOAuthTest::text("oauth_token=rt&oauth_token_secret=rts"));
        service.server.answer("/oauth/access_token", LvOAuthTest::text("oauth_token=at2&oauth_token_secret=ats2"));
        // The redirect names the request token "rt" handed out above, as OAuth 1.0 requires, and
        // adds the verifier that is exchanged for the access token.
        service.window = [](const QUrl &) { return QByteArray("oauth_token=rt&oauth_verifier=v"); };
        int uploads = 0;
        service.server.handler = [&uploads](const LvShareTest::RecordedRequest &request) -> std::optional<LvShareTest::FakeAnswer> {
            if (request.path() != "/1.1/statuses/update_with_media.json")
                return std::nullopt;
            // The first error has no code and the second has 89, so the uploader must look past
            // the first entry to see that the token is invalid.
            if (++uploads == 1)
                return LvOAuthTest::json(R"({"errors":[{"message":"no code"},{"code":89,"message":"Invalid token"}]})", 401);
            // The first media entry has an empty address and must be passed over for the second.
            return LvOAuthTest::json("{\"entities\":{\"media\":[{\"url\":\"\"},{\"url\":\"https://mb.test/p/9\"}]}}");
        };
        ShareTwitter uploader;
        uploader.setConfigCategory("ShareKey");
        uploader.reset();
        UploaderEvents events(&uploader);
        uploader.createAlbum("Trip", "x");
        // Creating an album fails inside the call, with an empty id and no error text, so there is
        // nothing to wait for.
        QCOMPARE(events.events, QStringList{"create:0::Trip"});
        events.events.clear();
        uploader.client()->setAccessToken("at1");
        uploader.client()->setAccessTokenSecret("ats1");
        LvTest::WarningCatcher catcher;
        uploader.uploadPhoto(QString(), mFolder + "/photo.png", "Hello & more", false);
        QVERIFY(events.waitForCount(1));
        // Both the emptied and the new tokens went to the store (which is not here).
        QCOMPARE(catcher.messages().filter("sign-in of Twitter").size(), 2);
        // 89 emptied the tokens; a new sign-in, then the same upload again.
        QCOMPARE(events.events, QStringList{"upload:1::https://mb.test/p/9"});
        QCOMPARE(uploader.client()->accessToken(), QString("at2"));
        const auto posted = service.server.requestsTo("/1.1/statuses/update_with_media.json");
        QCOMPARE(posted.size(), 2);
        // The two uploads differ in their token: the first was signed with the one set by the
        // test, the repeat with the one from the new sign-in.
        QVERIFY(posted[0].header("authorization").contains("oauth_token=\"at1\""));
        QVERIFY(posted[1].header("authorization").contains("oauth_token=\"at2\""));
        // A multipart field is sent as it is, so the ampersand must not appear percent-encoded.
        QVERIFY(posted[1].body.contains("name=\"status\"\r\n\r\nHello & more\r\n"));
        QVERIFY(posted[1].body.contains("name=\"media\"; filename=\"photo.png\""));

        // Any other code keeps the tokens; a second refusal reports.
        service.server.handler = [](const LvShareTest::RecordedRequest &) -> std::optional<LvShareTest::FakeAnswer> {
            return LvOAuthTest::json(R"({"errors":[{"code":88,"message":"Rate limit"}]})", 429);
        };
        events.events.clear();
        uploader.uploadPhoto(QString(), mFolder + "/photo.png", "x", false);
        QVERIFY(events.waitForCount(2));
        QCOMPARE(events.events, (QStringList{"upload:0::", "error:Rate limit"}));
        QCOMPARE(uploader.client()->accessToken(), QString("at2"));
    }

    // Format names are compared by case: "jpeg" is accepted and "JPEG" is not. A format that is
    // not accepted is converted, not refused, as the BMP shows. No service is needed, since
    // nothing is sent.
    void microblogReencodesUpperCaseFormats()
    {
        ShareTwitter uploader;
        QVERIFY(uploader.isFormatSupported("jpeg"));
        QVERIFY(!uploader.isFormatSupported("JPEG"));
        QVERIFY(!uploader.isFormatSupported("bmp"));
        QString name, mime;
        // name and mime are filled in by the call and describe the returned bytes, not the file on
        // disk, so photo.bmp is reported as photo.jpg.
        QVERIFY(!uploader.readImage(mFolder + "/photo.bmp", false, -1, name, mime).isEmpty());
        QCOMPARE(name, QString("photo.jpg"));
        QCOMPARE(mime, QString("image/jpeg"));
    }

    // None of these replies may empty the tokens; code 98, which does, has its own slot below.
    // "<host>" stands for the server's address, which is not known until the service runs.
    void photoHostReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("tokensKept");
        // The status is in capitals here and in small letters in other rows, so its case must not
        // matter.
        QTest::newRow("OK") << QByteArray("<rsp stat=\"OK\"><photoid>42</photoid></rsp>")
                            << QStringList{"upload:1::<host>/photos/me/42"} << true;
        // An accepted upload without a photo id still counts as a success, with an empty address.
        QTest::newRow("no photoid") << QByteArray("<rsp stat=\"ok\"><other/></rsp>") << QStringList{"upload:1::"} << true;
        QTest::newRow("code 100") << QByteArray("<rsp stat=\"fail\"><err code=\"100\" msg=\"Invalid API Key\"/></rsp>")
                                  << QStringList{"upload:0::", "error:Invalid API Key"} << true;
        QTest::newRow("not XML") << QByteArray("<<<") << QStringList{"upload:0::", "error:share/errorserver"} << true;
        // The photo id consists of an external entity naming a local file. The expected address is
        // empty, so neither the file's text nor the entity's name may end up in it.
        QTest::newRow("entity not resolved")
            << QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rsp stat=\"ok\"><photoid>&x;</photoid></rsp>")
            << QStringList{"upload:1::"} << true;
    }
    void photoHostReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QFETCH(bool, tokensKept);
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/services/upload/", {200, "text/xml", reply, {}});
        ShareFlickr uploader;
        uploader.client()->setAccessToken("tok");
        uploader.client()->setAccessTokenSecret("sec");
        UploaderEvents events(&uploader);
        uploader.uploadPhoto(QString(), mFolder + "/photo.png", "d", false);
        // One event for a success, two for a failure; the row's own list gives the number.
        QVERIFY(events.waitForCount(expected.size()));
        expected.replaceInStrings("<host>", service.server.base());
        QCOMPARE(events.events, expected);
        QCOMPARE(uploader.client()->accessToken().isEmpty(), !tokensKept);
    }

    // The upload address refuses each time, even after the new sign-in, so the test would see a
    // third post or a second dialog if the uploader kept trying.
    void photoHostSignsInOnceOnCode98()
    {
        LvOAuthTest::Service service;
        QVERIFY(service.ready);
        service.server.answer("/services/oauth/request_token", LvOAuthTest::text("oauth_token=rt&oauth_token_secret=rts"));
        service.server.answer("/services/oauth/access_token", LvOAuthTest::text("oauth_token=fresh&oauth_token_secret=fs"));
        service.window = [](const QUrl &) { return QByteArray("oauth_token=rt&oauth_verifier=v"); };
        service.server.answer("/services/upload/",
                              {200, "text/xml", "<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>", {}});
        ShareFlickr uploader;
        uploader.client()->setAccessToken("tok");
        uploader.client()->setAccessTokenSecret("sec");
        UploaderEvents events(&uploader);
        uploader.uploadPhoto(QString(), mFolder + "/photo.png", "Tom & Jerry 2", false);
        QVERIFY(events.waitForCount(2));
        // 98: tokens emptied, one sign-in, the upload again, then the report.
        QCOMPARE(events.events, (QStringList{"upload:0::", "error:Invalid auth token"}));
        QCOMPARE(service.dialogUrls.size(), 1);
        const auto posted = service.server.requestsTo("/services/upload/");
        QCOMPARE(posted.size(), 2);
        QVERIFY(posted[1].header("authorization").contains("oauth_token=\"fresh\""));
        // The description is plain in its field and signed encoded.
        QVERIFY(posted[1].body.contains("name=\"description\"\r\n\r\nTom & Jerry 2\r\n"));
        // The field takes part in the signature but is not listed in the header, where OAuth 1.0
        // puts its own parameters.
        QVERIFY(!posted[1].header("authorization").contains("description"));
        const auto header = LvOAuthTest::oauth1HeaderFields(posted[1].header("authorization"));
        // The signature is recomputed from the header that was sent, so its nonce and timestamp
        // are reused and the results can match. The key pairs the client secret with "fs", the
        // secret from the new sign-in. In the signed text the description is percent-encoded
        // twice: "Tom & Jerry 2" becomes "Tom%20%26%20Jerry%202", and then each "%" becomes "%25".
        QCOMPARE(header.value("oauth_signature"),
                 LvOAuthTest::oauth1ReferenceSignature("POST", service.server.url("/services/upload/"), header,
                                                       {{"description", "Tom & Jerry 2"}},
                                                       uploader.client()->clientSecret(), "fs"));
    }

private:
    // QTemporaryDir removes its folder when destroyed, so it is a member and lives as long as the
    // test object.
    QTemporaryDir mHolder;
    QString mFolder;
};

LV_TEST_CLASS(TstUploaders)
#include "tst_uploaders.moc"
