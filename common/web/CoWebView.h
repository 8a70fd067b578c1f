#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class CoWebViewPrivate;
class QNetworkReply;
class QSslError;

// A widget that shows a web page through the web engine and reports navigation in
// signals: after a page loads, loadFinished(true), then urlChanged with the final
// address, then titleChanged; a page that fails gives loadFinished(false) alone.
// GUI thread only. The pages of our own screens come from the resource bundle,
// scripts included.
class CoWebView : public QWidget
{
    Q_OBJECT

public:
    explicit CoWebView(QWidget *parent = nullptr);
    ~CoWebView() override;

    void load(const QUrl &url);
    // An empty baseUrl gives the page no base address.
    void loadHtml(const QString &html, const QUrl &baseUrl);
    // The result comes back through javaScriptFinished with returnId, a null text
    // when the script failed or gave nothing; an empty returnId reports nothing.
    void runJavaScript(const QString &script, const QString &returnId);
    // Every view shares the default profile, so this clears them all.
    static void clearCookies();

    // Codes: 0 load result (bool), 1 address (text), 2 title (text).
    void notifyFromInternal(int code, const QVariant &value);
    QSize sizeHint() const override;
    CoWebViewPrivate *getPrivate() const { return d; }

Q_SIGNALS:
    void loadFinished(bool ok);
    void urlChanged(const QUrl &url);
    void titleChanged(const QString &title);
    void javaScriptFinished(const QString &result, const QString &returnId);

private Q_SLOTS:
    void onSslErrorHandler(QNetworkReply *reply, const QList<QSslError> &errlist);

private:
    CoWebViewPrivate *d;
};
