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

// The parameters of an Authorization header, values decoded.
inline QMap<QString, QString> oauth1HeaderFields(const QByteArray &header)
{
    QMap<QString, QString> fields;
    if (!header.startsWith("OAuth "))
        return fields;
    for (const QByteArray &piece : header.mid(6).split(',')) {
        const int equals = piece.indexOf('=');
        if (equals < 0 || !piece.endsWith('"') || piece.at(equals + 1) != '"')
            continue;
        fields.insert(QString::fromUtf8(piece.left(equals)),
                      QUrl::fromPercentEncoding(piece.mid(equals + 2, piece.size() - equals - 3)));
    }
    return fields;
}

// RFC 5849 section 3.4, written out apart from the client: the signature a request
// should carry, from its header fields, its form fields and its address.
inline QString oauth1ReferenceSignature(const QByteArray &method, const QString &address, QMap<QString, QString> header,
                                 const QList<QPair<QString, QString>> &form, const QString &consumerSecret,
                                 const QString &tokenSecret)
{
    header.remove("oauth_signature");
    QStringList pairs;
    const auto pct = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        pairs << pct(it.key()) + "=" + pct(it.value());
    for (const auto &field : form)
        pairs << pct(field.first) + "=" + pct(field.second);
    pairs.sort();
    const QByteArray base = method + "&" + QUrl::toPercentEncoding(address) + "&" + QUrl::toPercentEncoding(pairs.join('&'));
    return QString::fromLatin1(QMessageAuthenticationCode::hash(base, (pct(consumerSecret) + "&" + pct(tokenSecret)).toUtf8(),
                                                                QCryptographicHash::Sha1)
                                   .toBase64());
}

} // namespace LvOAuthTest
