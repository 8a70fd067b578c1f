#pragma once

#include "AniGifSaveWorker.h"

#include <QDialog>
#include <QSize>
#include <QVariantMap>

class AniGifListModel;
class CoWebView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryFile;

// Saves an animation in two stages: it renders the whole animation, looping
// forever, into a temporary GIF on a thread of its own while showing progress
// (Escape and closing do nothing meanwhile), then shows that GIF in a page at its
// real size with its frame count and byte size. Save copies the temporary GIF to
// the chosen file with the loop count chosen, without rendering again; a failed
// copy leaves the dialog open for another try. Both temporary files go with the
// dialog.
class AniGifSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AniGifSaveDialog(QWidget *parent);

    // Renders a snapshot of the model's rows and runs the dialog; 0 without
    // showing it when the temporary files cannot be made.
    int exec(AniGifListModel *model, const QSize &size, const QVariantMap &textInfo);
    void updateInfo(int frames, qint64 bytes);

    // Null until the animation has been rendered: the web engine starts only for
    // a page to show.
    CoWebView *webView() const { return mWebView; }
    // Holds the web view; sized for the GIF.
    QWidget *pageArea() const { return mPageArea; }
    // Whether the page finished loading (in the view or in its message).
    bool isPageLoaded() const { return mPageLoaded; }
    QLabel *sizeLabel() const { return mSizeLabel; }
    QLabel *frameCountLabel() const { return mFrameCountLabel; }
    QLabel *byteSizeLabel() const { return mByteSizeLabel; }
    QProgressBar *progressBar() const { return mProgressBar; }
    QComboBox *loopBox() const { return mLoopBox; }
    QPushButton *saveButton() const { return mSaveButton; }
    // Null before the first exec.
    QTemporaryFile *htmlFile() const { return mHtmlFile; }
    QTemporaryFile *gifFile() const { return mGifFile; }
    // The page text last written into the HTML file.
    QString pageText() const { return mPageText; }

    // The preview page's values: the size as integers, the GIF's file URL fully
    // percent-encoded and escaped for HTML.
    static QMap<QString, QVariant> pageValues(const QSize &size, const QString &gifPath);

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    void saveRequested(AniGifSaveFrames frames, QString filePath, QSize size, int numLoop, QVariantMap textInfo);
    void workFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onProgressChanged(int value, int frames, qlonglong bytes);
    void onSaveSuccess(QString filePath);
    void onSaveError(QString error);

private:
    void _fitToScreen();
    void _failed();

    QWidget *mPageArea;
    CoWebView *mWebView = nullptr;
    bool mPageLoaded = false;
    QLabel *mSizeLabel;
    QLabel *mFrameCountLabel;
    QLabel *mByteSizeLabel;
    QProgressBar *mProgressBar;
    QComboBox *mLoopBox;
    QPushButton *mSaveButton;
    QSize mGifSize{-1, -1};
    int mTotalFrames = 0;
    QTemporaryFile *mHtmlFile = nullptr;
    QTemporaryFile *mGifFile = nullptr;
    QString mPageText;
};
