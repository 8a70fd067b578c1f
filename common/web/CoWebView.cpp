#include "CoWebView.h"

#include "CoWebViewPrivate.h"

#include <QPointer>
#include <QSslError>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

CoWebView::CoWebView(QWidget *parent) : QWidget(parent), d(new CoWebViewPrivate)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new QWebEngineView(this);
    layout->addWidget(d->view);
    connect(d->view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        Q_EMIT loadFinished(ok);
        if (!ok)
            return;
        notifyFromInternal(1, d->view->url().toString(QUrl::FullyEncoded));
        notifyFromInternal(2, d->view->title());
    });
}

CoWebView::~CoWebView()
{
    d->view->page()->disconnect(this);
    d->view->stop();
    delete d;
}

void CoWebView::load(const QUrl &url)
{
    d->view->load(QUrl(url.toString(QUrl::FullyEncoded)));
}

void CoWebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    d->view->setHtml(html, baseUrl.isEmpty() ? QUrl() : QUrl(baseUrl.toString(QUrl::FullyEncoded)));
}

void CoWebView::runJavaScript(const QString &script, const QString &returnId)
{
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
    QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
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
