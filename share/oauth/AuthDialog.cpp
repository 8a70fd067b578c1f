#include "AuthDialog.h"

#include "CoWebView.h"
#include "OAuthBase.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace OAuth {

AuthDialog::AuthDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Lumivandra X"));
    mWebView = new CoWebView(this);
    mWebView->setObjectName(QStringLiteral("authWebView"));
    mWebView->setMinimumSize(900, 450);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("authButtons"));
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(mWebView, 1);
    layout->addWidget(buttons);
    connect(mWebView, &CoWebView::urlChanged, this, &AuthDialog::onUrlChanged);
    connect(mWebView, &CoWebView::titleChanged, this, &AuthDialog::onTitleChanged);
}

void AuthDialog::openUrl(const QUrl &url, const QString &redirect)
{
    mRedirect = redirect;
    mService = url;
    mPage.clear();
    mCaptured.clear();
    mWebView->load(url);
}

void AuthDialog::onUrlChanged(const QUrl &url)
{
    mPage = url;
    if (url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment) != mRedirect)
        return;
    _accept(url.query(QUrl::FullyEncoded).toUtf8());
}

void AuthDialog::onTitleChanged(const QString &title)
{
    if (mRedirect != OAuthBase::outOfBandRedirect())
        return;
    if (mPage.scheme() != mService.scheme() || mPage.host().isEmpty() || mPage.host() != mService.host() ||
        mPage.port(-1) != mService.port(-1))
        return;
    const int at = title.indexOf(QStringLiteral("code="));
    if (at < 0)
        return;
    _accept(title.mid(at).toUtf8());
}

void AuthDialog::_accept(const QByteArray &captured)
{
    mCaptured = captured;
    setResult(QDialog::Accepted);
    hide();
}

} // namespace OAuth
