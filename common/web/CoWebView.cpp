#include "CoWebView.h"

#include "CoWebViewPrivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPointer>
#include <QSslError>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// The helper program the engine runs its pages in, found where the engine looks for
// it; without it the engine would end the process at its first view.
QString helperProgram()
{
    const QString name = QStringLiteral("QtWebEngineProcess");
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    for (const QString &folder : {QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath),
                                  QCoreApplication::applicationDirPath()}) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QString();
}

// The profile of every view: one without a storage name, which the engine keeps
// off the record. What the pages of a service store (the session cookie of a
// sign-in, its local storage and databases, the map's tiles and visited links)
// stays in memory and ends with the program: nothing of it is written under the
// user's home, where anyone who reads the user's files would find it. It lives as
// long as the application, after every view and its page.
QWebEngineProfile *sessionProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

} // namespace

void CoWebView::prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The engine refuses to start its sandbox for root and ends the process; for
    // root alone it runs without one.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool CoWebView::isEngineAvailable(QString *reason)
{
    static const bool available = !helperProgram().isEmpty();
    if (!available && reason)
        *reason = tr("web/nohelper");
    return available;
}

CoWebView::CoWebView(QWidget *parent) : QWidget(parent), d(new CoWebViewPrivate)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mMessage = new QLabel(this);
    mMessage->setObjectName(QStringLiteral("webViewMessage"));
    mMessage->setAlignment(Qt::AlignCenter);
    mMessage->setWordWrap(true);
    mMessage->hide();
    layout->addWidget(mMessage);
    prepareEngine();
    QString reason;
    if (!isEngineAvailable(&reason)) {
        _showMessage(reason);
        return;
    }
    d->view = new QWebEngineView(this);
    d->view->setPage(new QWebEnginePage(sessionProfile(), d->view));
    layout->addWidget(d->view);
    connect(d->view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        Q_EMIT loadFinished(ok);
        if (!ok)
            return;
        notifyFromInternal(1, d->view->url().toString(QUrl::FullyEncoded));
        notifyFromInternal(2, d->view->title());
    });
    // A page process that ends (crashed, killed, refused to start) leaves the view
    // blank; the message says so and the rest of the window goes on.
    connect(d->view->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    _showMessage(tr("web/stopped"));
            });
}

CoWebView::~CoWebView()
{
    if (d->view) {
        d->view->page()->disconnect(this);
        d->view->stop();
    }
    delete d;
}

bool CoWebView::isPageShown() const
{
    return d->view && mMessage->isHidden();
}

QString CoWebView::messageText() const
{
    return mMessage->isHidden() ? QString() : mMessage->text();
}

void CoWebView::_showMessage(const QString &text)
{
    mMessage->setText(text);
    mMessage->show();
    if (d->view)
        d->view->hide();
}

void CoWebView::load(const QUrl &url)
{
    if (!isPageShown()) {
        QPointer<CoWebView> self(this);
        QMetaObject::invokeMethod(this, [self] { if (self) Q_EMIT self->loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    d->view->load(QUrl(url.toString(QUrl::FullyEncoded)));
}

void CoWebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (!isPageShown()) {
        load(QUrl());
        return;
    }
    d->view->setHtml(html, baseUrl.isEmpty() ? QUrl() : QUrl(baseUrl.toString(QUrl::FullyEncoded)));
}

void CoWebView::runJavaScript(const QString &script, const QString &returnId)
{
    if (!isPageShown()) {
        if (returnId.isEmpty())
            return;
        QPointer<CoWebView> self(this);
        QMetaObject::invokeMethod(
            this, [self, returnId] { if (self) Q_EMIT self->javaScriptFinished(QString(), returnId); },
            Qt::QueuedConnection);
        return;
    }
    if (returnId.isEmpty()) {
        d->view->page()->runJavaScript(script);
        return;
    }
    QPointer<CoWebView> self(this);
    d->view->page()->runJavaScript(script, [self, returnId](const QVariant &value) {
        if (!self)
            return;
        // A script that throws or gives undefined comes back as an invalid value.
        const QString result = value.isValid() && !value.isNull() ? value.toString() : QString();
        Q_EMIT self->javaScriptFinished(result, returnId);
    });
}

void CoWebView::clearCookies()
{
    prepareEngine();
    if (!isEngineAvailable())
        return;
    sessionProfile()->cookieStore()->deleteAllCookies();
}

void CoWebView::notifyFromInternal(int code, const QVariant &value)
{
    switch (code) {
    case 0:
        Q_EMIT loadFinished(value.toBool());
        break;
    case 1:
        Q_EMIT urlChanged(QUrl(value.toString(), QUrl::TolerantMode));
        break;
    case 2:
        Q_EMIT titleChanged(value.toString());
        break;
    default:
        break;
    }
}

QSize CoWebView::sizeHint() const
{
    return QSize(200, 100);
}

void CoWebView::onSslErrorHandler(QNetworkReply *, const QList<QSslError> &)
{
    // Certificate failures are left to the web engine, which refuses the page.
}
