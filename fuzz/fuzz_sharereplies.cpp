// Answers of the four photo services: any bytes, with a status of 200, 400, 401
// or 403, as the reply to an album listing, an album creation or an upload of each
// uploader. None may crash, and no link it reports may be opened unless it is a
// web address. The first byte picks the service, the request and the status.
#include "FuzzSupport.h"

#include "OAuthBase.h"
#include "ServiceSettings.h"
#include "ShareDialog.h"
#include "ShareFacebook.h"
#include "ShareFlickr.h"
#include "SharePicasa.h"
#include "ShareTwitter.h"

#include <QCoreApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cstdlib>
#include <cstring>

// Each input becomes one canned HTTP reply that a real share handler parses. The handlers, the
// manager and the photo are made on the first input and kept, so a later input only changes the
// manager's body and status, renews the tokens and starts one request. The manager answers every
// request a handler sends through it with that same body and status. Replies signal from the event
// loop, so events must be run before the input ends.
LV_FUZZ_INITIALIZE

namespace {

// A finished reply holding the input.
class FuzzShareReply : public QNetworkReply
{
public:
    FuzzShareReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const QByteArray &body,
                   int status)
        : mBody(body)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        // 401 maps to the authentication error; 400 and 403 both become ContentAccessDenied. The
        // body stays readable in each case.
        if (status >= 400)
            setError(status == 401 ? AuthenticationRequiredError : ContentAccessDenied, QStringLiteral("refused"));
        setFinished(true);
        // Deferred because the handler can connect to the reply only after createRequest has
        // returned it; signals sent from the constructor would be lost. With this as context, a
        // reply deleted first emits nothing.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT metaDataChanged();
            Q_EMIT readyRead();
            Q_EMIT finished();
        });
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    // The base class count covers bytes QIODevice has already pulled into its own buffer, which
    // mRead counts as consumed.
    qint64 bytesAvailable() const override { return mBody.size() - mRead + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(mBody.size()) - mRead);
        // -1 marks the end of the body; 0 is left for a request of no bytes while some remain.
        if (count <= 0)
            return mRead >= mBody.size() ? -1 : 0;
        std::memcpy(data, mBody.constData() + mRead, size_t(count));
        mRead += count;
        return count;
    }

private:
    QByteArray mBody;
    qint64 mRead = 0;
};

class FuzzShareManager : public QNetworkAccessManager
{
public:
    QByteArray body;
    int status = 200;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *) override
    {
        // The reply copies body and status, so changing them for the next input leaves it
        // untouched.
        return new FuzzShareReply(operation, request, body, status);
    }
};

void fuzzShareSettle()
{
    // A handler may answer a reply with another request, whose signals need a further round; the
    // fixed count ends any endless chain.
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents alone does not carry out deleteLater here, so replies would pile up across
        // inputs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray body;
    if (!LvFuzz::splitInput(data, size, 1 << 20, &control, &body))
        return 0;
    static QString photo;
    static FuzzShareManager *manager = nullptr;
    static QList<ShareHandler *> handlers;
    if (!manager) {
        // No sign-in reaches a network or a window.
        OAuth::ServiceSettings::setTestHost(QStringLiteral("fuzz-nowhere://host"));
        OAuth::OAuthBase::setAuthDialogHook([](const QUrl &, const QString &) { return std::optional<QByteArray>(); });
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lv-fuzz-bus");
        photo = LvFuzz::writeInputFile(QByteArray(), "png");
        QImage(8, 8, QImage::Format_RGB32).save(photo, "PNG");
        manager = new FuzzShareManager;
        handlers = {new ShareTwitter, new ShareFacebook, new SharePicasa, new ShareFlickr};
        for (ShareHandler *handler : handlers) {
            handler->setNetworkAccessManager(manager);
            // Connected inside the one-time setup, since repeating it per input would stack up
            // duplicate checks.
            QObject::connect(handler, &ShareHandler::uploadPhotoFinished,
                             [](bool, const QString &, const QString &url) {
                                 if (ShareDialog::isOpenableLink(url)) {
                                     const QString scheme = QUrl(url, QUrl::TolerantMode).scheme().toLower();
                                     if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
                                         abort();
                                 }
                             });
        }
    }
    static const int statuses[] = {200, 400, 401, 403};
    manager->body = body;
    // For example, control 0x26 gives status index 2 (401), handler 2 (SharePicasa) and request 1
    // (createAlbum).
    manager->status = statuses[(control >> 4) & 3];
    ShareHandler *handler = handlers.at(control & 3);
    handler->client()->setAccessToken(QStringLiteral("token"));
    handler->client()->setAccessTokenSecret(QStringLiteral("secret"));
    switch ((control >> 2) & 3) {
    case 0:
        handler->listAlbum();
        break;
    case 1:
        handler->createAlbum(QStringLiteral("name"), QStringLiteral("description"));
        break;
    // Values 2 and 3 both land here, so uploads get half of the request choices.
    default:
        handler->uploadPhoto(QStringLiteral("album/1"), photo, QStringLiteral("text"), false);
        break;
    }
    fuzzShareSettle();
    return 0;
}
