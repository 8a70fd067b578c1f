#include "UpdateChecker.h"

#include "AppInfo.h"
#include "CoConfig.h"
#include "CoSettings.h"
#include "CoSys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QThread>

namespace {
const char kBuildNumberKey[] = "Update/BuildNumber";
const char kEndpointKey[] = "Update/Endpoint";
const char kReportPath[] = "/xmac.php";
// The answer is dropped; more than this is not even read.
constexpr qint64 kMaxReplyBytes = 64 * 1024;

QString encoded(const QString &value)
{
    // Everything but letters, digits and "-._~" as %XX of its UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

int versionPart(const QStringList &parts, int index)
{
    if (index >= parts.size())
        return -1;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok);
    return ok ? value : -1;
}

// Sends the report on its own thread and drops the answer.
class Worker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void process(const QUrl &url)
    {
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = manager->get(request);
        // Qt stops reading from the connection while this much is unread.
        reply->setReadBufferSize(kMaxReplyBytes);
        connect(reply, &QNetworkReply::readyRead, this, &Worker::onReadyRead);
        connect(reply, &QNetworkReply::finished, this, &Worker::onReply);
    }

private Q_SLOTS:
    void onReadyRead()
    {
        auto *reply = qobject_cast<QNetworkReply *>(sender());
        if (!reply)
            return;
        mReceived += reply->read(reply->bytesAvailable()).size();
        if (mReceived > kMaxReplyBytes)
            reply->abort();
    }

    void onReply()
    {
        auto *reply = qobject_cast<QNetworkReply *>(sender());
        if (reply) {
            reply->deleteLater();
            // Read and dropped: nothing of the answer is used.
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            reply->read(qMax<qint64>(0, kMaxReplyBytes - mReceived));
            reply->error();
        }
        Q_EMIT finished();
    }

private:
    qint64 mReceived = 0;
};
} // namespace

UpdateChecker *UpdateChecker::instance()
{
    static UpdateChecker *checker = new UpdateChecker;
    return checker;
}

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UpdateChecker::onQuit);
}

UpdateChecker::~UpdateChecker()
{
    onQuit();
    // A thread that did not stop in time is left to the end of the process:
    // deleting a running thread would abort it.
    if (mThread && mThread->isFinished())
        delete mThread;
}

QString UpdateChecker::buildNumber()
{
    return AppInfo::buildNumber();
}

QString UpdateChecker::osText()
{
    return osText(QSysInfo::productType(), QSysInfo::productVersion());
}

QString UpdateChecker::osText(const QString &name, const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    const int major = versionPart(parts, 0);
    const int minor = versionPart(parts, 1);
    const int micro = versionPart(parts, 2);
    QString text;
    if (major >= 0) {
        text = QString::number(major);
        if (minor >= 0) {
            text += QLatin1Char('.') + QString::number(minor);
            if (micro >= 0)
                text += QLatin1Char('.') + QString::number(micro);
        }
    }
    return name + QLatin1Char(':') + text;
}

QUrl UpdateChecker::endpointUrl()
{
    const QString setting = CoConfig::stringValue(QLatin1String(kEndpointKey), QString()).trimmed();
    if (setting.isEmpty())
        return QUrl();
    QUrl url(setting, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        CoSettings::addLog(QStringLiteral("UpdateChecker"), QStringLiteral("not an http or https address: ") + setting);
        return QUrl();
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1String(kReportPath));
    return url;
}

bool UpdateChecker::isUpdated() const
{
    return CoConfig::stringValue(QLatin1String(kBuildNumberKey), QString()) != buildNumber();
}

bool UpdateChecker::isNewInstall() const
{
    return CoConfig::stringValue(QLatin1String(kBuildNumberKey), QString()).isEmpty();
}

void UpdateChecker::check()
{
    if (mCheckMade)
        return;
    mCheckMade = true;

    const QString stored = CoConfig::stringValue(QLatin1String(kBuildNumberKey), QString());
    QString query = QStringLiteral("os=") + encoded(osText()) + QStringLiteral("&v=") + encoded(AppInfo::version()) +
                    QStringLiteral("&bn=") + encoded(buildNumber());
    if (stored.isEmpty())
        query += QStringLiteral("&exec=first");
    else if (stored != buildNumber())
        query += QStringLiteral("&exec=update");
    // Stored before anything is sent, whatever becomes of the request.
    CoConfig::setValue(QLatin1String(kBuildNumberKey), buildNumber());
    query += QStringLiteral("&lang=") + encoded(QLocale::system().name()) + QStringLiteral("&z=") +
             QString::number(QDateTime::currentMSecsSinceEpoch());

    const QUrl endpoint = endpointUrl();
    if (endpoint.isEmpty())
        return;
    const QUrl url(endpoint.toString(QUrl::FullyEncoded) + QLatin1Char('?') + query, QUrl::TolerantMode);

    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("UpdateChecker"));
    CoSys::initThreadStackSize(mThread);
    auto *worker = new Worker;
    worker->moveToThread(mThread);
    connect(mThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &UpdateChecker::processRequested, worker, &Worker::process);
    connect(worker, &Worker::finished, mThread, &QThread::quit);
    mThread->start(QThread::InheritPriority);
    Q_EMIT processRequested(url);
}

void UpdateChecker::onQuit()
{
    if (mThread && mThread->isRunning()) {
        mThread->quit();
        mThread->wait(ulong(qMax(0, mQuitWaitMs)));
    }
}

#include "UpdateChecker.moc"
