// What the sign-in tests share: the test CA (made once per run), a fake service
// that every client address points at, and the hooks that stand in for the
// sign-in window and the system's certificate store.
#pragma once

#include "../FakeServiceServer.h"

#include "OAuthBase.h"
#include "OAuthNetwork.h"
#include "ServiceSettings.h"

#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace LvOAuthTest {

inline const LvShareTest::TestPki &pki()
{
    static QTemporaryDir folder;
    static const LvShareTest::TestPki made = LvShareTest::TestPki::make(folder.path());
    return made;
}

// A fake service over TLS for the life of the object, trusted through the test
// hook; the sign-in window answers with what window() gives.
struct Service
{
    explicit Service(bool trusted = true)
    {
        if (!pki().isValid() || !server.start(&pki()))
            return;
        const QSslConfiguration configuration = pki().clientConfiguration(trusted);
        OAuth::setTestTlsConfiguration(&configuration);
        OAuth::ServiceSettings::setTestHost(server.base());
        OAuth::OAuthBase::setAuthDialogHook([this](const QUrl &url, const QString &redirect) {
            dialogUrls.append(url);
            dialogRedirects.append(redirect);
            return window ? window(url) : std::optional<QByteArray>();
        });
        ready = true;
    }
    ~Service()
    {
        OAuth::setTestTlsConfiguration(nullptr);
        OAuth::ServiceSettings::setTestHost(QString());
        OAuth::OAuthBase::setAuthDialogHook(nullptr);
    }

    LvShareTest::FakeServiceServer server;
    std::function<std::optional<QByteArray>(const QUrl &)> window;
    QList<QUrl> dialogUrls;
    QStringList dialogRedirects;
    bool ready = false;
};

inline LvShareTest::FakeAnswer text(const QByteArray &body, int status = 200)
{
    return {status, "text/plain", body, {}};
}

inline LvShareTest::FakeAnswer json(const QByteArray &body, int status = 200)
{
    return {status, "application/json", body, {}};
}

// Waits for the one result of a sign-in, then a little longer to see that no
// second one follows.
inline bool waitForOneResult(QSignalSpy &spy, int timeoutMs = 10000)
{
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return false;
    QTest::qWait(50);
    return spy.size() == 1;
}

} // namespace LvOAuthTest
