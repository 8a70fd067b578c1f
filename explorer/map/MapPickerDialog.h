#pragma once

#include <QDialog>

class CoWebView;
class QDialogButtonBox;

// Lets the user pick a position on the map page of the bundle: the marker starts at
// the given position, a click on the map moves it and it can be dragged. OK reads
// the marker's position back; the dialog is accepted once a valid one has come.
class MapPickerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MapPickerDialog(QWidget *parent = nullptr);

    int exec(double latitude, double longitude);
    // The picked position; the start position until a valid one was read back.
    double latitude() const { return mLatitude; }
    double longitude() const { return mLongitude; }
    CoWebView *webView() const { return mWebView; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

public Q_SLOTS:
    void onLoadFinished();
    void onAccept();
    void onJavaScriptFinished(const QString &result, const QString &returnId);

private:
    CoWebView *mWebView = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    double mLatitude = 0;
    double mLongitude = 0;
};
