/*
 * Exercises the secret store directly and through the uploaders that keep their sign-in tokens in
 * it. The same tests run with a Secret Service at hand or without one: mAvailable, found once
 * before the first test, decides which results are expected, and some tests skip themselves in one
 * of the two cases. Tokens can lie in the store or, in the older form, in the settings, so init()
 * clears both places before each test.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoConfigStore.h"
#include "OAuthBase.h"
#include "ShareDialog.h"
#include "ShareFlickr.h"
#include "ShareSecretStore.h"
#include "ShareTwitter.h"

namespace {

// Before the application object exists: the reset clears the web engine's cookies,
// and the engine shares its GL contexts.
const bool kSecretStoreEngineReady = [] {
    // Qt wants this attribute set before the application object is constructed, so it is done in
    // the initialiser of a namespace constant, which runs ahead of main().
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

// The token store of an uploader, reachable from the test.
template<typename Base> struct KeyedUploader : Base
{
    using Base::restoreKey;
    using Base::saveKey;
};

bool secretSession()
{
    // Only the presence of the variable counts; an empty value also selects the session with a
    // real bus.
    return qEnvironmentVariableIsSet("LV_SECRET_SESSION");
}

bool settingsHold(const QString &key)
{
    QVariant value;
    return CoConfigStore::instance()->readValue(key, value) && value.isValid();
}

} // namespace

class TstSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Outside its own session the test reaches no bus at all, so no Secret
        // Service of the machine is asked (or started on demand).
        if (!secretSession())
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lv-test-bus");
        // Asked only after the bus address may have been replaced, so that the answer matches the
        // bus the tests will use.
        mAvailable = ShareSecretStore::isAvailable();
        QVERIFY(kSecretStoreEngineReady);
    }

    void init()
    {
        CoConfig::deleteCategory("ShareKey");
        // The result is ignored on purpose: without a service there is nothing to remove, and that
        // is no failure of the test.
        for (const char *name : {"ShareKey/Twitter", "ShareKey/Flickr"})
            ShareSecretStore::remove(name);
    }

    void storeItems()
    {
        if (!mAvailable)
            QSKIP("no Secret Service here: the store is checked by share/upload/secretstore_keyring");
        QVERIFY(ShareSecretStore::store("ShareKey/Twitter", "a=1&b=x%20y"));
        QString text;
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Twitter", &text), ShareSecretStore::Lookup::Found);
        QCOMPARE(text, QString("a=1&b=x%20y"));
        // Replaced, not added beside.
        QVERIFY(ShareSecretStore::store("ShareKey/Twitter", "a=2"));
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Twitter", &text), ShareSecretStore::Lookup::Found);
        QCOMPARE(text, QString("a=2"));
        // Missing means that the store answered and has no such entry; Failed, expected further
        // down, means that it could not be asked.
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Flickr", &text), ShareSecretStore::Lookup::Missing);
        QVERIFY(ShareSecretStore::remove("ShareKey/Twitter"));
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Twitter", &text), ShareSecretStore::Lookup::Missing);
        // Removing an entry that is already gone counts as success.
        QVERIFY(ShareSecretStore::remove("ShareKey/Twitter"));
    }

    void tokensRoundTripThroughTheStore()
    {
        if (!mAvailable)
            QSKIP("no Secret Service here: the store is checked by share/upload/secretstore_keyring");
        KeyedUploader<ShareTwitter> first;
        first.setConfigCategory("ShareKey");
        // The & and = would split the stored name=value text if they were not escaped, and the
        // secret below has spaces for the same reason.
        first.client()->setAccessToken("tok&en=1");
        first.client()->setAccessTokenSecret("s e c");
        QVERIFY(first.saveKey(first.client()));
        QVERIFY(!settingsHold("ShareKey/Twitter"));
        // A second uploader with a client of its own: its tokens can only have come from the
        // store, not from the memory of the first.
        KeyedUploader<ShareTwitter> second;
        second.setConfigCategory("ShareKey");
        second.restoreKey(second.client());
        QCOMPARE(second.client()->accessToken(), QString("tok&en=1"));
        QCOMPARE(second.client()->accessTokenSecret(), QString("s e c"));
        // reset() reloads them too.
        ShareTwitter third;
        third.setConfigCategory("ShareKey");
        third.reset();
        QCOMPARE(third.client()->accessToken(), QString("tok&en=1"));
    }

    void oldSettingsValueMovesOnce()
    {
        // Plants the tokens in the settings as a map, the form that restoreKey() has to pick up
        // and move.
        CoConfig::setValue("ShareKey/Flickr", QVariantMap{{"accessToken", "old"}, {"accessTokenSecret", "olds"}});
        CoConfigStore::instance()->flush();
        KeyedUploader<ShareFlickr> uploader;
        uploader.setConfigCategory("ShareKey");
        // Fills the client from the settings value even when the store cannot take it, so the
        // tokens remain usable in this uploader.
        uploader.restoreKey(uploader.client());
        QCOMPARE(uploader.client()->accessToken(), QString("old"));
        QCOMPARE(uploader.client()->accessTokenSecret(), QString("olds"));
        // Deleted from the settings whether or not the store took it.
        QVERIFY(!settingsHold("ShareKey/Flickr"));
        QString text;
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Flickr", &text),
                 mAvailable ? ShareSecretStore::Lookup::Found : ShareSecretStore::Lookup::Failed);
        KeyedUploader<ShareFlickr> later;
        later.setConfigCategory("ShareKey");
        later.restoreKey(later.client());
        // Moved: the next opening finds it in the store; without one it is gone.
        QCOMPARE(later.client()->accessToken(), mAvailable ? QString("old") : QString());
    }

    void failsClosedWithoutTheService()
    {
        if (mAvailable)
            QSKIP("the Secret Service is here: failing closed is checked by share/upload/secretstore");
        KeyedUploader<ShareTwitter> uploader;
        uploader.setConfigCategory("ShareKey");
        uploader.client()->setAccessToken("t0ken-value");
        uploader.client()->setAccessTokenSecret("t0ken-secret");
        // Created before saveKey(), so that the warnings of the failed save are collected.
        LvTest::WarningCatcher catcher;
        QVERIFY(!uploader.saveKey(uploader.client()));
        CoConfigStore::instance()->flush();
        QVERIFY(!settingsHold("ShareKey/Twitter"));
        const QString log = catcher.messages().join('\n');
        // The failure has to be reported, but without the secret. Both test values begin with
        // t0ken, so one search covers the token and its secret.
        QVERIFY(!log.isEmpty());
        QVERIFY2(!log.contains("t0ken"), qPrintable(log));
        QString text;
        QCOMPARE(ShareSecretStore::lookup("ShareKey/Twitter", &text), ShareSecretStore::Lookup::Failed);
        QVERIFY(!ShareSecretStore::store("ShareKey/Twitter", "x"));
        // The tokens stay in the client for this session.
        QCOMPARE(uploader.client()->accessToken(), QString("t0ken-value"));
        // Nothing was written anywhere, so a fresh uploader starts signed out.
        KeyedUploader<ShareTwitter> later;
        later.setConfigCategory("ShareKey");
        later.restoreKey(later.client());
        QVERIFY(later.client()->accessToken().isEmpty());
    }

    void resetForgetsEverySignIn()
    {
        const QStringList names{"Twitter", "Facebook", "Picasa", "Flickr"};
        if (mAvailable) {
            for (const QString &name : names)
                QVERIFY(ShareSecretStore::store("ShareKey/" + name, "accessToken=" + name));
        }
        // Facebook gets a value in the settings as well, so the reset has to clear both places for
        // it.
        CoConfig::setValue("ShareKey/Facebook", "accessToken=old");
        CoConfig::setValue("ShareAlbum/Picasa", "a1");
        // ShareAlbumX starts with the same letters as ShareAlbum. It must survive, which shows
        // that the reset deletes a whole category and not every key with that prefix.
        CoConfig::setValue("ShareAlbumX/Kept", "k");
        CoConfigStore::instance()->flush();
        ShareDialog::resetConfig();
        QString text;
        for (const QString &name : names) {
            // Without a service the lookup cannot confirm that an entry is gone, so Failed is the
            // expected answer there.
            QCOMPARE(ShareSecretStore::lookup("ShareKey/" + name, &text),
                     mAvailable ? ShareSecretStore::Lookup::Missing : ShareSecretStore::Lookup::Failed);
        }
        QVERIFY(!settingsHold("ShareKey/Facebook"));
        QVERIFY(!settingsHold("ShareAlbum/Picasa"));
        QVERIFY(settingsHold("ShareAlbumX/Kept"));
    }

private:
    bool mAvailable = false;
};

LV_TEST_CLASS(TstSecretStore)
#include "tst_secretstore.moc"
