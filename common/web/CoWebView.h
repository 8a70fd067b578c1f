#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class CoWebViewPrivate;
class QLabel;
class QNetworkReply;
class QSslError;

// A widget that shows a web page through the web engine and reports navigation in
// signals: after a page loads, loadFinished(true), then urlChanged with the final
// address, then titleChanged; a page that fails gives loadFinished(false) alone.
// GUI thread only. The pages of our own screens come from the resource bundle,
// scripts included.
//
// The engine is never allowed to take the program down: it starts in the form it
// accepts for the user the program runs as (its sandbox off for root alone, which it
// refuses to start under otherwise, and on for every other user), and a view whose
// engine cannot start (no helper program) or whose page process ended shows a
// message in place of the page; loads then finish with false and scripts give a
// null result.
//
// Nothing a page stores (cookies, local and session storage, databases, cache,
// visited links) is written to disk: every view's profile is off the record.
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
    // Every view shares one profile, which keeps its cookies, storage and pages in
    // memory only, so this clears the cookies of them all.
    static void clearCookies();
    // Settles the engine's start options for this process; the first view calls it,
    // the program may call it earlier. Does nothing after the first call.
    static void prepareEngine();
    // Whether the engine can start here; reason receives why not. Stable for the
    // process once the first view exists.
    static bool isEngineAvailable(QString *reason = nullptr);

    // False when the view shows its message instead of a page.
    bool isPageShown() const;
    // The message shown in place of the page, empty while the page is shown.
    QString messageText() const;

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
    void _showMessage(const QString &text);

    CoWebViewPrivate *d;
    QLabel *mMessage = nullptr;
};
