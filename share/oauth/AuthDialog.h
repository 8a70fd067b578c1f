#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>

class CoWebView;

namespace OAuth {

// The sign-in window: the service's page in the web view above a Close button. It
// ends accepted as soon as a page at the redirect address has loaded, holding that
// address's query; with the out-of-band redirect it ends once the title of a page of
// the account service itself (the scheme, host and port of the address opened) shows
// "code=", holding the title from there on: another site cannot hand in a code.
class AuthDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AuthDialog(QWidget *parent = nullptr);

    void openUrl(const QUrl &url, const QString &redirect);
    QByteArray captured() const { return mCaptured; }
    CoWebView *webView() const { return mWebView; }

private Q_SLOTS:
    void onUrlChanged(const QUrl &url);
    void onTitleChanged(const QString &title);

private:
    void _accept(const QByteArray &captured);

    QString mRedirect;
    QUrl mService; // the address opened, for its scheme, host and port
    QUrl mPage;    // the address of the page shown (its title follows it)
    QByteArray mCaptured;
    CoWebView *mWebView = nullptr;
};

} // namespace OAuth
