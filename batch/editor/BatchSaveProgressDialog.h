#pragma once

#include "IMGImage.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class EditorSaver;
class QLabel;
class QProgressBar;
class QPushButton;

// The modal dialog of a batch editor save run: the photo being saved and where it
// goes, this photo's progress and the run's, and the question when something went
// wrong. It writes each finished photo on a save thread (the GUI keeps answering
// Cancel meanwhile), and answers the run with success(), skip() or stop(). A name
// that is taken asks whether to skip or replace; other failures only offer to skip.
// Skip-all choices and the replace mode last for one run (setup()).
class BatchSaveProgressDialog : public QDialog
{
    Q_OBJECT

public:
    enum class ErrorCode {
        None = 0,
        NoSource = 1,
        DestinationExists = 2,
        InvalidDestinationPath = 3,
        MakeDirectory = 4,
        ReadError = 5,
        WriteError = 6,
        UnsupportedFormat = 7,
        // The recipe could not be applied to the photo.
        ProcessFailed = 8,
    };

    explicit BatchSaveProgressDialog(QWidget *parent = nullptr);
    ~BatchSaveProgressDialog() override;

    // Starts a run over count photos: no skip-all choice, ask before replacing.
    void setup(int count);
    void setFilename(const QString &source, const QString &destination);
    // percent of photo index done.
    void setProgress(int index, int percent);
    // Shows the error and waits for the user, unless its code was skipped for all.
    void error(ErrorCode code, const QVariant &argument = QVariant());
    // Writes photo index (the write runs on the save thread); quality -1 is the
    // format's default; the times are seconds since 1970.
    void saveImage(int index, const IMG::Image &image, const QString &path, const QString &format, int quality,
                   bool keepFileTime, qint64 created, qint64 modified);
    // mode "skip" skips a taken name, "overwrite" replaces it, anything else asks.
    void saveFile(const QString &mode);
    void clearError();
    void emitSignal(bool written);

    ErrorCode lastError() const { return mLastError; }
    QString overwriteMode() const { return mOverwriteMode; }
    // Whether a photo is being written.
    bool isWriting() const { return mWriteRequest != 0; }
    // Whether the run was told to stop (Cancel, Escape, closing): nothing more is
    // written. A write under way still answers, success() when it wrote the photo,
    // else stop(); otherwise stop() came at once.
    bool isStopping() const { return mStopping; }

public Q_SLOTS:
    // Escape: the run stops.
    void reject() override;

Q_SIGNALS:
    void success();
    void skip();
    void stop();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onCanceled();
    void onSaverFinished(const QString &path, bool written);

private:
    void _setupForm();
    void _write(bool replace);
    void _requestStop();
    static QString _message(ErrorCode code, const QVariant &argument);

    QLabel *mSourceLabel;
    QLabel *mDestinationLabel;
    QProgressBar *mFileProgressBar;
    QProgressBar *mProgressBar;
    QLabel *mErrorLabel;
    QPushButton *mSkipButton;
    QPushButton *mSkipAllButton;
    QPushButton *mOverwriteButton;
    QPushButton *mOverwriteAllButton;
    QPushButton *mCancelButton;

    int mCount = 0;
    QList<int> mSkipAllCodes;
    QString mOverwriteMode;
    ErrorCode mLastError = ErrorCode::None;

    // The photo handed over last.
    int mIndex = 0;
    IMG::Image mImage;
    QString mPath;
    QString mFormat;
    int mQuality = -1;
    bool mKeepFileTime = false;
    qint64 mCreated = 0;
    qint64 mModified = 0;

    // Writes are answered in the order they were asked for; the answer counts only
    // while its request is still the one waited for (a stop or a new run drops it).
    EditorSaver *mSaver;
    int mWritesRequested = 0;
    int mWritesAnswered = 0;
    int mWriteRequest = 0;
    bool mWriteReplaces = false;
    bool mStopping = false;
};
