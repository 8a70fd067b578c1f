#pragma once

#include <QDialog>
#include <QUrl>

class CoWebView;
class QPushButton;

// Shows one GPS position with a marker on the map page of the bundle. A button
// hands the position to the system browser, on the search page of a public web
// map service. Callers run exec(latitude, longitude) and delete the dialog later.
class MapDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MapDialog(QWidget *parent = nullptr);

    int exec(double latitude, double longitude);
    // The public search page of the position last given to exec.
    QUrl url() const { return mUrl; }
    CoWebView *webView() const { return mWebView; }

    // The public search page of a position; configLang is the configured language
    // (empty: automatic, and the page picks its own).
    static QUrl searchUrl(double latitude, double longitude, const QString &configLang);
    // Makes the dialog the map of MapService.
    static void registerService();

public Q_SLOTS:
    void onWebButtonClicked();

private Q_SLOTS:
    void onLoadFinished(bool ok);

private:
    QUrl mUrl;
    CoWebView *mWebView = nullptr;
    QPushButton *mWebButton = nullptr;
    double mLatitude = 0;
    double mLongitude = 0;
};
